// Small boards routed by one pass of the router: the connections it should
// make are made, every drawn wire passes the conflict checker, the nets'
// structure stays sound, and a run repeats exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "shell/load_design.h"
#include "database/links.h"
#include "database/net.h"
#include "database/units.h"
#include "runtime/controls.h"
#include "runtime/links.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/net_continuity.h"
#include "checks/connection_order.h"
#include "route/control/attack_levels.h"
#include "route/control/pass_drivers.h"
#include "route/control/pass_end.h"
#include "route/control/pass_loop.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/control/routing_params.h"
#include "route/control/trunks.h"
#include "route/control/wire_attempt.h"
#include "route/fanout/via_table.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/run_flags.h"
#include "runtime/termination.h"
#include "selection/selection.h"
#include "runtime/shell_state.h"
#include "database/session/switches.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "support/command_line.h"
#include "route/bus_power/bus_mode.h"

namespace {

namespace fs = std::filesystem;

// A two-layer board of 2000 by 1500 mil with square SMD pads (50 mil) on
// the top layer, and two obstacles: a block on the top layer (200 by 300
// mil) and a wall on both layers across the board.  The case places them,
// names the nets and may bring wiring.
std::string board(const std::string& places, const std::string& nets, const std::string& wiring = "") {
  return two_layer_board_head({.name = "case.dsn", .directions = true}) + R"(  )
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
  (wiring )" + wiring + R"()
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
  // connection (after `before_pass`, when given), checks the whole design
  // and the nets.
  pass_result route(const std::string& text, const std::function<void()>& before_pass = {}) {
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
      if (before_pass) before_pass();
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

// A connection that failed before may have its search hide a movable wire
// of another net along the first run off its pin, on even passes, for that
// one attempt. Once the attempt is over the wire is an ordinary object
// again: nothing of it stays marked fixed (the checker passes over fixed
// shapes against fixed pins, and later searches meet them at zero
// clearance).
TEST_F(route_pass_test, AWireHiddenForOneAttemptIsAnOrdinaryObjectAfterIt) {
  const pass_result r =
      route(board("(place A 400 700 front 0) (place B 1600 700 front 0) (place C 1530 1100 front 0) "
                  "(place D 1000 1100 front 0)",
                  "(net N1 (pins A-1 B-1)) (net N2 (pins C-1 D-1))",
                  "(wire (path TOP 10 1530 1100 1530 700 1000 700 1000 1100) (net N2))"),
            [] {
              route_params.current_pass = 2;
              route_costs.crossing = 5;
              for (wire_typ* w = first_netless_wire(); w; w = w->list_link)
                w->route_marks |= wire_attempt_bits::kTrouble;
            });
  ASSERT_GT(r.successes, 0) << r.output;
  int shapes = 0;
  for (const char* name : {"N1", "N2"})
    for (wire_typ* w = find_net(name)->first_wire; w; w = w->next_in_net)
      for (const shape_typ* s = w->shape; s; s = s->next, ++shapes)
        EXPECT_FALSE(s->fixed()) << name << " " << s->xpt << "," << s->ypt;
  EXPECT_GT(shapes, 0);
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


namespace {

// Whether any via or junction point of the net has fewer than two live
// wires: a stub that leads nowhere.
std::string dangling_ends(net_typ* n) {
  std::string out;
  n->rebuildTermLinks();
  for (term_typ* t = n->first_term; t; t = t->pterm) {
    if (t->node() != XYZ && !t->isVia()) continue;
    int wires = 0;
    for (link_typ* l = t->wireLinks(); l; l = l->next)
      if (l->item && static_cast<wire_typ*>(l->item)->state() != WIRE_DELETED) ++wires;
    if (wires < 2) out += std::to_string(t->x) + "," + std::to_string(t->y) + " ";
  }
  return out;
}

bool has_shapes(const wire_typ* w) { return w->shape != nullptr; }

}  // namespace

// The string of a connection ends at a junction whose other wire was
// already routed in this pass (the rip-up leaves it alone). The new path
// may join that wire anywhere: the end of it that hung on the junction then
// leads nowhere and goes, instead of staying as a stub in other nets' way.
TEST_F(route_pass_test, AReroutedStringLeavesNoStubAtItsEndJunction) {
  const pass_result r = route(
      board("(place A 400 300 front 0) (place B 1600 300 front 0)", "(net N1 (pins A-1 B-1))",
            "(wire (path TOP 10 400 300 400 1100 1000 1100) (net N1)) "
            // A wider wire on B's side: the load keeps the two apart, so
            // they meet at a junction instead of being merged into one.
            "(wire (path TOP 12 1000 1100 1000 300 1600 300) (net N1))"),
      [] {
        // The wire on B's side counts as routed in this pass already.
        for (wire_typ* w = first_netless_wire(); w; w = w->list_link)
          if (w->shape && (w->from->x == 1600 * 10 || w->to->x == 1600 * 10)) w->setType(WIRE_ATTEMPTED);
      });
  ASSERT_EQ(r.successes, 1) << r.output;
  EXPECT_EQ(r.conflicts, 0) << r.output;
  EXPECT_EQ(dangling_ends(find_net("N1")), "") << r.wires;
  EXPECT_EQ(r.wires.find("10000,11000"), std::string::npos) << "the stub up to the junction stays: " << r.wires;
}

// A failed re-route puts the old wiring back, or (in a route pass, when
// the old wiring carried more conflicts than the pass tolerates) leaves the
// connection unrouted. Either way the marks that steer the later passes
// (re-route failed; troubled when the wiring still conflicts) stay on the
// connection as it is afterwards, not on the replacement that the rip-up
// made for the attempt.  The old wire's one conflict (it runs through the
// wall) is a clearance violation, which weighs its count and one more: at
// a crossing cost that tolerates a weight of 1 it is thrown away.  So it
// is, at any cost, where the rules' crossing limit is below that weight.
TEST_F(route_pass_test, AFailedRerouteMarksTheConnectionThatStays) {
  struct case_t {
    const char* name;
    int crossing_cost;
    int crossing_limit;  // the design rule's "limit_crossings"; -1 unset
    bool wiring_kept;
  };
  for (const case_t& c : {case_t{"old wiring restored", 5, -1, true},
                          case_t{"a clearance violation weighs two where one is tolerated", 1500, -1, false},
                          case_t{"old wiring thrown away", kForbidCost, -1, false},
                          case_t{"a crossing limit below the weight", 5, 1, false},
                          case_t{"a crossing limit at the weight", 5, 2, true}}) {
    SCOPED_TRACE(c.name);
    const pass_result r =
        route(board("(place A 400 700 front 0) (place B 1600 700 front 0)) (component WALL (place K1 1000 700 front 0)",
                    "(net N1 (pins A-1 B-1))", "(wire (path TOP 10 400 700 1600 700) (net N1))"),
              [&] {
                check_all_conflicts(-1);
                route_costs.crossing = c.crossing_cost;
                if (c.crossing_limit >= 0) {
                  design_default_rule().limit_crossings = static_cast<int16_t>(c.crossing_limit);
                  invalidate_rule_cache();
                }
              });
    ASSERT_EQ(r.failures, 1) << r.output;
    int routed = 0, unrouted = 0;
    for (wire_typ* w = find_net("N1")->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      has_shapes(w) ? ++routed : ++unrouted;
      EXPECT_TRUE(w->attempt_history & wire_attempt_bits::kRerouteFailed);
      if (has_shapes(w)) {
        EXPECT_TRUE(w->route_marks & wire_attempt_bits::kTrouble);
      }
    }
    EXPECT_EQ(routed > 0, c.wiring_kept) << r.wires;
    EXPECT_EQ(unrouted > 0, !c.wiring_kept) << r.wires;
  }
}

// An unrouted connection whose pins are buried under another net's wires:
// the first search seeds no probe at its source and misses the target (the
// crossing cost lets no probe jump a wire); the attempt searches once more
// with the blocking shapes near that end hidden, and routes.
TEST_F(route_pass_test, ABlockedEndIsSearchedAgainWithItsBlockersHidden) {
  const pass_result r = route(
      board("(place A 400 700 front 0) (place B 1600 700 front 0) (place C 300 1200 front 0) (place D 1700 1300 front 0)",
            "(net N1 (pins A-1 B-1)) (net N2 (pins C-1 D-1))",
            "(wire (path TOP 10 100 680 1900 680) (net N2)) (wire (path TOP 10 100 700 1900 700) (net N2)) "
            "(wire (path TOP 10 100 720 1900 720) (net N2))"),
      [] {
        trace_output_on = true;
        route_costs.crossing = 2047;
        // N2's blocking wires reach none of its pins: each is an island the
        // load gave a connection of its own (and fixed junction points at
        // its ends, far from N1's pins). The connections count as routed in
        // this pass, so that N2's new wiring does not wall N1's pins in
        // before N1 is searched.
        net_typ* n2 = find_net("N2");
        for (wire_typ* w = first_netless_wire(); w; w = w->list_link)
          if (!w->shape && w->net() == n2) w->setType(WIRE_ATTEMPTED);
      });
  EXPECT_NE(r.output.find("source blocked"), std::string::npos) << r.output;
  bool routed = false;
  for (const wire_typ* w = find_net("N1")->first_wire; w; w = w->next_in_net) routed = routed || w->shape;
  EXPECT_TRUE(routed) << r.output;
  EXPECT_EQ(r.failures, 0) << r.output;
}

// In conflict reduction a connection whose old wiring was in conflict
// remembers what it met: new wiring that meets the same wiring again
// carries the repeat-conflict mark on every wire. Where crossing is
// forbidden no wiring meets it again and none is marked.
TEST_F(route_pass_test, NewWiringThatMeetsTheSameWiringAgainIsMarked) {
  struct case_t {
    const char* name;
    int crossing_cost;
    bool marked;
  };
  for (const case_t& c : {case_t{"crossing again is cheap", 5, true}, case_t{"crossing is forbidden", kForbidCost, false}}) {
    SCOPED_TRACE(c.name);
    const pass_result r = route(
        board("(place A 400 700 front 0) (place B 1600 700 front 0) (place C 1000 200 front 0) "
              "(place D 1000 1300 front 0)",
              "(net N1 (pins A-1 B-1)) (net N2 (pins C-1 D-1))",
              "(wire (path TOP 10 400 700 1600 700) (net N1)) (wire (path TOP 10 1000 200 1000 1300) (net N2))"),
        [&] {
          check_all_conflicts(-1);
          route_attempt.phase = kPhaseConverge;
          route_costs.crossing = route_costs.wire_to_via_clearance = route_costs.via_to_wire_clearance =
              c.crossing_cost;
        });
    if (c.marked) ASSERT_EQ(r.successes, 2) << r.output;
    for (const char* name : {"N1", "N2"}) {
      bool any = false, all = true;
      for (const wire_typ* w = find_net(name)->first_wire; w; w = w->next_in_net) {
        if (w->state() == WIRE_DELETED || !w->shape) continue;
        const bool mark = w->route_marks & wire_attempt_bits::kRepeatConflict;
        any = any || mark;
        all = all && mark;
      }
      EXPECT_EQ(any, c.marked) << name << ": " << r.wires;
      EXPECT_EQ(any && all, c.marked) << name << ": " << r.wires;
    }
  }
}

namespace {

// The connection of the net between the pins at the two heights (in mil).
wire_typ* connection_between(const char* net, int y1, int y2) {
  for (wire_typ* w = find_net(net)->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || w->shape || !w->from || !w->to) continue;
    const int a = w->from->y / 10, b = w->to->y / 10;
    if ((a == y1 && b == y2) || (a == y2 && b == y1)) return w;
  }
  return nullptr;
}

wire_typ* open_connection(const char* net) {
  for (wire_typ* w = find_net(net)->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !w->shape && w->from && w->to) return w;
  return nullptr;
}

bool has_wiring(const term_typ* t) {
  for (const link_typ* l = t->wireLinks(); l; l = l->next)
    if (static_cast<const wire_typ*>(l->item)->shape) return true;
  return false;
}

}  // namespace

TEST_F(route_pass_test, TheEndsOfAConnectionAreAlignedByTheGapsBetweenTheirPads) {
  struct case_t {
    const char* name;
    std::string places;
    int direction;
    double ratio;
  };
  // The pads are 50 mil square: centres 100 mil apart leave a gap of 50.
  const std::vector<case_t> cases = {
      {"almost in a column", "(place A 500 200 front 0) (place B 600 1250 front 0)", 1, 0.05},
      {"too far off the column", "(place A 500 200 front 0) (place B 700 1250 front 0)", 1, 0.15},
      {"in a row, the pads overlapping in y", "(place A 200 500 front 0) (place B 1250 530 front 0)", 2, 0.0},
      {"on the diagonal", "(place A 200 200 front 0) (place B 700 700 front 0)", 4, 1.0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    route(board(c.places, "(net N (pins A-1 B-1))"), [] { route_attempt.stop_request = 1; });
    const wire_typ* w = open_connection("N");
    ASSERT_NE(w, nullptr);
    const connection_alignment a = ends_alignment(w->from, w->to);
    EXPECT_EQ(a.direction, c.direction);
    EXPECT_NEAR(a.ratio, c.ratio, 1e-9);
    EXPECT_EQ(a.ratio <= kTrunkAlignment, c.ratio <= 0.1);
  }
}

TEST_F(route_pass_test, AStraightConnectionIsCarriedOnThroughThePinsInLineWithIt) {
  struct case_t {
    const char* name;
    std::string places;
    int trunk_mode;
    int far_y;  // the height the connection from the pin at 200 reaches
  };
  const std::vector<case_t> cases = {
      {"three pins in a column", "(place A 500 200 front 0) (place B 500 700 front 0) (place C 500 1200 front 0)", 1,
       1200},
      {"the column bends at the middle pin",
       "(place A 500 200 front 0) (place B 500 700 front 0) (place C 900 1200 front 0)", 0, 700},
      {"the connection itself is not straight",
       "(place A 500 200 front 0) (place B 800 700 front 0) (place C 800 1200 front 0)", 0, 700},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    route(board(c.places, "(net N (pins A-1 B-1 C-1))"), [] { route_attempt.stop_request = 1; });
    wire_typ* w = connection_between("N", 200, 700);
    ASSERT_NE(w, nullptr);
    route_attempt.trunk_mode = 0;
    trunk_reorder(w);
    EXPECT_EQ(route_attempt.trunk_mode, c.trunk_mode);
    const int a = w->from->y / 10, b = w->to->y / 10;
    EXPECT_EQ(std::min(a, b), 200);
    EXPECT_EQ(std::max(a, b), c.far_y);
    route_attempt.trunk_mode = 0;
  }
}

// Wiring of the net that already reaches across to the other end is what
// the connection heads for: its end becomes the target, its box the source
// box of the search.
TEST_F(route_pass_test, AStraightConnectionHeadsForRoutedWiringThatReachesItsOtherEnd) {
  route(board("(place A 500 200 front 0) (place B 500 1200 front 0) (place D 800 150 front 0)",
              "(net N (pins A-1 B-1 D-1))", "(wire (path TOP 10 500 1200 800 1200 800 150) (net N))"),
        [] { route_attempt.stop_request = 1; });
  wire_typ* w = open_connection("N");
  ASSERT_NE(w, nullptr);
  route_attempt.trunk_mode = 0;
  trunk_reorder(w);
  EXPECT_EQ(route_attempt.trunk_mode, 4);
  EXPECT_TRUE(has_wiring(w->to));
  EXPECT_FALSE(has_wiring(w->from));
  EXPECT_LE(trunk_routed_box.ylo, 1500);
  EXPECT_GE(trunk_routed_box.yhi, 12000);
  route_attempt.trunk_mode = 0;
}

TEST_F(route_pass_test, APassWithTrunksRoutesAColumnOfPinsSoundly) {
  const std::string column = board("(place A 500 200 front 0) (place B 500 700 front 0) (place C 500 1200 front 0) "
                                    "(place D 1500 200 front 0) (place E 1500 1200 front 0)",
                                    "(net N (pins A-1 B-1 C-1)) (net M (pins D-1 E-1))");
  const pass_result r = route(column, [] { set_ctrl_value("trunk", 1); });
  remove_ctrl("trunk");
  EXPECT_EQ(r.failures, 0) << r.output;
  EXPECT_EQ(r.conflicts, 0) << r.output;
  EXPECT_TRUE(r.structure_sound) << r.structure_report;
  EXPECT_EQ(route_attempt.trunk_mode, 0) << "the trunk flags hold for one attempt";
}

// The pass after track routing attempts what has no wiring (while a
// selection is active, what is selected) and leaves the wiring there alone.
TEST_F(route_pass_test, TheSmallConnectionPassRoutesOnlyWhatHasNoWiring) {
  struct case_t {
    const char* name;
    const char* selected;  // the net whose connection is selected, or none
    int attempts;
    std::vector<const char*> routed, open;
  };
  const std::vector<case_t> cases = {
      {"nothing selected", nullptr, 2, {"N2", "N3"}, {}},
      {"one connection selected", "N3", 1, {"N3"}, {"N2"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    route(board("(place A 400 700 front 0) (place B 1600 700 front 0) (place C 1000 300 front 0) "
                "(place D 1000 400 front 0) (place E 300 1200 front 0) (place F 1700 1200 front 0)",
                "(net N1 (pins A-1 B-1)) (net N2 (pins C-1 D-1)) (net N3 (pins E-1 F-1))",
                "(wire (path TOP 10 400 700 1600 700) (net N1))"),
          [] { route_attempt.stop_request = 1; });
    route_attempt.stop_request = 0;
    route_attempt.phase = kPhaseClean;
    if (c.selected) open_connection(c.selected)->setSelectedMark(true);
    ++command_counter;  // as a command would: the selection counts are read again
    const wire_typ* kept = find_net("N1")->first_wire;
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->shape, nullptr);
    const int32_t kept_x = kept->shape->xpt;
    std::string out;
    {
      output_capture capture;
      small_connection_pass(0, 0, 0, false);
      out = capture.out() + capture.err();
    }
    EXPECT_EQ(pass_state.attempts, c.attempts) << out;
    EXPECT_EQ(pass_state.successes, c.attempts) << out;
    EXPECT_NE(out.find("Attempts " + std::to_string(c.attempts) + " Successes " + std::to_string(c.attempts) +
                       " Failures 0"),
              std::string::npos)
        << out;
    EXPECT_EQ(find_net("N1")->first_wire, kept);
    EXPECT_EQ(kept->shape->xpt, kept_x);
    for (const char* name : c.routed) EXPECT_EQ(open_connection(name), nullptr) << name;
    for (const char* name : c.open) EXPECT_NE(open_connection(name), nullptr) << name;
    {
      output_capture quiet;
      check_all_conflicts(-1);
    }
    EXPECT_EQ(conflict_cross_total + conflict_clear_total, 0);
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) w->setSelectedMark(false);
    ++command_counter;
  }
}

// "inspect_pass" and "inspect_wire" choose one attempt of one pass for
// verbose tracing; the attempts before and after it are traced as usual.
TEST_F(route_pass_test, OneChosenAttemptIsTracedVerbosely) {
  const std::string text =
      board("(place A 300 400 front 0) (place B 1700 400 front 0) (place C 300 700 front 0) (place D 1700 700 front 0) "
            "(place E 300 1000 front 0) (place F 1700 1000 front 0)",
            "(net N1 (pins A-1 B-1)) (net N2 (pins C-1 D-1)) (net N3 (pins E-1 F-1))");
  struct case_t {
    const char* name;
    int pass;
    int traced;
  };
  for (const case_t& c : {case_t{"the chosen pass", 1, 1}, case_t{"another pass", 2, 0}}) {
    SCOPED_TRACE(c.name);
    const pass_result r = route(text, [&] {
      set_ctrl_value("inspect_pass", c.pass);
      set_ctrl_value("inspect_wire", 2);
    });
    set_ctrl_value("inspect_pass", -1);
    set_ctrl_value("inspect_wire", -1);
    attempt_config.inspect_wire = -1;
    EXPECT_EQ(r.successes, 3) << r.output;
    int lines = 0;
    for (size_t at = r.output.find("## attempt="); at != std::string::npos; at = r.output.find("## attempt=", at + 1))
      ++lines;
    EXPECT_EQ(lines, c.traced) << r.output;
    EXPECT_EQ(r.output.find("## connection 2 of net") != std::string::npos, c.traced == 1) << r.output;
    // The chosen attempt is shown in the debug display before it runs.
    EXPECT_EQ(r.output.find("Inspect Pass\n") != std::string::npos, c.traced == 1) << r.output;
    EXPECT_EQ(log_level, 1);
  }
}

// The verbose trace of an attempt tells the vias its wiring made: a pin on
// each side of the board is joined through one.
TEST_F(route_pass_test, TheTraceOfAnAttemptCountsItsVias) {
  const pass_result r = route(board("(place A 400 700 front 0) (place B 1600 700 back 0)", "(net N1 (pins A-1 B-1))"),
                              [] {
                                make_via_table_report(true);
                                set_ctrl_value("inspect_pass", 1);
                                set_ctrl_value("inspect_wire", 1);
                              });
  set_ctrl_value("inspect_pass", -1);
  set_ctrl_value("inspect_wire", -1);
  attempt_config.inspect_wire = -1;
  ASSERT_EQ(r.successes, 1) << r.output;
  EXPECT_NE(r.output.find(" success probes="), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" vias=1 "), std::string::npos) << r.output;
}

TEST_F(route_pass_test, APassEndTakesANetThatLostAConnectionOutOfRouting) {
  struct net_case {
    const char* name;
    bool fixed, power_cleanup, suspended;
  };
  const std::vector<net_case> cases = {
      {"an ordinary net", false, false, true},
      {"a fixed net", true, false, false},
      {"during the power clean-up", false, true, false},
  };
  for (const net_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    fs::remove_all(load_design_text(
        board("(place A 300 400 front 0) (place B 1000 900 front 0) (place C 1700 400 front 0)",
              "(net N1 (pins A-1 B-1 C-1))"),
        "kv_pass_", "MIL"));
    net_typ* net = net_typ::firstNet();
    while (net && std::string(net->name ? net->name : "") != "N1") net = net->next;
    ASSERT_NE(net, nullptr);
    // One of the two connections goes: the pins fall into two groups.
    del_run_wire(net->first_wire);
    ASSERT_NE(net->first_wire, nullptr);
    if (c.fixed) net->flags |= net_flags::kFixed;
    power_cleanup_active = c.power_cleanup;
    {
      output_capture quiet;
      finish_nets_after_pass();
    }
    power_cleanup_active = false;
    EXPECT_EQ((net->flags & net_flags::kSuspended) != 0, c.suspended);
    EXPECT_EQ(net->first_wire->state() == WIRE_ATTEMPTED, c.suspended);
    if (!c.suspended) continue;
    // The next pass repairs the net before it routes: the pins are joined
    // by connections again and the net is routed with the rest.
    {
      output_capture quiet;
      prepare_nets_for_pass();
    }
    EXPECT_EQ(net->flags & net_flags::kSuspended, 0u);
    int connections = 0;
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED) ++connections;
    EXPECT_EQ(connections, 2);
  }
}

// In the clean phase a connection that is marked made is passed over when
// its net is chained as a daisy; one of a net of another order is cleaned.
TEST_F(route_pass_test, TheCleanPhasePassesOverTheMadeConnectionsOfADaisyNet) {
  struct row {
    const char* order;
    int attempts;
  };
  for (const row r : {row{"starburst", 1}, row{"daisy", 0}}) {
    SCOPED_TRACE(r.order);
    const pass_result routed =
        route(board("(place A 300 400 front 0) (place B 1700 400 front 0)",
                    std::string("(net N1 (pins A-1 B-1) (rule (reorder ") + r.order + ")))"));
    ASSERT_EQ(routed.failures, 0) << routed.output;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) w->attempt_flags |= wire_attempt_bits::kMade;
    route_attempt.phase = kPhaseClean;
    route_attempt.stop_request = 0;
    {
      output_capture quiet;
      sort_and_delay_wires(false);
      route_pass_loop(0, 0, 0, false, false, 0);
    }
    EXPECT_EQ(pass_state.attempts, r.attempts);
  }
}

// A filter pass that is not the last ends with the push; where the push
// moved wiring, the pass end looks the wiring over again as it does after
// the last pass: here a via that joins its wire on one layer only goes with
// it.  Without a push the via waits for the last pass.  Open pins keep the
// pass from counting as complete, which would look the wiring over anyway.
TEST_F(route_pass_test, AFilterPassWhosePushMovedWiringTidiesTheWiringAfterIt) {
  struct row {
    const char* name;
    bool push_after;
    bool via_left;
  };
  for (const row r : {row{"push after the pass", true, false}, row{"no push", false, true}}) {
    SCOPED_TRACE(r.name);
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    fs::remove_all(load_design_text(
        board("(place A 300 400 front 0) (place B 1700 400 front 0) (place C 300 800 front 0) "
              "(place D 1700 800 front 0) (place E 300 1200 front 0) (place F 1700 1200 front 0)",
              "(net N1 (pins A-1 B-1)) (net N2 (pins C-1 D-1)) (net N3 (pins E-1 F-1))",
              // A via of N2 sits on N1's wire; N3's wire changes through a
              // via that joins it on one layer only; N2's pins are left open.
              "(wire (path TOP 10 300 400 1700 400) (net N1)) "
              "(via via30 1000 420 (net N2)) (wire (path BOTTOM 10 1000 420 1300 420) (net N2)) "
              "(wire (path TOP 10 300 1200 1000 1200) (net N3)) (via via30 1000 1200 (net N3)) "
              "(wire (path TOP 10 1000 1200 1700 1200) (net N3))"),
        "kv_pass_", "MIL"));
    const auto via_left = [] {
      for (const term_typ* t = find_net("N3")->first_term; t; t = t->pterm)
        if (t->isVia()) return true;
      return false;
    };
    ASSERT_TRUE(via_left());
    {
      output_capture quiet;
      check_all_conflicts(-1);
    }
    ASSERT_GT(conflict_clear_total, 0);
    route_attempt = route_attempt_state{};
    route_attempt.phase = kPhaseConverge;
    route_params.pass_stage = 12;
    const int saved_kind = router_pass_kind;
    router_pass_kind = kKindFilter;
    {
      output_capture quiet;
      finish_routing_pass(2, r.push_after, true, false, false);
    }
    router_pass_kind = saved_kind;
    EXPECT_EQ(via_left(), r.via_left);
    if (r.push_after) EXPECT_EQ(conflict_clear_total, 0);
  }
}

// Closing a layer to routing may leave a via that spans only some layers
// without use: the next routing command links the nets holding such a via
// again before it routes, and does so once: a connection left at a via at
// the centre of its SMD pad starts at the pad from then on.  A command that
// leaves the open layers as they were asks for no relink.
TEST(relink_before_routing, ClosingALayerRelinksTheNetsOfPartialViasAtTheNextRoute) {
  const std::string text = R"((pcb relink.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer MID (type signal) (direction vertical))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 2000 1000))
    (via via12)
    (rule (width 10) (clearance 8))
  )
  (placement (component PAD (place A 500 500 front 0) (place B 1500 500 front 0)))
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via12 (shape (circle TOP 20)) (shape (circle MID 20)) (attach off))
  )
  (network (net N (pins A-1 B-1)))
  (wiring (via via12 500 500 (net N) (type protect)))
))";
  struct relink_case {
    const char* command;
    bool relinked;  // the command asks the next routing command for a relink
  };
  const relink_case cases[] = {
      {"cost layer BOTTOM forbidden (type length)", true},
      {"unselect layer BOTTOM", true},
      {"select layer TOP", false},
  };
  for (const relink_case& c : cases) {
    SCOPED_TRACE(c.command);
    design_builder fresh(0);
    fs::remove_all(load_design_text(text, "kv_relink_", "MIL"));
    omnibus_set_mode(0);
    net_typ* n = find_net("N");
    ASSERT_NE(n, nullptr);
    term_typ* via = nullptr;
    term_typ* pad = nullptr;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->isVia()) via = t;
    ASSERT_NE(via, nullptr);
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->node() == SMD && t->x == via->x && t->y == via->y) pad = t;
    ASSERT_NE(pad, nullptr);
    // The connection to the other pad; the load linked the net, so it does
    // not start at the via.
    wire_typ* open = nullptr;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->isUnrouted() && w->otherEnd(pad) != via) open = w;
    ASSERT_NE(open, nullptr);
    EXPECT_NE(open->termFrom(), via);
    EXPECT_NE(open->termTo(), via);
    // A connection that came to end at the via, as an edit may leave one.
    if (open->termFrom() == pad) open->setTermFrom(via, true);
    else open->setTermTo(via, true);
    run_command_line(c.command);
    EXPECT_EQ(omnibus_mode(), c.relinked ? 1 : 0);
    // A pass that routes nothing here: what it finds is the relink's work.
    run_command_line("powervia");
    EXPECT_EQ(omnibus_mode(), 0);
    EXPECT_TRUE(open->termFrom() == (c.relinked ? pad : via) || open->termTo() == (c.relinked ? pad : via));
  }
}
