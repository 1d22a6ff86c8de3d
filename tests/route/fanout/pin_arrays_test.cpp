// Pad grids of components: the sides a pad may leave by, and which pads
// form a ball-grid array.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/library.h"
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
  const auto rect = [](int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    shape_typ* s = new_shape();
    s->setShapeKind(RECTANGLE);
    s->setLayers(1, 1);
    s->set(xlo, ylo, xhi, yhi);
    s->setXYpt(0, 0);
    s->setXYsize(xhi - xlo, yhi - ylo);
    return s;
  };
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
    padstack_typ* pad = get_padstack((name + "_pad").c_str());
    shape_typ** tail = &pad->shapes;
    for (const auto& b : r.shapes) *tail = rect(b[0], b[1], b[2], b[3]), tail = &(*tail)->next;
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

}  // namespace
