/*
 * Marks both sides of a connection that leaves its pin along a stub. select_stub_marking decides
 * between marking just the two terminals and mark_stub_connection, which matches the connection's
 * ends to those of its guide and hands a matching side to mark_stub_tree. That walk follows the
 * guide paths outward from the stub terminal, adds up length and marks until the stub budget is
 * spent. maze_marks.stub_term_only must be set before the walk, which reads it. seeding.base_cost
 * is shared with the marking calls, so each change to it lasts for a single mark and is then
 * undone.
 */
#include "route/fanout/stub_tree_marking.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "checks/conflict_check.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/term_route_marks.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "rules/routing_controls.h"
#include "route/fanout/connection_islands.h"
#include "route/fanout/marking_state.h"
#include "route/control/routing_params.h"
#include "route/fanout/maze_marking.h"
#include "route/maze/seeding.h"
#include "database/rule_record.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Guide flags read by the walk: excluded from stub walks, the link flag
// (its path chains from terminal to terminal) and the fixed guide.
constexpr uint32_t kNoStubWalk = guide_flags::kNoLength;
constexpr uint32_t kGuideLinked = guide_flags::kPathValid;
constexpr uint32_t kFixedGuide = guide_flags::kComponentOrder;

int stub_traces = 0;

// Each yes uses up one of 40 traces for the whole run, so it should be asked last, once all other
// conditions for printing hold.
bool stub_trace_allowed() {
  if (!trace_output_on || stub_traces >= 40) return false;
  ++stub_traces;
  return true;
}

bool via_or_xyz(const term_typ* t) { return t && (t->isVia() || t->node() == XYZ); }
bool pin_flag_or_pin(const term_typ* t) { return t && (term_pin_flag(t) || t->isMetalPinOrSmd()); }

// Stand-in until terminals with the pin flag keep their attached record
// (half size and allowance): no stub allowance is given.
int32_t pin_shape_offsets(const term_typ*) { return 0; }

bool has_conflicts(term_typ* t) {
  bool fixed_hit = false;
  return t && owner_collect_conflicts(t, &fixed_hit) > 0;
}

// The bound starts at -1, so a guide for which no maximum is filled in yields -1, which
// stub_budget reads as no maximum.
int32_t guide_max_stub(const guide_typ* g) {
  int32_t lo = -1, hi = -1;
  fromto_max_stub(g, &lo, &hi);
  return hi;
}

// A negative maximum and a zero allowance each mean that this limit is absent; with both present
// the smaller wins. A maximum of 500 with an allowance of 300 gives 300, -1 with 300 gives 300,
// and -1 with 0 stays -1. A maximum of 0 is a real limit and stays 0.
int32_t stub_budget(int32_t max, int32_t allowance) {
  if (max < 0) return allowance != 0 ? allowance : max;
  if (allowance == 0 || max < allowance) return max;
  return allowance;
}

int current_pass_number() { return current_pass_record ? current_pass_record->pass_number : 0; }

// Needs at least one layer from 1 upward that this path has not reached yet. The source side then
// qualifies in every pass, while the target side without target_seeds sits out one pass in three:
// passes 2, 3, 5 and 6 qualify, 1, 4 and 7 do not.
bool stub_reaches_new_layer(const term_typ* t, int side, const std::vector<uint8_t>& reached) {
  bool all = true;
  for (int z = std::max<int>(t->zlo, 1); z <= t->zhi && z < static_cast<int>(reached.size()); ++z)
    if (!reached[z]) all = false;
  if (all) return false;
  const int p = current_pass_number();
  return side == kMarkSourceSide || seeding.target_seeds || p % 3 == 0 || (p + 1) % 3 == 0;
}

void set_layers_reached(const term_typ* t, std::vector<uint8_t>& reached) {
  for (int z = std::max<int>(t->zlo, 0); z <= t->zhi && z < static_cast<int>(reached.size()); ++z) reached[z] = 1;
}

