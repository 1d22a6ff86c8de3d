/*
 * Turns a probe's compact form (box, direction, slant flags) into real corner points and answers
 * geometry questions from them. probe_corners is the base: the validity check, the polygon
 * conversion and the diagonal extents of slants and trapezoids take their corners from it. The
 * meeting, containment and gap tests combine the box with the ranges of y - x and y + x, which
 * together bound an eight-sided outline. The window limits come from the shared maze state, so
 * that must be set before a probe is checked or morphed. Only tzoid_to_rect and
 * morph_probe_into_polygon change the probe they are given.
 */
#include "route/maze/slant_geometry.h"

#include <algorithm>
#include <vector>

#include "route/control/router_debug.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

using namespace probe_flags;

// A probe without its own direction borrows that of its psource. With neither, DIR_NONE comes back
// and probe_corners leaves a trapezoid or wedge as its plain box.
int probe_direction(const probe_typ* p) {
  if (p->dir() != DIR_NONE) return p->dir();
  return p->psource ? p->psource->dir() : DIR_NONE;
}

enum { LL = 0, LR = 1, UR = 2, UL = 3 };

// The legs are as long as the box is across the direction, so in a longer box the triangle fills
// only one end. North with TPLeadP45 in box (0,0)-(10,30): leg_y is 30 - 10 = 20 and the corners
// are (0,20), (10,20), (10,30).
void triangle_corners(const probe_typ* p, int dir, probe_point c[4]) {
  const uint32_t bits = p->pflags & kSlantBits;
  const int32_t w = p->xhi - p->xlo, h = p->yhi - p->ylo;
  // A lead flag puts the triangle at the far end of the probe; without one it sits at the near
  // end.
  const bool lead = (bits & (TPLeadP45 | TPLeadN45)) != 0;
  const bool positive = (bits & (TPLeadP45 | TPBaseP45)) != 0;
  probe_point t[3];
  switch (dir) {
    case DIR_N:
    case DIR_S: {
      // The far side of a north probe is its top.
      const bool top = (dir == DIR_N) == lead;
      const int32_t side_y = top ? p->yhi : p->ylo;
      const int32_t leg_y = top ? p->yhi - w : p->ylo + w;
      // The apex sits at the end of the far or near side where the
      // hypotenuse rises (slope +1) or falls (slope -1) towards it.
      const int32_t apex_x = (top == positive) ? p->xhi : p->xlo;
      t[0] = {p->xlo, leg_y};
      t[1] = {p->xhi, leg_y};
      t[2] = {apex_x, side_y};
      break;
    }
    // East, west and also DIR_NONE land here; a probe with no direction is treated like a west
    // one.
    default: {
      const bool right = (dir == DIR_E) == lead;
      const int32_t side_x = right ? p->xhi : p->xlo;
      const int32_t leg_x = right ? p->xhi - h : p->xlo + h;
      const int32_t apex_y = (right == positive) ? p->yhi : p->ylo;
      t[0] = {leg_x, p->ylo};
      t[1] = {leg_x, p->yhi};
      t[2] = {side_x, apex_y};
      break;
    }
  }
  // Counter-clockwise.
  const long long cross = static_cast<long long>(t[1].x - t[0].x) * (t[2].y - t[0].y) -
                          static_cast<long long>(t[1].y - t[0].y) * (t[2].x - t[0].x);
  // Some flag combinations list the points clockwise. North with TPBaseP45 in a box 10 wide at the
  // origin gives (0,10), (10,10), (0,0) with cross -100, and the swap turns the order round.
  if (cross < 0) std::swap(t[1], t[2]);
  c[0] = t[0], c[1] = t[1], c[2] = t[2], c[3] = t[2];
}

const char* direction_word(int dir) {
  switch (dir) {
    case DIR_N: return "NORTH ";
    case DIR_S: return "SOUTH ";
    case DIR_E: return "EAST ";
    case DIR_W: return "WEST ";
    default: return "??? going ";
  }
}

