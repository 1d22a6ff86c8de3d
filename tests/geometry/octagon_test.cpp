#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "geometry/octagon.h"
#include "support/capture.h"

namespace {

// An octagon over the box (x0, y0)-(x1, y1) in design units, diagonals at
// the box corners (loose).
octagon_bounds box_octagon(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  octagon_bounds o;
  o.xlo = 2 * x0, o.xhi = 2 * x1, o.ylo = 2 * y0, o.yhi = 2 * y1;
  o.alo = y0 - x1, o.ahi = y1 - x0;
  o.blo = x0 + y0, o.bhi = x1 + y1;
  return o;
}

// Membership of a doubled lattice point (X and Y of equal parity).
bool inside(const octagon_bounds& o, int X, int Y) {
  if (X < o.xlo || X > o.xhi || Y < o.ylo || Y > o.yhi) return false;
  int a = (Y - X) / 2, b = (X + Y) / 2;
  return a >= o.alo && a <= o.ahi && b >= o.blo && b <= o.bhi;
}

struct clip_case {
  const char* name;
  bool (octagon_bounds::*op)(int32_t);
  // Whether the doubled point lies inside the new bound v.
  std::function<bool(int X, int Y, int32_t v)> keeps;
};

const clip_case kClips[] = {
    {"raiseXlo", &octagon_bounds::raiseXlo, [](int X, int, int32_t v) { return X >= v; }},
    {"raiseYlo", &octagon_bounds::raiseYlo, [](int, int Y, int32_t v) { return Y >= v; }},
    {"lowerXhi", &octagon_bounds::lowerXhi, [](int X, int, int32_t v) { return X <= v; }},
    {"lowerYhi", &octagon_bounds::lowerYhi, [](int, int Y, int32_t v) { return Y <= v; }},
    {"raiseAlo", &octagon_bounds::raiseAlo, [](int X, int Y, int32_t v) { return (Y - X) / 2 >= v; }},
    {"raiseBlo", &octagon_bounds::raiseBlo, [](int X, int Y, int32_t v) { return (X + Y) / 2 >= v; }},
    {"lowerAhi", &octagon_bounds::lowerAhi, [](int X, int Y, int32_t v) { return (Y - X) / 2 <= v; }},
    {"lowerBhi", &octagon_bounds::lowerBhi, [](int X, int Y, int32_t v) { return (X + Y) / 2 <= v; }},
};

TEST(OctagonBounds, RaiseXloLeavesTightOrEmptiesAlone) {
  octagon_bounds o = box_octagon(0, 0, 10, 10);
  octagon_bounds before = o;
  EXPECT_FALSE(o.raiseXlo(0));
  EXPECT_FALSE(o.raiseXlo(-4));
  EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0);
  // Past xhi: xlo takes the value, the region is empty, nothing else moves.
  EXPECT_TRUE(o.raiseXlo(30));
  EXPECT_EQ(o.xlo, 30);
  octagon_bounds expected = before;
  expected.xlo = 30;
  EXPECT_EQ(std::memcmp(&o, &expected, sizeof o), 0);
}

TEST(OctagonBounds, RaiseXloTightensDiagonalsWithArithmeticShifts) {
  // Square 0..10 with corners cut far out: raising xlo past the cut points
  // tightens blo and ahi to the rounded halves.
  struct row {
    int32_t v;  // doubled
    int32_t blo, ahi;
  } rows[] = {
      {7, ((0 + 1) >> 1) + (7 >> 1), ((1 - 7) >> 1) + (20 >> 1)},   // odd operand
      {8, ((0 + 1) >> 1) + (8 >> 1), ((1 - 8) >> 1) + (20 >> 1)},   // even operand
      {-12, -10, 20},                                                 // not tighter: nothing moves
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.v);
    octagon_bounds o = box_octagon(-5, 0, 10, 10);
    o.blo = -10, o.ahi = 20;  // loose diagonals
    o.raiseXlo(r.v);
    EXPECT_EQ(o.blo, r.blo);
    EXPECT_EQ(o.ahi, r.ahi);
  }
}

