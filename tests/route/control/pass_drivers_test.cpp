/*
 * Sets the router's global parameters, controls and pass records by hand, runs one pass driver or
 * decision, then reads back the result from the same globals or from captured text. The first
 * fixture makes costs print, so that a test can find the cost a driver chose as a line of its
 * output. Decisions that look at past passes are fed made-up pass records instead of real routing.
 * The second fixture runs commands of a kind that makes no pass, which leaves just the preparation
 * common to all kinds to be observed. Since the state is global, what a test changes has to be put
 * back.
 */
#include "route/control/pass_drivers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/figures/pin_pairs.h"
#include "database/net.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/units.h"
#include "database/routing/pass_stats.h"
#include "shell/route_commands.h"
#include "rules/program_settings.h"
#include "database/zones/zone.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/control/routing_params.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/temp_folder.h"

namespace {

class PassDrivers : public ::testing::Test {
 protected:
  // With "show_costing" at 1 the drivers print the costs they set; the cost tests search for those
  // lines and would find nothing without it.
  void SetUp() override {
    reset_routing_params();
    clear_user_costs();
    pseudo_inch = 1000;
    set_ctrl_value("show_costing", 1);
  }
  // Controls and route parameters outlive the fixture object, so a setting such as "auto_remove"
  // at 30 would otherwise steer the tests that follow.
  void TearDown() override {
    set_ctrl_value("show_costing", -1);
    set_ctrl_value("auto_remove", -1);
    reset_routing_params();
    reset_route_command_state();
  }
  // A finished pass with its conflicts, attempts and failures.
  static void pass(int conflicts, int attempts, int failures, int kind = kKindRoute) {
    // The status is cleared first and the record made last, so that the record holds this pass's
    // numbers and nothing of the one before.
    clear_route_status();
    route_status.crossovers = conflicts;
    route_status.attempts = attempts;
    route_status.failure_history = new failure_history_entry{nullptr, 0x10, failures};
    // The success entry sits in the same list as the failures. Counted by mistake, its 1000 would
    // turn 60 failures in 300 attempts into 1060.
    route_status.failure_history->next = new failure_history_entry{nullptr, kFailureSuccess, 1000};
    make_pass_stats(kind, 0, 0);
  }
  design_builder board{4};
};

TEST_F(PassDrivers, ConflictReductionFromStartPassSeventeenRunsStageSevenWithTheCycleCostRaisedTwice) {
  route_params.start_pass = 17;
  route_params.route_passes = 1;
  route_attempt.phase = kPhaseConverge;
  output_capture capture;
  route_passes_phase2(0);
  const std::string out = capture.out();
  // The line breaks on both sides make the search match a whole line: a cost of 3450 would not
  // pass for 345.
  EXPECT_NE(out.find("\nprobe crossing wire=345\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nwire clearance violation to via=330\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\ncurrent cycle cost=200\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Start Route Pass 1 of 1"), std::string::npos);
}

TEST_F(PassDrivers, InitialStageThreeCostsAreHalvedOnBoards) {
  route_params.start_pass = 3;
  route_params.pending_initial_passes = 1;
  route_attempt.phase = kPhaseInitial;
  output_capture capture;
  int done = 0;
  route_passes(&done, kKindRoute);
  const std::string out = capture.out();
  EXPECT_EQ(done, 1);
  EXPECT_NE(out.find("\nprobe crossing wire=10\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nwire clearance violation to via=7\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nusage of a via=30\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nrange of random number=0\n"), std::string::npos) << out;
  EXPECT_EQ(route_params.pass_stage, 6) << "a pass without conflicts switches to conflict reduction";
  EXPECT_EQ(route_attempt.phase, kPhaseConverge);
}

TEST_F(PassDrivers, NoCrossModeForbidsCrossingsInEveryRoutePass) {
  route_params.no_cross_mode = true;
  route_params.pending_initial_passes = 1;
  route_attempt.phase = kPhaseInitial;
  output_capture capture;
  int done = 0;
  route_passes(&done, kKindRoute);
  EXPECT_NE(capture.out().find("\nprobe crossing wire=2048\n"), std::string::npos);
}

TEST_F(PassDrivers, FilterPassesEndAtTheForbiddenConflictCost) {
  // With one pass requested the first is also the last, so it already has the forbidding cost of
  // 2048; longer runs start cheaper, at 1500 for two and 500 for seven.
  struct row {
    int requested;
    int first_cost;
  } rows[] = {{1, 2048}, {2, 1500}, {7, 500}};
  for (const row& r : rows) {
    route_params.filter_passes = r.requested;
    // A new capture for each row, so that a cost printed for an earlier row cannot satisfy this
    // one.
    output_capture capture;
    filter_passes();
    const std::string out = capture.out();
    EXPECT_NE(out.find("\nprobe crossing wire=" + std::to_string(r.first_cost) + "\n"), std::string::npos)
        << r.requested << out;
    // The driver uses up the request, which is why the loop sets it again for each row.
    EXPECT_EQ(route_params.filter_passes, 0);
  }
}

TEST_F(PassDrivers, RemovalNeedsFiveStalledRoutePassesWithManyFailures) {
  EXPECT_FALSE(auto_remove_decision()) << "no passes";
  for (int i = 0; i < 4; ++i) pass(100, 300, 60);
  EXPECT_FALSE(auto_remove_decision()) << "four passes";
  // The fifth pass repeats the other four exactly, so the change of answer comes from the number
  // of passes alone. The failures are now 5 * 60 = 300.
  pass(100, 300, 60);
  EXPECT_TRUE(auto_remove_decision()) << "300 failures over five passes, the successes not counted";
  set_ctrl_value("auto_remove", 0);
  EXPECT_FALSE(auto_remove_decision()) << "switched off";
  set_ctrl_value("auto_remove", 30);
  // Drops the five earlier records. The next five then stand alone, with 200 failures in 500
  // attempts, which is the 40 percent held against the setting.
  forget_pass_records();
  for (int i = 0; i < 5; ++i) pass(100, 100, 40);
  EXPECT_TRUE(auto_remove_decision()) << "40 percent failures against a 30 percent setting";
  // The records still call for removal here, so the mode alone has to turn the answer.
  route_params.no_cross_mode = true;
  EXPECT_FALSE(auto_remove_decision()) << "no removal in no-cross mode";
  route_params.no_cross_mode = false;
  forget_pass_records();
  for (int c : {500, 400, 300, 200, 100}) pass(c, 300, 60);
  EXPECT_FALSE(auto_remove_decision()) << "conflicts still fall";
  forget_pass_records();
  for (int i = 0; i < 4; ++i) pass(100, 300, 60);
  pass(100, 300, 60, kKindClean);
  EXPECT_FALSE(auto_remove_decision()) << "a clean pass among them";
}

TEST_F(PassDrivers, GlobalRoutingLeadsWhenMoreThanEightInTenListedConnectionsFollowAPath) {
  net_typ* n = board.net("N1");
  std::vector<wire_typ*> listed;
  for (int i = 0; i < 10; ++i)
    listed.push_back(board.connection(n, design_builder::point(n, PIN, 100 * i, 0),
                                      design_builder::point(n, PIN, 100 * i, 500)));
  // The work list of the pass: a connection not on it does not count.
  wire_typ* off_list = board.connection(n, design_builder::point(n, PIN, 0, 900), design_builder::point(n, PIN, 900, 900));
  // Links the ten connections by hand in the order they were made; the last one gets a null link
  // to end the list.
  for (size_t i = 0; i + 1 < listed.size(); ++i) listed[i]->list_link = listed[i + 1];
  listed.back()->list_link = nullptr;
  set_first_netless_wire(listed.front());
  gpath_typ* path = create_rect_gpath(nullptr, OBJ_WIRE, 0, 0, 900, 500, 1, 1);
  // This one has a path in every row. If it counted, the row with 8 of 10 would become 9 of 11,
  // about 82 percent, and would wrongly lead.
  off_list->gpaths = path;
  struct row {
    int with_path;
    bool leads;
  };
  // Eight of ten is exactly the limit and does not lead; nine is the first count above it.
  for (const row r : {row{0, false}, row{8, false}, row{9, true}, row{10, true}}) {
    for (int i = 0; i < 10; ++i) listed[i]->gpaths = i < r.with_path ? path : nullptr;
    EXPECT_EQ(groute_majority(), r.leads) << r.with_path << " of 10 with a path";
  }
  // All the wires share one path object, so their pointers are cleared before it is deleted once
  // at the end.
  for (wire_typ* w : listed) w->gpaths = nullptr;
  off_list->gpaths = nullptr;
  set_first_netless_wire(nullptr);
  EXPECT_FALSE(groute_majority()) << "an empty list";
  delete_gpath(path);
}

TEST_F(PassDrivers, BestsaveWritesAPassNoWorseThanTheBest) {
  const std::string dir = make_temp_folder("kv_bestsave_").string();
  const std::string file = dir + "/best.w";
  std::snprintf(route_words.bestsave_name, sizeof route_words.bestsave_name, "%s", file.c_str());
  struct stat st;
  // Tells whether the file exists and removes it, so each call answers for the save just before it
  // and not for an older one.
  auto written = [&] {
    const bool there = stat(file.c_str(), &st) == 0;
    std::remove(file.c_str());
    return there;
  };
  save_best_wires();
  EXPECT_FALSE(written()) << "no pass yet";
  pass(4, 10, 0);
  save_best_wires();
  EXPECT_TRUE(written());
  pass(4, 10, 0);
  save_best_wires();
  EXPECT_TRUE(written()) << "an equal score rewrites the file";
  // Attempts and failures are as before; one more conflict is enough to make the pass worse than
  // the best.
  pass(5, 10, 0);
  save_best_wires();
  EXPECT_FALSE(written()) << "a worse pass writes nothing";
  // rmdir removes only an empty folder, which it is because written() has deleted the file.
  rmdir(dir.c_str());
}

}  // namespace

