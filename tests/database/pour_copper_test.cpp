// A plane on a signal layer is a pour: it is refilled around the other
// nets' copper, and its net's pins are joined through it only where one
// refilled piece (or pieces the net's own copper ties) reaches both.
#include "database/pour_copper.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/breakup.h"
#include "database/component.h"
#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "database/power_islands.h"

namespace {

// GND pours BOT from (1000, 200) to (2000, 1300); LEFT and RIGHT are its
// through pins at either end.  The wiring is the case's own.
std::string board(const std::string& plane_layer_type, const std::string& wiring, const std::string& planes = "",
                  const std::string& classes = "", const std::string& more_gnd_places = "",
                  const std::string& more_gnd_pins = "") {
  return R"((pcb pour.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOT (type )" + plane_layer_type + R"())
    (boundary (rect pcb 0 0 3000 1500))
    (plane GND (polygon BOT 0 1000 200 2000 200 2000 1300 1000 1300 1000 200))
    )" + planes + R"(
    (via via40)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component TH
      (place LEFT 1200 700 front 0)
      (place RIGHT 1800 700 front 0)
      (place MID 1500 700 front 0)
      )" + more_gnd_places + R"(
    )
  )
  (library
    (image TH (pin th 1 0 0))
    (padstack th (shape (circle TOP 60)) (shape (circle BOT 60)) (attach off))
    (padstack via40 (shape (circle TOP 40)) (shape (circle BOT 40)) (attach off))
  )
  (network
    (net GND (pins LEFT-1 RIGHT-1 )" + more_gnd_pins + R"())
    (net SIG (pins MID-1))
    )" + classes + R"(
  )
  (wiring )" + wiring + R"()
))";
}

struct loaded {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  term_typ* plane = nullptr;
  explicit loaded(const std::string& text) {
    std::filesystem::remove_all(load_design_text(text, "kv_pour_copper_"));
    for (term_typ* t = find_net("GND")->first_term; t; t = t->pterm)
      if (is_plane_copper(t)) plane = t;
  }
  // The pour group of a pin of GND.
  int group(const pour_joins& j, const char* component) const {
    const term_typ* pin = find_component_pin(find_component(component), "1");
    for (size_t i = 0; i < j.terms.size(); ++i)
      if (j.terms[i] == pin) return j.group[i];
    return -2;
  }
};

