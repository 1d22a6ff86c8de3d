// A design command run as one undoable command: what it changes is recorded
// for undo, and when it fails everything it changed so far is rolled back
// through the undo checkpoint, so that a failed command changes nothing.
#pragma once

struct ZORUndoCheckpointRecord;

class undoable_command {
 public:
  // name: constant text, kept by address for the undo history.
  explicit undoable_command(const char* name);
  ~undoable_command();
  undoable_command(const undoable_command&) = delete;
  undoable_command& operator=(const undoable_command&) = delete;
  // Ends the command: a non-zero result rolls its changes back.  Returns
  // the result.
  int finish(int result);

 private:
  const char* name_ = nullptr;
  ZORUndoCheckpointRecord* checkpoint_ = nullptr;
  bool open_ = false;
};
