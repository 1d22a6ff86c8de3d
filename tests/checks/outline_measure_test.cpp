// A pad turned off the axes is measured where its corners are, between the
// units: the shape beside it, of each kind the check meets there, against
// the exact outline (and its rim) at the clearance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "checks/outline_measure.h"
#include "geometry/shape.h"

namespace {

// A lead 300 by 1300.4 units turned 45 degrees about the origin: its
// corners stand 565.827 and 353.695 from its centre along the axes.
outline_in_measure turned_lead(double rim) {
  outline_in_measure o;
  const double c = 0.7071067811865476;
  const double px[4] = {-150, 150, 150, -150}, py[4] = {-650.2, -650.2, 650.2, 650.2};
  for (int i = 0; i < 4; ++i) o.corners.emplace_back((px[i] - py[i]) * c, (px[i] + py[i]) * c);
  o.rim = rim;
  return o;
}

enum kind { round_path, square_path, circle, box };

struct row {
  const char* what;
  kind k;
  int32_t a, b, c, d;  // path points, circle centre and diameter, box corners
  double rim;
  bool near;
};

void make(shape_typ& s, const row& r) {
  switch (r.k) {
    case round_path:
    case square_path:
      init_path_shape(&s, r.a, r.b, r.c, r.d, 200, 1);
      s.setSquareAperture(r.k == square_path);
      break;
    case circle:
      s.setShapeKind(CIRCLE);
      s.xpt = r.a, s.ypt = r.b, s.diameter = r.c;
      s.set(r.a - r.c / 2, r.b - r.c / 2, r.a + r.c / 2, r.b + r.c / 2);
      break;
    case box:
      s.setShapeKind(RECTANGLE);
      s.set(r.a, r.b, r.c, r.d);
      s.setCentreFromBox();
      break;
  }
}

TEST(TurnedPadOutline, EachShapeIsMeasuredToTheCornersBetweenTheUnits) {
  // The lead's corner (-150, -650.2) turns to the lowest, (353.695,
  // -565.827), and (150, -650.2) to (565.827, -353.695).
  const row rows[] = {
      {"a wire end 200.173 below the lowest corner", round_path, 354, -2000, 354, -866, 0, false},
      {"a wire end 199.173 below it", round_path, 354, -2000, 354, -865, 0, true},
      // Along the slanted side x - y = 919.522: a wire on x - y = k stands
      // (k - 919.522) / sqrt 2 - 100 from it.
      {"a slanting wire 199.44 off the slanted side", round_path, -500, -500 - 1343, 1500, 1500 - 1343, 0, true},
      {"a slanting wire 200.15 off the slanted side", round_path, -500, -500 - 1344, 1500, 1500 - 1344, 0, false},
      {"a square end reaching 199.173 below the corner", square_path, 354, -2000, 354, -865, 0, true},
      {"a via 200.173 below the corner", circle, 354, -1066, 600, 0, 0, false},
      {"a via 199.173 below the corner", circle, 354, -1065, 600, 0, 0, true},
      {"the via 200.173 below a rim of 50", circle, 354, -1066, 600, 0, 50, true},
      {"a box 200.173 below the corner", box, 254, -2000, 454, -766, 0, false},
      {"a box 199.173 below the corner", box, 254, -2000, 454, -765, 0, true},
      {"a via inside the lead", circle, 0, 0, 100, 0, 0, true},
      {"a wire across the lead", round_path, -3000, 0, 3000, 0, 0, true},
  };
  for (const row& r : rows) {
    shape_typ s;
    make(s, r);
    EXPECT_EQ(nearer_than_clearance(&s, turned_lead(r.rim), 200), r.near) << r.what;
  }
}

}  // namespace
