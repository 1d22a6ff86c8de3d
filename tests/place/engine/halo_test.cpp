// Image halos and the utilization goal: how a halo grows by the sides an
// image touches, how far the growths go, the driver that widens the images
// of the six-component board while the board has room, and the goal table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "engine_fixture.h"
#include "place/engine/area_estimate.h"
#include "place/engine/cell_scale.h"
#include "place/engine/halo_sizing.h"
#include "place/engine/halo_step.h"
#include "place/engine/improve.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/util_goal.h"
#include "runtime/units.h"
#include "support/command_line.h"

namespace {

struct box {
  int32_t xlo, ylo, xhi, yhi;
  bool operator==(const box&) const = default;
};

// The test framework finds this operator through the type's namespace and prints the four edges
// when a comparison fails, where it would otherwise show raw bytes.
std::ostream& operator<<(std::ostream& o, const box& b) {
  return o << "(" << b.xlo << " " << b.ylo << " " << b.xhi << " " << b.yhi << ")";
}

box halo_of(const plc_image_data& d) { return {d.xlo, d.ylo, d.xhi, d.yhi}; }

// A 400 by 200 image about its origin, without halo.
plc_image_data bare_image(int row_kind) {
  // The base box is the image's body and the other box is the body with its halo. Growth is
  // measured between the two, so starting them equal means that no halo has been grown yet.
  plc_image_data d;
  d.base_xlo = d.xlo = -200, d.base_xhi = d.xhi = 200;
  d.base_ylo = d.ylo = -100, d.base_yhi = d.yhi = 100;
  d.row_kind = row_kind;
  return d;
}

TEST(HaloGrowth, GrowthGoesToBothEndsOrTwiceAwayFromTheOneEdgeTouched) {
  struct row {
    bool low, high;
    int32_t lo, hi;
  };
  for (const row& r : {row{false, false, -30, 130}, row{true, true, -30, 130}, row{false, true, -50, 110},
                       row{true, false, -10, 150}}) {
    int32_t lo = -10, hi = 110;
    // The growth of 20 is meant for each end: -10 and 110 become -30 and 130. When just the high
    // edge is touched, the low end takes both shares, -10 - 40 = -50, and the high end stays. The
    // span grows by 40 in each case.
    plc_halo_distribute(&lo, &hi, 20, r.low, r.high);
    EXPECT_EQ(lo, r.lo) << r.low << r.high;
    EXPECT_EQ(hi, r.hi) << r.low << r.high;
  }
}

TEST(HaloGrowth, GrowthFromTheBaseStopsAtAQuarterOfTheSideAndNeverShrinks) {
  struct row {
    const char* what;
    int row_kind;
    int32_t x_halo, y_halo;  // halo already grown on each side
    int32_t target;
    box expected;
    int32_t total;
  };
  // For this image a quarter of the side is 100 along x and 50 along y. In the fourth row x grows
  // to 80, while y already has 60, more than its 50, and keeps it. In the last row the target of
  // 20 is below the 30 already there, so the box stays and the total is 0.
  const row rows[] = {
      {"square grows both axes", 0, 0, 0, 40, {-240, -140, 240, 140}, 40},
      {"wide grows across only", 1, 0, 0, 40, {-200, -140, 200, 140}, 40},
      {"tall grows along only", 2, 0, 0, 40, {-240, -100, 240, 100}, 40},
      {"a halo past a quarter of the side stays", 0, 0, 60, 80, {-280, -160, 280, 160}, 80},
      {"a target below the halo changes nothing", 0, 30, 30, 20, {-230, -130, 230, 130}, 0},
  };
  for (const row& r : rows) {
    plc_image_data d = bare_image(r.row_kind);
    // The starting halo is added to the current box alone. The base must stay as it was, since
    // both the target and the cap are taken from it.
    d.xlo -= r.x_halo, d.xhi += r.x_halo, d.ylo -= r.y_halo, d.yhi += r.y_halo;
    int32_t total = 0;
    plc_halo_grow_from_base(d, r.target, plc_halo_edges{}, &total);
    EXPECT_EQ(halo_of(d), r.expected) << r.what;
    EXPECT_EQ(total, r.total) << r.what;
  }
}

TEST(HaloGrowth, TheRuleSpacingWidensEachAxisByHalfItsSpacing) {
  struct row {
    int row_kind;
    box expected;
  };
  // Spacings 40 along the row and 100 across it.
  for (const row& r : {row{0, {-220, -120, 220, 120}}, row{1, {-250, -120, 250, 120}}, row{2, {-220, -150, 220, 150}}}) {
    plc_image_data d = bare_image(r.row_kind);
    plc_inflate_halo(d, 40, 100);
    EXPECT_EQ(halo_of(d), r.expected) << "row kind " << r.row_kind;
  }
}

TEST(HaloGrowth, GrowthToATargetIsCappedAndCountsYOnlyWhenXStaysOut) {
  // The bare image is 400 by 200: at most 100 more along x, 50 along y.
  struct row {
    const char* what;
    bool x_on, y_on;
    int32_t target_x, target_y, threshold_x;
    box expected;
    int32_t total;
  };
  // The total follows x whenever x is switched on, even if x does not move: in the third row y
  // grows by 30 but the total stays 0, because the threshold of 80 is above the x target of 60.
  // With x switched off, the same growth of y is counted as 30.
  const row rows[] = {
      {"to the targets", true, true, 60, 30, 0, {-260, -130, 260, 130}, 60},
      {"to targets past the caps", true, true, 500, 500, 0, {-300, -150, 300, 150}, 100},
      {"an x threshold above its target", true, true, 60, 30, 80, {-200, -130, 200, 130}, 0},
      {"y alone counts", false, true, 60, 30, 0, {-200, -130, 200, 130}, 30},
  };
  for (const row& r : rows) {
    plc_image_data d = bare_image(0);
    int32_t total = 0;
    // The empty braces stand for edge flags with nothing set, so growth is shared equally between
    // the two ends of an axis.
    plc_halo_grow_to_target(d, r.x_on, r.y_on, {}, r.target_x, r.target_y, r.threshold_x, 0, &total);
    EXPECT_EQ(halo_of(d), r.expected) << r.what;
    EXPECT_EQ(total, r.total) << r.what;
  }
}

TEST(HaloGrowth, TheLoopsGrowthsStayWithinAQuarterOfTheSideTimesTheFraction) {
  // The bare image is 400 by 200: at most 100 more along x, 50 along y.
  struct row {
    const char* what;
    int row_kind;
    // The growth functions take different arguments and report in different ways, so each row
    // wraps its call. Where the function reports through the total, the comma expression makes the
    // call first and then returns what it wrote.
    int32_t (*grow)(plc_image_data&, int32_t* total);
    box expected;
    int32_t result;  // the total, or the half step returned
  };
  // The steps are halved for each side: 60 gives 30 and 40 gives 20. A wide image takes the 30 on
  // x and a tall one on y, with the other axis left alone. In the half step the second axis is
  // also scaled by 0.5, so 80 / 2 * 0.5 = 20. The value returned there is the growth along x,
  // which is why the tall row gives 20.
  const row rows[] = {
      {"the least halo", 0,
       [](plc_image_data& d, int32_t* t) { return plc_halo_grow_minimum(d, 1, 0, 30, false, {}, t), *t; },
       {-230, -130, 230, 130}, 60},
      {"the minimum spacing, capped", 0,
       [](plc_image_data& d, int32_t* t) { return plc_halo_grow_minimum(d, 0, 150, 0, false, {}, t), *t; },
       {-300, -150, 300, 150}, 100},
      {"the minimum spacing skipped", 0,
       [](plc_image_data& d, int32_t* t) { return plc_halo_grow_minimum(d, 0, 150, 0, true, {}, t), *t; },
       {-200, -100, 200, 100}, 0},
      {"a step, square", 0, [](plc_image_data& d, int32_t*) { return plc_halo_grow_step(d, 0, 60, 40, false); },
       {-230, -120, 230, 120}, 30},
      {"a step, wide", 1, [](plc_image_data& d, int32_t*) { return plc_halo_grow_step(d, 0, 60, 40, false); },
       {-230, -100, 230, 100}, 30},
      {"a step, tall", 2, [](plc_image_data& d, int32_t*) { return plc_halo_grow_step(d, 0, 60, 40, false); },
       {-200, -130, 200, 130}, 30},
      {"half a step across a wide row", 1,
       [](plc_image_data& d, int32_t*) { return plc_halo_grow_half(d, 0, 60, 80, 0.5, nullptr); },
       {-230, -120, 230, 120}, 30},
      {"half a step across a tall row", 2,
       [](plc_image_data& d, int32_t*) { return plc_halo_grow_half(d, 0, 60, 80, 0.5, nullptr); },
       {-220, -130, 220, 130}, 20},
      {"half a step both ways", 1,
       [](plc_image_data& d, int32_t*) { return plc_halo_grow_half(d, 1, 60, 80, 0.5, nullptr); },
       {-230, -130, 230, 130}, 30},
  };
  for (const row& r : rows) {
    plc_image_data d = bare_image(r.row_kind);
    int32_t total = 0;
    EXPECT_EQ(r.grow(d, &total), r.result) << r.what;
    EXPECT_EQ(halo_of(d), r.expected) << r.what;
  }
}

TEST(HaloGrowth, ATurnedImageWithDecouplingInFrontWidensEachAxisByTheOthersStep) {
  plc_engine_reset();
  // Both conditions are needed for the swap, this setting and the turned flag passed below. The
  // unturned square case gave 30 on x and 20 on y; here x gets 20 and y gets 30, while the
  // returned half step is still 30.
  plc_engine.decap_front = 1;
  plc_image_data d = bare_image(0);
  EXPECT_EQ(plc_halo_grow_step(d, 0, 60, 40, true), 30);
  EXPECT_EQ(halo_of(d), (box{-220, -130, 220, 130}));
  plc_engine_reset();
}

// Walks the library's list and returns null when no image has the name. The callers use the result
// directly, so they must name images of the fixture's board.
const image_typ* image_named(const char* name) {
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
    if (std::string(i->name) == name) return i;
  return nullptr;
}

// The board is a base class so that each test can use its components at once. It is loaded, and
// the engine reset, on construction; SetUp then builds the grid, which that reset would otherwise
// wipe.
struct HaloDriver : engine_board_fixture, ::testing::Test {
  void SetUp() override { build_board_grid(); }
  // Clears the placed flag and leaves the coordinates alone. The growth tests need this, because
  // images with placed instances keep to the rule spacing or grow away from nearby edges.
  void unplace_all() {
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) plc_set_placed(c, false);
  }
};

