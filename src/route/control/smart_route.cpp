#include "route/control/smart_route.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "checks/conflict_check.h"
#include "checks/routing_history.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/routing/pass_stats.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/summary.h"
#include "output/wires_writer.h"
#include "output/write_flags.h"
#include "reader/wiring_section.h"
#include "rules/elongation.h"
#include "rules/select/select_filters.h"
#include "route/control/route_costs.h"
#include "route/control/route_words.h"
#include "route/control/routing_params.h"
#include "route/fanout/fanout_rule.h"
#include "route/fanout/grid_settings.h"
#include "route/global/smart_grids.h"
#include "route/optimize/corners.h"
#include "route/optimize/testpoints.h"
#include "database/rule_record.h"
#include "database/testpoint_rules.h"
#include "rules/via_grid.h"
#include "runtime/controls.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "selection/protection.h"
#include "selection/selection.h"
#include "undo/undo_commands.h"

smart_route_settings smart_settings;

namespace {

smart_step_record* top_step = nullptr;
smart_kind_runner kind_runner = nullptr;

int round_half(double x) {
  int v = 0;
  round_to_int(x, &v);
  return v;
}

// A stop the user asked for: the per-pass check stops the passes too, and
// then leaves its answer in the result word.
bool stopped() { return route_attempt.stop_request == kStopRequested && smart_route_abort_state == kSmartGoOn; }

int run_kind(int kind) { return kind_runner ? kind_runner(kind) : 1; }

// The connections the checks consider: the selected ones when any are.
int connections_considered() {
  update_selection_counts();
  if (selection_counts.selected_wires > 0) return selection_counts.selected_wires;
  return count_connections();
}

int unrouted_considered() {
  update_selection_counts();
  if (selection_counts.selected_wires > 0) return count_selected_unroutes();
  return count_unrouted();
}

double completion_percent() {
  int unroutes = 0;
  double ratio = 1.0;
  length_completion(&unroutes, &ratio);
  return ratio * 100.0;
}

int count_selected_layers() {
  int n = 0;
  for (int i = 1; i <= design_layer_count; ++i)
    if (layer_route(i).routing) ++n;
  return n;
}

bool routing_complete() {
  compute_summary();
  if (!current_pass_record) {
    // No pass of this run has counted the board yet (its wiring was read
    // in): a board read complete and clean is complete, or the route step
    // would run its passes over wiring with nothing left to do.
    if (count_unrouted() > 0) return false;
    check_all_conflicts(-1);
    return conflict_cross_total + conflict_clear_total == 0;
  }
  return smart_score(*current_pass_record, count_unrouted(), true) == 0;
}

bool zero_design_rule() {
  const rule_typ& r = design_default_rule();
  return r.width == 0 || r.clearance[RULE_WIRE][RULE_WIRE] == 0;
}

route_pass_record* step_first_record(smart_step_record* step) {
  if (!step->first_pass_record) step->first_pass_record = first_pass_record;
  return step->first_pass_record;
}

void set_result(int r) { smart_route_abort_state = r; }

// -- steps ------------------------------------------------------------------------------------

void testpoint_step() {
  smart_step_record* s = top_step;
  if (!s || !(s->flags & smart_flags::kAutoTestpoint) || (s->flags & smart_flags::kTestpointActive)) return;
  if (completion_percent() < 80.0) return;
  emit_message("smartTestpt", "PCB");
  set_design_testpoints(true);
  s->flags |= smart_flags::kTestpointActive;
  // The step's side and grid join the design's test point rule, with
  // insertion on; what the design's rule says besides stays.
  testpoint_rule_typ values;
  values.insert = 2;
  // The step counts the back side 1 and the front 2, the rule the other
  // way round.
  const uint32_t side = s->flags & smart_flags::kSideMask;
  values.side = side == 1 ? 2 : side == 2 ? 1 : static_cast<uint8_t>(side);
  values.grid_x = s->testpoint_grid_x;
  values.grid_y = s->testpoint_grid_y;
  values.grid_x_offset = s->testpoint_offset_x;
  values.grid_y_offset = s->testpoint_offset_y;
  rule_typ holder;
  holder.testpoint_rule = &values;
  merge_testpoint_rule(&design_default_rule(), &holder, true);
  holder.testpoint_rule = nullptr;
  run_kind(kKindTestpoint);
}

int route_step(int passes, int start_pass, bool first_tax) {
  emit_message("smartRoute", format_int(passes));
  route_params.start_pass = start_pass;
  if (first_tax) user_taxes.crossing = 75;
  set_route_pass_counts(passes, 0, 0);
  run_kind(kKindRoute);
  if (first_tax) user_taxes.crossing = -1;
  return smart_route_abort_state;
}

int first_route_step() {
  top_step->pass_count = 0;
  if (std::getenv("kestrove9")) return route_step(25, route_params.start_pass, false);
  const int start = completion_percent() < 90.0 ? 1 : route_params.start_pass;
  return route_step(25, start, true);
}

int clean_step() {
  emit_message("smartClean", format_int(2));
  smart_converge_grid();
  set_route_pass_counts(0, 0, 2);
  run_kind(kKindClean);
  return smart_route_abort_state;
}

void miter_step() {
  if (!(top_step->flags & smart_flags::kAutoMiter)) return;
  emit_message("smartMiter");
  route_words.corner_layers.clear();
  route_words.corners = corner_style();
  route_words.corners.flags = 31;
  set_corner_mode(31, 0, 0, 0, 0, 0);
  run_kind(kKindMiter);
}

int force_converge() {
  const int unrouted_at_start = count_unrouted();
  const int score_at_start = current_pass_record ? smart_score(*current_pass_record, unrouted_at_start, false) : 0;
  int passes = get_ctrl_value("force_converge_passes");
  if (passes <= 0) passes = 5;
  top_step->flags |= smart_flags::kChecksOff;
  emit_message("smartForceConverge");
  smart_converge_grid();
  rule_typ& pcb = design_default_rule();
  const int16_t saved_limit = pcb.limit_crossings;
  set_result(kSmartGoOn);
  bool done = false;
  for (int limit = 6; limit >= 0; --limit) {
    pcb.limit_crossings = static_cast<int16_t>(limit);
    invalidate_rule_cache();
    route_params.start_pass = 16;
    set_route_pass_counts(passes, 0, 0);
    run_kind(kKindRoute);
    if (stopped() || routing_complete()) {
      done = true;
      break;
    }
    const int u = count_unrouted();
    const int score = current_pass_record ? smart_score(*current_pass_record, u, false) : 0;
    if (score == score_at_start && u > 0 && score == 2 * u) {
      emit_message("smartHasUnrtes", format_int(u));
      set_result(kSmartUnroutable);
      done = true;
      break;
    }
  }
  if (!done) {
    set_result(kSmartUnroutable);
    emit_message("smartFailConverge");
  }
  pcb.limit_crossings = saved_limit;
  invalidate_rule_cache();
  const int result = smart_route_abort_state;
  if (!stopped()) clean_step();
  set_result(result);
  return result;
}

// The bus step: the buses routed with diagonal corners, and a word on how
// many of their connections failed.
void bus_step() {
  emit_message("smartBus");
  route_words.corners = corner_style();
  route_words.corners.flags = 0xa0;
  set_corner_mode(0xa0, 0, 0, 0, 0, 0);
  run_kind(kKindBus);
  if (!stopped()) {
    route_pass_record* r = step_first_record(top_step);
    if (!r) r = first_pass_record;
    while (r && (r->pass_kind != kKindBus || r->smart_step != top_step->step_number)) r = r->next;
    if (r && r->attempts > 0) {
      const double percent = static_cast<double>(r->failed) * 100.0 / r->attempts;
      if (percent > 5.0) emit_message("smartBusFail", fdbl("%1.2f", percent));
      else emit_message("smartBusOK", format_int(r->successes), format_int(r->attempts));
    }
  }
  // The bus kind has put right angles back unless it was stopped first.
  route_words.corners = corner_style();
  if (corner_state().mode > corner_mode::kRightAngle) set_corner_mode(0, 0, 0, 0, 0, 0);
}

// Deletes every wire without asking, then brings the conflicts up to date;
// 1 when the deletion failed.
int delete_all_wires() {
  if (delete_wiring("wires", delete_flags::kAll | delete_flags::kNoQuestion) == -1) return 1;
  run_kind(kKindRecheck);
  return 0;
}

bool layer_selected(int layer) { return layer >= 1 && layer <= design_layer_count && layer_route(layer).routing; }

bool any_component_selected() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected()) return true;
  return false;
}

