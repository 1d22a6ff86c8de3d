// Placing virtual pins: the candidates made around limited and unlimited
// neighbours, the grid steps the walks take, the grid search inside a
// diamond, and where a pin goes with and without neighbours; pins with a
// position of their own, the via code's placement, the chains of virtual
// pins and their fixed partners, length budgets and the final grid snap.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <utility>

#include "checks/check_types.h"
#include "checks/conflict_check.h"
#include "rules/largest_clearance.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "route/virtual_pins/via_sites.h"
#include "route/virtual_pins/virtual_pin_placement.h"
#include "database/virtual_pin_regions.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "database/design_rule_settings.h"
#include "database/routing/conn_limits.h"
#include "rules/via_grid.h"
#include "route/fanout/via_table.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "rules/rule_reset.h"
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
  void limit(term_typ* a, term_typ* c, int32_t max_length, int32_t min_length, bool fromto = false) {
    set_conn_length_limits(add_guide(n, a, c), max_length, min_length, fromto);
  }
  // An unrouted connection whose guide carries the chain bits.
  guide_typ* chain(term_typ* a, term_typ* c, uint32_t bits) {
    wire_typ* w = b.connection(n, a, c);
    w->guide = add_guide(n, a, c);
    w->guide->flags |= bits;
    return w->guide;
  }
  // A pin whose point shape moves with it.
  term_typ* movable(int32_t x, int32_t y) {
    term_typ* t = xyz(x, y);
    create_xyz_term_shape(t);
    return t;
  }
};

constexpr uint32_t kStrong = guide_flags::kChainPartner | guide_flags::kFixedPartner;
constexpr uint32_t kToFixed = guide_flags::kFixedPartner;
constexpr uint32_t kToEnd = guide_flags::kChainPartner;

void clear_visits(net_typ* net) {
  for (term_typ* q = net->first_term; q; q = q->pterm)
    q->kind_word &= ~(term_kind::kVisitVirtual | term_kind::kVisitGroup);
}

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
  // So does the via code's placement.
  term_typ* for_via = movable(10, 10);
  place_virtual_pin_at_via(for_via, nullptr, nullptr);
  EXPECT_EQ(at(for_via), std::make_pair(50000, 50000));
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

// A minimum length is no reach: the pin is not pulled onto the neighbour
// that carries it (where the route would be shortest) but goes where its
// neighbours put it, the minimum left to elongation.
TEST_F(placement_fixture, AMinimumLengthDoesNotPullThePinOntoItsNeighbour) {
  const struct {
    const char* how;
    bool from_list;  // placed with the other pins of a list, else by the via code
  } cases[] = {{"list", true}, {"via code", false}};
  for (const auto& c : cases) {
    net_typ* net = b.net(c.how);
    term_typ* a = design_builder::point(net, XYZ, 1000, 1000);
    term_typ* e = design_builder::point(net, XYZ, 9000, 1000);
    term_typ* vp = design_builder::point(net, XYZ, 0, 0);
    create_xyz_term_shape(vp);
    set_conn_length_limits(add_guide(net, a, vp), INT32_MAX, 2000, true);
    add_guide(net, vp, e);
    if (c.from_list) {
      link_typ* list = nullptr;
      push_link(&list, vp);
      place_virtual_pins(&list, nullptr, nullptr);
      free_links(list);
    } else {
      new_region(vp, diamond_of_point(0, 0, 10));
      place_virtual_pin_at_via(vp, nullptr, nullptr);
    }
    EXPECT_EQ(at(vp), std::make_pair(5000, 1000)) << c.how;
    EXPECT_GE(std::abs(vp->x - a->x) + std::abs(vp->y - a->y), 2000) << c.how;
    clear_regions();
    clear_conn_length_limits();
  }
}

