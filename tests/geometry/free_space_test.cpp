// The free space of a box among rectangles, as the utilisation report
// measures it: the uncovered area whatever the rectangles overlap or stick
// out of the box, and free rectangles that tile exactly that area, pieces
// continuing each other merged.
#include <gtest/gtest.h>

#include <vector>

#include "ic/devplace/type_reports.h"

namespace {

struct free_space_case {
  const char* what;
  std::vector<dlp_free_box> rects;
  double free_area;
  size_t free_rects;  // after merging
};

double area_of(const std::vector<dlp_free_box>& boxes) {
  double a = 0;
  for (const dlp_free_box& b : boxes) a += static_cast<double>(b.xhi - b.xlo) * (b.yhi - b.ylo);
  return a;
}

// Sharing area: a box without area shares none.
bool boxes_overlap(const dlp_free_box& a, const dlp_free_box& b) {
  if (a.xlo >= a.xhi || a.ylo >= a.yhi || b.xlo >= b.xhi || b.ylo >= b.yhi) return false;
  return a.xlo < b.xhi && b.xlo < a.xhi && a.ylo < b.yhi && b.ylo < a.yhi;
}

TEST(FreeSpace, TheUncoveredAreaIsTiledByTheFreeRectanglesOfTheBox) {
  const dlp_free_box box{0, 0, 100, 50};
  const std::vector<free_space_case> cases = {
      {"no rectangle: the whole box, one piece", {}, 5000, 1},
      {"one rectangle covering the box and more", {{-10, -10, 110, 60}}, 0, 0},
      {"a block in the middle leaves a ring of four pieces", {{40, 20, 60, 30}}, 4800, 4},
      {"two overlapping blocks count their union once", {{0, 0, 60, 50}, {40, 0, 80, 50}}, 1000, 1},
      {"a rectangle outside the box changes nothing", {{200, 200, 300, 300}}, 5000, 1},
      {"a rectangle sticking out counts only inside", {{90, -20, 130, 70}}, 4500, 1},
      {"a column of blocks leaves one piece each side", {{40, 0, 60, 25}, {40, 25, 60, 50}}, 4000, 2},
      {"an empty rectangle covers nothing", {{30, 10, 30, 40}}, 5000, 1},
  };
  for (const free_space_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<dlp_free_box> free;
    EXPECT_DOUBLE_EQ(dlp_free_space(box, c.rects, nullptr), c.free_area);
    EXPECT_DOUBLE_EQ(dlp_free_space(box, c.rects, &free), c.free_area);
    EXPECT_EQ(free.size(), c.free_rects);
    EXPECT_DOUBLE_EQ(area_of(free), c.free_area);
    for (size_t i = 0; i < free.size(); ++i) {
      const dlp_free_box& f = free[i];
      EXPECT_TRUE(f.xlo >= box.xlo && f.xhi <= box.xhi && f.ylo >= box.ylo && f.yhi <= box.yhi);
      for (const dlp_free_box& r : c.rects) EXPECT_FALSE(boxes_overlap(f, r));
      for (size_t j = i + 1; j < free.size(); ++j) EXPECT_FALSE(boxes_overlap(f, free[j]));
    }
  }
}

}  // namespace
