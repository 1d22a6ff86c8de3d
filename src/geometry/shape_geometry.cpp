// The computations made on a single shape: its direction, length, box with
// width and end extensions, octagonal bounds, IC joint extensions, moves,
// and the relations of path centre lines.
#include <cmath>
#include <cstdlib>

#include "geometry/octagon.h"
#include "geometry/shape.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Turns a shape's two stored points, width and direction code into the values other geometry code
// works from: direction, length, a bounding box and diagonal bounds. The direction is worked out
// from the points first, because the box, the outline and the line tests all branch on it instead
// of looking at the points again. Box code grows the centre line by half the width or by the end
// extensions. The relations at the end ignore width: they find where two centre lines meet, then
// check that point against the range of each path.
int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// Moves an end outward by e: away from the other end along that axis.  Ends
// at the same coordinate move apart (the first down, the second up).
void move_apart(int32_t& first, int32_t& second, int32_t e_first, int32_t e_second) {
  if (first > second) {
    first += e_first;
    second -= e_second;
  } else {
    first -= e_first;
    second += e_second;
  }
}

// Counts the zero-length notes printed by extend_path_ends, so that tracing stops reporting them
// after 20. It is never reset here.
int zero_length_notes = 0;

}  // namespace

// The sign of each component picks the quadrant once both are non-zero and equal in size: (3, -3)
// gives DIR_SE, while (3, 4) gives DIR_ALL_ANGLE. A zero vector falls through to DIR_N, so callers
// get a direction even for coinciding points.
int vector_direction(int64_t dx, int64_t dy) {
  if (dx != 0 && dy != 0) {
    if (abs64(dx) != abs64(dy)) return DIR_ALL_ANGLE;
    if (dx > 0) return dy > 0 ? DIR_NE : DIR_SE;
    return dy > 0 ? DIR_NW : DIR_SW;
  }
  if (dx == 0) return dy < 0 ? DIR_S : DIR_N;
  return dx < 0 ? DIR_W : DIR_E;
}

void shape_typ::setDirFromPoints() {
  // The subtraction is widened to 64 bits because the difference of two 32-bit coordinates can
  // exceed 32 bits.
  int64_t dx = static_cast<int64_t>(xsize) - xpt;
  int64_t dy = static_cast<int64_t>(ysize) - ypt;
  if (dy == 0 && dx > 0) return setDir(DIR_E);
  if (dy == 0 && dx < 0) return setDir(DIR_W);
  if (dx == 0 && dy > 0) return setDir(DIR_N);
  if (dx == 0 && dy < 0) return setDir(DIR_S);
  // A code above 8 is kept when the points are not on one axis, since the points alone cannot tell
  // such a direction from a plain slanted line. Codes up to 8 are worked out afresh.
  if (dir() > 8) return;
  setDir(vector_direction(dx, dy));
}

int dir_orientation(int dir) {
  if (dir == DIR_N || dir == DIR_S) return 1;
  if (dir == DIR_E || dir == DIR_W) return 2;
  return 0;
}

int shape_typ::orientation() const { return dir_orientation(dir()); }

bool shape_typ::squareMode() const { return is_ic_mode() || squareAperture(); }

// Equal flags give 0, only flag2 set gives 1, and only flag1 set gives 2.
int orientation_code(bool flag1, bool flag2) {
  if (flag1 == flag2) return 0;
  return flag2 ? 1 : 2;
}

// The range test relies on the four axis directions having consecutive codes that start at DIR_N
// and end at DIR_W.
bool is_orthogonal_dir(const shape_typ* s) { return s->dir() >= DIR_N && s->dir() <= DIR_W; }

double path_length(const shape_typ* s) {
  if (s->dir() >= DIR_ARC_UR && s->dir() <= DIR_ARC_UL) {
    // For a quarter circle both the x and the y distance between the ends equal the radius, and
    // averaging them evens out small rounding differences. Ends 10 apart on both axes give a
    // length of about 15.7.
    const double radius = (std::fabs(static_cast<double>(s->xsize) - s->xpt) +
                           std::fabs(static_cast<double>(s->ysize) - s->ypt)) / 2;
    return radius * kHalfPi;
  }
  double dx = static_cast<double>(s->xsize) - s->xpt;
  double dy = static_cast<double>(s->ysize) - s->ypt;
  if (s->xpt == s->xsize) return std::fabs(dy);
  if (s->ypt == s->ysize) return std::fabs(dx);
  if (dx == dy) return std::fabs(dx) * kSqrt2;
  return std::sqrt(dx * dx + dy * dy);
}