TEST_F(placement_fixture, APinTakesThePositionOfTheViaThatStandsForIt) {
  term_typ* t = movable(10, 10);
  t->pname = "vp";
  term_typ* other = design_builder::point(n, VIA, 700, 800);
  other->kind_word |= term_kind::kVirtualMember;
  other->pname = "other";
  term_typ* plain = design_builder::point(n, VIA, 900, 900);
  plain->pname = "vp";
  EXPECT_FALSE(take_stacked_via_position(t));
  EXPECT_EQ(at(t), std::make_pair(10, 10));
  term_typ* stacked = design_builder::point(n, VIA, 500, 600);
  stacked->kind_word |= term_kind::kVirtualMember;
  stacked->pname = "vp";
  EXPECT_TRUE(take_stacked_via_position(t));
  EXPECT_EQ(at(t), std::make_pair(500, 600));
  EXPECT_FALSE(stacked->isVirtualMember());
  EXPECT_TRUE(other->isVirtualMember());
  // The via stands for it no longer.
  EXPECT_FALSE(take_stacked_via_position(t));
}

TEST_F(placement_fixture, AFixedPinWithAPositionMovesWithItsShapeToTheStackedVia) {
  term_typ* t = movable(10, 10);
  t->pname = "vp";
  t->kind_word |= term_kind::kVirtualPlaced;
  t->setFixedFlag(true);
  term_typ* stacked = design_builder::point(n, VIA, 500, 600);
  stacked->kind_word |= term_kind::kVirtualMember;
  stacked->pname = "vp";
  place_virtual_pin_at_via(t, nullptr, nullptr);
  EXPECT_EQ(at(t), std::make_pair(500, 600));
  EXPECT_EQ(std::make_pair(t->shape->xpt, t->shape->ypt), std::make_pair(500, 600));
}

TEST_F(placement_fixture, ChainWalksFindTheFreeEndAndTheFixedPartners) {
  // f1 - t = v2 = v3 - end, with f2 hanging off v3 and a routed link that
  // does not count.
  term_typ* f1 = xyz(1000, 1000);
  term_typ* t = xyz(5000, 5000);
  term_typ* v2 = xyz(6000, 5000);
  term_typ* v3 = xyz(7000, 5000);
  term_typ* end = xyz(9000, 1000);
  term_typ* f2 = xyz(3000, 7000);
  term_typ* routed = xyz(100, 100);
  chain(f1, t, kToFixed);
  chain(t, v2, kStrong);
  chain(v2, v3, kStrong);
  chain(v3, end, kToEnd);
  chain(f2, v3, kToFixed);
  wire_typ* w = b.wire(n, routed, v2, 1, 10, {{100, 100}, {6000, 100}, {6000, 5000}});
  w->guide = add_guide(n, routed, v2);
  w->guide->flags |= kToFixed;
  clear_visits(n);
  EXPECT_EQ(virtual_chain_end(t), end);
  clear_visits(n);
  term_typ* last = nullptr;
  int64_t sx = 0, sy = 0;
  EXPECT_EQ(collect_fixed_positions(t, &last, &sx, &sy), 2);
  EXPECT_EQ(std::make_pair(sx, sy), std::make_pair(int64_t{4000}, int64_t{8000}));
  EXPECT_TRUE(last == f1 || last == f2);
}

TEST_F(placement_fixture, AChainThatClosesOnItselfHasNoEnd) {
  term_typ* t = xyz(5000, 5000);
  term_typ* v2 = xyz(6000, 5000);
  term_typ* v3 = xyz(7000, 5000);
  chain(t, v2, kStrong);
  chain(v2, v3, kStrong);
  chain(v3, t, kStrong);
  clear_visits(n);
  EXPECT_EQ(virtual_chain_end(t), nullptr);
  clear_visits(n);
  int64_t sx = 0, sy = 0;
  EXPECT_EQ(collect_fixed_positions(t, nullptr, &sx, &sy), 0);
}

