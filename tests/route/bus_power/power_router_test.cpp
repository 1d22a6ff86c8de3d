// The power router's measures: the rule value a net meets on a layer, the
// spacing of ring nets in a band, which channels a ring band keeps, how the
// crossing rings are cut and trimmed, and which trunk a search takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/summary.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "route/bus_power/layer_rule_values.h"
#include "route/bus_power/power_mesh.h"
#include "route/control/route_costs.h"
#include "route/bus_power/power_ring.h"
#include "route/bus_power/power_trunks.h"
#include "route/bus_power/proute_pass.h"
#include "route/bus_power/proute_settings.h"
#include "route/bus_power/trunk_connect.h"
#include "route/cleanup/power_gpaths.h"
#include "reader/global_wiring.h"
#include "database/term.h"
#include "database/wire.h"
#include "runtime/layout_mode.h"
#include "database/rule_record.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// VDD has a clearance of its own, GND one of its class, M1 one of its own
// and the design one for everything else.
const char* kChip = R"((pcb rules.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer M1 (type signal) (rule (clearance 12)))
    (layer M2 (type signal))
    (boundary (rect pcb 0 0 1000 1000))
    (via via20)
    (rule (width 10) (clearance 8))
  )
  (placement (component BLK (place U1 500 500 front 0)))
  (library
    (image BLK (pin pad 1 -50 0) (pin pad 2 50 0) (pin pad 3 0 50))
    (padstack pad (shape (rect M1 -10 -10 10 10)) (attach off))
    (padstack via20 (shape (rect M1 -10 -10 10 10)) (shape (rect M2 -10 -10 10 10)) (attach off))
  )
  (network
    (net VDD (pins U1-1) (rule (width 10) (clearance 25)))
    (net GND (pins U1-2))
    (net SIG (pins U1-3))
    (class pwr GND (rule (width 10) (clearance 15)))
  )
))";

class power_rules : public testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(kChip, "kv_power_router_"));
    refresh_stale_rules();
  }
  void TearDown() override {
    set_clearance_scale(0.0);
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }
  std::unique_ptr<design_builder> fresh;
};

TEST_F(power_rules, TheFirstPositiveRuleAlongNetClassLayerDesignWins) {
  const struct {
    const char* net;
    int layer;
    int32_t expected;  // database units (10 per mil)
  } rows[] = {
      {"VDD", 2, 250},  // its own rule
      {"GND", 2, 150},  // its class rule
      {"SIG", 1, 120},  // the layer's rule
      {"SIG", 2, 80},   // the design rule
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.net);
    EXPECT_EQ(lookup_layer_rule_value(find_net(r.net), r.layer, RULE_WIRE, RULE_WIRE), r.expected);
  }
}

TEST(rule_table_value, ScalesByTheClearanceFactorAndTruncates) {
  rule_typ r;
  r.clearance[RULE_WIRE][RULE_VIA] = 7;
  EXPECT_EQ(rule_table_value(nullptr, RULE_WIRE, RULE_VIA), -1);
  EXPECT_EQ(rule_table_value(&r, RULE_WIRE, RULE_VIA), 7);
  set_clearance_scale(1.5);
  EXPECT_EQ(rule_table_value(&r, RULE_WIRE, RULE_VIA), 10);
  set_clearance_scale(0.0);
}

TEST_F(power_rules, RingOffsetsKeepBothNetsPitchApart) {
  // Pitch terms: VDD 250 + 50 = 300, GND 150 + 50 = 200; widths 100, no via
  // between M2 and itself.
  std::vector<ring_net> nets{ring_net{find_net("GND")}, ring_net{find_net("VDD")}};
  int32_t half = 0;
  const int32_t spread = ring_spacing(nets, 2, 2, 2, &half);
  EXPECT_EQ(nets[0].pitch, 200);
  EXPECT_EQ(nets[1].pitch, 300);
  EXPECT_EQ(nets[1].offset, 350);
  EXPECT_EQ(spread, 350);
  EXPECT_EQ(half, (300 + 100 + 350) / 2);
}

