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

struct shape_typ;
// The two wire-push operations in progress (the checker keeps same-net
// pairs apart while the router spreads, unless one of them runs).
extern bool push_in_progress[2];
// Cuts a wire shape back to the edge of the terminal's pads on its layer:
// each end that lies in a pad moves along the path to where the path leaves
// it; a shape that lies wholly in a pad is marked deleted.
void trim_path_at_pad(shape_typ* path, const term_typ* term);
// The same against every shape of the terminal's pin.
void trim_path_by_pin_shapes(shape_typ* path, const term_typ* term);
// The IC push conflict test of a shape against a terminal.
bool ic_push_conflict(const shape_typ* s, const term_typ* term);
// Told of each wire that the clean-up deletes from a chain of wires to
// delete (mode 1), so that push and shove forgets what it keeps of it.
void push_wire_removed(wire_typ* wire, int mode);
