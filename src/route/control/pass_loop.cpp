#include "route/control/pass_loop.h"
#include "route/control/length_stretching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <ctime>
#include <functional>
#include <string>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "checks/routing_status.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "database/zones/zone.h"
#include "route/cleanup/dangling.h"
#include "database/routing/islands.h"
#include "database/routing/net_merge.h"
#include "route/cleanup/rip_up.h"
#include "route/fanout/fanout_pass.h"
#include "route/cleanup/wire_end_shrink.h"
#include "rules/program_settings.h"
#include "rules/routing_controls.h"
#include "route/cleanup/wiring_predicates.h"
#include "route/control/attack_levels.h"
#include "route/control/length_limits.h"
#include "route/control/length_routing.h"
#include "route/control/pass_end.h"
#include "database/routing/pass_stats.h"
#include "database/routing/router_state.h"
#include "route/control/router_trace.h"
#include "route/control/router_debug.h"
#include "route/control/route_words.h"
#include "route/control/routing_params.h"
#include "route/control/trunks.h"
#include "route/control/wire_attempt.h"
#include "route/fanout/connection_islands.h"
#include "route/fanout/radial_stubs.h"
#include "route/global/layer_pair_division.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "route/maze/path_drawing.h"
#include "route/maze/seeding.h"
#include "route/optimize/padstack_reduction.h"
#include "route/push/grid_offsets.h"
#include "route/pairs/pair_route.h"
#include "route/push/push_pass.h"
#include "route/shield/shield_driver.h"
#include "route/track/wire_partition.h"
#include "database/route_control.h"
#include "database/pair_access.h"
#include "database/rules.h"
#include "runtime/assertions.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/event_hooks.h"
#include "selection/selection.h"
#include "runtime/shell_state.h"

wire_typ* route_work_list = nullptr;

bool net_chosen_for_routing(const net_typ* net) {
  if (net->flags & net_flags::kSelected) return true;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->isSelected()) return true;
  return false;
}
bool connection_chosen_for_routing(const wire_typ* connection) {
  if (!any_wire_selected() && !any_net_selected()) return true;
  const net_typ* net = connection->net();
  return (net && (net->flags & net_flags::kSelected)) || connection->isSelected();
}
pass_loop_state pass_state;

void push_next_connection(wire_typ* connection) {
  if (!connection) return;
  connection->next_attempt = pass_state.next_connection;
  pass_state.next_connection = connection;
}

void move_to_next_connection(wire_typ* connection) {
  if (!connection) return;
  for (wire_typ** p = &pass_state.next_connection; *p; p = &(*p)->next_attempt)
    if (*p == connection) {
      *p = connection->next_attempt;
      break;
    }
  push_next_connection(connection);
}

namespace {

// The clean phase routes a connection free of its global path, along which
// the passes before laid its wiring: the path is set aside for the rip-up
// and dropped.  A path marked to stay is kept, and so is every path of a
// paired net, of the power clean-up or with "clean_follow_global" on.
// Stand-in until global routing keeps its usage estimate past its pass: the
// new wiring of a connection that dropped its path is entered into none
// (the next global pass charges all wiring as it builds its cells).
bool clean_drops_global_path(const wire_typ* c) {
  if (route_attempt.phase != kPhaseClean || !c->gpaths || c->gpaths->userDefinedGPath()) return false;
  if (power_cleanup_active || settings.clean_follow_global) return false;
  return !(c->net() && dp_net_paired(c->net()));
}

bool point_strictly_inside(const design_box& b, int32_t x, int32_t y) {
  return b.xlo < x && x < b.xhi && b.ylo < y && y < b.yhi;
}

bool shapes_unmarked(const shape_typ* s) {
  for (; s; s = s->next)
    if (s->check_marks) return false;
  return true;
}

// A fanout connection that has its wiring, ends at a via that does not span
// every layer and touches no conflict is left as it is.
bool settled_fanout(const wire_typ* w) {
  if (!(w->attributes & wire_attr::kFanout) || !w->shape) return false;
  bool partial_via = false;
  for (const term_typ* t : {w->from, w->to})
    if (t && t->isVia() && (t->zlo > 1 || t->zhi < design_layer_count)) partial_via = true;
  if (!partial_via || !shapes_unmarked(w->shape)) return false;
  for (const term_typ* t : {w->from, w->to})
    if (t && !shapes_unmarked(t->shape)) return false;
  return true;
}

bool passed_over(const wire_typ* w) {
  if (settled_fanout(w) || wire_is_degenerate(w)) return true;
  if (ends_touch(w->from, w->to)) return true;
  // The clean phase leaves a connection the breakup made alone when it is a
  // bundle member or its net is chained as a daisy.
  if (route_attempt.phase == 3 && (w->attempt_flags & wire_attempt_bits::kMade) &&
      ((w->route_marks & wire_attempt_bits::kBundleMember) || net_junction_type(w->net()) == 2))
    return true;
  return false;
}

bool end_on_layer(const term_typ* t, int layer) { return t && t->zlo <= layer && layer <= t->zhi; }

// While a connection is routed, the layers its rules leave unusable (a
// use_layer list, or the layer set chosen from a use_layerset list) take
// no run: as on a layer the user has not selected, vias pass them and a
// pad there is left through an escape.  The layers get their routing back
// when the scope ends.
class rule_layer_restriction {
 public:
  rule_layer_restriction() {
    for (int z = 1; z <= design_layer_count; ++z) {
      const layer_typ* l = layer_record(z);
      layer_route_fields& r = layer_route(z);
      if (!l || l->usable || !l->routable || !r.routing) continue;
      r.routing = false;
      switched_.push_back(z);
    }
  }
  ~rule_layer_restriction() {
    for (int z : switched_) layer_route(z).routing = true;
  }
  rule_layer_restriction(const rule_layer_restriction&) = delete;
  rule_layer_restriction& operator=(const rule_layer_restriction&) = delete;

