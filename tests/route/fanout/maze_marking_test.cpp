/*
 * Checks which pads and wires of one net take the source or the target mark before a connection is
 * searched, what seeds that launches, and that clearing leaves the shapes as they were. Whole
 * connections go through bridge_power_pins and then mark_maze; single wires, a stub and a
 * walled-in pad are driven through the lower-level marking calls with their own budgets. The
 * boards stack up as fixtures: marking_board holds a joined pair of pads and one apart, and the
 * others add a stub or a wall to it. Seeding costs, the seed queue, the pair reach and the routing
 * controls are shared state that outlives a fixture, so tests unmark shapes, drop queued seeds and
 * put settings back.
 */
#include "route/fanout/maze_marking.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../maze/maze_route_fixture.h"
#include "runtime/controls.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/power.h"
#include "database/term.h"
#include "database/term_route_marks.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/fanout/connection_islands.h"
#include "route/fanout/marking_state.h"
#include "route/fanout/pair_marking.h"
#include "route/fanout/stub_tree_marking.h"
#include "route/control/routing_params.h"
#include "rules/routing_controls.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "route/maze/seeding.h"
#include "rules/layer_rules.h"
#include "database/rule_record.h"
#include "support/design_builder.h"

namespace {

// What a shape chain carries after marking: no mark, the source mark or
// the target mark on every shape.
enum chain_marks { NONE, SOURCE, TARGET };

// Sums up a whole chain in one value, which holds only if the shapes agree. An empty chain counts
// as NONE, since that is tested first.
chain_marks marks_of(const shape_typ* chain) {
  bool source = true, target = true, none = true;
  for (const shape_typ* s = chain; s; s = s->next) {
    source = source && s->mazeSourceMark() && !s->mazeTargetMark();
    target = target && s->mazeTargetMark() && !s->mazeSourceMark();
    none = none && !s->mazeSourceMark() && !s->mazeTargetMark();
  }
  // A chain marked in part, or a shape with both marks, gives -1. That equals no enumerator, so a
  // comparison with any expected value fails instead of passing on the first shape.
  return none ? NONE : source ? SOURCE : target ? TARGET : static_cast<chain_marks>(-1);
}

// Every terminal and wire shape of the design with its marks.
std::vector<std::pair<const shape_typ*, uint32_t>> design_shapes() {
  // The other state bits are masked out, so a change to them does not upset the comparison of two
  // snapshots.
  constexpr uint32_t kMarks = shape_state::kMazeSourceMark | shape_state::kMazeTargetMark;
  // Shape pointers are kept beside the marks: a snapshot taken later differs if a mark is left
  // over, but also if a shape was split, added or replaced.
  std::vector<std::pair<const shape_typ*, uint32_t>> all;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (term_typ* t = n->first_term; t; t = t->pterm)
      for (const shape_typ* s = t->shape; s; s = s->next) all.emplace_back(s, s->state & kMarks);
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      for (const shape_typ* s = w->shape; s; s = s->next) all.emplace_back(s, s->state & kMarks);
  }
  return all;
}

// Pads A and B joined by a wire, pad C apart; the connection C -> A.
class marking_board : public maze_route_test {
 protected:
  void SetUp() override {
    maze_route_test::SetUp();
    // A and B lie 1000 apart in x and C lies 2000 above A. The connection runs from C, so C is the
    // source side and the island of A and B the target side.
    a = pad_at(20000, 20000);
    b = pad_at(21000, 20000);
    c = pad_at(20000, 22000);
    wire = builder->wire(net, a, b, 1, 20, {{20000, 20000}, {21000, 20000}});
    conn = builder->connection(net, c, a);
    // With a base of 0 and a factor of 1 the cost of a seed is the bare marking cost, which lets
    // the tests compare small whole numbers.
    seeding.base_cost = 0;
    seeding.cost_factor = 1;
    seeding.cost_capped = seeding.target_seeds = false;
  }
  void TearDown() override {
    // The rule is a member of this fixture, so the net must let go of it before the fixture is
    // destroyed.
    net->own_rule = nullptr;
    seeding = seed_state{};
    // A reach set by one test would cut the wires marked in the next one.
    pair_marks.liftReach();
    maze_route_test::TearDown();
  }

