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

}  // namespace
