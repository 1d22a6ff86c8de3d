// Small zone-index queries that judge the room around a pin, a shape or a
// wire: what occupies a box, how many clearance-wide rings around a
// terminal are free, whether a moved segment is crowded, and the penalty
// shapes near a wire or on a layer.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;
struct wire_typ;

// -1 when the box is not inside the routing boundary; else the owner kind
// of a shape occupying it (4 as soon as a terminal is found, else the last
// kind found), or 0 when it is free.  with_clearance: 0 the bare box, above
// 0 each shape's own clearance, below 0 the layer's clearance.
int area_owner_kind(int with_clearance, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer);
// The number of free rings around the terminal, 0 to count (count limited
// to 2..50; 0 or less means 2).
int free_rings_around_term(const term_typ* term, int count);
// Whether other nets' copper across the direction class crowds the shape.
bool moved_segment_blocked(const shape_typ* shape, int asked_class);
// True when the wire has no shapes or lies on or near a penalty shape.
bool inspect_penalty_box(const wire_typ* wire, int factor);
// The penalty shapes on the layer (all layers when layer <= 0).
int count_penalty_shapes(int layer);
