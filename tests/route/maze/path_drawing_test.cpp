#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "maze_fixture.h"
#include "database/routing/router_state.h"
#include "route/control/wire_attempt.h"
#include "route/maze/maze_state.h"
#include "route/maze/path_drawing.h"
#include "route/maze/via_services.h"
#include "database/routing/probe.h"
#include "route/maze/track_assignment.h"
#include "rules/layer_rules.h"
#include "database/rule_record.h"
#include "support/design_builder.h"

namespace {

constexpr int32_t kWidth = 20;
constexpr int32_t kClearance = 20;

// Two-layer drawing on the maze board: through-hole pins of 100 units
// square, wires 20 wide with a clearance of 20, a via padstack of 40 square
// between layers 1 and 2.  Chains are built by hand the way the search
// leaves them: each probe's parent is the probe it grew from, the tail's
// parent the source pad.
class path_drawing_test : public maze_test {
 protected:
  void SetUp() override {
    maze_test::SetUp();
    builder = new design_builder(kMazeLayers);
    for (int l = 1; l <= kMazeLayers; ++l) {
      layer_record(l)->direction = l % 2 ? LAYER_VERTICAL : LAYER_HORIZONTAL;
      layer_route(l).wire_width = kWidth;
      layer_route(l).half_width = kWidth / 2 - 1;
      layer_route(l).clearance = kClearance;
      layer_route(l).pitch = kWidth + kClearance;
    }
    net = builder->net("N1");
    other = builder->net("N2");
    image = builder->image("ONE");
    builder->image_pin(image, "1", 0, 0, builder->through_pad("T", 50));
    via_pad = builder->padstack("V12", 20, {{1, 2}});
    route_attempt.phase = 1;
    router_current_net = net;
  }
  void TearDown() override {
    router_current_net = nullptr;
    maze_test::TearDown();
    delete builder;
  }
  term_typ* pin(net_typ* n, int32_t x, int32_t y) {
    const std::string name = "U" + std::to_string(++components);
    return builder->connect(n, builder->component(name.c_str(), image, x, y), "1");
  }
  static shape_typ* pad_on(term_typ* t, int layer) {
    for (shape_typ* s = t->shape; s; s = s->next)
      if (s->zlo <= layer && layer <= s->zhi) return s;
    return nullptr;
  }
  // A probe of the source side going dir on the layers, grown from parent.
  static probe_typ* probe(int dir, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi,
                          shape_typ* parent, padstack_typ* pad = nullptr) {
    probe_typ* p = rtrprb_alloc_probe(nullptr, 0);
    p->set(xlo, ylo, xhi, yhi);
    p->setDir(dir);
    p->setLayers(zlo, zhi);
    p->psource = parent;
    p->aux_ref = pad;
    p->sflags = probe_side::kSource;
    p->xpt = (xlo + xhi) / 2, p->ypt = (ylo + yhi) / 2;
    return p;
  }
  // Ends the search at the head on the target terminal's pad.
  static void reach(probe_typ* head, shape_typ* target, int32_t x, int32_t y) {
    maze.target_probe = head;
    maze.target_shape = target;
    maze.target_x = x, maze.target_y = y;
    maze.target_z = head->zlo;
    maze.target_dir = head->dir();
  }
  // Draws the found chain into the run wire, linked and left zoned.
  static wire_typ* draw(wire_typ* run, bool* failed) { return draw_maze_path(run, false, true, true, false, failed); }
  // The drawn wires of the chain from its first wire, with their segments.
  struct drawn {
    const wire_typ* wire;
    std::vector<std::vector<int32_t>> segments;  // x1, y1, x2, y2, layer
  };
  static std::vector<drawn> chain_of(const wire_typ* first) {
    std::vector<drawn> out;
    for (const wire_typ* w = first; w; w = w->run_link) {
      drawn d{w, {}};
      for (const shape_typ* s = w->shape; s; s = s->next) d.segments.push_back({s->xpt, s->ypt, s->xsize, s->ysize, s->zlo});
      out.push_back(d);
    }
    return out;
  }
  std::vector<term_typ*> net_terms_of_kind(int kind) const {
    std::vector<term_typ*> out;
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (t->node() == kind) out.push_back(t);
    return out;
  }
  // The gap between the copper of a wire segment and a box on its layer.
  static int64_t gap_to(const shape_typ* seg, const box_typ& b) {
    const int32_t h = seg->diameter / 2;
    const int64_t dx = std::max<int64_t>({0, int64_t{b.xlo} - (seg->xmax() + h), int64_t{seg->xmin() - h} - b.xhi});
    const int64_t dy = std::max<int64_t>({0, int64_t{b.ylo} - (seg->ymax() + h), int64_t{seg->ymin() - h} - b.yhi});
    return std::max(dx, dy);
  }