const char* kind_word(int kind) {
  switch (kind) {
    case RECT: return "RECTANGLE ";
    case TRNGL: return "TRIANGLE ";
    case TZOID: return "TRAPEZOID ";
    case SLNT: return "SLANT ";
    case WEDGE: return "WEDGE ";
    default: return "??? shape ";
  }
}

}  // namespace

// Starts from the four box corners and moves some of them inward, so flags that do not apply leave
// the box as it is. The index order LL, LR, UR, UL runs counter-clockwise and callers rely on it.
void probe_corners(const probe_typ* p, probe_point c[4]) {
  c[LL] = {p->xlo, p->ylo};
  c[LR] = {p->xhi, p->ylo};
  c[UR] = {p->xhi, p->yhi};
  c[UL] = {p->xlo, p->yhi};
  const uint32_t bits = p->pflags & kSlantBits;
  const int32_t w = p->xhi - p->xlo, h = p->yhi - p->ylo;
  const int dir = probe_direction(p);
  switch (p->kind()) {
    // Lead flags tilt the far edge and base flags the near one, by the full size across the
    // direction so that the slope is exactly 45 degrees. North with TPLeadP45 in box (0,0)-(10,30)
    // lowers UL to (0,20), and the top edge rises to (10,30).
    case TZOID:
      switch (dir) {
        case DIR_N:
          if (bits & TPLeadP45) c[UL].y -= w;
          if (bits & TPLeadN45) c[UR].y -= w;
          if (bits & TPBaseP45) c[LR].y += w;
          if (bits & TPBaseN45) c[LL].y += w;
          break;
        case DIR_S:
          if (bits & TPLeadP45) c[LR].y += w;
          if (bits & TPLeadN45) c[LL].y += w;
          if (bits & TPBaseP45) c[UL].y -= w;
          if (bits & TPBaseN45) c[UR].y -= w;
          break;
        case DIR_E:
          if (bits & TPLeadP45) c[LR].x -= h;
          if (bits & TPLeadN45) c[UR].x -= h;
          if (bits & TPBaseP45) c[UL].x += h;
          if (bits & TPBaseN45) c[LL].x += h;
          break;
        case DIR_W:
          if (bits & TPLeadP45) c[UL].x += h;
          if (bits & TPLeadN45) c[LL].x += h;
          if (bits & TPBaseP45) c[LR].x -= h;
          if (bits & TPBaseN45) c[UR].x -= h;
          break;
        default: break;
      }
      break;
    case SLNT: {
      // The shorter box side is the run of the diagonal, so the outline is a parallelogram. A
      // slope +1 slant in box (0,0)-(30,10) gets d = 10 and the corners (0,0), (20,0), (30,10),
      // (10,10).
      const int32_t d = std::min(w, h);
      // A square box collapses to its diagonal whichever axis is cut. The direction then decides
      // which corners coincide: for north and south it is the two lower ones and the two upper
      // ones.
      const bool cut_x = w > h || (w == h && (dir == DIR_N || dir == DIR_S));
      // Without SPP45Dir the slant is taken as slope -1, even when neither orientation flag is
      // set.
      const bool positive = (bits & SPP45Dir) != 0;
      if (cut_x) {
        if (positive) c[LR].x -= d, c[UL].x += d;
        else c[LL].x += d, c[UR].x -= d;
      } else {
        if (positive) c[LR].y += d, c[UL].y -= d;
        else c[LL].y += d, c[UR].y -= d;
      }
      break;
    }
    // A wedge is narrow at its near end and widens to the full box at the far end; bit 1 slants
    // the side of slope +1, bit 2 that of slope -1. North, 30 wide and 10 high with both bits: the
    // bottom runs from x 10 to 20, the top from 0 to 30.
    case WEDGE:
      switch (dir) {
        case DIR_N:
          if (bits & 1) c[LR].x -= h;
          if (bits & 2) c[LL].x += h;
          break;
        case DIR_S:
          if (bits & 1) c[UL].x += h;
          if (bits & 2) c[UR].x -= h;
          break;
        case DIR_E:
          if (bits & 1) c[UL].y -= w;
          if (bits & 2) c[LL].y += w;
          break;
        case DIR_W:
          if (bits & 1) c[LR].y += w;
          if (bits & 2) c[UR].y -= w;
          break;
        default: break;
      }
      break;
    case TRNGL: triangle_corners(p, dir, c); break;
    // Other kinds keep the box corners. That includes POLY, whose real outline is in polypts, so
    // callers that need it must read the list themselves.
    default: break;
  }
}

