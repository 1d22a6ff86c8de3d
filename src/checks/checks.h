// The checker's services that the geometry kernel calls: box tests, the
// clearance tables, the conflict search, the clearance primitives of the
// shape-pair tests and the outline tests of square-ended shapes.  The
// checker grows here.
#pragma once

#include <cstdint>

#include "checks/check_types.h"

struct box_typ;
struct link_typ;
struct net_typ;
struct shape_typ;

// Closed overlap tests of a shape's box.
bool box_intersects(const box_typ& box, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
bool box_overlaps_corners(const box_typ& box, int32_t lox, int32_t loy, int32_t hix, int32_t hiy);
// The first shape's box grown by the margin overlaps the second's (open
// intervals: shapes exactly the margin apart do not).
bool boxes_overlap_margin(const shape_typ* a, const shape_typ* b, int32_t margin);

// The clearance of two object types on a pair of layers; -1 when the design
// has no table for the pair.
int32_t clearance_table_lookup(int type_a, int type_b, int layer_a, int layer_b);
// The clearance a node keeps on a layer outside its shape's own layer range,
// from the net-pair and node rules; negative when none applies.
int32_t node_layer_clearance(const net_typ* context, const net_typ* net, int kind, int node_class, int layer_a,
                             int layer_b, const shape_typ* shape_a, const shape_typ* shape_b);

// Two diagonally separated shapes keep their spacing on the layer.
bool corner_spacing_ok(const struct net_typ* net, const shape_typ* a, const shape_typ* b, int layer,
                       int32_t clearance);
// The shape comes within the clearance of a shape of another net (or of
// no net) in the "route" index.
bool shape_conflicts(shape_typ* shape);

// Whether region rules do not apply to the owner (a wire or a terminal).
bool region_exempt(const void* owner);

// -- the clearance of the current check ------------------------------------------------

// Set by the rectangle-path and path-path tests when their contact stage
// finds contact; the checker reads and clears it.
extern int check_touch_flag;
inline bool same_net_checking() { return check_type_on(check_bit::kSameNet); }
inline bool corner_corner_check() { return check_type_on(check_bit::kCornerCorner); }
// The acute-angle rule is on.
extern bool acute_angle_rule;
// A single object is being checked: no same-net exemption applies.
extern bool check_single_object_mode;
// The checker's ignore option.
extern bool check_ignore_option;

// The clearance C that the shape-pair tests and the point tests add: the
// clearance of the pair test in progress.
extern int32_t current_check_clearance;
inline void set_check_clearance(int32_t clearance) { current_check_clearance = clearance; }
inline int32_t check_clearance() { return current_check_clearance; }

// -- clearance primitives (all use the current clearance C) ---------------------------

// Two discs closer than r1 + r2 + C.
bool circles_within(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2);
// The first disc, grown by C, lies strictly inside the second.
bool disc_inside_disc(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2);
// Box A grown by c overlaps box B strictly in x and in y.
bool expanded_ranges_overlap(int32_t axlo, int32_t aylo, int32_t axhi, int32_t ayhi, int32_t bxlo, int32_t bylo,
                             int32_t bxhi, int32_t byhi, int32_t c);
// Open intervals overlap: a0 < b1 and b0 < a1.
inline bool ranges_overlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) { return a0 < b1 && b0 < a1; }
inline bool closed_ranges_overlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) { return !(b1 < a0 || a1 < b0); }

// -- outlines of square-ended shapes ---------------------------------------------------

// The four corners of a PATH's outline with its end extensions, clockwise:
// left side from the first end to the second, then the right side back.
void shape_outline_points(const shape_typ* path, int32_t xs[4], int32_t ys[4]);
// A box against a path and a path against a path, each as its outline with
// its end extensions: whether the outlines come closer than C.
bool box_path_outline_test(const box_typ& box, const shape_typ* path);
bool path_path_outline_test(const shape_typ* a, const shape_typ* b);
// Whether the path comes closer than c to the rectangle: a path with width as
// its outline, one without width as its centre segment.
bool rect_path_clearance(const shape_typ* rect, const shape_typ* path, int32_t c);
bool paths_within_distance(const shape_typ* a, const shape_typ* b, int32_t d);
bool rect_path_within_distance(const box_typ& box, const shape_typ* path, int32_t d);
// Whether every corner of the box lies inside or on the outline shrunk by e.
bool outline_encloses_box(const shape_typ* outline, const box_typ& box, int32_t e);
bool outline_encloses_shape(const shape_typ* outline, const shape_typ* s, int32_t e);
struct point_typ;
bool ring_encloses_box(const point_typ* ring, const box_typ& box, int32_t e);
// The bounding box of a chain of shapes.
void shapes_bbox(const shape_typ* chain, box_typ* out);

// Whether two shapes come closer than the clearance (or touch): the boxes
// must overlap strictly once a's box is grown by it; square-ended orthogonal
// paths are then compared as rectangles, arc paths as arcs, and the
// shape-pair test decides.
bool shapes_within_clearance(const shape_typ* a, const shape_typ* b, int32_t clearance);

// Whether the two shapes still conflict: both are zoned and a search around
// the first finds the second.
bool shapes_still_conflict(shape_typ* a, shape_typ* b);
// Whether a shape of the net bridges the gap (or overlap) of two shapes on
// the layer.
bool same_net_bridge(const net_typ* net, const shape_typ* a, const shape_typ* b, int layer);
