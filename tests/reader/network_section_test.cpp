// The network section: nets with their pins, fixed state, supply kind, pin
// marks, orders and from-tos, the keywords matched by their leading
// letters, the pin references and the checks after each statement.
#include <string>

#include "checks/pair_rule_table.h"
#include "database/component.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/rule_holders.h"
#include "database/library.h"
#include "database/reader_state.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "runtime/strings.h"
#include "reader/network_section.h"
#include "reader_fixture.h"
#include "support/capture.h"
#include "database/rule_record.h"

namespace {

using NetworkSection = ReaderTest;

const char* const kLibrary =
    "(padstack p1 (shape (rect L1 -5 -5 5 5)) (attach off))"
    " (padstack pm (shape (rect L1 -5 -5 5 5)) (attach off))"
    " (image D (pin p1 1 0 0) (pin p1 2 100 0) (pin p1 3 200 0) (pin pm - 300 0))";
const char* const kPlacement = "(component D (place U1 0 0 front 0) (place U2 1000 0 front 0) (place U3 2000 0 front 0))";

std::string design(const std::string& network) { return board_design(kPlacement, kLibrary, network); }

int pins_of(const char* net) {
  int n = 0;
  for (const term_typ* t = find_net(net)->first_term; t; t = t->pterm) n += t->isPinOrSmd();
  return n;
}

TEST_F(NetworkSection, PinsMarksAndStates) {
  std::string out;
  ASSERT_EQ(load(design("(net A (pins U1-1 U2-1 U3--) (type fix) (supply power) (supply ground) (net_num 7)"
                        "  (source U1-1) (load U1-1) (expose U2-1) (terminal U3) (unconnect U2-1))\n"
                        "(net A (pins U1-2))\n"
                        "(net B (pins U2-2) (proper (color red)) (add_pins U3-3) (delete_pins U1-3)"
                        "  (add_pin_pair (U1-3 U2-3)))\n"
                        "(net C (pins U3-1 U1-1))"),
                 &out),
            -1)
      << out;
  net_typ* a = find_net("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pins_of("A"), 4) << "a pin named \"-\" is found past the last dash";
  EXPECT_TRUE(a->fixed()) << "a second statement for the current net keeps its fixed state";
  EXPECT_TRUE(a->flags & net_flags::kGroundSupply);
  EXPECT_FALSE(a->flags & net_flags::kPowerSupply) << "the last supply word holds";
  EXPECT_EQ(a->net_number, 7);
  const term_typ* u1_1 = find_component_pin(find_component("U1"), "1");
  EXPECT_EQ(u1_1->pin_type & (term_pin_type::kSource | term_pin_type::kLoad), term_pin_type::kLoad);
  const term_typ* u2_1 = find_component_pin(find_component("U2"), "1");
  EXPECT_TRUE(u2_1->pin_type & term_pin_type::kExpose);
  EXPECT_TRUE(u2_1->pin_type & term_pin_type::kUnconnected);
  EXPECT_TRUE(u2_1->fixed()) << "an unconnected pin is fixed";
  EXPECT_TRUE(find_component_pin(find_component("U3"), "-")->pin_type & term_pin_type::kTerminator)
      << "a component reference marks its pins of the net";
  EXPECT_EQ(pins_of("B"), 1) << "pin changes of the design file are passed over";
  ASSERT_NE(find_net("B")->properties, nullptr);
  EXPECT_EQ(pins_of("C"), 1) << "a pin already in a net stays there";
  EXPECT_NE(out.find("Component U1, Image D, Pin 1 belongs to net A."), std::string::npos) << out;
  EXPECT_NE(out.find("fromto in net C."), std::string::npos) << out;
  EXPECT_TRUE(a->flags2 & net_flags::kDesignNet);
  EXPECT_TRUE(u1_1->flags2 & term_flags2::kDesignPin);
}

// A net's pin references go through the component lookup's pin check: a
// pin written with leading zeros is the pin without them, and a pin another
// net named first stays there and counts towards the read's total of such
// pins.
TEST_F(NetworkSection, PinReferencesGoThroughTheComponentLookup) {
  std::string out;
  ASSERT_EQ(load(design("(net A (pins U1-001 U2-1)) (net B (pins U1-1 U3-02))"), &out), -1) << out;
  EXPECT_EQ(pins_of("A"), 2) << out;
  EXPECT_EQ(find_component_pin(find_component("U1"), "1")->net(), find_net("A"));
  EXPECT_EQ(pins_of("B"), 1) << out;
  EXPECT_EQ(find_component_pin(find_component("U3"), "2")->net(), find_net("B"));
  EXPECT_EQ(pins_in_two_nets, 1);
  EXPECT_NE(out.find("Component U1, Image D, Pin 1 belongs to net A."), std::string::npos) << out;
  EXPECT_EQ(out.find("is missing in Image"), std::string::npos) << out;
  EXPECT_NE(out.find("1 pins were defined in more than one net."), std::string::npos)
      << "the read ends with the total of such pins\n" << out;
}

// The wiring, session and part readers name pins by "<component>-<pin>"
// with no net being read: the same component lookup finds them and reports
// what it cannot find, and a pin on a net is found all the same.
TEST_F(NetworkSection, PinReferencesWithoutANetGoThroughTheComponentLookup) {
  std::string out;
  ASSERT_EQ(load(design("(net A (pins U1-1 U2-1))"), &out), -1) << out;
  const struct {
    const char* reference;
    const char* pin;  // component-pin of the pin found, none when refused
    const char* message;
  } cases[] = {
      {"U1-1", "U1-1", nullptr},
      {"U1-001", "U1-1", nullptr},
      {"U3-02", "U3-2", nullptr},
      {"U3--", "U3--", nullptr},
      {"U1", nullptr, "Illegal reference designator: U1; needs '-'"},
      {"U9-1", nullptr, "Component U9 not found in component list."},
      {"U1-9", nullptr, "Net Unknown Component U1 Pin 9 is missing in Image D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    const int errors = reader_error_count;
    place_typ* owner = nullptr;
    std::string said;
    term_typ* pin;
    {
      output_capture capture;
      pin = referenced_pin_or_report(c.reference, &owner);
      said = capture.out() + capture.err();
    }
    if (c.pin) {
      ASSERT_NE(pin, nullptr) << said;
      EXPECT_EQ(std::string(owner->pname) + "-" + pin->pname, c.pin);
      EXPECT_EQ(said, "");
      EXPECT_EQ(reader_error_count, errors);
    } else {
      EXPECT_EQ(pin, nullptr);
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
    }
  }
}

TEST_F(NetworkSection, AnotherNetStatementClearsTheFixedState) {
  std::string out;
  ASSERT_EQ(load(design("(net A (pins U1-1) (type fix)) (net B (pins U1-2)) (net A (pins U2-1))"), &out), -1) << out;
  EXPECT_FALSE(find_net("A")->fixed());
}

TEST_F(NetworkSection, SignalNetsWithManyPins) {
  for (int pins : {99, 100}) {
    SCOPED_TRACE(pins);
    std::string placement = "(component D", refs;
    for (int i = 0; i < pins; ++i) {
      placement += " (place C" + std::to_string(i) + " " + std::to_string(i * 500) + " 0 front 0)";
      refs += " C" + std::to_string(i) + "-1";
    }
    placement += ")";
    for (const char* extra : {"", "(type fix)"}) {
      design_builder fresh{0};
      std::string out;
      ASSERT_EQ(load(board_design(placement, kLibrary, "(net BIG (pins" + refs + ") " + extra + ")"), &out), -1);
      const bool warned = out.find("Net BIG is defined as a signal net and contains 100 pins.") != std::string::npos;
      EXPECT_EQ(warned, pins == 100 && !*extra) << out;
    }
  }
}

TEST_F(NetworkSection, OrdersAndFromTos) {
  std::string out;
  ASSERT_EQ(load(design("(net A (pins U1-1 U2-1 U3-1) (order U1-1 U2-1 U3-1))"
                        "(net B (pins U1-2 U2-2 U3-2) (fromto U1-2 U2-2 (type soft)) (fromto U2-2 U3-2 (rule (width 9))))"),
                 &out),
            -1)
      << out;
  int order_links = 0;
  for (const guide_typ* g = find_net("A")->first_guides; g; g = g->next) order_links += (g->flags & guide_flags::kOrderLink) != 0;
  EXPECT_EQ(order_links, 2);
  const net_typ* b = find_net("B");
  ASSERT_NE(b->second_guides, nullptr) << "a soft from-to is a guide of the second list";
  const guide_typ* hard = nullptr;
  for (const guide_typ* g = b->first_guides; g; g = g->next)
    if (g->flags & guide_flags::kFromTo) hard = g;
  ASSERT_NE(hard, nullptr);
  ASSERT_NE(hard->own_rule, nullptr);
  EXPECT_EQ(hard->own_rule->width, 9);
  EXPECT_TRUE(b->flags & net_flags::kHasFromTos);

  design_builder fresh{0};
  EXPECT_EQ(load(design("(net A (pins U1-1 U2-1 U3-1) (order U1-1 U2-1 U3-1 U1-1))"), &out), 5);
  EXPECT_NE(out.find("New fromto U3-1 to U1-1 will create loop in net A."), std::string::npos) << out;
}

TEST_F(NetworkSection, RefusedStatements) {
  const struct {
    const char* network;
    const char* message;
  } cases[] = {
      {"(net A (pins U1))", "Illegal reference designator: U1; needs '-'"},
      {"(net A (pins U9-1))", "Component U9 not found in component list."},
      {"(net A (pins U1-9))", "Net A Component U1 Pin 9 is missing in Image D"},
      {"(net A (pins U1-9))", "Pin U1-9 not found in net A"},
      {"(net A (type maybe))", "Unrecognized token maybe while parsing type"},
      {"(net A (color red))", "Unrecognized token color while parsing net"},
      {"(net A (property))", "Descriptor net property has one or more option(s) property missing"},
      {"(net A (pins U1-1) (fromto U1-1 U2-1 (net B)))", "parent net name A did not match fromto net name B"},
      {"(bogus)", "Unrecognized token bogus while parsing network"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.network);
    std::string out;
    design_builder fresh{0};
    EXPECT_EQ(load(design(c.network), &out), 5);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

// Other tools mark a net whose routing must stay with (type protect): the
// net stays routable and its wires, read after the network, are protected.
TEST_F(NetworkSection, AProtectedNetKeepsItsWires) {
  std::string out;
  ASSERT_EQ(load(small_design("", std::string("(placement ") + kPlacement + ") (library " + kLibrary +
                                      ") (network (net A (pins U1-1 U1-2) (type fix)) (net A (type protect))"
                                      " (net B (pins U2-1 U2-2)))"
                                      " (wiring (wire (path L1 5 0 0 100 0) (net A)) (wire (path L1 5 1000 0 1100 0) (net B)))"),
                 &out),
            -1)
      << out;
  const net_typ* a = find_net("A");
  ASSERT_TRUE(a && a->first_wire);
  EXPECT_FALSE(a->fixed());
  EXPECT_TRUE(a->first_wire->fixed());
  EXPECT_TRUE(a->first_wire->attributes & wire_attr::kProtect);
  ASSERT_TRUE(find_net("B")->first_wire);
  EXPECT_FALSE(find_net("B")->first_wire->fixed()) << "another net's wires stay as read";
}

// A file that ends where a list should close names what it was reading.
TEST_F(NetworkSection, AFileThatEndsInsideAListIsRefusedByName) {
  std::string text = design("(net A (type fix))");
  text.resize(text.find("fix") + 3);
  std::string out;
  EXPECT_EQ(load(text, &out), 5);
  EXPECT_NE(out.find("Unexpected end of file while parsing type"), std::string::npos) << out;
}

TEST_F(NetworkSection, ANestedFileEndsAtItsEnd) {
  write("part2.net", "(net A (pins U1-1 U2-1))\n(net B (pins U1-2 U2-2))\n");
  std::string out;
  ASSERT_EQ(load(design("(file part2.net) (net C (pins U3-1))"), &out), -1) << out;
  EXPECT_EQ(pins_of("A"), 2);
  EXPECT_EQ(pins_of("C"), 1);
  write("bad.net", "(net A (pins U1-1))\n(net B (colour red))\n");
  design_builder fresh{0};
  EXPECT_EQ(load(design("(file bad.net)"), &out), 5);
  EXPECT_NE(out.find("bad.net, line 2"), std::string::npos) << out;
}

// A connection the user draws to a virtual pin is locked: the net keeps it
// through every breakup, and the repair of the pin's tree may re-point it.
// One between two pins, a pin order and a soft from-to stay the breakup's
// to choose.
TEST_F(NetworkSection, AFromToAtAVirtualPinLocksItsConnection) {
  std::string out;
  ASSERT_EQ(load(design("(net C (pins U1-3 U2-3 U3-3)"
                        " (fromto U1-3 (virtual_pin V1)) (fromto (virtual_pin V1) (virtual_pin V2))"
                        " (fromto (virtual_pin V2) U3-3) (fromto U1-3 U2-3) (fromto (virtual_pin V2) U2-3 (type soft)))"
                        "(net A (pins U1-1 U2-1) (order U1-1 U2-1))"),
                 &out),
            -1)
      << out;
  struct lock_case {
    const char* net;
    const char* label;
    bool locked;
  };
  const lock_case cases[] = {
      {"C", "from U1-3 to Virt Pin V1", true},  {"C", "from Virt Pin V1 to Virt Pin V2", true},
      {"C", "from Virt Pin V2 to U3-3", true},  {"C", "from U1-3 to U2-3", false},
      {"A", "from U1-1 to U2-1", false},
  };
  for (const lock_case& c : cases) {
    SCOPED_TRACE(c.label);
    const guide_typ* found = nullptr;
    std::string seen;
    for (const guide_typ* g = find_net(c.net)->first_guides; g; g = g->next) {
      char* label = format_guide_label(g);
      seen += std::string(label) + "; ";
      if (std::string(label) == c.label) found = g;
      free_string(label);
    }
    ASSERT_NE(found, nullptr) << seen;
    EXPECT_EQ(guide_is_locked(found), c.locked);
  }
  // The soft one is no connection of the net: it stays on the second list.
  const guide_typ* soft = find_net("C")->second_guides;
  ASSERT_NE(soft, nullptr);
  EXPECT_FALSE(guide_is_locked(soft));
}

// A rule entry holds a list of rule words, pair-rule words as much as
// ordinary ones: every word of the list is read, at each level that takes
// pair rules, and what the network holds after the entry is read too.
TEST_F(NetworkSection, EveryPairWordOfARuleEntryIsRead) {
  std::string out;
  ASSERT_EQ(load(design("(net PA (pins U1-1 U2-1) (rule (diffpair_line_width 5) (neck_down_width 3)))"
                        "(net PB (pins U1-2 U2-2))"
                        "(class PC PA PB (rule (edge_primary_gap 24) (max_uncoupled_length 100))"
                        " (layer_rule L1 (rule (neck_down_gap 7) (min_line_spacing 9))))"
                        "(net PZ (pins U3-1 U3-2))"),
                 &out),
            -1)
      << out;
  namespace p = pair_param;
  struct word_case {
    const char* label;
    const pair_rule* rule;
    int param;
    int32_t value;
  };
  const pair_rule* net = dp_find_pair_rule("PA");
  const pair_rule* cls = dp_find_class_rule("PC");
  const pair_rule* cls_layer = dp_find_class_layer_rule("PC", pair_rule_layer_key("L1"));
  const word_case cases[] = {
      {"net, first word", net, p::kLineWidth, 5},       {"net, second word", net, p::kNeckWidth, 3},
      {"class, first word", cls, p::kGap, 24},          {"class, second word", cls, p::kMaxUncoupled, 100},
      {"class layer, first word", cls_layer, p::kNeckGap, 7},
      {"class layer, second word", cls_layer, p::kMinSpacing, 9},
  };
  for (const word_case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NE(c.rule, nullptr) << out;
    EXPECT_EQ(c.rule->get(c.param), c.value);
  }
  EXPECT_EQ(out.find("Unrecognized"), std::string::npos) << out;
  ASSERT_NE(find_net("PZ"), nullptr);
  EXPECT_EQ(pins_of("PZ"), 2);
}

// A line that names a pair-rule word hands its whole entry to the pair-rule
// reader; the ordinary words of that entry come back to the rule reader and
// land in the rule of the net, its layer, its from-to or its class.
TEST_F(NetworkSection, OrdinaryWordsOfAPairRuleEntryAreOrdinaryRules) {
  std::string out;
  ASSERT_EQ(load(design("(net PA (pins U1-1 U2-1) (rule (diffpair_line_width 5) (width 12))"
                        " (layer_rule L1 (rule (neck_down_gap 7) (width 9))))"
                        "(net PB (pins U1-2 U2-2) (fromto U1-2 U2-2 (rule (min_line_spacing 4) (width 6))))"
                        "(class PC PA PB (rule (edge_primary_gap 24) (width 14)))"),
                 &out),
            -1)
      << out;
  EXPECT_EQ(out.find("skipped"), std::string::npos) << out;
  const net_typ* pa = find_net("PA");
  ASSERT_NE(pa->own_rule, nullptr) << out;
  EXPECT_EQ(pa->own_rule->width, 12);
  const layer_rule_cell* on_l1 = pa->own_rule->layer_rules;
  ASSERT_NE(on_l1, nullptr) << out;
  EXPECT_EQ(on_l1->rule->width, 9);
  const guide_typ* fromto = find_net("PB")->first_guides;
  ASSERT_NE(fromto, nullptr);
  ASSERT_NE(fromto->own_rule ? fromto->own_rule : fromto->fromto_rule, nullptr) << out;
  EXPECT_EQ((fromto->own_rule ? fromto->own_rule : fromto->fromto_rule)->width, 6);
  const net_class_typ* pc = find_class("PC");
  ASSERT_NE(pc, nullptr);
  ASSERT_NE(pc->rule, nullptr);
  EXPECT_EQ(pc->rule->width, 14);
  // The pair words are read as before.
  EXPECT_EQ(dp_find_pair_rule("PA")->get(pair_param::kLineWidth), 5);
  EXPECT_EQ(dp_find_class_rule("PC")->get(pair_param::kGap), 24);
}

}  // namespace