TEST_F(placement_fixture, TheFixedPartnerCandidateReachesTowardTheChainEnd) {
  // The fixed partner at (10000, 10000), the chain's free end 20000 away.
  const struct {
    int ratio;
    int32_t min_length;  // of a direct connection from the pin to the end
    bool found;
    int32_t radius;
  } cases[] = {
      {-1, INT32_MIN, true, 4000},  // a fifth of the way
      {50, INT32_MIN, true, 10000}, // (100 - 50) x 20000 x 0.05, a fifth of it
      {-1, 15000, true, 5000},      // the minimum length keeps it from the end
      {-1, 25000, false, -5000},    // no room left: the radius still tells so
  };
  for (const auto& c : cases) {
    b.clear();
    n = b.net("n");
    design_rules.source_segment_ratio = c.ratio;
    term_typ* fixed = xyz(10000, 10000);
    term_typ* t = xyz(12000, 15000);
    term_typ* end = xyz(30000, 10000);
    chain(fixed, t, kToFixed);
    if (c.min_length == INT32_MIN) {
      term_typ* v2 = xyz(20000, 15000);
      chain(t, v2, kStrong);
      chain(v2, end, kToEnd);
    } else {
      set_conn_length_limits(chain(t, end, kToEnd), INT32_MAX, c.min_length, false);
    }
    vp_candidate got;
    int32_t radius = 77;
    EXPECT_EQ(fixed_partner_candidate(t, nullptr, &got, &radius), c.found) << c.ratio << " " << c.min_length;
    EXPECT_EQ(radius, c.radius) << c.ratio << " " << c.min_length;
    if (c.found) {
      EXPECT_EQ(std::make_pair(got.x, got.y), std::make_pair(10000, 10000));
    }
    clear_conn_length_limits();
  }
  design_rules.source_segment_ratio = -1;
  // Without fixed partners and chain links there is nothing, and the radius
  // is left alone.
  b.clear();
  n = b.net("n");
  term_typ* lone = xyz(100, 100);
  chain(lone, xyz(200, 200), 0);
  vp_candidate got;
  int32_t radius = 77;
  EXPECT_FALSE(fixed_partner_candidate(lone, nullptr, &got, &radius));
  EXPECT_EQ(radius, 77);
}

TEST_F(placement_fixture, APinWithAPositionPlacesItsUnplacedPartnersFirst) {
  term_typ* t = movable(20000, 20000);
  t->kind_word |= term_kind::kVirtualPlaced;
  term_typ* from = xyz(10000, 20000);
  term_typ* unplaced = movable(0, 0);
  unplaced->kind_word |= term_kind::kVirtualMember;
  add_guide(n, from, t)->flags |= guide_flags::kComponentOrder;
  add_guide(n, t, unplaced)->flags |= guide_flags::kComponentOrder;
  place_given_virtual_pin(t, nullptr);
  // The unplaced partner goes to the mean of its own neighbours: t.
  EXPECT_EQ(at(unplaced), std::make_pair(20000, 20000));
  EXPECT_TRUE(t->isSoft());
  EXPECT_EQ(at(t), std::make_pair(20000, 20000));
  // A pin without partners is left as it is.
  term_typ* alone = movable(30000, 30000);
  alone->kind_word |= term_kind::kVirtualPlaced;
  place_given_virtual_pin(alone, nullptr);
  EXPECT_FALSE(alone->isSoft());
  EXPECT_EQ(at(alone), std::make_pair(30000, 30000));
}

TEST_F(placement_fixture, PartnersThatLeadBackToEachOtherArePlacedOnce) {
  // Two unplaced pins with positions of their own, each the other's
  // to-partner: placing one must not recurse for ever.
  term_typ* a = movable(0, 0);
  term_typ* c = movable(0, 0);
  for (term_typ* t : {a, c}) t->kind_word |= term_kind::kVirtualPlaced | term_kind::kVirtualMember;
  add_guide(n, a, c)->flags |= guide_flags::kComponentOrder;
  add_guide(n, c, a)->flags |= guide_flags::kComponentOrder;
  place_virtual_pin(a, nullptr);
  EXPECT_TRUE(a->isSoft());
}

