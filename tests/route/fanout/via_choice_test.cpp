// The choice of vias: the via for a layer pair with and without the via
// table, the table's cell rules and its printout, the through-via lookup,
// and whether a via may stand on an SMD pad under the via-at-SMD rules.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "database/design_rule_settings.h"
#include "route/fanout/pin_vias.h"
#include "rules/via_grid.h"
#include "route/fanout/via_launch.h"
#include "route/fanout/via_table.h"
#include "route/maze/maze_state.h"
#include "route/maze/track_assignment.h"
#include "database/routing/wire_grid.h"
#include "database/routing/probe.h"
#include "rules/layer_rules.h"
#include "database/rule_record.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

class via_choice_test : public ::testing::Test {
 protected:
  explicit via_choice_test(int layers = 4) : db(layers) {}
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    reset_via_table();
    reset_grids();
    reset_layer_pitches();
  }
  // A routing via of square pads of half size h on the layers.
  term_typ* via(const char* name, int lo, int hi, int32_t half = 10) {
    padstack_typ* p = db.padstack(name, half, {{lo, hi}});
    p->zlo = static_cast<uint8_t>(lo), p->zhi = static_cast<uint8_t>(hi);
    p->xlo = p->ylo = -half, p->xhi = p->yhi = half;
    p->size = 2 * half;
    p->usable_as_via = true;
    term_typ* v = get_via(name);
    v->zlo = p->zlo, v->zhi = p->zhi;
    return v;
  }
  static std::string name_of(const term_typ* v) { return v ? v->pname : "none"; }
  design_builder db;
};

TEST_F(via_choice_test, WithoutTheTableTheFirstExactElseTheLastSpanningVia) {
  via("A", 1, 4);
  via("B", 1, 2);
  via("C", 1, 3);
  struct row {
    int z1, z2;
    const char* want;
  };
  const row rows[] = {
      {1, 2, "B"},  // exact range
      {2, 1, "B"},
      {2, 3, "C"},  // A and C span it, neither exactly: the later one
      {1, 4, "A"},
      {3, 4, "A"},
  };
  for (const row& r : rows) EXPECT_EQ(name_of(select_via_for_layers(r.z1, r.z2)), r.want) << r.z1 << "-" << r.z2;
}

TEST_F(via_choice_test, TheTablePrefersTheSmallerSpanThenSizeThenACircle) {
  via("A", 1, 4);
  via("B", 1, 2, 20);
  via("C", 1, 2, 10);
  term_typ* d = via("D", 3, 4, 10);
  term_typ* e = via("E", 3, 4, 10);
  for (shape_typ* s = e->p_pads->shapes; s; s = s->next) s->setShapeKind(CIRCLE);
  set_via_usage(via_usage_kind::kRouting, nullptr);
  set_via_table_active(true);
  EXPECT_EQ(name_of(select_via_for_layers(1, 2)), "C") << "the smaller of two equal spans";
  EXPECT_EQ(name_of(select_via_for_layers(2, 1)), "C");
  EXPECT_EQ(name_of(select_via_for_layers(1, 3)), "A");
  EXPECT_EQ(name_of(select_via_for_layers(3, 4)), "E") << "equal spans and sizes: the circle";
  EXPECT_EQ(name_of(via_table_cell(2, 2)), "none") << "no via on one layer of a longer via";
  EXPECT_EQ(single_via(), nullptr);
  (void)d;
}

TEST_F(via_choice_test, OneViaForEveryPairIsTheSingleVia) {
  term_typ* a = via("A", 1, 4);
  set_via_usage(via_usage_kind::kRouting, nullptr);
  EXPECT_EQ(single_via(), a);
  set_via_table_active(false);
  EXPECT_EQ(select_via_for_layers(2, 4), a);
  EXPECT_EQ(via_for_pair_or_single(4, 1), a);
}

