#include "route/control/wiring_outline.h"

#include <gtest/gtest.h>

#include "database/net.h"
#include "database/term.h"
#include "support/design_builder.h"

namespace {

// The outline of a net whose wiring runs along the point lists between two
// terminals, each list one wire.
wiring_outline outline_of(std::vector<std::vector<std::pair<int32_t, int32_t>>> wires, int layer = 1,
                          int32_t width = 10) {
  design_builder board{2};
  net_typ* n = board.net("N");
  for (const auto& points : wires) {
    term_typ* from = design_builder::point(n, XYZ, points.front().first, points.front().second);
    term_typ* to = design_builder::point(n, XYZ, points.back().first, points.back().second);
    board.wire(n, from, to, layer, width, points);
  }
  return current_wiring_outline();
}

// A clean pass may hand back the same copper cut into other wires: that is
// no change, while copper moved, widened or on another layer is.
TEST(WiringOutline, SameCopperHoweverCutIsTheSameOutline) {
  const wiring_outline whole = outline_of({{{0, 0}, {1000, 0}, {1000, 500}}});
  EXPECT_EQ(whole, outline_of({{{0, 0}, {400, 0}}, {{400, 0}, {1000, 0}}, {{1000, 0}, {1000, 500}}}));
  EXPECT_EQ(whole, outline_of({{{1000, 500}, {1000, 0}}, {{1000, 0}, {300, 0}}, {{0, 0}, {600, 0}}}))
      << "overlapping pieces, either way round";
  EXPECT_NE(whole, outline_of({{{0, 0}, {1000, 0}, {1000, 600}}})) << "a longer run";
  EXPECT_NE(whole, outline_of({{{0, 10}, {1000, 10}, {1000, 500}}})) << "a run moved aside";
  EXPECT_NE(whole, outline_of({{{0, 0}, {1000, 0}, {1000, 500}}}, 2)) << "another layer";
  EXPECT_NE(whole, outline_of({{{0, 0}, {1000, 0}, {1000, 500}}}, 1, 12)) << "another width";
  EXPECT_NE(whole, outline_of({{{0, 0}, {400, 0}}, {{600, 0}, {1000, 0}}, {{1000, 0}, {1000, 500}}}))
      << "a gap is not bridged";
}

}  // namespace