TEST_F(placement_fixture, TheViaCodeKeepsTheRegionOfLimitedNeighbours) {
  term_typ* a = xyz(1000, 1000);
  term_typ* c = xyz(3000, 1000);
  term_typ* vp = movable(0, 0);
  limit(a, vp, 1500, INT32_MIN);
  limit(vp, c, 1500, INT32_MIN);
  place_virtual_pin_at_via(vp, nullptr, nullptr);
  EXPECT_EQ(at(vp), std::make_pair(2000, 1000));
  diamond_typ* r = region_of(vp);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->flags & region_flags::kValid);
  EXPECT_TRUE(diamond_contains(r->bounds, 2000, 1000));
  EXPECT_FALSE(diamond_contains(r->bounds, 1000, 1000));
  EXPECT_EQ(std::make_pair(r->grid_x, r->grid_y), std::make_pair(40, 40));
}

TEST_F(placement_fixture, AFixedPartnerWithinTheRegionFreezesIt) {
  term_typ* vp = movable(20000, 20000);
  term_typ* fixed = xyz(20000, 22000);
  term_typ* end = xyz(40000, 22000);
  chain(fixed, vp, kToFixed);
  set_conn_length_limits(chain(vp, end, kToEnd), 30000, INT32_MIN, false);
  const diamond bounds = diamond_of_point(20000, 20000, 5000);
  diamond_typ* r = new_region(vp, bounds);
  r->slack = 1000;
  r->nearest_x = 20000, r->nearest_y = 30000;
  place_virtual_pin_at_via(vp, nullptr, nullptr);
  // The fixed partner is the one terminal of the net inside the meeting of
  // its reach and the region: the pin goes there, 2000 nearer its nearest
  // neighbour, which its slack gains.
  EXPECT_EQ(at(vp), std::make_pair(20000, 22000));
  EXPECT_TRUE(r->flags & region_flags::kFrozen);
  EXPECT_EQ(r->bounds, bounds);
  EXPECT_EQ(r->slack, 3000);
  EXPECT_EQ(r->slack2, INT32_MAX);
  // A frozen region keeps its budgets.
  place_virtual_pin_with_budgets(vp, nullptr, nullptr);
  EXPECT_EQ(r->slack, 3000);
}

TEST_F(placement_fixture, UnlimitedNeighboursGiveTheRegionTheirMean) {
  term_typ* a = xyz(1000, 1000);
  term_typ* c = xyz(3001, 1000);
  term_typ* vp = movable(0, 0);
  add_guide(n, a, vp);
  add_guide(n, vp, c);
  diamond_typ* r = new_region(vp, diamond_of_point(0, 0, 10));
  place_virtual_pin_at_via(vp, nullptr, nullptr);
  EXPECT_EQ(at(vp), std::make_pair(2001, 1000));
  EXPECT_EQ(r->bounds, diamond_of_point(2001, 1000, pseudo_inch / 2));
  EXPECT_TRUE(r->flags & region_flags::kValid);
}

TEST_F(placement_fixture, BudgetsRecordTheNearestAndTheSecondNeighbour) {
  term_typ* a = xyz(10000, 10000);
  term_typ* c = xyz(20000, 10000);
  term_typ* vp = movable(15000, 10000);
  limit(a, vp, 8000, INT32_MIN);
  limit(vp, c, 9000, INT32_MIN, true);
  place_virtual_pin_with_budgets(vp, nullptr, nullptr);
  diamond_typ* r = region_of(vp);
  ASSERT_NE(r, nullptr);
  // a leaves 3000, c 4000: a is the nearest, and the region reaches 3000.
  EXPECT_EQ(r->bounds, diamond_of_point(15000, 10000, 3000));
  EXPECT_EQ(r->slack, 3000);
  EXPECT_EQ(std::make_pair(r->nearest_x, r->nearest_y), std::make_pair(10000, 10000));
  EXPECT_EQ(std::make_pair(r->second_x, r->second_y), std::make_pair(20000, 10000));
  EXPECT_EQ(r->slack2, 2000);
  EXPECT_EQ(r->flags & (region_flags::kValid | region_flags::kLimitFlag),
            region_flags::kValid | region_flags::kLimitFlag);
  EXPECT_EQ(at(vp), std::make_pair(15000, 10000));
}

