/*
 * Drives undo and redo over one stack of typed change records, walked newest first. The newest
 * record of a finished command carries the boundary flag, which is how the walks tell commands
 * apart. Undo leaves the records in place and lets their edits push inverses on top; redo pops
 * those inverses with recording off, and next_undo and last_redo keep the two positions.
 * Checkpoints remember a stack depth and roll back by popping to it. Flags set during a command
 * decide at its end whether the history is kept or cleared.
 */
#include "undo/undo_commands.h"

#include <cstring>
#include <vector>

#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"
#include "undo/undo_stack.h"

namespace {

typed_pool& checkpoint_pool() {
  static typed_pool* p = new typed_pool("ZORUndoCheckpointRecord", sizeof(ZORUndoCheckpointRecord), 128, true);
  return *p;
}
typed_pool& preserve_pool() {
  static typed_pool* p = new typed_pool("ZORUndoPreservePtrRec", sizeof(ZORUndoPreservePtrRec), 16, true);
  return *p;
}

// The newest checkpoint; the older ones follow through previous, and null means none is open.
ZORUndoCheckpointRecord* checkpoint_chain = nullptr;

// The neutral groups' stack: the depth when the group opened, or the
// inactive value when recording was off.
constexpr uint32_t kInactiveDepth = 0x7FFFFFFFu;
std::vector<ZORUndoCheckpointRecord*>& neutral_group_stack() {
  static auto* v = new std::vector<ZORUndoCheckpointRecord*>;
  return *v;
}

bool engineering() { return trace_output_on; }

// An empty stack counts as depth 0, so a checkpoint taken on it restores by popping everything.
uint32_t top_depth() { return undo_stack_empty() ? 0u : undo_stack_depth(undo_stack().top); }

// The record ends a command.
void set_boundary_on_record(char* record) {
  // The flags share the first four bytes of a record with its other header bits, so the word is
  // read, ORed and written back whole; memcpy avoids assuming a type or alignment for the buffer.
  uint32_t word;
  std::memcpy(&word, record, 4);
  word |= kUndoBoundaryFlag;
  std::memcpy(record, &word, 4);
}
void set_boundary_on_top() {
  if (!undo_stack_empty()) set_boundary_on_record(undo_stack().top);
}

// Undoes one record: a copy runs its type's undo so that what it records
// may move the buffer freely.
void undo_one_record(const void* record) {
  undo_command_state& c = undo_state();
  void* copy = undo_copy_to_scratch(record);
  const undo_record_type& t = undo_type_slots[undo_record_code(copy)];
  // Set before the undo runs so that it shows afterwards whether this one record recorded an
  // inverse; without an inverse, redo could not bring the edit back.
  c.nothing_recorded_yet = true;
  if (t.undo) t.undo(copy);
  if (c.nothing_recorded_yet && engineering())
    out_printf("## Internal error: undo op %s failed to record itself\n", t.name ? t.name : "?");
}

// Undoes the records of the next command (from next_undo); false when there
// is none.  Every undo and every record undone passes here, so the loop
// without engineering checks is kept apart and in line.
[[gnu::always_inline]] inline bool undo_next_command() {
  undo_stack_state& s = undo_stack_data;
  char* r = s.next_undo;
  if (!r || undo_stack_empty()) return false;
  if (engineering()) [[unlikely]] {
    if (!undo_record_boundary(r)) out_printf("## Inconsistent command boundary in undo stack\n");
    do {
      // The position moves on before the undo runs and is read back after it, because the undo may
      // push records and move the buffer under r.
      s.next_undo = static_cast<char*>(undo_stack_next(r));
      undo_one_record(r);
      r = s.next_undo;
    } while (r && !undo_record_boundary(r));
    return true;
  }
  do {
    // undo_stack_next and the undo of a copy, with the type and the span of
    // the record found once.
    const undo_record_type& t = undo_type_slots[undo_record_code(r)];
    const uint32_t span = t.size + (s.trailers ? kUndoTrailerBytes : 0);
    char* n = r + span;
    // Finds the next older record: reaching the base means there is none, and reaching the end of
    // a wrapped buffer continues at the wrap position, unless that is itself the base. This must
    // agree with undo_stack_next, which the loop above uses.
    s.next_undo = n == s.base ? nullptr : s.wrap && n == s.end ? (s.wrap == s.base ? nullptr : s.wrap) : n;
    // Most records are one or two words: they are undone from a copy here
    // rather than in the scratch buffer.
    alignas(8) char small[16];
    void* copy = small;
    if (span == 16) std::memcpy(small, r, 16);
    else if (span == 8) std::memcpy(small, r, 8);
    else copy = undo_copy_to_scratch(r, span);
    if (t.undo) t.undo(copy);
    // (An undo that records may move the buffer: the position is read again.)
    r = s.next_undo;
  } while (r && !undo_record_boundary(r));
  return true;
}

// Looks for the compound marker within the one command whose newest record is start. That record's
// own boundary flag is passed over; the next flag met belongs to the older command and ends the
// search.
bool command_has_marker_below(const char* start) {
  bool first = true;
  for (const char* r = start; r; r = static_cast<const char*>(undo_stack_next(r))) {
    if (!first && undo_record_boundary(r)) break;
    first = false;
    if (undo_record_code(r) == UT_CompoundCommandMarker) return true;
  }
  return false;
}

void drop_records_above(uint32_t depth) {
  undo_stack_state& s = undo_stack();
  // A dropped record is never undone: what it owns (a state snapshot) goes
  // with it.
  while (!undo_stack_empty() && top_depth() > depth) {
    const undo_record_type& t = undo_type_slots[undo_record_code(s.top)];
    if (t.release) t.release(s.top);
    undo_stack_pop();
  }
  // At depth 0 the buffer is put back to its starting state, with the top at the base and no
  // wrapped part, instead of leaving the top wherever the last pop put it. The room floor follows
  // from these values and is refreshed after them.
  if (depth == 0 && s.begin) {
    s.top = s.base;
    s.wrap = nullptr;
    s.records = 0;
    refresh_undo_room_floor();
  }
}

// Makes the newest command the next one to undo and leaves nothing to redo, since redo stops as
// soon as the top equals last_redo.
void set_positions_to_top() {
  undo_stack_state& s = undo_stack();
  s.next_undo = s.last_redo = undo_stack_empty() ? nullptr : s.top;
}

// Ends recording that a checkpoint switched on while no command was recording. In a neutral
// command the stack must be back at its saved depth, and then the undo and redo positions are put
// back as they were; otherwise the error mark makes end_command_undo_state clear the history.
void outside_command_end() {
  undo_command_state& c = undo_state();
  undo_stack_state& s = undo_stack();
  ZORUndo_recording_active = false;
  c.checkpoint_outside_command = false;
  if (c.neutral) {
    if (static_cast<int64_t>(top_depth()) != c.saved_depth) {
      if (engineering()) out_printf("### Restore checkpoint outside command failed to restore undo stack\n");
      c.error_noted = true;
    } else if (c.saved_depth != 0) {
      // The positions were saved as depths, not addresses, because records pushed in between may
      // have moved the buffer.
      s.next_undo = undo_stack_address_at_depth(c.saved_next_undo_depth);
      s.last_redo = undo_stack_address_at_depth(c.saved_last_redo_depth);
      c.next_undo_is_redo = c.saved_next_undo_is_redo;
      c.next_redo_is_compound_undo = c.saved_next_redo_is_compound_undo;
    }
  } else {
    c.error_noted = true;
  }
  if (engineering()) check_undo_stack();
}

}  // namespace

