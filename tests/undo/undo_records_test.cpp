// The record types of nets, shapes, markers and terminals: for each kind of
// edit, undo gives back exactly what was there before the command and redo
// exactly what was there after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "gui/shell/listvar.h"
#include "ic/devgen/host_db.h"
#include "runtime/assertions.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"
#include "undo/undo_stack.h"

namespace {

struct UndoRecords : ::testing::Test {
  design_builder db{4};
  net_typ* a = nullptr;
  net_typ* b = nullptr;

  void SetUp() override {
    init_undo_record_types();
    clear_undo_history();
    a = db.net("A");
    b = db.net("B");
  }
  void TearDown() override {
    clear_undo_history();
    host_db_link_active = false;
  }

  // Runs the edit as one command, then checks that undo restores what the
  // observer saw before and redo what it saw after; answers the text after.
  static std::string round_trip(const std::function<void()>& edit, const std::function<std::string()>& observe) {
    const std::string before = observe();
    begin_undoable_command(nullptr);
    edit();
    finish_undoable_command();
    const std::string after = observe();
    EXPECT_EQ(undo_last_command(), 0);
    EXPECT_EQ(observe(), before) << "after undo";
    EXPECT_EQ(redo_last_command(), 0);
    EXPECT_EQ(observe(), after) << "after redo";
    EXPECT_EQ(undo_last_command(), 0);
    EXPECT_EQ(observe(), before) << "after a second undo";
    return after;
  }

