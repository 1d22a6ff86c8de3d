#include "geometry/shape_pair.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/clearance_tests.h"
#include "geometry/exact_geometry.h"
#include "geometry/path_outline_halves.h"
#include "geometry/path_outlines.h"
#include "geometry/polygon_chains.h"
#include "geometry/shape.h"
#include "geometry/trapezoid.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

using exact::ipt;
using exact::sq;
using exact::wide;

// How far a path's box reaches past its centre line across it: half its
// width rounded up, as the box is built (a polygon's border too), so the
// centre line read back from the box is the path's own.
int32_t box_half(const shape_typ* s) {
  if (s->shapeKind() != PATH) return s->diameter >> 1;
  return circle_box_reach(s->diameter);
}
bool is_orthogonal(int d) { return d >= DIR_N && d <= DIR_W; }
bool is_all_angle_path(const shape_typ* s) { return s->shapeKind() == PATH && s->dir() == DIR_ALL_ANGLE; }
bool is_dot(const shape_typ* s) { return s->xpt == s->xsize && s->ypt == s->ysize; }
int depth_mark = 0;

}  // namespace

// -- primitives ---------------------------------------------------------------------------

namespace {

// The disc tests measure in half units: a disc of odd diameter reaches half a
// unit past the grid, and a radius rounded down would pass copper half a
// unit closer than the rule asks.  `reach2` is twice the distance within
// which the disc's centre conflicts; the points are doubled to match.
bool end_within_halves(int64_t x, int64_t y, int64_t ex, int64_t ey, int64_t reach2) {
  if (reach2 <= 0) return false;
  return 4 * (sq(x - ex) + sq(y - ey)) < sq(reach2);
}

bool disc_box_within_halves(int64_t x, int64_t y, int64_t reach2, int64_t xlo, int64_t ylo, int64_t xhi,
                            int64_t yhi) {
  bool beyond_x = x > xhi || x < xlo, beyond_y = y > yhi || y < ylo;
  if (beyond_x && beyond_y) return end_within_halves(x, y, x > xhi ? xhi : xlo, y > yhi ? yhi : ylo, reach2);
  return 2 * x - reach2 < 2 * xhi && 2 * xlo < 2 * x + reach2 && 2 * y - reach2 < 2 * yhi && 2 * ylo < 2 * y + reach2;
}

bool disc_path_within_halves(int64_t x, int64_t y, int64_t reach2, const shape_typ* p) {
  int64_t x1 = p->xpt, y1 = p->ypt, x2 = p->xsize, y2 = p->ysize;
  switch (p->dir()) {
    case DIR_N:
    case DIR_S: {
      if (y >= std::min(y1, y2) && y <= std::max(y1, y2)) return 2 * std::llabs(x - x1) < reach2;
      bool first = std::llabs(y - y1) <= std::llabs(y - y2);
      return end_within_halves(x, y, first ? x1 : x2, first ? y1 : y2, reach2);
    }
    case DIR_E:
    case DIR_W: {
      if (x >= std::min(x1, x2) && x <= std::max(x1, x2)) return 2 * std::llabs(y - y1) < reach2;
      bool first = std::llabs(x - x1) <= std::llabs(x - x2);
      return end_within_halves(x, y, first ? x1 : x2, first ? y1 : y2, reach2);
    }
    case DIR_NE:
    case DIR_SW: {
      int64_t s = x + y, s1 = x1 + y1, s2 = x2 + y2;
      if (s >= std::min(s1, s2) && s <= std::max(s1, s2)) {
        if (reach2 <= 0) return false;
        int64_t d = std::llabs(x - y - (static_cast<int64_t>(p->xhi) - p->yhi));
        return 2 * sq(d) < sq(reach2);
      }
      bool first = (s < std::min(s1, s2)) == (s1 <= s2);
      return end_within_halves(x, y, first ? x1 : x2, first ? y1 : y2, reach2);
    }
    case DIR_SE:
    case DIR_NW: {
      int64_t s = x - y, s1 = x1 - y1, s2 = x2 - y2;
      if (s >= std::min(s1, s2) && s <= std::max(s1, s2)) {
        if (reach2 <= 0) return false;
        int64_t d = std::llabs(x + y - (static_cast<int64_t>(p->xhi) + p->ylo));
        return 2 * sq(d) < sq(reach2);
      }
      bool first = (s < std::min(s1, s2)) == (s1 <= s2);
      return end_within_halves(x, y, first ? x1 : x2, first ? y1 : y2, reach2);
    }
    default:
      // The exact nearest point of the centre segment.
      if (reach2 <= 0) return false;
      return exact::point_segment_within({2 * x, 2 * y}, {2 * x1, 2 * y1}, {2 * x2, 2 * y2}, reach2);
  }
}

// Twice the reach of a disc of radius r against a path: clearance, the
// path's half width and r.  A path of odd width reaches half a unit past the
// grid as an odd disc does, so its width is taken whole.
int64_t path_reach_halves(const shape_typ* p, int64_t twice_r) {
  return 2 * static_cast<int64_t>(check_clearance()) + p->diameter + twice_r;
}

// A disc given by its centre and twice its radius against another shape,
// measured in half units.
bool disc_shape_within_halves(int32_t x, int32_t y, int64_t twice_r, const shape_typ* q) {
  switch (q->shapeKind()) {
    case PATH:
      return disc_path_within_halves(x, y, path_reach_halves(q, twice_r), q);
    case TRIANGLE:
    case TRAPEZOID:
      return disc_trapezoid_within_halves(q, x, y, twice_r + 2 * static_cast<int64_t>(check_clearance()));
    default:
      return disc_box_within_halves(x, y, twice_r + 2 * static_cast<int64_t>(check_clearance()), q->xlo, q->ylo,
                                    q->xhi, q->yhi);
  }
}

}  // namespace

