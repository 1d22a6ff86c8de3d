// The constraint model built in code: groups and their match windows, ratio
// limits, the match target, pair averaging, pin spans, the lookup that a
// skipped constraint ends, and the names used in messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "rules/routing_controls.h"
#include "rules/program_settings.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "support/design_builder.h"

namespace {

// Builds small designs by hand, stores limits in rules and lets length_control() turn them into
// constraints. `slots` holds the addresses of rule pointers that live inside design objects, so it
// is usable only as long as those objects exist.
struct ConstraintModel : ::testing::Test {
  design_builder b{2};
  std::vector<rule_typ**> slots;

  void SetUp() override {
    register_methods();
    reset_method_rule_marks();
  }
  // The body runs before the members are destroyed, which gives the order needed: first the
  // constraints, then the rules, and `b` with its nets last. Pair averaging is a global that some
  // tests switch off, so it is turned on again here.
  ~ConstraintModel() override {
    reset_constraint_model();
    reset_method_rule_marks();
    route_controls.average_pair_length = true;
    // The rules go before the design that holds them.
    for (rule_typ** slot : slots) {
      destroy_rule(*slot);
      *slot = nullptr;
    }
  }
  // Returns the rule in the slot, making it on first use. The slot is recorded only then, so
  // several limits can go into one rule and the destructor still destroys it just once.
  rule_typ* own(rule_typ** slot) {
    if (!*slot) {
      *slot = clone_rule(nullptr);
      slots.push_back(slot);
    }
    return *slot;
  }
  // A net with a straight routed from-to of that length along y.
  guide_typ* fromto(const char* name, int32_t y, int32_t length) {
    net_typ* n = b.net(name);
    term_typ* a = design_builder::point(n, PIN, 0, y);
    term_typ* z = design_builder::point(n, PIN, length, y);
    wire_typ* w = b.wire(n, a, z, 1, 4, {{0, y}, {length, y}});
    guide_typ* g = add_guide(n, a, z);
    g->flags |= guide_flags::kFromTo;
    // Wire and from-to refer to each other: the path lists the wire, and the wire's guide points
    // back.
    push_link(&g->path, w);
    w->guide = g;
    return g;
  }
  // The maximum comes before the minimum, and kHsUnset leaves a side open. For the match slot the
  // first value is the tolerance, and for the relative slot a 1 switches the rule on.
  static void limit(rule_typ* r, int slot, int32_t max, int32_t min, double max_ratio = kRatioUnset) {
    method_limits l;
    l.max = max, l.min = min, l.max_ratio = max_ratio;
    hs_rule_store(r, METHOD_LENGTH, slot, l, 3);
  }
};

// The members ask for at least 100 and 30. The larger becomes the upper end of the window, and the
// tolerance of 10 sets the lower end: 90 to 100. The limits must be stored before length_control()
// reads them.
TEST_F(ConstraintModel, AGroupMatchWindowTakesTheLargestMemberMinimum) {
  guide_typ* f1 = fromto("A", 0, 100);
  guide_typ* f2 = fromto("B", 100, 80);
  group_typ* g = make_group("G");
  add_fromto_to_group(g, f1);
  add_fromto_to_group(g, f2);
  limit(own(&g->rule), SLOT_MATCH_FROMTO, 10, kHsUnset);
  limit(own(&f1->own_rule), SLOT_LIMIT, kHsUnset, 100);
  limit(own(&f2->own_rule), SLOT_LIMIT, kHsUnset, 30);
  length_control(false);
  constraint_typ* m = find_object_rule(constraint_chain_of(g), METHOD_LENGTH, kMatchConstraint);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->min, 90);
  EXPECT_EQ(m->max, 100);
  EXPECT_GE(m->cap, 100);
  int sets = 0;
  for (constraint_set_typ* s = m->sets; s; s = s->next) ++sets;
  // One set for each member from-to.
  EXPECT_EQ(sets, 2);
  // Each from-to has its own total constraint as well.
  EXPECT_NE(find_object_rule(constraint_chain_of(f1), METHOD_LENGTH, kTotalConstraint), nullptr);
  char title[256];
  constraint_title(m, title, sizeof title);
  EXPECT_STREQ(title, "Group (G) Match Length");
}

