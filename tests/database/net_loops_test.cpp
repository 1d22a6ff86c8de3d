// The marking walks over a net's wiring: wiring on cycles and wiring that
// leads to a pin.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "database/net.h"
#include "database/net_loops.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/wire.h"
#include "runtime/ptrset.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "support/pin_board.h"

namespace {

// Builds small nets of pins, vias and points, runs one of two marking walks over them and reads
// the marks back from the wires and terminals. mark_net_loops marks wiring on cycles,
// mark_reaching_wires marks wiring that leads somewhere, and both report through wire_walk_marked.
// A later walk replaces the marks of the earlier one, so a test has to check them before it walks
// again. Hand-made cases come first, then random nets checked against a flood fill, then chains of
// 20000 terminals.
struct loops : ::testing::Test, pin_board {
  // The path is drawn from the terminals' coordinates, so both must be placed first. Having a path
  // is what sets this wire apart from a bare b.connection, which the tests use as an unrouted
  // wire.
  wire_typ* routed(net_typ* n, term_typ* a, term_typ* c) {
    return b.wire(n, a, c, 1, 10, {{a->x, a->y}, {c->x + 1, c->y}});
  }
  // A routed wire from the terminal back to itself.
  wire_typ* routed_loop(net_typ* n, term_typ* t) {
    wire_typ* w = b.connection(n, t, t);
    // The path ends 50 units away from t, but both ends of the wire are t. The loop lies in the
    // connections, not in the drawn shape.
    w->shape = create_path_shape(w, OBJ_WIRE, t->x, t->y, t->x + 50, t->y, 10, 1, 1);
    return w;
  }
  static std::set<wire_typ*> marked_wires(net_typ* n) {
    std::set<wire_typ*> out;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (wire_walk_marked(w)) out.insert(w);
    return out;
  }
  static std::set<term_typ*> loop_terms(net_typ* n) {
    std::set<term_typ*> out;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (term_on_loop(t)) out.insert(t);
    return out;
  }
};

struct expectation {
  // Compared as an exact set, so a wire marked by mistake fails as surely as one left out.
  std::set<wire_typ*> wires;
  // Terminals that must be on a loop. Only the listed ones are checked; a row with an empty set
  // says nothing about its terminals.
  std::set<term_typ*> terms;
};

}  // namespace

TEST_F(loops, CyclesAreMarkedAndTreesAreNot) {
  struct row {
    const char* name;
    std::function<expectation(net_typ*)> build;
  } rows[] = {
      {"tree of three pins",
       [&](net_typ* n) {
         term_typ* v = via_at(n, 500, 0);
         routed(n, pin_at(n, 0, 0), v);
         routed(n, v, pin_at(n, 1000, 0));
         routed(n, v, pin_at(n, 500, 500));
         return expectation{};
       }},
      {"routed wire to its own terminal",
       [&](net_typ* n) {
         term_typ* p = pin_at(n, 0, 0);
         wire_typ* w = routed_loop(n, p);
         routed(n, p, pin_at(n, 900, 0));
         return expectation{{w}, {}};
       }},
      {"two routed wires in parallel",
       [&](net_typ* n) {
         term_typ* p = pin_at(n, 0, 0);
         term_typ* q = pin_at(n, 1000, 0);
         wire_typ* w1 = routed(n, p, q);
         wire_typ* w2 = routed(n, q, p);
         return expectation{{w1, w2}, {p, q}};
       }},
      {"triangle of vias with a stub to a pin",
       [&](net_typ* n) {
         term_typ* v1 = via_at(n, 0, 0);
         term_typ* v2 = via_at(n, 500, 0);
         term_typ* v3 = via_at(n, 250, 400);
         wire_typ* a = routed(n, v1, v2);
         wire_typ* c = routed(n, v2, v3);
         wire_typ* d = routed(n, v3, v1);
         // The two stubs to pins are left out of the expected wires: touching a terminal of the
         // triangle does not put a wire on the cycle.
         routed(n, pin_at(n, -500, 0), v1);
         routed(n, v2, pin_at(n, 1000, 0));
         return expectation{{a, c, d}, {v1, v2, v3}};
       }},
      {"two pins of a short ring wired to one via",
       [&](net_typ* n) {
         term_typ* p1 = pin_at(n, 0, 0);
         term_typ* p2 = pin_at(n, 20, 0);
         term_typ* v = via_at(n, 500, 500);
         // No wire runs between p1 and p2. The short ring joins them, and that closes the cycle
         // p1, v, p2.
         join_short_rings(p1, p2);
         wire_typ* w1 = routed(n, p1, v);
         wire_typ* w2 = routed(n, v, p2);
         return expectation{{w1, w2}, {p1, v}};
       }},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    expectation e = r.build(n);
    mark_net_loops(n, true);
    EXPECT_EQ(marked_wires(n), e.wires);
    for (term_typ* t : e.terms) EXPECT_TRUE(term_on_loop(t));
    // A second walk gives the same marks: nothing is left over from the first.
    mark_net_loops(n, false);
    EXPECT_EQ(marked_wires(n), e.wires);
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->shortPartner()) dissolve_short_ring(t);
  }
}