// Picks the quarter from the side of the centre on which the arc lies. With centre (0, 0) and ends
// (10, 0) and (0, 10), both h and v are 1, giving DIR_ARC_UR. A non-zero kind leaves the direction
// as it was.
void resolve_arc_quarter(shape_typ* arc, int32_t cx, int32_t cy, int kind) {
  if (kind != 0) {
    if (trace_output_on) out_printf("## unknown arc type %d\n", kind);
    return;
  }
  // Returns 1 if the arc lies above the centre coordinate and -1 if below. The first end decides
  // unless it is level with the centre, in which case the second does; 0 means both are level.
  auto side = [](int32_t c, int32_t first, int32_t second) {
    if (c < first) return 1;
    if (c > first) return -1;
    if (c < second) return 1;
    if (c > second) return -1;
    return 0;
  };
  int h = side(cx, arc->xpt, arc->xsize);
  int v = side(cy, arc->ypt, arc->ysize);
  if (h > 0 && v > 0) arc->setDir(DIR_ARC_UR);
  else if (h > 0 && v < 0) arc->setDir(DIR_ARC_LR);
  else if (h < 0 && v < 0) arc->setDir(DIR_ARC_LL);
  else if (h < 0 && v > 0) arc->setDir(DIR_ARC_UL);
  else {
    arc->setDir(DIR_N);
    if (trace_output_on) out_printf("##Can not resolve arc quarter %d %d\n", h, v);
  }
}

// Changes the two centre line points in place into opposite corners of the extended box. The
// corners may come back in swapped order, so the caller has to sort them with min and max. Lead
// belongs to the first point and trail to the second.
void extend_path_ends(const shape_typ* s, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int32_t half) {
  int32_t lead, trail;
  s->extensionLengths(lead, trail);
  bool square = s->squareMode();
  if (x1 == x2) {
    if (y1 == y2) {
      if (trace_output_on && zero_length_notes < 20) {
        ++zero_length_notes;
        out_printf("## Can't extend zero-length shape at x=%d, y=%d\n", x1, y1);
      }
      y1 -= half;
      y2 += half;
    } else {
      move_apart(y1, y2, lead, trail);
    }
    // The width goes sideways only, as the ends were already dealt with along y. A line from (5,
    // 0) to (5, 10) with half 2, lead 1 and trail 3 becomes x 7 and 3, y -1 and 13.
    x1 += half;
    x2 -= half;
    return;
  }
  if (y1 == y2) {
    move_apart(x1, x2, lead, trail);
    y1 += half;
    y2 -= half;
    return;
  }
  int d = s->dir();
  if (d >= DIR_NE && d <= DIR_NW) {
    auto square_amount = [&](int index, int32_t length) {
      // A half-width extension reaches the corner of a square end: half the
      // true width along both axes, so an odd width's corner is held too.
      if (index == 0) return round_up_length(s->diameter * kSqrt2 / 2);
      if (index == 1) return half;
      return round_up_length(length * kInvSqrt2 + half);
    };
    int32_t e1, e2;
    if (square) {
      e1 = square_amount(s->leadExt(), lead);
      e2 = square_amount(s->trailExt(), trail);
    } else {
      // With lead equal to half the second term vanishes and the end reaches half along both axes;
      // with lead 0 it reaches half divided by the square root of two, the sideways reach of the
      // width alone.
      e1 = lead + round_up_length((half - lead) * kInvSqrt2);
      e2 = trail + round_up_length((half - trail) * kInvSqrt2);
    }
    move_apart(x1, x2, e1, e2);
    move_apart(y1, y2, e1, e2);
    return;
  }
  // All-angle and arc directions.
  double dx = std::fabs(static_cast<double>(x2) - x1);
  double dy = std::fabs(static_cast<double>(y2) - y1);
  double length = std::sqrt(dx * dx + dy * dy);
  double c = length > 0 ? dx / length : 1.0;
  double sn = length > 0 ? dy / length : 0.0;
  int32_t ex1, ex2, ey1, ey2;
  if (square) {
    ex1 = round_up_length(half * c + lead * sn);
    ex2 = round_up_length(half * c + trail * sn);
    ey1 = round_up_length(half * sn + lead * c);
    ey2 = round_up_length(half * sn + trail * c);
  } else {
    double u = static_cast<double>(half) - lead;
    ex1 = round_up_length(u * c + lead);
    ex2 = round_up_length(u * c + trail);
    ey1 = round_up_length(u * sn + lead);
    ey2 = round_up_length(u * sn + trail);
  }
  move_apart(x1, x2, ex1, ex2);
  move_apart(y1, y2, ey1, ey2);
}

