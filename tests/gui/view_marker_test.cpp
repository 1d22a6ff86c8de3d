// How a conflict marker's rectangle is drawn: an outline at least four
// pixels across, or, where it records a crossover, a diamond (a long one
// for a long crossing).  Ten units a pixel on a recording canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/shape.h"
#include "gui/draw/shape_render.h"
#include "view_fixture.h"

namespace {

using marker_fixture = view_fixture;

TEST_F(marker_fixture, AConflictMarkerIsABoxOrForACrossoverADiamond) {
  struct marker_case {
    const char* name;
    int32_t w, h;  // design units
    bool crossover;
    std::vector<std::string> kinds;  // the drawing operations, pens left out
  } cases[] = {
      {"a crossing six times as long as wide: the long diamond", 600, 100, true, std::vector<std::string>(8, "line")},
      {"five times: the diamond", 500, 100, true, std::vector<std::string>(4, "line")},
      {"a flat crossing: the diamond", 500, 0, true, std::vector<std::string>(4, "line")},
      {"no crossover: the outline whatever its shape", 600, 100, false, {"rect"}},
  };
  for (const marker_case& k : cases) {
    SCOPED_TRACE(k.name);
    shape_typ s;
    s.setShapeKind(RECTANGLE);
    s.setObjKind(OBJ_PENALTY);
    s.zlo = s.zhi = 1;
    s.set(1000, 1000, 1000 + k.w, 1000 + k.h);
    s.check_marks = k.crossover ? 1 : 0;
    canvas->forget_operations();
    draw_shape(0, 0, &s);
    std::vector<std::string> kinds;
    for (const std::string& op : canvas->operations())
      if (op.rfind("pen ", 0) != 0) kinds.push_back(op.substr(0, op.find(' ')));
    EXPECT_EQ(kinds, k.kinds);
  }
}

TEST_F(marker_fixture, AMarkerBelowFourPixelsIsOutlinedFourPixelsAcrossOrMore) {
  shape_typ s;
  s.setShapeKind(RECTANGLE);
  s.setObjKind(OBJ_PENALTY);
  s.zlo = s.zhi = 1;
  s.set(1000, 1000, 1010, 1010);  // one pixel
  draw_shape(0, 0, &s);
  int rects = 0;
  for (const std::string& op : canvas->operations()) {
    int x, y, w, h;
    if (std::sscanf(op.c_str(), "rect %d %d %d %d", &x, &y, &w, &h) != 4) continue;
    ++rects;
    EXPECT_GE(w, 4) << op;
    EXPECT_GE(h, 4) << op;
    // Grown about the box, not from its corner.
    EXPECT_LE(x, 100 - 1) << op;
  }
  EXPECT_EQ(rects, 1);
}

}  // namespace