 public:
  // Public because the prepare lambdas of the case table stand outside the class and reach the
  // pads through a reference.
  term_typ *a = nullptr, *b = nullptr, *c = nullptr;
  wire_typ* wire = nullptr;
  wire_typ* conn = nullptr;
  rule_typ own_rule{};
};

struct marking_case {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores, as GoogleTest demands.
  const char* name;
  // Runs on the finished board before the first snapshot, so what it changes is part of the state
  // that clearing must come back to.
  std::function<void(marking_board&, net_typ*, wire_typ*, rule_typ&)> prepare;
  chain_marks a, b, wire, c;
  bool seeds;  // the marking launched seeds
};

// WithParamInterface is mixed in rather than TestWithParam, as marking_board already brings in
// testing::Test and a second copy of it would be ambiguous.
class marking_flavours : public marking_board, public testing::WithParamInterface<marking_case> {};

TEST_P(marking_flavours, EndsCarryTheirMarksAndClearingLeavesNone) {
  const marking_case& k = GetParam();
  k.prepare(*this, net, conn, own_rule);
  const auto before = design_shapes();
  ASSERT_EQ(bridge_power_pins(conn, nullptr), BRIDGE_ROUTE);
  // Read after the bridging, so the difference below counts the probes of mark_maze alone.
  const int probes = maze.probe_count;
  EXPECT_TRUE(mark_maze(conn->termFrom(), conn->termTo(), conn, net, nullptr));
  EXPECT_EQ(marks_of(a->shape), k.a);
  EXPECT_EQ(marks_of(b->shape), k.b);
  EXPECT_EQ(marks_of(wire->shape), k.wire);
  EXPECT_EQ(marks_of(c->shape), k.c);
  EXPECT_EQ(maze.probe_count > probes, k.seeds);
  // The seeds have been used up by the time mark_maze returns; nothing may stay queued for a later
  // connection.
  EXPECT_TRUE(queued_marking_seeds().empty());
  clear_maze_marks(net, nullptr);
  // Same shapes in the same order with the same marks as before the bridging.
  EXPECT_EQ(design_shapes(), before);
}

INSTANTIATE_TEST_SUITE_P(
    all, marking_flavours,
    testing::Values(
        marking_case{"plain", [](marking_board&, net_typ*, wire_typ*, rule_typ&) {}, TARGET, TARGET, TARGET, SOURCE,
                     true},
        marking_case{"no_tjunctions",
                     [](marking_board&, net_typ* n, wire_typ*, rule_typ& r) {
                       // The wire may not be joined along its length and so stays unmarked, yet
                       // the walk still passes over it: B, reached only through that wire, is a
                       // target.
                       r.tjunction = 2;
                       n->own_rule = &r;
                     },
                     TARGET, TARGET, NONE, SOURCE, true},
        marking_case{"term_only",
                     [](marking_board&, net_typ* n, wire_typ*, rule_typ& r) {
                       r.junction_type = 2;
                       n->own_rule = &r;
                     },
                     TARGET, TARGET, NONE, SOURCE, true},
        marking_case{"terminal_pair",
                     [](marking_board&, net_typ*, wire_typ* conn, rule_typ&) {
                       // Only the pin the connection names is a target here. B stays unmarked
                       // although it is wired to A.
                       conn->attributes |= wire_attr::kTermToTerm;
                     },
                     TARGET, NONE, NONE, SOURCE, true},
        marking_case{"stub_tree_without_guide",
                     [](marking_board&, net_typ* n, wire_typ*, rule_typ& r) {
                       r.reorder = 2;
                       n->own_rule = &r;
                     },
                     TARGET, NONE, NONE, SOURCE, true},
        // Targets: what the power structure holds, marked only; the source
        // side is seeded without marks.
        marking_case{"power",
                     [](marking_board& f, net_typ* n, wire_typ*, rule_typ&) {
                       n->flags |= net_flags::kPowerNet;
                       // Both pads count as held by the plane, but only A gets the route bit; the
                       // marks still spread to B and the wire. C launches probes and keeps no
                       // mark, hence NONE together with seeds.
                       for (term_typ* t : {f.a, f.b}) t->contact |= power_contact::kPlaneConnected;
                       set_term_route_bit(f.a, term_route_bits::kPlaneConnection, true);
                     },
                     TARGET, TARGET, TARGET, NONE, true},
        // A shield connection without a shield rule: the pins of other
        // islands are marked targets, and no shield wire is there to seed.
        marking_case{"shield",
                     [](marking_board&, net_typ*, wire_typ* conn, rule_typ&) { conn->setShieldKind(StubWire); },
                     TARGET, TARGET, NONE, NONE, false}),
    [](const testing::TestParamInfo<marking_case>& i) { return std::string(i.param.name); });