TEST(ring_faces, OverlapAlongTheBandMustExceedTheGapAcrossIt) {
  const box_typ component(100, 100, 200, 200);
  const struct {
    const char* what;
    box_typ segment;
    int direction;
    bool expected;
  } rows[] = {
      {"below, gap 50, overlap 100", {0, 40, 300, 50}, 2, true},
      {"below, gap equal to the overlap", {150, 40, 300, 50}, 2, false},
      {"above, gap 10, overlap 20", {180, 210, 400, 220}, 2, true},
      {"beside it along x only", {300, 100, 400, 200}, 2, false},
      {"across the component", {0, 140, 300, 160}, 2, true},
      {"left, vertical band", {60, 0, 80, 300}, 1, true},
      {"right, vertical band too far", {310, 150, 320, 300}, 1, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(ring_faces(r.segment, component, r.direction), r.expected);
  }
}

TEST(filter_ring_segments, KeepsTheNearestFacingBandOnEachSideUnlessAFartherOneRunsBesideMore) {
  // Horizontal bands around one component; a component met before it keeps
  // a band that this one's nearer band would hide.
  const std::vector<box_typ> components{{1000, 0, 1100, 10}, {100, 100, 200, 200}};
  std::vector<ring_segment> segments = {
      {{0, 80, 300, 90}},      // below, nearest: kept
      {{0, 20, 1200, 30}},     // below, behind the nearest for the first, faces the second: kept
      {{0, 50, 300, 60}},      // below, hidden behind the nearest: dropped
      {{120, 210, 180, 220}},  // above, nearest but beside only part of it: kept
      {{0, 230, 300, 240}},    // above, farther and beside all of it: kept
      {{0, 900, 300, 910}},    // far above, faces nothing: dropped
  };
  filter_ring_segments(segments, components, 2);
  std::vector<int32_t> kept;
  for (const ring_segment& s : segments) kept.push_back(s.band.ylo);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<int32_t>{20, 80, 210, 230}));
}

TEST(drop_crowded_segments, KeepsTheLongerOfTwoBandsCloserThanAPitch) {
  // Horizontal bands; keep 20 apart.  The second runs 10 above the first
  // over part of its length, the third 30 above it, the fourth 10 beyond
  // the first's end on its line.
  std::vector<ring_segment> segments = {
      {{0, 100, 500, 120}},
      {{300, 130, 600, 150}},
      {{0, 150, 200, 170}},
      {{510, 100, 700, 120}},
  };
  drop_crowded_segments(segments, 2, 20);
  std::vector<std::pair<int32_t, int32_t>> kept;
  for (const ring_segment& s : segments) kept.emplace_back(s.band.xlo, s.band.ylo);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::pair<int32_t, int32_t>>{{0, 100}, {0, 150}}));
}

// A square ring of one net around a component at the centre, its lines
// reaching 30 past each other (60 for the top one, beside a small component
// over the top right corner), with a long line of the bottom side running
// on beside a second component to the right, and the left side running on
// far below, beside nothing.
struct square_ring {
  std::vector<ring_line> lines;
  std::vector<box_typ> components{{400, 400, 600, 600}, {1200, 50, 1800, 150}, {1000, 1020, 1100, 1100}};
  explicit square_ring(int vertical_layer) {
    lines.push_back(ring_line{1, true, 0, -30, 2000, 10});      // bottom, on past the corner
    lines.push_back(ring_line{1, true, 1000, -30, 1060, 10});   // top
    lines.push_back(ring_line{vertical_layer, false, 0, -1000, 1030, 10});  // left, on far below
    lines.push_back(ring_line{vertical_layer, false, 1000, -30, 1030, 10}); // right
  }
};

TEST(ring_crossings, MeetsEachCrossingOnceOnOneLayerOrTwo) {
  for (int vertical_layer : {1, 2}) {
    SCOPED_TRACE(vertical_layer);
    const square_ring ring(vertical_layer);
    const std::vector<ring_cross> c = ring_crossings(ring.lines, 1, vertical_layer);
    std::vector<std::pair<int32_t, int32_t>> at;
    for (const ring_cross& x : c) at.emplace_back(x.x, x.y);
    std::sort(at.begin(), at.end());
    EXPECT_EQ(at, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 1000}, {1000, 0}, {1000, 1000}}));
  }
}

