// The track-assignment steps that turn a found probe chain into exact
// geometry in place: straight probes collapse onto one track, via probes to
// one point, diagonal probes to one 45-degree segment.  The clean-up's
// assign_wire_coordinates runs them in their fixed order.  The chain's head
// is maze.target_probe; walks from a probe follow psource and stop at the
// first object that is not a probe, until the child links (next) are set.
#pragma once

#include <cstdint>

struct link_typ;
struct probe_typ;
struct shape_typ;

// Widens via probes to reach their neighbours and RECT parents to cover
// their straight children.
void rtrtk_fix_via_layers(probe_typ* head);
// Turns polygon probes into rectangles; 1 when one cannot be.
int rtrtk_polygon_to_rect(probe_typ* head);
// Diagonal mode: merges adjacent slant probes.
void rtrtk_merge_adj_slant(probe_typ* head);
// Copies every probe of the chain for the diagonal steps.
void rtrtk_save_chain(probe_typ* head);
// Debug drawings of the chain and of its saved copies.
void rtrtk_draw_chain(probe_typ* head);
void rtrtk_draw_saved_chain();
// Diagonal mode: drops slants that only jumped an object; merges wedges.
void rtrtk_drop_jump_slants(probe_typ* head);
void rtrtk_merge_wedges(probe_typ* head);
// Merges consecutive straight probes of one direction (and rule region).
void rtrtk_merge_straight_probes(probe_typ* head);
// The spacing two consecutive via probes must keep (their length field).
void rtrtk_set_via_pair_spacing(probe_typ* head);
// Collapses a straight probe next to a diagonal one onto the corner track.
void rtrtk_join_diagonal_corners(probe_typ* head);
// Cuts a via probe's parent via to their common box when they may share a point.
void rtrtk_clip_wire_to_via(probe_typ* head);
// Fits the chain's ends to the source and the target.
void rtrtk_fit_source_end(probe_typ* tail);
void rtrtk_fit_target_end(shape_typ* target, probe_typ* head);
// Gives jumper-layer probes their jumpers; 1 when none fits.
int rtrtk_assign_jumpers();
// Separates via probes that may not stand together.
void rtrtk_separate_adjacent_vias(probe_typ* tail);
// A slant probe with a straight direction is kept near its child's track.
void rtrtk_restraint_slant(probe_typ* probe);
// Narrows a straight probe's cross range to what its via neighbours allow.
void rtrtk_narrow_to_via_neighbours(probe_typ* probe);
// Choose and apply the track of an N or S probe (an x) and of an E or W
// probe (a y).
void rtrtk_track_vertical(probe_typ* probe, int32_t via_pitch_x);
void rtrtk_track_horizontal(probe_typ* probe, int32_t via_pitch_y);
// Constrains the wire exits from the chain's vias.
void constrain_via_exits();
// Diagonal mode: turns diagonal slants into coordinates; the number worked on.
int handle_diagonal_slants();
// The joint between a trapezoid terminal and the head (which may change).
void rtrtk_term_trapezoid_joint(shape_typ* terminal_shape, probe_typ** head);
// Plows the wires that probes jumped aside out of their way.
void rtrtk_plow_jumped_wires();
// Builds the via stacks from the tail; 0 success, 1 failure.
int rtrtk_assign_via_stacks(probe_typ* tail);

// The shapes near the connection being drawn that decide in which direction
// a probe must run; none while nothing gathers them.
extern link_typ* track_nearby_shapes;