TEST_F(marking_board, StubTreeMarkingFlagsTheNet) {
  own_rule.reorder = 2;
  net->own_rule = &own_rule;
  // The bridging precedes mark_maze here as in the other tests that mark a whole connection.
  bridge_power_pins(conn, nullptr);
  mark_maze(c, a, conn, net, nullptr);
  EXPECT_TRUE(net->flags2 & net_flags::kStubTreeMarking);
  clear_maze_marks(net, nullptr);
}

// The rows fit (used - 1) / unit in whole numbers, squared, with the larger of budget and 40 as
// the unit. For 201 of 100 that is 200 / 100 = 2, cost 4; for 1801 of 0 it is 1800 / 40 = 45, cost
// 2025. The next step, 46, would give 2116 and is held at 2048. The INT_MAX row has a quotient
// whose square does not fit 32 bits, so the limit must hold there too.
TEST_F(marking_board, MarkingCostGrowsWithTheSquareOfTheUnitsPastTheBudget) {
  // Twice the first layer's wire width (40) is the unit of a budget below it.
  const struct {
    int32_t used, budget;
    int cost;
  } cases[] = {
      {0, 0, 0},       {100, 100, 0},    {101, 100, 1},    {200, 100, 1},     {201, 100, 4},
      {1, 0, 0},       {41, 0, 1},       {1801, 0, 2025},  {1841, 0, 2048},   {INT_MAX, 1000, 2048},
  };
  for (const auto& k : cases) EXPECT_EQ(marking_cost(k.used, k.budget), k.cost) << k.used << " of " << k.budget;
}

TEST_F(marking_board, AWireIsMarkedAndSeededOnlyUpToItsBudget) {
  wire_typ* w = builder->wire(net, a, c, 2, 20, {{30000, 30000}, {31000, 30000}});
  // The last two arguments are the length already walked and the budget. The result 301 is one
  // more than the budget, which tells the caller that the wire ran past it.
  EXPECT_EQ(mark_wire_shapes(MARK_AND_SEED, w->shape, kMarkSourceSide, 0, 300), 301);
  ASSERT_NE(w->shape->next, nullptr);
  // The single segment of 1000 is split at 30000 + 300, and the rest follows as a new shape in the
  // same chain.
  EXPECT_EQ(w->shape->xsize, 30300);
  EXPECT_TRUE(w->shape->mazeSourceMark());
  EXPECT_EQ(marks_of(w->shape->next), NONE);
  const auto seeds = queued_marking_seeds();
  ASSERT_EQ(seeds.size(), 1u);
  EXPECT_EQ(seeds[0].shape, w->shape);
  EXPECT_EQ(seeds[0].cost, 0);
  drop_unmarked_seeds();
  // Marks come off before the last drop: a queued seed goes once its shape is unmarked, and a seed
  // left behind would point at a shape of a board that is gone.
  unmark_shape_chain(w->shape);
  drop_unmarked_seeds();
  EXPECT_TRUE(queued_marking_seeds().empty());
}

