// The attempt options of one connection: how hard it is attacked (share,
// aside and plow levels), how its costs are adjusted, when deadlock
// breaking runs and how the attack level is measured.
#include "route/control/attack_levels.h"

#include <gtest/gtest.h>

#include <vector>

#include "database/net.h"
#include "route/maze/maze_window.h"
#include "route/maze/maze_state.h"
#include "database/guide.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/routing/router_state.h"
#include "route/control/route_costs.h"
#include "route/control/routing_params.h"
#include "route/global/groute_model.h"
#include "runtime/controls.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// Each test gets a fresh fixture object and so a fresh board, but the routing parameters, costs,
// attempt state and controls are globals that outlive it. They are therefore reset on both sides
// of a test: a case can set just the fields it is about, and nothing it changes reaches the next
// one.
class AttackLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_routing_params();
    clear_user_costs();
    pseudo_inch = 1000;
    reset_route_costs(route_costs);
    route_attempt = route_attempt_state{};
    attempt_config = attempt_settings{};
  }
  void TearDown() override {
    // -1 is the unset value of a control. Only these two are put back here, so a test that sets
    // another control has to restore it itself.
    for (const char* name : {"deadlock", "attack_level"}) set_ctrl_value(name, -1);
    clear_user_costs();
    reset_routing_params();
    route_attempt = route_attempt_state{};
    // The deadlock level a case leaves changes the next one's costs.
    attempt_config = attempt_settings{};
  }
  // An unrouted connection of a net, between two bare points.
  wire_typ* connection(const char* net_name, bool power) {
    net_typ* n = board.net(net_name);
    if (power) n->flags |= net_flags::kPowerNet;
    return board.connection(n, design_builder::point(n, XYZ, 0, 0), design_builder::point(n, XYZ, 500, 0));
  }
  design_builder board{2};
};

