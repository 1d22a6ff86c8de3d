// Single rule values as the length, delay, shielding and power code asks for
// them, read from a small board loaded as at start-up: length and time
// factors through the levels of a wire, shield sizes with layer sub-rules,
// a net's width on a layer, and the direction of pins from their
// properties.
#include <gtest/gtest.h>

#include <string>

#include "../reader/reader_fixture.h"
#include "rules_board.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "rules/compiled_rules.h"
#include "rules/layer_set_rules.h"
#include "rules/pin_electrical.h"
#include "database/rule_holders.h"
#include "rules/rule_lookups.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "rules/segment_rules.h"

namespace {

struct RuleValues : ReaderTest {
  ::testing::AssertionResult load_board(const std::string& pcb_rule, const std::string& network,
                                        const std::string& image_pins = "(pin p 1 0 0) (pin p 2 500 0)") {
    const std::string text = rules_board(pcb_rule, network, image_pins);
    std::string out;
    if (load(text, &out) != -1) return ::testing::AssertionFailure() << out;
    output_capture quiet;
    cache_rule_info();
    return ::testing::AssertionSuccess();
  }
};

term_typ* pin_of(const char* net_name, const char* component, const char* pin) {
  net_typ* n = find_net(net_name);
  for (term_typ* t = n ? n->first_term : nullptr; t; t = t->pterm)
    if (terminal_label(t) == std::string(component) + "-" + pin) return t;
  return nullptr;
}

TEST_F(RuleValues, LengthFactorsComeFromTheFirstLevelThatSetsThem) {
  ASSERT_TRUE(load_board("(rule (width 10))",
                         "(net PLAIN (pins U1-1 U2-1))"
                         "(net OWN (pins U1-2 U2-2) (rule (length_factor 1.5)))"
                         "(net INCLASS (pins U3-1 U4-1))"
                         "(net BOTH (pins U3-2 U4-2) (rule (length_factor 1.25)))"
                         "(class C INCLASS BOTH (rule (length_factor 2)))"));
  const struct {
    const char* net;
    double factor;
    bool set;
  } cases[] = {
      {"PLAIN", 1.0, false},  // nothing set anywhere: 1.0
      {"OWN", 1.5, true},
      {"INCLASS", 2.0, true},
      {"BOTH", 1.25, true},  // the net rule is read before the class rule
  };
  for (const auto& c : cases) {
    wire_typ* w = connection_of(c.net);
    ASSERT_NE(w, nullptr) << c.net;
    EXPECT_DOUBLE_EQ(wire_length_factor(w), c.factor) << c.net;
    EXPECT_EQ(wire_has_length_factor(w), c.set) << c.net;
    EXPECT_DOUBLE_EQ(net_length_factor(find_net(c.net)), c.factor) << c.net;
  }
}

TEST_F(RuleValues, TimeLengthFactorsAndTheWarningWithoutOne) {
  // Delay rules in nanoseconds become lengths: 0.02 ns per mil is 20 time
  // counts (1000 per ns) per database unit (one per mil).
  ASSERT_TRUE(load_board("(rule (width 10))",
                         "(net TIMED (pins U1-1 U2-1) (rule (time_length_factor 0.05)))"
                         "(net INCLASS (pins U3-1 U4-1))"
                         "(net UNTIMED (pins U1-2 U2-2))"
                         "(class C INCLASS (rule (time_length_factor 0.03)))"
                         "(net GROUPED (pins U3-2 U4-2) (rule (time_length_factor 0.05)))"
                         "(group G (fromto U3-2 U4-2) (rule (time_length_factor 0.02)))"));
  // A wire takes its from-to group's factor before its net's.
  double grouped = 0;
  ASSERT_NE(connection_of("GROUPED"), nullptr);
  EXPECT_TRUE(fromto_net_time_length_factor(connection_of("GROUPED"), false, 0, &grouped));
  EXPECT_NEAR(grouped, 20.0, 1e-9);
  const struct {
    const char* net;
    bool found;
    double factor;
  } cases[] = {
      {"TIMED", true, 50.0},
      {"INCLASS", true, 30.0},
      {"UNTIMED", false, fallback_time_length_factor()},
  };
  for (const auto& c : cases) {
    double factor = 0;
    output_capture capture;
    EXPECT_EQ(net_time_length_factor(find_net(c.net), true, false, &factor), c.found) << c.net;
    EXPECT_NEAR(factor, c.factor, 1e-9) << c.net;
    const bool warned = capture.err().find("Delay circuit rule for net " + std::string(c.net)) != std::string::npos ||
                        capture.out().find("Delay circuit rule for net " + std::string(c.net)) != std::string::npos;
    EXPECT_EQ(warned, !c.found) << c.net << "\n" << capture.err() << capture.out();
  }
}

TEST_F(RuleValues, ANetsWidthOnALayerTakesClassesThenItsOwnRule) {
  ASSERT_TRUE(load_board("(rule (width 10))",
                         "(net PLAIN (pins U1-1 U2-1))"
                         "(net TWOCLASSES (pins U1-2 U2-2))"
                         "(net OWN (pins U3-1 U4-1) (rule (width 16)))"
                         "(class NARROW TWOCLASSES OWN (rule (width 15)))"
                         "(class WIDE TWOCLASSES (rule (width 18)))"));
  const struct {
    const char* net;
    int layer;
    int32_t width;
  } cases[] = {
      {nullptr, 1, 10},       // the PCB rule
      {nullptr, 2, 12},       // the layer's own width replaces it
      {"PLAIN", 2, 12},
      {"TWOCLASSES", 1, 18},  // the widest of its classes
      {"OWN", 2, 16},         // its own rule over its class
  };
  for (const auto& c : cases)
    EXPECT_EQ(net_width_on_layer(c.net ? find_net(c.net) : nullptr, c.layer), c.width)
        << (c.net ? c.net : "no net") << " on layer " << c.layer;
}

TEST_F(RuleValues, PinDirectionsFollowTheFirstLetterOfTheirProperty) {
  ASSERT_TRUE(load_board("(rule (width 10))", "(net A (pins U1-1 U2-1 U1-2 U2-2))",
                         "(pin p 1 0 0 (property (signal_direction Output)))"
                         " (pin p 2 500 0 (property (signal_direction I/O)))"));
  const struct {
    const char* pin;
    bool output, input;
  } cases[] = {
      {"1", true, false},
      {"2", false, true},  // "I/O" begins with I: an input, not an output
  };
  for (const auto& c : cases) {
    term_typ* t = pin_of("A", "U1", c.pin);
    ASSERT_NE(t, nullptr) << c.pin;
    EXPECT_EQ(is_output_pin(t), c.output) << c.pin;
    EXPECT_EQ(is_input_pin(t), c.input) << c.pin;
    EXPECT_EQ(terminal_netlist_name(t, ":"), std::string("U1:") + c.pin);
  }
}

TEST_F(RuleValues, CoupledSegmentListsComeFromTheNearestLevelAndLayer) {
  ASSERT_TRUE(load_board("(rule (width 10) (parallel_segment (gap 9) (limit 300)))",
                         "(net OWN (pins U1-1 U2-1) (layer_rule L1 (rule (parallel_segment (gap 4) (limit 100)))))"
                         "(net INCLASS (pins U1-2 U2-2))"
                         "(class C INCLASS (layer_rule L2 (rule (parallel_segment (gap 6) (limit 200)))))"));
  const struct {
    const char* net;
    int layer;
    int code;
    int32_t gap;
  } cases[] = {
      {"OWN", 1, 9, 4},       // the net's sub-rule for the layer
      {"OWN", 2, 16, 9},      // none on this layer: the PCB's
      {"INCLASS", 2, 13, 6},  // its class's sub-rule for the layer
      {"INCLASS", 1, 16, 9},  // no class list there: the PCB's
  };
  for (const auto& c : cases) {
    segment_source source;
    const segment_rule_entry* list = net_segment_list(find_net(c.net), c.layer, kSegmentParallel, &source);
    ASSERT_NE(list, nullptr) << c.net << " on " << c.layer;
    EXPECT_EQ(source.code, c.code) << c.net << " on " << c.layer;
    EXPECT_EQ(list->gap, c.gap) << c.net << " on " << c.layer;
  }
  segment_source source;
  net_segment_list(find_net("INCLASS"), 2, kSegmentParallel, &source);
  const net_class_typ* cls = find_class("C");
  EXPECT_EQ(source.object, cls) << "the source names the class whose sub-rule holds the list";
  EXPECT_EQ(net_segment_list(nullptr, 1, kSegmentParallel, nullptr), nullptr);
  summarise_segment_rules();
  EXPECT_EQ(segment_rules_summary.largest_parallel_gap, 9);
  EXPECT_EQ(segment_rules_summary.largest_tandem_gap, -1);
  EXPECT_TRUE(segment_rules_summary.present);
}

// The via-on-pad value of a terminal, on a three-layer board where only L3
// lets vias stack and only L3's rule asks for vias at SMD pads: a pad's
// value is its net's via_at_smd bits on the pad's own layer (the net rule
// over the class rule over the layer rule), none for a pad whose padstack
// has attach off or for a through-hole pin; a via's depends on its span.
// Wires keep the vias in use.
std::string via_on_pad_board(const std::string& layer3_rule, const std::string& class_rule, const std::string& c_rule,
                             const std::string& structure_extra = "") {
  return "(pcb viapad\n"
         "  (resolution mil 1)\n"
         "  (structure\n"
         "    (layer L1 (type signal)) (layer L2 (type signal))\n"
         "    (layer L3 (type signal) (rule " + layer3_rule + "))\n"
         "    (boundary (rect pcb 0 0 4000 4000))\n"
         "    (via thru low high)\n"
         "    (rule (width 10) (clearance 6)) " + structure_extra + ")\n"
         "  (placement (component D (place U1 100 100 front 0) (place U2 100 1100 back 0)"
         " (place U3 100 2100 front 0) (place U4 100 3100 front 0)))\n"
         "  (library\n"
         "    (padstack smd (shape (rect L1 -20 -20 20 20)))\n"
         "    (padstack shut (shape (rect L1 -20 -20 20 20)) (attach off))\n"
         "    (padstack p (shape (circle signal 20)) (attach off))\n"
         "    (padstack thru (shape (circle signal 30)) (attach off))\n"
         "    (padstack low (shape (circle L1 30)) (shape (circle L2 30)) (attach off))\n"
         "    (padstack high (shape (circle L2 30)) (shape (circle L3 30)) (attach off))\n"
         "    (image D (pin smd 1 0 0) (pin shut 2 200 0) (pin p 3 400 0)))\n"
         "  (network (net A (pins U1-1 U1-2 U1-3 U2-1)) (net B (pins U3-1)) (net C (pins U4-1) " + c_rule + ")"
         " (class K B C " + class_rule + "))\n"
         "  (wiring (via thru 1000 100 (net A)) (via low 1500 100 (net A)) (via high 2000 100 (net A))"
         " (wire (path L1 10 1000 100 1000 400) (net A)) (wire (path L1 10 1500 100 1500 400) (net A))"
         " (wire (path L3 10 2000 100 2000 400) (net A))))\n";
}

term_typ* via_of(const char* net_name, int zlo, int zhi) {
  for (term_typ* t = find_net(net_name)->first_term; t; t = t->pterm)
    if (t->isVia() && t->zlo == zlo && t->zhi == zhi) return t;
  return nullptr;
}

TEST_F(RuleValues, TheViaOnPadValueOfATerminalFollowsItsKindLayerAndNetRules) {
  namespace v = via_at_smd_bits;
  std::string out;
  ASSERT_EQ(load(via_on_pad_board("(stack_via on) (via_at_smd on (fit on))", "(rule (via_at_smd on (grid on)))",
                                  "(rule (via_at_smd off))"),
                 &out),
            -1)
      << out;
  struct {
    const char* what;
    term_typ* term;
    int value;
  } cases[] = {
      {"SMD pad on L1, no rule there asks", pin_of("A", "U1", "1"), 0},
      {"SMD pad on L3 by the part's side: L3's rule", pin_of("A", "U2", "1"), v::kOn | v::kFit},
      {"SMD pad whose padstack has attach off", pin_of("A", "U1", "2"), 0},
      {"through-hole pin", pin_of("A", "U1", "3"), 0},
      {"SMD pad of a net in a class that asks", pin_of("B", "U3", "1"), v::kOn | v::kGrid},
      {"SMD pad of a net whose own rule says off", pin_of("C", "U4", "1"), 0},
      {"through via", via_of("A", 1, 3), 0},
      {"buried via on layers that do not stack", via_of("A", 1, 2), 0},
      {"via ending on the stacking layer", via_of("A", 2, 3), 1},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.term, nullptr) << c.what << out;
    EXPECT_EQ(compiled_rule_kind_test(c.term), c.value) << c.what;
  }
}

