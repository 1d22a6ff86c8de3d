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

TEST(TurnedPadOutline, RoundAndOblongPadsAreMeasuredFromTheirCentreOrAxis) {
  // A round pad 400 wide with its centre at (212.132, 212.132), between the
  // units, and an oblong one 400 wide whose axis runs from (-212.132,
  // -212.132) to that point: the outline holds the centre or the axis ends,
  // its rim is half the width.
  const double e = 212.13203435596427;
  outline_in_measure round_pad;
  round_pad.corners = {{e, e}};
  round_pad.rim = 200;
  outline_in_measure oblong_pad;
  oblong_pad.corners = {{-e, -e}, {e, e}};
  oblong_pad.rim = 200;
  struct measured_row {
    const char* what;
    const outline_in_measure* pad;
    row shape;
  } rows[] = {
      {"a wire 200.868 above the round pad", &round_pad, {"", round_path, -1000, 713, 1000, 713, 0, false}},
      {"a wire 199.868 above the round pad", &round_pad, {"", round_path, -1000, 712, 1000, 712, 0, true}},
      {"a via 200.868 from the round pad", &round_pad, {"", circle, 212, 913, 600, 0, 0, false}},
      {"a via 199.868 from the round pad", &round_pad, {"", circle, 212, 912, 600, 0, 0, true}},
      {"a box 200.868 beside the round pad", &round_pad, {"", box, 613, 100, 900, 300, 0, false}},
      {"a box 199.868 beside the round pad", &round_pad, {"", box, 612, 100, 900, 300, 0, true}},
      {"a wire 200.868 above the oblong pad's upper end", &oblong_pad, {"", round_path, -1000, 713, 1000, 713, 0, false}},
      {"a wire 199.868 above its upper end", &oblong_pad, {"", round_path, -1000, 712, 1000, 712, 0, true}},
      {"a wire 200.868 below its lower end", &oblong_pad, {"", round_path, -1000, -713, 1000, -713, 0, false}},
      // Beside the axis, on x - y = k: k / sqrt 2 - 300 from the copper.
      {"a slanting wire 200.63 beside the axis", &oblong_pad, {"", round_path, 54, -654, 654, -54, 0, false}},
      {"a slanting wire 199.92 beside the axis", &oblong_pad, {"", round_path, 54, -653, 654, -53, 0, true}},
  };
  for (const measured_row& r : rows) {
    shape_typ s;
    make(s, r.shape);
    EXPECT_EQ(nearer_than_clearance(&s, *r.pad, 200), r.shape.near) << r.what;
  }
}

TEST(TurnedPadOutline, TwoOutlinesStandApartByTheirCopper) {
  // Pads of one net are joined where their copper meets, measured between
  // outlines: the lead's lowest corner (353.695, -565.827), and a round pad
  // 400 wide below it, or a second lead beside it.
  const double c = 0.7071067811865476, cx = (-150 + 650.2) * c, cy = (-150 - 650.2) * c;
  const auto round_below = [&](double gap) {
    outline_in_measure o;
    o.corners = {{cx, cy - 200 - gap}};
    o.rim = 200;
    return o;
  };
  const auto lead_moved = [](double dx, double dy) {
    outline_in_measure o = turned_lead(0);
    for (auto& [x, y] : o.corners) x += dx, y += dy;
    return o;
  };
  struct gap_row {
    const char* what;
    outline_in_measure other;
    double rim;  // of the lead
    double gap;  // at most 0 where they meet
  } rows[] = {
      {"a round pad 0.4 below the corner", round_below(0.4), 0, 0.4},
      {"a round pad 3 below the corner", round_below(3), 0, 3},
      {"a round pad 3 below the corner of a lead with a rim of 5", round_below(3), 5, -2},
      {"a round pad whose centre is the corner", round_below(-200), 0, -200},
      {"a round pad inside the lead", [] { outline_in_measure o; o.corners = {{0, 0}}; o.rim = 50; return o; }(), 0, -50},
      // Moved by 300.5 across its long sides, 300 apart.
      {"a second lead 0.5 beside the first", lead_moved(300.5 * c, 300.5 * c), 0, 0.5},
      {"a second lead over the first", lead_moved(10, 10), 0, 0},
  };
  for (const gap_row& r : rows) {
    EXPECT_NEAR(outlines_gap(turned_lead(r.rim), r.other), r.gap, 1e-6) << r.what;
  }
}

}  // namespace
