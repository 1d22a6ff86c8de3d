// Conductors and vias without a net: finding the copper they overlap,
// joining them to its net, refusing shorts and stacked vias, merging special
// nets that touch, and cutting a conductor's wiring loose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactive/edit/conductors.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "interactive/edit/edit_options.h"
#include "database/rules.h"
#include "support/capture.h"
#include "support/pin_board.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// Test board for copper that starts out on a special net. The helpers place rectangles, pins and
// vias and put their shapes in the zone index, because the scans look for overlapping copper
// there. A test then runs a scan, an assignment, a resolve or a detach, and reads the result back
// from each terminal's net and from its rebuilt links. Calls that are to be undone sit between
// begin_undoable_command and finish_undoable_command, so that one undo_last_command takes back the
// whole edit.
struct conductors : ::testing::Test, pin_board {
  // A copper rectangle on one layer, held by a conductor terminal of the net.
  term_typ* rect(net_typ* n, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer = 1) {
    // The terminal must have its shape before the shape is indexed, and the conductor flag before
    // any resolve, since resolving looks at conductors only. Nothing is joined here: the rectangle
    // just becomes a member of n, and the test decides when overlaps are looked for.
    term_typ* m = make_terminal(METAL);
    // The terminal sits at the middle of the rectangle, in whole units: x from -5 to 200 gives 195
    // / 2 = 97.
    m->init((xlo + xhi) / 2, (ylo + yhi) / 2, layer, layer, 0.0);
    m->ttype |= term_type::kConductor;
    shape_typ* s = new_shape(nullptr);
    // The extent goes in twice, as corner with width and height and as two corners. For x from -5
    // to 200 that is -5 with width 205, then -5 and 200; the two forms must agree.
    init_shape_fields(s, RECTANGLE, m, OBJ_TERM, 0, xlo, ylo, xhi - xlo, yhi - ylo, 0, xlo, ylo, xhi, yhi, layer,
                      layer);
    m->shape = s;
    zone_add_shape(s);
    n->addTerm(m);
    return m;
  }
  // The pads of pins and vias are in the index, as on a loaded design.
  static term_typ* zoned(term_typ* t) {
    // Shapes already in the index are skipped, so a terminal can be passed again without a second
    // entry for the same pad.
    for (shape_typ* s = t->shape; s; s = s->next)
      if (!s->zoned()) zone_add_shape(s);
    return t;
  }
  term_typ* pin(net_typ* n, int32_t x, int32_t y) { return zoned(pin_at(n, x, y)); }
  term_typ* via(net_typ* n, int32_t x, int32_t y) { return zoned(via_at(n, x, y)); }
  // Each call makes another net. Tests that put touching rectangles on separate special nets rely
  // on this.
  static net_typ* special() { return irtu_CreateUnassignedNet(0, false, 0); }

  // Counts wires in either direction, so a test need not know which terminal an edit made the
  // start. The links are rebuilt first, because an edit may have changed the wiring since they
  // were last read.
  static int wires_between(term_typ* a, term_typ* c) {
    int n = 0;
    for (link_typ* l = a->rebuildLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if ((w->from == a && w->to == c) || (w->from == c && w->to == a)) ++n;
    }
    return n;
  }
  static int link_count(term_typ* t) { return count_links(t->rebuildLinks()); }
  static int special_nets() {
    int n = 0;
    // The chain is filtered by isSpecialNet, so only nets that still are special count.
    for (net_typ* s = first_special_net(); s; s = s->next)
      if (net_typ::isSpecialNet(s)) ++n;
    return n;
  }
  // Joins both streams, so a test finds a message whichever of the two it was written to.
  static std::string err(output_capture& c) { return c.err() + c.out(); }
};

}  // namespace

