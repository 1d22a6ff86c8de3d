/*
 * Treats polygons as null-ended lists of integer points whose last point joins back to the first,
 * and supplies the relation tests, offset, convex hull and cutting into rectangles that work on
 * them. The sign tests use 128-bit integers, while offsets and hull angles go through doubles and
 * are rounded or compared afterwards. The offset, the hull and the cutting index their points as
 * arrays and build fresh lists, which the caller then owns. The circulation found by left_most
 * decides which side is outward for an offset and which corners are reflex for a cut.
 * remove_collinear_points edits and frees in place, so pointers into a list may not survive it.
 * The hull sort shares one file-wide pivot pointer, so two hulls must not be built at the same
 * time.
 */
#include "geometry/point_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "geometry/box.h"
#include "geometry/exact_geometry.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"

namespace {

using wide = __int128;

// Made on first use and never deleted, so the pool can still be used while other static objects
// are being destroyed at exit.
typed_pool& fpoint_pool() {
  static typed_pool* p = new typed_pool("fpoint_typ", sizeof(fpoint_typ), 1024, true);
  return *p;
}
typed_pool& point_list_pool() {
  static typed_pool* p = new typed_pool("point_list_typ", sizeof(point_list_typ), 1024, true);
  return *p;
}

// Closes the list without a cyclic link: the point after the last one is the head. Loops over a
// ring can therefore still stop at null.
const point_typ* ring_next(const point_typ* p, const point_typ* head) { return p->next ? p->next : head; }

int sign_of(wide v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Cross product sign of (q - p) x (r - p).
int cross_sign3(int64_t px, int64_t py, int64_t qx, int64_t qy, int64_t rx, int64_t ry) {
  // A difference of two 32-bit coordinates needs 33 bits, so a product can reach nearly 2^64 and
  // would overflow int64_t. The result is positive when r lies left of the direction p to q, with
  // y upward.
  return sign_of(static_cast<wide>(qx - px) * (ry - py) - static_cast<wide>(qy - py) * (rx - px));
}

// A private copy of a list as a vector of points.
std::vector<point_typ> to_vector(const point_typ* list) {
  // The copies keep the next pointers of the source list, so only x and y of the elements are
  // meaningful once that list changes or is freed.
  std::vector<point_typ> v;
  for (const point_typ* p = list; p; p = p->next) v.push_back(*p);
  return v;
}

// Takes over the coordinates alone and links fresh pool points in vector order. The caller owns
// the chain; an empty vector gives null.
point_typ* from_vector(const std::vector<point_typ>& v) {
  point_typ* head = nullptr;
  point_typ* tail = nullptr;
  for (const point_typ& p : v) {
    point_typ* n = new_point();
    n->x = p.x, n->y = p.y;
    if (tail) tail->next = n;
    else head = n;
    tail = n;
  }
  return head;
}


}  // namespace

fpoint_typ* new_fpoint() { return new (fpoint_pool().alloc()) fpoint_typ(); }

// The link is read before the cell goes back to the pool, because the cell's contents can't be
// relied on afterwards.
void free_fpoint_chain(fpoint_typ* first) {
  while (first) {
    fpoint_typ* n = first->next;
    fpoint_pool().free(first);
    first = n;
  }
}

point_list_typ* new_point_list() { return new (point_list_pool().alloc()) point_list_typ(); }

// Frees the points of each list along with the list itself, so a caller that wants to keep a ring
// must set its points to null first.
void free_point_lists(point_list_typ* first) {
  while (first) {
    point_list_typ* n = first->next;
    free_point_chain(first->points);
    point_list_pool().free(first);
    first = n;
  }
}

// The list takes ownership of the points, which free_point_lists later releases. New entries go to
// the front, so the results come out in the reverse of the order in which they were pushed.
void push_point_list(point_list_typ** head, point_typ* points, int count) {
  point_list_typ* l = new_point_list();
  l->points = points;
  l->count = count;
  l->next = *head;
  *head = l;
}

// Relies on push_point_list having made the new entry the head; the box and the label are then
// filled in through *head.
void push_labelled_point_list(point_list_typ** head, point_typ* points, int count, int32_t xlo, int32_t ylo,
                              int32_t xhi, int32_t yhi, const char* label) {
  push_point_list(head, points, count);
  (*head)->xlo = xlo, (*head)->ylo = ylo, (*head)->xhi = xhi, (*head)->yhi = yhi;
  (*head)->label = label;
}

point_typ* new_point_zeroed() { return new_point(); }

point_typ* copy_point(const point_typ* other) {
  point_typ* p = new_point();
  if (other) p->copyXY(*other);
  return p;
}

// Appending takes constant time when the caller keeps a tail pointer that starts as null and is
// passed on each call. With no tail, or a null one on a filled list, the whole chain is walked.
// The point's old link is overwritten, so a chain can't be passed in as one point.
void chain_point_in_order(point_typ** head, point_typ** tail, point_typ* point, bool append) {
  point->next = nullptr;
  if (!append) {
    point->next = *head;
    *head = point;
    // The first point put in front of an empty list is also its last, so later appends can use the
    // tail.
    if (tail && !*tail) *tail = point;
    return;
  }
  if (!*head) {
    *head = point;
    if (tail) *tail = point;
    return;
  }
  if (tail && *tail) {
    (*tail)->next = point;
    *tail = point;
    return;
  }
  point_typ* p = *head;
  int steps = 0;
  while (p->next) {
    p = p->next;
    // Printed for each step from the hundredth on, whether or not tracing is enabled, so a long
    // chain built without a tail shows up in the output.
    if (++steps >= 100) out_printf("### chain_point_in_order() is O( N ** 2 ), with N >= 100\n");
  }
  if (steps > 150) out_printf("#     N=%d!\n", steps);
  p->next = point;
  if (tail) *tail = point;
}

void push_point(point_typ** head, point_typ* point) {
  point->next = *head;
  *head = point;
}

// Finds a point linked to itself and two points linked to each other. The walk ends only at such a
// pair or at null, so the list must not close on itself over three or more points.
bool point_list_has_loop(const point_typ* head) {
  for (const point_typ* p = head; p; p = p->next) {
    if (p->next && p->next->next == p) {
      if (trace_output_on) out_printf("## This is a loop in the point list\n");
      return true;
    }
    if (p->next == p) {
      if (trace_output_on) out_printf("## This is a loop in the point list\n");
      return true;
    }
  }
  return false;
}

// Mode 1 refuses a point that already follows the cell, since linking it twice would close a loop;
// mode 2 refuses when the list from the cell on has a short loop. Other modes link without
// looking. The result is 1 when linked and 0 when refused, and then the caller still owns the
// point.
int insert_point_after(point_typ* cell, point_typ* fresh, int mode) {
  if (!cell || !fresh) return 0;
  if (mode == 1) {
    for (const point_typ* p = cell->next; p; p = p->next)
      if (p == fresh) return 0;
  } else if (mode == 2) {
    if (point_list_has_loop(cell)) return 0;
  }
  fresh->next = cell->next;
  cell->next = fresh;
  return 1;
}

// Goes round from the low corner along x first, which is counterclockwise with y upward. Equal or
// swapped limits are not checked.
int rect_point_ring(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, point_typ** out) {
  std::vector<point_typ> v(4);
  v[0].x = xlo, v[0].y = ylo;
  v[1].x = xhi, v[1].y = ylo;
  v[2].x = xhi, v[2].y = yhi;
  v[3].x = xlo, v[3].y = yhi;
  *out = from_vector(v);
  return 4;
}

int box_point_ring(const box_typ& box, point_typ** out) { return rect_point_ring(box.xlo, box.ylo, box.xhi, box.yhi, out); }

int point_count(const point_typ* list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

// Takes only the start point of each shape, so the end of one must be the start of the next and
// the last must lead back to the first. The count is taken after cleaning: a square with one side
// split into two collinear shapes gives five points and returns 4.
int shape_chain_vertex_count(const shape_typ* chain, point_typ** out) {
  point_typ* head = nullptr;
  point_typ* tail = nullptr;
  for (const shape_typ* s = chain; s; s = s->next) {
    point_typ* p = new_point();
    p->x = s->xpt, p->y = s->ypt;
    chain_point_in_order(&head, &tail, p, true);
  }
  int removed = 0;
  int n = remove_collinear_points(&head, &tail, 0, &removed);
  *out = head;
  return n;
}

// -- classification ---------------------------------------------------------------------

int point_in_polygon(int32_t x, int32_t y, const point_typ* ring) {
  // Counts the edges that cross the horizontal line through the point to its right; an odd count
  // means inside. Either circulation works, as the direction of an edge is cancelled out below.
  if (!ring) return PIP_OUTSIDE;
  int crossings = 0;
  for (const point_typ* p = ring; p; p = p->next) {
    const point_typ* q = ring_next(p, ring);
    if (p->y == q->y) {
      // A horizontal edge can't be crossed by the horizontal ray, so it matters only when the
      // point lies on it.
      if (y == p->y && x >= std::min(p->x, q->x) && x <= std::max(p->x, q->x)) return PIP_BORDER;
      continue;
    }
    int32_t lo = std::min(p->y, q->y), hi = std::max(p->y, q->y);
    // The lower end is left out and the upper end kept, so a corner where the ring passes through
    // the ray's height counts once. For the ring (0,0), (4,2), (0,4) and the point (1,2), the
    // corner (4,2) belongs to the first edge only: one crossing, inside.
    if (!(y > lo && y <= hi)) continue;
    // The sign of (crossing x - x), exactly.
    wide num = static_cast<wide>(static_cast<int64_t>(y) - p->y) * (static_cast<int64_t>(q->x) - p->x) +
               static_cast<wide>(static_cast<int64_t>(p->x) - x) * (static_cast<int64_t>(q->y) - p->y);
    // The sum equals (crossing x - x) times the edge's rise, so a downward edge needs its sign
    // turned. That avoids a division and its rounding.
    int s = sign_of(num) * (q->y > p->y ? 1 : -1);
    if (s == 0) return PIP_BORDER;
    if (s > 0) ++crossings;
  }
  return (crossings & 1) ? PIP_INSIDE : PIP_OUTSIDE;
}

// Classifies points, not the edges between them: two rings can cross although no point of either
// lies inside the other. The bits are 1 for inside, 2 for outside and 8 for border, so one point
// inside and one on the border give 9. Inside together with outside has its own code, which drops
// the border bit. A null ring puts the points outside, and an empty point list gives 0.
int point_list_relation(const point_typ* ring, const point_typ* points) {
  bool in = false, outside = false, on = false;
  for (const point_typ* p = points; p; p = p->next) {
    int c = point_in_polygon(p->x, p->y, ring);
    if (c == PIP_INSIDE) in = true;
    else if (c == PIP_OUTSIDE) outside = true;
    else on = true;
  }
  if (in && outside) return RELATION_INSIDE_OUTSIDE;
  return (in ? 1 : 0) | (outside ? 2 : 0) | (on ? 8 : 0);
}

// Adds an order along the line to the cross product: for a collinear r the result is -1 behind p,
// 1 beyond q and 0 on the closed segment. With p = (0,0) and q = (4,0), the point (-1,0) gives -1,
// (3,0) gives 0 and (6,0) gives 1.
int segment_orientation(int32_t px, int32_t py, int32_t qx, int32_t qy, int32_t rx, int32_t ry) {
  int s = cross_sign3(px, py, qx, qy, rx, ry);
  if (s != 0) return s;
  int64_t ax = static_cast<int64_t>(qx) - px, ay = static_cast<int64_t>(qy) - py;
  int64_t bx = static_cast<int64_t>(rx) - px, by = static_cast<int64_t>(ry) - py;
  if ((ax > 0 && bx < 0) || (ax < 0 && bx > 0) || (ay > 0 && by < 0) || (ay < 0 && by > 0)) return -1;
  // On one line and in the same direction, the sums of the absolute parts grow with the distance,
  // so they can stand in for lengths without a root.
  if (std::llabs(bx) + std::llabs(by) > std::llabs(ax) + std::llabs(ay)) return 1;
  return 0;
}

// Returns 4 when the segments cross strictly inside both, 3 when an end of one lies on the other,
// and 0 otherwise. (0,0)-(4,4) against (0,4)-(4,0) gives 4; against (2,2)-(5,0) it gives 3 with
// touch at (2,2). The touch point is written only for 3. Collinear segments that overlap also give
// 3, never 4, so callers asking for 4 ignore shared borders.
int segments_cross(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1, int32_t bx2,
                   int32_t by2, point_typ* touch, int* code) {
  int dummy = 0;
  if (!code) code = &dummy;
  int o1 = cross_sign3(ax1, ay1, ax2, ay2, bx1, by1), o2 = cross_sign3(ax1, ay1, ax2, ay2, bx2, by2);
  int o3 = cross_sign3(bx1, by1, bx2, by2, ax1, ay1), o4 = cross_sign3(bx1, by1, bx2, by2, ax2, ay2);
  // The products are negative only for strictly opposite sides; an end exactly on the other line
  // has sign 0 and doesn't straddle.
  bool b_straddles = o1 * o2 < 0, a_straddles = o3 * o4 < 0;
  *code = b_straddles ? 1 : (a_straddles ? 2 : 3);
  // An end on the other segment's line but outside it decides the code.
  struct end {
    int32_t x, y;
    int o;
    bool of_a;
  } ends[4] = {{ax1, ay1, o3, true}, {ax2, ay2, o4, true}, {bx1, by1, o1, false}, {bx2, by2, o2, false}};
  // A later end overwrites the code set by an earlier one, so the order of the table matters.
  for (const end& e : ends) {
    if (e.o != 0) continue;
    int s = e.of_a ? segment_orientation(bx1, by1, bx2, by2, e.x, e.y) : segment_orientation(ax1, ay1, ax2, ay2, e.x, e.y);
    if (s == 1) *code = e.of_a ? 2 : 1;
    else if (s == -1) *code = 3;
  }
  bool boxes = std::max(std::min(ax1, ax2), std::min(bx1, bx2)) <= std::min(std::max(ax1, ax2), std::max(bx1, bx2)) &&
               std::max(std::min(ay1, ay2), std::min(by1, by2)) <= std::min(std::max(ay1, ay2), std::max(by1, by2));
  // The code has been settled by now, so a caller gets it even when the bounding boxes are apart
  // and the result is 0.
  if (!boxes) return 0;
  for (const end& e : ends) {
    if (e.o != 0) continue;
    int s = e.of_a ? segment_orientation(bx1, by1, bx2, by2, e.x, e.y) : segment_orientation(ax1, ay1, ax2, ay2, e.x, e.y);
    // The first end in table order that lies on the other segment is reported, so the ends of a
    // win over those of b.
    if (s == 0) {
      if (touch) touch->x = e.x, touch->y = e.y;
      return 3;
    }
  }
  if (a_straddles && b_straddles) return 4;
  return 0;
}

// Compares squares, so no root is needed, and the test is strict: (0,0) and (3,4) are not within
// 5, because 25 < 25 fails, but they are within 6.
bool point_within(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d) {
  int64_t dx = static_cast<int64_t>(x1) - x2, dy = static_cast<int64_t>(y1) - y2;
  return static_cast<wide>(dx) * dx + static_cast<wide>(dy) * dy < static_cast<wide>(d) * d;
}

bool point_segment_within(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d) {
  if (d <= 0) return false;
  return exact::point_segment_within({x, y}, {x1, y1}, {x2, y2}, d);
}

// Measures to the endless line through the two points, not to the segment. For the line
// (0,0)-(10,0) and the point (50,3), the cross product is 30 and 900 is compared with d * d * 100:
// false for 3, true for 4.
bool point_line_within(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d) {
  int64_t dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
  // Two equal points define no line, and with a zero length both sides of the comparison below
  // would be 0, so the distance to the point is used.
  if (dx == 0 && dy == 0) return point_within(x, y, x1, y1, d);
  if (d <= 0) return false;
  wide cr = static_cast<wide>(static_cast<int64_t>(x) - x1) * dy - static_cast<wide>(static_cast<int64_t>(y) - y1) * dx;
  if (cr < 0) cr = -cr;
  wide len2 = static_cast<wide>(dx) * dx + static_cast<wide>(dy) * dy;
  // Below 2^62 the square stays under 2^124 and fits the 128-bit type, so the comparison is exact.
  // Larger values go to long double, where a near tie may be rounded.
  if (cr < (static_cast<wide>(1) << 62)) return cr * cr < static_cast<wide>(d) * d * len2;
  long double c = static_cast<long double>(cr);
  return c * c < static_cast<long double>(d) * d * static_cast<long double>(len2);
}

// True if the segment passes into the rectangle or comes closer than d to it. The rectangle must
// have its low limits below its high ones. Cheap exact cases come first, then the distances.
bool rect_to_line(const box_typ& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d) {
  int32_t cx[4] = {r.xlo, r.xhi, r.xhi, r.xlo};
  int32_t cy[4] = {r.ylo, r.ylo, r.yhi, r.yhi};
  // A proper crossing of a side, or an end inside the rectangle.
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) & 3;
    if (segments_cross(x1, y1, x2, y2, cx[i], cy[i], cx[j], cy[j], nullptr, nullptr) == 4) return true;
  }
  auto strictly_inside = [&](int32_t x, int32_t y) { return x > r.xlo && x < r.xhi && y > r.ylo && y < r.yhi; };
  if (strictly_inside(x1, y1) || strictly_inside(x2, y2)) return true;
  // With no distance asked for, a mere touch doesn't count, so shapes that abut are accepted.
  if (d <= 0) return false;
  // Otherwise the segment is clear of the rectangle's inside and the nearest
  // points are an end against the rectangle or a corner against the segment.
  auto end_near = [&](int32_t x, int32_t y) {
    // The gap along each axis is 0 while the point is within that axis's range. For a rectangle 0
    // to 10 both ways and the point (13,14), the gaps are 3 and 4: false for d = 5, true for 6.
    int64_t dx = x < r.xlo ? static_cast<int64_t>(r.xlo) - x : (x > r.xhi ? static_cast<int64_t>(x) - r.xhi : 0);
    int64_t dy = y < r.ylo ? static_cast<int64_t>(r.ylo) - y : (y > r.yhi ? static_cast<int64_t>(y) - r.yhi : 0);
    return static_cast<wide>(dx) * dx + static_cast<wide>(dy) * dy < static_cast<wide>(d) * d;
  };
  if (end_near(x1, y1) || end_near(x2, y2)) return true;
  // Needed for a slanted segment that passes a corner closely while both of its ends are far away.
  for (int i = 0; i < 4; ++i)
    if (point_segment_within(cx[i], cy[i], x1, y1, x2, y2, d)) return true;
  return false;
}