// The largest attempts among the newest fanout records of the step that
// follow one another: those of the try just made.
int step_fanout_attempts() {
  route_pass_record* r = step_first_record(top_step);
  if (!r) r = first_pass_record;
  int most = 0;
  bool in_run = false;
  for (; r; r = r->next) {
    if (r->pass_kind != kKindFanout || r->smart_step != top_step->step_number) {
      in_run = false;
      continue;
    }
    if (!in_run) most = 0;
    in_run = true;
    most = std::max(most, r->attempts);
  }
  return most;
}

std::string grid_text(int32_t grid) {
  char text[40];
  format_user_units(grid, text, 6);
  return text;
}

// One fanout try on the via grid: the pass count is five, the pins are
// the signal and power pins, the sharing is the smart route's.
void fanout_try(int32_t grid_x, int32_t grid_y) {
  // A grid of 0 is a try off any grid: the last try's minimum via grid is
  // none on a design without one, and leaving the grid alone would repeat
  // the try before it on that try's grid.
  if (grid_x >= 0) set_via_grid(grid_x, nullptr, grid_axis::kX, top_step->via_offset_x);
  if (grid_y >= 0) set_via_grid(grid_y, nullptr, grid_axis::kY, top_step->via_offset_y);
  set_route_pass_counts(0, 0, 0);
  fanout_options rule;
  rule.passes = 5;
  rule.direction = 3;
  rule.location = 0;
  rule.pin_types = fanout_pins::kActive;
  rule.pin_share = smart_settings.pin_share;
  rule.smd_share = smart_settings.smd_share;
  rule.via_share = smart_settings.via_share;
  pin_escape_direction_rule(rule, true);
  const int32_t saved_count = route_words.count_argument;
  route_words.count_argument = rule.passes;
  run_kind(kKindFanout);
  route_words.count_argument = saved_count;
}

