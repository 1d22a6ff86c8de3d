// Wires: making, re-ending, retyping and deleting them, and the small
// tests the routers ask of a wire.
#include <gtest/gtest.h>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/routing/push_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "undo/undo.h"

namespace {

struct wire_fixture : ::testing::Test {
  design_builder b{4};
  padstack_typ* pad = b.through_pad("via", 20);
  net_typ* n = b.net("n");
  term_typ* a = b.via(n, 0, 0, pad);
  term_typ* c = b.via(n, 1000, 0, pad);
  term_typ* d = b.via(n, 1000, 1000, pad);
};

}  // namespace

TEST_F(wire_fixture, AWireToItsOwnTerminal) {
  wire_typ* loop = add_wire(a, a, 0, 0, n, nullptr, nullptr, true);
  ASSERT_NE(loop, nullptr);  // an unrouted loop is allowed
  EXPECT_EQ(loop->termFrom(), loop->termTo());
  shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 10, 0, 10, 0, 1);
  trace_output_on = true;
  output_capture cap;
  EXPECT_EQ(add_wire(a, a, 10, 1, n, s, nullptr, true), nullptr);
  trace_output_on = false;
  EXPECT_EQ(cap.out(), "## Adding wire with identical terminals.\n");
  delete_shape_chain(s, false);
}

TEST_F(wire_fixture, AddWireSetsUpAndLinks) {
  wire_typ* w = b.wire(n, a, c, 2, 10, {{0, 0}, {1000, 0}});
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->net(), n);
  EXPECT_EQ(n->first_wire, w);
  EXPECT_EQ(w->layer, 2);
  EXPECT_EQ(w->state(), WIRE_ATTEMPTED);
  EXPECT_EQ(w->shape->wire(), w);
  EXPECT_EQ(w->shape->objKind(), OBJ_WIRE);
  n->rebuildTermLinks();
  EXPECT_EQ(find_wire_between(n, c, a), w);
  EXPECT_EQ(find_wire_between(n, a, d), nullptr);
  a->setLinksStale(true, true);  // stale: the net's wire list answers
  EXPECT_EQ(find_wire_between(n, a, c), w);
}

TEST_F(wire_fixture, ExchangedEndsKeepTheLinks) {
  wire_typ* w = add_wire(a, c, 0, 0, n, nullptr, nullptr, true);
  n->rebuildTermLinks();
  link_typ* la = a->wireLinks();
  link_typ* lc = c->wireLinks();
  w->setTerms(c, a, true);
  EXPECT_EQ(w->termFrom(), c);
  EXPECT_EQ(a->wireLinks(), la);
  EXPECT_EQ(c->wireLinks(), lc);
  EXPECT_FALSE(a->linksStale());
  // Moving one end with maintained links relinks at once.
  w->setTermTo(d, true);
  EXPECT_EQ(a->wireLinks(), nullptr);
  EXPECT_EQ(d->wireLinks()->item, w);
  // Without maintained links the ends only go stale.
  w->setTermFrom(a, false);
  EXPECT_TRUE(c->linksStale());
  EXPECT_TRUE(a->linksStale());
}

TEST_F(wire_fixture, DeletedStateMarksEndsAndGuide) {
  wire_typ* w = add_wire(a, c, 0, 0, n, nullptr, nullptr, true);
  n->rebuildTermLinks();
  guide_typ g;
  g.flags = guide_flags::kPathValid;
  w->guide = &g;
  w->setType(WIRE_DELETED);
  EXPECT_TRUE(a->linksStale());
  EXPECT_TRUE(c->linksStale());
  EXPECT_FALSE(g.flags & guide_flags::kPathValid);
  n->rebuildTermLinks();
  g.flags = guide_flags::kPathValid;
  w->setType(WIRE_DELETED);  // no change of state: nothing further
  EXPECT_FALSE(a->linksStale());
  EXPECT_TRUE(g.flags & guide_flags::kPathValid);
  EXPECT_EQ(a->wireLinks(), nullptr);  // a deleted wire is never linked
  w->guide = nullptr;
}

TEST_F(wire_fixture, JoinTypeChangesInvalidateCliques) {
  wire_typ* w = add_wire(a, c, 0, 0, n, nullptr, nullptr, true);
  w->setJoinType(MUST_JOIN);
  n->flags2 |= net_flags::kCliquesValid;
  w->setJoinType(JOIN_NONE);
  EXPECT_TRUE(n->flags2 & net_flags::kCliquesValid);
  w->setJoinType(JOIN_STRONG);
  EXPECT_FALSE(n->flags2 & net_flags::kCliquesValid);
  EXPECT_EQ(w->joinType(), JOIN_STRONG);
}

TEST_F(wire_fixture, DegenerateWires) {
  wire_typ* point = b.wire(n, a, c, 1, 10, {{500, 500}, {500, 500}});
  EXPECT_TRUE(wire_is_degenerate(point));  // far-apart ends, a zero-length shape
  EXPECT_TRUE(point->isPointWire());
  wire_typ* real = b.wire(n, a, c, 1, 10, {{0, 0}, {1000, 0}});
  EXPECT_FALSE(wire_is_degenerate(real));
  term_typ* stacked = b.via(n, 0, 0, pad);  // a second via at a's point
  wire_typ* tiny = add_wire(a, stacked, 0, 0, n, nullptr, nullptr, true);
  EXPECT_TRUE(wire_is_degenerate(tiny));
  wire_typ* loop = add_wire(a, a, 0, 0, n, nullptr, nullptr, true);
  EXPECT_FALSE(wire_is_degenerate(loop));
}

