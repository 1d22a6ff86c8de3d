// Conduits of the global cells: user conduits and their free tracks, the
// extraction from cell directions in fine and coarse mode, the merging of
// touching conduits, the conduit analysis and the conduit report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_board.h"

namespace {

std::vector<uint8_t> codes(uint8_t top, uint8_t bottom) { return {0, top, bottom}; }

TEST_F(analysis_board, AUserConduitTakesTheRequestedDirectionAndCountsItsTracksAtOnce) {
  level_layer(1, 1000);
  level_layer(2, 1000);
  struct c {
    int32_t x2, y2;
    int request;
    uint32_t direction;
  };
  const c cases[] = {{8000, 8000, 1, conduit_flags::kTall},
                     {4000, 8000, 2, conduit_flags::kWide},
                     {8000, 4000, 3, conduit_flags::kWide},
                     {4000, 8000, 3, conduit_flags::kTall}};
  const auto both = codes(2, 1);
  for (const c& k : cases) {
    SCOPED_TRACE(k.request);
    const conduit_typ* made = new_conduit(2000, 2000, k.x2, k.y2, both.data(), k.request, 1, true);
    EXPECT_EQ(made->flags, conduit_flags::kUser | k.direction);
    // Only the layer of the conduit's direction has a count.
    const bool horizontal = k.direction == conduit_flags::kWide;
    EXPECT_EQ(made->values[horizontal ? 2 : 1], kNoTracks);
    EXPECT_NE(made->values[horizontal ? 1 : 2], kNoTracks);
  }
}

TEST_F(analysis_board, FreeTracksAreTheNarrowestCrossSectionOfTheConduit) {
  // The conduit runs over columns 2 to 4 (2 and 4 are its edge columns) and
  // rows 2 to 4; an empty cell offers 10 tracks on TOP.
  struct c {
    const char* what;
    int col, row1, row2;  // cells of one column made missing (row1..row2)
    int use_col, use_row, use_h;
    int32_t tracks;
  };
  const c cases[] = {
      {"empty", 0, 0, -1, 0, 0, 0, 30},
      {"an inner column counts with one cell left", 3, 2, 3, 0, 0, 0, 10},
      {"an edge column with most cells missing does not count", 4, 2, 3, 0, 0, 0, 30},
      {"an edge column with one cell missing counts", 4, 2, 2, 0, 0, 0, 20},
      {"a used cell narrows its column", 0, 0, -1, 3, 3, 700, 23},
      {"an overflowed cell gives fewer than none", 0, 0, -1, 2, 2, 5000, -20},
  };
  const auto both = codes(2, 1);
  for (const c& k : cases) {
    SCOPED_TRACE(k.what);
    level_layer(1, 1000);
    for (int r = k.row1; r <= k.row2; ++r) gtile_grid.at(k.col, r, 1)->cap_h = 1;
    if (k.use_col) gtile_grid.at(k.use_col, k.use_row, 1)->use_h = static_cast<int16_t>(k.use_h);
    conduit_typ* made = new_conduit(2000, 2000, 8000, 8000, both.data(), 2, 1, false);
    EXPECT_EQ(made->values[1], k.tracks);
    EXPECT_EQ(made->values[2], kNoTracks);
    delete_conduits(1);
  }
}

struct rect {
  int32_t xlo, ylo, xhi, yhi;
  bool operator==(const rect&) const = default;
};

std::vector<rect> extracted() {
  std::vector<rect> out;
  for (const conduit_typ* c = global_conduits; c; c = c->next)
    if ((c->flags & conduit_flags::kKindMask) == conduit_flags::kExtracted) out.push_back({c->xlo, c->ylo, c->xhi, c->yhi});
  return out;
}

TEST_F(analysis_board, ExtractionGroupsRowsOfOnePatternAndDropsLoneRowsInCoarseMode) {
  level_layer(1, 1000);
  level_layer(2, 1000);
  set_directions(3, 3);
  // The grid reaches past the board's corner: the cell of column 6 and row
  // 6 has no capacity, so row 6 is a column shorter than the rows below.
  ASSERT_EQ(gtile_grid.at(6, 6, 1), nullptr);
  build_conduits(false);
  // Rows 1-2 and 4-5; the lone row 3 and the short row 6 are too thin for a
  // coarse conduit.
  EXPECT_EQ(extracted(), (std::vector<rect>{{1, 1, 11999, 3999}, {1, 6001, 11999, 9999}}));
  const conduit_typ* first = global_conduits;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->directions[1], 2);  // TOP horizontal
  EXPECT_EQ(first->directions[2], 1);  // BOTTOM vertical
  delete_conduits(2);
  EXPECT_EQ(global_conduits, nullptr);
  build_conduits(true);
  EXPECT_EQ(extracted(), (std::vector<rect>{{1, 1, 11999, 3999},
                                            {1, 4001, 11999, 5999},
                                            {1, 6001, 11999, 9999},
                                            {1, 10001, 9999, 11999}}));
}

