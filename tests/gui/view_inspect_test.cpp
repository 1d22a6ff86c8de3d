// The inspection displays of the design view: with "inspect_terms" on every
// terminal in view carries its record's label over the design, also when it
// is drawn again on its own, and off the view is drawn without them; a ring
// of points on the debug display is drawn closed, whether or not its chain
// comes back to its first point.  The inspect level shows the point
// terminals from level 2, a level a user reaches only in the engineering
// mode; from level 3 a pad shows the sides its exit rules close.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "database/display/colour_table.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "gui/draw/shape_render.h"
#include "gui/draw/view_colours.h"
#include "runtime/controls.h"
#include "gui/draw/view_redraw.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "geometry/area_points.h"
#include "geometry/shape.h"
#include "geometry/point_lists.h"
#include "gui/draw/view_draw.h"
#include "gui/draw/view_transform.h"
#include "platform/canvas.h"
#include "support/command_line.h"
#include "support/design_text.h"
#include "view_fixture.h"

namespace {

using inspect_fixture = view_fixture;

std::string record_label(const term_typ* t) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(t) & 0xFFFFFFFFu));
  return text;
}

TEST_F(inspect_fixture, TerminalLabelsFollowTheInspectTermsSwitch) {
  net_typ* a = db.net("A");
  net_typ* b = db.net("B");
  const term_typ* shown1 = design_builder::point(a, PIN, 1000, 1000);
  design_builder::point(a, PIN, 2500, 500);  // right of the window below
  const term_typ* shown2 = design_builder::point(b, PIN, 1800, 1200);
  view_zoom_box(view_box{0, 0, 2000, 1500});
  struct switch_case {
    const char* line;
    std::set<const term_typ*> labelled;
  } cases[] = {{"inspect_terms on", {shown1, shown2}}, {"inspect_terms off", {}}};
  for (const switch_case& k : cases) {
    SCOPED_TRACE(k.line);
    canvas->forget_operations();
    ASSERT_EQ(run_line(k.line), 0);
    ASSERT_GT(canvas->count("clear"), 0) << "the switch repaints the view";
    std::set<std::string> want;
    for (const term_typ* t : k.labelled) want.insert(record_label(t));
    std::set<std::string> seen;
    for (const std::string& op : canvas->operations()) {
      if (op.rfind("text ", 0) != 0) continue;
      std::istringstream in(op.substr(5));
      int x = 0, y = 0;
      std::string label;
      in >> x >> y >> label;
      seen.insert(label);
      // Each label is centred on its terminal.
      for (const term_typ* t : k.labelled) {
        if (record_label(t) != label) continue;
        int px = 0, py = 0;
        world_to_pixel(t->x, t->y, &px, &py);
        const int w = static_cast<int>(label.size()) * platform::kNullCharWidth;
        EXPECT_LE(std::abs(x + (w + platform::kNullCharWidth) / 2 - px), 1) << op;
        EXPECT_LE(std::abs(y + platform::kNullCharHeight / 2 - py), 1) << op;
      }
    }
    EXPECT_EQ(seen, want);
    // A terminal drawn again on its own brings its label while the switch
    // is on.
    canvas->forget_operations();
    gui_display::redraw_terminal(shown1);
    EXPECT_EQ(canvas->count("text"), k.labelled.empty() ? 0 : 1);
  }
}

