// What the pointer shows while a polygon border is re-shaped: the cursor
// telling whether a click would close the path on a border, the guides to
// the border starts and path vertices the pointer lines up with, and, when
// the path left two areas, the outline of the one a click would keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "database/display/colour_table.h"
#include "database/interactive/edit_polygon.h"
#include "database/interactive/irt_state.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "interactive/edit/polygon_borders.h"
#include "runtime/display_hooks.h"
#include "support/design_text.h"
#include "undo/undo_commands.h"

namespace {

struct ghost_wire_item {
  int32_t x1, y1, x2, y2, width;
  int colour;
  bool highlight;
};
// The display hooks below are lambdas without captures, so what they record has to live at
// namespace scope.
std::vector<ghost_wire_item> border_ghosts;
int border_cursor = -1;
// "(unset)" means the hook was not called, which differs from "(none)", a call with a null name.
std::string border_menu = "(unset)";

// Each item as text, its two ends in order so that the outline's starting
// vertex and direction do not matter; sorted.
std::vector<std::string> ghost_texts(const std::vector<ghost_wire_item>& wires) {
  // The ends are written as they come. Putting them in order is done beforehand, by the
  // ghost_add_wire hook and by outline_edges, so an item written out by hand must list its lower
  // end first, by x and then by y.
  std::vector<std::string> out;
  for (const ghost_wire_item& w : wires) {
    std::string a = std::to_string(w.x1) + " " + std::to_string(w.y1);
    std::string b = std::to_string(w.x2) + " " + std::to_string(w.y2);
    out.push_back(a + " - " + b + " w" + std::to_string(w.width) + " c" + std::to_string(w.colour) +
                  (w.highlight ? " h" : ""));
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> outline_edges(std::vector<std::pair<int32_t, int32_t>> ring, int32_t width, int colour,
                               bool highlight) {
  // A ring of n corners gives n edges, since the index wraps round: with four corners the last
  // edge joins corner 3 to corner 0. The first corner is therefore not repeated at the end of the
  // list.
  std::vector<ghost_wire_item> out;
  for (size_t i = 0; i < ring.size(); ++i) {
    auto a = ring[i], b = ring[(i + 1) % ring.size()];
    // The same order as in the ghost_add_wire hook; if the two differed, equal edges would give
    // different texts.
    if (std::make_pair(b.first, b.second) < std::make_pair(a.first, a.second)) std::swap(a, b);
    out.push_back(ghost_wire_item{a.first, a.second, b.first, b.second, width, colour, highlight});
  }
  return ghost_texts(out);
}

// A keepout on TOP from (1000, 100) to (1600, 500) mil; database units are
// tenths of a mil and, without a view, a pixel is one unit.
const char* const kBorderGhostBoard = R"((pcb ghosts.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 2000 1500))
    (rule (width 10) (clearance 8))
    (keepout KP (polygon TOP 0 1000 100 1600 100 1600 500 1000 500))
  )
  (placement)
  (library)
  (network)
)
)";

struct BorderEditGhosts : ::testing::Test {
  std::filesystem::path folder;
  display_hooks_table saved_hooks;
  void SetUp() override {
    saved_hooks = display_hooks;
    folder = load_design_text(kBorderGhostBoard, "border_ghosts");
    // Loading comes first and the history is emptied after it, so that an undo in a test reaches
    // that test's own edits.
    clear_undo_history();
    display_hooks.ghost_add_wire = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int colour,
                                      bool highlight) {
      // The end with the smaller x, or the smaller y where x is equal, goes first.
      if (std::make_pair(x2, y2) < std::make_pair(x1, y1)) std::swap(x1, x2), std::swap(y1, y2);
      border_ghosts.push_back(ghost_wire_item{x1, y1, x2, y2, width, colour, highlight});
    };
    display_hooks.ghost_clear = [](void*) { border_ghosts.clear(); };
    display_hooks.set_canvas_cursor = [](int index) { border_cursor = index; };
    display_hooks.gui_set_menu = [](const char* name) { border_menu = name ? name : "(none)"; };
  }
  void TearDown() override {
    // The hooks go back before anything else is torn down. One test points its draw_line hook at a
    // local vector that no longer exists by now, so no later call may reach it.
    display_hooks = saved_hooks;
    clear_undo_history();
    std::filesystem::remove_all(folder);
  }
};