TEST(trim_ring_lines, DropsShortStubsAndStubsBesideNothingAndKeepsALongStubBesideAComponent) {
  const square_ring ring(2);
  std::vector<ring_cross> c = ring_crossings(ring.lines, 1, 2);
  const std::vector<ring_piece> pieces = trim_ring_lines(ring.lines, c, 20, 20, ring.components);
  struct kept {
    int line;
    int32_t lo, hi;
    bool lo_free, hi_free;
    bool operator==(const kept&) const = default;
  };
  std::vector<kept> got;
  for (const ring_piece& p : pieces) got.push_back({p.line, p.lo, p.hi, p.lo_cross < 0, p.hi_cross < 0});
  std::sort(got.begin(), got.end(), [](const kept& a, const kept& b) { return a.line != b.line ? a.line < b.line : a.lo < b.lo; });
  const std::vector<kept> expected = {
      {0, 0, 1000, false, false},
      {0, 1000, 2000, false, true},  // runs on beside the second component
      {1, 0, 1000, false, false},
      {2, 0, 1000, false, false},
      {3, 0, 1000, false, false},
  };
  EXPECT_EQ(got, expected);
  for (const ring_cross& x : c) EXPECT_TRUE(x.alive);
}

TEST(trim_ring_lines, DropsALineThatCrossesNothingAndACrossingLeftWithOnePiece) {
  // A lone line beside a component goes; so does an L of two lines whose
  // arms are short stubs: the corner is left with nothing.
  const std::vector<box_typ> components{{0, 100, 1000, 200}};
  const std::vector<ring_line> lines = {
      ring_line{1, true, 50, 0, 1000, 10},
      ring_line{1, true, 5000, 0, 60, 10},
      ring_line{2, false, 30, 4990, 5050, 10},
  };
  std::vector<ring_cross> c = ring_crossings(lines, 1, 2);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_TRUE(trim_ring_lines(lines, c, 20, 20, components).empty());
  EXPECT_FALSE(c[0].alive);
}

// Vertical trunks at x 100, 300 and 500 spanning y 0..1000; horizontal ones
// at y 100, 300 and 500 spanning x 0..1000.
struct trunk_board {
  std::vector<shape_typ*> keep;
  std::vector<shape_typ*> vertical, horizontal;
  trunk_board(const trunk_board&) = delete;
  trunk_board& operator=(const trunk_board&) = delete;
  ~trunk_board() {
    for (shape_typ* s : keep) delete_shape(s);
  }
  trunk_board() {
    for (int32_t c : {100, 300, 500}) {
      vertical.push_back(make(c - 10, 0, c + 10, 1000));
      horizontal.push_back(make(0, c - 10, 1000, c + 10));
    }
  }
  shape_typ* make(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    shape_typ* s = new_layer_shape(RECTANGLE, OBJ_TERM, DIR_N, (xlo + xhi) / 2, (ylo + yhi) / 2, xhi - xlo, yhi - ylo,
                                   0, xlo, ylo, xhi, yhi, 1, nullptr);
    keep.push_back(s);
    return s;
  }
};

