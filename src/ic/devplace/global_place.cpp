/*
 * Places components by solving a linear system per axis: net connections fill one shared matrix,
 * and each fence that holds movables adds a constraint on the weighted mean of its components'
 * positions. A level numbers the movables, builds trees and matrix from where the components stand
 * now, solves x and then y for component midpoints, and turns those into origins. Levels repeat on
 * ever smaller fences, so each one starts from the positions the last one left. The matrices
 * belong to the running dlp_gp_global_place and are reached through a file-level pointer, so a
 * level with an objective other than 5 can be solved only inside such a run.
 */
#include "ic/devplace/global_place.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/controls.h"
#include "ic/devplace/min_cut.h"
#include "ic/devplace/place_run.h"
#include "ic/devplace/quadratic_solver.h"
#include "runtime/messages.h"
#include "runtime/shell_commands.h"
#include "runtime/units.h"

namespace {

// The system of one level: A and its preconditioner, the right-hand sides
// of both axes, the constraint reflections and the targets.
struct matrix_set {
  dlp_sparse_matrix a;
  dlp_ic_factor b;
  dlp_reflections h;
  std::vector<double> bx, by, t, x;
  // Index i in these vectors is the component whose `movable` is i. The factor and the reflections
  // are not sized here, because build_system and build_constraints refill them before a solve.
  void resize(int n) {
    a.resize(n);
    bx.assign(static_cast<size_t>(n), 0.0);
    by.assign(static_cast<size_t>(n), 0.0);
    t.assign(static_cast<size_t>(n), 0.0);
    x.assign(static_cast<size_t>(n), 0.0);
  }
};

// Summed in 64 bits so two large coordinates cannot overflow. The division truncates towards zero:
// -3 and 0 give -1.
int32_t gp_mid(int32_t lo, int32_t hi) { return static_cast<int32_t>((int64_t{lo} + hi) / 2); }

// A NaN becomes 0, and the clamp comes before the cast because casting an out-of-range double to
// an integer is undefined.
int32_t gp_clamp32(double v) {
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -2147483647.0, 2147483647.0));
}


// A pin's offset from its component's solved point.
double offset_x(const dlp_design& d, const dlp_pin& p) {
  // The solved point is the master's midpoint, so a pin at 30 in a master from 0 to 100 has the
  // offset -20.
  const dlp_comp& c = d.comps[static_cast<size_t>(p.comp)];
  return static_cast<double>(p.ox) - gp_mid(c.master.xlo, c.master.xhi);
}
double offset_y(const dlp_design& d, const dlp_pin& p) {
  const dlp_comp& c = d.comps[static_cast<size_t>(p.comp)];
  return static_cast<double>(p.oy) - gp_mid(c.master.ylo, c.master.yhi);
}
// Where a pin of a component that does not move stands.
double fixed_x(const dlp_design& d, const dlp_pin& p) {
  return static_cast<double>(d.comps[static_cast<size_t>(p.comp)].x) + p.ox;
}
double fixed_y(const dlp_design& d, const dlp_pin& p) {
  return static_cast<double>(d.comps[static_cast<size_t>(p.comp)].y) + p.oy;
}

// The component's matrix row, or -1 for one that was fixed or locked when dlp_gp_collect_movables
// last numbered them; the builder treats a negative index as a constant position.
int index_of(const dlp_design& d, const dlp_pin& p) { return d.comps[static_cast<size_t>(p.comp)].movable; }

// Accumulates the quadratic wire length so that A x + b = 0 at its minimum, which makes b the
// negative of the usual right-hand side. A movable pin of offset 0 tied with weight 1 to a fixed
// pin at 100 gives A = 1 and b = -100, hence x = 100.
struct system_builder {
  const dlp_design& d;
  matrix_set& m;
  bool ok = true;

  // The add comes before the test of `ok`, so a failure is remembered without skipping the adds
  // that follow; build_system checks it once at the end.
  void add(int i, int j, double v) { ok = m.a.add(i, j, v) && ok; }

  // Spreads a net's weight over its pin pairs; the codes differ in how fast the pair weight falls
  // with the pin count k. With w = 1, two pins get 1 under each code, while four pins get 0.5
  // under code 0, about 0.29 under code 1 and 0.125 otherwise. Code 1 divides by k - 1, so k must
  // be at least 2, which clique ensures.
  double clique_weight(int code, int k, double w) const {
    if (code == 0) return w * 2.0 / k;
    if (code == 1) {
      const double f = k > 9 ? 1.0 : (std::pow(2.0, k) - 2.0) / std::pow(2.0, k);
      return w * 4.0 / (static_cast<double>(1.0) * k * (k - 1)) * f;
    }
    return w * 8.0 / (static_cast<double>(1.0) * k * k * k);
  }

