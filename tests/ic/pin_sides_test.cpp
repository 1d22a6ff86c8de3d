// How the copies of one logical pin share the sides of their block: must
// sides one to a pin, then the sides the net faces, then the rest.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "database/ic/pin_opt_records.h"
#include "ic/pinopt/pin_opt_groute.h"
#include "ic/pinopt/pin_opt_sides.h"

namespace {

// One bit for each side, so a set of sides is a sum and 15 means all four.
constexpr uint8_t kTop = 1, kBottom = 2, kRight = 4, kLeft = 8;

struct distribution {
  const char* what;
  int pins;
  // These are written to the lead pin and its constraint, and chosen holds the expected sides of
  // each copy in order.
  uint8_t allowed, must, hits;
  int min_pins;
  bool fast;
  bool ok;
  std::vector<uint8_t> chosen;
};

TEST(PinSideDistribution, SidesGoToTheCopiesInTurn) {
  // In the first row the hit sides top and right go to pins 0 and 1, then the free sides bottom
  // and left go round again from pin 0. In the fast row pin 2 has no side yet and gets right; all
  // three then hold one, and left goes to the first of them.
  const distribution rows[] = {
      {"hit sides first, one a pin, then the others in turn", 2, 15, 0, kTop | kRight, 1, false, true,
       {kTop | kBottom, kRight | kLeft}},
      {"a net above: every side to the one pin, top first", 1, 15, 0, kTop, 1, false, true,
       {kTop | kBottom | kRight | kLeft}},
      {"must sides first, one a pin, and only that side", 2, 15, kBottom | kLeft, kTop, 1, false, true,
       {kBottom, kLeft}},
      {"must sides beyond the pins are not taken", 1, 15, kTop | kRight, 0, 1, false, true, {kTop}},
      {"a hit side that is not allowed stays free", 1, kBottom, 0, kTop, 1, false, true, {kBottom}},
      {"one side allowed for two pins", 2, kTop, 0, kTop, 2, false, false, {kTop, 0}},
      {"fewer pins given a side than the rules ask", 1, 15, 0, 0, 2, false, false, {kTop | kBottom | kRight | kLeft}},
      {"fast: the remaining sides to the copy with fewest", 3, 15, 0, kTop | kBottom, 1, true, true,
       {kTop | kLeft, kBottom, kRight}},
  };
  for (const distribution& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<std::unique_ptr<PinOptPin>> owned;
    std::vector<PinOptPin*> pins;
    // The vector of unique pointers keeps the pins alive while the function works on plain
    // pointers to them.
    for (int i = 0; i < r.pins; ++i) {
      owned.push_back(std::make_unique<PinOptPin>("A", nullptr, nullptr, false));
      pins.push_back(owned.back().get());
    }
    // Rules and hits are set on the first copy alone, as it speaks for the whole logical pin.
    PinOptPin& lead = *pins.front();
    lead.constraint->allowed_sides = r.allowed;
    lead.constraint->must_sides = r.must;
    lead.constraint->min_pins = r.min_pins;
    lead.side_hits = r.hits;
    EXPECT_EQ(pinopt_distribute_sides(pins, lead, r.fast), r.ok);
    // The sides are checked after a false answer too: too few pins served makes the call fail, but
    // the sides handed out remain set.
    for (int i = 0; i < r.pins; ++i) EXPECT_EQ(int(pins[i]->chosen_sides), int(r.chosen[i])) << "pin " << i;
  }
}

// Right is a must side, so it goes to the first copy, which then takes nothing else although the
// net's hit side, top, is recorded on it.
TEST(PinSideDistribution, MustSidesMarkThePinsThatTakeThem) {
  PinOptPin first("A", nullptr, nullptr, false), second("A", nullptr, nullptr, false);
  std::vector<PinOptPin*> pins{&first, &second};
  first.constraint->must_sides = kRight;
  first.side_hits = kTop;
  ASSERT_TRUE(pinopt_distribute_sides(pins, first, false));
  EXPECT_TRUE(first.side_assigned);
  EXPECT_EQ(first.assigned_side, kRight);
  // The second copy took the hit side and the free ones, none as a must.
  EXPECT_FALSE(second.side_assigned);
  EXPECT_EQ(second.assigned_side, 0);
  EXPECT_EQ(int(second.chosen_sides), kTop | kBottom | kLeft);
}

// The pin is built without a block, so there are no rules to read a distance from; both functions
// answer 0, even for a pin measured against itself.
TEST(PinSpacing, APinWithoutBlockRulesNeedsNoSpacing) {
  PinOptPin pin("A", nullptr, nullptr, false);
  EXPECT_EQ(pinopt_spacing_to_width(pin, 1, 1, 10, true), 0);
  EXPECT_EQ(pinopt_spacing_to_pin(pin, 1, 1, pin, true), 0);
}

}  // namespace

namespace {

TEST(PinOptTiles, TheMultiplierGrowsWithTheDesign) {
  // Components and pins are judged separately and the larger result wins: 10 components with 3000
  // pins give 2, and with 6000 pins 3. The rows sit on both sides of the steps at 3000 and 6000
  // pins and at 4000 components.
  struct row {
    int components, pins, multiplier;
  } rows[] = {{10, 100, 1}, {499, 2999, 1}, {600, 100, 2}, {10, 3000, 2}, {3999, 5999, 2}, {4000, 100, 3}, {10, 6000, 3}};
  for (const row& r : rows)
    EXPECT_EQ(pinopt_tile_multiplier(r.components, r.pins), r.multiplier) << r.components << " components, " << r.pins << " pins";
}

}  // namespace