// A match or relative rule compares members with each other, so with a single member neither of
// the two makes a constraint and the group's chain stays empty.
TEST_F(ConstraintModel, AGroupOfOneFromToHasNoMatch) {
  guide_typ* f1 = fromto("A", 0, 100);
  group_typ* g = make_group("G");
  add_fromto_to_group(g, f1);
  limit(own(&g->rule), SLOT_MATCH_FROMTO, 10, kHsUnset);
  limit(own(&g->rule), SLOT_RELATIVE, kHsUnset, kHsUnset);
  length_control(false);
  EXPECT_EQ(constraint_chain_of(g), nullptr);
}

// The reference is the straight distance between the pins, and the product is cut, not rounded:
// 333 * 1.5 = 499.5 gives 499, and 10 * 0.25 = 2.5 gives 2.
TEST_F(ConstraintModel, RatioLimitsScaleTheReferenceAndTruncate) {
  const struct {
    int32_t length;
    double ratio;
    int32_t max;
  } cases[] = {{1000, 1.2, 1200}, {333, 1.5, 499}, {10, 0.25, 2}};
  std::vector<guide_typ*> fromtos;
  int y = 0;
  for (const auto& c : cases) {
    fromtos.push_back(fromto(("N" + std::to_string(y)).c_str(), 10 * y, c.length));
    ++y;
    limit(own(&fromtos.back()->own_rule), SLOT_LIMIT, kHsUnset, kHsUnset, c.ratio);
  }
  length_control(false);
  for (size_t i = 0; i < fromtos.size(); ++i) {
    const auto& c = cases[i];
    constraint_typ* t = find_object_rule(constraint_chain_of(fromtos[i]), METHOD_LENGTH, kTotalConstraint);
    ASSERT_NE(t, nullptr) << c.length;
    EXPECT_EQ(t->max, c.max) << c.length;
    // The cap follows from the length alone, whatever the ratio: 1500, 499 and 15 for the three
    // cases.
    EXPECT_EQ(t->cap, static_cast<int32_t>(1.5 * c.length));
  }
}

TEST_F(ConstraintModel, LengthControlOffRemovesEveryConstraint) {
  guide_typ* f = fromto("N", 0, 500);
  limit(own(&f->own_rule), SLOT_LIMIT, 600, 100);
  length_control(false);
  ASSERT_NE(first_constraint(), nullptr);
  // Changing the control does not touch the model by itself; the next length_control() call takes
  // the constraints away.
  set_ctrl_value("length_control", 0);
  length_control(false);
  EXPECT_EQ(first_constraint(), nullptr);
  EXPECT_EQ(constraint_chain_of(f), nullptr);
  // The fixture does not reset this control, so the test puts it back for those that follow.
  set_ctrl_value("length_control", -1);
}

// Each length is tried as the upper end of a window as wide as the tolerance, and the one with the
// most lengths inside wins. For 60, 61 and 100 with tolerance 5, the window [56, 61] holds two and
// [95, 100] one, so the target is 61.
TEST_F(ConstraintModel, TheMatchTargetIsTheValueMostOthersFitUnder) {
  const struct {
    std::vector<int32_t> lengths;
    int32_t tolerance, target;
  } cases[] = {
      {{100, 98, 60}, 5, 100},  // two values inside [95, 100]
      {{100, 60}, 5, 100},      // a tie goes to the larger
      {{60, 61, 100}, 5, 61},
  };
  std::vector<group_typ*> groups;
  int y = 0;
  for (const auto& c : cases) {
    groups.push_back(make_group(("G" + std::to_string(groups.size())).c_str()));
    for (int32_t len : c.lengths) {
      add_fromto_to_group(groups.back(), fromto(("N" + std::to_string(y)).c_str(), y * 10, len));
      // `y` runs on across the groups, so no two from-tos share a net name or a position.
      ++y;
    }
    limit(own(&groups.back()->rule), SLOT_MATCH_FROMTO, c.tolerance, kHsUnset);
  }
  length_control(false);
  for (size_t i = 0; i < groups.size(); ++i) {
    constraint_typ* m = find_object_rule(constraint_chain_of(groups[i]), METHOD_LENGTH, kMatchConstraint);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(constraint_match_target(m), cases[i].target) << i;
  }
}