TEST_F(HaloDriver, TheViaAndWireOfTheBoardSizeTheSpacing) {
  // A via of 30 mil and 10 mil wires, in tenths of a mil.
  EXPECT_EQ(plc_min_via_size(), 300);
  EXPECT_EQ(plc_outer_wire_width(0), 100);
}

TEST_F(HaloDriver, ImagesGrowLargestFirstUntilTheUtilizationPassesTheLimit) {
  unplace_all();
  struct row {
    double limit;
    box chip, res, hdr;
  };
  // Spacings: via + 2 wires = 500 (half the 1000 cell pitch), then
  // 2 vias + 3 wires = 900 raised to the pitch, 1000, for all but the
  // three-pin header.  CHIP is 3400 by 2400, HDR 400 by 2400 from
  // (-200, -200).  RES, two surface-mount pins on one side, claims no area
  // in the utilization and so is not grown.
  const row rows[] = {
      {85.0, {-2700, -2200, 2700, 2200}, {-200, -200, 2200, 1200}, {-700, -700, 700, 2700}},
      // The first growth of CHIP passes 20% on all three measures: undone,
      // and the rest of each walk skipped.
      {20.0, {-1700, -1200, 1700, 1200}, {-200, -200, 2200, 1200}, {-200, -200, 200, 2200}},
  };
  // At 85 the chip gains 1000 on each side, from -1700 to -2700, and the header gains 500, from
  // -200 to -700. At 20 both end where they began, which shows that a growth found to be too large
  // is taken back in full.
  for (const row& r : rows) {
    // The reset puts the images back to their starting halos, so the second limit does not build
    // on the boxes grown under the first.
    plc_reset_halos(1, 1, 1, nullptr, false);
    plc_engine.halo_util_limit = r.limit;
    plc_size_halos();
    // The footprint check below rounds up to whole cells of 1000: 5400 units across make 6 cells,
    // and the ungrown 3400 make 4.
    EXPECT_EQ(halo_of(plc_image(image_named("CHIP"))), r.chip) << r.limit;
    EXPECT_EQ(halo_of(plc_image(image_named("RES"))), r.res) << r.limit;
    EXPECT_EQ(halo_of(plc_image(image_named("HDR"))), r.hdr) << r.limit;
    // The footprint the grid takes is the halo box.
    EXPECT_EQ(plc_cells_wide(image_named("CHIP")), (r.chip.xhi - r.chip.xlo + 999) / 1000) << r.limit;
  }
}