// The walk must not run on through a terminal where another fixed guide is attached. Guides that
// begin or end at the stub itself do not count as a crossing.
bool stub_crosses_fixed_guide(term_typ* stub, term_typ* term) {
  for (link_typ* l = term->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    const guide_typ* g = w ? w->guide : nullptr;
    if (!g || !(g->flags & kFixedGuide) || g->from == stub || g->to == stub) continue;
    if (trace_output_on)
      out_printf("## net %s stop stub_tree by not jumping 0x%lx\n", net_name(stub->net()),
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(term)));
    return true;
  }
  return false;
}


bool any_wire_ends_at(const term_typ* t, const term_typ* far, bool skip_deleted) {
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (skip_deleted && w && w->state() == WIRE_DELETED) continue;
    if (w && w->otherEnd(t) == far) return true;
  }
  return false;
}

// An unrouted wire has its ends' Manhattan distance as its length, clipped before it is narrowed
// to 32 bits.
int32_t unrouted_wire_length(const wire_typ* w) {
  return static_cast<int32_t>(std::min<int64_t>(manhattan_distance(w->from, w->to), INT_MAX));
}

// The layers are recorded after the marking, so a later terminal on the same layers no longer
// counts as reaching a new one. The noted flag tells the end of mark_stub_tree that something
// along the stub was marked.
void mark_noted(term_typ* t, int side, bool& noted, std::vector<uint8_t>& reached) {
  mark_term_shapes(MARK_AND_SEED, t, side);
  noted = true;
  set_layers_reached(t, reached);
}

}  // namespace

// A terminal without a parent can stand for itself. One with a parent is judged by its parents
// alone, and the nearest that is a pin wins; the walk gives up after 64 steps, so a looping parent
// chain cannot hang it.
term_typ* pin_of_terminal(term_typ* term) {
  if (!term) return nullptr;
  term_typ* parent = term->real();
  if (!parent) return term->isMetalPinOrSmd() || term_pin_flag(term) ? term : nullptr;
  for (int guard = 0; parent && guard < 64; ++guard, parent = parent->real()) {
    if (term_pin_flag(parent) || parent->isMetalPinOrSmd()) return parent;
  }
  return nullptr;
}

bool pin_wire_is_short_via(term_typ* pin, term_typ* term) {
  if (!pin) return false;
  for (link_typ* l = pin->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    // The first wire that joins the two, in either direction, decides the answer; further wires
    // between them are not looked at.
    if (w && ((w->from == pin && w->to == term) || (w->to == pin && w->from == term))) return is_short_pin_via_wire(w);
  }
  return false;
}

// Asks whether a stub that has used up its length may still be marked at this terminal. The tests
// widen step by step: wires at the terminal, then wires at its pin, then wires of the whole
// island.
bool stub_end_reaches(term_typ* term, term_typ* far) {
  if (!via_or_xyz(term)) return false;
  if (term->isVia() && term_pin_class(term) && get_ctrl_value("fanstub_ignore") > 0) return true;
  if (term_order_role(term) == 1) return true;
  if (!is_wire_end_terminal(term, true)) return false;
  if (any_wire_ends_at(term, far, true)) return true;
  // Once a pin is found its wires give the final answer, and the island is not searched.
  if (term_typ* pin = pin_of_terminal(term)) return any_wire_ends_at(pin, far, false);
  const int island = term->subnet;
  for (term_typ* t = term->net() ? term->net()->first_term : nullptr; t; t = t->pterm)
    if (t->subnet == island && !term_no_route(t) && any_wire_ends_at(t, far, false)) return true;
  return false;
}

// The attack level counts only in phase 1: level 3 there gives 3, while level 0 or another phase
// gives 1.
int stub_cost_weight() {
  return route_attempt.phase == 1 && route_attempt.attack_level >= 1 ? route_attempt.attack_level : 1;
}

