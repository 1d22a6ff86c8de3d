// Power nets and planes: which terminals reach a plane, the anchors of the
// power breakup, the pruning of surplus anchors and the split-plane list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "breakup_fixture.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/power.h"
#include "database/summary.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/power_sources.h"
#include "database/routing/islands.h"
#include "database/shapes/shape_chains.h"
#include "runtime/run_flags.h"
#include "support/capture.h"

namespace {

struct power : breakup_board {
  layer_typ* plane = nullptr;

  net_typ* power_net(const char* name) {
    net_typ* n = b.net(name);
    n->flags |= net_flags::kPowerNet;
    if (!plane) plane = add_plane_layer("PWR", 2);
    find_or_add_layer_net(plane, n);
    return n;
  }
  static void mark_planes(net_typ* n) {
    for (term_typ* t = n->first_term; t; t = t->pterm) power_term_on_plane(t);
  }
  // A supply net without any plane: a pin west, two wired pins at the
  // origin (the island that stands for the plane) and a pin east.
  struct planeless {
    net_typ* n;
    term_typ *west, *s1, *s2, *east;
  };
  planeless planeless_net() {
    planeless p{b.net("VSS"), nullptr, nullptr, nullptr, nullptr};
    p.n->flags |= net_flags::kPowerNet;
    p.west = smd_at(p.n, -30000, 0);
    p.s1 = smd_at(p.n, 0, 0);
    p.s2 = smd_at(p.n, 10000, 0);
    p.east = smd_at(p.n, 60000, 0);
    b.wire(p.n, p.s1, p.s2, 1, 10, {{0, 0}, {10000, 0}});
    return p;
  }
  static std::vector<wire_typ*> anchors(const net_typ* n) {
    std::vector<wire_typ*> out;
    for (wire_typ* w : live_wires(n))
      if (w->isUnrouted() && w->termFrom() == w->termTo()) out.push_back(w);
    return out;
  }
};

TEST_F(power, PlaneLayersDecideWhichTerminalsReachThePlane) {
  net_typ* n = power_net("VCC");
  term_typ* through = pin_at(n, 0, 0);
  term_typ* top = smd_at(n, 5000, 0);
  term_typ* blocked = pin_at(n, 9000, 0);
  blocked->contact |= power_contact::kNoPlane;
  EXPECT_TRUE(power_term_on_plane(through));
  EXPECT_EQ(through->plane_position, 1);
  EXPECT_FALSE(power_term_on_plane(top));  // layer 1 alone crosses no plane
  EXPECT_FALSE(power_term_on_plane(blocked));
  EXPECT_FALSE(blocked->contact & power_contact::kPlaneConnected);
  int lo = -1, hi = -1;
  EXPECT_EQ(power_term_plane_layers(n, through, &lo, &hi), 1);
  EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(1, 1));
  // A signal net never reaches a plane.
  net_typ* signal = b.net("sig");
  EXPECT_FALSE(power_term_on_plane(pin_at(signal, 0, 0)));
}

TEST_F(power, OffPlaneTerminalsGetOneAnchorEachNearTheirPlaneTerminal) {
  net_typ* n = power_net("VCC");
  term_typ* near_plane = pin_at(n, 20000, 0);
  term_typ* far_plane = pin_at(n, 90000, 0);
  term_typ* a = smd_at(n, 0, 0);
  term_typ* c = smd_at(n, 100000, 0);
  mark_planes(n);
  EXPECT_EQ(breakup_net(n, 0, false), 1);
  auto made = anchors(n);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(ends_at(n, a), 2);  // a loop counts both of its ends
  EXPECT_EQ(ends_at(n, c), 2);
  EXPECT_EQ(a->near(), near_plane);
  EXPECT_EQ(c->near(), far_plane);
  EXPECT_TRUE(n->flags & breakup_flags::kBrokenUp);
  // Breaking up again replaces the anchors, one each.
  n->flags &= ~breakup_flags::kBrokenUp;
  breakup_net(n, 0, false);
  EXPECT_EQ(anchors(n).size(), 2u);
  // An anchor already there is kept.
  n->flags &= ~breakup_flags::kBrokenUp;
  anchors(n).front()->setProtectedMark(true);
  breakup_net(n, 0, false);
  EXPECT_EQ(anchors(n).size(), 2u);
}

