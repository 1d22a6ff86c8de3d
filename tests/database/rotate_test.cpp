// Offset rotation and the extents of terminals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "database/rotate.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "database/rules.h"
#include "support/design_builder.h"

namespace {

int32_t rx(int32_t bx, int32_t dx, int32_t dy, double a, int m, int32_t* y_out, int32_t by = 0) {
  int32_t x, y;
  rotate_offset(bx, by, dx, dy, &x, &y, a, m);
  *y_out = y;
  return x;
}

// The exact rotation of the table, in long double, truncated or rounded.
void oracle(int64_t dx, int64_t dy, int step, bool round_half, int64_t* x, int64_t* y) {
  const long double c = std::sqrt(0.5L);
  long double fx, fy;
  switch (step % 8) {
    case 0: fx = dx, fy = dy; break;
    case 1: fx = (dx - dy) * c, fy = (dx + dy) * c; break;
    case 2: fx = -dy, fy = dx; break;
    case 3: fx = -(dx + dy) * c, fy = (dx - dy) * c; break;
    case 4: fx = -dx, fy = -dy; break;
    case 5: fx = (dy - dx) * c, fy = -(dx + dy) * c; break;
    case 6: fx = dy, fy = -dx; break;
    default: fx = (dx + dy) * c, fy = (dy - dx) * c; break;
  }
  auto conv = [round_half](long double v) {
    return static_cast<int64_t>(round_half ? (v >= 0 ? std::floor(v + 0.5L) : std::ceil(v - 0.5L)) : std::trunc(v));
  };
  *x = conv(fx);
  *y = conv(fy);
}

}  // namespace

TEST(RotateOffset, QuarterTurnsAboutABase) {
  int32_t y;
  EXPECT_EQ(rx(100, 10, 0, 90, 0, &y, 100), 100);
  EXPECT_EQ(y, 110);
  EXPECT_EQ(rx(100, 10, 0, -90, 0, &y, 100), 100);
  EXPECT_EQ(y, 90);
  EXPECT_EQ(rx(0, 10, 0, 45, 0, &y), 7);
  EXPECT_EQ(y, 7);
  rotate_rounding = true;
  EXPECT_EQ(rx(0, 10, 0, 45, 0, &y), 7);
  EXPECT_EQ(y, 7);
  rotate_rounding = false;
}

TEST(RotateOffset, MirrorBeforeOrAfterRotation) {
  int32_t y;
  EXPECT_EQ(rx(0, 10, 0, 90, 1, &y), 0);
  EXPECT_EQ(y, -10);
  rotate_first_switch = true;
  EXPECT_EQ(rx(0, 10, 0, 90, 1, &y), 0);
  EXPECT_EQ(y, 10);
  rotate_first_switch = false;
  EXPECT_EQ(rx(0, 3, 4, 0, 3, &y), -3);
  EXPECT_EQ(y, -4);
}

// Every multiple of 45 degrees, in both rounding modes, against the exact
// table; quarter turns stay exact however large the offset.
TEST(RotateOffset, ExactAtEveryFortyFiveDegrees) {
  const int32_t offsets[][2] = {{10, 0}, {0, 10}, {-7, 3}, {123456789, -987654321}, {2147483, 1}, {-1000001, -999999}};
  for (bool round_half : {false, true}) {
    rotate_rounding = round_half;
    for (int step = -8; step <= 16; ++step) {
      for (const auto& o : offsets) {
        int32_t x, y;
        rotate_offset(0, 0, o[0], o[1], &x, &y, 45.0 * step, 0);
        int64_t ex, ey;
        oracle(o[0], o[1], ((step % 8) + 8) % 8, round_half, &ex, &ey);
        EXPECT_EQ(x, ex) << step << " " << o[0] << "," << o[1];
        EXPECT_EQ(y, ey) << step << " " << o[0] << "," << o[1];
      }
    }
  }
  rotate_rounding = false;
  rotate_args args;
  args.base = {1, 2};
  args.offset = {5, 0};
  args.angle = 180;
  rotate_point p = rotate_offset_args(args);
  EXPECT_EQ(p.x, -4);
  EXPECT_EQ(p.y, 2);
  EXPECT_EQ(args.result.x, -4);
}

TEST(RotateOffset, OtherAnglesUseTheSines) {
  int32_t y;
  EXPECT_EQ(rx(0, 1000, 0, 30, 0, &y), 866);
  EXPECT_EQ(y, 499);  // 500 less a rounding ulp, truncated
  rotate_rounding = true;
  rx(0, 1000, 0, 30, 0, &y);
  EXPECT_EQ(y, 500);
  rotate_rounding = false;
}

