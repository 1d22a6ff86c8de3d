// The two shape variables of the move tool of interactive editing; their
// setters record the value they replace for undo.
#pragma once

struct shape_typ;

shape_typ* move_shape();
shape_typ* extend_move_shape();
void set_move_shape(shape_typ* shape);
void set_extend_move_shape(shape_typ* shape);

// The bracket of the change-polygon command: a batch of erasures with the
// ghosts cleared, recorded for undo.
void start_change_polygon_cmd();
void finish_change_polygon_cmd();

// Set while the move mode moves objects.
extern bool move_in_progress;