void shape_typ::updateBox() {
  int32_t x1 = xpt, y1 = ypt, x2 = xsize, y2 = ysize;
  // Half the width rounded up, as for a circle: an odd width reaches half a
  // unit past the grid, and the box holds all of the copper of a path, of an
  // arc, of a path with extended or square ends and of a polygon's border
  // (a border one unit wide reaches half a unit past its outline, so its
  // box stands one unit outside it).
  const int k = shapeKind();
  int32_t half = (k == PATH || k == POLYGON || k == ARC) ? circle_box_reach(diameter) : diameter >> 1;
  // An axis-aligned path without extensions needs no special case even in square mode, because
  // growing by half on all sides already covers its square ends.
  if (shapeKind() == PATH && (hasExtension() || (dir() > 4 && squareMode()))) {
    extend_path_ends(this, x1, y1, x2, y2, half);
    // The corners now include the width, so adding half again below would make the box too large.
    half = 0;
  }
  set(std::min(x1, x2) - half, std::min(y1, y2) - half, std::max(x1, x2) + half, std::max(y1, y2) + half);
}

void shape_typ::refresh() {
  int k = objKind();
  if (k != OBJ_REGION && k != OBJ_TERM_OWNED && k != OBJ_NO_RULES) clearFlag14();
  // The box is derived from the points only for paths and arcs; the other
  // kinds carry centre and size there and keep the box they were given.
  if (shapeKind() == PATH || shapeKind() == ARC) updateBox();
}

void shape_typ::setPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  setBothPoints(x1, y1, x2, y2);
  // The direction must be set before the box, since updateBox chooses its method by dir().
  setDirFromPoints();
  updateBox();
}

// Unlike setPoints, this does not recompute direction or box, so a caller that needs them current
// must update them afterwards.
void set_path_points(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) { s->setBothPoints(x1, y1, x2, y2); }

// Builds the box directly from the points and half the width, without looking at end extensions;
// updateBox is the path that takes those into account.
void init_path_shape(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer) {
  s->setShapeKind(PATH);
  s->setObjKind(OBJ_WIRE);
  s->setBothPoints(x1, y1, x2, y2);
  s->setDirFromPoints();
  s->diameter = width;
  s->setLayer(layer);
  int32_t half = circle_box_reach(width);
  s->set(std::min(x1, x2) - half, std::min(y1, y2) - half, std::max(x1, x2) + half, std::max(y1, y2) + half);
}

// These four give the diagonal range of the bare centre line, without width: b is y - x and a is x
// + y. They make sense only while xsize and ysize hold a second point.
int32_t shape_typ::blo() const { return std::min(ypt - xpt, ysize - xsize); }
int32_t shape_typ::alo() const { return std::min(xpt + ypt, xsize + ysize); }
int32_t shape_typ::bhi() const { return std::max(ypt - xpt, ysize - xsize); }
int32_t shape_typ::ahi() const { return std::max(xpt + ypt, xsize + ysize); }

