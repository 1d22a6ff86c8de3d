#include "geometry/polygon_borders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/polygon_chains.h"
#include "geometry/box.h"

namespace {

int64_t pb_cross(sla_point o, sla_point a, sla_point b) {
  return (static_cast<int64_t>(a.x) - o.x) * (static_cast<int64_t>(b.y) - o.y) -
         (static_cast<int64_t>(a.y) - o.y) * (static_cast<int64_t>(b.x) - o.x);
}

bool pb_same(sla_point a, sla_point b) { return a.x == b.x && a.y == b.y; }

int32_t pb_halve(int64_t v) { return static_cast<int32_t>(v >> 1); }

bool pb_inside(const sla_ring& ring, sla_point p) {
  std::vector<int32_t> xs, ys;
  for (const sla_point& q : ring) xs.push_back(q.x), ys.push_back(q.y);
  return point_inside_ring(p.x, p.y, xs.data(), ys.data(), static_cast<int>(ring.size()));
}

// The ring walked forward from `from` on edge e to `to` on edge `stop`,
// collecting each edge's end point; the walk starts at the next edge when
// `from` is the edge's end, and ends where `to` lies on what is left of the
// edge being walked or is the end point reached.
std::vector<sla_point> pb_walk(const sla_ring& ring, int e, sla_point from, int stop, sla_point to) {
  const int n = static_cast<int>(ring.size());
  std::vector<sla_point> out;
  sla_point cur = from;
  if (pb_same(from, ring[(e + 1) % n])) e = (e + 1) % n, cur = ring[e];
  for (int steps = 0; steps <= n; ++steps) {
    const sla_point end = ring[(e + 1) % n];
    if (e == stop && point_on_segment(to, cur, end)) return out;
    if (pb_same(end, to)) return out;
    out.push_back(end);
    cur = end;
    e = (e + 1) % n;
  }
  return out;
}

}  // namespace

bool point_on_segment(sla_point p, sla_point a, sla_point b) {
  return pb_cross(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

sla_point click_on_border(int32_t x, int32_t y, sla_point a, sla_point b) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 == 0 ? 0 : ((x - static_cast<double>(a.x)) * dx + (y - static_cast<double>(a.y)) * dy) / len2;
  const sla_point foot{static_cast<int32_t>(std::lround(a.x + t * dx)), static_cast<int32_t>(std::lround(a.y + t * dy))};
  if (std::min(a.x, b.x) <= foot.x && foot.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= foot.y &&
      foot.y <= std::max(a.y, b.y))
    return foot;
  auto manhattan = [x, y](sla_point p) { return std::llabs(static_cast<int64_t>(p.x) - x) + std::llabs(static_cast<int64_t>(p.y) - y); };
  return manhattan(a) < manhattan(b) ? a : b;
}

int ring_edge_at(const sla_ring& ring, int32_t x, int32_t y, int32_t r) {
  const box_typ box(x - r, y - r, x + r, y + r);
  const int n = static_cast<int>(ring.size());
  for (int i = 0; i < n; ++i) {
    const sla_point a = ring[i], b = ring[(i + 1) % n];
    if (segment_runs_through_box(a.x, a.y, b.x, b.y, box)) return i;
  }
  return -1;
}

sla_ring normalised_ring(const sla_ring& ring) {
  sla_ring out = ring;
  for (bool changed = true; changed && out.size() >= 3;) {
    changed = false;
    for (size_t i = 0; i < out.size() && out.size() >= 3; ++i) {
      const sla_point prev = out[(i + out.size() - 1) % out.size()], next = out[(i + 1) % out.size()];
      // A vertex where the outline turns back on itself stays: that is a
      // crossing, which the simple-ring test refuses.
      const bool straight_on = pb_cross(prev, out[i], next) == 0 &&
                               (static_cast<int64_t>(out[i].x) - prev.x) * (static_cast<int64_t>(next.x) - out[i].x) +
                                       (static_cast<int64_t>(out[i].y) - prev.y) * (static_cast<int64_t>(next.y) - out[i].y) >
                                   0;
      if (pb_same(out[i], next) || straight_on) {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        break;
      }
    }
  }
  if (out.size() < 3) out.clear();
  return out;
}

bool ring_is_simple(const sla_ring& ring) {
  const size_t n = ring.size();
  if (n < 3) return false;
  int64_t area = 0;
  for (size_t i = 0; i < n; ++i) area += pb_cross(sla_point{0, 0}, ring[i], ring[(i + 1) % n]);
  if (area == 0) return false;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      const bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
      const sla_point a1 = ring[i], a2 = ring[(i + 1) % n], b1 = ring[j], b2 = ring[(j + 1) % n];
      if (!neighbours) {
        if (segments_meet(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y)) return false;
        continue;
      }
      // Neighbours share one vertex; folding back along each other is a
      // crossing too.
      const sla_point shared = j == i + 1 ? a2 : a1;
      const sla_point p = j == i + 1 ? a1 : a2, q = j == i + 1 ? b2 : b1;
      if (pb_cross(shared, p, q) == 0 &&
          (static_cast<int64_t>(p.x) - shared.x) * (static_cast<int64_t>(q.x) - shared.x) +
                  (static_cast<int64_t>(p.y) - shared.y) * (static_cast<int64_t>(q.y) - shared.y) >
              0)
        return false;
    }
  return true;
}

