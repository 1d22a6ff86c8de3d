// The pin-optimisation records: sides carried onto turned and mirrored
// components, ranges and cost windows resolved against a side, and the
// merge and inheritance of block options.
#include <gtest/gtest.h>

#include <iterator>

#include "database/component.h"
#include "database/ic/pin_opt_records.h"
#include "database/layers.h"
#include "database/library.h"
#include "geometry/shape.h"
#include "database/rotate.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "support/design_builder.h"

namespace {

constexpr uint8_t kTop = 1, kBottom = 2, kRight = 4, kLeft = 8;

TEST(PinSides, MasksFollowTurnsAndMirrors) {
  struct row {
    uint8_t mask;
    double angle;
    int mirror;
    uint8_t expected;
  };
  const row rows[] = {
      {0, 90, 0, 0},    // no side stays none
      {15, 90, 3, 15},  // all sides stay all
      {kRight, 90, 0, kTop},  // a quarter turn counter-clockwise
      {kTop, 90, 0, kLeft},
      {kLeft, 90, 0, kBottom},
      {kBottom, 90, 0, kRight},
      {kRight, 45, 0, kRight},  // 45 and a half truncates to 45: no turn
      {kRight, 135, 0, kTop},
      {kRight, -90, 0, kBottom},  // three quarter turns
      {kRight, -45, 0, kRight},
      {kRight, 270, 0, kBottom},
      {kRight, 360, 0, kRight},
      {kRight | kTop, 180, 0, kLeft | kBottom},
      {kRight, 0, 1, kLeft},  // mirror in x
      {kTop, 0, 1, kTop},
      {kTop, 0, 2, kBottom},  // mirror in y
      {kRight | kTop, 0, 3, kLeft | kBottom},
      {kRight, 0, 4, kRight},  // no such mirror
      {kRight, 90, 1, kBottom},  // mirrored to left first, then turned
  };
  const bool saved = rotate_first_switch;
  rotate_first_switch = false;
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.mask) << " at " << r.angle << " mirror " << r.mirror);
    EXPECT_EQ(orient_side_mask(r.mask, r.angle, r.mirror, false), r.expected);
  }
  rotate_first_switch = saved;
}

TEST(PinSides, TurningFirstAndTheInverseSwapTheOrder) {
  const bool saved = rotate_first_switch;
  rotate_first_switch = false;
  EXPECT_EQ(orient_side(3, 90, 1, false), 2);  // right, mirrored left, turned bottom
  EXPECT_EQ(orient_side(3, 90, 1, true), 1);   // right, turned top, mirror keeps top
  rotate_first_switch = true;
  EXPECT_EQ(orient_side(3, 90, 1, false), 1);
  EXPECT_EQ(orient_side(3, 90, 1, true), 2);
  EXPECT_EQ(orient_side(0, 90, 1, false), 0);
  rotate_first_switch = saved;
}

TEST(PinSides, ValuesRangesAndRowsMoveWithTheTurn) {
  side_values v = {0, 7, 0, 3, 0};  // top 7, right 3
  orient_side_values(v, 90, 0);
  EXPECT_EQ(v, (side_values{0, 3, 0, 0, 7}));
  side_values all = {5, 0, 9, 0, 0};  // every side 5, bottom 9
  orient_side_values(all, 90, 0);
  EXPECT_EQ(all, (side_values{5, 5, 5, 9, 5}));

  std::array<std::optional<SideRange>, kSideCount> ranges;
  ranges[0].emplace().start_value = 1;
  ranges[3].emplace().start_value = 2;  // right
  orient_side_ranges(ranges, 90, 0);
  ASSERT_TRUE(ranges[1]);
  EXPECT_EQ(ranges[1]->start_value, 2);  // right came to top
  for (int s : {2, 3, 4}) {
    ASSERT_TRUE(ranges[s]) << s;
    EXPECT_EQ(ranges[s]->start_value, 1) << s;  // the rest copy the all-sides range
  }

  PinLayerTable table;
  layer_typ* m1 = reinterpret_cast<layer_typ*>(0x10);
  table.rows[1].push_back(m1);
  orient_layer_rows(table, 90, 0, false);
  EXPECT_TRUE(table.rows[1].empty());
  ASSERT_EQ(table.rows[4].size(), 1u);
  EXPECT_EQ(table.rows[4][0], m1);
}