// All four entries are filled even when 3 is returned; the fourth then repeats the third.
int probe_vertices(const probe_typ* p, int32_t xs[4], int32_t ys[4]) {
  probe_point c[4];
  probe_corners(p, c);
  for (int i = 0; i < 4; ++i) xs[i] = c[i].x, ys[i] = c[i].y;
  return p->kind() == TRNGL ? 3 : 4;
}

// A point inside a convex outline lies on the same side of all edges, so finding both signs means
// outside. Either winding works, a point on an edge gives a zero and counts as inside, and a
// repeated vertex adds only zeros. In the square (0,0)-(10,10), point (15,5) gives 50 for the
// bottom edge and -50 for the right one.
bool point_in_outline(const int32_t* xs, const int32_t* ys, int n, int32_t x, int32_t y) {
  bool positive = false, negative = false;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    const long long cross = static_cast<long long>(xs[j] - xs[i]) * (static_cast<long long>(y) - ys[i]) -
                            static_cast<long long>(ys[j] - ys[i]) * (static_cast<long long>(x) - xs[i]);
    if (cross > 0) positive = true;
    if (cross < 0) negative = true;
  }
  return !(positive && negative);
}

// Code 1 means the x limits failed, 2 the y limits, 3 a direction or flags that do not describe a
// slant. The probe's own direction is required here; psource is not consulted.
int rtrsla_slant_outside_mazebox(const probe_typ* p) {
  const uint32_t bits = p->pflags & kSlantBits;
  const int dir = p->dir();
  if ((dir != DIR_N && dir != DIR_S && dir != DIR_E && dir != DIR_W) || (bits != SPP45Dir && bits != SPN45Dir)) {
    if (trace_output_on) out_printf("## goof %d: rtrsla_slant_outside_mazebox()\n", 3);
    return 3;
  }
  // A south slant runs like a north one of the other orientation.
  bool positive = bits == SPP45Dir;
  int code = 0;
  if (dir == DIR_N || dir == DIR_S) {
    if (dir == DIR_S) positive = !positive;
    if (p->ylo < maze.ymin || p->yhi > maze.ymax) code = 2;
    // Along the direction the whole box must fit, but across it only the edge the slant starts
    // from is held to the window. A north slant of slope +1 in box (0,0)-(30,10) starts on x 0 to
    // 20, so it passes with xmax 25 although its far end reaches 30.
    const bool out = positive ? (p->xhi + p->ylo - p->yhi > maze.xmax || p->xlo < maze.xmin)
                              : (p->yhi + p->xlo - p->ylo < maze.xmin || p->xhi > maze.xmax);
    if (out) code = 1;
  } else {
    if (dir == DIR_W) positive = !positive;
    if (p->xlo < maze.xmin || p->xhi > maze.xmax) code = 1;
    const bool out = positive ? (p->yhi + p->xlo - p->xhi > maze.ymax || p->ylo < maze.ymin)
                              : (p->xhi + p->ylo - p->xlo < maze.ymin || p->yhi > maze.ymax);
    // When both axes fail, the code of the axis across the direction replaces the earlier one.
    if (out) code = 2;
  }
  if (code && trace_output_on) out_printf("## goof %d: rtrsla_slant_outside_mazebox()\n", code);
  return code;
}

