// Tracking a found path: the chain of probes that the search found (from
// the head, maze.target_probe, back through the parents to the source) is
// collapsed in place onto exact geometry: straight probes onto one track,
// via probes onto one point, with the chain linked both ways.  The steps are
// run in their fixed order by the clean-up's coordinate assignment; the path
// drawing then lays the wires.
#pragma once

#include <cstdint>

struct link_typ;
struct padstack_typ;
struct probe_typ;
struct shape_typ;
struct term_typ;

// -- preparing the chain ----------------------------------------------------------

// Widens via probes to reach their neighbours' layers and the neighbours to
// cover straight probes' cross ranges.
void rtrtk_fix_via_layers(probe_typ* first);
// Turns polygon probes into rectangles; 1 when one cannot be.
int rtrtk_polygon_to_rect(probe_typ* head);
// The box of the polygon probe that covers the line on its boundary (moved
// onto the nearest facing edge when it lies off it) and reaches to the
// nearest edge facing it: 0 with the box in the four values, 1 on failure.
int rtrtk_get_box_cover_line(const probe_typ* polygon, int probe_dir, int line_dir, int32_t* x1, int32_t* y1, int32_t* x2,
                             int32_t* y2);
int rtrtk_line_on_poly_boundary(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int* line_dir, int probe_dir,
                                const probe_typ* polygon);
// Diagonal mode: merges adjacent slant probes.
void rtrtk_merge_adj_slant(probe_typ* head);
// Copies every probe of the chain (the copies keep the geometry from before
// tracking); each probe's stamp becomes its place in the chain, 1 at the head.
void rtrtk_save_chain(probe_typ* first);
// The saved copy of the probe, or none.
probe_typ* rtrtk_find_saved_probe(const probe_typ* probe);
// Debug views of the chain from the head, of every saved copy and of the
// copy of one probe.
void rtrtk_draw_chain(probe_typ* head);
void rtrtk_draw_saved_chain();
void rtrtk_draw_saved_probe(const probe_typ* probe);
// Drops the slants that only jumped over an object.
void rtrtk_drop_jump_slants(probe_typ* first);
void rtrtk_merge_wedges(probe_typ* first);
// Joins consecutive straight probes of one direction (within one rule region).
void rtrtk_merge_straight_probes(probe_typ* first);
// Stores in both probes of a via pair that may not share a point the
// spacing they must keep (0 for the others).
void rtrtk_set_via_pair_spacing(probe_typ* first);
void rtrtk_join_diagonal_corners(probe_typ* first);
// Sets the child links from the head back to the tail; answers the tail.
probe_typ* rtrtk_link_children(probe_typ* first);
// Cuts a via probe to its parent via when the two may share a point.
void rtrtk_clip_wire_to_via(probe_typ* first);
// Gives straight probes on jumper layers (walking from maze.target_probe) a
// jumper between their vias: 0 done, 1 failure.
int rtrtk_assign_jumpers();
// Plows the wires that the chain's probes jumped aside out of their way.
void rtrtk_plow_jumped_wires();

// -- the ends ----------------------------------------------------------------------

void rtrtk_fit_source_end(probe_typ* tail);
void rtrtk_fit_target_end(shape_typ* target_shape, probe_typ* head);
// side: 1024 at the target end, 4096 at the source end.
void rtrtk_fit_via_layers(shape_typ* shape, probe_typ* via, int side);
void rtrtk_limit_exit_to_pad(shape_typ* shape, probe_typ* end, int towards_parent);
// The length of the pad side the end leaves from when exits there are
// limited, 0 when not, -1 for a polygon pad without an outline edge there.
int32_t rtrtk_pin_side_width(term_typ* terminal, shape_typ* shape, int layer, int side, shape_typ* outline);
shape_typ* rtrtk_polygon_outline(shape_typ* piece);
shape_typ* rtrtk_outline_edge_on_side(shape_typ* piece, int side, shape_typ* outline);

// -- track choice -------------------------------------------------------------------

void rtrtk_narrow_to_via_neighbours(probe_typ* p);
void rtrtk_narrow_to_via(probe_typ* p, const probe_typ* via);
void rtrtk_track_horizontal(probe_typ* p, int32_t via_pitch_y);
void rtrtk_track_vertical(probe_typ* p, int32_t via_pitch_x);
// axis 1 chooses a y, 2 an x.
int32_t rtrtk_choose_track(probe_typ* p, int32_t lo, int32_t hi, int32_t via_pitch, int bias, int density, int layer,
                           int axis);
int32_t rtrtk_pick_track(probe_typ* p, int32_t lo, int32_t hi, int32_t via_pitch, int bias, int density, int layer,
                         int axis, int32_t* wire_pitch);
int rtrtk_snap_range_to_via_grid(const padstack_typ* pad, int32_t via_pitch, int32_t lo, int32_t hi, int32_t* lo_out,
                                 int32_t* hi_out, int axis);
int rtrtk_via_blocks_track(const probe_typ* p, int layer, int axis, padstack_typ** pad);
// The crowding of other nets' pins in a band on one layer.
int rtrtk_obstacle_density(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer);

// -- via coordinates ---------------------------------------------------------------

void rtrtk_separate_adjacent_vias(probe_typ* tail);
void rtrtk_split_via_pair(probe_typ* a, probe_typ* b, padstack_typ* pad_a, padstack_typ* pad_b, int32_t spacing);
bool rtrtk_pin_via_to_parent_wire(probe_typ* via, padstack_typ* pad);
int32_t rtrtk_split_room_x(const probe_typ* a, const probe_typ* b, int32_t cut, int32_t start);
int32_t rtrtk_split_room_y(const probe_typ* a, const probe_typ* b, int32_t cut, int32_t start);
bool rtrtk_wrong_way_clamp(const probe_typ* via, int32_t* value, int side);
void constrain_via_exits();
int32_t assign_via_coord(probe_typ* via);
int32_t rtrtk_run_length(const probe_typ* p, bool towards_head);
void rtrtk_disjoin_turns();
// axis 1 in x, 2 in y.
int32_t rtrtk_snap_into_via_range(const padstack_typ* pad, int32_t value, int32_t lo, int32_t hi, int axis);

// -- diagonal slants and via stacks ---------------------------------------------------

// A slant probe with a straight direction is kept near its child's track.
void rtrtk_restraint_slant(probe_typ* probe);
// Diagonal mode: turns diagonal slants into coordinates; the number worked on.
int handle_diagonal_slants();
// The joint between a trapezoid terminal and the head (which may change).
void rtrtk_term_trapezoid_joint(shape_typ* terminal_shape, probe_typ** head);
// Builds the via stacks from the tail; 0 success, 1 failure.
int rtrtk_assign_via_stacks(probe_typ* tail);
// The straight joint between a via and the diagonal line probe above it
// (its child) or below it (its parent), when the via lies off the line; 1
// only when no probe could be had.
int rtrtk_diag_via_joint(probe_typ* via, probe_typ* diagonal);
int rtrtk_diag_via_joint_below(probe_typ* diagonal, probe_typ* via);
// The stagger switch: 0 leaves stacked vias that need spacing to the search
// around the reference point (unless the design has a stack-via rule).
extern int via_stagger_switch;

// The shapes near the connection being drawn that decide in which direction
// a probe must run; none while nothing gathers them.
extern link_typ* track_nearby_shapes;

// -- settings of the track choice ----------------------------------------------------

// The preferred track point of interactive single-connection routing.
struct preferred_track_point {
  bool on = false;
  int32_t x = 0, y = 0;
};
extern preferred_track_point preferred_track;

