// Bending a wire round an object.
#include "route/push/push_bend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "checks/wire_shapes.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pad_outlines.h"
#include "database/term.h"
#include "database/routing/wire_grid.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/push/level_push.h"
#include "route/push/notch_removal.h"
#include "route/push/push_services.h"
#include "rules/routing_controls.h"
#include "runtime/layout_mode.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

bool strictly_inside(const bend_point& p, const box_typ& b) {
  return p.x > b.xlo && p.x < b.xhi && p.y > b.ylo && p.y < b.yhi;
}

bool on_edge(const bend_point& p, const box_typ& b) {
  const bool in_x = p.x >= b.xlo && p.x <= b.xhi, in_y = p.y >= b.ylo && p.y <= b.yhi;
  return in_x && in_y && (p.x == b.xlo || p.x == b.xhi || p.y == b.ylo || p.y == b.yhi);
}

bool orthogonal_or_diagonal(const bend_point& a, const bend_point& b) {
  const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
  return dx == 0 || dy == 0 || std::llabs(dx) == std::llabs(dy);
}

// The parameters (0..1 along a to b) of the part of the segment inside the
// closed box; false when it misses the box.
bool clip_to_box(const bend_point& a, const bend_point& b, const box_typ& box, double* t0, double* t1) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  double lo = 0, hi = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {static_cast<double>(a.x) - box.xlo, static_cast<double>(box.xhi) - a.x,
                       static_cast<double>(a.y) - box.ylo, static_cast<double>(box.yhi) - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) lo = std::max(lo, r);
    else hi = std::min(hi, r);
  }
  if (lo > hi) return false;
  *t0 = lo, *t1 = hi;
  return true;
}

bend_point at(const bend_point& a, const bend_point& b, double t) {
  return {static_cast<int32_t>(std::llround(a.x + t * (static_cast<double>(b.x) - a.x))),
          static_cast<int32_t>(std::llround(a.y + t * (static_cast<double>(b.y) - a.y)))};
}

// The position of an edge point on the box's outline, counted counter-
// clockwise from the low corner.
int64_t outline_position(const bend_point& p, const box_typ& b) {
  const int64_t w = static_cast<int64_t>(b.xhi) - b.xlo, h = static_cast<int64_t>(b.yhi) - b.ylo;
  if (p.y == b.ylo && p.x < b.xhi) return p.x - static_cast<int64_t>(b.xlo);
  if (p.x == b.xhi && p.y < b.yhi) return w + (p.y - static_cast<int64_t>(b.ylo));
  if (p.y == b.yhi && p.x > b.xlo) return w + h + (static_cast<int64_t>(b.xhi) - p.x);
  return 2 * w + h + (static_cast<int64_t>(b.yhi) - p.y);
}

int64_t outline_length(const box_typ& b) {
  return 2 * ((static_cast<int64_t>(b.xhi) - b.xlo) + (static_cast<int64_t>(b.yhi) - b.ylo));
}

int64_t forward(int64_t from, int64_t to, int64_t length) { return ((to - from) % length + length) % length; }

}  // namespace

