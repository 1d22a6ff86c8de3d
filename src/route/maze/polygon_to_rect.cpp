// Polygon probes of a found path become rectangles before tracks are
// chosen: each polygon is replaced by the rectangle that covers the side
// through which the path arrives from its child and reaches into the
// polygon up to the nearest edge that faces that side.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "geometry/shape.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/slant_geometry.h"
#include "route/maze/track_assignment.h"
#include "route/maze/track_internal.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

using namespace track;
using namespace probe_flags;

namespace {

struct edge {
  int32_t x1, y1, x2, y2;
  int dir;
};

struct line_typ {
  int32_t x1, y1, x2, y2;
  int dir;
};

std::vector<edge> ring_of(const probe_typ* q) {
  std::vector<edge> out;
  for (const polypt_typ* p = q->polypts; p; p = p->next) {
    const polypt_typ* n = p->next ? p->next : q->polypts;
    out.push_back({p->x, p->y, n->x, n->y, p->dir});
  }
  return out;
}

// The edge's coordinate across the growth axis at a point of the line's
// extent along it: x at a height for edges of a box growing in x, y at an x
// otherwise; the value is taken at the edge's own end beyond its span.
int32_t across_at_axis(const edge& e, int32_t v, bool x_grow) {
  if (x_grow) {
    if (e.x1 == e.x2 || e.y1 == e.y2) return e.x1 == e.x2 ? e.x1 : std::min(e.x1, e.x2);
    const int32_t y = std::clamp(v, std::min(e.y1, e.y2), std::max(e.y1, e.y2));
    const int sign = ((e.x2 > e.x1) == (e.y2 > e.y1)) ? 1 : -1;
    return e.x1 + sign * (y - e.y1);
  }
  if (e.x1 == e.x2 || e.y1 == e.y2) return e.y1 == e.y2 ? e.y1 : std::min(e.y1, e.y2);
  const int32_t x = std::clamp(v, std::min(e.x1, e.x2), std::max(e.x1, e.x2));
  const int sign = ((e.x2 > e.x1) == (e.y2 > e.y1)) ? 1 : -1;
  return e.y1 + sign * (x - e.x1);
}


// The line's extent along the axis that the allowed axis edges run on.
void line_extent(const line_typ& l, bool along_y, int32_t* lo, int32_t* hi) {
  *lo = along_y ? std::min(l.y1, l.y2) : std::min(l.x1, l.x2);
  *hi = along_y ? std::max(l.y1, l.y2) : std::max(l.x1, l.x2);
}

bool edge_spans(const edge& e, bool along_y, int32_t lo, int32_t hi) {
  const int32_t a = along_y ? std::min(e.y1, e.y2) : std::min(e.x1, e.x2);
  const int32_t b = along_y ? std::max(e.y1, e.y2) : std::max(e.x1, e.x2);
  return a <= lo && b >= hi;
}

// Allowed edge directions for a line direction (and, for a diagonal line,
// the child's direction).
std::vector<int> allowed_for(int L, int D) {
  switch (L) {
    case DIR_N: return {DIR_N, DIR_NE, DIR_NW};
    case DIR_S: return {DIR_S, DIR_SE, DIR_SW};
    case DIR_E: return {DIR_E, DIR_NE, DIR_SE};
    case DIR_W: return {DIR_W, DIR_NW, DIR_SW};
    case DIR_NE: return D == DIR_E ? std::vector<int>{DIR_N, DIR_NW, DIR_NE} : std::vector<int>{DIR_E, DIR_SE, DIR_NE};
    case DIR_SW: return D == DIR_W ? std::vector<int>{DIR_S, DIR_SE, DIR_SW} : std::vector<int>{DIR_W, DIR_NW, DIR_SW};
    case DIR_SE: return D == DIR_W ? std::vector<int>{DIR_S, DIR_SW, DIR_SE} : std::vector<int>{DIR_E, DIR_NE, DIR_SE};
    case DIR_NW: return D == DIR_N ? std::vector<int>{DIR_W, DIR_SW, DIR_NW} : std::vector<int>{DIR_N, DIR_NE, DIR_NW};
    default: return {};
  }
}

// The offset of an edge from the line, measured across it; negative when
// the edge lies on the wrong side for an axis line.
long long offset_across(const line_typ& l, const edge& e) {
  switch (l.dir) {
    case DIR_N: return static_cast<long long>(l.x1) - std::max(e.x1, e.x2);  // at or west
    case DIR_S: return static_cast<long long>(std::min(e.x1, e.x2)) - l.x1;  // at or east
    case DIR_E: return static_cast<long long>(std::min(e.y1, e.y2)) - l.y1;  // at or north
    case DIR_W: return static_cast<long long>(l.y1) - std::max(e.y1, e.y2);  // at or south
    default: {
      const bool rising = l.dir == DIR_NE || l.dir == DIR_SW;
      const long long kl = rising ? static_cast<long long>(l.y1) - l.x1 : static_cast<long long>(l.y1) + l.x1;
      const long long ke = rising ? static_cast<long long>(e.y1) - e.x1 : static_cast<long long>(e.y1) + e.x1;
      return std::llabs(ke - kl);
    }
  }
}

}  // namespace

