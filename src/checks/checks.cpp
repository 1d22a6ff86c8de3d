#include "checks/checks.h"

#include <cstdlib>

#include "checks/conflict_check.h"
#include "database/links.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "geometry/zone.h"
#include "database/rules.h"

int check_touch_flag = 0;
int32_t current_check_clearance = 0;
bool acute_angle_rule = false;
bool check_single_object_mode = false;
bool check_ignore_option = false;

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

bool corner_spacing_ok(const net_typ*, const shape_typ* a, const shape_typ* b, int layer, int32_t clearance) {
  if (layer < std::max(a->zlo, b->zlo) || layer > std::min(a->zhi, b->zhi)) return true;
  return !shapes_within_clearance(a, b, clearance);
}

bool shape_conflicts(shape_typ* shape) {
  const net_typ* net = shape->canHaveNet() ? shape->getNet() : nullptr;
  const int32_t rule_clearance = pcb_design_rule ? pcb_design_rule->clearance[RULE_WIRE][RULE_WIRE] : 0;
  const int32_t clearance = rule_clearance < 0 ? 0 : scaled(rule_clearance);
  bool conflict = false;
  ZoneSearch* z = zone_search_around_record(shape, clearance, 0, 0, false, route_zone_index());
  while (shape_typ* other = z->next()) {
    if (other == shape) continue;
    const net_typ* other_net = other->canHaveNet() ? other->getNet() : nullptr;
    if (net && other_net == net) continue;
    if ((conflict = shapes_within_clearance(shape, other, clearance))) break;
  }
  z->release();
  return conflict;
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
