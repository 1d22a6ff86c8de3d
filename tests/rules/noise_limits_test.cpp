// Noise limits: the gap parallel runs need by a shape's list, the gap two
// segments need, the hard-rule test of interactive routing, the noise of a
// probe's extension and the trimming of probes beside a wire of another net.
#include <gtest/gtest.h>

#include <string>

#include "../reader/reader_fixture.h"
#include "checks/crosstalk.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/route_control.h"
#include "database/rules.h"
#include "rules/compiled_rules.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "checks/edit_check_modes.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/noise_limits.h"
#include "database/rule_record.h"
#include "rules/segment_rules.h"

namespace {

struct entry {
  double weight;
  int32_t length, gap;
};

segment_rule_entry* make_list(std::initializer_list<entry> entries) {
  segment_rule_entry* head = nullptr;
  segment_rule_entry** tail = &head;
  for (const entry& e : entries) {
    segment_rule_entry* n = new_segment_rule_entry();
    n->weight = e.weight, n->length = e.length, n->gap = e.gap;
    *tail = n;
    tail = &n->next;
  }
  return head;
}

// Nets A and B with one horizontal wire each on L1 and a vertical one of B;
// the lists the tests give sit on the wires' own rules.
struct NoiseLimits : ReaderTest {
  void SetUp() override {
    ReaderTest::SetUp();
    std::string out;
    ASSERT_EQ(load_zoned("(pcb noise\n"
                   "  (resolution mil 1)\n"
                   "  (structure (layer L1 (type signal)) (layer L2 (type signal))"
                   " (boundary (rect pcb 0 0 2000 2000)) (rule (width 10) (clearance 5)))\n"
                   "  (placement) (library)\n"
                   "  (network (net A) (net B))\n"
                   "  (wiring (wire (path L1 10 100 100 900 100) (net A))"
                   " (wire (path L1 10 500 130 1500 130) (net B))"
                   " (wire (path L1 10 130 200 130 800) (net B)))\n"
                   ")\n",
                   &out),
              -1)
        << out;
    a = find_net("A")->first_wire;
    // B's two wires are islands: the load joins them with a connection,
    // which has no copper.
    for (wire_typ* w = find_net("B")->first_wire; w; w = w->next_in_net)
      if (w->shape) (w->shape->xpt == w->shape->xsize ? b_vertical : b) = w;
    ASSERT_TRUE(a && b && b_vertical);
  }
  void TearDown() override {
    for (wire_typ* w : {a, b, b_vertical})
      if (w && w->own_rule) {
        rule_typ::free_segment_lists(w->own_rule);
        rule_typ::destroy(w->own_rule);
        w->own_rule = nullptr;
      }
    ReaderTest::TearDown();
  }
  // As a rule change does, the shapes' cached rules are dropped: they may
  // hold the list that was there before.
  static void give(wire_typ* w, segment_rule_entry* list) {
    if (!w->own_rule) w->own_rule = rule_typ::clone(nullptr);
    w->own_rule->parallel_segments = list;
    for (shape_typ* s = w->shape; s; s = s->next) s->setRuleCache(nullptr);
  }
  wire_typ* a = nullptr;
  wire_typ* b = nullptr;
  wire_typ* b_vertical = nullptr;
};

TEST_F(NoiseLimits, TheStepGapOfARunBesideAShape) {
  EXPECT_EQ(noise_step_gap(a->shape, 500, kSegmentParallel), 0);  // no list
  give(a, make_list({{0, 1000, 10}, {0, 500, 20}}));
  struct gap_case {
    int32_t overlap, gap;
  } cases[] = {
      {0, 0},      // no run
      {2000, 11},  // beyond the head's length: its gap and one more
      {1000, 10},  // exactly the head's length
      {700, 20},   // beyond the second's length: the gap after the head
      {500, 20},
      {300, 0},    // below every length: nothing follows the last
  };
  for (const gap_case& c : cases) EXPECT_EQ(noise_step_gap(a->shape, c.overlap, kSegmentParallel), c.gap) << c.overlap;
  EXPECT_EQ(noise_step_gap(a->shape, 2000, kSegmentTandem), 0);
}

TEST_F(NoiseLimits, WeightedEntriesAndShortLengthsInTheList) {
  struct list_case {
    const char* what;
    std::initializer_list<entry> list;
    int32_t overlap, gap;
  } cases[] = {
      {"a weighted entry between two hard ones gives its gap", {{0, 1000, 10}, {0.5, 100, 30}, {0, 500, 20}}, 700, 30},
      {"below all: the entry after the last hard one", {{0, 1000, 10}, {0, 500, 20}, {0.5, 100, 40}}, 300, 40},
      {"a gap above the length is the effective length", {{0, 5, 50}}, 50, 50},
      {"a hard entry of no length is passed over", {{0, 0, 70}, {0, 100, 9}}, 100, 9},
  };
  for (const list_case& c : cases) {
    SCOPED_TRACE(c.what);
    if (a->own_rule) rule_typ::free_segment_lists(a->own_rule);
    give(a, make_list(c.list));
    EXPECT_EQ(noise_step_gap(a->shape, c.overlap, kSegmentParallel), c.gap);
  }
}

TEST_F(NoiseLimits, TheGapTwoParallelSegmentsNeed) {
  give(a, make_list({{0, 300, 10}}));
  give(b, make_list({{0, 300, 25}}));
  // A's x 100..900 and B's 500..1500 run together over 400, beyond the
  // length of each list's head: its gap and one more, the larger of the two.
  EXPECT_EQ(noise_required_gap(a->shape, b->shape, kSegmentParallel), 26);
  EXPECT_EQ(noise_required_gap(b->shape, a->shape, kSegmentParallel), 26);
  // Across each other: no common run.
  EXPECT_EQ(noise_required_gap(a->shape, b_vertical->shape, kSegmentParallel), 0);
  // Touching end to end: an overlap of 0 needs no gap.
  shape_typ* touching = new_shape(b->shape);
  touching->next = nullptr;
  touching->xpt = 900, touching->xsize = 1200;
  EXPECT_EQ(noise_required_gap(a->shape, touching, kSegmentParallel), 0);
  delete_shape(touching);
}

TEST_F(NoiseLimits, AHardParallelRuleCountsOnlyWhileInteractiveChecksAreOn) {
  give(a, make_list({{0.5, 300, 10}}));
  irt_xtalk_checking_on = true;
  EXPECT_FALSE(has_hard_parallel_rule(a));  // weighted only
  rule_typ::free_segment_lists(a->own_rule);
  give(a, make_list({{0, 300, 10}}));
  EXPECT_TRUE(has_hard_parallel_rule(a));
  irt_xtalk_checking_on = false;
  EXPECT_FALSE(has_hard_parallel_rule(a));
}

TEST_F(NoiseLimits, TheNoiseOfAnExtensionAlongACoupledShape) {
  rtrprb_init_maze(nullptr, nullptr);
  probe_typ* parent = rtrprb_alloc_probe(nullptr, 0);
  probe_typ* child = rtrprb_alloc_probe(nullptr, 0);
  parent->set(100, 0, 110, 100);
  child->set(100, 0, 110, 300);
  child->setDir(DIR_N);
  shape_typ* beside = b_vertical->shape;  // y 195..805
  probe_noise_typ record{};
  record.object = beside;
  record.rate = 0.5;
  // Past the parent's top (100) the shape couples over 300 - 195 = 105.
  EXPECT_DOUBLE_EQ(segment_noise(&record, child, parent), 0.5 + 52.0);
  child->yhi = 150;  // not yet beside it
  EXPECT_DOUBLE_EQ(segment_noise(&record, child, parent), 0.0);
}

// Compiling the rules switches the search's noise limits on exactly while
// coupled-segment rules exist, and tells each layer which neighbours it
// couples with.
TEST_F(NoiseLimits, CompiledRulesSwitchNoiseCheckingWithTheSegmentRules) {
  const struct {
    const char* name;
    bool parallel, tandem;
  } cases[] = {{"no rules", false, false}, {"parallel", true, false}, {"tandem", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rule_typ& pcb = design_default_rule();
    if (c.parallel) pcb.parallel_segments = make_list({{0, 100, 20}});
    if (c.tandem) pcb.tandem_segments = make_list({{0, 100, 20}});
    {
      output_capture quiet;
      cache_rule_info();
    }
    EXPECT_EQ(route_control.noise_checking, c.parallel || c.tandem);
    EXPECT_TRUE(layer_record(1)->adjacent_above);
    EXPECT_FALSE(layer_record(1)->adjacent_below);
    EXPECT_TRUE(layer_record(2)->adjacent_below);
    rule_typ list_holder;
    list_holder.parallel_segments = pcb.parallel_segments;
    list_holder.tandem_segments = pcb.tandem_segments;
    rule_typ::free_segment_lists(&list_holder);
    pcb.parallel_segments = pcb.tandem_segments = nullptr;
  }
  {
    output_capture quiet;
    cache_rule_info();
  }
  EXPECT_FALSE(route_control.noise_checking);
}

struct TrimCase : NoiseLimits {
  void SetUp() override {
    NoiseLimits::SetUp();
    design_default_rule().parallel_segments = make_list({{0, 100, 20}});
    compute_crosstalk_limits();
    layer_record(1)->current_half_width = 4;
    rtrprb_init_maze(nullptr, nullptr);
  }
  void TearDown() override {
    rule_typ list_holder;
    list_holder.parallel_segments = design_default_rule().parallel_segments;
    rule_typ::free_segment_lists(&list_holder);
    design_default_rule().parallel_segments = nullptr;
    compute_crosstalk_limits();
    NoiseLimits::TearDown();
  }
  static probe_typ* probe(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, shape_typ* parent = nullptr) {
    probe_typ* p = rtrprb_alloc_probe(nullptr, 0);
    p->set(xlo, ylo, xhi, yhi);
    p->setDir(DIR_N);
    p->setLayer(1);
    p->xpt = xlo, p->ypt = ylo;
    p->psource = parent;
    return p;
  }
};

TEST_F(TrimCase, AProbeBesideAWireOfAnotherNetKeepsLessThanTheRuleLength) {
  // B's vertical wire: x 125..135, y 195..805.  A band of 20 + 4 beside it
  // reaches x 101; the probe's column at x 100 stays whole.
  probe_typ* head = probe(100, 0, 110, 1000);
  EXPECT_EQ(trim_probe_list_for_noise(&head, find_net("A")), 0);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->xlo, 101);
  EXPECT_EQ(head->xhi, 110);
  EXPECT_EQ(head->ylo, 0);
  EXPECT_EQ(head->yhi, 294);  // 99 beside the wire from y 195
  EXPECT_TRUE(head->pflags & probe_flags::kParallelCoupled);
  probe_typ* piece = head->nextProbe();
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->xlo, 100);
  EXPECT_EQ(piece->xhi, 100);
  EXPECT_EQ(piece->yhi, 1000);
  EXPECT_EQ(piece->nextProbe(), nullptr);
}

