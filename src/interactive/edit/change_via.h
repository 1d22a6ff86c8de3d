// Giving vias another padstack with the mouse: the operations behind
// "edit_change_via_params" and "edit_change_via".  Each via changes in
// place, under its own checkpoint, inside one undoable command.
#pragma once

#include <cstdint>

struct padstack_typ;

// Sets the via type the next changes give (none: nothing requested, which
// is reported and leaves the parameters unset); undo-neutral.
void set_change_via_padstack(padstack_typ* padstack);
// The change-via form's fields from the parameters: "change_via_type",
// "changevia_via", the cut pattern ("cut_rows" ...) and the attribute
// switches ("via_attr_fanout_off" ...).
void write_change_via_vars();
// Entering the change-via mode asks for the via type in its setup form
// while none is set.
void enter_change_via_mode();
// Changes the via under a point, or every via that the box touches.
// 0 always.
int edit_change_via(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Turns the via under a point, or every via that the box touches, by 90
// degrees in place, each under its own checkpoint inside one undoable
// command; a via that no longer fits keeps its rotation.  0 always.
int edit_rotate_via(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
