// The kernels of the space-tile router: the cheapest point of a region, the
// clipping of one region by another, the bends a child counts, the order in
// which the heap gives probes back and the dominance of a new probe over
// the probes already in its tile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/controls.h"

#include "route/tile/space_router.h"
#include "support/temp_folder.h"

namespace {

// A box in design units as a region (doubled x and y).
octagon_bounds_ext box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  octagon_bounds_ext o;
  o.xlo = 2 * xlo, o.xhi = 2 * xhi, o.ylo = 2 * ylo, o.yhi = 2 * yhi;
  o.alo = ylo - xhi, o.ahi = yhi - xlo, o.blo = xlo + ylo, o.bhi = xhi + yhi;
  return o;
}

SpaceCostRecord record(int32_t X, int32_t Y, double cost, double cxh, double cyh, double ca = 0, double cb = 0) {
  SpaceCostRecord r;
  r.baseX = X, r.baseY = Y, r.cost = cost, r.cxh = cxh, r.cyh = cyh, r.ca = ca, r.cb = cb;
  return r;
}

struct cheapest_case {
  const char* what;
  SpaceCostRecord rec;
  int32_t X, Y;
  double cost;
};

TEST(SpaceCheapestPoint, PointsOfTheBoxTenToTwenty) {
  // The region is x and y 10..20 in design units: 20..40 doubled.
  const cheapest_case cases[] = {
      {"base inside: itself at its own cost", record(30, 30, 7.0, 1, 1), 30, 30, 7.0},
      {"due west: the west face level with the base", record(0, 30, 0.0, 1, 1), 20, 30, 20.0},
      {"due north: the north face above the base", record(26, 60, 1.0, 1, 2), 26, 40, 41.0},
      {"beyond the south-west corner: that corner", record(0, 0, 0.0, 1, 1), 20, 20, 40.0},
      {"beyond the north-west corner: the N/NW corner", record(0, 60, 0.0, 1, 1), 20, 40, 40.0},
      {"beyond the north-east corner, dear in y", record(60, 60, 0.0, 1, 3), 40, 40, 80.0},
  };
  const octagon_bounds_ext region = box(10, 10, 20, 20);
  for (const cheapest_case& c : cases) {
    int32_t X = -1, Y = -1;
    const double cost = cheapestPoint(c.rec, region, X, Y);
    EXPECT_EQ(X, c.X) << c.what;
    EXPECT_EQ(Y, c.Y) << c.what;
    EXPECT_DOUBLE_EQ(cost, c.cost) << c.what;
  }
}

TEST(SpaceCheapestPoint, DiagonalCostsPriceTheDiagonalMove) {
  // With only the a coefficient, a base south-west of the box reaches it
  // for nothing along its own line of constant a.
  int32_t X, Y;
  const double cost = cheapestPoint(record(0, 0, 0.0, 0, 0, 1, 0), box(10, 10, 20, 20), X, Y);
  EXPECT_DOUBLE_EQ(cost, 0.0);
  EXPECT_EQ(Y - X, 0);
}

TEST(SpaceRegions, IntersectionOfTwoRegions) {
  struct row {
    const char* what;
    octagon_bounds_ext a, b;
    bool meets;
    octagon_bounds_ext expected;
  };
  const row rows[] = {
      {"overlapping boxes", box(0, 0, 10, 10), box(5, 5, 20, 20), true, box(5, 5, 10, 10)},
      {"a point inside a box", box(0, 0, 10, 10), box(3, 4, 3, 4), true, box(3, 4, 3, 4)},
      {"boxes one unit apart", box(0, 0, 10, 10), box(11, 0, 20, 10), false, {}},
      {"boxes that share a side", box(0, 0, 10, 10), box(10, 0, 20, 10), true, box(10, 0, 10, 10)},
  };
  for (const row& r : rows) {
    octagon_bounds o = r.a;
    ASSERT_EQ(octagon_intersect(o, r.b), r.meets) << r.what;
    if (!r.meets) continue;
    EXPECT_EQ(o.xlo, r.expected.xlo) << r.what;
    EXPECT_EQ(o.xhi, r.expected.xhi) << r.what;
    EXPECT_EQ(o.ylo, r.expected.ylo) << r.what;
    EXPECT_EQ(o.yhi, r.expected.yhi) << r.what;
  }
}

