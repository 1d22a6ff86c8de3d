// Undo of state that no finer record covers: rule records, settings and
// tables that a command replaces as a whole.  The command takes a snapshot
// of what it is about to change; undoing puts the snapshot back and records
// a snapshot of the state it replaced, so that redo works the same way.
#pragma once

class state_snapshot {
 public:
  virtual ~state_snapshot() = default;
  // A new snapshot of the same state as it is now.
  virtual state_snapshot* capture_live() const = 0;
  // Puts the saved state in place.
  virtual void restore() const = 0;
  // A few words for the undo stack dump.
  virtual const char* describe() const = 0;
};

// Records the snapshot, taken before the change, for undo; the record owns
// it.  While nothing is recorded the snapshot is deleted at once: false.
bool record_state_snapshot(state_snapshot* snapshot);

// Runs a change with `saved` taken before it: a change that succeeds (0)
// keeps the snapshot as its undo record, one that fails gets the state put
// back, so a failed command changes nothing.
template <typename F>
int record_unless_failed(state_snapshot* saved, F&& change) {
  const int result = change();
  if (result == 0) {
    record_state_snapshot(saved);
  } else {
    saved->restore();
    delete saved;
  }
  return result;
}

void register_state_snapshot_undo_type();