TEST(conductor_join, TableByNodeKinds) {
  const char* expect[5][5] = {
      // METAL    PIN      XYZ      VIA      SMD
      {"wire", "wire", "absorb2", "via", "wire"},        // METAL
      {"wire", "none", "absorb2", "via", "none"},        // PIN
      {"absorb1", "absorb1", "absorb1", "absorb1", "absorb1"},  // XYZ (XYZ with XYZ: the first goes)
      {"via", "via", "absorb2", "refuse", "via"},        // VIA
      {"wire", "none", "absorb2", "via", "none"},        // SMD
  };
  // The node kinds index the table as a - 1 and c - 1, so METAL to SMD must stay the consecutive
  // values 1 to 5 in the order of the rows. XYZ with VIA, for instance, reads expect[2][3], which
  // is absorb1: the XYZ goes.
  for (int a = METAL; a <= SMD; ++a)
    for (int c = METAL; c <= SMD; ++c) {
      // Reset for each pair, so that a flag set by one absorb rule cannot leak into the next. It
      // is read only for JOIN_KIND_ABSORB, where it tells which of the two terminals disappears.
      bool first = false;
      std::string got;
      switch (conductor_join_rule(a, c, &first)) {
        case JOIN_KIND_WIRE: got = "wire"; break;
        case JOIN_KIND_VIA_WIRE: got = "via"; break;
        case JOIN_KIND_ABSORB: got = first ? "absorb1" : "absorb2"; break;
        case JOIN_KIND_REFUSE: got = "refuse"; break;
        case JOIN_KIND_NONE: got = "none"; break;
      }
      EXPECT_EQ(got, expect[a - 1][c - 1]) << a << " with " << c;
    }
  // A kind outside the table joins with nothing, and here the caller may pass null for the flag.
  EXPECT_EQ(conductor_join_rule(AREA, METAL, nullptr), JOIN_KIND_NONE);
}

TEST_F(conductors, RectangleOverAPinJoinsThatNet) {
  net_typ* a = b.net("A");
  term_typ* p = pin(a, 0, 0);
  net_typ* sp = special();
  // The rectangle covers the pin at 0,0 and no other net's copper, so the target is unambiguous.
  term_typ* r = rect(sp, -5, -5, 200, 5);
  EXPECT_EQ(assign_new_conductor(r), 1);
  EXPECT_EQ(r->pnet, a);
  EXPECT_EQ(wires_between(r, p), 1);
  EXPECT_EQ(special_nets(), 0) << "the emptied special net goes";
}

