// The shield values of a wire read from a small board: the shield type its
// rules give, the values resolved for it on a layer, its shield net, and
// which nets may carry shields.
#include <gtest/gtest.h>

#include <string>

#include "../reader/reader_fixture.h"
#include "rules_board.h"
#include "database/component.h"
#include "database/shapes/shape_chains.h"
#include "geometry/shape.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/rules.h"
#include "rules/compiled_rules.h"
#include "database/wire.h"
#include "database/rule_record.h"
#include "rules/shield_cells.h"
#include "rules/shield_rules.h"
#include "rules/shield_values.h"
#include "runtime/units.h"

namespace {

// A is shielded in tandem by G, B has shield values but no shield, P has
// no pins of its own beyond the board's two and shields nothing.
std::string network() {
  return "(net G (pins U3-1 U4-1))"
         "(net A (pins U1-1 U2-1) (rule (shield_min_length 40) (tandem_shield_depth -1))"
         " (circuit (shield on (type tandem) (use_net G))))"
         "(net B (pins U1-2 U2-2) (rule (shield_gap 6)))"
         "(net NOPINS)";
}

struct ShieldValues : ReaderTest {
  ::testing::AssertionResult load_board() {
    std::string out;
    if (load(rules_board("(rule (width 10) (clearance 1))", network()), &out) != -1)
      return ::testing::AssertionFailure() << out;
    output_capture quiet;
    cache_rule_info();
    return ::testing::AssertionSuccess();
  }
  void TearDown() override {
    rule_mask &= ~rule_mask_bits::kShielding;
    clear_shield_net_validity();
    ReaderTest::TearDown();
  }
  static net_typ* net(const char* name) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      if (std::string(n->name) == name) return n;
    return nullptr;
  }
};

TEST_F(ShieldValues, TheTypeComesFromTheLastRuleThatSetsOne) {
  ASSERT_TRUE(load_board());
  wire_typ* a = connection_of("A");
  wire_typ* b = connection_of("B");
  ASSERT_TRUE(a && b);
  rule_typ own;
  struct type_case {
    const char* name;
    wire_typ* wire;
    int own_shield;  // -1: no rule of the wire's own
    int kind;
    int type;
  } cases[] = {
      {"the net's tandem rule", a, -1, NoShield, 3},
      {"a wire rule without a type keeps the net's", a, 0, NoShield, 3},
      {"a wire rule switches shielding off", a, 1, NoShield, 1},
      {"a wire rule asks for coax", a, 4, InnerWire, 4},
      {"no shield rule", b, -1, NoShield, 1},
      {"a loop has no shields of its own", a, -1, ShieldLoop, 1},
      {"nor has a stub", a, -1, StubWire, 1},
  };
  for (const type_case& c : cases) {
    SCOPED_TRACE(c.name);
    own.shield = static_cast<uint8_t>(c.own_shield < 0 ? 0 : c.own_shield);
    c.wire->own_rule = c.own_shield < 0 ? nullptr : &own;
    c.wire->setShieldKind(c.kind);
    EXPECT_EQ(shield_type_of_wire(c.wire), c.type);
    c.wire->own_rule = nullptr;
    c.wire->setShieldKind(NoShield);
  }
}

TEST_F(ShieldValues, ValuesResolveFromTheNetAndTheWireWithTheirFallBacks) {
  ASSERT_TRUE(load_board());
  wire_typ* a = connection_of("A");
  wire_typ* b = connection_of("B");
  ASSERT_TRUE(a && b);
  // The net's own value, and the wire's over it.
  EXPECT_EQ(shield_min_length_of_wire(a, 1), 40);
  rule_typ own;
  own.shield_min_length = 25;
  a->own_rule = &own;
  EXPECT_EQ(shield_min_length_of_wire(a, 1), 25);
  a->own_rule = nullptr;
  // Unset everywhere: an eighth of an inch.
  EXPECT_EQ(shield_min_length_of_wire(b, 1), pseudo_inch / 8);
  // A negative depth means one layer; an unset overhang is the width.
  EXPECT_EQ(tandem_shield_depth_of_wire(a, 1), 1);
  EXPECT_EQ(tandem_shield_overhang_of_wire(b, 1), 10);
  EXPECT_EQ(tandem_shield_overhang_of_wire(b, 2), 12);
  // No interval: the loops are not cut into sections.
  EXPECT_LT(shield_tie_down_interval_of_wire(b, 1), 1);
}

// A class rule's values reach a wire straight after loading and after a
// rule command, before anything has compiled the rules again; the net's own
// rule and the wire's stay above it.
TEST_F(ShieldValues, TheClassRuleCountsBeforeTheRulesAreCompiledAgain) {
  std::string out;
  ASSERT_EQ(load(rules_board("(rule (width 10) (clearance 1))",
                             "(net A (pins U1-1 U2-1)) (net B (pins U1-2 U2-2) (rule (shield_min_separation 500)))"
                             "(class C A B (rule (shield_min_separation 300) (shield_min_length 70)))"),
                 &out),
            -1)
      << out;
  invalidate_rule_cache();
  wire_typ* a = connection_of("A");
  wire_typ* b = connection_of("B");
  ASSERT_TRUE(a && b);
  {
    output_capture quiet;
    EXPECT_EQ(shield_min_separation_of_wire(a, 1), 300);
  }
  EXPECT_EQ(shield_min_length_of_wire(a, 1), 70);
  EXPECT_EQ(shield_min_separation_of_wire(b, 1), 500);
  rule_typ own;
  own.shield_min_separation = 400;
  a->own_rule = &own;
  EXPECT_EQ(shield_min_separation_of_wire(a, 1), 400);
  a->own_rule = nullptr;
}