TEST(PinSides, APinTurnsItsOwnCopyOfASharedDefault) {
  PinConstraint shared;
  shared.shared = true;
  shared.allowed_sides = kRight;
  PinOptPin pin("A", nullptr, &shared, false);
  pin.orient(90, 0);
  EXPECT_EQ(shared.allowed_sides, kRight);
  ASSERT_NE(pin.constraint, &shared);
  EXPECT_EQ(pin.constraint->allowed_sides, kTop);
  EXPECT_TRUE(pin.ownsConstraint());
}

TEST(SideRanges, ResolveKeepsTheCornerDistanceAndPlacesTheCostOnce) {
  SideRange pct;
  pct.kind = 2;
  pct.start_value = 150;  // past 100: nothing kept beyond the corner
  pct.end_value = 10;
  EXPECT_FALSE(pct.resolve(100, 300, 4));
  EXPECT_EQ(pct.start_offset, 4);
  EXPECT_EQ(pct.end_offset, 20);

  SideRange full;
  full.kind = 2;
  full.start_value = 60, full.end_value = 40;
  EXPECT_TRUE(full.resolve(0, 100, 0));  // no room left

  SideRange none;
  none.start_offset = 9;
  none.cost.emplace();
  none.cost->start = 10, none.cost->end = 20;
  EXPECT_FALSE(none.resolve(100, 300, 4));
  EXPECT_EQ(none.start_offset, 0);
  EXPECT_EQ(none.cost->start, 110);
  EXPECT_EQ(none.cost->end, 280);
  none.resolve(100, 300, 4);  // a second resolve leaves the window
  EXPECT_EQ(none.cost->start, 110);
  EXPECT_EQ(none.cost->end, 280);
}

TEST(SideRanges, CostWindowsPriceAndClampPositions) {
  PinOptPin pin("A", nullptr, nullptr, false);
  for (int32_t at : {-100, 0, 100}) EXPECT_EQ(pin.sideCost(1, at), 0) << "no range";
  SideRange& r = pin.constraint->makeSideRange(1, nullptr);
  r.cost.emplace();
  for (int32_t at : {-100, 0, 100}) EXPECT_EQ(pin.sideCost(1, at), 0) << "the default window is empty";
  r.cost->base = 5, r.cost->start = 10, r.cost->end = 20;
  struct row {
    int32_t at, cost, clamped;
  };
  for (const row& c : {row{4, 11, 10}, row{10, 5, 10}, row{15, 5, 15}, row{20, 5, 20}, row{26, 11, 20}}) {
    EXPECT_EQ(pin.sideCost(1, c.at), c.cost) << c.at;
    EXPECT_EQ(pin.clampToCost(1, c.at), c.clamped) << c.at;
  }
  EXPECT_EQ(pin.sideCost(7, 4), 0);
  EXPECT_EQ(pin.clampToCost(2, 4), 4);

  int32_t low = 0, high = 0;
  r.fitCostWindow(low, high, 4);
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 20);
  r.fitCostWindow(low, high, 15);  // wider than the window: centred
  EXPECT_EQ(low, 7);
  EXPECT_EQ(high, 21);
}

