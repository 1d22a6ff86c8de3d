// The records of polygon objects: construction and destruction with the
// borders kept, the chain fields and owners, the bits, the point arrays and
// the move state of polygon borders come back exactly on undo and go again
// on redo.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "gui/draw/view_draw.h"
#include "database/interactive/mouse.h"
#include "gui/toolkit/menu.h"
#include "database/interactive/move_tool.h"
#include "database/interactive/polygon.h"
#include "support/capture.h"
#include "undo/undo.h"
#include "undo_round_trip.h"
#include "undo/undo_ids.h"
#include "undo/undo_stack.h"

namespace {

// The array takes flat x,y pairs, and its count is in points, not numbers: square(500, 0, 50)
// passes 500,0 550,0 550,50 500,50 with a count of 4.
polygon_typ* square(int32_t x, int32_t y, int32_t size) {
  const int32_t pts[] = {x, y, x + size, y, x + size, y + size, x, y + size};
  DBPointArray a(pts, 4);
  return UCreatePolygonFromDBPointArray(a, nullptr);
}

// Polygons are followed by undo id, because a destroyed one comes back as a new object under its
// old id. Borders are followed by pointer, since destroying a polygon here keeps them.
struct UndoPolygon : ::testing::Test {
  polygon_typ* p = nullptr;
  polygon_typ* q = nullptr;
  uint32_t pid = 0, qid = 0;
  std::vector<shape_typ*> borders;  // of p then q
  MovePolygonStateRec* mps = nullptr;

  void SetUp() override {
    init_undo_record_types();
    clear_undo_history();
    // The squares are built unrecorded, so each test begins with an empty history and its first
    // undo cannot take the fixture apart.
    ZORUndo_recording_active = false;
    p = square(0, 0, 100);
    q = square(500, 0, 50);
    ZORUndo_recording_active = true;
    pid = ptr_to_undo_id(p);
    qid = ptr_to_undo_id(q);
    for (polygon_typ* r : {p, q})
      for (shape_typ* s = r->_firstBorder; s; s = s->next) {
        borders.push_back(s);
        // The walk ends at the polygon's own last border and does not rely on the chain stopping
        // there. The tests use borders 0 to 3 as p's and 4 to 7 as q's.
        if (s == r->_lastBorder) break;
      }
    mps = new MovePolygonStateRec;
    undo_graphics_mode = 0;
  }
  void TearDown() override {
    clear_undo_history();
    delete mps;
    // Goes by id because p may be null or out of date after a test that destroyed and restored it.
    // A polygon that is gone is skipped.
    for (uint32_t id : {pid, qid}) {
      polygon_typ* r = undo_object<polygon_typ>(id);
      if (r) delete_polygon(r);
    }
  }

  // Turns a border into its index, which stays the same between snapshots; "?" stands for a border
  // that belongs to neither square.
  std::string shape_name(const shape_typ* s) const {
    if (!s) return "-";
    for (size_t i = 0; i < borders.size(); ++i)
      if (borders[i] == s) return "b" + std::to_string(i);
    return "?";
  }
  std::string polygon_name(const polygon_typ* r) const {
    // Must come before the comparisons: the lookup of a destroyed polygon also gives null, so a
    // border without an owner would otherwise be reported as owned by P.
    if (!r) return "-";
    return r == undo_object<polygon_typ>(pid) ? "P" : r == undo_object<polygon_typ>(qid) ? "Q" : "?";
  }

  std::string snapshot() const {
    std::string t;
    for (uint32_t id : {pid, qid}) {
      polygon_typ* r = undo_object<polygon_typ>(id);
      // A missing polygon still leaves a mark in the text, so its destruction and its return both
      // show up in the comparison.
      if (!r) {
        t += "gone|";
        continue;
      }
      t += "prev" + shape_name(r->_prev) + " head" + shape_name(r->_head) + " first" + shape_name(r->_firstBorder) +
           " last" + shape_name(r->_lastBorder) + " flags" + std::to_string(r->_flags) + " arrays";
      for (polygon_window* w = r->_windows; w; w = w->next) {
        // The array's undo id is written next to its points, so an array restored with the right
        // points under another id is noticed.
        t += " [" + std::to_string(ptr_to_undo_id(w->_vertices)) + ":";
        for (int i = 0; i < w->_vertices->size(); ++i)
          t += " " + std::to_string(w->_vertices->x(i)) + "," + std::to_string(w->_vertices->y(i));
        t += "]";
      }
      t += "|";
    }
    t += "owners";
    for (shape_typ* s : borders) t += " " + polygon_name(static_cast<PolygonPart*>(s)->wholePolygon);
    t += "|mps " + std::to_string(mps->x) + "," + std::to_string(mps->y);
    for (auto* c = mps->cells; c; c = c->next)
      t += " " + polygon_name(c->polygon) + shape_name(c->border) + std::to_string(c->x) + "," + std::to_string(c->y);
    // Mode and batch depth are globals outside the polygons; they are included so that records
    // which change only these are checked too.
    t += "|mode" + std::to_string(undo_graphics_mode) + " batch" + std::to_string(batch_undraw_depth());
    return t;
  }

