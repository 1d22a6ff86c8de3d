// Shape edges and the edge sweep: shapes turned into straight edges that
// carry a winding value, and the union of such edges computed by a sweep in
// x.  The union comes back as trapezoids with vertical left and right sides,
// each a pair of edges (lower boundary, upper boundary).
#pragma once

#include <cstdint>
#include <vector>

struct shape_typ;
struct point_typ;

// An edge: first end at the smaller x (for a vertical edge, the higher end),
// a winding, and one value carried along unchanged.
struct edge_typ {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t winding = 0;
  int32_t data = 0;
};

// A growable array of edges; it grows in chunks of 8,192 edges.
struct edge_list {
  edge_typ* items = nullptr;
  int count = 0;
  int capacity = 0;
};
constexpr int kEdgeChunk = 8192;

// An edge entered in the sweep, with its line: slope (y1 - y2) / (x1 - x2)
// and intercept y1 - x1 * slope; a horizontal edge has slope 0 and intercept
// y1, a vertical edge slope 2,147,483,647 and intercept 0.
struct sweep_event {
  edge_typ e;
  double slope = 0;
  double intercept = 0;
  // The direction of the edge the piece came from, for exact slope tests.
  int64_t dx = 0, dy = 0;
};

// The output of one slab of the sweep: boundary pieces in increasing y, in
// (lower, upper) pairs.
using slab_list = std::vector<sweep_event>;
// Called once per scan position with the previous slab's list (pairs that end
// at the common x) and this slab's list (pairs that start there).
using slab_callback = void (*)(slab_list& left, slab_list& right, edge_list* result);

// The sign (1, 0, -1) of (y1 - y2)(x3 - x2) - (x1 - x2)(y3 - y2).
int orientation_sign(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
// The edge from p to q, stored left end first with winding -1 when p is the
// left end (or the upper end of a vertical edge), else 1; 0 for equal points.
// The carried value is left as it was.
void make_edge(edge_typ* out, int32_t px, int32_t py, int32_t qx, int32_t qy);
void make_edge(edge_typ* out, const point_typ& p, const point_typ& q);
// The sort order of edges and events (-1, 0, 1): by x1, y1, y2, then x2
// (descending for a rising edge, ascending otherwise).
inline int edge_compare(const edge_typ& e, const edge_typ& f) {
  if (e.x1 != f.x1) return e.x1 < f.x1 ? -1 : 1;
  if (e.y1 != f.y1) return e.y1 < f.y1 ? -1 : 1;
  if (e.y2 != f.y2) return e.y2 < f.y2 ? -1 : 1;
  if (e.x2 == f.x2) return 0;
  if (e.y1 < e.y2) return e.x2 > f.x2 ? -1 : 1;
  return e.x2 < f.x2 ? -1 : 1;
}
void sort_edges(edge_typ* edges, int count);

// Room for n more edges; false (after an internal alarm) for a null list.
bool edge_list_grow(edge_list* list, int n);
bool edge_list_append(edge_list* list, const edge_typ& edge);
void edge_list_free(edge_list* list);

// Appends the edges of the shape under the cursor and moves the cursor past
// it (a whole polygon border for a border PATH with polygonStart).
void shape_edges(edge_list* list, shape_typ** cursor, bool skip_vertical);

// The sweep over sorted edges; the result edges are appended to result
// (trapezoid pairs for the trapezoid callback).  Returns the number of result
// edges.
int edge_sweep(int count, const edge_typ* sorted, edge_list* result, slab_callback callback);
// The trapezoid callback: continues trapezoids across slabs where their
// sides run on, emits the finished ones whose inside winding is positive.
void emit_trapezoid_pairs(slab_list& left, slab_list& right, edge_list* result);
// The matching of the trapezoid decomposition (as emit_trapezoid_pairs,
// without letting pending events run).
void match_trapezoid_segments(slab_list& left, slab_list& right, edge_list* result);
// Set when a slab's pairs could not be matched, or a pair that held area had
// to be dropped; the caller clears it before a sweep.
extern bool slab_match_failed;
// The outline callback: the union's boundary, vertical pieces included.
void emit_outline_edges(slab_list& left, slab_list& right, edge_list* result);

// Unions (each sorts the edges in place): trapezoid pairs in result; the
// return value is the number of result edges.
int edge_union(int count, edge_typ* edges, edge_list* result);
int edge_union_bloat(int count, edge_typ* edges, edge_list* result, int32_t grow_x, int32_t grow_y);
int edge_union_best_orientation(int count, edge_typ* edges, edge_list* result);
int edge_union_offset(int count, edge_typ* edges, int32_t distance, edge_list* result);

// (x2 - x1 of the lower edge) x (mean y of the upper - mean y of the lower).
double trapezoid_area(const edge_typ& lower, const edge_typ& upper);
// Sense -1: (x, y) becomes (-y, x); any other: (y, -x).
void rotate_point_quarter(int32_t& x, int32_t& y, int sense);
// The four sides of a trapezoid turned by a quarter in that sense.
void trapezoid_outline_edges(const edge_typ& lower, const edge_typ& upper, int sense, edge_typ out[4]);
// An edge of winding <= 0 moves up by the amount, any other edge down.
void edge_shift_across(edge_typ& edge, int32_t amount);