namespace {
// A bad probe stops the search's connection in the debug view from log
// level 2 on.
void show_connection(const char* caption) {
  if (log_level >= 2) rtr_debug_connection(maze.from, maze.to, caption);
}
}  // namespace

// The tests run in order and the first failure decides the result. Tracing affects only the
// messages, not the verdict.
int rtrslaErrProbGeom(const probe_typ* p) {
  const int kind = p->kind();
  const uint32_t bits = p->pflags & kSlantBits;
  const bool checks = trace_output_on;
  if (kind == SLNT) {
    // A slant gets its own window test because its far end may overrun the window, which the plain
    // box test below would refuse. Its codes are passed on, so the result can also be 2 or 3.
    if (int code = rtrsla_slant_outside_mazebox(p)) return code;
  } else if (p->xlo < maze.xmin || p->ylo < maze.ymin || p->xhi > maze.xmax || p->yhi > maze.ymax) {
    if (checks) out_printf("##Error: probe outside maze_window.\n");
    return 1;
  }
  if (p->xlo > p->xhi || p->ylo > p->yhi) {
    if (checks) {
      out_printf("##Error: Unexpected box (%d %d) (%d %d) (%d %d) (%d %d)\n", p->xlo, p->ylo, p->xhi, p->ylo, p->xhi,
                 p->yhi, p->xlo, p->yhi);
      show_connection("Unexpected box in rtrslaErrProbGeom()");
    }
    return 1;
  }
  if (kind == SLNT) {
    if (bits == (SPP45Dir | SPN45Dir)) {
      if (checks) out_printf("##Error: SPP45Dir and SPN45Dir: rtrslaErrProbGeom()\n");
      return 1;
    }
  } else {
    if ((bits & (TPLeadP45 | TPLeadN45)) == (TPLeadP45 | TPLeadN45)) {
      if (checks) out_printf("##Error: TPLeadP45 and TPLeadN45: rtrslaErrProbGeom()\n");
      return 1;
    }
    if ((bits & (TPBaseP45 | TPBaseN45)) == (TPBaseP45 | TPBaseN45)) {
      if (checks) out_printf("##Error: TPBaseP45 and TPBaseN45: rtrslaErrProbGeom()\n");
      return 1;
    }
  }
  if (kind < RECT || kind > WEDGE || kind == 5) {
    if (checks) out_printf("Error: pprobe->shapeKind(): rtrslaErrProbGeom()\n");
    return 1;
  }
  // In a box too small for its slants the moved corners pass each other. North with TPLeadP45 in a
  // box 10 wide and 6 high puts UL at y -4, below LL at 0, and is refused. Corners that just
  // coincide are accepted.
  if (kind == TZOID || kind == WEDGE) {
    probe_point c[4];
    probe_corners(p, c);
    if (c[LL].x > c[LR].x || c[UL].x > c[UR].x || c[UL].y < c[LL].y || c[UR].y < c[LR].y) {
      if (checks) {
        out_printf("Error: %s%s(%d %d) (%d %d) (%d %d) (%d %d)\n", direction_word(p->dir()), kind_word(kind), c[LL].x,
                   c[LL].y, c[LR].x, c[LR].y, c[UR].x, c[UR].y, c[UL].x, c[UL].y);
        show_connection("Unknown probe geometry in rtr_slant");
      }
      return 1;
    }
  }
  return 0;
}

// -- directions, extents and comparisons ------------------------------------------------

int slant_direction(const probe_typ* p) {
  const uint32_t bits = p->pflags & kSlantBits;
  const bool positive = (bits & TPLeadP45) != 0, negative = (bits & TPLeadN45) != 0;
  if (positive || negative) {
    switch (p->dir()) {
      case DIR_N: return positive ? DIR_NE : DIR_NW;
      case DIR_S: return positive ? DIR_SW : DIR_SE;
      case DIR_E: return positive ? DIR_NE : DIR_SE;
      case DIR_W: return positive ? DIR_SW : DIR_NW;
      default: break;
    }
  }
  // Reached with no lead flag or with no straight direction; callers must be ready for 0, which is
  // not a diagonal direction.
  if (log_level >= 2 && trace_output_on) out_printf("## slant direction error\n");
  return 0;
}

