#include "route/control/pass_drivers.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/summary.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "database/wire_removal.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "output/wires_writer.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/net_continuity.h"
#include "route/cleanup/untangle_crossings.h"
#include "route/cleanup/via_usage.h"
#include "database/routing/net_merge.h"
#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "checks/routing_status.h"
#include "route/control/attack_levels.h"
#include "route/control/length_limits.h"
#include "checks/connection_order.h"
#include "route/control/pass_loop.h"
#include "database/routing/pass_stats.h"
#include "route/control/route_words.h"
#include "route/control/smart_route.h"
#include "route/global/groute_model.h"
#include "route/global/smart_grids.h"
#include "route/control/wiring_outline.h"
#include "route/control/route_costs.h"
#include "database/routing/guides.h"
#include "database/routing/router_state.h"
#include "route/control/routing_params.h"
#include "route/optimize/criticize.h"
#include "route/push/notch_removal.h"
#include "route/push/push_pass.h"
#include "route/push/unbend.h"
#include "runtime/messages.h"
#include "runtime/units.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_commands.h"
#include "route/fanout/fanout_pass.h"
#include "route/track/troute_state.h"
#include "route/push/shove.h"

int32_t best_save_score = 2147483647;
int32_t groute_convergence = 60;

namespace {

// The pass schedule, by stage (index 0 unused).
constexpr int16_t kInitialCrossing[6] = {0, 5, 10, 20, 40, 65};
constexpr int16_t kInitialClearance[6] = {0, 5, 10, 15, 25, 45};
constexpr int16_t kInitialVia[6] = {0, 35, 33, 30, 30, 30};
constexpr int16_t kInitialTurn[6] = {0, 40, 30, 20, 10, 5};
// Stages 6 to 10 at index 0 to 4.
constexpr int16_t kConvergeCrossing[5] = {110, 145, 160, 200, 250};
constexpr int16_t kConvergeClearance[5] = {80, 130, 160, 215, 280};
constexpr int16_t kConvergeMargin[5] = {6, 7, 8, 9, 10};
constexpr int16_t kFilterConflict[5] = {500, 750, 1000, 1500, 2048};
constexpr int16_t kFanoutCrossing[5] = {25, 50, 80, 110, 140};
constexpr int16_t kFanoutClearance[5] = {30, 60, 90, 100, 120};
constexpr int16_t kFanoutMargin[5] = {6, 7, 8, 9, 10};

int initial_index(int stage) { return std::clamp(stage, 1, 5); }
int converge_index(int stage) { return std::clamp(stage, 6, 10) - 6; }

void pass_message(const char* label, int i, int n) {
  emit_message("infoPassRoute", label, format_int(i), format_int(n));
}

// A connection that ended on a wire split it there; when that connection is
// routed again elsewhere, the two halves meet at a junction that holds
// nothing else.  Joined again there, a wire leaves the pass no more cut up
// than it came.  (Joined after every route pass as well, the routes of the
// later passes changed and real boards ended with more conflicts.)
void join_split_wires() {
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) merge_net_wiring(net, true);
}

void after_pass(bool repaint) {
  if (repaint) repaint_view(1);
  save_after_pass();
  if (smart_route_pass() != 0) route_attempt.stop_request = kStopRequested;
}

// The conflicts a filter pass takes, as a check finds them now.  The steps
// after a pass's own check may lay a wire's copper again (a via that joins
// nothing across layers becomes a junction point, split nets reopen), and
// the new copper carries no marks; and a check leaves a shape the kind bits
// of conflicts it no longer has.  So a wire still in conflict went untaken,
// and one clean for long was taken and routed again for nothing, on a
// board that had nothing to filter.
//
// Copper that makes no connection of its own is never attempted: a wire
// that joins a pad to itself, or one from a point inside the pad it leaves
// (a stub, or the last wire of a string whose junction point lies in the
// pad).  Where such copper is in conflict it goes, or the conflict would
// outlast every filter pass; the wires at a junction point inside the pad
// then end at the pad itself, which their copper reaches.
bool idle_copper(const wire_typ* w) {
  if (w->state() == WIRE_DELETED || !w->shape || w->fixed() || !w->termFrom()) return false;
  if (w->termFrom() != w->termTo()) {
    const touching_end touch = ends_touch(w->termFrom(), w->termTo());
    if (!touch) return false;
    // A via keeps its wires on the other layers.
    if (touch.term->node() != XYZ && touch.term->isVia()) {
      for (link_typ* l = const_cast<term_typ*>(touch.term)->rebuildLinks(); l; l = l->next) {
        const auto* other = static_cast<const wire_typ*>(l->item);
        if (other != w && other->state() != WIRE_DELETED) return false;
      }
    }
  }
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (s->check_marks >> 4) return true;
  return false;
}

