/*
 * Pins down how stub_trim narrows a search box to the reach of a stub around the terminal on the
 * probe's side. The fixture puts two terminals, the switch and a layer limit into shared state.
 * Each case then hands stub_trim a probe and a box, which it edits through pointers, and compares
 * both the return value and the four bounds.
 */
#include "route/bus_power/stub_trim.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "database/routing/probe.h"
#include "database/rule_record.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "route/maze/maze_state.h"
#include "rules/layer_rules.h"
#include "rules/stub_trimming.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// The connection runs from a terminal at (1000, 1000) to one at (5000,
// 1000); layer 1 has a stub-length limit of 100 unless a case says else.
class stub_trimming : public testing::Test {
 protected:
  // stub_trim is given neither the terminals nor the limit as arguments, so both must be in the
  // shared maze state and the rule of layer 1 before a case calls it.
  void SetUp() override {
    net_typ* n = board.net("N");
    maze.from = design_builder::point(n, PIN, 1000, 1000);
    maze.to = design_builder::point(n, PIN, 5000, 1000);
    set_stub_trim_switch(true);
    limit(100);
  }
  // The switch, the layer rule and maze outlive the fixture, so they are put back here; otherwise
  // later tests would see a limit of 100 and pointers to this test's terminals.
  void TearDown() override {
    set_stub_trim_switch(false);
    layer_reset_current_rule(1);
    maze.from = maze.to = nullptr;
  }
  static void limit(int32_t value) { layer_current_rule(1)->max_stub = value; }
  design_builder board{2};
};

struct box4 {
  int32_t xlo, ylo, xhi, yhi;
  bool operator==(const box4& o) const { return xlo == o.xlo && ylo == o.ylo && xhi == o.xhi && yhi == o.yhi; }
};

// Along an axis, the probe's offset across its direction is taken from the reach along it. With
// limit 100 and a probe 40 off in y heading east, x keeps 1000 ± 60 and y keeps 1000 ± 100. A
// diagonal probe gets the full ± 100 both ways, and bounds already tighter are never widened.
TEST_F(stub_trimming, TheBoxIsCutToTheStubDiamondAroundItsSidesTerminal) {
  struct row {
    const char* what;
    int side;
    int dir;
    int32_t px, py;  // the probe's point
    box4 box;
    int result;
    box4 expected;
  } rows[] = {
      {"along x, 40 off in y", kSourceSideCode, DIR_E, 1000, 1040, {0, 0, 3000, 3000}, 0, {940, 900, 1060, 1100}},
      {"along y, 30 off in x", kSourceSideCode, DIR_N, 1030, 1000, {0, 0, 3000, 3000}, 0, {900, 930, 1100, 1070}},
      {"a diagonal keeps the square", kSourceSideCode, DIR_NE, 1030, 1030, {0, 0, 3000, 3000}, 0, {900, 900, 1100, 1100}},
      {"inside the square already", kSourceSideCode, DIR_E, 1000, 1000, {950, 980, 1020, 1010}, 0, {950, 980, 1020, 1010}},
      {"the target's terminal", kTargetSideCode, DIR_W, 5000, 1000, {4000, 0, 6000, 3000}, 0, {4900, 900, 5100, 1100}},
      {"nothing left across x", kSourceSideCode, DIR_E, 1000, 1000, {1200, 900, 1300, 1100}, 1, {1200, 900, 1100, 1100}},
      {"nothing left across y", kSourceSideCode, DIR_E, 1000, 1000, {900, 1200, 1100, 1300}, 1, {900, 1200, 1100, 1100}},
      {"a probe 100 off has no room", kSourceSideCode, DIR_E, 1000, 1100, {0, 0, 3000, 3000}, 0, {1000, 900, 1000, 1100}},
      {"neither side", 0, DIR_E, 1000, 1000, {0, 0, 3000, 3000}, 1, {0, 0, 3000, 3000}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    probe_typ p;
    p.setDir(r.dir);
    p.xpt = r.px, p.ypt = r.py;
    box4 b = r.box;
    // A result of 1 means no box is left, yet the bounds may already be changed: xlo 1200 stays
    // while xhi drops to 1100. A box of zero width, x from 1000 to 1000, still counts as room and
    // gives 0.
    EXPECT_EQ(stub_trim(r.side, 1, &p, &b.xlo, &b.ylo, &b.xhi, &b.yhi), r.result);
    EXPECT_TRUE(b == r.expected) << b.xlo << " " << b.ylo << " " << b.xhi << " " << b.yhi;
  }
}

// A via that stands for the source pin (a pseudo pin) is trimmed around
// the pin it stands for; a via that only names a pin, without standing for
// it, is trimmed around its own point.
TEST_F(stub_trimming, APseudoPinIsTrimmedAroundThePinItStandsFor) {
  term_typ* pin = maze.from;
  for (const bool pseudo : {true, false}) {
    SCOPED_TRACE(pseudo ? "pseudo pin" : "plain via");
    term_typ* via = design_builder::point(pin->net(), VIA, 1300, 1000);
    via->setReal(pin);
    ASSERT_EQ(via->real(), pin);
    // Both passes link the via to the pin with setReal; this flag is the only difference in the
    // via, so it alone must decide which point is the centre.
    if (pseudo) via->ttype |= term_type::kReal;
    maze.from = via;
    probe_typ p;
    p.setDir(DIR_E);
    // The probe sits 40 above the expected centre in each pass, so the reach in x is 60 both
    // times: 940 to 1060 around the pin, 1240 to 1360 around the via. The two boxes don't overlap,
    // so a wrong centre can't pass.
    p.xpt = pseudo ? 1000 : 1300, p.ypt = 1040;
    box4 b{0, 0, 3000, 3000};
    EXPECT_EQ(stub_trim(kSourceSideCode, 1, &p, &b.xlo, &b.ylo, &b.xhi, &b.yhi), 0);
    const box4 expected = pseudo ? box4{940, 900, 1060, 1100} : box4{1240, 900, 1360, 1100};
    EXPECT_TRUE(b == expected) << b.xlo << " " << b.ylo << " " << b.xhi << " " << b.yhi;
  }
  maze.from = pin;
}

// Off, or without a limit on the layer, nothing is cut, whatever the side.
TEST_F(stub_trimming, WithoutTheSwitchOrALimitTheBoxStays) {
  probe_typ p;
  p.setDir(DIR_E);
  p.xpt = 1000, p.ypt = 1040;
  for (const auto& [on, value] : {std::pair<bool, int32_t>{false, 100}, {true, 0}, {true, -1}}) {
    set_stub_trim_switch(on);
    limit(value);
    // Side 0 gives 1 in the table above but 0 here, so an inactive trim has to win over the check
    // of the side.
    for (int side : {kSourceSideCode, 0}) {
      box4 b{0, 0, 3000, 3000};
      EXPECT_EQ(stub_trim(side, 1, &p, &b.xlo, &b.ylo, &b.xhi, &b.yhi), 0);
      EXPECT_TRUE(b == (box4{0, 0, 3000, 3000}));
    }
  }
}

}  // namespace
