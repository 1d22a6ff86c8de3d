// The placement grid: its lines, point-to-cell lookups and range
// operations; cells and component origins by side and rotation; entering,
// testing and removing footprints and pin cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "database/component.h"
#include "database/rotate.h"
#include "engine_fixture.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/place_commit.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "runtime/units.h"

namespace {

// A grid of pitch 100 database units over the box.
void build_grid(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int line_factor = 1) {
  // The extent is stored high y, high x, low y, low x, the reverse of this helper's parameter
  // order.
  plc_engine.plc_extent = {yhi, xhi, ylo, xlo};
  // The engine keeps its pitch in user units, so dividing by the resolution here makes the spacing
  // come out as 100 database units whatever unit the design is set to.
  plc_engine.engine_pitch = 100.0 / current_resolution();
  // These are counts of whole pitches across the box, not of grid lines: a box from 0 to 1000
  // gives 10.0 here, yet the built grid has 9 columns.
  plc_engine.cols_real = (xhi - xlo) / 100.0;
  plc_engine.rows_real = (yhi - ylo) / 100.0;
  // The factor has to be in place before the build, which reads it to decide whether usable lines
  // are made: 1 makes none, 2 turns usable_line_mode on.
  plc_engine.grid.line_factor = line_factor;
  plc_build_grid();
}

// These tests load no board. The grid lives in the global engine state, so it is reset on both
// sides of each test to keep one test's lines and cells out of the next.
struct Grid : ::testing::Test {
  void SetUp() override { plc_engine_reset(); }
  void TearDown() override { plc_engine_reset(); }
};

TEST_F(Grid, LinesStartOnThePitchRasterAndStayBelowTheUpperEdge) {
  // x from 0: the remainder 0 is below half a pitch, so the first line is
  // one pitch in; y from -250: the remainder -50 reaches half a pitch.
  build_grid(0, -250, 1000, 750);
  const plc_grid& g = plc_engine.grid;
  ASSERT_EQ(g.grid_cols, 9);
  // The lines run from -200 to 700. One more would be at 800, past the upper edge of 750. For the
  // columns the line at 1000 would lie on the edge itself, which is also left out, hence 9.
  ASSERT_EQ(g.grid_rows, 10);
  EXPECT_EQ(g.col_x[1], 100);
  EXPECT_EQ(g.col_x[9], 900);
  EXPECT_EQ(g.row_y[1], -200);
  EXPECT_EQ(g.row_y[10], 700);
  EXPECT_EQ(g.usable_line_mode[0], 0) << "line factor 1 makes no usable lines";
  build_grid(0, 0, 1000, 1000, 2);
  EXPECT_EQ(plc_engine.grid.usable_line_mode[0], 1);
  int usable = 0;
  // Lines are numbered from 1, so the loop starts there and runs up to and including grid_cols.
  for (int32_t c = 1; c <= plc_engine.grid.grid_cols; ++c) usable += plc_engine.grid.usable_col_x[c] != NOT_USABLE;
  EXPECT_EQ(usable, 4) << "every second line of 9, the last never";
}

TEST_F(Grid, PointsConvertToTheCellWithinHalfAPitch) {
  build_grid(0, 0, 1000, 1000);
  struct row {
    int32_t x, y;
    int32_t col, row;
    int exact;
  };
  const row cases[] = {
      {100, 100, 1, 1, 1},   {149, 100, 1, 1, 1},   {151, 100, 2, 1, 1}, {900, 900, 9, 9, 1},
      {-500, 400, 1, 4, 0},  {5000, 400, 9, 4, 0},  {400, -500, 4, 1, 0}, {400, 5000, 4, 9, 0},
  };
  for (const row& r : cases) {
    // Starting the outputs at -1, a value no case expects, makes an output that was not written
    // show up as a failure.
    int32_t col = -1, rw = -1;
    int exact = -1;
    plc_grid_cell_of_point(r.x, r.y, &col, &rw, &exact);
    EXPECT_EQ(col, r.col) << r.x << "," << r.y;
    EXPECT_EQ(rw, r.row) << r.x << "," << r.y;
    EXPECT_EQ(exact, r.exact) << r.x << "," << r.y;
  }
  // Cell numbers start at 1 on both axes, so 0 is already outside, as is column 10 of 9. The last
  // cell, (9, 9), still belongs to the grid and is free on the second plane.
  EXPECT_EQ(plc_grid_cell(0, 1, 0), CELL_OUTSIDE);
  EXPECT_EQ(plc_grid_cell(1, 0, 1), CELL_OUTSIDE);
  EXPECT_EQ(plc_grid_cell(10, 1, 0), CELL_OUTSIDE);
  EXPECT_EQ(plc_grid_cell(9, 9, 1), 0);
}

TEST_F(Grid, RangeOperationsLeaveRangesOffTheGridAlone) {
  build_grid(0, 0, 1000, 1000);
  plc_grid_fill_empty(CELL_RESERVED, 2, 3, 2, 3, 0);
  // A range that crosses the edge is dropped whole and not clipped. Clipping would have filled 8
  // and 9 as well and made the count below 6 instead of 4.
  plc_grid_fill_empty(CELL_RESERVED, 8, 10, 1, 1, 0);  // leaves the grid: nothing
  int count = 0;
  plc_grid_count_value(CELL_RESERVED, 1, 9, 1, 9, 0, &count);
  EXPECT_EQ(count, 4);
  plc_grid_count_value(CELL_RESERVED, 1, 9, 1, 9, 1, &count);
  EXPECT_EQ(count, 0) << "the other plane is untouched";
  int status = 0;
  // The 3 by 3 block from (1, 1) overlaps the four reserved cells at 2 to 3 on both axes, which
  // leaves 9 - 4 = 5 free.
  plc_grid_count_free_block(1, 1, 0, 3, 3, 0, &count, &status);
  EXPECT_EQ(status, GRID_BLOCKED);
  EXPECT_EQ(count, 5) << "counting goes on past taken cells";
  // A quarter turn swaps the block's sides, so 3 by 1 needs rows 8, 9 and 10. With row 10 missing
  // the count is 0, although two of the rows exist: nothing is counted for a block that does not
  // fit.
  plc_grid_count_free_block(8, 1, 90, 3, 1, 0, &count, &status);
  EXPECT_EQ(status, GRID_BLOCKED) << "turned, three rows from row 8 leave the grid";
  EXPECT_EQ(count, 0);
  plc_grid_clear_reserved(9, 9, 0);
  plc_grid_count_value(CELL_RESERVED, 1, 9, 1, 9, 0, &count);
  EXPECT_EQ(count, 0);
}

TEST_F(Grid, KeepoutBoxesBlockThePlanesOfTheirLayers) {
  build_grid(0, 0, 1000, 1000);
  // Each entry is a box followed by its first and last layer. The pair 0, 0 stands for a keepout
  // that names no layer.
  plc_keepout_list() = {{100, 100, 200, 200, 1, 1}, {700, 700, 800, 800, 2, 2}, {400, 400, 400, 400, 0, 0}};
  plc_mark_keepout_cells();
  EXPECT_EQ(plc_grid_cell(1, 1, 0), CELL_BLOCKED);
  EXPECT_EQ(plc_grid_cell(2, 2, 1), 0) << "a box of the first layers only blocks the front";
  EXPECT_EQ(plc_grid_cell(7, 7, 0), 0) << "a box of the last layer only blocks the back";
  EXPECT_EQ(plc_grid_cell(8, 8, 1), CELL_BLOCKED);
  EXPECT_EQ(plc_grid_cell(4, 4, 0), CELL_BLOCKED);
  EXPECT_EQ(plc_grid_cell(4, 4, 1), CELL_BLOCKED) << "a box without layers blocks both";
  EXPECT_EQ(plc_engine.keepout_box_count, 3);
  EXPECT_EQ(plc_engine.keepout_cells_front, 5.0);
  EXPECT_EQ(plc_engine.keepout_cells_back, 5.0);
  // The boxes are held in a list reached through its own function, so the test empties it itself
  // and leaves none for a later marking pass.
  plc_keepout_list().clear();
}

TEST_F(Grid, RotationsAreStoredInHundredthsWithinOneTurn) {
  // Negative angles and angles past a full turn wrap: -90 becomes -9000 + 36000 = 27000, and 450
  // becomes 45000 - 36000 = 9000. A full turn is stored as 0, so 36000 is not a stored value.
  const std::pair<double, int> cases[] = {{0, 0}, {90, 9000}, {-90, 27000}, {450, 9000}, {359.5, 35950}, {360, 0}};
  for (const auto& [degrees, hundredths] : cases) EXPECT_EQ(plc_rotation_hundredths(degrees), hundredths) << degrees;
}

// The order of the members matters: the board must be loaded before r1 is looked up, and members
// are initialized in the order they are declared.
struct Origins : ::testing::Test {
  engine_board_fixture board;
  place_typ* r1 = find_component("R1");
  void SetUp() override {
    ASSERT_NE(r1, nullptr);
    build_grid(0, 0, 20000, 15000);
  }
  // The switch is a global outside the engine state, so it is put back here even when a test stops
  // early.
  void TearDown() override { rotate_first_switch = false; }
};

TEST_F(Origins, TheFootprintCornerLandsOnTheCellOnBothSidesAndEveryRotation) {
  // The resistor's pins at (0, 0) and (200, 100) mil with square pads make
  // a box that no turn or mirror maps onto itself.
  const plc_image_data& image = plc_image(plc_side_image(r1, 0));
  // Ten database units make a mil. The pad reaches 20 mil below pin 1, giving -200, and 20 mil
  // above pin 2 at 100 mil, giving 1200.
  ASSERT_EQ(image.xlo, -200);
  ASSERT_EQ(image.yhi, 1200);
  const plc_grid& g = plc_engine.grid;
  for (int side = 0; side < 2; ++side)
    for (int rotation : {0, 90, 180, 270}) {
      int32_t x = 0, y = 0;
      // The row comes before the column here. Unturned on the front, column 40 is at x 4000 and
      // the image starts at -200, so the origin has to be at 4200 for the footprint's low corner
      // to meet the line.
      plc_cell_to_origin(r1, 30, 40, rotation, side, &x, &y);
      plc_set_comp_location(r1, x, y, rotation, side);
      int32_t box[4];
      int zlo, zhi;
      ASSERT_TRUE(component_bbox(r1, &box[0], &box[1], &box[2], &box[3], &zlo, &zhi));
      EXPECT_EQ(box[0], g.col_x[40]) << "side " << side << " rotation " << rotation;
      EXPECT_EQ(box[1], g.row_y[30]) << "side " << side << " rotation " << rotation;
      int32_t row = 0, col = 0, fb[4];
      // The way back works out the box from the image and the origin given, while component_bbox
      // measures the placed component. Comparing the two catches a turn or mirror that one of them
      // treats differently.
      plc_origin_to_cell(r1, &row, &col, rotation, side, x, y, &fb[0], &fb[1], &fb[2], &fb[3]);
      EXPECT_EQ(row, 30);
      EXPECT_EQ(col, 40);
      EXPECT_TRUE(std::equal(fb, fb + 4, box)) << "side " << side << " rotation " << rotation;
    }
}

TEST_F(Origins, TurningBeforeMirroringGivesTheBackItsTurnFirst) {
  // With the turn applied before the mirror, the back at 90 degrees puts an
  // image of offsets (-10, -20, 30, 40) at (1020, 2010) for the grid point
  // (1000, 2000).
  rotate_first_switch = true;
  // Four different offsets are written into the back image so that each edge can be told apart.
  // Turned by 90 degrees they span x -40 to 20 and y -10 to 30. Mirrored, x becomes -20 to 40, so
  // the origin (1020, 2010) gives the box (1000, 2000) to (1060, 2040).
  plc_image_data& image = plc_image(plc_side_image(r1, 1));
  image.xlo = -10, image.ylo = -20, image.xhi = 30, image.yhi = 40;
  int32_t row = 0, col = 0, box[4];
  plc_origin_to_cell(r1, &row, &col, 90, 1, 1020, 2010, &box[0], &box[1], &box[2], &box[3]);
  EXPECT_EQ(box[0], 1000);
  EXPECT_EQ(box[1], 2000);
  EXPECT_EQ(box[2], 1060);
  EXPECT_EQ(box[3], 2040);
  int32_t dx = 0, dy = 0;
  EXPECT_FALSE(plc_corner_offset(-10, -20, 30, 40, 45, 0, &dx, &dy)) << "off the quarter turns";
}

TEST_F(Origins, CellsOffTheGridAreClippedAndUsableLinesSnapToTheNearest) {
  const plc_grid& g = plc_engine.grid;
  int32_t x = 0, y = 0;
  // Row 0 and a column five past the last are both off the grid. The round trip brings them back
  // to row 1 and the last column.
  plc_cell_to_origin(r1, 0, g.grid_cols + 5, 0, 0, &x, &y);
  int32_t row = 0, col = 0, box[4];
  plc_origin_to_cell(r1, &row, &col, 0, 0, x, y, &box[0], &box[1], &box[2], &box[3]);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, g.grid_cols);
  // With no line usable on either axis there is nothing to snap to, and the cell falls back to (1,
  // 1).
  std::fill(plc_engine.grid.usable_col_x.begin(), plc_engine.grid.usable_col_x.end(), NOT_USABLE);
  std::fill(plc_engine.grid.usable_row_y.begin(), plc_engine.grid.usable_row_y.end(), NOT_USABLE);
  plc_snap_cell_to_usable_lines(r1, 20, 20, &row, &col);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
  plc_engine.grid.usable_col_x[4] = g.col_x[4];
  plc_engine.grid.usable_col_x[8] = g.col_x[8];
  plc_engine.grid.usable_row_y[3] = g.row_y[3];
  // Column 6 is two lines from both 4 and 8. Row 50 goes all the way to row 3, the one usable row,
  // so distance sets no limit.
  plc_snap_cell_to_usable_lines(r1, 50, 6, &row, &col);
  EXPECT_EQ(col, 4) << "a tie keeps the lower line";
  EXPECT_EQ(row, 3);
}

