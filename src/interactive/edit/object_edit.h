// Moving a picked group of objects (wires, vias and pseudo points,
// components) by the mouse or by typed words: a pick toggles what lies
// under a box, a reference point fixes where the group is held, and a drop
// moves the group there, turned and mirrored about the reference point.
// Wires left behind stay where they are and are joined to what moved by
// connections.  Every step is one undoable command, so undo walks back
// through drops, reference points and picks.
#pragma once

#include <cstdint>
#include <vector>

struct shape_typ;

// The state modes: 0 idle, 1 picking, 2 dropping (3 and 4 the same for
// copying polygons).
int object_edit_mode();
// Back to picking with nothing picked (the move-route mode calls it when it
// is entered); one undoable command.
void enter_object_move();
// The same for copying polygons (the copy mode's entry and exit).
void enter_copy_polygon_mode();
// Whether a move is under way: dropping, or picking with something picked.
bool edit_objects_moving();
// Whether anything is picked.
bool objects_picked();
// Whether a wiring polygon lies under the box (what the copy mode picks).
bool polygons_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The design objects' shapes under the box, each once, in the zone search's
// order.
std::vector<shape_typ*> shapes_under_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Whether anything lies under the box that the object move could pick.
bool objects_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Whether wiring that a slide could pick (wires, vias, pseudo points) lies
// under the box.
bool slide_objects_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The command words; each answers 0 on success, 1 on failure.
int edit_objects_pick(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int edit_set_reference_point(int32_t x, int32_t y);
int edit_objects_pick_and_set_reference_point(int32_t x, int32_t y);
int edit_objects_drop(int32_t x, int32_t y);
int ghost_edit_objects_drop(int32_t x, int32_t y);
// The angle is added to the rotation; default (or 0) adds the increment.
int edit_rotate_increment_by(double degrees);
// The mirror code (1 y, 2 x, 3 xy; 0 the increment) toggles the mirror.
int edit_mirror_increment_by(int code);
void set_copy_net_assignment(bool on);

// Where a cursor point lands under the lock direction, as a drop would take
// it (the point relative to the reference point kept vertical, horizontal,
// orthogonal or at 45 degrees).
void lock_drop_point(int32_t* x, int32_t* y);
// Where the mouse puts a drop: the locked point on the layer pitch; with
// interactive checking on, the nearest of the points stepping back towards
// the last drop point at which the group may lie (that last point when none).
void snap_drop_point(int32_t* x, int32_t* y);
