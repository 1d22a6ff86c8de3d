// The pin-access test: free space must lead from a pin's shape to the rim of
// the window round it, on its own layer or through a via to the next one.
// W1 is walled in on TOP by three keepouts and the tall pad of another net;
// P1 has the same keepouts with its fourth side open; A1 stands in the open.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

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

// Three long pads of a quad flat part's row, turned 45 degrees about the
// middle one (M at 5000, 5000; in micrometres, with a TQFP's pitch, so no
// wire passes between two of them): the middle pad's ways out are beyond
// its two tips.  A slanted keepout band may stand in front of the tips on
// either side of the row (a gap beyond them, or none), its corners given in
// the part's own axes (x along the row, y along the pads).
std::string turned_row_design(const std::optional<double>& outer_gap, const std::optional<double>& inner_gap) {
  const auto band = [](double y0, double y1) {
    std::string corners;
    for (const auto& [x, y] : {std::pair{-1500.0, y0}, {1500.0, y0}, {1500.0, y1}, {-1500.0, y1}}) {
      constexpr double kHalf = 0.70710678118654752;
      corners += " " + std::to_string(5000 + kHalf * (x - y)) + " " + std::to_string(5000 + kHalf * (x + y));
    }
    return "  (keepout (polygon TOP 0" + corners + "))\n";
  };
  constexpr double kTip = 749.3, kBand = 400;
  return "(pcb row.dsn (resolution um 10) (unit um)\n"
         " (structure (layer TOP (type signal)) (boundary (rect pcb 0 0 10000 10000))\n"
         "  (rule (width 203.2) (clearance 203.2))\n" +
         (outer_gap ? band(kTip + *outer_gap, kTip + *outer_gap + kBand) : "") +
         (inner_gap ? band(-kTip - *inner_gap - kBand, -kTip - *inner_gap) : "") +
         " )\n"
         " (placement (component ROW (place M 5000 5000 front 45)))\n"
         " (library (image ROW (pin tall 1 -500.38 0) (pin tall 2 0 0) (pin tall 3 500.38 0))\n"
         "  (padstack tall (shape (rect TOP -149.86 -749.3 149.86 749.3)) (attach off)))\n"
         " (network (net LEFT (pins M-1)) (net MIDDLE (pins M-2)) (net RIGHT (pins M-3))))\n";
}

// The turned pads are cut into strips along the axes; the check must see
// the copper of the pads, not the boxes of the strips, which stand out of
// the slanted edges in steps and once shut both tips.  Real walls still
// shut the pad in: past a tip a wire must turn along the row, between the
// band and the neighbours' tips, and needs its width and a clearance on
// either side there (609.6).
TEST_F(PinAccess, ATurnedPadIsWalledInOnlyByCopperAndKeepouts) {
  const std::optional<double> open;
  const struct {
    const char* what;
    std::optional<double> outer_gap, inner_gap;
    bool inaccessible;
  } cases[] = {
      {"both tips open", open, open, false},
      {"the inner tip open", 100.0, open, false},
      {"the outer tip open", open, 100.0, false},
      // A window round one strip alone ended inside the pad, short of the
      // far band, and the free space along the pad reached its rim.
      {"both tips shut close by", 100.0, 100.0, true},
      {"a way round the tips a little narrower than a wire needs", 605.0, 605.0, true},
      {"a way round the tips a little wider than a wire needs", 615.0, 615.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(turned_row_design(c.outer_gap, c.inner_gap));
    const net_typ* net = find_net("MIDDLE");
    ASSERT_NE(net, nullptr);
    term_typ* middle = net->first_term;
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(pin_is_inaccessible(middle), c.inaccessible);
  }
}

}  // namespace