constinit undo_command_state undo_state_data;
bool undo_short_path_ready = false;
bool undo_short_path_open = false;

// -- the command bracket -------------------------------------------------------------

void start_command_undo_state() {
  undo_command_state& c = undo_state();
  // Inside a neutral group the flags belong to the command around it, so a command run within the
  // group neither resets them here nor judges them at its end.
  if (c.neutral_group_depth > 0) return;
  c.neutral = false;
  c.undoable_done = false;
  c.error_noted = false;
  c.nothing_recorded_yet = true;
  refresh_undo_short_path();
}

void end_command_undo_state() {
  undo_command_state& c = undo_state();
  if (c.neutral_group_depth > 0) return;
  // The history survives only when the command was undoable or neutral and no error was noted. A
  // command that said neither may have changed the design without records, and the older records
  // would then be undone against a state they do not fit.
  if (!((c.undoable_done || c.neutral) && !c.error_noted)) clear_undo_history();
}

void declare_undo_neutral() {
  undo_command_state& c = undo_state();
  if (c.neutral_group_depth == 0) c.neutral = true;
  refresh_undo_short_path();
}

void cancel_undo_neutral() {
  undo_command_state& c = undo_state();
  if (c.neutral_group_depth > 0) return;
  if ((!c.nothing_recorded_yet || c.in_undoable_command) && engineering())
    out_printf("## Internal error: You can't change your mind about being neutral now\n");
  c.neutral = false;
  refresh_undo_short_path();
}

