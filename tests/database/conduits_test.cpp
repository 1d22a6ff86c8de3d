// The conduits of the routing area.
#include <gtest/gtest.h>

#include "route/global/conduits.h"
#include "database/design.h"
#include "route/global/conduit_pool.h"
#include "geometry/edges.h"
#include "support/design_builder.h"

// Builds conduit lists from the design bounds, from single rectangles and from rings of corners,
// then checks their boxes, flags, direction entries and coverage. The ring helpers turn corners
// into an edge list, pass it to conduit_best_polygon_cut and hand back the list it made, which the
// test then owns and releases with free_conduit_list. Tests that work from the whole board set the
// shared design_bounds before the call, since the conduit code reads its rectangle from there.
TEST(conduits, ARectangularBoundaryIsOneConduit) {
  design_builder b{2};
  design_bounds = design_box{0, 0, 4000, 1000};
  conduit_typ* list = nullptr;
  ASSERT_TRUE(conduit_from_polygon(nullptr, &list));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->next, nullptr);
  EXPECT_EQ(list->xlo, 0);
  EXPECT_EQ(list->yhi, 1000);
  EXPECT_EQ(list->xhi, 4000);
  EXPECT_EQ(list->flags, conduit_flags::kWide);
  EXPECT_EQ(list->directions[1], 2);
  EXPECT_EQ(list->directions[2], 1);
  EXPECT_EQ(list->values[2], INT32_MAX);
  free_conduit_list(list);
}

// A square counts as wide, so 100 by 100 expects directions 2, 1, 2 at indexes 1 to 3, while 100
// by 300 is tall and expects 1, 2, 1. Index 3 is checked to show that the entries alternate
// instead of stopping after the second.
TEST(conduits, ConduitShapeDecidesDirections) {
  design_builder b{3};
  struct row {
    int32_t w, h;
    uint32_t flags;
    uint8_t dir1, dir2;
  } rows[] = {{100, 100, conduit_flags::kWide, 2, 1}, {100, 300, conduit_flags::kTall, 1, 2}};
  for (const row& r : rows) {
    conduit_typ* c = new_conduit_rect(0, 0, r.w, r.h);
    EXPECT_EQ(c->flags, r.flags);
    EXPECT_EQ(c->directions[1], r.dir1);
    EXPECT_EQ(c->directions[2], r.dir2);
    EXPECT_EQ(c->directions[3], r.dir1);
    free_conduit_list(c);
  }
}

TEST(conduits, ShowingInstallsTheDecomposition) {
  design_builder b{2};
  design_bounds = design_box{0, 0, 500, 500};
  // A 1 by 1 conduit is installed first, so finding xhi at 500 afterwards proves that
  // show_conduits replaced the old list and did not keep it.
  global_conduits = new_conduit_rect(0, 0, 1, 1);
  show_conduits();
  ASSERT_NE(global_conduits, nullptr);
  EXPECT_EQ(global_conduits->xhi, 500);
  free_conduit_list(global_conduits);
  // The global outlives this test, so it must not keep pointing at the freed list.
  global_conduits = nullptr;
}