TEST_F(conductors, OverlapCodesOfAScan) {
  net_typ* a = b.net("A");
  net_typ* bn = b.net("B");
  pin(a, 0, 0);
  pin(bn, 1000, 0);
  // Pins sit at x 0 (net A) and x 1000 (net B). 300 to 400 misses both, -50 to 400 covers the
  // first, and -50 to 1050 covers both. With own_only the same wide rectangle finds nothing, as
  // its special net holds no other copper.
  struct row {
    const char* what;
    int32_t xlo, xhi;
    bool own_only;
    int code;
    net_typ* target;
  } rows[] = {
      {"nothing under it", 300, 400, false, OVERLAP_NONE, nullptr},
      {"one net", -50, 400, false, OVERLAP_FOUND, a},
      {"two nets", -50, 1050, false, OVERLAP_TWO_NETS, a},
      {"two nets, own net only", -50, 1050, true, OVERLAP_NONE, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    net_typ* sp = special();
    term_typ* m = rect(sp, r.xlo, -5, r.xhi, 5);
    // The target goes in as the terminal's own net and comes back as the net that was found.
    net_typ* target = sp;
    link_typ* found = nullptr;
    EXPECT_EQ(scan_overlaps(m, &target, &found, r.own_only, false), r.code);
    // Target and list are compared only for a single net; for the other codes the row's target is
    // not checked.
    if (r.code == OVERLAP_FOUND) {
      EXPECT_EQ(target, r.target);
      EXPECT_EQ(count_links(found), 1);
    }
    // The caller owns the list of found terminals and frees it after each scan, whatever the code.
    free_links(found);
    unzone_shape(m->shape);  // out of the way of the next row
  }
}

TEST_F(conductors, ShortingViaIsRefusedAndChangesNothing) {
  net_typ* a = b.net("A");
  net_typ* bn = b.net("B");
  term_typ* pa = pin(a, 0, 0);
  term_typ* pb = pin(bn, 12, 0);  // the pads of the two pins nearly touch
  net_typ* sp = special();
  term_typ* v = via(sp, 6, 0);
  EXPECT_EQ(resolve_special_net(sp), 1) << "a via is no conductor: the net has nothing to resolve";
  // As a conductor it would short the two nets.
  v->ttype |= term_type::kConductor;
  term_typ* m = rect(sp, -2, -2, 14, 2);
  // The rectangle spans x -2 to 14 and so covers both pins, at 0 and 12. A refused resolve must
  // leave no half-made join, hence the checks on the net and on the links of all three terminals.
  EXPECT_EQ(resolve_special_net(sp), -1);
  EXPECT_EQ(m->pnet, sp);
  EXPECT_EQ(link_count(m) + link_count(pa) + link_count(pb), 0);

  // Moving it into a net undoes the move as well.
  begin_undoable_command(nullptr);
  EXPECT_EQ(assign_conductor(m, a, false, false, false), -1);
  finish_undoable_command();
  EXPECT_EQ(m->pnet, sp);
  EXPECT_EQ(link_count(m) + link_count(pa) + link_count(pb), 0);
}

TEST_F(conductors, StackedViasAreReported) {
  net_typ* a = b.net("A");
  via(a, 100, 100);
  net_typ* sp = special();
  // The vias are 2 units apart: overlapping copper is enough for the report, their centres need
  // not coincide.
  term_typ* v = via(sp, 102, 100);
  net_typ* target = sp;
  link_typ* found = nullptr;
  output_capture cap;
  EXPECT_EQ(scan_overlaps(v, &target, &found, false, false), OVERLAP_VIA_VIA);
  EXPECT_NE(err(cap).find("Found via-via overlapping."), std::string::npos) << err(cap);
  free_links(found);
}

TEST_F(conductors, OverlappingSpecialRectanglesEndInOneNet) {
  net_typ* s1 = special();
  net_typ* s2 = special();
  net_typ* s3 = special();
  term_typ* r1 = rect(s1, 0, 0, 100, 100);
  // The rectangles form a chain with overlaps of 10 units, 90 to 100 and 190 to 200. r1 and r3 do
  // not touch, so they can share a net only by way of r2.
  term_typ* r2 = rect(s2, 90, 0, 200, 100);
  term_typ* r3 = rect(s3, 190, 0, 300, 100);
  term_typ* alone = rect(special(), 1000, 0, 1100, 100);
  resolve_all_special_nets();
  EXPECT_EQ(r1->pnet, r2->pnet);
  EXPECT_EQ(r2->pnet, r3->pnet);
  EXPECT_TRUE(net_typ::isSpecialNet(r1->pnet));
  EXPECT_NE(alone->pnet, r1->pnet);
  // Four special nets went in. The chain ends in one and the rectangle at x 1000 keeps its own,
  // which leaves 2.
  EXPECT_EQ(special_nets(), 2);
  EXPECT_EQ(wires_between(r1, r2) + wires_between(r2, r3), 2);
  // Nothing is left to do: a second run changes nothing.
  resolve_all_special_nets();
  EXPECT_EQ(special_nets(), 2);
  EXPECT_EQ(wires_between(r1, r2) + wires_between(r2, r3), 2);
}

TEST_F(conductors, ConductorWithoutOverlapIsGuidedToTheNearestWiredPin) {
  net_typ* a = b.net("A");
  term_typ* p = pin(a, 0, 0);
  term_typ* q = pin(a, 3000, 0);
  term_typ* far = pin(a, 9000, 0);
  routed(a, p, q);
  net_typ* sp = special();
  // The rectangle touches nothing, so the move has to add a connection. Its centre is 3550,550: q
  // is 550 away in x, p 3550 and far 5450.
  term_typ* m = rect(sp, 3500, 500, 3600, 600);
  begin_undoable_command(nullptr);
  EXPECT_EQ(assign_conductor(m, a, false, false, false), 1);
  finish_undoable_command();
  EXPECT_EQ(m->pnet, a);
  EXPECT_EQ(wires_between(m, q), 1) << "q is the nearest terminal already wired into the net";
  EXPECT_EQ(wires_between(m, far), 0);
}

// With no wired terminal to aim for, the count of other terminals decides: none leaves nothing to
// do and succeeds, a single pin is the only choice, and two unwired pins make the call fail
// without adding a wire.
TEST_F(conductors, ConnectToNearestWithoutWiredTerminals) {
  struct row {
    int pins;
    bool result;
    int wires;
  } rows[] = {{0, true, 0}, {1, true, 1}, {2, false, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.pins);
    net_typ* n = b.net(("N" + std::to_string(r.pins)).c_str());
    std::vector<term_typ*> pins;
    // Each row has its own y, 0, 5000 or 10000, and its pins start at x 5000, clear of the
    // rectangle that ends at x 10.
    for (int i = 0; i < r.pins; ++i) pins.push_back(pin(n, 5000 + 1000 * i, 5000 * r.pins));
    term_typ* m = rect(n, 0, 5000 * r.pins, 10, 5000 * r.pins + 10);
    EXPECT_EQ(connect_to_nearest(m, n), r.result);
    EXPECT_EQ(link_count(m), r.wires);
  }
}

TEST_F(conductors, DetachedConductorLeavesPseudoPinsJoinedByAGuide) {
  net_typ* a = b.net("A");
  term_typ* p = pin(a, 0, 0);
  term_typ* q = pin(a, 1000, 0);
  // Both wires end inside the rectangle, at x 485 and 515, not at its centre. The pseudo pins that
  // take over must appear at those wire ends.
  term_typ* m = rect(a, 480, -20, 520, 20);
  wire_typ* w1 = b.wire(a, p, m, 1, 10, {{0, 0}, {485, 0}});
  wire_typ* w2 = b.wire(a, m, q, 1, 10, {{515, 0}, {1000, 0}});
  begin_undoable_command(nullptr);
  detach_conductor(m, true, false);
  finish_undoable_command();
  EXPECT_EQ(link_count(m), 0);
  term_typ* e1 = w1->termTo();
  term_typ* e2 = w2->termFrom();
  ASSERT_NE(e1, m);
  ASSERT_NE(e2, m);
  EXPECT_EQ(e1->node(), XYZ);
  EXPECT_EQ(e1->pnet, a);
  EXPECT_EQ(e1->x, 485);
  ASSERT_NE(e1, e2);
  EXPECT_EQ(e2->x, 515);
  EXPECT_EQ(wires_between(e1, e2), 1) << "the two loose ends are joined by a guide";
  // Undo puts the wires back on the conductor.
  EXPECT_EQ(undo_last_command(), 0);
  EXPECT_EQ(w1->termTo(), m);
  EXPECT_EQ(w2->termFrom(), m);
}

// A via left at the far end of a cut connection is cleaned up only when
// asked: it then no longer joins layers it has no wires on.
TEST_F(conductors, DetachingCleansLeftOverViasOnlyWhenAsked) {
  for (bool clean : {false, true}) {
    SCOPED_TRACE(clean);
    net_typ* a = b.net(clean ? "CLEAN" : "KEEP");
    term_typ* m = rect(a, 480, -20, 520, 20);
    term_typ* v = via(a, 500, 600);
    const int zlo = v->zlo, zhi = v->zhi;
    // The via must span more than one layer, or the later comparison of its layer range would
    // prove nothing.
    ASSERT_LT(zlo, zhi);
    b.connection(a, m, v);
    begin_undoable_command(nullptr);
    detach_conductor(m, false, clean);
    finish_undoable_command();
    EXPECT_EQ(wires_between(m, v), 1) << "tied back by a guide";
    if (clean) {
      // Either outcome of the cleaning passes: the terminal is no longer a via, or its layer range
      // has changed.
      EXPECT_FALSE(v->isVia() && v->zlo == zlo && v->zhi == zhi) << "a via without wiring goes through the via check";
    } else {
      EXPECT_TRUE(v->isVia());
      EXPECT_EQ(v->zlo, zlo);
      EXPECT_EQ(v->zhi, zhi);
    }
  }
}

TEST_F(conductors, DaisyNetRefusesAConductor) {
  net_typ* a = b.net("A");
  pin(a, 0, 0);
  term_typ* m = rect(a, 500, 500, 510, 510);
  // The daisy order is set in a rule of the net's own. A net with one unwired pin would otherwise
  // accept the conductor, so the failure comes from this setting.
  a->own_rule = clone_rule(nullptr);
  a->own_rule->reorder = REORDER_DAISY;
  output_capture cap;
  EXPECT_FALSE(connect_to_nearest(m, a));
  EXPECT_NE(err(cap).find("Cannot add pin-type terminal to net A because daisy rule."), std::string::npos);
}

TEST_F(conductors, MergedSpecialNetTakesItsConnectionsAlong) {
  net_typ* s1 = special();
  term_typ* r1a = rect(s1, 0, 0, 100, 100);
  term_typ* r1b = rect(s1, 90, 0, 200, 100);
  // This connection exists before the merge. The resolve must carry it over and not add a second
  // one for the same overlap, which is why one wire is expected between r1a and r1b at the end.
  wire_typ* w = new_connection_wire(r1a, r1b);
  ASSERT_NE(w, nullptr);
  term_typ* r2 = rect(special(), 190, 0, 300, 100);
  resolve_all_special_nets();
  // The ends are compared with each other, not with s1, so the test holds whichever of the two
  // nets survives.
  EXPECT_EQ(r1a->pnet, r2->pnet);
  EXPECT_EQ(r1b->pnet, r2->pnet);
  EXPECT_EQ(w->net(), r2->pnet) << "the connection follows its two ends";
  EXPECT_EQ(special_nets(), 1) << "the emptied net goes";
  EXPECT_EQ(wires_between(r1a, r1b), 1);
  EXPECT_EQ(wires_between(r1b, r2), 1);
}

TEST_F(conductors, PseudoPinUnderAConductorIsAbsorbed) {
  net_typ* a = b.net("A");
  term_typ* p = pin(a, 0, 0);
  term_typ* x = zoned(create_pseudo_term(1000, 0, 1, a, true));
  wire_typ* w = b.wire(a, p, x, 1, 10, {{0, 0}, {1000, 0}});
  net_typ* sp = special();
  term_typ* m = rect(sp, 950, -50, 1050, 50);
  begin_undoable_command(nullptr);
  EXPECT_EQ(resolve_special_net(sp), 1);
  finish_undoable_command();
  EXPECT_EQ(m->pnet, a);
  EXPECT_EQ(w->termTo(), m) << "the wire of the pseudo pin now ends on the conductor";
  // Walks the whole terminal chain of the net, since the absorbed pseudo pin has to leave the net
  // as well as lose its wire.
  for (term_typ* t = a->first_term; t; t = t->pterm) EXPECT_NE(t->node(), XYZ);
  // Undo brings the special net, the pseudo pin and the wire's end back.
  EXPECT_EQ(undo_last_command(), 0);
  // After undo the net and the wire's end are checked by kind, not by the pointers held from
  // before the command.
  EXPECT_TRUE(net_typ::isSpecialNet(m->pnet));
  EXPECT_NE(w->termTo(), m);
  EXPECT_EQ(w->termTo()->node(), XYZ);
}

TEST_F(conductors, ViaMovedOntoAPinIsJoinedByAViaWire) {
  net_typ* a = b.net("A");
  term_typ* p = pin(a, 0, 0);
  net_typ* sp = special();
  term_typ* v = via(sp, 8, 0);
  begin_undoable_command(nullptr);
  EXPECT_EQ(assign_conductor(v, a, false, false, false), 1);
  finish_undoable_command();
  EXPECT_EQ(v->pnet, a);
  ASSERT_EQ(wires_between(v, p), 1);
  // The ASSERT above guarantees a link here; without it an empty list would be dereferenced.
  auto* w = static_cast<wire_typ*>(v->rebuildLinks()->item);
  EXPECT_FALSE(w->isUnrouted()) << "a via is joined by a point wire at the via";
}

TEST_F(conductors, ExemptCopperIsLeftAlone) {
  net_typ* a = b.net("A");
  pin(a, 0, 0);
  net_typ* sp = special();
  term_typ* m = rect(sp, -5, -5, 50, 5);
  m->shape->setObjKind(OBJ_KEEPOUT);
  // A result of 1 does not mean that the conductor moved: exempt copper also returns 1 and stays
  // on its net.
  EXPECT_EQ(assign_conductor(m, a, false, false, false), 1);
  EXPECT_EQ(m->pnet, sp);
  m->shape->setObjKind(OBJ_TERM);
}

TEST_F(conductors, JoiningNeedsContactOrAnAdditiveEdit) {
  net_typ* a = b.net("A");
  term_typ* p = pin(a, 0, 0);
  term_typ* c = rect(a, 5, -5, 300, 5);    // touches the pin
  term_typ* m = rect(a, 290, -5, 400, 5);  // touches c only
  // With the net fixed, only contact can join terminals. m starts at x 290 and c ends at 300, so m
  // reaches the pin through c and not directly.
  a->flags |= net_flags::kFixed;           // no additive edits on this net
  struct row {
    const char* what;
    std::vector<term_typ*> list;
    bool ok;
    int m_to_p;
  } rows[] = {
      {"no contact", {m, p}, false, 0},
      {"reached through another member", {m, c, p}, true, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    link_typ* list = nullptr;
    // push_link puts each entry in front, so the row is walked backwards to give the list the
    // order written in the table.
    for (auto it = r.list.rbegin(); it != r.list.rend(); ++it) push_link(&list, *it);
    EXPECT_EQ(join_overlapping_terminals(&list, 1), r.ok);
    EXPECT_EQ(wires_between(m, p), r.m_to_p);
    free_links(list);
  }
  EXPECT_EQ(wires_between(m, c), 1) << "touching terminals are joined even so";
  a->flags &= ~net_flags::kFixed;
}

TEST_F(conductors, NewConductorOnANetAndCopperOfAnother) {
  struct row {
    bool checking;
    int result;
    int joined;
  } rows[] = {
      {true, -1, 0},  // with rule checking the short is refused
      {false, 1, 1},  // without it only the own net's copper counts
  };
  int32_t y = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.checking);
    // Every row gets its own y and net names, so copper left by the first row lies outside the
    // second rectangle.
    y += 1000;
    net_typ* a = b.net(("A" + std::to_string(y)).c_str());
    net_typ* bn = b.net(("B" + std::to_string(y)).c_str());
    term_typ* pa = pin(a, 0, y);
    pin(bn, 1000, y);
    irt_set_checking_quiet(r.checking);
    term_typ* m = rect(a, -5, y - 5, 1005, y + 5);
    EXPECT_EQ(assign_new_conductor(m), r.result);
    EXPECT_EQ(m->pnet, a);
    EXPECT_EQ(wires_between(m, pa), r.joined);
  }
  // Rule checking is a setting that outlives the test body, so it is left switched off.
  irt_set_checking_quiet(false);
}

