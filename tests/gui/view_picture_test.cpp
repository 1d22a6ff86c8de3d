// A routed board drawn at "zoom all", checked from its design file: a
// wire's centre line away from other objects has its layer's colour, a
// through pin is drawn once in the pin colour, bare board shows the
// background; the picture matches the expected one, and the same view in
// a bare X window (under Xvfb) gives the same pixels.  A small four-layer
// board shows which vias get a ring.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/display/colour_table.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_motion.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "platform/canvas.h"
#include "platform/null_canvas.h"
#include "platform/x11_window.h"
#include "support/design_builder.h"
#include "support/command_line.h"
#include "support/design_text.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "own_xvfb.h"
#include "pictures.h"
#include "view_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 800, kHeight = 600;
// Pixels that may differ between two drawings of the same view (a cairo of
// another version may set an edge pixel the other way).
constexpr double kTolerance = 0.005;

uint32_t pixel_at(const std::vector<uint32_t>& px, int32_t x, int32_t y) {
  int i, j;
  world_to_pixel(x, y, &i, &j);
  if (i < 0 || j < 0 || i >= kWidth || j >= kHeight) return 0xFFFFFFFFu;
  return px[static_cast<size_t>(j) * kWidth + i];
}

// The shapes of the routing index, on any layer, within `pixels` of the point.
std::vector<const shape_typ*> shapes_near(int32_t x, int32_t y, int pixels) {
  const int32_t h = pixels * units_per_pixel();
  std::vector<const shape_typ*> found;
  next_visit_stamp(1);
  ZoneSearch* z = zone_search_begin(x - h, y - h, x + h, y + h, 1, design_layer_count, 0, 0, true, route_zone_index());
  while (shape_typ* s = zone_search_next(z)) found.push_back(s);
  z->release();
  return found;
}

// A colour as the recording canvas writes it.
std::string platform_hex(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x", rgb);
  return text;
}

double distance_to_segment(int32_t x, int32_t y, const shape_typ* p) {
  const double ax = p->xpt, ay = p->ypt, bx = p->xsize, by = p->ysize;
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

struct routed_board : ::testing::Test {
  design_builder db{0};
  std::unique_ptr<platform::canvas> picture = platform::make_image_canvas(kWidth, kHeight);
  std::vector<uint32_t> px;
  void SetUp() override {
    const fs::path board = fs::path(KV_DESIGNS_DIR) / "pcbench/SPI-shift-register-CS_SPI_shift_register_CS/reference-routed.dsn";
    if (!fs::exists(board)) GTEST_SKIP() << "no routed board at " << board;
    ASSERT_TRUE(load_design_file_quietly(board));
    reset_view_state();
    ASSERT_GT(draw_view_at_zoom_all(picture.get()), 0);
    px = picture->pixels();
  }
  void TearDown() override {
    attach_view_canvas(nullptr);
    reset_view_state();
  }
};

TEST_F(routed_board, AWireCentreLineAwayFromOtherObjectsHasItsLayersColour) {
  std::vector<int> checked(static_cast<size_t>(design_layer_count) + 1, 0);
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      for (const shape_typ* s = w->shape; s; s = s->next) {
        if (!s->isPath() || is_arc_dir(s->dir()) || s->zlo != s->zhi || checked[s->zlo] >= 3) continue;
        const int32_t mx = (s->xpt + s->xsize) / 2, my = (s->ypt + s->ysize) / 2;
        bool alone = true;
        for (const shape_typ* o : shapes_near(mx, my, 3)) alone = alone && o->p_object == w && o->zlo == s->zlo;
        if (!alone) continue;
        SCOPED_TRACE("layer " + std::to_string(s->zlo) + " at " + std::to_string(mx) + ", " + std::to_string(my));
        EXPECT_EQ(pixel_at(px, mx, my), slot_rgb(signal_layer_category(s->zlo)));
        ++checked[s->zlo];
      }
    }
  for (int layer = 1; layer <= design_layer_count; ++layer) EXPECT_GT(checked[layer], 0) << "layer " << layer;
}

