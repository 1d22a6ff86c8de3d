// High-speed properties and method rules: the clauses that write them, the
// effective value of an object under the rule precedence, and the lines the
// rules report prints for them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "../reader/reader_fixture.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "reader/net_rule_checks.h"
#include "reader/rule_descriptor.h"
#include "rules/constraint_methods.h"
#include "rules/high_speed_props.h"
#include "reader/method_rule_reader.h"
#include "rules/method_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"

namespace {

// Fixture for reading rule clauses from text. Rules made by read() or fresh() are collected in
// owned and destroyed in TearDown, so a test never destroys one itself; a copy it makes by other
// means must be pushed to owned as well.
struct MethodRules : ReaderTest {
  void SetUp() override {
    ReaderTest::SetUp();
    register_methods();
  }
  void TearDown() override {
    for (rule_typ* r : owned) destroy_rule(r);
    // The control is global to the program, so the value 1 that one test sets would otherwise
    // change how rules are pruned in the tests that run after it.
    set_ctrl_value("allow_multiple_length_constraints", -1);
    ReaderTest::TearDown();
  }
  // A fresh rule read from the descriptor text for an object of the type.
  rule_typ* read(const char* text, int object_type, std::string* output = nullptr) {
    // The rule is in owned before the parse starts, so it is destroyed at teardown even when the
    // text is rejected.
    rule_typ* r = fresh();
    output_capture capture;
    // The object type has to be in force during the read because it helps to choose the slot:
    // (length 2000 1000) lands in SLOT_NET for a net but in SLOT_LIMIT for a from-to.
    const method_rule_object_scope scope(object_type);
    // The descriptor is what follows the word "rule".
    const std::string body = std::string(text).rfind("(rule ", 0) == 0 ? std::string(text).substr(6) : text;
    // The closing parenthesis of the rule stays in the text: "(rule (trombone on))" is read as
    // "(trombone on))". The string is a named local, so its characters outlive the source that
    // reads them.
    text_source source(body.c_str());
    // The result goes to a member because read() returns the rule. It is 0 for an accepted
    // descriptor, and the next read() overwrites it, so check it before reading again.
    last_result = read_rule_descriptor(r, nullptr);
    if (output) *output = capture.out() + capture.err();
    return r;
  }
  rule_typ* fresh() {
    owned.push_back(clone_rule(nullptr));
    return owned.back();
  }
  std::vector<rule_typ*> owned;
  int last_result = 0;
};

TEST_F(MethodRules, PropertyClausesStoreTheirValuesInTheRulesUnits) {
  // value2 is 0 for properties with a single value. For the amplitude pair it is the second
  // number, or kHsUnset when that number is absent or negative, as in (length_amplitude 40 -5). A
  // priority is stored in thousandths, so 2.5 becomes 2500.
  const struct {
    const char* text;
    int key;
    int32_t value, value2;
  } cases[] = {
      {"(rule (patterns_allowed trombone sawtooth))", HS_PATTERNS_ALLOWED, 10, 0},
      {"(rule (patterns_allowed meander spiral))", HS_PATTERNS_ALLOWED, 1, 0},  // unknown words pass
      {"(rule (accordion_amplitude 30 10))", HS_ACCORDION_AMPLITUDE, 30, 10},
      {"(rule (accordion_amplitude 30))", HS_ACCORDION_AMPLITUDE, 30, kHsUnset},
      {"(rule (length_amplitude 40 -5))", HS_ACCORDION_AMPLITUDE, 40, kHsUnset},
      {"(rule (trombone on))", HS_TROMBONE, 1, 0},
      {"(rule (accordion default))", HS_ACCORDION, kHsUnset, 0},  // negative: kept, unset
      {"(rule (hs_Priority 2.5))", HS_PRIORITY, 2500, 0},
      {"(rule (trombone_gap 12))", HS_TROMBONE_GAP, 12, 0},
      {"(rule (accordion_gap 7))", HS_ACCORDION_GAP, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    rule_typ* r = read(c.text, method_object::kNet);
    ASSERT_EQ(last_result, 0);
    int32_t v, v2;
    // v and v2 are uninitialized until the lookup fills them, so a failed lookup must end the test
    // here rather than let the comparisons read them.
    ASSERT_EQ(hs_prop_find(r, c.key, &v, &v2), 1);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(v2, c.value2);
  }
  // A pair given two negative values leaves nothing behind.
  int32_t v, v2;
  // Compare (accordion default) in the table, where the single negative value is still found and
  // reads as unset. Here the lookup itself must return 0.
  EXPECT_EQ(hs_prop_find(read("(rule (accordion_amplitude -1 -3))", method_object::kNet), HS_ACCORDION_AMPLITUDE, &v, &v2), 0);
  std::string out;
  read("(rule (trombone maybe))", method_object::kNet, &out);
  // An unknown word in an on/off clause is an error and the message must quote it, whereas an
  // unknown word in patterns_allowed is passed over.
  EXPECT_NE(last_result, 0);
  EXPECT_NE(out.find("maybe"), std::string::npos) << out;
}

// The slot depends on both the clause and the object it is written for. Two spellings may meet in
// one slot: (total_length 900 ...) and (length 900 (total)) both fill SLOT_TOTAL, and min_length
// with max_length fills one SLOT_NET entry in either order.
TEST_F(MethodRules, LimitClausesByObjectAndForm) {
  // A limit is held either as a length or as a ratio, with kHsUnset and -1 marking the unused
  // side. So (type ratio) moves 2000 and 1000 into the ratios and leaves the lengths unset. A
  // maximum of -2 reads as kHsUnbounded, which is distinct from unset, and a match clause without
  // a tolerance takes pseudo_inch.
  const struct {
    const char* text;
    int object_type, method, slot;
    int32_t max, min;
    double max_ratio, min_ratio;
  } cases[] = {
      {"(rule (length 2000 1000))", method_object::kNet, METHOD_LENGTH, SLOT_NET, 2000, 1000, -1, -1},
      {"(rule (length 2000 1000))", method_object::kFromTo, METHOD_LENGTH, SLOT_LIMIT, 2000, 1000, -1, -1},
      {"(rule (length 2000 1000 (type ratio)))", method_object::kNet, METHOD_LENGTH, SLOT_NET, kHsUnset, kHsUnset,
       2000.0, 1000.0},
      {"(rule (min_length 500) (max_length 2000))", method_object::kNet, METHOD_LENGTH, SLOT_NET, 2000, 500, -1, -1},
      {"(rule (max_length 2000) (min_length 500))", method_object::kNet, METHOD_LENGTH, SLOT_NET, 2000, 500, -1, -1},
      {"(rule (length -2))", method_object::kNet, METHOD_LENGTH, SLOT_NET, kHsUnbounded, kHsUnset, -1, -1},
      {"(rule (total_length 900 (type actual)))", method_object::kGroup, METHOD_LENGTH, SLOT_TOTAL, 900, kHsUnset, -1, -1},
      {"(rule (length 900 (total)))", method_object::kGroup, METHOD_LENGTH, SLOT_TOTAL, 900, kHsUnset, -1, -1},
      {"(rule (match_fromto_length on))", method_object::kGroup, METHOD_LENGTH, SLOT_MATCH_FROMTO, pseudo_inch,
       kHsUnset, -1, -1},
      {"(rule (match_fromto_length on (tolerance 25)))", method_object::kGroup, METHOD_LENGTH, SLOT_MATCH_FROMTO, 25,
       kHsUnset, -1, -1},
      {"(rule (match_fromto_length on (ratio_tol 0.1)))", method_object::kGroup, METHOD_LENGTH, SLOT_MATCH_FROMTO,
       kHsUnset, kHsUnset, 0.1, -1},
      {"(rule (match_net_length on (tolerance 30)))", method_object::kClass, METHOD_LENGTH, SLOT_MATCH_NET, 30,
       kHsUnset, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    rule_typ* r = read(c.text, c.object_type);
    ASSERT_EQ(last_result, 0);
    method_limits l;
    ASSERT_EQ(hs_rule_find(r, c.method, c.slot, &l), 1);
    // All four fields are compared, so a number stored in the wrong one is caught even if the
    // expected one looks right.
    EXPECT_EQ(l.max, c.max);
    EXPECT_EQ(l.min, c.min);
    EXPECT_DOUBLE_EQ(l.max_ratio, c.max_ratio);
    EXPECT_DOUBLE_EQ(l.min_ratio, c.min_ratio);
  }
  // A net-level clause is no clause of a group rule.
  std::string out;
  // The last row of the table accepts the same keyword for a class; under kGroup the read must end
  // with a non-zero result.
  read("(rule (match_net_length on))", method_object::kGroup, &out);
  EXPECT_NE(last_result, 0);
}

TEST_F(MethodRules, ARuleLimitsOneMethodUnlessSeveralAreAllowed) {
  method_limits l;
  rule_typ* one = read("(rule (length 2000) (delay 50))", method_object::kNet);
  ASSERT_EQ(last_result, 0);
  // Reading keeps no promise about the number of methods; the limit is applied by this separate
  // call. Of the length and the delay, the later clause, the delay, is the one left.
  hs_rule_prune(one);
  EXPECT_EQ(hs_rule_find(one, METHOD_LENGTH, SLOT_NET, &l), 0);
  EXPECT_EQ(hs_rule_find(one, METHOD_DELAY, SLOT_NET, &l), 1);

  // Set before both the read and the prune, so the same text now keeps both limits. TearDown puts
  // the control back.
  set_ctrl_value("allow_multiple_length_constraints", 1);
  rule_typ* both = read("(rule (length 2000) (delay 50))", method_object::kNet);
  hs_rule_prune(both);
  EXPECT_EQ(hs_rule_find(both, METHOD_LENGTH, SLOT_NET, &l), 1);
  EXPECT_EQ(l.max, 2000);
  EXPECT_EQ(hs_rule_find(both, METHOD_DELAY, SLOT_NET, &l), 1);
}

TEST_F(MethodRules, MergingAMinimumOnlyClauseKeepsTheTargetsMaximum) {
  rule_typ* target = fresh();
  method_limits l;
  // The target starts as 100..3000 and the edit carries a minimum of 700 with its maximum unset.
  // The merge must give 700..3000: an unset bound in the edit leaves the target's bound alone.
  l.max = 3000, l.min = 100;
  hs_rule_store(target, METHOD_LENGTH, SLOT_NET, l, 3);
  hs_rule_prune(target);
  rule_typ* edit = read("(rule (min_length 700))", method_object::kNet);
  rule_typ::merge(target, edit, &default_rule(), false);
  ASSERT_EQ(hs_rule_find(target, METHOD_LENGTH, SLOT_NET, &l), 1);
  EXPECT_EQ(l.max, 3000);
  EXPECT_EQ(l.min, 700);
  // The edit's own list is untouched, and a deep copy owns a list of its own.
  method_limits e;
  ASSERT_EQ(hs_rule_find(edit, METHOD_LENGTH, SLOT_NET, &e), 1);
  // The target's 3000 must not have flowed back into the edit.
  EXPECT_EQ(e.max, kHsUnset);
  rule_typ* copy = rule_typ::clone(target);
  // clone() does not go through fresh(), so the copy is handed to owned here to be destroyed with
  // the rest.
  owned.push_back(copy);
  EXPECT_NE(copy->hs_rule, target->hs_rule);
  // A field-by-field copy shares the list until it changes its own.
  rule_typ* shallow = fresh();
  // Emptied first, so that whatever list it holds after the copy comes from the target.
  hs_rule_clear(shallow);
  rule_typ::copy(shallow, target);
  // l still holds 700..3000 from the lookup in the target, so this changes one bound. Storing it
  // must split the shared list first, or the target would read 10 as well.
  l.max = 10;
  hs_rule_store(shallow, METHOD_LENGTH, SLOT_NET, l, 3);
  ASSERT_EQ(hs_rule_find(target, METHOD_LENGTH, SLOT_NET, &l), 1);
  EXPECT_EQ(l.max, 3000);
}

// -- effective values --------------------------------------------------------------------------

struct Precedence : ::testing::Test {
  design_builder b{2};
  std::vector<rule_typ*> rules;
  void SetUp() override { register_methods(); }
  // A destructor body runs before the members are destroyed, so the rules go while the builder
  // still exists. Tests that hang rules on nets, classes, groups or sets put those pointers back
  // to null as their last step, leaving no object with a destroyed rule.
  ~Precedence() override {
    for (rule_typ* r : rules) destroy_rule(r);
  }
  rule_typ* rule() {
    rules.push_back(clone_rule(nullptr));
    return rules.back();
  }
  // Stores a net length range; pass kHsUnset to leave a bound open. Calling it again on the same
  // rule replaces the earlier pair.
  static void limits(rule_typ* r, int32_t max, int32_t min) {
    method_limits l;
    l.max = max, l.min = min;
    hs_rule_store(r, METHOD_LENGTH, SLOT_NET, l, 3);
  }
};

TEST_F(Precedence, MethodRulesOfANetStopAtItsOwnRuleAndCombineItsClasses) {
  net_typ* n = b.net("N");
  net_class_typ* a = make_class("A");
  net_class_typ* c = make_class("C");
  add_net_to_class(a, n);
  add_net_to_class(c, n);
  a->rule = rule();
  c->rule = rule();
  // The classes allow 10..100 and 20..80. Combined, the lesser maximum and the greater minimum
  // win, which gives 20..80, and kind 6 reports that the classes decided.
  limits(a->rule, 100, 10);
  limits(c->rule, 80, 20);
  method_limits l;
  int kind = 0;
  ASSERT_EQ(hs_rule_of_net(n, METHOD_LENGTH, SLOT_NET, &l, &kind), 1);
  EXPECT_EQ(l.max, 80);
  EXPECT_EQ(l.min, 20);
  EXPECT_EQ(kind, 6);

  n->own_rule = rule();
  // The net's own maximum of 500 is looser than the classes' 80 and still wins, because the search
  // stops at the first level that holds the method. Kind changes from 6 to 4.
  limits(n->own_rule, 500, kHsUnset);
  ASSERT_EQ(hs_rule_of_net(n, METHOD_LENGTH, SLOT_NET, &l, &kind), 1);
  EXPECT_EQ(l.max, 500);
  EXPECT_EQ(l.min, kHsUnset);  // the classes' minimum is not consulted
  EXPECT_EQ(kind, 4);
  n->own_rule = nullptr;
  a->rule = c->rule = nullptr;
}

TEST_F(Precedence, PropertiesOfAWireTakeTheMostRestrictiveValueOfALevel) {
  net_typ* n = b.net("N");
  term_typ* p = design_builder::point(n, PIN, 0, 0);
  term_typ* q = design_builder::point(n, PIN, 100, 0);
  wire_typ* w = b.wire(n, p, q, 1, 4, {{0, 0}, {100, 0}});
  guide_typ* g = add_guide(n, p, q);
  // The wire reaches the from-to through this link, and from there the groups, so without it their
  // values would not be found.
  w->guide = g;
  group_typ* g1 = make_group("G1");
  group_typ* g2 = make_group("G2");
  add_fromto_to_group(g1, g);
  add_fromto_to_group(g2, g);
  g1->rule = rule();
  g2->rule = rule();
  hs_prop_set(g1->rule, HS_ACCORDION_GAP, 10, 0);
  hs_prop_set(g2->rule, HS_ACCORDION_GAP, 25, 0);
  hs_prop_set(g1->rule, HS_LENGTH_FACTOR, 1500, 0);
  hs_prop_set(g2->rule, HS_LENGTH_FACTOR, 1200, 0);
  g->own_rule = rule();
  n->own_rule = rule();
  // Unlike method limits, a pair is completed from lower levels: the from-to gives 40 and no
  // second value, so the net's 15 fills the gap while its 90 is ignored.
  hs_prop_set(g->own_rule, HS_ACCORDION_AMPLITUDE, 40, kHsUnset);
  hs_prop_set(n->own_rule, HS_ACCORDION_AMPLITUDE, 90, 15);
  hs_prop_set(n->own_rule, HS_PATTERNS_ALLOWED, 0, 0);
  const struct {
    int key;
    int32_t value, value2;
  } cases[] = {
      {HS_ACCORDION_GAP, 25, 0},             // the greater gap of the two groups
      {HS_LENGTH_FACTOR, 1200, 0},           // the lesser factor
      {HS_ACCORDION_AMPLITUDE, 40, 15},      // the from-to's maximum, the net's minimum
      {HS_PATTERNS_ALLOWED, kHsUnset, 0},    // no pattern allowed at the deciding level is no setting
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hs_prop_name(c.key));
    int32_t v, v2;
    ASSERT_EQ(hs_prop_of_wire(w, c.key, &v, &v2), 1);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(v2, c.value2);
  }
  int32_t v, v2;
  // With the from-to's own rule silent on patterns, its groups decide, and here only G2 holds the
  // property.
  hs_prop_set(g2->rule, HS_PATTERNS_ALLOWED, 0, 0);
  hs_prop_of_fromto(g, HS_PATTERNS_ALLOWED, &v, &v2);
  EXPECT_EQ(v, kHsUnset);  // combined within a level, 0 becomes unset
  g->own_rule = nullptr;
  n->own_rule = nullptr;
  g1->rule = g2->rule = nullptr;
}

// Below the from-to, its groups and the net come the group sets of every
// group of the from-to and then the net's classes, each level's sub-rules
// for the wire's layer before its rules; a sub-rule for another layer is
// passed over. Asked twice, so that what one lookup gathered cannot reach
// the next.
TEST_F(Precedence, PropertiesOfAWireReachTheGroupSetsAndClassesByLayer) {
  net_typ* n = b.net("N");
  term_typ* p = design_builder::point(n, PIN, 0, 0);
  term_typ* q = design_builder::point(n, PIN, 100, 0);
  wire_typ* w = b.wire(n, p, q, 1, 4, {{0, 0}, {100, 0}});
  guide_typ* g = add_guide(n, p, q);
  w->guide = g;
  group_typ* g1 = make_group("G1");
  group_typ* g2 = make_group("G2");
  add_fromto_to_group(g1, g);
  add_fromto_to_group(g2, g);
  group_set_typ* s1 = make_group_set("S1");
  group_set_typ* s2 = make_group_set("S2");
  group_set_typ* s3 = make_group_set("S3");
  // G1 is in two sets and G2 in a third, so the right answers need every set of both groups to be
  // visited.
  add_group_to_set(s1, g1);
  add_group_to_set(s2, g1);
  add_group_to_set(s3, g2);
  net_class_typ* c = make_class("C");
  add_net_to_class(c, n);
  // A sub-rule of the rule for the layer, holding the property.
  auto on_layer = [](rule_typ* r, int layer, int key, int32_t value) {
    // The new cell goes to the front of the list, so the head used on the next line is the
    // sub-rule just made.
    r->layer_rules = new layer_rule_cell{r->layer_rules, layer, clone_rule(nullptr)};
    hs_prop_set(r->layer_rules->rule, key, value, 0);
  };
  s1->rule = rule();
  s2->rule = rule();
  s3->rule = rule();
  c->rule = rule();
  hs_prop_set(s1->rule, HS_ACCORDION_GAP, 5, 0);
  hs_prop_set(s3->rule, HS_ACCORDION_GAP, 12, 0);
  // Three competing gaps tell the orders apart. The wire is on layer 1, so 30 is right; 90 would
  // mean the layer was ignored, and 60 that plain rules were asked before sub-rules.
  on_layer(s2->rule, 1, HS_TROMBONE_GAP, 30);
  on_layer(s3->rule, 2, HS_TROMBONE_GAP, 90);
  hs_prop_set(s1->rule, HS_TROMBONE_GAP, 60, 0);
  hs_prop_set(c->rule, HS_SAWTOOTH_GAP, 8, 0);
  // The smaller value sits in the sub-rule on purpose of contrast: if sub-rule and rule were
  // combined as one level, the greater gap, 8, would win over 3.
  on_layer(c->rule, 1, HS_SAWTOOTH_GAP, 3);
  hs_prop_set(c->rule, HS_TROMBONE_RUN_LENGTH, 70, 0);
  const struct {
    int key;
    int32_t value;
  } cases[] = {
      {HS_ACCORDION_GAP, 12},       // the greater gap of the sets of both groups
      {HS_TROMBONE_GAP, 30},        // a set's sub-rule for the layer before the sets' rules
      {HS_SAWTOOTH_GAP, 3},         // the class's sub-rule for the layer before its rule
      {HS_TROMBONE_RUN_LENGTH, 70}, // the class's rule when no level above holds it
  };
  for (int round = 0; round < 2; ++round)
    for (const auto& k : cases) {
      SCOPED_TRACE(hs_prop_name(k.key));
      int32_t v, v2;
      ASSERT_EQ(hs_prop_of_wire(w, k.key, &v, &v2), 1);
      EXPECT_EQ(v, k.value);
    }
  int32_t v, v2;
  // No level holds this key, so the lookup returns 0 and v must not be read.
  EXPECT_EQ(hs_prop_of_wire(w, HS_SAWTOOTH_AMPLITUDE, &v, &v2), 0);
  s1->rule = s2->rule = s3->rule = c->rule = nullptr;
}

// -- report lines --------------------------------------------------------------------------------

std::string printed(void (*print)(FILE*, const rule_typ*, bool*), const rule_typ* r) {
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  bool any = false;
  print(f, r, &any);
  // The stream has to be closed before text and size are used, since open_memstream settles them
  // on a flush or close. The buffer then belongs to the caller, hence the free.
  std::fclose(f);
  std::string s(text, size);
  std::free(text);
  return s;
}

TEST_F(Precedence, RuleReportLinesOfPropertiesAndMethodRules) {
  rule_typ* r = rule();
  hs_prop_set(r, HS_TROMBONE, 1, 0);
  hs_prop_set(r, HS_PATTERNS_ALLOWED, 10, 0);
  // The lambda captures nothing, so it converts to the plain function pointer printed() takes. The
  // patterns line comes first although the trombone was set first, so the report has its own
  // order; the stored 10 prints as the two words that produce it when read.
  EXPECT_EQ(printed([](FILE* f, const rule_typ* x, bool* p) { report_hs_props_of_rule(f, x, &default_rule(), "(net rule)", p); }, r),
            "                patterns_allowed =  Trombone  Sawtooth (net rule)\n"
            "                        trombone = on (net rule)\n");
  rule_typ* m = rule();
  method_limits l;
  // Lengths are built as multiples of the resolution, so the report shows 20.0000 whatever the
  // internal unit is.
  const int32_t unit = current_resolution();
  l.max = 20 * unit, l.min = 5 * unit;
  hs_rule_store(m, METHOD_LENGTH, SLOT_NET, l, 3);
  // Cleared so that the minimum of 5 units does not carry over into the match rule.
  l = method_limits();
  // Multiplying first keeps the half: 5 / 2 alone would be 2 in integer arithmetic.
  l.max = unit * 5 / 2;
  hs_rule_store(m, METHOD_LENGTH, SLOT_MATCH_FROMTO, l, 3);
  // Does the work of printed() for a varying reference and suffix, which a capture-free function
  // pointer could not carry, and also returns the flag.
  const auto listed = [](const rule_typ* x, const rule_typ* reference, const char* suffix) {
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    bool any = false;
    report_method_rules_of_rule(f, x, reference, suffix, &any);
    std::fclose(f);
    std::string s(text, size);
    std::free(text);
    return std::make_pair(s, any);
  };
  // The reference that already holds the net limit: only the match rule
  // differs.  A layer's merged rule against the PCB rule meets this.
  rule_typ* same_net_limit = rule();
  l = method_limits();
  l.max = 20 * unit, l.min = 5 * unit;
  hs_rule_store(same_net_limit, METHOD_LENGTH, SLOT_NET, l, 3);
  // The report lists what differs from the reference. A null reference acts like the blank default
  // rule, and a rule compared with itself prints nothing.
  const struct {
    const char* what;
    const rule_typ* reference;
    const char* suffix;
    const char* text;
  } kCases[] = {
      {"blank reference", &default_rule(), "",
       "                      max_length =   20.0000\n"
       "                      min_length =    5.0000\n"
       "             match_fromto_length = ON, tolerance =    2.5000\n"},
      {"no reference", nullptr, "",
       "                      max_length =   20.0000\n"
       "                      min_length =    5.0000\n"
       "             match_fromto_length = ON, tolerance =    2.5000\n"},
      {"source suffix", &default_rule(), " (net rule)",
       "                      max_length =   20.0000  (net rule)\n"
       "                      min_length =    5.0000  (net rule)\n"
       "             match_fromto_length = ON, tolerance =    2.5000  (net rule)\n"},
      {"reference holds the net limit", same_net_limit, "",
       "             match_fromto_length = ON, tolerance =    2.5000\n"},
      {"reference equal to the rule", m, " (net rule)", ""},
  };
  for (const auto& c : kCases) {
    const auto [text, any] = listed(m, c.reference, c.suffix);
    EXPECT_EQ(text, c.text) << c.what;
    // The flag must be true exactly when some text is expected, so a caller can rely on it to know
    // whether lines were printed.
    EXPECT_EQ(any, *c.text != 0) << c.what;
  }
}

}  // namespace

namespace {

TEST_F(Precedence, ANetWhoseMaximumIsBelowItsMinimumIsReported) {
  net_typ* n = b.net("N");
  n->own_rule = rule();
  const int32_t unit = current_resolution();
  // The arguments are maximum, then minimum: a maximum of 1 unit under a minimum of 2 is the
  // contradiction to be reported.
  limits(n->own_rule, unit, 2 * unit);
  std::string out;
  {
    output_capture capture;
    check_net_rules(nullptr, n, net_check::kMinMax);
    // The text is copied out while the capture is still in scope; the expectations run after it
    // has ended.
    out = capture.out() + capture.err();
  }
  EXPECT_NE(out.find("Net N: Minimum length   2.0000 is greater than Maximum length   1.0000"), std::string::npos)
      << out;
  // A consistent pair says nothing.
  limits(n->own_rule, 2 * unit, unit);
  {
    output_capture capture;
    check_net_rules(nullptr, n, net_check::kMinMax);
    out = capture.out() + capture.err();
  }
  EXPECT_EQ(out.find("Minimum length"), std::string::npos) << out;
  n->own_rule = nullptr;
}

}  // namespace
