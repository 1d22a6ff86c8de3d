// Shared wire and terminal utilities: protection words, shield relations,
// template and connection wires, terminal lists, moving wire ends, the
// winding of a path, and the marking of a shield's tie-down wires.
#include <gtest/gtest.h>

#include <string>

#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_chains.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/assertions.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/pin_board.h"
#include "undo/undo.h"

namespace {

struct utils : ::testing::Test, pin_board {
  // The protection mode outlives a single test, so it is switched off here even when a failed
  // ASSERT leaves a test body before its own reset.
  ~utils() override { set_protection_mode(false); }
};

}  // namespace

TEST(protection, ChangeRequestsOnAProtectionWord) {
  using namespace protection_bits;
  // One row is a request applied to an existing protection word under a given mode. The two
  // hexadecimal rows show that only protection bits move: 0x0108 gains 0x10 and becomes 0x0118,
  // and 0x8000 keeps its top bit as 0x8010.
  struct row {
    uint16_t request, word;
    bool mode;
    uint16_t result;
  } rows[] = {
      {kProtect, 0, false, kProtect},
      {kSoft, kProtect, false, kSoft},             // protect gives way to soft
      {0, kProtect, false, 0},                     // no request: unprotected
      {kProtect, kRoute, false, kRoute},           // a route protection stays
      {kProtect, kRoute, true, kProtect},          // unless the mode is on
      {kRoute, kSoft, false, kRoute},
      {kFix, kRoute | kProtect, false, kFix},
      {0, kFix, false, kFix},                      // fixed stays fixed
      {kProtect, 0x0108, false, 0x0118},           // other attributes untouched
      {kProtect, 0x8000, false, 0x8010},
  };
  for (const row& r : rows) {
    // All rows share one EXPECT, so the trace tells which row failed. It prints the words in
    // decimal: 0x0108 appears as 264.
    SCOPED_TRACE(testing::Message() << r.request << " on " << r.word << " mode " << r.mode);
    EXPECT_EQ(changed_protection(r.request, r.word, r.mode), r.result);
  }
}

TEST_F(utils, ProtectingWiresAndTerminals) {
  using namespace protection_bits;
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 500, 0);
  wire_typ* w = routed(n, p, q);
  set_wire_layer_bits(w, kRoute);
  EXPECT_EQ(w->attributes & kAny, kRoute);
  EXPECT_TRUE(w->fixed());  // the protected summary
  // With the mode off, a kProtect request would leave kRoute standing, as in the table of the
  // protection test. The mode must therefore be on for this one replacement, and off again before
  // the word is cleared.
  set_protection_mode(true);
  set_wire_layer_bits(w, kProtect);
  EXPECT_EQ(w->attributes & kAny, kProtect);
  set_protection_mode(false);
  set_wire_layer_bits(w, 0);
  EXPECT_FALSE(w->fixed());

  set_term_layer_bits(p, kProtect);
  EXPECT_TRUE(p->fixed());
  q->kind_word |= term_kind::kVirtualMember;  // a virtual pin keeps its summary
  // The protection bit still lands in ttype, but fixed() does not follow it for a virtual member.
  // Code that asks only fixed() will see such a pin as unprotected.
  set_term_layer_bits(q, kProtect);
  EXPECT_EQ(q->ttype & kProtect, kProtect);
  EXPECT_FALSE(q->fixed());

  // A fixed net changes nothing.
  n->flags |= net_flags::kFixed;
  // Both directions are tried against the fixed net: p already carries kProtect and must not lose
  // it, while w carries nothing and must not gain kFix.
  set_term_layer_bits(p, 0);
  set_wire_layer_bits(w, kFix);
  EXPECT_EQ(p->ttype & kAny, kProtect);
  EXPECT_EQ(w->attributes & kAny, 0);

  // The alarm counter is shared and keeps running, so the test compares a difference. Each null
  // call must raise exactly one alarm and return normally.
  const int alarms = assertion_count;
  output_capture cap;
  set_term_layer_bits(nullptr, kProtect);
  set_wire_layer_bits(nullptr, kProtect);
  EXPECT_EQ(assertion_count, alarms + 2);
}

