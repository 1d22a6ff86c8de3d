// The separations shielding asks for, read from a small board: two inner
// wires sharing a shield wire or keeping one each, the room an inner wire
// keeps from its own shield net and from other nets, and the clearance a
// deferred shield keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../reader/reader_fixture.h"
#include "rules_board.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/shapes/shape_chains.h"
#include "database/term_create.h"
#include "database/net.h"
#include "database/wire.h"
#include "rules/rule_lookups.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "rules/compiled_rules.h"
#include "rules/layer_rules.h"
#include "database/routing/router_state.h"
#include "rules/shield_cells.h"
#include "rules/shield_room.h"
#include "rules/shield_rules.h"
#include "runtime/assertions.h"

namespace {

// A and B are shielded by G1 (B by G2 in the second network) with unequal
// gaps and widths, so a sum that takes the wrong side's value, or a
// smaller of two where the larger is meant, shows.  T asks for a tandem
// shield, which does not count here.  G1 keeps 7 from wires (3 from vias), G2 only 4.
std::string network(const char* b_shield) {
  return std::string(
             "(net G1 (pins U3-1 U4-1) (rule (clearance 7 (type wire_wire)) (clearance 3 (type wire_via))))"
             "(net G2 (pins U3-2 U4-2) (rule (clearance 4 (type wire_wire))))"
             "(net O (pins U3-3 U4-3) (rule (clearance 3 (type wire_wire)) (clearance 2 (type wire_via))))"
             "(net A (pins U1-1 U2-1) (rule (shield_gap 5) (shield_width 8))"
             " (circuit (shield on (type parallel) (use_net G1))))"
             "(net B (pins U1-2 U2-2) (rule (shield_gap 6) (shield_width 10))"
             " (circuit (shield on (type coax) (use_net ") +
         b_shield +
         "))))"
         "(net T (pins U1-3 U2-3) (rule (shield_gap 6) (shield_width 10))"
         " (circuit (shield on (type tandem) (use_net G1))))";
}

const char* const kPins = "(pin p 1 0 0) (pin p 2 500 0) (pin p 3 0 300)";

struct ShieldRules : ReaderTest {
  ::testing::AssertionResult load_board(const char* b_shield) {
    std::string out;
    if (load(rules_board("(rule (width 10) (clearance 1))", network(b_shield), kPins), &out) != -1)
      return ::testing::AssertionFailure() << out;
    output_capture quiet;
    cache_rule_info();
    // The shield gaps and widths count only where shielding rules are
    // present.
    rule_mask |= rule_mask_bits::kShielding;
    for (const char* name : {"A", "B", "T"})
      if (wire_typ* w = connection_of(name)) w->setShieldKind(InnerWire);
    return ::testing::AssertionSuccess();
  }
  void TearDown() override {
    rule_mask &= ~rule_mask_bits::kShielding;
    shield_routing = shield_routing_state{};
    route_attempt.shield_attempt = false;
    interactive_edit_in_progress = false;
    ReaderTest::TearDown();
  }
};

TEST_F(ShieldRules, InnerWiresOfOneShieldNetShareTheirShieldWire) {
  ASSERT_TRUE(load_board("G1"));
  wire_typ* a = connection_of("A");
  wire_typ* b = connection_of("B");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(shield_gap_for_wire(a, 1), 5);
  ASSERT_EQ(shield_width_for_wire(b, 1), 10);
  // One shield wire between them: the gaps of both and the wider width.
  EXPECT_EQ(inner_wire_separation(a, b, 1), 5 + 10 + 6);
  EXPECT_EQ(inner_wire_separation(b, a, 1), 5 + 10 + 6);
}

TEST_F(ShieldRules, InnerWiresOfTwoShieldNetsKeepAShieldWireEach) {
  ASSERT_TRUE(load_board("G2"));
  wire_typ* a = connection_of("A");
  wire_typ* b = connection_of("B");
  ASSERT_TRUE(a && b);
  // A shield wire each, kept apart by the larger of the shield nets' own
  // wire clearances.
  EXPECT_EQ(shield_net_clearance(find_net("G1"), find_net("G2"), 1), 7);
  EXPECT_EQ(shield_net_clearance(find_net("G2"), find_net("G1"), 1), 7);
  EXPECT_EQ(inner_wire_separation(a, b, 1), 7 + 8 + 5 + 10 + 6);
}

TEST_F(ShieldRules, OnlyParallelAndCoaxCountAndOnlyInnerWiresAreAsked) {
  ASSERT_TRUE(load_board("G1"));
  wire_typ* a = connection_of("A");
  wire_typ* t = connection_of("T");
  wire_typ* g = connection_of("G1");
  ASSERT_TRUE(a && t && g);
  ASSERT_EQ(wire_shield_type(t), 3);
  const int before = assertion_count;
  {
    output_capture quiet;
    EXPECT_EQ(inner_wire_separation(a, t, 1), -1);
  }
  EXPECT_EQ(assertion_count, before) << "a tandem shield is no fault";

  output_capture capture;
  EXPECT_EQ(inner_wire_separation(a, g, 1), -1);
  EXPECT_EQ(inner_wire_separation(a, a, 0), -1);
  if (before < 8) {
    EXPECT_EQ(assertion_count, before + 2);
    EXPECT_NE(capture.err().find("wpa && wpb && player && wpa->shieldInfo() == InnerWire"), std::string::npos)
        << capture.err();
  }
}

TEST_F(ShieldRules, AnObjectNextToOneInnerWire) {
  ASSERT_TRUE(load_board("G2"));
  wire_typ* a = connection_of("A");
  wire_typ* g1 = connection_of("G1");
  wire_typ* o = connection_of("O");
  ASSERT_TRUE(a && g1 && o);
  const net_typ* na = find_net("A");
  const net_typ* ng1 = find_net("G1");
  const net_typ* no = find_net("O");
  int via_element = 0;
  const struct {
    const char* name;
    const void* other;
    const void* element;
    const net_typ* net;
    int kind;
    bool active;
    int32_t want;
  } cases[] = {
      // A wire of the shield net is the shield itself: the gap alone.
      {"shield-net wire", g1, nullptr, ng1, RULE_WIRE, false, 5},
      // A via of the shield net keeps the nets' wire-via clearance; with no
      // element given, at least the shield gap.
      {"shield-net via with its shape", g1, &via_element, ng1, RULE_VIA, false, 3},
      {"shield-net via alone", g1, nullptr, ng1, RULE_VIA, false, 5},
      // Another net: the nets' clearance, with room for the shield wire
      // only while shielding is being routed or edited.
      {"other-net wire", o, nullptr, no, RULE_WIRE, false, 3},
      {"other-net wire while shielding", o, nullptr, no, RULE_WIRE, true, 3 + 8 + 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    interactive_edit_in_progress = c.active;
    const int other_kind = c.kind;
    EXPECT_EQ(object_separation_with_shields(-5, a, c.other, nullptr, c.element, na, c.net, RULE_WIRE, other_kind, 1),
              c.want);
    // The same with the sides swapped.
    EXPECT_EQ(object_separation_with_shields(-5, c.other, a, c.element, nullptr, c.net, na, other_kind, RULE_WIRE, 1),
              c.want);
  }
  interactive_edit_in_progress = false;
  // Two nets the same, or neither side shielded: the default.
  EXPECT_EQ(object_separation_with_shields(-5, a, a, nullptr, nullptr, na, na, RULE_WIRE, RULE_WIRE, 1), -5);
  EXPECT_EQ(object_separation_with_shields(-5, o, g1, nullptr, nullptr, no, ng1, RULE_WIRE, RULE_WIRE, 1), -5);
  // Two inner wires only while shielding counts as active.
  wire_typ* b = connection_of("B");
  const net_typ* nb = find_net("B");
  EXPECT_EQ(object_separation_with_shields(-5, a, b, nullptr, nullptr, na, nb, RULE_WIRE, RULE_WIRE, 1), -5);
  interactive_edit_in_progress = true;
  EXPECT_EQ(object_separation_with_shields(-5, a, b, nullptr, nullptr, na, nb, RULE_WIRE, RULE_WIRE, 1),
            7 + 8 + 5 + 10 + 6);
}

// While a parallel or coax shielded wire's rule holds, every search for its
// neighbours reaches as far as its shields need (twice the gap and the
// width), on each layer and for the board; the next wire's rule, or a
// rebuild of the rules, gives the layers back what they had.
TEST_F(ShieldRules, AShieldedWireWidensTheNeighbourSearchForItsOwnRuleOnly) {
  ASSERT_TRUE(load_board("G1"));
  const auto largest = [](int layer) { return layer_rules_of(layer).largest_wire_clearance; };
  set_rules_for_wire(connection_of("O"));
  const int32_t plain[3] = {largest(0), largest(1), largest(2)};
  ASSERT_LT(plain[1], 18) << "the board's own clearances must not hide the shield room";
  const struct {
    const char* net;
    int32_t room;  // 0: the layers keep their own values
  } cases[] = {
      {"A", 2 * 5 + 8},   // parallel
      {"B", 2 * 6 + 10},  // coax
      {"T", 0},           // tandem: its room is on the neighbouring layers
      {"O", 0},           // no shield
      {"A", 2 * 5 + 8},   // the same wire twice over
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.net);
    set_rules_for_wire(connection_of(c.net));
    for (int layer = 0; layer <= 2; ++layer)
      EXPECT_EQ(largest(layer), std::max(plain[layer], c.room)) << "layer " << layer;
  }
  set_rules_for_wire(connection_of("A"));
  set_rules_for_wire(nullptr);
  for (int layer = 0; layer <= 2; ++layer) EXPECT_EQ(largest(layer), plain[layer]) << "no wire, layer " << layer;
  // A rebuild while the room is kept starts from the layers' own values.
  set_rules_for_wire(connection_of("B"));
  {
    output_capture quiet;
    cache_rule_info();
  }
  set_rules_for_wire(connection_of("O"));
  for (int layer = 0; layer <= 2; ++layer) EXPECT_EQ(largest(layer), plain[layer]) << "rebuilt, layer " << layer;
}

// A connection whose rule names a shield net is made an inner wire before
// it is routed, and the search takes the attempt for a shielded one (one
// side only, no bend charged at a tee via) until its room is given back; a
// connection without a shield net, or a design without shielding rules,
// leaves the search as it was.
TEST_F(ShieldRules, TheSearchRoutesAShieldedConnectionAsOneUntilItsRoomIsGivenBack) {
  ASSERT_TRUE(load_board("G1"));
  const struct {
    const char* net;
    bool shielding_rules;
    bool shielded;
  } cases[] = {
      {"A", true, true},    // parallel, shield net G1
      {"B", true, true},    // coax
      {"O", true, false},   // no shield net
      {"A", false, false},  // the design has no shielding rules
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.net) + (c.shielding_rules ? "" : " without shielding rules"));
    if (c.shielding_rules) rule_mask |= rule_mask_bits::kShielding;
    else rule_mask &= ~rule_mask_bits::kShielding;
    wire_typ* w = connection_of(c.net);
    ASSERT_NE(w, nullptr);
    w->setShieldKind(NoShield);
    net_typ* shield_net = nullptr;
    const int code = find_shield_net(w, &shield_net);
    if (code) prepare_inner_wire(w, code, shield_net);
    EXPECT_EQ(route_attempt.shield_attempt, c.shielded);
    EXPECT_EQ(w->shieldKind() == InnerWire, c.shielded);
    release_shield_room(w, code);
    EXPECT_FALSE(route_attempt.shield_attempt) << "after the attempt";
    EXPECT_FALSE(shield_routing.active) << "after the attempt";
  }
}