TEST(SpaceRegions, ClipsBeyondASideAndToTheBeam) {
  SpaceProbe p;
  p._location = box(10, 10, 20, 20);
  struct row {
    int d;
    int32_t xlo, ylo, xhi, yhi;  // the expected region, doubled
  };
  // Beyond each side of the probe within a tile of 0..100.
  const row beyond[] = {{space_dir::kN, 0, 42, 200, 200},
                        {space_dir::kS, 0, 0, 200, 18},
                        {space_dir::kE, 42, 0, 200, 200},
                        {space_dir::kW, 0, 0, 18, 200}};
  for (const row& r : beyond) {
    octagon_bounds_ext region = box(0, 0, 100, 100);
    ASSERT_FALSE(clip_beyond_side(&p, region, r.d)) << space_dir::name(r.d);
    EXPECT_EQ(region.xlo, r.xlo) << space_dir::name(r.d);
    EXPECT_EQ(region.ylo, r.ylo) << space_dir::name(r.d);
    EXPECT_EQ(region.xhi, r.xhi) << space_dir::name(r.d);
    EXPECT_EQ(region.yhi, r.yhi) << space_dir::name(r.d);
  }
  // The beam keeps the cross axis of the probe.
  const row beam[] = {{space_dir::kN, 20, 0, 40, 200},
                      {space_dir::kS, 20, 0, 40, 200},
                      {space_dir::kE, 0, 20, 200, 40},
                      {space_dir::kW, 0, 20, 200, 40}};
  for (const row& r : beam) {
    octagon_bounds_ext region = box(0, 0, 100, 100);
    ASSERT_FALSE(clip_to_beam(&p, nullptr, region, r.d)) << space_dir::name(r.d);
    EXPECT_EQ(region.xlo, r.xlo) << space_dir::name(r.d);
    EXPECT_EQ(region.ylo, r.ylo) << space_dir::name(r.d);
    EXPECT_EQ(region.xhi, r.xhi) << space_dir::name(r.d);
    EXPECT_EQ(region.yhi, r.yhi) << space_dir::name(r.d);
  }
  // A region wholly behind the probe is emptied.
  octagon_bounds_ext behind = box(0, 0, 100, 15);
  EXPECT_TRUE(clip_beyond_side(&p, behind, space_dir::kN));
}

TEST(SpaceProbes, BendsOfAChild) {
  using namespace space_dir;
  SpaceProbe grand, parent;
  grand._location = box(0, 0, 10, 10);
  grand.travel = kN;
  parent.parent = &grand;
  parent._location = box(0, 11, 10, 30);
  parent.bends = 1;
  grand.bends = 1;
  struct row {
    const char* what;
    int parent_travel;
    int d;
    octagon_bounds_ext region;
    int bends;
  };
  const row rows[] = {
      {"north after west turns once", kW, kN, box(0, 31, 10, 40), 2},
      {"north after south turns back", kS, kN, box(0, 31, 10, 40), 3},
      {"east after east goes straight", kE, kE, box(11, 11, 20, 30), 1},
      {"north after north, off the straight line of the run", kN, kN, box(50, 31, 60, 40), 3},
      {"north after north, on the line of the run", kN, kN, box(5, 31, 6, 40), 1},
      {"a layer change counts nothing", kN, kUp, box(0, 11, 10, 30), 1},
  };
  for (const row& r : rows) {
    parent.travel = r.parent_travel;
    EXPECT_EQ(SpaceRouter::child_bends(&parent, r.d, r.region), r.bends) << r.what;
  }
}

class SpaceRouterTest : public ::testing::Test {
 protected:
  SpaceRouter router{2};
  SpaceTile* tile = nullptr;

  void SetUp() override {
    router.start_connection(nullptr, false, false, false, false, false, false);
    router.set_space_costs(2, 30);
    router.setLayerRange(1, 1, 1, 3);
    tile = router.newTile(0, 0, 100, 100, router.record(1), false, false, true);
  }

  SpaceProbe* probe(SpaceProbe* parent, octagon_bounds_ext region, SpaceCostRecord rec, uint16_t bends = 0) {
    return router.add_probe(parent, tile, space_dir::kN, rec, region, 0, rec.baseX, rec.baseY, true, 0, bends, false,
                            false);
  }
};