TEST_F(utils, LayerNamesAndShapeNets) {
  EXPECT_STREQ(layer_name(0), "none");
  EXPECT_STREQ(layer_name(-1), "none");
  EXPECT_STREQ(layer_name(5), "none");
  EXPECT_STREQ(layer_name(2), layer_record(2)->name);

  net_typ* n = b.net("n");
  term_typ* v = via_at(n, 0, 0);
  wire_typ* w = routed(n, v, via_at(n, 300, 0));
  EXPECT_EQ(shape_net(w->shape), n);
  EXPECT_EQ(shape_net(v->shape), n);
  EXPECT_EQ(shape_net(nullptr), nullptr);
  shape_typ* s = w->shape;
  s->setObjKind(OBJ_VIA_KEEPOUT);  // may have a net, but is not asked
  EXPECT_EQ(shape_net(s), nullptr);
  // The count is read after the null and via keepout queries, so the single alarm expected below
  // belongs to the OBJ_ELONGATE_KEEPOUT_2 query alone. The shape still belongs to w throughout;
  // its changed kind is what withholds the net.
  const int alarms = assertion_count;
  s->setObjKind(OBJ_ELONGATE_KEEPOUT_2);
  {
    output_capture cap;
    EXPECT_EQ(shape_net(s), nullptr);
  }
  EXPECT_EQ(assertion_count, alarms + 1);
  // The shape is still w's route, so its kind is put back before the fixture goes away.
  s->setObjKind(OBJ_WIRE);
}

TEST_F(utils, TerminalListsAndTemplates) {
  net_typ* n = b.net("n");
  term_typ* t[3];
  for (int i = 0; i < 3; ++i) t[i] = via_at(n, i * 100, 0);
  link_typ* list = nullptr;
  EXPECT_TRUE(insert_term_to_tlink_list(&list, t[0], true));
  EXPECT_TRUE(insert_term_to_tlink_list(&list, t[1], true));
  link_typ* head = list;
  // With true as the last argument the list is searched first, and a terminal already present is
  // refused with the head unchanged. With false the search is skipped: the list t1, t0 becomes t0,
  // t1, t0.
  EXPECT_FALSE(insert_term_to_tlink_list(&list, t[0], true));
  EXPECT_EQ(list, head);
  EXPECT_EQ(count_links(list), 2);
  EXPECT_TRUE(insert_term_to_tlink_list(&list, t[0], false));
  EXPECT_EQ(list->item, t[0]);
  EXPECT_TRUE(link_list_holds(list, t[1]));
  EXPECT_FALSE(link_list_holds(list, t[2]));
  free_links(list);

  // A long search says so, with the debugging output on.
  list = nullptr;
  // The list holds only t[0] and t[1], repeated through push_link, which does not look for
  // duplicates. Searching for t[2] therefore has to walk all 160 links, and reports from position
  // 100 on give 160 - 100 + 1 = 61 lines.
  for (int i = 0; i < 160; ++i) push_link(&list, t[i % 2]);
  trace_output_on = true;
  {
    output_capture cap;
    EXPECT_TRUE(insert_term_to_tlink_list(&list, t[2], true));
    const std::string out = cap.out();
    size_t lines = 0;
    for (size_t p = out.find("is O( N ** 2 )"); p != std::string::npos; p = out.find("is O( N ** 2 )", p + 1)) ++lines;
    EXPECT_EQ(lines, 61u);  // positions 100 to 160
    EXPECT_NE(out.find("#     N=160!\n"), std::string::npos);
  }
  trace_output_on = false;
  free_links(list);

  EXPECT_EQ(GetATemplateWire(n, nullptr), nullptr);
  wire_typ* w1 = b.connection(n, t[0], t[1]);
  EXPECT_EQ(GetATemplateWire(n, nullptr), w1);
  trace_output_on = true;
  {
    output_capture cap;
    // The second argument is a wire that may not serve as the template. w1 is the net's only wire,
    // so excluding it leaves none, and the message appears because tracing is on.
    EXPECT_EQ(GetATemplateWire(n, w1), nullptr);
    EXPECT_EQ(cap.out(), "## wn (GetATemplateWire) Can't find a template wire in net n.\n");
  }
  trace_output_on = false;
}

