// The compiled rules of nets in several classes and from-tos in several
// groups, and the current rule of a wire as each layer holds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"
#include "rules/compiled_rules.h"
#include "rules/layer_set_rules.h"
#include "database/rule_holders.h"
#include "database/rules.h"
#include "rules/rule_reset.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// Tests that hang a rule from `made` on a net or a group take it off again before they end.
// TearDown destroys those rules while `db`, a member, still exists, so a pointer left behind would
// dangle when the design itself is destroyed.
class CompiledRules : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_rules();
    reset_compiled_rules();
    // Layers are numbered from 1, hence the inclusive bound.
    for (int i = 1; i <= db.layers(); ++i) layer_record(i)->routable = true;
  }
  void TearDown() override {
    // The links come from join(). They are freed here, while the nets can still be walked, and the
    // head is nulled so that nothing reaches the freed links afterwards.
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      free_links(n->classes);
      n->classes = nullptr;
    }
    for (rule_typ* r : made) destroy_rule(r);
    reset_compiled_rules();
    reset_rules();
    // The marks and the design's default rule are globals that outlast the fixture. Without these
    // two resets the use_layer mark and the default width of 8 set in one test would reach the
    // next.
    rule_marks = rule_use_marks();
    design_default_rule() = rule_typ();
  }
  // The rule stays owned by `made`; callers only borrow it. A width of -1 counts as unset, which
  // lets a test build a rule that carries nothing but its layer lists.
  rule_typ* rule_of_width(int32_t width) {
    made.push_back(clone_rule(nullptr));
    made.back()->width = width;
    return made.back();
  }
  // The rule hangs on the class and is not entered in `made`, so the loop in TearDown does not
  // destroy it.
  net_class_typ* class_of_width(const char* name, int32_t width) {
    net_class_typ* c = get_class(name, 0);
    c->rule = clone_rule(nullptr);
    c->rule->width = width;
    return c;
  }
  // Builds the net's list in the order given, since that order decides which class wins. `tail`
  // addresses the pointer to fill next: first the net's head, then the `next` of the link just
  // made. An existing list would be overwritten unfreed, so call it once for a net.
  static void join(net_typ* net, std::vector<net_class_typ*> classes) {
    link_typ** tail = &net->classes;
    for (net_class_typ* c : classes) {
      *tail = new_link_to(c);
      tail = &(*tail)->next;
    }
  }
  design_builder db{2};
  std::vector<rule_typ*> made;
};

// Order is part of what makes two lists equal. {A 10, B 12} compiles to 12 and {B 12, A 10} to 10,
// so N1 and N2 share a rule while N3, with the same two classes, needs another.
TEST_F(CompiledRules, EqualClassListsShareOneRule) {
  net_class_typ* a = class_of_width("A", 10);
  net_class_typ* b = class_of_width("B", 12);
  net_typ* n1 = db.net("N1");
  net_typ* n2 = db.net("N2");
  net_typ* n3 = db.net("N3");
  net_typ* n4 = db.net("N4");
  join(n1, {a, b});
  join(n2, {a, b});
  join(n3, {b, a});
  join(n4, {a});
  // The lists are read here, so each join must come before this call.
  rebuild_class_rules();
  ASSERT_NE(n1->class_rule, nullptr);
  EXPECT_EQ(n1->class_rule->width, 12) << "the later class wins";
  EXPECT_EQ(n2->class_rule, n1->class_rule) << "an equal list shares the compiled rule";
  ASSERT_NE(n3->class_rule, n1->class_rule);
  EXPECT_EQ(n3->class_rule->width, 10);
  EXPECT_EQ(n4->class_rule, a->working_rule) << "one class gives its working rule";
  // N5 is named here for the first time and belongs to no class, so there is nothing to compile
  // for it.
  EXPECT_EQ(db.net("N5")->class_rule, nullptr);
  // A second compilation reuses the entries.
  rule_typ* before = n1->class_rule;
  rebuild_class_rules();
  EXPECT_EQ(n1->class_rule->width, 12);
  // Which list receives which old entry is left open: the record N1 had may now serve N3. That is
  // why the width is checked again as well, as a reused record must hold the values of its new
  // list.
  EXPECT_TRUE(n1->class_rule == before || n3->class_rule == before);
}

