/*
 * Checks how polygon borders, circles and rectangles are broken into simpler pieces, how
 * trapezoids are encoded, turned and split, and how windows are cut out of shapes. A typical test
 * builds a border chain from a ring of corners, hands it to a decomposition call, and judges the
 * returned chain by area, by sampled points or by exact boxes. Borders and pieces are separate
 * chains, and the test deletes both. The decomposition mode and the simplify flag are globals, so
 * tests that change them hold a mode_guard. Tests that decompose call use_test_design first.
 * Random cases use fixed seeds, so a failing round can be run again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "database/units.h"
#include "geometry/box.h"
#include "geometry/edges.h"
#include "geometry/path_outlines.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "geometry/trapezoid.h"
#include "database/zones/zone.h"
#include "geometry2_support.h"
#include "database/interactive/polygon.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "database/session/switches.h"
#include "support/capture.h"
#include "test_design.h"

namespace {

// A chain of POLYGON border parts (no polygon record) around the ring.
shape_typ* border_chain(const ring_points& ring, int32_t width = 0) {
  // The caller owns the returned chain. An empty ring gives a null head.
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (size_t i = 0; i < ring.size(); ++i) {
    // The modulo joins the last corner back to the first, so a ring must not repeat its first
    // corner. Two corners give two edges, there and back along the same segment.
    auto a = ring[i], b = ring[(i + 1) % ring.size()];
    // The last argument marks the first edge as the start of the polygon.
    PolygonPart* e = plain_border_edge(POLYGON, OBJ_TERM, a.first, a.second, b.first, b.second, 1, 1, width, i == 0);
    if (tail) tail->next = e;
    else head = e;
    tail = e;
  }
  return head;
}

// Sets the global decomposition mode for one scope and puts the old one back, even when an ASSERT
// leaves the test early. It also saves the simplify flag, which the constructor leaves alone, so
// that a test may assign that flag directly.
struct mode_guard {
  int saved = polygon_decomposition_mode;
  bool simple = startup.simplify_polygons;
  explicit mode_guard(int mode) { polygon_decomposition_mode = mode; }
  ~mode_guard() { polygon_decomposition_mode = saved, startup.simplify_polygons = simple; }
};

// Collects the chain's pointers for counting and indexing. The vector owns nothing, and its
// pointers go stale once the chain is deleted.
std::vector<shape_typ*> list_of(shape_typ* chain) {
  std::vector<shape_typ*> v;
  for (shape_typ* s = chain; s; s = s->next) v.push_back(s);
  return v;
}

// The outline of a piece: a rectangle's box, a triangle's or trapezoid's
// corners P1, P2, P4, P3.
ring_points piece_ring(const shape_typ* s) {
  // triangle_vertices gives the ends of one parallel side as p[0], p[1] and of the other as p[2],
  // p[3], both running the same way. Swapping the last two makes a walk round the outline: (0,0),
  // (0,100), (100,80), (100,20) and not a path that crosses itself.
  if (s->shapeKind() == RECTANGLE) return {{s->xlo, s->ylo}, {s->xhi, s->ylo}, {s->xhi, s->yhi}, {s->xlo, s->yhi}};
  corner_point p[4];
  triangle_vertices(s, p[0], p[1], p[2], p[3]);
  return {{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[3].x, p[3].y}, {p[2].x, p[2].y}};
}

// The ring may run either way round, which decides the sign of twice_area, hence the absolute
// value. The trapezoid with sides 100 and 60 at distance 100 gives 16000 / 2 = 8000.
double piece_area(const shape_typ* s) { return std::fabs(static_cast<double>(twice_area(piece_ring(s)))) / 2; }

// A rectangular outline must give the same single piece in all three modes, and the call must
// report it as simplified.
TEST(Decomposition, RectanglePolygonIsOneSimplifiedRectangle) {
  use_test_design();
  for (int mode : {0, 1, 2}) {
    mode_guard g(mode);
    shape_typ* border = border_chain({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    shape_typ* pieces = nullptr;
    bool simplified = false;
    decompose_polygon_parts(border, &pieces, &simplified);
    auto v = list_of(pieces);
    ASSERT_EQ(v.size(), 1u) << mode;
    EXPECT_EQ(v[0]->shapeKind(), RECTANGLE);
    EXPECT_TRUE(v[0]->sameBox(box_typ(0, 0, 100, 50)));
    EXPECT_TRUE(simplified) << mode;
    delete_shape_chain(pieces, false);
    delete_shape_chain(border, false);
  }
}

TEST(Decomposition, LShapeGivesTwoRectanglesCutAcross) {
  use_test_design();
  mode_guard g(1);
  // Both scans cut the L once, 10 long: the second scan's (horizontal) cut
  // wins the tie.
  shape_typ* border = border_chain({{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}});
  shape_typ* pieces = nullptr;
  // Starts as true so that the check for false proves the call writes the flag.
  bool simplified = true;
  decompose_polygon_parts(border, &pieces, &simplified);
  auto v = list_of(pieces);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_FALSE(simplified);
  std::vector<box_typ> boxes;
  // Copies of the boxes are sorted, so the test does not depend on the order of the pieces in the
  // chain. The two expected boxes add up to 400 + 300 = 700, the area of the L.
  for (auto* s : v) boxes.push_back(*s);
  std::sort(boxes.begin(), boxes.end(), [](const box_typ& a, const box_typ& b) { return a.ylo < b.ylo; });
  EXPECT_TRUE(boxes[0].sameBox(box_typ(0, 0, 40, 10)));
  EXPECT_TRUE(boxes[1].sameBox(box_typ(0, 10, 10, 40)));
  delete_shape_chain(pieces, false);
  delete_shape_chain(border, false);
}

// The outline has its parallel sides at x = 0 and x = 100, so it stays one piece. Upright parallel
// sides go with direction N or S, level ones with E or W, and a quarter turn must move the shape
// from one pair to the other.
TEST(Decomposition, TrapezoidPolygonAndItsQuarterTurn) {
  use_test_design();
  mode_guard g(2);
  shape_typ* border = border_chain({{0, 0}, {100, 20}, {100, 80}, {0, 100}});
  shape_typ* pieces = nullptr;
  bool simplified = false;
  decompose_polygon_parts(border, &pieces, &simplified);
  auto v = list_of(pieces);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]->shapeKind(), TRAPEZOID);
  EXPECT_TRUE(v[0]->dir() == DIR_N || v[0]->dir() == DIR_S);
  corner_point p[4];
  triangle_vertices(v[0], p[0], p[1], p[2], p[3]);
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[0].y, 0);
  EXPECT_EQ(p[1].x, 0);
  EXPECT_EQ(p[1].y, 100);
  EXPECT_EQ(p[2].x, 100);
  EXPECT_EQ(p[2].y, 20);
  EXPECT_EQ(p[3].x, 100);
  EXPECT_EQ(p[3].y, 80);
  shape_typ* out = nullptr;
  rotate_trapezoid_shape(v[0], 0, 0, 90, 0, &out);
  // The turn works in place and returns the same object, so pieces still heads the chain and the
  // delete at the end frees it.
  ASSERT_EQ(out, v[0]);
  EXPECT_TRUE(v[0]->dir() == DIR_E || v[0]->dir() == DIR_W);
  // Corners are read with the smaller coordinate first on each parallel side. (0, 100) turns to
  // (-100, 0) and (0, 0) stays, so the former second corner now comes first.
  triangle_vertices(v[0], p[0], p[1], p[2], p[3]);
  // (x, y) turned to (-y, x): bottom side from (-100, 0) to (0, 0), top
  // side from (-80, 100) to (-20, 100).
  EXPECT_EQ(p[0].x, -100);
  EXPECT_EQ(p[0].y, 0);
  EXPECT_EQ(p[1].x, 0);
  EXPECT_EQ(p[1].y, 0);
  EXPECT_EQ(p[2].x, -80);
  EXPECT_EQ(p[2].y, 100);
  EXPECT_EQ(p[3].x, -20);
  EXPECT_EQ(p[3].y, 100);
  delete_shape_chain(pieces, false);
  delete_shape_chain(border, false);
}

// Builds random trapezoids and triangles, reads their corners back, encodes those into a fresh
// shape and expects equal fields. Then it splits the shape into a rectangle and two right
// triangles and compares areas.
TEST(Decomposition, EncodingRoundTripAndSplit) {
  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    auto r = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    bool vertical = r(0, 1) == 1;
    // b is at least a + 1, so the two parallel sides never fall on the same line.
    int32_t a = r(-50, 50), b = a + r(1, 80);
    int32_t l1 = r(-50, 50), l2 = l1 + r(0, 60), h1 = r(-50, 50), h2 = h1 + r(0, 60);
    // Either side may shrink to a point, which makes a triangle. If both did, the shape would be a
    // bare segment without area, so the second side is opened to a length of 5.
    if (l1 == l2 && h1 == h2) h2 += 5;
    corner_point p1, p2, p3, p4;
    if (vertical) p1 = {a, l1}, p2 = {a, l2}, p3 = {b, h1}, p4 = {b, h2};
    else p1 = {l1, a}, p2 = {l2, a}, p3 = {h1, b}, p4 = {h2, b};
    shape_typ* s = make_trapezoid_shape(nullptr, OBJ_TERM, p1, p2, p3, p4, 1, 1, false);
    ASSERT_NE(s, nullptr);
    corner_point q[4];
    triangle_vertices(s, q[0], q[1], q[2], q[3]);
    shape_typ copy;
    // The corners passed to encode_trapezoid do not include the direction, so the copy is given
    // the source's direction first.
    copy.setDir(s->dir());
    encode_trapezoid(&copy, q[0], q[1], q[2], q[3], vertical);
    EXPECT_TRUE(copy.sameBox(*s));
    EXPECT_EQ(copy.xpt, s->xpt);
  EXPECT_EQ(copy.ypt, s->ypt);
    EXPECT_EQ(copy.xsize, s->xsize);
  EXPECT_EQ(copy.ysize, s->ysize);
    EXPECT_EQ(copy.twoBitField(), s->twoBitField());
    // The split pieces cover the shape's area exactly.
    shape_typ rect, t1, t2;
    if (!split_trapezoid(s, rect, t1, t2)) {
      // Only a shape whose parallel sides' spans do not overlap (the first
      // point beyond the size point) has no rectangle-and-right-triangles
      // split; the overlap tests then take its whole outline.
      if (vertical) {
        EXPECT_GT(s->ypt, s->ysize);
      } else {
        EXPECT_GT(s->xpt, s->xsize);
      }
      // The shape is freed here as well, because continue skips the delete at the end of the loop.
      delete_shape(s);
      continue;
    }
    // split_trapezoid fills three shapes provided by the caller and marks those it has no use for
    // as deleted; these must not be counted.
    double area = 0;
    for (shape_typ* piece : {&rect, &t1, &t2})
      if (!piece->isDeleted()) area += piece_area(piece);
    EXPECT_DOUBLE_EQ(area, piece_area(s)) << i;
    // A triangle without a right angle splits into two right triangles, which leaves nothing for
    // the rectangle.
    if (s->shapeKind() == TRIANGLE && !is_right_triangle(s)) {
      EXPECT_TRUE(rect.isDeleted());
    }
    for (shape_typ* piece : {&t1, &t2})
      if (!piece->isDeleted()) {
        EXPECT_TRUE(is_right_triangle(piece));
      }
    delete_shape(s);
  }
}

// Random polygons with 45-degree edges and holes: the pieces tile the
// polygon minus its windows exactly.
TEST(Decomposition, PiecesTileRandomPolygonsWithHoles) {
  use_test_design();
  mode_guard g(2);
  std::mt19937 rng(424242);
  int with_holes = 0;
  for (int round = 0; round < 25; ++round) {
    // The size argument is an even number from 60 to 178.
    test_polygon p = random_polygon(rng, 0, 0, 2 * (30 + static_cast<int32_t>(rng() % 60)), 3);
    with_holes += p.holes.empty() ? 0 : 1;
    polygon_typ* poly = make_polygon_record(p, 1);
    shape_typ* pieces = nullptr;
    bool simplified = false;
    decompose_polygon_parts(poly->_firstBorder, &pieces, &simplified);
    ASSERT_NE(pieces, nullptr);
    double area = 0;
    int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
    for (auto& v : p.outer) xlo = std::min(xlo, v.first), xhi = std::max(xhi, v.first), ylo = std::min(ylo, v.second), yhi = std::max(yhi, v.second);
    int32_t w = xhi - xlo, h = yhi - ylo;
    // One counter for each unit cell of the polygon's bounding box, stored row by row: cell (x, y)
    // is at (y - ylo) * w + (x - xlo), with the high edges excluded.
    std::vector<int> count(static_cast<size_t>(w) * h);
    for (shape_typ* s = pieces; s; s = s->next) {
      area += piece_area(s);
      ring_points r = piece_ring(s);
      // The piece's box is clipped to the polygon's, which keeps the index within the counter
      // array even if a piece were to reach outside. Such a piece would still show up in the area
      // sum.
      for (int32_t x = std::max(xlo, s->xlo); x < std::min(xhi, s->xhi); ++x)
        for (int32_t y = std::max(ylo, s->ylo); y < std::min(yhi, s->yhi); ++y) {
          ring_points rr = r;
          // Pieces come in either direction of travel, so the ring is reversed where needed to
          // give sample_in_ring a positive area.
          if (twice_area(rr) < 0) std::reverse(rr.begin(), rr.end());
          if (sample_in_ring(rr, x, y)) ++count[static_cast<size_t>(y - ylo) * w + (x - xlo)];
        }
    }
    // The outer ring is taken to have positive area, while holes may run either way and so go
    // through fabs.
    double expected = twice_area(p.outer) / 2.0;
    for (auto& hole : p.holes) expected -= std::fabs(static_cast<double>(twice_area(hole))) / 2;
    EXPECT_DOUBLE_EQ(area, expected) << "round " << round;
    // The area alone could match if an overlap made up for a gap of equal size. The counters tell
    // them apart: a cell inside must be covered exactly once, a cell outside or in a hole not at
    // all.
    int bad = 0;
    for (int32_t x = xlo; x < xhi; ++x)
      for (int32_t y = ylo; y < yhi; ++y)
        if (count[static_cast<size_t>(y - ylo) * w + (x - xlo)] != (sample_in_polygon(p, x, y) ? 1 : 0)) ++bad;
    EXPECT_EQ(bad, 0) << "round " << round;
    delete_shape_chain(pieces, false);
    delete_polygon(poly);
  }
  // Makes sure the rounds really exercised holes: more than 10 of the 25 polygons must have had
  // one.
  EXPECT_GT(with_holes, 10);
}

// The legs are 3000 long and the slabs 300 high, which gives 10 rectangles whether they are fitted
// inside the triangle or drawn around it.
TEST(Decomposition, SlabDecompositionOfARightTriangle) {
  use_test_design();
  mode_guard g(0);
  const int32_t s = 300;  // the step: half the border width
  for (int mode : {0, kDecomposeInner}) {
    set_decompose_inner(mode != 0);
    shape_typ* border = border_chain({{0, 0}, {10 * s, 0}, {0, 10 * s}}, 2 * s);
    shape_typ* pieces = nullptr;
    decompose_shape(border, &pieces, mode, false);
    auto v = list_of(pieces);
    ASSERT_EQ(v.size(), 10u);
    // For the slab from y = 0 to 300 the hypotenuse x + y = 3000 allows an inner rectangle to
    // reach x = 2700 at most, while an outer one must reach at least x = 3000.
    for (auto* r : v) {
      EXPECT_EQ(r->shapeKind(), RECTANGLE);
      EXPECT_EQ(r->yhi - r->ylo, s);
      // Inner: the upper right corner lies inside the triangle; outer: the
      // lower right corner lies on or beyond the hypotenuse.
      if (mode) {
        EXPECT_LE(r->xhi + r->yhi, 10 * s);
      } else {
        EXPECT_GE(r->xhi + r->ylo, 10 * s);
      }
    }
    delete_shape_chain(pieces, false);
    delete_shape_chain(border, false);
  }
}

// Distance from the point to the ring's edges.
double distance_to_ring(const ring_points& ring, double x, double y) {
  // The nearest edge wins. A ring without points would leave the distance infinite.
  double best = INFINITY;
  for (size_t i = 0; i < ring.size(); ++i) {
    const double ax = ring[i].first, ay = ring[i].second;
    const double bx = ring[(i + 1) % ring.size()].first, by = ring[(i + 1) % ring.size()].second;
    const double ex = bx - ax, ey = by - ay, length2 = ex * ex + ey * ey;
    // u is the foot of the perpendicular as a fraction of the edge, held between 0 and 1 so that
    // points past an end measure to that end. For the edge (0,0)-(10,0) and the point (14,3), 1.4
    // becomes 1 and the distance is hypot(4,3) = 5. An edge of no length counts as its start
    // point.
    const double u = length2 > 0 ? std::clamp(((x - ax) * ex + (y - ay) * ey) / length2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - (ax + u * ex), y - (ay + u * ey)));
  }
  return best;
}

// Covering pieces hold every point of the copper (the polygon and the rim
// its edges are drawn with) and reach past it no farther than their step,
// and the square rim at a corner: in the slab and the trapezoid
// decompositions alike.
TEST(Decomposition, CoveringPiecesHoldThePolygonAndItsRim) {
  use_test_design();
  struct polygon_case {
    const char* name;
    ring_points ring;
  };
  const polygon_case cases[] = {
      {"taper", {{-750, -1250}, {750, -750}, {750, 750}, {-750, 1250}}},
      {"thin triangle", {{0, 0}, {3000, 0}, {0, 400}}},
      {"chamfered square", {{-200, -250}, {200, -250}, {250, -200}, {250, 200}, {200, 250}, {-200, 250}, {-250, 200}, {-250, -200}}},
      {"L", {{0, 0}, {1000, 0}, {1000, 300}, {300, 300}, {300, 1000}, {0, 1000}}},
  };
  for (int mode : {0, 1}) {
    mode_guard g(mode);
    for (const polygon_case& c : cases) {
      for (int32_t width : {0, 100}) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode) + " width " + std::to_string(width));
        shape_typ* border = border_chain(c.ring, width);
        // Taken from the border as built, before decompose_shape gets to change the chain. A
        // quarter of the step is the allowed overshoot, and never less than one unit.
        const int32_t reach = std::max(decompose_step(border) / 4, 1);
        shape_typ* pieces = nullptr;
        decompose_shape(border, &pieces, kDecomposeCover, false);
        ASSERT_NE(pieces, nullptr);
        const double rim = width / 2;
        for (const shape_typ* p = pieces; p; p = p->next) {
          // Covering pieces are plain rectangles in both modes, even for slanted outlines, which
          // is why the point test further down can compare against boxes.
          ASSERT_EQ(p->shapeKind(), RECTANGLE);
          for (const auto& [x, y] : piece_ring(p)) {
            // A corner inside the ring has no overshoot. One outside may lie as far off as the
            // reach plus the diagonal of the square rim, 50 * 1.414 = 70.7 for width 100, with one
            // unit to spare.
            const double off = sample_in_ring(c.ring, x, y) ? 0 : distance_to_ring(c.ring, x, y);
            EXPECT_LE(off, reach + rim * std::sqrt(2.0) + 1) << x << "," << y;
          }
        }
        int32_t lx = INT32_MAX, ly = INT32_MAX, hx = INT32_MIN, hy = INT32_MIN;
        for (const auto& [x, y] : c.ring) lx = std::min(lx, x), ly = std::min(ly, y), hx = std::max(hx, x), hy = std::max(hy, y);
        // About 60 samples along each axis, 25 and 41 units apart for the taper. The lower bound
        // of 1 keeps the loops advancing on a very small outline.
        const int32_t dx = std::max((hx - lx) / 60, 1), dy = std::max((hy - ly) / 60, 1);
        // The grid starts a full width outside the outline, twice as far as the rim reaches, so
        // samples on the rim are included on all sides.
        for (int32_t x = lx - width; x <= hx + width; x += dx)
          for (int32_t y = ly - width; y <= hy + width; y += dy) {
            // Points that are neither inside nor within the rim carry no copper and need no cover.
            // With width 0 a point exactly on the outline still has to be held.
            if (!sample_in_ring(c.ring, x, y) && distance_to_ring(c.ring, x, y) > rim) continue;
            bool held = false;
            for (const shape_typ* p = pieces; p && !held; p = p->next)
              held = p->xlo <= x && x <= p->xhi && p->ylo <= y && y <= p->yhi;
            EXPECT_TRUE(held) << x << "," << y;
          }
        delete_shape_chain(pieces, false);
        delete_shape_chain(border, false);
      }
    }
  }
}

TEST(Decomposition, SlabShortCutsAndSimplification) {
  use_test_design();
  mode_guard g(0);
  // ring, width and simple are the input of a case; pieces and simplified are what must come out.
  struct row {
    ring_points ring;
    int32_t width;
    bool simple;
    size_t pieces;
    bool simplified;
  } rows[] = {
      {{{0, 0}, {4000, 0}, {4000, 1000}, {1000, 1000}, {1000, 4000}, {0, 4000}}, 0, false, 2, false},  // L
      {{{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}}, 40, false, 1, false},   // width: no short-cut with 4 edges
      {{{0, 0}, {4000, 0}}, 40, false, 1, true},                             // two edges: short-cut
      {{{0, 0}, {400, 0}, {400, 100}, {100, 100}, {100, 400}, {0, 400}}, 0, true, 1, true},  // -simple, small
  };
  for (auto& r : rows) {
    // Assigned directly; the mode_guard above restores the flag when the test ends. With it set,
    // the small L becomes a single piece, while the L ten times its size, run with the flag off,
    // gives two.
    startup.simplify_polygons = r.simple;
    shape_typ* border = border_chain(r.ring, r.width);
    shape_typ* pieces = nullptr;
    bool simplified = decompose_shape(border, &pieces, 0, false);
    EXPECT_EQ(list_of(pieces).size(), r.pieces);
    EXPECT_EQ(simplified, r.simplified);
    // The two edges run along the same segment from (0,0) to (4000,0), so the piece is that
    // segment grown by half the width, 20, on all sides.
    if (r.simplified && r.width == 40) {
      EXPECT_TRUE(pieces->sameBox(box_typ(-20, -20, 4020, 20)));
    }
    // The border became PATH edges marked as a polygon border.
    EXPECT_EQ(border->shapeKind(), PATH);
    EXPECT_TRUE(border->polygonShape() && border->polygonStart());
    // A zero-width border edge cannot be connected to; the area pieces of
    // a pad must stay connectable, or the router can never reach the pad.
    EXPECT_EQ(border->connect(), r.width <= 1);
    // connect() returning true stands for a shape that may not be connected to, as on the thin
    // border edges above, so the area pieces must return false.
    for (const shape_typ* p : list_of(pieces)) {
      if (p->shapeKind() == PATH) continue;
      EXPECT_FALSE(p->connect()) << "piece " << p->xlo << "," << p->ylo;
    }
    delete_shape_chain(pieces, false);
    delete_shape_chain(border, false);
  }
}

TEST(Decomposition, SlabsLeaveTheGapBetweenTwoBottomEdges) {
  use_test_design();
  mode_guard g(0);
  // An arch: two legs stand on y = 0 with a gap between them.  No slab may
  // fill the gap under the arch, in either mode.
  for (int mode : {0, kDecomposeInner}) {
    shape_typ* border = border_chain({{0, 0}, {2000, 0}, {2000, 5000}, {8000, 5000}, {8000, 0}, {10000, 0},
                                      {10000, 10000}, {0, 10000}});
    shape_typ* pieces = nullptr;
    decompose_shape(border, &pieces, mode, false);
    // The full square minus the gap of 6000 by 5000 leaves 70e6.
    double area = 0;
    for (shape_typ* r = pieces; r; r = r->next) {
      // Pieces that end at or below y = 5000 must keep to one leg. A piece reaching higher passes
      // this check, but if it also dipped into the gap it would push the area over the expected
      // value.
      EXPECT_TRUE(r->yhi <= 5000 ? (r->xhi <= 2000 || r->xlo >= 8000) : true)
          << r->xlo << " " << r->ylo << " " << r->xhi << " " << r->yhi;
      area += static_cast<double>(r->xhi - r->xlo) * (r->yhi - r->ylo);
    }
    EXPECT_DOUBLE_EQ(area, 100e6 - 30e6);
    delete_shape_chain(pieces, false);
    delete_shape_chain(border, false);
  }
}

TEST(Decomposition, CrossingBorderFallsBackToSlabs) {
  use_test_design();
  mode_guard g(2);
  bool saved = trace_output_on;
  // The message looked for below is trace output, so tracing is switched on for the call and put
  // back before the checks.
  trace_output_on = true;
  output_capture cap;
  // A bow tie: its edges cross, so the trapezoid decomposition refuses it
  // and the slab decomposition still covers it.
  shape_typ* border = border_chain({{0, 0}, {1000, 1000}, {1000, 0}, {500, -200}, {0, 1000}});
  shape_typ* pieces = nullptr;
  // The simplified flag is optional, so null is passed.
  decompose_polygon_parts(border, &pieces, nullptr);
  trace_output_on = saved;
  EXPECT_NE(cap.out().find("## Invalid input polygon data"), std::string::npos);
  EXPECT_NE(pieces, nullptr);
  delete_shape_chain(pieces, false);
  delete_shape_chain(border, false);
}

// Unlike a polygon, the circle is decomposed straight from its own shape record. The test samples
// random points of the disc and expects each to lie in at least one rectangle.
TEST(Decomposition, CircleRectanglesCoverTheCircle) {
  use_test_design();
  shape_typ* c = new_shape(nullptr);
  const int32_t d = 2 * pseudo_inch;
  set_shape_fields(c, CIRCLE, nullptr, OBJ_KEEPOUT, 0, 1000, 2000, 0, 0, d, 1000 - d / 2, 2000 - d / 2, 1000 + d / 2,
                   2000 + d / 2, 2, 2);
  shape_typ* pieces = nullptr;
  decompose_shape(c, &pieces, 0, false);
  auto v = list_of(pieces);
  ASSERT_GT(v.size(), 2u);
  EXPECT_EQ(v.front()->xhi - v.front()->xlo, d);  // the first spans the diameter
  EXPECT_EQ(v.back()->yhi - v.back()->ylo, d);    // the last is the full height
  std::mt19937 rng(3);
  for (int i = 0; i < 2000; ++i) {
    double a = std::uniform_real_distribution<double>(0, 6.283185307179586)(rng);
    // The square root spreads the points evenly over the disc instead of crowding them at the
    // centre. The limit of 0.98 keeps them within about 0.99 of the radius, just short of the rim.
    double rr = std::sqrt(std::uniform_real_distribution<double>(0, 0.98)(rng)) * d / 2;
    int32_t x = static_cast<int32_t>(1000 + rr * std::cos(a)), y = static_cast<int32_t>(2000 + rr * std::sin(a));
    bool covered = false;
    for (auto* r : v) covered = covered || r->contains(x, y);
    EXPECT_TRUE(covered) << x << " " << y;
    // One miss is enough to fail, so the loop stops before it fills the log.
    if (!covered) break;
  }
  for (auto* r : v) EXPECT_EQ(r->zlo, 2);
  EXPECT_TRUE(c->fixed());
  delete_shape_chain(pieces, false);
  // The circle is not part of the pieces and is deleted separately.
  delete_shape(c);
}

TEST(Decomposition, WindowsCutOutOfRectangles) {
  auto rect = [](int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    shape_typ* r = new_shape(nullptr);
    set_shape_fields(r, RECTANGLE, nullptr, OBJ_KEEPOUT, DIR_N, 0, 0, 0, 0, 0, xlo, ylo, xhi, yhi, 1, 1);
    r->setCentreFromBox();
    return r;
  };
  shape_typ* out = nullptr;
  // The return value tells whether the window met the rectangle. Here it covers the rectangle
  // entirely, so the answer is true and no piece remains.
  EXPECT_TRUE(cut_rect_by_window(0, 0, 100, 100, rect(10, 10, 20, 20), &out));
  EXPECT_EQ(out, nullptr);
  shape_typ* r = rect(0, 0, 100, 100);
  // On true the rectangle is used up and its remains are on the out list, so r is not deleted
  // here. On false, as with apart below, it still belongs to the caller.
  EXPECT_TRUE(cut_rect_by_window(40, 40, 60, 60, r, &out));
  auto v = list_of(out);
  EXPECT_EQ(v.size(), 4u);
  double area = 0;
  for (auto* s : v) area += static_cast<double>(s->xhi - s->xlo) * (s->yhi - s->ylo);
  // An exact 9600 shows that the four pieces neither overlap nor leave a gap at the window's edge.
  EXPECT_DOUBLE_EQ(area, 100 * 100 - 20 * 20);
  delete_shape_chain(out, false);
  shape_typ* apart = rect(0, 0, 10, 10);
  EXPECT_FALSE(cut_rect_by_window(50, 50, 60, 60, apart, &out));
  delete_shape(apart);

  // The list version takes its windows as shapes and keeps the pieces one unit away, unlike the
  // direct cut above, whose pieces touch the window. The window stays with the caller.
  shape_typ* window = rect(40, 40, 60, 60);
  window->setShapeKind(RECTANGLE);
  shape_typ* list = nullptr;
  cut_windows_from_rects(&list, rect(0, 0, 100, 100), window, 0);
  v = list_of(list);
  EXPECT_EQ(v.size(), 4u);
  for (auto* s : v) {
    // One unit of distance from the window on the cut side.
    bool clear = s->xhi <= 39 || s->xlo >= 61 || s->yhi <= 39 || s->ylo >= 61;
    EXPECT_TRUE(clear) << s->xlo << " " << s->ylo << " " << s->xhi << " " << s->yhi;
  }
  delete_shape_chain(list, false);
  delete_shape(window);
}

// What a shape of a keepout bars at a point: a round path its centre line
// grown by half its width, a square one its outline, a circle its disc.
bool bars(const shape_typ* s, double x, double y) {
  if (s->shapeKind() == RECTANGLE) return s->contains(static_cast<int32_t>(x), static_cast<int32_t>(y));
  if (s->shapeKind() == CIRCLE) return std::hypot(x - s->xpt, y - s->ypt) <= s->diameter / 2.0;
  // A path keeps its start in xpt, ypt and its far end in xsize, ysize, while diameter holds its
  // width.
  const double ax = s->xpt, ay = s->ypt, dx = s->xsize - ax, dy = s->ysize - ay;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0;
  if (!s->squareAperture()) return std::hypot(x - ax - t * dx, y - ay - t * dy) <= s->diameter / 2.0;
  // Square: within half the width of the line, and of the segment grown by
  // half the width along it.
  const double len = std::sqrt(len2), along = ((x - ax) * dx + (y - ay) * dy) / len;
  const double across = std::fabs((x - ax) * dy - (y - ay) * dx) / len;
  return across <= s->diameter / 2.0 && along >= -s->diameter / 2.0 && along <= len + s->diameter / 2.0;
}

// Cuts a window out of a circle or a path and compares, point by point, what was barred before
// with what is barred after. Both the keepout form, which keeps off the window, and the copper
// form, which meets its edge, are run.
TEST(Decomposition, SubtractShapesOpensWindowsInCirclesAndPaths) {
  use_test_design();
  struct segment {
    int32_t x1, y1, x2, y2;
  };
  struct subtract_case {
    const char* name;
    int32_t circle;                 // a circle's diameter at (0, 0), or 0 for the path
    std::vector<segment> path;      // width 400
    bool square;
    box_typ window;
    bool stays_whole;               // no window meets it: given back as it was
    bool copper = false;            // pieces abut the window, as copper's do
  };
  const std::vector<subtract_case> cases = {
      {"small circle", 2000, {}, false, {-1200, -200, 1200, 200}, false},
      {"small circle, window off it", 2000, {}, false, {3000, 3000, 4000, 4000}, true},
      {"round path across the window", 0, {{-3000, 0, 3000, 0}}, false, {-300, -1000, 300, 1000}, false},
      {"round path, window at its turn", 0, {{-3000, 0, 0, 0}, {0, 0, 0, 3000}}, false, {-300, -300, 300, 300}, false},
      {"round path, window on its second segment", 0, {{-3000, 0, 0, 0}, {0, 0, 0, 3000}, {0, 3000, 3000, 3000}},
       false, {-1000, 1200, 1000, 1600}, false},
      {"slanted round path", 0, {{-2000, -2000, 2000, 2000}}, false, {-300, -300, 300, 300}, false},
      {"square path", 0, {{-3000, 0, 3000, 0}}, true, {-300, -1000, 300, 1000}, false},
      {"path, window off it", 0, {{-3000, 0, 3000, 0}}, false, {-300, 1000, 300, 2000}, true},
      {"copper small circle", 2000, {}, false, {-1200, -200, 1200, 200}, false, true},
      {"copper round path across the window", 0, {{-3000, 0, 3000, 0}}, false, {-300, -1000, 300, 1000}, false, true},
      {"copper round path, window at its turn", 0, {{-3000, 0, 0, 0}, {0, 0, 0, 3000}}, false, {-300, -300, 300, 300},
       false, true},
      {"copper path, window off it", 0, {{-3000, 0, 3000, 0}}, false, {-300, 1000, 300, 2000}, true, true},
  };
  for (const subtract_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<shape_typ*> given;  // copies of the shapes as given
    shape_typ* shapes = nullptr;
    // link points at the place where the next shape has to be hung, so segments are appended in
    // the order given.
    shape_typ** link = &shapes;
    if (c.circle) {
      shape_typ* s = new_shape(nullptr);
      const int32_t half = circle_box_reach(c.circle);
      set_shape_fields(s, CIRCLE, nullptr, OBJ_KEEPOUT, DIR_N, 0, 0, 0, 0, c.circle, -half, -half, half, half, 1, 1);
      *link = s;
    }
    for (const segment& g : c.path) {
      shape_typ* s = new_shape(nullptr);
      set_shape_fields(s, PATH, nullptr, OBJ_KEEPOUT, 0, g.x1, g.y1, g.x2, g.y2, 400, 0, 0, 0, 0, 1, 1);
      s->setDirFromPoints();
      s->setSquareAperture(c.square);
      s->updateBox();
      *link = s;
      link = &s->next;
    }
    // subtract_shapes takes over the chain, so the state before the cut is kept in copies. Each
    // copy is unhooked from its neighbour, as it is held and deleted on its own.
    for (shape_typ* s = shapes; s; s = s->next) {
      given.push_back(new_shape(s));
      given.back()->next = nullptr;
    }
    shape_typ* window = new_shape(nullptr);
    set_shape_fields(window, RECTANGLE, nullptr, OBJ_QUERY_RECT, DIR_N, 0, 0, 0, 0, 0, c.window.xlo, c.window.ylo,
                     c.window.xhi, c.window.yhi, 1, 1);
    // Kept to show that an untouched chain comes back as the very same object and not as an equal
    // copy.
    shape_typ* first = shapes;
    shape_typ* result = nullptr;
    subtract_shapes(shapes, &result, window, c.copper);
    if (c.stays_whole) {
      EXPECT_EQ(result, first);
      EXPECT_EQ(result->shapeKind(), c.circle ? CIRCLE : PATH);
    }
    // Every point the shapes barred still is, but for the window and the
    // unit a keepout's pieces keep off it (copper's meet its edge); nothing
    // stands in the window.
    box_typ box;
    // Starts from the first shape's box and grows over the rest, as a path may have several
    // segments.
    shapes_bbox(given.front(), &box);
    for (const shape_typ* s : given) box.extendLo(s->xlo, s->ylo), box.extendHi(s->xhi, s->yhi);
    // A grid over the shapes, and the lines along the window's edges and a
    // unit outside them.
    std::vector<int32_t> xs = {c.window.xlo - 1, c.window.xlo, c.window.xhi, c.window.xhi + 1};
    std::vector<int32_t> ys = {c.window.ylo - 1, c.window.ylo, c.window.yhi, c.window.yhi + 1};
    for (int32_t x = box.xlo; x <= box.xhi; x += 37) xs.push_back(x);
    for (int32_t y = box.ylo; y <= box.yhi; y += 37) ys.push_back(y);
    // Faults are counted and reported once for the case instead of at each grid point.
    int missed = 0, inside = 0;
    for (const int32_t x : xs)
      for (const int32_t y : ys) {
        bool was = false, is = false;
        for (const shape_typ* s : given) was = was || bars(s, x, y);
        for (const shape_typ* s = result; s; s = s->next) is = is || bars(s, x, y);
        // With 2, whole-number points up to one unit outside the window are excused: for a window
        // from -300 to 300 that is -301 to 301, and -302 must still be barred. With 0, points on
        // the window's edge must be barred too.
        const int32_t gap = c.copper ? 0 : 2;
        const bool near_window = x > c.window.xlo - gap && x < c.window.xhi + gap && y > c.window.ylo - gap &&
                                 y < c.window.yhi + gap;
        if (was && !is && !near_window) ++missed;
        // The comparison is strict because a piece may touch the window's edge.
        if (is && x > c.window.xlo && x < c.window.xhi && y > c.window.ylo && y < c.window.yhi) ++inside;
      }
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(inside, 0);
    // Pieces must carry on the object kind and layer of the shape they were cut from.
    for (const shape_typ* s = result; s; s = s->next) {
      EXPECT_EQ(s->objKind(), OBJ_KEEPOUT);
      EXPECT_EQ(s->zlo, 1);
    }
    delete_shape_chain(result, false);
    delete_shape(window);
    for (shape_typ* s : given) delete_shape(s);
  }
}

// The border starts at the lower left corner and its fourth edge ends there again. A zoned
// rectangle gives PATH edges, one that is not zoned gives POLYGON edges.
TEST(Decomposition, RectangleToPolygonBorder) {
  use_test_design();
  for (bool zoned : {false, true}) {
    shape_typ* r = new_shape(nullptr);
    set_shape_fields(r, RECTANGLE, nullptr, OBJ_KEEPOUT, DIR_N, 0, 0, 0, 0, 0, 100, 200, 300, 400, 1, 1);
    if (zoned) zone_add_shape(r);
    shape_typ* border = rect_to_polygon(r);
    auto v = list_of(border);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0]->shapeKind(), zoned ? PATH : POLYGON);
    EXPECT_TRUE(v[0]->polygonStart());
    EXPECT_EQ(v[0]->xpt, 100);
    EXPECT_EQ(v[0]->ypt, 200);
    EXPECT_EQ(v[0]->xsize, 300);
    EXPECT_EQ(v[0]->ysize, 200);
    EXPECT_EQ(v[3]->xsize, 100);
  EXPECT_EQ(v[3]->ysize, 200);
    for (auto* e : v) EXPECT_EQ(e->objKind(), OBJ_KEEPOUT);
    delete_shape_chain(border, false);
    // A zoned shape is taken out of the zones before it is deleted. The rectangle outlives the
    // conversion, so the test frees it apart from the border.
    if (zoned) unzone_shape(r);
    delete_shape(r);
  }
}

// Follows one square with a window through its life: counts and queries, zoning, a window refused
// while zoned, unzoning and writing out.
TEST(PolygonRecord, WindowsBordersAndQueries) {
  test_polygon p;
  p.outer = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  p.holes = {{{10, 10}, {20, 10}, {20, 20}, {10, 20}}};
  polygon_typ* poly = make_polygon_record(p, 1);
  EXPECT_EQ(poly->vertexCount(), 4);
  EXPECT_EQ(poly->borderCount(), 4);
  EXPECT_EQ(poly->windowCount(), 1);
  EXPECT_EQ(poly->windowVertexCount(), 4);
  EXPECT_EQ(poly->dumpConsistency(), 0);
  int32_t xlo, ylo, xhi, yhi;
  poly->boundingBox(xlo, ylo, xhi, yhi);
  EXPECT_EQ(xlo, 0);
  EXPECT_EQ(yhi, 100);
  polygon_vertex_iter it(poly);
  int32_t x, y;
  int n = 0;
  while (it.next(x, y)) ++n;
  EXPECT_EQ(n, 4);
  // The first edge, (0,0)-(50,0), covers half of the square's bottom side, and that is enough to
  // count as shared.
  int32_t shared[] = {0, 0, 50, 0, 50, 50};
  EXPECT_TRUE(polygon_shares_edge(poly, DBPointArray(shared, 3)));
  int32_t apart[] = {200, 200, 300, 200, 300, 300};
  EXPECT_FALSE(polygon_shares_edge(poly, DBPointArray(apart, 3)));
  // Zoned: pieces leave the window uncovered; a zoned polygon takes no
  // window.
  use_test_design();
  mode_guard g(2);
  poly->zone();
  ASSERT_NE(poly->_head, nullptr);
  EXPECT_EQ(poly->dumpConsistency(), 0);
  double area = 0;
  // While zoned, the pieces stand in front of the border edges in one chain, so the walk ends at
  // the first border edge.
  for (shape_typ* s = poly->_head; s != poly->_firstBorder; s = s->next) {
    area += piece_area(s);
    EXPECT_TRUE(s->zoned());
    EXPECT_TRUE(s->xhi <= 10 || s->xlo >= 20 || s->yhi <= 10 || s->ylo >= 20);
  }
  EXPECT_DOUBLE_EQ(area, 100 * 100 - 10 * 10);
  output_capture cap;
  // The refusal shows both as a false result and as a message on the error stream.
  EXPECT_FALSE(poly->uAddWindowArray(DBPointArray(shared, 3), true, false));
  EXPECT_NE(cap.err().find("adding cut while polygon is still zoned"), std::string::npos);
  // Unzoning drops the pieces, which empties _head, and leaves the border edges as kind POLYGON.
  poly->unzone();
  EXPECT_EQ(poly->_head, nullptr);
  EXPECT_EQ(poly->_firstBorder->shapeKind(), POLYGON);
  // Written windows close on their first vertex.
  char* text = nullptr;
  size_t size = 0;
  // The stream allocates its buffer itself. text and size are valid after fclose, so the
  // comparison has to come after it, and the buffer is released with free.
  FILE* f = open_memstream(&text, &size);
  EXPECT_FALSE(poly->writeWindows(f, "L1"));
  fclose(f);
  // Four corners are written as five pairs, the first repeated at the end, with a line break after
  // the third pair.
  EXPECT_STREQ(text, "\n    (window (poly L1 0  10 10 20 10 20 20\n      10 20 10 10)\n    )");
  free(text);
  delete_polygon(poly);
}

}  // namespace
