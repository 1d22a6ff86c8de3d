/*
 * Cuts a probe back so that it ends one unit short of a blocking shape, and builds the pieces that
 * lie past a 45-degree line. rtrtr_clip_probe chooses the cut: a slant is shortened along its own
 * course, a facing slanted edge leads to diag_clip, and the remaining cases go to straight_clip.
 * Where a cut leaves a second usable area, rtrfr_make_piece turns it into a probe. Apart from
 * slants, geometry is copied into a geom, moved to a frame that reduces the cases, worked on and
 * moved back. A probe with nothing left is killed.
 */
#include "route/maze/probe_clip.h"

#include <algorithm>

#include "geometry/box.h"
#include "route/maze/maze_expansion.h"
#include "database/routing/probe.h"
#include "route/maze/probe_cost.h"
#include "route/maze/probe_fracture.h"
#include "route/maze/skyline.h"
#include "route/maze/slant_geometry.h"
#include "database/route_control.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

using namespace probe_flags;

// Counterclockwise from the lower left; the code below relies on probe_corners filling its array
// in this order.
enum { LL = 0, LR = 1, UR = 2, UL = 3 };
// Numbered from 1 so that clip_side_bit maps them to 1, 2, 4 and 8.
enum { SIDE_N = 1, SIDE_S = 2, SIDE_E = 3, SIDE_W = 4 };

int32_t half(int32_t v) { return v >> 1; }  // rounds down below zero too

// The outline-relevant fields of a probe, to be moved between frames.
struct geom {
  int32_t xlo, ylo, xhi, yhi;
  int dir;
  uint32_t bits;
  int kind;
};

geom read(const probe_typ* p) { return {p->xlo, p->ylo, p->xhi, p->yhi, p->dir(), p->pflags & kSlantBits, p->kind()}; }

void write_box(probe_typ* p, const geom& g) {
  p->set(g.xlo, g.ylo, g.xhi, g.yhi);
  p->pflags = (p->pflags & ~kSlantBits) | (g.bits & kSlantBits);
}

// Returns the four slope bits alone. That suits geom.bits, but a whole pflags word would lose its
// other flags.
uint32_t swap_slopes(uint32_t b) {
  return ((b & 1u) << 1) | ((b & 2u) >> 1) | ((b & 4u) << 1) | ((b & 8u) >> 1);
}

// x becomes -x: E and W exchange, and so do the slopes.
geom mirror_x(geom g) {
  static const int d[] = {0, DIR_N, DIR_S, DIR_W, DIR_E, DIR_NW, DIR_SE, DIR_SW, DIR_NE};
  const int32_t lo = g.xlo;
  // The bounds change places as they change sign, which keeps lo <= hi: 3..8 becomes -8..-3.
  g.xlo = -g.xhi, g.xhi = -lo;
  if (g.dir >= 0 && g.dir <= 8) g.dir = d[g.dir];
  g.bits = swap_slopes(g.bits);
  return g;
}
// y becomes -y.
geom mirror_y(geom g) {
  static const int d[] = {0, DIR_S, DIR_N, DIR_E, DIR_W, DIR_SE, DIR_NW, DIR_NE, DIR_SW};
  const int32_t lo = g.ylo;
  g.ylo = -g.yhi, g.yhi = -lo;
  if (g.dir >= 0 && g.dir <= 8) g.dir = d[g.dir];
  g.bits = swap_slopes(g.bits);
  return g;
}
// x and y exchange; slopes keep their sign.
geom transpose(geom g) {
  static const int d[] = {0, DIR_E, DIR_W, DIR_N, DIR_S, DIR_NE, DIR_SW, DIR_NW, DIR_SE};
  std::swap(g.xlo, g.ylo);
  std::swap(g.xhi, g.yhi);
  if (g.dir >= 0 && g.dir <= 8) g.dir = d[g.dir];
  return g;
}

box_typ box_of(const geom& g) { return {g.xlo, g.ylo, g.xhi, g.yhi}; }
geom geom_of(const box_typ& b) { return {b.xlo, b.ylo, b.xhi, b.yhi, 0, 0, RECT}; }

