#include "database/point_index.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <tuple>

void point_index::build(std::vector<point> points) {
  nodes_ = std::move(points);
  const size_t n = nodes_.size();
  boxes_.assign(n, box{0, 0, 0, 0});
  alive_.assign(n, 0);
  by_id_.assign(n, 0);
  present_.assign(n, 1);
  build_range(0, static_cast<int>(n), 0);
  for (size_t i = 0; i < n; ++i) by_id_[static_cast<size_t>(nodes_[i].id)] = static_cast<int>(i);
}

void point_index::build_range(int lo, int hi, int depth) {
  // Ranges are split until empty; the recursion is as deep as the tree (log n).
  if (lo >= hi) return;
  const int mid = lo + (hi - lo) / 2;
  auto first = nodes_.begin() + lo, last = nodes_.begin() + hi, middle = nodes_.begin() + mid;
  if (depth % 2 == 0)
    std::nth_element(first, middle, last, [](const point& a, const point& b) { return a.x < b.x; });
  else
    std::nth_element(first, middle, last, [](const point& a, const point& b) { return a.y < b.y; });
  box b{nodes_[static_cast<size_t>(lo)].x, nodes_[static_cast<size_t>(lo)].y, nodes_[static_cast<size_t>(lo)].x,
        nodes_[static_cast<size_t>(lo)].y};
  for (int i = lo; i < hi; ++i) {
    const point& p = nodes_[static_cast<size_t>(i)];
    b.xlo = std::min(b.xlo, p.x), b.xhi = std::max(b.xhi, p.x);
    b.ylo = std::min(b.ylo, p.y), b.yhi = std::max(b.yhi, p.y);
  }
  boxes_[static_cast<size_t>(mid)] = b;
  alive_[static_cast<size_t>(mid)] = hi - lo;
  build_range(lo, mid, depth + 1);
  build_range(mid + 1, hi, depth + 1);
}

void point_index::set_present(int id, bool on) {
  if (id < 0 || id >= size()) return;
  const int pos = by_id_[static_cast<size_t>(id)];
  if ((present_[static_cast<size_t>(pos)] != 0) == on) return;
  present_[static_cast<size_t>(pos)] = on ? 1 : 0;
  const int delta = on ? 1 : -1;
  int lo = 0, hi = size();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    alive_[static_cast<size_t>(mid)] += delta;
    if (pos == mid) break;
    if (pos < mid) hi = mid;
    else lo = mid + 1;
  }
}

bool point_index::better(int64_t d, int pos, int64_t best_d, int best_pos) const {
  if (best_pos < 0) return d <= best_d;
  if (d != best_d) return d < best_d;
  const point& a = nodes_[static_cast<size_t>(pos)];
  const point& b = nodes_[static_cast<size_t>(best_pos)];
  return std::tie(a.tie1, a.tie2, a.id) < std::tie(b.tie1, b.tie2, b.id);
}

void point_index::search(int lo, int hi, int32_t x, int32_t y, int excluded, int64_t& best_d, int& best_pos) const {
  if (lo >= hi) return;
  const int mid = lo + (hi - lo) / 2;
  if (alive_[static_cast<size_t>(mid)] == 0) return;
  const box& b = boxes_[static_cast<size_t>(mid)];
  const int64_t bx = x < b.xlo ? int64_t{b.xlo} - x : x > b.xhi ? int64_t{x} - b.xhi : 0;
  const int64_t by = y < b.ylo ? int64_t{b.ylo} - y : y > b.yhi ? int64_t{y} - b.yhi : 0;
  if (bx + by > best_d) return;
  const point& p = nodes_[static_cast<size_t>(mid)];
  if (present_[static_cast<size_t>(mid)] && p.id != excluded) {
    const int64_t d = std::llabs(int64_t{p.x} - x) + std::llabs(int64_t{p.y} - y);
    if (better(d, mid, best_d, best_pos)) best_d = d, best_pos = mid;
  }
  // The nearer half first: it shrinks the bound soonest.
  auto distance_to = [&](int l, int h) -> int64_t {
    if (l >= h) return INT64_MAX;
    const box& c = boxes_[static_cast<size_t>(l + (h - l) / 2)];
    const int64_t cx = x < c.xlo ? int64_t{c.xlo} - x : x > c.xhi ? int64_t{x} - c.xhi : 0;
    const int64_t cy = y < c.ylo ? int64_t{c.ylo} - y : y > c.yhi ? int64_t{y} - c.yhi : 0;
    return cx + cy;
  };
  if (distance_to(lo, mid) <= distance_to(mid + 1, hi)) {
    search(lo, mid, x, y, excluded, best_d, best_pos);
    search(mid + 1, hi, x, y, excluded, best_d, best_pos);
  } else {
    search(mid + 1, hi, x, y, excluded, best_d, best_pos);
    search(lo, mid, x, y, excluded, best_d, best_pos);
  }
}

int point_index::nearest(int32_t x, int32_t y, int64_t max_distance, int excluded, int64_t* out_distance) const {
  int64_t best_d = max_distance;
  int best_pos = -1;
  search(0, size(), x, y, excluded, best_d, best_pos);
  if (best_pos < 0) return -1;
  if (out_distance) *out_distance = best_d;
  return nodes_[static_cast<size_t>(best_pos)].id;
}
