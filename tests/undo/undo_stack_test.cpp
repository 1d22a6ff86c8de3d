// The record stack, undo ids and the command layer, on records of the frame
// types (they touch nothing but counters and the view).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/undo_types.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"
#include "undo/undo_stack.h"
#include "undo/state_snapshot.h"

namespace {

// A fresh history with no buffer, for each test.
struct UndoStack : ::testing::Test {
  void SetUp() override {
    init_undo_record_types();
    clear_undo_history();
    resize_undo_stack(0);
    new_keepout_add_count = 0;
  }
  void TearDown() override {
    clear_undo_history();
    resize_undo_stack(0);
  }
  // One undoable command that adds n to the keepout count.
  static void command(int n) {
    begin_undoable_command(nullptr);
    irtu_IncNewKeepoutAdd(n);
    finish_undoable_command();
  }
  static std::string dump() {
    std::FILE* f = std::tmpfile();
    dump_undo_stack(f);
    std::rewind(f);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, f)) text += buffer;
    std::fclose(f);
    return text;
  }
};

TEST_F(UndoStack, FirstBufferIs1024BytesAndGrowsByDoublingWithoutLosingRecords) {
  begin_undoable_command(nullptr);
  irtu_IncNewKeepoutAdd(1);
  EXPECT_EQ(undo_stack_capacity(), 1024u);
  for (int i = 2; i <= 1000; ++i) irtu_IncNewKeepoutAdd(1);
  finish_undoable_command();
  EXPECT_EQ(undo_stack_record_count(), 1000);
  EXPECT_EQ(undo_stack_capacity(), 8192u);  // 1000 records of 8 bytes
  EXPECT_EQ(new_keepout_add_count, 1000);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(new_keepout_add_count, 0);
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_EQ(new_keepout_add_count, 1000);
}

TEST_F(UndoStack, ClearedHistoryContinuesDownwardAndWrapsToTheTop) {
  begin_undoable_command(nullptr);
  for (int i = 0; i < 100; ++i) irtu_IncNewKeepoutAdd(1);  // 800 of 1024 bytes
  finish_undoable_command();
  clear_undo_history();
  EXPECT_EQ(undo_stack_capacity(), 1024u);
  EXPECT_EQ(dump().find("(empty stack)") != std::string::npos, true);
  command(5);  // below the old records
  begin_undoable_command(nullptr);
  for (int i = 0; i < 40; ++i) irtu_IncNewKeepoutAdd(1);  // reaches begin: wraps
  finish_undoable_command();
  EXPECT_EQ(undo_stack_capacity(), 1024u);
  EXPECT_NE(dump().find("---WRAP---"), std::string::npos);
  EXPECT_EQ(undo_stack_record_count(), 41);
  ASSERT_EQ(undo_last_command(), 0);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(new_keepout_add_count, 100);  // the cleared history stays done
  EXPECT_EQ(undo_last_command(), 1);
  EXPECT_TRUE(check_undo_stack());
}

// A type defined after start-up and larger than every other one: undoing
// its record hands the undo operation every byte that was recorded, the
// last word too, through the copy that lets the undo record freely.
TEST_F(UndoStack, ARecordLargerThanAnyKnownAtStartUpIsUndoneWhole) {
  undo_record_type& t = undo_record_types()[UT_UndoDummy];
  const undo_record_type saved = t;
  static uint64_t first_word_seen, last_word_seen;
  first_word_seen = last_word_seen = 0;
  constexpr uint32_t kBytes = 4096;
  define_undo_record_type(&t, kBytes, nullptr, [](void* r) {
    std::memcpy(&first_word_seen, static_cast<char*>(r) + 8, 8);
    std::memcpy(&last_word_seen, static_cast<char*>(r) + kBytes - 8, 8);
  });
  const uint64_t first = 0x1122334455667788ull, last = 0x0123456789abcdefull;
  command(1);
  begin_undoable_command(nullptr);
  auto* r = static_cast<char*>(getUndoRecord(kBytes, UT_UndoDummy));
  if (!r) {
    t = saved;
    FAIL() << "the record was refused";
  }
  std::memcpy(r + 8, &first, 8);
  std::memcpy(r + kBytes - 8, &last, 8);
  finish_undoable_command();
  const int undone = undo_last_command();
  clear_undo_history();
  t = saved;
  ASSERT_EQ(undone, 0);
  EXPECT_EQ(first_word_seen, first);
  EXPECT_EQ(last_word_seen, last);
  EXPECT_EQ(new_keepout_add_count, 1);  // the command below stays done
}

