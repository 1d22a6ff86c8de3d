// The shape-pair tests against an exact oracle: Boost.Geometry's distance on
// the same shapes (paths as segments grown by half their width, circles as
// centres grown by their radius, arcs as their centre curve grown by half
// their width).  Every pair of kinds is tried at clearances just below, at
// and just above the distance of the two shapes.
#include <gtest/gtest.h>

// Boost.Geometry itself still includes a header its own library deprecated.
#define BOOST_ALLOW_DEPRECATED_HEADERS
// Its distance algorithms trip the compiler's flow analysis.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "checks/checks.h"
#include "database/shapes/shape_clearance.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "geometry/shape_pair.h"
#include "geometry/trapezoid.h"
#include "geometry2_support.h"
#include "database/interactive/polygon.h"
#include "runtime/shell_state.h"
#include "test_design.h"

namespace bg = boost::geometry;

namespace {

using bpoint = bg::model::d2::point_xy<double>;
using bline = bg::model::linestring<bpoint>;
using bpoly = bg::model::polygon<bpoint>;
using bgeom = std::variant<bpoint, bline, bpoly>;

enum kind_code { K_PATH, K_CIRCLE, K_RECT, K_POLYGON, K_ARC, K_TRIANGLE, K_TRAPEZOID, K_COUNT };
const char* kind_names[] = {"path", "circle", "rectangle", "polygon", "arc", "triangle", "trapezoid"};

struct test_shape {
  int kind = 0;
  std::vector<shape_typ*> shapes;  // one, or the pieces of a polygon
  polygon_typ* record = nullptr;
  bgeom geom;
  double radius = 0;
  // How far the shape's corners may lie off the exact geometry (slanted
  // square ends are rounded to the half unit).
  double tolerance = 0;
  std::string text;

  test_shape() = default;
  test_shape(const test_shape&) = delete;
  test_shape& operator=(const test_shape&) = delete;
  ~test_shape() {
    for (shape_typ* s : shapes) delete_shape(s);
    if (record) delete_polygon(record);
  }
};

bpoly ring_polygon_exact(const std::vector<std::pair<double, double>>& outer) {
  bpoly p;
  for (auto& v : outer) p.outer().emplace_back(v.first, v.second);
  bg::correct(p);
  return p;
}

bpoly ring_polygon(const ring_points& outer, const std::vector<ring_points>& holes = {}) {
  bpoly p;
  for (auto& v : outer) p.outer().emplace_back(v.first, v.second);
  for (auto& h : holes) {
    p.inners().emplace_back();
    for (auto& v : h) p.inners().back().emplace_back(v.first, v.second);
  }
  bg::correct(p);
  return p;
}

class maker {
 public:
  explicit maker(uint32_t seed) : rng_(seed) {}
  // Circles of an odd diameter, whose edge lies half a unit off the grid.
  bool odd_circles = false;
  // Paths of an odd width, whose sides and ends lie half a unit off the grid.
  bool odd_widths = false;
  // Arcs of an odd width.
  bool odd_arcs = false;
  // Paths with square ends (level, upright and 45-degree ones), some with
  // end extensions of their own length.
  bool square_ends = false;
  int32_t pick(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng_); }

