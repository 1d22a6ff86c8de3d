// Crosstalk: segment rules on parallel and tandem stretches with their
// markers, noise budgets with linear and root-sum-square accumulation and
// interpolated weights, and the check of one wire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/check_fixture.h"
#include "database/check_settings.h"
#include "checks/crosstalk.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/pair_rules.h"
#include "rules/layer_rules.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "support/capture.h"

namespace {

struct entry {
  double weight;
  int32_t length, gap;
};

// Puts the entries (given by descending gap) on the list.
void set_entries(segment_rule_entry** list, std::vector<entry> entries) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    segment_rule_entry* e = new_segment_rule_entry();
    e->weight = it->weight, e->length = it->length, e->gap = it->gap;
    e->next = *list;
    *list = e;
  }
}

void clear_entries(segment_rule_entry** list) {
  while (segment_rule_entry* e = *list) {
    *list = e->next;
    delete e;
  }
}

// A board whose PCB rule carries crosstalk entries; everything is taken
// back when it goes.
class Crosstalk : public ::testing::Test {
 protected:
  void SetUp() override { take_wires(); }
  // The board's layers take wires, as the signal layers of a read design do.
  static void take_wires() {
    for (int l = 1; l <= design_layer_count; ++l) layer_record(l)->routable = true;
  }
  // An empty board for the next case of a table.
  void fresh_board() {
    board.builder().clear();
    take_wires();
    rebuild_zone_indexes();
  }
  void TearDown() override {
    reset_layer_coupling_table();
    clear_talk_markers();
    rule_typ& r = design_default_rule();
    clear_entries(&r.parallel_segments);
    clear_entries(&r.tandem_segments);
    set_crosstalk_option("default_net_coupling", 1);
    design_check_settings.noise_accumulation = 0;
    design_check_settings.noise_calculation = 1;
  }
  // A noise limit of its own for the net (the net owns the rule).
  void limit(net_typ* n, double max_noise) {
    if (!n->own_rule) n->own_rule = clone_rule(nullptr);
    n->own_rule->max_noise = max_noise;
  }
  // A horizontal wire of width 50 from x to x + length at y.
  wire_typ* along(net_typ* n, int layer, int32_t x, int32_t length, int32_t y) {
    return board.wire(n, layer, 50, {{x, y}, {x + length, y}});
  }
  int check() {
    output_capture quiet;
    return check_all_crosstalk(nullptr, false);
  }
  check_board board{3};
};

}  // namespace

TEST_F(Crosstalk, SegmentRulesOnParallelAndTandemStretches) {
  struct segment_case {
    const char* name;
    int layer;            // of the second wire
    int32_t dy;           // centre lines apart (edges dy - 50)
    int32_t overlap;      // of the two wires along x
    int coupling;         // default_net_coupling
    int violations;
    int kind;             // of the marker
  };
  const segment_case cases[] = {
      {"parallel within the gap and over the limit", 1, 250, 5000, 1, 1, kParallelCoupling},
      {"parallel exactly at the gap", 1, 250 + 100, 5000, 1, 1, kParallelCoupling},
      {"parallel beyond the gap", 1, 251 + 100, 5000, 1, 0, 0},
      {"parallel shorter than the limit", 1, 250, 1000, 1, 0, 0},
      {"friendly nets never couple", 1, 250, 5000, 0, 0, 0},
      {"tandem on the next layer", 2, 0, 5000, 1, 1, kTandemCoupling},
      {"no tandem two layers away", 3, 0, 5000, 1, 0, 0},
  };
  // Parallel: stretches over 1000 closer than 300; tandem: over 2000
  // within 100 (edges across layers are 0 apart when stacked).
  set_entries(&design_default_rule().parallel_segments, {{0.0, 1000, 300}});
  set_entries(&design_default_rule().tandem_segments, {{0.0, 2000, 100}});
  for (const segment_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_talk_markers();
    fresh_board();
    set_crosstalk_option("default_net_coupling", c.coupling);
    wire_typ* a = along(board.net("A"), 1, 10000, 8000, 20000);
    wire_typ* b = along(board.net("B"), c.layer, 10000, c.overlap, 20000 + c.dy);
    EXPECT_EQ(check(), c.violations);
    EXPECT_EQ(crosstalk_violation_count, c.violations);
    ASSERT_EQ(count_talk_markers(), c.violations);
    if (c.violations) {
      const shape_typ* m = first_talk_marker();
      EXPECT_EQ(m->diameter, c.kind);
      EXPECT_TRUE(a->shape->check_marks & (c.kind == kParallelCoupling ? 4 : 8));
      EXPECT_TRUE(b->shape->check_marks & (c.kind == kParallelCoupling ? 4 : 8));
      // The marker covers the coupled stretch.
      EXPECT_EQ(m->xlo, 10000);
      EXPECT_EQ(m->xhi, 10000 + c.overlap);
    }
    // Checked again, the markers are made anew, not doubled.
    EXPECT_EQ(check(), c.violations);
    EXPECT_EQ(count_talk_markers(), c.violations);
    EXPECT_EQ(count_wire_crosstalk(a) != 0, c.violations != 0);
    EXPECT_EQ(check_wire_crosstalk(b) != 0, c.violations != 0);
  }
}

