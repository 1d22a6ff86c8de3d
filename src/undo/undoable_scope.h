// One undoable command around a command's work, taken back whole when the
// work fails: a command that stops at a bad clause leaves the design as it
// found it and adds nothing to the history.
#pragma once

struct ZORUndoCheckpointRecord;

class undoable_scope {
 public:
  // The name is what "undo" reports; it is copied.
  explicit undoable_scope(const char* name);
  ~undoable_scope();
  undoable_scope(const undoable_scope&) = delete;
  undoable_scope& operator=(const undoable_scope&) = delete;
  // Closes the command: a non-zero result (a failure, or a question
  // answered no) takes back every record made since it opened.  The result
  // is handed back.
  int close(int result);

 private:
  ZORUndoCheckpointRecord* checkpoint_ = nullptr;
  bool open_ = false;
};

// The work inside one scope; its result closes the scope.
template <typename F>
int run_undoable(const char* name, F&& work) {
  undoable_scope scope(name);
  return scope.close(work());
}