TEST_F(marking_board, CostCappedMarkingGoesOnPastTheBudgetAtRisingCost) {
  // Marking no longer stops at the budget: the wire is cut at each multiple of it and each piece
  // is queued with its own cost.
  seeding.cost_capped = true;
  wire_typ* w = builder->wire(net, a, c, 2, 20, {{30000, 30000}, {31000, 30000}});
  mark_wire_shapes(MARK_AND_SEED, w->shape, kMarkSourceSide, 0, 300);
  std::vector<int> costs;
  std::vector<int32_t> ends;
  for (const queued_seed& q : queued_marking_seeds()) costs.push_back(q.cost), ends.push_back(q.shape->xsize);
  // A length of 1000 at a budget of 300 gives pieces of 300, 300, 300 and 100. They lie 0, 1, 2
  // and 3 budgets out, and the squares are the costs.
  EXPECT_EQ(costs, (std::vector<int>{0, 1, 4, 9}));
  EXPECT_EQ(ends, (std::vector<int32_t>{30300, 30600, 30900, 31000}));
  unmark_shape_chain(w->shape);
  drop_unmarked_seeds();
}

TEST_F(marking_board, ALayerWithoutTJunctionsMarksNothingAndKeepsTheLengthWalked) {
  wire_typ* w = builder->wire(net, a, c, 2, 20, {{30000, 30000}, {31000, 30000}});
  rule_typ* layer_rule = layer_current_rule(2);
  // Checked before the rule is written to; after that point the test has no early exit that would
  // skip the reset.
  ASSERT_NE(layer_rule, nullptr);
  layer_rule->tjunction = 2;
  // Starts with 120 already walked. A skipped wire hands that number back unchanged, so neither
  // its 1000 units nor the past-the-budget result reach the caller.
  EXPECT_EQ(mark_wire_shapes(MARK_AND_SEED, w->shape, kMarkTargetSide, 120, 300), 120);
  // The changed rule belongs to the layer and not to the fixture, so it is reset at once.
  layer_reset_current_rule(2);
  EXPECT_EQ(marks_of(w->shape), NONE);
  EXPECT_TRUE(queued_marking_seeds().empty());
}

TEST_F(marking_board, ASegmentRunningOutOfPairReachLosesItsFarPart) {
  wire_typ* w = builder->wire(net, a, c, 2, 20, {{30000, 30000}, {31000, 30000}});
  // One reference point with a reach of 500 along the axes.
  pair_marks.ref1_x = 30000, pair_marks.ref1_y = 30000, pair_marks.reach1 = 500;
  EXPECT_TRUE(within_pair_reach(30400, 30000));
  // The offsets are added: 400 + 200 = 600 is past the reach of 500, though the straight distance
  // is only about 447.
  EXPECT_FALSE(within_pair_reach(30400, 30200));
  // An unlimited budget leaves the reach as the only thing that can cut the wire, at 30000 + 500.
  // MARK_ONLY queues no seeds, so unmarking is enough to tidy up.
  mark_wire_shapes(MARK_ONLY, w->shape, kMarkTargetSide, 0, INT_MAX);
  ASSERT_NE(w->shape->next, nullptr);
  EXPECT_EQ(w->shape->xsize, 30500);
  EXPECT_TRUE(w->shape->mazeTargetMark());
  EXPECT_EQ(marks_of(w->shape->next), NONE);
  unmark_shape_chain(w->shape);
}

}  // namespace

namespace {

// A stub from pad A: 1000 units of wire to via V, then on to pad C; the
// guide A -> C allows a stub of 300.
class stub_walk : public marking_board {
 protected:
  void SetUp() override {
    marking_board::SetUp();
    via = builder->via(net, 31000, 30000, builder->through_pad("V", 20));
    first = builder->wire(net, a, via, 1, 20, {{20000, 20000}, {20000, 30000}, {31000, 30000}});
    second = builder->wire(net, via, c, 2, 20, {{31000, 30000}, {31000, 22000}, {20000, 22000}});
    guide = add_guide(net, a, c);
    guide->flags |= guide_flags::kComponentOrder;
    stub_rule.max_stub = 300;
    guide->own_rule = &stub_rule;
    // The whole net is put on the connected island by hand, as these tests call mark_stub_tree
    // directly and not through mark_maze.
    for (term_typ* t = net->first_term; t; t = t->pterm) t->subnet = kConnectedIsland;
    kept_fanout_only = route_controls.route_to_fanout_only;
    kept_clean_passes = route_params.clean_passes;
  }
  void TearDown() override {
    // The guide's rule is a member of this fixture and must be detached before it goes.
    guide->own_rule = nullptr;
    // Both are the run's own settings: the next test meets them as it found them.
    route_controls.route_to_fanout_only = kept_fanout_only;
    route_params.clean_passes = kept_clean_passes;
    marking_board::TearDown();
  }

