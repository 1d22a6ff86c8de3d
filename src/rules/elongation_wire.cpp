// Lengthening and shortening one wire: the fine adjustment of the square
// U-turns it already has, and the insertion of new patterns beside its
// longest straight segments.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/rotate.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "rules/constraints.h"
#include "rules/elongation.h"
#include "rules/elongation_turns.h"
#include "rules/layer_rules.h"
#include "runtime/units.h"
#include "undo/undo.h"

namespace {

bool orthogonal(int d) { return d >= DIR_N && d <= DIR_W; }

void run_fine_direction_check(wire_typ* wire) {
  const elongation_hooks& h = elongation_hook_table();
  if (elongation_direction_check && h.check_wire_directions && wire) h.check_wire_directions(wire);
}
bool perpendicular(int a, int b) {
  return orthogonal(a) && orthogonal(b) && ((a <= DIR_S) != (b <= DIR_S));
}

int32_t wire_run_of(const shape_typ* s) { return segment_manhattan_length(s); }

bool conflicts(shape_typ* probe) {
  auto* fn = elongation_hook_table().shape_conflicts;
  return fn && fn(probe);
}

// Whether a segment of the wire's width at those points would conflict
// (a copy of the segment, not in the zone index, stands in for it).
bool segment_would_conflict(const shape_typ* like, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2 && y1 == y2) return false;
  shape_typ probe;
  probe = *like;
  probe.next = nullptr;
  probe.setZoned(false);
  probe.setPoints(x1, y1, x2, y2);
  probe.setDirFromPoints();
  probe.updateBox();
  return conflicts(&probe);
}

void refresh_wire(wire_typ* wire) {
  update_wire_constraints(wire);
}

void window_of(wire_typ* wire, int32_t* U, int32_t* L) {
  refresh_wire(wire);
  elongation_window(wire, U, L);
}

void merge_chain(wire_typ* wire) {
  if (wire->shape && elongation_hook_table().merge_zoned_chain) elongation_hook_table().merge_zoned_chain(wire->shape);
}

// Drops repeated points and the middle points of straight runs.
std::vector<elong_point> clean_points(const std::vector<elong_point>& in) {
  std::vector<elong_point> out;
  for (const elong_point& p : in)
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  std::vector<elong_point> merged;
  for (const elong_point& p : out) {
    while (merged.size() >= 2) {
      const elong_point& a = merged[merged.size() - 2];
      const elong_point& b = merged.back();
      const int d1 = vector_direction(static_cast<int64_t>(b.x) - a.x, static_cast<int64_t>(b.y) - a.y);
      const int d2 = vector_direction(static_cast<int64_t>(p.x) - b.x, static_cast<int64_t>(p.y) - b.y);
      if (d1 != d2) break;
      merged.pop_back();
    }
    merged.push_back(p);
  }
  return merged;
}

// Replaces the segment by its first point, the path and its last point:
// the segment ends where the path starts and a new segment carries on from
// the path's end to the segment's old far end.  Every new segment carries
// the pattern mark and the work mark.
void splice_points(shape_typ* s, std::vector<elong_point> path) {
  const elong_point a{s->xpt, s->ypt}, z{s->xsize, s->ysize};
  auto manhattan = [](elong_point p, elong_point q) {
    return std::abs(static_cast<int64_t>(p.x) - q.x) + std::abs(static_cast<int64_t>(p.y) - q.y);
  };
  if (manhattan(path.back(), a) < manhattan(path.front(), a)) std::reverse(path.begin(), path.end());
  std::vector<elong_point> pts{a};
  pts.insert(pts.end(), path.begin(), path.end());
  pts.push_back(z);
  pts = clean_points(pts);
  if (pts.size() < 2) return;
  wire_typ* w = s->wire();
  if (s->zoned()) irtu_UnzoneShape(s);
  irtu_ModifyWireShape(s, pts[0].x, pts[0].y, pts[1].x, pts[1].y, 0);
  std::vector<shape_typ*> made{s};
  shape_typ* prev = s;
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    const elong_point& p = pts[i];
    const elong_point& q = pts[i + 1];
    shape_typ* n = irtu_CreateShape(p.x, p.y, q.x, q.y, s->diameter, false, s->zlo,
                                    vector_direction(static_cast<int64_t>(q.x) - p.x, static_cast<int64_t>(q.y) - p.y), 0);
    if (!n) continue;
    n->setTwoBitField(s->twoBitField());
    irtu_insert_shape_after(prev, n);
    made.push_back(n);
    prev = n;
  }
  shape_typ* before = nullptr;
  for (shape_typ* t = w ? w->shape : nullptr; t && t != s; t = t->next) before = t;
  for (size_t i = 0; i < made.size(); ++i) {
    shape_typ* t = made[i];
    if (i > 0 && i + 1 < made.size()) t->setLengthen(true);
    t->setLengthMatchMark(true);
    t->extendTowards(before, false, false);
    t->refresh();
    irtu_ZoneAddShape(t);
    before = t;
  }
  if (prev->next) prev->next->extendTowards(prev, false, prev->next->zoned());
}