TEST(PourCopper, PinsJoinOnlyThroughOneRefilledPiece) {
  const std::string sig_across = "(wire (path BOT 10 1400 100 1400 1400) (net SIG))";
  const struct {
    const char* what;
    std::string wiring;
    bool joined;
    std::string planes = "";
    std::string classes = "";
  } cases[] = {
      {"nothing but another net's pin in the middle", "", true},
      {"another net's wire across the pour on its layer", sig_across, false},
      {"the same wire on the other layer", "(wire (path TOP 10 1400 100 1400 1400) (net SIG))", true},
      {"a wire that stops short of the pour's far edge", "(wire (path BOT 10 1400 100 1400 1100) (net SIG))", true},
      {"a wire ending 10 short of the far edge: its gap of 8 closes the neck",
       "(wire (path BOT 10 1400 100 1400 1290) (net SIG))", false},
      {"a wire ending 20 short of the far edge leaves a neck", "(wire (path BOT 10 1400 100 1400 1280) (net SIG))",
       true},
      {"a wire of the pour's own net is no obstacle", "(wire (path BOT 10 1400 100 1400 1400) (net GND))", true},
      {"a smaller pour of another net across it lies over it", "", false,
       "(plane SIG (polygon BOT 0 1380 100 1420 100 1420 1400 1380 1400 1380 100))"},
      {"a larger pour of another net lies under it", "", true,
       "(plane SIG (polygon BOT 0 0 0 3000 0 3000 1500 0 1500 0 0))"},
      {"the wire's class keeps 30 from other nets: the neck of 20 closes",
       "(wire (path BOT 10 1400 100 1400 1280) (net SIG))", false, "", "(class WIDE SIG (rule (clearance 30)))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    loaded d(board("signal", c.wiring, c.planes, c.classes));
    ASSERT_NE(d.plane, nullptr);
    EXPECT_TRUE(is_pour(d.plane));
    const pour_joins j = refill_pour_term(d.plane);
    ASSERT_TRUE(j.ok);
    const int left = d.group(j, "LEFT"), right = d.group(j, "RIGHT");
    EXPECT_GE(left, 0);
    EXPECT_GE(right, 0);
    EXPECT_EQ(left == right, c.joined);
  }
}

// The refill is asked for again and again while the copper around the
// pour changes between the asks; each answer is the copper as it is now,
// also when it comes back to a state asked about before.
TEST(PourCopper, EachRefillFollowsTheCopperAsItIsNow) {
  loaded d(board("signal", "(wire (path BOT 10 1400 100 1400 1400) (net SIG))"));
  ASSERT_NE(d.plane, nullptr);
  // SIG's wire reaches none of its pins, so the load gave the net open
  // connections beside it: the wire meant is the one with copper.
  shape_typ* across = nullptr;
  for (wire_typ* w = find_net("SIG")->first_wire; w && !across; w = w->next_in_net) across = w->shape;
  ASSERT_NE(across, nullptr);
  const int32_t start = across->ypt, full_end = across->ysize;
  const int32_t per_mil = (full_end - start) / 1300;
  // A gap of 30 mil from the pour instead of the rules' 8.
  static int32_t wide_units = 0;
  // The load may keep the wire drawn from either end: the step is signed.
  wide_units = 30 * std::abs(per_mil);
  const pour_gap_fn wide = [](const term_typ*, const shape_typ*, int) -> int32_t { return wide_units; };
  const struct {
    const char* what;
    int32_t end_mil;  // where SIG's wire ends now
    bool wide_gap;
    bool joined;
  } steps[] = {
      {"the wire crosses the pour", 1400, false, false},
      {"the wire is cut back to leave a wide neck", 1100, false, true},
      {"the wire is drawn across again", 1400, false, false},
      {"the wire ends 20 short of the far edge", 1280, false, true},
      {"the same copper, but the rules now ask a gap of 30", 1280, true, false},
      {"the rules' own gap again", 1280, false, true},
      {"cut back once more", 1100, false, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    across->setYsize(start + per_mil * (step.end_mil - 100));
    across->updateBox();
    const pour_joins j = refill_pour_term(d.plane, step.wide_gap ? wide : nullptr);
    ASSERT_TRUE(j.ok);
    EXPECT_EQ(d.group(j, "LEFT") == d.group(j, "RIGHT"), step.joined);
  }
}

// Only the pour net's own wiring moves between these asks: the other
// nets' copper cuts the pour the same way each time, and what the net's
// wire reaches decides the joins.
TEST(PourCopper, EachRefillFollowsTheNetsOwnWiringAsItIsNow) {
  loaded d(board("signal", "(wire (path BOT 10 1400 100 1400 1400) (net SIG))"
                           "(wire (path BOT 10 1300 1000 1350 1000) (net GND))"));
  ASSERT_NE(d.plane, nullptr);
  shape_typ* own = nullptr;
  for (wire_typ* w = find_net("GND")->first_wire; w && !own; w = w->next_in_net)
    if (w->shape && w->shape->ypt == w->shape->ysize) own = w->shape;
  ASSERT_NE(own, nullptr);
  // The wire's ends stay where the load found them, left of SIG's wire;
  // only its copper is drawn on across.  The load may keep the wire drawn
  // from either end: the step is signed.
  const int32_t start = own->xpt, full_end = own->xsize;
  const int32_t per_mil = (full_end - start) / 50;
  const struct {
    const char* what;
    int32_t reach_mil;  // how far the wire runs from its start
    bool joined;
  } steps[] = {
      {"cut back, it stays in its own piece", 50, false},
      {"the net's wire bridges the other net's wire", 200, true},
      {"drawn over again", 200, true},
      {"cut back once more", 50, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    own->setXsize(start + per_mil * step.reach_mil);
    own->updateBox();
    const pour_joins j = refill_pour_term(d.plane);
    ASSERT_TRUE(j.ok);
    EXPECT_EQ(d.group(j, "LEFT") == d.group(j, "RIGHT"), step.joined);
  }
}

// The islands of a net whose planes are all pours follow the refilled
// copper; the breakup joins two pieces with a connection from pin to pin,
// never with an anchor to a pour the pin seems to touch.
TEST(PourCopper, APourNetSplitByAnotherNetIsJoinedPinToPin) {
  const std::string sig_across = "(wire (path BOT 10 1400 100 1400 1400) (net SIG))";
  const struct {
    const char* what;
    std::string wiring;
    int islands;
  } cases[] = {
      {"an unbroken pour joins both pins", "", 1},
      {"another net's wire across the pour splits it", sig_across, 2},
      {"the net's own wire on the other layer joins the pieces again",
       sig_across + "(wire (path TOP 10 1200 700 1200 1450 1800 1450 1800 700) (net GND))", 1},
      {"a via of that wire laid over the design's own wire from the other piece joins them",
       sig_across + "(wire (path TOP 10 1200 700 1200 1468 1790 1468) (net GND)) (via via40 1790 1468 (net GND))"
                    "(wire (path BOT 10 1800 700 1800 1450 2500 1450) (net GND) (type protect))",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    loaded d(board("signal", c.wiring));
    net_typ* gnd = find_net("GND");
    ASSERT_EQ(pour_only_planes(gnd).size(), 1u);
    ASSERT_EQ(number_power_net_islands(gnd), c.islands);
    const term_typ* left = find_component_pin(find_component("LEFT"), "1");
    const term_typ* right = find_component_pin(find_component("RIGHT"), "1");
    EXPECT_EQ(left->subnet == right->subnet, c.islands == 1);

    gnd->flags &= ~breakup_flags::kBrokenUp;
    breakup_power_net(gnd);
    int joins = 0, anchors = 0;
    for (const wire_typ* w = gnd->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || !w->isOpenConnection()) continue;
      if (w->termFrom() == w->termTo()) ++anchors;
      else if ((w->termFrom() == left && w->termTo() == right) || (w->termFrom() == right && w->termTo() == left))
        ++joins;
    }
    EXPECT_EQ(anchors, 0);
    EXPECT_EQ(joins, c.islands - 1);
  }
}

// Copper routed since the last breakup may merge islands that earlier
// connections each bridged to island 1; the breakup that follows keeps one
// connection per island left apart, not one per island there used to be.
TEST(PourCopper, ABreakupAfterPiecesMergedKeepsOneJoinPerIsland) {
  // SIG cuts a strip with FAR off the pour, and what is left into LEFT's
  // half and RIGHT's: FAR's island is joined to the other two.
  loaded d(board("signal",
                 "(wire (path BOT 10 900 550 2100 550) (net SIG))"
                 "(wire (path BOT 10 1400 550 1400 1400) (net SIG))",
                 "", "", "(place FAR 1800 350 front 0)", "FAR-1"));
  net_typ* gnd = find_net("GND");
  auto open_joins = [&] {
    int joins = 0;
    for (const wire_typ* w = gnd->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->isOpenConnection() && w->termFrom() != w->termTo()) ++joins;
    return joins;
  };
  auto break_up = [&] {
    gnd->flags &= ~breakup_flags::kBrokenUp;
    breakup_power_net(gnd);
  };
  break_up();
  ASSERT_EQ(open_joins(), 2);
  // The wire between LEFT and RIGHT is drawn back past the pour's edge:
  // their halves are one piece again, which both joins bridge to FAR's.
  shape_typ* cut = nullptr;
  for (wire_typ* w = find_net("SIG")->first_wire; w; w = w->next_in_net)
    if (w->shape && w->shape->xpt == w->shape->xsize) cut = w->shape;
  ASSERT_NE(cut, nullptr);
  // The zones file a shape by its box: it leaves them while its box changes.
  unzone_shape(cut);
  cut->ypt = cut->ysize - (cut->ysize - cut->ypt) / 85;
  cut->updateBox();
  zone_add_shape(cut);
  break_up();
  EXPECT_EQ(number_power_net_islands(gnd), 2);
  EXPECT_EQ(open_joins(), 1);
  // Nothing changed: a breakup again keeps what it has.
  break_up();
  EXPECT_EQ(open_joins(), 1);
}

// GND pours BOT as before and also draws a plane on IN, a power layer VCC
// fills; LEFT and RIGHT pass through both.  FAR stands off the pour, and
// MORE and MORE2 beside LEFT make LEFT's side of a split the larger.
std::string board_with_inner_plane(const std::string& inner_gnd, const std::string& wiring) {
  return R"((pcb inner.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer IN (type power))
    (layer BOT (type signal))
    (boundary (rect pcb 0 0 3000 1500))
    (plane VCC (polygon IN 0 0 0 3000 0 3000 1500 0 1500 0 0))
    (plane GND (polygon BOT 0 1000 200 2000 200 2000 1300 1000 1300 1000 200))
    )" + inner_gnd + R"(
    (via via40)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component TH
      (place LEFT 1200 700 front 0)
      (place MORE 1200 1000 front 0)
      (place MORE2 1200 400 front 0)
      (place RIGHT 1800 700 front 0)
      (place MID 1500 700 front 0)
      (place FAR 2500 700 front 0)
    )
  )
  (library
    (image TH (pin th 1 0 0))
    (padstack th (shape (circle TOP 60)) (shape (circle IN 60)) (shape (circle BOT 60)) (attach off))
    (padstack via40 (shape (circle TOP 40)) (shape (circle IN 40)) (shape (circle BOT 40)) (attach off))
  )
  (network
    (net GND (pins LEFT-1 MORE-1 MORE2-1 RIGHT-1 FAR-1))
    (net SIG (pins MID-1))
    (net VCC)
  )
  (wiring )" + wiring + R"()
))";
}

