/*
 * Finds where a placement breaks its spacing, row and design-area rules, and prices each breach. A
 * full evaluation maps components to row segments, tests the movable ones singly, sweeps pairs
 * along x, then fills in costs and sorts. The trial cost of one component goes through the same
 * pair test and cost formula, so the two agree on a pair's price when it is tested in the same
 * order. Spacing comes from the global type table and the outline from design_bounds, so both must
 * be set up before a call. Publishing replaces the contents of the shared violation report.
 */
#include "ic/devplace/violations.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "database/design.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/result_reports.h"

namespace {

// Null means the table has no entry for this pair; the caller then compares the bare boxes. Rows
// may be shorter than the type list, hence the separate check of b.
const dlp_spacing_entry* viol_spacing_entry(int a, int b) {
  const dlp_type_table& t = dlp_comp_types();
  if (a < 0 || b < 0 || a >= static_cast<int>(t.types.size())) return nullptr;
  const std::vector<dlp_spacing_entry>& row = t.types[static_cast<size_t>(a)].spacing;
  if (b >= static_cast<int>(row.size())) return nullptr;
  return &row[static_cast<size_t>(b)];
}

box_typ viol_grow(const box_typ& b, int32_t hx, int32_t hy) {
  // Widened to 64 bits and clamped, so growing a box near the coordinate limits cannot wrap round.
  auto c = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX)); };
  return {c(int64_t{b.xlo} - hx), c(int64_t{b.ylo} - hy), c(int64_t{b.xhi} + hx), c(int64_t{b.yhi} + hy)};
}

bool viol_inside(const box_typ& inner, const box_typ& outer) {
  return inner.xlo >= outer.xlo && inner.ylo >= outer.ylo && inner.xhi <= outer.xhi && inner.yhi <= outer.yhi;
}

// The violated area of two components: their boxes grown by the halves of
// their type pair's spacing, overlapping with positive area.
bool viol_pair_area(const dlp_comp& a, const dlp_comp& b, box_typ& area) {
  box_typ ba = a.placed(), bb = b.placed();
  if (const dlp_spacing_entry* e = viol_spacing_entry(a.type, b.type)) {
    if (e->overlap) return false;
    if (e->x > 0 || e->y > 0) {
      // With halves 3 and 3, a box ending at x=100 and one starting at 104 grow to 103 and 101:
      // the area is 2 wide, the shortfall from a spacing of 6. At a gap of 6 they merely touch,
      // which is allowed.
      ba = viol_grow(ba, e->first_x_half, e->first_y_half);
      bb = viol_grow(bb, e->second_x_half, e->second_y_half);
    }
  }
  area = {std::max(ba.xlo, bb.xlo), std::max(ba.ylo, bb.ylo), std::min(ba.xhi, bb.xhi), std::min(ba.yhi, bb.yhi)};
  return area.xlo < area.xhi && area.ylo < area.yhi;
}

int32_t viol_cost_of(const dlp_design& d, const dlp_window_violation& v, const std::vector<int>& segment_of) {
  bool same = true;
  if (v.second >= 0) {
    const int sa = segment_of[static_cast<size_t>(v.first)], sb = segment_of[static_cast<size_t>(v.second)];
    // A component without a segment counts as sharing one, so the pair gets the milder s * L cost.
    same = sa < 0 || sb < 0 || sa == sb;
  }
  (void)d;
  return dlpvViolationCost(v, same, false);
}

}  // namespace

// For example, 5 has three significant bits and gives 4. Negative input gives 1, as zero does.
int32_t dlpvBitLengthPlusOne(int64_t n) {
  int32_t bits = 0;
  for (uint64_t u = n > 0 ? static_cast<uint64_t>(n) : 0; u; u >>= 1) ++bits;
  return n == 0 ? 1 : bits + 1;
}

int32_t dlpvViolationCost(const dlp_window_violation& v, bool same_segment, bool column_window) {
  // Computed wide: a cost that does not fit 31 bits is the largest cost.
  const int64_t w = int64_t{v.area.xhi} - v.area.xlo, h = int64_t{v.area.yhi} - v.area.ylo;
  // For w=2, h=6: s=8 and L=5. A pair in one segment costs 40; in different segments of a row
  // window 2 + 4*6*5 = 122; a lone component there 8 * (6 + 4*2*5) = 368.
  const int64_t s = w + h, L = dlpvBitLengthPlusOne(s);
  int64_t cost;
  if (v.second >= 0 && same_segment) cost = s * L;
  else if (v.second >= 0) cost = column_window ? h + 4 * w * L : w + 4 * h * L;
  else cost = 8 * (column_window ? w + 4 * h * L : h + 4 * w * L);
  return cost < 0 || cost > INT32_MAX ? INT32_MAX : static_cast<int32_t>(cost);
}

int dlp_comp_segment(const dlp_design& d, int comp) {
  const dlp_comp& c = d.comps[static_cast<size_t>(comp)];
  const box_typ p = c.placed();
  for (size_t si = 0; si < d.window.segments.size(); ++si) {
    const dlp_segment& s = d.window.segments[si];
    // The mask has 32 bits, so a type outside 0 to 31 fits no segment; the range test also keeps
    // the shift defined.
    if (c.type < 0 || c.type >= 32 || !(s.allowed_types & (1u << c.type))) continue;
    // An empty orientation mask accepts any orientation.
    if (s.allowed_orients && !(s.allowed_orients & c.orient)) continue;
    if (viol_inside(p, s.box)) return static_cast<int>(si);
  }
  return -1;
}