  design_builder* builder = nullptr;
  net_typ* net = nullptr;
  net_typ* other = nullptr;
  image_typ* image = nullptr;
  padstack_typ* via_pad = nullptr;
  int components = 0;
};

TEST_F(path_drawing_test, StraightProbeBetweenTwoPinsBecomesOneSegmentOnTheirCentres) {
  term_typ* a = pin(net, 10000, 10000);
  term_typ* b = pin(net, 10000, 20000);
  wire_typ* run = builder->connection(net, a, b);
  probe_typ* p = probe(DIR_N, 9900, 10000, 10120, 20000, 1, 1, pad_on(a, 1));
  reach(p, pad_on(b, 1), 10000, 19950);
  bool failed = true;
  wire_typ* first = draw(run, &failed);
  ASSERT_FALSE(failed);
  const std::vector<drawn> wires = chain_of(first);
  ASSERT_EQ(wires.size(), 1u);
  ASSERT_EQ(wires[0].segments.size(), 1u);
  const std::vector<int32_t>& s = wires[0].segments[0];
  EXPECT_EQ(s[0], 10000);
  EXPECT_EQ(s[2], 10000);
  EXPECT_EQ(std::min(s[1], s[3]), 10000);
  EXPECT_EQ(std::max(s[1], s[3]), 20000);
  EXPECT_EQ(s[4], 1);
  EXPECT_EQ(first->width, kWidth);
  EXPECT_TRUE((first->from == a && first->to == b) || (first->from == b && first->to == a));
  // The probe was collapsed onto the pins' centre line.
  EXPECT_EQ(p->xlo, 10000);
  EXPECT_EQ(p->xhi, 10000);
  EXPECT_TRUE(first->shape->zoned());
}

TEST_F(path_drawing_test, LayerChangeMakesAViaAndTwoChainedWiresThatKeepClearOfOtherNets) {
  term_typ* a = pin(net, 10000, 10000);
  term_typ* b = pin(net, 20000, 20000);
  // Another net's pin beside the vertical run and one below the horizontal run.
  term_typ* side = pin(other, 10200, 15000);
  term_typ* below = pin(other, 15000, 19820);
  wire_typ* run = builder->connection(net, a, b);
  probe_typ* up = probe(DIR_N, 9900, 10000, 10120, 20100, 1, 1, pad_on(a, 1));
  probe_typ* via = probe(DIR_NONE, 9900, 19900, 10120, 20100, 1, 2, up, via_pad);
  probe_typ* right = probe(DIR_E, 9900, 19900, 20000, 20150, 2, 2, via);
  reach(right, pad_on(b, 2), 19950, 20000);
  bool failed = true;
  wire_typ* first = draw(run, &failed);
  ASSERT_FALSE(failed);
  const std::vector<drawn> wires = chain_of(first);
  ASSERT_EQ(wires.size(), 2u);
  const std::vector<term_typ*> vias = net_terms_of_kind(VIA);
  ASSERT_EQ(vias.size(), 1u);
  const term_typ* v = vias[0];
  EXPECT_EQ(v->x, 10000);
  EXPECT_EQ(v->y, 20000);
  EXPECT_EQ(v->zlo, 1);
  EXPECT_EQ(v->zhi, 2);
  ASSERT_NE(v->shape, nullptr);
  EXPECT_TRUE(v->shape->zoned()) << "the via's copper is in the zone index";
  // One joined chain between the two pins through the via: the wire at a
  // on layer 1, the one at b on layer 2.
  EXPECT_EQ(wires[0].wire->to, v);
  EXPECT_EQ(wires[1].wire->from, v);
  const wire_typ* at_a = wires[0].wire->from == a ? wires[0].wire : wires[1].wire;
  const wire_typ* at_b = at_a == wires[0].wire ? wires[1].wire : wires[0].wire;
  EXPECT_TRUE(at_a->from == a || at_a->to == a);
  EXPECT_TRUE(at_b->from == b || at_b->to == b);
  EXPECT_EQ(at_a->layer, 1);
  EXPECT_EQ(at_b->layer, 2);
  for (const drawn& d : wires) {
    ASSERT_FALSE(d.segments.empty());
    for (const shape_typ* s = d.wire->shape; s; s = s->next) {
      EXPECT_EQ(s->zlo, d.wire->layer);
      EXPECT_TRUE(s->xpt == s->xsize || s->ypt == s->ysize) << "an orthogonal segment";
      EXPECT_GE(gap_to(s, *pad_on(side, s->zlo)), kClearance);
      EXPECT_GE(gap_to(s, *pad_on(below, s->zlo)), kClearance);
    }
    // Consecutive segments join.
    for (size_t i = 1; i < d.segments.size(); ++i) {
      EXPECT_EQ(d.segments[i][0], d.segments[i - 1][2]);
      EXPECT_EQ(d.segments[i][1], d.segments[i - 1][3]);
    }
  }
}

TEST_F(path_drawing_test, TwoSidedPathMergesIntoOneWireAndDropsTheMeetingPoint) {
  term_typ* a = pin(net, 10000, 10000);
  term_typ* b = pin(net, 10000, 20000);
  wire_typ* run = builder->connection(net, a, b);
  probe_typ* from_a = probe(DIR_N, 9900, 10000, 10100, 15000, 1, 1, pad_on(a, 1));
  probe_typ* from_b = probe(DIR_S, 9950, 15000, 10150, 20000, 1, 1, pad_on(b, 1));
  from_b->sflags = probe_side::kTarget;
  reach(from_a, from_b, 10000, 15000);
  bool failed = true;
  wire_typ* first = draw(run, &failed);
  ASSERT_FALSE(failed);
  const std::vector<drawn> wires = chain_of(first);
  ASSERT_EQ(wires.size(), 1u);
  EXPECT_TRUE((first->from == a && first->to == b) || (first->from == b && first->to == a));
  EXPECT_TRUE(net_terms_of_kind(XYZ).empty());
  EXPECT_EQ(maze.target_shape, from_b) << "no pointer to the meeting point is left behind";
  int32_t ylo = 1 << 30, yhi = -(1 << 30);
  for (const std::vector<int32_t>& s : wires[0].segments) {
    EXPECT_EQ(s[0], s[2]) << "vertical";
    ylo = std::min({ylo, s[1], s[3]});
    yhi = std::max({yhi, s[1], s[3]});
  }
  EXPECT_EQ(ylo, 10000);
  EXPECT_EQ(yhi, 20000);
}

TEST_F(path_drawing_test, NoTargetLeavesTheRunWireAsItWas) {
  term_typ* a = pin(net, 10000, 10000);
  term_typ* b = pin(net, 10000, 20000);
  wire_typ* run = builder->connection(net, a, b);
  maze.target_probe = nullptr;
  bool failed = false;
  EXPECT_EQ(draw(run, &failed), run);
  EXPECT_TRUE(failed);
  EXPECT_EQ(run->shape, nullptr);
  EXPECT_EQ(run->from, a);
  EXPECT_EQ(run->to, b);
}

TEST_F(path_drawing_test, FailedDrawingTakesBackTheViasItMade) {
  term_typ* a = pin(net, 10000, 10000);
  term_typ* b = pin(net, 20000, 20000);
  wire_typ* run = builder->connection(net, a, b);
  // The second via probe spans layers 2 to 3, for which the design has no
  // via: the walk makes the first via and then fails.
  probe_typ* up = probe(DIR_N, 9950, 10000, 10050, 15000, 1, 1, pad_on(a, 1));
  probe_typ* via1 = probe(DIR_NONE, 9950, 14950, 10050, 15050, 1, 2, up, via_pad);
  probe_typ* across = probe(DIR_E, 9950, 14950, 15050, 15050, 2, 2, via1);
  probe_typ* via2 = probe(DIR_NONE, 14950, 14950, 15050, 15050, 2, 3, across, nullptr);
  probe_typ* last = probe(DIR_N, 14950, 14950, 15050, 20000, 3, 3, via2);
  reach(last, pad_on(b, 3), 15000, 19950);
  bool failed = false;
  wire_typ* result = draw(run, &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(result, run);
  EXPECT_EQ(run->shape, nullptr);
  EXPECT_EQ(run->run_link, nullptr);
  EXPECT_EQ(run->from, a);
  EXPECT_EQ(run->to, b);
  EXPECT_TRUE(net_terms_of_kind(VIA).empty());
  int live = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) live += w->state() != WIRE_DELETED;
  EXPECT_EQ(live, 1);
}

}  // namespace

