// The global router's congestion view in the design view: the full cells
// are filled with the far end of the colour ramp over the design, with the
// ramp's legend; switched off, the view is drawn without them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/display/colour_table.h"
#include "gui/draw/gcell_view_draw.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "gui/shell/gcell_graph.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/widget_paint.h"
#include "runtime/config_sources.h"
#include "platform/null_canvas.h"
#include "route/global_analysis/analysis_board.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "view_fixture.h"

namespace {

struct gcell_view : analysis_board {
  std::unique_ptr<platform::null_canvas> canvas = platform::make_null_canvas(500, 500);
  void SetUp() override {
    analysis_board::SetUp();
    install_gcell_view_hooks();
    reset_view_state();
    ASSERT_GT(draw_view_at_zoom_all(canvas.get()), 0);
  }
  void TearDown() override {
    attach_view_canvas(nullptr);
    reset_view_state();
    analysis_board::TearDown();
  }
  // Fills made with the pen's colour whose rectangle holds the pixel.
  int fills_at(uint32_t rgb, int i, int j) const { return fills_at_pixel(*canvas, rgb, i, j); }
  bool wrote(const std::string& text) const { return wrote_text(*canvas, text); }
};

TEST_F(gcell_view, TheCongestionViewFillsTheFullCellsOverTheDesign) {
  level_layer(1, 1000);
  level_layer(2, 1000);
  gtile_grid.at(2, 3, 1)->use_v = 1300;  // overflowed: the far end of the ramp
  int32_t xlo, ylo, xhi, yhi;
  gcell_box(2, 3, &xlo, &ylo, &xhi, &yhi);
  int i, j;
  world_to_pixel(xlo + (xhi - xlo) / 2, ylo + (yhi - ylo) / 2, &i, &j);
  struct switch_case {
    const char* line;
    bool shown;
  } cases[] = {{"view congestion on", true}, {"view congestion off", false}};
  for (const switch_case& k : cases) {
    SCOPED_TRACE(k.line);
    canvas->forget_operations();
    ASSERT_EQ(run_line(k.line), 0);
    if (k.shown) ASSERT_GT(canvas->count("clear"), 0) << "the view is repainted";
    else redraw_view();
    EXPECT_EQ(fills_at(ramp_color(1.0), i, j), k.shown ? 1 : 0);
    EXPECT_EQ(wrote("Lowest Congestion"), k.shown);
    EXPECT_EQ(wrote("Highest Congestion"), k.shown);
  }
  // The ramp runs from the least routability colour to the most.
  EXPECT_EQ(ramp_color(0.0), slot_rgb(colour_category::kRoutabilityMin));
  EXPECT_EQ(ramp_color(1.0), slot_rgb(colour_category::kRoutabilityMax));
}

// Switched on, the information display labels every cell, whatever the
// debug level; switched off, none.
TEST_F(gcell_view, TheCellInformationLabelsTheCellsWhileItIsOn) {
  level_layer(1, 1000);
  level_layer(2, 1000);
  for (const char* line : {"view gcell_information on", "view gcell_information off"}) {
    SCOPED_TRACE(line);
    const bool on = std::string(line).ends_with("on");
    ASSERT_EQ(run_line(line), 0);
    canvas->forget_operations();
    redraw_view();
    EXPECT_EQ(wrote("index: "), on);
    EXPECT_EQ(wrote("hused: 0"), on);
  }
}

// Chip mode, and no pause, for one test.
struct chip_mode {
  chip_mode() { ic_mode_flag = true; }
  ~chip_mode() {
    ic_mode_flag = false;
    pause_mode = false;
  }
};

std::string gui_word(const char* name) {
  char* text = gui_get_variable_string(name, 1);
  if (!text) text = gui_get_variable_string(name, 0);
  std::string word = text ? text : "";
  free_string(text);
  return word;
}

// The analysis views are exclusive: the view command shows one, and going
// to another, the density view among them, switches the first one's display
// off, both in the view and in its GUI switch and view state.
TEST_F(gcell_view, LeavingAnAnalysisViewSwitchesItsDisplayOff) {
  level_layer(1, 1000);
  level_layer(2, 1000);
  // The conduit view is a chip's.
  const chip_mode chip;
  struct view_case {
    const char* on;
    const char* view;
    const char* legend;
    const char* leave;
    const char* next;
  } cases[] = {
      {"view conduit on", "view_conduit_analysis", "Lowest Congestion", "view density", "view_density"},
      {"view conduit on", "view_conduit_analysis", "Lowest Congestion", "view groute_layer_dir on",
       "view_groute_layer_direction"},
      {"view groute_layer_dir on", "view_groute_layer_direction", "Horizontal", "view conduit on",
       "view_conduit_analysis"},
      {"view congestion on", "view_congestion_analysis", "Lowest Congestion", "view density", "view_density"},
      {"view groute_layer_dir on", "view_groute_layer_direction", "Horizontal", "view density", "view_density"},
      {"view groute_layer_dir on", "view_groute_layer_direction", "Horizontal", "view congestion on",
       "view_congestion_analysis"},
      {"view congestion on", "view_congestion_analysis", "Lowest Congestion", "view groute_layer_dir on",
       "view_groute_layer_direction"},
  };
  for (const view_case& k : cases) {
    SCOPED_TRACE(std::string(k.on) + ", then " + k.leave);
    ASSERT_EQ(run_line("view color_analysis_off"), 0);
    ASSERT_EQ(run_line(k.on), 0);
    EXPECT_STREQ(current_analysis_view(), k.view);
    EXPECT_EQ(gui_word(k.view), "on");
    canvas->forget_operations();
    redraw_view();
    EXPECT_TRUE(wrote(k.legend));
    ASSERT_EQ(run_line(k.leave), 0);
    EXPECT_STREQ(current_analysis_view(), k.next);
    EXPECT_EQ(gui_word(k.view), "off");
    EXPECT_EQ(gui_word(k.next), "on");
    EXPECT_EQ(view_state().groute_layer_dir, std::strcmp(k.next, "view_groute_layer_direction") == 0);
    canvas->forget_operations();
    redraw_view();
    EXPECT_FALSE(wrote(k.legend));
  }
  ASSERT_EQ(run_line("view groute_layer_dir off"), 0);
  EXPECT_STREQ(current_analysis_view(), "view_analysis_off");
  EXPECT_FALSE(view_state().groute_layer_dir);
}

// The view command's conduit switch is a chip's, and waits while a command
// is paused; switched on it runs the conduit analysis, so the conduits it
// draws are built (one conduit over rows 1 to 5 of TOP) and reported
// whether or not a window draws them.  "off" leaves them built.
TEST_F(gcell_view, TheConduitSwitchRunsTheConduitAnalysisOfAChip) {
  level_layer(1, 1000);
  level_layer(2, 1000);
  set_directions(0, -1);
  const chip_mode chip;
  struct step {
    bool ic, paused;
    const char* line;
    int result;
    const char* said;
    const char* view;
    bool built;
  } steps[] = {
      {false, false, "view conduit on", 1, "conduit", "view_analysis_off", false},
      {true, true, "view conduit on", 1, "conduit_analysis", "view_analysis_off", false},
      {true, false, "view conduit sideways", 1, "sideways", "view_analysis_off", false},
      {true, false, "view conduit on", 0, "", "view_conduit_analysis", true},
      {true, false, "view conduit off", 0, "", "view_analysis_off", true},
  };
  for (const step& k : steps) {
    SCOPED_TRACE(k.line);
    ic_mode_flag = k.ic;
    pause_mode = k.paused;
    std::string said;
    const int result = run_line(k.line, &said);
    pause_mode = false;
    EXPECT_EQ(result, k.result);
    if (*k.said) EXPECT_NE(said.find(k.said), std::string::npos) << said;
    EXPECT_STREQ(current_analysis_view(), k.view);
    EXPECT_EQ(conduits_current() && conduit_count() == 1, k.built);
  }
}

// Deleting the cells switches their displays off with the one repaint the
// release asks: cells built again later are not labelled until the user
// asks once more, and the GUI's switch shows "off".
TEST_F(gcell_view, DeletingTheCellsSwitchesTheirDisplaysOff) {
  level_layer(1, 1000);
  level_layer(2, 1000);
  ASSERT_EQ(run_line("view gcell_information on"), 0);
  view_state().groute_blocked_pins = true;
  const long long before = view_redraw_count();
  ASSERT_EQ(run_line("delete gcells"), 0);
  ASSERT_FALSE(gcells_exist());
  EXPECT_EQ(view_redraw_count() - before, 1);
  EXPECT_FALSE(view_state().gcell_information);
  EXPECT_FALSE(view_state().groute_blocked_pins);
  char* text = gui_get_variable_string("view_gcell_information", 1);
  if (!text) text = gui_get_variable_string("view_gcell_information", 0);
  EXPECT_STREQ(text, "off");
  free_string(text);
  {
    output_capture quiet;
    ASSERT_TRUE(groute_init());
  }
  release_groute_pass_data();
  level_layer(1, 1000);
  canvas->forget_operations();
  redraw_view();
  EXPECT_FALSE(wrote("index: "));
}

// A form's "(gtileview)" is the gcell graph: one band of boxes per layer
// showing, for the cell under a design point, the free share of each
// capacity; a point outside the grid keeps the cell, the same cell is
// shown again only when forced, and one graph is up at a time.
TEST_F(gcell_view, TheGcellGraphShowsTheFreeShareOfTheCellUnderThePoint) {
  install_gcell_graph();
  register_builtin_definition("gcell_graph", "(form \"Gcell\" (action_area (omit)) (widgets (column (widgets (gtileview)))))");
  gui_form* form = open_form("gcell_graph", 0);
  ASSERT_NE(form, nullptr);
  const std::vector<ZORWidgetObject*> top = form->root->getChildren();
  ASSERT_EQ(top.size(), 1u);
  const std::vector<ZORWidgetObject*> inside = top[0]->getChildren();
  ASSERT_EQ(inside.size(), 1u);
  auto* graph = dynamic_cast<ZORWTileView*>(inside[0]);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->name(), "GTileView");
  EXPECT_EQ(graph->rows(), 2);
  EXPECT_EQ(graph->preferredWidth, 352);
  EXPECT_EQ(graph->preferredHeight, 2 * 84 + 36);
  EXPECT_EQ(graph->resizable, 0);
  EXPECT_EQ(graph->value(0, ZORWTileView::kTop), -1) << "no cell shown yet";