// `both` lies in G1 (5) and G2 (6) and gets a compiled rule in which the later group wins, so 6.
// `one` lies in G2 alone and gets that group's rule itself, not a copy.
TEST_F(CompiledRules, GroupRulesOfFromTos) {
  fromto_group_typ* g1 = make_group("G1");
  fromto_group_typ* g2 = make_group("G2");
  g1->rule = rule_of_width(5);
  g2->rule = rule_of_width(6);
  net_typ* n = db.net("N");
  guide_typ* both = add_guide(n, db.point(n, 3, 0, 0), db.point(n, 3, 100, 0));
  guide_typ* one = add_guide(n, db.point(n, 3, 0, 100), db.point(n, 3, 100, 100));
  add_fromto_to_group(g1, both);
  add_fromto_to_group(g2, both);
  add_fromto_to_group(g2, one);
  compile_fromto_group_rules();
  ASSERT_NE(both->group_rule, nullptr);
  EXPECT_EQ(both->group_rule->width, 6);
  EXPECT_EQ(one->group_rule, g2->rule);
  // The rule is taken off before the group is cleared because `made` still owns it. After the next
  // compilation `both` is left with G1 alone and so points straight at that group's rule, and
  // `one` has no group left.
  g2->rule = nullptr;
  clear_group(g2);
  compile_fromto_group_rules();
  EXPECT_EQ(both->group_rule, g1->rule) << "memberships of deleted groups go";
  EXPECT_EQ(one->group_rule, nullptr);
  g1->rule = nullptr;
}

TEST_F(CompiledRules, TheWireRuleReachesEveryLayer) {
  design_default_rule().width = 8;
  design_default_rule().clearance[RULE_WIRE][RULE_WIRE] = 6;
  rule_marks.use_layer = true;
  // The default rule and the marks were changed directly, so results cached from earlier values
  // must not be used for the wire.
  invalidate_rule_cache();
  net_typ* n = db.net("N");
  wire_typ* w = db.connection(n, db.point(n, 3, 0, 0), db.point(n, 3, 100, 0));
  // Without rules of its own the wire takes the PCB's.
  {
    output_capture quiet;
    set_rules_for_wire(w);
  }
  EXPECT_EQ(layer_record(1)->current_width, 8);
  // The pitch is width plus wire-to-wire clearance: 8 + 6 = 14.
  EXPECT_EQ(layer_record(1)->current_pitch, 14);
  EXPECT_EQ(layer_current_rule(layer_record(1)), layer_record(1)->working_rule) << "no private copy";
  // A net rule with use_layer and a group rule with use_layerset: the later
  // level's list replaces the other kind.
  n->own_rule = rule_of_width(15);
  n->own_rule->use_layer = new_link_to(layer_record(2));
  n->own_rule->max_total_vias = 4;
  fromto_group_typ* g = make_group("G");
  // With its width unset the group rule lets the net's 15 through, so the layer set list is all it
  // adds to the result.
  g->rule = rule_of_width(-1);
  layer_set_typ* set = get_layer_set("S", 1);
  g->rule->use_layerset = new_link_to(set);
  guide_typ* guide = add_guide(n, w->from, w->to);
  add_fromto_to_group(g, guide);
  // The group rule reaches the wire through its from-to, so the guide has to be attached and the
  // group rules compiled before set_rules_for_wire runs.
  w->guide = guide;
  compile_fromto_group_rules();
  {
    output_capture quiet;
    set_rules_for_wire(w);
  }
  const rule_typ* current = layer_current_rule(layer_record(1));
  EXPECT_NE(current, layer_record(1)->working_rule) << "a private copy holds the wire's rule";
  EXPECT_EQ(current->width, 15);
  EXPECT_EQ(current->use_layer, nullptr);
  ASSERT_NE(current->use_layerset, nullptr);
  EXPECT_EQ(layer_record(2)->current_width, 15);
  EXPECT_EQ(current_rules.vias, 4) << "max_total_vias limits the vias when limit_vias is unset";
  EXPECT_EQ(current_rules.net, n);
  // The link lists were made by this test and are freed here, while the rules are only detached,
  // because TearDown destroys them through `made`.
  free_links(n->own_rule->use_layer);
  n->own_rule->use_layer = nullptr;
  n->own_rule = nullptr;
  free_links(g->rule->use_layerset);
  g->rule->use_layerset = nullptr;
  g->rule = nullptr;
  w->guide = nullptr;
}