TEST_F(utils, ConnectionWiresAndMovedEnds) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* v1 = via_at(n, 500, 0);
  term_typ* v2 = via_at(n, 500, 500);
  wire_typ* a = routed(n, p, v1);
  wire_typ* c = b.connection(n, v1, pin_at(n, 1000, 0));

  wire_typ* conn = new_connection_wire(p, v2);
  ASSERT_NE(conn, nullptr);
  EXPECT_EQ(conn->attributes, 64);
  EXPECT_TRUE(conn->isSelected());
  EXPECT_TRUE(conn->isUnrouted());

  // The arguments are via then pin, but the wire runs from pin to via. With p at 0,0 and v2 at
  // 500,500, the x and the y extent both come out as 500, and the layer must match the pin's zlo.
  wire_typ* stub = new_via_connection(v2, p);
  ASSERT_NE(stub, nullptr);
  EXPECT_EQ(stub->from, p);
  EXPECT_EQ(stub->to, v2);
  ASSERT_NE(stub->shape, nullptr);
  EXPECT_EQ(stub->shape->xpt, 500);
  EXPECT_EQ(stub->shape->ysize, 500);
  EXPECT_EQ(stub->shape->zlo, p->zlo);
  const int alarms = assertion_count;
  {
    output_capture cap;
    EXPECT_EQ(new_via_connection(nullptr, p), nullptr);
  }
  EXPECT_EQ(assertion_count, alarms + 1);

  // Wire a ends at v1 and wire c starts there, so the move is checked on both the to and the from
  // side. The links are rebuilt afterwards to count what each via really holds.
  move_wire_ends(v1, v2);
  EXPECT_EQ(a->to, v2);
  EXPECT_EQ(c->from, v2);
  EXPECT_EQ(v1->rebuildLinks(), nullptr);
  int at_v2 = 0;
  for (link_typ* l = v2->rebuildLinks(); l; l = l->next) ++at_v2;
  EXPECT_EQ(at_v2, 4);  // a, c, the connection and the stub
}

TEST_F(utils, WindingOfAClosedPath) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* v1 = via_at(n, 1000, 0);
  term_typ* v2 = via_at(n, 1000, 1000);
  term_typ* v3 = via_at(n, 0, 1000);
  wire_typ* w1 = routed(n, p, v1);
  wire_typ* w2 = b.connection(n, v2, v1);  // unrouted and walked backwards
  wire_typ* w3 = b.wire(n, v2, v3, 1, 10, {{1000, 1000}, {500, 1000}, {0, 1000}});
  wire_typ* w4 = routed(n, v3, p);
  guide_typ* g = add_guide(n, p, p);
  // push_link puts each wire at the front, so pushing w4 first leaves the path in walking order:
  // w1, w2, w3, w4.
  for (wire_typ* w : {w4, w3, w2, w1}) push_link(&g->path, w);
  g->flags |= guide_flags::kPathValid;
  // The winding is counted in half turns. From the centre each side of the square spans a quarter
  // turn, or 0.5, and four sides add up to 2.0; w3's two segments give 0.25 each. From a point
  // outside, the signed angles cancel to zero.
  EXPECT_NEAR(path_winding(g, 500, 500), 2.0, 1e-9);
  EXPECT_NEAR(path_winding(g, 3000, 500), 0.0, 1e-9);
  EXPECT_NEAR(path_winding(g, 500, -700), 0.0, 1e-9);
  EXPECT_EQ(path_winding(nullptr, 0, 0), 0.0);
}