TEST_F(UndoStack, DumpNamesRecordsBoundariesAndPositions) {
  command(3);
  const std::string text = dump();
  EXPECT_NE(text.find("Record 1: ***BOUNDARY*** UnIncNewKeepoutAdd _inc=3\n"), std::string::npos);
  EXPECT_NE(text.find("Stack has 1024 bytes of storage, of which 8 are in use\n"), std::string::npos);
  EXPECT_NE(text.find("nextUndoIsRedo=false  nextRedoIsCompoundUndo=false\n"), std::string::npos);
}

TEST_F(UndoStack, UndoUndoRedoAndUndoingAnUndo) {
  command(1);
  command(10);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(new_keepout_add_count, 1);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(new_keepout_add_count, 0);
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_EQ(new_keepout_add_count, 1);
  // A new command ends the redo chain; two undos reverse it and then the
  // earlier undo (the edit comes back).
  command(100);
  EXPECT_EQ(redo_last_command(), 1);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(new_keepout_add_count, 1);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(new_keepout_add_count, 11);
}

TEST_F(UndoStack, CommandThatIsNeitherUndoableNorNeutralDiscardsTheHistory) {
  start_command_undo_state();
  command(2);
  end_command_undo_state();
  EXPECT_EQ(undo_stack_record_count(), 1);
  start_command_undo_state();
  end_command_undo_state();  // a command that changed something directly
  EXPECT_EQ(undo_stack_record_count(), 0);
  EXPECT_EQ(undo_last_command(), 1);
  start_command_undo_state();
  declare_undo_neutral();
  irtu_IncNewKeepoutAdd(1);  // recording is off outside an undoable command
  end_command_undo_state();
  EXPECT_EQ(undo_stack_record_count(), 0);
}

TEST_F(UndoStack, NamedCommandReportsUndoingAndRedoing) {
  output_capture out;
  begin_undoable_command("edit_thing");
  irtu_IncNewKeepoutAdd(3);
  finish_undoable_command();
  ASSERT_EQ(undo_last_command(), 0);
  ASSERT_EQ(redo_last_command(), 0);
  const std::string text = out.out() + out.err();
  const size_t undoing = text.find("Undoing command edit_thing");
  ASSERT_NE(undoing, std::string::npos);
  EXPECT_NE(text.find("Redoing command edit_thing", undoing), std::string::npos);
  EXPECT_EQ(new_keepout_add_count, 3);
}

TEST_F(UndoStack, NeutralCheckpointOutsideACommandKeepsRedo) {
  command(1);
  command(2);
  ASSERT_EQ(undo_last_command(), 0);
  start_command_undo_state();
  declare_undo_neutral();
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  irtu_IncNewKeepoutAdd(50);
  EXPECT_EQ(new_keepout_add_count, 51);
  restore_checkpoint(cp);
  end_command_undo_state();
  EXPECT_EQ(new_keepout_add_count, 1);
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_EQ(new_keepout_add_count, 3);
}

TEST_F(UndoStack, ReleasingTheOutsideCheckpointDiscardsTheHistory) {
  command(1);
  start_command_undo_state();
  declare_undo_neutral();
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  irtu_IncNewKeepoutAdd(5);
  release_checkpoint(cp);
  end_command_undo_state();
  EXPECT_EQ(new_keepout_add_count, 6);
  EXPECT_EQ(undo_stack_record_count(), 0);
}

