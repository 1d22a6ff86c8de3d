// Wiring as read from a file, put together by its geometry: wires read
// without a net find the terminals their ends land on and take the net of
// the copper they touch, protected wiring that no net claims goes into
// "Orphan_net", the islands of a net whose copper touches are joined, and
// in the IC mode nets are taken from the copper itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "database/term.h"
#include "database/shapes/shape_chains.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "database/reader_state.h"
#include "geometry/shape.h"
#include "route/cleanup/net_extraction.h"
#include "route/cleanup/net_islands.h"
#include "route/cleanup/netless_wiring.h"
#include "route/bus_power/via_at_smd.h"
#include "runtime/layout_mode.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "undo/undo.h"
#include "undo/undo_stack.h"
#include "reader/reader_services.h"

namespace {

// R1 and R2 in a row; pads of 50 x 60 mil on TOP, pin 1 of each on A and
// pin 2 on B.  Pad centres: R1-1 (460, 500), R1-2 (540, 500), R2-1 (960,
// 500), R2-2 (1040, 500).
const char* kBoard = R"((pcb nl.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 1500 1200))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component R0805
      (place R1 500 500 front 0)
      (place R2 1000 500 front 0)
    )
  )
  (library
    (image R0805
      (pin smd_pad 1 -40 0)
      (pin smd_pad 2 40 0)
    )
    (padstack smd_pad (shape (rect TOP -25 -30 25 30)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net A (pins R1-1 R2-1))
    (net B (pins R1-2 R2-2))
  )
))";

using points = std::vector<std::pair<int32_t, int32_t>>;

class netless_wiring : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(kBoard, "kv_netless_"));
    init_undo_record_types();
    clear_undo_history();
    set_first_netless_wire(nullptr);
  }
  void TearDown() override {
    clear_undo_history();
    // The wires still of no net are found only through the list: freed here
    // with their zoned shapes, or a later test's search meets them and
    // follows them to terminals the builder has freed.
    std::vector<wire_typ*> left;
    for (wire_typ* w = first_netless_wire(); w; w = w->list_link)
      if (!w->net()) left.push_back(w);
    set_first_netless_wire(nullptr);
    for (wire_typ* w : left) {
      release_owned_shape(w, true);
      w->destroy();
    }
    fresh.reset();
  }

  // A netless wire of width 10 mil on TOP through the points (in mil), as
  // the reader leaves it: zoned, without terminals, on the netless list.
  static wire_typ* netless(const points& path, bool fixed = false) {
    shape_typ* head = nullptr;
    shape_typ** tail = &head;
    for (size_t i = 1; i < path.size(); ++i) {
      *tail = create_path_shape(nullptr, OBJ_WIRE, path[i - 1].first * 10, path[i - 1].second * 10,
                                path[i].first * 10, path[i].second * 10, 100, 0, 1);
      tail = &(*tail)->next;
    }
    wire_typ* w = add_wire(nullptr, nullptr, 100, 1, nullptr, head, nullptr, false);
    for (shape_typ* s = w->shape; s; s = s->next) zone_add_shape(s);
    if (fixed) w->setProtectedMark(true);
    w->list_link = first_netless_wire();
    set_first_netless_wire(w);
    return w;
  }
  // A connection without shapes from the terminal with its far end
  // missing, protected or not.
  static wire_typ* b_connection(net_typ* n, term_typ* from, term_typ* to, bool fixed) {
    wire_typ* w = add_wire(from, to, 100, 1, n, nullptr, nullptr, true);
    w->setProtectedMark(fixed);
    return w;
  }
  static term_typ* pin(const char* component, const char* name) {
    return find_component_pin(find_component(component), name);
  }
  // "R1-1", "XYZ@x,y" (mil) or "-" for a wire end.
  static std::string end(const term_typ* t) {
    if (!t) return "-";
    if (t->component()) return std::string(t->component()->name()) + "-" + t->name();
    return std::string(t->node() == XYZ ? "XYZ" : "T") + "@" + std::to_string(t->x / 10) + "," +
           std::to_string(t->y / 10);
  }
  static std::string state(const wire_typ* w) {
    return std::string(net_name(w->net())) + " " + end(w->from) + ">" + end(w->to);
  }
  // A netless wire from R1-1 up to (460, 300), given net A by the
  // assignment.
  static wire_typ* wire_of_a_from_pad() {
    wire_typ* w = netless({{460, 500}, {460, 300}});
    assign_netless_wires(true);
    return w;
  }
  static bool on_netless_list(const wire_typ* w) {
    for (const wire_typ* q = first_netless_wire(); q; q = q->list_link)
      if (q == w) return true;
    return false;
  }

  std::unique_ptr<design_builder> fresh;
};

