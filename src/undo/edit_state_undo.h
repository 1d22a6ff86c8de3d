// The undoable setters of the interactive editing and view state: the
// interactive-edit object, the copy and move modes, the move-shape list,
// the graphics mode with its stack and the layers' enable switches.
#pragma once

#include <cstdint>

struct db_point;
struct shape_typ;
struct term_typ;

// Moves a database point, recording UnSetDBPoint with its old place.
void irtu_SetDBPoint(db_point* point, int32_t x, int32_t y);

// -- the interactive-edit object (each records without comparing) -------------------------

void ie_set_mode(int32_t mode);
void ie_set_lock_direction(int32_t direction);
void ie_set_rotate(double degrees);
void ie_set_rotate_default(double degrees);
void ie_set_rotate_increment(double degrees);
void ie_set_mirror(int32_t code);
void ie_set_mirror_default(int32_t code);
void ie_set_mirror_increment(int32_t code);
void ie_set_dup_poly_pending(bool flag);
void ie_set_dup_wire_pending(bool flag);
// Adds the angle, or the rotation increment when the angle is 0, to the
// rotation, normalised to 0 up to 360.
void ie_rotate_by(double degrees);
// An angle normalised to 0 up to 360 degrees.
double normalize_degrees(double degrees);

// The commands that set one value each inside an undoable command of their
// own name: which 0 the value, 1 the default, 2 the increment.
int edit_lock_direction_command(int32_t direction);
int edit_rotate_command(int which, double degrees);
// The mirror word: "off" 0, "y" 1, "x" 2, "xy" 3; any other word reports
// badMirrorOption, declares the command undo-neutral and answers 1.
int edit_mirror_command(int which, const char* word);

// -- copy and move modes ----------------------------------------------------------------------

void set_edit_copy_mirror(int32_t mirror);
void set_edit_copy_power(bool on);
void set_pick_copy_mode(int32_t mode);
void set_edit_copy_base_term(term_typ* term);
// 1 picking, 0 dragging; records the new state without comparing.
void set_move_cmd_state(int32_t state);
void set_move_anchor(int32_t ax, int32_t ay);  // always records
void set_active_move_mode(int32_t mode);
void add_move_shape(shape_typ* shape);
// Nothing when the shape is not in the list.
void remove_move_shape(shape_typ* shape);

// -- view state -----------------------------------------------------------------------------------

void irtu_SetGraphicsMode(int mode);  // always records
void irtu_PushGraphicsMode(int mode);
void irtu_PopGraphicsMode();
int graphics_mode_depth();
void irtu_EnableLayer(int layer);
void irtu_DisableLayer(int layer);