  void make(test_shape& t, int kind, int32_t cx, int32_t cy) {
    t.kind = kind;
    std::ostringstream text;
    switch (kind) {
      case K_PATH: {
        int32_t len = pick(0, 120), w = 2 * pick(0, 20) + (odd_widths ? 1 : 0);
        int32_t dx, dy;
        int style = pick(0, 3);
        if (style == 0) dx = len, dy = 0;
        else if (style == 1) dx = 0, dy = len;
        else if (style == 2) dx = len, dy = pick(0, 1) ? len : -len;
        else dx = pick(-120, 120), dy = pick(-120, 120);
        if (pick(0, 1)) dx = -dx, dy = -dy;
        if (square_ends) {
          make_square_path(t, cx, cy, std::max(len, 1), style, w);
          break;
        }
        shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, cx, cy, cx + dx, cy + dy, w, 0, 1);
        t.shapes.push_back(s);
        t.radius = w / 2.0;
        if (dx == 0 && dy == 0) t.geom = bpoint(cx, cy);
        else t.geom = bline{bpoint(cx, cy), bpoint(cx + dx, cy + dy)};
        text << "path (" << cx << "," << cy << ")-(" << cx + dx << "," << cy + dy << ") w" << w << " dir" << s->dir();
        break;
      }
      case K_CIRCLE: {
        int32_t d = 2 * pick(1, 50) + (odd_circles ? 1 : 0);
        // The box as the reader and the placement give it.
        const int32_t reach = circle_box_reach(d);
        shape_typ* s = new_shape(nullptr);
        set_shape_fields(s, CIRCLE, nullptr, OBJ_TERM, 0, cx, cy, 0, 0, d, cx - reach, cy - reach, cx + reach, cy + reach,
                         1, 1);
        t.shapes.push_back(s);
        t.geom = bpoint(cx, cy);
        t.radius = d / 2.0;
        text << "circle (" << cx << "," << cy << ") d" << d;
        break;
      }
      case K_RECT: {
        int32_t w = pick(1, 120), h = pick(1, 120);
        shape_typ* s = create_rect_shape(nullptr, OBJ_TERM, cx, cy, cx + w, cy + h, 1, 1);
        t.shapes.push_back(s);
        t.geom = ring_polygon({{cx, cy}, {cx + w, cy}, {cx + w, cy + h}, {cx, cy + h}});
        text << "rect (" << cx << "," << cy << ")-(" << cx + w << "," << cy + h << ")";
        break;
      }
      case K_POLYGON: {
        test_polygon p = random_polygon(rng_, cx, cy, 2 * pick(15, 40), 1);
        t.record = make_polygon_record(p, 1);
        shape_typ* pieces = nullptr;
        decompose_polygon_parts(t.record->_firstBorder, &pieces, nullptr);
        for (shape_typ* s = pieces; s;) {
          shape_typ* n = s->next;
          s->next = nullptr;
          t.shapes.push_back(s);
          s = n;
        }
        t.geom = ring_polygon(p.outer, p.holes);
        text << "polygon of " << p.outer.size() << " vertices at (" << cx << "," << cy << ")";
        break;
      }
      case K_ARC: {
        int32_t r = pick(10, 120), w = 2 * pick(0, 15) + (odd_arcs ? 1 : 0);
        int dir = pick(DIR_ARC_UR, DIR_ARC_UL);
        int sx = (dir == DIR_ARC_UR || dir == DIR_ARC_LR) ? 1 : -1;
        int sy = (dir == DIR_ARC_UR || dir == DIR_ARC_UL) ? 1 : -1;
        // One end on the vertical through the centre, one on the horizontal.
        int32_t x1 = cx, y1 = cy + sy * r, x2 = cx + sx * r, y2 = cy;
        if (pick(0, 1)) std::swap(x1, x2), std::swap(y1, y2);
        shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, x1, y1, x2, y2, w, dir, 1);
        t.shapes.push_back(s);
        bline curve;
        const int n = 720;
        for (int i = 0; i <= n; ++i) {
          double a = (M_PI / 2) * i / n;
          curve.emplace_back(cx + sx * r * std::cos(a), cy + sy * r * std::sin(a));
        }
        t.geom = curve;
        t.radius = w / 2.0;
        text << "arc centre (" << cx << "," << cy << ") r" << r << " w" << w << " dir" << dir;
        break;
      }
      default: {
        // Two parallel sides, vertical or horizontal.
        bool vertical = pick(0, 1) == 1;
        int32_t span = pick(5, 100);
        int32_t l1 = pick(-40, 40), l2 = l1 + pick(0, 60), h1 = pick(-40, 40), h2 = h1 + pick(0, 60);
        if (kind == K_TRIANGLE) {
          if (pick(0, 1)) l2 = l1;
          else h2 = h1;
        }
        if (l1 == l2 && h1 == h2) h2 += 10;
        corner_point p1, p2, p3, p4;
        if (vertical) p1 = {cx, cy + l1}, p2 = {cx, cy + l2}, p3 = {cx + span, cy + h1}, p4 = {cx + span, cy + h2};
        else p1 = {cx + l1, cy}, p2 = {cx + l2, cy}, p3 = {cx + h1, cy + span}, p4 = {cx + h2, cy + span};
        shape_typ* s = make_trapezoid_shape(nullptr, OBJ_TERM, p1, p2, p3, p4, 1, 1, false);
        t.shapes.push_back(s);
        corner_point q[4];
        triangle_vertices(s, q[0], q[1], q[2], q[3]);
        ring_points ring;
        for (int i : {0, 1, 3, 2})
          if (ring.empty() || ring.back() != std::make_pair(q[i].x, q[i].y)) ring.emplace_back(q[i].x, q[i].y);
        if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
        t.geom = ring_polygon(ring);
        text << (s->shapeKind() == TRIANGLE ? "triangle" : "trapezoid");
        for (auto& v : ring) text << " (" << v.first << "," << v.second << ")";
        break;
      }
    }
    if (t.text.empty()) t.text = text.str();
  }

 private:
  // A square-ended path: its outline is the rectangle its width sweeps from
  // one extended end to the other (each end extended by half the width
  // unless it has a length of its own).  Slanted ones are exact only to the
  // rounding of their corners.
  void make_square_path(test_shape& t, int32_t cx, int32_t cy, int32_t len, int style, int32_t w) {
    int32_t dx = style == 1 ? 0 : len, dy = style == 0 ? 0 : (style == 1 ? len : (pick(0, 1) ? len : -len));
    if (pick(0, 1)) dx = -dx, dy = -dy;
    shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, cx, cy, cx + dx, cy + dy, w, 0, 1);
    s->setSquareAperture(true);
    double lead = w / 2.0, trail = w / 2.0;
    if (pick(0, 2) == 0) {
      const int32_t l = pick(1, 30), r = pick(1, 30);
      s->setStartExtension(l, false);
      s->setEndExtension(r, false);
      lead = l, trail = r;
    }
    s->updateBox();
    t.shapes.push_back(s);
    const double length = std::hypot(dx, dy), ux = dx / length, uy = dy / length, nx = -uy, ny = ux;
    const double h = w / 2.0;
    const double bx = cx - lead * ux, by = cy - lead * uy, fx = cx + dx + trail * ux, fy = cy + dy + trail * uy;
    t.geom = ring_polygon_exact({{bx + h * nx, by + h * ny},
                                 {fx + h * nx, fy + h * ny},
                                 {fx - h * nx, fy - h * ny},
                                 {bx - h * nx, by - h * ny}});
    t.radius = 0;
    if (dx != 0 && dy != 0) t.tolerance = 0.5;
    std::ostringstream text;
    text << "square path (" << cx << "," << cy << ")-(" << cx + dx << "," << cy + dy << ") w" << w << " ext " << lead
         << "/" << trail << " dir" << s->dir();
    t.text = text.str();
  }

  std::mt19937 rng_;
};

