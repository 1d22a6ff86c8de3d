// Building planes over the design's shapes: obstacles, classification,
// clearing, lazy filling, searches, the flood and the debug holder.
#include <algorithm>
#include <string>

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/direction.h"
#include "geometry/shape.h"
#include "geometry/tiling/space_layer_facts.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/tiling/space_tile_holder.h"
#include "database/rules.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "shell/command_step.h"
#include "shell/command_table.h"
#include "support/capture.h"
#include "tiling_fixture.h"

namespace {

using BuildTest = TilingTest;

TEST_F(BuildTest, ClearanceZeroBlocksOnlyTheInterior) {
  rect(OBJ_KEEPOUT, 100, 100, 110, 110, 2);
  buildArea(50, 50, 200, 200, 2, false);
  std::vector<octagon_bounds> blocked = {octagon_bounds{202, 218, 202, 218, -8, 8, 202, 218}};
  EXPECT_EQ(raster_oracle(tiles(), 50, 50, 200, 200, blocked), "");
  EXPECT_EQ(plane->punchCount(), 1);
  // With the merge option at most four tiles are left around the hole.
  EXPECT_LE(plane->tileCount(), 4);
}

TEST_F(BuildTest, AShapeWithoutInteriorBlocksNothing) {
  rect(OBJ_KEEPOUT, 100, 100, 101, 140, 2);
  buildArea(50, 50, 200, 200, 2, false);
  EXPECT_EQ(plane->tileCount(), 1);
  EXPECT_EQ(plane->punchCount(), 0);
}

TEST_F(BuildTest, ABoxAtTheBorderLeavesThreeTiles) {
  rect(OBJ_KEEPOUT, 40, 100, 110, 110, 2);
  buildArea(50, 50, 200, 200, 2, false);
  EXPECT_LE(plane->tileCount(), 3);
  EXPECT_EQ(link_oracle(plane, tiles()), "");
}

TEST_F(BuildTest, ASkippedLayerGetsNoObstacles) {
  rect(OBJ_KEEPOUT, 100, 100, 110, 110, 3);
  plane->setup(nullptr, true, true, test_clearance, false, false, false, true);
  plane->setLayerRange(0, 3, 3, 3);
  plane->skipLayer(0, 3);
  plane->newBoxTile(50, 50, 200, 200);
  plane->punchBox(50, 50, 200, 200, 0);
  EXPECT_EQ(plane->tileCount(), 1);
}

TEST_F(BuildTest, OwnNetShapesMarkTilesWhenClassifying) {
  net_typ net;
  wire_typ wire;
  wire.net_ = &net;
  shape_typ* s = rect(OBJ_WIRE, 100, 100, 120, 110, 2);
  s->setOwner(&wire, OBJ_WIRE);
  buildArea(50, 50, 200, 200, 2, false, true, &net);
  std::vector<SpaceTile*> all = tiles();
  int own = 0;
  for (SpaceTile* t : all)
    if (t->kind & space_kind::kOwnNet) {
      ++own;
      EXPECT_EQ(t->xlo, 202);
      EXPECT_EQ(t->xhi, 238);
    }
  EXPECT_EQ(own, 1);
  EXPECT_EQ(plane->usedCount(), 1);
  // The obstacle area stays covered: a Used tile instead of a hole.
  EXPECT_EQ(raster_oracle(all, 50, 50, 200, 200, {}), "");
  const long long count = plane->tileCount();
  plane->punchShape(s, 2, 0);
  EXPECT_EQ(plane->tileCount(), count);
  // Releasing the own net's area makes it free again.
  octagon_bounds o;
  ASSERT_TRUE(plane->obstacleOctagon(o, s, 2, 0));
  plane->releaseOwnNet(o, 0);
  EXPECT_EQ(plane->usedCount(), 0);
  EXPECT_EQ(raster_oracle(tiles(), 50, 50, 200, 200, {}), "");
  s->setOwner(nullptr, OBJ_WIRE);
}

TEST_F(BuildTest, ObstacleOctagonsOfBoxesAndDiagonals) {
  g_test_clearance = 3;
  plane->setup(nullptr, true, true, test_clearance, false, false, true, true);
  plane->setLayerRange(0, 2, 2, 3);
  plane->setLayerClearance(0, 2, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0);
  shape_typ* box = rect(OBJ_KEEPOUT, 100, 100, 110, 120, 2);
  octagon_bounds o;
  ASSERT_TRUE(plane->obstacleOctagon(o, box, 2, 0));
  // The interior grown by clearance and margin: 101 - 4 to 109 + 4.
  EXPECT_EQ(o.xlo, 2 * 97);
  EXPECT_EQ(o.xhi, 2 * 113);
  EXPECT_EQ(o.ylo, 2 * 97);
  EXPECT_EQ(o.yhi, 2 * 123);
  // The diagonals from the outline grown by 3 * sqrt 2 rounded up, then
  // rounded inward to even values.
  EXPECT_EQ(o.alo, -10 - 5 + 1);
  EXPECT_EQ(o.bhi, 230 + 5 - 1);
  // Below the minimum clearance of the entry the entry's minimum counts.
  g_test_clearance = -1;
  EXPECT_FALSE(plane->obstacleOctagon(o, box, 2, 0));
}

TEST_F(BuildTest, ClearingAnAreaLeavesOneBlankTileFilledLater) {
  rect(OBJ_KEEPOUT, 100, 100, 110, 110, 2);
  buildArea(50, 50, 200, 200, 2, false);
  SpaceTile* blank = plane->clearArea(octagon_bounds{180, 240, 180, 240, -30, 30, 180, 240}, 0);
  ASSERT_NE(blank, nullptr);
  EXPECT_TRUE(blank->isBlank());
  EXPECT_NE(blank->firstLinkedSide().code(), direction::nowhere.code());
  EXPECT_EQ(link_oracle(plane, tiles()), "");
  // A search that fills finds the obstacle again.
  SpaceTileIter* it = take_tile_iterator();
  it->startOnRecord(90, 90, 120, 120, 0, plane);
  while (SpaceTile* t = it->next()) EXPECT_FALSE(t->isBlank());
  give_tile_iterator(it);
  std::vector<octagon_bounds> blocked = {octagon_bounds{202, 218, 202, 218, -8, 8, 202, 218}};
  EXPECT_EQ(raster_oracle(tiles(), 50, 50, 200, 200, blocked), "");
  EXPECT_EQ(link_oracle(plane, tiles()), "");
}

TEST_F(BuildTest, SuperBlankTilesAreFracturedAndFilledOnlyWhereSearched) {
  rect(OBJ_KEEPOUT, 100, 100, 110, 110, 1);
  plane->setup(nullptr, true, true, test_clearance, false, false, false, true);
  for (int l = 1; l <= 6; ++l) {
    plane->setLayerRange(l, l, l, 3);
    plane->setLayerClearance(l, l, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  }
  set_space_layer_facts(1, 0, 0, 0, true, true);
  plane->newBlankTiles(0, 0, 200000, 200000);
  SpaceTileIter* it = take_tile_iterator();
  // Mode 2 returns the SuperBlank tile itself.
  it->startClamped(90, 90, 120, 120, 1, 2, plane);
  SpaceTile* t = it->next();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isSuperBlank());
  EXPECT_EQ(it->next(), nullptr);
  // Mode 0 returns punched cells, never the SuperBlank tile.
  it->startClamped(90, 90, 120, 120, 1, 0, plane);
  int n = 0;
  while (SpaceTile* c = it->next()) {
    EXPECT_FALSE(c->isBlank());
    ++n;
  }
  EXPECT_GT(n, 0);
  give_tile_iterator(it);
  // Far away the record is still one SuperBlank piece per side.
  std::vector<SpaceTile*> all = tiles(1);
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](SpaceTile* x) { return x->isSuperBlank(); }));
  std::vector<octagon_bounds> blocked = {octagon_bounds{202, 218, 202, 218, -8, 8, 202, 218}};
  std::vector<SpaceTile*> cells;
  for (SpaceTile* x : all)
    if (!x->isBlank()) cells.push_back(x);
  // The filled cells cover their area less the obstacle.
  EXPECT_EQ(raster_oracle(cells, 90, 90, 120, 120, blocked, false), "");
  EXPECT_EQ(link_oracle(plane, all), "");
  // Record 2 (layer 2 has no SuperBlank flag) got no tile.
  EXPECT_TRUE(tiles(2).empty());
}

