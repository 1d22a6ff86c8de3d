// Spare tracks across a box, read from the global cells: the narrowest
// cross-section, partly covered cells in proportion, layers by direction,
// and the answers that say there is no estimate.
#include "route/global/box_capacity.h"

#include <gtest/gtest.h>

#include <climits>

#include "database/design.h"
#include "database/layers.h"
#include "route/global/groute_model.h"

namespace {

// A 4 x 4 grid of 1000-unit tiles on two layers over a 4000 x 4000 board;
// every tile holds three tracks each way (300 units).
class box_capacity_test : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_pcb = pcb_boundary;
    pcb_boundary = design_box{0, 0, 4000, 4000};
    // The grid and its tables are global, so any earlier grid is deleted before the cell list is
    // replaced below.
    gtile_grid_delete();
    groute = groute_state{};
    groute.tile_size = 1000;
    glayer = groute_layer_tables{};
    glayer.n = 2;
    // Layers count from 1, so two layers need three entries and entry 0 stays unused.
    glayer.info.assign(3, glayer_info{});
    for (int z = 1; z <= 2; ++z) glayer.info[z].track_unit = 100;
    gtile_grid.cols = 4, gtile_grid.rows = 4, gtile_grid.layers = 2;
    // 4 columns x 4 rows x 2 layers; cellIndex places each tile in this list.
    gtile_grid.cells.assign(32, nullptr);
    for (int z = 1; z <= 2; ++z)
      for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) {
          gtile_typ* t = new gtile_typ{};
          t->col = static_cast<uint16_t>(c), t->row = static_cast<uint16_t>(r), t->layer = static_cast<uint8_t>(z);
          t->cap_h = t->cap_v = 300;
          // Layer 1 runs vertical and layer 2 horizontal, matching the default directions in
          // query(). The two sources differ only where a test changes one of them.
          t->dir_word = z == 1 ? gtile_dir::kPreferV : gtile_dir::kPreferH;
          gtile_grid.cells[gtile_grid.cellIndex(c, r, z)] = t;
        }
  }
  void TearDown() override {
    gtile_grid_delete();
    glayer = groute_layer_tables{};
    groute = groute_state{};
    pcb_boundary = saved_pcb;
  }
  static groute_box_query query(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int mode,
                                uint8_t dir2 = LAYER_HORIZONTAL) {
    groute_box_query q;
    // Entry 0 is a filler for the layer numbering. Layer 1 is always vertical here; dir2 sets
    // layer 2.
    q.directions = {0, LAYER_VERTICAL, dir2};
    q.xlo = xlo, q.ylo = ylo, q.xhi = xhi, q.yhi = yhi, q.mode = mode;
    return q;
  }
  design_box saved_pcb;
};

// The answer is the spare width in whole tracks of 100 units. Half a cell gives 150, so 1 track.
// From x = 500 to 2500 the parts are 150 + 300 + 150 = 600, so 6. In column 2, row 3 has 300 - 200
// = 100 left, so the whole column gives 1. Along y, column 1 of layer 2 has 200 in row 2 and 300
// in row 1, so 5.
TEST_F(box_capacity_test, SpareTracksAcrossABox) {
  gtile_grid.at(2, 3, 1)->use_v = 200;  // one track left in one row of column 2
  // 300 - 500 is negative but counts as 0: the box over columns 3 and 4 still gets the 3 tracks of
  // column 4.
  gtile_grid.at(3, 1, 1)->use_v = 500;  // overflowed: adds nothing, takes nothing
  gtile_grid.at(1, 2, 2)->use_h = 100;
  gtile_grid.at(4, 4, 1)->cap_v = 1;    // a gap narrower than a track
  struct row {
    const char* what;
    groute_box_query q;
    bool layer_direction_mode;
    int32_t tracks;
  };
  const row rows[] = {
      {"one column, its narrowest row", query(1000, 0, 2000, 4000, kBoxCrossAlongX), false, 1},
      {"a column not used", query(0, 0, 1000, 4000, kBoxCrossAlongX), false, 3},
      {"half a cell", query(0, 0, 500, 1000, kBoxCrossAlongX), false, 1},
      {"halves at both ends and one whole cell", query(500, 3000, 2500, 4000, kBoxCrossAlongX), false, 6},
      {"an overflowed cell", query(2000, 0, 4000, 1000, kBoxCrossAlongX), false, 3},
      {"a cell narrower than a track", query(3000, 3000, 4000, 4000, kBoxCrossAlongX), false, 0},
      {"a gap of no width", query(1000, 0, 1000, 4000, kBoxCrossAlongX), false, 0},
      {"horizontal tracks on the horizontal layer", query(0, 0, 4000, 2000, kBoxCrossAlongY), false, 5},
      {"both layers vertical", query(0, 0, 1000, 4000, kBoxCrossAlongX, LAYER_VERTICAL), false, 6},
      {"an orthogonal layer does not count", query(0, 0, 1000, 4000, kBoxCrossAlongX, LAYER_ORTHOGONAL), false, 3},
      {"a box reaching past the board", query(-5000, 0, 1000, 9000, kBoxCrossAlongX), false, 3},
  };
  for (const row& r : rows)
    EXPECT_EQ(groute_box_capacity(r.layer_direction_mode, r.q, 1000), r.tracks) << r.what;
}

// The first argument picks the source of the directions. When true, the cells' dir_word counts,
// and column 1 gives 3 tracks on each layer, 6 in all. When false, the query's table still calls
// layer 2 horizontal, so only layer 1's 3 tracks count.
TEST_F(box_capacity_test, TheCellsOwnDirectionsDecideWhichCellsCount) {
  // Layer 2 turned vertical in column 1 only: its tracks join layer 1's.
  for (int r = 1; r <= 4; ++r) gtile_grid.at(1, r, 2)->dir_word = gtile_dir::kPreferV;
  EXPECT_EQ(groute_box_capacity(true, query(0, 0, 1000, 4000, kBoxCrossAlongX), 1000), 6);
  EXPECT_EQ(groute_box_capacity(false, query(0, 0, 1000, 4000, kBoxCrossAlongX), 1000), 3);
}

// INT32_MAX means there is no estimate, which differs from 0, a box with no room. A caller must
// test for it before using the result as a track count.
TEST_F(box_capacity_test, NoEstimateWithoutCellsOrWithAnotherGrid) {
  EXPECT_EQ(groute_box_capacity(false, query(0, 0, 1000, 4000, 0), 1000), INT32_MAX) << "no crossing mode";
  EXPECT_EQ(groute_box_capacity(false, query(0, 0, 1000, 4000, kBoxCrossAlongX), 500), INT32_MAX) << "another tile";
  EXPECT_EQ(groute_box_capacity(false, query(5000, 5000, 6000, 6000, kBoxCrossAlongX), 1000), INT32_MAX)
      << "off the board";
  // The control case: with a matching tile size and a vertical layer the same box does give a
  // number.
  EXPECT_EQ(groute_box_capacity(false, query(0, 0, 1000, 4000, kBoxCrossAlongX, LAYER_HORIZONTAL), 1000), 3);
  EXPECT_EQ(groute_box_capacity(false, query(0, 0, 1000, 4000, kBoxCrossAlongY, LAYER_VERTICAL), 1000), INT32_MAX)
      << "no layer with tracks that cross";
  // Must come last, since the queries above need the cells.
  gtile_grid_delete();
  EXPECT_EQ(groute_box_capacity(false, query(0, 0, 1000, 4000, kBoxCrossAlongX), 1000), INT32_MAX) << "no grid";
}

}  // namespace
