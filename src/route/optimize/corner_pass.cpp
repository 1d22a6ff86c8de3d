// The corner pass of the "miter" and "recorner" commands: the per-wire
// corner entry over every wire in stages (round corners, pin exits, jog
// slants, corner mitres over shrinking sizes), then mitre growth and the
// moving of pin-exit mitres to the pads.
#include <algorithm>

#include "checks/conflict_check.h"
#include "database/figures/fences.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/pair_hugging.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "route/control/routing_params.h"
#include "route/optimize/corners.h"
#include "route/optimize/criticize.h"
#include "route/optimize/pour_guard.h"
#include "route/optimize/tjunctions.h"
#include "route/push/notch_removal.h"
#include "route/push/pair_jogs.h"
#include "route/push/unbend.h"
#include "route/control/length_limits.h"
#include "rules/constraints.h"
#include "rules/elongation.h"
#include "rules/method_rules.h"
#include "runtime/controls.h"
#include "runtime/event_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "runtime/variables.h"
#include "selection/selection.h"

namespace {

constexpr int kCornerMitringKind = 5;
constexpr int kPlainPassKind = 3;
constexpr double kCornerHalfRoot2 = 0.7071067811865475;

// The user's stop; routing's complete request leaves the pass to run.
bool corner_pass_stop_requested() { return route_attempt.stop_request == kStopRequested; }

// Deleted, fixed and unrouted wires are left alone, so are wires that do
// not lie in one fence area, and while anything is selected every wire
// that is not.
bool wire_skipped(const wire_typ* w, bool selection) {
  if (w->state() == WIRE_DELETED || w->fixed() || !w->shape || !wire_in_one_fence_area(w)) return true;
  return selection && !w->isSelected();
}

// The width bound holds a wire's corners to its own width where larger
// ones would undo what was asked of it: a shield wire's gap to what it
// shields, a length the elongation built on purpose, the rules of a region
// it runs through.
bool width_bound_for(const wire_typ* w) {
  if (w->shieldKind() != NoShield) return true;
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (s->lengthen()) return true;
  return find_rule_region(w, nullptr) != 0;
}

void set_status(const char* name, int value) { gui_set_variable_int(name, value); }

// Calls fn for every wire the pass may change; false when the user stopped.
template <typename Fn>
bool for_each_pass_wire(bool selection, Fn fn) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->fixed()) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (!wire_skipped(w, selection)) fn(w);
    process_pending_events();
    if (corner_pass_stop_requested()) return false;
  }
  return true;
}

int32_t smallest_layer_size() {
  int32_t smallest = -1;
  for (int l = 1; l <= design_layer_count; ++l) {
    const int32_t v = static_cast<int32_t>(layer_route(l).wire_width * kCornerHalfRoot2);
    if (v > 0 && (smallest < 0 || v < smallest)) smallest = v;
  }
  return smallest > 0 ? smallest : 1;
}

// The growth passes after the bend sizes; false when the user stopped.
bool grow_passes(int32_t step, pour_guard& guard) {
  corner_unit_state& state = corner_state();
  const bool selection = any_wire_selected() || any_net_selected();
  set_status("total_pass", state.pass_count);
  set_status("reroute_wire", 0);
  const int passes = state.pass_count - 1;
  for (int i = 0, number = 2; i < passes; ++i, ++number) {
    set_status("current_wire", 0);
    set_status("route_pass", number);
    if (state.start_size < state.smallest_size) break;
    int grown = 0;
    for (int32_t size = state.start_size;; size = std::max(size - step, state.smallest_size)) {
      const bool going = for_each_pass_wire(selection, [&](wire_typ* w) {
        if (dp_conn_paired(w)) return;
        state.zoned = true;
        set_rules_for_wire(w);
        grown += guard.guarded(w, [&] { return grow_mitres(w, size); });
        set_status("current_wire", grown);
      });
      if (!going) return false;
      if (size == state.smallest_size || step <= 0) break;
    }
    state.changed_wires += grown;
    if (grown == 0) break;
  }
  // Then the jogs the sizes' steps could not meet: diagonal, a short
  // straight piece, the same diagonal again.  Apart from the growth above,
  // so that a jog whose taking-up is taken back (it would part copper the
  // wire joins by overlap) takes no other mitre's growth back with it.
  state.taking_jogs = true;
  int taken = 0;
  const bool going = for_each_pass_wire(selection, [&](wire_typ* w) {
    if (dp_conn_paired(w)) return;
    state.zoned = true;
    set_rules_for_wire(w);
    taken += guard.guarded(w, [&] { return grow_mitres(w, state.start_size); });
  });
  state.taking_jogs = false;
  state.changed_wires += taken;
  return going;
}

