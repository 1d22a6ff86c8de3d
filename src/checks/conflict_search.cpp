// The conflict searches: does a shape, a chain, an owner or a planned
// segment conflict with anything; what touches a shape; where must a bend
// stop.  Each sets the check state, finds candidates in the zone index
// around the shape grown by the largest clearance it can need, and runs the
// pair test on each.
#include <algorithm>
#include <vector>

#include "database/check_settings.h"
#include "checks/check_state.h"
#include "checks/checks.h"
#include "database/shapes/shape_clearance.h"
#include "checks/conflict_check.h"
#include "rules/largest_clearance.h"
#include "checks/conflict_markers.h"
#include "checks/conflict_pair.h"
#include "checks/ic_rules.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/units.h"
#include "database/width_clear.h"
#include "database/wire.h"
#include "database/shapes/shape_queries.h"
#include "database/zones/zone.h"
#include "geometry/polygon_chains.h"
#include "checks/edit_check_modes.h"
#include "rules/routing_controls.h"
#include "database/routing/wire_grid.h"
#include "database/routing/maze_queries.h"
#include "checks/optimize_queries.h"
#include "database/routing/pair_rules.h"
#include "database/routing/push_state.h"
#include "rules/class_pair_rules.h"
#include "database/rule_holders.h"
#include "database/rules.h"
#include "rules/shield_rules.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Zero and negative answers both become -1, so callers can tell an absent value by its sign; a
// query that answers 0 counts as not given.
int32_t pair_value(const wire_typ* w, int code) {
  const int32_t v = dp_wire_query(w, -1, code, -1);
  return v > 0 ? v : -1;
}

// The layer range a search covers for a shape.
void shape_layer_range(const shape_typ* s, int* first, int* last) {
  // A zlo of 0 stands for every layer from 1 up, and a zhi of 0 then means the last design layer.
  // On four layers, 0 to 9 gives 1 to 4 and 2 to 9 gives 2 to 4. A zlo above the layer count
  // leaves first greater than last, so the callers' loops do not run.
  if (s->zlo == 0) {
    *first = 1;
    *last = s->zhi == 0 ? design_layer_count : std::min<int>(s->zhi, design_layer_count);
    if (s->zhi > 0 && s->zhi > design_layer_count) *last = design_layer_count;
    if (s->zhi == 0) *last = design_layer_count;
  } else {
    *first = s->zlo;
    *last = std::min<int>(s->zhi, design_layer_count);
  }
}

// The sum is made in 64 bits and then held to the 32-bit range, so a box near the limit stays at
// the limit instead of wrapping to the other side. Low edges are grown by passing a negative
// amount.
int32_t grown(int32_t v, int32_t by) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(v) + by, INT32_MIN, INT32_MAX));
}

}  // namespace