TEST_F(HaloDriver, ImagesOnlyFixedComponentsUseKeepTheirHalosAndAreNoMainCell) {
  unplace_all();
  // Six parts take part and five are fixed further down, so the fixed images can be left out of
  // the choice of main cell. Lowering this count to 2 at the end brings them back.
  plc_engine.placeable_count = 6;
  plc_reset_halos(1, 1, 1, nullptr, false);
  int done = 0;
  plc_fit_cell_scale(&done, 0);
  // The chip has to be the main cell before anything is fixed, or the later checks that it is not
  // would prove nothing.
  ASSERT_EQ(plc_main_image(), image_named("CHIP"));
  // The chips and the headers are fixed; a resistor stays free.
  for (const char* name : {"U1", "U2", "J1", "J2", "R1"}) find_component(name)->flag_byte |= place_flags::kProtected;
  // The counts are derived from the components' flags, so this call must follow the fixing. R2 is
  // still free, which leaves RES as an image that can grow and be chosen.
  plc_count_image_kinds(0);
  EXPECT_EQ(plc_image(image_named("CHIP")).fixed_use, 1);
  EXPECT_EQ(plc_image(image_named("HDR")).fixed_use, 1);
  const box chip = halo_of(plc_image(image_named("CHIP"))), hdr = halo_of(plc_image(image_named("HDR")));
  // This is the limit under which the chip grew by 1000 a side in the driver's case, so an
  // unchanged box here comes from fixed_use and not from a lack of room.
  plc_engine.halo_util_limit = 85.0;
  plc_size_halos();
  EXPECT_EQ(halo_of(plc_image(image_named("CHIP"))), chip);
  EXPECT_EQ(halo_of(plc_image(image_named("HDR"))), hdr);
  plc_fit_cell_scale(&done, 0);
  EXPECT_NE(plc_main_image(), image_named("CHIP"));
  EXPECT_NE(plc_main_image(), image_named("HDR"));
  // With as many large components fixed as take part, they count again.
  plc_engine.placeable_count = 2;
  // The main cell is not recalculated when the count changes. It takes another fit to bring the
  // chip back.
  plc_fit_cell_scale(&done, 0);
  EXPECT_EQ(plc_main_image(), image_named("CHIP"));
}