TEST(find_trunk, EastAndNorthTakeTheFirstPastTheLowEdgeWestAndSouthTheNearestToTheHighEdge) {
  trunk_board b;
  const struct {
    const char* what;
    int side;
    int32_t x1, y1, x2, y2;
    int expected;  // index into the list, -1 none
  } rows[] = {
      {"east from 200", trunk_side::kEast, 200, 400, 1000, 600, 1},
      {"west up to 400", trunk_side::kWest, 0, 400, 400, 600, 1},
      {"west up to 250", trunk_side::kWest, 0, 400, 250, 600, 0},
      {"north from 320", trunk_side::kNorth, 400, 320, 600, 1000, 2},
      {"south up to 480", trunk_side::kSouth, 400, 0, 600, 480, 1},
      {"east past the last", trunk_side::kEast, 520, 400, 1000, 600, -1},
      {"west outside the trunks' span", trunk_side::kWest, 0, 1200, 400, 1300, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const bool ew = r.side == trunk_side::kEast || r.side == trunk_side::kWest;
    const auto& list = ew ? b.vertical : b.horizontal;
    shape_typ* found = find_trunk(nullptr, list, r.x1, r.y1, r.x2, r.y2, r.side, false, nullptr);
    EXPECT_EQ(found, r.expected < 0 ? nullptr : list[static_cast<size_t>(r.expected)]);
  }
}

// Two VDD pins on M1, the chip of the stripe scenario.
const char* kStripeChip = R"((ic power.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer M1 (type signal) (direction horizontal))
    (layer M2 (type signal) (direction vertical))
    (boundary (rect pcb 0 0 1000 600))
    (via via20)
    (rule (width 10) (clearance 8))
  )
  (placement (component BLK (place U1 300 300 front 0) (place U2 700 300 front 0)))
  (library
    (image BLK (pin pad 1 -50 0) (pin pad 2 50 -100))
    (padstack pad (shape (rect M1 -15 -15 15 15)) (attach off))
    (padstack via20 (shape (rect M1 -10 -10 10 10)) (shape (rect M2 -10 -10 10 10)) (attach off))
  )
  (network
    (net VDD (pins U1-1 U2-1))
    (net GND (pins U1-2 U2-2))
    (class pwr VDD GND (rule (width 30) (clearance 8)))
  )
  (wiring)
))";

// The power router keeps the nets it routed and the stripes each command
// laid for the run; a design loaded after them has other nets and shapes,
// and a stripe command there must not join its stripes to the last
// design's.
TEST(power_state, LoadingAnotherDesignLetsGoWhatTheLastDesignsCommandsKept) {
  // The power router is a word of IC designs.
  struct ic_run {
    ic_run() { ic_mode_flag = true; }
    ~ic_run() { ic_mode_flag = false; reset_units(); reset_startup_settings(); }
  } ic;
  struct scratch {
    std::filesystem::path dir;
    ~scratch() { std::filesystem::remove_all(dir); }
  };
  {
    design_builder first(0);
    scratch files{load_design_text(kStripeChip, "kv_power_state_")};
    run_command_line("proute stripe (net VDD) (layer M1) (direction horizontal) (first_offset 285) (gap 400)");
    // A GND stripe that misses the GND pins leaves GND open: the failure
    // check keeps the net.
    run_command_line("proute stripe (net GND) (layer M1) (direction horizontal) (first_offset 100) (gap 400)");
    ASSERT_NE(proute_routed_nets, nullptr);
    ASSERT_EQ(count_vias(), 0);
  }
  // The first design's records are freed; the second takes their place.
  design_builder second(0);
  scratch files{load_design_text(kStripeChip, "kv_power_state_")};
  EXPECT_EQ(proute_routed_nets, nullptr);
  EXPECT_EQ(proute_made_wires, nullptr);
  EXPECT_EQ(proute_current_wire, nullptr);
  // The new design has no M1 stripe to join: no via may be made (the
  // stripe scenario shows the join within one design).
  run_command_line("proute stripe (net VDD) (layer M2) (direction vertical) (first_offset 500) (gap 600) (insert_via on)");
  EXPECT_EQ(count_vias(), 0);
}

// The stripe chip with a via wider than the stripes and a GND pad on M2
// just above the first crossing: the via there would meet the pad.
const char* kMeshFailureChip = R"((ic mesh.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer M1 (type signal) (direction horizontal))
    (layer M2 (type signal) (direction vertical))
    (boundary (rect pcb 0 0 1000 600))
    (via via50)
    (rule (width 10) (clearance 8))
  )
  (placement (component BLK (place U1 300 300 front 0) (place U2 700 300 front 0)))
  (library
    (image BLK (pin pad 1 -50 0) (pin pad 2 50 -100) (pin pad2 3 15 40))
    (padstack pad (shape (rect M1 -15 -15 15 15)) (attach off))
    (padstack pad2 (shape (rect M2 -10 -10 10 10)) (attach off))
    (padstack via50 (shape (rect M1 -25 -25 25 25)) (shape (rect M2 -25 -25 25 25)) (attach off))
  )
  (network
    (net VDD (pins U1-1 U2-1))
    (net GND (pins U1-2 U2-2 U1-3 U2-3))
    (class pwr VDD GND (rule (width 30) (clearance 8)))
  )
  (wiring)
))";

