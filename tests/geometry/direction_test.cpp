/*
 * Checks the fixed direction objects: their codes and masks, their class flags, the algebra of
 * opposites, sums, perpendiculars and components, and the compass printout. Directions are
 * compared by address, because the operations return references to the same shared constants, with
 * nowhere as the answer when no direction fits. The tests do not depend on each other or on their
 * order; the algebra tests share one table of all directions.
 */
#include <gtest/gtest.h>

#include <string>

#include "geometry/direction.h"
#include "support/capture.h"

namespace {

// The loops that stop at 8 rely on the compass directions standing first, so up, down and nowhere
// have to stay at the end.
const direction* const kAll[11] = {&direction::N,  &direction::S,  &direction::E,  &direction::W,
                                   &direction::NE, &direction::SW, &direction::SE, &direction::NW,
                                   &direction::up, &direction::down, &direction::nowhere};

TEST(Directions, CodesSlotsMasksAndNames) {
  struct row {
    const direction* d;
    // For the compass directions the code is the slot plus one, but up is 14 with slot 8, so one
    // cannot be computed from the other throughout.
    uint32_t code;
    int32_t slot;
    // Eighths of a turn from north: NE 1, E 2, SE 3, S 4 and on to NW 7. up and down carry 0 too,
    // so the index alone does not tell them from north.
    uint32_t clockwise;
    const char* long_name;
    const char* short_name;
  };
  const row rows[] = {
      {&direction::N, 1, 0, 0, "north", "N"},       {&direction::S, 2, 1, 4, "south", "S"},
      {&direction::E, 3, 2, 2, "east", "E"},        {&direction::W, 4, 3, 6, "west", "W"},
      {&direction::NE, 5, 4, 1, "northeast", "NE"}, {&direction::SW, 6, 5, 5, "southwest", "SW"},
      {&direction::SE, 7, 6, 3, "southeast", "SE"}, {&direction::NW, 8, 7, 7, "northwest", "NW"},
      {&direction::up, 14, 8, 0, "up", "U"},        {&direction::down, 15, 9, 0, "down", "D"},
  };
  int byte = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.short_name);
    EXPECT_EQ(r.d->code(), r.code);
    EXPECT_EQ(r.d->slot(), r.slot);
    EXPECT_EQ(r.d->clockwiseIndex(), r.clockwise);
    // West, for example, has slot 3, hence mask 8 and an inverse with all bits but that one.
    EXPECT_EQ(r.d->mask(), 1 << r.slot);
    EXPECT_EQ(r.d->inverseMask(), ~static_cast<uint32_t>(1u << r.slot));
    EXPECT_STREQ(r.d->longName(), r.long_name);
    EXPECT_STREQ(r.d->shortName(), r.short_name);
    if (r.d->isCompass()) byte |= r.d->mask();
  }
  EXPECT_EQ(byte, 0xFF);  // the eight compass masks fill one byte
  EXPECT_EQ(direction::nowhere.mask(), 0);
  // Not the complement of the mask: for nowhere both are 0. Its slot is the largest int32_t and
  // must not be used as a shift count.
  EXPECT_EQ(direction::nowhere.inverseMask(), 0u);
  EXPECT_EQ(direction::nowhere.slot(), 2147483647);
  EXPECT_STREQ(direction::nowhere.longName(), "nowhere");
  EXPECT_STREQ(direction::nowhere.shortName(), "X");
  EXPECT_STREQ(dir_code_long_name(13), "AA");
  EXPECT_STREQ(dir_code_long_name(0), "ND");
}

TEST(Directions, FlagsByClass) {
  EXPECT_TRUE(direction::N.isOrthogonal() && direction::N.isY() && direction::N.isHigh());
  EXPECT_TRUE(direction::E.isX() && direction::E.isHigh() && direction::E.isTurn());
  EXPECT_TRUE(direction::NE.isDiagonal() && direction::NE.isB() && direction::NE.isHigh());
  // NW and SE lie on the A diagonal, NE on B. Of the A pair, the one pointing north is the high
  // one.
  EXPECT_TRUE(direction::NW.isA() && direction::NW.isHigh() && !direction::NW.isTurn());
  EXPECT_TRUE(direction::SE.isA() && !direction::SE.isHigh() && direction::SE.isTurn());
  EXPECT_TRUE(direction::up.isVerticalMove() && direction::up.isHigh() && !direction::up.isCompass());
  EXPECT_FALSE(direction::down.isHigh());
  EXPECT_FALSE(direction::nowhere.isCompass());
}