// Into the frame in which the side is north, and back.
geom to_north(geom g, int side) {
  switch (side) {
    case SIDE_S: return mirror_y(g);
    case SIDE_E: return transpose(g);
    case SIDE_W: return transpose(mirror_x(g));
    default: return g;
  }
}
// Each single step is its own inverse, so west just needs the two in the opposite order.
geom from_north(geom g, int side) {
  switch (side) {
    case SIDE_S: return mirror_y(g);
    case SIDE_E: return transpose(g);
    case SIDE_W: return mirror_x(transpose(g));
    default: return g;
  }
}

// probe_corners wants a probe, so the geom is loaded into one scratch probe that is kept for the
// whole run. Calls must not overlap, as they share it.
void corners_of(const geom& g, probe_point c[4]) {
  static probe_typ* scratch = new probe_typ;
  scratch->set(g.xlo, g.ylo, g.xhi, g.yhi);
  scratch->setDir(g.dir);
  scratch->setKind(g.kind);
  scratch->psource = nullptr;
  scratch->pflags = g.bits;
  probe_corners(scratch, c);
}

uint32_t clip_side_bit(int side) { return side >= 1 && side <= 4 ? 1u << (side - 1) : 0u; }

bool inverted(const probe_typ* p) { return p->xlo > p->xhi || p->ylo > p->yhi; }

// Passes on the box alone; kind and slant bits of g do not reach the piece through this call.
probe_typ* piece_of(probe_typ* p, const geom& g) { return rtrfr_make_piece(p, g.xlo, g.ylo, g.xhi, g.yhi); }

// -- the positive-diagonal clip, in real coordinates --------------------------------

struct diag_result {
  int state = 0;  // 0 nothing, 1 dead, 2 cut
  bool piece = false;
  geom piece_geom{};
};

