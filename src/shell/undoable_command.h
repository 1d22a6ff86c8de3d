// A design command run as one undoable command: what it changes is recorded
// for undo, and when it fails everything it changed so far is rolled back
// through the undo checkpoint, so that a failed command changes nothing.
#pragma once

#include "undo/undoable_scope.h"

class undoable_command : public undoable_scope {
 public:
  using undoable_scope::undoable_scope;
  // Ends the command: a non-zero result rolls its changes back.  Returns
  // the result.
  int finish(int result) { return close(result); }
};
