// Shape-pair overlap tests: do two shapes come closer than the current
// clearance C (set_check_clearance), or touch?  shape_pair_test dispatches on
// the two kinds.  Paths have round ends (discs of half the width), except in
// IC mode or with the square-aperture bit, where they are compared as their
// outlines.  The caller asks only for pairs whose boxes overlap strictly
// once a's box is grown by C (shapes_within_clearance does that).
#pragma once

#include <cstdint>

struct shape_typ;

// 1 when the shapes conflict, else 0.
int shape_pair_test(const shape_typ* a, const shape_typ* b);
// The contact stage: centre lines (or boxes) meet.
bool shapes_touch(const shape_typ* a, const shape_typ* b, bool strict);

bool circle_circle_test(const shape_typ* a, const shape_typ* b);
bool circle_path_test(const shape_typ* circle, const shape_typ* path);
bool rect_circle_test(const shape_typ* rect, const shape_typ* circle);
bool rect_path_test(const shape_typ* rect, const shape_typ* path);
bool path_path_test(const shape_typ* a, const shape_typ* b);
bool rect_rect_test(const shape_typ* a, const shape_typ* b);

// A disc (centre, radius) against a path, a box and a shape by its kind.
bool disc_path_test(int32_t x, int32_t y, int32_t r, const shape_typ* path);
bool disc_box_test(int32_t x, int32_t y, int32_t r, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
bool disc_shape_test(int32_t x, int32_t y, int32_t r, const shape_typ* shape);
// The end discs of path p against q.
bool path_end_discs_test(const shape_typ* p, const shape_typ* q);
bool centre_line_contact(const shape_typ* a, const shape_typ* b, bool strict);
bool paths_form_joint(const shape_typ* a, const shape_typ* b);
// The segment meets one of the box's edges (closed; collinear overlap counts).
bool box_edges_cross_line(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2);
// The foot of the perpendicular from the point on the segment's line as a
// parameter (0 at the first end, 1 at the second), not clamped.
double project_point_on_segment(double x, double y, const shape_typ* path);
// The point of the centre segment nearest to (x, y).
void nearest_point_on_segment(double x, double y, const shape_typ* path, double& nx, double& ny);

// -- quarter arcs --------------------------------------------------------------------

// Whether a path of this direction is a quarter arc about the corner of
// its box that the code names.
bool is_arc_dir(int dir);
// A quarter arc: an ARC, or a path whose direction names its quadrant.
bool is_quarter_arc(const shape_typ* s);
// The centre of an ARC from its quadrant and end points.
void arc_centre(const shape_typ* arc, int32_t& cx, int32_t& cy);
// A CIRCLE at the arc's centre with diameter w + 2R.
void arc_to_circle(const shape_typ* arc, shape_typ& circle);
bool point_in_arc_quadrant(int32_t x, int32_t y, int32_t cx, int32_t cy, int dir);
inline bool between_exclusive(double x, double u, double v) { return (u < x && x < v) || (v < x && x < u); }
inline double cross_product(double a, double b, double c, double d) { return a * d - b * c; }

int rect_arc_overlap(const shape_typ* rect, const shape_typ* arc);
int circle_arc_overlap(const shape_typ* circle, const shape_typ* arc);
int path_arc_overlap(const shape_typ* path, const shape_typ* arc);
int arc_arc_overlap(const shape_typ* a, const shape_typ* b);
// A triangle or trapezoid against an arc.
int trapezoid_arc_overlap(const shape_typ* trapezoid, const shape_typ* arc);