namespace {

TEST_F(path_drawing_test, HalvesMergeAtTheirMeetingPointOnlyWhenTheirWidthsAgree) {
  for (const int32_t second_width : {kWidth, kWidth + 10}) {
    term_typ* a = pin(net, 10000, 10000);
    term_typ* b = pin(net, 10000, 20000);
    term_typ* xyz = make_via_at(net, 10000, 15000, 1);
    wire_typ* first = builder->wire(net, a, xyz, 1, kWidth, {{10000, 10000}, {10000, 15000}});
    wire_typ* second = builder->wire(net, xyz, b, 1, second_width, {{10000, 15000}, {10000, 20000}});
    merge_wiring(xyz, first, second, true);
    const std::vector<drawn> wires = chain_of(first);
    if (second_width == kWidth) {
      ASSERT_EQ(wires.size(), 1u);
      EXPECT_TRUE((first->from == a && first->to == b) || (first->from == b && first->to == a));
      EXPECT_EQ(wires[0].segments.size(), 2u);
      for (const std::vector<int32_t>& s : wires[0].segments) EXPECT_EQ(s[0], 10000);
      EXPECT_TRUE(net_terms_of_kind(XYZ).empty());
    } else {
      ASSERT_EQ(wires.size(), 2u);
      EXPECT_EQ(net_terms_of_kind(XYZ).size(), 1u);
      EXPECT_TRUE(wires[0].wire->from == xyz || wires[0].wire->to == xyz);
      EXPECT_TRUE(wires[1].wire->from == xyz || wires[1].wire->to == xyz);
    }
    builder->clear();
    for (int l = 1; l <= kMazeLayers; ++l) layer_route(l).wire_width = kWidth;
    net = builder->net("N1");
    image = builder->image("ONE");
    builder->image_pin(image, "1", 0, 0, builder->through_pad("T", 50));
  }
}

TEST_F(path_drawing_test, TakingBackADrawingKeepsTheViasThatLiveWiresStillUse) {
  term_typ* a = pin(net, 10000, 10000);
  term_typ* b = pin(net, 20000, 20000);
  term_typ* c = pin(net, 30000, 10000);
  term_typ* shared = builder->via(net, 10000, 20000, via_pad);
  term_typ* alone = builder->via(net, 15000, 20000, via_pad);
  wire_typ* keep = builder->wire(net, shared, c, 1, kWidth, {{10000, 20000}, {30000, 20000}, {30000, 10000}});
  wire_typ* run = builder->wire(net, alone, b, 2, kWidth, {{15000, 20000}, {20000, 20000}});
  wire_typ* middle = builder->wire(net, shared, alone, 2, kWidth, {{10000, 20000}, {15000, 20000}});
  wire_typ* low = builder->wire(net, a, shared, 1, kWidth, {{10000, 10000}, {10000, 20000}});
  run->run_link = middle;
  middle->run_link = low;
  clean_run_wire(&run, false);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->shape, nullptr);
  EXPECT_EQ(run->run_link, nullptr);
  std::vector<const wire_typ*> live;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED) live.push_back(w);
  EXPECT_EQ(live.size(), 2u) << "the drawn wires went, the run wire and the other wire stay";
  EXPECT_NE(std::find(live.begin(), live.end(), keep), live.end());
  const std::vector<term_typ*> vias = net_terms_of_kind(VIA);
  ASSERT_EQ(vias.size(), 1u);
  EXPECT_EQ(vias[0], shared);
}

