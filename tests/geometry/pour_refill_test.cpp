/*
 * Checks that refilling a pour leaves the right pieces of copper, and that the refill reports
 * which pins and wires of the net those pieces join. Table tests run refill_pour on one 1000 by
 * 400 rectangle and compare piece counts and anchor groups. Others measure the clearance, grow
 * single shapes, and compare pour_refill_memory with a full refill over a sequence of changes. The
 * last tests cover the contact test beneath the grouping, both as rings_meet on two rings and as a
 * prebuilt ring_meet_index, which must agree.
 */
#include "geometry/pour_refill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "geometry/boolean/sla.h"

namespace {

// Corners run from (x1, y1) along the x axis first. The ring is left open: its last point joins
// back to the first by implication, which is why loops over a ring wrap their index.
sla_ring rect(int x1, int y1, int x2, int y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

// Shoelace sum, whose sign follows the ring's direction, so callers take the absolute value. The
// products are formed in double because 32-bit coordinates multiplied as integers could overflow.
double twice_area(const sla_ring& r) {
  double a = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const sla_point p = r[i], q = r[(i + 1) % r.size()];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return a;
}

// Projects p on the line through a and b and clamps the parameter t to 0..1, so a point beyond an
// end is measured to that end. When a equals b, len2 is 0 and t stays 0, giving the distance to a.
double point_segment_distance(sla_point p, sla_point a, sla_point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::fmax(0, std::fmin(1, t));
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Rounds to whole units before asking, so a probe may move by up to half a unit on each axis.
// Probes must keep more than that from the boundary they test. Any nonzero answer counts as
// covered.
bool inside(const sla_ring& r, double x, double y) {
  const sla_point p{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
  return pointInPolygon(p, static_cast<int>(r.size()), r.data()) != 0;
}

// Growing a shape may give several rings, so a point is covered as soon as one of them holds it.
bool inside_any(const std::vector<sla_ring>& rings, double x, double y) {
  for (const sla_ring& r : rings)
    if (inside(r, x, y)) return true;
  return false;
}

// A pour 1000 x 400 with a pin of its net near each end.
const sla_ring kPour = rect(0, 0, 1000, 400);
// The discs have radius 40, so the left pin spans x 110 to 190 and the right one 810 to 890, well
// away from the middle where the cases put their obstacles.
const pour_copper kLeftPin = pour_copper::disc({150, 200}, 40);
const pour_copper kRightPin = pour_copper::disc({850, 200}, 40);

// Another net's wire, 20 wide, asking a gap of 25.
pour_copper wire(sla_point a, sla_point b) { return pour_copper::segment(a, b, 10, 25); }

// One refill with its expected outcome. The group numbers are labels: the test compares which
// anchors share one, not the values, so {0, 1} also matches an answer of {1, 0}.
struct refill_case {
  std::string name;
  std::vector<pour_copper> others;
  std::vector<sla_ring> windows;
  std::vector<pour_copper> anchors;
  size_t pieces;                   // pieces kept
  std::vector<int> anchor_groups;  // -1 none; equal values: joined
};

TEST(PourRefill, PiecesAndWhatTheyJoin) {
  // The wires clear 10 + 25 = 35 units around their centre line. One ending at y 300 clears up to
  // 335 and leaves a neck of 65 below the edge at 400, while one ending at 370 clears up to 405
  // and parts the pour. The two pads leave an opening from y 180 to 220, which a gap of 20 on both
  // sides closes exactly. In the last case the strip spans x 465 to 535, and the own wire from 450
  // to 550 reaches copper on both sides.
  const std::vector<refill_case> cases = {
      {"no other copper: one piece joins both pins", {}, {}, {kLeftPin, kRightPin}, 1, {0, 0}},
      {"a wire across the pour splits it; each pin keeps its own piece",
       {wire({500, -100}, {500, 500})}, {}, {kLeftPin, kRightPin}, 2, {0, 1}},
      {"a wire stopping short of the edge: the copper goes round its end",
       {wire({500, -100}, {500, 300})}, {}, {kLeftPin, kRightPin}, 1, {0, 0}},
      {"a wire ending within its gap of the edge still splits the pour",
       {wire({500, -100}, {500, 370})}, {}, {kLeftPin, kRightPin}, 2, {0, 1}},
      {"a diagonal wire splits it too", {wire({300, -50}, {700, 450})}, {}, {kLeftPin, kRightPin}, 2, {0, 1}},
      {"the piece no pin of the net reaches is dropped", {wire({500, -100}, {500, 500})}, {}, {kRightPin}, 1, {0}},
      {"an island between two wires reaching no pin is dropped",
       {wire({400, -100}, {400, 500}), wire({600, -100}, {600, 500})}, {}, {kLeftPin, kRightPin}, 2, {0, 1}},
      {"a via of the net in the island keeps it",
       {wire({400, -100}, {400, 500}), wire({600, -100}, {600, 500})}, {},
       {kLeftPin, kRightPin, pour_copper::disc({500, 200}, 20)}, 3, {0, 1, 2}},
      {"another net's pad grown by its gap closes the neck it sits in",
       {pour_copper::polygon(rect(480, -50, 520, 180), 20), pour_copper::polygon(rect(480, 220, 520, 450), 20)}, {},
       {kLeftPin, kRightPin}, 2, {0, 1}},
      {"the same pads without a gap leave the neck open",
       {pour_copper::polygon(rect(480, -50, 520, 180), 0), pour_copper::polygon(rect(480, 220, 520, 450), 0)}, {},
       {kLeftPin, kRightPin}, 1, {0, 0}},
      {"a window across the pour cuts it", {}, {rect(450, -10, 550, 410)}, {kLeftPin, kRightPin}, 2, {0, 1}},
      {"a pin outside the pour reaches nothing",
       {}, {}, {kLeftPin, pour_copper::disc({1200, 200}, 40)}, 1, {0, -1}},
      {"own copper touching both pieces joins them",
       {wire({500, -100}, {500, 300}), wire({500, 340}, {500, 500})}, {},
       {kLeftPin, kRightPin, pour_copper::segment({450, 320}, {550, 320}, 5)}, 2, {0, 0, 0}},
  };
  for (const refill_case& c : cases) {
    SCOPED_TRACE(c.name);
    const pour_refill_result r = refill_pour({kPour}, c.windows, c.others, c.anchors);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.pieces.size(), c.pieces);
    // Fatal on a mismatch, because the loops below index both vectors by the same i.
    ASSERT_EQ(r.anchor_group.size(), c.anchor_groups.size());
    for (size_t i = 0; i < c.anchor_groups.size(); ++i)
      for (size_t j = 0; j < c.anchor_groups.size(); ++j) {
        // An anchor expected to reach nothing must say -1. It has no group to compare, so the pair
        // is skipped.
        if (c.anchor_groups[i] < 0) {
          EXPECT_EQ(r.anchor_group[i], -1) << "anchor " << i;
          continue;
        }
        EXPECT_GE(r.anchor_group[i], 0) << "anchor " << i;
        // Pairs are compared only when both anchors are expected to reach copper. Equality must
        // hold in both directions: joined anchors share a number and parted ones differ.
        if (c.anchor_groups[j] >= 0) {
          EXPECT_EQ(r.anchor_group[i] == r.anchor_group[j], c.anchor_groups[i] == c.anchor_groups[j])
              << "anchors " << i << " and " << j;
        }
      }
  }
}

// The remembered refill after each change of a routing pass's kind, the
// copper moving to and fro as a pass moves it: the pour's own copper alone,
// another net's, a gap, the pour itself.  Each answer is the full refill's,
// piece for piece and vertex for vertex, however little the memory keeps.
TEST(PourRefill, RememberedRefillsAnswerAsTheFullRefill) {
  // One step of the sequence. The area is part of the state because a step may change the pour as
  // well as the copper around it.
  struct state {
    std::string change;
    sla_ring area;
    std::vector<pour_copper> others;
    std::vector<pour_copper> anchors;
  };
  const pour_copper across = wire({500, -100}, {500, 500}), short_of = wire({500, -100}, {500, 300});
  // Runs from the left pin's centre to x 480, which lies inside the strip from 465 to 535 that the
  // crossing wire clears, so it does not reach the right-hand piece.
  const pour_copper own_wire = pour_copper::segment({150, 200}, {480, 320}, 5);
  // Neighbouring states differ in few inputs, so an answer kept too long shows up at the next
  // step. The wider gap clears 10 + 120 = 130 units, taking the wire's end from y 300 to 430, past
  // the pour's edge. With the pour shrunk to 700, the right pin, which starts at x 810, lies
  // outside it.
  const std::vector<state> states = {
      {"start: a wire short of the edge", kPour, {short_of}, {kLeftPin, kRightPin}},
      {"own wire added", kPour, {short_of}, {kLeftPin, kRightPin, own_wire}},
      {"own wire removed again", kPour, {short_of}, {kLeftPin, kRightPin}},
      {"the other net's wire reaches across", kPour, {across}, {kLeftPin, kRightPin}},
      {"own wire joins the parted pieces' neighbour", kPour, {across}, {kLeftPin, kRightPin, own_wire}},
      {"the other wire short again, own wire kept", kPour, {short_of}, {kLeftPin, kRightPin, own_wire}},
      {"the other wire asks a wider gap", kPour, {pour_copper::segment({500, -100}, {500, 300}, 10, 120)},
       {kLeftPin, kRightPin, own_wire}},
      {"an own pin moved", kPour, {pour_copper::segment({500, -100}, {500, 300}, 10, 120)},
       {kLeftPin, pour_copper::disc({900, 100}, 40), own_wire}},
      {"the pour shrunk", rect(0, 0, 700, 400), {short_of}, {kLeftPin, kRightPin, own_wire}},
      {"back to the start", kPour, {short_of}, {kLeftPin, kRightPin}},
      {"a pad of another net in the neck", kPour,
       {short_of, pour_copper::polygon(rect(480, 330, 520, 450), 20)}, {kLeftPin, kRightPin}},
  };
  // Turns rings into plain pairs, which gtest can compare and print without operators on
  // sla_point. Order is preserved, so a ring starting at another vertex counts as different.
  const auto points = [](const std::vector<sla_ring>& rings) {
    std::vector<std::vector<std::pair<int32_t, int32_t>>> out;
    for (const sla_ring& r : rings) {
      out.emplace_back();
      for (sla_point p : r) out.back().emplace_back(p.x, p.y);
    }
    return out;
  };
  struct keeping {
    size_t answers, cuts;
  };
  // The smaller sizes force the memory to give up entries while the states still alternate, and
  // the answers must not depend on that.
  for (const keeping k : {keeping{24, 8}, keeping{2, 1}, keeping{1, 1}}) {
    // One memory serves both rounds, so the second round meets states it has already answered,
    // starting from whatever the last state of the first round left behind.
    pour_refill_memory memory(k.answers, k.cuts);
    for (int round = 0; round < 2; ++round)
      for (const state& st : states) {
        SCOPED_TRACE(testing::Message() << "keeping " << k.answers << "/" << k.cuts << ", round " << round << ": "
                                        << st.change);
        // The memory's refill takes no windows, so the full refill gets an empty list to make the
        // two comparable.
        const pour_refill_result full = refill_pour({st.area}, {}, st.others, st.anchors);
        const pour_refill_result kept = memory.refill({st.area}, st.others, st.anchors);
        ASSERT_TRUE(full.ok);
        EXPECT_EQ(kept.ok, full.ok);
        EXPECT_EQ(points(kept.pieces), points(full.pieces));
        EXPECT_EQ(kept.piece_group, full.piece_group);
        EXPECT_EQ(kept.anchor_group, full.anchor_group);
      }
  }
}

TEST(PourRefill, AnAreaGivenInAbuttingPartsIsOnePour) {
  // A pour reaches the refill as the pieces it was cut into (windows out).
  const std::vector<sla_ring> halves = {rect(0, 0, 500, 400), rect(500, 0, 1000, 400)};
  // The halves share the side x = 500. Were they filled separately, the seam would leave two
  // pieces and two groups.
  const pour_refill_result whole = refill_pour(halves, {}, {}, {kLeftPin, kRightPin});
  ASSERT_TRUE(whole.ok);
  EXPECT_EQ(whole.pieces.size(), 1u);
  EXPECT_EQ(whole.anchor_group, (std::vector<int>{0, 0}));
  // The wire runs exactly along the seam, so the split must come from its clearance and give two
  // pieces, not slivers beside the join.
  const pour_refill_result cut = refill_pour(halves, {}, {wire({500, -100}, {500, 500})}, {kLeftPin, kRightPin});
  ASSERT_TRUE(cut.ok);
  EXPECT_EQ(cut.pieces.size(), 2u);
  EXPECT_NE(cut.anchor_group[0], cut.anchor_group[1]);
}

TEST(PourRefill, CopperKeepsTheGapAndNoMore) {
  // A wire 20 wide asking 25 across the middle: every kept corner stays 35
  // from its centre line, and the strip taken is not much wider than 70.
  const sla_point a{500, -100}, b{500, 500};
  const pour_refill_result r = refill_pour({kPour}, {}, {wire(a, b)}, {kLeftPin, kRightPin});
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.pieces.size(), 2u);
  double area = 0;
  for (const sla_ring& piece : r.pieces) {
    // The direction of the returned rings is not assumed, hence the absolute value.
    area += std::fabs(twice_area(piece)) / 2;
    for (sla_point p : piece) EXPECT_GE(point_segment_distance(p, a, b), 35.0) << p.x << "," << p.y;
  }
  // The wire overshoots the pour by 100 at both ends, so its round ends stay outside and the strip
  // is a plain 70 by 400, or 28000. The upper bound of 30000 leaves 5 units of width for rounding
  // outwards.
  const double taken = 1000.0 * 400 - area;
  EXPECT_GE(taken, 70.0 * 400);
  EXPECT_LE(taken, 75.0 * 400);
}

TEST(PourRefill, GrownCopperCoversEveryPointWithinTheGrowth) {
  // Points just inside and just outside the growth, all round: the square's
  // corners grow round, the disc grows by the same amount everywhere.
  struct grow_case {
    std::string name;
    pour_copper copper;
    int32_t grow;
    std::vector<std::pair<double, double>> covered, clear;
  };
  // Diagonal probes at distance 49 and 53, to be tested against a reach of 50. After rounding,
  // 34.6 becomes 35 and lies 49.5 away, and 37.5 becomes 37 and lies 52.3 away, so both stay on
  // their intended side.
  const double d = 49.0 / std::sqrt(2.0), e = 53.0 / std::sqrt(2.0);
  const std::vector<grow_case> cases = {
      {"square grown by 50", pour_copper::polygon(rect(0, 0, 100, 100)), 50,
       {{50, 50}, {-49, 50}, {149, 50}, {50, 149}, {-d, -d}, {100 + d, 100 + d}},
       {{-53, 50}, {153, 50}, {50, -53}, {-e, -e}, {100 + e, -e}}},
      {"disc of 30 grown by 20", pour_copper::disc({0, 0}, 30), 20,
       {{49, 0}, {0, -49}, {-d, d}, {d, d}},
       {{53, 0}, {0, 53}, {-e, -e}}},
      {"wire of half width 10 grown by 15", pour_copper::segment({0, 0}, {200, 0}, 10), 15,
       {{100, 24}, {-24, 0}, {224, 0}, {200 + 24 / std::sqrt(2.0), 24 / std::sqrt(2.0)}},
       {{100, 28}, {-28, 0}, {200 + 28 / std::sqrt(2.0), 28 / std::sqrt(2.0)}}},
  };
  for (const grow_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<sla_ring> rings;
    grown_copper_rings(c.copper, c.grow, rings);
    for (auto [x, y] : c.covered) EXPECT_TRUE(inside_any(rings, x, y)) << x << "," << y;
    for (auto [x, y] : c.clear) EXPECT_FALSE(inside_any(rings, x, y)) << x << "," << y;
  }
}

TEST(PourRefill, RingsMeetWhenTheyShareAreaOrTouch) {
  struct meet_case {
    std::string name;
    sla_ring a, b;
    bool meet;
  };
  // Touching counts as meeting, since copper that touches conducts. In the last row the triangle's
  // slanted side is x + y = 100 while the square's nearest corner sums to 120, so comparing boxes
  // alone would answer wrongly.
  const std::vector<meet_case> cases = {
      {"overlapping", rect(0, 0, 10, 10), rect(5, 5, 15, 15), true},
      {"sharing a side", rect(0, 0, 10, 10), rect(10, 2, 20, 8), true},
      {"touching at a corner", rect(0, 0, 10, 10), rect(10, 10, 20, 20), true},
      {"one inside the other", rect(0, 0, 100, 100), rect(40, 40, 60, 60), true},
      {"crossing without a corner inside", rect(0, 40, 100, 60), rect(40, 0, 60, 100), true},
      {"apart", rect(0, 0, 10, 10), rect(11, 0, 20, 10), false},
      {"boxes overlap, shapes apart", {{0, 0}, {100, 0}, {0, 100}}, rect(60, 60, 100, 100), false},
  };
  for (const meet_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rings_meet(c.a, c.b), c.meet);
    // Meeting is symmetric, so the rings are also tried swapped, and the index is built from
    // either one.
    EXPECT_EQ(rings_meet(c.b, c.a), c.meet);
    EXPECT_EQ(ring_meet_index(c.a).meets(c.b), c.meet);
    EXPECT_EQ(ring_meet_index(c.b).meets(c.a), c.meet);
  }
}

// A comb of many teeth, as a refilled pour is between rows of pads: each
// tooth 10 wide, the gaps 10 wide, the spine along the bottom.  Its edges
// spread over many bands of the index.
sla_ring comb(int teeth) {
  // Walks the spine's bottom edge to the right, then returns over the teeth from right to left.
  // Tooth t covers x 20t to 20t + 10 and ends at y 200 + t, so the tops all lie at different
  // heights.
  sla_ring r{{0, 0}, {20 * teeth - 10, 0}};
  for (int t = teeth - 1; t >= 0; --t) {
    const int x = 20 * t;
    r.push_back({x + 10, 200 + t});
    r.push_back({x, 200 + t});
    // Drops to the spine's top at y 20 and crosses the gap to the next tooth. The leftmost tooth
    // needs no such step, as the ring closes from (0, 200) to (0, 0).
    if (t > 0) r.push_back({x, 20}), r.push_back({x - 10, 20});
  }
  return r;
}

TEST(PourRefill, AnIndexedRingMeetsWhatTheRingMeets) {
  const sla_ring big = comb(40);
  // Forty teeth give 2 + 40 * 2 + 39 * 2 = 160 corners.
  ASSERT_GE(big.size(), 100u);
  const ring_meet_index index(big);
  struct meet_case {
    std::string name;
    sla_ring small;
    bool meet;
  };
  // Tooth 10 spans x 200 to 210 and ends at y 210, and the gap to its right runs to 220. The rows
  // sit one unit or less from these edges where the answer changes. The last two rows are rings of
  // two points, which must work as bare segments.
  const std::vector<meet_case> cases = {
      {"inside a tooth", rect(202, 100, 208, 110), true},
      {"in a gap between teeth", rect(212, 100, 218, 110), false},
      {"touching a tooth's side", rect(210, 100, 218, 110), true},
      {"across a tooth, no corner inside either", rect(212, 100, 238, 104), true},
      {"sitting on the spine in a gap", rect(592, 20, 598, 30), true},
      {"under the spine, touching it", rect(100, -10, 110, 0), true},
      {"below the spine", rect(100, -20, 110, -1), false},
      {"over a tooth's end, a unit apart", rect(200, 211, 210, 220), false},
      {"holding the whole comb", rect(-5, -5, 900, 300), true},
      {"right of the comb", rect(800, 0, 810, 10), false},
      {"a segment's ring across many teeth", {{-5, 150}, {900, 160}}, true},
      {"a segment's ring in a gap", {{215, 30}, {215, 190}}, false},
  };
  for (const meet_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rings_meet(c.small, big), c.meet);
    EXPECT_EQ(index.meets(c.small), c.meet);
  }
}

}  // namespace
