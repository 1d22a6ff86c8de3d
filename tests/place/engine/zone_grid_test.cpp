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
#include "place/engine/align.h"
#include "place/engine/candidate_eval.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/grid_scans.h"
#include "place/commands/place_ops.h"
#include "place/engine/engine_entry.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/zone_grid.h"
#include "support/placement_judge.h"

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

// Sums a zone field over every zone of a side.
template <typename F>
double zone_sum(int side, F field) {
  const plc_engine_state& e = plc_engine;
  double sum = 0.0;
  for (int32_t r = 1; r <= e.zone_rows; ++r)
    for (int32_t c = 1; c <= e.zone_cols; ++c)
      sum += field(plc_zone_grid.zones[side][static_cast<size_t>(r)][static_cast<size_t>(c)]);
  return sum;
}
double used_on(int side) { return zone_sum(side, [](const plc_zone& z) { return z.used; }); }
double count_on(int side) { return zone_sum(side, [](const plc_zone& z) { return double(z.count); }); }
double listed_on(int side) { return zone_sum(side, [](const plc_zone& z) { return double(z.comps.size()); }); }

// The footprint's area in cells at an origin, and its box.
double footprint_cells(place_typ* c, int rotation, int side, int32_t x, int32_t y, int32_t box[4]) {
  int32_t row = 1, col = 1;
  plc_origin_to_cell(c, &row, &col, rotation, side, x, y, &box[0], &box[1], &box[2], &box[3]);
  const plc_grid& g = plc_engine.grid;
  return double(box[2] - box[0]) / g.cell_pitch_x * (double(box[3] - box[1]) / g.cell_pitch_y);
}

// The origin that puts the footprint's lower-left corner on (xlo, ylo).
std::pair<int32_t, int32_t> origin_for_corner(place_typ* c, int side, int32_t xlo, int32_t ylo) {
  int32_t box[4];
  footprint_cells(c, 0, side, 0, 0, box);
  return {xlo - box[0], ylo - box[1]};
}

TEST_F(ZoneGrid, AFootprintAcrossZoneLinesIsSharedOutAndLeavesAsItCame) {
  struct row {
    const char* name;
    bool both_sides;
  };
  const plc_zone_grid_state& z = plc_zone_grid;
  for (const row& r : {row{"J1", true}, row{"U1", false}}) {
    place_typ* c = find_component(r.name);
    ASSERT_NE(c, nullptr);
    const double before[2] = {used_on(0), used_on(1)};
    // The footprint's corner a little below and left of the crossing of
    // the first zone lines: it overlaps four zones.
    const auto [x, y] = origin_for_corner(c, 0, z.zone_col_x[1] - 50, z.zone_row_y[1] - 50);
    int32_t box[4];
    const double area = footprint_cells(c, 0, 0, x, y, box);
    plc_zone_enter(c, 0, 0, x, y);
    EXPECT_NEAR(used_on(0) - before[0], area, 1e-6) << r.name;
    EXPECT_NEAR(used_on(1) - before[1], r.both_sides ? area : 0.0, 1e-6) << r.name;
    EXPECT_EQ(count_on(0), 4) << r.name;
    EXPECT_EQ(count_on(1), r.both_sides ? 4 : 0) << r.name;
    EXPECT_EQ(listed_on(0) + listed_on(1), double(plc_auto(c)->zonelocs.size())) << r.name;
    // Entering again at another origin first takes it out of the old zones.
    plc_zone_enter(c, 0, 0, x + 3000, y);
    EXPECT_NEAR(used_on(0) - before[0], area, 1e-6) << r.name;
    plc_zone_leave(c);
    EXPECT_NEAR(used_on(0), before[0], 1e-6) << r.name;
    EXPECT_NEAR(used_on(1), before[1], 1e-6) << r.name;
    EXPECT_EQ(count_on(0) + count_on(1), 0) << r.name;
    EXPECT_EQ(listed_on(0) + listed_on(1), 0) << r.name;
    EXPECT_TRUE(plc_auto(c)->zonelocs.empty()) << r.name;
    // A second leave finds it in no zone and changes nothing.
    plc_zone_leave(c);
    EXPECT_NEAR(used_on(0), before[0], 1e-6) << r.name;
  }
}