void remove_idle_copper(wire_typ* w) {
  if (w->termFrom() != w->termTo()) {
    const touching_end touch = ends_touch(w->termFrom(), w->termTo());
    auto* point = const_cast<term_typ*>(touch.term);
    term_typ* pad = point == w->termFrom() ? w->termTo() : w->termFrom();
    if (point->node() == XYZ) replace_term(point, pad);
  }
  remove_wire_and_orphans_undoable(w);
}

void mark_filter_conflicts() {
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      for (shape_typ* s = w->shape; s; s = s->next) s->setCheckMarks(0);
  check_all_conflicts(-1);
  std::vector<wire_typ*> idle;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (idle_copper(w)) idle.push_back(w);
  for (wire_typ* w : idle)
    if (idle_copper(w)) remove_idle_copper(w);
}

// After pass a of n: the passes that would only repeat it are left out,
// and said so; the number left out.
int leave_out_idle_passes(int a, int n) {
  const int k = idle_passes_after(n - a);
  if (k > 0) emit_message("infoPassesLeftOut", format_int(a + 1), format_int(a + k));
  return k;
}

bool stop_after_pass(int passes_left) {
  return !route_work_list || route_attempt.stop_request != kStopNone || passes_left <= 0;
}

int conflicts_of(const route_pass_record* r, int previous) { return r ? r->conflicts() : previous; }

}  // namespace

void save_after_pass() {
  if (route_words.autosave) write_autosave_wires(route_words.autosave_name, 0);
  if (route_words.bestsave) save_best_wires();
}

void save_best_wires() {
  const route_pass_record* r = current_pass_record;
  if (!r) return;
  const int score =
      r->crossovers + r->clearances + r->crosstalk + r->length_violations + 2 * route_params.unrouted_count;
  if (score > best_save_score) return;
  best_save_score = score;
  write_autosave_wires(route_words.bestsave_name, 0);
}

bool auto_remove_decision() {
  const int setting = get_ctrl_value("auto_remove");
  if (setting == 0 || route_params.no_cross_mode) return false;
  const route_pass_record* r[5];
  for (int k = 0; k < 5; ++k) {
    r[k] = nth_last_pass_record(k);
    if (!r[k] || (r[k]->pass_kind != kKindRoute && r[k]->pass_kind != kKindAreaRoute)) return false;
  }
  double reduction = 0.0;
  for (int k = 0; k < 4; ++k) reduction += 1.0 - r[k]->conflicts() / (r[k + 1]->conflicts() + 0.001);
  if (reduction / 4.0 > 0.1) return false;
  long failures = 0, attempts = 0;
  for (const route_pass_record* p : r) {
    attempts += p->attempts;
    for (const failure_history_entry* e = p->failure_history; e; e = e->next)
      if (!(e->classification & (kFailureUsedUp | kFailureSuccess))) failures += e->count;
  }
  if (setting > 0 && attempts > 0 && setting < failures * 100 / attempts) return true;
  return failures / 5 >= 50;
}

bool groute_majority() {
  int listed = 0, with_path = 0;
  for (const wire_typ* w = first_netless_wire(); w; w = w->list_link) {
    ++listed;
    if (w->gpaths) ++with_path;
  }
  return listed * 8 / 10 < with_path;
}

// Stand-in until the rules check layer-set rules of wires: the layer-set
// clean-up deletes nothing, so no partial via is left to remove.
void remove_partial_end_vias() {}