TEST_F(UndoStack, CheckpointsSurviveGrowthAndDepthZeroEmptiesTheStack) {
  begin_undoable_command(nullptr);
  ZORUndoCheckpointRecord* outer = create_checkpoint();
  irtu_IncNewKeepoutAdd(1);
  ZORUndoCheckpointRecord* inner = create_checkpoint();
  for (int i = 0; i < 300; ++i) irtu_IncNewKeepoutAdd(1);  // the buffer moves
  EXPECT_GT(undo_stack_capacity(), 1024u);
  restore_checkpoint(inner);
  EXPECT_EQ(new_keepout_add_count, 1);
  EXPECT_EQ(undo_stack_record_count(), 1);
  restore_checkpoint(outer);
  EXPECT_EQ(new_keepout_add_count, 0);
  EXPECT_EQ(undo_stack_first(), nullptr);
  finish_undoable_command();
}

// A snapshot that counts the copies of it alive.
class counted_snapshot : public state_snapshot {
 public:
  explicit counted_snapshot(int* alive) : alive_(alive) { ++*alive_; }
  ~counted_snapshot() override { --*alive_; }
  state_snapshot* capture_live() const override { return new counted_snapshot(alive_); }
  void restore() const override {}
  const char* describe() const override { return "counted"; }

 private:
  int* alive_;
};

// Inside a command whose recording is suspended (as a route's is) a
// checkpoint records on its own, and its release drops those records: what
// they own goes with them, whether the checkpoint is kept or taken back.
TEST_F(UndoStack, CheckpointRecordsDroppedWhileSuspendedFreeWhatTheyOwn) {
  for (const bool restore : {false, true}) {
    SCOPED_TRACE(restore ? "restored" : "released");
    int alive = 0;
    begin_undoable_command(nullptr);
    suspend_undo_recording();
    ZORUndoCheckpointRecord* cp = create_checkpoint();
    record_state_snapshot(new counted_snapshot(&alive));
    irtu_IncNewKeepoutAdd(1);
    EXPECT_EQ(alive, 1);
    if (restore) restore_checkpoint(cp);
    else release_checkpoint(cp);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(new_keepout_add_count, restore ? 0 : 1);
    resume_undo_recording();
    finish_undoable_command();
    new_keepout_add_count = 0;
  }
}

// A tentative edit tries smaller ones under checkpoints of their own and
// keeps some of them; when the outer one is then taken back, everything
// since it goes, what the inner ones kept included, in each recording state
// a checkpoint may be taken in.  Kept, the inner records go only with the
// outer checkpoint's own release.
TEST_F(UndoStack, ACheckpointReleasedInsideAnotherIsTakenBackWithIt) {
  struct state {
    const char* what;
    void (*open)();
    void (*close)();
  };
  const state states[] = {
      {"in a command", [] { begin_undoable_command(nullptr); }, [] { finish_undoable_command(); }},
      {"in a command whose recording is suspended",
       [] {
         begin_undoable_command(nullptr);
         suspend_undo_recording();
       },
       [] {
         resume_undo_recording();
         finish_undoable_command();
       }},
      {"outside a command",
       [] {
         start_command_undo_state();
         declare_undo_neutral();
       },
       [] { end_command_undo_state(); }},
  };
  for (const state& s : states) {
    for (const bool restore : {true, false}) {
      SCOPED_TRACE(std::string(s.what) + (restore ? ", outer restored" : ", outer released"));
      clear_undo_history();
      new_keepout_add_count = 0;
      s.open();
      const int records = undo_stack_record_count();
      ZORUndoCheckpointRecord* outer = create_checkpoint();
      irtu_IncNewKeepoutAdd(1);
      ZORUndoCheckpointRecord* middle = create_checkpoint();
      irtu_IncNewKeepoutAdd(2);
      ZORUndoCheckpointRecord* inner = create_checkpoint();
      irtu_IncNewKeepoutAdd(4);
      release_checkpoint(inner);
      ZORUndoCheckpointRecord* refused = create_checkpoint();
      irtu_IncNewKeepoutAdd(8);
      restore_checkpoint(refused);
      release_checkpoint(middle);
      EXPECT_EQ(new_keepout_add_count, 7);
      if (restore) restore_checkpoint(outer);
      else release_checkpoint(outer);
      EXPECT_EQ(new_keepout_add_count, restore ? 0 : 7);
      EXPECT_EQ(current_checkpoint(), nullptr);
      if (restore) EXPECT_EQ(undo_stack_record_count(), records);
      s.close();
    }
  }
  new_keepout_add_count = 0;
}