  // Joins each pin to each other one. A pass of the outer loop writes only the row of its own pin;
  // the mirrored entry comes when the loop reaches the other pin, which keeps the matrix
  // symmetric. A pin that does not move gets no row and enters the others' right-hand sides at its
  // absolute position.
  void clique(const dlp_net& n, const std::vector<const dlp_pin*>& pins, int code) {
    const int k = static_cast<int>(pins.size());
    if (k <= 1) return;
    const double w = clique_weight(code, k, n.weight);
    const double dd = (k - 1) * w;
    for (const dlp_pin* p : pins) {
      const int i = index_of(d, *p);
      if (i < 0) continue;
      add(i, i, dd);
      m.bx[static_cast<size_t>(i)] += offset_x(d, *p) * dd;
      m.by[static_cast<size_t>(i)] += offset_y(d, *p) * dd;
      for (const dlp_pin* q : pins) {
        if (q == p) continue;
        const int j = index_of(d, *q);
        if (j == i) continue;
        if (j < 0) {
          m.bx[static_cast<size_t>(i)] -= w * fixed_x(d, *q);
          m.by[static_cast<size_t>(i)] -= w * fixed_y(d, *q);
        } else {
          add(i, j, -w);
          m.bx[static_cast<size_t>(i)] -= offset_x(d, *q) * w;
          m.by[static_cast<size_t>(i)] -= offset_y(d, *q) * w;
        }
      }
    }
  }

  // A tree edge is visited once, so unlike clique this writes both mirrored entries itself. An
  // edge inside one component, or between two that stay, has nothing to solve and is dropped.
  void two_pin(const dlp_pin& p, const dlp_pin& q, double w) {
    const int i = index_of(d, p), j = index_of(d, q);
    if (i == j || (i < 0 && j < 0)) return;
    if (i >= 0) add(i, i, w);
    if (j >= 0) add(j, j, w);
    if (i >= 0 && j >= 0) {
      add(i, j, -w);
      add(j, i, -w);
      m.bx[static_cast<size_t>(i)] += (offset_x(d, p) - offset_x(d, q)) * w;
      m.bx[static_cast<size_t>(j)] += (offset_x(d, q) - offset_x(d, p)) * w;
      m.by[static_cast<size_t>(i)] += (offset_y(d, p) - offset_y(d, q)) * w;
      m.by[static_cast<size_t>(j)] += (offset_y(d, q) - offset_y(d, p)) * w;
    } else if (i < 0) {
      m.bx[static_cast<size_t>(j)] += offset_x(d, q) * w - w * fixed_x(d, p);
      m.by[static_cast<size_t>(j)] += offset_y(d, q) * w - w * fixed_y(d, p);
    } else {
      m.bx[static_cast<size_t>(i)] += offset_x(d, p) * w - w * fixed_x(d, q);
      m.by[static_cast<size_t>(i)] += offset_y(d, p) * w - w * fixed_y(d, q);
    }
  }

  void mst(const dlp_net& n) {
    for (const dlp_pin& p : n.pins)
      if (p.mst_parent >= 0) two_pin(p, n.pins[static_cast<size_t>(p.mst_parent)], p.edge_weight);
  }

  // Pins within one fence attract each other as a clique, while only tree edges that cross from
  // one fence to another tie the groups together. Components without a fence form a group of their
  // own under the null key.
  void fence_split(const dlp_net& n) {
    std::map<const dlp_fence*, std::vector<const dlp_pin*>> by_fence;
    // The groups are added in first-seen order: the map is ordered by pointer, which can differ
    // between runs, and the order of floating-point sums can change the result.
    std::vector<const dlp_fence*> order;
    for (const dlp_pin& p : n.pins) {
      if (!p.representative) continue;
      const dlp_fence* f = d.comps[static_cast<size_t>(p.comp)].fence;
      if (!by_fence.count(f)) order.push_back(f);
      by_fence[f].push_back(&p);
    }
    for (const dlp_pin& p : n.pins) {
      if (p.mst_parent < 0) continue;
      const dlp_pin& q = n.pins[static_cast<size_t>(p.mst_parent)];
      if (d.comps[static_cast<size_t>(p.comp)].fence != d.comps[static_cast<size_t>(q.comp)].fence)
        two_pin(p, q, p.edge_weight);
    }
    for (const dlp_fence* f : order) clique(n, by_fence[f], 1);
  }
};

// The weight of every edge of the net's tree: the net's own, or the
// increased edge weight where the edge joins components of two types when
// that is asked for; an edge to a component that stays is scaled by the
// io weight.
void set_edge_weights(const dlp_design& d, dlp_net& n) {
  const double increased = dlp_control_real("gp_increased_edge_weight");
  const bool by_type = dlp_control_int("gp_set_edge_weight") != 0;
  const double io = dlp_control_real("gp_increased_io_weight");
  for (dlp_pin& p : n.pins) {
    p.edge_weight = n.weight;
    // An increased weight of 0 or less turns off the io scaling too. With an increased weight of 4
    // and an io weight of 2, an edge between two types with one fixed end gets 8 when weighting by
    // type is on; within one type a net weight of 1 becomes 2.
    if (p.mst_parent < 0 || increased <= 0) continue;
    const dlp_comp& a = d.comps[static_cast<size_t>(p.comp)];
    const dlp_comp& b = d.comps[static_cast<size_t>(n.pins[static_cast<size_t>(p.mst_parent)].comp)];
    if (by_type && a.type != b.type) p.edge_weight = increased;
    if (io != 1.0 && (a.fixed || b.fixed)) p.edge_weight *= io;
  }
}