// A point terminal of no diameter at (1000, 1000) on layer 1, whose wire
// width is 50: at ten units a pixel its X reaches five pixels each way.
TEST_F(inspect_fixture, PointTerminalsShowFromInspectLevelTwoInTheEngineeringMode) {
  design_builder::zone_test_board();
  const int32_t kept_width = layer_route(1).wire_width;
  layer_route(1).wire_width = 50;
  term_typ* t = design_builder::round_pin(db.net("A"), 1000, 1000, 0, 1);
  t->setNode(XYZ);
  struct level_case {
    bool engineering;
    const char* line;
    int level;
  } cases[] = {{false, "inspect 2", 1}, {true, "inspect 2", 2}, {true, "inspect 3 0 0", 3}, {true, "inspect", 1}};
  const bool kept_engr = view_engr;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  world_to_pixel(950, 1050, &x0, &y0);
  world_to_pixel(1050, 950, &x1, &y1);
  const std::string pen = "pen " + rgb_hex(slot_rgb(colour_category::kTestpoint)) + " ";
  const std::string diagonal = "line " + std::to_string(x0) + " " + std::to_string(y1) + " " + std::to_string(x1) +
                               " " + std::to_string(y0);
  for (const level_case& k : cases) {
    SCOPED_TRACE(k.line + std::string(k.engineering ? " (engineering)" : ""));
    view_engr = k.engineering;
    ASSERT_EQ(run_line(k.line), 0);
    EXPECT_EQ(inspect_level, k.level);
    canvas->forget_operations();
    redraw_view();
    bool in_pen = false, crossed = false;
    for (const std::string& op : canvas->operations()) {
      if (op.rfind("pen ", 0) == 0) in_pen = op.rfind(pen, 0) == 0;
      if (in_pen && op == diagonal) crossed = true;
    }
    EXPECT_EQ(crossed, k.level >= 2);
    EXPECT_EQ(canvas->count("pen " + rgb_hex(slot_rgb(colour_category::kVias))) > 0, k.level >= 2)
        << "the terminal itself in the via colour";
  }
  view_engr = kept_engr;
  inspect_level = 1;
  layer_route(1).wire_width = kept_width;
}

// Pin U-1 may be left only by its top: at level 3 its other three sides
// are drawn in the select colour; U-2 has no exit rule.
TEST(InspectExits, APadShowsTheSidesItsExitRuleClosesFromLevelThree) {
  const char* const design = R"((pcb exits.dsn
  (resolution mil 10) (unit mil)
  (structure
    (layer TOP (type signal)) (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 3000 2000))
    (via via20)
    (rule (width 6) (clearance 6))
  )
  (placement (component SO2 (place U 1000 1000 front 0)))
  (library
    (image SO2 (pin wide 1 -100 0 (property (exit_direction top))) (pin wide 2 100 0))
    (padstack wide (shape (rect TOP -30 -10 30 10)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network (net S1 (pins U-1)) (net S2 (pins U-2)))
))";
  design_builder db{0};
  const view_detach detach;
  unbuild_zone_indexes();
  const std::filesystem::path folder = load_design_text(design, "kv_view_exits_");
  const bool kept_engr = view_engr;
  view_engr = true;
  auto canvas = platform::make_null_canvas(600, 400);
  // The pads' edges in pixels: U-1 spans x 8700-9300, y 9900-10100.
  struct level_case {
    const char* line;
    std::set<std::string> sides;
  } cases[] = {{"inspect 2", {}}, {"inspect 3", {"bottom", "right", "left"}}};
  for (const level_case& k : cases) {
    SCOPED_TRACE(k.line);
    ASSERT_EQ(run_line(k.line), 0);
    ASSERT_GT(draw_view_at_zoom_all(canvas.get()), 0);
    int l = 0, t = 0, r = 0, b = 0;
    world_to_pixel(8700, 10100, &l, &t);
    world_to_pixel(9300, 9900, &r, &b);
    const std::string select = "pen " + rgb_hex(slot_rgb(colour_category::kSelect)) + " ";
    std::set<std::string> seen;
    bool in_pen = false;
    for (const std::string& op : canvas->operations()) {
      if (op.rfind("pen ", 0) == 0) in_pen = op.rfind(select, 0) == 0;
      if (!in_pen || op.rfind("line ", 0) != 0) continue;
      std::istringstream in(op.substr(5));
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      in >> x1 >> y1 >> x2 >> y2;
      if (y1 == y2 && y1 == t && std::min(x1, x2) == l && std::max(x1, x2) == r) seen.insert("top");
      else if (y1 == y2 && y1 == b && std::min(x1, x2) == l && std::max(x1, x2) == r) seen.insert("bottom");
      else if (x1 == x2 && x1 == r && std::min(y1, y2) == t && std::max(y1, y2) == b) seen.insert("right");
      else if (x1 == x2 && x1 == l && std::min(y1, y2) == t && std::max(y1, y2) == b) seen.insert("left");
      else seen.insert("other " + op);
    }
    EXPECT_EQ(seen, k.sides);
    canvas->forget_operations();
  }
  view_engr = kept_engr;
  inspect_level = 1;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// An area the guides reserve shows only at level 2 and up, and only while