// Clipping never loses a lattice point of the old region that satisfies the
// new bound, and never keeps one that does not.
TEST(OctagonBounds, ClippingKeepsExactlyTheRegionInsideTheNewBound) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> coord(-12, 12);
  for (int trial = 0; trial < 400; ++trial) {
    int x0 = coord(rng), x1 = coord(rng), y0 = coord(rng), y1 = coord(rng);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    octagon_bounds o = box_octagon(x0, y0, x1, y1);
    for (int step = 0; step < 4; ++step) {
      const clip_case& c = kClips[rng() % 8];
      int32_t v = coord(rng) * (c.name[5] == 'X' || c.name[5] == 'Y' ? 2 : 1) + static_cast<int32_t>(rng() % 2);
      octagon_bounds old = o;
      bool empty = (o.*c.op)(v);
      for (int X = -60; X <= 60; ++X)
        for (int Y = -60; Y <= 60; ++Y) {
          if ((X - Y) % 2) continue;
          bool expected = inside(old, X, Y) && c.keeps(X, Y, v);
          bool got = !empty && inside(o, X, Y);
          ASSERT_EQ(got, expected) << c.name << " v=" << v << " at " << X << "," << Y << " trial " << trial;
        }
      if (empty) break;
    }
  }
}

TEST(OctagonBounds, ExtendedClippingKeepsOldReachBeyondTheTolerance) {
  octagon_bounds_ext o;
  static_cast<octagon_bounds&>(o) = box_octagon(0, 0, 10, 10);
  o.setExtension(octagon_bounds_ext::XLO, 2);  // extended xlo = -2
  o.ext |= 0xABC00000u;                        // bits 20-31 belong to the carrier
  octagon_bounds_ext before = o;
  // xlo (0) is already at least v (0) and the old extended bound (-2) is at
  // least v - t (-3): nothing changes.
  EXPECT_FALSE(o.raiseXloExt(0, 3));
  EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0);
  // With no tolerance the extended bound rises to v; xlo stays.
  EXPECT_FALSE(o.raiseXloExt(0, 0));
  EXPECT_EQ(o.xlo, 0);
  EXPECT_EQ(o.extension(octagon_bounds_ext::XLO), 0);
  EXPECT_EQ(o.ext & 0xFFF00000u, 0xABC00000u);
}

TEST(OctagonBounds, ExtensionsAreClampedToTheirFields) {
  octagon_bounds_ext o;
  static_cast<octagon_bounds&>(o) = box_octagon(0, 0, 100, 100);
  // Raise xlo to 40 with a tolerance of 30: the extended bound is 10, an
  // extension of 30, stored as 4.
  EXPECT_FALSE(o.raiseXloExt(40, 30));
  EXPECT_EQ(o.xlo, 40);
  EXPECT_EQ(o.extension(octagon_bounds_ext::XLO), 4);
  octagon_bounds_ext d;
  static_cast<octagon_bounds&>(d) = box_octagon(0, 0, 100, 100);
  EXPECT_FALSE(d.raiseAloExt(-50, 20));
  EXPECT_EQ(d.alo, -50);
  EXPECT_EQ(d.extension(octagon_bounds_ext::ALO), 3);
  // Every extension stays inside its field.
  for (int b = 0; b < 8; ++b) EXPECT_LE(d.extension(b), b < 4 ? 4 : 3);
}

TEST(OctagonBounds, ExtendedClippingTightensLikeThePlainOne) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-12, 12);
  using plain_op = bool (octagon_bounds::*)(int32_t);
  using ext_op = bool (octagon_bounds_ext::*)(int32_t, int32_t);
  const plain_op plain[8] = {&octagon_bounds::raiseXlo, &octagon_bounds::raiseYlo, &octagon_bounds::lowerXhi,
                             &octagon_bounds::lowerYhi, &octagon_bounds::raiseAlo, &octagon_bounds::raiseBlo,
                             &octagon_bounds::lowerAhi, &octagon_bounds::lowerBhi};
  const ext_op ext[8] = {&octagon_bounds_ext::raiseXloExt, &octagon_bounds_ext::raiseYloExt,
                         &octagon_bounds_ext::lowerXhiExt, &octagon_bounds_ext::lowerYhiExt,
                         &octagon_bounds_ext::raiseAloExt, &octagon_bounds_ext::raiseBloExt,
                         &octagon_bounds_ext::lowerAhiExt, &octagon_bounds_ext::lowerBhiExt};
  for (int trial = 0; trial < 2000; ++trial) {
    int x0 = coord(rng), x1 = coord(rng), y0 = coord(rng), y1 = coord(rng);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    octagon_bounds p = box_octagon(x0, y0, x1, y1);
    octagon_bounds_ext e;
    static_cast<octagon_bounds&>(e) = p;
    int k = static_cast<int>(rng() % 8);
    int32_t v = coord(rng);
    bool plain_empty = (p.*plain[k])(v);
    bool ext_empty = (e.*ext[k])(v, 0);
    // With no tolerance and no old extensions the tight bounds agree.
    ASSERT_EQ(plain_empty, ext_empty) << k << " " << v;
    ASSERT_EQ(std::memcmp(&p, static_cast<octagon_bounds*>(&e), sizeof p), 0) << k << " " << v;
    for (int b = 0; b < 8; ++b) ASSERT_GE(e.extension(b), 0);
  }
}