void prepare_nets_for_pass() {
  // A net the check at the last pass end (or the path building of the
  // pass before) suspended has records the routers cannot trust: its
  // connections no longer span its terminals, or they point elsewhere.
  // Repaired here it is broken into connections again and routed with the
  // rest, not carried through every later pass as it broke.
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    if (net->flags & net_flags::kSuspended) repair_net(net, false);
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) build_super(net);
  setup_length_rules();
}

void route_passes(int* passes_done, int kind) {
  const int s = route_params.start_pass;
  if (s > 0 && s < 6) route_params.pass_stage = s;
  // The first passes keep strips free beside the pad rows of large
  // surface-mount parts, so that those pads can still escape once the
  // wiring round them fills in.
  // Stand-in until the strips leave no board of the corpus worse: unset,
  // "smd_guides" stands for 15 pads, but with strips round every part of
  // 15 pads (kept for the first pass, each part's connections free in its
  // own strips) eeg_brainboardv1 went 3 -> 4 unrouted and 46 -> 51
  // conflicts, CM5_MINIMA_3 22 -> 23 unrouted and PiBook_pibook 3 -> 4
  // conflicts, while four boards lost a conflict; so they are built only
  // when the user sets a pad count.
  if (route_params.pass_stage <= 1 && !is_ic_mode() && get_ctrl_value("smd_guides") > 0) build_smd_guides();
  route_passes_running = route_first_pass = true;
  const int n = route_params.pending_initial_passes;
  int previous = 0, target = 0;
  bool high_attack = false, groute_flag = false;
  for (int i = 1; i <= n; ++i) {
    if (i == route_params.layer_set_ignore_pass + 1) route_params.layer_set_cleanup_done = true;
    route_params.current_pass = i;
    pass_message("Start Route", i, n);
    ++*passes_done;
    // The seeding grid has spread the first wiring; the fourth pass on
    // already fits wiring between it on the finer grid.
    if (i == 4) smart_converge_grid();
    const int stage = initial_index(route_params.pass_stage);
    route_attempt.default_margin = route_params.pass_stage * (pseudo_inch / 10);
    reset_route_costs(route_costs);
    route_costs.crossing = route_params.no_cross_mode ? kForbidCost : kInitialCrossing[stage];
    route_costs.wire_to_via_clearance = kInitialClearance[stage];
    if (!is_ic_mode()) {
      route_costs.via = kInitialVia[stage];
      route_costs.wrong_way = route_costs.wrong_way2 = kInitialTurn[stage];
    }
    route_costs.extra_away = 10.0;
    route_costs.narrow_probe = 1;
    route_costs.random_range = route_params.pass_stage <= 3 ? 0 : 8;
    if (!is_ic_mode()) route_costs.off_center = route_costs.bend;
    set_route_costs();
    route_costs.via_to_wire_clearance = route_costs.wire_to_via_clearance;
    prepare_nets_for_pass();
    sort_and_delay_wires(false);
    if (i == 1 && kind == kKindRoute) {
      groute_flag = groute_majority();
      // Passes that follow global paths keep a band free round each long
      // row of pins, so that the rows' own connections can still leave.
      if (groute_flag) reserve_guides(1, master_resolution() / 20, 0);
      const int g = get_ctrl_value("groute_convergence");
      groute_convergence = g < 0 ? 60 : g;
    }
    if (route_attempt.attack_level >= 80) high_attack = true;
    const int aside = design_layer_count == 2 && !is_ic_mode() ? 2 : 0;
    const int mode = route_params.filter_passes < 0 ? 1 : 0;
    const route_pass_record* r = route_pass_loop(0, aside, mode, high_attack, false, n - i);
    const int c = conflicts_of(r, previous);
    ++route_params.pass_stage;
    if (!user_schedule.set && i == 1 && log_level >= 2)
      out_printf("# tough_level %d\n", 100 - route_attempt.attack_level);
    if (!user_schedule.set && i > 1) {
      char text[32];
      std::snprintf(text, sizeof text, "%7.4f", 1.0 - c / (previous + 0.001));
      emit_message("infoCflitRedu", text);
    }
    pass_message("End", i, n);
    troute_note_passes(1);
    if (i == 1) target = std::max(10, c / 10);
    previous = c;
    const int attack = route_attempt.attack_level;
    const bool to_converge = route_params.pass_stage > 5 || (c <= target && !route_params.layer_set_cleanup_done) ||
                             attack > 90 || (groute_flag && route_params.pass_stage > 3 && attack > groute_convergence);
    if (to_converge) {
      // Stand-in until the conflict-reduction passes route no worse for
      // starting from criticized wiring: every step of the sequence is
      // there, but run here (when passes remain) the passes after it took
      // other ways on real boards (route 25, clean 2: conflicts 221 -> 237
      // over the corpus, DAC2020_bm05 0 -> 4, DAC2020_bm04 0 -> 2, eeg 34 ->
      // 38, StickHub 49 -> 52, esp_hat 1 -> 3, EUC-VESC 86 -> 88, PiBook
      // 3 -> 4, DAC2020_bm01 4 -> 5, against CM5_MINIMA_3 24/9 -> 22/7
      // unrouted/conflicts), so no criticize runs at the switch.
      route_attempt.phase = kPhaseConverge;
      route_params.pass_stage = 6;
      route_params.layer_set_cleanup_armed = false;
    }
    after_pass(true);
    // The strips have done their work once the first pass has let the
    // pads out: kept through the later initial passes they held the rest
    // of the wiring off the rows, and same-net pins along a connector row
    // (CM5_MINIMA_3's M.2 supply pins) were left unjoined.
    if (i == 1) zone_smd_guides(false);
    const int left_out = leave_out_idle_passes(i, n);
    i += left_out;
    *passes_done += left_out;
    const bool stop = to_converge || stop_after_pass(n - i);
    route_first_pass = false;
    if (stop) break;
  }
  route_passes_running = route_first_pass = false;
  zone_smd_guides(false);
  if (groute_flag) reserve_guides(-1, 0, 0);
}

