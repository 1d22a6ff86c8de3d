#include "database/routing/push_state.h"

bool push_deletion_recording = false;

deletion_record& push_deletions() {
  static deletion_record* r = new deletion_record;
  return *r;
}

uint8_t pin_escape_mode = 0;

// Stand-in until push and shove brings the escape test: no side opens.
int terminal_escape_sides(const term_typ*, int32_t, int) { return 0; }

// Stand-in until push and shove keeps per-wire state: nothing to forget.
void push_wire_removed(wire_typ*, int) {}