std::vector<bend_point> corners_on_walk(const box_typ& b, const box_crossing& c, bend_way way) {
  const int64_t length = outline_length(b);
  const int64_t w = static_cast<int64_t>(b.xhi) - b.xlo, h = static_cast<int64_t>(b.yhi) - b.ylo;
  const bend_point corners[4] = {{b.xlo, b.ylo}, {b.xhi, b.ylo}, {b.xhi, b.yhi}, {b.xlo, b.yhi}};
  const int64_t at_corner[4] = {0, w, w + h, 2 * w + h};
  const int64_t from = outline_position(c.enter, b), to = outline_position(c.leave, b);
  const bool ccw = way == bend_way::counter_clockwise;
  const int64_t span = ccw ? forward(from, to, length) : forward(to, from, length);
  std::vector<std::pair<int64_t, bend_point>> passed;
  for (int i = 0; i < 4; ++i) {
    const int64_t d = ccw ? forward(from, at_corner[i], length) : forward(at_corner[i], from, length);
    if (d > 0 && d < span) passed.push_back({d, corners[i]});
  }
  std::sort(passed.begin(), passed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<bend_point> out;
  for (const auto& p : passed) out.push_back(p.second);
  return out;
}

namespace {

void append_point(std::vector<bend_point>* line, const bend_point& p) {
  if (line->empty() || !(line->back() == p)) line->push_back(p);
}

}  // namespace

std::vector<bend_point> splice_walk(const std::vector<bend_point>& line, const box_crossing& crossing,
                                    const std::vector<bend_point>& corners) {
  std::vector<bend_point> out;
  for (size_t i = 0; i <= crossing.first; ++i) append_point(&out, line[i]);
  append_point(&out, crossing.enter);
  for (const bend_point& p : corners) append_point(&out, p);
  append_point(&out, crossing.leave);
  for (size_t i = crossing.last + 1; i < line.size(); ++i) append_point(&out, line[i]);
  return out;
}

box_typ clearance_box(shape_typ* obstacle, shape_typ* wire_shape, int layer) {
  const int32_t width = wire_shape->diameter;
  // Half the width rounded up, so that an odd width keeps the whole
  // clearance too.
  const int32_t reach = objects_conflict(obstacle, wire_shape, layer) + (width + 1) / 2;
  box_typ box(snap_x_to_wire_grid(obstacle->xlo - reach, layer, width, -1),
              snap_y_to_wire_grid(obstacle->ylo - reach, layer, width, -1),
              snap_x_to_wire_grid(obstacle->xhi + reach, layer, width, 1),
              snap_y_to_wire_grid(obstacle->yhi + reach, layer, width, 1));
  box.set(std::min(box.xlo, obstacle->xlo - reach), std::min(box.ylo, obstacle->ylo - reach),
          std::max(box.xhi, obstacle->xhi + reach), std::max(box.yhi, obstacle->yhi + reach));
  return box;
}

namespace {

// The corners of a cut region counter-clockwise from the low end of its
// bottom side.
std::vector<bend_point> region_corners(const bend_region& r) {
  if (!r.outline.empty()) return r.outline;
  const box_typ& b = r.box;
  const int32_t c = r.cut;
  return {{b.xlo + c, b.ylo}, {b.xhi - c, b.ylo}, {b.xhi, b.ylo + c}, {b.xhi, b.yhi - c},
          {b.xhi - c, b.yhi}, {b.xlo + c, b.yhi}, {b.xlo, b.yhi - c}, {b.xlo, b.ylo + c}};
}

// Which side of the edge a to b the point lies on: above 0 inside (on
// its left, the corners running counter-clockwise), 0 on its line.
double edge_side(const bend_point& a, const bend_point& b, double x, double y) {
  return (static_cast<double>(b.x) - a.x) * (y - a.y) - (static_cast<double>(b.y) - a.y) * (x - a.x);
}

bool inside_region(const std::vector<bend_point>& v, double x, double y) {
  for (size_t i = 0; i < v.size(); ++i)
    if (edge_side(v[i], v[(i + 1) % v.size()], x, y) <= 0) return false;
  return true;
}

bool on_region_edge(const std::vector<bend_point>& v, const bend_point& p) {
  bool on = false;
  for (size_t i = 0; i < v.size(); ++i) {
    const double s = edge_side(v[i], v[(i + 1) % v.size()], p.x, p.y);
    if (s < 0) return false;
    on = on || s == 0;
  }
  return on;
}

// The part of the segment inside the closed region, as parameters along
// it; false when it misses the region.
bool clip_to_region(const std::vector<bend_point>& v, const bend_point& a, const bend_point& b, double* t0,
                    double* t1) {
  double lo = 0, hi = 1;
  for (size_t i = 0; i < v.size(); ++i) {
    const bend_point& p = v[i];
    const bend_point& q = v[(i + 1) % v.size()];
    const double f0 = edge_side(p, q, a.x, a.y), f1 = edge_side(p, q, b.x, b.y);
    if (f0 < 0 && f1 < 0) return false;
    if (f0 < 0) lo = std::max(lo, f0 / (f0 - f1));
    else if (f1 < 0) hi = std::min(hi, f0 / (f0 - f1));
  }
  if (lo > hi) return false;
  *t0 = lo, *t1 = hi;
  return true;
}

// Lengths along the outline count the larger of the two axis steps: every
// side is orthogonal or at 45 degrees, so that is exact in whole units.
int64_t step_length(const bend_point& a, const bend_point& b) {
  return std::max(std::llabs(static_cast<int64_t>(b.x) - a.x), std::llabs(static_cast<int64_t>(b.y) - a.y));
}

int64_t region_position(const std::vector<bend_point>& v, const bend_point& p) {
  int64_t at_corner = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const bend_point& a = v[i];
    const bend_point& b = v[(i + 1) % v.size()];
    const bool within = p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
                        p.y <= std::max(a.y, b.y);
    if (within && edge_side(a, b, p.x, p.y) == 0) return at_corner + step_length(a, p);
    at_corner += step_length(a, b);
  }
  return at_corner;
}

int64_t region_outline_length(const std::vector<bend_point>& v) {
  int64_t length = 0;
  for (size_t i = 0; i < v.size(); ++i) length += step_length(v[i], v[(i + 1) % v.size()]);
  return length;
}

}  // namespace

bool region_is_cut(const bend_region& r) {
  if (!r.outline.empty()) return true;
  return r.cut > 0 && 2 * static_cast<int64_t>(r.cut) < static_cast<int64_t>(r.box.xhi) - r.box.xlo &&
         2 * static_cast<int64_t>(r.cut) < static_cast<int64_t>(r.box.yhi) - r.box.ylo;
}

bool find_region_crossing(const std::vector<bend_point>& line, const bend_region& region, box_crossing* out) {
  if (!region_is_cut(region)) return find_box_crossing(line, region.box, out);
  if (line.size() < 2) return false;
  const std::vector<bend_point> v = region_corners(region);
  auto strictly_in = [&v](const bend_point& p) { return inside_region(v, p.x, p.y); };
  if (strictly_in(line.front()) || strictly_in(line.back())) return false;
  bool found = false;
  for (size_t k = 0; k + 1 < line.size(); ++k) {
    const bend_point& a = line[k];
    const bend_point& b = line[k + 1];
    double t0, t1;
    if (!clip_to_region(v, a, b, &t0, &t1) || t1 <= t0) continue;
    // Running along a side is no entry.
    const double tm = (t0 + t1) / 2;
    if (!inside_region(v, a.x + tm * (static_cast<double>(b.x) - a.x), a.y + tm * (static_cast<double>(b.y) - a.y)))
      continue;
    if (!orthogonal_or_diagonal(a, b)) return false;
    // A slanted line meeting a side slanted the other way may meet it
    // between two whole points: no walk along the outline starts there,
    // and the nearest whole point would bend the line off its angle.
    auto on_line = [&a, &b](const bend_point& p) { return edge_side(a, b, p.x, p.y) == 0; };
    if (!found) {
      out->first = k;
      out->enter = at(a, b, t0);
      if (!on_line(out->enter)) return false;
      found = true;
    }
    out->last = k;
    out->leave = at(a, b, t1);
    if (!on_line(out->leave)) return false;
  }
  if (!found) return false;
  return on_region_edge(v, out->enter) && on_region_edge(v, out->leave) && !(out->enter == out->leave);
}