// Routing may leave pads joined to each other but not to the plane, their
// anchors gone: the pass end anchors them again, once.
TEST_F(power, ANetWhosePadsLostThePlaneIsAnchoredAgain) {
  net_typ* n = power_net("VCC");
  pin_at(n, 20000, 0);
  term_typ* a = smd_at(n, 0, 0);
  term_typ* c = smd_at(n, 5000, 0);
  mark_planes(n);
  breakup_net(n, 0, false);
  ASSERT_EQ(anchors(n).size(), 2u);
  EXPECT_EQ(reopen_split_nets(), 0) << "anchored pads count as on the plane";
  for (wire_typ* w : anchors(n)) delete_wire(w, true);
  b.wire(n, a, c, 1, 10, {{0, 0}, {5000, 0}});
  EXPECT_EQ(reopen_split_nets(), 1);
  EXPECT_EQ(anchors(n).size(), 1u) << "one anchor for the two joined pads";
  EXPECT_EQ(count_unrouted(), 1);
  EXPECT_EQ(reopen_split_nets(), 0);
}

TEST_F(power, AllOnThePlaneMeansNoAnchor) {
  net_typ* n = power_net("GND");
  for (int i = 0; i < 4; ++i) pin_at(n, 10000 * i, 0);
  mark_planes(n);
  breakup_net(n, 0, false);
  EXPECT_TRUE(live_wires(n).empty());
}

TEST_F(power, ViaAtThePinBecomesTheAnchorsOtherEnd) {
  net_typ* n = power_net("VCC");
  term_typ* pad = smd_at(n, 0, 0);
  term_typ* via = via_at(n, 0, 0);
  via->setFixedFlag(true);
  pin_at(n, 50000, 0);
  mark_planes(n);
  ASSERT_TRUE(via->contact & power_contact::kPlaneConnected);
  breakup_net(n, 0, false);
  const auto wires = live_wires(n);
  ASSERT_EQ(wires.size(), 1u);
  EXPECT_EQ(wires[0]->termFrom(), pad);
  EXPECT_EQ(wires[0]->termTo(), via);
  ASSERT_NE(wires[0]->shape, nullptr);  // a stub on layer 1
  EXPECT_EQ(wires[0]->layer, 1);
}

// A supply net without any plane: the island of its central pin stands for
// the plane, and each other island's anchor is linked to the nearest pin
// of that island, which the route passes head for.  Nearer pins of other
// islands are no goal.
TEST_F(power, WithoutAPlaneAnchorsLinkToTheNearestPinOfTheStandingIsland) {
  const auto [n, west, s1, s2, east] = planeless_net();
  term_typ* east_neighbour = smd_at(n, 56000, 3000);
  mark_planes(n);
  breakup_net(n, 0, false);
  std::vector<std::pair<term_typ*, const void*>> links;
  for (wire_typ* w : anchors(n)) links.emplace_back(w->termFrom(), w->termFrom()->near());
  std::sort(links.begin(), links.end());
  std::vector<std::pair<term_typ*, const void*>> want{{west, s1}, {east, s2}, {east_neighbour, s2}};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(links, want);
}

// The nearest terminal an anchor links to may be wiring that goes later:
// the pool hands its record to the next terminal made, so the terminal
// forgets it, and the next breakup links to the nearest of what is left.
TEST_F(power, ATerminalForgetsANearestTerminalThatWasDeleted) {
  const auto [n, west, s1, s2, east] = planeless_net();
  term_typ* v = via_at(n, 50000, 0);
  wire_typ* to_via = b.wire(n, s2, v, 1, 10, {{10000, 0}, {50000, 0}});
  mark_planes(n);
  breakup_net(n, 0, false);
  ASSERT_EQ(east->near(), v);
  ASSERT_EQ(west->near(), s1);
  remove_wire_and_orphans(to_via, 2);  // the via goes with its only wire
  EXPECT_EQ(east->near(), nullptr);
  EXPECT_EQ(west->near(), s1);
  n->flags &= ~breakup_flags::kBrokenUp;
  breakup_net(n, 0, false);
  EXPECT_EQ(east->near(), s2);
}