struct Occupancy : Origins {
  place_typ* u1 = find_component("U1");
  place_typ* j1 = find_component("J1");
  // The cells hold the component's serial as their value, so a footprint must be removed with the
  // same key it was entered with.
  int32_t key(place_typ* c) { return plc_auto(c)->serial; }
  int count_key(place_typ* c, int plane) {
    int n = 0;
    plc_grid_count_value(key(c), 1, plc_engine.grid.grid_cols, 1, plc_engine.grid.grid_rows, plane, &n);
    return n;
  }
};

TEST_F(Occupancy, FootprintsEnterTestAndLeaveTheGrid) {
  // U1 is 3400 by 2400 units without a halo, so on this pitch it takes 34 by 24 cells. Entered at
  // row 10, column 10, it fills rows 10 to 33 and columns 10 to 43.
  const int32_t w = plc_cells_wide(plc_side_image(u1, 0)), h = plc_cells_high(plc_side_image(u1, 0));
  int status = -1;
  plc_grid_footprint(u1, key(u1), 10, 10, 0, 0, 0, 0, &status, grid_op::kEnter, 0, 0, grid_parts::kFootprint);
  EXPECT_EQ(status, GRID_OK);
  EXPECT_EQ(count_key(u1, 0), w * h);
  plc_grid_footprint(r1, key(r1), 10 + h - 1, 10 + w - 1, 0, 0, 0, 0, &status, grid_op::kTest, 0, 0,
                     grid_parts::kFootprint);
  EXPECT_EQ(status, GRID_BLOCKED) << "the corner cell is taken";
  plc_grid_footprint(r1, key(r1), 10 + h, 10, 0, 0, 0, 0, &status, grid_op::kTest, 0, 0, grid_parts::kFootprint);
  EXPECT_EQ(status, GRID_OK) << "the row above is free";
  plc_grid_footprint(r1, key(r1), 10, 10, 0, 0, 0, 0, &status, grid_op::kRemove, 0, 0, grid_parts::kFootprint);
  EXPECT_EQ(status, GRID_CONFLICT) << "another key is not removed";
  EXPECT_EQ(count_key(u1, 0), w * h);
  plc_grid_footprint(u1, key(u1), 10, 10, 0, 0, 0, 0, &status, grid_op::kRemove, 0, 0, grid_parts::kFootprint);
  EXPECT_EQ(status, GRID_OK);
  EXPECT_EQ(count_key(u1, 0), 0);
  // Two rows are left from here to the upper edge, far fewer than the footprint is high. A
  // component that is not fixed is refused there, not clipped.
  plc_grid_footprint(u1, key(u1), plc_engine.grid.grid_rows - 1, 10, 0, 0, 0, 0, &status, grid_op::kTest, 0, 0,
                     grid_parts::kFootprint);
  EXPECT_EQ(status, GRID_BLOCKED) << "the footprint leaves the grid";
}