diagonal_extent probe_diagonal_extent(const probe_typ* p) {
  // Other kinds are measured by their box. That is exact for rectangles, while for triangles,
  // wedges and polygons the ranges may be wider than the shape, so tests built on them can report
  // a meeting across a cut-off corner.
  if (p->kind() != TZOID && p->kind() != SLNT)
    return {p->ylo - p->xhi, p->yhi - p->xlo, p->ylo + p->xlo, p->yhi + p->xhi};
  probe_point c[4];
  probe_corners(p, c);
  // All four ranges start from the first corner and grow over the rest. The slope +1 slant in box
  // (0,0)-(30,10) gets y - x from -20 to 0, where its box would give -30 to 10; y + x stays 0 to
  // 40.
  diagonal_extent e{c[0].y - c[0].x, c[0].y - c[0].x, c[0].y + c[0].x, c[0].y + c[0].x};
  for (const probe_point& q : c) {
    e.dlo = std::min(e.dlo, q.y - q.x), e.dhi = std::max(e.dhi, q.y - q.x);
    e.slo = std::min(e.slo, q.y + q.x), e.shi = std::max(e.shi, q.y + q.x);
  }
  return e;
}

namespace {

bool boxes_meet(const box_typ& a, const box_typ& b) { return a.meets(b); }

// The ranges are closed, so outlines that merely touch count as meeting.
bool extents_meet(const diagonal_extent& a, const diagonal_extent& b) {
  return a.dlo <= b.dhi && b.dlo <= a.dhi && a.slo <= b.shi && b.slo <= a.shi;
}

diagonal_extent box_extent(const box_typ& b) { return {b.ylo - b.xhi, b.yhi - b.xlo, b.ylo + b.xlo, b.yhi + b.xhi}; }

// The extent of a shape: a 45-degree path by its centre line grown by its
// half width, any other by its box.
diagonal_extent shape_extent(const shape_typ* s, int32_t halo) {
  const int d = s->dir();
  if (s->shapeKind() == PATH && d >= DIR_NE && d <= DIR_NW) {
    // A distance measured square to a 45-degree line changes y - x or y + x by that distance times
    // the square root of 2. The 0.9999 rounds up, so the band is not too narrow: halo 3 and
    // diameter 10 give 8 * 1.414 = 11.3, hence 12.
    const int32_t r = static_cast<int32_t>((halo + s->diameter / 2) * 1.4142135623730951 + 0.9999);
    // For a path, (xpt, ypt) and (xsize, ysize) are the two ends of the centre line; which end is
    // lower depends on its direction, hence the min and max.
    const int32_t a1 = s->ypt - s->xpt, a2 = s->ysize - s->xsize, b1 = s->ypt + s->xpt, b2 = s->ysize + s->xsize;
    return {std::min(a1, a2) - r, std::max(a1, a2) + r, std::min(b1, b2) - r, std::max(b1, b2) + r};
  }
  const box_typ g{s->xlo - halo, s->ylo - halo, s->xhi + halo, s->yhi + halo};
  return box_extent(g);
}

bool plain_rect(const probe_typ* p) { return p->kind() == RECT; }

}  // namespace

// Runs from cheap to costly: separate boxes settle it at once, and for two axis-parallel shapes
// the box test is already the full answer. Only when something slanted is involved are the
// diagonal ranges compared.
bool probe_touches_shape(const probe_typ* p, const shape_typ* s, int32_t halo) {
  const box_typ grown{s->xlo - halo, s->ylo - halo, s->xhi + halo, s->yhi + halo};
  if (!boxes_meet(*p, grown)) return false;
  const int d = s->dir();
  const bool orthogonal_shape = s->shapeKind() == RECTANGLE || (s->shapeKind() == PATH && d <= DIR_W);
  if (plain_rect(p) && orthogonal_shape) return true;
  return extents_meet(probe_diagonal_extent(p), shape_extent(s, halo));
}

