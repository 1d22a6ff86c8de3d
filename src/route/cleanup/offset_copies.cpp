/*
 * Builds a copy of a wire path that runs beside it on one side, at the given distance or farther
 * where clearance asks for more. One start point per side comes from offset_start_points;
 * offset_path_chain walks the original from such a point, and each corner found by
 * offset_segment_end becomes the start of the next copied segment. The side is not stored: it is
 * read at each segment from where the copy's start lies against the original's line, so segments
 * must be taken in path order. A second walk then removes copied segments that came out reversed.
 */
#include "route/cleanup/offset_copies.h"

#include <algorithm>
#include <cmath>

#include "checks/conflict_check.h"
#include "checks/wire_shapes.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/via_grid.h"
#include "runtime/layout_mode.h"
#include "undo/undo.h"

namespace {

// These range tests rely on the four straight directions being consecutive from DIR_N to DIR_W,
// and the four diagonal ones from DIR_NE to DIR_NW.
bool offset_dir_orthogonal(int d) { return d >= DIR_N && d <= DIR_W; }
bool offset_dir_diagonal(int d) { return d >= DIR_NE && d <= DIR_NW; }

// +1 when the two directions share a compass point, else -1: whether the
// successor's side of the path is the one the copy's side is measured from.
int offset_side_factor(int n, int k) { return dirs_share_component(n, k) ? 1 : -1; }

// Snapping goes the same way as the signed offset, so the grid can widen the gap but not narrow
// it: -300 snaps down, +300 snaps up.
int offset_snap_toward(int32_t signed_distance) { return signed_distance >= 0 ? snap_mode::kUp : snap_mode::kDown; }

// The direction of the successor that sets the copy's corner: with a wire
// the search passes over later shapes on s's line, whose corner is no
// corner of s.
int offset_corner_direction(const shape_typ* s, const shape_typ* next, const wire_typ* wire) {
  const int cls = dir_class(s->dir());
  if (wire && dir_class(next->dir()) == cls)
    for (const shape_typ* t = next->next; t; t = t->next)
      if (dir_class(t->dir()) != cls) return t->dir();
  // Also reached when every later shape stays on the same line, so there is always a direction to
  // return.
  return next->dir();
}

}  // namespace

int32_t grow_by_diagonal_excess(int32_t offset, int32_t a) {
  // The sign is kept and only the magnitude grows: with a = 100 the excess is 142 - 100 = 42, so
  // 300 becomes 342 and -300 becomes -342.
  const int32_t excess = ceil_times_sqrt2(a) - a;
  return offset >= 0 ? offset + excess : offset - excess;
}

int32_t required_separation(shape_typ* a, shape_typ* b) {
  // Centre line to centre line: a clearance of 200 between widths 100 and 140 gives 200 + 50 + 70
  // = 320.
  return objects_conflict(a, b, a->zlo) + (a->diameter >> 1) + (b->diameter >> 1);
}

int32_t via_separation(shape_typ* s, wire_typ* wire, term_typ** via) {
  if (!s || s->objKind() != OBJ_WIRE || !s->wire() || !wire) return 0;
  term_typ* from = s->wire()->from;
  if (!from || !from->isVia() || !from->shape) return 0;
  if (via) *via = from;
  // The clearance is measured against a temporary twin of the via in the other wire's net, so the
  // check sees the two nets that will lie side by side. The twin must be deleted again before
  // returning.
  term_typ* twin = irtu_create_terminal(wire->net(), from->x, from->y, from->zlo, from->zhi, from->p_pads, nullptr,
                                        from->ttype, from->pin_type, false, 0);
  if (!twin) return 0;
  twin->kind_word = from->kind_word;
  twin->flags2 = from->flags2;
  int32_t result = 0;
  for (shape_typ* v = from->shape; v; v = v->next) {
    shape_typ copy;
    copy = *v;
    copy.next = nullptr;
    copy.setZoned(false);
    copy.setOwner(twin, OBJ_TERM);
    // The via and its twin are equally large, so half a side of each adds up to one full side. The
    // larger dimension is used because the direction of the offset is not known here.
    const int32_t side = std::max(v->xhi - v->xlo, v->yhi - v->ylo);
    result = std::max(result, side + objects_conflict(v, &copy, v->zlo));
  }
  irtu_delete_terminal(twin, 0);
  return result;
}

