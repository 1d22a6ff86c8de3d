// The check of a net's virtual pins on a board read as a user's design: a
// pin named without a place is placed among its neighbours, one standing
// on a via of its net becomes the via, and nothing moves while the rules
// wait to be compiled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "checks/connection_order.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/conn_limits.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/refresh.h"
#include "route/control/route_costs.h"
#include "route/control/virtual_corridor.h"
#include "route/fanout/escape_window.h"
#include "rules/routing_controls.h"
#include "rules/compiled_rules.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// A two-layer board of through pins (image PAD) and the via via30, its
// placement given, and its network and wiring sections.
std::string pad_board(const char* name, const char* placement, const char* rest) {
  return std::string("(pcb ") + name + R"(
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 2000 2000))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  )" + placement + R"(
  (library
    (image PAD (pin thru 1 0 0))
    (padstack thru (shape (circle TOP 50)) (shape (circle BOTTOM 50)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
)" + rest + "\n)\n";
}

const std::string kVirtualPins = pad_board("case.dsn",
    R"(  (placement
    (component PAD (place J1 300 300 front 0) (place J2 1500 300 front 0) (place J3 1500 1200 front 0)
                   (place J4 300 1600 front 0) (place J5 1500 1600 front 0)
                   (place J6 100 900 front 0) (place J7 100 1300 front 0) (place J8 1900 900 front 0)
                   (place J9 1900 1300 front 0))
  ))",
    R"(  (network
    (net N (pins J1-1 J2-1 J3-1)
      (fromto J1-1 (virtual_pin V1)) (fromto (virtual_pin V1) J2-1) (fromto (virtual_pin V1) J3-1))
    (net P (pins J4-1 J5-1)
      (fromto J4-1 (virtual_pin V2 (position 900 1600))) (fromto (virtual_pin V2) J5-1))
    (net T (pins J6-1 J7-1 J8-1 J9-1)
      (fromto J6-1 (virtual_pin V3)) (fromto J7-1 (virtual_pin V3)) (fromto (virtual_pin V3) (virtual_pin V4))
      (fromto (virtual_pin V4) J8-1) (fromto (virtual_pin V4) J9-1))
  )
  (wiring
    (wire (path TOP 10 300 1600 900 1600) (net P))
    (via via30 900 1600 (net P))
  ))");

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

// The repair of a net's virtual-pin tree runs where a route pass orders its
// connections.  A tee whose pins are all held by routed or unlocked wiring
// has nothing to re-chain: the mark goes.
TEST(VirtualPinTreeRepair, ATeeHeldByItsWiringLosesTheMarkWhenAPassOrdersConnections) {
  virtual_pin_board board;
  net_typ* n = find_net("N");
  // V1 is loose and meets three wires; its connections are left to the
  // breakup to choose, as for a pin the wiring section names.
  for (guide_typ* g = n->first_guides; g; g = g->next) g->flags |= guide_flags::kPending;
  ASSERT_NE(n->flags2 & net_flags::kVirtualPinTee, 0u);
  collect_penalty_nets();
  EXPECT_EQ(n->flags2 & net_flags::kVirtualPinTee, 0u);
}

