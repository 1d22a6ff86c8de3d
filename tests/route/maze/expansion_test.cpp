// Launching, the sweep of a launched region, wavefront order, clipping,
// the diagonal jumps and the run trims.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "maze_route_fixture.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_expansion.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/probe_clip.h"
#include "route/maze/skyline.h"
#include "route/maze/target_test.h"
#include "database/route_control.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "support/design_builder.h"

namespace {

using namespace probe_flags;
using box4 = std::tuple<int32_t, int32_t, int32_t, int32_t>;

box4 box_of(const box_typ& b) { return {b.xlo, b.ylo, b.xhi, b.yhi}; }

class expansion_test : public maze_route_test {
 protected:
  void SetUp() override {
    maze_route_test::SetUp();
    maze.child_head = maze.child_tail = nullptr;
    rtrsk_accept_probe(nullptr);
  }
  // The probes queued on the source side.
  static std::vector<probe_typ*> queued() {
    std::vector<probe_typ*> all;
    for (int c = 0; c < kCostBuckets; ++c)
      for (probe_typ* p = maze.head(0, c); p; p = p->nextProbe()) all.push_back(p);
    return all;
  }
  // Expands the probe as the search would.
  static std::vector<probe_typ*> expand(probe_typ* p) {
    maze.old_probe = p;
    rtrla_expand_probe(p, p->zlo);
    return queued();
  }
  static std::set<box4> boxes(const std::vector<probe_typ*>& ps) {
    std::set<box4> out;
    for (const probe_typ* p : ps) out.insert(box_of(*p));
    return out;
  }
};

// -- launching -------------------------------------------------------------------------

TEST_F(expansion_test, AnEmptyRegionGivesOneProbeReachingTheWindow) {
  probe_typ* p = make_probe(RECT, DIR_N, 1000, 1000, 2000, 2000);
  const std::vector<probe_typ*> out = expand(p);
  // Ahead and to both sides; never back.
  EXPECT_EQ(boxes(out), (std::set<box4>{{1000, 2001, 2000, kMazeBoard},
                                         {2001, 1000, kMazeBoard, 2000},
                                         {0, 1000, 999, 2000}}));
  for (const probe_typ* c : out) {
    EXPECT_EQ(c->psource, p);
    EXPECT_EQ(c->bends, c->dir() == DIR_N ? 0 : 1);
  }
}

TEST_F(expansion_test, AKeepoutAheadSplitsTheRegionAndStopsTheMiddleBeforeIt) {
  // Halo 10 + 9 around the keepout.
  keepout({1400, 5000, 1600, 6000});
  probe_typ* p = make_probe(RECT, DIR_N, 1000, 1000, 2000, 2000);
  p->sflags |= 4 | 8;  // only the north side grows
  const std::vector<probe_typ*> out = expand(p);
  EXPECT_EQ(boxes(out), (std::set<box4>{{1000, 2001, 1380, kMazeBoard},
                                         {1620, 2001, 2000, kMazeBoard},
                                         {1381, 2001, 1619, 4980}}));
  for (const probe_typ* c : out) EXPECT_EQ((c->sflags & 1) != 0, c->yhi == 4980);
}

TEST_F(expansion_test, LaunchesFollowTheTurnTableAndTheWindow) {
  struct launch_case {
    const char* name;
    int dir;
    box4 box;
    std::set<int> dirs;
  };
  const launch_case cases[] = {
      {"seed", DIR_NONE, {1000, 1000, 2000, 2000}, {DIR_N, DIR_S, DIR_E, DIR_W}},
      {"north", DIR_N, {1000, 1000, 2000, 2000}, {DIR_N, DIR_E, DIR_W}},
      {"at the top", DIR_N, {1000, 1000, 2000, kMazeBoard}, {DIR_E, DIR_W}},
      {"north-east", DIR_NE, {1000, 1000, 2000, 2000}, {DIR_N, DIR_E}},
      {"south-west", DIR_SW, {1000, 1000, 2000, 2000}, {DIR_S, DIR_W}},
  };
  for (const launch_case& c : cases) {
    rtrprb_init_maze(nullptr, nullptr);
    auto [xlo, ylo, xhi, yhi] = c.box;
    probe_typ* p = make_probe(RECT, c.dir, xlo, ylo, xhi, yhi);
    p->pflags |= kJumped;  // straight-only: a seed still grows on all sides
    if (c.dir != DIR_NONE) p->pflags &= ~kJumped;
    std::set<int> dirs;
    for (const probe_typ* q : expand(p)) dirs.insert(q->dir());
    EXPECT_EQ(dirs, c.dirs) << c.name;
  }
  // A north-east probe launches from its top-right column and its top row.
  rtrprb_init_maze(nullptr, nullptr);
  for (const probe_typ* q : expand(make_probe(RECT, DIR_NE, 1000, 1000, 2000, 2000))) {
    if (q->dir() == DIR_N) {
      EXPECT_EQ(std::make_pair(q->xlo, q->xhi), std::make_pair(2000, 2000));
    } else if (q->dir() == DIR_E) {
      EXPECT_EQ(std::make_pair(q->ylo, q->yhi), std::make_pair(2000, 2000));
    }
  }
}

TEST_F(expansion_test, BendLimitsRefuseTheTurnAtTheLimit) {
  for (int limit : {0, 1, -1}) {
    rtrprb_init_maze(nullptr, nullptr);
    current_wire_limits.limit_bends = limit;
    probe_typ* p = make_probe(RECT, DIR_N, 1000, 1000, 2000, 2000);
    p->bends = 1;
    std::set<int> dirs;
    for (const probe_typ* q : expand(p)) dirs.insert(q->dir());
    const std::set<int> want = limit == -1 ? std::set<int>{DIR_N, DIR_E, DIR_W} : std::set<int>{DIR_N};
    EXPECT_EQ(dirs, want) << "limit " << limit;
  }
}

// -- wavefront order ----------------------------------------------------------------------

TEST_F(expansion_test, AConnectionThatMustGrowLongerLaunchesShortProbes) {
  maze.from_to_distance = 8000;
  route_control.min_length_bit = true;
  struct cap_case {
    int32_t min_length;
    bool off_a_seed;
    int32_t yhi;
  };
  // A quarter of the distance from a probe, a sixteenth from a seed; the
  // whole window once the chain is long enough.
  for (const cap_case c : {cap_case{0, false, 10000}, cap_case{20000, false, 2001 + 2000},
                           cap_case{20000, true, 2001 + 500}}) {
    rtrprb_init_maze(nullptr, nullptr);
    set_window(0, 0, 10000, 10000);
    route_control.min_length = c.min_length;
    probe_typ* p = make_probe(RECT, DIR_N, 1000, 1000, 2000, 2000);
    p->sflags |= 4 | 8;  // only the north side grows
    p->cost = 10;
    term_typ* seed = pad_at(500, 500);
    maze.old_probe = c.off_a_seed ? static_cast<shape_typ*>(seed->shape) : p;
    rtrla_launch_probe(p, 1000, 2001, 2000, 10000, RECT, DIR_N, 0, 1);
    const std::vector<probe_typ*> out = queued();
    ASSERT_EQ(out.size(), 1u) << c.min_length << " " << c.off_a_seed;
    EXPECT_EQ(out[0]->yhi, c.yhi) << c.min_length << " " << c.off_a_seed;
  }
}

TEST_F(expansion_test, ASearchWithoutCrossingsMeetsWiresNarrowedByTheRuleScale) {
  // A wire of another net across the probe's way, 100 wide at y 5000.
  net_typ* other = builder->net("N2");
  term_typ* a = design_builder::point(other, XYZ, 500, 5000);
  term_typ* b = design_builder::point(other, XYZ, 2500, 5000);
  wire_typ* w = builder->wire(other, a, b, 1, 100, {{500, 5000}, {2500, 5000}});
  ASSERT_NE(w, nullptr);
  zone_add_shape(w->shape);
  struct narrow_case {
    bool no_crossing;
    double scale;
    int32_t stop;  // one unit before the wire's near edge less the halo
  };
  // The halo is the (scaled) clearance 10 and the half width 9.
  for (const narrow_case c : {narrow_case{false, 0.0, 4950 - 19 - 1}, narrow_case{false, 0.5, 4950 - 14 - 1},
                              narrow_case{true, 0.5, 4975 - 14 - 1}}) {
    rtrprb_init_maze(nullptr, nullptr);
    route_attempt.no_crossing = c.no_crossing;
    rule_scale = c.scale;
    probe_typ* p = make_probe(RECT, DIR_N, 1000, 1000, 2000, 2000);
    p->cost = 10;
    p->sflags |= 4 | 8;  // only the north side grows
    const std::vector<probe_typ*> out = expand(p);
    ASSERT_EQ(out.size(), 1u) << c.no_crossing << " " << c.scale;
    EXPECT_EQ(out[0]->yhi, c.stop) << c.no_crossing << " " << c.scale;
  }
  rule_scale = 0.0;
  route_attempt.no_crossing = false;
  unzone_shape(w->shape);
}

// The narrowed retry sets the clearance scale and the rule scale to one
// factor: a clearance that a wire's rule asks shrinks by that factor once,
// as the layer table's does.
TEST_F(expansion_test, TheNarrowedRetryScalesARulesClearanceOnce) {
  rule_typ wide;
  wide.clearance[RULE_WIRE][RULE_WIRE] = 40;
  net_typ* other = builder->net("N2");
  other->own_rule = &wide;
  term_typ* a = design_builder::point(other, XYZ, 500, 5000);
  term_typ* b = design_builder::point(other, XYZ, 2500, 5000);
  wire_typ* w = builder->wire(other, a, b, 1, 100, {{500, 5000}, {2500, 5000}});
  ASSERT_NE(w, nullptr);
  zone_add_shape(w->shape);
  struct narrow_case {
    double scale;
    int32_t stop;  // one unit before the wire's near edge less the halo
  };
  // The halo is the rule's clearance, scaled, and the half width 9.
  for (const narrow_case c : {narrow_case{0.0, 4950 - 49 - 1}, narrow_case{0.5, 4950 - 29 - 1}}) {
    rtrprb_init_maze(nullptr, nullptr);
    rule_scale = c.scale;
    set_clearance_scale(c.scale);
    probe_typ* p = make_probe(RECT, DIR_N, 1000, 1000, 2000, 2000);
    p->cost = 10;
    p->sflags |= 4 | 8;  // only the north side grows
    const std::vector<probe_typ*> out = expand(p);
    ASSERT_EQ(out.size(), 1u) << c.scale;
    EXPECT_EQ(out[0]->yhi, c.stop) << c.scale;
  }
  rule_scale = 0.0;
  set_clearance_scale(0.0);
  unzone_shape(w->shape);
  other->own_rule = nullptr;
}

TEST_F(expansion_test, ItemsAreVisitedInTheOrderAFrontWouldMeetThem) {
  struct order_case {
    int dir;
    std::vector<int32_t> near;  // ylo for N, yhi for S, xlo for E, xhi for W
    std::vector<int32_t> want;
  };
  const order_case cases[] = {
      {DIR_N, {30, 10, 20}, {10, 20, 30}},
      {DIR_S, {30, 10, 20}, {30, 20, 10}},
      {DIR_E, {5, 50, 7, 1}, {1, 5, 7, 50}},
      {DIR_W, {5, 50, 7, 1}, {50, 7, 5, 1}},
  };
  for (const order_case& c : cases) {
    skyline.dir = c.dir;
    wave_table_clear();
    for (int32_t v : c.near) {
      const int32_t lo = c.dir == DIR_S || c.dir == DIR_W ? v - 5 : v, hi = c.dir == DIR_S || c.dir == DIR_W ? v : v + 5;
      if (c.dir == DIR_N || c.dir == DIR_S) rtrsk_add_item(nullptr, 0, lo, 10, hi, 0, 0, false);
      else rtrsk_add_item(nullptr, lo, 0, hi, 10, 0, 0, false);
    }
    EXPECT_EQ(rtr_frontier(false), 1);
    sort_wavefront();
    EXPECT_EQ(rtr_frontier(false), 0);
    std::vector<int32_t> got;
    for (int i = 1; i <= skyline.count; ++i) {
      const wave_item* it = skyline.items[static_cast<size_t>(i)].order;
      got.push_back(c.dir == DIR_N ? it->ylo : c.dir == DIR_S ? it->yhi : c.dir == DIR_E ? it->xlo : it->xhi);
    }
    EXPECT_EQ(got, c.want) << "dir " << c.dir;
  }
  // On equal near edges a goal goes first, in every direction.
  for (int dir = DIR_N; dir <= DIR_W; ++dir) {
    skyline.dir = dir;
    wave_table_clear();
    rtrsk_add_item(nullptr, 0, 0, 10, 10, 0, 0, false);
    rtrsk_add_item(nullptr, 0, 0, 10, 10, 0, 0, false)->flags |= wave_flags::kGoal;
    sort_wavefront();
    EXPECT_TRUE(skyline.items[1].order->flags & wave_flags::kGoal) << "dir " << dir;
  }
}

// In diagonal routing a flat item and a slanted one are compared where the
// slanted face crosses the flat item's contact line; whichever way round
// they are asked, the answers must agree.
TEST_F(expansion_test, AFlatAndASlantedItemCompareTheSameEitherWayRound) {
  struct slant_case {
    const char* what;
    int dir;
    int32_t flat_x, flat_y;
    int32_t slant_x, slant_y, slope;
    bool flat_first;
  };
  const slant_case cases[] = {
      // B's face passes y = -5 at x = 0, below the flat item at y = 10.
      {"north, the face below the flat item", DIR_N, 0, 10, 10, 5, 1, false},
      {"north, the face above the flat item", DIR_N, 0, -10, 10, 5, 1, true},
      {"south, the face below the flat item", DIR_S, 0, 10, 10, 5, 1, true},
      {"north, a falling face", DIR_N, 0, 10, -10, 5, -1, false},
      // B's face passes x = -5 at y = 0, west of the flat item at x = 10.
      {"east, the face to the west", DIR_E, 10, 0, 5, 10, 1, false},
      {"west, the face to the west", DIR_W, 10, 0, 5, 10, 1, true},
  };
  const bool was_diagonal = route_control.diagonal_routing;
  route_control.diagonal_routing = true;
  for (const slant_case& c : cases) {
    SCOPED_TRACE(c.what);
    skyline.dir = c.dir;
    wave_item flat, slanted;
    for (wave_item* it : {&flat, &slanted}) it->xlo = it->ylo = -100, it->xhi = it->yhi = 100;
    flat.cx = c.flat_x, flat.cy = c.flat_y;
    slanted.cx = c.slant_x, slanted.cy = c.slant_y, slanted.slope = c.slope;
    EXPECT_EQ(wave_compare(&flat, &slanted), c.flat_first ? -1 : 1);
    EXPECT_EQ(wave_compare(&slanted, &flat), c.flat_first ? 1 : -1);
  }
  route_control.diagonal_routing = was_diagonal;
}

// A strip of a large search holds hundreds of items, many on one edge, some
// far out on either side of the origin: the sort must still leave every item
// exactly once and in order, goals first on each shared edge.
TEST_F(expansion_test, ALargeStripWithSharedAndFarEdgesSortsIntoOrder) {
  const int32_t edges[] = {-2000000000, 40, -7, 40, 2000000000, 0, 40};
  for (int dir = DIR_N; dir <= DIR_W; ++dir) {
    skyline.dir = dir;
    wave_table_clear();
    for (int i = 0; i < 250; ++i) {
      const int32_t e = edges[(i * 5) % 7];
      wave_item* it = dir == DIR_N || dir == DIR_S ? rtrsk_add_item(nullptr, 0, e, 10, e + 5, 0, 0, false)
                                                   : rtrsk_add_item(nullptr, e, 0, e + 5, 10, 0, 0, false);
      if (i % 3 == 0) it->flags |= wave_flags::kGoal;
    }
    sort_wavefront();
    EXPECT_EQ(rtr_frontier(false), 0) << "dir " << dir;
    std::set<const wave_item*> seen;
    for (int i = 1; i <= skyline.count; ++i) seen.insert(skyline.items[static_cast<size_t>(i)].order);
    EXPECT_EQ(seen.size(), 250u) << "dir " << dir;
  }
}

// Items on one near edge are met in the order the sort has always left
// them in (not the order they were added in): which of two probes on the
// same edge cuts the other first decides the routes, so a faster sort must
// leave them exactly where this one does.
TEST_F(expansion_test, ItemsOnASharedEdgeKeepTheirSettledOrder) {
  skyline.dir = DIR_N;
  wave_table_clear();
  for (int i = 0; i < 40; ++i) {
    const int32_t e = ((i * 7) % 5) * 10;
    wave_item* it = rtrsk_add_item(nullptr, 0, e, 10, e + 5, 0, 0, false);
    if (i % 6 == 0) it->flags |= wave_flags::kGoal;
  }
  sort_wavefront();
  std::vector<int> got;
  for (int i = 1; i <= skyline.count; ++i)
    got.push_back(static_cast<int>(skyline.items[static_cast<size_t>(i)].order - skyline.items.data()));
  const std::vector<int> want = {1,  31, 6,  16, 21, 36, 11, 26, 19, 4,  14, 29, 9,  39, 24, 34, 7,  37, 2,  27,
                                 12, 22, 32, 17, 25, 15, 5,  10, 20, 30, 35, 40, 13, 3,  8,  28, 33, 38, 18, 23};
  EXPECT_EQ(got, want);
}

// Strips of every size the router meets, with few or many items on a
// shared edge, goals among them, in every direction: the sort leaves each
// strip exactly as the plain insertion passes with the gaps 1, 4, 13, 40,
// ... (the first below a ninth of the count) leave it, which is the order
// the routes have always been made in. Sizes just inside and outside the
// bounds where the sort changes how it works out the passes are included.
TEST_F(expansion_test, EveryStripSizeSortsAsThePlainInsertionPassesDo) {
  const auto plain_passes = [](std::vector<const wave_item*> a) {
    const int n = static_cast<int>(a.size());
    int gap = 1;
    while (gap <= n / 9) gap = 3 * gap + 1;
    for (; gap > 0; gap /= 3)
      for (int i = gap; i < n; ++i) {
        const wave_item* v = a[static_cast<size_t>(i)];
        int j = i;
        for (; j >= gap && wave_compare(a[static_cast<size_t>(j - gap)], v) > 0; j -= gap)
          a[static_cast<size_t>(j)] = a[static_cast<size_t>(j - gap)];
        a[static_cast<size_t>(j)] = v;
      }
    return a;
  };
  std::mt19937 random(17);
  const int sizes[] = {2, 8, 9, 11, 12, 13, 35, 36, 47, 116, 117, 200, 201, 250, 399, 400, 401, 520, 1088, 1089, 3300};
  // How many different near edges a strip's items share: from two (most
  // items on one edge with another) to about one per item.
  const int spreads[] = {2, 7, 1000000};
  for (int dir = DIR_N; dir <= DIR_W; ++dir)
    for (const int n : sizes)
      for (const int spread : spreads) {
        skyline.dir = dir;
        wave_table_clear();
        std::uniform_int_distribution<int32_t> edge(-spread, spread);
        for (int i = 0; i < n; ++i) {
          const int32_t e = edge(random) * 10;
          wave_item* it = dir == DIR_N || dir == DIR_S ? rtrsk_add_item(nullptr, 0, e, 10, e + 5, 0, 0, false)
                                                       : rtrsk_add_item(nullptr, e, 0, e + 5, 10, 0, 0, false);
          if (random() % 4 == 0) it->flags |= wave_flags::kGoal;
        }
        std::vector<const wave_item*> added;
        for (int i = 1; i <= skyline.count; ++i) added.push_back(skyline.items[static_cast<size_t>(i)].order);
        const std::vector<const wave_item*> want = plain_passes(added);
        sort_wavefront();
        std::vector<const wave_item*> got;
        for (int i = 1; i <= skyline.count; ++i) got.push_back(skyline.items[static_cast<size_t>(i)].order);
        EXPECT_EQ(got, want) << "dir " << dir << ", " << n << " items, spread " << spread;
      }
}

// Near edges at the ends of the coordinate range, goals among them: the
// order of the front holds there too. (The top value itself is left out:
// an item's centre is worked out one past its high side.)
TEST_F(expansion_test, EdgesAtTheEndsOfTheRangeSortIntoOrder) {
  const int32_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max() - 1;
  struct edge_case {
    int32_t near;
    bool goal;
  };
  const edge_case added[] = {{highest, false}, {0, false}, {lowest, false}, {highest, true}, {lowest, true}, {-1, false}};
  for (int dir = DIR_N; dir <= DIR_W; ++dir) {
    skyline.dir = dir;
    wave_table_clear();
    for (const edge_case& c : added) {
      wave_item* it = dir == DIR_N || dir == DIR_S ? rtrsk_add_item(nullptr, 0, c.near, 10, c.near, 0, 0, false)
                                                   : rtrsk_add_item(nullptr, c.near, 0, c.near, 10, 0, 0, false);
      if (c.goal) it->flags |= wave_flags::kGoal;
    }
    sort_wavefront();
    std::vector<std::pair<int32_t, bool>> got;
    for (int i = 1; i <= skyline.count; ++i) {
      const wave_item* it = skyline.items[static_cast<size_t>(i)].order;
      got.emplace_back(dir == DIR_N || dir == DIR_S ? it->ylo : it->xlo, (it->flags & wave_flags::kGoal) != 0);
    }
    const bool rising = dir == DIR_N || dir == DIR_E;
    const std::vector<std::pair<int32_t, bool>> want =
        rising ? std::vector<std::pair<int32_t, bool>>{{lowest, true}, {lowest, false}, {-1, false}, {0, false}, {highest, true}, {highest, false}}
               : std::vector<std::pair<int32_t, bool>>{{highest, true}, {highest, false}, {0, false}, {-1, false}, {lowest, true}, {lowest, false}};
    EXPECT_EQ(got, want) << "dir " << dir;
  }
}

TEST_F(expansion_test, TheItemTableDoublesWhenFull) {
  wave_table_clear();
  rtrsk_add_item(nullptr, 0, 0, 1, 1, 0, 0, false);
  const int capacity = wave_table_capacity();
  ASSERT_GE(capacity, 100);
  for (int i = skyline.count; i <= capacity; ++i) rtrsk_add_item(nullptr, i, 0, i + 1, 1, 0, 0, false);
  EXPECT_EQ(wave_table_capacity(), 2 * capacity);
  // Each item still stands for itself and kept its data.
  for (int i = 1; i <= skyline.count; ++i) EXPECT_EQ(skyline.items[static_cast<size_t>(i)].order, &skyline.items[static_cast<size_t>(i)]);
  EXPECT_EQ(skyline.items[static_cast<size_t>(skyline.count)].xlo, capacity);
}

// -- clipping ---------------------------------------------------------------------------------

TEST_F(expansion_test, StraightClipsStopOneUnitBeforeTheObstacle) {
  struct clip_case {
    const char* name;
    int dir;
    box_typ obstacle;
    box4 want;
    bool dead;
    uint32_t sides;
  };
  const clip_case cases[] = {
      {"north", DIR_N, {0, 60, 100, 200}, {0, 0, 100, 59}, false, 1},
      {"north at its start", DIR_N, {0, 0, 100, 200}, {0, 0, 100, 100}, true, 1},
      {"north one past the far side", DIR_N, {0, 101, 100, 200}, {0, 0, 100, 100}, false, 1},
      {"north beyond", DIR_N, {0, 150, 100, 200}, {0, 0, 100, 100}, false, 0},
      {"south", DIR_S, {0, -50, 100, 40}, {0, 41, 100, 100}, false, 2},
      {"east", DIR_E, {70, 0, 90, 100}, {0, 0, 69, 100}, false, 4},
      {"west", DIR_W, {-10, 0, 30, 100}, {31, 0, 100, 100}, false, 8},
  };
  for (const clip_case& c : cases) {
    rtrprb_init_maze(nullptr, nullptr);
    probe_typ* p = make_probe(RECT, c.dir, 0, 0, 100, 100);
    rtrtr_clip_probe(p, nullptr, &c.obstacle, c.dir);
    EXPECT_EQ(p->dead(), c.dead) << c.name;
    if (!c.dead) {
      EXPECT_EQ(box_of(*p), c.want) << c.name;
    }
    EXPECT_EQ(p->sflags & 0xF, c.sides) << c.name;
  }
  // A jump probe the straight clip shortens dies; the side clip keeps it.
  probe_typ* jump = make_probe(RECT, DIR_N, 0, 0, 100, 100);
  jump->sflags |= probe_side::kJump;
  const box_typ ahead{0, 60, 100, 200};
  rtrtr_clip_probe(jump, nullptr, &ahead, DIR_N);
  EXPECT_TRUE(jump->dead());
  probe_typ* kept = make_probe(RECT, DIR_N, 0, 0, 100, 100);
  kept->sflags |= probe_side::kJump;
  EXPECT_EQ(rtrtr_clip_probe_side(DIR_N, kept, 60, 1), 1);
  EXPECT_FALSE(kept->dead());
  EXPECT_EQ(kept->yhi, 59);
}

TEST_F(expansion_test, DiagonalClipsFollowTheFortyFiveDegreeLine) {
  struct diag_case {
    const char* name;
    box_typ obstacle;
    box4 want;
    bool piece;
    box4 piece_box;
  };
  const diag_case cases[] = {
      // d = 20: the line crosses the top; the part right of it is a piece.
      {"through the top", {40, 61, 200, 200}, {0, 0, 80, 100}, true, {81, 0, 100, 100}},
      // d = -20: the line leaves through the right side.
      {"through the side", {70, 51, 200, 200}, {20, 0, 100, 80}, false, {}},
  };
  for (const diag_case& c : cases) {
    rtrprb_init_maze(nullptr, nullptr);
    maze.child_head = maze.child_tail = nullptr;
    probe_typ* p = make_probe(RECT, DIR_N, 0, 0, 100, 100);
    rtrtr_clip_positive_diag(p, c.obstacle, DIR_N);
    EXPECT_EQ(box_of(*p), c.want) << c.name;
    EXPECT_EQ(p->kind(), TZOID) << c.name;
    EXPECT_EQ(p->pflags & kSlantBits, TPLeadP45) << c.name;
    EXPECT_EQ(maze.child_head != nullptr, c.piece) << c.name;
    if (c.piece && maze.child_head) {
      EXPECT_EQ(box_of(*maze.child_head), c.piece_box) << c.name;
    }
  }
  // The negative clip is the mirror image.
  rtrprb_init_maze(nullptr, nullptr);
  maze.child_head = maze.child_tail = nullptr;
  probe_typ* p = make_probe(RECT, DIR_N, -100, 0, 0, 100);
  rtrtr_clip_negative_diag(p, {-200, 61, -40, 200}, DIR_N);
  EXPECT_EQ(box_of(*p), box4(-80, 0, 0, 100));
  EXPECT_EQ(p->pflags & kSlantBits, TPLeadN45);
  ASSERT_NE(maze.child_head, nullptr);
  EXPECT_EQ(box_of(*maze.child_head), box4(-100, 0, -81, 100));
}

TEST_F(expansion_test, ASlantAgainstABoxKeepsItsWidth) {
  probe_typ* p = make_probe(SLNT, DIR_N, 0, 0, 200, 100, SPP45Dir);
  rtrtr_clip_slant(p, {150, 60, 300, 300});
  EXPECT_EQ(box_of(*p), box4(0, 0, 159, 59));
  EXPECT_EQ((p->xhi - p->xlo) - (p->yhi - p->ylo), 100);
}

TEST_F(expansion_test, DiagonalJumpsBuildThePartBeyondTheLine) {
  probe_typ* first = nullptr;
  probe_typ* second = nullptr;
  probe_typ* p = make_probe(RECT, DIR_N, 0, 0, 100, 100);
  rtrtr_probe_positive_diag_jump(p, 0, 50, &first, &second);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(box_of(*first), box4(0, 50, 50, 100));
  EXPECT_EQ(first->kind(), TZOID);
  EXPECT_EQ(first->pflags & kSlantBits, TPBaseP45);
  EXPECT_EQ(second, nullptr);
  rtrtr_probe_negative_diag_jump(p, 100, 50, &first, &second);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(box_of(*first), box4(50, 50, 100, 100));
  EXPECT_EQ(first->pflags & kSlantBits, TPBaseN45);
  // A line that misses the probe builds nothing.
  rtrtr_probe_positive_diag_jump(p, 0, 500, &first, &second);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
}

// -- run trims ---------------------------------------------------------------------------------

TEST_F(expansion_test, RunTrimsCutTheProbeToWhatIsLeftOfTheRun) {
  shape_typ seed;
  seed.setXYpt(0, 0);
  // 600 already run from the seed's point to the base point.
  auto probe_after_600 = [&] {
    probe_typ* p = make_probe(RECT, DIR_N, -50, 600, 50, 1400);
    p->psource = &seed;
    p->setXYpt(0, 600);
    return p;
  };
  probe_typ* p = probe_after_600();
  ASSERT_TRUE(straight_run_trim(p, 1000));
  EXPECT_EQ(box_of(*p), box4(-50, 600, 50, 1000));
  EXPECT_EQ(p->sflags & 0xFF, 0x11u);
  EXPECT_FALSE(straight_run_trim(probe_after_600(), 600));
  probe_typ* free_run = probe_after_600();
  ASSERT_TRUE(straight_run_trim(free_run, 5000));
  EXPECT_EQ(free_run->yhi, 1400);

  probe_typ* s = probe_after_600();
  const int before = s->cost;
  EXPECT_FALSE(stagger(s, 0));
  ASSERT_TRUE(stagger(s, 300));
  EXPECT_EQ(s->yhi, 900);
  EXPECT_EQ(s->cost, before + 20);
}

TEST_F(expansion_test, AStraightPathObstacleIsOneRectangle) {
  shape_typ path;
  path.setShapeKind(PATH);
  path.setBothPoints(100, 100, 100, 900);
  path.set(90, 90, 110, 910);
  path.setDiameter(20);
  std::vector<box4> parts;
  decompose_nonortho_rects(&path, 30, [&](const box_typ& b) { parts.push_back(box_of(b)); });
  EXPECT_EQ(parts, (std::vector<box4>{{90, 90, 110, 910}}));
}

TEST_F(expansion_test, AStretchLengthPricesShortTrialPaths) {
  EXPECT_EQ(stretch_cost(0, 1000), 1536);
  EXPECT_EQ(stretch_cost(500, 1000), 1280);
}

}  // namespace