void route_passes_phase2(int passes_done) {
  int previous_conflicts = 100, previous_attack = -1;
  int s = route_params.start_pass;
  if (s >= 6) {
    while (s > 10) {
      s -= 5;
      route_costs.cycle_cost += route_costs.cycle_increment;
    }
    route_params.pass_stage = s;
  }
  if (route_params.pass_stage < 6 || route_params.pass_stage > 10) route_params.pass_stage = 6;
  route_passes_running = route_first_pass = true;
  const int n = route_params.route_passes;
  for (int a = passes_done + 1; a <= n; ++a) {
    route_params.current_pass = a;
    pass_message("Start Route", a, n);
    if (route_params.pass_stage > 10) route_params.pass_stage = 6;
    const bool remove = auto_remove_decision();
    const int mode = remove || route_params.filter_passes < 0 ? 1 : 0;
    route_costs.cycle_cost = std::min(route_costs.cycle_cost, remove ? 250 : 400);
    const int k = converge_index(route_params.pass_stage);
    route_attempt.default_margin = kConvergeMargin[k] * (pseudo_inch / 10);
    reset_route_costs(route_costs);
    const int cycle = route_costs.cycle_cost;
    route_costs.crossing = route_params.no_cross_mode ? kForbidCost : std::min(2048, kConvergeCrossing[k] + cycle);
    route_costs.wire_to_via_clearance = std::min(2048, kConvergeClearance[k] + cycle);
    route_costs.via = 25;
    route_costs.extra_away = route_costs.move_away;
    route_costs.narrow_probe = 2;
    const int attack = route_attempt.attack_level;
    // A chip assembly that the global router plans keeps its corridors to
    // itself: its passes do not muscle through.
    const bool muscle = groute.application != 1 && (previous_conflicts < 20 || attack > 97);
    const bool stalled = previous_attack >= attack;
    const bool tough = (stalled && attack >= 80) || muscle;
    int share = 0, aside = 0;
    if (attack > 45 || stalled) {
      share = 3;
      if (design_layer_count <= 2) aside = 1;
    }
    if (attack > 95 || tough) {
      route_costs.penalty_box = 20;
      if (design_layer_count <= 2) aside = 2;
    }
    if (attack > 92 || tough) route_costs.push = 35;
    if (route_params.pass_stage == 10) {
      share = aside = 0;
      route_costs.penalty_box = route_costs.push = 0;
    }
    // Stand-in until the search shoves the wiring it meets aside (prices a
    // push through a wire and plows the wire it jumped): muscle asks no
    // push.  A push request lets the
    // re-route of a connection without conflicts pay the pass's low
    // conflict costs, so that it may push through other wiring; the attempt
    // that takes the request then pushes the wires its new wiring came too
    // close to round it, and a connection whose old wiring was clean keeps
    // its new way only when that push leaves it clear of everything, else
    // the push is undone and the old wiring stays
    // (push_aside_clearing_wiring).  Bending them after the search, rather
    // than the search choosing where a push fits, still leaves more
    // conflicts on real boards than crossing that wiring.  Measured over the
    // whole corpus (route 25, clean 2) with muscle asking it: conflicts
    // 184 -> 203, unrouted 312 -> 313, no board better (DAC2020_bm01 4 -> 6,
    // bm04 0 -> 2, bm05 0 -> 2, bm11 14 -> 16, CM5_MINIMA_3 0 -> 2 and one
    // unrouted, complex_hierarchy 4 -> 6, Playground_E3 3 -> 6, wifi_pants
    // 0 -> 2), and up to 3.7 times the routing time (wifi_pants; bm04 3x);
    // with only the clean-or-undone push, none for connections already in
    // conflict, 184 -> 200 (bm06 and bm07 1 -> 0, bm01 4 -> 8).
    // Earlier forms measured alike: with the search's shoving
    // 233 -> 271; the request's costs alone, with no push after the attempt,
    // bm05 0 -> 3, esp_hat 1 -> 2.  What the passes leave is mostly copper
    // the push cannot move: wires of the rule's width entering pads of
    // fine-pitch parts beside other nets' pads, and crossings on boards of
    // one or two layers.
    set_push_request(0);
    shove_pass.muscle = muscle;
    shove_pass.cycle_position = route_params.pass_stage - 5;
    reset_shove_counters();
    set_route_costs();
    route_costs.via_to_wire_clearance = route_costs.wire_to_via_clearance;
    prepare_nets_for_pass();
    sort_and_delay_wires(false);
    if (trace_output_on)
      out_printf("## --->> sharing %d aside %d muscle %d push %d\n", share, aside, muscle ? 1 : 0,
                 route_costs.push > 0 ? 1 : 0);
    const route_pass_record* r = route_pass_loop(share, aside, mode, true, true, n - a);
    print_shove_counters();
    shove_pass = shove_pass_facts();
    if (route_params.pass_stage == 10) route_costs.cycle_cost += route_costs.cycle_increment;
    pass_message("End", a, n);
    troute_note_passes(1);
    previous_conflicts = conflicts_of(r, previous_conflicts);
    previous_attack = attack;
    after_pass(!power_cleanup_active);
    route_first_pass = false;
    a += leave_out_idle_passes(a, n);
    if (stop_after_pass(n - a)) break;
    ++route_params.pass_stage;
  }
  route_passes_running = route_first_pass = false;
}

