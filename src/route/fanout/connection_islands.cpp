/*
 * Prepares one connection for routing by numbering the terminals of its net, and shifts connection
 * ends within terminal stacks. bridge_power_pins drives the numbering: on an ordinary net it
 * floods from both ends, on a power net it first spreads 1 from the power sources and then 2 from
 * the end still apart. The result is left in each terminal's subnet field, so a later call
 * overwrites it. Floods start through flood_island, which holds the terminal flag generation they
 * test against. merge_terminal_stacks works separately, through mark values, and holds one
 * generation of its own across all its stacks.
 */
#include "route/fanout/connection_islands.h"

#include <vector>

#include "database/cliques.h"
#include "runtime/controls.h"
#include "database/links.h"
#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/term_route_marks.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/control/attempt_items.h"
#include "undo/undo.h"
#include "database/routing/router_state.h"
#include "route/fanout/shield_marking.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Nothing resets these three counters, so the limits below hold for the whole run of the program,
// not for one net or attempt.
int redundant_power_messages = 0;
int redundant_messages = 0;
int redundancy_traces = 0;

bool live_wire(const wire_typ* w) { return w && w->state() != WIRE_HIDDEN && w->state() != WIRE_DELETED; }

// Calls fn on every terminal of the net, or on every terminal of the list.
template <typename Fn>
void for_each_term(net_typ* net, link_typ* wires, Fn fn) {
  // A null list means the whole net, not an empty selection; list items that are no terminals are
  // passed over.
  if (wires) {
    for (link_typ* l = wires; l; l = l->next)
      if (auto* t = dynamic_cast<term_typ*>(static_cast<wire_base*>(l->item))) fn(t);
    return;
  }
  for (term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) fn(t);
}

void report_redundant(const wire_typ* w, bool power) {
  if (w->fixed() || (w->kind & wire_flags::kStub) || !w->net()) return;
  int& count = power ? redundant_power_messages : redundant_messages;
  if (count >= 5) return;
  ++count;
  emit_message(power ? "redunPowerCon" : "netRedunConn", net_name(w->net()));
}

void trace_redundant(const char* text) {
  if (!trace_output_on || redundancy_traces >= 20) return;
  ++redundancy_traces;
  out_printf("%s", text);
}

// The flood runs over an explicit stack so that a chain of any length
// cannot exhaust the call stack; the order of visits is that of a
// depth-first recursion over the terminals' wire links.
void flood_from(term_typ* start, bool local) {
  struct frame {
    term_typ* t;
    link_typ* link;
    bool in_box;
  };
  const bool power = start->net() && start->net()->isPower();
  std::vector<frame> stack{{start, start->rebuildLinks(), term_in_attempt_box(start)}};
  while (!stack.empty()) {
    frame& f = stack.back();
    if (!f.link) {
      stack.pop_back();
      continue;
    }
    const link_typ* l = f.link;
    // Advance before the push below: push_back may move the frames, after which f no longer refers
    // to a valid one.
    f.link = l->next;
    auto* w = static_cast<wire_typ*>(l->item);
    // Only wiring joins terminals: the open connections, the one being
    // routed among them, are linked to their ends too.  A bridge between
    // pads whose copper touches, or the join of pins that are one, is no
    // open connection: it joins as wiring does.
    if (!live_wire(w) || (w->isUnrouted() && !wire_bridged(w) && w->joinType() == JOIN_NONE)) continue;
    term_typ* t = f.t;
    term_typ* r = w->otherEnd(t);
    if (!r) continue;
    // Outside the box of a local list the island numbers were not reset
    // for this attempt: a terminal met there for the first time starts
    // from none.
    if (local && !f.in_box && !term_flag_test_and_set(r, true)) r->subnet = kNoIsland;
    // An equal number means the terminal was already reached, which also ends the flood on loops
    // of wiring.
    if (r->subnet == t->subnet) continue;
    // During an attempt the flood may step from a terminal in the box to one outside it, and from
    // there back in, but not along a link with both ends outside.
    if (local && attempt_items.in_attempt && !f.in_box && !term_in_attempt_box(r)) continue;
    // On a power net a flood of 2 also takes over terminals but stops at those numbered 1; on
    // other nets just unnumbered terminals join.
    const bool joins = power ? r->subnet != kSourceIsland : r->subnet == kNoIsland;
    if (!joins) {
      report_redundant(w, power);
      continue;
    }
    r->subnet = t->subnet;
    stack.push_back({r, r->rebuildLinks(), term_in_attempt_box(r)});
  }
}