// Keeps the part of g on the near side of a line of slope +1 that passes one unit outside a corner
// of B. Along such a line y - x is constant, so comparing d with the corners' offsets tells which
// edges it crosses. The side must be the one the probe's lead is on.
diag_result positive_diag(geom& g, const box_typ& B, int side) {
  diag_result r;
  probe_point c[4];
  corners_of(g, c);
  auto dy = [&](int i) { return c[i].y - c[i].x; };
  auto dx = [&](int i) { return c[i].x - c[i].y; };
  const uint32_t bits = g.bits;
  const int32_t oxlo = g.xlo, oylo = g.ylo, oxhi = g.xhi, oyhi = g.yhi;
  switch (side) {
    case SIDE_N: {
      // The line runs through (B.xlo, B.ylo - 1). UL has the largest y - x of the probe and LR the
      // smallest, so d >= dy(UL) cuts nothing and d < dy(LR) leaves nothing.
      const int32_t d = B.ylo - 1 - B.xlo;
      if (g.yhi < B.ylo - 1 || d >= dy(UL)) return r;
      // Counts as dead until a cut is found; the return below keeps this value, and the end of the
      // function sets 2.
      r.state = 1;
      if (d < dy(LR)) return r;
      if (d <= dy(UR)) {
        // The line leaves through the right side, and yhi is its height there. For x 0..10, y
        // 0..30 and d = 16 the top becomes 10 + 16 = 26.
        g.yhi = c[UR].x + d;
      } else {
        // The line crosses the lead at xc, and the untouched lead to the right goes to a piece.
        // For the same box with d = 24, xc = 30 - 24 = 6: g keeps x 0..6 and the piece takes 7..10
        // at full height.
        int32_t xc, yc, t;
        if (c[UR].y == c[UL].y) {
          yc = c[UL].y, xc = yc - d, t = g.yhi;
        } else {
          // On a falling lead x + y = s is constant, so the crossing has y = (s + d) / 2, rounded
          // down to stay on or below the lead.
          const int32_t s = c[UR].x + c[UR].y;
          yc = half(s + d), xc = yc - d, t = s - xc - 1;
        }
        // The base is divided too: a rising one starts higher in the right part, a falling one
        // ends higher in the left part.
        const int32_t y0 = (bits & TPBaseP45) ? oylo + (xc - oxlo) + 1 : oylo;
        r.piece = true;
        r.piece_geom = {xc + 1, y0, oxhi, t, g.dir, bits, g.kind};
        g.xhi = xc, g.yhi = yc;
        if (bits & TPBaseN45) g.ylo += oxhi - xc;
      }
      // The line meets the base before it reaches the left side. Over a flat base it needs yhi -
      // ylo units of x to come down; a falling base closes the gap by two per unit, hence the
      // half.
      if (d < dy(LL)) g.xlo = (bits & TPBaseN45) ? g.xhi - half(g.yhi - g.ylo) : g.xhi - (g.yhi - g.ylo);
      break;
    }
    case SIDE_S: {
      // The north case turned by half a circle: the part with y - x >= d stays.
      const int32_t d = B.yhi + 1 - B.xhi;
      if (g.ylo > B.yhi + 1 || d <= dy(LR)) return r;
      r.state = 1;
      if (d > dy(UL)) return r;
      if (d >= dy(LL)) {
        g.ylo = c[LL].x + d;
      } else {
        int32_t xc, yc, b;
        if (c[LL].y == c[LR].y) {
          yc = c[LR].y, xc = yc - d, b = g.ylo;
        } else {
          const int32_t s = c[LR].x + c[LR].y;
          // Rounds up where north rounds down, so that the crossing stays on or above the lead: s
          // = 7 and d = 2 give 5 here and 4 there.
          yc = half(s + d + 1), xc = yc - d, b = s - xc + 1;
        }
        const int32_t y1 = (bits & TPBaseP45) ? oyhi + (xc - oxhi) - 1 : oyhi;
        r.piece = true;
        r.piece_geom = {oxlo, b, xc - 1, y1, g.dir, bits, g.kind};
        g.xlo = xc, g.ylo = yc;
        if (bits & TPBaseN45) g.yhi -= xc - oxlo;
      }
      if (d > dy(UR)) g.xhi = (bits & TPBaseN45) ? g.xlo + half(g.yhi - g.ylo) : g.xlo + (g.yhi - g.ylo);
      break;
    }
    case SIDE_E: {
      // The north case with x and y exchanged, so d and the corner offsets are x - y.
      const int32_t d = B.xlo - 1 - B.ylo;
      if (g.xhi < B.xlo - 1 || d >= dx(LR)) return r;
      r.state = 1;
      if (d < dx(UL)) return r;
      if (d <= dx(UR)) {
        g.xhi = c[UR].y + d;
      } else {
        int32_t xc, yc, rr;
        if (c[LR].x == c[UR].x) {
          xc = c[LR].x, yc = xc - d, rr = g.xhi;
        } else {
          const int32_t s = c[LR].x + c[LR].y;
          xc = half(s + d), yc = xc - d, rr = s - yc - 1;
        }
        const int32_t x0 = (bits & TPBaseP45) ? oxlo + (yc - oylo) + 1 : oxlo;
        r.piece = true;
        r.piece_geom = {x0, yc + 1, rr, oyhi, g.dir, bits, g.kind};
        g.xhi = xc, g.yhi = yc;
        if (bits & TPBaseN45) g.xlo += oyhi - yc;
      }
      if (d < dx(LL)) g.ylo = (bits & TPBaseN45) ? g.yhi - half(g.xhi - g.xlo) : g.yhi - (g.xhi - g.xlo);
      break;
    }
    case SIDE_W: {
      // The south case with x and y exchanged.
      const int32_t d = B.xhi + 1 - B.yhi;
      if (g.xlo > B.xhi + 1 || d <= dx(UL)) return r;
      r.state = 1;
      if (d > dx(LR)) return r;
      if (d >= dx(LL)) {
        g.xlo = c[LL].y + d;
      } else {
        int32_t xc, yc, l;
        if (c[LL].x == c[UL].x) {
          xc = c[LL].x, yc = xc - d, l = g.xlo;
        } else {
          const int32_t s = c[LL].x + c[LL].y;
          xc = half(s + d + 1), yc = xc - d, l = s - yc + 1;
        }
        const int32_t x1 = (bits & TPBaseP45) ? oxhi + (yc - oyhi) - 1 : oxhi;
        r.piece = true;
        r.piece_geom = {l, oylo, x1, yc - 1, g.dir, bits, g.kind};
        g.xlo = xc, g.ylo = yc;
        if (bits & TPBaseN45) g.xhi -= yc - oylo;
      }
      if (d > dx(UR)) g.yhi = (bits & TPBaseN45) ? g.ylo + half(g.xhi - g.xlo) : g.ylo + (g.xhi - g.xlo);
      break;
    }
    default: return r;
  }
  r.state = 2;
  return r;
}