// The minimum spanning tree of every considered net over its pins where
// they stand now, by Manhattan distance; a chain for large nets; then the
// edges' weights.
void build_net_trees(dlp_design& d) {
  // A negative setting is raised to 0 first, since the cast to size_t would turn it into a huge
  // limit.
  const size_t chain_above = static_cast<size_t>(std::max(dlp_control_int("max_mst_pins"), 0));
  for (dlp_net& n : d.nets) {
    const size_t k = n.pins.size();
    if (k == 0 || !n.considered) continue;
    if (k > chain_above) {
      // A large net is chained in its list order: its tree costs no search.
      for (size_t i = 0; i < k; ++i) n.pins[i].mst_parent = static_cast<int>(i) - 1;
      set_edge_weights(d, n);
      continue;
    }
    // Prim's algorithm from pin 0, quadratic in the pin count, which is why larger nets are
    // chained instead. key[v] is the shortest distance from v to the tree so far, and mst_parent
    // the tree pin that gave it.
    std::vector<int64_t> key(k, INT64_MAX);
    std::vector<char> in(k, 0);
    for (dlp_pin& p : n.pins) p.mst_parent = -1;
    key[0] = 0;
    for (size_t step = 0; step < k; ++step) {
      size_t u = k;
      // u == k means nothing is chosen yet. The strict comparison gives ties to the lowest pin
      // index, so the tree is repeatable.
      for (size_t v = 0; v < k; ++v)
        if (!in[v] && (u == k || key[v] < key[u])) u = v;
      in[u] = 1;
      const double ux = fixed_x(d, n.pins[u]), uy = fixed_y(d, n.pins[u]);
      for (size_t v = 0; v < k; ++v) {
        if (in[v]) continue;
        const auto dist = static_cast<int64_t>(std::fabs(fixed_x(d, n.pins[v]) - ux) + std::fabs(fixed_y(d, n.pins[v]) - uy));
        if (dist < key[v]) {
          key[v] = dist;
          n.pins[v].mst_parent = static_cast<int>(u);
        }
      }
    }
    set_edge_weights(d, n);
  }
}

// Whether the net joins two different indices (one of them may be a
// component that stays).
bool joins_two(const dlp_design& d, const dlp_net& n) {
  // INT_MIN marks "none seen", because -1 is a real answer here: components that stay share it. A
  // net whose pins all lie on such components therefore joins nothing, even if they are different
  // ones.
  int first = INT_MIN;
  for (const dlp_pin& p : n.pins) {
    const int i = index_of(d, p);
    if (first == INT_MIN) {
      first = i;
    } else if (i != first) {
      return true;
    }
  }
  return false;
}

// Objectives 0 to 2 use cliques with that weight code, 3 uses the trees and the remaining ones
// split nets by fence; 5 builds nothing. Returns 1 when an entry could not be added.
int build_system(dlp_design& d, matrix_set& m, int objective) {
  if (objective == 5) return 0;
  m.a.clear();
  std::fill(m.bx.begin(), m.bx.end(), 0.0);
  std::fill(m.by.begin(), m.by.end(), 0.0);
  // This must precede the loop, because mst and fence_split read the parents and edge weights it
  // sets.
  build_net_trees(d);
  system_builder s{d, m};
  const int max_mst = dlp_control_int("max_mst_pins");
  for (const dlp_net& n : d.nets) {
    if (!n.considered || !joins_two(d, n)) continue;
    std::vector<const dlp_pin*> reps;
    for (const dlp_pin& p : n.pins)
      if (p.representative) reps.push_back(&p);
    if (objective <= 2) {
      // A clique grows with the square of the pins: 100 pins make 4950 pairs, but the chain that
      // build_net_trees leaves for a large net has only 99 edges.
      if (static_cast<int>(n.pins.size()) > max_mst) {
        s.mst(n);
      } else {
        s.clique(n, reps, objective);
      }
    } else if (objective == 3 || n.distinct < 3) {
      s.mst(n);
    } else {
      s.fence_split(n);
    }
  }
  if (!s.ok) return 1;
  dlp_factor_ic(m.b, m.a);
  return 0;
}

}  // namespace

