// Smart route's per-pass check: how the figures of the first route pass
// decide between going on and giving up, and the failure history that
// the pass records.
#include "route/control/smart_route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/wire.h"
#include "output/wires_writer.h"
#include "rules/select/select_filters.h"
#include "runtime/paths.h"
#include "database/routing/pass_stats.h"
#include "database/routing/router_state.h"
#include "database/summary.h"
#include "database/term.h"
#include "route/control/router_debug.h"
#include "route/control/route_costs.h"
#include "route/control/routing_params.h"
#include "route/maze/maze_state.h"
#include "route/fanout/grid_settings.h"
#include "route/fanout/via_table.h"
#include "database/library.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "runtime/controls.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// Twenty unrouted connections on six routing layers: the first pass may
// leave 10 unroutes (max(5%, 10)) and 100 conflicts (five per connection).
class SmartRouteCheck : public ::testing::Test {
 protected:
  SmartRouteCheck() : b(6) {
    for (int i = 0; i < 20; ++i) {
      net_typ* n = b.net(("N" + std::to_string(i)).c_str());
      term_typ* from = design_builder::point(n, PIN, 100 * i, 0);
      term_typ* to = design_builder::point(n, PIN, 100 * i, 500);
      b.connection(n, from, to);
    }
    invalidate_connection_count();
    forget_pass_records();
  }
  ~SmartRouteCheck() override {
    forget_pass_records();
    smart_route_abort_state = 0;
  }
  design_builder b;
};

TEST_F(SmartRouteCheck, FirstPassGivesUpOnlyWhenUnroutesAndConflictsBothExceedTheirLimits) {
  ASSERT_EQ(count_connections(), 20);
  ASSERT_EQ(count_unrouted(), 20);
  struct figures {
    int crossings;
    int answer;
    const char* message;
  };
  const figures cases[] = {
      {101, kSmartUnroutable, "20 unroutes and 5.05 conflicts per connection after pass 1"},
      {100, kSmartGoOn, "20 connections are unrouted after pass 1"},
  };
  for (const figures& f : cases) {
    SCOPED_TRACE(f.crossings);
    smart_step_record* step = push_smart_step(smart_step_record());
    ASSERT_EQ(step->selected_layers, 6);
    clear_route_status();
    route_status.crossovers = f.crossings;
    make_pass_stats(kKindRoute, 0, 0);
    output_capture capture;
    EXPECT_EQ(smart_route_pass(), f.answer);
    EXPECT_EQ(smart_route_abort_state, f.answer);
    const std::string text = capture.out() + capture.err();
    EXPECT_NE(text.find(f.message), std::string::npos) << text;
    pop_smart_step(step);
  }
}

// A step begins at the pass record current when it is pushed: a route
// command before smart route leaves its own passes there, and their
// conflict reductions are no progress of the step.
TEST_F(SmartRouteCheck, AStepAveragesOnlyItsOwnPasses) {
  // Before the step: 400 conflicts, then 100 (a reduction of 74 percent).
  for (int crossings : {400, 100}) {
    clear_route_status();
    route_status.crossovers = crossings;
    make_pass_stats(kKindRoute, 0, 0);
  }
  smart_step_record* step = push_smart_step(smart_step_record());
  std::string text;
  for (int pass = 1; pass <= 3; ++pass) {
    clear_route_status();
    route_status.crossovers = 100;
    make_pass_stats(kKindRoute, 0, 0);
    output_capture capture;
    EXPECT_EQ(smart_route_pass(), kSmartGoOn);
    text = capture.out() + capture.err();
  }
  EXPECT_NE(text.find("Conflicts fell by 0 percent on average up to pass 3"), std::string::npos) << text;
  pop_smart_step(step);
  // Passes after the step are no step's.
  make_pass_stats(kKindRoute, 0, 0);
  EXPECT_EQ(current_pass_record->smart_step, 0);
}

TEST_F(SmartRouteCheck, WithoutAStepThePassesAreNeverStopped) {
  clear_route_status();
  route_status.crossovers = 1000;
  make_pass_stats(kKindRoute, 0, 0);
  EXPECT_EQ(smart_route_pass(), 0);
  EXPECT_EQ(current_smart_step(), 0);
}