// Works on the path's centre line; its width must already be part of d. Mode 1 grows the rectangle
// with square corners, the other modes measure true distance. For a rectangle 0 to 10 both ways, d
// = 5 and a path (14,14)-(30,30), mode 1 says true since 14 lies within the grown 15, but the
// others say false since the corner is about 5.66 away.
bool path_rect_test(const box_typ& rect, const shape_typ* path, int32_t d, int mode) {
  if (mode != 1) return rect_to_line(rect, path->xpt, path->ypt, path->xsize, path->ysize, d);
  box_typ g(rect.xlo - d, rect.ylo - d, rect.xhi + d, rect.yhi + d);
  if (g.contains(path->xpt, path->ypt) || g.contains(path->xsize, path->ysize)) return true;
  int32_t cx[4] = {g.xlo, g.xhi, g.xhi, g.xlo};
  int32_t cy[4] = {g.ylo, g.ylo, g.yhi, g.yhi};
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) & 3;
    // Any nonzero result counts, so touching the grown rectangle is a hit here, unlike in
    // rect_to_line.
    if (segments_cross(path->xpt, path->ypt, path->xsize, path->ysize, cx[i], cy[i], cx[j], cy[j], nullptr, nullptr))
      return true;
  }
  return false;
}

// Opposite directions get neighbouring codes: 1 and 2 vertical, 3 and 4 horizontal, 5 and 6 rising
// diagonal, 7 and 8 falling diagonal. points_collinear groups them in these pairs. 0 means equal
// points and 13 any other slope.
int point_pair_direction(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
  if (dx == 0 && dy == 0) return 0;
  if (dx == 0) return dy > 0 ? 1 : 2;
  if (dy == 0) return dx > 0 ? 3 : 4;
  if (dx == dy) return dx > 0 ? 5 : 6;
  if (dx == -dy) return dx > 0 ? 7 : 8;
  return 13;
}

