/*
 * Lays the marks and seeds from which a shield connection or a power-net connection is searched.
 * Both entry points walk the terminals and wires they are given and choose among them by subnet,
 * the island number, so that the source side and the target side come from different islands. A
 * shield connection whose centre wire has a shield rule is handled apart: its own two ends are
 * marked and the island walk is skipped. shield_marking.mode has to be set before
 * mark_shield_connection runs, and shield_marking.shield_flag holds the outcome of the rule test
 * afterwards.
 */
#include "route/fanout/shield_marking.h"

#include <algorithm>
#include <climits>

#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/term_route_marks.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "database/shapes/shape_chains.h"
#include "route/fanout/connection_islands.h"
#include "route/fanout/marking_state.h"
#include "route/fanout/maze_marking.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "rules/shield_cells.h"
#include "rules/shield_values.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

shield_marking_state shield_marking;

namespace {

// The inner wire a stub serves, and the reach of its tie-downs on a layer:
// the tie-down interval, or 1 for loops tied down at their ends only.  A
// stub of a shielded wire joins its own two ends, the loop end and the pin
// chosen for it.
wire_typ* shield_centre_wire(const wire_typ* stub) { return inner_wire_of_stub(const_cast<wire_typ*>(stub)); }
// Gives 0 only when there is no centre wire; with one the result is at least 1, so a test for rule
// > 0 also proves that the centre exists.
int wire_shield_rule(const wire_typ* centre, int layer) {
  if (!centre) return 0;
  return std::max(shield_tie_down_interval_of_wire(centre, layer), int32_t{1});
}

bool on_routing_layer(const term_typ* t) { return t->zlo >= 1; }
bool being_deleted(const term_typ* t) { return (t->kind_word & term_kind::kBeingDeleted) != 0; }

// The layer range filled by power_term_plane_layers is dropped here; only a positive count
// matters.
bool plane_connection(net_typ* net, term_typ* t) {
  if (term_route_bit(t, term_route_bits::kPlaneConnection)) return true;
  int lo = 0, hi = 0;
  return (t->node() == METAL && t->zlo == 0) || power_term_plane_layers(net, t, &lo, &hi) > 0;
}

bool has_shield_wire(const term_typ* t) {
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w && w->shieldKind() != NoShield) return true;
  }
  return false;
}

// A wire of the island that may carry power marks and seeds.
bool island_wire(const wire_typ* w, int island) {
  return wire_is_live(w) && w->from && w->to && w->from->subnet == island && w->to->subnet == island &&
         !(w->attributes & wire_attr::kTermToTerm) && !(w->kind & wire_flags::kStub) && w->shieldKind() == NoShield;
}

// Seeds a shield wire from its end at the terminal: the chain is turned to
// start there for the walk.
void seed_shield_wire_from(wire_typ* w, const term_typ* at, int32_t budget) {
  const bool turn = w->to == at;
  if (turn) w->reverseShapes();
  mark_wire_shapes(MARK_SEED_ONLY, w->shape, kMarkSourceSide, 0, budget);
  // Turned back at once, because the stored shape order has to keep agreeing with the wire's from
  // and to ends.
  if (turn) w->reverseShapes();
}

// The largest of four lengths: with grids of 25, a tie-down reach of 1600 and a layer pitch of 50,
// the reach gives 1600 / 16 = 100 and that wins. Without a centre wire the reach counts as 0.
int32_t shield_seed_budget(const wire_typ* centre, int layer) {
  int32_t gx = 0, gy = 0, ox = 0, oy = 0;
  get_layer_wire_grid(layer, &gx, &gy, &ox, &oy);
  // A layer outside the table contributes a pitch of 0 instead of being looked up.
  const int32_t pitch = layer >= 0 && layer <= design_layer_count ? layer_route(layer).pitch : 0;
  return std::max({gx, gy, wire_shield_rule(centre, layer) / 16, pitch});
}

}  // namespace

