// Chains of path shapes (wires are chains of PATH segments linked through
// `next`) and the builders of paths, rectangles and terminal circles.
#pragma once

#include <cstdint>

struct gpath_typ;
struct link_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// -- builders -------------------------------------------------------------------

shape_typ* create_path_shape(void* owner, int objKind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                             int dir, int layer);
shape_typ* create_rect_shape(void* owner, int objKind, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo,
                             int zhi);
// The same as global paths, pushed on the front of the owner's list when
// one is given.
gpath_typ* create_path_gpath(gpath_typ** owner_list, int objKind, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             int32_t width, int dir, int layer);
gpath_typ* create_rect_gpath(gpath_typ** owner_list, int objKind, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                             int zlo, int zhi);
// A wire PATH on the builder's current chain, on that layer.
shape_typ* add_path_on_layer(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer, int32_t width, int dir,
                             void* owner);
// The outline of a rectangle as four wire PATHs: up, right, down, left.
shape_typ* rect_as_paths(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer);
// A closed chain of eight wire PATHs around a box grown by grow, with its
// corners cut at 45 degrees.
shape_typ* create_octagon_path(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t grow, int32_t width,
                               int layer, bool snap, int32_t extra);

// The circle that marks where wires meet at an XYZ terminal.
shape_typ* create_xyz_term_shape(term_typ* term);
void move_xyz_term_shape(term_typ* term, int32_t diameter, int32_t x, int32_t y);
void update_xyz_term_shape(term_typ* term);

// -- chain operations ------------------------------------------------------------------

// A copy of each shape of the chain, linked in order and not zoned.
shape_typ* copy_shape_list(const shape_typ* chain);
shape_typ* last_shape_in_chain(shape_typ* head);
const shape_typ* last_shape_in_chain(const shape_typ* head);
shape_typ* shape_before_last(shape_typ* head);
// One segment turned round: points swapped, dir reversed, extension
// indexes swapped.
void reverse_shape_in_place(shape_typ* s);
shape_typ* reverse_shape_chain(shape_typ* head);
gpath_typ* reverse_gpath_chain(gpath_typ* head);
void reverse_current_chain();
// Joins two chains end to end; none when they share no end point.
shape_typ* join_path_chains(shape_typ* a, shape_typ* b);
// Rebuilds a chain whose segments are in any order and direction;
// segments that fit nowhere are left out (neither freed nor linked).
shape_typ* order_path_chain(shape_typ* head);
// Removes zero-length segments and merges neighbours of one direction.
shape_typ* merge_path_chain(shape_typ* head);
void mark_wire_shapes_for_removal(link_typ* list);
void collect_unfixed_wire(wire_typ* wire, link_typ** list);
void invert_wire_undoable(wire_typ* wire);
// The two chains that run parallel to a wire chain at the offset.
void offset_path_chains(shape_typ* chain, int32_t width, int32_t offset, shape_typ** out_a, shape_typ** out_b);
// Resolves a named layer reference into layers and widens the caller's
// running range (lo starts at the layer count, hi at 1).
void resolve_shape_layers(shape_typ* s, int* lo, int* hi, bool mirror);
bool layer_ref_is_resolved(const shape_typ* s);
