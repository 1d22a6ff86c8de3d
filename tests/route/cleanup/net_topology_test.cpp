// Changing a net's wiring topology without moving copper: splitting a wire
// at a terminal, merging a net's wiring, the chain of wires to delete and
// the numbering of a net's islands.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cleanup_fixture.h"
#include "database/breakup.h"
#include "database/design.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/islands.h"
#include "database/routing/net_merge.h"
#include "database/routing/router_state.h"
#include "route/control/routing_params.h"
#include "runtime/run_flags.h"
#include "support/capture.h"

namespace {

using net_topology = cleanup_test;

std::vector<wire_typ*> live_list(const net_typ* n) {
  std::vector<wire_typ*> out;
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED) out.push_back(w);
  return out;
}

TEST_F(net_topology, SplittingAWireAtATerminal) {
  struct row {
    const char* name;
    int32_t x, y;
    bool clamp;
    int expected;
    const char* first_after;   // the old wire's chain
    const char* second_after;  // the new wire's chain
    int on_shape = 0;          // the shape handed in, counted from the first
  };
  const row rows[] = {
      {"on the segment", 40, 0, false, 1, "0,0>40,0:3", "40,0>100,0:3 100,0>100,50:1"},
      {"beside the segment projects onto it", 60, 7, false, 1, "0,0>60,0:3", "60,0>100,0:3 100,0>100,50:1"},
      {"beyond the end, refused", -20, 0, false, 0, "0,0>100,0:3 100,0>100,50:1", ""},
      {"beyond the end, clamped", -20, 0, true, 1, "0,0>0,0:1", "0,0>100,0:3 100,0>100,50:1"},
      // On the joint of two shapes the chain parts there: no piece of no length.
      {"at the corner, by the shape that ends there", 100, 0, false, 1, "0,0>100,0:3", "100,0>100,50:1"},
      {"at the corner, by the shape that starts there", 100, 0, false, 1, "0,0>100,0:3", "100,0>100,50:1", 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* a = pin_at(n, 0, 0);
    term_typ* c = pin_at(n, 100, 50);
    wire_typ* w = zoned_wire(n, a, c, {{0, 0}, {100, 0}, {100, 50}});
    term_typ* t = point_at(n, r.x, r.y);
    std::string out;
    int result;
    {
      const bool engr = view_engr;
      view_engr = true;
      output_capture capture;
      shape_typ* split_shape = w->shape;
      for (int i = 0; i < r.on_shape; ++i) split_shape = split_shape->next;
      result = make_tjunction(split_shape, t, r.clamp, nullptr);
      out = capture.out();
      view_engr = engr;
    }
    EXPECT_EQ(result, r.expected);
    EXPECT_EQ(text(w->shape), r.first_after);
    if (!r.expected) {
      EXPECT_NE(out.find("## can't project x"), std::string::npos) << out;
      continue;
    }
    EXPECT_EQ(w->to, t);
    wire_typ* split = nullptr;
    for (wire_typ* q : live_list(n))
      if (q != w) split = q;
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->from, t);
    EXPECT_EQ(split->to, c);
    EXPECT_EQ(text(split->shape), r.second_after);
    for (shape_typ* s = split->shape; s; s = s->next) {
      EXPECT_EQ(s->wire(), split);
      EXPECT_EQ(times_zoned(s), 1);
    }
  }
  net_typ* n = b.net("end");
  term_typ* a = pin_at(n, 0, 0);
  wire_typ* w = zoned_wire(n, a, pin_at(n, 100, 0), {{0, 0}, {100, 0}});
  EXPECT_EQ(make_tjunction(w->shape, a, true, nullptr), 0) << "a terminal that already ends the wire";
  EXPECT_EQ(live_wires(n), 1);
}