  // Values found at SetUp, written back by TearDown; the initial values here are overwritten
  // before use.
  bool kept_fanout_only = true;
  int32_t kept_clean_passes = 0;

  term_typ* via = nullptr;
  wire_typ *first = nullptr, *second = nullptr;
  guide_typ* guide = nullptr;
  rule_typ stub_rule{};
};

TEST_F(stub_walk, TheStubIsMarkedUpToItsAllowedLength) {
  const struct {
    const char* name;
    int via_role;
    chain_marks via_marks, pin_marks;
  } cases[] = {
      {"the via beyond the budget stays unmarked", 0, NONE, TARGET},
      // Routing only to fanouts, a pin whose stub reached a marked via is
      // not a target itself.
      {"a via that starts the chain is marked all the same", 1, TARGET, NONE},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The role is all that differs between the two rows. The via lies 21000 units along the wire,
    // far past the budget of 300, so only its role can get it marked.
    set_term_order_role(via, k.via_role);
    mark_stub_tree(guide, a, c, kMarkTargetSide);
    // The pin's result in the second row hangs on clean_passes, which this test takes as it finds
    // it; the next test sets it and shows both outcomes.
    EXPECT_EQ(marks_of(a->shape), k.pin_marks);
    // The first segment is 10000 long: it is cut at 300 and only that piece is marked.
    EXPECT_EQ(first->shape->ysize, 20300);
    EXPECT_TRUE(first->shape->mazeTargetMark());
    EXPECT_EQ(marks_of(first->shape->next), NONE);
    EXPECT_EQ(marks_of(via->shape), k.via_marks);
    // Nothing past the via is marked, even when the via itself is.
    EXPECT_EQ(marks_of(second->shape), NONE);
    EXPECT_EQ(marks_of(c->shape), NONE);
    clear_maze_marks(net, nullptr);
    drop_unmarked_seeds();
  }
}

// Routing only to fanouts, a pin whose stub reached a marked via is no
// target itself while no clean pass is to follow; with clean passes to
// come it is marked as well, so that they may still reach it.
TEST_F(stub_walk, AFannedOutPinIsATargetOnlyWhenCleanPassesFollow) {
  route_controls.route_to_fanout_only = true;
  set_term_order_role(via, 1);
  const struct {
    int clean_passes;
    chain_marks pin_marks;
  } cases[] = {{0, NONE}, {2, TARGET}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.clean_passes);
    route_params.clean_passes = k.clean_passes;
    mark_stub_tree(guide, a, c, kMarkTargetSide);
    EXPECT_EQ(marks_of(via->shape), TARGET);
    EXPECT_EQ(marks_of(a->shape), k.pin_marks);
    clear_maze_marks(net, nullptr);
    drop_unmarked_seeds();
  }
}

}  // namespace