TEST_F(ConstraintModel, PairedWiresCountHalfUnderPairAveraging) {
  guide_typ* f = fromto("N", 0, 200);
  limit(own(&f->own_rule), SLOT_LIMIT, 1000, kHsUnset);
  length_control(false);
  constraint_set_typ* s = find_object_rule(constraint_chain_of(f), METHOD_LENGTH, kTotalConstraint)->sets;
  ASSERT_NE(s->wires, nullptr);
  // The mark is set on the finished model, so it changes only how the wire is counted: 200 gives
  // 100 with averaging on and the full 200 with it off.
  s->wires->paired = true;
  route_controls.average_pair_length = true;
  EXPECT_EQ(constraint_set_value(s, false, true) - constraint_set_terminal_value(s), 100);
  route_controls.average_pair_length = false;
  EXPECT_EQ(constraint_set_value(s, false, true), 200);
}

TEST_F(ConstraintModel, ASkippedFirstConstraintEndsTheLookup) {
  guide_typ* f = fromto("N", 0, 200);
  limit(own(&f->own_rule), SLOT_LIMIT, 1000, kHsUnset);
  length_control(false);
  constraint_typ* first = find_object_rule(constraint_chain_of(f), METHOD_LENGTH, kTotalConstraint);
  ASSERT_NE(first, nullptr);
  // A skipped constraint stays in the chain, yet the lookup returns null for it. Code that must
  // see skipped constraints has to walk the chain itself, as the test of the reference member
  // does.
  first->skip = 1;
  EXPECT_EQ(find_object_rule(constraint_chain_of(f), METHOD_LENGTH, kTotalConstraint), nullptr);
  first->skip = 0;
}

TEST_F(ConstraintModel, ObjectNamesOfArcGroupsAndUnknownKinds) {
  group_typ* g = make_group("N1.match_arcs");
  char name[64];
  constraint_object_name(g, CK_GROUP, name, sizeof name);
  EXPECT_STREQ(name, "N1.match_arcs");
  // The flag decides, not the name: the same group keeps its full name without it and is reported
  // under its net's name with it.
  g->flags |= kArcGroupOfNet;
  constraint_object_name(g, CK_GROUP, name, sizeof name);
  EXPECT_STREQ(name, "N1");
  g->flags &= ~kArcGroupOfNet;
  // 5 is no known kind. The object name then falls back to a fixed text, while the kind name is
  // empty rather than null.
  constraint_object_name(g, 5, name, sizeof name);
  EXPECT_STREQ(name, "<undefined>");
  EXPECT_STREQ(constraint_kind_name(5), "");
  EXPECT_STREQ(constraint_kind_name(CK_VIRTUAL_FROMTO), "FROMTO/v");
}

}  // namespace