// Largest separation needed along the straight run that begins at first, measured against copies
// of its shapes owned by wire. A layer change, including the one between s and first, also brings
// in the via at the start of that shape's wire. The via pointer is left untouched when no such via
// is met.
int32_t chain_separation(shape_typ* s, shape_typ* first, wire_typ* wire, term_typ** via) {
  int32_t result = 0;
  if (!first) return 0;
  const int dir = first->dir();
  int layer_before = s ? s->zlo : first->zlo;
  for (shape_typ* t = first; t && t->dir() == dir; t = t->next) {
    if (t->zlo != layer_before) result = std::max(result, via_separation(t, wire, via));
    layer_before = t->zlo;
    shape_typ copy;
    copy = *t;
    copy.next = nullptr;
    copy.setZoned(false);
    if (wire) copy.setOwner(wire, OBJ_WIRE);
    result = std::max(result, required_separation(t, &copy));
  }
  return result;
}

// End of the copy of s, whose start (sx, sy) already fixes the line it lies on. The distance
// therefore applies to the next segment: the corner is where the copy's line meets the successor's
// line shifted by that much.
offset_point offset_segment_end(shape_typ* s, shape_typ* next, int32_t distance, int32_t sx, int32_t sy, bool snap,
                                wire_typ* wire) {
  const int32_t x2 = s->xsize, y2 = s->ysize;
  const int d = s->dir();
  const int cls = dir_class(d);
  term_typ* via = nullptr;
  int32_t a = distance;
  if (wire && next) a = std::max(a, chain_separation(s, next, wire, &via));
  if (!next) {
    switch (cls) {
      case 1: return {sx, y2};
      case 2: return {x2, sy};
      case 5: {
        // The last segment ends square to the original's end. For an end at (100, 100) and a start
        // at (10, -10), y = (200 - 20) / 2 = 90 and x = 90 + 20 = 110. Deriving x from y keeps the
        // point on the copy's line even when the halving rounds.
        const int32_t y = (x2 + y2 + sy - sx) >> 1;
        return {y + sx - sy, y};
      }
      case 6: {
        const int32_t y = (y2 + sx + sy - x2) >> 1;
        return {sx + sy - y, y};
      }
      default: return {x2, y2};
    }
  }
  const int n = offset_corner_direction(s, next, wire);
  int k = 0, f = 0;
  switch (d) {
    case DIR_N: k = DIR_W, f = sx > x2 ? 1 : -1; break;
    case DIR_S: k = DIR_E, f = sx > x2 ? 1 : -1; break;
    case DIR_E: k = DIR_S, f = sy > y2 ? 1 : -1; break;
    case DIR_W: k = DIR_N, f = sy > y2 ? 1 : -1; break;
    case DIR_NE: k = DIR_SE, f = y2 - x2 < sy - sx ? 1 : -1; break;
    case DIR_SW: k = DIR_NW, f = y2 - x2 < sy - sx ? 1 : -1; break;
    case DIR_SE: k = DIR_SE, f = x2 + y2 < sx + sy ? 1 : -1; break;
    case DIR_NW: k = DIR_NW, f = x2 + y2 < sx + sy ? 1 : -1; break;
    default: return {x2, y2};
  }
  // The sign tells which way the corner moves along the axis. Going north with the copy on the
  // right, f is 1 and k is west: a turn east gives -a, the inner corner below y2, and a turn west
  // gives +a, the outer corner above it.
  int32_t ap = a * f * offset_side_factor(n, k);
  // In IC mode path ends are square, so a diagonal corner reaches farther
  // by the excess of half the width on the diagonal.
  if (is_ic_mode() && (offset_dir_diagonal(d) || offset_dir_diagonal(n)))
    ap = grow_by_diagonal_excess(ap, s->diameter >> 1);
  // A diagonal line shifted squarely by 100 moves about 142 along x or y, which is what the
  // diagonal successors below need.
  const int32_t c = ceil_times_sqrt2(ap);
  const int layer = s->zlo;
  const int32_t w = s->diameter;
  const int toward = offset_snap_toward(ap);
  auto snap_x = [&](int32_t v) { return snap ? snap_x_to_wire_grid(v, layer, w, toward) : v; };
  auto snap_y = [&](int32_t v) { return snap ? snap_y_to_wire_grid(v, layer, w, toward) : v; };
  const bool n_ns = n == DIR_N || n == DIR_S, n_ew = n == DIR_E || n == DIR_W;
  const bool n_rise = n == DIR_NE || n == DIR_SW, n_fall = n == DIR_SE || n == DIR_NW;
  offset_point p{x2, y2};
  if (cls == 1) {
    p.x = sx;
    if (n_ew) p.y = snap_y(y2 + ap);
    else if (n_rise) p.y = snap_y(y2 - x2 + sx + c);
    else if (n_fall) p.y = snap_y(x2 + y2 - sx + c);
    else p.y = y2;
  } else if (cls == 2) {
    p.y = sy;
    if (n_ns) p.x = snap_x(x2 + ap);
    else if (n_rise) p.x = snap_x(sy - (y2 - x2) + c);
    else if (n_fall) p.x = snap_x(x2 + y2 - sy + c);
    else p.x = x2;
  } else if (cls == 5) {
    // On the copy's rising line: y - x = sy - sx.
    if (n_ns) p.x = snap_x(x2 + ap), p.y = p.x + sy - sx;
    else if (n_ew) p.y = snap_y(y2 + ap), p.x = p.y - (sy - sx);
    else if (n_fall) {
      // North-east meets south-east, or south-west meets north-west, at x;
      // the other two pairs at y.
      if ((d == DIR_NE) == (n == DIR_SE)) p.x = x2, p.y = p.x + sy - sx;
      else p.y = y2, p.x = p.y - (sy - sx);
    }
  } else if (cls == 6) {
    // On the copy's falling line: x + y = sx + sy.
    if (n_ns) p.x = snap_x(x2 + ap), p.y = sx + sy - p.x;
    else if (n_ew) p.y = snap_y(y2 + ap), p.x = sx + sy - p.y;
    else if (n == DIR_NE) {
      // Two diagonals at right angles mirror each other about an axis through the corner, so the
      // copy's corner shares one coordinate with the original. South-east into north-east is a
      // valley, which keeps x. The distance plays no part here.
      if (d == DIR_SE) p.x = x2, p.y = sx + sy - p.x;
      else p.y = y2, p.x = sx + sy - p.y;
    } else if (n == DIR_SW) {
      if (d == DIR_SE) p.y = y2, p.x = sx + sy - p.y;
      else p.x = x2, p.y = sx + sy - p.x;
    }
  }
  // A distance set by a via puts the corner on the via grid, away from the
  // chain so that the via's separation is still kept.  An orthogonal copy
  // keeps its line: only the coordinate along it moves.
  if (snap && via && via->p_pads) {
    if (offset_dir_orthogonal(d) && offset_dir_orthogonal(n)) {
      if (cls == 1) p.y = snap_y_to_via_grid(p.y, via->p_pads, toward);
      else p.x = snap_x_to_via_grid(p.x, via->p_pads, toward);
    } else if (offset_dir_diagonal(d) && !offset_dir_orthogonal(n)) {
      p.x = snap_x_to_via_grid(p.x, via->p_pads, toward);
      p.y = snap_y_to_via_grid(p.y, via->p_pads, toward);
    }
  }
  return p;
}