reshaped_outlines reshape_outlines(const sla_ring& ring, const std::vector<sla_point>& path, int begin_edge,
                                   int end_edge) {
  reshaped_outlines out;
  if (ring.size() < 3 || path.size() < 2) return out;
  const sla_point f = path.front(), h = path.back();
  sla_ring on{h};
  for (const sla_point& p : pb_walk(ring, end_edge, h, begin_edge, f)) on.push_back(p);
  on.push_back(f);
  for (size_t i = 1; i + 1 < path.size(); ++i) on.push_back(path[i]);
  sla_ring no(path.rbegin(), path.rend());
  for (const sla_point& p : pb_walk(ring, begin_edge, f, end_edge, h)) no.push_back(p);
  out.on_walk = normalised_ring(on);
  out.no_walk = normalised_ring(no);
  out.has_on_walk = ring_is_simple(out.on_walk);
  out.has_no_walk = ring_is_simple(out.no_walk);
  if (!out.has_on_walk) out.on_walk.clear();
  if (!out.has_no_walk) out.no_walk.clear();
  return out;
}

reshape_choice choose_reshaped(const sla_ring& ring, const std::vector<sla_point>& path,
                               const reshaped_outlines& o) {
  reshape_choice c;
  if (!o.has_on_walk && !o.has_no_walk) return c;
  if (o.has_on_walk != o.has_no_walk) {
    c.candidates.push_back(o.has_on_walk ? o.on_walk : o.no_walk);
    return c;
  }
  bool path_inside = true;
  if (path.size() == 2) {
    path_inside = pb_inside(ring, sla_point{pb_halve(path[0].x) + pb_halve(path[1].x), pb_halve(path[0].y) + pb_halve(path[1].y)});
  } else {
    for (size_t i = 1; i + 1 < path.size() && path_inside; ++i) path_inside = pb_inside(ring, path[i]);
  }
  if (path_inside) {
    c.candidates = {o.on_walk, o.no_walk};
    return c;
  }
  auto holds = [](const sla_ring& r, sla_point p) { return std::any_of(r.begin(), r.end(), [p](sla_point q) { return pb_same(p, q); }); };
  for (const sla_point& p : o.on_walk)
    if (!holds(o.no_walk, p)) {
      c.candidates.push_back(pb_inside(o.no_walk, p) ? o.no_walk : o.on_walk);
      return c;
    }
  for (const sla_point& p : o.no_walk)
    if (!holds(o.on_walk, p)) {
      c.candidates.push_back(pb_inside(o.on_walk, p) ? o.on_walk : o.no_walk);
      return c;
    }
  c.identical_sets = true;
  c.candidates.push_back(o.no_walk);
  return c;
}

int border_push_direction(sla_point a, sla_point b, int32_t dx, int32_t dy) {
  const int64_t ex = static_cast<int64_t>(b.x) - a.x, ey = static_cast<int64_t>(b.y) - a.y;
  if (ex == 0 && ey == 0) return kPushNone;
  if (ex == 0) return dx <= 0 ? kPushW : kPushE;
  if (ey == 0) return dy <= 0 ? kPushS : kPushN;
  if (ex == ey) return static_cast<int64_t>(dy) - dx <= 0 ? kPushSE : kPushNW;
  if (ex == -ey) return static_cast<int64_t>(dx) + dy <= 0 ? kPushSW : kPushNE;
  return kPushNone;
}