// Returns the margin by which the callers grow the shape's box. A neighbour outside it is not
// offered to the pair test, so the result has to be at least the largest clearance that test can
// ask for; a margin that is too wide costs time, one too narrow loses conflicts. A new source of
// clearance in the pair test therefore needs its share here.
int32_t conflict_search_box(shape_typ* s) {
  int32_t m = design_largest_clearance();
  if (s->objKind() == OBJ_WIRE && s->wire()) {
    const wire_typ* w = s->wire();
    if (dp_conn_paired(w)) {
      int32_t v0 = pair_value(w, 0), v2 = pair_value(w, 2), v3 = pair_value(w, 3), v5 = pair_value(w, 5),
              v6 = pair_value(w, 6);
      // An absent value is -1, and subtracting it below would add a unit, so it becomes 0.
      // Override mode and interactive editing also drop it, which leaves the margin at its wider
      // size.
      if (v5 < 0 || check_state.override_mode || interactive_edit_mode) v5 = 0;
      int32_t v;
      // A pair wire whose diameter equals value 3 goes by value 2, or by value 0 when 2 is absent.
      // Any other width takes value 0 less value 5, but at least value 6: with 10, 4 and 5 that is
      // max(6, 5) = 6.
      if (s->diameter == v3) v = v2 >= 0 ? v2 : v0;
      else v = std::max(std::max(v0 - v5, 0), v6);
      m = std::max(m, v);
    }
    // Kind 2 takes the largest clearance over the wires in its shield list, each asked for on this
    // wire's layer; the cast needs every item of that list to be a wire. Kind 1 asks for its own.
    if (w->shieldKind() == 2) {
      for (link_typ* l = w->shield_list; l; l = l->next)
        m = std::max(m, wire_shield_clearance(static_cast<const wire_typ*>(l->item), w->layer));
    } else if (w->shieldKind() == 1) {
      m = std::max(m, wire_shield_clearance(w, w->layer));
    }
  } else if (s->objKind() == OBJ_TERM && s->term()) {
    const term_typ* t = s->term();
    // A test point on a net ends in this branch even when the net has no test-point rule, so the
    // pin clearances below are not looked up for it.
    if (t->net() && term_is_testpoint(t)) {
      if (const testpoint_rule_typ* r = get_net_testpoint_rule(t->net()))
        m = std::max({m, r->image_outline_clearance, r->center_center});
    } else if (check_type_on(check_bit::kPin) &&
               ((t->kind_word & term_kind::kVirtualMember) || t->node() == METAL || t->node() == PIN ||
                t->node() == SMD)) {
      // Stays at -1 when no layer of the terminal has a rule, and the final max then leaves the
      // margin as it was.
      int32_t v = -1;
      for (int l = t->zlo; l <= t->zhi; ++l) {
        const layer_typ* lr = layer_record(l);
        // A layer's own rule takes the place of the design rule instead of adding to it; a layer
        // with neither is passed over.
        const rule_typ* r = lr && lr->layer_rule ? lr->layer_rule : pcb_design_rule;
        if (!r) continue;
        for (auto [i, j] : {std::pair{CT_PIN, CT_PIN}, {CT_PIN, CT_AREA}, {CT_SMD, CT_PIN}, {CT_SMD, CT_SMD},
                            {CT_SMD, CT_AREA}})
          v = std::max(v, scale_clearance(r->clearance[i][j]));
      }
      m = std::max(m, v);
    }
  }
  // The spread value is added to the margin, where the other sources compete for the maximum: a
  // margin of 8 and a largest spread value of 3 give 11. It comes after the wire and terminal
  // values so that it widens them too.
  if (spread_active) {
    const rule_typ& sr = spread_rule();
    const int32_t x = std::max({rule_clearance_value(&sr, CT_PIN, CT_WIRE, nullptr),
                                rule_clearance_value(&sr, CT_WIRE, CT_WIRE, nullptr),
                                rule_clearance_value(&sr, CT_WIRE, CT_SMD, nullptr)});
    if (x > 0) m += x;
  }
  if (is_diffusion_or_well_shape(false, s)) {
    const int32_t v = largest_contact_spacing_of_shape(s);
    if (v > 0) m = std::max(m, v);
  }
  // Crosstalk is asked last because it works from the margin gathered so far; the shape stands on
  // both sides, as no neighbour is known yet.
  return crosstalk_clearance(s, s, m);
}

// -- region and jumper checks of one shape -------------------------------------------------------

bool region_rule_conflict(shape_typ* s) {
  // A wire with zlo 0 has no definite layer to compare with a region's layers, so it is not
  // tested.
  if (s->objKind() != OBJ_WIRE || !s->zlo || !s->wire()) return false;
  if (s->xlo < design_bounds.xlo || s->ylo < design_bounds.ylo || s->xhi > design_bounds.xhi ||
      s->yhi > design_bounds.yhi)
    return false;
  if (region_rules_skip(s->wire(), nullptr)) return false;
  // A wire crossing the border of a region that applies to its net conflicts.
  const net_typ* net = s->wire()->net();
  for (rule_region* r = rule_region_list; r; r = r->next) {
    // A region bound to a net or a class is skipped for wires outside it; one bound to neither
    // applies to every net.
    if ((r->net && r->net != net) || (r->cls && !net_in_class(net, r->cls))) continue;
    for (const shape_typ* rs = r->shapes; rs; rs = rs->next) {
      if (rs->zlo > s->zhi || rs->zhi < s->zlo) continue;
      // In a path these four fields are the two end points, as segment_shape sets them, so the
      // test follows the centre line and leaves the width out.
      const int32_t x1 = s->xpt, y1 = s->ypt, x2 = s->xsize, y2 = s->ysize;
      // Both ends lie beyond the same edge of the region's box. Touching the edge counts as
      // beyond: for a region from 0 to 10 in x, a run from 10 to 20 passes.
      const bool same_side = (x1 <= rs->xlo && x2 <= rs->xlo) || (x1 >= rs->xhi && x2 >= rs->xhi) ||
                             (y1 <= rs->ylo && y2 <= rs->ylo) || (y1 >= rs->yhi && y2 >= rs->yhi);
      if (same_side || (rs->contains(x1, y1) && rs->contains(x2, y2))) continue;
      return true;
    }
  }
  return false;
}

