// How far a pin's cutter reaches, what is left of a keepout after a cut, and
// which way a channel from a pin to the edge of a keepout group runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "place/commands/keepout_cut_geometry.h"

namespace {

std::string text(const box_typ& b) {
  return std::to_string(b.xlo) + "," + std::to_string(b.ylo) + " " + std::to_string(b.xhi) + "," +
         std::to_string(b.yhi);
}

using d = cut_direction;

// Reach holds a length, then a clearance. For the 10 by 20 pin, north with {100, 7} puts the top
// at 20 + 100 = 120 and moves the other sides out by 7. A larger value wins: 30 against {10, 0}
// grows every side by 30.
TEST(KeepoutCutter, GrowsByValueOrReachesInItsDirection) {
  const box_typ pin(0, 0, 10, 20);
  struct row {
    const char* name;
    int32_t v;
    cut_direction direction;
    cut_reach reach;
    const char* expected;
  } rows[] = {
      {"no direction grows all round", 5, d::none, {100, 100}, "-5,-5 15,25"},
      {"north: length above, clearance elsewhere", 5, d::north, {100, 7}, "-7,-7 17,120"},
      {"south", 5, d::south, {100, 7}, "-7,-100 17,27"},
      {"east", 5, d::east, {100, 7}, "-7,-7 110,27"},
      {"west", 5, d::west, {100, 7}, "-100,-7 17,27"},
      {"value raises a short reach", 30, d::north, {10, 0}, "-30,-30 40,50"},
      {"up cuts by the clearance all round", 5, d::up, {100, 7}, "-7,-7 17,27"},
  };
  for (const row& r : rows) {
    // cutter_box() can raise the reach it is handed, so each row passes a scratch copy.
    cut_reach reach = r.reach;
    EXPECT_EQ(text(cutter_box(pin, r.v, r.direction, reach)), r.expected) << r.name;
  }
}

TEST(KeepoutCutter, ReachOnlyGrowsFromLayerToLayer) {
  const box_typ pin(0, 0, 10, 10);
  cut_reach reach{0, 0};
  // Called for what it leaves in reach; the returned box is dropped. With a fresh {0, 0} the next
  // call would grow the pin by only 5.
  cutter_box(pin, 40, d::east, reach);  // a wide clearance on the first layer
  EXPECT_EQ(text(cutter_box(pin, 5, d::east, reach)), "-40,-40 50,50");
}

// On this six-layer board a negative shift moves only the first layer and a positive one only the
// last: 3 - 2 gives 1..3, while 3 + 6 = 9 is held to 6.
TEST(KeepoutCutter, LayerShiftAndToEdgeLayersStayOnTheBoard) {
  struct row {
    int first, last, shift, up, down;
    int want_first, want_last;
  } rows[] = {
      {3, 3, -2, 0, 0, 1, 3},  // up two layers from layer 3
      {3, 3, 6, 0, 0, 3, 6},   // down with no count: to the last layer
      {2, 2, -5, 0, 0, 1, 2},  // never above layer 1
      {4, 4, 0, 0, 0, 4, 4},
      {3, 4, 0, 1, 1, 2, 5},   // to-edge layer numbers widen both ends
      {3, 4, 1, 0, 9, 3, 6},
  };
  for (const row& r : rows) {
    const cut_layer_range got = cutter_layers(r.first, r.last, r.shift, 6, r.up, r.down);
    EXPECT_EQ(got.first, r.want_first) << r.first << ".." << r.last << " shift " << r.shift;
    EXPECT_EQ(got.last, r.want_last) << r.first << ".." << r.last << " shift " << r.shift;
  }
}

// Every point of the keepout outside the opening (grown by one) stays
// covered, and no piece reaches into the opening.
void expect_cut(const box_typ& shape, const box_typ& cutter, const std::vector<box_typ>& pieces,
                const char* name) {
  // An empty result skips this loop, so only the point scan below can catch a keepout wrongly
  // dropped.
  for (const box_typ& p : pieces) {
    EXPECT_TRUE(p.xlo >= shape.xlo && p.xhi <= shape.xhi && p.ylo >= shape.ylo && p.yhi <= shape.yhi)
        << name << ": piece " << text(p) << " leaves the keepout";
    EXPECT_FALSE(p.meets(cutter)) << name << ": piece " << text(p) << " reaches the opening";
  }
  // For the cutter 10,10 20,20 this is 9,9 21,21: the point 8,15 must stay covered, while 9,15 may
  // be lost.
  const box_typ hole(cutter.xlo - 1, cutter.ylo - 1, cutter.xhi + 1, cutter.yhi + 1);
  for (int32_t x = shape.xlo; x <= shape.xhi; ++x)
    for (int32_t y = shape.ylo; y <= shape.yhi; ++y) {
      const bool outside = x < hole.xlo || x > hole.xhi || y < hole.ylo || y > hole.yhi;
      if (!outside) continue;
      bool covered = false;
      for (const box_typ& p : pieces) covered = covered || p.contains(x, y);
      EXPECT_TRUE(covered) << name << ": lost " << x << "," << y;
    }
}

// The count follows the sides where keepout remains. The corner cutter runs past the right and top
// edges, leaving two pieces; the channel runs past the top only, leaving three.
TEST(KeepoutCut, LeavesTheKeepoutClearOfTheOpening) {
  const box_typ shape(0, 0, 40, 30);
  struct row {
    const char* name;
    box_typ cutter;
    size_t pieces;
  } rows[] = {
      {"hole in the middle", {10, 10, 20, 20}, 4},
      {"corner", {30, 20, 50, 40}, 2},
      {"channel to the top edge", {15, 10, 20, 40}, 3},
      {"right across", {-5, 10, 45, 12}, 2},
      {"covers all", {-1, -1, 41, 31}, 0},
      {"one unit outside still trims the edge", {41, 10, 50, 20}, 3},
  };
  for (const row& r : rows) {
    const std::vector<box_typ> pieces = rectangle_minus_cutter(shape, r.cutter);
    EXPECT_EQ(pieces.size(), r.pieces) << r.name;
    expect_cut(shape, r.cutter, pieces, r.name);
  }
  // At 42 the cutter is two units past the right edge at 40, so the keepout comes back whole; at
  // 41 it was still trimmed.
  const std::vector<box_typ> missed = rectangle_minus_cutter(shape, {42, 0, 50, 30});
  ASSERT_EQ(missed.size(), 1u);
  EXPECT_TRUE(missed[0].sameBox(shape));
}

// The centre is 50,50. A copy centred straight above or below it counts as east, one straight left
// or right as north, and one exactly on it as south-east.
TEST(KeepoutChannel, QuadrantAroundTheGroupCentre) {
  const box_typ k(0, 0, 100, 100);
  struct row {
    box_typ copy;
    cut_quadrant want;
  } rows[] = {
      {{60, 60, 70, 70}, cut_quadrant::north_east},
      {{45, 70, 55, 80}, cut_quadrant::north_east},  // straight above
      {{70, 45, 80, 55}, cut_quadrant::north_east},  // straight right
      {{20, 45, 30, 55}, cut_quadrant::north_west},  // straight left
      {{20, 60, 30, 70}, cut_quadrant::north_west},
      {{20, 20, 30, 30}, cut_quadrant::south_west},
      {{45, 20, 55, 30}, cut_quadrant::south_east},  // straight below
      {{70, 20, 80, 30}, cut_quadrant::south_east},
      {{45, 45, 55, 55}, cut_quadrant::south_east},  // on the centre
      {{90, 60, 100, 70}, cut_quadrant::none},       // touches k's edge
  };
  for (const row& r : rows) EXPECT_EQ(copy_quadrant(r.copy, k), r.want) << text(r.copy);
}

// Gaps run to the two edges the quadrant faces. For 80,20 89,40 they are 100 - 89 = 11 east and 20
// south, so east comes first.
TEST(KeepoutChannel, DirectionFollowsTheNearerEdgeOfTheQuadrant) {
  const box_typ k(0, 0, 100, 100);
  struct row {
    box_typ copy;
    cut_direction first, alternative;
  } rows[] = {
      {{60, 80, 70, 90}, d::north, d::east},
      {{80, 60, 90, 70}, d::east, d::north},
      {{60, 60, 70, 70}, d::north, d::east},  // equal gaps: north
      {{10, 60, 20, 70}, d::west, d::north},
      {{30, 30, 40, 40}, d::south, d::west},  // equal gaps: south
      {{60, 30, 70, 40}, d::south, d::east},  // equal gaps in the south-east: south
      {{80, 20, 89, 40}, d::east, d::south},
  };
  for (const row& r : rows) {
    const channel_choice c = channel_directions(r.copy, k, copy_quadrant(r.copy, k));
    EXPECT_EQ(c.first, r.first) << text(r.copy);
    EXPECT_EQ(c.alternative, r.alternative) << text(r.copy);
  }
}

TEST(KeepoutChannel, LowerPinTurnsAsideWhenTheUpperBlocksItsWay) {
  const box_typ k(0, 0, 100, 100);
  // Lower also prefers north, with a gap of 26 against 36 to the east. That channel would cross
  // upper at y 80 to 84, while the east one stays within y 70 to 74.
  const box_typ upper(60, 80, 64, 84), lower(60, 70, 64, 74);  // different nets
  const std::vector<box_typ> copies = {upper, lower};
  // Builds the blocking test for one pin. Its own box is skipped, since a channel starting at the
  // pin would otherwise meet it and look shut.
  auto blocked_for = [&](const box_typ& self) {
    return [&copies, self](const box_typ& channel) {
      for (const box_typ& other : copies)
        if (!other.sameBox(self) && other.meets(channel)) return true;
      return false;
    };
  };
  EXPECT_EQ(choose_channel(upper, k, copy_quadrant(upper, k), blocked_for(upper)), d::north);
  EXPECT_EQ(choose_channel(lower, k, copy_quadrant(lower, k), blocked_for(lower)), d::east);
  // With both ways shut the first choice stands.
  EXPECT_EQ(choose_channel(lower, k, copy_quadrant(lower, k), [](const box_typ&) { return true; }), d::north);
}

TEST(KeepoutChannel, WidenedAcrossToTheWireWidth) {
  EXPECT_EQ(text(widen_channel({10, 10, 20, 100}, d::north, 25)), "2,10 28,100");  // 15 short: 8 a side
  // An east channel widens in y only: a height of 4 is 6 short of 10, so each side gains 3.
  EXPECT_EQ(text(widen_channel({10, 10, 100, 14}, d::east, 10)), "10,7 100,17");
  // Already 30 wide, so it is not narrowed to 25.
  EXPECT_EQ(text(widen_channel({10, 10, 40, 100}, d::south, 25)), "10,10 40,100");
}

TEST(KeepoutExits, RestrictedPinsGetOneCopyPerAllowedExit) {
  struct row {
    int mask;
    bool restricted;
  } masks[] = {{0, false}, {63, false}, {15, false}, {9, true}, {17, true}, {48, true}};
  // A mask of 0 counts as unrestricted, not as no exits allowed.
  for (const row& r : masks) EXPECT_EQ(exit_mask_restricted(r.mask), r.restricted) << r.mask;

  const box_typ k(0, 0, 100, 100), pin(40, 40, 50, 50);
  // Each copy stretches the pin to one edge of k, and top comes before left whatever the order in
  // the mask expression.
  const std::vector<box_typ> copies = exit_copies(pin, exit_mask::kLeft | exit_mask::kTop, true, k);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(text(copies[0]), "40,40 50,100");
  EXPECT_EQ(text(copies[1]), "0,40 50,50");
  // The same mask with the third argument false gives the pin back once, unstretched.
  const std::vector<box_typ> unwired = exit_copies(pin, exit_mask::kLeft | exit_mask::kTop, false, k);
  ASSERT_EQ(unwired.size(), 1u);
  EXPECT_TRUE(unwired[0].sameBox(pin));
}

}  // namespace
