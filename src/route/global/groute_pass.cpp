// The global route pass loop: it builds the global model, routes every
// gwire of every gnet pass after pass over the cells (seeding the fronts,
// searching, committing and charging the path), raises the penalties of
// crowded cells from pass to pass and reports each pass.
#include <algorithm>
#include <climits>
#include <ctime>
#include <string>
#include <vector>

#include "checks/crosstalk.h"
#include "checks/routing_status.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/pass_stats.h"
#include "database/rules.h"
#include "database/summary.h"
#include "database/routing/router_state.h"
#include "database/wire.h"
#include "route/control/length_limits.h"
#include "route/control/route_costs.h"
#include "route/control/route_words.h"
#include "route/global/cell_marks.h"
#include "route/global/crosstalk_estimate.h"
#include "route/global/gpath_restore.h"
#include "route/global/groute_length.h"
#include "route/global/groute_model.h"
#include "route/global/groute_output.h"
#include "route/global/groute_search.h"
#include "route/global/groute_stages.h"
#include "route/global/gsearch_nodes.h"
#include "route/global/layer_pairs.h"
#include "route/global/length_detours.h"
#include "runtime/controls.h"
#include "runtime/event_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_commands.h"
#include "runtime/variables.h"
#include "selection/selection.h"

groute_run_state grun;