// Two loose pins chained to each other, each between two pins, with every
// connection locked: both are tees, placed afresh around their pins when a
// pass orders the connections, unless the net is a member of a pair.
TEST(VirtualPinTreeRepair, LockedTeesArePlacedAfreshUnlessTheNetIsPaired) {
  struct tree_case {
    const char* name;
    bool paired;
    bool moved;
  };
  const tree_case cases[] = {{"loose tees", false, true}, {"pair member", true, false}};
  for (const tree_case& c : cases) {
    SCOPED_TRACE(c.name);
    virtual_pin_board board;
    net_typ* t = find_net("T");
    // The design's from-tos lock every connection at V3 and V4.
    for (wire_typ* w = t->first_wire; w; w = w->next_in_net)
      if (w->guide) ASSERT_TRUE(guide_is_locked(w->guide));
    // The rules stand, as when a route command starts its passes.
    cache_rule_info();
    term_typ* v3 = virtual_pin_board::virtual_pin("T", "V3");
    ASSERT_NE(v3, nullptr);
    // Left far from J6 and J7, as if settled there by an earlier placement.
    v3->x = 19000;
    v3->y = 19000;
    v3->ttype |= term_type::kSoft;
    t->flags2 |= net_flags::kVirtualPinTee;
    net_typ* other = find_net("N");
    net_typ* members[] = {t, other};
    dp_group_typ group;
    group.member_count = 2;
    group.members = members;
    if (c.paired) dp_register_group(&group);
    collect_penalty_nets();
    if (c.paired) dp_unregister_group(&group);
    const bool moved = v3->x != 19000 || v3->y != 19000;
    EXPECT_EQ(moved, c.moved);
    // A pair member is not looked at: its mark stays for the pair code.
    if (c.paired) EXPECT_NE(t->flags2 & net_flags::kVirtualPinTee, 0u);
    if (c.moved) {
      EXPECT_LT(v3->x, 19000);
      EXPECT_LT(v3->y, 19000);
    }
  }
}

// The guide of the net's first list between the virtual pin and the
// terminal standing at (x, y).
guide_typ* guide_to(const char* net, const term_typ* pin, int32_t x, int32_t y) {
  for (guide_typ* g = find_net(net)->first_guides; g; g = g->next) {
    const term_typ* other = g->from == pin ? g->to : g->to == pin ? g->from : nullptr;
    if (other && other->x == x && other->y == y) return g;
  }
  return nullptr;
}

uint32_t end_marks(const guide_typ* g) {
  return g->flags & (guide_flags::kChainPartner | guide_flags::kFixedPartner);
}

// The placement reads the marks of a loose pin's guides: one on to another
// loose pin leads along the chain (both marks); of the guides to settled
// places, the one farthest from their mean reaches the chain's free end
// (chain mark alone) and the others fixed partners (fixed mark alone) -
// unless the pin has one loose neighbour, when every settled one is fixed.
TEST(VirtualPinTreeRepair, GuidesAtLoosePinsAreMarkedForThePlacement) {
  constexpr uint32_t kChain = guide_flags::kChainPartner, kFixed = guide_flags::kFixedPartner;
  struct mark_case {
    const char* net;
    const char* pin;
    int32_t x, y;  // the guide's other end
    uint32_t marks;
  };
  const mark_case cases[] = {
      {"N", "V1", 3000, 3000, kChain},   // J1, farthest from the mean of J1, J2, J3
      {"N", "V1", 15000, 3000, kFixed},  // J2
      {"N", "V1", 15000, 12000, kFixed}, // J3
      {"T", "V3", 1000, 9000, kFixed},   // J6: V3 has the loose V4 beside it
      {"T", "V3", 1000, 13000, kFixed},  // J7
      {"T", "V4", 19000, 9000, kFixed},  // J8
      {"T", "V4", 19000, 13000, kFixed}, // J9
  };
  virtual_pin_board board;
  // Stale marks of an earlier pass go first.
  for (guide_typ* g = find_net("N")->first_guides; g; g = g->next) g->flags |= kChain | kFixed;
  classify_virtual_pin_guides(find_net("N"));
  classify_virtual_pin_guides(find_net("T"));
  for (const mark_case& c : cases) {
    SCOPED_TRACE(std::string(c.pin) + " to " + std::to_string(c.x) + "," + std::to_string(c.y));
    const term_typ* pin = virtual_pin_board::virtual_pin(c.net, c.pin);
    ASSERT_NE(pin, nullptr);
    ASSERT_FALSE(pin->isSoft());
    const guide_typ* g = guide_to(c.net, pin, c.x, c.y);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(end_marks(g), c.marks);
  }
  const guide_typ* between = find_guide(find_net("T"), virtual_pin_board::virtual_pin("T", "V3"),
                                        virtual_pin_board::virtual_pin("T", "V4"));
  ASSERT_NE(between, nullptr);
  EXPECT_EQ(end_marks(between), kChain | kFixed);
}

