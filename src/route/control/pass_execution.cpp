// Every router command that changes wiring ends in a command kind: the
// single operations run at once, the pass kinds are prepared and run
// through the pass drivers.
#include <chrono>
#include <string>

#include "checks/crosstalk.h"
#include "checks/diagnostics.h"
#include "runtime/controls.h"
#include "database/check_settings.h"
#include "database/design.h"
#include "database/pad_outlines.h"
#include "database/rebuild.h"
#include "database/routing/bond_pass.h"
#include "database/routing/bus_links.h"
#include "database/figures/pin_pairs.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/summary.h"
#include "database/units.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "runtime/display_hooks.h"
#include "geometry/shape.h"
#include "route/cleanup/refresh.h"
#include "route/cleanup/untangle_crossings.h"
#include "route/control/pending_reads.h"
#include "route/control/pass_drivers.h"
#include "checks/conflict_check.h"
#include "checks/routing_status.h"
#include "route/control/attack_levels.h"
#include "route/control/length_limits.h"
#include "route/control/pass_loop.h"
#include "database/routing/pass_stats.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/control/routing_params.h"
#include "route/fanout/via_table.h"
#include "route/fanout/row_escape.h"
#include "route/fanout/end_caps.h"
#include "route/fanout/existing_escapes.h"
#include "route/control/seed_vias.h"
#include "route/control/centring.h"
#include "route/global/smart_grids.h"
#include "route/control/pipelines.h"
#include "route/push/push_pass.h"
#include "route/push/level_push.h"
#include "route/push/balloon.h"
#include "route/push/grid_offsets.h"
#include "route/track/troute_pass.h"
#include "route/bus_power/bus_mode.h"
#include "route/track/troute_state.h"
#include "route/push/reform.h"
#include "route/bus_power/bus_pass.h"
#include "route/control/smart_route.h"
#include "route/bus_power/proute_pass.h"
#include "route/fanout/fanout_rule.h"
#include "route/optimize/corners.h"
#include "route/optimize/criticize.h"
#include "route/optimize/testpoints.h"
#include "route/control/route_words.h"
#include "rules/class_pair_rules.h"
#include "rules/program_settings.h"
#include "database/rule_record.h"
#include "runtime/layout_mode.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "route/shield/shield_deferred.h"
#include "route/control/pin_opt_hooks.h"
#include "route/global/groute_search.h"
#include "runtime/shell_commands.h"
#include "runtime/variables.h"
#include "selection/selection.h"
#include "database/ic/notch_rules.h"

routing_params route_params;
bool route_passes_running = false;
bool route_first_pass = false;

