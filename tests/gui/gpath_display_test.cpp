// "show gpath" draws the global paths of the selected connections over the
// design, each rectangle on its shown layers in the layer's colour, with the
// terminals its word names highlighted; the mode is kept, so a repaint
// draws them again, until "show gpath off".  The maze word shows the last
// search's ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "database/display/colour_table.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "platform/null_canvas.h"
#include "route/maze/maze_state.h"
#include "rules/select/highlight.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "view_fixture.h"

namespace fs = std::filesystem;

namespace {

// Net A's one connection, R1-1 at (460, 500) to U1-5 at (1450, 675) mil,
// with a global path on TOP that turns under U1.
std::string board() {
  std::string design = two_layer_board_head(board_head{}) + "  )\n" + small_board_parts("via30");
  return design + "  (network (net A (pins R1-1 U1-5)))\n)\n";
}
const char* kGlobalPath =
    "(gwiring (resolution mil 10)\n"
    "  (gwire (net A) (gpath (layer TOP) 200 4600 5000 14500 5000 14500 6750)))\n";

wire_typ* connection_of(const char* net_name) {
  const net_typ* n = find_net(net_name);
  return n ? n->first_wire : nullptr;
}

// The rectangles of the chain filled in the colour, as the view draws a box.
int boxes_drawn(const platform::null_canvas& canvas, const gpath_typ* chain, uint32_t rgb) {
  char pen[32];
  std::snprintf(pen, sizeof pen, "pen %06x ", rgb);
  int found = 0;
  for (const gpath_typ* g = chain; g; g = g->nextGPath()) {
    int x1, y1, x2, y2;
    world_to_pixel(g->xlo, g->yhi, &x1, &y1);
    world_to_pixel(g->xhi, g->ylo, &x2, &y2);
    char box[64];
    std::snprintf(box, sizeof box, "fill_rect %d %d %d %d", x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    std::string last_pen;
    bool drawn = false;
    for (const std::string& op : canvas.operations()) {
      if (op.rfind("pen ", 0) == 0) last_pen = op;
      drawn = drawn || (op == box && last_pen.rfind(pen, 0) == 0);
    }
    found += drawn;
  }
  return found;
}

bool term_marked(const term_typ* t) { return t && t->shape && shape_highlighted(t->shape); }

// The board loaded with its global path read and drawn once at "zoom all"
// onto a recorder of its own; the connection of net A.
struct shown_board {
  design_builder db{0};
  const view_detach detach;
  fs::path folder;
  wire_typ* w = nullptr;
  std::unique_ptr<platform::null_canvas> recorder = platform::make_null_canvas(400, 300);
  explicit shown_board(const char* prefix) {
    unbuild_zone_indexes();
    folder = load_design_text(board(), prefix);
    std::ofstream(folder / "global.w") << kGlobalPath;
    EXPECT_EQ(run_line("read wires " + (folder / "global.w").string()), 0);
    w = connection_of("A");
    reset_view_state();
    draw_view_at_zoom_all(recorder.get());
    recorder->forget_operations();
  }
  ~shown_board() {
    run_line("show gpath off");
    attach_view_canvas(nullptr);
    reset_view_state();
    fs::remove_all(folder);
  }
};

TEST(GpathDisplay, TheShowWordsDrawTheSelectedConnectionsGpathsAndHighlightTheirEnds) {
  struct show_case {
    const char* name;
    const char* lines;  // after the global path is read
    bool drawn, from_marked, to_marked;
  } cases[] = {
      {"plain", "select net A\nshow gpath", true, false, false},
      {"both ends", "select net A\nshow gpath term", true, true, true},
      {"from end", "select net A\nshow gpath termfrom", true, true, false},
      {"to end", "select net A\nshow gpath termto", true, false, true},
      {"nothing selected", "show gpath term", false, false, false},
      {"switched off", "select net A\nshow gpath\nshow gpath off", false, false, false},
      {"another word leaves it on", "select net A\nshow gpath\nshow gpath sideways", true, false, false},
  };
  for (const show_case& k : cases) {
    SCOPED_TRACE(k.name);
    shown_board b("kv_gpath_show_");
    ASSERT_TRUE(b.w && b.w->gpaths);
    const std::string lines = k.lines;
    for (size_t at = 0; at <= lines.size();) {
      const size_t end = std::min(lines.find('\n', at), lines.size());
      ASSERT_EQ(run_line(lines.substr(at, end - at)), 0);
      at = end + 1;
    }
    int rectangles = 0;
    for (const gpath_typ* g = b.w->gpaths; g; g = g->nextGPath()) ++rectangles;
    // A repaint draws the kept mode again over the design.
    b.recorder->forget_operations();
    redraw_view();
    EXPECT_EQ(boxes_drawn(*b.recorder, b.w->gpaths, slot_rgb(signal_layer_category(1))), k.drawn ? rectangles : 0);
    EXPECT_EQ(term_marked(b.w->termFrom()), k.from_marked);
    EXPECT_EQ(term_marked(b.w->termTo()), k.to_marked);
  }
}

// A layer the view does not show gets no gpath drawn on it.
TEST(GpathDisplay, AHiddenLayerShowsNoGpath) {
  shown_board b("kv_gpath_hidden_");
  ASSERT_TRUE(b.w && b.w->gpaths);
  const uint32_t top = slot_rgb(signal_layer_category(1));
  layer_record(1)->visible = 0;
  ASSERT_EQ(run_line("select net A"), 0);
  b.recorder->forget_operations();
  ASSERT_EQ(run_line("show gpath"), 0);
  EXPECT_EQ(boxes_drawn(*b.recorder, b.w->gpaths, top), 0);
  layer_record(1)->visible = 1;
  b.recorder->forget_operations();
  ASSERT_EQ(run_line("show gpath"), 0);
  EXPECT_GT(boxes_drawn(*b.recorder, b.w->gpaths, top), 0);
}

// The maze word shows the ends of the search that ran last.
TEST(GpathDisplay, TheMazeWordHighlightsTheLastSearchsEnds) {
  shown_board b("kv_gpath_maze_");
  ASSERT_EQ(run_line("route 1"), 0);
  ASSERT_TRUE(maze.from && maze.to);
  EXPECT_FALSE(term_marked(maze.from));
  ASSERT_EQ(run_line("show gpath maze"), 0);
  EXPECT_TRUE(term_marked(maze.from));
  EXPECT_TRUE(term_marked(maze.to));
}

}  // namespace