// Counts only between begin_undoable_command, which resets the mark, and finish_undoable_command,
// which then leaves undoable_done unset; unless something else vouches for the command, its end
// clears the history.
void mark_command_not_undoable() { undo_state().not_undoable_mark = true; }

void begin_undo_neutral_group() {
  undo_command_state& c = undo_state();
  ++c.neutral_group_depth;
  auto* cp = static_cast<ZORUndoCheckpointRecord*>(checkpoint_pool().alloc());
  cp->previous = nullptr;
  // Remembers where the stack stood, or that recording was off, for the end of the group to
  // compare: a neutral group has to leave the stack at the depth it found.
  cp->depth = ZORUndo_recording_active ? top_depth() : kInactiveDepth;
  neutral_group_stack().push_back(cp);
}

void end_undo_neutral_group() {
  undo_command_state& c = undo_state();
  if (neutral_group_stack().empty()) {
    report_expected_not_true("zor_undo_core", __LINE__, "empty()");
    return;
  }
  if (c.neutral_group_depth > 0) --c.neutral_group_depth;
  ZORUndoCheckpointRecord* cp = neutral_group_stack().back();
  neutral_group_stack().pop_back();
  // With recording off at the start, only its still being off is tested; otherwise the depths must
  // be equal. A mismatch is reported, but the group is closed all the same.
  const bool match = cp->depth == kInactiveDepth ? !ZORUndo_recording_active : cp->depth == top_depth();
  if (!match) report_expected_not_true("zor_undo_core", __LINE__, "undo_stack_top_is_at(UndoNeutCmdGrChkPtStack.pop())");
  checkpoint_pool().free(cp);
}

void begin_nested_command(const char*) {
  undo_command_state& c = undo_state();
  if ((!c.nothing_recorded_yet || c.in_undoable_command) && engineering())
    out_printf("## Internal error:  trying to nest after starting an undoable command\n");
}

// Leaves the outer command neutral and without an error, so that its end keeps the history
// whatever flags the nested command left behind.
void end_nested_command() {
  undo_command_state& c = undo_state();
  c.error_noted = false;
  c.neutral = true;
  refresh_undo_short_path();
}

// -- undoable commands -----------------------------------------------------------------

void begin_undoable_command(const char* name, int group, bool compound) {
  undo_command_state& c = undo_state();
  // Undo never reaches across command groups: the first undoable command of another group empties
  // the history before it records anything.
  if (group != c.command_group) {
    clear_undo_history();
    c.command_group = group;
  }
  if (engineering()) {
    if (c.neutral_group_depth > 0) out_printf("## Internal Error: can't do undoable command inside neutral group\n");
    if (c.undoing || c.redoing) out_printf("## Internal Error: don't use begin_undoable_command() in undo functions\n");
    if (c.in_undoable_command) out_printf("## Internal Error: begin,finish undoable command not properly matched\n");
    if (c.neutral) out_printf("## Internal Error: you can't be neutral and then start an undoable command\n");
    if (c.checkpointing_while_suspended)
      out_printf("## Internal Error: you can't begin an undoable command if checkpointingWhileUndoableIsSuspended is set\n");
  }
  c.not_undoable_mark = false;
  c.in_undoable_command = true;
  ZORUndo_recording_active = true;
  // Reset before the marker and the name are recorded, so that their records count as part of this
  // command. The marker goes first and is therefore the oldest record of the command, the last one
  // its undo reaches.
  c.nothing_recorded_yet = true;
  if (compound) record_compound_command_marker();
  if (name) irtu_PrintCmdUndo(name);
}