TEST_F(HaloDriver, PairRulesWidenTheHalosOfThePairedImagesByTheirClosestPair) {
  // Bases: CHIP 3400 by 2400, RES and HDR as in the driver's case.
  const box chip{-1700, -1200, 1700, 1200}, res{-200, -200, 2200, 1200}, hdr{-200, -200, 200, 2200};
  struct row {
    const char* what;
    std::vector<const char*> rules;
    bool marked;
    box chip, res, hdr;
  };
  // Takes the growth for one side, which is half the rule's spacing: 40 mil is 400 units, so 200 a
  // side.
  const auto grown = [](box b, int32_t half) { return box{b.xlo - half, b.ylo - half, b.xhi + half, b.yhi + half}; };
  // The third case gives the chip two pairs. The wider one, 80 mil, sets its halo at 400 a side.
  // The resistor belongs to the 40 mil pair alone and stays at 200.
  const row rows[] = {
      {"no pair rule: the rule spacing around each image, none here", {}, true, chip, res, hdr},
      {"a pair grows both of its images; HDR keeps its own spacing",
       {"place_rule image_image (image CHIP RES) (place_rule (image_image_spacing 40))"},
       true, grown(chip, 200), grown(res, 200), hdr},
      {"an image takes the widest of its pairs",
       {"place_rule image_image (image CHIP RES) (place_rule (image_image_spacing 40))",
        "place_rule image_image (image CHIP CHIP) (place_rule (image_image_spacing 80))"},
       true, grown(chip, 400), grown(res, 200), hdr},
      {"a body spacing alone leaves the pad spacing 0: no growth",
       {"place_rule image_image (image CHIP RES) (place_rule (image_image_spacing 40 (type body_body)))"},
       true, chip, res, hdr},
      {"images not marked for access take no pair spacing",
       {"place_rule image_image (image CHIP RES) (place_rule (image_image_spacing 40))"},
       false, chip, res, hdr},
  };
  for (const row& r : rows) {
    // Each case loads its own board so that the rules typed for one do not carry over to the next.
    // Loading resets the engine, so the grid has to be built again.
    engine_board_fixture fresh_board;
    build_board_grid();
    for (const char* line : r.rules) run_command_line(line);
    // The marking must come after the rules and before the reset of the halos, which is the step
    // that turns pair spacings into growth.
    if (r.marked) plc_mark_access_images();
    plc_reset_halos(1, 1, 1, nullptr, false);
    EXPECT_EQ(halo_of(plc_image(image_named("CHIP"))), r.chip) << r.what;
    EXPECT_EQ(halo_of(plc_image(image_named("RES"))), r.res) << r.what;
    EXPECT_EQ(halo_of(plc_image(image_named("HDR"))), r.hdr) << r.what;
    // The flag records that marked images have a pair rule, not that a halo grew: it is also set
    // in the body spacing case, where all three boxes stay as they were.
    EXPECT_EQ(plc_engine.access_spacing_present, r.marked && !r.rules.empty()) << r.what;
  }
}

