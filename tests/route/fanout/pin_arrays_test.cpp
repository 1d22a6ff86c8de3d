// Pad grids of components: the sides a pad may leave by, and which pads
// form a ball-grid array.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/rotate.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "route/fanout/pin_arrays.h"
#include "support/design_builder.h"

namespace {

TEST(side_exits, APadsPlaceInItsComponentDecidesTheSidesItLeavesBy) {
  using namespace side_exit;
  const struct {
    const char* what;
    int columns, rows, ix, iy;
    bool two_pad_rule;
    int exits;
  } rows[] = {
      {"a 2 by 2 grid", 2, 2, 0, 0, true, kAll},
      {"a column of 8", 1, 8, 0, 3, true, kHorizontal},
      {"a row of 8", 8, 1, 3, 0, true, kVertical},
      {"two pads one above the other", 1, 2, 0, 0, true, kVertical},
      {"two pads side by side", 2, 1, 0, 0, true, kHorizontal},
      {"two pads without the two-pad rule", 2, 1, 0, 0, false, kAll},
      {"two columns of 10", 2, 10, 1, 4, true, kHorizontal},
      {"the first column of a quad", 10, 10, 0, 4, true, kHorizontal},
      {"the last row of a quad", 10, 10, 4, 9, true, kVertical},
      {"a corner of a quad", 10, 10, 9, 9, true, kHorizontal},
      {"inside a quad", 10, 10, 4, 4, true, kAll},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(discrete_side_exits(r.columns, r.rows, r.ix, r.iy, r.two_pad_rule), r.exits);
  }
}

TEST(side_exits, ANeighbourOrPartnerNarrowsTheSidesTowardsIt) {
  using namespace side_exit;
  constexpr int kLayers = kUp | kDown;
  const struct {
    const char* what;
    bool neighbour;  // else a length-ruled partner
    int mask;
    int64_t dx, dy;
    int exits;
  } rows[] = {
      {"a neighbour to the right keeps only the right side", true, kAll, 100, 10, kRight | kLayers},
      {"a neighbour above keeps only the top", true, kAll, 10, 100, kTop | kLayers},
      {"a diagonal neighbour closes the two sides away from it", true, kAll, 100, -100, kRight | kBottom | kLayers},
      {"a closed side towards the neighbour leaves the sides across", true, kAll & ~kLeft, -100, 0,
       kTop | kBottom | kLayers},
      {"a row pad that may leave only across the row keeps its sides", true, kVertical, 100, 0, kVertical},
      {"a partner below and to the left closes top and right", false, kAll, -50, -80, kBottom | kLeft | kLayers},
      {"a partner straight above closes the bottom only", false, kHorizontal, 0, 80, kHorizontal},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.neighbour ? exits_towards_neighbour(r.mask, r.dx, r.dy) : exits_towards_partner(r.mask, r.dx, r.dy),
              r.exits);
  }
}

class pin_array_test : public testing::Test {
 protected:
  // A component of square pads at pitch 100 on the grid, leaving out the
  // listed (column, row) places; odd rows shifted by half a pitch when
  // staggered.
  place_typ* grid(const char* name, int columns, int rows, std::set<std::pair<int, int>> missing = {},
                  bool staggered = false) {
    padstack_typ* pad = board.smd_pad((std::string(name) + "_pad").c_str(), 20);
    image_typ* image = board.image(name);
    int n = 1;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c, ++n) {
        if (missing.count({c, r})) continue;
        const int32_t shift = staggered && (r % 2) ? 50 : 0;
        board.image_pin(image, std::to_string(n).c_str(), c * 100 + shift, r * 100, pad);
      }
    return board.component(name, image, 10000, 10000);
  }
  // A pad on the first layer drawn as the boxes, in their order.
  static padstack_typ* pad_of_boxes(const std::string& name, const std::vector<std::array<int32_t, 4>>& boxes) {
    padstack_typ* pad = get_padstack(name.c_str());
    shape_typ** tail = &pad->shapes;
    for (const auto& b : boxes) {
      shape_typ* s = new_shape();
      s->setShapeKind(RECTANGLE);
      s->setLayers(1, 1);
      s->set(b[0], b[1], b[2], b[3]);
      s->setXYpt(0, 0);
      s->setXYsize(b[2] - b[0], b[3] - b[1]);
      *tail = s, tail = &s->next;
    }
    return pad;
  }
  // A quad of three square pads a side, 400 across: pin 2 in the middle of
  // the left row, 5 of the bottom row, 6 at the end of it.
  image_typ* quad(const char* name, padstack_typ* pad) {
    static const int32_t at[][2] = {{-200, 40}, {-200, 0}, {-200, -40}, {-40, -200}, {0, -200}, {40, -200},
                                    {200, -40}, {200, 0},  {200, 40},   {40, 200},   {0, 200},  {-40, 200}};
    image_typ* image = board.image(name);
    for (int i = 0; i < 12; ++i) board.image_pin(image, std::to_string(i + 1).c_str(), at[i][0], at[i][1], pad);
    return image;
  }
  // A board with a plane layer while the test runs: without one a turned
  // part keeps the board's sides.
  struct planes_kept {
    int count = plane_layer_count;
    planes_kept() { plane_layer_count = 1; }
    ~planes_kept() { plane_layer_count = count; }
  };
  design_builder board{4};
};

