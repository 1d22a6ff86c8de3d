// Sliding routed wiring with the mouse: the operations behind
// "edit_pick_move", "ghost_move" and "edit_move".  A pick chooses a wire
// segment, a via or a junction under the click; a move slides it across
// itself (a segment) or along one axis (a via or junction) to the point,
// the neighbouring segments stretching to stay joined and other wiring
// pushed aside.  Each word is one undoable command, and the picked object
// is part of the state that undo gives back: undo after a move returns to
// dragging the same object.
#pragma once

#include <cstdint>

// Picks the object under the box (a point when both corners are equal);
// "Nothing picked." when there is none.  0 always.
int edit_pick_move(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Picks a second segment or via of the net of the picked one, so that
// everything of the net running alongside between the two moves with
// them; "Nothing picked." and back to picking when there is none (quietly
// on the picked object itself).  0 always.
int edit_extend_pick_move(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Moves the picked object towards (x, y) and returns to picking; "No
// available moves." when the move cannot be made, with nothing changed.
// 0 always.
int edit_move(int32_t x, int32_t y);
// Tries the move to (x, y) and rolls it back, so that the view can show
// it; keeps the point as the start of the next trial when it succeeds.
int ghost_move(int32_t x, int32_t y);

// The direction code of a displacement applied to a segment of the given
// direction, and the axis class the move keeps to (0: no move).
int move_direction_code(int segment_dir, int32_t dx, int32_t dy, int* axis_class);