TEST_F(routed_board, BareBoardShowsTheBackground) {
  const uint32_t background = slot_rgb(colour_category::kBackground);
  int checked = 0;
  const int32_t step = (design_bounds.xhi - design_bounds.xlo) / 40;
  for (int32_t x = design_bounds.xlo + step; x < design_bounds.xhi && checked < 20; x += step)
    for (int32_t y = design_bounds.ylo + step; y < design_bounds.yhi && checked < 20; y += step) {
      if (!shapes_near(x, y, 3).empty()) continue;
      EXPECT_EQ(pixel_at(px, x, y), background) << x << ", " << y;
      ++checked;
    }
  EXPECT_GT(checked, 0);
}

// Fill operations of the recording canvas whose area holds the pixel.
int fills_over(const platform::null_canvas& c, int i, int j) {
  int n = 0;
  for (const std::string& op : c.operations()) {
    std::istringstream in(op);
    std::string word;
    in >> word;
    if (word == "fill_rect") {
      int x, y, w, h;
      in >> x >> y >> w >> h;
      n += i >= x && i < x + w && j >= y && j < y + h;
    } else if (word == "fill_circle") {
      int x, y, r;
      in >> x >> y >> r;
      n += (i - x) * (i - x) + (j - y) * (j - y) <= r * r;
    } else if (word == "fill_polygon") {
      int x, y, xlo = 1 << 30, ylo = 1 << 30, xhi = -(1 << 30), yhi = -(1 << 30);
      while (in >> x >> y) xlo = std::min(xlo, x), ylo = std::min(ylo, y), xhi = std::max(xhi, x), yhi = std::max(yhi, y);
      n += i >= xlo && i <= xhi && j >= ylo && j <= yhi;
    }
  }
  return n;
}

TEST_F(routed_board, AThroughPinIsDrawnOnceInThePinColour) {
  auto recorder = platform::make_null_canvas(kWidth, kHeight);
  draw_view_at_zoom_all(recorder.get());
  int checked = 0;
  for (const net_typ* n = net_typ::firstNet(); n && checked < 10; n = n->next)
    for (const term_typ* t = n->first_term; t && checked < 10; t = t->pterm) {
      if (t->node() != PIN || !t->shape || t->zlo != 1 || t->zhi != design_layer_count) continue;
      const shape_typ* s = t->shape;
      const int32_t cx = (s->xlo + s->xhi) / 2, cy = (s->ylo + s->yhi) / 2;
      bool alone = true;
      for (const shape_typ* o : shapes_near(cx, cy, 2)) alone = alone && (o->p_object == t || o->objKind() == OBJ_WIRE);
      if (!alone) continue;
      SCOPED_TRACE(std::to_string(cx) + ", " + std::to_string(cy));
      // Wires end on the pad's centre: its colour is judged at a point of
      // the pad that no wire covers.
      const int32_t margin = 2 * units_per_pixel();
      int32_t bare_x = 0, bare_y = 0;
      bool bare = false;
      for (int k = 0; k < 4 && !bare; ++k) {
        bare_x = cx + ((k & 1) ? 1 : -1) * (s->xhi - s->xlo) * 3 / 10;
        bare_y = cy + ((k & 2) ? 1 : -1) * (s->yhi - s->ylo) * 3 / 10;
        bare = true;
        for (const shape_typ* o : shapes_near(bare_x, bare_y, 3))
          if (o->objKind() == OBJ_WIRE && o->isPath())
            bare = bare && distance_to_segment(bare_x, bare_y, o) > o->diameter / 2 + margin;
      }
      if (!bare) continue;
      EXPECT_EQ(pixel_at(px, bare_x, bare_y), slot_rgb(colour_category::kPin));
      int i, j;
      world_to_pixel(cx, cy, &i, &j);
      EXPECT_EQ(fills_over(*recorder, i, j), 1);
      ++checked;
    }
  EXPECT_GT(checked, 0);
}

