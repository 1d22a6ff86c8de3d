// Trombone, accordion and sawtooth patterns: each builder fits the
// dimensions of its kind to the template, the amplitudes and the length to
// gain, and traces the corner points from a table of moves turned to the
// side the pattern bulges to.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/routing/wire_grid.h"
#include "geometry/shape.h"
#include "rules/elongation.h"

namespace {

// Indexed by direction code: entries 1 to 8 give the direction a quarter turn on, and 0 stays 0.
// The two tables undo each other (1 goes to 3 here, and 3 goes back to 1 below), so both depend on
// how the DIR_ values are numbered.
constexpr int kClockwise[9] = {0, 3, 4, 2, 1, 7, 8, 6, 5};
constexpr int kCounterClockwise[9] = {0, 4, 3, 1, 2, 8, 7, 5, 6};

// All three tables are written for a pattern that bulges north and runs east; rotate_move turns
// them for other sides. In the last two, entries 0 to 2 are the half on the first side and entries
// 3 to 5 the half on the opposite side.
constexpr int kTromboneMoves[7] = {DIR_N, DIR_E, DIR_S, DIR_W, DIR_S, DIR_E, DIR_N};
constexpr int kAccordionMoves[6] = {DIR_N, DIR_E, DIR_S, DIR_S, DIR_E, DIR_N};
constexpr int kSawtoothMoves[6] = {DIR_NE, DIR_E, DIR_SE, DIR_SE, DIR_E, DIR_NE};

// These factors follow from the 45-degree leg: an offset of d has length d * sqrt(2), so it gains
// d * (sqrt(2) - 1) over the run it covers. A half tooth has two such legs, gains 0.828 * d over a
// run of 2 * d, and so needs 2.414 units of run per unit gained, gap not counted.
constexpr double kSawtoothRunPerGain = 2.4142135623730945;
constexpr double kHalfToothGain = 0.8284271247461903;
constexpr double kHalfToothInverse = 1.2071067811865472;
constexpr double kHalfToothRise = 0.41421356237309515;

// For a diagonal, n is the offset on each axis and not the length of the leg. An unknown direction
// leaves the point where it is.
elong_point moved(elong_point p, int dir, int32_t n) {
  switch (dir) {
    case DIR_N: p.y += n; break;
    case DIR_S: p.y -= n; break;
    case DIR_E: p.x += n; break;
    case DIR_W: p.x -= n; break;
    case DIR_NE: p.x += n, p.y += n; break;
    case DIR_SW: p.x -= n, p.y -= n; break;
    case DIR_SE: p.x += n, p.y -= n; break;
    case DIR_NW: p.x -= n, p.y += n; break;
    default: break;
  }
  return p;
}

bool along_x(int dir) { return dir == DIR_E || dir == DIR_W; }

int32_t grid_step(bool x) {
  // Steps start at -1, so an axis the call leaves unset reports a step that snap_length treats as
  // no grid.
  int32_t xs = -1, ys = -1, xo = 0, yo = 0;
  get_layer_wire_grid(elongation_parameters().layer, &xs, &ys, &xo, &yo);
  return x ? xs : ys;
}

// A length snapped to whole steps of the layer's wire grid on that axis.
int32_t snap_length(int32_t v, bool x, bool up) {
  const int32_t step = grid_step(x);
  // Without a real step, or for a length of zero or less, the value passes unchanged. With step
  // 10, 47 becomes 50 upward and 40 downward; snapping down gives 0 for a length shorter than one
  // step, so callers test the result again.
  if (step <= 1 || v <= 0) return v;
  const int32_t r = v % step;
  if (r == 0) return v;
  return up ? v + (step - r) : v - r;
}

int32_t snap_coordinate(int32_t v, bool x, int mode) {
  const pattern_parameters& p = elongation_parameters();
  return x ? snap_x_to_wire_grid(v, p.layer, p.width, mode) : snap_y_to_wire_grid(v, p.layer, p.width, mode);
}

// Where a pattern sits on its template: its start on the base line, the
// usable run, the side it bulges to and whether the moves are mirrored.
struct pattern_frame {
  elong_point start;
  int32_t run = 0;
  int side = 0;
  bool mirror = false;
};

// Fills f, or returns false when the base line is off the grid, no run is left after snapping, or
// neither amplitude is positive. amp1 belongs to the north or east side and amp2 to the south or
// west; amp1 wins when both are positive.
bool frame_pattern(const elong_template& t, int32_t amp1, int32_t amp2, bool centring, int32_t wanted,
                   pattern_frame* f) {
  const pattern_parameters& p = elongation_parameters();
  const bool horizontal = along_x(t.dir);
  const int32_t fixed = horizontal ? t.y1 : t.x1;
  // The base line must already lie on the grid, since snapping it would lift the pattern off the
  // wire it replaces.
  if (snap_coordinate(fixed, !horizontal, snap_mode::kNearest) != fixed) return false;
  const int32_t a = horizontal ? t.x1 : t.y1, b = horizontal ? t.x2 : t.y2;
  // The low end snaps up and the high end down, so the usable run stays within the template.
  const int32_t lo = snap_coordinate(std::min(a, b), horizontal, snap_mode::kUp);
  const int32_t hi = snap_coordinate(std::max(a, b), horizontal, snap_mode::kDown);
  if (hi <= lo) return false;
  const bool forward = t.dir == DIR_E || t.dir == DIR_N;
  int32_t run = hi - lo;
  int32_t offset = 0;
  // With run 500, wanted 400, pattern_pitch 20 and no grid, spare is 100 and the offset 20 + 50 =
  // 70. An offset that would push the pattern past the far end falls back to 0, and the run is cut
  // to the wanted length either way.
  if (centring && wanted > 0 && run - wanted > p.double_pitch) {
    const int32_t spare = run - wanted;
    offset = snap_length(p.pattern_pitch + spare / 2, horizontal, false);
    if (offset + wanted > run) offset = 0;
    run = wanted;
  }
  // The trace starts at the end the template leaves from, so its points come out in the wire's own
  // order.
  const int32_t s = forward ? lo + offset : hi - offset;
  f->start = horizontal ? elong_point{s, fixed} : elong_point{fixed, s};
  f->run = run;
  if (horizontal) {
    f->side = amp1 > 0 ? DIR_N : amp2 > 0 ? DIR_S : 0;
    // Turning the table to a side also turns its eastward run: for north it stays east, for south
    // it becomes west. Mirroring is needed when that result opposes the template's direction, as
    // for a south bulge on an eastward template.
    f->mirror = (f->side == DIR_N && t.dir == DIR_W) || (f->side == DIR_S && t.dir == DIR_E);
  } else {
    f->side = amp1 > 0 ? DIR_E : amp2 > 0 ? DIR_W : 0;
    f->mirror = (f->side == DIR_E && t.dir == DIR_N) || (f->side == DIR_W && t.dir == DIR_S);
  }
  return f->side != 0;
}

int32_t template_length(const elong_template& t) { return std::abs(t.x2 - t.x1) + std::abs(t.y2 - t.y1); }

// Adds folds of the two gains in turn until the change is reached, the
// folds run out or the next fold would pass the room left.
int32_t fill_folds(int32_t change, int32_t g1, int32_t g2, int32_t* folds) {
  // The test below lets a first-side fold fill the room exactly, while a second-side fold must
  // stay under it. With no room set, change 100 and gains 40 and 20, the sum goes 40, 60, 100 and
  // folds becomes 3; the last fold may overshoot the change.
  const int32_t room = elongation_parameters().max_extra;
  int64_t sum = 0;
  int32_t n = 0;
  while (n < *folds && sum < change) {
    const bool first = n % 2 == 0;
    const int64_t next = sum + (first ? g1 : g2);
    if (elong_set(room) && (first ? next > room : next >= room)) break;
    sum = next;
    ++n;
  }
  *folds = n;
  return static_cast<int32_t>(sum);
}

}  // namespace

