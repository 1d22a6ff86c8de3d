// The circuit descriptor and the layer rule read straight from their text
// into a rule; the overlay of rules with coupled-segment lists; virtual
// pins; and the use-layer access check.
#include <string>
#include <vector>

#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "reader/circuit_descriptor.h"
#include "reader/fromto_reader.h"
#include "reader/net_rule_checks.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "database/rule_holders.h"
#include "reader_fixture.h"
#include "database/rule_record.h"
#include "rules/rule_reset.h"
#include "database/rules.h"
#include "rules/shield_rules.h"

namespace {

// Rule text is read into a fresh rule on a design with three signal layers, and the fields, lists
// and messages it leaves are checked; further tests overlay one rule on another, make virtual pins
// and work out which layers vias can reach. The rule lives for a whole test, so a later read meets
// what an earlier one left, and tests that need a known start reset the fields themselves. The
// descriptor texts close one parenthesis more than they open, because reading starts inside the
// descriptor and runs to its end.
class Circuit : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    reset_rules();
    set_design_layers(3);
    // Layer records are numbered from 1. The signal bit and the routable mark are set by hand here
    // because no design file is loaded; single tests turn a layer into a power layer afterwards.
    for (int i = 1; i <= 3; ++i) {
      layer_record(i)->kind_flags |= layer_kind_bits::kSignal;
      layer_record(i)->routable = true;
    }
    rule = clone_rule(nullptr);
  }
  // The segment lists are released by their own call before the rule is destroyed, and both happen
  // before the base fixture is taken down. Tests that make a second rule with such lists follow
  // the same order.
  void TearDown() override {
    rule_typ::free_segment_lists(rule);
    destroy_rule(rule);
    ReaderTest::TearDown();
  }
  // Reads the elements of a circuit descriptor; 0 on success.
  int circuit(const char* text, net_typ* owner = nullptr) {
    // The owner is the net the descriptor belongs to; it matters where a rule may not refer to its
    // own net. The messages are replaced at each call, so they describe the last read.
    text_source source(text);
    output_capture capture;
    const int result = read_circuit_descriptor(rule, circuit_context::kNet, owner);
    messages = capture.err();
    return result;
  }
  rule_typ* rule = nullptr;
  std::string messages;
};

std::vector<std::pair<int, int>> windows(const time_window_typ* w) {
  std::vector<std::pair<int, int>> out;
  for (; w; w = w->next) out.emplace_back(w->start, w->stop);
  return out;
}

