// A power net's escape via is a supply connection only where it would stand
// on the copper of one of the net's planes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "route/fanout/breakout_vias.h"
#include "database/session/switches.h"
#include "database/rules.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// GND's plane lies on BOT from (1000, 200) to (2000, 1300) with a window from
// (1400, 500) to (1600, 900).  via40 runs from TOP to BOT, blind40 from TOP
// to MID only.  VCC is a power net without a plane.
const char* kBoard = R"((pcb supply.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer MID (type signal))
    (layer BOT (type signal))
    (boundary (rect pcb 0 0 3000 1500))
    (plane GND (polygon BOT 0 1000 200 2000 200 2000 1300 1000 1300 1000 200)
      (window (rect BOT 1400 500 1600 900)))
    (via via40 blind40)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component SMD (place G1 1200 300 front 0) (place V1 2500 300 front 0))
  )
  (library
    (image SMD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -30 -30 30 30)) (attach off))
    (padstack via40 (shape (circle TOP 40)) (shape (circle MID 40)) (shape (circle BOT 40)) (attach off))
    (padstack blind40 (shape (circle TOP 40)) (shape (circle MID 40)) (attach off))
  )
  (network
    (net GND (pins G1-1))
    (net VCC (pins V1-1))
  )
))";

term_typ* via_named(const char* name) {
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list)
    if (v->pname && std::strcmp(v->pname, name) == 0) return v;
  return nullptr;
}

class supply_via : public testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(kBoard, "kv_power_via_"));
  }
  // The loaded design's units and rules must not reach the tests after.
  void TearDown() override {
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }
  std::unique_ptr<design_builder> fresh;
};

TEST_F(supply_via, AViaFeedsThePowerNetOnlyOnItsPlanesCopper) {
  net_typ* vcc = find_net("VCC");
  ASSERT_NE(vcc, nullptr);
  vcc->flags |= net_flags::kPowerNet;
  const struct {
    const char* what;
    const char* net;
    const char* via;
    int32_t x, y;
    bool fed;
  } rows[] = {
      {"a through via on the copper", "GND", "via40", 1200, 400, true},
      {"a through via whose pad laps the polygon's edge", "GND", "via40", 2015, 700, true},
      {"a through via in the window", "GND", "via40", 1500, 700, false},
      {"a through via beyond the polygon", "GND", "via40", 2500, 700, false},
      {"a blind via that stops short of the plane", "GND", "blind40", 1200, 400, false},
      {"a power net with no plane", "VCC", "via40", 1200, 400, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    term_typ* v = via_named(r.via);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(power_via_site(find_net(r.net), v, r.x * 10, r.y * 10), r.fed);
  }
}

}  // namespace