void number_and_flood(term_typ* t, int island, bool local) {
  t->subnet = island;
  flood_island(t, local);
}

bool no_cross_route_mode() { return get_ctrl_value("no_cross_mode") > 0; }

// Price of the stack members that are not chosen. The no-cross mode overrides the phase; a control
// value of zero or less falls back to 50 in phase 1 and 512 in phase 2.
int stack_cost_for_phase() {
  if (no_cross_route_mode()) return 2048;
  if (route_attempt.phase == 1) {
    const int v = get_ctrl_value("adaptive_bias_cost");
    return v > 0 ? v : 50;
  }
  if (route_attempt.phase == 2) {
    const int v = get_ctrl_value("converge_bias_cost");
    return v > 0 ? v : 512;
  }
  return 2048;
}

// The member of t's stack that the connection should use; the others get
// the stack cost.  None when t is in no stack or its stack was visited.
term_typ* stack_representative(term_typ* t) {
  // The flag is set on the whole stack below, so a second call for any member returns null within
  // the same generation. The caller must hold that generation.
  if (!t || !term_in_stack(t) || term_flag_test_and_set(t, true)) return nullptr;
  link_typ* members = term_lookup_key(t, kCliqueKeyWeak);
  int unrouted = 0, routed = 0;
  for (link_typ* m = members; m; m = m->next)
    for (link_typ* l = static_cast<term_typ*>(m->item)->wireLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (!live_wire(w) || w->fixed()) continue;
      if (w->isUnrouted()) ++unrouted;
      else ++routed;
    }
  // A stack with at most one open link and no routed one costs nothing. With two open links in
  // phase 1 and no positive control value, the others cost 50 and the representative 0.
  const int cost = unrouted < 2 && routed == 0 ? 0 : stack_cost_for_phase();
  term_typ* rep = nullptr;
  for (link_typ* m = members; m; m = m->next) {
    auto* member = static_cast<term_typ*>(m->item);
    member->setMarkValue(cost);
    term_flag_set(member);
    // With several candidates the last in the list wins; t itself is kept only when no other
    // member qualifies.
    if (member != t && (member->kind_word & term_kind::kReachesPin)) rep = member;
  }
  if (!rep) rep = t;
  rep->setMarkValue(0);
  return rep;
}

}  // namespace

bool term_in_attempt_box(const term_typ* term) {
  if (!term || attempt_items.boxEmpty()) return false;
  const box_typ& b = attempt_items.box;
  // Edges that merely touch count as meeting, and layers are not compared.
  for (const shape_typ* s = term->shape; s; s = s->next)
    if (s->xlo <= b.xhi && s->xhi >= b.xlo && s->ylo <= b.yhi && s->yhi >= b.ylo) return true;
  return false;
}

void reset_islands(net_typ* net, link_typ* wires) {
  for_each_term(net, wires, [](term_typ* t) { t->subnet = kNoIsland; });
}

void flood_island(term_typ* term, bool local) {
  if (!term) return;
  term_flag_client generation;
  generation.acquire(__FILE__, __LINE__);
  flood_from(term, local);
  generation.release();
}

bool number_power_islands(net_typ* net, link_typ* wires, term_typ* from, term_typ* to, bool no_plane) {
  const bool local = wires != nullptr;
  std::vector<term_typ*> sources;
  // Numbering must finish for all terminals before the first flood, or this loop would wipe
  // numbers a flood had just set.
  for_each_term(net, wires, [&](term_typ* t) {
    const bool source = term_power_source(t) && !term_no_route(t);
    t->subnet = source ? kSourceIsland : kNoIsland;
    if (source) sources.push_back(t);
  });
  if (!no_plane) {
    // Sources wired to each other already hold 1, so a flood stops at the next source, whose own
    // flood carries on from there.
    for (term_typ* t : sources) flood_island(t, local);
    return false;
  }
  from->subnet = kConnectedIsland;
  flood_island(from, from != to);
  if (from == to) {
    bool all_connected = true;
    // A single terminal reached by neither wiring nor number 2 makes the self loop worth routing;
    // all such terminals become the source side.
    for_each_term(net, wires, [&](term_typ* t) {
      if (t->subnet != kConnectedIsland) t->subnet = kSourceIsland, all_connected = false;
    });
    if (!all_connected) return false;
    trace_redundant("## redundant self loop; should remove\n");
    return true;
  }
  if (to->subnet == kConnectedIsland) {
    trace_redundant("## redundant power guide; should remove\n");
    return true;
  }
  number_and_flood(to, kSourceIsland, local);
  return false;
}