namespace {

// A layer without a record counts as no jumper layer.
bool jumper_layer(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && (l->kind_flags & layer_kind_bits::kJumper);
}

// The checks of one shape that come before its pair tests.
bool shape_rule_checks(shape_typ* s) {
  // These tests need no neighbour search, so they come first and a hit saves the zone searches.
  // The jumper and region tests ask for a non-zero zlo because they look at a definite layer.
  if (s->objKind() == OBJ_WIRE && s->zlo && jumper_layer(s->zlo) && check_jumper_length(s)) return true;
  if (rule_regions_exist() && s->objKind() == OBJ_WIRE && s->zlo && region_rule_conflict(s)) return true;
  if (ic_well_rules_active() && is_diffusion_or_well_shape(true, s) && well_rule_conflict(s)) return true;
  return false;
}

// Whether any candidate around the shape on the layer conflicts with it.
// The pair test passes over a fixed second shape, so the designer's fixed
// wiring is measured from its own side: a mitre or a moved run may not be
// laid across it, and a pass that asks must see the wiring it laid against
// it, or it keeps that wiring and never mends it.
bool layer_has_conflict(shape_typ* s, int layer, int32_t halo, int mode) {
  // The halo comes from conflict_search_box and the mode goes to the zone search; the pair test's
  // own mode must already be in the check state. The first hit leaves the loop by break, so that
  // the search is released on both ways out.
  ZoneSearch* z = zone_search_around_box(s, halo, layer, mode, 0);
  bool hit = false;
  while (shape_typ* c = zone_search_next(z))
    if ((fixed_wiring_shape(c) && !s->isFixedTermShape()) ? wires_conflict(c, s, layer, layer)
                                                        : wires_conflict(s, c, layer, layer)) {
      hit = true;
      break;
    }
  z->release();
  return hit;
}

// Measures a test point against components, which the pair tests of the layer search do not do
// here; shapes other than test-point terminals answer false at once.
bool testpoint_spacing_hit(shape_typ* s) {
  if (s->objKind() != OBJ_TERM || !s->term() || !term_is_testpoint(s->term())) return false;
  const term_typ* t = s->term();
  const testpoint_rule_typ* rule = get_net_testpoint_rule(t->net());
  // With neither distance above zero there is nothing to keep, and the component search is saved.
  if (!rule || (rule->image_outline_clearance <= 0 && rule->comp_edge_center <= 0)) return false;
  const int32_t a = testpoint_halo();
  // The box is grown by the halo, cut to the design bounds and grown once more. With a halo of 50,
  // a low bound of 0 and a shape from 20 to 30, x goes to -30..80, then 0..80, then -50..130.
  box_typ b(grown(s->xlo, -a), grown(s->ylo, -a), grown(s->xhi, a), grown(s->yhi, a));
  b.set(std::max(b.xlo, design_bounds.xlo), std::max(b.ylo, design_bounds.ylo), std::min(b.xhi, design_bounds.xhi),
        std::min(b.yhi, design_bounds.yhi));
  b.set(grown(b.xlo, -a), grown(b.ylo, -a), grown(b.xhi, a), grown(b.yhi, a));
  // Components are looked up on one outer layer, the side on which the test point is probed.
  const int layer = term_back_side(t) ? design_layer_count : 1;
  ZoneSearch* z = zone_search_begin(b.xlo, b.ylo, b.xhi, b.yhi, layer, layer, 0, OBJ_COMPONENT, true,
                                    zone_index_for_kind(OBJ_COMPONENT));
  bool hit = false;
  while (shape_typ* c = zone_search_next(z)) {
    if (testpoint_component_violation(t, s, c, rule, nullptr)) {
      hit = true;
      break;
    }
  }
  z->release();
  return hit;
}

}  // namespace

