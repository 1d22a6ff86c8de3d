#include "ic/devplace/min_cut.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ic/devplace/controls.h"
#include "ic/devplace/global_place.h"
#include "runtime/units.h"

namespace {

constexpr double kImpossible = 1.0e99;

struct half_centres {
  double ax, ay, bx, by;  // the middles of the two halves of the fence
  double pin_margin;
};

bool cuttable(const dlp_comp& c) { return !c.fixed && !c.locked && c.movable >= 0; }

// Where an outside terminal pulls: a fixed pin where it stands, a pin of a
// movable in another fence at that fence's centre.
void terminal_point(const dlp_design& d, const dlp_pin& p, double* x, double* y) {
  const dlp_comp& c = d.comps[static_cast<size_t>(p.comp)];
  if (!c.fixed && !c.locked && c.fence) {
    *x = c.fence->cx, *y = c.fence->cy;
    return;
  }
  *x = static_cast<double>(c.x) + p.ox;
  *y = static_cast<double>(c.y) + p.oy;
}

// 0 when the terminal lies on the component's side, 1 when well beyond the
// other half's middle, 0.5 in between.
double terminal_weight(const half_centres& h, double tx, double ty, bool on_a) {
  const double a = std::fabs(tx - h.ax) + std::fabs(ty - h.ay);
  const double b = std::fabs(tx - h.bx) + std::fabs(ty - h.by);
  const double own = on_a ? a : b, other = on_a ? b : a;
  if (own <= other) return 0.0;
  return other < own - h.pin_margin ? 1.0 : 0.5;
}

double area_weight(const dlp_design& d, const dlp_active_area& a) {
  const dlp_segment& s = d.window.segments[static_cast<size_t>(a.segment)];
  return s.direction == 0 ? static_cast<double>(a.box.xhi) - a.box.xlo : static_cast<double>(a.box.yhi) - a.box.ylo;
}

// The weight of an area that lies below the line at u across direction dir
// (0: a vertical line at x = u).
double weight_below(const dlp_design& d, const dlp_active_area& a, int64_t u, int dir) {
  const dlp_segment& s = d.window.segments[static_cast<size_t>(a.segment)];
  const int64_t lo = dir == 0 ? a.box.xlo : a.box.ylo, hi = dir == 0 ? a.box.xhi : a.box.yhi;
  if (s.direction == dir) {
    // The line crosses the area's length: the part below it counts.
    return static_cast<double>(std::clamp<int64_t>(u, lo, hi) - lo);
  }
  return (lo + hi) / 2 < u ? area_weight(d, a) : 0.0;
}

struct try_result {
  double objective = kImpossible;
  int direction = 0;
  int64_t line = 0;
  double cut = 0;  // the crossings at the chosen position
  std::vector<char> on_a;  // by position in the fence's movable list
};

// The cut of the fence along one direction: the sweep over the movables'
// solved positions, then the line that gives side A its share of the rows.
try_result try_direction(dlp_design& d, dlp_fence& f, const std::vector<int>& movables, int dir) {
  try_result r;
  r.direction = dir;
  const size_t n = movables.size();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const dlp_comp& ca = d.comps[static_cast<size_t>(movables[a])];
    const dlp_comp& cb = d.comps[static_cast<size_t>(movables[b])];
    return dir == 0 ? std::pair{ca.cx, ca.cy} < std::pair{cb.cx, cb.cy} : std::pair{ca.cy, ca.cx} < std::pair{cb.cy, cb.cx};
  });
  half_centres h{};
  if (dir == 0) {
    h = {(static_cast<double>(f.box.xlo) + f.cx) / 2, static_cast<double>(f.cy), (static_cast<double>(f.cx) + f.box.xhi) / 2,
         static_cast<double>(f.cy), (static_cast<double>(f.box.xhi) - f.box.xlo) / 4};
  } else {
    h = {static_cast<double>(f.cx), (static_cast<double>(f.box.ylo) + f.cy) / 2, static_cast<double>(f.cx),
         (static_cast<double>(f.cy) + f.box.yhi) / 2, (static_cast<double>(f.box.yhi) - f.box.ylo) / 4};
  }
  // Per movable: its extent and its pulls to outside terminals on either
  // side; per net: its cut weight and how many of its fence pins lie on
  // each side.
  std::vector<int>& slot = d.comp_mark;
  for (size_t i = 0; i < n; ++i) slot[static_cast<size_t>(movables[i])] = static_cast<int>(i);
  // The nets the fence's movables lie on, by a local index.
  std::vector<int> nets;
  for (int ci : movables)
    for (int ni : d.comp_nets[static_cast<size_t>(ci)])
      if (d.net_mark[static_cast<size_t>(ni)] < 0) {
        d.net_mark[static_cast<size_t>(ni)] = static_cast<int>(nets.size());
        nets.push_back(ni);
      }
  std::vector<double> extent(n), ext_a(n, 0.0), ext_b(n, 0.0);
  for (size_t i = 0; i < n; ++i) extent[i] = dlp_gp_extent_along_rows(d, d.comps[static_cast<size_t>(movables[i])]);
  const int code = dlp_control_int("gp_mincut_cost");
  std::vector<double> cut_weight(nets.size(), 0.0);
  std::vector<std::vector<int>> pins_of(n);  // local net indexes, one per pin
  for (size_t li = 0; li < nets.size(); ++li) {
    const dlp_net& net = d.nets[static_cast<size_t>(nets[li])];
    int inside = 0;
    for (const dlp_pin& p : net.pins)
      if (p.representative && slot[static_cast<size_t>(p.comp)] >= 0) ++inside;
    if (inside >= 2) {
      const double w = net.weight;
      if (code == 0) cut_weight[li] = w * 2.0 / inside;
      else if (code == 1)
        cut_weight[li] = w * 4.0 / (static_cast<double>(inside) * (inside - 1)) *
                         (inside > 9 ? 1.0 : (std::pow(2.0, inside) - 2.0) / std::pow(2.0, inside));
      else cut_weight[li] = w * 8.0 / (static_cast<double>(inside) * inside * inside);
    }
    for (size_t pi = 0; pi < net.pins.size(); ++pi) {
      const dlp_pin& p = net.pins[pi];
      const int s = slot[static_cast<size_t>(p.comp)];
      if (s < 0) continue;
      pins_of[static_cast<size_t>(s)].push_back(static_cast<int>(li));
      // Outside terminals joined to this pin by a tree edge pull it.
      auto pull = [&](const dlp_pin& q) {
        if (q.comp == p.comp || slot[static_cast<size_t>(q.comp)] >= 0) return;
        double tx = 0, ty = 0;
        terminal_point(d, q, &tx, &ty);
        ext_a[static_cast<size_t>(s)] += terminal_weight(h, tx, ty, true) * net.weight;
        ext_b[static_cast<size_t>(s)] += terminal_weight(h, tx, ty, false) * net.weight;
      };
      if (p.mst_parent >= 0) pull(net.pins[static_cast<size_t>(p.mst_parent)]);
      for (size_t qi = 0; qi < net.pins.size(); ++qi)
        if (net.pins[qi].mst_parent == static_cast<int>(pi)) pull(net.pins[qi]);
    }
  }
  for (int ci : movables) slot[static_cast<size_t>(ci)] = -1;
  for (int ni : nets) d.net_mark[static_cast<size_t>(ni)] = -1;
  // Every movable starts on side B.
  std::vector<int> count_a(nets.size(), 0), count_b(nets.size(), 0);
  double a = 0, b = 0, c = 0;
  for (size_t i = 0; i < n; ++i) {
    b += extent[i];
    c += ext_b[i];
    for (int ni : pins_of[i]) ++count_b[static_cast<size_t>(ni)];
  }
  double best = kImpossible, best_cut = 0;
  size_t best_at = n;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = order[k];
    a += extent[i];
    b -= extent[i];
    c += ext_a[i] - ext_b[i];
    for (int ni : pins_of[i]) {
      const size_t u = static_cast<size_t>(ni);
      // The pairs across the cut change by this pin's side.
      c += cut_weight[u] * ((count_b[u] - 1) - count_a[u]);
      --count_b[u];
      ++count_a[u];
    }
    const double obj = dlp_mc_objective(a, b, c);
    if (obj < best) best = obj, best_cut = c, best_at = k;
  }
  if (best_at == n) return r;
  r.on_a.assign(n, 0);
  double size_a = 0, size_b = 0;
  for (size_t k = 0; k < n; ++k) {
    r.on_a[order[k]] = k <= best_at;
    (k <= best_at ? size_a : size_b) += extent[order[k]];
  }
  r.objective = best;
  r.cut = best_cut;
  // The line that leaves side A its share of the fence's rows.
  double total = 0;
  for (const dlp_active_area& area : f.areas) total += area_weight(d, area);
  const double target = size_a + size_b > 0 ? total * size_a / (size_a + size_b) : 0;
  const int64_t units = static_cast<int64_t>(current_resolution());
  int64_t pitch = dlp_control_int(dir == 0 ? "x_place_grid" : "y_place_grid");
  if (pitch <= 0) pitch = std::max<int64_t>(1, units / 10);
  const int64_t flo = dir == 0 ? f.box.xlo : f.box.ylo, fhi = dir == 0 ? f.box.xhi : f.box.yhi;
  if (f.areas.size() == 1 && d.window.segments[static_cast<size_t>(f.areas.front().segment)].direction == dir) {
    const dlp_active_area& only = f.areas.front();
    const int64_t lo = dir == 0 ? only.box.xlo : only.box.ylo, hi = dir == 0 ? only.box.xhi : only.box.yhi;
    const double share = total > 0 ? target / total : 0.5;
    r.line = lo + pitch * static_cast<int64_t>(std::trunc((hi - lo) * share / pitch));
    return r;
  }
  double width_sum = 0, count = 0;
  for (int ci : movables) {
    const dlp_comp& m = d.comps[static_cast<size_t>(ci)];
    width_sum += dir == 0 ? static_cast<double>(m.master.xhi) - m.master.xlo : static_cast<double>(m.master.yhi) - m.master.ylo;
    ++count;
  }
  const int64_t margin = static_cast<int64_t>(count > 0 ? width_sum / count / 4 : 0);
  int64_t lo = flo + margin, hi = fhi - margin;
  int64_t best_line = lo;
  double best_diff = -1;
  while (hi >= lo) {
    const int64_t u = (lo + hi) / 2;
    double w = 0;
    for (const dlp_active_area& area : f.areas) w += weight_below(d, area, u, dir);
    const double diff = std::fabs(w - target);
    if ((best_diff < 0 || diff < best_diff) && w > 0 && w < total) best_diff = diff, best_line = u;
    if (diff < static_cast<double>(units)) break;
    if (w < target) lo = u + pitch;
    else hi = u - pitch;
  }
  r.line = best_line;
  return r;
}

