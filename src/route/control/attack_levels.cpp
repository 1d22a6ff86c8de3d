/*
 * Rates how complete the routing is, from 0 to 100, and turns that rating, the phase and stage of
 * the pass and the troubles of a connection into the levels, window margin and costs of one
 * attempt. The readers and deadlock_setup fill attempt_config for the pass. The per-attempt
 * functions then write to the shared route_attempt, route_costs and maze. Their order matters:
 * dynamic_costing reads the deadlock level, may replace a length cost that set_attempt_via_costs
 * zeroed, and for stub wires clears the levels set_attempt_levels chose.
 */
#include "route/control/attack_levels.h"

#include "checks/routing_status.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/control/length_routing.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/control/routing_params.h"
#include "route/global/groute_model.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "runtime/assertions.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "database/route_control.h"
#include "database/rule_record.h"
#include "runtime/run_flags.h"
#include "rules/program_settings.h"

attempt_settings attempt_config;

namespace {

attack_counts counts;
// Not reset here, so noDiagRoute is said at most once per run, however many passes drop the
// diagonal mode.
bool diag_warned = false;
int dynamic_trace_count = 0;

// A setting, or the fallback when it is unset (negative).
int setting_or(const char* name, int fallback) {
  const int v = get_ctrl_value(name);
  return v < 0 ? fallback : v;
}

// With nothing selected in the design, every wire passes.
bool wire_selected_for_routing(const wire_typ* w, bool selection) { return !selection || w->isSelected(); }

bool attack_any_wire_selected() {
  net_iter it;
  for (net_typ* n = it.first(false); n; n = it.next())
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->isSelected()) return true;
  return false;
}

// A cost at or above kForbidCost is kept whole, since halving it could make a forbidden move
// affordable.
int32_t half_below_forbid(int32_t cost) { return cost < kForbidCost ? cost / 2 : cost; }

// A cost the user set for the passes: an absolute value, or a percentage.
bool user_cost_given(double absolute, double percent) { return absolute >= 0 || percent > 0; }

}  // namespace

const attack_counts& last_attack_counts() { return counts; }

// Starts from zero on each call, so it can be repeated at any time; it reads the check marks as
// the last check left them.
int attack_level_setup() {
  counts = {};
  const bool selection = attack_any_wire_selected();
  net_iter it;
  for (net_typ* n = it.first(false); n; n = it.next()) {
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || (w->attributes & wire_attr::kFanout)) continue;
      if (w->fixed() || wire_is_degenerate(w)) continue;
      if (!wire_selected_for_routing(w, selection)) continue;
      ++counts.counted;
      // A wire without shapes has nothing to conflict, so it lowers the level once, as unrouted.
      if (!w->shape) {
        ++counts.unrouted;
        continue;
      }
      // Stand-in until the passes route no worse for counting every shape
      // the last check marked (a conflict or a coupling mark): a wiring
      // shape counts here once it meets four others or more.  Counted so,
      // the level stays lower: the initial passes hand over to
      // conflict reduction later and its passes share, push and muscle
      // later; over four seeds of the corpus table (route 25,
      // clean 2) unrouted went 1250 -> 1248 but conflicts 667 -> 703 (worse
      // on three of the four seeds), with printed conflicts then off the
      // oracle's on two boards.
      for (const shape_typ* s = w->shape; s; s = s->next)
        if ((s->check_marks >> 4) > 3) ++counts.conflicting_shapes;
    }
    // Terminal shapes count from the first mark, and the selection does not filter them.
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      for (const shape_typ* s = t->shape; s; s = s->next)
        if ((s->check_marks >> 4) != 0) ++counts.conflicting_shapes;
  }
  // A design with no wire to count is rated complete.
  int level = 100;
  // One wire can add several conflicting shapes, so the difference may go below zero and is held
  // at 0. With 40 counted, 6 unrouted and 4 conflicting shapes the level is 30 * 100 / 40 = 75.
  if (counts.counted > 0)
    level = std::max(0, (counts.counted - counts.unrouted - counts.conflicting_shapes) * 100 / counts.counted);
  const int fixed = get_ctrl_value("attack_level");
  // A setting outside 1 to 99 leaves the computed level; the counts are kept either way.
  if (fixed >= 1 && fixed <= 99) level = fixed;
  route_attempt.attack_level = level;
  route_params.unrouted_count = counts.unrouted;
  return level;
}

// The status report and the routing summary refresh the level before they
// are written.
void install_attack_level_hook() {
  status_attack_level_hook = [] { attack_level_setup(); };
}

