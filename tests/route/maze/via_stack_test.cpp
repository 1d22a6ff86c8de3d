// Via stacks of a tracked chain: vias that may share a point are placed by
// their neighbours' tracks; vias that must keep a spacing follow the
// layers' stair, spiral or stagger pattern; consecutive vias are joined by
// wire segments.
#include <gtest/gtest.h>

#include <vector>

#include "database/layers.h"
#include "geometry/shape.h"
#include "maze_fixture.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/track_assignment.h"
#include "rules/layer_rules.h"
#include "database/rule_record.h"

namespace {

struct xy {
  int32_t x, y;
  bool operator==(const xy&) const = default;
};

class via_stack_test : public maze_test {
 protected:
  void TearDown() override {
    for (int z = 1; z <= kMazeLayers; ++z) layer_rules_of(z).current_rule = saved_[z];
    for (rule_typ* r : rules_) rule_typ::destroy(r);
    maze_test::TearDown();
  }
  // Turns one pattern on (0 stair, 1 spiral, 2 stagger) with the step on
  // every layer.
  void pattern_on(int which, int32_t step) {
    patterns_.reserve(kMazeLayers);
    for (int z = 1; z <= kMazeLayers; ++z) {
      rule_typ* r = rule_typ::allocate();
      rules_.push_back(r);
      patterns_.push_back({step, step, 1u});
      saved_[z] = layer_rules_of(z).current_rule;
      layer_rules_of(z).current_rule = r;
    }
    for (int z = 1; z <= kMazeLayers; ++z) {
      via_pattern_typ* p = &patterns_[static_cast<size_t>(z - 1)];
      rule_typ* r = rules_[static_cast<size_t>(z - 1)];
      (which == 0 ? r->staired_via : which == 1 ? r->spiral_via : r->staggered_via) = p;
    }
  }
  // A chain from a wire on the deepest layer going E, up through `count`
  // vias over the same box, to a wire going N on layer 1 (none when
  // head_wire is false).  Each via but the lowest must keep `spacing` from
  // the one below.  Answers the vias from the top down.
  std::vector<probe_typ*> chain(int count, int32_t spacing, bool head_wire = true) {
    tail_ = make_probe(RECT, DIR_E, -500, 30, -1, 30);
    tail_->setLayer(count + 1);
    tail_->setXYpt(-1, 30);
    probe_typ* below = tail_;
    std::vector<probe_typ*> vias;
    for (int k = count; k >= 1; --k) {
      probe_typ* v = make_probe(RECT, DIR_NONE, 0, 0, 100, 100);
      v->zlo = static_cast<uint8_t>(k), v->zhi = static_cast<uint8_t>(k + 1);
      v->zpt = static_cast<uint8_t>(k);
      v->length = k == count ? 0 : spacing;
      v->setXYpt(50, 50);
      link(below, v);
      vias.insert(vias.begin(), v);
      below = v;
    }
    if (head_wire) {
      probe_typ* h = make_probe(RECT, DIR_N, 40, 101, 40, 600);
      h->setXYpt(40, 101);
      link(below, h);
    } else {
      below->next = nullptr;
    }
    return vias;
  }
  static void link(probe_typ* parent, probe_typ* child) {
    child->psource = parent;
    parent->next = child;
    child->next = nullptr;
  }
  static xy at(const probe_typ* v) { return {v->xpt, v->ypt}; }