TEST(PinConstraints, BusDataAndWhatAPinIsOptimisedFor) {
  PinConstraint plain;
  PinConstraint copy(plain);
  ASSERT_TRUE(copy.bus);
  EXPECT_EQ((*copy.bus)[0], 1);

  PinOptPin pin("B", nullptr, nullptr, false);
  PinConstraint& c = *pin.constraint;
  c.pin_type = 2;
  EXPECT_FALSE(pin.isEvenBus());
  c.setBus(4, 3, 0);
  EXPECT_EQ(*c.bus, (side_values{4, 3, 3, 3, 3}));
  EXPECT_FALSE(c.bit_widths);
  EXPECT_TRUE(pin.isEvenBus());
  c.setBus(3, 0, 2);
  EXPECT_EQ(*c.bus, (side_values{3, 3, 3, 3, 3}));
  EXPECT_EQ(*c.bit_widths, (side_values{2, 2, 2, 2, 2}));
  EXPECT_FALSE(pin.isEvenBus());

  c.pin_type = 0;  // supply
  EXPECT_FALSE(pin.isOptimised(true));
  EXPECT_TRUE(pin.isOptimised(false));
  c.floating = false;
  EXPECT_FALSE(pin.isOptimised(false));

  c.setPinWidth(3, 12);
  c.setPinWidth(9, 99);
  EXPECT_EQ(c.pinWidth(3, 0), 12);
  EXPECT_EQ(c.pinWidth(9, 0), 0);
  EXPECT_EQ(c.pinThickness(-1, 0), 0);
}

TEST(PinAssignments, MergeCopiesWhatTheMaskNamesAndTheDefaultConstraint) {
  PinAssignment source("src", nullptr);
  source.legal_edges = kTop;
  source.num_pins = 4;
  source.pin_spacing = {1, 2, 3, 4, 5};
  source.set_mask = 0x4;
  source.side_records[2].emplace().start_offset = 7;
  source.pin_order.push_back({2, {{"A", 1, 0}}});
  source.default_constraint = std::make_unique<PinConstraint>();
  source.default_constraint->allowed_sides = kLeft;

  PinAssignment target("dst", nullptr);
  target.merge(source, false);
  EXPECT_EQ(target.legal_edges, kTop);
  EXPECT_EQ(target.num_pins, 2);
  EXPECT_EQ(target.pin_spacing, side_values{});
  EXPECT_FALSE(target.side_records[2]);
  EXPECT_TRUE(target.pin_order.empty());
  ASSERT_TRUE(target.default_constraint);
  EXPECT_EQ(target.default_constraint->allowed_sides, kLeft);
  EXPECT_TRUE(target.default_constraint->shared);
  EXPECT_EQ(target.set_mask, 0x4u);

  target.pin_order.push_back({1, {{"Z", 9, 0}}});
  target.side_records[2].emplace().start_offset = 1;
  source.set_mask = 0x1000 | 0x10000;
  source.side_records[3].emplace().start_offset = 8;
  target.merge(source, false);
  EXPECT_EQ(target.side_records[2]->start_offset, 1);  // only missing records come
  ASSERT_TRUE(target.side_records[3]);
  EXPECT_EQ(target.side_records[3]->start_offset, 8);
  ASSERT_EQ(target.pin_order.size(), 2u);
  EXPECT_EQ(target.pin_order[0].entries[0].name, "A");  // the source's go in front
}

TEST(PinAssignments, InheritTakesOnlyWhatTheBlockLeavesOpen) {
  PinAssignment design("design", nullptr);
  design.num_pins = 1;
  design.skip_supply = false;
  design.snap_on_grid = false;
  design.pin_spacing = {4, 4, 4, 4, 4};
  design.edge_offset = {2, 2, 2, 2, 2};
  design.legal_edges = kTop;
  design.macro_type = 1;

  PinAssignment block("blk", nullptr);
  block.num_pins = 3;
  block.snap_on_grid = true;
  block.set_mask = 0x2 | 0x4000;
  block.inheritFrom(design);
  EXPECT_EQ(block.num_pins, 3);
  EXPECT_TRUE(block.snap_on_grid);
  EXPECT_FALSE(block.skip_supply);
  EXPECT_EQ(block.pin_spacing, design.pin_spacing);
  EXPECT_EQ(block.edge_offset, design.edge_offset);
  EXPECT_EQ(block.legal_edges, kAllSidesMask);  // never inherited
  EXPECT_EQ(block.macro_type, 0);
}