TEST_F(UndoStack, GroupChangeAndSuspensionAndCompoundUndo) {
  command(1);
  begin_undoable_command(nullptr, 2);  // another group: the history goes
  EXPECT_EQ(undo_stack_record_count(), 0);
  suspend_undo_recording();
  suspend_undo_recording();
  EXPECT_EQ(resume_undo_recording(), 1);
  EXPECT_FALSE(ZORUndo_recording_active);
  EXPECT_EQ(resume_undo_recording(), 0);
  EXPECT_TRUE(ZORUndo_recording_active);
  finish_undoable_command();
  begin_undoable_command(nullptr, 0);
  finish_undoable_command();
  command(4);
  command(5);
  // No command holds a marker: everything is undone and the result is 1.
  EXPECT_EQ(undo_compound_command(), 1);
  EXPECT_EQ(new_keepout_add_count, 1);  // the first command's history was discarded
}

TEST_F(UndoStack, CompoundUndoAndItsRedoToggle) {
  command(1);
  begin_undoable_command(nullptr, 0, true);
  irtu_IncNewKeepoutAdd(10);
  finish_undoable_command();
  command(100);
  ASSERT_EQ(undo_compound_command(), 0);
  EXPECT_EQ(new_keepout_add_count, 1);
  ASSERT_EQ(undo_last_command(), 0);  // the next undo redoes the compound undo
  EXPECT_EQ(new_keepout_add_count, 111);
  ASSERT_EQ(redo_last_command(), 0);  // and redo undoes it again
  EXPECT_EQ(new_keepout_add_count, 1);
}

TEST_F(UndoStack, RecordTypeWithoutHandlersIsRefusedAndDiscardsTheHistory) {
  output_capture out;
  start_command_undo_state();
  begin_undoable_command(nullptr);
  irtu_IncNewKeepoutAdd(1);
  EXPECT_EQ(getUndoRecord(16, UT_UnCreateGPin), nullptr);
  finish_undoable_command();
  end_command_undo_state();
  EXPECT_EQ(undo_stack_record_count(), 0);
  EXPECT_NE((out.out() + out.err()).find("undo record type without handlers"), std::string::npos);
}

TEST_F(UndoStack, TypeCodesFollowTheByteOrderOfNames) {
  EXPECT_STREQ(undo_record_type_name(0), "CompoundCommandMarker");
  EXPECT_EQ(undo_record_type_code("UnZoneAddShape"), 324);
  EXPECT_EQ(undo_record_type_code("UndoAddAlignShape"), 325);
  EXPECT_EQ(undo_record_type_code("UndoZoomHereOnUndo"), 361);
  EXPECT_EQ(undo_record_type_code("UnsetWireProtection"), kUndoRecordTypeCount - 1);
  for (int i = 1; i < kUndoRecordTypeCount; ++i)
    EXPECT_LT(std::string(undo_record_type_name(i - 1)), std::string(undo_record_type_name(i)));
}