TEST_F(Crosstalk, NoiseBudgetsLinearAndRootSumSquare) {
  // One unit of noise per 1000 of coupled length below a gap of 300.
  set_entries(&design_default_rule().parallel_segments, {{0.001, 0, 300}});
  net_typ* victim = board.net("V");
  limit(victim, 5.0);
  along(victim, 1, 10000, 10000, 20000);
  along(board.net("B"), 1, 10000, 3000, 20000 + 200);  // 3 units
  along(board.net("C"), 1, 14000, 4000, 20000 - 200);  // 4 units
  compute_crosstalk_limits();

  net_noise_budget(victim);
  EXPECT_NEAR(remaining_noise_budget(victim), 5.0 - 7.0, 1e-9);
  // Only the contributions without which the net keeps its limit are
  // marked, the noisiest first.
  EXPECT_EQ(check(), 1);
  ASSERT_EQ(count_talk_markers(), 1);
  EXPECT_EQ(first_talk_marker()->xlo, 14000);
  limit(victim, 2.5);
  EXPECT_EQ(check(), 2);
  EXPECT_EQ(count_talk_markers(), 2);
  limit(victim, 5.0);

  // Under root-sum-square 3 and 4 use up a limit of 5 exactly.
  design_check_settings.noise_accumulation = 1;
  net_noise_budget(victim);
  EXPECT_NEAR(remaining_noise_budget(victim), 0.0, 1e-9);
  EXPECT_EQ(check(), 0);
  limit(victim, 4.9);
  EXPECT_EQ(check(), 1) << "only the noisiest contribution has to go";
  EXPECT_EQ(count_talk_markers(), 1);
  EXPECT_EQ(first_talk_marker()->xlo, 14000);
}

TEST_F(Crosstalk, NoiseWeightsBetweenEntries) {
  // By descending gap: 0.001 per unit at 300, 0.002 at 100.
  set_entries(&design_default_rule().parallel_segments, {{0.001, 0, 300}, {0.002, 0, 100}});
  struct weight_case {
    const char* name;
    int32_t edge_gap;
    bool stairstep;
    double noise;  // of 1000 coupled
  };
  const weight_case cases[] = {
      {"closer than every entry", 50, false, 2.0},
      {"between two entries, interpolated", 200, false, 1.5},
      {"between two entries, stair-step", 200, true, 1.0},
      {"at an entry", 100, false, 2.0},
  };
  for (const weight_case& c : cases) {
    SCOPED_TRACE(c.name);
    board.builder().clear();
    rebuild_zone_indexes();
    design_check_settings.noise_calculation = c.stairstep ? 1 : 0;
    net_typ* victim = board.net("V");
    limit(victim, 10.0);
    along(victim, 1, 0, 1000, 5000);
    along(board.net("A"), 1, 0, 1000, 5000 + 50 + c.edge_gap);
    compute_crosstalk_limits();
    net_noise_budget(victim);
    EXPECT_NEAR(10.0 - remaining_noise_budget(victim), c.noise, 1e-9);
  }
}

// The layer noise weights scale what a neighbour on a layer puts into the
// victim; a layer that shields the ones beyond it stops tandem coupling.
TEST_F(Crosstalk, LayerNoiseWeightsScaleTheNoiseOfEachLayerPair) {
  set_entries(&design_default_rule().parallel_segments, {{0.001, 0, 300}});
  set_entries(&design_default_rule().tandem_segments, {{0.001, 0, 300}});
  struct layer_case {
    const char* name;
    int layer;             // of the neighbour
    double weight;         // given for the pair (victim on layer 1), < 0 none
    bool shield_layer_2;   // layer 2 parts the stack
    double noise;          // of 1000 coupled
  };
  const layer_case cases[] = {
      {"same layer without a weight given", 1, -1.0, false, 1.0},
      {"same layer at half weight", 1, 0.5, false, 0.5},
      {"a zero weight takes the layer pair out", 1, 0.0, false, 0.0},
      {"next layer without a weight given", 2, -1.0, false, 1.0},
      {"next layer at a quarter", 2, 0.25, false, 0.25},
      {"next layer beyond a shielding layer", 2, -1.0, true, 0.0},
  };
  for (const layer_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_board();
    if (c.shield_layer_2) layer_record(2)->flags |= 1u << 6;
    reset_layer_coupling_table();
    if (c.weight >= 0.0) set_layer_coupling(1, c.layer, c.weight);
    net_typ* victim = board.net("V");
    limit(victim, 10.0);
    along(victim, 1, 0, 1000, 5000);
    along(board.net("A"), c.layer, 0, 1000, c.layer == 1 ? 5000 + 200 : 5000);
    compute_crosstalk_limits();
    net_noise_budget(victim);
    EXPECT_NEAR(10.0 - remaining_noise_budget(victim), c.noise, 1e-9);
    EXPECT_NEAR(layer_coupling(2, 1), c.layer == 2 && c.weight >= 0.0 ? c.weight : c.shield_layer_2 ? 0.0 : 1.0,
                1e-12)
        << "the table is kept symmetric";
  }
}

