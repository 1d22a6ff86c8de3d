// The record types of nets, shapes, markers and terminals: for each kind of
// edit, undo gives back exactly what was there before the command and redo
// exactly what was there after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/net.h"
#include "database/units.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_queries.h"
#include "geometry/trapezoid.h"
#include "database/zones/zone.h"
#include "database/markers.h"
#include "database/interactive/move_tool.h"
#include "database/shapes/shape_edit.h"
#include "undo/igr_shapes.h"
#include "database/interactive/polygon.h"
#include "undo/irt_via_sites.h"
#include "gui/draw/view_draw.h"
#include "gui/shell/listvar.h"
#include "database/guide.h"
#include "database/routing/global_state.h"
#include "runtime/ptrset.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "database/ic/host_db.h"
#include "runtime/assertions.h"
#include "runtime/links.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "selection/selection.h"
#include "undo/undo.h"
#include "undo_round_trip.h"
#include "undo/undo_ids.h"
#include "undo/undo_stack.h"

namespace {

// Tests in this suite start with an empty history and two nets, a and b, made in a fresh design.
// TearDown empties the history again while db still exists, because the fixture's members are
// destroyed only after TearDown has run. No record is then left naming an object of a design that
// is gone.
struct UndoRecords : ::testing::Test {
  design_builder db{4};
  net_typ* a = nullptr;
  net_typ* b = nullptr;

  void SetUp() override {
    // stack_holds and newest_dump pick a record's type out of undo_record_types() by its code, so
    // the types are set up before a test can put a record on the stack.
    init_undo_record_types();
    clear_undo_history();
    a = db.net("A");
    b = db.net("B");
  }
  void TearDown() override {
    clear_undo_history();
    // The host link is a global that one test switches on. Resetting it here, and not at the end
    // of that test, covers the case where a failed ASSERT leaves the test early.
    host_db_link_active = false;
  }

  // Runs the edit as one command, then checks that undo restores what the
  // observer saw before and redo what it saw after; answers the text after.
  static std::string round_trip(const std::function<void()>& edit, const std::function<std::string()>& observe) {
    // The shared helper takes the observer first and the edit second, the other way round from
    // this wrapper. When it returns the edit is undone, so the next case of a table starts from
    // the same state and a test that wants the edit in place must redo it.
    return expect_undo_round_trip(observe, edit, false);
  }