// Fanout before routing: the bus step, then up to three tries on finer
// via grids, the fanout taken back after a try that failed too often.
int smart_fanout(int32_t grid_x1, int32_t grid_x2, int32_t grid_y1, int32_t grid_y2) {
  if (!top_step) return kSmartNoStep;
  smart_step_record* s = top_step;
  bus_step();
  if (!smart_settings.auto_fanout) return kSmartGoOn;
  const int32_t grid_x[3] = {grid_x1, grid_x2, s->via_grid_x};
  const int32_t grid_y[3] = {grid_y1, grid_y2, s->via_grid_y};
  const double factor[3] = {0.1, 0.075, 0.075};
  const int n = design_layer_count;
  int result = kSmartGoOn;
  bool side_selected = false;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) bus_step();
    if (stopped()) break;
    // Two layers or three route from both outer layers without escapes.
    if (s->selected_layers < 4 && layer_selected(1) && layer_selected(n)) return kSmartGoOn;
    emit_message("smartFanout");
    // With one outer layer left out of routing, the parts on the other
    // side are the ones whose pads must escape: they are selected for the
    // fanout, and unselected again at the end.  The selection is no edit
    // a user would undo.
    if (s->selected_layers < 4 && layer_selected(1) != layer_selected(n)) {
      if (!side_selected) {
        declare_undo_neutral();
        select_components_by_kind(nullptr, SELECT_ON, true, layer_selected(n) ? 1 : 0, false, false);
        side_selected = true;
      }
      if (!any_component_selected()) return kSmartGoOn;
    }
    s->pass_count = i;
    fanout_try(grid_x[i], grid_y[i]);
    const int f = step_fanout_attempts();
    if (f == 0) break;
    const int failures = current_pass_record ? current_pass_record->failed : 0;
    if (failures <= round_half(0.05 * f)) {
      emit_message("smartFanoutOK", format_int(f - failures), format_int(f), grid_text(grid_x[i]).c_str());
      s->fanout_via_grid_x = grid_x[i];
      s->fanout_via_grid_y = grid_y[i];
      result = kSmartGoOn;
      break;
    }
    result = failures > round_half(factor[i] * f) ? kSmartFanoutFailed : kSmartGoOn;
    if (result == kSmartGoOn) {
      emit_message("smartFanoutWarn", format_int(failures), format_int(f));
      break;
    }
    if (i == 2) {
      emit_message("smartFanoutFail", format_int(failures), format_int(f));
      // A fanout that fails on every grid says the pads will not escape to
      // vias, not that the board cannot be routed: the route passes route
      // it from the pads, as a plain route does, where stopping here left
      // the board with the last try's escapes and nothing routed (route 25
      // against smart route on the four-layer boards whose fanout fails a
      // fifth of its pads or more: DAC2020_bm04 0/0 against 128 unrouted,
      // bm10 0/0 against 168).  The escapes of the try go first, as after
      // the tries before it; only a deletion that fails still stops.
      // Nor do the first passes seed their vias on the coarse grid the
      // fanout never managed: they seed on this try's grid, as the passes
      // of a plain route do (DAC2020_bm11: four connections left unrouted
      // against two).
      if (delete_all_wires() == 0) {
        result = kSmartGoOn;
        s->fanout_via_grid_x = grid_x[i];
        s->fanout_via_grid_y = grid_y[i];
      }
      break;
    }
    if (delete_all_wires() != 0) break;
    emit_message("smartFanoutBad", grid_text(grid_x[i]).c_str());
  }
  if (result == kSmartFanoutFailed) emit_message("smartAbort");
  if (side_selected) {
    select_components_by_kind(nullptr, SELECT_OFF, true, 2, false, false);
    select_nets_by_kind(nullptr, "Nets", SELECT_OFF, SELECT_ALL_NETS);
  }
  set_result(result);
  return result;
}