TEST_F(HaloDriver, WithTwoSidesSurfaceMountEdgesHalfACellOffTheLinesArePulledIn) {
  plc_image_data& chip = plc_image(image_named("CHIP"));
  plc_image_data& hdr = plc_image(image_named("HDR"));
  // Both x edges now lie half a cell off the 1000 unit lines. With two sides in use each moves
  // down by one unit, to -1501 and 2499, so the width stays 4000. The y edges at 1200 are not on a
  // half cell and do not move.
  chip.xlo = -1500, chip.xhi = 2500;
  // The header gets the same half cell offset, so its unchanged edge below is due to its
  // through-hole pins and not to its position.
  hdr.xlo = -500;
  plc_halo_pitch_adjust();
  EXPECT_EQ(chip.xlo, -1500) << "one side";
  plc_engine.side_count = 2;
  plc_halo_pitch_adjust();
  EXPECT_EQ(halo_of(chip), (box{-1501, -1200, 2499, 1200}));
  EXPECT_EQ(hdr.xlo, -500) << "through-hole";
}

TEST_F(HaloDriver, PlacedInstancesNearAnEdgeOfTheExtentTurnTheGrowthInwards) {
  // J1 and J2 stand 180 mil from the left and right edges and 80 mil from
  // the top: both x edges, the high y edge.  CHIP stands clear of all.
  const plc_halo_edges hdr = plc_image_edge_flags(image_named("HDR"));
  EXPECT_EQ(hdr.placed, 2);
  EXPECT_TRUE(hdr.x_low && hdr.x_high && hdr.y_high && !hdr.y_low);
  const plc_halo_edges chip = plc_image_edge_flags(image_named("CHIP"));
  EXPECT_FALSE(chip.x_low || chip.x_high || chip.y_low || chip.y_high);
  plc_image_data& d = plc_image(image_named("HDR"));
  // Along x both edges are touched, so the growth is shared, 500 to each end. Along y just the
  // high edge is touched, so the low end takes both shares, -200 - 1000 = -1200, and the high end
  // stays at 2200.
  plc_halo_grow_from_base(d, 500, hdr, nullptr);
  EXPECT_EQ(halo_of(d), (box{-700, -1200, 700, 2200}));
}

// -- the step control -------------------------------------------------------------------

TEST(HaloStep, TheStepGrowsOrShrinksByTheIncrementAndTheDirectionTurnsAtTheTarget) {
  struct row {
    const char* what;
    double util, direction, step;
    int congested_at_setup, mode;
    double increment;
    int stop;
    double direction_after, step_after;
  };
  // Lower bound 75, target 80, the set-up's utilization 60.
  const row rows[] = {
      {"growing below the target", 50, 1, 1.0, 0, 1, 2, 0, 1, 1.25},
      {"growing, congested at the set-up below the bound", 50, 1, 1.0, 1, 1, 2, 0, 1, 1.5},
      {"shrinking a large step falls to the floor", 90, -1, 2.0, 0, 1, 20, 0, -1, 0.125},
      {"shrinking a step already small", 90, -1, 0.1, 0, 1, 20, 0, -1, 0.1},
      {"growing past the target turns and shrinks the step", 88, 1, 1.0, 1, 1, 2, 0, -1, 0.75},
      {"shrinking far below the target turns", 60, -1, 1.0, 0, 1, 2, 0, 1, 1.25},
      {"mode 0 always stops", 50, 1, 1.0, 0, 0, 2, 1, 1, 1.0},
      {"at the target with the halos simple", 78, -1, 1.0, 0, 1, 2, 1, -1, 1.0},
  };
  for (const row& r : rows) {
    plc_step_state s;
    // The integer utilization is kept two points below the real one in each row, so the gap
    // between them does not vary from case to case.
    s.util = r.util, s.util_int = r.util - 2;
    s.congested_at_setup = r.congested_at_setup;
    // The setting is read from the label: a row whose text contains "simple" runs with simple
    // halos. Rewording a label can therefore change what the row tests.
    s.simple_halo = std::string(r.what).find("simple") != std::string::npos;
    s.placeable_count = 10;
    s.last_step = 0.5;
    plc_step_args a;
    a.lower = 75, a.target = 80, a.setup_util = 60, a.reference = 50;
    a.mode = r.mode, a.increment = r.increment, a.change = 1.0, a.iteration = 2;
    double direction = r.direction, step = r.step;
    EXPECT_EQ(plc_halo_step_control(s, a, &direction, &step), r.stop) << r.what;
    EXPECT_EQ(direction, r.direction_after) << r.what;
    EXPECT_DOUBLE_EQ(step, r.step_after) << r.what;
    // When the control goes on, it saves the last step as the previous one before the next round.
    // The rows that stop make no claim about that field.
    if (!r.stop) {
      EXPECT_EQ(s.prev_step, 0.5) << r.what;
    }
  }
}