void finish_undoable_command() {
  undo_command_state& c = undo_state();
  if (engineering()) {
    if (c.neutral_group_depth > 0) out_printf("## Internal Error: can't do undoable command inside neutral group\n");
    if (!c.in_undoable_command) out_printf("## Internal Error: begin,finish undoable command not properly matched\n");
    if (c.suspend_depth > 0) out_printf("## Internal Error: finish command called while undo still suspended\n");
    if (c.checkpointing_while_suspended)
      out_printf("## Internal Error: finish command called while checkpointing during a suspended undoable command\n");
  }
  // Must run while recording is still on, so that its records fall inside the command and below
  // the boundary set next.
  if (host_db_link_active) record_all_routing_modified();
  ZORUndo_recording_active = false;
  c.in_undoable_command = false;
  // When nothing was recorded the top belongs to an older command, so it is left alone.
  if (!c.nothing_recorded_yet) set_boundary_on_top();
  if (!c.not_undoable_mark) c.undoable_done = true;
  c.not_undoable_mark = false;
}

void suspend_undo_recording() {
  undo_command_state& c = undo_state();
  if (engineering()) {
    if (!ZORUndo_recording_active && c.suspend_depth == 0)
      out_printf("## Trying to suspend undo recording when it's not active\n");
    else if (c.suspend_depth > 0 && ZORUndo_recording_active)
      out_printf("## undo is suspended but ZORUndo_recording_active is on\n");
  }
  ZORUndo_recording_active = false;
  // Suspensions nest, and recording comes back only with the last resume: after two suspends the
  // depth goes from 2 to 1 with recording still off, then to 0 with it on.
  ++c.suspend_depth;
}

int resume_undo_recording() {
  undo_command_state& c = undo_state();
  if (engineering()) {
    if (c.suspend_depth <= 0) out_printf("## Unmatched suspend/resume undo recording\n");
    else if (ZORUndo_recording_active) out_printf("## undo is suspended but ZORUndo_recording_active is on\n");
  }
  --c.suspend_depth;
  if (c.suspend_depth == 0) ZORUndo_recording_active = true;
  // A resume without a suspend takes the depth to -1; it is put back to 0 and recording stays as
  // it was.
  if (c.suspend_depth < 0) c.suspend_depth = 0;
  return c.suspend_depth;
}

// True for a plain or compound undo and for a checkpoint being undone, but not for a redo of
// popped inverses.
bool undo_is_running() {
  const undo_command_state& c = undo_state();
  return c.undoing || c.checkpoint_undo_running;
}

void clear_undo_history() {
  release_old_undo_commands();
  forget_all_undo_ids();
}

// -- undo and redo ----------------------------------------------------------------------

int undo_last_command() {
  undo_command_state& c = undo_state();
  // After a compound undo the next undo takes that back instead of going further down, by
  // replaying the inverses it left on top.
  if (c.next_undo_is_redo) return redo_last_command(true);
  if (c.in_undoable_command && engineering()) out_printf("## Internal error: undo() called inside undoable command\n");
  // Set before the early return, so that an undo with nothing to do also keeps the history when
  // the command around it ends. The result is 0 when a command was undone and 1 when there was
  // none.
  c.undoable_done = true;
  undo_stack_state& s = undo_stack();
  if (!s.next_undo || undo_stack_empty()) return 1;
  c.undoing = true;
  const bool previous = ZORUndo_recording_active;
  // Recording is on during the undo because the inverses pushed now are what redo will pop.
  ZORUndo_recording_active = true;
  // The inverses form a command of their own when anything was recorded,
  // even when the last step recorded nothing (a step whose edit was already
  // in place); otherwise they would merge with the command below them.
  const uint32_t records_before = s.records;
  undo_next_command();
  if (host_db_link_active) record_all_routing_modified();
  ZORUndo_recording_active = previous;
  // (A record made leaves the stack with a top.)
  if (s.records != records_before) set_boundary_on_record(s.top);
  c.undoing = false;
  c.next_redo_is_compound_undo = false;
  s.compound_undo_start = nullptr;
  return 0;
}

