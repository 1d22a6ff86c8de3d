// Test points kept away from the components on their side: a component
// body closer than the net's spacing is counted and marked, one at exactly
// the spacing is not, the spacing comes from the nearest level that gives
// it, and a back-side test point is held only to the components of the last
// layer.  Bodies of U1 are put into the placement index by hand at the gaps
// a case needs; a component placed with an outline brings its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "checks/conflict_markers.h"
#include "checks/testpoint_check.h"
#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "checks/optimize_queries.h"
#include "database/zones/zone.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// One test-point via of net N at (1000, 1000), wired to U1: a through pad
// of diameter 30 (front), or a pad on BOTTOM alone (back).  One part U1 far away owns
// the bodies the tests place.
std::string design(const std::string& pcb_rule, const std::string& class_rule, const std::string& net_rule,
                   bool back) {
  return "(pcb tp.dsn (resolution mil 1) (unit mil)\n"
         " (structure (layer TOP (type signal)) (layer BOTTOM (type signal))\n"
         "  (boundary (rect pcb 0 0 3000 3000)) (via v) (rule (width 10) (clearance 8))" +
         (pcb_rule.empty() ? "" : " (rule " + pcb_rule + ")") +
         ")\n"
         " (placement (component P (place U1 300 300 front 0) (place U2 2500 300 front 0)))\n"
         " (library (image P (pin p 1 0 0))\n"
         "  (padstack p (shape (circle TOP 50)) (shape (circle BOTTOM 50)) (attach off))\n" +
         (back ? "  (padstack v (shape (circle BOTTOM 30)) (attach off)))\n"
               : "  (padstack v (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off)))\n") +
         " (network (net N (pins U1-1 U2-1)" + (net_rule.empty() ? "" : " (rule " + net_rule + ")") + ")" +
         (class_rule.empty() ? "" : " (class K N (rule " + class_rule + "))") +
         ")\n"
         " (wiring (wire (path " + std::string(back ? "BOTTOM" : "TOP") + " 10 300 300 1000 300 1000 1000) (net N))\n"
         "  (via v 1000 1000 (net N) (attr test))))\n";
}

class TestpointSpacing : public ::testing::Test {
 protected:
  ~TestpointSpacing() override { clear(); }
  void load(const std::string& text) {
    clear();
    fresh = std::make_unique<design_builder>(0);
    folder = load_design_text(text, "kv_tps");
    output_capture quiet;
    zone_design(false);
    zone_unzoned_net_shapes();
  }
  // A component body of U1: a rectangle on the layer whose left edge lies
  // gap to the right of the test point's centre, level with it.
  shape_typ* body(int layer, int32_t gap) {
    place_typ* u1 = nullptr;
    for (place_typ* p = place_typ::firstPlace(); p; p = p->next)
      if (std::string(p->name()) == "U1") u1 = p;
    EXPECT_NE(u1, nullptr);
    auto* s = new shape_typ;
    s->setShapeKind(RECTANGLE);
    s->set(1000 + gap, 900, 1000 + gap + 200, 1100);
    s->setLayers(layer, layer);
    s->setComponent(u1);
    EXPECT_TRUE(zone_add_shape(s));
    bodies.push_back(s);
    return s;
  }
  term_typ* testpoint() {
    term_typ* found = nullptr;
    ZoneSearch* z = zone_search_begin(0, 0, 3000, 3000, 1, 2, 0, OBJ_TERM, false, route_zone_index());
    while (shape_typ* s = zone_search_next(z))
      if (s->term() && (s->term()->flags2 & term_flags2::kTestpoint)) found = s->term();
    z->release();
    return found;
  }
  void clear() {
    // The markers a check run by hand leaves on its running chain become
    // the design's, which go with it, as the whole check hands them over.
    prepend_running_markers();
    remove_all_conflict_markers();
    for (shape_typ* s : bodies) {
      unzone_shape(s);
      delete s;
    }
    bodies.clear();
    if (!folder.empty()) std::filesystem::remove_all(folder);
    folder.clear();
  }
  std::unique_ptr<design_builder> fresh;
  std::filesystem::path folder;
  std::vector<shape_typ*> bodies;
};

