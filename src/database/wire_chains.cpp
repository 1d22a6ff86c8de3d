/*
 * Walks a net's terminals from wire to wire, using the subnet field as the working mark.
 * trace_chain_end recurses to find where a chain ends, while flood_island spreads an island number
 * with a stack of its own. The tie-down pass joins two walks: it first traces the end of a chain,
 * then recurse_mark_to_stop marks the wires up to that end. Since the walks read subnet as well as
 * write it, stale numbers must be cleared before each separate use.
 */
#include "database/wire_chains.h"

#include <cstdio>
#include <vector>

#include "database/design.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/wire.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

constexpr int kVisited = 1;
constexpr int kStopMark = 2;

bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// A via on the plane of a power net (outside IC mode).
bool plane_via(term_typ* t) {
  return !is_ic_mode() && t->isVia() && t->net() && t->net()->isPower() && is_plane_terminal(t);
}

void report_strange(const char which) {
  if (view_engr) out_printf("## strange situation %c in recurse_mark_to_stop\n", which);
}

// The caller numbers start first. A terminal gets its number when it is pushed, and only those
// still at -1 are taken, so none is stacked twice and rings of wires end the walk.
void flood_island(term_typ* start, bool follow_fixed_guides) {
  std::vector<term_typ*> stack{start};
  while (!stack.empty()) {
    term_typ* t = stack.back();
    stack.pop_back();
    for (link_typ* l = t->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!live(w)) continue;
      if (w->isUnrouted() && !(follow_fixed_guides && w->fixed())) continue;
      term_typ* s = w->otherEnd(t);
      if (!s || s == t || s->subnet != -1) continue;
      s->subnet = start->subnet;
      stack.push_back(s);
    }
  }
}

}  // namespace

// Null means a dead end, which the caller ignores; a terminal means a place where the chain stops.
// A via with one branch to a pin and one dangling branch therefore yields the pin, but with two
// branches to pins it yields itself. Terminals of the net must not hold kVisited on entry, or they
// pass for a loop.
term_typ* trace_chain_end(term_typ* t, term_typ* from, bool follow_loop_wires, bool* loop, bool stop_at_fixed,
                          bool stop_at_branch) {
  if (!t) return nullptr;
  t->subnet = kVisited;
  const int kind = t->node();
  if (kind < METAL || kind > AREA) return nullptr;
  if (kind == METAL || kind == PIN || kind == SMD || kind == AREA) return t;
  if (kind == VIA && (plane_via(t) || t->fixed() || t->isVirtualMember())) return t;
  term_typ* result = nullptr;
  int followed = 0;
  for (link_typ* l = t->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!live(w)) continue;
    if (w->shieldKind() == ShieldLoop) {
      // The marked loop wires at the start are the shield itself: passed over.
      if (!from && follow_loop_wires && has_tie_down_mark(w)) continue;
      return t;
    }
    if (w->from == t && w->to == t) {
      if (w->shape && loop) *loop = true;
      return t;
    }
    // The wire walked in on is counted too, so a via in mid-chain may have one onward wire; the
    // third live wire makes it a branch.
    if (stop_at_branch && ++followed == 3) return t;
    term_typ* s = w->otherEnd(t);
    if (!s || s == from) continue;
    if (stop_at_fixed && w->fixed()) return t;
    if (s->subnet == kVisited) {
      if (loop) *loop = true;
      return t;
    }
    term_typ* r = trace_chain_end(s, t, false, loop, stop_at_fixed, stop_at_branch);
    // Once a loop is found, each level returns its own terminal, so the outermost call answers
    // with its start.
    if (loop && *loop) return t;
    if (r) {
      if (result) return t;
      result = r;
    }
  }
  return result;
}

term_typ* find_chain_end(term_typ* t, bool stop_at_fixed, bool stop_at_branch, term_typ* from) {
  if (!t) return nullptr;
  if (net_typ* net = t->net())
    for (term_typ* q = net->first_term; q; q = q->pterm) q->subnet = 0;
  bool loop = false;
  term_typ* end = trace_chain_end(t, from, false, &loop, stop_at_fixed, stop_at_branch);
  return loop ? t : end;
}

