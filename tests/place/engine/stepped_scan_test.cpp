// The stepped scan on the small board's grid of 20 mil cells (100 columns
// by 75 rows): its windows, its acceptance rules and what it leaves behind.
#include <gtest/gtest.h>

#include "database/component.h"
#include "engine_fixture.h"
#include "place/commands/place_ops.h"
#include "place/engine/candidate_eval.h"
#include "place/engine/engine_entry.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/stepped_scan.h"
#include "support/command_line.h"

namespace {

struct SteppedScan : ::testing::Test {
  engine_board_fixture board;
  place_typ* r1 = find_component("R1");
  place_typ* u1 = find_component("U1");
  int32_t w = 0, h = 0;
  void SetUp() override {
    plc_number_components();
    plc_engine.simple_halo = 1;
    plc_initplace_run();
    plc_grid_clear_components(plc_engine.grid.grid_rows, plc_engine.grid.grid_cols);
    ASSERT_EQ(plc_engine.grid.grid_cols, 99);
    ASSERT_EQ(plc_engine.grid.cell_pitch_x, 200);
    // Alone on the board (the others parked beside it, as unplacing leaves
    // them), R1's nets reach no placed pin: every cell costs the same.
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) plc_park_component(c), plc_set_placed(c, false);
    w = plc_cells_wide(plc_side_image(r1, 0)), h = plc_cells_high(plc_side_image(r1, 0));
  }
  plc_scan_result scan(bool full, double row, double col, int pricing_mode = pricing::kCost) {
    plc_scan_result out;
    double cost = 2147483647.0;
    if (full) plc_scan_grid(r1, row, col, 0, w, h, 0, 10, pricing_mode, nullptr, &cost, &out);
    else plc_scan_grid_short(r1, row, col, 0, w, h, 0, 10, pricing_mode, nullptr, &cost, &out);
    return out;
  }
  int reserved_cells() const {
    int n = 0;
    for (int side = 0; side < 2; ++side)
      plc_grid_count_value(CELL_RESERVED, 1, plc_engine.grid.grid_cols, 1, plc_engine.grid.grid_rows, side, &n);
    return n;
  }
};

TEST_F(SteppedScan, EqualCostsGoToTheLowerRowThenColumnInTheFullScanOnly) {
  const plc_scan_result full = scan(true, 40, 50);
  const plc_scan_result short_scan = scan(false, 40, 50);
  ASSERT_GT(full.improvements, 0);
  ASSERT_EQ(short_scan.improvements, 1) << "equal costs never replace the first found";
  EXPECT_GT(full.legal, 10);
  // The short scan keeps its first cell, the spiral's centre near the start;
  // the full scan walks on to cheaper-by-position ties below and left of it.
  EXPECT_NEAR(short_scan.row, 40, 7);
  EXPECT_NEAR(short_scan.col, 50, 7);
  EXPECT_TRUE(full.row < short_scan.row || (full.row == short_scan.row && full.col < short_scan.col))
      << full.row << "," << full.col << " against " << short_scan.row << "," << short_scan.col;
  EXPECT_EQ(reserved_cells(), 0) << "the visit marks are cleared again";
}

TEST_F(SteppedScan, PricingByDistanceEndsAtTheFirstAcceptance) {
  const plc_scan_result out = scan(true, 40, 50, pricing::kDistance);
  EXPECT_EQ(out.improvements, 1);
  EXPECT_EQ(out.legal, 1);
  EXPECT_EQ(reserved_cells(), 0);
}

TEST_F(SteppedScan, AFootprintAsWideAsTheGridIsNotScanned) {
  plc_scan_result out;
  double cost = 2147483647.0;
  plc_scan_grid(r1, 10, 10, 0, plc_engine.grid.grid_cols, h, 0, 10, pricing::kCost, nullptr, &cost, &out);
  EXPECT_EQ(out.improvements, 0);
  EXPECT_EQ(out.legal, 0);
  EXPECT_EQ(out.complete, 1);
  EXPECT_EQ(cost, 2147483647.0);
}

TEST_F(SteppedScan, TakenCellsAreSkippedAndAnOwnRoomHoldsEveryPass) {
  // A wall of U1 over the columns 20..80 of every row: no place there.
  for (int32_t r = 1; r <= plc_engine.grid.grid_rows; ++r)
    for (int32_t k = 20; k <= 80; ++k) plc_grid_set(k, r, 0, plc_auto(u1)->serial);
  const plc_scan_result open = scan(true, 40, 50);
  ASSERT_GT(open.improvements, 0);
  EXPECT_TRUE(open.col + w - 1 < 20 || open.col > 80) << open.col;
  // A room of the component's own in the far corner: the scan around the
  // middle finds its place there and nowhere else, also in the last passes
  // over the whole grid.
  plc_room_list() = {plc_room_cells{50, 70, 81, 98, 2, true}};
  const plc_scan_result room = scan(true, 40, 50);
  plc_room_list().clear();
  ASSERT_GT(room.improvements, 0);
  EXPECT_GE(room.row, 50);
  EXPECT_LE(room.row + h - 1, 70);
  EXPECT_GE(room.col, 81);
  EXPECT_LE(room.col + w - 1, 98);
  EXPECT_EQ(reserved_cells(), 0);
}

}  // namespace