void read_attempt_settings() {
  attempt_settings& c = attempt_config;
  c.inspect_fail = get_ctrl_value("inspect_fail");
  c.use_far_via = get_ctrl_value("use_far_via");
  c.inspect_pass = get_ctrl_value("inspect_pass");
  // Not a setting: each read puts it back to -1.
  c.inspect_wire = -1;
  c.reform_maze = get_ctrl_value("reform_maze");
  c.reform_pass = get_ctrl_value("reform_pass");
  c.escape_limit = setting_or("escape_limit", is_ic_mode() ? pseudo_inch / 10 : pseudo_inch / 4);
  c.stretching = get_ctrl_value("stretching");
  c.widening = get_ctrl_value("widening");
  c.use_new_envelope = get_ctrl_value("use_new_envelope");
  c.enlarge_term = get_ctrl_value("enlarge_term");
  // An unset (negative) value becomes 0 here and for crossing_allowed, while most other fields
  // keep the negative value to show that nothing was set.
  c.soft_fence = std::max(0, get_ctrl_value("soft_fence"));
  c.crossing_allowed = std::max(0, get_ctrl_value("crossing_allowed"));
  c.always_diag = get_ctrl_value("always_diag");
  read_maze_space_settings();
}

// Looks at the stored setting, so it can be true while attempt_config.diagonal_mode is 0 for the
// pass.
bool diagonal_routing_requested() { return settings.diagonal_mode > 0; }

void read_route_direction_settings() {
  attempt_settings& c = attempt_config;
  c.short_cut = get_ctrl_value("do_short_cut") > 0;
  // The mode is what "set diagonal_mode" or "set route_diagonal" stored;
  // the maze search, the track assignment and push and shove see it only
  // through the route control, so a pass that drops it routes orthogonally.
  const int mode = std::max(0, settings.diagonal_mode);
  // Modes 1 and 3 hold only in phase 3, so the phase must be set before this is called. Mode 1 in
  // phase 2 gives 0 and the warning; mode 2 passes in any phase. The setting itself is untouched,
  // so a later read in phase 3 finds it again.
  if ((mode != 1 && mode != 3) || route_attempt.phase == 3) {
    c.diagonal_mode = mode;
  } else {
    c.diagonal_mode = 0;
    if (!diag_warned) emit_message("noDiagRoute");
    diag_warned = true;
  }
  route_control.route_diagonal = c.diagonal_mode;
  route_control.diagonal_routing = c.diagonal_mode != 0;
  c.limit_slant_diag = settings.limit_slant_diag_layer;
  c.limit_slant_hv = settings.limit_slant_hv_layer;
  c.slant_third = false;
}

void deadlock_setup(int pass_conflicts) {
  attempt_settings& c = attempt_config;
  const int stage = route_params.pass_stage;
  // Cleared before the tests, so an early return leaves deadlock breaking off instead of keeping
  // the last pass's values.
  c.deadlock_level = 0;
  c.deadlock_depth = 0;
  if (route_attempt.phase != 2 || route_attempt.attack_level < 50 || (stage != 7 && stage != 9)) return;
  if (pass_conflicts < 1 || pass_conflicts > 200 || get_ctrl_value("deadlock") == 0) return;
  // Whole increments contained in the cycle cost; a zero increment gives 0 and avoids the
  // division.
  const int b = route_costs.cycle_increment > 0 ? route_costs.cycle_cost / route_costs.cycle_increment : 0;
  c.deadlock_level = 1;
  // The depth shrinks as the stage and the cycle cost grow: stage 7 gives 2 with b = 0 and 0 with
  // b = 3, stage 9 gives 1 with b = 0. The level stays 1 even at depth 0.
  c.deadlock_depth = std::max(std::max(0, 1 - b), 9 - stage - b);
}

// A setting of 0 or more wins, so 0 turns it off in every phase; the defaults apply only when it
// is unset.
int uncross_value() {
  const int v = get_ctrl_value("uncross");
  if (v >= 0) return v;
  if (route_attempt.phase == 1) return 8;
  if (route_attempt.phase == 2) return route_params.pass_stage == 8 ? 24 : 8;
  return 0;
}

// Unset counts as off, and the cycle limit applies to phase 2 only.
bool dloop_wanted(int cycle) {
  if (get_ctrl_value("dloop") <= 0) return false;
  const int stage = route_params.pass_stage;
  return (route_attempt.phase == 1 && stage == 3) || (route_attempt.phase == 2 && stage == 8 && cycle <= 2);
}

void clear_attempt_options() {
  route_attempt.share_level = route_attempt.aside_level = route_attempt.plow_level = 0;
  route_attempt.push_request = 0;
  route_attempt.attempt_mode = 1;
}

void set_push_request(int request) { route_attempt.push_request = request; }