// The via-on-mesh failures name the nets and places of the design they
// were found on; the report of a design loaded after it lists none.
TEST(power_state, LoadingAnotherDesignForgetsTheLastDesignsMeshFailures) {
  struct ic_run {
    ic_run() { ic_mode_flag = true; }
    ~ic_run() { ic_mode_flag = false; reset_units(); reset_startup_settings(); }
  } ic;
  struct scratch {
    std::filesystem::path dir;
    ~scratch() { std::filesystem::remove_all(dir); }
  };
  {
    design_builder first(0);
    scratch files{load_design_text(kMeshFailureChip, "kv_mesh_state_")};
    run_command_line("proute stripe (net VDD) (layer M1) (direction horizontal) (first_offset 285) (gap 400)");
    run_command_line("proute stripe (net VDD) (layer M2) (direction vertical) (first_offset 300) (gap 600)");
    run_command_line("proute via_on_mesh (net VDD)");
    ASSERT_EQ(connection_failure_count(), 1);
    ASSERT_EQ(count_vias(), 1);
  }
  design_builder second(0);
  scratch files{load_design_text(kStripeChip, "kv_mesh_state_")};
  EXPECT_EQ(connection_failure_count(), 0);
}

// A power-route pass holds seven cost settings of its own while it runs;
// the user's settings are back after it, whatever they were.
TEST(power_state, APassGivesTheUsersCostSettingsBack) {
  struct ic_run {
    ic_run() { ic_mode_flag = true; }
    ~ic_run() { ic_mode_flag = false; clear_user_costs(); reset_units(); reset_startup_settings(); }
  } ic;
  design_builder fresh(0);
  std::filesystem::remove_all(load_design_text(kStripeChip, "kv_power_costs_"));
  user_costs.crossing = 7;
  user_costs.squeeze = -1;
  user_costs.tjwire = 30;
  user_costs.random = 5;
  const router_cost_record before = user_costs;
  run_command_line("proute stripe (net VDD) (layer M1) (direction horizontal) (first_offset 285) (gap 400)");
  using R = router_cost_record;
  for (int32_t R::*f : {&R::crossing, &R::squeeze, &R::tjwire, &R::tjvia, &R::random, &R::push, &R::penalty})
    EXPECT_EQ(user_costs.*f, before.*f);
}

// The stripe chip with a VDD trunk wire along M1 below the pins: the chip
// of the trunk joins.
std::string trunk_chip() {
  std::string text = kStripeChip;
  const std::string empty = "(wiring)";
  text.replace(text.find(empty), empty.size(), "(wiring (wire (path M1 30 100 100 900 100) (net VDD)))");
  return text;
}

class trunk_joins : public testing::Test {
 protected:
  void SetUp() override {
    ic_mode_flag = true;
    proute.proute_kind = PROUTE_CELL_ROW;
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(trunk_chip(), "kv_trunk_joins_"));
    vdd = find_net("VDD");
    ASSERT_NE(vdd, nullptr);
    for (term_typ* t = vdd->first_term; t; t = t->pterm)
      if (t->isPinOrSmd() && t->x == 2500) pin = t;
    ASSERT_NE(pin, nullptr);
    for (wire_typ* w = vdd->first_wire; w; w = w->next_in_net)
      if (w->shape && w->width == 300) trunk = w->shape;
    ASSERT_NE(trunk, nullptr);
  }
  void TearDown() override {
    proute.proute_kind = PROUTE_CELL_ROW;
    proute_current_wire = nullptr;
    fresh.reset();
    ic_mode_flag = false;
    reset_units();
    reset_startup_settings();
  }
  int live_wires() const {
    int n = 0;
    for (const wire_typ* w = vdd->first_wire; w; w = w->next_in_net) n += w->state() != WIRE_DELETED;
    return n;
  }
  int point_terminals() const {
    int n = 0;
    for (const term_typ* t = vdd->first_term; t; t = t->pterm) n += t->node() == XYZ;
    return n;
  }
  std::unique_ptr<design_builder> fresh;
  net_typ* vdd = nullptr;
  term_typ* pin = nullptr;
  shape_typ* trunk = nullptr;
};