double dlp_gp_extent_along_rows(const dlp_design& d, const dlp_comp& c) {
  // The direction of the fence's first area decides: height in a column, width in a row. A
  // component without a fence, or in a fence without areas, counts by its width.
  const dlp_fence* f = c.fence;
  const bool column = f && !f->areas.empty() &&
                      d.window.segments[static_cast<size_t>(f->areas.front().segment)].direction == 1;
  return column ? static_cast<double>(c.master.yhi) - c.master.ylo : static_cast<double>(c.master.xhi) - c.master.xlo;
}

namespace {

// All three are tested because a component can be locked after the last numbering, as
// fences_small_enough and the preassignment do, and it then keeps its old index until the next
// one.
bool is_movable(const dlp_comp& c) { return !c.fixed && !c.locked && c.movable >= 0; }

// Makes one row per fence with movables, its weights in proportion to the components' extents
// along the rows. Extents of 30 and 10 give 0.75 and 0.25, so the wide component counts three
// times as much in the mean that has to meet the target.
void build_constraints(dlp_design& d, matrix_set& m) {
  std::vector<std::vector<std::pair<int, double>>> rows;
  std::vector<int> pivots;
  dlp_for_each_fence(*d.root, [&](dlp_fence& f) {
    std::vector<std::pair<int, double>> weights;
    for (int ci : f.comps) {
      const dlp_comp& c = d.comps[static_cast<size_t>(ci)];
      if (is_movable(c)) weights.push_back({c.movable, dlp_gp_extent_along_rows(d, c)});
    }
    if (weights.empty()) return;
    double sum = 0.0;
    int pivot = weights.front().first;
    double best = -1.0;
    for (const auto& [index, w] : weights) {
      const double counted = w == 0.0 ? 0.1 : w;
      sum += counted;
      // The pivot is the index of the largest extent, the first one on a tie. It is a matrix index
      // and not a place in the list, so the sort below leaves it valid.
      if (counted > best) best = counted, pivot = index;
    }
    for (auto& entry : weights) entry.second /= sum;
    std::sort(weights.begin(), weights.end());
    rows.push_back(std::move(weights));
    pivots.push_back(pivot);
  });
  dlp_householder_rows(m.h, rows, pivots);
}

// Gives each movable its fence's centre on the current axis. The vector holds one axis at a time,
// so this must run again after d.axis changes. The root gets its target even when it is not
// flagged as holding movables.
void set_targets(dlp_design& d, matrix_set& m) {
  dlp_for_each_fence(*d.root, [&](dlp_fence& f) {
    if (!(f.flags & dlp_fence_flags::kHoldsMovables) && &f != d.root.get()) return;
    dlp_fence_set_target(f);
    for (int ci : f.comps) {
      const dlp_comp& c = d.comps[static_cast<size_t>(ci)];
      if (c.movable >= 0) m.t[static_cast<size_t>(c.movable)] = d.axis == 1 ? f.cy : f.cx;
    }
  });
}

int solve_axis(dlp_design& d, matrix_set& m) {
  // A small incremental run, of up to 15 movables, follows its nets alone; from 16 on the fence
  // constraints apply again.
  const bool unconstrained = dlp_control_int("do_eco_place") != 0 && d.movables.size() < 16;
  const int r = dlp_cg_solve(m.x, m.a, &m.b, unconstrained ? nullptr : &m.h, m.t, d.axis == 1 ? m.by : m.bx,
                             dlp_control_real("gp_tolerance"));
  if (r != 0) return r;
  // Only the solved midpoints are stored here. The origins stay as they are until both axes are
  // done, because snap_to_fences needs both.
  for (size_t i = 0; i < d.movables.size(); ++i) {
    dlp_comp& c = d.comps[static_cast<size_t>(d.movables[i])];
    if (d.axis == 1) {
      c.cy = m.x[i];
    } else {
      c.cx = m.x[i];
    }
  }
  return 0;
}

// The anchor of the component against its fence's aligned edge, or its
// middle.
void centre_to_origin(dlp_comp& c) {
  if (!c.fence) return;
  const box_typ& m = c.master;
  const box_typ& f = c.fence->box;
  const int32_t mx = gp_mid(m.xlo, m.xhi), my = gp_mid(m.ylo, m.yhi);
  int32_t ax = mx, ay = my;
  // Picks the point of the master that is matched to the fence: the low or high edge on the
  // aligned axis, the origin itself for 6, and the midpoint otherwise.
  switch (c.fence->alignment) {
    case 1: ay = m.ylo; break;
    case 2: ay = m.yhi; break;
    case 3: ax = m.xlo; break;
    case 4: ax = m.xhi; break;
    case 6: ax = 0, ay = 0; break;
    default: break;
  }
  // The solve placed the anchor: the origin lies the anchor's offset from it.
  int64_t x = static_cast<int64_t>(std::trunc(c.cx)) - ax, y = static_cast<int64_t>(std::trunc(c.cy)) - ay;
  // Across an aligned fence the solved value is replaced by the fence's edge. With alignment 1, a
  // master bottom at -5 and a fence bottom at 100 the origin goes to y = 105, so the component's
  // bottom lies at 100.
  switch (c.fence->alignment) {
    case 1: y = int64_t{f.ylo} - ay; break;
    case 2: y = int64_t{f.yhi} - ay; break;
    case 3: x = int64_t{f.xlo} - ax; break;
    case 4: x = int64_t{f.xhi} - ax; break;
    default: break;
  }
  c.x = gp_clamp32(static_cast<double>(x));
  c.y = gp_clamp32(static_cast<double>(y));
}

void snap_to_fences(dlp_design& d) {
  for (int ci : d.movables) centre_to_origin(d.comps[static_cast<size_t>(ci)]);
}

// Pulls the components that lie wholly outside their fence back towards
// it, in proportion to how far the fence's components spread past it.
void shrink_fences(dlp_design& d) {
  if (!dlp_control_int("gp_do_linear_shrink")) return;
  dlp_for_each_fence(*d.root, [&](dlp_fence& f) {
    bool any = false;
    box_typ b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int ci : f.comps) {
      const dlp_comp& c = d.comps[static_cast<size_t>(ci)];
      // Fixed and locked components widen the bounding box as well, though only the others are
      // moved below.
      any = any || is_movable(c);
      const box_typ p = c.placed();
      b = {std::min(b.xlo, p.xlo), std::min(b.ylo, p.ylo), std::max(b.xhi, p.xhi), std::max(b.yhi, p.yhi)};
    }
    if (!any) return;
    const box_typ& fb = f.box;
    // A factor stays 0, meaning no shrink on that axis, unless the components overrun the fence on
    // both sides and its alignment does not already settle that axis.
    double fx = 0, fy = 0;
    if (f.alignment != 3 && f.alignment != 4 && b.xlo < fb.xlo && b.xhi > fb.xhi)
      fx = (static_cast<double>(fb.xhi) - fb.xlo) / (static_cast<double>(b.xhi) - b.xlo);
    if (f.alignment != 1 && f.alignment != 2 && b.ylo < fb.ylo && b.yhi > fb.yhi)
      fy = (static_cast<double>(fb.yhi) - fb.ylo) / (static_cast<double>(b.yhi) - b.ylo);
    if (fx <= 0 && fy <= 0) return;
    for (int ci : f.comps) {
      dlp_comp& c = d.comps[static_cast<size_t>(ci)];
      if (c.fixed || c.locked) continue;
      const box_typ p = c.placed();
      const bool outside = p.xhi < fb.xlo || p.xlo > fb.xhi || p.yhi < fb.ylo || p.ylo > fb.yhi;
      if (!outside) continue;
      // The distance from the fence to the nearer edge is scaled, and the component's low edge is
      // put there. With a fence from 0 to 100 and components spread from -100 to 300 the factor is
      // 0.25, so one that starts at 200 moves to 100 + 0.25 * 100 = 125.
      if (fx > 0 && p.xhi < fb.xlo) c.x = gp_clamp32(std::trunc(fx * (static_cast<double>(p.xhi) - fb.xlo) + fb.xlo) - c.master.xlo);
      else if (fx > 0 && p.xlo > fb.xhi) c.x = gp_clamp32(std::trunc(fx * (static_cast<double>(p.xlo) - fb.xhi) + fb.xhi) - c.master.xlo);
      if (fy > 0 && p.yhi < fb.ylo) c.y = gp_clamp32(std::trunc(fy * (static_cast<double>(p.yhi) - fb.ylo) + fb.ylo) - c.master.ylo);
      else if (fy > 0 && p.ylo > fb.yhi) c.y = gp_clamp32(std::trunc(fy * (static_cast<double>(p.ylo) - fb.yhi) + fb.yhi) - c.master.ylo);
    }
  });
}

