/*
 * Decides whether wiring points, shapes and vias sit on their grids from the remainder of each
 * coordinate. A pitch of 0 or less switches a test off. A failure is handed to the visit hooks
 * before true is returned, and the wire and via tests stop at the first axis that is off, so y
 * goes unreported when x fails.
 */
#include "route/fanout/grid_tests.h"

#include "database/term.h"
#include "geometry/shape.h"
#include "route/fanout/via_grid.h"
#include "route/fanout/wire_grid.h"
#include "selection/visit.h"

int32_t manufacturing_grid = 0;

namespace {

// The amount by which v lies off a grid of that pitch and offset (0 on it,
// or without a grid).
int32_t off_by(int32_t v, int32_t pitch, int32_t offset) {
  if (pitch <= 0) return 0;
  int32_t r = (v - offset) % pitch;
  // The remainder takes the sign of v - offset, so a negative one is moved into 0 to pitch - 1:
  // -30 on a pitch of 100 gives 70.
  return r < 0 ? r + pitch : r;
}

bool off_manufacturing(int32_t v) { return off_by(v, manufacturing_grid, 0) != 0; }

}  // namespace

bool manufacturing_grid_defined() { return manufacturing_grid > 0; }

bool shape_off_manufacturing_grid(const shape_typ* s) {
  if (!s || !manufacturing_grid_defined()) return false;
  bool off = false;
  if (s->isPath()) {
    // A path keeps its second end in xsize and ysize, so both ends are tested here.
    off = off_manufacturing(s->xpt) || off_manufacturing(s->ypt) || off_manufacturing(s->xsize) ||
          off_manufacturing(s->ysize);
  } else if (s->shapeKind() == CIRCLE) {
    off = off_manufacturing(s->xpt) || off_manufacturing(s->ypt);
  } else {
    off = off_manufacturing(s->xlo) || off_manufacturing(s->ylo) || off_manufacturing(s->xhi) ||
          off_manufacturing(s->yhi);
  }
  if (off) visit_record_manufacturing_grid(manufacturing_grid, s->zlo);
  return off;
}

bool point_off_wire_grid(int32_t x, int32_t y, int layer, int32_t, int dir) {
  int32_t gx = -1, gy = -1, ox = 0, oy = 0;
  get_layer_wire_grid(layer, &gx, &gy, &ox, &oy);
  // A segment running in y has one x along its whole length, so x alone decides which track it is
  // on.
  const bool test_x = dir != DIR_E && dir != DIR_W;
  const bool test_y = dir != DIR_N && dir != DIR_S;
  if (test_x && gx > 0) {
    if (const int32_t off = off_by(x, gx, ox)) {
      visit_record_grid_reason(9, gx, off);
      return true;
    }
  }
  if (test_y && gy > 0) {
    if (const int32_t off = off_by(y, gy, oy)) {
      visit_record_grid_reason(10, gy, off);
      return true;
    }
  }
  return false;
}

// Stand-in until fanout keeps the pin grids of images and SMD pads: no pin
// lies off a grid.
bool pin_off_grid(const term_typ*) { return false; }

bool via_off_grid(const term_typ* via) {
  if (!via) return false;
  int32_t px = 0, py = 0, ox = 0, oy = 0;
  get_via_grid(via, &px, &py, &ox, &oy);
  if (const int32_t off = off_by(via->x, px, ox)) {
    visit_record_grid_reason(17, px, off);
    return true;
  }
  if (const int32_t off = off_by(via->y, py, oy)) {
    visit_record_grid_reason(18, py, off);
    return true;
  }
  return false;
}
