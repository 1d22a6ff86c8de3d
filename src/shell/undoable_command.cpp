#include "shell/undoable_command.h"

#include "undo/undo.h"
#include "undo/undo_commands.h"

undoable_command::undoable_command(const char* name) : name_(name) {
  // The name is recorded only when the command succeeds, so that a failed
  // command leaves no trace in the history.
  begin_undoable_command(nullptr);
  checkpoint_ = create_checkpoint();
  open_ = true;
}

undoable_command::~undoable_command() {
  // Left by an exception: nothing of the command stays.
  if (open_) finish(1);
}

int undoable_command::finish(int result) {
  if (!open_) return result;
  open_ = false;
  if (result != 0) {
    restore_checkpoint(checkpoint_);
  } else {
    if (name_) irtu_PrintCmdUndo(name_);
    release_checkpoint(checkpoint_);
  }
  finish_undoable_command();
  return result;
}