TEST_F(placement_fixture, ABudgetThatCannotBeMetDropsItsNeighbourOrMovesThePin) {
  // The pin's region lies far right; a can still be reached, far cannot.
  const struct {
    bool budget_pins;
    std::pair<int32_t, int32_t> placed;
    std::pair<int32_t, int32_t> region_centre;
    int32_t second_slack;
  } cases[] = {
      {false, {50000, 10000}, {50000, 10000}, INT32_MAX},  // far is dropped
      {true, {20000, 10000}, {20000, 10000}, 12500},       // moved where both reach
  };
  for (const auto& c : cases) {
    b.clear();
    n = b.net("n");
    if (c.budget_pins) n->flags2 |= net_flags::kBudgetPins;
    term_typ* a = xyz(10000, 10000);
    term_typ* far = xyz(20000, 10000);
    term_typ* vp = movable(50000, 10000);
    // Guides are listed newest first: far is the second neighbour, and only
    // a later neighbour may move the pin.
    limit(vp, far, 25000, INT32_MIN);
    limit(a, vp, 45000, INT32_MIN);
    new_region(vp, diamond_of_point(50000, 10000, 1000));
    place_virtual_pin_with_budgets(vp, nullptr, nullptr);
    diamond_typ* r = region_of(vp);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(at(vp), c.placed) << c.budget_pins;
    int32_t cx = 0, cy = 0;
    diamond_centre(r->bounds, &cx, &cy);
    EXPECT_EQ(std::make_pair(cx, cy), c.region_centre) << c.budget_pins;
    EXPECT_EQ(r->slack, 5000) << c.budget_pins;
    EXPECT_EQ(r->slack2, c.second_slack) << c.budget_pins;
    clear_regions();
    clear_conn_length_limits();
  }
}

TEST_F(placement_fixture, ABudgetPinIsMeasuredAtItsFanoutVia) {
  // An SMD pin 10000 left of the pin's region centre, its fanout via 500
  // above it.
  const struct {
    bool budget_pins;
    int32_t max_length;
    std::pair<int32_t, int32_t> placed, nearest;
    int32_t slack;
  } cases[] = {
      {false, 11000, {20000, 10000}, {10000, 10000}, 1000},  // the pin itself
      {true, 11000, {20000, 10000}, {10000, 10500}, 0},      // via and stub spend it all
      // 500 short: the region moves toward the via by the room it has.
      {true, 10500, {18500, 10250}, {10000, 10500}, 1250},
  };
  for (const auto& c : cases) {
    b.clear();
    n = b.net("n");
    if (c.budget_pins) n->flags2 |= net_flags::kBudgetPins;
    term_typ* smd = design_builder::point(n, SMD, 10000, 10000);
    term_typ* fanout = design_builder::point(n, VIA, 10000, 10500);
    fanout->ttype |= term_type::kReal;
    fanout->setReal(smd);
    term_typ* vp = movable(20000, 10000);
    limit(smd, vp, c.max_length, INT32_MIN);
    new_region(vp, diamond_of_point(20000, 10000, 3000));
    place_virtual_pin_with_budgets(vp, nullptr, nullptr);
    diamond_typ* r = region_of(vp);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(at(vp), c.placed) << c.budget_pins << " " << c.max_length;
    EXPECT_EQ(std::make_pair(r->nearest_x, r->nearest_y), c.nearest) << c.budget_pins << " " << c.max_length;
    EXPECT_EQ(r->slack, c.slack) << c.budget_pins << " " << c.max_length;
    clear_regions();
    clear_conn_length_limits();
  }
}

TEST_F(placement_fixture, BudgetsLeaveAPinAtAnOpenWireEndAlone) {
  term_typ* a = xyz(10000, 10000);
  term_typ* vp = movable(15000, 10000);
  limit(a, vp, 8000, INT32_MIN);
  b.wire(n, a, nullptr, 1, 10, {{10000, 10000}, {15000, 10000}});
  place_virtual_pin_with_budgets(vp, nullptr, nullptr);
  EXPECT_EQ(region_of(vp), nullptr);
}