 private:
  std::vector<int> switched_;
};

int routable_layer_count(const wire_typ* w) {
  int n = 0;
  for (int l = 1; l <= design_layer_count; ++l) {
    const bool escape = attempt_config.escape_limit >= 1 && (end_on_layer(w->from, l) || end_on_layer(w->to, l));
    if (layer_route(l).routing || escape) ++n;
  }
  return n;
}

void shift_history(wire_typ* w, bool bad) {
  const uint8_t hist = static_cast<uint8_t>(((w->attempt_history >> 4) << 1 | (bad ? 1 : 0)) & 0xF);
  w->attempt_history = static_cast<uint8_t>((w->attempt_history & 0x0F) | (hist << 4));
}

void read_pass_settings() {
  pass_loop_state& p = pass_state;
  p.always_attempt = get_ctrl_value("always_attempt");
  p.no_rejection = get_ctrl_value("no_rejection");
  p.update_interval = get_ctrl_value("update_interval");
  if (p.update_interval < 1) p.update_interval = 100;
  p.fence_keepout = get_ctrl_value("fence_keepout");
  p.sharing = get_ctrl_value("sharing");
  p.aside = get_ctrl_value("aside");
  p.plow = get_ctrl_value("plow");
  p.critic_always = get_ctrl_value("critic_always");
  p.trunk = get_ctrl_value("trunk");
  p.uncross = uncross_value();
  // Straight segments on via grid lines block every via site along them.
  if (get_ctrl_value("off_via_grid") > 0) report_via_grid_offsets();
  // Stand-in until the pass end runs the combined unbend and notch pass
  // that the redirect goes with: the pass does not redirect pin exits at
  // its start, nor each wire as it draws it ("redirect" word only).  With
  // exits weighed by the crowding of their tracks, redirecting at every pass
  // start and on every new wire left more conflicts and more connections
  // unrouted on real boards (route 25, clean 2: conflicts 195 -> 205,
  // unrouted 309 -> 313; eeg_brainboardv1 34 -> 46, complex_hierarchy 4 ->
  // 8), and so did redirecting at pass start alone (198 and 313, CM5_MINIMA_3
  // 0 -> 2 unrouted) or each new wire alone (202 and 311).
  p.diagonal_layers = false;
  for (int l = 1; l <= design_layer_count; ++l) {
    const int d = layer_record(l) ? layer_record(l)->direction : 0;
    if (d >= LAYER_DIAGONAL && d <= LAYER_NEGATIVE_DIAGONAL) p.diagonal_layers = true;
  }
  p.inspect_attempt = get_ctrl_value("inspect_attempt");
  p.inspect_pass = get_ctrl_value("inspect_pass");
  if (p.inspect_pass >= 0 && p.inspect_pass == route_params.current_pass) {
    out_printf(" inspect_pass %d\n", p.inspect_pass);
    const int wire = get_ctrl_value("inspect_wire");
    if (wire >= 0) attempt_config.inspect_wire = wire;
    p.inspect_cost = get_ctrl_value("inspect_cost");
  }
}

// The one attempt that "inspect_pass" and "inspect_wire" choose is traced
// at log level 3 (4 with "inspect_cost" 1), its cost entry set from
// "inspect_cost"; answers the log level to go back to after it.
int start_inspection(const wire_typ* connection) {
  const pass_loop_state& p = pass_state;
  const int kept = log_level;
  if (p.inspect_pass >= 0 && p.inspect_pass == route_params.current_pass && attempt_config.inspect_wire >= 0 &&
      attempt_config.inspect_wire == p.done) {
    log_level = p.inspect_cost == 1 ? 4 : 3;
    route_costs.debug_cost = p.inspect_cost;
    rtr_debug_connection(connection->from, connection->to, "Inspect Pass");
  }
  if (log_level > 2 || p.inspect_attempt > 0)
    out_printf("## connection %d of net %s (%d %d z%d) (%d %d z%d)\n", p.done, net_name(connection->net()),
               connection->from->x, connection->from->y, connection->from->zlo, connection->to->x, connection->to->y,
               connection->to->zlo);
  if (log_level > 2) out_printf("maze %d\n", route_attempt.attempt_number);
  return kept;
}

// The score of the ripped-up wiring that decides whether a failed re-route
// throws it away.  The shapes' marks are the last check's: when the wiring
// it was in conflict with has been thrown away since (the other side of a
// crossing, earlier in the pass), the marks still count that conflict, and
// wiring that is clean by now would be thrown away with it.  So marks count
// only while the wiring still meets something.
int old_wiring_score(wire_typ* chain) {
  int score = 0;
  for (wire_typ* w = chain; w && w != stale_run_marker(); w = w->run_link)
    for (const shape_typ* s = w->shape; s; s = s->next) {
      // Each conflict counts; a clearance violation or a coupling mark on
      // the shape weighs one more (a plain crossing does not).
      score += s->check_marks >> 4;
      if (s->check_marks & 0xD) ++score;
    }
  if (score == 0) return 0;
  // The ripped wiring is held fixed-marked while it is off the board, so
  // each shape is asked itself (the list searches pass over fixed shapes).
  set_check_mode(false, 0, false, false);
  for (wire_typ* w = chain; w && w != stale_run_marker(); w = w->run_link)
    for (shape_typ* s = w->shape; s; s = s->next)
      if (shape_has_conflict(s, 0)) return score;
  return 0;
}

// The measure of a chain of wiring that a clean pass compares: its vias
// and its path length.
struct wiring_measure {
  int vias = 0;
  long long length = 0;
  bool worse_than(const wiring_measure& o) const { return vias != o.vias ? vias > o.vias : length > o.length; }
};

wiring_measure measure_chain(wire_typ* first, wire_typ* stop) {
  wiring_measure m;
  for (wire_typ* w = first; w && w != stop; w = w->run_link)
    for (const shape_typ* s = w->shape; s; s = s->next)
      if (s->isPath()) m.length += std::llabs(static_cast<long long>(s->xsize) - s->xpt) + std::llabs(static_cast<long long>(s->ysize) - s->ypt);
  m.vias = vias_of_chain(first, stop);
  return m;
}

// The pieces a net's copper holds its pins in.  A wire's copper may join
// more of its net than its own two ends (it crosses or overlaps other
// wiring of the net on its layer, and the connection between the two is
// made without a wire of its own), and the count before and after a clean
// re-route tells whether the new way still makes every join the old one
// made.  Connections without copper join nothing here: one that copper
// made is owed again once the copper goes.
int pin_pieces(net_typ* net) {
  if (!net) return 0;
  std::vector<std::pair<wire_typ*, int>> shapeless;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (!w->shape && w->state() != WIRE_HIDDEN && w->state() != WIRE_DELETED) shapeless.emplace_back(w, w->state());
  for (auto& [w, state] : shapeless) w->setType(WIRE_HIDDEN);
  const copper_groups g = group_net_copper(net);
  for (auto& [w, state] : shapeless) w->setType(state);
  std::vector<int> roots;
  for (size_t i = 0; i < g.terms.size(); ++i)
    if (g.terms[i]->isPinOrSmd()) roots.push_back(g.group[i]);
  std::sort(roots.begin(), roots.end());
  return static_cast<int>(std::unique(roots.begin(), roots.end()) - roots.begin());
}

struct attempt_step {
  wire_typ* connection;
  reroute_record record;
  bool ripped = false;
  int conflict_level = 1;
  int crossings = 0;
  int clearances = 0;
  bool had_no_wiring = true;
  bool troubled = false;
  // The ripped string ended at a junction point or via that other wiring
  // of the net still uses.
  bool junction_end = false;
};

// The nets chosen for tracing as the attempt left them (the line alone
// when none is chosen).
void trace_after_attempt() {
  const char* text = "After wire_attempt()...";
  if (router_trace_state().nets) trace_selected_nets(text);
  else trace_line(text);
}

bool junction_term(const term_typ* t) { return t && (t->node() == XYZ || t->isVia()); }

// The replacement lets go of its ends before it goes, so that no terminal
// keeps a link to it; then the ripped-up string is live again.
void put_back_ripped_string(attempt_step& a) {
  if (wire_typ* r = a.record.replacement) r->setTerms(nullptr, nullptr, true);
  restore_ripped_string(&a.record);
}

void count_done(wire_typ* w) {
  pass_loop_state& p = pass_state;
  if (w->attempt_flags & wire_attempt_bits::kQueued) w->attempt_flags &= static_cast<uint8_t>(~wire_attempt_bits::kQueued);
  p.done = std::min(p.done + 1, std::max(p.connections, 1));
  ++route_attempt.attempt_number;
  route_status.current_wires = p.done;
  if (!power_cleanup_active) router_current_wire = p.done;
}

void keep_new_wiring(attempt_step& a, const attempt_outcome& out) {
  for (wire_typ* w = out.new_wiring; w; w = w->run_link) {
    w->setType(WIRE_ATTEMPTED);
    w->route_marks &= static_cast<uint8_t>(~wire_attempt_bits::kTrouble);
  }
  bool connection_kept = false;
  std::vector<wire_typ*> made;
  for (wire_typ* w = out.new_wiring; w;) {
    made.push_back(w);
    wire_typ* next = w->run_link;
    connection_kept = connection_kept || w == a.connection;
    w->run_link = nullptr;
    w = next;
  }
  if (a.ripped) delete_wire_list(delete_chain_head(), out.new_wiring);
  // The drawing leaves the connection out of the new wiring when it ended up
  // a loop back to its own end or deleted; it goes now that the new wiring
  // stays.
  if (!connection_kept) {
    if (a.connection == a.record.replacement) a.record.replacement = nullptr;
    recover_leaked_wire(a.connection);
  }
  // On a chip a wide wire's ends are trimmed as soon as it is laid, once the
  // string it replaced is gone, so the next attempt sees the copper that stays.
  if (is_ic_mode() && route_controls.shrink_wire) shrink_wire_chain(made, true);
}

// Whether a connection of the net is still to come in the work list from w on.
bool net_listed_from(const net_typ* net, const wire_typ* w) {
  for (; w; w = w->next_attempt)
    if (w->net() == net) return true;
  return false;
}

bool wire_in_conflict(const wire_typ* w) {
  if (!w->shape) return true;
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (s->check_marks != 0) return true;
  return false;
}

// The most conflict weight that the connection's rules let a failed
// re-route put back: its crossing limit ("limit_crossings"), 255 when its
// rules set none.  Forced convergence lowers it pass by pass, so that
// wiring no search can mend leaves its connection open instead of keeping
// its crossings.
int kept_wiring_limit() {
  const int32_t limit = current_wire_limits.limit_crossing;
  return limit < 0 ? 255 : limit;
}

void undo_attempt(attempt_step& a, int mode, int priority, int result_code) {
  pass_loop_state& p = pass_state;
  const int score = a.ripped ? old_wiring_score(delete_chain_head()) : 0;
  const bool throw_away = a.ripped && ((mode != 0 && priority < 200 && score > p.ripup_threshold &&
                                        !route_attempt.stop_request) ||
                                       score > kept_wiring_limit());
  const bool reroute_failed = a.ripped && !a.had_no_wiring;
  if (reroute_failed) p.reroute_failed_in_pass = true;
  if (throw_away) {
    delete_wire_list(delete_chain_head(), a.record.replacement);
    // The replacement is the connection now, unrouted: it joins the net's
    // wires, or the pins it joins would be counted neither routed nor open.
    wire_typ* open = a.connection;
    open->attempt_history |= wire_attempt_bits::kRerouteFailed;
    // It took the attributes of the wiring it replaced; a thrown-away
    // escape's fanout mark would leave it out of the unrouted count (and
    // mark whatever the router makes of it later as an escape).
    open->attributes &= static_cast<uint16_t>(~wire_attr::kFanout);
    if (net_typ* n = open->net()) {
      bool listed = false;
      for (const wire_typ* w = n->first_wire; w && !listed; w = w->next_in_net) listed = w == open;
      if (!listed) link_wire_to_net(open, n);
    }
    return;
  }
  // The power structure already joins the connection's end to itself: the
  // connection and whatever wiring it had are not needed.
  if (result_code == BRIDGE_SELF_CONNECTED) {
    if (a.ripped) delete_wire_list(delete_chain_head(), a.record.replacement);
    del_run_wire(a.connection);
    return;
  }
  if (!a.ripped) {
    a.connection->route_marks |= wire_attempt_bits::kTrouble;
    shift_history(a.connection, true);
    return;
  }
  // The old wiring is the connection again: the marks that steer the later
  // passes go on its wires, not on the replacement that is about to go.
  std::vector<wire_typ*> old;
  for (wire_typ* w = delete_chain_head(); w && w != stale_run_marker(); w = w->run_link) old.push_back(w);
  put_back_ripped_string(a);
  for (wire_typ* w : old) {
    if (reroute_failed) w->attempt_history |= wire_attempt_bits::kRerouteFailed;
    if (!wire_in_conflict(w)) continue;
    w->route_marks |= wire_attempt_bits::kTrouble;
    shift_history(w, true);
  }
}

// The wires and terminals of other nets that the shapes are in conflict
// with; fixed terminals are left out, since no re-route moves them.
void add_conflict_partners(shape_typ* first, const net_typ* net, std::vector<const void*>* partners) {
  std::vector<shape_typ*> hits;
  for (shape_typ* s = first; s; s = s->next) collect_conflicting_shapes(s, &hits);
  for (shape_typ* c : hits) {
    const void* owner = nullptr;
    if (c->objKind() == OBJ_WIRE && c->wire() && c->wire()->net() != net) owner = c->wire();
    else if (c->objKind() == OBJ_TERM && c->term() && !c->term()->fixed() && c->term()->net() != net) owner = c->term();
    if (owner && std::find(partners->begin(), partners->end(), owner) == partners->end()) partners->push_back(owner);
  }
}

// What the old wiring of a connection was in conflict with: its shapes and
// the shapes of its ends.
std::vector<const void*> old_conflict_partners(const net_typ* net) {
  std::vector<const void*> partners;
  for (wire_typ* w = delete_chain_head(); w && w != stale_run_marker(); w = w->run_link) {
    add_conflict_partners(w->shape, net, &partners);
    for (term_typ* t : {w->from, w->to})
      if (t) add_conflict_partners(t->shape, net, &partners);
  }
  return partners;
}

// What the new wiring, or a via at its ends, is in conflict with.
std::vector<const void*> new_wiring_partners(wire_typ* new_wiring, const net_typ* net) {
  std::vector<const void*> now;
  for (wire_typ* w = new_wiring; w; w = w->run_link) {
    add_conflict_partners(w->shape, net, &now);
    for (term_typ* t : {w->from, w->to})
      if (t && t->isVia()) add_conflict_partners(t->shape, net, &now);
  }
  return now;
}

// Whether the new wiring is again in conflict with one of the old wiring's
// partners.
bool conflicts_again(wire_typ* new_wiring, const net_typ* net, const std::vector<const void*>& old_partners) {
  for (const void* o : new_wiring_partners(new_wiring, net))
    if (std::find(old_partners.begin(), old_partners.end(), o) != old_partners.end()) return true;
  return false;
}

// The shapes that the ripped-up wiring, or a junction at its ends, is in
// conflict with.
std::vector<shape_typ*> ripped_wiring_conflicts() {
  std::vector<shape_typ*> hits;
  for (wire_typ* w = delete_chain_head(); w && w != stale_run_marker(); w = w->run_link) {
    for (shape_typ* s = w->shape; s; s = s->next) collect_conflicting_shapes(s, &hits);
    for (term_typ* t : {w->from, w->to})
      if (junction_term(t))
        for (shape_typ* s = t->shape; s; s = s->next) collect_conflicting_shapes(s, &hits);
  }
  return hits;
}

// Whether the ripped-up wiring is in conflict with pins of other nets
// only: no re-route of the other side clears that.
bool conflicts_only_with_pins(const net_typ* net) {
  bool pin = false;
  for (shape_typ* h : ripped_wiring_conflicts()) {
    const term_typ* t = h->objKind() == OBJ_TERM ? h->term() : nullptr;
    if (t && t->net() == net) continue;
    if (!t || !t->isMetalPinOrSmd()) return false;
    pin = true;
  }
  return pin;
}

// The deadlock record: the wiring of another net that a connection's old
// wiring kept running into, pass after pass.  It is off the board while the
// connection searches, so that the connection takes that room over instead
// of paying its way through it once more; the wiring is then routed again
// at once, now that it knows where the connection went.
struct deadlock_record {
  struct victim {
    wire_typ* wire;
    int state;
    std::vector<shape_typ*> hidden;
  };
  std::vector<victim> victims;
};

// A wire that a re-route may move: routed, of another net, neither fixed
// nor protected nor on a fixed net.
bool movable_victim(const wire_typ* w, const net_typ* net) {
  const net_typ* n = w->net();
  if (!n || n == net || !w->shape || cleanup::fixed_wire(w) || cleanup::protected_wire(w) || n->fixed()) return false;
  return w->state() == WIRE_FRESH || w->state() == WIRE_ATTEMPTED;
}

// Whether the ripped-up wiring is in conflict with more than one wire of
// other nets that a re-route may move.
bool ripped_wiring_meets_several_wires(const net_typ* net) {
  const wire_typ* first = nullptr;
  for (shape_typ* h : ripped_wiring_conflicts()) {
    const wire_typ* w = h->objKind() == OBJ_WIRE ? h->wire() : nullptr;
    if (!w || w == first || !movable_victim(w, net)) continue;
    if (first) return true;
    first = w;
  }
  return false;
}

void hide_victim(deadlock_record* r, wire_typ* w) {
  for (const deadlock_record::victim& v : r->victims)
    if (v.wire == w) return;
  deadlock_record::victim v{w, w->state(), {}};
  for (shape_typ* s = w->shape; s; s = s->next)
    if (!s->fixed()) {
      s->setFixed(true);
      v.hidden.push_back(s);
    }
  w->setType(WIRE_HIDDEN);
  r->victims.push_back(std::move(v));
}

// Whether a wire shape leaves a wire at (x, y) on its layer less room than
// the layer's clearance.
bool shape_covers_exit(const shape_typ* s, int32_t x, int32_t y, int layer) {
  const layer_route_fields& r = layer_route(layer);
  const double room = r.clearance + r.wire_width / 2.0;
  double nx = 0, ny = 0, half = 0;
  if (s->isPath()) {
    nearest_point_on_segment(x, y, s, nx, ny);
    half = s->diameter / 2.0;
  } else {
    nx = std::clamp<double>(x, s->xlo, s->xhi);
    ny = std::clamp<double>(y, s->ylo, s->yhi);
  }
  return std::hypot(nx - x, ny - y) - half < room;
}

// The one routed wire of another net that lies on the way out of a lead
// turned by 45 degrees at an end of the connection, or none when no wire
// or more than one does.  A search with no conflict allowed leaves such a
// lead only along its axis, so wiring over that point shuts the end in
// whatever else moves.
wire_typ* exit_blocking_wire(const wire_typ* connection, const net_typ* net) {
  wire_typ* found = nullptr;
  bool several = false;
  for (const term_typ* t : {connection->from, connection->to}) {
    if (!t) continue;
    for (const shape_typ* p = t->shape; p; p = p->next)
      for (int layer = std::max(1, static_cast<int>(p->zlo)); layer <= p->zhi && layer <= design_layer_count;
           ++layer) {
        int32_t ex = 0, ey = 0, cx = 0, cy = 0;
        if (!turned_lead_exit_point(t, layer, &ex, &ey, &cx, &cy)) continue;
        const layer_route_fields& r = layer_route(layer);
        const int32_t reach = r.clearance + r.wire_width;
        ZoneSearch* z = zone_search_box(ex - reach, ey - reach, ex + reach, ey + reach, layer, 0, 0);
        if (!z) continue;
        for (shape_typ* s = zone_search_next(z); s; s = zone_search_next(z)) {
          if (s->objKind() != OBJ_WIRE || s->zlo > layer || s->zhi < layer) continue;
          wire_typ* w = s->wire();
          if (!w || w == found || !movable_victim(w, net) || !shape_covers_exit(s, ex, ey, layer)) continue;
          if (found) several = true;
          found = w;
        }
        z->release();
      }
  }
  return several ? nullptr : found;
}

// The wire of another net whose room a take-over hides: a wire that shuts
// a turned lead's way out before any other (the connection finds no clean
// way while it lies there, and the search keeps off every other wiring
// anyway); else the one wire that the ripped-up wiring, or a junction at
// its ends, is in conflict with.  Only a deadlock of two is broken the
// second way: both must end clean, and one victim can be put back as it
// was.  Wiring of the nets already moving in a chain of take-overs is
// neither chosen nor counted: it has just found its own clean way.
wire_typ* take_over_victim(const wire_typ* connection, const net_typ* net, const std::vector<const net_typ*>& moving) {
  const auto is_moving = [&](const net_typ* n) { return std::find(moving.begin(), moving.end(), n) != moving.end(); };
  if (wire_typ* blocker = exit_blocking_wire(connection, net))
    if (!is_moving(blocker->net())) return blocker;
  wire_typ* victim = nullptr;
  for (shape_typ* h : ripped_wiring_conflicts()) {
    wire_typ* w = h->objKind() == OBJ_WIRE ? h->wire() : nullptr;
    if (!w || w == victim || is_moving(w->net())) continue;
    if (victim || !movable_victim(w, net)) return nullptr;
    victim = w;
  }
  return victim;
}

void take_over(deadlock_record* r, const wire_typ* connection, const net_typ* net) {
  if (wire_typ* victim = take_over_victim(connection, net, {})) hide_victim(r, victim);
}

// The victims are on the board again as they were.
void put_back_victims(deadlock_record* r) {
  for (deadlock_record::victim& v : r->victims) {
    v.wire->setType(v.state);
    for (shape_typ* s : v.hidden) s->setFixed(false);
  }
}

void forbid_conflicts() {
  route_costs.crossing = route_costs.wire_to_via_clearance = route_costs.via_to_wire_clearance = kForbidCost;
  route_attempt.crossings_forbidden = true;
  route_attempt.aside_level = route_attempt.plow_level = 0;
}

// How many wires one take-over may move in a row: the victim whose clean
// way is shut in turn takes the room of the wire that shuts it, and so on.
// Each level is one more search with every level above it waiting.
constexpr int kTakeOverChain = 3;

// What is still to stand once a moving wire has found its new way and
// before it keeps it: the wires after it in a move of several, and what
// the wire that lifted them asks of the move.  False takes the way back.
using move_rest = std::function<bool()>;

// The price of meeting other wiring in the search that shows where a wire
// with no clean way would go if the wiring in its way made room: high, so
// that the way meets as little wiring as it can, and finite, so that it
// is found.
constexpr int kBlockedPathConflict = 1000;

// How many wires one take-over lifts at once.  Each of them is routed
// again, clean and in turn, with every one before it waiting.
constexpr size_t kTakeOverSet = 4;

// How many connections of a pass share one search with conflicts priced.
// Such a search is as dear as a failed clean one and on crowded boards it
// mostly shows a way that lifting wires does not open (a way through pins,
// or wires that then find no way themselves), so a pass runs one for each
// kPricedSearchShare connections and one more; a search whose lifted set
// makes a move that stands gives its place back.  Counted, not timed, so a
// run does the same on any machine.
constexpr int kPricedSearchShare = 64;

// Whether the pass may still run a search with conflicts priced; one is
// spent when it may.
bool spend_priced_search() {
  if (pass_state.priced_searches_left <= 0) return false;
  --pass_state.priced_searches_left;
  return true;
}

// One search of a ripped-up connection in the window round its old wiring,
// with conflicts priced at the cost given (forbidden at kForbidCost).
bool search_ripped_connection(wire_typ* connection, term_typ* from, term_typ* to, bool old_conflicts,
                              int conflict_level, bool no_rejection, bool last_pass, int conflict_cost,
                              attempt_outcome* out) {
  *out = attempt_outcome{};
  set_maze_window_from_run_wire(connection, delete_chain_head());
  forbid_conflicts();
  route_attempt.crossings_forbidden = conflict_cost >= kForbidCost;
  route_costs.crossing = route_costs.wire_to_via_clearance = route_costs.via_to_wire_clearance = conflict_cost;
  const bool found = wire_attempt(connection, from, to, old_conflicts, conflict_level, no_rejection, last_pass, out);
  clear_probe_zone();
  return found;
}

// The wires that a priced search's way meets, when every one of them is a
// wire that may move and is not moving already; none when the way also
// meets anything else (a pin, a via, fixed wiring), since lifting the
// wires would not clear it.
std::vector<wire_typ*> wires_in_the_way(wire_typ* way, const net_typ* net, const std::vector<const net_typ*>& moving) {
  std::vector<shape_typ*> hits;
  for (wire_typ* w = way; w; w = w->run_link) {
    for (shape_typ* s = w->shape; s; s = s->next) collect_conflicting_shapes(s, &hits);
    for (term_typ* t : {w->from, w->to})
      if (t && t->isVia())
        for (shape_typ* s = t->shape; s; s = s->next) collect_conflicting_shapes(s, &hits);
  }
  std::vector<wire_typ*> wires;
  for (shape_typ* h : hits) {
    wire_typ* w = h->objKind() == OBJ_WIRE ? h->wire() : nullptr;
    const net_typ* n = w ? w->net() : h->objKind() == OBJ_TERM && h->term() ? h->term()->net() : nullptr;
    if (n && n == net) continue;
    if (!w || !movable_victim(w, net) || std::find(moving.begin(), moving.end(), n) != moving.end()) return {};
    if (std::find(wires.begin(), wires.end(), w) == wires.end()) wires.push_back(w);
  }
  if (wires.size() > kTakeOverSet) return {};
  return wires;
}

// The lifted wires that the new wiring is in conflict with: those that must
// find another way.
std::vector<wire_typ*> lifted_wires_met(wire_typ* new_wiring, const net_typ* net, const std::vector<wire_typ*>& lifted) {
  const std::vector<const void*> now = new_wiring_partners(new_wiring, net);
  std::vector<wire_typ*> met;
  for (wire_typ* w : lifted)
    if (std::find(now.begin(), now.end(), w) != now.end()) met.push_back(w);
  return met;
}

bool reroute_victim_clean(wire_typ* victim, bool last_pass, int levels, std::vector<const net_typ*>* moving,
                          std::vector<net_typ*>* junction_nets, const move_rest& rest);

// Routes the wires again, clean and in turn, all or none: each keeps its
// new way only when every wire after it finds one too and the rest stands;
// else every one of them is as it was.  While they move, none of their
// nets is lifted for another: each is about to move on its own.
bool reroute_victims_clean(const std::vector<wire_typ*>& victims, bool last_pass, int levels,
                           std::vector<const net_typ*>* moving, std::vector<net_typ*>* junction_nets,
                           const move_rest& rest) {
  const size_t kept_moving = moving->size();
  for (const wire_typ* w : victims) moving->push_back(w->net());
  const std::function<bool(size_t)> from = [&](size_t i) -> bool {
    if (i == victims.size()) return !rest || rest();
    // A wire of the string an earlier victim lifted moves with it.
    if (!movable_victim(victims[i], nullptr)) return from(i + 1);
    pass_loop_state& p = pass_state;
    const bool moved =
        reroute_victim_clean(victims[i], last_pass, levels, moving, junction_nets, [&] { return from(i + 1); });
    ++p.attempts;
    ++(moved ? p.successes : p.failures);
    return moved;
  };
  const bool moved = from(0);
  moving->resize(kept_moving);
  return moved;
}

// Routes the victim of a take-over again at once, with no conflict
// allowed, while the taker's ripped-up wiring waits aside.  True when it
// found a clean way; else its old wiring is back as it was.  A victim that
// finds none takes over in turn (below `levels` more): first the room of
// the one wire that shuts its way, else the room of every wire its best
// priced way meets, lifted together; it keeps its new way only when what
// it lifted then finds clean ways too and `rest` stands: a move that
// breaks anywhere leaves every wire of it as it was.  The nets of victims
// that moved and whose string ended at a junction (stubs may hang there)
// go into junction_nets.
bool reroute_victim_clean(wire_typ* victim, bool last_pass, int levels, std::vector<const net_typ*>* moving,
                          std::vector<net_typ*>* junction_nets, const move_rest& rest) {
  // Every drawing the move takes back leaves the nets' wires as they were.
  const tee_rejoin_scope rejoin;
  const bool still_to_come = victim->state() == WIRE_FRESH;
  const delete_chain_state taker = set_delete_chain_aside();
  net_typ* const victim_net = victim->net();
  attempt_step v{victim, {}, false};
  v.record.connection = victim;
  int level_out = 0;
  v.conflict_level = prepare_connection_reroute(&v.record, 1, &level_out, &v.crossings, &v.clearances, 1);
  v.ripped = v.record.replacement != nullptr;
  bool ok = false;
  if (v.ripped) {
    v.connection = v.record.replacement;
    const bool junction_end = junction_term(v.connection->from) || junction_term(v.connection->to);
    term_typ* const from = v.connection->from;
    term_typ* const to = v.connection->to;
    set_rules_for_wire(v.connection);
    // The victim keeps to its own layer pair, not to the taker's.
    const layer_pair_restriction pair_layers(v.connection);
    const auto attempt = [&](attempt_outcome* out, int conflict_cost = kForbidCost) {
      return search_ripped_connection(v.connection, from, to, true, v.conflict_level, false, last_pass, conflict_cost,
                                      out);
    };
    // A victim moved only for a wire that is itself moving keeps its old
    // vias at most: a chain is there to part wires that shut each other's
    // way, not to trade a conflict for a via on every wire it moves.
    const wiring_measure old_wiring = measure_chain(delete_chain_head(), stale_run_marker());
    const auto costs_no_via = [&](const attempt_outcome& o) {
      return measure_chain(o.new_wiring, nullptr).vias <= old_wiring.vias;
    };
    attempt_outcome out;
    const auto take_back = [&] {
      discard_new_wiring(v.connection, out.new_wiring, from, to);
      ok = false;
    };
    // Whether the wires lifted for the way found were routed again, which
    // asks `rest` at the end of their move.
    bool rest_asked = false;
    const auto take_over_wires = [&](const std::vector<wire_typ*>& lifted) {
      deadlock_record hidden;
      for (wire_typ* w : lifted) hide_victim(&hidden, w);
      out = attempt_outcome{};
      ok = attempt(&out);
      put_back_victims(&hidden);
      if (ok && !costs_no_via(out)) take_back();
      const std::vector<wire_typ*> met = ok ? lifted_wires_met(out.new_wiring, victim_net, lifted)
                                            : std::vector<wire_typ*>{};
      rest_asked = !met.empty();
      if (!rest_asked) return;
      const bool moved = reroute_victims_clean(met, last_pass, levels - 1, moving, junction_nets, rest);
      set_rules_for_wire(v.connection);
      if (!moved) take_back();
    };
    ok = attempt(&out);
    if (ok && levels < kTakeOverChain - 1 && !costs_no_via(out)) take_back();
    if (!ok && levels > 0) {
      moving->push_back(victim_net);
      wire_typ* const next = take_over_victim(v.connection, victim_net, *moving);
      if (next) take_over_wires({next});
      if (!ok && spend_priced_search()) {
        // The way the victim would take if conflicts were only priced; the
        // wires on it are lifted together when one alone cannot open it.
        const bool priced = attempt(&out, kBlockedPathConflict);
        const std::vector<wire_typ*> lifted =
            priced ? wires_in_the_way(out.new_wiring, victim_net, *moving) : std::vector<wire_typ*>{};
        if (priced) take_back();
        if (!lifted.empty() && !(lifted.size() == 1 && lifted.front() == next)) {
          take_over_wires(lifted);
          if (ok) ++pass_state.priced_searches_left;
        }
      }
      moving->pop_back();
    }
    if (ok && !rest_asked && rest) {
      const bool stands = rest();
      set_rules_for_wire(v.connection);
      if (!stands) take_back();
    }
    if (ok) {
      keep_new_wiring(v, out);
      if (junction_end && std::find(junction_nets->begin(), junction_nets->end(), victim_net) == junction_nets->end())
        junction_nets->push_back(victim_net);
    } else {
      // The string is back as it was: still to be attempted in this pass
      // when it was so before.
      std::vector<wire_typ*> string;
      for (wire_typ* w = delete_chain_head(); w && w != stale_run_marker(); w = w->run_link) string.push_back(w);
      put_back_ripped_string(v);
      if (still_to_come)
        for (wire_typ* w : string) w->setType(WIRE_FRESH);
    }
  }
  put_back_delete_chain(taker);
  return ok;
}

}  // namespace