// -- the searches -------------------------------------------------------------------------------

bool fixed_wiring_shape(const shape_typ* s) {
  // The mark on the shape is not enough: the owner has to be a fixed wire or a fixed via. A marked
  // pin or pad is therefore not wiring, and layer_has_conflict does not turn the pair round for
  // it.
  if (!s->isFixedTermShape()) return false;
  if (s->objKind() == OBJ_WIRE) return s->wire() && s->wire()->fixed();
  return s->objKind() == OBJ_TERM && s->term() && s->term()->node() == VIA && s->term()->fixed();
}

// Goes from the shape's mark to its net and then to its owner, and the first that says fixed
// settles it. The pseudo-terminal case has to stay in front, or the mark or a fixed net would
// decide for it.
bool counts_as_fixed(const shape_typ* c) {
  // The joint circle of a pseudo terminal carries the fixed mark while it
  // takes its size from the wires; only a fixed terminal makes it fixed.
  if (c->objKind() == OBJ_TERM && c->term() && c->term()->node() == XYZ) return c->term()->fixed();
  if (c->fixed()) return true;
  // A fixed net makes its shapes fixed even where neither they nor their owners are marked.
  if (const net_typ* n = c->getNet(); n && n->fixed()) return true;
  if (c->objKind() == OBJ_WIRE && c->wire()) return c->wire()->fixed();
  // Metal, pins and SMD pads count as fixed whatever their own state.
  if (c->objKind() == OBJ_TERM && c->term()) return c->term()->fixed() || c->term()->isMetalPinOrSmd();
  return c->objKind() == OBJ_KEEPOUT || c->objKind() == OBJ_WIRE_KEEPOUT || c->objKind() == OBJ_VIA_KEEPOUT ||
         c->objKind() == OBJ_COMPONENT;
}

namespace {
// Check mode 1 also weighs some pairs of one net (a run over a via of its
// net it does not end on); mode 0 exempts every such pair.
bool object_conflict_in_mode(shape_typ* s, int mode) {
  // The mode goes into the check state for the pair tests, while the zone search itself runs with
  // mode 0. The halo is worked out once and serves every layer.
  if (shape_rule_checks(s)) return true;
  set_check_mode(false, mode, false, false);
  const int32_t halo = conflict_search_box(s);
  int first, last;
  shape_layer_range(s, &first, &last);
  for (int l = first; l <= last; ++l)
    if (layer_has_conflict(s, l, halo, 0)) return true;
  return false;
}
}  // namespace

// Uses mode 1, so pairs within one net are weighed too; shape_has_other_net_conflict can ask for
// mode 0.
bool object_has_conflict(shape_typ* s) { return object_conflict_in_mode(s, 1); }

// Appends to the list without clearing it. A candidate is added once for each layer on which it
// conflicts, so two shapes that meet on layers 1 to 3 can give three equal entries; callers that
// need a set must remove the repeats.
void collect_conflicting_shapes(shape_typ* s, std::vector<shape_typ*>* out) {
  set_check_mode(false, 0, false, false);
  const int32_t halo = conflict_search_box(s);
  int first, last;
  shape_layer_range(s, &first, &last);
  for (int l = first; l <= last; ++l) {
    ZoneSearch* z = zone_search_around_box(s, halo, l, 0, 0);
    while (shape_typ* c = zone_search_next(z))
      if (c != s && wires_conflict(s, c, l, l)) out->push_back(c);
    z->release();
  }
}

bool object_conflicts_with(shape_typ* s, term_typ* t) {
  // At this setting of off_grid_cost an off-grid path is a conflict in itself, before any
  // clearance is looked at.
  if (route_controls.off_grid_cost == 2048 && s->shapeKind() == PATH && off_grid_wire(s)) return true;
  // Outside IC mode, or without a terminal to push, the general search answers. Otherwise
  // ic_push_conflict takes the place of the layer searches, and the region and well rules are
  // asked after it.
  if (!is_ic_mode() || !t) return object_has_conflict(s);
  if (ic_push_conflict(s, t)) return true;
  if (rule_regions_exist() && s->objKind() == OBJ_WIRE && s->zlo && region_rule_conflict(s)) return true;
  return ic_well_rules_active() && is_diffusion_or_well_shape(true, s) && well_rule_conflict(s);
}

