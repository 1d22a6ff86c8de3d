#include "checks/checks.h"

#include <cstdlib>

#include "checks/conflict_check.h"
#include "database/links.h"
#include "database/term.h"
#include "database/wire.h"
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

// Stand-in until the checker's inter-layer node rules are built: no node
// carries a clearance for layers outside its own.
int32_t node_layer_clearance(const net_typ*, const net_typ*, int, int, int, int, const shape_typ*, const shape_typ*) {
  return -1;
}

bool region_exempt(const void* owner) {
  if (!owner) return false;
  const auto* object = static_cast<const wire_base*>(owner);
  return region_rules_skip(dynamic_cast<const wire_typ*>(object), dynamic_cast<const term_typ*>(object));
}

bool circles_within(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2) {
  int64_t s = static_cast<int64_t>(r1) + r2 + current_check_clearance;
  int64_t dx = std::llabs(static_cast<int64_t>(x1) - x2), dy = std::llabs(static_cast<int64_t>(y1) - y2);
  if (dx > s || dy > s) return false;
  return static_cast<wide>(s) * s > static_cast<wide>(dx) * dx + static_cast<wide>(dy) * dy;
}

bool disc_inside_disc(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2) {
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

bool shapes_still_conflict(shape_typ* a, shape_typ* b) {
  if (!a || !b || !a->zoned() || !b->zoned()) return false;
  link_typ* found = nullptr;
  find_conflicts(&found, a, nullptr, 0, false, false);
  bool seen = false;
  for (link_typ* l = found; l; l = l->next)
    if (l->item == b) seen = true;
  free_links(found);
  return seen;
}