// Applies only when all areas lie in one row or column; a fence over several keeps its alignment
// and flags.
void set_fence_alignment(const dlp_design& d, dlp_fence& f) {
  if (f.areas.empty()) return;
  const dlp_segment& first = d.window.segments[static_cast<size_t>(f.areas.front().segment)];
  for (const dlp_active_area& a : f.areas)
    if (d.window.segments[static_cast<size_t>(a.segment)].row_index != first.row_index) return;
  f.alignment = first.alignment;
  f.flags |= first.direction == 1 ? dlp_fence_flags::kSingleColumn : dlp_fence_flags::kSingleRow;
}

const char* image_name(const dlp_comp& c) {
  return c.design && c.design->pimage && c.design->pimage->name ? c.design->pimage->name : "";
}

}  // namespace

// Splits a fence into one child for each component type that has rows in it, and moves the
// components into the child of their type. With at most one area, or fewer than two types with
// rows, the fence stays whole and only gets its alignment and target.
void dlp_gp_preassign_by_type(dlp_design& d, dlp_fence& f) {
  if (f.areas.size() <= 1) {
    set_fence_alignment(d, f);
    dlp_fence_set_target(f);
    return;
  }
  const int types = static_cast<int>(dlp_comp_types().types.size());
  std::vector<std::vector<dlp_active_area>> by_type(static_cast<size_t>(types));
  int with_areas = 0;
  for (int j = 0; j < types; ++j) {
    // Bit j of allowed_types admits type j, so a type index must be below 32. A segment that
    // admits several types is given to each of them, so children may share areas.
    for (const dlp_active_area& a : f.areas)
      if (d.window.segments[static_cast<size_t>(a.segment)].allowed_types & (1u << j))
        by_type[static_cast<size_t>(j)].push_back(a);
    if (!by_type[static_cast<size_t>(j)].empty()) ++with_areas;
  }
  if (with_areas < 2) {
    set_fence_alignment(d, f);
    dlp_fence_set_target(f);
    return;
  }
  std::vector<dlp_fence*> child_of(static_cast<size_t>(types), nullptr);
  for (int j = 0; j < types; ++j) {
    if (by_type[static_cast<size_t>(j)].empty()) continue;
    auto child = std::make_unique<dlp_fence>();
    child->parent = &f;
    // Only the row and column flags are inherited; a child is marked as holding movables once such
    // a component enters it.
    child->flags = f.flags & (dlp_fence_flags::kSingleColumn | dlp_fence_flags::kSingleRow);
    for (const dlp_active_area& a : by_type[static_cast<size_t>(j)]) {
      child->areas.push_back(a);
      box_typ& b = child->box;
      b = {std::min(b.xlo, a.box.xlo), std::min(b.ylo, a.box.ylo), std::max(b.xhi, a.box.xhi),
           std::max(b.yhi, a.box.yhi)};
    }
    set_fence_alignment(d, *child);
    dlp_fence_set_target(*child);
    // The plain pointer stays valid after the move below, since only the ownership passes to
    // f.children.
    child_of[static_cast<size_t>(j)] = child.get();
    f.children.push_back(std::move(child));
  }
  for (int ci : f.comps) {
    dlp_comp& c = d.comps[static_cast<size_t>(ci)];
    dlp_fence* to = c.type >= 0 && c.type < types ? child_of[static_cast<size_t>(c.type)] : nullptr;
    if (to) {
      c.fence = to;
      to->comps.push_back(ci);
      if (!c.fixed && !c.locked) to->flags |= dlp_fence_flags::kHoldsMovables;
      continue;
    }
    // Without a fence the component gets no constraint, and release_final_fences passes it over,
    // so its lock lasts until a further iteration puts it back under the root.
    c.fence = nullptr;
    // A component that stays where it is needs no row.
    if (c.fixed) continue;
    emit_message("noRowsForComp", c.name.c_str(), image_name(c));
    c.locked = true;
  }
  // Each component has now gone to a child or lost its fence; left here, it would also enter the
  // parent's constraint row.
  f.comps.clear();
  dlp_fence_set_target(f);
}