  level_layer(1, 1000);
  level_layer(2, 1000);
  gtile_typ* t = gtile_grid.at(2, 3, 1);
  t->use_hy = 200, t->via_blk_hy = 300;  // half the band toward the top taken
  t->use_ly = 1200;                       // more than the band holds
  t->cap_v = 0;                           // nothing to take
  t->use_h = 750;
  t->via_cap = 10, t->via_use = 10;
  int32_t xlo, ylo, xhi, yhi;
  gcell_box(2, 3, &xlo, &ylo, &xhi, &yhi);
  show_gcell_at(xlo + 1, ylo + 1, false);
  struct share_case {
    int row, kind;
    double share;
  };
  const share_case shares[] = {
      {0, ZORWTileView::kTop, 0.5},   {0, ZORWTileView::kBottom, 0.0},  {0, ZORWTileView::kLeft, 1.0},
      {0, ZORWTileView::kRight, 1.0}, {0, ZORWTileView::kAcrossH, 0.25}, {0, ZORWTileView::kAcrossV, 0.0},
      {0, ZORWTileView::kVia, 0.0},   {1, ZORWTileView::kTop, 1.0},      {1, ZORWTileView::kAcrossH, 1.0},
  };
  for (const share_case& c : shares) EXPECT_DOUBLE_EQ(graph->value(c.row, c.kind), c.share) << c.row << " " << c.kind;