  // Whether the dump line of any record on the stack holds the text.
  static bool stack_holds(const std::string& text) {
    for (void* r = undo_stack_first(); r; r = undo_stack_next(r)) {
      const undo_record_type& t = undo_record_types()[undo_record_code(r)];
      if (!t.print) continue;
      output_capture out;
      t.print(stdout, r);
      if (out.out().find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The dump line of the newest record.
  static std::string newest_dump() {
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
  const std::vector<net_case> cases = {
      {"keepout added", [&] { irtu_SetNetKeepoutAdded(a, true); }},
      {"keepout cleared", [&] { irtu_SetNetKeepoutAdded(b, false); }},
      {"special net", [&] { irtu_CreateSpecialNet("KEEP", true, false, 0); }},
      {"unnamed special net", [&] { irtu_CreateSpecialNet(nullptr, false, true, 0); }},
      {"unassigned net", [&] { irtu_CreateUnassignedNet(0, true, 0); }},
      {"numbered unassigned net", [&] { irtu_CreateUnassignedNet(77, false, 0); }},
      {"special net deleted",
       [&] {
         for (net_typ* n = first_special_net(); n; n = n->next)
           if (n->name && std::string(n->name) == "OLD") return irtu_DeleteSpecialNet(n, 0);
       }},
      {"unassigned net deleted",
       [&] {
         for (net_typ* n = first_special_net(); n; n = n->next)
           if (n->name && std::string(n->name) == "sp_net900") return irtu_DeleteUnassignedNet(n, 0);
       }},
  };
  b->flags2 |= net_flags::kKeepoutAdded;
  begin_undoable_command(nullptr);
  irtu_CreateSpecialNet("OLD", true, true, 0);
  irtu_CreateUnassignedNet(900, true, 0);
  finish_undoable_command();
  clear_undo_history();
  auto observe = [&] {
    return std::to_string(a->flags2 & net_flags::kKeepoutAdded) + "/" +
           std::to_string(b->flags2 & net_flags::kKeepoutAdded) + " " + special_nets_text();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = observe();
    const std::string after = round_trip(c.edit, observe);
    EXPECT_NE(after, before);
  }
}

TEST_F(UndoRecords, UnassignedNetComesBackUnderItsIdForOlderRecords) {
  begin_undoable_command(nullptr);
  net_typ* n = irtu_CreateUnassignedNet(0, false, 0);
  finish_undoable_command();
  const uint32_t id = ptr_to_undo_id(n);
  const std::string name = n->name;
  n->flags2 |= net_flags::kKeepoutAdded;
  begin_undoable_command(nullptr);
  irtu_SetNetKeepoutAdded(n, false);  // an older record that names the net
  finish_undoable_command();
  begin_undoable_command(nullptr);
  irtu_DeleteUnassignedNet(n, 0);
  finish_undoable_command();
  EXPECT_EQ(undo_id_to_ptr(id), nullptr);
  EXPECT_EQ(newest_dump(), "oldUndoId=" + std::to_string(id) + ",oldSpecialNetId=" + name.substr(6) + ",fixed=FALSE\n");
  ASSERT_EQ(undo_last_command(), 0);
  auto* back = undo_object<net_typ>(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back->name), name);
  EXPECT_TRUE(back->flags & net_flags::kUnassigned);
  EXPECT_FALSE(back->flags2 & net_flags::kKeepoutAdded);
  ASSERT_EQ(undo_last_command(), 0);  // finds the re-created net
  EXPECT_TRUE(back->flags2 & net_flags::kKeepoutAdded);
}

TEST_F(UndoRecords, DeletingANetThatIsNotSpecialIsRefused) {
  const int alarms = internal_alarm_count();
  output_capture out;
  begin_undoable_command(nullptr);
  irtu_DeleteSpecialNet(a, 0);
  irtu_DeleteUnassignedNet(a, 0);
  build_super_now(nullptr);
  finish_undoable_command();
  EXPECT_EQ(internal_alarm_count(), alarms + 3);
  EXPECT_EQ(undo_stack_record_count(), 0);
  EXPECT_EQ(net_typ::firstNet() == a || net_typ::firstNet() == b, true);
}

TEST_F(UndoRecords, DeferredSuperRebuildRunsAfterTheUndoneEdits) {
  term_typ* p = design_builder::point(a, XYZ, 0, 0);
  term_typ* q = design_builder::point(a, XYZ, 100, 0);
  db.connection(a, p, q);
  begin_undoable_command(nullptr);
  irtu_BuildSuperOnUndo(a);
  irtu_SetNetKeepoutAdded(a, true);
  build_super_now(a);
  finish_undoable_command();
  EXPECT_TRUE(a->flags & net_flags::kSuperValid);
  a->flags &= ~net_flags::kSuperValid;
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_TRUE(a->flags & net_flags::kSuperValid);  // rebuilt when undone
  a->flags &= ~net_flags::kSuperValid;
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_TRUE(a->flags & net_flags::kSuperValid);  // and when redone
}

TEST_F(UndoRecords, GuiListRefreshRunsOnceAfterAllEditsAreUndone) {
  static std::vector<std::string>* seen = new std::vector<std::string>;
  static net_typ* watched = nullptr;
  watched = a;
  seen->clear();
  gui_register_list("keepout", [](const char*) {
    seen->push_back((watched->flags2 & net_flags::kKeepoutAdded) ? "marked" : "clear");
  });
  begin_undoable_command(nullptr);
  irtu_UpdGUIListvarOnUndo(1);
  irtu_UpdGUIListvarOnUndo(5);  // no list of that number
  a->flags2 |= net_flags::kKeepoutAdded;
  irtu_SetNetKeepoutAdded(a, false);
  irtu_SetNetKeepoutAdded(a, true);
  irtu_UpdGUIListvarNow(5);
  irtu_UpdGUIListvarNow(1);
  finish_undoable_command();
  seen->clear();
  const int ioports = gui_listvar_update_count("ioport_in_net");
  ASSERT_EQ(undo_last_command(), 0);
  // Two refreshes by the undone setters, then the deferred one with the
  // mark already restored.
  ASSERT_EQ(seen->size(), 3u);
  EXPECT_EQ(seen->back(), "marked");
  EXPECT_EQ(gui_listvar_update_count("ioport_in_net"), ioports);
  seen->clear();
  ASSERT_EQ(redo_last_command(), 0);
  ASSERT_EQ(seen->size(), 3u);
  EXPECT_EQ(seen->back(), "marked");
  gui_register_list("keepout", nullptr);
}

TEST_F(UndoRecords, UndoAfterAWriteBackNeverClearsAChangedMark) {
  host_db_link_active = true;
  a->flags |= net_flags::kChanged;
  b->flags &= ~net_flags::kChanged;
  begin_undoable_command(nullptr);
  set_object_flag_undoable(b, 1, 0);
  finish_undoable_command();
  begin_undoable_command(nullptr);
  EXPECT_EQ(host_db_write_back(), 2);
  finish_undoable_command();
  EXPECT_FALSE(a->flags & net_flags::kChanged);
  EXPECT_FALSE(b->flags & net_flags::kChanged);
  ASSERT_EQ(undo_last_command(), 0);  // the write-back: both marks come back
  EXPECT_TRUE(a->flags & net_flags::kChanged);
  EXPECT_TRUE(b->flags & net_flags::kChanged);
  ASSERT_EQ(undo_last_command(), 0);  // the mark set before the write-back stays
  EXPECT_TRUE(b->flags & net_flags::kChanged);
  EXPECT_TRUE(stack_holds("NOP=1"));
  // A no-op record changes nothing either way.
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_TRUE(b->flags & net_flags::kChanged);
}

TEST_F(UndoRecords, ChangedMarkIsNotRecordedWithoutTheHostLink) {
  begin_undoable_command(nullptr);
  set_object_flag_undoable(a, 1, 0);
  finish_undoable_command();
  EXPECT_TRUE(a->flags & net_flags::kChanged);
  EXPECT_EQ(undo_stack_record_count(), 0);
  a->flags &= ~net_flags::kChanged;
}

}  // namespace