namespace {

void prepare_fences(dlp_design& d) {
  // The fences are gathered first because the preassignment adds children, which must not happen
  // while the tree is being walked. The movables must already be numbered.
  std::vector<dlp_fence*> holding;
  dlp_for_each_fence(*d.root, [&](dlp_fence& f) {
    for (int ci : f.comps)
      if (is_movable(d.comps[static_cast<size_t>(ci)])) {
        holding.push_back(&f);
        return;
      }
  });
  for (dlp_fence* f : holding) {
    f->flags |= dlp_fence_flags::kHoldsMovables;
    if (dlp_control_int("gp_do_preassignment")) {
      dlp_gp_preassign_by_type(d, *f);
    } else {
      set_fence_alignment(d, *f);
    }
  }
}

// Every fence below the root is dropped and its components return to it.
void release_subtree(dlp_design& d) {
  dlp_fence& root = *d.root;
  // Dropping the children frees their fences, so the components' pointers to them are stale until
  // the loop below resets each one.
  root.children.clear();
  root.comps.clear();
  for (size_t i = 0; i < d.comps.size(); ++i) {
    d.comps[i].fence = &root;
    root.comps.push_back(static_cast<int>(i));
  }
}

// True when no leaf fence needs another split. Along the way, leaves with few enough movables, or
// small in both width and height, become final and their components are locked, so later levels
// see them as constants.
bool fences_small_enough(dlp_design& d) {
  const int smallest = dlp_control_int("gp_smallest_fence");
  if (smallest <= 0) return true;
  const int32_t min_w = dlp_control_int("gp_min_width"), min_h = dlp_control_int("gp_min_height");
  bool small = true;
  dlp_for_each_fence(*d.root, [&](dlp_fence& f) {
    if (!(f.flags & dlp_fence_flags::kHoldsMovables) || (f.flags & dlp_fence_flags::kFinal)) return;
    if ((f.flags & dlp_fence_flags::kSingleColumn) && (f.flags & dlp_fence_flags::kSingleRow)) return;
    if (!f.children.empty()) return;
    int count = 0;
    for (int ci : f.comps) count += is_movable(d.comps[static_cast<size_t>(ci)]) ? 1 : 0;
    const bool tiny = int64_t{f.box.yhi} - f.box.ylo <= min_h && int64_t{f.box.xhi} - f.box.xlo <= min_w;
    if (tiny || count <= smallest) {
      f.flags |= dlp_fence_flags::kFinal;
      for (int ci : f.comps) d.comps[static_cast<size_t>(ci)].locked = true;
    } else {
      small = false;
    }
  });
  return small;
}


void end_step(dlp_design& d) {
  dlp_net_trace(d, d.step, "Global placement");
  ++d.step;
}

int place_levels(dlp_design& d) {
  d.expected_steps = 2;
  // Estimates the steps by letting the count shrink to three fifths per level: 100 movables and a
  // smallest fence of 10 give 100, 60, 36, 21 and 12, five levels on top of the first two steps.
  for (int64_t n = static_cast<int64_t>(d.movables.size()); n > dlp_control_int("gp_smallest_fence"); n = n * 3 / 5)
    ++d.expected_steps;
  d.step = 1;
  const int initial = dlp_control_int("gp_initial_objective");
  const int successive = dlp_control_int("gp_successive_objective");
  if (const int r = dlp_gp_solve_level(d, initial)) return r;
  shrink_fences(d);
  end_step(d);
  // 5 skips this second solve; in the loop below dlp_gp_solve_level replaces it with the initial
  // objective.
  if (successive != 5) {
    if (const int r = dlp_gp_solve_level(d, successive)) return r;
    shrink_fences(d);
    end_step(d);
  }
  // 0 means no partitioning, a positive value limits the number of levels, and a negative one sets
  // no limit.
  const int deepest = dlp_control_int("gp_deepest_level");
  for (int i = 0; deepest != 0;) {
    // This must come before the partition, because it is what locks the finished fences.
    if (fences_small_enough(d)) break;
    if (dlp_mc_partition_level(d) == 0) break;
    if (const int r = dlp_gp_solve_level(d, successive)) return r;
    shrink_fences(d);
    end_step(d);
    ++i;
    if (deepest > 0 && i >= deepest) break;
  }
  return 0;
}

// The final fences held their components for the later levels only; what
// follows may move every component that has a fence.
void release_final_fences(dlp_design& d) {
  for (dlp_comp& c : d.comps)
    if (!c.fixed && c.fence) c.locked = false;
}

// The system of the last level, kept for the next one of the same run.
matrix_set* current_matrices = nullptr;

}  // namespace