TEST(PinAssignments, TheNearestCoveringEdgeOfASide) {
  PinAssignment a("blk", nullptr);
  EXPECT_EQ(a.nearestEdge(1, box_typ(0, 0, 1, 1)), nullptr);
  SideRange& top = a.side_records[1].emplace();
  top.edges = {box_typ(0, 100, 25, 100), box_typ(0, 80, 200, 80), box_typ(0, 60, 200, 60)};
  const box_typ pin(20, 55, 30, 65);
  // The first edge is too short, the third one lies inside the pin's reach
  // and nearest.
  EXPECT_EQ(a.nearestEdge(1, pin), &top.edges[2]);
  const box_typ above(20, 90, 30, 95);  // above every covering edge
  EXPECT_EQ(a.nearestEdge(1, above), nullptr);
  EXPECT_EQ(a.nearestEdge(0, pin), nullptr);

  int32_t start = 0, end = 0;
  EXPECT_FALSE(a.sideExtent(2, &start, &end));
  top.start_offset = 0, top.end_offset = 200;
  EXPECT_TRUE(a.sideExtent(1, &start, &end));
  EXPECT_EQ(end, 200);
}

TEST(PinAssignments, TurningABlockMovesItsEdgesSpacingAndPinOrder) {
  PinAssignment a("blk", nullptr);
  a.legal_edges = kRight | kBottom;
  a.pin_spacing = {0, 6, 0, 0, 0};
  a.side_records[3].emplace().start_offset = 5;
  a.pin_order.push_back({3, {}});
  a.orient(90, 0);
  EXPECT_EQ(a.legal_edges, kTop | kRight);
  EXPECT_EQ(a.pin_spacing, (side_values{0, 0, 0, 0, 6}));
  ASSERT_TRUE(a.side_records[1]);
  EXPECT_EQ(a.side_records[1]->start_offset, 5);
  EXPECT_FALSE(a.side_records[3]);
  EXPECT_EQ(a.pin_order[0].side, 1);
}

TEST(PinAssignments, CornerDistanceTakesTheGivenSpacingFirst) {
  PinAssignment a("blk", nullptr);
  a.corner_spacing[1] = 7;
  EXPECT_EQ(a.cornerDistance(1, 0), 7);
  a.edge_offset[2] = 3;
  EXPECT_EQ(a.cornerDistance(2, 0), 3 + layer_route(0).min_width / 2);
  EXPECT_EQ(a.cornerDistance(3, 0), layer_route(0).min_width / 2);
}

// A block of 200 by 160 placed at (1000, 500), its outline given as a
// rectangle or as a path walked either way round.
struct outlined_block {
  image_typ& image = *new_image("pin_opt_outlined_block");
  place_typ component;
  std::vector<std::unique_ptr<shape_typ>> shapes;

  outlined_block() {
    component.pimage = &image;
    component.x = 1000, component.y = 500;
  }
  ~outlined_block() {
    image.outline = nullptr;  // the test's own shapes
    remove_image(&image, false);
  }
  void rectangle() {
    auto& r = shapes.emplace_back(std::make_unique<shape_typ>());
    r->setShapeKind(RECTANGLE);
    r->set(-100, -80, 100, 80);
    image.outline = r.get();
  }
  void path(std::vector<std::pair<int32_t, int32_t>> corners) {
    shape_typ* last = nullptr;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
      auto& s = shapes.emplace_back(std::make_unique<shape_typ>());
      s->setShapeKind(PATH);
      s->xpt = corners[i].first, s->ypt = corners[i].second;
      s->xsize = corners[i + 1].first, s->ysize = corners[i + 1].second;
      if (last) last->next = s.get();
      else image.outline = s.get();
      last = s.get();
    }
  }
};

