/*
 * Keeps the one outline that a user digitises, as a linked chain of pooled points behind a
 * function-local state object. New points go in at the head, so the last link of the chain is the
 * point digitised first. Adding, removing and clearing keep the count equal to the chain's length
 * and pass it on to the GUI variables. Closing feeds its corner points through the ordinary add,
 * whose duplicate and collinear rules therefore apply to them too. Turning the outline into shapes
 * uses the chain up.
 */
#include "geometry/area_points.h"

#include <iterator>
#include <new>
#include <utility>

#include "geometry/point_lists.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "runtime/messages.h"
#include "runtime/pool.h"
#include "runtime/variables.h"

namespace {
typed_pool& point_pool() {
  // The pool is never deleted, so points can still be freed while static objects are being
  // destroyed.
  static typed_pool* p = new typed_pool("point_typ", sizeof(point_typ), 1024, true);
  return *p;
}
}  // namespace

point_typ* new_point() { return new (point_pool().alloc()) point_typ(); }

void free_point_chain(point_typ* first) {
  while (first) {
    point_typ* next = first->next;
    point_pool().free(first);
    first = next;
  }
}

void free_point_and_clear(point_typ** point) {
  if (!point || !*point) return;
  point_pool().free(*point);
  *point = nullptr;
}

namespace {

// Selection-mode codes of the view whose orthogonal setting is fixed or kept.
constexpr int kFenceMode = 47, kRowColumnMode = 52;
// A mode's index here is its slot in mode_orthogonal. A new mode needs another true in that
// initialiser, or its slot starts as false.
constexpr int kRememberingModes[] = {45, 46, 48, 49, 50, 51, 54};

struct digitising_state {
  point_typ* head = nullptr;  // newest point
  int count = 0;
  bool orthogonal = false;
  bool mode_orthogonal[std::size(kRememberingModes)] = {true, true, true, true, true, true, true};
  int outline_zlo = 0, outline_zhi = 0;  // 0: every layer
};

digitising_state& state() {
  static digitising_state s;
  return s;
}

const point_typ* first_point() {
  const point_typ* p = state().head;
  while (p && p->next) p = p->next;
  return p;
}

// The menus watch these to enable the entries that need points.
void publish_counts() {
  gui_set_variable("polygon_atleast1point", state().count >= 1 ? "on" : "off", nullptr, 2);
  gui_set_variable("polygon_atleast2points", state().count >= 2 ? "on" : "off", nullptr, 2);
}

// Where t lies against the segment from s to e: 0 beyond e along a vertical
// segment, 3 not beyond it; 1 beyond e in x along any other segment, 2 not.
int side_class(int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t tx, int32_t ty) {
  // From (0,0) to (10,0), a target at x 15 gives 1 and one at x 5 gives 2. A segment of no length
  // counts as vertical and gives 3.
  if (sx == ex) return (ey > sy && ty > ey) || (ey < sy && ty < ey) ? 0 : 3;
  return (ex > sx && tx > ex) || (ex < sx && tx < ex) ? 1 : 2;
}

int remembering_slot(int mode) {
  for (size_t i = 0; i < std::size(kRememberingModes); ++i)
    if (kRememberingModes[i] == mode) return static_cast<int>(i);
  return -1;
}

}  // namespace

const point_typ* digitized_area_points() { return state().head; }

void area_set_outline_layers(int zlo, int zhi) {
  state().outline_zlo = zlo;
  state().outline_zhi = zhi;
}

void area_outline_layers(int* zlo, int* zhi) {
  *zlo = state().outline_zlo;
  *zhi = state().outline_zhi;
}
int digitised_point_count() { return state().count; }

bool digitised_area_closed() {
  const point_typ* head = state().head;
  const point_typ* first = first_point();
  // The count is tested first because head and first are null on an empty outline.
  return state().count > 1 && head->x == first->x && head->y == first->y;
}

void add_digitised_point(int32_t x, int32_t y) {
  digitising_state& s = state();
  if (s.head && s.head->x == x && s.head->y == y) return;
  point_typ* fresh = new_point();
  fresh->x = x, fresh->y = y;
  // Two points are needed for head->next to exist. After (0,0) and (5,0), adding (9,0) moves the
  // head to (9,0); the count stays 2, so nothing is published.
  if (s.count >= 2 && points_collinear(s.head->next, s.head, fresh)) {
    s.head->copyXY(*fresh);
    free_point_and_clear(&fresh);
    return;
  }
  fresh->next = s.head;
  s.head = fresh;
  ++s.count;
  publish_counts();
}

void remove_last_digitised_point() {
  digitising_state& s = state();
  if (!s.head) return;
  point_typ* gone = s.head;
  s.head = gone->next;
  free_point_and_clear(&gone);
  --s.count;
  publish_counts();
}

