// The criticize pass: a fixed sequence of clean-up steps after routing,
// each followed by a chance for the user to stop; and the repair of wire
// ends that miss their terminals.
#include "route/optimize/criticize.h"

#include <vector>

#include "checks/check_state.h"
#include "database/figures/fences.h"
#include "database/ic/notch_rules.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/route_control.h"
#include "database/routing/router_state.h"
#include "database/shapes/shape_report.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/check_kinds.h"
#include "geometry/shape.h"
#include "route/cleanup/conflict_wiring.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/via_usage.h"
#include "route/cleanup/wire_end_shrink.h"
#include "route/control/length_limits.h"
#include "route/control/routing_params.h"
#include "route/control/wire_attempt.h"
#include "route/maze/path_drawing.h"
#include "route/optimize/grid_snap.h"
#include "route/optimize/via_array_fit.h"
#include "route/optimize/tjunctions.h"
#include "route/optimize/via_rotation.h"
#include "route/optimize/via_substitution.h"
#include "route/push/pin_exits.h"
#include "route/push/notch_removal.h"
#include "route/push/unbend.h"
#include "rules/program_settings.h"
#include "rules/routing_controls.h"
#include "runtime/controls.h"
#include "runtime/event_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "selection/selection.h"
#include "undo/undo.h"

namespace {

constexpr int kCleanPassKind = 3;
constexpr int kCriticizeMitringKind = 5;

bool in_progress = false;

// Lets pending input run; true when the user asked the router to stop.
// Routing that has nothing left to do (the complete request) is no stop:
// that is when the sequence has most to tidy.
bool poll_stop() {
  process_pending_events();
  return route_attempt.stop_request == kStopRequested;
}

// With diagonal routing in effect the steps may leave a path that no wire
// may take (an all-angle segment, a broken chain): such a wire is unrouted
// again, so that routing takes it up afresh.
void unroute_error_paths() {
  if (!route_control.diagonal_routing) return;
  const bool selection = any_wire_selected() || any_net_selected();
  static int reported = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->flags & net_flags::kSkip) continue;
    // A selected net holds wires routed since it was selected, which carry
    // no selection of their own.
    const bool net_selected = (n->flags & net_flags::kSelected) != 0;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || w->fixed() || wire_is_degenerate(w) || !w->shape) continue;
      if (selection && !net_selected && !w->isSelected()) continue;
      if (rtram_err_run_wire(w, false, true) == 0) continue;
      if (trace_output_on && reported++ < 50) out_printf("## Remove error path: criticize()\n");
      irtu_remove_wire_shapes(w, nullptr);
      w->shape = nullptr;
    }
  }
}

}  // namespace

void taper_all_wire_ends() {
  const bool selection = any_wire_selected() || any_net_selected();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->flags & net_flags::kSkip) continue;
    // Taken first: the pieces a taper splits off join the net's list.
    std::vector<wire_typ*> wires;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->shape && !w->fixed() && (!selection || w->isSelected()) &&
          wire_in_one_fence_area(w))
        wires.push_back(w);
    for (wire_typ* w : wires) {
      set_rules_for_wire(w);
      wire_typ* piece_from = nullptr;
      wire_typ* piece_to = nullptr;
      taper_wire_at_pins(w, &piece_from, &piece_to, route_attempt.phase == kPhaseClean, false);
    }
  }
}

bool criticize_in_progress() { return in_progress; }
void set_criticize_in_progress(bool on) { in_progress = on; }

