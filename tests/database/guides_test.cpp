// Guides beside rows of pins: which rows get a band or strips, where they
// lie, and how they leave and re-enter the index between passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/routing/guides.h"
#include "database/term.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "runtime/controls.h"
#include "support/design_builder.h"

namespace {

using offsets = std::vector<std::pair<int32_t, int32_t>>;

struct guide_board : ::testing::Test {
  design_builder b{2};
  padstack_typ* pad = b.smd_pad("pad", 4);

  // Areas must lie on the board: the test board's, whatever boundary an
  // earlier test left.
  const design_box saved_boundary = signal_boundary;

  guide_board() {
    design_builder::zone_test_board();
    signal_boundary = design_box{0, 0, 100000, 100000};
    pad->zlo = pad->zhi = 1;
    layer_route(1).pitch = 10;
    set_ctrl_value("reserve_guides", -1);
    set_ctrl_value("smd_guides", -1);
  }
  ~guide_board() override {
    signal_boundary = saved_boundary;
    layer_route(1).pitch = 0;
    set_ctrl_value("reserve_guides", -1);
    set_ctrl_value("smd_guides", -1);
  }
  // An empty board again (the builder's padstacks go with it).
  void restart() {
    b.clear();
    design_builder::zone_test_board();
    signal_boundary = design_box{0, 0, 100000, 100000};
    pad = b.smd_pad("pad", 4);
    pad->zlo = pad->zhi = 1;
  }
  // A component of pads at the offsets, its pads in the index.
  place_typ* part(const char* name, const offsets& at, int32_t x = 1000, int32_t y = 1000) {
    image_typ* image = b.image(name);
    for (size_t i = 0; i < at.size(); ++i)
      b.image_pin(image, std::to_string(i + 1).c_str(), at[i].first, at[i].second, pad);
    place_typ* c = b.component(name, image, x, y);
    for (term_typ* t = c->pins; t; t = t->next_in_list) zone_shape_chain(t->shape);
    return c;
  }
  static offsets column(int n, int32_t x = 0, int32_t pitch = 10) {
    offsets out;
    for (int i = 0; i < n; ++i) out.emplace_back(x, i * pitch);
    return out;
  }
  // A quad pack: n pads on each side, 10 apart, the rows 100 from the centre.
  static offsets quad(int n) {
    offsets out;
    const int32_t first = -(n - 1) * 5;
    for (int i = 0; i < n; ++i) {
      const int32_t a = first + i * 10;
      out.insert(out.end(), {{a, 100}, {a, -100}, {100, a}, {-100, a}});
    }
    return out;
  }
  static std::vector<shape_typ*> areas(const net_typ* net) {
    std::vector<shape_typ*> out;
    for (const term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm)
      for (shape_typ* s = t->shape; s; s = s->next)
        if (s->objKind() == OBJ_RESERVE_AREA) out.push_back(s);
    return out;
  }
  static std::vector<std::vector<int32_t>> boxes(const net_typ* net) {
    std::vector<std::vector<int32_t>> out;
    for (const shape_typ* s : areas(net)) out.push_back({s->xlo, s->ylo, s->xhi, s->yhi, s->dir(), s->zlo, s->zhi});
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(guide_board, RowSearchStopsAtAGapAndAtAnotherPartsPin) {
  // Five pins 10 apart, then a gap of 30 (beyond the step of 20 plus the
  // pad), then more pins; a pin of another part sits 10 below the first.
  offsets at = column(5);
  at.emplace_back(0, 80);
  place_typ* u1 = part("U1", at);
  part("U2", {{0, -10}});
  const pin_row_found row = find_pin_row(u1->pins, 20, 0, nullptr, u1, false, 1, 1, false);
  EXPECT_EQ(row.count, 5);
  EXPECT_EQ(row.direction, 1);
  EXPECT_EQ((std::vector<int32_t>{row.xlo, row.ylo, row.xhi, row.yhi}), (std::vector<int32_t>{1000, 1000, 1000, 1040}));
  // Without the component the other part's pin joins.
  EXPECT_EQ(find_pin_row(u1->pins, 20, 1, nullptr, nullptr, false, 1, 1, false).count, 6);
}

TEST_F(guide_board, PitchCheckEndsTheRowAtTheFirstOtherSpacing) {
  place_typ* u1 = part("U1", {{0, 0}, {0, 10}, {0, 20}, {0, 32}, {0, 42}});
  const pin_row_found row = find_pin_row(u1->pins, 20, 1, nullptr, u1, true, 1, 1, false);
  EXPECT_EQ(row.count, 3);
  EXPECT_EQ(row.pitch, 10);
  EXPECT_EQ(find_pin_row(u1->pins, 20, 1, nullptr, u1, false, 1, 1, false).count, 5);
}

TEST_F(guide_board, ReservedBandsFollowTheMinimumRowLength) {
  struct row_case {
    int pins, setting, areas;
  } cases[] = {{4, -1, 0}, {5, -1, 1}, {4, 4, 1}, {5, 0, 0}, {9, 10, 0}};
  for (const row_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pins << " pins, setting " << c.setting);
    restart();
    set_ctrl_value("reserve_guides", c.setting);
    part("U1", column(c.pins));
    // Every pin of the row is taken by it: one band, not one per pin.
    EXPECT_EQ(reserve_guides(1, 3, 0), c.areas);
    EXPECT_EQ(areas(reserve_guides_net()).size(), static_cast<size_t>(c.areas));
  }
}

TEST_F(guide_board, ReservedBandIsTheRowGrownAndReachesTheLayerSpan) {
  part("U1", column(5));
  EXPECT_EQ(reserve_guides(0, 3, 1), 1);
  EXPECT_EQ(boxes(reserve_guides_net()), (std::vector<std::vector<int32_t>>{{997, 997, 1003, 1043, 1, 1, 2}}));
}

TEST_F(guide_board, ReservedBandsLeaveTheIndexAndComeBackWithoutBeingBuiltAgain) {
  part("U1", column(5));
  ASSERT_EQ(reserve_guides(1, 3, 0), 1);
  shape_typ* band = areas(reserve_guides_net()).front();
  reserve_guides(-1, 3, 0);
  EXPECT_FALSE(band->zoned());
  // Zoning the whole design, as each route command does, leaves it out.
  zone_whole_design(false);
  EXPECT_FALSE(band->zoned());
  EXPECT_EQ(reserve_guides(1, 3, 0), 0);
  EXPECT_TRUE(band->zoned());
  EXPECT_EQ(areas(reserve_guides_net()).size(), 1u);
}

TEST_F(guide_board, SmdGuidesFollowTheMinimumPadCount) {
  struct pack_case {
    int per_side, setting, areas;
  } cases[] = {{16, -1, 8}, {16, 0, 0}, {16, 17, 0}, {16, 16, 8}};
  for (const pack_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.per_side << " pads a side, setting " << c.setting);
    restart();
    set_ctrl_value("smd_guides", c.setting);
    part("U1", quad(c.per_side));
    EXPECT_EQ(build_smd_guides(), c.areas);
  }
}

TEST_F(guide_board, SmdGuidesLieOnBothSidesOfEachRowOnePadDeep) {
  part("U1", quad(16));
  ASSERT_EQ(build_smd_guides(), 8);
  const auto all = boxes(smd_guides_net());
  // The top row's pads span x 921..1079 and y 1096..1104: a strip above and
  // one below it, one unit off the copper; the right column's beside it.
  for (const std::vector<int32_t>& want : std::vector<std::vector<int32_t>>{{921, 1105, 1079, 1112, 3, 1, 1},
                                                                            {921, 1088, 1079, 1095, 3, 1, 1},
                                                                            {1105, 921, 1112, 1079, 1, 1, 1},
                                                                            {1088, 921, 1095, 1079, 1, 1, 1}})
    EXPECT_NE(std::find(all.begin(), all.end(), want), all.end()) << want[0] << " " << want[1];
}

TEST_F(guide_board, FewPadsHalveTheDepthAndAPartBelowTheMinimumGetsNone) {
  set_ctrl_value("smd_guides", 4);
  part("U1", quad(4));
  // 16 pads: under twenty, so the strips are half a pad deep.
  ASSERT_EQ(build_smd_guides(), 8);
  for (const shape_typ* s : areas(smd_guides_net())) EXPECT_EQ(std::min(s->xhi - s->xlo, s->yhi - s->ylo), 3);
  restart();
  set_ctrl_value("smd_guides", -1);
  offsets fourteen = column(14);
  part("U2", fourteen);
  EXPECT_EQ(build_smd_guides(), 0);
}

TEST_F(guide_board, AShortRowKeepsOnlyFreeStripsOnTheBoard) {
  // The pack sits with its top row 6 below the board's edge: the outer
  // strip of that row would leave the board.  A pad of another part lies in
  // the inner strip of the bottom row.
  struct edge_case {
    int per_side;
    int areas;
  } cases[] = {{15, 6}, {16, 7}};
  for (const edge_case& c : cases) {
    SCOPED_TRACE(c.per_side);
    restart();
    set_ctrl_value("smd_guides", c.per_side);
    part("U1", quad(c.per_side), 1000, 100000 - 110);
    part("K", {{0, 0}}, 1000, 100000 - 110 - 90);
    // A row of fifteen drops both strips; a longer row keeps the occupied
    // inner strip, and only the boundary refuses its outer one.
    EXPECT_EQ(build_smd_guides(), c.areas);
  }
}

TEST_F(guide_board, SmdGuidesAreUnzonedAfterThePassesAndZonedAgainBeforeThem) {
  part("U1", quad(16));
  ASSERT_EQ(build_smd_guides(), 8);
  EXPECT_EQ(smd_guide_state(), 2);
  const std::vector<shape_typ*> strips = areas(smd_guides_net());
  zone_smd_guides(false);
  EXPECT_EQ(smd_guide_state(), 1);
  zone_whole_design(false);
  for (const shape_typ* s : strips) EXPECT_FALSE(s->zoned());
  // Building again only zones what was built.
  EXPECT_EQ(build_smd_guides(), 0);
  EXPECT_EQ(smd_guide_state(), 2);
  for (const shape_typ* s : strips) EXPECT_TRUE(s->zoned());
  EXPECT_EQ(areas(smd_guides_net()).size(), 8u);
}

TEST_F(guide_board, StripsBuiltOnANewDesignAreKeptAsStripsAfterTheLastDesignsBands) {
  part("U1", column(5));
  ASSERT_EQ(reserve_guides(1, 3, 0), 1);
  // A new design: the bands' net is freed, and the strips' net made next
  // may take over its record.
  restart();
  part("U1", quad(16));
  ASSERT_EQ(build_smd_guides(), 8);
  const std::vector<shape_typ*> strips = areas(smd_guides_net());
  ASSERT_EQ(strips.size(), 8u);
  for (const shape_typ* s : strips) EXPECT_TRUE(is_smd_guide_strip(s));
  // They leave the index after the first passes, as strips do.
  zone_smd_guides(false);
  EXPECT_EQ(smd_guide_state(), 1);
  for (const shape_typ* s : strips) EXPECT_FALSE(s->zoned());
  EXPECT_EQ(reserve_guides_net(), nullptr);
}

TEST_F(guide_board, AGuideServesThePadsOfThePartItWasKeptForOnly) {
  place_typ* u1 = part("U1", quad(16));
  place_typ* u2 = part("U2", {{0, 0}}, 1000, 1200);
  ASSERT_EQ(build_smd_guides(), 8);
  // The strip above the top row (pads at y 1100, x 925 to 1075).
  const std::vector<shape_typ*> strips = areas(smd_guides_net());
  auto found = std::find_if(strips.begin(), strips.end(), [](const shape_typ* s) { return s->ylo == 1105; });
  ASSERT_NE(found, strips.end());
  const shape_typ* top_strip = *found;
  auto pad = [](place_typ* c, int32_t x, int32_t y) -> const term_typ* {
    for (const term_typ* t = c->pins; t; t = t->next_in_list)
      if (t->x == x && t->y == y) return t;
    return nullptr;
  };
  struct serve_case {
    const char* what;
    const term_typ* pad;
    bool served;
  } cases[] = {
      {"pad of the top row", pad(u1, 925, 1100), true},
      // The part's other rows get out across it too.
      {"pad of the right column", pad(u1, 1100, 1075), true},
      {"pad of the bottom row", pad(u1, 925, 900), true},
      {"another part's pad above the row", pad(u2, 1000, 1200), false},
      {"no terminal", nullptr, false},
  };
  for (const serve_case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.what != std::string("no terminal")) ASSERT_NE(c.pad, nullptr);
    EXPECT_EQ(guide_serves(top_strip, c.pad), c.served);
  }
  EXPECT_TRUE(is_smd_guide_strip(top_strip));
  // A band kept round a row serves its part's pins; an area made for no row
  // serves none.  Neither is an SMD strip, which the part's own wiring may
  // run along freely.
  restart();
  place_typ* col = part("U3", column(5));
  ASSERT_EQ(reserve_guides(1, 3, 0), 1);
  const shape_typ* band = areas(reserve_guides_net()).front();
  EXPECT_TRUE(guide_serves(band, pad(col, 1000, 1020)));
  EXPECT_FALSE(is_smd_guide_strip(band));
  net_typ* holder = b.net("holder");
  ASSERT_TRUE(add_guide_area(col, 900, 900, 950, 1100, 1, 1, 1, holder));
  EXPECT_FALSE(guide_serves(areas(holder).front(), pad(col, 1000, 1020)));
  EXPECT_FALSE(is_smd_guide_strip(areas(holder).front()));
}

TEST_F(guide_board, AGuideAreaMustBeNonEmptyAndOnTheBoard) {
  net_typ* net = b.net("holder");
  EXPECT_FALSE(add_guide_area(nullptr, 10, 10, 5, 20, 1, 1, 1, net));
  EXPECT_FALSE(add_guide_area(nullptr, -5, 10, 5, 20, 1, 1, 1, net));
  EXPECT_TRUE(add_guide_area(nullptr, 10, 10, 15, 40, 1, 1, 2, net));
  EXPECT_EQ(boxes(net), (std::vector<std::vector<int32_t>>{{10, 10, 15, 40, 1, 1, 2}}));
  EXPECT_EQ(areas(net).front()->diameter, 5);
}

}  // namespace