namespace {

// The wall-clock start of the command kind in progress.
std::chrono::steady_clock::time_point kind_started;

bool is_route_kind(int kind) {
  switch (kind) {
    case kKindRoute:
    case kKindClean:
    case kKindFilter:
    case kKindAreaRoute:
    case kKindPowerRoute:
    case kKindPpRoute:
    case kKindTroute:
    case kKindSpaceRoute:
      return true;
    default:
      return false;
  }
}

bool rule_has_zero(const rule_typ* r) {
  return r && (r->width == 0 || r->clearance[RULE_WIRE][RULE_WIRE] == 0);
}

// A width or wire clearance given as zero on the design or on a routing
// layer: nothing could be routed by it.
bool zero_routing_rule() {
  const rule_typ* r = pcb_design_rule;
  if (!r) return false;
  if (rule_has_zero(r)) return true;
  for (const layer_rule_cell* c = r->layer_rules; c; c = c->next)
    if (c->layer >= 1 && c->layer <= design_layer_count && layer_route(c->layer).routing && rule_has_zero(c->rule))
      return true;
  return false;
}

bool bond_pad_meets_copper(term_typ* pad) {
  for (shape_typ* s = pad->shape; s; s = s->next)
    if (object_has_conflict(s)) return true;
  return false;
}

void report_route_time() {
  const auto elapsed = std::chrono::steady_clock::now() - kind_started;
  const long s = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
  emit_message("allRouteTime", format_int(static_cast<int>(s / 3600)), format_two_digits(static_cast<int>(s / 60 % 60)),
               format_two_digits(static_cast<int>(s % 60)));
}

// The routing summary of the command.  Stand-in until the checks print the
// routing summary: it is only recomputed.
void routing_summary_after_kind() {
  attack_level_setup();
  compute_summary();
}

// Runs a direct kind; -1 for a kind that is not a direct one.
int run_direct_kind(int kind, bool* changes_wiring) {
  switch (kind) {
    case kKindCheck:
      // Counted against wiring that is not joined to its terminals, a
      // connection would read as open although its copper is there.
      if (settings.connect_before_check) connect_nets_wiring();
      recheck_all_conflicts(0);
      note_check_counts_in_route_status();
      repaint_view(1);
      return 0;
    case kKindRecheck:
      *changes_wiring = true;
      check_all_conflicts_asked(0);
      // With checking off nothing was counted: the last check's totals would
      // tell of wiring the command has since changed.
      if (!checking_off) note_check_counts_in_route_status();
      repaint_view(1);
      return 0;
    case kKindReadWires:
      return read_pending_wires();
    case kKindReadRoutes:
      return read_pending_routes();
    case kKindCrosstalk:
      // With no rule the check counts nothing and says nothing, which a
      // user cannot tell from a clean check.
      compute_crosstalk_limits();
      if (get_noise_mode() < 2 && !current_crosstalk_limits().active()) emit_message("noCrosstalkRule");
      route_status.crosstalk = check_all_crosstalk(nullptr, true);
      return 0;
    case kKindWirebond: {
      *changes_wiring = true;
      // A free pad that meets other copper is no place for a bond.  The
      // pads are tested against what the zone index holds, which after a
      // read may not be all of the wiring yet.
      zone_whole_design();
      bond_request request{route_words.bond_components, route_words.bond_padstacks, bond_pad_meets_copper};
      const bond_pass_counts counts = wire_bond_pass(request);
      set_route_wire_status(counts.attempts, counts.bonds, counts.attempts - counts.bonds, count_vias());
      // With nothing to bond the pass prints only its zero counts, which
      // do not tell a user what the word wanted.
      if (counts.attempts == 0) emit_message("wirebondNothing");
      repaint_view(1);
      return 0;
    }
    case kKindLinepack:
      emit_message("routerWordNoStep", "linepack");
      repaint_view(1);
      return 0;
    case kKindPinConstraints:
      if (pin_opt_phase_hooks.preprocess) pin_opt_phase_hooks.preprocess();
      return 0;
    case kKindPinAssignment:
      if (pin_opt_phase_hooks.assign) pin_opt_phase_hooks.assign();
      return 0;
    case kKindRotate:
      // The pass weighs each turn and shows it; it never turns a component,
      // so a length it calls saved would otherwise read as done.
      if (best_rotation_pass() > 0) emit_message("rotateOnlyReported");
      return 0;
    default:
      return -1;
  }
}

// The untangle kind: crossings are unwound in conflict reduction at the
// tenth pass, where a crossing or a via clearance costs little and no new
// via is taken; uncross below 1 asks for the double-crossing moves.
void untangle_driver(int uncross) {
  route_attempt.phase = kPhaseConverge;
  route_params.current_pass = 10;
  route_params.pass_stage = 8;
  reset_route_costs(route_costs);
  route_costs.crossing = 150;
  route_costs.wire_to_via_clearance = route_costs.via_to_wire_clearance = 150;
  route_costs.via = kForbidCost;
  route_costs.narrow_probe = 3;
  route_costs.wrong_way = route_costs.wrong_way2 = 0.0;
  set_route_costs();
  untangle_crossings(uncross > 0 ? uncross : untangle_moves::kDoubleCross);
  repaint_view(1);
}

void route_initial_phase(int kind, int* passes_done) {
  if (route_attempt.phase > kPhaseInitial) return;
  if (route_params.pending_initial_passes == 0) route_params.pending_initial_passes = route_params.route_passes;
  smart_seeding_grid();
  route_attempt.phase = kPhaseInitial;
  route_costs.stub_violation = route_params.stub_violation_cost;
  route_passes(passes_done, kind);
  route_costs.stub_violation = 0;
  route_params.pending_initial_passes = 0;
}

// The route block of the route, clean, filter, area route and pp route
// kinds: initial phase, conflict reduction, clean, filter.
void run_route_block(int kind) {
  if (route_attempt.attack_level <= 0) attack_level_setup();
  const int s = route_params.start_pass;
  if (s > 0) {
    route_attempt.phase = s < 6 ? kPhaseInitial : kPhaseConverge;
  } else if (route_attempt.attack_level >= 50) {
    route_attempt.phase = kPhaseConverge;
  } else if (route_attempt.phase == kPhaseNone) {
    route_params.pass_stage = 1;
  }
  if (kind == kKindRoute || kind == kKindClean) {
    int follow = get_ctrl_value("follow_troute");
    // The troute pass's own completion follows its result at the first level.
    if (follow <= 0 && follow_troute_enabled(follow)) follow = 1;
    if (follow <= 0) rejoin_unwired_track_points();
    if (follow > 0) {
      if (route_params.route_passes > 0) {
        route_params.current_pass = 1;
        route_after_troute(follow);
      }
      if (--route_params.route_passes > 0) {
        route_params.current_pass = 2;
        route_after_troute(follow + 1);
      }
      --route_params.route_passes;
      if (route_params.route_passes < 0) route_params.route_passes = 0;
    }
  }
  int passes_done = 0;
  if (route_attempt.phase <= kPhaseInitial && (route_params.pending_initial_passes > 0 || route_params.route_passes > 0)) {
    route_initial_phase(kind, &passes_done);
    if (route_attempt.phase == kPhaseInitial || route_attempt.stop_request != kStopNone) return;
  }
  if (route_params.route_passes > passes_done) {
    smart_converge_grid();
    route_attempt.phase = kPhaseConverge;
    route_costs.stub_violation = route_params.stub_violation_cost;
    route_passes_phase2(passes_done);
    route_costs.stub_violation = 0;
    if (route_attempt.stop_request != kStopNone) return;
  }
  if (route_params.clean_passes > 0) {
    smart_converge_grid();
    route_attempt.phase = kPhaseClean;
    clean_passes(kind);
    if (route_attempt.stop_request != kStopNone) return;
  }
  if (route_params.filter_passes > 0) {
    route_attempt.phase = kPhaseConverge;
    filter_passes();
  }
}

}  // namespace