TEST_F(SpaceRouterTest, TheHeapPopsByCostThenFewerBendsThenNewest) {
  SpaceCostRecord rec;
  router.fromHeap.seedBoundsValid = false;
  SpaceProbe* a = router.add_probe(nullptr, tile, space_dir::kN, rec, box(0, 0, 1, 1), 0, 0, 0, true, 0, 2, false, false);
  SpaceProbe* b = router.add_probe(nullptr, tile, space_dir::kN, rec, box(2, 0, 3, 1), 0, 0, 0, true, 0, 2, false, false);
  SpaceProbe* c = router.add_probe(nullptr, tile, space_dir::kN, rec, box(4, 0, 5, 1), 0, 0, 0, true, 0, 1, false, false);
  // Without target bounds no estimate is within reach: nothing is made.
  EXPECT_EQ(a, nullptr);
  // With the other side's seeds known the estimate is finite.
  router.fromHeap.seedBoundsValid = true;
  router.fromHeap.target = box(0, 0, 0, 0);
  router.fromHeap.minLayer = router.fromHeap.maxLayer = 1;
  SpaceCostRecord dear = rec;
  dear.cost = 5.0;
  SpaceProbe* late = router.add_probe(nullptr, tile, space_dir::kN, dear, box(6, 0, 7, 1), 0, 0, 0, true, 0, 0, false, false);
  a = router.add_probe(nullptr, tile, space_dir::kN, rec, box(0, 0, 1, 1), 0, 0, 0, true, 0, 2, false, false);
  b = router.add_probe(nullptr, tile, space_dir::kN, rec, box(2, 0, 3, 1), 0, 0, 0, true, 0, 2, false, false);
  c = router.add_probe(nullptr, tile, space_dir::kN, rec, box(4, 0, 5, 1), 0, 0, 0, true, 0, 1, false, false);
  ASSERT_TRUE(a && b && c && late);
  router.bestCost = kSpaceNoCost;
  EXPECT_EQ(router.heap_pop(router.fromHeap), c);
  EXPECT_EQ(router.heap_pop(router.fromHeap), b);
  EXPECT_EQ(router.heap_pop(router.fromHeap), a);
  // A best completion in the bucket of the last probe lets through only
  // probes with fewer bends than it had.
  router.bestCost = 5.5;
  router.bestBends = 0;
  EXPECT_EQ(router.heap_pop(router.fromHeap), nullptr);
}