// The clip along a 45-degree line, in the frame mirrored in x when the line
// falls (slope -1).
void diag_clip(probe_typ* p, const box_typ& b, int side, bool negative) {
  geom g = read(p);
  box_typ B = b;
  int s = side;
  // Mirroring x turns the falling line into a rising one. East and west change places with it,
  // while the flag set below still uses the caller's side.
  if (negative) {
    g = mirror_x(g);
    B = box_of(mirror_x(geom_of(b)));
    if (s == SIDE_E) s = SIDE_W;
    else if (s == SIDE_W) s = SIDE_E;
  }
  diag_result r = positive_diag(g, B, s);
  if (r.state == 0) return;
  // Recorded for a killed probe as well as a cut one, but not when the line missed.
  p->sflags |= clip_side_bit(side);
  if (r.state == 1) {
    p->kill();
    return;
  }
  // The cut is the new lead: slope +1 in this frame, -1 after a negative clip is mirrored back.
  g.bits = (g.bits | TPLeadP45) & ~TPLeadN45;
  if (negative) {
    g = mirror_x(g);
    if (r.piece) r.piece_geom = mirror_x(r.piece_geom);
  }
  // Comes before write_box so that rtrfr_make_piece is still handed p with its uncut bounds.
  probe_typ* piece = r.piece ? piece_of(p, r.piece_geom) : nullptr;
  write_box(p, g);
  p->setKind(TZOID);
  if (inverted(p)) {
    p->kill();
    return;
  }
  if (log_level >= 2) rtrtr_check_clipped(p, piece);
}

// -- the straight clip, told for the north side -------------------------------------

void straight_clip(probe_typ* p, const box_typ& b, int side) {
  // Taken in real coordinates before the cut clears any bits, for the piece that keeps the
  // original slants.
  const uint32_t old_bits = p->pflags & kSlantBits;
  geom g = to_north(read(p), side);
  const geom B = to_north(geom_of(b), side);
  // A 45-degree edge rises by at most f within the box: the lead slant lies in the top f units and
  // the base slant in the bottom f. This takes the lead to be at yhi, so the side must be the
  // probe's own direction.
  const int32_t f = std::min(g.xhi - g.xlo, g.yhi - g.ylo);
  const int32_t m = B.ylo - 1;
  const geom o = g;
  if (g.yhi < m) return;
  p->sflags |= clip_side_bit(side);
  // A probe that already ends at m is flagged as stopped on this side, though nothing is cut.
  if (g.yhi == m) return;
  g.yhi = m;
  bool piece = false;
  geom pg{};
  // With m below ylo nothing is left, and the inverted test further down kills the probe.
  if (g.bits && m >= g.ylo) {
    bool done = false;
    if (m <= o.yhi - f) g.bits &= ~(TPLeadP45 | TPLeadN45);
    // The cut runs through the base slant, so just the columns whose base is at or below m remain.
    // With x 0..10, ylo 0, a rising base and m = 4, xhi becomes 4.
    if (m < g.ylo + f && (g.bits & (TPBaseP45 | TPBaseN45))) {
      if (g.bits & TPBaseN45) g.xlo = o.xhi - m + g.ylo;
      else g.xhi = m - g.ylo + g.xlo;
      done = true;
    }
    if (!done && (g.bits & TPLeadP45)) {
      // The lead stands at height m at this x. To the right the top is cut flat, to the left the
      // slant is still lower and becomes the piece. With x 0..10, yhi 30 and m = 26, x is 6: p
      // keeps 6..10, and the piece takes 0..5 with top 25, which is B.ylo - 2.
      const int32_t x = m - o.yhi + o.xhi;
      if (g.xlo < x && x < g.xhi) {
        g.xlo = x;
        // A rising base starts higher in the right part, while a falling one ends higher in the
        // left part, which is the piece.
        if (g.bits & TPBaseP45) g.ylo += x - o.xlo;
        const int32_t y0 = (g.bits & TPBaseN45) ? o.ylo + o.xhi - x + 1 : o.ylo;
        piece = true;
        pg = {o.xlo, y0, x - 1, B.ylo - 2, g.dir, 0, g.kind};
        g.bits &= ~TPLeadP45;
      }
    } else if (!done && (g.bits & TPLeadN45)) {
      const int32_t x = o.xlo + o.yhi - m;
      if (g.xlo < x && x < g.xhi) {
        g.xhi = x;
        if (g.bits & TPBaseN45) g.ylo += o.xhi - x;
        const int32_t y0 = (g.bits & TPBaseP45) ? o.ylo + (x - o.xlo) + 1 : o.ylo;
        piece = true;
        pg = {x + 1, y0, o.xhi, B.ylo - 2, g.dir, 0, g.kind};
        g.bits &= ~TPLeadN45;
      }
    }
  }
  probe_typ* made = nullptr;
  if (piece) {
    made = piece_of(p, from_north(pg, side));
    if (made) {
      // The zero bits in pg are not used; the piece gets the slants p had before the cut.
      made->pflags = (made->pflags & ~kSlantBits) | old_bits;
      made->sflags |= clip_side_bit(side);
    }
  }
  g = from_north(g, side);
  write_box(p, g);
  p->pflags &= ~(TPLeadP45 | TPLeadN45);
  // Jump and squeeze probes do not outlive a cut that shortens them; the piece is not killed here.
  if (p->sflags & (probe_side::kJump | probe_side::kSqueeze)) p->kill();
  if (p->kind() != RECT) rtrfr_normalize(p);
  if (inverted(p)) p->kill();
  if (log_level >= 2) rtrtr_check_clipped(p, made);
}

