// Centring a lone wire between two pins, the segment shift it rests on, and
// the spread pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "checks/check_state.h"
#include "database/check_settings.h"
#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/net_continuity.h"
#include "route/control/centring.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// A two-layer board of 2000 by 1500 mil (10 units a mil) on a 10 mil wire
// grid: a ROW component of two 50 mil pads 200 mil apart, single pads for
// the wires' ends and a thin keepout the case may place.
std::string board(const std::string& places, const std::string& nets, const std::string& wiring) {
  return R"((pcb case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 2000 1500))
    (via via30)
    (grid wire 10)
    (rule (width 10) (clearance 8))
  )
  (placement
)" + places + R"(
  )
  (library
    (image PAD (pin smd 1 0 0))
    (image ROW (pin smd 1 -100 0) (pin smd 2 100 0))
    (image BAR (keepout (rect TOP -3 -100 3 100)))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
)" + nets + R"(
  )
  (wiring )" + wiring + R"()
))";
}

// The row at (1000, 700) and a U of net M from A down through the gap
// between its pads at x and back to B; N, when the case adds its wiring, is
// a second U through the gap at 1030.
std::string row_board(int x, const std::string& extra_places, const std::string& extra_wiring) {
  const std::string xs = std::to_string(x);
  return board("(component ROW (place R 1000 700 front 0))"
               "(component PAD (place A 800 400 front 0) (place B 800 1000 front 0) (place C 1200 400 front 0) "
               "(place D 1200 1000 front 0))" +
                   extra_places,
               "(net M (pins A-1 B-1)) (net N (pins C-1 D-1))",
               "(wire (path TOP 10 800 400 " + xs + " 400 " + xs + " 1000 800 1000) (net M))" + extra_wiring);
}

struct centring_test : testing::Test {
  std::unique_ptr<design_builder> fresh;
  void TearDown() override {
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
    trace_output_on = false;
  }
  void load(const std::string& text) {
    fresh = std::make_unique<design_builder>(0);
    fs::remove_all(load_design_text(text, "kv_centre_", "MIL"));
  }
  static net_typ* net(const char* name) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      if (std::string(n->name) == name) return n;
    return nullptr;
  }
  // The first segment of the net's wiring that runs along the axis.
  static shape_typ* segment(const char* name, bool vertical) {
    for (wire_typ* w = net(name)->first_wire; w; w = w->next_in_net)
      for (shape_typ* s = w->shape; s; s = s->next)
        if (s->isPath() && (vertical ? s->xpt == s->xsize && s->ypt != s->ysize : s->ypt == s->ysize))
          if (vertical || s->next) return s;
    return nullptr;
  }
  static int conflicts() {
    output_capture quiet;
    check_all_conflicts(-1);
    return conflict_cross_total + conflict_clear_total;
  }
  // True when every net still joins its pins.
  static bool nets_sound() {
    trace_output_on = true;
    output_capture capture;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) verify_net_continuity("centred", n, 1);
    trace_output_on = false;
    return (capture.out() + capture.err()).find("Error") == std::string::npos;
  }
};

TEST_F(centring_test, ALoneWireBetweenTwoPinsEndsOnTheGridLineNearestTheMiddle) {
  struct centre_case {
    const char* name;
    int x;
    std::string places, wiring;
    int32_t m_x, n_x;  // where the vertical segments end, in database units
  } cases[] = {
      {"off centre", 970, "", "", 10000, -1},
      {"already in the middle", 1000, "", "", 10000, -1},
      {"one grid step below", 990, "", "", 10000, -1},
      // From above the wire goes to the grid line one step past the middle.
      {"from above", 1050, "", "", 10100, -1},
      {"two wires in the gap", 970, "", "(wire (path TOP 10 1200 400 1030 400 1030 1000 1200 1000) (net N))", 9700,
       10300},
      // The bar's left edge at 1012 would lie 7 mil from the moved wire.
      {"the middle in conflict", 970, "(component BAR (place K 1015 850 front 0))", "", 9700, -1},
  };
  for (const centre_case& c : cases) {
    SCOPED_TRACE(c.name);
    load(row_board(c.x, c.places, c.wiring));
    const int before = conflicts();
    {
      output_capture quiet;
      centre_pass();
    }
    const shape_typ* m = segment("M", true);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->xpt, c.m_x);
    EXPECT_EQ(m->xsize, c.m_x);
    if (c.n_x >= 0) {
      EXPECT_EQ(segment("N", true)->xpt, c.n_x);
    }
    EXPECT_LE(conflicts(), before);
    EXPECT_TRUE(nets_sound());
  }
}

