// The rule descriptor: every (rule ...) of the design file filled keyword by
// keyword into one rule record.
#include <string>

#include "database/check_settings.h"
#include "reader/rule_descriptor.h"
#include "database/design_rule_settings.h"
#include "reader_fixture.h"
#include "database/rules.h"
#include "rules/rule_reset.h"
#include "runtime/token_reader.h"

namespace {

// Each test fills one rule that starts with the content of the default rule. Reads do not reset
// it: a second read in the same test adds to what the first left, unless the test copies the
// default rule back in between.
class RuleDescriptors : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    // The resets come before the clone so that the rule starts from fresh defaults and not from
    // what an earlier test left.
    reset_rules();
    reset_design_rule_settings();
    rule = clone_rule(nullptr);
  }
  void TearDown() override {
    destroy_rule(rule);
    design_check_settings = check_settings();
    ReaderTest::TearDown();
  }
  // Reads "rule" and the descriptor from the text; 0 on success.
  int read(const char* text) {
    output_capture capture;
    text_source source(text);
    char token[kTokenBuffer];
    int code;
    // Takes the word "rule", so the descriptor reader starts just behind it. That is why the texts
    // have no opening parenthesis but do end with the one that closes the descriptor.
    read_token(&code, token);
    const int r = read_rule_descriptor(rule, &reorder_given);
    output = capture.err();
    return r;
  }
  rule_typ* rule = nullptr;
  bool reorder_given = false;
  std::string output;
};

TEST_F(RuleDescriptors, EmptyDescriptorsChangeNothing) {
  // Cleared by hand after the set-up, so that a raised flag can only come from the reads below.
  // The last read, with a real width, shows that the flag does respond.
  rules_stale_flag = false;
  for (const char* text : {"rule)", "rule )"}) {
    EXPECT_EQ(read(text), 0);
    EXPECT_TRUE(rule_typ::same_content(rule, &default_rule()));
  }
  EXPECT_FALSE(rule_cache_stale()) << "an empty descriptor invalidates nothing";
  EXPECT_EQ(read("rule (width 5))"), 0);
  EXPECT_TRUE(rule_cache_stale());
}

// An untyped clearance reaches pairs that are not named, as pin to pin shows with 5. The typed one
// after it replaces only its own pairs with 6, and a pair is stored in both orders, so wire_via
// also sets via to wire.
TEST_F(RuleDescriptors, WidthsAndClearances) {
  ASSERT_EQ(read("rule (width 8) (width 0) (clear 5) (clearances 6 (type wire_via smd_smd)))"), 0) << output;
  EXPECT_EQ(rule->width, 8) << "a zero width is ignored";
  EXPECT_NE(output.find("A width of zero will be ignored."), std::string::npos);
  EXPECT_EQ(rule->clearance[RULE_PIN][RULE_PIN], 5);
  EXPECT_EQ(rule->clearance[RULE_WIRE][RULE_VIA], 6);
  EXPECT_EQ(rule->clearance[RULE_VIA][RULE_WIRE], 6);
  EXPECT_EQ(rule->clearance[RULE_SMD][RULE_SMD], 6);
  EXPECT_TRUE(design_rules.typed_clearances_present);
  EXPECT_EQ(read("rule (clearance 5 (type)))"), 1) << "a type list names at least one type";
}

TEST_F(RuleDescriptors, UnknownClearanceTypesAreWarnedOnceAndPassedOver) {
  // Exports of open PCB editors name clearance types of their own.
  ASSERT_EQ(read("rule (clearance 5 (type default_smd smd_smd)) (clearance 7 (type default_smd)) (width 3))"), 0)
      << output;
  // The second clearance names nothing but an unknown type. It must not fall back to an untyped
  // clearance, which would turn this 5 into 7.
  EXPECT_EQ(rule->clearance[RULE_SMD][RULE_SMD], 5);
  EXPECT_EQ(rule->width, 3);
  const std::string warning = "Unrecognized clearance type default_smd.";
  const size_t first = output.find(warning);
  ASSERT_NE(first, std::string::npos) << output;
  EXPECT_EQ(output.find(warning, first + 1), std::string::npos) << "warned once";
}

// A daisy order leaves tjunction at 2 whichever item comes first: it replaces an earlier "on", and
// a later "on" does not change it.
TEST_F(RuleDescriptors, OrderAndJunctionsInteract) {
  ASSERT_EQ(read("rule (tjunction on) (reorder daisy (type balanced)))"), 0);
  EXPECT_EQ(rule->tjunction, 2);
  EXPECT_EQ(rule->reorder, 2);
  EXPECT_EQ(rule->daisy_type, 1);
  EXPECT_TRUE(reorder_given);
  // Without this copy the 2 left by the first read would satisfy the check after the second one.
  rule_typ::copy(rule, &default_rule());
  ASSERT_EQ(read("rule (reorder daisy) (tjunction on) (junction_type supply))"), 0);
  EXPECT_EQ(rule->tjunction, 2) << "on does not override a daisy order";
  EXPECT_EQ(rule->junction_type, 3);
  EXPECT_EQ(read("rule (reorder zigzag))"), 1);
}

