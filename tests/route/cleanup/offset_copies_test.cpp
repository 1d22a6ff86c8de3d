// Copies of a wire's path beside it: corners where the offset segments meet,
// a segment turned round by the offset dropped, grid snapping, and the
// distance a copy owned by another wire must keep from the path (a via at
// the path's start counts with its pads).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cleanup_fixture.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/offset_copies.h"
#include "rules/compiled_rules.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

using offset_copies = cleanup_test;

TEST(offset_copy_rounding, RootOfTwoRoundsAwayFromZero) {
  EXPECT_EQ(ceil_times_sqrt2(5), 8);
  EXPECT_EQ(ceil_times_sqrt2(-5), -8);
  EXPECT_EQ(ceil_times_sqrt2(0), 0);
  EXPECT_EQ(ceil_times_half_sqrt2(5), 4);
  EXPECT_EQ(ceil_times_half_sqrt2(-5), -4);
  // The excess of 5 on a diagonal is 3, added to the magnitude.
  EXPECT_EQ(grow_by_diagonal_excess(10, 5), 13);
  EXPECT_EQ(grow_by_diagonal_excess(-10, 5), -13);
  EXPECT_EQ(grow_by_diagonal_excess(0, 5), 3);
  // The end correction grows only a component there is: none stays none.
  EXPECT_EQ(diagonal_end_correction(10, 5), 13);
  EXPECT_EQ(diagonal_end_correction(-10, 5), -13);
  EXPECT_EQ(diagonal_end_correction(0, 5), 0);
}

// Copies without a wire: the distance as given, width 4.
TEST_F(offset_copies, CopiesOfSmallChainsMeetAtTheirCorners) {
  const struct {
    const char* name;
    point_list points;
    int32_t distance, x, y;
    int32_t grid;  // 0: no snapping
    const char* expected;
  } rows[] = {
      {"straight", {{0, 0}, {0, 100}}, 10, -10, 0, 0, "-10,0>-10,100:1"},
      {"L, copy outside the turn", {{0, 0}, {0, 100}, {100, 100}}, 10, -10, 0, 0,
       "-10,0>-10,110:1 -10,110>100,110:3"},
      {"L, copy inside the turn", {{0, 0}, {0, 100}, {-100, 100}}, 10, -10, 0, 0,
       "-10,0>-10,90:1 -10,90>-100,90:4"},
      // 5 on the diagonal is 7.07, taken as 8 along the axis.
      {"diagonal corner at 5", {{0, 0}, {0, 100}, {50, 150}}, 5, -5, 0, 0, "-5,0>-5,103:1 -5,103>46,154:5"},
      {"diagonal corner at 10", {{0, 0}, {0, 100}, {50, 150}}, 10, -10, 0, 0, "-10,0>-10,105:1 -10,105>42,157:5"},
      {"bevel turned round inside the turn", {{0, 0}, {100, 0}, {104, 4}, {104, 100}}, 10, 0, 10, 0,
       "0,10>94,10:3 94,10>94,100:1"},
      {"outside corner, no snapping", {{0, 0}, {0, 100}, {100, 100}}, 10, -25, 0, 0,
       "-25,0>-25,110:1 -25,110>100,110:3"},
      {"outside corner snapped away from the path", {{0, 0}, {0, 100}, {100, 100}}, 10, -25, 0, 25,
       "-25,0>-25,125:1 -25,125>100,125:3"},
      {"inside corner snapped away from the turn", {{0, 0}, {0, 100}, {-100, 100}}, 10, -25, 0, 25,
       "-25,0>-25,75:1 -25,75>-100,75:4"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.grid) set_layer_wire_grid(r.grid, 1, 0, 0);
    shape_typ* original = chain(r.points);
    const std::string before = text(original);
    shape_typ* copy = offset_path_chain(original, 4, r.x, r.y, r.distance, r.grid != 0, nullptr);
    if (r.grid) set_layer_wire_grid(-1, 1, 0, 0);
    EXPECT_EQ(text(copy), r.expected);
    EXPECT_EQ(text(original), before) << "the copied chain stays";
    for (const shape_typ* s = copy; s; s = s->next) {
      EXPECT_EQ(s->diameter, 4);
      EXPECT_EQ(s->zlo, 1);
      EXPECT_FALSE(s->zoned());
    }
    if (r.grid)
      for (const shape_typ* s = copy; s; s = s->next) {
        EXPECT_EQ(s->xsize % r.grid, 0) << "corner x on the grid";
        EXPECT_EQ(s->ysize % r.grid, 0) << "corner y on the grid";
      }
    delete_shape_chain(copy, false);
    delete_shape_chain(original, false);
  }
}

