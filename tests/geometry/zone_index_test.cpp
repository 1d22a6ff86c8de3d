#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/reader_state.h"
#include "database/ic/coarse_area_map.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "database/zones/zone_internal.h"
#include "database/rules.h"
#include "runtime/display_hooks.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "test_design.h"

namespace {

shape_typ* wire_path(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer, int32_t width = 10,
                     wire_typ* owner = nullptr) {
  return create_path_shape(owner, OBJ_WIRE, x1, y1, x2, y2, width, 0, layer);
}

shape_typ* rect(int objKind, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi) {
  return create_rect_shape(nullptr, objKind, xlo, ylo, xhi, yhi, zlo, zhi);
}

std::vector<shape_typ*> found(ZoneSearch* z) {
  std::vector<shape_typ*> out;
  while (shape_typ* s = z->next()) out.push_back(s);
  z->release();
  return out;
}

std::vector<shape_typ*> box_search(ZoneIndex* index, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int lo,
                                   int hi, bool off_layer = false) {
  return found(zone_search_begin(xlo, ylo, xhi, yhi, lo, hi, 0, 0, off_layer, index));
}

bool contains(const std::vector<shape_typ*>& v, const shape_typ* s) {
  for (const shape_typ* x : v)
    if (x == s) return true;
  return false;
}

// A private index over the test board, for what the program-wide ones must
// not be disturbed by.
struct private_index {
  ZoneIndex index{"private"};
  private_index() {
    use_test_design();
    index.build(1, 0, 0, kTestBoard, kTestBoard, kTestLayers);
  }
};

TEST(ZoneIndex, BuildAlignsTheRowsOutwards) {
  use_test_design();
  ZoneIndex z("align");
  // A low corner that is a negative multiple of the cell size starts one
  // cell lower; a high corner whose successor is a multiple gets one more.
  z.build(1, -kTestZone, 10, kTestZone - 1, 100, 2);
  box_typ b;
  ASSERT_TRUE(z.rowBox(1, b));
  EXPECT_EQ(b.xlo, -2 * kTestZone);
  EXPECT_EQ(b.xhi, 2 * kTestZone - 1);
  EXPECT_EQ(b.ylo, 0);
  EXPECT_EQ(b.yhi, kTestZone - 1);
  EXPECT_EQ(z.cellSize(1), kTestZone);
  EXPECT_TRUE(z.build(4, 0, 0, 1, 1, 2));  // built already: nothing changes
  EXPECT_EQ(z.cellSize(1), kTestZone);
  z.destroy();
  EXPECT_FALSE(z.built());
  z.build(4, 0, 0, 1, 1, 2);
  EXPECT_EQ(z.cellSize(2), 4 * kTestZone);
}

TEST(ZoneIndex, FirstUseBuildsTheFiveIndexes) {
  use_test_design();
  EXPECT_EQ(zone_size, kTestZone);
  EXPECT_EQ(layer_count_byte, kTestLayers);
  for (ZoneIndex* z : {route_zone_index(), probe_zone_index()}) EXPECT_EQ(z->cellSize(1), kTestZone);
  for (ZoneIndex* z : {place_zone_index(), region_zone_index(), marker_zone_index()})
    EXPECT_EQ(z->cellSize(1), 4 * kTestZone);
  EXPECT_STREQ(route_zone_index()->name(), "route");
  EXPECT_EQ(zone_cell_size(2), kTestZone);
  const coarse_area_map_typ& map = coarse_area_map();
  EXPECT_GT(map.columns, 0);
  EXPECT_EQ(map.bytes.size(), static_cast<size_t>((static_cast<int64_t>(map.columns) * map.rows) >> 4));
}

TEST(ZoneIndex, OwnerKindsChooseTheIndex) {
  use_test_design();
  struct row {
    int objKind;
    ZoneIndex* home;
  } rows[] = {{OBJ_WIRE, route_zone_index()},       {OBJ_PROBE, probe_zone_index()},
              {OBJ_COMPONENT, place_zone_index()},  {OBJ_PLACE_KEEPOUT, place_zone_index()},
              {OBJ_ELONGATE_KEEPOUT, place_zone_index()}, {OBJ_MARKER, marker_zone_index()},
              {OBJ_REGION, region_zone_index()},    {OBJ_PENALTY, route_zone_index()}};
  ZoneIndex* all[] = {route_zone_index(), probe_zone_index(), place_zone_index(), region_zone_index(),
                      marker_zone_index()};
  for (const row& r : rows) {
    SCOPED_TRACE(r.objKind);
    EXPECT_EQ(zone_index_for_kind(r.objKind), r.home);
    shape_typ* s = rect(r.objKind, 50000, 50000, 50100, 50100, 2, 2);
    zone_add_shape(s);
    for (ZoneIndex* z : all) {
      bool expected = z == r.home || (r.objKind == OBJ_REGION && z == route_zone_index());
      EXPECT_EQ(contains(box_search(z, 50000, 50000, 50000, 50000, 2, 2), s), expected) << z->name();
    }
    unzone_shape(s);
    for (ZoneIndex* z : all) EXPECT_FALSE(contains(box_search(z, 50000, 50000, 50000, 50000, 2, 2), s));
    delete_shape(s);
  }
}

TEST(ZoneIndex, AShapeAcrossACellBoundaryIsEnteredInBothCells) {
  private_index p;
  // Layer 1 rows are vertical strips: the boundary at x = 4096.
  shape_typ* s = wire_path(4000, 500, 4200, 500, 1);
  EXPECT_TRUE(p.index.update(s, true));
  EXPECT_EQ(p.index.liveToads(), 2);
  EXPECT_TRUE(contains(box_search(&p.index, 4000, 490, 4010, 510, 1, 1), s));  // first cell only
  EXPECT_TRUE(contains(box_search(&p.index, 4150, 490, 4160, 510, 1, 1), s));  // second cell only
  EXPECT_EQ(box_search(&p.index, 4000, 490, 4200, 510, 1, 1).size(), 1u);     // once
  EXPECT_TRUE(p.index.update(s, false));
  EXPECT_EQ(p.index.liveToads(), 0);
  delete_shape(s);
}

// The hook sees every toad made, with its shape, including the passing
// toads a new entry inherits.
TEST(ZoneIndex, TheToadHookSeesEveryNewToad) {
  private_index p;
  static std::vector<const shape_typ*> seen;
  seen.clear();
  p.index.setToadHook([](ZoneTreeToad* t) { seen.push_back(t->shape); });
  shape_typ* tall = rect(OBJ_KEEPOUT, 4000, 0, 4200, 20000, 1, 1);  // two cells, entries 0 to 16384
  shape_typ* later = rect(OBJ_KEEPOUT, 4100, 9000, 4150, 9100, 1, 1);  // a new entry inherits the tall one
  p.index.update(tall, true);
  EXPECT_EQ(seen, std::vector<const shape_typ*>(2, tall));
  p.index.update(later, true);
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(static_cast<long long>(seen.size()), p.index.liveToads());
  p.index.setToadHook(nullptr);
  p.index.update(later, false);
  p.index.update(tall, false);
  EXPECT_EQ(p.index.liveToads(), 0);
  delete_shape(tall);
  delete_shape(later);
}

TEST(ZoneIndex, ZoningBeyondTheRowExtendsIt) {
  private_index p;
  box_typ before;
  p.index.rowBox(1, before);
  // 10,000 beyond the right side: 10000 / 4096 + 1 = 3 more cells; and below
  // the bottom on the entry axis.
  shape_typ* s = rect(OBJ_KEEPOUT, before.xhi + 9000, -5000, before.xhi + 10000, 100, 1, 1);
  EXPECT_TRUE(p.index.update(s, true));
  box_typ after;
  p.index.rowBox(1, after);
  EXPECT_EQ(after.xhi, before.xhi + 3 * kTestZone);
  EXPECT_EQ(after.xlo, before.xlo);
  EXPECT_EQ(after.ylo, before.ylo - 3 * kTestZone);  // floor(-5000) = -8192: 8192 / 4096 + 1
  EXPECT_TRUE(contains(box_search(&p.index, before.xhi + 9500, 0, before.xhi + 9500, 0, 1, 1), s));
  // The other layers' rows are unchanged.
  box_typ other;
  p.index.rowBox(2, other);
  EXPECT_EQ(other.xhi, before.xhi);
  EXPECT_TRUE(p.index.update(s, false));
  delete_shape(s);
}

TEST(ZoneIndex, RemovingTheOnlyShapeThatStartsAnEntryDeletesIt) {
  private_index p;
  // All in one vertical strip (x 0..4095) of layer 1, entries keyed by y.
  shape_typ* tall = rect(OBJ_KEEPOUT, 100, 0, 200, 30000, 1, 1);           // starts at entry 0
  shape_typ* starter = rect(OBJ_KEEPOUT, 300, 8200, 400, 8300, 1, 1);       // starts at entry 8192
  shape_typ* partner = rect(OBJ_KEEPOUT, 500, 8192, 600, 8400, 1, 1);       // also starts at 8192
  p.index.update(tall, true);
  p.index.update(starter, true);
  EXPECT_EQ(p.index.entriesInUse(), 2);
  p.index.update(partner, true);
  EXPECT_EQ(p.index.entriesInUse(), 2);
  // One of two shapes that start at the entry: the entry stays.
  p.index.update(starter, false);
  EXPECT_EQ(p.index.entriesInUse(), 2);
  // The only one left: the entry goes although the tall shape passes it.
  p.index.update(partner, false);
  EXPECT_EQ(p.index.entriesInUse(), 1);
  EXPECT_TRUE(contains(box_search(&p.index, 150, 8300, 150, 8300, 1, 1), tall));
  EXPECT_EQ(p.index.checkAll(), 0);
  p.index.update(tall, false);
  EXPECT_EQ(p.index.entriesInUse(), 0);
  EXPECT_EQ(p.index.liveToads(), 0);
  for (shape_typ* s : {tall, starter, partner}) delete_shape(s);
}

// Toads taken out near the front of a long run close up towards the front
// of the array and the next ones go in behind the gap: a search still meets
// what is left newest first, whatever the order of taking out and putting in.
TEST(ZoneIndex, TakingOutAndPuttingBackInACrowdedEntryKeepsTheListOrder) {
  private_index p;
  // All start in one entry of one strip of layer 1.
  std::vector<shape_typ*> made, live;
  auto add = [&](int n) {
    shape_typ* s = rect(OBJ_KEEPOUT, 100 + n, 100, 110 + n, 110, 1, 1);
    made.push_back(s);
    live.push_back(s);
    p.index.update(s, true);
  };
  auto take = [&](size_t at) {
    p.index.update(live[at], false);
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
  };
  auto newest_first = [&] { return std::vector<shape_typ*>(live.rbegin(), live.rend()); };
  for (int n = 0; n < 60; ++n) add(n);
  // Oldest first, as the merge of a board's wiring takes its junctions out.
  for (int k = 0; k < 12; ++k) take(0);
  EXPECT_EQ(box_search(&p.index, 0, 0, 4000, 4000, 1, 1), newest_first());
  // Into the gap and behind it, then out from the middle and both ends.
  for (int n = 60; n < 70; ++n) add(n);
  for (size_t at : {size_t{3}, size_t{1}, size_t{20}, size_t{0}, size_t{40}}) take(at);
  take(live.size() - 1);
  EXPECT_EQ(box_search(&p.index, 0, 0, 4000, 4000, 1, 1), newest_first());
  // Past the array's end with the gap still open, and down to nothing.
  for (int n = 70; n < 140; ++n) add(n);
  EXPECT_EQ(box_search(&p.index, 0, 0, 4000, 4000, 1, 1), newest_first());
  EXPECT_EQ(p.index.checkAll(), 0);
  while (live.size() > 1) take(live.size() > 30 ? 2 : 0);
  EXPECT_EQ(box_search(&p.index, 0, 0, 4000, 4000, 1, 1), newest_first());
  take(0);
  EXPECT_EQ(p.index.entriesInUse(), 0);
  EXPECT_EQ(p.index.liveToads(), 0);
  for (shape_typ* s : made) delete_shape(s);
}

TEST(ZoneIndex, RefusesBadLayersAndBoxes) {
  private_index p;
  shape_typ* s = rect(OBJ_KEEPOUT, 0, 0, 10, 10, 0, 1);
  EXPECT_FALSE(p.index.update(s, true));
  s->setLayers(3, 2);
  EXPECT_FALSE(p.index.update(s, true));
  s->setLayers(1, kTestLayers + 1);
  EXPECT_FALSE(p.index.update(s, true));
  s->setLayers(1, 1);
  s->set(10, 0, 0, 10);
  EXPECT_FALSE(p.index.update(s, true));
  EXPECT_EQ(p.index.liveToads(), 0);
  ZoneIndex unbuilt("none");
  s->set(0, 0, 10, 10);
  EXPECT_FALSE(unbuilt.update(s, true));
  delete_shape(s);
}

TEST(ZoneIndex, ThinPolygonBordersAndExcludedShapesAreNotZoned) {
  use_test_design();
  long long toads = route_zone_index()->liveToads();
  shape_typ* border = wire_path(1000, 1000, 2000, 1000, 1, 1);
  border->setPolygonShape(true);
  EXPECT_FALSE(zone_add_shape(border));
  EXPECT_FALSE(border->zoned());
  shape_typ* diagonal_border = wire_path(1000, 1000, 2000, 2000, 1, 1);
  diagonal_border->setPolygonShape(true);
  EXPECT_TRUE(zone_add_shape(diagonal_border));  // a thin diagonal border is zoned
  EXPECT_TRUE(unzone_shape(diagonal_border));
  shape_typ* excluded = rect(OBJ_KEEPOUT, 0, 0, 10, 10, 1, 1);
  excluded->setExcludeFromZone(true);
  EXPECT_FALSE(zone_add_shape(excluded));
  shape_typ* gone = rect(OBJ_KEEPOUT, 0, 0, 10, 10, 1, 1);
  gone->setShapeKind(DELETED_SHAPE);
  EXPECT_FALSE(zone_add_shape(gone));
  EXPECT_EQ(route_zone_index()->liveToads(), toads);
  for (shape_typ* s : {border, diagonal_border, excluded, gone}) delete_shape(s);
}

// Zoning twice or unzoning twice must leave no toad behind; the note is
// still printed (under the debug flag).
TEST(ZoneIndex, ZoningTwiceAndUnzoningTwiceKeepTheIndexConsistent) {
  use_test_design();
  long long toads = route_zone_index()->liveToads();
  shape_typ* s = wire_path(20000, 20000, 30000, 20000, 2);
  trace_output_on = true;
  std::string out;
  {
    output_capture c;
    EXPECT_TRUE(zone_add_shape(s));
    EXPECT_TRUE(zone_add_shape(s));
    EXPECT_TRUE(unzone_shape(s));
    EXPECT_FALSE(unzone_shape(s));
    out = c.out();
  }
  trace_output_on = false;
  if (zone_message_count() < 25) {
    EXPECT_NE(out.find("## Shape added to zone, already in zone\n"), std::string::npos) << out;
  }
  EXPECT_EQ(route_zone_index()->liveToads(), toads);
  EXPECT_TRUE(box_search(route_zone_index(), 20000, 20000, 30000, 20000, 2, 2).empty());
  EXPECT_EQ(route_zone_index()->checkAll(), 0);
  delete_shape(s);
}

TEST(ZoneIndex, ZoningTellsTheNetOfItsOwner) {
  use_test_design();
  net_typ net;
  wire_typ wire;
  wire.net_ = &net;
  net_changed_flag = design_modified_flag = false;
  shape_typ* s = wire_path(5000, 5000, 6000, 5000, 1, 10, &wire);
  zone_add_shape(s);
  EXPECT_TRUE(net.flags & net_flags::kChanged);
  EXPECT_TRUE(net.flags2 & net_flags::kShapeZoned);
  EXPECT_TRUE(net_changed_flag && design_modified_flag);
  unzone_shape(s);
  delete_shape(s);
  // A pin's shape does not tell its net.
  net_typ pin_net;
  term_typ pin;
  pin.setNode(PIN);
  pin.pnet = &pin_net;
  shape_typ* pad = rect(OBJ_TERM, 5000, 5000, 5100, 5100, 1, 1);
  pad->setTerm(&pin);
  zone_add_shape(pad);
  EXPECT_FALSE(pin_net.flags & net_flags::kChanged);
  unzone_shape(pad);
  delete_shape(pad);
}

// With layer pairs a wire also sits in the cells of a neighbouring layer,
// but only where the layer is linked towards it.
TEST(ZoneIndex, NeighbourLayersUnderLayerPairs) {
  private_index p;
  net_typ net;
  wire_typ wire;
  wire.net_ = &net;
  layer_record(3)->link_below = true;  // towards layer 2
  tandem_pair_flag = true;
  shape_typ* s = wire_path(7000, 7000, 7000, 9000, 3, 10, &wire);
  EXPECT_TRUE(p.index.update(s, true));
  EXPECT_TRUE(contains(box_search(&p.index, 7000, 7500, 7000, 7500, 2, 2, true), s));
  EXPECT_FALSE(contains(box_search(&p.index, 7000, 7500, 7000, 7500, 2, 2, false), s));
  EXPECT_FALSE(contains(box_search(&p.index, 7000, 7500, 7000, 7500, 4, 4, true), s));
  EXPECT_TRUE(p.index.update(s, false));
  tandem_pair_flag = false;
  layer_record(3)->link_below = false;
  EXPECT_EQ(p.index.liveToads(), 0);
  // A keepout has no net: only the first test can pass for it.
  EXPECT_FALSE(zone_neighbour_layer_test(rect(OBJ_MARKER, 0, 0, 1, 1, 3, 3), 2));
  delete_shape(s);
}

TEST(ZoneIndex, NeighbourLayersUnderInterLayerRules) {
  private_index p;
  rule_typ reach_one;
  reach_one.layer_reach = 1;
  net_typ net;
  net.rules[0] = net_rule_ref{&reach_one, 1};
  wire_typ wire;
  wire.net_ = &net;
  for (int l = 1; l <= kTestLayers; ++l) layer_record(l)->link_below = layer_record(l)->link_above = true;
  interlayer_rules_flag = true;
  EXPECT_EQ(net_rule_layer_reach(&net), 1);
  shape_typ* s = wire_path(7000, 7000, 7000, 9000, 3, 10, &wire);
  p.index.update(s, true);
  for (int layer = 1; layer <= kTestLayers; ++layer)
    EXPECT_EQ(contains(box_search(&p.index, 7000, 7500, 7000, 7500, layer, layer, true), s), layer >= 2 && layer <= 4)
        << layer;
  p.index.update(s, false);
  interlayer_rules_flag = false;
  for (int l = 1; l <= kTestLayers; ++l) layer_record(l)->link_below = layer_record(l)->link_above = false;
  EXPECT_EQ(p.index.liveToads(), 0);
  delete_shape(s);
}

TEST(ZoneIndex, NewGenerationsEmptyTheIndexAndWrapToOne) {
  private_index p;
  shape_typ* old_shape = rect(OBJ_PROBE, 100, 100, 200, 200, 1, 1);
  p.index.update(old_shape, true);
  p.index.setGeneration(2147483646);  // the cell above stays at generation 1
  shape_typ* late = rect(OBJ_PROBE, 9000, 9000, 9100, 9100, 1, 1);
  p.index.update(late, true);
  EXPECT_TRUE(box_search(&p.index, 100, 100, 200, 200, 1, 1).empty());  // a stale cell counts as empty
  p.index.newGeneration();
  EXPECT_EQ(p.index.generation(), 1);
  // Neither the cell last used at generation 1 nor the one of the last
  // generation shows up.
  EXPECT_TRUE(box_search(&p.index, 0, 0, 20000, 20000, 1, 1).empty());
  EXPECT_EQ(p.index.liveToads(), 0);
  p.index.update(late, true);
  EXPECT_EQ(box_search(&p.index, 0, 0, 20000, 20000, 1, 1), std::vector<shape_typ*>{late});
  int32_t g = p.index.generation();
  p.index.newGeneration();
  EXPECT_EQ(p.index.generation(), g + 1);
  p.index.newGeneration();  // nothing in it: no new generation
  EXPECT_EQ(p.index.generation(), g + 1);
  delete_shape(old_shape);
  delete_shape(late);
}

TEST(ZoneIndex, ClearProbeZone) {
  use_test_design();
  shape_typ* probe = rect(OBJ_PROBE, 100, 100, 200, 200, 1, 1);
  zone_add_shape(probe);
  EXPECT_FALSE(probe->zoned());  // probes carry no zoned bit
  EXPECT_EQ(box_search(probe_zone_index(), 100, 100, 200, 200, 1, 1).size(), 1u);
  clear_probe_zone();
  EXPECT_TRUE(box_search(probe_zone_index(), 100, 100, 200, 200, 1, 1).empty());
  delete_shape(probe);
}

TEST(ZoneIndex, TheCheckFindsAMissingToad) {
  private_index p;
  shape_typ* tall = rect(OBJ_KEEPOUT, 100, 0, 200, 30000, 1, 1);
  shape_typ* mid = rect(OBJ_KEEPOUT, 300, 12300, 400, 12400, 1, 1);
  p.index.update(tall, true);
  p.index.update(mid, true);
  EXPECT_EQ(p.index.checkAll(), 0);
  // Take the tall shape's toad out of the later entry behind the index's back.
  SearchableZoneTree* cell = p.index.cellAt(1, 150, 12300);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->count, 2);
  zone_entry& later = cell->entries[1];
  const int k = cell->findToad(1, tall);
  ASSERT_GE(k, 0);
  const ZoneTreeToad removed = later.toads[k];
  const int run = later.runOf(k);
  std::memmove(later.toads + k, later.toads + k + 1, sizeof(ZoneTreeToad) * static_cast<size_t>(later.size() - k - 1));
  --later.run[run];
  {
    output_capture c;
    EXPECT_EQ(p.index.checkAll(), 1);
    std::string out = c.out();
    EXPECT_NE(out.find("Missing redundant toad at lo 12288"), std::string::npos) << out;
    EXPECT_NE(out.find("Printing zone tree private\n"), std::string::npos) << out;
  }
  ++later.run[run];
  std::memmove(later.toads + k + 1, later.toads + k, sizeof(ZoneTreeToad) * static_cast<size_t>(later.size() - k - 1));
  later.toads[k] = removed;
  EXPECT_EQ(p.index.checkAll(), 0);
  p.index.update(tall, false);
  p.index.update(mid, false);
  delete_shape(tall);
  delete_shape(mid);
}