int idle_passes_after(int passes_left) {
  const route_pass_record* r = current_pass_record;
  if (!r) return 0;
  return idle_passes_after(passes_left, r->crossovers, r->clearances, r->crosstalk, r->length_violations);
}

int idle_passes_after(int passes_left, int crossings, int clearances, int crosstalk, int length) {
  const pass_loop_state& p = pass_state;
  if (p.passed_over == 0 || p.attempts != p.passed_over) return 0;
  if (crossings || clearances || crosstalk || length) return 0;
  if (p.without_layer == p.passed_over) return std::max(passes_left, 0);
  // The last six passes attempt troubled connections again.
  return std::max(passes_left - 6, 0);
}

route_pass_record* route_pass_loop(int share, int aside, int mode, bool push_after, bool criticize_as_check,
                                   int passes_left) {
  pass_loop_state& p = pass_state;
  // Keepouts, boundaries and wiring that the read left out of the index
  // must be obstacles of the search and of the checks; the pass works with
  // rules compiled before its first search.
  zone_whole_design();
  read_route_direction_settings();
  // The search keeps the clearances of the rule regions it passes through.
  route_control.region_rules = rule_regions_exist();
  // The work list that the connection ordering left, chained for the pass.
  int listed = 0;
  wire_typ** tail = &route_work_list;
  for (wire_typ* w = first_netless_wire(); w; w = w->list_link) {
    *tail = w;
    tail = &w->next_attempt;
    ++listed;
  }
  *tail = nullptr;
  p.connections = listed;
  p.attempts = p.successes = p.failures = p.done = 0;
  p.passed_over = p.without_layer = 0;
  p.start_time = static_cast<long>(std::time(nullptr));
  emit_message("routeWireInfo", std::to_string(listed).c_str());
  if (trace_output_on) out_printf("## Attack level %d\n", route_attempt.attack_level);
  const int pass_number = route_params.current_pass;
  p.reroute_guard = pass_number <= 1 || p.reroute_failed_in_pass ? 1 : p.reroute_guard + 1;
  p.reroute_failed_in_pass = false;
  p.last_pass = passes_left <= 0;
  p.passes_left = passes_left;
  p.priced_searches_left = 1 + listed / kPricedSearchShare;
  if (route_attempt.default_margin < 0) route_attempt.default_margin = pseudo_inch / 10;
  p.margin_limit = std::min(route_attempt.default_margin, pseudo_inch / 5);
  // The first pass with "layer_pairs" on divides the connections among the
  // inner layer pairs; each attempt below keeps to its connection's pair.
  layer_pairs_setup(route_work_list);
  // The length model is brought up to date once for the pass; the
  // attempts refresh only the sets of their own connection.
  setup_length_rules();
  suspend_length_setup();
  p.cost_snapshot = route_costs;
  p.margin_snapshot = route_attempt.default_margin;
  p.ripup_threshold = std::min(8, kForbidCost / (route_costs.crossing + 1));
  read_pass_settings();
  p.deadlock_skips = 0;
  deadlock_setup(current_pass_record ? current_pass_record->crossovers + current_pass_record->clearances : 0);
  if (!power_cleanup_active) write_status_file();
  if (trace_start_pass(pass_number)) {
    trace_line("## Sorted wires to be attempted this pass...");
    int number = 0;
    char line[160];
    for (const wire_typ* w = route_work_list; w; w = w->next_attempt) {
      std::snprintf(line, sizeof line, "Wire number %d, belongs to net %-10s", number++, net_name(w->net()));
      trace_line(line);
    }
  }
  const design_box box = signal_boundary_box();

  std::vector<net_typ*> stubbed_nets;
  wire_typ* c = route_work_list;
  while (c && !route_attempt.stop_request) {
    p.next_connection = c->next_attempt;
    wire_typ* connection = c;
    c = nullptr;
    auto advance = [&] { c = p.next_connection; };
    if (connection->state() != WIRE_FRESH || connection->fixed()) {
      advance();
      continue;
    }
    if (connection->shieldKind() == ShieldLoop) {
      report_unexpected_condition("src/rtr/rtr_automaze", __LINE__, "run_wire->shieldInfo() == ShieldLoop");
      advance();
      continue;
    }
    // An escape of the fanout is the pad's way to the other layers: one that
    // meets no other wiring stays, one that does is made again from its pad
    // rather than ripped up with the pad's whole string.
    // The connections it hands on keep their place in the work list: routed
    // at once, they took the room the other nets' conflicts needed.
    // An escape the pad could not make again is back as it was, still in
    // conflict: the router rips it up and routes it as any other connection
    // where its via holds the pad's escape against the rip-up.  A via the
    // rip-up may pass (a through via) stays as it came with its escape:
    // routed again, such escapes left more conflicts than they cleared.
    {
      wire_typ* restored = nullptr;
      const escape_on_route escape = remake_blocking_escape(connection, &restored);
      if (escape == escape_on_route::kRestored && restored && restored->state() == WIRE_FRESH && !restored->fixed() &&
          fanout_via_holds_pass_rip_up(restored)) {
        connection = restored;
      } else if (escape != escape_on_route::kNotEscape) {
        advance();
        continue;
      }
    }
    if (passed_over(connection)) {
      advance();
      continue;
    }
    const bool inside = is_ic_mode() || (point_strictly_inside(box, connection->from->x, connection->from->y) &&
                                         point_strictly_inside(box, connection->to->x, connection->to->y));
    if (!inside) {
      if (trace_output_on && connection->net() && connection->net()->isPower())
        out_printf("## dangling power wire removed\n");
      advance();
      continue;
    }
    // Counted only once inside the routing boundary: an area route reports
    // the connections of its area, not the whole design's.
    ++p.attempts;
    if (radial_wires_on()) {
      // The stubs of both ends first: the connection may then end at one.
      term_typ* ends[2] = {connection->from, connection->to};
      for (term_typ* t : ends) make_pin_radial_stubs(t);
    }
    p.current_connection = connection;
    p.current_net = connection->net();
    router_current_net = p.current_net;
    forget_tee_splits();
    set_rules_for_wire(connection);
    const layer_pair_restriction pair_layers(connection);
    const rule_layer_restriction rule_layers;
    if (p.diagonal_layers && current_wire_limits.inside < 0) current_wire_limits.inside = 0;
    if (trace_output_on) out_printf("## Attempt=%03d, Net=%-10s\n", p.attempts, net_name(p.current_net));
    if (trace_pass_selected(pass_number)) {
      char line[160];
      std::snprintf(line, sizeof line, "## Attempt=%03d, Net=%-10s", p.attempts, net_name(p.current_net));
      trace_line(line);
    }
    if (routable_layer_count(connection) == 0) {
      if (!connection->shape) ++p.passed_over, ++p.without_layer;
      advance();
      continue;
    }
    if (p.update_interval == 1 || p.done % p.update_interval == 0) write_status_file();

    attempt_step a{connection, {}, false};
    p.unrouted_at_start = connection->shape == nullptr;
    a.troubled = (connection->route_marks & wire_attempt_bits::kTrouble) && route_attempt.phase != 3;
    p.no_crossings = route_attempt.no_crossing && !(p.unrouted_at_start && a.troubled);
    route_attempt.crossings_forbidden = p.no_crossings;
    route_attempt.attempt_mode = 1;
    if (p.unrouted_at_start && a.troubled) {
      const bool reroute_failed = connection->attempt_history & wire_attempt_bits::kRerouteFailed;
      if (p.always_attempt < 1 && passes_left > 5 &&
          ((reroute_failed && p.reroute_guard > 5) || (!reroute_failed && pass_number > 10))) {
        ++p.passed_over;
        advance();
        continue;
      }
      if (route_costs.crossing < kForbidCost && !route_attempt.crossings_forbidden && !reroute_failed) {
        route_attempt.attempt_mode = 3;
        route_attempt.hide_level[0] = std::max(route_attempt.hide_level[0], 1);
        route_attempt.hide_level[1] = std::max(route_attempt.hide_level[1], 1);
      }
    }

    begin_length_attempt(connection, attempt_config.deadlock_level > 0, mode);
    // Rip up: a routed connection's string is set aside for a replacement.
    const int pieces_before =
        route_attempt.phase == kPhaseClean && connection->shape ? pin_pieces(connection->net()) : 0;
    if (connection->shape) {
      a.record.connection = connection;
      a.record.hold_global_path_aside = clean_drops_global_path(connection);
      // The crossings are the sum of the shapes' conflict counts, the
      // clearance violations the sum of their second counts; the level
      // (0 to 8) only says how bad the wiring was as a whole.
      int level_out = 0;
      a.conflict_level = prepare_connection_reroute(&a.record, 1, &level_out, &a.crossings, &a.clearances, 1);
      a.had_no_wiring = false;
      a.ripped = a.record.replacement != nullptr;
      if (a.ripped) {
        a.connection = a.record.replacement;
        a.junction_end = junction_term(a.connection->from) || junction_term(a.connection->to);
      }
    } else {
      leave_global_path_when_unrouted(connection);
    }
    shift_history(a.connection, a.conflict_level != 0);
    // A far via seeded here moves the connection's far end: the maze window
    // below is drawn round the via, not round the pins it leaves.
    const length_attempt length_window = limit_length_attempt(a.connection);
    if (p.trunk > 0 && p.unrouted_at_start && !(a.connection->route_marks & wire_attempt_bits::kBundleMember))
      trunk_reorder(a.connection);
    count_done(connection);
    // The window covers the wiring just ripped up, so that the search can
    // always find the old way again, however far it strays from the ends.
    set_maze_window_from_run_wire(a.connection,
                                  a.ripped ? delete_chain_head() : nullptr);
    if (route_attempt.trunk_mode & 4) maze.sourceBBox = trunk_routed_box;

    const int kept_log_level = start_inspection(a.connection);
    set_attempt_via_costs(a.connection->from, a.connection->to);
    apply_attack_margin(a.connection, a.conflict_level, a.crossings, a.clearances, a.troubled, p.unrouted_at_start,
                        p.margin_limit);
    route_attempt.keepout_fence = p.unrouted_at_start && (a.troubled || p.fence_keepout > 0) && !route_attempt.global_path;
    if (route_attempt.keepout_fence) {
      a.connection->attempt_flags |= wire_attempt_bits::kFenced;
      current_wire_limits.inside = 0;
    }
    set_attempt_levels(share, aside, p.sharing, p.aside, p.plow, a.conflict_level, a.troubled, p.last_pass);
    dynamic_costing(a.connection, a.troubled, p.unrouted_at_start, mode, a.crossings, a.clearances, a.had_no_wiring);
    // The attempt takes a pending push request.
    if (route_attempt.push_request == 1) route_attempt.push_request = 2;

    const bool old_conflicts = a.crossings > 0 || a.clearances > 0;
    // Wiring in conflict with pins alone whose last re-route failed is
    // stuck there: no other wiring moves out of its way, and the search
    // that keeps failing meets round pads by their boxes, which may close
    // the one clean way.  Its next search measures the discs.
    route_attempt.round_pads_as_discs = old_conflicts && a.ripped &&
                                        (connection->attempt_history & wire_attempt_bits::kRerouteFailed) &&
                                        conflicts_only_with_pins(p.current_net);
    deadlock_record deadlock;
    if (attempt_config.deadlock_level > 0 && !route_attempt.pair_routing) {
      const wire_typ* old_first = a.ripped ? delete_chain_head() : nullptr;
      const bool repeated = is_ic_mode() || (old_first && old_first != stale_run_marker() &&
                                             (old_first->route_marks & wire_attempt_bits::kRepeatConflict));
      // Stand-in until a take-over during conflict reduction is found that
      // leaves no corpus board with more conflicts at the end (each one
      // tried moved the later passes onto other ways, better on some boards
      // and worse on others): a repeated crossing is still priced here, and
      // its room is taken over in the clean passes.
      if (!repeated && trace_output_on && p.deadlock_skips++ < 5) out_printf("## skipped wire for deadlock\n");
    }
    // A clean pass takes the room of the one wiring that the old wiring is
    // in conflict with, when both then find a clean way: a pair that blocks
    // each other's clean way is parted only by moving both.  No conflict is
    // allowed in a clean pass, so a take-over that stands leaves fewer
    // conflicts, and one that does not leaves both as they were.
    if (route_attempt.phase == kPhaseClean && old_conflicts && a.ripped && mode == 0 && !route_attempt.pair_routing)
      take_over(&deadlock, a.connection, p.current_net);
    // The connection takes the victim's room only on a clean way.
    if (!deadlock.victims.empty()) forbid_conflicts();
    // Whom the old wiring was in conflict with, to tell whether the new
    // wiring meets the same wiring again.
    const bool watch_repeat = route_attempt.phase == kPhaseConverge && old_conflicts && a.ripped && !route_attempt.pair_routing &&
                              attempt_config.deadlock_level == 0;
    const std::vector<const void*> old_partners =
        watch_repeat ? old_conflict_partners(p.current_net) : std::vector<const void*>{};
    attempt_outcome out;
    term_typ* const from = a.connection->from;
    term_typ* const to = a.connection->to;
    set_up_length_attempt(a.connection, length_window, attempt_config.deadlock_level > 0, mode, old_conflicts);
    const shielded_route shielding = begin_shielded_route(a.connection);
    bool shield_kept = false;
    // A pair member goes with its partner as one fat wire; in a clean pass a
    // ripped member whose pair finds no way keeps its old wiring.
    bool pair_wired = false;
    wire_typ* const pair = p.unrouted_at_start || a.ripped
                               ? dp_route_pair(a.connection, a.ripped, p.no_rejection >= 0, p.last_pass, &pair_wired)
                               : nullptr;
    if (pair) out.new_wiring = pair;
    const bool keep_pair = !pair && pair_wired && route_attempt.phase == kPhaseClean;
    // A fat wire that found no way leaves the connection, routed alone, its
    // own length set-up back.
    if (dp_took_length_set_up() && !pair && !keep_pair)
      take_back_length_attempt(a.connection, length_window, attempt_config.deadlock_level > 0, mode, old_conflicts);
    bool ok = pair || keep_pair;
    if (!ok) {
      const tee_rejoin_scope rejoin(!deadlock.victims.empty());
      ok = wire_attempt(a.connection, from, to, old_conflicts, a.conflict_level, p.no_rejection >= 0, p.last_pass, &out);
    }
    put_back_victims(&deadlock);
    // A connection that finds no clean way, and whose old wiring meets
    // several wires, takes the room of every wire its best priced way meets
    // at once: one of them lifted alone leaves the way shut by the others.
    // A way that meets one wire only is taken too: the one-wire take-over
    // above lifts a wire only when the old wiring meets it alone.
    bool set_lifted = false;
    // A move for one lifted wire keeps the vias of both wires at most: it
    // only parts two wires, as a victim in a chain does.
    bool one_lifted = false;
    if (!ok && deadlock.victims.empty() && route_attempt.phase == kPhaseClean && old_conflicts && a.ripped &&
        mode == 0 && !route_attempt.pair_routing && !pair_wired && !length_window.far_via && !route_attempt.trunk_mode &&
        ripped_wiring_meets_several_wires(p.current_net) && spend_priced_search()) {
      const attempt_outcome failed = out;
      const tee_rejoin_scope rejoin;
      const auto search = [&](int conflict_cost) {
        return search_ripped_connection(a.connection, from, to, old_conflicts, a.conflict_level, p.no_rejection >= 0,
                                        p.last_pass, conflict_cost, &out);
      };
      if (search(kBlockedPathConflict)) {
        const std::vector<wire_typ*> lifted = wires_in_the_way(out.new_wiring, p.current_net, {p.current_net});
        discard_new_wiring(a.connection, out.new_wiring, from, to);
        out = attempt_outcome{};
        if (!lifted.empty()) {
          for (wire_typ* w : lifted) hide_victim(&deadlock, w);
          ok = search(kForbidCost);
          put_back_victims(&deadlock);
          one_lifted = lifted.size() == 1;
          if (ok && one_lifted &&
              measure_chain(out.new_wiring, nullptr).vias > measure_chain(delete_chain_head(), stale_run_marker()).vias) {
            discard_new_wiring(a.connection, out.new_wiring, from, to);
            ok = false;
          }
          set_lifted = ok;
        }
      }
      if (!ok) out = failed;
    }
    // A clean pass keeps the old wiring when the new one is worse.
    // So does it when the new way leaves the net in more pieces: the old
    // string also joined wiring of the net it met on its way, and nothing
    // is left in the pass to route the join it no longer makes.  Judged
    // before any victim moves: a victim routed round new wiring that then
    // goes would stand against the old wiring put back.
    const bool worse =
        keep_pair || (ok && a.ripped && route_attempt.phase == kPhaseClean &&
                      ((!old_conflicts && measure_chain(out.new_wiring, nullptr)
                                              .worse_than(measure_chain(delete_chain_head(), stale_run_marker()))) ||
                       pin_pieces(a.connection->net()) > pieces_before));
    // The take-over stands only when the victims, routed again now, find
    // clean ways around the new wiring too; else all keep their old wiring.
    bool taken_back = false;
    if (ok && !worse && !deadlock.victims.empty()) {
      std::vector<wire_typ*> lifted;
      for (const deadlock_record::victim& v : deadlock.victims) lifted.push_back(v.wire);
      const std::vector<wire_typ*> met = lifted_wires_met(out.new_wiring, p.current_net, lifted);
      if (!met.empty()) {
        std::vector<const net_typ*> moving{p.current_net};
        std::vector<net_typ*> victim_junctions;
        const int levels = one_lifted ? kTakeOverChain - 2 : kTakeOverChain - 1;
        const bool moved = reroute_victims_clean(met, p.last_pass, levels, &moving, &victim_junctions, {});
        set_rules_for_wire(a.connection);
        // The victims' nets may have connections ahead in the work list: a
        // stub at an end junction goes at the end of the pass.
        for (net_typ* n : victim_junctions)
          if (std::find(stubbed_nets.begin(), stubbed_nets.end(), n) == stubbed_nets.end()) stubbed_nets.push_back(n);
        taken_back = !moved;
      }
    }
    // Under a push request a connection whose old wiring was clean may take
    // a way through other wiring only when the wires it came too close to
    // make room: the push is kept when the new wiring then ends clear of
    // everything, else the push is undone and the old wiring stays.
    bool push_refused = false, push_tried = false;
    if (ok && !worse && !taken_back && route_attempt.push_request == 2 && a.ripped && !old_conflicts &&
        wiring_in_conflict(out.new_wiring)) {
      push_tried = true;
      push_refused = !push_aside_clearing_wiring(out.new_wiring);
    }
    // A far via is judged while both halves still hang on it: once the old
    // wiring is back, the half it replaced no longer joins the via, and the
    // rest queued from the via would be routed on its own into a stub.
    const auto unmark_seeded_via = [&](bool kept) {
      if (length_window.far_via) unmark_far_via(p.current_net, kept, kept ? nullptr : a.connection);
    };
    if (worse || taken_back || push_refused) {
      {
        const tee_rejoin_scope rejoin(!deadlock.victims.empty());
        discard_new_wiring(a.connection, out.new_wiring, from, to);
      }
      unmark_seeded_via(false);
      put_back_ripped_string(a);
      // A take-over that did not stand changed nothing: it counts as failed.
      ++(taken_back ? p.failures : p.successes);
    } else if (ok) {
      ++p.successes;
      if (set_lifted) ++p.priced_searches_left;
      const bool again = !old_partners.empty() && conflicts_again(out.new_wiring, p.current_net, old_partners);
      for (wire_typ* w = out.new_wiring; w; w = w->run_link)
        w->route_marks = static_cast<uint8_t>(again ? w->route_marks | wire_attempt_bits::kRepeatConflict
                                                    : w->route_marks & ~wire_attempt_bits::kRepeatConflict);
      keep_new_wiring(a, out);
      unmark_seeded_via(true);
      // Otherwise the new wiring under a push request keeps its way and the
      // wires it came too close to make room where they can.
      if (route_attempt.push_request == 2 && !push_tried) push_aside_from_wiring(out.new_wiring);
      end_shielded_route(shielding, out.new_wiring);
      shield_kept = true;
      // The new wiring may leave the net at another point of the old
      // string's end junction: what hung on that junction (wiring already
      // routed in this pass, which the rip-up does not take) now leads
      // nowhere and would stay as a stub in other nets' way.
      // The removal frees the net's deleted wires too, and a connection
      // still ahead in the work list may be one of them: such a net waits
      // for the end of the pass.
      if (a.junction_end) {
        if (!net_listed_from(p.current_net, p.next_connection))
          remove_net_dangling_wires(p.current_net);
        else if (std::find(stubbed_nets.begin(), stubbed_nets.end(), p.current_net) == stubbed_nets.end())
          stubbed_nets.push_back(p.current_net);
      }
    } else {
      ++p.failures;
      unmark_seeded_via(false);
      const rule_typ* rule = a.connection->net() ? a.connection->net()->own_rule : nullptr;
      undo_attempt(a, mode, rule ? rule->priority : 0, out.result_code);
    }
    // A refused push put the connection's old wiring back: its pair's
    // partner goes back to its old wiring too.
    dp_end_pair_attempt(ok && !worse && !taken_back && !push_refused);
    // Wiring that was not kept gives back the room held for its shields.
    if (!shield_kept) end_shielded_route(shielding, nullptr);

    // Under deadlock breaking the request is pending again for the next
    // attempt.
    if (attempt_config.deadlock_level > 0 && route_attempt.push_request == 2) route_attempt.push_request = 1;
    trace_after_attempt();
    // Once pads are reduced, each attempted net's pins follow the layers
    // its wiring now leaves them on.
    if (route_words.padstack_reduction == kPadReductionOn) reduce_net_pads(p.current_net);
    log_level = kept_log_level;
    clear_probe_zone();
    end_length_attempt();
    route_costs = p.cost_snapshot;
    route_attempt.default_margin = p.margin_snapshot;
    route_attempt.attempt_mode = 1;
    route_attempt.keepout_fence = false;
    route_attempt.crossings_forbidden = false;
    route_attempt.round_pads_as_discs = false;
    route_attempt.trunk_mode = 0;
    process_pending_events();
    if (stop_requested && !route_attempt.stop_request) route_attempt.stop_request = 1;
    advance();
  }
  p.current_connection = nullptr;
  router_current_net = nullptr;
  for (net_typ* n : stubbed_nets) remove_net_dangling_wires(n);
  // Radial stubs the pass did not route to go with it.
  remove_radial_stubs(false);
  (void)push_after;
  resume_length_setup();
  return finish_routing_pass(mode, push_after, criticize_as_check, p.last_pass, false);
}