// -- the utilization goal --------------------------------------------------------------

// A surface-mount design of 30 large parts on one side, sizes spread over
// no dominant band.
plc_util_goal_inputs mixed_design() {
  plc_util_goal_inputs in;
  // The counts add up to 30 large parts, which selects the goal of 75 that the first row of the
  // table expects. The other rows change a few fields and inherit the rest.
  in.smd_count = 24, in.th_count = 6;
  in.smd_area = 800, in.th_area = 200;
  // A tenth of the area is in band, too little to count as dominant. The two-sided row raises this
  // to 30 of 100.
  in.in_band_area = 10, in.out_band_area = 90, in.excluded_area = 5;
  in.total_cells = 10000;
  // The two utilizations are 2 points apart, which is not a wide spread. Rows that lower the
  // second to 40 open a gap of 10.
  in.util_pct = 50, in.util_int_pct = 48;
  in.placeable_count = 60;
  in.user_unit_code = 4, in.pitch_user = 0.25;
  return in;
}

TEST(UtilGoal, TheRulesOfTheTableGiveTheGoal) {
  struct row {
    const char* what;
    void (*change)(plc_util_goal_inputs&);
    double goal;
  };
  // The limit of 10 large parts is exclusive: 6 + 2 = 8 parts give 50, while 8 + 2 = 10 give 80.
  // Adjustments are added to such a base: asking for more spread lifts the 50 to 55, and waste
  // lowers the 80 to 75.
  const row rows[] = {
      {"one side, 26 to 44 large parts", [](plc_util_goal_inputs&) {}, 75.0},
      {"fewer than 10 large parts", [](plc_util_goal_inputs& i) { i.smd_count = 6, i.th_count = 2; }, 50.0},
      {"ten parts keep the earlier rules", [](plc_util_goal_inputs& i) { i.smd_count = 8, i.th_count = 2; }, 80.0},
      {"short gaps cost five each", [](plc_util_goal_inputs& i) { i.smd_count = 36, i.th_count = 9, i.gap_pct = 3.0; },
       70.0},
      {"a wide spread of utilization adds five",
       [](plc_util_goal_inputs& i) { i.smd_count = 36, i.th_count = 9, i.util_int_pct = 40; }, 85.0},
      {"two sides, a third in band",
       [](plc_util_goal_inputs& i) { i.side_count = 2, i.smd_count = 36, i.th_count = 9, i.in_band_area = 30, i.out_band_area = 70; },
       72.5},
      {"mostly through-hole on a 0.1 inch grid",
       [](plc_util_goal_inputs& i) {
         i.th_count = 40, i.smd_count = 5, i.th_area = 900, i.smd_area = 100, i.user_unit_code = 1, i.pitch_user = 0.1,
         i.util_int_pct = 40;
       },
       100.0},
      {"a crowded side with few keepouts",
       [](plc_util_goal_inputs& i) { i.side_share_front = 70, i.side_share_back = 30; }, 108.0},
      {"a crowded side with keepouts", [](plc_util_goal_inputs& i) { i.side_share_front = 70, i.keepout_front = 1000; },
       92.5},
      {"congested, under 50 parts", [](plc_util_goal_inputs& i) { i.smd_count = 36, i.th_count = 9, i.congested = 1; },
       75.0},
      {"spreading more, under 10 parts",
       [](plc_util_goal_inputs& i) { i.spread_more = 1, i.smd_count = 6, i.th_count = 2; }, 55.0},
      {"waste in a small design", [](plc_util_goal_inputs& i) { i.smd_count = 8, i.th_count = 2, i.waste_pct = 2.5; },
       75.0},
      {"many big parts and no band",
       [](plc_util_goal_inputs& i) {
         i.smd_count = 8, i.th_count = 2, i.big_count = 3, i.in_band_area = 1, i.util_int_pct = 40;
       },
       77.5},
  };
  for (const row& r : rows) {
    // Each row starts from a new copy of the inputs, so the changes do not add up from row to row.
    plc_util_goal_inputs in = mixed_design();
    r.change(in);
    // The 90 passed in is the goal already in force. No row expects 90, so a call that merely
    // handed it back would fail throughout the table.
    EXPECT_DOUBLE_EQ(plc_choose_util_goal(in, 90.0).goal, r.goal) << r.what;
  }
}