namespace {

TEST_F(marking_board, APairConnectionEndsOnThePathOfItsPartner) {
  dp_group_typ pair{};
  // The group is a local object, so the net must drop this pointer before the test returns.
  net->topology = &pair;
  term_typ* p = pad_at(25000, 25000);
  set_term_route_bit(p, term_route_bits::kPinFlag, true);
  wire_typ* partner = builder->wire(net, a, p, 1, 20, {{20000, 20000}, {20000, 25000}, {25000, 25000}});
  add_guide(net, a, p);
  builder->connection(net, c, p);
  guide_typ* own = add_guide(net, a, c);
  // Both ends start out visited, which is the state collect_partner_path has to clear and
  // release_partner_path has to bring back.
  for (term_typ* t : {a, c}) set_term_route_bit(t, term_route_bits::kVisit, true);
  // The window ends at 23000, short of P at 25000. Collecting the partner's path must widen it,
  // and the saved copy as well, or the path would lie outside the search.
  set_window(19000, 19000, 23000, 23000);

  term_typ *from = nullptr, *to = nullptr;
  collect_partner_path(own, &from, &to);
  EXPECT_TRUE(pair_marks.active());
  EXPECT_TRUE(wire_on_partner_path(partner));
  EXPECT_FALSE(wire_on_partner_path(wire));
  // Which end of the partner's path comes first is left open.
  EXPECT_TRUE((from == a && to == p) || (from == p && to == a));
  EXPECT_FALSE(term_visited_by_pair(c));  // both ends were visited: the base is cleared for the attempt
  EXPECT_GE(maze.xmax, 25000);
  EXPECT_GE(maze.ymax, 25000);
  EXPECT_GE(maze_fences.saved_window.xhi, 25000);

  // Marking the pair connection C -> A: the target side is the partner's
  // path alone, not the rest of A's island.
  conn->guide = own;
  // Far more than the 5000 + 3000 from C to P, so the reach cuts nothing off the partner's wire.
  c->setRadius(100000);  // the reach allowed from C
  ASSERT_EQ(bridge_power_pins(conn, nullptr), BRIDGE_ROUTE);
  // Compared again after the marking, which must leave this control as it found it.
  const int trunk = get_ctrl_value("route_to_trunk");
  mark_maze(c, a, conn, net, nullptr);
  EXPECT_EQ(marks_of(partner->shape), TARGET);
  EXPECT_EQ(marks_of(wire->shape), NONE);
  // Even A, the pin the connection ends on and where the partner's wire starts, is no target
  // itself.
  EXPECT_EQ(marks_of(a->shape), NONE);
  EXPECT_EQ(marks_of(b->shape), NONE);
  EXPECT_EQ(marks_of(c->shape), SOURCE);
  EXPECT_EQ(get_ctrl_value("route_to_trunk"), trunk);
  EXPECT_FALSE(pair_marks.reachLimited());
  clear_maze_marks(net, nullptr);
  conn->guide = nullptr;
  // Ends the attempt: the partner path is dropped and the visited bits cleared at its start are
  // set again.
  release_partner_path();
  EXPECT_FALSE(pair_marks.active());
  EXPECT_TRUE(term_visited_by_pair(c));
  net->topology = nullptr;
}

}  // namespace

namespace {

// A pad walled in 15 units away on every side: too close for a wire of
// width 20 at clearance 10, wide enough for one a third of that.
class walled_pad : public marking_board {
 protected:
  void SetUp() override {
    marking_board::SetUp();
    pad = pad_at(50000, 50000);  // 49950..50050
    // The four boxes overlap at the corners and form a closed ring, so no direction offers a way
    // out at full width.
    keepout({49900, 50065, 50100, 50100});
    keepout({49900, 49900, 50100, 49935});
    keepout({50065, 49900, 50100, 50100});
    keepout({49900, 49900, 49935, 50100});
    set_window(49000, 49000, 51000, 51000);
  }
  void TearDown() override {
    set_ctrl_value("no_cross_mode", -1);
    marking_board::TearDown();
  }
  // Returns how many probes one seeding of the pad launched. Probes may be put off while marking,
  // so the deferred ones are run before counting, and the pad is unmarked so that a second call
  // starts afresh.
  int seed_pad() {
    const int before = maze.probe_count;
    mark_term_shapes(MARK_AND_SEED, pad, kMarkSourceSide);
    seed_deferred_probes();
    unmark_shape_chain(pad->shape);
    return maze.probe_count - before;
  }
  term_typ* pad = nullptr;
};

TEST_F(walled_pad, NoCrossSeedsRetryOnShrunkLayersAndPutThemBack) {
  // At full width with the mode untouched no probe gets off the pad; the probes counted below
  // therefore come from the retry.
  EXPECT_EQ(seed_pad(), 0);
  set_ctrl_value("no_cross_mode", 1);
  EXPECT_GT(seed_pad(), 0);
  // The shrink is temporary and must be undone on all layers, not just the pad's own. A layer left
  // narrow would let later searches through gaps that the real wire does not fit.
  for (int z = 1; z <= kMazeLayers; ++z) {
    EXPECT_EQ(layer_route(z).wire_width, 20);
    EXPECT_EQ(layer_route(z).half_width, 9);
    EXPECT_EQ(layer_route(z).clearance, 10);
  }
  EXPECT_EQ(maze_marks.seed_shrink_factor, 0.0);
}

}  // namespace