// -- circulation and offset ----------------------------------------------------------------

int left_most(const point_typ* ring) {
  // Finds the circulation by taking the non-horizontal edge with the leftmost start and testing a
  // point just left of it. For (0,0), (0,4), (4,4), (4,0) the edge runs north and (-1,2) is
  // outside, hence clockwise. A null ring, one with only horizontal edges, or a test point on the
  // border gives unknown, which callers must be ready for.
  if (!ring) return CIRCULATION_UNKNOWN;
  const point_typ* best = nullptr;
  for (const point_typ* p = ring; p; p = p->next) {
    const point_typ* q = ring_next(p, ring);
    if (q->y == p->y) continue;
    if (!best || p->x < best->x) best = p;
  }
  if (!best) return CIRCULATION_UNKNOWN;
  const point_typ* q = ring_next(best, ring);
  bool north = q->y > best->y;
  // Halfway up the edge, so that the test point keeps away from the corners; the sum is taken in
  // 64 bits because two coordinates can exceed 32.
  int32_t ty = static_cast<int32_t>((static_cast<int64_t>(best->y) + q->y) >> 1);
  int c = point_in_polygon(best->x - 1, ty, ring);
  int result = CIRCULATION_UNKNOWN;
  if (c == PIP_BORDER) result = CIRCULATION_UNKNOWN;
  else if (north == (c == PIP_OUTSIDE)) result = CIRCULATION_CW;
  else result = CIRCULATION_CCW;
  // Only a check for tracing: a disagreement is printed, at most twice per run, but the result
  // stays as found above.
  if (trace_output_on && result != CIRCULATION_UNKNOWN) {
    // The direction of the leftmost edge alone, as a second opinion.
    static int mismatches = 0;
    const point_typ* lm = ring;
    for (const point_typ* p = ring; p; p = p->next)
      if (p->x < lm->x || (p->x == lm->x && p->y < lm->y)) lm = p;
    const point_typ* prev = ring;
    for (const point_typ* p = ring; p; p = p->next)
      if (ring_next(p, ring) == lm) prev = p;
    int s = cross_sign3(prev->x, prev->y, lm->x, lm->y, ring_next(lm, ring)->x, ring_next(lm, ring)->y);
    int second = s < 0 ? CIRCULATION_CW : (s > 0 ? CIRCULATION_CCW : result);
    if (second != result && mismatches < 2) {
      ++mismatches;
      out_printf("##Polygon circle direction wrong in 'left_most' method\n");
    }
  }
  return result;
}

