// The grid service: the snapping kernel and its modes, layer and global
// wire grids, via grids with the manufacturing grid, range snapping, the
// pitch definitions, the conflict checks with their messages and the
// off-grid tests.
#include <gtest/gtest.h>

#include <string>

#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/octagon.h"
#include "rules/grid_tests.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// Grids, pitches and the memory of reported conflicts outlive a test, so they are cleared on both
// sides of it. Clearing beforehand also removes what tests outside this fixture may have left.
class grid_test : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  // The conflict memory has to go too: a message already given once would otherwise stay silent in
  // a later test that expects it.
  static void clear() {
    reset_grids();
    reset_layer_pitches();
    reset_grid_conflict_reports();
  }
  design_builder db{4};
};

// Mode 0 takes the nearest line, 1 the line at or above, 2 the line strictly above, and -1 and -2
// mirror these downwards. Above and below follow the number line and not the distance from zero,
// so -11 goes to -10 in mode 1 and to -20 in mode -1.
TEST_F(grid_test, KernelModesOnGridsWithOffsetsAndNegativeValues) {
  struct row {
    int32_t v, step, offset;
    int mode;
    bool ignore_offset;
    int32_t want;
  };
  // Offsets shift the lines on both sides of zero: step 10 with offset 3 has lines at -7 and 3, so
  // -4 goes down to -7.
  const row rows[] = {
      {15, 10, 0, 0, false, 20},    // half-way goes away from the origin: up above it
      {-15, 10, 0, 0, false, -20},  // and down below it
      {14, 10, 0, 0, false, 10},
      {-14, 10, 0, 0, false, -10},
      {20, 10, 0, 1, false, 20},    // on the grid: at or above keeps it
      {20, 10, 0, 2, false, 30},    // strictly above moves it
      {-11, 10, 0, -1, false, -20},
      {-20, 10, 0, -1, false, -20},
      {-20, 10, 0, -2, false, -30},
      {-11, 10, 0, 1, false, -10},
      {11, 10, 0, -2, false, 10},
      {14, 10, 3, 0, false, 13},    // lines at 3, 13, 23
      {14, 10, 3, 0, true, 10},     // the offset ignored
      {-4, 10, 3, -1, false, -7},
      {17, 10, 0, 3, false, 17},    // unchanged
      {17, 0, 0, 0, false, 17},     // a zero step: no grid
      {17, -1, 0, 0, false, 17},
      {17, 10, 0, 9, false, 17},    // an unknown mode leaves the value
  };
  for (const row& r : rows)
    EXPECT_EQ(snap_to_grid(r.v, r.step, r.offset, 0, r.mode, r.ignore_offset, 0), r.want)
        << r.v << " step " << r.step << " offset " << r.offset << " mode " << r.mode;
}

// The next line above INT32_MAX - 3 would be 2147483650, which does not fit in 32 bits. The result
// stops at the end of the range, even though that value is not a grid line.
TEST_F(grid_test, KernelDoesNotWrapNearTheEndsOfTheRange) {
  EXPECT_EQ(snap_to_grid(INT32_MAX - 3, 10, 0, 0, 2, false, 0), INT32_MAX);
  EXPECT_EQ(snap_to_grid(INT32_MIN + 3, 10, 0, 0, -2, false, 0), INT32_MIN);
}

// Layer 0 holds the global grid. A layer's own record replaces it for the axes that the record
// sets, so a step of 0 there means no grid and is different from an axis that was not set.
TEST_F(grid_test, LayerGridWinsOverTheGlobalOneAxisByAxis) {
  set_layer_wire_grid(25, 0, grid_axis::kBoth, 0);
  set_layer_wire_grid(40, 0, grid_axis::kBoth, 0);  // redefinition updates the one record
  EXPECT_EQ(find_grid("wire")->x_step, 40);
  set_layer_wire_grid(0, 2, grid_axis::kX, 0);       // layer 2: no grid in x
  EXPECT_EQ(snap_x_to_wire_grid(33, 1, 0, 0), 40);
  EXPECT_EQ(snap_x_to_wire_grid(33, 2, 0, 0), 33) << "the layer's own x step of 0 overrides the global grid";
  EXPECT_EQ(snap_y_to_wire_grid(33, 2, 0, 0), 40) << "y still follows the global grid";
  int32_t xs, ys, xo, yo;
  // The getter returns the merged view: x from the layer's record, y from the global one.
  get_layer_wire_grid(2, &xs, &ys, &xo, &yo);
  EXPECT_EQ(xs, 0);
  EXPECT_EQ(ys, 40);
  const std::string name = find_grid("wire-L2") ? "wire-L2" : "";
  EXPECT_EQ(name, "wire-L2");
  // Were this variant used, its lines at 7 and 37 would take 33 to 37. The answer 40 shows that
  // the global grid still applies to layer 3.
  set_layer_wire_grid(30, 3, grid_axis::kBoth, 7, 12);  // a width variant is not the layer's grid
  EXPECT_NE(find_grid("wire-L3-12"), nullptr);
  EXPECT_EQ(snap_x_to_wire_grid(33, 3, 0, 0), 40);
}