// Sets no check mode: the caller must have called set_check_mode, as list_has_conflict and
// chain_has_conflict do. The mode given here reaches the zone search alone. Test-point spacing
// comes last, when no layer has shown a conflict.
bool shape_has_conflict(shape_typ* s, int mode) {
  if (shape_rule_checks(s)) return true;
  const int32_t halo = conflict_search_box(s);
  int first, last;
  shape_layer_range(s, &first, &last);
  for (int l = first; l <= last; ++l)
    if (layer_has_conflict(s, l, halo, mode)) return true;
  return testpoint_spacing_hit(s);
}

namespace {
// Vias are left out even if they belong to a component, and a terminal shape without an owner
// object is no pad.
bool part_pad(const shape_typ* s) {
  return s->objKind() == OBJ_TERM && s->p_object && s->term() && s->term()->component() && !s->term()->isVia();
}
}  // namespace

bool list_has_conflict(shape_typ* first, int check_mode, int search_mode) {
  // A part's pads are searched as the check searches them, passing over
  // pairs of two fixed objects: two pads of one part nearer each other
  // than a net's clearance are the footprint's own, which no wiring makes
  // or mends and no check reports.  Weighed, they put every pin of a fine
  // pitch part in conflict, and a clean re-route could end at none.
  set_check_mode(false, check_mode, first && part_pad(first), false);
  bool hit = false;
  // Shapes with the fixed mark are stepped over, not treated as the end of the list, and the first
  // conflict ends the walk.
  for (shape_typ* s = first; s && !hit; s = s->next)
    hit = !s->isFixedTermShape() && shape_has_conflict(s, search_mode);
  // The switch is cleared again so that a later pair test that sets no mode of its own does not
  // pass over fixed pairs.
  check_state.skip_fixed_pairs = false;
  return hit;
}

bool owner_has_conflict(wire_base* owner, int check_mode, int search_mode) {
  return list_has_conflict(owner_first_shape(owner), check_mode, search_mode);
}

// The last shape is itself tested before the walk stops. A null last, or one that is not in the
// chain, lets the walk run to the end of the list.
bool chain_has_conflict(shape_typ* first, shape_typ* last, int check_mode) {
  set_check_mode(false, check_mode, false, false);
  for (shape_typ* s = first; s; s = s->next) {
    if (!s->isFixedTermShape() && shape_has_conflict(s, 0)) return true;
    if (s == last) break;
  }
  return false;
}

namespace {
// Sets the same-net check type and the same-net flag for a scope.
class same_net_scope {
 public:
  // Remembers whether the check type was on before turning it on. The active flag is separate, so
  // a scope can turn the type on and leave the flag off.
  explicit same_net_scope(bool active) : saved_(check_type_on(check_bit::kSameNet)) {
    check_types.route |= check_bit::kSameNet;
    check_state.same_net_check_active = active;
  }
  // The check type goes back to its earlier state, but the active flag is cleared, not restored.
  // Scopes must therefore not be nested: the end of an inner one would switch the flag off for the
  // rest of the outer one.
  ~same_net_scope() {
    if (!saved_) check_types.route &= ~check_bit::kSameNet;
    check_state.same_net_check_active = false;
  }
  // A copy would run the restoring step twice, the first time while the scope is still in use.
  same_net_scope(const same_net_scope&) = delete;
  same_net_scope& operator=(const same_net_scope&) = delete;

 private:
  bool saved_;
};
}  // namespace

bool chain_has_same_net_conflict(shape_typ* first, shape_typ* last) {
  // The scope object has to outlive the search below, since its destructor takes the same-net
  // settings back.
  same_net_scope scope(true);
  return chain_has_conflict(first, last, 4);
}

bool list_has_same_net_conflict(shape_typ* first, bool flag) {
  // With the flag false the same-net check type is still turned on for the search; the active flag
  // alone stays off.
  same_net_scope scope(flag);
  return list_has_conflict(first, 0, 0);
}

bool owner_has_same_net_conflict(wire_base* owner) { return list_has_same_net_conflict(owner_first_shape(owner), true); }

