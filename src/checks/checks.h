// The checker's services that the geometry kernel calls: box tests, the
// clearance tables, the conflict search and the clearance test of two
// shapes.  The checker grows here.
#pragma once

#include <cstdint>

struct box_typ;
struct link_typ;
struct shape_typ;

// Closed overlap tests of a shape's box.
bool box_intersects(const box_typ& box, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
bool box_overlaps_corners(const box_typ& box, int32_t lox, int32_t loy, int32_t hix, int32_t hiy);

// The clearance of two object types on a pair of layers; -1 when the design
// has no table for the pair.
int32_t clearance_table_lookup(int type_a, int type_b, int layer_a, int layer_b);

// Collects (at the front of *out) the shapes of the "route" index that meet
// the shape's box on its layers, the shape itself excepted; returns how many.
int find_conflicts(link_typ** out, shape_typ* shape, int flags, int mode);

// Whether two shapes come closer than the clearance.  Until the shape-pair
// tests arrive the shapes are compared by their boxes.
bool shapes_within_clearance(const shape_typ* a, const shape_typ* b, int32_t clearance);

// Whether region rules do not apply to the owner (a wire or a terminal).
bool region_exempt(const void* owner);