bool disc_box_test(int32_t x, int32_t y, int32_t r, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  return disc_box_within_halves(x, y, 2 * (static_cast<int64_t>(r) + check_clearance()), xlo, ylo, xhi, yhi);
}

bool disc_path_test(int32_t x, int32_t y, int32_t r, const shape_typ* p) {
  return disc_path_within_halves(x, y, path_reach_halves(p, 2 * static_cast<int64_t>(r)), p);
}

double project_point_on_segment(double x, double y, const shape_typ* p) {
  double dx = static_cast<double>(p->xsize) - p->xpt, dy = static_cast<double>(p->ysize) - p->ypt;
  double len2 = dx * dx + dy * dy;
  if (len2 == 0) return 0;
  return ((x - p->xpt) * dx + (y - p->ypt) * dy) / len2;
}

void nearest_point_on_segment(double x, double y, const shape_typ* p, double& nx, double& ny) {
  if (std::abs(p->xpt - p->xsize) <= 1) {
    nx = p->xpt, ny = y;
  } else if (std::abs(p->ypt - p->ysize) <= 1) {
    nx = x, ny = p->ypt;
  } else {
    double t = project_point_on_segment(x, y, p);
    nx = p->xpt + t * (static_cast<double>(p->xsize) - p->xpt);
    ny = p->ypt + t * (static_cast<double>(p->ysize) - p->ypt);
  }
  double lo = std::min(p->xpt, p->xsize), hi = std::max(p->xpt, p->xsize);
  if (nx < lo || nx > hi) {
    bool first_low = p->xpt <= p->xsize;
    bool at_low = nx < lo;
    bool first = at_low == first_low;
    nx = first ? p->xpt : p->xsize;
    ny = first ? p->ypt : p->ysize;
  } else if (std::abs(p->xpt - p->xsize) <= 1) {
    double ylo = std::min(p->ypt, p->ysize), yhi = std::max(p->ypt, p->ysize);
    ny = std::clamp(ny, ylo, yhi);
  }
}

bool disc_shape_test(int32_t x, int32_t y, int32_t r, const shape_typ* q) {
  switch (q->shapeKind()) {
    case PATH:
      return disc_path_test(x, y, r, q);
    case TRIANGLE:
    case TRAPEZOID:
      return disc_trapezoid_overlap(q, x, y, r, check_clearance());
    default:
      return disc_box_test(x, y, r, q->xlo, q->ylo, q->xhi, q->yhi);
  }
}

