/*
 * Moves single bounds of a routing probe, tests points against its outline and snaps it to the
 * wire grid. The set functions share set_side: the probe is read into a frame where the wanted
 * side is the low y side, cut there and written back. They only cut inward, and may kill the probe
 * or hand back a split-off piece; the force functions place a bound without range test or split.
 * Box clipping and the snapping of slanted shapes are built on the setters. The point functions
 * try the box first and use the polygon outline for probes that are not rectangles.
 */
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "database/routing/wire_grid.h"
#include "database/routing/probe.h"
#include "route/maze/slant_geometry.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

using namespace probe_flags;

// Every bound setter works on the low y side.  The other sides are brought
// there by a frame change: a mirror in y (the high y side), a transposition
// (the low x side) or both (the high x side).  A mirror turns +45 degree
// edges into -45 degree ones; a transposition keeps them.
struct frame {
  int32_t xlo, ylo, xhi, yhi;
  int dir;
  uint32_t bits;
};

enum class side { xlo, xhi, ylo, yhi };

// The table is indexed by the DIR_ value and relies on the order none, N, S, E, W, NE, SW, SE, NW.
// Other values pass through unchanged.
int mirror_dir(int d) {
  static const int m[] = {0, DIR_S, DIR_N, DIR_E, DIR_W, DIR_SE, DIR_NW, DIR_NE, DIR_SW};
  return d >= 0 && d <= 8 ? m[d] : d;
}
int transpose_dir(int d) {
  static const int t[] = {0, DIR_E, DIR_W, DIR_N, DIR_S, DIR_NE, DIR_SW, DIR_NW, DIR_SE};
  return d >= 0 && d <= 8 ? t[d] : d;
}
// Swaps bit 0 with 1 and bit 2 with 3, the +45 and -45 partners, and keeps the bits outside
// kSlantBits.
uint32_t mirror_bits(uint32_t b) {
  return (b & ~kSlantBits) | ((b & 1u) << 1) | ((b & 2u) >> 1) | ((b & 4u) << 1) | ((b & 8u) >> 1);
}

void mirror(frame& f) {
  const int32_t lo = f.ylo;
  f.ylo = -f.yhi;
  f.yhi = -lo;
  f.dir = mirror_dir(f.dir);
  f.bits = mirror_bits(f.bits);
}
void transpose(frame& f) {
  std::swap(f.xlo, f.ylo);
  std::swap(f.xhi, f.yhi);
  f.dir = transpose_dir(f.dir);
}

// For xhi the transposition puts the bound at yhi and the mirror then turns it into ylo.
// from_frame has to undo the two in the opposite order.
frame to_frame(const probe_typ* p, side s) {
  frame f{p->xlo, p->ylo, p->xhi, p->yhi, p->dir(), p->pflags & kSlantBits};
  if (s == side::xlo || s == side::xhi) transpose(f);
  if (s == side::yhi || s == side::xhi) mirror(f);
  return f;
}

void from_frame(probe_typ* p, frame f, side s) {
  if (s == side::yhi || s == side::xhi) mirror(f);
  if (s == side::xlo || s == side::xhi) transpose(f);
  p->set(f.xlo, f.ylo, f.xhi, f.yhi);
  p->pflags = (p->pflags & ~kSlantBits) | (f.bits & kSlantBits);
}

// A transposition changes the axis but not the number. Lowering xhi from 100 to 80 on a probe that
// starts at x = 0 gives ylo = -100, yhi = 0 and a = -80, a cut of 20.
int32_t to_frame_value(int32_t a, side s) { return s == side::yhi || s == side::xhi ? -a : a; }

const char* setter_name(side s) {
  switch (s) {
    case side::xlo: return "rtrprb_set_probe_xlo";
    case side::xhi: return "rtrprb_set_probe_xhi";
    case side::ylo: return "rtrprb_set_probe_ylo";
    default: return "rtrprb_set_probe_yhi";
  }
}

