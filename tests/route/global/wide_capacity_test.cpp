// Tile capacity for wide wires: the span of one wire in tiles, the window
// sums over neighbouring tiles, and the meeting of wide entries in a tile.
#include <gtest/gtest.h>

#include <utility>

#include "database/layers.h"
#include "route/global/groute_model.h"
#include "route/global/wide_capacity.h"
#include "support/design_builder.h"

namespace {

// A 4 x 4 grid on one signal layer whose tiles hold 300 units each way and
// in every band, and 200 via units.
class wide_test : public ::testing::Test {
 protected:
  void SetUp() override {
    layer_record(1)->kind_flags = layer_kind_bits::kSignal;
    gtile_grid_delete();
    gwide.clear();
    gwide.span_saved.clear();
    gwide.flags = 0;
    groute = groute_state{};
    groute.tile_size = 1000;
    glayer.n = 1;
    glayer.info.assign(2, glayer_info{});
    glayer_info& g = glayer.info[1];
    g.base_wire_pitch = 400, g.track_unit = 100, g.wire_pitch = 100, g.via_pitch = 100;
    gtile_grid.cols = 4, gtile_grid.rows = 4, gtile_grid.layers = 1;
    gtile_grid.cells.assign(16, nullptr);
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 4; ++c) {
        gtile_typ* t = new gtile_typ{};
        t->col = static_cast<uint16_t>(c), t->row = static_cast<uint16_t>(r), t->layer = 1;
        t->cap_h = t->cap_v = t->band_hy = t->band_ly = t->band_hx = t->band_lx = 300;
        t->via_cap = 200;
        t->use_v = 10;
        gtile_grid.cells[gtile_grid.cellIndex(c, r, 1)] = t;
      }
  }
  void TearDown() override {
    gwide.clear();
    gwide.span_saved.clear();
    gwide.flags = 0;
    gtile_grid_delete();
    glayer = groute_layer_tables{};
    groute = groute_state{};
  }
  const gtile_wide* wide(int c, int r) { return gwide.grid[gtile_grid.cellIndex(c, r, 1)]; }
  design_builder fresh{1};
};

TEST_F(wide_test, AWireSpansTheTilesItsPitchNeeds) {
  // P x B / U over B x (T / B) = P x 400 / 100 / 800, plus one.
  const std::pair<int32_t, int32_t> cases[] = {{100, 1}, {300, 2}, {500, 3}, {799, 4}, {800, 5}};
  for (const auto& [pitch, span] : cases) {
    glayer.info[1].wire_pitch = pitch;
    EXPECT_EQ(groute_wire_spans(), span) << pitch;
    EXPECT_EQ(glayer.info[1].wire_span_tiles, span);
  }
}

TEST_F(wide_test, WithSpansOfOneTheRecordsArePlainCopies) {
  groute_refresh_wide_capacity();
  ASSERT_NE(wide(2, 2), nullptr);
  EXPECT_EQ(wide(2, 2)->v[wide_field::kCapV], 300);
  EXPECT_EQ(wide(2, 2)->v[wide_field::kUseV], 10);
  EXPECT_EQ(wide(2, 2)->via_cap, 200);
  EXPECT_EQ(wide(2, 2)->v_count, 1);
  EXPECT_EQ(wide(2, 2)->h_count, 1);
  EXPECT_EQ(wide(2, 2)->flags & 15, 0);
}

TEST_F(wide_test, AWideWireSumsAWindowOfTilesAndTheGridEdgeShowsInTheFlags) {
  gwide.wide = glayer.info;
  gwide.wide[1].wire_pitch = 500;  // more than one tile's 300
  glayer.info[1].wire_pitch = 300;  // a span of two tiles
  groute_refresh_wide_capacity();
  ASSERT_NE(wide(2, 2), nullptr);
  // Two tiles reach 600 >= 500: the window holds the tile and one neighbour.
  EXPECT_EQ(wide(2, 2)->v[wide_field::kCapV], 600);
  EXPECT_EQ(wide(2, 2)->v[wide_field::kUseV], 20);
  EXPECT_EQ(wide(2, 2)->v_count, 2);
  EXPECT_EQ(wide(2, 2)->h_count, 2);
  EXPECT_NE(wide(2, 2)->flags & wide_flag_bits::kRegular, 0);
  // In column 1 the anti-diagonal walk steps off the grid at once.
  ASSERT_NE(wide(1, 2), nullptr);
  EXPECT_EQ(wide(1, 2)->flags & (wide_flag_bits::kRegular | wide_flag_bits::kNoMissingTile), 0);
  EXPECT_EQ(wide(1, 2)->v_count, 2);
  // A second refresh with the same spans recomputes nothing.
  gtile_grid.at(2, 2, 1)->cap_v = 0;
  groute_refresh_wide_capacity();
  EXPECT_EQ(wide(2, 2)->v[wide_field::kCapV], 600);
}

TEST_F(wide_test, FacingEntriesFitWhenTheirRemainingSpansShareTheLayersSpan) {
  glayer.info[1].wire_span_tiles = 4;
  tile_entry e{}, f{};
  e.flags = 1, f.flags = 2;  // facing: north and south
  e.cell = gtile_grid.cellIndex(2, 2, 1);
  const int cases[][3] = {{2, 3, 0}, {2, 2, 1}, {1, 3, 1}};
  for (const auto& k : cases) {
    e.spans[0] = static_cast<uint8_t>(k[0]);
    f.spans[1] = static_cast<uint8_t>(k[1]);
    EXPECT_EQ(wide_entries_compatible(&e, &f), k[2] != 0) << k[0] << " " << k[1];
  }
}

}  // namespace
