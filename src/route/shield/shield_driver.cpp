#include "route/shield/shield_driver.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "checks/wire_shapes.h"
#include "database/links.h"
#include "database/routing/router_state.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/rules.h"
#include "database/verify_nets.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/wire_removal.h"
#include "database/wire_utils.h"
#include "geometry/exact_geometry.h"
#include "geometry/shape.h"
#include "database/layers.h"
#include "route/shield/shield_class_pair.h"
#include "route/shield/shield_deferred.h"
#include "route/shield/shield_geometry.h"
#include "route/shield/shield_stubs.h"
#include "database/rule_record.h"
#include "rules/shield_cells.h"
#include "rules/shield_room.h"
#include "rules/shield_values.h"
#include "runtime/assertions.h"
#include "runtime/controls.h"
#include "runtime/messages.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace {

bool driver_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

bool shielding_on() { return (rule_mask & rule_mask_bits::kShielding) != 0; }

void report_invalid(const net_typ* net) {
  static int reported = 0;
  if (reported++ < 10) emit_message("shieldingWithInvalidShieldNet", net ? net->name : "");
}

void drop_shields_keeping(wire_typ* w, const link_typ* kept);

// Removes the loops (and their stubs) of a wire that still lists shields.
void driver_drop_shields(wire_typ* w) { drop_shields_keeping(w, nullptr); }

// The unrouted stubs that hang at the ends of the wire's loops; they are
// kept while the loops are built again, for the new loops to take.
link_typ* collect_loop_stubs(const wire_typ* inner) {
  link_typ* stubs = nullptr;
  for (const link_typ* l = inner->shield_list; l; l = l->next) {
    const auto* loop = static_cast<const wire_typ*>(l->item);
    if (!driver_live(loop) || loop->shieldKind() != ShieldLoop) continue;
    for (term_typ* end : {loop->from, loop->to}) {
      if (!end) continue;
      for (const link_typ* k = end->rebuildLinks(); k; k = k->next) {
        auto* w = static_cast<wire_typ*>(k->item);
        if (driver_live(w) && w != loop && w->shieldKind() == StubWire && !w->fixed() && !w->shape &&
            !link_list_holds(stubs, w))
          push_wire_link(&stubs, w);
      }
    }
  }
  return stubs;
}

// Drops the loops of a wire, keeping the stubs of the list.
void drop_shields_keeping(wire_typ* w, const link_typ* kept) {
  if (!w->shield_list) return;
  if (w->shieldKind() == InnerWire) {
    delete_wire_shield(w, kept);
    return;
  }
  free_links(w->shield_list);
  w->shield_list = nullptr;
}

// A kept stub that no new loop took starts where no copper of its net is
// any more: it goes, the new loop having been given stubs of its own.
void settle_kept_stubs(link_typ* kept) {
  for (link_typ* l = kept; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); driver_live(w)) remove_wire_and_orphans_undoable(w);
  free_links(kept);
}

// A chain that ends on a junction of its string meets there wires whose
// shields were built before it came, round a corner it now fills: those
// wires are shielded again so that their loops make way for it.
void reshield_junction(const wire_typ* chain_end, term_typ* t, net_typ* net) {
  if (!t || !(t->isVia() || t->node() == XYZ)) return;
  std::vector<wire_typ*> others;
  int wires = 0;
  for (const link_typ* l = t->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!driver_live(w) || !w->shape) continue;
    ++wires;
    net_typ* own = nullptr;
    if (w != chain_end && w->shieldKind() == InnerWire && !w->fixed() && find_shield_net(w, &own) == 1)
      others.push_back(w);
  }
  if (wires != 3) return;
  // Late in the passes the stubs already routed towards the junction's
  // loops are worth keeping: the new loops take them where they start.
  for (wire_typ* w : others) {
    link_typ* kept = nullptr;
    if (route_attempt.attack_level > 79 && w->shape && shield_tie_down_interval_of_wire(w, w->shape->zlo) < 1)
      kept = collect_loop_stubs(w);
    drop_shields_keeping(w, kept);
    shield_wire_step(w, net, kept);
    settle_kept_stubs(kept);
  }
}

// The router's path may turn back on itself closer than a track, where
// the shields on its two sides would meet: such hairpins fold away before
// the shields are laid.  A path of no length is left without shapes.
void clean_routed_path(wire_typ* w) {
  if (clean_shape_chain(w->shape, layer_pitch(w->shape->zlo))) return;
  shape_typ* rest = w->shape;
  irtu_set_wire_first_shape(w, nullptr);
  irtu_DeleteGPathShape(rest, rest->zoned(), 0);
}

}  // namespace