void route_after_troute(int follow_level) {
  route_attempt.phase = kPhaseClean;
  route_params.pass_stage = 12;
  route_params.clean_passes = 1;
  pass_message("Start Route after Troute", 1, 1);
  reset_route_costs(route_costs);
  route_costs.per_unit_length = 5.0;
  route_costs.long_side = 10;
  route_costs.pin_exit = 100;
  route_costs.via = std::min(route_costs.via, 2 * route_costs.bend);
  route_costs.extra_away = 25.0;
  set_route_costs();
  route_costs.crossing = route_costs.via_to_wire_clearance = kForbidCost;
  bool push_after = false;
  if (follow_level == 1) {
    route_costs.wire_to_via_clearance = kForbidCost;
    route_attempt.default_margin = pseudo_inch / 20;
  } else {
    route_costs.wire_to_via_clearance = 50;
    route_attempt.default_margin = pseudo_inch / 10;
    push_after = true;
  }
  if (!power_cleanup_active) prepare_nets_for_pass();
  small_connection_pass(0, 0, 0, push_after);
  pass_message("End", 1, 1);
  troute_set_pass_counters(route_params.current_pass);
  save_after_pass();
  route_params.clean_passes = 0;
}

void clean_passes(int kind) {
  route_attempt.phase = kPhaseClean;
  route_params.pass_stage = 12;
  route_passes_running = route_first_pass = true;
  route_params.zazudud_cleanup = kind == kKindPpRoute;
  const int n = route_params.clean_passes;
  const char* label = power_cleanup_active ? "Start Power Route Clean Up"
                      : kind == kKindPpRoute ? "Start ZAZudud"
                                             : "Start Clean";
  wiring_outline before = current_wiring_outline();
  for (int i = 1; i <= n; ++i) {
    route_params.current_pass = i;
    pass_message(label, i, n);
    reset_route_costs(route_costs);
    if (power_cleanup_active) route_attempt.default_margin = 0;
    route_costs.per_unit_length = 5.0;
    if (!is_ic_mode()) {
      route_costs.long_side = 10;
      route_costs.pin_exit = 100;
      route_costs.via = 40;
    }
    route_costs.extra_away = 25.0;
    set_route_costs();
    route_costs.crossing = route_costs.via_to_wire_clearance = route_costs.wire_to_via_clearance = kForbidCost;
    route_attempt.default_margin = pseudo_inch / 10;
    if (!power_cleanup_active) prepare_nets_for_pass();
    sort_and_delay_wires(false);
    pass_state.clean_start = &before;
    route_pass_record* r = route_pass_loop(0, 0, 0, false, false, n - i);
    pass_state.clean_start = nullptr;
    if (!power_cleanup_active) {
      remove_dangling_wires();
      // A power net whose pour leaves its pins apart is routed with wires
      // like any other, and a connection routed again may leave the end
      // junction of its old string holding one wire: that stub leads
      // nowhere, yet the removal above passes power nets over.
      remove_dangling_power_wiring();
      join_split_wires();
    }
    pass_message("End", i, n);
    troute_note_passes(1);
    if (!power_cleanup_active) repaint_view(1);
    if (kind == kKindPpRoute && r) r->pass_kind = kKindPpRoute;
    route_first_pass = false;
    if (stop_after_pass(n - i)) break;
    // A pass that left the copper as it found it is followed by passes
    // that start from the same wiring with the same costs: they are left
    // out, so that a large count ends once the wiring is clean.
    // The pass end read that from the wiring before its closing steps,
    // which tidy what no further pass would route again.
    wiring_outline after = current_wiring_outline();
    if (after == before || pass_state.ends_command) {
      emit_message("infoUnchangedPassesLeftOut", format_int(i + 1), format_int(n), format_int(i));
      break;
    }
    before = std::move(after);
    save_after_pass();
  }
  save_after_pass();
  route_params.clean_passes = 0;
  route_params.zazudud_cleanup = false;
  route_passes_running = route_first_pass = false;
}