TEST_F(TrimCase, ARunOutOfTheNetsOwnCopperCountsFromItsCentre) {
  // A's copper at y 300..400 beside B's vertical wire (y 195..805): the
  // wire leaves it from y 350, so the probe above it may reach y 449 only.
  shape_typ* pad = new_shape(a->shape);
  pad->next = nullptr;
  pad->xlo = 95, pad->xhi = 105, pad->ylo = 300, pad->yhi = 400;
  probe_typ* head = probe(101, 401, 110, 1000, pad);
  EXPECT_EQ(trim_probe_list_for_noise(&head, find_net("A")), 0);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->ylo, 401);
  EXPECT_EQ(head->yhi, 449);
  delete_shape(pad);
}

TEST_F(TrimCase, ProbesFarEnoughAwayOrOfTheSameNetStay) {
  probe_typ* far = probe(40, 0, 90, 1000);
  EXPECT_EQ(trim_probe_list_for_noise(&far, find_net("A")), 0);
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(far->yhi, 1000);
  EXPECT_EQ(far->nextProbe(), nullptr);
  probe_typ* own = probe(100, 0, 110, 1000);
  EXPECT_EQ(trim_probe_list_for_noise(&own, find_net("B")), 0);
  EXPECT_EQ(own->yhi, 1000);
}