TEST_F(loops, PowerSourcesCountAsJoinedThroughTheirPlane) {
  net_typ* n = b.net("VCC");
  // A source needs both this mark on the net and the plane contact on the terminal. The end of the
  // test clears only the net mark, and the loops are gone although s1 and s2 keep their contact
  // bits.
  n->flags |= net_flags::kPowerNet;
  term_typ* s1 = pin_at(n, 0, 0);
  term_typ* s2 = pin_at(n, 1000, 0);
  term_typ* p = pin_at(n, 500, 500);
  s1->contact |= kTermPlaneConnected;
  s2->contact |= kTermPlaneConnected;
  // s1 and s2 already meet through the plane, so a wire between them closes a cycle. The branch to
  // p closes none, since p has no plane contact.
  wire_typ* joining = routed(n, s1, s2);
  wire_typ* branch = routed(n, s2, p);
  mark_net_loops(n, true);
  EXPECT_EQ(marked_wires(n), (std::set<wire_typ*>{joining}));
  EXPECT_TRUE(term_on_loop(s2));
  EXPECT_FALSE(wire_walk_marked(branch));

  // An unrouted anchor at a source is redundant: the source is on the plane.
  // A terminal that is no source walks from its first anchor; a second
  // anchor there is a loop through it.
  wire_typ* source_anchor = b.connection(n, s1, s1);
  term_typ* v = via_at(n, 2000, 0);
  wire_typ* anchor1 = b.connection(n, v, v);
  wire_typ* anchor2 = b.connection(n, v, v);
  wire_typ* stub = routed(n, v, pin_at(n, 2500, 0));
  mark_net_loops(n, true);
  EXPECT_TRUE(wire_walk_marked(source_anchor));
  // Exactly one of the two anchors is marked. Which one depends on the order of the walk, so the
  // test leaves it open.
  EXPECT_NE(wire_walk_marked(anchor1), wire_walk_marked(anchor2));
  EXPECT_FALSE(wire_walk_marked(stub));
  EXPECT_TRUE(wire_walk_marked(joining));
  // The anchors go before the last check, as a second anchor on v would still count as a loop on a
  // plain net.
  delete_wire(source_anchor, true);
  delete_wire(anchor1, true);
  delete_wire(anchor2, true);

  // The same net without the power mark: a plain tree.
  n->flags &= ~net_flags::kPowerNet;
  mark_net_loops(n, true);
  EXPECT_EQ(marked_wires(n), std::set<wire_typ*>{});
  EXPECT_EQ(loop_terms(n), std::set<term_typ*>{});
}

