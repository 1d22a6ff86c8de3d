// The polarity of a pair's fat pin and the maze's pair mode there: the cost
// of laying the members out in one order, the member centre lines of a fat
// segment, the trimming and joining of member ends, and which escapes of a
// fat pin over a column of two pins the members can follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/pair_polarity.h"
#include "database/routing/probe.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/control/route_costs.h"
#include "route/fanout/pin_escape.h"
#include "route/pairs/fat_escapes.h"
#include "route/pairs/column_pair_board.h"
#include "route/pairs/fat_polarity.h"
#include "route/pairs/pair_escape_probes.h"
#include "runtime/layout_mode.h"

namespace {

TEST(pair_polarity_cost, CountsSegmentsBeyondOnePerMemberAndCrossings) {
  struct row {
    int count, segments, crossings, cost;
  } rows[] = {
      {2, 0, 0, 1},      // both straight
      {2, 2, 0, 4},      // one turn each: every segment is extra
      {2, 3, 0, 2},      // beyond one a member only the excess counts
      {2, 0, 1, 1025},   // a crossed owner outweighs any turns
      {3, 1, 0, 2},      // integer division over the members
      {0, 0, 0, 2048},   // no members: no way
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.count << " " << r.segments << " " << r.crossings);
    EXPECT_EQ(polarity_cost(r.count, r.segments, r.crossings), r.cost);
  }
}

TEST(pair_polarity_cost, CostsWithinAFifthAreDecidedByLength) {
  struct row {
    const char* what;
    int a, b, c, d, result;
  } rows[] = {
      {"no best yet", 500, 900, INT_MAX, 0, -1},
      {"dearer by a tenth, shorter", 110, 400, 100, 500, -1},
      {"dearer by a tenth, as long", 110, 500, 100, 500, 1},
      {"dearer by more than a fifth", 130, 100, 100, 500, 1},
      {"same cost, shorter", 100, 400, 100, 500, -1},
      {"same cost and length", 100, 500, 100, 500, 0},
      {"same cost, longer", 100, 600, 100, 500, 1},
      {"cheaper within a fifth, longer", 90, 600, 100, 500, 1},
      {"cheaper within a fifth, shorter", 90, 400, 100, 500, -1},
      {"cheaper by more than a fifth, longer", 70, 900, 100, 500, -1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(better_polarity(r.a, r.b, r.c, r.d), r.result);
  }
}

TEST(pair_polarity_geometry, BoxGrowsAcrossTheDirectionOnlyWhenTwoOrMoreShort) {
  struct row {
    const char* what;
    box_typ box;
    int32_t minimum;
    int direction;
    bool grew;
    box_typ after;
  } rows[] = {
      {"north widens x", box_typ(0, 0, 100, 50), 200, DIR_N, true, box_typ(-50, 0, 150, 50)},
      {"south widens x, odd shortfall high", box_typ(0, 0, 100, 50), 103, DIR_S, true, box_typ(-1, 0, 102, 50)},
      {"east widens y", box_typ(0, 0, 100, 50), 150, DIR_E, true, box_typ(0, -50, 100, 100)},
      {"one short stays", box_typ(0, 0, 100, 50), 101, DIR_N, false, box_typ(0, 0, 100, 50)},
      {"wide enough stays", box_typ(0, 0, 100, 50), 40, DIR_W, false, box_typ(0, 0, 100, 50)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    box_typ b = r.box;
    EXPECT_EQ(grow_box_across(&b, r.minimum, r.direction), r.grew);
    EXPECT_EQ(b.xlo, r.after.xlo);
    EXPECT_EQ(b.ylo, r.after.ylo);
    EXPECT_EQ(b.xhi, r.after.xhi);
    EXPECT_EQ(b.yhi, r.after.yhi);
  }
}

TEST(pair_polarity_geometry, SplitPutsTheFirstMemberOnTheRightHand) {
  struct row {
    const char* what;
    int32_t x1, y1, x2, y2;
    // The first member's start, the second's start.
    int32_t ax, ay, bx, by;
  } rows[] = {
      {"north: first at high x", 0, 0, 0, 1000, 160, 0, -160, 0},
      {"south: first at low x", 0, 1000, 0, 0, -160, 1000, 160, 1000},
      {"east: first at low y", 0, 0, 1000, 0, 0, -160, 0, 160},
      {"west: first at high y", 1000, 0, 0, 0, 1000, 160, 1000, -160},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<dp_member_path> m = dp_split_segment(r.x1, r.y1, r.x2, r.y2, {80, 80}, {240});
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].xs[0], r.ax);
    EXPECT_EQ(m[0].ys[0], r.ay);
    EXPECT_EQ(m[1].xs[0], r.bx);
    EXPECT_EQ(m[1].ys[0], r.by);
    // The members run the fat segment's length, at their own width.
    EXPECT_EQ(m[0].xs[1] - m[0].xs[0], r.x2 - r.x1);
    EXPECT_EQ(m[1].ys[1] - m[1].ys[0], r.y2 - r.y1);
    EXPECT_EQ(m[0].width, 80);
  }
  // Unequal widths keep the gap between the copper, not the centres.
  const std::vector<dp_member_path> m = dp_split_segment(0, 0, 0, 1000, {100, 60}, {200});
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].xs[0] - m[1].xs[0], 100 / 2 + 200 + 60 / 2);
  EXPECT_TRUE(dp_split_segment(0, 0, 500, 500, {80, 80}, {240}).empty());
  EXPECT_TRUE(dp_split_segment(0, 0, 0, 500, {80, 80}, {}).empty());
}

