// The length chart of a slide: while a single picked segment follows the
// pointer, the gauge beside the pointer shows its wire's length as the
// move would leave it, against the net's length rule; "edit_length_chart
// off" keeps it hidden, and the move itself ends it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/display_hooks.h"
#include "support/command_line.h"
#include "support/design_text.h"

namespace {

// Net N from P1-1 (100, 100) to P2-1 (900, 100) mil, 1000 mil of wire with
// its middle segment at y = 200; the rule holds it between 900 and 1500.
const char* const kChartBoard = R"((pcb chart.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 1000 800))
    (via via_round_30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PADT
      (place P1 100 100 front 0)
      (place P2 900 100 front 0)
    )
  )
  (library
    (image PADT (pin smd_top 1 0 0))
    (padstack smd_top (shape (rect TOP -20 -20 20 20)) (attach off))
    (padstack via_round_30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net N (pins P1-1 P2-1) (rule (length 1500 900)))
  )
  (wiring
    (wire (path TOP 10 100 100 200 100 200 200 700 200 700 100 900 100) (net N))
  )
)
)";

struct chart_call {
  int32_t x, y, current, minimum, maximum;
  bool has_minimum, has_maximum;
  int orientation;
};
std::vector<chart_call> charts;
int chart_ends = 0;

struct LengthChart : ::testing::Test {
  std::filesystem::path folder;
  display_hooks_table saved = display_hooks;
  void SetUp() override {
    folder = load_design_text(kChartBoard, "length_chart");
    charts.clear();
    chart_ends = 0;
    display_hooks.length_chart_ghost = [](int32_t x, int32_t y, int32_t current, int32_t minimum, int32_t maximum,
                                          bool has_minimum, bool has_maximum, int orientation) {
      charts.push_back({x, y, current, minimum, maximum, has_minimum, has_maximum, orientation});
    };
    display_hooks.length_chart_ghost_end = [] { ++chart_ends; };
  }
  void TearDown() override {
    display_hooks = saved;
    run_line("edit_length_chart on");
    std::filesystem::remove_all(folder);
  }
};

TEST_F(LengthChart, ASlidSegmentShowsItsWiresLengthAgainstTheRule) {
  // Lengths are in database units, tenths of a mil.
  struct slide_case {
    const char* what;
    int32_t y;  // mil
    int32_t current;
  } cases[] = {
      {"100 north: 200 longer", 300, 12000},
      {"50 south: 100 shorter", 150, 9000},
  };
  ASSERT_EQ(run_line("edit_pick_move 400 200"), 0);
  for (const slide_case& c : cases) {
    SCOPED_TRACE(c.what);
    charts.clear();
    ASSERT_EQ(run_line("ghost_move 400 " + std::to_string(c.y)), 0);
    ASSERT_EQ(charts.size(), 1u);
    const chart_call& got = charts.front();
    EXPECT_EQ(got.current, c.current);
    EXPECT_TRUE(got.has_minimum);
    EXPECT_TRUE(got.has_maximum);
    EXPECT_EQ(got.minimum, 9000);
    EXPECT_EQ(got.maximum, 15000);
    // A move north or south: the gauge stands at the pointer's x, a wire
    // width above it.
    EXPECT_EQ(got.orientation, 1);
    EXPECT_EQ(got.x, 4000);
    EXPECT_EQ(got.y, c.y * 10 + 100);
  }
  charts.clear();
  ASSERT_EQ(run_line("edit_length_chart off"), 0);
  ASSERT_EQ(run_line("ghost_move 400 300"), 0);
  EXPECT_TRUE(charts.empty()) << "the chart is off";
  ASSERT_EQ(run_line("edit_length_chart on"), 0);
  ASSERT_EQ(run_line("edit_move 400 300"), 0);
  EXPECT_GE(chart_ends, 1) << "the move ends the chart";
}

}  // namespace