bool path_end_discs_test(const shape_typ* p, const shape_typ* q) {
  int32_t hw = box_half(p);
  int32_t x1, y1, x2, y2;
  switch (p->dir()) {
    case DIR_N:
    case DIR_S:
      x1 = x2 = p->xpt, y1 = p->ylo + hw, y2 = p->yhi - hw;
      break;
    case DIR_E:
    case DIR_W:
      y1 = y2 = p->ypt, x1 = p->xlo + hw, x2 = p->xhi - hw;
      break;
    case DIR_NE:
    case DIR_SW:
      x1 = p->xlo + hw, y1 = p->ylo + hw, x2 = p->xhi - hw, y2 = p->yhi - hw;
      break;
    case DIR_SE:
    case DIR_NW:
      x1 = p->xlo + hw, y1 = p->yhi - hw, x2 = p->xhi - hw, y2 = p->ylo + hw;
      break;
    case DIR_ALL_ANGLE:
      x1 = p->xpt, y1 = p->ypt, x2 = p->xsize, y2 = p->ysize;
      break;
    case DIR_NONE:
      // A path of no length is a disc around its one point.  Without it a
      // dot beside the middle of a long shape would never conflict: neither
      // the centre-line stage nor the other shape's end discs reach it.
      return disc_shape_within_halves(p->xpt, p->ypt, p->diameter, q);
    default:
      return false;
  }
  return disc_shape_within_halves(x1, y1, p->diameter, q) || disc_shape_within_halves(x2, y2, p->diameter, q);
}

bool paths_form_joint(const shape_typ* a, const shape_typ* b) {
  bool p11 = a->xpt == b->xpt && a->ypt == b->ypt, p22 = a->xsize == b->xsize && a->ysize == b->ysize;
  bool p12 = a->xpt == b->xsize && a->ypt == b->ysize, p21 = a->xsize == b->xpt && a->ysize == b->ypt;
  if ((p11 || p22) && a->dir() != b->dir()) return true;
  if ((p12 || p21) && dir_reverse(b->dir()) != a->dir()) return true;
  return false;
}

bool box_edges_cross_line(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2) {
  return segments_meet(x1, y1, x2, y2, xlo, ylo, xlo, yhi) || segments_meet(x1, y1, x2, y2, xlo, ylo, xhi, ylo) ||
         segments_meet(x1, y1, x2, y2, xlo, yhi, xhi, yhi) || segments_meet(x1, y1, x2, y2, xhi, ylo, xhi, yhi);
}

namespace {

// The centre line of a shape: its segment for a PATH, else the vertical
// through the middle of its box.
void centre_line(const shape_typ* s, ipt& a, ipt& b) {
  if (s->shapeKind() == PATH) {
    a = {s->xpt, s->ypt}, b = {s->xsize, s->ysize};
    return;
  }
  int64_t x = (static_cast<int64_t>(s->xlo) + s->xhi) >> 1;
  a = {x, s->yhi}, b = {x, s->ylo};
}

int dir_group(int d) {
  if (d == 0 || d == DIR_N || d == DIR_S) return 1;
  if (d == DIR_E || d == DIR_W) return 2;
  if (d == DIR_SE || d == DIR_NW || d == DIR_ARC_UR || d == DIR_ARC_LL) return 3;
  if (d == DIR_NE || d == DIR_SW || d == DIR_ARC_LR || d == DIR_ARC_UL) return 4;
  return 0;
}

}  // namespace