// A trapezoid growing north or south, cut from below.  The far edge is the
// lead of a north probe and the base of a south one.
void cut_vertical_tzoid(frame& f, int32_t a, frame* piece, bool* made_piece) {
  const bool north = f.dir == DIR_N;
  const uint32_t farP = north ? TPLeadP45 : TPBaseP45, farN = north ? TPLeadN45 : TPBaseN45;
  const uint32_t nearP = north ? TPBaseP45 : TPLeadP45, nearN = north ? TPBaseN45 : TPLeadN45;
  const int32_t w = f.xhi - f.xlo, d = a - f.ylo;
  // The cut runs through the far slant, so just the part between the cut and the slant's tip is
  // left. With x 0..10, yhi 30, a rising far edge and a = 26, xlo becomes 10 - 4 = 6.
  if ((f.bits & (farP | farN)) && a > f.yhi - w) {
    if (f.bits & farP) f.xlo = f.xhi - (f.yhi - a);
    else f.xhi = f.xlo + (f.yhi - a);
  } else if ((f.bits & (nearP | nearN)) && d < w) {
    // The cut meets the near slant: columns where the slant lies at or below the cut stay in f
    // with a flat edge, the others keep the slant and go to the piece. A rising near edge over x
    // 0..10 from ylo 0 with a = 4 leaves 0..4 in f and gives the piece 5..10 with ylo 5.
    frame copy = f;
    if (f.bits & nearP) {
      f.xhi = f.xlo + d;
      copy.xlo = f.xhi + 1;
    } else {
      f.xlo = f.xhi - d;
      copy.xhi = f.xlo - 1;
    }
    copy.ylo = a + 1;
    const bool parallel = ((f.bits & farP) && (f.bits & nearP)) || ((f.bits & farN) && (f.bits & nearN));
    const bool converge = ((f.bits & farP) && (f.bits & nearN)) || ((f.bits & farN) && (f.bits & nearP));
    // The yhi of each part must be the top of the far slant within its own columns. In that
    // example with yhi 30, a parallel far edge lowers f to 30 - 10 + 4 = 24, a converging one
    // lowers the piece to 30 - 5 = 25.
    if (parallel) f.yhi = f.yhi - w + d;
    if (converge) copy.yhi -= d + 1;
    *piece = copy;
    *made_piece = true;
  }
  f.ylo = a;
  f.bits &= ~(nearP | nearN);
}

// A value at or outside the present bound leaves the probe alone, one past the opposite bound
// kills it. *split is cleared first, so it is valid to test after each exit.
void set_side(probe_typ* p, int32_t value, probe_typ** split, side s) {
  if (split) *split = nullptr;
  frame f = to_frame(p, s);
  const int32_t a = to_frame_value(value, s);
  if (a <= f.ylo) return;
  if (a > f.yhi) {
    p->kill();
    return;
  }
  frame piece{};
  bool made_piece = false;
  const int32_t w = f.xhi - f.xlo, d = a - f.ylo;
  switch (p->kind()) {
    case RECT: f.ylo = a; break;
    case TZOID:
      if (f.dir == DIR_N || f.dir == DIR_S) {
        cut_vertical_tzoid(f, a, &piece, &made_piece);
      } else {
        // The slanted ends of an east or west probe run up to the cut side. An end whose tip lies
        // on that side loses one unit of x per unit of d; with the other slope the tip is on the
        // far side and the x bound stays.
        if (f.dir == DIR_E) {
          if (f.bits & TPLeadN45) f.xhi -= d;
          if (f.bits & TPBaseP45) f.xlo += d;
        } else if (f.dir == DIR_W) {
          if (f.bits & TPBaseN45) f.xhi -= d;
          if (f.bits & TPLeadP45) f.xlo += d;
        }
        f.ylo = a;
      }
      break;
    case SLNT:
      if (f.dir == DIR_N || f.dir == DIR_S) {
        if (f.bits & SPP45Dir) f.xlo += d;
        else f.xhi -= d;
        // The height left, yhi - a, would be less than the width the slant crosses, so it could no
        // longer reach from one end to the other.
        f.ylo = a;
      } else if (a > f.yhi - w) {
        p->kill();
        return;
      } else {
        f.ylo = a;
      }
      break;
    default: p->kill(); return;
  }
  from_frame(p, f, s);
  // Without a slant bit the trapezoid is a plain box, and as RECT it takes the shorter paths that
  // skip the outline.
  if (p->kind() == TZOID && !(p->pflags & kSlantBits)) p->setKind(RECT);
  probe_typ* copy = nullptr;
  // Without a split pointer, or when the allocation yields null, the part that kept the slant is
  // dropped and p holds just the flat-edged part.
  if (made_piece && split) {
    copy = rtrprb_alloc_probe(p, 3);
    if (copy) {
      from_frame(copy, piece, s);
      if (copy->kind() == TZOID && !(copy->pflags & kSlantBits)) copy->setKind(RECT);
      *split = copy;
    }
  }
  if (trace_output_on && (rtrslaErrProbGeom(p) || (copy && rtrslaErrProbGeom(copy))))
    out_printf("## Error probe: %s()\n", setter_name(s));
}