namespace {

// The conduits of a closed ring of corners given counter-clockwise (the
// edges run clockwise, as a boundary's do).
void add_ring(edge_list* edges, const std::vector<std::pair<int32_t, int32_t>>& ring) {
  for (size_t i = 0; i < ring.size(); ++i) {
    const auto& q = ring[i];
    // The edge starts at the following corner and ends at the current one, which reverses the
    // ring's direction. For corners (0,0) and (1000,0) it runs from (1000,0) to (0,0). The modulo
    // closes the ring from the last corner to the first.
    const auto& p = ring[(i + 1) % ring.size()];
    edge_typ e;
    make_edge(&e, p.first, p.second, q.first, q.second);
    edge_list_append(edges, e);
  }
}

conduit_typ* conduits_of_ring(const std::vector<std::pair<int32_t, int32_t>>& ring) {
  edge_list edges;
  add_ring(&edges, ring);
  conduit_typ* made = conduit_best_polygon_cut(&edges);
  edge_list_free(&edges);
  return made;
}

int64_t ring_area(const std::vector<std::pair<int32_t, int32_t>>& ring) {
  int64_t twice = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const auto& p = ring[i];
    const auto& q = ring[(i + 1) % ring.size()];
    // Each step adds a cross product, and the sum is twice the signed area. Taking the absolute
    // value before halving makes the result independent of the ring's direction. The L comes to
    // 1000 * 200 + 200 * 800 = 360000.
    twice += int64_t{p.first} * q.second - int64_t{q.first} * p.second;
  }
  return (twice < 0 ? -twice : twice) / 2;
}

}  // namespace

// Rectilinear boundaries: the conduits cover the area exactly once, in few
// pieces.
TEST(conduits, RectilinearBoundariesAreCoveredWithoutOverlap) {
  design_builder b{2};
  struct row {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> ring;
    int most_conduits;
  } rows[] = {
      {"L", {{0, 0}, {1000, 0}, {1000, 200}, {200, 200}, {200, 1000}, {0, 1000}}, 2},
      {"U", {{0, 0}, {900, 0}, {900, 900}, {600, 900}, {600, 300}, {300, 300}, {300, 900}, {0, 900}}, 3},
      {"plus", {{300, 0}, {600, 0}, {600, 300}, {900, 300}, {900, 600}, {600, 600}, {600, 900}, {300, 900},
                {300, 600}, {0, 600}, {0, 300}, {300, 300}}, 3},
      {"step", {{0, 0}, {1000, 0}, {1000, 10}, {990, 10}, {990, 1000}, {0, 1000}}, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    conduit_typ* list = conduits_of_ring(r.ring);
    ASSERT_NE(list, nullptr);
    std::vector<const conduit_typ*> all;
    int64_t covered = 0;
    for (const conduit_typ* c = list; c; c = c->next) {
      all.push_back(c);
      covered += (int64_t{c->xhi} - c->xlo) * (int64_t{c->yhi} - c->ylo);
    }
    // Equal area alone could hide a gap balanced by an overlap, so the pairwise check below is
    // needed as well.
    EXPECT_EQ(covered, ring_area(r.ring));
    EXPECT_LE(static_cast<int>(all.size()), r.most_conduits);
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        // The comparisons include equality because neighbouring conduits may share a border.
        bool apart = all[i]->xhi <= all[j]->xlo || all[j]->xhi <= all[i]->xlo || all[i]->yhi <= all[j]->ylo ||
                     all[j]->yhi <= all[i]->ylo;
        EXPECT_TRUE(apart) << "conduits " << i << " and " << j << " overlap";
      }
    free_conduit_list(list);
  }
}

// A "C" whose upper arm has a notch: the notch's sides must not cut the
// lower arm into short pieces; it stays one conduit.
TEST(conduits, ANotchInOneArmLeavesTheOtherWhole) {
  design_builder b{2};
  conduit_typ* list = conduits_of_ring({{0, 0}, {240, 0}, {240, 100}, {100, 100}, {100, 900}, {240, 900}, {240, 1000},
                                        {180, 1000}, {180, 990}, {160, 990}, {160, 1000}, {0, 1000}});
  ASSERT_NE(list, nullptr);
  bool lower_arm_whole = false;
  // The lower arm is what lies right of the upright, x 100 to 240 and y 0 to 100. Cuts carried
  // down from the notch sides at 160 and 180 would split it in three, and no box would match.
  for (const conduit_typ* c = list; c; c = c->next)
    if (c->ylo == 0 && c->yhi == 100 && c->xlo == 100 && c->xhi == 240) lower_arm_whole = true;
  EXPECT_TRUE(lower_arm_whole);
  free_conduit_list(list);
}