// Codes outside 1 to 8 come back unchanged, which also keeps the index inside the table.
int turn_clockwise(int d) { return d >= 1 && d <= 8 ? kClockwise[d] : d; }
int turn_counter_clockwise(int d) { return d >= 1 && d <= 8 ? kCounterClockwise[d] : d; }

// Turns first and mirrors second; the swaps below therefore work on directions already turned to
// the base. A diagonal base counts as its turn away from north-east, the first sawtooth leg.
int rotate_move(int move, int base, bool mirror) {
  int d = move;
  if (base == DIR_S || base == DIR_SW) d = dir_reverse(d);
  else if (base == DIR_E || base == DIR_SE) d = turn_clockwise(d);
  else if (base == DIR_W || base == DIR_NW) d = turn_counter_clockwise(d);
  if (!mirror) return d;
  auto swap = [&](int a, int b) { d = d == a ? b : d == b ? a : d; };
  switch (base) {
    case DIR_N:
    case DIR_S: swap(DIR_E, DIR_W); break;
    case DIR_E:
    case DIR_W: swap(DIR_N, DIR_S); break;
    // North and south are not mapped back here. The sawtooth moves hold just NE, E and SE, which
    // on these bases turn into NE, E, SE or SW, W, NW, so the mapping covers them; a table with
    // other moves would need more cases.
    case DIR_NE:
    case DIR_SW:
      if (d == DIR_E) d = DIR_N;
      else if (d == DIR_W) d = DIR_S;
      else if (d == DIR_SE) d = DIR_NW;
      else if (d == DIR_NW) d = DIR_SE;
      break;
    case DIR_SE:
    case DIR_NW:
      if (d == DIR_N) d = DIR_W;
      else if (d == DIR_S) d = DIR_E;
      else if (d == DIR_NE) d = DIR_SW;
      else if (d == DIR_SW) d = DIR_NE;
      break;
    default: break;
  }
  return d;
}

