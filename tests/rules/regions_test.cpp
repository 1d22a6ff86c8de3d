// Rule regions of a small board: the rule in force inside and outside them,
// the precedence of overlapping, net and class regions, the edges, the
// generated names, and forgetting regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "../reader/reader_fixture.h"
#include "database/layers.h"
#include "support/terminal_input.h"
#include "database/library.h"
#include "database/net.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/compiled_rules.h"
#include "rules/regions.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/display_hooks.h"
#include "selection/selection.h"

namespace {

// Each test passes load_board its own region text, so boards differ only in their regions. The
// rules are compiled once after reading; a test that then changes regions by hand has to refresh
// the rule caches itself.
struct RegionRules : ReaderTest {
  ::testing::AssertionResult load_board(const std::string& regions) {
    std::string out;
    // The reader answers -1 on success; with another result the text it put out becomes the
    // failure message.
    if (load_zoned(board(regions), &out) != -1) return ::testing::AssertionFailure() << out;
    output_capture quiet;
    cache_rule_info();
    return ::testing::AssertionSuccess();
  }
  // Two signal layers and a PCB rule of width 10 and clearance 8; nets A and
  // B of class C, net D of no class.
  static std::string board(const std::string& regions) {
    // The region text is spliced into the structure section after the board rule. The one wire
    // runs along y 250 from x 50 to 950 at width 10, so it covers y 245 to 255.
    return "(pcb regions\n"
           "  (resolution mil 1)\n"
           "  (structure\n"
           "    (layer L1 (type signal))\n"
           "    (layer L2 (type signal))\n"
           "    (boundary (rect pcb 0 0 2000 2000))\n"
           "    (rule (width 10) (clearance 8))\n" +
           regions +
           "  )\n"
           "  (placement (component D (place U1 100 1500 front 0) (place U2 1100 1500 front 0)"
           " (place U3 100 1800 front 0)))\n"
           "  (library (padstack p (shape (circle signal 20)) (attach off))"
           " (image D (pin p 1 0 0) (pin p 2 500 0)))\n"
           "  (network (net A (pins U1-1 U2-1)) (net B (pins U1-2 U2-2)) (net D (pins U3-1 U3-2))"
           " (class C A B))\n"
           "  (wiring (wire (path L1 10 50 250 950 250) (net A)))\n"
           ")\n";
  }
  // Dereferences the answer unchecked: region_layer_rule_at has to give a rule even where no
  // region lies. The false leaves out the request to update the layer's current values.
  static int32_t width_at(int32_t x, int32_t y, int layer, const net_typ* net) {
    return region_layer_rule_at(x, y, layer, false, net)->width;
  }
  static int32_t clearance_at(int32_t x, int32_t y, int layer, const net_typ* net) {
    return region_layer_rule_at(x, y, layer, false, net)->clearance[RULE_WIRE][RULE_WIRE];
  }
};

// The two squares share 300..400 on both axes. R2 sets no clearance, which lets the tests see
// where a missing value comes from.
const char* kTwoRegions =
    "    (region R1 (rect L1 100 100 400 400) (rule (width 20) (clearance 15)))\n"
    "    (region R2 (rect L1 300 300 600 600) (rule (width 30)))\n";

TEST_F(RegionRules, TheRuleInForceInsideAndOutsideRegions) {
  ASSERT_TRUE(load_board(kTwoRegions));
  struct point_case {
    const char* what;
    int32_t x, y;
    int layer;
    int32_t width, clearance;
  } cases[] = {
      {"inside R1 only", 200, 200, 1, 20, 15},
      {"on R1's corner", 100, 100, 1, 20, 15},
      {"beside R1", 99, 200, 1, 10, 8},
      {"R1's area on the other layer", 200, 200, 2, 10, 8},
      {"where both overlap: R2 is later, R1 fills the clearance", 350, 350, 1, 30, 15},
      {"inside R2 only", 500, 500, 1, 30, 8},
      {"far away", 1500, 1500, 1, 10, 8},
      {"outside the design", 2500, 200, 1, 10, 8},
  };
  // At (350, 350) the width 30 comes from R2 and the clearance 15 from R1; at (500, 500) R1 is
  // gone, so the clearance drops to the board's 8. The corner (100, 100) counts as inside, while x
  // 99 is already outside.
  for (const point_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(width_at(c.x, c.y, c.layer, nullptr), c.width);
    EXPECT_EQ(clearance_at(c.x, c.y, c.layer, nullptr), c.clearance);
  }
  // The region rule alone: none where no region lies.
  EXPECT_EQ(region_rule_at(1500, 1500, 1, nullptr), nullptr);
  ASSERT_NE(region_rule_at(200, 200, 1, nullptr), nullptr);
  EXPECT_EQ(region_rule_at(200, 200, 1, nullptr)->width, 20);
}

TEST_F(RegionRules, TheLayerValuesFollowTheRegionWhenAsked) {
  ASSERT_TRUE(load_board(kTwoRegions));
  const layer_typ* l1 = layer_record(1);
  // Called with true for its effect on the layer record; the returned rule is not needed. The
  // pitch is width plus clearance, 20 + 15 = 35, and the half width comes out one below half the
  // width, 20 / 2 - 1 = 9.
  region_layer_rule_at(200, 200, 1, true, nullptr);
  EXPECT_EQ(l1->current_width, 20);
  EXPECT_EQ(l1->current_clearance, 15);
  EXPECT_EQ(l1->current_pitch, 35);
  EXPECT_EQ(l1->current_half_width, 9);
  // Asking at a point without a region must put the board's values back, or the layer would keep
  // R1's.
  region_layer_rule_at(1500, 1500, 1, true, nullptr);
  EXPECT_EQ(l1->current_width, 10);
  EXPECT_EQ(l1->current_clearance, 8);
  EXPECT_EQ(l1->current_pitch, 18);
  EXPECT_EQ(l1->current_half_width, 4);
}

TEST_F(RegionRules, NetRegionsWinOverClassRegionsOverPlainOnes) {
  ASSERT_TRUE(load_board(
      "    (region P (rect L1 100 100 400 400) (rule (width 20) (clearance 15)))\n"
      "    (region K (rect L1 100 100 400 400) (rule (width 40)))\n"
      "    (region N (rect L1 100 100 400 400) (rule (width 50)))\n"));
  // The class and net limits, as the reader gives them once the nets exist.
  find_region("K")->cls = find_class("C");
  // B belongs to class C as well, so all three regions apply to it. N gives the width 50, and
  // since N and K set no clearance, P's 15 shows through.
  find_region("N")->net = find_net("B");
  struct net_case {
    const char* net;
    int32_t width, clearance;
  } cases[] = {
      {nullptr, 20, 15},  // no net: the plain region only
      {"D", 20, 15},      // not in the class
      {"A", 40, 15},      // the class region over the plain one
      {"B", 50, 15},      // the net region over both
  };
  for (const net_case& c : cases) {
    SCOPED_TRACE(c.net ? c.net : "none");
    const net_typ* net = c.net ? find_net(c.net) : nullptr;
    EXPECT_EQ(width_at(200, 200, 1, net), c.width);
    EXPECT_EQ(clearance_at(200, 200, 1, net), c.clearance);
  }
  // A later plain region beneath an earlier one only fills its gaps.
  rule_region* late = new_region("late");
  late->rule = rule_typ::clone(nullptr);
  late->rule->width = 70;
  late->rule->clearance[RULE_WIRE][RULE_WIRE] = 3;
  // A copy of P's shape makes the new region cover exactly the same square. Its next link is
  // cleared so that it does not run on into P's list, and its owner is set to the new region.
  shape_typ* s = new_shape(find_region("P")->shapes);
  s->next = nullptr;
  s->setOwner(late, OBJ_REGION);
  late->shapes = s;
  // The region was put together after the rules were compiled, so the caches are refreshed before
  // the next question.
  refresh_region_rule_caches(false);
  // The newest plain region sets both values and so supplies both, 70 and 3 in place of 20 and 15.
  // Net A still gets 40, because a class region outranks plain ones whatever their age.
  EXPECT_EQ(width_at(200, 200, 1, nullptr), 70);
  EXPECT_EQ(clearance_at(200, 200, 1, nullptr), 3);
  EXPECT_EQ(width_at(200, 200, 1, find_net("A")), 40);
}

TEST_F(RegionRules, EdgesOfRegions) {
  ASSERT_TRUE(load_board(kTwoRegions));
  struct edge_case {
    int32_t x, y;
    bool on_edge;
  } points[] = {{100, 200, true}, {400, 250, true}, {250, 100, true}, {200, 200, false}, {50, 50, false}};
  for (const edge_case& c : points) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(point_on_region_edge(c.x, c.y, 1), c.on_edge);
  }
  // R1 lies on layer 1 only, so the same point is on no edge of layer 2.
  EXPECT_FALSE(point_on_region_edge(100, 200, 2));
  // The wire of net A crosses R1 and R2 at y 250; a piece inside R1 does not.
  const wire_typ* w = find_net("A")->first_wire;
  while (w && !w->shape) w = w->next_in_net;
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(shape_crosses_region_edge(w->shape, false));
  shape_typ* inside = new_shape(w->shape);
  inside->next = nullptr;
  // The two x ends and the bounding box are separate fields and must move together: ends 150 and
  // 250, widened by half the width of 10, give a box of 145 to 255, well within R1's 100 to 400.
  inside->xpt = 150, inside->xsize = 250;
  inside->xlo = 145, inside->xhi = 255;
  EXPECT_FALSE(shape_crosses_region_edge(inside, false));
  // Moved to y 1000 the piece lies clear of both regions; being wholly outside crosses no edge
  // either.
  inside->ypt = inside->ysize = 1000;
  inside->ylo = 995, inside->yhi = 1005;
  EXPECT_FALSE(shape_crosses_region_edge(inside, false));
  delete_shape(inside);
  EXPECT_TRUE(overlaps_any_region(w->shape));
}