int orientation_class(int dir) { return dir == DIR_N || dir == DIR_S ? 1 : dir == DIR_E || dir == DIR_W ? 2 : 0; }

// Counts over the whole run for both jump functions; after 25 messages jump_note stays silent.
int jump_messages = 0;

const char* direction_name(int dir) {
  switch (dir) {
    case DIR_N: return "NORTH";
    case DIR_S: return "SOUTH";
    case DIR_E: return "EAST";
    case DIR_W: return "WEST";
    default: return "???";
  }
}

// The text is a format string. With dir >= 0 it must hold two %s, direction then function, and
// with a negative dir just one for the function.
void jump_note(const char* text, const char* function, int dir) {
  if (!trace_output_on || jump_messages >= 25) return;
  ++jump_messages;
  if (dir >= 0) out_printf(text, direction_name(dir), function);
  else out_printf(text, function);
}

// The pieces of a probe beyond the line y - x = e (in real coordinates);
// false when the line misses the probe.
bool positive_jump(const geom& g, int32_t e, geom& first, bool& has_second, geom& second) {
  probe_point c[4];
  corners_of(g, c);
  auto dy = [&](int i) { return c[i].y - c[i].x; };
  has_second = false;
  // North and west probes grow towards larger y - x, south and east ones towards smaller. The
  // offset at the far end is accepted; the one at the near end is not, since the whole probe would
  // lie beyond the line.
  switch (g.dir) {
    case DIR_N:
    case DIR_W:
      if (!(dy(LR) < e && e <= dy(UL))) return false;
      break;
    default:
      if (!(dy(LR) <= e && e < dy(UL))) return false;
      break;
  }
  int32_t xe = 0, ye = 0, xc = 0, yc = 0;
  bool base = false, flat = false;
  switch (g.dir) {
    case DIR_N:
      // base tells that the line starts on the base and not on a side. For x 0..10, y 0..30 and e
      // = -4 it starts at (4, 0): first takes x 4..10 and second takes 0..3.
      base = e < dy(LL);
      flat = c[LL].y == c[LR].y;
      if (!base) xe = c[LL].x, ye = c[LL].x + e;
      else if (flat) xc = c[LL].y - e, yc = c[LL].y;
      else {
        const int32_t s = c[LL].x + c[LL].y;
        xc = half(s - e), yc = s - xc;
      }
      break;
    case DIR_S:
      base = e > dy(UR);
      flat = c[UR].y == c[UL].y;
      if (!base) xe = c[UR].x, ye = c[UR].x + e;
      else if (flat) xc = c[UR].y - e, yc = c[UR].y;
      else {
        const int32_t s = c[UR].x + c[UR].y;
        xc = half(s - e + 1), yc = s - xc;
      }
      break;
    case DIR_E:
      base = e > dy(LL);
      flat = c[LL].x == c[UL].x;
      if (!base) xe = c[LL].y - e, ye = c[LL].y;
      else if (flat) xc = c[LL].x, yc = c[LL].x + e;
      else {
        const int32_t s = c[LL].x + c[LL].y;
        yc = half(s + e), xc = s - yc;
      }
      break;
    case DIR_W:
      base = e < dy(UR);
      flat = c[LR].x == c[UR].x;
      if (!base) xe = c[UR].y - e, ye = c[UR].y;
      else if (flat) xc = c[UR].x, yc = c[UR].x + e;
      else {
        const int32_t s = c[LR].x + c[LR].y;
        yc = half(s + e + 1), xc = s - yc;
      }
      break;
    default: return false;
  }
  if (base) {
    xe = xc, ye = yc;
    // On a sloped base the crossing is rounded and may lie off the line, so e is taken again from
    // the point to keep the bounds below consistent. North with s = 7 and e = 2 gives (2, 5) and e
    // = 3.
    if (!flat) e = yc - xc;
  }
  first = g;
  switch (g.dir) {
    case DIR_N: first = {xe, ye, e > dy(UR) ? c[UR].y - e : c[UR].x, c[UR].y, g.dir, g.bits, g.kind}; break;
    case DIR_S: first = {e < dy(LL) ? c[LL].y - e : c[LL].x, c[LL].y, xe, ye, g.dir, g.bits, g.kind}; break;
    case DIR_E: {
      // The line reaches the lead below the top side, so the piece is only as high as the line is
      // there.
      const bool low = e < dy(UR);
      first = {xe, ye, low ? c[LR].x : c[UR].x, low ? c[LR].x + e : c[UR].y, g.dir, g.bits, g.kind};
      break;
    }
    default: first = {c[LL].x, e > dy(LL) ? c[LL].x + e : c[LL].y, xe, ye, g.dir, g.bits, g.kind}; break;
  }
  first.kind = TZOID;
  // Just the base slope is replaced; the lead bits stay as they were.
  first.bits = (first.bits & ~(TPBaseP45 | TPBaseN45)) | TPBaseP45;
  if (base) {
    switch (g.dir) {
      case DIR_N:
        // Made only if at least one column remains. Over a falling base it starts at yc + 1, the
        // height of the base at xc - 1.
        if (xc - 1 >= c[LL].x) has_second = true, second = {c[LL].x, flat ? c[LL].y : yc + 1, xc - 1, c[UL].y, g.dir, g.bits, g.kind};
        break;
      case DIR_S:
        if (xc + 1 <= c[UR].x) has_second = true, second = {xc + 1, c[LR].y, c[UR].x, flat ? c[UR].y : yc - 1, g.dir, g.bits, g.kind};
        break;
      case DIR_E:
        if (yc - 1 >= c[LL].y) has_second = true, second = {flat ? c[LL].x : xc + 1, c[LL].y, c[LR].x, yc - 1, g.dir, g.bits, g.kind};
        break;
      default:
        if (yc + 1 <= c[UR].y) has_second = true, second = {c[UL].x, yc + 1, flat ? c[UR].x : xc - 1, c[UR].y, g.dir, g.bits, g.kind};
        break;
    }
  }
  return true;
}

