/*
 * Finds the order in which the member wires of a fat connection leave its terminals and stores it
 * as a polarity number, per layer and direction, in each terminal's table. assign_chain_polarities
 * takes the first and last segment of a fat chain and tries the group's known polarities on them
 * through evaluate_polarity, which splits a segment into member paths, clips them near the
 * terminal, joins them to the pins and measures the result. The trials become costs that compete
 * in polarity_pick. polarity_from_alignment fills the same tables from pin geometry alone, and
 * later trials then go by the stored order.
 */
#include "route/pairs/fat_polarity.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_set>

#include "checks/conflict_check.h"
#include "checks/pair_polarity.h"
#include "checks/pair_rule_table.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/router_state.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/point_lists.h"
#include "geometry/shape.h"
#include "route/control/route_costs.h"
#include "route/pairs/fat_escapes.h"
#include "route/pairs/pair_pitch.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

bool on_axis_ns(int direction) { return direction == DIR_N || direction == DIR_S; }

// The right hand of a travel direction, as a unit step.
void right_hand(int direction, int* rx, int* ry) {
  // North has +x on its right, so y grows to the north. Any value other than N, S or E takes the
  // west branch, which is why dp_split_segment checks the range of the direction first.
  switch (direction) {
    case DIR_N: *rx = 1, *ry = 0; break;
    case DIR_S: *rx = -1, *ry = 0; break;
    case DIR_E: *rx = 0, *ry = -1; break;
    default: *rx = 0, *ry = 1; break;
  }
}

// The sides belong to the box, so a point that lies exactly on an edge counts as inside.
bool inside(const box_typ& b, int32_t x, int32_t y) { return x >= b.xlo && x <= b.xhi && y >= b.ylo && y <= b.yhi; }

// Two orthogonal segments meet (cross, touch or overlap).
bool segments_meet(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1, int32_t bx2,
                   int32_t by2) {
  // Compares the bounding ranges in x and in y. That is exact only because the segments run
  // parallel to an axis; for slanted ones it would report meetings that do not exist. The <= makes
  // a shared end point count as a meeting.
  return std::max(std::min(ax1, ax2), std::min(bx1, bx2)) <= std::min(std::max(ax1, ax2), std::max(bx1, bx2)) &&
         std::max(std::min(ay1, ay2), std::min(by1, by2)) <= std::min(std::max(ay1, ay2), std::max(by1, by2));
}

// Both paths need at least one point. A path of a single point is handled as a segment of zero
// length, so a member clipped down to one point still takes part in the test.
bool paths_meet(const dp_member_path& a, const dp_member_path& b) {
  if (a.xs.size() == 1 && b.xs.size() == 1) return a.xs[0] == b.xs[0] && a.ys[0] == b.ys[0];
  for (size_t i = 0; i + 1 < std::max<size_t>(a.xs.size(), 2); ++i) {
    const size_t i2 = std::min(i + 1, a.xs.size() - 1);
    for (size_t j = 0; j + 1 < std::max<size_t>(b.xs.size(), 2); ++j) {
      const size_t j2 = std::min(j + 1, b.xs.size() - 1);
      if (segments_meet(a.xs[i], a.ys[i], a.xs[i2], a.ys[i2], b.xs[j], b.ys[j], b.xs[j2], b.ys[j2])) return true;
    }
  }
  return false;
}

// Drops repeated corners and corners in line with their neighbours.
void tidy_corners(dp_member_path* p) {
  std::vector<int32_t> xs, ys;
  for (size_t i = 0; i < p->xs.size(); ++i) {
    const int32_t x = p->xs[i], y = p->ys[i];
    if (!xs.empty() && xs.back() == x && ys.back() == y) continue;
    if (xs.size() >= 2) {
      const size_t n = xs.size();
      const bool line_x = xs[n - 2] == xs[n - 1] && xs[n - 1] == x;
      const bool line_y = ys[n - 2] == ys[n - 1] && ys[n - 1] == y;
      // The middle corner is replaced rather than kept, which also swallows a run that doubles
      // back: (0,0), (0,10), (0,4) becomes (0,0), (0,4).
      if (line_x || line_y) {
        xs.back() = x, ys.back() = y;
        continue;
      }
    }
    xs.push_back(x), ys.push_back(y);
  }
  p->xs = std::move(xs), p->ys = std::move(ys);
}