void filter_passes() {
  const int n = std::min(route_params.filter_passes, 5);
  // The selection reads the pass kind: a filter pass takes only the
  // connections still in conflict, and leaves clean wiring where it is.
  const int saved_kind = router_pass_kind;
  router_pass_kind = kKindFilter;
  route_passes_running = route_first_pass = true;
  // What the filter rips up is what the check a user asks for finds in
  // conflict: measured as the passes between them measure (a wire's copper
  // in its own pad trimmed away), the conflicts of a wire wider than its pad
  // went unseen, the passes took none of them and stopped with the board
  // reported clean, and the figures the command ended on still counted them.
  const bool measured_whole = check_state.wires_whole_at_pads;
  check_state.wires_whole_at_pads = true;
  for (int i = 1; i <= n; ++i) {
    route_params.current_pass = i;
    pass_message("Start Filter", i, n);
    reset_route_costs(route_costs);
    route_costs.via = 25;
    route_attempt.default_margin = pseudo_inch;
    const int32_t conflict = kFilterConflict[i - n + 4];
    route_costs.crossing = route_costs.wire_to_via_clearance = route_costs.via_to_wire_clearance = conflict;
    route_costs.narrow_probe = 2;
    route_params.pass_stage = i + 10;
    set_route_costs();
    prepare_nets_for_pass();
    mark_filter_conflicts();
    sort_and_delay_wires(true);
    route_pass_loop(0, 0, 2, true, true, n - i);
    // A wire thrown away for its conflicts becomes an open connection that
    // ends at the via it left by; the via's other wires may then all run on
    // one layer, and the user's editor would see a via joining nothing
    // across layers.  It becomes the junction point it is, and the open
    // connection ends there.
    for (net_typ* net = net_typ::firstNet(); net; net = net->next)
      if (!net->isPower()) check_net_via_usage(net, 0, true);
    pass_message("End", i, n);
    repaint_view(1);
    route_first_pass = false;
    if (stop_after_pass(n - i)) break;
    save_after_pass();
  }
  save_after_pass();
  check_state.wires_whole_at_pads = measured_whole;
  route_params.filter_passes = 0;
  router_pass_kind = saved_kind;
  route_passes_running = route_first_pass = false;
}

