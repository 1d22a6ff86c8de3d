// Vias and wire segments moved onto the manufacturing grid on a small board
// (pitch 10; vias 10 square, wires 10 wide, clearance 0).
#include <gtest/gtest.h>

#include "database/layers.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/cleanup_fixture.h"
#include "rules/compiled_rules.h"
#include "route/optimize/criticize.h"
#include "route/optimize/grid_snap.h"
#include "support/capture.h"

namespace {

constexpr int32_t kPitch = 10;

struct grid_snap_test : cleanup_test {
  net_typ* n = b.net("A");
  net_typ* other = b.net("B");

  void TearDown() override {
    reset_layer_pitches();
    // The criticize sequence leaves the rules of the last wire current;
    // they name a net of this board.
    reset_compiled_rules();
    cleanup_test::TearDown();
  }
  static void pitch_every_layer(bool by_centre) {
    for (int z = 0; z <= design_layer_count; ++z) set_layer_pitch(kPitch, z, by_centre, false, false);
  }
  // A fixed via of the other net: it stays where it is, off the grid.
  void blocker(int32_t x, int32_t y) {
    term_typ* v = via_at(other, x, y);
    v->setFixedFlag(true);
    zone_shape_chain(v->shape);
  }
  static const shape_typ* last_shape(const wire_typ* w) {
    const shape_typ* s = w->shape;
    while (s && s->next) s = s->next;
    return s;
  }
};

// A via with a wire down to a pin: it goes to the nearest grid point (its
// centre, or its pad's low corner when the pitch is taken by edge), the
// wire's end with it, unless another net's via stands there.
TEST_F(grid_snap_test, AViaGoesToTheNearestGridPointItsWireCanFollow) {
  struct row {
    const char* name;
    bool by_centre;
    bool blocked;
    int32_t x, y;  // where the via stands afterwards, less the row's offset
  } rows[] = {
      {"by centre", true, false, 2000, 2000},
      {"by edge", false, false, 2005, 2005},
      {"another net's via at the grid point", true, true, 2003, 2004},
  };
  int32_t ox = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ox += 10000;
    pitch_every_layer(r.by_centre);
    term_typ* via = via_at(n, ox + 2003, 2004);
    zone_shape_chain(via->shape);
    term_typ* pin = pin_at(n, ox + 2003, 3000);
    wire_typ* w = zoned_wire(n, pin, via, {{ox + 2003, 3000}, {ox + 2003, 2004}});
    if (r.blocked) blocker(ox + 2000, 1993);
    output_capture quiet;
    snap_all_to_manufacturing_grid();
    EXPECT_EQ(via->x - ox, r.x);
    EXPECT_EQ(via->y, r.y);
    const shape_typ* end = last_shape(w);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->xsize, via->x);
    EXPECT_EQ(end->ysize, via->y);
    EXPECT_EQ(w->shape->xpt, pin->x);
    EXPECT_EQ(w->shape->ypt, pin->y);
  }
}

// The middle segment of a wire moves sideways onto the nearest grid line,
// or onto the line on its other side when another net is on the nearest;
// its neighbours stretch to follow.
TEST_F(grid_snap_test, ASegmentBetweenTwoOthersMovesOntoTheNearestFreeGridLine) {
  pitch_every_layer(true);
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "nearest line taken" : "nearest line free");
    const int32_t ox = blocked ? 10000 : 0;
    wire_typ* w = zoned_wire(n, pin_at(n, ox, 0), pin_at(n, ox + 1000, 1000),
                             {{ox, 0}, {ox, 506}, {ox + 1000, 506}, {ox + 1000, 1000}});
    if (blocked) blocker(ox + 500, 518);
    output_capture quiet;
    EXPECT_EQ(snap_all_to_manufacturing_grid(), 1);
    const shape_typ* middle = w->shape->next;
    const int32_t y = blocked ? 500 : 510;
    EXPECT_EQ(middle->ypt, y);
    EXPECT_EQ(middle->ysize, y);
    EXPECT_EQ(w->shape->ysize, y);
    EXPECT_EQ(middle->next->ypt, y);
    EXPECT_EQ(shape_off_grid(middle, false), 0);
    for (shape_typ* s = w->shape; s; s = s->next) EXPECT_EQ(times_zoned(s), 1);
  }
}

// The criticize sequence ends with the snapping; without a manufacturing
// grid nothing moves.
TEST_F(grid_snap_test, TheCriticizeSequenceSnapsOnlyUnderAManufacturingGrid) {
  for (const bool pitched : {false, true}) {
    SCOPED_TRACE(pitched ? "pitch 10" : "no pitch");
    const int32_t ox = pitched ? 10000 : 0;
    if (pitched) pitch_every_layer(true);
    // A layer change: the via joins a wire on each layer.
    term_typ* via = via_at(n, ox + 2003, 2004);
    zone_shape_chain(via->shape);
    zoned_wire(n, pin_at(n, ox + 2003, 3000), via, {{ox + 2003, 3000}, {ox + 2003, 2004}}, 1);
    zoned_wire(n, via, pin_at(n, ox + 2003, 1000), {{ox + 2003, 2004}, {ox + 2003, 1000}}, 2);
    output_capture capture;
    criticize(0);
    EXPECT_EQ(via->x - ox, pitched ? 2000 : 2003);
    EXPECT_EQ(via->y, pitched ? 2000 : 2004);
  }
}

}  // namespace