// The member's join from its path's end to the pin: along the travel axis
// first, or across it first.
dp_member_path joined(const dp_member_path& p, const term_typ* pin, int direction, bool across_first) {
  dp_member_path j = p;
  const int32_t ex = p.xs.back(), ey = p.ys.back();
  const bool ns = on_axis_ns(direction);
  // With an end at (10,50), a pin at (14,80) and north-south travel, the corner is (10,80) when
  // going along first and (14,50) when going across first. For east-west travel the two choices
  // trade places, hence the inequality.
  const bool corner_x_from_end = ns != across_first;
  j.xs.push_back(corner_x_from_end ? ex : pin->x);
  j.ys.push_back(corner_x_from_end ? pin->y : ey);
  j.xs.push_back(pin->x);
  j.ys.push_back(pin->y);
  // When the end is already in line with the pin, the corner falls on the end or on the pin, and
  // this removes it so that it is not counted as a bend later.
  tidy_corners(&j);
  return j;
}

// Joins the boxes of the terminal's live shapes that reach the layer. Without such a shape the box
// comes back inverted, with its low sides at the maximum, so callers must test found before they
// use it.
box_typ shapes_box_on_layer(const term_typ* t, int layer, bool* found) {
  box_typ b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  *found = false;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (s->isDeleted() || s->zlo > layer || s->zhi < layer) continue;
    b = {std::min(b.xlo, s->xlo), std::min(b.ylo, s->ylo), std::max(b.xhi, s->xhi), std::max(b.yhi, s->yhi)};
    *found = true;
  }
  return b;
}

}  // namespace

// Widens the box at right angles to the travel direction until it measures the minimum, and
// returns whether it changed. A shortfall below 2 is left alone, since it cannot be shared between
// both sides. An extent of 96 against a minimum of 101 lacks 5: the low side gets 2 and the high
// side 3.
bool grow_box_across(box_typ* box, int32_t minimum, int direction) {
  const bool ns = on_axis_ns(direction);
  const int64_t extent = ns ? int64_t{box->xhi} - box->xlo : int64_t{box->yhi} - box->ylo;
  const int64_t short_by = int64_t{minimum} - extent;
  if (short_by < 2) return false;
  const int32_t lo = static_cast<int32_t>(short_by / 2), hi = static_cast<int32_t>(short_by - short_by / 2);
  if (ns) box->xlo -= lo, box->xhi += hi;
  else box->ylo -= lo, box->yhi += hi;
  return true;
}

// Yields a cost per member: the weighted sum is divided by count, so groups of different size stay
// comparable. The sum is built in 64 bits and capped at INT_MAX, and a count of zero or less is
// turned away before the division.
int polarity_cost(int count, int segments, int crossings) {
  if (count <= 0) return kForbidCost;
  const int extra = segments > count ? segments - count : segments;
  const int64_t cost = (int64_t{count + extra} * route_costs.pair_base_factor +
                        int64_t{extra} * route_costs.pair_segment_factor +
                        int64_t{crossings} * route_costs.pair_crossing_factor) /
                       count;
  return static_cast<int>(std::min<int64_t>(cost, INT_MAX));
}

// Compares cost a with length b against cost c with length d: negative prefers the first, positive
// the second, 0 is a full tie. A cost gap of up to a fifth of the dearer cost lets the shorter
// length decide. Costs 100 and 85 differ by 15, within 20, so length decides; 100 and 70 differ by
// 30, so the cheaper wins. Because of this tolerance the result over several candidates can depend
// on the order in which they are compared.
int better_polarity(int a, int32_t b, int c, int32_t d) {
  // INT_MAX as the second cost stands for no candidate yet, so the first one always wins against
  // it.
  if (c == INT_MAX) return -1;
  if (a > c) return a - c > a / 5 || b >= d ? 1 : -1;
  if (a == c) return b < d ? -1 : b == d ? 0 : 1;
  return c - a <= c / 5 && b > d ? 1 : -1;
}

// The index is used for the pins as well as for the wires, so both lists of a fat terminal must be
// in the same order. Empty slots are skipped, and -1 means that no member is on the net.
int member_index_by_net(const net_typ* net, int count, wire_typ* const* members) {
  for (int i = 0; i < count; ++i)
    if (members[i] && members[i]->net() == net) return i;
  return -1;
}