TEST(PinAssignments, SidesComeFromTheOutlineWalkedEitherWayRound) {
  struct row {
    const char* walk;
    int kind;  // 0 rectangle, 1 counter-clockwise path, 2 clockwise path
  };
  for (const row& r : {row{"rectangle", 0}, row{"counter-clockwise", 1}, row{"clockwise", 2}}) {
    SCOPED_TRACE(r.walk);
    outlined_block b;
    if (r.kind == 0) b.rectangle();
    else if (r.kind == 1) b.path({{-100, -80}, {100, -80}, {100, 80}, {-100, 80}, {-100, -80}});
    else b.path({{-100, -80}, {-100, 80}, {100, 80}, {100, -80}, {-100, -80}});
    PinAssignment design("design", nullptr);
    PinAssignment a("blk", &b.component);
    ASSERT_EQ(a.buildSidesFromOutline(design), 0);
    struct side_edge {
      int side;
      box_typ edge;
      int32_t start, end;
    };
    for (const side_edge& e : {side_edge{1, box_typ(900, 580, 1100, 580), 900, 1100},
                               side_edge{2, box_typ(900, 420, 1100, 420), 900, 1100},
                               side_edge{3, box_typ(1100, 420, 1100, 580), 420, 580},
                               side_edge{4, box_typ(900, 420, 900, 580), 420, 580}}) {
      SCOPED_TRACE(e.side);
      const std::vector<box_typ>* edges = a.sideEdges(e.side);
      ASSERT_TRUE(edges);
      ASSERT_EQ(edges->size(), 1u);
      EXPECT_EQ((*edges)[0].xlo, e.edge.xlo);
      EXPECT_EQ((*edges)[0].ylo, e.edge.ylo);
      EXPECT_EQ((*edges)[0].xhi, e.edge.xhi);
      EXPECT_EQ((*edges)[0].yhi, e.edge.yhi);
      int32_t start = 0, end = 0;
      ASSERT_TRUE(a.sideExtent(e.side, &start, &end));
      EXPECT_EQ(start, e.start);
      EXPECT_EQ(end, e.end);
    }
  }
}

TEST(PinAssignments, AnOutlineWithoutFourSidesFailsAndCornerSpacingMustLeaveRoom) {
  outlined_block none;
  PinAssignment design("design", nullptr);
  PinAssignment a("blk", &none.component);
  EXPECT_EQ(a.buildSidesFromOutline(design), 1);

  outlined_block b;
  b.rectangle();
  PinAssignment fits("blk", &b.component);
  fits.corner_spacing = {-1, 99, 99, 79, 79};
  fits.legal_edges = 1 | 8;
  fits.num_pins = 4;
  fits.snap_on_grid = fits.pin_on_boundary = true;
  fits.feedthrough_sides = 0x10 | 1;
  ASSERT_EQ(fits.buildSidesFromOutline(design), 0);
  EXPECT_EQ(fits.checkEdges(), 0);
  EXPECT_EQ(fits.num_pins, 2);  // no more pins than legal edges
  EXPECT_FALSE(fits.pin_on_boundary);
  EXPECT_EQ(fits.feedthrough_sides, 0x11u);
  ASSERT_TRUE(fits.default_constraint);
  EXPECT_TRUE(fits.default_constraint->shared);
  EXPECT_EQ(fits.default_constraint->allowed_sides, 1 | 8);
  EXPECT_EQ(fits.default_constraint->max_pins, 2);

  PinAssignment tight("blk", &b.component);
  tight.corner_spacing = {-1, 99, 99, 80, 79};  // 2 x 80 is the right side's length
  ASSERT_EQ(tight.buildSidesFromOutline(design), 0);
  EXPECT_EQ(tight.checkEdges(), 1);
}


// A two-layer design whose layer 1 has its own rule: minimum width 4,
// wire-to-via clearance 6 and via-to-via clearance 9, and a via whose pad
// is 14 wide and 8 tall on layer 1.
struct pitch_fixture {
  design_builder b{2};
  rule_typ rule;
  pitch_fixture() {
    layer_route(1).min_width = 4;
    rule.clearance[RULE_WIRE][RULE_VIA] = rule.clearance[RULE_VIA][RULE_WIRE] = 6;
    rule.clearance[RULE_VIA][RULE_VIA] = 9;
    layer_record(1)->layer_rule = &rule;
    padstack_typ* via = b.padstack("via12", 4, {{1, 1}, {2, 2}});
    via->usable_as_via = true;
    via->zlo = 1, via->zhi = 2;
    for (shape_typ* s = via->shapes; s; s = s->next)
      if (s->zlo == 1) s->xlo = -7, s->xhi = 7;
  }
  ~pitch_fixture() {
    layer_record(1)->layer_rule = nullptr;
    reset_grids();
  }
};