namespace {

// For positive values a half goes down: 2.5 gives 2 and 2.6 gives 3. The value must fit 32 bits.
int32_t round_offset_coordinate(double v) {
  double t = std::trunc(v);
  int64_t i = static_cast<int64_t>(t);
  if (v - t > 0.5) ++i;
  return static_cast<int32_t>(i);
}

}  // namespace

bool offset_polygon(const point_typ* ring, int32_t d, point_typ** out) {
  *out = nullptr;
  // No list is made for a zero distance, so callers handle that case themselves by using the ring
  // as it is. On false, *out is null.
  if (!ring || d == 0) return false;
  std::vector<point_typ> v = to_vector(ring);
  size_t n = v.size();
  if (n < 2) return false;
  // A positive d moves the edges outward and a negative one inward for either circulation. If the
  // circulation is unknown the sense is 0 and the edges stay where they are.
  int circ = left_most(ring);
  // Outward: left of the direction of travel for a clockwise ring.
  double sense = circ == CIRCULATION_CW ? 1.0 : (circ == CIRCULATION_CCW ? -1.0 : 0.0);
  struct moved {
    double x1, y1, x2, y2;
    bool vertical, horizontal;
  };
  // Shifts an edge by d at right angles to itself. On a clockwise ring an edge going north has dy
  // > 0, so sx is -d and it moves west, away from the inside.
  auto move_edge = [&](const point_typ& a, const point_typ& b) {
    double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    double len = std::sqrt(dx * dx + dy * dy);
    double sx = 0, sy = 0;
    if (len > 0) sx = -sense * d * dy / len, sy = sense * d * dx / len;
    if (dx == 0) sy = 0;
    if (dy == 0) sx = 0;
    return moved{a.x + sx, a.y + sy, b.x + sx, b.y + sy, dx == 0, dy == 0};
  };
  std::vector<point_typ> result;
  // Starts at the second point and ends with the first, so the new ring is turned by one place
  // against the old: don't match points by position.
  for (size_t k = 1; k <= n; ++k) {
    size_t i = k % n;
    const point_typ& prev = v[(i + n - 1) % n];
    const point_typ& cur = v[i];
    const point_typ& next = v[(i + 1) % n];
    moved in = move_edge(prev, cur), outm = move_edge(cur, next);
    double x, y;
    // Where a vertical edge meets a horizontal one, each supplies one coordinate and no division
    // is needed. For the clockwise square (0,0), (0,10), (10,10), (10,0) and d = 2, the corner
    // (0,10) takes x = -2 from the left side and y = 12 from the top.
    if (in.vertical && outm.horizontal) {
      x = in.x1, y = outm.y1;
    } else if (in.horizontal && outm.vertical) {
      x = outm.x1, y = in.y1;
    } else {
      // Otherwise the corner is where the two shifted lines meet, t being the position along the
      // incoming edge. Parallel edges have no single meeting point, so the start of the shifted
      // outgoing edge is taken.
      double adx = in.x2 - in.x1, ady = in.y2 - in.y1, bdx = outm.x2 - outm.x1, bdy = outm.y2 - outm.y1;
      double den = adx * bdy - ady * bdx;
      if (std::fabs(den) < 1e-12) {
        x = outm.x1, y = outm.y1;
      } else {
        double t = ((outm.x1 - in.x1) * bdy - (outm.y1 - in.y1) * bdx) / den;
        x = in.x1 + t * adx, y = in.y1 + t * ady;
      }
    }
    point_typ p;
    p.x = round_offset_coordinate(x), p.y = round_offset_coordinate(y);
    result.push_back(p);
  }
  *out = from_vector(result);
  return true;
}

