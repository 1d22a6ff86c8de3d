// The check of a net's virtual pins on a board read as a user's design: a
// pin named without a place is placed among its neighbours, one standing
// on a via of its net becomes the via, and nothing moves while the rules
// wait to be compiled.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/design.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/term.h"
#include "route/cleanup/refresh.h"
#include "rules/compiled_rules.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

const char* const kVirtualPins = R"((pcb case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 2000 2000))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD (place J1 300 300 front 0) (place J2 1500 300 front 0) (place J3 1500 1200 front 0)
                   (place J4 300 1600 front 0) (place J5 1500 1600 front 0))
  )
  (library
    (image PAD (pin thru 1 0 0))
    (padstack thru (shape (circle TOP 50)) (shape (circle BOTTOM 50)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net N (pins J1-1 J2-1 J3-1)
      (fromto J1-1 (virtual_pin V1)) (fromto (virtual_pin V1) J2-1) (fromto (virtual_pin V1) J3-1))
    (net P (pins J4-1 J5-1)
      (fromto J4-1 (virtual_pin V2 (position 900 1600))) (fromto (virtual_pin V2) J5-1))
  )
  (wiring
    (wire (path TOP 10 300 1600 900 1600) (net P))
    (via via30 900 1600 (net P))
  )
))";

struct virtual_pin_board {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  virtual_pin_board() { std::filesystem::remove_all(load_design_text(kVirtualPins, "kv_virtual_pins_")); }
  ~virtual_pin_board() { reset_compiled_rules(); }
  static term_typ* virtual_pin(const char* net, const char* name) {
    for (term_typ* t = find_net(net)->first_term; t; t = t->pterm)
      if (t->isVirtualMember() && t->pname && std::string(t->pname) == name) return t;
    return nullptr;
  }
};

TEST(VirtualPinCheck, APinWithoutAPlaceIsPlacedAmongItsNeighbours) {
  virtual_pin_board board;
  const term_typ* v1 = virtual_pin_board::virtual_pin("N", "V1");
  ASSERT_NE(v1, nullptr);
  EXPECT_EQ(v1->node(), XYZ);
  // Not left at the corner it was parked in: inside the box of J1, J2, J3.
  EXPECT_GE(v1->x, 3000);
  EXPECT_LE(v1->x, 15000);
  EXPECT_GE(v1->y, 3000);
  EXPECT_LE(v1->y, 12000);
}

TEST(VirtualPinCheck, APinStandingOnAViaOfItsNetBecomesTheVia) {
  virtual_pin_board board;
  const term_typ* v2 = virtual_pin_board::virtual_pin("P", "V2");
  ASSERT_NE(v2, nullptr);
  EXPECT_TRUE(v2->isVia());
  EXPECT_EQ(v2->x, 9000);
  EXPECT_EQ(v2->y, 16000);
  int named = 0;
  for (const term_typ* t = find_net("P")->first_term; t; t = t->pterm)
    named += t->pname && std::string(t->pname) == "V2";
  EXPECT_EQ(named, 1);
}

TEST(VirtualPinCheck, NothingMovesWhileTheRulesWaitToBeCompiled) {
  virtual_pin_board board;
  term_typ* v1 = virtual_pin_board::virtual_pin("N", "V1");
  ASSERT_NE(v1, nullptr);
  v1->x = design_bounds.xlo;
  v1->y = design_bounds.ylo;
  rules_stale_flag = true;
  check_net_pseudo_pins(nullptr);
  EXPECT_EQ(v1->x, design_bounds.xlo);
  EXPECT_EQ(v1->y, design_bounds.ylo);
  rules_stale_flag = false;
  check_net_pseudo_pins(nullptr);
  EXPECT_NE(v1->x, design_bounds.xlo);
}

}  // namespace