// Cuts the segment, and each one after it while they are longer, into
// runs of the limit's length from their starts (with undo), so that the
// free-space search and the pattern work on bounded runs.
void split_long_runs(shape_typ* first, int64_t limit) {
  if (limit <= 0) return;
  for (shape_typ* t = first; t && t->isPath() && orthogonal(t->dir()); t = t->next) {
    if (wire_run_of(t) <= limit) return;
    while (wire_run_of(t) > limit) {
      const int32_t x2 = t->xsize, y2 = t->ysize;
      const int dx = t->dir() == DIR_E ? 1 : t->dir() == DIR_W ? -1 : 0;
      const int dy = t->dir() == DIR_N ? 1 : t->dir() == DIR_S ? -1 : 0;
      const int32_t cx = static_cast<int32_t>(t->xpt + dx * limit), cy = static_cast<int32_t>(t->ypt + dy * limit);
      const bool zoned = t->zoned();
      if (zoned) irtu_UnzoneShape(t);
      irtu_ModifyWireShape(t, t->xpt, t->ypt, cx, cy, 0);
      shape_typ* n = irtu_CreateShape(cx, cy, x2, y2, t->diameter, false, t->zlo, t->dir(), 0);
      if (!n) {
        irtu_ModifyWireShape(t, t->xpt, t->ypt, x2, y2, 0);
        if (zoned) irtu_ZoneAddShape(t);
        return;
      }
      n->setTwoBitField(t->twoBitField());
      n->setLengthen(t->lengthen());
      irtu_insert_shape_after(t, n);
      n->extendTowards(t, false, false);
      t->refresh();
      n->refresh();
      if (zoned) irtu_ZoneAddShape(t), irtu_ZoneAddShape(n);
      t = n;
    }
  }
}

bool path_conflicts(const shape_typ* like, const std::vector<elong_point>& pts) {
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    if (segment_would_conflict(like, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y)) return true;
  return false;
}

// The next untried orthogonal segment: the longest.
shape_typ* pick_segment(wire_typ* wire) {
  shape_typ* best = nullptr;
  for (shape_typ* s = wire->shape; s; s = s->next) {
    if (!s->isPath() || s->polygonBit(shape_polygon::kLengthMatchMark)) continue;
    if (!best || wire_run_of(s) > wire_run_of(best)) best = s;
  }
  return best;
}

void clear_work_marks(wire_typ* wire) {
  for (shape_typ* s = wire->shape; s; s = s->next) s->setLengthMatchMark(false);
}

// The template trimmed to the chosen box and the amplitude on each side.
bool choose_side_and_trim(int kind, const shape_typ* s, bool has1, const elong_box& b1, bool has2,
                          const elong_box& b2, int32_t change, elong_template* t, int32_t* amp1, int32_t* amp2) {
  const pattern_parameters& p = elongation_parameters();
  const bool horizontal = s->dir() == DIR_E || s->dir() == DIR_W;
  auto amp_of = [&](const elong_box& b) { return horizontal ? b.height() : b.width(); };
  int32_t a1 = has1 ? amp_of(b1) : 0, a2 = has2 ? amp_of(b2) : 0;
  if (kind == 2 && elong_set(p.accordion_max)) a1 = std::min(a1, p.accordion_max), a2 = std::min(a2, p.accordion_max);
  if (a1 <= 0 && a2 <= 0) return false;
  bool stop = false;
  const double g1 = a1 > 0 && a1 >= p.base_spacing ? score_probe(b1, kind, s->dir(), &stop, change) : 0;
  const double g2 = a2 > 0 && a2 >= p.base_spacing ? score_probe(b2, kind, s->dir(), &stop, change) : 0;
  elong_box both;
  double g3 = 0;
  if (a1 > 0 && a2 > 0 && a1 + a2 >= p.base_spacing) {
    // Across from the far edge of side 2 to the far edge of side 1, along
    // where both sides are free.
    if (horizontal) both = {std::max(b1.xlo, b2.xlo), b2.yhi - a2, std::min(b1.xhi, b2.xhi), b1.ylo + a1};
    else both = {b2.xhi - a2, std::max(b1.ylo, b2.ylo), b1.xlo + a1, std::min(b1.yhi, b2.yhi)};
    g3 = score_probe(both, kind, s->dir(), &stop, change);
  }
  if (g1 <= 0 && g2 <= 0 && g3 <= 0) return false;
  const elong_box* chosen = &both;
  if (g1 >= g2 && g3 <= g1) a2 = 0, chosen = &b1;
  else if (g2 >= g1 && g3 <= g2) a1 = 0, chosen = &b2;
  *t = {s->xpt, s->ypt, s->xsize, s->ysize, s->dir()};
  switch (s->dir()) {
    case DIR_N: t->y1 = chosen->ylo, t->y2 = chosen->yhi; break;
    case DIR_S: t->y1 = chosen->yhi, t->y2 = chosen->ylo; break;
    case DIR_E: t->x1 = chosen->xlo, t->x2 = chosen->xhi; break;
    default: t->x1 = chosen->xhi, t->x2 = chosen->xlo; break;
  }
  *amp1 = a1, *amp2 = a2;
  return true;
}