// A tandem (or coax) shield runs on the layers beside its wire: while the
// connection is routed, the pair of neighbouring layers keeps the other
// layer's clearance plus the overhang clear of wires, and the search
// margins reach that far; the release gives back the board's own
// inter-layer rules and margins.  L1 keeps 1, L2 keeps 7 and is 12 wide;
// the board is 10 wide, so T's overhang is 10 on L1 and 12 on L2.
TEST_F(ShieldRules, ATandemShieldKeepsItsRoomOnTheNeighbouringLayerWhileItIsRouted) {
  ASSERT_TRUE(load_board("G1"));
  ASSERT_NE(pcb_design_rule, nullptr);
  const auto pair_wire_clearance = [](int type) -> int32_t {
    for (const inter_layer_typ* r = pcb_design_rule->inter_layer; r; r = r->next)
      if (r->first_layer == 1 && r->last_layer == 2) return r->clearance[RULE_WIRE][type];
    return -1;
  };
  const auto margins = [] {
    std::vector<int32_t> m;
    for (int layer = 0; layer <= 2; ++layer) {
      const layer_typ& st = layer_rules_of(layer);
      m.insert(m.end(), {st.largest_wire_clearance, st.largest_via_clearance, st.saved_wire_clearance});
    }
    return m;
  };
  set_rules_for_wire(connection_of("O"));
  const inter_layer_typ* own_list = pcb_design_rule->inter_layer;
  const std::vector<int32_t> before = margins();
  for (int layer = 1; layer <= 2; ++layer)
    ASSERT_LT(layer_rules_of(layer).largest_wire_clearance, 17) << "the board's own margins must not hide the room";
  const struct {
    const char* net;
    int code;
    int32_t room;  // -1: no inter-layer room
  } cases[] = {
      {"T", 1, 7 + 10},  // L1 beside L2: L2's clearance and L1's overhang, the larger side
      {"B", 1, 7 + 10},  // coax shields on the neighbouring layers too
      {"A", 1, -1},      // parallel: its room is on its own layer
      {"T", 2, -1},      // a class-pair shield net reserves nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.net) + " code " + std::to_string(c.code));
    wire_typ* w = connection_of(c.net);
    ASSERT_NE(w, nullptr);
    reserve_shield_room(w, c.code);
    EXPECT_EQ(pair_wire_clearance(RULE_WIRE), c.room);
    EXPECT_EQ(pair_wire_clearance(RULE_VIA), c.room);
    if (c.room > 0)
      for (int layer = 0; layer <= 2; ++layer) {
        EXPECT_GE(layer_rules_of(layer).largest_wire_clearance, c.room) << "layer " << layer;
        EXPECT_GE(layer_rules_of(layer).largest_via_clearance, c.room) << "layer " << layer;
      }
    release_shield_room(w, c.code);
    EXPECT_EQ(pcb_design_rule->inter_layer, own_list);
    EXPECT_EQ(margins(), before);
  }
  // The overhang a layer's rule lacked stays filled in.
  ASSERT_NE(layer_own_rule(2), nullptr);
  EXPECT_EQ(layer_own_rule(2)->tandem_shield_overhang, 12);
}

