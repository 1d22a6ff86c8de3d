// Push-and-shove state that the geometry kernel feeds: while deletion
// recording is on, every destroyed shape's address goes into a set.
#pragma once

class ptrset;

extern bool push_deletion_recording;
ptrset& push_deletion_set();

#include <cstdint>

struct term_typ;
struct wire_typ;

// Bit 0 enables pin escapes, bit 1 via escapes.
extern uint8_t pin_escape_mode;
// The sides (1 top, 2 bottom, 4 right, 8 left) on which a terminal's
// obstacle opens for an escape; 0 when none.  The escape test arrives with
// push and shove; until then no side opens.
int terminal_escape_sides(const term_typ* term, int32_t clearance, int layer);
// Told of each wire that the clean-up deletes from a chain of wires to
// delete (mode 1), so that push and shove forgets what it keeps of it.
void push_wire_removed(wire_typ* wire, int mode);