// Out-of-range values are pulled back rather than refused. A priority of -1 gives 10 and 300 gives
// 255, while 0 is passed over with a message; severity 12 becomes 10 and -3 becomes 0. The last
// row also shows that the shortened keyword is accepted.
TEST_F(Circuit, PriorityAndTimingSeverity) {
  const struct {
    const char* text;
    int priority, severity;
    const char* message;
  } cases[] = {
      {"(priority -1))", 10, -1, nullptr},        {"(priority 300))", 255, -1, nullptr},
      {"(priority 0))", 0, -1, "A priority of zero will be ignored."},
      {"(timing_severity 12))", 0, 10, nullptr},  {"(timi -3))", 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Both fields start from known values in each row, so a severity of -1 afterwards means that
    // the priority clause did not touch it.
    rule->priority = 0;
    rule->timing_severity = -1;
    ASSERT_EQ(circuit(c.text), 0) << messages;
    EXPECT_EQ(rule->priority, c.priority);
    EXPECT_EQ(rule->timing_severity, c.severity);
    if (c.message) {
      EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
  }
}

TEST_F(Circuit, TimeWindows) {
  ASSERT_EQ(circuit("(switch_window 10 20 5 30))"), 0) << messages;
  // The windows come out ordered by start time although the text gives 10 to 20 before 5 to 30.
  EXPECT_EQ(windows(rule->switch_window), (std::vector<std::pair<int, int>>{{5, 30}, {10, 20}}));
  ASSERT_EQ(circuit("(sample_window -1 0))"), 0) << messages;
  EXPECT_TRUE(rule->rule_flags & rule_flag_bits::kSampleWindowOff) << "a negative start opens the window";
  EXPECT_EQ(rule->sample_window, nullptr);
  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {"(switch_window 20 10))", "Time window stop time is less than start time, while parsing switch_window"},
      {"(switch_window))", "No time window pairs while parsing switch_window"},
      {"(switch_window 1 -4))", "Expected positive integer, saw -4 while parsing switch_window"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(circuit(c.text), 1);
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
  // The two windows are those of the first read in this test; three refused clauses have come
  // since.
  EXPECT_EQ(windows(rule->switch_window).size(), 2u) << "a refused list leaves the previous one";
}

// The shield gap and width count only while the rule mask has its
// shielding bit: a shield that is on sets it, one that is off does not, and
// the next design starts without it.
TEST_F(Circuit, AShieldThatIsOnEnablesTheShieldSizes) {
  get_net("GND");
  ASSERT_EQ(circuit("(shield off))"), 0) << messages;
  EXPECT_FALSE(shielding_rules_present());
  ASSERT_EQ(circuit("(shield on (use_net GND)))"), 0) << messages;
  EXPECT_TRUE(shielding_rules_present());
  reset_rules();
  EXPECT_FALSE(shielding_rules_present());
}

TEST_F(Circuit, ShieldUseViaAndUseLayer) {
  net_typ* gnd = get_net("GND");
  get_net("VCC");
  get_padstack("v1");
  term_typ* via = get_via("v1");
  // The shield's nested parentheses are followed by three more clauses in the same text, so a
  // shield reader that stopped too early or too late would spoil the priority, via or layer that
  // comes after.
  ASSERT_EQ(circuit("(shield on (use_net GND VCC)) (priority 5) (use_via v1) (use_layer L1 L3))"), 0) << messages;
  EXPECT_EQ(rule->shield, 2) << "parallel unless a type is given";
  EXPECT_EQ(rule->shield_use_net, gnd);
  ASSERT_NE(rule->shield_use_net2, nullptr);
  EXPECT_EQ(rule->priority, 5) << "reading goes on after the shield's parentheses";
  ASSERT_NE(rule->use_via, nullptr);
  // The link points at the via's padstack, not at the via term.
  EXPECT_EQ(rule->use_via->item, via->p_pads);
  int layers = 0;
  for (const link_typ* l = rule->use_layer; l; l = l->next) ++layers;
  // L1 L3 names two layers and is not a range, so L2 is not among them.
  EXPECT_EQ(layers, 2);
  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {"(shield on (use_net GND)))", "Cannot shield net to itself."},
      {"(shield on (type coax)))", "A shield rule needs the net to shield with (use_net)."},
      {"(use_via nosuch))", "Unrecognized via nosuch"},
      {"(use_layer L9))", "Unrecognized Layer L9"},
      {"(use_layerset S))", "Unrecognized Layerset S"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.text);
    // GND is passed as the owner, which is what turns the first row into a net shielding itself.
    EXPECT_EQ(circuit(c.text, gnd), 1);
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
}

// A use_via or use_layer clause read to its ")" tells the next overlay to
// take the list as read, so that an empty clause clears an inherited list;
// a clause refused part way tells nothing.
TEST_F(Circuit, ListClausesReadWholeAreGivenOnceToTheOverlay) {
  get_padstack("v1");
  get_via("v1");
  make_layer_set("S1");
  // A use_layerset clause sets the same mark as use_layer. The empty clauses count as given, while
  // a clause with an unknown name returns 1 and leaves its mark at 0.
  const struct {
    const char* text;
    int result;
    int via_given;
    int layer_given;
  } cases[] = {
      {"(use_via v1))", 0, 1, 0},      {"(use_via))", 0, 1, 0},          {"(use_layer L1 L3))", 0, 0, 1},
      {"(use_layer))", 0, 0, 1},       {"(use_layerset S1))", 0, 0, 1},  {"(priority 5))", 0, 0, 0},
      {"(use_via nosuch))", 1, 0, 0},  {"(use_layer L9))", 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The marks are global and not part of the rule, and reading alone does not take them back, so
    // each row has to start them at 0.
    set_use_via_given_once(0);
    set_use_layer_given_once(0);
    EXPECT_EQ(circuit(c.text), c.result) << messages;
    EXPECT_EQ(use_via_given_once(), c.via_given);
    EXPECT_EQ(use_layer_given_once(), c.layer_given);
  }
  set_use_via_given_once(0);
  set_use_layer_given_once(0);
}

// An object routes on one of its layer sets, chosen by where its wires lie:
// sets that share a signal layer leave that choice open and are refused.
TEST_F(Circuit, UseLayerSetsMayNotShareASignalLayer) {
  // S1 holds layers 1 and 2, S2 holds 2 and 3, S3 holds 3 and P holds 1. S1 and S2 therefore meet
  // on L2, S2 and S3 on L3, and S1 and P on L1.
  layer_set_typ* sets[4] = {make_layer_set("S1"), make_layer_set("S2"), make_layer_set("S3"), make_layer_set("P")};
  add_layer_to_set(sets[0], layer_record(1));
  add_layer_to_set(sets[0], layer_record(2));
  add_layer_to_set(sets[1], layer_record(2));
  add_layer_to_set(sets[1], layer_record(3));
  add_layer_to_set(sets[2], layer_record(3));
  add_layer_to_set(sets[3], layer_record(1));
  // This assignment replaces the signal bit instead of adding to it, so L1, the layer S1 and P
  // share, no longer counts as a signal layer.
  layer_record(1)->kind_flags = layer_kind_bits::kPower;
  const struct {
    const char* text;
    int result;
    // A refused clause leaves the rule with no sets at all, not with the two an earlier row put
    // there. With S3 S1 S2, the last set clashes with both others, and the message names L3,
    // shared with the set listed first.
    int sets;  // on the rule afterwards
    const char* message;
  } cases[] = {
      {"(use_layerset S1 S3))", 0, 2, nullptr},
      {"(use_layerset S1 S2))", 1, 0, "Duplicate signal layer L2 found in layerset S2"},
      {"(use_layerset S3 (exclusive_layer_set on) S2))", 1, 0, "Duplicate signal layer L3 found in layerset S2"},
      {"(use_layerset S3 S1 S2))", 1, 0, "Duplicate signal layer L3 found in layerset S2"},
      {"(use_layerset P S1))", 0, 2, nullptr},  // they share only a power layer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(circuit(c.text), c.result) << messages;
    int sets_on_rule = 0;
    for (const link_typ* l = rule->use_layerset; l; l = l->next) ++sets_on_rule;
    EXPECT_EQ(sets_on_rule, c.sets);
    if (c.message) EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    else EXPECT_EQ(messages, "");
  }
  for (layer_set_typ* s : sets) forget_layer_set(s);
}

TEST_F(Circuit, LayerRules) {
  layer_record(2)->kind_flags = layer_kind_bits::kPower;
  {
    // Reading starts at the layer names, after the keyword, and ends at the descriptor's closing
    // parenthesis.
    text_source text("L1 L3 L1 (rule (width 7) (clearance 4)))");
    ASSERT_EQ(read_layer_rule(rule), 0);
  }
  std::vector<int> layers;
  for (const layer_rule_cell* c = rule->layer_rules; c; c = c->next) {
    layers.push_back(c->layer);
    EXPECT_EQ(c->rule->width, 7);
  }
  EXPECT_EQ(layers.size(), 2u) << "a layer named twice counts once";
  {
    text_source text("L2 (rule (width 9))) (next)");
    output_capture capture;
    EXPECT_EQ(read_layer_rule(rule), 0) << "a plane layer is passed over with success";
    EXPECT_NE(capture.err().find("Layer L2 is not a signal or mixed layer."), std::string::npos);
  }
  // Unlike a plane layer, an unknown layer and a missing layer name are both errors.
  const char* refused[] = {"L9 (rule (width 1)))", "(rule (width 1)))"};
  for (const char* text : refused) {
    text_source source(text);
    output_capture capture;
    EXPECT_EQ(read_layer_rule(rule), 1) << text;
  }
}

// The sign of the weight tells the kinds apart: above zero is a noise entry, otherwise it is not.
// The optional next argument lets a list be written as nested calls, first entry outermost.
segment_rule_entry* entry(double weight, segment_rule_entry* next = nullptr) {
  segment_rule_entry* e = new_segment_rule_entry();
  e->weight = weight;
  e->next = next;
  return e;
}

TEST_F(Circuit, OverlayPurgesAndMergesSegmentLists) {
  rule->parallel_segments = entry(2.0, entry(-1.0));
  rule_typ* source = clone_rule(nullptr);
  // The flag on the source makes the overlay remove noise entries from the target: the entry with
  // weight 2.0 goes and the one with -1.0 stays.
  source->rule_flags |= rule_flag_bits::kParallelNoiseOff;
  source->tandem_segments = entry(-3.0);
  source->width = 12;
  EXPECT_TRUE(overlay_rule(rule, source, &default_rule(), true, true));
  EXPECT_EQ(rule->width, 12);
  ASSERT_NE(rule->parallel_segments, nullptr);
  EXPECT_EQ(rule->parallel_segments->weight, -1.0) << "the noise entry is gone";
  EXPECT_EQ(rule->parallel_segments->next, nullptr);
  ASSERT_NE(rule->tandem_segments, nullptr);
  // The two rules are freed separately, the source at the end of this test and the target in
  // TearDown, so a shared list would be released twice.
  EXPECT_NE(rule->tandem_segments, source->tandem_segments) << "copied, not shared";
  EXPECT_TRUE(rule->rule_flags & rule_flag_bits::kParallelNoiseOff);
  normalise_segment_lists(rule);
  // The overlay leaves the flag standing on the target; normalising the lists is the step that
  // clears it.
  EXPECT_FALSE(rule->rule_flags & rule_flag_bits::kParallelNoiseOff);
  rule_typ::free_segment_lists(source);
  destroy_rule(source);
}

segment_rule_entry* entry_at(int32_t gap, int32_t length, double weight, segment_rule_entry* next = nullptr) {
  segment_rule_entry* e = entry(weight, next);
  e->gap = gap;
  e->length = length;
  return e;
}

// The table as (gap, length, noise) triples, in list order.
std::vector<std::vector<double>> table_of(const segment_rule_entry* e) {
  // The weight is reduced to 1 for noise and 0 otherwise, so comparisons depend on the kind and
  // not on the exact weight.
  std::vector<std::vector<double>> out;
  for (; e; e = e->next) out.push_back({double(e->gap), double(e->length), e->weight > 0.0 ? 1.0 : 0.0});
  return out;
}

// The same table given to a rule twice (a rules file run on the design it
// was written from) leaves one table: an entry takes the place of the
// target's entry of its gap and kind, and only a new gap or kind is added.
TEST_F(Circuit, OverlayKeepsOneEntryPerGapAndKind) {
  rule_typ* source = clone_rule(nullptr);
  source->parallel_segments = entry_at(300, 5000, -1.0, entry_at(200, 4000, 0.5));
  // Source gap 300 meets an entry of the same kind, whose length goes from 9000 to 5000. Source
  // gap 200 is a noise entry and the target's is not, so 7000 stays and the noise entry of 4000 is
  // added at the end. The second overlay then finds both kinds present and adds nothing.
  rule->parallel_segments = entry_at(300, 9000, -1.0, entry_at(200, 7000, -1.0));
  overlay_rule(rule, source, &default_rule(), true, true);
  overlay_rule(rule, source, &default_rule(), true, true);
  const std::vector<std::vector<double>> want = {{300, 5000, 0}, {200, 7000, 0}, {200, 4000, 1}};
  EXPECT_EQ(table_of(rule->parallel_segments), want);
  EXPECT_NE(rule->parallel_segments, source->parallel_segments) << "copied, not shared";
  rule_typ::free_segment_lists(source);
  destroy_rule(source);
}

// A per-layer table given again replaces the layer's own, which goes with
// it (the checker's build reports a table left behind).
TEST_F(Circuit, LayerRuleTableGivenAgainReplacesItsOwn) {
  // Each call makes a cell with a rule and a table of its own. The caller owns all three and has
  // to release them.
  auto layer_list = [](int32_t length) {
    auto* cell = new layer_rule_cell;
    cell->layer = 2;
    cell->rule = clone_rule(nullptr);
    cell->rule->tandem_segments = entry_at(260, length, -1.0);
    return cell;
  };
  layer_rule_cell* given = layer_list(2000);
  layer_rule_cell* again = layer_list(3000);
  // Merging into a null target builds a new list and leaves the given one with its owner, which is
  // why three separate lists are released at the end.
  layer_rule_cell* target = merge_layer_rule_lists(nullptr, given);
  target = merge_layer_rule_lists(target, again);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->next, nullptr);
  const std::vector<std::vector<double>> want = {{260, 3000, 0}};
  EXPECT_EQ(table_of(target->rule->tandem_segments), want);
  EXPECT_NE(target->rule->tandem_segments, again->rule->tandem_segments) << "the cell's own copy";
  for (layer_rule_cell* list : {given, again, target}) {
    rule_typ::free_segment_lists(list->rule);
    destroy_rule(list->rule);
    delete list;
  }
}

TEST_F(Circuit, VirtualPinsAreFoundOrMade) {
  net_typ* n = get_net("N");
  // The pin call is not given a net: a new pin goes to the current net, so that has to be set
  // first.
  set_current_net(n);
  term_typ* v = find_or_make_virtual_pin("V1", true, 100, 200, 50, nullptr, 1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->net(), n);
  EXPECT_EQ(v->x, 100);
  EXPECT_TRUE(v->kind_word & term_kind::kVirtualPlaced);
  // The second call passes no position, yet the pin already made under that name is returned.
  EXPECT_EQ(find_or_make_virtual_pin("V1", false, 0, 0, 0, nullptr, 1), v) << "a second naming reuses it";
  // The power check is tried with a new name, V2, because V1 exists by now and would be found
  // instead of made.
  n->flags |= net_flags::kPowerNet;
  output_capture capture;
  EXPECT_EQ(find_or_make_virtual_pin("V2", false, 0, 0, 0, nullptr, 1), nullptr);
  EXPECT_NE(capture.err().find("You cannot create a virtual_pin in a power net."), std::string::npos);
}

// A net with a pin on layer 1 only, use layer 3 and the given vias (low,
// high layer pairs).
TEST_F(Circuit, UseLayerAccess) {
  // The search starts at layer 3. A via from 1 to 2 alone does not touch that layer, so layer 1
  // stays out of reach; adding one from 2 to 3 links 3 to 2 to 1, and a via from 1 to 3 gets there
  // directly.
  const struct {
    std::vector<std::pair<int, int>> vias;
    bool listed;
  } cases[] = {{{{1, 2}}, true}, {{{1, 2}, {2, 3}}, false}, {{{1, 3}}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vias.size());
    std::vector<bool> reached;
    link_typ* layers = new_link_to(layer_record(3));
    link_typ* vias = nullptr;
    std::vector<padstack_typ*> pads;
    for (auto [lo, hi] : c.vias) {
      padstack_typ* p = get_padstack(("v" + std::to_string(lo) + std::to_string(hi)).c_str());
      p->zlo = static_cast<uint8_t>(lo);
      p->zhi = static_cast<uint8_t>(hi);
      link_typ* l = new_link_to(p);
      l->next = vias;
      vias = l;
    }
    EXPECT_EQ(reachable_layers(layers, vias, nullptr, &reached), 1);
    // The result is indexed by layer number, so entry 1 is layer 1. A pin there is reported
    // exactly when its layer was not reached.
    EXPECT_EQ(!reached[1], c.listed) << "layer 1 is reached from layer 3";
    EXPECT_TRUE(reached[3]);
    // Just the links are freed; the layer record and padstacks they point at are used again by
    // later rows.
    free_links(layers);
    free_links(vias);
  }
}

TEST_F(Circuit, UseLayerAccessReportsFivePinsAndTenReports) {
  db.through_pad("unused", 5);
  padstack_typ* pad = db.smd_pad("smd", 5);
  padstack_typ* v12 = get_padstack("v12");
  // This via joins layers 1 and 2, so with layer 3 as the use layer it offers no way to the pins.
  v12->zlo = 1, v12->zhi = 2;
  image_typ* image = db.image("R");
  db.image_pin(image, "1", 0, 0, pad);
  // The reports are counted across nets, so the count is reset once ahead of the loop; resetting
  // it for each net would keep the limit of ten from being reached.
  reset_net_rule_checks();
  std::string all;
  for (int n = 0; n < 11; ++n) {
    net_typ* net = db.net(("N" + std::to_string(n)).c_str());
    // Seven pins per net exceed the limit of five listed pins, and eleven nets exceed the limit of
    // ten reports, each by a small margin.
    for (int i = 0; i < 7; ++i) {
      place_typ* c = db.component(("C" + std::to_string(n) + "_" + std::to_string(i)).c_str(), image, i * 100, n * 100);
      db.connect(net, c, "1");
    }
    net->own_rule = clone_rule(nullptr);
    net->own_rule->use_layer = new_link_to(layer_record(3));
    net->own_rule->use_via = new_link_to(v12);
    output_capture capture;
    check_net_rules(nullptr, net, net_check::kUseLayerAccess);
    all += capture.err();
    if (n == 0) {
      const std::string err = capture.err();
      int listed = 0;
      for (size_t at = err.find("Component pin"); at != std::string::npos; at = err.find("Component pin", at + 1))
        ++listed;
      EXPECT_EQ(listed, 5);
      EXPECT_NE(err.find("There are more than 5 pins without access"), std::string::npos) << err;
      EXPECT_NE(err.find("Add vias to the use_via rule"), std::string::npos) << err;
    }
    free_links(net->own_rule->use_layer);
    free_links(net->own_rule->use_via);
    // The pointers are cleared after the lists are freed, so the rule holds no freed lists when it
    // is destroyed.
    net->own_rule->use_layer = net->own_rule->use_via = nullptr;
    destroy_rule(net->own_rule);
    net->own_rule = nullptr;
  }
  int reports = 0;
  // Every report carries this advice once, so counting it counts the reports: eleven nets fail the
  // check and the last one adds none.
  for (size_t at = all.find("Add vias"); at != std::string::npos; at = all.find("Add vias", at + 1)) ++reports;
  EXPECT_EQ(reports, 10) << "a run makes at most ten access reports";
}

}  // namespace