TEST_F(ZoneGrid, AreaBeyondTheExtentsTopCostsAHundredACell) {
  // No position weight and room everywhere: the cost is the area beyond.
  for (auto& side : plc_zone_grid.zones)
    for (auto& zone_row : side)
      for (plc_zone& z : zone_row) z.position_weight = 0.0, z.capacity = 1e9;
  place_typ* c = find_component("U1");
  const plc_grid& g = plc_engine.grid;
  const int32_t top = plc_zone_grid.zone_row_y[static_cast<size_t>(plc_engine.zone_rows)];
  int32_t box[4];
  footprint_cells(c, 0, 0, 0, 0, box);
  const int32_t height = box[3] - box[1];
  const auto [x, y] = origin_for_corner(c, 0, plc_zone_grid.zone_col_x[1], top + 10 * g.cell_pitch_y - height);
  footprint_cells(c, 0, 0, x, y, box);
  const double width_cells = double(box[2] - box[0]) / g.cell_pitch_x;
  for (int mode : {1, -1}) {
    double cost = -1.0;
    plc_zone_enter_comp(c, 0, 0, x, y, mode, &cost);
    EXPECT_NEAR(cost, width_cells * 10 * 100.0, 1e-6) << "mode " << mode;
  }
}

// Mode 0 gives a zone its cells from its first line; mode 1 hands a
// zone's cells past its first line, up to the next first line, to the next
// zone.  Cells beyond the lines fall in the first or last zone.
TEST_F(ZoneGrid, ACellIsFoundInTheZoneItsLinesGive) {
  const plc_engine_state& e = plc_engine;
  const int32_t line = e.zone_row_cell[2], col_line = e.zone_col_cell[2];
  struct row {
    int32_t col, row;
    int mode;
    int32_t zone_col, zone_row;
  };
  for (const row& r : {row{1, 1, 0, 1, 1}, row{col_line, line, 0, 2, 2}, row{col_line - 1, line - 1, 0, 1, 1},
                       row{col_line, line, 1, 2, 2}, row{2, 2, 1, 2, 2}, row{e.grid.grid_cols, e.grid.grid_rows, 0, e.zone_cols, e.zone_rows},
                       row{0, 0, 1, 1, 1}}) {
    int32_t zc = -1, zr = -1;
    plc_zone_find_by_cell(r.col, r.row, r.mode, &zc, &zr);
    EXPECT_EQ(std::make_pair(zc, zr), std::make_pair(r.zone_col, r.zone_row))
        << "cell " << r.col << "," << r.row << " mode " << r.mode;
  }
}