void set_route_pass_counts(int route, int filter, int clean) {
  route_params.route_passes = route;
  route_params.filter_passes = filter;
  route_params.clean_passes = clean;
}

void reset_routing_params() {
  route_params = routing_params();
  route_attempt.phase = kPhaseNone;
  route_attempt.attack_level = 0;
  route_attempt.stop_request = kStopNone;
  route_costs.cycle_cost = 0;
  best_save_score = 2147483647;
  route_passes_running = route_first_pass = false;
  forget_pass_records();
  clear_route_status();
}

// The other global-route settings are read where the global router uses
// them; the through-via choice is fixed for the whole command, since its
// charges are added and taken back in pairs during one run.
void groute_settings() { set_groute_through_vias(get_ctrl_value("gr_pcb_thru_via") != 0); }

void update_total_pass() {
  time_level(1, nullptr, nullptr);
  kind_started = std::chrono::steady_clock::now();
  route_attempt.stop_request = kStopNone;
  route_params.fanout_aborted = false;
  clear_attempt_options();
  start_command_pass_records();
  clear_route_status();
  invalidate_rule_cache();
  update_selection_counts();
  groute_settings();
  const int initial =
      route_params.pending_initial_passes > 0 ? route_params.pending_initial_passes : route_params.route_passes;
  gui_set_variable_int("total_pass", initial + route_params.clean_passes + route_params.fanout_passes +
                                         route_params.filter_passes + route_params.groute_passes);
}