int redo_last_command(bool from_undo) {
  undo_command_state& c = undo_state();
  if (c.next_redo_is_compound_undo) return undo_compound_command();
  if (c.in_undoable_command && engineering()) out_printf("## Internal error: redo() called inside undoable command\n");
  c.undoable_done = true;
  if (!from_undo && c.next_undo_is_redo) return 1;
  c.redoing = true;
  refresh_undo_short_path();
  undo_stack_state& s = undo_stack();
  // Nothing lies above last_redo, so no undo is waiting to be taken back.
  if (undo_stack_empty() || s.top == s.last_redo) {
    c.redoing = false;
    refresh_undo_short_path();
    return 1;
  }
  const bool zoom_off = c.next_undo_is_redo;
  if (zoom_off) disable_undo_zoom();
  const bool previous = ZORUndo_recording_active;
  // Recording stays off because the original records still lie further down the stack; redo only
  // has to move next_undo back up to them, and pushing them again would double them.
  ZORUndo_recording_active = false;
  bool first = true;
  while (!undo_stack_empty() && s.top != s.last_redo) {
    char* r = s.top;
    if (!first && undo_record_boundary(r)) break;
    if (first && !undo_record_boundary(r) && engineering())
      out_printf("## Internal error: inconsistent command boundary in undo stack\n");
    first = false;
    // Copied before the pop gives up the record's space; the copy then serves both the undo and
    // the release.
    void* copy = undo_copy_to_scratch(r);
    undo_stack_pop();
    const undo_record_type& t = undo_type_slots[undo_record_code(copy)];
    c.nothing_recorded_yet = true;
    if (t.undo) t.undo(copy);
    if (!c.nothing_recorded_yet && engineering()) out_printf("## Internal error: redo op recorded itself\n");
    // The popped record cannot run again, so what it owns is released here. Records walked by an
    // undo stay on the stack and keep what they own.
    if (t.release) t.release(copy);
  }
  ZORUndo_recording_active = previous;
  if (zoom_off) {
    enable_undo_zoom();
    // The compound undo has now been taken back, so a following redo does it again, starting from
    // the position it started from the first time.
    c.next_redo_is_compound_undo = true;
    s.next_undo = s.compound_undo_start;
  } else {
    char* old_next = s.next_undo;
    if (!s.last_redo || !undo_record_boundary(s.last_redo)) {
      if (engineering() || s.last_redo == old_next) out_printf("## Internal error: bogus undo stack\n");
    }
    // Walks down from last_redo to the old position and keeps the last boundary passed, which is
    // the command just redone. With commands A, B and C, C newest, two undos leave next_undo at A;
    // the walk passes C, then B, stops at A, and next_undo becomes B.
    char* found = s.last_redo;
    bool ran_off = true;
    for (char* r = s.last_redo; r; r = static_cast<char*>(undo_stack_next(r))) {
      if (r == old_next) {
        ran_off = false;
        break;
      }
      if (undo_record_boundary(r)) found = r;
    }
    // A null old position means everything had been undone; the walk then rightly runs to the
    // bottom and finds the oldest command.
    if (!old_next) ran_off = false;
    if (ran_off && engineering()) out_printf("## Internal error: couldn't back up\n");
    s.next_undo = found;
  }
  c.redoing = false;
  refresh_undo_short_path();
  c.next_undo_is_redo = false;
  s.compound_undo_start = nullptr;
  return 0;
}

