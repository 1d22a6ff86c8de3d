/*
 * Answers yes-or-no questions about shapes: whether an owner is exempt from region rules, whether
 * two shapes keep their distance on a layer, and whether a shape conflicts with its neighbours.
 * The last is answered either by a direct zone search with the wire-to-wire clearance or by
 * running the full touch search again for a known pair.
 */
#include "checks/checks.h"

#include "checks/conflict_check.h"
#include "database/links.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "database/rules.h"
#include "database/zones/zone.h"

bool acute_angle_rule = false;
bool check_single_object_mode = false;
bool check_ignore_option = false;

// Stand-in until the checker's inter-layer node rules are built: no node
// carries a clearance for layers outside its own.
int32_t node_layer_clearance(const net_typ*, const net_typ*, int, int, int, int, const shape_typ*, const shape_typ*) {
  return -1;
}

bool region_exempt(const void* owner) {
  if (!owner) return false;
  // The pointer must have been stored as a wire_base, since the cast cannot check it. Of the two
  // dynamic casts, the one that does not fit yields null.
  const auto* object = static_cast<const wire_base*>(owner);
  return region_rules_skip(dynamic_cast<const wire_typ*>(object), dynamic_cast<const term_typ*>(object));
}

bool corner_spacing_ok(const net_typ*, const shape_typ* a, const shape_typ* b, int layer, int32_t clearance) {
  // A layer outside the span common to both shapes counts as kept spacing.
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
    // Only a known net exempts a neighbour; a shape without a net is tested against everything
    // found.
    if (net && other_net == net) continue;
    if ((conflict = shapes_within_clearance(shape, other, clearance))) break;
  }
  // The loop leaves by break rather than return so that the search is released on both paths.
  z->release();
  return conflict;
}

bool shapes_still_conflict(shape_typ* a, shape_typ* b) {
  if (!a || !b || !a->zoned() || !b->zoned()) return false;
  link_typ* found = nullptr;
  find_conflicts(&found, a, nullptr, 0, false, false);
  bool seen = false;
  for (link_typ* l = found; l; l = l->next)
    if (l->item == b) seen = true;
  // The list belongs to this function once the search has filled it, so it is freed before
  // returning.
  free_links(found);
  return seen;
}