// The control entry asks for vias on the pads of every net that does not
// say otherwise.
TEST_F(RuleValues, AControlEntryAsksForViasOnThePadsOfEveryNet) {
  std::string out;
  ASSERT_EQ(load(via_on_pad_board("(stack_via on)", "", "(rule (via_at_smd off))", "(control (via_at_smd on (grid on)))"),
                 &out),
            -1)
      << out;
  EXPECT_EQ(compiled_rule_kind_test(pin_of("A", "U1", "1")), via_at_smd_bits::kOn | via_at_smd_bits::kGrid);
  EXPECT_EQ(compiled_rule_kind_test(pin_of("B", "U3", "1")), via_at_smd_bits::kOn | via_at_smd_bits::kGrid);
  EXPECT_EQ(compiled_rule_kind_test(pin_of("C", "U4", "1")), 0);
}

// Without a via_at_smd rule anywhere in the design no pad takes a via.
TEST_F(RuleValues, NoPadTakesAViaWhereNoRuleAsksForIt) {
  std::string out;
  ASSERT_EQ(load(via_on_pad_board("(stack_via on)", "", ""), &out), -1) << out;
  EXPECT_EQ(compiled_rule_kind_test(pin_of("A", "U2", "1")), 0);
  EXPECT_EQ(compiled_rule_kind_test(pin_of("B", "U3", "1")), 0);
  EXPECT_EQ(compiled_rule_kind_test(via_of("A", 2, 3)), 1);
}

}  // namespace
