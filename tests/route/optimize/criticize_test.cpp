// V removal, the criticize sequence and the repair of wire ends on small
// boards.
#include <gtest/gtest.h>

#include <string>

#include "database/net.h"
#include "database/route_control.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/compiled_rules.h"
#include "route/cleanup/cleanup_fixture.h"
#include "route/control/routing_params.h"
#include "route/optimize/criticize.h"
#include "runtime/controls.h"
#include "runtime/shell_state.h"
#include "support/capture.h"

namespace {

struct criticize_test : cleanup_test {
  net_typ* n = b.net("A");
  net_typ* other = b.net("B");

  void TearDown() override {
    remove_ctrl("critic");
    // The passes leave the rules of the last wire current; they name a net
    // of this board.
    reset_compiled_rules();
    cleanup_test::TearDown();
  }
  // A wire up to (100, 100) and back down to (200, 50), moved right by ox.
  wire_typ* v_wire(int32_t ox) {
    return zoned_wire(n, pin_at(n, ox, 0), pin_at(n, ox + 200, 50), {{ox, 0}, {ox + 100, 100}, {ox + 200, 50}});
  }
};

TEST_F(criticize_test, VIsCutWhereTheLowerArmEnds) {
  struct row {
    const char* name;
    bool obstacle;
    bool meander;  // the second arm is a turn the length rules added
    const char* expected;  // with the board's offset removed
  } rows[] = {
      {"free", false, false, "0,0>50,50:5 50,50>200,50:3"},
      {"the cut would run into another net's via", true, false, "0,0>100,100:5 100,100>200,50:13"},
      {"a meander's turn keeps its length", false, true, "0,0>100,100:5 100,100>200,50:13"},
  };
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    if (r.obstacle) zone_shape_chain(via_at(other, ox + 120, 50)->shape);
    wire_typ* w = v_wire(ox);
    if (r.meander) w->shape->next->setLengthen(true);
    EXPECT_EQ(remove_v_wire(w, true), r.obstacle || r.meander ? 0 : 1);
    for (shape_typ* s = w->shape; s; s = s->next) {
      s->xpt -= ox, s->xsize -= ox;
    }
    EXPECT_EQ(text(w->shape), r.expected);
    for (shape_typ* s = w->shape; s; s = s->next) {
      s->xpt += ox, s->xsize += ox;
      EXPECT_EQ(times_zoned(s), 1);
    }
  }
}

TEST_F(criticize_test, VOutsideTheZoneIndexIsLeftWithANotice) {
  wire_typ* w = b.wire(n, pin_at(n, 0, 0), pin_at(n, 200, 50), 1, 10, {{0, 0}, {100, 100}, {200, 50}});
  output_capture capture;
  EXPECT_EQ(remove_v_wire(w, false), 0);
  EXPECT_NE(capture.out().find("# Only support zoned wire at this time"), std::string::npos);
  EXPECT_EQ(text(w->shape), "0,0>100,100:5 100,100>200,50:13");
}

TEST_F(criticize_test, WiresLeavingAJunction45DegreesApartArePartedAlongTheStraightOne) {
  term_typ* j = point_at(n, 0, 0);
  wire_typ* north = zoned_wire(n, j, pin_at(n, 0, 400), {{0, 0}, {0, 400}});
  // The diagonal wire arrives at the junction: it is turned round first.
  wire_typ* slant = zoned_wire(n, pin_at(n, 100, 100), j, {{100, 100}, {0, 0}});
  remove_v_at_via(j);
  EXPECT_EQ(text(north->shape), "0,0>0,400:1");
  EXPECT_EQ(slant->termFrom(), j);
  EXPECT_EQ(text(slant->shape), "0,0>0,100:1 0,100>100,100:3");
}

TEST_F(criticize_test, CriticizeCutsVsUnlessSwitchedOff) {
  wire_typ* w = v_wire(0);
  set_ctrl_value("critic", 0);
  criticize(0);
  EXPECT_EQ(text(w->shape), "0,0>100,100:5 100,100>200,50:13");
  remove_ctrl("critic");
  criticize(0);
  EXPECT_EQ(text(w->shape), "0,0>50,50:5 50,50>200,50:3");
  EXPECT_FALSE(criticize_in_progress());
}

TEST_F(criticize_test, CriticizeCutsANotchAtItsMouth) {
  wire_typ* w = zoned_wire(n, pin_at(n, 0, 0), pin_at(n, 300, 1000),
                           {{0, 0}, {400, 0}, {400, 60}, {300, 60}, {300, 1000}});
  output_capture quiet;
  criticize(0);
  EXPECT_EQ(text(w->shape), "0,0>300,0:3 300,0>300,1000:1");
}