void shape_typ::outlineBox(int32_t& blo_out, int32_t& alo_out, int32_t& bhi_out, int32_t& ahi_out) const {
  int k = shapeKind();
  if ((k == PATH || k == POLYGON) && (!squareMode() || dir() == 0 || dir() > 4)) {
    int32_t a1, a2;
    if (hasExtension()) {
      int32_t lead, trail;
      extensionLengths(lead, trail);
      a1 = round_up_length(lead * kSqrt2);
      a2 = round_up_length(trail * kSqrt2);
    } else {
      // A step of one unit straight across a diagonal changes y - x or x + y by the square root of
      // two, so half the width becomes diameter times 0.707: a width of 10 needs 7.07 before
      // rounding.
      a1 = a2 = round_up_length(diameter * kInvSqrt2);
    }
    int32_t b1 = ypt - xpt, b2 = ysize - xsize;
    int32_t s1 = xpt + ypt, s2 = xsize + ysize;
    blo_out = std::min(b1 - a1, b2 - a2);
    bhi_out = std::max(b1 + a1, b2 + a2);
    alo_out = std::min(s1 - a1, s2 - a2);
    ahi_out = std::max(s1 + a1, s2 + a2);
    return;
  }
  if (k == CIRCLE) {
    int32_t r = round_up_length(diameter * kInvSqrt2);
    blo_out = ypt - xpt - r;
    bhi_out = ypt - xpt + r;
    alo_out = xpt + ypt - r;
    ahi_out = xpt + ypt + r;
    return;
  }
  // The remaining shapes are bounded by their box corners. A box with x 0 to 10 and y 0 to 4 gives
  // y - x from -10 to 4 and x + y from 0 to 14.
  blo_out = ylo - xhi;
  alo_out = xlo + ylo;
  bhi_out = yhi - xlo;
  ahi_out = xhi + yhi;
}

void shape_octagon(const shape_typ* s, octagon_bounds& octagon) {
  int32_t b_lo, a_lo, b_hi, a_hi;  // the shape's names: b is y - x, a is x + y
  s->outlineBox(b_lo, a_lo, b_hi, a_hi);
  // The axis bounds are doubled to share a scale with the diagonal ones, as 2x = (x + y) - (y - x)
  // and 2y is their sum. For the point (3, 5) the diagonals are 2 and 8, giving 6 and 10 without
  // any halves.
  octagon.xlo = 2 * s->xlo;
  octagon.xhi = 2 * s->xhi;
  octagon.ylo = 2 * s->ylo;
  octagon.yhi = 2 * s->yhi;
  // The octagon names y - x "a" and x + y "b".
  octagon.alo = b_lo;
  octagon.ahi = b_hi;
  octagon.blo = a_lo;
  octagon.bhi = a_hi;
}

void shape_typ::move(int32_t dx, int32_t dy) {
  xlo += dx;
  xhi += dx;
  ylo += dy;
  yhi += dy;
  xpt += dx;
  ypt += dy;
  // Circles and rectangles keep a size in xsize and ysize, which a move must not change; for the
  // other kinds these hold the second point.
  if (shapeKind() != CIRCLE && shapeKind() != RECTANGLE) {
    xsize += dx;
    ysize += dy;
  }
}

// Overwrites the points with centre and size form, so it suits only shapes that store their data
// that way. The sum is taken in 64 bits to avoid overflow, and an odd sum rounds down: -3 and 0
// give a centre of -2.
void shape_typ::setCentreFromBox() {
  xpt = static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) >> 1);
  ypt = static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) >> 1);
  xsize = xhi - xlo;
  ysize = yhi - ylo;
}

bool point_in_box(int32_t x, int32_t y, const box_typ& box) { return box.contains(x, y); }

bool point_in_path_range(int32_t x, int32_t y, const shape_typ* p) {
  return x >= p->xmin() && x <= p->xmax() && y >= p->ymin() && y <= p->ymax();
}

bool point_on_path_line(int32_t x, int32_t y, const shape_typ* p) {
  // Besides rejecting points past the ends, this lets the cases below test only the infinite line.
  if (!point_in_path_range(x, y, p)) return false;
  switch (p->dir()) {
    case DIR_N:
    case DIR_S:
      return x == p->xpt;
    case DIR_E:
    case DIR_W:
      return y == p->ypt;
    case DIR_NE:
    case DIR_SW:
      return static_cast<int64_t>(x) - y == static_cast<int64_t>(p->xpt) - p->ypt;
    case DIR_SE:
    case DIR_NW:
      return static_cast<int64_t>(x) + y == static_cast<int64_t>(p->xpt) + p->ypt;
    default:
      break;
  }
  // The end points are accepted first because the slope from the start point to itself would be
  // 0/0; the next line keeps a zero x distance out of the divisions.
  if ((x == p->xpt && y == p->ypt) || (x == p->xsize && y == p->ysize)) return true;
  if (x == p->xpt) return p->xsize == p->xpt;
  double segment = (static_cast<double>(p->ysize) - p->ypt) / (static_cast<double>(p->xsize) - p->xpt);
  double point = (static_cast<double>(y) - p->ypt) / (static_cast<double>(x) - p->xpt);
  return segment == point;
}

