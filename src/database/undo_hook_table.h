// The table through which the database and the geometry kernel reach the
// undo floor.  Every edit they make must leave its undo record, yet undo sits
// above them (its records know the whole design), so the undo floor fills
// this table at start-up with its recorders and id tables
// (install_undo_hooks); the callers use database/undo_hooks.h.
#pragma once

#include <cstdint>
#include <functional>

// Forward declarations are enough because the table handles these types through pointers only.
// This keeps the header free of the database headers that define them.
struct DBPointArray;
struct MovePolygonStateRec;
struct PolygonPart;
struct net_typ;
struct place_typ;
struct polygon_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;
struct ZORUndoPreservePtrRec;

// Each entry starts null, so a call has to test its entry first, which the wrappers of the same
// names in undo_hooks.h do. The null defaults are constants, so the table is set up before any
// dynamic initializer runs and cannot wipe an entry filled early. A new hook needs an entry here,
// a wrapper with the same argument order and a using line in undo_hooks.h. The entries are plain
// function pointers, so a lambda put here cannot capture anything.
struct undo_hook_table {
  // undo
  void (*break_up_net_recorded)(net_typ*, const std::function<void(net_typ*)>&) = nullptr;
  bool (*breakup_goes_on_record)(const net_typ*) = nullptr;
  void (*build_super_now)(net_typ*) = nullptr;
  void (*irtu_AttachShield)(wire_typ*, wire_typ*) = nullptr;
  void (*irtu_BuildSuperOnUndo)(net_typ*) = nullptr;
  void (*irtu_ChangeTermNet)(term_typ*, net_typ*) = nullptr;
  void (*irtu_ChangeWireNet)(wire_typ*, net_typ*) = nullptr;
  // The arguments run x1, y1, x2, y2, width, zone, layer, dir, id. Nearly all are integers, so a
  // recorder that declares them in another order still compiles.
  shape_typ* (*irtu_CreateShape)(int32_t, int32_t, int32_t, int32_t, int32_t, bool, int, int, uint32_t) = nullptr;
  void (*irtu_CreateTerm)(term_typ*, uint32_t) = nullptr;
  net_typ* (*irtu_CreateUnassignedNet)(int, bool, uint32_t) = nullptr;
  void (*irtu_DeleteUnassignedNet)(net_typ*, uint32_t) = nullptr;
  void (*irtu_DetachShield)(wire_typ*, wire_typ*) = nullptr;
  void (*irtu_DrawGuide)(wire_typ*) = nullptr;
  void (*irtu_UndrawGuide)(wire_typ*) = nullptr;
  void (*irtu_InsertShpAsFirstOfTerm)(term_typ*, shape_typ*) = nullptr;
  void (*irtu_SelectTerm)(term_typ*, bool) = nullptr;
  void (*irtu_SetTermPnear)(term_typ*, void*) = nullptr;
  void (*irtu_SetWireSelect)(wire_typ*, uint8_t) = nullptr;
  void (*irtu_WireInvert)(wire_typ*) = nullptr;
  // The two flags are maintain, then record_maintain, here and in the matching Termto and
  // delete_wire entries.
  void (*irtu_WireSetTermfrom)(wire_typ*, term_typ*, bool, bool) = nullptr;
  void (*irtu_WireSetTermto)(wire_typ*, term_typ*, bool, bool) = nullptr;
  void (*irtu_WireSetType)(wire_typ*, uint16_t) = nullptr;
  void (*irtu_convert_via)(term_typ*, int) = nullptr;
  // The first terminal is the from end, the second the to end; the wire argument is a template and
  // the new wire is the result.
  wire_typ* (*irtu_create_wire)(term_typ*, term_typ*, wire_typ*, bool, uint32_t) = nullptr;
  void (*irtu_delete_terminal)(term_typ*, uint32_t) = nullptr;
  void (*irtu_delete_wire)(wire_typ*, wire_typ*, bool, bool, uint32_t) = nullptr;
  void (*irtu_set_wire_first_shape)(wire_typ*, shape_typ*) = nullptr;
  void (*move_term_shapes)(term_typ*, int32_t, int32_t, bool) = nullptr;
  void (*record_all_routing_modified)() = nullptr;
  void (*record_create_shape)(shape_typ*, bool, uint32_t) = nullptr;
  void (*record_move_shape)(shape_typ*, bool) = nullptr;
  void (*record_polygon_shape)(shape_typ*) = nullptr;
  void (*record_polygon_start)(shape_typ*) = nullptr;
  void (*record_shape_direct)(shape_typ*) = nullptr;
  void (*record_shape_kind)(shape_typ*) = nullptr;
  void (*record_shape_zbounds)(shape_typ*) = nullptr;
  void (*record_shape_lead_ext)(shape_typ*, int) = nullptr;
  void (*record_shape_trail_ext)(shape_typ*, int) = nullptr;
  void (*record_set_short_term)(term_typ*) = nullptr;
  void (*record_wire_invert)(wire_typ*) = nullptr;
  void (*remove_dangling_terms_undoable)(net_typ*) = nullptr;
  // The two integers are the value, then force.
  void (*set_object_flag_undoable)(net_typ*, int, int) = nullptr;
  // the polygon objects and the brackets around polygon commands
  void (*record_whole_polygon)(PolygonPart*) = nullptr;
  void (*record_polygon_field)(int, polygon_typ*, shape_typ*) = nullptr;
  void (*record_polygon_bit)(int, polygon_typ*, bool) = nullptr;
  // The arguments are the array, the index in it, then x and y.
  void (*record_point_at)(DBPointArray*, int, int32_t, int32_t) = nullptr;
  void (*record_construct_polygon)(uint32_t) = nullptr;
  void (*record_destruct_polygon)(polygon_typ*, uint32_t) = nullptr;
  void (*record_add_point_array)(polygon_typ*, uint32_t) = nullptr;
  void (*record_remove_point_array)(polygon_typ*, DBPointArray*, uint32_t) = nullptr;
  void (*record_polygon_move)(int, polygon_typ*) = nullptr;
  void (*record_mps_add)(MovePolygonStateRec*, polygon_typ*) = nullptr;
  // The shape is the border, followed by x and y.
  void (*record_mps_remove)(MovePolygonStateRec*, polygon_typ*, shape_typ*, int32_t, int32_t) = nullptr;
  void (*record_mps_frame)(int, MovePolygonStateRec*) = nullptr;
  void (*record_polygon_bracket)(int) = nullptr;
  void (*draw_whole_polygon)(shape_typ*, bool) = nullptr;
  // a component's keepout chain swapped by simplification
  bool (*record_keepout_swap)(place_typ*, shape_typ*) = nullptr;
  // undo_ids
  uint32_t (*ptr_to_undo_id)(const void*, uint32_t, ZORUndoPreservePtrRec*) = nullptr;
  // The result carries no type, so the caller must know what kind of object the id stands for;
  // undo_object in undo_hooks.h adds the cast.
  void* (*undo_id_to_ptr)(uint32_t) = nullptr;
  uint32_t (*retire_undo_id)(const void*, uint32_t) = nullptr;
  void (*forget_undo_id)(uint32_t) = nullptr;
  uint32_t (*pin_undo_id)(const void*) = nullptr;
  // Takes the id, not the object, so whoever pins must keep the id that pin_undo_id returned.
  void (*unpin_undo_id)(uint32_t) = nullptr;
  void (*forget_all_undo_ids)() = nullptr;
  uint32_t (*new_undo_id)() = nullptr;
  void (*undo_object_freed)(const void*) = nullptr;
  uint32_t (*undo_id_count)() = nullptr;
};

// Empty until the undo floor installs itself.
extern undo_hook_table undo_hooks;