void set_attempt_via_costs(const term_typ* from, const term_typ* to) {
  // Ends more than two pseudo_inch apart, measured along the axes, pay nothing for length. The
  // sums are 64-bit so that distant coordinates cannot overflow.
  if (from && to && std::llabs(static_cast<long long>(from->x) - to->x) + std::llabs(static_cast<long long>(from->y) - to->y) >
                        2LL * pseudo_inch)
    route_costs.per_unit_length = 0.0;
  // Reset each time, so a value from the previous connection cannot carry over; -1 stays unless
  // the attempt starts at an SMD terminal and vias are allowed.
  route_costs.first_smd_via = -1;
  if (route_costs.via < kForbidCost && from && from->node() == SMD) {
    const bool power = from->net() && from->net()->isPower();
    // Only a net that is not power, in phase 3, gets half the via cost; all others pay the price
    // of a bend.
    route_costs.first_smd_via = power || route_attempt.phase != 3 ? route_costs.bend : route_costs.via / 2;
  }
}

void apply_attack_margin(wire_typ* connection, int conflict_level, int crossings, int clearances, bool troubled,
                         bool unrouted_at_start, int32_t margin_limit) {
  net_typ* net = connection ? connection->net() : nullptr;
  if (net && net->isPower()) {
    if (troubled && unrouted_at_start) extend_window_to_linked_terminal(connection);
  } else if (net && route_attempt.push_request && (crossings > 0 || clearances > 0)) {
    // A connection in a component's pin order reaches only as far as the
    // terminals its guide is joined to; any other takes in the whole net.
    const guide_typ* g = connection->guide;
    if (!g || !(g->flags & guide_flags::kComponentOrder) || (connection->attempt_flags & wire_attempt_bits::kMade))
      extend_window_by_net_shapes(net);
    else
      extend_window_by_connected_terms(connection);
  }
  // Trouble is tested first, so it doubles the margin even at conflict level 0. Levels 1 to 7
  // without trouble leave the margin alone, and the doubling is not held to margin_limit.
  if (troubled || conflict_level > 7) route_attempt.default_margin *= 2;
  else if (conflict_level == 0) route_attempt.default_margin = margin_limit;
  if (route_attempt.trunk_mode & (2 | 4)) {
    const box_typ& b = maze.sourceBBox;
    // An inverted box is empty; it is reported and the window stays as it was.
    if (b.xlo > b.xhi || b.ylo > b.yhi) {
      report_expected_not_true("src/rtr/rtr_automaze", __LINE__, "maze.sourceBBox != NULL");
    } else {
      maze.xmin = std::min(maze.xmin, b.xlo), maze.ymin = std::min(maze.ymin, b.ylo);
      maze.xmax = std::max(maze.xmax, b.xhi), maze.ymax = std::max(maze.ymax, b.yhi);
    }
  }
}

void set_attempt_levels(int share, int aside, int sharing_setting, int aside_setting, int plow_setting,
                        int conflict_level, bool troubled, bool last_pass) {
  const int f = conflict_level, attack = route_attempt.attack_level, stage = route_params.pass_stage;
  // The nearer the design is to completion, the fewer conflicts make a connection hard: level 2 is
  // enough at attack 95, level 3 is needed at attack 85, level 4 at attack 80.
  const bool hard = f > 3 || troubled || (attack > 90 && f > 1) || (attack > 80 && f > 2);
  int share_level = sharing_setting;
  // A setting of 0 or more is taken as it is, past all the rules below.
  if (sharing_setting < 0) {
    share_level = share;
    if (route_attempt.phase == 2 && !last_pass && (f > 0 || troubled) && hard) share_level = 3;
    // Comes after the raise to 3, so a troubled wire at conflict level 0 still ends at 0 unless a
    // push is requested.
    if (f == 0 && !route_attempt.push_request) share_level = 0;
  }
  int aside_level = aside_setting;
  bool aside_default = false;
  if (aside_setting < 0) {
    aside_level = aside;
    aside_default = true;
    if (!last_pass && (f > 0 || troubled)) {
      if ((route_attempt.phase == 2 && hard) || (route_attempt.phase == 1 && (troubled || (f > 2 && stage > 2))))
        aside_level = 2;
    }
  }
  int plow = 0;
  // A positive setting forces plow 2 and drops only a default aside level; one the user set stays
  // beside it. With both unset, the aside level moves over to plow, so 2 and 0 become 0 and 2. A
  // plow setting of 0 keeps aside alone.
  if (plow_setting > 0) {
    plow = 2;
    if (aside_default) aside_level = 0;
  } else if (plow_setting < 0 && aside_setting < 0) {
    plow = aside_level;
    aside_level = 0;
  }
  if (route_attempt.crossings_forbidden) aside_level = plow = 0;
  route_attempt.share_level = share_level;
  route_attempt.aside_level = aside_level;
  route_attempt.plow_level = plow;
}

