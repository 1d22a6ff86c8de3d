// Virtual pin regions: diamond arithmetic, the region table, neighbours with
// their length limits, the length matrix and the from-to path search.
#include <gtest/gtest.h>

#include <climits>

#include "database/design.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/virtual_pin_regions.h"
#include "database/routing/conn_limits.h"
#include "support/design_builder.h"

namespace {

struct region_fixture : ::testing::Test {
  design_builder b{2};
  net_typ* n = b.net("n");
  ~region_fixture() override {
    clear_regions();
    clear_conn_length_limits();
  }
  term_typ* xyz(int32_t x, int32_t y) { return design_builder::point(n, XYZ, x, y); }
  guide_typ* limited(term_typ* a, term_typ* c, int32_t max_length, int32_t min_length = INT32_MIN) {
    guide_typ* g = add_guide(n, a, c);
    set_conn_length_limits(g, max_length, min_length, false);
    return g;
  }
};

}  // namespace

TEST(diamonds, PointsGrowthIntersectionAndCentre) {
  EXPECT_EQ(diamond_of_point(10, 4, 6), (diamond{8, 20, 0, 12}));
  EXPECT_EQ(diamond_of_point(10, 4, 0), (diamond{12, 16, 4, 8}));  // radius 0 counts as 2
  EXPECT_EQ(diamond_of_point(10, 4, -5), diamond_of_point(10, 4, 2));
  int32_t x = 0, y = 0;
  diamond_centre(diamond_of_point(10, 4, 6), &x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 4));
  diamond_centre(diamond_of_point(-7, -3, 5), &x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(-7, -3));
  EXPECT_EQ(diamond_grow(diamond{0, 10, -5, 5}, 3), (diamond{-3, 13, -8, 8}));
  // Overlapping in both coordinates: the common part.
  EXPECT_EQ(diamond_intersect(diamond{0, 10, 0, 10}, diamond{5, 20, -5, 5}), (diamond{5, 10, 0, 5}));
  // Disjoint in u: both u bounds collapse to the middle of the gap.
  EXPECT_EQ(diamond_intersect(diamond{0, 10, 0, 10}, diamond{20, 30, 0, 10}), (diamond{15, 15, 0, 10}));
  EXPECT_EQ(diamond_intersect(diamond{20, 30, 0, 10}, diamond{0, 10, 0, 10}), (diamond{15, 15, 0, 10}));
  EXPECT_EQ(diamond_intersect(diamond{0, 10, -30, -20}, diamond{0, 10, 0, 10}), (diamond{0, 10, -10, -10}));
  EXPECT_TRUE(diamond_contains(diamond_of_point(10, 4, 6), 13, 7));
  EXPECT_FALSE(diamond_contains(diamond_of_point(10, 4, 6), 14, 7));
}

TEST_F(region_fixture, RegionsAreMadeResetFrozenCentredAndDropped) {
  term_typ* t = xyz(100, 100);
  diamond_typ* r = new_region(t, diamond_of_point(100, 100, 50));
  EXPECT_EQ(region_of(t), r);
  EXPECT_EQ(r->slack, INT32_MAX);
  EXPECT_EQ(r->flags & region_flags::kValid, 0u);
  r->via_radius = 7;
  r->slack = 3;
  set_region(r, diamond_of_point(200, 100, 20), true);
  EXPECT_EQ(r->saved, diamond_of_point(100, 100, 50));
  EXPECT_EQ(r->via_radius, 0);
  EXPECT_EQ(r->slack, INT32_MAX);
  EXPECT_EQ(r->flags, region_flags::kValid);
  // A frozen region keeps everything but its bounds.
  r->flags = region_flags::kFrozen;
  r->via_radius = 7;
  set_region(r, diamond_of_point(300, 100, 20), false);
  EXPECT_EQ(r->via_radius, 7);
  EXPECT_EQ(r->flags, region_flags::kFrozen | region_flags::kValid);
  // A valid region centres its pin; an invalid one is dropped.
  r->flags = region_flags::kValid;
  drop_or_centre_region(t);
  EXPECT_EQ(std::make_pair(t->x, t->y), std::make_pair(300, 100));
  r->flags = region_flags::kValid | region_flags::kLimitFlag;
  drop_or_centre_region(t);
  EXPECT_EQ(region_of(t), nullptr);
}

TEST_F(region_fixture, ARegionMovesWithItsPinAndGoesWithIt) {
  term_typ* t = xyz(100, 100);
  term_typ* target = xyz(100, 100);
  diamond_typ* r = new_region(t, diamond_of_point(100, 100, 10));
  rekey_region(t, target);
  EXPECT_EQ(region_of(t), nullptr);
  EXPECT_EQ(region_of(target), r);
  EXPECT_EQ(r->terminal, target);
  int before = region_count();
  forget_region(target);
  EXPECT_EQ(region_count(), before - 1);
}