// the true shapes are asked for ("draw_true_shape"), outlined in its
// layer's colour.
TEST_F(inspect_fixture, AReservedAreaShowsAtLevelTwoWithTheTrueShapes) {
  shape_typ* area = new_shape();
  area->setShapeKind(RECTANGLE);
  area->set(1000, 1000, 2000, 1500);
  area->setLayer(1);
  area->setOwner(nullptr, OBJ_RESERVE_AREA);
  struct area_case {
    int level, true_shape;
    bool drawn;
  } cases[] = {{1, 1, false}, {2, 0, false}, {2, 1, true}, {3, 2, true}};
  const std::string layer_pen = "pen " + rgb_hex(slot_rgb(signal_layer_category(1)));
  for (const area_case& k : cases) {
    SCOPED_TRACE(std::to_string(k.level) + " " + std::to_string(k.true_shape));
    inspect_level = k.level;
    set_ctrl_value("draw_true_shape", k.true_shape);
    canvas->forget_operations();
    draw_shape(0, 0, area);
    EXPECT_EQ(canvas->count(layer_pen) > 0, k.drawn);
    EXPECT_EQ(canvas->count("rect") + canvas->count("polygon") + canvas->count("line") > 0, k.drawn);
  }
  inspect_level = 1;
  set_ctrl_value("draw_true_shape", 0);
  delete_shape(area);
}

// "set draw_true_shape 2" shows the true shapes alone: a shape the router
// has marked to pass over is left out then, and drawn at any other value;
// an unmarked shape is drawn at every value.
TEST_F(inspect_fixture, TrueShapesAloneLeaveOutTheMarkedShapes) {
  shape_typ* box = new_shape();
  box->setShapeKind(RECTANGLE);
  box->set(1000, 1000, 2000, 1500);
  box->setLayer(1);
  box->setOwner(nullptr, OBJ_WIRE);
  view_zoom_box(view_box{0, 0, 3000, 2000});
  struct mark_case {
    const char* line;
    bool marked, drawn;
  } cases[] = {{"set draw_true_shape 0", true, true},  {"set draw_true_shape 1", true, true},
               {"set draw_true_shape 2", true, false}, {"set draw_true_shape 2", false, true},
               {"set draw_true_shape 3", true, true},  {"set draw_true_shape -1", true, true}};
  const std::string layer_pen = "pen " + rgb_hex(slot_rgb(signal_layer_category(1)));
  for (const mark_case& k : cases) {
    SCOPED_TRACE(std::string(k.line) + (k.marked ? " marked" : " unmarked"));
    std::string said;
    ASSERT_EQ(run_line(k.line, &said), 0);
    EXPECT_EQ(said, "") << "a setting the drawing reads is no unknown word";
    box->setFixed(k.marked);
    canvas->forget_operations();
    draw_shape(0, 0, box);
    EXPECT_EQ(canvas->count(layer_pen) > 0, k.drawn);
    EXPECT_EQ(canvas->count("fill_rect") + canvas->count("rect") > 0, k.drawn);
  }
  set_ctrl_value("draw_true_shape", 0);
  delete_shape(box);
}