namespace {

bool is_horizontal(const shape_typ* s) { return s->dir() == DIR_E || s->dir() == DIR_W; }

// Follows the infinite line, so the result may lie past the ends. An axis-aligned line returns its
// first x, which also avoids dividing by zero. The cast drops the fraction: from (0, 0) to (10,
// 4), y = 3 gives 7.5 and so 7.
int32_t line_x_at(const shape_typ* s, int32_t y) {
  if (s->xpt == s->xsize || s->ypt == s->ysize) return s->xpt;
  double dx = static_cast<double>(s->xsize) - s->xpt, dy = static_cast<double>(s->ysize) - s->ypt;
  return static_cast<int32_t>(s->xpt + (static_cast<double>(y) - s->ypt) * dx / dy);
}

int32_t line_y_at(const shape_typ* s, int32_t x) {
  if (s->xpt == s->xsize || s->ypt == s->ysize) return s->ypt;
  double dx = static_cast<double>(s->xsize) - s->xpt, dy = static_cast<double>(s->ysize) - s->ypt;
  return static_cast<int32_t>(s->ypt + (static_cast<double>(x) - s->xpt) * dy / dx);
}

// Requires a to be horizontal or vertical. It reports success without checking for parallel lines,
// which segment_intersection sends to parallel_overlap_point beforehand.
bool orthogonal_meets(const shape_typ* a, const shape_typ* b, int32_t& x, int32_t& y) {
  if (is_horizontal(a)) {
    y = a->ypt;
    x = line_x_at(b, y);
  } else {
    x = a->xpt;
    y = line_y_at(b, x);
  }
  return true;
}

bool rising(const shape_typ* s) { return s->dir() == DIR_NE || s->dir() == DIR_SW; }
bool falling(const shape_typ* s) { return s->dir() == DIR_SE || s->dir() == DIR_NW; }

}  // namespace

// Intersects the infinite lines through both paths; whether the point lies within them is left to
// the caller. On false, x and y are not written.
bool path_line_intersection(const shape_typ* a, const shape_typ* b, int32_t& x, int32_t& y) {
  if (is_orthogonal_dir(a)) return orthogonal_meets(a, b, x, y);
  if (is_orthogonal_dir(b)) return orthogonal_meets(b, a, x, y);
  if (falling(a) && rising(b)) {
    int64_t A = static_cast<int64_t>(a->xsize) + a->ysize;
    int64_t B = static_cast<int64_t>(b->ysize) - b->xsize;
    // Solves x + y = A with y - x = B: A = 10 and B = 4 give d = -3 and the point (3, 7). An odd
    // difference is halved with truncation, and computing y from d keeps the point exactly on line
    // a: B = 5 gives (2, 8), whose sum is still 10.
    int64_t d = (B - A) / 2;
    x = static_cast<int32_t>(-d);
    y = static_cast<int32_t>(d + A);
    return true;
  }
  if (rising(a) && falling(b)) {
    int64_t B = static_cast<int64_t>(a->ysize) - a->xsize;
    int64_t A = static_cast<int64_t>(b->xsize) + b->ysize;
    // Mirrors the case above; y comes from B, so after rounding the point again stays exactly on
    // line a.
    int64_t d = (A - B) / 2;
    x = static_cast<int32_t>(d);
    y = static_cast<int32_t>(B + d);
    return true;
  }
  if (a->xpt == a->xsize || b->xpt == b->xsize) return false;
  double sa = (static_cast<double>(a->ysize) - a->ypt) / (static_cast<double>(a->xsize) - a->xpt);
  double sb = (static_cast<double>(b->ysize) - b->ypt) / (static_cast<double>(b->xsize) - b->xpt);
  if (sa == sb) return false;
  double xa = a->xsize, ya = a->ysize, xb = b->xsize, yb = b->ysize;
  double fx = (sa * xa + (yb - ya) - sb * xb) / (sa - sb);
  double fy = sa * (fx - xa) + ya;
  // Nearly parallel lines can meet far outside the coordinate range, where the cast to int32_t
  // would be undefined. Writing the test as a negation also rejects NaN.
  if (!(fx >= INT32_MIN && fx <= INT32_MAX && fy >= INT32_MIN && fy <= INT32_MAX)) return false;
  x = static_cast<int32_t>(fx);
  y = static_cast<int32_t>(fy);
  return true;
}

