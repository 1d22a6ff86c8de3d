// The check of a net's virtual pins on a board read as a user's design: a
// pin named without a place is placed among its neighbours, one standing
// on a via of its net becomes the via, and nothing moves while the rules
// wait to be compiled.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "checks/connection_order.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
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
                   (place J4 300 1600 front 0) (place J5 1500 1600 front 0)
                   (place J6 100 900 front 0) (place J7 100 1300 front 0) (place J8 1900 900 front 0)
                   (place J9 1900 1300 front 0))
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
    (net T (pins J6-1 J7-1 J8-1 J9-1)
      (fromto J6-1 (virtual_pin V3)) (fromto J7-1 (virtual_pin V3)) (fromto (virtual_pin V3) (virtual_pin V4))
      (fromto (virtual_pin V4) J8-1) (fromto (virtual_pin V4) J9-1))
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

}  // namespace