TEST_F(TrimCase, AProbeWhoseParentsUsedTheWholeRunDiesAndEmptiesTheList) {
  probe_typ* parent = probe(101, 0, 110, 500);
  probe_typ* head = probe(101, 501, 110, 1000, parent);
  EXPECT_EQ(trim_probe_list_for_noise(&head, find_net("A")), 1);
  EXPECT_EQ(head, nullptr);
}

}  // namespace

namespace {

// The budget a probe has left for net A, whose PCB rule allows 500.
TEST_F(NoiseLimits, TheBudgetLeftAlongAProbeChain) {
  rule_typ& pcb = design_default_rule();
  const double kept_max = pcb.max_noise;
  pcb.max_noise = 500.0;
  net_typ* net = find_net("A");
  net_noise_budget(net);
  ASSERT_DOUBLE_EQ(remaining_noise_budget(net), 500.0);
  rtrprb_init_maze(nullptr, nullptr);
  auto make = [](int32_t ylo, int32_t yhi, probe_typ* parent) {
    probe_typ* p = rtrprb_alloc_probe(nullptr, 0);
    p->set(100, ylo, 110, yhi);
    p->setDir(DIR_N);
    p->psource = parent;
    return p;
  };
  shape_typ* beside = b_vertical->shape;  // y 195..805
  probe_typ* root = make(0, 100, nullptr);
  probe_typ* plain = make(101, 200, root);
  probe_typ* coupled = make(0, 100, nullptr);
  probe_noise_typ* held = rtrprb_find_noise(net, beside, coupled, nullptr);
  ASSERT_NE(held, nullptr);
  held->budget = 200.0, held->rate = 0.5;
  probe_typ* past = make(101, 300, coupled);
  const struct {
    const char* what;
    probe_typ* probe;
    double budget;
  } cases[] = {
      {"a root probe has the whole budget", root, 500.0},
      {"a chain that met no coupled shape has spent nothing", plain, 500.0},
      {"a probe's own record gives its budget", coupled, 200.0},
      // Beyond the holder's top (100) the shape couples over 300 - 195.
      {"the holder's budget less the noise on the way", past, 200.0 - (0.5 + 52.0)},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(probe_noise_budget(c.probe, net, beside), c.budget) << c.what;
  pcb.max_noise = kept_max;
  net_noise_budget(net);
}

}  // namespace
