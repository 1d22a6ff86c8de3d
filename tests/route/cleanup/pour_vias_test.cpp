// Vias under a pour, in the clean-up: the pour joins a via only where its
// refill leaves a piece that carries the via on to more of the net, on a
// layer other than the one its wires run on.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/via_usage.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// GND pours on BOT; VCC's wires on BOT at x=2300 and x=2900 cut the pour in
// three.  The left piece joins G1 and G2; the other two reach no pin of GND
// and hold one via each.
//   A: S1's escape on TOP, in the left piece.
//   B: S2's escape on TOP, alone in the middle piece.
//   C: G2's wire on BOT, the pour's own layer.
//   D: S3 to S4 on TOP, alone in the right piece.
//   E: S5 to S6 on TOP, in the left piece.
const char* const kPourViasBoard = R"((pcb pour.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOT (type signal))
    (boundary (rect pcb 0 0 4000 1000))
    (plane GND (polygon BOT 0 200 200 3800 200 3800 800 200 800 200 200))
    (via via40)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component TH
      (place G1 600 500 front 0)
      (place G2 1400 500 front 0)
      (place V1 2300 100 front 0)
      (place V2 2300 900 front 0)
      (place V3 2900 100 front 0)
      (place V4 2900 900 front 0)
    )
    (component SM
      (place S1 1000 900 front 0)
      (place S2 2550 900 front 0)
      (place S3 3000 900 front 0)
      (place S4 3400 900 front 0)
      (place S5 1650 900 front 0)
      (place S6 1950 900 front 0)
    )
  )
  (library
    (image TH (pin th 1 0 0))
    (image SM (pin smd 1 0 0))
    (padstack th (shape (circle TOP 60)) (shape (circle BOT 60)) (attach off))
    (padstack smd (shape (rect TOP -30 -30 30 30)) (attach off))
    (padstack via40 (shape (circle TOP 40)) (shape (circle BOT 40)) (attach off))
  )
  (network
    (net GND (pins G1-1 G2-1 S1-1 S2-1 S3-1 S4-1 S5-1 S6-1))
    (net VCC (pins V1-1 V2-1 V3-1 V4-1))
  )
  (wiring
    (wire (path BOT 10 2300 100 2300 900) (net VCC))
    (wire (path BOT 10 2900 100 2900 900) (net VCC))
    (wire (path TOP 10 1000 900 1000 600) (net GND))
    (via via40 1000 600 (net GND))
    (wire (path TOP 10 2550 900 2550 500) (net GND))
    (via via40 2550 500 (net GND))
    (wire (path BOT 10 1400 500 1400 300) (net GND))
    (via via40 1400 300 (net GND))
    (wire (path TOP 10 3000 900 3000 500 3200 500) (net GND))
    (via via40 3200 500 (net GND))
    (wire (path TOP 10 3200 500 3400 500 3400 900) (net GND))
    (wire (path TOP 10 1650 900 1650 400 1800 400) (net GND))
    (via via40 1800 400 (net GND))
    (wire (path TOP 10 1800 400 1950 400 1950 900) (net GND))
  )
))";

// The GND terminal at the point (in mil), or null.
term_typ* pour_gnd_term_at(int x, int y) {
  for (term_typ* t = find_net("GND")->first_term; t; t = t->pterm)
    if (t->x == x * 10 && t->y == y * 10) return t;
  return nullptr;
}

int pour_live_wires_at(term_typ* t) {
  int n = 0;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next)
    n += static_cast<const wire_typ*>(l->item)->state() != WIRE_DELETED;
  return n;
}

struct pour_via_case {
  const char* name;
  int x, y;
  bool stays_via;
};

TEST(pour_vias, TheDanglingCleanUpKeepsAViaOnlyWhereTheRefilledPourCarriesItOn) {
  auto fresh = std::make_unique<design_builder>(0);
  std::filesystem::remove_all(load_design_text(kPourViasBoard, "kv_pour_vias_"));
  net_typ* gnd = find_net("GND");
  ASSERT_TRUE(gnd && gnd->isPower());
  remove_net_dangling_wires(gnd);
  const pour_via_case cases[] = {{"A: its piece joins G1 and G2", 1000, 600, true},
                                 {"B: its piece reaches nothing else of GND", 2550, 500, false},
                                 {"C: its wire lies on the pour's layer", 1400, 300, false}};
  for (const pour_via_case& c : cases) {
    SCOPED_TRACE(c.name);
    term_typ* t = pour_gnd_term_at(c.x, c.y);
    const bool stays = t && t->node() == VIA && pour_live_wires_at(t) == 1;
    EXPECT_EQ(stays, c.stays_via);
  }
}

TEST(pour_vias, AViaWhoseWiresShareALayerStaysAViaOnlyWhereTheRefilledPourCarriesItOn) {
  auto fresh = std::make_unique<design_builder>(0);
  std::filesystem::remove_all(load_design_text(kPourViasBoard, "kv_pour_vias_"));
  check_net_via_usage(find_net("GND"), 0);
  const pour_via_case cases[] = {{"D: its piece reaches nothing else of GND", 3200, 500, false},
                                 {"E: its piece joins G1 and G2", 1800, 400, true}};
  for (const pour_via_case& c : cases) {
    SCOPED_TRACE(c.name);
    term_typ* t = pour_gnd_term_at(c.x, c.y);
    ASSERT_TRUE(t) << "the junction stays, as a via or a point";
    EXPECT_EQ(t->node() == VIA, c.stays_via);
    EXPECT_EQ(pour_live_wires_at(t), 2);
  }
}

}  // namespace