// Builds the pattern on the template, trims what it gains beyond the room
// and splices it into the segment when nothing conflicts with it; the
// length gained.
int64_t build_pattern(int kind, shape_typ* s, const elong_template& t, int32_t amp1, int32_t amp2, int32_t change) {
  pattern_parameters& p = elongation_parameters();
  const int64_t len = std::abs(static_cast<int64_t>(t.x2) - t.x1) + std::abs(static_cast<int64_t>(t.y2) - t.y1);
  const int64_t A = 8LL * std::max(amp1, amp2);
  std::vector<elong_point> pts;
  if (kind == 0) {
    if (len > A) pts = build_trombone(t, amp1, amp2, change);
    if (pts.empty()) pts = build_accordion(t, amp1, amp2, change);
  } else if (kind == 1) {
    if (len > 2LL * p.pattern_pitch) pts = build_trombone(t, amp1, amp2, change);
  } else if (kind == 2) {
    pts = build_accordion(t, amp1, amp2, change);
  } else if (kind == 3) {
    pts = build_sawtooth(t, amp1, amp2, change);
  }
  if (pts.size() < 3) return 0;
  int64_t gained = points_gained_length(pts);
  if (elong_set(p.max_extra) && gained > p.max_extra) {
    remove_excess(&pts, static_cast<int32_t>(std::min<int64_t>(gained - change, INT_MAX)));
    gained = points_gained_length(pts);
    // A pattern may never carry the wire past its maximum.
    if (gained > p.max_extra) return 0;
  }
  pts = clean_points(pts);
  if (gained <= 0 || pts.size() < 3 || path_conflicts(s, pts)) return 0;
  splice_points(s, pts);
  return gained;
}

// -- square U-turns ------------------------------------------------------------------------------

struct square_turn {
  shape_typ* s0;
  shape_typ* s1;
  shape_typ* s2;
};

int32_t snap_move(const shape_typ* s1, int dir, int32_t distance, bool away) {
  const bool x_move = dir == DIR_E || dir == DIR_W;
  const int32_t old = x_move ? s1->xpt : s1->ypt;
  const int sign = (dir == DIR_N || dir == DIR_E) ? 1 : -1;
  int32_t target = old + sign * distance;
  bool up = (target > old) == away;
  // The moved crossing stays inside the signal boundary by half its width;
  // held at an edge, it snaps inwards.
  const design_box b = signal_boundary_box();
  const int32_t half = s1->diameter / 2;
  const int32_t lo = (x_move ? b.xlo : b.ylo) + half, hi = (x_move ? b.xhi : b.yhi) - half;
  if (lo <= hi && (target < lo || target > hi)) {
    up = target < lo;
    target = std::clamp(target, lo, hi);
  }
  const int mode = up ? snap_mode::kUp : snap_mode::kDown;
  const int32_t snapped = x_move ? snap_x_to_wire_grid(target, s1->zlo, s1->diameter, mode)
                                 : snap_y_to_wire_grid(target, s1->zlo, s1->diameter, mode);
  return (snapped - old) * sign;
}

// Moves the crossing of the turn by the distance in the first leg's
// direction (negative: back), unless that conflicts or leaves a leg
// running the other way; the distance it moved after snapping (0: none).
// settle: a pull onto other copper may stop short of it instead.
int32_t move_turn(const square_turn& t, int32_t distance, bool exact, bool settle = false) {
  if (!distance) return 0;
  const int dir = t.s0->dir();
  const int32_t d = snap_move(t.s1, dir, distance, (distance > 0) == exact);
  if (d == 0) return 0;
  const bool x_move = dir == DIR_E || dir == DIR_W;
  const int sign = (dir == DIR_N || dir == DIR_E) ? 1 : -1;
  const int32_t dx = x_move ? sign * d : 0, dy = x_move ? 0 : sign * d;
  // Both legs must keep their direction (or vanish).
  for (const shape_typ* leg : {t.s0, t.s2}) {
    const int64_t before = wire_run_of(leg);
    if (d < 0 && -static_cast<int64_t>(d) > before) return 0;
  }
  const int32_t ax = t.s1->xpt + dx, ay = t.s1->ypt + dy, bx = t.s1->xsize + dx, by = t.s1->ysize + dy;
  if (d > 0 && (segment_would_conflict(t.s0, t.s0->xpt, t.s0->ypt, ax, ay) ||
                segment_would_conflict(t.s1, ax, ay, bx, by) ||
                segment_would_conflict(t.s2, bx, by, t.s2->xsize, t.s2->ysize)))
    return 0;
  if (d < 0 && segment_would_conflict(t.s1, ax, ay, bx, by)) {
    // Pulled in onto other copper: a deep pull settles one pitch short of
    // it, or else goes in by one pitch only; a shallow one is not made.
    const int32_t pitch = elongation_parameters().pattern_pitch;
    if (!settle || pitch <= 0 || -d <= pitch) return 0;
    for (const int32_t retry : {d + pitch, -pitch}) {
      const int32_t r = snap_move(t.s1, dir, retry, !exact);
      if (r >= 0) continue;
      const int32_t rx = x_move ? sign * r : 0, ry = x_move ? 0 : sign * r;
      if (segment_would_conflict(t.s1, t.s1->xpt + rx, t.s1->ypt + ry, t.s1->xsize + rx, t.s1->ysize + ry)) continue;
      return move_turn(t, r, exact);
    }
    return 0;
  }
  for (shape_typ* s : {t.s0, t.s1, t.s2})
    if (s->zoned()) irtu_UnzoneShape(s);
  irtu_ModifyWireShape(t.s0, t.s0->xpt, t.s0->ypt, ax, ay, t.s0->xpt == ax && t.s0->ypt == ay ? t.s0->dir() : 0);
  irtu_ModifyWireShape(t.s1, ax, ay, bx, by, 0);
  irtu_ModifyWireShape(t.s2, bx, by, t.s2->xsize, t.s2->ysize,
                       t.s2->xsize == bx && t.s2->ysize == by ? t.s2->dir() : 0);
  for (shape_typ* s : {t.s0, t.s1, t.s2}) {
    irtu_FixPathEnvelope(s);
    irtu_ZoneAddShape(s);
  }
  return d;
}