std::vector<bend_point> corners_on_region_walk(const bend_region& region, const box_crossing& c, bend_way way) {
  if (!region_is_cut(region)) return corners_on_walk(region.box, c, way);
  const std::vector<bend_point> v = region_corners(region);
  const int64_t length = region_outline_length(v);
  const int64_t from = region_position(v, c.enter), to = region_position(v, c.leave);
  const bool ccw = way == bend_way::counter_clockwise;
  const int64_t span = ccw ? forward(from, to, length) : forward(to, from, length);
  std::vector<std::pair<int64_t, bend_point>> passed;
  for (const bend_point& corner : v) {
    const int64_t at_corner = region_position(v, corner);
    const int64_t d = ccw ? forward(from, at_corner, length) : forward(at_corner, from, length);
    if (d > 0 && d < span) passed.push_back({d, corner});
  }
  std::sort(passed.begin(), passed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<bend_point> out;
  for (const auto& p : passed) out.push_back(p.second);
  return out;
}

std::vector<bend_point> detour_round_region(const std::vector<bend_point>& line, const bend_region& region,
                                            const box_crossing& crossing, bend_way way) {
  if (!region_is_cut(region)) return detour_round_box(line, region.box, crossing, way);
  return splice_walk(line, crossing, corners_on_region_walk(region, crossing, way));
}

int64_t region_walk_length(const bend_region& region, const box_crossing& c, bend_way way) {
  if (!region_is_cut(region)) return walk_length(region.box, c, way);
  const std::vector<bend_point> v = region_corners(region);
  const int64_t length = region_outline_length(v);
  const int64_t from = region_position(v, c.enter), to = region_position(v, c.leave);
  return way == bend_way::counter_clockwise ? forward(from, to, length) : forward(to, from, length);
}

bool clearance_octagon(shape_typ* obstacle, shape_typ* wire_shape, int layer, bend_region* out) {
  if (is_ic_mode() || route_controls.diagonals_forbidden || !obstacle || !wire_shape || !wire_shape->isPath())
    return false;
  const int64_t dx = static_cast<int64_t>(wire_shape->xsize) - wire_shape->xpt;
  const int64_t dy = static_cast<int64_t>(wire_shape->ysize) - wire_shape->ypt;
  if (dx == 0 || std::llabs(dx) != std::llabs(dy)) return false;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0, other_width = 0;
  if (obstacle->shapeKind() == CIRCLE) {
    xlo = xhi = static_cast<int32_t>((static_cast<int64_t>(obstacle->xlo) + obstacle->xhi) / 2);
    ylo = yhi = static_cast<int32_t>((static_cast<int64_t>(obstacle->ylo) + obstacle->yhi) / 2);
    other_width = obstacle->xhi - obstacle->xlo;
  } else if (obstacle->isPath() && obstacle->objKind() == OBJ_TERM && obstacle->diameter > 0) {
    xlo = std::min(obstacle->xpt, obstacle->xsize), xhi = std::max(obstacle->xpt, obstacle->xsize);
    ylo = std::min(obstacle->ypt, obstacle->ysize), yhi = std::max(obstacle->ypt, obstacle->ysize);
    other_width = obstacle->diameter;
  } else {
    return false;
  }
  const int32_t width = wire_shape->diameter;
  const int32_t reach = objects_conflict(obstacle, wire_shape, layer) + (width + other_width + 1) / 2;
  box_typ box(snap_x_to_wire_grid(xlo - reach, layer, width, -1), snap_y_to_wire_grid(ylo - reach, layer, width, -1),
              snap_x_to_wire_grid(xhi + reach, layer, width, 1), snap_y_to_wire_grid(yhi + reach, layer, width, 1));
  box.set(std::min(box.xlo, xlo - reach), std::min(box.ylo, ylo - reach), std::max(box.xhi, xhi + reach),
          std::max(box.yhi, yhi + reach));
  // A slanted side through the grown box's corner less the cut lies
  // (2 reach - cut) / sqrt 2 from the centre's corner: at least the reach
  // while the cut is at most reach (2 - sqrt 2), rounded down.
  out->box = box;
  out->cut = static_cast<int32_t>(std::floor(reach * (2.0 - std::sqrt(2.0))));
  return region_is_cut(*out);
}

bool clearance_diamond(shape_typ* obstacle, shape_typ* wire_shape, int layer, int dir, bend_region* out) {
  if (is_ic_mode() || route_controls.diagonals_forbidden || !obstacle || !wire_shape || !wire_shape->isPath())
    return false;
  if (dir < DIR_NE || dir > DIR_NW || obstacle->shapeKind() == CIRCLE) return false;
  if (obstacle->isPath() && obstacle->objKind() == OBJ_TERM && obstacle->diameter > 0) return false;
  const int64_t dx = static_cast<int64_t>(wire_shape->xsize) - wire_shape->xpt;
  const int64_t dy = static_cast<int64_t>(wire_shape->ysize) - wire_shape->ypt;
  const bool slanted = dx != 0 && std::llabs(dx) == std::llabs(dy);
  if (!slanted && (dx == 0) == (dy == 0)) return false;
  const int32_t width = wire_shape->diameter;
  const int64_t room = objects_conflict(obstacle, wire_shape, layer) + (width & ~1);
  int64_t e = static_cast<int64_t>(std::ceil(std::sqrt(2.0) * static_cast<double>(room)));
  const int64_t snapped = snap_x_to_wire_grid(static_cast<int32_t>(obstacle->xhi + e), layer, width, 1);
  e = std::max(e, snapped - obstacle->xhi);
  // The slanted sides as their lines: x + y from s1 to s2, x - y from d1
  // to d2.  A corner of two of them lies on a whole point when both sums
  // are even or both odd, and the wire's line (x - y or x + y constant)
  // meets the sides across it on one when its own constant is too.
  // A straight wire meets the slanted sides on whole points whatever their
  // sums.
  const int64_t line = !slanted ? 0
                       : dx == dy ? static_cast<int64_t>(wire_shape->xpt) - wire_shape->ypt
                                  : static_cast<int64_t>(wire_shape->xpt) + wire_shape->ypt;
  const int64_t parity = line & 1;
  auto out_low = [parity](int64_t v) { return (v & 1) == parity ? v : v - 1; };
  auto out_high = [parity](int64_t v) { return (v & 1) == parity ? v : v + 1; };
  const int64_t s1 = out_low(static_cast<int64_t>(obstacle->xlo) + obstacle->ylo - e);
  const int64_t s2 = out_high(static_cast<int64_t>(obstacle->xhi) + obstacle->yhi + e);
  const int64_t d1 = out_low(static_cast<int64_t>(obstacle->xlo) - obstacle->yhi - e);
  const int64_t d2 = out_high(static_cast<int64_t>(obstacle->xhi) - obstacle->ylo + e);
  auto corner = [](int64_t s, int64_t d) {
    return bend_point{static_cast<int32_t>((s + d) / 2), static_cast<int32_t>((s - d) / 2)};
  };
  const bend_point bottom = corner(s1, d2), right = corner(s2, d2), top = corner(s2, d1), left = corner(s1, d1);
  out->box = box_typ(left.x, bottom.y, right.x, top.y);
  out->cut = 0;
  out->outline = {bottom, right, top, left};
  out->detour_dir = 0;
  if (!slanted && push_allow_jog() == 0) {
    box_typ& b = out->box;
    b.set(std::min({b.xlo, wire_shape->xpt, wire_shape->xsize}), std::min({b.ylo, wire_shape->ypt, wire_shape->ysize}),
          std::max({b.xhi, wire_shape->xpt, wire_shape->xsize}), std::max({b.yhi, wire_shape->ypt, wire_shape->ysize}));
    out->outline.clear();
    if (dy == 0) out->detour_dir = dir == DIR_NE || dir == DIR_NW ? DIR_N : DIR_S;
    else out->detour_dir = dir == DIR_NE || dir == DIR_SE ? DIR_E : DIR_W;
  }
  return true;
}

bool clearance_turned_outline(shape_typ* obstacle, shape_typ* wire_shape, int layer, bend_region* out) {
  if (is_ic_mode() || route_controls.diagonals_forbidden || !obstacle || !wire_shape || !wire_shape->isPath())
    return false;
  if (obstacle->objKind() != OBJ_TERM || !obstacle->p_object || obstacle->shapeKind() != RECTANGLE) return false;
  const term_typ* t = obstacle->term();
  const std::vector<term_outline>* list = t ? term_outlines(t) : nullptr;
  if (!list) return false;
  const int index = outline_holding(obstacle, layer, *list, t);
  if (index < 0) return false;
  const term_outline& o = (*list)[static_cast<size_t>(index)];
  if (o.kind != 0 || o.corners.size() < 3) return false;
  const bool exact = o.exact.size() == o.corners.size();
  // The copper's extents along x, y, x + y and x - y.
  double xlo = HUGE_VAL, ylo = HUGE_VAL, xhi = -HUGE_VAL, yhi = -HUGE_VAL;
  double slo = HUGE_VAL, shi = -HUGE_VAL, dlo = HUGE_VAL, dhi = -HUGE_VAL;
  for (size_t i = 0; i < o.corners.size(); ++i) {
    const double x = t->x + (exact ? o.exact[i].first : o.corners[i].first);
    const double y = t->y + (exact ? o.exact[i].second : o.corners[i].second);
    xlo = std::min(xlo, x), xhi = std::max(xhi, x), ylo = std::min(ylo, y), yhi = std::max(yhi, y);
    slo = std::min(slo, x + y), shi = std::max(shi, x + y), dlo = std::min(dlo, x - y), dhi = std::max(dhi, x - y);
  }
  const int32_t width = wire_shape->diameter;
  // Half the width rounded up and one unit more: the corners the copper
  // has lie between the units, and the check measures them there.
  const double reach = objects_conflict(obstacle, wire_shape, layer) + (width + 1) / 2 + o.width / 2.0 + 1;
  const double slant = reach * std::sqrt(2.0);
  const auto low = [](double v) { return static_cast<int64_t>(std::floor(v)); };
  const auto high = [](double v) { return static_cast<int64_t>(std::ceil(v)); };
  int64_t bx0 = snap_x_to_wire_grid(static_cast<int32_t>(low(xlo - reach)), layer, width, -1);
  int64_t by0 = snap_y_to_wire_grid(static_cast<int32_t>(low(ylo - reach)), layer, width, -1);
  int64_t bx1 = snap_x_to_wire_grid(static_cast<int32_t>(high(xhi + reach)), layer, width, 1);
  int64_t by1 = snap_y_to_wire_grid(static_cast<int32_t>(high(yhi + reach)), layer, width, 1);
  bx0 = std::min(bx0, low(xlo - reach)), by0 = std::min(by0, low(ylo - reach));
  bx1 = std::max(bx1, high(xhi + reach)), by1 = std::max(by1, high(yhi + reach));
  int64_t s0 = low(slo - slant), s1 = high(shi + slant), d0 = low(dlo - slant), d1 = high(dhi + slant);
  // A 45-degree wire meets the sides slanted the other way on whole points
  // only when their sums agree with its own line's.
  const int64_t dx = static_cast<int64_t>(wire_shape->xsize) - wire_shape->xpt;
  const int64_t dy = static_cast<int64_t>(wire_shape->ysize) - wire_shape->ypt;
  if (dx != 0 && dx == dy) {
    const int64_t parity = (static_cast<int64_t>(wire_shape->xpt) - wire_shape->ypt) & 1;
    if ((s0 & 1) != parity) --s0;
    if ((s1 & 1) != parity) ++s1;
  } else if (dx != 0 && dx == -dy) {
    const int64_t parity = (static_cast<int64_t>(wire_shape->xpt) + wire_shape->ypt) & 1;
    if ((d0 & 1) != parity) --d0;
    if ((d1 & 1) != parity) ++d1;
  }
  // A slanted side that cuts no corner of the box goes through it.
  s0 = std::max(s0, bx0 + by0), s1 = std::min(s1, bx1 + by1);
  d0 = std::max(d0, bx0 - by1), d1 = std::min(d1, bx1 - by0);
  // A straight side that the two slanted ones beside it cut off stands
  // where they meet, half a unit inside it at most: within the unit the
  // reach has to spare.
  const auto floor_half = [](int64_t v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
  const auto ceil_half = [&](int64_t v) { return -floor_half(-v); };
  bx1 = std::min(bx1, floor_half(s1 + d1)), bx0 = std::max(bx0, ceil_half(s0 + d0));
  by1 = std::min(by1, floor_half(s1 - d0)), by0 = std::max(by0, ceil_half(s0 - d1));
  const auto unit = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX - 1)); };
  const bend_point corners[8] = {{unit(s0 - by0), unit(by0)}, {unit(d1 + by0), unit(by0)},
                                 {unit(bx1), unit(bx1 - d1)}, {unit(bx1), unit(s1 - bx1)},
                                 {unit(s1 - by1), unit(by1)}, {unit(d0 + by1), unit(by1)},
                                 {unit(bx0), unit(bx0 - d0)}, {unit(bx0), unit(s0 - bx0)}};
  // Each side runs its own way round, counter-clockwise, or has no length.
  const int steps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  for (int i = 0; i < 8; ++i) {
    const int64_t ex = static_cast<int64_t>(corners[(i + 1) % 8].x) - corners[i].x;
    const int64_t ey = static_cast<int64_t>(corners[(i + 1) % 8].y) - corners[i].y;
    const int64_t along = steps[i][0] != 0 ? ex * steps[i][0] : ey * steps[i][1];
    if (along < 0 || ex * steps[i][1] != ey * steps[i][0]) return false;
  }
  out->outline.clear();
  for (const bend_point& p : corners)
    if (out->outline.empty() || !(out->outline.back() == p)) out->outline.push_back(p);
  while (out->outline.size() > 1 && out->outline.front() == out->outline.back()) out->outline.pop_back();
  if (out->outline.size() < 3) return false;
  out->box = box_typ(unit(bx0), unit(by0), unit(bx1), unit(by1));
  out->cut = 0;
  out->detour_dir = 0;
  return true;
}