TEST_F(analysis_board, ExtractionLeavesOutCellsOfUserConduitsAndCellsWithoutCapacity) {
  level_layer(1, 1000);
  level_layer(2, 1000);
  set_directions(0, -1);
  // Column 6 carries nothing on either layer: rows end before it.
  for (int r = 1; r <= 6; ++r)
    for (int z = 1; z <= 2; ++z) {
      gtile_typ* t = gtile_grid.at(6, r, z);
      if (!t) continue;
      t->cap_h = t->cap_v = t->band_hy = t->band_ly = t->band_hx = t->band_lx = 1;
    }
  const auto both = codes(2, 1);
  new_conduit(100, 8100, 11900, 11900, both.data(), 2, 1, false);  // rows 5 and 6
  build_conduits(false);
  EXPECT_EQ(extracted(), (std::vector<rect>{{1, 1, 9999, 7999}}));
}

TEST_F(analysis_board, TouchingConduitsMergeOnlyWhenTheyOverlapEnough) {
  const auto both = codes(2, 1);
  struct c {
    const char* what;
    rect b;
    int count;
  };
  // a is (1, 1, 999, 999); b lies to its right.
  const c cases[] = {{"equal heights merge into one", {1001, 1, 1999, 999}, 1},
                     {"a thin neighbour stays apart", {1001, 1, 1999, 99}, 2}};
  for (const c& k : cases) {
    SCOPED_TRACE(k.what);
    new_conduit(1, 1, 999, 999, both.data(), 16, 2, false);
    new_conduit(k.b.xlo, k.b.ylo, k.b.xhi, k.b.yhi, both.data(), 16, 2, false);
    merge_conduits();
    delete_conduits(0);
    EXPECT_EQ(conduit_count(), k.count);
    if (k.count == 1) EXPECT_EQ(extracted(), (std::vector<rect>{{1, 1, 1999, 999}}));
    delete_conduits(3);
  }
}

TEST_F(analysis_board, TheAnalysisBuildsConduitsOnceAndDrawsThemByTheirTracks) {
  level_layer(1, 1000);
  level_layer(2, 1000);
  set_directions(0, -1);
  {
    output_capture quiet;
    EXPECT_EQ(conduit_analysis_command(-5, 40, true), 0);
  }
  EXPECT_STREQ(current_analysis_view(), "view_conduit_analysis");
  EXPECT_TRUE(conduits_current());
  ASSERT_EQ(conduit_count(), 1);
  const conduit_typ* built = global_conduits;
  // Rows 1 to 5 (row 6 is short): 5 rows of 10 tracks on TOP.
  EXPECT_EQ(built->values[1], 50);
  draw_recorder rec;
  conduit_analysis_command(0, 0, false);
  EXPECT_EQ(global_conduits, built);  // still current: not rebuilt
  EXPECT_TRUE(rec.of_kind('f').empty());  // 50 tracks are above the upper limit
  conduit_limits.upper = 100;
  conduit_analysis_command(0, 0, false);
  const auto fills = rec.of_kind('f');
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_NEAR(fills[0].ramp, 50.0 / 105, 1e-9);
  const auto texts = rec.of_kind('t');
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].text, "50");
}

TEST(conduit_analysis, WithoutCellsItIsRefused) {
  reset_global_router();
  output_capture cap;
  EXPECT_EQ(conduit_analysis_command(-5, 4, true), 0);
  EXPECT_NE(cap.err().find("No gcell is defined yet."), std::string::npos);
  EXPECT_EQ(global_conduits, nullptr);
}

TEST_F(analysis_board, TheReportAndThePickListTheTracksOfEachLayer) {
  level_layer(1, 1000);
  level_layer(2, 1000);
  EXPECT_EQ(stream_text(print_conduit_tracks),
            "\n == Conduit Track Information ==========================\n"
            " ************************\n ** No Conduit Defined **\n ************************\n");
  const auto top_only = codes(2, 0);
  const auto none = codes(0, 0);
  new_conduit(2000, 2000, 8000, 4000, top_only.data(), 2, 1, false);
  new_conduit(0, 0, 1000, 1000, none.data(), 1, 1, false);
  EXPECT_EQ(stream_text(print_conduit_tracks),
            "\n == Conduit Track Information ==========================\n"
            " X1= 200.000 \tY1= 200.000 \tX2= 800.000 \tY2= 400.000\tTOP Track= 10\n"
            " X1=   0.000 \tY1=   0.000 \tX2= 100.000 \tY2= 100.000\tNo parallel layer with conduit direction\n");
  output_capture cap;
  show_conduit_at(8000, 4000);  // on the boundary
  EXPECT_EQ(cap.out(), " X1= 200.000 \tY1= 200.000 \tX2= 800.000 \tY2= 400.000\tTOP Track= 10\n");
}

}  // namespace

namespace {

TEST_F(analysis_board, ANewDesignStartsWithoutTheConduitsOfTheLast) {
  const auto both = codes(2, 1);
  new_conduit(2000, 2000, 4000, 4000, both.data(), 2, 1, false);
  groute.user_directions = true;
  reset_global_router();
  EXPECT_EQ(global_conduits, nullptr);
  EXPECT_FALSE(conduits_current());
}

}  // namespace
