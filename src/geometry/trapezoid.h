// Triangles and trapezoids: the two filled shape kinds with one pair of
// axis-parallel sides.  Their encoding in a shape record, the decomposition
// of a polygon (with its windows) into rectangles, triangles and trapezoids
// by two scans of the edge sweep, the split of a trapezoid into a rectangle
// and right triangles, and their overlap tests.
#pragma once

#include <cstdint>

struct edge_typ;
struct edge_list;
struct point_typ;
struct shape_typ;

// Corner bits (state bits 23 and 24) and the second pair that travels with
// them (state bits 15 and 16).
namespace trapezoid_bits {
constexpr uint32_t kCorner0 = 1u << 23;
constexpr uint32_t kCorner1 = 1u << 24;
constexpr uint32_t kSecondPair = (1u << 15) | (1u << 16);
}  // namespace trapezoid_bits

struct corner_point {
  int32_t x = 0, y = 0;
};

void triangle_vertices(const shape_typ* shape, corner_point& p1, corner_point& p2, corner_point& p3,
                       corner_point& p4);
// vertical: class V (parallel sides vertical), else class H.
void encode_trapezoid(shape_typ* shape, const corner_point& p1, const corner_point& p2, const corner_point& p3,
                      const corner_point& p4, bool vertical);
// The dir of the first non-degenerate parallel side; the points sorted.
int classify_corners(corner_point& p1, corner_point& p2, corner_point& p3, corner_point& p4, int* degenerate);
// A TRIANGLE or TRAPEZOID (a polygon part with the flag), or none when both
// parallel sides have zero length.
shape_typ* make_trapezoid_shape(void* owner, int objKind, corner_point p1, corner_point p2, corner_point p3,
                                corner_point p4, int zlo, int zhi, bool polygon_part);

// The decomposition of a polygon chain (with its record's windows) into
// pieces; true when there is at least one.
bool cut_window_polygon(shape_typ* chain, shape_typ** out);
shape_typ* best_polygon_cut(edge_list* edges, const shape_typ* polygon, bool polygon_part);
// The two scans; the kept segment pairs in *out; their number.
int trapezoid_decompose(int count, edge_typ* edges, edge_list* out);
double shared_cut_length(const edge_typ* segments, int count);

bool is_right_triangle(const shape_typ* shape);
int get_right_triangle_vertices(corner_point& p1, corner_point& p2, corner_point& p3, corner_point& p4, int mode);
// Pieces held by the caller: unused ones are marked deleted.  False when the
// encoding is inconsistent.
bool split_trapezoid(const shape_typ* shape, shape_typ& rect, shape_typ& tri1, shape_typ& tri2);

// True when the shapes overlap or come closer than the clearance.
bool trapezoid_shape_overlap(const shape_typ* a, const shape_typ* b, int32_t clearance);
bool circle_trapezoid_overlap(const shape_typ* trapezoid, const shape_typ* circle, int32_t clearance);
bool path_trapezoid_overlap(const shape_typ* trapezoid, const shape_typ* path, int32_t clearance);
// The disc (centre, radius) comes closer than the clearance (or overlaps).
bool disc_trapezoid_overlap(const shape_typ* trapezoid, int32_t x, int32_t y, int32_t radius, int32_t clearance);
// A point within half of `twice_reach` of the shape, measured in half units.
bool disc_trapezoid_within_halves(const shape_typ* trapezoid, int32_t x, int32_t y, int64_t twice_reach);
bool rect_to_line_db(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t x1, int32_t y1, int32_t x2,
                     int32_t y2, int32_t distance);

// Rotation about a base point by an angle in degrees with mirror flags (bit
// 0 mirrors x, bit 1 mirrors y); the pieces that replace the shape, or the
// shape itself re-encoded for a multiple of 90 degrees.
void rotate_trapezoid_shape(shape_typ* shape, int32_t base_x, int32_t base_y, double angle, int mirror,
                            shape_typ** out);
shape_typ* copy_trapezoid_shape(const shape_typ* shape);
void copy_corner_bits(shape_typ* to, const shape_typ* from);
// The closed point ring of a PATH or RECTANGLE (box corners counter-
// clockwise from the lower left) or a TRIANGLE or TRAPEZOID (P1, P2, P4, P3);
// 4, or 0 for other kinds.
int trapezoid_point_ring(const shape_typ* shape, point_typ** out);