// The wiring as it stands, written to a temporary file of its own for the
// trial without two layers; "" when it could not be written.
std::string save_wiring_snapshot() {
  std::string path;
  const int fd = make_temporary_file("wsv", path);
  if (fd < 0) return std::string();
  FILE* f = ::fdopen(fd, "w");
  if (!f) {
    ::close(fd);
    ::unlink(path.c_str());
    return std::string();
  }
  const bool written = write_wiring(f, default_write_flags()) == 0;
  if (std::fclose(f) != 0 || !written) {
    ::unlink(path.c_str());
    return std::string();
  }
  return path;
}

// The wiring of the snapshot back in place of whatever the trial left.
void restore_wiring_snapshot(const std::string& path) {
  mark_wires_before_read();
  read_wires_file(path.c_str(), 0, false);
  mark_all_pattern_segments();
}

// The inner layers that carried no wiring when the reduction began, the
// first of each direction (two orthogonal ones).
struct idle_layers {
  int vertical = 0, horizontal = 0, orthogonal[2] = {0, 0};
  int count() const { return (vertical != 0) + (horizontal != 0) + (orthogonal[0] != 0) + (orthogonal[1] != 0); }
};
idle_layers find_idle_layers(const routing_summary& before) {
  idle_layers idle;
  for (int l = 2; l < design_layer_count; ++l) {
    const layer_typ* r = layer_record(l);
    if (!r || !layer_selected(l)) continue;
    if (static_cast<size_t>(l) < before.layers.size() && before.layers[l].length > 1e-6) continue;
    if (r->direction == LAYER_VERTICAL && !idle.vertical) idle.vertical = l;
    else if (r->direction == LAYER_HORIZONTAL && !idle.horizontal) idle.horizontal = l;
    else if (r->direction == LAYER_ORTHOGONAL && !idle.orthogonal[1])
      (idle.orthogonal[0] ? idle.orthogonal[1] : idle.orthogonal[0]) = l;
  }
  return idle;
}
// A horizontal and a vertical layer go out together first; an orthogonal
// one stands in for either.
bool idle_layer_pair(const idle_layers& idle, int* first, int* second) {
  const std::pair<int, int> choices[] = {{idle.horizontal, idle.vertical},
                                         {idle.horizontal, idle.orthogonal[0]},
                                         {idle.vertical, idle.orthogonal[0]},
                                         {idle.orthogonal[0], idle.orthogonal[1]}};
  for (const auto& [a, b] : choices)
    if (a && b) {
      *first = a, *second = b;
      return true;
    }
  return false;
}

}  // namespace