// -- convex hull -----------------------------------------------------------------------------

namespace {
// Set only while find_convex_hull sorts, since the comparison reads the pivot from here. It makes
// the sort unfit for use from two threads at once.
const point_typ* hull_pivot = nullptr;

// Grows with the true angle and agrees with it at multiples of 45 degrees, without trigonometry.
// (1,1) gives 45 and (-1,1) gives 135, while (1,2) gives 60 instead of about 63.4. Only the order
// matters. The pivot itself gets 0.
double pseudo_angle(const point_typ& p) {
  double dx = static_cast<double>(p.x) - hull_pivot->x, dy = static_cast<double>(p.y) - hull_pivot->y;
  double s = std::fabs(dx) + std::fabs(dy);
  double t = s > 0 ? dy / s : 0;
  if (dx < 0) t = 2 - t;
  else if (dy < 0) t = 4 + t;
  return t * 90;
}
}  // namespace

// The points stay cells of the array, so this chain must not be passed to free_point_chain.
void link_point_array(point_typ* array, int count) {
  for (int i = 0; i < count; ++i) array[i].next = i + 1 < count ? &array[i + 1] : nullptr;
}

// The points are in a[1] to a[count] and a[0] is scratch space, so the array needs count + 1
// cells. Its order is changed. The hull in *out is a separate counterclockwise chain owned by the
// caller; the result is its size, 0 for no points or -1 on failure, with *out null for both.
int find_convex_hull(point_typ* a, point_typ** out, int count) {
  *out = nullptr;
  if (count < 1) return 0;
  // The pivot is the lowest point, and the rightmost among those. No point then lies below it, so
  // the angles run from 0 to 180 and the sort goes round once.
  int piv = 1;
  for (int i = 2; i <= count; ++i)
    if (a[i].y < a[piv].y || (a[i].y == a[piv].y && a[i].x > a[piv].x)) piv = i;
  std::swap(a[1].x, a[piv].x);
  std::swap(a[1].y, a[piv].y);
  point_typ pivot = a[1];
  hull_pivot = &pivot;
  std::sort(a + 2, a + count + 1, [](const point_typ& p, const point_typ& q) {
    double ap = pseudo_angle(p), aq = pseudo_angle(q);
    if (ap != aq) return ap < aq;
    // On equal angles the nearer point comes first, so the scan can drop it when a farther one in
    // the same direction follows.
    int64_t mp = std::llabs(static_cast<int64_t>(p.x) - hull_pivot->x) + std::llabs(static_cast<int64_t>(p.y) - hull_pivot->y);
    int64_t mq = std::llabs(static_cast<int64_t>(q.x) - hull_pivot->x) + std::llabs(static_cast<int64_t>(q.y) - hull_pivot->y);
    if (mp != mq) return mp < mq;
    double ep = std::hypot(static_cast<double>(p.x) - hull_pivot->x, static_cast<double>(p.y) - hull_pivot->y);
    double eq = std::hypot(static_cast<double>(q.x) - hull_pivot->x, static_cast<double>(q.y) - hull_pivot->y);
    return ep < eq;
  });
  hull_pivot = nullptr;
  // Besides closing the ring for the scan, this copy matters to link_point_array, which chains
  // a[0] to a[count - 1]: the last point is reached only through a[0].
  a[0].x = a[count].x, a[0].y = a[count].y;
  // The stack lives in a copy so that the array keeps every point for the
  // callers that search it afterwards.
  std::vector<point_typ> st;
  for (int i = 1; i <= std::min(count, 3); ++i) st.push_back(a[i]);
  for (int i = 4; i <= count; ++i) {
    for (;;) {
      const point_typ& top = st.back();
      const point_typ& below = st.size() >= 2 ? st[st.size() - 2] : a[0];
      // Keeps the top if the new point makes a left turn there or goes straight on, as
      // segment_orientation gives -1 for a point on the far side of the top. With (0,0) below and
      // (4,0) on top, (6,0) keeps the top. Straight points can thus remain in the hull;
      // hull_outline removes them only when it reworks the edges.
      if (segment_orientation(top.x, top.y, below.x, below.y, a[i].x, a[i].y) < 0) break;
      if (st.size() == 1) {
        if (trace_output_on) out_printf("## Internal error -- m is negative in find_convex_hull\n");
        link_point_array(a, count);
        return -1;
      }
      st.pop_back();
    }
    st.push_back(a[i]);
  }
  *out = from_vector(st);
  link_point_array(a, count);
  return static_cast<int>(st.size());
}

// Asks whether b can be left out between a and c. Opposite directions fall in one class, so a
// spike that turns back counts too: (0,0), (4,0), (2,0) has codes 3 and 4 and gives true. The
// cross product is needed only when both slopes are irregular; an irregular and a regular one
// can't be parallel.
bool points_collinear(const point_typ* a, const point_typ* b, const point_typ* c) {
  if (b->x == a->x && b->y == a->y) return true;
  int d1 = point_pair_direction(a->x, a->y, b->x, b->y), d2 = point_pair_direction(b->x, b->y, c->x, c->y);
  auto cls = [](int d) { return d == 0 ? 0 : (d <= 2 ? 1 : (d <= 4 ? 2 : (d <= 6 ? 3 : 4))); };
  if (d1 <= 8 && d2 <= 8) return cls(d1) == cls(d2);
  if (d1 == 13 && d2 == 13) return cross_sign3(a->x, a->y, b->x, b->y, c->x, c->y) == 0;
  return d1 == 0 || d2 == 0;
}