std::vector<square_turn> square_turns_of(wire_typ* wire) {
  std::vector<square_turn> out;
  for (shape_typ* s0 : find_square_turns(wire->shape)) out.push_back({s0, s0->next, s0->next->next});
  return out;
}

int32_t shorter_leg(const square_turn& t) { return std::min(wire_run_of(t.s0), wire_run_of(t.s2)); }
bool both_marked(const square_turn& t) { return t.s0->lengthen() && t.s2->lengthen(); }

// Growing prefers turns that are not patterns and the shortest leg;
// shrinking prefers pattern turns and the longest leg; turns whose legs
// differ come first.
size_t pick_turn(const std::vector<square_turn>& turns, bool grow) {
  size_t best = turns.size();
  bool any_uneven = false;
  for (const square_turn& t : turns) any_uneven |= wire_run_of(t.s0) != wire_run_of(t.s2);
  for (size_t i = 0; i < turns.size(); ++i) {
    const square_turn& t = turns[i];
    if (any_uneven && wire_run_of(t.s0) == wire_run_of(t.s2)) continue;
    if (best == turns.size()) {
      best = i;
      continue;
    }
    const square_turn& b = turns[best];
    const bool pref_t = grow ? !both_marked(t) : both_marked(t), pref_b = grow ? !both_marked(b) : both_marked(b);
    if (pref_t != pref_b) {
      if (pref_t) best = i;
      continue;
    }
    if (grow ? shorter_leg(t) < shorter_leg(b) : shorter_leg(t) > shorter_leg(b)) best = i;
  }
  return best;
}

bool select_U_and_adjust(wire_typ* wire, bool forced, bool in_pass, bool* done) {
  pattern_parameters& p = elongation_parameters();
  *done = false;
  int32_t U = kElongUnset, L = kElongUnset;
  bool exact = true;
  int32_t change;
  if (forced || in_pass) {
    change = -pseudo_inch;
  } else {
    window_of(wire, &U, &L);
    if (length_within_window(wire, U, L)) return false;
    change = length_change_wanted(wire, U, L, &exact);
  }
  bool moved_any = false;
  std::vector<square_turn> turns = square_turns_of(wire);
  for (int guard = 0; guard < 1000 && !turns.empty() && change != 0; ++guard) {
    const size_t i = pick_turn(turns, change > 0);
    if (i >= turns.size()) break;
    const square_turn t = turns[i];
    turns.erase(turns.begin() + static_cast<std::ptrdiff_t>(i));
    if (t.s2->dir() != dir_reverse(t.s0->dir())) continue;
    if (dp_conn_paired(wire) && t.s1->stateBit(shape_state::kPairMark)) continue;
    int32_t D = exact ? change + 1 : change;
    if (in_pass && !forced) {
      if (wire_run_of(t.s1) >= p.pattern_pitch) continue;
      change = -pseudo_inch;
    }
    const int32_t l0 = wire_run_of(t.s0), l2 = wire_run_of(t.s2);
    const int32_t shorter = std::min(l0, l2);
    bool collapse = false;
    if (change < 0) {
      D = (change - (exact ? 1 : 0)) / 2;
      D = std::max(D, -shorter);
      // A turn of legs at or over the accordion minimum keeps its legs at
      // that minimum; one already at it goes altogether, so that a window
      // below the turn's length can still be met.
      const int32_t k = elong_set(p.accordion_min) ? p.accordion_min : 0;
      if (!forced && !in_pass && k > 0 && shorter > 0 && shorter >= k && shorter + D < k) {
        if (shorter > k) {
          D = k - shorter;
        } else {
          D = -shorter;
          collapse = true;
        }
      }
    } else {
      D = D / 2;
      if (std::abs(l0 - l2) == p.trombone_gap) {
        if (p.trombone_run_given && elong_set(p.trombone_run_length))
          D = std::min(D, std::max(0, p.trombone_run_length - std::max(l0, l2)));
      } else if (l0 == 0 || l2 == 0) {
        D = 0;
      } else if (elong_set(p.accordion_max)) {
        D = std::min(D, std::max(0, p.accordion_max - shorter));
      }
    }
    if (D == 0) continue;
    // A whole leg pulled in cannot land on the grid beyond it.
    const bool move_exact = exact && !(D < 0 && -D >= shorter);
    // The pulls that clear small jogs without looking at the window stop at
    // other copper: stopping short of it could leave the wire below its
    // minimum.
    if (move_turn(t, D, move_exact, !forced && !in_pass) == 0) continue;
    run_fine_direction_check(wire);
    moved_any = true;
    if (!forced && !in_pass) {
      const bool was_long = elong_set(U) && U < 0;
      window_of(wire, &U, &L);
      if (length_within_window(wire, U, L)) {
        *done = true;
        break;
      }
      change = length_change_wanted(wire, U, L, &exact);
      // Pulled in past the window's floor: growing back is the insertion's
      // work, not this turn's.
      if (was_long && !(elong_set(U) && U < 0) && !collapse) change = 0;
    }
    turns = square_turns_of(wire);
  }
  return moved_any;
}