TEST_F(wire_fixture, DanglingEnds) {
  wire_typ* backwards = b.wire(n, a, c, 1, 10, {{1000, 0}, {500, 0}, {0, 0}});
  EXPECT_TRUE(check_wire_ends(backwards));  // drawn from its second terminal
  EXPECT_FALSE(backwards->end_marks & 2u);
  wire_typ* fine = b.wire(n, a, c, 1, 10, {{0, 0}, {1000, 0}});
  EXPECT_FALSE(check_wire_ends(fine));
  wire_typ* dangling = b.wire(n, a, c, 1, 10, {{0, 0}, {600, 0}});
  EXPECT_FALSE(check_wire_ends(dangling));  // b = 0 < c
  EXPECT_TRUE(dangling->end_marks & 2u);
}

TEST_F(wire_fixture, UnlinkAndDelete) {
  wire_typ* w = add_wire(a, c, 0, 0, n, nullptr, nullptr, true);
  wire_typ* v = b.wire(n, c, d, 1, 10, {{1000, 0}, {1000, 1000}});
  const int count = n->connection_count;
  unlink_wire_from_net(w);
  EXPECT_EQ(n->connection_count, count - 1);
  EXPECT_EQ(count_net_wires(n), 1);
  const long long live = live_wire_count();
  w->setNet(nullptr);
  w->setTerms(nullptr, nullptr, false);
  destroy_wire(0, w);
  EXPECT_EQ(live_wire_count(), live - 1);
  n->rebuildTermLinks();
  delete_wire(v, true);
  EXPECT_EQ(n->first_wire, nullptr);
  EXPECT_EQ(c->wireLinks(), nullptr);
  EXPECT_EQ(d->wireLinks(), nullptr);
  EXPECT_EQ(live_wire_count(), live - 2);
}

// A wire or via freed while a push records is counted at its address: the
// pool hands the address to the next one at once, and a holder of the old
// pointer must not take that one for it.
TEST_F(wire_fixture, DestructionTellsPushAndShove) {
  wire_typ* w = add_wire(a, c, 0, 0, n, nullptr, nullptr, true);
  term_typ* v = make_terminal(XYZ);
  {
    const deletion_recording_scope recording;
    delete_wire(w, true);
    v->destroy();
    EXPECT_TRUE(push_deletions().gone(w, 0));
    EXPECT_TRUE(push_deletions().gone(v, 0));
    EXPECT_FALSE(push_deletions().gone(c, 0));
  }
  EXPECT_FALSE(push_deletion_recording);
  EXPECT_FALSE(push_deletions().gone(w, 0));
}

TEST_F(wire_fixture, CloneKeepsTheOldRoute) {
  wire_typ* w = b.wire(n, a, c, 1, 10, {{0, 0}, {1000, 0}});
  shape_typ* old_route = w->shape;
  shape_typ* new_route = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 1000, 0, 10, 0, 2);
  wire_typ* copy = clone_wire_keep_shapes(w, a, c, 10, 2, n, new_route);
  EXPECT_EQ(copy->shape, old_route);
  EXPECT_EQ(old_route->wire(), copy);
  EXPECT_EQ(w->shape, new_route);
  EXPECT_EQ(new_route->wire(), w);
  EXPECT_EQ(w->run_link, copy);
  EXPECT_EQ(count_net_wires(n), 2);
}

TEST_F(wire_fixture, TemplateWiresLeaveTheTemplateAlone) {
  wire_typ* tmpl = add_wire(a, c, 10, 1, n, nullptr, nullptr, true);
  tmpl->attributes |= wire_attr::kBus;
  wire_typ* w = add_wire(c, d, 12, 2, n, nullptr, tmpl, true);
  EXPECT_TRUE(w->attributes & wire_attr::kBus);
  EXPECT_EQ(w->termFrom(), c);
  EXPECT_EQ(w->termTo(), d);
  EXPECT_EQ(count_net_wires(n), 2);
  n->rebuildTermLinks();
  EXPECT_EQ(count_links(a->rebuildLinks()), 1);
  EXPECT_EQ(count_links(c->rebuildLinks()), 2);
}

TEST_F(wire_fixture, RunsThroughJunctions) {
  term_typ* m1 = b.via(n, 300, 0, pad);
  term_typ* m2 = b.via(n, 600, 0, pad);
  wire_typ* w1 = add_wire(a, m1, 0, 0, n, nullptr, nullptr, true);
  wire_typ* w2 = add_wire(m2, m1, 0, 0, n, nullptr, nullptr, true);  // against the run
  wire_typ* w3 = add_wire(m2, c, 0, 0, n, nullptr, nullptr, true);
  // In the order of travel along the given wire (m2 to m1); the wires met
  // against that direction are turned round.
  link_typ* run = collect_straight_run(w2, true, true);
  ASSERT_EQ(count_links(run), 3);
  EXPECT_EQ(run->item, w3);
  EXPECT_EQ(run->next->item, w2);
  EXPECT_EQ(run->next->next->item, w1);
  EXPECT_EQ(w3->termFrom(), c);
  EXPECT_EQ(w3->termTo(), m2);
  EXPECT_EQ(w1->termFrom(), m1);
  EXPECT_EQ(w1->termTo(), a);
  free_links(run);
  EXPECT_EQ(other_wire_at_junction(m1, w1, false), w2);
  EXPECT_EQ(other_wire_at_junction(a, w1, false), nullptr);  // one wire only
  int visits = 0;
  auto count = [](wire_typ*, void* data) {
    ++*static_cast<int*>(data);
    return false;
  };
  EXPECT_FALSE(apply_along_run(w2, count, &visits, true));
  EXPECT_EQ(visits, 1);  // vias are not XYZ terminals: the walk stays at the wire
}
