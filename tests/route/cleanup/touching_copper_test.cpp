// Wiring read from a file is joined by its copper, as the editor that wrote
// it sees it: copper that touches is one piece whether or not a wire ends on
// the other.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/summary.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// S joins A-C and B-D with one wire each; G has an exposed pad EP and a
// through pin P.  The wiring is the case's own.
std::string touching_board(const std::string& wiring) {
  return R"((pcb touching.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOT (type signal))
    (boundary (rect pcb 0 0 3000 1500))
    (via via40)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component TH
      (place A 100 500 front 0)
      (place B 900 505 front 0)
      (place C 700 200 front 0)
      (place D 300 800 front 0)
      (place P 1800 700 front 0)
    )
    (component PAD (place EP 1500 700 front 0))
  )
  (library
    (image TH (pin th 1 0 0))
    (image PAD (pin ep 1 0 0))
    (padstack th (shape (circle TOP 60)) (shape (circle BOT 60)) (attach off))
    (padstack ep (shape (rect TOP -100 -100 100 100)) (attach off))
    (padstack via40 (shape (circle TOP 40)) (shape (circle BOT 40)) (attach off))
  )
  (network
    (net S (pins A-1 B-1 C-1 D-1))
    (net G (pins EP-1 P-1))
  )
  (wiring )" + wiring + R"()
))";
}

// S's two wires: 5 mil apart at width 10 from x=300 to 700 they are one
// piece of copper, though neither ends on the other; 40 mil apart, two.
const std::string kTouching =
    "(wire (path TOP 10 100 500 700 500 700 200) (net S))(wire (path TOP 10 900 505 300 505 300 800) (net S))";
const std::string kApart =
    "(wire (path TOP 10 100 500 700 500 700 200) (net S))(wire (path TOP 10 900 540 300 540 300 800) (net S))";
// G joined on TOP pad to pin, or through a via in the exposed pad.
const std::string kGOnTop = "(wire (path TOP 10 1600 700 1800 700) (net G))";
const std::string kGThroughVia = "(wire (path BOT 10 1500 700 1800 700) (net G))";

TEST(touching_copper, ReadWiringIsJoinedWhereItsCopperTouches) {
  const struct {
    const char* name;
    std::string wiring;
    int unrouted;
  } cases[] = {
      {"wires laid along each other join", kTouching + kGOnTop, 0},
      {"wires apart stay apart", kApart + kGOnTop, 1},
      // As the thermal vias of an exposed pad: S left unrouted (3).
      {"a protected via in a pad joins it", "(via via40 1500 700 (net G) (type protect))" + kGThroughVia, 3},
      {"a fixed via in a pad joins it", "(via via40 1500 700 (net G) (type fix))" + kGThroughVia, 3},
  };
  for (const auto& c : cases) {
    auto fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(touching_board(c.wiring), "kv_touching_copper_"));
    compute_routing_statistics();
    EXPECT_EQ(count_unrouted(), c.unrouted) << c.name;
  }
}

}  // namespace