int bridge_power_pins(wire_typ* connection, link_typ* wires) {
  if (!connection) return BRIDGE_SKIP;
  term_typ* from = connection->termFrom();
  term_typ* to = connection->termTo();
  net_typ* net = connection->net();
  if (!from || !to || !net) return BRIDGE_SKIP;
  const bool local = wires != nullptr;
  if (!net->isPower()) {
    reset_islands(net, wires);
    // If the ends are already wired together, this flood gives to the number 1; the next call sets
    // it to 2, meets the 1s beside it and reports the redundancy, yet the connection is still
    // routed.
    number_and_flood(from, kSourceIsland, local);
    number_and_flood(to, kConnectedIsland, local);
    return BRIDGE_ROUTE;
  }
  if (shield_marking.shield_flag && connection->shieldKind() == StubWire) {
    // Just the two ends are numbered here, with no reset and no flood; other terminals keep their
    // earlier numbers.
    from->subnet = kNoIsland;
    to->subnet = kSourceIsland;
    return BRIDGE_ROUTE;
  }
  const bool no_plane = power_net_without_plane(net);
  const bool redundant = number_power_islands(net, wires, from, to, no_plane);
  if (from == to) {
    if (from->subnet != kSourceIsland && !redundant) {
      number_and_flood(from, kConnectedIsland, local);
      return BRIDGE_ROUTE;
    }
    if (shield_marking.mode != 2) return BRIDGE_SELF_CONNECTED;
    from->subnet = kConnectedIsland;
    // Only the far ends of routed shield loops at this terminal join its side; the number is not
    // flooded further.
    for (link_typ* l = from->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w->isUnrouted() || w->shieldKind() != ShieldLoop) continue;
      if (term_typ* other = w->otherEnd(from)) other->subnet = kConnectedIsland;
    }
    return BRIDGE_ROUTE;
  }
  if (no_plane) {
    if (redundant) return BRIDGE_SKIP;
    number_and_flood(from, kConnectedIsland, local);
    return BRIDGE_ROUTE;
  }
  if (from->subnet >= 1) {
    if (to->subnet >= 1) {
      if (trace_output_on) out_printf("## Try to bridge two power pins or vias.\n");
      return BRIDGE_SKIP;
    }
    // After the exchange the local to is the connection's from end, so the flood of 2 starts at
    // the end not yet joined to power.
    connection->setTermsRaw(to, from);
    number_and_flood(to, kConnectedIsland, local);
    return BRIDGE_ROUTE;
  }
  if (to->subnet < 1) {
    if (route_attempt.fanout_run) {
      // Neither end reaches power: a fanout run takes to alone as the source side, without
      // flooding, while other runs skip the connection.
      to->subnet = kSourceIsland;
    } else {
      if (trace_output_on) {
        out_printf("## Power connectivity incomplete \n");
        show_net(net, "brief");
      }
      return BRIDGE_SKIP;
    }
  }
  number_and_flood(from, kConnectedIsland, local);
  return BRIDGE_ROUTE;
}

void merge_terminal_stacks(wire_typ* connection) {
  if (!connection || !connection->net()) return;
  net_typ* net = connection->net();
  count_weak_clique_reach(net, false);
  term_flag_client generation;
  generation.acquire(__FILE__, __LINE__);
  // The connection's ends go first, so that each is the preferred fallback of its stack. If both
  // lie in one stack, the second call returns null and the to end stays where it is.
  if (term_typ* rep = stack_representative(connection->termFrom())) connection->setTermFrom(rep, true);
  if (term_typ* rep = stack_representative(connection->termTo())) connection->setTermTo(rep, true);
  // Prices the net's remaining stacks; those handled above are flagged and keep their values.
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (term_in_stack(t)) stack_representative(t);
  generation.release();
}
