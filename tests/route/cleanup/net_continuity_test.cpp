// The continuity check of a net's records, the suspension it causes and the
// repair, and the net-wide tidy-ups beside them.
#include <gtest/gtest.h>

#include <string>

#include "cleanup_fixture.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/net_continuity.h"
#include "runtime/assertions.h"
#include "runtime/links.h"
#include "runtime/run_flags.h"
#include "support/capture.h"

namespace {

// Each test runs in a fresh fixture, so the initializer reads trace_output_on before the test body
// can change it. Tests here switch tracing on and leave it on; TearDown puts the old value back
// even when an ASSERT ends the body early, and before the base fixture takes its own state down.
struct net_continuity : cleanup_test {
  bool saved_trace = trace_output_on;
  void TearDown() override {
    trace_output_on = saved_trace;
    cleanup_test::TearDown();
  }
  static bool suspended(const net_typ* n) { return (n->flags & net_flags::kSuspended) != 0; }
};

// Each row sets the subnet numbers by hand and compares the result, 1 for a net that gets
// suspended and 0 otherwise, with the flag and the wire state. A number above the allowed count is
// an error: subnet 2 with 1 allowed gives 1, with 2 allowed gives 0. A terminal numbered -1 is an
// error too, while a protected terminal is exempt even in subnet 5.
TEST_F(net_continuity, SubnetsBeyondTheAllowedNumberSuspendTheNet) {
  struct row {
    const char* name;
    int subnet_a, subnet_b;
    bool protect_b;
    int allowed;
    int expected;
  };
  const row rows[] = {
      {"subnets 0 and 1 with 1 allowed", 0, 1, false, 1, 0},
      {"subnet 2 with 1 allowed", 1, 2, false, 1, 1},
      {"subnet 2 with 2 allowed", 1, 2, false, 2, 0},
      {"a protected terminal in subnet 5", 1, 5, true, 1, 0},
      {"a terminal not numbered", 1, -1, false, 1, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* a = pin_at(n, 0, 0);
    term_typ* c = pin_at(n, 100, 0);
    wire_typ* w = routed(n, a, c);
    // A known starting state lets the check below tell a wire that suspension marked from one that
    // was left alone.
    w->setType(WIRE_FRESH);
    a->subnet = r.subnet_a, c->subnet = r.subnet_b;
    if (r.protect_b) c->ttype |= term_type::kProtect;
    // No net is passed here, so the check has to find it by its label; the second call below
    // passes the net itself.
    EXPECT_EQ(verify_net_continuity(r.name, nullptr, r.allowed), r.expected) << "the label names the net";
    EXPECT_EQ(suspended(n), r.expected == 1);
    EXPECT_EQ(w->state(), r.expected == 1 ? WIRE_ATTEMPTED : WIRE_FRESH) << "suspension marks the wires";
    EXPECT_EQ(verify_net_continuity(r.name, n, r.allowed), 0) << "a suspended net is not checked again";
  }
}

TEST_F(net_continuity, ShapeOwnersAreGivenBack) {
  trace_output_on = true;
  net_typ* n = b.net("owners");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* c = pin_at(n, 100, 0);
  wire_typ* w = routed(n, a, c);
  wire_typ* other = routed(n, c, a);
  // Both terminals lie in the one allowed subnet, so the results below depend on shape ownership
  // alone.
  a->subnet = c->subnet = 1;
  // The wrong owner is a wire of the same net with the same two ends, so comparing nets or
  // terminals would not reveal it.
  w->shape->setWire(other);
  {
    output_capture quiet;
    EXPECT_EQ(verify_net_continuity("owners", n, 1), 0) << "a wire shape alone keeps the net sound";
    EXPECT_NE(quiet.out().find("## owners shape object ptr mis-matchs its wire"), std::string::npos);
  }
  EXPECT_EQ(w->shape->wire(), w);
  // A terminal's shape with a wrong owner is the graver case: it is corrected as well, but the net
  // is suspended. This step needs the first call to have left the net unsuspended, since a
  // suspended net is not checked again.
  a->shape->setWire(w);
  std::string out;
  {
    output_capture capture;
    EXPECT_EQ(verify_net_continuity("owners", n, 1), 1);
    out = capture.out();
  }
  EXPECT_EQ(a->shape->objKind(), OBJ_TERM);
  EXPECT_EQ(a->shape->term(), a);
  EXPECT_TRUE(suspended(n));
  EXPECT_NE(out.find("### Net structure Error: owners"), std::string::npos) << out;
}

// The path has nine points and so eight segments, more than the five findings that may be printed.
// The limit applies to the output and not to the correction, which the last loop checks on the
// whole shape chain.
TEST_F(net_continuity, AtMostFiveFindingsArePrinted) {
  trace_output_on = true;
  net_typ* n = b.net("many");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* c = pin_at(n, 900, 0);
  a->subnet = c->subnet = 1;
  wire_typ* w = b.wire(n, a, c, 1, 10, {{0, 0}, {100, 0}, {100, 100}, {200, 100}, {200, 0}, {300, 0}, {300, 100},
                                         {900, 100}, {900, 0}});
  for (shape_typ* s = w->shape; s; s = s->next) s->clearObject();
  output_capture capture;
  verify_net_continuity("many", n, 1);
  const std::string out = capture.out();
  size_t lines = 0;
  // Searching on from one past the last match counts each finding once and ends the loop when none
  // is left.
  for (size_t at = out.find("mis-matchs"); at != std::string::npos; at = out.find("mis-matchs", at + 1)) ++lines;
  EXPECT_EQ(lines, 5u) << out;
  for (shape_typ* s = w->shape; s; s = s->next) EXPECT_EQ(s->wire(), w) << "every shape is given back";
}

TEST_F(net_continuity, PowerNetsAreNeverSuspended) {
  net_typ* n = b.net("power");
  n->flags |= net_flags::kPowerNet;
  term_typ* a = pin_at(n, 0, 0);
  // Subnet 7 with 1 allowed would suspend a signal net, so the result of 0 comes from the power
  // net flag.
  a->subnet = 7;
  EXPECT_EQ(verify_net_continuity("power", n, 1), 0);
  EXPECT_FALSE(suspended(n));
}

TEST_F(net_continuity, RepairDropsForeignWiresAndRedundantOnes) {
  net_typ* n = b.net("repair");
  net_typ* other = b.net("other");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* c = pin_at(n, 100, 0);
  term_typ* stranger = pin_at(other, 200, 0);
  wire_typ* w1 = routed(n, a, c);
  wire_typ* w2 = b.wire(n, a, c, 2, 10, {{0, 0}, {100, 0}});
  wire_typ* w3 = b.wire(n, a, c, 3, 10, {{0, 0}, {100, 0}});
  // The wire is in the list of n but ends on a terminal of the other net, which is what makes it
  // foreign.
  wire_typ* foreign = b.wire(n, c, stranger, 1, 10, {{100, 0}, {200, 0}});
  suspend_net(n, false);
  repair_net(n, false);
  EXPECT_FALSE(suspended(n));
  EXPECT_FALSE(is_live(n, foreign)) << "a wire to another net's terminal goes";
  // The sum counts the survivors without fixing which of the three the repair keeps.
  EXPECT_EQ(is_live(n, w1) + is_live(n, w2) + is_live(n, w3), 1) << "one of three parallel wires stays";
}

// A locked guide (an order rule's connection) keeps a wire of its own
// through the repair: the wiring joining its ends when there is some, else
// a new unrouted connection, a loose wire that would close a loop with it
// going.
TEST_F(net_continuity, RepairKeepsTheWiresOfLockedGuides) {
  // First and last mean the order in which the wires are made. The guide's wire has to survive
  // whichever of the two parallel wires the repair comes to first.
  enum class start { own_wire_first, own_wire_last, no_wire_but_a_loose_one, no_wire_at_all, same_ends };
  struct row {
    const char* name;
    start how;
  };
  const row rows[] = {
      {"the guide's wire before a parallel wire", start::own_wire_first},
      {"the guide's wire after a parallel wire", start::own_wire_last},
      {"no wire of the guide, a loose one joins its ends", start::no_wire_but_a_loose_one},
      {"no wire joins the guide's ends", start::no_wire_at_all},
      {"a guide from a terminal to itself", start::same_ends},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* a = pin_at(n, 0, 0);
    term_typ* c = pin_at(n, 100, 0);
    wire_typ* own = nullptr;
    wire_typ* loose = nullptr;
    // The loose wire is made either before or after the guide's own, so the two conditions around
    // the creation of own produce both orders.
    if (r.how == start::own_wire_last) loose = b.wire(n, a, c, 2, 10, {{0, 0}, {100, 0}});
    if (r.how == start::own_wire_first || r.how == start::own_wire_last) own = routed(n, a, c);
    if (r.how == start::own_wire_first || r.how == start::no_wire_but_a_loose_one)
      loose = b.wire(n, a, c, 2, 10, {{0, 0}, {100, 0}});
    guide_typ* g = add_guide(n, a, r.how == start::same_ends ? a : c);
    g->flags |= guide_flags::kComponentOrder;
    // Guide and wire refer to each other, so both links are set. In the rows without an own wire
    // the path is left as add_guide made it, and the repair has to supply the wire.
    if (own) {
      g->path = new_link_cell(own);
      own->guide = g;
    }
    suspend_net(n, false);
    repair_net(n, false);
    EXPECT_FALSE(suspended(n));
    if (r.how == start::same_ends) {
      // The breakup may free the guide once it is no longer locked.
      for (const guide_typ* left = n->first_guides; left; left = left->next)
        EXPECT_FALSE(guide_is_locked(left)) << "a guide without two ends is not locked any more";
      // The guide may be freed by now, so nothing below may read g in this row.
      continue;
    }
    ASSERT_TRUE(guide_is_locked(g));
    if (own) EXPECT_TRUE(is_live(n, own)) << "the guide's wire stays";
    if (loose) EXPECT_FALSE(is_live(n, loose)) << "the wire beside it is redundant";
    // What follows concerns a connection made by the repair, which is not needed when the guide's
    // own wire stayed.
    if (own) continue;
    ASSERT_NE(g->path, nullptr);
    const auto* made = static_cast<const wire_typ*>(g->path->item);
    EXPECT_EQ(g->path->next, nullptr);
    EXPECT_TRUE(is_live(n, made));
    EXPECT_EQ(made->shape, nullptr) << "an unrouted connection of the guide";
    EXPECT_EQ(made->guide, g);
    EXPECT_TRUE(made->marks & wire_marks::kGuideWire);
    // The new connection is the net's one live wire: the loose wire is gone and no second
    // connection was made.
    EXPECT_EQ(live_wires(n), 1);
  }
}

TEST_F(net_continuity, CleanPowerWiresPurgesAndCounts) {
  net_typ* n = b.net("signal");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* c = pin_at(n, 100, 0);
  term_typ* d = pin_at(n, 200, 0);
  wire_typ* kept = routed(n, a, c);
  wire_typ* gone = routed(n, c, d);
  wire_typ* open = b.wire(n, a, d, 0, 0, {});
  // A guide laid before the wire was deleted lists it in its path; the next
  // rebuild of the runs walks that path.
  guide_typ* g = add_guide(n, a, d);
  g->path = new_link_cell(kept);
  g->path->next = new_link_cell(gone);
  // The wire is marked deleted while the net's list and the guide's path still hold it, so the
  // clean-up has to take it out of both.
  gone->setType(WIRE_DELETED);
  // Starting from -1 shows a count that was never written, which a start of 0 could hide.
  int count = -1;
  clean_power_wires(n, &count);
  EXPECT_EQ(count, 1) << "the shapeless wire";
  EXPECT_FALSE(is_live(n, gone));
  EXPECT_TRUE(is_live(n, open));
  int wires = 0;
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net) ++wires;
  // Three wires less the deleted one leaves the routed one and the open one; the open one is also
  // the single wire counted above.
  EXPECT_EQ(wires, 2) << "the deleted wire left the list";
  int listed = 0;
  for (const link_typ* l = g->path; l; l = l->next, ++listed)
    EXPECT_EQ(static_cast<const wire_typ*>(l->item)->net(), n) << "the guide lists only wires that still exist";
  EXPECT_EQ(listed, 1);
}

TEST_F(net_continuity, ALonePointOfASignalNetGoesQuietlyWithItsOpenConnection) {
  // Two pins joined by copper, and a junction point whose one wire is an
  // open connection from the second pin: the point and the connection go,
  // the copper stays, and nothing calls for the power net breakup.
  if (assertion_count >= 10) GTEST_SKIP() << "alarms no longer print in this run";
  net_typ* n = b.net("signal");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* c = pin_at(n, 100, 0);
  term_typ* p = point_at(n, 300, 0);
  wire_typ* copper = routed(n, a, c);
  wire_typ* open = b.wire(n, c, p, 0, 0, {});
  // Earlier tests in the same run may have raised the counter, so it is compared with its value
  // just before the call and not with zero.
  const int alarms = assertion_count;
  output_capture capture;
  remove_unneeded_pseudo_terms(n);
  EXPECT_EQ(capture.err().find("unexpected condition"), std::string::npos);
  EXPECT_EQ(assertion_count, alarms);
  EXPECT_FALSE(has_term(n, p));
  EXPECT_FALSE(is_live(n, open));
  EXPECT_TRUE(is_live(n, copper));
}

TEST_F(net_continuity, DropDeletedWireKeepsTheCountAtZero) {
  net_typ* n = b.net("count");
  wire_typ* w = routed(n, pin_at(n, 0, 0), pin_at(n, 100, 0));
  // The count is already zero while a wire still exists, so taking one off for the deleted wire
  // would make it negative.
  n->connection_count = 0;
  w->setType(WIRE_DELETED);
  drop_deleted_wire(n, nullptr, w);
  EXPECT_EQ(n->connection_count, 0);
  EXPECT_EQ(n->first_wire, nullptr);
}

// The two pins are joined by copper and the net still is no single group: the number of pins
// decides, not whether they are connected.
TEST_F(net_continuity, SingleGroupNeedsAtMostOnePin) {
  net_typ* two = b.net("two");
  routed(two, pin_at(two, 0, 0), pin_at(two, 100, 0));
  EXPECT_FALSE(net_is_single_group(two));
  net_typ* one = b.net("one");
  pin_at(one, 0, 0);
  EXPECT_TRUE(net_is_single_group(one));
  // Besides the answer, the net is expected to carry the flag that it needs no routing.
  EXPECT_TRUE(one->flags & net_flags::kNoRoutingNeeded);
}

TEST_F(net_continuity, WiresHangingOnAShieldLoopBecomeItsStubs) {
  // A centre wire of S along y 0, its loop of G along y 100 between two
  // junctions; from the loop's left end a stub runs over a junction to a
  // pin of G, which the net's own wiring leaves for a second pin.
  for (const bool linked : {true, false}) {
    SCOPED_TRACE(linked ? "loop linked to its centre wire" : "loop without its centre wire");
    // Both passes run on the same board, so each gets its own pair of nets.
    net_typ* s = b.net(linked ? "S1" : "S2");
    net_typ* g = b.net(linked ? "G1" : "G2");
    g->flags |= net_flags::kPowerNet;
    wire_typ* centre = routed(s, pin_at(s, 0, 0), pin_at(s, 1000, 0));
    term_typ* left = point_at(g, 0, 100);
    wire_typ* loop = zoned_wire(g, left, point_at(g, 1000, 100), {{0, 100}, {1000, 100}});
    term_typ* bend = point_at(g, 0, 200);
    term_typ* ground = pin_at(g, 0, 300);
    wire_typ* stub_up = zoned_wire(g, left, bend, {{0, 100}, {0, 200}});
    wire_typ* stub_on = zoned_wire(g, bend, ground, {{0, 200}, {0, 300}});
    wire_typ* own = routed(g, ground, pin_at(g, 500, 300));
    // The loop is marked as a shield loop in both passes. What differs is the link to a centre
    // wire, and without it the wires hanging on the loop stay unmarked.
    loop->setShieldKind(ShieldLoop);
    if (linked) {
      // The link is made in both directions: the centre wire lists its loop and the loop lists its
      // centre wire.
      centre->setShieldKind(InnerWire);
      centre->shield_list = new_link_to(loop);
      loop->shield_list = new_link_to(centre);
    }
    mark_shield_stub_wires(g);
    // From the loop's left end the marking passes the bend, where just two wires meet, and stops
    // at the ground pin. So stub_up and stub_on change together, and the wire beyond the pin does
    // not.
    const int stub = linked ? StubWire : NoShield;
    EXPECT_EQ(stub_up->shieldKind(), stub);
    EXPECT_EQ(stub_on->shieldKind(), stub) << "the stub runs on over a junction of two wires";
    EXPECT_EQ(own->shieldKind(), NoShield) << "the stub ends at the pin";
    EXPECT_EQ(loop->shieldKind(), ShieldLoop);
    EXPECT_EQ(centre->shieldKind(), linked ? InnerWire : NoShield);
  }
}

}  // namespace