TEST_F(BorderEditGhosts, PointerShowsTheCursorAlignmentGuidesAndRubberLine) {
  // The path starts on the keepout's upper border, y = 5000, and its second vertex lies 2000 above
  // it, outside the polygon. That vertex, (13000, 7000), is the one the rubber line starts from in
  // every case.
  edit_pick_poly_border(13000, 5000);
  edit_poly_border_add_pt(13000, 7000);
  ASSERT_EQ(EPS.state, EPRPB);
  const int guide = colour_category::kGuide;
  // Cursor 15 is expected on a border and 14 elsewhere. A guide needs an exact line-up: (12000,
  // 7000) is 2000 right of and 2000 above the border start (10000, 5000), so it lies on the
  // diagonal. At (16000, 4000) the starts at y = 5000 and y = 1000 are both in line, and the
  // nearer one, 1000 away, gets the guide.
  struct pointer_case {
    const char* what;
    int32_t x, y;
    int cursor;
    std::vector<ghost_wire_item> guides;
  } cases[] = {
      {"off the polygon: a border start on the rising diagonal, the last vertex level with it", 12000, 7000, 14,
       {{10000, 5000, 12000, 7000, 1, guide, false}, {12000, 7000, 13000, 7000, 1, guide, false}}},
      {"on a border: the nearer start above it, the last vertex on the falling diagonal", 16000, 4000, 15,
       {{16000, 4000, 16000, 5000, 1, guide, false}, {13000, 7000, 16000, 4000, 1, guide, false}}},
      {"in line with nothing", 15100, 8300, 14, {}},
  };
  for (const pointer_case& c : cases) {
    SCOPED_TRACE(c.what);
    border_ghosts.push_back(ghost_wire_item{0, 0, 1, 1, 1, 0, false});  // a ghost of before: cleared
    // Moving the pointer adds no vertex, so the cases do not build on one another.
    ghost_poly_border_add_pt(c.x, c.y);
    EXPECT_EQ(border_cursor, c.cursor);
    // The rubber line from the last vertex, in the keepout layer's colour.
    std::vector<ghost_wire_item> shown = c.guides;
    // The expected line is written by hand and needs its ends in order: for x = 12000 the pointer
    // comes first, for 16000 the vertex does.
    const bool pointer_first = std::make_pair(c.x, c.y) < std::make_pair(13000, 7000);
    shown.push_back(pointer_first ? ghost_wire_item{c.x, c.y, 13000, 7000, 1, signal_layer_category(0), false}
                                  : ghost_wire_item{13000, 7000, c.x, c.y, 1, signal_layer_category(0), false});
    EXPECT_EQ(ghost_texts(border_ghosts), ghost_texts(shown));
  }
}