// -- mitred U-turns --------------------------------------------------------------------------------

int dir_angle(int d) {
  switch (d) {
    case DIR_E: return 0;
    case DIR_NE: return 45;
    case DIR_N: return 90;
    case DIR_NW: return 135;
    case DIR_W: return 180;
    case DIR_SW: return 225;
    case DIR_S: return 270;
    case DIR_SE: return 315;
    default: return -1;
  }
}

int32_t end_distance(const shape_typ* s) { return wire_run_of(s); }

// Whether s0 starts a mitred U-turn of five segments turning the same way
// in 45-degree steps, with legs long enough for the turn to move.
bool starts_mitred_turn(const shape_typ* s0, const shape_typ* previous) {
  if (!orthogonal(s0->dir())) return false;
  const shape_typ* s[5] = {s0, nullptr, nullptr, nullptr, nullptr};
  for (int i = 1; i < 5; ++i) {
    s[i] = s[i - 1]->next;
    if (!s[i] || !s[i]->isPath()) return false;
  }
  const int first = turn_angle(s[0]->dir(), s[1]->dir());
  if (first != 45 && first != 315) return false;
  for (int i = 1; i < 4; ++i)
    if (turn_angle(s[i]->dir(), s[i + 1]->dir()) != first) return false;
  const int32_t crossing = end_distance(s[1]);
  const shape_typ* after = s[4]->next;
  if (after && after->dir() != s[2]->dir() && (wire_run_of(s[0]) < wire_run_of(s[1]) || wire_run_of(s[3]) < crossing)) return false;
  if (previous && previous->dir() != s0->dir() && (wire_run_of(s[0]) < crossing || wire_run_of(s[3]) < crossing)) return false;
  return true;
}

// Moves the middle of one mitred turn by m in the first leg's direction,
// the two diagonals with it; false when a moved piece would conflict.
bool move_mitred_turn(shape_typ* s0, int32_t m) {
  shape_typ* s1 = s0->next;
  shape_typ* s2 = s1->next;
  shape_typ* s3 = s2->next;
  shape_typ* s4 = s3->next;
  const int d = s0->dir();
  const int32_t dx = d == DIR_E ? m : d == DIR_W ? -m : 0, dy = d == DIR_N ? m : d == DIR_S ? -m : 0;
  if (m < 0 && (wire_run_of(s0) <= -m || wire_run_of(s4) <= -m)) return false;
  const shape_typ* moved[3] = {s1, s2, s3};
  for (const shape_typ* t : moved)
    if (segment_would_conflict(t, t->xpt + dx, t->ypt + dy, t->xsize + dx, t->ysize + dy)) return false;
  if (m > 0 && (segment_would_conflict(s0, s0->xpt, s0->ypt, s1->xpt + dx, s1->ypt + dy) ||
                segment_would_conflict(s4, s3->xsize + dx, s3->ysize + dy, s4->xsize, s4->ysize)))
    return false;
  for (shape_typ* t : {s0, s1, s2, s3, s4})
    if (t->zoned()) irtu_UnzoneShape(t);
  irtu_ModifyWireShape(s0, s0->xpt, s0->ypt, s1->xpt + dx, s1->ypt + dy, s0->dir());
  for (shape_typ* t : {s1, s2, s3}) irtu_ModifyWireShape(t, t->xpt + dx, t->ypt + dy, t->xsize + dx, t->ysize + dy, t->dir());
  irtu_ModifyWireShape(s4, s3->xsize, s3->ysize, s4->xsize, s4->ysize, s4->dir());
  for (shape_typ* t : {s0, s1, s2, s3, s4}) {
    irtu_FixPathEnvelope(t);
    irtu_ZoneAddShape(t);
  }
  return true;
}