bool parallel_overlap_point(const shape_typ* a, const shape_typ* b, int32_t& x, int32_t& y) {
  switch (dir_class(a->dir())) {
    case 1:
      if (a->xpt != b->xpt) return false;
      x = a->xpt;
      // The higher of the two lower ends is where a shared stretch begins: y 0 to 10 and 6 to 20
      // give 6. Paths that do not touch still get a point, which the range check in
      // segment_intersection then turns down.
      y = std::max(a->ymin(), b->ymin());
      return true;
    case 2:
      if (a->ypt != b->ypt) return false;
      y = a->ypt;
      x = std::max(a->xmin(), b->xmin());
      return true;
    case 5:
    case 6: {
      // x + y is constant along a falling line and x - y along a rising one, so equal values mean
      // both paths lie on the same line.
      bool same = dir_class(a->dir()) == 6
                      ? static_cast<int64_t>(a->xpt) + a->ypt == static_cast<int64_t>(b->xpt) + b->ypt
                      : static_cast<int64_t>(a->xpt) - a->ypt == static_cast<int64_t>(b->xpt) - b->ypt;
      if (!same) return false;
      const shape_typ* s = a->xlo < b->xlo ? a : b;
      if (s->xpt > s->xsize) {
        x = s->xpt;
        y = s->ypt;
      } else {
        x = s->xsize;
        y = s->ysize;
      }
      return true;
    }
    default:
      return false;
  }
}

// Returns 0 if no common point was found, 1 if the point lies within the range of both paths, and
// 2 if it lies outside at least one. For 2, x and y still hold the point.
int segment_intersection(const shape_typ* a, const shape_typ* b, int32_t& x, int32_t& y) {
  bool found = dir_class(a->dir()) == dir_class(b->dir()) ? parallel_overlap_point(a, b, x, y)
                                                         : path_line_intersection(a, b, x, y);
  if (!found) return 0;
  if (!point_in_path_range(x, y, a) || !point_in_path_range(x, y, b)) return 2;
  return 1;
}

bool orthogonal_direction(int dir) { return dir >= DIR_N && dir <= DIR_W; }
bool diagonal_direction(int dir) { return dir >= DIR_NE && dir <= DIR_NW; }

// Tells whether the points disagree with the stored direction's axis or diagonal; which way the
// path runs is not compared. Directions other than the eight axis and diagonal ones count as off
// angle.
bool shape_off_angle(const shape_typ* s) {
  const int d = s->dir();
  if (d == DIR_N || d == DIR_S) return s->xpt != s->xsize;
  if (d == DIR_E || d == DIR_W) return s->ypt != s->ysize;
  if (diagonal_direction(d)) return std::abs(s->xsize - s->xpt) != std::abs(s->ysize - s->ypt);
  return true;
}

namespace {
// Rounding away from zero keeps results symmetric in sign: 4.24 becomes 5 and -4.24 becomes -5.
int32_t sqrt2_away_from_zero(double v) { return static_cast<int32_t>(v >= 0 ? std::ceil(v) : std::floor(v)); }
}  // namespace

int32_t ceil_times_sqrt2(int32_t a) { return sqrt2_away_from_zero(a * 1.4142135623730951); }
int32_t ceil_times_half_sqrt2(int32_t a) { return sqrt2_away_from_zero(a * 0.7071067811865476); }
// Lengthens v by what h gains when scaled by the square root of two, keeping its sign. For h = 10
// the gain is 15 - 10 = 5, so 20 becomes 25, -20 becomes -25, and 0 stays 0.
int32_t diagonal_end_correction(int32_t v, int32_t h) {
  const int32_t extra = ceil_times_sqrt2(h) - h;
  return v > 0 ? v + extra : v < 0 ? v - extra : v;
}