TEST(ZoneIndex, MemoryReportRows) {
  use_test_design();
  shape_typ* s = wire_path(1000, 1000, 1000, 2000, 1);
  zone_add_shape(s);
  bool seen_controller = false, seen_toads = false;
  for (pool_base* p = pool_base::first_pool(); p; p = p->next_pool()) {
    pool_usage u;
    if (std::string(p->name()) == "ZoneController") {
      p->usage(u);
      if (u.row_name[0] == "route zone coord") {
        seen_controller = true;
        EXPECT_GE(u.live[0], 1);
        EXPECT_EQ(u.size[0], static_cast<long long>(sizeof(zone_entry)));
      }
    } else if (std::string(p->name()) == "ZoneTreeToad") {
      p->usage(u);
      seen_toads = seen_toads || u.live[0] > 0;
    }
  }
  EXPECT_TRUE(seen_controller);
  EXPECT_TRUE(seen_toads);
  unzone_shape(s);
  delete_shape(s);
}

TEST(ZoneIndex, SnapToZoneGrid) {
  use_test_design();
  const int32_t S = kTestZone;
  EXPECT_EQ(snap_to_zone_grid(100, 1, 200, true), 200);  // closer than a cell: b
  EXPECT_EQ(snap_to_zone_grid(100, 1, 100 + 2 * S, true), S - 1);
  EXPECT_EQ(snap_to_zone_grid(-50, 1, 3 * S, true), -1);
  EXPECT_EQ(snap_to_zone_grid(-S, 1, 3 * S, true), -1);
  EXPECT_EQ(snap_to_zone_grid(S + 100, 1, -3 * S, false), S + 1);
}