TEST_F(conductors, ConductorOnTheMiddleOfARoutedWire) {
  net_typ* a = b.net("A");
  term_typ* p = pin(a, 0, 0);
  term_typ* q = pin(a, 2000, 0);
  wire_typ* w = b.wire(a, p, q, 1, 10, {{0, 0}, {1000, 0}, {1000, 10}, {2000, 10}});
  // The wire's segments must be in the index too, or the scan would not see the wire at all.
  for (shape_typ* s = w->shape; s; s = s->next)
    if (!s->zoned()) zone_add_shape(s);
  net_typ* sp = special();
  term_typ* m = rect(sp, 900, -20, 1100, 30);  // over two segments, clear of both ends
  output_capture cap;
  net_typ* target = sp;
  link_typ* found = nullptr;
  // Only one foreign net lies under the rectangle, yet the code is the one for two nets: copper
  // over the middle of another net's wire is reported like a short.
  EXPECT_EQ(scan_overlaps(m, &target, &found, false, false), OVERLAP_TWO_NETS);
  EXPECT_EQ(found, nullptr) << "the wire is not joined";
  const std::string text = err(cap);
  const std::string msg = "Use Cut Mode to cut wire before connecting polygon to it.";
  ASSERT_NE(text.find(msg), std::string::npos) << text;
  // The second search starts one character after the first match, so it finds only a repeat of the
  // message.
  EXPECT_EQ(text.find(msg, text.find(msg) + 1), std::string::npos) << "reported once per scan";
  // A conductor of the wire's own net only hears the advice.
  term_typ* own = rect(a, 1900, -20, 1950, 30);
  target = a;
  EXPECT_EQ(scan_overlaps(own, &target, &found, false, false), OVERLAP_NONE);
  free_links(found);
}

TEST_F(conductors, SpecialConductorsCutApartGetNetsOfTheirOwn) {
  net_typ* sp = special();
  term_typ* lone = rect(sp, 5000, 5000, 5100, 5100);
  EXPECT_EQ(assign_conductor(lone, nullptr, false, false, false), 1);
  EXPECT_EQ(lone->pnet, sp) << "a conductor without wires keeps its net";
  EXPECT_EQ(special_nets(), 1);

  // Two conductors joined by a connection, no longer touching: cut apart,
  // each ends in a special net of its own.
  net_typ* s2 = special();
  term_typ* r1 = rect(s2, 0, 0, 100, 100);
  // A gap of 200 units separates the two rectangles, so after the cut no overlap holds them in one
  // net.
  term_typ* r2 = rect(s2, 300, 0, 400, 100);
  new_connection_wire(r1, r2);
  begin_undoable_command(nullptr);
  detach_conductor(r1, false, false);
  finish_undoable_command();
  EXPECT_EQ(link_count(r1) + link_count(r2), 0);
  EXPECT_TRUE(net_typ::isSpecialNet(r1->pnet));
  EXPECT_TRUE(net_typ::isSpecialNet(r2->pnet));
  EXPECT_NE(r1->pnet, r2->pnet);
}