// A selected net stands over the design in the select colour, where other
// nets' copper crosses it too; a highlighted net's pins show the highlight
// colour; unselected, the net's wires take their layers' colours again.
TEST_F(routed_board, ASelectedNetStandsOverTheDesignInTheSelectColour) {
  // The net whose wires most often pass under other nets' copper: copper
  // of a lower layer, which the layers' order draws later.
  const net_typ* chosen = nullptr;
  int best = 0;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    int crossings = 0;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      for (const shape_typ* s = w->shape; s; s = s->next) {
        if (!s->isPath() || is_arc_dir(s->dir())) continue;
        for (const shape_typ* o : shapes_near((s->xpt + s->xsize) / 2, (s->ypt + s->ysize) / 2, 1))
          if (o->zlo < s->zlo && o->p_object != w && o->canHaveNet() && o->getNet() != n) ++crossings;
      }
    if (crossings > best) best = crossings, chosen = n;
  }
  ASSERT_NE(chosen, nullptr) << "no net passes under another's copper";
  const std::string name = chosen->name;
  struct step {
    const char* line;
    bool selected;
  } steps[] = {{"select net ", true}, {"unselect net ", false}};
  for (const step& k : steps) {
    SCOPED_TRACE(k.line + name);
    ASSERT_EQ(run_line(k.line + name), 0);
    ASSERT_GT(draw_view_at_zoom_all(picture.get()), 0);
    const std::vector<uint32_t> now = picture->pixels();
    int over_others = 0, checked = 0;
    for (const wire_typ* w = chosen->first_wire; w; w = w->next_in_net)
      for (const shape_typ* s = w->shape; s; s = s->next) {
        if (!s->isPath() || is_arc_dir(s->dir()) || s->zlo != s->zhi) continue;
        const int32_t mx = (s->xpt + s->xsize) / 2, my = (s->ypt + s->ysize) / 2;
        bool others = false, own_layer_alone = true;
        for (const shape_typ* o : shapes_near(mx, my, 1)) {
          others = others || (o->zlo < s->zlo && o->canHaveNet() && o->getNet() != chosen);
          own_layer_alone = own_layer_alone && (o->p_object == w || o->zlo != s->zlo || o->zhi != s->zhi);
        }
        if (!k.selected && (others || !own_layer_alone)) continue;
        EXPECT_EQ(pixel_at(now, mx, my), k.selected ? slot_rgb(colour_category::kSelect)
                                                    : slot_rgb(signal_layer_category(s->zlo)))
            << mx << ", " << my;
        over_others += others;
        ++checked;
      }
    EXPECT_GT(checked, 0);
    if (k.selected) EXPECT_GT(over_others, 0);
  }
  // Highlighted, the net's pins show the highlight colour where no wire
  // covers them.
  ASSERT_EQ(run_line("highlight net " + name), 0);
  auto recorder = platform::make_null_canvas(kWidth, kHeight);
  draw_view_at_zoom_all(recorder.get());
  int pins = 0;
  const std::string highlight = "pen " + platform_hex(slot_rgb(colour_category::kHighlight));
  std::string pen;
  for (const std::string& op : recorder->operations()) {
    if (op.rfind("pen ", 0) == 0) pen = op.substr(0, highlight.size());
    else if (op.rfind("fill_", 0) == 0 && pen == highlight) ++pins;
  }
  int own_pins = 0;
  for (const term_typ* t = chosen->first_term; t; t = t->pterm) own_pins += t->node() == PIN || t->node() == SMD;
  EXPECT_GE(pins, own_pins);
  EXPECT_GT(own_pins, 0);
  run_line("unhighlight net " + name);
}