route_pass_record* record_pass_counts(int kind, long start, int attempts, int successes, int failures, int vias) {
  route_status.attempts = attempts;
  route_status.successes = successes;
  route_status.failed = failures;
  route_status.vias = vias;
  int unroutes = 0;
  double ratio = 1.0;
  length_completion(&unroutes, &ratio);
  route_status.completion = ratio * 100.0;
  // The pass's row in the routing history shows the connections the escapes
  // left open and the board's vias, as a routing pass's row does.
  route_status.unroutes = count_unrouted();
  route_status.total_vias = count_vias();
  return make_pass_stats(kind, start, static_cast<long>(std::time(nullptr)));
}

namespace {

// The fanout passes swap crossing escapes of one via padstack only when
// the user asks with "fanout_untangle" (a value other than 0) and has not
// turned untangling off with "uncross" 0.
bool fanout_untangle_asked() {
  const int asked = get_ctrl_value("fanout_untangle");
  return asked != 0 && asked != -1 && get_ctrl_value("uncross") != 0;
}

// Escapes that cross where two vias of one padstack stand: the vias change
// places, so that the routing after the fanout does not start from the
// crossing.  The check leaves the crossing markers the swap works from.
void untangle_fanout_escapes() {
  check_all_conflicts(-1);
  if (conflict_cross_total == 0) return;
  // The swaps belong to conflict reduction, as the untangling of routing.
  const int saved_phase = route_attempt.phase;
  route_attempt.phase = kPhaseConverge;
  const int swapped = untangle_crossings(untangle_moves::kFanoutSwap);
  route_attempt.phase = saved_phase;
  if (swapped > 0) check_all_conflicts(-1);
}

// Whether the escapes the pass left stand clear: no crossing, no clearance
// conflict and no connection left to route.
bool fanout_wiring_complete() {
  return conflict_cross_total == 0 && conflict_clear_total == 0 && count_unrouted() == 0;
}

// What a fanout pass leaves is looked over before routing starts from it:
// the clearance conflicts of its escapes are pushed apart when the user
// asks with "fanout_shover", the notches and bends of the wiring go, and
// after the last pass (or once nothing is left to do) the whole clean-up
// sequence runs.  Returns true when nothing is left, which ends the passes.
bool finish_fanout_pass(bool last_pass) {
  // The clean-up sees the fanout in conflict reduction's phase, whose tidy
  // keeps the runs an escape doubles back along (a capacitor's via on the
  // way from the device pin to the capacitor keeps the power order the
  // fanout laid).
  const int saved_phase = route_attempt.phase;
  route_attempt.phase = kPhaseConverge;
  check_all_conflicts(-1);
  if (fanout_wiring_complete()) {
    route_attempt.stop_request = kStopComplete;
  } else if (route_attempt.stop_request == kStopNone && conflict_clear_total > 0) {
    const int shover = get_ctrl_value("fanout_shover");
    if (shover != 0 && shover != -1 && start_push(0) > 0) check_all_conflicts(-1);
    if (fanout_wiring_complete()) route_attempt.stop_request = kStopComplete;
  }
  remove_notches(10);
  unbend_wires_quietly(10, design_has_length_constraints());
  if ((route_attempt.stop_request == kStopComplete || last_pass) && !power_cleanup_active) criticize(1);
  check_all_conflicts(-1);
  route_attempt.phase = saved_phase;
  // Nothing left ends the passes, as routing complete: a stop request
  // would read to smart route's steps as the user's stop.
  if (!fanout_wiring_complete()) {
    if (route_attempt.stop_request == kStopComplete) route_attempt.stop_request = kStopNone;
    return false;
  }
  route_attempt.stop_request = kStopComplete;
  return true;
}

// The costs of fanout pass j of n at its place in the schedule.  A single
// pass keeps crossings and clearances forbidden; so does the last pass of
// several, which also pushes and plows nothing, so that the escapes the
// routing starts from are clean.
void set_fanout_pass_costs(int index, int pass, int count) {
  reset_route_costs(route_costs);
  if (count > 1) {
    route_costs.crossing = kFanoutCrossing[index];
    route_costs.wire_to_via_clearance = route_costs.via_to_wire_clearance = kFanoutClearance[index];
  }
  route_params.pass_stage = pass + 10;
  route_costs.via = 10;
  route_costs.bend = 5;
  route_costs.move_away = 5;
  route_attempt.default_margin = kFanoutMargin[index] * (pseudo_inch / 10);
  route_costs.per_unit_length = 25.0;
  route_costs.wrong_way = route_costs.wrong_way2 = 25.0;
  if (!is_ic_mode()) route_costs.off_center = 50;
  route_costs.extra_away = 20.0;
  set_route_costs();
  route_attempt.phase = kPhaseConverge;
  if (pass == count) {
    route_attempt.plow_level = 0;
    route_costs.crossing = route_costs.wire_to_via_clearance = route_costs.via_to_wire_clearance = kForbidCost;
    route_costs.push = kForbidCost;
  }
}

}  // namespace

