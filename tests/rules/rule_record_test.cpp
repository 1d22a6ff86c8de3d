// The rule record: its templates, the overlay that decides which holder's
// value stands, the shared rules, and the precedence of PCB, class, net and
// wire rules in the value accessors.
#include <gtest/gtest.h>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"
#include "database/rules.h"
#include "rules/rule_reset.h"
#include "support/design_builder.h"

namespace {

// Exercises rule records in memory, with no board loaded: defaults, overlay, sharing by content,
// deep copies and the accessors that choose between levels. A test takes unset records from
// blank(), sets the few fields it is about, runs one rule function and looks at the result. The
// fixture owns those records through made and destroys them in TearDown, so a test must not
// destroy them itself. PCB rule, shared rules and clearance scale are global, which is why rules
// are reset on both sides of a test. RulePrecedence hangs two such records on a net as its class
// rule and its own rule.
class RuleRecords : public ::testing::Test {
 protected:
  void SetUp() override { reset_rules(); }
  void TearDown() override {
    for (rule_typ* r : made) destroy_rule(r);
    reset_rules();
    // Leaves a value-initialised PCB rule behind; the reset in the next SetUp gives it its
    // defaults again.
    design_default_rule() = rule_typ();
  }
  rule_typ* blank() {
    made.push_back(clone_rule(nullptr));
    return made.back();
  }
  std::vector<rule_typ*> made;
};

TEST_F(RuleRecords, ResetGivesThePcbDefaultsAndKeepsTheBlankUnset) {
  const rule_typ& pcb = design_default_rule();
  EXPECT_EQ(pcb.width, 0);
  EXPECT_EQ(pcb.clearance[RULE_WIRE][RULE_VIA], 0);
  EXPECT_EQ(pcb.clearance[RULE_TEST][RULE_WIRE], -1) << "test points have no default clearance";
  EXPECT_EQ(pcb.priority, 10);
  EXPECT_EQ(pcb.limit_vias, 255);
  EXPECT_EQ(pcb.tjunction, 1);
  EXPECT_EQ(pcb.redundant_wiring, 1);
  EXPECT_EQ(pcb.via_at_smd, 0);
  EXPECT_TRUE(rule_typ::same_content(&pcb, &get_initial_pcb_rule()));
  const rule_typ& b = default_rule();
  // -1 stands for unset in widths and clearances, so the 0 of the PCB rule counts as a value.
  EXPECT_EQ(b.width, -1);
  EXPECT_EQ(b.clearance[RULE_WIRE][RULE_WIRE], -1);
  EXPECT_EQ(b.priority, 0);
  EXPECT_EQ(b.via_at_smd, via_at_smd_bits::kUnset);
}

TEST_F(RuleRecords, TheBlankRuleOverlaysNothing) {
  // Copied before the merge, since the PCB rule is itself the target and would otherwise be
  // compared with itself.
  rule_typ before = design_default_rule();
  rule_typ::merge(&design_default_rule(), blank(), &default_rule(), false);
  EXPECT_TRUE(rule_typ::same_content(&before, &design_default_rule()));
}

TEST_F(RuleRecords, AClearanceCellOverlaysWithItsMirrorCell) {
  rule_typ* source = blank();
  source->clearance[RULE_WIRE][RULE_VIA] = 7;  // (via, wire) left unset
  rule_typ* target = blank();
  // The fill gives the target a 3 that the merge can overwrite, and it does not count as explicit:
  // the mask checked below holds one bit only.
  set_blank_clearances(target, 3);
  rule_typ::merge(target, source, &default_rule(), true);
  EXPECT_EQ(target->clearance[RULE_WIRE][RULE_VIA], 7);
  // The pair moves as one: the 7 in one cell is enough to carry the unset mirror over the target's
  // 3.
  EXPECT_EQ(target->clearance[RULE_VIA][RULE_WIRE], -1) << "the mirror cell comes along, unset as it is";
  // Neither this cell nor its mirror is set in the source, so the 3 stays.
  EXPECT_EQ(target->clearance[RULE_WIRE][RULE_WIRE], 3);
  // The mask has one bit per cell, row times 8 plus column; 1ull keeps the shift in 64 bits, as an
  // int would be too narrow for the later rows.
  EXPECT_EQ(target->explicit_clearances, 1ull << (RULE_WIRE * 8 + RULE_VIA)) << "the unset mirror is not explicit";
}

TEST_F(RuleRecords, ReplaceFlagsTakeTheListsAsTheyAre) {
  rule_typ* target = blank();
  rule_typ* source = blank();
  // The cell lives on the stack, so the merge may drop the pointer but must not free what it
  // points to.
  link_typ cell{nullptr, nullptr};
  target->use_via = &cell;
  // This flag is global, not part of the source record, and the next merge uses it up. The second
  // merge below therefore runs without it.
  set_use_via_given_once(1);
  rule_typ::merge(target, source, &default_rule(), false);
  EXPECT_EQ(target->use_via, nullptr) << "an empty list replaces the old one";
  EXPECT_FALSE(use_via_given_once()) << "the flag serves one overlay";
  target->use_via = &cell;
  rule_typ::merge(target, source, &default_rule(), false);
  EXPECT_EQ(target->use_via, &cell) << "without the flag an empty list says nothing";
  // Unhooks the stack cell before TearDown destroys the record.
  target->use_via = nullptr;
}

TEST_F(RuleRecords, OffSwitchesPurgeTheCoupledSegmentEntries) {
  rule_typ* target = blank();
  segment_rule_entry* noise = new_segment_rule_entry();
  // The weight is the only value in which the two entries differ, so it is what marks this one as
  // a noise entry.
  noise->weight = 0.5;
  segment_rule_entry* segment = new_segment_rule_entry();
  noise->next = segment;
  target->parallel_segments = noise;
  rule_typ* source = blank();
  // The switch is set in the source but acts on the list of the target; the source has no entries
  // of its own.
  source->rule_flags |= rule_flag_bits::kParallelNoiseOff;
  rule_typ::merge(target, source, &default_rule(), false);
  ASSERT_EQ(target->parallel_segments, segment) << "the noise entry went, the segment entry stayed";
  EXPECT_EQ(segment->next, nullptr);
  rule_typ::free_segment_lists(target);
}

TEST_F(RuleRecords, SharedRulesAreFoundByContentNotByChain) {
  rule_typ* r = blank();
  r->width = 12;
  // The shared record is separate from r, which stays with the fixture.
  rule_typ* shared = add_special_rule(r);
  rule_typ* other = blank();
  other->width = 12;
  other->special_next = shared;  // the chain link is no part of the content
  EXPECT_EQ(rule_typ::content_hash(other), rule_typ::content_hash(r));
  EXPECT_EQ(find_special_rule(other), shared);
  other->width = 13;
  EXPECT_EQ(find_special_rule(other), nullptr);
}

// A wire's rule computation asks once for both answers: none for the plain
// rule's content (nothing added), else the record a plain lookup finds, added
// once.
TEST_F(RuleRecords, InterningUnlessPlainGivesNothingForThePlainContentAndTheSharedRuleElse) {
  rule_typ* plain = blank();
  plain->width = 7;
  rule_typ* same = blank();
  rule_typ::copy_deep(same, plain);
  // Counts are compared with this starting value, so the test does not depend on how many rules
  // are already shared.
  const int before = interned_rule_count();
  // Null tells the caller to keep using the plain rule. The two records are distinct objects with
  // the width 7 in both, so the match is by content.
  EXPECT_EQ(rule_intern_unless(*same, *plain), nullptr);
  EXPECT_EQ(interned_rule_count(), before);
  rule_typ* wider = blank();
  wider->width = 9;
  rule_typ* shared = rule_intern_unless(*wider, *plain);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(interned_rule_count(), before + 1);
  EXPECT_EQ(find_special_rule(wider), shared);
  EXPECT_EQ(rule_intern_unless(*wider, *plain), shared);
  EXPECT_EQ(rule_intern(*wider), shared);
  EXPECT_EQ(interned_rule_count(), before + 1);
}

// A copy holds copies of the layer sub-rules (in the reverse order), so a
// rule with sub-rules shares only when they count by content.
TEST_F(RuleRecords, SharedRulesCompareLayerSubRulesByContent) {
  rule_typ* r = blank();
  r->width = 12;
  for (int layer : {1, 2}) {
    auto* cell = new layer_rule_cell;
    cell->layer = layer;
    cell->rule = clone_rule(nullptr);
    cell->rule->width = 10 + layer;
    // Each cell goes in at the front, so r runs layer 2 with width 12, then layer 1 with width 11.
    cell->next = r->layer_rules;
    r->layer_rules = cell;
  }
  rule_typ* shared = add_special_rule(r);
  ASSERT_NE(shared->layer_rules, r->layer_rules);
  EXPECT_NE(shared->layer_rules->layer, r->layer_rules->layer) << "the copy's cells run the other way";
  rule_typ* other = blank();
  rule_typ::copy_deep(other, r);
  // The copy runs 1, 2 and r runs 2, 1, so equality must not depend on the order of the cells. The
  // hash has to follow the same rule, or equal rules would be missed in the lookup.
  EXPECT_TRUE(rule_typ::same_content(other, r));
  EXPECT_EQ(rule_typ::content_hash(other), rule_typ::content_hash(shared));
  EXPECT_EQ(find_special_rule(other), shared);
  struct variant {
    const char* what;
    void (*change)(rule_typ*);
  };
  const variant kVariants[] = {
      {"a sub-rule's value", [](rule_typ* x) { x->layer_rules->rule->width = 99; }},
      {"a sub-rule's layer", [](rule_typ* x) { x->layer_rules->layer = 5; }},
      {"a sub-rule fewer", [](rule_typ* x) {
         // The cell is unlinked first, then its rule and the cell are freed, because the record
         // owns both and TearDown must not meet them again.
         layer_rule_cell* c = x->layer_rules;
         x->layer_rules = c->next;
         destroy_rule(c->rule);
         delete c;
       }},
  };
  for (const variant& v : kVariants) {
    rule_typ* changed = blank();
    // Each variant starts from a fresh copy, so changes do not add up, and r keeps its own cells.
    rule_typ::copy_deep(changed, r);
    v.change(changed);
    EXPECT_FALSE(rule_typ::same_content(changed, r)) << v.what;
    EXPECT_EQ(find_special_rule(changed), nullptr) << v.what;
  }
}

TEST_F(RuleRecords, ClearanceScaleTruncates) {
  set_clearance_scale(0.5);
  EXPECT_EQ(scaled(11), 5);
  // -5.5 becomes -5, towards zero; rounding down would give -6.
  EXPECT_EQ(scaled(-11), -5);
  set_clearance_scale(0.0);
  // A scale of 0 means no scaling, not a product of 0.
  EXPECT_EQ(scaled(11), 11);
}

TEST_F(RuleRecords, DeepCopiesOwnTheirLayerRules) {
  rule_typ* source = blank();
  auto* cell = new layer_rule_cell;
  cell->layer = 2;
  cell->rule = clone_rule(nullptr);
  cell->rule->width = 9;
  source->layer_rules = cell;
  // This copy does not come from blank(), so the test has to destroy it itself, once.
  rule_typ* copy = clone_rule(source);
  ASSERT_NE(copy->layer_rules, nullptr);
  EXPECT_NE(copy->layer_rules, cell);
  EXPECT_EQ(copy->layer_rules->rule->width, 9);
  destroy_rule(copy);  // frees its own cells only
  // Reading the source after the copy is gone shows that the two shared no sub-rule.
  EXPECT_EQ(cell->rule->width, 9);
  // clear empties the record in place; the record itself is still listed in made and goes in
  // TearDown.
  rule_typ::clear(source);
  EXPECT_EQ(source->layer_rules, nullptr);
}

// The accessors over PCB, class and net rules.
class RulePrecedence : public RuleRecords {
 protected:
  design_builder db{2};
  net_typ* net = db.net("N");
  // Both records are made while the fixture is constructed, before SetUp resets the rules, so the
  // reset must leave such records alone.
  rule_typ* class_rule = blank();
  rule_typ* net_rule = blank();
  void SetUp() override {
    RuleRecords::SetUp();
    net->class_rule = class_rule;
    net->own_rule = net_rule;
  }
  void TearDown() override {
    // The net belongs to db and outlives TearDown, so its pointers are cleared before the base
    // class destroys the records behind them.
    net->class_rule = nullptr;
    net->own_rule = nullptr;
    RuleRecords::TearDown();
  }
};

TEST_F(RulePrecedence, JunctionBytesFallThroughUnsetLevels) {
  class_rule->tjunction = 2;
  EXPECT_EQ(net_tjunction_setting(net), 2) << "a net rule of 0 leaves the class value";
  net_rule->tjunction = 1;
  EXPECT_EQ(net_tjunction_setting(net), 1);
  net->flags |= 1u << 3;
  EXPECT_EQ(net_tjunction_setting(net), 2) << "the ordering mark of the net switches T-junctions off";
  // The mode ignores the ordering mark and gives the net rule's 1, while the setting above gives 2
  // for the same net.
  EXPECT_EQ(net_tjunction_mode(net, false), 1);
  net->flags &= ~(1u << 3);
  EXPECT_EQ(net_tjunction_mode(nullptr, true), design_default_rule().tjunction);
}

TEST_F(RulePrecedence, ValueTestsOfEachAccessor) {
  // saturation length: counts when 0 or more, the later level winning
  class_rule->saturation_length = 40;
  EXPECT_EQ(net_saturation_length(net), 40);
  // 0 is a set length here, unlike a T-junction byte of 0, so it replaces the 40 of the class.
  net_rule->saturation_length = 0;
  EXPECT_EQ(net_saturation_length(net), 0);
  // max noise: the net first, then the class, else a positive PCB value
  EXPECT_EQ(net_max_noise(net), -1.0);
  class_rule->max_noise = 0.3;
  EXPECT_EQ(net_max_noise(net), 0.3);
  net_rule->max_noise = 0.1;
  EXPECT_EQ(net_max_noise(net), 0.1);
  // a power net has none
  net->flags |= net_flags::kPowerNet;
  // The rules still hold 0 and 0.1; the power flag alone overrides them. The answers differ by
  // accessor: -1 for the length, 0.0 for the noise.
  EXPECT_EQ(net_saturation_length(net), -1);
  EXPECT_EQ(net_max_noise(net), 0.0);
  EXPECT_EQ(net_reorder_kind(net), 0);
  net->flags &= ~net_flags::kPowerNet;
}
}  // namespace