TEST_F(netless_wiring, AWireTakesTheNetOfThePinItsEndsLandOn) {
  struct row {
    const char* name;
    points path;
    const char* state;  // net, from end, to end
  };
  const row rows[] = {
      {"from a pad centre to nowhere", {{460, 500}, {460, 300}}, "A R1-1>XYZ@460,300"},
      {"from nowhere to a pad centre", {{200, 300}, {540, 300}, {540, 500}}, "B XYZ@200,300>R1-2"},
      // Off the pad's centre the pad is found by its copper over the end.
      {"from off a pad's centre", {{970, 500}, {970, 800}}, "A R2-1>XYZ@970,800"},
      // Cut loose from the second net's pin, the far end becomes a junction
      // point of the first net, over the pad.
      {"between pins of two nets", {{460, 500}, {460, 300}, {1040, 300}, {1040, 500}}, "A R1-1>XYZ@1040,500"},
      // A slanted end finds no copper over it: its junction point, on the
      // pad, gives way to the pad once the rounds are done.
      {"slanted onto a pad off its centre", {{300, 300}, {470, 510}}, "A XYZ@300,300>R1-1"},
      {"touching nothing", {{200, 900}, {400, 900}}, " XYZ@200,900>XYZ@400,900"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    wire_typ* w = netless(r.path);
    assign_netless_wires(true);
    EXPECT_EQ(state(w), r.state);
    EXPECT_EQ(on_netless_list(w), w->net() == nullptr);
    if (w->net()) EXPECT_EQ(w->to->pnet, w->net());
    TearDown();
  }
}

TEST_F(netless_wiring, AChainOfNetlessWiresTakesTheNetWhicheverWireComesFirst) {
  for (bool pin_wire_first : {true, false}) {
    SCOPED_TRACE(pin_wire_first ? "the wire at the pin first" : "the far wire first");
    SetUp();
    // The list is taken newest first.
    wire_typ* far = nullptr;
    wire_typ* near = nullptr;
    if (pin_wire_first) far = netless({{460, 300}, {200, 300}}), near = netless({{460, 500}, {460, 300}});
    else near = netless({{460, 500}, {460, 300}}), far = netless({{460, 300}, {200, 300}});
    assign_netless_wires(true);
    EXPECT_EQ(state(near), "A R1-1>XYZ@460,300");
    EXPECT_EQ(state(far), "A XYZ@460,300>XYZ@200,300");
    EXPECT_EQ(near->to, far->from);
    EXPECT_EQ(first_netless_wire(), nullptr);
    TearDown();
  }
}

TEST_F(netless_wiring, ProtectedWiringNoNetClaimsGoesToTheOrphanNetReportedOnce) {
  wire_typ* loose = netless({{200, 900}, {400, 900}});
  wire_typ* fixed1 = netless({{200, 1000}, {400, 1000}}, true);
  wire_typ* fixed2 = netless({{200, 1100}, {400, 1100}}, true);
  wire_typ* claimed = netless({{460, 500}, {460, 300}}, true);
  output_capture capture;
  assign_netless_wires(true);
  claim_fixed_orphans();
  const std::string err = capture.err();
  EXPECT_EQ(state(claimed), "A R1-1>XYZ@460,300");
  net_typ* orphans = find_net("Orphan_net");
  ASSERT_NE(orphans, nullptr);
  EXPECT_TRUE(orphans->flags & net_flags::kSkip);
  EXPECT_EQ(fixed1->net(), orphans);
  EXPECT_EQ(fixed2->net(), orphans);
  EXPECT_EQ(loose->net(), nullptr);
  EXPECT_TRUE(on_netless_list(loose));
  const std::string report = "Unclaimed fixed wiring assigned to Net: Orphan_net";
  EXPECT_NE(err.find(report), std::string::npos) << err;
  EXPECT_EQ(err.find(report), err.rfind(report)) << err;
}

// Netless wiring that touches no net keeps its copper: wires meeting at an
// end share one special net, a lone wire gets another, and the list ends
// empty.
TEST_F(netless_wiring, UnclaimedWiresKeepTheirCopperInSpecialNets) {
  wire_typ* first = netless({{200, 900}, {400, 900}});
  wire_typ* second = netless({{400, 900}, {400, 1100}});
  wire_typ* lone = netless({{800, 1100}, {1000, 1100}});
  assign_netless_wires(true);
  claim_fixed_orphans();
  keep_unclaimed_wires();
  EXPECT_EQ(first_netless_wire(), nullptr);
  for (const wire_typ* w : {first, second, lone}) {
    ASSERT_NE(w->net(), nullptr);
    EXPECT_TRUE(w->net()->flags & net_flags::kSpecial) << net_name(w->net());
  }
  EXPECT_EQ(first->net(), second->net());
  EXPECT_NE(first->net(), lone->net());
  EXPECT_STRNE(net_name(first->net()), net_name(lone->net()));
}

TEST_F(netless_wiring, WiresOfANetReadWithoutEndsGetTerminalsThere) {
  for (bool end_option : {false, true}) {
    SCOPED_TRACE(end_option ? "with the end option" : "without the end option");
    SetUp();
    net_typ* a = find_net("A");
    const auto in_a = [&](const points& path) {
      wire_typ* w = netless(path);
      set_first_netless_wire(nullptr);
      irtu_ChangeWireNet(w, a);
      return w;
    };
    wire_typ* to_pad = in_a({{460, 300}, {460, 500}});
    // Off the pad's centre the end finds the pad only by its copper, which
    // the end option allows.
    wire_typ* off_centre = in_a({{970, 800}, {970, 500}});
    b_connection(a, pin("R1", "1"), nullptr, false);
    b_connection(a, pin("R1", "1"), nullptr, true);
    // The open connections left: "p" for a protected one.
    const auto open_ends = [&] {
      std::string out;
      for (const wire_typ* w = a->first_wire; w; w = w->next_in_net)
        if (w->state() != WIRE_DELETED && !w->shape && w->from == pin("R1", "1") && !w->to)
          out += w->fixed() ? "p" : "o";
      return out;
    };
    repair_wire_end_terms(a, end_option);
    EXPECT_EQ(state(to_pad), "A XYZ@460,300>R1-1");
    EXPECT_TRUE(to_pad->from->fixed());
    EXPECT_EQ(state(off_centre), end_option ? "A XYZ@970,800>R2-1" : "A XYZ@970,800>XYZ@970,500");
    EXPECT_EQ(open_ends(), "p");
    TearDown();
  }
}

TEST_F(netless_wiring, NetAtPointSeesWiresAndPadsOfNets) {
  ASSERT_EQ(state(wire_of_a_from_pad()), "A R1-1>XYZ@460,300");
  struct row {
    const char* name;
    int32_t x, y;
    const char* net;
  };
  const row rows[] = {
      {"on a pad", 1040, 500, "B"},
      {"on the wire", 460, 400, "A"},
      {"beside the wire", 470, 400, ""},
      {"on bare board", 800, 900, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* found = nullptr;
    EXPECT_EQ(net_at_point(r.x * 10, r.y * 10, 1, &found), *r.net != '\0');
    EXPECT_STREQ(net_name(found), r.net);
  }
}

// A via read without a net, as the reader leaves it: in a special net of
// its own, its shapes zoned.
term_typ* netless_via(int32_t x_mil, int32_t y_mil, bool fixed) {
  term_typ* v = make_terminal(VIA);
  v->init(x_mil * 10, y_mil * 10, 0, 0, 0.0);
  v->buildShapes(v->x, v->y, 0.0, find_padstack("via30"), false, 0, nullptr, false);
  v->setFixedFlag(fixed);
  attach_shapes_to_term(v, nullptr, create_sp_net(), OBJ_TERM);
  return v;
}

bool in_special_nets(const net_typ* net) {
  for (const net_typ* n = first_special_net(); n; n = n->next)
    if (n == net) return true;
  return false;
}

// A via takes the net of the terminal it sits on at once, and of a wire's
// copper only when more than objects are asked for; one on bare board stays
// netless unless it is fixed, when it ends in the orphan net.  A via that
// leaves its own special net leaves none behind.
TEST_F(netless_wiring, NetlessViasTakeTheNetOfWhatTheySitOn) {
  ASSERT_EQ(state(wire_of_a_from_pad()), "A R1-1>XYZ@460,300");
  struct row {
    const char* name;
    int32_t x, y;
    bool fixed;
    const char* objects_only;  // its net after claiming objects only
    const char* any_copper;    // after claiming any copper too
    const char* with_orphans;  // after the orphans are claimed
  };
  const row rows[] = {
      {"on a pad of B", 1040, 500, false, "B", "B", "B"},
      {"on a wire of A", 460, 400, false, "", "A", "A"},
      {"on bare board", 800, 900, false, "", "", ""},
      {"fixed on bare board", 800, 1000, true, "", "", "Orphan_net"},
  };
  std::vector<term_typ*> vias;
  std::vector<net_typ*> own;
  for (const row& r : rows) {
    vias.push_back(netless_via(r.x, r.y, r.fixed));
    own.push_back(vias.back()->pnet);
  }
  const auto net_of = [&](size_t i) {
    return in_special_nets(vias[i]->pnet) ? std::string() : std::string(net_name(vias[i]->pnet));
  };
  output_capture capture;
  EXPECT_FALSE(claim_netless_vias(true));
  for (size_t i = 0; i < vias.size(); ++i) EXPECT_EQ(net_of(i), rows[i].objects_only) << rows[i].name;
  EXPECT_FALSE(claim_netless_vias(false));
  for (size_t i = 0; i < vias.size(); ++i) EXPECT_EQ(net_of(i), rows[i].any_copper) << rows[i].name;
  claim_fixed_orphans();
  for (size_t i = 0; i < vias.size(); ++i) {
    EXPECT_EQ(net_of(i), rows[i].with_orphans) << rows[i].name;
    EXPECT_EQ(in_special_nets(own[i]), *rows[i].with_orphans == '\0') << rows[i].name;
  }
}

// A wire of A that leaves a via at (800, 800) and comes back onto its
// copper at (808, 805), both ends taken by the via, and a wire of the via
// that starts at that point.  In the IC mode the loop's far end becomes a
// junction point where the other wire meets it; elsewhere both stay.
TEST_F(netless_wiring, AWireLoopingBackOntoItsViaEndsOnAJunctionInTheICMode) {
  const struct {
    bool ic;
    const char* loop;
    const char* leaving;
  } cases[] = {
      {true, "A T@800,800>XYZ@808,805", "A XYZ@808,805>XYZ@1000,805"},
      {false, "A T@800,800>T@800,800", "A T@800,800>XYZ@1000,805"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ic ? "IC mode" : "PCB mode");
    SetUp();
    net_typ* a = find_net("A");
    term_typ* via = netless_via(800, 800, false);
    irtu_ChangeTermNet(via, a);
    wire_typ* loop = netless({{800, 800}, {800, 900}, {808, 900}, {808, 805}});
    wire_typ* leaving = netless({{808, 805}, {1000, 805}});
    set_first_netless_wire(nullptr);
    for (wire_typ* w : {loop, leaving}) irtu_ChangeWireNet(w, a);
    irtu_WireSetTermfrom(loop, via, true, true);
    irtu_WireSetTermto(loop, via, true, true);
    irtu_WireSetTermfrom(leaving, via, true, true);
    struct mode_guard {
      explicit mode_guard(bool ic) { ic_mode_flag = ic; }
      ~mode_guard() { ic_mode_flag = false; }
    } mode(c.ic);
    repair_wire_end_terms(a, false);
    EXPECT_EQ(state(loop), c.loop);
    EXPECT_EQ(state(leaving), c.leaving);
    TearDown();
  }
}

// Wires of net A, protected as read from a file, with junction points at
// their ends.
class net_islands : public netless_wiring {
 protected:
  wire_typ* in_a(const points& path) {
    wire_typ* w = netless(path, true);
    set_first_netless_wire(nullptr);
    irtu_ChangeWireNet(w, find_net("A"));
    repair_wire_end_terms(find_net("A"), false);
    return w;
  }
  // "x,y>x,y" (mil, or the pin) of each live wire of A with shapes, sorted.
  static std::string wires_of_a() {
    std::vector<std::string> out;
    for (const wire_typ* w = find_net("A")->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->shape)
        out.push_back(end(w->from).substr(end(w->from).find('@') + 1) + ">" + end(w->to).substr(end(w->to).find('@') + 1));
    std::sort(out.begin(), out.end());
    std::string text;
    for (const std::string& s : out) text += (text.empty() ? "" : " ") + s;
    return text;
  }
  // Live protected bridges without shapes in A, each as "a>b" (ends).
  static std::string bridges_of_a() {
    std::string text;
    for (const wire_typ* w = find_net("A")->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && !w->shape && w->fixed() && wire_bridged(w))
        text += (text.empty() ? "" : " ") + end(w->from) + ">" + end(w->to);
    return text;
  }
};

TEST_F(net_islands, CrossingWiresMeetAtANewJunction) {
  in_a({{300, 700}, {700, 700}});
  in_a({{500, 600}, {500, 800}});
  join_net_islands();
  EXPECT_EQ(wires_of_a(), "300,700>500,700 500,600>500,700 500,700>500,800 500,700>700,700");
}

TEST_F(net_islands, AHatchMeetsAtEveryCrossingOnce) {
  // A pour drawn as hatching: three wires each way, nine crossings.  Every
  // wire ends cut at each crossing, and no crossing gets two points.
  const std::vector<int32_t> xs{300, 400, 500, 600, 700}, ys{600, 640, 700, 760, 800};
  for (size_t i = 1; i + 1 < ys.size(); ++i) in_a({{xs.front(), ys[i]}, {xs.back(), ys[i]}});
  for (size_t i = 1; i + 1 < xs.size(); ++i) in_a({{xs[i], ys.front()}, {xs[i], ys.back()}});
  join_net_islands();
  std::vector<std::string> pieces;
  const auto at = [](int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); };
  for (size_t i = 1; i + 1 < ys.size(); ++i)
    for (size_t j = 0; j + 1 < xs.size(); ++j) pieces.push_back(at(xs[j], ys[i]) + ">" + at(xs[j + 1], ys[i]));
  for (size_t i = 1; i + 1 < xs.size(); ++i)
    for (size_t j = 0; j + 1 < ys.size(); ++j) pieces.push_back(at(xs[i], ys[j]) + ">" + at(xs[i], ys[j + 1]));
  std::sort(pieces.begin(), pieces.end());
  std::string want;
  for (const std::string& p : pieces) want += (want.empty() ? "" : " ") + p;
  EXPECT_EQ(wires_of_a(), want);
  int points = 0;
  for (const term_typ* t = find_net("A")->first_term; t; t = t->pterm)
    if (t->node() == XYZ && t->x > 3000 && t->x < 7000 && t->y > 6000 && t->y < 8000) ++points;
  EXPECT_EQ(points, 9);
}

TEST_F(net_islands, AJunctionPointOnAPadBecomesThePad) {
  // The wire ends off the pad's centre, at a junction point made there.
  wire_typ* w = in_a({{465, 300}, {465, 495}});
  ASSERT_EQ(state(w), "A XYZ@465,300>XYZ@465,495");
  join_net_islands();
  EXPECT_EQ(state(w), "A XYZ@465,300>R1-1");
  EXPECT_EQ(bridges_of_a(), "");
}

TEST_F(net_islands, AJunctionPointMovedOntoAnotherIsNotVisitedAgain) {
  // The later wire ends 3 mil beside the end of the first, whose point
  // lies on the later one's copper: that point moves onto the later
  // wire's point, and the terminals still to be looked at no longer hold it.
  wire_typ* first = in_a({{460, 300}, {460, 400}});
  wire_typ* later = in_a({{300, 403}, {460, 403}});
  join_net_islands();
  EXPECT_EQ(state(first), "A XYZ@460,300>XYZ@460,403");
  EXPECT_EQ(state(later), "A XYZ@300,403>XYZ@460,403");
}

TEST_F(net_islands, AWireOverAPadOfAnotherIslandIsSplitThere) {
  // Over R2-1 (960, 500), with both ends off the pad.
  in_a({{960, 300}, {960, 700}});
  join_net_islands();
  EXPECT_EQ(wires_of_a(), "960,300>R2-1 R2-1>960,700");
}

TEST_F(net_islands, TouchingViasAreBridgedAgainAfterTheBridgesAreDropped) {
  for (int32_t x : {800, 820}) {
    term_typ* v = fresh->via(find_net("A"), x * 10, 800 * 10, find_padstack("via30"));
    for (shape_typ* s = v->shape; s; s = s->next) zone_add_shape(s);
  }
  join_net_islands();
  EXPECT_EQ(bridges_of_a(), "T@800,800>T@820,800");
  drop_bridge_connections(false);
  EXPECT_EQ(bridges_of_a(), "");
  join_net_islands();
  EXPECT_EQ(bridges_of_a(), "T@800,800>T@820,800");
}

// A via standing on an SMD pad of its net, with no wire between them, is
// tied to the pad by a zero-length wire at the pad's point on the higher of
// the two low layers, tagged as such, where the net's via-in-pad rule lets
// it stand: the rule off ties nothing; on, only the via at the pad's centre
// (a through via off the centre is a conflict); with the thru bit the vias
// off the centre too; with the fit bit only the centred one again.  A via of
// A on a pad of B is tied to nothing, and a second call adds no tie.
TEST_F(net_islands, AViaOnAnSmdPadOfItsNetIsTiedToThePadWhereTheRuleLetsIt) {
  namespace bits = via_at_smd_bits;
  struct row {
    const char* name;
    uint8_t rule;
    std::vector<std::string> want;
  };
  const std::vector<row> rows{
      {"rule off", 0, {}},
      {"rule on", bits::kOn, {"R1-1>T@460,500"}},
      {"thru", bits::kOn | bits::kThru, {"R1-1>T@460,500", "R2-1>T@970,505"}},
      {"thru and fit", bits::kOn | bits::kThru | bits::kFit, {"R1-1>T@460,500"}},
  };
  const uint8_t kept = design_default_rule().via_at_smd;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    if (&r != &rows.front()) {
      TearDown();
      SetUp();
    }
    design_default_rule().via_at_smd = r.rule;
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{460, 500}, {970, 505}, {540, 500}}) {
      term_typ* v = fresh->via(find_net("A"), x * 10, y * 10, find_padstack("via30"));
      for (shape_typ* s = v->shape; s; s = s->next) zone_add_shape(s);
    }
    const auto ties = [] {
      std::vector<std::string> out;
      for (const wire_typ* w = find_net("A")->first_wire; w; w = w->next_in_net) {
        if (w->state() == WIRE_DELETED || !(w->attributes & wire_attr::kViaAtSmd)) continue;
        std::string text = end(w->from) + ">" + end(w->to);
        const shape_typ* s = w->shape;
        if (!s || s->next || s->xpt != w->from->x || s->ypt != w->from->y || s->xsize != s->xpt ||
            s->ysize != s->ypt || s->zlo != 1 || !s->zoned())
          text += " (not a stub at the pad)";
        out.push_back(text);
      }
      std::sort(out.begin(), out.end());
      return out;
    };
    EXPECT_EQ(via_at_smd_hook(find_net("A"), nullptr), static_cast<int>(r.want.size()));
    EXPECT_EQ(ties(), r.want);
    EXPECT_EQ(via_at_smd_hook(find_net("A"), nullptr), 0);
    EXPECT_EQ(ties(), r.want);
  }
  design_default_rule().via_at_smd = kept;
}

