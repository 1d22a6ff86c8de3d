// Small boards routed by one pass of the router: the connections it should
// make are made, every drawn wire passes the conflict checker, the nets'
// structure stays sound, and a run repeats exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/load_design.h"
#include "database/net.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/net_continuity.h"
#include "checks/connection_order.h"
#include "route/control/pass_loop.h"
#include "route/control/route_costs.h"
#include "route/control/router_state.h"
#include "route/control/routing_params.h"
#include "route/control/wire_attempt.h"
#include "rules/rules.h"
#include "runtime/run_flags.h"
#include "runtime/termination.h"
#include "shell/switches.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// A two-layer board of 2000 by 1500 mil with square SMD pads (50 mil) on
// the top layer, and two obstacles: a block on the top layer (200 by 300
// mil) and a wall on both layers across the board.  The case places them
// and names the nets.
std::string board(const std::string& places, const std::string& nets) {
  return R"((pcb case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 2000 1500))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD
)" + places + R"(
    )
  )
  (library
    (image PAD (pin smd 1 0 0))
    (image WALL (keepout (rect TOP -100 -800 100 800)) (keepout (rect BOTTOM -100 -800 100 800)))
    (image BLOCK (keepout (rect TOP -100 -150 100 150)))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
)" + nets + R"(
  )
  (wiring)
))";
}

struct pass_result {
  std::string output;
  int attempts = 0, successes = 0, failures = 0;
  int conflicts = 0;
  bool structure_sound = true;
  std::string structure_report;  // what the continuity check printed
  std::string wires;  // every wire's path points, net by net
};

class route_pass_test : public testing::Test {
 protected:
  void TearDown() override {
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
    trace_output_on = false;
  }

  // Loads the board, runs one initial route pass over every open
  // connection, checks the whole design and the nets.
  pass_result route(const std::string& text) {
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    pass_result r;
    fs::remove_all(load_design_text(text, "kv_pass_", "MIL"));
    route_attempt = route_attempt_state{};
    route_attempt.phase = kPhaseInitial;
    route_params.current_pass = 1;
    route_params.pass_stage = 1;
    reset_route_costs(route_costs);
    set_route_costs();
    if (std::getenv("KV_DEBUG_PASS")) log_level = std::atoi(std::getenv("KV_DEBUG_PASS")), trace_output_on = true;
    {
      output_capture capture;
      sort_and_delay_wires(false);
      route_pass_loop(0, 0, 1, false, false, 0);
      r.output = capture.out() + capture.err();
    }
    log_level = 1, trace_output_on = false;
    r.attempts = pass_state.attempts;
    r.successes = pass_state.successes;
    r.failures = pass_state.failures;
    {
      output_capture quiet;
      check_all_conflicts(-1);
    }
    r.conflicts = conflict_cross_total + conflict_clear_total;
    trace_output_on = true;
    {
      output_capture capture;
      for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
        verify_net_continuity("routed", n, 1);
        for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
          for (const shape_typ* s = w->shape; s; s = s->next)
            r.wires += std::to_string(s->xpt) + "," + std::to_string(s->ypt) + "-" + std::to_string(s->xsize) + "," +
                       std::to_string(s->ysize) + "@" + std::to_string(s->zlo) + " ";
      }
      const std::string out = capture.out() + capture.err();
      r.structure_sound = out.find("### Net structure Error") == std::string::npos;
      r.structure_report = out;
    }
    trace_output_on = false;
    return r;
  }

  // Holds the loaded design until the next load or the end of the test.
  std::unique_ptr<design_builder> fresh;
};