TEST_F(SpaceRouterTest, AChildPricedBelowTheCurrentBucketQueuesInIt) {
  router.fromHeap.seedBoundsValid = true;
  router.fromHeap.target = box(0, 0, 0, 0);
  router.fromHeap.minLayer = router.fromHeap.maxLayer = 1;
  router.fromHeap.currentBucket = 7;
  SpaceProbe* p = probe(nullptr, box(0, 0, 0, 0), record(0, 0, 1.0, 0, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->heapCost, 7);
}

struct dominance_case {
  const char* what;
  double existing_cost;
  uint16_t existing_bends;
  bool existing_is_seed;
  bool child_made;
  bool existing_terminated;
};

TEST_F(SpaceRouterTest, ANewChildAgainstTheProbesOfItsTile) {
  // The child covers x 50..100 of the tile and is priced from a parent at
  // the origin with unit costs: 98 at its base point (49, 0), 250 at the
  // centre of the region, (75, 50).  The existing probe over the same region
  // has its base at (50, 50): its cost there is its cost plus 50.
  const dominance_case cases[] = {
      {"a cheaper existing probe keeps the place", 100.0, 0, false, false, false},
      {"a dearer existing probe is terminated", 300.0, 0, false, true, true},
      {"equal cost with no fewer bends keeps the existing", 200.0, 0, false, false, false},
      {"equal cost against more bends terminates the existing", 200.0, 1, false, true, true},
      {"a seed of the side is never overlapped", 300.0, 0, true, false, false},
  };
  for (const dominance_case& c : cases) {
    SetUp();
    router.fromHeap.seedBoundsValid = true;
    router.fromHeap.target = box(0, 0, 0, 0);
    router.fromHeap.minLayer = router.fromHeap.maxLayer = 1;
    SpaceProbe* root = probe(nullptr, box(10, 90, 10, 90), record(20, 180, 0, 0, 0));
    SpaceProbe* parent = probe(root, box(0, 0, 20, 20), record(0, 0, 0.0, 1, 1));
    SpaceProbe* existing = probe(c.existing_is_seed ? nullptr : root, box(50, 0, 100, 100),
                                 record(100, 100, c.existing_cost, 1, 1), c.existing_bends);
    ASSERT_TRUE(root && parent && existing) << c.what;
    const long long before = router.probesInUse();
    router.add_child(parent, tile, space_dir::kNone, space_dir::kNone, record(0, 0, 0, 1, 1), box(50, 0, 100, 100),
                     true, 0, false, false);
    EXPECT_EQ(router.probesInUse() > before, c.child_made) << c.what;
    EXPECT_EQ(existing->terminated(), c.existing_terminated) << c.what;
  }
}

TEST(SpaceSearch, JoiningTurnsTheTargetChainRound) {
  using namespace space_dir;
  SpaceRouter router(2);
  SpaceProbe from, seed, middle, meet;
  from._location = box(0, 0, 10, 10);
  from.baseX = 10, from.baseY = 10;
  seed._location = box(50, 50, 50, 50);
  middle._location = box(40, 20, 60, 49);
  middle.parent = &seed;
  middle.travel = kS;
  meet._location = box(11, 20, 39, 30);
  meet.parent = &middle;
  meet.travel = kW;
  SpaceProbe* end = router.joinProbeLists(&from, &meet);
  ASSERT_EQ(end, &seed);
  EXPECT_EQ(seed.parent, &middle);
  EXPECT_EQ(middle.parent, &meet);
  EXPECT_EQ(meet.parent, &from);
  // Each probe now travels the way its old child came to it, turned round.
  EXPECT_EQ(meet.travel, kNone);
  EXPECT_EQ(middle.travel, kE);
  EXPECT_EQ(seed.travel, kN);
  // Base points follow the chain, clamped into each probe (widened by one
  // unit across its travel).
  EXPECT_EQ(meet.baseX, 20);
  EXPECT_EQ(meet.baseY, 40);
  EXPECT_EQ(middle.baseX, 80);
  EXPECT_EQ(seed.baseX, 98);
  EXPECT_EQ(seed.baseY, 98);
}

TEST(SpaceCosts, CoefficientsAndViaCostsOfAPass) {
  SpaceRouter router(2);
  router.start_connection(nullptr, false, false, false, false, false, false);
  router.set_space_costs(2, 10);
  // Via cost 10: a via between two adjacent layers costs 30, and that is the
  // least a layer change costs.
  EXPECT_NEAR(router.via_span_cost(1, 2), 30.0, 1e-9);
  EXPECT_NEAR(router.via_span_cost(1, 3), 30.0 + 30.0 / 7, 1e-9);
  EXPECT_DOUBLE_EQ(router.costs.minViaCost, router.via_span_cost(1, 2));
  // Without the diagonal modes the diagonal coefficients are zero, and the
  // violation coefficients are the violation cost times the cheaper axis.
  const SpaceLayerCost& c = router.costs.layerCosts[1];
  EXPECT_EQ(c.ca, 0.0);
  EXPECT_EQ(c.cb, 0.0);
  EXPECT_DOUBLE_EQ(c.vxh, 2 * std::min(c.cxh, c.cyh));
  EXPECT_NEAR(router.costs._initialViolationCost, 10.0, 1e-9);
  EXPECT_DOUBLE_EQ(router.costs.offGridCost, 30000.0);
}

TEST(SpaceCosts, DigitsAndDistances) {
  EXPECT_EQ(digits_for(0.0), 0);
  EXPECT_EQ(digits_for(0.5), 1);
  EXPECT_EQ(digits_for(0.001), 3);
  EXPECT_EQ(digits_for(4.0), 0);
  EXPECT_NEAR(octilinear_distance(0, 0, 300, 100), 341.42135623730951, 1e-9);
  EXPECT_NEAR(octilinear_distance(0, 0, 100, 300), 341.42135623730951, 1e-9);
}

}  // namespace