TEST_F(TestpointSpacing, CloserThanTheSpacingCountsAndExactlyAtItDoesNot) {
  // The centre keeps the centre-to-edge spacing (50); the pad's edge, 15
  // from the centre, keeps the image outline clearance (40).
  const struct {
    const char* name;
    const char* rule;
    int32_t gap;
    int want;
  } cases[] = {
      {"centre to edge one short", "(testpoint (comp_edge_center 50))", 49, 1},
      {"centre to edge exactly", "(testpoint (comp_edge_center 50))", 50, 0},
      {"pad to outline one short", "(testpoint (image_outline_clearance 40))", 15 + 39, 1},
      {"pad to outline exactly", "(testpoint (image_outline_clearance 40))", 15 + 40, 0},
      {"no distance given", "(testpoint (center_center 500))", 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(design("", "", c.rule, false));
    ASSERT_NE(testpoint(), nullptr);
    shape_typ* b = body(1, c.gap);
    EXPECT_EQ(testpoint_spacing_check(true, false), c.want);
    // A marked pair counts a clearance conflict on both shapes.
    EXPECT_EQ((b->check_marks & 1) != 0, c.want == 1);
  }
}

TEST_F(TestpointSpacing, APlacedComponentIsHeldOffByTheBodyPlacingGaveIt) {
  // U3's outline starts gap to the right of the test point's centre; its
  // lone pad lies 75 further on.
  for (const auto& [gap, want] : {std::pair{49, 1}, std::pair{50, 0}}) {
    SCOPED_TRACE(gap);
    std::string text = design("", "", "(testpoint (comp_edge_center 50))", false);
    text.insert(text.find("(component P"), "(component Q (place U3 " + std::to_string(1000 + gap) + " 1000 front 0)) ");
    text.insert(text.find("  (padstack p"), "  (image Q (outline (rect signal 0 -100 200 100)) (pin p 1 100 0))\n");
    load(text);
    ASSERT_NE(testpoint(), nullptr);
    EXPECT_EQ(testpoint_spacing_check(true, false), want);
  }
}

TEST_F(TestpointSpacing, TheNetsOwnRuleOverItsClassOverThePcbRule) {
  // A body 70 from the test point's centre.
  const struct {
    const char* name;
    const char* pcb;
    const char* cls;
    const char* net;
    int want;
  } cases[] = {
      {"the PCB rule alone, short of the body", "(testpoint (comp_edge_center 60))", "", "", 0},
      {"the class over the PCB rule", "(testpoint (comp_edge_center 60))", "(testpoint (comp_edge_center 80))", "",
       1},
      {"the net over its class", "", "(testpoint (comp_edge_center 80))", "(testpoint (comp_edge_center 60))", 0},
      {"the net over the PCB rule", "(testpoint (comp_edge_center 60))", "", "(testpoint (comp_edge_center 80))", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(design(c.pcb, c.cls, c.net, false));
    body(1, 70);
    EXPECT_EQ(testpoint_spacing_check(false, false), c.want);
  }
}

TEST_F(TestpointSpacing, ABackSideTestPointMeetsOnlyTheLastLayersBodies) {
  const struct {
    const char* name;
    bool back;
    int body_layer;
    int want;
  } cases[] = {
      {"front point, front body", false, 1, 1},
      {"front point, back body", false, 2, 0},
      {"back point, back body", true, 2, 1},
      {"back point, front body", true, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(design("", "", "(testpoint (comp_edge_center 50))", c.back));
    body(c.body_layer, 20);
    EXPECT_EQ(testpoint_spacing_check(false, false), c.want);
  }
}

TEST_F(TestpointSpacing, TheLargerOfTwoViolatedDistancesIsTheOneReported) {
  const struct {
    const char* name;
    const char* rule;
    int32_t gap;
    int32_t distance;
    bool outline;
  } cases[] = {
      // Both are broken: the larger names the violation.
      {"edge spacing larger", "(testpoint (image_outline_clearance 40) (comp_edge_center 60))", 30, 60, false},
      {"outline clearance larger", "(testpoint (image_outline_clearance 60) (comp_edge_center 40))", 30, 60, true},
      // Only the outline is broken, although its value is the smaller.
      {"outline alone", "(testpoint (image_outline_clearance 40) (comp_edge_center 50))", 52, 40, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(design("", "", c.rule, false));
    term_typ* t = testpoint();
    ASSERT_NE(t, nullptr);
    shape_typ* b = body(1, c.gap);
    int kind = -1;
    const testpoint_rule_typ* rule = get_net_testpoint_rule(t->net());
    ASSERT_TRUE(testpoint_component_violation(t, t->shape, b, rule, &kind));
    EXPECT_EQ(testpoint_violation_distance(rule, kind), c.distance);
    EXPECT_EQ(kind == 0, c.outline);
  }
  // No rule anywhere: no margin, nothing searched.
  load(design("", "", "", false));
  body(1, 0);
  EXPECT_LE(compute_testpoint_halo(), 0);
  EXPECT_EQ(testpoint_spacing_check(true, false), 0);
}

}  // namespace

TEST_F(TestpointSpacing, TheHaloFollowsTheRulesOfEachLoadedDesign) {
  // Read after each load, as the checker reads it, without a whole check
  // computing it first: a halo left from the design before would show.
  const struct {
    const char* name;
    const char* rule;
    int32_t halo;
  } cases[] = {
      {"centre spacing", "(testpoint (center_center 100))", 100},
      {"no rule", "", 0},
      // Measured from the pad: as far again as half the widest via pad.
      {"outline clearance", "(testpoint (image_outline_clearance 40))", 40 + 15},
      {"largest of the three", "(testpoint (center_center 20) (comp_edge_center 70) (image_outline_clearance 10))",
       70 + 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(design("", "", c.rule, false));
    EXPECT_EQ(testpoint_halo(), c.halo);
    EXPECT_EQ(compute_testpoint_halo(), c.halo);
  }
}

TEST_F(TestpointSpacing, AMazeProbeNearAnUnfixedTestPointPaysForIt) {
  // The test via stands at (1000, 1000) on TOP; a probe box of 20 whose
  // nearest edge lies gap to its left, with a spacing of 100 in force.
  const struct {
    const char* name;
    int32_t spacing;
    int32_t gap;
    int layer;
    bool fixed;
    int want;
  } cases[] = {
      {"within the spacing", 100, 99, 1, false, 25},
      {"a spacing off", 100, 101, 1, false, 0},
      {"the spacing unset", -1, 10, 1, false, 0},
      {"a fixed test point is free", 100, 10, 1, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(design("", "", "", false));
    term_typ* tp = testpoint();
    ASSERT_NE(tp, nullptr);
    tp->setFixedFlag(c.fixed);
    testpoint_probe& context = current_testpoint_probe();
    const testpoint_probe saved = context;
    context.spacing = c.spacing;
    // The via's box reaches 15 beyond its centre.
    const int32_t x = 1000 - 15 - c.gap;
    EXPECT_EQ(testpoint_probe_cost(x - 20, 990, x, 1010, c.layer), c.want);
    context = saved;
    tp->setFixedFlag(false);
  }
}

// What global routing reads of the test-point rule: how much the spacing of
// test points asks beyond a clearance between two terminals, and how far a
// via keeps from a component body.  Pads 30 and 40 across, clearance 8.
TEST(TestpointDistances, SpacingExcessAndComponentDistanceFollowTheContext) {
  padstack_typ small, large, odd;
  small.size = 30;
  large.size = 40;
  odd.size = 31;
  general_term_typ a, b;
  a.p_pads = &small;
  b.p_pads = &large;
  const struct {
    const char* name;
    bool test_point;
    bool back;
    int side;
    int32_t spacing;
    int32_t want;
  } excess[] = {
      {"beyond the clearance", true, false, 0, 100, 100 - 15 - 20 - 8},
      {"within the clearance already", true, false, 0, 40, 0},
      {"not a test point", false, false, 0, 100, 0},
      {"a test point of the other side", true, true, 0, 100, 0},
      {"the back's test point on the back", true, true, 1, 100, 57},
  };
  testpoint_probe& context = current_testpoint_probe();
  const testpoint_probe saved = context;
  for (const auto& c : excess) {
    SCOPED_TRACE(c.name);
    a.flags2 = c.test_point ? term_flags2::kTestpoint : 0;
    a.contact = c.back ? term_contact::kTestpointBack : 0;
    context.side = c.side;
    context.spacing = c.spacing;
    EXPECT_EQ(testpoint_spacing_excess(&a, 8, &b), c.want);
  }
  a.flags2 = 0;
  a.contact = 0;

  const struct {
    const char* name;
    int32_t outline, edge;
    const padstack_typ* via;
    int32_t want;
  } distance[] = {
      {"neither clearance set", -1, -1, &small, 0},
      {"the outline beyond the clearance", 40, -1, &small, 32},
      {"an outline within the clearance", 5, -1, &small, 0},
      {"the centre's distance with half the via", -1, 50, &small, 65},
      {"half an odd via rounds up", -1, 50, &odd, 66},
      {"never below the clearance", -1, 2, nullptr, 8},
      {"the larger of the two", 100, 10, &small, 92},
  };
  testpoint_rule_typ rule;
  context.rule = &rule;
  for (const auto& c : distance) {
    SCOPED_TRACE(c.name);
    rule.image_outline_clearance = c.outline;
    rule.comp_edge_center = c.edge;
    EXPECT_EQ(testpoint_component_distance(8, c.via), c.want);
  }
  context = saved;
  EXPECT_EQ(testpoint_component_distance(8, &small), 0) << "no rule in force";
}
