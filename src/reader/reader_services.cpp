#include "reader/reader_services.h"

#include <cmath>
#include <cstring>

#include "database/component.h"
#include "database/units.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

double reader_scale_factor = -1.0;

int read_scaled_coordinate(int32_t* out) {
  double v;
  if (read_real(&v) != 0) return 1;
  if (reader_scaling_flag && reader_scale_factor > 0) v *= reader_scale_factor;
  int r;
  round_to_int(v, &r);
  *out = r;
  return 0;
}

int read_point(int32_t* x, int32_t* y) {
  if (read_scaled_coordinate(x) != 0) return 1;
  return read_scaled_coordinate(y);
}

int skip_sexpr() {
  char token[kTokenBuffer];
  int code;
  int depth = 1;
  while (read_token(&code, token) == 0) {
    if (std::strcmp(token, "(") == 0) ++depth;
    else if (std::strcmp(token, ")") == 0 && --depth == 0) return 0;
  }
  return 1;
}

// Stand-in until the design reader builds boundaries into keepouts: the list
// is read past so that the rest of the file is understood.
int read_boundary_keepout() {
  return skip_sexpr();
}

// Stand-in until the design reader's place statement is built: the
// component is made and its images resolved, but the layer is not used and
// its pins are not built.
int make_placed_component(const char* name, int32_t x, int32_t y, int side, int layer, double rotation, int mirror,
                          image_typ* image, place_typ** out) {
  (void)layer;
  int created = 0;
  place_typ* c = get_component(name, image, x, y, side ? 1 : 0, rotation, 0, &created);
  if (!c || !created) return 1;
  c->mirror = static_cast<uint8_t>(mirror);
  resolve_component_images(c);
  *out = c;
  return 0;
}