double oracle_distance(const test_shape& a, const test_shape& b) {
  double d = std::visit([](const auto& x, const auto& y) { return static_cast<double>(bg::distance(x, y)); }, a.geom,
                        b.geom);
  return std::max(0.0, d - a.radius - b.radius);
}

bool conflict(const test_shape& a, const test_shape& b, int32_t c) {
  for (shape_typ* x : a.shapes)
    for (shape_typ* y : b.shapes)
      if (shapes_within_clearance(x, y, c)) return true;
  return false;
}

// Tallies of shape pairs tried against the exact distance.
struct exact_tally {
  int tested = 0, failures = 0, positives = 0;
};

// One random pair of the two kinds at clearances just below, at and just
// above their exact distance.
void try_pair_against_exact_distance(maker& m, int ka, int kb, exact_tally& t) {
  test_shape a, b;
  m.make(a, ka, 1000, 1000);
  m.make(b, kb, 1000 + m.pick(-200, 200), 1000 + m.pick(-200, 200));
  double d = oracle_distance(a, b);
  bool curved = ka == K_ARC || kb == K_ARC;
  double tol = std::max({curved ? 1e-3 : 1e-9, a.tolerance, b.tolerance});
  long nearest = std::lround(d);
  long base = std::fabs(d - nearest) < 1e-9 ? nearest : static_cast<long>(std::ceil(d));
  for (long c = base - 1; c <= base + 1; ++c) {
    if (c < 0 || (c == 0 && d == 0)) continue;
    if (std::fabs(d - c) < tol && std::fabs(d - c) > 1e-9) continue;
    bool expect = d < c - 1e-9 || (d == 0);
    bool got = conflict(a, b, static_cast<int32_t>(c));
    if (got) ++t.positives;
    ++t.tested;
    if (got != expect && ++t.failures <= 12)
      ADD_FAILURE() << kind_names[ka] << " vs " << kind_names[kb] << ": " << a.text << " | " << b.text
                    << " | distance " << d << " clearance " << c << " expected " << expect;
  }
}