// Can also move the bound outward or past the opposite one. A slant has its cross bound shifted by
// the same signed d; the other bounds of a trapezoid stay.
void force_side(probe_typ* p, int32_t value, side s) {
  frame f = to_frame(p, s);
  const int32_t a = to_frame_value(value, s);
  if (p->kind() == SLNT) {
    const int32_t d = a - f.ylo;
    if (f.bits & SPP45Dir) f.xlo += d;
    else f.xhi -= d;
  }
  f.ylo = a;
  from_frame(p, f, s);
  if (p->kind() == TZOID && !(p->pflags & kSlantBits)) p->setKind(RECT);
}

// The vertices of the probe's true outline: all its polygon points, else its
// corners.
struct outline_points {
  std::vector<int32_t> xs, ys;
  int n = 0;
};
outline_points outline(const probe_typ* p) {
  outline_points o;
  if (p->kind() == POLY) {
    for (const polypt_typ* pt = p->polypts; pt; pt = pt->next) o.xs.push_back(pt->x), o.ys.push_back(pt->y);
  } else {
    // probe_vertices writes into these arrays, so they get room for four corners first and are cut
    // to the returned count afterwards.
    o.xs.resize(4), o.ys.resize(4);
    o.xs.resize(static_cast<size_t>(probe_vertices(p, o.xs.data(), o.ys.data())));
    o.ys.resize(o.xs.size());
  }
  o.n = static_cast<int>(o.xs.size());
  return o;
}

// Inside or on a simple polygon (not only convex ones: POLY probes).
bool inside_or_on(const int32_t* xs, const int32_t* ys, int n, int32_t x, int32_t y) {
  if (n == 0) return false;
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    // Kept in 64 bits, since a 32-bit product overflows once both lengths exceed about 46000.
    const long long xi = xs[i], yi = ys[i], xj = xs[j], yj = ys[j];
    const long long cross = (xj - xi) * (y - yi) - (yj - yi) * (x - xi);
    if (cross == 0 && x >= std::min(xi, xj) && x <= std::max(xi, xj) && y >= std::min(yi, yj) &&
        y <= std::max(yi, yj))
      return true;
    // Counts the edges crossed by a ray towards larger x. The half-open comparison skips level
    // edges, so yj - yi is not zero in the division. In a square 0..10 the point (5, 5) crosses
    // just the edge at x = 10 and is inside.
    if ((yi > y) != (yj > y)) {
      const double at = static_cast<double>(xj - xi) * static_cast<double>(y - yi) / static_cast<double>(yj - yi) + xi;
      if (x < at) inside = !inside;
    }
  }
  return inside;
}

}  // namespace

void rtrprb_set_probe_xlo(probe_typ* p, int32_t a, probe_typ** split) { set_side(p, a, split, side::xlo); }
void rtrprb_set_probe_xhi(probe_typ* p, int32_t a, probe_typ** split) { set_side(p, a, split, side::xhi); }
void rtrprb_set_probe_ylo(probe_typ* p, int32_t a, probe_typ** split) { set_side(p, a, split, side::ylo); }
void rtrprb_set_probe_yhi(probe_typ* p, int32_t a, probe_typ** split) { set_side(p, a, split, side::yhi); }
void rtrprb_force_xlo(probe_typ* p, int32_t a) { force_side(p, a, side::xlo); }
void rtrprb_force_xhi(probe_typ* p, int32_t a) { force_side(p, a, side::xhi); }
void rtrprb_force_ylo(probe_typ* p, int32_t a) { force_side(p, a, side::ylo); }
void rtrprb_force_yhi(probe_typ* p, int32_t a) { force_side(p, a, side::yhi); }

// No split pointer is passed, so a second piece left by a slanted edge is lost.
void rtrprb_clip_to_box(probe_typ* p, const box_typ& b) {
  rtrprb_set_probe_xlo(p, b.xlo, nullptr);
  rtrprb_set_probe_xhi(p, b.xhi, nullptr);
  rtrprb_set_probe_ylo(p, b.ylo, nullptr);
  rtrprb_set_probe_yhi(p, b.yhi, nullptr);
}