// Two wires routed as one pair run side by side on purpose; two nets that
// are merely in one group still disturb each other where both are wires.
TEST_F(Crosstalk, WiresOfOnePairDoNotDisturbEachOther) {
  set_entries(&design_default_rule().parallel_segments, {{0.0, 1000, 300}});
  struct pair_case {
    const char* name;
    bool one_pair;
    int violations;
  };
  const pair_case cases[] = {
      {"two wires of one pair", true, 0},
      {"two wires of unpaired connections", false, 1},
  };
  for (const pair_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_talk_markers();
    fresh_board();
    wire_typ* a = along(board.net("A"), 1, 10000, 8000, 20000);
    wire_typ* b = along(board.net("B"), 1, 10000, 8000, 20250);
    guide_typ* guides[2] = {add_guide(a->net(), a->from, a->to), add_guide(b->net(), b->from, b->to)};
    a->guide = guides[0];
    b->guide = guides[1];
    if (c.one_pair) {
      dp_make_pair(guides, 2);
      // As the pair planning marks them: a rebuild of the nets'
      // connections keeps them.
      for (guide_typ* g : guides) g->pair_word |= pair_guide_marks::kPairGuide;
    }
    EXPECT_EQ(check(), c.violations);
    EXPECT_EQ(count_wire_crosstalk(a), c.violations);
    if (c.one_pair) dp_destroy_guide_pair(guides[0]);
  }
}

// Windows as {start, stop} pairs, kept ascending by start as the reader
// keeps them.
time_window_typ* windows(std::vector<std::pair<int16_t, int16_t>> pairs) {
  time_window_typ* first = nullptr;
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
    time_window_typ* w = new_time_window();
    w->start = it->first, w->stop = it->second;
    w->next = first;
    first = w;
  }
  return first;
}

// A victim is disturbed only while it samples and the aggressor switches;
// a net's own windows come before its class's.
TEST_F(Crosstalk, SampleAndSwitchWindowsDecideWhichNetsCouple) {
  set_entries(&design_default_rule().parallel_segments, {{0.0, 1000, 300}});
  using pairs = std::vector<std::pair<int16_t, int16_t>>;
  struct window_case {
    const char* name;
    pairs victim_samples, aggressor_switches;
    bool in_class;   // the aggressor's windows are its class's
    int coupling;    // default_net_coupling
    bool couples;
  };
  const window_case cases[] = {
      {"overlapping windows", {{10, 20}}, {{15, 30}}, false, 0, true},
      {"windows that only touch", {{10, 20}}, {{20, 30}}, false, 0, true},
      {"apart in time", {{10, 20}}, {{21, 30}}, false, 1, false},
      {"apart in time, friendly default", {{10, 20}}, {{21, 30}}, false, 0, false},
      {"a later sample window meets", {{0, 5}, {40, 50}}, {{30, 45}}, false, 0, true},
      {"a later switch window meets", {{40, 50}}, {{0, 5}, {45, 60}}, false, 0, true},
      {"switching wholly inside a gap", {{0, 5}, {40, 50}}, {{10, 30}}, false, 1, false},
      {"the class's windows", {{10, 20}}, {{21, 30}}, true, 1, false},
      {"no windows, unfriendly default", {}, {}, false, 1, true},
      {"no windows, friendly default", {}, {}, false, 0, false},
      {"one side without windows", {{10, 20}}, {}, false, 1, true},
  };
  for (const window_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_talk_markers();
    fresh_board();
    set_crosstalk_option("default_net_coupling", c.coupling);
    net_typ* victim = board.net("V");
    net_typ* aggressor = board.net("A");
    victim->own_rule = clone_rule(nullptr);
    victim->own_rule->sample_window = windows(c.victim_samples);
    rule_typ*& holder = c.in_class ? aggressor->class_rule : aggressor->own_rule;
    holder = clone_rule(nullptr);
    holder->switch_window = windows(c.aggressor_switches);
    EXPECT_EQ(nets_can_couple(victim, aggressor), c.couples);
    // Neither sees the other switch: only the victim's sampling counts.
    EXPECT_EQ(nets_can_couple(aggressor, victim), c.coupling == 1);
    along(victim, 1, 10000, 8000, 20000);
    along(aggressor, 1, 10000, 8000, 20250);
    const bool reported = c.couples || c.coupling == 1;
    EXPECT_EQ(check(), reported ? 1 : 0) << "a segment rule holds when either side disturbs the other";
    if (c.in_class) {
      destroy_rule(aggressor->class_rule);
      aggressor->class_rule = nullptr;
    }
  }
}