// The shadow display: a selected net shows in its layers' own colours over
// the rest of the design drawn at the brightness the shadow ratio leaves
// (half until one is set); with a ratio that leaves almost nothing the rest
// is not drawn at all.  Off again, the select colour is back.
TEST_F(routed_board, TheShadowDisplayDimsAllButTheSelectedObjects) {
  const net_typ* chosen = nullptr;
  for (const net_typ* n = net_typ::firstNet(); n && !chosen; n = n->next)
    if (n->first_wire && n->first_wire->shape) chosen = n;
  ASSERT_NE(chosen, nullptr);
  ASSERT_EQ(run_line(std::string("select net ") + chosen->name), 0);
  const uint32_t background = slot_rgb(colour_category::kBackground);
  auto half_way = [background](uint32_t rgb) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
      const double c = (rgb >> shift) & 0xFFu, b = (background >> shift) & 0xFFu;
      out |= static_cast<uint32_t>(b + (c - b) * 0.5 + 0.5) << shift;
    }
    return out;
  };
  // A flat shadow level draws the rest in its one shadow colour and the
  // selection in the select colour; the control switched on dims instead.
  struct step {
    const char* line;
    int flat;        // the flat shadow level asked for
    int unselected;  // 0 dimmed by half, 1 not drawn, 2 as it is, 3 the level's shadow colour
    bool select_colour;
  } steps[] = {{"set shadow_mode on", 0, 0, false},  {"shadow_ratio 0.99", 0, 1, false},
               {"set shadow_mode off", 0, 2, true},  {"shadow_ratio 0.5", 2, 3, true},
               {"shadow_ratio 0.4", 1, 3, true},     {"shadow_ratio 0.99", 3, 1, true},
               {"shadow_ratio 0.5", 0, 2, true},     {"set shadow_mode on", 2, 0, false}};
  for (const step& k : steps) {
    SCOPED_TRACE(std::string(k.line) + " at flat level " + std::to_string(k.flat));
    ASSERT_EQ(run_line(k.line), 0);
    set_flat_shadow_level(k.flat);
    ASSERT_GT(draw_view_at_zoom_all(picture.get()), 0);
    const std::vector<uint32_t> now = picture->pixels();
    int selected = 0, others = 0;
    for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
        for (const shape_typ* s = w->shape; s; s = s->next) {
          // Wires two pixels wide and more, whose centre pixel is theirs
          // alone (a thinner one's may fall beside it).
          if (!s->isPath() || is_arc_dir(s->dir()) || s->zlo != s->zhi || scale_length(s->diameter) < 2) continue;
          const int32_t mx = (s->xpt + s->xsize) / 2, my = (s->ypt + s->ysize) / 2;
          bool alone = true;
          for (const shape_typ* o : shapes_near(mx, my, 3)) alone = alone && o->p_object == w && o->zlo == s->zlo;
          if (!alone) continue;
          const uint32_t own = slot_rgb(signal_layer_category(s->zlo));
          if (n == chosen) {
            EXPECT_EQ(pixel_at(now, mx, my), k.select_colour ? slot_rgb(colour_category::kSelect) : own);
            ++selected;
          } else {
            const uint32_t want = k.unselected == 0   ? half_way(own)
                                  : k.unselected == 1 ? background
                                  : k.unselected == 3 ? slot_rgb(colour_category::kIrouteTarget + k.flat)
                                                      : own;
            EXPECT_EQ(pixel_at(now, mx, my), want) << mx << ", " << my;
            ++others;
          }
        }
    EXPECT_GT(selected, 0);
    EXPECT_GT(others, 0);
  }
  set_flat_shadow_level(0);
  run_line("set shadow_mode off");
  run_line("shadow_ratio 0.5");
  run_line(std::string("unselect net ") + chosen->name);
}

TEST_F(routed_board, ThePictureMatchesTheExpectedOneAndTheWindowShowsTheSame) {
  const fs::path expected = fs::path(KV_GUI_EXPECTED_DIR) / "spi_shift_register.png";
  const char* update = std::getenv("KV_UPDATE_EXPECTED");
  if (update && std::string(update) == "1") {
    std::string error;
    ASSERT_TRUE(platform::write_canvas_png(*picture, expected.string(), &error)) << error;
  }
  int w = 0, h = 0;
  std::vector<uint32_t> wanted;
  ASSERT_TRUE(platform::read_png_pixels(expected.string(), &w, &h, &wanted)) << expected;
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  EXPECT_LE(differing_share(px, wanted), kTolerance);

  // Written and read back, the file holds the canvas exactly.
  const temp_folder scratch("kv_view_picture_");
  const fs::path written = scratch / "view.png";
  std::string error;
  ASSERT_GT(write_view_png(written.string(), kWidth, kHeight, &error), 0) << error;
  std::vector<uint32_t> back;
  ASSERT_TRUE(platform::read_png_pixels(written.string(), &w, &h, &back));
  EXPECT_EQ(back, px);

  own_xvfb server;
  if (server.display.empty()) GTEST_SKIP() << "no Xvfb to show a window on";
  std::unique_ptr<platform::x11_window> window =
      platform::x11_window::open(server.display, kWidth, kHeight, "view", &error);
  ASSERT_TRUE(window) << error;
  ASSERT_TRUE(window->present(*picture));
  EXPECT_LE(differing_share(window->grab(), px), kTolerance);
}