// A stub made without a width is routed at the shield width of the wire
// its loop shields, on every layer; one with a width keeps it on its own
// layer.
TEST_F(ShieldRules, AStubWithoutAWidthTakesItsInnerWiresShieldWidth) {
  ASSERT_TRUE(load_board("G1"));
  wire_typ* inner = connection_of("A");
  net_typ* g = find_net("G1");
  ASSERT_TRUE(inner && g);
  term_typ* pin = find_component_pin(find_component("U3"), "1");
  ASSERT_TRUE(pin);
  term_typ* a = new_pseudo_term(100, 500, 1, g, 0);
  term_typ* b = new_pseudo_term(900, 500, 1, g, 0);
  wire_typ* loop = add_wire(a, b, 8, 1, g, nullptr, nullptr, true);
  loop->setShieldKind(ShieldLoop);
  push_wire_link(&inner->shield_list, loop);
  push_wire_link(&loop->shield_list, inner);
  wire_typ* stub = add_wire(pin, a, 0, 1, g, nullptr, nullptr, true);
  stub->setShieldKind(StubWire);
  ASSERT_EQ(inner_wire_of_stub(stub), inner);
  const struct {
    const char* what;
    int32_t stub_width;
    int32_t want[3];  // layers 1 and 2
  } cases[] = {
      {"no width: the shield width everywhere", 0, {0, 8, 8}},
      {"its own width on its own layer", 14, {0, 14, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stub->width = c.stub_width;
    set_rules_for_wire(stub);
    for (int layer = 1; layer <= 2; ++layer)
      EXPECT_EQ(layer_record(layer)->current_width, c.want[layer]) << "layer " << layer;
  }
  // Not a stub of a loop: the layers' widths.
  free_links(loop->shield_list);
  loop->shield_list = nullptr;
  stub->width = 0;
  set_rules_for_wire(stub);
  EXPECT_EQ(layer_record(1)->current_width, 10);
  EXPECT_EQ(layer_record(2)->current_width, 12);
  free_links(inner->shield_list);
  inner->shield_list = nullptr;
}

TEST_F(ShieldRules, ADeferredShieldKeepsAtLeastItsGap) {
  ASSERT_TRUE(load_board("G1"));
  wire_typ* a = connection_of("A");
  ASSERT_NE(a, nullptr);
  // Nothing while no shield is being routed.
  EXPECT_EQ(deferred_shield_clearance(a, RULE_WIRE, 1, 2), -1);
  shield_routing = {true, 2, find_net("A"), find_net("G1")};
  rule_typ& pcb = design_default_rule();
  EXPECT_EQ(deferred_shield_clearance(a, RULE_WIRE, 1, 2), -1) << "deferred shielding is off";
  pcb.rule_flags = (pcb.rule_flags & ~rule_flag_bits::kDeferShieldMask) | (2u << rule_flag_bits::kDeferShieldShift);
  EXPECT_EQ(deferred_shield_clearance(a, RULE_WIRE, 1, 2), 5);
  EXPECT_EQ(deferred_shield_clearance(a, RULE_WIRE, 1, 40), 40);
  shield_routing.shield_type = 3;
  EXPECT_EQ(deferred_shield_clearance(a, RULE_WIRE, 1, 40), -1) << "a tandem shield";
}

}  // namespace