// Points on the outline count as inside; an outline without points makes every point outside.
bool rtrprb_point_outside(const probe_typ* p, int32_t x, int32_t y) {
  if (!p->contains(x, y)) return true;
  if (p->kind() == RECT) return false;
  const outline_points o = outline(p);
  return !inside_or_on(o.xs.data(), o.ys.data(), o.n, x, y);
}

// std::clamp requires lo <= hi. On an inverted axis the max reduces the range to lo, so xlo 5 and
// xhi 3 give 5.
void rtrprb_clamp_point(const box_typ& b, int32_t* x, int32_t* y) {
  *x = std::clamp(*x, b.xlo, std::max(b.xlo, b.xhi));
  *y = std::clamp(*y, b.ylo, std::max(b.ylo, b.yhi));
}

void rtrprb_nearest_point(const probe_typ* p, int32_t* x, int32_t* y) {
  // Saved because x and y are overwritten below, and may be the probe's own xpt and ypt.
  const int32_t want_x = *x, want_y = *y;
  const bool in_box = p->contains(want_x, want_y);
  rtrprb_clamp_point(*p, x, y);
  if (p->kind() == RECT) return;
  const outline_points o = outline(p);
  const int n = o.n;
  const int32_t* xs = o.xs.data();
  const int32_t* ys = o.ys.data();
  if (n == 0 || (in_box && inside_or_on(xs, ys, n, want_x, want_y))) return;
  long long best = -1;
  // Picks a vertex, clamped into the box, by Manhattan distance from the wanted point; on a tie
  // the earlier vertex stays.
  for (int i = 0; i < n; ++i) {
    int32_t cx = xs[i], cy = ys[i];
    rtrprb_clamp_point(*p, &cx, &cy);
    const long long d = std::llabs(static_cast<long long>(cx) - want_x) + std::llabs(static_cast<long long>(cy) - want_y);
    if (best < 0 || d < best) {
      best = d;
      *x = cx;
      *y = cy;
    }
  }
}

void rtrprb_refresh_base_point(probe_typ* p) { rtrprb_nearest_point(p, &p->xpt, &p->ypt); }

namespace {
// Snaps one axis of the probe inward onto the grid; false when no grid line
// lies inside (the axis is then left as it was).
bool snap_axis(probe_typ* p, int layer, bool x_axis) {
  const int32_t lo = x_axis ? snap_x_to_wire_grid(p->xlo, layer, 0, 1) : snap_y_to_wire_grid(p->ylo, layer, 0, 1);
  const int32_t hi = x_axis ? snap_x_to_wire_grid(p->xhi, layer, 0, -1) : snap_y_to_wire_grid(p->yhi, layer, 0, -1);
  // With grid lines at multiples of 10, bounds 12..47 give 20..40, while 12..18 give 20 and 10: no
  // line lies between.
  if (lo > hi) return false;
  if (p->kind() == RECT) {
    if (x_axis) p->setXRange(lo, hi);
    else p->setYRange(lo, hi);
  } else if (x_axis) {
    // Slanted shapes go through the setters so that their slants follow. If the first cut already
    // brings the high bound below hi, the second call does nothing.
    rtrprb_set_probe_xlo(p, lo, nullptr);
    rtrprb_set_probe_xhi(p, hi, nullptr);
  } else {
    rtrprb_set_probe_ylo(p, lo, nullptr);
    rtrprb_set_probe_yhi(p, hi, nullptr);
  }
  return true;
}
}  // namespace

int rtrprb_snap_to_wire_grid(probe_typ* p, int layer) {
  int32_t gx, gy, ox, oy;
  get_layer_wire_grid(layer, &gx, &gy, &ox, &oy);
  const int dir = p->dir();
  // A straight probe is snapped across its direction, DIR_NONE on both axes and a diagonal one on
  // neither.
  const bool snap_x = dir == DIR_N || dir == DIR_S || dir == DIR_NONE;
  const bool snap_y = dir == DIR_E || dir == DIR_W || dir == DIR_NONE;
  int result = 0;
  if (snap_x && gx > 0 && !snap_axis(p, layer, true)) result = 1;
  if (snap_y && gy > 0 && !snap_axis(p, layer, false)) result = 1;
  // Also needed after a failure, since the other axis may have moved away from the base point.
  rtrprb_refresh_base_point(p);
  return result;
}
