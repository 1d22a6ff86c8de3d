// The shape of wires where they leave their pins: the redirect of exits
// from square pads and the re-exit of wires that turn too close to a pad.
// The pin under test is U1 at (500, 500); the wire's other end is U3, a
// small round pad.  Wires are 10 wide, clearance 8.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "route/maze/probe_cost.h"
#include "route/push/pin_exits.h"
#include "database/rule_record.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_stack.h"

namespace {

// The board: U1 with the padstack shapes given, U3 at the wire's far end,
// and the pad V1 of net B where the case places it (far off by default).
std::string board(const std::string& pad, const std::string& points, const std::string& far,
                  const std::string& others) {
  return two_layer_board_head({.name = "case.dsn", .resolution = 1}) + R"(  )
  (placement
    (component PIN (place U1 500 500 front 0))
    (component END (place U3 )" + far + R"( front 0))
    (component SQUARE )" + (others.empty() ? "(place V1 900 100 front 0)" : others) + R"()
  )
  (library
    (image PIN (pin pin 1 0 0))
    (image END (pin end 1 0 0))
    (image SQUARE (pin square 1 0 0))
    (padstack pin )" + pad + R"( (attach off))
    (padstack end (shape (circle TOP 10)) (attach off))
    (padstack square (shape (rect TOP -20 -20 20 20)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net A (pins U1-1 U3-1))
    (net B (pins V1-1))
  )
  (wiring (wire (path TOP 10 )" + points + R"() (net A)))
))";
}

constexpr const char* kSquare = "(shape (rect TOP -20 -20 20 20))";
constexpr const char* kRound = "(shape (circle TOP 40))";

class pin_exits_test : public testing::Test {
 protected:
  // U3 sits at the wire's end away from U1: its last point, or its first
  // when the wire ends at U1.
  void load(const std::string& pad, const std::string& points, const std::string& others = "") {
    const size_t last = points.find_last_of(' ');
    const size_t before = points.find_last_of(' ', last - 1);
    std::string far = points.substr(before + 1);
    if (far == "500 500") far = points.substr(0, points.find(' ', points.find(' ') + 1));
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(board(pad, points, far, others), "kv_pin_exits_", "MIL"));
    zone_whole_design(true);
    init_undo_record_types();
    clear_undo_history();
    route_attempt.phase = 0;
    set_pin_exit_redirect_mode(-1);
  }
  void TearDown() override {
    clear_undo_history();
    fresh.reset();
    reset_units();
    design_default_rule() = rule_typ();
    set_pin_exit_redirect_mode(-1);
  }
  static wire_typ* wire_a() { return find_net("A")->first_wire; }
  // The wire's shapes as "x1,y1>x2,y2".
  static std::string wiring() {
    std::string out;
    for (const shape_typ* s = wire_a()->shape; s; s = s->next)
      out += (out.empty() ? "" : " ") + std::to_string(s->xpt) + "," + std::to_string(s->ypt) + ">" +
             std::to_string(s->xsize) + "," + std::to_string(s->ysize);
    return out;
  }
  static int conflicts() {
    output_capture quiet;
    check_all_conflicts(-1);
    return conflict_cross_total + conflict_clear_total;
  }
  std::unique_ptr<design_builder> fresh;
};

struct exit_case {
  const char* name;
  const char* pad;
  const char* points;
  const char* others;
  const char* expected;  // null: the wire stays as it was
};