  void round_trip(const char* name, const std::function<void()>& edit) {
    SCOPED_TRACE(name);
    expect_undo_round_trip([&] { return snapshot(); }, edit);
  }

  // Counts entries with a non-zero code only, so a command that was merely opened counts as having
  // recorded nothing.
  static int records_on_stack() {
    int n = 0;
    for (void* r = undo_stack_first(); r; r = undo_stack_next(r))
      if (undo_record_code(r) != 0) ++n;
    return n;
  }
};

TEST_F(UndoPolygon, EveryChangeRoundTrips) {
  round_trip("prev", [&] { p->setPrev(borders[6]); });
  round_trip("head taken from another polygon", [&] { p->setHead(borders[5]); });
  round_trip("first and last border", [&] {
    p->setFirstBorder(borders[1]);
    p->setLastBorder(borders[2]);
  });
  round_trip("bits", [&] {
    // Unlike setPrev above, the bits have a separate record call. It must run before the setter,
    // while the old bit can still be read.
    p->recordIsRect();
    p->setIsRect(!p->isRect());
    p->recordModified();
    p->setModified(!p->modified());
  });
  round_trip("array added and filled", [&] {
    DBPointArray* a = p->uAddDBPointArray(3);
    for (int i = 0; i < 3; ++i) {
      // The same order applies to points: record index i first, then overwrite it. For i = 2 the
      // new point is 20,-2.
      a->recordAt(i);
      a->setAt(i, 10 * i, -i);
    }
  });
  round_trip("move state", [&] {
    mps->uAddPolygon(p, borders[0], 5, 6);
    mps->uAddPolygon(q, borders[4], 7, 8);
    // Removes the polygon added first while q stays held, so undo has to put a cell back into a
    // list that is not empty.
    mps->uRemovePolygon(p);
  });
  // The mode shows in the snapshot, so it is set before the round trip and becomes part of the
  // state undo must return to. It is put back to 0 before the next case.
  undo_graphics_mode = 2;
  round_trip("move of a polygon", [&] { p->uStartMove(); });
  undo_graphics_mode = 0;
  round_trip("brackets", [&] {
    start_change_polygon_cmd();
    start_simple_ipe_cmd();
    mps->uStartCmd();
  });
}

TEST_F(UndoPolygon, RemovedArrayComesBackWithItsPointsAndId) {
  ZORUndo_recording_active = false;
  DBPointArray* a = p->uAddDBPointArray(4);
  // Every point is different, so a shifted or swapped restore shows: index 3 holds 4,-4, which is
  // why x(3) is expected to be 4 below.
  for (int i = 0; i < 4; ++i) a->setAt(i, i + 1, -(i + 1));
  // Another array stays in the list, so finding the restored one at the head says something about
  // where undo puts it.
  p->uAddDBPointArray(2);
  ZORUndo_recording_active = true;
  const uint32_t id = ptr_to_undo_id(a);
  begin_undoable_command(nullptr);
  p->uRemoveDBPointArray(a);
  finish_undoable_command();
  ASSERT_EQ(undo_last_command(), 0);
  ASSERT_NE(p->_windows, nullptr);
  EXPECT_EQ(ptr_to_undo_id(p->_windows->_vertices), id) << "at the head of the list, under its old id";
  EXPECT_EQ(p->_windows->_vertices->x(3), 4);
  ASSERT_EQ(redo_last_command(), 0);
  // The second undo checks that the redone removal saved the points again, not just the original
  // one.
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_NE(snapshot().find("[" + std::to_string(id) + ": 1,-1 2,-2 3,-3 4,-4]"), std::string::npos);
}

TEST_F(UndoPolygon, RemovingAnArrayNotInTheListRecordsNothing) {
  ZORUndo_recording_active = false;
  DBPointArray* a = q->uAddDBPointArray(2);
  ZORUndo_recording_active = true;
  begin_undoable_command(nullptr);
  // The array belongs to q, so p does not find it in its own list. The call must neither leave a
  // record nor touch q's array.
  p->uRemoveDBPointArray(a);
  EXPECT_EQ(records_on_stack(), 0);
  finish_undoable_command();
  EXPECT_EQ(q->windowCount(), 1);
}

TEST_F(UndoPolygon, DestroyedPolygonComesBackWithItsIdFieldsAndLastBorder) {
  ZORUndo_recording_active = false;
  DBPointArray* a = p->uAddDBPointArray(2);
  a->setAt(1, 3, 4);
  p->setPrev(borders[7]);
  p->setIsRect(true);
  p->setModified(false);
  ZORUndo_recording_active = true;
  const std::string before = snapshot();
  begin_undoable_command(nullptr);
  // The array goes before its polygon, so undo, running backwards, re-makes the polygon first and
  // then has something to hang the array on.
  p->uRemoveDBPointArray(a);
  polygon_typ::destructKeepUnzonedBorders(p);
  finish_undoable_command();
  // The object is gone and the pointer must not be used again; from here on the polygon is reached
  // through pid.
  p = nullptr;
  EXPECT_EQ(undo_object<polygon_typ>(pid), nullptr);
  EXPECT_NE(snapshot().find("gone"), std::string::npos);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(snapshot(), before);
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_EQ(undo_object<polygon_typ>(pid), nullptr);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(UndoPolygon, NewPolygonIsDestroyedOnUndoKeepingItsBorders) {
  ZORUndo_recording_active = false;
  polygon_typ* r = square(900, 900, 10);
  shape_typ* first = r->_firstBorder;
  // Borders without an owner are needed. The links are cut on both sides, here and in the loop
  // below, so that deleting the polygon leaves its borders alive.
  r->_firstBorder = r->_lastBorder = nullptr;
  for (shape_typ* s = first; s; s = s->next) static_cast<PolygonPart*>(s)->wholePolygon = nullptr;
  delete_polygon(r);
  ZORUndo_recording_active = true;
  begin_undoable_command(nullptr);
  polygon_typ* made = new_polygon(nullptr, first, true, true, 0);
  finish_undoable_command();
  const uint32_t id = ptr_to_undo_id(made);
  EXPECT_FALSE(made->modified());
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(undo_object<polygon_typ>(id), nullptr);
  EXPECT_EQ(static_cast<PolygonPart*>(first)->wholePolygon, nullptr);
  ASSERT_EQ(redo_last_command(), 0);
  // Redo builds a new object, so the pointer is fetched again by id before the borders' owner is
  // compared with it.
  made = undo_object<polygon_typ>(id);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->isRect());
  EXPECT_EQ(static_cast<PolygonPart*>(first)->wholePolygon, made);
  // TearDown only knows the ids of p and q, so this polygon has to be deleted here.
  delete_polygon(made);
}

TEST_F(UndoPolygon, RemovingTheOnlyHeldPolygonResetsTheReferencePoint) {
  ZORUndo_recording_active = false;
  // The first polygon held also sets the reference point, here 40,50. Removing it must reset the
  // point to 0,0, and undo must bring back the point as well as the cell.
  mps->uAddPolygon(p, borders[1], 40, 50);
  ZORUndo_recording_active = true;
  begin_undoable_command(nullptr);
  mps->uRemovePolygon(p);
  EXPECT_EQ(mps->x, 0);
  EXPECT_EQ(mps->y, 0);
  mps->uStartCmd();
  // Finishing with no polygon held leaves no menu and returns the mouse to picking objects, as the
  // next two checks show.
  mps->uFinishCmd();
  EXPECT_EQ(gui_current_menu(), nullptr);
  EXPECT_EQ(gui_current_mouse_behavior().entries[0].kind, kPickObjectBehaviour);
  finish_undoable_command();
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(mps->x, 40);
  EXPECT_EQ(mps->y, 50);
  ASSERT_NE(mps->cells, nullptr);
  EXPECT_EQ(mps->cells->border, borders[1]);
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_EQ(mps->count(), 0);
}

}  // namespace