// Undoes whole commands until the one that holds a compound marker has been undone too.
int undo_compound_command() {
  undo_command_state& c = undo_state();
  undo_stack_state& s = undo_stack();
  if (c.in_undoable_command && engineering()) out_printf("## Internal error: undo() called inside undoable command\n");
  c.undoing = true;
  c.undoable_done = true;
  disable_undo_zoom();
  s.compound_undo_start = s.next_undo;
  const uint32_t records_before = s.records;
  const bool previous = ZORUndo_recording_active;
  ZORUndo_recording_active = true;
  bool found_marker = false;
  while (!found_marker) {
    if (!s.next_undo || undo_stack_empty()) break;
    // Asked before the undo, because undo_next_command moves next_undo past the command.
    found_marker = command_has_marker_below(s.next_undo);
    undo_next_command();
  }
  if (!found_marker) {
    ZORUndo_recording_active = previous;
    enable_undo_zoom();
    c.undoing = false;
    s.compound_undo_start = nullptr;
    return 1;
  }
  if (host_db_link_active) record_all_routing_modified();
  ZORUndo_recording_active = previous;
  enable_undo_zoom();
  // One boundary for the inverses of all the commands undone, so that a single redo pass pops them
  // together.
  if (s.records != records_before) set_boundary_on_top();
  c.undoing = false;
  c.next_undo_is_redo = true;
  c.next_redo_is_compound_undo = false;
  return 0;
}

// -- checkpoints -----------------------------------------------------------------------

ZORUndoCheckpointRecord* current_checkpoint() { return checkpoint_chain; }

// Marks the present depth to come back to. With recording off it is switched on, so that there are
// records to go back by, and release or restore switches it off again.
ZORUndoCheckpointRecord* create_checkpoint() {
  undo_command_state& c = undo_state();
  auto* cp = static_cast<ZORUndoCheckpointRecord*>(checkpoint_pool().alloc());
  if (!ZORUndo_recording_active) {
    ZORUndo_recording_active = true;
    // Inside a suspended command the open checkpoints are only counted; outside any command the
    // depth and the undo and redo positions are saved, with -1 for a null position, for
    // outside_command_end to put back.
    if (c.in_undoable_command || (c.neutral && c.suspend_depth > 0)) {
      ++c.checkpointing_while_suspended;
    } else {
      undo_stack_state& s = undo_stack();
      c.checkpoint_outside_command = true;
      c.saved_depth = top_depth();
      c.saved_next_undo_depth = s.next_undo ? undo_stack_depth(s.next_undo) : -1;
      c.saved_last_redo_depth = s.last_redo ? undo_stack_depth(s.last_redo) : -1;
      c.saved_next_undo_is_redo = c.next_undo_is_redo;
      c.saved_next_redo_is_compound_undo = c.next_redo_is_compound_undo;
    }
  } else if (c.checkpointing_while_suspended != 0) {
    ++c.checkpointing_while_suspended;
  }
  cp->previous = checkpoint_chain;
  cp->depth = top_depth();
  checkpoint_chain = cp;
  return cp;
}

// Pops and undoes the records above the checkpoint, newest first. Recording is off around each
// undo, so no inverses arise and the edits cannot be redone. The checkpoint itself is freed and
// must not be used afterwards.
void restore_checkpoint(ZORUndoCheckpointRecord* cp) {
  if (!cp) return;
  undo_command_state& c = undo_state();
  c.checkpoint_undo_running = true;
  while (!undo_stack_empty() && top_depth() > cp->depth) {
    void* copy = undo_copy_to_scratch(undo_stack().top);
    undo_stack_pop();
    ZORUndo_recording_active = false;
    c.nothing_recorded_yet = true;
    const undo_record_type& t = undo_type_slots[undo_record_code(copy)];
    if (t.undo) t.undo(copy);
    // The record is gone from the stack: what it owned goes with it.
    if (t.release) t.release(copy);
    ZORUndo_recording_active = true;
  }
  if (cp->depth == 0) drop_records_above(0);
  // Comes before outside_command_end, which may overwrite these positions with the saved ones.
  set_positions_to_top();
  // Has to run before the release: it clears checkpoint_outside_command, without which
  // release_checkpoint would take this for an outermost checkpoint released unrestored and clear
  // the history.
  if (cp->previous == nullptr && c.checkpoint_outside_command) outside_command_end();
  release_checkpoint(cp);
  c.checkpoint_undo_running = false;
}

