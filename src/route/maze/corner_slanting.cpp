// Wire corner slanting: in 45-degree routing a freshly drawn wire has its
// corners cut from its start point and its detours short-cut wherever the
// new segment keeps clear of every other net.  The wire keeps its ends;
// only its path shapes change.
#include "route/maze/corner_slanting.h"

#include <algorithm>
#include <cstdlib>

#include "checks/checks.h"
#include "database/shapes/shape_clearance.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "checks/corner_geometry.h"
#include "database/route_control.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"

namespace {

struct pt {
  int32_t x, y;
  bool operator==(const pt&) const = default;
};

// A path shape keeps its start in xpt and ypt and its end point in xsize and ysize, which here are
// coordinates, not dimensions.
pt start_of(const shape_typ* s) { return {s->xpt, s->ypt}; }
pt end_of(const shape_typ* s) { return {s->xsize, s->ysize}; }
bool orthogonal(int d) { return d >= DIR_N && d <= DIR_W; }
bool diagonal(int d) { return d >= DIR_NE && d <= DIR_NW; }
bool ends_at_smd(const term_typ* t) { return t && t->node() == SMD; }

shape_typ* last_segment(const wire_typ* w) {
  shape_typ* s = w->shape;
  while (s && s->next) s = s->next;
  return s;
}

// Whether a segment from a to b of the wire's width keeps clear of other
// nets.
bool segment_is_clear(wire_typ* w, const shape_typ* like, pt a, pt b, int dir) {
  // The candidate exists only as a temporary shape for the conflict test and is deleted on either
  // outcome, so the wire's own list stays as it was.
  shape_typ* scratch = create_path_shape(w, OBJ_WIRE, a.x, a.y, b.x, b.y, like->diameter, dir, like->zlo);
  const bool clear = !shape_conflicts(scratch);
  delete_shape(scratch);
  return clear;
}

// Replaces the segments after q up to (not including) r by nothing: q is
// linked to r.
void drop_between(shape_typ* q, shape_typ* r, bool rezone) {
  shape_typ* s = q->next;
  while (s && s != r) {
    // The successor is read before the shape is deleted. With r null, everything after q goes and
    // q becomes the last segment.
    shape_typ* n = s->next;
    if (rezone) unzone_shape(s);
    delete_shape(s);
    s = n;
  }
  q->next = r;
}

void reshape(shape_typ* s, pt a, pt b, bool rezone) {
  // The shape leaves the zones while it still has its old coordinates and returns only after the
  // new ones are set, so the index matches its position.
  if (rezone) unzone_shape(s);
  const int layer = s->zlo;
  init_path_shape(s, a.x, a.y, b.x, b.y, s->diameter, layer);
  if (rezone) zone_add_shape(s);
}

}  // namespace

int line_meets_segment(int dir, int32_t ax, int32_t ay, int32_t cx, int32_t cy, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t* ox, int32_t* oy) {
  // Differences are taken in 64 bits, since two 32-bit coordinates can lie further apart than 32
  // bits hold.
  const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
  const bool seg_orthogonal = dx == 0 || dy == 0;
  const bool seg_diagonal = std::llabs(dx) == std::llabs(dy) && dx != 0;
  if (!seg_orthogonal && !seg_diagonal) return 0;
  const int32_t sxlo = std::min(x1, x2), sxhi = std::max(x1, x2), sylo = std::min(y1, y2), syhi = std::max(y1, y2);
  long long x, y;
  switch (dir) {
    case DIR_N:
    case DIR_S: {
      x = ax;
      if (x < sxlo || x > sxhi) return 0;
      // A level segment fixes y directly. For one on the same vertical line the end met first is
      // taken, the lower for north and the upper for south; on a slanted one y follows its slope
      // of 1 or -1.
      if (dy == 0) y = y1;
      else if (dx == 0) y = dir == DIR_N ? sylo : syhi;
      else y = y1 + (x - x1) * (dy / dx);
      // The point must lie strictly beyond c, so merely touching the current end does not count as
      // a meeting.
      if (dir == DIR_N ? y <= cy : y >= cy) return 0;
      if (y < sylo || y > syhi) return 0;
      break;
    }
    case DIR_E:
    case DIR_W: {
      y = ay;
      if (y < sylo || y > syhi) return 0;
      if (dx == 0) x = x1;
      else if (dy == 0) x = dir == DIR_E ? sxlo : sxhi;
      else x = x1 + (y - y1) * (dx / dy);
      if (dir == DIR_E ? x <= cx : x >= cx) return 0;
      if (x < sxlo || x > sxhi) return 0;
      break;
    }
    default: {
      if (!diagonal(dir) || !seg_orthogonal) return 0;
      const bool rising = dir == DIR_NE || dir == DIR_SW;
      // y - x is constant along a rising diagonal and y + x along a falling one. From (10,20)
      // going north-east k is 10, so a vertical segment at x 50 is met at y 60.
      const long long k = rising ? static_cast<long long>(ay) - ax : static_cast<long long>(ay) + ax;
      if (dx == 0) {
        x = x1;
        y = rising ? k + x : k - x;
      } else {
        y = y1;
        x = rising ? y - k : k - y;
      }
      if (x < sxlo || x > sxhi || y < sylo || y > syhi) return 0;
      const bool east = dir == DIR_NE || dir == DIR_SE, north = dir == DIR_NE || dir == DIR_NW;
      if (east ? x <= ax : x >= ax) return 0;
      if (north ? y <= ay : y >= ay) return 0;
      break;
    }
  }
  *ox = static_cast<int32_t>(x), *oy = static_cast<int32_t>(y);
  return 1;
}