TEST(ZoneIndex, VisitingABoxKeepsOnlyTheLowCheckMarks) {
  use_test_design();
  shape_typ* a = rect(OBJ_KEEPOUT, 3000, 3000, 3100, 3100, 1, 2);
  shape_typ* region = rect(OBJ_REGION, 3000, 3000, 3100, 3100, 1, 1);
  shape_typ* far = rect(OBJ_KEEPOUT, 90000, 90000, 90100, 90100, 1, 1);
  for (shape_typ* s : {a, region, far}) {
    s->check_marks = 0x1F;
    zone_add_shape(s);
  }
  zone_search_all_indexes(2900, 2900, 3000, 3000, 0, 99);  // touching the corner counts
  EXPECT_EQ(a->check_marks, 3);
  EXPECT_EQ(region->check_marks, 3);
  EXPECT_EQ(far->check_marks, 0x1F);
  for (shape_typ* s : {a, region, far}) {
    unzone_shape(s);
    delete_shape(s);
  }
}

TEST(ZoneIndex, RouteChangedFlag) {
  use_test_design();
  zone_clear_route_changed();
  shape_typ* m = rect(OBJ_MARKER, 0, 0, 10, 10, 1, 1);
  zone_add_shape(m);
  EXPECT_FALSE(zone_route_changed());
  shape_typ* w = wire_path(0, 0, 10, 0, 1);
  zone_add_shape(w);
  EXPECT_TRUE(zone_route_changed());
  zone_clear_route_changed();
  EXPECT_FALSE(zone_route_changed());
  for (shape_typ* s : {m, w}) {
    unzone_shape(s);
    delete_shape(s);
  }
}