struct snap_fixture : placement_fixture {
  snap_fixture() {
    design_builder::zone_test_board();
    padstack_typ* p = b.padstack("through", 10, {{1, 2}});
    p->zlo = 1, p->zhi = 2;
    p->default_diameter = 20;
    p->usable_as_via = true;
    term_typ* v = get_via("through");
    v->zlo = 1, v->zhi = 2;
    set_via_grid(100, nullptr, grid_axis::kBoth, 0);
  }
  ~snap_fixture() override { reset_via_table(); }
  term_typ* member(int32_t x, int32_t y) {
    term_typ* t = movable(x, y);
    t->kind_word |= term_kind::kVirtualMember;
    move_xyz_term_shape(t, 20, x, y);
    return t;
  }
};

TEST_F(snap_fixture, VirtualPinsMoveOntoTheThroughViaGrid) {
  const struct {
    std::pair<int32_t, int32_t> from, to;
  } cases[] = {
      {{1030, 2070}, {1000, 2100}},
      {{1000, 2000}, {1000, 2000}},      // already on the grid: stays, zoned again
      {{99990, 50000}, {100000, 50000}}, // onto the boundary line
  };
  for (const auto& c : cases) {
    term_typ* t = member(c.from.first, c.from.second);
    ASSERT_TRUE(t->shape->zoned());
    snap_virtual_pin_to_grid(t, false);
    EXPECT_EQ(at(t), c.to) << c.from.first;
    EXPECT_EQ(std::make_pair(t->shape->xpt, t->shape->ypt), c.to) << c.from.first;
    EXPECT_TRUE(t->shape->zoned()) << c.from.first;
  }
}

TEST_F(snap_fixture, ReplacingPlacesAPinWithAPositionAgainUnderItsBudgets) {
  term_typ* a = xyz(10000, 2000);
  term_typ* t = member(1000, 2000);
  t->kind_word |= term_kind::kVirtualPlaced;
  limit(a, t, 12000, INT32_MIN);
  snap_virtual_pin_to_grid(t, false);
  EXPECT_EQ(region_of(t), nullptr);
  snap_virtual_pin_to_grid(t, true);
  ASSERT_NE(region_of(t), nullptr);
  // 12000 less the 9000 to a.
  EXPECT_EQ(region_of(t)->bounds, diamond_of_point(1000, 2000, 3000));
  EXPECT_EQ(at(t), std::make_pair(1000, 2000));
}

TEST_F(snap_fixture, OnlyXyzVirtualPinsAreSnapped) {
  term_typ* plain = movable(1030, 2070);
  EXPECT_FALSE(snap_all_virtual_pins());
  EXPECT_EQ(at(plain), std::make_pair(1030, 2070));
  term_typ* t = member(3030, 2070);
  EXPECT_TRUE(snap_all_virtual_pins());
  EXPECT_EQ(at(t), std::make_pair(3000, 2100));
  EXPECT_EQ(at(plain), std::make_pair(1030, 2070));
}

TEST_F(placement_fixture, WithoutAThroughViaNothingIsSnapped) {
  design_builder::zone_test_board();
  set_via_grid(100, nullptr, grid_axis::kBoth, 0);
  term_typ* t = movable(1030, 2070);
  t->kind_word |= term_kind::kVirtualMember;
  move_xyz_term_shape(t, 20, 1030, 2070);
  snap_virtual_pin_to_grid(t, true);
  EXPECT_EQ(at(t), std::make_pair(1030, 2070));
  EXPECT_TRUE(t->shape->zoned());
}

TEST_F(snap_fixture, CandidatesStayOnTheBoardWhenItsEdgeIsOffTheGrid) {
  // Grid lines every 100; the board ends half-way between two of them.
  design_bounds = design_box{-50, -50, 100050, 100050};
  const struct {
    int32_t x, y;
    std::pair<int32_t, int32_t> snapped;
  } cases[] = {
      {100050, -50, {100000, 0}},   // the nearest lines lie beyond the edges
      {100049, 20049, {100000, 20000}},
      {150000, 30070, {100000, 30100}},  // beyond the board: pulled onto it first
  };
  for (const auto& c : cases) {
    term_typ* a = xyz(c.x, c.y);
    term_typ* vp = xyz(5000, 5000);
    add_guide(n, a, vp);
    vp_neighbours ns;
    ASSERT_TRUE(collect_virtual_pin_neighbours(vp, nullptr, nullptr, ns));
    vp_candidate mean;
    ASSERT_TRUE(mean_candidates(ns, nullptr, &mean, nullptr));
    free_virtual_pin_neighbours(ns);
    EXPECT_EQ(std::make_pair(mean.x, mean.y), c.snapped) << c.x << " " << c.y;
  }
}