std::vector<bend_point> points_of(const wire_typ* w) {
  std::vector<bend_point> out;
  if (!w->shape) return out;
  out.push_back({w->shape->xpt, w->shape->ypt});
  for (const shape_typ* s = w->shape; s; s = s->next) out.push_back({s->xsize, s->ysize});
  return out;
}

std::vector<shape_typ*> bendable_shapes(wire_typ* w, int layer) {
  std::vector<shape_typ*> out;
  const shape_typ* prev = nullptr;
  for (shape_typ* s = w->shape; s; prev = s, s = s->next) {
    if (!s->isPath() || s->zlo != layer || s->zhi != layer) return {};
    if (prev && (prev->xsize != s->xpt || prev->ysize != s->ypt || prev->diameter != s->diameter)) return {};
    out.push_back(s);
  }
  return out;
}

bool inside_board(const bend_point& p) {
  design_box b = pcb_boundary;
  if (b.xlo >= b.xhi || b.ylo >= b.yhi) b = design_bounds;
  if (b.xlo >= b.xhi || b.ylo >= b.yhi) return true;
  return p.x >= b.xlo && p.x <= b.xhi && p.y >= b.ylo && p.y <= b.yhi;
}

void tidy_pushed_wire(wire_typ* w) {
  if (w->state() == WIRE_DELETED || !w->shape || !w->shape->zoned()) return;
  unspike_zoned_wires(w->shape);
  remove_wire_loops(w->shape);
  unspike_zoned_wires(w->shape);
  remove_notches_zoned(w, true);
}

