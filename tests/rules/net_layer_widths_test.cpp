// A net's wire width on each layer from the width-by-pin rows of its rules:
// the row chosen is the first one wide enough for the net's pads on every
// layer, and the router's layer width for the net's wires is that row's.
#include <gtest/gtest.h>

#include <string>

#include "../reader/reader_fixture.h"
#include "rules_board.h"
#include "database/design_rule_settings.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/wire.h"
#include "rules/compiled_rules.h"
#include "rules/layer_rules.h"
#include "rules/net_layer_widths.h"

namespace {

// Three rows, in ascending order of L1: a net's pads of 20 pass the first
// row on L2 but not on L1.
const char* const kRows =
    "(width_by_pin on (layer_width_table (L1 15 L2 40)))"
    " (width_by_pin add (layer_width_table (L1 25 L2 35)))"
    " (width_by_pin add (layer_width_table (L1 50 L2 60)))";

struct NetLayerWidths : ReaderTest {
  // Pins 1 and 3 of every part are pads 20 across, pins 2 and 4 30 across.
  ::testing::AssertionResult load_compiled(const std::string& pcb_rule, const std::string& network) {
    std::string out;
    if (load(rules_board(pcb_rule, network, "(pin p 1 0 0) (pin v 2 500 0) (pin p 3 0 300) (pin v 4 500 300)"), &out) != -1)
      return ::testing::AssertionFailure() << out;
    output_capture quiet;
    cache_rule_info();
    return ::testing::AssertionSuccess();
  }
};

TEST_F(NetLayerWidths, EachNetTakesTheFirstRowWideEnoughForItsPadsOnEveryLayer) {
  const std::string network =
      std::string("(net SMALL (pins U1-1 U2-1))"
                  "(net LARGE (pins U1-2 U2-2))"
                  "(net MIXED (pins U3-1 U4-2))"
                  "(net NARROWROWS (pins U3-2 U4-1) (rule (width_by_pin on (layer_width_table (L1 5 L2 5)))"
                  " (width_by_pin add (layer_width_table (L1 8 L2 8)))))"
                  "(net OWNWIDTH (pins U1-3 U2-3) (rule (width 16)))"
                  "(net OUTSIDE (pins U3-3 U4-3))"
                  "(class TABLED SMALL LARGE MIXED NARROWROWS OWNWIDTH (rule ") +
      kRows + "))";
  ASSERT_TRUE(load_compiled("(rule (width 10) (clearance 6))", network));
  const struct {
    const char* net;
    int32_t l1, l2;
    const char* why;
  } cases[] = {
      {"SMALL", 25, 35, "L1's 20 pads are past the first row; L2 does not take it back"},
      {"LARGE", 50, 60, "wider pads go on to the third row"},
      {"MIXED", 50, 60, "the net's widest pad decides"},
      {"NARROWROWS", 8, 8, "its own rows, all too narrow: the last one"},
      {"OWNWIDTH", 25, 35, "an own rule without rows leaves the class's"},
      {"OUTSIDE", 10, 12, "no rows: the rule's width"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.net) + ": " + c.why);
    wire_typ* w = connection_of(c.net);
    ASSERT_NE(w, nullptr);
    {
      output_capture quiet;
      set_rules_for_wire(w);
    }
    EXPECT_EQ(layer_record(1)->current_width, c.l1);
    EXPECT_EQ(layer_record(2)->current_width, c.l2);
    EXPECT_EQ(layer_record(1)->route.wire_width, c.l1) << "the search lays the wire at that width";
    EXPECT_EQ(layer_record(2)->route.wire_width, c.l2);
  }
  output_capture quiet;
  set_rules_for_wire(nullptr);
}

TEST_F(NetLayerWidths, PadsBelowTheMinimumProcessWidthMoveNoRow) {
  ASSERT_TRUE(load_compiled(std::string("(rule (width 10) (clearance 6) ") + kRows + ")",
                            "(net SMALL (pins U1-1 U2-1)) (net LARGE (pins U1-2 U2-2))"));
  ASSERT_EQ(net_layer_width(find_net("SMALL"), 1), 25);
  // Pads 20 across below a minimum of 25 on L1: only L2's pads count, and
  // the first row is wide enough there.  The 30 pads still count on L1.
  set_layer_min_process_width(1, 25);
  {
    output_capture quiet;
    invalidate_rule_cache();
    cache_rule_info();
  }
  EXPECT_EQ(net_layer_width(find_net("SMALL"), 1), 15);
  EXPECT_EQ(net_layer_width(find_net("SMALL"), 2), 40);
  EXPECT_EQ(net_layer_width(find_net("LARGE"), 1), 50);
}

TEST_F(NetLayerWidths, ANetWhoseRowsAreSwitchedOffLosesItsWidths) {
  ASSERT_TRUE(load_compiled("(rule (width 10) (clearance 6))",
                            std::string("(net SMALL (pins U1-1 U2-1) (rule ") + kRows + "))"));
  net_typ* net = find_net("SMALL");
  ASSERT_TRUE(net && net->own_rule);
  ASSERT_EQ(net_layer_width(net, 2), 35);
  net->own_rule->rule_flags &= ~rule_flag_bits::kLayerWidthTables;
  {
    output_capture quiet;
    invalidate_rule_cache();
    cache_rule_info();
  }
  EXPECT_EQ(net_layer_width(net, 1), 0);
  EXPECT_EQ(net_layer_width(net, 2), 0);
  wire_typ* w = connection_of("SMALL");
  ASSERT_NE(w, nullptr);
  output_capture quiet;
  set_rules_for_wire(w);
  EXPECT_EQ(layer_record(2)->current_width, 12) << "back to the layer's rule";
  set_rules_for_wire(nullptr);
}

}  // namespace