bool adjust_mitred_turns(wire_typ* wire, bool forced) {
  pattern_parameters& p = elongation_parameters();
  int32_t U, L;
  bool exact = true;
  int32_t change = -pseudo_inch;
  if (!forced) {
    window_of(wire, &U, &L);
    if (length_within_window(wire, U, L)) return false;
    change = length_change_wanted(wire, U, L, &exact);
  }
  bool any = false;
  for (shape_typ* s0 : find_mitred_turns(wire->shape)) {
    if (!starts_mitred_turn(s0, nullptr)) continue;
    shape_typ* s2 = s0->next->next;
    if (dp_conn_paired(wire) && s2->stateBit(shape_state::kPairMark)) continue;
    int32_t m = 0;
    if (change > 0) {
      m = change < p.double_pitch ? (change + 1) / 2 : p.pattern_pitch;
    } else if (change < 0) {
      const int64_t k = elong_set(p.accordion_min) ? p.accordion_min : INT_MAX;
      if (wire_run_of(s0) >= k && wire_run_of(s2->next->next) >= k) m = -std::min<int32_t>(p.pattern_pitch, -change / 2);
    }
    if (m == 0 || !move_mitred_turn(s0, m)) continue;
    any = true;
    if (!forced) {
      window_of(wire, &U, &L);
      if (length_within_window(wire, U, L)) break;
      change = length_change_wanted(wire, U, L, &exact);
    }
  }
  return any;
}

}  // namespace

namespace elong_turns {
void window(wire_typ* wire, int32_t* U, int32_t* L) { ::window_of(wire, U, L); }
void merge(wire_typ* wire) { ::merge_chain(wire); }
size_t pick(const std::vector<shape_typ*>& firsts, bool grow) {
  std::vector<square_turn> turns;
  for (shape_typ* s0 : firsts) turns.push_back({s0, s0->next, s0->next->next});
  return ::pick_turn(turns, grow);
}
int32_t move_square(shape_typ* s0, int32_t distance, bool exact) {
  return ::move_turn({s0, s0->next, s0->next->next}, distance, exact);
}
bool mitred_start(const shape_typ* s0) { return ::starts_mitred_turn(s0, nullptr); }
bool move_mitred(shape_typ* s0, int32_t m) { return ::move_mitred_turn(s0, m); }
}  // namespace elong_turns

std::vector<shape_typ*> find_square_turns(shape_typ* first) {
  std::vector<shape_typ*> out;
  const int32_t pitch = elongation_parameters().pattern_pitch, dpitch = elongation_parameters().double_pitch;
  std::vector<shape_typ*> chain;
  for (shape_typ* s = first; s; s = s->next)
    if (s->isPath()) chain.push_back(s);
  std::vector<bool> allowed(chain.size() + 6, true);
  for (size_t i = 0; i + 2 < chain.size(); ++i) {
    shape_typ *s0 = chain[i], *s1 = chain[i + 1], *s2 = chain[i + 2];
    auto at = [&](size_t k) { return i + k < chain.size() ? chain[i + k] : nullptr; };
    shape_typ *s3 = at(3), *s4 = at(4), *s5 = at(5);
    // A trombone hook keeps its shape: its inner turns are not moved.
    if (s3 && s4 && s3->dir() == dir_reverse(s1->dir()) && wire_run_of(s3) + pitch == wire_run_of(s1) && wire_run_of(s0) == dpitch &&
        wire_run_of(s2) == pitch && s4->dir() == s3->dir() && wire_run_of(s4) == pitch)
      allowed[i + 1] = allowed[i + 3] = false;
    if (s3 && s4 && s5 && s3->dir() == s1->dir() && s5->dir() == dir_reverse(s3->dir()) && wire_run_of(s1) == pitch &&
        wire_run_of(s3) == pitch && wire_run_of(s5) == dpitch && wire_run_of(s2) == wire_run_of(s4) - pitch)
      allowed[i] = allowed[i + 3] = false;
    if (allowed[i] && perpendicular(s0->dir(), s1->dir()) && s2->dir() == dir_reverse(s0->dir())) out.push_back(s0);
  }
  return out;
}

int turn_angle(int from_dir, int to_dir) {
  const int a = dir_angle(from_dir), b = dir_angle(to_dir);
  if (a < 0 || b < 0) return -1;
  return ((b - a) % 360 + 360) % 360;
}

std::vector<shape_typ*> find_mitred_turns(shape_typ* first) {
  std::vector<shape_typ*> out;
  const shape_typ* previous = nullptr;
  for (shape_typ* s = first; s; previous = s, s = s->next)
    if (starts_mitred_turn(s, previous)) out.insert(out.begin(), s);
  return out;
}

void splice_pattern_path(shape_typ* segment, std::vector<elong_point> path) {
  if (segment && !path.empty()) splice_points(segment, std::move(path));
}

bool pattern_path_conflicts(const shape_typ* like, const std::vector<elong_point>& points) {
  return path_conflicts(like, points);
}

bool elongation_direction_check = true;