TEST_F(RuleDescriptors, ValuesOfOtherItems) {
  ASSERT_EQ(read("rule (tandem_shield_depth -3) (spiral_via off) (width 4) (stack_via any_overlap (stack_cut))"
                 " (via_at_smd on (grid on) (fit off)) (allow_redundant_wiring on) (limit_vias 3)"
                 " (shield_loop closed) (max_stub 40))"),
            0)
      << output;
  // A negative depth is stored as -1 whatever its size, here for -3.
  EXPECT_EQ(rule->tandem_shield_depth, -1);
  // Switching the spiral via off still creates its pattern record; bit 0 of the flags, being
  // clear, says that it is off.
  ASSERT_NE(rule->spiral_via, nullptr);
  EXPECT_EQ(rule->spiral_via->flags & 1u, 0u);
  EXPECT_EQ(rule->width, 4);
  EXPECT_EQ((rule->rule_flags & rule_flag_bits::kStackViaMask) >> rule_flag_bits::kStackViaShift, 4u);
  // Turning fit off sets a bit of its own, the centre-enclosed one, besides those for on and grid.
  EXPECT_EQ(rule->via_at_smd, via_at_smd_bits::kOn | via_at_smd_bits::kGrid | via_at_smd_bits::kCentreEnclosed);
  EXPECT_EQ(rule->redundant_wiring, 2);
  EXPECT_EQ(rule->limit_vias, 3);
  EXPECT_EQ((rule->rule_flags & rule_flag_bits::kShieldLoopMask) >> rule_flag_bits::kShieldLoopShift, 2u);
  EXPECT_EQ(rule->max_stub, 40);
  free_via_pattern(rule->spiral_via);
  // The rule is destroyed in TearDown, so it must not keep a pointer to the freed pattern.
  rule->spiral_via = nullptr;
}

// Model 2 keeps the capacitance ratio and drops max_noise, model 0 does the reverse. The item that
// does not fit is reported but is no error: both reads return 0. An untouched max_noise is -1.
TEST_F(RuleDescriptors, CrosstalkModelDecidesWhatIsKept) {
  set_crosstalk_model(2);
  ASSERT_EQ(read("rule (max_noise 0.5) (max_coupling_capacitance_ratio 3))"), 0);
  EXPECT_EQ(rule->max_noise, -1.0);
  EXPECT_EQ(rule->max_coupling_capacitance_ratio, 3);
  EXPECT_NE(output.find("'max_noise' is incompatible"), std::string::npos);
  set_crosstalk_model(0);
  ASSERT_EQ(read("rule (max_noise 0.5) (max_coupling_capacitance_ratio 4))"), 0);
  EXPECT_EQ(rule->max_noise, 0.5);
  // Still the 3 of the first read; the 4 was dropped.
  EXPECT_EQ(rule->max_coupling_capacitance_ratio, 3);
  EXPECT_NE(output.find("'coupling_capacitance_ratio' is incompatible"), std::string::npos);
}

// Items take effect as they are read and nothing is rolled back, so the width of 6 ahead of the
// bad item survives the failure. The two source_seg_ratio cases fail in different checks: 0 is not
// positive, 100 is positive but beyond 99.
TEST_F(RuleDescriptors, FailuresKeepWhatWasRead) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"rule (width 6) (source_seg_ratio 0))", "Expected positive integer, saw 0 while parsing source_seg_ratio"},
      {"rule (width 6) (source_seg_ratio 100))", "value 100 out of range.  Valid range is 1 to 99"},
      {"rule (width 6) (wombat 1))", "Unrecognized token wombat while parsing rule"},
      {"rule (width 6) (track_id x))", "Expected integer, saw x while parsing track_id"},
      {"rule (width 6) (stagger_array horizontal))", "Unrecognized token horizontal while parsing stagger_array"},
      {"rule (width 6) (max_stub 7 8))", "Expected token ), saw 8 while parsing max_stub"},
      {"rule (width 6) (use_via nosuch))", "Unrecognized via nosuch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Puts back the default width, so that the 6 checked below comes from this case and not from
    // the one before.
    rule_typ::copy(rule, &default_rule());
    EXPECT_EQ(read(c.text), 1);
    EXPECT_EQ(rule->width, 6);
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
  free_via_pattern(rule->staggered_via);
  rule->staggered_via = nullptr;
}

TEST_F(RuleDescriptors, CoupledSegmentItemsFillTheirListAndTheFeatureWord) {
  ASSERT_EQ(read("rule (parallel_segment (gap 5) (limit 100)) (width 9))"), 0) << output;
  EXPECT_EQ(rule->width, 9);
  ASSERT_NE(rule->parallel_segments, nullptr);
  EXPECT_EQ(rule->parallel_segments->gap, 5);
  // The limit of the item is kept in the length field of the list entry.
  EXPECT_EQ(rule->parallel_segments->length, 100);
  EXPECT_TRUE(design_rules.features & rule_feature_bits::kCoupledSegments);
  // The test releases the segment lists itself, before TearDown destroys the rule.
  rule_typ::free_segment_lists(rule);
}
}  // namespace
