// Turning a found probe chain into coordinates: the narrowing of probes that
// run across their layer's direction, the run direction that nearby shapes
// impose, and the order in which the chain is linked and tracked.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "cleanup_fixture.h"
#include "database/layers.h"
#include "database/links.h"
#include "geometry/shape.h"
#include "route/cleanup/probe_coordinates.h"
#include "route/maze/maze_state.h"
#include "database/route_control.h"
#include "database/routing/probe.h"

namespace {

struct probe_coordinates : cleanup_test {
  std::deque<probe_typ> probes;  // stable addresses
  shape_typ source;              // what the last probe was launched from

  void SetUp() override {
    cleanup_test::SetUp();
    saved_dir1 = layer_record(1)->direction, saved_dir2 = layer_record(2)->direction;
    saved_limit1 = layer_route(1).limit_way, saved_limit2 = layer_route(2).limit_way;
    saved_default = current_wire_limits.limit_way;
    layer_record(1)->direction = LAYER_VERTICAL;
    layer_record(2)->direction = LAYER_HORIZONTAL;
    source.setObjKind(OBJ_TERM);
  }
  void TearDown() override {
    layer_record(1)->direction = saved_dir1, layer_record(2)->direction = saved_dir2;
    layer_route(1).limit_way = saved_limit1, layer_route(2).limit_way = saved_limit2;
    current_wire_limits.limit_way = saved_default;
    maze.target_probe = nullptr, maze.target_shape = nullptr;
    cleanup_test::TearDown();
  }

  // A probe of the box on the layers, running in dir, launched from parent.
  probe_typ* probe(int dir, box_typ box, int zlo, int zhi, shape_typ* parent, int kind = RECT) {
    probe_typ& p = probes.emplace_back();
    p.setObjKind(OBJ_PROBE);
    p.setKind(kind);
    p.setDir(dir);
    p.setLayers(zlo, zhi);
    p.xlo = box.xlo, p.ylo = box.ylo, p.xhi = box.xhi, p.yhi = box.yhi;
    p.xpt = box.xlo, p.ypt = box.ylo;
    p.psource = parent;
    return &p;
  }
  static std::string box_text(const box_typ& b) {
    return std::to_string(b.xlo) + "," + std::to_string(b.ylo) + "," + std::to_string(b.xhi) + "," +
           std::to_string(b.yhi);
  }