std::vector<dlp_window_violation> dlp_evaluate_violations(const dlp_design& d) {
  std::vector<dlp_window_violation> out;
  const size_t n = d.comps.size();
  std::vector<int> segment_of(n, -1);
  for (size_t i = 0; i < n; ++i) segment_of[i] = dlp_comp_segment(d, static_cast<int>(i));
  const bool has_rows = !d.window.segments.empty();
  const box_typ design{design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi};
  for (size_t i = 0; i < n; ++i) {
    const dlp_comp& c = d.comps[i];
    // Fixed components are not tested alone, but still take part in pairs with movable ones.
    if (c.fixed) continue;
    const box_typ p = c.placed();
    // Without segments nothing can be out of row. One component may get both this entry and the
    // next.
    if (has_rows && segment_of[i] < 0) out.push_back({6, p, 0, static_cast<int>(i), -1});
    if (design.xlo <= design.xhi && !viol_inside(p, design)) out.push_back({7, p, 0, static_cast<int>(i), -1});
  }
  // Pairs by a sweep along x: the reach of the widest spacing half bounds
  // how far apart two boxes may start and still break their spacing.
  int32_t reach = 0;
  for (const dlp_comp_type& t : dlp_comp_types().types)
    for (const dlp_spacing_entry& e : t.spacing) reach = std::max({reach, e.first_x_half, e.second_x_half});
  std::vector<int> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const int32_t xa = d.comps[static_cast<size_t>(a)].placed().xlo, xb = d.comps[static_cast<size_t>(b)].placed().xlo;
    return xa != xb ? xa < xb : a < b;
  });
  for (size_t i = 0; i < n; ++i) {
    const dlp_comp& a = d.comps[static_cast<size_t>(order[i])];
    // Each box grows by at most reach. With reach 3 and a ending at 100, a box starting beyond 106
    // cannot overlap; as starts ascend, the inner loop may stop there.
    const int64_t limit = int64_t{a.placed().xhi} + 2 * int64_t{reach};
    for (size_t j = i + 1; j < n; ++j) {
      const dlp_comp& b = d.comps[static_cast<size_t>(order[j])];
      if (b.placed().xlo > limit) break;
      if (a.fixed && b.fixed) continue;
      box_typ area;
      if (!viol_pair_area(a, b, area)) continue;
      // The lower index goes first whatever the sweep order, which keeps the final sort
      // independent of positions.
      const int first = std::min(order[i], order[j]), second = std::max(order[i], order[j]);
      out.push_back({0, area, 0, first, second});
    }
  }
  for (dlp_window_violation& v : out) v.cost = viol_cost_of(d, v, segment_of);
  std::sort(out.begin(), out.end(), [](const dlp_window_violation& a, const dlp_window_violation& b) {
    return std::tie(a.kind, a.first, a.second, a.area.xlo, a.area.ylo) <
           std::tie(b.kind, b.first, b.second, b.area.xlo, b.area.ylo);
  });
  return out;
}

// Segments are looked up afresh, so the result follows the current position of the component. The
// list may contain the component itself, which is skipped. Just the out-of-row and pair costs are
// summed, in 64 bits because each can reach 2^31 - 1.
long long dlp_comp_violation_cost(const dlp_design& d, int comp, const std::vector<int>& others) {
  const dlp_comp& c = d.comps[static_cast<size_t>(comp)];
  long long total = 0;
  const int own = dlp_comp_segment(d, comp);
  if (own < 0 && !d.window.segments.empty()) total += dlpvViolationCost({6, c.placed(), 0, comp, -1}, true, false);
  for (int o : others) {
    if (o == comp) continue;
    box_typ area;
    if (!viol_pair_area(c, d.comps[static_cast<size_t>(o)], area)) continue;
    const int other = dlp_comp_segment(d, o);
    total += dlpvViolationCost({0, area, 0, comp, o}, own < 0 || other < 0 || own == other, false);
  }
  return total;
}

void dlp_publish_violations(const dlp_design& d, const std::vector<dlp_window_violation>& list) {
  std::vector<dlp_violation>& report = dlp_violation_list();
  report.clear();
  auto object_of = [&](int ci) {
    dlp_violation_object o;
    // Single-component violations have no second index and keep a default object here.
    if (ci < 0) return o;
    const dlp_comp& c = d.comps[static_cast<size_t>(ci)];
    const dlp_type_table& t = dlp_comp_types();
    const bool port = c.type >= 0 && c.type < static_cast<int>(t.types.size()) &&
                      t.types[static_cast<size_t>(c.type)].isPort();
    o.kind = port ? dlp_violation_object::kIoPort : dlp_violation_object::kComponent;
    o.name = c.name;
    return o;
  };
  // Entries keep the order of the list passed in; the cost is not carried over.
  for (const dlp_window_violation& v : list) {
    dlp_violation r;
    r.kind = v.kind;
    r.xlo = v.area.xlo, r.ylo = v.area.ylo, r.xhi = v.area.xhi, r.yhi = v.area.yhi;
    r.first = object_of(v.first);
    r.second = object_of(v.second);
    report.push_back(std::move(r));
  }
}