// Counts until the first conflict with a fixed object, which is included in the count and sets
// fixed_hit; the result is then a lower bound. A pair that conflicts on three layers counts three
// times.
int count_chain_conflicts(shape_typ* first, bool* fixed_hit) {
  *fixed_hit = false;
  // An empty chain, or one whose first shape belongs to a fixed object, counts as none without any
  // search.
  if (!first || shape_is_fixed(first)) return 0;
  set_check_mode(false, 0, false, false);
  int count = 0;
  for (shape_typ* s = first; s; s = s->next) {
    // A well violation adds one and ends the count, with fixed_hit still false. It precedes the
    // layer searches of this shape.
    if (ic_well_rules_active() && is_diffusion_or_well_shape(true, s) && well_rule_conflict(s)) return count + 1;
    const int32_t halo = conflict_search_box(s);
    int lo, hi;
    shape_layer_range(s, &lo, &hi);
    for (int l = lo; l <= hi; ++l) {
      ZoneSearch* z = zone_search_around_box(s, halo, l, 0, 0);
      while (shape_typ* c = zone_search_next(z)) {
        if (!wires_conflict(s, c, l, l)) continue;
        ++count;
        *fixed_hit = shape_is_fixed(c);
        if (*fixed_hit) {
          // This way out skips the release below the loop, so the search is given back here.
          z->release();
          return count;
        }
      }
      z->release();
    }
  }
  return count;
}

int owner_collect_conflicts(wire_base* owner, bool* fixed_hit) {
  return count_chain_conflicts(owner_first_shape(owner), fixed_hit);
}

namespace {
// A path of the wire from (x1, y1) to (x2, y2) on the layer, not zoned.
void segment_shape(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer,
                   wire_typ* wire) {
  // The direction and the box are worked out from the points and the width, so they come last; the
  // searches read the box, and a stale one would look in the wrong place.
  s->setShapeKind(PATH);
  s->setXYpt(x1, y1);
  s->setXYsize(x2, y2);
  s->setLayer(layer);
  s->setOwner(wire, OBJ_WIRE);
  s->setDiameter(width);
  s->setDirFromPoints();
  s->updateBox();
}
}  // namespace

bool segment_has_conflict(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer, wire_typ* wire,
                          bool whole_net_exempt) {
  // The shape lives on the stack and is used for asking alone; it is not entered in the zone
  // index.
  shape_typ s;
  segment_shape(&s, x1, y1, x2, y2, width, layer, wire);
  return shape_has_other_net_conflict(&s, whole_net_exempt);
}

void collect_segment_conflicts(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer,
                               wire_typ* wire, std::vector<shape_typ*>* out) {
  shape_typ s;
  segment_shape(&s, x1, y1, x2, y2, width, layer, wire);
  collect_conflicting_shapes(&s, out);
}

bool segment_meets_other_pin(const term_typ* t, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                             int layer, bool pieces) {
  // A temporary wire lends the segment the terminal's net, so that the pair tests can tell copper
  // of that net from foreign copper.
  wire_typ leg;
  leg.setNet(t->net());
  std::vector<shape_typ*> met;
  collect_segment_conflicts(x1, y1, x2, y2, width, layer, &leg, &met);
  for (const shape_typ* c : met) {
    const term_typ* o = c->objKind() == OBJ_TERM && c->p_object ? c->term() : nullptr;
    // Pieces of polygons count when the caller asks for them. A pad without a net counts as
    // foreign, even if the terminal has no net either.
    if (o && o != t && o->isMetalPinOrSmd() && (pieces || !is_polygon_piece(c)) && !(o->net() && o->net() == t->net()))
      return true;
  }
  return false;
}

bool shape_has_other_net_conflict(shape_typ* s, bool whole_net_exempt) {
  // The same-net check would report pairs this question is not about, so it is off during the
  // search and turned on again if it was on before.
  const bool same_net = check_type_on(check_bit::kSameNet);
  check_types.route &= ~check_bit::kSameNet;
  const bool result = object_conflict_in_mode(s, whole_net_exempt ? 0 : 1);
  if (same_net) check_types.route |= check_bit::kSameNet;
  return result;
}

// -- finding what touches a shape ------------------------------------------------------------------