TEST_F(region_fixture, RadiusNeighboursAndAcceptedPoints) {
  term_typ* t = xyz(100, 100);
  EXPECT_EQ(region_radius(t), 0);
  int32_t s2 = 0;
  EXPECT_EQ(region_neighbours(t, nullptr, nullptr, nullptr, nullptr, &s2), INT32_MAX);
  EXPECT_EQ(s2, INT32_MAX);
  diamond_typ* r = new_region(t, diamond_of_point(100, 100, 40));
  r->via_radius = 10;
  int32_t cx = 0, cy = 0;
  EXPECT_EQ(region_radius(t, &cx, &cy), 40);
  EXPECT_EQ(std::make_pair(cx, cy), std::make_pair(100, 100));
  t->kind_word |= term_kind::kVirtualPlaced;  // a given position keeps the via radius
  EXPECT_EQ(region_radius(t), 10);
  r->via_radius = 50;
  EXPECT_EQ(region_radius(t), 0);
  t->kind_word &= ~term_kind::kVirtualPlaced;
  EXPECT_FALSE(region_accepts_point(xyz(5, 5), 5, 5));
  region_set_via_assignment(t, 4);
  EXPECT_EQ(region_via_assignment(t), 4);
}

TEST_F(region_fixture, FromToPathFollowsConnectionsFromTheToEnd) {
  term_typ *f = xyz(100, 100), *m1 = xyz(200, 100), *m2 = xyz(300, 100), *to = xyz(400, 100);
  add_guide(n, f, m1);
  add_guide(n, m2, m1);
  add_guide(n, m2, to);
  guide_typ* direct = add_direct_guide(n, f, to);
  link_typ* path = find_fromto_path(direct);
  ASSERT_EQ(count_links(path), 4);
  EXPECT_EQ(path->item, to);
  EXPECT_EQ(path->next->item, m2);
  EXPECT_EQ(path->next->next->item, m1);
  EXPECT_EQ(path->next->next->next->item, f);
  free_links(path);
  // No chain between the ends: just the two ends.
  term_typ* lone = xyz(900, 900);
  guide_typ* broken = add_direct_guide(n, f, lone);
  path = find_fromto_path(broken);
  ASSERT_EQ(count_links(path), 2);
  EXPECT_EQ(path->item, lone);
  EXPECT_EQ(path->next->item, f);
  free_links(path);
}

TEST_F(region_fixture, NeighboursCarryTheirConnectionLimits) {
  term_typ* v = xyz(500, 500);
  v->kind_word |= term_kind::kVirtualMember;
  term_typ *a = xyz(100, 500), *c = xyz(900, 500), *d = xyz(500, 900);
  limited(a, v, 600);
  limited(v, c, 700, 300);
  add_guide(n, d, v);
  vp_neighbours nb;
  ASSERT_TRUE(collect_virtual_pin_neighbours(v, nullptr, nullptr, nb));
  EXPECT_EQ(nb.counted, 3);
  ASSERT_EQ(nb.list.size(), 3u);
  EXPECT_EQ(nb.max_count, 2);
  EXPECT_EQ(nb.min_count, 1);
  // The first guide list is walked head first: d, then c, then a.
  EXPECT_EQ(nb.list[0].term, d);
  EXPECT_EQ(nb.list[0].kind, 0);
  EXPECT_EQ(nb.list[1].term, c);
  EXPECT_EQ(nb.list[1].kind, 3);
  EXPECT_EQ(nb.list[1].min_length, 300);
  EXPECT_EQ(nb.list[2].kind, 2);
  // The diamonds of the limited neighbours meet around the pin.
  diamond d_out;
  ASSERT_TRUE(intersect_neighbour_diamonds(nb, nullptr, &d_out));
  EXPECT_TRUE(diamond_contains(d_out, 400, 500));
  EXPECT_FALSE(diamond_contains(d_out, 100, 500));
  // The neighbour marks are all cleared again.
  for (term_typ* q = n->first_term; q; q = q->pterm) EXPECT_EQ(q->kind_word & term_kind::kVisitClique, 0u);
  free_virtual_pin_neighbours(nb);
  // A pin without neighbours gives nothing.
  EXPECT_FALSE(collect_virtual_pin_neighbours(xyz(50, 50), nullptr, nullptr, nb));
}

TEST_F(region_fixture, LengthMatrixFillsTheOneUnknownStepOfAPath) {
  // a - v - c chained by connections; a direct guide a..c limits the whole
  // path to 1000 and the first step to 300: the second step gets 700.
  term_typ *a = xyz(100, 100), *v = xyz(300, 100), *c = xyz(700, 100);
  v->kind_word |= term_kind::kVirtualMember;
  limited(a, v, 300);
  add_guide(n, v, c);
  guide_typ* direct = add_direct_guide(n, a, c);
  set_conn_length_limits(direct, 1000, INT32_MIN, true);
  new_region(v, diamond_of_point(300, 100, 50))->flags |= region_flags::kValid;
  std::vector<link_typ*> paths = make_guide_paths(n);
  ASSERT_EQ(paths.size(), 1u);
  build_length_matrix(v, paths);
  ASSERT_TRUE(length_matrix_exists());
  EXPECT_EQ(length_matrix_entry(a, v), 300);
  EXPECT_EQ(length_matrix_entry(v, c), 700);
  EXPECT_EQ(length_matrix_entry(c, a), 1000);
  // The neighbours along the path (which runs from c to a) take their
  // limits from the matrix.
  vp_neighbours nb;
  ASSERT_TRUE(collect_virtual_pin_neighbours(v, nullptr, &paths, nb));
  ASSERT_GE(nb.list.size(), 2u);
  EXPECT_EQ(nb.list[0].term, c);
  EXPECT_EQ(nb.list[0].max_length, 700);
  EXPECT_EQ(nb.list[1].term, a);
  EXPECT_EQ(nb.list[1].max_length, 300);
  free_virtual_pin_neighbours(nb);
  EXPECT_FALSE(length_matrix_exists());
  free_guide_paths(paths);
}
