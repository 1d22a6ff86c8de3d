// A straight probe meeting a piece of a 45-degree wire's grown extent in an
// orthogonal search: it is measured against the wire's clearance band, so it
// passes a corner of the piece the band leaves free and is cut back to the
// band, not to the piece's near edge.  Each case is checked against a raster
// of the piece: no centre-line point left in the probe comes nearer the
// wire than its clearance, and a cut probe reaches the band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "database/routing/probe.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "maze_fixture.h"
#include "route/track/diagonal_launch.h"

namespace {

constexpr int32_t kWidth = 10;      // the wire: half width 5
constexpr int32_t kClearance = 10;  // from its copper to a probe's centre line
// The wire's grown extent: its box grown by the clearance.
const box_typ kArea{-15, -15, 55, 55};

// A 40 by 40 wire drawn in its direction between (0, 0) and (40, 40)
// (rising) or (0, 40) and (40, 0) (falling), or a horizontal one.
void make_wire(shape_typ* s, int dir) {
  int32_t x1 = 0, y1 = 0, x2 = 40, y2 = 40;
  switch (dir) {
    case DIR_SW: x1 = 40, y1 = 40, x2 = 0, y2 = 0; break;
    case DIR_SE: y1 = 40, y2 = 0; break;
    case DIR_NW: x1 = 40, x2 = 0; break;
    case DIR_E: y2 = 0; break;
    default: break;
  }
  init_shape_fields(s, PATH, nullptr, OBJ_WIRE, dir, x1, y1, x2, y2, kWidth, -5, std::min(y1, y2) - 5, 45,
                    std::max(y1, y2) + 5, 1, 1);
}

// Whether a centre line at the point keeps the clearance from the wire's
// centre line, measured across the line.
bool clear_of_wire(const shape_typ* s, int32_t x, int32_t y) {
  const bool up = s->dir() == DIR_NE || s->dir() == DIR_SW;
  const double u = up ? static_cast<double>(y) - x : static_cast<double>(y) + x;
  const double v = up ? static_cast<double>(s->ypt) - s->xpt : static_cast<double>(s->ypt) + s->xpt;
  return std::fabs(u - v) / std::sqrt(2.0) >= kClearance + kWidth / 2.0;
}

bool row_meets_band(const shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (int32_t x = std::max(x1, kArea.xlo); x <= std::min(x2, kArea.xhi); ++x)
    for (int32_t y = std::max(y1, kArea.ylo); y <= std::min(y2, kArea.yhi); ++y)
      if (!clear_of_wire(s, x, y)) return true;
  return false;
}

using diagonal_band = maze_test;

TEST_F(diagonal_band, ProbesPassWhatTheBandLeavesFreeAndStopJustShortOfIt) {
  const struct {
    const char* what;
    int wire;
    int dir;
    box_typ probe;
    int answer;
    int32_t far_edge;  // the probe's far side after the meeting
  } cases[] = {
      {"north, under a rising wire", DIR_NE, DIR_N, {30, -40, 34, 200}, 1, 7},
      {"north, in the free corner above a rising wire", DIR_NE, DIR_N, {-14, 20, -10, 200}, 1, 200},
      {"north, short of the band in the free corner below", DIR_NE, DIR_N, {50, -15, 54, 20}, 1, 20},
      {"south, over a rising wire", DIR_NE, DIR_S, {0, -100, 4, 300}, 1, 27},
      {"east, left of a rising wire", DIR_SW, DIR_E, {-100, 30, 200, 34}, 1, 7},
      {"west, right of a rising wire", DIR_NE, DIR_W, {-200, 0, 300, 4}, 1, 27},
      {"north, under a falling wire", DIR_SE, DIR_N, {10, -40, 14, 200}, 1, 3},
      {"west, right of a falling wire", DIR_NW, DIR_W, {-200, 40, 300, 44}, 1, 23},
      {"east, left of a falling wire", DIR_SE, DIR_E, {-100, 0, 200, 4}, 1, 13},
      {"south, over a falling wire", DIR_NW, DIR_S, {30, -100, 34, 300}, 1, 33},
      // Left to the caller: a probe whose base already lies beside the band.
      {"north, starting across a rising wire", DIR_NE, DIR_N, {-5, 0, 30, 200}, 0, 200},
      // No diagonal at all: nothing measured.
      {"north, under a horizontal wire", DIR_E, DIR_N, {10, -40, 14, 200}, 0, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shape_typ wire;
    make_wire(&wire, c.wire);
    probe_typ* p = make_probe(RECT, c.dir, c.probe.xlo, c.probe.ylo, c.probe.xhi, c.probe.yhi);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(diagonal_along_shape(&wire, p, kArea, kClearance), c.answer);
    ASSERT_FALSE(p->dead());
    const int32_t far = c.dir == DIR_N ? p->yhi : c.dir == DIR_S ? p->ylo : c.dir == DIR_E ? p->xhi : p->xlo;
    EXPECT_EQ(far, c.far_edge);
    if (c.answer == 0) continue;
    // Nothing left in the probe within the piece comes near the wire.
    EXPECT_FALSE(row_meets_band(&wire, p->xlo, p->ylo, p->xhi, p->yhi));
    const bool cut = far != (c.dir == DIR_N   ? c.probe.yhi
                             : c.dir == DIR_S ? c.probe.ylo
                             : c.dir == DIR_E ? c.probe.xhi
                                              : c.probe.xlo);
    if (!cut) continue;
    // The side is closed, and the band begins within the unit it is rounded
    // out by.
    const uint32_t side = c.dir == DIR_N ? 1 : c.dir == DIR_S ? 2 : c.dir == DIR_E ? 4 : 8;
    EXPECT_NE(p->sflags & side, 0u);
    switch (c.dir) {
      case DIR_N: EXPECT_TRUE(row_meets_band(&wire, p->xlo, far + 2, p->xhi, far + 2)); break;
      case DIR_S: EXPECT_TRUE(row_meets_band(&wire, p->xlo, far - 2, p->xhi, far - 2)); break;
      case DIR_E: EXPECT_TRUE(row_meets_band(&wire, far + 2, p->ylo, far + 2, p->yhi)); break;
      default: EXPECT_TRUE(row_meets_band(&wire, far - 2, p->ylo, far - 2, p->yhi)); break;
    }
  }
}

}  // namespace