// A result word of 2 or 3 is an abort the command step reports once.
TEST_F(SmartRouteCheck, AnAbortIsReportedOnce) {
  for (int word : {kSmartFanoutFailed, kSmartUnroutable}) {
    smart_route_abort_state = word;
    EXPECT_TRUE(smart_abort_requested());
    EXPECT_FALSE(smart_abort_requested());
  }
  smart_route_abort_state = kSmartForceConverge;
  EXPECT_FALSE(smart_abort_requested());
}

// A runner that leaves a pass record for every kind it is asked to run, the
// fanout's with 100 attempts and the scripted failures.
std::vector<int> kinds_run;
int fanout_failures = 0;
// The global via grid (x) each fanout ran on.
std::vector<int32_t> fanout_grids;
int scripted_runner(int kind) {
  kinds_run.push_back(kind);
  clear_route_status();
  if (kind == kKindFanout) {
    int32_t x = -1, y = -1, xo = 0, yo = 0;
    get_via_grid(nullptr, &x, &y, &xo, &yo);
    fanout_grids.push_back(x);
    route_status.attempts = 100;
    route_status.successes = 100 - fanout_failures;
    route_status.failed = fanout_failures;
  }
  make_pass_stats(kind, 0, 0);
  return 0;
}

// The kinds run before the first route pass.
std::vector<int> kinds_before_routing() {
  std::vector<int> out;
  for (int k : kinds_run) {
    if (k == kKindRoute) break;
    out.push_back(k);
  }
  return out;
}

// Before routing, smart route routes the buses and fans out; a fanout that
// failed too often is deleted and tried again, twice, and when the last try
// fails too it is deleted and the route passes go on without it (the run
// does not give up); (auto_fanout off) leaves only the bus step.
TEST_F(SmartRouteCheck, TheFanoutIsJudgedByItsFailures) {
  struct row {
    const char* name;
    bool auto_fanout;
    int failures;
    std::vector<int> kinds;
    const char* message;
    bool retried;
  };
  const row rows[] = {
      {"at most 5 percent failed", true, 5, {kKindBus, kKindFanout}, "Fanout completed 95 of 100 connections", false},
      {"at most 10 percent failed", true, 10, {kKindBus, kKindFanout}, "Fanout failed 10 of 100 connections; routing goes on.", false},
      {"more failed on every grid", true, 11,
       {kKindBus, kKindFanout, kKindRecheck, kKindBus, kKindFanout, kKindRecheck, kKindBus, kKindFanout, kKindRecheck},
       "Fanout failed 11 of 100 connections.\n", true},
      {"no automatic fanout", false, 50, {kKindBus}, "Routing the buses diagonally.", false},
  };
  const smart_route_settings saved = smart_settings;
  // A design rule of zero width or clearance would end the run first.
  rule_typ& pcb = design_default_rule();
  const auto saved_width = pcb.width;
  const auto saved_clearance = pcb.clearance[RULE_WIRE][RULE_WIRE];
  pcb.width = 10;
  pcb.clearance[RULE_WIRE][RULE_WIRE] = 8;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    forget_pass_records();
    kinds_run.clear();
    fanout_failures = r.failures;
    smart_settings.auto_fanout = r.auto_fanout;
    output_capture capture;
    EXPECT_EQ(smart_route_start(smart_step_record(), scripted_runner), 0);
    const std::string text = capture.out() + capture.err();
    EXPECT_EQ(kinds_before_routing(), r.kinds);
    EXPECT_NE(text.find(r.message), std::string::npos) << text;
    EXPECT_EQ(text.find("Fanning out the SMD pads.") != std::string::npos, r.auto_fanout) << text;
    EXPECT_EQ(text.find("Smart_route command aborting"), std::string::npos) << text;
    EXPECT_EQ(text.find("failed too often; the fanout is removed and tried again.") != std::string::npos, r.retried)
        << text;
    // Whatever the fanout made of it, the route passes run.
    EXPECT_NE(std::find(kinds_run.begin(), kinds_run.end(), kKindRoute), kinds_run.end()) << r.name;
  }
  smart_settings = saved;
  pcb.width = saved_width;
  pcb.clearance[RULE_WIRE][RULE_WIRE] = saved_clearance;
  smart_route_abort_state = 0;
}