// After a settled pin of a locked tree moves off, the pass ordering turns
// the two tees into one chain between a pin beside each: the chain's ends
// are marked as chosen, so the next pass leaves the net alone, and the
// chain's last guide carries the tree bit.
TEST(VirtualPinTreeRepair, ATreeOfTeesIsRebuiltAsOneChainBetweenTwoPins) {
  virtual_pin_board board;
  net_typ* t = find_net("T");
  cache_rule_info();
  term_typ* v3 = virtual_pin_board::virtual_pin("T", "V3");
  term_typ* v4 = virtual_pin_board::virtual_pin("T", "V4");
  ASSERT_NE(v3, nullptr);
  ASSERT_NE(v4, nullptr);
  v3->x = 19000;
  v3->y = 19000;
  v3->ttype |= term_type::kSoft;
  t->flags2 |= net_flags::kVirtualPinTee;
  collect_penalty_nets();
  std::vector<const term_typ*> chosen;
  for (const term_typ* p = t->first_term; p; p = p->pterm)
    if (p->flags2 & term_flags2::kReoptimised) chosen.push_back(p);
  ASSERT_EQ(chosen.size(), 4u);
  int left = 0, right = 0, loose = 0;
  for (const term_typ* p : chosen) {
    if (p->isVirtualMember()) ++loose;
    else if (p->x == 1000) ++left;
    else if (p->x == 19000) ++right;
  }
  EXPECT_EQ(loose, 2);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
  int tree_guides = 0;
  for (const guide_typ* g = t->first_guides; g; g = g->next) tree_guides += (g->flags & guide_flags::kTreeGuide) != 0;
  EXPECT_EQ(tree_guides, 1);
  const guide_typ* between = find_guide(t, v3, v4);
  ASSERT_NE(between, nullptr);
  EXPECT_EQ(end_marks(between), guide_flags::kChainPartner | guide_flags::kFixedPartner);
  // Both pins carry their place along the chain, one each, and the chain's
  // guide as group link; with no via or junction beside them, no stub limit.
  const guide_typ* tree = nullptr;
  for (guide_typ* g = t->first_guides; g; g = g->next)
    if (g->flags & guide_flags::kTreeGuide) tree = g;
  std::vector<int32_t> positions;
  for (const term_typ* p : {v3, v4}) {
    positions.push_back(virtual_pin_order(p));
    EXPECT_EQ(virtual_pin_group_link(p), tree);
    EXPECT_EQ(virtual_pin_stub_limit(p), -1);
  }
  std::sort(positions.begin(), positions.end());
  EXPECT_EQ(positions, (std::vector<int32_t>{1, 2}));
  // Repaired once: the next pass moves nothing.
  const int32_t x3 = v3->x, y3 = v3->y, x4 = v4->x, y4 = v4->y;
  collect_penalty_nets();
  EXPECT_EQ(v3->x, x3);
  EXPECT_EQ(v3->y, y3);
  EXPECT_EQ(v4->x, x4);
  EXPECT_EQ(v4->y, y4);
}

// Net T of the board above with a via of its own below J6, escaped from
// J6 by a fanout wire.
const std::string kTreeWithVia = pad_board("via.dsn",
    R"(  (placement
    (component PAD (place J6 100 900 front 0) (place J7 100 1300 front 0) (place J8 1900 900 front 0)
                   (place J9 1900 1300 front 0))
  ))",
    R"(  (network
    (net T (pins J6-1 J7-1 J8-1 J9-1)
      (fromto J6-1 (virtual_pin V3)) (fromto J7-1 (virtual_pin V3)) (fromto (virtual_pin V3) (virtual_pin V4))
      (fromto (virtual_pin V4) J8-1) (fromto (virtual_pin V4) J9-1))
  )
  (wiring
    (wire (path TOP 10 100 900 100 600) (net T) (attr fanout))
    (via via30 100 600 (net T) (attr fanout))
  ))");