// The site search prices the first cell of each zone near the target:
// zones too full or marked are passed by, distance pricing takes the zone
// line nearest the target, and a zone's position weight, while the search
// tries it inside a room, is part of the engine's cost.
TEST_F(ZoneGrid, TheSiteSearchTakesTheCheapestZoneCornerLeftOpen) {
  plc_engine_state& e = plc_engine;
  place_typ* c = find_component("U1");
  ASSERT_NE(c, nullptr);
  const image_typ* image = plc_side_image(c, 0);
  const int32_t w = plc_cells_wide(image), h = plc_cells_high(image);
  auto search = [&](int pricing_mode, double target_row, double target_col) {
    plc_best_candidate best;
    plc_zone_search_site(c, 0, 0, 10, w, h, &best, pricing_mode, target_row, target_col);
    EXPECT_EQ(e.zone_site_weight, 0.0);
    return best;
  };
  const double r2 = e.zone_row_cell[2], c2 = e.zone_col_cell[2];
  plc_zone& second = plc_zone_grid.zones[0][2][2];
  struct row {
    const char* what;
    double overflow, mark;
    int32_t row, col;
  };
  // The target a few columns left of zone (2, 2)'s corner: zone (2, 1)'s
  // corner comes next.
  ASSERT_GT(c2 - e.zone_col_cell[1], 10);
  for (const row& r : {row{"open", 0.0, 0.0, e.zone_row_cell[2], e.zone_col_cell[2]},
                       row{"overflowing", 2.5, 0.0, e.zone_row_cell[2], e.zone_col_cell[1]},
                       row{"just full", 2.0, 0.0, e.zone_row_cell[2], e.zone_col_cell[2]},
                       row{"marked", 0.0, 1.0, e.zone_row_cell[2], e.zone_col_cell[1]}}) {
    second.overflow = r.overflow, second.mark = r.mark;
    const plc_best_candidate best = search(pricing::kDistance, r2, c2 - 5);
    ASSERT_TRUE(best.found) << r.what;
    EXPECT_EQ(std::make_pair(best.row, best.col), std::make_pair(r.row, r.col)) << r.what;
  }
  second.overflow = second.mark = 0.0;
  // A room over the whole grid keeps the zone grid in play for every zone:
  // the zone the cost pricing chose, weighted, loses to another.
  plc_room_list() = {plc_room_cells{1, e.grid.grid_rows, 1, e.grid.grid_cols}};
  e.zone_grid_on = 1;
  const plc_best_candidate plain = search(pricing::kCost, r2, c2);
  ASSERT_TRUE(plain.found);
  int32_t zone_col = 0, zone_row = 0;
  plc_zone_find_by_cell(plain.col, plain.row, 0, &zone_col, &zone_row);
  plc_zone_grid.zones[0][static_cast<size_t>(zone_row)][static_cast<size_t>(zone_col)].position_weight = 50.0;
  const plc_best_candidate weighted = search(pricing::kCost, r2, c2);
  ASSERT_TRUE(weighted.found);
  EXPECT_NE(std::make_pair(weighted.row, weighted.col), std::make_pair(plain.row, plain.col));
  EXPECT_LT(weighted.cost, plain.cost + 50.0 * 1000.0);
  plc_room_list().clear();
  e.zone_grid_on = 0;
}

// An initial placement enters every component it commits, and a move the
// room making takes back leaves the zones as they were.
TEST(ZoneFill, FollowsTheCommitsOfAnInitialPlacement) {
  engine_board_fixture board;
  for (place_typ* c : all_components()) plc_park_component(c), plc_set_placed(c, false);
  plc_engine.improve_passes = 0;
  plc_engine.comp_scope = 9;
  place_typ* result = nullptr;
  ASSERT_EQ(test_main(0, 0, 1, 1, &result), 0);
  ASSERT_TRUE(plc_zone_grid.allocated);
  int blocked[2] = {0, 0};
  for (int side = 0; side < 2; ++side)
    plc_grid_count_value(CELL_BLOCKED, 1, plc_engine.grid.grid_cols, 1, plc_engine.grid.grid_rows, side,
                         &blocked[side]);
  double expected[2] = {double(blocked[0]), double(blocked[1])};
  int entered = 0;
  for (place_typ* c : all_components()) {
    ASSERT_TRUE(plc_is_placed(c)) << c->name();
    const place_pcb_auto_typ* a = plc_auto(c);
    ASSERT_TRUE(a->in_zones) << c->name();
    EXPECT_EQ(a->zone_x, c->x - a->offset_x) << c->name();
    EXPECT_EQ(a->zone_y, c->y - a->offset_y) << c->name();
    int32_t box[4];
    const double area = footprint_cells(c, plc_rotation_degrees(c), c->side, a->zone_x, a->zone_y, box);
    expected[c->side ? 1 : 0] += area;
    if (plc_image(plc_side_image(c, c->side)).mount_kind == 0) expected[c->side ? 0 : 1] += area;
    ++entered;
  }
  EXPECT_EQ(entered, 6);
  EXPECT_NEAR(used_on(0), expected[0], 1e-6);
  EXPECT_NEAR(used_on(1), expected[1], 1e-6);
  // A footprint taken out of the grid for a move leaves the zones; put
  // back where it stood, it enters them again.
  place_typ* u1 = find_component("U1");
  const place_pcb_auto_typ* a = plc_auto(u1);
  const int rotation = plc_rotation_degrees(u1);
  plc_remove_footprint(u1, a->grid_row, a->grid_col, rotation, u1->side);
  EXPECT_FALSE(a->in_zones);
  EXPECT_LT(used_on(u1->side), expected[u1->side ? 1 : 0] - 1e-6);
  plc_enter_footprint(u1, a->grid_row, a->grid_col, rotation, u1->side);
  EXPECT_TRUE(a->in_zones);
  EXPECT_NEAR(used_on(0), expected[0], 1e-6);
  EXPECT_NEAR(used_on(1), expected[1], 1e-6);
}

}  // namespace