// A use_layerset rule routes the wire on one of its sets, the one its net's
// wiring lies on; without wiring, or when the router does not keep a wire to
// one set, the layers of every set stay usable.
TEST_F(CompiledRules, TheLayerSetTheWiringLiesOnIsTheWiresOnlyOne) {
  rule_marks.use_layer = true;
  invalidate_rule_cache();
  net_typ* n = db.net("N");
  wire_typ* w = db.connection(n, db.point(n, 3, 0, 0), db.point(n, 3, 100, 0));
  layer_set_typ* upper = get_layer_set("UPPER", 1);
  layer_set_typ* lower = get_layer_set("LOWER", 2);
  add_layer_to_set(upper, layer_record(1));
  add_layer_to_set(lower, layer_record(2));
  n->own_rule = rule_of_width(-1);
  n->own_rule->use_layerset = new_link_to(upper);
  n->own_rule->use_layerset->next = new_link_to(lower);
  // Applies the wire's rule afresh and returns the flags of both layers as digits, layer 1 first:
  // "01" means that only layer 2 may be used.
  const auto usable = [&]() {
    output_capture quiet;
    set_rules_for_wire(w);
    return std::to_string(layer_record(1)->usable) + std::to_string(layer_record(2)->usable);
  };
  EXPECT_EQ(usable(), "11") << "no wiring chooses no set";
  // With no set chosen, the current rules point at the head of the net's own list, which holds
  // both sets.
  EXPECT_EQ(current_rules.layer_set, n->own_rule->use_layerset);
  // This wire lies on layer 2, which belongs to LOWER alone, so layer 1 drops out.
  db.wire(n, db.point(n, 3, 0, 50), db.point(n, 3, 300, 50), 2, 4, {{0, 50}, {300, 50}});
  EXPECT_EQ(usable(), "01") << "the set of the net's wiring";
  EXPECT_EQ(usable(), "01") << "asked again";
  route_on_one_layer_set = false;
  EXPECT_EQ(usable(), "11") << "every set when the router does not keep to one";
  // The switch is a global that TearDown does not restore, so it goes back to true here.
  route_on_one_layer_set = true;
  free_links(n->own_rule->use_layerset);
  n->own_rule->use_layerset = nullptr;
  n->own_rule = nullptr;
  EXPECT_EQ(usable(), "11") << "without the rule";
}

TEST_F(CompiledRules, LimitsTakeAllOrOnlyThoseSet) {
  rule_typ* r = rule_of_width(1);
  r->limit_bends = 3;
  set_limit_globals(r, nullptr, true);
  EXPECT_EQ(current_rules.bends, 3);
  EXPECT_EQ(current_rules.way, -1) << "take all copies the unset values too";
  // The 9 is planted to tell the two modes apart. With the last argument false, neither the -1 now
  // in limit_bends nor the rule's unset way limit may overwrite a current value, so bends stays 3
  // and way stays 9.
  current_rules.way = 9;
  r->limit_bends = -1;
  set_limit_globals(r, nullptr, false);
  EXPECT_EQ(current_rules.bends, 3) << "an unset value leaves the current one";
  EXPECT_EQ(current_rules.way, 9);
}

}  // namespace

namespace {

// A net in two classes gets a compiled rule: the width from the first
// class, the clearance from the second.
std::string two_class_board(int width, int clearance) {
  return two_layer_board_head({.name = "classes.dsn", .wire_width = 8, .parser = true}) + R"(  )
)" + small_board_parts("via30") +
         R"(
  (network
    (net SIG1 (pins R1-2 U1-2))
    (net SIG2 (pins R2-1 U1-3))
    (class CA SIG1 SIG2 (rule (width )" +
         std::to_string(width) + R"()))
    (class CB SIG1 SIG2 (rule (clearance )" +
         std::to_string(clearance) + R"()))
  )
)
)";
}

}  // namespace

// The rules compiled for one design's nets must not outlive its nets: the
// next design's nets of equal class lists get their own rule, and the
// current rule forgets a net as soon as its design is freed.
TEST(CompiledRulesAcrossDesigns, TheSecondDesignGetsItsOwnRule) {
  namespace fs = std::filesystem;
  // Both boards use the same net and class names but different values. A rule kept from the first
  // board would show up as a width of 120 where the second expects 150.
  struct board {
    int width, clearance;
  } boards[] = {{12, 9}, {15, 11}};
  for (const board& b : boards) {
    SCOPED_TRACE(b.width);
    // The builder is held by pointer so that the design can be freed inside the loop body, before
    // the last check.
    auto fresh = std::make_unique<design_builder>(0);
    const fs::path folder = load_design_text(two_class_board(b.width, b.clearance), "kv_compiled_designs");
    net_typ* sig1 = find_net("SIG1");
    net_typ* sig2 = find_net("SIG2");
    ASSERT_NE(sig1, nullptr);
    ASSERT_NE(sig2, nullptr);
    rebuild_class_rules();
    rule_typ* compiled = find_compiled_rule(sig2, COMPILED_NET_CLASSES);
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(compiled, find_compiled_rule(sig1, COMPILED_NET_CLASSES)) << "equal class lists share one rule";
    // Loaded values are ten times those in the text: 12 becomes 120 and a clearance of 9 becomes
    // 90. Finding both in one record shows that the two classes were merged.
    EXPECT_EQ(compiled->width, b.width * 10);
    EXPECT_EQ(compiled->clearance[RULE_WIRE][RULE_WIRE], b.clearance * 10);
    // Makes SIG1 the current net, without which the check after the design is freed would prove
    // nothing.
    set_rules_for_wire(sig1->first_wire);
    EXPECT_EQ(current_rules.net, sig1);
    fresh.reset();
    EXPECT_EQ(current_rules.net, nullptr) << "the freed design's net is forgotten";
    fs::remove_all(folder);
  }
}