void criticize(int via_check) {
  if (get_ctrl_value("critic") == 0) return;
  const bool saved = in_progress;
  in_progress = true;
  set_check_override(false);
  update_selection_counts();
  // A stop skips the rest of the sequence.
  const auto steps = [&] {
    remove_dangling_wires();
    if (poll_stop()) return;
    check_all_via_usage(via_check);
    if (poll_stop()) return;
    // After the corner passes (and under criticize-as-check, which wears
    // their kind) the vias keep their spans: routing may still need them.
    if (router_pass_kind != kCriticizeMitringKind) {
      substitute_buried_vias();
      if (poll_stop()) return;
    }
    tidy_all_nets();
    if (poll_stop()) return;
    remove_v_all();
    if (poll_stop()) return;
    remove_notches(10);
    if (poll_stop()) return;
    // Stand-in until the route passes end with the combined removal of
    // notches and bends, so that every pass starts from unbent wiring:
    // bends removed by the sequence at the end of the route passes sent
    // the passes after them other ways, into more conflicts on real
    // boards, so the sequence unbends only where no routing pass follows:
    // after routing, and at the end of the clean passes (the only place
    // the clean phase runs it, short of "critic_always").  Tried with the
    // sequence run at stages 5 and 10 and at the switch to conflict
    // reduction (route 25, clean 2), unbending, re-exiting and merging
    // exits there as well took the corpus from 223 to 247 conflicts
    // (StickHub 47 -> 61, EUC-VESC 75 -> 84, esp_hat 2/3 -> 4/6
    // unrouted/conflicts, vatx 0 -> 2).  Under length rules only the flips
    // that keep a wire's length are made.
    const bool unbend = !route_passes_running || route_attempt.phase == kPhaseClean;
    const bool keep_lengths = design_has_length_constraints();
    if (unbend) unbend_wires_quietly(10, keep_lengths);
    if (poll_stop()) return;
    remove_pad_exit_jogs();
    if (poll_stop()) return;
    // Stand-in until the route passes take re-shaped exits in their
    // stride: re-shaped at the ends of the route and clean passes, the
    // exits took longer wire and left more conflicts on real boards, so
    // they are re-shaped only when the sequence runs after routing, as the
    // bends are.
    if (unbend) re_exit_pins();
    if (poll_stop()) return;
    if (unbend) unbend_wires_quietly(10, keep_lengths);
    if (poll_stop()) return;
    // Wires leaving a terminal together are laid once in the clean phase
    // and after the corner passes.  Stand-in until the route passes can
    // start from merged exits: merged at the end of the route passes (the
    // corner passes' kind under criticize-as-check), the clean passes after
    // them took other ways, into more conflicts and unrouted connections on
    // real boards, so the route passes leave their exits doubled.
    const bool routing = route_passes_running && route_attempt.phase != kPhaseClean;
    if (route_attempt.phase == kPhaseClean || router_pass_kind == kCleanPassKind ||
        router_pass_kind == kCriticizeMitringKind) {
      if (!routing) merge_parallel_exits_all();
      if (router_pass_kind == kCriticizeMitringKind) router_pass_kind = kCleanPassKind;
      if (poll_stop()) return;
    }
    taper_all_wire_ends();
    // Stand-in until source-drain strapping can be enlarged: the IC
    // strapping keeps its size.
    if (poll_stop()) return;
    if (is_ic_mode() || microvia || get_ctrl_value("rotate_jumper_via") > 0) {
      rotate_and_offset_vias(true);
      if (poll_stop()) return;
    }
    merge_points_all_nets();
    if (poll_stop()) return;
    if (is_ic_mode()) {
      // Under same-net checking the cell's notches are closed where a wire
      // end can grow across them; fills are left to remove_notches.
      if (settings.critic_notches && (check_types.route & check_bit::kSameNet) && fill_ic_notches_hook)
        fill_ic_notches_hook(1, 1);
      if (poll_stop()) return;
      if (vias_have_long_pads()) narrow_stubs_in_via_pads();
      if (route_controls.shrink_wire) {
        if (poll_stop()) return;
        shrink_all_wires();
      }
    }
    snap_all_to_manufacturing_grid();
    adjust_all_wire_vias();
  };
  steps();
  unroute_error_paths();
  in_progress = saved;
}

bool fix_endpoint_mismatch(shape_typ* segment, term_typ* terminal, int end, bool fix) {
  int32_t& x = end == 0 ? segment->xpt : segment->xsize;
  int32_t& y = end == 0 ? segment->ypt : segment->ysize;
  bool fixed = false;
  if (fix) {
    if (x == terminal->x) {
      y = terminal->y;
      fixed = true;
    } else if (y == terminal->y) {
      x = terminal->x;
      fixed = true;
    }
    if (trace_output_on) {
      out_printf(fixed ? "## fixed mismatched path and term coordinate.\n"
                       : "## fail to fix mismatched path and term coordinate.\n");
      print_dbu_point(terminal->x, terminal->y, "\n");
      if (log_level >= 2) {
        print_shape_info(segment);
        out_printf("## Term ");
      }
    }
  }
  return fixed;
}

int check_wire_endpoints(bool fix) {
  int mismatched = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || !w->termFrom() || !w->termTo() || !w->shape) continue;
      shape_typ* first = w->shape;
      if (first->xpt != w->termFrom()->x || first->ypt != w->termFrom()->y) {
        ++mismatched;
        fix_endpoint_mismatch(first, w->termFrom(), 0, fix);
      }
      shape_typ* last = w->lastShape();
      if (last->xsize != w->termTo()->x || last->ysize != w->termTo()->y) {
        ++mismatched;
        fix_endpoint_mismatch(last, w->termTo(), 1, fix);
      }
    }
  return mismatched;
}