TEST_F(BorderEditGhosts, ChoosingShowsTheOutlineUnderThePointer) {
  // A path inside the keepout leaves the small square and the notched rest.
  edit_pick_poly_border(11000, 1000);
  // The path goes up from the lower border, across and back down to it. The last point lies on the
  // border again, which closes the path and leaves the tool waiting for a choice between two
  // areas.
  edit_poly_border_add_pt(11000, 3000);
  edit_poly_border_add_pt(12000, 3000);
  edit_poly_border_add_pt(12000, 1000);
  ASSERT_EQ(EPS.state, EPRPBSelect);
  // The chosen outline differs from the ordinary ghosts in three ways, all part of the compared
  // text: width 8, the highlight colour and the highlight flag.
  const int hi = colour_category::kHighlight;
  struct choice_case {
    const char* what;
    int32_t x, y;
    std::vector<std::string> outline;
  } cases[] = {
      {"inside the square", 11500, 2000, outline_edges({{11000, 1000}, {11000, 3000}, {12000, 3000}, {12000, 1000}}, 8, hi, true)},
      {"inside the rest",
       14000,
       4000,
       outline_edges({{10000, 1000}, {10000, 5000}, {16000, 5000}, {16000, 1000}, {12000, 1000}, {12000, 3000}, {11000, 3000},
              {11000, 1000}},
             8, hi, true)},
      {"outside both", 18000, 8000, {}},
  };
  for (const choice_case& c : cases) {
    SCOPED_TRACE(c.what);
    // A leftover ghost is put in first, so the empty outline expected outside both areas also
    // shows that the old one was cleared.
    border_ghosts.push_back(ghost_wire_item{0, 0, 1, 1, 1, 0, false});
    ghost_poly_border_select(c.x, c.y);
    EXPECT_EQ(ghost_texts(border_ghosts), c.outline);
  }
}

TEST_F(BorderEditGhosts, DraggingABorderShowsWhereTheDropPutsIt) {
  // The point lies on the keepout's right border, x = 16000, halfway up.
  MovePolygonBorderPick(16000, 3000);
  ASSERT_EQ(EPS.state, EPMovePolygonBorder);
  const int layer = signal_layer_category(0);
  const std::vector<std::string> out_to_17000 =
      outline_edges({{10000, 1000}, {17000, 1000}, {17000, 5000}, {10000, 5000}}, 1, layer, false);
  // The order of the rows matters. At x = 9000 the border would pass the left one at 10000, so
  // that move does not fit and the outline from the row before, at 17000, must still be shown.
  struct drag_case {
    const char* what;
    int32_t x, y;
    std::vector<std::string> outline;
  } cases[] = {
      {"dragged out", 17000, 3000, out_to_17000},
      {"through the opposite border: the last fitting outline stays", 9000, 3000, out_to_17000},
      {"dragged in", 12000, 3000, outline_edges({{10000, 1000}, {12000, 1000}, {12000, 5000}, {10000, 5000}}, 1, layer, false)},
  };
  for (const drag_case& c : cases) {
    SCOPED_TRACE(c.what);
    GhostPolygonBorderDrop(c.x, c.y);
    EXPECT_EQ(ghost_texts(border_ghosts), c.outline);
    // A drag is a trial: the tool stays in its moving state until the drop.
    EXPECT_EQ(EPS.state, EPMovePolygonBorder);
    // The trial moves are taken back with new shape records: the tool
    // still names the polygon's own shapes.
    for (int slot : {pspHead, pspTail, pspBeginBorder}) {
      bool held = false;
      // The slot is compared by address with each shape in the polygon's list and is not read
      // through, so a slot left on a replaced record fails the check without being followed.
      for (const shape_typ* s = EPS.pTerm->shape; s; s = s->next) held = held || s == EPS.slots[slot];
      EXPECT_TRUE(held) << "slot " << slot;
    }
  }
  // Cancelling also takes the drag's outline off the display.
  edit_poly_abort();
  EXPECT_TRUE(border_ghosts.empty());
}

TEST_F(BorderEditGhosts, AnEditUnderWayOffersItsMenu) {
  // The steps run in sequence on one design, each starting from the state the one before left. The
  // drop, for instance, needs the border picked in the step above it.
  struct step {
    const char* what;
    void (*act)();
    const char* menu;
  } steps[] = {
      {"a re-shape path begun", [] { edit_pick_poly_border(13000, 5000); }, "edit_polygon_menu"},
      {"a vertex added", [] { edit_poly_border_add_pt(13000, 7000); }, "edit_polygon_menu"},
      {"cancelled", [] { edit_poly_abort(); }, "(none)"},
      {"a border picked for moving", [] { MovePolygonBorderPick(16000, 3000); }, "move_route_menu"},
      {"dropped", [] { MovePolygonBorderDrop(17000, 3000); }, "(none)"},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.what);
    // Reset before each step, since the first two expect the same menu: a step that sets none
    // would otherwise pass on the value left over.
    border_menu = "(unset)";
    s.act();
    EXPECT_EQ(border_menu, s.menu);
  }
}

