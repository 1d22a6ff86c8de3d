/*
 * Works out where the member vias of a pair go, as plain points, before anything is drawn. The
 * spacing and spreading routines share one pattern: take an order of the members, hold or settle
 * the middle one, then walk outward both ways, placing each via from the neighbour just settled,
 * so a move carries on to those further out. Orders hold indexes into the spots, and the spots are
 * changed in place. The fat via and escape routines instead compute fresh spots from member
 * positions and pitches. Where a via grid is given, results are snapped to it, mostly away from
 * the neighbour so that snapping cannot eat into the room.
 */
#include "route/pairs/member_terminals.h"

#include <algorithm>
#include <cstdlib>

#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "rules/class_pair_rules.h"
#include "rules/via_grid.h"

namespace {

using spot = dp_member_spot;

template <class Key>
bool monotonic(const std::vector<spot>& spots, const std::vector<int>& order, Key key) {
  // Sign of the last nonzero step, or 0 when there is none to compare with. A flat step clears it,
  // so 0, 5, 5, 2 passes while 0, 5, 2 fails. Orders of fewer than two members pass.
  int sign = 0;
  for (size_t i = 1; i < order.size(); ++i) {
    // Widened to 64 bits before subtracting, since two far apart 32-bit coordinates can differ by
    // more than 32 bits hold.
    const int64_t d = int64_t{key(spots[static_cast<size_t>(order[i])])} - key(spots[static_cast<size_t>(order[i - 1])]);
    const int s = d > 0 ? 1 : d < 0 ? -1 : 0;
    if (s == 0) sign = 0;
    else if (sign != 0 && s != sign) return false;
    else sign = s;
  }
  return true;
}

// The first key runs from the right hand of the travel to its left, the second forward along the
// travel. Coinciding spots are less neither way, as the sort requires, and the stable sort then
// keeps their given order.
bool two_key_less(const spot& a, const spot& b, int d) {
  switch (d) {
    case DIR_N: return a.x != b.x ? a.x > b.x : a.y < b.y;
    case DIR_S: return a.x != b.x ? a.x < b.x : a.y > b.y;
    case DIR_E: return a.y != b.y ? a.y < b.y : a.x < b.x;
    case DIR_W: return a.y != b.y ? a.y > b.y : a.x > b.x;
    default: return false;
  }
}

}  // namespace