TEST_F(power, VerifyKeepsOneAnchorPerIsland) {
  net_typ* n = power_net("VCC");
  pin_at(n, 50000, 0);  // on the plane: island 1
  term_typ* a = smd_at(n, 0, 0);
  term_typ* c = smd_at(n, 3000, 0);
  b.wire(n, a, c, 1, 10, {{0, 0}, {3000, 0}});
  mark_planes(n);
  b.connection(n, a, a);
  b.connection(n, c, c);
  trace_output_on = true;
  output_capture cap;
  verify_power_loops(n);
  trace_output_on = false;
  EXPECT_EQ(anchors(n).size(), 1u);
  EXPECT_NE(cap.out().find("## verify and remove extra power loop"), std::string::npos);
}

TEST_F(power, SplitPlaneIsReportedOnceAndNotInIcMode) {
  for (bool ic : {false, true}) {
    SCOPED_TRACE(ic);
    ic_mode_flag = ic;
    net_typ* n = power_net(ic ? "ic" : "pcb");
    pin_at(n, 0, 0)->flags2 |= breakup_term::kReachesPlane;
    output_capture cap;
    split_power_planes();
    split_power_planes();
    ic_mode_flag = false;
    EXPECT_TRUE(n->flags & power_net_flags::kSplitPlane);
    const std::string said = cap.out() + cap.err();
    EXPECT_EQ(said, ic ? "" : "# Net pcb uses split power plane.\n");
    EXPECT_EQ(split_power_plane_count(), 1);
    EXPECT_EQ(split_power_plane_net(0), n);
    n->flags &= ~net_flags::kPowerNet;  // out of the next round's list
  }
}

// The terminal's second flag word is shared: a mark another subsystem keeps
// there (the copper of a wire above all, on every wire's terminal) must not
// read as reaching a plane, or any wired power net would count as split.
TEST_F(power, MarksOfOtherSubsystemsDoNotStandATerminalOnAPlane) {
  const std::pair<const char*, uint32_t> marks[] = {
      {"wire copper", term_flags2::kWireTerm},   {"via permitted", term_flags2::kViaPermitted},
      {"length member", term_flags2::kLengthMember}, {"guided", term_flags2::kGuided},
      {"port", term_flags2::kPort},
  };
  for (const auto& [what, mark] : marks) {
    net_typ* n = power_net(what);
    pin_at(n, 0, 0)->flags2 |= mark;
    std::string said;
    {
      output_capture cap;
      split_power_planes();
      said = cap.out() + cap.err();
    }
    EXPECT_FALSE(n->flags & power_net_flags::kSplitPlane) << what;
    EXPECT_EQ(said, "") << what;
  }
}

TEST_F(power, SplitPlaneRegionsDecideAndBoxesFitIntoThem) {
  net_typ* n = power_net("VCC");
  n->flags |= power_net_flags::kSplitPlane;
  shape_typ* region = create_rect_shape(nullptr, OBJ_NONE, 0, 0, 10000, 10000, 0, 0);
  add_power_region(n, region, 1);
  term_typ* inside = pin_at(n, 5000, 5000);
  term_typ* outside = pin_at(n, 20000, 5000);
  EXPECT_TRUE(power_term_on_plane(inside));
  EXPECT_FALSE(power_term_on_plane(outside));
  power_source_box box;
  box.xlo = 9000, box.ylo = 1000, box.xhi = 15000, box.yhi = 2000;
  box.x = 12000, box.y = 1500;
  EXPECT_TRUE(choose_power_source(&box, 100, inside));
  // The part of the box inside the region shrunk by twice the clearance.
  EXPECT_EQ(std::make_tuple(box.xlo, box.ylo, box.xhi, box.yhi), std::make_tuple(9000, 1000, 9800, 2000));
  EXPECT_EQ(box.cost, 0);
  EXPECT_EQ(point_box_distance(0, 0, 10, 10, 15, -3), 8);
}

}  // namespace