// Returns count + 1 points, the start included. lengths needs count entries, while moves repeats
// after table_size; a zero length yields a repeated point.
std::vector<elong_point> trace_pattern(int base, int count, elong_point start, const int32_t* lengths,
                                       const int* moves, int table_size, bool mirror) {
  std::vector<elong_point> out{start};
  for (int i = 0; i < count; ++i) out.push_back(moved(out.back(), rotate_move(moves[i % table_size], base, mirror), lengths[i]));
  return out;
}

// An empty result means that no trombone fits. A side with less than one gap of room counts as
// closed.
std::vector<elong_point> build_trombone(const elong_template& t, int32_t amp1, int32_t amp2, int32_t change) {
  const pattern_parameters& p = elongation_parameters();
  const int32_t G = p.trombone_gap;
  if (G <= 0) return {};
  if (amp1 < G) amp1 = 0;
  if (amp2 < G) amp2 = 0;
  pattern_frame f;
  if (!frame_pattern(t, amp1, amp2, false, 0, &f)) return {};
  int32_t R = f.run;
  if (p.trombone_run_given && elong_set(p.trombone_run_length)) R = std::min(R, p.trombone_run_length);
  // The run is sized for the one-sided shape, which gains 2 * R + 2 * G. With G 10 and change 100,
  // W is 10 + 60 / 2 = 40, and the shape gains 80 + 20 = 100.
  const int32_t W = snap_length(G + (change - 4 * G) / 2, true, false);
  if (W > 0) R = std::min(R, W);
  if (R < 0) return {};
  const bool two_sided = amp1 > 0 && amp2 > 0;
  if (two_sided) {
    if (R - 2 * G <= 0) return {};
    // The legs out and back cancel (G - G - G + G), and those along the run add up to R, so the
    // trace ends on the base line at the end of the run.
    const int32_t lengths[7] = {G, R - G, G, R - 2 * G, G, R - G, G};
    return trace_pattern(f.side, 7, f.start, lengths, kTromboneMoves, 7, f.mirror);
  }
  // On one side both returning legs lie above the base line, hence twice the gap of room; the leg
  // back west is R - G long and must not vanish.
  if (std::max(amp1, amp2) < 2 * G || R - G <= 0) return {};
  const int32_t lengths[5] = {2 * G, R, G, R - G, G};
  return trace_pattern(f.side, 5, f.start, lengths, kTromboneMoves, 7, f.mirror);
}