TEST_F(path_drawing_test, ChainWhoseWiresDoNotFollowOneAnotherIsRebuilt) {
  term_typ* a = pin(net, 10000, 10000);
  term_typ* b = pin(net, 40000, 10000);
  term_typ* x = design_builder::point(net, XYZ, 20000, 10000);
  term_typ* y = design_builder::point(net, XYZ, 30000, 10000);
  wire_typ* w1 = builder->wire(net, a, x, 1, kWidth, {{10000, 10000}, {20000, 10000}});
  wire_typ* w3 = builder->wire(net, b, y, 1, kWidth, {{40000, 10000}, {30000, 10000}});
  wire_typ* w2 = builder->wire(net, x, y, 1, kWidth, {{20000, 10000}, {30000, 10000}});
  w1->run_link = w3;
  w3->run_link = w2;
  wire_typ* first = order_super_wires(w1, a, b, false);
  std::vector<const wire_typ*> order;
  for (const wire_typ* w = first; w; w = w->run_link) order.push_back(w);
  ASSERT_EQ(order.size(), 3u);
  for (size_t i = 1; i < order.size(); ++i) EXPECT_EQ(order[i]->from, order[i - 1]->to);
  const term_typ* ends[2] = {order.front()->from, order.back()->to};
  EXPECT_TRUE((ends[0] == a && ends[1] == b) || (ends[0] == b && ends[1] == a));
  // Each wire's segments still run from its from end to its to end.
  for (const wire_typ* w : order) {
    EXPECT_EQ(w->shape->xpt, w->from->x);
    EXPECT_EQ(w->shape->xsize, w->to->x);
  }
}

// The drawing may turn the run wire into a loop back to its own end; it
// leaves the chain, but the caller still holds it (a clean pass puts the old
// wiring back through it), so only loops the caller does not hold are freed.
TEST_F(path_drawing_test, HeldRunWireLeftOutOfChainIsNotFreed) {
  term_typ* a = pin(net, 10000, 10000);
  term_typ* b = pin(net, 20000, 10000);
  wire_typ* run = builder->wire(net, a, b, 1, kWidth, {{10000, 10000}, {10000, 12000}, {10000, 10000}});
  wire_typ* path = builder->wire(net, a, b, 1, kWidth, {{10000, 10000}, {20000, 10000}});
  wire_typ* stray = builder->wire(net, b, a, 1, kWidth, {{20000, 10000}, {20000, 12000}, {20000, 10000}});
  ASSERT_TRUE(run && path && stray);
  // Made loops as the drawing leaves them: back at the end they left.
  run->setTermTo(a, true);
  stray->setTermTo(b, true);
  run->run_link = path;
  path->run_link = stray;
  const int leaked_before = leaked_wire_count();
  wire_typ* first = order_super_wires(run, a, b, true, run);
  ASSERT_EQ(first, path);
  EXPECT_EQ(path->run_link, nullptr);
  EXPECT_EQ(leaked_wire_count(), leaked_before + 1) << "the loop nobody holds is freed";
  // Reading the held wire is what a freed one fails under the sanitizer.
  EXPECT_NE(run->state(), WIRE_DELETED);
  EXPECT_EQ(run->run_link, nullptr);
  EXPECT_EQ(run->from, a);
  EXPECT_NE(run->shape, nullptr);
}

// The connection a drawing leaves behind was its guide's whole path when the
// net was broken up; once it is recovered, no path may still name it, and
// rebuilding the path reads only the wiring that stays.  Another guide's
// path, which never held it, keeps its validity.
TEST_F(path_drawing_test, RecoveredConnectionLeavesNoPathNamingIt) {
  term_typ* a = pin(net, 10000, 10000);
  term_typ* b = pin(net, 20000, 10000);
  term_typ* c = pin(net, 20000, 20000);
  wire_typ* copper = builder->wire(net, a, b, 1, kWidth, {{10000, 10000}, {20000, 10000}});
  wire_typ* kept = builder->wire(net, b, c, 1, kWidth, {{20000, 10000}, {20000, 20000}});
  wire_typ* connection = add_wire(a, b, 0, 0, net, nullptr, nullptr, true);
  ASSERT_TRUE(copper && kept && connection);
  guide_typ* made = add_guide(net, a, b);
  made->path = new_link_cell(connection);
  made->flags |= guide_flags::kPathValid;
  connection->guide = made;
  guide_typ* other_guide = add_guide(net, b, c);
  other_guide->path = new_link_cell(kept);
  other_guide->flags |= guide_flags::kPathValid;
  net->rebuildTermLinks();

  recover_leaked_wire(connection);
  EXPECT_FALSE(made->flags & guide_flags::kPathValid);
  for (link_typ* l = made->path; l; l = l->next) EXPECT_NE(l->item, connection);
  EXPECT_TRUE(other_guide->flags & guide_flags::kPathValid);
  ASSERT_NE(other_guide->path, nullptr);
  EXPECT_EQ(other_guide->path->item, kept);

  link_typ* rebuilt = get_path_list(made);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->item, copper);
  EXPECT_EQ(rebuilt->next, nullptr);
}

