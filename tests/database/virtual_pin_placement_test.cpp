// Placing virtual pins: the candidates made around limited and unlimited
// neighbours, the grid steps the walks take, the grid search inside a
// diamond, and where a pin goes with and without neighbours.
#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "database/design.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/virtual_pin_placement.h"
#include "database/virtual_pin_regions.h"
#include "geometry/shape.h"
#include "geometry/shape_chains.h"
#include "geometry/zone.h"
#include "route/control/conn_limits.h"
#include "route/fanout/via_grid.h"
#include "route/fanout/wire_grid.h"
#include "support/design_builder.h"

namespace {

struct placement_fixture : ::testing::Test {
  design_builder b{2};
  net_typ* n = b.net("n");
  placement_fixture() {
    design_bounds = design_box{0, 0, 100000, 100000};
    pseudo_inch = 40960;
  }
  ~placement_fixture() override {
    clear_regions();
    clear_conn_length_limits();
    reset_grids();
    // A placed pin enters the zone index, which was made for this board's
    // two layers: later boards make their own.
    for (ZoneIndex* z : {route_zone_index(), probe_zone_index(), place_zone_index(), region_zone_index(),
                         marker_zone_index()})
      z->destroy();
  }
  term_typ* xyz(int32_t x, int32_t y) { return design_builder::point(n, XYZ, x, y); }
  void limit(term_typ* a, term_typ* c, int32_t max_length, int32_t min_length) {
    set_conn_length_limits(add_guide(n, a, c), max_length, min_length, false);
  }
};

std::pair<int32_t, int32_t> at(const term_typ* t) { return {t->x, t->y}; }

TEST_F(placement_fixture, CandidatesAroundALimitedNeighbourWalkBackTowardIt) {
  const struct {
    int32_t max_length, min_length;
    int32_t step, reach;
  } cases[] = {
      {INT32_MAX, 1000, 800, 200},  // minimum only: 0.8 and 0.2 of it
      {2000, INT32_MIN, 1600, 400}, // maximum only
      {3000, 1000, 800, 2000},      // both: the span between them
  };
  for (const auto& c : cases) {
    term_typ* pin = xyz(10000, 10000);
    term_typ* vp = xyz(20000, 20000);
    limit(pin, vp, c.max_length, c.min_length);
    vp_neighbours ns;
    ASSERT_TRUE(collect_virtual_pin_neighbours(vp, nullptr, nullptr, ns));
    int32_t radius = INT32_MAX;
    const std::vector<vp_candidate> got = candidates_around(ns, nullptr, &radius);
    free_virtual_pin_neighbours(ns);
    ASSERT_EQ(got.size(), 4u);
    const int32_t s = c.step;
    // Sorted by x, then y; each steps back toward the neighbour.
    const std::pair<int32_t, int32_t> points[] = {{10000 - s, 10000}, {10000, 10000 - s}, {10000, 10000 + s},
                                                  {10000 + s, 10000}};
    const std::pair<int, int> steps[] = {{1, 0}, {0, 1}, {0, -1}, {-1, 0}};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(std::make_pair(got[i].x, got[i].y), points[i]) << i;
      EXPECT_EQ(std::make_pair(got[i].step_x, got[i].step_y), steps[i]) << i;
      EXPECT_EQ(got[i].priority, 100);
    }
    EXPECT_EQ(radius, c.reach);
    clear_conn_length_limits();
  }
}

TEST_F(placement_fixture, TheMeanCandidateRoundsHalvesAwayFromZero) {
  term_typ* a = xyz(100, 100);
  term_typ* c = xyz(201, 300);
  term_typ* vp = xyz(5000, 5000);
  add_guide(n, a, vp);
  add_guide(n, vp, c);
  vp_neighbours ns;
  ASSERT_TRUE(collect_virtual_pin_neighbours(vp, nullptr, nullptr, ns));
  vp_candidate mean;
  int32_t radius = 0;
  ASSERT_TRUE(mean_candidates(ns, nullptr, &mean, &radius));
  free_virtual_pin_neighbours(ns);
  EXPECT_EQ(std::make_pair(mean.x, mean.y), std::make_pair(151, 200));
  EXPECT_EQ(radius, pseudo_inch / 2);
  EXPECT_EQ(std::make_pair(mean.step_x, mean.step_y), std::make_pair(0, 0));
  EXPECT_FALSE(mean_candidates(vp_neighbours{}, nullptr, &mean, &radius));
}

TEST_F(placement_fixture, GridStepsAreKeptAtLeastAThousandthOfThePseudoInch) {
  // A pseudo inch of 40960: at least 40.
  const struct {
    int32_t via_grid;
    int32_t step;
  } cases[] = {
      {0, 40},    // no via grid
      {15, 45},   // raised to a multiple of itself
      {8, 40},    // 40 is a multiple of 8: 40
      {1, 40},
      {100, 100}, // a coarse grid stays
  };
  for (const auto& c : cases) {
    reset_grids();
    if (c.via_grid > 0) {
      ASSERT_EQ(set_via_grid(c.via_grid, nullptr, grid_axis::kBoth, 0), 0);
    }
    EXPECT_EQ(grid_step_x(), c.step) << c.via_grid;
    EXPECT_EQ(grid_step_y(), c.step) << c.via_grid;
  }
}

TEST_F(placement_fixture, APinWithoutNeighboursGoesToTheMiddleOfTheBoard) {
  term_typ* vp = xyz(10, 10);
  // Only a point whose shape is marked fixed is moved.
  place_virtual_pin(vp, nullptr);
  EXPECT_EQ(at(vp), std::make_pair(10, 10));
  create_xyz_term_shape(vp);
  place_virtual_pin(vp, nullptr);
  EXPECT_EQ(at(vp), std::make_pair(50000, 50000));
  // A pin with a position of its own stays.
  term_typ* given = xyz(70, 70);
  given->kind_word |= term_kind::kVirtualPlaced;
  place_virtual_pin(given, nullptr);
  EXPECT_EQ(at(given), std::make_pair(70, 70));
}

TEST_F(placement_fixture, PinsOfAListTakeTheCentreOfTheirNeighboursDiamonds) {
  term_typ* a = xyz(1000, 1000);
  term_typ* c = xyz(3000, 1000);
  term_typ* vp = xyz(0, 0);
  limit(a, vp, 1500, INT32_MIN);
  limit(vp, c, 1500, INT32_MIN);
  link_typ* list = nullptr;
  push_link(&list, vp);
  place_virtual_pins(&list, nullptr, nullptr);
  // Within 1500 of both: the diamonds meet around (2000, 1000).
  EXPECT_EQ(at(vp), std::make_pair(2000, 1000));
  ASSERT_NE(region_of(vp), nullptr);
  EXPECT_TRUE(diamond_contains(region_of(vp)->bounds, 2000, 1000));
  free_links(list);
}

}  // namespace