int smart_layer_reduce() {
  smart_step_record* s = top_step;
  if (!s || !smart_settings.auto_layer_reduce || s->selected_layers < 4) return kSmartNoLayerReduction;
  compute_routing_statistics();
  const routing_summary before = route_summary();
  const std::string snapshot = save_wiring_snapshot();
  if (snapshot.empty()) return kSmartNoLayerReduction;
  // The snapshot is this run's own file: it goes when the reduction ends.
  struct snapshot_file {
    const std::string& path;
    ~snapshot_file() { ::unlink(path.c_str()); }
  } owned{snapshot};
  if (delete_all_wires() != 0) return kSmartNoLayerReduction;
  if (stopped()) return smart_route_abort_state;
  const idle_layers idle = find_idle_layers(before);
  if (idle.count() < 2) {
    restore_wiring_snapshot(snapshot);
    return kSmartNoLayerReduction;
  }
  int first = 0, second = 0;
  if (!idle_layer_pair(idle, &first, &second)) {
    emit_message("smartNoLayerPair");
  } else {
    const char* names[2] = {layer_record(first)->name, layer_record(second)->name};
    for (const char* name : names) select_layers(name, SELECT_OFF, false);
    emit_message("smartUnselLayer", names[0], names[1]);
    smart_step_record values = *s;
    smart_step_record* trial = push_smart_step(values);
    const bool saved_reduce = smart_settings.auto_layer_reduce;
    smart_settings.auto_layer_reduce = true;
    const int result = smart_route_run();
    smart_settings.auto_layer_reduce = saved_reduce;
    pop_smart_step(trial);
    if (result == kSmartGoOn) return kSmartGoOn;
    emit_message("smartNoReduceLayer");
    for (const char* name : names) select_layers(name, SELECT_ON, false);
  }
  set_result(kSmartNoLayerReduction);
  if (delete_all_wires() != 0 || stopped()) return kSmartNoLayerReduction;
  restore_wiring_snapshot(snapshot);
  return kSmartNoLayerReduction;
}

namespace {

int finish(int result) {
  clean_step();
  if (routing_complete()) miter_step();
  emit_message("smartComplete", fdbl("%1.2f", completion_percent()));
  return result;
}

void good_progress(int n) {
  testpoint_step();
  emit_message("smartRouteGoodProg", format_int(n));
}

}  // namespace

int smart_score(const route_pass_record& r, int unrouted, bool full) {
  int s = r.crossovers + r.clearances + 2 * unrouted;
  if (full) s += r.crosstalk + r.length_violations;
  return s;
}

