/*
 * Builds random polygons from two chains that run left to right and stay at least 8 units apart,
 * then places holes in the space between them. The sampling functions answer point-in-polygon
 * questions from the plain rings in integer arithmetic alone, so they do not depend on the
 * geometry records built further down. Two builders turn the same rings into database shapes: one
 * polygon record with windows, or a linked list of border paths.
 */
#include "geometry2_support.h"

#include <algorithm>

#include "geometry/point_lists.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/interactive/polygon.h"

namespace {

// Both ends are inclusive. An empty range yields lo, because uniform_int_distribution is undefined
// for reversed bounds.
int32_t pick(std::mt19937& rng, int32_t lo, int32_t hi) {
  return hi < lo ? lo : std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}

// y of a chain (points left to right) at x; at a vertical step the lower or
// the higher value as asked.
int32_t chain_y(const ring_points& chain, int32_t x, bool want_max) {
  bool found = false;
  int32_t best = 0;
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    auto a = chain[i], b = chain[i + 1];
    // Both ends count, so at a shared vertex the edges on either side are compared. If no edge
    // spans x, the result stays 0.
    if (x < a.first || x > b.first) continue;
    int32_t y;
    if (a.first == b.first) {
      y = want_max ? std::max(a.second, b.second) : std::min(a.second, b.second);
    } else {
      // Dividing first is exact only for slopes such as -1, 0 and 1: from (0, 10) to (6, 4), x = 2
      // gives 10 + (-6 / 6) * 2 = 8.
      y = a.second + (b.second - a.second) / (b.first - a.first) * (x - a.first);
    }
    if (!found || (want_max ? y > best : y < best)) best = y;
    found = true;
  }
  return best;
}

}  // namespace

test_polygon random_polygon(std::mt19937& rng, int32_t x0, int32_t y0, int32_t width, int max_holes) {
  ring_points lower, upper;
  int32_t x = x0, yl = y0, yu = y0 + 2 * pick(rng, 6, 30);
  lower.emplace_back(x, yl);
  upper.emplace_back(x, yu);
  while (x < x0 + width) {
    if (pick(rng, 0, 4) == 0) {
      // A vertical step on one chain.
      bool up = pick(rng, 0, 1) == 1;
      int32_t j = 2 * pick(rng, -8, 8);
      // The comma puts the change of yu under the same condition as the new vertex.
      if (up && yu + j - yl >= 8 && j != 0) upper.emplace_back(x, yu + j), yu += j;
      if (!up && yu - (yl + j) >= 8 && j != 0) lower.emplace_back(x, yl + j), yl += j;
    }
    int32_t dx = 2 * pick(rng, 1, 10);
    dx = std::min(dx, x0 + width - x);
    int su = pick(rng, -1, 1), sl = pick(rng, -1, 1);
    // Widens the gap when the drawn slopes would close it: a gap of 12 with su = -1, sl = 1 and dx
    // = 6 would shrink to 0, so it grows to 24 instead.
    if (yu + su * dx - (yl + sl * dx) < 8) su = 1, sl = -1;
    x += dx;
    yu += su * dx, yl += sl * dx;
    upper.emplace_back(x, yu);
    lower.emplace_back(x, yl);
  }
  test_polygon p;
  // Counter-clockwise: the lower chain left to right, the upper back.
  for (auto& v : lower) p.outer.push_back(v);
  for (auto it = upper.rbegin(); it != upper.rend(); ++it) p.outer.push_back(*it);
  // Drop repeated and collinear vertices.
  ring_points clean;
  for (auto& v : p.outer)
    if (clean.empty() || clean.back() != v) clean.push_back(v);
  while (clean.size() > 1 && clean.front() == clean.back()) clean.pop_back();
  bool removed = true;
  while (removed && clean.size() > 3) {
    removed = false;
    for (size_t i = 0; i < clean.size(); ++i) {
      auto a = clean[(i + clean.size() - 1) % clean.size()], b = clean[i], c = clean[(i + 1) % clean.size()];
      int64_t cr = static_cast<int64_t>(b.first - a.first) * (c.second - a.second) -
                   static_cast<int64_t>(b.second - a.second) * (c.first - a.first);
      // Zero also for a spike: a lower step up at x0 makes the left edge run down to y0 and back,
      // and the vertex at y0 goes. Each removal changes the neighbours, so the scan restarts.
      if (cr == 0) {
        clean.erase(clean.begin() + static_cast<long>(i));
        removed = true;
        break;
      }
    }
  }
  p.outer = clean;
  std::vector<std::pair<int32_t, int32_t>> used;  // x ranges of holes
  for (int h = 0; h < max_holes; ++h) {
    int32_t r = 2 * pick(rng, 2, 6);
    int32_t cx = 2 * pick(rng, (x0 + r + 4) / 2, (x0 + width - r - 4) / 2);
    bool clash = false;
    for (auto& u : used) clash = clash || !(cx + r + 4 < u.first || cx - r - 4 > u.second);
    // A clashing hole is given up, not redrawn, so fewer than max_holes may result.
    if (clash) continue;
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (int32_t xx = cx - r; xx <= cx + r; ++xx) {
      top = std::min(top, chain_y(upper, xx, false));
      bottom = std::max(bottom, chain_y(lower, xx, true));
    }
    if (top - bottom < 2 * r + 8) continue;
    int32_t cy = 2 * pick(rng, (bottom + r + 4 + 1) / 2, (top - r - 4) / 2);
    // Needed for negative coordinates, where division truncates towards zero: bottom = -12, top =
    // 4, r = 4 gives cy = -2, and the hole's top at 2 is too near the upper chain.
    if (cy - r <= bottom + 2 || cy + r >= top - 2) continue;
    ring_points hole;
    if (pick(rng, 0, 1)) hole = {{cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}};
    else hole = {{cx - r, cy}, {cx, cy - r}, {cx + r, cy}, {cx, cy + r}};
    // Holes come in both senses, so users of the polygon cannot rely on one.
    if (pick(rng, 0, 1)) std::reverse(hole.begin(), hole.end());
    p.holes.push_back(hole);
    used.emplace_back(cx - r, cx + r);
  }
  return p;
}