// The wire grid is applied first and the pitch afterwards, so the pitch has the last word and the
// centre may end off the wire grid. With width 10 the low edge lies 5 below the centre.
TEST_F(grid_test, WireEdgesAndCentresMoveOntoTheLayerPitch) {
  set_layer_wire_grid(20, 1, grid_axis::kBoth, 0);
  set_layer_pitch(5, 1, false, false, true);
  // Width 10: 23 snaps to 20; the edge 15 is on the pitch.
  EXPECT_EQ(snap_x_to_wire_grid(23, 1, 10, 0), 20);
  set_layer_pitch(4, 1, false, false, true);
  // The edge 15 moves to 16 (nearest), giving 21.
  EXPECT_EQ(snap_x_to_wire_grid(23, 1, 10, 0), 21);
  set_layer_pitch(6, 1, true, false, true);
  EXPECT_EQ(snap_x_to_wire_grid(23, 1, 10, 0), 18) << "by centre: the centre 20 goes to the pitch line 18";
  // Without a wire grid the low edge goes onto the pitch.
  set_layer_pitch(5, 2, false, false, true);
  // The low edge 23 - 5 = 18 goes to 20, which puts the centre at 25.
  EXPECT_EQ(snap_x_to_wire_grid(23, 2, 10, 0), 25);
  EXPECT_EQ(snap_x_to_wire_grid(23, 3, 10, 0), 23) << "no grid and no pitch";
}

// Mode 1 widens the range to the lines around it and -1 narrows it to the lines inside. Mode 3
// moves nothing and just tells whether a line lies inside: 12..21 holds 20, 12..18 holds none. A
// result of 1 means empty, and the ends then keep their values.
TEST_F(grid_test, RangesGrowShrinkOrComeOutEmpty) {
  set_layer_wire_grid(10, 0, grid_axis::kBoth, 0);
  struct row {
    int32_t lo, hi;
    int mode;
    int result;
    int32_t want_lo, want_hi;
  };
  const row rows[] = {
      {12, 38, 1, 0, 10, 40},
      {12, 38, -1, 0, 20, 30},
      {12, 18, -1, 1, 12, 18},   // no line inside: the range is left
      {12, 18, 3, 1, 12, 18},
      {12, 21, 3, 0, 12, 21},
      {30, 20, 3, 1, 30, 20},
      {-18, -12, -2, 1, -18, -12},
      {14, 26, 0, 0, 10, 30},    // both ends to the nearest line
  };
  for (const row& r : rows) {
    // The call writes through its pointers, so it gets copies and the row stays intact for the
    // messages.
    int32_t lo = r.lo, hi = r.hi;
    EXPECT_EQ(snap_x_range_to_wire_grid(&lo, &hi, 1, 0, r.mode), r.result) << r.lo << ".." << r.hi << " mode " << r.mode;
    EXPECT_EQ(lo, r.want_lo);
    EXPECT_EQ(hi, r.want_hi);
  }
  // The axes are handled separately: x 12..18 holds no line and makes the result 1, yet y 12..35
  // is still narrowed to 20..30.
  int32_t xlo = 12, ylo = 12, xhi = 18, yhi = 35;
  EXPECT_EQ(snap_box_to_wire_grid(&xlo, &ylo, &xhi, &yhi, 1, 0, -1), 1) << "one axis came out empty";
  EXPECT_EQ(ylo, 20);
  EXPECT_EQ(yhi, 30);
}