smart_step_record* push_smart_step(const smart_step_record& values) {
  auto* s = new smart_step_record(values);
  s->previous = top_step;
  s->step_number = top_step ? top_step->step_number + 1 : 1;
  s->first_pass_record = current_pass_record;
  s->pass_count = 0;
  s->selected_layers = count_selected_layers();
  top_step = s;
  pass_record_smart_step = s->step_number;
  set_result(kSmartGoOn);
  return s;
}

void pop_smart_step(smart_step_record* step) {
  smart_step_record** link = &top_step;
  while (*link && *link != step) link = &(*link)->previous;
  if (!*link) {
    if (trace_output_on) out_printf("## INTERNAL ERROR: smart chain does not contain %p\n", static_cast<void*>(step));
    return;
  }
  *link = step->previous;
  delete step;
  pass_record_smart_step = current_smart_step();
}

int current_smart_step() { return top_step ? top_step->step_number : 0; }

bool smart_abort_requested() {
  if (smart_route_abort_state != kSmartFanoutFailed && smart_route_abort_state != kSmartUnroutable) return false;
  set_result(kSmartGoOn);
  return true;
}

int smart_fanout_progress() {
  int answer = 0;
  if (top_step && current_pass_record &&
      current_pass_record->failed > round_half(0.2 * current_pass_record->attempts))
    answer = kSmartFanoutFailed;
  set_result(answer);
  return answer;
}

int smart_route_pass() {
  smart_step_record* s = top_step;
  if (!s || (s->flags & smart_flags::kChecksOff) || stopped() || !current_pass_record) {
    if (!s) return 0;
    set_result(kSmartGoOn);
    return 0;
  }
  step_first_record(s);
  compute_pass_reductions();
  const int n = ++s->pass_count;
  const int c = connections_considered();
  const int u = unrouted_considered();
  const route_pass_record& cur = *current_pass_record;
  const int score = smart_score(cur, u, true);
  int answer = 0;
  const bool reduced = s->flags & smart_flags::kLayersReduced;
  if (!reduced && (routing_complete() || (n == 2 && cur.conflict_reduction > 60))) {
    if (!(n > 15 || s->selected_layers < 4) && !(n == 2 && cur.unroutes >= round_half(0.03 * c)) && u == 0 &&
        !(s->flags & smart_flags::kHintShown)) {
      emit_message("smartLayerReduc");
      s->flags |= smart_flags::kHintShown;
    }
    good_progress(n);
  } else if (n == 1) {
    const int k = score - 2 * u;
    const int l = c * (s->selected_layers > 4 ? 5 : s->selected_layers >= 3 ? 6 : 7);
    const int m = std::max(round_half(0.05 * c), 10);
    const double per = c > 0 ? static_cast<double>(k) / c : 0.0;
    if (u > m && k > l) {
      emit_message("smartRouteFail1", format_int(u), fdbl("%1.2f", per), format_int(n));
      answer = kSmartUnroutable;
    } else if (u > m) {
      emit_message("smartRouteMayHaveUnrtes", format_int(u), format_int(n));
      testpoint_step();
    } else if (k > l) {
      emit_message("smartRouteFail2", fdbl("%1.2f", per), format_int(n));
      answer = kSmartUnroutable;
    } else {
      good_progress(n);
    }
  } else if (n == 2) {
    const int reduction = cur.conflict_reduction;
    if (std::getenv("kestrove9") && reduction < 20) {
      emit_message("smartRouteFailReduc", format_int(reduction), format_int(u), format_int(n));
      answer = kSmartUnroutable;
    } else if (reduction < 30) {
      emit_message("smartRouteMayFailReduc", format_int(reduction), format_int(n));
      testpoint_step();
    } else if (u > std::max(round_half(0.02 * c), 10)) {
      emit_message("smartRouteMayHaveUnrtes", format_int(u), format_int(n));
      testpoint_step();
    } else {
      good_progress(n);
    }
  } else if (n <= 5) {
    int sum = 0;
    for (route_pass_record* r = step_first_record(s); r; r = r->next)
      if (r->pass_kind == kKindRoute && r->smart_step == s->step_number) sum += r->conflict_reduction;
    const int average = round_half(static_cast<double>(sum) / (n - 1));
    if (average < 30) {
      emit_message("smartRouteDifficult", format_int(average), format_int(n));
      testpoint_step();
    } else {
      good_progress(n);
    }
  } else if (n <= 25) {
    good_progress(n);
  } else {
    // The newest five route passes against the one before them.
    std::vector<route_pass_record*> records;
    for (route_pass_record* r = step_first_record(s); r; r = r->next)
      if (r->pass_kind == kKindRoute && r->smart_step == s->step_number) records.push_back(r);
    const size_t count = records.size();
    const size_t from = count > 5 ? count - 5 : 0;
    long sum = 0;
    for (size_t i = from; i < count; ++i) sum += smart_score(*records[i], records[i]->unroutes, false);
    const int a = round_half(0.2 * static_cast<double>(sum));
    const route_pass_record* before = count >= 6 ? records[from - 1] : (count ? records[0] : nullptr);
    const int b = before ? smart_score(*before, before->unroutes, false) : 0;
    if (log_level > 1)
      out_printf("## pass number %d, avg_conflicts = %d, conflicts from pass %d were %d\n", n, a, n - 5, b);
    if (a < b) {
      good_progress(n);
    } else if (a <= c && smart_settings.auto_force_converge) {
      testpoint_step();
      answer = kSmartForceConverge;
    } else {
      emit_message("smartRouteUnrtable", format_int(n));
      answer = kSmartUnroutable;
    }
  }
  set_result(answer);
  return answer;
}