TEST_F(BorderEditGhosts, UndoBringsBackTheMenuAndTheRubberLine) {
  edit_pick_poly_border(13000, 5000);
  edit_poly_border_add_pt(13000, 7000);
  // The pointer's place is made known before the click. After the undo, the line is expected to
  // run to this same point, (15000, 8000).
  ghost_poly_border_add_pt(15000, 8000);
  edit_poly_border_add_pt(15000, 8000);
  // The picked start counts as a vertex, so one pick and two added points make three.
  ASSERT_EQ(ep_vertex_count(), 3);
  const std::vector<std::string> line_from_second =
      ghost_texts({ghost_wire_item{13000, 7000, 15000, 8000, 1, signal_layer_category(0), false}});
  struct step {
    const char* what;
    int (*act)();
    const char* menu;
    int vertices;
    std::vector<std::string> ghosts;
  } steps[] = {
      {"the last vertex undone: the line runs from the one before to the pointer", undo_last_command,
       "edit_polygon_menu", 2, line_from_second},
      {"cancelled", edit_poly_abort, "(none)", 0, {}},
      {"the cancel undone", undo_last_command, "edit_polygon_menu", 2, {}},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.what);
    border_menu = "(unset)";
    s.act();
    EXPECT_EQ(border_menu, s.menu);
    EXPECT_EQ(ep_vertex_count(), s.vertices);
    EXPECT_EQ(ghost_texts(border_ghosts), s.ghosts);
  }
}

TEST_F(BorderEditGhosts, ANewPolygonsPathIsDrawnInTheRoutingLayersColour) {
  // The path is drawn on TOP, the routing layer (the design was read
  // last on BOTTOM).
  irt_global_state& g = irt_globals();
  // The routing layer is global state that outlives the test, so it is kept here and put back at
  // the end.
  const int routing_layer = g.z1;
  g.z1 = 0;
  std::vector<int> segment_colours;
  // A lambda without captures cannot see the local vector, but it can use a static pointer to it.
  // The pointer is set anew on the next line, because the vector is a different one on every run.
  static std::vector<int>* segments = nullptr;
  segments = &segment_colours;
  display_hooks.draw_line = [](int32_t, int32_t, int32_t, int32_t, int state) { segments->push_back(state); };
  create_polygon_init(2000, 9000);
  EXPECT_EQ(border_menu, "edit_polygon_menu");
  create_poly_add_pt(4000, 9000);
  // Adding the second vertex draws one segment, and its state is 0, the layer set in z1 above.
  EXPECT_EQ(segment_colours, std::vector<int>{0});
  // The pointer is 1500 straight above the last vertex, so the rubber line and the guide have the
  // same ends and differ in colour alone. Both must be there.
  ghost_poly_add_pt(4000, 10500);
  // The line from the last vertex, and the guide to it: the pointer is
  // right above it.
  EXPECT_EQ(ghost_texts(border_ghosts),
            ghost_texts({ghost_wire_item{4000, 9000, 4000, 10500, 1, signal_layer_category(0), false},
                         ghost_wire_item{4000, 9000, 4000, 10500, 1, colour_category::kGuide, false}}));
  edit_poly_abort();
  g.z1 = routing_layer;
}

