// The division of connections among inner layer pairs on small boards of
// five to eight layers: which pair each connection gets, what the arrays
// and totals hold, and how an attempt's layers are confined and restored.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/wire.h"
#include "route/global/layer_pair_division.h"
#include "runtime/controls.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// A board of the given layers with the parts, nets and wiring given.  The
// padstacks: "thru" on every layer, "low3" on the first three layers, "top"
// on the first alone.  Every pad is 40 mil round; wires 10 mil with 10 mil
// clearance.
std::string board(int layers, const std::string& parts, const std::string& nets, const std::string& wiring = "") {
  std::string t = "(pcb pairs.dsn\n  (resolution mil 10)\n  (unit mil)\n  (structure\n";
  for (int z = 1; z <= layers; ++z) t += "    (layer L" + std::to_string(z) + " (type signal))\n";
  t += "    (boundary (rect pcb 0 0 3000 3000))\n    (via thru)\n    (rule (width 10) (clearance 10))\n  )\n";
  t += "  (placement\n" + parts + "  )\n  (library\n";
  t += "    (image C4 (pin thru 1 0 0) (pin thru 2 0 100) (pin thru 3 0 200) (pin thru 4 0 300))\n";
  t += "    (image T1 (pin thru 1 0 0))\n    (image B1 (pin low3 1 0 0))\n    (image S1 (pin top 1 0 0))\n";
  t += "    (padstack thru";
  for (int z = 1; z <= layers; ++z) t += " (shape (circle L" + std::to_string(z) + " 40))";
  t += " (attach off))\n";
  t += "    (padstack low3 (shape (circle L1 40)) (shape (circle L2 40)) (shape (circle L3 40)) (attach off))\n";
  t += "    (padstack top (shape (circle L1 40)) (attach off))\n  )\n";
  t += "  (network\n" + nets + "  )\n";
  if (!wiring.empty()) t += "  (wiring\n" + wiring + "  )\n";
  return t + ")\n";
}

// Two four-pin connectors 1000 mil apart.
const std::string kConnectors = "    (component C4 (place U1 500 500 front 0) (place U2 1500 500 front 0))\n";

class layer_pair_division : public ::testing::Test {
 protected:
  void load(const std::string& text) {
    fresh = std::make_unique<design_builder>(0);
    fs::remove_all(load_design_text(text, "kv_lpairs_", "MIL"));
  }
  void TearDown() override {
    for (const char* name : {"layer_pairs", "connect_array", "show_connection_array"}) remove_ctrl(name);
    reset_layer_pair_division();
  }
  // The unrouted connections in net order, chained as a pass's list.
  wire_typ* attempts() {
    wire_typ* first = nullptr;
    wire_typ** tail = &first;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (!w->shape) *tail = w, tail = &w->next_attempt;
    *tail = nullptr;
    return first;
  }
  int setup(std::string* printed = nullptr) {
    wire_typ* list = attempts();
    // The rules are compiled before the pass starts, as a route compiles
    // them before its first pass.
    {
      output_capture quiet;
      set_rules_for_wire(nullptr);
    }
    output_capture capture;
    const int r = layer_pairs_setup(list);
    if (printed) *printed = capture.out();
    return r;
  }
  static wire_typ* connection_of(const char* net) {
    for (wire_typ* w = find_net(net)->first_wire; w; w = w->next_in_net)
      if (!w->shape) return w;
    return nullptr;
  }
  static wire_typ* routed_of(const char* net) {
    for (wire_typ* w = find_net(net)->first_wire; w; w = w->next_in_net)
      if (w->shape) return w;
    return nullptr;
  }
  std::unique_ptr<design_builder> fresh;
};

struct off_case {
  const char* name;
  int layers;
  int control;  // -1: left unset
};

