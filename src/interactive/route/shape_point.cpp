#include "interactive/route/shape_point.h"

#include <algorithm>
#include <cmath>

#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/shield/shield_finish.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Where a coordinate outside the path's box lies along the path: before
// its start when the path runs away from that side, else beyond its end.
int outside_code(int32_t start, int32_t end) {
  if (end > start) return 2;
  if (end < start) return 5;
  return 1;
}

}  // namespace

int irt_point_on_path(const shape_typ* s, int32_t x, int32_t y, int32_t* px, int32_t* py) {
  const int32_t x1 = s->xpt, y1 = s->ypt, x2 = s->xsize, y2 = s->ysize;
  const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) {
    if (trace_output_on) out_printf("## Bad project\n");
    *px = x1, *py = y1;
    return 1;
  }
  const double t = ((static_cast<double>(x) - x1) * dx + (static_cast<double>(y) - y1) * dy) / len2;
  const auto qx = static_cast<int32_t>(std::llround(x1 + t * dx));
  const auto qy = static_cast<int32_t>(std::llround(y1 + t * dy));
  int code;
  if (qx < std::min(x1, x2)) code = outside_code(x1, x2);
  else if (qx > std::max(x1, x2)) code = 7 - outside_code(x1, x2);
  else if (qy < std::min(y1, y2)) code = outside_code(y1, y2);
  else if (qy > std::max(y1, y2)) code = 7 - outside_code(y1, y2);
  else if (qx == x1 && qy == y1) code = 3;
  else if (qx == x2 && qy == y2) code = 4;
  else code = 0;
  // 7 - 1 is no side of a path that is level on that coordinate.
  if (code == 6) code = 1;
  *px = qx, *py = qy;
  if (code == 2 || code == 3) *px = x1, *py = y1;
  if (code == 4 || code == 5) *px = x2, *py = y2;
  return code;
}

term_typ* irt_term_at_shape_point(int32_t x, int32_t y, shape_typ* s, wire_typ** rest) {
  *rest = nullptr;
  if (s->objKind() != OBJ_WIRE) return s->term();
  wire_typ* w = s->wire();
  int32_t px = 0, py = 0;
  const int code = irt_point_on_path(s, x, y, &px, &py);
  if (code == 1) return nullptr;
  if ((code == 4 || code == 5) && !s->next) return w->termTo();
  if ((code == 2 || code == 3) && s == w->shape) return w->termFrom();
  // A point at a bend splits the wire between its two pieces.
  term_typ* junction = create_pseudo_term(px, py, s->zlo, w->net(), false);
  if (!junction) return nullptr;
  *rest = split_wire_at(s, junction, px, py);
  return *rest ? junction : nullptr;
}