bool constrain_border_move(sla_point a, sla_point b, int32_t dx, int32_t dy, int32_t* cx, int32_t* cy) {
  const int64_t ex = static_cast<int64_t>(b.x) - a.x, ey = static_cast<int64_t>(b.y) - a.y;
  if (border_push_direction(a, b, dx, dy) == kPushNone) return false;
  if (ex == 0) {
    *cx = dx, *cy = 0;
  } else if (ey == 0) {
    *cx = 0, *cy = dy;
  } else if (ex == ey) {
    const int32_t t = pb_halve(static_cast<int64_t>(dx) - dy);
    *cx = t, *cy = -t;
  } else {
    const int32_t t = pb_halve(static_cast<int64_t>(dx) + dy);
    *cx = t, *cy = t;
  }
  return true;
}

void align_border_move(const sla_ring& ring, int edge, int32_t reach, int32_t* cx, int32_t* cy) {
  const int n = static_cast<int>(ring.size());
  if (n < 3 || edge < 0 || edge >= n) return;
  const sla_point a = ring[edge], b = ring[(edge + 1) % n];
  const int64_t ex = static_cast<int64_t>(b.x) - a.x, ey = static_cast<int64_t>(b.y) - a.y;
  // The level of a point across the border, and the move (per axis) one
  // level step takes: a diagonal's level changes by two per unit moved.
  int sx = 0, sy = 0, step = 1;
  if (ex == 0 && ey != 0) sx = 1;
  else if (ey == 0 && ex != 0) sy = 1;
  else if (ex == ey) sx = 1, sy = -1, step = 2;
  else if (ex == -ey) sx = 1, sy = 1, step = 2;
  else return;
  auto level = [&](int64_t x, int64_t y) { return sx * x + sy * y; };
  const int64_t moved = level(static_cast<int64_t>(a.x) + *cx, static_cast<int64_t>(a.y) + *cy);
  bool found = false;
  int64_t best = 0;
  for (int i = 0; i < n; ++i) {
    if (i == edge || i == (edge + 1) % n) continue;
    const int64_t d = level(ring[i].x, ring[i].y) - moved;
    if (d % step != 0 || std::llabs(d / step) > reach) continue;
    if (!found || std::llabs(d) < std::llabs(best)) found = true, best = d;
  }
  if (!found) return;
  *cx += static_cast<int32_t>(sx * (best / step));
  *cy += static_cast<int32_t>(sy * (best / step));
}

bool border_push_points(const sla_ring& ring, int edge, int32_t cx, int32_t cy, std::vector<sla_point>* out) {
  const int n = static_cast<int>(ring.size());
  if (n < 3 || edge < 0 || edge >= n) return false;
  const sla_point a = ring[edge], b = ring[(edge + 1) % n];
  const sla_point a2{a.x + cx, a.y + cy}, b2{b.x + cx, b.y + cy};
  // A neighbour lying along the move is extended or shortened to the moved
  // border; one the move would run past turns back on itself.
  auto joins = [](sla_point far, sla_point old_end, sla_point new_end, bool* along) {
    *along = pb_cross(far, old_end, new_end) == 0;
    return !*along || (static_cast<int64_t>(old_end.x) - far.x) * (static_cast<int64_t>(new_end.x) - far.x) +
                              (static_cast<int64_t>(old_end.y) - far.y) * (static_cast<int64_t>(new_end.y) - far.y) >=
                          0;
  };
  bool prev_along = false, next_along = false;
  if (!joins(ring[(edge + n - 1) % n], a, a2, &prev_along) || !joins(ring[(edge + 2) % n], b, b2, &next_along))
    return false;
  out->clear();
  if (!prev_along) out->push_back(a);
  out->push_back(a2);
  out->push_back(b2);
  if (!next_along) out->push_back(b);
  return true;
}

