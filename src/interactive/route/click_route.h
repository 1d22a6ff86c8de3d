// Routing by clicks: a pick on a pin starts a route along one of its
// unrouted connections, a pick on a routed wire tees a route off it at a
// new junction there, each route point adds a segment (a click on the
// current point drops a via and changes layer), a click on the target pin
// closes the connection, "edit_finish" lets the maze search route the rest
// and "edit_abort" takes the partial route away.  Every command is one
// undoable command; a refused one changes nothing and says why.
#pragma once

#include <cstdint>

struct shape_typ;
struct wire_typ;

// "edit_pick x1 y1 [x2 y2]" (in the current unit; a box picks at its centre).
int edit_pick_command(const char* word);
// "edit_irt_pt x y".
int edit_irt_pt_command(const char* word);
// "edit_finish".
int edit_finish_command(const char* word);
// The trial steps of the routing ghost, made through the undoable
// primitives with no command of their own, so that the caller's checkpoint
// takes them back whole: the click route step to (x, y) (a via on the
// current point), and the finishing search of "edit_finish".  Non-zero
// when the step did not stand or no route is under way.
int irt_trial_route_point(int32_t x, int32_t y);
int irt_trial_finish();
// "edit_abort".
int edit_abort_command(const char* word);
// "edit_add_via [via [layer]]": a via at the current point, as a click
// there (to the layer when one is named).
int edit_add_via_command(const char* word);
// "edit_add_rotated_via [via [layer]]": the same, the via turned a quarter;
// with no via named and a choice of several, the rotated via chooser opens.
int edit_add_rotated_via_command(const char* word);
// "edit_select_via_site x y": the route jogs to the offered via site
// nearest the point and drops its via there.
int edit_select_via_site_command(const char* word);
// "edit_cancel_via_site": the offered via sites go.
int edit_cancel_via_site_command(const char* word);
// The offered via site nearest (x, y) within the via radius (plus the
// tolerance and a via-grid step); none when none lies that near.
struct via_site_typ;
via_site_typ* irt_nearest_via_site(int32_t x, int32_t y, int32_t tolerance);
// The offered via sites as ghost circles (the via-site radius, and a third
// and two thirds of it where the route reaches a site), the ghosts shown;
// 0 when none is offered.
int irt_show_via_sites();
// "edit_global_add_via [layer]": a via at the route's end while routing
// globally (the gtiles ready).
int edit_global_add_via_command(const char* word);
// "edit_global_pick_preview x1 y1 [x2 y2]": the gcell graph shows the cell
// under the box's centre, the read-out the centre, the cursor what a pick
// there would take.
int edit_global_pick_preview_command(const char* word);
// A via from the route's end to the layer, as a click on the current
// point, in one routing command under the name.
void irt_route_via_to_layer(const char* name, int layer);
// "edit_seg_style orth_hori|diag_vert|toggle".
int edit_seg_style_command(const char* word);
// Whether a bus of several wires is being routed: its first and last
// wires differ.
bool click_route_routes_bus();
// "edit_route_type one_seg|two_seg".
int edit_route_type_command(const char* word);
// "edit_snap_angle all|ortho|diag": the angles that drawn wiring keeps to.
int edit_snap_angle_command(const char* word);
// "edit_auto_via on|off": whether a route may drop vias by itself.
int edit_auto_via_command(const char* word);
// "edit_use_layer_dir on|off": whether a route follows the layer directions.
int edit_use_layer_dir_command(const char* word);

// The corner of a two-piece segment from (x1, y1) to (x2, y2) under the
// diagonal snap (orthogonal piece first); the end itself when one piece is
// enough.
void click_route_corner(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* cx, int32_t* cy);

// The corner of the two-segment route type from (x1, y1) to (x2, y2): by
// the snap angle (orthogonal or diagonal) and the segment style
// ("orth_hori" or "diag_vert"); the start or the end when one run is
// enough.
void irt_seg_corner(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* cx, int32_t* cy);

// The path pieces of one segment from (x1, y1) to (x2, y2), appended to the
// wire: one piece, or two through a corner the snap angle asks for (the
// orthogonal piece first, else the diagonal one first).  Without push each
// piece is zoned; with push each is given its place by the pin splat, and
// a corner whose first piece finds none is tried the other way round.
// The first new piece; on failure none is left and *failed is set.
shape_typ* two_point_route(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer,
                           wire_typ* wire, bool push, bool* failed);
// The conflict test of a new route shape: 0 no conflict, 1 no test made
// (checking off), 2 made room for by pushing, 3 bent into place by the
// pin splat (when splat is set), 4 a conflict remains.  Pushing and
// splatting need the interactive push option.
int irt_check_new_shape(shape_typ* shape, bool splat);

// Enters the commands in the command table (a command family).
void install_click_route_commands();