namespace {

// Only a board's vias pass the layers between their ends, and only while
// the user has not turned their charge off.
bool board_through_vias() { return groute.application == 10 && groute.through_vias_on; }

// When the pass that the next summary reports began (seconds).
long summary_start = 0;

// Via, wrong-way and crossing profiles of board designs, by pass (1..5).
constexpr int kPcbProfiles[17][5] = {
    {25, 25, 25, 25, 25}, {20, 20, 20, 20, 20}, {10, 9, 8, 7, 6},   {20, 19, 18, 17, 16}, {35, 33, 31, 29, 27},
    {3, 2, 1, 1, 1},      {5, 5, 5, 5, 5},      {6, 3, 2, 1, 1},    {12, 6, 3, 2, 1},     {25, 15, 10, 5, 2},
    {12, 11, 10, 9, 8},   {2, 2, 2, 2, 2},      {2, 4, 6, 8, 10},   {4, 8, 12, 16, 20},   {10, 20, 30, 40, 50},
    {20, 22, 24, 26, 28}, {5, 6, 7, 8, 9}};

// A profile row, or -1 when the control points past the table.
int profile(int row, int pass) {
  if (row < 1 || row > 17) return -1;
  return kPcbProfiles[row - 1][std::clamp(pass, 1, 5) - 1];
}

bool stop_requested() { return route_attempt.stop_request != 0; }

int count_blocked_pins() {
  int n = 0;
  for (const link_typ* l = groute.blocked_pins; l; l = l->next) ++n;
  return n;
}

struct pass_context {
  int outer = 0;
  int pass = 1;
  int total = 1;
  int routed_in_run = 0;
  // The pass added after the last for crosstalk: only nets and
  // connections the estimate finds coupled are routed again.
  bool crosstalk_pass = false;
};

// The aggressors' cells stay marked while the victim is searched again.
struct coupling_marks {
  link_typ* aggressors = nullptr;
  ~coupling_marks() {
    if (aggressors) mark_coupled_cells(aggressors, false);
  }
};

// net_length_mode: the length-retry mode of a net routed again as a whole
// (0: none); it stands for every connection's own.
void route_gwire(gnet_typ* G, gwire_typ* H, pass_context& pc, int net_length_mode) {
  if (!H->conn || !groute_wire_routable(H->conn)) return;
  set_rules_for_wire(H->conn);
  coupling_marks coupled;
  if (pc.pass > 1 && G->xtalk_state != xtalk_state::kQuiet) {
    // A connection the estimate finds nothing on stays quiet.
    const int state = crosstalk_estimate(H, xtalk_state::kQuiet, &coupled.aggressors, nullptr, nullptr, false);
    if (pc.crosstalk_pass && state == xtalk_state::kQuiet) return;
    if (state == xtalk_state::kNoisy) {
      mark_coupled_cells(coupled.aggressors, true);
    } else if (state == xtalk_state::kLimited) {
      // The run limits widen the connection's clearances on their layers
      // when the layer sizes are taken with it.
      const std::vector<int32_t>& limits = crosstalk_run_limits();
      if (!H->layer_clear) H->layer_clear = new int32_t[static_cast<size_t>(design_layer_count) + 1]();
      for (int z = 1; z <= design_layer_count && z < static_cast<int>(limits.size()); ++z)
        H->layer_clear[z] = limits[static_cast<size_t>(z)];
    }
  }
  ++grun.attempts;
  const int rotation = (pc.pass + grun.attempts) % 6 + 1;
  // A route too long for its maximum is routed once more with the costs
  // shifted (and, when a delay maximum was passed, on the lowest-delay
  // layer pair); the second route is only lengthened, never retried.
  int length_mode = net_length_mode;
  for (bool retry = net_length_mode != 0;; retry = true) {
    // Stand-in until the design connections carry the priority a critical
    // rule gives them: every connection is priced as a plain one.
    groute_build_penalty_tables(pc.outer, pc.pass, false, pc.outer == 0 && length_mode == 0, length_mode != 0 ? 1 : 0);
    groute_init_layer_sizes(false, true, false, 0, H);
    grun.bend_cost = 1;
    bool routed = false;
    for (;;) {
      groute_charge_gwire(H, false, false, false);
      bool source_hint = false, target_hint = false;
      const bool seeded =
          groute_prepare_search(H, &source_hint, &target_hint, false, pc.pass, std::max(pc.total, pc.pass));
      if (seeded && (grun.layer_pair_mode || length_mode == 2))
        assign_layer_pair(G, false, std::max(pc.total, pc.pass), pc.pass, H == G->gwires, length_mode);
      gsearch_node* path = seeded ? groute_search(rotation, source_hint, target_hint) : nullptr;
      if (path) {
        groute_commit_path(G, H, path);
        groute_charge_gwire(H, true, false, false);
        if (!retry) ++grun.successes;
        routed = true;
        break;
      }
      // Not found: the path it had goes back on the cells.
      groute_charge_gwire(H, true, false, false);
      const char* name = H->conn && H->conn->net() ? H->conn->net()->name : "";
      if (!seeded || grun.second_try) {
        if (seeded && trace_output_on) out_printf("## Connection failure on net %s\n", name ? name : "");
        if (!retry) ++grun.failures;
        break;
      }
      if (trace_output_on && grun.failure_traces < 10) {
        ++grun.failure_traces;
        out_printf("## Initial connection failure on net %s\n", name ? name : "");
      }
      grun.soft_blockage = grun.second_try = true;
    }
    grun.soft_blockage = grun.second_try = false;
    if (!routed && !retry) return;
    const int verdict = length_rule_detours(H, false, retry, true);
    if (verdict == 0 || retry) return;
    length_mode = verdict;
  }
}

// One phase over the ordinary gnets; false when stopped.
bool ordinary_phase(pass_context& pc) {
  grun.bundle_phase = false;
  grun.prune_via_arrivals = !(pc.pass == pc.total && !groute.pin_opt_active && grun.mode != 0);
  groute_set_stop_percent(pc.pass, std::max(pc.total, pc.pass), false);
  // Stand-in until the pair subsystem builds bundle gnets: the bundle phase
  // has none to walk.
  for (gnet_typ* G = groute.gnets; G; G = G->next) {
    if (pc.pass > 1) G->xtalk_state = static_cast<uint8_t>(gnet_crosstalk_state(G));
    if (pc.crosstalk_pass && G->xtalk_state == xtalk_state::kQuiet) continue;
    sort_gnet_wires(G, (G->route_flags & gnet_route_flags::kCritical) != 0, pc.pass);
    if (board_through_vias()) apply_through_vias(G, false);
    // A net too long for its own length rules is routed once more as a
    // whole in the length-retry mode; the second time it is only
    // lengthened.
    for (int net_length_mode = 0, walk = 0; walk < 2; ++walk) {
      // Steiner points add gwires to the net and may take some away while
      // it is walked: the walk keeps its own list and skips what left the
      // net.
      std::vector<gwire_typ*> gwires;
      for (gwire_typ* w = G->gwires; w; w = w->next) gwires.push_back(w);
      for (gwire_typ* H : gwires) {
        if (H->gnet != G) continue;
        route_gwire(G, H, pc, net_length_mode);
        if (++pc.routed_in_run % 25 == 1) {
          gui_set_variable_int("current_wire", grun.attempts);
          process_pending_events();
          if (stop_requested()) break;
        }
        if (trace_output_on && grun.attempts > 0 && grun.attempts % 500 == 0)
          out_printf("## Pass: %d/%d, Attempts: %d, Failures: %d, Crossings: %d, Overflows: %d\n", grun.current_pass,
                     grun.pass_count, grun.attempts, grun.failures, groute_count_crossings(), groute_count_overflow());
      }
      if (stop_requested() || groute.pin_opt_active || !G->gwires) break;
      net_length_mode = length_rule_detours(G->gwires, false, walk == 1, false);
      if (net_length_mode == 0) break;
    }
    if (board_through_vias()) apply_through_vias(G, true);
    groute_free_removed_gwires();
    if (stop_requested()) return false;
  }
  return true;
}

}  // namespace