TEST_F(layer_pair_division, StaysOffWithoutTwoPairsOrWithoutTheControl) {
  const off_case cases[] = {
      {"five layers have one pair only", 5, 1},
      {"control unset", 6, -1},
      {"control zero", 6, 0},
      {"control negative", 6, -3},
  };
  for (const off_case& c : cases) {
    SCOPED_TRACE(c.name);
    load(board(c.layers, kConnectors, "    (net A (pins U1-1 U2-1))\n"));
    if (c.control != -1) set_ctrl_value("layer_pairs", c.control);
    std::string printed;
    EXPECT_EQ(setup(&printed), 0);
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(layer_pair_mode_on());
    EXPECT_EQ(connection_of("A")->layer_pair, 0);
    remove_ctrl("layer_pairs");
    reset_layer_pair_division();
  }
}

TEST_F(layer_pair_division, PairsAreTheInnerLayersTwoByTwo) {
  const std::pair<int, int> cases[] = {{6, 2}, {7, 2}, {8, 3}, {5, 1}, {2, 0}};
  for (auto [layers, pairs] : cases) {
    SCOPED_TRACE(layers);
    load(board(layers, kConnectors, "    (net A (pins U1-1 U2-1))\n"));
    EXPECT_EQ(layer_pair_count(), pairs);
  }
}

// Routed wiring counts in the pair of its layer: L2-L3 pair 1, L4-L5 pair
// 2, while L1 and L6 belong to no pair.
TEST_F(layer_pair_division, RoutedWiresCountInThePairOfTheirLayer) {
  load(board(6, kConnectors,
             "    (net A (pins U1-1 U2-1))\n    (net B (pins U1-2 U2-2))\n"
             "    (net C (pins U1-3 U2-3))\n    (net D (pins U1-4 U2-4))\n",
             "    (wire (path L1 10 500 500 1500 500) (net A))\n"
             "    (wire (path L3 10 500 600 1500 600) (net B))\n"
             "    (wire (path L4 10 500 700 1500 700) (net C))\n"
             "    (wire (path L6 10 500 800 1500 800) (net D))\n"));
  set_ctrl_value("layer_pairs", 1);
  set_ctrl_value("connect_array", 4);
  ASSERT_EQ(setup(), 1);
  EXPECT_EQ(routed_of("A")->layer_pair, 0);
  EXPECT_EQ(routed_of("B")->layer_pair, 1);
  EXPECT_EQ(routed_of("C")->layer_pair, 2);
  EXPECT_EQ(routed_of("D")->layer_pair, 0);
  ASSERT_EQ(connection_component_count(), 2);
  for (int pair : {1, 2}) {
    SCOPED_TRACE(pair);
    const connection_cell* a = connection_array_cell(pair, 1, 2);
    const connection_cell* b = connection_array_cell(pair, 2, 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->count, 1);
    EXPECT_EQ(b->count, 1);
    EXPECT_DOUBLE_EQ(a->length, 1000.0);
    EXPECT_DOUBLE_EQ(b->length, 1000.0);
  }
}

// Connections between the two connectors in net order: the first finds
// nothing anywhere and takes the pair with the least wiring (pair 1 on the
// tie); the second finds pair 2 still empty between them and takes the
// least wiring, pair 2; the third finds 1000 in each and takes pair 1, the
// fourth then pair 2.
TEST_F(layer_pair_division, ConnectionsBetweenTwoComponentsAreSpreadOverThePairs) {
  load(board(6, kConnectors,
             "    (net A (pins U1-1 U2-1))\n    (net B (pins U1-2 U2-2))\n"
             "    (net C (pins U1-3 U2-3))\n    (net D (pins U1-4 U2-4))\n"));
  set_ctrl_value("layer_pairs", 1);
  set_ctrl_value("connect_array", 4);
  std::string printed;
  ASSERT_EQ(setup(&printed), 1);
  EXPECT_EQ(connection_of("A")->layer_pair, 1);
  EXPECT_EQ(connection_of("B")->layer_pair, 2);
  EXPECT_EQ(connection_of("C")->layer_pair, 1);
  EXPECT_EQ(connection_of("D")->layer_pair, 2);
  // Through-hole pins, no layer rule and an ordinary pitch: none is taken
  // before the first table, all in the second.
  EXPECT_EQ(printed,
            "#  Wires divided among 2 layer pairs\n"
            "# Layer  1  Wires=    0, Length=   0.0000\n"
            "# Layer  2  Wires=    0, Length=   0.0000\n"
            "#   Total   Wires=    0, Length=   0.0000\n"
            "# Layer  1  Wires=    2, Length=2000.0000\n"
            "# Layer  2  Wires=    2, Length=2000.0000\n"
            "#   Total   Wires=    4, Length=4000.0000\n");
  EXPECT_EQ(connection_array_cell(1, 1, 2)->count, 2);
  EXPECT_EQ(connection_array_cell(2, 2, 1)->count, 2);
}

