// The database and the geometry kernel record their edits, and tell
// placement of what they place, only through the tables the higher floors
// fill at start-up: an entry left empty would silently skip its call.
#include <gtest/gtest.h>

#include "database/placement_hook_table.h"
#include "database/undo_hook_table.h"

// Reads the undo and placement hook tables and expects a function in every entry named here.
// Neither test installs anything or calls a hook, so both depend on the tables having been filled
// before the test bodies run. The entries are listed by hand, which means that a hook added to a
// table is covered only once a line for it is added here. The checks are independent of each other
// and may stand in any order.
TEST(UndoHooks, EveryEntryIsInstalled) {
  // EXPECT is used in place of ASSERT so that one run reports all the empty entries and does not
  // stop at the first. The streamed text repeats the entry's name, which keeps the failure message
  // easy to search for.
  EXPECT_NE(undo_hooks.break_up_net_recorded, nullptr) << "break_up_net_recorded";
  EXPECT_NE(undo_hooks.breakup_goes_on_record, nullptr) << "breakup_goes_on_record";
  EXPECT_NE(undo_hooks.build_super_now, nullptr) << "build_super_now";
  EXPECT_NE(undo_hooks.irtu_AttachShield, nullptr) << "irtu_AttachShield";
  EXPECT_NE(undo_hooks.irtu_BuildSuperOnUndo, nullptr) << "irtu_BuildSuperOnUndo";
  EXPECT_NE(undo_hooks.irtu_ChangeTermNet, nullptr) << "irtu_ChangeTermNet";
  EXPECT_NE(undo_hooks.irtu_ChangeWireNet, nullptr) << "irtu_ChangeWireNet";
  EXPECT_NE(undo_hooks.irtu_CreateShape, nullptr) << "irtu_CreateShape";
  EXPECT_NE(undo_hooks.irtu_CreateTerm, nullptr) << "irtu_CreateTerm";
  EXPECT_NE(undo_hooks.irtu_CreateUnassignedNet, nullptr) << "irtu_CreateUnassignedNet";
  EXPECT_NE(undo_hooks.irtu_DeleteUnassignedNet, nullptr) << "irtu_DeleteUnassignedNet";
  EXPECT_NE(undo_hooks.irtu_DetachShield, nullptr) << "irtu_DetachShield";
  EXPECT_NE(undo_hooks.irtu_DrawGuide, nullptr) << "irtu_DrawGuide";
  EXPECT_NE(undo_hooks.irtu_UndrawGuide, nullptr) << "irtu_UndrawGuide";
  EXPECT_NE(undo_hooks.irtu_InsertShpAsFirstOfTerm, nullptr) << "irtu_InsertShpAsFirstOfTerm";
  EXPECT_NE(undo_hooks.irtu_SelectTerm, nullptr) << "irtu_SelectTerm";
  EXPECT_NE(undo_hooks.irtu_SetTermPnear, nullptr) << "irtu_SetTermPnear";
  EXPECT_NE(undo_hooks.irtu_SetWireSelect, nullptr) << "irtu_SetWireSelect";
  EXPECT_NE(undo_hooks.irtu_WireInvert, nullptr) << "irtu_WireInvert";
  EXPECT_NE(undo_hooks.irtu_WireSetTermfrom, nullptr) << "irtu_WireSetTermfrom";
  EXPECT_NE(undo_hooks.irtu_WireSetTermto, nullptr) << "irtu_WireSetTermto";
  EXPECT_NE(undo_hooks.irtu_WireSetType, nullptr) << "irtu_WireSetType";
  EXPECT_NE(undo_hooks.irtu_convert_via, nullptr) << "irtu_convert_via";
  EXPECT_NE(undo_hooks.irtu_create_wire, nullptr) << "irtu_create_wire";
  EXPECT_NE(undo_hooks.irtu_delete_terminal, nullptr) << "irtu_delete_terminal";
  EXPECT_NE(undo_hooks.irtu_delete_wire, nullptr) << "irtu_delete_wire";
  EXPECT_NE(undo_hooks.irtu_set_wire_first_shape, nullptr) << "irtu_set_wire_first_shape";
  EXPECT_NE(undo_hooks.move_term_shapes, nullptr) << "move_term_shapes";
  // Entries are checked only for being non-null. A hook filled with the wrong function of the same
  // signature would still pass, so the behaviour behind each one needs its own tests.
  EXPECT_NE(undo_hooks.record_all_routing_modified, nullptr) << "record_all_routing_modified";
  EXPECT_NE(undo_hooks.record_create_shape, nullptr) << "record_create_shape";
  EXPECT_NE(undo_hooks.record_move_shape, nullptr) << "record_move_shape";
  EXPECT_NE(undo_hooks.record_polygon_shape, nullptr) << "record_polygon_shape";
  EXPECT_NE(undo_hooks.record_polygon_start, nullptr) << "record_polygon_start";
  EXPECT_NE(undo_hooks.record_shape_direct, nullptr) << "record_shape_direct";
  EXPECT_NE(undo_hooks.record_shape_kind, nullptr) << "record_shape_kind";
  EXPECT_NE(undo_hooks.record_shape_zbounds, nullptr) << "record_shape_zbounds";
  EXPECT_NE(undo_hooks.record_shape_lead_ext, nullptr) << "record_shape_lead_ext";
  EXPECT_NE(undo_hooks.record_shape_trail_ext, nullptr) << "record_shape_trail_ext";
  EXPECT_NE(undo_hooks.record_set_short_term, nullptr) << "record_set_short_term";
  EXPECT_NE(undo_hooks.record_wire_invert, nullptr) << "record_wire_invert";
  EXPECT_NE(undo_hooks.remove_dangling_terms_undoable, nullptr) << "remove_dangling_terms_undoable";
  EXPECT_NE(undo_hooks.set_object_flag_undoable, nullptr) << "set_object_flag_undoable";
  // The entries from here to the end deal with undo ids and the objects they stand for. They are
  // checked one by one because a table can be filled in part, and a single missing assignment
  // leaves just that entry null.
  EXPECT_NE(undo_hooks.ptr_to_undo_id, nullptr) << "ptr_to_undo_id";
  EXPECT_NE(undo_hooks.undo_id_to_ptr, nullptr) << "undo_id_to_ptr";
  EXPECT_NE(undo_hooks.retire_undo_id, nullptr) << "retire_undo_id";
  EXPECT_NE(undo_hooks.forget_undo_id, nullptr) << "forget_undo_id";
  EXPECT_NE(undo_hooks.pin_undo_id, nullptr) << "pin_undo_id";
  EXPECT_NE(undo_hooks.unpin_undo_id, nullptr) << "unpin_undo_id";
  EXPECT_NE(undo_hooks.forget_all_undo_ids, nullptr) << "forget_all_undo_ids";
  EXPECT_NE(undo_hooks.new_undo_id, nullptr) << "new_undo_id";
  EXPECT_NE(undo_hooks.undo_object_freed, nullptr) << "undo_object_freed";
  EXPECT_NE(undo_hooks.undo_id_count, nullptr) << "undo_id_count";
}

// The placement table is separate from the undo table and can be empty while the other is
// complete, so it has its own test. No text is streamed here, as the framework already prints the
// failing expression with the entry's name in it.
TEST(PlacementHooks, EveryEntryIsInstalled) {
  EXPECT_NE(placement_hooks.plc_pin_placed, nullptr);
  EXPECT_NE(placement_hooks.plc_component_placed, nullptr);
  EXPECT_NE(placement_hooks.plc_wants_interactive_record, nullptr);
  EXPECT_NE(placement_hooks.plc_place, nullptr);
}