TEST_F(pin_array_test, OnlyARegularGridOfAtLeastFourByFourPadsIsAnArray) {
  const struct {
    const char* what;
    int columns, rows;
    std::set<std::pair<int, int>> missing;
    bool staggered;
    bool array;
  } rows[] = {
      {"10 by 10", 10, 10, {}, false, true},
      {"4 by 4", 4, 4, {}, false, true},
      {"4 by 4 with one ball missing", 4, 4, {{1, 2}}, false, false},
      {"3 by 10", 3, 10, {}, false, false},
      {"staggered", 6, 6, {}, true, false},
      {"10 by 10 without its inner 6 by 6", 10, 10,
       [] {
         std::set<std::pair<int, int>> m;
         for (int c = 2; c < 8; ++c)
           for (int r = 2; r < 8; ++r) m.insert({c, r});
         return m;
       }(),
       false, true},
  };
  int i = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string name = "U" + std::to_string(++i);
    EXPECT_EQ(detect_pin_array(grid(name.c_str(), r.columns, r.rows, r.missing, r.staggered), nullptr), r.array);
  }
}

TEST_F(pin_array_test, RingsCountFromTheOutsideAndEdgeBallsBorrowTheInnerSpacing) {
  place_typ* c = grid("U", 6, 6);
  pin_array a;
  ASSERT_TRUE(detect_pin_array(c, &a));
  EXPECT_EQ(a.centre_x, 10250);
  EXPECT_EQ(a.centre_y, 10250);
  const term_typ* corner = board.pin(c, "1");
  const term_typ* inner = board.pin(c, "15");  // column 2, row 2
  EXPECT_EQ(array_ring(a, corner), 1);
  EXPECT_EQ(array_ring(a, inner), 3);
  array_half_distances h;
  EXPECT_TRUE(array_spacing_ok(a, corner, &h));
  EXPECT_EQ(h.left, 50);
  EXPECT_EQ(h.right, 50);
  EXPECT_EQ(h.down, 50);
  EXPECT_EQ(h.up, 50);
}

TEST_F(pin_array_test, ABallsSpacingMayDifferByLessThanATenthOfItsWholePad) {
  // Columns 94 apart, rows 100: an inner ball's half distances differ by 3.
  // Of a pad of several shapes the tenth is of the whole pad, not of its
  // first shape.
  const struct {
    const char* what;
    std::vector<std::array<int32_t, 4>> shapes;
    bool ok;
  } rows[] = {
      {"a square pad 40 wide", {{-20, -20, 20, 20}}, true},
      {"a square pad 20 wide", {{-10, -10, 10, 10}}, false},
      {"a pad of a small square and one 40 wide", {{-3, -3, 3, 3}, {-20, -20, 20, 20}}, true},
  };
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string name = "U" + std::to_string(++n);
    padstack_typ* pad = pad_of_boxes(name + "_pad", r.shapes);
    image_typ* image = board.image(name.c_str());
    for (int i = 0; i < 36; ++i)
      board.image_pin(image, std::to_string(i + 1).c_str(), (i % 6) * 94, (i / 6) * 100, pad);
    place_typ* c = board.component(name.c_str(), image, 10000, 10000);
    pin_array a;
    ASSERT_TRUE(detect_pin_array(c, &a));
    array_half_distances h;
    EXPECT_EQ(array_spacing_ok(a, board.pin(c, "15"), &h), r.ok);
    EXPECT_EQ(h.left, 47);
    EXPECT_EQ(h.up, 50);
  }
}