bool centre_line_contact(const shape_typ* a, const shape_typ* b, bool strict) {
  if (is_all_angle_path(a) || is_all_angle_path(b)) {
    ipt a1, a2, b1, b2;
    centre_line(a, a1, a2);
    centre_line(b, b1, b2);
    return exact::orient(a1, a2, b1) * exact::orient(a1, a2, b2) < 0;
  }
  int da = a->dir(), db = b->dir();
  if (da > DIR_ALL_ANGLE) {
    if (trace_output_on) out_printf("## Possible all angle wires here!\n");
    return false;
  }
  int64_t ha = a->shapeKind() == PATH ? box_half(a) : 0;
  int64_t hb = b->shapeKind() == PATH ? box_half(b) : 0;
  int ga = dir_group(da), gb = dir_group(db);
  int64_t a0, a1, b0, b1;
  switch (ga) {
    case 1:
      a0 = a->xlo + ha, a1 = a->xhi - ha, b0 = b->xlo + hb, b1 = b->xhi - hb;
      break;
    case 2:
      a0 = a->ylo + ha, a1 = a->yhi - ha, b0 = b->ylo + hb, b1 = b->yhi - hb;
      break;
    case 3:
      if (gb == 3) return false;
      a0 = a1 = static_cast<int64_t>(a->xpt) + a->ypt;
      b0 = static_cast<int64_t>(b->xlo) + b->ylo + 2 * hb, b1 = static_cast<int64_t>(b->xhi) + b->yhi - 2 * hb;
      break;
    case 4:
      if (gb == 4) return false;
      a0 = a1 = static_cast<int64_t>(a->xpt) - a->ypt;
      b0 = static_cast<int64_t>(b->xlo) - b->yhi + 2 * hb, b1 = static_cast<int64_t>(b->xhi) - b->ylo - 2 * hb;
      break;
    default:
      return false;
  }
  if (strict) return a0 < b1 && b0 < a1;
  // Parallel means the same direction class: a shape of no direction (a
  // point, a via, a rectangle) shares its extent axis with N and S but is
  // not parallel to them, so touching ranges count as contact.
  if (dir_class(da) != dir_class(db)) return !(b1 < a0 || a1 < b0);
  if (a0 < b1 && b0 < a1) return true;
  if (((a0 + a1) >> 1) != ((b0 + b1) >> 1)) return false;
  if (ga == 1) return !(b->yhi < a->ylo || a->yhi < b->ylo);
  if (ga == 2) return !(b->xhi < a->xlo || a->xhi < b->xlo);
  return false;
}

bool shapes_touch(const shape_typ* a, const shape_typ* b, bool strict) {
  if (!strict && same_net_checking()) {
    int ka = a->objKind(), kb = b->objKind();
    if ((ka == OBJ_WIRE || ka == OBJ_TERM) && (kb == OBJ_WIRE || kb == OBJ_TERM) && a->p_object && b->p_object &&
        shape_owner_net(a) == shape_owner_net(b))
      strict = true;
  }
  // A path of no length is a disc, whatever direction it was given: its
  // box's corners are no copper, and the disc tests measure it exactly.
  if (is_all_angle_path(a) &&
      (b->shapeKind() != PATH || (is_orthogonal(b->dir()) && !is_dot(b) && !paths_form_joint(a, b))))
    return box_edges_cross_line(b->xlo, b->ylo, b->xhi, b->yhi, a->xpt, a->ypt, a->xsize, a->ysize);
  if (is_all_angle_path(b) &&
      (a->shapeKind() != PATH || (is_orthogonal(a->dir()) && !is_dot(a) && !paths_form_joint(b, a))))
    return box_edges_cross_line(a->xlo, a->ylo, a->xhi, a->yhi, b->xpt, b->ypt, b->xsize, b->ysize);
  return centre_line_contact(a, b, strict) && centre_line_contact(b, a, strict);
}

// -- pair tests ---------------------------------------------------------------------------

// A circle's radius is half its diameter exactly, measured in half units.
bool circle_circle_test(const shape_typ* a, const shape_typ* b) {
  return circles_within_halves(a->xpt, a->ypt, a->diameter, b->xpt, b->ypt, b->diameter);
}

// A square-ended path is measured by its outline, whose corners reach past
// the round end a disc test would give it.
bool circle_path_test(const shape_typ* circle, const shape_typ* path) {
  if (path->squareMode() && path->diameter > 0) {
    ipt v[4];
    const int n = path_outline_halves(path, v);
    return exact::point_convex_within({2 * static_cast<int64_t>(circle->xpt), 2 * static_cast<int64_t>(circle->ypt)},
                                      v, n, 2 * static_cast<int64_t>(check_clearance()) + circle->diameter);
  }
  return disc_path_within_halves(circle->xpt, circle->ypt, path_reach_halves(path, circle->diameter), path);
}

bool rect_circle_test(const shape_typ* rect, const shape_typ* circle) {
  return disc_box_within_halves(circle->xpt, circle->ypt, 2 * static_cast<int64_t>(check_clearance()) + circle->diameter,
                                rect->xlo, rect->ylo, rect->xhi, rect->yhi);
}

bool rect_rect_test(const shape_typ* a, const shape_typ* b) {
  if (!(b->xhi < a->xlo || a->xhi < b->xlo)) return true;
  if (!(b->yhi < a->ylo || a->yhi < b->ylo)) return true;
  int64_t dx = b->xlo > a->xhi ? static_cast<int64_t>(b->xlo) - a->xhi : static_cast<int64_t>(a->xlo) - b->xhi;
  int64_t dy = b->ylo > a->yhi ? static_cast<int64_t>(b->ylo) - a->yhi : static_cast<int64_t>(a->ylo) - b->yhi;
  return sq(dx) + sq(dy) < sq(check_clearance());
}