int smart_route_run() {
  smart_step_record* s = top_step;
  if (!s) return kSmartNoStep;
  route_pass_record* const record_at_entry = current_pass_record;
  const bool bestsave_was = route_words.bestsave;
  int result = kSmartGoOn;
  auto end = [&](int r) {
    end_smart_grid(smart_grid_bits::kVia | smart_grid_bits::kWire);
    route_words.bestsave = bestsave_was;
    set_result(r);
    return r;
  };
  if (zero_design_rule()) {
    emit_message("zeroClearRule", "PCB");
    return end(kSmartUnroutable);
  }
  update_selection_counts();
  const int all = count_connections();
  const int selected = selection_counts.selected_wires;
  bool partial = false;
  if (selected > 0 && all > 0 && selected * 2 < all) {
    emit_message("partiallySelected");
    partial = true;
  } else if (completion_percent() >= 50.0) {
    emit_message("partiallyCompleted", fdbl("%1.2f", completion_percent()));
    partial = true;
  }
  // The fanout tries the via grid that leaves room for two wires between
  // vias, then the one for one wire; the step's wire grid is put on.
  const between_via_grids between_x = compute_between_via_grids(s->wire_grid_x, s->via_grid_x);
  const between_via_grids between_y = compute_between_via_grids(s->wire_grid_y, s->via_grid_y);
  s->fanout_via_grid_x = between_x.two_between;
  s->fanout_via_grid_y = between_y.two_between;
  for (int z = 1; z <= design_layer_count; ++z) {
    set_layer_wire_grid(s->wire_grid_x, z, grid_axis::kX, s->wire_offset_x);
    set_layer_wire_grid(s->wire_grid_y, z, grid_axis::kY, s->wire_offset_y);
  }
  if (!route_words.bestsave) {
    route_words.bestsave = true;
    std::snprintf(route_words.bestsave_name, sizeof route_words.bestsave_name, "%s", "$/bestsave.w");
  }
  if (!partial) {
    result = smart_fanout(s->fanout_via_grid_x, between_x.one_between, s->fanout_via_grid_y, between_y.one_between);
    if (result != kSmartGoOn) return end(result);
  }
  if (stopped()) return end(smart_route_abort_state);
  // Routing seeds on the fanout's via grid and converges on the minimum
  // one; two or three layers route on the minimum grids throughout.
  if (!partial && !is_ic_mode() && s->selected_layers >= 4) {
    // One set for both axes when they agree: a set per axis switches the
    // grids twice, the first time with the other axis not set yet.
    if (s->wire_grid_x == s->wire_grid_y && s->fanout_via_grid_x == s->fanout_via_grid_y &&
        s->via_grid_x == s->via_grid_y) {
      setup_smart_grids(s->wire_grid_x, s->fanout_via_grid_x, s->wire_grid_x, s->via_grid_x, s->wire_offset_x,
                        s->wire_offset_y);
    } else {
      setup_smart_grids(s->wire_grid_x, s->fanout_via_grid_x, s->wire_grid_x, s->via_grid_x, s->wire_offset_x,
                        s->wire_offset_y, grid_axis::kX);
      setup_smart_grids(s->wire_grid_y, s->fanout_via_grid_y, s->wire_grid_y, s->via_grid_y, s->wire_offset_x,
                        s->wire_offset_y, grid_axis::kY);
    }
  } else {
    end_smart_grid(smart_grid_bits::kVia | smart_grid_bits::kWire);
    set_via_grid(s->via_grid_x, nullptr, grid_axis::kX, s->via_offset_x);
    set_via_grid(s->via_grid_y, nullptr, grid_axis::kY, s->via_offset_y);
    for (int z = 1; z <= design_layer_count; ++z) {
      set_layer_wire_grid(s->wire_grid_x, z, grid_axis::kX, s->wire_offset_x);
      set_layer_wire_grid(s->wire_grid_y, z, grid_axis::kY, s->wire_offset_y);
    }
  }
  if (!record_at_entry) s->first_pass_record = first_pass_record;
  bool reduced = false;
  if (!partial) {
    result = first_route_step();
    if (result == kSmartLayerReduction) {
      s->flags |= smart_flags::kLayersReduced;
      reduced = true;
      if (smart_layer_reduce() == kSmartGoOn) return end(kSmartGoOn);
    } else if (result == kSmartForceConverge) {
      if (!smart_settings.auto_force_converge) return end(kSmartUnroutable);
      force_converge();
      return end(finish(kSmartGoOn));
    } else if (result != kSmartGoOn) {
      return end(result);
    }
    if (stopped()) return end(smart_route_abort_state);
  }
  testpoint_step();
  if (!reduced && !(partial && !routing_complete())) {
    result = clean_step();
    if (result != kSmartGoOn) return end(result);
  }
  if (stopped()) return end(smart_route_abort_state);
  int last_count = -1;
  while (!routing_complete()) {
    if (s->pass_count == last_count) break;
    last_count = s->pass_count;
    result = route_step(50, 16, false);
    if (stopped()) return end(smart_route_abort_state);
    if (result == kSmartGoOn) {
      const bool was_complete = routing_complete();
      testpoint_step();
      result = clean_step();
      if (result != kSmartGoOn) return end(result);
      if (was_complete) {
        if (!routing_complete() && trace_output_on) out_printf("## Clean Created Violations, exiting smart_route loop!\n");
        break;
      }
    } else if (result == kSmartForceConverge) {
      if (!smart_settings.auto_force_converge) return end(kSmartUnroutable);
      force_converge();
      testpoint_step();
      break;
    } else {
      return end(result);
    }
  }
  return end(finish(kSmartGoOn));
}

int smart_route_start(const smart_step_record& values, smart_kind_runner run) {
  const smart_kind_runner saved = kind_runner;
  kind_runner = run;
  smart_step_record* s = push_smart_step(values);
  const int result = smart_route_run();
  pop_smart_step(s);
  kind_runner = saved;
  if (result != kSmartGoOn) token_error_context_off();
  return result == kSmartGoOn ? 0 : 1;
}