// A net that pours a signal layer and draws its plane on a plane layer it
// does not hold whole is joined through the pour only within one refilled
// piece, and through the drawn plane only where its copper reaches.
TEST(PourCopper, APourBesideCopperDrawnOnAPlaneLayerJoinsByItsRefill) {
  const std::string sig_across = "(wire (path BOT 10 1400 100 1400 1400) (net SIG))";
  const std::string far_in = "(wire (path BOT 10 2500 700 2200 1100 1700 1100) (net GND))";
  const std::string inner_left = "(plane GND (polygon IN 0 1100 600 1300 600 1300 800 1100 800 1100 600))";
  const std::string inner_both = "(plane GND (polygon IN 0 1100 600 1900 600 1900 800 1100 800 1100 600))";
  const struct {
    const char* what;
    std::string inner, wiring;
    int islands;
    bool left_right_joined;
  } cases[] = {
      {"the whole pour joins all but FAR", inner_left, "", 2, true},
      {"another net's wire splits the pour", inner_left, sig_across, 3, false},
      {"the plane on IN reaches both pins below the split", inner_both, sig_across, 2, true},
      {"FAR's wire ends in RIGHT's piece, the smaller", inner_left, sig_across + far_in, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    loaded d(board_with_inner_plane(c.inner, c.wiring));
    net_typ* gnd = find_net("GND");
    ASSERT_EQ(pour_only_planes(gnd).size(), 1u);
    EXPECT_EQ(number_power_net_islands(gnd), c.islands);
    auto pin = [](const char* name) { return find_component_pin(find_component(name), "1"); };
    EXPECT_EQ(pin("LEFT")->subnet == pin("RIGHT")->subnet, c.left_right_joined);
    EXPECT_EQ(pin("LEFT")->subnet, pin("MORE")->subnet);
    if (!c.wiring.empty() && c.wiring.find("2500 700") != std::string::npos)
      EXPECT_EQ(pin("FAR")->subnet, pin("RIGHT")->subnet) << "the wire brings FAR to the piece it lies in";
  }
}

TEST(PourCopper, APlaneOnAPowerLayerIsNoPour) {
  loaded d(board("power", ""));
  ASSERT_NE(d.plane, nullptr);
  EXPECT_FALSE(is_pour(d.plane));
}

}  // namespace