TEST(PinPitch, TheLayerRuleGivesThePitchOnceForBothOppositeSides) {
  pitch_fixture f;
  EXPECT_EQ(max_via_extent(true, 1), 14);
  EXPECT_EQ(max_via_extent(false, 1), 8);
  EXPECT_EQ(max_via_extent(true, 3), 0);  // no such layer in any via

  struct row {
    int min_pin_grid;
    int side;
    int32_t corner;  // the pitch from a corner: the rule's, over the corner spacing 0
    int32_t centre;  // the same side, centre to centre, once the cache holds it
  };
  const row rows[] = {
      // path to via: 4 + 6, and half of what the via is wider than the path
      {0, 1, 10 + 5, 15 + 4},
      {0, 3, 10 + 2, 12 + 4},  // along the side the via is 8 tall
      // via to via: 4 + 9, and all that the via is wider
      {2, 2, 13 + 10, 23 + 4},
      {1, 4, 0, 4},  // no wire grid and no routing pitch on the layer
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "grid " << r.min_pin_grid << " side " << r.side);
    PinAssignment a("blk", nullptr);
    a.min_pin_grid = r.min_pin_grid;
    a.corner_spacing = {0, 0, 0, 0, 0};
    EXPECT_EQ(a.pinPitch(r.side, 1, true, false, false), r.corner);
    const int opposite = r.side == 1 ? 2 : r.side == 2 ? 1 : r.side == 3 ? 4 : 3;
    EXPECT_EQ(a.pitch_cache[opposite][1], r.corner);
    EXPECT_EQ(a.pinPitch(opposite, 1, false, false, true), r.centre);
  }
  PinAssignment a("blk", nullptr);
  EXPECT_EQ(a.pinPitch(5, 1, true, false, false), 0);
  EXPECT_EQ(a.pinPitch(1, 3, true, false, false), 0);
  // A centre query on an empty cache counts the path's width as the pitch
  // and stores nothing.
  EXPECT_EQ(a.pinPitch(1, 1, false, false, true), 4);
  EXPECT_EQ(a.pitch_cache[1][1], 0);
}

TEST(PinPitch, ZeroCornerAndTheWireGrid) {
  pitch_fixture f;
  PinAssignment corner("blk", nullptr);
  corner.min_pin_grid = 3;
  corner.corner_spacing = {0, 0, 0, 0, 0};
  EXPECT_EQ(corner.pinPitch(1, 1, true, false, false), 0);  // whatever the rules

  // A grid of 10 in x: an edge-to-edge pitch of 23 for a width of 4 grows
  // to 26 (4 + 26 = 30); centre to centre, 23 grows to 30.
  ASSERT_EQ(set_layer_wire_grid(10, 1, grid_axis::kX, 0), 0);
  PinAssignment a("blk", nullptr);
  a.min_pin_grid = 1;
  a.pin_spacing = {0, 27, 27, 27, 27};
  EXPECT_EQ(a.pinPitch(1, 1, false, true, false), 26);
  a.pin_spacing = {0, 23, 23, 23, 23};
  EXPECT_EQ(a.pinPitch(1, 1, false, true, true), 30);
  EXPECT_EQ(a.pinPitch(1, 1, false, false, true), 23);  // not snapped
  a.snap_on_grid = false;
  EXPECT_EQ(a.pinPitch(1, 1, false, true, true), 23);
  a.snap_on_grid = true;
  EXPECT_EQ(a.pinPitch(3, 1, false, true, true), 23);  // no grid in y
}