TEST(pair_polarity_geometry, ClipCutsThePartInsideTheBoxAtTheEnd) {
  const box_typ box(0, 0, 100, 100);
  struct row {
    const char* what;
    std::vector<int32_t> xs, ys, out_xs, out_ys;
  } rows[] = {
      {"straight in from the east", {500, 50}, {50, 50}, {500, 100}, {50, 50}},
      {"in from the north after a turn", {500, 50, 50}, {300, 300, 50}, {500, 50, 50}, {300, 300, 100}},
      {"last corner inside too", {500, 80, 80}, {50, 50, 20}, {500, 100}, {50, 50}},
      {"wholly inside: the start", {20, 80}, {20, 20}, {20}, {20}},
      {"ends outside: kept", {500, 300}, {50, 50}, {500, 300}, {50, 50}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    dp_member_path p;
    p.xs = r.xs, p.ys = r.ys;
    dp_clip_path_to_box(&p, box);
    EXPECT_EQ(p.xs, r.out_xs);
    EXPECT_EQ(p.ys, r.out_ys);
  }
}

// The fat pin over J1's column of pads (x 2800 to 3200, y 9700 to 10300)
// stands for P1 and N1, with the pair's fat width 400 and gap 240 on both
// layers.
class pair_escape_test : public column_pair_fixture {
 protected:
  void SetUp() override {
    column_pair_fixture::SetUp();
    if (HasFatalFailure()) return;
    std::vector<dp_layer_pair_values> values(3);
    values[1] = values[2] = {240, 400};
    set_attempt_pair_values(values);
    fat = fat_pin();
    ASSERT_TRUE(fat);
    set_fat_members(fat, {p1, n1}, wires);
    // The orders looking east (N1 below P1) and west.
    east = polarity_of_order({n1, p1});
    west = polarity_of_order({p1, n1});
    ASSERT_NE(east, dp_polarity_none());
    ASSERT_EQ(west, dp_polarity_partner(east));
  }
  // The escape's polarity and cost from the fat pin's pad box.
  int escape(int32_t x, int32_t y, int direction, int* cost) {
    return pair_escape_cost(fat, box_typ(fat->shape->xlo, fat->shape->ylo, fat->shape->xhi, fat->shape->yhi), x, y,
                            1, direction, cost);
  }

  term_typ* fat = nullptr;
  int east = 0, west = 0;
};

TEST_F(pair_escape_test, AColumnLeavesCheaplyOnlyAcrossIt) {
  struct row {
    const char* what;
    int32_t x, y;
    int direction;
    bool cheap;
    bool east_order;
  } rows[] = {
      // Out of the column's side each member runs on level with its pin
      // and turns onto it once: in the order of the pins.
      {"east", 3320, 10000, DIR_E, true, true},
      {"west", 2680, 10000, DIR_W, true, false},
      // Out of its end one member passes the other's pad.
      {"north", 3000, 10420, DIR_N, false, false},
      {"south", 3000, 9580, DIR_S, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    int cost = -1;
    const int p = escape(r.x, r.y, r.direction, &cost);
    ASSERT_NE(p, dp_polarity_none());
    if (r.cheap) {
      EXPECT_LE(cost, kPairEscapePoor);
      EXPECT_EQ(p, r.east_order ? east : west);
    } else {
      EXPECT_GT(cost, kPairEscapePoor);
    }
  }
}

TEST_F(pair_escape_test, TheOrderThatSwapsTheMembersDoesNotFollowTheEscape) {
  shape_typ* stub = make_escape_stub(3320, 10000, 1, DIR_E);
  ASSERT_TRUE(stub);
  EXPECT_EQ(stub->diameter, 400);
  EXPECT_EQ(stub->xsize, 3320 + 3 * 400);
  const dp_polarity_trial good = evaluate_polarity(east, fat, stub, false, 0, 0, true);
  EXPECT_GT(good.length, 0);
  EXPECT_EQ(good.crossings, 0);
  // The swapped order joins across itself: refused in the plain mode, and
  // in the wide mode it runs over the other member's pad.
  EXPECT_EQ(evaluate_polarity(west, fat, stub, false, 0, 0, true).length, 0);
  const dp_polarity_trial wide = evaluate_polarity(west, fat, stub, false, 12, 0, true);
  EXPECT_TRUE(wide.length == 0 || wide.crossings > 0);
  delete_shape_chain(stub, false);
}

TEST_F(pair_escape_test, ArrivalCostsWhatTheMembersJoinInTheProbesOrder) {
  // A probe running west onto the fat pin from the east: its order, read
  // along its travel, is the partner of the order looking east out of the
  // pin.
  probe_typ probe;
  probe.setObjKind(OBJ_PROBE);
  probe.setKind(RECT);
  probe.set(3300, 10000, 9000, 10000);
  probe.setLayer(1);
  probe.setDir(DIR_W);
  probe.next = nullptr;
  const shape_typ* pad = fat->shape;
  probe.pair = static_cast<uint8_t>(west);
  EXPECT_LE(pair_arrival_cost(&probe, fat, pad), kPairEscapePoor);
  probe.pair = static_cast<uint8_t>(east);
  EXPECT_GT(pair_arrival_cost(&probe, fat, pad), kPairEscapePoor);
  // A probe of no order takes the best there is.
  probe.pair = 0;
  EXPECT_LE(pair_arrival_cost(&probe, fat, pad), kPairEscapePoor);
}

TEST_F(pair_escape_test, AnEscapeDirectionAnswersOnlyItsOwnDirection) {
  shape_typ* rect = create_rect_shape(fat, OBJ_TERM, 3200, 9800, 3600, 10200, 1, 1);
  rect->setDir(DIR_E);
  set_shape_escape_orientation(rect, 1);
  rect->next = fat->shape;
  fat->shape = rect;
  set_term_escape_direction(fat, DIR_E);
  int cost = -1;
  EXPECT_EQ(escape(3000, 10420, DIR_N, &cost), dp_polarity_none());
  EXPECT_EQ(cost, kPairEscapeImpossible);
  EXPECT_EQ(escape(3320, 10000, DIR_E, &cost), dp_polarity_undetermined());
  EXPECT_EQ(cost, polarity_cost(2, 2, 0));
}

TEST_F(pair_escape_test, AnAlignedPolarityIsReadNotSimulated) {
  set_term_polarity_aligned(fat, true);
  dp_put_polar(term_polarity_table(fat, true), 1, DIR_N, west);
  int cost = -1;
  EXPECT_EQ(escape(3000, 10420, DIR_N, &cost), west);
  EXPECT_EQ(cost, 0);
  EXPECT_EQ(escape(3320, 10000, DIR_E, &cost), dp_polarity_none());
  EXPECT_EQ(cost, kPairEscapeImpossible);
}

TEST_F(pair_escape_test, AnICColumnFixesItsOrderByAlignment) {
  EXPECT_FALSE(polarity_from_alignment(fat));
  EXPECT_FALSE(term_polarity_aligned(fat));
  ic_mode_flag = true;
  const bool fixed = polarity_from_alignment(fat);
  ic_mode_flag = false;
  ASSERT_TRUE(fixed);
  EXPECT_TRUE(term_polarity_aligned(fat));
  const dp_polarity_table* table = term_polarity_table(fat, false);
  EXPECT_EQ(dp_get_polar(table, 1, DIR_E), east);
  EXPECT_EQ(dp_get_polar(table, 1, DIR_W), west);
  EXPECT_EQ(dp_get_polar(table, 1, DIR_N), dp_polarity_none());
  // The escapes read the fixed orders: along the column there is none.
  int cost = -1;
  EXPECT_EQ(escape(3320, 10000, DIR_E, &cost), east);
  EXPECT_EQ(cost, 0);
  EXPECT_EQ(escape(3000, 10420, DIR_N, &cost), dp_polarity_none());
  EXPECT_EQ(cost, kPairEscapeImpossible);
}

TEST_F(pair_escape_test, AStubFitsIntoABoxWhereNothingElseStandsOnTheWay) {
  struct row {
    const char* what;
    bool n1;  // N1's stub, else P1's
    int32_t x1, y1, x2, y2;
    box_typ box;
    int mode;
    bool hug_other, keepout;
    bool fits;
    int32_t end_x, end_y;
    // Where the way passes P1's pad (x 2800 to 3200): -1 west of it, 1
    // east of it, 0 either.
    int round = 0;
  } rows[] = {
      {"straight on east", true, 2920, 9760, 3000, 9760, box_typ(3400, 9700, 3600, 9800), stub_fit::kEastWest,
       false, false, true, 3400, 9760},
      {"east, then down to a box below", false, 2920, 10240, 3000, 10240, box_typ(3400, 9000, 3600, 9200),
       stub_fit::kEastWest, false, false, true, 3400, 9200},
      {"north over the partner's pad", true, 3000, 9680, 3000, 9760, box_typ(2900, 10600, 3100, 10800),
       stub_fit::kNorthSouth, false, false, false, 0, 0},
      {"the net it hugs is no way through", true, 3000, 9680, 3000, 9760, box_typ(2900, 10600, 3100, 10800),
       stub_fit::kNorthSouth, true, false, false, 0, 0},
      {"round the partner's pad in the wide mode", true, 3000, 9680, 3000, 9760, box_typ(3500, 10600, 3700, 10800),
       stub_fit::kNorthSouth | stub_fit::kWide, false, false, true, 3500, 10600},
      {"a keep-out box on the way", true, 2920, 9760, 3000, 9760, box_typ(3400, 9700, 3600, 9800),
       stub_fit::kEastWest, false, true, false, 0, 0},
      // Hugging, the way goes round the pad it met, at the clearance.
      {"round the partner's pad on its left", true, 3000, 9680, 3000, 9760, box_typ(2900, 10600, 3100, 10800),
       stub_fit::kNorthSouth | stub_fit::kHugSide1, false, false, true, 3000, 10600, -1},
      {"round the partner's pad on its right", true, 3000, 9680, 3000, 9760, box_typ(2900, 10600, 3100, 10800),
       stub_fit::kNorthSouth | stub_fit::kHugSide2, false, false, true, 3000, 10600, 1},
      {"round the partner's pad the shorter way", true, 3000, 9680, 3000, 9760, box_typ(3500, 10600, 3700, 10800),
       stub_fit::kNorthSouth | stub_fit::kHug, false, false, true, 3500, 10600, 1},
      {"round the partner's pad going south", false, 3000, 10320, 3000, 10240, box_typ(2900, 9200, 3100, 9400),
       stub_fit::kNorthSouth | stub_fit::kHugSide1, false, false, true, 3000, 9400, 1},
      {"hugging, a keep-out box on the way", true, 2920, 9760, 3000, 9760, box_typ(3400, 9700, 3600, 9800),
       stub_fit::kEastWest | stub_fit::kHug, false, true, false, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    wire_typ* w = r.n1 ? wires[1] : wires[0];
    shape_typ* stub = create_path_shape(w, OBJ_WIRE, r.x1, r.y1, r.x2, r.y2, 80, 0, 1);
    stub->next = nullptr;
    const box_typ keepout(3200, 9600, 3300, 9900);
    shape_typ* chain =
        fit_stub_in_box(w, stub, r.box, r.keepout ? &keepout : nullptr, r.mode, r.hug_other ? p1->net() : nullptr);
    delete_shape_chain(stub, false);
    ASSERT_EQ(chain != nullptr, r.fits);
    if (!chain) continue;
    const shape_typ* last = chain;
    while (last->next) last = last->next;
    EXPECT_EQ(last->xsize, r.end_x);
    EXPECT_EQ(last->ysize, r.end_y);
    EXPECT_EQ(chain->xpt, r.x1);
    EXPECT_EQ(chain->diameter, 80);
    int32_t west_x = INT32_MAX, east_x = INT32_MIN;
    std::vector<shape_typ*> met;
    for (shape_typ* s = chain; s; s = s->next) {
      west_x = std::min({west_x, s->xpt, s->xsize}), east_x = std::max({east_x, s->xpt, s->xsize});
      collect_conflicting_shapes(s, &met);
    }
    // Only the member's own pad and the fat pin over both are met.
    for (const shape_typ* m : met) {
      const net_typ* net = m->objKind() == OBJ_TERM ? m->term()->net() : nullptr;
      EXPECT_TRUE(net == w->net() || net == fat->net());
    }
    if (r.round < 0) EXPECT_LT(west_x, 2800);
    if (r.round > 0) EXPECT_GT(east_x, 3200);
    delete_shape_chain(chain, false);
  }
}

}  // namespace

TEST_F(pair_escape_test, AChainTakesTheOrderBothFatEndsCanLayOut) {
  term_typ* u2p = column_pair_pin("P1", 2);
  term_typ* u2n = column_pair_pin("N1", 2);
  ASSERT_TRUE(u2p && u2n);
  term_typ* far = make_pair_fat_pin(&placeholder, u2p, u2n);
  ASSERT_TRUE(far);
  made.push_back(far);
  set_fat_members(far, {u2p, u2n}, wires);
  // East out of J1's column on TOP, down to BOTTOM on the way and on east
  // into U2's column: the members leave J1 with N1 on the right and reach
  // U2 the same way round, which read back out of U2 (west) is the reverse.
  const std::vector<dp_path_point> path = {{3000, 10000, 1}, {20000, 10000, 2}, {27000, 10000, 2}};
  dp_chain_polarities chain;
  ASSERT_EQ(assign_chain_polarities(path, fat, far, 400, &chain), 0);
  EXPECT_EQ(chain.start, east);
  EXPECT_EQ(chain.end, west);
  EXPECT_FALSE(chain.start_later);
  EXPECT_EQ(dp_get_polar(term_polarity_table(fat, false), 1, DIR_E), east);
  EXPECT_EQ(dp_get_polar(term_polarity_table(far, false), 2, DIR_W), west);
  // A chain between ends that stand for no members has no order to take.
  term_typ* bare = make_pair_fat_pin(&placeholder, u2p, u2n);
  ASSERT_TRUE(bare);
  made.push_back(bare);
  term_typ* bare_too = make_pair_fat_pin(&placeholder, p1, n1);
  ASSERT_TRUE(bare_too);
  made.push_back(bare_too);
  EXPECT_EQ(assign_chain_polarities(path, bare_too, bare, 400, &chain), 999);
}

TEST(pair_probe_polarity, AViaKeepsReversesOrOpensTheOrderByTheWayOn) {
  // A probe arriving at a via (the parent, of no direction) in order 3
  // and a child launched on from it.
  struct row {
    const char* what;
    int before, on;
    int pair;
    int turns;
  } rows[] = {
      {"straight on", DIR_E, DIR_E, 3, 2},
      {"back", DIR_E, DIR_W, 4, 0},
      {"across", DIR_N, DIR_E, dp_polarity_undetermined(), 0},
      {"across the other way", DIR_W, DIR_S, dp_polarity_undetermined(), 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    probe_typ before, via, child;
    for (probe_typ* p : {&before, &via, &child}) p->setObjKind(OBJ_PROBE);
    before.setDir(r.before);
    before.pair = 3;
    via.psource = &before;
    child.psource = &via;
    child.setDir(r.on);
    dp_probe_turn_polarity(&child, &via, r.on);
    EXPECT_EQ(child.pair, r.pair);
    EXPECT_EQ(child.pair_turns, r.turns);
  }
  // A seed launched from its template keeps its escape's order.
  probe_typ tmpl, seed;
  for (probe_typ* p : {&tmpl, &seed}) p->setObjKind(OBJ_PROBE);
  seed.pair = 5;
  seed.psource = &tmpl;
  dp_probe_turn_polarity(&seed, &tmpl, DIR_N);
  EXPECT_EQ(seed.pair, 5);
}

TEST(pair_probe_polarity, AnOpenOrderTakesTheOrderBeforeItsParent) {
  struct row {
    const char* what;
    int before, on;
    int pair;
  } rows[] = {
      {"same way", DIR_N, DIR_N, 3},
      {"back", DIR_N, DIR_S, 4},
      {"across stays open", DIR_N, DIR_E, dp_polarity_undetermined()},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    probe_typ before, parent, child;
    for (probe_typ* p : {&before, &parent, &child}) p->setObjKind(OBJ_PROBE);
    before.setDir(r.before);
    before.pair = 3;
    parent.psource = &before;
    parent.setDir(DIR_E);
    child.psource = &parent;
    child.setDir(r.on);
    child.pair = static_cast<uint8_t>(dp_polarity_undetermined());
    dp_probe_inherit_polarity(&child, &parent);
    EXPECT_EQ(child.pair, r.pair);
  }
}

TEST_F(pair_escape_test, AChainThatTurnsStraightBackSwapsTheMembersHands) {
  term_typ* u2p = column_pair_pin("P1", 2);
  term_typ* u2n = column_pair_pin("N1", 2);
  ASSERT_TRUE(u2p && u2n);
  term_typ* far = make_pair_fat_pin(&placeholder, u2p, u2n);
  ASSERT_TRUE(far);
  made.push_back(far);
  set_fat_members(far, {u2p, u2n}, wires);
  struct row {
    const char* what;
    std::vector<dp_path_point> path;
    bool start_east;  // the order leaving J1 is the one looking east
    bool laid_east;   // the same across the first segment as laid
    bool end_west;    // read back out of U2
  } rows[] = {
      // Out of J1 west on TOP, down to BOTTOM and straight back east into
      // U2: the members are laid along the run east, the first one folded
      // away.  P1 leaves on the right of the short run (north, going west)
      // and is on the left of the long one, as on a straight chain.
      {"west, then straight back east", {{3000, 10000, 1}, {2600, 10000, 2}, {27000, 10000, 2}}, false, true, true},
      {"east all the way", {{3000, 10000, 1}, {20000, 10000, 2}, {27000, 10000, 2}}, true, true, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    dp_chain_polarities chain;
    ASSERT_EQ(assign_chain_polarities(r.path, fat, far, 400, &chain), 0);
    EXPECT_EQ(chain.start, r.start_east ? east : west);
    EXPECT_EQ(chain.laid_start, r.laid_east ? east : west);
    EXPECT_EQ(chain.end, r.end_west ? west : east);
  }
}