// GND draws its plane over the whole of IN, a plane layer between TOP and
// BOT; LEFT and RIGHT are its through pins either side of x = 1000, where
// the case stands a column of WALL's pads (of SIG, or of no net).
std::string plane_layer_board(const std::string& wall_pins, const std::string& wall_pad,
                              const std::string& wall_net) {
  return R"((pcb sheet.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer IN (type power))
    (layer BOT (type signal))
    (boundary (rect pcb 0 0 2000 1000))
    (plane GND (polygon IN 0 0 0 2000 0 2000 1000 0 1000 0 0))
    (via via40)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component TH (place LEFT 500 500 front 0) (place RIGHT 1500 500 front 0))
    (component WALL (place W 1000 0 front 0))
  )
  (library
    (image TH (pin th 1 0 0))
    (image WALL )" + wall_pins + R"()
    (padstack th (shape (circle TOP 40)) (shape (circle IN 40)) (shape (circle BOT 40)) (attach off))
    (padstack surface (shape (circle TOP 40)) (attach off))
    (padstack wall (shape )" + wall_pad + R"() (attach off))
    (padstack via40 (shape (circle TOP 40)) (shape (circle IN 40)) (shape (circle BOT 40)) (attach off))
  )
  (network
    (net GND (pins LEFT-1 RIGHT-1))
    (net SIG )" + wall_net + R"()
  )
))";
}