TEST_F(Occupancy, EngineMarksStopTheHubButNotTheSecondFamily) {
  for (int32_t mark : {CELL_RESERVED, CELL_ESCAPE}) {
    // Cell (12, 12) lies inside the footprint tested from (10, 10), so the mark alone decides each
    // result.
    plc_grid_set(12, 12, 0, mark);
    int status = -1;
    plc_grid_footprint(u1, key(u1), 10, 10, 0, 0, 0, 0, &status, grid_op::kTest, 0, 0, grid_parts::kFootprint);
    EXPECT_EQ(status, GRID_BLOCKED) << mark;
    plc_grid_block_op(u1, key(u1), nullptr, 10, 10, 0, 0, 0, 0, block_op::kTest, &status, grid_parts::kFootprint);
    EXPECT_EQ(status, GRID_OK) << mark;
    plc_grid_set(12, 12, 0, CELL_BLOCKED);
    plc_grid_block_op(u1, key(u1), nullptr, 10, 10, 0, 0, 0, 0, block_op::kTest, &status, grid_parts::kFootprint);
    EXPECT_EQ(status, GRID_BLOCKED) << "a keepout cell stops both";
    plc_grid_set(12, 12, 0, 0);
  }
}

TEST_F(Occupancy, ThroughHolePinsBlockTheOtherSideAndSurfacePadsDoNot) {
  ASSERT_EQ(plc_image(plc_side_image(j1, 0)).mount_kind, 0);
  ASSERT_EQ(plc_image(plc_side_image(u1, 0)).mount_kind, 1);
  for (place_typ* c : {j1, u1}) {
    int32_t x = 0, y = 0;
    plc_cell_to_origin(c, 20, 20, 0, 0, &x, &y);
    // The component is moved to the origin of the cell first and its pins are snapped after that,
    // so that the pin cells match the place where the footprint is entered.
    plc_set_comp_location(c, x, y, 0, 0);
    plc_snap_pins_to_grid(c);
    int status = -1;
    plc_grid_footprint(c, key(c), 20, 20, 0, 0, 0, 0, &status, grid_op::kEnter, x, y, grid_parts::kAll);
    EXPECT_EQ(status, GRID_OK);
    // J1 has three through-hole pins, each taking one cell on the far side. U1's surface pads take
    // none there.
    EXPECT_EQ(count_key(c, 1), c == j1 ? 3 : 0) << c->name();
    plc_grid_footprint(c, key(c), 20, 20, 0, 0, 0, 0, &status, grid_op::kRemove, x, y, grid_parts::kAll);
    EXPECT_EQ(count_key(c, 0) + count_key(c, 1), 0) << c->name();
  }
}

TEST_F(Occupancy, AFixedComponentOverTheEdgeIsEnteredClipped) {
  // The flag is what lets the footprint in over the edge. Three rows remain, rows - 2 to rows, so
  // 3 * 34 = 102 cells are entered and the rest are dropped.
  u1->flag_byte |= place_flags::kProtected;
  const int32_t rows = plc_engine.grid.grid_rows;
  int status = -1;
  plc_grid_footprint(u1, key(u1), rows - 2, 5, 0, 0, 0, 0, &status, grid_op::kEnter, 0, 0, grid_parts::kFootprint);
  EXPECT_EQ(status, GRID_OK);
  EXPECT_EQ(count_key(u1, 0), 3 * plc_cells_wide(plc_side_image(u1, 0)));
  u1->flag_byte &= ~place_flags::kProtected;
}

}  // namespace
