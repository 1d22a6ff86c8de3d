// The spacing walk along one block edge after the rounds: which pins lie
// too close to the edge's ends, to other pins or to other objects.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ic/pinopt/pin_opt_rounds.h"

namespace {

// An edge from 0 to 200 with corner distance 20 and pin offset 4; two pins
// keep 8 apart.
constexpr int32_t kStart = 0, kEnd = 200, kCorner = 20, kOffset = 4, kPinGap = 8;

struct walk_row {
  const char* what;
  // Items are given in order from the edge's start as low end, high end and two flags. The first
  // flag tells a pin from an obstacle. A row's findings name items by their index here.
  std::vector<edge_spacing_item> items;
  std::vector<std::pair<size_t, int>> found;  // pin, neighbour (-1 the edge's end)
};

TEST(PinEdgeSpacing, EachGapKeepsWhatItsNeighboursNeed) {
  // Traced with the constants: the corners end at 20 and at 200 - 20 = 180, so a pin from 15 and a
  // pin up to 185 are both 5 too far out. Two pins at 50 and 55 leave 5 of the 8 they need, and
  // each is reported against the other. A keep-out at 53 leaves 3 of 4, while one at 54 leaves
  // exactly 4 and passes. In the last row the pin at 102 is measured from the outer object's end,
  // 100, which leaves 2; measured from 70 it would pass.
  const walk_row rows[] = {
      {"pins well apart and clear of the corners", {{40, 50, true, true}, {60, 70, true, true}}, {}},
      {"a pin inside the corner distance of the start", {{15, 25, true, true}}, {{0, -1}}},
      {"a pin just at the corner distance", {{20, 30, true, true}}, {}},
      {"two pins closer than their gap: both", {{40, 50, true, true}, {55, 65, true, true}}, {{0, 1}, {1, 0}}},
      {"a pin and a keep-out closer than the pin offset: the pin", {{40, 50, true, true}, {53, 90, false, false}},
       {{0, 1}}},
      {"a keep-out and a pin at the pin offset", {{30, 50, false, false}, {54, 64, true, true}}, {}},
      {"two obstacles touching need nothing", {{30, 50, false, false}, {50, 60, false, false}}, {}},
      {"an obstacle in the corner: not a pin, not reported", {{0, 10, false, false}}, {}},
      {"a last pin inside the corner distance of the end", {{175, 185, true, true}}, {{0, -1}}},
      {"a last pin near the end on the other side of the block", {{175, 185, true, false}}, {}},
      {"an object inside the one before it: the next gap counts from the outer one",
       {{40, 100, false, false}, {60, 70, true, true}, {102, 112, true, true}},
       {{1, 0}, {2, 0}}},
  };
  for (const walk_row& r : rows) {
    SCOPED_TRACE(r.what);
    const auto found = pinopt_edge_spacing_findings(r.items, kStart, kEnd, kCorner, kOffset,
                                                    [](size_t, size_t) { return kPinGap; });
    // The vectors are compared whole, so the order of the findings counts as well as their
    // content.
    std::vector<std::pair<size_t, int>> got;
    for (const edge_spacing_finding& f : found) got.emplace_back(f.pin, f.neighbour);
    EXPECT_EQ(got, r.found);
  }
}

// The pairs get different answers on purpose: 0 and 1 lie 10 apart and need 12, whereas 1 and 2
// lie 4 apart and need 2.
TEST(PinEdgeSpacing, TheGapOfTwoPinsIsAskedOfThatPair) {
  const std::vector<edge_spacing_item> items = {{30, 40, true, true}, {50, 60, true, true}, {64, 74, true, true}};
  std::vector<std::pair<size_t, size_t>> asked;
  const auto found = pinopt_edge_spacing_findings(items, kStart, kEnd, kCorner, kOffset, [&](size_t a, size_t b) {
    asked.emplace_back(a, b);
    return a == 0 ? 12 : 2;
  });
  // Each neighbouring pair is asked about once, lower index first, and the pair 0 and 2 is not
  // asked about.
  EXPECT_EQ(asked, (std::vector<std::pair<size_t, size_t>>{{0, 1}, {1, 2}}));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].pin, 0u);
  EXPECT_EQ(found[1].pin, 1u);
}

}  // namespace
