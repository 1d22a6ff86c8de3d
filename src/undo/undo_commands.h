// Undoable commands: the per-command undo state that brackets every command,
// undoable commands with their boundaries, undo, redo and compound undo,
// checkpoints for tentative edits, neutral groups, suspension and preserved
// pointers.
#pragma once

#include <cstdint>

// Recorders record only while this is on.
extern bool ZORUndo_recording_active;

// The program-wide undo state.
struct undo_command_state {
  bool undoing = false;
  bool redoing = false;
  bool checkpoint_undo_running = false;
  bool nothing_recorded_yet = true;
  bool in_undoable_command = false;
  bool neutral = false;
  bool undoable_done = false;
  bool error_noted = false;
  bool not_undoable_mark = false;
  unsigned neutral_group_depth = 0;
  int32_t suspend_depth = 0;
  unsigned checkpointing_while_suspended = 0;
  bool release_records_while_suspended = true;
  bool checkpoint_outside_command = false;
  int64_t saved_depth = 0, saved_next_undo_depth = -1, saved_last_redo_depth = -1;
  bool saved_next_undo_is_redo = false, saved_next_redo_is_compound_undo = false;
  bool next_undo_is_redo = false;
  bool next_redo_is_compound_undo = false;
  int32_t command_group = 0;
};
// A plain global, ready before any constructor runs: every record asks for
// it, so the question is inline.
extern undo_command_state undo_state_data;
inline undo_command_state& undo_state() { return undo_state_data; }

// Whether a record may be reserved the short way (undo_records.h) while an
// undoable command or an undo runs: the types are registered and the records
// carry no trailer (`undo_short_path_ready`, kept by the stack), no redo runs
// and the command is not neutral.  These change seldom, so they are one flag,
// set again wherever one of them changes; what changes with every command
// (in a command, undoing) is read per record beside it.  Records made in the
// other states (a checkpoint outside a command, after an error) take the
// long way.
extern bool undo_short_path_ready;
extern bool undo_short_path_open;
inline void refresh_undo_short_path() {
  const undo_command_state& c = undo_state_data;
  undo_short_path_open = undo_short_path_ready && !c.redoing && !c.neutral;
}

// -- the command bracket -----------------------------------------------------------

void start_command_undo_state();
void end_command_undo_state();
// The running command records no undo actions.
void declare_undo_neutral();
void cancel_undo_neutral();
void mark_command_not_undoable();
void begin_undo_neutral_group();
void end_undo_neutral_group();
// Do files and prompted commands run inside a nested command.
void begin_nested_command(const char* name = nullptr);
void end_nested_command();

// -- undoable commands -------------------------------------------------------------

// name: the command's constant text (kept by address) or null.
void begin_undoable_command(const char* name, int group = 0, bool compound = false);
void finish_undoable_command();
// Runs the change as one undoable command of the name; 0.
template <typename F>
int run_as_undoable_command(const char* name, F&& change) {
  begin_undoable_command(name);
  change();
  finish_undoable_command();
  return 0;
}
void suspend_undo_recording();
int resume_undo_recording();
bool undo_is_running();
void clear_undo_history();

// 0 when something was undone or redone, 1 when there was nothing.
int undo_last_command();
int redo_last_command(bool from_undo = false);
int undo_compound_command();

// -- checkpoints -------------------------------------------------------------------

struct ZORUndoCheckpointRecord {
  ZORUndoCheckpointRecord* previous;
  uint32_t depth;  // stack depth in bytes when created
};
ZORUndoCheckpointRecord* create_checkpoint();
void restore_checkpoint(ZORUndoCheckpointRecord* checkpoint);
void release_checkpoint(ZORUndoCheckpointRecord* checkpoint);
void undo_to_checkpoint(ZORUndoCheckpointRecord* checkpoint);
void undo_to_checkpoint_and_restore(ZORUndoCheckpointRecord* checkpoint, int mode);
void set_release_records_while_suspended(bool flag);
// The newest live checkpoint.
ZORUndoCheckpointRecord* current_checkpoint();

// -- preserved pointers ------------------------------------------------------------

struct ZORUndoPreservePtrRec {
  ZORUndoPreservePtrRec* next;
  void** variable;
  uint32_t id;
};
uint32_t push_preserved_pointer(void** variable, ZORUndoPreservePtrRec** list);
void pop_preserved_pointer(ZORUndoPreservePtrRec** list);
ZORUndoPreservePtrRec* preserved_pointer_mark(ZORUndoPreservePtrRec** list);
void pop_preserved_pointers_to(ZORUndoPreservePtrRec* mark, ZORUndoPreservePtrRec** list);
// Sets every variable of the list recorded with the id to the object.
void repoint_preserved_pointers(ZORUndoPreservePtrRec* list, uint32_t id, void* object);

// -- commands that change the wiring -------------------------------------------------

class state_snapshot;
// A routing command: one undoable command over a checkpoint.
void begin_undoable_route(const char* name);
void end_undoable_route();
// A route command whose passes change the wiring through the plain
// operations: the whole wiring is recorded as it was before and as it is
// after, so that the command is one undoable edit.
void begin_recorded_wiring_change(const char* name);
// `before`, a snapshot of further state taken before the command, goes with
// it (the undo record owns it).
void end_recorded_wiring_change(state_snapshot* before = nullptr);
// How the checker counts the conflicts of the whole wiring again, marks and
// markers, quietly; it registers it.  Undo and redo of a recorded wiring
// change bring back wiring whose records hold no conflict marks, and the
// passes that follow weigh wiring by those marks.
using conflict_recount_fn = void (*)();
void set_conflict_recount_hook(conflict_recount_fn fn);
// The run's result, the run bracketed as one recorded wiring change.
template <typename Run>
int run_as_recorded_wiring_change(const char* name, Run run) {
  begin_recorded_wiring_change(name);
  const int result = run();
  end_recorded_wiring_change();
  return result;
}
