/*
 * Rebuilds the connections of nets and finds the wires that close loops in them. Rebuilding one
 * net first drops the wires whose ends lie in two different nets, then runs the breakup, then the
 * structure check held in a file-level pointer; the whole-design pass and the refresh of a single
 * net add super wires and protected marks after that. Loop finding numbers the islands of a net by
 * walking its wires and passes those that close a loop to the removal step, which counts through
 * the shared redundant_connection_count.
 */
#include "database/rebuild.h"

#include <unordered_set>
#include <vector>

#include "database/breakup.h"
#include "database/cliques.h"
#include "database/links.h"
#include "database/net.h"
#include "database/net_length.h"
#include "database/path_list.h"
#include "database/power.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "geometry/shape.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "database/session/switches.h"
#include "database/power_islands.h"

namespace {

// The wiring clean-up's check of a net's record structure, which suspends
// a broken net; none until the clean-up hands it over.
int (*net_structure_check)(const char* label, net_typ* net, int max_subnet) = nullptr;

// With the changed-only option off no net is passed over; with it on, a net needs kChangedNet in
// flags2 to be handled.
bool passed_over(const net_typ* net) {
  return breakup_changed_nets_only && !(net->flags2 & breakup_flags::kChangedNet);
}

// Power nets and nets with either keep flag hold on to their loops before any rule is asked. For
// the rest, daisy ordering rules loops out even where the net's rules allow redundant wiring.
bool keeps_loops(const net_typ* net) {
  if (net->isPower() || (net->flags & (breakup_flags::kKeepLoops1 | breakup_flags::kKeepLoops2))) return true;
  return net_junction_type(net) != REORDER_DAISY && net_allows_redundant_wiring(net);
}

}  // namespace

void set_net_structure_check(int (*check)(const char* label, net_typ* net, int max_subnet)) {
  net_structure_check = check;
}

void build_signal_connections() {
  breakup_connections_made = 0;
  clear_net_marks();
  hold_new_man_control();
  int mismatched = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (passed_over(net) || net->fixed()) continue;
    // This test stands before the translation mode test, so power nets are still broken up in that
    // mode while signal nets are left as they are.
    if (net->isPower()) {
      breakup_power_net(net);
      continue;
    }
    if (startup.translation_mode) continue;
    mismatched += rebuild_net_connections(net);
  }
  // Fixed nets, skipped above, do take part here: they get super wires but no protected marks.
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (passed_over(net)) continue;
    build_super(net);
    if (!net->fixed()) mark_unroutable_wires(net);
  }
  if (mismatched > 0) emit_message("wireNetpinMistch", format_int(mismatched));
  emit_message("buildSigConn", format_int(breakup_connections_made));
}

int rebuild_net_connections(net_typ* net) {
  if (!net) return 0;
  // Mismatched wires are gathered first and deleted after the walk, so that following next_in_net
  // does not depend on what a deletion does to the list.
  std::vector<wire_typ*> mismatched;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED) continue;
    term_typ* a = w->termFrom();
    term_typ* b = w->termTo();
    if (!a || !b) {
      if (trace_output_on) out_printf("## Net %s NULL term .\n", net_name(net));
      continue;
    }
    // A terminal without a net is adopted by this one, so only an end that already belongs to
    // another net makes the wire mismatched.
    for (term_typ* t : {a, b})
      if (!t->net()) net->addTerm(t);
    if (a->net() != net || b->net() != net) mismatched.push_back(w);
  }
  // A wire between terminals of different nets would join the islands of
  // both: it goes, as the report says.
  for (wire_typ* w : mismatched) {
    // The guide lets go of the wire while the wire still exists; deletion has to come second.
    remove_wire_from_guide_for_net(net, w);
    delete_wire(w, true);
  }
  breakup_net(net, 0, false);
  if (net_structure_check) net_structure_check("wiring, net_guides", net, 1);
  return static_cast<int>(mismatched.size());
}

void refresh_net_wiring(net_typ* net) {
  if (!net) return;
  // Cleared before the rebuild, so that the breakup does not meet the net as one already broken
  // up.
  net->flags &= ~breakup_flags::kBrokenUp;
  rebuild_net_connections(net);
  build_super(net);
  if (!net->fixed()) mark_unroutable_wires(net);
}

void connect_nets_wiring() {
  for (bool again = true; again;) {
    again = false;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      if (!(n->flags2 & net_flags::kConnectWiring)) continue;
      // The mark goes before the refresh, not after it: a mark set again during the refresh then
      // survives and is found by the next pass. The loop ends with a pass that finds no mark.
      n->flags2 &= ~net_flags::kConnectWiring;
      refresh_net_wiring(n);
      again = true;
    }
  }
}

