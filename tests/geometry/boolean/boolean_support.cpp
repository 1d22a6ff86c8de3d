/*
 * Runs polygon operations on plain vectors of rings and measures rings without the engine's help.
 * Input goes through a callback that hands out one ring per call, and a second callback gathers
 * the result rings. Area and winding are computed in whole numbers, so their signs are exact,
 * while the distance to an edge uses doubles. Edges wrap from the last vertex to the first, so
 * rings need not repeat their first point.
 */
#include "boolean_support.h"

#include <cmath>

namespace {
struct feed {
  const std::vector<layered_ring>* in;
  size_t next = 0;
};
bool next_input(void* ctx, int* layer, int* count, const sla_point** v) {
  feed* f = static_cast<feed*>(ctx);
  // A count of 0 with a true return marks the end of the input, so an empty ring in the middle
  // would look like the end too.
  if (f->next >= f->in->size()) {
    *count = 0;
    return true;
  }
  const layered_ring& r = (*f->in)[f->next++];
  *layer = r.layer;
  *count = static_cast<int>(r.pts.size());
  *v = r.pts.data();
  return true;
}
bool store(void* user, int count, const sla_point* v) {
  // Copies the vertices, so the result does not depend on the engine's buffer.
  static_cast<std::vector<ring>*>(user)->emplace_back(v, v + count);
  return true;
}
}  // namespace

op_result run_op(int op, const std::vector<layered_ring>& input, int maxVert) {
  op_result r;
  feed f{&input};
  if (op == 0)
    r.ok = slaMergePolygons(next_input, &f, store, &r.rings, maxVert);
  else
    r.ok = slaBooleanPolygons(next_input, &f, store, &r.rings, maxVert, op);
  return r;
}

long long twice_area(const ring& r) {
  long long s = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const sla_point& a = r[i];
    const sla_point& b = r[(i + 1) % r.size()];
    // Widened before multiplying, since products of large coordinates exceed 32 bits. A
    // counter-clockwise 10 by 10 square gives 200.
    s += static_cast<long long>(a.x) * b.y - static_cast<long long>(b.x) * a.y;
  }
  return s;
}

int winding_half(const ring& r, long long hx, long long hy) {
  int w = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    long long ax = 2LL * r[i].x, ay = 2LL * r[i].y;
    long long bx = 2LL * r[(i + 1) % r.size()].x, by = 2LL * r[(i + 1) % r.size()].y;
    // An edge counts its lower end but not its upper one, so a vertex level with the point is not
    // counted twice and horizontal edges are ignored.
    if (ay <= hy) {
      if (by > hy && (bx - ax) * (hy - ay) - (hx - ax) * (by - ay) > 0) ++w;
    } else if (by <= hy && (bx - ax) * (hy - ay) - (hx - ax) * (by - ay) < 0) {
      --w;
    }
  }
  return w;
}

bool near_edges(const std::vector<layered_ring>& rings, long long hx, long long hy, double d) {
  double px = hx / 2.0, py = hy / 2.0;
  for (const layered_ring& lr : rings) {
    const ring& r = lr.pts;
    for (size_t i = 0; i < r.size(); ++i) {
      double ax = r[i].x, ay = r[i].y, bx = r[(i + 1) % r.size()].x, by = r[(i + 1) % r.size()].y;
      double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
      double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
      // Clamping keeps the nearest point on the edge itself; an edge of no length is measured from
      // its single point.
      t = t < 0 ? 0 : (t > 1 ? 1 : t);
      double ex = ax + t * dx - px, ey = ay + t * dy - py;
      if (ex * ex + ey * ey <= d * d) return true;
    }
  }
  return false;
}

bool ring_crosses_itself(const ring& r) {
  size_t n = r.size();
  auto orient = [](sla_point a, sla_point b, sla_point c) {
    long long v = static_cast<long long>(b.x - a.x) * (c.y - a.y) - static_cast<long long>(b.y - a.y) * (c.x - a.x);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
  };
  for (size_t i = 0; i < n; ++i) {
    sla_point a = r[i], b = r[(i + 1) % n];
    for (size_t j = i + 1; j < n; ++j) {
      sla_point c = r[j], d = r[(j + 1) % n];
      int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
      // Strict signs on both sides leave out touching and collinear edges, so neighbours sharing a
      // vertex need no special case.
      if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    }
  }
  return false;
}
