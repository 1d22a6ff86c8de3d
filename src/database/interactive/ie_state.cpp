/*
 * Holds the interactive editing state in process-wide objects and returns it to its starting
 * values in one call.
 */
#include "database/interactive/ie_state.h"

bool ie_select_finish = false;

namespace {
ie_state_typ the_ie_state;
edit_copy_state the_copy_state;
object_edit_sets* the_object_edit = new object_edit_sets;
}  // namespace

ie_state_typ& ie_state() { return the_ie_state; }
edit_copy_state& edit_copy() { return the_copy_state; }
object_edit_sets& object_edit() { return *the_object_edit; }

void reset_ie_state() {
  the_ie_state = ie_state_typ{};
  the_copy_state = edit_copy_state{};
  ie_select_finish = false;
  // Cleared field by field, unlike the two assignments above: a field added to object_edit_sets
  // needs its own reset here.
  object_edit_sets& o = object_edit();
  o.components.clear(), o.polygons.clear(), o.terminals.clear(), o.wires.clear();
  o.ref_point = db_point{}, o.last_drop = db_point{};
  o.copy_net_assignment = true;
}