// Shapes of the one kind against every kind, both orders, through the box
// prefilter, as the maker is set: none may differ from the exact distance,
// and both answers must be well represented.
void expect_kind_matches_exact_distance(maker& m, int kind, int min_tested) {
  use_test_design();
  const int saved_mode = polygon_decomposition_mode;
  polygon_decomposition_mode = 2;
  exact_tally t;
  for (int k = 0; k < K_COUNT; ++k)
    for (int round = 0; round < 60; ++round) {
      try_pair_against_exact_distance(m, kind, k, t);
      try_pair_against_exact_distance(m, k, kind, t);
    }
  polygon_decomposition_mode = saved_mode;
  EXPECT_EQ(t.failures, 0) << "of " << t.tested;
  EXPECT_GT(t.tested, min_tested);
  EXPECT_GT(t.positives, t.tested / 4);
  EXPECT_LT(t.positives, t.tested * 3 / 4);
}

TEST(ShapePair, EveryPairOfKindsMatchesTheExactDistance) {
  use_test_design();
  int saved_mode = polygon_decomposition_mode;
  polygon_decomposition_mode = 2;
  maker m(99173);
  exact_tally t;
  for (int ka = 0; ka < K_COUNT; ++ka)
    for (int kb = 0; kb < K_COUNT; ++kb)
      for (int round = 0; round < 60; ++round) try_pair_against_exact_distance(m, ka, kb, t);
  polygon_decomposition_mode = saved_mode;
  const int tested = t.tested, failures = t.failures, positives = t.positives;
  EXPECT_EQ(failures, 0) << "of " << tested;
  EXPECT_GT(tested, 6000);
  // Both answers are well represented.
  EXPECT_GT(positives, tested / 4);
  EXPECT_LT(positives, tested * 3 / 4);
}

TEST(ShapePair, AnOddDiameterIsMeasuredToItsTrueRadius) {
  // A circle of odd diameter has its edge half a unit off the grid: a radius
  // rounded down passes every shape whose gap to it is half a unit short of
  // a whole clearance.  Against every kind, in both orders, through the box
  // prefilter.
  maker m(40127);
  m.odd_circles = true;
  expect_kind_matches_exact_distance(m, K_CIRCLE, 1800);
}

TEST(ShapePair, AnOddWidthIsMeasuredToItsTrueHalf) {
  // A path of odd width has its sides and round ends half a unit off the
  // grid: a half width rounded down passes every shape whose gap to it is
  // half a unit short of a whole clearance.  Against every kind, in both
  // orders, through the box prefilter; two odd paths against each other too.
  maker m(52019);
  m.odd_widths = true;
  m.odd_circles = true;
  expect_kind_matches_exact_distance(m, K_PATH, 1800);
}

TEST(ShapePair, ASquareEndedPathIsMeasuredToItsTrueOutline) {
  // A square-ended path of odd width has its sides, and its ends when they
  // are extended by half the width, half a unit off the grid: an outline
  // built from half the width rounded down passes a gap half a unit short
  // of the clearance, and a rectangle of its box (rounded up) finds one
  // that is not.  Level, upright and 45-degree paths, ends extended by
  // their own lengths too, against every kind in both orders.
  maker m(70411);
  m.odd_widths = true;
  m.odd_circles = true;
  m.square_ends = true;
  expect_kind_matches_exact_distance(m, K_PATH, 1500);
}

