// The judgements of gate protection on a small device layout read as a
// user's design: which gates can drain through their wiring, and which
// diffusion pins have a well tie within the radius.
#include "route/optimize/gate_protection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "checks/optimize_queries.h"
#include "database/component.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "rules/compiled_rules.h"
#include "runtime/layout_mode.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// Q1's gate is wired to J1, a pin on diffusion; Q2's only to J2 on metal.
// J3 and J4 stand on ground nets with one tie each, 200 away along an axis
// and 200 away on the diagonal (120 by 160).
const char* const kDevices = R"((ic case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer NDIFF (type signal) (function n_diffusion))
    (layer POLY (type signal) (function polysilicon))
    (layer M1 (type signal) (function metal))
    (boundary (rect pcb 0 0 2000 2000))
    (via poly_ct (spare tie_ct))
    (rule (width 10) (clearance 8))
  )
  (placement
    (component n_transistor (place Q1 500 500 front 0) (place Q2 500 1000 front 0))
    (component DRAIN (place J1 1000 500 front 0) (place J3 300 1500 front 0) (place J4 1300 1500 front 0))
    (component OUT (place J2 1000 1000 front 0))
  )
  (library
    (image n_transistor (pin gate_pad G 0 0))
    (image DRAIN (pin diff_pad 1 0 0))
    (image OUT (pin m1_pad 1 0 0))
    (padstack gate_pad (shape (rect POLY -20 -20 20 20)) (attach off))
    (padstack diff_pad (shape (rect NDIFF -20 -20 20 20)) (shape (rect M1 -20 -20 20 20)) (attach off))
    (padstack m1_pad (shape (rect M1 -20 -20 20 20)) (attach off))
    (padstack poly_ct (shape (rect POLY -15 -15 15 15)) (shape (rect M1 -15 -15 15 15)) (attach off))
    (padstack tie_ct (shape (rect NDIFF -15 -15 15 15)) (shape (rect M1 -15 -15 15 15)) (attach off))
  )
  (network
    (net A (pins Q1-G J1-1))
    (net B (pins Q2-G J2-1))
    (net GND1 (pins J3-1) (supply ground))
    (net GND2 (pins J4-1) (supply ground))
  )
  (wiring
    (via poly_ct 500 500 (net A))
    (wire (path M1 10 500 500 1000 500) (net A))
    (via poly_ct 500 1000 (net B))
    (wire (path M1 10 500 1000 1000 1000) (net B))
    (via tie_ct 500 1500 (net GND1) (attr tie))
    (via tie_ct 1420 1660 (net GND2) (attr tie))
  )
))";

struct device_layout {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  device_layout() {
    ic_mode_flag = true;
    std::filesystem::remove_all(load_design_text(kDevices, "kv_gate_protection_"));
  }
  ~device_layout() {
    reset_compiled_rules();
    ic_mode_flag = false;
  }
  static term_typ* pin(const char* component, const char* name) {
    return find_component_pin(find_component(component), name);
  }
};

TEST(GateProtection, AGateDrainsOnlyThroughWiringThatReachesDiffusion) {
  device_layout layout;
  term_typ* q1 = device_layout::pin("Q1", "G");
  term_typ* q2 = device_layout::pin("Q2", "G");
  ASSERT_NE(q1, nullptr);
  ASSERT_NE(q2, nullptr);
  EXPECT_TRUE(device_gate_terminal(q1));
  EXPECT_TRUE(has_discharge_path(q1));
  EXPECT_FALSE(has_discharge_path(q2));
  EXPECT_FALSE(device_gate_terminal(device_layout::pin("J1", "1")));
}

TEST(GateProtection, ATieCountsWithinTheRadiusUpToItsEdge) {
  device_layout layout;
  const struct {
    const char* component;
    int radius;
    bool within;
  } cases[] = {
      {"J3", 200, true},  // along the x axis, exactly at the radius
      {"J3", 199, false},
      {"J4", 200, true},  // on the diagonal: 120 and 160 make 200
      {"J4", 199, false},
      {"J4", 0, false},   // no radius, no tie
  };
  for (const auto& c : cases) {
    const term_typ* t = device_layout::pin(c.component, "1");
    ASSERT_NE(t, nullptr) << c.component;
    EXPECT_TRUE(is_diffusion_terminal(t)) << c.component;
    EXPECT_EQ(tie_within_radius(t, c.radius * 10), c.within) << c.component << " radius " << c.radius;
  }
}

}  // namespace