// A second join of the pin to the same point of a trunk wire ends on the
// point terminal the first one teed into the trunk: no second tee, no
// second connection.
TEST_F(trunk_joins, ASecondJoinToTheSamePointOfATrunkReusesItsConnection) {
  bool joined = true;
  ASSERT_EQ(connect_to_trunk(trunk, pin, 2500, 1000, 2, &joined), 1);
  EXPECT_FALSE(joined);
  wire_typ* first = proute_current_wire;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->termFrom(), pin);
  const int wires = live_wires(), points = point_terminals();
  ASSERT_EQ(connect_to_trunk(trunk, pin, 2500, 1000, 2, &joined), 1);
  EXPECT_EQ(proute_current_wire, first);
  EXPECT_EQ(live_wires(), wires);
  EXPECT_EQ(point_terminals(), points);
}

// Joining a pin to a terminal: the kinds that shape their own joins reuse
// the connection already there; stripe and via_on_mesh make a guide and a
// wire at every call.
TEST_F(trunk_joins, OnlyTheLooseKindsMakeAConnectionAtEveryCall) {
  term_typ* other = nullptr;
  for (term_typ* t = vdd->first_term; t; t = t->pterm)
    if (t->isPinOrSmd() && t != pin) other = t;
  ASSERT_NE(other, nullptr);
  const struct {
    int kind;
    int added;
  } rows[] = {{PROUTE_CELL_ROW, 0}, {PROUTE_PIN_TRUNK, 0}, {PROUTE_STRIPE, 2}, {PROUTE_VIA_ON_MESH, 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    proute.proute_kind = r.kind;
    const int before = live_wires();
    bool joined = true;
    ASSERT_EQ(connect_to_trunk(other->shape, pin, other->x, other->y, 1, &joined), 1);
    wire_typ* first = proute_current_wire;
    ASSERT_EQ(connect_to_trunk(other->shape, pin, other->x, other->y, 1, &joined), 1);
    EXPECT_EQ(live_wires() - before, r.added);
    EXPECT_EQ(proute_current_wire == first, r.added == 0);
    EXPECT_EQ(proute_current_wire->termFrom(), pin);
  }
}

// What a scenario board ends with after its commands.
struct routed_figures {
  int unrouted = 0;
  int vias = 0;
  int wires = 0;  // with copper
  int conflicts = 0;
  bool operator==(const routed_figures&) const = default;
};

routed_figures figures_now() {
  routed_figures f;
  f.unrouted = count_unrouted();
  f.vias = count_vias();
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->shape && w->state() != WIRE_DELETED) ++f.wires;
  output_capture quiet;
  check_all_conflicts(-1);
  f.conflicts = conflict_cross_total + conflict_clear_total;
  return f;
}