namespace {

// Runs in a scratch folder holding the given cost file.
class SpaceCostFileTest : public ::testing::Test {
 protected:
  std::string old_dir, dir;
  void SetUp() override {
    char buf[4096];
    old_dir = getcwd(buf, sizeof buf) ? buf : ".";
    dir = make_temp_folder("kvcost").string();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    set_ctrl_value("cost_dat", 1);
  }
  void TearDown() override {
    set_ctrl_value("cost_dat", -1);
    std::remove("cost.dat");
    if (chdir(old_dir.c_str()) != 0) return;
    rmdir(dir.c_str());
  }
  void write(const char* text) {
    FILE* f = std::fopen("cost.dat", "w");
    std::fputs(text, f);
    std::fclose(f);
  }
};

struct cost_file_case {
  const char* what;
  const char* file;
  int pass;
  bool read;
  double resolution;
  int via_cost;
};

TEST_F(SpaceCostFileTest, RecordsOfThePassReplaceTheDefaults) {
  const cost_file_case cases[] = {
      {"the record of the pass", "1 3 1 1.2 2 30 10 10\n2 5 1 1.5 3.9 20.7 4 6\n", 2, true, 5.0, 20},
      {"no record of the pass", "1 3 1 1.2 2 30 10 10\n", 2, false, 0.0, 0},
      {"a negative pass ends the file", "-1 0 0 0 0 0 0 0\n2 5 1 1.5 3 20 4 6\n", 2, false, 0.0, 0},
      {"a record that does not parse ends the file", "1 3 x\n2 5 1 1.5 3 20 4 6\n", 2, false, 0.0, 0},
  };
  int pass = 100;
  for (const cost_file_case& c : cases) {
    // A new pass number each time: values are kept per pass.
    ++pass;
    std::string text = c.file;
    for (size_t at = 0; (at = text.find("2 5 1", at)) != std::string::npos; ++at) text.replace(at, 1, std::to_string(pass));
    write(text.c_str());
    double resolution = 0, rw = 0, ww = 0, mult = 0, initial = 0;
    int violation = 0, via = 0;
    EXPECT_EQ(read_cost_dat(pass, -1, resolution, rw, ww, violation, via, mult, initial), c.read) << c.what;
    if (!c.read) continue;
    EXPECT_DOUBLE_EQ(resolution, c.resolution) << c.what;
    EXPECT_EQ(via, c.via_cost) << c.what;
    EXPECT_EQ(violation, 3) << c.what;
  }
}

TEST_F(SpaceCostFileTest, AControlNotSetLeavesTheDefaults) {
  write("7 5 1 1.5 3 20 4 6\n");
  set_ctrl_value("cost_dat", 0);
  double resolution = 0, rw = 0, ww = 0, mult = 0, initial = 0;
  int violation = 0, via = 0;
  EXPECT_FALSE(read_cost_dat(7, -1, resolution, rw, ww, violation, via, mult, initial));
}

// -- vias ------------------------------------------------------------------------------------------

// A region with one bound tightened (doubled x and y, plain a and b).
octagon_bounds_ext with_bound(octagon_bounds_ext o, int32_t octagon_bounds::*field, int32_t v) {
  if (field == &octagon_bounds::blo) o.raiseBlo(v);
  else if (field == &octagon_bounds::bhi) o.lowerBhi(v);
  else o.*field = v;
  return o;
}

TEST(SpaceVias, RegionsSnappedToTheSiteGrid) {
  struct row {
    const char* what;
    SpaceSiteGrid grid;
    octagon_bounds_ext region;
    bool none;
    int32_t xlo, ylo, xhi, yhi;  // doubled, when a site is left
  };
  const SpaceSiteGrid every_unit, tens{10, 0, 10, 0}, fives{10, 5, 10, 5};
  const row rows[] = {
      {"no grid leaves the region", every_unit, box(3, 4, 27, 28), false, 6, 8, 54, 56},
      {"lines of a ten grid inside", tens, box(3, 3, 27, 27), false, 20, 20, 40, 40},
      {"an offset grid", fives, box(3, 3, 27, 27), false, 10, 10, 50, 50},
      {"between two lines", tens, box(11, 11, 19, 19), true, 0, 0, 0, 0},
      // The box still holds the lines 15 and 20, but x + y >= 35 cuts off
      // the only site (15, 15).
      {"a diagonal cuts off every site", fives, with_bound(box(0, 0, 20, 20), &octagon_bounds::blo, 35), true, 0, 0,
       0, 0},
      {"a diagonal leaves one site", tens, with_bound(box(0, 0, 20, 20), &octagon_bounds::blo, 35), false, 40, 40,
       40, 40},
  };
  for (const row& r : rows) {
    octagon_bounds o = r.region;
    ASSERT_EQ(snap_region_to_grid(r.grid, o), r.none) << r.what;
    if (r.none) continue;
    EXPECT_EQ(o.xlo, r.xlo) << r.what;
    EXPECT_EQ(o.ylo, r.ylo) << r.what;
    EXPECT_EQ(o.xhi, r.xhi) << r.what;
    EXPECT_EQ(o.yhi, r.yhi) << r.what;
  }
}

TEST(SpaceVias, ANewViaKeepsAwayFromWhereTheLayerRunBegan) {
  // The run began in 0..10; vias need 5 units between centres (10 doubled).
  const octagon_bounds start = box(0, 0, 10, 10);
  struct row {
    const char* what;
    octagon_bounds_ext candidate;
    bool rejected;
    int32_t xlo, ylo, xhi, yhi;  // doubled, of what is left
  };
  const row rows[] = {
      {"far enough already", box(40, 0, 60, 10), false, 80, 0, 120, 20},
      // East of x = 15 is the largest piece left (the piece beyond the
      // diagonal x + y = 28 is smaller).
      {"overlapping the keepaway", box(0, 0, 30, 10), false, 30, 0, 60, 20},
      {"exactly the spacing away", box(15, 0, 30, 10), false, 30, 0, 60, 20},
      {"wholly inside it", box(2, 2, 8, 8), true, 0, 0, 0, 0},
  };
  for (const row& r : rows) {
    octagon_bounds_ext c = r.candidate;
    ASSERT_EQ(keep_via_away(c, start, 10), r.rejected) << r.what;
    if (r.rejected) continue;
    EXPECT_EQ(c.xlo, r.xlo) << r.what;
    EXPECT_EQ(c.ylo, r.ylo) << r.what;
    EXPECT_EQ(c.xhi, r.xhi) << r.what;
    EXPECT_EQ(c.yhi, r.yhi) << r.what;
  }
  // Without a spacing nothing is kept away.
  octagon_bounds_ext c = box(2, 2, 8, 8);
  EXPECT_FALSE(keep_via_away(c, start, 0));
  EXPECT_EQ(c.xlo, 4);
}

TEST(SpaceVias, LandingCostsOfAViaProbe) {
  struct row {
    const char* what;
    bool diag;
    double q[4], t[4];  // x, y, a, b of the via probe and of the tile
    int32_t baseX, baseY;
    bool emptied;
    double out[4];
    // The one bound the landing region is clipped in (none: unchanged).
    int32_t octagon_bounds::*lo;
    int32_t octagon_bounds::*hi;
    int32_t expect_lo, expect_hi;
  };
  const row rows[] = {
      {"without diag mode the cheaper of each axis", false, {3, 1, 0, 0}, {2, 5, 0, 0}, 0, 0, false, {2, 1, 0, 0},
       nullptr, nullptr, 0, 0},
      {"one class on both sides: the smaller total", true, {4, 1, 0, 0}, {3, 1, 0, 0}, 0, 0, false, {3, 1, 0, 0},
       nullptr, nullptr, 0, 0},
      {"an equal total keeps the probe's", true, {4, 1, 0, 0}, {4, 1, 0, 0}, 0, 0, false, {4, 1, 0, 0}, nullptr,
       nullptr, 0, 0},
      // Q.cyh - T.y = -2 is below Q.cxh - T.x = 3: x from the tile.
      {"x meets y", true, {4, 1, 1, 1}, {1, 3, 0.5, 0.5}, 0, 0, false, {1.5, 2, 0, 0}, nullptr, nullptr, 0, 0},
      // Along y = 30 through the box 0..100, b runs from 30 to 130.
      {"y meets b along the base point's row", true, {1, 4, 0, 0}, {1, 1, 0, 3}, 20, 60, false, {0, 2, 0, 2},
       &octagon_bounds::blo, &octagon_bounds::bhi, 30, 130},
      // Along y = x + 20 through the box, x runs from 0 to 80.
      {"a meets x along the base point's diagonal", true, {1, 0, 4, 0}, {3, 1, 0, 0}, 20, 60, false, {1, 0, 2, 0},
       &octagon_bounds::xlo, &octagon_bounds::xhi, 0, 160},
      {"a meets b", true, {0, 0, 4, 1}, {1, 0, 1, 4}, 0, 0, false, {0, 0, 4, 5}, nullptr, nullptr, 0, 0},
      {"a row outside the region empties it", true, {1, 4, 0, 0}, {1, 1, 0, 3}, 20, 500, true, {0, 2, 0, 2},
       nullptr, nullptr, 0, 0},
  };
  for (const row& r : rows) {
    SpaceRouter router(2);
    router.modes.diag = r.diag;
    SpaceProbe q;
    q.cxh = r.q[0], q.cyh = r.q[1], q.ca = r.q[2], q.cb = r.q[3];
    q.baseX = r.baseX, q.baseY = r.baseY;
    octagon_bounds_ext region = box(0, 0, 100, 100);
    const octagon_bounds_ext before = region;
    SpaceCostRecord out;
    ASSERT_EQ(router.merge_costs(q, r.t, region, out), r.emptied) << r.what;
    EXPECT_DOUBLE_EQ(out.cxh, r.out[0]) << r.what;
    EXPECT_DOUBLE_EQ(out.cyh, r.out[1]) << r.what;
    EXPECT_DOUBLE_EQ(out.ca, r.out[2]) << r.what;
    EXPECT_DOUBLE_EQ(out.cb, r.out[3]) << r.what;
    if (r.emptied) continue;
    if (!r.lo) {
      EXPECT_EQ(region.xlo, before.xlo) << r.what;
      EXPECT_EQ(region.bhi, before.bhi) << r.what;
      continue;
    }
    EXPECT_EQ(region.*(r.lo), r.expect_lo) << r.what;
    EXPECT_EQ(region.*(r.hi), r.expect_hi) << r.what;
  }
}

TEST(SpaceEstimates, TowardTheTargetAndTowardThePlanes) {
  SpaceRouter router(2);
  router.start_connection(nullptr, false, false, false, false, false, false);
  router.set_space_costs(2, 10);
  const SpaceLayerCost& c1 = router.costs.layerCosts[1];
  // The target lies 100 east of the base point on the child's own layer,
  // level with it.
  SpaceProbeHeap heap;
  heap.seedBoundsValid = true;
  heap.target = box(100, 0, 110, 10);
  heap.minLayer = heap.maxLayer = 1;
  const SpaceCostRecord rec = record(0, 0, 0.0, c1.cxh, c1.cyh);
  const octagon_bounds_ext child = box(0, 0, 10, 10);
  const double on_layer = std::min(c1.cxh * 200, router.costs.minCxh * 200 + 2 * router.costs.minViaCost);
  EXPECT_DOUBLE_EQ(router.estimate(rec, child, 0, 0, 1, 1, 1, heap), on_layer);
  // The rows below tell the three ways apart only when they differ.
  ASSERT_GT(on_layer, c1.cxh * 40 + 5.0);
  ASSERT_GT(c1.cxh * 40, 0.0);
  struct row {
    const char* what;
    bool box_set;
    double plane_cost;
    double expected;
  };
  router.powerViaCost.assign(3, kSpaceNoCost);
  const row rows[] = {
      {"the plane's copper 20 east, then a via", true, 5.0, std::min(on_layer, c1.cxh * 40 + 5.0)},
      {"no copper box: the via alone", false, 5.0, std::min(on_layer, 5.0)},
      {"no via reaches a plane", true, kSpaceNoCost, on_layer},
  };
  for (const row& r : rows) {
    router.modes.viaRules = true;
    router.powerViaCost[1] = r.plane_cost;
    heap.targetBoxValid = r.box_set;
    heap.terminalBox = box(20, 0, 30, 10);
    EXPECT_DOUBLE_EQ(router.estimate(rec, child, 0, 0, 1, 1, 1, heap), r.expected) << r.what;
  }
  // In diag4 mode a child that no target layer is within has nothing to go
  // by: 0, and the estimate is off for the rest of the connection.
  router.start_connection(nullptr, true, false, false, true, true, false);
  heap.minLayer = heap.maxLayer = 2;
  EXPECT_EQ(router.estimate(rec, child, 0, 0, 1, 1, 1, heap), 0.0);
  EXPECT_FALSE(router.modes.astar);
}

}  // namespace