namespace {

// Six zone rows by four zone columns laid by hand over the 19 by 14 cells
// of the small board's grid: zone rows from cells 1, 3, 5, 7, 9, 11, zone
// columns from cells 1, 5, 9, 13.
struct HandZones : ::testing::Test {
  engine_board_fixture board;
  void SetUp() override {
    plc_number_components();
    build_board_grid();
    plc_engine_state& e = plc_engine;
    ASSERT_EQ(e.grid.grid_cols, 19);
    ASSERT_EQ(e.grid.grid_rows, 14);
    plc_zone_free();
    e.zone_rows = 6, e.zone_cols = 4;
    e.zone_row_cell = {0, 1, 3, 5, 7, 9, 11, 14, 0};
    e.zone_col_cell = {0, 1, 5, 9, 13, 19, 0};
    for (auto& side : plc_zone_grid.zones) side.assign(7, std::vector<plc_zone>(5));
    plc_zone_grid.allocated = true;
  }
  static plc_zone& zone(int side, int r, int c) {
    return plc_zone_grid.zones[side][static_cast<size_t>(r)][static_cast<size_t>(c)];
  }
};

// Keepouts form bands when, on a side, rows hold blocked zones with free
// zones before and after them, more than four of each in all.
TEST_F(HandZones, BlockedZonesBetweenFreeOnesInEnoughRowsAreBands) {
  struct row {
    const char* what;
    int32_t zone_col, zone_rows;  // the zones blocked: one column over the first rows
    int banded;
  };
  for (const row& r : {row{"second column, every row", 2, 6, 1}, row{"first column: nothing before it", 1, 6, 0},
                       row{"four rows: four before, four blocked", 2, 4, 0}}) {
    plc_grid_clear_components(14, 19);
    plc_grid& g = plc_engine.grid;
    for (auto& plane : g.cells)
      for (std::vector<int32_t>& line : plane) std::fill(line.begin(), line.end(), 0);
    const int32_t c0 = plc_engine.zone_col_cell[static_cast<size_t>(r.zone_col)];
    const int32_t c1 = plc_engine.zone_col_cell[static_cast<size_t>(r.zone_col) + 1] - 1;
    const int32_t r1 = plc_engine.zone_row_cell[static_cast<size_t>(r.zone_rows) + 1] - 1;
    for (int32_t row_cell = 1; row_cell <= r1; ++row_cell)
      for (int32_t col = c0; col <= c1; ++col) g.cells[0][static_cast<size_t>(row_cell)][static_cast<size_t>(col)] = CELL_BLOCKED;
    plc_zone_blockage_stats();
    EXPECT_EQ(plc_zone_grid.banded_blockage, r.banded) << r.what;
    EXPECT_EQ(plc_zone_grid.zones_over_blockage, r.zone_rows) << r.what;
    EXPECT_EQ(zone(0, 1, r.zone_col).blocked_pct, 100) << r.what;
    EXPECT_EQ(zone(1, 1, r.zone_col).blocked_pct, 0) << r.what;
    EXPECT_EQ(plc_zone_grid.row_blocked[1], 0) << "the last side counted gives the row's count";
  }
}

TEST_F(HandZones, FixedWeightsWeighTheFirstColumnOfABoardFullOfKeepouts) {
  plc_engine_state& e = plc_engine;
  e.zone_weight_1 = e.zone_weight_2 = 50.0;
  for (const double keepout_share : {0.05, 0.2}) {
    zone(0, 3, 3).position_weight = 7.0;
    e.total_cells = 100.0, e.keepout_cells = 100.0 * keepout_share;
    plc_zone_set_fixed_weights(0);
    EXPECT_EQ(zone(0, 3, 3).position_weight, 0.0);
    EXPECT_EQ(zone(1, 2, 1).position_weight, keepout_share > 0.1 ? 500000.0 : 0.0);
  }
  e.zone_weight_1 = e.zone_weight_2 = 2.0;
  e.keepout_cells = 0.0;
}

// The weight under a footprint sums the zones it covers; in mode 2 only
// over a fixed surface-mount part on the other side.
TEST_F(HandZones, TheWeightUnderAFootprintIsTheZonesItCovers) {
  place_typ* u1 = find_component("U1");
  ASSERT_NE(u1, nullptr);
  const int32_t w = plc_cells_wide(plc_side_image(u1, 0)), h = plc_cells_high(plc_side_image(u1, 0));
  ASSERT_GT(w, 1);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 4; ++c) zone(0, r, c).position_weight = 10.0 * r + c;
  // The hand-laid lines: two cells a zone row, four a zone column.
  auto zone_row = [](int32_t cell) { return std::min<int32_t>(6, (cell - 1) / 2 + 1); };
  auto zone_col = [](int32_t cell) { return std::min<int32_t>(4, (cell - 1) / 4 + 1); };
  double expected = 0.0;
  for (int32_t r = zone_row(3); r <= zone_row(3 + h - 1); ++r)
    for (int32_t c = zone_col(4); c <= zone_col(4 + w - 1); ++c) expected += 10.0 * r + c;
  EXPECT_EQ(plc_zone_weight_under(0, u1, 0, 4, 3, 0), expected);
  EXPECT_GT(expected, 0.0);
  EXPECT_EQ(plc_zone_weight_under(0, u1, 0, 19, 3, 0), 0.0) << "off the grid's last column";
  EXPECT_EQ(plc_zone_weight_under(0, u1, 0, 4, 3, 2), 0.0) << "nothing fixed under it";
}