  int saved_dir1 = 0, saved_dir2 = 0;
  int32_t saved_limit1 = -1, saved_limit2 = -1, saved_default = -1;
};

// Layer 1 runs vertically, layer 2 horizontally.  The probe p runs from its
// parent n; the table gives n's box afterwards ("=" when untouched).
TEST_F(probe_coordinates, CrossProbesLimitTheirParentsReach) {
  struct row {
    const char* name;
    int p_dir;
    box_typ p_box;
    int p_zlo, p_zhi;
    int n_dir;
    box_typ n_box;
    int n_zlo, n_zhi;
    int32_t layer_limit, wire_limit;
    const char* n_after;
  };
  const box_typ wide_n{0, 0, 200, 100};
  const box_typ tall_e{0, 0, 100, 200};
  const row rows[] = {
      {"east across a vertical layer keeps the parent's high side", DIR_E, {200, 40, 220, 60}, 1, 1, DIR_N, wide_n,
       1, 1, 50, -1, "170,0,200,100"},
      {"west keeps the parent's low side", DIR_W, {-20, 40, 0, 60}, 1, 1, DIR_N, wide_n, 1, 1, 50, -1,
       "0,0,30,100"},
      {"the limit never falls below 2", DIR_E, {200, 40, 300, 60}, 1, 1, DIR_N, wide_n, 1, 1, 50, -1,
       "198,0,200,100"},
      {"the wire rule's limit stands in for the layer's", DIR_E, {200, 40, 220, 60}, 1, 1, DIR_N, wide_n, 1, 1, -1,
       80, "140,0,200,100"},
      {"no limit at all", DIR_E, {200, 40, 220, 60}, 1, 1, DIR_N, wide_n, 1, 1, -1, -1, "="},
      {"a probe along the layer's direction", DIR_N, {40, 100, 60, 300}, 1, 1, DIR_N, wide_n, 1, 1, 50, -1, "="},
      {"a parent on another layer", DIR_E, {200, 40, 220, 60}, 1, 1, DIR_N, wide_n, 2, 2, 50, -1, "="},
      {"a parent on the same layer running the same way", DIR_E, {200, 40, 220, 60}, 1, 1, DIR_E, wide_n, 1, 1, 50,
       -1, "="},
      {"a via probe as parent", DIR_E, {200, 40, 220, 60}, 1, 1, DIR_NONE, wide_n, 1, 2, 50, -1,
       "170,0,200,100"},
      {"a via probe is not looked at", DIR_E, {200, 40, 220, 60}, 1, 2, DIR_N, wide_n, 1, 1, 50, -1, "="},
      {"north across a horizontal layer keeps the parent's high side", DIR_N, {40, 200, 60, 210}, 2, 2, DIR_E,
       tall_e, 2, 2, 40, -1, "0,170,100,200"},
      {"south keeps the parent's low side", DIR_S, {40, -10, 60, 0}, 2, 2, DIR_E, tall_e, 2, 2, 40, -1,
       "0,0,100,30"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    probes.clear();
    layer_route(1).limit_way = layer_route(2).limit_way = r.layer_limit;
    current_wire_limits.limit_way = r.wire_limit;
    probe_typ* n = probe(r.n_dir, r.n_box, r.n_zlo, r.n_zhi, &source);
    probe_typ* p = probe(r.p_dir, r.p_box, r.p_zlo, r.p_zhi, n);
    const std::string before = box_text(*n);
    narrow_cross_probes(p);
    EXPECT_EQ(box_text(*n), std::string(r.n_after) == "=" ? before : r.n_after);
    EXPECT_EQ(box_text(*p), box_text(r.p_box)) << "the probe itself keeps its box";
  }
}

TEST_F(probe_coordinates, NearbyShapesDecideTheRunDirection) {
  // A probe running north on layer 1 (preferred vertical); its leading edge
  // is its top side y = 100, x 0..50.
  probe_typ* p = probe(DIR_N, {0, 0, 50, 100}, 1, 1, &source);
  shape_typ* horizontal = chain({{-100, 100}, {100, 100}});
  shape_typ* vertical = chain({{20, 100}, {20, 300}});
  shape_typ* below_edge = chain({{-100, 50}, {100, 50}});
  shape_typ* other_layer = chain({{-100, 100}, {100, 100}}, 10, 2);
  struct row {
    const char* name;
    std::vector<shape_typ*> shapes;
    int expected;
  };
  const row rows[] = {
      {"none: the layer's direction", {}, 1},
      {"one horizontal shape at the edge", {horizontal}, 2},
      {"shapes that disagree", {horizontal, vertical}, 3},
      {"a shape that misses the edge", {below_edge}, 1},
      {"a shape on another layer", {other_layer}, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    link_typ* list = nullptr;
    for (shape_typ* s : r.shapes) push_link(&list, s);
    EXPECT_EQ(probe_run_direction(list, p), r.expected);
    free_links(list);
  }
  for (shape_typ* s : {horizontal, vertical, below_edge, other_layer}) delete_shape_chain(s, false);
}

TEST_F(probe_coordinates, ChainIsNarrowedThenLinkedAndTracked) {
  // source -> n (east on horizontal layer 2) -> head (north on layer 2).
  layer_route(2).limit_way = 40;
  probe_typ* n = probe(DIR_E, {0, 0, 200, 100}, 2, 2, &source);
  probe_typ* head = probe(DIR_N, {180, 100, 200, 300}, 2, 2, n);
  maze.target_probe = head;
  ASSERT_EQ(assign_wire_coordinates(head), 0);
  EXPECT_EQ(head->next, nullptr);
  EXPECT_EQ(n->next, head) << "each probe's next is its child";
  EXPECT_TRUE(head->pflags & probe_flags::kBit20);
  EXPECT_TRUE(n->pflags & probe_flags::kBit20);
  EXPECT_EQ(n->psource, &source) << "the parent links stay";
  // The head ran across the layer: n keeps only its top 2 units (the limit
  // 40 less the head's height, but at least 2), and its track is chosen
  // inside what is left.
  EXPECT_EQ(n->ylo, n->yhi);
  EXPECT_GE(n->ylo, 98);
  EXPECT_EQ(head->xlo, head->xhi);
}

TEST_F(probe_coordinates, UntrackableChainsFail) {
  EXPECT_EQ(assign_wire_coordinates(nullptr), 1);
  probe_typ* n = probe(DIR_E, {0, 0, 200, 100}, 1, 1, &source, POLY);
  probe_typ* head = probe(DIR_N, {180, 100, 200, 300}, 1, 1, n);
  EXPECT_EQ(assign_wire_coordinates(head), 1);
  EXPECT_EQ(n->next, nullptr) << "nothing was linked";
}

}  // namespace
