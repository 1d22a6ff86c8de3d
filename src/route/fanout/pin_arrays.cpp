#include "route/fanout/pin_arrays.h"

#include <algorithm>
#include <cstdlib>

#include "database/component.h"
#include "database/layers.h"
#include "database/term.h"
#include "geometry/shape.h"

namespace {

// At most this many columns and rows are kept; a component with more is
// no pad grid worth analysing.
constexpr size_t kGridLimit = 500;

void add_value(std::vector<int32_t>& values, std::vector<int>& counts, int32_t v) {
  auto it = std::lower_bound(values.begin(), values.end(), v);
  const size_t i = static_cast<size_t>(it - values.begin());
  if (it != values.end() && *it == v) {
    ++counts[i];
    return;
  }
  if (values.size() >= kGridLimit) {
    if (i >= values.size()) return;
    values.pop_back();
    counts.pop_back();
  }
  values.insert(values.begin() + static_cast<std::ptrdiff_t>(i), v);
  counts.insert(counts.begin() + static_cast<std::ptrdiff_t>(i), 1);
}

int index_of(const std::vector<int32_t>& values, int32_t v) {
  auto it = std::lower_bound(values.begin(), values.end(), v);
  return it != values.end() && *it == v ? static_cast<int>(it - values.begin()) : -1;
}

// A grid whose sequence of counts hides a stagger or a missing ball.
bool irregular(const std::vector<int>& counts) {
  for (size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 2 || counts[i] == 3) return true;
    if (i > 0 && counts[i] == 1 && counts[i - 1] == 1) return true;
  }
  return false;
}

}  // namespace

int pad_grid::column_of(int32_t x) const { return index_of(columns, x); }
int pad_grid::row_of(int32_t y) const { return index_of(rows, y); }

bool is_simple_pad(const term_typ* pin) {
  if (!pin || !pin->shape || pin->zlo != pin->zhi) return false;
  if (pin->zlo != 1 && pin->zlo != design_layer_count) return false;
  for (const shape_typ* s = pin->shape; s; s = s->next) {
    if (s->shapeKind() == CIRCLE) continue;
    if (s->shapeKind() == RECTANGLE && s->xhi - s->xlo == s->yhi - s->ylo) continue;
    return false;
  }
  return true;
}

pad_grid build_pad_grid(const place_typ* component, bool simple_only) {
  pad_grid g;
  if (!component) return g;
  for (const term_typ* p = component->pins; p; p = p->next_in_list) {
    if (simple_only && !is_simple_pad(p)) continue;
    add_value(g.columns, g.column_count, p->x);
    add_value(g.rows, g.row_count, p->y);
  }
  return g;
}

int discrete_side_exits(int columns, int rows, int ix, int iy, bool two_pad_rule) {
  using namespace side_exit;
  const int x = columns, y = rows;
  if (x == 1 && y == 2) return two_pad_rule ? kVertical : kAll;
  if (x == 2 && y == 1) return two_pad_rule ? kHorizontal : kAll;
  if (x == 1 && y >= 3) return kHorizontal;
  if (y == 1 && x >= 3) return kVertical;
  if (x == 2 && y >= 3) return kHorizontal;
  if (x >= 3 && y == 2) return kVertical;
  if (x >= 3 && y >= 3) {
    if (ix == 0 || ix == x - 1) return kHorizontal;
    if (iy == 0 || iy == y - 1) return kVertical;
  }
  return kAll;
}

bool detect_pin_array(const place_typ* component, pin_array* out) {
  pad_grid g = build_pad_grid(component, true);
  if (g.columns.size() < 4 || g.rows.size() < 4) return false;
  if (irregular(g.column_count) || irregular(g.row_count)) return false;
  // Staggered balls: the lowest ball of the first full column has no ball
  // of the next column beside it.
  const term_typ* first = nullptr;
  for (const term_typ* p = component->pins; p && !first; p = p->next_in_list)
    if (is_simple_pad(p)) first = p;
  const int32_t tenth = first ? std::max<int32_t>(1, (first->shape->xhi - first->shape->xlo) / 10) : 1;
  size_t full = 0;
  while (full < g.columns.size() && g.column_count[full] <= 3) ++full;
  if (full + 1 < g.columns.size()) {
    int32_t lowest = INT32_MAX;
    for (const term_typ* p = component->pins; p; p = p->next_in_list)
      if (is_simple_pad(p) && p->x == g.columns[full]) lowest = std::min(lowest, p->y);
    size_t next = full + 1;
    while (next < g.columns.size() && g.columns[next] - g.columns[full] < tenth) ++next;
    bool beside = false;
    for (const term_typ* p = component->pins; next < g.columns.size() && p; p = p->next_in_list)
      if (is_simple_pad(p) && p->x == g.columns[next] && std::abs(p->y - lowest) < tenth) beside = true;
    if (next < g.columns.size() && !beside) return false;
  }
  if (out) {
    out->grid = g;
    out->centre_x = static_cast<int32_t>((static_cast<int64_t>(g.columns.front()) + g.columns.back()) / 2);
    out->centre_y = static_cast<int32_t>((static_cast<int64_t>(g.rows.front()) + g.rows.back()) / 2);
  }
  return true;
}

int array_ring(const pin_array& a, const term_typ* pin) {
  const int ix = a.grid.column_of(pin->x), iy = a.grid.row_of(pin->y);
  if (ix < 0 || iy < 0) return 0;
  const int x = static_cast<int>(a.grid.columns.size()), y = static_cast<int>(a.grid.rows.size());
  return 1 + std::min({ix, x - 1 - ix, iy, y - 1 - iy});
}

array_half_distances array_half_spacing(const pin_array& a, const term_typ* pin) {
  array_half_distances d;
  const auto& c = a.grid.columns;
  const auto& r = a.grid.rows;
  const int ix = a.grid.column_of(pin->x), iy = a.grid.row_of(pin->y);
  if (ix < 0 || iy < 0) return d;
  const size_t i = static_cast<size_t>(ix), j = static_cast<size_t>(iy);
  d.right = i + 1 < c.size() ? (c[i + 1] - c[i]) / 2 : 0;
  d.left = i > 0 ? (c[i] - c[i - 1]) / 2 : 0;
  d.up = j + 1 < r.size() ? (r[j + 1] - r[j]) / 2 : 0;
  d.down = j > 0 ? (r[j] - r[j - 1]) / 2 : 0;
  if (!d.right) d.right = d.left;
  if (!d.left) d.left = d.right;
  if (!d.up) d.up = d.down;
  if (!d.down) d.down = d.up;
  return d;
}