int rtrtk_line_on_poly_boundary(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int* line_dir, int probe_dir,
                                const probe_typ* ring_owner) {
  const bool checks = trace_output_on;
  line_typ l{*x1, *y1, *x2, *y2, *line_dir};
  if (l.dir < 1 || l.dir > 8) {
    if (checks) out_printf("## Error: dir=%d: rtrtk_line_on_poly_boundary()\n", l.dir);
    return 0;
  }
  if ((l.x1 != l.x2 || l.y1 != l.y2) && vector_direction(static_cast<int64_t>(l.x2) - l.x1, static_cast<int64_t>(l.y2) - l.y1) != l.dir) {
    if (checks) out_printf("## Error:(%d,%d)(%d,%d)dir=%d: rtrtk_line_on_poly_boundary()\n", l.x1, l.y1, l.x2, l.y2, l.dir);
    return 0;
  }
  const std::vector<int> allowed = allowed_for(l.dir, probe_dir);
  auto allows = [&](int d) { return std::find(allowed.begin(), allowed.end(), d) != allowed.end(); };
  const bool along_y = allows(DIR_N) || allows(DIR_S);
  int32_t lo, hi;
  line_extent(l, along_y, &lo, &hi);
  const edge* best = nullptr;
  long long best_off = LLONG_MAX;
  const std::vector<edge> ring = ring_of(ring_owner);
  for (const edge& e : ring) {
    if (std::find(allowed.begin(), allowed.end(), e.dir) == allowed.end()) continue;
    if (!edge_spans(e, along_y, lo, hi)) continue;
    const long long off = offset_across(l, e);
    if (off < 0) continue;
    if (e.dir == l.dir && off == 0) return 1;
    if (off < best_off) best_off = off, best = &e;
  }
  if (!best) {
    if (checks) out_printf("## Error: off=%lld: rtrtk_line_on_poly_boundary()\n", best_off == LLONG_MAX ? -1LL : best_off);
    return 0;
  }
  // Onto the edge: the end points projected across.
  auto project = [&](int32_t* x, int32_t* y) {
    if (best->x1 == best->x2) *x = best->x1;
    else if (best->y1 == best->y2) *y = best->y1;
    else {
      const bool rising = (static_cast<long long>(best->x2) - best->x1) * (static_cast<long long>(best->y2) - best->y1) > 0;
      const long long k = rising ? static_cast<long long>(best->y1) - best->x1 : static_cast<long long>(best->y1) + best->x1;
      if (along_y) *x = static_cast<int32_t>(rising ? *y - k : k - *y);
      else *y = static_cast<int32_t>(rising ? k + *x : k - *x);
    }
  };
  project(x1, y1);
  project(x2, y2);
  *line_dir = best->dir;
  // Stand-in until wiring clean-up tests lines on via polygons: a line
  // moved onto an edge of the ring counts as lying on the boundary.
  return 1;
}