// The bend stage leaves the members of a pair alone, since one member
// straightened alone would step away from its partner; their jogs go here,
// on both members together.
void remove_jogs_of_pairs(pour_guard& guard) {
  corner_unit_state& state = corner_state();
  const bool selection = any_wire_selected() || any_net_selected();
  for_each_pass_wire(selection, [&](wire_typ* w) {
    if (!dp_conn_paired(w)) return;
    wire_typ* partner = find_hug_pair_wire(w);
    if (!partner) return;
    set_rules_for_wire(w);
    state.changed_wires += guard.guarded({w, partner}, [&] { return remove_pair_diagonal_jogs(w); });
  });
}

}  // namespace

int corner_pass_sweeps(pour_guard& guard) {
  corner_unit_state& state = corner_state();
  // Exits that leave a pad together are one piece before any corner of
  // theirs is cut.
  merge_parallel_exits_all();
  const int limit = state.mode == corner_mode::kPinExits ? 5 : 10;
  set_status("total_pass", state.pass_count);
  set_status("route_pass", 1);
  set_status("reroute_wire", 0);
  set_status("current_wire", state.changed_wires);
  const bool selection = any_wire_selected() || any_net_selected();
  int total = 0;
  for (int sweep = 1; sweep <= limit; ++sweep) {
    int changes = 0;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      if (n->fixed()) continue;
      const int before = changes;
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (wire_skipped(w, selection)) continue;
        set_rules_for_wire(w);
        changes += guard.guarded(w, [&] { return corner_wire(w, true, width_bound_for(w), state.current_size); });
      }
      if (changes != before) set_status("current_wire", state.changed_wires + total + changes);
      process_pending_events();
      if (corner_pass_stop_requested()) {
        state.changed_wires += total + changes;
        return state.changed_wires;
      }
    }
    if (changes == 0) break;
    if (log_level >= 2) out_printf("# pass=%d recorners=%d\n", sweep, changes);
    total += changes;
  }
  state.changed_wires += total;
  set_status("current_wire", state.changed_wires);
  return state.changed_wires;
}