route_pass_record* small_connection_pass(int, int, int mode, bool push_after) {
  pass_loop_state& p = pass_state;
  zone_whole_design();
  read_route_direction_settings();
  read_pass_settings();
  p.attempts = p.successes = p.failures = p.done = p.connections = 0;
  p.passed_over = p.without_layer = 0;
  p.start_time = static_cast<long>(std::time(nullptr));
  p.last_pass = true;
  p.uncross = 0;
  if (route_attempt.default_margin < 0) route_attempt.default_margin = pseudo_inch / 10;
  p.cost_snapshot = route_costs;
  p.margin_snapshot = route_attempt.default_margin;
  // Stand-in until the attempt is told which connections are small (shorter
  // than "small_size" route zone cells) and follows the one piece of a
  // small connection's global path that covers both its ends: a small
  // connection is searched in its whole corridor like any other.
  const bool selected_only = any_wire_selected() || any_net_selected();
  const design_box box = signal_boundary_box();
  std::vector<wire_typ*> open;
  // One attempt at a connection; false when it is not taken on or fails.
  auto attempt = [&](net_typ* net, wire_typ* connection, bool* tried) {
    *tried = false;
    // An earlier attempt of the net may have made or dropped it.
    if (connection->state() != WIRE_FRESH || connection->shape || connection->fixed()) return false;
    if (connection->shieldKind() == ShieldLoop || passed_over(connection)) return false;
    if (!is_ic_mode() && !(point_strictly_inside(box, connection->from->x, connection->from->y) &&
                           point_strictly_inside(box, connection->to->x, connection->to->y)))
      return false;
    set_rules_for_wire(connection);
    if (routable_layer_count(connection) == 0) return false;
    *tried = true;
    p.current_connection = connection;
    p.current_net = net;
    router_current_net = net;
    p.unrouted_at_start = true;
    shift_history(connection, true);
    count_done(connection);
    set_maze_window_from_run_wire(connection, nullptr);
    route_attempt.attempt_mode = 1;
    route_attempt.crossings_forbidden = p.no_crossings = true;
    route_costs.crossing = kForbidCost;
    route_attempt.share_level = route_attempt.aside_level = route_attempt.plow_level = 0;
    attempt_outcome out;
    attempt_step a{connection, {}, false};
    const shielded_route shielding = begin_shielded_route(connection);
    const bool made = wire_attempt(connection, connection->from, connection->to, false, 1, true, true, &out);
    if (made) {
      keep_new_wiring(a, out);
      end_shielded_route(shielding, out.new_wiring);
    } else {
      end_shielded_route(shielding, nullptr);
    }
    clear_probe_zone();
    route_costs = p.cost_snapshot;
    route_attempt.default_margin = p.margin_snapshot;
    route_attempt.crossings_forbidden = p.no_crossings = false;
    return made;
  };
  std::vector<wire_typ*> from_whole_pads;
  for (net_typ* net = net_typ::firstNet(); net && !route_attempt.stop_request; net = net->next) {
    if (selected_only && !net_chosen_for_routing(net)) continue;
    const bool net_chosen = net->flags & net_flags::kSelected;
    open.clear();
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      w->setType(WIRE_FRESH);
      if (!w->shape && (!selected_only || net_chosen || w->isSelected()) && !wire_is_degenerate(w)) open.push_back(w);
    }
    p.connections += static_cast<int>(open.size());
    for (wire_typ* connection : open) {
      bool tried = false;
      const bool made = attempt(net, connection, &tried);
      if (!tried) continue;
      ++p.attempts;
      if (made) {
        ++p.successes;
      } else if (completion_leaves_from_pin(connection->from) || completion_leaves_from_pin(connection->to)) {
        from_whole_pads.push_back(connection);
      } else {
        ++p.failures;
      }
    }
    // A connection that found no way on from the exit pin the sweep laid a
    // run to is searched again from its whole copper, pad and run with it,
    // once the net's other connections are made: the way it may then take
    // out of the pad's other side is one they no longer need.
    if (!from_whole_pads.empty()) {
      hold_laid_pad_exits(false);
      for (wire_typ* connection : from_whole_pads) {
        bool tried = false;
        if (attempt(net, connection, &tried)) ++p.successes;
        else ++p.failures;
      }
      hold_laid_pad_exits(true);
      from_whole_pads.clear();
    }
    process_pending_events();
    if (stop_requested && !route_attempt.stop_request) route_attempt.stop_request = 1;
  }
  p.current_connection = nullptr;
  router_current_net = nullptr;
  return finish_routing_pass(mode, push_after, false, true, true);
}