// Cleans the list as a closed ring, so the first and last points are candidates too. Dropped
// points are freed and *head may change; a caller holding pointers into the list must fetch them
// again. Returns the number left, and a non-empty list keeps at least one point.
int remove_collinear_points(point_typ** head, point_typ** tail, int count, int* removed) {
  int gone = 0;
  if (removed) *removed = 0;
  if (!head || !*head) return 0;
  std::vector<point_typ*> v;
  for (point_typ* p = *head; p; p = p->next) v.push_back(p);
  // The link is cut before freeing, otherwise free_point_chain would release the rest of the list
  // as well.
  auto drop = [&](size_t i) {
    point_typ* p = v[i];
    v.erase(v.begin() + static_cast<long>(i));
    p->next = nullptr;
    free_point_chain(p);
    ++gone;
  };
  const auto collinear = points_collinear;
  bool changed = true;
  // Dropping a point gives its neighbours new partners, which may now be in line, so the passes go
  // on until one changes nothing.
  while (changed && v.size() >= 2) {
    changed = false;
    for (size_t i = 0; i < v.size() && v.size() >= 2;) {
      size_t n = v.size();
      point_typ* a = v[(i + n - 1) % n];
      point_typ* b = v[i];
      point_typ* c = v[(i + 1) % n];
      // With two points left, a and c are the same point and the test would see a spike, so then
      // only a duplicate is dropped and a segment keeps both ends.
      if (n >= 2 && collinear(a, b, c) && (n > 2 || (b->x == a->x && b->y == a->y))) {
        // The index stays, because the next point has moved into this place.
        drop(i);
        changed = true;
      } else {
        ++i;
      }
    }
  }
  // Erasing changed only the vector, so the links of the surviving points are set here.
  for (size_t i = 0; i < v.size(); ++i) v[i]->next = i + 1 < v.size() ? v[i + 1] : nullptr;
  *head = v.empty() ? nullptr : v.front();
  if (tail) *tail = v.empty() ? nullptr : v.back();
  if (removed) *removed = gone;
  (void)count;
  return static_cast<int>(v.size());
}

// The array follows the layout find_convex_hull needs. Unless keep_hull is set, slanted hull edges
// are drawn in to steps that keep to the array's points, and the outline is then offset by the
// distance. The caller owns *out, which is null when the result is 0 or less.
int hull_outline(point_typ* array, point_typ** out, int count, int32_t distance, bool keep_hull) {
  *out = nullptr;
  point_typ* hull = nullptr;
  int n = find_convex_hull(array, &hull, count);
  if (n <= 0) return n;
  if (!keep_hull && n >= 3) {
    int circ = left_most(hull);
    double sense = circ == CIRCULATION_CW ? 1.0 : -1.0;
    point_typ* first = hull;
    point_typ* v = hull;
    size_t guard = 0;
    do {
      point_typ* w = v->next ? v->next : hull;
      int64_t dx = static_cast<int64_t>(w->x) - v->x, dy = static_cast<int64_t>(w->y) - v->y;
      // An edge along an axis has no corner to draw in. At the last point the link is null, which
      // ends the loop.
      if (dx == 0 || dy == 0) {
        v = v->next;
        continue;
      }
      // Outward sides of the edge: the sign of the outward normal's parts.
      double nx = -sense * static_cast<double>(dy), ny = sense * static_cast<double>(dx);
      // The edge's bounding box has one corner on the inside, and the edge can be replaced by the
      // two box sides through it. For a counterclockwise edge (10,4) to (6,10) the outward normal
      // is (6,4), so the inner corner is (6,4).
      int32_t bxlo = std::min(v->x, w->x), bxhi = std::max(v->x, w->x);
      int32_t bylo = std::min(v->y, w->y), byhi = std::max(v->y, w->y);
      int32_t ix = nx < 0 ? bxhi : bxlo;  // inner corner
      int32_t iy = ny > 0 ? bylo : byhi;
      const point_typ* fx = nullptr;
      const point_typ* fy = nullptr;
      // Looks for points that would be cut off by going through the inner corner. Points on the
      // two inner sides stay on the new outline, so they don't stand in the way. This walk depends
      // on the links made by find_convex_hull.
      for (const point_typ* p = array; p; p = p->next) {
        if (p->x < bxlo || p->x > bxhi || p->y < bylo || p->y > byhi) continue;
        if ((p->x == v->x && p->y == v->y) || (p->x == w->x && p->y == w->y)) continue;
        if (p->x == ix || p->y == iy) continue;
        if (!fx || (nx < 0 ? p->x <= fx->x : p->x >= fx->x)) fx = p;
        if (!fy || (ny > 0 ? p->y > fy->y : p->y < fy->y)) fy = p;
      }
      if (fx) {
        const point_typ* a1 = fx;
        const point_typ* a2 = (fy && (fy->x != fx->x || fy->y != fx->y)) ? fy : nullptr;
        if (a2) {
          // The one nearer to v has to come first along the outline.
          int64_t mx = std::llabs(static_cast<int64_t>(fx->x) - v->x) + std::llabs(static_cast<int64_t>(fx->y) - v->y);
          int64_t my = std::llabs(static_cast<int64_t>(fy->x) - v->x) + std::llabs(static_cast<int64_t>(fy->y) - v->y);
          if (my < mx) std::swap(a1, a2);
        }
        // Both go directly after v, so the farther one is inserted first, giving v, a1, a2, w.
        if (a2) insert_point_after(v, copy_point(a2), 0);
        insert_point_after(v, copy_point(a1), 0);
      } else {
        point_typ* c = new_point();
        c->x = ix, c->y = iy;
        insert_point_after(v, c, 0);
        v = c;
      }
      if (++guard > 100000) break;
    } while (v && v != first);
    point_typ* tail = nullptr;
    int removed = 0;
    n = remove_collinear_points(&hull, &tail, 0, &removed);
  }
  // offset_polygon makes no list for a zero distance, so the hull is handed over directly.
  if (distance == 0) {
    *out = hull;
    return n;
  }
  point_typ* off = nullptr;
  offset_polygon(hull, distance, &off);
  free_point_chain(hull);
  *out = off;
  return point_count(off);
}

// -- crossing edges --------------------------------------------------------------------------

