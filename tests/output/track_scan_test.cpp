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
  // Structure entries beyond the board's head.
  virtual std::string extra_structure() const { return ""; }
  void SetUp() override {
    const std::string text = two_layer_board_head({.name = "scan.dsn", .width = 1000, .height = 1000,
                                                   .directions = true}) +
                             extra_structure() +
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

// What one shape, or two, leave of the tracks at y 1620, 1800 and 1980 on
// the horizontal layer: a track closer than the half band (130) to a box
// loses the box's run grown by the half band, (xlo + 1 - 130, xhi + 130);
// a track exactly a half band away keeps its wire.
TEST_F(TrackScan, ShapesCutTheTracksWithinTheirBandByTheirRunGrown) {
  using stretches = std::vector<std::pair<int32_t, int32_t>>;
  const stretches whole{{0, 10000}}, middle_cut{{0, 4871}, {5330, 10000}};
  struct mark_case {
    const char* what;
    std::vector<box> shapes;
    stretches track9, track10, track11;
  };
  const mark_case cases[] = {
      {"on the track", {{5000, 1790, 5200, 1810}}, whole, middle_cut, whole},
      {"a half band below the track", {{5000, 1930, 5200, 1940}}, whole, whole, middle_cut},
      {"one unit closer", {{5000, 1929, 5200, 1940}}, whole, middle_cut, middle_cut},
      {"a half band above the track", {{5000, 1660, 5200, 1670}}, middle_cut, whole, whole},
      {"one unit closer from above", {{5000, 1660, 5200, 1671}}, middle_cut, middle_cut, whole},
      {"at the track's low end", {{0, 1790, 100, 1810}}, whole, {{230, 10000}}, whole},
      {"at the track's high end", {{9900, 1790, 10000, 1810}}, whole, {{0, 9771}}, whole},
      {"across the whole track", {{-200, 1790, 10200, 1810}}, whole, {}, whole},
      {"two apart", {{2000, 1790, 2100, 1810}, {6000, 1790, 6100, 1810}}, whole,
       {{0, 1871}, {2230, 5871}, {6230, 10000}}, whole},
      {"the second within the first's cut", {{5000, 1790, 5200, 1810}, {5100, 1800, 5150, 1805}}, whole, middle_cut,
       whole},
      {"the second reaching past the first's cut", {{5000, 1790, 5200, 1810}, {5300, 1790, 5400, 1810}}, whole,
       {{0, 4871}, {5530, 10000}}, whole},
      {"the second cutting into the stretch below", {{5000, 1790, 5200, 1810}, {4700, 1790, 4800, 1810}}, whole,
       {{0, 4571}, {5330, 10000}}, whole},
      {"one box over both cuts", {{2000, 1790, 2100, 1810}, {6000, 1790, 6100, 1810}, {1000, 1790, 7000, 1810}},
       whole, {{0, 871}, {7130, 10000}}, whole},
  };
  for (const mark_case& c : cases) {
    SCOPED_TRACE(c.what);
    track_scan scan(0, 0, 10000, 10000, 1.0, true);
    for (const box& b : c.shapes) scan.mark(1, b.xlo, b.ylo, b.xhi, b.yhi);
    EXPECT_EQ(scan.free_stretches(1, 9), c.track9);
    EXPECT_EQ(scan.free_stretches(1, 10), c.track10);
    EXPECT_EQ(scan.free_stretches(1, 11), c.track11);
    // The vertical layer below is untouched.
    EXPECT_EQ(scan.free_stretches(2, 10), whole);
  }
  // On the vertical layer the same box turned cuts the track at x 1800
  // along y.
  track_scan scan(0, 0, 10000, 10000, 1.0, true);
  scan.mark(2, 1790, 5000, 1810, 5200);
  EXPECT_EQ(scan.free_stretches(2, 10), middle_cut);
  EXPECT_EQ(scan.free_stretches(2, 9), whole);
}

// An area with windows cuts a track only where what the windows leave of it
// comes within the track's band: on the vertical layer the track at x 1800
// (band 1670 to 1930) under a square piece from (1000, 3000) to
// (2000, 4000), a slanted piece, and windows across the band.
TEST_F(TrackScan, AnAreaWithWindowsCutsTheTracksOnlyWhereItsWindowsLeaveIt) {
  using stretches = std::vector<std::pair<int32_t, int32_t>>;
  using ring = track_scan::ring;
  const ring square{{1000, 3000}, {2000, 3000}, {2000, 4000}, {1000, 4000}};
  struct area_case {
    const char* what;
    std::vector<ring> pieces, windows;
    stretches track10;
  };
  const area_case cases[] = {
      {"no window: as its box", {square}, {}, {{0, 2871}, {4130, 10000}}},
      {"a slanted edge: as far as it reaches within the band",
       {{{1000, 3000}, {3000, 3000}, {1000, 5000}}},
       {},
       {{0, 2871}, {4460, 10000}}},
      {"a window wider than the band", {square}, {{{1600, 0}, {2000, 0}, {2000, 10000}, {1600, 10000}}}, {{0, 10000}}},
      {"a window narrower than the band", {square}, {{{1700, 0}, {1900, 0}, {1900, 10000}, {1700, 10000}}},
       {{0, 2871}, {4130, 10000}}},
      {"a window across the band, wide enough for a wire",
       {square},
       {{{1600, 3300}, {2000, 3300}, {2000, 3700}, {1600, 3700}}},
       {{0, 2871}, {3430, 3571}, {4130, 10000}}},
      {"a window across the band, too narrow for a wire",
       {square},
       {{{1600, 3500}, {2000, 3500}, {2000, 3600}, {1600, 3600}}},
       {{0, 2871}, {4130, 10000}}},
      {"a slanted window: its narrowest run within the band",
       {square},
       {{{1600, 3300}, {2000, 3500}, {2000, 3900}, {1600, 3700}}},
       {{0, 2871}, {3595, 3606}, {4130, 10000}}},
  };
  for (const area_case& c : cases) {
    SCOPED_TRACE(c.what);
    track_scan scan(0, 0, 10000, 10000, 1.0, true);
    scan.mark_area(2, c.pieces, c.windows);
    EXPECT_EQ(scan.free_stretches(2, 10), c.track10);
    EXPECT_EQ(scan.free_stretches(2, 20), (stretches{{0, 10000}}));
    EXPECT_EQ(scan.free_stretches(1, 20), (stretches{{0, 10000}}));
  }
}

// Where the tracks lie for areas of other sizes and origins: without a wire
// grid a last track is added only when the area reaches more than a half
// band past the last whole pitch.
TEST_F(TrackScan, TracksWithoutAGridReachPastTheLastPitchOnlyByMoreThanAHalfBand) {
  struct grid_case {
    box area;
    int32_t origin, last;
    int tracks;
  };
  const grid_case cases[] = {
      {{0, 0, 10000, 10000}, 0, 9900, 56},
      {{0, 0, 10030, 10030}, 0, 9900, 56},
      {{0, 0, 10031, 10031}, 0, 10080, 57},
      {{1000, 1000, 11031, 11031}, 1000, 11080, 57},
      {{0, 0, 100, 100}, 0, 0, 1},
  };
  for (const grid_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.area.xhi));
    const track_scan scan(c.area.xlo, c.area.ylo, c.area.xhi, c.area.yhi, 1.0, false);
    for (int layer : {1, 2}) {
      const scan_layer_grid& g = scan.grid(layer);
      EXPECT_EQ(g.origin, c.origin);
      EXPECT_EQ(g.last, c.last);
      EXPECT_EQ(g.tracks, c.tracks);
      EXPECT_EQ(scan.free_stretches(layer, 0), (std::vector<std::pair<int32_t, int32_t>>{{c.area.xlo, c.area.xhi}}));
    }
  }
}

// A wire grid of 25 mil is wider than a wire and its clearance, so the
// tracks take its pitch, and a last track is added already when the area
// reaches a half band past the last whole pitch.
class GriddedTrackScan : public TrackScan {
 protected:
  std::string extra_structure() const override { return "    (grid wire 25)\n"; }
};

TEST_F(GriddedTrackScan, TracksTakeTheGridsPitchAndReachAHalfBandPastIt) {
  struct grid_case {
    int32_t high, last;
    int tracks;
  };
  const grid_case cases[] = {{10129, 10000, 41}, {10130, 10250, 42}, {10250, 10250, 42}};
  for (const grid_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.high));
    const track_scan scan(0, 0, c.high, c.high, 1.0, true);
    for (int layer : {1, 2}) {
      const scan_layer_grid& g = scan.grid(layer);
      EXPECT_EQ(g.pitch, 250);
      EXPECT_EQ(g.origin, 0);
      EXPECT_EQ(g.last, c.last);
      EXPECT_EQ(g.tracks, c.tracks);
    }
  }
}

}  // namespace