void mark_shield_connection(wire_typ* connection, term_typ* from, link_typ* wires) {
  if (!connection || !from) return;
  net_typ* net = connection->net();
  wire_typ* centre = shield_centre_wire(connection);
  const int rule = centre ? wire_shield_rule(centre, centre->layer) : 0;
  // Assigned for either outcome, so a true left by an earlier connection does not survive. The
  // null return above leaves the old value in place.
  shield_marking.shield_flag = rule > 0;
  if (rule > 0) {
    for (term_typ* end : {connection->termFrom(), connection->termTo()}) {
      if (!end) continue;
      // A fixed terminal's shape is brought up to date before the marking below works from it.
      if (end->shape && end->shape->fixed()) update_xyz_term_shape(end);
      mark_term_shapes(MARK_AND_SEED, end, end == connection->termFrom() ? kMarkSourceSide : kMarkTargetSide);
    }
    term_typ* to = connection->termTo();
    if (to && to->node() == XYZ) {
      link_typ* l = to->wireLinks();
      if (l && l->item) {
        const auto* first = static_cast<const wire_typ*>(l->item);
        // The first wire at the XYZ end may be the one that already joins the two ends. It is
        // passed over for the next link, so the target seeds come from a wire that leads
        // elsewhere. Only the first link is tested.
        const bool between = (first->from == connection->termFrom() && first->to == to) ||
                             (first->to == connection->termFrom() && first->from == to);
        if (between) l = l->next;
      }
      if (l) {
        auto* w = static_cast<wire_typ*>(l->item);
        if (w && w->shape) mark_wire_shapes(MARK_AND_SEED, w->shape, kMarkTargetSide, 0, INT_MAX);
        else report_expected_not_true("route/fanout/shield_marking", __LINE__, "lpa->p_wire && lpa->p_wire->firstShape()");
      }
    }
    return;
  }
  const int from_island = from->subnet;
  visit_terms(net, wires, [&](term_typ* t) {
    if (!on_routing_layer(t) || term_no_route(t) || being_deleted(t)) return;
    // On a power net the targets are power sources other than the connection's own ends. On other
    // nets they are pins or SMDs outside the source island, since a pin on that island is already
    // joined.
    if (net && net->isPower()) {
      if (t == connection->termFrom() || t == connection->termTo() || !term_power_source(t)) return;
    } else if (!t->isPinOrSmd() || t->subnet == from_island) {
      return;
    }
    mark_term_shapes(MARK_ONLY, t, kMarkTargetSide);
  });
  // Mode 2 seeds the terminal and a limited length of each live, routed shield loop attached to
  // it. Other modes seed whole loops at the end of the function.
  if (shield_marking.mode == 2) {
    mark_term_shapes(MARK_SEED_ONLY, from, kMarkSourceSide);
    // In phase 3 the terminal stays the only seed.
    if (route_attempt.phase == 3) return;
    for (link_typ* l = from->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || !wire_is_live(w) || w->isUnrouted() || w->shieldKind() != ShieldLoop) continue;
      seed_shield_wire_from(w, from, shield_seed_budget(centre, w->layer));
    }
    return;
  }
  visit_wires(net, wires, [&](wire_typ* w) {
    if (!wire_is_live(w) || w->shieldKind() != ShieldLoop || !w->from || !w->to) return;
    // Both ends must be on the source island. INT_MAX as the budget leaves the seeded length
    // unlimited in practice.
    if (w->from->subnet == from_island && w->to->subnet == from_island)
      mark_wire_shapes(MARK_SEED_ONLY, w->shape, kMarkSourceSide, 0, INT_MAX);
  });
}

void mark_power_connection(net_typ* net, term_typ* from, term_typ* to, int tjunction, link_typ* wires) {
  if (!net || !from || !to) return;
  // Targets are laid only while this flag is clear; the seeding further down does not depend on
  // it.
  if (!(net->flags & power_net_flags::kSpanningNotOnPlane)) {
    const int term_only = net_junction_kind(net);
    visit_terms(net, wires, [&](term_typ* t) {
      if (t->subnet != kSourceIsland || !on_routing_layer(t) || term_no_route(t)) return;
      const bool on_plane = plane_connection(net, t);
      // Junction kind 3 narrows the targets to plane connections, and for the same reason the
      // wires are left out below.
      if (term_only == 3 && !on_plane) return;
      if (((t->node() == XYZ && !on_plane) || t->isVia()) && has_shield_wire(t)) return;
      mark_term_shapes(MARK_ONLY, t, kMarkTargetSide);
    });
    if (tjunction != 2 && term_only != 3)
      visit_wires(net, wires, [&](wire_typ* w) {
        if (island_wire(w, kSourceIsland)) mark_wire_shapes(MARK_ONLY, w->shape, kMarkTargetSide, 0, INT_MAX);
      });
  }
  // Seeds come from the end that is no power source. If from is one, to is taken; if to is one as
  // well, nothing is seeded, although the targets above stay marked.
  term_typ* source = term_power_source(from) ? to : from;
  if (term_power_source(source)) {
    if (trace_output_on) out_printf("## try to mark two power source\n");
    return;
  }
  const int island = source->subnet;
  // True when the seeding end is an XYZ terminal passed as to. It lifts the ban on power sources
  // as seeds and lets wires be seeded even when tjunction is 2.
  const bool own_loop = source->node() == XYZ && source == to;
  visit_terms(net, wires, [&](term_typ* t) {
    if (t->subnet != island || !on_routing_layer(t) || term_no_route(t)) return;
    if (!own_loop && term_power_source(t)) return;
    // Other XYZ terminals of the island have their shapes renewed before they are seeded; the
    // source itself is left as it is.
    if (own_loop && t != source && t->node() == XYZ) update_xyz_term_shape(t);
    mark_term_shapes(MARK_SEED_ONLY, t, kMarkSourceSide);
  });
  if (own_loop || tjunction != 2)
    visit_wires(net, wires, [&](wire_typ* w) {
      if (island_wire(w, island)) mark_wire_shapes(MARK_SEED_ONLY, w->shape, kMarkSourceSide, 0, INT_MAX);
    });
}