// Works in two stages: it settles amplitudes and run length from the change C, then traces folds
// on the framed run. Tracing also spends max_extra_copy in the shared parameters, so a call has an
// effect beyond its result.
std::vector<elong_point> build_accordion(const elong_template& t, int32_t a1, int32_t a2, int32_t C) {
  pattern_parameters& p = elongation_parameters();
  const bool horizontal = along_x(t.dir);
  int32_t L = template_length(t);
  const int32_t P = p.base_spacing;
  const bool min_given = elong_set(p.accordion_min);
  const int32_t m = p.accordion_min;
  if (P <= 0) return {};
  int32_t F = L / P;
  if (F <= 0) return {};
  // A single fold can use one side only, the roomier one, and on a tie the second. Its amplitude
  // is half the change, as the wire goes out and back.
  if (F == 1) {
    if (a1 > a2) a2 = 0;
    else a1 = 0;
    int32_t& kept = a1 > 0 ? a1 : a2;
    kept = std::min(kept, snap_length(C / 2, !horizontal, true));
    if (min_given && m >= kept && L != p.pattern_pitch) return {};
  } else {
    // g1 and g2 are gains per fold, twice the amplitude. With a minimum given, folds start at that
    // minimum and are raised only if all of them together fall short.
    int32_t g1 = 2 * (min_given ? std::min(m, a1) : a1);
    int32_t g2 = 2 * (min_given ? std::min(m, a2) : a2);
    int32_t S = fill_folds(C, g1, g2, &F);
    if (S < C && F > 0) {
      const int32_t r1 = 2 * a1 - g1, r2 = 2 * a2 - g2;
      if (r1 > 1 && r2 > 1) {
        // The shortage is spread evenly, capped by the room on either side. With C 120, minimum
        // 10, both amplitudes 20, four folds and no room limit, S is 80, add is min(40 / 4, 20,
        // 20) = 10, and the gain per fold rises from 20 to 30.
        const int32_t add = std::min({(C - S) / F, r1, r2});
        g1 += add, g2 += add;
        int32_t folds = F;
        S += fill_folds(C - S, add, add, &folds);
      }
      if (S < C) {
        // What is still short goes to one side: the first has the odd fold, (F + 1) / 2 of them,
        // and the second F / 2.
        const int32_t h = (F + 1) / 2;
        const int32_t room1 = 2 * a1 - g1, room2 = 2 * a2 - g2;
        if (h > 0 && (C - S) / h > 0 && room1 > 0) g1 += std::min((C - S) / h, room1);
        else if (F / 2 > 0 && room2 > 0) g2 += std::min((C - S) / (F / 2), room2);
      }
    }
    a1 = a1 > 0 ? snap_length(g1 / 2, !horizontal, true) : 0;
    a2 = a2 > 0 ? snap_length(g2 / 2, !horizontal, true) : 0;
    const int32_t s = a1 + a2;
    if (s <= 0 || (min_given && s < m)) return {};
    // Sides alternate, so a fold gains a1 + a2 on average, and the quotient rounds up to the folds
    // needed: with C 120 and s 30, 119 / 30 + 1 = 4. The product is taken in 64 bits before the
    // minimum brings it back into range.
    L = std::min<int64_t>(L, static_cast<int64_t>(P) * ((C - 1) / s + 1));
  }
  pattern_frame f;
  if (!frame_pattern(t, a1, a2, true, L, &f)) return {};
  const int32_t folds = std::min(L, f.run) / p.pattern_pitch;
  if (folds <= 0) return {};
  // From here a1 is the amplitude of the side traced first. frame_pattern picks south or west only
  // when the other side is closed, so a2 is then the closed one.
  if (f.side == DIR_S || f.side == DIR_W) std::swap(a1, a2);
  a1 = snap_length(a1, !horizontal, false);
  a2 = snap_length(a2, !horizontal, false);
  if (a1 < 1) return {};
  // Trace fold by fold: out, along one pitch, back to the base line, with
  // each fold cut to what the room still allows.
  std::vector<elong_point> out{f.start};
  int64_t remaining = C;
  int done = 0;
  for (int i = 0; done < folds; ++i) {
    const bool first_side = i % 2 == 0;
    // A closed second side has amplitude 0 and is traced as a flat pitch with repeated points; it
    // still counts as a fold.
    int32_t amp = first_side ? a1 : a2;
    if (elong_set(p.max_extra_copy) && 2 * static_cast<int64_t>(amp) > p.max_extra_copy)
      amp = std::max<int32_t>(0, (p.max_extra_copy + 1) / 2);
    const int base = first_side ? 0 : 3;
    const int32_t lengths[3] = {amp, p.pattern_pitch, amp};
    for (int k = 0; k < 3; ++k)
      out.push_back(moved(out.back(), rotate_move(kAccordionMoves[base + k], f.side, f.mirror), lengths[k]));
    remaining -= 2 * static_cast<int64_t>(amp);
    if (elong_set(p.max_extra_copy)) p.max_extra_copy -= 2 * amp;
    ++done;
    if (remaining < 0) break;
  }
  return out;
}

