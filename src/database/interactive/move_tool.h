// The two shape variables of the move tool of interactive editing; their
// setters record the value they replace for undo.
#pragma once

#include <cstdint>

struct link_typ;
struct shape_typ;

// The move command's state: 1 picking, 0 dragging; the anchor point; the active
// move mode (0 lets wires slide); the shapes taking part in the move, in
// list cells, newest first.  Changed through undo/edit_state_undo.h.
struct move_tool_state {
  int32_t cmd_state = 0;
  int32_t ax = 0, ay = 0;
  int32_t active_move_mode = 0;
  link_typ* shapes = nullptr;
};
move_tool_state& move_tool();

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