// The two children of a fence cut at the line: each area whole on its side,
// a row crossed along its length split at the line, one crossed across its
// width given to the side of its middle.
bool split_areas(const dlp_design& d, const dlp_fence& f, int dir, int64_t line, dlp_fence& low, dlp_fence& high) {
  auto add = [](dlp_fence& to, const dlp_active_area& a) {
    to.areas.push_back(a);
    to.box = {std::min(to.box.xlo, a.box.xlo), std::min(to.box.ylo, a.box.ylo), std::max(to.box.xhi, a.box.xhi),
              std::max(to.box.yhi, a.box.yhi)};
  };
  const auto at = static_cast<int32_t>(line);
  for (const dlp_active_area& a : f.areas) {
    const int64_t lo = dir == 0 ? a.box.xlo : a.box.ylo, hi = dir == 0 ? a.box.xhi : a.box.yhi;
    if (hi <= line) {
      add(low, a);
    } else if (lo >= line) {
      add(high, a);
    } else if (d.window.segments[static_cast<size_t>(a.segment)].direction == dir) {
      dlp_active_area below = a, above = a;
      (dir == 0 ? below.box.xhi : below.box.yhi) = at;
      (dir == 0 ? above.box.xlo : above.box.ylo) = at;
      add(low, below);
      add(high, above);
    } else {
      add((lo + hi) / 2 < line ? low : high, a);
    }
  }
  return !low.areas.empty() && !high.areas.empty();
}

