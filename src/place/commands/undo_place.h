// The recorders of the placement record types: each placement step calls
// one of these with the value it replaces (or the change it makes) before it
// changes a component or a placement setting.
#pragma once

#include <cstdint>

struct place_typ;
struct shape_typ;
struct term_typ;


void record_plc_place_comp(place_typ* component, bool update);
void record_plc_move_comp(place_typ* component, int32_t dx, int32_t dy);
void record_plc_next_comp(place_typ* previous);
void record_plc_lock_comp(place_typ* component, bool lock, uint32_t mask);
void record_plc_set_place_info(place_typ* component);
// The orientation changes of a shape or terminal; the order byte tells
// whether the mirror was applied before the turn.
void record_orient_shape(shape_typ* shape, int32_t dx, int32_t dy, double rotation, int dz, int dm, bool mirror_first);
void record_orient_term(term_typ* term, int32_t dx, int32_t dy, double rotation, int dz, int dm, bool mirror_first);
void record_set_orient_base();
void record_align_shape(shape_typ* shape, bool added);
// Setting records: the old value.
void record_plc_setting(int code, int old_value);
void record_relocate_state();
// Command frames (kind 0 align, 1 space, 2 push, 3 relocate) and the
// direction-bound pairs.
void record_plc_cmd_frame(int kind, bool start);
void record_plc_component_action(int code, place_typ* component);
void record_plc_plain(int code);
// Registers the placement's undo record types with the undo core.
void register_place_undo_types();

// Moves, turns and mirrors (bit 0 y, bit 1 x of the mirror code) the
// component about the reference point, which moves with it: the turn first
// when rotate_first is set, else the mirror first.  Recorded as
// UnMoveComponent.
void irtu_MoveComponent(place_typ* component, int32_t dx, int32_t dy, double rotation, int mirror, bool rotate_first,
                        int32_t ref_x, int32_t ref_y);