void mark_stub_tree(guide_typ* guide, term_typ* stub, term_typ* far, int side) {
  net_typ* net = stub ? stub->net() : nullptr;
  if (!guide || !net) return;
  // From three guides on, a stub is walked only along guides that start at it. If the given guide
  // itself ends at such a stub, no path is walked and just the closing step marks the terminal.
  int n = 0;
  for (guide_typ* g = net->first_guides; g; g = g->next)
    if (g->from == stub || g->to == stub) ++n;
  bool noted = false;
  if (!(guide->to == stub && n >= 3)) {
    const int32_t allowance = term_pin_flag(stub) ? pin_shape_offsets(stub) : 0;
    // One entry more than there are layers, so that layer numbers from 1 can index it directly.
    std::vector<uint8_t> reached(static_cast<size_t>(std::max(design_layer_count, 0)) + 1, 0);
    const bool pair_design = pair_design_mode() != 0;
    for (guide_typ* g = net->first_guides; g; g = g->next) {
      if ((g->from != stub && g->to != stub) || (g->flags & kNoStubWalk) || (g->to == stub && n >= 3)) continue;
      const int32_t budget = stub_budget(guide_max_stub(g), allowance);
      // Cleared for each guide, so whether a layer is new is judged along one path at a time.
      std::fill(reached.begin() + 1, reached.end(), 0);
      std::vector<wire_typ*> path;
      for (link_typ* l = get_path_list(g); l; l = l->next)
        if (auto* w = static_cast<wire_typ*>(l->item)) path.push_back(w);
      // The path is turned so that its first wire is the one at the stub; the walk relies on that,
      // starting with cur at the stub. No-link wires are dropped in this direction only.
      if (g->to == stub) {
        std::reverse(path.begin(), path.end());
        path.erase(std::remove_if(path.begin(), path.end(), [](const wire_typ* w) { return w->isNoLink(); }),
                   path.end());
      }
      term_typ* cur = stub;
      int32_t used = 0;
      for (wire_typ* w : path) {
        if (!w->from || !w->to) break;
        // The walk stays on the stub's island, and a wire with either end elsewhere ends it.
        if (w->from->subnet != stub->subnet || w->to->subnet != stub->subnet) break;
        if (cur != stub && stub_crosses_fixed_guide(stub, cur)) break;
        if (w->state() == WIRE_HIDDEN) break;
        // The next wire does not touch the terminal reached, so the chain is broken. Outside a
        // pair design the guide and the net lose the flags that claim a valid path; a pair design
        // stops without touching them.
        if (w->from != cur && w->to != cur) {
          if (!pair_design) {
            if (trace_output_on) out_printf("## discontinue guide link\n");
            g->flags &= ~kGuideLinked;
            net->flags &= ~net_flags::kSuperValid;
          }
          break;
        }
        term_typ* next = w->otherEnd(cur);
        // Outside a pair design an unrouted wire is stepped over at no cost. In a pair design it
        // uses budget by its Manhattan length.
        if (w->isUnrouted() && !pair_design) {
          cur = next;
          continue;
        }
        if (!w->isUnrouted()) {
          // Marking measures from the first shape, so the wire is turned to begin at cur and
          // turned back afterwards.
          const bool turn = w->to == cur;
          if (turn) w->reverseShapes();
          // With stub_term_only at 2 the wire itself gets no marks and only its weighted length is
          // added. Otherwise mark_wire_shapes takes the length used so far and returns the new
          // total.
          if (maze_marks.stub_term_only == 2) used += static_cast<int32_t>(std::min<int64_t>(wire_weighted_length(w), INT_MAX));
          else used = mark_wire_shapes(MARK_AND_SEED, w->shape, side, used, budget);
          if (turn) w->reverseShapes();
        } else {
          used += unrouted_wire_length(w);
        }
        // The path ends at the first pin, or, for a METAL stub, after the first wire that was not
        // stepped over.
        if (pin_flag_or_pin(next) || stub->node() == METAL) break;
        const bool markable = !term_no_route(next) && (next->isVia() || (next->node() == XYZ && maze_marks.stub_term_only != 2));
        if (used <= budget && markable) mark_noted(next, side, noted, reached);
        // Reached when the budget is just met or passed. With a budget of 1000 and wires of 400
        // and 600, the first terminal is marked above, and the second, at exactly 1000, is marked
        // there and comes in here too. With a budget of -1 every terminal comes straight here and
        // is marked only if stub_end_reaches agrees.
        if (!pair_design && budget <= used) {
          if (stub_end_reaches(next, far)) {
            mark_noted(next, side, noted, reached);
          } else {
            const int viols_cost = get_ctrl_value("stub_viols_cost");
            // Beyond the budget a terminal may still be marked at a raised cost, provided the
            // guide has a real maximum and the terminal opens a new layer.
            if (viols_cost > 0 && stub_reaches_new_layer(next, side, reached) && guide_max_stub(g) >= 0 && markable) {
              const int saved = seeding.base_cost;
              const double raised = static_cast<double>(stub_cost_weight()) * seeding.cost_factor * viols_cost *
                                    marking_cost(used, budget);
              // The raise and the sum are both capped at 2048. A saved cost of 100 with a raise of
              // 50 gives 150; with a raise of 3000 it gives 2048.
              seeding.base_cost = static_cast<int>(std::min(2048.0, saved + std::min(2048.0, raised)));
              mark_noted(next, side, noted, reached);
              seeding.base_cost = saved;
            }
          }
          // Past the budget the walk goes on to the next wire only while cost_capped is set.
          if (!seeding.cost_capped) break;
        }
        cur = next;
      }
      // A second pass picks up wire ends further along the path, whatever length was used. Wires
      // at the stub are skipped, and the first hidden wire ends it, as does an unrouted one
      // outside a pair design.
      for (wire_typ* w : path) {
        if (!(pair_design || !w->isUnrouted()) || w->state() == WIRE_HIDDEN) break;
        if (w->from == stub || w->to == stub || !w->from || w->from->subnet != stub->subnet) continue;
        for (term_typ* end : {w->from, w->to}) {
          const bool fan_via = end->isVia() && term_pin_class(end) && get_ctrl_value("fanstub_ignore") > 0;
          if (fan_via || is_wire_end_terminal(end, false)) {
            mark_term_shapes(MARK_AND_SEED, end, side);
            noted = true;
          }
        }
      }
    }
  }
  // Routing only to fanouts, a pin whose stub was marked is no target of its
  // own, unless clean passes are to follow and may still reach it.
  const bool no_clean_passes = route_params.clean_passes <= 0;
  if (no_clean_passes && route_controls.route_to_fanout_only && noted && pin_flag_or_pin(stub)) return;
  mark_terminal_and_stack(MARK_AND_SEED, stub, side);
}