void release_checkpoint(ZORUndoCheckpointRecord* cp) {
  if (!cp) return;
  undo_command_state& c = undo_state();
  if (c.checkpointing_while_suspended != 0) {
    // Only the outermost of them drops what was recorded: the records of
    // one released inside another belong to the outer one now, whose
    // restore must take them back too.
    if (c.release_records_while_suspended && c.checkpointing_while_suspended == 1) {
      drop_records_above(cp->depth);
      set_positions_to_top();
      c.next_undo_is_redo = c.next_redo_is_compound_undo = false;
    }
    if (--c.checkpointing_while_suspended == 0) ZORUndo_recording_active = false;
  }
  // Checkpoints are released newest first; a stray one is unlinked wherever
  // it is so that the chain never holds a freed record.
  if (checkpoint_chain == cp) {
    checkpoint_chain = cp->previous;
  } else {
    for (ZORUndoCheckpointRecord* p = checkpoint_chain; p; p = p->previous)
      if (p->previous == cp) {
        p->previous = cp->previous;
        break;
      }
  }
  checkpoint_pool().free(cp);
  // The outermost checkpoint outside a command was released with its edits kept; they belong to no
  // undoable command, so the history is cleared with them.
  if (!checkpoint_chain && c.checkpoint_outside_command) {
    if (engineering() && c.neutral)
      out_printf("### If checkpointing in a neutral command, you must restore, not release, the outermost checkpoint.\n");
    outside_command_end();
    clear_undo_history();
  }
}

// Undoes the edits made since the checkpoint but leaves their records on the stack and the
// checkpoint open. Inverses go on top while recording is on; the starting position is taken before
// them, so the walk does not meet them.
void undo_to_checkpoint(ZORUndoCheckpointRecord* cp) {
  if (!cp) return;
  undo_command_state& c = undo_state();
  undo_stack_state& s = undo_stack();
  c.checkpoint_undo_running = true;
  s.undo_to_cp = undo_stack_empty() ? nullptr : s.top;
  while (s.undo_to_cp && undo_stack_depth(s.undo_to_cp) > cp->depth) {
    char* r = s.undo_to_cp;
    // The position is held in the stack state and advanced before the undo, since recording an
    // inverse may move the buffer.
    s.undo_to_cp = static_cast<char*>(undo_stack_next(r));
    undo_one_record(r);
  }
  s.undo_to_cp = nullptr;
  c.checkpoint_undo_running = false;
}

// Goes back to the checkpoint without drawing and forward again in the given drawing mode, so the
// design ends as it was and only the way forward is shown. With cp at depth 10 and the top at 14,
// the inverses land above 14 and restoring the second checkpoint pops back to 14. Mode 0 would
// show nothing, so nothing is done.
void undo_to_checkpoint_and_restore(ZORUndoCheckpointRecord* cp, int mode) {
  if (mode == 0 || !cp) return;
  ZORUndoCheckpointRecord* second = create_checkpoint();
  const int previous = undo_graphics_mode;
  undo_graphics_mode = 0;
  undo_to_checkpoint(cp);
  undo_graphics_mode = mode;
  restore_checkpoint(second);
  undo_graphics_mode = previous;
}

// When set, releasing the outermost checkpoint of a suspended command drops the records made since
// it; when clear, they stay on the stack.
void set_release_records_while_suspended(bool flag) { undo_state().release_records_while_suspended = flag; }

// -- preserved pointers ------------------------------------------------------------------

uint32_t push_preserved_pointer(void** variable, ZORUndoPreservePtrRec** list) {
  if (!variable || !list) return 0;
  auto* r = static_cast<ZORUndoPreservePtrRec*>(preserve_pool().alloc());
  r->next = *list;
  r->variable = variable;
  r->id = pin_undo_id(*variable);
  *list = r;
  return r->id;
}