void groute_set_stop_percent(int pass, int total, bool bundle_phase) {
  int p;
  if (bundle_phase) p = 100;
  else if (grun.mode == 0) p = !groute.pin_opt_active ? 70 : pass == 1 ? 0 : std::max(0, std::min(70, (pass - total + 5) * 20));
  else if (groute.pin_opt_active) p = pass == 1 ? 0 : std::max(50, (pass - total + 5) * 20);
  else p = std::max(70, (pass - total + 20) * 5);
  grun.search_stop_percent = p;
}

void groute_set_congestion_thresholds() {
  const double x = route_costs.groute_congestion;
  const int base = groute.pin_opt_active ? 50 : 70;
  if (x > 0) grun.wire_threshold = static_cast<int32_t>(base / x);
  else if (x == 0) grun.wire_threshold = INT_MAX / 2;
  else grun.wire_threshold = base;
}

void groute_set_low_capacity_limits(int outer_step) {
  for (int z = 1; z <= glayer.n; ++z) {
    glayer_info& g = glayer.info[z];
    g.low_capacity = outer_step != 0 || groute.pin_opt_active
                         ? 0
                         : static_cast<int32_t>(static_cast<int64_t>(groute.tile_size / 6) * g.track_unit /
                                                std::max(g.base_wire_pitch, 1));
  }
}

void groute_scale_via_costs(int pass) {
  const int k = std::max(get_ctrl_value("gr_pcb_ivia"), 1);
  const int j = get_ctrl_value("gr_pcb_iway"), m = get_ctrl_value("gr_pcb_icrossing");
  // Stand-in until the router keeps its list of usable via kinds: the via
  // cost is not weighed by their average span.
  const int v = std::max(profile(k, pass), 1);
  for (int z = 1; z <= glayer.n; ++z) glayer.info[z].via_cost_up = glayer.info[z].via_cost_down = v;
  grun.via_rows[0] = v, grun.via_rows[1] = 2 * v, grun.via_rows[2] = 3 * v, grun.via_rows[3] = 4 * v;
  grun.via_rows[4] = 5 * v;
  if (j > 0 && profile(6 + j, pass) >= 0) grun.wrong_way_cost = profile(6 + j, pass);
  if (m > 0 && profile(11 + m, pass) >= 0) grun.crossing_cost = profile(11 + m, pass);
}

void groute_set_pass_costs(int, int pass) {
  grun.wire_cost_unit = 1;
  const int style = groute.local_direction_mode;
  const int via = style == 3 ? 2 : 11;
  for (int z = 1; z <= glayer.n; ++z) glayer.info[z].via_cost_up = glayer.info[z].via_cost_down = via;
  const int P = pass;
  grun.via_rows[0] = P, grun.via_rows[1] = 2 * P, grun.via_rows[2] = 4 * P, grun.via_rows[3] = 8 * P;
  grun.via_rows[4] = 16 * P;
  // The global router keeps its own copy of the pass costs: the detail
  // router's cost table is left as the route command set it.
  grun.crossing_cost = P + 9;
  grun.wrong_way_cost = style == 3 && groute.application == 5 ? P + 49 : P + 9;
  if (groute.application == 10) groute_scale_via_costs(pass);
  for (int z = 1; z <= glayer.n; ++z) glayer.info[z].wrong_way_cost = grun.wrong_way_cost;
}