bool rect_path_test(const shape_typ* rect, const shape_typ* path) {
  if (shapes_touch(rect, path, false)) {
    if (rect->objKind() == OBJ_WIRE) check_touch_flag = 1;
    return true;
  }
  if (path->squareMode()) {
    if (path->diameter <= 0) return rect_to_line_db(rect->xlo, rect->ylo, rect->xhi, rect->yhi, path->xpt, path->ypt,
                                                    path->xsize, path->ysize, check_clearance());
    return box_path_outline_test(*rect, path);
  }
  if (disc_path_test(rect->xhi, rect->yhi, 0, path) || disc_path_test(rect->xhi, rect->ylo, 0, path) ||
      disc_path_test(rect->xlo, rect->yhi, 0, path) || disc_path_test(rect->xlo, rect->ylo, 0, path))
    return true;
  return path_end_discs_test(path, rect);
}

namespace {

bool square_round_paths_test(const shape_typ* square, const shape_typ* round) {
  ipt v[4];
  const int n = path_outline_halves(square, v);
  const ipt p1 = {2 * static_cast<int64_t>(round->xpt), 2 * static_cast<int64_t>(round->ypt)};
  const ipt p2 = {2 * static_cast<int64_t>(round->xsize), 2 * static_cast<int64_t>(round->ysize)};
  return exact::segment_convex_within(p1, p2, v, n, 2 * static_cast<int64_t>(check_clearance()) + round->diameter);
}

}  // namespace

bool path_path_test(const shape_typ* a, const shape_typ* b) {
  if (shapes_touch(a, b, false)) {
    if (a->objKind() != OBJ_TERM && b->objKind() != OBJ_TERM) check_touch_flag = 1;
    return true;
  }
  const bool sa = a->squareMode() && a->diameter > 0, sb = b->squareMode() && b->diameter > 0;
  if (sa && sb) return path_path_outline_test(a, b);
  // One square end against a round one: the square path's outline against
  // the round path's centre line, which keeps its round ends.
  if (sa || sb) return square_round_paths_test(sa ? a : b, sa ? b : a);
  if (a->squareMode() || b->squareMode()) return path_path_outline_test(a, b);
  return path_end_discs_test(a, b) || path_end_discs_test(b, a);
}

int shape_pair_test(const shape_typ* a, const shape_typ* b) {
  auto swapped = [&]() -> int {
    if (depth_mark) return 1;
    ++depth_mark;
    int r = shape_pair_test(b, a);
    --depth_mark;
    return r;
  };
  int32_t c = check_clearance();
  int kb = b->shapeKind();
  bool b_trap = kb == TRIANGLE || kb == TRAPEZOID;
  switch (a->shapeKind()) {
    case PATH:
      if (kb == PATH) return path_path_test(a, b);
      if (kb == ARC) return path_arc_overlap(a, b);
      if (b_trap) return path_trapezoid_overlap(b, a, c);
      return swapped();
    case CIRCLE:
      if (kb == PATH) return circle_path_test(a, b);
      if (kb == CIRCLE) return circle_circle_test(a, b);
      if (kb == ARC) return circle_arc_overlap(a, b);
      if (b_trap) return circle_trapezoid_overlap(b, a, c);
      return swapped();
    case RECTANGLE:
      if (kb == PATH) return rect_path_test(a, b);
      if (kb == CIRCLE) return rect_circle_test(a, b);
      if (kb == RECTANGLE) return corner_corner_check() ? 1 : rect_rect_test(a, b);
      if (kb == ARC) return rect_arc_overlap(a, b);
      if (b_trap) return trapezoid_shape_overlap(b, a, c);
      return swapped();
    case ARC:
      if (kb == ARC) return arc_arc_overlap(a, b);
      if (b_trap) return trapezoid_arc_overlap(b, a);
      return swapped();
    case TRIANGLE:
    case TRAPEZOID:
      if (b_trap) return trapezoid_shape_overlap(a, b, c);
      return swapped();
    default:
      return swapped();
  }
}