// Shoelace sum, positive for a counter-clockwise ring; a 2 by 2 square gives 8. Products are
// widened to 64 bits before multiplying.
int64_t twice_area(const ring_points& ring) {
  int64_t s = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    auto a = ring[i], b = ring[(i + 1) % ring.size()];
    s += static_cast<int64_t>(a.first) * b.second - static_cast<int64_t>(b.first) * a.second;
  }
  return s;
}

bool sample_in_ring(const ring_points& ring, int32_t x, int32_t y) {
  // Four times the coordinates: the sample is (4x + 2, 4y + 1).
  int64_t sx = 4 * static_cast<int64_t>(x) + 2, sy = 4 * static_cast<int64_t>(y) + 1;
  bool inside = false;
  for (size_t i = 0; i < ring.size(); ++i) {
    int64_t ax = 4 * static_cast<int64_t>(ring[i].first), ay = 4 * static_cast<int64_t>(ring[i].second);
    auto& nb = ring[(i + 1) % ring.size()];
    int64_t bx = 4 * static_cast<int64_t>(nb.first), by = 4 * static_cast<int64_t>(nb.second);
    // Even-odd rule on a ray to the right. A scaled vertex is a multiple of 4 and sy is not, so no
    // vertex lies on the ray, and horizontal edges drop out here.
    if ((ay > sy) == (by > sy)) continue;
    // x of the edge at sy, compared with sx exactly.
    __int128 lhs = static_cast<__int128>(sx - ax) * (by - ay);
    __int128 rhs = static_cast<__int128>(bx - ax) * (sy - ay);
    // Both sides were multiplied by by - ay, so the comparison turns round for a falling edge.
    bool right = by > ay ? lhs < rhs : lhs > rhs;
    if (right) inside = !inside;
  }
  return inside;
}

bool sample_in_polygon(const test_polygon& p, int32_t x, int32_t y) {
  if (!sample_in_ring(p.outer, x, y)) return false;
  for (auto& h : p.holes)
    if (sample_in_ring(h, x, y)) return false;
  return true;
}

polygon_typ* make_polygon_record(const test_polygon& p, int layer) {
  std::vector<int32_t> xy;
  for (auto& v : p.outer) xy.push_back(v.first), xy.push_back(v.second);
  // The count is in points, half the length of xy.
  DBPointArray outer(xy.data(), static_cast<int>(p.outer.size()));
  shape_typ tmpl;
  tmpl.setObjKind(OBJ_TERM);
  tmpl.setLayers(layer, layer);
  polygon_typ* poly = UCreatePolygonFromDBPointArray(outer, &tmpl);
  for (auto& h : p.holes) {
    std::vector<int32_t> hv;
    for (auto& v : h) hv.push_back(v.first), hv.push_back(v.second);
    DBPointArray a(hv.data(), static_cast<int>(h.size()));
    poly->uAddWindowArray(a, false, false);
  }
  return poly;
}

// One path per side, the last leading back to the first point; an empty ring gives null.
shape_typ* make_path_border(const ring_points& ring, bool reverse) {
  ring_points r = ring;
  if (reverse) std::reverse(r.begin(), r.end());
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (size_t i = 0; i < r.size(); ++i) {
    auto a = r[i], b = r[(i + 1) % r.size()];
    shape_typ* s = new_shape(nullptr);
    set_shape_fields(s, PATH, nullptr, OBJ_TERM, 0, a.first, a.second, b.first, b.second, 0, 0, 0, 0, 0, 1, 1);
    s->setDirFromPoints();
    s->updateBox();
    s->setPolygonShape(true);
    s->setPolygonStart(i == 0);
    if (tail) tail->next = s;
    else head = s;
    tail = s;
  }
  return head;
}
