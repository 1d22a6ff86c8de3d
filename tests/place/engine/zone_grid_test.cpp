// The zone grid over the small board's placement grid: how the zones share
// out the grid's lines, the windows of zones, and the least-filled pick
// that the room making packs around.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "database/component.h"
#include "engine_fixture.h"
#include "place/commands/place_ops.h"
#include "place/engine/engine_entry.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/zone_grid.h"

namespace {

TEST(ZoneWindow, KeepsFiveZonesWithinTheGrid) {
  struct row {
    int32_t index, count, low, high;
  };
  for (const row& r : {row{1, 10, 1, 5}, row{2, 10, 1, 5}, row{5, 10, 3, 7}, row{10, 10, 6, 10}, row{9, 10, 6, 10},
                       row{2, 3, 1, 3}}) {
    int32_t low = 0, high = 0;
    plc_zone_window(r.index, &low, &high, r.count, 2);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(r.low, r.high)) << r.index << " of " << r.count;
  }
}

struct ZoneGrid : ::testing::Test {
  engine_board_fixture board;
  void SetUp() override {
    plc_number_components();
    plc_engine.simple_halo = 1;
    plc_initplace_run();
    plc_grid_clear_components(plc_engine.grid.grid_rows, plc_engine.grid.grid_cols);
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) plc_park_component(c), plc_set_placed(c, false);
    plc_engine.zone_phase = 2;
    plc_zone_grid_setup();
    ASSERT_TRUE(plc_zone_grid.allocated);
  }
};

TEST_F(ZoneGrid, TheZonesShareOutEveryGridLine) {
  const plc_engine_state& e = plc_engine;
  ASSERT_GE(e.zone_rows, 2);
  ASSERT_GE(e.zone_cols, 2);
  for (const auto& [first, zones, lines] : {std::make_tuple(&e.zone_row_cell, e.zone_rows, e.grid.grid_rows),
                                            std::make_tuple(&e.zone_col_cell, e.zone_cols, e.grid.grid_cols)}) {
    EXPECT_EQ((*first)[1], 1);
    EXPECT_EQ((*first)[static_cast<size_t>(zones) + 1], lines);
    // Even shares, the first zones one line more: no two differ by more
    // than one line.
    int32_t shortest = lines, longest = 0;
    for (int32_t z = 1; z < zones; ++z) {
      const int32_t span = (*first)[static_cast<size_t>(z) + 1] - (*first)[static_cast<size_t>(z)];
      shortest = std::min(shortest, span), longest = std::max(longest, span);
    }
    EXPECT_LE(longest - shortest, 1);
    EXPECT_GT(shortest, 0);
  }
  // An empty board: nothing but blockages is used.
  plc_zone_count_used();
  double used = 0.0;
  for (int32_t r = 1; r <= e.zone_rows; ++r)
    for (int32_t c = 1; c <= e.zone_cols; ++c) used += plc_zone_grid.zones[0][static_cast<size_t>(r)][static_cast<size_t>(c)].used;
  int blocked = 0;
  plc_grid_count_value(CELL_BLOCKED, 1, e.grid.grid_cols, 1, e.grid.grid_rows, 0, &blocked);
  EXPECT_EQ(used, blocked);
}

TEST_F(ZoneGrid, TheLeastFilledPickLooksAtTheWindowAroundAZone) {
  // Ten by ten zones of 100 cells on one side.
  plc_engine_state& e = plc_engine;
  e.side_count = 1;
  e.zone_rows = e.zone_cols = 10;
  auto& zones = plc_zone_grid.zones[0];
  zones.assign(11, std::vector<plc_zone>(11));
  for (auto& r : zones)
    for (plc_zone& z : r) z.capacity = 100.0;
  // Rows 1 and 2 full but for zone (1, 1), the first empty zone met: its
  // window of zones holds nine full ones.  Row 4's window reaches row 2
  // only; row 5's none: the first zone of row 5 is the pick.
  for (int32_t r = 1; r <= 2; ++r)
    for (int32_t c = 1; c <= 10; ++c)
      if (r != 1 || c != 1) zones[static_cast<size_t>(r)][static_cast<size_t>(c)].used = 100.0;
  int32_t col = 0, row = 0;
  int side = -1;
  plc_zone_pick_by_fill(&col, &row, &side, 0, 2);
  EXPECT_EQ(side, 0);
  EXPECT_EQ(std::make_pair(col, row), std::make_pair(1, 5));
  // A zone visited more often than the limit is passed over; a zone met
  // after a lower fill is never considered, whatever its window.
  for (auto& r : zones)
    for (plc_zone& z : r) z.visits = 1;
  zones[2][3].visits = 0;
  zones[7][7].visits = 0;
  plc_zone_pick_by_fill(&col, &row, &side, 0, 2);
  EXPECT_EQ(std::make_pair(col, row), std::make_pair(7, 7));
  zones[2][3].used = 0.0;
  zones[7][7].used = 50.0;
  plc_zone_pick_by_fill(&col, &row, &side, 0, 2);
  EXPECT_EQ(std::make_pair(col, row), std::make_pair(3, 2));
}

}  // namespace
