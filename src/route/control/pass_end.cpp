#include "route/control/pass_end.h"
#include "route/control/shut_in_pins.h"

#include <ctime>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/corner_geometry.h"
#include "checks/crosstalk.h"
#include "checks/irdrop_analysis.h"
#include "checks/routing_status.h"
#include "database/net.h"
#include "database/rebuild.h"
#include "database/summary.h"
#include "database/wire.h"
#include "database/routing/islands.h"
#include "route/cleanup/net_continuity.h"
#include "route/cleanup/untangle_crossings.h"
#include "route/cleanup/net_islands.h"
#include "route/fanout/existing_escapes.h"
#include "route/control/attack_levels.h"
#include "database/pad_outlines.h"
#include "route/control/length_limits.h"
#include "route/control/pass_loop.h"
#include "route/control/router_trace.h"
#include "database/routing/router_state.h"
#include "route/control/routing_params.h"
#include "route/optimize/criticize.h"
#include "route/optimize/gate_protection.h"
#include "runtime/layout_mode.h"
#include "route/optimize/testpoints.h"
#include "route/optimize/padstack_reduction.h"
#include "route/control/route_words.h"
#include "runtime/controls.h"
#include "route/push/push_pass.h"
#include "route/push/reform.h"
#include "route/track/troute_pass.h"
#include "rules/elongation.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"
#include "runtime/shell_state.h"


void update_stop_request(int crossings, int clearances, int length, int crosstalk, int unrouted) {
  int& stop = route_attempt.stop_request;
  if (stop == 1) return;
  const bool left = crossings || clearances || length || crosstalk || unrouted;
  if (!left && route_attempt.phase != 3) stop = 2;
  else if (stop == 2 && left) stop = 0;
}

void finish_nets_after_pass() {
  const bool selected_only = any_wire_selected() || any_net_selected();
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (net->fixed()) continue;
    if (selected_only && !net_chosen_for_routing(net)) continue;
    if (power_cleanup_active) continue;
    if (!net->isPower()) check_net_continuity(net);
    verify_net_continuity("after pass", net, 1);
  }
}

namespace {

// The pass kind of the corner passes, as the checker and criticize read it.
constexpr int kPassEndMitringKind = 5;

// The clean-up after routing (dangling wires, unneeded vias, Vs, notches,
// pad-exit jogs, merged points) belongs where routing looks back on its
// wiring: when nothing is left to route, after the last pass, after a
// pass whose untangling or push moved wiring, or after every pass when the
// user sets "critic_always".  The ZAZudud clean-up keeps its wiring as it
// made it.
bool criticize_at_pass_end(bool last_pass, bool moved) {
  if (route_params.zazudud_cleanup) return false;
  // Stand-in until the conflict test of a single new segment counts
  // crosstalk: the sequence's notch cuts would undo the detours routing
  // took to keep coupled runs apart, so a design under crosstalk or noise
  // rules keeps its wiring as routed.
  compute_crosstalk_limits();
  const crosstalk_limits& coupling = current_crosstalk_limits();
  if (coupling.active() || coupling.noise_nets > 0) return false;
  // Stand-in until the passes after a criticize in the middle of
  // routing route no worse for it: every step of the sequence is there,
  // but run at stages 5 and 10 as well (route 25, clean 2) it left the
  // corpus with conflicts 221 -> 216 and vias 1228 -> 1207, yet
  // eeg_brainboardv1 went 3/34 -> 4/40 unrouted/conflicts, EUC-VESC 3 -> 4
  // unrouted, CM5_MINIMA_3 9 -> 10, DAC2020_bm11 14 -> 15, DAC2020_bm05
  // 0 -> 1 and esp_hat 1 -> 2 conflicts.  At stage 10 alone the corpus
  // kept 221 conflicts for 25 fewer vias, but StickHub went 49 -> 58 and
  // eeg and EUC-VESC one unrouted more; at stage 5 alone eeg went 34 -> 38.
  // So those stages pass it by.
  // Wiring the untangling or the push moved is looked at again: the moves
  // leave the notches and Vs of their detours behind.
  return route_attempt.stop_request == kStopComplete || last_pass || moved ||
         get_ctrl_value("critic_always") >= 1;
}

// The moves the untangling at a pass end may make: the "uncross" setting
// when the user set it.  Stand-in until the moves untangle without
// steering the later passes: unset, the setting is to give double
// crossings while routing starts and single crossings too once the
// converging passes reach budget 8, but so untangled at every pass end the
// later passes took other ways, into more conflicts on real boards (route
// 25, clean 2: eeg 46 -> 57, DAC2020_bm01 4 -> 8, bm05 0 -> 1, E3 3 -> 4,
// against PiBook 3 -> 0, EUC-VESC 84 -> 81, bm06 1 -> 0), so the passes
// leave their crossings to the rip-up unless the user asks.  Run at every
// pass end it also doubled DAC2020_bm04's time for the same result.  With
// the single crossings pushing aside what stands round the via it is still
// so (unrouted / vias / conflicts over the corpus 310 / 1242 / 89 left to
// the rip-up against 313 / 1222 / 99: eeg 12 -> 20, 59pct_keyboard 0 -> 5,
// EUC-VESC unrouted 3 -> 6, against PiBook 3 -> 0, E3 3 -> 1).
int pass_end_untangle_moves() {
  const int uncross = get_ctrl_value("uncross");
  return uncross >= 0 ? uncross : 0;
}

// With "reduce_padstack auto", routing that no longer converges gets the
// room of the reduced pads: the pads of every net are reduced once, and the
// passes after reduce each attempted net's.
void reduce_pads_when_stalled() {
  if (route_words.padstack_reduction != kPadReductionAuto) return;
  std::vector<int> conflicts;
  double completion = 100.0;
  for (const route_pass_record* r = command_first_pass_record; r; r = r->next) {
    if (r->pass_kind != kKindRoute) conflicts.clear();
    else conflicts.push_back(r->conflicts());
    completion = r->completion;
  }
  if (pad_reduction_stalled(conflicts, completion, count_connections())) reduce_all_padstacks();
}

// Whether the command ends on this pass, so that the figures it prints are
// the ones the command leaves: the last pass, a stop, an empty list, and a
// pass after which the driver leaves every pass still to come out (a route
// pass that attempted nothing and left no conflict, a clean pass that left
// the wiring as it found it).
bool command_ends_on_pass(bool last_pass, int mode, const route_pass_record* record) {
  const pass_loop_state& p = pass_state;
  if (last_pass || route_attempt.stop_request != kStopNone || p.connections == 0) return true;
  if (route_attempt.phase == kPhaseClean) return p.clean_start && current_wiring_outline() == *p.clean_start;
  if (mode == 2 || router_pass_kind == kKindFilter) return false;
  return idle_passes_after(p.passes_left, conflict_cross_total, conflict_clear_total, record->crosstalk,
                           record->length_violations) >= p.passes_left;
}

}  // namespace