dlp_estimates dlp_net_estimate(dlp_design& d) {
  // The solver's trees are saved and put back at the end, so an estimate taken between steps does
  // not alter the edges and weights a net holds.
  std::vector<std::vector<std::pair<int, double>>> kept(d.nets.size());
  for (size_t n = 0; n < d.nets.size(); ++n)
    for (const dlp_pin& p : d.nets[n].pins) kept[n].emplace_back(p.mst_parent, p.edge_weight);
  build_net_trees(d);
  // A tree edge counts the distance of its pins in each direction and a
  // sixteenth of it more.
  int64_t tree = 0, half = 0;
  for (size_t n = 0; n < d.nets.size(); ++n) {
    const dlp_net& net = d.nets[n];
    if (!net.considered || net.pins.empty()) continue;
    for (const dlp_pin& p : net.pins) {
      if (p.mst_parent < 0) continue;
      const dlp_pin& q = net.pins[static_cast<size_t>(p.mst_parent)];
      const auto dx = static_cast<int64_t>(std::fabs(fixed_x(d, p) - fixed_x(d, q)));
      const auto dy = static_cast<int64_t>(std::fabs(fixed_y(d, p) - fixed_y(d, q)));
      // The sixteenth is a whole-number division: a distance of 100 counts as 106, and an edge
      // weight of 1.5 makes that 159.
      const int64_t h = dx + dx / 16, v = dy + dy / 16;
      if (p.edge_weight == 1.0) {
        tree += h + v;
      } else {
        tree += static_cast<int64_t>(static_cast<double>(h) * p.edge_weight) +
                static_cast<int64_t>(static_cast<double>(v) * p.edge_weight);
      }
    }
    half += dlp_net_length(d, static_cast<int>(n));
  }
  for (size_t n = 0; n < d.nets.size(); ++n)
    for (size_t i = 0; i < d.nets[n].pins.size(); ++i) {
      dlp_pin& p = d.nets[n].pins[i];
      p.mst_parent = kept[n][i].first;
      p.edge_weight = kept[n][i].second;
    }
  const double units = std::max(current_resolution(), 1.0);
  return {static_cast<double>(tree) / units, static_cast<double>(half) / units};
}

void dlp_build_net_trees(dlp_design& d) { build_net_trees(d); }

