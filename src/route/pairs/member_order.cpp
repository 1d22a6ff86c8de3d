/*
 * Works out the geometry behind the order in which pair members are joined at their pads.
 * dp_pad_pair_relation and dp_end_relation measure how a pad or a point lies to an end,
 * dp_compare_pad_relations ranks two such results, and dp_member_walk uses the ranking to spread
 * outward from a starting position. A side is 1 on the left hand of the direction and -1 on the
 * right. The later functions compare pad boxes, shorten a segment before a neighbour's shapes, and
 * sort terminal edges from left to right. Apart from a counter of trace messages, nothing is kept
 * between calls.
 */
#include "route/pairs/member_order.h"

#include <algorithm>
#include <cstdlib>

#include "geometry/edges.h"
#include "geometry/point_lists.h"
#include "geometry/shape.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// The sign of the low side across the direction (below for East, left for
// North), as seen from the first box.
int low_side(int direction) { return direction == DIR_E || direction == DIR_S ? -1 : 1; }

bool perpendicular(int a, int b) {
  const bool va = a == DIR_N || a == DIR_S, vb = b == DIR_N || b == DIR_S;
  const bool ha = a == DIR_E || a == DIR_W, hb = b == DIR_E || b == DIR_W;
  return (va && hb) || (ha && vb);
}

}  // namespace

void dp_pad_pair_relation(dp_pad_relation* relation, const box_typ& a, const box_typ& b, int direction) {
  // For a direction outside the four only the side is reset; gap, overlap and along keep what they
  // held.
  relation->side = 0;
  if (direction < DIR_N || direction > DIR_W) return;
  const bool vertical = direction == DIR_N || direction == DIR_S;
  // Across the direction: x for North and South, y for East and West.
  const int64_t alo = vertical ? a.xlo : a.ylo, ahi = vertical ? a.xhi : a.yhi;
  const int64_t blo = vertical ? b.xlo : b.ylo, bhi = vertical ? b.xhi : b.yhi;
  const int64_t along_alo = vertical ? a.ylo : a.xlo, along_ahi = vertical ? a.yhi : a.xhi;
  const int64_t along_blo = vertical ? b.ylo : b.xlo, along_bhi = vertical ? b.yhi : b.xhi;
  const int low = low_side(direction);
  // Boxes that share just an edge are not apart: they get gap 0 and overlap 0. Going North, a at x
  // 0 to 10 and b at x 20 to 30 give gap 10 and side -1, the right hand.
  if (bhi < alo || blo > ahi) {
    relation->overlap = 0;
    relation->gap = bhi < alo ? alo - bhi : blo - ahi;
    relation->side = bhi < alo ? low : -low;
  } else {
    relation->gap = 0;
    relation->overlap = std::min(ahi, bhi) - std::max(alo, blo);
    // Overlapping boxes get a side only when b is shifted that way: with a at 0 to 10, b at 5 to
    // 15 overlaps by 5 and lies on the high side. A b that covers a, or lies strictly inside it,
    // has side 0.
    if (blo <= alo && bhi < ahi) relation->side = low;
    else if (bhi >= ahi && blo > alo) relation->side = -low;
  }
  // The distance along the direction is the same whether b lies ahead or behind, and 0 where the
  // ranges meet.
  relation->along = along_bhi < along_alo   ? along_alo - along_bhi
                    : along_blo > along_ahi ? along_blo - along_ahi
                                            : 0;
}

int dp_compare_pad_relations(const dp_pad_relation& a, const dp_pad_relation& b) {
  // More overlap wins, then the smaller gap, then the shorter distance along. The side plays no
  // part, so relations on opposite sides can tie.
  if (a.overlap != b.overlap) return a.overlap > b.overlap ? -1 : 1;
  if (a.gap != b.gap) return a.gap < b.gap ? -1 : 1;
  if (a.along != b.along) return a.along < b.along ? -1 : 1;
  return 0;
}