bool fine_adjust_length(wire_typ* wire, bool forced, bool in_pass) {
  run_fine_direction_check(wire);
  if (!wire || !wire->shape) return false;
  int32_t U = kElongUnset, L = kElongUnset;
  if (!forced && !in_pass) {
    window_of(wire, &U, &L);
    if (length_within_window(wire, U, L)) return false;
  }
  const int32_t L0 = L;
  bool changed = false;
  fast_length_guard guard;
  // Mitred turns in cycles, each stopped when it made things worse or
  // overshot; the failsafe bounds the cycles.
  if (!in_pass) {
    int failsafe = 100;
    bool moved = true;
    while (moved && failsafe-- >= 0) {
      const int32_t u_before = U, l_before = L;
      moved = adjust_mitred_turns(wire, forced);
      if (!moved) break;
      changed = true;
      if (forced) continue;
      window_of(wire, &U, &L);
      if (length_within_window(wire, U, L)) {
        if (!guard.keep(wire)) return false;
        tidy_wire(wire);
        return true;
      }
      const bool u_set = elong_set(u_before) && elong_set(U), l_set = elong_set(l_before) && elong_set(L);
      if ((u_set && u_before < 0 && U < u_before) || (l_set && l_before < 0 && L < l_before) ||
          (u_set && u_before >= 0 && U < 0) || (l_set && l_before >= 0 && L < 0) || (l_set && l_before >= 0 && L > l_before) ||
          (!elong_set(L) && u_set && u_before >= 0 && U > u_before))
        break;
    }
  }
  bool done = false;
  changed |= select_U_and_adjust(wire, forced, in_pass, &done);
  // A lone straight wire has no turn to move: a short one between near
  // terminals takes a square detour, which later steps fit to the window.
  // Not while one connection is routed: the search has just chosen its way.
  if (!done && !forced && !in_pass && !connection_routing_mode && elong_set(L0) && L0 < 0 &&
      adjust_single_shape_wire(wire))
    changed = true;
  if (changed && !guard.keep(wire)) return false;
  if (changed) tidy_wire(wire);
  return changed;
}

bool adjust_single_shape_wire(wire_typ* wire) {
  shape_typ* s = wire ? wire->shape : nullptr;
  if (!s || s->next || !s->isPath() || !orthogonal(s->dir())) return false;
  const term_typ* a = wire->termFrom();
  const term_typ* b = wire->termTo();
  if (!a || !b) return false;
  box_typ B1, B2;
  term_layer_bbox(a, s->zlo, s->zlo, &B1);
  term_layer_bbox(b, s->zlo, s->zlo, &B2);
  if (B1.xlo > B1.xhi || B2.xlo > B2.xhi) return false;
  const pattern_parameters& p = elongation_parameters();
  const bool horizontal = s->dir() == DIR_E || s->dir() == DIR_W;
  const int64_t gap = horizontal ? std::max<int64_t>(static_cast<int64_t>(B2.xlo) - B1.xhi, static_cast<int64_t>(B1.xlo) - B2.xhi)
                                 : std::max<int64_t>(static_cast<int64_t>(B2.ylo) - B1.yhi, static_cast<int64_t>(B1.ylo) - B2.yhi);
  // The layer rule's clearance, not the wire's own: the detour leaves the
  // pads by the layer's spacing whatever the net's rule asks between nets.
  const int32_t c = layer_rule_wire_clearance(s->zlo);
  if (gap > 10LL * p.pattern_pitch || gap < c) return false;
  auto* blocked = elongation_hook_table().exit_blocked;
  auto side_open = [&](int side) { return !blocked || (!blocked(a, side) && !blocked(b, side)); };
  // North then south of an E/W wire, east then west of a N/S one.
  const int sides[2] = {horizontal ? 1 : 3, horizontal ? 2 : 4};
  for (const int side : sides) {
    if (!side_open(side)) continue;
    std::vector<elong_point> path;
    if (horizontal) {
      const bool up = side == 1;
      const int32_t y0 = up ? std::max(B1.yhi, B2.yhi) + p.double_pitch : std::min(B1.ylo, B2.ylo) - p.double_pitch;
      const int32_t y = snap_y_to_wire_grid(y0, s->zlo, s->diameter, up ? snap_mode::kUp : snap_mode::kDown);
      path = {{s->xpt, y}, {s->xsize, y}};
    } else {
      const bool right = side == 3;
      const int32_t x0 = right ? std::max(B1.xhi, B2.xhi) + p.double_pitch : std::min(B1.xlo, B2.xlo) - p.double_pitch;
      const int32_t x = snap_x_to_wire_grid(x0, s->zlo, s->diameter, right ? snap_mode::kUp : snap_mode::kDown);
      path = {{x, s->ypt}, {x, s->ysize}};
    }
    std::vector<elong_point> whole{{s->xpt, s->ypt}};
    whole.insert(whole.end(), path.begin(), path.end());
    whole.push_back({s->xsize, s->ysize});
    if (path_conflicts(s, whole)) continue;
    splice_points(s, path);
    return true;
  }
  return false;
}