TEST_F(ShieldValues, TheShieldNetIsFoundOnlyWhileShieldingIsOn) {
  ASSERT_TRUE(load_board());
  wire_typ* a = connection_of("A");
  ASSERT_TRUE(a);
  net_typ* found = nullptr;
  rule_mask &= ~rule_mask_bits::kShielding;
  EXPECT_EQ(find_shield_net(a, &found), 0);
  EXPECT_EQ(found, nullptr);
  rule_mask |= rule_mask_bits::kShielding;
  EXPECT_EQ(find_shield_net(a, &found), 1);
  EXPECT_EQ(found, net("G"));
  EXPECT_EQ(find_shield_net(connection_of("B"), &found), 0);
}

TEST_F(ShieldValues, ANetWithoutPinsCarriesNoShield) {
  ASSERT_TRUE(load_board());
  ASSERT_TRUE(net("G") && net("NOPINS"));
  EXPECT_TRUE(is_valid_shield_net(net("G")));
  EXPECT_FALSE(is_valid_shield_net(net("NOPINS")));
}

// Stubs lead back to the inner wire through the loop at one of their ends,
// also through a further stub joined at a point of exactly two wires.
TEST_F(ShieldValues, AStubFindsTheInnerWireOfItsLoop) {
  ASSERT_TRUE(load_board());
  wire_typ* inner = connection_of("A");
  net_typ* g = net("G");
  ASSERT_TRUE(inner && g);
  term_typ* pin = find_component_pin(find_component("U3"), "1");
  ASSERT_TRUE(pin);
  auto point = [&](int32_t x) { return new_pseudo_term(x, 500, 1, g, 0); };
  term_typ* a = point(100);
  term_typ* b = point(900);
  term_typ* mid = point(100);
  term_typ* lone = point(2000);
  wire_typ* loop = add_wire(a, b, 10, 1, g, nullptr, nullptr, true);
  loop->setShieldKind(ShieldLoop);
  inner->setShieldKind(InnerWire);
  push_wire_link(&inner->shield_list, loop);
  push_wire_link(&loop->shield_list, inner);
  auto stub = [&](term_typ* from, term_typ* to) {
    wire_typ* w = add_wire(from, to, 10, 1, g, nullptr, nullptr, true);
    w->setShieldKind(StubWire);
    return w;
  };
  wire_typ* at_loop = stub(pin, a);
  wire_typ* first = stub(b, mid);
  wire_typ* second = stub(mid, pin);
  wire_typ* stray = stub(lone, pin);
  EXPECT_EQ(inner_wire_of_stub(at_loop), inner);
  EXPECT_EQ(inner_wire_of_stub(first), inner);
  EXPECT_EQ(inner_wire_of_stub(second), inner) << "through the point of two stubs";
  EXPECT_EQ(inner_wire_of_stub(stray), nullptr);
  EXPECT_EQ(inner_wire_of_stub(loop), nullptr) << "a loop is no stub";
  // The loop itself, found the same way, is what the stub's attempt asks.
  EXPECT_EQ(shield_loop_of_stub(at_loop), loop);
  EXPECT_EQ(shield_loop_of_stub(second), loop) << "through the point of two stubs";
  EXPECT_EQ(shield_loop_of_stub(stray), nullptr);
  EXPECT_TRUE(inner_wire_shielded_by_net(inner, g));
  EXPECT_FALSE(inner_wire_shielded_by_net(inner, net("B")));
  free_links(inner->shield_list);
  free_links(loop->shield_list);
  inner->shield_list = loop->shield_list = nullptr;
  inner->setShieldKind(NoShield);
}

}  // namespace

// A parallel-shielded wire's own shape keeps room for its shields: the
// shield width and gap over the shield net's clearance, so that the other
// nets' wires stay clear of the shields still to be laid.  Only an inner
// wire gets it, and only while the design adjusts shielded wires' rules.
TEST_F(ShieldValues, AnInnerWiresShapeRuleKeepsRoomForItsShields) {
  ASSERT_TRUE(load_board());
  wire_typ* a = connection_of("A");
  net_typ* g = net("G");
  ASSERT_TRUE(a && g);
  rule_typ own;
  own.shield = 2;
  own.shield_use_net = g;
  own.shield_gap = 6;
  own.shield_width = 4;
  a->own_rule = &own;
  shape_typ* s = create_path_shape(a, OBJ_WIRE, 0, 0, 100, 0, 10, 0, 1);
  ASSERT_TRUE(s);
  const int saved_mode = design_shielding_mode;
  struct room_case {
    const char* name;
    int mode;
    int kind;
    bool room;
  } cases[] = {
      {"an inner wire", 2, InnerWire, true},
      {"the design does not adjust shielded rules", 0, InnerWire, false},
      {"a loop keeps no room", 2, ShieldLoop, false},
  };
  for (const room_case& c : cases) {
    SCOPED_TRACE(c.name);
    design_shielding_mode = c.mode;
    a->setShieldKind(c.kind);
    const rule_typ* r = s->computeRules();
    // The board's clearance is 1: room is 4 + 6 + 1 beside the wire.
    const int32_t wire_gap = r ? r->clearance[RULE_WIRE][RULE_WIRE] : rule_typ::kUnset;
    if (c.room) {
      EXPECT_EQ(wire_gap, 11);
      EXPECT_EQ(r ? r->clearance[RULE_WIRE][RULE_VIA] : rule_typ::kUnset, 11);
    } else {
      EXPECT_NE(wire_gap, 11);
    }
  }
  design_shielding_mode = saved_mode;
  a->setShieldKind(NoShield);
  a->own_rule = nullptr;
  delete_shape(s);
}