TEST_F(pin_array_test, AColumnOffByLessThanATenthOfTheWholeBallIsNoStagger) {
  // The second column stands 3 higher, as rounding a turned part's balls
  // may leave it; half a pitch higher is a stagger whatever the ball.
  // Of a ball of several shapes the tenth is of the whole ball, not of its
  // first shape.
  const struct {
    const char* what;
    std::vector<std::array<int32_t, 4>> shapes;
    int32_t lift;
    bool array;
  } rows[] = {
      {"a square ball 40 wide", {{-20, -20, 20, 20}}, 3, true},
      {"a square ball 20 wide", {{-10, -10, 10, 10}}, 3, false},
      {"a ball of a small square and one 40 wide", {{-3, -3, 3, 3}, {-20, -20, 20, 20}}, 3, true},
      {"a ball 40 wide, half a pitch higher", {{-20, -20, 20, 20}}, 50, false},
  };
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string name = "S" + std::to_string(++n);
    padstack_typ* pad = pad_of_boxes(name + "_pad", r.shapes);
    image_typ* image = board.image(name.c_str());
    for (int i = 0; i < 36; ++i)
      board.image_pin(image, std::to_string(i + 1).c_str(), (i % 6) * 100, (i / 6) * 100 + (i % 6 == 1 ? r.lift : 0),
                      pad);
    EXPECT_EQ(detect_pin_array(board.component(name.c_str(), image, 10000, 10000), nullptr), r.array);
  }
}

// A quad of three pads a side turned off the axes: each pad keeps the two
// sides across its row in the part's own frame, the outer one leading away
// from the part's centre along the turned row's normal, whatever the turn
// does to the board's sides.  On the back under the rotate-first order the
// mirrored part's rows run the other way round from its turn.
TEST_F(pin_array_test, APadOfATurnedPartLeavesAcrossItsRowInThePartsFrame) {
  image_typ* image = quad("Q", board.smd_pad("q_pad", 10));
  const double kDegree = 0.017453292519943295;
  const struct {
    double turn;
    int side;
    bool rotate_first;
    const char* pin;
    double outer_degrees;  // the board direction of the outer side
  } rows[] = {
      {45, 0, false, "2", 225},  {135, 0, false, "2", 315}, {135, 0, false, "5", 45}, {135, 0, false, "6", 45},
      {30, 0, false, "8", 30},   {315, 0, false, "11", 45}, {30, 1, false, "2", 30},  {30, 1, true, "2", 330},
      {30, 1, true, "5", 240},
  };
  const planes_kept planes;
  const bool saved_order = rotate_first_switch;
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string("turned ") + std::to_string(r.turn) + (r.side ? " on the back" : "") +
                 (r.rotate_first ? " rotated first" : "") + " pin " + r.pin);
    rotate_first_switch = r.rotate_first;
    // The builder mirrors as it is told: a back part is mirrored as the reader would.
    place_typ* c =
        board.component(("Q" + std::to_string(++n)).c_str(), image, 10000 * n, 10000, r.turn, r.side, r.side);
    ASSERT_TRUE(turned_off_axis(c));
    const std::vector<turned_exit> exits = turned_pad_exits(board.pin(c, r.pin));
    ASSERT_EQ(exits.size(), 2u);
    const turned_exit& outer = exits[0].outward ? exits[0] : exits[1];
    const turned_exit& inner = exits[0].outward ? exits[1] : exits[0];
    EXPECT_FALSE(inner.outward);
    EXPECT_NEAR(outer.ux, std::cos(r.outer_degrees * kDegree), 1e-9);
    EXPECT_NEAR(outer.uy, std::sin(r.outer_degrees * kDegree), 1e-9);
    EXPECT_NEAR(inner.ux, -outer.ux, 1e-9);
    EXPECT_NEAR(inner.uy, -outer.uy, 1e-9);
    EXPECT_EQ(outer.half, 10);
  }
  rotate_first_switch = saved_order;
  place_typ* square = board.component("Q0", image, 10000, 30000, 90);
  EXPECT_FALSE(turned_off_axis(square));
  EXPECT_TRUE(turned_pad_exits(board.pin(square, "2")).empty());
  place_typ* planeless = board.component("QP", image, 10000, 70000, 45);
  EXPECT_EQ(turned_pad_exits(board.pin(planeless, "2")).size(), 2u);
  plane_layer_count = 0;
  EXPECT_TRUE(turned_pad_exits(board.pin(planeless, "2")).empty());
  plane_layer_count = 1;

  // A pad drawn as a stack of rectangles, the first of them its outer end,
  // reaches as far each way as the whole stack does.
  padstack_typ* stacked = board.smd_pad("q_stacked", 10);
  shape_typ* end = new_shape();
  end->setShapeKind(RECTANGLE);
  end->setLayers(1, 1);
  end->set(-30, -5, -10, 5);
  end->setXYpt(-20, 0);
  end->setXYsize(20, 10);
  end->next = stacked->shapes;
  stacked->shapes = end;
  image_typ* long_pads = quad("QL", stacked);
  const std::vector<turned_exit> exits =
      turned_pad_exits(board.pin(board.component("QL1", long_pads, 10000, 50000, 45), "2"));
  ASSERT_EQ(exits.size(), 2u);
  EXPECT_EQ((exits[0].outward ? exits[0] : exits[1]).half, 30);
  EXPECT_EQ((exits[0].outward ? exits[1] : exits[0]).half, 10);
}

