// The "Simple" extraction engine against capacitances worked out by hand,
// and the capacitance constraints asking it once an IC design is loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../reader/reader_fixture.h"
#include "database/capacitance.h"
#include "database/net.h"
#include "database/parasitics.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/extraction.h"

namespace {

// Counts of the default capacitance resolution (1000 a unit) per mil of a
// run 10 wide on L1: (10 x 0.5 + 2 x 0.25) x 1000.
constexpr double kPerMil = 5500.0;

std::string coefficient_design() {
  return "(pcb caps\n  (resolution mil 1)\n  (structure\n"
         "    (layer L1 (type signal) (property (area_capacitance_coeff 0.5) (side_wall_capacitance_coeff 0.25)))\n"
         "    (layer L2 (type signal) (property (area_capacitance_coeff 0.5)))\n"
         "    (boundary (rect pcb 0 0 1000 1000))\n    (via v)\n    (rule (width 10) (clearance 6))\n  )\n"
         "  (placement)\n  (library (padstack v (shape (circle signal 30)) (attach off)))\n"
         "  (network (net STRAIGHT) (net SLANT) (net LOWER))\n"
         "  (wiring (wire (path L1 10 100 100 200 100) (net STRAIGHT))\n"
         "          (wire (path L1 10 100 300 200 400) (net SLANT))\n"
         "          (wire (path L2 10 100 600 200 600) (net LOWER)))\n)\n";
}

struct SimpleExtraction : ReaderTest {
  void SetUp() override {
    ReaderTest::SetUp();
    std::string out;
    ASSERT_EQ(load(coefficient_design(), &out), -1) << out;
    install_extraction_engines();
  }
  void TearDown() override {
    current_parasitic_model() = parasitic_model{};
    ReaderTest::TearDown();
  }
  wire_typ* routed(const char* net) {
    net_typ* n = find_net(net);
    for (wire_typ* w = n ? n->first_wire : nullptr; w; w = w->next_in_net)
      if (w->shape) return w;
    return nullptr;
  }
};

TEST_F(SimpleExtraction, SegmentsAndWiresTakeBothCoefficientsOverTheirLength) {
  const struct {
    const char* net;
    bool known;
    double counts;
    int32_t wire_counts;  // over the wire's weighted length, whole units
  } kCases[] = {
      {"STRAIGHT", true, kPerMil * 100, 550000},
      // A 45-degree segment counts its diagonal.
      {"SLANT", true, kPerMil * 100 * std::sqrt(2.0), 5500 * 141},
      // A layer with one coefficient has no value.
      {"LOWER", false, 0, 0},
  };
  for (const auto& c : kCases) {
    wire_typ* w = routed(c.net);
    ASSERT_TRUE(w) << c.net;
    int32_t segment = -1, wire = -1;
    EXPECT_EQ(ext_segment_capacitance(w->shape, w->shape->zlo, 1, &segment), c.known) << c.net;
    EXPECT_EQ(segment, std::lround(c.counts)) << c.net;
    EXPECT_EQ(ext_wire_capacitance(w, 15, &wire), c.known) << c.net;
    EXPECT_EQ(wire, c.wire_counts) << c.net;
  }
}

TEST_F(SimpleExtraction, RunsAlwaysAnswerAndPairsNever) {
  int32_t a = -1, b = -1;
  EXPECT_TRUE(ext_run_capacitance(100, 10, 1, 0, &a, &b));
  EXPECT_EQ(a, 550000);
  EXPECT_EQ(b, 550000);
  EXPECT_TRUE(ext_run_capacitance(100, 10, 2, 1, &a, &b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  wire_typ* w = routed("STRAIGHT");
  ASSERT_TRUE(w);
  int32_t coupling = -1;
  EXPECT_FALSE(ext_coupling_capacitance(w->shape, 1, routed("SLANT")->shape, 1, 5, &coupling));
  EXPECT_EQ(coupling, 0);
}

TEST_F(SimpleExtraction, TheCapacitanceConstraintsAskTheEngine) {
  wire_typ* w = routed("STRAIGHT");
  ASSERT_TRUE(w);
  EXPECT_DOUBLE_EQ(capacitance_of_wire(w), 550000.0);
  // A run is as wide as the layer's wires (the design rule's 10).
  double a = 0, b = 0;
  EXPECT_TRUE(parasitic_value_for_length(100, 0, 1, &a, &b));
  EXPECT_DOUBLE_EQ(a, 550000.0);
  current_parasitic_model() = parasitic_model{};
  EXPECT_DOUBLE_EQ(capacitance_of_wire(w), 0.0);
}

}  // namespace
