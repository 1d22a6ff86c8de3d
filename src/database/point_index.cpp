/*
 * Builds a balanced tree over a fixed set of points, then finds the nearest present one by
 * Manhattan distance. Building reorders the points, so ids go through by_id_ to the tree positions
 * that points, presence marks and leaf numbers share. Taking a point out or putting it back
 * changes its mark and the alive counts up to the root, not the tree or its boxes; searches skip
 * subtrees by those counts and boxes.
 */
#include "database/point_index.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <tuple>

void point_index::build(std::vector<point> points) {
  points_ = std::move(points);
  const size_t n = points_.size();
  nodes_.clear();
  nodes_.reserve(n / 4 + 2);
  leaf_of_.assign(n, 0);
  by_id_.assign(n, 0);
  present_.assign(n, 1);
  if (n) build_node(0, static_cast<int>(n), 0, -1);
  // Filled only now, since partitioning moves points until the tree is complete. Ids index by_id_
  // directly, so they must be 0 to n-1, each once.
  for (size_t i = 0; i < n; ++i) by_id_[static_cast<size_t>(points_[i].id)] = static_cast<int>(i);
}

int point_index::build_node(int lo, int hi, int depth, int parent) {
  // The recursion is as deep as the tree (log n).
  const int at = static_cast<int>(nodes_.size());
  // Added before its children, so the root is node 0 and the children can record this index as
  // their parent.
  nodes_.push_back(node{box{0, 0, 0, 0}, hi - lo, lo, hi, -1, -1, parent});
  box b{points_[static_cast<size_t>(lo)].x, points_[static_cast<size_t>(lo)].y, points_[static_cast<size_t>(lo)].x,
        points_[static_cast<size_t>(lo)].y};
  for (int i = lo; i < hi; ++i) {
    const point& p = points_[static_cast<size_t>(i)];
    b.xlo = std::min(b.xlo, p.x), b.xhi = std::max(b.xhi, p.x);
    b.ylo = std::min(b.ylo, p.y), b.yhi = std::max(b.yhi, p.y);
  }
  nodes_[static_cast<size_t>(at)].bounds = b;
  if (hi - lo <= kLeafPoints) {
    for (int i = lo; i < hi; ++i) leaf_of_[static_cast<size_t>(i)] = at;
    return at;
  }
  // The median position halves the range whatever the coordinates: 20 points give 10 and 10, then
  // leaves of 5. Points equal on the axis may fall on both sides.
  const int mid = lo + (hi - lo) / 2;
  auto first = points_.begin() + lo, last = points_.begin() + hi, middle = points_.begin() + mid;
  if (depth % 2 == 0)
    std::nth_element(first, middle, last, [](const point& a, const point& c) { return a.x < c.x; });
  else
    std::nth_element(first, middle, last, [](const point& a, const point& c) { return a.y < c.y; });
  const int left = build_node(lo, mid, depth + 1, at);
  const int right = build_node(mid, hi, depth + 1, at);
  // Indexed afresh, because the recursive calls add nodes and may move the vector's storage.
  nodes_[static_cast<size_t>(at)].left = left;
  nodes_[static_cast<size_t>(at)].right = right;
  return at;
}

void point_index::set_present(int id, bool on) {
  if (id < 0 || id >= size()) return;
  const int pos = by_id_[static_cast<size_t>(id)];
  // A repeated insert or remove stops here, or the alive counts would drift from the marks.
  if ((present_[static_cast<size_t>(pos)] != 0) == on) return;
  present_[static_cast<size_t>(pos)] = on ? 1 : 0;
  const int delta = on ? 1 : -1;
  for (int at = leaf_of_[static_cast<size_t>(pos)]; at >= 0; at = nodes_[static_cast<size_t>(at)].parent)
    nodes_[static_cast<size_t>(at)].alive += delta;
}

bool point_index::better(int64_t d, int pos, int64_t best_d, int best_pos) const {
  // With nothing found yet a distance equal to the bound is accepted, so max_distance is
  // inclusive.
  if (best_pos < 0) return d <= best_d;
  if (d != best_d) return d < best_d;
  const point& a = points_[static_cast<size_t>(pos)];
  const point& b = points_[static_cast<size_t>(best_pos)];
  return std::tie(a.tie1, a.tie2, a.id) < std::tie(b.tie1, b.tie2, b.id);
}

int64_t point_index::box_distance(int at, int32_t x, int32_t y) const {
  const box& b = nodes_[static_cast<size_t>(at)].bounds;
  // For x 10..20 and y 0..5, the point (25, -3) gives 5 + 3 = 8; inside the box it is 0. The
  // differences are 64-bit as they can exceed 32 bits.
  const int64_t bx = x < b.xlo ? int64_t{b.xlo} - x : x > b.xhi ? int64_t{x} - b.xhi : 0;
  const int64_t by = y < b.ylo ? int64_t{b.ylo} - y : y > b.yhi ? int64_t{y} - b.yhi : 0;
  return bx + by;
}

void point_index::search(int at, int64_t distance, int32_t x, int32_t y, int excluded, int64_t& best_d,
                         int& best_pos) const {
  // Depth first by a stack of its own: the breakup asks this hundreds of
  // thousands of times for a large net, and calls cost more than the tests.
  // Each inner node taken off leaves two in its place, so the stack holds at
  // most one more than the tree's depth (below 64 for any count of points).
  struct pending {
    int at;
    int64_t distance;
  };
  pending stack[72];
  int top = 0;
  stack[top++] = {at, distance};
  while (top > 0) {
    const pending p = stack[--top];
    const node& nd = nodes_[static_cast<size_t>(p.at)];
    // The bound may have shrunk since this node was pushed. A box at an equal distance is still
    // searched, since a point there may win on its tie keys.
    if (nd.alive == 0 || p.distance > best_d) continue;
    if (nd.left < 0) {
      for (int pos = nd.lo; pos < nd.hi; ++pos) {
        const point& q = points_[static_cast<size_t>(pos)];
        if (!present_[static_cast<size_t>(pos)] || q.id == excluded) continue;
        const int64_t d = std::llabs(int64_t{q.x} - x) + std::llabs(int64_t{q.y} - y);
        if (d <= best_d && better(d, pos, best_d, best_pos)) best_d = d, best_pos = pos;
      }
      continue;
    }
    // The nearer half first (pushed last): it shrinks the bound soonest.
    const int64_t left = box_distance(nd.left, x, y), right = box_distance(nd.right, x, y);
    if (left <= right) {
      stack[top++] = {nd.right, right};
      stack[top++] = {nd.left, left};
    } else {
      stack[top++] = {nd.left, left};
      stack[top++] = {nd.right, right};
    }
  }
}

int point_index::nearest(int32_t x, int32_t y, int64_t max_distance, int excluded, int64_t* out_distance) const {
  int64_t best_d = max_distance;
  int best_pos = -1;
  if (!nodes_.empty()) search(0, box_distance(0, x, y), x, y, excluded, best_d, best_pos);
  // out_distance stays untouched when no point qualifies.
  if (best_pos < 0) return -1;
  if (out_distance) *out_distance = best_d;
  return points_[static_cast<size_t>(best_pos)].id;
}
