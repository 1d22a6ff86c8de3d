// The "Simple" extraction engine against capacitances worked out by hand,
// the capacitance constraints asking it once an IC design is loaded, and
// the conductors the library engine hands to a library's compute function.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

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

// -- the library engine -------------------------------------------------------

// What one compute call was handed: each block as (id, library layer, xlo,
// ylo, xhi, yhi), the two conductor ids and the accuracy.
struct compute_call {
  std::vector<std::tuple<int, int, int, int, int, int>> blocks;
  int conductor = -1, other = -1, accuracy = -1, resolution = -1;
  bool newest_first = true;
};
std::vector<compute_call> calls;
int compute_answer = 0;

int recording_compute(const extraction_request* request, int conductor, int other, int accuracy, double* result,
                      double factor) {
  compute_call c;
  c.conductor = conductor, c.other = other, c.accuracy = accuracy, c.resolution = request->resolution;
  int last_id = 1 << 30;
  for (const conductor_block* b = request->conductors; b; b = b->next) {
    // The corners run (xhi, yhi), (xhi, ylo), (xlo, ylo), (xlo, yhi).
    const conductor_corner* k = b->first;
    const int xhi = k->x, yhi = k->y;
    k = k->next->next;
    c.blocks.emplace_back(b->id, b->layer, k->x, k->y, xhi, yhi);
    EXPECT_EQ(k->next->x, k->x);
    EXPECT_EQ(k->next->y, yhi);
    EXPECT_EQ(k->next->next, nullptr);
    EXPECT_EQ(b->polygons, 1);
    c.newest_first = c.newest_first && b->id < last_id;
    last_id = b->id;
  }
  calls.push_back(c);
  *result = 2.5 * factor;
  return compute_answer;
}

// Three layers: L1 and L2 mapped to the library's 7 and 8, L3 unmapped.
std::string library_design() {
  return "(pcb lib\n  (resolution mil 1)\n  (structure\n"
         "    (layer L1 (type signal)) (layer L2 (type signal)) (layer L3 (type signal))\n"
         "    (boundary (rect pcb 0 0 1000 1000))\n    (via v)\n    (rule (width 10) (clearance 6))\n  )\n"
         "  (placement)\n  (library (padstack v (shape (circle signal 30)) (attach off)))\n"
         "  (network (net A) (net B) (net C) (net D) (net E) (net F) (net X))\n"
         "  (wiring (wire (path L1 10 100 100 200 100) (net A))\n"
         "          (wire (path L1 10 100 150 200 150) (net A))\n"
         "          (wire (path L1 10 100 130 200 130) (net B))\n"
         "          (wire (path L2 10 100 120 200 120) (net C))\n"
         "          (wire (path L3 10 100 110 200 110) (net D))\n"
         "          (wire (path L1 10 120 60 140 80) (net E))\n"
         "          (wire (path L1 10 100 900 200 900) (net F))\n"
         "          (wire (path L1 10 150 80 150 110) (net X)))\n)\n";
}

struct LibraryExtraction : SimpleExtraction {
  void SetUp() override {
    ReaderTest::SetUp();
    std::string out;
    ASSERT_EQ(load_zoned(library_design(), &out), -1) << out;
    install_extraction_engines();
    pe_settings().layer_map = {-1, 7, 8, -1};
    pe_settings().substrate = 0;
    pe_settings().coupling_gap = 50;
    pe_settings().engine = 1;
    extraction_compute_function() = recording_compute;
    calls.clear();
    compute_answer = 0;
  }
  void TearDown() override {
    extraction_compute_function() = nullptr;
    pe_settings() = extraction_settings{};
    SimpleExtraction::TearDown();
  }
  const shape_typ* segment_at(const char* net, int32_t y) {
    net_typ* n = find_net(net);
    for (wire_typ* w = n ? n->first_wire : nullptr; w; w = w->next_in_net)
      for (const shape_typ* s = w->shape; s; s = s->next)
        if (s->ypt == y) return s;
    return nullptr;
  }
};

using block = std::tuple<int, int, int, int, int, int>;