int rtrtk_get_box_cover_line(const probe_typ* Q, int D, int L, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  const bool checks = trace_output_on;
  int32_t a = *x1, b = *y1, c = *x2, d = *y2;
  if (!rtrtk_line_on_poly_boundary(&a, &b, &c, &d, &L, D, Q)) {
    if (checks) out_printf("## Error:(%d,%d)(%d,%d)dir=%d: rtrtk_get_box_cover_line()\n", *x1, *y1, *x2, *y2, L);
    return 1;
  }
  if (L < 1 || L > 8) {
    if (checks) out_printf("## Error: line_dir=%d :rtrtk_get_box_cover_line()\n", L);
    return 1;
  }
  // The side of the line the box grows to: 1 N, 2 S, 3 E, 4 W.
  int grow = 0;
  switch (L) {
    case DIR_N: grow = DIR_W; break;
    case DIR_S: grow = DIR_E; break;
    case DIR_E: grow = DIR_N; break;
    case DIR_W: grow = DIR_S; break;
    case DIR_NE: grow = D == DIR_S ? DIR_N : D == DIR_E ? DIR_W : 0; break;
    case DIR_SW: grow = D == DIR_N ? DIR_S : D == DIR_W ? DIR_E : 0; break;
    case DIR_SE: grow = D == DIR_S ? DIR_N : D == DIR_W ? DIR_E : 0; break;
    default: grow = D == DIR_N ? DIR_S : D == DIR_E ? DIR_W : 0; break;
  }
  if (!grow) {
    if (checks) out_printf("## Error: next_peobe_dir=%d : %s()\n", D, "rtrtk_get_box_cover_line");
    return 1;
  }
  const bool x_grow = grow == DIR_E || grow == DIR_W;  // the far side is an x value
  const int32_t lo = x_grow ? std::min(b, d) : std::min(a, c), hi = x_grow ? std::max(b, d) : std::max(a, c);
  // The line's own coordinate across (the nearer end for a diagonal line).
  const int32_t near = x_grow ? (grow == DIR_W ? std::max(a, c) : std::min(a, c)) : (grow == DIR_S ? std::max(b, d) : std::min(b, d));
  int32_t far = grow == DIR_W ? Q->xlo : grow == DIR_E ? Q->xhi : grow == DIR_S ? Q->ylo : Q->yhi;
  std::vector<int> facing;
  switch (grow) {
    case DIR_W: facing = {DIR_S, DIR_SE, DIR_SW}; break;
    case DIR_E: facing = {DIR_N, DIR_NE, DIR_NW}; break;
    case DIR_N: facing = {DIR_W, DIR_NW, DIR_SW}; break;
    default: facing = {DIR_E, DIR_NE, DIR_SE}; break;
  }
  bool found = false;
  for (const edge& e : ring_of(Q)) {
    if (std::find(facing.begin(), facing.end(), e.dir) == facing.end()) continue;
    if (!edge_spans(e, x_grow, lo, hi)) continue;
    // A slanted edge counts where it comes nearest to the line over the
    // extent (at its own end when it ends inside it).
    const bool nearest_high = grow == DIR_W || grow == DIR_S;
    const int32_t v1 = across_at_axis(e, lo, x_grow), v2 = across_at_axis(e, hi, x_grow);
    const int32_t v = nearest_high ? std::max(v1, v2) : std::min(v1, v2);
    const bool between = (grow == DIR_W || grow == DIR_S) ? (v <= near && v >= far) : (v >= near && v <= far);
    if (!between) continue;
    far = v;
    found = true;
  }
  // A diagonal line that reaches past the far side would leave the box
  // sticking out of the polygon beside it: the line's end on that side is
  // moved along the line to the far side, which narrows the box.
  int32_t lo2 = lo, hi2 = hi;
  if (L >= DIR_NE && found) {
    const bool rising = L == DIR_NE || L == DIR_SW;
    auto pull = [&](int32_t* along, int32_t* across) {
      const bool past = (grow == DIR_W || grow == DIR_S) ? *across < far : *across > far;
      if (!past) return;
      const long long shift = static_cast<long long>(far) - *across;
      // Along the line the two coordinates change together, with the
      // same sign on a rising line and opposite signs on a falling one.
      *along = static_cast<int32_t>(*along + (rising ? shift : -shift));
      *across = far;
    };
    int32_t ax = a, ay = b, cx = c, cy = d;
    if (x_grow) pull(&ay, &ax), pull(&cy, &cx);
    else pull(&ax, &ay), pull(&cx, &cy);
    lo2 = x_grow ? std::min(ay, cy) : std::min(ax, cx);
    hi2 = x_grow ? std::max(ay, cy) : std::max(ax, cx);
  }
  box_typ box;
  if (x_grow) box = grow == DIR_W ? box_typ{far, lo2, near, hi2} : box_typ{near, lo2, far, hi2};
  else box = grow == DIR_S ? box_typ{lo2, far, hi2, near} : box_typ{lo2, near, hi2, far};
  if (!found || box.xlo > box.xhi || box.ylo > box.yhi) {
    if (checks) out_printf("## Error: found_dir=%d *x1=%d *y1=%d *x2=%d *y2=%d :rtrtk_get_box_cover_line()\n", 0, a, b, c, d);
    return 1;
  }
  *x1 = box.xlo, *y1 = box.ylo, *x2 = box.xhi, *y2 = box.yhi;
  return 0;
}