TEST(Directions, OppositesAndSums) {
  for (const direction* d : kAll) EXPECT_EQ(&d->opposite().opposite(), d) << d->shortName();
  EXPECT_EQ(&direction::nowhere.opposite(), &direction::nowhere);
  EXPECT_EQ(&direction::N.plus(direction::E), &direction::NE);
  // The east and west parts cancel and the shared north remains. If nothing remains, as for N and
  // S, the sum is nowhere.
  EXPECT_EQ(&direction::NE.plus(direction::NW), &direction::N);
  EXPECT_EQ(&direction::SW.plus(direction::SE), &direction::S);
  EXPECT_EQ(&direction::N.plus(direction::S), &direction::nowhere);
  EXPECT_EQ(&direction::up.plus(direction::N), &direction::nowhere);
  // Sums are symmetric.
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) EXPECT_EQ(&kAll[i]->plus(*kAll[j]), &kAll[j]->plus(*kAll[i]));
}

TEST(Directions, PerpendicularsAdjacentsAndComponents) {
  EXPECT_EQ(&direction::N.firstPerpendicular(), &direction::E);
  EXPECT_EQ(&direction::NE.secondPerpendicular(), &direction::SE);
  EXPECT_EQ(&direction::N.firstAdjacent(), &direction::NE);
  EXPECT_EQ(&direction::N.secondAdjacent(), &direction::NW);
  // The first neighbour is the clockwise one: NE for north, SE for east.
  EXPECT_EQ(&direction::E.firstAdjacent(), &direction::SE);
  EXPECT_EQ(&direction::NE.yComponent(), &direction::N);
  EXPECT_EQ(&direction::NE.xComponent(), &direction::E);
  EXPECT_EQ(&direction::NE.aComponent(), &direction::nowhere);
  EXPECT_EQ(&direction::SE.aComponent(), &direction::SE);
  // A straight direction has a part on each diagonal, and west leans to SW on B. A diagonal one
  // has none on the other diagonal, so the A part of NE is nowhere.
  EXPECT_EQ(&direction::W.bComponent(), &direction::SW);
  for (const direction* d : kAll) EXPECT_EQ(&d->component(0), &direction::nowhere);
  // Perpendicular sets match the perpendicular references.
  for (int i = 0; i < 8; ++i) {
    const direction* d = kAll[i];
    for (int code = 1; code <= 8; ++code) {
      // The expected answer is built from the two perpendicular references, so the lookup by code
      // is held against them for all 64 pairs.
      bool perpendicular = d->firstPerpendicular().code() == static_cast<uint32_t>(code) ||
                           d->secondPerpendicular().code() == static_cast<uint32_t>(code);
      EXPECT_EQ(d->isPerpendicularTo(code), perpendicular) << d->shortName() << " " << code;
    }
  }
  EXPECT_EQ(direction::N.choiceTable(0), direction_choice_tables[0][0]);
  EXPECT_EQ(direction::up.choiceTable(0), nullptr);
}

TEST(Directions, PrintCompass) {
  {
    output_capture c;
    print_compass(direction::N.mask() | direction::NE.mask(), true);
    // With padding, a direction that is not set leaves blanks as wide as its text with the leading
    // space: E 2, SE 3, S 2, SW 3, W 2, NW 3, together 15.
    EXPECT_EQ(c.out(), " N NE" + std::string(2 + 3 + 2 + 3 + 2 + 3, ' '));
  }
  {
    output_capture c;
    print_compass(direction::N.mask() | direction::NE.mask(), false);
    EXPECT_EQ(c.out(), " N NE");
  }
  {
    output_capture c;
    print_compass(0xFF, false);
    // The print order runs clockwise from north, unlike the slot order, where south follows north.
    EXPECT_EQ(c.out(), " N NE E SE S SW W NW");
  }
}

}  // namespace