TEST_F(path_drawing_test, ProbeOnAWireBecomesATestPointViaTeedIntoIt) {
  term_typ* a = pin(net, 10000, 10000);
  term_typ* b = pin(net, 20000, 10000);
  wire_typ* routed = builder->wire(net, a, b, 1, kWidth, {{10000, 10000}, {20000, 10000}});
  wire_typ* run = builder->connection(net, a, b);
  probe_typ* p = probe(DIR_NONE, 11950, 9950, 12050, 10050, 1, 2, routed->shape, via_pad);
  maze.target_probe = p;
  maze.target_shape = nullptr;
  maze.target_x = 12000, maze.target_y = 10000;
  maze.target_dir = 0;
  bool failed = true;
  wire_typ* first = draw(run, &failed);
  ASSERT_FALSE(failed);
  const std::vector<term_typ*> vias = net_terms_of_kind(VIA);
  ASSERT_EQ(vias.size(), 1u);
  term_typ* v = vias[0];
  EXPECT_EQ(v->x, 12000);
  EXPECT_EQ(v->y, 10000);
  EXPECT_EQ(first->from, v);
  EXPECT_EQ(first->to, v);
  ASSERT_NE(first->shape, nullptr);
  EXPECT_EQ(first->shape->xpt, first->shape->xsize);
  // The routed wire now ends at the via on both sides of it.
  int at_via = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w != first && w->state() != WIRE_DELETED && (w->from == v || w->to == v)) ++at_via;
  EXPECT_EQ(at_via, 2);
}

TEST_F(path_drawing_test, TestPointViaBesideTheWiresCentreLineIsWhereItsPiecesEnd) {
  // The search may leave the routed wire (20 wide) anywhere on its copper;
  // the via stands where it did. Every wire that ends on a terminal must end
  // at its point, or the written wiring shows a via that none of its wires
  // reaches.
  struct row {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> routed;  // from pin a to pin b
    int32_t via_x, via_y;
  } rows[] = {
      {"half a width above a wire along x", {{10000, 10000}, {20000, 10000}}, 12000, 10010},
      {"half a width left of a wire along y", {{10000, 10000}, {10000, 20000}}, 9990, 12000},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    term_typ* a = pin(net, r.routed.front().first, r.routed.front().second);
    term_typ* b = pin(net, r.routed.back().first, r.routed.back().second);
    wire_typ* routed = builder->wire(net, a, b, 1, kWidth, r.routed);
    wire_typ* run = builder->connection(net, a, b);
    probe_typ* p = probe(DIR_NONE, r.via_x - 50, r.via_y - 50, r.via_x + 50, r.via_y + 50, 1, 2, routed->shape, via_pad);
    maze.target_probe = p;
    maze.target_shape = nullptr;
    maze.target_x = r.via_x, maze.target_y = r.via_y;
    maze.target_dir = 0;
    bool failed = true;
    ASSERT_NE(draw(run, &failed), nullptr);
    ASSERT_FALSE(failed);
    const std::vector<term_typ*> vias = net_terms_of_kind(VIA);
    ASSERT_EQ(vias.size(), 1u);
    const term_typ* v = vias[0];
    EXPECT_EQ(std::make_pair(v->x, v->y), std::make_pair(r.via_x, r.via_y)) << "the via stays where the search put it";
    int on_layer_1 = 0;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || !w->shape || !w->from || !w->to) continue;
      const shape_typ* last = w->shape;
      while (last->next) last = last->next;
      EXPECT_EQ(std::vector<int32_t>({w->shape->xpt, w->shape->ypt, last->xsize, last->ysize}),
                std::vector<int32_t>({w->from->x, w->from->y, w->to->x, w->to->y}))
          << "a wire whose ends are not its terminals' points";
      if ((w->from == v || w->to == v) && w->layer == 1 && w->from != w->to) ++on_layer_1;
    }
    EXPECT_EQ(on_layer_1, 2) << "both pieces of the routed wire reach the via";
    builder->clear();
    for (int l = 1; l <= kMazeLayers; ++l) layer_route(l).wire_width = kWidth;
    net = builder->net("N1");
    image = builder->image("ONE");
    builder->image_pin(image, "1", 0, 0, builder->through_pad("T", 50));
    via_pad = builder->padstack("V12", 20, {{1, 2}});
    router_current_net = net;
  }
}

}  // namespace

namespace {

TEST_F(path_drawing_test, WireLeavingANarrowPadIsTaperedForTheTaperLength) {
  image_typ* smd = builder->image("SMD");
  builder->image_pin(smd, "1", 0, 0, builder->smd_pad("S", 5));
  term_typ* a = builder->connect(net, builder->component("S1", smd, 10000, 10000), "1");
  term_typ* b = pin(net, 11000, 12000);
  // The layer's rule as it stands for the wire gives the taper length.
  layer_current_rule(1)->max_taper_length = 50;
  wire_typ* w = builder->wire(net, a, b, 1, kWidth, {{10000, 10000}, {11000, 10000}, {11000, 12000}});
  wire_typ* piece_from = nullptr;
  wire_typ* piece_to = nullptr;
  EXPECT_EQ(taper_wire_at_pins(w, &piece_from, &piece_to, false, true), 1) << "a dry run only reports";
  EXPECT_EQ(w->shape->diameter, kWidth);
  EXPECT_EQ(taper_wire_at_pins(w, &piece_from, &piece_to, false, false), 1);
  layer_reset_current_rule(1);
  ASSERT_NE(piece_from, nullptr);
  EXPECT_EQ(piece_to, nullptr) << "the through pin is wider than the wire and widening is not allowed";
  EXPECT_EQ(piece_from->from, a);
  ASSERT_NE(piece_from->shape, nullptr);
  EXPECT_EQ(piece_from->shape->next, nullptr);
  EXPECT_EQ(piece_from->shape->diameter, 10);
  EXPECT_EQ(piece_from->shape->xpt, 10000);
  EXPECT_EQ(piece_from->shape->xsize, 10005 + 50) << "cut the taper length beyond the pad's edge";
  term_typ* cut = piece_from->to;
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->node(), XYZ);
  EXPECT_EQ(w->from, cut);
  EXPECT_EQ(w->shape->xpt, 10055);
  EXPECT_EQ(w->shape->diameter, kWidth);
}