namespace {

class PassExecution : public ::testing::Test {
 protected:
  void TearDown() override {
    set_ctrl_value("attack_level", -1);
    reset_routing_params();
  }
  design_builder board{4};
};

TEST_F(PassExecution, ThePhaseFollowsTheAttackLevelBeforeEveryPassKind) {
  // The rows sit on both sides of the limits: a design without a phase enters conflict reduction
  // at 90 but not at 60, while one already there stays at 50 and falls back at 30.
  struct row {
    int phase_before, attack, phase_after;
    bool cleanup_armed;
  } rows[] = {
      {kPhaseNone, 90, kPhaseConverge, false},     // a routed design starts in conflict reduction
      {kPhaseNone, 60, kPhaseNone, true},          // stays, and arms the layer-set clean-up
      {kPhaseInitial, 90, kPhaseInitial, false},   // an initial phase in progress goes on
      {kPhaseConverge, 30, kPhaseNone, true},      // a design that fell back starts afresh
      {kPhaseClean, 49, kPhaseNone, true},
      {kPhaseConverge, 50, kPhaseConverge, false},
  };
  for (const row& r : rows) {
    reset_routing_params();
    route_attempt.phase = r.phase_before;
    set_ctrl_value("attack_level", r.attack);
    int result = -1;
    {
      // The capture ends with this block, before the checks, so that their failure messages are
      // not swallowed.
      output_capture capture;
      result = run_command_kind(kKindNone);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(route_attempt.phase, r.phase_after) << r.phase_before << " at " << r.attack;
    EXPECT_EQ(route_params.layer_set_cleanup_armed, r.cleanup_armed) << r.phase_before << " at " << r.attack;
  }
}

TEST_F(PassExecution, EveryKindStartsWithoutTheLastCommandsStatusOrStop) {
  route_status.attempts = 7;
  // Kept to compare by address below: the history must still hold this very record after the next
  // command, not a copy or a new one.
  route_pass_record* earlier = make_pass_stats(kKindRoute, 0, 0);
  route_attempt.stop_request = kStopRequested;
  {
    output_capture capture;
    run_command_kind(kKindNone);
  }
  EXPECT_EQ(route_status.attempts, 0);
  // The run's history keeps the last command's pass; this kind makes none,
  // and its own records start empty.
  EXPECT_EQ(first_pass_record, earlier);
  EXPECT_EQ(last_pass_record, earlier);
  EXPECT_EQ(current_pass_record, nullptr);
  EXPECT_EQ(command_first_pass_record, nullptr);
  EXPECT_EQ(nth_last_pass_record(0), nullptr);
  EXPECT_EQ(route_attempt.stop_request, kStopNone);
}

TEST_F(PassExecution, PinPairsAreMarkedForDiagonalFanoutOnlyWhenRoutingDiagonally) {
  // With "decompose_all" every pin that the decomposition looks at is
  // marked, so the mark tells whether it ran before the pass.
  set_ctrl_value("decompose_all", 1);
  board.zone_test_board();
  const design_box saved_bounds = design_bounds;
  // The bounds are widened to take in the pin at 50000, 50000.
  design_bounds = design_box{0, 0, 100000, 100000};
  net_typ* n = board.net("BGA");
  term_typ* t = design_builder::round_pin(n, 50000, 50000, 20, 1);
  const int saved_mode = settings.diagonal_mode;
  // Mode 0 has to come first: nothing here clears the mark between the runs, so one left by the
  // diagonal run could be taken for a mark made in mode 0.
  for (const int mode : {0, 2}) {
    settings.diagonal_mode = mode;
    {
      output_capture capture;
      run_command_kind(kKindNone);
    }
    EXPECT_EQ(term_decompose_marked(t), mode != 0) << "diagonal mode " << mode;
  }
  // These globals are not covered by the fixture's TearDown, so the test restores them itself.
  settings.diagonal_mode = saved_mode;
  design_bounds = saved_bounds;
  set_ctrl_value("decompose_all", -1);
  // The chain leaves the zones before it is freed, or they would keep pointers to dead shapes; the
  // pin's own pointer is then cleared for the same reason.
  unzone_shape_chain(t->shape);
  delete_shape_chain(t->shape, false);
  t->shape = nullptr;
}

}  // namespace