void dynamic_costing(wire_typ* connection, bool troubled, bool unrouted_at_start, int mode, int crossings,
                     int clearances, bool had_no_wiring) {
  route_cost_table& c = route_costs;
  net_typ* net = connection ? connection->net() : nullptr;
  // Divisor for the costs per unit of length, never zero.
  const double inch = pseudo_inch > 0 ? pseudo_inch : 1;
  if (net && net->isPower()) {
    // What the user gave for the passes (cost or tax) stands as given.
    if (!user_cost_given(user_costs.tjvia, user_taxes.tjvia)) c.tjoint_via = std::max(c.tjoint_via, c.via);
    // Follows the tjoint_via step because it builds on its result: with via 50 and tjoint_via 30,
    // tjoint_via becomes 50 and tjoint_wire at least 100.
    if (!user_cost_given(user_costs.tjwire, user_taxes.tjwire))
      c.tjoint_wire = std::max(c.tjoint_wire, 2 * c.tjoint_via);
    if (c.per_unit_length <= 0.0 && !user_cost_given(user_costs.distance, user_taxes.distance))
      c.per_unit_length = (is_ic_mode() ? 0.2 : 20.0) / inch;
  }
  if (net && net->own_rule && net->own_rule->priority > 10) {
    c.move_away *= 4;
    c.extra_away = c.move_away / inch;
  }
  if (unrouted_at_start && (troubled || get_ctrl_value("fence_keepout") > 0)) {
    c.crossing = half_below_forbid(c.crossing);
    c.wire_to_via_clearance = half_below_forbid(c.wire_to_via_clearance);
    c.extra_away /= 2;
  }
  // The connection is already routed without violations, so a new path should not buy any: pushing
  // costs nothing and violations cost at least 1024. This cannot meet the halving above, which
  // needs a connection unrouted at the start.
  if (crossings == 0 && clearances == 0 && !unrouted_at_start && !route_attempt.push_request &&
      !connection_over_maximum()) {
    c.push = 0;
    c.crossing = std::max(c.crossing, 1024);
    c.wire_to_via_clearance = std::max(c.wire_to_via_clearance, 1024);
    c.via_to_wire_clearance = std::max(c.via_to_wire_clearance, 1024);
  }
  if (route_attempt.global_path) {
    c.per_unit_length = 0.0;
    // A via profile chosen for board global routing ("gr_pcb_ivia") keeps
    // the via cost of the pass: the global paths were found with it in mind.
    if (groute.application != 10 || get_ctrl_value("gr_pcb_ivia") < 0) c.via = std::min(c.via, 2 * c.bend);
    // Uses the crossing and clearance costs after any halving above, so push never costs more than
    // the cheaper violation.
    if (troubled || unrouted_at_start) c.push = std::min(c.crossing, c.wire_to_via_clearance);
  }
  if (route_attempt.phase == 2 && mode == 0 && attempt_config.deadlock_level == 0) {
    // Keeps as many violations as the old wiring had below the forbidden cost in total: 2
    // crossings and 1 clearance give a quarter of kForbidCost each, three quarters together. The
    // added 1 also prevents a division by zero.
    const int32_t cap = kForbidCost / (crossings + clearances + (had_no_wiring ? 1 : 0) + 1);
    if (cap < c.crossing) {
      if (trace_output_on && dynamic_trace_count++ < 5)
        out_printf("## Dynamic costing for wire on net %s (%d->%d) [%d %d %d]\n", net_name(net), c.crossing, cap,
                   crossings, clearances, had_no_wiring ? 1 : 0);
      c.crossing = cap;
      c.parallel = std::min(c.parallel, cap);
      c.tandem = std::min(c.tandem, cap);
      c.wire_to_via_clearance = std::min(c.wire_to_via_clearance, cap);
      c.via_to_wire_clearance = std::min(c.via_to_wire_clearance, cap);
      // Excess may exceed the cap by at least 100: a cap of 40 allows 140, a cap of 300 allows
      // 600.
      c.excess = std::min(c.excess, cap + std::max(cap, 100));
    }
  }
  // After the cap, which would otherwise make crossings affordable again.
  if (route_attempt.crossings_forbidden) c.crossing = kForbidCost;
  // Last, because a stub wire with two different ends replaces the costs worked out above with its
  // own fixed set and gives up sharing, pushing aside and plowing.
  if (connection && connection->shieldKind() == StubWire && connection->from != connection->to) {
    c.crossing = c.wire_to_via_clearance = c.via_to_wire_clearance = kForbidCost;
    c.move_away = 100;
    c.via = 100;
    c.narrow_probe = 0;
    c.off_center = 3;
    c.bend = 2;
    c.excess = 2;
    c.probe = 1;
    c.random_range = 0;
    route_attempt.share_level = route_attempt.aside_level = route_attempt.plow_level = 0;
    route_attempt.pair_routing = false;
    c.extra_away = 25.0 / inch;
  }
}
