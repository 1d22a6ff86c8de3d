/*
 * Turns shapes through offsets from the centre. A rectangle is rebuilt from two opposite corners,
 * while triangles and trapezoids go through rotate_trapezoid_shape in separate turn and mirror
 * calls, ordered by rotate_first because the two steps do not commute.
 */
#include "geometry/shape_turn.h"

#include <algorithm>
#include <cmath>

#include "geometry/shape.h"
#include "geometry/trapezoid.h"

// Adding 4 before the second remainder keeps negative angles in range: -90 gives -1, then 3.
int quarter_turns(double degrees) { return static_cast<int>(((std::lround(degrees / 90.0) % 4) + 4) % 4); }

namespace {

// One point relative to the centre.
void turn_point(int64_t& x, int64_t& y, int quarter, int mirror, bool rotate_first) {
  auto rotate = [&] {
    // Both old values are saved because each assignment overwrites one the other needs; one turn
    // takes (3, 1) to (-1, 3).
    const int64_t ox = x, oy = y;
    switch (quarter & 3) {
      case 1: x = -oy, y = ox; break;
      case 2: x = -ox, y = -oy; break;
      case 3: x = oy, y = -ox; break;
      default: break;
    }
  };
  auto reflect = [&] {
    if (mirror & 1) x = -x;
    if (mirror & 2) y = -y;
  };
  if (rotate_first) rotate(), reflect();
  else reflect(), rotate();
}

}  // namespace

void turn_shape_about(shape_typ* s, int32_t cx, int32_t cy, int quarter, int mirror, bool rotate_first) {
  if (!s) return;
  const int kind = s->shapeKind();
  if (kind == RECTANGLE) {
    // Tested before the box is rewritten, with the same integer halving as below.
    const bool centred = s->xpt == (s->xlo + s->xhi) / 2 && s->ypt == (s->ylo + s->yhi) / 2;
    int64_t x1 = s->xlo - int64_t{cx}, y1 = s->ylo - int64_t{cy}, x2 = s->xhi - int64_t{cx}, y2 = s->yhi - int64_t{cy};
    turn_point(x1, y1, quarter, mirror, rotate_first);
    turn_point(x2, y2, quarter, mirror, rotate_first);
    // Turning or mirroring can swap the low and high corners: x offsets 2 and 5 mirror to -2 and
    // -5, so min picks -5.
    const int32_t xlo = static_cast<int32_t>(std::min(x1, x2) + cx), xhi = static_cast<int32_t>(std::max(x1, x2) + cx);
    const int32_t ylo = static_cast<int32_t>(std::min(y1, y2) + cy), yhi = static_cast<int32_t>(std::max(y1, y2) + cy);
    s->set(xlo, ylo, xhi, yhi);
    s->setXYsize(xhi - xlo, yhi - ylo);
    if (centred) s->setXYpt((xlo + xhi) / 2, (ylo + yhi) / 2);
    else s->setXYpt(xlo, ylo);
  } else if (kind == TRIANGLE || kind == TRAPEZOID) {
    shape_typ* pieces = nullptr;
    // The trapezoid code mirrors x with bit 0 as well.
    if (rotate_first) {
      rotate_trapezoid_shape(s, cx, cy, 90.0 * (quarter & 3), 0, &pieces);
      rotate_trapezoid_shape(s, cx, cy, 0.0, mirror, &pieces);
    } else {
      rotate_trapezoid_shape(s, cx, cy, 0.0, mirror, &pieces);
      rotate_trapezoid_shape(s, cx, cy, 90.0 * (quarter & 3), 0, &pieces);
    }
    rotate_trapezoid_shape(s, 0, 0, 0.0, 0, &pieces);
  }
}