// The power router, the bus pass and the track router keep nets, wires,
// shapes and terminals of a design between their commands.  The scenario
// boards are loaded in turn twice over, each after another board's records
// were freed: a board's commands must end as they did the first time, and
// nothing may reach the freed records of the board before it.
TEST(power_state, ScenarioBoardsRouteAlikeWhenLoadedAfterAnotherDesign) {
  const struct {
    const char* folder;  // of tests/behaviour/cases
    const char* design;
    bool ic;
    std::vector<const char*> commands;
  } rows[] = {
      {"proute_stripes", "power.dsn", true,
       // The stripe flags keep their values across commands: the first
       // stripe is laid with insert_via off, as another design's last
       // command may have left it on.
       {"proute stripe (net VDD) (layer M1) (direction horizontal) (first_offset 285) (gap 400) (insert_via off)",
        "proute stripe (net VDD) (layer M2) (direction vertical) (first_offset 300) (gap 200) (insert_via on)",
        "proute stripe (net GND) (layer M2) (direction vertical) (first_offset 360) (gap 200)"}},
      {"proute_pin_trunk", "trunk.dsn", true, {"proute pin_trunk (net VDD) (component U1 U2)"}},
      {"proute_cell_row", "cells.dsn", true, {"proute cell_row (net VDD GND) (component C*)"}},
      {"proute_ring", "power.dsn", true,
       {"proute ring (net VDD GND) (primary_layer M1 M2) (components U1 U2)"}},
      {"proute_io_ring", "io.dsn", true, {"proute io_ring (net VDD) (component P*)"}},
      {"troute_tracks", "tracks.dsn", true, {"cb_groute 2", "troute"}},
      {"bus_component_pairs", "bus.dsn", false, {"bus"}},
  };
  struct run_mode {
    ~run_mode() {
      ic_mode_flag = false;
      reset_units();
      reset_startup_settings();
    }
  } mode;
  const std::filesystem::path cases = std::filesystem::path(KV_SOURCE_DIR) / "tests" / "behaviour" / "cases";
  std::vector<routed_figures> first(std::size(rows));
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(rows); ++i) {
      const auto& r = rows[i];
      SCOPED_TRACE(std::string(r.folder) + (round ? ", second round" : ", first round"));
      std::ifstream in(cases / r.folder / r.design);
      ASSERT_TRUE(in) << "scenario board missing";
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      ic_mode_flag = r.ic;
      design_builder fresh(0);
      unbuild_zone_indexes();
      struct folder_remover {
        std::filesystem::path folder;
        ~folder_remover() { std::filesystem::remove_all(folder); }
      } const scratch{load_design_text(text, "kv_design_switch_")};
      const routed_figures loaded = figures_now();
      for (const char* line : r.commands) {
        int result = -1;
        const std::string said = run_command_line(line, &result);
        EXPECT_EQ(result, 0) << line << "\n" << said;
      }
      const std::string report = "report status " + (scratch.folder / "status.rpt").string();
      run_command_line(report.c_str());
      const routed_figures now = figures_now();
      EXPECT_FALSE(now == loaded) << "the commands made nothing";
      if (round == 0) first[i] = now;
      else EXPECT_TRUE(now == first[i]) << "unrouted " << now.unrouted << " (was " << first[i].unrouted << "), vias "
                                        << now.vias << " (" << first[i].vias << "), wires " << now.wires << " ("
                                        << first[i].wires << "), conflicts " << now.conflicts << " ("
                                        << first[i].conflicts << ")";
    }
  }
}


// A pin's connection left to the router runs along a corridor on the layer
// whose direction fits its run (M2: the range the pin and the trunk share,
// M1, is widened by one and M1 runs across), five widths wide, bridged on
// M1..M2 to the pin and to the trunk with room for the via step beside them
// (the width, the via's 20 and the clearance of 8 around each); the boxes go
// once the router is done.
TEST_F(trunk_joins, APinLeftToTheRouterGetsACorridorOnTheLayerOfItsRunUntilTheRouterIsDone) {
  wire_typ* w = nullptr;
  for (wire_typ* c = vdd->first_wire; c && !w; c = c->next_in_net)
    if (c->state() != WIRE_DELETED && !c->shape) w = c;
  ASSERT_NE(w, nullptr);
  const bool had_gpaths = design_has_gpaths();
  const box_typ corridor(2350, 900, 2650, 3100);
  EXPECT_EQ(add_pin_trunk_gpath(w, corridor, false, 100, 1, 2, pin->shape, trunk), 3);
  struct want {
    int32_t xlo, ylo, xhi, yhi;
    int zlo, zhi;
  };
  const want boxes[] = {{1970, 2470, 3030, 3530, 1, 2}, {2250, 900, 2750, 3100, 2, 2}, {1970, 520, 3030, 1530, 1, 2}};
  const gpath_typ* g = w->gpaths;
  for (const want& b : boxes) {
    ASSERT_NE(g, nullptr);
    EXPECT_EQ((std::vector<int>{g->xlo, g->ylo, g->xhi, g->yhi, g->zlo, g->zhi}),
              (std::vector<int>{b.xlo, b.ylo, b.xhi, b.yhi, b.zlo, b.zhi}));
    g = g->nextGPath();
  }
  EXPECT_EQ(g, nullptr);
  release_power_gpaths();
  EXPECT_EQ(w->gpaths, nullptr);
  EXPECT_EQ(design_has_gpaths(), had_gpaths);
}

}  // namespace
