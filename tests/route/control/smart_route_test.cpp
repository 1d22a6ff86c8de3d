// Smart route's per-pass check: how the figures of the first route pass
// decide between going on and giving up, and the failure history that
// the pass records.
#include "route/control/smart_route.h"

#include <gtest/gtest.h>

#include <string>

#include "database/net.h"
#include "database/routing/pass_stats.h"
#include "database/routing/router_state.h"
#include "database/summary.h"
#include "database/term.h"
#include "route/control/router_debug.h"
#include "route/control/route_costs.h"
#include "route/control/routing_params.h"
#include "route/maze/maze_state.h"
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