void mark_stub_connection(term_typ* from, term_typ* to, wire_typ* connection) {
  bool source_done = false, target_done = false;
  const bool pair_design = pair_design_mode() != 0;
  net_typ* net = connection ? connection->net() : nullptr;
  guide_typ* guide = connection ? connection->guide : nullptr;
  // Closes each way out of the function, so both terminals are considered even when no guide could
  // be followed. The done flags spare a terminal already marked by mark_side; pair designs, trunk
  // routing and pin vias are marked regardless. A side walked by mark_stub_tree leaves its flag
  // false and is therefore marked here too.
  auto final_step = [&]() {
    const bool trunk = route_to_trunk_on();
    auto pin_via = [](const term_typ* t) { return t->isVia() && term_pin_class(t); };
    if (!target_done || pair_design || trunk || pin_via(to)) mark_terminal_and_stack(MARK_AND_SEED, to, kMarkTargetSide);
    if (!source_done || pair_design || trunk || pin_via(from))
      mark_terminal_and_stack(MARK_AND_SEED, from, kMarkSourceSide);
  };
  term_typ* pin = pin_of_terminal(from);
  // Both ends stand for the same pin, so there is no stub between them to walk.
  if (pin && pin == pin_of_terminal(to)) return final_step();
  if (!guide || (!(guide->flags & kFixedGuide) && !pair_design)) {
    if (trace_output_on) out_printf("## stub wire does not have a fixed guide\n");
    return final_step();
  }
  if (dp_conn_paired(connection) && !pair_design) return final_step();
  // Set only once the guide is accepted; the returns above leave both fields untouched.
  maze_marks.stub_tree = true;
  maze_marks.stub_term_only = net_junction_kind(net);
  term_typ* a = guide->from;
  term_typ* b = guide->to;
  const char* direction = "forward";
  // The guide may run against the connection. The swap puts a on the island of from and b on that
  // of to, which the code below takes for granted.
  if (a && b && a->subnet == to->subnet && b->subnet == from->subnet) {
    std::swap(a, b);
    direction = "backward";
  }
  if (!a || !b || a->subnet != from->subnet || b->subnet != to->subnet) {
    if (trace_output_on) out_printf("## can not mark in %s\n", net_name(net));
    return final_step();
  }
  if (pair_design) {
    mark_stub_tree(guide, b, from, kMarkTargetSide);
    mark_stub_tree(guide, a, to, kMarkSourceSide);
    return final_step();
  }
  // One side: the end at the guide's terminal E of that side, the far end F
  // and the guide's other terminal O.
  auto mark_side = [&](term_typ* end, term_typ* guide_end, term_typ* other_end, term_typ* far, int side,
                       const char* text, bool& done) {
    // The side counts as matched when the end is the guide's terminal, when it stands for that
    // terminal, or when the guide's terminal carries the pin flag.
    if (end == guide_end || pin_of_terminal(end) == guide_end || term_pin_flag(guide_end)) {
      const bool pair_visit = dp_net_paired(guide_end->net()) && term_visited_by_pair(guide_end);
      if ((term_pin_flag(guide_end) && !is_ic_mode()) || pair_visit) {
        const int saved = seeding.base_cost;
        // The connection's own end is seeded at a base cost of 50, and the guide's terminal next
        // to it at the normal cost, so the two compete at different prices.
        seeding.base_cost = 50;
        if (end != guide_end) mark_terminal_and_stack(MARK_AND_SEED, end, side);
        seeding.base_cost = saved;
        mark_terminal_and_stack(MARK_AND_SEED, guide_end, side);
        done = true;
      } else {
        mark_stub_tree(guide, guide_end, far, side);
      }
      return;
    }
    const bool confused = pin_wire_is_short_via(guide_end, end);
    if (!(term_pin_flag(other_end) && term_order_role(end) == 2) && stub_trace_allowed())
      out_printf(text, direction, net_name(net), confused ? "true" : "false");
    // When the pin is joined by a short via and routing is to fanouts only, of the two terminals
    // only those that are vias are marked. In all other cases both are.
    const bool take = !confused || !route_controls.route_to_fanout_only;
    if (take || end->isVia()) {
      mark_term_shapes(MARK_AND_SEED, end, side);
      done = true;
    }
    if (take || guide_end->isVia()) {
      mark_term_shapes(MARK_AND_SEED, guide_end, side);
      done = true;
    }
  };
  mark_side(to, b, a, from, kMarkTargetSide, "## %s to not match in %s; confused_fanout=%s\n", target_done);
  mark_side(from, a, b, to, kMarkSourceSide, "## %s from not match in %s; confused_fanout=%s\n", source_done);
  final_step();
}