void replace_stretch(wire_typ* w, const std::vector<shape_typ*>& shapes, size_t first, size_t last,
                     const std::vector<bend_point>& path) {
  shape_typ* f = shapes[first];
  for (size_t i = first; i <= last; ++i)
    if (shapes[i]->zoned()) irtu_UnzoneShape(shapes[i]);
  for (size_t i = first + 1; i <= last; ++i) {
    irtu_remove_next_shape(f);
    irtu_DeleteGPathShape(shapes[i], false, 0);
  }
  std::vector<std::pair<int32_t, int32_t>> points;
  for (const bend_point& p : path) points.emplace_back(p.x, p.y);
  lay_path_over_segment(f, first > 0 ? shapes[first - 1] : nullptr, points, false);
  unspike_zoned_wires(w->shape);
}

namespace {

// The outline measures set the check mode for themselves.
struct check_mode_kept {
  bool report = check_state.report;
  int32_t mode = check_state.mode;
  bool skip_fixed = check_state.skip_fixed_pairs;
  bool placement = check_state.placement_check;
  ~check_mode_kept() {
    check_state.report = report, check_state.mode = mode;
    check_state.skip_fixed_pairs = skip_fixed, check_state.placement_check = placement;
  }
};

}  // namespace

// The push measures the conflicts of a wire with the objects of other
// nets: the same-net rules of the check are not its business.
struct other_nets_measure {
  check_mode_kept kept;
  other_nets_measure() { set_check_mode(false, 0, false, false); }
};

shape_typ* outline_piece_too_near(shape_typ* s) {
  if (largest_outline_gap <= 0 || !s || s->objKind() != OBJ_WIRE || !s->wire()) return nullptr;
  check_mode_kept kept;
  // Only the pads of other nets: a wire may enter its own pads anywhere.
  const net_typ* net = s->wire()->net();
  const int32_t halo = conflict_search_box(s) + largest_outline_gap;
  for (int layer = std::max<int>(s->zlo, 1); layer <= std::min<int>(s->zhi, design_layer_count); ++layer) {
    std::vector<shape_typ*> pieces;
    ZoneSearch* z = zone_search_around_box(s, halo, layer, 0, 0);
    while (shape_typ* c = zone_search_next(z))
      if (c->objKind() == OBJ_TERM && c->p_object && c->term() && term_outlines(c->term()) &&
          (!net || c->term()->net() != net))
        pieces.push_back(c);
    z->release();
    for (shape_typ* c : pieces)
      if (too_near_outline_of_piece(s, c, layer)) return c;
  }
  return nullptr;
}