// Blind pins on L1 to L3 share the first pair alone: they are taken in the
// step for restricted connections, before the through-hole ones, which
// then find pair 1 holding more and go to pair 2.
TEST_F(layer_pair_division, ConnectionsRestrictedByTheirPinsAreDividedFirst) {
  load(board(6, kConnectors + "    (component B1 (place V1 500 2000 front 0) (place V2 1500 2000 front 0))\n",
             "    (net A (pins U1-1 U2-1))\n    (net E (pins V1-1 V2-1))\n"));
  set_ctrl_value("layer_pairs", 1);
  set_ctrl_value("connect_array", 1);
  std::string printed;
  ASSERT_EQ(setup(&printed), 1);
  EXPECT_EQ(connection_of("E")->layer_pair, 1);
  EXPECT_EQ(connection_of("A")->layer_pair, 2);
  EXPECT_NE(printed.find("# Layer  1  Wires=    1, Length=1000.0000\n"
                         "# Layer  2  Wires=    0, Length=   0.0000\n"),
            std::string::npos)
      << printed;
}

// U1 has three signal pins and U2 two, the single-pin parts one: with
// "connect_array" 2 the small parts gather in row and column 0; a pin on
// one layer alone has no pair and is left out.
TEST_F(layer_pair_division, SmallComponentsGatherInRowZero) {
  load(board(6,
             kConnectors + "    (component T1 (place R1 500 2000 front 0))\n"
                           "    (component S1 (place S1 900 2000 front 0) (place S2 1900 2000 front 0))\n",
             "    (net A (pins U1-1 R1-1))\n    (net B (pins U1-2 U2-2))\n    (net C (pins U1-3 U2-3))\n"
             "    (net S (pins S1-1 S2-1))\n"));
  set_ctrl_value("layer_pairs", 1);
  set_ctrl_value("connect_array", 2);
  ASSERT_EQ(setup(), 1);
  EXPECT_EQ(connection_component_count(), 2);
  const int a = connection_of("A")->layer_pair;
  ASSERT_NE(a, 0);
  EXPECT_EQ(connection_array_cell(a, 0, 1)->count + connection_array_cell(a, 0, 2)->count, 1);
  EXPECT_EQ(connection_of("S")->layer_pair, 0);
}

TEST_F(layer_pair_division, ASecondPassPrintsNothingAndKeepsThePairs) {
  load(board(6, kConnectors, "    (net A (pins U1-1 U2-1))\n    (net B (pins U1-2 U2-2))\n"));
  set_ctrl_value("layer_pairs", 1);
  set_ctrl_value("connect_array", 2);
  ASSERT_EQ(setup(), 1);
  const int a = connection_of("A")->layer_pair, b = connection_of("B")->layer_pair;
  std::string printed;
  EXPECT_EQ(setup(&printed), 1);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(connection_of("A")->layer_pair, a);
  EXPECT_EQ(connection_of("B")->layer_pair, b);
  // Turned off later: the stored pairs stay, but nothing is confined.
  set_ctrl_value("layer_pairs", 0);
  EXPECT_EQ(setup(), 0);
  EXPECT_EQ(connection_of("A")->layer_pair, a);
  const layer_pair_restriction none(connection_of("A"));
  for (int z = 1; z <= 6; ++z) EXPECT_TRUE(layer_route(z).routing) << z;
}

