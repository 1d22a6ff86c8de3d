// The undo calls of the database and the geometry kernel, under the names
// the undo floor gives them (undo/undo.h, undo/undo_ids.h), made through
// the table the undo floor fills.  Until it is filled they record nothing
// (an id is 0, an object null) and a recorded breakup is a plain one.
//
// A file reaches these either through this header or through the undo
// headers, never both: the names would be declared twice.
#pragma once

#include <cstdint>
#include <functional>

#include "database/undo_hook_table.h"

// Undo state the lower floors read or set; it is plain data, so it lives
// here and the undo floor uses it in place.
// Recorders record only while this is on.
extern bool ZORUndo_recording_active;
// The design-change recording flag that the net change marking tests.
extern bool design_change_recording;
// How the undo primitives draw what they change: 0 nothing, 1 highlight,
// 2 draw, 3 reverse draw, 4 collect the changed area.
extern int undo_graphics_mode;

namespace undo_calls {

// Unlike the other wrappers, this one has work to do even with its entry null: the caller counts
// on the net being broken up, so the callback runs directly. With the entry set, the callback is
// only handed over, and running it is up to the hook. The callback must not be empty, since
// calling an empty std::function throws std::bad_function_call.
inline void break_up_net_recorded(net_typ* net, const std::function<void(net_typ*)>& breakup) {
  if (undo_hooks.break_up_net_recorded)
    undo_hooks.break_up_net_recorded(net, breakup);
  else
    breakup(net);
}
// The false default agrees with break_up_net_recorded, which runs the bare callback when its own
// entry is null.
inline bool breakup_goes_on_record(const net_typ* net) {
  return undo_hooks.breakup_goes_on_record ? undo_hooks.breakup_goes_on_record(net) : false;
}
// Nothing is returned, so a caller cannot tell from this call whether anything was built.
inline void build_super_now(net_typ* net) {
  if (undo_hooks.build_super_now) undo_hooks.build_super_now(net);
}
// The inner wire comes first and the loop second. Both have the same type, so swapped arguments
// compile without complaint.
inline void irtu_AttachShield(wire_typ* inner, wire_typ* loop) {
  if (undo_hooks.irtu_AttachShield) undo_hooks.irtu_AttachShield(inner, loop);
}
inline void irtu_BuildSuperOnUndo(net_typ* net) {
  if (undo_hooks.irtu_BuildSuperOnUndo) undo_hooks.irtu_BuildSuperOnUndo(net);
}
// There is no fallback edit: with the entry null the terminal keeps its net, and the caller is not
// told.
inline void irtu_ChangeTermNet(term_typ* term, net_typ* net) {
  if (undo_hooks.irtu_ChangeTermNet) undo_hooks.irtu_ChangeTermNet(term, net);
}
inline void irtu_ChangeWireNet(wire_typ* wire, net_typ* net) {
  if (undo_hooks.irtu_ChangeWireNet) undo_hooks.irtu_ChangeWireNet(wire, net);
}
// Creates a shape through the hook and hands back its result. Test the result before using it,
// since it is null whenever the entry is. Check the argument order with care: bool and the integer
// types convert into each other, so a zone and layer given the wrong way round still compile.
inline shape_typ* irtu_CreateShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, bool zone, int layer,
                                   int dir, uint32_t id) {
  return undo_hooks.irtu_CreateShape ? undo_hooks.irtu_CreateShape(x1, y1, x2, y2, width, zone, layer, dir, id)
                                     : nullptr;
}
inline void irtu_CreateTerm(term_typ* term, uint32_t id) {
  if (undo_hooks.irtu_CreateTerm) undo_hooks.irtu_CreateTerm(term, id);
}
// The number and the fixed flag convert into each other silently: a call with (true, 5, id)
// arrives as number 1 and fixed true.
inline net_typ* irtu_CreateUnassignedNet(int number, bool fixed, uint32_t id) {
  return undo_hooks.irtu_CreateUnassignedNet ? undo_hooks.irtu_CreateUnassignedNet(number, fixed, id) : nullptr;
}
// With the entry null the net is neither unlinked nor freed, so the pointer stays as it was.
inline void irtu_DeleteUnassignedNet(net_typ* net, uint32_t id) {
  if (undo_hooks.irtu_DeleteUnassignedNet) undo_hooks.irtu_DeleteUnassignedNet(net, id);
}
// Takes its wires in the same order as irtu_AttachShield, inner then loop.
inline void irtu_DetachShield(wire_typ* inner, wire_typ* loop) {
  if (undo_hooks.irtu_DetachShield) undo_hooks.irtu_DetachShield(inner, loop);
}
inline void irtu_DrawGuide(wire_typ* wire) {
  if (undo_hooks.irtu_DrawGuide) undo_hooks.irtu_DrawGuide(wire);
}
inline void irtu_UndrawGuide(wire_typ* wire) {
  if (undo_hooks.irtu_UndrawGuide) undo_hooks.irtu_UndrawGuide(wire);
}
inline void irtu_InsertShpAsFirstOfTerm(term_typ* term, shape_typ* shape) {
  if (undo_hooks.irtu_InsertShpAsFirstOfTerm) undo_hooks.irtu_InsertShpAsFirstOfTerm(term, shape);
}
inline void irtu_SelectTerm(term_typ* term, bool update) {
  if (undo_hooks.irtu_SelectTerm) undo_hooks.irtu_SelectTerm(term, update);
}
// Any object pointer converts to void*, and no tag goes with it, so the hook receives the address
// without being told the kind of object.
inline void irtu_SetTermPnear(term_typ* term, void* near_object) {
  if (undo_hooks.irtu_SetTermPnear) undo_hooks.irtu_SetTermPnear(term, near_object);
}
// The marks are cut to eight bits at the call: 257 arrives as 1 and 256 as 0.
inline void irtu_SetWireSelect(wire_typ* wire, uint8_t marks) {
  if (undo_hooks.irtu_SetWireSelect) undo_hooks.irtu_SetWireSelect(wire, marks);
}
inline void irtu_WireInvert(wire_typ* wire) {
  if (undo_hooks.irtu_WireInvert) undo_hooks.irtu_WireInvert(wire);
}
// The two trailing flags are separate choices passed on unchanged. As neighbouring bools they are
// easy to swap, and the compiler will not notice.
inline void irtu_WireSetTermfrom(wire_typ* wire, term_typ* term, bool maintain, bool record_maintain) {
  if (undo_hooks.irtu_WireSetTermfrom) undo_hooks.irtu_WireSetTermfrom(wire, term, maintain, record_maintain);
}
// Same argument list as irtu_WireSetTermfrom, so the function name alone decides which end of the
// wire is meant.
inline void irtu_WireSetTermto(wire_typ* wire, term_typ* term, bool maintain, bool record_maintain) {
  if (undo_hooks.irtu_WireSetTermto) undo_hooks.irtu_WireSetTermto(wire, term, maintain, record_maintain);
}
// The type is sixteen bits wide, so a larger value loses its upper bits: 65537 arrives as 1.
inline void irtu_WireSetType(wire_typ* wire, uint16_t type) {
  if (undo_hooks.irtu_WireSetType) undo_hooks.irtu_WireSetType(wire, type);
}
inline void irtu_convert_via(term_typ* term, int layer) {
  if (undo_hooks.irtu_convert_via) undo_hooks.irtu_convert_via(term, layer);
}
// A null result has to be handled before the new wire is linked to anything. The from and to
// terminals share a type, so their order is not checked by the compiler.
inline wire_typ* irtu_create_wire(term_typ* from, term_typ* to, wire_typ* tmpl, bool maintain, uint32_t id) {
  return undo_hooks.irtu_create_wire ? undo_hooks.irtu_create_wire(from, to, tmpl, maintain, id) : nullptr;
}
inline void irtu_delete_terminal(term_typ* term, uint32_t id) {
  if (undo_hooks.irtu_delete_terminal) undo_hooks.irtu_delete_terminal(term, id);
}
// The id comes last, after two bools. Since a bool converts to an integer and back, a misplaced
// argument is accepted: an id of 7 given as maintain becomes true.
inline void irtu_delete_wire(wire_typ* wire, wire_typ* tmpl, bool maintain, bool record_maintain, uint32_t id) {
  if (undo_hooks.irtu_delete_wire) undo_hooks.irtu_delete_wire(wire, tmpl, maintain, record_maintain, id);
}
inline void irtu_set_wire_first_shape(wire_typ* wire, shape_typ* shape) {
  if (undo_hooks.irtu_set_wire_first_shape) undo_hooks.irtu_set_wire_first_shape(wire, shape);
}
// This wrapper does not move the shapes itself, so with the entry null they stay where they are,
// whatever dx and dy say.
inline void move_term_shapes(term_typ* term, int32_t dx, int32_t dy, bool draw) {
  if (undo_hooks.move_term_shapes) undo_hooks.move_term_shapes(term, dx, dy, draw);
}
inline void record_all_routing_modified() {
  if (undo_hooks.record_all_routing_modified) undo_hooks.record_all_routing_modified();
}
inline void record_create_shape(shape_typ* shape, bool zoning, uint32_t id) {
  if (undo_hooks.record_create_shape) undo_hooks.record_create_shape(shape, zoning, id);
}
// Only the old shape and the extend flag reach the hook; no new shape is passed.
inline void record_move_shape(shape_typ* old_shape, bool extend) {
  if (undo_hooks.record_move_shape) undo_hooks.record_move_shape(old_shape, extend);
}
inline void record_polygon_shape(shape_typ* shape) {
  if (undo_hooks.record_polygon_shape) undo_hooks.record_polygon_shape(shape);
}
inline void record_polygon_start(shape_typ* shape) {
  if (undo_hooks.record_polygon_start) undo_hooks.record_polygon_start(shape);
}
inline void record_shape_direct(shape_typ* shape) {
  if (undo_hooks.record_shape_direct) undo_hooks.record_shape_direct(shape);
}
inline void record_shape_kind(shape_typ* shape) {
  if (undo_hooks.record_shape_kind) undo_hooks.record_shape_kind(shape);
}
inline void record_shape_zbounds(shape_typ* shape) {
  if (undo_hooks.record_shape_zbounds) undo_hooks.record_shape_zbounds(shape);
}
// The old index is an argument of its own, so a caller that overwrites the index in the shape must
// keep the former value for this call.
inline void record_shape_lead_ext(shape_typ* shape, int old_index) {
  if (undo_hooks.record_shape_lead_ext) undo_hooks.record_shape_lead_ext(shape, old_index);
}
// The trailing counterpart of record_shape_lead_ext, with the same need to keep the old index. The
// two signatures are identical, so calling the wrong one compiles.
inline void record_shape_trail_ext(shape_typ* shape, int old_index) {
  if (undo_hooks.record_shape_trail_ext) undo_hooks.record_shape_trail_ext(shape, old_index);
}
inline void record_set_short_term(term_typ* term) {
  if (undo_hooks.record_set_short_term) undo_hooks.record_set_short_term(term);
}
inline void record_wire_invert(wire_typ* wire) {
  if (undo_hooks.record_wire_invert) undo_hooks.record_wire_invert(wire);
}
inline void remove_dangling_terms_undoable(net_typ* net) {
  if (undo_hooks.remove_dangling_terms_undoable) undo_hooks.remove_dangling_terms_undoable(net);
}
// Value and force are both int, so nothing but their order tells them apart.
inline void set_object_flag_undoable(net_typ* net, int value, int force) {
  if (undo_hooks.set_object_flag_undoable) undo_hooks.set_object_flag_undoable(net, value, force);
}
// The defaults live here because a function pointer cannot carry any: ptr_to_undo_id(p) reaches
// the hook as (p, 0, nullptr).
inline uint32_t ptr_to_undo_id(const void* object, uint32_t id = 0, ZORUndoPreservePtrRec* list = nullptr) {
  return undo_hooks.ptr_to_undo_id ? undo_hooks.ptr_to_undo_id(object, id, list) : 0;
}
// Fits the unfilled case of ptr_to_undo_id: the id 0 obtained there comes back as null here, so a
// caller that tests the pointer needs no separate test for a missing undo floor.
inline void* undo_id_to_ptr(uint32_t id) { return undo_hooks.undo_id_to_ptr ? undo_hooks.undo_id_to_ptr(id) : nullptr; }
// Leaving out the id passes 0 to the hook, as in ptr_to_undo_id.
inline uint32_t retire_undo_id(const void* object, uint32_t id = 0) {
  return undo_hooks.retire_undo_id ? undo_hooks.retire_undo_id(object, id) : 0;
}
inline void forget_undo_id(uint32_t id) {
  if (undo_hooks.forget_undo_id) undo_hooks.forget_undo_id(id);
}
// The returned id is what unpin_undo_id takes, so it must be kept for as long as the pin is held.
// It is 0 while the entry is null, and a later unpin with that 0 does nothing if its own entry is
// null too.
inline uint32_t pin_undo_id(const void* object) { return undo_hooks.pin_undo_id ? undo_hooks.pin_undo_id(object) : 0; }
inline void unpin_undo_id(uint32_t id) {
  if (undo_hooks.unpin_undo_id) undo_hooks.unpin_undo_id(id);
}
inline void forget_all_undo_ids() {
  if (undo_hooks.forget_all_undo_ids) undo_hooks.forget_all_undo_ids();
}
// While the entry is null, every call gives the same 0, so ids taken then cannot be used to tell
// objects apart.
inline uint32_t new_undo_id() { return undo_hooks.new_undo_id ? undo_hooks.new_undo_id() : 0; }
// Only passes the address on; the wrapper frees nothing and does not read the object.
inline void undo_object_freed(const void* object) {
  if (undo_hooks.undo_object_freed) undo_hooks.undo_object_freed(object);
}
// A result of 0 does not show whether the undo floor is installed, since a null entry gives the
// same answer as a count of zero.
inline uint32_t undo_id_count() { return undo_hooks.undo_id_count ? undo_hooks.undo_id_count() : 0; }