TEST_F(BorderEditGhosts, APickedBorderIsTheToolsBeginBorder) {
  // An L-shaped polygon of borders beside the keepout.
  create_polygon_init(2000, 9000);
  // The last point repeats the first, which closes the path; the tool then moves on to its preview
  // state.
  for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{
           {6000, 9000}, {6000, 11000}, {4000, 11000}, {4000, 13000}, {2000, 13000}, {2000, 9000}})
    create_poly_add_pt(x, y);
  ASSERT_EQ(EPS.state, EPPreview);
  struct pick_case {
    const char* what;
    // Both pick functions have this signature, so one table can run either tool.
    int (*pick)(int32_t, int32_t);
    int32_t x, y;
    int32_t x1, y1, x2, y2;  // the picked border's ends, in either order
  } cases[] = {
      {"a re-shape from the lower border", edit_pick_poly_border, 5000, 9000, 2000, 9000, 6000, 9000},
      {"a move of the inner upright border", MovePolygonBorderPick, 4000, 12000, 4000, 11000, 4000, 13000},
      // The keepout is read as a plain rectangle: the pick makes it a
      // polygon of edges first.
      {"a re-shape from the keepout's upper border", edit_pick_poly_border, 13000, 5000, 10000, 5000, 16000, 5000},
      {"a move of the keepout's right border", MovePolygonBorderPick, 16000, 3000, 16000, 1000, 16000, 5000},
  };
  for (const pick_case& c : cases) {
    SCOPED_TRACE(c.what);
    c.pick(c.x, c.y);
    ASSERT_NE(EPS.pTerm, nullptr);
    const shape_typ* border = EPS.slots[pspBeginBorder];
    ASSERT_NE(border, nullptr);
    // For a border, xsize and ysize hold the second end and not an extent: the lower border of the
    // L gives (2000, 9000) and (6000, 9000), where an extent would be 4000 by 0. Both pairs are
    // sorted because a border may run either way.
    std::vector<std::pair<int32_t, int32_t>> ends{{border->xpt, border->ypt}, {border->xsize, border->ysize}};
    std::vector<std::pair<int32_t, int32_t>> want{{c.x1, c.y1}, {c.x2, c.y2}};
    std::sort(ends.begin(), ends.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ends, want);
    // Walks to the end of the shape list, because the tail slot has to name the last shape just as
    // the head slot names the first.
    const shape_typ* last = EPS.pTerm->shape;
    while (last->next) last = last->next;
    EXPECT_EQ(EPS.slots[pspPrevShape], nullptr);
    EXPECT_EQ(EPS.slots[pspHead], EPS.pTerm->shape);
    EXPECT_EQ(EPS.slots[pspTail], last);
    // Each pick is cancelled before the next, so every case begins with empty slots.
    edit_poly_abort();
    EXPECT_EQ(EPS.slots[pspBeginBorder], nullptr);
  }
}

TEST_F(BorderEditGhosts, PreviewShowsTheRectangleBandAndTheBorderCursor) {
  ghost_create_rect_init(2000, 9000);
  // The first corner is given by the call before; this one draws the band to the opposite corner
  // as four separate edges of width 1.
  ghost_create_rect(2000, 9000, 4000, 10000);
  const int layer = signal_layer_category(0);
  EXPECT_EQ(ghost_texts(border_ghosts),
            outline_edges({{2000, 9000}, {4000, 9000}, {4000, 10000}, {2000, 10000}}, 1, layer, false));
  struct hover_case {
    const char* what;
    int32_t x, y;
    int cursor;
  } cases[] = {
      {"on the keepout's upper border", 13000, 5000, 10},
      {"2 units inside it", 13000, 4998, 10},
      {"in the middle of the keepout", 13000, 3000, 0},
      {"off every polygon", 18000, 9000, 0},
  };
  for (const hover_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cursor 0 is itself an expected answer, so the reset value has to be one that no case
    // expects.
    border_cursor = -1;
    // The pointer is handed over as a window of 3 units either side. Around y = 4998 it covers
    // 4995..5001 and so takes in the border at 5000; around y = 3000 the nearest border is 2000
    // away.
    ghost_edit_polygon(c.x - 3, c.y - 3, c.x + 3, c.y + 3);
    EXPECT_EQ(border_cursor, c.cursor);
  }
}

}  // namespace