  probe_typ* tail_ = nullptr;
  std::vector<rule_typ*> rules_;
  // Reserved before use: the rules point into it.
  std::vector<via_pattern_typ> patterns_;
  rule_typ* saved_[kMazeLayers + 1] = {};
};

TEST_F(via_stack_test, ViasThatMayShareAPointStandOnTheNeighboursTracks) {
  // The head wire runs N on x = 40 and the tail wire E on y = 30: the stack
  // takes x from the child and y from the parent.
  std::vector<probe_typ*> v = chain(2, 0);
  ASSERT_EQ(rtrtk_assign_via_stacks(tail_), 0);
  EXPECT_EQ(at(v[0]), (xy{40, 30}));
  EXPECT_EQ(at(v[1]), (xy{40, 30}));
  EXPECT_EQ(v[0]->xlo, v[0]->xhi);
  // A segment joins the two vias on the layer they share.
  probe_typ* seg = as_probe(v[0]->psource);
  ASSERT_NE(seg, nullptr);
  EXPECT_NE(seg, v[1]);
  EXPECT_EQ(seg->psource, v[1]);
  EXPECT_EQ(seg->zlo, 2);
}

TEST_F(via_stack_test, ViasThatMustKeepASpacingFollowThePatternOfTheLayers) {
  struct pattern_case {
    const char* name;
    int pattern;
    int vias;
    std::vector<xy> expected;  // from the top via down
  };
  // The top via's box is (0,0)-(100,100) and its child goes N on a layer
  // routed vertically: the pattern starts at the top right corner and steps
  // S by 10.
  const pattern_case cases[] = {
      {"stair", 0, 3, {{100, 100}, {100, 90}, {100, 80}}},
      {"spiral", 1, 4, {{100, 100}, {100, 90}, {90, 90}, {90, 100}}},
      {"stagger", 2, 3, {{100, 100}, {100, 90}, {100, 100}}},
  };
  for (const pattern_case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    rules_.clear();
    patterns_.clear();
    pattern_on(c.pattern, 10);
    std::vector<probe_typ*> v = chain(c.vias, 5);
    ASSERT_EQ(rtrtk_assign_via_stacks(tail_), 0);
    ASSERT_EQ(v.size(), c.expected.size());
    for (size_t k = 0; k < v.size(); ++k) EXPECT_EQ(at(v[k]), c.expected[k]) << "via " << k;
    // Every pair of vias is joined by a segment spanning their points.
    for (size_t k = 0; k + 1 < v.size(); ++k) {
      probe_typ* seg = as_probe(v[k]->psource);
      ASSERT_NE(seg, nullptr);
      EXPECT_EQ(seg->psource, v[k + 1]);
      EXPECT_EQ(seg->xlo, std::min(at(v[k]).x, at(v[k + 1]).x));
      EXPECT_EQ(seg->yhi, std::max(at(v[k]).y, at(v[k + 1]).y));
    }
  }
}

TEST_F(via_stack_test, WithoutAChildWireOrAPatternTheStackFallsBackToTheSearch) {
  pattern_on(0, 10);
  maze.tgt_x = 20, maze.tgt_y = 70;
  std::vector<probe_typ*> v = chain(3, 5, false);
  ASSERT_EQ(rtrtk_assign_via_stacks(tail_), 0);
  // No spacing can be measured without padstacks: the vias meet at the
  // target point, joined by segments.
  for (probe_typ* p : v) EXPECT_EQ(at(p), (xy{20, 70}));
  EXPECT_NE(as_probe(v[0]->psource), v[1]);
}

TEST_F(via_stack_test, AViaBesideADiagonalIsJoinedToItsLine) {
  // A NE diagonal line probe from (0, 0) to (100, 100) above a via at
  // (10, 0): the joint runs N from the via to (10, 10).
  probe_typ* via = make_probe(RECT, DIR_NONE, 10, 0, 10, 0);
  via->setXYpt(10, 0);
  probe_typ* diag = make_probe(RECT, DIR_NE, 0, 0, 100, 100);
  link(via, diag);
  ASSERT_EQ(rtrtk_diag_via_joint(via, diag), 0);
  probe_typ* joint = as_probe(diag->psource);
  ASSERT_NE(joint, via);
  EXPECT_EQ(joint->dir(), DIR_N);
  EXPECT_EQ(joint->psource, via);
  EXPECT_EQ(joint->xlo, 10);
  EXPECT_EQ(joint->xhi, 10);
  EXPECT_EQ(joint->ylo, 0);
  EXPECT_EQ(joint->yhi, 10);
  // A via on the line gets no joint.
  probe_typ* on_line = make_probe(RECT, DIR_NONE, 30, 30, 30, 30);
  on_line->setXYpt(30, 30);
  probe_typ* diag2 = make_probe(RECT, DIR_NE, 30, 30, 90, 90);
  link(on_line, diag2);
  ASSERT_EQ(rtrtk_diag_via_joint(on_line, diag2), 0);
  EXPECT_EQ(diag2->psource, on_line);
}

}  // namespace