// A record that knows its layer's grid is cut into cells of six grid steps
// (the last row and column narrower), whatever the index pitch; the doubled
// window 0..300 is 25 steps of 12.
TEST_F(BuildTest, FracturingCutsCellsOfSixGridSteps) {
  plane->setup(nullptr, true, true, test_clearance, false, false, false, true);
  plane->setLayerRange(1, 1, 1, 3);
  plane->setLayerClearance(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  plane->record(1)->grid = 12;
  set_space_layer_facts(1, 0, 0, 0, true, true);
  plane->newBlankTiles(0, 0, 150, 150);
  std::vector<SpaceTile*> before = tiles(1);
  ASSERT_EQ(before.size(), 1u);
  SpaceTile* t = before.front();
  ASSERT_TRUE(t->isSuperBlank());
  plane->expandSuperBlank(t, t->xlo, t->ylo, t->xhi, t->yhi, false);
  const std::vector<SpaceTile*> cells = tiles(1);
  int narrow = 0;
  for (SpaceTile* c : cells) {
    EXPECT_FALSE(c->isSuperBlank());
    EXPECT_LE(c->xhi - c->xlo, 72 - 2);
    EXPECT_LE(c->yhi - c->ylo, 72 - 2);
    if (c->xhi - c->xlo < 72 - 2) ++narrow;
  }
  // 25 steps: four columns of six steps and one of a single step, and as
  // many rows.
  EXPECT_EQ(cells.size(), 25u);
  EXPECT_EQ(narrow, 5);
  EXPECT_EQ(link_oracle(plane, cells), "");
}

TEST_F(BuildTest, ReachableIsFalseForAnEnclosedPocket) {
  // A ring of four walls around (150..170, 150..170), and a ring with a gap.
  rect(OBJ_KEEPOUT, 140, 140, 180, 150, 2);
  rect(OBJ_KEEPOUT, 140, 170, 180, 180, 2);
  rect(OBJ_KEEPOUT, 140, 140, 150, 180, 2);
  rect(OBJ_KEEPOUT, 170, 140, 180, 180, 2);
  rect(OBJ_KEEPOUT, 240, 140, 280, 150, 2);
  rect(OBJ_KEEPOUT, 240, 170, 280, 180, 2);
  rect(OBJ_KEEPOUT, 240, 140, 250, 180, 2);
  rect(OBJ_KEEPOUT, 270, 140, 280, 163, 2);
  buildArea(100, 100, 320, 220, 2, false);
  auto tile_at = [&](int32_t x, int32_t y) -> SpaceTile* {
    for (SpaceTile* t : tiles())
      if (octagon_holds(*t, x, y)) return t;
    return nullptr;
  };
  SpaceTile* inside = tile_at(160, 160);
  SpaceTile* open = tile_at(260, 160);
  ASSERT_NE(inside, nullptr);
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(plane->reachable(inside, 100, 100, 110, 110));
  EXPECT_TRUE(plane->reachable(open, 100, 100, 110, 110));
  // A tile inside the searched box is reachable.
  plane->reset();
  buildArea(100, 100, 320, 220, 2, false);
  inside = tile_at(160, 160);
  EXPECT_TRUE(plane->reachable(inside, 155, 155, 165, 165));
}

TEST_F(BuildTest, TheFloodWalksLongChainsWithoutRecursion) {
  // Thousands of strips in a row, each linked to the next.
  plane->suspendMerging();
  SpaceTile* first = nullptr;
  SpaceTile* prev = nullptr;
  for (int i = 0; i < 20000; ++i) {
    SpaceTile* t = plane->newBoxTile(2 * i, 0, 2 * i, 10);
    if (prev) plane->linkNeighbors(prev, t, direction::E);
    else first = t;
    prev = t;
  }
  plane->floodFrom(first);
  EXPECT_EQ(prev->generation, plane->generation());
}

TEST_F(BuildTest, ChecksOfAFreshPlanePrintOnlyTheirSummary) {
  rect(OBJ_KEEPOUT, 100, 100, 110, 110, 2);
  buildArea(50, 50, 200, 200, 2, false);
  output_capture cap;
  EXPECT_EQ(plane->checkTile(tiles()[0]), 0);
  EXPECT_EQ(plane->checkRecord(0), 0);
  EXPECT_EQ(cap.out(), "  Check found 0 used 0 samenet 4 total space tiles\n");
}

TEST_F(BuildTest, TheCheckReportsAMissingLink) {
  SpaceTile* a = plane->newBoxTile(0, 0, 10, 10);
  plane->newBoxTile(11, 0, 20, 10);
  output_capture cap;
  EXPECT_EQ(plane->checkTile(a), 1);
  EXPECT_EQ(cap.out(), "Yikes2! neighbor mismatch! zone 1 graph 0\n");
}

TEST_F(BuildTest, ReportTilesStopsAfterFive) {
  trace_output_on = true;
  for (int i = 0; i < 7; ++i) plane->newRecordTile(10 * i, 0, 10 * i + 5, 5, 1);
  output_capture cap;
  space_tile_holder().reportTiles(100, 100, 0, 0);
  trace_output_on = false;
  const std::string out = cap.out();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6) << out;
  EXPECT_NE(out.find("## Spacetile: xlo=60.0, ylo=0.0, xhi=65.0, yhi=5.0, alo=-65, blo=60, ahi=-55, bhi=70, "
                     "userData1=0x00000000, userData2=0x00000000\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("## Report truncated after 5 space tiles\n"), std::string::npos);
}

TEST_F(BuildTest, TheHolderFollowsThePlanesInUse) {
  SpaceTileHolder& h = space_tile_holder();
  EXPECT_EQ(h.plane, plane);
  SpaceTilePlane* other = take_tile_plane();
  EXPECT_EQ(h.plane, other);
  give_tile_plane(other);
  EXPECT_EQ(h.plane, nullptr);
  h.set(plane);
  // Toggling a flag that forgets the picks, and one that does not.
  SpaceTile* t = plane->newBoxTile(0, 0, 100, 100);
  h.viewed_layer = 0;
  h.pickAt(50, 50);
  EXPECT_EQ(h.picked_tile, t);
  EXPECT_STREQ(h.tile_flavor, "Free");
  EXPECT_TRUE(space_debug_keyword("cost_text"));
  EXPECT_EQ(h.picked_tile, t);
  EXPECT_FALSE(h.display[SPACE_COST_TEXT]);
  EXPECT_TRUE(space_debug_keyword("used_tiles"));
  EXPECT_EQ(h.picked_tile, nullptr);
  EXPECT_FALSE(space_debug_keyword("no_such_flag"));
  space_holder_init();
  EXPECT_TRUE(h.display[SPACE_USED_TILES]);
  EXPECT_TRUE(h.display[SPACE_COST_TEXT]);
  h.set(plane);
}

std::string debug_variable(const char* name) {
  char* v = gui_get_variable_string(name, 1);
  std::string text = v ? v : "(unset)";
  free_string(v);
  return text;
}

// The debug window shows the picked tile and the switches only while the
// view is enabled; a disabled view leaves the window's variables alone.
TEST_F(BuildTest, TheEnabledDebugViewShowsThePickedTileAndTheSwitches) {
  SpaceTileHolder& h = space_tile_holder();
  h.set(plane);
  SpaceTile* t = plane->newBoxTile(0, 0, 100, 100);
  h.viewed_layer = 0;
  gui_set_variable("spaceDebugTileFlavor", "before", nullptr, 2);
  h.enabled = false;
  h.pickAt(50, 50);
  EXPECT_EQ(h.picked_tile, t);
  EXPECT_EQ(debug_variable("spaceDebugTileFlavor"), "before");
  h.enabled = true;
  gui_set_variable("spaceDebugProbeCost", "12", nullptr, 2);
  space_debug_view_update(false);
  EXPECT_EQ(debug_variable("spaceDebugLayerTypeViewed"), "SpaceTile");
  EXPECT_EQ(debug_variable("spaceDebugTileFlavor"), "Free");
  EXPECT_EQ(debug_variable("spaceDebugProbeCost"), "");
  EXPECT_EQ(debug_variable("spaceDebugDisplayCostText"), "on");
  EXPECT_TRUE(space_debug_keyword("cost_text"));
  EXPECT_EQ(debug_variable("spaceDebugDisplayCostText"), "off");
  EXPECT_EQ(debug_variable("spaceDebugDisplayGraphics"), h.graphics ? "on" : "off");
  EXPECT_TRUE(space_debug_keyword("spacetile_graphics"));
  EXPECT_EQ(debug_variable("spaceDebugDisplayGraphics"), h.graphics ? "on" : "off");
  EXPECT_TRUE(space_debug_keyword("spacetile_graphics"));
  // Without a plane the window names none.
  h.plane = nullptr;
  space_debug_view_update(true);
  EXPECT_EQ(debug_variable("spaceDebugLayerTypeViewed"), "<none>");
  h.enabled = false;
  space_holder_init();
  h.set(plane);
}

TEST_F(BuildTest, TheRuleCallbackByOwnerKind) {
  net_typ own, other;
  wire_typ fixed_wire, loose_wire;
  fixed_wire.net_ = &other;
  fixed_wire.setProtectedMark(true);
  loose_wire.net_ = &other;
  shape_typ* w = rect(OBJ_WIRE, 0, 0, 10, 10, 2);
  w->setOwner(&loose_wire, OBJ_WIRE);
  // Shapes that never block, shapes that block without clearance.
  shape_typ* region = rect(OBJ_REGION, 0, 0, 10, 10, 2);
  shape_typ* probe = rect(OBJ_PROBE, 0, 0, 10, 10, 2);
  EXPECT_EQ(space_tile_clearance(&own, 3, 2, region, true, true), -1);
  EXPECT_EQ(space_tile_clearance(&own, 3, 2, probe, true, true), 0);
  // An unfixed wire counts only with the unfixed flag.
  EXPECT_EQ(space_tile_clearance(&own, 3, 2, w, true, false), -1);
  EXPECT_GE(space_tile_clearance(&own, 3, 2, w, true, true), -1);
  w->setOwner(&fixed_wire, OBJ_WIRE);
  fixed_wire.net_ = &own;
  // The context's own net is ignored without the own-net flag.
  EXPECT_EQ(space_tile_clearance(&own, 3, 2, w, false, true), -1);
  // A via keep-out does not hinder wiring.
  shape_typ* vk = rect(OBJ_VIA_KEEPOUT, 0, 0, 10, 10, 2);
  EXPECT_EQ(space_tile_clearance(&own, 3, 2, vk, true, true), -1);
  w->setOwner(nullptr, OBJ_WIRE);
}

// A terminal's clearance on its own layers: the shape's rule (the layer's
// when the shape has none or no positive value), raised to the layer's
// minimum; a terminal of a special net keeps at least its own kind's value
// against wires; every value scaled by the rule scale.
TEST_F(BuildTest, TerminalClearanceFromShapeLayerAndMinimumRules) {
  net_typ own, other;
  term_typ* via = make_terminal(VIA);
  via->pnet = &other;
  shape_typ* s = rect(OBJ_TERM, 0, 0, 10, 10, 2);
  s->setOwner(via, OBJ_TERM);
  rule_typ shape_rule, layer_rule, minimum;
  shape_rule.clearance[3][VIA] = 5;
  layer_rule.clearance[3][VIA] = 9;
  layer_typ* l2 = layer_record(2);
  rule_typ* const saved_rule = l2->layer_rule;
  l2->layer_rule = &layer_rule;
  auto wire_clearance = [&] { return space_tile_clearance(&own, 3, 2, s, true, true); };
  // The cache counts while it is marked valid, as computing it marks it.
  s->state |= shape_state::kRuleCacheValid;

  s->keepRule(&shape_rule);
  EXPECT_EQ(wire_clearance(), 5);
  l2->min_rule = &minimum;
  minimum.clearance[3][VIA] = 7;
  EXPECT_EQ(wire_clearance(), 7) << "raised to the layer's minimum";
  shape_rule.clearance[3][VIA] = 0;
  EXPECT_EQ(wire_clearance(), 9) << "no positive shape value: the layer's";
  s->keepRule(nullptr);
  EXPECT_EQ(wire_clearance(), 9);
  rule_scale = 2.0;
  EXPECT_EQ(wire_clearance(), 18);
  rule_scale = 0.0;

  // The special node class.
  other.flags |= net_flags::kSpecial;
  s->keepRule(&shape_rule);
  shape_rule.clearance[3][7] = 2;
  shape_rule.clearance[3][VIA] = 6;
  minimum.clearance[3][7] = -1;
  layer_rule.clearance[3][7] = -1;
  EXPECT_EQ(wire_clearance(), 6) << "at least what a via keeps";
  shape_rule.clearance[3][VIA] = 1;
  EXPECT_EQ(wire_clearance(), 2);
  other.flags &= ~net_flags::kSpecial;

  // Off its layers the node and table rules answer; there are none.
  EXPECT_EQ(space_tile_clearance(&own, 3, 1, s, true, true), -1);

  s->keepRule(nullptr);
  s->setOwner(nullptr, OBJ_TERM);
  l2->layer_rule = saved_rule;
  l2->min_rule = nullptr;
  via->pnet = nullptr;
  via->destroy();
}

// The engineering command runs the tessellation and knows two more words.
TEST_F(BuildTest, TheTessellateCommand) {
  static const bool registered = (register_all_commands(), true);
  (void)registered;
  view_engr = false;
  {
    output_capture cap;
    EXPECT_NE(execute_command_string("tessellate design"), 0);
    EXPECT_NE((cap.out() + cap.err()).find("requires view_engr"), std::string::npos);
  }
  view_engr = true;
  {
    output_capture cap;
    EXPECT_EQ(execute_command_string("tessellate old"), 0);
    EXPECT_NE(cap.out().find("## old-style tesselation no longer available\n"), std::string::npos) << cap.out();
  }
  {
    output_capture cap;
    EXPECT_EQ(execute_command_string("tessellate none"), 0);
    EXPECT_NE(execute_command_string("tessellate design net nosuchnet"), 0);
  }
  trace_output_on = true;
  {
    output_capture cap;
    EXPECT_EQ(execute_command_string("tessellate design classify octagonal"), 0);
    EXPECT_NE(cap.out().find("punches"), std::string::npos) << cap.out();
  }
  trace_output_on = false;
  view_engr = false;
}

TEST_F(BuildTest, TessellatingTheDesignPrintsItsStatistics) {
  rect(OBJ_KEEPOUT, 100, 100, 110, 110, 2);
  trace_output_on = true;
  output_capture cap;
  tessellate_design(false, false, nullptr);
  trace_output_on = false;
  EXPECT_NE(cap.out().find("punches"), std::string::npos);
}


TEST_F(BuildTest, MarkingARegionCarvesAndMarksWithoutMerging) {
  buildArea(0, 0, 100, 100, 2, false);
  int calls = 0;
  plane->markRegion(octagon_bounds{40, 80, 40, 80, -20, 20, 40, 80}, 0,
                    [](SpaceTile* t, void* argument, void*) { ++*static_cast<int*>(argument); }, &calls, nullptr);
  EXPECT_EQ(calls, 1);
  std::vector<SpaceTile*> all = tiles();
  EXPECT_EQ(plane->usedCount(), 1);
  EXPECT_EQ(raster_oracle(all, 0, 0, 100, 100, {}), "");
  EXPECT_EQ(link_oracle(plane, all), "");
}

TEST_F(BuildTest, ClearingANetsAreasLeavesBlankTilesOverItsShapes) {
  net_typ net;
  wire_typ wire;
  wire.net_ = &net;
  net.first_wire = &wire;
  shape_typ* s = rect(OBJ_WIRE, 100, 100, 120, 110, 2);
  s->setOwner(&wire, OBJ_WIRE);
  wire.shape = s;
  buildArea(50, 50, 200, 200, 2, false);
  EXPECT_EQ(plane->punchCount(), 1);
  // The net's shape is out of the route index while the area is cleared, and
  // comes back as soon as a search fills the Blank tile.
  plane->clearNetAreas(&net);
  std::vector<SpaceTile*> all = tiles();
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](SpaceTile* t) { return t->isBlank(); }), 1);
  EXPECT_EQ(raster_oracle(all, 50, 50, 200, 200, {}), "");
  wire.shape = nullptr;
  s->setOwner(nullptr, OBJ_WIRE);
}

TEST_F(BuildTest, APlaneKeptFromFewerLayersIsMadeAgain) {
  const int records = plane->recordCount();
  give_tile_plane(plane);
  ++design_layer_count;
  plane = take_tile_plane();
  --design_layer_count;
  EXPECT_EQ(plane->recordCount(), records + 1);
  EXPECT_EQ(plane->tileCount(), 0);
}


// The obstacle of a 3 x 3 box without clearance is its centre point, with
// diagonal bounds that do not reach it; carving must not take the four grid
// points around it as well.
TEST_F(BuildTest, AnOctagonalObstacleOfOnePointBlocksOnlyThatPoint) {
  rect(OBJ_KEEPOUT, 100, 100, 102, 102, 2);
  buildArea(90, 90, 112, 112, 2, true);
  std::vector<octagon_bounds> blocked = {octagon_bounds{202, 202, 202, 202, 0, 0, 202, 202}};
  EXPECT_EQ(raster_oracle(tiles(), 90, 90, 112, 112, blocked), "");
  EXPECT_EQ(link_oracle(plane, tiles()), "");
}

}  // namespace