TEST_F(utils, ShieldRelationsAreCopied) {
  net_typ* sig = b.net("sig");
  net_typ* gnd = b.net("gnd");
  wire_typ* inner = routed(sig, pin_at(sig, 0, 0), pin_at(sig, 1000, 0));
  wire_typ* other = routed(sig, pin_at(sig, 0, 200), pin_at(sig, 1000, 200));
  wire_typ* l1 = routed(gnd, via_at(gnd, 0, 100), via_at(gnd, 1000, 100));
  wire_typ* l2 = routed(gnd, via_at(gnd, 0, -100), via_at(gnd, 1000, -100));
  inner->setShieldKind(InnerWire);
  l1->setShieldKind(ShieldLoop);
  l2->setShieldKind(ShieldLoop);
  irtu_AttachShield(inner, l1);
  irtu_AttachShield(inner, l2);

  // Starting from an inner wire, other receives every loop that shields inner, and the relation is
  // entered on both sides. The result tells which case applied: 0x10 here, 0x20 when the first
  // wire is a loop.
  EXPECT_EQ(wire_shield_apply(inner, other), 0x10);
  EXPECT_TRUE(link_list_holds(other->shield_list, l1));
  EXPECT_TRUE(link_list_holds(other->shield_list, l2));
  EXPECT_TRUE(link_list_holds(l1->shield_list, other));

  wire_typ* third = routed(sig, pin_at(sig, 0, 400), pin_at(sig, 1000, 400));
  EXPECT_EQ(wire_shield_apply(l2, third), 0x20);  // a loop joins the new wire to its inner wires
  EXPECT_TRUE(link_list_holds(third->shield_list, inner));
  EXPECT_TRUE(link_list_holds(inner->shield_list, third));
  // By now third has inner in its shield_list, yet the result is 0, so a filled list alone does
  // not make a wire lend its relations.
  EXPECT_EQ(wire_shield_apply(third, other), 0);  // a plain wire lends nothing
}

TEST_F(utils, TieDownsJoinTheLoopToItsPinAndNoFurther) {
  net_typ* sig = b.net("sig");
  net_typ* gnd = b.net("gnd");
  wire_typ* inner = routed(sig, pin_at(sig, 0, 0), pin_at(sig, 1000, 0));
  term_typ* va = via_at(gnd, 0, 100);
  term_typ* vb = via_at(gnd, 1000, 100);
  term_typ* v1 = via_at(gnd, 0, 500);
  term_typ* v2 = via_at(gnd, 0, 800);
  term_typ* g = pin_at(gnd, 0, 1200);
  term_typ* h = pin_at(gnd, 800, 1200);
  wire_typ* loop = routed(gnd, va, vb);
  wire_typ* t1 = routed(gnd, va, v1);
  wire_typ* t2 = routed(gnd, v1, v2);
  wire_typ* t3 = routed(gnd, v2, g);
  wire_typ* beyond = routed(gnd, g, h);
  inner->setShieldKind(InnerWire);
  loop->setShieldKind(ShieldLoop);
  irtu_AttachShield(inner, loop);
  beyond->path_marks |= wire_path_marks::kTieDown;  // stale: cleared first

  // The marks start at the loop attached to inner and spread through the vias: va, t1, v1, t2, v2,
  // t3. They stop at pin g, so the wire from g to h stays unmarked although it touches the same
  // pin.
  refresh_tie_down_marks(inner, true);
  EXPECT_TRUE(has_tie_down_mark(loop));
  EXPECT_TRUE(has_tie_down_mark(t1));
  EXPECT_TRUE(has_tie_down_mark(t2));
  EXPECT_TRUE(has_tie_down_mark(t3));
  EXPECT_FALSE(has_tie_down_mark(beyond));

  const int alarms = assertion_count;
  {
    output_capture cap;
    refresh_tie_down_marks(nullptr, true);
  }
  EXPECT_EQ(assertion_count, alarms + 1);
}