TEST_F(path_drawing_test, ClearExitWithoutATaperLengthKeepsTheWiresWidth) {
  // The board's rule lets wires narrow at pins, but with no taper length
  // the whole end segment would narrow: a long one that clears everything
  // at full width stays as it is.
  image_typ* smd = builder->image("SMD");
  builder->image_pin(smd, "1", 0, 0, builder->smd_pad("S", 5));
  term_typ* a = builder->connect(net, builder->component("S1", smd, 10000, 10000), "1");
  term_typ* b = pin(net, 11000, 12000);
  ASSERT_TRUE(layer_current_rule_view(1)->rule_flags & rule_flag_bits::kTaperDown);
  ASSERT_LE(layer_current_rule_view(1)->max_taper_length, 0);
  wire_typ* w = builder->wire(net, a, b, 1, kWidth, {{10000, 10000}, {11000, 10000}, {11000, 12000}});
  wire_typ* piece_from = nullptr;
  wire_typ* piece_to = nullptr;
  EXPECT_EQ(taper_wire_at_pins(w, &piece_from, &piece_to, false, false), 0);
  EXPECT_EQ(piece_from, nullptr);
  EXPECT_EQ(piece_to, nullptr);
  EXPECT_EQ(w->from, a);
  for (const shape_typ* s = w->shape; s; s = s->next) EXPECT_EQ(s->diameter, kWidth);
}

}  // namespace

namespace {

TEST_F(path_drawing_test, FailedMergeLeavesBothChainsAsTheyWere) {
  term_typ* a = pin(net, 10000, 10000);
  term_typ* b = pin(net, 10000, 20000);
  term_typ* xyz = make_via_at(net, 10000, 15000, 1);
  term_typ* elsewhere = design_builder::point(net, XYZ, 30000, 30000);
  wire_typ* first = builder->wire(net, a, xyz, 1, kWidth, {{10000, 10000}, {10000, 15000}});
  struct row {
    const char* what;
    wire_typ* second;
  };
  const std::vector<row> rows = {
      {"no wire of the second half at the meeting point",
       builder->wire(net, b, elsewhere, 1, kWidth, {{10000, 20000}, {30000, 30000}})},
      {"a wire without shapes whose far end does not cover the meeting point",
       builder->connection(net, elsewhere, xyz)},
  };
  for (const row& r : rows) {
    term_typ* from = r.second->from;
    term_typ* to = r.second->to;
    const shape_typ* shapes = r.second->shape;
    EXPECT_FALSE(merge_wiring(xyz, first, r.second, true)) << r.what;
    EXPECT_EQ(first->run_link, nullptr) << r.what;
    EXPECT_EQ(first->from, a);
    EXPECT_EQ(first->to, xyz);
    EXPECT_EQ(r.second->from, from) << r.what;
    EXPECT_EQ(r.second->to, to) << r.what;
    EXPECT_EQ(r.second->shape, shapes) << r.what;
  }
  EXPECT_EQ(net_terms_of_kind(XYZ).size(), 2u) << "the meeting point stays";
}

}  // namespace

namespace {

TEST_F(path_drawing_test, ChainLeavingAnSmdPadThroughAViaPutsTheViaAtItsProbe) {
  image_typ* smd = builder->image("SMD");
  builder->image_pin(smd, "1", 0, 0, builder->smd_pad("S", 50));
  term_typ* a = builder->connect(net, builder->component("S1", smd, 10000, 10000), "1");
  term_typ* b = pin(net, 20000, 10030);
  wire_typ* run = builder->connection(net, a, b);
  probe_typ* via = probe(DIR_NONE, 10020, 9980, 10040, 10040, 1, 2, pad_on(a, 1), via_pad);
  probe_typ* right = probe(DIR_E, 10020, 9980, 20000, 10080, 2, 2, via);
  reach(right, pad_on(b, 2), 19950, 10030);
  bool failed = true;
  wire_typ* first = draw(run, &failed);
  ASSERT_FALSE(failed);
  const std::vector<term_typ*> vias = net_terms_of_kind(VIA);
  ASSERT_EQ(vias.size(), 1u);
  const term_typ* v = vias[0];
  EXPECT_EQ(v->zlo, 1);
  EXPECT_EQ(v->zhi, 2);
  EXPECT_TRUE(via->contains(v->x, v->y)) << "the via stands inside its probe";
  EXPECT_EQ(v->y, 10030) << "on the track of the wire that leaves it";
  const std::vector<drawn> wires = chain_of(first);
  ASSERT_EQ(wires.size(), 2u);
  for (const drawn& d : wires) {
    const bool at_b = d.wire->from == b || d.wire->to == b;
    EXPECT_TRUE(d.wire->from == v || d.wire->to == v);
    EXPECT_EQ(d.wire->layer, at_b ? 2 : 1);
    if (!at_b) continue;
    for (const std::vector<int32_t>& s : d.segments) EXPECT_EQ(s[1], 10030);
  }
}

}  // namespace