// Free capacity is counted only where layer pairs are built; elsewhere it
// stays 0 and no design is roomy.
bool groute_layers_roomy() {
  if (glayer.n < 1 || static_cast<int>(glayer.info.size()) <= glayer.n) return false;
  for (int z = 1; z <= glayer.n; ++z) {
    const glayer_info& g = glayer.info[z];
    if (static_cast<int64_t>(g.free_tracks) < 5 * static_cast<int64_t>(g.wire_pitch)) return false;
  }
  return true;
}

void groute_build_penalty_tables(int outer_step, int pass, bool bundle_phase, bool plain, int shift) {
  for (int z = 1; z <= glayer.n; ++z) glayer.info[z].wrong_way_cost = grun.wrong_way_cost;
  const bool roomy = !bundle_phase && !groute.pin_opt_active && groute_layers_roomy();
  const int P = pass;
  auto value = [&](int k) -> int32_t {
    int32_t v;
    if (k <= 10) v = P > 3 ? P / 2 : 1;
    else if (k <= 20) v = P;
    else if (outer_step != 0) v = k <= 40 ? P : 2 * P;
    else if (k <= 30) v = 2 * P;
    else if (roomy) v = k <= 40 ? (32 * P > 480 ? 500 : 32 * P) : k <= 50 ? (64 * P > 448 ? 500 : 64 * P) : (128 * P > 384 ? 500 : 128 * P);
    else v = k <= 40 ? 4 * P : k <= 50 ? 8 * P : 16 * P;
    return v >> shift;
  };
  for (int k = 1; k <= 51; ++k) {
    const int32_t v = value(k);
    if (groute.pin_opt_active) {
      grun.penalty[0][0][k] = grun.penalty[0][1][k] = v;
      grun.penalty[1][0][k] = grun.penalty[1][1][k] = kGImpassable;
      continue;
    }
    grun.penalty[0][0][k] = k <= 30 && !plain ? 0 : v;
    grun.penalty[0][1][k] = k <= 30 ? 0 : v;
    grun.penalty[1][0][k] = k <= 30 ? (plain ? v : 0) : kGSoftBlockage;
    grun.penalty[1][1][k] = k <= 30 ? 0 : kGSoftBlockage;
  }
}

bool groute_run_passes(int outer_step) {
  pass_context pc;
  pc.outer = outer_step;
  pc.total = std::max(grun.pass_count, 1);
  grun.steiner_count = 0;
  // Crosstalk limits in the rules add one pass after the last.
  compute_crosstalk_limits();
  const int last = current_crosstalk_limits().active() ? pc.total + 1 : pc.total;
  grun.last_pass = last;
  // The length model is brought up to date once for the run; the length
  // checks of the connections then refresh only their own sets.
  setup_length_rules();
  suspend_length_setup();
  struct resume_at_exit {
    ~resume_at_exit() { resume_length_setup(); }
  } resume;
  for (int P = 1; P <= last; ++P) {
    if (stop_requested()) return false;
    pc.pass = P;
    pc.crosstalk_pass = P > pc.total;
    if (P > 1) time_level(1, nullptr, nullptr);
    if (P > 1 && grun.layer_pair_mode) reset_layer_utilisation();
    groute_set_pass_costs(outer_step, P);
    grun.current_pass = outer_step ? outer_step : P;
    write_status_file();
    emit_message("infoPassRoute", "Start Global", std::to_string(P).c_str(), std::to_string(last).c_str());
    grun.failures = grun.successes = grun.attempts = 0;
    if (board_through_vias() && P == 1)
      for (gnet_typ* G = groute.gnets; G; G = G->next) apply_through_vias(G, true);
    const bool finished = ordinary_phase(pc);
    if (trace_output_on)
      out_printf("## total %d attempts, %d steiners, %d illegal, %d fails\n", grun.attempts, grun.steiner_count, 0,
                 grun.failures);
    report_edge_usage(false);
    if (!finished) return false;
    if (P < last) groute_summary(outer_step, P, last);
  }
  return true;
}

