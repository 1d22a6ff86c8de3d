// The checker's small services to the rest of the program: the entries of
// the whole-design and area checks, the conflict test of a replacement wire
// shape, the same-net gap test, the rule-conflict test of a chain, and the
// box and circle predicates.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "checks/check_state.h"
#include "checks/checks.h"
#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/rebuild.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "database/rules.h"
#include "database/zones/zone.h"
#include "rules/compiled_rules.h"
#include "rules/program_settings.h"
#include "undo/edit_state_undo.h"
#include "undo/undo.h"

int run_conflict_check(int report) {
  check_all_conflicts(report);
  return 0;
}

void run_area_check(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  const int graphics = undo_graphics_mode;
  irtu_RedrawOnUndo(xlo, ylo, xhi, yhi);
  // The markers are drawn once, with the box, rather than one by one.
  irtu_SetGraphicsMode(0);
  // As the whole check does: wiring not yet joined to its terminals would
  // read as open connections beside copper that is there.
  if (settings.connect_before_check) connect_nets_wiring();
  // The check's reach is the largest clearance: after a rule change it is
  // taken from the rules as they now stand, not from the last compile.
  if (rules_stale_flag) cache_rule_info();
  check_state.whole_check_running = true;
  check_area_conflicts(0, xlo, ylo, xhi, yhi, -1);
  check_state.whole_check_running = false;
  irtu_SetGraphicsMode(graphics);
  irtu_RedrawNow(xlo, ylo, xhi, yhi);
}

bool wire_shape_conflicts(shape_typ* s) {
  const bool same_net = check_type_on(check_bit::kSameNet);
  set_check_mode(false, 1, false, false);
  check_types.route |= check_bit::kSameNet;
  const int lo = s->zlo ? s->zlo : 1;
  const int hi = s->zlo ? s->zhi : design_layer_count;
  const int32_t halo = conflict_search_box(s);
  bool hit = false;
  ZoneSearch* z = zone_search_around_record(s, halo, 0, 0, true, route_zone_index());
  while (shape_typ* c = zone_search_next(z)) {
    if (c->objKind() == OBJ_WIRE) {
      const wire_typ* w = c->wire();
      // As for the whole check: a walk's loop mark does not release fixed wiring.
      if (w && w->fixed()) {
        hit = true;
        break;
      }
      continue;
    }
    for (int l = std::max<int>(lo, c->zlo); l <= std::min<int>(hi, c->zhi) && !hit; ++l)
      hit = wires_conflict(s, c, l, l);
    if (hit) break;
  }
  z->release();
  if (same_net) check_types.route |= check_bit::kSameNet;
  else check_types.route &= ~check_bit::kSameNet;
  return hit;
}

bool same_net_bridge(const net_typ* net, const shape_typ* a, const shape_typ* b, int layer) {
  auto axis = [](int32_t alo, int32_t ahi, int32_t blo, int32_t bhi, int32_t& lo_out, int32_t& hi_out) {
    const int32_t lo = std::max(alo, blo);
    int32_t hi = std::min(ahi, bhi);
    if (lo == hi) --hi;
    lo_out = std::min(lo, hi);
    hi_out = std::max(lo, hi);
  };
  box_typ gap;
  axis(a->xlo, a->xhi, b->xlo, b->xhi, gap.xlo, gap.xhi);
  axis(a->ylo, a->yhi, b->ylo, b->yhi, gap.ylo, gap.yhi);
  const bool diagonal = !ranges_overlap(a->xlo, a->xhi, b->xlo, b->xhi) && !ranges_overlap(a->ylo, a->yhi, b->ylo, b->yhi);
  bool bridged = false;
  ZoneSearch* z = zone_search_box(gap.xlo, gap.ylo, gap.xhi, gap.yhi, layer, 0, 0);
  while (shape_typ* s = zone_search_next(z)) {
    if (s == a || s == b || s->isFixedTermShape()) continue;
    if ((s->objKind() != OBJ_WIRE && s->objKind() != OBJ_TERM) || !s->p_object || s->getNet() != net) continue;
    bridged = diagonal || (s->xlo <= gap.xlo && s->ylo <= gap.ylo && gap.xhi <= s->xhi && gap.yhi <= s->yhi);
    break;
  }
  z->release();
  return bridged;
}

bool shape_rule_conflict(shape_typ* s) {
  if (s->objKind() == OBJ_WIRE && s->zlo) {
    const layer_typ* l = layer_record(s->zlo);
    if (l && (l->kind_flags & layer_kind_bits::kJumper) && check_jumper_length(s)) return true;
    if (rule_regions_exist() && region_rule_conflict(s)) return true;
  }
  int lo = 1, hi = design_layer_count;
  if (s->zlo || s->zhi) lo = std::max<int>(s->zlo, 1), hi = std::min<int>(s->zhi, design_layer_count);
  const int32_t halo = conflict_search_box(s);
  for (int l = lo; l <= hi; ++l) {
    ZoneSearch* z = zone_search_around_box(s, halo, l, 0, 0);
    bool hit = false;
    while (shape_typ* c = zone_search_next(z))
      if (shapes_conflict(s, c, l, 3)) {
        hit = true;
        break;
      }
    z->release();
    if (hit) return true;
  }
  return false;
}

bool chain_rule_conflict(shape_typ* first) {
  set_check_mode(false, 0, false, false);
  for (shape_typ* s = first; s; s = s->next)
    if (!s->isFixedTermShape() && shape_rule_conflict(s)) return true;
  return false;
}

shape_typ* owner_first_shape(wire_base* owner) {
  if (auto* w = dynamic_cast<wire_typ*>(owner)) return w->shape;
  if (auto* t = dynamic_cast<term_typ*>(owner)) return t->shape;
  return nullptr;
}

bool circle_within_circle(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2) {
  const long double e = static_cast<long double>(r2) - r1;
  const long double dx = std::fabs(static_cast<long double>(x1) - x2), dy = std::fabs(static_cast<long double>(y1) - y2);
  if (dx > e || dy > e) return false;
  return e * e >= dx * dx + dy * dy;
}

bool box_overlaps_strict(const box_typ& b, int32_t lox, int32_t loy, int32_t hix, int32_t hiy) {
  return b.xlo < hix && b.ylo < hiy && b.xhi > lox && b.yhi > loy;
}

bool box_inside_rect(const box_typ& b, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  return xlo <= b.xlo && ylo <= b.ylo && b.xhi <= xhi && b.yhi <= yhi;
}

bool box_contains_rect(const box_typ& b, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  return b.xlo <= xlo && b.ylo <= ylo && xhi <= b.xhi && yhi <= b.yhi;
}

bool box_contains_corners(const box_typ& b, int32_t lox, int32_t loy, int32_t hix, int32_t hiy) {
  return box_contains_rect(b, lox, loy, hix, hiy);
}

// Stand-in until the design view keeps its display flags: every layer and
// object class is shown.
bool layer_shown(int) { return true; }
uint32_t hidden_object_class_bits() { return 0; }
