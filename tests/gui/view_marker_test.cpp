// How a conflict marker's rectangle is drawn: an outline at least four
// pixels across, or, where it records a crossover, a diamond (a long one
// for a long crossing).  Ten units a pixel on a recording canvas.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "checks/optimize_queries.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "gui/draw/debug_markers.h"
#include "gui/draw/shape_render.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_redraw.h"
#include "runtime/run_flags.h"
#include "support/command_line.h"
#include "support/design_text.h"
#include "gui/draw/world_draw.h"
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

// While debugging (the engineering mode), the corners report marks each
// corner the corners file would list with a square twice the wire's width
// to each side, held inside the board, in the wire's layer colour: drawn at
// once and again by every redraw.  Outside it the report marks nothing.
TEST_F(marker_fixture, TheCornersReportMarksTheSharpCornersWhileDebugging) {
  struct corner_case {
    const char* name;
    bool debugging;
    int32_t x;  // where the wire turns back, at y 1000
    std::vector<std::string> boxes;  // "xlo ylo xhi yhi layer"
  } cases[] = {
      {"a sharp turn well inside the board", true, 2000, {"1900 900 2100 1100 1"}},
      {"a sharp turn near the right edge: held to the board", true, 3950, {"3850 900 4000 1100 1"}},
      {"not debugging: nothing", false, 2000, {}},
  };
  const std::string report = (std::filesystem::path(::testing::TempDir()) / "corner_markers.rpt").string();
  const bool kept_engr = view_engr;
  for (const corner_case& k : cases) {
    SCOPED_TRACE(k.name);
    db.clear();
    clear_debug_markers();
    net_typ* n = db.net("N1");
    term_typ* a = design_builder::point(n, XYZ, 1000, 1000);
    term_typ* b = design_builder::point(n, XYZ, k.x - 400, 1400);
    // East, then back to the north-west: a corner sharper than a right angle.
    db.wire(n, a, b, 1, 50, {{1000, 1000}, {k.x, 1000}, {k.x - 400, 1400}});
    view_engr = k.debugging;
    canvas->forget_operations();
    ASSERT_EQ(run_line("report corners " + report), 0);
    view_engr = kept_engr;
    std::vector<std::string> boxes;
    for (const debug_marker_box& m : debug_markers())
      boxes.push_back(std::to_string(m.xlo) + " " + std::to_string(m.ylo) + " " + std::to_string(m.xhi) + " " +
                      std::to_string(m.yhi) + " " + std::to_string(m.layer));
    EXPECT_EQ(boxes, k.boxes);
    // Drawn by the report, then by a redraw: an outline in layer 1's colour
    // round the box (ten units a pixel, y downwards from 300).
    const std::string pen = "pen " + rgb_hex(slot_rgb(layer_range_slot(1, 1))) + " ";
    for (const char* when : {"by the report", "by a redraw"}) {
      SCOPED_TRACE(when);
      if (std::string(when) == "by a redraw") {
        canvas->forget_operations();
        redraw_view();
      }
      int outlines = 0;
      bool in_pen = false;
      for (const std::string& op : canvas->operations()) {
        if (op.rfind("pen ", 0) == 0) in_pen = op.rfind(pen, 0) == 0;
        int x = 0, y = 0, w = 0, h = 0;
        if (in_pen && std::sscanf(op.c_str(), "rect %d %d %d %d", &x, &y, &w, &h) == 4 && x == (k.x - 100) / 10 &&
            y == 300 - 110)
          ++outlines;
      }
      EXPECT_EQ(outlines, k.debugging ? 1 : 0);
    }
  }
  clear_debug_markers();
  std::remove(report.c_str());
}

// While debugging, a corner of no angle the report names (neither a right
// angle, 135 degrees nor an arc) counts as "Other Angle" and its two
// segments are drawn in the view; the corners it does name, and any corner
// outside debugging, draw no segment.
TEST_F(marker_fixture, AnOtherAngleCornerCountsAsOtherAndShowsItsTwoSegmentsWhileDebugging) {
  struct turn_case {
    const char* name;
    bool debugging;
    std::vector<std::pair<int32_t, int32_t>> points;
    const char* counts;  // 90, 135, arcs, other
    long long segments_drawn;
  } cases[] = {
      {"north-east, then back south-west along it", true, {{1000, 1000}, {1400, 1400}, {1200, 1200}}, "0 0 0 1", 2},
      {"east, then off at no fixed angle", true, {{1000, 1000}, {1400, 1000}, {1700, 1100}}, "0 0 0 1", 2},
      {"the same turn outside debugging", false, {{1000, 1000}, {1400, 1000}, {1700, 1100}}, "0 0 0 1", 0},
      {"north-east, then south-east: a right angle", true, {{1000, 1000}, {1400, 1400}, {1800, 1000}}, "1 0 0 0", 0},
      {"east, then north-east", true, {{1000, 1000}, {1400, 1000}, {1800, 1400}}, "0 1 0 0", 0},
      {"east, then on east: no corner", true, {{1000, 1000}, {1400, 1000}, {1800, 1000}}, "0 0 0 0", 0},
  };
  const bool kept_engr = view_engr;
  for (const turn_case& k : cases) {
    SCOPED_TRACE(k.name);
    db.clear();
    clear_debug_markers();
    net_typ* n = db.net("N1");
    term_typ* a = design_builder::point(n, XYZ, k.points.front().first, k.points.front().second);
    term_typ* b = design_builder::point(n, XYZ, k.points.back().first, k.points.back().second);
    db.wire(n, a, b, 1, 20, k.points);
    view_engr = k.debugging;
    clear_world_shapes_drawn();
    long c135 = -1, c90 = -1, arcs = -1, other = -1;
    count_wire_corners(&c135, &c90, &arcs, &other);
    view_engr = kept_engr;
    EXPECT_EQ(std::to_string(c90) + " " + std::to_string(c135) + " " + std::to_string(arcs) + " " +
                  std::to_string(other),
              k.counts);
    EXPECT_EQ(world_shapes_drawn(), k.segments_drawn);
  }
  clear_debug_markers();
}

// The debug markers stand on the design they were found on: reading a
// design forgets them, so that neither the list nor a redraw of the new
// design shows them.
TEST(DebugMarkers, ADesignReadForgetsTheMarkersOfTheDesignBefore) {
  const std::string design = two_layer_board_head({.name = "fresh.dsn", .width = 3000, .height = 2000, .via = "via20"}) + R"(  )
  (placement (component R (place R1 1000 1000 front 0)))
  (library
    (image R (pin round 1 -100 0) (pin round 2 100 0))
    (padstack round (shape (circle TOP 20)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network (net S1 (pins R1-1 R1-2)))
))";
  design_builder db{0};
  const view_detach detach;
  gui_display::add_debug_marker(100, 100, 300, 300, 1);
  ASSERT_EQ(debug_markers().size(), 1u);
  unbuild_zone_indexes();
  const std::filesystem::path folder = load_design_text(design, "kv_view_debug_markers_");
  EXPECT_TRUE(debug_markers().empty());
  clear_debug_markers();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