TEST_F(utils, ChainEndsAndWiredIslands) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 2000, 0);
  term_typ* r = pin_at(n, 1000, 1000);
  term_typ* v = via_at(n, 1000, 0);
  routed(n, p, v);
  routed(n, v, q);
  n->rebuildTermLinks();
  // The last argument is the end to walk away from: leaving p behind, the walk from v reaches q.
  // The links are rebuilt after each change of wires so that the walk meets the current ones.
  EXPECT_EQ(find_chain_end(v, false, false, p), q);
  wire_typ* branch = routed(n, v, r);
  n->rebuildTermLinks();
  EXPECT_EQ(find_chain_end(v, false, false, nullptr), v);  // two ends: the via itself
  EXPECT_EQ(find_chain_end(v, false, true, p), v);         // the third wire stops it
  // A ring of vias: the via itself.
  term_typ* a = via_at(n, 5000, 0);
  term_typ* c = via_at(n, 5500, 0);
  routed(n, a, c);
  routed(n, c, a);
  n->rebuildTermLinks();
  // Two wires between a and c close a ring with no pin on it, so the walk must recognise its start
  // instead of circling forever.
  EXPECT_EQ(find_chain_end(a, false, false, nullptr), a);

  term_typ* lone = pin_at(n, 9000, 0);
  b.connection(n, lone, p);  // unrouted: joins only when fixed and asked
  // Routed wires join p, v, q and r into one island, and the ring of a and c forms another. Island
  // numbers are mostly compared with each other, since their exact values depend on the numbering
  // order.
  number_wired_islands(n, true, false);
  EXPECT_EQ(p->subnet, q->subnet);
  EXPECT_EQ(r->subnet, v->subnet);
  EXPECT_NE(a->subnet, p->subnet);
  EXPECT_NE(lone->subnet, p->subnet);
  EXPECT_GE(lone->subnet, 2);
  (void)branch;
}

TEST_F(utils, ZoneQueriesAroundTerminals) {
  net_typ* n = b.net("n");
  term_typ* v = via_at(n, 0, 0);
  wire_typ* on2 = b.wire(n, v, via_at(n, 800, 0), 2, 10, {{-200, 0}, {800, 0}});
  wire_typ* on4 = b.wire(n, v, via_at(n, 0, 800), 4, 10, {{0, -200}, {0, 800}});
  zone_shape_chain(on2->shape);
  zone_shape_chain(on4->shape);
  // Both wires start 200 before the via, so each passes over its point. The last argument names a
  // layer to leave out: the via's zhi drops the wire on layer 4, while -1 matches no layer and
  // lets it through.
  link_typ* found = objects_on_terminal_layers(0, 0, v, v->zhi);
  EXPECT_TRUE(link_list_holds(found, on2->shape));
  EXPECT_FALSE(link_list_holds(found, on4->shape));  // the excluded end layer
  // The caller frees the returned links; the shapes they point at stay with their wires and are
  // used again below.
  free_links(found);
  found = objects_on_terminal_layers(0, 0, v, -1);
  EXPECT_TRUE(link_list_holds(found, on4->shape));
  free_links(found);

  // Pseudo terminals in a box: each once, vias and far ones left out.
  term_typ* x1 = via_at(n, 5000, 5000);
  term_typ* x2 = via_at(n, 5100, 5000);
  term_typ* far = via_at(n, 9000, 9000);
  term_typ* real_via = via_at(n, 5050, 5050);
  for (term_typ* t : {x1, x2, far}) t->setNode(XYZ);
  for (term_typ* t : {x1, x2, far, real_via}) zone_shape_chain(t->shape);
  // x1 and x2 lie in the box, far lies outside, and real_via at 5050,5050 lies inside but was not
  // turned into an XYZ terminal. A count of 2 with both x1 and x2 present also rules out
  // duplicates.
  link_typ* terms = conductor_terms_in_box(4900, 4900, 5200, 5200);
  EXPECT_EQ(count_links(terms), 2);
  EXPECT_TRUE(link_list_holds(terms, x1));
  EXPECT_TRUE(link_list_holds(terms, x2));
  free_links(terms);
}