// Sizes the teeth between the smallest amplitude m and the largest M, frames the resulting run,
// then traces half teeth until the count, the run or the change is used up. Like the accordion it
// draws down max_extra_copy.
std::vector<elong_point> build_sawtooth(const elong_template& t, int32_t a1, int32_t a2, int32_t C) {
  pattern_parameters& p = elongation_parameters();
  const bool horizontal = along_x(t.dir);
  const int32_t incoming = template_length(t);
  int32_t L = incoming;
  const int32_t G = p.sawtooth_gap;
  const bool min_given = p.sawtooth_min_given, max_given = p.sawtooth_max_given;
  const int32_t m = elong_set(p.sawtooth_min) ? p.sawtooth_min : 0;
  if (min_given) {
    if (a1 < m) a1 = 0;
    if (a2 < m) a2 = 0;
  }
  if (a1 <= 0 && a2 <= 0) return {};
  // Teeth on two sides are given equal height, so the narrower side decides.
  if (a1 > 0 && a2 > 0) a1 = a2 = std::min(a1, a2);
  const int32_t positive = a1 > 0 ? a1 : a2;
  int32_t M = max_given ? std::min(p.sawtooth_max, positive) : std::max(a1, a2);
  if (M < m) return {};
  const bool one_sided = a1 <= 0 || a2 <= 0;
  int32_t l = G + 2 * m;
  if (l <= 0 || L < l) return {};
  int32_t run_max = G + 2 * M;
  // With one side closed, a tooth is followed by a flat gap, so its run is G + 2 * m plus another
  // G.
  if (one_sided) l = 2 * (m + G), run_max = 2 * (M + G);
  if (l <= 0 || run_max <= 0) return {};
  const int32_t o = L / run_max;
  int32_t teeth = L / l;
  if (teeth == 0) {
    if (min_given) return {};
    teeth = 1;
  }
  // Run beyond what the change needs is dropped: for C 100, 100 * 2.414 + 1 leaves at most 242.
  if (M != m) L = static_cast<int32_t>(std::min<double>(L, C * kSawtoothRunPerGain + 1));
  else if (static_cast<int64_t>(l) * teeth < L && elong_set(p.max_extra))
    L = static_cast<int32_t>(std::min<double>(L, p.max_extra * kSawtoothRunPerGain));
  int32_t A = 0;
  // One tooth takes the whole run. The leg rounds up and L is recomputed to match: L 101 with G 10
  // gives A 46 and L 102.
  auto one_tooth = [&] {
    A = (L - G + 1) / 2;
    L = G + 2 * A;
    teeth = 1;
  };
  if (o > 0 || teeth <= 0) {
    // Solves the run for the amplitude once the gaps are taken out. Two-sided, with L 100, G 10
    // and three teeth, (100 - 30) / 6 gives 11.
    if (L > l && L % l != 0) A = one_sided ? (L - G * (2 * teeth - 1)) / (2 * teeth) : (L - teeth * G) / (2 * teeth);
    else if (L % run_max != 0) one_tooth();
    else A = m;
  } else {
    one_tooth();
  }
  if (min_given) A = std::max(A, m);
  if (max_given) A = std::min(A, M);
  if (A <= 0) return {};
  if (a1 > 0) a1 = snap_length(std::min(a1, A), !horizontal, true);
  if (a2 > 0) a2 = snap_length(std::min(a2, A), !horizontal, true);
  const int64_t run = one_sided ? static_cast<int64_t>(2 * teeth - 1) * G + 2LL * A * (teeth + 1)
                                : static_cast<int64_t>(teeth) * (G + 2LL * A);
  if (run <= 0) return {};
  L = static_cast<int32_t>(std::min<int64_t>(run, incoming));
  pattern_frame f;
  if (!frame_pattern(t, a1, a2, true, L, &f)) return {};
  if (teeth == 0 && L > 0) teeth = 1;
  // The base is the diagonal of the first leg, set by both the side and the heading: a north bulge
  // starts north-east when heading east and north-west when mirrored.
  int base = f.side == DIR_N ? (f.mirror ? DIR_NW : DIR_NE)
             : f.side == DIR_S ? (f.mirror ? DIR_SE : DIR_SW)
             : f.side == DIR_E ? (f.mirror ? DIR_NE : DIR_SE)
                               : (f.mirror ? DIR_SW : DIR_NW);
  if (f.side == DIR_S || f.side == DIR_W) std::swap(a1, a2);
  // A diagonal leg moves both axes by the same amount, so both grid steps are tried and the
  // smaller result taken: 47 with steps 10 and 5 gives 40.
  auto snap_both = [&](int32_t a) { return std::min(snap_length(a, true, false), snap_length(a, false, false)); };
  a1 = snap_both(a1);
  a2 = snap_both(a2);
  if (a1 < 1) return {};
  std::vector<elong_point> out{f.start};
  int64_t remaining = C;
  int half_teeth = 0;
  const int64_t span_end = f.run;
  int64_t used = 0;
  for (int i = 0; half_teeth < teeth; ++i) {
    const bool first_side = i % 2 == 0;
    int32_t d = first_side ? a1 : a2;
    // Cuts the leg to the gain still allowed. With 50 left, 50 * 1.2071 + 1 gives 61, whose gain
    // is 2 * 25 = 50.
    if (elong_set(p.max_extra_copy) && d * kHalfToothGain > p.max_extra_copy)
      d = static_cast<int32_t>(p.max_extra_copy * kHalfToothInverse + 1);
    if (used + 2LL * d + G > span_end) break;
    const int k0 = first_side ? 0 : 3;
    const int32_t lengths[3] = {d, G, d};
    for (int k = 0; k < 3; ++k)
      out.push_back(moved(out.back(), rotate_move(kSawtoothMoves[k0 + k], base, f.mirror), lengths[k]));
    used += 2LL * d + G;
    // Each leg's gain is truncated separately, in line with points_gained_length, which truncates
    // each segment.
    const int32_t gain = 2 * static_cast<int32_t>(d * kHalfToothRise);
    remaining -= gain;
    if (elong_set(p.max_extra_copy)) p.max_extra_copy -= gain;
    // Flat stretches on a closed side use up run but not the tooth count, unlike the accordion's
    // folds.
    if (d > 0) ++half_teeth;
    if (remaining < 0) break;
  }
  // The start and one half tooth make four points; fewer means that nothing was placed.
  if (out.size() < 4) return {};
  return out;
}

