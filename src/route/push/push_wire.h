// The push of one wire: room made for a new object (the pusher) by moving
// the existing objects it would violate.  The push direction is set before
// the call; the changes are undoable edits and the push opens no checkpoint
// of its own, so callers wrap it in one and roll a failed push back.
#pragma once

struct shape_typ;

// The direction of the next push (1 N, 2 S, 3 E, 4 W).
void set_push_direction(int direction);
int get_push_direction();

// Kinds: 1 and 7 a via moved to the pusher's place (existing is the via's
// shape, pusher its moved copy); 3 and 4 a single pusher shape; 5 a chain
// of pusher shapes; 2, 6 and 9 a wire shape replaced by a new path; 8 a
// component moved.  0 when the push succeeded, -1 when it failed.
int push_wire(shape_typ* pusher, shape_typ* existing, int kind, int flag);
// True when a shape of the chain that is not a fixed terminal shape is in
// conflict.
bool push_conflict_remains(shape_typ* shapes, int mode);
