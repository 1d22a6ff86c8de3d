// The track scan that simplifies an image: what it covers must be exactly
// the copper and what a wire from outside cannot reach, on a small board
// whose rules give a band and a pitch worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/track_scan.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "support/temp_folder.h"

namespace {

// Width 10 mil, clearance 8 mil at 10 units a mil: half band 50 + 80, pitch
// 180; TOP (layer 1) horizontal, BOTTOM (layer 2) vertical; no wire grid.
class TrackScan : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text = two_layer_board_head({.name = "scan.dsn", .width = 1000, .height = 1000,
                                                   .directions = true}) +
                             R"(  )
  (placement)
  (library (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30))))
  (network)
)
)";
    ASSERT_TRUE(load_design_file_quietly(scratch.write("scan.dsn", text)));
  }
  design_builder db{0};
  temp_folder scratch{"kv_track_scan_"};
};

struct box {
  int32_t xlo, ylo, xhi, yhi;
};

bool covered(const std::vector<scan_block>& blocks, int32_t x, int32_t y) {
  for (const scan_block& b : blocks)
    if (b.xlo <= x && x <= b.xhi && b.ylo <= y && y <= b.yhi) return true;
  return false;
}

TEST_F(TrackScan, GridsComeFromTheRulesAndTheAreaEdge) {
  const track_scan scan(0, 0, 10000, 10000, 1.0, true);
  for (int layer : {1, 2}) {
    const scan_layer_grid& g = scan.grid(layer);
    EXPECT_EQ(g.direction, layer == 1 ? 2 : 1);
    EXPECT_EQ(g.half_band, 130);
    EXPECT_EQ(g.pitch, 180);
    EXPECT_EQ(g.origin, 0);
    // 100 units are left past the 55th pitch, less than a half band.
    EXPECT_EQ(g.last, 9900);
    EXPECT_EQ(g.tracks, 56);
  }
  // A scan scale widens the pitch, kept even.
  EXPECT_EQ(track_scan(0, 0, 10000, 10000, 1.25, true).grid(1).pitch, 226);
}

TEST_F(TrackScan, AnEmptyLayerKeepsNoBlock) {
  track_scan scan(0, 0, 10000, 10000, 1.0, true);
  ASSERT_TRUE(scan.simplify());
  EXPECT_TRUE(scan.blocks(1).empty());
  EXPECT_TRUE(scan.blocks(2).empty());
}

// A square of copper on the vertical layer: the tracks at 5040 and 5220
// are cut from 4871 to 5330; what no reached stretch's band clears is the
// square grown to the bands of the tracks beside it, one rectangle after
// the pieces carved around it are merged.
TEST_F(TrackScan, ASquareIsCoveredByOneRectangleOnItsLayerOnly) {
  track_scan scan(0, 0, 10000, 10000, 1.0, true);
  scan.mark(2, 5000, 5000, 5200, 5200);
  ASSERT_TRUE(scan.simplify());
  ASSERT_EQ(scan.blocks(2).size(), 1u);
  EXPECT_EQ(scan.blocks(2)[0], (scan_block{4990, 5000, 5270, 5200}));
  EXPECT_TRUE(scan.blocks(1).empty());
}

// On a grid three times as coarse a narrow shape halfway between two
// tracks is farther than a half band from both: it cuts nothing, and the
// blocks (the strips between the bands) are those of the empty layer.
TEST_F(TrackScan, AShapeBetweenTrackBandsBlocksNothing) {
  track_scan empty(0, 0, 10000, 10000, 3.0, true), marked(0, 0, 10000, 10000, 3.0, true);
  ASSERT_EQ(marked.grid(2).pitch, 540);
  marked.mark(2, 265, 3000, 275, 4000);
  ASSERT_TRUE(empty.simplify());
  ASSERT_TRUE(marked.simplify());
  EXPECT_FALSE(empty.blocks(2).empty());
  EXPECT_EQ(marked.blocks(2), empty.blocks(2));
}

// A ring of copper on both layers: the pocket inside it cannot be reached
// from the edge on either layer, so it stays covered; outside the ring
// nothing is.
TEST_F(TrackScan, APocketEnclosedOnEveryLayerStaysCovered) {
  const box ring[] = {
      {3800, 3800, 4000, 6200}, {6000, 3800, 6200, 6200}, {3800, 3800, 6200, 4000}, {3800, 6000, 6200, 6200}};
  track_scan scan(0, 0, 10000, 10000, 1.0, true);
  for (int layer : {1, 2})
    for (const box& b : ring) scan.mark(layer, b.xlo, b.ylo, b.xhi, b.yhi);
  ASSERT_TRUE(scan.simplify());
  for (int layer : {1, 2}) {
    SCOPED_TRACE("layer " + std::to_string(layer));
    const auto& blocks = scan.blocks(layer);
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{5000, 5000}, {4100, 5900}, {3900, 3900}})
      EXPECT_TRUE(covered(blocks, x, y)) << x << "," << y;
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{3500, 5000}, {6500, 5000}, {1000, 1000}})
      EXPECT_FALSE(covered(blocks, x, y)) << x << "," << y;
    // The rectangles tile what they cover: none overlaps another.
    for (size_t i = 0; i < blocks.size(); ++i)
      for (size_t j = i + 1; j < blocks.size(); ++j) {
        const scan_block &a = blocks[i], &b = blocks[j];
        EXPECT_FALSE(a.xlo < b.xhi && b.xlo < a.xhi && a.ylo < b.yhi && b.ylo < a.yhi) << i << " and " << j;
      }
  }
}

}  // namespace