dp_pad_relation dp_end_relation(const box_typ& end_box, int end_dir, int32_t px, int32_t py, const box_typ* pin_box,
                                int32_t lx, int32_t ly, int direction) {
  const int d = direction == 0 ? end_dir : direction;
  dp_pad_relation r;
  const box_typ b = pin_box ? *pin_box : box_typ{lx, ly, lx, ly};
  if (pin_box) {
    dp_pad_pair_relation(&r, end_box, b, d);
  } else if (d >= DIR_N && d <= DIR_W) {
    // Without a pin box the distances run from (px, py) to the point and not from the edges of the
    // end's box.
    const bool vertical = d == DIR_N || d == DIR_S;
    const int64_t across = vertical ? int64_t{lx} - px : int64_t{ly} - py;
    r.gap = std::llabs(across);
    r.along = vertical ? std::llabs(int64_t{ly} - py) : std::llabs(int64_t{lx} - px);
    r.overlap = 0;
    // A point off the end's line lies on the side a box there would.
    r.side = across == 0 ? 0 : (across < 0 ? low_side(d) : -low_side(d));
  }
  if (perpendicular(d, end_dir)) {
    // When the direction crosses the end's own, offsets across it stop counting and `along` alone
    // ranks the pins. The side is then read against end_dir: for an end going North, a pin wholly
    // to the right gives -1.
    r.overlap = 0;
    r.gap = 0;
    const bool right = b.xlo > end_box.xhi, left = b.xhi < end_box.xlo;
    const bool above = b.ylo > end_box.yhi, below = b.yhi < end_box.ylo;
    switch (end_dir) {
      case DIR_N: r.side = right ? -1 : left ? 1 : 0; break;
      case DIR_S: r.side = right ? 1 : left ? -1 : 0; break;
      case DIR_E: r.side = above ? 1 : below ? -1 : 0; break;
      case DIR_W: r.side = above ? -1 : below ? 1 : 0; break;
      default: r.side = 0; break;
    }
  }
  return r;
}

std::vector<dp_walk_step> dp_member_walk(const std::vector<dp_pad_relation>& relations, int* best) {
  const int n = static_cast<int>(relations.size());
  std::vector<dp_walk_step> steps;
  if (n == 0) return steps;
  int e = 0;
  for (int k = 1; k < n; ++k)
    if (dp_compare_pad_relations(relations[static_cast<size_t>(k)], relations[static_cast<size_t>(e)]) < 0) e = k;
  const auto all_sides = [&](int side) {
    return std::all_of(relations.begin(), relations.end(), [side](const dp_pad_relation& r) { return r.side == side; });
  };
  // Positions still to take downward are down, down - 1, ..., 0; upward
  // up, up + 1, ..., n - 1.
  int down = -1, up = n;
  // With every member on one side the ranking does not matter: all on the right are taken from
  // position 0 upward, all on the left from n - 1 downward.
  if (all_sides(-1)) {
    e = 0, up = 0;
  } else if (all_sides(1)) {
    e = n - 1, down = n - 1;
  } else {
    int change = -1;
    int64_t widest = 0;
    // The walk starts where the side changes between two neighbours, at the change with the widest
    // sum of gaps. Sides 1, 1, -1, -1 with gaps 5, 2, 3, 9 change at k = 2 with sum 5, so down is
    // 1 and up is 2.
    for (int k = 1; k < n; ++k) {
      const dp_pad_relation& lo = relations[static_cast<size_t>(k - 1)];
      const dp_pad_relation& hi = relations[static_cast<size_t>(k)];
      if (lo.side == hi.side) continue;
      const int64_t sum = lo.gap + hi.gap;
      if (change < 0 || sum > widest) change = k, widest = sum;
    }
    // Without a change of side, or with no gap at any change, the walk spreads from the best
    // ranked position.
    if (change < 0 || widest <= 0) {
      down = e, up = e + 1;
    } else {
      const bool lower_better = dp_compare_pad_relations(relations[static_cast<size_t>(change - 1)],
                                                         relations[static_cast<size_t>(change)]) < 0;
      e = lower_better ? change - 1 : change;
      down = change - 1, up = change;
    }
  }
  if (best) *best = e;
  // Each round takes the better of the two candidates, the lower one on a tie. With no overlaps,
  // the example above goes 1 (gap 2), 2 (gap 3), 0 (gap 5), 3 (gap 9).
  while (down >= 0 || up < n) {
    bool upward = down < 0;
    if (down >= 0 && up < n)
      upward = dp_compare_pad_relations(relations[static_cast<size_t>(down)], relations[static_cast<size_t>(up)]) > 0;
    dp_walk_step s;
    s.position = upward ? up : down;
    if (steps.empty()) {
      // The first member has no joined neighbour, so its place in the row decides: 1 at position
      // 0, 2 at the last, 0 between. A lone member gets 1.
      s.hug_side = s.position == 0 ? 1 : s.position == n - 1 ? 2 : 0;
    } else {
      s.hug_side = upward ? 1 : 2;
      // The neighbour on the side the walk came from, when it was joined.
      const int from = upward ? s.position - 1 : s.position + 1;
      // up starts one above down, so the positions taken stay one unbroken block and every step
      // after the first finds its neighbour here.
      for (const dp_walk_step& t : steps)
        if (t.position == from) s.neighbour = from;
    }
    steps.push_back(s);
    if (upward) ++up;
    else --down;
  }
  return steps;
}