TEST_F(net_topology, MergingJoinsWiresThroughTwoWireJunctions) {
  net_typ* n = b.net("five");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* z = pin_at(n, 500, 0);
  std::vector<term_typ*> joints{a};
  for (int i = 1; i <= 4; ++i) joints.push_back(point_at(n, 100 * i, (i % 2) * 10));
  joints.push_back(z);
  for (size_t i = 0; i + 1 < joints.size(); ++i)
    zoned_wire(n, joints[i], joints[i + 1], {{joints[i]->x, joints[i]->y}, {joints[i + 1]->x, joints[i + 1]->y}});
  merge_net_wiring(n, true);
  const std::vector<wire_typ*> left = live_list(n);
  ASSERT_EQ(left.size(), 1u);
  const wire_typ* w = left.front();
  EXPECT_TRUE((w->from == a && w->to == z) || (w->from == z && w->to == a));
  int shapes = 0;
  for (const shape_typ* s = w->shape; s; s = s->next) {
    ++shapes;
    if (s->next) {
      EXPECT_TRUE(s->xsize == s->next->xpt && s->ysize == s->next->ypt) << text(w->shape);
    }
  }
  EXPECT_EQ(shapes, 5) << text(w->shape);
  for (size_t i = 1; i <= 4; ++i) EXPECT_FALSE(has_term(n, joints[i])) << "junction " << i << " went";
}

