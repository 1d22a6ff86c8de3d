// Pin-pair marking before fanout: diagonal neighbours with room between
// them are marked for decomposition, with room for two lines also for a
// staggered escape; grids whose orthogonal neighbours are nearer are not.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/controls.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/figures/pin_pairs.h"
#include "geometry/shape.h"
#include "database/rules.h"
#include "database/zones/zone.h"
#include "support/design_builder.h"

namespace {

constexpr int32_t kBase = 500000;  // well inside the test board

struct PinPairs : ::testing::Test {
  design_builder db{2};
  net_typ* n = nullptr;
  rule_typ rule;
  std::vector<term_typ*> pins;

  void SetUp() override {
    n = db.net("BGA");
    // Wire width 10 and clearance 10: a pin spacing c of 20 and a window
    // margin of 10 + 2c = 50.
    rule.width = 10;
    rule.clearance[RULE_WIRE][RULE_WIRE] = 10;
    layer_record(1)->layer_rule = &rule;
  }
  void TearDown() override {
    for (term_typ* t : pins) {
      unzone_shape_chain(t->shape);
      delete_shape_chain(t->shape, false);
      t->shape = nullptr;
    }
    layer_record(1)->layer_rule = nullptr;
    set_ctrl_value("decompose_all", -1);
  }
  // A ball of diameter 20 at the offset from the base point.
  term_typ* ball(int32_t dx, int32_t dy) {
    term_typ* t = design_builder::round_pin(n, kBase + dx, kBase + dy, 20, 1);
    pins.push_back(t);
    return t;
  }
  static int marks(const term_typ* t) { return (term_decompose_marked(t) ? 1 : 0) + (term_stagger_marked(t) ? 2 : 0); }
};

TEST_F(PinPairs, DirectionsAndDistancesOfNeighbours) {
  struct dir_case {
    int32_t dx, dy;
    int dir;
    int32_t distance;
  };
  const dir_case cases[] = {{0, 0, DIR_NONE, 0}, {30, 0, DIR_E, 30}, {0, -30, DIR_S, 30}, {30, 30, DIR_NE, 30},
                            {-30, 20, DIR_NW, 30}, {40, 10, DIR_E, 40}, {-10, -30, DIR_S, 30}, {20, -30, DIR_SE, 30}};
  term_typ* center = ball(0, 0);
  for (const dir_case& c : cases) {
    shape_typ other;
    other.setShapeKind(CIRCLE);
    other.setXYpt(center->x + c.dx, center->y + c.dy);
    int32_t distance = -1;
    EXPECT_EQ(pin_pair_direction(center->shape, &other, &distance), c.dir) << c.dx << "," << c.dy;
    EXPECT_EQ(distance, c.distance) << c.dx << "," << c.dy;
  }
}

TEST_F(PinPairs, ClearDiagonalDistanceDecidesDecompositionAndStagger) {
  struct pair_case {
    int32_t pitch;
    int marks;  // 1 decompose, 3 decompose and stagger
  };
  // The clear distance is pitch * sqrt(2) - 20 against c = 20 and 2c = 40.
  const pair_case cases[] = {{28, 0}, {35, 1}, {45, 3}};
  int32_t offset = 0;
  for (const pair_case& c : cases) {
    term_typ* a = ball(offset, 0);
    term_typ* b = ball(offset + c.pitch, c.pitch);
    offset += 1000;
    decompose_pin_shapes();
    EXPECT_EQ(marks(a), c.marks) << "pitch " << c.pitch;
    EXPECT_EQ(marks(b), c.marks) << "pitch " << c.pitch;
  }
}

TEST_F(PinPairs, OnASquareGridTheOrthogonalNeighboursAreNearerAndNothingIsMarked) {
  std::vector<term_typ*> grid;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) grid.push_back(ball(45 * i, 45 * j));
  decompose_pin_shapes();
  for (term_typ* t : grid) EXPECT_EQ(marks(t), 0);
}

TEST_F(PinPairs, DecomposeAllMarksEveryCornerPinWithoutCounting) {
  term_typ* a = ball(0, 0);
  term_typ* b = ball(300, 0);
  const int pairs = pin_pairs_decomposed(), staggered = pin_pairs_staggered();
  set_ctrl_value("decompose_all", 1);
  decompose_pin_shapes();
  EXPECT_EQ(marks(a), 3);
  EXPECT_EQ(marks(b), 3);
  EXPECT_EQ(pin_pairs_decomposed(), pairs);
  EXPECT_EQ(pin_pairs_staggered(), staggered);
  mark_decomposed_pin_shapes();
  EXPECT_TRUE(a->shape->styleBit(shape_style::kFanoutDecompose));
}

TEST_F(PinPairs, APairStaggeredAlreadyIsPassedOver) {
  term_typ* a = ball(0, 0);
  term_typ* b = ball(35, 35);
  a->route_word = b->route_word = fanout_marks::kStagger;
  const int pairs = pin_pairs_decomposed();
  decompose_pin_shapes();
  EXPECT_FALSE(term_decompose_marked(a));
  EXPECT_EQ(pin_pairs_decomposed(), pairs);
}

}  // namespace
