// The pin-access test: free space must lead from a pin's shape to the rim of
// the window round it, on its own layer or through a via to the next one.
// W1 is walled in on TOP by three keepouts and the tall pad of another net;
// P1 has the same keepouts with its fourth side open; A1 stands in the open.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "checks/pin_access.h"
#include "database/component.h"
#include "database/net.h"
#include "database/term.h"
#include "database/zones/design_zoning.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

std::string walled_pins_design(bool with_via, const std::string& bottom_wiring, const std::string& plane) {
  const std::string pad_layers = "(shape (rect TOP -25 -25 25 25))";
  return "(pcb walls.dsn (resolution mil 10) (unit mil)\n"
         " (structure (layer TOP (type signal)) (layer BOTTOM (type signal))" +
         std::string(with_via ? " (via v)" : "") +
         "  (boundary (rect pcb 0 0 3000 1500)) (rule (width 10) (clearance 8))\n"
         "  (keepout (rect TOP 915 615 1085 665)) (keepout (rect TOP 915 735 1085 785))\n"
         "  (keepout (rect TOP 915 665 965 735))\n"
         "  (keepout (rect TOP 1915 615 2085 665)) (keepout (rect TOP 1915 735 2085 785))\n"
         "  (keepout (rect TOP 1915 665 1965 735))" + plane + ")\n"
         " (placement (component PAD (place A1 400 300 front 0) (place W1 1000 700 front 0)\n"
         "   (place P1 2000 700 front 0) (place B1 400 1200 front 0))\n"
         "  (component TALL (place R1 1060 700 front 0) (place R2 2600 300 front 0)))\n"
         " (library (image PAD (pin smd 1 0 0)) (image TALL (pin tall 1 0 0))\n"
         "  (padstack smd " + pad_layers + " (attach off))\n"
         "  (padstack tall (shape (rect TOP -25 -85 25 85)) (attach off))" +
         std::string(with_via ? "\n  (padstack v (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))" : "") +
         ")\n"
         " (network (net OPEN (pins A1-1 B1-1)) (net WALLED (pins W1-1)) (net THREE (pins P1-1))\n"
         "  (net WALL (pins R1-1 R2-1)))" +
         bottom_wiring + ")\n";
}

class PinAccess : public ::testing::Test {
 protected:
  ~PinAccess() override {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  void load(const std::string& text) {
    if (!folder.empty()) std::filesystem::remove_all(folder);
    fresh = std::make_unique<design_builder>(0);
    folder = load_design_text(text, "kv_pin_access", "mil");
    output_capture quiet;
    zone_design(false);
    zone_unzoned_net_shapes();
  }
  static term_typ* pin_of(const std::string& component) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (term_typ* t = n->first_term; t; t = t->pterm)
        if (t->component() && component == t->component()->name()) return t;
    return nullptr;
  }
  std::unique_ptr<design_builder> fresh;
  std::filesystem::path folder;
};

TEST_F(PinAccess, OnlyAPinWalledInOnEverySideIsInaccessible) {
  const struct {
    const char* what;
    bool with_via;
    std::string bottom_wiring;
    bool walled_in;  // W1's answer; the others always have a way out
    std::string plane = "";
  } cases[] = {
      {"no via leaves TOP", false, "", true},
      {"a via leads to the open layer above", true, "", false},
      // A wide wire of the wall's net covers the window on BOTTOM.
      {"the layer above is shut too", true, "\n (wiring (wire (path BOTTOM 600 700 700 1300 700) (net WALL)))", true},
      // Its box would shut P1's open side; its copper passes clear of it.
      {"a slanting wire past P1's open side", false,
       "\n (wiring (wire (path TOP 10 2030 600 2230 800) (net WALL)))", true},
      // The pour is filled again around whatever leaves a pin inside it.
      {"another net's pour over all of TOP", false, "", true,
       "\n  (plane WALL (polygon TOP 0 0 0 3000 0 3000 1500 0 1500 0 0))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(walled_pins_design(c.with_via, c.bottom_wiring, c.plane));
    for (const char* name : {"W1", "P1", "A1", "R1"}) {
      term_typ* pin = pin_of(name);
      ASSERT_NE(pin, nullptr) << name;
      EXPECT_EQ(pin_is_inaccessible(pin), c.walled_in && std::string(name) == "W1") << name;
    }
  }
}

// P1's open side is a corridor between two wires of another net: a wire of
// width 10 centred on the pad keeps exactly the clearance 8 from both when
// they run 36 apart, and breaks it when they run one unit closer.
TEST_F(PinAccess, AWireFitsBetweenWallsAtExactlyTheClearance) {
  const auto walls = [](int below, int above) {
    return "\n (wiring (wire (path TOP 10 2045 " + std::to_string(below) + " 2200 " + std::to_string(below) +
           ") (net WALL)) (wire (path TOP 10 2045 " + std::to_string(above) + " 2200 " + std::to_string(above) +
           ") (net WALL)))";
  };
  const struct {
    const char* what;
    int below, above;
    bool inaccessible;
  } cases[] = {
      {"the clearance kept on both sides", 682, 718, false},
      {"one unit short of it", 683, 717, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(walled_pins_design(false, walls(c.below, c.above), ""));
    term_typ* pin = pin_of("P1");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin_is_inaccessible(pin), c.inaccessible);
  }
}

}  // namespace
