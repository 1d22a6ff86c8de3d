// Transitions where a member wire's neck state changes, and necks spread
// over short normal runs.
#include <gtest/gtest.h>

#include <vector>

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/pairs/pair_necks.h"
#include "runtime/units.h"
#include "support/design_builder.h"

namespace {

using pts = std::vector<std::pair<int32_t, int32_t>>;

struct PairNecks : ::testing::Test {
  design_builder db{2};
  net_typ* net = db.net("P");
  net_typ* other = db.net("G");
  // A wire along the points; its segments in order.
  std::vector<shape_typ*> segments(const pts& points, int32_t width) {
    term_typ* a = design_builder::point(net, XYZ, points.front().first, points.front().second);
    term_typ* b = design_builder::point(net, XYZ, points.back().first, points.back().second);
    wire = db.wire(net, a, b, 1, width, points);
    std::vector<shape_typ*> out;
    for (shape_typ* s = wire->shape; s; s = s->next) out.push_back(s);
    return out;
  }
  wire_typ* wire = nullptr;
};

struct point {
  int32_t x, y;
};

TEST_F(PairNecks, TransitionsJoinNormalAndNeckSegments) {
  struct row {
    const char* what;
    pts normal, neck;
    bool neck_after;
    bool joined;
    point e, b;  // the first segment's new end, the second's new start
  } rows[] = {
      {"a turn: the normal segment's last width becomes the transition", {{0, 0}, {100, 0}}, {{100, 0}, {100, 50}},
       true, true, {96, 0}, {100, 0}},
      {"a neck before the normal segment", {{100, 0}, {100, 80}}, {{0, 0}, {100, 0}}, false, true, {100, 0},
       {100, 4}},
      {"a diagonal neck", {{0, 0}, {100, 0}}, {{100, 0}, {150, 50}}, true, true, {96, 0}, {100, 0}},
      {"parallel and offset: a 45-degree jog", {{0, 0}, {0, 100}}, {{3, 100}, {3, 200}}, true, true, {0, 100},
       {3, 103}},
      {"parallel before", {{0, 0}, {0, 100}}, {{3, -100}, {3, 0}}, false, true, {3, -3}, {0, 0}},
      {"the move stops at the segment's other end", {{0, 0}, {3, 0}}, {{3, 0}, {3, 50}}, true, true, {0, 0},
       {3, 0}},
      {"a turn back cannot be joined", {{0, 0}, {100, 0}}, {{100, 0}, {50, 0}}, true, false, {}, {}},
      {"two diagonals cannot be joined", {{0, 0}, {50, 50}}, {{50, 50}, {100, 100}}, true, false, {}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shape_typ* s = segments(r.normal, 4).front();
    shape_typ* t = segments(r.neck, 4).front();
    t->setTwoBitField(1);
    shape_typ* transition = dp_insert_neck_transition(s, t, r.neck_after);
    ASSERT_EQ(transition != nullptr, r.joined);
    if (!transition) continue;
    shape_typ* first = r.neck_after ? s : t;
    shape_typ* second = r.neck_after ? t : s;
    EXPECT_EQ(first->next, transition);
    EXPECT_EQ(transition->next, second);
    EXPECT_EQ(first->xsize, r.e.x);
    EXPECT_EQ(first->ysize, r.e.y);
    EXPECT_EQ(second->xpt, r.b.x);
    EXPECT_EQ(second->ypt, r.b.y);
    EXPECT_EQ(transition->xpt, r.e.x);
    EXPECT_EQ(transition->ypt, r.e.y);
    EXPECT_EQ(transition->xsize, r.b.x);
    EXPECT_EQ(transition->ysize, r.b.y);
    EXPECT_EQ(transition->twoBitField(), 1) << "the transition is necked";
    EXPECT_EQ(transition->diameter, 4);
    first->next = nullptr;  // the two test wires keep their own chains
    delete_shape(transition);
  }
}

TEST_F(PairNecks, ShortNormalRunsBetweenNecksAreNecked) {
  const int32_t saved = pseudo_inch;
  pseudo_inch = 1000;  // a fifth: 200
  struct row {
    int32_t run;
    bool necked;
  } rows[] = {{190, true}, {210, false}};
  for (const row& r : rows) {
    std::vector<shape_typ*> s = segments({{0, 0}, {100, 0}, {100, r.run}, {200, r.run}}, 8);
    ASSERT_EQ(s.size(), 3u);
    s[0]->setTwoBitField(2);
    s[0]->diameter = 6;
    s[2]->setTwoBitField(1);
    dp_spread_neck_over_short_runs(wire);
    EXPECT_EQ(s[1]->twoBitField(), r.necked ? 2 : 0) << r.run;
    EXPECT_EQ(s[1]->diameter, r.necked ? 6 : 8) << r.run;
  }
  // A run that reaches the wire's end stays normal.
  std::vector<shape_typ*> s = segments({{0, 0}, {100, 0}, {100, 10}}, 8);
  s[0]->setTwoBitField(1);
  dp_spread_neck_over_short_runs(wire);
  EXPECT_EQ(s[1]->twoBitField(), 0);
  pseudo_inch = saved;
}

// Whether a pair passes between two pins whole, necked or at the tolerance
// gap: gap 8, member width 6, pin clearance 5; the whole pair needs the pins
// 8 + 2 (6 + 5) = 30 apart, necked members (gap 4, width 4) 22, normal
// members at a tolerance gap of 6 need 28.
TEST_F(PairNecks, APairNarrowsOnlyWhereTheWholePairDoesNotFit) {
  design_builder::zone_test_board();
  struct row {
    const char* what;
    int32_t apart;  // between the pins' edges
    int32_t tolerance_gap;
    int state;
    int32_t total;
  } rows[] = {
      {"room for the whole pair", 40, -1, 0, 0},
      {"necked between pins 25 apart", 25, -1, 1, 12},
      {"the tolerance gap comes first", 29, 6, 2, 18},
      {"too close for the tolerance gap: necked", 25, 6, 1, 12},
      {"too close for any neck", 20, -1, 0, 0},
  };
  dp_neck_values v;
  v.gap = 8, v.width = 6, v.neck_gap = 4, v.neck_width = 4;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    v.tolerance_gap = r.tolerance_gap;
    term_typ* a = design_builder::round_pin(other, 1000, 1000, 10, 1);
    term_typ* b = design_builder::round_pin(other, 1000, 1010 + r.apart, 10, 1);
    int32_t total = 0;
    EXPECT_EQ(dp_neck_fit(v, 5, a->shape, b->shape, &total), r.state);
    if (r.state) EXPECT_EQ(total, r.total);
  }
}

// The halves of a pin the maze frees for a fat wire: towards an aligned pin
// between which necked members keep their clearance (gap 4 + widths 8 +
// clearances 10 = 22), unless another pin on that side stands too close.
TEST_F(PairNecks, APinOpensTowardsNeighboursANeckPassesBetween) {
  design_builder::zone_test_board();
  dp_neck_values v;
  v.gap = 8, v.width = 6, v.neck_gap = 4, v.neck_width = 4;
  term_typ* t = design_builder::round_pin(other, 2000, 2000, 10, 1);
  design_builder::round_pin(other, 2000, 2035, 10, 1);  // above, 25 apart: fits
  design_builder::round_pin(other, 2030, 2000, 10, 1);  // right, 20 apart: blocked
  design_builder::round_pin(other, 2000, 1966, 10, 1);  // below, 24 apart: fits...
  design_builder::round_pin(other, 2000, 1984, 10, 1);  // ...but this one is too close
  design_builder::round_pin(other, 1975, 1975, 10, 1);  // not aligned: no side
  EXPECT_EQ(dp_pin_neck_sides(t, 5, 1, v), 1);
  // A pin on another layer is no neighbour there.
  EXPECT_EQ(dp_pin_neck_sides(t, 5, 2, v), 0);
  // A pair that does not narrow frees nothing.
  v.neck_gap = v.gap, v.neck_width = v.width;
  EXPECT_EQ(dp_pin_neck_sides(t, 5, 1, v), 0);
}

}  // namespace