// A junction point on a layer that only splits one open connection in two
// (what partitioning leaves where nothing was routed) makes the net count
// two open connections where one join is missing.
TEST_F(net_topology, AnOpenConnectionSplitAtABarePointIsOneAgain) {
  enum class third { none, open_wire, routed_wire };
  struct row {
    const char* name;
    bool copperless;
    bool first_routed;
    bool protect;
    third extra;
    bool back_to_start;  // both wires lead to the same far terminal
    bool collapsed;
  };
  const row rows[] = {
      {"two open wires", true, false, false, third::none, false, true},
      {"only layerless points by default", false, false, false, third::none, false, false},
      {"copper on one side", true, true, false, third::none, false, false},
      {"a protected point", true, false, true, third::none, false, false},
      {"a third open wire", true, false, false, third::open_wire, false, false},
      {"a third wire routed", true, false, false, third::routed_wire, false, false},
      {"both wires back to one terminal", true, false, false, third::none, true, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* a = pin_at(n, 0, 0);
    term_typ* z = r.back_to_start ? a : pin_at(n, 400, 0);
    term_typ* p = point_at(n, 200, 0);
    if (r.protect) p->ttype |= term_type::kProtect;
    if (r.first_routed) zoned_wire(n, a, p, {{0, 0}, {200, 0}});
    else b.connection(n, a, p);
    b.connection(n, p, z);
    if (r.extra == third::open_wire) b.connection(n, p, pin_at(n, 200, 300));
    if (r.extra == third::routed_wire) zoned_wire(n, p, pin_at(n, 200, 300), {{200, 0}, {200, 300}});
    const int before = live_wires(n);
    collapse_two_wire_junctions(n, r.copperless);
    if (r.collapsed) {
      ASSERT_EQ(live_wires(n), 1);
      const wire_typ* w = live_list(n).front();
      EXPECT_TRUE((w->from == a && w->to == z) || (w->from == z && w->to == a));
      EXPECT_EQ(w->shape, nullptr);
      EXPECT_FALSE(has_term(n, p));
    } else {
      EXPECT_EQ(live_wires(n), before);
      EXPECT_TRUE(has_term(n, p));
    }
  }
}

TEST_F(net_topology, AJunctionOutsideTheBoundsStopsTheJoin) {
  const design_box saved = design_bounds;
  net_typ* n = b.net("bounded");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* inside = point_at(n, 100, 0);
  term_typ* outside = point_at(n, 200, 10);
  term_typ* z = pin_at(n, 300, 0);
  zoned_wire(n, a, inside, {{0, 0}, {100, 0}});
  zoned_wire(n, inside, outside, {{100, 0}, {200, 10}});
  zoned_wire(n, outside, z, {{200, 10}, {300, 0}});
  design_bounds = design_box{-1000, -1000, 150, 1000};
  merge_net_wiring(n, true);
  design_bounds = saved;
  EXPECT_EQ(live_wires(n), 2);
  EXPECT_FALSE(has_term(n, inside));
  EXPECT_TRUE(has_term(n, outside));
}

TEST_F(net_topology, DegenerateWiresAndStackedVias) {
  // A shapeless loop wire leaves a signal net but stays on a power net.
  for (bool power : {false, true}) {
    SCOPED_TRACE(power ? "power" : "signal");
    net_typ* n = b.net(power ? "pwr" : "sig");
    if (power) n->flags |= net_flags::kPowerNet;
    term_typ* a = pin_at(n, 0, 0);
    b.wire(n, a, a, 0, 0, {});
    EXPECT_EQ(remove_degenerate_wires(n), !power);
    EXPECT_EQ(live_wires(n), power ? 1 : 0);
  }
  // Two vias of one padstack stacked by a zero-length wire fold into one.
  net_typ* n = b.net("stack");
  term_typ* a = pin_at(n, -100, 0);
  term_typ* z = pin_at(n, 100, 0);
  term_typ* v1 = via_at(n, 0, 0);
  term_typ* v2 = via_at(n, 0, 0);
  zoned_wire(n, a, v1, {{-100, 0}, {0, 0}});
  zoned_wire(n, v1, v2, {{0, 0}, {0, 0}}, 2);
  zoned_wire(n, v2, z, {{0, 0}, {100, 0}}, 3);
  merge_net_wiring(n, true);
  EXPECT_NE(has_term(n, v1), has_term(n, v2)) << "one via is left";
  for (const wire_typ* w : live_list(n)) EXPECT_NE(w->from, w->to);
}

// A step of copper between two grid points, the lower point first.
using grid_point = std::pair<int32_t, int32_t>;
using copper_step = std::pair<grid_point, grid_point>;

// How many live wire segments of the net cover each step of the given
// length; the wiring here runs on the grid of that step, across or along.
std::map<copper_step, int> copper_steps(const net_typ* n, int32_t step) {
  std::map<copper_step, int> covered;
  for (const wire_typ* w : live_list(n))
    for (const shape_typ* s = w->shape; s; s = s->next) {
      const int32_t dx = s->xsize > s->xpt ? step : s->xsize < s->xpt ? -step : 0;
      const int32_t dy = s->ysize > s->ypt ? step : s->ysize < s->ypt ? -step : 0;
      for (int32_t x = s->xpt, y = s->ypt; x != s->xsize || y != s->ysize; x += dx, y += dy) {
        const grid_point p{x, y}, q{x + dx, y + dy};
        ++covered[std::min(p, q) == p ? copper_step{p, q} : copper_step{q, p}];
      }
    }
  return covered;
}

// A connection routed to a junction may come back along a wire that already
// leaves it: the two wires then lay one stretch of copper twice, and the
// written wiring cut at the tee shows it as a duplicate.  The tidy cuts the
// longer wire back to the short one's far end, where a third wire tees in,
// so that every stretch is laid once and none is lost.
TEST_F(net_topology, ACopperRunLaidTwiceFromOneJunctionIsLaidOnce) {
  struct doubled_case {
    const char* name;
    point_list long_run;  // from the junction at (100,0)
    bool long_run_reversed;
    int32_t long_width;
    int phase;  // of the routing run the tidy is part of
    bool doubled_left;
  };
  const doubled_case cases[] = {
      {"the long wire leaves the junction", {{100, 0}, {400, 0}}, false, 10, kPhaseNone, false},
      {"the long wire ends at the junction", {{100, 0}, {400, 0}}, true, 10, kPhaseClean, false},
      {"the long wire turns where the short one ends", {{100, 0}, {200, 0}, {200, 100}, {400, 100}}, false, 10,
       kPhaseNone, false},
      {"the long wire turns where the short one ends, reversed",
       {{100, 0}, {200, 0}, {200, 100}, {400, 100}}, true, 10, kPhaseNone, false},
      {"a wider wire is not cut to a narrower one", {{100, 0}, {400, 0}}, false, 20, kPhaseNone, true},
      // Moving a junction under the route passes changes what the later
      // connections rip up from; the clean passes get the run.
      {"the route passes leave it", {{100, 0}, {400, 0}}, false, 10, kPhaseConverge, true},
  };
  for (const doubled_case& c : cases) {
    SCOPED_TRACE(c.name);
    net_typ* n = b.net(c.name);
    term_typ* start = pin_at(n, 0, 0);
    term_typ* junction = point_at(n, 100, 0);
    term_typ* tee = point_at(n, 200, 0);
    term_typ* stub_end = pin_at(n, 200, -100);
    term_typ* far_end = pin_at(n, c.long_run.back().first, c.long_run.back().second);
    zoned_wire(n, start, junction, {{0, 0}, {100, 0}});
    zoned_wire(n, junction, tee, {{100, 0}, {200, 0}});
    zoned_wire(n, tee, stub_end, {{200, 0}, {200, -100}});
    point_list run = c.long_run;
    if (c.long_run_reversed) std::reverse(run.begin(), run.end());
    wire_typ* long_wire = c.long_run_reversed ? b.wire(n, far_end, junction, 1, c.long_width, run)
                                              : b.wire(n, junction, far_end, 1, c.long_width, run);
    zone_shape_chain(long_wire->shape);
    const auto before = copper_steps(n, 100);

    const int saved_phase = route_attempt.phase;
    route_attempt.phase = c.phase;
    merge_net_wiring(n, true);
    route_attempt.phase = saved_phase;

    const auto after = copper_steps(n, 100);
    ASSERT_EQ(after.size(), before.size()) << "no stretch of copper is lost or added";
    int doubled = 0;
    for (const auto& [stretch, times] : after) {
      EXPECT_TRUE(before.count(stretch)) << stretch.first.first << "," << stretch.first.second;
      doubled += times > 1;
    }
    EXPECT_EQ(doubled > 0, c.doubled_left);
    // Every wire still ends where its copper ends, on the terminals it names.
    for (const wire_typ* w : live_list(n)) {
      ASSERT_NE(w->shape, nullptr);
      const shape_typ* last = w->shape;
      while (last->next) last = last->next;
      EXPECT_EQ(std::make_pair(w->from->x, w->from->y), std::make_pair(w->shape->xpt, w->shape->ypt));
      EXPECT_EQ(std::make_pair(w->to->x, w->to->y), std::make_pair(last->xsize, last->ysize));
    }
  }
}

TEST_F(net_topology, DeletingAChainKeepsRealEndsAndTheKeptWiresEnds) {
  net_typ* n = b.net("chain");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* j = point_at(n, 100, 0);
  term_typ* k = point_at(n, 200, 0);
  term_typ* z = pin_at(n, 300, 0);
  wire_typ* w1 = zoned_wire(n, a, j, {{0, 0}, {100, 0}});
  wire_typ* w2 = zoned_wire(n, j, k, {{100, 0}, {200, 0}});
  wire_typ* keep = zoned_wire(n, k, z, {{200, 0}, {300, 0}});
  for (term_typ* t : {a, j, k}) mark_term_for_deletion(t);
  delete_chain_start(w1);
  delete_chain_append(w2);
  delete_wire_list(delete_chain_head(), keep);
  EXPECT_FALSE(is_live(n, w1));
  EXPECT_FALSE(is_live(n, w2));
  EXPECT_TRUE(has_term(n, a)) << "a pin survives its deletion mark";
  EXPECT_FALSE(has_term(n, j));
  EXPECT_TRUE(has_term(n, k)) << "an end of the kept wire survives";
  EXPECT_EQ(delete_chain_head(), nullptr);
}

TEST_F(net_topology, LinkingKeepsTheWireCountSaturated) {
  net_typ* n = b.net("full");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* z = pin_at(n, 100, 0);
  wire_typ* w = b.wire(n, a, z, 0, 0, {});
  n->first_wire = nullptr;
  n->connection_count = kNetCountLimit;
  link_wire_to_net(w, n);
  EXPECT_EQ(n->connection_count, kNetCountLimit);
  EXPECT_EQ(n->first_wire, w);
  EXPECT_EQ(w->state(), WIRE_ATTEMPTED);
}

TEST_F(net_topology, WhichWiresMayJoin) {
  net_typ* n = b.net("join");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* j = point_at(n, 100, 0);
  term_typ* z = pin_at(n, 200, 0);
  wire_typ* w1 = zoned_wire(n, a, j, {{0, 0}, {100, 0}});
  wire_typ* w2 = zoned_wire(n, j, z, {{100, 0}, {200, 0}});
  wire_typ* loop = zoned_wire(n, j, z, {{100, 0}, {100, 50}, {100, 0}});
  loop->setTermsRaw(j, j);
  EXPECT_FALSE(wires_differ(w1, w2, 0));
  EXPECT_TRUE(wires_differ(w1, loop, 1)) << "a wire from a terminal to itself";
  w2->shape->setDiameter(20);
  EXPECT_TRUE(wires_differ(w1, w2, 0)) << "different widths on one layer";
  EXPECT_FALSE(wires_differ(w1, w2, 1)) << "the allowance skips the widths";
  wire_typ* open = b.wire(n, a, z, 0, 0, {});
  EXPECT_TRUE(wires_differ(w1, open, 1)) << "an unrouted wire";
}

TEST_F(net_topology, AJoinTakesTheFirstWiresRuleOnlyWhereBothRulesComeFromTheSameSources) {
  // The second wire's rule after the join test must be the one its own
  // computation gives, whether it was taken from the first or merged afresh.
  rule_typ* wide = rule_typ::clone(&default_rule());
  wide->width = 30;
  rule_typ* clear = rule_typ::clone(&default_rule());
  clear->clearance[RULE_WIRE][RULE_WIRE] = 40;
  struct row {
    const char* name;
    rule_typ* first_own;
    rule_typ* second_own;
    rule_typ* net_own;
    int second_layer;
    bool differ;
  };
  const row rows[] = {
      {"no rule anywhere", nullptr, nullptr, nullptr, 1, false},
      {"the net's rule for both", nullptr, nullptr, clear, 1, false},
      {"one own rule on both", wide, wide, nullptr, 1, false},
      {"an own rule on the second only", nullptr, wide, nullptr, 1, true},
      {"an own rule on the first only", clear, nullptr, clear, 1, false},
      {"unequal own rules", wide, clear, nullptr, 1, true},
      {"the second on another layer", wide, wide, clear, 2, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    n->own_rule = r.net_own;
    term_typ* a = pin_at(n, 0, 0);
    term_typ* j = point_at(n, 100, 0);
    term_typ* z = pin_at(n, 200, 0);
    wire_typ* w1 = zoned_wire(n, a, j, {{0, 0}, {100, 0}});
    wire_typ* w2 = zoned_wire(n, j, z, {{100, 0}, {200, 0}}, r.second_layer);
    w1->own_rule = r.first_own;
    w2->own_rule = r.second_own;
    EXPECT_EQ(wires_differ(w1, w2, 0), r.differ);
    ASSERT_TRUE(w2->shape->ruleCacheValid());
    rule_typ* taken = w2->shape->rule_cache;
    EXPECT_EQ(w2->shape->computeRules(), taken);
    EXPECT_EQ(w1->shape->computeRules(), w1->shape->rule_cache);
    w1->own_rule = w2->own_rule = nullptr;
    n->own_rule = nullptr;
  }
  rule_typ::destroy(wide);
  rule_typ::destroy(clear);
}

TEST_F(net_topology, IslandsAreNumberedInTerminalOrder) {
  net_typ* n = b.net("islands");
  term_typ* p1 = pin_at(n, 0, 0);
  term_typ* p2 = pin_at(n, 100, 50);  // off the wire between the others
  term_typ* p3 = pin_at(n, 200, 0);
  EXPECT_EQ(number_net_islands(n), 3);
  std::vector<int> numbers;
  for (term_typ* t = n->first_term; t; t = t->pterm) numbers.push_back(t->subnet);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
  wire_typ* w = routed(n, p1, p3);
  EXPECT_EQ(number_net_islands(n), 2);
  EXPECT_EQ(p1->subnet, p3->subnet);
  EXPECT_NE(p1->subnet, p2->subnet);
  w->setType(WIRE_DELETED);
  EXPECT_EQ(number_net_islands(n), 3) << "a deleted wire joins nothing";
  w->setType(WIRE_HIDDEN);
  EXPECT_EQ(number_net_islands(n), 3) << "nor does a wire being replaced";
}

TEST_F(net_topology, IslandsFollowTheCopperNotTheWireEnds) {
  // Two pins 1000 apart; what the extra copper or wire does to them.
  struct row {
    const char* name;
    int islands;
    void (*build)(net_topology&, net_typ*, term_typ*, term_typ*);
  };
  const row rows[] = {
      {"a wire along the pins joins them", 1,
       [](net_topology& f, net_typ* n, term_typ* a, term_typ* c) { f.routed(n, a, c); }},
      {"a wire that names both pins but stays at one joins nothing", 2,
       [](net_topology& f, net_typ* n, term_typ* a, term_typ* c) { f.b.wire(n, a, c, 1, 10, {{0, 0}, {0, 0}}); }},
      {"an end beside the other wire's centre line, in its copper, joins it", 1,
       [](net_topology& f, net_typ* n, term_typ* a, term_typ* c) {
         f.routed(n, a, c);
         term_typ* p = f.pin_at(n, 500, 300);
         f.b.wire(n, p, f.point_at(n, 500, 3), 1, 10, {{500, 300}, {500, 3}});
       }},
      {"wires crossing on two layers stay apart", 2,
       [](net_topology& f, net_typ* n, term_typ* a, term_typ* c) {
         f.b.wire(n, a, f.point_at(n, 500, 300), 1, 10, {{0, 0}, {500, 300}});
         f.b.wire(n, c, f.point_at(n, 0, 300, 2), 2, 10, {{1000, 0}, {0, 300}});
       }},
      {"two wires whose ends overlap join without a junction", 1,
       [](net_topology& f, net_typ* n, term_typ* a, term_typ* c) {
         f.b.wire(n, a, f.point_at(n, 500, 0), 1, 10, {{0, 0}, {500, 0}});
         f.b.wire(n, c, f.point_at(n, 504, 0), 1, 10, {{1000, 0}, {504, 0}});
       }},
      {"an open connection joins without copper", 1,
       [](net_topology& f, net_typ* n, term_typ* a, term_typ* c) { f.b.connection(n, a, c); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* a = pin_at(n, 0, 0);
    term_typ* c = pin_at(n, 1000, 0);
    r.build(*this, n, a, c);
    EXPECT_EQ(number_net_islands(n), r.islands);
    EXPECT_EQ(a->subnet == c->subnet, r.islands == 1);
  }
}

TEST_F(net_topology, ANetInPiecesIsOpenedAgain) {
  // The wire says the pins are joined, its copper stays at the first pin.
  net_typ* split = b.net("split");
  term_typ* a = pin_at(split, 0, 0);
  term_typ* c = pin_at(split, 1000, 0);
  b.wire(split, a, c, 1, 10, {{0, 0}, {0, 0}});
  net_typ* whole = b.net("whole");
  routed(whole, pin_at(whole, 0, 2000), pin_at(whole, 1000, 2000));
  for (net_typ* n : {split, whole}) n->flags |= breakup_flags::kBrokenUp;
  EXPECT_EQ(count_unrouted(), 0);
  EXPECT_EQ(reopen_split_nets(), 1);
  EXPECT_EQ(count_unrouted(), 1);
  int open = 0;
  for (const wire_typ* w = split->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && w->isUnrouted()) {
      ++open;
      EXPECT_TRUE((w->from == a && w->to == c) || (w->from == c && w->to == a));
    }
  EXPECT_EQ(open, 1);
  EXPECT_EQ(reopen_split_nets(), 0) << "the open connection joins the pieces";
}

// The rip-up leaves deleted wires in the net's list with their ends, and the
// dangling clean-up may remove a junction they end at: opening the net
// again drops those wires and must not reach the junction's freed record.
TEST_F(net_topology, OpeningANetAgainPassesOverDeletedWiresOfARemovedJunction) {
  net_typ* n = b.net("ripped");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* c = pin_at(n, 1000, 0);
  b.wire(n, a, c, 1, 10, {{0, 0}, {0, 0}});
  term_typ* junction = point_at(n, 500, 0);
  wire_typ* old = b.connection(n, a, junction);
  old->setType(WIRE_DELETED);
  n->flags |= breakup_flags::kBrokenUp;
  del_term(junction, false, true);
  EXPECT_EQ(old->to, nullptr);
  EXPECT_EQ(reopen_split_nets(), 1);
  EXPECT_EQ(count_unrouted(), 1);
}

TEST_F(net_topology, ALongChainIsFloodedWithoutDeepRecursion) {
  net_typ* n = b.net("long");
  constexpr int kLength = 10000;
  term_typ* previous = pin_at(n, 0, 0);
  term_typ* first = previous;
  for (int i = 1; i < kLength; ++i) {
    term_typ* t = b.point(n, XYZ, i, 0);
    b.wire(n, previous, t, 0, 0, {});
    previous = t;
  }
  EXPECT_EQ(number_net_islands(n), 1);
  EXPECT_EQ(previous->subnet, first->subnet);
}

}  // namespace