TEST(OctagonBounds, SideMidpointsOfABox) {
  octagon_bounds o = box_octagon(0, 0, 10, 20);
  struct row {
    int side;
    double x, y;
  } rows[] = {{1, 5, 20}, {2, 5, 0}, {3, 10, 10}, {4, 0, 10}, {5, 10, 20}, {6, 0, 0}, {7, 10, 0}, {8, 0, 20}};
  for (const row& r : rows) {
    double x = -1, y = -1;
    o.sideMidpoint(r.side, x, y);
    EXPECT_DOUBLE_EQ(x, r.x) << r.side;
    EXPECT_DOUBLE_EQ(y, r.y) << r.side;
  }
  double x = 7, y = 9;
  o.sideMidpoint(9, x, y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
}

TEST(OctagonBounds, SideSpansAndSharedMidpoints) {
  octagon_bounds a = box_octagon(0, 0, 10, 10);
  int32_t lo, hi;
  a.sideSpan(1, lo, hi);  // N side from x 0 to 10, doubled
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 20);
  a.sideSpan(3, lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 20);
  // A neighbour above, overlapping the N side from x 4 to 16.
  octagon_bounds b = box_octagon(4, 10, 16, 30);
  double x, y;
  a.sharedSideMidpoint(b, 1, x, y);
  EXPECT_DOUBLE_EQ(x, 7);
  EXPECT_DOUBLE_EQ(y, 10);
  // A NE neighbour sharing the corner diagonal b = 20.
  octagon_bounds c = a;
  c.bhi = 15;
  octagon_bounds d = box_octagon(5, 5, 20, 20);
  d.blo = 15;
  c.sharedSideMidpoint(d, 5, x, y);
  EXPECT_DOUBLE_EQ(x + y, 15);
}

std::string line(const char* format, const char* degen, const char* normal, int value, double half) {
  char text[128];
  std::snprintf(text, sizeof text, format, degen, normal, value, half);
  return text;
}

TEST(OctagonBounds, DumpsMarkLooseAndDegenerateBounds) {
  const char* blank5 = "     ";
  const char* blank7 = "       ";
  octagon_bounds o = box_octagon(0, 0, 10, 10);
  {
    output_capture c;
    o.print();
    std::string out = c.out();
    // A box: its sides are whole, its corner diagonals have zero length.
    EXPECT_EQ(out.find(line("%s %s xloh %10d (xlo %11.1f)\n", blank5, blank7, 0, 0.0)), 0u) << out;
    EXPECT_NE(out.find(line("%s %s alo %10d\n", "DEGEN", blank7, -10, 0)), std::string::npos) << out;
  }
  o.blo = -5;  // passes below the SW corner: looser than xlo and ylo allow
  o.alo = -8;  // cuts the SE corner: tight
  {
    output_capture c;
    o.print();
    std::string out = c.out();
    EXPECT_NE(out.find(line("%s %s blo %10d\n", blank5, "!NORMAL", -5, 0)), std::string::npos) << out;
    EXPECT_NE(out.find(line("%s %s alo %10d\n", blank5, blank7, -8, 0)), std::string::npos) << out;
    // The S side now ends at the alo line, short of where alo meets blo.
    EXPECT_NE(out.find(line("%s %s yloh %10d (ylo %11.1f)\n", blank5, blank7, 0, 0.0)), std::string::npos) << out;
  }
  octagon_bounds_ext e;
  static_cast<octagon_bounds&>(e) = box_octagon(0, 0, 10, 10);
  e.setExtension(octagon_bounds_ext::XHI, 3);
  output_capture c;
  e.printExt();
  EXPECT_NE(c.out().find(" 3 xhihUT         23 (xhi        11.5)\n"), std::string::npos) << c.out();
}

}  // namespace