bool too_near_piece_outline(shape_typ* s, const shape_typ* piece, int layer) {
  check_mode_kept kept;
  return too_near_outline_of_piece(s, piece, layer);
}

namespace {

bool conflicts_with(wire_typ* w, shape_typ* obstacle) {
  other_nets_measure measure;
  for (shape_typ* s = w->shape; s; s = s->next) {
    const int lo = std::max(s->zlo, obstacle->zlo), hi = std::min(s->zhi, obstacle->zhi);
    for (int l = lo; l <= hi; ++l)
      if (wires_conflict(s, obstacle, l, l) || too_near_piece_outline(s, obstacle, l)) return true;
  }
  return false;
}

}  // namespace

namespace {

bool shares_end_terminal(const wire_typ* a, const wire_typ* b) {
  for (const term_typ* t : {b->from, b->to})
    if (t && (a->from == t || a->to == t)) return true;
  return false;
}

}  // namespace

bool own_net_joins_stretch(wire_typ* w, const std::vector<bend_point>& stretch, int32_t half_width, int layer) {
  net_typ* net = w->net();
  bool joined = false;
  for (size_t i = 0; i + 1 < stretch.size() && !joined; ++i) {
    const box_typ b(std::min(stretch[i].x, stretch[i + 1].x) - half_width,
                    std::min(stretch[i].y, stretch[i + 1].y) - half_width,
                    std::max(stretch[i].x, stretch[i + 1].x) + half_width,
                    std::max(stretch[i].y, stretch[i + 1].y) + half_width);
    ZoneSearch* z = zone_search_begin(b.xlo, b.ylo, b.xhi, b.yhi, layer, layer, 0, 0, false, route_zone_index());
    while (shape_typ* s = zone_search_next(z)) {
      if (s->isDeleted() || s->p_object == w || !s->canHaveNet() || s->getNet() != net) continue;
      // The terminals the wire ends on, and the wires ending on them, stay
      // joined by its ends.
      if (s->objKind() == OBJ_TERM && s->term() && (s->term() == w->from || s->term() == w->to)) continue;
      if (s->objKind() == OBJ_WIRE && s->wire() && shares_end_terminal(s->wire(), w)) continue;
      if (s->xhi >= b.xlo && s->xlo <= b.xhi && s->yhi >= b.ylo && s->ylo <= b.yhi) {
        joined = true;
        break;
      }
    }
    z->release();
  }
  return joined;
}

bool find_box_crossing(const std::vector<bend_point>& line, const box_typ& box, box_crossing* out) {
  if (line.size() < 2 || box.xlo >= box.xhi || box.ylo >= box.yhi) return false;
  if (strictly_inside(line.front(), box) || strictly_inside(line.back(), box)) return false;
  bool found = false;
  for (size_t k = 0; k + 1 < line.size(); ++k) {
    const bend_point& a = line[k];
    const bend_point& b = line[k + 1];
    double t0, t1;
    if (!clip_to_box(a, b, box, &t0, &t1) || t1 <= t0) continue;
    if (!strictly_inside(at(a, b, (t0 + t1) / 2), box)) {
      // Running along an edge is no entry, but a segment too short to
      // show its middle inside on the integer grid still may be one.
      const double mx = a.x + (t0 + t1) / 2 * (static_cast<double>(b.x) - a.x);
      const double my = a.y + (t0 + t1) / 2 * (static_cast<double>(b.y) - a.y);
      if (!(mx > box.xlo && mx < box.xhi && my > box.ylo && my < box.yhi)) continue;
    }
    if (!orthogonal_or_diagonal(a, b)) return false;
    if (!found) {
      out->first = k;
      out->enter = at(a, b, t0);
      found = true;
    }
    out->last = k;
    out->leave = at(a, b, t1);
  }
  if (!found) return false;
  return on_edge(out->enter, box) && on_edge(out->leave, box) && !(out->enter == out->leave);
}

std::vector<bend_point> detour_round_box(const std::vector<bend_point>& line, const box_typ& box,
                                         const box_crossing& crossing, bend_way way) {
  return splice_walk(line, crossing, corners_on_walk(box, crossing, way));
}

int64_t walk_length(const box_typ& box, const box_crossing& c, bend_way way) {
  const int64_t length = outline_length(box);
  const int64_t from = outline_position(c.enter, box), to = outline_position(c.leave, box);
  return way == bend_way::counter_clockwise ? forward(from, to, length) : forward(to, from, length);
}

int count_wire_conflicts(wire_typ* w) {
  other_nets_measure measure;
  int count = 0;
  for (shape_typ* s = w->shape; s; s = s->next) {
    const int32_t halo = conflict_search_box(s);
    for (int l = s->zlo; l <= s->zhi; ++l) {
      ZoneSearch* z = zone_search_around_box(s, halo, l, 0, 0);
      while (shape_typ* c = zone_search_next(z))
        if (c != s && wires_conflict(s, c, l, l)) ++count;
      z->release();
    }
    // The copper of a turned pad that its pieces leave bare, as the check
    // a user asks for measures it.
    if (outline_piece_too_near(s)) ++count;
  }
  return count;
}

bool wire_movable(const wire_typ* w) {
  if (!w || !w->shape || w->state() == WIRE_DELETED) return false;
  if (w->fixed() || (w->attributes & (wire_attr::kJumper | wire_attr::kFix | wire_attr::kProtect))) return false;
  if (w->shieldKind() == ShieldLoop || w->shieldKind() == InnerWire) return false;
  return w->net() && !(w->net()->flags & net_flags::kSkip);
}