// With a wire given, each copied segment keeps its original's width and the width argument is
// ignored. The result is null when first is null or no copied segment survives.
shape_typ* offset_path_chain(shape_typ* first, int32_t width, int32_t x, int32_t y, int32_t distance, bool snap,
                             wire_typ* wire) {
  shape_typ *head = nullptr, *tail = nullptr;
  int32_t sx = x, sy = y;
  for (shape_typ* s = first; s; s = s->next) {
    const offset_point e = offset_segment_end(s, s->next, distance, sx, sy, snap, wire);
    const bool point = e.x == sx && e.y == sy;
    shape_typ* c = create_path_shape(s->p_object, s->objKind(), sx, sy, e.x, e.y, wire ? s->diameter : width,
                                     point ? s->dir() : 0, s->zlo);
    // A zero-length copy has no direction of its own, so it takes the original's; otherwise the
    // walk below would count it as turned round.
    if (point) c->setDir(s->dir());
    c->setExtensionIndex1(s->leadExt());
    c->setExtensionIndex2(s->trailExt());
    c->next = nullptr;
    if (tail) tail->next = c;
    else head = c;
    tail = c;
    sx = e.x, sy = e.y;
  }
  // Walk the copy beside the original: a copied segment that the offset
  // turned round (its corners crossed over) leaves.
  shape_typ* before = nullptr;
  shape_typ* c = head;
  for (shape_typ* s = first; s && c; s = s->next) {
    // Read before c can be deleted. Both chains advance one shape per round, so each copy is
    // compared with the segment it came from.
    shape_typ* after = c->next;
    const bool gone = c->isDeleted() || c->dir() != s->dir();
    if (!gone) {
      before = c, c = after;
      continue;
    }
    if (!before) {
      // Without a kept predecessor there is nothing to join, so the copy simply starts at the next
      // segment.
      head = after;
      delete_shape(c);
    } else if (!after || c->isDeleted()) {
      before->next = after;
      delete_shape(c);
    } else {
      int32_t mx = 0, my = 0;
      // Neighbours that do not meet leave no joint to close the gap with, so the reversed segment
      // stays.
      if (!shapes_connect(before, after, mx, my)) {
        before = c, c = after;
        continue;
      }
      // Both neighbours are stretched or cut to the meeting point before the segment between them
      // goes, which keeps the path unbroken. The changed successor gets its own direction test in
      // the next round.
      before->setPoints(before->xpt, before->ypt, mx, my);
      after->setPoints(mx, my, after->xsize, after->ysize);
      before->next = after;
      delete_shape(c);
    }
    c = after;
  }
  return head;
}