// Routing that has nothing left to route asks to stop with the complete
// request; the sequence still runs whole then.  Only the user's stop ends
// it early, after its first step.
TEST_F(criticize_test, OnlyTheUsersStopCutsTheSequenceShort) {
  struct row {
    const char* name;
    int stop_request;
    const char* expected;  // with the board's offset removed
  } rows[] = {
      {"no request", kStopNone, "0,0>300,0:3 300,0>300,1000:1"},
      {"routing complete", kStopComplete, "0,0>300,0:3 300,0>300,1000:1"},
      {"the user's stop", kStopRequested, "0,0>400,0:3 400,0>400,60:1 400,60>300,60:4 300,60>300,1000:1"},
  };
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    wire_typ* w = zoned_wire(n, pin_at(n, ox, 0), pin_at(n, ox + 300, 1000),
                             {{ox, 0}, {ox + 400, 0}, {ox + 400, 60}, {ox + 300, 60}, {ox + 300, 1000}});
    route_attempt.stop_request = r.stop_request;
    {
      output_capture quiet;
      criticize(0);
    }
    route_attempt.stop_request = kStopNone;
    for (shape_typ* s = w->shape; s; s = s->next) s->xpt -= ox, s->xsize -= ox;
    EXPECT_EQ(text(w->shape), r.expected);
    for (shape_typ* s = w->shape; s; s = s->next) s->xpt += ox, s->xsize += ox;
    EXPECT_FALSE(criticize_in_progress());
  }
}

// A path of an angle no wire may take is unrouted again, but only while
// diagonal routing is in effect.
TEST_F(criticize_test, CriticizeUnroutesAnAllAnglePathUnderDiagonalRouting) {
  for (const bool diagonal : {false, true}) {
    SCOPED_TRACE(diagonal ? "diagonal routing" : "orthogonal routing");
    const int32_t ox = diagonal ? 10000 : 0;
    wire_typ* w = zoned_wire(n, pin_at(n, ox, 0), pin_at(n, ox + 300, 70), {{ox, 0}, {ox + 300, 70}});
    route_control.diagonal_routing = diagonal;
    {
      output_capture quiet;
      criticize(0);
    }
    route_control.diagonal_routing = false;
    EXPECT_EQ(w->shape == nullptr, diagonal);
  }
}

// With a selection, only the selected wires and the wires of selected nets
// lose an all-angle path; the rest of the board keeps its wiring.
TEST_F(criticize_test, ErrorPathsAreUnroutedOnlyWithinTheSelection) {
  const auto all_angle = [&](net_typ* net, int32_t ox) {
    return zoned_wire(net, pin_at(net, ox, 0), pin_at(net, ox + 300, 70), {{ox, 0}, {ox + 300, 70}});
  };
  wire_typ* picked = all_angle(n, 0);
  wire_typ* beside = all_angle(n, 1000);
  // Routed after its net was selected: the wire itself carries no mark.
  wire_typ* of_selected_net = all_angle(other, 2000);
  picked->setSelectedMark(true);
  other->flags |= net_flags::kSelected;
  ++command_counter;
  route_control.diagonal_routing = true;
  {
    output_capture quiet;
    criticize(0);
  }
  route_control.diagonal_routing = false;
  other->flags &= ~net_flags::kSelected;
  ++command_counter;
  EXPECT_EQ(picked->shape, nullptr);
  EXPECT_NE(beside->shape, nullptr);
  EXPECT_EQ(of_selected_net->shape, nullptr);
}

TEST_F(criticize_test, EndpointRepairMovesAlongOneAxisOnly) {
  struct row {
    const char* name;
    int32_t start_x, start_y;
    bool fix;
    const char* expected;
  } rows[] = {
      {"off along x, fixed", 5, 0, true, "0,0>0,300:1"},
      {"off along x, only reported", 5, 0, false, "5,0>0,300:1"},
      {"off in x and y: left", 5, 5, true, "5,5>0,300:1"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    b.clear();
    pad = b.through_pad("pad", 10);
    via_pad = b.through_pad("via", 5);
    one_pin = nullptr;
    n = b.net("A");
    wire_typ* w = b.wire(n, pin_at(n, 0, 0), pin_at(n, 0, 300), 1, 10, {{0, 0}, {0, 300}});
    w->shape->xpt = r.start_x, w->shape->ypt = r.start_y;
    EXPECT_EQ(check_wire_endpoints(r.fix), 1);
    EXPECT_EQ(text(w->shape), r.expected);
  }
}

}  // namespace