namespace {

// The objects (the owners of shapes, with their kinds) the wire's shapes
// are in conflict with.
struct partner {
  const void* owner = nullptr;
  int kind = 0;
  bool operator==(const partner& o) const { return owner == o.owner; }
};
std::vector<partner> conflict_partners(wire_typ* w) {
  other_nets_measure measure;
  std::vector<partner> out;
  for (shape_typ* s = w->shape; s; s = s->next) {
    const int32_t halo = conflict_search_box(s);
    for (int l = s->zlo; l <= s->zhi; ++l) {
      ZoneSearch* z = zone_search_around_box(s, halo, l, 0, 0);
      while (shape_typ* c = zone_search_next(z)) {
        const partner p{c->p_object, c->objKind()};
        if (c != s && c->p_object != w && wires_conflict(s, c, l, l) && std::find(out.begin(), out.end(), p) == out.end())
          out.push_back(p);
      }
      z->release();
    }
    if (const shape_typ* piece = outline_piece_too_near(s)) {
        const partner p{piece->p_object, piece->objKind()};
      if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    }
  }
  return out;
}

}  // namespace

std::vector<const void*> conflict_partner_owners(wire_typ* w) {
  std::vector<const void*> out;
  for (const partner& p : conflict_partners(w)) out.push_back(p.owner);
  return out;
}

int conflicts_between(wire_typ* w, const void* other) {
  other_nets_measure measure;
  int count = 0;
  for (shape_typ* s = w->shape; s; s = s->next) {
    const int32_t halo = conflict_search_box(s);
    for (int l = s->zlo; l <= s->zhi; ++l) {
      ZoneSearch* z = zone_search_around_box(s, halo, l, 0, 0);
      while (shape_typ* c = zone_search_next(z))
        if (c->p_object == other && wires_conflict(s, c, l, l)) ++count;
      z->release();
    }
  }
  return count;
}