bool probes_touch(const probe_typ* a, const probe_typ* b) {
  if (!boxes_meet(*a, *b)) return false;
  if (plain_rect(a) && plain_rect(b)) return true;
  return extents_meet(probe_diagonal_extent(a), probe_diagonal_extent(b));
}

bool probe_meets_box(const probe_typ* p, const box_typ& b) {
  if (!boxes_meet(*p, b)) return false;
  if (plain_rect(p)) return true;
  // A box still needs its diagonal ranges here, since a slanted probe can pass by one of its
  // corners while the boxes overlap.
  return extents_meet(probe_diagonal_extent(p), box_extent(b));
}

// Equal limits count as inside, so a probe lies inside itself. probe_relation depends on this to
// recognise identical outlines.
bool probe_inside(const probe_typ* a, const probe_typ* b) {
  if (a->xlo < b->xlo || a->ylo < b->ylo || a->xhi > b->xhi || a->yhi > b->yhi) return false;
  const diagonal_extent ea = probe_diagonal_extent(a), eb = probe_diagonal_extent(b);
  return ea.dlo >= eb.dlo && ea.dhi <= eb.dhi && ea.slo >= eb.slo && ea.shi <= eb.shi;
}

// Polygons are compared vertex by vertex, the other kinds through boxes and diagonal ranges.
int probe_relation(const probe_typ* a, const probe_typ* b) {
  if (a->kind() == POLY || b->kind() == POLY) {
    // Vertices of each against the other's outline, every one of them: a
    // polygon may have any number of points.
    auto vertices = [](const probe_typ* p, std::vector<probe_point>& out) {
      if (p->kind() != POLY) {
        probe_point c[4];
        probe_corners(p, c);
        // A triangle's third corner is counted twice here, both in the vertex total and in the
        // inside count, so the comparison with na or nb still holds.
        out.assign(c, c + 4);
        return;
      }
      for (const polypt_typ* q = p->polypts; q; q = q->next) out.push_back({q->x, q->y});
    };
    std::vector<probe_point> av, bv;
    vertices(a, av);
    vertices(b, bv);
    const int na = static_cast<int>(av.size()), nb = static_cast<int>(bv.size());
    int a_in = 0, b_in = 0;
    for (const probe_point& v : av) a_in += rtrprb_point_outside(b, v.x, v.y) ? 0 : 1;
    for (const probe_point& v : bv) b_in += rtrprb_point_outside(a, v.x, v.y) ? 0 : 1;
    // An empty point list makes this true as well, because 0 of 0 points lie inside.
    const bool a_all = a_in == na, b_all = b_in == nb;
    if (a_all && b_all) return 5;
    // One outline with vertices on both sides of the other's border means overlap, and this must
    // be ruled out before containment is reported.
    if ((a_in > 0 && !a_all) || (b_in > 0 && !b_all)) return 2;
    if (a_all) return 3;
    if (b_all) return 4;
    return 1;
  }
  if (!boxes_meet(*a, *b)) return 1;
  const diagonal_extent ea = probe_diagonal_extent(a), eb = probe_diagonal_extent(b);
  if (!extents_meet(ea, eb)) return 1;
  const bool a_in_b = probe_inside(a, b), b_in_a = probe_inside(b, a);
  if (a_in_b && b_in_a) return 5;
  if (b_in_a) return 4;
  if (a_in_b) return 3;
  // The outlines meet but neither holds the other.
  return 2;
}