TEST_F(centring_test, AColumnCentresAHorizontalWire) {
  load(board("(component ROW (place R 1000 700 front 90))"
             "(component PAD (place A 600 500 front 0) (place B 1400 500 front 0))",
             "(net M (pins A-1 B-1))", "(wire (path TOP 10 600 500 600 670 1400 670 1400 500) (net M))"));
  const int before = conflicts();
  {
    output_capture quiet;
    centre_pass();
  }
  const shape_typ* m = segment("M", false);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->ypt, 7000);
  EXPECT_EQ(m->ysize, 7000);
  EXPECT_LE(conflicts(), before);
  EXPECT_TRUE(nets_sound());
}

TEST_F(centring_test, ASegmentShiftsOnlyWithMovableNeighboursAndRoomToStay) {
  load(row_board(970, "", ""));
  shape_typ* v = segment("M", true);
  ASSERT_NE(v, nullptr);
  shape_typ* first = net("M")->first_wire->shape;
  struct shift_case {
    const char* name;
    shape_typ* s;
    int32_t dx, dy;
    int result;
  } cases[] = {
      {"no move", v, 0, 0, shift_result::kNoMove},
      {"both axes", v, 10, 10, shift_result::kBothAxes},
      {"the first segment", first, 0, 10, shift_result::kNoPrevious},
      // The vertical segment's neighbours run across a y move.
      {"neighbours parallel to a y move", v, 0, 10, shift_result::kPreviousHorizontal},
      {"neighbour parallel to an x move", v->next, 10, 0, shift_result::kPreviousVertical},
  };
  for (const shift_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shift_segment(c.s, c.dx, c.dy, true), c.result);
  }
  EXPECT_EQ(v->xpt, 9700);
  // A move the length rule allows drags both neighbours' ends along.
  EXPECT_EQ(shift_segment(v, 100, 0, true), 1);
  EXPECT_EQ(v->xpt, 9800);
  EXPECT_EQ(v->xsize, 9800);
  EXPECT_EQ(first->xsize, 9800);
  EXPECT_EQ(v->next->xpt, 9800);
  EXPECT_TRUE(nets_sound());
}

TEST_F(centring_test, ShortSegmentsRefuseToShrinkBelowTwiceTheirWidth) {
  // A Z whose middle rises 15 mil, less than twice the wire's width: it
  // may not move, however far the room reaches.
  load(board("(component PAD (place A 400 400 front 0) (place B 1600 415 front 0))", "(net M (pins A-1 B-1))",
             "(wire (path TOP 10 400 400 1000 400 1000 415 1600 415) (net M))"));
  shape_typ* rise = segment("M", true);
  ASSERT_NE(rise, nullptr);
  EXPECT_EQ(shift_segment(rise, 100, 0, true), shift_result::kUpTooShort);
  EXPECT_EQ(rise->xpt, 10000);
}

TEST_F(centring_test, SpreadingKeepsClearanceAndConnections) {
  // Two parallel wires 20 mil apart (edges 10 mil apart), spread to 30 mil.
  load(board("(component PAD (place A 400 600 front 0) (place B 1600 600 front 0) (place C 400 800 front 0) "
             "(place D 1600 800 front 0))",
             "(net M (pins A-1 B-1)) (net N (pins C-1 D-1))",
             "(wire (path TOP 10 400 600 600 600 600 690 1400 690 1400 600 1600 600) (net M))"
             "(wire (path TOP 10 400 800 600 800 600 710 1400 710 1400 800 1600 800) (net N))"));
  const int before = conflicts();
  rule_typ& request = spread_request_rule();
  request = rule_typ();
  request.clearance[CT_WIRE][CT_WIRE] = 200;
  {
    output_capture quiet;
    spread_pass();
  }
  request = rule_typ();
  // The wires' edges end at least the asked 20 mil apart.
  int32_t m_top = 0, n_bottom = 1 << 30;
  for (const shape_typ* s = net("M")->first_wire->shape; s; s = s->next) m_top = std::max(m_top, s->yhi);
  for (const shape_typ* s = net("N")->first_wire->shape; s; s = s->next) n_bottom = std::min(n_bottom, s->ylo);
  EXPECT_GE(n_bottom - m_top, 200);
  EXPECT_LE(conflicts(), before);
  EXPECT_TRUE(nets_sound());
  EXPECT_FALSE(spread_active);
}

}  // namespace