void clear_digitised_area() {
  digitising_state& s = state();
  free_point_chain(s.head);
  s.head = nullptr;
  s.count = 0;
  publish_counts();
}

void close_area_polygon() {
  digitising_state& s = state();
  if (s.count < 2) return;
  if (s.count == 2) {
    // Copies, because removing the head frees its point. With p (0,0) and h (10,5) the chain
    // becomes (0,0), (10,0), (10,5), (0,5), (0,0).
    const point_typ h = *s.head, p = *s.head->next;
    if (h.x == p.x || h.y == p.y) {
      emit_message("cantMakeLinePolygon");
      return;
    }
    remove_last_digitised_point();
    add_digitised_point(h.x, p.y);
    add_digitised_point(h.x, h.y);
    add_digitised_point(p.x, h.y);
    add_digitised_point(p.x, p.y);
    return;
  }
  if (digitised_area_closed()) return;
  const point_typ q = *first_point();
  const point_typ h = *s.head;
  if (s.orthogonal && h.x != q.x && h.y != q.y) {
    // At least three points are left here, so the walk and head->next below cannot meet a null.
    const point_typ* a = s.head;
    while (a->next && a->next->next) a = a->next;  // the second point digitised
    const point_typ* c = s.head->next;
    int32_t x, y;
    ortho_close_corner(a->x, a->y, q.x, q.y, c->x, c->y, h.x, h.y, &x, &y);
    add_digitised_point(x, y);
  }
  add_digitised_point(q.x, q.y);
}

bool polygon_orthogonal() { return state().orthogonal; }

void set_polygon_orthogonal(bool on, int mode) {
  digitising_state& s = state();
  if (!on && (mode == kFenceMode || mode == kRowColumnMode)) {
    emit_message(mode == kFenceMode ? "fenceModeMustBeOrtho" : "rowModeMustBeOrtho");
    // The refused switch is written back as on, so the GUI variable does not stay off.
    gui_set_variable("polygon_orthogonal", "on", nullptr, 2);
    return;
  }
  if (const int slot = remembering_slot(mode); slot >= 0) s.mode_orthogonal[slot] = on;
  s.orthogonal = on;
  gui_set_variable("polygon_orthogonal", on ? "on" : "off", nullptr, 2);
}

bool define_mode_orthogonal(int mode) {
  const int slot = remembering_slot(mode);
  return slot < 0 || state().mode_orthogonal[slot];
}

void ortho_close_corner(int32_t ax, int32_t ay, int32_t qx, int32_t qy, int32_t cx, int32_t cy, int32_t hx,
                        int32_t hy, int32_t* x, int32_t* y) {
  const int e = side_class(ax, ay, qx, qy, hx, hy);
  const int f = side_class(cx, cy, hx, hy, qx, qy);
  // With q (0,0), a (10,0), c (10,10) and h (5,10), e is 2 and the corner is (0,10): the last edge
  // runs on, then drops to q.
  if (e != 2 && f != 3 && (e == 3 || e == 1 || f == 2)) {
    *x = hx, *y = qy;
  } else {
    *x = qx, *y = hy;
  }
}

void ortho_corner_candidates(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t* ax,
                             int32_t* ay, int32_t* bx, int32_t* by) {
  const int g = side_class(x1, y1, x2, y2, x3, y3);
  int32_t first[2] = {x3, y2}, second[2] = {x2, y3};
  // For (0,0) to (10,0) and target (15,5), running on to (15,0) is preferred; for target (5,5)
  // that would double back, so (10,5) comes first.
  if (g == 0 || g == 2) std::swap(first, second);
  *ax = first[0], *ay = first[1], *bx = second[0], *by = second[1];
}

int area_points_to_shapes(shape_typ** out, int zlo, int zhi) {
  *out = nullptr;
  const point_typ* head = state().head;
  if (!head) return 1;
  shape_typ** tail = out;
  for (const point_typ* p = head; p->next; p = p->next) {
    *tail = plain_border_edge(POLYGON, OBJ_TERM_OWNED, p->x, p->y, p->next->x, p->next->y, zlo, zhi, 0, p == head);
    tail = &(*tail)->next;
  }
  const point_typ* first = first_point();
  // A closed outline already ends where it starts: the five points of a rectangle give four pieces
  // and no extra one.
  if (first->x != head->x || first->y != head->y) {
    *tail = plain_border_edge(POLYGON, OBJ_TERM_OWNED, first->x, first->y, head->x, head->y, zlo, zhi, 0, !*out);
  }
  clear_digitised_area();
  return 0;
}