inline void record_whole_polygon(PolygonPart* part) {
  if (undo_hooks.record_whole_polygon) undo_hooks.record_whole_polygon(part);
}
// The code is handed on unchecked, and the old value travels with it as a shape pointer. A caller
// that has already changed the field must therefore have saved the former pointer.
inline void record_polygon_field(int code, polygon_typ* polygon, shape_typ* old_value) {
  if (undo_hooks.record_polygon_field) undo_hooks.record_polygon_field(code, polygon, old_value);
}
// The flag counterpart of record_polygon_field: the last argument is the old value, not the new
// one. A pointer also converts to bool, so a shape passed here by mistake would arrive as true.
inline void record_polygon_bit(int code, polygon_typ* polygon, bool old_value) {
  if (undo_hooks.record_polygon_bit) undo_hooks.record_polygon_bit(code, polygon, old_value);
}
// The index is not checked against the array here. It is followed by x and y, and all three are
// integers, so their order matters.
inline void record_point_at(DBPointArray* array, int index, int32_t x, int32_t y) {
  if (undo_hooks.record_point_at) undo_hooks.record_point_at(array, index, x, y);
}
// Takes the id alone, with no polygon pointer, whereas record_destruct_polygon takes both.
inline void record_construct_polygon(uint32_t id) {
  if (undo_hooks.record_construct_polygon) undo_hooks.record_construct_polygon(id);
}
inline void record_destruct_polygon(polygon_typ* polygon, uint32_t id) {
  if (undo_hooks.record_destruct_polygon) undo_hooks.record_destruct_polygon(polygon, id);
}
// The added array is named by its id, not by pointer; record_remove_point_array takes the array
// pointer and an id.
inline void record_add_point_array(polygon_typ* polygon, uint32_t array_id) {
  if (undo_hooks.record_add_point_array) undo_hooks.record_add_point_array(polygon, array_id);
}
inline void record_remove_point_array(polygon_typ* polygon, DBPointArray* array, uint32_t id) {
  if (undo_hooks.record_remove_point_array) undo_hooks.record_remove_point_array(polygon, array, id);
}
// The code comes first, as in the other polygon recorders that take one.
inline void record_polygon_move(int code, polygon_typ* polygon) {
  if (undo_hooks.record_polygon_move) undo_hooks.record_polygon_move(code, polygon);
}
inline void record_mps_add(MovePolygonStateRec* state, polygon_typ* polygon) {
  if (undo_hooks.record_mps_add) undo_hooks.record_mps_add(state, polygon);
}
// Needs more than record_mps_add, which takes just the state and the polygon: the border and an x,
// y pair go along too.
inline void record_mps_remove(MovePolygonStateRec* state, polygon_typ* polygon, shape_typ* border, int32_t x, int32_t y) {
  if (undo_hooks.record_mps_remove) undo_hooks.record_mps_remove(state, polygon, border, x, y);
}
inline void record_mps_frame(int code, MovePolygonStateRec* state) {
  if (undo_hooks.record_mps_frame) undo_hooks.record_mps_frame(code, state);
}
// Takes nothing but the code, so the hook is not told here which polygon the bracket concerns.
inline void record_polygon_bracket(int code) {
  if (undo_hooks.record_polygon_bracket) undo_hooks.record_polygon_bracket(code);
}
inline void draw_whole_polygon(shape_typ* head, bool draw) {
  if (undo_hooks.draw_whole_polygon) undo_hooks.draw_whole_polygon(head, draw);
}
// Whether the chain a component's keepouts gave up went on the undo record
// (which then owns it); false while nothing records.
inline bool record_keepout_swap(place_typ* component, shape_typ* old_chain) {
  // The result decides ownership, so it must not be ignored. After true the caller must leave the
  // old chain alone, because the record holds it; after false the chain is still the caller's to
  // dispose of. The false given for a null entry follows the same rule, so the chain is not lost
  // when no undo floor is installed.
  return undo_hooks.record_keepout_swap ? undo_hooks.record_keepout_swap(component, old_chain) : false;
}
// The object bound to the id, or null when unknown or gone.
template <typename T>
T* undo_object(uint32_t id) {
  // The cast is unchecked: T must be the type the id was bound with, since an id of a wire read as
  // undo_object<shape_typ> yields a pointer that looks valid but has the wrong type. A null result
  // passes through the cast as null, so testing the returned pointer is enough to catch an id with
  // no object.
  return static_cast<T*>(undo_id_to_ptr(id));
}

}  // namespace undo_calls