TEST(ShapePair, AnArcOfOddWidthIsMeasuredToItsTrueHalf) {
  // An arc of odd width reaches half a unit past the grid on both sides of
  // its curve; against every kind (odd paths and circles too), both orders.
  maker m(31337);
  m.odd_arcs = true;
  m.odd_widths = true;
  m.odd_circles = true;
  expect_kind_matches_exact_distance(m, K_ARC, 1500);
}

TEST(ShapePair, APolygonsBorderOfOddWidthIsMeasuredToItsTrueHalf) {
  // A border piece 5 wide (half 2.5) along (0, 0)-(100, 0); 10 is asked.
  // Each shape lies half a unit inside or outside the clearance from the
  // border's true edge: a box of half the width rounded down passed every
  // "short" pair over before the exact test could see it.
  use_test_design();
  PolygonPart* border = plain_border_edge(PATH, OBJ_WIRE, 0, 0, 100, 0, 1, 1, 5, true);
  EXPECT_EQ(border->ylo, -3);
  EXPECT_EQ(border->yhi, 3);
  EXPECT_EQ(border->xhi, 103);
  struct row {
    const char* what;
    shape_typ* other;
    bool conflict;
  } rows[] = {
      {"a disc above the side, half short", nullptr, true},
      {"a disc above the side, half clear", nullptr, false},
      {"a rectangle past the round end, half short", create_rect_shape(nullptr, OBJ_TERM, 112, -5, 130, 5, 1, 1), true},
      {"a rectangle past the round end, half clear", create_rect_shape(nullptr, OBJ_TERM, 113, -5, 130, 5, 1, 1), false},
      {"a level wire below, half short", create_path_shape(nullptr, OBJ_WIRE, 0, -16, 100, -16, 8, 0, 1), true},
      {"a level wire below, half clear", create_path_shape(nullptr, OBJ_WIRE, 0, -17, 100, -17, 8, 0, 1), false},
  };
  // Discs of diameter 10 at y = 17 (gap 9.5) and y = 18 (gap 10.5).
  for (int i = 0; i < 2; ++i) {
    const int32_t y = 17 + i;
    rows[i].other = new_shape(nullptr);
    set_shape_fields(rows[i].other, CIRCLE, nullptr, OBJ_TERM, 0, 50, y, 0, 0, 10, 45, y - 5, 55, y + 5, 1, 1);
  }
  for (const row& r : rows) {
    EXPECT_EQ(shapes_within_clearance(border, r.other, 10), r.conflict) << r.what;
    EXPECT_EQ(shapes_within_clearance(r.other, border, 10), r.conflict) << r.what << ", the other way";
    delete_shape(r.other);
  }
  delete_shape(border);
}

