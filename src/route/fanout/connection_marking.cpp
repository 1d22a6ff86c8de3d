// The marking of one connection: which way its two sides are marked and
// seeded before the maze search.
#include <climits>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/fanout/marking_state.h"
#include "route/fanout/maze_marking.h"
#include "route/fanout/pair_marking.h"
#include "route/fanout/shield_marking.h"
#include "route/fanout/stub_tree_marking.h"
#include "route/maze/maze_window.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/ptrset.h"

namespace {

// Stand-in until router control keeps the touching-only mode of its
// passes: the mode is off.
bool touching_only_mode() { return false; }

void start_side_box(box_typ& box, box_typ*& pointer, const term_typ* t) {
  box = t && t->shape ? static_cast<const box_typ&>(*t->shape) : box_typ{};
  pointer = &box;
}

// Marks the source side first when sloped terminal shapes lie in the window,
// so that the target marking passes them over; true when it did.
bool mark_sloped_targets_first(net_typ* net, term_typ* from, int tjunction, int term_only, int action,
                               link_typ* wires) {
  bool sloped = false;
  visit_terms(net, nullptr, [&](term_typ* t) {
    for (const shape_typ* s = t->shape; s && !sloped; s = s->next)
      if (shape_in_maze_window(s) && (s->shapeKind() == TRAPEZOID || s->shapeKind() == TRIANGLE)) sloped = true;
  });
  if (!sloped) return false;
  mark_connection_side(net, from, tjunction, term_only, kMarkSourceSide, action, wires, false);
  return true;
}

void mark_both_sides(net_typ* net, term_typ* from, term_typ* to, wire_typ* connection, int tj_a, int tj_b,
                     int term_only, link_typ* wires) {
  const bool pair = pair_marks.active();
  const int saved_trunk = get_ctrl_value("route_to_trunk");
  if (pair) {
    set_ctrl_value("route_to_trunk", 1);
    pair_marks.liftReach();
    set_pair_reach(from, to, connection, net);
  }
  const bool sloped = diagonal_mode_on() && mark_sloped_targets_first(net, from, tj_b, term_only, MARK_ONLY, wires);
  mark_connection_side(net, to, tj_a, term_only, kMarkTargetSide, MARK_AND_SEED, wires, pair);
  if (sloped) mark_sloped_targets_first(net, from, tj_b, term_only, MARK_CLEAR, wires);
  mark_connection_side(net, from, tj_a, term_only, kMarkSourceSide, MARK_AND_SEED, wires, pair);
  if (pair) {
    set_ctrl_value("route_to_trunk", saved_trunk);
    pair_marks.liftReach();
  }
}

}  // namespace

bool mark_maze(term_typ* from, term_typ* to, wire_typ* connection, net_typ* net, link_typ* wires) {
  start_side_box(maze_marks.source_box, maze_marks.source_side, from);
  start_side_box(maze_marks.target_box, maze_marks.target_side, to);
  refused_terminals().clear();
  maze_marks.refused_flags &= ~kRefusedTarget;
  if (from) build_escape_windows(from, kMarkSourceSide, 0);
  if (to) build_escape_windows(to, kMarkTargetSide, 0);

  int tj_a = net_tjunction_mode(net, false);
  int tj_b = route_to_trunk_on() ? tj_a : net_tjunction_mode(net, true);
  int term_only = net_junction_kind(net);
  if (pair_marks.active()) tj_a = tj_b = term_only = 1;

  maze_marks.stub_tree = false;
  if (net) net->flags2 &= ~net_flags::kStubTreeMarking;
  maze_marks.result = !is_ic_mode();
  // Pair designs prepare their ends only in the pair-design mode, which
  // pair_design_mode() reports off until the pair router keeps it.

  if (connection && from && to && net) {
    if (connection->shieldKind() == StubWire) {
      mark_shield_connection(connection, from, wires);
    } else if (net->isPower() && !pour_join_connection(net, from, to)) {
      mark_power_connection(net, from, to, tj_b, wires);
    } else if (connection->attributes & wire_attr::kTermToTerm) {
      mark_terminal_pair(from, to);
    } else if (touching_only_mode()) {
      mark_touching_items(to, kMarkTargetSide);
      mark_touching_items(from, kMarkSourceSide);
    } else if ((net_junction_type(net) == REORDER_DAISY || (connection->kind & wire_flags::kStub)) &&
               !pair_marks.active()) {
      net->flags2 |= net_flags::kStubTreeMarking;
      select_stub_marking(from, to, connection, net);
    } else {
      mark_both_sides(net, from, to, connection, tj_a, tj_b, term_only, wires);
    }
  }
  seed_deferred_probes();
  pair_marks.liftReach();
  pair_marks.via_wanted = false;
  return maze_marks.result;
}