TEST(UndoIds, BindingRetirePinsAndFrees) {
  clear_undo_history();
  int a = 0, b = 0;
  const uint32_t ia = ptr_to_undo_id(&a);
  EXPECT_EQ(ptr_to_undo_id(&a), ia);
  const uint32_t ib = ptr_to_undo_id(&b);
  EXPECT_NE(ia, ib);
  EXPECT_EQ(ia % 2, 0u);
  EXPECT_EQ(ib % 2, 0u);
  // Retired and bound again to another object: older records find the new one.
  EXPECT_EQ(retire_undo_id(&a), ia);
  EXPECT_EQ(undo_id_to_ptr(ia), nullptr);
  int c = 0;
  EXPECT_EQ(ptr_to_undo_id(&c, ia), ia);
  EXPECT_EQ(undo_id_to_ptr(ia), &c);
  // A preserved pointer follows its object through a deletion and re-creation.
  void* variable = &b;
  ZORUndoPreservePtrRec* list = nullptr;
  EXPECT_EQ(push_preserved_pointer(&variable, &list), ib);
  EXPECT_EQ(retire_undo_id(&b), ib);
  EXPECT_EQ(undo_id_to_ptr(ib), nullptr);  // pinned, object gone
  int d = 0;
  ptr_to_undo_id(&d, ib, list);
  EXPECT_EQ(variable, &d);
  pop_preserved_pointer(&list);
  // Freeing an object drops its id, so that a reused address is not found.
  undo_object_freed(&c);
  EXPECT_EQ(undo_id_to_ptr(ia), nullptr);
  clear_undo_history();
  EXPECT_EQ(undo_id_count(), 0u);
}

// Ids asked over and over for the same few objects while their bindings
// change under them: each answer is the binding as it is now.
TEST(UndoIds, AnswersFollowBindingsThatChange) {
  clear_undo_history();
  // More objects than the ids kept at hand, so that they share places.
  std::vector<int> objects(2000);
  std::vector<uint32_t> ids;
  for (int& o : objects) ids.push_back(ptr_to_undo_id(&o));
  for (size_t i = 0; i < objects.size(); ++i) {
    ASSERT_EQ(ptr_to_undo_id(&objects[i]), ids[i]);
    ASSERT_EQ(undo_id_to_ptr(ids[i]), &objects[i]);
  }
  int* a = &objects[0];
  int* c = &objects[1];
  // Freed, then the address made again: a new id, the old one finds nothing.
  undo_object_freed(a);
  EXPECT_EQ(undo_id_to_ptr(ids[0]), nullptr);
  const uint32_t again = ptr_to_undo_id(a);
  EXPECT_NE(again, ids[0]);
  EXPECT_EQ(undo_id_to_ptr(again), a);
  // An id bound to another object leaves the first one without it.
  EXPECT_EQ(ptr_to_undo_id(c, again), again);
  EXPECT_EQ(undo_id_to_ptr(again), c);
  EXPECT_NE(ptr_to_undo_id(a), again);
  EXPECT_NE(ptr_to_undo_id(c), ids[1]);
  // A pinned id whose object is retired names nothing; the object asked
  // again gets a new id; unpinned, the old id is gone.
  int* p = &objects[2];
  const uint32_t pinned = pin_undo_id(p);
  EXPECT_EQ(pinned, ids[2]);
  EXPECT_EQ(retire_undo_id(p), pinned);
  EXPECT_EQ(undo_id_to_ptr(pinned), nullptr);
  EXPECT_NE(ptr_to_undo_id(p), pinned);
  unpin_undo_id(pinned);
  EXPECT_EQ(undo_id_to_ptr(pinned), nullptr);
  // Forgetting every id forgets the ones asked last too.
  clear_undo_history();
  EXPECT_EQ(undo_id_count(), 0u);
  EXPECT_EQ(undo_id_to_ptr(ids[5]), nullptr);
  EXPECT_NE(ptr_to_undo_id(&objects[5]), 0u);
  clear_undo_history();
}