// Path length minus the Manhattan distance between the ends: a fold 15 high and 20 wide measures
// 50 and gains 30.
int64_t points_gained_length(const std::vector<elong_point>& pts) {
  if (pts.size() < 2) return 0;
  int64_t sum = 0;
  for (size_t i = 1; i < pts.size(); ++i)
    sum += static_cast<int64_t>(std::hypot(static_cast<double>(pts[i].x) - pts[i - 1].x,
                                           static_cast<double>(pts[i].y) - pts[i - 1].y));
  return sum - (std::abs(static_cast<int64_t>(pts.back().x) - pts.front().x) +
                std::abs(static_cast<int64_t>(pts.back().y) - pts.front().y));
}

// Lowers folds in place, from the first on, and returns how many changed. The sign of excess is
// ignored, the number of points stays the same, and part of the excess may remain.
int remove_excess(std::vector<elong_point>* points, int32_t excess) {
  std::vector<elong_point>& p = *points;
  const pattern_parameters& pp = elongation_parameters();
  const int32_t m = elong_set(pp.accordion_min) ? std::max<int32_t>(pp.accordion_min, 1) : 1;
  int64_t d = std::abs(static_cast<int64_t>(excess));
  int count = 0;
  auto dir_of = [&](size_t k) {
    return vector_direction(static_cast<int64_t>(p[k + 1].x) - p[k].x, static_cast<int64_t>(p[k + 1].y) - p[k].y);
  };
  size_t k = 0;
  while (d >= m && k + 3 < p.size()) {
    const int r = dir_of(k), s = dir_of(k + 1), q = dir_of(k + 2);
    // A fold is a leg out, a crossing and a leg back, after which the path must go on in the
    // crossing's direction or end; a repeated point also passes. Diagonal legs are left alone.
    const bool after_ok = k + 4 >= p.size() || p[k + 3] == p[k + 4] || dir_of(k + 3) == s;
    if (q != dir_reverse(r) || !after_ok || r < 1 || r > 4) {
      ++k;
      continue;
    }
    const bool x_leg = r == DIR_E || r == DIR_W;
    const int32_t far = x_leg ? p[k + 1].x : p[k + 1].y;
    const int32_t origin = x_leg ? p.front().x : p.front().y;
    const int32_t q_far = x_leg ? p[k + 3].x : p[k + 3].y;
    // Height is measured from the first point, which therefore has to lie on the base line.
    int64_t t = std::abs(static_cast<int64_t>(far) - origin);
    // This fold could absorb all that is left, unless it would end up lower than the minimum
    // without vanishing; then it is skipped. Height 30 with d 20 drops by 10 to 20.
    if (2 * t >= d) {
      if (t - d / 2 > 0 && t - d / 2 < m) {
        k += 3;
        continue;
      }
      t = d / 2;
    }
    if (t > 0) {
      const bool outward_positive = r == DIR_E || r == DIR_N;
      int32_t nv = outward_positive ? static_cast<int32_t>(far - t) : static_cast<int32_t>(far + t);
      // Snaps back toward the old crossing, so no more is removed than asked; the clamp then keeps
      // the crossing from passing the end of the return leg.
      nv = snap_coordinate(nv, x_leg, outward_positive ? snap_mode::kUp : snap_mode::kDown);
      if (outward_positive) nv = std::max(nv, q_far);
      else nv = std::min(nv, q_far);
      const int64_t w = std::abs(static_cast<int64_t>(far) - nv);
      // Both ends of the crossing move together to keep it straight, and each unit of w shortens
      // two legs, hence 2 * w.
      if (w > 0 && 2 * w <= d) {
        (x_leg ? p[k + 1].x : p[k + 1].y) = nv;
        (x_leg ? p[k + 2].x : p[k + 2].y) = nv;
        d -= 2 * w;
        ++count;
      }
    }
    k += 3;
  }
  return count;
}