void dlp_net_trace(dlp_design& d, int iteration, const char* label) {
  // Tested first because the estimate rebuilds the net trees, which is wasted work when nothing is
  // printed.
  if (dlp_control_int("verbose_level") <= 0) return;
  const dlp_estimates e = dlp_net_estimate(d);
  if (iteration < 0) {
    std::fprintf(stderr, "# %s\n", label);
  } else {
    std::fprintf(stderr, "# %s-iteration %d)\n", label, iteration);
  }
  std::fprintf(stderr, "#   Overall (MST, half peri, crossings) : (%.2f, %.2f, %.2f)\n", e.tree, e.half_perimeter,
               d.root ? d.root->cut_count : 0.0);
  std::fflush(stderr);
}

// Numbers the components that may move: d.movables[i] is the component with index i, and the
// others get -1. Returns 1 after a message when there are none.
int dlp_gp_collect_movables(dlp_design& d, bool* changed) {
  const size_t previous = d.movables.size();
  bool moved = false;
  std::vector<int> movables;
  for (size_t i = 0; i < d.comps.size(); ++i) {
    dlp_comp& c = d.comps[i];
    c.movable = -1;
    if (c.fixed || c.locked) continue;
    c.movable = static_cast<int>(movables.size());
    movables.push_back(static_cast<int>(i));
    moved = true;
  }
  // Any movable component sets this, so a level with something to solve resizes, and thereby
  // zeroes, its matrices.
  if (moved || movables.size() != previous) moved = true;
  d.movables = std::move(movables);
  if (changed) *changed = moved;
  if (d.movables.empty()) {
    emit_message("noMovables");
    return 1;
  }
  return 0;
}

// Clears the locks left by earlier levels, then fixes for good the components whose type has no
// segment in the window; unlike a lock, that mark is not undone by release_final_fences.
// Components without a fence keep their state.
int dlp_gp_lock_unplaceable(dlp_design& d) {
  for (dlp_comp& c : d.comps) {
    if (c.fixed || !c.fence) continue;
    c.locked = false;
    if (dlp_type_segments(d.window, c.type).empty()) {
      emit_message("compIsLocked", c.name.c_str());
      c.fixed = c.locked = true;
    }
  }
  d.axis = 3;
  return dlp_gp_collect_movables(d, nullptr);
}

int dlp_gp_solve_level(dlp_design& d, int objective) {
  if (objective == 5) objective = dlp_control_int("gp_initial_objective");
  if (objective == 5) return 0;
  matrix_set& m = *current_matrices;
  d.axis = 0;
  bool changed = false;
  if (dlp_gp_collect_movables(d, &changed)) return 1;
  const int n = static_cast<int>(d.movables.size());
  if (changed || m.a.size() != n) m.resize(n);
  // The matrix does not depend on the axis, so it is built and factored once, before any origin
  // changes; only the targets and the right-hand side differ between the two solves.
  if (const int r = build_system(d, m, objective)) return r;
  build_constraints(d, m);
  set_targets(d, m);
  if (const int r = solve_axis(d, m)) return r;
  d.axis = 1;
  set_targets(d, m);
  if (const int r = solve_axis(d, m)) return r;
  snap_to_fences(d);
  return 0;
}

int dlp_gp_global_place(dlp_design& d) {
  if (!dlp_control_int("do_global_place")) return 0;
  d.label = "Global placement";
  time_level(1, nullptr, nullptr);
  matrix_set matrices;
  current_matrices = &matrices;
  const int iterations = dlp_control_int("gp_poro_iteration");
  int result = 0;
  dlp_net_trace(d, -1, "Before Global placement");
  // Zero or a negative setting gives exactly one pass, and 2 gives three (k = 0, 1, 2). Passes
  // after the first drop the fences and start again from the positions reached.
  for (int k = std::min(0, iterations); k <= iterations; ++k) {
    if (k > 0) release_subtree(d);
    // With nothing to move the level solve finds the same and says so
    // again, which ends the iterations.
    dlp_gp_lock_unplaceable(d);
    prepare_fences(d);
    result = place_levels(d);
    if (result != 0) break;
    // Stand-in until porosity exists: no iteration inserts any, so each one
    // ends with the components legal in their rows.
    if (dlp_control_int("gp_refine_result") && !d.window.segments.empty()) {
      // Fences marked final still hold locks on their components, which would keep the legaliser
      // from moving them.
      release_final_fences(d);
      if ((result = dlp_legalise_in_rows(d, nullptr)) != 0) break;
    }
  }
  // The matrices die with this function, so the pointer must not outlive it; the loop leaves only
  // by break, so failures pass here too and also have their locks released.
  current_matrices = nullptr;
  release_final_fences(d);
  if (result == 0) {
    dlp_net_trace(d, -1, "After global placement");
    emit_message("globalRunTime");
  }
  time_level(-1, nullptr, nullptr);
  return result;
}
