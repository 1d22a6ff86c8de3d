// Straight power wires: one segment from a pin's shape to a stripe's centre
// line (or, for square via windows, just inside the stripe's near edge),
// refused where it would meet other copper, then made the wire's only shape.
#include <gtest/gtest.h>

#include <string>

#include "cleanup_fixture.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/outline_sides.h"
#include "route/cleanup/power_straight.h"

namespace {

struct power_straight : cleanup_test {
  // A stripe that is no wire: a rectangle of metal on layer 1.
  static shape_typ* metal_stripe(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    shape_typ* s = new_shape(nullptr);
    set_shape_fields(s, RECTANGLE, nullptr, OBJ_TERM, 0, xlo, ylo, xhi, yhi, 0, xlo, ylo, xhi, yhi, 1, 1);
    return s;
  }
  // "x1,y1>x2,y2 box xlo,ylo,xhi,yhi".
  static std::string run(const shape_typ* s) {
    return std::to_string(s->xpt) + "," + std::to_string(s->ypt) + ">" + std::to_string(s->xsize) + "," +
           std::to_string(s->ysize) + " box " + std::to_string(s->xlo) + "," + std::to_string(s->ylo) + "," +
           std::to_string(s->xhi) + "," + std::to_string(s->yhi);
  }
};

// A pin at (1000,1000) and 20 wide wires to stripes 100 wide on each side.
TEST_F(power_straight, TheSegmentEndsOnTheStripesCentreLineOrInsideItsNearEdge) {
  const struct {
    const char* name;
    int side;
    bool square;
    bool path_stripe;
    std::string segment;
  } rows[] = {
      {"east to the centre", escape_side::kRight, false, false, "1000,1000>1150,1000 box 1000,990,1150,1010"},
      {"east, square window at the near edge", escape_side::kRight, true, false,
       "1000,1000>1110,1000 box 1000,990,1110,1010"},
      {"west, square window at the near edge", escape_side::kLeft, true, false,
       "1000,1000>890,1000 box 890,990,1000,1010"},
      {"north, square window at the near edge", escape_side::kTop, true, false,
       "1000,1000>1000,1110 box 990,1000,1010,1110"},
      {"south to the centre", escape_side::kBottom, false, false, "1000,1000>1000,850 box 990,850,1010,1000"},
      {"east to a wire stripe keeps its centre", escape_side::kRight, true, true,
       "1000,1000>1150,1000 box 1000,990,1150,1010"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* pin = pin_at(n, 1000, 1000);
    term_typ* end = point_at(n, 1000, 1000);
    wire_typ* w = b.wire(n, pin, end, 1, 20, {});
    ASSERT_NE(w, nullptr);
    shape_typ* stripe = nullptr;
    switch (r.side) {
      case escape_side::kRight: stripe = metal_stripe(1100, 900, 1200, 1100); break;
      case escape_side::kLeft: stripe = metal_stripe(800, 900, 900, 1100); break;
      case escape_side::kTop: stripe = metal_stripe(900, 1100, 1100, 1200); break;
      default: stripe = metal_stripe(900, 800, 1100, 900); break;
    }
    if (r.path_stripe) {
      delete_shape(stripe);
      stripe = chain({{1150, 900}, {1150, 1100}}, 100);
    }
    shape_typ* s = nullptr;
    ASSERT_EQ(make_path_shape(w, 20, 1, pin->shape, stripe, r.side, r.square, &s), 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(run(s), r.segment);
    EXPECT_EQ(s->diameter, 20);
    // Only a trial: the wire is left as it was.
    EXPECT_EQ(w->shape, nullptr);
    delete_shape(s);
    delete_shape_chain(stripe, false);
  }
}

// The segment is refused across another net's wire; once attached it is
// the wire's only shape, zoned, and a second one is refused.
TEST_F(power_straight, ASegmentIsRefusedOverOtherCopperAndOnAWireThatHasOne) {
  net_typ* n = b.net("VDD");
  net_typ* other = b.net("SIG");
  term_typ* pin = pin_at(n, 1000, 1000);
  term_typ* end = point_at(n, 1150, 1000);
  wire_typ* w = b.wire(n, pin, end, 1, 20, {});
  ASSERT_NE(w, nullptr);
  shape_typ* stripe = metal_stripe(1100, 900, 1200, 1100);
  shape_typ* s = nullptr;

  wire_typ* crossing = zoned_wire(other, pin_at(other, 1060, 700), pin_at(other, 1060, 1300),
                                  {{1060, 700}, {1060, 1300}});
  EXPECT_EQ(make_path_shape(w, 20, 1, pin->shape, stripe, escape_side::kRight, false, &s), 0);
  EXPECT_EQ(s, nullptr);
  // The same run on another layer passes above the crossing wire.
  ASSERT_EQ(make_path_shape(w, 20, 2, pin->shape, stripe, escape_side::kRight, false, &s), 1);
  ASSERT_EQ(attach_inserted_shape(w, s), 1);
  EXPECT_EQ(w->shape, s);
  EXPECT_EQ(w->layer, 2);
  EXPECT_EQ(w->width, 20);
  EXPECT_EQ(times_zoned(s), 1);
  EXPECT_EQ(w->state(), WIRE_ATTEMPTED);
  EXPECT_TRUE(w->fixed());
  (void)crossing;

  shape_typ* again = nullptr;
  EXPECT_EQ(make_path_shape(w, 20, 3, pin->shape, stripe, escape_side::kRight, false, &again), 0);
  shape_typ* loose = chain({{1000, 1000}, {1150, 1000}}, 20, 3);
  EXPECT_EQ(attach_inserted_shape(w, loose), 0);
  EXPECT_EQ(w->shape, s);
  delete_shape_chain(loose, false);
  delete_shape(stripe);
}

}  // namespace
