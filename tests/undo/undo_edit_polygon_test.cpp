// The polygon edit tool's records: its state, vertices, slots, candidate
// outlines, coordinates and mouse behaviour come back exactly on undo and
// go again on redo; the brackets keep the drawing mode and batches balanced.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "database/net.h"
#include "database/term.h"
#include "database/interactive/edit_polygon.h"
#include "geometry/shape.h"
#include "gui/draw/view_draw.h"
#include "database/interactive/mouse.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "undo/undo.h"
#include "undo_round_trip.h"
#include "undo/undo_edit_polygon.h"
#include "undo/undo_ids.h"
#include "undo/undo_stack.h"

namespace {

// Frees what EPS owns before wiping it: the vertices go back one at a time and the outline arrays
// are deleted. The assignment must come last, since it overwrites the pointers that lead to both.
void reset_eps() {
  while (ep_point* p = EPS.pptNewVertices) {
    // The head moves on before the point is given back, so next is read while the point is still
    // valid.
    EPS.pptNewVertices = p->next;
    ep_point_give_back(p);
  }
  for (ep_outline& o : EPS.outlines) delete[] o.points;
  EPS = edit_polygon_state{};
}

// Only the addresses of these matter: the tests pass them as handlers, and the snapshot tells
// handler_a from handler_b by address.
int handler_a, handler_b, handler_c;

struct UndoEditPolygon : ::testing::Test {
  design_builder db{4};
  term_typ* term = nullptr;
  std::vector<shape_typ*> shapes;

  void SetUp() override {
    init_undo_record_types();
    clear_undo_history();
    reset_eps();
    term = design_builder::point(db.net("A"), AREA, 10, 20);
    for (int i = 0; i < 3; ++i) shapes.push_back(new_shape());
    gui_set_mouse_behavior(mouse_behavior{});
    ghost_clear(nullptr);
    undo_graphics_mode = 0;
  }
  void TearDown() override {
    clear_undo_history();
    reset_eps();
    for (shape_typ* s : shapes) delete_shape(s);
    ghost_clear(nullptr);
    undo_graphics_mode = 0;
  }

  // Two snapshots compare equal only if the tool's state, the graphics mode, the mouse entries and
  // the batch depth all agree. Pointers are turned into stable marks: for the terminal, 1 is the
  // fixture's own, 2 is another and 0 is none.
  std::string snapshot() const {
    std::string t;
    char b[160];
    std::snprintf(b, sizeof b, "st%d term%d pick%d,%d last%d,%d mode%d|", EPS.state, EPS.pTerm == term ? 1 : EPS.pTerm ? 2 : 0,
                  EPS.pick_x, EPS.pick_y, EPS.last_x, EPS.last_y, undo_graphics_mode);
    t += b;
    for (shape_typ* s : EPS.slots) {
      // A slot prints the index of its shape in the fixture, 9 when empty and -1 for a shape the
      // fixture does not know.
      int k = -1;
      for (size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i] == s) k = static_cast<int>(i);
      t += std::to_string(s ? k : 9) + ",";
    }
    t += "|v";
    for (ep_point* p = EPS.pptNewVertices; p; p = p->next) t += " " + std::to_string(p->x) + "," + std::to_string(p->y);
    for (const ep_outline& o : EPS.outlines) {
      // The count and the missing array are written separately, so a count left behind without its
      // points shows up as a difference.
      t += "|o" + std::to_string(o.count) + (o.points ? "" : "null");
      for (int i = 0; o.points && i < o.count; ++i)
        t += " " + std::to_string(o.points[i].x) + "," + std::to_string(o.points[i].y);
    }
    const mouse_behavior m = gui_current_mouse_behavior();
    for (const callback_entry& e : m.entries)
      t += "|m" + std::to_string(e.kind) + (e.handler == &handler_a ? "a" : e.handler == &handler_b ? "b" : "-");
    t += "|batch" + std::to_string(batch_undraw_depth());
    return t;
  }