namespace {

TEST_F(criticize_test, VNotchIsCutToOneCorner) {
  struct row {
    const char* name;
    point_list points;
    std::vector<std::pair<int32_t, int32_t>> obstacles;
    const char* expected;
  } rows[] = {
      {"diagonal, short step up, long run right", {{0, 0}, {100, 100}, {100, 200}, {500, 200}}, {},
       "0,0>200,200:5 200,200>500,200:3"},
      {"step longer than the run", {{0, 0}, {100, 100}, {100, 200}, {150, 200}}, {},
       "0,0>100,100:5 100,100>100,200:1 100,200>150,200:3"},
      {"the longer diagonal would touch another net", {{0, 0}, {100, 100}, {100, 200}, {500, 200}}, {{150, 150}},
       "0,0>100,100:5 100,100>100,200:1 100,200>500,200:3"},
  };
  int32_t ox = 0;
  for (row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    for (auto& p : r.points) p.first += ox;
    for (auto [x, y] : r.obstacles) zone_shape_chain(via_at(other, ox + x, y)->shape);
    wire_typ* w = zoned_wire(n, pin_at(n, r.points.front().first, r.points.front().second),
                             pin_at(n, r.points.back().first, r.points.back().second), r.points);
    remove_wire_v_notches(w, true, 0);
    for (shape_typ* s = w->shape; s; s = s->next) s->xpt -= ox, s->xsize -= ox;
    EXPECT_EQ(text(w->shape), r.expected);
    for (shape_typ* s = w->shape; s; s = s->next) {
      s->xpt += ox, s->xsize += ox;
      EXPECT_EQ(times_zoned(s), 1);
    }
  }
}

// The sequence run after routing takes the steps out of a staircase; run at
// the end of a routing pass it leaves the wiring as routed, for the passes
// still to come.
TEST_F(criticize_test, StaircasesLoseTheirStepsOnceRoutingIsDone) {
  struct row {
    bool routing;
    const char* expected;  // with the board's offset removed
  } rows[] = {
      {false, "0,0>2000,0:3 2000,0>2000,2000:1"},
      {true, "0,0>1000,0:3 1000,0>1000,1000:1 1000,1000>2000,1000:3 2000,1000>2000,2000:1"},
  };
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.routing);
    ox += 10000;
    wire_typ* w = zoned_wire(n, pin_at(n, ox, 0), pin_at(n, ox + 2000, 2000),
                             {{ox, 0}, {ox + 1000, 0}, {ox + 1000, 1000}, {ox + 2000, 1000}, {ox + 2000, 2000}});
    route_passes_running = r.routing;
    {
      output_capture quiet;
      criticize(0);
    }
    route_passes_running = false;
    for (shape_typ* s = w->shape; s; s = s->next) s->xpt -= ox, s->xsize -= ox;
    EXPECT_EQ(text(w->shape), r.expected);
    for (shape_typ* s = w->shape; s; s = s->next) s->xpt += ox, s->xsize += ox;
  }
}

// Two wires leaving a pin together for 300 before they part are laid once
// by the sequence in the clean phase and after the corner passes; at the
// end of a route pass, and before any clean or corner pass has run, they
// stay doubled.
TEST_F(criticize_test, ParallelExitsAreMergedWhereTheWiringHasSettled) {
  struct row {
    const char* name;
    int phase;
    int pass_kind;
    bool routing;
    int wires_at_pin;
  } rows[] = {
      {"clean phase", kPhaseClean, 0, true, 1},
      {"after the corner passes", kPhaseNone, 5, false, 1},
      {"end of a route pass", kPhaseConverge, 5, true, 2},
      {"nothing run yet", kPhaseNone, 0, false, 2},
  };
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    term_typ* p = pin_at(n, ox, 0);
    zoned_wire(n, p, pin_at(n, ox + 300, 500), {{ox, 0}, {ox + 300, 0}, {ox + 300, 500}});
    zoned_wire(n, p, pin_at(n, ox + 300, -500), {{ox, 0}, {ox + 300, 0}, {ox + 300, -500}});
    route_attempt.phase = r.phase;
    router_pass_kind = r.pass_kind;
    route_passes_running = r.routing;
    {
      output_capture quiet;
      criticize(0);
    }
    route_passes_running = false;
    route_attempt.phase = kPhaseNone;
    router_pass_kind = 0;
    int at_pin = 0;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && (w->termFrom() == p || w->termTo() == p)) ++at_pin;
    EXPECT_EQ(at_pin, r.wires_at_pin);
  }
}

}  // namespace