namespace {

void become_rect(probe_typ* q, const box_typ& b) {
  rtrprb_release_polypts(q);
  q->setKind(RECT);
  q->pflags &= ~kSlantBits;
  q->set(b.xlo, b.ylo, b.xhi, b.yhi);
  rtrprb_refresh_base_point(q);
}

// The line one unit into the parent behind an axis-sided probe.
line_typ back_line(const probe_typ* p) {
  const bool slant = p->kind() == SLNT, pos = (p->pflags & SPP45Dir) != 0;
  const int32_t xlo = p->xlo, ylo = p->ylo, xhi = p->xhi, yhi = p->yhi;
  switch (p->dir()) {
    case DIR_N:
      if (!slant) return {xhi, ylo - 1, xlo, ylo - 1, DIR_W};
      return pos ? line_typ{xhi + ylo - yhi - 1, ylo - 1, xlo - 1, ylo - 1, DIR_W} : line_typ{yhi + xlo - ylo + 1, ylo - 1, xhi + 1, ylo - 1, DIR_W};
    case DIR_S:
      if (!slant) return {xlo, yhi + 1, xhi, yhi + 1, DIR_E};
      return pos ? line_typ{yhi + xlo - ylo + 1, yhi + 1, xhi + 1, yhi + 1, DIR_E} : line_typ{xlo - 1, yhi + 1, xhi + ylo - yhi - 1, yhi + 1, DIR_E};
    case DIR_E:
      if (!slant) return {xlo - 1, ylo, xlo - 1, yhi, DIR_N};
      return pos ? line_typ{xlo - 1, ylo - 1, xlo - 1, yhi + xlo - xhi - 1, DIR_N} : line_typ{xlo - 1, xhi + ylo - xlo + 1, xlo - 1, yhi + 1, DIR_N};
    default:
      if (!slant) return {xhi + 1, yhi, xhi + 1, ylo, DIR_S};
      return pos ? line_typ{xhi + 1, yhi + 1, xhi + 1, ylo + xhi - xlo + 1, DIR_S} : line_typ{xhi + 1, ylo + xlo - xhi - 1, xhi + 1, ylo - 1, DIR_S};
  }
}

// The line one unit into the parent behind a trapezoid's slanted base,
// running along the base.
line_typ slanted_base_line(const probe_typ* p) {
  const bool pos = (p->pflags & TPBaseP45) != 0;
  const int32_t xlo = p->xlo, ylo = p->ylo, xhi = p->xhi, yhi = p->yhi;
  const int32_t w = xhi - xlo, h = yhi - ylo;
  switch (p->dir()) {
    case DIR_N:
      return pos ? line_typ{xhi, ylo + w - 1, xlo, ylo - 1, DIR_SW} : line_typ{xhi, ylo - 1, xlo, ylo + w - 1, DIR_NW};
    case DIR_S:
      return pos ? line_typ{xlo, yhi - w + 1, xhi, yhi + 1, DIR_NE} : line_typ{xlo, yhi + 1, xhi, yhi - w + 1, DIR_SE};
    case DIR_E:
      return pos ? line_typ{xlo - 1, ylo, xlo + h - 1, yhi, DIR_NE} : line_typ{xlo + h - 1, ylo, xlo - 1, yhi, DIR_NW};
    default:
      return pos ? line_typ{xhi + 1, yhi, xhi - h + 1, ylo, DIR_SW} : line_typ{xhi - h + 1, yhi, xhi + 1, ylo, DIR_SE};
  }
}

// A trapezoid narrowed across its direction to the cover box of its parent.
// Where a slanted base or lead meets the side that moves in, that end of it
// moves in by as much along the trapezoid's direction, so both stay at 45
// degrees: a low coordinate rises and a high one falls.
void trim_to_cover(probe_typ* p, const box_typ& c) {
  const uint32_t f = p->pflags;
  const bool vertical = p->dir() == DIR_N || p->dir() == DIR_S;
  int32_t lo = vertical ? p->xlo : p->ylo, hi = vertical ? p->xhi : p->yhi;
  int32_t base_lo = vertical ? p->ylo : p->xlo, base_hi = vertical ? p->yhi : p->xhi;
  const int32_t c_lo = vertical ? c.xlo : c.ylo, c_hi = vertical ? c.xhi : c.yhi;
  // Which slant ends at the low side and which at the high side, as low
  // (ylo / xlo) or high (yhi / xhi) coordinates along the direction.
  bool low_side_lo = false, low_side_hi = false, high_side_lo = false, high_side_hi = false;
  switch (p->dir()) {
    case DIR_N:
      low_side_lo = f & TPBaseP45, low_side_hi = f & TPLeadN45;
      high_side_lo = f & TPBaseN45, high_side_hi = f & TPLeadP45;
      break;
    case DIR_S:
      low_side_hi = f & TPBaseN45, low_side_lo = f & TPLeadP45;
      high_side_hi = f & TPBaseP45, high_side_lo = f & TPLeadN45;
      break;
    case DIR_E:
      low_side_lo = f & TPBaseP45, low_side_hi = f & TPLeadN45;
      high_side_lo = f & TPBaseN45, high_side_hi = f & TPLeadP45;
      break;
    default:
      low_side_hi = f & TPBaseN45, low_side_lo = f & TPLeadP45;
      high_side_hi = f & TPBaseP45, high_side_lo = f & TPLeadN45;
      break;
  }
  if (lo < c_lo) {
    const int32_t k = c_lo - lo;
    if (low_side_lo) base_lo += k;
    if (low_side_hi) base_hi -= k;
    lo = c_lo;
  }
  if (hi > c_hi) {
    const int32_t k = hi - c_hi;
    if (high_side_lo) base_lo += k;
    if (high_side_hi) base_hi -= k;
    hi = c_hi;
  }
  if (vertical) p->set(lo, base_lo, hi, base_hi);
  else p->set(base_lo, lo, base_hi, hi);
  int32_t x = p->xpt, y = p->ypt;
  rtrprb_nearest_point(p, &x, &y);
  p->setXYpt(x, y);
}

}  // namespace