// Overlapping ranges give a gap of 0. Boxes (0,0)-(10,10) and (13,14)-(20,20) have axis gaps 3 and
// 4 and a y + x gap of 27 - 20 = 7, which is 4.9 across and is cut to 4; the result is 4, less
// than the straight-line distance of 5.
int32_t probe_gap(const probe_typ* a, const probe_typ* b) {
  auto gap = [](int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2) -> int32_t {
    return std::max({0, lo2 - hi1, lo1 - hi2});
  };
  const int32_t axis = std::max(gap(a->xlo, a->xhi, b->xlo, b->xhi), gap(a->ylo, a->yhi, b->ylo, b->yhi));
  const diagonal_extent ea = probe_diagonal_extent(a), eb = probe_diagonal_extent(b);
  const int32_t diag = std::max(gap(ea.dlo, ea.dhi, eb.dlo, eb.dhi), gap(ea.slo, ea.shi, eb.slo, eb.shi));
  const int32_t across = static_cast<int32_t>(diag * 0.7071067811865476);
  return std::max(axis, across);
}

void tzoid_to_rect(probe_typ* p) {
  const uint32_t bits = p->pflags & kSlantBits;
  const int32_t w = p->xhi - p->xlo, h = p->yhi - p->ylo;
  switch (p->dir()) {
    case DIR_N:
      if (bits & TPLeadP45) p->xhi -= h;
      if (bits & TPLeadN45) p->xlo += h;
      break;
    case DIR_S:
      if (bits & TPLeadN45) p->xhi -= h;
      if (bits & TPLeadP45) p->xlo += h;
      break;
    case DIR_E:
      if (bits & TPLeadP45) p->yhi -= w;
      if (bits & TPLeadN45) p->ylo += w;
      break;
    case DIR_W:
      if (bits & TPLeadN45) p->yhi -= w;
      if (bits & TPLeadP45) p->ylo += w;
      break;
    default: break;
  }
  p->setKind(RECT);
  // slant_direction looks at the flags and not at the kind, so flags left behind would still give
  // this rectangle a diagonal direction.
  p->pflags &= ~kSlantBits;
}

namespace {

// The code of the edge from a to b: 1 up, 2 down, 3 right, 4 left, 5 up-right,
// 6 down-left, 7 down-right, 8 up-left.
uint8_t edge_code(const probe_point& a, const probe_point& b) {
  const int sx = (b.x > a.x) - (b.x < a.x), sy = (b.y > a.y) - (b.y < a.y);
  // Only the signs of the steps matter, not whether the edge is exactly 45 degrees. Two equal
  // points would come out as 2, so repeated points have to be removed first.
  if (sx == 0) return sy > 0 ? 1 : 2;
  if (sy == 0) return sx > 0 ? 3 : 4;
  if (sx > 0) return sy > 0 ? 5 : 7;
  return sy > 0 ? 8 : 6;
}

// Clips a convex outline to one side of a window line (axis 0 x, 1 y; keep
// the side at or below the limit when high is set, else at or above).
std::vector<probe_point> clip_outline(const std::vector<probe_point>& in, int axis, int32_t limit, bool high) {
  std::vector<probe_point> out;
  auto inside = [&](const probe_point& p) {
    const int32_t v = axis == 0 ? p.x : p.y;
    return high ? v <= limit : v >= limit;
  };
  auto cross = [&](const probe_point& a, const probe_point& b) {
    // Called only for an edge with one end inside and one outside, so va and vb differ and the
    // division is defined.
    const double va = axis == 0 ? a.x : a.y, vb = axis == 0 ? b.x : b.y;
    const double t = (limit - va) / (vb - va);
    probe_point r;
    // The clipped coordinate is set to the limit itself rather than computed, which puts the new
    // point exactly on the window line.
    if (axis == 0) r = {limit, static_cast<int32_t>(a.y + t * (b.y - a.y) + (b.y >= a.y ? 0.5 : -0.5))};
    else r = {static_cast<int32_t>(a.x + t * (b.x - a.x) + (b.x >= a.x ? 0.5 : -0.5)), limit};
    return r;
  };
  const size_t n = in.size();
  // Each edge, the closing one included, adds its start if inside and the crossing if it changes
  // sides. A start lying on the limit can therefore be followed by a copy of itself. Empty input
  // gives empty output.
  for (size_t i = 0; i < n; ++i) {
    const probe_point& a = in[i];
    const probe_point& b = in[(i + 1) % n];
    const bool ia = inside(a), ib = inside(b);
    if (ia) out.push_back(a);
    if (ia != ib) out.push_back(cross(a, b));
  }
  return out;
}

}  // namespace