  // Preparation runs with recording off, so it becomes the baseline and undo cannot go behind it;
  // only the edit leaves records. Clearing EPS afterwards lets the next case start empty, but the
  // mouse behaviour lies outside EPS and carries over.
  void round_trip(const char* name, const std::function<void()>& prepare, const std::function<void()>& edit) {
    SCOPED_TRACE(name);
    ZORUndo_recording_active = false;
    prepare();
    ZORUndo_recording_active = true;
    expect_undo_round_trip([&] { return snapshot(); }, edit);
    clear_undo_history();
    reset_eps();
  }

  // Counts the records the edits themselves made. Code 0 and UT_UnPrintCmdUndo are passed over, so
  // a test can expect 0 while its command is still open.
  static int records_on_stack() {
    int n = 0;
    for (void* r = undo_stack_first(); r; r = undo_stack_next(r))
      if (undo_record_code(r) != 0 && undo_record_code(r) != UT_UnPrintCmdUndo) ++n;
    return n;
  }
};

// Fills entries 0 and 2 and leaves the others at their defaults, so a gap has to survive too. Kind
// 3 with handler_b appears in the snapshot as m3b and m4b.
mouse_behavior behaviour(int kind, void* handler) {
  mouse_behavior m;
  m.entries[0] = {static_cast<uint32_t>(kind), handler, nullptr};
  m.entries[2] = {static_cast<uint32_t>(kind + 1), handler, &handler_c};
  return m;
}

TEST_F(UndoEditPolygon, EveryStateChangeRoundTrips) {
  const int32_t three[] = {1, 2, 3, 4, 5, 6};
  const int32_t five[] = {9, 9, 8, 8, 7, 7, 6, 6, 5, 5};
  auto nothing = [] {};
  round_trip("state", nothing, [] { irtu_EPSetState(EPRPB); });
  round_trip("terminal", nothing, [&] { irtu_EPSetTerm(term); });
  round_trip("terminal cleared", [&] { irtu_EPSetTerm(term); }, [] { irtu_EPSetTerm(nullptr); });
  // Slot 3 is already held, so the edit both fills empty slots and replaces a shape, then puts the
  // replaced shape into slot 6.
  round_trip("slots", [&] { irtu_EPSetShapePtr(shapes[0], 3); }, [&] {
    irtu_EPSetShapePtr(shapes[1], pspHead);
    irtu_EPSetShapePtr(shapes[2], 3);
    irtu_EPSetShapePtr(shapes[0], 6);
  });
  round_trip("vertices", nothing, [] {
    irtu_EPAddVertex(0, 0);
    irtu_EPAddVertex(100, 0);
    irtu_EPAddVertex(100, 50);
  });
  round_trip("vertex removed", [] {
    irtu_EPAddVertex(0, 0);
    irtu_EPAddVertex(7, 8);
  }, [] { irtu_EPRemoveVertex(); });
  // The arrays hold x,y pairs, so five points take ten numbers. Undo has to bring back the longer
  // outline, its count as well as its coordinates.
  round_trip("three points over five", [&] { irtu_EPLoadNoonArray(five, 5, 1); },
             [&] { irtu_EPLoadNoonArray(three, 3, 1); });
  round_trip("array freed", [&] { irtu_EPLoadNoonArray(three, 3, 0); }, [] { irtu_EPFreeNoonArray(0); });
  // Allocating over an outline that holds points drops them, so undo must restore three points
  // where two new ones stood.
  round_trip("allocated over a held array", [&] { irtu_EPLoadNoonArray(three, 3, 0); },
             [] { irtu_EPAllocateNoonArray(2, 0); });
  round_trip("coordinates", nothing, [] {
    irtu_EPSetPickCoordinate(5, -5);
    irtu_EPSetLastCoordinate(-7, 70);
  });
  round_trip("mouse behaviour", [] { gui_set_mouse_behavior(behaviour(1, &handler_a)); },
             [] { irtu_SetGUIEventFns(behaviour(3, &handler_b), mouse_behavior{}); });
  round_trip("a whole edit command", nothing, [&] {
    irtu_StartEPCmd();
    irtu_EPSetState(EPCreateNew);
    irtu_EPSetTerm(term);
    irtu_EPAddVertex(0, 0);
    irtu_EPAddVertex(10, 0);
    irtu_EPSetLastCoordinate(10, 10);
    irtu_FinishEPCmd();
  });
}