// Extraction runs in the IC mode only; the board is the same.
class net_extraction : public netless_wiring {
 protected:
  void SetUp() override {
    netless_wiring::SetUp();
    reset_net_extraction();
    ic_mode_flag = true;
  }
  void TearDown() override {
    ic_mode_flag = false;
    reset_net_extraction();
    netless_wiring::TearDown();
  }
  static int special_nets_named(const char* name) {
    int n = 0;
    for (const net_typ* s = first_special_net(); s; s = s->next) n += std::string(net_name(s)) == name;
    return n;
  }
};

TEST_F(net_extraction, TouchingNetlessWiresBecomeOneNumberedSpecialNet) {
  // The reader's own special nets hold some of the numbers already.
  std::vector<std::string> before;
  for (const net_typ* s = first_special_net(); s; s = s->next) before.push_back(net_name(s));
  const auto number = [](const net_typ* n) { return std::stoi(std::string(net_name(n)).substr(6)); };
  wire_typ* a = netless({{200, 900}, {400, 900}});
  wire_typ* b = netless({{400, 900}, {400, 1100}});
  extract_ic_nets();
  ASSERT_NE(a->net(), nullptr);
  EXPECT_EQ(a->net(), b->net());
  EXPECT_TRUE(a->net()->flags & net_flags::kSpecial);
  const std::string first = net_name(a->net());
  EXPECT_EQ(first.rfind("sp_net", 0), 0u) << first;
  EXPECT_EQ(std::count(before.begin(), before.end(), first), 0) << first;
  EXPECT_EQ(special_nets_named(first.c_str()), 1);
  // A later run counts on.
  set_first_netless_wire(nullptr);
  wire_typ* c = netless({{1200, 900}, {1300, 900}});
  extract_ic_nets();
  ASSERT_NE(c->net(), nullptr);
  EXPECT_GT(number(c->net()), number(a->net()));
  EXPECT_EQ(special_nets_named(net_name(c->net())), 1);
}