int morph_probe_into_polygon(probe_typ* p, const shape_typ*) {
  // A probe that is a polygon already is left untouched; only its points are counted.
  if (p->kind() == POLY) {
    if (trace_output_on) out_printf("## pprobe is a POLYGON: morph_probe_into_polygon()\n");
    int n = 0;
    for (const polypt_typ* q = p->polypts; q; q = q->next) ++n;
    return n;
  }
  probe_point c[4];
  probe_corners(p, c);
  std::vector<probe_point> pts(c, c + 4);
  const bool slant = p->kind() == SLNT;
  // Stand-in until a layer's via grid can be looked up for the snap shape's
  // layer: the slant is clipped to the window lines as they stand, not to
  // the via-grid lines just inside them.
  if (slant) {
    // The box lies wholly beyond the window, so nothing can be left and the probe is killed
    // without clipping.
    if (p->xhi < maze.xmin || p->xlo > maze.xmax || p->yhi < maze.ymin || p->ylo > maze.ymax) {
      p->kill();
      return 0;
    }
    // Each pass clips the result of the one before. With xmax 25, the outline (0,0), (20,0),
    // (30,10), (10,10) loses (30,10) and gains (25,5) and (25,10), five points in all.
    pts = clip_outline(pts, 0, maze.xmin, false);
    pts = clip_outline(pts, 0, maze.xmax, true);
    pts = clip_outline(pts, 1, maze.ymin, false);
    pts = clip_outline(pts, 1, maze.ymax, true);
  }
  // Repeated corners go, while more than one is left.
  std::vector<probe_point> u;
  for (const probe_point& q : pts)
    if (u.empty() || q.x != u.back().x || q.y != u.back().y) u.push_back(q);
  while (u.size() > 1 && u.back().x == u.front().x && u.back().y == u.front().y) u.pop_back();
  rtrprb_release_polypts(p);
  // A slant can miss the window although its box overlaps it, for example when the diagonal passes
  // by a window corner.
  if (u.empty()) {
    p->kill();
    return 0;
  }
  // Appending through the tail pointer keeps the list in outline order, which the edge codes need.
  polypt_typ** tail = &p->polypts;
  for (size_t i = 0; i < u.size(); ++i) {
    polypt_typ* pt = rtrprb_alloc_polypt(nullptr);
    // If no point can be allocated, the partial list is released and the probe killed; the caller
    // sees the same 0 as for an outline with nothing left.
    if (!pt) {
      rtrprb_release_polypts(p);
      p->kill();
      return 0;
    }
    pt->x = u[i].x, pt->y = u[i].y;
    // The code describes the edge from this point to the next, and the last point's edge leads
    // back to the first. A single point has no edge and gets 13.
    pt->dir = u.size() == 1 ? 13 : edge_code(u[i], u[(i + 1) % u.size()]);
    *tail = pt;
    tail = &pt->next;
  }
  if (u.size() == 1) p->setToPoint(u[0].x, u[0].y);
  else if (slant) {
    // The clipped points lie within the window, so the box is cut to it as well. It may still be
    // larger than the tightest box around the points.
    box_typ b = *p;
    b.intersect(maze.xmin, maze.ymin, maze.xmax, maze.ymax);
    p->set(b.xlo, b.ylo, b.xhi, b.yhi);
  }
  // From here on the point list alone holds the slanted outline; probe_corners would return just
  // the box.
  p->setKind(POLY);
  p->pflags &= ~kSlantBits;
  return static_cast<int>(u.size());
}