// The turning level lies beyond the pad (half size 20) by the pad-to-wire
// clearance and half the width (13) and twice the clearance (16): 549 above
// a pad centred at 500, 451 below it.
TEST_F(pin_exits_test, redirect_turns_a_short_exit_into_the_long_legs_direction) {
  const exit_case cases[] = {
      {"east then north", kSquare, "500 500 530 500 530 900", "",
       "500,500>500,549 500,549>530,549 530,549>530,900"},
      {"west then south", kSquare, "500 500 470 500 470 100", "",
       "500,500>500,451 500,451>470,451 470,451>470,100"},
      {"north then west", kSquare, "500 500 500 530 100 530", "",
       "500,500>451,500 451,500>451,530 451,530>100,530"},
      // The pad is the wire's second end: it is worked on turned round.
      {"at the far end", kSquare, "530 900 530 500 500 500", "",
       "530,900>530,549 530,549>500,549 500,549>500,500"},
      {"rectangular pad", "(shape (rect TOP -30 -20 30 20))", "500 500 530 500 530 900", "", nullptr},
      {"two shapes on the layer", "(shape (rect TOP -20 -20 0 20)) (shape (rect TOP 0 -20 20 20))",
       "500 500 530 500 530 900", "", nullptr},
      {"long leg under three times the short", kSquare, "500 500 530 500 530 580", "", nullptr},
      {"long leg ends before the turning level", kSquare, "500 500 510 500 510 540", "", nullptr},
      {"straight exit", kSquare, "500 500 900 500", "", nullptr},
      // A pad of another net where the new exit would run.
      {"new exit blocked", kSquare, "500 500 530 500 530 900", "(place V1 480 570 front 0)", nullptr},
  };
  for (const exit_case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.pad, c.points, c.others);
    const std::string before = wiring();
    EXPECT_EQ(redirect_pin_exits(1), c.expected ? 1 : 0);
    EXPECT_EQ(wiring(), c.expected ? c.expected : before);
  }
}

// The long leg beside the pad lies inside the clearance of the next pad of
// the row; the redirected wire keeps clear of it, and undo puts it back.
TEST_F(pin_exits_test, redirect_clears_the_neighbour_pad_and_undoes) {
  load(kSquare, "500 500 530 500 530 900", "(place V1 560 500 front 0)");
  const std::string before = wiring();
  ASSERT_GT(conflicts(), 0);
  begin_undoable_command("redirect");
  EXPECT_EQ(redirect_pin_exits(1), 1);
  finish_undoable_command();
  EXPECT_EQ(conflicts(), 0);
  EXPECT_EQ(undo_last_command(), 0);
  EXPECT_EQ(wiring(), before);
}

// While routing, an exit is redirected only where the old exit's track (the
// short leg run on to twice its length) is no less crowded than the new
// exit's: a pad of another net on the old track tips it, however short the
// short leg (by length alone the new exit, 49 long, would lose).
TEST_F(pin_exits_test, redirect_while_routing_weighs_the_old_track_against_the_new) {
  const exit_case cases[] = {
      {"short leg, old track runs into a pad", kSquare, "500 500 520 500 520 900", "(place V1 560 500 front 0)",
       "500,500>500,549 500,549>520,549 520,549>520,900"},
      {"long leg, old track runs into a pad", kSquare, "500 500 530 500 530 900", "(place V1 575 500 front 0)",
       "500,500>500,549 500,549>530,549 530,549>530,900"},
  };
  for (const exit_case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.pad, c.points, c.others);
    const std::string before = wiring();
    route_attempt.phase = 1;
    EXPECT_EQ(redirect_pin_exits(1), c.expected ? 1 : 0);
    EXPECT_EQ(wiring(), c.expected ? c.expected : before);
  }
}

// The crowding of a strip of track: 8 for each pad of another net it
// meets, nothing for the routed net's own pads, and a draw of 0 or 1 on
// top in a board design.  V1 (net B) stands at (600, 500), V2 (no net) at
// (700, 500); U1 (net A) at (500, 500), U3 (net A) at (530, 900).
TEST_F(pin_exits_test, track_box_cost_counts_the_pads_of_other_nets) {
  struct strip {
    const char* name;
    int32_t x1, y1, x2, y2;
    int crowding;
  };
  const strip strips[] = {
      {"over its own pad", 490, 500, 515, 500, 0},
      {"into a pad of another net", 500, 500, 590, 500, 8},
      {"across two pads of other nets", 500, 500, 800, 500, 16},
      {"over a box of the board with nothing in it", 100, 100, 300, 300, 0},
      {"along its own pads only", 500, 500, 530, 900, 0},
  };
  load(kSquare, "500 500 530 500 530 900", "(place V1 600 500 front 0) (place V2 700 500 front 0)");
  const net_typ* a = find_net("A");
  for (const strip& s : strips) {
    SCOPED_TRACE(s.name);
    for (int draw = 0; draw < 8; ++draw) {
      const int cost = track_box_cost(s.x1, s.y1, s.x2, s.y2, 1, a);
      EXPECT_TRUE(cost == s.crowding || cost == s.crowding + 1) << cost;
    }
  }
}