void select_stub_marking(term_typ* from, term_typ* to, wire_typ* connection, net_typ* net) {
  if (net) net->flags2 |= net_flags::kStubTreeMarking;
  if (!route_controls.route_to_fanout_only) return mark_stub_connection(from, to, connection);
  // A power net is given 0 here, so it never takes the stub branch on length alone and is judged
  // by the tests below.
  const int32_t max_stub = net && net->isPower() ? 0 : wire_rule_int(connection);
  if (max_stub > 0 && !dp_net_paired(net)) return mark_stub_connection(from, to, connection);
  const guide_typ* guide = connection ? connection->guide : nullptr;
  if (guide && (guide->flags & guide_flags::kTermOnlyMarking)) return mark_terminal_pair(from, to);
  const bool pins = term_pin_flag(from) || term_pin_flag(to) ||
                    (guide && ((guide->from && term_pin_flag(guide->from)) || (guide->to && term_pin_flag(guide->to))));
  // The stub marking is kept wherever a pin, an XYZ end or a conflict is involved; plain terminals
  // without any of these are marked as a pair.
  if (pins || from->node() == XYZ || to->node() == XYZ) return mark_stub_connection(from, to, connection);
  if (has_conflicts(from) || has_conflicts(to)) return mark_stub_connection(from, to, connection);
  mark_terminal_pair(from, to);
}