// The capacitance-ratio model: the coupling capacitance from nets that can
// disturb the net against all the net's capacitance, as a percentage.
TEST_F(Crosstalk, CapacitanceRatioAgainstTheLimitOfTheHighestRule) {
  set_entries(&design_default_rule().parallel_segments, {{0.001, 0, 300}});
  net_typ* victim = board.net("V");
  wire_typ* w = along(victim, 1, 10000, 10000, 20000);
  guide_typ* g = add_guide(victim, w->from, w->to);
  g->path = new_link_cell(w);
  g->flags |= guide_flags::kPathValid;
  along(board.net("B"), 1, 10000, 3000, 20000 + 200);
  set_crosstalk_model(2);
  victim->own_rule = clone_rule(nullptr);
  struct ratio_case {
    const char* name;
    int16_t pcb_limit, own_limit;
    int coupling;
    int violations;
  } cases[] = {
      {"all coupling comes from a net that can disturb it", 0, 40, 1, 1},
      {"a ratio equal to the limit passes", 0, 100, 1, 0},
      // B has no limit of its own: under a PCB limit it is over it too.
      {"the net's own limit wins over the PCB's", 10, 100, 1, 1},
      {"the PCB limit applies without one of the net's", 10, -1, 1, 2},
      {"friendly neighbours add nothing to the ratio", 0, 40, 0, 0},
      {"no limit, no check", -1, -1, 1, 0},
  };
  for (const ratio_case& c : cases) {
    SCOPED_TRACE(c.name);
    design_default_rule().max_coupling_capacitance_ratio = c.pcb_limit;
    if (pcb_design_rule) pcb_design_rule->max_coupling_capacitance_ratio = c.pcb_limit;
    victim->own_rule->max_coupling_capacitance_ratio = c.own_limit;
    set_crosstalk_option("default_net_coupling", c.coupling);
    EXPECT_EQ(check(), c.violations);
  }
  set_crosstalk_model(0);
  design_default_rule().max_coupling_capacitance_ratio = -1;
  if (pcb_design_rule) pcb_design_rule->max_coupling_capacitance_ratio = -1;
}

// The coupled-run model: from every aggressor net only its noisiest run is
// charged, a run over the aggressor's saturation length only in part.
TEST_F(Crosstalk, CoupledRunsChargeTheNoisiestRunOfEachAggressorNet) {
  set_entries(&design_default_rule().parallel_segments, {{0.001, 0, 300}});
  struct run_case {
    const char* name;
    bool with_c;
    int accumulation;      // 1 root-sum-square
    int32_t saturation;    // of B, -1 none
    int violations;
  } cases[] = {
      {"B's two runs (3 and 4) never add up", false, 0, -1, 0},
      {"B's noisiest run and C's run add up over the limit", true, 0, -1, 1},
      {"the same under root-sum-square stays within it", true, 1, -1, 0},
      {"B saturated after 2000 charges 2 of its 4", true, 0, 2000, 0},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_talk_markers();
    board.builder().clear();
    rebuild_zone_indexes();
    set_crosstalk_model(1);
    design_check_settings.noise_accumulation = c.accumulation;
    net_typ* victim = board.net("V");
    limit(victim, 5.0);
    along(victim, 1, 10000, 10000, 20000);
    net_typ* b = board.net("B");
    along(b, 1, 10000, 3000, 20000 + 200);  // 3 units
    along(b, 1, 14000, 4000, 20000 + 200);  // 4 units
    if (c.saturation > 0) {
      b->own_rule = clone_rule(nullptr);
      b->own_rule->saturation_length = c.saturation;
    }
    if (c.with_c) along(board.net("C"), 1, 12000, 2000, 20000 - 200);  // 2 units
    EXPECT_EQ(check(), c.violations);
    EXPECT_EQ(count_talk_markers(), c.violations) << "the reported run is marked";
  }
  set_crosstalk_model(0);
}