int rtrtk_polygon_to_rect(probe_typ* head) {
  const bool checks = trace_output_on;
  if (head && head == maze.target_probe) {
    int32_t tx = maze.target_x, ty = maze.target_y;
    if (head->kind() == POLY) {
      rtrprb_nearest_point(head, &tx, &ty);
      if (tx != maze.target_x || ty != maze.target_y) {
        if (checks) out_printf("## Error: Target point outside pstart: rtrtk_polygon_to_rect()\n");
        return 1;
      }
      become_rect(head, {tx, ty, tx, ty});
      head->setXYpt(tx, ty);
    }
    probe_typ* Q = parent(head);
    if (Q && Q->kind() == POLY && probe_relation(head, Q) == 3) {
      if (head->kind() == RECT) {
        become_rect(Q, *head);
      } else {
        int32_t hx = tx, hy = ty, qx = tx, qy = ty;
        rtrprb_nearest_point(head, &hx, &hy);
        rtrprb_nearest_point(Q, &qx, &qy);
        if (hx != tx || hy != ty || qx != tx || qy != ty) {
          if (checks) out_printf("## Error: Target point outside psource/pstart: rtrtk_polygon_to_rect()\n");
          return 1;
        }
        become_rect(head, {tx, ty, tx, ty});
        head->setXYpt(tx, ty);
        become_rect(Q, {tx, ty, tx, ty});
      }
    }
  }
  for (probe_typ* P = head; P; P = parent(P)) {
    probe_typ* Q = parent(P);
    if (!Q) return 0;
    if (Q->kind() != POLY) continue;
    if (P->dir() == DIR_NONE) {
      become_rect(Q, *P);
      continue;
    }
    const bool slanted_base = P->kind() == TZOID && (P->pflags & (TPBaseP45 | TPBaseN45));
    const line_typ l = slanted_base ? slanted_base_line(P) : back_line(P);
    int32_t x1 = l.x1, y1 = l.y1, x2 = l.x2, y2 = l.y2;
    if (rtrtk_get_box_cover_line(Q, P->dir(), l.dir, &x1, &y1, &x2, &y2) != 0) return 1;
    const box_typ cover{x1, y1, x2, y2};
    if (slanted_base) trim_to_cover(P, cover);
    become_rect(Q, cover);
  }
  return 0;
}