namespace {

TEST_F(path_drawing_test, ThreeViaProbesMakeFourChainedWiresAtThreeVias) {
  term_typ* a = pin(net, 10000, 10000);
  term_typ* b = pin(net, 20000, 14000);
  wire_typ* run = builder->connection(net, a, b);
  probe_typ* p1 = probe(DIR_N, 9950, 10000, 10050, 12050, 1, 1, pad_on(a, 1));
  probe_typ* v1 = probe(DIR_NONE, 9950, 11950, 10050, 12050, 1, 2, p1, via_pad);
  probe_typ* p2 = probe(DIR_E, 9950, 11950, 15050, 12050, 2, 2, v1);
  probe_typ* v2 = probe(DIR_NONE, 14950, 11950, 15050, 12050, 1, 2, p2, via_pad);
  probe_typ* p3 = probe(DIR_N, 14950, 11950, 15050, 14050, 1, 1, v2);
  probe_typ* v3 = probe(DIR_NONE, 14950, 13950, 15050, 14050, 1, 2, p3, via_pad);
  probe_typ* p4 = probe(DIR_E, 14950, 13950, 20000, 14050, 2, 2, v3);
  reach(p4, pad_on(b, 2), 19950, 14000);
  bool failed = true;
  wire_typ* first = draw(run, &failed);
  ASSERT_FALSE(failed);
  // Each via stands inside its own via probe.
  const std::vector<term_typ*> vias = net_terms_of_kind(VIA);
  ASSERT_EQ(vias.size(), 3u);
  for (const probe_typ* vp : {v1, v2, v3}) {
    int inside = 0;
    for (const term_typ* v : vias) inside += vp->contains(v->x, v->y);
    EXPECT_EQ(inside, 1);
  }
  const std::vector<drawn> wires = chain_of(first);
  ASSERT_EQ(wires.size(), 4u);
  for (size_t i = 1; i < wires.size(); ++i) EXPECT_EQ(wires[i].wire->from, wires[i - 1].wire->to);
  const term_typ* ends[2] = {wires.front().wire->from, wires.back().wire->to};
  EXPECT_TRUE((ends[0] == a && ends[1] == b) || (ends[0] == b && ends[1] == a));
  for (const drawn& d : wires)
    for (const std::vector<int32_t>& s : d.segments) {
      EXPECT_EQ(s[4], d.wire->layer);
      EXPECT_TRUE(s[0] == s[2] || s[1] == s[3]);
    }
}

}  // namespace

namespace {

TEST_F(path_drawing_test, DrawingIntoACopyLeavesTheRunWireUnrouted) {
  term_typ* a = pin(net, 10000, 10000);
  term_typ* b = pin(net, 10000, 20000);
  wire_typ* run = builder->connection(net, a, b);
  probe_typ* p = probe(DIR_N, 9900, 10000, 10120, 20000, 1, 1, pad_on(a, 1));
  reach(p, pad_on(b, 1), 10000, 19950);
  bool failed = true;
  wire_typ* drawn_wire = draw_maze_path(run, true, true, false, false, &failed);
  ASSERT_FALSE(failed);
  ASSERT_NE(drawn_wire, nullptr);
  EXPECT_NE(drawn_wire, run);
  EXPECT_EQ(run->shape, nullptr);
  EXPECT_EQ(run->from, a);
  EXPECT_EQ(run->to, b);
  ASSERT_NE(drawn_wire->shape, nullptr);
  EXPECT_FALSE(drawn_wire->shape->zoned()) << "not left zoned when not asked";
  EXPECT_TRUE((drawn_wire->from == a && drawn_wire->to == b) || (drawn_wire->from == b && drawn_wire->to == a));
}

}  // namespace

namespace {

// A chain that leaves a wire of its net on another layer joins it through a
// via. The via stands at its probe's point, where the search checked it, and
// a joint leads to the wire's centre line (a via moved onto that line would
// come up to half a width nearer to the copper beside the wire); a probe
// point off the wire's copper puts the via on the centre line, unless the
// joint to that line stays under the via's own pad (a via moved there would
// stand where nothing checked it, beside the wire's end). When the
// attempt throws the new wiring away (a clean pass that finds it in
// conflict, a rejected path), the old wiring must be as it was: no via of
// the attempt may stay on it.
TEST_F(path_drawing_test, ViaOntoAWireOfAnotherLayerStandsAtItsProbeAndGoesWithTheDrawingTakenBack) {
  struct case_row {
    int32_t off_centre, via_y, pad_half;
  };
  for (const case_row row : {case_row{0, 10000, 20}, case_row{8, 10008, 20}, case_row{30, 10000, 20},
                             case_row{15, 10015, 30}, case_row{30, 10000, 30}}) {
    const int32_t off_centre = row.off_centre;
    SCOPED_TRACE(::testing::Message() << off_centre << " off the centre line, pad half size " << row.pad_half);
    padstack_typ* pad = row.pad_half == 20 ? via_pad : builder->padstack("W12", row.pad_half, {{1, 2}});
    term_typ* a = pin(net, 10000, 10000);
    term_typ* b = pin(net, 12000, 20000);
    term_typ* end = design_builder::point(net, XYZ, 20000, 10000);
    wire_typ* routed = builder->wire(net, a, end, 1, kWidth, {{10000, 10000}, {20000, 10000}});
    wire_typ* run = builder->connection(net, a, b);
    const int32_t vy = 10000 + off_centre;
    probe_typ* down = probe(DIR_NONE, 11950, vy - 50, 12050, vy + 50, 1, 2, routed->shape, pad);
    probe_typ* up = probe(DIR_N, 11950, vy, 12050, 20000, 2, 2, down);
    reach(up, pad_on(b, 2), 12000, 19950);
    bool failed = true;
    wire_typ* first = draw(run, &failed);
    ASSERT_FALSE(failed);
    const std::vector<term_typ*> vias = net_terms_of_kind(VIA);
    ASSERT_EQ(vias.size(), 1u);
    EXPECT_EQ(vias[0]->x, 12000);
    EXPECT_EQ(vias[0]->y, row.via_y);
    // The via joins the old wire: a wire of layer 1 runs from it to a
    // junction on the old wire's centre line.
    bool joined = false;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || w->layer != 1 || (w->from != vias[0] && w->to != vias[0])) continue;
      const term_typ* other = w->from == vias[0] ? w->to : w->from;
      joined = joined || (other && other->x == 12000 && other->y == 10000);
    }
    EXPECT_TRUE(joined);