// A pin of a rebuilt chain joined by a guide to a via of its net may leave
// a stub toward it no longer than that guide's maximum length; a fanout
// via has already spent the way to its pin (300 mil from J6 here).
TEST(VirtualPinTreeRepair, AChainPinsStubLimitTowardAViaIsItsGuidesLengthLessTheViasEscape) {
  struct stub_case {
    const char* name;
    int32_t most;  // the guide's maximum length, 0 for none
    bool fanout;   // the wire from J6 to the via is an escape
    int32_t limit;
  };
  const stub_case cases[] = {
      {"escape via", 10000, true, 7000},
      {"plain via", 10000, false, 10000},
      {"escape longer than the limit", 2000, true, 0},
      {"no length rule", 0, true, -1},
  };
  for (const stub_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(kTreeWithVia, "kv_virtual_stub_"));
    net_typ* t = find_net("T");
    term_typ* via = nullptr;
    for (term_typ* q = t->first_term; q; q = q->pterm)
      if (q->isVia()) via = q;
    ASSERT_NE(via, nullptr);
    for (wire_typ* w = t->first_wire; w; w = w->next_in_net)
      if (w->shape && !c.fanout) w->attributes &= static_cast<uint16_t>(~wire_attr::kFanout);
    term_typ* v3 = virtual_pin_board::virtual_pin("T", "V3");
    term_typ* v4 = virtual_pin_board::virtual_pin("T", "V4");
    ASSERT_NE(v3, nullptr);
    ASSERT_NE(v4, nullptr);
    guide_typ* to_via = add_guide(t, v3, via);
    if (c.most > 0) set_conn_length_limits(to_via, c.most, INT32_MIN, true);
    rebuild_virtual_pin_chain({v3});
    ASSERT_GT(virtual_pin_order(v3), 0);
    EXPECT_EQ(virtual_pin_stub_limit(v3), c.limit);
    // V4 has no via beside it.
    EXPECT_EQ(virtual_pin_stub_limit(v4), -1);
    clear_conn_length_limits();
    reset_compiled_rules();
  }
}

// A chain of three loose pins between J1 and J2 whose connections the
// design draws out of order: J1, V1, V3, V2, J2.
const std::string kChainOutOfOrder = pad_board("chain.dsn",
    R"(  (placement
    (component PAD (place J1 100 1000 front 0) (place J2 1900 1000 front 0))
  ))",
    R"(  (network
    (net C (pins J1-1 J2-1)
      (fromto J1-1 (virtual_pin V1 (position 600 1000))) (fromto (virtual_pin V1) (virtual_pin V3 (position 1400 1000)))
      (fromto (virtual_pin V3) (virtual_pin V2 (position 1000 1000))) (fromto (virtual_pin V2) J2-1))
  ))");

// The chain's places as a rebuild numbers them: V1, V2, V3, its guide the
// one that reaches J2.
struct numbered_chain {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  net_typ* net = nullptr;
  term_typ *j1 = nullptr, *j2 = nullptr, *v1 = nullptr, *v2 = nullptr, *v3 = nullptr;
  numbered_chain() {
    std::filesystem::remove_all(load_design_text(kChainOutOfOrder, "kv_virtual_chain_"));
    net = find_net("C");
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      if (t->isVirtualMember() && t->pname) {
        const std::string name = t->pname;
        (name == "V1" ? v1 : name == "V2" ? v2 : v3) = t;
      } else if (!t->isVirtualMember()) {
        (t->x < 10000 ? j1 : j2) = t;
      }
    }
    guide_typ* chain = find_guide(net, v2, j2);
    int32_t place = 0;
    for (term_typ* p : {v1, v2, v3}) {
      set_virtual_pin_order(p, ++place);
      set_virtual_pin_group_link(p, chain);
    }
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) w->attempt_history |= wire_attempt_bits::kVirtualLink;
  }
  ~numbered_chain() { reset_compiled_rules(); }
  bool joined(const term_typ* a, const term_typ* b) const {
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && ((w->from == a && w->to == b) || (w->from == b && w->to == a))) return true;
    return false;
  }
  wire_typ* between(const term_typ* a, const term_typ* b) const {
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if ((w->from == a && w->to == b) || (w->from == b && w->to == a)) return w;
    return nullptr;
  }
};