TEST(ShapePair, TableOfCornerCases) {
  use_test_design();
  shape_typ* c1 = new_shape(nullptr);
  shape_typ* c2 = new_shape(nullptr);
  set_shape_fields(c1, CIRCLE, nullptr, OBJ_TERM, 0, 0, 0, 0, 0, 20, -10, -10, 10, 10, 1, 1);
  // Centres 30 apart, radii 10 and 10: at C = 10 exactly apart.
  set_shape_fields(c2, CIRCLE, nullptr, OBJ_TERM, 0, 30, 0, 0, 0, 20, 20, -10, 40, 10, 1, 1);
  EXPECT_FALSE(shapes_within_clearance(c1, c2, 10));
  EXPECT_TRUE(shapes_within_clearance(c1, c2, 11));

  shape_typ* r1 = create_rect_shape(nullptr, OBJ_TERM, 0, 0, 10, 10, 1, 1);
  shape_typ* r2 = create_rect_shape(nullptr, OBJ_TERM, 13, 14, 20, 20, 1, 1);  // corner gap 3, 4
  EXPECT_FALSE(shapes_within_clearance(r1, r2, 5));
  EXPECT_TRUE(shapes_within_clearance(r1, r2, 6));
  check_types.route |= check_bit::kCornerCorner;
  EXPECT_TRUE(shapes_within_clearance(r1, r2, 5));
  check_types.route &= ~check_bit::kCornerCorner;

  // A disc diagonally off a vertical path's round end, inside the path's
  // box grown by C, is still clear of it.
  shape_typ* p = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 0, 100, 20, 0, 1);
  shape_typ* d = new_shape(nullptr);
  set_shape_fields(d, CIRCLE, nullptr, OBJ_TERM, 0, 25, 125, 0, 0, 10, 20, 120, 30, 130, 1, 1);
  EXPECT_FALSE(shapes_within_clearance(p, d, 15));  // 35.36 - 10 - 5 > 15
  EXPECT_TRUE(shapes_within_clearance(p, d, 21));

  // Crossing orthogonal paths touch at C = 0; collinear ones meeting end to
  // end touch unless strict.
  shape_typ* h = create_path_shape(nullptr, OBJ_WIRE, -50, 50, 50, 50, 0, 0, 1);
  shape_typ* v = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 0, 100, 0, 0, 1);
  EXPECT_TRUE(shapes_touch(h, v, false));
  shape_typ* v2 = create_path_shape(nullptr, OBJ_WIRE, 0, 100, 0, 200, 0, 0, 1);
  EXPECT_TRUE(shapes_touch(v, v2, false));
  EXPECT_FALSE(shapes_touch(v, v2, true));

  // An all-angle path through a rectangle with neither end inside it.
  shape_typ* aa = create_path_shape(nullptr, OBJ_WIRE, -20, -5, 30, 20, 0, 0, 1);
  EXPECT_EQ(aa->dir(), DIR_ALL_ANGLE);
  EXPECT_TRUE(shapes_touch(aa, r1, false));

  // Square-ended paths are compared as their outlines, ends extended by
  // half the width.
  shape_typ* sq = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 100, 0, 20, 0, 1);
  sq->setSquareAperture(true);
  sq->updateBox();
  shape_typ* beyond = create_rect_shape(nullptr, OBJ_TERM, 115, -5, 130, 5, 1, 1);
  EXPECT_FALSE(shapes_within_clearance(sq, beyond, 5));
  EXPECT_TRUE(shapes_within_clearance(sq, beyond, 6));
  shape_typ* diag = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 100, 100, 20, 0, 1);
  diag->setSquareAperture(true);
  diag->updateBox();
  // The outline's front side runs from (100, 114) to (114, 100), on
  // x + y = 214: the corner (111, 118) lies 15 / sqrt 2 = 10.6 from it.
  shape_typ* corner = create_rect_shape(nullptr, OBJ_TERM, 111, 118, 140, 140, 1, 1);
  EXPECT_FALSE(shapes_within_clearance(diag, corner, 10));
  EXPECT_TRUE(shapes_within_clearance(diag, corner, 11));
  delete_shape(sq), delete_shape(beyond), delete_shape(diag), delete_shape(corner);

  // A polygon border part answers conflict.
  PolygonPart* part = plain_border_edge(POLYGON, OBJ_TERM, 0, 0, 10, 0, 1, 1, 0, true);
  set_check_clearance(1);
  EXPECT_EQ(shape_pair_test(part, r1), 1);

  // Arcs: a rectangle in the hole and a small circle in the hole are clear;
  // the circle on the arc's line is not; concentric arcs apart.
  shape_typ* arc = create_path_shape(nullptr, OBJ_WIRE, 0, 100, 100, 0, 10, DIR_ARC_UR, 1);
  shape_typ* hole_rect = create_rect_shape(nullptr, OBJ_TERM, 10, 10, 40, 40, 1, 1);
  EXPECT_FALSE(shapes_within_clearance(hole_rect, arc, 5));
  shape_typ* small = new_shape(nullptr);
  set_shape_fields(small, CIRCLE, nullptr, OBJ_TERM, 0, 30, 30, 0, 0, 10, 25, 25, 35, 35, 1, 1);
  EXPECT_FALSE(shapes_within_clearance(small, arc, 5));
  small->setXYpt(70, 70);
  small->set(65, 65, 75, 75);
  EXPECT_TRUE(shapes_within_clearance(small, arc, 1));
  // Outside the quadrant only the arc's round ends count.
  small->setXYpt(-20, 90);
  small->set(-25, 85, -15, 95);
  EXPECT_FALSE(shapes_within_clearance(small, arc, 5));  // 22.4 - 5 - 5 > 5
  EXPECT_TRUE(shapes_within_clearance(small, arc, 13));
  shape_typ* inner = create_path_shape(nullptr, OBJ_WIRE, 0, 50, 50, 0, 10, DIR_ARC_UR, 1);
  EXPECT_FALSE(shapes_within_clearance(inner, arc, 30));
  EXPECT_TRUE(shapes_within_clearance(inner, arc, 41));
  shape_typ* other_quadrant = create_path_shape(nullptr, OBJ_WIRE, 0, -50, -50, 0, 10, DIR_ARC_LL, 1);
  EXPECT_FALSE(shapes_within_clearance(other_quadrant, arc, 30));

  for (shape_typ* s : {c1, c2, r1, r2, p, d, h, v, v2, aa, static_cast<shape_typ*>(part), arc, hole_rect, small, inner,
                       other_quadrant})
    delete_shape(s);
}