// A surface-mount part over another instance of its image on the other
// side costs 150 steps less; a step is 5 while the front is preferred.
TEST_F(HandZones, APartOverItsOwnImageOnTheOtherSideCostsLess) {
  plc_engine_state& e = plc_engine;
  place_typ* u1 = find_component("U1");
  place_typ* u2 = find_component("U2");
  e.large_side_pref = 0;
  int under = -1;
  EXPECT_EQ(plc_position_penalty(u1, 0, 0, 3, 4, 1, &under), 0);
  // U2 stands under the whole footprint: the part found is the one of the
  // last cell read.
  plc_grid& g = e.grid;
  const int32_t w = plc_cells_wide(plc_side_image(u1, 0)), h = plc_cells_high(plc_side_image(u1, 0));
  for (int32_t r = 3; r <= 3 + h - 1; ++r)
    for (int32_t c = 4; c <= 4 + w - 1; ++c) g.cells[1][static_cast<size_t>(r)][static_cast<size_t>(c)] = plc_auto(u2)->serial;
  EXPECT_EQ(plc_position_penalty(u1, 0, 0, 3, 4, 1, &under), -750);
  EXPECT_EQ(under, u2->rotation / 100);
  EXPECT_EQ(plc_position_penalty(u1, 0, 0, 3, 4, 0, &under), 0);
  EXPECT_GT(under, 0) << "mode 0 counts the taken cells";
  e.large_side_pref = 2;
  EXPECT_EQ(plc_position_penalty(u1, 0, 0, 3, 4, 1, &under), -7500);
}