// A failed attempt between two of the chain's points re-links the chain by
// the places its pins were given, whatever way the connections ran before:
// the connections that made no step of the chain are moved onto the steps
// it lacks, guides with them.
TEST(VirtualChainRelink, AFailedLinkPutsTheChainBackInTheOrderOfItsPlaces) {
  numbered_chain c;
  ASSERT_TRUE(c.v1 && c.v2 && c.v3 && c.j1 && c.j2);
  ASSERT_TRUE(c.joined(c.v1, c.v3));
  ASSERT_FALSE(c.joined(c.v1, c.v2));
  wire_typ* failed = c.between(c.v1, c.v3);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(relink_virtual_chain(failed, c.v1, c.v3), c.v1);
  EXPECT_TRUE(c.joined(c.j1, c.v1));
  EXPECT_TRUE(c.joined(c.v1, c.v2));
  EXPECT_TRUE(c.joined(c.v2, c.v3));
  EXPECT_TRUE(c.joined(c.v3, c.j2));
  EXPECT_FALSE(c.joined(c.v1, c.v3));
  EXPECT_FALSE(c.joined(c.v2, c.j2));
  EXPECT_NE(find_guide(c.net, c.v1, c.v2), nullptr);
  EXPECT_NE(find_guide(c.net, c.v3, c.j2), nullptr);
  EXPECT_EQ(failed->attempt_history & wire_attempt_bits::kVirtualLink, 0);
  // In order already: nothing moves.
  std::vector<std::pair<term_typ*, term_typ*>> ends;
  for (const wire_typ* w = c.net->first_wire; w; w = w->next_in_net) ends.emplace_back(w->from, w->to);
  relink_virtual_chain(c.between(c.v1, c.v2), c.v1, c.v2);
  std::vector<std::pair<term_typ*, term_typ*>> after;
  for (const wire_typ* w = c.net->first_wire; w; w = w->next_in_net) after.emplace_back(w->from, w->to);
  EXPECT_EQ(after, ends);
}

// Pins on no chain, or a connection with a real end, are left as they are.
TEST(VirtualChainRelink, OnlyALinkBetweenTwoPinsOfAChainIsRelinked) {
  numbered_chain c;
  ASSERT_TRUE(c.v1 && c.v2 && c.v3 && c.j1 && c.j2);
  EXPECT_EQ(relink_virtual_chain(c.between(c.j1, c.v1), c.j1, c.v1), nullptr);
  for (term_typ* p : {c.v1, c.v2, c.v3}) set_virtual_pin_group_link(p, nullptr);
  EXPECT_EQ(relink_virtual_chain(c.between(c.v1, c.v3), c.v1, c.v3), nullptr);
  EXPECT_TRUE(c.joined(c.v1, c.v3));
}

// The corridor of a link passes the chain's points that lie between its
// ends by their places, from the link's from end; an end off the chain
// stands before its first point, the chain's far end after its last.
TEST(VirtualCorridor, PassesThePointsBetweenTheEndsInTheirPlaces) {
  numbered_chain c;
  ASSERT_TRUE(c.v1 && c.v2 && c.v3 && c.j1 && c.j2);
  struct corridor_case {
    const char* name;
    const term_typ* from;
    const term_typ* to;
    std::vector<const term_typ*> points;
  };
  const corridor_case cases[] = {
      {"neighbours", c.v1, c.v2, {}},
      {"one between", c.v1, c.v3, {c.v2}},
      {"turned round", c.v3, c.v1, {c.v2}},
      {"to the far end", c.v1, c.j2, {c.v2, c.v3}},
      {"from the near end", c.j1, c.v3, {c.v1, c.v2}},
      {"both ends off the chain", c.j1, c.j2, {}},
  };
  for (const corridor_case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<term_typ*> got = virtual_corridor_points(k.from, k.to);
    EXPECT_EQ(std::vector<const term_typ*>(got.begin(), got.end()), k.points);
  }
}