// Four layers: a through via and a via from layer 1 to 2 (protected, so
// that the load keeps them without wires).  Only the via that stops inside the board gets a ring in the via colour.
TEST(ViewVias, AViaThatStopsInsideTheBoardHasARingAndAThroughViaHasNone) {
  const std::string text = R"((pcb vias.dsn
  (resolution mil 10) (unit mil)
  (structure
    (layer L1 (type signal)) (layer L2 (type signal)) (layer L3 (type signal)) (layer L4 (type signal))
    (boundary (rect pcb 0 0 1000 1000))
    (via through blind12)
    (rule (width 10) (clearance 8))
  )
  (placement)
  (library
    (padstack through (shape (circle signal 40)))
    (padstack blind12 (shape (circle L1 40)) (shape (circle L2 40)))
  )
  (network (net A) (net B))
  (wiring
    (via through 300 500 (net A) (type protect))
    (via blind12 700 500 (net B) (type protect))
  )
))";
  design_builder db{0};
  const view_detach detach;
  unbuild_zone_indexes();
  const fs::path folder = load_design_text(text, "kv_view_vias_");
  reset_view_state();
  auto recorder = platform::make_null_canvas(400, 400);
  ASSERT_GT(draw_view_at_zoom_all(recorder.get()), 0);
  auto rings_at = [&](int32_t x, int32_t y) {
    int i, j;
    world_to_pixel(x * 10, y * 10, &i, &j);
    int n = 0;
    for (const std::string& op : recorder->operations()) {
      std::istringstream in(op);
      std::string word;
      int cx, cy;
      in >> word >> cx >> cy;
      n += word == "circle" && cx == i && cy == j;
    }
    return n;
  };
  EXPECT_EQ(rings_at(300, 500), 0);
  EXPECT_GT(rings_at(700, 500), 0);

  auto picture = platform::make_image_canvas(400, 400);
  draw_view_at_zoom_all(picture.get());
  const std::vector<uint32_t> px = picture->pixels();
  auto at = [&](int32_t x, int32_t y) {
    int i, j;
    world_to_pixel(x, y, &i, &j);
    return px[static_cast<size_t>(j) * 400 + i];
  };
  EXPECT_EQ(at(3000, 5000), slot_rgb(colour_category::kVias));
  EXPECT_EQ(at(7000, 5000), slot_rgb(signal_layer_category(1)));
  // The ring's outer pixel, just inside the pad's edge.
  const int32_t r = 200 - units_per_pixel();
  EXPECT_EQ(at(7000 + r, 5000), slot_rgb(colour_category::kVias));
  attach_view_canvas(nullptr);
  reset_view_state();
  fs::remove_all(folder);
}

}  // namespace

namespace {

// R1-1 at (460, 500) and U1-5 at (1450, 675) mil on one net: the connection
// is a guide line between the two pins while unrouted, in the highlight
// colour while its net is highlighted and in the select colour while it is
// selected, and only copper once a wire joins them.
TEST(ViewGuides, AnUnroutedConnectionIsAGuideLineBetweenItsPinsAndARoutedOneIsNot) {
  struct guide_case {
    const char* name;
    const char* wiring;
    const char* line;  // run after the load
    int slot;
    int guides;
  } cases[] = {
      {"unrouted", "", "", colour_category::kGuide, 1},
      {"highlighted", "", "highlight net A", colour_category::kHighlight, 1},
      {"selected", "", "select net A", colour_category::kSelect, 1},
      {"routed", "(wire (path TOP 10 460 500 1450 675) (net A))", "", colour_category::kGuide, 0},
  };
  for (const guide_case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string design = two_layer_board_head(board_head{}) + "  )\n" + small_board_parts("via30");
    design += "  (network (net A (pins R1-1 U1-5)))\n  (wiring " + std::string(k.wiring) + ")\n)\n";
    design_builder db{0};
    const view_detach detach;
    const fs::path folder = load_design_text(design, "kv_view_guides_");
    if (k.line[0]) ASSERT_EQ(run_line(k.line), 0);
    reset_view_state();
    auto recorder = platform::make_null_canvas(400, 300);
    ASSERT_GT(draw_view_at_zoom_all(recorder.get()), 0);
    int x1, y1, x2, y2;
    world_to_pixel(4600, 5000, &x1, &y1);
    world_to_pixel(14500, 6750, &x2, &y2);
    // Either way round, in the case's colour.
    char wanted_pen[32], one_way[64], other_way[64];
    std::snprintf(wanted_pen, sizeof wanted_pen, "pen %06x ", slot_rgb(k.slot));
    std::snprintf(one_way, sizeof one_way, "line %d %d %d %d", x1, y1, x2, y2);
    std::snprintf(other_way, sizeof other_way, "line %d %d %d %d", x2, y2, x1, y1);
    int guides = 0;
    std::string pen;
    for (const std::string& op : recorder->operations()) {
      if (op.rfind("pen ", 0) == 0) pen = op;
      if ((op == one_way || op == other_way) && pen.rfind(wanted_pen, 0) == 0) ++guides;
    }
    EXPECT_EQ(guides, k.guides);
    attach_view_canvas(nullptr);
    reset_view_state();
    fs::remove_all(folder);
  }
}

}  // namespace