TEST_F(via_choice_test, OnlySingleLayerViasIsReportedOnce) {
  via("S", 2, 2);
  output_capture out;
  set_via_usage(via_usage_kind::kRouting, nullptr);
  invalidate_via_table();
  set_via_usage(via_usage_kind::kRouting, nullptr);
  const std::string text = out.out() + out.err();
  const size_t first = text.find("No via available for router use.");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("No via available", first + 1), std::string::npos) << "once per run";
}

TEST_F(via_choice_test, ThroughViaOrTheCommandIsRefused) {
  via("B", 1, 2);
  {
    output_capture out;
    EXPECT_EQ(via_require_exec("SPLIT"), nullptr);
    EXPECT_NE(out.err().find("SPLIT command not executed."), std::string::npos);
  }
  term_typ* a = via("A", 1, 4);
  output_capture quiet;
  EXPECT_EQ(via_require_exec("SPLIT"), a);
  EXPECT_EQ(via_require_exec(""), a);
  EXPECT_EQ(quiet.out() + quiet.err(), "");
}

class via_report_test : public via_choice_test {
 protected:
  via_report_test() : via_choice_test(2) {}
};

TEST_F(via_report_test, RouteStartPrintsTheLayerPairMatrix) {
  via("V12", 1, 2);
  output_capture out;
  make_via_table_report(false);
  const std::string text = out.out() + out.err();
  EXPECT_NE(text.find("VIA   L1   L2\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" L1  ---  V12\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" L2  V12  ---\n"), std::string::npos) << text;
  EXPECT_TRUE(via_table_active());
}

// -- vias on SMD pads -----------------------------------------------------------------

class smd_via_test : public via_choice_test {
 protected:
  void SetUp() override {
    via_choice_test::SetUp();
    saved_features = design_rules.features;
    saved_mode = layer_working_rule(1)->via_at_smd;
    design_rules.features |= rule_feature_bits::kViaAtSmd;
  }
  void TearDown() override {
    design_rules.features = saved_features;
    layer_working_rule(1)->via_at_smd = saved_mode;
    via_choice_test::TearDown();
  }
  term_typ* smd(int32_t x, int32_t y, int32_t half) {
    const std::string n = std::to_string(++made);
    padstack_typ* pad = db.smd_pad(("P" + n).c_str(), half);
    image_typ* img = db.image(("I" + n).c_str());
    db.image_pin(img, "1", 0, 0, pad);
    place_typ* c = db.component(("U" + n).c_str(), img, x, y);
    term_typ* t = db.pin(c, "1");
    t->flags2 |= term_flags2::kViaPermitted;
    return t;
  }
  uint32_t saved_features = 0;
  uint8_t saved_mode = 0;
  int made = 0;
};

TEST_F(smd_via_test, AViaLandsOnAnSmdPadOnlyWhenTheRuleAllows) {
  namespace b = via_at_smd_bits;
  term_typ* blind = via("B", 1, 2, 15);
  term_typ* through = via("T", 1, 4, 15);
  set_via_grid(50, nullptr, grid_axis::kBoth, 0);
  struct row {
    uint8_t mode;
    int32_t half;  // of the pad at (130, 230)
    bool use_through;
    bool permitted;
    int result;
    int32_t x, y;
  };
  const row rows[] = {
      {0, 40, false, true, 1, 0, 0},                        // off
      {b::kOn, 40, false, false, 1, 0, 0},                  // the pin's permission bit is clear
      {b::kOn, 40, false, true, 0, 130, 230},               // on: at the pin
      {b::kOn, 40, true, true, 1, 0, 0},                    // a through via needs the thru bit
      {b::kOn | b::kThru, 40, true, true, 0, 130, 230},
      {b::kOn | b::kGrid, 40, false, true, 0, 100, 200},    // the grid line below, inside the pad
      {b::kOn | b::kGrid, 25, false, true, 0, 150, 250},    // below leaves the pad: the line above
      {b::kOn | b::kGrid, 10, false, true, 1, 0, 0},        // neither line inside
      {b::kOn | b::kFit, 40, false, true, 0, 130, 230},     // the via fits inside the pad
      {b::kOn | b::kFit, 12, false, true, 1, 0, 0},         // a via of half size 15 does not
  };
  for (const row& r : rows) {
    layer_working_rule(1)->via_at_smd = r.mode;
    term_typ* t = smd(130, 230, r.half);
    if (!r.permitted) t->flags2 &= ~term_flags2::kViaPermitted;
    int32_t x = 0, y = 0;
    EXPECT_EQ(via_at_smd_position(t, r.use_through ? through : blind, &x, &y), r.result)
        << "mode " << int(r.mode) << " half " << r.half;
    if (r.result == 0) {
      EXPECT_EQ(x, r.x) << "mode " << int(r.mode) << " half " << r.half;
      EXPECT_EQ(y, r.y);
    }
  }
}