TEST_F(route_pass_test, RoutesEachBoardWithTheExpectedSuccessesAndNoConflict) {
  struct routing_case {
    const char* name;
    std::string places, nets;
    int successes, failures;
  };
  const std::vector<routing_case> cases = {
      {"two pins straight", "(place A 400 700 front 0) (place B 1600 700 front 0)", "(net N1 (pins A-1 B-1))", 1,
       0},
      {"two pins at a bend", "(place A 400 300 front 0) (place B 1600 1100 front 0)", "(net N1 (pins A-1 B-1))", 1,
       0},
      {"around an obstacle", "(place A 400 700 front 0) (place B 1600 700 front 0)) (component BLOCK (place K1 1000 700 front 0)",
       "(net N1 (pins A-1 B-1))", 1, 0},
      {"between two keepouts",
       "(place A 400 700 front 0) (place B 1600 700 front 0)) (component BLOCK (place K1 1000 880 front 0) (place K2 1000 520 front 0)",
       "(net N1 (pins A-1 B-1))", 1, 0},
      {"walled off", "(place A 400 700 front 0) (place B 1600 700 front 0)) (component WALL (place K1 1000 700 front 0)",
       "(net N1 (pins A-1 B-1))", 0, 1},
      {"several nets that compete",
       "(place A 300 400 front 0) (place B 1700 400 front 0) (place C 300 700 front 0) (place D 1700 700 front 0) "
       "(place E 300 1000 front 0) (place F 1700 1000 front 0)",
       "(net N1 (pins A-1 B-1)) (net N2 (pins C-1 D-1)) (net N3 (pins E-1 F-1))", 3, 0},
      {"a net of three pins", "(place A 300 400 front 0) (place B 1000 900 front 0) (place C 1700 400 front 0)",
       "(net N1 (pins A-1 B-1 C-1))", 2, 0},
  };
  for (const routing_case& c : cases) {
    SCOPED_TRACE(c.name);
    const pass_result r = route(board(c.places, c.nets));
    EXPECT_EQ(r.successes, c.successes) << r.output << r.wires;
    EXPECT_EQ(r.failures, c.failures) << r.output;
    EXPECT_EQ(r.attempts, c.successes + c.failures);
    EXPECT_EQ(r.conflicts, 0) << r.output;
    EXPECT_TRUE(r.structure_sound) << r.structure_report;
    const std::string summary = "Attempts " + std::to_string(r.attempts) + " Successes " +
                                std::to_string(r.successes) + " Failures " + std::to_string(r.failures) + " Vias ";
    EXPECT_NE(r.output.find(summary), std::string::npos) << r.output;
  }
}

TEST_F(route_pass_test, AnEmptyWorkListStillReportsThePass) {
  const pass_result r = route(board("(place A 400 700 front 0)", "(net N1 (pins A-1))"));
  EXPECT_EQ(r.attempts, 0);
  EXPECT_NE(r.output.find("Attempts 0 Successes 0 Failures 0 Vias 0"), std::string::npos) << r.output;
}

TEST_F(route_pass_test, TheSameBoardRoutesTheSameWayTwice) {
  const std::string text = board("(place A 300 400 front 0) (place B 1700 1000 front 0) (place C 300 1000 front 0) "
                                 "(place D 1700 400 front 0)) (component BLOCK (place K1 1000 700 front 0)",
                                 "(net N1 (pins A-1 B-1)) (net N2 (pins C-1 D-1))");
  const pass_result first = route(text);
  const pass_result second = route(text);
  EXPECT_FALSE(first.wires.empty()) << first.output;
  EXPECT_EQ(first.wires, second.wires);
}

TEST_F(route_pass_test, ACleanPassKeepsWiringThatIsNoWorse) {
  const pass_result routed = route(board("(place A 300 400 front 0) (place B 1700 1000 front 0) (place C 300 1000 front 0) "
                                         "(place D 1700 400 front 0)) (component BLOCK (place K1 1000 700 front 0)",
                                         "(net N1 (pins A-1 D-1)) (net N2 (pins C-1 B-1))"));
  ASSERT_EQ(routed.failures, 0) << routed.output;
  route_attempt.phase = kPhaseClean;
  route_attempt.stop_request = 0;
  std::string out;
  {
    output_capture capture;
    sort_and_delay_wires(false);
    route_pass_loop(0, 0, 0, false, false, 0);
    check_all_conflicts(-1);
    out = capture.out() + capture.err();
  }
  EXPECT_GT(pass_state.attempts, 0) << out;
  EXPECT_EQ(pass_state.failures, 0) << out;
  EXPECT_EQ(conflict_cross_total + conflict_clear_total, 0) << out;
  long long before = 0, after = 0;
  for (const char* p = routed.wires.c_str(); *p; ++p) before += *p == '@';
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      for (const shape_typ* s = w->shape; s; s = s->next) ++after;
  EXPECT_LE(after, before) << "a clean pass never leaves more segments than it found";
}

TEST_F(route_pass_test, ADrawnChainWithAWrongDirectionCodeIsRejected) {
  route(board("(place A 400 300 front 0) (place B 1600 1100 front 0)", "(net N1 (pins A-1 B-1))"));
  net_typ* n = find_net("N1");
  ASSERT_NE(n, nullptr);
  wire_typ* routed = nullptr;
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (w->shape) routed = w;
  ASSERT_NE(routed, nullptr);
  EXPECT_EQ(rtram_err_run_wire(routed, false, true), 0);
  shape_typ* s = routed->shape;
  const int dir = s->dir();
  s->setDir(9);
  EXPECT_GT(rtram_err_run_wire(routed, false, true), 0);
  s->setDir(dir);
  // A segment that does not start where the one before it ended.
  if (s->next) {
    s->next->xpt += 5;
    EXPECT_GT(rtram_err_run_wire(routed, false, true), 0);
    s->next->xpt -= 5;
  }
}

}  // namespace