TEST_F(net_extraction, AWireOnPadsOfTwoNetsReportsTheShortAndStaysInTheFirst) {
  wire_typ* w = netless({{460, 500}, {540, 500}});
  output_capture capture;
  extract_ic_nets();
  const std::string err = capture.err();
  ASSERT_TRUE(w->net() == find_net("A") || w->net() == find_net("B"));
  // The overlap of the wire with the pad of the net it did not join.
  const std::string expected = w->net() == find_net("A")
                                   ? "Net A shorts to Net B at coord 515.0000 495.0000 545.0000 505.0000"
                                   : "Net B shorts to Net A at coord 455.0000 495.0000 485.0000 505.0000";
  EXPECT_NE(err.find(expected), std::string::npos) << err;
  EXPECT_EQ(err.find("shorts to"), err.rfind("shorts to")) << err;
}

TEST_F(net_extraction, OnlyFiftyShortsAreReported) {
  for (int i = 0; i < 51; ++i) netless({{460, 500}, {540, 500}});
  output_capture capture;
  extract_ic_nets();
  const std::string err = capture.err();
  int reports = 0;
  for (size_t p = err.find("shorts to"); p != std::string::npos; p = err.find("shorts to", p + 1)) ++reports;
  EXPECT_EQ(reports, 50);
}

}  // namespace
