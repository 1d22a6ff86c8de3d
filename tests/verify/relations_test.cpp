/*
 * Checks selection by relation against a second reckoning on unit cells. Random rectangles are
 * merged into two layers, and one rule is answered twice: by select_related on the polygons and by
 * grid_select on their cells, which splits the layers into figures, relates them pair by pair and
 * applies nets, limit and exclusion. The answers are compared as cell sets, so the order of
 * figures or of their corners does not matter. A second test fixes touching and shared sides by
 * hand, with a 45-degree side that whole cells cannot show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "check_oracle.h"
#include "verify/antenna.h"
#include "verify/relations.h"

namespace {

using verify::layer;
using verify::relation;

using check_oracle::rect;

// The test's own reckoning: figures as sets of unit cells of a small grid,
// a figure being the cells that join side by side.
constexpr int kRelGrid = 40;
using rel_cells = std::vector<bool>;

// Tests each cell at its centre. Doubling the coordinates makes the centre a whole point that no
// axis-parallel side passes through: a ring from 3 to 5 becomes 6 to 10, and cell 3 is probed at
// 7. Whatever lies outside 0 to kRelGrid is dropped.
rel_cells rel_cells_of(const layer& l) {
  rel_cells c(kRelGrid * kRelGrid, false);
  for (const sla_ring& f : l.figures) {
    std::vector<sla_point> doubled;
    for (const sla_point& p : f) doubled.push_back({2 * p.x, 2 * p.y});
    for (int x = 0; x < kRelGrid; ++x)
      for (int y = 0; y < kRelGrid; ++y)
        if (pointInPolygon({2 * x + 1, 2 * y + 1}, int(doubled.size()), doubled.data()) == 1)
          c[x * kRelGrid + y] = true;
  }
  return c;
}

struct grid_figure {
  std::vector<int> cells;  // x * kRelGrid + y
  int min_x = kRelGrid;
};

// Flood fill with its own stack. Steps go to the four side neighbours only, so cells that meet at
// a corner become separate figures; cell (3, 4) is index 124.
std::vector<grid_figure> rel_components(const rel_cells& in) {
  std::vector<int> seen(in.size(), 0);
  std::vector<grid_figure> out;
  for (int start = 0; start < int(in.size()); ++start) {
    if (!in[size_t(start)] || seen[size_t(start)]) continue;
    grid_figure f;
    std::vector<int> todo{start};
    seen[size_t(start)] = 1;
    while (!todo.empty()) {
      const int c = todo.back();
      todo.pop_back();
      f.cells.push_back(c);
      f.min_x = std::min(f.min_x, c / kRelGrid);
      const int x = c / kRelGrid, y = c % kRelGrid;
      const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= kRelGrid || n[1] >= kRelGrid) continue;
        const int d = n[0] * kRelGrid + n[1];
        // Marking on push, not on pop, keeps a cell from appearing twice in cells.
        if (in[size_t(d)] && !seen[size_t(d)]) seen[size_t(d)] = 1, todo.push_back(d);
      }
    }
    out.push_back(std::move(f));
  }
  return out;
}

rel_cells rel_mask(const grid_figure& f) {
  rel_cells m(kRelGrid * kRelGrid, false);
  for (int c : f.cells) m[size_t(c)] = true;
  return m;
}

// Pair relations by cells: a unit side with a on one side and b on the
// other (butting) or both on one side and neither on the other (coincident).
struct rel_pair {
  bool overlap = false, encloses = false, butt = false, coin = false, touch = false;
};
rel_pair grid_pair(const grid_figure& fa, const rel_cells& a, const grid_figure& fb, const rel_cells& b) {
  rel_pair p;
  p.encloses = std::all_of(fb.cells.begin(), fb.cells.end(), [&](int c) { return a[size_t(c)]; });
  for (int c : fa.cells) {
    const int x = c / kRelGrid, y = c % kRelGrid;
    if (b[size_t(c)]) p.overlap = true;
    for (int i = std::max(0, x - 1); i <= std::min(kRelGrid - 1, x + 1); ++i)
      for (int j = std::max(0, y - 1); j <= std::min(kRelGrid - 1, y + 1); ++j)
        if (b[size_t(i * kRelGrid + j)]) p.touch = true;
    const int sides[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
    for (const auto& s : sides) {
      const bool in = s[0] >= 0 && s[1] >= 0 && s[0] < kRelGrid && s[1] < kRelGrid;
      const int d = s[0] * kRelGrid + s[1];
      // A place off the grid counts as empty for both figures; testing in first also keeps d,
      // which may be negative, from being used as an index.
      const bool a_there = in && a[size_t(d)], b_there = in && b[size_t(d)];
      // With a in columns 0 and 1, b in columns 2 and 3 butts: column 1 is a's alone and column 2
      // is b's alone. With b in column 1 only, column 1 is in both and column 2 in neither, which
      // is coincident.
      if (!b[size_t(c)] && b_there && !a_there) p.butt = true;
      if (b[size_t(c)] && !a_there && !b_there) p.coin = true;
    }
  }
  p.encloses = p.encloses && p.overlap;
  return p;
}

// A bound that is not set passes every count. An exclusive lower bound of 1 refuses 1 and takes 2;
// an inclusive one takes both.
bool grid_in_range(const verify::range& r, int n) {
  if (r.has_lower && (r.lower_inclusive ? n < r.lower : n <= r.lower)) return false;
  if (r.has_upper && (r.upper_inclusive ? n > r.upper : n >= r.upper)) return false;
  return true;
}

rel_cells grid_select(const rel_cells& ga, const rel_cells& gb, const verify::relation_rule& rule) {
  const std::vector<grid_figure> fa = rel_components(ga), fb = rel_components(gb);
  rel_cells out(ga.size(), false);
  for (const grid_figure& f : fa) {
    const rel_cells m = rel_mask(f);
    const int net = f.min_x % 3;
    rel_cells others(ga.size(), false);
    int count = 0, overlapping = 0;
    bool any_over = false, any_butt = false, any_touch = false;
    for (const grid_figure& g : fb) {
      const int other = g.min_x % 3;
      // A figure skipped here also stays out of others, so cover by a figure of the wrong net does
      // not make f inside.
      if (rule.nets == verify::net_condition::same_net && other != net) continue;
      if (rule.nets == verify::net_condition::diff_net && other == net) continue;
      const rel_cells mg = rel_mask(g);
      const rel_pair p = grid_pair(f, m, g, mg);
      for (int c : g.cells) others[size_t(c)] = true;
      any_over |= p.overlap, any_butt |= p.butt, any_touch |= p.touch;
      overlapping += p.overlap;
      switch (rule.rel) {
        case relation::enclose: count += p.encloses; break;
        case relation::butting:
        case relation::butt_only: count += p.butt; break;
        case relation::coincident:
        case relation::coin_only: count += p.coin; break;
        case relation::overlap: count += p.overlap; break;
        case relation::butt_or_coin: count += p.butt || p.coin; break;
        case relation::butt_or_over: count += p.butt || p.overlap; break;
        default: break;
      }
    }
    bool inside = true;
    // With no partner left, others is empty: f is not inside, while outside and avoiding hold.
    for (int c : f.cells) inside = inside && others[size_t(c)];
    bool selected = false;
    switch (rule.rel) {
      case relation::inside: selected = inside; break;
      case relation::outside: selected = !any_over; break;
      case relation::avoiding: selected = !any_touch; break;
      // The loop above adds nothing to count for straddle, so the limit is given the number of
      // figures overlapped.
      case relation::straddle: selected = overlapping > 0 && !inside, count = overlapping; break;
      case relation::butt_only: selected = count > 0 && !any_over; break;
      case relation::coin_only: selected = count > 0 && !any_butt; break;
      default: selected = count > 0; break;
    }
    const bool counted = rule.rel != relation::inside && rule.rel != relation::outside &&
                         rule.rel != relation::avoiding;
    // The limit only thins out figures already selected, so a count of 0 never gets in through
    // keep being false. With keep false, a count of 1 against a range from 2 up stays selected.
    if (selected && rule.has_limit && counted) selected = grid_in_range(rule.limit, count) == rule.keep;
    // Exclusion comes last, so a figure turned away by the limit is among those an exclusive rule
    // returns.
    if (selected != rule.exclusive)
      for (int c : f.cells) out[size_t(c)] = true;
  }
  return out;
}

TEST(Relations, EachRelationMatchesTheUnitGrid) {
  const relation all[] = {relation::inside,       relation::outside,      relation::avoiding,
                          relation::straddle,     relation::enclose,      relation::butting,
                          relation::coincident,   relation::overlap,      relation::butt_or_coin,
                          relation::butt_or_over, relation::butt_only,    relation::coin_only};
  for (unsigned seed = 1; seed <= 240; ++seed) {
    std::mt19937 rng(seed);
    // Rectangles on a coarse lattice: they butt, share sides, nest and
    // overlap often; a layer is their union.
    auto some_rects = [&](int n) {
      std::vector<sla_ring> rs;
      for (int i = 0; i < n; ++i) {
        // Corners are odd, from 1 to 31, and sides are 2, 4 or 6 long, so the far edge reaches 37
        // at most and stays inside the grid.
        const int x = 1 + int(rng() % 16) * 2, y = 1 + int(rng() % 16) * 2;
        rs.push_back(rect(x, y, std::min(kRelGrid - 1, x + 2 * (1 + int(rng() % 3))),
                          std::min(kRelGrid - 1, y + 2 * (1 + int(rng() % 3)))));
      }
      return rs;
    };
    const layer a = verify::merge(some_rects(3 + int(rng() % 8)));
    const layer b = verify::merge(some_rects(3 + int(rng() % 8)));
    verify::relation_rule rule;
    rule.rel = all[seed % 12];
    rule.exclusive = rng() % 5 == 0;
    switch (rng() % 4) {
      case 1: rule.nets = verify::net_condition::same_net; break;
      case 2: rule.nets = verify::net_condition::diff_net; break;
      default: break;
    }
    if (rng() % 3 == 0) {
      rule.has_limit = true, rule.keep = rng() % 2 == 0;
      const int k = 1 + int(rng() % 2);
      switch (rng() % 3) {
        case 0: rule.limit.has_lower = true, rule.limit.lower = k; break;
        case 1: rule.limit.has_upper = true, rule.limit.upper_inclusive = true, rule.limit.upper = k; break;
        default:
          rule.limit.has_lower = rule.limit.lower_inclusive = true, rule.limit.lower = 1;
          rule.limit.has_upper = true, rule.limit.upper = 1 + k;
      }
    }
    if (rule.nets != verify::net_condition::none) {
      // One net per figure, in the order of the layer's figures. The value must equal the min_x %
      // 3 of grid_select, or the two reckonings would judge different nets; a left edge at 7 is
      // net 1 in both.
      for (const sla_ring& f : a.figures) rule.nets_a.push_back(verify::bounds(f).x1 % 3);
      for (const sla_ring& f : b.figures) rule.nets_b.push_back(verify::bounds(f).x1 % 3);
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + " relation " + std::to_string(int(rule.rel)));
    EXPECT_EQ(rel_cells_of(verify::select_related(a, b, rule)),
              grid_select(rel_cells_of(a), rel_cells_of(b), rule));
  }
}

TEST(Relations, PairsOfFiguresThatTouch) {
  // Corner to corner touches; a side's stretch butts; apart by one avoids.
  const sla_ring square = rect(0, 0, 2, 2);
  EXPECT_TRUE(verify::figures_touch(square, rect(2, 2, 4, 4)));
  EXPECT_TRUE(verify::figures_touch(square, rect(2, 1, 4, 3)));
  EXPECT_FALSE(verify::figures_touch(square, rect(3, 0, 4, 2)));
  EXPECT_TRUE(verify::figures_touch(square, rect(-1, -1, 5, 5)));  // around it
  // The result tells the kind of sharing, not its length: 1 from opposite sides, 2 from the same
  // side, 0 for a mere corner. The diagonal below spans 4 by 4 and still gives 1.
  EXPECT_EQ(verify::shared_boundary(square, rect(2, 1, 4, 3)), 1);
  EXPECT_EQ(verify::shared_boundary(square, rect(0, 0, 1, 1)), 2);
  EXPECT_EQ(verify::shared_boundary(square, rect(2, 2, 4, 4)), 0);
  // A 45-degree side shared from both sides butts.
  const sla_ring lower{{0, 0}, {4, 0}, {4, 4}};
  const sla_ring upper{{0, 0}, {4, 4}, {0, 4}};
  EXPECT_EQ(verify::shared_boundary(lower, upper), 1);
  EXPECT_FALSE(verify::figures_overlap(lower, upper));
}

}  // namespace