// Kind and slant bits are set before the cost and the geometry check, so both work on the final
// shape. A piece with bad geometry is killed, and null is returned.
probe_typ* jump_piece(probe_typ* p, const geom& g, const char* function, int n) {
  probe_typ* piece = rtrfr_make_piece(p, g.xlo, g.ylo, g.xhi, g.yhi);
  if (!piece) {
    jump_note(n == 1 ? "##Error: NULL new_probe_1: %s()\n" : "##Error: NULL new_probe_2: %s()\n", function, -1);
    return nullptr;
  }
  piece->setKind(g.kind);
  piece->pflags = (piece->pflags & ~kSlantBits) | (g.bits & kSlantBits);
  rtrprb_probe_cost(piece);
  if (rtrslaErrProbGeom(piece)) {
    jump_note(n == 1 ? "##Error: geometry of new_probe_1: %s()\n" : "##Error: geometry of new_probe_2: %s()\n",
              function, -1);
    piece->kill();
    return nullptr;
  }
  return piece;
}

// Builds the pieces without writing the bounds of p. When the line misses the probe, both outputs
// stay null.
void diag_jump(probe_typ* p, int32_t x, int32_t y, probe_typ** first, probe_typ** second, bool negative) {
  *first = *second = nullptr;
  const char* function = negative ? "rtrtr_probe_negative_diag_jump" : "rtrtr_probe_positive_diag_jump";
  geom g = read(p);
  int32_t e = y - x;
  if (negative) {
    g = mirror_x(g);
    e = y + x;  // y - (-x)
  }
  geom a{}, b{};
  bool has_second = false;
  if (!positive_jump(g, e, a, has_second, b)) {
    jump_note("## Warning: line outside probe (%s): %s()\n", function, p->dir());
    return;
  }
  if (negative) {
    a = mirror_x(a);
    if (has_second) b = mirror_x(b);
  }
  *first = jump_piece(p, a, function, 1);
  if (has_second) *second = jump_piece(p, b, function, 2);
}

}  // namespace