namespace {

// Two split views over a board wider than the canvas is tall: the top half
// shows the first layer, the bottom half the second, each whole.
TEST(ViewSplits, EachLayerIsDrawnInItsOwnSplitView) {
  std::string design = two_layer_board_head(board_head{}) + "  )\n" + small_board_parts("via30");
  design += "  (network (net A (pins R1-1 U1-5)) (net B (pins J1-1 J1-2)))\n"
            "  (wiring (wire (path TOP 10 460 500 1450 675) (net A))\n"
            "    (wire (path BOTTOM 10 200 700 200 800) (net B)))\n)\n";
  design_builder db{0};
  const view_detach detach;
  const fs::path folder = load_design_text(design, "kv_view_splits_");
  reset_view_state();
  ASSERT_EQ(run_line("set graphing 2"), 0);
  auto recorder = platform::make_null_canvas(400, 300);
  ASSERT_GT(draw_view_at_zoom_all(recorder.get()), 0);
  const std::string top = "pen " + std::string(platform_hex(slot_rgb(signal_layer_category(1)))) + " ";
  const std::string bottom = "pen " + std::string(platform_hex(slot_rgb(signal_layer_category(2)))) + " ";
  std::string pen;
  int top_lines = 0, bottom_lines = 0;
  for (const std::string& op : recorder->operations()) {
    if (op.rfind("pen ", 0) == 0) pen = op;
    int x1, y1, x2, y2;
    if (std::sscanf(op.c_str(), "line %d %d %d %d", &x1, &y1, &x2, &y2) != 4) continue;
    if (pen.rfind(top, 0) == 0) {
      EXPECT_LT(std::max(y1, y2), 150) << op;
      ++top_lines;
    } else if (pen.rfind(bottom, 0) == 0) {
      EXPECT_GE(std::min(y1, y2), 150) << op;
      ++bottom_lines;
    }
  }
  EXPECT_GT(top_lines, 0);
  EXPECT_GT(bottom_lines, 0);
  run_line("set graphing 1");
  attach_view_canvas(nullptr);
  reset_view_state();
  fs::remove_all(folder);
}

}  // namespace