namespace {
// The low 28 bits choose object classes and the two bits above them are options, so the options
// have to be masked off before the classes are compared. The default has every class except bit 7,
// which means probes are found when asked for by name.
constexpr uint32_t kFilterReportFixed = 1u << 28;
constexpr uint32_t kFilterNoVisibility = 1u << 29;
constexpr uint32_t kFilterOptions = kFilterReportFixed | kFilterNoVisibility;
constexpr uint32_t kDefaultFilter = ((1u << 28) - 1) & ~(1u << 7);
}  // namespace

// A rectangle, triangle or trapezoid is a piece when it refers to a polygon; the same kinds
// standing alone are not.
bool is_polygon_piece(const shape_typ* s) {
  if (!s) return false;
  const int k = s->shapeKind();
  return (k == RECTANGLE || k == TRIANGLE || k == TRAPEZOID) && s->polygonShape();
}

// True means the shape is left out: conflict_search skips it. Each class is kept when its bit is
// set in the filter.
bool shape_passes_filter(uint32_t filter, const shape_typ* s) {
  if (s->isDeleted()) return true;
  const int k = s->objKind();
  const int kind = s->shapeKind();
  const bool polygon = (kind == PATH && s->polygonShape()) || is_polygon_piece(s) ||
                       (kind == RECTANGLE && s->zoned() && !s->polygonShape()) || kind == POLYGON;
  if (polygon) {
    // Polygon metal is decided by bit 9 alone. A keepout polygon is kept by bit 10, but without
    // that bit it still goes to the switch, where bits 5 and 6 can keep it.
    if (k == OBJ_TERM && s->term() && s->term()->node() == METAL) return !(filter & (1u << 9));
    if (is_keepout_owner_kind(k) && (filter & (1u << 10))) return false;
  }
  auto keep = [&](int bit) { return (filter & (1u << bit)) != 0; };
  switch (k) {
    case OBJ_WIRE:
      return !keep(1);
    case OBJ_TERM: {
      const term_typ* t = s->term();
      if (!t) return true;
      switch (t->node()) {
        case VIA:
          return !keep(2);
        case PIN:
        case SMD:
        case METAL:
          return !keep(3);
        case XYZ:
          return !(keep(3) || keep(13));
        case AREA:
          return !(keep(5) || keep(6));
        // Other terminal kinds have no bit of their own and are kept under any filter.
        default:
          return false;
      }
    }
    case OBJ_KEEPOUT:
      return !(keep(5) || keep(6));
    case OBJ_VIA_KEEPOUT:
      return !keep(6);
    case OBJ_WIRE_KEEPOUT:
      return !keep(5);
    case OBJ_PENALTY:
      return !keep(11);
    case OBJ_MARKER:
      return !keep(14);
    default:
      return !keep(12);
  }
}