TEST_F(grid_test, ViaCentresKeepTheirEdgesOnTheManufacturingGrid) {
  padstack_typ* pad = db.padstack("V", 15, {{1, 4}});  // edges at -15 and 15
  // The box places the left edge 15 below the centre, and the layer range 1 to 4 takes in layer 2,
  // whose pitch is set further down.
  pad->xlo = pad->ylo = -15, pad->xhi = pad->yhi = 15, pad->zlo = 1, pad->zhi = 4;
  set_via_grid(50, nullptr, grid_axis::kBoth, 0);
  EXPECT_EQ(snap_x_to_via_grid(60, pad, 0), 50);
  EXPECT_EQ(snap_y_to_via_grid(-76, nullptr, 0), -100) << "-76 lies nearer -100 than -50";
  // A pitch by edge on layer 2: the left edge (x - 15) must be a multiple of 20.
  set_layer_pitch(20, 2, false, false, true);
  EXPECT_EQ(snap_x_to_via_grid(60, pad, 0), 55) << "centre 50, edge 35 goes to 40";
  // The via's own grid wins over the global one.
  set_via_grid(0, pad, grid_axis::kBoth, 0);
  EXPECT_EQ(find_grid("via-V"), pad->via_grid);
  // The edge is 61 - 15 = 46, its nearest pitch line is 40, and adding 15 back gives 55.
  EXPECT_EQ(snap_x_to_via_grid(61, pad, 0), 55) << "no grid step: only the edge 46 goes to the pitch (40)";
}

// The last argument marks a pitch as set for that layer explicitly. The loop passes false, so it
// fills layer 3 but leaves the 10 on layer 2, although it runs later. The mode reads 0 for a pitch
// by edge and 1 by centre.
TEST_F(grid_test, PitchesForAllLayersLeaveExplicitLayersAlone) {
  set_layer_pitch(10, 2, false, false, true);
  for (int z = 0; z <= 4; ++z) set_layer_pitch(4, z, true, false, false);
  int32_t pitch;
  int mode;
  get_layer_pitch(&pitch, &mode, 2);
  EXPECT_EQ(pitch, 10);
  EXPECT_EQ(mode, 0);
  get_layer_pitch(&pitch, &mode, 3);
  EXPECT_EQ(pitch, 4);
  EXPECT_EQ(mode, 1);
  // An explicit negative pitch takes the default of entry 0.
  set_layer_pitch(-1, 2, false, false, true);
  get_layer_pitch(&pitch, &mode, 2);
  EXPECT_EQ(pitch, 4);
  EXPECT_TRUE(any_layer_pitch_set());
  reset_layer_pitches();
  EXPECT_FALSE(any_layer_pitch_set());
}

// Result 2 means the step is no multiple of the pitch, as 12 against 5. Result 1 means the step
// fits but the wire edges do not: width 12 puts an edge at -6, and offset 1 moves it to -5, which
// is on the pitch.
TEST_F(grid_test, ConflictsWithThePitchAreReportedWithTheLayer) {
  set_layer_pitch(5, 1, false, false, true);
  struct row {
    int32_t step, offset, width;
    int axis;
    int want;
    const char* message;
  };
  const row rows[] = {
      {25, 0, 10, grid_axis::kBoth, 0, ""},
      {25, 0, 12, grid_axis::kBoth, 1, "Wire grid on layer L1 conflicts with manufacturing grid.\n# Use offset option."},
      {25, 1, 12, grid_axis::kX, 0, ""},
      {12, 0, 10, grid_axis::kY, 2, "Wire y grid on layer L1 is not multiple of manufacturing grid."},
  };
  for (const row& r : rows) {
    // A new capture for each row keeps the text of one row out of the next one's check.
    output_capture out;
    EXPECT_EQ(check_wire_grid_against_pitch(1, r.width, r.step, r.offset, 5, r.axis, true, false), r.want);
    const std::string text = out.out() + out.err();
    // An empty message demands silence. The else belongs to this if, because the gtest macro
    // expands to a complete statement of its own.
    if (*r.message) EXPECT_NE(text.find(r.message), std::string::npos) << text;
    else EXPECT_EQ(text, "");
  }
}

TEST_F(grid_test, AGlobalConflictIsReportedOncePerAxisUntilReset) {
  set_layer_pitch(5, 1, false, false, true);
  // Each call defines the same global grid again, so a difference in the returned text can come
  // only from the memory of earlier reports.
  auto report = [] {
    output_capture out;
    set_layer_wire_grid(12, 0, grid_axis::kX, 0, 0, true);
    return out.out() + out.err();
  };
  EXPECT_NE(report().find("Wire x grid is not multiple of manufacturing grid."), std::string::npos);
  EXPECT_EQ(report(), "");
  reset_grid_conflict_reports();
  EXPECT_NE(report().find("Wire x grid is not multiple"), std::string::npos);
  EXPECT_EQ(find_grid("wire")->x_step, 12) << "a grid is defined all the same";
}