namespace {

// A board of width x height mils with a via every pitch mils from
// (pitch / 2, pitch / 2), each of a net of its own (no guide lines).
std::string via_grid_design(int width, int height, int pitch, int diameter) {
  std::string design = "(pcb grid.dsn (resolution mil 10) (unit mil)\n"
                       "  (structure (layer TOP (type signal)) (layer BOTTOM (type signal))\n"
                       "    (boundary (rect pcb 0 0 " +
                       std::to_string(width) + " " + std::to_string(height) +
                       ")) (via v) (rule (width 4) (clearance 4)))\n"
                       "  (placement)\n  (library (padstack v (shape (circle signal " +
                       std::to_string(diameter) + "))))\n";
  std::string nets = "  (network", vias = "  (wiring\n";
  for (int x = pitch / 2; x < width; x += pitch)
    for (int y = pitch / 2; y <= height; y += pitch) {
      const std::string net = "N" + std::to_string(x) + "_" + std::to_string(y);
      nets += " (net " + net + ")";
      vias += "    (via v " + std::to_string(x) + " " + std::to_string(y) + " (net " + net + ") (type protect))\n";
    }
  return design + nets + ")\n" + vias + "  )\n)\n";
}

// The via grid loaded and drawn at "zoom all" on a recording canvas of
// 400 x 300 pixels; the view and the design's folder are given back at the
// end.
struct via_grid_board {
  design_builder db{0};
  const view_detach detach;
  fs::path folder;
  std::unique_ptr<platform::null_canvas> recorder = platform::make_null_canvas(400, 300);
  long long drawn_at_zoom_all = 0;
  via_grid_board(int width, int height, int pitch, int diameter) {
    folder = load_design_text(via_grid_design(width, height, pitch, diameter), "kv_view_motion_");
    reset_view_state();
    drawn_at_zoom_all = draw_view_at_zoom_all(recorder.get());
  }
  ~via_grid_board() {
    attach_view_canvas(nullptr);
    reset_view_state();
    fs::remove_all(folder);
  }
};

// Vias drawn per step of a motion (circles, or points where they are a
// pixel across): a step begins where the canvas is cleared or scrolled, and
// may paint several clipped strips.
std::vector<int> vias_per_step(const platform::null_canvas& recorder) {
  std::vector<int> drawn;
  for (const std::string& op : recorder.operations()) {
    if (op == "clear 000000" || op.rfind("scroll ", 0) == 0)
      drawn.push_back(0);
    else if ((op.rfind("fill_circle ", 0) == 0 || op.rfind("circle ", 0) == 0 || op.rfind("point ", 0) == 0) &&
             !drawn.empty())
      ++drawn.back();
  }
  return drawn;
}

// 690 vias and no component: the sketch finds nothing of its own in view
// and takes the design in full, yet each step of an animated zoom draws at
// most the budget; the zoom ends on the box asked for, drawn whole.
TEST(ViewMotion, EachStepOfAnAnimatedZoomDrawsWithinTheSketchBudget) {
  via_grid_board board(3000, 2250, 100, 40);
  ASSERT_EQ(board.drawn_at_zoom_all, 690);
  platform::null_canvas* recorder = board.recorder.get();
  recorder->forget_operations();
  const long long redraws = view_redraw_count();
  ASSERT_EQ(run_line("zoom coord 0 0 1500 1125 (dynamic)"), 0);
  // One drawing to start, one per step, then the view in full.
  EXPECT_GE(view_redraw_count() - redraws, 31);
  const std::vector<int> drawn = vias_per_step(*recorder);
  ASSERT_GE(drawn.size(), 32u);
  // The first drawing holds more vias than the budget lets it draw.
  EXPECT_EQ(drawn[0], kSketchBudget);
  for (size_t i = 0; i + 1 < drawn.size(); ++i) EXPECT_LE(drawn[i], kSketchBudget) << "step " << i;
  // Zooming in, each step shows no more of them than the one before.
  for (size_t i = 1; i < drawn.size(); ++i) EXPECT_LE(drawn[i], drawn[i - 1]) << "step " << i;
  EXPECT_EQ(drawn.back(), last_redraw_shapes());
  const view_window_rec w = current_view_window();
  EXPECT_EQ(w.xlo, 0);
  EXPECT_EQ(w.ylo, 0);
  EXPECT_EQ(w.xhi, 15000);
  EXPECT_EQ(w.yhi, 11250);
}

// 4200 vias and no component, the view on three quarters of the board
// from its lower left corner: a diagonal animated pan by half the canvas a
// step scrolls and paints two strips each step; the sketch draws them in
// full, and the two together stay within the budget.
TEST(ViewMotion, EachStepOfAnAnimatedPanDrawsWithinTheSketchBudget) {
  via_grid_board board(1500, 1125, 20, 8);
  ASSERT_EQ(board.drawn_at_zoom_all, 4200);
  platform::null_canvas* recorder = board.recorder.get();
  view_zoom_box(view_box{0, 0, 11250, 8437});
  recorder->forget_operations();
  // Thirty steps of half the canvas each: 200 pixels across, 150 up.
  const view_window_rec w = current_view_window();
  const int32_t dx = (w.xhi - w.xlo) * 15, dy = (w.yhi - w.ylo) * 15;
  view_zoom_dynamic(view_box{w.xlo + dx, w.ylo + dy, w.xhi + dx, w.yhi + dy});
  EXPECT_GE(recorder->count("scroll"), 29);
  const std::vector<int> drawn = vias_per_step(*recorder);
  ASSERT_GE(drawn.size(), 31u);
  EXPECT_EQ(motion_sketch_now().phase, 2);
  // The first drawing (56 x 42 vias in view) and the first step's strips
  // hold more than the budget; no step draws more.
  EXPECT_EQ(drawn[0], kSketchBudget);
  EXPECT_EQ(drawn[1], kSketchBudget);
  for (size_t i = 0; i + 1 < drawn.size(); ++i) EXPECT_LE(drawn[i], kSketchBudget) << "step " << i;
  // The view moves by whole pixels: it ends within one of the box.
  const view_window_rec after = current_view_window();
  EXPECT_NEAR(after.xlo, w.xlo + dx, units_per_pixel());
  EXPECT_NEAR(after.yhi, w.yhi + dy, units_per_pixel());
}

}  // namespace