namespace {

// Reads the planned multiple of the first wire's present length, where 1.0 would mean no change.
// The constraint must have a set and that set a wire, as neither pointer is checked.
double K_of_first(const constraint_typ* c) { return c->sets->wires->K; }

TEST_F(ConstraintModel, OptimisingATotalMinimumPlansTheMissingLengthOnTheAdjustableWire) {
  guide_typ* f = fromto("N", 0, 500);
  limit(own(&f->own_rule), SLOT_LIMIT, kHsUnset, 1000);
  length_control(false);
  constraint_typ* c = find_object_rule(constraint_chain_of(f), METHOD_LENGTH, kTotalConstraint);
  ASSERT_NE(c, nullptr);
  optimizeConstraints(0);
  // The wire is 500 long and 1000 is wanted. The missing 500 is once its length, so K becomes 1 +
  // 1 = 2.
  EXPECT_DOUBLE_EQ(K_of_first(c), 2.0);
  // The second argument asks for the planned value, with K applied, instead of the present length.
  // The terminal part is subtracted to leave the wire's share, 500 * 2 = 1000.
  EXPECT_EQ(constraint_set_value(c->sets, true, true) - constraint_set_terminal_value(c->sets), 1000);
  EXPECT_EQ(c->ok, 1);
}

TEST_F(ConstraintModel, APairedRecordReceivesTwiceTheRatio) {
  guide_typ* f = fromto("N", 0, 500);
  limit(own(&f->own_rule), SLOT_LIMIT, kHsUnset, 1000);
  length_control(false);
  constraint_typ* c = find_object_rule(constraint_chain_of(f), METHOD_LENGTH, kTotalConstraint);
  c->sets->wires->paired = true;
  route_controls.average_pair_length = true;
  // Counted half, the wire gives 250 of the 1000: 750 missing, 3.0 on a weight of 0.5.
  optimizeConstraints(0);
  // K is 1 + 3 = 4, and the plan adds up: 500 * 4 counted half gives the 1000 asked for.
  EXPECT_DOUBLE_EQ(K_of_first(c), 4.0);
}

TEST_F(ConstraintModel, TheOptimisationOrderOfConstraints) {
  guide_typ* a = fromto("A", 0, 500);
  guide_typ* b2 = fromto("B", 10, 500);
  group_typ* g = make_group("G");
  add_fromto_to_group(g, a);
  add_fromto_to_group(g, b2);
  limit(own(&g->rule), SLOT_MATCH_FROMTO, 10, kHsUnset);
  limit(own(&a->own_rule), SLOT_LIMIT, kHsUnset, 600);
  limit(own(&b2->own_rule), SLOT_LIMIT, kHsUnset, 900);
  length_control(false);
  optimizeConstraints(0);
  // The largest minimum first.
  ASSERT_NE(first_constraint(), nullptr);
  EXPECT_EQ(first_constraint()->min, 900);
  // With a value above 0 the order changes: total constraints come before all others. The loop
  // checks this on neighbours, where false for a total may not follow true for another kind, and
  // it stops one short of the end because it reads c->next.
  optimizeConstraints(0.1);
  for (constraint_typ* c = first_constraint(); c && c->next; c = c->next)
    EXPECT_LE(c->matching != kTotalConstraint, c->next->matching != kTotalConstraint);
  // The match window starts at the longest minimum, and both members plan to reach into it.
  constraint_typ* m = find_object_rule(constraint_chain_of(g), METHOD_LENGTH, kMatchConstraint);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->min, 900);
  // The end is the start plus the tolerance, 900 + 10. A asks for only 600 on its own, so it is
  // the match that pulls its plan up to at least 900.
  EXPECT_EQ(m->max, 910);
  for (constraint_set_typ* s = m->sets; s; s = s->next) {
    const int32_t planned = constraint_set_value(s, true, true) - constraint_set_terminal_value(s);
    EXPECT_GE(planned, 900);
    EXPECT_LE(planned, 910);
  }
}

}  // namespace

namespace {

TEST_F(ConstraintModel, ArcRulesInIcModeMakeFromTosFromDriversToLoads) {
  ic_mode_flag = true;
  // The methods are registered again after each change of the flag, here and at the end of the
  // test, because SetUp registered them with IC mode off.
  register_methods();
  net_typ* n = b.net("N1");
  term_typ* drv = design_builder::point(n, PIN, 0, 0);
  term_typ* ld1 = design_builder::point(n, PIN, 300, 0);
  term_typ* ld2 = design_builder::point(n, PIN, 0, 400);
  // The pin types decide which arcs exist: one source and two loads give two from-tos, of lengths
  // 300 and 400.
  drv->pin_type = term_pin_type::kSource;
  ld1->pin_type = ld2->pin_type = term_pin_type::kLoad;
  b.wire(n, drv, ld1, 1, 4, {{0, 0}, {300, 0}});
  b.wire(n, drv, ld2, 1, 4, {{0, 0}, {0, 400}});
  rule_typ* r = own(&n->own_rule);
  method_limits l;
  l.max = 1000, l.min = kHsUnset;
  hs_rule_store(r, METHOD_LENGTH, SLOT_ARC, l, 3);
  // Starts from fresh limits so that nothing of the arc limit carries over into the match limit.
  l = method_limits();
  l.max = 50;
  hs_rule_store(r, METHOD_LENGTH, SLOT_MATCH_ARC, l, 3);
  length_control(false);

  int arcs = 0;
  std::vector<int32_t> values;
  // Arc from-tos are kept in the net's second list of guides, and each of them must be virtual.
  // Only those with a total constraint are counted.
  for (guide_typ* g = n->second_guides; g; g = g->next) {
    ASSERT_TRUE(is_virtual_fromto(g));
    if (constraint_typ* c = find_object_rule(constraint_chain_of(g), METHOD_LENGTH, kTotalConstraint)) {
      ++arcs;
      EXPECT_EQ(c->objectKind, CK_VIRTUAL_FROMTO);
      EXPECT_EQ(c->max, 1000);
      values.push_back(constraint_set_value(c->sets, false, false));
    }
  }
  EXPECT_EQ(arcs, 2);
  // Sorted because the test does not rely on the order in which the arcs are made.
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<int32_t>{300, 400}));

  // The match limit on arcs gathers them in a group named after the net with ".match_arcs" added.
  // The heading checked below must name the net instead.
  group_typ* g = find_group("N1.match_arcs");
  ASSERT_NE(g, nullptr);
  constraint_typ* m = find_object_rule(constraint_chain_of(g), METHOD_LENGTH, kMatchConstraint);
  ASSERT_NE(m, nullptr);
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  report_constraint_heading(f, m, false);
  // open_memstream sets `text` and `size` reliably only on a flush or close, so the stream is
  // closed before they are read. The buffer then belongs to the caller, who frees it.
  std::fclose(f);
  const std::string heading(text, size);
  std::free(text);
  EXPECT_EQ(heading.rfind("NET N1 : Target Len=", 0), 0u) << heading;

  // Clearing the model takes the arc from-tos and their group away.
  clear_all_constraints();
  EXPECT_EQ(n->second_guides, nullptr);
  // The group is only marked deleted, so its record can still be read through the old pointer.
  EXPECT_NE(g->flags & group_flag_bits::kDeleted, 0u);
  ic_mode_flag = false;
  register_methods();
}

}  // namespace

