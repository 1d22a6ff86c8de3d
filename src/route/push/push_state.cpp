/*
 * Keeps the deletion-recording switch and its address set.
 */
#include "route/push/push_state.h"

#include "runtime/ptrset.h"

bool push_deletion_recording = false;

ptrset& push_deletion_set() {
  // Built on first call, never deleted, so usable during exit.
  static ptrset* s = new ptrset;
  return *s;
}