// Clearing the history releases every record whose type frees what it
// owns, however many records without a release lie above and below it, and
// records released once are not released again by the next clearing.
TEST_F(UndoStack, ClearingTheHistoryReleasesEachReleasableRecordOnce) {
  undo_record_type& type = undo_record_types()[UT_UnIncNewKeepoutAdd];
  const undo_record_type saved = type;
  const bool saved_placement = gr_has_new_placement;
  static int released;
  released = 0;
  define_undo_record_type(&type, type.size, type.print, type.undo, [](void*) { ++released; });
  const struct {
    const char* what;
    int plain_before, releasable, plain_after;
  } cases[] = {
      {"none releasable", 50, 0, 0},
      {"one among many", 300, 1, 300},
      {"all releasable", 0, 40, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    released = 0;
    for (int i = 0; i < c.plain_before; ++i) {
      begin_undoable_command(nullptr);
      irtu_SetGrHasNewPlacement();
      finish_undoable_command();
    }
    for (int i = 0; i < c.releasable; ++i) command(1);
    for (int i = 0; i < c.plain_after; ++i) {
      begin_undoable_command(nullptr);
      irtu_SetGrHasNewPlacement();
      finish_undoable_command();
    }
    clear_undo_history();
    EXPECT_EQ(released, c.releasable);
    clear_undo_history();
    EXPECT_EQ(released, c.releasable) << "released twice";
  }
  type = saved;
  gr_has_new_placement = saved_placement;
}

}  // namespace

// A record is reserved the short way while one flag says the recording state
// allows it; every change of that state sets the flag again.  A change that
// forgot would take the short way where the long way warns, refuses or adds
// the engineering trailer, so the flag must agree with the state after every
// kind of change below, and the edits must come and go as they did.
TEST_F(UndoStack, TheShortWayOfRecordingFollowsEveryChangeOfTheRecordingState) {
  output_capture out;
  static ZORUndoCheckpointRecord* cp = nullptr;
  struct step {
    const char* what;
    void (*run)();
    int count;  // the keepout count after the step
  };
  const step steps[] = {
      {"a command starts", [] { start_command_undo_state(); }, 0},
      {"an undoable command records", [] { begin_undoable_command(nullptr); irtu_IncNewKeepoutAdd(1); }, 1},
      {"it ends", [] { finish_undoable_command(); end_command_undo_state(); }, 1},
      {"undo", [] { undo_last_command(); }, 0},
      {"redo", [] { redo_last_command(); }, 1},
      {"a neutral command", [] { start_command_undo_state(); declare_undo_neutral(); }, 1},
      {"a checkpoint outside a command records", [] { cp = create_checkpoint(); irtu_IncNewKeepoutAdd(2); }, 3},
      {"the checkpoint is restored", [] { restore_checkpoint(cp); }, 1},
      {"neutral is cancelled", [] { cancel_undo_neutral(); }, 1},
      {"the command ends", [] { end_command_undo_state(); }, 1},
      {"recording is suspended in a command",
       [] { start_command_undo_state(); begin_undoable_command(nullptr); suspend_undo_recording(); }, 1},
      {"a checkpoint while suspended records and is released",
       [] { cp = create_checkpoint(); irtu_IncNewKeepoutAdd(4); release_checkpoint(cp); }, 5},
      {"recording resumes and the command ends",
       [] { resume_undo_recording(); irtu_IncNewKeepoutAdd(8); finish_undoable_command(); end_command_undo_state(); },
       13},
      {"a nested command ends", [] { end_nested_command(); }, 13},
      {"a compound command is undone",
       [] {
         start_command_undo_state();
         begin_undoable_command(nullptr, 0, true);
         irtu_IncNewKeepoutAdd(16);
         finish_undoable_command();
         undo_compound_command();
       },
       13},
      {"engineering mode records on an empty stack",
       [] {
         clear_undo_history();
         trace_output_on = true;
         begin_undoable_command(nullptr);
         irtu_IncNewKeepoutAdd(32);
         irtu_IncNewKeepoutAdd(64);
         finish_undoable_command();
       },
       109},
      {"its command is undone", [] { undo_last_command(); }, 13},
      {"engineering mode ends", [] { trace_output_on = false; clear_undo_history(); }, 13},
  };
  for (const step& s : steps) {
    s.run();
    EXPECT_TRUE(undo_short_path_agrees()) << s.what;
    EXPECT_EQ(new_keepout_add_count, s.count) << s.what;
  }
}