TEST_F(offset_copies, StartPointsLieOnEitherSideOfTheFirstPoint) {
  const struct {
    const char* name;
    point_list points;
    int32_t distance, grid;
    offset_point a, b;
  } rows[] = {
      {"vertical", {{0, 0}, {0, 100}}, 10, 0, {-10, 0}, {10, 0}},
      {"horizontal", {{0, 0}, {100, 0}}, 10, 0, {0, -10}, {0, 10}},
      {"rising diagonal", {{0, 0}, {10, 10}}, 10, 0, {8, -8}, {-8, 8}},
      {"falling diagonal", {{0, 0}, {10, -10}}, 10, 0, {8, 8}, {-8, -8}},
      {"vertical snapped outwards", {{0, 0}, {0, 100}}, 10, 25, {-25, 0}, {25, 0}},
      {"horizontal snapped outwards", {{0, 0}, {100, 0}}, 10, 25, {0, -25}, {0, 25}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.grid) set_layer_wire_grid(r.grid, 1, 0, 0);
    shape_typ* s = chain(r.points);
    offset_point a, b;
    offset_start_points(s, r.distance, r.grid != 0, &a, &b);
    if (r.grid) set_layer_wire_grid(-1, 1, 0, 0);
    EXPECT_EQ(a.x, r.a.x);
    EXPECT_EQ(a.y, r.a.y);
    EXPECT_EQ(b.x, r.b.x);
    EXPECT_EQ(b.y, r.b.y);
    delete_shape_chain(s, false);
  }
}

// Two nets' wires on a board with clearance 8 (80 units) and width 10: net A
// runs from a via (pads 200 units wide) north and then east, net B is the
// wire whose copy is being made.
class offset_separation : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(R"((pcb sep.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer M1 (type signal))
    (layer M2 (type signal))
    (boundary (rect pcb 0 0 2000 2000))
    (via via12)
    (grid via 50)
    (rule (width 10) (clearance 8))
  )
  (placement)
  (library
    (padstack via12 (shape (rect M1 -10 -10 10 10)) (shape (rect M2 -10 -10 10 10)) (attach off))
  )
  (network (net A) (net B))
  (wiring
    (wire (path M1 10 300 300 300 600 900 600) (net A))
    (via via12 300 300 (net A))
    (wire (path M1 10 1500 100 1500 1900) (net B))
  )
))",
                                                 "kv_offset_sep_"));
    a = find_net("A")->first_wire;
    b = find_net("B")->first_wire;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->from, nullptr);
    ASSERT_TRUE(a->from->isVia()) << "the wire starts at its via";
    cache_rule_info();
  }
  void TearDown() override { fresh.reset(); }

  std::unique_ptr<design_builder> fresh;
  wire_typ* a = nullptr;
  wire_typ* b = nullptr;
};

TEST_F(offset_separation, ACopyKeepsTheWiresSeparationAndAViaAtAChangeOfLayer) {
  const struct {
    const char* name;
    int layer;  // of the shape the chain is measured from
    int32_t expected;
    bool via_found;
  } rows[] = {
      {"same layer: the wires' clearance and half widths", 1, 80 + 50 + 50, false},
      {"from another layer: the via's pads and clearance", 2, 200 + 80, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    shape_typ from;
    from = *a->shape;
    from.next = nullptr;
    from.setZoned(false);
    from.setLayer(r.layer);
    term_typ* via = nullptr;
    EXPECT_EQ(chain_separation(&from, a->shape, b, &via), r.expected);
    EXPECT_EQ(via, r.via_found ? a->from : nullptr);
  }
}

TEST_F(offset_separation, ACopyForAnotherWireGrowsToItsSeparation) {
  // Asked for 1 unit, the copy owned by B keeps 180 from A; without a wire
  // it keeps the unit asked for.  With a wire the copy takes A's width.
  shape_typ* with_wire = offset_path_chain(a->shape, 4, 2820, 3000, 1, false, b);
  EXPECT_EQ(cleanup_test::text(with_wire), "2820,3000>2820,6180:1 2820,6180>9000,6180:3");
  EXPECT_EQ(with_wire->diameter, a->shape->diameter);
  shape_typ* without = offset_path_chain(a->shape, 4, 2820, 3000, 1, false, nullptr);
  EXPECT_EQ(cleanup_test::text(without), "2820,3000>2820,6001:1 2820,6001>9000,6001:3");
  EXPECT_EQ(without->diameter, 4);
  delete_shape_chain(with_wire, false);
  delete_shape_chain(without, false);
}

TEST_F(offset_separation, AViaSettingTheDistanceSnapsTheCornerToTheViaGrid) {
  // A's chain changes layer at the corner: the copy's corner keeps the via's
  // 280 and lies on the 500-unit via grid, farther out.
  shape_typ* first = copy_shape_list(a->shape);
  first->next->setLayer(2);
  for (int snap = 0; snap < 2; ++snap) {
    SCOPED_TRACE(snap ? "snapped" : "not snapped");
    const offset_point e = offset_segment_end(first, first->next, 1, 2720, 3000, snap != 0, b);
    EXPECT_EQ(e.x, 2720);
    EXPECT_EQ(e.y, snap ? 6500 : 6280);
  }
  delete_shape_chain(first, false);
}

}  // namespace