void fanout_passes(int count, int kind) {
  if (count < 1) count = 1;
  route_params.fanout_passes = count;
  // The quiet fanout ahead of routing reports, times and records nothing of
  // its own: the route's passes do.
  const bool reported = kind != kKindRoute;
  route_costs.crossing = route_costs.wire_to_via_clearance = route_costs.via_to_wire_clearance = kForbidCost;
  // The passes' settings repeat in a cycle of five, the last pass taking
  // the cycle's last; the escapes are untangled in the first four.
  int cycle_index = count % 5 != 0 ? 5 - count % 5 : 0;
  const bool untangle = fanout_untangle_asked();
  for (int pass = 1; pass <= count; ++pass, cycle_index = (cycle_index + 1) % 5) {
    if (route_attempt.stop_request == kStopRequested) break;
    route_params.current_pass = pass;
    const long start = static_cast<long>(std::time(nullptr));
    if (reported) {
      time_level(1, nullptr, nullptr);
      pass_message(is_ic_mode() ? "Start Pin_Escape" : "Start Fanout", pass, count);
      write_status_file();
    }
    set_fanout_pass_costs(cycle_index, pass, count);
    // The escapes share space with other nets' wiring as far as
    // "fanout_share" lets them (not at all when unset).
    const int saved_share = route_attempt.share_level;
    route_attempt.share_level = std::max(0, get_ctrl_value("fanout_share"));
    const fanout_pass_result r = fanout_pass(1, pass == count, pass);
    route_attempt.share_level = saved_share;
    // The status report's wire counts show what the fanout the user asked
    // for did; the quiet fanout ahead of routing leaves them to the route.
    if (!automatic_fanout()) set_route_wire_status(r.attempts, r.successes, r.failures, r.vias);
    if (r.attempts == 0 || route_params.fanout_aborted) {
      // Nothing to escape ends the command at once, without an end.
      if (reported) time_level(-1, nullptr, nullptr);
      route_params.fanout_passes = 0;
      return;
    }
    if (untangle && cycle_index < 4) untangle_fanout_escapes();
    const bool done = finish_fanout_pass(pass == count);
    if (reported) {
      time_level(-1, nullptr, nullptr);
      // Each pass leaves its record, so that smart route can judge the
      // fanout by its failures.
      record_pass_counts(kind, start, r.attempts, r.successes, r.failures, r.vias);
      pass_message("End", pass, count);
      if (!power_cleanup_active) repaint_view(1);
      save_after_pass();
      if (smart_fanout_progress() != 0) break;
    }
    if (done) break;
  }
  if (reported) write_status_file();
  route_params.fanout_passes = 0;
}