int cut_corners(wire_typ* w, bool rezone, int tries) {
  shape_typ* q = w->shape;
  // A single segment has no corner, and a wire starting at an SMD pad keeps its first segment.
  if (!q || !q->next || ends_at_smd(w->from)) return 0;
  const pt P = start_of(q);
  int changes = 0;
  shape_typ* r = q->next;
  // Cuts and mere steps to the next segment both use up a try, so tries bounds the total work.
  for (int attempt = 0; attempt < tries && r; ++attempt) {
    if (!r->next && ends_at_smd(w->to)) break;
    bool cut = false;
    // The new first segment is turned by 45 degrees against the old: diagonals are tried for a
    // straight q, axis directions for a slanted one. After a cut q has a new direction, so the
    // next attempt tries the other group.
    const int first = orthogonal(q->dir()) ? DIR_NE : DIR_N, last = orthogonal(q->dir()) ? DIR_NW : DIR_W;
    for (int d = first; d <= last && !cut; ++d) {
      if (d == q->dir()) continue;
      pt X;
      if (!line_meets_segment(d, P.x, P.y, P.x, P.y, r->xpt, r->ypt, r->xsize, r->ysize, &X.x, &X.y)) continue;
      if (!segment_is_clear(w, q, P, X, d)) continue;
      shape_typ* keep = r;
      const pt r_end = end_of(r);
      if (X == r_end) keep = r->next;
      if (!keep && !(X == end_of(last_segment(w)))) continue;
      // For q from (0,0) to (0,50) and r from there to (80,50), north-east meets r at (50,50). The
      // corner goes, q becomes the diagonal to (50,50), and r is shortened to start there.
      drop_between(q, keep, rezone);
      reshape(q, P, X, rezone);
      if (keep == r) reshape(r, X, r_end, rezone);
      r = keep;
      cut = true;
      ++changes;
    }
    // Without a cut q stays and a later segment is aimed at, so one cut can remove several corners
    // at once.
    if (!cut && r) r = r->next;
  }
  return changes;
}

int shortcut_segments(wire_typ* w, bool rezone) {
  int changes = 0;
  shape_typ* q = w->shape;
  if (q && ends_at_smd(w->from)) q = q->next;
  for (; q; q = q->next) {
    for (shape_typ* s = q->next; s; s = s->next) {
      // A slanted line is only ever matched with an axis-parallel segment, so two slanted ones
      // need no test.
      if (!orthogonal(q->dir()) && !orthogonal(s->dir())) continue;
      if (!s->next && ends_at_smd(w->to)) break;
      pt X;
      if (!line_meets_segment(q->dir(), q->xpt, q->ypt, q->xsize, q->ysize, s->xpt, s->ypt, s->xsize, s->ysize, &X.x, &X.y))
        continue;
      // The whole extended segment is tested from its start, because it replaces q and everything
      // up to the meeting point.
      if (!segment_is_clear(w, q, start_of(q), X, q->dir())) continue;
      const pt s_end = end_of(s);
      shape_typ* keep = X == s_end ? s->next : s;
      if (!keep) continue;
      drop_between(q, keep, rezone);
      reshape(q, start_of(q), X, rezone);
      if (keep == s) reshape(s, X, s_end, rezone);
      ++changes;
      // The list behind q has changed, so the inner scan ends and the next q is taken from the new
      // chain.
      break;
    }
  }
  return changes;
}

void slant_wire_corners(wire_typ* w, bool rezone) {
  if (!w || !w->shape) return;
  // The acute angle check runs in every routing mode, before the mode test below.
  check_acute_angle(w);
  if (route_control.route_diagonal < 3) return;
  // A shortcut can bring a new segment within reach of the start point, so both steps run a second
  // time.
  for (int round = 0; round < 2; ++round) {
    cut_corners(w, rezone, 7);
    shortcut_segments(w, rezone);
  }
}
