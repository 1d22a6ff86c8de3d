/*
 * Keeps the move tool's two picks as plain pointers, both null at start.
 */
#include "interactive/edit/move_tool.h"

#include "undo/undo.h"

namespace {
shape_typ* the_move_shape = nullptr;
shape_typ* the_extend_move_shape = nullptr;
}  // namespace

shape_typ* move_shape() { return the_move_shape; }
shape_typ* extend_move_shape() { return the_extend_move_shape; }

void set_move_shape(shape_typ* s) {
  // Records even an unchanged value, which edit_move relies on before its edits.
  record_move_shape(the_move_shape, false);
  the_move_shape = s;
}

void set_extend_move_shape(shape_typ* s) {
  // True marks the record as the extension's.
  record_move_shape(the_extend_move_shape, true);
  the_extend_move_shape = s;
}
