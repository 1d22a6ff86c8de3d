#include "interactive/route/shape_point.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/term.h"
#include "database/term_create.h"
#include "database/routing/wire_grid.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/shield/shield_finish.h"
#include "runtime/assertions.h"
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

int irt_point_on_path(const shape_typ* s, int32_t x, int32_t y, int32_t* px, int32_t* py, int layer) {
  const int32_t x1 = s->xpt, y1 = s->ypt, x2 = s->xsize, y2 = s->ysize;
  const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) {
    if (trace_output_on) out_printf("## Bad project\n");
    *px = x1, *py = y1;
    return 1;
  }
  auto project = [&](int32_t fx, int32_t fy, int32_t* ox, int32_t* oy) {
    const double t = ((static_cast<double>(fx) - x1) * dx + (static_cast<double>(fy) - y1) * dy) / len2;
    *ox = static_cast<int32_t>(std::llround(x1 + t * dx));
    *oy = static_cast<int32_t>(std::llround(y1 + t * dy));
  };
  int32_t qx = 0, qy = 0;
  project(x, y, &qx, &qy);
  // On a layer the point goes onto its wire grid as well: the coordinate
  // the grid moves less is taken, the other stays, and the point goes back
  // onto the path; twice, as one snap of a slanted path leaves it off.
  if (layer > 0)
    for (int round = 0; round < 2; ++round) {
      const int32_t sx = snap_x_to_wire_grid(qx, layer, s->diameter, snap_mode::kNearest);
      const int32_t sy = snap_y_to_wire_grid(qy, layer, s->diameter, snap_mode::kNearest);
      if (std::llabs(static_cast<int64_t>(sx) - qx) <= std::llabs(static_cast<int64_t>(sy) - qy)) project(sx, qy, &qx, &qy);
      else project(qx, sy, &qx, &qy);
    }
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
  if (code == 0) {
    *rest = irt_split_wire_at_point(s, x, y, 0);
    return *rest ? (*rest)->termFrom() : nullptr;
  }
  // A point at a bend splits the wire between its two pieces.
  term_typ* junction = create_pseudo_term(px, py, s->zlo, w->net(), false);
  if (!junction) return nullptr;
  *rest = split_wire_at(s, junction, px, py);
  return *rest ? junction : nullptr;
}

wire_typ* irt_split_wire_at_point(shape_typ* s, int32_t x, int32_t y, int layer) {
  if (!s || s->objKind() != OBJ_WIRE) {
    report_unexpected_condition("src/irt/irt_util", __LINE__, "pshape->objectKind() != WIRE");
    return nullptr;
  }
  int32_t px = 0, py = 0;
  if (irt_point_on_path(s, x, y, &px, &py, layer) != 0) return nullptr;
  // The new junction is made at the cut, the end of the shortened shape.
  return split_wire_at(s, nullptr, px, py);
}