// For its attempt a link of the chain has the corridor as its global path:
// boxes from its from end through the points between, in their places, to
// its to end; the net's other virtual pins are kept out of, and a via costs
// a fifth unless the pass forbids vias.  All of it goes with the attempt.
TEST(VirtualCorridor, ALinkIsSearchedInItsCorridorForTheAttemptOnly) {
  numbered_chain c;
  ASSERT_TRUE(c.v1 && c.v2 && c.v3 && c.j1 && c.j2);
  cache_rule_info();
  wire_typ* link = c.between(c.v1, c.v3);
  ASSERT_NE(link, nullptr);
  struct cost_case {
    const char* name;
    int32_t via, during;
  };
  const cost_case cases[] = {{"vias allowed", 50, 10}, {"vias forbidden", kForbidCost, kForbidCost}};
  const route_cost_table kept = route_costs;
  for (const cost_case& k : cases) {
    SCOPED_TRACE(k.name);
    route_costs.via = k.via;
    {
      virtual_corridor_scope corridor(link, c.v1, c.v3);
      ASSERT_TRUE(corridor.active());
      EXPECT_EQ(route_costs.via, k.during);
      // From V1 by way of V2, the point between, to V3: three boxes joined
      // by two gap boxes, the middle one on V2.
      std::vector<const gpath_typ*> boxes;
      for (const gpath_typ* g = link->gpaths; g; g = g->nextGPath()) boxes.push_back(g);
      ASSERT_EQ(boxes.size(), 5u);
      EXPECT_TRUE(boxes[2]->xlo <= c.v2->x && c.v2->x <= boxes[2]->xhi);
      EXPECT_TRUE(boxes[0]->xlo <= c.v1->x && c.v1->x <= boxes[0]->xhi);
      EXPECT_TRUE(boxes[4]->xlo <= c.v3->x && c.v3->x <= boxes[4]->xhi);
      // V2 lies on the way: nothing is kept out.
      EXPECT_EQ(keep_out_count(), 0);
    }
    EXPECT_EQ(route_costs.via, k.via);
    EXPECT_EQ(link->gpaths, nullptr);
  }
  // Between neighbours V1 and V2 the search keeps off V3.
  {
    virtual_corridor_scope corridor(link, c.v1, c.v2);
    EXPECT_EQ(keep_out_count(), 1);
    corridor.lift_keep_outs();
    EXPECT_EQ(keep_out_count(), 0);
  }
  // A connection that is no virtual link, or one with a real end, has none.
  {
    virtual_corridor_scope corridor(c.between(c.j1, c.v1), c.j1, c.v1);
    EXPECT_FALSE(corridor.active());
  }
  link->attempt_history &= static_cast<uint8_t>(~wire_attempt_bits::kVirtualLink);
  {
    virtual_corridor_scope corridor(link, c.v1, c.v3);
    EXPECT_FALSE(corridor.active());
    EXPECT_EQ(link->gpaths, nullptr);
  }
  route_costs = kept;
}

// The chain's three points would become vias: a design limit of fewer total
// vias is told (in the trace) when a link's corridor is built.
TEST(VirtualCorridor, ATotalViaLimitBelowTheChainsPointsIsTold) {
  numbered_chain c;
  ASSERT_TRUE(c.v1 && c.v3);
  cache_rule_info();
  struct limit_case {
    const char* name;
    int16_t limit;
    bool told;
  };
  const limit_case cases[] = {{"no limit", -1, false}, {"room for all", 3, false}, {"too few", 2, true}};
  const int16_t kept = design_default_rule().max_total_vias;
  for (const limit_case& k : cases) {
    SCOPED_TRACE(k.name);
    design_default_rule().max_total_vias = k.limit;
    trace_output_on = true;
    output_capture cap;
    { virtual_corridor_scope corridor(c.between(c.v1, c.v3), c.v1, c.v3); }
    trace_output_on = false;
    const bool told = cap.out().find("## C Max Total Vias prevents Virtual XYZ to VIA conversion") != std::string::npos;
    EXPECT_EQ(told, k.told);
  }
  design_default_rule().max_total_vias = kept;
}

