// The undo floor's side of database/undo_hook_table.h: the database and the
// geometry kernel record their edits through these.
#include "database/undo_hook_table.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"
#include "undo/undo_edit_polygon.h"
#include "undo/undo_keepouts.h"
#include "undo/undo_polygon.h"

// Fills the global undo_hooks table with the addresses of the functions that edit objects
// undoably, write single records or manage undo ids. Code below the undo layer can then reach them
// through the table without naming them itself. The function has to run before the first call
// through an entry it fills. Running it again stores the same addresses, and the assignments do
// not depend on one another, so their order is free.
void install_undo_hooks() {
  // A reference, not a copy: the assignments must land in the shared table.
  undo_hook_table& h = undo_hooks;
  // An entry has the same name as the function it holds, so a search for one finds the other. No
  // cast is used, so a function whose signature the entry cannot take stops the build here.
  h.break_up_net_recorded = &::break_up_net_recorded;
  h.breakup_goes_on_record = &::breakup_goes_on_record;
  h.build_super_now = &::build_super_now;
  h.irtu_AttachShield = &::irtu_AttachShield;
  h.irtu_BuildSuperOnUndo = &::irtu_BuildSuperOnUndo;
  h.irtu_ChangeTermNet = &::irtu_ChangeTermNet;
  h.irtu_ChangeWireNet = &::irtu_ChangeWireNet;
  h.irtu_CreateShape = &::irtu_CreateShape;
  h.irtu_CreateTerm = &::irtu_CreateTerm;
  h.irtu_CreateUnassignedNet = &::irtu_CreateUnassignedNet;
  h.irtu_DeleteUnassignedNet = &::irtu_DeleteUnassignedNet;
  h.irtu_DetachShield = &::irtu_DetachShield;
  h.irtu_DrawGuide = &::irtu_DrawGuide;
  h.irtu_UndrawGuide = &::irtu_UndrawGuide;
  h.irtu_InsertShpAsFirstOfTerm = &::irtu_InsertShpAsFirstOfTerm;
  h.irtu_SelectTerm = &::irtu_SelectTerm;
  h.irtu_SetTermPnear = &::irtu_SetTermPnear;
  h.irtu_SetWireSelect = &::irtu_SetWireSelect;
  h.irtu_WireInvert = &::irtu_WireInvert;
  h.irtu_WireSetTermfrom = &::irtu_WireSetTermfrom;
  h.irtu_WireSetTermto = &::irtu_WireSetTermto;
  h.irtu_WireSetType = &::irtu_WireSetType;
  h.irtu_convert_via = &::irtu_convert_via;
  h.irtu_create_wire = &::irtu_create_wire;
  h.irtu_delete_terminal = &::irtu_delete_terminal;
  h.irtu_delete_wire = &::irtu_delete_wire;
  h.irtu_set_wire_first_shape = &::irtu_set_wire_first_shape;
  h.move_term_shapes = &::move_term_shapes;
  h.record_all_routing_modified = &::record_all_routing_modified;
  h.record_create_shape = &::record_create_shape;
  h.record_move_shape = &::record_move_shape;
  h.record_polygon_shape = &::record_polygon_shape;
  h.record_polygon_start = &::record_polygon_start;
  h.record_shape_direct = &::record_shape_direct;
  h.record_shape_kind = &::record_shape_kind;
  h.record_shape_zbounds = &::record_shape_zbounds;
  h.record_shape_lead_ext = &::record_shape_lead_ext;
  h.record_shape_trail_ext = &::record_shape_trail_ext;
  h.record_set_short_term = &::record_set_short_term;
  h.record_wire_invert = &::record_wire_invert;
  h.remove_dangling_terms_undoable = &::remove_dangling_terms_undoable;
  h.set_object_flag_undoable = &::set_object_flag_undoable;
  h.record_whole_polygon = &::record_whole_polygon;
  h.record_polygon_field = &::record_polygon_field;
  h.record_polygon_bit = &::record_polygon_bit;
  h.record_point_at = &::record_point_at;
  h.record_construct_polygon = &::record_construct_polygon;
  h.record_destruct_polygon = &::record_destruct_polygon;
  h.record_add_point_array = &::record_add_point_array;
  h.record_remove_point_array = &::record_remove_point_array;
  h.record_polygon_move = &::record_polygon_move;
  h.record_mps_add = &::record_mps_add;
  h.record_mps_remove = &::record_mps_remove;
  h.record_mps_frame = &::record_mps_frame;
  h.record_polygon_bracket = &::record_polygon_bracket;
  h.draw_whole_polygon = &::draw_whole_polygon;
  h.record_keepout_swap = &::record_keepout_swap;
  // These entries lead to the id tables. Default arguments do not travel with a function's
  // address, so a call through a plain pointer has to pass the id and the list itself.
  h.ptr_to_undo_id = &::ptr_to_undo_id;
  h.undo_id_to_ptr = &::undo_id_to_ptr;
  h.retire_undo_id = &::retire_undo_id;
  h.forget_undo_id = &::forget_undo_id;
  h.pin_undo_id = &::pin_undo_id;
  h.unpin_undo_id = &::unpin_undo_id;
  h.forget_all_undo_ids = &::forget_all_undo_ids;
  h.new_undo_id = &::new_undo_id;
  h.undo_object_freed = &::undo_object_freed;
  h.undo_id_count = &::undo_id_count;
}