int finish_command_kind(int kind) {
  time_level(-1, nullptr, nullptr);
  if (is_route_kind(kind)) report_route_time();
  routing_summary_after_kind();
  // The status file a monitor follows ends each kind with the wiring it
  // left; the fanout passes wrote it themselves.
  switch (kind) {
    case kKindBreakout:
    case kKindPowervia:
    case kKindFanout:
      return 0;
    case kKindGlobalRoute:
    case kKindNone:
    case kKindLocalDirection:
      write_status_file();
      return 0;
    default:
      if (is_route_kind(kind)) {
        write_status_file();
        return 0;
      }
  }
  int unroutes = 0;
  double ratio = 1.0;
  length_completion(&unroutes, &ratio);
  if (kind == kKindPinConstraints || kind == kKindPinAssignment)
    route_status.routed_connections = count_connections() - count_unrouted();
  else
    route_status.completion = ratio * 100.0;
  // The kind's row in the routing history shows the board as it left it,
  // as a routing pass's row does: the connections still open and the vias
  // (after seedvia, the split connections and the vias it laid).
  route_status.unroutes = count_unrouted();
  route_status.total_vias = count_vias();
  make_pass_stats(kind, 0, 0);
  write_status_file();
  return 0;
}

// The kinds whose passes start connections from the pins' escapes: after
// a change of the usable layers their nets are relinked first.
namespace {

bool relinks_before_kind(int kind) {
  switch (kind) {
    case kKindFanout:
    case kKindClean:
    case kKindRoute:
    case kKindBus:
    case kKindBreakout:
    case kKindPowervia:
    case kKindSeedvia:
    case kKindTestpoint:
    case kKindGlobalRoute:
    case kKindPowerRoute:
      return true;
    default:
      return false;
  }
}

// A via that does not span the whole stack may have become useless for
// the layers now open: the nets holding one are linked again.
void relink_nets_with_partial_vias() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    bool partial = false;
    for (const term_typ* t = n->first_term; t && !partial; t = t->pterm)
      partial = t->isVia() && (t->zlo != 1 || t->zhi != design_layer_count);
    if (partial) bus_link_net_terms(n);
  }
  omnibus_set_mode(0);
}

}  // namespace

void prepare_route_kind(int kind) {
  if (omnibus_mode() && relinks_before_kind(kind)) relink_nets_with_partial_vias();
  if (is_route_kind(kind) || kind == kKindGlobalRoute) {
    // What the read left out of the index is zoned before the connections
    // are ordered, as a conflict check would have zoned it: else the route
    // would hang on whether a check ran first.  The rules are compiled where
    // the first pass starts, over the whole index: the global router reads
    // its cells, via sites and pin access there.
    zone_whole_design(false);
  }
  read_attempt_settings();
  // The layer-pair via table is built (and shown) before the first attempt
  // can ask it for a via.
  if (is_route_kind(kind)) {
    make_via_table_report(true);
    // The report shows every routing via; a board rule naming the vias to
    // use narrows the table to them before the first attempt, as a wire
    // with no rules of its own asks nothing of it.
    if (pcb_design_rule && pcb_design_rule->use_via) set_via_usage(via_usage_kind::kRouting, nullptr);
  }
  grow_pair_rule_table();
  // Diagonal fanout lines between pins need to know which pin pairs leave
  // room for them; orthogonal routing never asks.
  if (!is_ic_mode() && diagonal_routing_requested()) decompose_pin_shapes();
  // Staggered routing steers along the channels between pin rows; they are
  // found once and zoned again on later passes.
  if (!is_ic_mode() && get_ctrl_value("turbo_stagger") > 0) build_pipelines(1);
  routing_summary_after_kind();
  const int attack = route_attempt.attack_level;
  if (route_attempt.phase == kPhaseNone && attack > 80) route_attempt.phase = kPhaseConverge;
  else if (route_attempt.phase >= kPhaseConverge && attack < 50) route_attempt.phase = kPhaseNone;
  const int ls = get_ctrl_value("ls_ignored_pass");
  route_params.layer_set_ignore_pass = ls < 0 ? 5 : ls;
  if (route_attempt.phase == kPhaseNone) {
    route_params.layer_set_cleanup_armed = true;
    route_params.layer_set_cleanup_done = false;
  }
  run_pass(kind);
}