// A setting of 0 or more stands in place of the level worked out from the connection's state, for
// sharing and aside. In the first row nothing is set and the troubled connection gets share 3 and
// plow 2; with the aside setting at 1 it gets aside 1 and no plow. Aside and plow are never both
// above zero in these rows.
TEST_F(AttackLevels, ShareAsideAndPlowFollowTheConflictsOfTheConnection) {
  struct case_t {
    const char* name;
    int phase, attack, stage;
    int share_param, aside_param;
    int sharing, aside, plow;  // the settings, -1 unset
    int conflict_level;
    bool troubled, last_pass, forbidden;
    int want_share, want_aside, want_plow;
  };
  const std::vector<case_t> cases = {
      {"troubled in conflict reduction", 2, 60, 7, 0, 0, -1, -1, -1, 1, true, false, false, 3, 0, 2},
      {"the last pass keeps the pass's levels", 2, 60, 7, 1, 1, -1, -1, -1, 1, true, true, false, 1, 0, 1},
      {"wiring without conflicts shares nothing", 2, 99, 7, 3, 0, -1, -1, -1, 0, false, false, false, 0, 0, 0},
      {"a bad connection late in routing", 2, 95, 7, 0, 0, -1, -1, -1, 2, false, false, false, 3, 0, 2},
      {"the same connection earlier", 2, 60, 7, 0, 0, -1, -1, -1, 2, false, false, false, 0, 0, 0},
      {"initial route, deep conflicts after stage 2", 1, 30, 3, 0, 0, -1, -1, -1, 3, false, false, false, 0, 0, 2},
      {"initial route, the same at stage 2", 1, 30, 2, 0, 0, -1, -1, -1, 3, false, false, false, 0, 0, 0},
      {"the plow setting takes the place of aside", 2, 60, 7, 0, 0, -1, -1, 1, 1, true, false, false, 3, 0, 2},
      {"an aside setting with plow unset", 2, 60, 7, 0, 0, -1, 1, -1, 1, true, false, false, 3, 1, 0},
      {"the sharing setting wins", 2, 60, 7, 0, 0, 2, -1, -1, 0, false, false, false, 2, 0, 0},
      {"no crossings: neither aside nor plow", 2, 60, 7, 0, 0, -1, -1, -1, 1, true, false, true, 3, 0, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    route_attempt.phase = c.phase;
    route_attempt.attack_level = c.attack;
    route_params.pass_stage = c.stage;
    route_attempt.crossings_forbidden = c.forbidden;
    // The levels of the row before are still in place here, so the call has to write all three,
    // zeros included, for the checks to hold.
    set_attempt_levels(c.share_param, c.aside_param, c.sharing, c.aside, c.plow, c.conflict_level, c.troubled,
                       c.last_pass);
    EXPECT_EQ(route_attempt.share_level, c.want_share);
    EXPECT_EQ(route_attempt.aside_level, c.want_aside);
    EXPECT_EQ(route_attempt.plow_level, c.want_plow);
  }
}

TEST_F(AttackLevels, ConflictCostsAreCappedByTheConflictsOfTheOldWiring) {
  route_attempt.phase = kPhaseConverge;
  route_costs.crossing = route_costs.wire_to_via_clearance = route_costs.via_to_wire_clearance = 1500;
  wire_typ* w = connection("N1", false);
  {
    // The inner scope ends the capture before the checks run.
    output_capture quiet;
    dynamic_costing(w, false, false, 0, 3, 1, false);
  }
  // Integer division makes the cap 409, so the crossing cost drops from 1500 to exactly that. The
  // two clearance costs are only required not to exceed it.
  EXPECT_EQ(route_costs.crossing, 2048 / 5);
  EXPECT_LE(route_costs.wire_to_via_clearance, 2048 / 5);
  EXPECT_LE(route_costs.via_to_wire_clearance, 2048 / 5);

  // The first call left the capped costs behind. Starting again from 1500 shows that the
  // forbidding flag decides the result, not the cost that went in.
  reset_route_costs(route_costs);
  route_costs.crossing = 1500;
  route_attempt.crossings_forbidden = true;
  {
    output_capture quiet;
    dynamic_costing(w, false, false, 0, 3, 1, false);
  }
  EXPECT_EQ(route_costs.crossing, kForbidCost) << "a forbidden crossing stays forbidden";
}

// A power net joins at T-junctions rather than at vias, unless the user gave
// the T-junction costs for the passes: those stand as given.
TEST_F(AttackLevels, APowerNetRaisesTheTJunctionCostsTheUserLeftUnset) {
  wire_typ* w = connection("GND", true);
  route_costs.via = 50;
  route_costs.tjoint_via = route_costs.tjoint_wire = 7;
  dynamic_costing(w, false, true, 1, 0, 0, true);
  // The T-junction to a via now costs as much as a via (50), and the one to a wire twice that
  // (100), so neither is cheaper than the via.
  EXPECT_EQ(route_costs.tjoint_via, 50);
  EXPECT_EQ(route_costs.tjoint_wire, 100);
  EXPECT_GT(route_costs.per_unit_length, 0.0);

  // The first call overwrote these costs, so they are put back before the user's values are tried.
  route_costs.tjoint_via = route_costs.tjoint_wire = 7;
  route_costs.per_unit_length = 0.0;
  user_costs.tjvia = 7;
  // The wire T-junction is given as a tax rather than a cost, and that alone keeps the pass's 7;
  // the 50 is not added by this call.
  user_taxes.tjwire = 50;
  // A distance cost of zero still counts as given, so the length cost stays at zero instead of
  // being raised as above.
  user_costs.distance = 0.0;
  dynamic_costing(w, false, true, 1, 0, 0, true);
  EXPECT_EQ(route_costs.tjoint_via, 7);
  EXPECT_EQ(route_costs.tjoint_wire, 7);
  EXPECT_EQ(route_costs.per_unit_length, 0.0);
}

// A guided attempt takes a via at no more than two bends, except on a board
// routed globally with a via profile of its own ("gr_pcb_ivia"): the global
// paths were weighed with that profile, and the pass's via cost stands.
TEST_F(AttackLevels, AGuidedAttemptCapsTheViaCostUnlessABoardViaProfileIsSet) {
  struct row {
    int application, ivia, via;
  };
  // The fixture does not reset the global routing model, so the test restores this itself at the
  // end. The checks in between are non-fatal, so a failing row does not skip the restore.
  const int saved_application = groute.application;
  // Two bends at 10 cap the via cost of 50 at 20. Only the last row, with application 10 and the
  // profile set together, keeps 50; either one alone does not.
  for (const row& r : {row{0, -1, 20}, row{0, 2, 20}, row{10, -1, 20}, row{10, 2, 50}}) {
    groute.application = r.application;
    set_ctrl_value("gr_pcb_ivia", r.ivia);
    reset_route_costs(route_costs);
    route_costs.via = 50;
    route_costs.bend = 10;
    route_attempt.global_path = true;
    dynamic_costing(connection("N1", false), false, false, 1, 0, 0, false);
    EXPECT_EQ(route_costs.via, r.via) << "application " << r.application << ", gr_pcb_ivia " << r.ivia;
    EXPECT_EQ(route_costs.per_unit_length, 0.0);
  }
  groute.application = saved_application;
  set_ctrl_value("gr_pcb_ivia", -1);
}

TEST_F(AttackLevels, DeadlockBreakingRunsOnlyLateInConflictReduction) {
  struct case_t {
    const char* name;
    int phase, attack, stage, conflicts, setting;
    int want_level;
  };
  // The limits are tested from both sides: attack level 50 runs and 49 does not, 200 conflicts run
  // and 201 do not. Stage is no simple threshold, since 7 and 9 qualify but 8 does not.
  const std::vector<case_t> cases = {
      {"the setting unset", 2, 50, 7, 1, -1, 1},
      {"stage 9 with 200 conflicts", 2, 80, 9, 200, -1, 1},
      {"the setting off", 2, 50, 7, 1, 0, 0},
      {"too many conflicts", 2, 50, 7, 201, -1, 0},
      {"no conflicts", 2, 50, 7, 0, -1, 0},
      {"stage 8", 2, 50, 8, 10, -1, 0},
      {"attack level below 50", 2, 49, 7, 10, -1, 0},
      {"initial route", 1, 90, 7, 10, -1, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    route_attempt.phase = c.phase;
    route_attempt.attack_level = c.attack;
    route_params.pass_stage = c.stage;
    set_ctrl_value("deadlock", c.setting);
    deadlock_setup(c.conflicts);
    EXPECT_EQ(attempt_config.deadlock_level, c.want_level);
  }
  // The last row left the phase at the initial route, where deadlock breaking is off, so
  // qualifying conditions are set up again before the depth is looked at.
  route_attempt.phase = kPhaseConverge;
  route_attempt.attack_level = 60;
  route_params.pass_stage = 7;
  set_ctrl_value("deadlock", -1);
  // With the increment held at 50, the depth falls from 2 to 0 as the cycle cost already reached
  // goes from 0 to 100.
  route_costs.cycle_increment = 50;
  route_costs.cycle_cost = 0;
  deadlock_setup(5);
  EXPECT_EQ(attempt_config.deadlock_depth, 2);
  route_costs.cycle_cost = 100;
  deadlock_setup(5);
  EXPECT_EQ(attempt_config.deadlock_depth, 0);
}

TEST_F(AttackLevels, TheAttackLevelIsTheShareOfConnectionsRoutedCleanly) {
  EXPECT_EQ(attack_level_setup(), 100) << "nothing to count";
  wire_typ* open = connection("N1", false);
  net_typ* n = open->net();
  // These points lie 1000 away from the open connection, so the wire between them counts as a
  // second, cleanly routed connection: one of two gives 50.
  term_typ* a = design_builder::point(n, XYZ, 0, 1000);
  term_typ* b = design_builder::point(n, XYZ, 500, 1000);
  board.wire(n, a, b, 1, 10, {{0, 1000}, {500, 1000}});
  EXPECT_EQ(attack_level_setup(), 50);
  EXPECT_EQ(last_attack_counts().unrouted, 1);
  // Both ends of the range are ignored and the measured 50 comes back, whereas 30 below replaces
  // the measurement.
  for (int setting : {0, 100}) {
    set_ctrl_value("attack_level", setting);
    EXPECT_EQ(attack_level_setup(), 50) << setting << " is no level of its own";
  }
  set_ctrl_value("attack_level", 30);
  EXPECT_EQ(attack_level_setup(), 30);
}

// Pushing through old wiring with conflicts, a connection's window takes in
// the terminals it may meet: those of the whole net, or, for a connection
// in a component's pin order, only those joined to it by open connections.
TEST_F(AttackLevels, APushedConnectionInPinOrderWidensItsWindowOnlyToItsJoinedTerminals) {
  padstack_typ* pad = board.through_pad("via", 10);
  net_typ* n = board.net("N1");
  term_typ* a = board.via(n, 0, 0, pad);
  term_typ* b = board.via(n, 500, 0, pad);
  term_typ* joined = board.via(n, 300, 3000, pad);
  board.via(n, -4000, 0, pad);  // of the net, joined to nothing here
  wire_typ* c = board.connection(n, a, b);
  // This attempted connection is all that ties the far terminal to the pair, so the pin-order row
  // reaches up to 3010 only because it still counts as open.
  board.connection(n, a, joined)->setType(WIRE_ATTEMPTED);
  guide_typ g;
  struct row {
    const char* name;
    bool guided, pin_order, made;
    int32_t xlo, yhi;
  };
  // Each bound is a terminal's position moved out by 10: -4000 gives -4010, 3000 gives 3010, and
  // the connection's own end at 0 gives -10. Only the pin-order row whose connection is not yet
  // made leaves out the unjoined terminal at -4000.
  for (const row r : {row{"no guide", false, false, false, -4010, 3010},
                      row{"a guide not in pin order", true, false, false, -4010, 3010},
                      row{"a guide in pin order", true, true, false, -10, 3010},
                      row{"in pin order, once made", true, true, true, -4010, 3010}}) {
    SCOPED_TRACE(r.name);
    g.flags = r.pin_order ? guide_flags::kComponentOrder : 0;
    c->guide = r.guided ? &g : nullptr;
    c->attempt_flags = r.made ? wire_attempt_bits::kMade : 0;
    // The call widens this window in place. Without a fresh start in each row, the -4010 of the
    // earlier rows would still be there when -10 is expected.
    maze.xmin = 0, maze.ymin = 0, maze.xmax = 500, maze.ymax = 10;
    maze_fences.margin = 10000;
    route_attempt.push_request = 1;
    route_attempt.default_margin = 100;
    apply_attack_margin(c, 1, 1, 0, false, false, 100);
    EXPECT_EQ(maze.xmin, r.xlo);
    EXPECT_EQ(maze.ymax, r.yhi);
  }
  // The guide is local to this test while the connection belongs to the fixture's board, which is
  // destroyed later, so the pointer must not be left behind.
  c->guide = nullptr;
  maze_fences.margin = 0;
}

}  // namespace