TEST_F(LibraryExtraction, TheLibraryIsToldOfTheOtherNetsConductorsAroundTheShape) {
  const shape_typ* a = segment_at("A", 100);
  const shape_typ* b = segment_at("B", 130);
  ASSERT_TRUE(a && b);
  // The boxes of the wires 10 wide; the substrate is the signal boundary.
  const block a_box{0, 7, 95, 95, 205, 105}, substrate{0, 0, 0, 0, 1000, 1000};
  const block b_box{0, 7, 95, 125, 205, 135}, c_box{0, 8, 95, 115, 205, 125};
  const block x_box{0, 7, 145, 75, 155, 115};  // crosses A
  const struct {
    const char* name;
    bool pair;
    int accuracy;
    std::vector<block> neighbours;  // without their ids
    int ids_used;                   // an unmapped layer's conductor uses an id all the same
  } kCases[] = {
      // Accuracy 1 keeps to the shape's layer: A's own other wire, the
      // 45-degree wire and the far wire are left out.
      {"segment, accuracy 1", false, 1, {b_box, x_box}, 4},
      // Higher accuracies widen the window by two layers; L3 has no map.
      {"segment, accuracy 4", false, 4, {b_box, c_box, x_box}, 6},
      {"pair with B, accuracy 1", true, 1, {x_box}, 4},
  };
  for (const auto& c : kCases) {
    calls.clear();
    int32_t value = -1;
    const bool ok = c.pair ? ext_coupling_capacitance(a, 1, b, 1, c.accuracy, &value)
                           : ext_segment_capacitance(a, 1, c.accuracy, &value);
    ASSERT_TRUE(ok) << c.name;
    // 2.5 of the library's units, in counts of the capacitance resolution.
    EXPECT_EQ(value, 2500) << c.name;
    ASSERT_EQ(calls.size(), 1u) << c.name;
    const compute_call& k = calls[0];
    EXPECT_TRUE(k.newest_first) << c.name;
    EXPECT_EQ(k.accuracy, c.accuracy) << c.name;
    EXPECT_EQ(k.resolution, 1) << c.name;
    // The shape takes the last id, the other the one before, the substrate
    // the one before that.
    EXPECT_EQ(k.conductor, c.ids_used) << c.name;
    EXPECT_EQ(k.other, c.pair ? c.ids_used - 1 : 0) << c.name;
    std::vector<block> neighbours;
    for (block got : k.blocks) {
      const int id = std::get<0>(got);
      std::get<0>(got) = 0;
      if (id == k.conductor) EXPECT_EQ(got, a_box) << c.name;
      else if (c.pair && id == k.other) EXPECT_EQ(got, b_box) << c.name;
      else if (id == k.conductor - (c.pair ? 2 : 1)) EXPECT_EQ(got, substrate) << c.name;
      else neighbours.push_back(got);
    }
    std::sort(neighbours.begin(), neighbours.end());
    std::vector<block> want = c.neighbours;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(neighbours, want) << c.name;
  }
}

TEST_F(LibraryExtraction, OverlapsFailuresRunsAndWholeWires) {
  const shape_typ* a = segment_at("A", 100);
  const shape_typ* x = segment_at("X", 80);
  ASSERT_TRUE(a && x);
  int32_t value = -1;
  // A crossing shape couples nothing and the library is not asked.
  EXPECT_TRUE(ext_coupling_capacitance(a, 1, x, 1, 1, &value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(calls.empty());

  // A run: the substrate as 1 and the rectangle from the origin as 2.
  int32_t v1 = -1, v2 = -1;
  EXPECT_TRUE(ext_run_capacitance(300, 10, 2, 1, &v1, &v2));
  EXPECT_EQ(v1, 2500);
  EXPECT_EQ(v2, 2500);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].conductor, 2);
  EXPECT_EQ(calls[0].other, 0);
  const std::vector<block> run = {block{2, 8, 0, 0, 10, 300}, block{1, 0, 0, 0, 1000, 1000}};
  EXPECT_EQ(calls[0].blocks, run);

  // Without a substrate there is no substrate block.
  calls.clear();
  pe_settings().substrate = -1;
  EXPECT_TRUE(ext_segment_capacitance(a, 1, 1, &value));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].conductor, 3);  // after B and X
  for (const block& b : calls[0].blocks) EXPECT_NE(std::get<1>(b), 0);
  EXPECT_EQ(calls[0].blocks.size(), 3u);

  // A whole wire is the sum of its segments.
  EXPECT_TRUE(ext_wire_capacitance(routed("A"), 1, &value));
  EXPECT_EQ(value, 2500);

  // A failing library gives nothing, and so does no library at all.
  compute_answer = 1;
  EXPECT_FALSE(ext_segment_capacitance(a, 1, 1, &value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(ext_run_capacitance(300, 10, 2, 1, &v1, &v2));
  EXPECT_EQ(v1, 0);
  compute_answer = 0;
  extraction_compute_function() = nullptr;
  EXPECT_FALSE(ext_segment_capacitance(a, 1, 1, &value));
  EXPECT_EQ(value, 0);
}

}  // namespace
