// Point lists and polygon utilities: classifying a point against a closed
// point ring, distances between points, segments and rectangles, the
// circulation of a ring, growing or shrinking a ring, the convex hull,
// removing collinear vertices, detecting crossing edges, ordered insertion,
// and the decomposition of rectilinear polygons into rectangles.
#pragma once

#include <cstdint>

#include "geometry/area_points.h"

struct box_typ;
struct shape_typ;

// A point with floating-point coordinates (offset vertices).
struct fpoint_typ {
  fpoint_typ* next = nullptr;
  double x = 0;
  double y = 0;
};
fpoint_typ* new_fpoint();
void free_fpoint_chain(fpoint_typ* first);

// A list of point lists.
struct point_list_typ {
  point_list_typ* next = nullptr;
  point_typ* points = nullptr;
  int count = 0;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  const char* label = nullptr;
};
point_list_typ* new_point_list();
// Frees the records and their point lists.
void free_point_lists(point_list_typ* first);
void push_point_list(point_list_typ** head, point_typ* points, int count);
void push_labelled_point_list(point_list_typ** head, point_typ* points, int count, int32_t xlo, int32_t ylo,
                              int32_t xhi, int32_t yhi, const char* label);

// Relation codes of a point list against a polygon.
enum point_relation_code {
  RELATION_EMPTY = 0,
  RELATION_INSIDE = 1,
  RELATION_OUTSIDE = 2,
  RELATION_INSIDE_OUTSIDE = 4,
  RELATION_BORDER = 8,
  RELATION_INSIDE_BORDER = 9,
  RELATION_OUTSIDE_BORDER = 10,
};
// point_in_polygon answers.
enum point_in_polygon_code { PIP_INSIDE = 1, PIP_OUTSIDE = 2, PIP_BORDER = 3 };
// Circulation of a ring.
enum circulation_code { CIRCULATION_UNKNOWN = 0, CIRCULATION_CW = 1, CIRCULATION_CCW = 2 };

point_typ* new_point_zeroed();
// A new point with the other's coordinates (cleared for none).
point_typ* copy_point(const point_typ* other);
// Appends at the tail (the tail pointer follows; without one the list is
// walked, which warns from a walk of 100 points on), or with append clear
// puts the point at the head.
void chain_point_in_order(point_typ** head, point_typ** tail, point_typ* point, bool append);
void push_point(point_typ** head, point_typ* point);
// Inserts after the cell; mode 1 refuses a cell already in the list after
// it, mode 2 a list with a short loop.  1 when inserted.
int insert_point_after(point_typ* cell, point_typ* fresh, int mode);
bool point_list_has_loop(const point_typ* head);
// The four corners counter-clockwise from (xlo, ylo); returns 4.
int rect_point_ring(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, point_typ** out);
int box_point_ring(const box_typ& box, point_typ** out);
// The first points of the chain's shapes, collinear points removed; returns
// the number of points.
int shape_chain_vertex_count(const shape_typ* chain, point_typ** out);
int point_count(const point_typ* list);

// 1 inside, 2 outside, 3 on the border of the closed ring.
int point_in_polygon(int32_t x, int32_t y, const point_typ* ring);
int point_list_relation(const point_typ* ring, const point_typ* points);
inline bool all_inside_or_on(int relation) { return relation == 0 || relation == 1 || relation == 8 || relation == 9; }
bool point_rings_overlap(const point_typ* a, const point_typ* b, int32_t distance);

// 1 left of p -> q, -1 right; on the line 1 beyond q, 0 between, -1 behind p.
int segment_orientation(int32_t px, int32_t py, int32_t qx, int32_t qy, int32_t rx, int32_t ry);
// 4 a proper crossing, 3 an end touches the other segment (its point in
// touch), 0 none (then *code tells which segment's ends straddle the other's
// line: 1 the second's, 2 the first's, 3 neither).
int segments_cross(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1, int32_t bx2,
                   int32_t by2, point_typ* touch, int* code);
// Strictly closer than d.
bool point_within(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d);
bool point_segment_within(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d);
bool point_line_within(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d);
// The segment comes strictly closer than d to the rectangle (a proper
// crossing of the rectangle counts at any d).
bool rect_to_line(const box_typ& rect, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d);
// Mode 1: the path's segment meets the rectangle grown by d; other modes:
// rect_to_line.
bool path_rect_test(const box_typ& rect, const shape_typ* path, int32_t d, int mode);
// 0 equal points, 1 N, 2 S, 3 E, 4 W, 5 NE, 6 SW, 7 SE, 8 NW, 13 other.
int point_pair_direction(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

int left_most(const point_typ* ring);
// The ring moved outward by d (inward for negative d); false for a null ring
// or d = 0.
bool offset_polygon(const point_typ* ring, int32_t d, point_typ** out);
// Graham scan over array[1..count] (array[0] is scratch); the number of hull
// points, -1 on error.  The array's elements 0..count-1 are linked in order.
int find_convex_hull(point_typ* array, point_typ** out, int count);
void link_point_array(point_typ* array, int count);
// The hull, unless keep_hull made orthogonal, then offset by distance.
int hull_outline(point_typ* array, point_typ** out, int count, int32_t distance, bool keep_hull);
// Whether b continues the line from a through c: b repeats a, or both steps
// keep one axis-parallel or diagonal line (turning back along it counts),
// or the three lie on one other line.
bool points_collinear(const point_typ* a, const point_typ* b, const point_typ* c);
// Removes repeated and collinear points of the ring; head and tail are
// updated; count 0 counts the list.  Returns the number of points left.
int remove_collinear_points(point_typ** head, point_typ** tail, int count, int* removed);
// 1 when two edges of the ring cross.
int check_polygon_crossing_edges(const point_typ* list);
// Slices a rectilinear ring into rectangles (four-point lists pushed on
// out); -1 when edges cross.  prefer_vertical breaks ties of cut lengths.
int decompose_rl_polygon(const point_typ* list, point_list_typ** out, bool prefer_vertical);
// A RECTANGLE polygon part marked polygonShape from a four-point list; false
// (the bounding rectangle is still made) when the points are no rectangle.
bool create_shape_from_rectangle_vertices(const point_typ* list, int objKind, int zlo, int zhi, shape_typ** out);
// Draws the ring's edges on the debug display (nothing without one).
void draw_point_ring(const point_typ* ring);