// The result has two meanings: the bound when the probe is killed or needs no cut, and the
// caller's bits, or 0, after a cut.
int32_t rtrtr_clip_probe_side(int side, probe_typ* p, int32_t v, uint32_t bits) {
  int32_t bound;
  bool beyond, no_cut;
  switch (side) {
    // v is the edge to stay clear of and bound the last coordinate before it: v = 50 on the north
    // side gives 49, and a probe with yhi 60 is cut to that.
    case SIDE_N: bound = v - 1, beyond = bound < p->ylo, no_cut = bound >= p->yhi; break;
    case SIDE_S: bound = v + 1, beyond = bound > p->yhi, no_cut = bound <= p->ylo; break;
    case SIDE_E: bound = v - 1, beyond = bound < p->xlo, no_cut = bound >= p->xhi; break;
    case SIDE_W: bound = v + 1, beyond = bound > p->xhi, no_cut = bound <= p->xlo; break;
    default: return v;
  }
  if (beyond) {
    p->kill();
    return bound;
  }
  if (no_cut) {
    if (inverted(p)) p->kill();
    return bound;
  }
  probe_typ* split = nullptr;
  switch (side) {
    case SIDE_N: rtrprb_set_probe_yhi(p, bound, &split); break;
    case SIDE_S: rtrprb_set_probe_ylo(p, bound, &split); break;
    case SIDE_E: rtrprb_set_probe_xhi(p, bound, &split); break;
    default: rtrprb_set_probe_xlo(p, bound, &split); break;
  }
  // The part that kept a slanted edge goes on as a child probe in the skyline, with kBit20 cleared
  // beforehand.
  if (split) {
    split->pflags &= ~kBit20;
    rtrsk_insert_child(split);
  }
  if (bits == 0) return 0;
  // Only the bits within kSidesDone are stored, while the return value is not masked.
  p->sflags |= bits & probe_side::kSidesDone;
  return static_cast<int32_t>(bits);
}

void rtrtr_clip_probe(probe_typ* p, const shape_typ* o, const box_typ* box, int side) {
  // An explicit box takes precedence over the bounds of o; without either, B is all zeros.
  box_typ B = box ? *box : (o ? box_typ{o->xlo, o->ylo, o->xhi, o->yhi} : box_typ{});
  if (p->kind() == SLNT) {
    rtrtr_clip_slant(p, B);
    return;
  }
  const probe_typ* op = o && is_probe(o) ? static_cast<const probe_typ*>(o) : nullptr;
  if (op) {
    const uint32_t ob = op->pflags & kSlantBits;
    const int pd = p->dir(), od = op->dir();
    const bool same = od == pd, opposite = od == dir_reverse(pd);
    if (op->kind() == TRNGL || op->kind() == TZOID) {
      // Looks at the edge of op that faces p: its base when both run the same way, its lead when
      // they run towards each other.
      if (((ob & TPBaseP45) && same) || ((ob & TPLeadP45) && opposite)) {
        rtrtr_clip_positive_diag(p, B, side);
        return;
      }
      if (((ob & TPBaseN45) && same) || ((ob & TPLeadN45) && opposite)) {
        rtrtr_clip_negative_diag(p, B, side);
        return;
      }
    } else if (op->kind() == SLNT && (ob & (SPP45Dir | SPN45Dir))) {
      const bool vertical = orientation_class(od) == 1;
      if (ob & SPP45Dir) {
        // Trims B so that its diagonal lies on the edge of the slant that faces p. A vertical
        // slant in 0..14 by 0..10 gives x 0..10 for south and east, its upper left edge, and 4..14
        // for north and west, its lower right edge.
        if (side != SIDE_N && side != SIDE_W) {
          if (vertical) B.xhi = B.yhi - B.ylo + B.xlo;
          else B.ylo = B.yhi - B.xhi + B.xlo;
        } else {
          if (vertical) B.xlo = B.xhi - B.yhi + B.ylo;
          else B.yhi = B.xhi - B.xlo + B.ylo;
        }
        rtrtr_clip_positive_diag(p, B, side);
      } else {
        // On a falling slant, south and west meet the upper right edge, north and east the lower
        // left one.
        if (side == SIDE_S || side == SIDE_W) {
          if (vertical) B.xlo = B.xhi - B.yhi + B.ylo;
          else B.ylo = B.yhi - B.xhi + B.xlo;
        } else {
          if (vertical) B.xhi = B.yhi - B.ylo + B.xlo;
          else B.yhi = B.xhi - B.xlo + B.ylo;
        }
        rtrtr_clip_negative_diag(p, B, side);
      }
      return;
    }
  }
  // Here the direction of o alone picks the slope, and B is used untrimmed.
  if (o && route_control.diagonal_routing) {
    const int od = o->dir();
    if (od == DIR_NE || od == DIR_SW) {
      rtrtr_clip_positive_diag(p, B, side);
      return;
    }
    if (od == DIR_SE || od == DIR_NW) {
      rtrtr_clip_negative_diag(p, B, side);
      return;
    }
  }
  straight_clip(p, B, side);
}