// Mode 0 prefers the normal exit: nothing changes, and the single-wire
// redirect does nothing while the mode stays 0, nor in the clean phase.
TEST_F(pin_exits_test, redirect_is_off_in_mode_zero_and_in_the_clean_phase) {
  load(kSquare, "500 500 530 500 530 900");
  const std::string before = wiring();
  EXPECT_EQ(redirect_pin_exits(0), 0);
  EXPECT_EQ(pin_exit_redirect_mode(), 0);
  EXPECT_EQ(redirect_wire_exits(wire_a()), 0);
  EXPECT_EQ(wiring(), before);
  set_pin_exit_redirect_mode(1);
  route_attempt.phase = 3;
  EXPECT_EQ(redirect_wire_exits(wire_a()), 0);
  EXPECT_EQ(wiring(), before);
}

// A net that carries shield loops keeps its exits: its stubs meet the loops
// where the shielding laid them.
TEST_F(pin_exits_test, redirect_and_re_exit_leave_shield_wiring) {
  load(kSquare, "500 500 530 500 530 900");
  const std::string before = wiring();
  wire_a()->setShieldKind(ShieldLoop);
  EXPECT_EQ(redirect_pin_exits(1), 0);
  EXPECT_EQ(re_exit_pins(), 0);
  EXPECT_EQ(wiring(), before);
}

// The turn gap at a pad (half size 20) without a gap rule is the clearance
// and half the width rounded up: 13 beyond the pad's edge.
TEST_F(pin_exits_test, re_exit_moves_the_first_turn_out_to_the_turn_gap) {
  const exit_case cases[] = {
      {"round pad, turn too close", kRound, "500 500 500 525 800 525", "",
       "500,500>533,500 533,500>533,525 533,525>800,525"},
      {"turn already at the gap", kRound, "500 500 500 533 800 533", "", nullptr},
      // The second leg ends before the gap: the turn itself moves out and
      // the third leg starts later.
      {"second leg too short", kRound, "500 500 500 525 530 525 530 900", "",
       "500,500>500,533 500,533>530,533 530,533>530,900"},
      // A composite pad taller than wide leaves north or south: the exit
      // across that axis becomes one along it.
      {"tall composite pad", "(shape (rect TOP -10 -30 10 30)) (shape (rect TOP -10 -10 10 10))",
       "500 500 515 500 515 900", "", "500,500>500,543 500,543>515,543 515,543>515,900"},
      // A composite pad as wide as tall has no exit axis.
      {"composite pad without axis", "(shape (rect TOP -20 -20 20 20)) (shape (rect TOP -10 -10 10 10))",
       "500 500 500 525 800 525", "", nullptr},
      {"new exit blocked", kRound, "500 500 500 525 800 525", "(place V1 540 470 front 0)", nullptr},
  };
  for (const exit_case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.pad, c.points, c.others);
    const std::string before = wiring();
    set_rules_for_wire(wire_a());
    EXPECT_EQ(re_exit_wire(wire_a()), c.expected ? 1 : 0);
    set_rules_for_wire(nullptr);
    EXPECT_EQ(wiring(), c.expected ? c.expected : before);
  }
}

// Mode 2 of the redirect runs the re-exit over the design.
TEST_F(pin_exits_test, redirect_mode_two_re_exits_the_design) {
  load(kRound, "500 500 500 525 800 525");
  EXPECT_EQ(redirect_pin_exits(2), 1);
  EXPECT_EQ(wiring(), "500,500>533,500 533,500>533,525 533,525>800,525");
  EXPECT_EQ(pin_exit_redirect_mode(), -1);
}

}  // namespace