std::vector<int> dp_member_order_along(const std::vector<spot>& spots, int direction) {
  std::vector<int> order(spots.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  if (direction < DIR_N || direction > DIR_W) return order;
  const auto at = [&](int k) -> const spot& { return spots[static_cast<size_t>(k)]; };
  // Sorts indexes, not spots, so callers can still look up other per-member data by the same
  // index.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return two_key_less(at(a), at(b), direction); });
  // Of a run in one column (or row), the one nearest across to the member
  // before comes next, so that neighbours stay together.
  for (size_t i = 1; i + 1 < order.size(); ++i) {
    const bool same_x = at(order[i]).x == at(order[i + 1]).x;
    const bool same_y = !same_x && at(order[i]).y == at(order[i + 1]).y;
    if (!same_x && !same_y) continue;
    const spot& before = at(order[i - 1]);
    // For South with the member before at (0, 0) and a column x = 10 sorted as y 30, 20, 5, the
    // nearest is 5; the swap gives 5, 20, 30. The swap may disorder the rest of the run, which
    // does no harm because each later place searches what is left of it again. On equal distances
    // the earlier one stays.
    size_t best = i;
    int64_t best_d = -1;
    for (size_t k = i; k < order.size() && (same_x ? at(order[k]).x == at(order[i]).x
                                                   : at(order[k]).y == at(order[i]).y); ++k) {
      const int64_t d = same_x ? std::llabs(int64_t{at(order[k]).y} - before.y)
                               : std::llabs(int64_t{at(order[k]).x} - before.x);
      if (best_d < 0 || d < best_d) best = k, best_d = d;
    }
    std::swap(order[i], order[best]);
  }
  return order;
}

bool members_monotonic_in_x(const std::vector<spot>& spots, const std::vector<int>& order) {
  return monotonic(spots, order, [](const spot& s) { return s.x; });
}
bool members_monotonic_in_y(const std::vector<spot>& spots, const std::vector<int>& order) {
  return monotonic(spots, order, [](const spot& s) { return s.y; });
}

// A negative minimum means no minimum and also turns off the shrinking of round pads. The pitches
// are written only when the result is true.
bool super_via_pitch(const term_typ* via, int32_t* px, int32_t* py, int32_t minimum) {
  if (!via || !via->shape) return false;
  int32_t x = 0, y = 0;
  bool all_round = true;
  for (shape_typ* s = via->shape; s; s = s->next) {
    for (int z = s->zlo; z <= s->zhi; ++z) {
      // A negative clearance counts as none, so it cannot make the pitch smaller than the pad.
      const int32_t c = std::max<int32_t>(clearance_for_shape_kind(s, RULE_VIA, z), 0);
      if (s->shapeKind() == CIRCLE) {
        x = std::max(x, s->diameter + c);
        y = std::max(y, s->diameter + c);
      } else {
        x = std::max(x, s->xhi - s->xlo + c);
        y = std::max(y, s->yhi - s->ylo + c);
        // A single pad that is not a circle keeps the full pitch for the whole via, since the
        // diagonal argument holds only for round copper.
        all_round = false;
      }
    }
  }
  if (minimum >= 0) {
    if (all_round) {
      // Vias offset by the same amount on both axes are that amount times the square root of two
      // apart. A 60 pad with 40 clearance needs 100, which becomes 71 on each axis; adding 1
      // before the cut to an integer keeps the diagonal from falling short.
      x = static_cast<int32_t>(x * 0.7071067811865475 + 1);
      y = static_cast<int32_t>(y * 0.7071067811865475 + 1);
    }
    x = std::max(x, minimum);
    y = std::max(y, minimum);
  }
  // Pitches whole steps of the via's grid, counted from where 0 snaps.
  const padstack_typ* grid = via->p_pads;
  // The grid need not pass through 0. With lines at 10, 35, 60, 85 a pitch of 71 is measured from
  // 10: 81 snaps up to 85, giving 75, a whole number of steps. Snapping 71 itself would give 85,
  // which is not.
  const int32_t x0 = snap_x_to_via_grid(0, grid, snap_mode::kUp);
  const int32_t y0 = snap_y_to_via_grid(0, grid, snap_mode::kUp);
  *px = snap_x_to_via_grid(x0 + x, grid, snap_mode::kUp) - x0;
  *py = snap_y_to_via_grid(y0 + y, grid, snap_mode::kUp) - y0;
  return true;
}

bool space_member_vias(std::vector<spot>* spots, const std::vector<int>& order, int travel,
                       const dp_via_spacing& sp) {
  std::vector<spot>& v = *spots;
  const size_t n = order.size();
  if (n < 2 || travel < DIR_N || travel > DIR_W) return false;
  // Across is the axis the members stand side by side on, along the one
  // the travel runs on.
  const bool along_y = travel == DIR_N || travel == DIR_S;
  auto across = [&](const spot& s) -> int32_t { return along_y ? s.x : s.y; };
  // Returns a reference, since this is the only coordinate that is changed. The across coordinates
  // stay put, so the in_order test made once below holds for the whole walk.
  auto along = [&](spot& s) -> int32_t& { return along_y ? s.y : s.x; };
  const int32_t pitch_across = along_y ? sp.pitch_x : sp.pitch_y;
  const int32_t pitch_along = along_y ? sp.pitch_y : sp.pitch_x;
  const bool in_order = along_y ? members_monotonic_in_x(v, order) : members_monotonic_in_y(v, order);
  bool moved = false;
  const size_t middle = n / 2;
  // The middle via never moves. Each arm starts beside it, and with two members the middle is
  // position 1, so only the downward arm has anyone in it.
  for (const int step : {1, -1}) {
    const int64_t first = static_cast<int64_t>(middle) + step;
    if (first < 0 || first >= static_cast<int64_t>(n)) continue;
    // The members ascend when the first one out lies at or above the middle.
    const bool ascending = along(v[static_cast<size_t>(order[static_cast<size_t>(first)])]) >=
                           along(v[static_cast<size_t>(order[middle])]);
    for (int64_t k = first; k >= 0 && k < static_cast<int64_t>(n); k += step) {
      spot& previous = v[static_cast<size_t>(order[static_cast<size_t>(k - step)])];
      spot& member = v[static_cast<size_t>(order[static_cast<size_t>(k)])];
      const size_t index = static_cast<size_t>(order[static_cast<size_t>(k)]);
      const int32_t w = index < sp.half_widths.size() ? sp.half_widths[index] : 0;
      int32_t distance = 0;
      // Vias closer than a pitch across need a full pitch along. Those further apart need only
      // room for a wire past a via, and only if the members are out of order across the travel.
      if (std::llabs(int64_t{across(member)} - across(previous)) < pitch_across) distance = pitch_along;
      else if (!in_order) distance = sp.room + w;
      if (distance == 0) continue;
      const int32_t target = ascending ? along(previous) + distance : along(previous) - distance;
      int32_t& a = along(member);
      // A via already far enough out stays; vias are only pushed outward, never pulled in.
      if (ascending ? a >= target : a <= target) continue;
      const int mode = ascending ? snap_mode::kUp : snap_mode::kDown;
      a = sp.grid ? (along_y ? snap_y_to_via_grid(target, sp.grid, mode) : snap_x_to_via_grid(target, sp.grid, mode))
                  : target;
      moved = true;
    }
  }
  return moved;
}

bool space_member_vias_between(std::vector<spot>* spots, const dp_via_run_side& before, const dp_via_run_side& after,
                               size_t middle, const padstack_typ* grid) {
  std::vector<spot>& v = *spots;
  const auto orthogonal = [](int d) { return d >= DIR_N && d <= DIR_W; };
  if (!orthogonal(before.direction) || !orthogonal(after.direction)) return false;
  const auto along_y = [](int d) { return d == DIR_N || d == DIR_S; };
  const bool one_axis = along_y(before.direction) == along_y(after.direction);
  // Room for a wire past a via, without the wire's own half width, which differs by member and is
  // added in the walk.
  const int64_t room_before = int64_t{before.clearance} + before.half_via;
  const int64_t room_after = int64_t{after.clearance} + after.half_via;
  bool after_governs = false;
  if (one_axis) {
    after_governs = room_before < room_after;
  } else {
    const auto in_order = [&](const dp_via_run_side& s) {
      return along_y(s.direction) ? members_monotonic_in_y(v, s.order) : members_monotonic_in_x(v, s.order);
    };
    const bool a = in_order(before), b = in_order(after);
    if (!a && !b) return false;
    // At a turn a run that alone keeps its members in order governs even if it needs more room.
    // Equal needs leave the run before the vias in charge, here and on one axis.
    after_governs = a != b ? b : room_after < room_before;
  }
  const dp_via_run_side& g = after_governs ? after : before;
  std::vector<int> order = g.order;
  int travel = g.direction;
  // The run after the vias leaves them: seen coming toward them its
  // members stand the other way round.
  if (after_governs) {
    // middle is counted in the order after this reversal: with four members, position 2 here is
    // position 1 of the run's own order.
    std::reverse(order.begin(), order.end());
    travel = dir_reverse(travel);
  }
  const size_t n = order.size();
  if (n < 2 || middle >= n) return false;
  // Every index is checked before the first move, so a bad order leaves all spots untouched.
  for (const int k : order)
    if (k < 0 || static_cast<size_t>(k) >= v.size()) return false;
  const bool across_x = along_y(travel);
  // The roles are the reverse of those in space_member_vias: here the across coordinate is written
  // and the along one only read.
  const auto across = [&](spot& s) -> int32_t& { return across_x ? s.x : s.y; };
  const auto along = [&](const spot& s) -> int64_t { return across_x ? s.y : s.x; };
  const int ahead_sign = travel == DIR_N || travel == DIR_E ? 1 : -1;
  const auto half_width = [&](int k) {
    return static_cast<size_t>(k) < g.half_widths.size() ? g.half_widths[static_cast<size_t>(k)] : 0;
  };
  bool moved = false;
  for (const int step : {1, -1}) {
    for (int64_t i = static_cast<int64_t>(middle) + step; i >= 0 && i < static_cast<int64_t>(n); i += step) {
      const int pk = order[static_cast<size_t>(i - step)], mk = order[static_cast<size_t>(i)];
      spot& previous = v[static_cast<size_t>(pk)];
      spot& member = v[static_cast<size_t>(mk)];
      // Going on past the vias, the wire of the member behind passes the
      // via ahead of it: the member's when the previous via stands ahead.
      const bool previous_ahead = (along(previous) - along(member)) * ahead_sign > 0;
      const int32_t w = half_width(previous_ahead ? mk : pk);
      // With clearance 40, half via 50 and half width 10, a wire beside a via needs 100. At a turn
      // it is wire beside wire, so the half width counts twice and 60 is enough.
      const int64_t d = one_axis ? int64_t{g.clearance} + g.half_via + w : int64_t{g.clearance} + 2 * int64_t{w};
      // Vias exactly in line have no side yet; the step decides, so the two arms part to opposite
      // sides.
      const int64_t side = across(member) > across(previous) ? 1 : across(member) < across(previous) ? -1 : step;
      // The distance is set exactly, so a via standing too far out is drawn in as well, unlike in
      // space_member_vias.
      int32_t target = static_cast<int32_t>(across(previous) + side * d);
      if (grid) {
        const int mode = side > 0 ? snap_mode::kUp : snap_mode::kDown;
        target = across_x ? snap_x_to_via_grid(target, grid, mode) : snap_y_to_via_grid(target, grid, mode);
      }
      if (across(member) == target) continue;
      across(member) = target;
      moved = true;
    }
  }
  return moved;
}

namespace {

// One axis of the junction vias: x in the order for South, y in the one
// for East.
struct junction_axis {
  bool x_axis;
  const padstack_typ* grid;
  int32_t snap(int32_t v, int mode) const {
    if (!grid) return v;
    return x_axis ? snap_x_to_via_grid(v, grid, mode) : snap_y_to_via_grid(v, grid, mode);
  }
  int32_t& of(spot& s) const { return x_axis ? s.x : s.y; }
};

// Needs at least two spots, which the caller checks, as the place before the middle is read. The
// order is taken once, before any via moves.
void spread_axis(std::vector<spot>* spots, int32_t pitch, const junction_axis& axis) {
  std::vector<spot>& v = *spots;
  const size_t n = v.size();
  const std::vector<int> order = dp_member_order_along(v, axis.x_axis ? DIR_S : DIR_E);
  const auto at = [&](size_t k) -> spot& { return v[static_cast<size_t>(order[k])]; };
  const size_t middle = n / 2;
  const int32_t half = pitch / 2;
  // Starting a pitch below the neighbour makes the first test compare the middle via with that
  // neighbour's own place. So the middle is pushed only when snapping has carried it back past the
  // neighbour, not for standing close.
  int64_t r = int64_t{axis.of(at(middle - 1))} - pitch;
  for (size_t k = middle; k < n; ++k) {
    int32_t s = axis.snap(axis.of(at(k)), snap_mode::kNearest);
    // One push of half a pitch, not a full separation: at pitch 100 without a grid, a middle at
    // 200 and a next via at 210 end at 200 and 260.
    if (s < r + pitch) s = axis.snap(s + half, snap_mode::kUp);
    axis.of(at(k)) = s;
    r = s;
  }
  // The lower arm measures from where the middle finally settled, not from where it began.
  r = axis.of(at(middle));
  for (size_t k = middle; k-- > 0;) {
    int32_t s = axis.snap(axis.of(at(k)), snap_mode::kNearest);
    if (s > r - pitch) s = axis.snap(s - half, snap_mode::kDown);
    axis.of(at(k)) = s;
    r = s;
  }
}

void grid_axis_of(std::vector<spot>* spots, int32_t centre, int32_t pitch, const junction_axis& axis) {
  std::vector<spot>& v = *spots;
  const size_t n = v.size();
  const std::vector<int> order = dp_member_order_along(v, axis.x_axis ? DIR_S : DIR_E);
  const auto at = [&](size_t k) -> spot& { return v[static_cast<size_t>(order[k])]; };
  const size_t middle = n / 2;
  // The old spots supply only the order. Four vias at pitch 100 about 0 stand at -150, -50, 50 and
  // 150: the middle, position 2, takes 50, and the half pitch keeps the row even about the tee.
  axis.of(at(middle)) = axis.snap(centre + (n % 2 == 0 ? pitch / 2 : 0), snap_mode::kNearest);
  for (size_t k = middle + 1; k < n; ++k) axis.of(at(k)) = axis.snap(axis.of(at(k - 1)) + pitch, snap_mode::kNearest);
  for (size_t k = middle; k-- > 0;) axis.of(at(k)) = axis.snap(axis.of(at(k + 1)) - pitch, snap_mode::kNearest);
}

}  // namespace

void spread_junction_vias(std::vector<spot>* spots, int32_t pitch_x, int32_t pitch_y, const padstack_typ* grid) {
  if (spots->size() < 2) return;
  spread_axis(spots, pitch_x, {true, grid});
  // This pass breaks ties in y by the x values just written, so exchanging the two calls can
  // change the result.
  spread_axis(spots, pitch_y, {false, grid});
}

void grid_junction_vias(std::vector<spot>* spots, int32_t at_x, int32_t at_y, int32_t pitch_x, int32_t pitch_y,
                        const padstack_typ* grid) {
  if (spots->size() < 2) return;
  grid_axis_of(spots, at_x, pitch_x, {true, grid});
  grid_axis_of(spots, at_y, pitch_y, {false, grid});
}

void dp_swap_negate(int flags, int32_t* first, int32_t* second) {
  // The negations act on the values after the swap: flags 5 turn (1, 0) into (0, 1) and then (0,
  // -1).
  if (flags & 1) std::swap(*first, *second);
  if (flags & 2) *first = -*first;
  if (flags & 4) *second = -*second;
}

namespace {

// Indexed by the entering direction (reversed) and the leaving one.
constexpr int kFatViaTurns[4][4] = {{2, 0, 2, 6}, {2, 0, 0, 4}, {3, 1, 0, 4}, {7, 5, 0, 4}};

// True for travel along x. The local across_x in space_member_vias_between is true for North and
// South instead, so the two must not be exchanged.
bool across_x(int d) { return d == DIR_E || d == DIR_W; }

int position_in(const std::vector<int>& row, int member) {
  const auto it = std::find(row.begin(), row.end(), member);
  // An absent member gives -1, which the offsets below use like any other position, so both rows
  // need to name the same members.
  return it == row.end() ? -1 : static_cast<int>(it - row.begin());
}

// Away from the fat via by a pitch against the sign of the middle member's
// offset, then half a pitch toward the other middle member's side.
int32_t middle_of_even_row(int32_t v, int32_t offset, int32_t other, int32_t pitch) {
  // With pitch 100 and middle offsets -1 and 0, a v of 0 goes to 100 and then back to 50. The two
  // middle members then stand at -50 and 50, evenly about the fat via.
  if (offset < 0) v += pitch;
  else if (offset > 0) v -= pitch;
  return offset < other ? v - pitch / 2 : v + pitch / 2;
}

}  // namespace

std::vector<spot> dp_fat_via_member_spots(int32_t at_x, int32_t at_y, int entering, int leaving,
                                          const std::vector<int>& previous_row, const std::vector<int>& current_row,
                                          int32_t px, int32_t py, const padstack_typ* grid) {
  const int n = static_cast<int>(current_row.size());
  std::vector<spot> out(current_row.size());
  // Bad directions still give one spot per member, all at (0, 0), so the size of the result does
  // not tell success from failure.
  if (n == 0 || entering < DIR_N || entering > DIR_W || leaving < DIR_N || leaving > DIR_W) return out;
  const int kind = across_x(entering) && across_x(leaving) ? 1 : !across_x(entering) && !across_x(leaving) ? 2 : 0;
  const int t = kFatViaTurns[entering - 1][leaving - 1];
  const int b = n / 2;
  int32_t rx = at_x, ry = at_y;
  if (n % 2 == 0) {
    // Offsets of the two middle members: place in the previous row first, place in the current row
    // second. They are turned by the same flags as the members below, so the half pitch shift
    // falls on the same axes as the row.
    int32_t f = position_in(previous_row, current_row[static_cast<size_t>(b)]) - b, d = 0;
    int32_t c = position_in(previous_row, current_row[static_cast<size_t>(b - 1)]) - b, e = -1;
    dp_swap_negate(t, &f, &d);
    dp_swap_negate(t, &c, &e);
    rx = middle_of_even_row(rx, f, c, px);
    ry = middle_of_even_row(ry, d, e, py);
    if (grid) snap_point_to_via_grid(&rx, &ry, grid, snap_mode::kNearest);
  }
  // Running straight on, a member keeps its position across.
  const bool straight = entering == leaving;
  for (int j = 0; j < n; ++j) {
    const int m = current_row[static_cast<size_t>(j)];
    // The member number is also the index of the result, so numbers outside it are passed over.
    if (m < 0 || m >= n) continue;
    const int h = straight ? j : position_in(previous_row, m);
    int32_t a = 0, o = 0;
    // On one axis the row is staggered over two lines, so neighbours do not stand side by side; at
    // a turn both positions count and the vias step diagonally. Three members straight North at
    // pitch 100 about (0, 0) stand at (100, -100), (0, 0) and (-100, -100), from the right hand of
    // the travel.
    if (kind == 1) a = h % 2 != 0 ? 0 : -1, o = j - b;
    else if (kind == 2) a = h - b, o = j % 2 != 0 ? 0 : -1;
    else a = h - b, o = j - b;
    dp_swap_negate(t, &a, &o);
    out[static_cast<size_t>(m)] = {rx + a * px, ry + o * py};
  }
  return out;
}

bool dp_escape_via_spots(const std::vector<dp_escape_member>& members, int travel, int orientation,
                         int32_t pitch_x, int32_t pitch_y, const padstack_typ* grid,
                         std::vector<dp_member_spot>* out) {
  const int axis = dir_orientation(travel);
  if (axis == 0 || travel > DIR_W) return false;
  // An unknown orientation, 0, is handled as not crossed.
  const bool crossed = orientation != 0 && axis != orientation;
  const bool along_y = axis == 1;
  const int sign = travel == DIR_N || travel == DIR_E ? 1 : -1;
  std::vector<dp_member_spot> spots;
  for (size_t j = 0; j < members.size(); ++j) {
    const dp_escape_member& m = members[j];
    dp_member_spot s;
    if (!crossed) {
      s = along_y ? dp_member_spot{m.end_x, m.pin_y} : dp_member_spot{m.pin_x, m.end_y};
    } else {
      // Travelling North with line ends at y 0 and pitch 100, three members get y 200, 100, 200.
      const int32_t steps = j % 2 == 1 ? 1 : 2;
      s = along_y ? dp_member_spot{m.pin_x, m.end_y + sign * steps * pitch_y}
                  : dp_member_spot{m.end_x + sign * steps * pitch_x, m.pin_y};
    }
    if (grid) {
      // Along the travel the snap goes forward, so a via never slips back toward its line's end.
      const int ahead = sign > 0 ? snap_mode::kUp : snap_mode::kDown;
      s.x = snap_x_to_via_grid(s.x, grid, along_y ? snap_mode::kNearest : ahead);
      s.y = snap_y_to_via_grid(s.y, grid, along_y ? ahead : snap_mode::kNearest);
    }
    spots.push_back(s);
  }
  *out = std::move(spots);
  return true;
}
