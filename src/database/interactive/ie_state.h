// The state of interactive editing that undo restores: the interactive-edit
// object (mode, rotation, mirroring, lock direction and the pending
// duplications), the copy mode and the select-finish flag.  Every change
// goes through the undoable setters of undo/edit_state_undo.h.
#pragma once

#include <cstdint>

#include "runtime/ptrset.h"

struct term_typ;

// A point of the database that undo restores by the point's own id (the
// reference point of moved objects).
struct db_point {
  int32_t x = 0, y = 0;
};

// The one interactive-edit object.  Angles are in degrees; the commands
// normalise a rotation to 0 up to 360 before they store it.
struct ie_state_typ {
  int32_t mode = 0;
  double rotate = 0.0, rotate_default = 0.0, rotate_increment = 90.0;
  int32_t mirror = 0, mirror_default = 0, mirror_increment = 0;  // 0 none, 1 y, 2 x, 3 xy, 4 off
  int32_t lock_direction = 0;
  bool dup_poly_pending = false;
  bool dup_wire_pending = false;
};
ie_state_typ& ie_state();

// What object editing has picked and where it measures from: the sets
// change through ptrset_insert_undoable and ptrset_remove_undoable, the
// reference point through irtu_SetDBPoint.  The last drop point is the
// ghost's, not part of the undone state.
struct object_edit_sets {
  ptrset components, polygons, terminals, wires;
  db_point ref_point;
  db_point last_drop;
  // Duplicated polygons keep the nets of those they copy.
  bool copy_net_assignment = true;
};
object_edit_sets& object_edit();

// The copy mode of interactive editing.
struct edit_copy_state {
  int32_t mirror = 0;
  bool power = true;
  int32_t pick_copy_mode = 1;  // 1 a template of one wire, 0 of several
  term_typ* base_term = nullptr;
};
edit_copy_state& edit_copy();

// Set by "edit_select_target", cleared by "edit_cancel_target".
extern bool ie_select_finish;

// Every value back to its start (a new design, tests).
void reset_ie_state();
