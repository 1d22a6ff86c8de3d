#include "database/interactive/move_tool.h"

#include "runtime/display_hooks.h"
#include "database/undo_hooks.h"
#include "database/undo_types.h"

bool move_in_progress = false;

namespace {
shape_typ* the_move_shape = nullptr;
shape_typ* the_extend_move_shape = nullptr;
move_tool_state the_move_tool;
}  // namespace

move_tool_state& move_tool() { return the_move_tool; }

shape_typ* move_shape() { return the_move_shape; }
shape_typ* extend_move_shape() { return the_extend_move_shape; }

void set_move_shape(shape_typ* s) {
  record_move_shape(the_move_shape, false);
  the_move_shape = s;
}

void set_extend_move_shape(shape_typ* s) {
  record_move_shape(the_extend_move_shape, true);
  the_extend_move_shape = s;
}

void start_change_polygon_cmd() {
  begin_batch_undraw();
  ghost_clear(nullptr);
  record_polygon_bracket(UT_UnStartChangePolygonCmd);
}

void finish_change_polygon_cmd() {
  if (batch_undraw_depth() > 0) end_batch_undraw();
  record_polygon_bracket(UT_UnFinishChangePolygonCmd);
}