int check_polygon_crossing_edges(const point_typ* list) {
  std::vector<point_typ> v = to_vector(list);
  size_t n = v.size();
  // The edges of a triangle share ends pairwise and can't cross.
  if (n < 4) return 0;
  int32_t xlo = v[0].x, xhi = v[0].x, ylo = v[0].y, yhi = v[0].y;
  for (const point_typ& p : v) xlo = std::min(xlo, p.x), xhi = std::max(xhi, p.x), ylo = std::min(ylo, p.y), yhi = std::max(yhi, p.y);
  // Sorting along the longer extent tends to spread the edges out, so fewer pairs need the full
  // test.
  bool along_x = static_cast<int64_t>(xhi) - xlo >= static_cast<int64_t>(yhi) - ylo;
  struct edge {
    size_t i;
    int32_t lo, hi;
  };
  std::vector<edge> edges;
  for (size_t i = 0; i < n; ++i) {
    const point_typ& a = v[i];
    const point_typ& b = v[(i + 1) % n];
    int32_t lo = along_x ? std::min(a.x, b.x) : std::min(a.y, b.y);
    int32_t hi = along_x ? std::max(a.x, b.x) : std::max(a.y, b.y);
    edges.push_back({i, lo, hi});
  }
  std::sort(edges.begin(), edges.end(), [](const edge& a, const edge& b) { return a.lo < b.lo; });
  static int reports = 0;
  for (size_t k = 0; k < edges.size(); ++k) {
    // The edges are sorted by their low limit, so the first one that starts beyond this edge's
    // high limit ends the search. With spans 0 to 5, 3 to 8 and 6 to 9, the first is compared with
    // the second only.
    for (size_t m = k + 1; m < edges.size() && edges[m].lo <= edges[k].hi; ++m) {
      const point_typ& a1 = v[edges[k].i];
      const point_typ& a2 = v[(edges[k].i + 1) % n];
      const point_typ& b1 = v[edges[m].i];
      const point_typ& b2 = v[(edges[m].i + 1) % n];
      auto same = [](const point_typ& p, const point_typ& q) { return p.x == q.x && p.y == q.y; };
      // Edges with a common end meet there by construction, and that is no crossing.
      if (same(a1, b1) || same(a1, b2) || same(a2, b1) || same(a2, b2)) continue;
      if (segments_cross(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, nullptr, nullptr) == 4) {
        if (trace_output_on && reports < 4) {
          ++reports;
          out_printf("## Polygon utilities -- data error, polygon has crossing edges\n");
        }
        return 1;
      }
    }
  }
  return 0;
}

bool point_rings_overlap(const point_typ* a, const point_typ* b, int32_t distance) {
  // Works on copies, because the cleaning frees points and the callers' rings must stay as they
  // are.
  std::vector<point_typ> av = to_vector(a), bv = to_vector(b);
  point_typ* ca = from_vector(av);
  point_typ* cb = from_vector(bv);
  int removed = 0;
  int na = remove_collinear_points(&ca, nullptr, 0, &removed);
  int nb = remove_collinear_points(&cb, nullptr, 0, &removed);
  bool overlap = false;
  auto test = [&](const point_typ* ring, int n, const point_typ* other) {
    // Fewer than three points enclose nothing, but such a list is still tested as the other one
    // against a real ring.
    if (n < 3) return false;
    point_typ* grown = nullptr;
    const point_typ* against = ring;
    if (distance != 0 && offset_polygon(ring, distance, &grown)) against = grown;
    int rel = point_list_relation(against, other);
    free_point_chain(grown);
    return rel != RELATION_OUTSIDE && rel != RELATION_OUTSIDE_BORDER;
  };
  // Asked both ways, since a ring lying wholly within the other shows up only when its own points
  // are tested.
  overlap = test(ca, na, cb) || test(cb, nb, ca);
  // Catches bars that cross like a plus sign: 0 to 10 by 4 to 6 and 4 to 6 by 0 to 10 have no
  // corner inside each other, yet their sides cross.
  if (!overlap && ca && cb) {
    for (const point_typ* p = ca; p && !overlap; p = p->next) {
      const point_typ* p2 = ring_next(p, ca);
      for (const point_typ* q = cb; q && !overlap; q = q->next) {
        const point_typ* q2 = ring_next(q, cb);
        if (segments_cross(p->x, p->y, p2->x, p2->y, q->x, q->y, q2->x, q2->y, nullptr, nullptr) == 4) overlap = true;
      }
    }
  }
  free_point_chain(ca);
  free_point_chain(cb);
  return overlap;
}

// -- rectilinear decomposition ---------------------------------------------------------------