TEST(UtilGoal, TheInitialPhaseChoosesNothingAndKeepsTheKeepoutShare) {
  plc_util_goal_inputs in = mixed_design();
  // Kind 0 marks the initial phase. The goal of 90 comes back as it was, and both band areas are
  // set to 1 in place of the 10 and 90 given. The keepout share is still worked out: (500 + 500) /
  // 10000 = 0.1.
  in.improve_kind = 0;
  in.keepout_front = 500, in.keepout_back = 500;
  const plc_util_goal_result r = plc_choose_util_goal(in, 90.0);
  EXPECT_EQ(r.goal, 90.0);
  EXPECT_EQ(r.in_band_area, 1.0);
  EXPECT_EQ(r.out_band_area, 1.0);
  EXPECT_DOUBLE_EQ(r.keepout_fraction, 0.1);
}

TEST(DominantSize, TheCommonestHeightMakesRowsAndSortsTheAreasByItsBand) {
  // Behind the first image stand four instances of its height 4 and one of
  // its width 3: rows of height 4, the band [3, 4].  The excluded image
  // counts apart, the fixed one not at all.
  const std::vector<plc_size_entry> images = {
      {3, 4, 2, false, false}, {6, 4, 3, false, false}, {3, 4, 1, false, false},
      {2, 8, 2, false, false}, {5, 1, 4, true, false},  {9, 9, 1, false, true},
  };
  const plc_dominant_sizes d = plc_dominant_cell_size(images.data(), static_cast<int>(images.size()), true);
  EXPECT_DOUBLE_EQ(d.in_band, 3 * 4 * 2 + 6 * 4 * 3 + 3 * 4 * 1);
  EXPECT_DOUBLE_EQ(d.out_band, 2 * 8 * 2);
  // No image is below the band, yet the area is 1 and not 0. The empty list shows the same: its
  // four areas add up to 4, so each can serve as a divisor.
  EXPECT_DOUBLE_EQ(d.below_band, 1.0);
  EXPECT_DOUBLE_EQ(d.excluded, 5 * 1 * 4);
  EXPECT_DOUBLE_EQ(d.height_share, 4.0 / 8);
  EXPECT_DOUBLE_EQ(d.width_share, 1.0 / 8);
  const plc_dominant_sizes none = plc_dominant_cell_size(nullptr, 0, true);
  EXPECT_EQ(none.height_share, 0.0);
  EXPECT_EQ(none.width_share, 0.0);
  EXPECT_EQ(none.in_band + none.out_band + none.below_band + none.excluded, 4.0);
}

}  // namespace

// -- the halo phases: the set-up and the loop ------------------------------------------

TEST(HaloFactor, TheTableByUtilizationAndTheRiseTowardsTheGoal) {
  struct row {
    double util, goal, factor;
  };
  // A boundary belongs to the band above it: 44.9 gives 3.25 and 45 gives 3.0. The rise is a tenth
  // of the points missing to the goal and applies to factors of 2 and below, so 45 with a goal of
  // 90 stays at 3.0, while 80 with the same goal goes from 1.0 to 2.0.
  const row rows[] = {
      {30, 90, 3.5},    // wide halos on an empty board, no rise above 2
      {44.9, 90, 3.25}, {45, 90, 3.0},
      {57, 77, 4.0},    // 2.0, and a tenth of the 20 points below the goal
      {62, 50, 1.75},   // above the goal: no rise
      {72, 90, 3.05},   // 1.25 + 1.8
      {80, 70, 1.0},    {80, 90, 2.0},
      {55, 55, 2.0},    // at the goal: no rise
  };
  for (const row& r : rows) {
    // The function also sets this flag, so it is cleared before each call to show that the call
    // raised it.
    plc_engine.halo_scaled = 0;
    EXPECT_NEAR(plc_halo_factor_by_utilization(r.util, r.goal), r.factor, 1e-9) << r.util << " " << r.goal;
    EXPECT_EQ(plc_engine.halo_scaled, 1);
  }
}

