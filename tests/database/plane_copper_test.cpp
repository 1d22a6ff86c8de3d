// A plane read from the structure section is copper: a terminal of its net is
// joined to it only where the plane's polygon (its window cut out) reaches
// the terminal's copper on the plane's layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "database/component.h"
#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// GND's plane lies on BOT from (1000, 200) to (2000, 1300) with a window
// round (1500, 1000).  Through pins have a round pad of 60 on both layers;
// TOPPAD and BOTPAD have a pad on one layer only.
const char* kBoard = R"((pcb pour.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOT (type signal))
    (boundary (rect pcb 0 0 3000 1500))
    (plane GND (polygon BOT 0 1000 200 2000 200 2000 1300 1000 1300 1000 200)
      (window (rect BOT 1400 900 1600 1100)))
    (via via40)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component TH
      (place INSIDE 1500 500 front 0)
      (place OUTSIDE 2500 700 front 0)
      (place EDGE 2030 700 front 0)
      (place WINDOW 1500 1000 front 0)
      (place OTHER 1300 700 front 0)
    )
    (component TOPPAD (place ONTOP 1200 500 front 0))
    (component BOTPAD (place ONBOT 1200 1200 front 0))
  )
  (library
    (image TH (pin th 1 0 0))
    (image TOPPAD (pin top 1 0 0))
    (image BOTPAD (pin bot 1 0 0))
    (padstack th (shape (circle TOP 60)) (shape (circle BOT 60)) (attach off))
    (padstack top (shape (rect TOP -30 -30 30 30)) (attach off))
    (padstack bot (shape (rect BOT -30 -30 30 30)) (attach off))
    (padstack via40 (shape (circle TOP 40)) (shape (circle BOT 40)) (attach off))
  )
  (network
    (net GND (pins INSIDE-1 OUTSIDE-1 EDGE-1 WINDOW-1 ONTOP-1 ONBOT-1))
    (net SIG (pins OTHER-1))
  )
))";

class plane_copper : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(kBoard, "kv_plane_copper_"));
    for (term_typ* t = find_net("GND")->first_term; t; t = t->pterm)
      if (is_plane_copper(t)) plane = t;
  }
  void TearDown() override { fresh.reset(); }

  static term_typ* pin(const char* component) { return find_component_pin(find_component(component), "1"); }

  std::unique_ptr<design_builder> fresh;
  term_typ* plane = nullptr;
};

TEST_F(plane_copper, JoinsOnlyWhereItsCopperReachesThePad) {
  ASSERT_NE(plane, nullptr) << "the plane's terminal carries its copper";
  // BOT is a signal layer: the plane is a pour, whose pieces join the pads
  // they reach, not a plane every pad of its net reaches as one.
  EXPECT_FALSE(power_term_on_plane(plane)) << "a pour is no plane its pads stand on";
  const struct {
    const char* component;
    bool joined;
    const char* why;
  } cases[] = {
      {"INSIDE", true, "a through pad inside the polygon"},
      {"EDGE", true, "a pad that touches the polygon's edge from outside"},
      {"ONBOT", true, "a surface pad inside, on the plane's layer"},
      {"OUTSIDE", false, "a pad beyond the polygon"},
      {"WINDOW", false, "a pad in the window: no copper there"},
      {"ONTOP", false, "a surface pad over the plane on the other layer"},
  };
  for (const auto& c : cases) {
    term_typ* t = pin(c.component);
    ASSERT_NE(t, nullptr) << c.component;
    EXPECT_EQ(plane_copper_reaches_term(plane, t) != nullptr, c.joined) << c.why;
    EXPECT_EQ(power_term_on_plane(t), c.joined) << c.why;
    EXPECT_EQ((t->contact & power_contact::kPlaneConnected) != 0, c.joined) << c.why;
  }
  // Another net's pad in the copper is reached by it (a short), but never
  // joined to the power net's plane.
  term_typ* other = pin("OTHER");
  EXPECT_NE(plane_copper_reaches_term(plane, other), nullptr);
  EXPECT_FALSE(power_term_on_plane(other));
}

// The pour is the only plane of GND: each pad it misses is joined to a pad
// it reaches by a connection from pad to pad, never by an anchor.
TEST_F(plane_copper, TheBreakupJoinsOnlyThePadsThePourMisses) {
  net_typ* gnd = find_net("GND");
  int anchored = 0, joined = 0;
  auto missed = [](const term_typ* t) { return t == pin("OUTSIDE") || t == pin("WINDOW") || t == pin("ONTOP"); };
  for (wire_typ* w = gnd->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || !w->isUnrouted()) continue;
    const term_typ *a = w->termFrom(), *b = w->termTo();
    if (a == b) {
      ++anchored;
      continue;
    }
    ++joined;
    EXPECT_NE(missed(a), missed(b)) << "a connection joins a missed pad to one the pour reaches: "
                                    << (a->name() ? a->name() : "?") << " " << (b->name() ? b->name() : "?");
  }
  EXPECT_EQ(anchored, 0);
  EXPECT_EQ(joined, 3);
}

// A plane drawn on a plane layer is the net's copper there, not the whole
// layer: GND's copper on PWR covers the left half only; VPWR carries VCC
// everywhere (no copper drawn there; its small pour on BOT, far from its
// pins, makes it a power net).
const char* kPlaneLayerBoard = R"((pcb planes.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer PWR (type power))
    (layer VPWR (type power) (use_net VCC))
    (layer BOT (type signal))
    (boundary (rect pcb 0 0 3000 1500))
    (plane GND (polygon PWR 0 0 0 1500 0 1500 1500 0 1500 0 0))
    (plane VCC (polygon BOT 0 2800 100 2900 100 2900 200 2800 200 2800 100))
    (via via40)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component TH
      (place INSIDE 500 500 front 0)
      (place OUTSIDE 2500 500 front 0)
      (place VLEFT 500 1000 front 0)
      (place VRIGHT 2500 1000 front 0)
    )
  )
  (library
    (image TH (pin th 1 0 0))
    (padstack th (shape (circle TOP 60)) (shape (circle BOT 60)) (attach off))
    (padstack via40 (shape (circle TOP 40)) (shape (circle BOT 40)) (attach off))
  )
  (network
    (net GND (pins INSIDE-1 OUTSIDE-1))
    (net VCC (pins VLEFT-1 VRIGHT-1))
  )
))";

TEST(plane_copper_on_plane_layer, ReachesOnlyWhatItsCopperCovers) {
  auto fresh = std::make_unique<design_builder>(0);
  std::filesystem::remove_all(load_design_text(kPlaneLayerBoard, "kv_plane_layer_copper_"));
  const struct {
    const char* component;
    bool on_plane;
    const char* why;
  } cases[] = {
      {"INSIDE", true, "a through pin in the net's drawn copper"},
      {"OUTSIDE", false, "a through pin on the plane layer but beyond the net's drawn copper"},
      {"VLEFT", true, "a layer that carries the net with no copper drawn is its plane everywhere"},
      {"VRIGHT", true, "a layer that carries the net with no copper drawn is its plane everywhere"},
  };
  for (const auto& c : cases) {
    term_typ* t = find_component_pin(find_component(c.component), "1");
    ASSERT_NE(t, nullptr) << c.component;
    EXPECT_EQ(power_term_on_plane(t), c.on_plane) << c.why;
  }
}

}  // namespace