namespace {

// The most wires one tree may push: each costs a few conflict searches, and
// a push that needs more moves more than it clears.
constexpr int kPushTreeNodes = 24;

// A wire that a bent stretch pushed, and what it may end with: none of its
// conflicts with its pusher, and no more of the others than it had.
struct pushed_wire {
  wire_typ* wire = nullptr;
  const void* pusher = nullptr;
  int allowed = 0;
};

// One push tree: the wires it has bent so far (the root first) and what is
// left of its budget.
struct push_tree {
  std::vector<pushed_wire> wires;
  int depth_limit = 0;
  int nodes_left = 0;
  // The wire whose shape the root goes round: it stays, since bending it
  // deeper in the tree would free the obstacle the root is still measured
  // against.
  const void* staying = nullptr;
  bool holds(const void* w) const {
    return w == staying ||
           std::any_of(wires.begin(), wires.end(), [w](const pushed_wire& p) { return p.wire == w; });
  }
  // Every pushed wire still within what it may end with: a later sibling
  // may have been bent into one pushed before it.
  bool children_hold() const {
    for (size_t i = 1; i < wires.size(); ++i) {
      wire_typ* w = wires[i].wire;
      if (w->state() == WIRE_DELETED || !w->shape) return false;
      if (conflicts_between(w, wires[i].pusher) > 0 || count_wire_conflicts(w) > wires[i].allowed) return false;
    }
    return true;
  }
};

// The rectangle that stands for the copper of a bent stretch (its walk
// round the box) when it pushes the next wire: owned by the bent wire, so
// that the clearance the next wire keeps from it is the one between the two
// wires.
void stretch_pusher(shape_typ* out, const shape_typ* model, const std::vector<bend_point>& path) {
  *out = *model;
  out->next = nullptr;
  out->setZoned(false);
  out->setShapeKind(RECTANGLE);
  out->setDir(DIR_N);
  const int32_t half = (model->diameter + 1) / 2;
  int32_t xlo = path[0].x, ylo = path[0].y, xhi = path[0].x, yhi = path[0].y;
  for (const bend_point& p : path) {
    xlo = std::min(xlo, p.x), ylo = std::min(ylo, p.y);
    xhi = std::max(xhi, p.x), yhi = std::max(yhi, p.y);
  }
  out->set(xlo - half, ylo - half, xhi + half, yhi + half);
}

int bend_node(wire_typ* w, shape_typ* obstacle, int layer, int depth, push_tree* tree);

// A bend trades no conflict for another: what the wire is in conflict with
// afterwards it was in conflict with before.
bool keeps_only_old_partners(wire_typ* w, const std::vector<partner>& old_partners) {
  for (const partner& p : conflict_partners(w))
    if (std::find(old_partners.begin(), old_partners.end(), p) == old_partners.end()) return false;
  return true;
}

// The wires of other nets that the bent wire came too close to (partners
// it had no conflict with before) pushed round its new stretch, each a
// node one level deeper; false when something else is met, when a wire of
// the tree is met again, or when a child cannot be bent.
bool push_children(wire_typ* w, const std::vector<partner>& old_partners, const std::vector<bend_point>& path,
                   int layer, int depth, push_tree* tree) {
  std::vector<wire_typ*> children;
  for (const partner& p : conflict_partners(w)) {
    if (std::find(old_partners.begin(), old_partners.end(), p) != old_partners.end()) continue;
    // Only wires are bent; a terminal or any other object stops the push,
    // and so does a wire of the tree met again (the push would go round
    // in a loop).
    auto* child = static_cast<wire_typ*>(const_cast<void*>(p.owner));
    if (p.kind != OBJ_WIRE || tree->holds(child) || !wire_movable(child)) return false;
    children.push_back(child);
  }
  if (children.empty()) return true;
  if (depth >= tree->depth_limit) return false;
  shape_typ pusher;
  stretch_pusher(&pusher, w->shape, path);
  for (wire_typ* child : children) {
    if (tree->nodes_left-- <= 0) return false;
    tree->wires.push_back({child, w, count_wire_conflicts(child) - conflicts_between(child, w)});
    if (bend_node(child, &pusher, layer, depth + 1, tree) != 0) return false;
  }
  return true;
}

// Bends the wire's stretch on the layer round the obstacle.  The root of a
// tree (depth 0) first tries a bend that pushes nothing, kept when the
// wire then has fewer conflicts and none with the obstacle; then, when the
// tree may go deeper, a bend that pushes the wires it meets, kept when the
// root ends so and every pushed wire within what it may end with.  A
// pushed wire (depth above 0) is bent only with its own children.
int bend_node(wire_typ* w, shape_typ* obstacle, int layer, int depth, push_tree* tree) {
  if (!wire_movable(w) || !obstacle) return -1;
  std::vector<shape_typ*> shapes = bendable_shapes(w, layer);
  if (shapes.empty()) return -1;
  const int32_t width = shapes.front()->diameter;
  bend_region region{clearance_box(obstacle, shapes.front(), layer), 0, {}, 0};
  const std::vector<bend_point> line = points_of(w);
  box_crossing crossing;
  bend_region turned;
  if (clearance_turned_outline(obstacle, shapes.front(), layer, &turned)) {
    // A pad turned off the axes is gone round along its own copper: its
    // pieces' box may miss where the wire comes too near it, and round
    // that box the wire would cut into the next lead.
    if (!find_region_crossing(line, turned, &crossing)) return -1;
    // The slanted sides are put on whole points for the segment that
    // enters, once it is known.
    if (crossing.first > 0 && clearance_turned_outline(obstacle, shapes[crossing.first], layer, &turned) &&
        !find_region_crossing(line, turned, &crossing))
      return -1;
    region = turned;
  } else {
    if (!find_box_crossing(line, region.box, &crossing)) return -1;
    // A segment at 45 degrees that enters a round pad's room goes round its
    // cut corners, where the line crosses them so.
    bend_region cut;
    box_crossing cut_crossing;
    if (clearance_octagon(obstacle, shapes[crossing.first], layer, &cut) &&
        find_region_crossing(line, cut, &cut_crossing)) {
      region = cut;
      crossing = cut_crossing;
    }
  }
  std::vector<bend_point> stretch{crossing.enter};
  for (size_t i = crossing.first + 1; i <= crossing.last; ++i) stretch.push_back(line[i]);
  stretch.push_back(crossing.leave);
  if (own_net_joins_stretch(w, stretch, (width + 1) / 2, layer)) return -1;
  const int before = count_wire_conflicts(w);
  const std::vector<partner> old_partners = conflict_partners(w);
  bend_way ways[2] = {bend_way::counter_clockwise, bend_way::clockwise};
  if (region_walk_length(region, crossing, ways[1]) < region_walk_length(region, crossing, ways[0]))
    std::swap(ways[0], ways[1]);
  const bool root = depth == 0;
  const int last_phase = root ? (tree->depth_limit > 0 ? 1 : 0) : 1;
  for (int pushing = root ? 0 : 1; pushing <= last_phase; ++pushing) {
    for (bend_way way : ways) {
      // The stretch's own points: from the first shape's start round the
      // box to the last shape's end.
      std::vector<bend_point> walk{crossing.enter};
      for (const bend_point& p : corners_on_region_walk(region, crossing, way)) append_point(&walk, p);
      append_point(&walk, crossing.leave);
      std::vector<bend_point> path{line[crossing.first]};
      for (const bend_point& p : walk) append_point(&path, p);
      append_point(&path, line[crossing.last + 1]);
      if (!std::all_of(path.begin(), path.end(), inside_board)) continue;
      if (path.size() < 2) continue;
      // A way tried before was rolled back, and the rollback makes the
      // shapes it had deleted again as new ones: the wire's chain is read
      // afresh.
      shapes = bendable_shapes(w, layer);
      if (shapes.size() <= crossing.last) return -1;
      const size_t tree_size = tree->wires.size();
      const int nodes_left = tree->nodes_left;
      ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
      replace_stretch(w, shapes, crossing.first, crossing.last, path);
      bool kept = w->state() != WIRE_DELETED && w->shape;
      if (kept && pushing) kept = push_children(w, old_partners, walk, layer, depth, tree);
      if (kept && root) {
        kept = !conflicts_with(w, obstacle) && count_wire_conflicts(w) < before && tree->children_hold() &&
               keeps_only_old_partners(w, old_partners);
      }
      if (kept && !root) {
        const auto self = std::find_if(tree->wires.begin(), tree->wires.end(),
                                       [w](const pushed_wire& p) { return p.wire == w; });
        kept = self != tree->wires.end() && conflicts_between(w, self->pusher) == 0 &&
               count_wire_conflicts(w) <= self->allowed;
      }
      if (kept) {
        release_checkpoint(checkpoint);
        return 0;
      }
      restore_checkpoint(checkpoint);
      tree->wires.resize(tree_size);
      tree->nodes_left = nodes_left;
    }
  }
  return -1;
}

}  // namespace

int push_wire_round(wire_typ* w, shape_typ* obstacle, int layer, int depth) {
  if (!w || !obstacle || !w->shape || w->state() == WIRE_DELETED) return -1;
  push_tree tree;
  tree.wires.push_back({w, obstacle, 0});
  tree.depth_limit = std::max(depth, 0);
  tree.nodes_left = kPushTreeNodes;
  if (obstacle->objKind() == OBJ_WIRE) tree.staying = obstacle->wire();
  if (bend_node(w, obstacle, layer, 0, &tree) != 0) return -1;
  // Every wire the tree bent is tidied once the whole tree stands, as the
  // push of one wire tidies its pushed wires.
  for (const pushed_wire& p : tree.wires) tidy_pushed_wire(p.wire);
  return 0;
}

int bend_wire_round(wire_typ* w, shape_typ* obstacle, int layer) { return push_wire_round(w, obstacle, layer, 0); }