// The same quad turned 45 degrees: the two pads nearest each corner stand
// first or last in the board's columns or rows, whose sides half close
// both ways across their rows.  Such a pad leaves straight out along its
// board row or column, away from the part, and only where the sides the
// escape keeps still hold that way; a pad inside the board's grid keeps
// its two turned ways.
TEST_F(pin_array_test, ACornerPadOfATurnedPartLeavesStraightOutAlongItsBoardRow) {
  image_typ* image = quad("C", board.smd_pad("c_pad", 10));
  const planes_kept planes;
  place_typ* c = board.component("C1", image, 10000, 10000, 45);
  using namespace side_exit;
  const struct {
    const char* pin;
    int closed;  // sides the escape's partner or neighbour closes besides
    std::vector<std::pair<double, double>> ways;
  } rows[] = {
      {"1", 0, {{-1, 0}}},   {"12", 0, {{-1, 0}}},      {"7", 0, {{1, 0}}},
      {"6", 0, {{1, 0}}},    {"4", 0, {{0, -1}}},       {"10", 0, {{0, 1}}},
      {"1", kLeft, {}},      {"10", kRight | kLeft, {{0, 1}}},
      {"2", 0, {{-M_SQRT1_2, -M_SQRT1_2}, {M_SQRT1_2, M_SQRT1_2}}},
      {"2", kBottom, {{M_SQRT1_2, M_SQRT1_2}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string("pin ") + r.pin + " closed " + std::to_string(r.closed));
    const term_typ* pin = board.pin(c, r.pin);
    const std::vector<turned_exit> ways = turned_exits_within(pin, pad_exit_mask(pin) & ~r.closed);
    ASSERT_EQ(ways.size(), r.ways.size());
    for (size_t i = 0; i < ways.size(); ++i) {
      const bool found = std::any_of(r.ways.begin(), r.ways.end(), [&](const auto& w) {
        return std::fabs(ways[i].ux - w.first) < 1e-9 && std::fabs(ways[i].uy - w.second) < 1e-9;
      });
      EXPECT_TRUE(found) << ways[i].ux << " " << ways[i].uy;
      // The straight way leaves the part and starts at the edge of the
      // turned pad on the board's axis: a square of half 10 turned 45
      // degrees reaches 14 each way.
      if (ways[i].ux == 0 || ways[i].uy == 0) {
        EXPECT_TRUE(ways[i].outward);
        EXPECT_NEAR(ways[i].half, 14, 1);
      }
    }
  }
  // A part on the axes takes the board's sides.
  EXPECT_TRUE(turned_exits_within(board.pin(board.component("C0", image, 10000, 30000, 90), "1"), kAll).empty());
}

}  // namespace