// A pair's fat shape shows only with the true shapes asked for; a member
// wire's shape, without the mark, shows at every setting.
TEST_F(inspect_fixture, APairsFatShapeShowsOnlyWithTheTrueShapes) {
  shape_typ* box = new_shape();
  box->setShapeKind(RECTANGLE);
  box->set(1000, 1000, 2000, 1500);
  box->setLayer(1);
  view_zoom_box(view_box{0, 0, 3000, 2000});
  box->setOwner(nullptr, OBJ_WIRE);
  struct fat_case {
    const char* line;
    bool fat, drawn;
  } cases[] = {{"set draw_true_shape 0", true, false}, {"set draw_true_shape -1", true, false},
               {"set draw_true_shape 1", true, true},  {"set draw_true_shape 2", true, true},
               {"set draw_true_shape 0", false, true}, {"set draw_true_shape 2", false, true}};
  for (const fat_case& k : cases) {
    SCOPED_TRACE(std::string(k.line) + (k.fat ? " fat" : " member"));
    ASSERT_EQ(run_line(k.line), 0);
    box->setPairMark(k.fat);
    canvas->forget_operations();
    draw_shape(0, 0, box);
    EXPECT_EQ(canvas->count("fill_rect") + canvas->count("rect") + canvas->count("line") +
                      canvas->count("polygon") + canvas->count("arc") > 0,
              k.drawn);
  }
  set_ctrl_value("draw_true_shape", 0);
  delete_shape(box);
}

TEST_F(inspect_fixture, ARingOfPointsIsDrawnClosed) {
  point_typ a, b, c;
  a.x = 1000, a.y = 1000, b.x = 2000, b.y = 1000, c.x = 2000, c.y = 2000;
  a.next = &b, b.next = &c;
  for (const char* chain : {"open", "coming back"}) {
    SCOPED_TRACE(chain);
    c.next = chain[0] == 'o' ? nullptr : &a;
    canvas->forget_operations();
    draw_point_ring(&a);
    EXPECT_EQ(canvas->count("line"), 3);
  }
  c.next = nullptr;
}

}  // namespace

// A wire's path of no length shows only from level 3; a pad given as such
// a path is round and shows at every level.
TEST(InspectPoints, AWirePathOfNoLengthShowsFromLevelThreeAndAPointPadAlways) {
  const char* const design = R"((pcb points.dsn
  (resolution mil 10) (unit mil)
  (structure
    (layer TOP (type signal)) (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 3000 2000))
    (via via20)
    (rule (width 6) (clearance 6))
  )
  (placement (component ONE (place U 1000 1000 front 0)))
  (library
    (image ONE (pin dot 1 0 0))
    (padstack dot (shape (path TOP 80 0 0 0 0)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network (net S1 (pins U-1)))
))";
  design_builder db{0};
  const view_detach detach;
  unbuild_zone_indexes();
  const std::filesystem::path folder = load_design_text(design, "kv_view_points_");
  // The load drops wires of no length; routing leaves them (a stub at a
  // terminal), so the wire is made here.
  net_typ* s1 = net_typ::firstNet();
  ASSERT_NE(s1, nullptr);
  ASSERT_NE(db.wire(s1, nullptr, nullptr, 1, 800, {{20000, 10000}, {20000, 10000}}), nullptr);
  bool have_point_wire = false;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      for (const shape_typ* s = w->shape; s; s = s->next)
        have_point_wire = have_point_wire || (s->isPath() && s->xpt == s->xsize && s->ypt == s->ysize);
  ASSERT_TRUE(have_point_wire) << "the load keeps the wire of no length";
  const bool kept_engr = view_engr;
  view_engr = true;
  auto canvas = platform::make_null_canvas(600, 400);
  const uint32_t background = slot_rgb(colour_category::kBackground);
  struct level_case {
    const char* line;
    bool wire_shown;
  } cases[] = {{"inspect 1", false}, {"inspect 2", false}, {"inspect 3", true}};
  for (const level_case& k : cases) {
    SCOPED_TRACE(k.line);
    ASSERT_EQ(run_line(k.line), 0);
    ASSERT_GT(draw_view_at_zoom_all(canvas.get()), 0);
    const std::vector<uint32_t> px = canvas->pixels();
    auto at = [&](int32_t x, int32_t y) {
      int i = 0, j = 0;
      world_to_pixel(x, y, &i, &j);
      return px[static_cast<size_t>(j) * canvas->width() + i];
    };
    EXPECT_NE(at(10000, 10000), background) << "the pad";
    EXPECT_EQ(at(20000, 10000) != background, k.wire_shown) << "the wire";
  }
  view_engr = kept_engr;
  inspect_level = 1;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