// The checker finds conflicts once the design has a rule with clearances.
struct conflict_fixture : snap_fixture {
  conflict_fixture() {
    reset_rules();
    set_blank_clearances(&design_default_rule(), 20);
    design_default_rule().width = 10;
    invalidate_rule_cache();
    invalidate_largest_clearance();
    init_check_options();
    checking_off = false;
  }
  ~conflict_fixture() override {
    reset_rules();
    invalidate_rule_cache();
    invalidate_largest_clearance();
  }
};

TEST_F(conflict_fixture, APinWithAPositionWalksAwayFromItsFromPartnersPastTakenSites) {
  net_typ* other = b.net("other");
  term_typ* obstacle = b.via(other, 2000, 1000, find_padstack("through"));
  zone_shape_chain(obstacle->shape);
  const struct {
    int32_t from_y, to_y;  // the partners, both at x 2000
    int32_t radius;
    std::pair<int32_t, int32_t> placed;
  } cases[] = {
      {500, 3000, 150, {2000, 900}},   // from-partner below: the walk goes down
      {3000, 500, 150, {2000, 1100}},  // above: up
      {500, 3000, 50, {2000, 1000}},   // no room within its radius: it stays
  };
  int case_number = 0;
  for (const auto& c : cases) {
    n = b.net(("n" + std::to_string(++case_number)).c_str());
    term_typ* t = movable(2000, 1000);
    t->kind_word |= term_kind::kVirtualPlaced;
    t->setVirtualRadius(c.radius);
    ASSERT_TRUE(via_site_conflicts(2000, 1000, t, true));
    add_guide(n, xyz(2000, c.from_y), t)->flags |= guide_flags::kComponentOrder;
    add_guide(n, t, xyz(2000, c.to_y))->flags |= guide_flags::kComponentOrder;
    place_given_virtual_pin(t, nullptr);
    EXPECT_EQ(at(t), c.placed) << c.from_y << " " << c.radius;
    // Out of the way of the next case.
    if (t->shape->zoned()) unzone_shape(t->shape);
  }
}

}  // namespace

// A virtual pin merged into a real via: a partner link that held both chain
// bits keeps the fixed-partner bit when the pin also had fixed partners, else
// the chain bit; a via that stands for no real object changes nothing.
TEST_F(placement_fixture, MergingAVirtualPinIntoARealViaSettlesItsChainBits) {
  const struct {
    const char* name;
    bool fixed_partner, real_via;
    uint32_t strong_after;
  } rows[] = {
      {"with a fixed partner", true, true, kToFixed},
      {"chain only", false, true, kToEnd},
      {"via of no real object", true, false, kStrong},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    term_typ* t = xyz(5000, 5000);
    t->kind_word |= term_kind::kVirtualMember;
    term_typ* partner = xyz(6000, 5000);
    guide_typ* strong = chain(t, partner, kStrong);
    guide_typ* to_fixed = r.fixed_partner ? chain(xyz(1000, 1000), t, kToFixed) : nullptr;
    term_typ* via = design_builder::point(n, VIA, 5000, 5000);
    if (r.real_via) via->ttype |= term_type::kReal;
    t->rebuildLinks();
    merge_terminal_into(t, via, nullptr);
    EXPECT_EQ(strong->flags & kStrong, r.strong_after);
    EXPECT_TRUE(strong->from == via || strong->to == via);
    if (to_fixed) {
      EXPECT_EQ(to_fixed->flags & kStrong, kToFixed);
    }
  }
}
