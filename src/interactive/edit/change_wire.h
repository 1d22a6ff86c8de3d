// Giving wire segments a new width with the mouse: the operations behind
// "edit_change_wire_params" and "edit_change_wire".  A changed segment
// becomes a wire of its own between junctions, so that the rest of its wire
// keeps its width; each change is one undoable command.
#pragma once

#include <cstdint>

// Sets the width the next changes give; undo-neutral.
void set_change_wire_width(int32_t width);
// The width the next changes give (0 before one was set).
int32_t change_wire_width();
// What entering the change-wire mode says: the width the clicks will give,
// or the setup form that asks for one when none is set yet.
void enter_change_wire_mode();
// Changes the width of the segment under a point, or of every segment that
// the box touches, reporting per net.  0 always.
int edit_change_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