using undo_calls::break_up_net_recorded;
using undo_calls::breakup_goes_on_record;
using undo_calls::build_super_now;
using undo_calls::forget_all_undo_ids;
using undo_calls::forget_undo_id;
using undo_calls::irtu_AttachShield;
using undo_calls::irtu_BuildSuperOnUndo;
using undo_calls::irtu_ChangeTermNet;
using undo_calls::irtu_ChangeWireNet;
using undo_calls::irtu_convert_via;
using undo_calls::irtu_create_wire;
using undo_calls::irtu_CreateShape;
using undo_calls::irtu_CreateTerm;
using undo_calls::irtu_CreateUnassignedNet;
using undo_calls::irtu_delete_terminal;
using undo_calls::irtu_delete_wire;
using undo_calls::irtu_DeleteUnassignedNet;
using undo_calls::irtu_DetachShield;
using undo_calls::irtu_DrawGuide;
using undo_calls::irtu_InsertShpAsFirstOfTerm;
using undo_calls::irtu_SelectTerm;
using undo_calls::irtu_set_wire_first_shape;
using undo_calls::irtu_SetTermPnear;
using undo_calls::irtu_SetWireSelect;
using undo_calls::irtu_UndrawGuide;
using undo_calls::irtu_WireInvert;
using undo_calls::irtu_WireSetTermfrom;
using undo_calls::irtu_WireSetTermto;
using undo_calls::irtu_WireSetType;
using undo_calls::move_term_shapes;
using undo_calls::new_undo_id;
using undo_calls::pin_undo_id;
using undo_calls::ptr_to_undo_id;
using undo_calls::record_all_routing_modified;
using undo_calls::record_create_shape;
using undo_calls::record_move_shape;
using undo_calls::record_polygon_shape;
using undo_calls::record_polygon_start;
using undo_calls::record_set_short_term;
using undo_calls::record_shape_direct;
using undo_calls::record_shape_kind;
using undo_calls::record_shape_lead_ext;
using undo_calls::record_shape_trail_ext;
using undo_calls::record_shape_zbounds;
using undo_calls::record_wire_invert;
using undo_calls::remove_dangling_terms_undoable;
using undo_calls::retire_undo_id;
using undo_calls::set_object_flag_undoable;
using undo_calls::undo_id_count;
using undo_calls::undo_id_to_ptr;
using undo_calls::undo_object;
using undo_calls::record_whole_polygon;
using undo_calls::record_polygon_field;
using undo_calls::record_polygon_bit;
using undo_calls::record_point_at;
using undo_calls::record_construct_polygon;
using undo_calls::record_destruct_polygon;
using undo_calls::record_add_point_array;
using undo_calls::record_remove_point_array;
using undo_calls::record_polygon_move;
using undo_calls::record_mps_add;
using undo_calls::record_mps_remove;
using undo_calls::record_mps_frame;
using undo_calls::record_polygon_bracket;
using undo_calls::draw_whole_polygon;
using undo_calls::record_keepout_swap;
using undo_calls::undo_object_freed;
using undo_calls::unpin_undo_id;