// Counts objects, not shapes: an owner met by several shapes of the chain counts once. Two objects
// on the same net count as two. Shapes without an owner are ignored, and a null skip leaves no net
// out.
int count_crossed_owners(shape_typ* chain, const net_typ* skip) {
  std::unordered_set<const void*> owners;
  std::vector<shape_typ*> met;
  for (shape_typ* s = chain; s; s = s->next) {
    met.clear();
    collect_conflicting_shapes(s, &met);
    for (const shape_typ* c : met) {
      if (!c->p_object) continue;
      const net_typ* net = c->objKind() == OBJ_TERM ? c->term()->net()
                           : c->objKind() == OBJ_WIRE ? c->wire()->net()
                                                      : nullptr;
      // Owners that are neither terminals nor wires have a null net here, so they never match skip
      // and are counted.
      if (skip && net == skip) continue;
      owners.insert(c->p_object);
    }
  }
  return static_cast<int>(owners.size());
}

// Lays the members side by side around the centre line, the first one furthest to the right of
// travel. Widths 10 and 10 with a gap of 6 span 26, which gives offsets of 8 and -8; going north
// at x 100 the members run at 108 and 92. The result is empty when the segment has no plain N, S,
// E or W direction or when the gaps are not one fewer than the widths.
std::vector<dp_member_path> dp_split_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                             const std::vector<int32_t>& widths, const std::vector<int32_t>& gaps) {
  const int direction = point_pair_direction(x1, y1, x2, y2);
  if (direction < DIR_N || direction > DIR_W || widths.empty() || gaps.size() + 1 != widths.size()) return {};
  int64_t span = 0;
  for (const int32_t w : widths) span += w;
  for (const int32_t g : gaps) span += g;
  int rx = 0, ry = 0;
  right_hand(direction, &rx, &ry);
  std::vector<dp_member_path> out;
  // Distance from the right edge of the bundle to the right edge of the current member. It is
  // advanced only after the offset has been taken.
  int64_t from_right = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    const int64_t offset = span / 2 - (from_right + widths[i] / 2);
    from_right += widths[i] + (i < gaps.size() ? gaps[i] : 0);
    dp_member_path p;
    p.width = widths[i];
    p.xs = {static_cast<int32_t>(x1 + rx * offset), static_cast<int32_t>(x2 + rx * offset)};
    p.ys = {static_cast<int32_t>(y1 + ry * offset), static_cast<int32_t>(y2 + ry * offset)};
    out.push_back(std::move(p));
  }
  return out;
}

// Cuts the tail of the path back to the box, so the path must run toward the box. If the last
// point lies outside, nothing changes, even where the path passes through. A path wholly inside
// keeps only its first point, from which the join to the pin can still start.
void dp_clip_path_to_box(dp_member_path* path, const box_typ& box) {
  if (path->xs.empty()) return;
  bool all_inside = true;
  for (size_t i = 0; i < path->xs.size(); ++i) all_inside = all_inside && inside(box, path->xs[i], path->ys[i]);
  if (all_inside) {
    path->xs.erase(path->xs.begin() + 1, path->xs.end());
    path->ys.erase(path->ys.begin() + 1, path->ys.end());
    return;
  }
  while (path->xs.size() >= 2 && inside(box, path->xs.back(), path->ys.back())) {
    const size_t n = path->xs.size();
    const int32_t ax = path->xs[n - 2], ay = path->ys[n - 2];
    if (inside(box, ax, ay)) {
      path->xs.pop_back(), path->ys.pop_back();
      continue;
    }
    // The segment enters the box: it ends where it crosses the box's side.
    int32_t& bx = path->xs.back();
    int32_t& by = path->ys.back();
    // The side is chosen by where the segment comes from: entering from a smaller x it stops at
    // xlo, otherwise at xhi. Only the end point moves, so the direction stays as it was.
    if (ay == by) bx = ax < bx ? box.xlo : box.xhi;
    else if (ax == bx) by = ay < by ? box.ylo : box.yhi;
    break;
  }
}

