// Pads reduced on the layers where no wire leaves a pin: each pin's copper
// per layer after the reduction, and the stall test that switches it on.
#include "route/optimize/padstack_reduction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/term.h"
#include "database/term_create.h"
#include "geometry/shape.h"
#include "route/control/route_words.h"
#include "rules/compiled_rules.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// Four layers.  Through-hole pads of 60 mil that offer 24 mil where a pin
// is not wired; J1 has plain 60 mil pads.  U1-1 is wired on L1 and L4,
// U1-2 not at all, U1-3 on every layer, U1-4 (an SMD-like pad on L1 alone)
// on L2; U2 stands on the back, its pin 1 wired on board layer L1.
const char* kBoard = R"((pcb reduce.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer L1 (type signal))
    (layer L2 (type signal))
    (layer L3 (type signal))
    (layer L4 (type signal))
    (boundary (rect pcb 0 0 3000 2000))
    (via via40)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component HDR
      (place U1 500 1000 front 0)
      (place U2 500 400 back 0)
    )
    (component PLAIN (place J1 2500 1000 front 0))
  )
  (library
    (image HDR
      (pin th60 1 0 0)
      (pin th60 2 200 0)
      (pin th60 3 400 0)
      (pin top60 4 600 0)
    )
    (image PLAIN (pin plain60 1 0 0))
    (padstack th60 (shape (circle signal 60) (reduced (circle signal 24))) (attach off))
    (padstack top60 (shape (circle L1 60) (reduced (circle L1 24))) (attach off))
    (padstack plain60 (shape (circle signal 60)) (attach off))
    (padstack via40 (shape (circle signal 40)) (attach off))
  )
  (network
    (net A (pins U1-1))
    (net B (pins U1-2))
    (net C (pins U1-3))
    (net D (pins U1-4))
    (net E (pins U2-1))
    (net F (pins J1-1))
  )
  (wiring
    (wire (path L1 10 500 1000 500 1300) (net A))
    (wire (path L4 10 500 1000 500 700) (net A))
    (wire (path L1 10 900 1000 900 1300) (net C))
    (wire (path L2 10 900 1000 900 1400) (net C))
    (wire (path L3 10 900 1000 900 1500) (net C))
    (wire (path L4 10 900 1000 900 1600) (net C))
    (wire (path L2 10 1100 1000 1100 1300) (net D))
    (wire (path L1 10 500 400 500 100) (net E))
  )
))";

// The diameter of the pin's copper on each layer (0: none).
std::vector<int> diameters(const char* component, const char* pin) {
  std::vector<int> d(5, 0);
  const term_typ* t = find_component_pin(find_component(component), pin);
  for (const shape_typ* s = t ? t->shape : nullptr; s; s = s->next)
    for (int z = s->zlo; z >= 1 && z <= s->zhi && z <= 4; ++z) d[z] = std::max(d[z], (s->xhi - s->xlo) / 10);
  return {d.begin() + 1, d.end()};
}

struct reduce_board {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  reduce_board() {
    std::filesystem::remove_all(load_design_text(kBoard, "kv_pad_reduction_"));
    route_words.padstack_reduction = kPadReductionOff;
  }
  ~reduce_board() {
    route_words.padstack_reduction = kPadReductionOff;
    reset_compiled_rules();
  }
};

TEST(PadstackReduction, EachLayerWithoutAWireGetsTheReducedPad) {
  reduce_board board;
  output_capture quiet;
  reduce_all_padstacks();
  EXPECT_EQ(route_words.padstack_reduction, kPadReductionOn);
  const struct {
    const char* what;
    const char* component;
    const char* pin;
    std::vector<int> per_layer;  // L1..L4
  } cases[] = {
      {"wired on the outer layers", "U1", "1", {60, 24, 24, 60}},
      {"not wired", "U1", "2", {24, 24, 24, 24}},
      {"wired on every layer", "U1", "3", {60, 60, 60, 60}},
      {"one-layer pad wired elsewhere keeps its pad", "U1", "4", {60, 0, 0, 0}},
      {"back side: board L1 is padstack L4", "U2", "1", {60, 24, 24, 24}},
      {"padstack without reduced shapes", "J1", "1", {60, 60, 60, 60}},
  };
  for (const auto& c : cases) EXPECT_EQ(diameters(c.component, c.pin), c.per_layer) << c.what;
}

TEST(PadstackReduction, RestoreGivesBackTheWholePadOnEveryLayer) {
  reduce_board board;
  output_capture quiet;
  reduce_all_padstacks();
  term_typ* pin = find_component_pin(find_component("U1"), "1");
  restore_pin_pads(pin);
  EXPECT_EQ(diameters("U1", "1"), (std::vector<int>{60, 60, 60, 60}));
  reduce_net_pads(pin->net());
  EXPECT_EQ(diameters("U1", "1"), (std::vector<int>{60, 24, 24, 60}));
}

// Crossings plus clearances of consecutive route passes, oldest first.
TEST(PadstackReduction, StallsWhenFiveRoutePassesBarelyImprove) {
  const struct {
    const char* what;
    std::vector<int> conflicts;
    double completion;
    int connections;
    bool stalled;
  } cases[] = {
      {"flat over five passes", {100, 100, 100, 100, 100}, 80.0, 1000, true},
      {"three small steps sum below 0.4", {100, 90, 81, 73, 66}, 80.0, 1000, true},
      {"a large step keeps routing going", {100, 100, 100, 100, 40}, 80.0, 1000, false},
      {"only four passes", {100, 100, 100, 100}, 80.0, 1000, false},
      {"completion above 90 percent", {100, 100, 100, 100, 100}, 95.0, 1000, false},
      {"few conflicts left", {9, 9, 9, 9, 9}, 80.0, 1000, false},
      {"conflicts rising count as no gain", {50, 60, 70, 80, 90}, 80.0, 1000, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pad_reduction_stalled(c.conflicts, c.completion, c.connections), c.stalled) << c.what;
}

}  // namespace
