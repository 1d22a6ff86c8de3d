// What the writers need of the read wiring that the records do not keep:
// the marks of vias and wiring terminals, kept beside the records so that
// undo can put them back as well as the reader set them.
#pragma once

#include <cstdint>

struct term_typ;

struct via_marks {
  uint32_t attributes = 0;  // the attribute bits beyond the type bits
  int mirror = 0;           // 1 y, 2 x, 3 xy
  int via_number = 0;
  bool supply = false;
};
// The marks of a via or wiring terminal (zero marks when it has none).
via_marks terminal_wiring_marks(const term_typ* term);
void set_terminal_wiring_marks(const term_typ* term, const via_marks& marks);
// A terminal freed takes its marks along: a new one made at its address
// starts without them.
void forget_terminal_wiring_marks(const term_typ* term);
// Every terminal's marks go (a new read starts without them).
void clear_terminal_wiring_marks();