// Extends path i to pin i with one bend at most and accepts only if no two members meet. The
// caller's paths are replaced on success alone; after a failure they are as they were.
bool dp_connect_member_ends(std::vector<dp_member_path>* paths, const std::vector<const term_typ*>& pins,
                            int direction, int mode) {
  if (paths->size() != pins.size()) return false;
  std::vector<dp_member_path> joins;
  for (size_t i = 0; i < paths->size(); ++i) joins.push_back(joined((*paths)[i], pins[i], direction, false));
  const auto crossing = [&](size_t i) {
    for (size_t j = 0; j < joins.size(); ++j)
      if (j != i && paths_meet(joins[i], joins[j])) return true;
    return false;
  };
  // Joins are switched in place, so later members are tested against the ones already switched.
  // Switching one member can therefore clear its neighbour, which then keeps its first shape.
  for (size_t i = 0; i < joins.size(); ++i) {
    if (!crossing(i)) continue;
    if (mode != 12) return false;
    joins[i] = joined((*paths)[i], pins[i], direction, true);
  }
  // A switched join may meet a member that passed before, so the whole set is tested again.
  for (size_t i = 0; i < joins.size(); ++i)
    if (crossing(i)) return false;
  *paths = std::move(joins);
  return true;
}

// Reads the order straight from the pins when they stand in a row or a column, and returns true if
// at least one layer got a polarity. It applies in IC mode only, to members whose net belongs to a
// group.
bool polarity_from_alignment(term_typ* fat) {
  const dp_fat_members* members = fat ? fat_members(fat) : nullptr;
  if (!is_ic_mode() || !members || members->pins.empty() || !dp_net_group(members->pins.front()->net())) return false;
  // Narrows the range to the layers that all member pins share, within the design's own layers.
  int first = 1, last = design_layer_count;
  for (const term_typ* m : members->pins) first = std::max<int>(first, m->zlo), last = std::min<int>(last, m->zhi);
  if (first > last) return false;
  // Once a layer shows the members out of line the layers above it cannot
  // put them back in line: the mask only loses bits.
  int mask = 3;
  bool fixed = false;
  for (int layer = first; layer <= last; ++layer) {
    // Starts as the unbounded box and shrinks to the overlap of all members' boxes. An inverted x
    // or y range afterwards means the members share no x or no y.
    box_typ common{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    for (const term_typ* m : members->pins) {
      bool found = false;
      const box_typ b = shapes_box_on_layer(m, layer, &found);
      if (!found) {
        mask = 0;
        break;
      }
      common = {std::max(common.xlo, b.xlo), std::max(common.ylo, b.ylo), std::min(common.xhi, b.xhi),
                std::min(common.yhi, b.yhi)};
    }
    if (mask == 0) break;
    if (common.xlo > common.xhi) mask &= ~1;
    if (common.ylo > common.yhi) mask &= ~2;
    // Bit 1 says the members share an x range, bit 2 a y range. Exactly one bit gives a column (1)
    // or a row (2). With both set the boxes overlap and no order can be read, but a higher layer
    // may still settle it.
    if (mask != 1 && mask != 2) continue;
    std::vector<term_typ*> order = members->pins;
    const bool row = mask == 2;
    // The first member must be the one on the right hand of the direction stored below, as in
    // dp_split_segment: largest x first for north, smallest y first for east.
    std::stable_sort(order.begin(), order.end(), [row](const term_typ* a, const term_typ* b) {
      if (row) return a->x != b->x ? a->x > b->x : a->y < b->y;
      return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    const int p = polarity_of_order(order);
    if (p == dp_polarity_none()) continue;
    dp_polarity_table* table = term_polarity_table(fat, true);
    dp_put_polar(table, layer, row ? DIR_N : DIR_E, p);
    // Seen in the opposite direction left and right change places, so south and west get the
    // partner polarity.
    dp_put_polar(table, layer, row ? DIR_S : DIR_W, dp_polarity_partner(p));
    set_term_polarity_aligned(fat, true);
    fixed = true;
  }
  return fixed;
}

// Tries polarity p on one end segment and reports length, bends and crossings. A length of zero or
// less means the members cannot take this order. Checks run from strongest to weakest: an escape
// shape under the segment, then an alignment stored earlier, and only then the geometric trial.
dp_polarity_trial evaluate_polarity(int p, const term_typ* fat, const shape_typ* end_shape, bool at_end, int mode,
                                    int widening, bool count_crossings) {
  dp_polarity_trial none;
  const dp_fat_members* members = fat ? fat_members(fat) : nullptr;
  if (!members || members->pins.empty() || !end_shape || end_shape->shapeKind() != PATH) return none;
  const dp_group_typ* group = dp_net_group(members->pins.front()->net());
  if (!group || !group->polarity) return none;
  const int layer = end_shape->zlo;
  // At the end of the chain the end shape arrives at the terminal: turned
  // round it leaves it, and the order is read across that way.
  const int32_t x1 = at_end ? end_shape->xsize : end_shape->xpt, y1 = at_end ? end_shape->ysize : end_shape->ypt;
  const int32_t x2 = at_end ? end_shape->xpt : end_shape->xsize, y2 = at_end ? end_shape->ypt : end_shape->ysize;
  const int leaving = point_pair_direction(x1, y1, x2, y2);
  if (leaving < DIR_N || leaving > DIR_W) return none;
  const dp_polarity_table* table = term_polarity_table(fat, false);
  // The first live escape shape that touches the segment on its layer decides alone. The segment
  // must leave in the escape direction. If the shape runs on the other axis any polarity will do;
  // otherwise just the one stored for the shape's direction passes. The length of 1 means
  // accepted, without a measured path.
  if (const int escape = term_escape_direction(fat)) {
    for (const shape_typ* s = fat->shape; s; s = s->next) {
      if (s->isDeleted() || !shape_escape_orientation(s) || s->zlo > layer || s->zhi < layer) continue;
      if (s->xlo > end_shape->xhi || end_shape->xlo > s->xhi || s->ylo > end_shape->yhi || end_shape->ylo > s->yhi)
        continue;
      if (leaving != escape) return none;
      dp_polarity_trial t;
      if (dir_orientation(s->dir()) != dir_orientation(escape)) t.length = 1;
      else t.length = dp_get_polar(table, layer, s->dir()) == p ? 1 : 0;
      return t;
    }
  }
  // With an alignment on record the pins already dictate the order, so the stored polarity passes
  // at length 1 and every other one, or a missing entry, is refused.
  if (term_polarity_aligned(fat)) {
    dp_polarity_trial t;
    const int stored = dp_get_polar(table, layer, leaving);
    t.length = stored != dp_polarity_none() && stored == p ? 1 : 0;
    return t;
  }
  bool found = false;
  box_typ box = shapes_box_on_layer(fat, layer, &found);
  if (!found) return none;
  const int32_t stub_width = end_shape->diameter;
  grow_box_across(&box, stub_width, dir_reverse(leaving));
  if (widening > 0) {
    const bool ns = on_axis_ns(leaving);
    const int64_t extent = ns ? int64_t{box.xhi} - box.xlo : int64_t{box.yhi} - box.ylo;
    // Widening 1 doubles the extent and 2 triples it: 40 grows by 20 on each side to 80, or by 40
    // on each side to 120.
    const int64_t grow = (extent << (widening - 1)) / 2;
    if (ns) box.xlo = static_cast<int32_t>(box.xlo - grow), box.xhi = static_cast<int32_t>(box.xhi + grow);
    else box.ylo = static_cast<int32_t>(box.ylo - grow), box.yhi = static_cast<int32_t>(box.yhi + grow);
  }
  const int* row = dp_polarity_row(group->polarity, p);
  const int count = static_cast<int>(members->wires.size());
  if (!row || group->polarity->width != count || static_cast<int>(members->pins.size()) != count) return none;
  std::vector<const term_typ*> pins;
  std::vector<wire_typ*> wires;
  std::vector<int32_t> widths, gaps;
  // Walks the order from right to left and translates each entry twice, from group index to net
  // and from net to the terminal's own member index. Pins, wires, widths and gaps thus end up in
  // the same order as the paths.
  for (int k = 0; k < count; ++k) {
    const int index = row[k];
    if (index < 0 || index >= group->member_count) return none;
    const int m = member_index_by_net(group->members[index], count, members->wires.data());
    if (m < 0) return none;
    wire_typ* w = members->wires[static_cast<size_t>(m)];
    // The -1 values survive if nothing is filled in, and the wire's own width and the layer's gap
    // then take over. Both end up at least 1.
    int32_t width = -1, clearance = -1, gap = -1;
    dp_member_width_gap(w, &width, &clearance, &gap, layer);
    if (width <= 0) width = std::max<int32_t>(w->width, 1);
    if (gap <= 0) gap = attempt_pair_values(layer).gap;
    pins.push_back(members->pins[static_cast<size_t>(m)]);
    wires.push_back(w);
    widths.push_back(width);
    // A gap lies between a member and the one before it, so the first member adds none and
    // dp_split_segment gets one gap fewer than widths.
    if (k > 0) gaps.push_back(std::max(gap, 1));
  }
  std::vector<dp_member_path> paths = dp_split_segment(x1, y1, x2, y2, widths, gaps);
  if (paths.size() != pins.size()) return none;
  for (dp_member_path& path : paths) {
    // Every member path runs from the far end in toward the terminal.
    std::reverse(path.xs.begin(), path.xs.end()), std::reverse(path.ys.begin(), path.ys.end());
    box_typ near = box;
    // Stopping half a width plus the clearance plus 1 outside the box leaves each member its own
    // room to bend before the pins. The margin depends on the width, so every path gets a fresh
    // copy of the box.
    const int32_t grow = path.width / 2 + layer_route(layer).clearance + 1;
    near.xlo -= grow, near.ylo -= grow, near.xhi += grow, near.yhi += grow;
    dp_snap_box_out(&near.xlo, &near.ylo, &near.xhi, &near.yhi, path.width, layer);
    dp_clip_path_to_box(&path, near);
  }
  if (!dp_connect_member_ends(&paths, pins, leaving, mode)) return none;
  dp_polarity_trial t;
  int64_t length = 0;
  for (const dp_member_path& path : paths) {
    for (size_t i = 0; i + 1 < path.xs.size(); ++i)
      length += std::llabs(int64_t{path.xs[i + 1]} - path.xs[i]) + std::llabs(int64_t{path.ys[i + 1]} - path.ys[i]);
    // Counts the inner corners, so a member that runs straight to its pin adds nothing.
    if (path.xs.size() > 2) t.segments += static_cast<int>(path.xs.size()) - 2;
  }
  // The lower bound of 1 keeps a member set that already ends on its pins from looking like a
  // refused trial.
  t.length = static_cast<int32_t>(std::clamp<int64_t>(length, 1, INT32_MAX));
  if (count_crossings) {
    // The members' trial copper, each owned by its member connection; the
    // fat terminals stand where the members are and are not counted.
    shape_typ* chain = nullptr;
    for (size_t k = 0; k < paths.size(); ++k) {
      const dp_member_path& path = paths[k];
      for (size_t i = 0; i + 1 < path.xs.size(); ++i) {
        shape_typ* s = create_path_shape(wires[k], OBJ_WIRE, path.xs[i], path.ys[i], path.xs[i + 1], path.ys[i + 1],
                                         path.width, 0, layer);
        s->next = chain;
        chain = s;
      }
    }
    // The trial shapes exist only for this query and are deleted right after it. Paths of a single
    // point create no shape, so the chain may be empty.
    t.crossings = count_crossed_owners(chain, fat->net());
    if (chain) delete_shape_chain(chain, false);
  }
  return t;
}

namespace {

// The best of the trials so far: its polarity, cost and length.
struct polarity_pick {
  int polarity = dp_polarity_none();
  int cost = INT_MAX;
  int32_t length = 0;
  bool offer(int p, int cost_p, int32_t length_p) {
    // A full tie is refused, so the polarity offered first stays. The starting cost of INT_MAX
    // lets any first offer in.
    if (better_polarity(cost_p, length_p, cost, length) >= 0) return false;
    polarity = p, cost = cost_p, length = length_p;
    return true;
  }
};

// The fat end's trial of polarity p along its end segment; its cost, or
// none when the members cannot follow.
bool trial_cost(int p, const term_typ* fat, const shape_typ* end_shape, bool at_end, int mode, int widening,
                int count, int* cost, int32_t* length) {
  const dp_polarity_trial t = evaluate_polarity(p, fat, end_shape, at_end, mode, widening, true);
  if (t.length <= 0) return false;
  *cost = polarity_cost(count, t.segments, t.crossings);
  *length = t.length;
  return true;
}

}  // namespace

// Returns 0 on success, 1 without a polarity for the start, 2 without one for the end (also when
// both lack it) and 999 when there is no group to work with or fewer than two points. Out is reset
// on entry and filled only on success, whereas the table of one end may already be updated when
// the other fails.
int assign_chain_polarities(const std::vector<dp_path_point>& fat, term_typ* start, term_typ* end, int32_t width,
                            dp_chain_polarities* out) {
  *out = dp_chain_polarities{};
  const dp_fat_members* from = start ? fat_members(start) : nullptr;
  const dp_fat_members* to = end ? fat_members(end) : nullptr;
  const dp_fat_members* any = from && !from->pins.empty() ? from : to;
  dp_group_typ* group = any && !any->pins.empty() ? dp_net_group(any->pins.front()->net()) : nullptr;
  if (!group || group->member_count <= 0 || fat.size() < 2) return 999;
  const size_t n = fat.size();
  const bool fat_start = from && !from->pins.empty();
  const bool fat_end = to && !to->pins.empty();
  // Every order the members can take is tried, so the group knows at least
  // the order of the members as they stand and its reverse.
  if (!group->polarity || group->polarity->used == 0) polarity_of_order(any->pins);
  if (!group->polarity) return 999;
  const int count = static_cast<int>(any->pins.size());
  const int32_t w = std::max<int32_t>(width, 1);
  shape_typ* first = create_path_shape(nullptr, OBJ_WIRE, fat[0].x, fat[0].y, fat[1].x, fat[1].y, w, 0, fat[0].layer);
  shape_typ* last = create_path_shape(nullptr, OBJ_WIRE, fat[n - 2].x, fat[n - 2].y, fat[n - 1].x, fat[n - 1].y, w,
                                      0, fat[n - 2].layer);
  first->next = last->next = nullptr;
  const int leaving = point_pair_direction(fat[0].x, fat[0].y, fat[1].x, fat[1].y);
  // Taken from the last point backwards, so both directions point away from their terminal.
  // evaluate_polarity turns the end shape round in the same way, which makes the table keys agree.
  const int arriving = point_pair_direction(fat[n - 1].x, fat[n - 1].y, fat[n - 2].x, fat[n - 2].y);
  // The order leaving the start, read back from the end, is its reverse,
  // or the order itself when one end's first run is folded away.
  const std::vector<dp_path_point> laid = dp_fold_for_members(fat);
  const size_t k = laid.size();
  const auto opposite = [](const dp_path_point& a, const dp_path_point& b, const dp_path_point& u,
                           const dp_path_point& v) {
    const int d = point_pair_direction(a.x, a.y, b.x, b.y);
    // A run without a direction never counts as folded.
    return d != DIR_NONE && d == dir_reverse(point_pair_direction(u.x, u.y, v.x, v.y));
  };
  const bool start_folded = k >= 2 && opposite(fat[0], fat[1], laid[0], laid[1]);
  const bool end_folded = k >= 2 && opposite(fat[n - 2], fat[n - 1], laid[k - 2], laid[k - 1]);
  // A fold at one end reverses the order once and cancels the reversal between the two ends; folds
  // at both ends cancel each other.
  const bool swapped = start_folded != end_folded;
  const auto at_far_end = [swapped](int p) { return swapped ? p : dp_polarity_partner(p); };
  polarity_pick start_alone, end_alone, both;
  int pair_start = dp_polarity_none(), pair_end = dp_polarity_none();
  bool start_later = false, end_later = false;
  constexpr int kAttempts = 5;
  if (fat_start) {
    // Attempts get looser: the first uses mode 0, the others mode 12, which allows joins that go
    // across first, with widenings of 0, 0, 0, 1 and 2. They stop as soon as the start has a
    // polarity, even if no partner at the end was found.
    for (int r = 0; r < kAttempts && start_alone.polarity == dp_polarity_none(); ++r) {
      const int mode = r == 0 ? 0 : 12, widening = std::max(0, r - 2);
      start_alone = end_alone = both = polarity_pick{};
      for (int p = 1; p <= group->polarity->used; ++p) {
        int a_cost = 0;
        int32_t a_length = 0;
        if (!trial_cost(p, start, first, false, mode, widening, count, &a_cost, &a_length)) continue;
        start_alone.offer(p, a_cost, a_length);
        if (!fat_end) continue;
        // The end is tried only with the polarity that the start's choice forces on it, so an
        // accepted pair always matches.
        const int q = at_far_end(p);
        int b_cost = 0;
        int32_t b_length = 0;
        if (!trial_cost(q, end, last, true, mode, 0, count, &b_cost, &b_length)) continue;
        end_alone.offer(q, b_cost, b_length);
        // Capped one below INT_MAX, because that value marks an empty pick.
        const int64_t sum_cost = std::min<int64_t>(int64_t{a_cost} + b_cost, INT_MAX - 1);
        const int64_t sum_length = std::min<int64_t>(int64_t{a_length} + b_length, INT32_MAX);
        if (both.offer(p, static_cast<int>(sum_cost), static_cast<int32_t>(sum_length)))
          pair_start = p, pair_end = q, start_later = end_later = r > 0;
      }
      if (r > 0 && start_alone.polarity != dp_polarity_none() && pair_start == dp_polarity_none())
        start_later = true;
    }
  }
  // Reached when no matching pair exists or the start is plain. The end then searches all
  // polarities by itself, with the same series of attempts.
  if (fat_end && pair_end == dp_polarity_none()) {
    for (int r = 0; r < kAttempts && end_alone.polarity == dp_polarity_none(); ++r) {
      const int mode = r == 0 ? 0 : 12, widening = std::max(0, r - 2);
      for (int p = 1; p <= group->polarity->used; ++p) {
        int cost = 0;
        int32_t length = 0;
        if (trial_cost(p, end, last, true, mode, widening, count, &cost, &length) && end_alone.offer(p, cost, length))
          end_later = r > 0;
      }
    }
  }
  delete_shape_chain(first, false);
  delete_shape_chain(last, false);
  const dp_polarity_table* start_table = fat_start ? term_polarity_table(start, false) : nullptr;
  const dp_polarity_table* end_table = fat_end ? term_polarity_table(end, false) : nullptr;
  // A matching pair comes first, then the end's own best trial, and last whatever its table
  // already holds for this layer and direction.
  int m = pair_start != dp_polarity_none() ? pair_start : start_alone.polarity;
  if (m == dp_polarity_none() && start_table) m = dp_get_polar(start_table, fat[0].layer, leaving);
  int l = pair_end != dp_polarity_none() ? pair_end : end_alone.polarity;
  if (l == dp_polarity_none() && end_table) l = dp_get_polar(end_table, fat[n - 2].layer, arriving);
  // A plain end takes what the other end's members leave it.
  if (!fat_start && l != dp_polarity_none()) m = at_far_end(l);
  if (!fat_end && m != dp_polarity_none()) l = at_far_end(m);
  int result = 0;
  // Undetermined counts as missing and is never written to a table.
  if (m == dp_polarity_none() || m == dp_polarity_undetermined()) {
    if (trace_output_on) out_printf("## No polarity to start with.\n");
    result = 1;
  } else if (fat_start) {
    dp_put_polar(term_polarity_table(start, true), fat[0].layer, leaving, m);
  }
  if (l == dp_polarity_none() || l == dp_polarity_undetermined()) {
    if (trace_output_on) out_printf("## No polarity to end with.\n");
    result = 2;
  } else if (fat_end) {
    dp_put_polar(term_polarity_table(end, true), fat[n - 2].layer, arriving, l);
  }
  if (result != 0) return result;
  // Ends that were chosen separately may disagree. This is only traced; the call still succeeds
  // with both values.
  if (l != at_far_end(m) && trace_output_on)
    out_printf("## DiffPair/Bundle polarities don't match, needToMatch=%d, invertCount=%d, firstPolar=%d, "
               "lastPolar=%d.\n",
               swapped ? 2 : 1, swapped ? 1 : 0, m, l);
  if (start_later && fat_start) {
    dp_polarity_table* t = term_polarity_table(start, true);
    // The bit is added to the flags already there. It records that the polarity came from an
    // attempt after the first.
    dp_set_polar_flags(t, dp_polar_flags(t) | 2);
  }
  if (end_later && fat_end) {
    dp_polarity_table* t = term_polarity_table(end, true);
    dp_set_polar_flags(t, dp_polar_flags(t) | 2);
  }
  // A folded first run is laid the opposite way, so the order along it is the partner of the one
  // that leaves the terminal.
  out->laid_start = start_folded ? dp_polarity_partner(m) : m;
  out->start = m, out->end = l, out->start_later = start_later, out->end_later = end_later;
  return 0;
}