bool dp_pads_run_reversed(const box_typ& a_pad, const box_typ& b_pad, const box_typ& a_all, const box_typ& b_all,
                          int direction) {
  if (direction < DIR_N || direction > DIR_W) return false;
  const bool meet = a_all.xlo <= b_all.xhi && b_all.xlo <= a_all.xhi && a_all.ylo <= b_all.yhi && b_all.ylo <= a_all.yhi;
  if (meet) return false;
  const bool vertical = direction == DIR_N || direction == DIR_S;
  const auto across = [vertical](const box_typ& p, const box_typ& q) {
    return vertical ? p.xlo <= q.xhi && q.xlo <= p.xhi : p.ylo <= q.yhi && q.ylo <= p.yhi;
  };
  const int64_t a_span = vertical ? int64_t{a_all.xhi} - a_all.xlo : int64_t{a_all.yhi} - a_all.ylo;
  const int64_t b_span = vertical ? int64_t{b_all.xhi} - b_all.xlo : int64_t{b_all.yhi} - b_all.ylo;
  const bool a_over_b = across(a_pad, b_all), b_over_a = across(b_pad, a_all);
  // When both pads or neither face the other's whole box, b merely has to be the narrower.
  if (a_over_b == b_over_a) return b_span < a_span;
  // When only a's pad faces the other box, b must be clearly narrower. The division comes first,
  // so a span of 105 gives 90: b at 89 passes and at 90 does not. When only b's pad does, the
  // answer is false.
  return a_over_b && b_span < a_span / 10 * 9;
}

bool dp_trim_against_neighbour(int32_t ix, int32_t iy, int32_t* ex, int32_t* ey, int32_t half, int32_t gap,
                               const std::vector<dp_neighbour_shape>& neighbour) {
  const int dir = point_pair_direction(ix, iy, *ex, *ey);
  if (dir < DIR_N || dir > DIR_W) return false;
  const int opposite = dir == DIR_N ? DIR_S : dir == DIR_S ? DIR_N : dir == DIR_E ? DIR_W : DIR_E;
  // A shape exactly the gap away is clear: with gap 10, one at distance 10 is passed over and one
  // at distance 9 is not.
  const int64_t grow = std::max<int64_t>(int64_t{gap} - 1, 0);
  bool moved = false;
  for (const dp_neighbour_shape& s : neighbour) {
    if (s.dir == dir || s.dir == opposite) continue;
    // Worked out anew for each shape, as an earlier one may have pulled the end back; later shapes
    // are tested against the shortened segment.
    const int64_t xlo = int64_t{std::min(ix, *ex)} - half, xhi = int64_t{std::max(ix, *ex)} + half;
    const int64_t ylo = int64_t{std::min(iy, *ey)} - half, yhi = int64_t{std::max(iy, *ey)} + half;
    if (s.box.xhi + grow < xlo || s.box.xlo - grow > xhi || s.box.yhi + grow < ylo || s.box.ylo - grow > yhi) continue;
    // Going North from y = 0 to 100 with half 5, a shape whose box begins at y = 80 puts the end
    // at 74, so half a width past it reaches 79. The limit at the start lets the segment shrink to
    // a point but not turn round.
    const int64_t back = int64_t{half} + 1;
    int64_t v = 0;
    switch (dir) {
      case DIR_N: v = std::max<int64_t>(s.box.ylo - back, iy); break;
      case DIR_S: v = std::min<int64_t>(s.box.yhi + back, iy); break;
      case DIR_E: v = std::max<int64_t>(s.box.xlo - back, ix); break;
      default: v = std::min<int64_t>(s.box.xhi + back, ix); break;
    }
    int32_t* const along = dir == DIR_N || dir == DIR_S ? ey : ex;
    // Only ever back toward the segment's start.
    const bool back_toward = dir == DIR_N || dir == DIR_E ? v < *along : v > *along;
    if (!back_toward) continue;
    *along = static_cast<int32_t>(v);
    moved = true;
  }
  return moved;
}

namespace {

// The side of the point against the edge's line looking from its from end
// to its to end: 1 left, -1 right, 0 on it.
int side_of(int32_t x, int32_t y, const dp_term_edge& e) { return orientation_sign(x, y, e.x1, e.y1, e.x2, e.y2); }

// Counts over the whole run, so at most ten messages are printed; the result 0, for no order, does
// not depend on tracing.
int unorderable_reports = 0;

int report_edge_overlap() {
  if (trace_output_on && unorderable_reports < 10) {
    ++unorderable_reports;
    out_printf("## dp_cmpTermEdges: A fat via overlapping another fat via or a fat pin\n");
  }
  return 0;
}

}  // namespace