void pop_preserved_pointer(ZORUndoPreservePtrRec** list) {
  if (!list || !*list) return;
  ZORUndoPreservePtrRec* r = *list;
  *list = r->next;
  unpin_undo_id(r->id);
  preserve_pool().free(r);
}

ZORUndoPreservePtrRec* preserved_pointer_mark(ZORUndoPreservePtrRec** list) { return list ? *list : nullptr; }

// Pops entries newest first and keeps the mark itself. A null mark, or one no longer on the list,
// empties the list.
void pop_preserved_pointers_to(ZORUndoPreservePtrRec* mark, ZORUndoPreservePtrRec** list) {
  while (list && *list && *list != mark) pop_preserved_pointer(list);
}

void repoint_preserved_pointers(ZORUndoPreservePtrRec* list, uint32_t id, void* object) {
  for (ZORUndoPreservePtrRec* r = list; r; r = r->next)
    if (r->id == id && r->variable) *r->variable = object;
}

namespace {
ZORUndoCheckpointRecord* route_checkpoint = nullptr;
}  // namespace

void begin_undoable_route(const char* name) {
  // Neutrality is cancelled first, because an undoable command may not start in a neutral one; the
  // checkpoint comes last, so that it lies above the records made by the start of the command.
  cancel_undo_neutral();
  begin_undoable_command(name);
  route_checkpoint = create_checkpoint();
}

void end_undoable_route() {
  // Released, not restored: the records of the route stay on the stack and become part of the
  // command finished next.
  if (route_checkpoint) release_checkpoint(route_checkpoint);
  route_checkpoint = nullptr;
  finish_undoable_command();
}

namespace {

conflict_recount_fn conflict_recount = nullptr;

// The conflicts of the wiring that an undo or a redo of a recorded wiring
// change leaves, counted again once that wiring is all back.  A pair of
// these brackets the change; undo and redo both run a command's records
// newest first, so the older of the pair runs last and counts, and the
// newer would count wiring about to go.  Undoing one records the other
// role: among the inverses the newer of the pair becomes the older.
class conflict_recount_snapshot : public state_snapshot {
 public:
  explicit conflict_recount_snapshot(bool older) : older_(older) {}
  state_snapshot* capture_live() const override { return new conflict_recount_snapshot(!older_); }
  void restore() const override {
    // The newer of the pair has nothing to do, and without a registered hook neither has the
    // older.
    if (!older_ || !conflict_recount) return;
    // The markers of the count are the wiring's state as it now stands, not
    // an edit of the change: nothing of them goes on its records.
    const bool recording = ZORUndo_recording_active;
    ZORUndo_recording_active = false;
    conflict_recount();
    ZORUndo_recording_active = recording;
  }
  const char* describe() const override { return "conflict count"; }

 private:
  bool older_;
};

}  // namespace

void set_conflict_recount_hook(conflict_recount_fn fn) { conflict_recount = fn; }

// Records the wiring as it stands and then stops recording, so that the change itself can use
// plain operations. Since undo runs backwards, the wiring put on record here comes back after the
// changed wiring has been taken away, and the recount recorded first runs last of all.
void begin_recorded_wiring_change(const char* name) {
  begin_undoable_route(name);
  record_state_snapshot(new conflict_recount_snapshot(true));
  record_all_wiring_as_deleted();
  suspend_undo_recording();
}

void end_recorded_wiring_change(state_snapshot* before) {
  // Recording must be on again before the new wiring is recorded; this pairs with the suspend in
  // begin_recorded_wiring_change.
  resume_undo_recording();
  record_all_wiring_as_made();
  // After the wiring, so that it meets the wiring made again on either
  // side: undo puts it back first and the old wiring comes after it with
  // its own marks, redo after the wiring it marks is there.
  if (before) record_state_snapshot(before);
  record_state_snapshot(new conflict_recount_snapshot(false));
  end_undoable_route();
}
