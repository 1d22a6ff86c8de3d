// The rule and circuit commands: the rule each target reaches, the rollback
// of a command that fails half way, and undo and redo of rule edits.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/reader_state.h"
#include "rules/class_pair_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "shell/rule_edit.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_rules_keeper.h"
#include "undo/undo_commands.h"

namespace {

// A design of two layers, two nets and a class holding both, with an empty
// undo history; the class-pair tables are forgotten afterwards.
class RuleCommands : public ::testing::Test {
 protected:
  // Both nets join class K, but neither they nor the class has a rule yet. The tests rely on that
  // when they expect a null rule after a failure or after the last undo.
  RuleCommands() : b(2) {
    clear_undo_history();
    reset_class_pair_rules();
    a = b.net("A");
    c = b.net("C");
    cls = make_class("K");
    add_net_to_class(cls, a);
    add_net_to_class(cls, c);
  }
  int run(const char* line, std::string* messages = nullptr) {
    // A value no test expects, so a result that was never set cannot pass for success or failure.
    int result = -9;
    const std::string text = run_command_line(line, &result);
    if (messages) *messages = text;
    return result;
  }

  design_builder b;
  net_typ* a = nullptr;
  net_typ* c = nullptr;
  net_class_typ* cls = nullptr;
  // Its saved record stands for the design rule as it was before the test; the tests compare
  // against it once their edits are undone.
  design_rules_keeper rules;
};

// The width of the rule a holder has; -2 for a holder without a rule.
int32_t width_of(const rule_typ* rule) { return rule ? rule->width : -2; }

TEST_F(RuleCommands, EachTargetReachesItsRuleAndUndoRedoFollow) {
  struct row {
    const char* line;
    // A function and not a pointer, because the record itself can come and go: a net has no rule
    // before the command, one after it and none again after undo. Each check has to look the
    // holder up afresh.
    std::function<const rule_typ*()> rule;
  };
  const row rows[] = {
      {"rule pcb (width 12)", [] { return &design_default_rule(); }},
      {"rule design (width 12)", [] { return &design_default_rule(); }},
      {"rule layer L2 (width 12)", [] { return layer_record(2)->layer_rule; }},
      {"rule class K (width 12)", [this] { return cls->rule; }},
      {"rule net A (width 12)", [this] { return a->own_rule; }},
  };
  for (const row& r : rows) {
    // This is -2 for a holder that has no rule yet. The checks ask that the width is positive and
    // has changed, not that it equals the 12 typed in the command.
    const int32_t before = width_of(r.rule());
    EXPECT_EQ(run(r.line), 0) << r.line;
    const int32_t after = width_of(r.rule());
    EXPECT_GT(after, 0) << r.line;
    EXPECT_NE(after, before) << r.line;
    EXPECT_EQ(run("undo"), 0);
    EXPECT_EQ(width_of(r.rule()), before) << r.line << ": undo puts the old rule back";
    EXPECT_EQ(run("redo"), 0);
    EXPECT_EQ(width_of(r.rule()), after) << r.line << ": redo applies it again";
    // The pcb and design rows reach the same record. Without this last undo the second of them
    // would start at the width it is about to set, and the check for a change would fail.
    EXPECT_EQ(run("undo"), 0);
  }
}

TEST_F(RuleCommands, UndoBringsBackTheWholeRuleAndItsAbsence) {
  ASSERT_EQ(run("rule net A (width 5) (clearance 4)"), 0);
  // The next command may change the net's rule in place or replace it, so the comparison needs a
  // copy that stays apart from it. The test owns the copy and frees it once the last comparison is
  // done.
  rule_typ* saved = detached_copy(a->own_rule);
  ASSERT_EQ(run("rule net A (clearance 9 (type wire_wire)) (max_total_vias 3)"), 0);
  // Shows that the second command did change the rule; otherwise the equality after undo would
  // prove nothing.
  EXPECT_FALSE(rule_typ::same_content(a->own_rule, saved));
  ASSERT_EQ(run("undo"), 0);
  EXPECT_TRUE(rule_typ::same_content(a->own_rule, saved));
  free_scratch_rule(saved);
  ASSERT_EQ(run("undo"), 0);
  EXPECT_EQ(a->own_rule, nullptr) << "the rule the first command made goes again";
}

TEST_F(RuleCommands, AFailingBodyChangesNothing) {
  std::string messages;
  // The width is read before the unknown clause stops the body, so this tests taking back work
  // already done and not merely refusing a bad line.
  EXPECT_EQ(run("rule net A (width 20) (nosuch 3)", &messages), 1);
  EXPECT_NE(messages.find("nosuch"), std::string::npos) << messages;
  EXPECT_EQ(a->own_rule, nullptr) << "the width read before the error is taken back";
  EXPECT_EQ(run("rule layer L1 (width 20) (nosuch 3)"), 1);
  EXPECT_EQ(layer_record(1)->layer_rule, nullptr) << "a new layer rule goes with the failure";
  ASSERT_EQ(run("rule pcb (width 30)"), 0);
  const int32_t width = design_default_rule().width;
  // Input that ends inside a clause counts as a failure too, and the 40 read before it must not
  // replace the 30.
  EXPECT_EQ(run("rule pcb (width 40) (clearance"), 1);
  EXPECT_EQ(design_default_rule().width, width);
  // This undo has to reach the command that set 30. Had the failed command recorded a step, the
  // undo would be spent on that, and the width would stay at 30 instead of returning to the saved
  // value.
  EXPECT_EQ(run("undo"), 0) << "the failed command left nothing to undo";
  EXPECT_EQ(design_default_rule().width, rules.saved->width);
}

// The form's "pcb_defer_shield" mirrors the design rule's defer_shield:
// undo, redo and a failing command must keep the two in step.
TEST_F(RuleCommands, DeferShieldAndItsFormVariableUndoTogether) {
  // The text is copied into a std::string before it is released, and a missing variable reads as
  // an empty string.
  const auto form_value = [] {
    char* text = gui_get_variable_string("pcb_defer_shield", 1);
    std::string value = text ? text : "";
    free_string(text);
    return value;
  };
  // Shifts the field down to a plain number, so that "on" compares as 2 wherever the bits lie
  // within the flags.
  const auto deferred = [] {
    return (design_default_rule().rule_flags & rule_flag_bits::kDeferShieldMask) >> rule_flag_bits::kDeferShieldShift;
  };
  // Gives the form a known value before the command, so undo has a definite "off" to return to.
  gui_set_variable("pcb_defer_shield", "off", nullptr, 2);
  ASSERT_EQ(run("rule pcb (defer_shield on)"), 0);
  EXPECT_EQ(form_value(), "on");
  EXPECT_EQ(deferred(), 2u);
  ASSERT_EQ(run("undo"), 0);
  EXPECT_EQ(form_value(), "off") << "undo takes the form back with the rule";
  // The rule is compared with its saved flags and not with a fixed "off" value, because the form's
  // starting value was set separately above.
  EXPECT_EQ(deferred(), (rules.saved->rule_flags & rule_flag_bits::kDeferShieldMask) >> rule_flag_bits::kDeferShieldShift);
  ASSERT_EQ(run("redo"), 0);
  EXPECT_EQ(form_value(), "on");
  EXPECT_EQ(deferred(), 2u);
  // The off is read before the unknown clause fails, so both the form and the rule have to be
  // turned back on.
  EXPECT_EQ(run("rule pcb (defer_shield off) (nosuch 3)"), 1);
  EXPECT_EQ(form_value(), "on") << "a failing command leaves the form as it found it";
  EXPECT_EQ(deferred(), 2u);
  // Undoes the redone command; the failed one in between must not have added a step of its own.
  ASSERT_EQ(run("undo"), 0);
  EXPECT_EQ(form_value(), "off");
}

TEST_F(RuleCommands, TargetsAndNamesThatAreMissingOrUnknown) {
  struct row {
    const char* line;
    int result;
    const char* message;  // part of the report, or "" for none
  };
  // The command alone, or with net or class but no name, does nothing and returns 0, while
  // group_set without more is an error. The remaining rows give an unknown target, an unknown name
  // or an unclosed parenthesis.
  const row rows[] = {
      {"rule", 0, ""},
      {"rule net", 0, ""},
      {"rule class", 0, ""},
      {"rule group_set", 1, "Unexpected end of file"},
      {"rule bogus (width 3)", 1, "Unrecognized token bogus while parsing rule"},
      {"rule net NOPE (width 3)", 1, "Unrecognized net NOPE"},
      {"rule layer NOPE (width 3)", 1, "Unrecognized layer NOPE"},
      {"rule class NOPE (width 3)", 1, "Unrecognized class NOPE"},
      {"rule padstack NOPE (width 3)", 1, "Unrecognized Padstack NOPE"},
      {"rule class_class K NOPE (width 3)", 1, "Unrecognized class NOPE"},
      {"rule class_class K K (directional (width 3)", 1, "directional"},
  };
  for (const row& r : rows) {
    std::string messages;
    EXPECT_EQ(run(r.line, &messages), r.result) << r.line;
    if (*r.message) {
      EXPECT_NE(messages.find(r.message), std::string::npos) << r.line << "\n" << messages;
    } else {
      // An empty entry means that the command must stay silent, not that its messages go
      // unchecked.
      EXPECT_EQ(messages, "") << r.line;
    }
  }
  // One look after all the rows is enough: a width 3 that had reached net A or class K in any of
  // them would have left a rule here.
  EXPECT_EQ(a->own_rule, nullptr);
  EXPECT_EQ(cls->rule, nullptr);
}

TEST_F(RuleCommands, SelectedNetsTakeTheBodyOnce) {
  a->flags |= net_flags::kSelected;
  ASSERT_EQ(run("rule selected (width 7)"), 0);
  ASSERT_NE(a->own_rule, nullptr);
  EXPECT_GT(a->own_rule->width, 0);
  EXPECT_EQ(c->own_rule, nullptr) << "an unselected net is left alone";
  ASSERT_EQ(run("undo"), 0);
  EXPECT_EQ(a->own_rule, nullptr);
  a->flags &= ~net_flags::kSelected;
}

TEST_F(RuleCommands, AGrowingClearanceWarnsOnceInIcMode) {
  // Gives both nets a clearance to grow from. The selected command then raises it from 5 to 9
  // outside IC mode and from 9 to 12 inside it, so the mode decides whether the warning comes.
  ASSERT_EQ(run("rule net A (clearance 5)"), 0);
  ASSERT_EQ(run("rule net C (clearance 5)"), 0);
  a->flags |= net_flags::kSelected;
  c->flags |= net_flags::kSelected;
  const char* warning = "Changing the clearance rule may limit the accessibility to the pin.";
  std::string messages;
  ASSERT_EQ(run("rule selected (clearance 9)", &messages), 0);
  EXPECT_EQ(messages.find(warning), std::string::npos) << "outside IC mode: " << messages;
  ic_mode_flag = true;
  ASSERT_EQ(run("rule selected (clearance 12)", &messages), 0);
  // Cleared before the checks, since the flag is global and this fixture does not reset it.
  ic_mode_flag = false;
  const size_t first = messages.find(warning);
  EXPECT_NE(first, std::string::npos) << messages;
  // Searches on from just past the first hit. If there was no hit, npos + 1 wraps to 0 and the
  // whole text is searched again, which finds nothing, so the failure is reported once, by the
  // check above.
  EXPECT_EQ(messages.find(warning, first + 1), std::string::npos) << "one warning for both nets\n" << messages;
  a->flags &= ~net_flags::kSelected;
  c->flags &= ~net_flags::kSelected;
}

TEST_F(RuleCommands, ClassPairsShareOneRecordUntilADirectionalRuleSplitsThem) {
  net_class_typ* other = make_class("M");
  const int k = cls->index, m = other->index;
  // One command fills both orders of the pair, K to M and M to K, with the same record.
  ASSERT_EQ(run("rule class_pair K M (width 6)"), 0);
  ASSERT_NE(read_pair_rule(k, m), nullptr);
  EXPECT_EQ(read_pair_rule(k, m), read_pair_rule(m, k)) << "an undirected rule is one record";
  EXPECT_TRUE(class_pair_rules_exist);
  EXPECT_NE(rule_kind_marks.command & rule_kind_bits::kClassPair, 0);
  // The directional rule applies to K to M alone, so that order gets a record of its own with
  // width 9 while M to K stays at 6.
  ASSERT_EQ(run("rule class_class K M (directional) (width 9)"), 0);
  ASSERT_NE(read_pair_rule(m, k), nullptr);
  EXPECT_NE(read_pair_rule(k, m), read_pair_rule(m, k));
  EXPECT_GT(read_pair_rule(k, m)->width, read_pair_rule(m, k)->width) << "the reverse keeps the old rule";
  // Undo must restore the sharing as well as the width. Two separate records with equal widths
  // would not pass.
  ASSERT_EQ(run("undo"), 0);
  EXPECT_EQ(read_pair_rule(k, m), read_pair_rule(m, k)) << "undo joins them again";
  // The second undo takes back the command that made the pair's rule, so neither order has a
  // record any more.
  ASSERT_EQ(run("undo"), 0);
  EXPECT_EQ(read_pair_rule(k, m), nullptr);
  EXPECT_EQ(read_pair_rule(m, k), nullptr);
}

TEST_F(RuleCommands, CircuitDescriptorsOfNetsClassesAndSelections) {
  std::string messages;
  // A single circuit command sets both the priority and the layer list, and makes the net's rule
  // if there is none.
  ASSERT_EQ(run("circuit net A (use_layer L1) (priority 5)", &messages), 0) << messages;
  ASSERT_NE(a->own_rule, nullptr);
  EXPECT_EQ(a->own_rule->priority, 5);
  EXPECT_NE(a->own_rule->use_layer, nullptr);
  EXPECT_NE(rule_kind_marks.command & rule_kind_bits::kNetLayer, 0);
  // Descriptors that fail to read leave the class rule as it was.
  EXPECT_EQ(run("circuit class K (priority 7) (priority x)"), 1);
  EXPECT_EQ(cls->rule, nullptr);
  ASSERT_EQ(run("circuit class K (priority 7)"), 0);
  ASSERT_NE(cls->rule, nullptr);
  EXPECT_EQ(cls->rule->priority, 7);
  // A selected net that would shield itself stops the command: the nets
  // before it are taken back too.
  a->flags |= net_flags::kSelected;
  c->flags |= net_flags::kSelected;
  // For net A, shielding with net C is valid; for net C the same clause names the net itself. Net
  // A must therefore return from 9 to its earlier priority 5, and net C must still have no rule.
  EXPECT_EQ(run("circuit selected (priority 9) (shield on (use_net C))", &messages), 1);
  EXPECT_NE(messages.find("Cannot shield net to itself."), std::string::npos) << messages;
  EXPECT_EQ(a->own_rule->priority, 5);
  EXPECT_EQ(c->own_rule, nullptr);
  a->flags &= ~net_flags::kSelected;
  c->flags &= ~net_flags::kSelected;
  EXPECT_EQ(run("circuit net NOPE (priority 1)", &messages), 1);
  EXPECT_NE(messages.find("Unrecognized net NOPE"), std::string::npos) << messages;
  EXPECT_EQ(run("circuit bogus", &messages), 1);
  EXPECT_EQ(run("circuit"), 0);
  // Of all the circuit commands above, just two changed something: the one for net A and the later
  // one for class K. The failed ones and the bare command add no step, so the first undo removes
  // the class rule and the second the net's.
  ASSERT_EQ(run("undo"), 0);
  EXPECT_EQ(cls->rule, nullptr);
  ASSERT_EQ(run("undo"), 0);
  EXPECT_EQ(a->own_rule, nullptr);
}

}  // namespace

