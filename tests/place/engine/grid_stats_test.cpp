// How the engine reads the use of its grid: the blocked margins at the
// edges, the short gaps between components that no component fits, and
// the congestion switch they set.  Grids are filled by hand; cell values
// follow the grid's convention (0 free, a component's number, negative
// blocked).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "place/engine/grid_stats.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"

namespace {

std::string case_name(const char* what) {
  std::string name;
  for (const char* p = what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

// A 40 by 40 grid on one side, free, with a main cell too tall to end the
// margin walk by itself.
void fresh_grid() {
  plc_engine_reset();
  plc_engine.side_count = 1;
  plc_alloc_grid(40, 40);
  plc_engine.main_cell_w_int = plc_engine.main_cell_h_int = 20;
}

void block_row(int row) {
  for (int c = 1; c <= 40; ++c) plc_grid_set(c, row, 0, -1);
}

void count_margins() {
  plc_grid_row_counts(0, 0);
  plc_grid_column_counts(0, 0);
  plc_grid_row_counts(0, 2);
  plc_grid_column_counts(0, 2);
  plc_find_grid_margins();
}

struct margin_case {
  const char* what;
  std::vector<int> blocked_rows;  // from the low edge
  int margin;                     // lo_margin_rows
};

class GridMargins : public ::testing::TestWithParam<margin_case> {};

// Mirrored onto the high rows and turned onto the columns, the same rows
// give the same margin at every edge.
TEST_P(GridMargins, BlockedEdgeRowsAndTheFirstShortStretchAfterThemAreMargin) {
  const margin_case& t = GetParam();
  for (int edge = 0; edge < 4; ++edge) {
    fresh_grid();
    for (int k : t.blocked_rows) {
      const int line = edge % 2 == 0 ? k : 41 - k;
      if (edge < 2) block_row(line);
      else
        for (int r = 1; r <= 40; ++r) plc_grid_set(line, r, 0, -1);
    }
    count_margins();
    const int found[] = {plc_engine.lo_margin_rows, plc_engine.hi_margin_rows, plc_engine.lo_margin_cols,
                         plc_engine.hi_margin_cols};
    for (int other = 0; other < 4; ++other)
      EXPECT_EQ(found[other], other == edge ? t.margin : 0) << "edge " << edge << ", margin " << other;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GridMargins,
    ::testing::Values(margin_case{"no blocked row", {}, 0},
                      margin_case{"three blocked rows", {1, 2, 3}, 3},
                      margin_case{"a short free stretch before a blocked row joins", {1, 2, 3, 9}, 9},
                      margin_case{"only the first short stretch joins", {1, 2, 5, 8}, 6},
                      margin_case{"ten free rows end the walk", {1, 2, 3, 16}, 3},
                      margin_case{"a margin beyond a quarter of the grid is cut to two",
                                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2}),
    [](const ::testing::TestParamInfo<margin_case>& info) { return case_name(info.param.what); });

// A row holding less than the threshold (about five in six of its cells)
// is no margin, however close to the edge.
TEST(GridMarginsThreshold, APartlyBlockedEdgeRowIsUsableRoom) {
  fresh_grid();
  for (int c = 1; c <= 17; ++c) plc_grid_set(c, 1, 0, -1);
  count_margins();
  EXPECT_EQ(plc_engine.lo_margin_rows, 0);
  for (int c = 18; c <= 40; ++c) plc_grid_set(c, 1, 0, 3);
  count_margins();
  EXPECT_EQ(plc_engine.lo_margin_rows, 1) << "occupied cells count with blocked ones";
}

struct gap_case {
  const char* what;
  std::vector<std::pair<int, int>> cells;  // (column, value) along row 20
  double gaps;
};

class GridGaps : public ::testing::TestWithParam<gap_case> {};

TEST_P(GridGaps, OnlyFreeRunsShorterThanTheGapLimitBetweenTwoThingsCount) {
  const gap_case& t = GetParam();
  fresh_grid();
  for (const auto& [col, value] : t.cells) plc_grid_set(col, 20, 0, value);
  double margin_blocked = 0, interior_blocked = 0, gaps = -1, margin_occupied = 0, interior_occupied = 0;
  plc_grid_gap_stats(&margin_blocked, &interior_blocked, &gaps, &margin_occupied, &interior_occupied);
  EXPECT_EQ(gaps, t.gaps);
  int occupied = 0, blocked = 0;
  for (const auto& [col, value] : t.cells) (value > 0 ? occupied : blocked) += 1;
  EXPECT_EQ(interior_occupied, occupied);
  EXPECT_EQ(interior_blocked, blocked);
}

// The grid steps are one cell, so the gap limit is 15 cells.
INSTANTIATE_TEST_SUITE_P(
    Runs, GridGaps,
    ::testing::Values(gap_case{"three cells between two components", {{3, 5}, {7, 8}}, 3},
                      gap_case{"between a component and a keepout", {{3, 5}, {7, -1}}, 3},
                      gap_case{"a run inside one component joins the next gap", {{3, 5}, {7, 5}, {10, 8}}, 5},
                      gap_case{"a run inside one component alone is no gap", {{3, 5}, {7, 5}}, 0},
                      gap_case{"fourteen cells count", {{3, 5}, {18, 8}}, 14},
                      gap_case{"fifteen cells do not", {{3, 5}, {19, 8}}, 0},
                      gap_case{"free cells after the last thing are open room", {{3, 5}}, 0},
                      gap_case{"two gaps add", {{3, 5}, {5, 8}, {9, 2}}, 4}),
    [](const ::testing::TestParamInfo<gap_case>& info) { return case_name(info.param.what); });

TEST(CongestionSwitch, StaysSetAndRaisesTheTargetOnlyWhenFirstFound) {
  fresh_grid();
  plc_engine.total_cells = 1600;
  plc_engine.util_pct = 87;
  plc_engine.placeable_count = 150;
  plc_engine.input_target_util = 70;
  double out = -1;
  plc_congestion_flags(true, &out);
  EXPECT_EQ(out, 0.0);
  EXPECT_EQ(plc_engine.congested, 0) << "measuring only sets no switch";
  plc_congestion_flags(false, &out);
  EXPECT_EQ(plc_engine.congested, 1);
  EXPECT_EQ(plc_engine.input_target_util, 75);
  plc_engine.util_pct = 40;
  plc_congestion_flags(false, &out);
  EXPECT_EQ(plc_engine.congested, 1) << "the switch is only ever set";
  EXPECT_EQ(plc_engine.input_target_util, 75) << "raised once";
  EXPECT_EQ(plc_engine.waste_flag, 0);
  // Wasted room: blocked cells in the interior beyond a quarter of the grid
  // while the utilization stays low.
  for (int r = 5; r <= 36; ++r)
    for (int c = 5; c <= 20; ++c) plc_grid_set(c, r, 0, -1);
  plc_congestion_flags(false, &out);
  EXPECT_EQ(plc_engine.waste_flag, 1);
  EXPECT_GT(plc_engine.waste_pct, 25.0);
  plc_engine_reset();
}

}  // namespace