void run_pass(int kind) {
  reset_route_costs(route_costs);
  route_params.current_pass = 1;
  route_attempt.share_level = route_attempt.aside_level = 0;
  route_attempt.push_request = 0;
  const int uncross = get_ctrl_value("uncross");
  route_params.uncross = uncross;
  const int stub = get_ctrl_value("stub_viols_cost");
  route_params.stub_violation_cost = stub < 0 ? 1 : stub;
  const int fanstub = get_ctrl_value("fanstub_ignore");
  route_params.fanout_stub_ignore = fanstub < 0 ? 0 : fanstub;
  switch (kind) {
    case kKindRoute:
    case kKindClean:
    case kKindFilter:
    case kKindAreaRoute:
    case kKindPpRoute:
      run_route_block(kind);
      // The passes may end before a last one (idle passes left out, clean
      // wiring): the escapes they left open go all the same.  An area route
      // leaves the connections outside its area to later routing.
      if (kind != kKindAreaRoute) give_up_unrouted_escapes(connection_chosen_for_routing);
      return;
    default:
      break;
  }
  // The opening step left the rules stale.  The routing passes compile them
  // where their first pass starts; the other passes (corners, shove, seed
  // vias ...) test pairs of shapes before any zone search would compile
  // them, and a pair tested against stale rules takes old clearances.
  refresh_stale_rules();
  route_costs.via = kForbidCost;
  route_attempt.default_margin = pseudo_inch / 10;
  switch (kind) {
    case kKindWirepairs:
      route_costs.per_unit_length = 25.0;
      route_attempt.default_margin = pseudo_inch / 5;
      set_route_costs();
      route_attempt.phase = kPhaseConverge;
      // Only the costs of later passes change; said, so that the word is
      // not taken for one that failed.
      emit_message("routerWordNoStep", "wirepairs");
      break;
    case kKindNone:
      return;
    case kKindMiter:
    case kKindRecorner:
      // Every cut, flip and straightened notch is tested in the zone index,
      // which right after a wiring read may not hold the keepouts of the
      // parts' images yet (mounting holes): straightened wires ran through
      // them.  The corner pass ends with its own conflict check.
      zone_whole_design();
      run_corner_pass();
      repaint_view(1);
      return;
    case kKindUnmiter:
      // The pass ends on its own conflict check, as the corner pass does: a
      // closing check after it printed the same total twice.
      zone_whole_design();
      run_unmiter_pass(10);
      repaint_view(1);
      return;
    case kKindCriticize:
      zone_whole_design();
      criticize(0);
      break;
    case kKindTestpoint:
      // The stubs to test points are short searches that may use vias,
      // tee into the net's own wiring anywhere and push others aside.
      route_costs.via = 5;
      route_costs.per_unit_length = 100.0;
      route_costs.extra_away = 0.0;
      route_costs.bend = 5;
      route_costs.move_away = 0;
      route_costs.tjoint_via = 0;
      route_costs.tjoint_wire = 0;
      route_costs.push = 50;
      route_attempt.default_margin = pseudo_inch / 5;
      set_route_costs();
      route_attempt.phase = kPhaseConverge;
      testpoint_pass(true);
      break;
    case kKindBreakout:
    case kKindPowervia:
      set_auto_fanout_rule(3, kind == kKindBreakout ? fanout_pins::kSignal : fanout_pins::kPower);
      fanout_passes(1, kind);
      return;
    case kKindFanout:
      fanout_passes(route_words.count_argument, kind);
      return;
    case kKindShove:
      // The word's limit is a length, while the level push bounds its
      // depth in levels: the push keeps its own default depth.
      route_attempt.default_margin = pseudo_inch / 20;
      // The push measures as the check a user asks for: a wire's copper
      // inside its own pad against the other nets' pads beside it, the
      // copper of a pad turned off the axes where it reaches past the
      // pieces the router sees.  Conflicts only that check finds are
      // pushed too, so the word counts from its list.
      check_all_conflicts_asked(-1);
      // Shoving only clears crossing and clearance conflicts; with none
      // there is nothing to move, and the word's silence would read as a
      // push that did nothing.  The message names those two kinds: a
      // crosstalk or length conflict in the total printed next is not one
      // the push moves, and "no conflict" would deny it.
      if (conflict_cross_total + conflict_clear_total == 0) {
        emit_message("shoveNoConflict");
      } else {
        start_push(1);
        // The push pass counts what it tried; a pass that only printed the
        // closing total left a user guessing whether it had pushed at all.
        // A conflict between two wires is tried without being counted
        // either way.
        const level_push_context& c = level_push_state;
        emit_message("shoveCounts", format_int(c.attempted), format_int(c.cleared), format_int(c.failed),
                     format_int(c.attempted - c.cleared - c.failed));
      }
      break;
    case kKindSeedvia:
      // The site search tests each via in the zone index, which right
      // after a read may not hold the keepouts of the parts' images yet
      // (mounting holes): vias stood in them.
      zone_whole_design();
      seedvia_pass(route_words.seedvia_force);
      break;
    case kKindReformConflicts:
      // Crossings are counted and vias tested in the zone index, which
      // holds only what a check or a route has zoned since the read.
      zone_whole_design();
      {
        // The pass only traces; the word is the user's one chance to learn
        // whether anything qualified and how much of it moved.
        reform_tally t;
        reform_conflicts(0, &t);
        if (t.routing_layers != 2)
          emit_message("reformNotTwoLayers", format_int(t.routing_layers));
        else if (t.candidates == 0)
          emit_message("reformNoCandidate", format_int(t.minimum));
        else
          emit_message("reformCounts", format_int(t.successes), format_int(t.candidates), format_int(t.minimum),
                       format_int(t.attempts));
      }
      break;
    case kKindBalloon:
      zone_whole_design();
      balloon_wires();
      break;
    case kKindOffViaGrid:
      route_attempt.phase = kPhaseConverge;
      zone_whole_design();
      report_via_grid_offsets();
      repaint_view(1);
      return;
    case kKindEscape: {
      // Escapes leave their rows by short straight runs: vias and bends
      // are cheap, turning off the layer's direction is dear.
      route_costs.via = 5;
      route_costs.bend = 5;
      route_attempt.default_margin = pseudo_inch / 5;
      route_costs.move_away = 5;
      route_costs.wrong_way = route_costs.wrong_way2 = 500.0;
      set_route_costs();
      const int phase = route_attempt.phase;
      route_attempt.bus_mode = 1;
      route_attempt.phase = kPhaseClean;
      const row_escape_result escaped = escape_rows_pass();
      route_attempt.phase = phase;
      route_attempt.bus_mode = 0;
      // What the pass did, or why it found no row to escape: the bus count
      // alone does not tell.
      if (escaped.components == 0) emit_message("escapeNoRows");
      else
        emit_message("escapeRows", std::to_string(escaped.components).c_str(),
                     std::to_string(escaped.escaped).c_str(), std::to_string(escaped.refused).c_str());
      break;
    }
    case kKindUntangle:
      untangle_driver(route_params.uncross);
      break;
    // Centring and spreading move wires against what the zone index holds,
    // as the corner pass does (see there).
    case kKindCenter: zone_whole_design(); centre_pass(); criticize(0); break;
    case kKindSpread: zone_whole_design(); spread_pass(); repaint_view(1); return;  // the pass checks conflicts itself
    case kKindShield: deferred_shielding_run(); repaint_view(1); return;
    case kKindPowerRoute:
      proute_pass();
      break;
    case kKindBus: {
      // The bus wires are searched as clean-up wires whose seeds keep to
      // each layer's direction; the pair stage loosens that per pin pair.
      // A bus wire takes its pins off centre rather than a via or a tee.
      if (!is_ic_mode()) route_costs.off_center = 50;
      set_route_costs();
      route_costs.via = kForbidCost;
      route_costs.tjoint_wire = kForbidCost;
      const int phase = route_attempt.phase;
      route_attempt.bus_mode = 1;
      route_attempt.phase = kPhaseClean;
      omnibus_pass();
      route_attempt.phase = phase;
      route_attempt.bus_mode = 0;
      // "Attempts 0" alone reads as a pass that failed to start. Smart
      // route reports its bus step by its own messages.
      if (route_status.attempts == 0 && route_attempt.stop_request == kStopNone && current_smart_step() == 0)
        emit_message("busNoGroup");
      // The corners a bus asked for are the bus's: later passes draw right
      // angles again.
      route_words.corners = corner_style();
      if (corner_state().mode > corner_mode::kRightAngle) set_corner_mode(0, 0, 0, 0, 0, 0);
      break;
    }
    case kKindTroute:
      troute_pass();
      break;
    case kKindGlobalRoute:
      groute_pass(0, 0);
      break;
    case kKindViasites:
      emit_message("routerWordNoStep", "viasites");
      break;
    case kKindEndCap:
      fix_end_cap_pass();
      break;
    case kKindAreaEndCap:
      fix_end_cap_pass_area();
      break;
    case kKindPipeline:
      // The preparation built them; the word tells what it found.
      if (get_ctrl_value("turbo_stagger") <= 0 || is_ic_mode()) emit_message("pipelineNeedsStagger");
      else report_pipelines();
      break;
    default:
      // The kinds whose passes belong to other subsystems are refused by
      // their words before they get here.
      break;
  }
  // The figures a command ends on are the board's as the user's own check
  // finds them.
  if (kind != kKindGlobalRoute && kind != kKindEndCap && !power_cleanup_active) check_all_conflicts_asked(0);
  repaint_view(1);
}