// A column of pads 40 apart from y = 0 up, leaving out those from `gap_lo`
// to `gap_hi`, each of padstack `stack`.
std::string wall_column(const char* stack, int gap_lo = -1, int gap_hi = -1) {
  std::string pins;
  for (int i = 0, y = 0; y <= 1000; ++i, y += 40)
    if (y < gap_lo || y > gap_hi)
      pins += "(pin " + std::string(stack) + " " + std::to_string(i + 1) + " 0 " + std::to_string(y) + ")";
  return pins;
}

// Refilled around the pads that pass through its layer, a plane on a plane
// layer falls in two where they stand edge to edge across it: the pins on
// the piece that does not stand for the plane lose their way to it, and
// the breakup joins them to the plane's piece by a connection of their own.
TEST(PourCopper, APlaneLayerCutAcrossByThroughPadsFallsInPieces) {
  auto wide = [](int d) {
    const std::string n = std::to_string(d);
    return "(circle TOP " + n + ")) (shape (circle IN " + n + ")) (shape (circle BOT " + n + ")";
  };
  const std::string thru = wide(40);
  const struct {
    const char* what;
    std::string pins, pad, net;
    bool joined;
  } cases[] = {
      {"SIG's through pins stand edge to edge across the plane", wall_column("wall"), thru, "(pins W-1 W-13 W-26)",
       false},
      {"pins of no net cut it as well", wall_column("wall"), thru, "", false},
      {"a gap of 120 between two pins lets the plane through", wall_column("wall", 440, 560), thru, "", true},
      {"one pin left out: 24 between the pads leaves a neck of 8 past the gaps", wall_column("wall", 480, 480),
       wide(56), "", true},
      {"one pin left out: 14 between the pads is less than the two gaps of 8", wall_column("wall", 480, 480),
       wide(66), "", false},
      {"pads on TOP alone do not reach the plane layer", wall_column("wall"), "(circle TOP 40)", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    loaded d(plane_layer_board(c.pins, c.pad, c.net));
    ASSERT_NE(d.plane, nullptr);
    net_typ* gnd = find_net("GND");
    ASSERT_EQ(plane_layer_planes(gnd).size(), 1u);
    const pour_joins j = refill_pour_term(d.plane);
    ASSERT_TRUE(j.ok);
    const int left = d.group(j, "LEFT"), right = d.group(j, "RIGHT");
    EXPECT_GE(left, 0);
    EXPECT_GE(right, 0);
    EXPECT_EQ(left == right, c.joined);

    gnd->flags &= ~breakup_flags::kBrokenUp;
    breakup_power_net(gnd);
    const term_typ* l = find_component_pin(find_component("LEFT"), "1");
    const term_typ* r = find_component_pin(find_component("RIGHT"), "1");
    EXPECT_EQ(l->subnet == r->subnet, c.joined);
    const bool l_fed = (l->contact & power_contact::kPlaneConnected) != 0;
    const bool r_fed = (r->contact & power_contact::kPlaneConnected) != 0;
    EXPECT_EQ(l_fed && r_fed, c.joined) << "only the plane's own piece feeds its pins";
    EXPECT_TRUE(l_fed || r_fed);
    int joins = 0;
    for (const wire_typ* w = gnd->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->isOpenConnection() && w->termFrom() != w->termTo()) {
        ++joins;
        EXPECT_TRUE((w->termFrom() == l && w->termTo() == r) || (w->termFrom() == r && w->termTo() == l));
      }
    EXPECT_EQ(joins, c.joined ? 0 : 1);
  }
}