TEST_F(layer_pair_division, TheArraysArePrintedByCountWhenAsked) {
  load(board(6, kConnectors, "    (net A (pins U1-1 U2-1))\n"));
  set_ctrl_value("layer_pairs", 1);
  set_ctrl_value("connect_array", 1);
  set_ctrl_value("show_connection_array", 1);
  std::string printed;
  ASSERT_EQ(setup(&printed), 1);
  EXPECT_NE(printed.find("#        1    2\n#   1    0    1\n#   2    1    0\n#        1    2\n#   1    0    0\n#   2    0    0\n"),
            std::string::npos)
      << printed;
}

// The pair's layers alone while the record lives; a layer the user took
// out stays out; a wire without a pair inside another's restriction gets
// the user's layers back; everything as it was afterwards.
TEST_F(layer_pair_division, AnAttemptIsConfinedToItsPairAndTheLayersComeBack) {
  load(board(8, kConnectors, "    (net A (pins U1-1 U2-1))\n    (net B (pins U1-2 U2-2))\n"));
  set_ctrl_value("layer_pairs", 1);
  ASSERT_EQ(setup(), 1);
  wire_typ* a = connection_of("A");
  wire_typ* b = connection_of("B");
  a->layer_pair = 2;
  b->layer_pair = 0;
  layer_route(5).routing = false;
  auto enabled = [] {
    std::string s;
    for (int z = 1; z <= 8; ++z) s += layer_route(z).routing ? '1' : '0';
    return s;
  };
  {
    const layer_pair_restriction confined(a);
    EXPECT_EQ(enabled(), "00010000");
    {
      const layer_pair_restriction free(b);
      EXPECT_EQ(enabled(), "11110111");
    }
    EXPECT_EQ(enabled(), "00010000");
  }
  EXPECT_EQ(enabled(), "11110111");
  layer_route(5).routing = true;
}

// The pitch a wire needs: the layer's width and clearance, replaced by its
// net's rule where that differs from the design's, and snapped to the
// wire grid.
TEST_F(layer_pair_division, AWireNeedsThePitchOfItsOwnRules) {
  load(board(6, kConnectors,
             "    (net A (pins U1-1 U2-1))\n    (net W (pins U1-2 U2-2) (rule (width 30)))\n"
             "    (net K (pins U1-3 U2-3) (rule (clearance 25)))\n"));
  EXPECT_EQ(wire_pitch(connection_of("A"), 2), 200);
  EXPECT_EQ(wire_pitch(connection_of("W"), 2), 400);
  EXPECT_EQ(wire_pitch(connection_of("K"), 2), 350);
}

// A net whose wider rule needs more than the widest layer pitch counts as
// restricted: it is divided with the pinned connections, before the plain
// ones.
TEST_F(layer_pair_division, AWideNetIsDividedWithTheRestrictedConnections) {
  load(board(6, kConnectors, "    (net A (pins U1-1 U2-1))\n    (net W (pins U1-2 U2-2) (rule (width 30)))\n"));
  set_ctrl_value("layer_pairs", 1);
  set_ctrl_value("connect_array", 2);
  std::string printed;
  ASSERT_EQ(setup(&printed), 1);
  EXPECT_NE(printed.find("#  Wires divided among 2 layer pairs\n"
                         "# Layer  1  Wires=    1, Length=1000.0000\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(connection_of("W")->layer_pair, 1);
  EXPECT_EQ(connection_of("A")->layer_pair, 2);
}

}  // namespace