bool move_ring_border(const sla_ring& ring, int edge, int32_t dx, int32_t dy, sla_ring* out) {
  const int n = static_cast<int>(ring.size());
  if (n < 3 || edge < 0 || edge >= n) return false;
  int32_t cx = 0, cy = 0;
  if (!constrain_border_move(ring[edge], ring[(edge + 1) % n], dx, dy, &cx, &cy)) return false;
  if (cx == 0 && cy == 0) {
    *out = ring;
    return true;
  }
  sla_ring r = ring;
  // The start border moving: the last border is made the start first.
  if (edge == 0) {
    std::rotate(r.begin(), r.end() - 1, r.end());
    edge = 1;
  }
  std::vector<sla_point> chain;
  if (!border_push_points(r, edge, cx, cy, &chain)) return false;
  sla_ring moved;
  for (int i = 0; i < n; ++i) {
    if (i == edge) {
      moved.insert(moved.end(), chain.begin(), chain.end());
      continue;
    }
    if (i == (edge + 1) % n) continue;
    moved.push_back(r[i]);
  }
  sla_ring result = normalised_ring(moved);
  if (!ring_is_simple(result)) return false;
  *out = std::move(result);
  return true;
}

sla_point qualify_position(sla_point last, sla_point wanted, const point_filter& constrain,
                           const std::function<bool(sla_point)>& fits) {
  sla_point c = constrain(wanted);
  if (fits(c)) return c;
  sla_point l = last;
  for (;;) {
    const sla_point mid = constrain(sla_point{static_cast<int32_t>(((static_cast<int64_t>(l.x) + 1) >> 1) + (static_cast<int64_t>(c.x) >> 1)),
                                              static_cast<int32_t>(((static_cast<int64_t>(l.y) + 1) >> 1) + (static_cast<int64_t>(c.y) >> 1))});
    auto strictly_between = [](int32_t v, int32_t p, int32_t q) { return std::min(p, q) < v && v < std::max(p, q); };
    if (!strictly_between(mid.x, l.x, c.x) && !strictly_between(mid.y, l.y, c.y)) return l;
    if (fits(mid)) l = mid;
    else c = mid;
  }
}

bool legal_vertex(const std::vector<sla_point>& path, sla_point p) {
  const size_t n = path.size();
  if (n == 0) return true;
  const sla_point h = path[n - 1];
  if (n == 1) return p.x != h.x || p.y != h.y;
  if (point_on_segment(p, path[n - 2], h)) return false;
  const bool closes = p.x == path[0].x && p.y == path[0].y;
  for (size_t i = 0; i + 2 < n; ++i) {
    if (i == 0 && closes) continue;
    const sla_point a = path[i], b = path[i + 1];
    if (segments_meet(a.x, a.y, b.x, b.y, h.x, h.y, p.x, p.y)) return false;
  }
  return true;
}

namespace {

// The line of the four through c that p lies on (0 for none): p's own
// kind when it lies on several would need p == c, which is no guide.
int aligned_kind(sla_point c, sla_point p) {
  const int64_t dx = static_cast<int64_t>(p.x) - c.x, dy = static_cast<int64_t>(p.y) - c.y;
  if (dx == 0 && dy == 0) return 0;
  if (dx == 0) return 1;
  if (dy == 0) return 2;
  if (dx == dy) return 5;
  if (dx == -dy) return 6;
  return 0;
}

void nearest_per_line(sla_point c, const std::vector<sla_point>& points, std::vector<alignment_guide>* out) {
  const int kinds[] = {1, 2, 5, 6};
  for (int kind : kinds) {
    const sla_point* best = nullptr;
    int64_t best_d = 0;
    for (const sla_point& p : points) {
      if (aligned_kind(c, p) != kind) continue;
      const int64_t d = std::llabs(static_cast<int64_t>(p.x) - c.x) + std::llabs(static_cast<int64_t>(p.y) - c.y);
      if (!best || d < best_d) best = &p, best_d = d;
    }
    if (best) out->push_back(alignment_guide{kind, *best});
  }
}

}  // namespace

std::vector<alignment_guide> alignment_guides(sla_point cursor, const sla_ring& border_starts,
                                              const std::vector<sla_point>& path) {
  std::vector<alignment_guide> out;
  nearest_per_line(cursor, border_starts, &out);
  nearest_per_line(cursor, path, &out);
  return out;
}
