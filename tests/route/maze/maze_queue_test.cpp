/*
 * Checks in which order the search takes probes from its cost buckets, when it comes back to them
 * for vias, and what makes it stop. Tests either pop probes by hand, which needs start_pops first,
 * or let maze_run drive the whole search. Both ways work on the global maze, maze_queue,
 * route_costs and route_attempt, so tests with several rows empty the queue with rtrprb_init_maze
 * before they queue the next row's probes.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/controls.h"
#include "database/layers.h"
#include "maze_fixture.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "runtime/assertions.h"
#include "runtime/run_flags.h"
#include "shell/command_step.h"
#include "shell/command_table.h"
#include "support/capture.h"

namespace {

using maze_queue_test = maze_test;

// The lags maze_run starts from.
void start_pops() {
  maze_queue.lag_via = route_costs.via;
  // A lag of kDeadCost switches the separate SMD stage off. With a via cost of 50, a first SMD via
  // cost of 20 gives a lag of 20, while 50 or a negative cost gives kDeadCost.
  maze_queue.lag_smd = route_costs.first_smd_via < 0 || route_costs.first_smd_via == route_costs.via
                           ? kDeadCost
                           : route_costs.first_smd_via;
}

// One probe can appear several times, once for each stage: 0 is the ordinary pop, 2 the SMD via
// stage and 3 the via stage. The stage is stored right after its pop because the next pop may
// change last_stage.
std::vector<std::pair<probe_typ*, int>> pop_all() {
  std::vector<std::pair<probe_typ*, int>> popped;
  start_pops();
  while (probe_typ* p = maze_pop_probe()) popped.emplace_back(p, maze_queue.last_stage);
  return popped;
}

// The ordinary pops, without the deferred via stages.
std::vector<probe_typ*> ordinary_pops() {
  std::vector<probe_typ*> order;
  for (auto& [p, stage] : pop_all())
    if (stage == 0) order.push_back(p);
  return order;
}

TEST_F(maze_queue_test, PopsComeInCostOrderAndFirstInFirstOutWithinABucket) {
  std::vector<probe_typ*> q;
  // The two probes of cost 3 (q[1], q[3]) come first, then those of cost 5 in queueing order
  // (q[0], q[2], q[5]), then the 7 (q[4]).
  for (int cost : {5, 3, 5, 3, 7, 5}) q.push_back(queue_probe(cost));
  EXPECT_EQ(ordinary_pops(), (std::vector<probe_typ*>{q[1], q[3], q[0], q[2], q[5], q[4]}));
  // The counts tell how many probes were queued, so popping them all does not lower them.
  EXPECT_EQ(maze.probe_count, 6);
  EXPECT_EQ(maze.source_probe_count, 6);
}

TEST_F(maze_queue_test, RefusedProbesGoBackToThePool) {
  const int live = probe_live_count();
  EXPECT_EQ(queue_probe(0), nullptr);
  EXPECT_EQ(queue_probe(-4), nullptr);
  // The limit itself is already too expensive: a cost of 300 is refused under a limit of 300.
  route_costs.cost_limit = 300;
  EXPECT_EQ(queue_probe(300), nullptr);
  EXPECT_EQ(queue_probe(kDeadCost), nullptr);
  // An unchanged live count shows that each refused probe was released and not just left out of
  // the queue.
  EXPECT_EQ(probe_live_count(), live);
  EXPECT_EQ(maze.probe_count, 0);
}

// A probe stays in the bucket it was queued in: one whose cost has grown since
// comes out there, in its turn, and is neither moved on nor expanded.
TEST_F(maze_queue_test, AProbeWhoseCostGrewAfterItWasQueuedComesOutOfItsOldBucket) {
  probe_typ* a = queue_probe(5);
  probe_typ* b = queue_probe(5);
  probe_typ* c = queue_probe(8);
  a->cost = 9;
  start_pops();
  std::vector<std::pair<probe_typ*, int>> order;
  while (probe_typ* p = maze_pop_probe())
    if (maze_queue.last_stage == 0) order.emplace_back(p, maze_queue.last_bucket);
  EXPECT_EQ(order, (std::vector<std::pair<probe_typ*, int>>{{a, 5}, {b, 5}, {c, 8}}));
  EXPECT_EQ(maze.head(0, 9), nullptr) << "nothing was moved to the bucket of the new cost";
}

TEST_F(maze_queue_test, TheSearchRefusesAProbeWhoseCostGrewWithAnAlarm) {
  struct row {
    const char* what;
    int grown_to;
    bool alarm;
  } rows[] = {{"grown within the buckets", 9, true}, {"killed", kDeadCost, false}, {"unchanged", 5, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    rtrprb_init_maze(nullptr, nullptr);
    route_costs.via = 50;
    probe_typ* grown = queue_probe(5);
    probe_typ* plain = queue_probe(5);
    // The cost is changed only after queueing, so the probe still sits in bucket 5 when the search
    // reaches it.
    grown->cost = static_cast<int16_t>(r.grown_to);
    // The counter runs on across rows and tests, so only its growth during this row counts.
    const int alarms = assertion_count;
    output_capture cap;
    maze_run();
    const std::string said = cap.out() + cap.err();
    EXPECT_EQ(assertion_count - alarms, r.alarm ? 1 : 0) << said;
    EXPECT_EQ(said.find("unexpected condition: pcost > kost") != std::string::npos, r.alarm) << said;
    // The deferred via stage still walks the old bucket; a killed probe
    // launches nothing.
    EXPECT_EQ((grown->pflags & probe_flags::kViasLaunched) != 0, r.grown_to < kDeadCost);
    EXPECT_NE(plain->pflags & probe_flags::kViasLaunched, 0u);
  }
}

// "wheelspin" is read whether or not the run traces.
TEST_F(maze_queue_test, WheelspinIsReadWithTracingOff) {
  trace_output_on = false;
  set_ctrl_value("wheelspin", 3);
  rtrprb_read_attempt_settings();
  EXPECT_EQ(maze_settings.wheelspin, 3);
  // A negative control value is read as 0.
  set_ctrl_value("wheelspin", -1);
  rtrprb_read_attempt_settings();
  EXPECT_EQ(maze_settings.wheelspin, 0);
}

TEST_F(maze_queue_test, ViasAreLaunchedWhenTheScanReachesCostPlusViaCost) {
  struct row {
    int crossing;
    int planted;
    bool launched;
  } rows[] = {{kForbidCost, 0, true}, {0, 0, false}, {kForbidCost, 1, false}};
  // Vias are launched only in the row where crossing is kForbidCost and no via is planted;
  // changing either one alone is enough to prevent it. The late probe has to launch as well,
  // although no ordinary probe is queued behind it.
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.crossing << " " << r.planted);
    rtrprb_init_maze(nullptr, nullptr);
    route_costs.crossing = r.crossing;
    route_attempt.planted_via_count = r.planted;
    probe_typ* early = queue_probe(10);
    probe_typ* late = queue_probe(100);
    maze_run();
    EXPECT_EQ((early->pflags & probe_flags::kViasLaunched) != 0, r.launched);
    EXPECT_EQ((late->pflags & probe_flags::kViasLaunched) != 0, r.launched);
  }
}

TEST_F(maze_queue_test, TheSmdViaStageRunsOnlyWhenItsCostDiffersFromTheViaCost) {
  // At 50 the SMD cost equals the via cost and the probe is visited in stages 0 and 3. At 20 its
  // lag is shorter than the via lag of 50, so stage 2 comes in between.
  for (int first_smd : {50, 20}) {
    SCOPED_TRACE(first_smd);
    rtrprb_init_maze(nullptr, nullptr);
    route_costs.via = 50;
    route_costs.first_smd_via = first_smd;
    probe_typ* smd = queue_probe(10);
    smd->pflags |= probe_flags::kSmdChain;
    queue_probe(100);
    std::vector<int> smd_stages;
    for (auto& [p, stage] : pop_all())
      if (p == smd) smd_stages.push_back(stage);
    if (first_smd == 50) EXPECT_EQ(smd_stages, (std::vector<int>{0, 3}));
    else EXPECT_EQ(smd_stages, (std::vector<int>{0, 2, 3}));
  }
}

TEST_F(maze_queue_test, AOneSidedSearchTakesOneTargetProbeWhenDryAndThenGivesUp) {
  // A via cost of kDeadCost keeps the deferred via stages out of the pop count checked below.
  route_costs.via = kDeadCost;
  queue_probe(5, 0);
  queue_probe(6, 1);
  queue_probe(7, 1);
  // The two messages searched for below are expected at this log level.
  log_level = 3;
  output_capture cap;
  maze_run();
  const std::string out = cap.out();
  log_level = 1;
  EXPECT_EQ(maze_queue.pops, 3);
  EXPECT_NE(out.find("## no more source probe, costs: srs 2047 tgt 0"), std::string::npos) << out;
  // The target cost has moved from 0 to 6 since the first message, because the cheapest target
  // probe was taken after the source side ran dry.
  EXPECT_NE(out.find("## Give up, costs: srs 2047 tgt 6"), std::string::npos) << out;
  EXPECT_EQ(maze_queue.source_turn, 1);
}

TEST_F(maze_queue_test, ATwoSidedSearchAlternatesAndHandsADrySideOver) {
  maze.two_sided = 1;
  route_costs.via = kDeadCost;
  probe_typ* s5 = queue_probe(5, 0);
  probe_typ* s6 = queue_probe(6, 0);
  probe_typ* s9 = queue_probe(9, 0);
  // The only target probe, so this side is dry after its first turn.
  probe_typ* t5 = queue_probe(5, 1);
  const std::vector<probe_typ*> order = ordinary_pops();
  // After t5 the target side is dry and hands its turn to the source once.
  EXPECT_EQ(order, (std::vector<probe_typ*>{s5, t5, s6, s9}));
}

TEST_F(maze_queue_test, AfterATargetTheSearchGoesOnToTheEndMark) {
  struct row {
    int limit;
    int end_mark;
  } rows[] = {{500, 380}, {350, 302}, {301, 301}};
  // In each row the end mark stays at or below the cost limit: 380 under 500, 302 under 350, and
  // 301 at 301.
  for (const row& r : rows) {
    SCOPED_TRACE(r.limit);
    rtrprb_init_maze(nullptr, nullptr);
    maze.two_sided = 1;
    route_costs.via = 40;
    route_costs.cost_limit = r.limit;
    // Set by hand, so that the target side has a known cost before the search starts.
    maze_queue.cur_cost[1] = 150;
    queue_probe(150, 0);
    queue_probe(150, 1);
    // These 200 probes give the search something to leave behind when it stops at the end mark.
    // Their cost of 200 is below the smallest limit, 301, so none is refused.
    for (int i = 0; i < 100; ++i) queue_probe(200, 0), queue_probe(200, 1);
    // Stands for a target already reached, since no path is really found here.
    maze.hit_count = 1;
    maze_run();
    EXPECT_EQ(maze_queue.end_mark, r.end_mark);
    EXPECT_LT(maze_queue.pops, maze.probe_count);
  }
}

TEST_F(maze_queue_test, AStopRequestEndsTheSearchAtTheThousandthPop) {
  // The costs run from 5 to 44 and the 1500 probes outnumber the 1000 pops, so the queue cannot
  // run dry before the stop takes effect.
  for (int i = 0; i < 1500; ++i) queue_probe(5 + i % 40, 0);
  // The request is pending before the first pop, yet the search still makes 1000 pops before it
  // obeys.
  route_attempt.stop_request = 1;
  maze_run();
  EXPECT_EQ(maze_queue.pops, 1000);
}

TEST_F(maze_queue_test, LaunchingViasIsRefusedWhereTheProbeCannotTakeOne) {
  struct row {
    const char* what;
    void (*setup)(probe_typ*);
    int result;
  } rows[] = {
      {"plain", [](probe_typ*) {}, 0},
      {"launched before", [](probe_typ* p) { p->pflags |= probe_flags::kViasLaunched; }, 1},
      {"no direction", [](probe_typ* p) { p->setDir(DIR_NONE); }, 1},
      {"diagonal", [](probe_typ* p) { p->setDir(DIR_NE); }, 1},
      {"squeeze", [](probe_typ* p) { p->sflags |= probe_side::kSqueeze; }, 1},
      {"jump at level 1",
       [](probe_typ* p) {
         p->sflags |= probe_side::kJump;
         route_attempt.jump_level = 1;
       },
       1},
      {"jump at level 2",
       [](probe_typ* p) {
         p->sflags |= probe_side::kJump;
         route_attempt.jump_level = 2;
       },
       0},
      {"over the limit", [](probe_typ* p) { p->cost = 2000; }, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The jump rows change this global, so it is cleared before each row.
    route_attempt.jump_level = 0;
    probe_typ* p = make_probe(RECT, DIR_N, 10, 10, 20, 20);
    // Set before the row's setup runs, so that the row over the limit can replace it.
    p->cost = 100;
    r.setup(p);
    const bool before = (p->pflags & probe_flags::kViasLaunched) != 0;
    EXPECT_EQ(maze_launch_vias(p, 50), r.result);
    // A refusal must not touch the flag: the probe launched before keeps it, and the other refused
    // ones stay without it.
    EXPECT_EQ((p->pflags & probe_flags::kViasLaunched) != 0, before || r.result == 0);
  }
}

TEST_F(maze_queue_test, TheNarrowedRetryRestoresWidthsAndClearances) {
  // Three different values, so that a restore which mixed up the fields would show.
  layer_route(1).wire_width = 100;
  layer_route(1).half_width = 49;
  layer_route(1).clearance = 40;
  queue_probe(5, 0);
  probe_typ* parent = queue_probe(6, 0);
  probe_typ* child = queue_probe(7, 0);
  child->psource = parent;
  parent->pflags |= probe_flags::kKept;
  // Nothing grows from the probes yet, so the retry adds nothing.
  EXPECT_EQ(maze_retry_narrow(), 0);
  EXPECT_EQ(layer_route(1).wire_width, 100);
  EXPECT_EQ(layer_route(1).half_width, 49);
  EXPECT_EQ(layer_route(1).clearance, 40);
  EXPECT_EQ(maze_queue.source_turn, 1);
  // Three probes were queued above, yet the retry must leave the queue empty.
  EXPECT_EQ(maze_pop_probe(), nullptr);
}

// Both test commands run the same function, so this counts their runs together.
int edit_runs = 0;
int edit_command(const char*) {
  ++edit_runs;
  return 0;
}

TEST_F(maze_queue_test, CommandsThatMayChangeTheDesignWaitUntilTheSearchEnds) {
  // The command table outlives a single test, so a repeated run in the same process must not add
  // the commands again.
  static bool registered = false;
  if (!registered) {
    // The program's commands first: a table that holds only these two
    // would hide every other command from the later tests.
    if (!first_command_entry()) register_all_commands();
    // The two commands differ in the last argument alone: with 0 the command is refused during a
    // search, with 1 it is allowed.
    add_cmd("zmazeedit", 0, edit_command, 0);
    add_cmd("zmazeview", 0, edit_command, 1);
    registered = true;
  }
  edit_runs = 0;
  {
    // Commands are restricted while this object lives, so the end of the block lifts the
    // restriction for the call further down.
    maze_poll_scope poll;
    output_capture cap;
    EXPECT_NE(execute_command_string("zmazeedit"), 0);
    EXPECT_EQ(execute_command_string("zmazeview"), 0);
    const std::string said = cap.out() + cap.err();
    EXPECT_NE(said.find("Command zmazeedit is not allowed while the router searches"), std::string::npos) << said;
  }
  // Only zmazeview has run so far; the refused command never reached its function.
  EXPECT_EQ(edit_runs, 1);
  output_capture quiet;
  EXPECT_EQ(execute_command_string("zmazeedit"), 0);
  EXPECT_EQ(edit_runs, 2);
}

}  // namespace