struct drawn_line {
  int32_t x1, y1, x2, y2;
};
std::vector<drawn_line>& drawn_lines() {
  static std::vector<drawn_line> lines;
  return lines;
}

// The edges of one layer's row are the boundaries of its cells, each drawn
// across the whole row; each call moves on to the next layer and comes back
// to the first after the last.
TEST(ZoneIndex, ZoneEdgesStepThroughTheLayersAndCrossEachRow) {
  private_index p;
  // Put back however the test ends.
  struct restore_hooks {
    display_hooks_table saved = display_hooks;
    ~restore_hooks() { display_hooks = saved; }
  } restore;
  display_hooks.draw_line = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int) {
    drawn_lines().push_back({x1, y1, x2, y2});
  };
  std::string said;
  for (int call = 0; call <= kTestLayers; ++call) {
    drawn_lines().clear();
    {
      output_capture c;
      p.index.drawZoneEdges();
      said += c.out();
    }
    const int layer = call % kTestLayers + 1;
    box_typ row;
    ASSERT_TRUE(p.index.rowBox(layer, row));
    const int32_t size = p.index.cellSize(layer);
    const std::vector<drawn_line>& lines = drawn_lines();
    ASSERT_GE(lines.size(), 2u) << "layer " << layer;
    const bool upright = lines[0].x1 == lines[0].x2;
    const int32_t lo = upright ? row.xlo : row.ylo, hi = upright ? row.xhi : row.yhi;
    EXPECT_EQ(static_cast<int64_t>(lines.size()), (static_cast<int64_t>(hi) - lo + 1) / size + 1) << "layer " << layer;
    // The first line off its place, or the count when none is.
    size_t off = 0;
    for (; off < lines.size(); ++off) {
      const drawn_line& l = lines[off];
      const int64_t at = static_cast<int64_t>(lo) + static_cast<int64_t>(off) * size;
      const bool placed = upright ? l.x1 == at && l.x2 == at && l.y1 == row.ylo && l.y2 == row.yhi
                                  : l.y1 == at && l.y2 == at && l.x1 == row.xlo && l.x2 == row.xhi;
      if (!placed) break;
    }
    EXPECT_EQ(off, lines.size()) << "layer " << layer;
  }
  std::string expected;
  for (int call = 0; call <= kTestLayers; ++call)
    expected += "Drawing zone edge in layer " + std::to_string(call % kTestLayers + 1) + "\n";
  EXPECT_EQ(said, expected);
}

}  // namespace