int dp_cmpTermEdges(const dp_term_edge& a, const dp_term_edge& b) {
  // Two edges going up at x = 0 (a) and x = 5 (b) give a1 = a2 = 1 and b1 = b2 = -1, so the result
  // is -1 and a goes first.
  const int a1 = side_of(a.x1, a.y1, b), a2 = side_of(a.x2, a.y2, b);
  const int b1 = side_of(b.x1, b.y1, a), b2 = side_of(b.x2, b.y2, a);
  // a wholly right of b goes after it, provided b does not reach over to
  // a's right too; and the same the other way round.
  if (a1 < 0 && a2 < 0) return b1 < 0 || b2 < 0 ? report_edge_overlap() : 1;
  if (a1 > 0 && a2 > 0) return b1 > 0 || b2 > 0 ? report_edge_overlap() : -1;
  // a meets b's line: b's side of a decides.
  if (b1 < 0 && b2 < 0) return -1;
  // Here b touches a's line and has nothing to the left of it, so the side of a's first end
  // settles the order.
  if (b1 <= 0 && b2 <= 0) return a1 < 0 ? 1 : -1;
  return 1;
}

std::vector<dp_term_edge> dp_sort_term_edges(std::vector<dp_term_edge> edges, bool* unordered) {
  // Insertion: the comparison orders some pairs only, so no order over all
  // of them is assumed.
  bool any = false;
  for (size_t i = 1; i < edges.size(); ++i)
    for (size_t j = i; j > 0; --j) {
      const int c = dp_cmpTermEdges(edges[j - 1], edges[j]);
      any = any || c == 0;
      // A result of 0 stops the edge as well, so it is not carried past one it cannot be ordered
      // against.
      if (c <= 0) break;
      std::swap(edges[j - 1], edges[j]);
    }
  // Tells only of the pairs the insertion compared, not of every pair.
  if (unordered) *unordered = any;
  return edges;
}

int dp_dominant_direction(const std::vector<dp_term_edge>& edges) {
  int up = 0, down = 0, right = 0, left = 0;
  int64_t up_sum = 0, down_sum = 0, right_sum = 0, left_sum = 0;
  // Both boxes start inside out, so the first point united sets all four sides.
  box_typ from{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, to = from;
  const auto unite = [](box_typ* b, int32_t x, int32_t y) {
    *b = {std::min(b->xlo, x), std::min(b->ylo, y), std::max(b->xhi, x), std::max(b->yhi, y)};
  };
  for (const dp_term_edge& e : edges) {
    const int64_t dy = int64_t{e.y2} - e.y1, dx = int64_t{e.x2} - e.x1;
    // A diagonal edge counts on both axes.
    if (dy > 0) ++up, up_sum += dy;
    if (dy < 0) ++down, down_sum -= dy;
    if (dx > 0) ++right, right_sum += dx;
    if (dx < 0) ++left, left_sum -= dx;
    unite(&from, e.x1, e.y1);
    unite(&to, e.x2, e.y2);
  }
  // Opposite edges cancel: one up and one down leave no vertical direction. With neither axis
  // left, as for an empty list, the answer is North.
  const int vertical = down < up ? DIR_N : down > up ? DIR_S : 0;
  const int horizontal = left < right ? DIR_E : left > right ? DIR_W : 0;
  if (!vertical || !horizontal) return vertical ? vertical : horizontal ? horizontal : DIR_N;
  const int v_count = std::max(up, down), h_count = std::max(right, left);
  if (v_count != h_count) return v_count > h_count ? vertical : horizontal;
  int64_t v_sum = vertical == DIR_N ? up_sum : down_sum, h_sum = horizontal == DIR_E ? right_sum : left_sum;
  const bool v_overlap = from.xlo <= to.xhi && to.xlo <= from.xhi;
  const bool h_overlap = from.ylo <= to.yhi && to.ylo <= from.yhi;
  // Starts and ends that share an x range but no y range lie above one another, so the sideways
  // sum is dropped. Edges (0, 0) to (60, 50) and (100, 0) to (160, 50) sum to 120 across and 100
  // up, yet the result is North.
  if (v_overlap && !h_overlap) h_sum = 0;
  if (h_overlap && !v_overlap) v_sum = 0;
  return v_sum > h_sum ? vertical : horizontal;
}