namespace {

TEST(PinAssignment, RolesOnAllPinsOrTheListedOnesAndUndo) {
  design_builder b(2);
  clear_undo_history();
  padstack_typ* pad = b.smd_pad("P", 5);
  image_typ* image = b.image("IMG");
  b.image_pin(image, "1", 0, 0, pad);
  b.image_pin(image, "2", 100, 0, pad);
  place_typ* u1 = b.component("U1", image, 1000, 1000);
  place_typ* u2 = b.component("U2", image, 3000, 1000);
  // Net N joins pin 1 of both components and leaves pin 2 off any net, so the test covers role
  // changes on pins with and without a net.
  net_typ* n = b.net("N");
  b.connect(n, u1, "1");
  b.connect(n, u2, "1");
  namespace p = term_pin_type;
  // Keeps the three role bits and drops the rest of the pin type. Comparing with one role then
  // also proves that the other two are clear.
  auto role = [&](place_typ* c, const char* pin) { return b.pin(c, pin)->pin_type & (p::kSource | p::kLoad | p::kTerminator); };

  int result = -9;
  // With no (pins ...) list the role goes to every pin of the component.
  std::string messages = run_command_line("assign_pin source U1", &result);
  EXPECT_EQ(result, 0);
  EXPECT_NE(messages.find("All pins of component U1 assigned type source."), std::string::npos) << messages;
  EXPECT_EQ(role(u1, "1"), p::kSource);
  EXPECT_EQ(role(u1, "2"), p::kSource);
  run_command_line("assign_pin term U1 U2 (pins 2)", &result);
  EXPECT_EQ(result, 0);
  // The pin was a source until now, so the new role has to replace the old bit and not be added to
  // it.
  EXPECT_EQ(role(u1, "2"), p::kTerminator);
  EXPECT_EQ(role(u2, "2"), p::kTerminator);
  EXPECT_EQ(role(u2, "1"), 0) << "an unlisted pin is left alone";
  // A listed pin that one component lacks fails the whole command.
  messages = run_command_line("assign_pin load U1 (pins 1 7)", &result);
  // Pin 1 exists and could take the load role; pin 7 does not exist. The command has to fail as a
  // whole, leaving pin 1 the source it was.
  EXPECT_EQ(result, 1);
  EXPECT_NE(messages.find("Pin U1-7 cannot be used in this fromto"), std::string::npos) << messages;
  EXPECT_EQ(role(u1, "1"), p::kSource) << "the pins before the missing one are taken back";
  run_command_line("assign_pin unconnect U2 (pins 1)", &result);
  EXPECT_NE(b.pin(u2, "1")->pin_type & p::kUnconnected, 0);
  messages = run_command_line("assign_pin load NOPE", &result);
  EXPECT_EQ(result, 1);
  EXPECT_NE(messages.find("Component NOPE not found in component list."), std::string::npos) << messages;
  // Three commands succeeded: source, term and unconnect. The two that failed must have left no
  // step, or three undos would not get back to the start.
  for (int i = 0; i < 3; ++i) run_command_line("undo", &result);
  // Compares the whole pin type and not just the role bits, so the unconnected mark must be gone
  // as well.
  EXPECT_EQ(b.pin(u2, "1")->pin_type, 0);
  EXPECT_EQ(role(u1, "1"), 0);
  EXPECT_EQ(role(u1, "2"), 0);
  // The history outlives this test while the design ends with it, so the undone commands are
  // dropped and a later redo cannot reach them.
  clear_undo_history();
}

}  // namespace