TEST(PinPitch, AcrossTheSideFromTheLayerRuleOrTheThickness) {
  pitch_fixture f;
  f.rule.clearance[RULE_PIN][RULE_WIRE] = 6;
  EXPECT_EQ(pin_opt_layer_rule(1).pin_offset, 6);
  EXPECT_EQ(pin_opt_layer_rule(1).default_clearance, 0);  // no pin or wire clearance given
  PinAssignment a("blk", nullptr);
  EXPECT_EQ(a.acrossOffset(1, 1, 10), 13);  // top and right: t + b/2
  EXPECT_EQ(a.acrossOffset(1, 3, 10), 13);
  EXPECT_EQ(a.acrossOffset(1, 2, 10), -3);  // bottom and left: -(b/2)
  a.pin_on_boundary = true;
  EXPECT_EQ(a.acrossOffset(1, 4, 10), -5);
  EXPECT_EQ(a.acrossOffset(1, 1, 10), 15);

  struct row {
    int32_t value;
    int side;
    int32_t expected;
  };
  const row rows[] = {
      {30, 1, 25},  // one unit in, then down onto 5 + 10k
      {26, 1, 25},
      {25, 3, 15},  // already on the grid still moves one step in
      {25, 2, 35},
      {-20, 4, -15},
      {-15, 2, -5},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.value << " side " << r.side);
    EXPECT_EQ(snap_inward_to_grid(r.value, r.side, 10, 5), r.expected);
  }
  EXPECT_EQ(snap_inward_to_grid(7, 1, 0, 5), 7);
}

TEST(PinPitch, EdgePositionsMoveInwardFromTheOutline) {
  pitch_fixture f;
  f.rule.clearance[RULE_PIN][RULE_WIRE] = 6;
  const box_typ top(0, 100, 200, 100), left(0, 0, 0, 100);
  PinAssignment a("blk", nullptr);
  a.snap_on_grid = false;
  // Without a grid the pin's centre line: t/2 - o from the edge.
  EXPECT_EQ(a.edgePosition(top, 1, 1, a.acrossOffset(1, 1, 10), 10, nullptr, false), 100 + 5 - 13);
  EXPECT_EQ(a.edgePosition(left, 1, 4, a.acrossOffset(1, 4, 10), 10, nullptr, false), 0 + 5 + 3);
  a.edge_offset = {-1, 7, -1, -1, 4};
  EXPECT_EQ(a.edgePosition(top, 1, 1, 0, 10, nullptr, false), 93);  // the offset alone
  EXPECT_EQ(a.edgePosition(left, 1, 4, 0, 10, nullptr, false), 4);
  a.edge_offset = {-1, -1, -1, -1, -1};
  a.pin_on_boundary = true;
  EXPECT_EQ(a.edgePosition(top, 1, 1, 15, 10, nullptr, false), 100);

  // A pin inside the block goes in by its range's base cost.
  PinConstraint inside;
  inside.inside_block = true;
  inside.shared = true;  // the pin below only points at it
  inside.makeSideRange(1, nullptr).cost.emplace().base = 20;
  PinOptPin pin("A", nullptr, &inside, false);
  EXPECT_EQ(a.edgePosition(top, 1, 1, 15, 10, &pin, false), 80);

  // On the grid a pin steps one unit in and then snaps inward.
  PinAssignment g("blk", nullptr);
  ASSERT_EQ(set_layer_wire_grid(10, 1, grid_axis::kBoth, 0), 0);
  const int32_t on_top = g.edgePosition(top, 1, 1, g.acrossOffset(1, 1, 10), 10, nullptr, false);
  EXPECT_LT(on_top, 100);
  EXPECT_EQ(on_top, snap_y_to_wire_grid(99, 1, 10, snap_mode::kDown));
}