namespace {

// All three conditions must hold: diagonal corners allowed, mitring switched on, and a maximum
// below the 1000 between the pins. Each later row breaks just one of them, so 900 asks for mitres
// in the first row only and 1100 never does.
TEST_F(ConstraintModel, AMaximumBelowTheManhattanLengthAsksForMitredCorners) {
  const struct {
    int diagonal_mode, length_miter;
    int32_t max;
    bool miter;
  } cases[] = {
      {1, 1, 900, true},
      {0, 1, 900, false},   // no diagonal corners
      {1, 0, 900, false},   // mitring switched off
      {1, 1, 1100, false},  // the straight way fits
  };
  const int saved_mode = settings.diagonal_mode;
  for (const auto& c : cases) {
    // Constraints refer to objects of the design, so the model is emptied before the design is
    // cleared for the next case.
    reset_constraint_model();
    b.clear();
    settings.diagonal_mode = c.diagonal_mode;
    set_ctrl_value("length_miter", c.length_miter);
    guide_typ* f = fromto("N", 0, 1000);
    limit(own(&f->own_rule), SLOT_LIMIT, c.max, kHsUnset);
    length_control(false);
    constraint_typ* t = find_object_rule(constraint_chain_of(f), METHOD_LENGTH, kTotalConstraint);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->miter, c.miter) << c.diagonal_mode << " " << c.length_miter << " " << c.max;
    // The rule goes within the case, because the next b.clear() removes the from-to that holds it.
    // Its slot is dropped as well, or the destructor would follow an address inside an object that
    // is gone.
    destroy_rule(f->own_rule);
    f->own_rule = nullptr;
    slots.pop_back();
  }
  settings.diagonal_mode = saved_mode;
  set_ctrl_value("length_miter", -1);
}

}  // namespace