void mark_unroutable_wires(net_typ* net) {
  if (!net) return;
  // On a fixed net each wire with two ends is marked, on others only a wire with a kFix end. Marks
  // are only set here, so a wire that no longer qualifies keeps the one it has.
  const bool all = net->fixed();
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || !w->termFrom() || !w->termTo()) continue;
    const bool avoided = (w->termFrom()->ttype & term_type::kFix) || (w->termTo()->ttype & term_type::kFix);
    if (all || avoided) w->setProtectedMark(true);
  }
}

// Depth-first walk from each terminal not yet numbered. A wire that leads to a terminal already
// numbered closes a loop. With wires A-B, B-C and C-A, the walk from A numbers B and C as 1, then
// meets B-C with both ends numbered and marks it redundant; the result is 1 island.
int number_subnets(net_typ* net, bool remove) {
  if (!net) return 0;
  net->rebuildTermLinks();
  for (term_typ* t = net->first_term; t; t = t->pterm) t->subnet = -1;
  // Old redundant marks are wiped only when removal follows; otherwise they stay and the walk adds
  // to them.
  if (remove)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) w->kind &= ~wire_flags::kRedundant;
  int count = 0;
  std::unordered_set<const wire_typ*> walked;
  std::vector<term_typ*> stack;
  for (term_typ* start = net->first_term; start; start = start->pterm) {
    if (start->subnet != -1) continue;
    start->subnet = ++count;
    stack.push_back(start);
    while (!stack.empty()) {
      term_typ* t = stack.back();
      stack.pop_back();
      for (link_typ* l = t->wireLinks(); l; l = l->next) {
        auto* w = static_cast<wire_typ*>(l->item);
        // Each wire is followed once. Without the set, the wire just used to reach a terminal
        // would be met again from its far end, find its start already numbered and pass for a
        // loop.
        if (!w || w->state() == WIRE_HIDDEN || w->state() == WIRE_DELETED || !walked.insert(w).second) continue;
        term_typ* far = w->otherEnd(t);
        if (!far) continue;
        if (far->subnet != -1) {
          if (w->shieldKind() != ShieldLoop) w->kind |= wire_flags::kRedundant;
          continue;
        }
        far->subnet = count;
        stack.push_back(far);
      }
    }
  }
  // Removal waits until the numbering is complete, since it changes the wiring that the walk
  // reads.
  if (remove) {
    std::vector<wire_typ*> redundant;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && (w->kind & wire_flags::kRedundant)) redundant.push_back(w);
    for (wire_typ* w : redundant) remove_redundant(w);
  }
  return count;
}

void remove_redundant(wire_typ* wire) {
  // Fixed wires and wires marked kGuideWire stay in place and uncounted even when they close a
  // loop.
  if (!wire || wire->fixed() || (wire->marks & wire_marks::kGuideWire)) return;
  net_typ* net = wire->net();
  const term_typ* a = wire->termFrom();
  const term_typ* b = wire->termTo();
  const bool apart = a && b && (a->x != b->x || a->y != b->y);
  const bool long_shape = wire->shape && (wire->shape->xpt != wire->shape->xsize || wire->shape->ypt != wire->shape->ysize);
  // Only a connection with some extent is reported, counted and made to suspend its net. A wire
  // with both ends at (100, 200) and no long shape is just taken off its guide below.
  if (apart || long_shape) {
    if (!net) {
      if (trace_output_on) out_printf("## pwire does not have pnet in remove_redundant\n");
    } else if (!(net->flags & net_flags::kSuspended)) {
      net->flags |= net_flags::kSuspended;
      if (trace_output_on) out_printf("### Net %s suspended because it has a redundant connection\n", net_name(net));
    }
    if (trace_output_on) {
      out_printf("Redundant Connection ");
      describe_wire(wire, false);
      out_printf("\n");
      if (log_level >= 2 && net) out_printf("net_continuity: net %s\n", net_name(net));
    }
    ++redundant_connection_count;
  }
  remove_wire_from_guide_for_net(net, wire);
}

int check_net_continuity(net_typ* net) {
  if (!net || net->fixed()) return 0;
  if (net->isPower()) {
    number_power_net_islands(net);
    return 0;
  }
  // Reset for each net, so the result covers this net alone. A net that keeps its loops is
  // numbered without removal and therefore gives 0.
  redundant_connection_count = 0;
  number_subnets(net, !keeps_loops(net));
  return redundant_connection_count;
}

void print_join_types() {
  out_printf("\n\n### wire join type: 1: MUST_JOIN, 2: STRONG, 3: WEAK\n");
  // Two buffers, because both names are needed in the same print call.
  char a[512], b[512];
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    out_printf("\n## Net %s:\n", net_name(net));
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w->joinType() == JOIN_NONE) continue;
      out_printf("#  wire(type %d)  :  %s and %s\n", w->joinType(), term_full_name(w->termFrom(), a, sizeof a),
                 term_full_name(w->termTo(), b, sizeof b));
    }
    out_printf("#\n");
  }
}