// In a chip the fill rectangles of an earlier notch removal are copper of
// their nets where routing may want to pass: they go first, when the user
// agrees, and the removal that follows routing makes them again.
bool fill_pins_cleared_for_routing() {
  if (!is_ic_mode() || fill_pin_count == 0 || !fill_pin_removal_hook) return true;
  if (confirm_message("okToRemoveFillPins", format_int(fill_pin_count)) != 0) return false;
  fill_pin_removal_hook(1);
  return true;
}

int run_command_kind(int kind) {
  update_total_pass();
  bool changes_wiring = false;
  int result = run_direct_kind(kind, &changes_wiring);
  bool refused = false;
  if (result < 0) {
    result = 0;
    if (zero_routing_rule()) {
      emit_message("zeroClearRule", design_kind_word ? design_kind_word : "PCB");
      refused = true;
    } else if (!fill_pins_cleared_for_routing()) {
      // Declined: the fills stay and nothing is routed.
    } else {
      prepare_route_kind(kind);
      changes_wiring = true;
    }
  }
  const int finished = finish_command_kind(kind);
  if (changes_wiring) purge_deleted_wires_all_nets();
  // The passes keep their connections in the wire work list, and the
  // clean-up frees wires of it: the list ends with the command, so that a
  // later refresh does not take freed wires for wiring read without a net.
  set_first_netless_wire(nullptr);
  set_wire_list_tail(nullptr);
  // A refused or failed step is a failure for the do file that ran it,
  // whatever the finishing steps said.
  if (refused) return 1;
  if (result != 0) return result;
  return finished;
}
