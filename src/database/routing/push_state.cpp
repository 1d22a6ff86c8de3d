#include "database/routing/push_state.h"

#include "runtime/ptrset.h"

bool push_deletion_recording = false;

ptrset& push_deletion_set() {
  static ptrset* s = new ptrset;
  return *s;
}

uint8_t pin_escape_mode = 0;

// Stand-in until push and shove brings the escape test: no side opens.
int terminal_escape_sides(const term_typ*, int32_t, int) { return 0; }

// Stand-in until push and shove keeps per-wire state: nothing to forget.
void push_wire_removed(wire_typ*, int) {}