void shield_routed_chain(wire_typ* chain, int code, net_typ* net) {
  if (!shielding_on() || !net || !chain) return;
  if (!is_valid_shield_net(net)) {
    report_invalid(net);
    release_shield_room(chain, code);
    return;
  }
  if (net_typ* own = chain->net()) own->rebuildTermLinks();
  net->rebuildTermLinks();
  for (wire_typ* w = chain; w; w = w->run_link)
    if (driver_live(w) && w->shape) clean_routed_path(w);
  // The shields take their sides, and coax its flanking nets, from the way
  // each wire runs: a wire the router laid against the chain is turned so
  // that the chain runs head to tail.  The turning borrows the wires'
  // on-path mark, which the guides still need afterwards.
  std::vector<std::pair<wire_typ*, uint8_t>> on_path;
  for (wire_typ* w = chain; w; w = w->run_link) on_path.emplace_back(w, static_cast<uint8_t>(w->path_marks & wire_path_marks::kOnPath));
  chain = orient_wire_chain(chain);
  for (auto& [w, mark] : on_path)
    w->path_marks = static_cast<uint8_t>((w->path_marks & ~wire_path_marks::kOnPath) | mark);
  if (code == 1) {
    release_shield_room(chain, code);
    wire_typ* last = chain;
    while (last->run_link) last = last->run_link;
    reshield_junction(chain, chain->from, net);
    reshield_junction(last, last->to, net);
  }
  fix_shielding(chain, code, net);
  tie_down_rebuilt_shields(chain);
}

void fix_shielding(wire_typ* chain, int code, net_typ* net) {
  if (!shielding_on() || !net || !chain) return;
  set_shields_fixed(chain, net, false);
  shield_run.trim = get_ctrl_value("shield_trim") > 0;
  driver_drop_shields(chain);
  shield_run.shield_net = net;
  // Shields that a class-pair rule asks for are placed only where a
  // neighbour needs them.
  if (code == 2) {
    class_pair_shield_chain(chain, net);
    return;
  }
  shield_run.two_net = wire_shield_net2(chain) != nullptr;
  shield_run.chain = chain;
  shield_run.first_shielded = shield_run.last_shielded = shield_run.last_with_shields = nullptr;
  if (shield_run.two_net) coax_end_nets(chain);
  for (wire_typ* w = chain; w; w = w->run_link) {
    if (!w->shape || !driver_live(w)) continue;
    driver_drop_shields(w);
    shield_wire_step(w, net, nullptr);
    if (w->shield_list) shield_run.last_with_shields = w;
  }
  // Building shields makes and splits terminals of both nets: a trace run
  // checks that each net still hangs together.
  if (log_level >= 2) {
    if (net_typ* own = chain->net()) irt_verify_net(own);
    irt_verify_net(net);
  }
}

void shield_wire_step(wire_typ* w, net_typ* net, link_typ* reuse) {
  if (!w || w->fixed() || !w->shape || w->shield_list) return;
  const int type = shield_type_of_wire(w);
  const int32_t min_length = shield_min_length_of_wire(w, w->shape->zlo);
  if (wire_weighted_length(w) < min_length) {
    tie_short_coax_wire(w);
    return;
  }
  shield_run.shield_net = net;
  if (type == 3 || type == 4) build_tandem_shields(w, net);
  if (deferred_shielding_state(true) != 2 && (type == 2 || type == 4)) build_parallel_shields(w, net);
  if (shield_run.two_net) {
    if (!shield_run.first_shielded && w->shield_list) shield_run.first_shielded = w;
    if (!shield_run.last_shielded && !w->run_link && w->shield_list) shield_run.last_shielded = w;
  }
  if (w->shield_list) make_shield_stubs(w, reuse);
}

void reshield_wire(wire_typ* w, net_typ* net) {
  if (!net || !is_valid_shield_net(net) || !driver_live(w) || w->fixed() || !w->shape || !has_no_real_shields(w)) return;
  link_typ* kept = shield_tie_down_interval_of_wire(w, w->shape->zlo) < 1 ? collect_loop_stubs(w) : nullptr;
  drop_shields_keeping(w, kept);
  // The wire's own segments are joined where they run on in one line, so
  // that the new shields follow it in as few pieces as it allows.
  unspike_zoned_wires(w->shape);
  shield_wire_step(w, net, kept);
  settle_kept_stubs(kept);
}

void for_each_unrouted_shield_stub(void (*fn)(wire_typ* loop, void* user), void* user) {
  // The tie-down intervals are asked with the rules in force now.
  set_rules_for_wire(nullptr);
  std::set<net_typ*> seen;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    n->rebuildTermLinks();
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!driver_live(w) || !w->shape || w->shieldKind() != InnerWire) continue;
      net_typ* shield_net = nullptr;
      if (!find_shield_net(w, &shield_net)) {
        report_unexpected_condition(__FILE__, __LINE__, "!shieldNet");
        continue;
      }
      if (seen.insert(shield_net).second) shield_net->rebuildTermLinks();
      for (link_typ* l = w->shield_list; l; l = l->next) {
        auto* loop = static_cast<wire_typ*>(l->item);
        if (!driver_live(loop) || loop->shieldKind() != ShieldLoop || !loop->shape) continue;
        const double c = shield_path_chain_length(loop->shape);
        const int32_t a = shield_tie_down_interval_of_wire(w, loop->shape->zlo);
        bool report;
        if (a >= 1 && a < c) {
          report = true;
        } else if (!loop->net()) {
          continue;
        } else {
          const int ends = (loop_end_tied(loop->from) ? 1 : 0) + (loop_end_tied(loop->to) ? 1 : 0);
          report = ends == 0 || (ends == 1 && a >= 1 && a < 2 * c);
        }
        if (report) fn(loop, user);
      }
    }
  }
}

