#include "route/pairs/member_order.h"

#include <algorithm>
#include <cstdlib>

#include "geometry/shape.h"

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
  relation->side = 0;
  if (direction < DIR_N || direction > DIR_W) return;
  const bool vertical = direction == DIR_N || direction == DIR_S;
  // Across the direction: x for North and South, y for East and West.
  const int64_t alo = vertical ? a.xlo : a.ylo, ahi = vertical ? a.xhi : a.yhi;
  const int64_t blo = vertical ? b.xlo : b.ylo, bhi = vertical ? b.xhi : b.yhi;
  const int64_t along_alo = vertical ? a.ylo : a.xlo, along_ahi = vertical ? a.yhi : a.xhi;
  const int64_t along_blo = vertical ? b.ylo : b.xlo, along_bhi = vertical ? b.yhi : b.xhi;
  const int low = low_side(direction);
  if (bhi < alo || blo > ahi) {
    relation->overlap = 0;
    relation->gap = bhi < alo ? alo - bhi : blo - ahi;
    relation->side = bhi < alo ? low : -low;
  } else {
    relation->gap = 0;
    relation->overlap = std::min(ahi, bhi) - std::max(alo, blo);
    if (blo <= alo && bhi < ahi) relation->side = low;
    else if (bhi >= ahi && blo > alo) relation->side = -low;
  }
  relation->along = along_bhi < along_alo   ? along_alo - along_bhi
                    : along_blo > along_ahi ? along_blo - along_ahi
                                            : 0;
}

int dp_compare_pad_relations(const dp_pad_relation& a, const dp_pad_relation& b) {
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
    const bool vertical = d == DIR_N || d == DIR_S;
    const int64_t across = vertical ? int64_t{lx} - px : int64_t{ly} - py;
    r.gap = std::llabs(across);
    r.along = vertical ? std::llabs(int64_t{ly} - py) : std::llabs(int64_t{lx} - px);
    r.overlap = 0;
    // A point off the end's line lies on the side a box there would.
    r.side = across == 0 ? 0 : (across < 0 ? low_side(d) : -low_side(d));
  }
  if (perpendicular(d, end_dir)) {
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

std::vector<dp_walk_step> dp_member_walk(const std::vector<dp_pad_relation>& relations) {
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
  if (all_sides(-1)) {
    e = 0, up = 0;
  } else if (all_sides(1)) {
    e = n - 1, down = n - 1;
  } else {
    int change = -1;
    int64_t widest = 0;
    for (int k = 1; k < n; ++k) {
      const dp_pad_relation& lo = relations[static_cast<size_t>(k - 1)];
      const dp_pad_relation& hi = relations[static_cast<size_t>(k)];
      if (lo.side == hi.side) continue;
      const int64_t sum = lo.gap + hi.gap;
      if (change < 0 || sum > widest) change = k, widest = sum;
    }
    if (change < 0 || widest <= 0) {
      down = e, up = e + 1;
    } else {
      const bool lower_better = dp_compare_pad_relations(relations[static_cast<size_t>(change - 1)],
                                                         relations[static_cast<size_t>(change)]) < 0;
      e = lower_better ? change - 1 : change;
      down = change - 1, up = change;
    }
  }
  (void)e;
  while (down >= 0 || up < n) {
    bool upward = down < 0;
    if (down >= 0 && up < n)
      upward = dp_compare_pad_relations(relations[static_cast<size_t>(down)], relations[static_cast<size_t>(up)]) > 0;
    dp_walk_step s;
    s.position = upward ? up : down;
    if (steps.empty()) {
      s.hug_side = s.position == 0 ? 1 : s.position == n - 1 ? 2 : 0;
    } else {
      s.hug_side = upward ? 1 : 2;
      // The neighbour on the side the walk came from, when it was joined.
      const int from = upward ? s.position - 1 : s.position + 1;
      for (const dp_walk_step& t : steps)
        if (t.position == from) s.neighbour = from;
    }
    steps.push_back(s);
    if (upward) ++up;
    else --down;
  }
  return steps;
}