namespace {

// Serves two questions. The touch search compares boxes or exact outlines with a margin of one
// unit; the full test runs the pair test inside the conflict halo. Both append to the caller's
// list and restore the same-net check type at the end.
int conflict_search(link_typ** out, shape_typ* shape, bool (*callback)(shape_typ*, shape_typ*, int),
                    uint32_t filter, bool visible_only, bool exact, bool full_test) {
  const bool same_net = check_type_on(check_bit::kSameNet);
  // A filter with option bits but no classes gets the default classes and keeps its options. This
  // must precede the visibility step, which may clear class bits again.
  if ((filter & ~kFilterOptions) == 0) filter |= kDefaultFilter;
  if (visible_only && !(filter & kFilterNoVisibility)) filter &= ~hidden_object_class_bits();
  const bool apply_filter = (filter & ~kFilterOptions) != kDefaultFilter;
  // One unit of margin lets shapes that merely abut count as touching.
  int32_t e = 1;
  if (full_test) {
    set_check_mode(false, 1, false, false);
    check_types.route |= check_bit::kSameNet;
    e = conflict_search_box(shape);
  }
  int count = 0;
  const int first = shape->zlo ? shape->zlo : 1;
  const int last = shape->zlo ? std::min<int>(shape->zhi, design_layer_count) : design_layer_count;
  for (int l = first; l <= last; ++l) {
    if (visible_only && !layer_shown(l)) continue;
    ZoneSearch* z = zone_search_begin(grown(shape->xlo, -e), grown(shape->ylo, -e), grown(shape->xhi, e),
                                      grown(shape->yhi, e), l, l, 0, 0, true, route_zone_index());
    // Marked as seen beforehand, so that the search does not hand the shape back as its own
    // neighbour.
    z->markSeen(shape);
    while (shape_typ* c = zone_search_next(z)) {
      if (!(filter & kFilterReportFixed) && c->isFixedTermShape()) continue;
      if (apply_filter && shape_passes_filter(filter, c)) continue;
      // A callback that returns true rejects the candidate before any geometry is compared.
      if (callback && callback(shape, c, l)) continue;
      bool hit;
      if (full_test) hit = wires_conflict(shape, c, l, l);
      else hit = exact ? shapes_within_clearance(shape, c, e) : boxes_overlap_margin(shape, c, e);
      if (!hit) continue;
      push_shape_ref(out, c);
      ++count;
    }
    z->release();
  }
  // Probes have an index of their own and are searched over all the layers at once, with the
  // shape's box not grown.
  if (filter & (1u << 7)) {
    ZoneSearch* z = zone_search_begin(shape->xlo, shape->ylo, shape->xhi, shape->yhi, first, last, 0, OBJ_PROBE, false,
                                      probe_zone_index());
    while (shape_typ* p = zone_search_next(z)) {
      if (visible_only && !layer_shown(p->zlo)) continue;
      if (!probe_overlaps_shape(p, shape)) continue;
      push_shape_ref(out, p);
      ++count;
    }
    z->release();
  }
  if (filter & (1u << 14)) {
    ZoneSearch* z = zone_search_begin(shape->xlo, shape->ylo, shape->xhi, shape->yhi, first, last, 0, OBJ_MARKER, false,
                                      marker_zone_index());
    while (shape_typ* m = zone_search_next(z)) {
      if (visible_only && !layer_shown(m->zlo)) continue;
      const bool hit = exact ? shapes_within_clearance(shape, m, e) : boxes_overlap_margin(shape, m, e);
      if (!hit) continue;
      push_shape_ref(out, m);
      ++count;
    }
    z->release();
  }
  // The list loses its repeats but the count does not: a shape hit on three layers leaves one link
  // and adds three to the result.
  remove_duplicate_links(out);
  // The full test turns this bit on, so both states are written back explicitly.
  if (same_net) check_types.route |= check_bit::kSameNet;
  else check_types.route &= ~check_bit::kSameNet;
  return count;
}

}  // namespace

int find_touching_shapes(link_typ** out, shape_typ* shape, bool (*callback)(shape_typ*, shape_typ*, int),
                         uint32_t filter, bool visible_only, bool exact) {
  return conflict_search(out, shape, callback, filter, visible_only, exact, false);
}

int count_conflicts(link_typ** out, shape_typ* shape, uint32_t filter, bool visible_only) {
  return conflict_search(out, shape, nullptr, filter, visible_only, false, true);
}

bool find_bend_stop(int32_t x, int32_t y, shape_typ* s) {
  if (!s) {
    report_expected_not_true("zor_check", 0, "spa == NULL");
    return false;
  }
  const int32_t w = s->diameter;
  const int layer = s->zlo;
  // A negative clearance would turn the search box inside out, so it is held at 0 or more.
  const int32_t d = std::max(0, clearance_for_shapes(s, layer, CT_WIRE, CT_AREA));
  ZoneSearch* z = zone_search_begin(grown(x, -d), grown(y, -d), grown(x, d), grown(y, d), layer, layer, 0, 0, true,
                                    route_zone_index());
  bool stop = false;
  // Half the width, rounded up so that an odd width is covered: 5 gives 3.
  const int32_t h = (w + 1) / 2;
  while (shape_typ* k = zone_search_next(z)) {
    const int kind = k->objKind();
    // The search takes in every kind on the layer, and just the bend, H and V keepouts can stop a
    // bend.
    if (kind != OBJ_BEND_KEEPOUT && kind != OBJ_H_KEEPOUT && kind != OBJ_V_KEEPOUT) continue;
    if ((x >= grown(k->xlo, -h) && x <= grown(k->xhi, h)) || (y >= grown(k->ylo, -h) && y <= grown(k->yhi, h))) {
      if (log_level > 2) {
        double ux, uy;
        to_user_units_d(x, &ux);
        to_user_units_d(y, &uy);
        out_printf("## stop bend x=%1.4f, y=%1.4f\n", ux, uy);
      }
      stop = true;
      break;
    }
  }
  z->release();
  return stop;
}