// The sides depend on the line, not on the direction of travel: a is the smaller x beside a
// vertical segment and the smaller y beside a horizontal one. Straight offsets snap outward, so
// they do not shrink. A segment without a direction leaves both points at its start.
void offset_start_points(const shape_typ* s, int32_t distance, bool snap, offset_point* a, offset_point* b) {
  const int32_t x = s->xpt, y = s->ypt;
  const int layer = s->zlo;
  const int32_t w = s->diameter;
  *a = *b = {x, y};
  switch (dir_class(s->dir())) {
    case 1:
      a->x = x - distance, b->x = x + distance;
      if (snap) {
        a->x = snap_x_to_wire_grid(a->x, layer, w, snap_mode::kDown);
        b->x = snap_x_to_wire_grid(b->x, layer, w, snap_mode::kUp);
      }
      return;
    case 2:
      a->y = y - distance, b->y = y + distance;
      if (snap) {
        a->y = snap_y_to_wire_grid(a->y, layer, w, snap_mode::kDown);
        b->y = snap_y_to_wire_grid(b->y, layer, w, snap_mode::kUp);
      }
      return;
    case 5:
    case 6: {
      // Each coordinate moves by the distance over the square root of two, rounded up: 100 gives
      // 71 in x and 71 in y, just over 100 away.
      const int32_t f = ceil_times_half_sqrt2(distance);
      if (dir_class(s->dir()) == 5) *a = {x + f, y - f}, *b = {x - f, y + f};
      else *a = {x + f, y + f}, *b = {x - f, y - f};
      if (snap) {
        snap_point_to_wire_grid(&a->x, &a->y, layer, w, snap_mode::kNearest);
        snap_point_to_wire_grid(&b->x, &b->y, layer, w, snap_mode::kNearest);
      }
      return;
    }
    default: return;
  }
}