TEST_F(loops, WiresThatLeadToPins) {
  net_typ* n = b.net("n");
  // A tree of three pins through a via: every wire leads to a pin.
  term_typ* p1 = pin_at(n, 0, 0);
  term_typ* v = via_at(n, 500, 0);
  wire_typ* t1 = routed(n, p1, v);
  wire_typ* t2 = routed(n, v, pin_at(n, 1000, 0));
  wire_typ* t3 = routed(n, v, pin_at(n, 500, 500));
  // A stub from a pin to a lone via.
  term_typ* lone = via_at(n, 0, 2000);
  wire_typ* stub = routed(n, pin_at(n, 0, 1500), lone);
  // A pin through a point terminal to a pin; and a point to nowhere.
  term_typ* xyz = b.via(n, 3000, 0, via_pad);
  // As a point the terminal is passed through and is no end in itself. x1 and x2 count because a
  // pin lies beyond xyz; x3 does not, although xyz has three wires.
  xyz->setNode(XYZ);
  wire_typ* x1 = routed(n, pin_at(n, 2500, 0), xyz);
  wire_typ* x2 = routed(n, xyz, pin_at(n, 3500, 0));
  term_typ* dead = b.via(n, 3000, 500, via_pad);
  dead->setNode(XYZ);
  wire_typ* x3 = routed(n, xyz, dead);
  // A pin, a via with two routed wires, a via at the dead end.
  term_typ* va = via_at(n, 5000, 0);
  term_typ* vb = via_at(n, 5500, 0);
  wire_typ* c1 = routed(n, pin_at(n, 4500, 0), va);
  wire_typ* c2 = routed(n, va, vb);
  // An unrouted connection between two pins.
  wire_typ* open = b.connection(n, pin_at(n, 0, 4000), pin_at(n, 900, 4000));

  // With false the unrouted connection between two pins stays unmarked; with true, below, it is
  // marked.
  mark_reaching_wires(n, false);
  // c1 counts because va has a second routed wire, even though that wire, c2, ends at a via with
  // nothing more and is not marked itself. The stub fails in the same way as c2: a pin at one end
  // is not enough, the other end must lead somewhere too.
  EXPECT_EQ(marked_wires(n), (std::set<wire_typ*>{t1, t2, t3, x1, x2, c1}));
  (void)stub, (void)x3, (void)c2;
  mark_reaching_wires(n, true);
  EXPECT_TRUE(wire_walk_marked(open));

  // A via that counts as an end of its own: the stub leads somewhere.
  struct row {
    const char* name;
    std::function<void()> set, reset;
  } ends[] = {
      {"test point", [&] { lone->flags2 |= term_flags2::kTestpoint; },
       [&] { lone->flags2 &= ~term_flags2::kTestpoint; }},
      {"tie", [&] { lone->flags2 |= term_flags2::kWelltie; }, [&] { lone->flags2 &= ~term_flags2::kWelltie; }},
      {"diode", [&] { lone->flags2 |= term_flags2::kDiode; }, [&] { lone->flags2 &= ~term_flags2::kDiode; }},
      {"power source",
       [&] {
         n->flags |= net_flags::kPowerNet;
         lone->contact |= kTermPlaneConnected;
       },
       [&] {
         n->flags &= ~net_flags::kPowerNet;
         lone->contact &= ~kTermPlaneConnected;
       }},
  };
  // Each row changes only the lone via or its net and then undoes it. The stub must gain its mark
  // and lose it again, which shows that no mark survives from the walk before and that the rows do
  // not affect one another.
  for (auto& r : ends) {
    SCOPED_TRACE(r.name);
    r.set();
    mark_reaching_wires(n, false);
    EXPECT_TRUE(wire_walk_marked(stub));
    r.reset();
    mark_reaching_wires(n, false);
    EXPECT_FALSE(wire_walk_marked(stub));
  }
}