  // Whether the dump line of any record on the stack holds the text.
  static bool stack_holds(const std::string& text) {
    // The walk takes in the records of older commands and those an undo has left for redo, so a
    // match says only that such a record is somewhere on the stack. newest_dump is the stricter
    // check.
    for (void* r = undo_stack_first(); r; r = undo_stack_next(r)) {
      const undo_record_type& t = undo_record_types()[undo_record_code(r)];
      if (!t.print) continue;
      // A fresh capture for each record keeps the texts apart, so a match can't come from the end
      // of one dump line joined to the start of the next.
      output_capture out;
      t.print(stdout, r);
      if (out.out().find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The dump line of the newest record.
  static std::string newest_dump() {
    // An empty stack gives an empty text. The newest record must be of a type with a printer,
    // since the call below is made without the test that stack_holds has.
    void* r = undo_stack_first();
    if (!r) return "";
    const undo_record_type& t = undo_record_types()[undo_record_code(r)];
    output_capture out;
    t.print(stdout, r);
    return out.out();
  }
};

// The special nets in name order (a re-created net joins the list's end).
std::string special_nets_text() {
  // The undo id is part of the text, so a net that comes back under another id counts as a
  // difference. A fixed, assigned net KEEP with id 12 reads "KEEP f1 u0 id12;", and a net without
  // a name starts with the blank before the f.
  std::vector<std::string> lines;
  for (net_typ* n = first_special_net(); n; n = n->next) {
    char b[120];
    std::snprintf(b, sizeof b, "%s f%d u%d id%u;", n->name ? n->name : "", n->fixed() ? 1 : 0,
                  (n->flags & net_flags::kUnassigned) ? 1 : 0, ptr_to_undo_id(n));
    lines.push_back(b);
  }
  std::sort(lines.begin(), lines.end());
  std::string s;
  for (auto& l : lines) s += l;
  return s;
}

// -- nets ------------------------------------------------------------------------------

TEST_F(UndoRecords, NetRecordsRoundTrip) {
  struct net_case {
    const char* name;
    std::function<void()> edit;
  };
  // The cases run in order on the same design, and each is left undone, so none of them sees the
  // nets another one made or deleted. The two deletion cases need the nets OLD and sp_net900,
  // which are made below the table before the loop runs.
  const std::vector<net_case> cases = {
      {"keepout added", [&] { irtu_SetNetKeepoutAdded(a, true); }},
      {"keepout cleared", [&] { irtu_SetNetKeepoutAdded(b, false); }},
      {"special net", [&] { irtu_CreateSpecialNet("KEEP", true, false, 0); }},
      {"unnamed special net", [&] { irtu_CreateSpecialNet(nullptr, false, true, 0); }},
      {"unassigned net", [&] { irtu_CreateUnassignedNet(0, true, 0); }},
      {"numbered unassigned net", [&] { irtu_CreateUnassignedNet(77, false, 0); }},
      {"special net deleted",
       [&] {
         // The net is looked up when the edit runs, because it does not exist yet when the table
         // is built. Returning right after the deletion also keeps the loop from reading the next
         // pointer of a net that was just deleted.
         for (net_typ* n = first_special_net(); n; n = n->next)
           if (n->name && std::string(n->name) == "OLD") return irtu_DeleteSpecialNet(n, 0);
       }},
      {"unassigned net deleted",
       [&] {
         // An unassigned net takes its name from its number, so number 900 gives sp_net900.
         for (net_typ* n = first_special_net(); n; n = n->next)
           if (n->name && std::string(n->name) == "sp_net900") return irtu_DeleteUnassignedNet(n, 0);
       }},
  };
  // Net b gets the mark directly, before any command. Without it "keepout cleared" would find
  // nothing to clear, and the text after the edit would equal the text before it.
  b->flags2 |= net_flags::kKeepoutAdded;
  begin_undoable_command(nullptr);
  irtu_CreateSpecialNet("OLD", true, true, 0);
  irtu_CreateUnassignedNet(900, true, 0);
  finish_undoable_command();
  // Dropping the command that made OLD and sp_net900 leaves the edit of the current case as the
  // one thing an undo can reach.
  clear_undo_history();
  auto observe = [&] {
    return std::to_string(a->flags2 & net_flags::kKeepoutAdded) + "/" +
           std::to_string(b->flags2 & net_flags::kKeepoutAdded) + " " + special_nets_text();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = observe();
    const std::string after = round_trip(c.edit, observe);
    // An edit that did nothing would pass the undo and redo comparison without proving anything,
    // so each case must also change what the observer sees.
    EXPECT_NE(after, before);
  }
}

// Design nets made and deleted come back as the same records, in their
// place in the net list and found by name; a pin joins a net and leaves it.
TEST_F(UndoRecords, DesignNetsComeAndGoAsTheSameRecordsInTheirPlace) {
  net_typ* c = db.net("C");
  image_typ* image = db.image("I");
  db.image_pin(image, "1", 0, 0, db.smd_pad("P", 10));
  place_typ* u = db.component("U", image, 100, 100);
  term_typ* pin = db.pin(u, "1");
  // The id is taken while b is still untouched. After b has been deleted, restored and deleted
  // once more by the redo, the same id must lead to the same address, which is checked at the end
  // of the test.
  const uint32_t b_id = ptr_to_undo_id(b);
  auto observe = [&] {
    std::string s;
    // The list order is kept in the text, not sorted, because the place in the list is part of
    // what must come back. A net that find_net doesn't return under its own name gets "(unfound)",
    // so the list and the name lookup are checked against each other.
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      s += std::string(n->name) + (find_net(n->name) == n ? "" : "(unfound)") + " ";
    s += "| pin on " + std::string(pin->pnet ? net_name(pin->pnet) : "-");
    // A pin's membership is held in two places, its own net pointer and the net's chain of
    // terminals. "pin on C listed" needs both; a pin with the pointer set but missing from the
    // chain would give "pin on C".
    for (const term_typ* t = c->first_term; t; t = t->pterm) s += t == pin ? " listed" : "";
    return s;
  };
  struct net_case {
    const char* name;
    std::function<void()> edit;
    const char* after;
  };
  // Each expected text starts again from A, B and C, since the case before it was undone. A new
  // net goes to the end of the list. Deleting the first and the middle net covers both ways of
  // unlinking: moving the list's head, and joining a net's two neighbours.
  const std::vector<net_case> cases = {
      {"made", [] { irtu_create_net("NEW"); }, "A B C NEW | pin on -"},
      {"middle one deleted", [&] { irtu_delete_net(b); }, "A C | pin on -"},
      {"first one deleted", [&] { irtu_delete_net(a); }, "B C | pin on -"},
      {"pin added", [&] { irtu_add_term_to_net(pin, c); }, "A B C | pin on C listed"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(round_trip(k.edit, observe), k.after);
  }
  // A name that exists is found, not made again, and records nothing.
  begin_undoable_command(nullptr);
  EXPECT_EQ(irtu_create_net("B"), b);
  finish_undoable_command();
  EXPECT_EQ(undo_object<net_typ>(b_id), b);
  EXPECT_EQ(observe(), "A B C | pin on -");
}

// Three commands build up: the net is made, its mark is cleared, the net is deleted. Undoing the
// last makes a new net object, and undoing the second must then find that object through the id
// its record holds.
TEST_F(UndoRecords, UnassignedNetComesBackUnderItsIdForOlderRecords) {
  begin_undoable_command(nullptr);
  net_typ* n = irtu_CreateUnassignedNet(0, false, 0);
  finish_undoable_command();
  const uint32_t id = ptr_to_undo_id(n);
  const std::string name = n->name;
  // The mark is set without a record, so the command below has a set mark to clear and its record
  // holds "set" as the old value.
  n->flags2 |= net_flags::kKeepoutAdded;
  begin_undoable_command(nullptr);
  irtu_SetNetKeepoutAdded(n, false);  // an older record that names the net
  finish_undoable_command();
  begin_undoable_command(nullptr);
  irtu_DeleteUnassignedNet(n, 0);
  finish_undoable_command();
  EXPECT_EQ(undo_id_to_ptr(id), nullptr);
  // The net was asked for with number 0, so the test doesn't assume which number it got. It reads
  // it from the name: substr(6) drops the six letters of "sp_net", and sp_net5 would give
  // oldSpecialNetId=5.
  EXPECT_EQ(newest_dump(), "oldUndoId=" + std::to_string(id) + ",oldSpecialNetId=" + name.substr(6) + ",fixed=FALSE\n");
  ASSERT_EQ(undo_last_command(), 0);
  // From here on n must not be used, since it points at the deleted object. The net is reached
  // through the id instead.
  auto* back = undo_object<net_typ>(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back->name), name);
  EXPECT_TRUE(back->flags & net_flags::kUnassigned);
  // The mark was already cleared when the net was deleted, so the net must come back without it.
  // The next undo then sets it again.
  EXPECT_FALSE(back->flags2 & net_flags::kKeepoutAdded);
  ASSERT_EQ(undo_last_command(), 0);  // finds the re-created net
  EXPECT_TRUE(back->flags2 & net_flags::kKeepoutAdded);
}

TEST_F(UndoRecords, DeletingANetThatIsNotSpecialIsRefused) {
  const int alarms = assertion_count;
  output_capture out;
  begin_undoable_command(nullptr);
  irtu_DeleteSpecialNet(a, 0);
  irtu_DeleteUnassignedNet(a, 0);
  build_super_now(nullptr);
  finish_undoable_command();
  // One alarm is expected from each of the three calls: the two refused deletions, as a is an
  // ordinary design net, and the rebuild asked for without a net. Measuring against the count at
  // the start keeps alarms from earlier tests out of it.
  EXPECT_EQ(assertion_count, alarms + 3);
  EXPECT_EQ(undo_stack_record_count(), 0);
  EXPECT_EQ(net_typ::firstNet() == a || net_typ::firstNet() == b, true);
}

TEST_F(UndoRecords, DeferredSuperRebuildRunsAfterTheUndoneEdits) {
  term_typ* p = design_builder::point(a, XYZ, 0, 0);
  term_typ* q = design_builder::point(a, XYZ, 100, 0);
  db.connection(a, p, q);
  begin_undoable_command(nullptr);
  // Undo goes through a command's records from the newest to the oldest and redo the other way.
  // The request at the start of the command is therefore met last on undo, and build_super_now at
  // its end is met last on redo, so either way the rebuild follows the edits.
  irtu_BuildSuperOnUndo(a);
  irtu_SetNetKeepoutAdded(a, true);
  build_super_now(a);
  finish_undoable_command();
  EXPECT_TRUE(a->flags & net_flags::kSuperValid);
  // The valid bit is cleared by hand before the undo and again before the redo. If it is set
  // afterwards, the rebuild must have run, as it can't be left over from the command itself.
  a->flags &= ~net_flags::kSuperValid;
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_TRUE(a->flags & net_flags::kSuperValid);  // rebuilt when undone
  a->flags &= ~net_flags::kSuperValid;
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_TRUE(a->flags & net_flags::kSuperValid);  // and when redone
}

TEST_F(UndoRecords, GuiListRefreshRunsOnceAfterAllEditsAreUndone) {
  // The list callback captures nothing and reaches its data through these two statics. Their
  // initializers run only the first time the test is entered, so both are set again below for this
  // run's net.
  static std::vector<std::string>* seen = new std::vector<std::string>;
  static net_typ* watched = nullptr;
  watched = a;
  seen->clear();
  gui_register_list("keepout", [](const char*) {
    seen->push_back((watched->flags2 & net_flags::kKeepoutAdded) ? "marked" : "clear");
  });
  begin_undoable_command(nullptr);
  // The request stands before the edits and its counterpart irtu_UpdGUIListvarNow(1) after them,
  // so that one comes last on undo and the other last on redo.
  irtu_UpdGUIListvarOnUndo(1);
  irtu_UpdGUIListvarOnUndo(5);  // no list of that number
  // Setting the mark directly gives the first setter below an old value of "marked". The command
  // then clears and sets it, so it ends with the same value it began with.
  a->flags2 |= net_flags::kKeepoutAdded;
  irtu_SetNetKeepoutAdded(a, false);
  irtu_SetNetKeepoutAdded(a, true);
  irtu_UpdGUIListvarNow(5);
  irtu_UpdGUIListvarNow(1);
  finish_undoable_command();
  // The setters and the direct refresh have already called the callback while the command ran, so
  // the list is emptied to count only what the undo causes.
  seen->clear();
  const int ioports = gui_listvar_update_count("ioport_in_net");
  ASSERT_EQ(undo_last_command(), 0);
  // Two refreshes by the undone setters, then the deferred one with the
  // mark already restored.
  ASSERT_EQ(seen->size(), 3u);
  // Undoing the second setter pushes "clear", undoing the first pushes "marked", and the deferred
  // refresh pushes "marked" again. A deferred refresh that ran too early would change the order or
  // the last entry.
  EXPECT_EQ(seen->back(), "marked");
  // Number 5 names no list, so its request must not end up refreshing another one, here the IO
  // port list.
  EXPECT_EQ(gui_listvar_update_count("ioport_in_net"), ioports);
  seen->clear();
  ASSERT_EQ(redo_last_command(), 0);
  // Redo gives three entries as well: "clear" from the first setter, "marked" from the second, and
  // "marked" from the refresh at the command's end.
  ASSERT_EQ(seen->size(), 3u);
  EXPECT_EQ(seen->back(), "marked");
  // The registration outlasts the test. Left in place, a refresh in a later test would still call
  // the lambda, which would read watched, a net of a design that no longer exists.
  gui_register_list("keepout", nullptr);
}

TEST_F(UndoRecords, UndoAfterAWriteBackNeverClearsAChangedMark) {
  host_db_link_active = true;
  // Net a gets its mark without a record and b gets it through a recorded command below. Only for
  // b does the history hold a step that would clear the mark again on undo.
  a->flags |= net_flags::kChanged;
  b->flags &= ~net_flags::kChanged;
  begin_undoable_command(nullptr);
  set_object_flag_undoable(b, 1, 0);
  finish_undoable_command();
  begin_undoable_command(nullptr);
  // Both nets are marked at this point, so two are written back, and the marks are cleared as part
  // of this second command.
  EXPECT_EQ(host_db_write_back(), 2);
  finish_undoable_command();
  EXPECT_FALSE(a->flags & net_flags::kChanged);
  EXPECT_FALSE(b->flags & net_flags::kChanged);
  ASSERT_EQ(undo_last_command(), 0);  // the write-back: both marks come back
  EXPECT_TRUE(a->flags & net_flags::kChanged);
  EXPECT_TRUE(b->flags & net_flags::kChanged);
  ASSERT_EQ(undo_last_command(), 0);  // the mark set before the write-back stays
  EXPECT_TRUE(b->flags & net_flags::kChanged);
  // The step that would have cleared b's mark is now on the stack as a record that does nothing.
  EXPECT_TRUE(stack_holds("NOP=1"));
  // A no-op record changes nothing either way.
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_TRUE(b->flags & net_flags::kChanged);
}

TEST_F(UndoRecords, ChangedMarkIsNotRecordedWithoutTheHostLink) {
  begin_undoable_command(nullptr);
  set_object_flag_undoable(a, 1, 0);
  finish_undoable_command();
  // The flag itself is still set. Without the link only the record is left out, so the test has to
  // take the flag off by hand at its end.
  EXPECT_TRUE(a->flags & net_flags::kChanged);
  EXPECT_EQ(undo_stack_record_count(), 0);
  a->flags &= ~net_flags::kChanged;
}

// -- shapes ----------------------------------------------------------------------------

// Every field a deletion record must bring back.
std::string shape_fields(const shape_typ* s) {
  // A missing shape also gives a text, so an observer can include a shape that is not made yet or
  // that an undo has just removed.
  if (!s) return "none";
  char b[400];
  std::snprintf(b, sizeof b,
                "k%d box(%d,%d,%d,%d) pt(%d,%d) sz(%d,%d) d%d z%d-%d dir%d obj%d zoned%d ext%d/%d ps%d st%d len%d part%d "
                "gp%d udg%d marks%x ko%d hid%d",
                s->shapeKind(), s->xlo, s->ylo, s->xhi, s->yhi, s->xpt, s->ypt, s->xsize, s->ysize, s->diameter, s->zlo,
                s->zhi, s->dir(), s->objKind(), s->zoned(), s->leadExt(), s->trailExt(), s->polygonShape(),
                s->polygonStart(), s->lengthen(), s->isPolygonPart(), s->isGPath(), s->userDefinedGPath(),
                s->check_marks, s->keepoutStart(), s->hidden());
  std::string text = b;
  // The polygon is compared by address, which works because the tests keep the polygon alive while
  // its pieces are deleted and restored. The test for a polygon piece must come first, since only
  // then is the cast to PolygonPart valid.
  if (s->isPolygonPart()) {
    std::snprintf(b, sizeof b, " polygon %p", static_cast<void*>(static_cast<const PolygonPart*>(s)->wholePolygon));
    text += b;
  }
  if (s->isGPath()) {
    auto* g = static_cast<const gpath_typ*>(s);
    std::snprintf(b, sizeof b, " span%d-%d delta%d", g->gzLo(), g->gzHi(), g->delta());
    text += b;
  }
  // Many different triangles and trapezoids fit the same box, so the corners are listed as well.
  // Otherwise a record that lost the slanted sides would go unnoticed.
  if (s->shapeKind() == TRIANGLE || s->shapeKind() == TRAPEZOID) {
    corner_point e[4];
    triangle_vertices(s, e[0], e[1], e[2], e[3]);
    for (auto& p : e) text += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  }
  // The marker is reached from the shape embedded in it, so the embedded bit is tested before that
  // step. The two objects and the two connectivity marks belong to the deletion record's duties
  // too, and are therefore in the text.
  if (s->objKind() == OBJ_PENALTY && s->stateBit(shape_state::kEmbedded)) {
    auto* m = static_cast<clearance_penalty*>(penalty_marker::of(const_cast<shape_typ*>(s)));
    std::snprintf(b, sizeof b, " refs%p,%p m%x", m->object1, m->object2,
                  s->state & (shape_state::kConnectivityMark20 | shape_state::kConnectivityMark21));
    text += b;
  }
  return text;
}

// How many times a zone search over the shape's box meets it.
int times_zoned(shape_typ* s) {
  // Counting shows more than a yes or no: 0 means the shape is not in the index, and 2 that a
  // restore or a move entered it a second time. The search must be released once it has run.
  int n = 0;
  ZoneSearch* z = zone_search_box(s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, 0, 0);
  while (shape_typ* f = z->next()) n += f == s;
  z->release();
  return n;
}

// This fixture adds a board with a zone index and one polygon that the piece shapes of several
// cases point to.
struct UndoShapes : UndoRecords {
  polygon_typ* polygon = nullptr;
  void SetUp() override {
    UndoRecords::SetUp();
    design_builder::zone_test_board();
    polygon = new_polygon(nullptr, plain_border_edge(PATH, OBJ_KEEPOUT, 0, 0, 500, 0, 1, 1, 0, true), false, false, 0);
  }
  void TearDown() override {
    igr_set_active(false);
    // The history is emptied before the polygon is deleted, because records of deleted pieces may
    // still name it. Switching the igr mode off first covers a test that a failed ASSERT ended in
    // the middle of a case.
    UndoRecords::TearDown();
    delete_polygon(polygon);
  }
};

TEST_F(UndoShapes, DeletedShapesComeBackEqualUnderTheirIds) {
  // A case builds one shape and states whether that shape ends up in the zone index. That flag is
  // checked after the build and then handed to the deletion. igr switches the mode on for the
  // whole case, from the build to the cleanup.
  struct shape_case {
    const char* name;
    std::function<shape_typ*()> make;
    bool zone;
    bool igr = false;
  };
  const std::vector<shape_case> cases = {
      {"path with a lead extension",
       [] {
         shape_typ* s = create_path_shape(nullptr, OBJ_NONE, 100, 100, 900, 100, 20, 0, 2);
         s->setLengthen(true);
         zone_add_shape(s);
         s->setStartExtension(37, true);
         return s;
       },
       true},
      {"path with both extensions, unzoned",
       [] {
         shape_typ* s = create_path_shape(nullptr, OBJ_NONE, 100, 100, 100, 700, 20, 0, 1);
         // The two extensions differ in sign and size, so a record that dropped the sign or
         // swapped the ends would show up in the text.
         s->setStartExtension(-2, true);
         s->setEndExtension(55, true);
         return s;
       },
       false},
      {"path border piece of a polygon",
       [this] {
         PolygonPart* p = plain_border_edge(PATH, OBJ_KEEPOUT, 500, 0, 500, 400, 1, 1, 6, false);
         p->setPolygon(polygon);
         p->setLengthen(true);
         return static_cast<shape_typ*>(p);
       },
       false},
      {"circle",
       [] {
         shape_typ* s = irtu_create_shape_copy(300, 300, 40, 1, 3, false, 0);
         zone_add_shape(s);
         return s;
       },
       true},
      {"rectangle",
       [] {
         shape_typ* s = create_rect_shape(nullptr, OBJ_NONE, 10, 20, 110, 220, 2, 3);
         s->setPolygonShape(true);
         return s;
       },
       false},
      {"rectangle piece of a polygon",
       [this] {
         PolygonPart* p = polygon_part_rect(nullptr, OBJ_NONE, 0, 0, 200, 100, 1, 1);
         p->setPolygon(polygon);
         p->setPolygonShape(true);
         p->setPolygonStart(true);
         zone_add_shape(p);
         return static_cast<shape_typ*>(p);
       },
       true},
      {"polygon border edge",
       [this] {
         PolygonPart* p = plain_border_edge(POLYGON, OBJ_KEEPOUT, 0, 400, 0, 0, 2, 2, 0, true);
         p->setPolygon(polygon);
         return static_cast<shape_typ*>(p);
       },
       false},
      {"trapezoid piece",
       [this] {
         shape_typ* s = make_trapezoid_shape(nullptr, OBJ_KEEPOUT, {0, 0}, {0, 100}, {200, 20}, {200, 80}, 1, 1, true);
         // The cast is valid because the last argument above asked for a polygon piece. The plain
         // triangle further down passes false there and is never cast.
         static_cast<PolygonPart*>(s)->setPolygon(polygon);
         s->setPolygonShape(true);
         return s;
       },
       false},
      // The first piece of a polygon: only its start bit tells so.
      {"trapezoid piece starting its polygon",
       [this] {
         shape_typ* s = make_trapezoid_shape(nullptr, OBJ_KEEPOUT, {0, 0}, {0, 100}, {200, 20}, {200, 80}, 1, 1, true);
         static_cast<PolygonPart*>(s)->setPolygon(polygon);
         s->setPolygonStart(true);
         return s;
       },
       false},
      {"triangle",
       [] {
         // The triangle is given as a trapezoid whose right side has shrunk to a point, so (100,0)
         // is passed twice.
         return make_trapezoid_shape(nullptr, OBJ_KEEPOUT, {0, 0}, {0, 100}, {100, 0}, {100, 0}, 2, 2, false);
       },
       false},
      {"penalty marker",
       [this] {
         clearance_penalty* m = make_clearance_penalty(DIR_N, 12, 2, 2, 40, 50, 60, 70, a, b);
         m->shape.setCheckMarks(5);
         // The marker gets different values for its check marks and its connectivity mark, and two
         // different nets as its objects, so values that were lost or swapped on the way back
         // would change the text.
         m->shape.state |= shape_state::kConnectivityMark21;
         zone_add_shape(&m->shape);
         return &m->shape;
       },
       true},
      {"global-path rectangle",
       [] { return create_gpath_rect_shape(0, 0, 400, 100, 0, 0, 400, 100, 2, DIR_E, 30, true, 1, 3, 9, 0); }, false},
      {"edited global path",
       [] { return create_edit_gpath_shape(0, 0, 0, 500, 25, true, 3, DIR_N, true, 4, 0); }, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    igr_set_active(c.igr);
    shape_typ* s = c.make();
    // Building the shape may itself have left records. With the history empty, the undo below can
    // only reach the deletion.
    clear_undo_history();
    ASSERT_EQ(s->zoned(), c.zone);
    const std::string before = shape_fields(s);
    // The deletion frees the shape, and the restored one may lie at another address. The id is
    // what links the two, which is why back is fetched again after each undo.
    const uint32_t id = ptr_to_undo_id(s);
    begin_undoable_command(nullptr);
    irtu_DeleteGPathShape(s, c.zone, 0);
    finish_undoable_command();
    EXPECT_EQ(undo_id_to_ptr(id), nullptr);
    ASSERT_EQ(undo_last_command(), 0);
    shape_typ* back = undo_object<shape_typ>(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(shape_fields(back), before);
    if (c.zone) {
      EXPECT_EQ(times_zoned(back), 1);
    }
    // The second round matters because the redo deletes the restored shape, not the first one.
    // What it saves for the next undo must be just as complete.
    ASSERT_EQ(redo_last_command(), 0);
    EXPECT_EQ(undo_id_to_ptr(id), nullptr);
    ASSERT_EQ(undo_last_command(), 0);
    back = undo_object<shape_typ>(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(shape_fields(back), before);
    // The cleanup goes from the outside in: first the records that may name the shape, then its
    // entry in the zone index, then the shape itself.
    clear_undo_history();
    if (back->zoned()) unzone_shape(back);
    delete_shape(back);
    igr_set_active(false);
  }
}

TEST_F(UndoShapes, ShapeOfAnUnsupportedKindIsDeletedWithoutARecord) {
  shape_typ* s = create_path_shape(nullptr, OBJ_NONE, 0, 0, 100, 0, 10, 0, 1);
  // The shape is built as a path and then relabelled as an arc, a kind the deletion has no record
  // for. It is still deleted, as the unresolved id below shows, but no undo can bring it back.
  s->setShapeKind(ARC);
  const uint32_t id = ptr_to_undo_id(s);
  begin_undoable_command(nullptr);
  irtu_DeleteGPathShape(s, false, 0);
  finish_undoable_command();
  EXPECT_EQ(undo_stack_record_count(), 0);
  EXPECT_EQ(undo_id_to_ptr(id), nullptr);
}

TEST_F(UndoShapes, CreationZoningAndRectangleChangesRoundTrip) {
  // The interactive tools keep a rectangle's corner in its first point.
  shape_typ* rect = create_rect_shape(nullptr, OBJ_NONE, 0, 0, 100, 50, 1, 1);
  modify_rectangle_shape(rect, 0, 0, 100, 50, 1, 1);
  shape_typ* zoned = create_rect_shape(nullptr, OBJ_NONE, 500, 500, 600, 600, 1, 1);
  zone_add_shape(zoned);
  struct edit_case {
    const char* name;
    std::function<void()> edit;
  };
  // The id stays 0 until the last case runs. The observer then gives "none" before the edit, the
  // new shape's fields after it, and "none" again after the undo, when the id no longer leads to a
  // shape.
  uint32_t made = 0;
  const std::vector<edit_case> cases = {
      {"rectangle changed", [&] { modify_rectangle_shape(rect, 10, 20, 300, 40, 2, 3); }},
      {"zoned", [&] { irtu_ZoneAddShape(rect); }},
      {"unzoned", [&] { irtu_UnzoneShape(zoned); }},
      {"created unzoned", [&] { made = ptr_to_undo_id(irtu_CreateShape(0, 0, 0, 300, 10, false, 2, 0, 0)); }},
  };
  auto observe = [&] {
    return shape_fields(rect) + " | " + shape_fields(zoned) + " | " + shape_fields(undo_object<shape_typ>(made));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = observe();
    EXPECT_NE(round_trip(c.edit, observe), before);
  }
  // Zoning a zoned shape records nothing.
  clear_undo_history();
  begin_undoable_command(nullptr);
  irtu_ZoneAddShape(zoned);
  finish_undoable_command();
  EXPECT_EQ(undo_stack_record_count(), 0);
  clear_undo_history();
  // Only this rectangle is still in the zone index. The zoning of rect was undone with its case,
  // and so was the unzoning of this one.
  unzone_shape(zoned);
  delete_shape(rect);
  delete_shape(zoned);
}

// -- chains, attributes, moves and markers --------------------------------------------------

std::string chain_text(const shape_typ* first) {
  std::string s;
  // The arrow is written only between two shapes, so a chain cut in the middle differs from a
  // whole one even if no field of a shape has changed.
  for (const shape_typ* f = first; f; f = f->next) s += shape_fields(f) + (f->next ? " -> " : "");
  return s;
}

TEST_F(UndoShapes, ChainAttributeAndMoveEditsRoundTrip) {
  shape_typ* p1 = create_path_shape(nullptr, OBJ_NONE, 0, 0, 100, 0, 10, 0, 1);
  shape_typ* p2 = create_path_shape(nullptr, OBJ_NONE, 100, 0, 100, 200, 10, 0, 1);
  shape_typ* p3 = create_path_shape(nullptr, OBJ_NONE, 100, 200, 300, 200, 10, 0, 1);
  // The three paths form one connected line, (0,0) to (100,0) to (100,200) to (300,200), which
  // gives the split and the reversal a real chain to work on.
  p1->next = p2, p2->next = p3;
  p1->setStartExtension(21, true);
  p2->setDir(DIR_E);  // a stale direction that the update corrects
  shape_typ* rect = create_rect_shape(nullptr, OBJ_NONE, 100, 100, 300, 150, 2, 2);
  zone_add_shape(rect);
  shape_typ* corner_rect = create_rect_shape(nullptr, OBJ_NONE, 0, 0, 40, 10, 1, 1);
  modify_rectangle_shape(corner_rect, 0, 0, 40, 10, 1, 1);
  shape_typ* trap = make_trapezoid_shape(nullptr, OBJ_KEEPOUT, {0, 0}, {0, 100}, {200, 20}, {200, 80}, 1, 1, false);
  shape_typ* circle = irtu_create_shape_copy(500, 500, 30, 1, 2, false, 0);
  zone_add_shape(circle);
  clear_undo_history();
  auto observe = [&] {
    // The chain is read from both of its ends. Split after p1, the first text shows p1 alone;
    // reversed, the first text again ends at p1 while the one from p3 shows all three shapes. The
    // ids at the end cover the move tool's two pointers.
    return chain_text(p1) + " || " + chain_text(p3) + " || " + shape_fields(rect) + " || " + shape_fields(corner_rect) + " || " +
           shape_fields(trap) + " || " + shape_fields(circle) + " || moves " +
           std::to_string(ptr_to_undo_id(move_shape())) + "/" + std::to_string(ptr_to_undo_id(extend_move_shape()));
  };
  struct edit_case {
    const char* name;
    std::function<void()> edit;
  };
  const std::vector<edit_case> cases = {
      {"split after the first", [&] { irtu_SplitShapeListAfter(p1); }},
      {"reversed", [&] { irtu_InvertShapePath(p1); }},
      {"kind changed", [&] { set_shape_kind_undoable(p2, POLYGON); }},
      {"polygon flags", [&] { set_polygon_flags_undoable(p3, 3); }},
      {"layers of a zoned shape", [&] { set_shape_layers_rezone(rect, 1, 3); }},
      {"direction from the points", [&] { update_shape_direction(p2); }},
      {"keepout start", [&] { irtu_SetShapeKeepoutStart(rect, true); }},
      {"hidden", [&] { hide_shape(circle); }},
      {"extension", [&] { p3->setEndExtension(33, true); }},
      {"rectangle turned about a point, turn first",
       [&] { UMoveRectangle(rect, 15, -5, 90.0, 0, true, 200, 125); }},
      {"rectangle mirrored and turned, mirror first",
       [&] { UMoveRectangle(corner_rect, 7, 3, 270.0, 1, false, 5, 5); }},
      {"trapezoid mirrored and turned",
       [&] { UMoveTrapezoid(trap, 10, 20, 90.0, 2, true, 100, 50); }},
      {"path positioned", [&] { UPositionPath(p3, 100, 200, 100, 600); }},
      {"circle positioned", [&] { UPositionCircle(circle, 900, 100); }},
      {"move tool shapes",
       [&] {
         // Both pointers are set in one command, so a single undo must restore the two of them.
         set_move_shape(rect);
         set_extend_move_shape(p2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = observe();
    const std::string after = round_trip(c.edit, observe);
    EXPECT_NE(after, before);
  }
  // The layer change and the moves take a zoned shape out of the index and enter it again. After
  // all those edits and their undos exactly one entry may remain, at the restored place.
  EXPECT_EQ(times_zoned(rect), 1);
  EXPECT_EQ(times_zoned(circle), 1);
  clear_undo_history();
  // The move tool's pointers are kept outside the fixture, so they are emptied before the shapes
  // they could name are deleted.
  set_move_shape(nullptr);
  set_extend_move_shape(nullptr);
  unzone_shape(rect);
  unzone_shape(circle);
  // Each case was undone, so p1 is the head of the whole chain again and deleting from it takes p2
  // and p3 as well.
  delete_shape_chain(p1, false);
  for (shape_typ* s : {rect, corner_rect, trap, circle}) delete_shape(s);
}

TEST_F(UndoShapes, UndoingATurnedMoveTurnsBackAboutTheMovedPoint) {
  shape_typ* r = create_rect_shape(nullptr, OBJ_NONE, 100, 0, 200, 40, 1, 1);
  begin_undoable_command(nullptr);
  // A quarter turn about the origin takes (x,y) to (-y,x), so the box (100,0,200,40) becomes
  // (-40,100,0,200). The shift by (10,20) then gives (-30,120,10,220), of which the check below
  // compares the first 20 characters of the text.
  UMoveRectangle(r, 10, 20, 90.0, 0, true, 0, 0);
  finish_undoable_command();
  // Turned a quarter about the origin, then moved.
  EXPECT_EQ(shape_fields(r).substr(0, 20), "k3 box(-30,120,10,22");
  EXPECT_EQ(newest_dump(), "_shape_id=" + std::to_string(ptr_to_undo_id(r)) +
                               ", _dx=10, _dy=20, _rotate=90.000000, _mirror=0x0, _ref=(0,0), _rotate1st=1\n");
  ASSERT_EQ(undo_last_command(), 0);
  // The record now describes the opposite move. Its reference is the old one, (0,0), shifted by
  // (10,20), and the flag for turning first is reversed. In figures: turning (-30,120,10,220) back
  // about (10,20) gives (110,20,210,60), and the shift by (-10,-20) gives (100,0,200,40).
  EXPECT_EQ(newest_dump(), "_shape_id=" + std::to_string(ptr_to_undo_id(r)) +
                               ", _dx=-10, _dy=-20, _rotate=-90.000000, _mirror=0x0, _ref=(10,20), _rotate1st=0\n");
  EXPECT_EQ(r->xlo, 100);
  EXPECT_EQ(r->yhi, 40);
  clear_undo_history();
  delete_shape(r);
}

TEST_F(UndoShapes, HidingAHiddenShapeAndRejoiningAJoinedChainChangeNothing) {
  shape_typ* s = create_path_shape(nullptr, OBJ_NONE, 0, 0, 100, 0, 10, 0, 1);
  shape_typ* t = create_path_shape(nullptr, OBJ_NONE, 100, 0, 100, 50, 10, 0, 1);
  shape_typ* u = create_path_shape(nullptr, OBJ_NONE, 100, 50, 0, 50, 10, 0, 1);
  // The hidden mark is set directly, so hide_shape meets a shape that is already hidden and has
  // nothing to record.
  s->setHidden(true);
  s->next = t;
  begin_undoable_command(nullptr);
  hide_shape(s);
  irtu_rejoin_shape_list(s, u);  // would cut t off
  finish_undoable_command();
  EXPECT_EQ(undo_stack_record_count(), 0);
  EXPECT_EQ(s->next, t);
  delete_shape_chain(s, false);
  // u was never joined to the chain, so deleting the chain from s does not reach it.
  delete_shape(u);
}

TEST_F(UndoShapes, DeletedMarkerComesBackWithItsShapesAndNewTexts) {
  begin_undoable_command(nullptr);
  marker_typ* m = irtu_CreateMarker("rule7", "too close", 0);
  shape_typ* s1 = irtu_create_shape_copy_2(0, 0, 50, 50, 0, 0, 50, 50, 1, 1, true, 0);
  shape_typ* s2 = irtu_CreateShape(0, 0, 100, 0, 4, true, 1, 0, 0);
  irtu_ResetMarkerObject(s1, m);
  irtu_ResetMarkerObject(s2, m);
  // The marker keeps only a pointer to its first shape. The second one hangs on the first, and
  // each shape names the marker as its owner, so the marker is complete only with all of these
  // calls.
  irtu_link_shapes(s1, s2);
  irtu_ResetMarkerShapePtr(m, s1);
  finish_undoable_command();
  const uint32_t id = ptr_to_undo_id(m);
  auto observe = [] {
    std::string text;
    for (marker_typ* k = first_marker(); k; k = k->next) {
      text += std::string(k->rule_id) + "/" + k->info + " id" + std::to_string(ptr_to_undo_id(k)) + ": ";
      for (shape_typ* s = k->shape; s; s = s->next)
        text += shape_fields(s) + (s->p_object == k ? " own" : " foreign") + " id" + std::to_string(ptr_to_undo_id(s)) +
                "; ";
    }
    return text;
  };
  const std::string before = observe();
  // Only the address is kept for a later comparison; the text behind it is not read. The
  // comparison is sound because the deletion record still holds the old text then, so a new copy
  // can't have been given the same address.
  const char* old_rule = m->rule_id;
  begin_undoable_command(nullptr);
  irtu_DeleteMarker(m, 0);
  finish_undoable_command();
  EXPECT_EQ(first_marker(), nullptr);
  EXPECT_TRUE(marker_list_changed());
  {
    // Nothing of the marker is left in the zone index.
    ZoneSearch* z = zone_search_box(-10, -10, 110, 60, 1, 0, 0);
    int found = 0;
    while (z->next()) ++found;
    z->release();
    EXPECT_EQ(found, 0);
  }
  EXPECT_TRUE(stack_holds("ruleID=rule7, info=too close"));
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(observe(), before);
  marker_typ* back = undo_object<marker_typ>(id);
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back->rule_id, old_rule);  // a new copy; the record still owns its own
  // A second round of redo and undo checks that the record still has its texts after they have
  // been used once.
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_EQ(first_marker(), nullptr);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(observe(), before);
  // Undoing the creation takes everything away; discarding the history
  // frees the texts the deletion records hold (LeakSanitizer watches).
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(first_marker(), nullptr);
  clear_undo_history();
  reset_marker_flags();
}

TEST_F(UndoShapes, GlobalMarkerListHeadRoundTrips) {
  // The record is given the address of this pointer so that undo can write to it. Being static, it
  // can also be read by the observer, which captures nothing.
  static penalty_marker* head = nullptr;
  clearance_penalty* m1 = make_clearance_penalty(DIR_N, 5, 1, 1, 0, 0, 10, 10, nullptr, nullptr);
  clearance_penalty* m2 = make_clearance_penalty(DIR_N, 5, 1, 1, 20, 0, 30, 10, nullptr, nullptr);
  head = m1;
  round_trip([&] { irtu_SetGlobalShapePtr(&head, m2); },
             [] { return std::to_string(reinterpret_cast<uintptr_t>(head)); });
  EXPECT_EQ(head, m1);
  // The record names both markers and the head, so the history is emptied first, then the head is
  // cleared, and only then are the markers freed through their embedded shapes.
  clear_undo_history();
  head = nullptr;
  delete_shape(&m1->shape);
  delete_shape(&m2->shape);
}

// -- terminals and via sites ------------------------------------------------------------------

// A net's terminals in a fixed order (a re-created terminal joins the chain
// at its head).
std::string terms_text(net_typ* n) {
  // The undo ids are in the text, so a terminal that is made again must also get its old id back.
  // The fill pin is added at the end, as an id or as 0 when the net has none.
  std::vector<std::string> lines;
  for (term_typ* t = n->first_term; t; t = t->pterm) {
    char b[160];
    std::snprintf(b, sizeof b, " [%d %d,%d %d-%d%s%s id%u]", t->node(), t->x, t->y, t->zlo, t->zhi,
                  (t->flags2 & term_flags2::kPort) ? " port" : "", (t->flags2 & term_flags2::kWireTerm) ? " wire" : "",
                  ptr_to_undo_id(t));
    lines.push_back(b);
  }
  std::sort(lines.begin(), lines.end());
  std::string s = std::string(n->name) + ":";
  for (auto& l : lines) s += l;
  s += " fill" + std::to_string(n->fill_pin ? ptr_to_undo_id(n->fill_pin) : 0);
  return s;
}

TEST_F(UndoRecords, TerminalCreationsAndDeletionsRoundTrip) {
  // The cases hold these two pointers by reference, so a deletion case works on the terminal that
  // the loop below found last, not on the one that existed when the table was built.
  term_typ* old_wire_term = nullptr;
  term_typ* old_keepout = nullptr;
  begin_undoable_command(nullptr);
  old_wire_term = irtu_CreateWireTerminal(b, 70, 80, 1, 3, true, 0);
  old_keepout = irtu_CreateKeepoutTerminal(b, 5, 6, 2, 2, 0);
  irtu_CreateFillPin(b, 0);
  finish_undoable_command();
  clear_undo_history();
  struct term_case {
    const char* name;
    std::function<void()> edit;
  };
  const std::vector<term_case> cases = {
      {"wire terminal", [&] { irtu_CreateWireTerminal(a, 10, 20, 1, 2, false, 0); }},
      {"wire terminal with an IO port", [&] { irtu_CreateWireTerminal(a, 30, 40, 2, 4, true, 0); }},
      {"wire terminal deleted", [&] { irtu_DeleteWireTerminal(old_wire_term, 0); }},
      {"keepout terminal", [&] { irtu_CreateKeepoutTerminal(a, 50, 60, 1, 4, 0); }},
      {"keepout terminal deleted", [&] { irtu_DeleteKeepoutTerminal(old_keepout, 0); }},
      {"fill pin", [&] { irtu_CreateFillPin(a, 0); }},
      {"fill pin deleted", [&] { irtu_DeleteFillPin(b, 0); }},
  };
  // The global count of fill pins is observed together with the nets, because making and deleting
  // a pin must keep the count in step with the net's pointer, on undo and redo too.
  auto observe = [&] { return terms_text(a) + " | " + terms_text(b) + " | pins " + std::to_string(fill_pin_count); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = observe();
    EXPECT_NE(round_trip(c.edit, observe), before);
    // The terminals a deletion took are back: find them again for later cases.
    for (term_typ* t = b->first_term; t; t = t->pterm) {
      // An undone deletion leaves a new terminal object, so the old pointers are stale. The
      // terminals are recognised by what they are: the wire terminal by its flag, the keepout one
      // by its AREA node.
      if (t->flags2 & term_flags2::kWireTerm) old_wire_term = t;
      if (t->node() == AREA) old_keepout = t;
    }
  }
}

TEST_F(UndoRecords, KeepoutTerminalWithoutANetComesAndGoes) {
  begin_undoable_command(nullptr);
  // Without a net the terminal is on no net's chain, so the undo id is the test's only way to find
  // it again after the redo.
  term_typ* t = irtu_CreateKeepoutTerminal(nullptr, 1, 2, 1, 1, 0);
  finish_undoable_command();
  const uint32_t id = ptr_to_undo_id(t);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(undo_id_to_ptr(id), nullptr);
  ASSERT_EQ(redo_last_command(), 0);
  auto* back = undo_object<term_typ>(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->node(), AREA);
  EXPECT_EQ(back->x, 1);
  ASSERT_EQ(undo_last_command(), 0);  // and freed again (LeakSanitizer watches)
}

TEST_F(UndoRecords, ViaSitesRoundTripAndTwinsAreNotAdded) {
  padstack_typ* pad = db.through_pad("v", 8);
  auto observe = [] {
    std::string s;
    for (via_site_typ* v = first_via_site(); v; v = v->next)
      s += "(" + std::to_string(v->via_x) + "," + std::to_string(v->bend_x) + "," + std::to_string(v->legal) + ")";
    return s;
  };
  round_trip([&] { create_via_site(10, 20, 30, 40, pad, 90, 2, true, false); }, observe);
  begin_undoable_command(nullptr);
  // The round trip above ended with the site undone, so it is made again here. The second site
  // then becomes the head of the list, which the two refusals below depend on.
  create_via_site(10, 20, 30, 40, pad, 90, 2, true, false);
  create_via_site(50, 60, 70, 80, pad, 0, 1, false, true);
  finish_undoable_command();
  clear_undo_history();
  begin_undoable_command(nullptr);
  // The points and the two flags at the end match an existing site, while the pad, the angle and
  // the number after it differ. That is enough for a twin, so these three don't take part in the
  // comparison.
  EXPECT_EQ(create_via_site(50, 60, 70, 80, nullptr, 45, 3, false, true), nullptr);  // a twin
  EXPECT_FALSE(delete_via_site(10, 20, 30, 40, pad, 90, 2, true, false));          // not the head
  finish_undoable_command();
  EXPECT_EQ(undo_stack_record_count(), 0);
  // The site at (50,60) was made last and is the head of the list, so this deletion is accepted
  // where the one for (10,20) was refused.
  round_trip([&] { delete_via_site(50, 60, 70, 80, pad, 0, 1, false, true); }, observe);
  begin_undoable_command(nullptr);
  create_via_site(1, 2, 3, 4, pad, 0, 1, false, false);
  finish_undoable_command();
  EXPECT_EQ(newest_dump().substr(0, 41), "via=(1,2), bend=(3,4), not legal, not rea");
  clear_undo_history();
  clear_via_sites();
}

TEST_F(UndoRecords, TerminalFieldsDumpTheRotationWholeWhenNearlyWhole) {
  term_typ* t = design_builder::point(a, VIA, 0, 0);
  // The comma belongs to the expected text. "rotate=90," fails to match if the dump writes
  // decimals such as 90.00, while 90.5 must keep its two decimals.
  const std::vector<std::pair<double, std::string>> cases = {{90.0000004, "rotate=90,"}, {90.5, "rotate=90.50,"}};
  for (const auto& [rotation, text] : cases) {
    term_fields f = term_fields_of(t);
    f.rotation = rotation;
    irtu_SetTermFieldsTo(t, f);  // outside a command: not recorded
    begin_undoable_command(nullptr);
    // The record holds the fields the terminal has at this moment, so the rotation has to be in
    // place before the command begins.
    irtu_SetTermFields(t);
    finish_undoable_command();
    EXPECT_NE(newest_dump().find(text), std::string::npos) << newest_dump();
    clear_undo_history();
  }
}

TEST_F(UndoRecords, RemovingAWiresOnlyShapeComesBackWithTheWiresLayer) {
  term_typ* p = design_builder::point(a, XYZ, 0, 0);
  term_typ* q = design_builder::point(a, XYZ, 400, 0);
  wire_typ* w = db.wire(a, p, q, 3, 12, {{0, 0}, {400, 0}});
  ASSERT_NE(w->shape, nullptr);
  ASSERT_EQ(w->shape->next, nullptr);
  shape_typ* only = w->shape;
  // The observer may read the shape at every stage because the removal only detaches it from the
  // wire and hands it back without freeing it.
  auto observe = [&] {
    return std::to_string(w->layer) + " " + std::to_string(w->width) + " " + (w->shape == only ? "same" : "other") +
           (only->p_object == w ? " owned" : " loose");
  };
  shape_typ* removed = nullptr;
  round_trip([&] { removed = irtu_RemoveFirstShapeOfWire(w); }, observe);
  EXPECT_EQ(removed, only);
  EXPECT_EQ(w->layer, 3);
}

// A deleted wire comes back with the fixed mark it had: a fixed wire stays
// out of the router's rip-up after undo, an unfixed one is not frozen by a
// mark left on a reused record.
TEST_F(UndoRecords, DeletedWireComesBackWithItsOwnFixedMark) {
  int row = 0;
  // The rows alternate so that the unfixed wire is made after a fixed one has been deleted, which
  // is when a leftover mark would show. Each row uses its own net, so the text holds just that
  // row's wire.
  for (const bool fixed : {true, false, true}) {
    net_typ* n = db.net(("F" + std::to_string(row++)).c_str());
    term_typ* p = design_builder::point(n, XYZ, 0, 0);
    term_typ* q = design_builder::point(n, XYZ, 400, 0);
    wire_typ* w = db.wire(n, p, q, 1, 10, {{0, 0}, {400, 0}});
    w->setProtectedMark(fixed);
    auto observe = [&] {
      std::string s;
      for (const wire_typ* x = n->first_wire; x; x = x->next_in_net)
        if (x->state() != WIRE_DELETED) s += std::string(x->fixed() ? "fixed" : "unfixed") + ";";
      // A deleted wire may still be on the net's chain in the deleted state. Skipping it is what
      // makes the expected text after the edit empty.
      return s;
    };
    EXPECT_EQ(round_trip([&] { irtu_delete_wire(w, nullptr, true, true, 0); }, observe), "");
    EXPECT_EQ(observe(), fixed ? "fixed;" : "unfixed;");
  }
}

// A terminal's keepout shapes taken off and deleted come back with their own
// owner kind, in the zone index of that kind, where checks look for them.
TEST_F(UndoShapes, TerminalShapesComeBackWithTheirOwnKindAndZoneIndex) {
  struct kind_case {
    const char* name;
    bool circle;
    int kind;
  };
  const std::vector<kind_case> cases = {
      {"keepout rectangle", false, OBJ_KEEPOUT},
      {"keepout circle", true, OBJ_KEEPOUT},
      {"placement keepout rectangle", false, OBJ_PLACE_KEEPOUT},
      {"via keepout circle", true, OBJ_VIA_KEEPOUT},
      {"terminal's own rectangle", false, OBJ_TERM},
  };
  for (const kind_case& c : cases) {
    SCOPED_TRACE(c.name);
    begin_undoable_command(nullptr);
    term_typ* t = irtu_CreateKeepoutTerminal(a, 300, 300, 1, 1, 0);
    finish_undoable_command();
    shape_typ* s = c.circle ? irtu_create_shape_copy(300, 300, 80, 1, 1, false, 0)
                            : create_rect_shape(nullptr, OBJ_NONE, 250, 250, 350, 350, 1, 1);
    // The shape is made without an owner kind, so the owner is set before the shape goes into the
    // zone index. The search below asks for the owner's kind and would miss a shape that was
    // entered under another one.
    set_shape_owner(s, t, c.kind);
    s->next = t->shape;
    t->shape = s;
    zone_add_shape(s);
    clear_undo_history();
    auto observe = [&] {
      std::string text;
      for (shape_typ* f = t->shape; f; f = f->next) {
        int found = 0;
        // The search is limited to the case's kind. A shape restored with the right kind but
        // entered under the wrong one would read "found 0".
        ZoneSearch* z = zone_search_box(f->xlo, f->ylo, f->xhi, f->yhi, f->zlo, 0, c.kind);
        while (shape_typ* g = z->next()) found += g == f;
        z->release();
        text += "kind " + std::to_string(f->objKind()) + " found " + std::to_string(found) + ";";
      }
      return text;
    };
    // This check before the edit shows that the shape is found to begin with, and that the
    // terminal has no other shape that would add to the text.
    EXPECT_EQ(observe(), "kind " + std::to_string(c.kind) + " found 1;");
    expect_undo_round_trip(observe, [&] { irtu_remove_term_shapes(t, nullptr); });
    // Each call takes the first shape off the terminal, so the loop ends when the chain is empty.
    // The shape is then taken out of the zone index before it is deleted.
    while (t->shape) {
      shape_typ* f = irtu_RemoveFirstShapeOfTerm(t);
      unzone_shape(f);
      delete_shape(f);
    }
    clear_undo_history();
  }
}

// -- selection ----------------------------------------------------------------------------------

TEST_F(UndoRecords, SelectionRecordsOnlyRealChangesAndDumpTheirFlag) {
  term_typ* p = design_builder::point(a, XYZ, 0, 0);
  term_typ* q = design_builder::point(a, XYZ, 400, 0);
  wire_typ* w = db.wire(a, p, q, 1, 10, {{0, 0}, {400, 0}});
  auto observe = [&] {
    return std::string(w->isSelected() ? "w" : "-") + (p->isSelected() ? "p" : "-") +
           ((a->flags & net_flags::kSelected) ? "n" : "-");
  };
  // The rows come in pairs, and each leaves its edit made, so an "unselect" row starts from what
  // the "select" row before it left behind. Reordering the rows would break the first comparison.
  struct row {
    const char* what;
    std::function<void()> edit;
    // The text is a print format whose %u is replaced by the undo id of the object the row works
    // on.
    const char* dump;  // of the newest record
  };
  const row rows[] = {
      {"select wire", [&] { irtu_SelectWire(w, false); }, "wire_id=%u, update=no\n"},
      {"unselect wire", [&] { irtu_UnselectWire(w, true); }, "wire_id=%u, update=yes\n"},
      {"select term", [&] { irtu_SelectTerm(p, true); }, "term_id=%u, update=yes\n"},
      {"unselect term", [&] { irtu_UnselectTerm(p, false); }, "term_id=%u, update=no\n"},
      {"select net", [&] { irtu_SelectNet(a); }, "net_id=%u\n"},
      {"unselect net", [&] { irtu_UnselectNet(a); }, "net_id=%u\n"},
  };
  for (const row& r : rows) {
    const std::string before = observe();
    begin_undoable_command(nullptr);
    r.edit();
    finish_undoable_command();
    EXPECT_NE(observe(), before) << r.what;
    // The object is chosen by the word in the row's name: "wire" gives the wire, "term" the
    // terminal, anything else the net.
    const void* object = std::string(r.what).find("wire") != std::string::npos ? static_cast<const void*>(w)
                         : std::string(r.what).find("term") != std::string::npos ? static_cast<const void*>(p)
                                                                                 : static_cast<const void*>(a);
    char expected[64];
    std::snprintf(expected, sizeof expected, r.dump, ptr_to_undo_id(object));
    EXPECT_EQ(newest_dump(), expected) << r.what;
    // The same edit again changes nothing and records nothing.
    clear_undo_history();
    begin_undoable_command(nullptr);
    r.edit();
    finish_undoable_command();
    EXPECT_EQ(undo_stack_first(), nullptr) << r.what;
    // Undo of the newer empty command leaves the selection alone.
    undo_last_command();
    EXPECT_NE(observe(), before) << r.what;
    // With the earlier state back, the edit round-trips.
    begin_undoable_command(nullptr);
    // The name has to begin with "select". Searching for the word anywhere would match the
    // "unselect" rows too, since it is part of their names.
    if (std::string(r.what).rfind("select", 0) == 0) {
      if (r.what == std::string("select wire")) irtu_UnselectWire(w, false);
      else if (r.what == std::string("select term")) irtu_UnselectTerm(p, false);
      else irtu_UnselectNet(a);
    } else {
      if (r.what == std::string("unselect wire")) irtu_SelectWire(w, false);
      else if (r.what == std::string("unselect term")) irtu_SelectTerm(p, false);
      else irtu_SelectNet(a);
    }
    finish_undoable_command();
    // The opposite edit above has brought back the state from before the row, so here the edit is
    // a real change again and can be undone and redone.
    round_trip(r.edit, observe);
    ASSERT_EQ(redo_last_command(), 0);  // leave the edit made for the next row
    clear_undo_history();
  }
}

TEST_F(UndoRecords, UndoingASelectionRedrawsOnlyWhenRecordedWithUpdate) {
  term_typ* p = design_builder::point(a, XYZ, 0, 0);
  term_typ* q = design_builder::point(a, XYZ, 400, 0);
  wire_typ* w = db.wire(a, p, q, 1, 10, {{0, 0}, {400, 0}});
  struct row {
    bool wire;
    bool update;
  };
  for (const row r : {row{true, false}, row{true, true}, row{false, false}, row{false, true}}) {
    clear_undo_history();
    // The selection marks are reset directly, without records, so each row starts unselected and
    // the undo can reach nothing but the row's own command.
    w->setSelectedMark(false);
    p->setSelectedFlag(false);
    begin_undoable_command(nullptr);
    r.wire ? irtu_SelectWire(w, r.update) : irtu_SelectTerm(p, r.update);
    finish_undoable_command();
    // The count is taken after the command has finished, so a redraw made by the selecting itself
    // is not mistaken for one made by the undo.
    const long long draws = view_draw_count();
    ASSERT_EQ(undo_last_command(), 0);
    EXPECT_FALSE(r.wire ? w->isSelected() : p->isSelected());
    // The check works both ways: a row recorded with update must redraw on undo, and one recorded
    // without it must not.
    EXPECT_EQ(view_draw_count() > draws, r.update) << (r.wire ? "wire" : "term") << " update " << r.update;
  }
}

TEST_F(UndoRecords, WholeMarksByteComesBackWithTheProtectedMark) {
  term_typ* p = design_builder::point(a, XYZ, 0, 0);
  term_typ* q = design_builder::point(a, XYZ, 400, 0);
  wire_typ* w = db.wire(a, p, q, 1, 10, {{0, 0}, {400, 0}});
  // Selecting writes the whole byte, so it drops these two marks as well. Only a record that keeps
  // the complete old byte can give them back, and a record of the selected bit alone would fail
  // here.
  w->marks = static_cast<uint8_t>(wire_marks::kProtected | wire_marks::kGuideWire);
  const uint8_t old_marks = w->marks;
  auto observe = [&] { return std::to_string(w->marks); };
  round_trip([&] { irtu_SetWireSelect(w, wire_marks::kSelected); }, observe);
  EXPECT_EQ(w->marks, old_marks);
  EXPECT_TRUE(w->fixed());
  begin_undoable_command(nullptr);
  irtu_SetWireSelect(w, wire_marks::kSelected);
  finish_undoable_command();
  char expected[64];
  std::snprintf(expected, sizeof expected, "pwire_id=%u, select=%d\n", ptr_to_undo_id(w), old_marks);
  EXPECT_EQ(newest_dump(), expected);
  EXPECT_FALSE(w->fixed());
}

TEST_F(UndoRecords, LastNetAndLastComponentRoundTrip) {
  // The starting net is set without a record, so both round trips below have A as the state to
  // return to, once from another net and once from none.
  last_selected_net = a;
  auto observe = [&] { return std::string(net_name(last_selected_net)); };
  round_trip([&] { irtu_SetLastNet(b); }, observe);
  round_trip([&] { irtu_SetLastNet(nullptr); }, observe);
  char expected[64];
  begin_undoable_command(nullptr);
  irtu_SetLastNet(b);
  finish_undoable_command();
  std::snprintf(expected, sizeof expected, "old_net_id = %u (A)\n", ptr_to_undo_id(a));
  EXPECT_EQ(newest_dump(), expected);
  // The last net and the last component are kept outside the fixture. They are cleared at the end
  // so that they don't point into a design that is gone.
  last_selected_net = nullptr;

  image_typ* image = db.image("IMG");
  db.image_pin(image, "1", 0, 0, db.through_pad("p", 5));
  place_typ* u1 = db.component("U1", image, 0, 0);
  place_typ* u2 = db.component("U2", image, 1000, 0);
  set_last_component_raw(u1);
  auto last_place = [&] { return std::string(get_last_component() ? get_last_component()->pname : "-"); };
  round_trip([&] { irtu_SetLastPlace(u2); }, last_place);
  round_trip([&] { irtu_SetLastPlace(nullptr); }, last_place);
  begin_undoable_command(nullptr);
  irtu_SetLastPlace(u2);
  finish_undoable_command();
  std::snprintf(expected, sizeof expected, "old_place_id = %u\n", ptr_to_undo_id(u1));
  EXPECT_EQ(newest_dump(), expected);
  set_last_component_raw(nullptr);
}


// The GUI state that selection changes: an item mark of a GUI list and a GUI
// variable, each taken back and made again; the variable's record owns its
// copy of the old text.
TEST_F(UndoRecords, GuiListMarksAndVariablesRoundTrip) {
  gui_listvar_clear_attributes();
  const int index = 3;
  // The text gives the number of marked items and whether item 3 is among them, so marking the
  // wrong item, "1" without "3 marked", is told apart from marking the right one.
  auto marks = [] {
    return std::to_string(gui_listvar_attribute_count("net", "select")) +
           (gui_listvar_has_attribute("net", "select", 3) ? " 3 marked" : "");
  };
  EXPECT_EQ(round_trip([&] { irtu_GuiListvarAddSelectIndices("net", "select", &index, 1); }, marks), "1 3 marked");
  // The round trip has taken the mark off again, so it is set once more to give the removal
  // something to remove.
  irtu_GuiListvarAddSelectIndices("net", "select", &index, 1);
  EXPECT_EQ(round_trip([&] { irtu_GuiListvarRemoveSelectIndices("net", "select", &index, 1); }, marks), "0");
  begin_undoable_command(nullptr);
  irtu_GuiListvarRemoveSelectIndices("net", "select", &index, 1);
  finish_undoable_command();
  EXPECT_EQ(newest_dump(), "list_name=net, view_name=select, selections=3, num_selections=1\n");
  gui_listvar_clear_attributes();

  auto variable = [] {
    // The getter hands over a text the caller must free, so it is copied into a string before it
    // is released.
    char* text = gui_get_variable_string("undo_test_var", 1);
    std::string v = text ? text : "(none)";
    free_string(text);
    return v;
  };
  gui_set_variable("undo_test_var", "first", nullptr, 2);
  EXPECT_EQ(round_trip([&] { irtu_GuiSetVariable("undo_test_var", "second", nullptr, 2); }, variable), "second");
  begin_undoable_command(nullptr);
  irtu_GuiSetVariable("undo_test_var", "third", nullptr, 2);
  finish_undoable_command();
  // The old value is "first" and not "second", because the round trip above put the variable back
  // before this command ran.
  EXPECT_EQ(newest_dump(), "variable_name=undo_test_var, old_value=first, default_value=NULL, context=2\n");
}

// Global routing's records whose objects exist already: a wire's guide, the
// members of a pointer set and the count of extra global tiles.
TEST_F(UndoRecords, GlobalRoutingRecordsOfExistingObjectsRoundTrip) {
  term_typ* t1 = design_builder::point(a, XYZ, 0, 0);
  term_typ* t2 = design_builder::point(a, XYZ, 100, 0);
  wire_typ* w = db.connection(a, t1, t2);
  guide_typ* g = add_guide(a, t1, t2);
  // The guide is taken off the wire so that the round trip starts from "none", whatever add_guide
  // may have set.
  w->guide = nullptr;
  auto guide_of = [&] { return std::string(w->guide == g ? "guide" : w->guide ? "other" : "none"); };
  EXPECT_EQ(round_trip([&] { irtu_SetGuide(w, g); }, guide_of), "guide");

  ptrset set;
  int member = 0;
  auto holds = [&] { return std::string(set.contains(&member) ? "in" : "out"); };
  EXPECT_EQ(round_trip([&] { EXPECT_TRUE(ptrset_insert_undoable(&set, &member)); }, holds), "in");
  // The undone insertion left the set without the member, so it is put in directly for the removal
  // to have an effect.
  set.insert(&member);
  EXPECT_EQ(round_trip([&] { EXPECT_TRUE(ptrset_remove_undoable(&set, &member)); }, holds), "out");
  // A member already in the set is no change.
  EXPECT_FALSE(ptrset_insert_undoable(&set, &member));
  set.remove(&member);

  global_extra_gtiles_needed = 2;
  auto count = [] { return std::to_string(global_extra_gtiles_needed); };
  EXPECT_EQ(round_trip([&] { irtu_SetGlobalExtraGtilesNeeded(7); }, count), "7");
  global_extra_gtiles_needed = 0;
  w->guide = nullptr;
}

}  // namespace

namespace {

// A route or clean command records the whole wiring before and after its
// passes, which take wires up and make others without records.  Undo makes
// the old wires again as new objects: they must come back with what the
// passes read on them, not only their shapes and ends: the links between a
// shielded wire and its shield, the router's marks, and the global path of
// a connection, whose old rectangles the passes may have freed.
TEST_F(UndoRecords, WholeWiringRecordsGiveWiresBackTheirLinksMarksAndGlobalPaths) {
  net_typ* s = db.net("S");
  term_typ* s1 = design_builder::point(s, XYZ, 0, 0);
  term_typ* s2 = design_builder::point(s, XYZ, 1000, 0);
  term_typ* g1 = design_builder::point(a, XYZ, 0, 100);
  term_typ* g2 = design_builder::point(a, XYZ, 1000, 100);
  term_typ* c1 = design_builder::point(b, XYZ, 0, 500);
  term_typ* c2 = design_builder::point(b, XYZ, 1000, 900);
  wire_typ* inner = db.wire(s, s1, s2, 1, 10, {{0, 0}, {1000, 0}});
  wire_typ* loop = db.wire(a, g1, g2, 1, 10, {{0, 100}, {1000, 100}});
  inner->setShieldKind(InnerWire);
  loop->setShieldKind(ShieldLoop);
  // The two wires point at each other, so a restore has to remake both wires before either link
  // can lead to a new object.
  inner->shield_list = new_link_to(loop);
  loop->shield_list = new_link_to(inner);
  inner->path_marks = wire_path_marks::kTieDown;
  inner->route_marks = wire_attempt_bits::kTrouble;
  wire_typ* open = db.connection(b, c1, c2);
  open->route_marks = wire_attempt_bits::kGlobalRoute;
  gpath_typ* leg2 = create_path_gpath(&b->gpath_list, OBJ_WIRE, 500, 500, 500, 900, 40, 0, 1);
  // The second leg is made first, and the legs are then joined in path order: (0,500) to (500,500)
  // to (500,900). Both also belong to the net's own list, which is why the edit below has to empty
  // that list as well.
  gpath_typ* leg1 = create_path_gpath(&b->gpath_list, OBJ_WIRE, 0, 500, 500, 500, 40, 0, 1);
  leg1->setNext(leg2);
  open->gpaths = leg1;

  auto observe = [&] {
    std::vector<std::string> lines;
    for (net_typ* n : {s, a, b})
      for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (w->state() == WIRE_DELETED) continue;
        char line[160];
        // The lines hold no addresses or ids, because restored wires are new objects. A wire is
        // told by its net and its ends, a shield link by the net of the wire it leads to.
        std::snprintf(line, sizeof line, "%s %d,%d-%d,%d kind%d pm%x rm%x links:", n->name, w->from->x, w->from->y,
                      w->to->x, w->to->y, static_cast<int>(w->shieldKind()), w->path_marks, w->route_marks);
        std::string text = line;
        for (const link_typ* l = w->shield_list; l; l = l->next)
          text += std::string(" ") + static_cast<const wire_typ*>(l->item)->net()->name;
        text += " gpath:";
        for (const gpath_typ* g = w->gpaths; g; g = g->nextGPath())
          text += " " + std::to_string(g->xpt) + "," + std::to_string(g->ypt) + ">" + std::to_string(g->xsize) + "," +
                  std::to_string(g->ysize);
        lines.push_back(text);
      }
    // Wires made again may join their net's chain in another order, which is not what this test
    // checks.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  };
  const std::string before = observe();
  // These two checks make sure the observer really sees the shield link and both legs at the
  // start. If it missed them, the texts before and after undo would agree without proving
  // anything.
  ASSERT_NE(before.find("links: A"), std::string::npos);
  ASSERT_NE(before.find("gpath: 0,500>500,500 500,500>500,900"), std::string::npos);

  // As the passes do: every wire taken up unrecorded, the connection's old
  // rectangles freed, one new wire made.
  const std::string after = expect_undo_round_trip(observe, [&] {
    // This must run while the wires, their links and the path rectangles still exist, since it is
    // the only record of them. What follows is hidden from the history until recording resumes.
    record_all_wiring_as_deleted();
    suspend_undo_recording();
    // The wire and the net let go of the rectangles before these are freed, so neither is left
    // with a pointer to freed memory when the wire itself is deleted.
    open->gpaths = nullptr;
    b->gpath_list = nullptr;
    delete_gpath(leg1);
    delete_gpath(leg2);
    for (wire_typ* w : {inner, loop, open}) {
      // The links are taken off before the wire goes. Otherwise its partner would still have a
      // link to a deleted wire when its own turn comes.
      irtu_detach_shields_from_wire(w);
      delete_wire(w, true);
    }
    db.wire(s, s1, s2, 1, 10, {{0, 0}, {0, 50}, {1000, 50}, {1000, 0}});
    resume_undo_recording();
    // The new wiring is recorded only after recording has been switched on again. This second
    // record is what redo uses, as the first one is what undo uses.
    record_all_wiring_as_made();
  });
  // After the edit only the new wire of S is left. It has no shield kind, marks, links or path, so
  // nothing of the old wires has been carried over to it.
  EXPECT_EQ(after, "S 0,0-1000,0 kind0 pm0 rm0 links: gpath:\n");
}

}  // namespace