int choose_pattern_kind(int restriction, const shape_typ* s, int32_t change, int32_t* need) {
  (void)change;
  const pattern_parameters& p = elongation_parameters();
  if (!orthogonal(s->dir())) return -1;
  if (s->lengthen() && !pattern_stacking) return -1;
  const int32_t len = wire_run_of(s);
  const bool trombone = p.trombone && (restriction == 0 || restriction == 1) && len > 4 * p.base_spacing &&
                        len != p.pattern_pitch && (!p.accordion || p.max_extra >= 6LL * p.pattern_pitch);
  const bool accordion = p.accordion && restriction != 1 &&
                         (!elong_set(p.accordion_max) ||
                          (p.accordion_max >= p.base_spacing &&
                           (!elong_set(p.accordion_min) || p.accordion_max >= p.accordion_min) && p.accordion_max != 0));
  const bool sawtooth = p.sawtooth && restriction != 1;
  if (trombone && accordion) {
    // A wire far short of a long minimum takes the room of an accordion.
    *need = (elongation_long_minimum() ? 4 : 2) * p.pattern_pitch;
    return 0;
  }
  if (trombone) {
    *need = 2 * p.trombone_gap;
    return 1;
  }
  if (accordion) {
    *need = std::max(4 * p.pattern_pitch, elong_set(p.accordion_min) ? p.accordion_min : 0);
    if (elong_set(p.accordion_max)) *need = std::min(*need, p.accordion_max);
    return 2;
  }
  if (sawtooth) {
    *need = std::max(4 * p.pattern_pitch, elong_set(p.sawtooth_min) ? p.sawtooth_min : 0);
    if (elong_set(p.sawtooth_max)) *need = std::min(*need, p.sawtooth_max);
    return 3;
  }
  return -1;
}

bool elongate_wire(wire_typ* wire, int restriction, bool fine_only) {
  if (!wire || !wire->shape) return false;
  refresh_wire_rule(wire);
  pattern_parameters& p = elongation_parameters();
  int32_t U, L;
  window_of(wire, &U, &L);
  // Both wires of a pair short: they grow together or not at all.
  if (wire_typ* partner = pair_partner_wire(wire); partner && elong_set(L) && L < 0) {
    int32_t pu, pl;
    window_of(partner, &pu, &pl);
    if (elong_set(pl) && pl < 0) return false;
  }
  bool exact = true;
  compute_pattern_parameters(wire->layer, wire);
  int32_t change = length_change_wanted(wire, U, L, &exact);
  fast_length_guard guard;
  bool changed = fine_adjust_length(wire, false, false);
  if (changed) {
    window_of(wire, &U, &L);
    change = length_change_wanted(wire, U, L, &exact);
  }
  if (fine_only) {
    if (changed) tidy_wire(wire);
    return changed;
  }
  if (change > 0 && elong_set(L) && L < 0 && change < -L && change < p.double_pitch) return changed;
  bool first_cycle = true;
  while (change > 0) {
    const int32_t at_start = change;
    merge_chain(wire);
    int n = 0;
    for (shape_typ* s = wire->shape; s; s = s->next) ++n;
    if (first_cycle) clear_work_marks(wire);
    first_cycle = false;
    for (int round = 0; round < n && change > 0; ++round) {
      shape_typ* s = pick_segment(wire);
      if (!s) break;
      s->setLengthMatchMark(true);
      split_long_runs(s, 100LL * p.pattern_pitch);
      int32_t need = 0;
      const int kind = choose_pattern_kind(restriction, s, change, &need);
      if (kind < 0) continue;
      bool has1 = false, has2 = false;
      elong_box b1, b2;
      pattern_space_ends ends;
      for (shape_typ* q = wire->shape; q && q != s; q = q->next) ends.previous = q;
      ends.next = s->next;
      ends.from = wire->termFrom(), ends.to = wire->termTo();
      find_pattern_space(kind, s, ends, need, &has1, &b1, &has2, &b2);
      elong_template t;
      int32_t a1 = 0, a2 = 0;
      if (!choose_side_and_trim(kind, s, has1, b1, has2, b2, change, &t, &a1, &a2)) continue;
      if (build_pattern(kind, s, t, a1, a2, change) > 0) {
        changed = true;
        window_of(wire, &U, &L);
        compute_pattern_parameters(wire->layer, wire);
        change = length_change_wanted(wire, U, L, &exact);
      }
    }
    if (change < 1 || change == at_start) break;
  }
  if (changed && !guard.keep(wire)) return false;
  if (changed) tidy_wire(wire);
  return changed;
}

bool trim_wire_length(wire_typ* wire, bool forced) {
  if (!elongation_length_rules() || !wire) return false;
  if (!forced) {
    int32_t U, L;
    window_of(wire, &U, &L);
    if (!elong_set(U) || !elong_set(L) || (U >= 0 && L < 0)) return false;
  }
  if (wire->fixed() || !wire->shape) return false;
  compute_pattern_parameters(wire->layer, wire);
  return fine_adjust_length(wire, forced, false);
}

bool clear_pattern_marks(wire_typ* wire) {
  bool any = false;
  if (!wire || wire->state() == WIRE_DELETED) return false;
  for (shape_typ* s = wire->shape; s; s = s->next)
    if (s->lengthen()) s->setLengthen(false), any = true;
  return any;
}