  // Outside the grid the cell stays; the same cell again only when forced.
  show_gcell_at(xlo - 100000, ylo + 1, true);
  EXPECT_DOUBLE_EQ(graph->value(0, ZORWTileView::kTop), 0.5);
  t->use_hy = 0, t->via_blk_hy = 0;
  show_gcell_at(xlo + 2, ylo + 2, false);
  EXPECT_DOUBLE_EQ(graph->value(0, ZORWTileView::kTop), 0.5);
  show_gcell_at(xlo + 2, ylo + 2, true);
  EXPECT_DOUBLE_EQ(graph->value(0, ZORWTileView::kTop), 1.0);

  // Drawn: the bands on the background, the boxes and texts in each
  // layer's colour, a quarter free in the second stipple from solid.
  // A refresh shows the cell again from the grid as it is now.
  t->use_hy = 200, t->via_blk_hy = 300;
  refresh_gcell_graph();
  EXPECT_DOUBLE_EQ(graph->value(0, ZORWTileView::kTop), 0.5);
  auto picture = platform::make_null_canvas(352, 204);
  draw_tile_view(*picture, *graph, 0, 0);
  for (const char* text : {"50.0%", "0.0%", "100.0%", "h 25.0%", "v 0.0%", "via 0.0%", "h 100.0%"})
    EXPECT_TRUE(wrote_text(*picture, text)) << text;
  EXPECT_EQ(tile_stipple_of(0.25), 8);
  EXPECT_EQ(tile_stipple_of(1.0), 0);
  EXPECT_EQ(tile_stipple_of(-0.5), 10);
  const std::vector<uint32_t> pixels = picture->pixels();
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * 352 + x)]; };
  const uint32_t layer1 = slot_rgb(layer_range_slot(1, 1)), background = slot_rgb(0);
  EXPECT_EQ(at(10, 10), background);
  EXPECT_EQ(at(48, 36), layer1) << "the outer box's corner";
  EXPECT_EQ(at(136, 60), layer1) << "the line between the first two cells";
  int in_colour = 0;
  for (int x = 224; x < 288; ++x) in_colour += at(x, 60) == layer1;
  EXPECT_GT(in_colour, 56) << "no via capacity free: the via cell is solid";

  // One graph at a time; once its form is gone another can be made.  A
  // form that cannot be made says why.
  const auto refused = [](const char* name, const char* says) {
    capture_stdout();
    capture_stderr();
    EXPECT_EQ(open_form(name, 0), nullptr) << name;
    const std::string said = captured_stdout() + captured_stderr();
    EXPECT_NE(said.find(says), std::string::npos) << name << ": " << said;
  };
  register_builtin_definition("gcell_graph_2", "(form \"Gcell 2\" (widgets (gtileview)))");
  refused("gcell_graph_2", "Unable to create 'gtileview' widget");
  unregister_form("gcell_graph");
  show_gcell_at(xlo + 1, ylo + 1, true);  // no graph: nothing to show
  ASSERT_NE(open_form("gcell_graph_2", 0), nullptr);
  unregister_form("gcell_graph_2");
  register_builtin_definition("gcell_graph_3", "(form \"x\" (widgets (gtileview (ID g))))");
  refused("gcell_graph_3", "while parsing gtileview");
}