TEST(PinPitch, BusOffsetsAndSideWindows) {
  PinConstraint plain;
  plain.shared = true;
  PinOptPin pin("A", nullptr, &plain, false);
  EXPECT_EQ(pin.busOffset(100, 10, 4, 1, false), 8 + 2);  // (100 - 4) / 2 = 48 on a pitch of 10
  EXPECT_EQ(pin.busOffset(100, 10, 4, 1, true), 3 + 2);   // 9 pitches: half a pitch back
  EXPECT_EQ(pin.busOffset(10, 10, 40, 1, false), 5 + 20);  // -15 comes to 5 on the pitch

  PinConstraint bus;
  bus.shared = true;
  bus.pin_type = 2;
  bus.bus = side_values{2, 3, 0, 0, 0};  // two bits; 3 apart on top
  PinOptPin even("B", nullptr, &bus, false);
  EXPECT_EQ(even.busOffset(100, 10, 4, 1, false), 0 + 5);  // c = 10, (90 / 2 - 5) mod 10
  EXPECT_EQ(even.busOffset(100, 10, 4, 2, false), 3 + 2);  // no spacing on bottom: 48 - 5

  int32_t low = 0, high = 0;
  EXPECT_EQ(pin.sideWindow(1, low, high, nullptr), nullptr);
  EXPECT_EQ(low, -1);
  EXPECT_EQ(high, -1);
  SideRange& range = plain.makeSideRange(1, nullptr);
  range.window_low = 10, range.window_high = 50;
  EXPECT_EQ(pin.sideWindow(1, low, high, nullptr), &range);
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 50);
  // A pin inside the block takes the cost window, centred when narrower.
  plain.inside_block = true;
  SideCost& cost = range.cost.emplace();
  cost.start = 20, cost.end = 30;
  plain.pin_widths = {0, 4, 0, 0, 0};
  pin.sideWindow(1, low, high, nullptr);
  EXPECT_EQ(low, 20);
  EXPECT_EQ(high, 30);
  plain.pin_widths = {0, 16, 0, 0, 0};
  pin.sideWindow(1, low, high, nullptr);
  EXPECT_EQ(low, 17);
  EXPECT_EQ(high, 31);
}


TEST(PinPitch, ExternalJumpersShareTheirSideByTheFeedthroughPercentage) {
  pitch_fixture f;
  image_typ* image = f.b.image("JBLK");
  padstack_typ* pad = f.b.smd_pad("jpad", 2);
  f.b.image_pin(image, "J", 0, 0, pad);
  f.b.image_pin(image, "S", 10, 0, pad);
  place_typ* c = f.b.component("U1", image, 0, 0);
  term_typ* jumper = f.b.pin(c, "J");
  term_typ* signal = f.b.pin(c, "S");
  set_component_pin_assignment(c, std::make_unique<PinAssignment>(nullptr, nullptr));
  PinAssignment& block = *component_pin_assignment(c);
  block.corner_spacing = {-1, 10, -1, -1, -1};
  // Two edges on top, 100 and 60 long: 80 + 40 left between the corners.
  block.side_records[1].emplace().edges = {box_typ(0, 100, 100, 100), box_typ(100, 100, 160, 100)};
  block.feedthrough_percentage = {100, 50, 0};
  PinOptPin record("J", nullptr, nullptr, false);
  record.constraint->pin_type = 4;
  term_pin_opt_set(jumper, &record);

  EXPECT_TRUE(term_is_external_jumper(jumper));
  EXPECT_FALSE(term_is_external_jumper(signal));
  EXPECT_TRUE(jumper_use_fits(signal, 1, 2, 1000));  // not a jumper: always fits
  EXPECT_TRUE(jumper_use_fits(jumper, 1, 1, 60));    // half of 120
  EXPECT_FALSE(jumper_use_fits(jumper, 1, 1, 61));
  jumper_use_add(jumper, 1, 1, 50);
  EXPECT_TRUE(jumper_use_fits(jumper, 1, 1, 10));
  EXPECT_FALSE(jumper_use_fits(jumper, 1, 1, 11));
  EXPECT_TRUE(jumper_use_fits(jumper, 1, 2, 0));
  EXPECT_FALSE(jumper_use_fits(jumper, 1, 2, 1));  // a percentage of 0 takes nothing
  term_pin_opt_free(jumper);
  set_component_pin_assignment(c, nullptr);
}

}  // namespace