namespace {

// A gives no delta and becomes the reference with the window 500 to 500. C is asked for 100 more,
// give or take 20: 500 + 100 - 20 = 580 up to 620.
TEST_F(ConstraintModel, RelativeMembersGetWindowsAroundTheReference) {
  guide_typ* a = fromto("A", 0, 500);
  guide_typ* c = fromto("C", 10, 650);
  group_typ* g = make_group("G");
  add_fromto_to_group(g, a);
  add_fromto_to_group(g, c);
  limit(own(&g->rule), SLOT_RELATIVE, 1, kHsUnset);  // "on"
  // Passing true makes the entry if the group has none for this from-to yet.
  relative_entry* e = relative_of_fromto(g, c, true);
  ASSERT_NE(e, nullptr);
  e->in_rule = 1;
  e->delta = 100;
  e->tolerance = 20;
  // Naming A in the rule without a delta or tolerance is what makes it the reference. Left
  // unnamed, it would put the whole rule out of force.
  relative_of_fromto(g, a, true)->in_rule = 1;
  length_control(false);
  constraint_typ* r = find_object_rule(constraint_chain_of(g), METHOD_LENGTH, kRelativeConstraint);
  ASSERT_NE(r, nullptr);
  optimizeConstraints(0);
  for (constraint_set_typ* s = r->sets; s; s = s->next) {
    if (s->object == a) {
      EXPECT_EQ(s->relative_min, 500);
      EXPECT_EQ(s->relative_max, 500);
    } else {
      EXPECT_EQ(s->relative_min, 580);
      EXPECT_EQ(s->relative_max, 620);
      EXPECT_FALSE(check_constraint_set(s, false));  // 650 lies above its window
    }
  }
  // The entries are not part of what the fixture cleans up, so the test drops them itself.
  forget_relative_entries();
}

// The member the others keep their deltas to: the one whose entry gives no
// value; failing that the longest, among those asked for delta 0 and
// tolerance 0 where there are such.  A member the rule does not name
// leaves the rule out of force.
TEST_F(ConstraintModel, TheReferenceOfARelativeRule) {
  guide_typ* a = fromto("A", 0, 500);
  guide_typ* c = fromto("C", 10, 900);
  group_typ* g = make_group("G");
  add_fromto_to_group(g, a);
  add_fromto_to_group(g, c);
  limit(own(&g->rule), SLOT_RELATIVE, 1, kHsUnset);  // "on"
  struct entry {
    int in_rule;
    int32_t delta, tolerance;
  };
  // In the third row C, at 900, is the longer and becomes the reference, so its own delta of 100
  // is ignored and its window is 900 to 900. A gets 900 + 5 with a tolerance of 10, which is 895
  // to 915.
  const struct {
    const char* what;
    entry a, c;
    int32_t a_min, a_max, c_min, c_max;  // 0 0 0 0: the rule is left out
  } rows[] = {
      {"A gives no value", {1, kHsUnset, kHsUnset}, {1, 100, 20}, 500, 500, 580, 620},
      {"both give values, A asks for none: A though C is longer", {1, 0, 0}, {1, 100, 20}, 500, 500, 580, 620},
      {"both give values, none asks for none: the longer, C", {1, 5, 10}, {1, 100, 20}, 895, 915, 900, 900},
      {"A is not named by the rule", {0, kHsUnset, kHsUnset}, {1, 100, 20}, 0, 0, 0, 0},
  };
  // The rows share one group and its two entries, so all three fields are written each time and
  // nothing is left from the row before. length_control() then builds the constraints anew.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (auto [guide, given] : {std::pair{a, row.a}, std::pair{c, row.c}}) {
      relative_entry* e = relative_of_fromto(g, guide, true);
      ASSERT_NE(e, nullptr);
      e->in_rule = given.in_rule;
      e->delta = given.delta;
      e->tolerance = given.tolerance;
    }
    length_control(false);
    constraint_typ* r = nullptr;
    // find_object_rule() would return null for a skipped constraint, and one row expects exactly
    // that state, so the chain is searched by hand.
    for (constraint_link_typ* l = constraint_chain_of(g); l; l = l->next)
      if (l->constraint->method == METHOD_LENGTH && l->constraint->matching == kRelativeConstraint) r = l->constraint;
    ASSERT_NE(r, nullptr);
    optimizeConstraints(0);
    // A zero maximum marks the row in which the rule is left out. The constraint still exists
    // there but is skipped, and its windows are not looked at.
    if (row.a_max == 0) {
      EXPECT_TRUE(r->skip);
      EXPECT_EQ(find_object_rule(constraint_chain_of(g), METHOD_LENGTH, kRelativeConstraint), nullptr);
      continue;
    }
    EXPECT_FALSE(r->skip);
    for (constraint_set_typ* s = r->sets; s; s = s->next) {
      const bool is_a = s->object == a;
      EXPECT_EQ(s->relative_min, is_a ? row.a_min : row.c_min) << (is_a ? "A" : "C");
      EXPECT_EQ(s->relative_max, is_a ? row.a_max : row.c_max) << (is_a ? "A" : "C");
    }
  }
  forget_relative_entries();
}

}  // namespace