    {
      // As a take-over takes back a drawing that did not stand.
      const tee_rejoin_scope rejoin;
      discard_new_wiring(run, first, a, b);
    }
    EXPECT_TRUE(net_terms_of_kind(VIA).empty()) << "the attempt's via went with its wiring";
    EXPECT_EQ(run->shape, nullptr);
    EXPECT_EQ(run->from, a);
    EXPECT_EQ(run->to, b);
    // The old copper is whole: layer 1 still runs from 10000 to 20000.
    int64_t length = 0;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w == run || w->state() == WIRE_DELETED) continue;
      for (const shape_typ* s = w->shape; s; s = s->next) {
        EXPECT_EQ(s->zlo, 1);
        EXPECT_EQ(s->ypt, 10000);
        EXPECT_EQ(s->ysize, 10000);
        length += s->xsize > s->xpt ? s->xsize - s->xpt : s->xpt - s->xsize;
      }
    }
    EXPECT_EQ(length, 10000);
    // The wire the drawing teed into is the one wire it was: the same
    // record, one segment end to end, between its own ends.
    std::vector<wire_typ*> live;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w != run && w->state() != WIRE_DELETED) live.push_back(w);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0], routed);
    EXPECT_EQ(routed->from, a);
    EXPECT_EQ(routed->to, end);
    ASSERT_NE(routed->shape, nullptr);
    EXPECT_EQ(routed->shape->next, nullptr);
    EXPECT_EQ(routed->shape->xpt, 10000);
    EXPECT_EQ(routed->shape->xsize, 20000);
    EXPECT_TRUE(net_terms_of_kind(XYZ).size() == 1 && net_terms_of_kind(XYZ)[0] == end)
        << "the junction of the tee went with it";
    builder->clear();
    net = builder->net("N1");
    image = builder->image("ONE");
    builder->image_pin(image, "1", 0, 0, builder->through_pad("T", 50));
    via_pad = builder->padstack("V12", 20, {{1, 2}});
  }
}

}  // namespace

// A via drawn over a terminal that wires already end on (a point the
// drawing turns into a via, a via given another padstack) keeps counting
// them: a via counted bare is tidied away from under its wires.
TEST_F(path_drawing_test, ViaDrawnOverATerminalKeepsCountingItsWires) {
  padstack_typ* wider = builder->padstack("V12W", 30, {{1, 2}});
  for (const bool from_point : {true, false}) {
    SCOPED_TRACE(from_point ? "a point becomes a via" : "a via takes another padstack");
    term_typ* a = pin(net, 10000, 10000);
    term_typ* b = pin(net, 20000, 10000);
    term_typ* t = from_point ? make_via_at(net, 15000, 10000, 1) : builder->via(net, 15000, 10000, via_pad);
    wire_typ* left = builder->wire(net, a, t, 1, kWidth, {{10000, 10000}, {15000, 10000}});
    wire_typ* right = builder->wire(net, t, b, 2, kWidth, {{15000, 10000}, {20000, 10000}});
    t->rebuildLinks();
    ASSERT_EQ(t->linkCount(), 2);
    term_typ* drawn = draw_via(t, wider, t->x, t->y, 1, 2);
    ASSERT_EQ(drawn, t);
    EXPECT_EQ(drawn->node(), VIA);
    EXPECT_EQ(drawn->linkCount(), 2);
    std::vector<const wire_typ*> linked;
    for (const link_typ* l = drawn->wireLinks(); l; l = l->next) linked.push_back(static_cast<const wire_typ*>(l->item));
    EXPECT_EQ(linked.size(), 2u);
    EXPECT_NE(std::find(linked.begin(), linked.end(), left), linked.end());
    EXPECT_NE(std::find(linked.begin(), linked.end(), right), linked.end());
    drawn->removeLink(right);
    EXPECT_EQ(drawn->linkCount(), 1) << "one wire still ends on it";
    builder->clear();
    net = builder->net("N1");
    image = builder->image("ONE");
    builder->image_pin(image, "1", 0, 0, builder->through_pad("T", 50));
    via_pad = builder->padstack("V12", 20, {{1, 2}});
    wider = builder->padstack("V12W", 30, {{1, 2}});
  }
}