// Against brute force: a wire between two terminals lies on a cycle exactly
// when its ends stay connected without it.
TEST_F(loops, CycleMarksAgreeWithRemovingEachWire) {
  randomizer rng(20261213);
  // The cap at n - 1 keeps the result a valid index. pick(7) is at most 6, so a net has at most 8
  // nodes.
  auto pick = [&rng](int n) { return std::min(n - 1, rng.next_in(0, n - 1)); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    net_typ* n = b.net(("r" + std::to_string(round)).c_str());
    const int nodes = 2 + pick(7);
    std::vector<term_typ*> t;
    for (int i = 0; i < nodes; ++i) t.push_back(via_at(n, i * 1000, round * 1000));
    struct edge {
      wire_typ* w;
      int a, c;
    };
    std::vector<edge> edges;
    const int count = pick(12);
    for (int i = 0; i < count; ++i) {
      const int a = pick(nodes);
      int c = pick(nodes);
      // Keeps a wire from ending where it began: with 4 nodes, a = c = 3 becomes c = 0. There are
      // at least two nodes, so the next one always differs.
      if (a == c) c = (c + 1) % nodes;
      // Routed and unrouted wires are mixed, since both can close a cycle.
      wire_typ* w = pick(2) ? routed(n, t[a], t[c]) : b.connection(n, t[a], t[c]);
      edges.push_back({w, a, c});
    }
    mark_net_loops(n, true);
    for (size_t e = 0; e < edges.size(); ++e) {
      // Flood from one end over every other wire.
      std::vector<bool> seen(nodes, false);
      std::vector<int> stack{edges[e].a};
      seen[edges[e].a] = true;
      while (!stack.empty()) {
        const int x = stack.back();
        stack.pop_back();
        for (size_t f = 0; f < edges.size(); ++f) {
          if (f == e) continue;
          // The far end of wire f as seen from x, or -1 when f does not touch x. Wires are
          // followed in either direction.
          const int y = edges[f].a == x ? edges[f].c : edges[f].c == x ? edges[f].a : -1;
          if (y >= 0 && !seen[y]) seen[y] = true, stack.push_back(y);
        }
      }
      // Take wires 0-1, 1-2 and 2-0. Without 0-1 the flood from 0 still reaches 1 by way of 2, so
      // 0-1 is on a cycle. Drop 2-0 from the net and the flood stays at 0, so 0-1 must be
      // unmarked. A wire parallel to e reaches the other end at once.
      EXPECT_EQ(wire_walk_marked(edges[e].w), static_cast<bool>(seen[edges[e].c])) << "wire " << e;
      // Checked one way only: the ends of a wire on a cycle must be marked, but an end of a wire
      // off any cycle may still be on a loop through other wires.
      if (seen[edges[e].c]) {
        EXPECT_TRUE(term_on_loop(t[edges[e].a]));
        EXPECT_TRUE(term_on_loop(t[edges[e].c]));
      }
    }
  }
}

TEST_F(loops, ALongChainIsWalkedWithoutDeepRecursion) {
  net_typ* n = b.net("long");
  constexpr int kTerms = 20000;
  std::vector<term_typ*> t;
  for (int i = 0; i < kTerms; ++i) {
    term_typ* v = make_terminal(XYZ);
    v->init(i * 10, 0, 1, 1, 0.0);
    n->addTerm(v);
    t.push_back(v);
  }
  std::vector<wire_typ*> w;
  // w[i - 1] joins t[i - 1] and t[i], which makes 19999 wires in one open chain. A walk that
  // called itself once per terminal would nest about 20000 calls deep.
  for (int i = 1; i < kTerms; ++i) w.push_back(b.connection(n, t[i - 1], t[i]));
  mark_net_loops(n, true);
  EXPECT_FALSE(wire_walk_marked(w.front()));
  EXPECT_FALSE(wire_walk_marked(w.back()));
  // One wire from the last terminal to the first turns the whole chain into a ring, so a wire and
  // a terminal from the middle must now be marked as well.
  wire_typ* closing = b.connection(n, t.back(), t.front());
  mark_net_loops(n, true);
  EXPECT_TRUE(wire_walk_marked(closing));
  EXPECT_TRUE(wire_walk_marked(w[kTerms / 2]));
  EXPECT_TRUE(term_on_loop(t[kTerms / 2]));
}

TEST_F(loops, ALongPointChainBetweenPinsLeadsToThem) {
  net_typ* n = b.net("long");
  constexpr int kTerms = 20000;
  // The pin takes index 0, so the points are t[1] to t[20000] and the second pin is t[20001].
  std::vector<term_typ*> t{pin_at(n, -10, 0)};
  for (int i = 0; i < kTerms; ++i) {
    term_typ* v = make_terminal(XYZ);
    v->init(i * 10, 0, 1, 1, 0.0);
    n->addTerm(v);
    t.push_back(v);
  }
  t.push_back(pin_at(n, kTerms * 10, 0));
  std::vector<wire_typ*> w;
  for (size_t i = 1; i < t.size(); ++i) w.push_back(routed(n, t[i - 1], t[i]));
  mark_reaching_wires(n, false);
  // The pin beside this wire does not suffice, as the stub case shows. The mark depends on the pin
  // at the far end, so the answer has to travel across all 20000 points.
  EXPECT_TRUE(wire_walk_marked(w.front()));
  EXPECT_TRUE(wire_walk_marked(w[kTerms / 2]));
  EXPECT_TRUE(wire_walk_marked(w.back()));
}