namespace {

bool runs_horizontal(const shape_typ* s) { return s->ypt == s->ysize && s->xpt != s->xsize; }
bool runs_vertical(const shape_typ* s) { return s->xpt == s->xsize && s->ypt != s->ysize; }

int64_t run_length(const shape_typ* s) {
  return std::llabs(static_cast<int64_t>(s->xsize) - s->xpt) + std::llabs(static_cast<int64_t>(s->ysize) - s->ypt);
}

// The nearest signal layer past the cut layers on one side, or the layer
// itself when it has no signal neighbour there.
int neighbour_signal_layer(int layer, int step) {
  const layer_typ* here = layer_record(layer);
  if (!here || !(step < 0 ? here->link_below : here->link_above)) return layer;
  for (int z = layer + step; z >= 1 && z <= design_layer_count; z += step)
    if (const layer_typ* l = layer_record(z); l && !l->cut && l->function != LAYER_FN_CUT) return z;
  return layer;
}

// The best candidate of one kind so far: a second wire as good marks a tie.
struct inner_candidate {
  wire_typ* wire = nullptr;
  double score = 0;   // tandem: the higher the better
  int64_t near = -1;  // side: distance of the gap from the one asked for
  int64_t overlap = 0;
  bool tie = false;
};

}  // namespace

wire_typ* find_inner_wire_of_shield(const wire_typ* shield, int32_t gap, const net_typ* net) {
  if (!shield || !shield->shape || !net) return nullptr;
  const int layer = shield->shape->zlo;
  const int lo = neighbour_signal_layer(layer, -1), hi = neighbour_signal_layer(layer, 1);
  // Each shield segment widened by the gap and a little on both sides
  // finds the wires of the net its copper would meet.
  const int64_t reach = (2 * static_cast<int64_t>(gap) + 2 + shield->width) / 2;
  inner_candidate side, tandem;
  for (const shape_typ* c = shield->shape; c; c = c->next) {
    if (!c->isPath() || !(runs_horizontal(c) || runs_vertical(c))) continue;
    const bool across_y = runs_horizontal(c);
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!driver_live(w) || w == shield || !w->shape || w->shieldKind() == ShieldLoop) continue;
      for (const shape_typ* t = w->shape; t; t = t->next) {
        if (!t->isPath() || t->zlo < lo || t->zlo > hi || (across_y ? !runs_horizontal(t) : !runs_vertical(t))) continue;
        const exact::ipt c1{c->xpt, c->ypt}, c2{c->xsize, c->ysize}, t1{t->xpt, t->ypt}, t2{t->xsize, t->ysize};
        if (!exact::segments_within(c1, c2, t1, t2, reach + (t->diameter + 1) / 2)) continue;
        const int64_t c_lo = across_y ? c->xmin() : c->ymin(), c_hi = across_y ? c->xmax() : c->ymax();
        const int64_t t_lo = across_y ? t->xmin() : t->ymin(), t_hi = across_y ? t->xmax() : t->ymax();
        const int64_t c_line = across_y ? c->ypt : c->xpt, t_line = across_y ? t->ypt : t->xpt;
        if (t->zlo != layer) {
          // Above or below: the same centre line, along the whole shield.
          if (c_line != t_line || t_lo > c_lo || t_hi < c_hi || run_length(t) == 0) continue;
          const double score = static_cast<double>(run_length(c)) / static_cast<double>(run_length(t));
          if (!tandem.wire || score > tandem.score) tandem = {w, score, -1, 0, false};
          else if (score == tandem.score && w != tandem.wire) tandem.tie = true;
          continue;
        }
        const int64_t apart = std::llabs(c_line - t_line) - (c->diameter + 1) / 2 - (t->diameter + 1) / 2;
        const int64_t near = std::llabs(apart - gap);
        const int64_t overlap = std::max<int64_t>(0, std::min(c_hi, t_hi) - std::max(c_lo, t_lo));
        if (!side.wire || near < side.near || (near == side.near && overlap > side.overlap)) {
          side = {w, 0, near, overlap, false};
        } else if (near == side.near && overlap == side.overlap && w != side.wire) {
          side.tie = true;
        }
      }
    }
  }
  if (side.wire && !side.tie) return side.wire;
  if (tandem.wire && !tandem.tie) return tandem.wire;
  return nullptr;
}

shielded_route begin_shielded_route(wire_typ* connection) {
  shielded_route r;
  if (!shielding_on() || !connection) return r;
  r.code = find_shield_net(connection, &r.shield_net);
  if (r.code) prepare_inner_wire(connection, r.code, r.shield_net);
  return r;
}

void end_shielded_route(const shielded_route& route, wire_typ* chain) {
  if (!route.code) return;
  if (chain) shield_routed_chain(chain, route.code, route.shield_net);
  // The room held for the attempt goes back whatever became of it: the
  // chain's shields may not have been built at all.
  release_shield_room(chain, route.code);
}