// A connection asks side 0's zones for routing along an L of zones: whole
// zones inside its runs, the share of each pin's zone between the pin and
// the edge facing the other pin at the ends (two rows and four columns a
// zone here), and a bend at the corner unless the pins share a line.
TEST_F(HandZones, AConnectionAsksTheZonesAlongItsPathForRouting) {
  struct zone_demand {
    int r, c;
    double h, v;
    int bends;
  };
  struct row {
    const char* what;
    int32_t col1, row1, col2, row2;
    int extra_bends;
    std::vector<zone_demand> zones;
  };
  const row rows[] = {
      {"both pins in one zone", 5, 3, 7, 4, 0, {{2, 2, 0.5, 0.5, 1}}},
      {"on one grid row", 5, 3, 7, 3, 0, {{2, 2, 0.5, 0.0, 0}}},
      // Pin 1 in zone (1, 1), pin 2 in zone (3, 3): along zone row 1, then
      // up zone column 3.
      {"up and to the right",
       2, 2, 10, 6, 0,
       {{1, 1, 0.75, 0.0, 0}, {1, 2, 1.0, 0.0, 0}, {1, 3, 0.25, 0.5, 1}, {2, 3, 0.0, 1.0, 0}, {3, 3, 0.0, 0.5, 0}}},
      // Pin 1 in zone (5, 1), pin 2 in the last zone column at (2, 4): down
      // zone column 1, then along zone row 2; pin 1's share still runs to
      // the edge facing pin 2.
      {"down to the last column",
       2, 10, 14, 4, 2,
       {{2, 1, 0.75, 0.5, 3},
        {2, 2, 1.0, 0.0, 0},
        {2, 3, 1.0, 0.0, 0},
        {2, 4, 0.25, 0.0, 0},
        {3, 1, 0.0, 1.0, 0},
        {4, 1, 0.0, 1.0, 0},
        {5, 1, 0.0, 0.5, 0}}},
  };
  for (const row& k : rows) {
    SCOPED_TRACE(k.what);
    plc_zone_clear_route_demand();
    int32_t zc1 = 0, zr1 = 0, zc2 = 0, zr2 = 0;
    plc_zone_find_by_cell(k.col1, k.row1, 0, &zc1, &zr1);
    plc_zone_find_by_cell(k.col2, k.row2, 0, &zc2, &zr2);
    plc_zone_add_route_demand(zr1, zc1, zr2, zc2, k.col1, k.row1, k.col2, k.row2, k.extra_bends, 1.0);
    for (int r = 1; r <= 6; ++r)
      for (int c = 1; c <= 4; ++c) {
        zone_demand want{r, c, 0.0, 0.0, 0};
        for (const zone_demand& z : k.zones)
          if (z.r == r && z.c == c) want = z;
        const plc_zone& got = zone(0, r, c);
        EXPECT_DOUBLE_EQ(got.demand_h, want.h) << "zone " << r << ", " << c;
        EXPECT_DOUBLE_EQ(got.demand_v, want.v) << "zone " << r << ", " << c;
        EXPECT_EQ(got.bends, want.bends) << "zone " << r << ", " << c;
        EXPECT_EQ(zone(1, r, c).demand_h + zone(1, r, c).demand_v, 0.0) << "side 1 takes none";
      }
  }
}

}  // namespace