int choose_direction(const dlp_design& d, const dlp_fence& f) {
  if (f.areas.size() == 1) return d.window.segments[static_cast<size_t>(f.areas.front().segment)].direction;
  if (f.areas.size() <= 4) return 2;
  const double w = static_cast<double>(f.box.xhi) - f.box.xlo;
  const double r = w > 0 ? (static_cast<double>(f.box.yhi) - f.box.ylo) / w : 2.0;
  if (r < 0.7072135785007072) return 0;
  if (r > 1.414) return 1;
  return 2;
}

// Whether the fence was split.
bool partition_fence(dlp_design& d, dlp_fence& f) {
  std::vector<int> movables;
  for (int ci : f.comps)
    if (cuttable(d.comps[static_cast<size_t>(ci)])) movables.push_back(ci);
  if (movables.size() <= 1) return false;
  const int direction = choose_direction(d, f);
  try_result best;
  if (direction == 0 || direction == 2) best = try_direction(d, f, movables, 0);
  if (direction == 1 || direction == 2 || best.objective >= kImpossible) {
    try_result other = try_direction(d, f, movables, 1);
    if (other.objective < best.objective) best = std::move(other);
  }
  if (direction == 1 && best.objective >= kImpossible) best = try_direction(d, f, movables, 0);
  if (best.objective >= kImpossible) return false;
  auto low = std::make_unique<dlp_fence>();
  auto high = std::make_unique<dlp_fence>();
  if (!split_areas(d, f, best.direction, best.line, *low, *high)) {
    f.flags |= dlp_fence_flags::kNoCut;
    return false;
  }
  std::vector<char> side_a(d.comps.size(), 0);
  for (size_t i = 0; i < movables.size(); ++i) side_a[static_cast<size_t>(movables[i])] = best.on_a[i];
  for (dlp_fence* child : {low.get(), high.get()}) {
    child->parent = &f;
    child->alignment = f.alignment;
    child->flags = f.flags & (dlp_fence_flags::kSingleColumn | dlp_fence_flags::kSingleRow);
  }
  bool low_used = false, high_used = false;
  for (int ci : f.comps) {
    dlp_comp& c = d.comps[static_cast<size_t>(ci)];
    bool to_low = false;
    if (cuttable(c)) {
      to_low = side_a[static_cast<size_t>(ci)] != 0;
      (to_low ? low_used : high_used) = true;
    } else {
      const box_typ p = c.placed();
      to_low = (best.direction == 0 ? (int64_t{p.xlo} + p.xhi) / 2 : (int64_t{p.ylo} + p.yhi) / 2) < best.line;
    }
    dlp_fence* to = to_low ? low.get() : high.get();
    c.fence = to;
    to->comps.push_back(ci);
  }
  if (!low_used || !high_used) {
    for (int ci : f.comps) d.comps[static_cast<size_t>(ci)].fence = &f;
    f.flags |= dlp_fence_flags::kNoCut;
    return false;
  }
  f.comps.clear();
  for (dlp_fence* child : {low.get(), high.get()}) {
    child->flags |= dlp_fence_flags::kHoldsMovables;
    dlp_fence_set_target(*child);
  }
  f.children.push_back(std::move(low));
  f.children.push_back(std::move(high));
  f.cut_count = best.cut;
  for (auto& child : f.children) dlp_gp_preassign_by_type(d, *child);
  return true;
}

}  // namespace

double dlp_mc_objective(double a, double b, double c) {
  if (a <= 0 || b <= 0) return kImpossible;
  const double cut = c <= 0 ? 0.1 : c;
  const double fa = a / (a + b), fb = b / (a + b);
  if (fa > 0.3125 && fb > 0.3125) return cut / (std::min(fa, fb) * fa * fb);
  return cut / ((fa * fb) * (fa * fb));
}

int dlp_mc_partition_level(dlp_design& d) {
  // Stand-in until the refinement by single moves, the balance of row
  // types between the sides and the repartition of strays exist: each cut
  // is the best position of the sweep.
  std::vector<dlp_fence*> leaves;
  dlp_for_each_fence(*d.root, [&](dlp_fence& f) {
    if (f.children.empty() && (f.flags & dlp_fence_flags::kHoldsMovables) && !(f.flags & dlp_fence_flags::kFinal) &&
        !(f.flags & dlp_fence_flags::kNoCut))
      leaves.push_back(&f);
  });
  int split = 0;
  for (dlp_fence* f : leaves) split += partition_fence(d, *f) ? 1 : 0;
  return split;
}