// Shapes without a direction: the contact stage does not treat them as
// parallel to vertical paths, and a path of no length keeps its disc.
TEST(ShapePair, ShapesWithoutDirection) {
  use_test_design();
  // The rectangle's right edge lies on the vertical path's centre line: the
  // two extents only touch, which is contact for shapes of different
  // direction classes.
  shape_typ* v = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 0, 100, 20, 0, 1);
  shape_typ* r = create_rect_shape(nullptr, OBJ_TERM, -20, 20, 0, 80, 1, 1);
  r->setDir(DIR_NONE);
  EXPECT_TRUE(shapes_touch(r, v, false));
  EXPECT_TRUE(shapes_touch(v, r, false));
  EXPECT_FALSE(shapes_touch(r, v, true));
  // A dot beside the middle of a long path: 25 between centres, 10 + 10 of
  // half widths, so 5 apart.
  shape_typ* h = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 100, 0, 20, 0, 1);
  shape_typ* dot = create_path_shape(nullptr, OBJ_WIRE, 50, 25, 50, 25, 20, 0, 1);
  dot->setDir(DIR_NONE);
  EXPECT_FALSE(shapes_within_clearance(dot, h, 5));
  EXPECT_TRUE(shapes_within_clearance(dot, h, 6));
  EXPECT_TRUE(shapes_within_clearance(h, dot, 6));
  // The same dot beside the middle of a long rectangle.
  shape_typ* bar = create_rect_shape(nullptr, OBJ_TERM, 0, -10, 100, 10, 1, 1);
  EXPECT_FALSE(shapes_within_clearance(dot, bar, 5));
  EXPECT_TRUE(shapes_within_clearance(dot, bar, 6));
  // A round pad drawn as a path of no length, given a vertical direction,
  // beside an all-angle wire whose centre line crosses the corner of the
  // pad's box: 11686.9 between the centre and the line, 8636 + 1250 of half
  // widths, so 1800.9 apart (the board this came from asked 1300).
  shape_typ* pad = create_path_shape(nullptr, OBJ_TERM, 0, 0, 0, 0, 17272, DIR_N, 1);
  shape_typ* slant = create_path_shape(nullptr, OBJ_WIRE, -5220, -11307, -14210, -2318, 2500, 0, 1);
  ASSERT_EQ(slant->dir(), DIR_ALL_ANGLE);
  for (auto [a, b] : {std::pair{pad, slant}, {slant, pad}}) {
    EXPECT_FALSE(shapes_touch(a, b, false));
    EXPECT_FALSE(shapes_within_clearance(a, b, 1300));
    EXPECT_FALSE(shapes_within_clearance(a, b, 1790));
    EXPECT_TRUE(shapes_within_clearance(a, b, 1810));
  }
  for (shape_typ* s : {v, r, h, dot, bar, pad, slant}) delete_shape(s);
}

}  // namespace