// Each call up to the first count asks for what already holds or cannot be done, such as removing
// a vertex from an empty list. A record here would make undo replay a change that did not happen.
TEST_F(UndoEditPolygon, UnchangedValuesRecordNothing) {
  begin_undoable_command(nullptr);
  irtu_EPRemoveVertex();
  irtu_EPSetState(EPPreview);
  irtu_EPSetShapePtr(nullptr, 2);
  // Slot 7 is expected to be refused without a record, and the last check makes sure the shape did
  // not land in slot 0 instead.
  irtu_EPSetShapePtr(shapes[0], 7);
  irtu_EPAllocateNoonArray(0, 0);
  irtu_EPFreeNoonArray(1);
  irtu_EPSetNoonArray(0, 1, 1, 0);
  EXPECT_EQ(records_on_stack(), 0);
  irtu_EPSetState(EPRPB);
  irtu_EPSetState(EPPreview);
  // Going to another state and back keeps both records; they are not merged into nothing.
  EXPECT_EQ(records_on_stack(), 2);
  finish_undoable_command();
  EXPECT_EQ(EPS.slots[0], nullptr);
}

TEST_F(UndoEditPolygon, OnlyALaterVertexDrawsAndErasesARubberBand) {
  begin_undoable_command(nullptr);
  const long long d0 = view_draw_count();
  irtu_EPAddVertex(0, 0);
  EXPECT_EQ(view_draw_count(), d0) << "a first vertex has no segment";
  irtu_EPAddVertex(50, 0);
  EXPECT_EQ(view_draw_count(), d0 + 1);
  finish_undoable_command();
  // The count is taken again after the command closes, so only drawing done by the undo is
  // measured. Erasing the segment counts as one draw, like drawing it.
  const long long d1 = view_draw_count();
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(view_draw_count(), d1 + 1) << "one segment erased, none for the first vertex";
  EXPECT_EQ(EPS.pptNewVertices, nullptr);
}

TEST_F(UndoEditPolygon, ThePromptShowsOnRedoOnly) {
  begin_undoable_command(nullptr);
  {
    // Each capture lives in a block of its own, so the text printed by one step cannot satisfy or
    // spoil the check of the next. Both streams are joined because either may carry the prompt.
    output_capture cap;
    prompt_polygon_to_keep(true);
    EXPECT_NE((cap.out() + cap.err()).find("Click inside the polygon to be kept"), std::string::npos);
  }
  finish_undoable_command();
  {
    output_capture cap;
    ASSERT_EQ(undo_last_command(), 0);
    EXPECT_EQ((cap.out() + cap.err()).find("Click inside"), std::string::npos);
  }
  output_capture cap;
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_NE((cap.out() + cap.err()).find("Click inside the polygon to be kept"), std::string::npos);
}

TEST_F(UndoEditPolygon, ZoneBracketsRestoreTheDrawingMode) {
  // Starting from 2 rather than the default 0 makes a bracket that merely resets the mode visible.
  // Each start must drop it to 0 and each finish must bring back 2.
  undo_graphics_mode = 2;
  shape_typ* s = shapes[0];
  s->setShapeKind(RECTANGLE);
  s->set(0, 0, 10, 10);
  begin_undoable_command(nullptr);
  irtu_StartUnzonePolygon(s);
  EXPECT_EQ(undo_graphics_mode, 0);
  irtu_FinishUnzonePolygon();
  EXPECT_EQ(undo_graphics_mode, 2);
  irtu_StartZonePolygon();
  EXPECT_EQ(undo_graphics_mode, 0);
  irtu_FinishZonePolygon(s);
  finish_undoable_command();
  EXPECT_EQ(undo_graphics_mode, 2);
  // Undo meets the brackets in reverse order and redo in the original one; either way the mode has
  // to end at 2.
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(undo_graphics_mode, 2);
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_EQ(undo_graphics_mode, 2);
}

}  // namespace