TEST_F(smd_via_test, PadPositionsOnTheGridAndInsideACircle) {
  term_typ* v = via("B", 1, 2, 5);
  set_via_grid(70, nullptr, grid_axis::kBoth, 0);
  layer_working_rule(1)->via_at_smd = via_at_smd_bits::kOn | via_at_smd_bits::kGrid;
  term_typ* t = smd(105, 105, 40);
  probe_typ probe;
  // Half-way between lines goes up: (140, 140), a corner of the square pad.
  ASSERT_TRUE(via_position_at_pin(t->shape, &probe, v, false));
  EXPECT_EQ(probe.xlo, 140);
  EXPECT_EQ(probe.ylo, 140);
  EXPECT_EQ(probe.xhi, 140);
  // On a round pad of the same size it lies outside the circle.
  t->shape->setShapeKind(CIRCLE);
  EXPECT_FALSE(via_position_at_pin(t->shape, &probe, v, false));
}

// A via probe V launched from an SMD pad (100..160 x 200..260) with a
// wire probe running north from it on layer 2 along x = 140.  Where the
// pad's rule lets the via sit anywhere on it (on without grid) the found
// via is left where the search put it; otherwise it moves onto the wire's
// track, and with the grid bit across it to where the wire starts.
TEST_F(smd_via_test, AViaLeavingAnSmdPadIsLeftWhereItsRuleLetsItSit) {
  namespace b = via_at_smd_bits;
  term_typ* blind = via("B", 1, 2, 15);
  set_via_grid(10, nullptr, grid_axis::kBoth, 0);
  struct row {
    uint8_t mode;
    int32_t xlo, xhi, xpt, ypt;
  };
  const row rows[] = {
      {0, 140, 140, 140, 210},                 // no via on the pad: onto the track
      {b::kOn, 100, 160, 110, 210},            // left alone
      {b::kOn | b::kGrid, 140, 140, 140, 260}, // onto the track, at the wire's start
  };
  for (const row& r : rows) {
    SCOPED_TRACE(int(r.mode));
    layer_working_rule(1)->via_at_smd = r.mode;
    term_typ* t = smd(130, 230, 30);
    probe_typ v, c;
    v.setObjKind(OBJ_PROBE);
    v.setKind(RECT);
    v.setDir(0);
    v.setLayers(1, 2);
    v.set(100, 200, 160, 260);
    v.setXYpt(110, 210);
    v.psource = t->shape;
    v.aux_ref = blind->p_pads;
    c.setObjKind(OBJ_PROBE);
    c.setKind(RECT);
    c.setDir(DIR_N);
    c.setLayers(2, 2);
    c.set(140, 260, 140, 400);
    c.setXYpt(140, 260);
    c.psource = &v;
    v.next = &c;
    maze.target_probe = &c;
    constrain_via_exits();
    maze.target_probe = nullptr;
    EXPECT_EQ(v.xlo, r.xlo);
    EXPECT_EQ(v.xhi, r.xhi);
    EXPECT_EQ(v.xpt, r.xpt);
    EXPECT_EQ(v.ypt, r.ypt);
  }
}

}  // namespace
