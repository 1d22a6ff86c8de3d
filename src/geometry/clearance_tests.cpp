/*
 * Answers yes-or-no proximity questions about integer discs and boxes. The disc tests add the
 * shared current_check_clearance, so it must be set before they are called, while the box tests
 * take a margin as argument or use none. Coordinates are widened to 64 bits before they are
 * subtracted and squares are formed in 128 bits, so extreme coordinates do not overflow.
 */
#include "geometry/clearance_tests.h"

#include <cstdlib>

#include "geometry/box.h"
#include "geometry/shape.h"

int check_touch_flag = 0;
int32_t current_check_clearance = 0;

namespace {
using wide = __int128;
}  // namespace

bool box_intersects(const box_typ& b, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  return b.xlo <= xhi && xlo <= b.xhi && b.ylo <= yhi && ylo <= b.yhi;
}

bool box_overlaps_corners(const box_typ& b, int32_t lox, int32_t loy, int32_t hix, int32_t hiy) {
  return box_intersects(b, lox, loy, hix, hiy);
}

bool boxes_overlap_margin(const shape_typ* a, const shape_typ* b, int32_t margin) {
  return expanded_ranges_overlap(a->xlo, a->ylo, a->xhi, a->yhi, b->xlo, b->ylo, b->xhi, b->yhi, margin);
}

bool circles_within(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2) {
  int64_t s = static_cast<int64_t>(r1) + r2 + current_check_clearance;
  int64_t dx = std::llabs(static_cast<int64_t>(x1) - x2), dy = std::llabs(static_cast<int64_t>(y1) - y2);
  // Besides being quick, this rejects a negative s, whose square would otherwise pass for a large
  // reach.
  if (dx > s || dy > s) return false;
  return static_cast<wide>(s) * s > static_cast<wide>(dx) * dx + static_cast<wide>(dy) * dy;
}

bool circles_within_halves(int32_t x1, int32_t y1, int32_t d1, int32_t x2, int32_t y2, int32_t d2) {
  // Diameters 3 and 4 with clearance 1 give 9: centres 4 apart (8) are within, 5 apart (10) are
  // not.
  const int64_t s2 = static_cast<int64_t>(d1) + d2 + 2 * static_cast<int64_t>(current_check_clearance);
  const int64_t dx2 = 2 * std::llabs(static_cast<int64_t>(x1) - x2), dy2 = 2 * std::llabs(static_cast<int64_t>(y1) - y2);
  if (dx2 > s2 || dy2 > s2) return false;
  return static_cast<wide>(s2) * s2 > static_cast<wide>(dx2) * dx2 + static_cast<wide>(dy2) * dy2;
}

bool disc_inside_disc(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2) {
  // The room left for the inner disc to shift; at zero even concentric discs fail the strict test
  // below.
  int64_t s = static_cast<int64_t>(r2) - current_check_clearance - r1;
  int64_t dx = std::llabs(static_cast<int64_t>(x1) - x2), dy = std::llabs(static_cast<int64_t>(y1) - y2);
  if (dx > s || dy > s) return false;
  return static_cast<wide>(s) * s > static_cast<wide>(dx) * dx + static_cast<wide>(dy) * dy;
}

bool expanded_ranges_overlap(int32_t axlo, int32_t aylo, int32_t axhi, int32_t ayhi, int32_t bxlo, int32_t bylo,
                             int32_t bxhi, int32_t byhi, int32_t c) {
  return static_cast<int64_t>(axlo) - c < bxhi && bxlo < static_cast<int64_t>(axhi) + c &&
         static_cast<int64_t>(aylo) - c < byhi && bylo < static_cast<int64_t>(ayhi) + c;
}
