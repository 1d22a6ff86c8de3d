/*
 * Builds shapes by hand and checks the queries that answer whether new copper repeats existing
 * copper, which chain owns a shape, what lies inside a rectangle and which rule applies. Nets,
 * wires, terminals and rules are plain locals wired together through their pointers, while shapes
 * come from the heap and are released before the test ends. A shape entered in the zone index is
 * taken out again before it is deleted. Tests that need layer records or the index call
 * use_test_design first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/rules.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_queries.h"
#include "database/zones/zone.h"
#include "test_design.h"

namespace {

// Width 10 on layer 1, the same for each segment, so two results differ only in their end points
// and owner.
shape_typ* seg(int32_t x1, int32_t y1, int32_t x2, int32_t y2, void* owner = nullptr) {
  return create_path_shape(owner, OBJ_WIRE, x1, y1, x2, y2, 10, 0, 1);
}

// A chain of unit segments along x; letters name equal segments.
shape_typ* chain_of(const char* letters, void* owner = nullptr) {
  // 'A' runs from x 0 to 100 and 'C' from 200 to 300, so neighbouring letters touch end to end. An
  // empty string gives a null chain.
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (const char* c = letters; *c; ++c) {
    int32_t x = (*c - 'A') * 100;
    shape_typ* s = seg(x, 0, x + 100, 0, owner);
    // Appending at the tail keeps the chain in letter order, which the sequence matching below
    // depends on.
    if (tail) tail->next = s;
    else head = s;
    tail = s;
  }
  return head;
}

TEST(ShapeQueries, ReferenceLists) {
  shape_typ* a = new_shape();
  shape_typ* b = new_shape();
  link_typ* list = nullptr;
  EXPECT_TRUE(chain_spa_and_check_for_dup(&list, a));
  EXPECT_FALSE(chain_spa_and_check_for_dup(&list, a));
  // The push puts b in front of a, which is why list->item is b below.
  push_shape_ref(&list, b);
  EXPECT_EQ(count_links(list), 2);
  EXPECT_EQ(list->item, b);
  unchain_shape(&list, a);
  unchain_shape(&list, a);  // absent: nothing
  EXPECT_EQ(count_links(list), 1);
  // Frees the links alone; the two shapes they refer to are deleted separately.
  free_links(list);
  delete_shape(a);
  delete_shape(b);
}

TEST(ShapeQueries, RedundantWiresAndShapes) {
  // An added wire is redundant when its letters form an unbroken run of the existing ones: BC lies
  // within ABCDE, BD skips C. The repeated letters check that matching restarts after a partial
  // match: AAB against AAAB fails at the third A and succeeds one segment later.
  struct row {
    const char* existing;
    const char* added;
    bool redundant;
  } rows[] = {
      {"ABCDE", "BC", true},  {"ABCDE", "BD", false}, {"ABCDE", "E", true},
      {"AAB", "AB", true},    {"AAAB", "AAB", true},  {"AB", "ABC", false},
  };
  for (const row& r : rows) {
    shape_typ* existing = chain_of(r.existing);
    shape_typ* added = chain_of(r.added);
    EXPECT_EQ(check_redundant_wire(added, existing), r.redundant) << r.existing << " / " << r.added;
    delete_shape_chain(existing, false);
    delete_shape_chain(added, false);
  }
  shape_typ* two = chain_of("AB");
  shape_typ* same = chain_of("AB");
  shape_typ* longer = chain_of("ABC");
  EXPECT_TRUE(check_redundant_shape(same, two));
  // ABC has one segment more than AB, so the shorter chain does not cover it.
  EXPECT_FALSE(check_redundant_shape(longer, two));
  EXPECT_EQ(shapes_differ(two, same), 0);
  // Only the first segment changes, and a width difference of one unit is enough.
  same->diameter = 11;
  EXPECT_EQ(shapes_differ(two, same), 1);
  same->diameter = 10;
  same->setDir(DIR_S);  // kind and dir are not compared
  EXPECT_EQ(shapes_differ(two, same), 0);
  for (shape_typ* s : {two, same, longer}) delete_shape_chain(s, false);
}

TEST(ShapeQueries, NewShapesAgainstTheNet) {
  use_test_design();
  net_typ net;
  wire_typ fixed_wire;
  fixed_wire.net_ = &net;
  fixed_wire.kind = wire_flags::kFixedShapes;
  fixed_wire.shape = chain_of("ABCD", &fixed_wire);
  net.first_wire = &fixed_wire;
  // Drawn backwards it is still found, through the reversed copy.
  shape_typ* backwards = seg(300, 0, 200, 0);
  EXPECT_TRUE(compare_new_shape(backwards, &net));
  // The chain ends at x 400, so this segment lies clear of it.
  shape_typ* fresh = seg(900, 0, 1000, 0);
  EXPECT_FALSE(compare_new_shape(fresh, &net));
  // The flag switches the comparison off for the whole net: segment B is not reported although the
  // chain holds it, and is found again once the flag is cleared.
  net.flags |= net_flags::kNoDuplicateCheck;
  shape_typ* same = seg(100, 0, 200, 0);
  EXPECT_FALSE(compare_new_shape(same, &net));
  net.flags = 0;
  EXPECT_TRUE(compare_new_shape(same, &net));
  // Terminal shapes compare with the chains of the net's non-via terminals.
  term_typ pin, via;
  pin.setNode(PIN);
  via.setNode(VIA);
  pin.shape = create_rect_shape(&pin, OBJ_TERM, 0, 0, 50, 50, 1, 1);
  via.shape = create_rect_shape(&via, OBJ_TERM, 500, 0, 550, 50, 1, 1);
  // The via is linked behind the pin, so via_pad is refused because of the VIA node and not
  // because its terminal is out of reach.
  pin.pterm = &via;
  net.first_term = &pin;
  shape_typ* pad = create_rect_shape(nullptr, OBJ_TERM, 0, 0, 50, 50, 1, 1);
  shape_typ* via_pad = create_rect_shape(nullptr, OBJ_TERM, 500, 0, 550, 50, 1, 1);
  EXPECT_TRUE(compare_new_shape(pad, &net));
  EXPECT_FALSE(compare_new_shape(via_pad, &net));
  // Without an owner the zone index answers.
  zone_shape_chain(fixed_wire.shape);
  // Segment B reversed, so the search through the index must also accept either direction.
  shape_typ* loose = seg(200, 0, 100, 0);
  EXPECT_TRUE(compare_new_shape(loose, nullptr));
  shape_typ* elsewhere = seg(200, 5000, 100, 5000);
  EXPECT_FALSE(compare_new_shape(elsewhere, nullptr));
  // The index refers to the shapes themselves, so they must leave it before they are deleted.
  unzone_shape_chain(fixed_wire.shape);
  for (shape_typ* s : {fixed_wire.shape, backwards, fresh, same, pin.shape, via.shape, pad, via_pad, loose, elsewhere})
    delete_shape_chain(s, false);
}

TEST(ShapeQueries, FixedTerminalShapes) {
  net_typ theirs;
  term_typ t;
  t.pnet = &theirs;
  shape_typ* s = create_rect_shape(&t, OBJ_TERM, 0, 0, 10, 10, 1, 1);
  EXPECT_FALSE(s->isFixedTermShape());
  s->setFixed(true);
  EXPECT_TRUE(s->isFixedTermShape());  // the mark decides whatever the terminal
  s->setFixed(false);
  // A protected terminal (a typed via of the wiring, a protected pin) is
  // still copper that the searches must see.
  t.setFixedFlag(true);
  EXPECT_FALSE(s->isFixedTermShape());
  shape_typ* w = new_shape();
  w->setObjKind(OBJ_WIRE);
  EXPECT_FALSE(w->isFixedTermShape());
  EXPECT_TRUE(shape_owner_is_fixed(w));  // no owner, no net
  wire_typ wire;
  net_typ net;
  wire.net_ = &net;
  // The net is reached through the wire, so from here the flags of the net decide the answer.
  w->setWire(&wire);
  EXPECT_FALSE(shape_owner_is_fixed(w));
  net.flags |= net_flags::kSkip;
  EXPECT_TRUE(shape_owner_is_fixed(w));
  delete_shape(s);
  delete_shape(w);
}

TEST(ShapeQueries, OwnerChains) {
  wire_typ w;
  w.shape = chain_of("AB", &w);
  // Starting from the second segment still gives the head, so the answer comes from the owner and
  // not from walking the chain.
  EXPECT_EQ(owner_shape_chain(w.shape->next), w.shape);
  term_typ t;
  t.shape = create_rect_shape(&t, OBJ_TERM, 0, 0, 1, 1, 1, 1);
  EXPECT_EQ(owner_shape_chain(t.shape), t.shape);
  rule_region r;
  r.shapes = create_rect_shape(&r, OBJ_REGION, 0, 0, 1, 1, 1, 1);
  EXPECT_EQ(owner_shape_chain(r.shapes), r.shapes);
  // The owner is the same terminal as before, but the marker kind selects no chain, so the result
  // is null.
  shape_typ* m = create_rect_shape(&t, OBJ_MARKER, 0, 0, 1, 1, 1, 1);
  EXPECT_EQ(owner_shape_chain(m), nullptr);
  for (shape_typ* s : {w.shape, t.shape, r.shapes, m}) delete_shape_chain(s, false);
}

TEST(ShapeQueries, QueryRectangles) {
  use_test_design();
  // a sits on layer 2 and b on layer 3; the query line at y 40050 crosses both boxes, so only the
  // layer range separates them.
  shape_typ* a = create_rect_shape(nullptr, OBJ_KEEPOUT, 40000, 40000, 40100, 40100, 2, 2);
  shape_typ* b = create_rect_shape(nullptr, OBJ_KEEPOUT, 40500, 40000, 40600, 40100, 3, 3);
  zone_add_shape(a);
  zone_add_shape(b);
  link_typ* out = nullptr;
  EXPECT_EQ(query_rect_objects(&out, 40700, 40050, 40050, 40050, 1, 2, 0, 0), 1);  // corners in any order
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->item, a);
  free_links(out);
  // Cleared so that the second query starts from an empty list and not from freed links.
  out = nullptr;
  // Widening the range from layers 1-2 to 1-3 brings in b.
  EXPECT_EQ(query_rect_objects(&out, 40050, 40050, 40700, 40050, 1, 3, 0, 0), 2);
  free_links(out);
  for (shape_typ* s : {a, b}) {
    unzone_shape(s);
    delete_shape(s);
  }
}

TEST(ShapeQueries, RuleCache) {
  // The class rule comes first, the net's own rule and the wire's over it.
  rule_typ class_rule, net_rule, wire_rule, layer_rule;
  // Merged result expected below: width 20 becomes 25 from the net, clearance[3][3] 30 becomes 12
  // from the wire, and clearance[3][4] stays 40 because neither overrides it.
  class_rule.width = 20;
  class_rule.clearance[3][3] = 30;
  class_rule.clearance[3][4] = 40;
  net_rule.width = 25;
  wire_rule.clearance[3][3] = 12;
  // This width must not show in the result: the layer rule is attached by pointer, not merged, so
  // the width stays 25.
  layer_rule.width = 99;
  net_typ net;
  net.class_rule = &class_rule;
  net.own_rule = &net_rule;
  wire_typ w;
  w.net_ = &net;
  w.own_rule = &wire_rule;
  use_test_design();
  // The layer record outlives this test while layer_rule is a local, so the pointer is reset at
  // the end.
  layer_record(1)->layer_rule = &layer_rule;
  shape_typ* s = create_path_shape(&w, OBJ_WIRE, 0, 0, 100, 0, 10, 0, 1);
  // Cleared first, so that finding it set proves computeRules did it.
  shape_rules_computed_flag = false;
  rule_typ* r = s->computeRules();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(s->ruleCacheValid());
  EXPECT_TRUE(shape_rules_computed_flag);
  EXPECT_EQ(r->width, 25);
  EXPECT_EQ(r->clearance[3][3], 12);
  EXPECT_EQ(r->clearance[3][4], 40);
  EXPECT_EQ(r->layer_rule, &layer_rule);
  // Equal rules are interned once.
  shape_typ* t = create_path_shape(&w, OBJ_WIRE, 0, 50, 100, 50, 10, 0, 1);
  // Counted after s has its rule; t has the same owner and layer and must get the same pointer
  // without adding an entry.
  int interned = interned_rule_count();
  EXPECT_EQ(t->computeRules(), r);
  EXPECT_EQ(interned_rule_count(), interned);
  // A refresh invalidates the cache; a copy never keeps it.
  t->refresh();
  EXPECT_FALSE(t->ruleCacheValid());
  shape_typ* copy = new_shape(s);
  EXPECT_FALSE(copy->ruleCacheValid());
  // Owner kinds without rules.
  shape_typ* none = new_shape();
  none->setObjKind(OBJ_NO_RULES);
  EXPECT_EQ(none->computeRules(), nullptr);
  EXPECT_FALSE(none->ruleCacheValid());
  shape_typ* region = new_shape();
  region->setObjKind(OBJ_REGION);
  region->keepRule(&wire_rule);
  EXPECT_EQ(region->computeRules(), &wire_rule);  // regions keep what they hold
  // Unlike the wire shape above, a region does not lose its rule on refresh.
  region->refresh();
  EXPECT_EQ(region->rule_cache, &wire_rule);
  // No net and no rule of its own, and the shape lies on layer 2, away from the layer rule set
  // above.
  wire_typ bare;
  shape_typ* plain = create_path_shape(&bare, OBJ_WIRE, 0, 0, 10, 0, 10, 0, 2);
  EXPECT_EQ(plain->computeRules(), nullptr);  // nothing merged: the default rule
  layer_record(1)->layer_rule = nullptr;
  for (shape_typ* x : {s, t, copy, none, region, plain}) delete_shape(x);
}

TEST(ShapeQueries, PenaltyMarkers) {
  // Only the addresses of a and b matter; they stand in for the two objects in conflict.
  int a = 0, b = 0;
  clearance_penalty* c = make_clearance_penalty(DIR_E, 15, 1, 3, 0, 0, 50, 60, &a, &b);
  EXPECT_EQ(c->shape.shapeKind(), RECTANGLE);
  EXPECT_EQ(c->shape.objKind(), OBJ_PENALTY);
  EXPECT_TRUE(c->shape.fixed());
  EXPECT_EQ(c->measure(), 15);
  EXPECT_EQ(c->type(), 0);
  // Leads from the embedded shape back to the marker around it, so code that holds only the shape
  // can reach the marker.
  EXPECT_EQ(penalty_marker::of(&c->shape), c);
  crosstalk_penalty* x = make_crosstalk_penalty(5, 6, 70, 80, 2, 2, 100, 200, 9, &a, &b);
  EXPECT_EQ(x->type(), 1);
  EXPECT_EQ(x->shape.xpt, 5);
  EXPECT_EQ(x->shape.ylo, 6);
  EXPECT_EQ(x->shape.dir(), DIR_N);
  EXPECT_TRUE(x->shape.check_marks & 16);
  EXPECT_TRUE(x->shape.stateBit(shape_state::kCheckMark));
  char text[100];
  x->penaltyQuery(text, sizeof text);
  EXPECT_STRNE(text, "");
  // Destroying the embedded shape frees the whole marker.
  c->shape.destroy();
  x->shape.destroy();
  // Released with the global operator delete, so zeroed_alloc must hand out memory that matches
  // it.
  auto* block = static_cast<unsigned char*>(zeroed_alloc(64));
  EXPECT_TRUE(std::all_of(block, block + 64, [](unsigned char v) { return v == 0; }));
  ::operator delete(block);
}

// Without pair rules no partner lies within reach: nothing is made.
TEST(ShapeQueries, PairJointShapeWithoutAPartner) {
  use_test_design();
  wire_typ w, partner;
  w.layer = partner.layer = 1;
  // Two parallel runs 100 apart and 20 wide, leaving 80 between their edges.
  shape_typ* s = create_path_shape(&w, OBJ_WIRE, 0, 0, 0, 1000, 20, 0, 1);
  shape_typ* p = create_path_shape(&partner, OBJ_WIRE, 100, 0, 100, 1000, 20, 0, 1);
  zone_add_shape(s);
  zone_add_shape(p);
  // Starts as s, so a null afterwards shows that the call cleared it; gap starts at -1 to show
  // that it was left alone.
  shape_typ* found = s;
  int32_t gap = -1, width = -1;
  EXPECT_EQ(make_pair_joint_shape(s, &w, &partner, &found, &gap, &width), nullptr);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(gap, -1);
  for (shape_typ* x : {s, p}) {
    unzone_shape(x);
    delete_shape(x);
  }
}

}  // namespace