// The pieces of net A's routed wires as (x from, x to, width), left to right.
std::vector<std::tuple<int32_t, int32_t, int32_t>> pieces_of_a() {
  std::vector<std::tuple<int32_t, int32_t, int32_t>> out;
  // Wires without a shape are unrouted and are skipped. A piece may run in either direction, so
  // its ends are put in order; the sort makes the result independent of the net's list order.
  for (const wire_typ* w = find_net("A")->first_wire; w; w = w->next_in_net)
    if (w->shape) out.emplace_back(std::min(w->shape->xpt, w->shape->xsize), std::max(w->shape->xpt, w->shape->xsize), w->width);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(RegionRules, CuttingAtARegionSplitsACrossingWireOnItsSides) {
  ASSERT_TRUE(load_board(kTwoRegions));
  rule_region* r1 = find_region("R1");
  cut_wires_at_region(r1, true);
  using piece = std::tuple<int32_t, int32_t, int32_t>;
  // R1's sides at x 100 and 400 turn the wire from 50 to 950 into three pieces. Cutting alone
  // leaves the width at 10, even inside the region.
  EXPECT_EQ(pieces_of_a(), (std::vector<piece>{{50, 100, 10}, {100, 400, 10}, {400, 950, 10}}));
  EXPECT_TRUE(r1->flags & region_flag_bits::kWiresCut);
  // Cut once: a second pass with skipping changes nothing.
  cut_wires_at_region(r1, true);
  EXPECT_EQ(pieces_of_a().size(), 3u);
  // Each piece takes the width of the rule in force over it.
  std::vector<wire_typ*> wires;
  // The wires are gathered only after the cut, so that the new pieces are in the list too.
  for (wire_typ* w = find_net("A")->first_wire; w; w = w->next_in_net)
    if (w->shape) wires.push_back(w);
  apply_region_widths(wires.data(), static_cast<int>(wires.size()));
  EXPECT_EQ(pieces_of_a(), (std::vector<piece>{{50, 100, 10}, {100, 400, 20}, {400, 950, 10}}));
}

TEST_F(RegionRules, WidthsOfAWireThatCrossesRegions) {
  ASSERT_TRUE(load_board(kTwoRegions));
  wire_typ* w = find_net("A")->first_wire;
  while (w && !w->shape) w = w->next_in_net;
  ASSERT_NE(w, nullptr);
  // Here the wire has not been cut beforehand: applying the widths must split it at R1's sides by
  // itself and end with the same three pieces.
  apply_region_widths(&w, 1);
  using piece = std::tuple<int32_t, int32_t, int32_t>;
  EXPECT_EQ(pieces_of_a(), (std::vector<piece>{{50, 100, 10}, {100, 400, 20}, {400, 950, 10}}));
}

TEST_F(RegionRules, GeneratedNamesAndForgettingRegions) {
  ASSERT_TRUE(load_board(""));
  EXPECT_STREQ(new_auto_region()->name, "AutoRegion1");
  EXPECT_STREQ(new_auto_region()->name, "AutoRegion2");
  EXPECT_STREQ(new_region("mine")->name, "mine");
  // The region named by hand takes no number, so the generated names go on with 3.
  EXPECT_STREQ(new_auto_region()->name, "AutoRegion3");
  EXPECT_LT(find_region("AutoRegion1")->sequence, find_region("mine")->sequence);

  std::string out;
  {
    output_capture capture;
    // An unknown name answers 1 with a message, a forgotten region 0, and a declined question -1.
    // Names match without regard to case, as MINE finds mine.
    EXPECT_EQ(forget_region("nosuch", true), 1);
    out = capture.out() + capture.err();
  }
  EXPECT_NE(out.find("Unrecognized region nosuch"), std::string::npos) << out;
  EXPECT_EQ(forget_region("MINE", true), 0);
  EXPECT_EQ(find_region("mine"), nullptr);
  EXPECT_TRUE(region_rules_active());
  {
    // At a terminal, with nothing typed, the answer is no: every region stays.
    terminal_input typed("");
    output_capture quiet;
    // A null name stands for every region.
    EXPECT_EQ(forget_region(nullptr, false), -1);
  }
  EXPECT_NE(find_region("AutoRegion2"), nullptr);
  {
    // The companion link answers yes: every region goes.
    companion_link_answering = true;
    output_capture quiet;
    EXPECT_EQ(forget_region(nullptr, false), 0);
    // The flag is global and would answer yes for later tests too if left set.
    companion_link_answering = false;
  }
  EXPECT_EQ(rule_region_list, nullptr);
  EXPECT_FALSE(region_rules_active());
  // The number does not start again at 1 with the list empty; the freed name AutoRegion3 is handed
  // out again.
  EXPECT_STREQ(new_auto_region()->name, "AutoRegion3");
}

TEST_F(RegionRules, TheTileIndexListsTheRegionsOfEachLayerAndFollowsTheirChanges) {
  ASSERT_TRUE(load_board(kTwoRegions +
                         std::string("    (region R3 (rect L2 100 100 200 200) (rule (width 40)))\n")));
  RegionManager& index = region_manager();
  // Cleared first so that the build that follows starts from the regions just loaded.
  index.clear();
  index.ensure_built();
  ASSERT_TRUE(index.built());
  auto names = [&](int32_t x, int32_t y, int layer) {
    std::string out;
    for (const rule_region* r : index.regions_at(x, y, layer)) out += std::string(r->name) + " ";
    return out;
  };
  // One tile spans each layer's boundary box: it lists every region of the
  // layer once, in creation order, and none of another layer.
  EXPECT_EQ(names(350, 350, 1), "R1 R2 ");
  // The point (1500, 1500) lies in neither region, yet both are listed: the index gives candidates
  // by tile, not the regions that contain the point.
  EXPECT_EQ(names(1500, 1500, 1), "R1 R2 ");
  EXPECT_EQ(names(150, 150, 2), "R3 ");
  EXPECT_EQ(forget_region("R2", true), 0);
  // Forgetting a region drops the index, so ensure_built has to come before the next regions_at.
  EXPECT_FALSE(index.built());
  index.ensure_built();
  EXPECT_EQ(names(350, 350, 1), "R1 ");
}

int repaints_asked = 0;
// A repaint of kind 2 adds 1 and another kind adds 100, so a total of 1 proves both a single call
// and its kind.
void count_repaint(int kind) { repaints_asked += kind == 2 ? 1 : 100; }

TEST_F(RegionRules, ForgettingARegionRepaintsUnlessTheRoutersHoldTheView) {
  ASSERT_TRUE(load_board(kTwoRegions));
  const auto saved_hook = display_hooks.repaint_view;
  display_hooks.repaint_view = count_repaint;
  repaints_asked = 0;
  router_view_hold = true;
  EXPECT_EQ(forget_region("R1", true), 0);
  EXPECT_EQ(repaints_asked, 0);
  router_view_hold = false;
  EXPECT_EQ(forget_region("R2", true), 0);
  EXPECT_EQ(repaints_asked, 1);
  display_hooks.repaint_view = saved_hook;
  EXPECT_EQ(rule_region_list, nullptr);
}

TEST(region_names, QualifyJoinsAndSplitsOwnerAndMember) {
  EXPECT_EQ(qualify_name("U1", "K1", true), "U1###_K1");
  // The owner is stripped only when the prefix is this very owner; a name with another owner's
  // prefix, or with none, comes back unchanged.
  EXPECT_EQ(qualify_name("U1", "U1###_K1", false), "K1");
  EXPECT_EQ(qualify_name("U1", "U2###_K1", false), "U2###_K1");
  EXPECT_EQ(qualify_name("U1", "K1", false), "K1");
}

}  // namespace