// V1 stands on the via at the end of J1's wire; V2 is still to be placed,
// between V1 and J2, where the wires to J3 and J4 meet.
std::string taken_over_board(const char* wiring) {
  return pad_board("take.dsn",
                   R"(  (placement
    (component PAD (place J1 300 1000 front 0) (place J2 1300 1000 front 0) (place J3 1300 1600 front 0)
                   (place J4 1300 400 front 0))
  ))",
                   (std::string(R"(  (network
    (net N (pins J1-1 J2-1 J3-1 J4-1)
      (fromto J1-1 (virtual_pin V1 (position 700 1000))) (fromto (virtual_pin V1) (virtual_pin V2 (position 1000 1400)))
      (fromto (virtual_pin V2) J2-1) (fromto J2-1 J3-1) (fromto J2-1 J4-1))
  )
  (wiring
    (wire (path TOP 10 300 1000 700 1000) (net N))
    (via via30 700 1000 (net N))
)") + wiring + "\n  )")
                       .c_str());
}

// The link from a virtual pin placed on a via to one still to be placed
// needs no wiring when the point's unrouted links lead to a pin or via of
// more than two wires that the via's copper already reaches: that terminal
// takes the point's place.  A pin keeps its own name.
TEST(VirtualPinStep, AWiredTerminalOfMoreThanTwoWiresTakesTheUnplacedPointsPlace) {
  struct step_case {
    const char* name;
    const char* wiring;
    bool settled;
  };
  const char* to_j2 = "    (wire (path TOP 10 700 1000 1300 1000) (net N))\n";
  const char* to_j3 = "    (wire (path TOP 10 1300 1000 1300 1600) (net N))\n";
  const char* to_j4 = "    (wire (path TOP 10 1300 1000 1300 400) (net N))\n";
  const std::string all = std::string(to_j2) + to_j3 + to_j4;
  const std::string two = std::string(to_j2) + to_j3;
  const std::string apart = std::string(to_j3) + to_j4;
  const step_case cases[] = {
      {"J2 meets three wires and the via's copper", all.c_str(), true},
      {"J2 meets two wires", two.c_str(), false},
      {"J2 not reached from the via", apart.c_str(), false},
  };
  for (const step_case& k : cases) {
    SCOPED_TRACE(k.name);
    design_builder fresh(0);
    std::filesystem::remove_all(load_design_text(taken_over_board(k.wiring), "kv_virtual_step_"));
    net_typ* net = find_net("N");
    term_typ *v1 = nullptr, *v2 = nullptr, *j2 = nullptr;
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      const std::string name = t->pname ? t->pname : "";
      if (t->isVirtualMember()) (name == "V1" ? v1 : v2) = t;
      else if (t->x == 13000 && t->y == 10000) j2 = t;
    }
    ASSERT_TRUE(v1 && v2 && j2);
    ASSERT_TRUE(v1->isVia());
    ASSERT_EQ(v2->node(), XYZ);
    wire_typ *link = nullptr, *to_pin = nullptr;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if ((w->from == v1 && w->to == v2) || (w->from == v2 && w->to == v1)) link = w;
      if ((w->from == v2 && w->to == j2) || (w->from == j2 && w->to == v2)) to_pin = w;
    }
    ASSERT_TRUE(link && to_pin);
    // The point's other link starts at a pin, no virtual pin placed on copper.
    EXPECT_FALSE(virtual_pin_step(to_pin, to_pin->from, to_pin->to, nullptr));
    std::vector<wire_typ*> looped;
    EXPECT_EQ(virtual_pin_step(link, link->from, link->to, &looped), k.settled);
    int named_v2 = 0;
    for (const term_typ* t = net->first_term; t; t = t->pterm) named_v2 += t->pname && std::string(t->pname) == "V2";
    EXPECT_EQ(named_v2, k.settled ? 0 : 1);
    EXPECT_FALSE(j2->isVirtualMember());
    // Settled, the link joins the via and J2, and the point's link to J2,
    // which now joins J2 to itself, is handed back to be taken away.
    if (k.settled) {
      EXPECT_TRUE((link->from == v1 && link->to == j2) || (link->from == j2 && link->to == v1));
      EXPECT_EQ(looped, std::vector<wire_typ*>{to_pin});
      EXPECT_TRUE(to_pin->from == j2 && to_pin->to == j2);
    } else {
      EXPECT_TRUE(looped.empty());
    }
    reset_compiled_rules();
  }
}

}  // namespace