TEST_F(HaloDriver, ImagesOfOneSizeAndSpacingFormOneGroupUnderTheFirst) {
  // The three images differ in size, so each leads a group of its own. The count is of component
  // instances, not of images, which makes it 2 in each group.
  plc_group_images();
  // Each image's two instances (R2 turned) join its first one's group.
  for (const char* name : {"CHIP", "RES", "HDR"}) {
    const plc_image_data& d = plc_image(image_named(name));
    EXPECT_EQ(d.group_leader, image_named(name)) << name;
    EXPECT_EQ(d.group_count, 2) << name;
  }
  // The numbers follow the order of the image list, starting at 1 with no gaps.
  int previous = 0;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    EXPECT_EQ(plc_image(i).image_number, previous + 1);
    previous = plc_image(i).image_number;
  }
}

TEST_F(HaloDriver, TheInitialPhaseRunsOnceAndLeavesEveryImageAtItsRuleSpacing) {
  unplace_all();
  // The initial phase makes a single pass at factor 1.0 and does not go through the factor table,
  // which would have set halo_scaled. It does measure the utilization, which the improvement phase
  // later uses as its reference.
  plc_improve_setup(0);
  EXPECT_EQ(plc_engine.improve_iter_max, 1);
  EXPECT_EQ(plc_engine.halo_factor, 1.0);
  EXPECT_EQ(plc_engine.halo_scaled, 0);
  EXPECT_GT(plc_engine.util_pct, 0.0);
  std::vector<box> after_phase;
  // The boxes are copied out before the reset below, which writes the rule spacing into the same
  // image records.
  for (const char* name : {"CHIP", "RES", "HDR"}) after_phase.push_back(halo_of(plc_image(image_named(name))));
  plc_reset_halos(1, 1, 1, nullptr, false);
  std::vector<box> at_rule;
  for (const char* name : {"CHIP", "RES", "HDR"}) at_rule.push_back(halo_of(plc_image(image_named(name))));
  EXPECT_EQ(after_phase, at_rule);
}

TEST_F(HaloDriver, TheImprovementPhaseGrowsTheHalosTowardsTheGoalUnlessTheyAreSimple) {
  struct row {
    int simple_halo;
    bool grows;
  };
  for (const row& r : {row{0, true}, row{1, false}}) {
    engine_board_fixture fresh_board;
    build_board_grid();
    unplace_all();
    // The initial phase has to run first, because the second set-up takes util_ref from the
    // utilization it leaves. That value and the chip's box are saved here before the second call
    // overwrites them.
    plc_improve_setup(0);
    const double initial = plc_engine.util_pct;
    const box chip = halo_of(plc_image(image_named("CHIP")));
    // The setting is changed between the two phases, so both cases start from the same initial
    // result and differ in the improvement phase alone.
    plc_engine.simple_halo = r.simple_halo;
    plc_improve_setup(1);
    EXPECT_EQ(plc_engine.util_ref, initial) << r.simple_halo;
    const box grown = halo_of(plc_image(image_named("CHIP")));
    if (r.grows) {
      // An empty board: the factor table's widest halos, and iterations
      // for the step control to steer them by.
      EXPECT_EQ(plc_engine.halo_scaled, 1);
      EXPECT_GT(plc_engine.halo_factor, 1.0);
      EXPECT_GT(plc_engine.improve_iter_max, 1);
      EXPECT_GT(plc_engine.util_pct, initial);
      // Growth has an upper bound as well: it raises the utilization above the initial value but
      // must not carry it past the goal chosen for this phase.
      EXPECT_LE(plc_engine.util_pct, plc_engine.util_phase_goal);
      // No instance is placed, so no edge of the board turns the growth to one side, and the box
      // must widen at its low end and its high end alike.
      EXPECT_LT(grown.xlo, chip.xlo);
      EXPECT_GT(grown.yhi, chip.yhi);
    } else {
      // One iteration: the halos keep their spacing, and the minimum growth
      // after the loop is all they gain.
      EXPECT_EQ(plc_engine.improve_iter_max, 1);
      EXPECT_LE(plc_engine.util_pct, plc_engine.util_phase_goal);
    }
  }
}