// A pitch of 20 does not divide the via's width of 30, so its two edges could not both lie on
// pitch lines. A pitch of 10 does and is accepted.
TEST_F(grid_test, APitchThatViasCannotKeepIsRefused) {
  padstack_typ* pad = db.padstack("V30", 15, {{1, 4}});  // 30 wide
  get_via("V30");
  output_capture out;
  EXPECT_EQ(set_layer_pitch(20, 2, false, true, true), 1);
  EXPECT_NE((out.out() + out.err()).find("Width of via V30 is not a multiple of the manufacturing grid."),
            std::string::npos);
  int32_t pitch;
  get_layer_pitch(&pitch, nullptr, 2);
  EXPECT_EQ(pitch, -1) << "nothing stored for the layer";
  EXPECT_EQ(set_layer_pitch(20, 0, false, true, false), 0) << "the default entry is not checked";
  EXPECT_EQ(set_layer_pitch(10, 2, false, true, true), 0);
  (void)pad;
}

TEST_F(grid_test, OffGridTests) {
  set_testpoint_grid(10, grid_axis::kBoth, 5);
  term_typ* t = design_builder::point(db.net("N"), VIA, 105, 0);
  EXPECT_TRUE(term_off_testpoint_grid(t)) << "the offset is not applied to test points";
  t->x = 110;
  // This case depends on the offset being ignored: with offset 5 the lines would be at 105 and
  // 115, and 110 would be off the grid.
  EXPECT_FALSE(term_off_testpoint_grid(t));

  set_layer_wire_grid(10, 1, grid_axis::kBoth, 0);
  EXPECT_FALSE(path_end_off_wire_grid(15, 20, 1, 0, 3)) << "an East segment's x is not tested";
  EXPECT_TRUE(path_end_off_wire_grid(15, 20, 1, 0, 1));
  EXPECT_TRUE(path_end_off_wire_grid(20, 25, 1, 0, 3));
  EXPECT_FALSE(path_end_off_wire_grid(15, 25, 2, 0, 0)) << "layer 2 has no grid";

  set_via_grid(50, nullptr, grid_axis::kBoth, 0);
  t->x = 100, t->y = 75;
  // One axis is enough: 100 is on the grid of 50, but 75 is not.
  EXPECT_TRUE(via_off_grid(t));
  t->y = 50;
  EXPECT_FALSE(via_off_grid(t));
  // A zero step means no grid, so any value counts as on it.
  EXPECT_TRUE(on_grid(7, 0, 0));
  // Lines continue below zero: -13 is the offset 7 less two steps of 10.
  EXPECT_TRUE(on_grid(-13, 10, 7));
}

TEST_F(grid_test, GridSpecsAlignToThePitchAndClipOctagons) {
  set_layer_wire_grid(25, 1, grid_axis::kBoth, 3);
  set_layer_pitch(10, 1, false, false, true);
  grid_spec spec;
  wire_grid_spec(5, 1, &spec);
  EXPECT_EQ(spec.x.step, 30) << "the step rounded up to a multiple of the pitch";
  EXPECT_EQ(spec.x.offset, 5) << "the pitch line nearest the offset, aligned by 5";
  wire_grid_spec(0, 2, &spec);
  // Without a grid or pitch the step is 1 and not 0, so each whole coordinate is a line.
  EXPECT_EQ(spec.x.step, 1);
  int32_t lo = -7, hi = 29;
  spec_axis_grid g{10, 3};
  EXPECT_TRUE(g.shrink(&lo, &hi));
  EXPECT_EQ(lo, -7) << "-7 is a line of offset 3";
  EXPECT_EQ(hi, 23);
  // The ends are set again because shrink has changed them in place.
  lo = -7, hi = 29;
  g.expand(&lo, &hi);
  EXPECT_EQ(lo, -7);
  EXPECT_EQ(hi, 33);
  grid_spec unit{{10, 0}, {10, 0}};
  octagon_bounds o;
  o.xlo = 2 * 3, o.xhi = 2 * 27, o.ylo = 2 * -5, o.yhi = 2 * 5;
  // The diagonal bounds are wide enough here not to cut the box.
  o.alo = -1000, o.ahi = 1000, o.blo = -1000, o.bhi = 1000;
  // Here true means empty, the opposite of the axis shrink above, where true means that a line was
  // found.
  EXPECT_FALSE(grid_spec_shrink_octagon(unit, &o));
  EXPECT_EQ(o.xlo, 20);
  EXPECT_EQ(o.xhi, 40);
  octagon_bounds thin = o;
  // Between 11 and 19 there is no multiple of 10, so the x range comes out empty.
  thin.xlo = 2 * 11, thin.xhi = 2 * 19;
  EXPECT_TRUE(grid_spec_shrink_octagon_x(unit, &thin));
}

}  // namespace