int groute_summary(int outer_step, int pass, int total) {
  time_level(-1, nullptr, nullptr);
  const long now = static_cast<long>(std::time(nullptr));
  if (outer_step == 0) {
    // The routing history shows the pass beside the detail passes.  Its
    // conflict columns keep the design's conflicts: the wiring statistics
    // read them from the newest record, and the cells' crossings and
    // overflows are no conflicts of the wiring (grConflicts tells those).
    route_status.successes = grun.successes;
    route_status.failed = grun.failures;
    int unroutes = 0;
    double ratio = 1.0;
    length_completion(&unroutes, &ratio);
    route_status.completion = ratio * 100.0;
    route_pass_record* r = make_pass_stats(31, summary_start, now);
    r->pass_number = pass;
  }
  summary_start = now;
  const std::string ok = std::to_string(grun.successes), all = std::to_string(grun.successes + grun.failures);
  emit_message("grSummary", ok.c_str(), all.c_str(), "0", std::to_string(count_blocked_pins()).c_str());
  emit_message("grConflicts", std::to_string(groute_count_crossings()).c_str(),
               std::to_string(groute_count_overflow()).c_str());
  return emit_message("infoPassRoute", "End", std::to_string(pass).c_str(), std::to_string(total).c_str());
}

int groute_pass(int outer_step, int outer_total) {
  grun.pass_count = std::max(route_words.groute_passes, 1);
  grun.last_pass = grun.pass_count;
  grun.mode = route_words.groute_mode;
  grun.output_mode = route_words.groute_output_mode;
  const int N = grun.pass_count;
  gui_set_variable_int("total_pass", outer_step != 0 ? outer_total : N);
  grun.current_pass = outer_step != 0 ? outer_step : 1;
  summary_start = static_cast<long>(std::time(nullptr));
  write_status_file();
  if (groute.local_direction_mode == 0 && outer_step == 0) {
    const int answer = confirm_message("okToGrouteStyle");
    if (answer != 0) return answer;
  }
  if (trace_output_on) out_printf("## *** Invoking new GROUTE ***\n");
  if (grun.mode == 2) outer_step = 1;
  grun.ran = 0;
  grun.failure_traces = 0;
  groute.corridor_space_doublings = 0;
  time_level(1, nullptr, nullptr);
  check_offboard_components();
  groute_alloc_layer_tables();
  groute_choose_tile_size();
  if (!ok_to_groute(true)) {
    time_level(-1, nullptr, nullptr);
    return 0;
  }
  // Stand-in until the pair subsystem builds bundles: there are none to
  // split or generate.
  const bool built = groute_init();
  groute_set_low_capacity_limits(outer_step);
  if (!built) {
    release_groute_pass_data();
    time_level(-1, nullptr, nullptr);
    return stop_requested() ? route_attempt.stop_request : 0;
  }
  build_region_rules();
  gsearch_alloc_fronts();
  restore_gpaths();
  if (stop_requested()) {
    clear_region_rules();
    gsearch_free_fronts();
    release_groute_pass_data();
    time_level(-1, nullptr, nullptr);
    return route_attempt.stop_request;
  }
  grun.ran = N;
  report_edge_usage(true);
  groute_set_congestion_thresholds();
  if (grun.layer_pair_mode) build_layer_pairs();
  choose_rc_layer_pair();
  emit_message("genericMessageAreaStatement", "");
  const bool finished = groute_run_passes(outer_step);
  // The estimates and the routes go to the connections while the gnets
  // still hold them.
  if (finished && !groute.pin_opt_active) {
    estimate_net_loads();
    estimate_connection_loads();
    write_groute_length();
  }
  if (finished) write_groute_fail();
  clear_region_rules();
  free_layer_pairs();
  gsearch_free_fronts();
  release_groute_pass_data();
  if (!finished) {
    time_level(-1, nullptr, nullptr);
    return route_attempt.stop_request;
  }
  const int result = groute_summary(outer_step, grun.last_pass, grun.last_pass);
  route_words.groute_passes = 0;
  return result;
}