// The three fanout tries run on the via grid that leaves room for two wires
// between vias, then for one, then on the step's own minimum grid: on a
// design without a via grid the last try is off any grid, not a repeat of
// the one before.
TEST_F(SmartRouteCheck, TheLastFanoutTryIsOnTheMinimumViaGrid) {
  const smart_route_settings saved = smart_settings;
  rule_typ& pcb = design_default_rule();
  const auto saved_width = pcb.width;
  const auto saved_clearance = pcb.clearance[RULE_WIRE][RULE_WIRE];
  pcb.width = 10;
  pcb.clearance[RULE_WIRE][RULE_WIRE] = 8;
  set_via_grid(0, nullptr, grid_axis::kBoth, 0);
  // A through via for the between grids to make room for.
  padstack_typ* p = b.padstack("V", 20, {{1, 6}});
  p->zlo = 1, p->zhi = 6, p->xlo = p->ylo = -20, p->xhi = p->yhi = 20, p->size = 40;
  p->usable_as_via = true;
  term_typ* v = get_via("V");
  v->zlo = 1, v->zhi = 6;
  set_via_usage(via_usage_kind::kRouting, nullptr);
  forget_pass_records();
  kinds_run.clear();
  fanout_grids.clear();
  fanout_failures = 11;
  smart_settings.auto_fanout = true;
  smart_step_record step;
  step.wire_grid_x = step.wire_grid_y = 5;
  step.via_grid_x = step.via_grid_y = 0;
  {
    output_capture quiet;
    EXPECT_EQ(smart_route_start(step, scripted_runner), 0);
  }
  const between_via_grids between = compute_between_via_grids(5, 0);
  EXPECT_EQ(fanout_grids, (std::vector<int32_t>{between.two_between, between.one_between, 0}));
  EXPECT_GT(between.one_between, 0);
  smart_settings = saved;
  pcb.width = saved_width;
  pcb.clearance[RULE_WIRE][RULE_WIRE] = saved_clearance;
  set_via_grid(0, nullptr, grid_axis::kBoth, 0);
  smart_route_abort_state = 0;
}

class FailureHistory : public ::testing::Test {
 protected:
  FailureHistory() : b(2) {}
  ~FailureHistory() override {
    set_ctrl_value("report_failure", -1);
    clear_route_status();
    maze.probe_count = 0;
  }
  static int entries() {
    int n = 0;
    for (const failure_history_entry* e = route_status.failure_history; e; e = e->next) ++n;
    return n;
  }
  design_builder b;
};

TEST_F(FailureHistory, UnsetMaskRecordsFailuresOnlyAndCountsLikeAttemptsTogether) {
  set_ctrl_value("report_failure", -1);
  report_failure(kFailureReset);
  maze.probe_count = 0;
  report_failure(kFailureRecordFailure);
  report_failure(kFailureRecordFailure);
  report_failure(kFailureRecordSuccess);
  ASSERT_EQ(entries(), 1);
  EXPECT_EQ(route_status.failure_history->count, 2);
  // Two layers selected, no probe created.
  EXPECT_EQ(route_status.failure_history->classification, 0x10002u);

  set_ctrl_value("report_failure", 5);
  report_failure(kFailureReset);
  EXPECT_EQ(entries(), 0);
  report_failure(kFailureRecordSuccess);
  ASSERT_EQ(entries(), 1);
  EXPECT_TRUE(route_status.failure_history->classification & kFailureSuccess);
}

TEST_F(FailureHistory, TheTablePrintsOnlyWhileTracing) {
  report_failure(kFailureReset);
  report_failure(kFailureRecordFailure);
  const bool tracing = trace_output_on;
  trace_output_on = false;
  {
    output_capture capture;
    report_failure(kFailurePrint);
    EXPECT_EQ(capture.out().find("Failure History"), std::string::npos);
  }
  trace_output_on = true;
  output_capture capture;
  report_failure(kFailurePrint);
  trace_output_on = tracing;
  EXPECT_NE(capture.out().find("##     10002         1 \n"), std::string::npos) << capture.out();
}

