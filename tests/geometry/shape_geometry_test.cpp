/*
 * Checks the integer geometry of shapes against results worked out by hand. A test builds a shape
 * from points, width and direction, calls a geometry function, and compares boxes, outline bounds,
 * directions, lengths or crossing points exactly. Direction links most of it, since it decides
 * whether the same two points are measured as a line or as a quarter arc. Square path ends and
 * joint extensions also depend on the global ic_mode_flag, so tests that need it set it through a
 * scoped guard. Shapes come from the heap and are deleted by the test that made them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "database/design.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/octagon.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"

namespace {

// Square path ends come from IC mode or the aperture bit.
enum end_style { ROUND, APERTURE, IC };

// Holds ic_mode_flag at a value for one scope. The old value is saved before the new one is
// written, so a nested guard gives back the outer guard's setting and not a fixed default.
struct ic_mode_guard {
  explicit ic_mode_guard(bool on) : saved(ic_mode_flag) { ic_mode_flag = on; }
  ~ic_mode_guard() { ic_mode_flag = saved; }
  bool saved;
};

// One row of the table below. The points mean different things by kind: two ends for a path or
// arc, but the centre for a circle, as in (100, 50) with width 20.
struct box_case {
  const char* name;
  int kind;
  int32_t x1, y1, x2, y2, width;
  end_style ends;
  // Used for paths and arcs only; rows of other kinds carry -1 as a filler.
  int32_t lead, trail;  // extension length values: -1 default, -2 joint, else stored
  box_typ box;          // expected box (paths and arcs) or the box given (others)
  int32_t blo, alo, bhi, ahi;  // expected outline bounds
};

// Boxes include the width and the end extensions; outlines are the bounds of
// y - x (b) and x + y (a).  Lengths derived with the square root of two are
// rounded up: value + 0.999999999, truncated.
const box_case kBoxes[] = {
    {"round vertical", PATH, 0, 0, 0, 100, 20, ROUND, -1, -1, {-10, -10, 10, 110}, -15, -15, 115, 115},
    {"IC vertical", PATH, 0, 0, 0, 100, 20, IC, -1, -1, {-10, -10, 10, 110}, -20, -20, 120, 120},
    {"aperture 45", PATH, 0, 0, 100, 100, 20, APERTURE, -1, -1, {-15, -15, 115, 115}, -15, -15, 15, 215},
    {"IC 45", PATH, 0, 0, 100, 100, 20, IC, -1, -1, {-15, -15, 115, 115}, -15, -15, 15, 215},
    {"round 45", PATH, 0, 0, 100, 100, 20, ROUND, -1, -1, {-10, -10, 110, 110}, -15, -15, 15, 215},
    {"round 45 joint lead", PATH, 0, 0, 100, 100, 20, ROUND, -2, -1, {-9, -9, 110, 110}, -15, -6, 15, 215},
    {"aperture horizontal stored lead", PATH, 0, 0, 100, 0, 20, APERTURE, 30, -1, {-30, -10, 110, 10}, -120, -40, 40, 120},
    {"aperture 45 stored lead", PATH, 0, 0, 100, 100, 20, APERTURE, 30, -1, {-32, -32, 115, 115}, -43, -43, 43, 215},
    {"aperture 45 joint lead", PATH, 0, 0, 100, 100, 20, APERTURE, -2, -1, {-10, -10, 115, 115}, -15, -6, 15, 215},
    {"round south with trail", PATH, 0, 100, 0, 0, 20, ROUND, -1, 40, {-10, -40, 10, 110}, -57, -57, 115, 115},
    {"zero length with joint", PATH, 50, 50, 50, 50, 10, ROUND, -2, -1, {45, 45, 55, 55}, -8, 92, 8, 108},
    {"round all-angle", PATH, 0, 0, 30, 40, 20, ROUND, -1, -1, {-10, -10, 40, 50}, -15, -15, 25, 85},
    {"aperture all-angle", PATH, 0, 0, 30, 40, 20, APERTURE, -1, -1, {-14, -14, 44, 54}, -15, -15, 25, 85},
    {"round all-angle joint lead", PATH, 0, 0, 30, 40, 20, ROUND, -2, -1, {-8, -9, 44, 55}, -6, -6, 25, 85},
    {"arc", ARC, 0, 0, 50, 50, 10, ROUND, -1, -1, {-5, -5, 55, 55}, -60, -10, 60, 110},
    {"circle", CIRCLE, 100, 50, 0, 0, 20, ROUND, -1, -1, {90, 40, 110, 60}, -65, 135, -35, 165},
    {"rectangle", RECTANGLE, 5, 10, 10, 20, 0, ROUND, -1, -1, {0, 0, 10, 20}, -10, 0, 20, 30},
    {"triangle", TRIANGLE, 0, 0, 0, 0, 0, ROUND, -1, -1, {0, 0, 10, 20}, -10, 0, 20, 30},
    {"trapezoid", TRAPEZOID, 0, 0, 0, 0, 0, IC, -1, -1, {0, 0, 10, 20}, -10, 0, 20, 30},
    {"polygon edge", POLYGON, 0, 0, 10, 0, 0, ROUND, -1, -1, {0, 0, 10, 0}, -10, 0, 0, 10},
};

TEST(ShapeGeometry, BoxesAndOutlinesOfEveryKind) {
  for (const box_case& c : kBoxes) {
    SCOPED_TRACE(c.name);
    // Made anew for each row, so an IC row cannot change how the square ends of the next row are
    // worked out.
    ic_mode_guard mode(c.ends == IC);
    shape_typ* s = new_shape();
    s->setShapeKind(c.kind);
    s->setBothPoints(c.x1, c.y1, c.x2, c.y2);
    s->diameter = c.width;
    s->setSquareAperture(c.ends == APERTURE);
    // Reads the two points, so it has to follow setBothPoints.
    s->setDirFromPoints();
    if (c.kind == PATH || c.kind == ARC) {
      s->setStartExtension(c.lead, false);
      s->setEndExtension(c.trail, false);
      // Comes after width, aperture bit and extensions, because the box includes them all. With
      // aperture ends, a level path from 0 to 100 of width 20 and a stored lead of 30 spans x from
      // -30 to 110: the stored length at one end, half the width at the other.
      s->updateBox();
    } else {
      s->set(c.box.xlo, c.box.ylo, c.box.xhi, c.box.yhi);
    }
    EXPECT_EQ(s->xlo, c.box.xlo);
    EXPECT_EQ(s->ylo, c.box.ylo);
    EXPECT_EQ(s->xhi, c.box.xhi);
    EXPECT_EQ(s->yhi, c.box.yhi);
    int32_t blo, alo, bhi, ahi;
    // Round and square ends differ here even when the boxes agree. For the vertical path of width
    // 20, round ends reach 10 times the root of two, 14.14, rounded up to 15, so y - x starts at
    // -15; the square corner (10, -10) gives -20.
    s->outlineBox(blo, alo, bhi, ahi);
    EXPECT_EQ(blo, c.blo);
    EXPECT_EQ(alo, c.alo);
    EXPECT_EQ(bhi, c.bhi);
    EXPECT_EQ(ahi, c.ahi);
    // The octagon record takes the same bounds, y - x as its a and x + y as
    // its b, with x and y doubled.
    octagon_bounds o;
    shape_octagon(s, o);
    // Only x and y are doubled; the diagonal bounds stay in single units. The circle's xlo of 90
    // becomes 180, while its lowest y - x stays -65.
    EXPECT_EQ(o.xlo, 2 * s->xlo);
    EXPECT_EQ(o.yhi, 2 * s->yhi);
    EXPECT_EQ(o.alo, blo);
    EXPECT_EQ(o.ahi, bhi);
    EXPECT_EQ(o.blo, alo);
    EXPECT_EQ(o.bhi, ahi);
    delete_shape(s);
  }
}

TEST(ShapeGeometry, Directions) {
  const struct {
    int64_t dx, dy;
    int dir;
  } vectors[] = {{0, 0, DIR_N},   {0, 5, DIR_N},    {0, -5, DIR_S},  {5, 0, DIR_E},  {-5, 0, DIR_W},
                 {3, 3, DIR_NE},  {3, -3, DIR_SE},  {-3, 3, DIR_NW}, {-3, -3, DIR_SW}, {3, 4, DIR_ALL_ANGLE}};
  // Positive y is north. A diagonal needs equal sizes of dx and dy, so (3, 4) is all-angle, and
  // the zero vector counts as north.
  for (const auto& v : vectors) EXPECT_EQ(vector_direction(v.dx, v.dy), v.dir) << v.dx << "," << v.dy;
  shape_typ* s = new_shape();
  s->setBothPoints(5, 5, 5, 5);
  s->setDir(DIR_ALL_ANGLE);
  s->setDirFromPoints();
  EXPECT_EQ(s->dir(), DIR_ALL_ANGLE);  // zero length keeps all-angle
  // An arc direction also survives zero length, whereas an orthogonal one such as DIR_E falls back
  // to DIR_N.
  s->setDir(DIR_ARC_LL);
  s->setDirFromPoints();
  EXPECT_EQ(s->dir(), DIR_ARC_LL);
  s->setDir(DIR_E);
  s->setDirFromPoints();
  EXPECT_EQ(s->dir(), DIR_N);
  s->setBothPoints(0, 0, 7, 0);
  s->setDir(DIR_ALL_ANGLE);
  s->setDirFromPoints();
  EXPECT_EQ(s->dir(), DIR_E);  // orthogonal points decide whatever the old dir
  // The codes are 1 for vertical, 2 for horizontal and 0 for diagonal.
  EXPECT_EQ(dir_orientation(DIR_S), 1);
  EXPECT_EQ(dir_orientation(DIR_W), 2);
  EXPECT_EQ(dir_orientation(DIR_NE), 0);
  // Equal flags give 0; otherwise 1 when only the second is set and 2 when only the first is.
  EXPECT_EQ(orientation_code(false, false), 0);
  EXPECT_EQ(orientation_code(true, true), 0);
  EXPECT_EQ(orientation_code(false, true), 1);
  EXPECT_EQ(orientation_code(true, false), 2);
  delete_shape(s);
}

TEST(ShapeGeometry, ArcQuartersAndLengths) {
  shape_typ* a = new_shape();
  const struct {
    int32_t x1, y1, x2, y2, cx, cy;
    int dir;
  } arcs[] = {{10, 0, 0, 10, 0, 0, DIR_ARC_UR},  {0, 10, 10, 0, 10, 10, DIR_ARC_LL},
              {0, 0, 10, 10, 0, 10, DIR_ARC_LR}, {10, 10, 0, 0, 10, 0, DIR_ARC_UL}};
  for (const auto& c : arcs) {
    a->setBothPoints(c.x1, c.y1, c.x2, c.y2);
    // The ends alone leave two possible quarters, and the centre picks one. Ends (10, 0) and (0,
    // 10) round (0, 0) make the upper right quarter; the same ends round (10, 10) make the lower
    // left.
    resolve_arc_quarter(a, c.cx, c.cy, 0);
    EXPECT_EQ(a->dir(), c.dir);
    // Along the curve, not the chord of 10 times the root of two.
    EXPECT_DOUBLE_EQ(path_length(a), 10 * kHalfPi);
  }
  // Uneven half-extents: the mean of the two for radius.
  a->setBothPoints(20, 0, 0, 10);
  // The half-extents are 20 and 10, so the length is that of a quarter circle of radius 15.
  resolve_arc_quarter(a, 0, 0, 0);
  EXPECT_DOUBLE_EQ(path_length(a), 15 * kHalfPi);
  a->setBothPoints(0, 0, 0, 0);
  // Both ends and the centre coincide, so there is no quarter to choose and the direction becomes
  // north.
  resolve_arc_quarter(a, 0, 0, 0);
  EXPECT_EQ(a->dir(), DIR_N);
  a->setDir(DIR_ARC_UR);
  resolve_arc_quarter(a, 5, 5, 3);  // unknown kind: no change
  EXPECT_EQ(a->dir(), DIR_ARC_UR);

  for (const auto& [x2, y2, length] : {std::tuple{0, -30, 30.0}, {10, 10, 10 * kSqrt2}, {3, 4, 5.0}}) {
    a->setBothPoints(0, 0, x2, y2);
    // Must be set before measuring, as the shape still has an arc direction from above. From (0,
    // 0) to (10, 10) a straight path measures 14.14, but a quarter arc 15.71.
    a->setDir(vector_direction(x2, y2));
    EXPECT_DOUBLE_EQ(path_length(a), length) << x2 << "," << y2;
  }
  delete_shape(a);
}

TEST(ShapeGeometry, MovesAndCentres) {
  shape_typ* r = create_rect_shape(nullptr, OBJ_KEEPOUT, 0, 0, 10, 20, 1, 1);
  r->move(5, 5);
  EXPECT_TRUE(r->sameBox(box_typ(5, 5, 15, 25)));
  // For a rectangle xpt is the box centre, (5 + 15) / 2, and xsize its width, so a move shifts the
  // first and leaves the second.
  EXPECT_EQ(r->xpt, 10);
  EXPECT_EQ(r->xsize, 10);  // the size stays
  EXPECT_EQ(r->ysize, 20);
  // Centre and size are no end points: a refresh keeps a rectangle's box.
  r->refresh();
  EXPECT_TRUE(r->sameBox(box_typ(5, 5, 15, 25)));
  shape_typ* p = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 100, 0, 10, 0, 1);
  p->move(5, 5);
  EXPECT_EQ(p->xpt, 5);
  // For a path xsize and ysize hold the second end point, so a move shifts them too: 100 + 5 and 0
  // + 5.
  EXPECT_EQ(p->xsize, 105);
  EXPECT_EQ(p->ysize, 5);
  EXPECT_TRUE(p->sameBox(box_typ(0, 0, 110, 10)));
  p->set(-3, -3, 8, 12);
  // Writes centre and size into the fields that held the path's ends. The x sum -3 + 8 = 5 gives 2
  // and the y sum -3 + 12 = 9 gives 4.
  p->setCentreFromBox();
  EXPECT_EQ(p->xpt, 2);  // sums shifted right by one
  EXPECT_EQ(p->ypt, 4);
  EXPECT_EQ(p->xsize, 11);
  EXPECT_EQ(p->ysize, 15);
  // Gives the path real end points again after the centre and size above; the object kind is kept.
  init_path_shape(p, 0, 0, 0, 50, 8, 4);
  EXPECT_EQ(p->objKind(), OBJ_WIRE);
  EXPECT_EQ(p->dir(), DIR_N);
  EXPECT_EQ(p->zlo, 4);
  EXPECT_TRUE(p->sameBox(box_typ(-4, -4, 4, 54)));
  // These bounds follow the centre line from (0, 0) to (0, 50), without the half width of 4 that
  // the box includes.
  EXPECT_EQ(p->blo(), 0);
  EXPECT_EQ(p->ahi(), 50);
  delete_shape(r);
  delete_shape(p);
}

TEST(ShapeGeometry, JointExtensionsInICMode) {
  ic_mode_guard mode(true);
  shape_typ* diag = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 10, 10, 20, 0, 1);
  shape_typ* up = create_path_shape(nullptr, OBJ_WIRE, 10, 10, 10, 30, 20, 0, 1);
  diag->next = up;
  up->extendTowards(diag, false, false);
  EXPECT_EQ(up->leadExt(), 1);  // N after NE share the north component
  // No neighbour is passed here; diag is tied to up only by the next link set above, and the
  // result lands on the trailing end.
  diag->extendTowards(nullptr, false, false);
  EXPECT_EQ(diag->trailExt(), 1);
  shape_typ* opposite = create_path_shape(nullptr, OBJ_WIRE, 0, 20, 10, 10, 20, 0, 1);  // SE
  // Clears the 1 left by the first call, so that it cannot be mistaken for the result of the next.
  // That neighbour runs south-east, against up's north, and the lead becomes 0.
  up->setStartExtension(-1, false);
  up->extendTowards(opposite, false, false);
  EXPECT_EQ(up->leadExt(), 0);
  {
    ic_mode_guard pcb(false);
    // The same call gave 1 in IC mode; here the 0 from before stays.
    up->extendTowards(diag, false, false);
    EXPECT_EQ(up->leadExt(), 0);  // PCB mode: nothing
  }
  diag->next = nullptr;
  delete_shape(diag);
  delete_shape(up);
  delete_shape(opposite);
}

TEST(ShapeGeometry, PointsOnLines) {
  shape_typ* v = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 0, 100, 0, 0, 1);
  shape_typ* d = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 50, 50, 0, 0, 1);
  shape_typ* f = create_path_shape(nullptr, OBJ_WIRE, 0, 100, 100, 0, 0, 0, 1);
  shape_typ* g = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 30, 60, 0, 0, 1);
  EXPECT_TRUE(point_on_path_line(0, 40, v));
  EXPECT_FALSE(point_on_path_line(1, 40, v));
  EXPECT_FALSE(point_on_path_line(0, 140, v));
  EXPECT_TRUE(point_on_path_line(20, 20, d));
  EXPECT_FALSE(point_on_path_line(20, 21, d));
  EXPECT_TRUE(point_on_path_line(30, 70, f));
  // The line has slope 2, so x = 10 needs y = 20 exactly; one unit off fails below.
  EXPECT_TRUE(point_on_path_line(10, 20, g));
  EXPECT_TRUE(point_on_path_line(30, 60, g));
  EXPECT_FALSE(point_on_path_line(10, 21, g));
  // Tests the extents only: (30, 0) is within them, though it is off the line x + y = 100.
  EXPECT_TRUE(point_in_path_range(30, 0, f));
  // The box's edges count as inside.
  EXPECT_TRUE(point_in_box(0, 0, box_typ(0, 0, 1, 1)));
  EXPECT_FALSE(point_in_box(2, 0, box_typ(0, 0, 1, 1)));

  int32_t x = 0, y = 0;
  shape_typ* h = create_path_shape(nullptr, OBJ_WIRE, -50, 30, 50, 30, 0, 0, 1);
  EXPECT_TRUE(path_line_intersection(h, d, x, y));  // horizontal meets diagonal
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 30);
  EXPECT_TRUE(path_line_intersection(d, f, x, y));  // NE meets SE
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 50);
  EXPECT_TRUE(path_line_intersection(f, d, x, y));
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 50);
  EXPECT_TRUE(path_line_intersection(g, f, x, y));  // general slopes
  EXPECT_EQ(x, 33);  // 33.33, truncated
  EXPECT_EQ(y, 66);
  shape_typ* d2 = create_path_shape(nullptr, OBJ_WIRE, 10, 0, 60, 50, 0, 0, 1);
  shape_typ* g2 = create_path_shape(nullptr, OBJ_WIRE, 10, 0, 40, 60, 0, 0, 1);
  EXPECT_FALSE(path_line_intersection(g, g2, x, y));  // parallel slopes

  // Returns 1 when the segments share a point, 2 when only their extended lines meet, and 0 when
  // they are parallel and apart.
  EXPECT_EQ(segment_intersection(h, d, x, y), 1);
  shape_typ* far = create_path_shape(nullptr, OBJ_WIRE, 60, 0, 60, 10, 0, 0, 1);
  EXPECT_EQ(segment_intersection(far, d, x, y), 2);  // the lines meet at (60, 60), outside both
  EXPECT_EQ(segment_intersection(d, d2, x, y), 0);    // parallel, different lines
  shape_typ* v2 = create_path_shape(nullptr, OBJ_WIRE, 0, 50, 0, 150, 0, 0, 1);
  // The shared stretch runs from y = 50 to y = 100, and its lower end is reported.
  EXPECT_EQ(segment_intersection(v, v2, x, y), 1);  // collinear overlap
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 50);
  shape_typ* d3 = create_path_shape(nullptr, OBJ_WIRE, 20, 20, 80, 80, 0, 0, 1);
  EXPECT_TRUE(parallel_overlap_point(d, d3, x, y));
  EXPECT_EQ(x, 50);  // the end with the larger x of the leftmost box
  EXPECT_EQ(y, 50);
  for (shape_typ* s : {v, d, f, g, h, d2, g2, far, v2, d3}) delete_shape(s);
}

TEST(ShapeGeometry, WireEndOrientation) {
  term_typ from, to;
  wire_typ w;
  w.from = &from;
  w.to = &to;
  // Asked before the wire is given a shape, so there is no end segment to judge and the answer is
  // 0.
  EXPECT_EQ(wire_end_orientation(&w, &from), 0);
  shape_typ* a = create_path_shape(&w, OBJ_WIRE, 0, 0, 0, 10, 2, 0, 1);
  shape_typ* b = create_path_shape(&w, OBJ_WIRE, 0, 10, 20, 10, 2, 0, 1);
  a->next = b;
  w.shape = a;
  // The from end takes the first shape of the chain, which is vertical, and the to end takes the
  // last, which is horizontal.
  EXPECT_EQ(wire_end_orientation(&w, &from), 1);
  EXPECT_EQ(wire_end_orientation(&w, &to), 2);
  // Frees b along with a, as b hangs on a's next link.
  delete_shape_chain(a, false);
}

}  // namespace