route_pass_record* finish_routing_pass(int mode, bool push_after, bool criticize_as_check, bool last_pass, bool small_pass) {
  const pass_loop_state& p = pass_state;
  if (trace_output_on)
    out_printf("## budget %d share %d deadlock %d\n", route_params.pass_stage, route_attempt.share_level,
               attempt_config.deadlock_level);
  const long end_time = static_cast<long>(std::time(nullptr));
  route_pass_record* record = &route_status;
  // Stand-in until into-vias,
  // untangling, widening, stretching and the length push are built: the
  // pass end checks, pushes, criticizes, counts and reports.  The untangling of the crossings a pass leaves runs only
  // when the user sets uncross (pass_end_untangle_moves says why).
  // The check leaves its counts in the current pass record: here the route
  // status, from which the pass's record is made below.
  // An escape via the pass left joined on one layer only escapes nothing
  // any more: it is no via the board needs.
  if (route_params.fanout_passes == 0) refresh_fanout_marks();
  finish_nets_after_pass();
  reduce_pads_when_stalled();
  if (attempt_config.reform_pass > 0 && route_attempt.phase == kPhaseInitial) reform_conflicts(0);
  // Stand-in until the route passes can take straighter wiring in their
  // stride (the push after every pass, a whole criticize sequence): the
  // combined removal of notches and bends that a pass ends on
  // (unbend_and_remove_notches) is not run here.  Run after every pass, it
  // sent the later passes other ways, into more conflicts and unrouted
  // connections on real boards (route 25, clean 2, once notch removal took
  // slanted notches: interf_u 3 -> 2, but complex_hierarchy 8 -> 11 and
  // DAC2020_bm05 0 -> 4).  Measured again over seeds 1 to 3 on the eleven
  // boards it moves (route 25, clean 2; unrouted/conflicts summed): after
  // every pass 51/550 -> 57/512 (StickHub 7 -> 10 unrouted on seed 2,
  // CM5_MINIMA_3 0 -> 2 on seed 1, EUC-VESC 76 -> 87 conflicts on seed 2);
  // notches alone after every pass and bends after the last 51/550 ->
  // 55/534; in the clean passes alone 51/550 unchanged, the sequence at the
  // last clean pass doing the same work.  None leaves fewer of both.
  elongate_after_route_pass();
  // Nets with an IR-drop rule take the widths their drops ask for before
  // the check counts what the pass left.
  if (irdrop_sizing_wanted()) irdrop_widen_in_pass();
  route_pass_record* const previous = current_pass_record;
  current_pass_record = record;
  check_all_conflicts(-1);
  // Wires of two nets left crossing on one layer are rewired apart where
  // the crossings allow it, so that the next pass starts with fewer of
  // them; the count then shows what is left.
  bool moved = false;
  if (!small_pass && conflict_cross_total > 0 && pass_end_untangle_moves() > 7 &&
      untangle_crossings(pass_end_untangle_moves()) > 0) {
    check_all_conflicts(-1);
    moved = true;
  }
  // The clearance conflicts the pass left are pushed apart where the
  // wiring can move; the counts then show what is left.  Every filter pass
  // pushes: what a push clears is not ripped up by the next one (route 25,
  // clean 2, filter 3 over the corpus: the same figures as a push after
  // the last filter pass alone, EUC-VESC with less debris).  Stand-in until
  // the pass end's other improvement steps are built: of the other runs
  // only the last pass pushes, since a push after every pass moved the
  // later passes onto other ways, and left more conflicts on some real
  // boards (route 25, clean 2, once the push tree bent wires round pads:
  // esp_hat 1 -> 0, but DAC2020_bm05 0 -> 3, CM5_MINIMA_3 10 -> 15,
  // StickHub 49 -> 59, interf_u 3 -> 4 with one connection unrouted).
  const bool push_now = last_pass || router_pass_kind == kKindFilter;
  // Where a pad's copper stands past the pieces the passes measure (a pad
  // turned off the axes), the wires too near that copper, and a wire end's
  // copper that lies in its own turned pad's box but off its copper, are on
  // the list of the user's check alone, which the push measures against the
  // copper: the push works from that list, as the shove word does, and the
  // router's own marks come back after it.  No pass after the last could
  // clear what only that check sees, so the last pass of a clean, and of a
  // route at any attack level, pushes so.
  const bool whole_list = push_now && !small_pass && !route_attempt.stop_request && largest_outline_gap > 0;
  if (whole_list) check_all_conflicts_asked(-1);
  const bool pushed = (push_after || whole_list) && push_now && !route_attempt.stop_request &&
                      conflict_clear_total > 0 && start_push(-1) > 0;
  if (pushed || whole_list) check_all_conflicts(-1);
  moved = moved || pushed;
  update_stop_request(conflict_cross_total, conflict_clear_total, record->length_violations, record->crosstalk,
                      count_unrouted());
  // Nets the pass finished get the test points their rules ask for (only
  // once the testpoint command has switched insertion on).
  testpoint_pass(false);
  if (is_ic_mode()) insert_gate_protection_pass();
  if (!small_pass && criticize_at_pass_end(last_pass, moved)) {
    // Under criticize-as-check the sequence sees the corner passes' kind,
    // so that it leaves the vias' spans alone and merges no exits.
    const int saved_kind = router_pass_kind;
    if (criticize_as_check) router_pass_kind = kPassEndMitringKind;
    criticize(1);
    router_pass_kind = saved_kind;
    // The sequence cuts notches and Vs, which may take a wire below the
    // minimum its length rule asks for: it is lengthened again.
    elongate_after_route_pass();
    check_all_conflicts(-1);
  }
  current_pass_record = previous;
  // A wide wire laid over a small pad of its net joins it, as the editor
  // and a read of the files see it: the connection to that pad is made.
  settle_covered_connections(false);
  // A net whose copper fell into pieces while its connections counted it
  // joined owes connections again: the count and the next pass see them.
  reopen_split_nets();
  // Whether the command ends here is read from the wiring the pass left,
  // before the closing steps below change it: a pass after which the
  // driver leaves the rest out closes the command as a last pass does.
  const bool ends_command = last_pass || route_attempt.stop_request != kStopNone ||
                            command_ends_on_pass(last_pass, mode, record);
  pass_state.ends_command = ends_command;
  // Poured nets are settled once the command's passes end, after their
  // reopening, which reads the planes and not the wires over their vias:
  // the figures printed then agree with the files written.
  if (ends_command) {
    // An escape left with its connections open leads nowhere once no pass
    // is left to route them: it goes before the figures are taken.
    if (route_params.fanout_passes == 0 && router_pass_kind != kKindAreaRoute)
      give_up_unrouted_escapes(connection_chosen_for_routing);
    // A via a pass laid over a wire of another island of its net, or a
    // wire laid over such a via, joins the two as copper: the connections
    // count them joined before the settling reads them.
    tie_vias_under_wires();
    settle_covered_connections(true);
    // The settling makes its bridges afresh from the copper as it is: a
    // bridge laid by the read or an earlier command over a wire that this
    // one laid again elsewhere goes, and the net it held joined owes its
    // connection again.
    reopen_split_nets();
    // The steps of one resolution step that rounding left at pads go before
    // the figures the command ends on are taken: the editor would take
    // each for a wire of its own.
    remove_rounding_steps_of_routed_wires();
    // The track router's completion ends here: its stubs and the pieces
    // of its partitioning go before the figures are taken, which were the
    // vias and open pieces the repair then removed.
    if (troute_completion_ends()) repair_after_completion();
  }
  const int vias = count_vias();
  const int unroutes = count_unrouted();
  update_stop_request(conflict_cross_total, conflict_clear_total, record->length_violations, record->crosstalk,
                      unroutes);
  attack_level_setup();
  update_stop_request(conflict_cross_total, conflict_clear_total, record->length_violations, record->crosstalk,
                      unroutes);
  // The checks between passes leave a wire's copper inside its own pad
  // unmeasured; the figures the run ends on are the board's as a check the
  // user asks for finds them, so that they agree with the files written.
  // The stop request keeps the router's own figures: no pass could mend
  // what only the whole measure sees.
  const bool stops_here = last_pass || route_attempt.stop_request;
  if (stops_here) {
    current_pass_record = record;
    check_all_conflicts_asked(-1);
    current_pass_record = previous;
  }
  check_counts shown;
  shown.crosstalk = record->crosstalk;
  shown.length_violations = record->length_violations;
  shown.polygon_conflicts = record->polygon_conflicts;
  // A pass after which the driver leaves the rest out ends the command as
  // well, and its figures are taken so too.  The driver decides on the
  // router's own counts, which the record keeps.
  if (!stops_here && ends_command) {
    current_pass_record = record;
    const check_counts routers = standing_check_counts();
    check_all_conflicts_asked(-1);
    shown = standing_check_counts();
    put_back_check_counts(routers);
    conflict_cross_reported = shown.cross_reported;
    conflict_clear_reported = shown.clear_reported;
    current_pass_record = previous;
  }
  if (!trace_output_on) {
    // The figures printed count pairs of objects, as the check the user
    // asks for does; the router's own weigh every piece.
    const int total = conflict_cross_reported + conflict_clear_reported + shown.crosstalk +
                      shown.length_violations + shown.polygon_conflicts;
    const std::string t = std::to_string(total), x = std::to_string(conflict_cross_reported),
                      c = std::to_string(conflict_clear_reported), k = std::to_string(shown.crosstalk),
                      l = std::to_string(shown.length_violations), g = std::to_string(shown.polygon_conflicts);
    emit_message("miscInfoAgain", t.c_str(), x.c_str(), c.c_str(), k.c_str(), l.c_str(), g.c_str());
  }
  emit_message("infoUnroutes", std::to_string(unroutes).c_str());
  emit_message("infoSuccFail", std::to_string(p.attempts).c_str(), std::to_string(p.successes).c_str(),
               std::to_string(p.failures).c_str(), std::to_string(vias).c_str());
  if (p.passed_over > 0) emit_message("infoPassedOver", std::to_string(p.passed_over).c_str());
  // What no pass can route is named once, where the passes end.
  if (last_pass && unroutes > 0) report_shut_in_connections();
  if (stop_requested) route_attempt.stop_request = 1;
  record->attempts = p.attempts;
  record->successes = p.successes;
  record->failed = p.failures;
  record->vias = record->total_vias = vias;
  record->pass_number = route_params.current_pass;
  record->stage = route_params.pass_stage;
  record->unroutes = unroutes;
  record->completion = percent_connected(unroutes, count_connections());
  record->crossovers = conflict_cross_total;
  record->clearances = conflict_clear_total;
  record->reported_crossovers = conflict_cross_reported;
  record->reported_clearances = conflict_clear_reported;
  record->attack_level = route_attempt.attack_level;
  record->uncross = p.uncross;
  record->current_wires = p.done;
  const int kind = route_attempt.phase == kPhaseClean ? kKindClean
                   : mode == 2                         ? kKindFilter
                   : route_params.area_routing         ? kKindAreaRoute
                                                       : kKindRoute;
  // The status file written now shows the board as this pass leaves it,
  // not as the last full summary found it.
  routing_summary& summary = route_summary();
  summary.unroutes = unroutes;
  summary.percent_connected = record->completion;
  route_pass_record* made = make_pass_stats(kind, p.start_time, end_time);
  trace_end_pass();
  write_status_file();
  return made;
}
