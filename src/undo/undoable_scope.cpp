#include "undo/undoable_scope.h"

#include "runtime/memory_groups.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

undoable_scope::undoable_scope(const char* name) {
  // The checkpoint lies below the name record, so that a failed command
  // leaves no empty entry for "undo" to step over.
  begin_undoable_command(nullptr);
  checkpoint_ = create_checkpoint();
  if (name) irtu_PrintCmdUndo(memInternName(name));
  open_ = true;
}

undoable_scope::~undoable_scope() {
  // Left by an exception: nothing of the command stays.
  if (open_) close(1);
}

int undoable_scope::close(int result) {
  if (!open_) return result;
  open_ = false;
  if (result != 0) restore_checkpoint(checkpoint_);
  else release_checkpoint(checkpoint_);
  checkpoint_ = nullptr;
  finish_undoable_command();
  return result;
}
