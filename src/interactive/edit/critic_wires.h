// Wire criticism by the mouse: the words behind "edit_critic_wire".  A box
// over routed wiring runs the router's clean-up of single wires (notches
// cut, Vs cut, L corners flipped) over every wire with a piece in the box,
// each clean-up kept only where it leaves the wire better, lengthens those
// under length rules while automatic length adjustment is on, then tidies
// the nets those wires belong to.  The whole is one undoable command.
#pragma once

#include <cstdint>

struct wire_typ;

// Criticises the wires in the box (corners in any order).  0 always.
int critic_wires(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// One round of criticism of one wire; true when anything of it changed.
bool criticize_wire(wire_typ* wire);
