/*
 * Stores a whole saved state behind one undo record, which owns it; undoing swaps it with the live
 * state by way of a new record.
 */
#include "undo/state_snapshot.h"

#include "undo/undo_records.h"
#include "database/undo_types.h"

namespace {

struct rec_snapshot {
  uint32_t type;
  uint32_t pad;
  state_snapshot* snapshot;
};

}  // namespace

// Ownership passes in either case: after false the snapshot is already deleted and the caller must
// not touch it.
bool record_state_snapshot(state_snapshot* snapshot) {
  if (!snapshot) return false;
  if (auto* r = undo_reserve<rec_snapshot>(UT_UndoRestoreState, 16)) {
    r->snapshot = snapshot;
    return true;
  }
  delete snapshot;
  return false;
}

void register_state_snapshot_undo_type() {
  KV_UNDO_REGISTER(
      UT_UndoRestoreState, 16, rec_snapshot,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_snapshot*>(r);
        out_fprintf(f, "state=%s\n", x->snapshot ? x->snapshot->describe() : "none");
      },
      [](void* r) {
        // The record stays on the stack (undo) or is released after this
        // (redo, checkpoints): the saved state is copied, never moved.
        auto* x = static_cast<rec_snapshot*>(r);
        if (!x->snapshot) return;
        // The live state has to be captured before restore overwrites it, or redo would bring back
        // the wrong state.
        state_snapshot* live = x->snapshot->capture_live();
        x->snapshot->restore();
        record_state_snapshot(live);
      },
      [](void* r) {
        auto* x = static_cast<rec_snapshot*>(r);
        delete x->snapshot;
        // Cleared so that a second release deletes nothing.
        x->snapshot = nullptr;
      });
}