void rtrtr_clip_positive_diag(probe_typ* p, const box_typ& b, int side) { diag_clip(p, b, side, false); }
void rtrtr_clip_negative_diag(probe_typ* p, const box_typ& b, int side) { diag_clip(p, b, side, true); }

// Either argument may be null.
void rtrtr_check_clipped(probe_typ* p, probe_typ* q) {
  for (probe_typ* x : {p, q})
    if (x && !x->dead() && rtrslaErrProbGeom(x)) x->kill();
}

void rtrtr_clip_slant(probe_typ* p, const box_typ& B) {
  // The steps below depend on this overlap: it puts e inside the old bound. For boxes apart, e
  // could lie outside and lengthen the probe.
  if (!(p->xlo <= B.xhi && p->ylo <= B.yhi && p->xhi >= B.xlo && p->yhi >= B.ylo)) return;
  const bool positive = (p->pflags & SPP45Dir) != 0;
  int32_t e;
  switch (p->dir()) {
    case DIR_N:
      if (positive) {
        // The slant can stop below B or run on while its right edge stays left of B.xlo; the
        // larger value cuts less. For x 0..14, y 0..10 and B starting at (12, 6), e = max(5, 7) =
        // 7, and xhi follows to 11.
        e = std::max(B.ylo - 1, B.xlo + p->yhi - p->xhi - 1);
        p->xhi += e - p->yhi;
      } else {
        e = std::max(B.ylo - 1, p->xlo + p->yhi - B.xhi - 1);
        p->xlo += p->yhi - e;
      }
      p->yhi = e;
      break;
    case DIR_S:
      if (positive) {
        // Here ylo moves up, so the smaller of the two stops is the one that cuts less.
        e = std::min(B.yhi + 1, B.xhi + p->ylo - p->xlo + 1);
        p->xlo += e - p->ylo;
      } else {
        e = std::min(B.yhi + 1, p->xhi + p->ylo - B.xlo + 1);
        p->xhi += p->ylo - e;
      }
      p->ylo = e;
      break;
    case DIR_E:
      if (positive) {
        // East and west repeat north and south with the axes exchanged.
        e = std::max(B.xlo - 1, B.ylo + p->xhi - p->yhi - 1);
        p->yhi += e - p->xhi;
      } else {
        e = std::max(B.xlo - 1, p->ylo + p->xhi - B.yhi - 1);
        p->ylo += p->xhi - e;
      }
      p->xhi = e;
      break;
    case DIR_W:
      if (positive) {
        e = std::min(B.xhi + 1, B.yhi + p->xlo - p->ylo + 1);
        p->ylo += e - p->xlo;
      } else {
        e = std::min(B.xhi + 1, p->yhi + p->xlo - B.ylo + 1);
        p->yhi += p->xlo - e;
      }
      p->xlo = e;
      break;
    default: return;
  }
  // The stop can lie before the probe's start when B covers that start.
  if (inverted(p)) p->kill();
}

// The point only fixes y - x of the line, so (10, 6) and (4, 0) give the same result.
void rtrtr_probe_positive_diag_jump(probe_typ* p, int32_t x, int32_t y, probe_typ** first, probe_typ** second) {
  diag_jump(p, x, y, first, second, false);
}

// Here the point fixes y + x of a falling line.
void rtrtr_probe_negative_diag_jump(probe_typ* p, int32_t x, int32_t y, probe_typ** first, probe_typ** second) {
  diag_jump(p, x, y, first, second, true);
}
