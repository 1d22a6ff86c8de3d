// A pin walled in by other nets' copper: the gaps round its pad against the
// room a wire of its net needs, and the wiring that closes a way told apart
// from pads and fixed wiring.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/net.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/units.h"
#include "route/control/shut_in_pins.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// A 150 um wire with 150 um clearance needs 450 um between other nets'
// copper; a 500 um via needs 800.  U1-1 stands in a ring of eight pads of
// 500 by 400 um, `gap` apart from it and each other (`right` leaves out the
// pad on its right); net W may run a wire down past its right side, 200 um
// from its edge, with `wire_type` as its type.
std::string ring_board(int gap, bool right, const std::string& wiring) {
  const int dx = 500 + gap, dy = 400 + gap;
  std::string pins = "(pin pad 1 0 0)";
  int n = 2;
  for (int x : {-dx, 0, dx})
    for (int y : {-dy, 0, dy}) {
      if ((x == 0 && y == 0) || (x == dx && y == 0 && !right)) continue;
      pins += " (pin pad " + std::to_string(n++) + " " + std::to_string(x) + " " + std::to_string(y) + ")";
    }
  return R"((pcb case.dsn
  (resolution um 10)
  (unit um)
  (structure
    (layer F.Cu (type signal))
    (layer B.Cu (type signal))
    (boundary (rect pcb 0 0 12000 12000))
    (via via500)
    (rule (width 150) (clearance 150))
  )
  (placement
    (component RING (place U1 6000 6000 front 0))
    (component PAD (place P1 2000 6000 front 0) (place X1 6525 9000 front 0) (place X2 6525 3000 front 0))
  )
  (library
    (image RING )" + pins + R"()
    (image PAD (pin pad 1 0 0))
    (padstack pad (shape (rect F.Cu -250 -200 250 200)) (attach off))
    (padstack via500 (shape (circle F.Cu 500)) (shape (circle B.Cu 500)) (attach off))
  )
  (network
    (net A (pins U1-1 P1-1))
    (net W (pins X1-1 X2-1))
  )
  (wiring )" + wiring + R"()
))";
}

struct walled_in_test : testing::Test {
  std::unique_ptr<design_builder> fresh;
  void TearDown() override {
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }
  void load(const std::string& text) {
    fresh = std::make_unique<design_builder>(0);
    fs::remove_all(load_design_text(text, "kv_walled_"));
  }
  static net_typ* net(const char* name) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      if (std::string(n->name) == name) return n;
    return nullptr;
  }
  static term_typ* pin(const char* net_name, int32_t x) {
    for (term_typ* t = net(net_name)->first_term; t; t = t->pterm)
      if (t->x == x) return t;
    return nullptr;
  }
};

TEST_F(walled_in_test, APinIsWalledInOnlyWhereNoGapOutIsAsWideAsAWireAndItsClearance) {
  const std::string w_wire = "(wire (path F.Cu 150 6525 9000 6525 3000) (net W)";
  struct walled_case {
    const char* name;
    int gap;
    bool right;
    std::string wiring;
    walled_in want;
    const char* blocking;  // the net of the wiring named, with kByWiring
  } cases[] = {
      {"gaps of 420 um all round", 420, true, "", walled_in::kByPads, nullptr},
      {"gaps of 480 um all round", 480, true, "", walled_in::kNo, nullptr},
      {"the right side open", 420, false, "", walled_in::kNo, nullptr},
      // The wire lies 200 um from the pad: the way out on the right is
      // closed by wiring the route may move.
      {"the right side crossed by routed wiring", 420, false, w_wire + ")", walled_in::kByWiring, "W"},
      {"the right side crossed by protected wiring", 420, false, w_wire + " (type protect))", walled_in::kByPads,
       nullptr},
  };
  for (const walled_case& c : cases) {
    SCOPED_TRACE(c.name);
    load(ring_board(c.gap, c.right, c.wiring));
    term_typ* walled = pin("A", 60000);
    ASSERT_NE(walled, nullptr);
    const net_typ* blocking = nullptr;
    output_capture quiet;  // the rule cache says it is filled
    EXPECT_EQ(pin_walled_in(walled, net("A"), &blocking), c.want);
    if (c.blocking) {
      ASSERT_NE(blocking, nullptr);
      EXPECT_STREQ(blocking->name, c.blocking);
    }
    // The far pin stands in the open.
    EXPECT_EQ(pin_walled_in(pin("A", 20000), net("A")), walled_in::kNo);
  }
}

}  // namespace