namespace {

// One run of the stages; true when the wires it changed were lengthened
// again afterwards (mitres shorten a wire, which may take it below its
// minimum).
bool corner_pass_once(corner_unit_state& state) {
  router_pass_kind = kCornerMitringKind;
  const bool saved_criticize = criticize_in_progress();
  set_criticize_in_progress(true);
  state.changed_wires = 0;
  // Junctions out of the way of the corners, notches cut, bends taken out
  // (under length rules only the flips that keep a wire's length) and the
  // pad-exit jogs straightened first.  A junction slid along a branch
  // gives both other branches the length it takes from that one, so the
  // wiring grows by the slide until the corners it frees are cut: a pass
  // that cuts no corner in the open (jog slants or pin exits alone) leaves
  // the junctions where they are, or it would end with longer wiring than
  // it began with.
  if (state.start_size != -1 || state.round_radius != -1 || state.mode == corner_mode::kRound) untj_all_nets();
  state.changed_wires += remove_notches(10);
  state.changed_wires += unbend_wires_quietly(10, design_has_length_constraints());
  remove_pad_exit_jogs();
  // A corner cut may part a wire from copper of its own net that it joined
  // only by overlapping it (a pad it ran over, another wire along the same
  // line): such a cut is taken back.
  pour_guard guard(true);
  remove_jogs_of_pairs(guard);
  const int chosen = state.mode;
  const bool selection = any_wire_selected() || any_net_selected();
  bool pin_stage_ran = false;
  bool stopped = false;

  if (state.round_radius != -1 || chosen == corner_mode::kRound) {
    emit_message("conerToRound");
    state.mode = corner_mode::kRound;
    corner_pass_sweeps(guard);
    stopped = corner_pass_stop_requested();
  }
  if (!stopped && state.pin_limit != -1) {
    emit_message("orthoPinDiag");
    state.mode = corner_mode::kPinExits;
    corner_pass_sweeps(guard);
    stopped = corner_pass_stop_requested();
    pin_stage_ran = true;
    merge_parallel_exits_all();
    if (!stopped) {
      corner_pass_sweeps(guard);
      stopped = corner_pass_stop_requested();
    }
  }
  if (!stopped && state.slant_limit != -1) {
    emit_message("wireSegDiag");
    state.mode = corner_mode::kJogSlants;
    corner_pass_sweeps(guard);
    stopped = corner_pass_stop_requested();
  }
  if (!stopped && state.start_size != -1) {
    emit_message("orthcorToDiag");
    state.mode = corner_mode::kCornerMitres;
    if (!state.miter) {
      corner_pass_sweeps(guard);
      stopped = corner_pass_stop_requested();
    } else {
      if (state.smallest_size <= 0) state.smallest_size = smallest_layer_size();
      for (int32_t size = state.start_size; size >= state.smallest_size;) {
        state.current_size = size;
        corner_pass_sweeps(guard);
        if ((stopped = corner_pass_stop_requested())) break;
        if (size == state.smallest_size) break;
        size = std::max(size / 2, state.smallest_size);
      }
      state.current_size = kAutomaticCornerSize;
      const int32_t step = pseudo_inch / 200;
      if (!stopped && state.multi_pass) {
        stopped = !grow_passes(step, guard);
        for (int round = 0; round < 5 && !stopped && pin_stage_ran; ++round)
          stopped = !for_each_pass_wire(selection, [&](wire_typ* w) {
            if (dp_conn_paired(w)) return;
            state.zoned = true;
            state.changed_wires += guard.guarded(w, [&] {
              remiter_pin_exits(w, false);
              return state.changes;
            });
          });
        // Stand-in until push and shove can tidy a pair: paired wires keep
        // the corners the bend stage gave them.
      }
      // A miter straight after loading meets length rules not compiled yet
      // (the checks and the routing passes compile them when they first
      // ask); the windows of the shortening must be this wiring's.
      if (!stopped && method_limit_rules_defined()) incrementalOptimizeConstraints();
      if (!stopped)
        stopped = !for_each_pass_wire(selection, [&](wire_typ* w) {
          if (!dp_conn_paired(w) && (wire_constraint_mark_bits(w) & wire_constraint_marks::kInMax))
            guard.guarded(w, [&] {
              shorten_wire_by_mitres(w);
              return 0;
            });
        });
    }
  }

  state.changed_wires += unbend_wires_quietly(10, design_has_length_constraints());
  if (!stopped) remove_jogs_of_pairs(guard);
  remove_v_notches(1);
  emit_message("cornerChanged", format_int(state.changed_wires));
  remove_v_all();
  merge_parallel_exits_all();
  remove_orphan_shapes(0);
  set_criticize_in_progress(saved_criticize);
  // An unset setting reads -1 and so asks for the lengthening.
  if (state.changed_wires == 0 || get_ctrl_value("miter_elongate") == 0) return false;
  return lengthen_wires_by_min_length(0) > 0;
}

}  // namespace

void run_corner_pass() {
  corner_unit_state& state = corner_state();
  if (state.mode <= 0) return;
  const int chosen = state.mode;
  // The lengthening may leave new corners to mitre: the stages run once more.
  for (int rerun = 0; corner_pass_once(state) && rerun < 1; ++rerun) state.mode = chosen;
  router_pass_kind = kPlainPassKind;
  set_corner_mode(0, 0, 0, 0, 0, 0);
  check_all_conflicts(0);
}