namespace {

using ring = std::vector<point_typ>;

void clean_ring(ring& r) {
  point_typ* head = from_vector(r);
  int removed = 0;
  remove_collinear_points(&head, nullptr, 0, &removed);
  r = to_vector(head);
  free_point_chain(head);
}

// Asks only for four sides along the axes, so four equal points pass too. slice calls it after
// cleaning, which has removed repeats.
bool is_rectangle(const ring& r) {
  if (r.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    const point_typ& a = r[i];
    const point_typ& b = r[(i + 1) % 4];
    if (a.x != b.x && a.y != b.y) return false;
  }
  return true;
}

// The nearest boundary point from vertex i along (dx, dy); the edge index
// hit and the length, or -1.
long cast_ray(const ring& r, size_t i, int dx, int dy, point_typ& hit, int64_t& length) {
  const point_typ& v = r[i];
  size_t n = r.size();
  long best = -1;
  int64_t best_len = INT64_MAX;
  for (size_t k = 0; k < n; ++k) {
    // The two edges that meet at the vertex are skipped, as the ray starts on them.
    if (k == i || (k + 1) % n == i) continue;
    const point_typ& a = r[k];
    const point_typ& b = r[(k + 1) % n];
    if (dx != 0 && a.x == b.x) {
      if (v.y < std::min(a.y, b.y) || v.y > std::max(a.y, b.y)) continue;
      int64_t t = (static_cast<int64_t>(a.x) - v.x) * dx;
      // Only hits strictly ahead count, and of equal lengths the first edge is kept. If nothing is
      // hit the length stays at its maximum, so callers must check the index before using it.
      if (t <= 0 || t >= best_len) continue;
      best_len = t, best = static_cast<long>(k), hit.x = a.x, hit.y = v.y;
    } else if (dy != 0 && a.y == b.y) {
      if (v.x < std::min(a.x, b.x) || v.x > std::max(a.x, b.x)) continue;
      int64_t t = (static_cast<int64_t>(a.y) - v.y) * dy;
      if (t <= 0 || t >= best_len) continue;
      best_len = t, best = static_cast<long>(k), hit.x = v.x, hit.y = a.y;
    }
  }
  length = best_len;
  return best;
}

// Cuts a ring with sides along the axes at a reflex corner and calls itself on the two parts until
// four corners are left. The rectangles are pushed onto *out. The result is 0 even when a piece is
// given up, so it tells nothing about success.
int slice(ring r, point_list_typ** out, bool prefer_vertical, int depth) {
  // A cut can leave its starting corner or its hit in the middle of a straight side, or repeat a
  // corner. Without this, the test for four corners would miss finished rectangles.
  clean_ring(r);
  if (r.size() < 4) return 0;
  if (r.size() == 4) {
    if (!is_rectangle(r) && trace_output_on)
      out_printf("## Internal error: decompose_rl_polygon -- incorrect decomposition\n");
    push_point_list(out, from_vector(r), 4);
    return 0;
  }
  if (depth > 10000) return 0;
  size_t n = r.size();
  point_typ* tmp = from_vector(r);
  int circ = left_most(tmp);
  free_point_chain(tmp);
  int best_i = -1, best_dx = 0, best_dy = 0;
  long best_edge = -1;
  int64_t best_len = -1;
  point_typ best_hit;
  for (size_t i = 0; i < n; ++i) {
    const point_typ& a = r[(i + n - 1) % n];
    const point_typ& v = r[i];
    const point_typ& b = r[(i + 1) % n];
    int turn = cross_sign3(a.x, a.y, v.x, v.y, b.x, b.y);
    // On a counterclockwise ring a right turn is reflex, otherwise a left turn; an unknown
    // circulation is handled like a clockwise one.
    bool reflex = circ == CIRCULATION_CCW ? turn < 0 : turn > 0;
    if (!reflex) continue;
    // The continuations of the two sides into the inside.
    int ix = (v.x > a.x) - (v.x < a.x), iy = (v.y > a.y) - (v.y < a.y);
    int ox = (v.x > b.x) - (v.x < b.x), oy = (v.y > b.y) - (v.y < b.y);
    point_typ h1, h2;
    int64_t l1, l2;
    // In the L (0,0), (10,0), (10,4), (4,4), (4,10), (0,10) the reflex corner is (4,4). The rays
    // go west to (0,4) and down to (4,0), both of length 4, so prefer_vertical decides and chooses
    // the second.
    long e1 = cast_ray(r, i, ix, iy, h1, l1), e2 = cast_ray(r, i, ox, oy, h2, l2);
    bool vertical1 = ix == 0;
    long e;
    int64_t len;
    point_typ h;
    int cdx, cdy;
    bool take_first;
    if (e1 < 0 && e2 < 0) continue;
    if (e1 < 0) take_first = false;
    else if (e2 < 0) take_first = true;
    else if (l1 != l2) take_first = l1 < l2;
    else take_first = vertical1 == prefer_vertical;
    if (take_first) e = e1, len = l1, h = h1, cdx = ix, cdy = iy;
    else e = e2, len = l2, h = h2, cdx = ox, cdy = oy;
    // Each corner offers the shorter of its two cuts, and the longest of these offers wins; on a
    // tie the earlier corner stays.
    if (len > best_len) {
      best_len = len, best_i = static_cast<int>(i), best_edge = e, best_hit = h, best_dx = cdx, best_dy = cdy;
      // Trying the corners takes time that grows with the square of their number, so a large ring
      // takes the first cut found.
      if (n > 150) break;
    }
  }
  (void)best_dx, (void)best_dy;
  if (best_i < 0) {
    if (trace_output_on) out_printf("## Internal error: recursive_slice_rl_polygon -- incorrect decomposition\n");
    return 0;
  }
  // Split along the cut from vertex best_i to the hit on edge best_edge.
  ring first, second;
  // For the L with the vertical cut, i is 3 and k is 0. The first part is (4,4), (4,10), (0,10),
  // (0,0), (4,0), which cleans to a 4 by 10 rectangle; the second is (4,0), (10,0), (10,4), (4,4).
  size_t i = static_cast<size_t>(best_i), k = static_cast<size_t>(best_edge);
  // first: v_i, v_{i+1}, ..., v_k, hit
  for (size_t j = i;; j = (j + 1) % n) {
    first.push_back(r[j]);
    if (j == k) break;
  }
  first.push_back(best_hit);
  // second: hit, v_{k+1}, ..., v_i
  second.push_back(best_hit);
  for (size_t j = (k + 1) % n;; j = (j + 1) % n) {
    second.push_back(r[j]);
    if (j == i) break;
  }
  if (first.size() < 3 || second.size() < 3) {
    if (trace_output_on) out_printf("## Internal error: bad list in split polygon\n");
    return 0;
  }
  slice(first, out, prefer_vertical, depth + 1);
  slice(second, out, prefer_vertical, depth + 1);
  return 0;
}

}  // namespace

// The sides must run along the axes. New rectangles go in front of what *out already holds, so it
// must be a valid list or null. Crossing edges give -1 and leave *out alone. The pieces can be
// freed with free_point_lists.
int decompose_rl_polygon(const point_typ* list, point_list_typ** out, bool prefer_vertical) {
  if (check_polygon_crossing_edges(list)) return -1;
  slice(to_vector(list), out, prefer_vertical, 0);
  return 0;
}

// A shape is made even if the points form no rectangle: it then covers their bounding box and the
// result is false. The caller has to deal with *out in both cases.
bool create_shape_from_rectangle_vertices(const point_typ* list, int objKind, int zlo, int zhi, shape_typ** out) {
  std::vector<point_typ> v = to_vector(list);
  bool ok = is_rectangle(v);
  if (!ok && trace_output_on) out_printf("## Input error in create_shape_from_rectangle_vertices: not a rectangle\n");
  int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
  for (const point_typ& p : v) xlo = std::min(xlo, p.x), ylo = std::min(ylo, p.y), xhi = std::max(xhi, p.x), yhi = std::max(yhi, p.y);
  // Without points the limits are still at their inverted start values, which would make an
  // impossible box.
  if (v.empty()) xlo = ylo = xhi = yhi = 0;
  PolygonPart* s = polygon_part_rect(nullptr, objKind, xlo, ylo, xhi, yhi, zlo, zhi);
  s->setPolygonShape(true);
  *out = s;
  return ok;
}

void draw_point_ring(const point_typ* ring) {
  if (!ring) return;
  // A chain that comes back to its first point ends there, an open one is
  // closed from its last point.
  const point_typ* p = ring;
  for (; p->next && p->next != ring; p = p->next) draw_line(p->x, p->y, p->next->x, p->next->y, 0);
  // A single point has no line to draw. For a cyclic chain the loop stops at the last point, so
  // the closing side is drawn once.
  if (p != ring) draw_line(p->x, p->y, ring->x, ring->y, 0);
}