void number_wired_islands(net_typ* net, bool rebuild, bool follow_fixed_guides) {
  if (!net) return;
  if (rebuild) net->rebuildTermLinks();
  net->clearVisitMark();
  for (term_typ* t = net->first_term; t; t = t->pterm) t->subnet = -1;
  if (net->isPower()) {
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      // The plane joins its terminals without wires, so each one not yet reached starts another
      // flood with the same number 1.
      if (t->subnet != -1 || !is_plane_terminal(t)) continue;
      t->subnet = 1;
      flood_island(t, follow_fixed_guides);
    }
  }
  int counter = 1;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->subnet != -1) continue;
    // 1 is kept for the plane pass, so the numbers given here begin at 2.
    t->subnet = ++counter;
    flood_island(t, follow_fixed_guides);
  }
}

void draw_island_numbers(net_typ* net) {
  for (term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", t->subnet);
    draw_point(t->x, t->y, text, 1);
  }
}

bool has_tie_down_mark(const wire_typ* wire) { return wire && (wire->path_marks & wire_path_marks::kTieDown) != 0; }

void clear_tie_down_marks(net_typ* net) {
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net) w->path_marks &= ~wire_path_marks::kTieDown;
}

void set_tie_down_marks(wire_typ* wire) {
  for (link_typ* l = wire ? wire->shield_list : nullptr; l; l = l->next) set_tie_down_mark(static_cast<wire_typ*>(l->item));
}

void set_tie_down_mark(wire_typ* wire) {
  if (wire) wire->path_marks |= wire_path_marks::kTieDown;
}

void mark_shield_tie_downs(net_typ* net, bool rebuild) {
  if (!net) return;
  if (rebuild) net->rebuildTermLinks();
  net->clearVisitMark();
  for (term_typ* t = net->first_term; t; t = t->pterm) t->subnet = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->shieldKind() != ShieldLoop || !live(w) || !has_tie_down_mark(w)) continue;
    // A nonzero number means an earlier walk in this pass already reached this end.
    if (w->from && w->from->subnet == 0) mark_tie_downs_from(w->from);
    if (w->to && w->to != w->from && w->to->subnet == 0) mark_tie_downs_from(w->to);
  }
}

void mark_tie_downs_from(term_typ* t) {
  if (!t) return;
  // With no end found, the marking runs through to the dead ends. When the trace gives back t
  // itself, because the wiring branches or loops there, recurse_mark_to_stop returns at once and
  // marks nothing.
  term_typ* end = trace_chain_end(t, nullptr, true, nullptr, false, false);
  if (end) end->subnet = kStopMark;
  recurse_mark_to_stop(t, nullptr, end);
  // A loop whose routed wires are all marked keeps its last connection with it.
  bool all_marked = true;
  wire_typ* last_unrouted = nullptr;
  for (link_typ* l = t->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!live(w)) continue;
    if (w->isUnrouted()) last_unrouted = w;
    else if (!has_tie_down_mark(w)) all_marked = false;
  }
  if (all_marked && last_unrouted) set_tie_down_mark(last_unrouted);
}

void recurse_mark_to_stop(term_typ* t, term_typ* from, term_typ* stop) {
  if (!t || t == stop) return;
  t->subnet = kStopMark;
  if (plane_via(t)) {
    report_strange('B');
    return;
  }
  // The recursion below enters just vias and XYZ terminals, so this meets a starting terminal of
  // another kind.
  if (!t->isVia() && t->node() != XYZ) {
    report_strange('A');
    return;
  }
  for (link_typ* l = t->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!live(w)) continue;
    if (w->shieldKind() == ShieldLoop) {
      if (!from && has_tie_down_mark(w)) continue;
      report_strange('C');
      return;
    }
    if (w->from == t && w->to == t) {
      report_strange('D');
      return;
    }
    term_typ* s = w->otherEnd(t);
    if (s == from) continue;
    // The wire is marked before its far end is looked at, so the last wire into stop or into a pin
    // is marked although that terminal is not entered. The kStopMark test then keeps a ring from
    // recursing forever.
    set_tie_down_mark(w);
    if (s && s != stop && s->subnet != kStopMark && (s->isVia() || s->node() == XYZ)) recurse_mark_to_stop(s, t, stop);
  }
}