// The part of a unit that truncation drops from a turned offset, measured
// from the point rotate_offset gave; none from a point that lies a unit or
// more away from the exact place.
TEST(RotateOffset, TheRestIsWhatTruncationDroppedFromTheExactPlace) {
  const double turned = 6750 * 0.7071067811865476;  // 4772.97...
  struct row {
    const char* what;
    int32_t base, dx, dy;
    double angle;
    int mirror;
    int32_t at_x, at_y;
    double rest_x, rest_y;
  } rows[] = {
      {"a back part's pin turned 225 degrees", 100, 6750, 0, 225, 1, 100 + 4772, 100 + 4772, turned - 4772,
       turned - 4772},
      {"turned 45 degrees on the front", 0, 6750, 0, 45, 0, 4772, 4772, turned - 4772, turned - 4772},
      {"a quarter turn drops nothing", 0, 6750, 5, 90, 0, -5, 6750, 0, 0},
      {"from a point a unit away", 0, 6750, 0, 45, 0, 4771, 4772, 0, 0},
  };
  for (const row& r : rows) {
    int32_t x, y;
    rotate_offset(r.base, r.base, r.dx, r.dy, &x, &y, r.angle, r.mirror);
    if (r.rest_x != 0 || r.rest_y != 0) {
      EXPECT_EQ(x, r.at_x) << r.what;
      EXPECT_EQ(y, r.at_y) << r.what;
    }
    double rest_x = -1, rest_y = -1;
    turned_offset_rest(r.base, r.base, r.dx, r.dy, r.angle, r.mirror, r.at_x, r.at_y, &rest_x, &rest_y);
    EXPECT_NEAR(rest_x, r.rest_x, 1e-6) << r.what;
    EXPECT_NEAR(rest_y, r.rest_y, 1e-6) << r.what;
  }
}

// A turned shape's point at the nearest unit to its exact place, taken
// from a pin's exact place `rest` beyond the base; rotate_offset cuts the
// same point toward zero, a unit short on an axis.
TEST(RotateOffset, TheNearestUnitToTheExactPlace) {
  struct row {
    const char* what;
    int32_t base, dx, dy;
    double angle;
    int mirror;
    double rest_x, rest_y;
    int32_t x, y;
  } rows[] = {
      // (49846.928, -23244.004): truncation gives 49846.
      {"a keepout circle of a part turned -25 degrees", 0, 55000, 0, -25, 0, 0, 0, 49847, -23244},
      {"turned 45 degrees, 4772.97 on both axes", 100, 6750, 0, 45, 0, 0, 0, 100 + 4773, 100 + 4773},
      {"below zero it rounds away from zero", 0, -6750, 0, 45, 0, 0, 0, -4773, -4773},
      {"mirrored, then turned 225 degrees", 0, 6750, 0, 225, 1, 0, 0, 4773, 4773},
      {"a quarter turn is whole already", 0, 6750, 5, 90, 0, 0, 0, -5, 6750},
      {"a pin's rest moves a centre to the next unit", 100, 0, 0, 180, 0, 0.6, -0.6, 101, 99},
      {"and a rest under half a unit keeps it", 100, 0, 0, 0, 0, 0.4, -0.4, 100, 100},
      {"rest and offset together", 0, 6750, 0, 45, 0, -0.5, -0.47, 4772, 4773},
  };
  for (const row& r : rows) {
    int32_t x = 0, y = 0;
    rotate_offset_nearest(r.base, r.base, r.dx, r.dy, &x, &y, r.angle, r.mirror, r.rest_x, r.rest_y);
    EXPECT_EQ(x, r.x) << r.what;
    EXPECT_EQ(y, r.y) << r.what;
  }
}

TEST(TermExtents, BoxesRangesAndPadDirections) {
  design_builder b(4);
  padstack_typ* pad = b.padstack("p", 10, {{1, 1}, {4, 4}});
  net_typ* n = b.net("n");
  term_typ* t = b.via(n, 100, 100, pad);
  term_layer_range(t);
  EXPECT_EQ(t->zlo, 1);
  EXPECT_EQ(t->zhi, 4);
  int32_t xlo, ylo, xhi, yhi;
  t->bbox(&xlo, &ylo, &xhi, &yhi);
  EXPECT_EQ(xlo, 90);
  EXPECT_EQ(yhi, 110);
  rect_list_bbox(nullptr, &xlo, &ylo, &xhi, &yhi);
  EXPECT_EQ(xlo, 2147483647);
  EXPECT_EQ(xhi, -2147483647);
  // A 100 x 40 pad crossed by a 40 x 100 pad is a square: no direction.
  shape_typ* wide = new_shape();
  wide->setShapeKind(RECTANGLE);
  wide->set(0, 30, 100, 70);
  wide->setLayer(1);
  shape_typ* tall = new_shape();
  tall->setShapeKind(RECTANGLE);
  tall->set(30, 0, 70, 100);
  tall->setLayer(1);
  term_typ* pad_term = b.via(n, 50, 50, nullptr);
  pad_term->shape = wide;
  EXPECT_EQ(merged_pad_direction(pad_term, wide, 1), 2);
  wide->next = tall;
  EXPECT_EQ(merged_pad_direction(pad_term, wide, 1), 0);
  EXPECT_EQ(merged_pad_direction(pad_term, tall, 2), 1);  // nothing of its own layer to merge
  pad_direction_mode_word = 1;
  EXPECT_EQ(merged_pad_direction(pad_term, tall, 2), 0);
  pad_direction_mode_word = 0;
  EXPECT_EQ(shape_direction_class(pad_term, wide, 40), 2);
  EXPECT_EQ(shape_direction_class(pad_term, wide, 8), 0);  // wide but much taller than the wire
  EXPECT_EQ(shape_direction_class(pad_term, tall, 40), 1);
}