// Without vias, ends that share no layer cannot be joined: nothing is
// searched and the cost table is the caller's again.
TEST(MazerunConnect, EndsOnDifferentLayersWithoutViasFailAtOnce) {
  design_builder b(2);
  net_typ* n = b.net("N");
  term_typ* top = design_builder::point(n, PIN, 0, 0);
  term_typ* bottom = design_builder::point(n, PIN, 500, 0);
  top->zlo = top->zhi = 1;
  bottom->zlo = bottom->zhi = 2;
  wire_typ* c = b.connection(n, top, bottom);
  route_costs.via = 50;
  route_costs.bend = 7;
  shape_typ* shapes = reinterpret_cast<shape_typ*>(1);
  wire_typ* first = reinterpret_cast<wire_typ*>(1);
  EXPECT_FALSE(mazerun_connect(top, bottom, false, c, &shapes, &first));
  EXPECT_EQ(shapes, nullptr);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(route_costs.via, 50);
  EXPECT_EQ(route_costs.bend, 7);
}

}  // namespace

namespace {

// Layer reduction takes the wiring off, tries the step without two inner
// layers that carried none and, when that does not route, puts the wiring
// back as it was and selects the layers again.
class LayerReduction : public ::testing::Test {
 protected:
  LayerReduction() : b(4) {
    layer_record(2)->direction = LAYER_VERTICAL;
    layer_record(3)->direction = LAYER_HORIZONTAL;
    net = b.net("OUTER");
    pad = b.through_pad("V", 10);
    b.wire(net, b.via(net, 0, 0, pad), b.via(net, 1000, 0, pad), 1, 10, {{0, 0}, {1000, 0}});
    invalidate_connection_count();
    forget_pass_records();
    smart_settings.auto_layer_reduce = true;
  }
  ~LayerReduction() override {
    smart_settings.auto_layer_reduce = false;
    for (int l = 1; l <= 4; ++l) layer_record(l)->direction = LAYER_ORTHOGONAL;
    design_default_rule() = saved_default;
    forget_pass_records();
    smart_route_abort_state = 0;
  }
  static std::string wires_file() {
    return stream_text([](FILE* f) { write_wiring(f, 0); });
  }
  // The snapshot files the reduction left in the temporary folder.
  static int snapshots_left() {
    int n = 0;
    if (DIR* d = opendir(temporary_directory().c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        n += name.size() > 4 && name.compare(name.size() - 4, 4, ".wsv") == 0;
      }
      closedir(d);
    }
    return n;
  }
  design_builder b;
  net_typ* net = nullptr;
  padstack_typ* pad = nullptr;
  const rule_typ saved_default = design_default_rule();
};

TEST_F(LayerReduction, AFailedTrialPutsTheWiringAndTheLayersBack) {
  struct row {
    const char* name;
    bool auto_reduce;
    int wired_inner_layer;  // 0: none
    std::vector<const char*> said;
  };
  const row rows[] = {
      {"switched off", false, 0, {}},
      {"two idle inner layers tried and given back", true, 0, {"Trying without layers", "fewer layers"}},
      {"one inner layer wired: nothing to take out", true, 2, {}},
  };
  const std::string before_any = wires_file();
  ASSERT_NE(before_any.find("OUTER"), std::string::npos) << before_any;
  // Zero clearance makes every routing step refuse at once: the trial fails.
  design_default_rule().clearance[RULE_WIRE][RULE_WIRE] = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    smart_settings.auto_layer_reduce = r.auto_reduce;
    if (r.wired_inner_layer)
      b.wire(net, b.via(net, 2000, 0, pad), b.via(net, 2000, 1000, pad), r.wired_inner_layer, 10,
             {{2000, 0}, {2000, 1000}});
    const std::string before = wires_file();
    const int files_before = snapshots_left();
    smart_step_record* step = push_smart_step(smart_step_record());
    ASSERT_EQ(step->selected_layers, 4);
    std::string said;
    int answer = -1;
    {
      output_capture capture;
      answer = smart_layer_reduce();
      said = capture.out() + capture.err();
    }
    pop_smart_step(step);
    EXPECT_EQ(answer, kSmartNoLayerReduction);
    EXPECT_EQ(wires_file(), before);
    for (int l = 1; l <= 4; ++l) EXPECT_TRUE(layer_selected_for_routing(layer_record(l))) << l;
    for (const char* text : r.said) EXPECT_NE(said.find(text), std::string::npos) << said;
    if (r.said.empty()) {
      EXPECT_EQ(said.find("Trying without"), std::string::npos) << said;
    }
    EXPECT_EQ(snapshots_left(), files_before) << "the snapshot is removed";
  }
}

}  // namespace