// The pointer words of global routing by hand move the gcell graph: before
// a pick the cell under the centre of the previewed box, while a route is
// drawn the cell under the rubber band's end; with nothing picked the
// route's motion shows nothing.
TEST_F(gcell_view, ThePointerWordsOfGlobalRoutingShowTheCellUnderThePointer) {
  install_gcell_graph();
  register_builtin_definition("gcell_graph", "(form \"Gcell\" (widgets (gtileview)))");
  ASSERT_NE(open_form("gcell_graph", 0), nullptr);
  ZORWTileView* graph = nullptr;
  std::vector<ZORWidgetObject*> open = {find_form_instance("gcell_graph")->root};
  while (!open.empty() && !graph) {
    ZORWidgetObject* w = open.back();
    open.pop_back();
    graph = dynamic_cast<ZORWTileView*>(w);
    for (ZORWidgetObject* c : w->getChildren()) open.push_back(c);
  }
  ASSERT_NE(graph, nullptr);
  level_layer(1, 1000);
  level_layer(2, 1000);
  gtile_grid.at(2, 3, 1)->use_hy = 500;   // half free toward the top
  gtile_grid.at(4, 4, 1)->use_hy = 1000;  // none free
  const auto inside = [](int col, int row) {
    int32_t xlo, ylo, xhi, yhi;
    gcell_box(col, row, &xlo, &ylo, &xhi, &yhi);
    return std::string(format_dbu(xlo + 1)) + " " + format_dbu(ylo + 1);
  };
  const auto corner = [](int col, int row) {
    int32_t xlo, ylo, xhi, yhi;
    gcell_box(col, row, &xlo, &ylo, &xhi, &yhi);
    return std::pair<int32_t, int32_t>{xlo, ylo};
  };
  // A box from cell (3, 3) to (5, 5) has its centre in cell (4, 4).
  const auto [ax, ay] = corner(3, 3);
  const auto [bx, by] = corner(5, 5);
  const std::string box = std::string(format_dbu(ax + 10)) + " " + format_dbu(ay + 10) + " " + format_dbu(bx + 10) +
                          " " + format_dbu(by + 10);
  struct word_case {
    std::string line;
    double top;  // the first layer's free share toward the top, -1 none shown
  };
  const word_case cases[] = {
      {"ghost_edit_global " + inside(2, 3), -1},
      {"edit_global_pick_preview " + inside(2, 3), 0.5},
      {"edit_global_pick_preview " + box, 0.0},
      {"edit_pick 300 300", 0.0},
      {"ghost_edit_global " + inside(2, 3), 0.5},
  };
  for (const word_case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run_line(c.line), 0);
    EXPECT_DOUBLE_EQ(graph->value(0, ZORWTileView::kTop), c.top);
  }
  unregister_form("gcell_graph");
}

}  // namespace
