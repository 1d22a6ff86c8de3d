// Removing wiring: orphaned terminals, lone vias, shields with their
// tie-downs, runs replaced by one connection, junctions saved from a deleted
// run, and the redundant loops of a net.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/net_loops.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_chains.h"
#include "database/wire_removal.h"
#include "database/wire_utils.h"
#include "database/routing/net_wiring.h"
#include "database/routing/pair_rules.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/pin_board.h"
#include "undo/undo.h"

namespace {

// Adds to the pin board the checks these tests share. They search the lists of a net by address,
// because a removed item may already have been freed.
struct removal : ::testing::Test, pin_board {
  // A routed wire with a detour through (x, y).
  wire_typ* detour(net_typ* n, term_typ* a, term_typ* c, int32_t x, int32_t y) {
    // The bend makes the wire longer than a straight one between the same ends: through (500, 400)
    // it is about 1280 long instead of 1000.
    return b.wire(n, a, c, 1, 10, {{a->x, a->y}, {x, y}, {c->x, c->y}});
  }
  static bool has_term(const net_typ* n, const term_typ* t) {
    for (term_typ* q = n->first_term; q; q = q->pterm)
      if (q == t) return true;
    return false;
  }
  static bool has_wire(const net_typ* n, const wire_typ* w) {
    for (wire_typ* q = n->first_wire; q; q = q->next_in_net)
      if (q == w) return true;
    return false;
  }
  // A removed wire may still be on the net's list, marked deleted, or be gone from it; both count
  // as not live. The list is searched first, so the state is read only from a record that is still
  // listed.
  static bool is_live(const net_typ* n, const wire_typ* w) { return has_wire(n, w) && w->state() != WIRE_DELETED; }
  // A routed signal wire from (0, 0) to (1000, 0), to be shielded by
  // wiring of a ground net; both nets named with the suffix.
  struct shielded {
    net_typ* sig;
    net_typ* gnd;
    wire_typ* inner;
  };
  shielded shielded_wire(const std::string& suffix) {
    net_typ* sig = b.net(("sig" + suffix).c_str());
    return {sig, b.net(("gnd" + suffix).c_str()), routed(sig, pin_at(sig, 0, 0), pin_at(sig, 1000, 0))};
  }
};

}  // namespace

// Removing the wire has to undo all that leaned on it: the guide's path and its valid flag, the
// net's kSuperValid flag, and the via that no other wire reaches. The wire itself stays in the
// deleted state, without a shape.
TEST_F(removal, ARemovedWireTakesItsOrphansAndPathsWithIt) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* v = via_at(n, 500, 0);
  wire_typ* w = routed(n, p, v);
  guide_typ* g = add_guide(n, p, v);
  // The path is entered by hand, so the test knows that the guide names the wire before it is
  // removed.
  push_link(&g->path, w);
  g->flags |= guide_flags::kPathValid;
  n->flags |= net_flags::kSuperValid;
  // Called after the wire is laid, so that the links of both terminals name it.
  n->rebuildTermLinks();

  remove_wire_and_orphans(w, 2);
  EXPECT_EQ(w->state(), WIRE_DELETED);
  EXPECT_EQ(w->shape, nullptr);
  EXPECT_EQ(g->path, nullptr);
  EXPECT_FALSE(g->flags & guide_flags::kPathValid);
  EXPECT_FALSE(n->flags & net_flags::kSuperValid);
  EXPECT_TRUE(n->flags & net_flags::kChanged);
  EXPECT_FALSE(has_term(n, v));  // the via had nothing else
  EXPECT_TRUE(has_term(n, p));   // a pin stays
}

// A freed wire leaves every path that names it, whichever list holds the
// guide: a connection's valid path, and the path a direct guide found at its
// last reading, which the next reading frees wire by wire.
TEST_F(removal, AFreedWireLeavesThePathsOfBothGuideLists) {
  struct row {
    const char* list;
    // The maker is the only difference between the rows; the same body then runs for both lists of
    // guides.
    guide_typ* (*make)(net_typ*, term_typ*, term_typ*);
  };
  const row rows[] = {{"connections", add_guide}, {"direct", add_direct_guide}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.list);
    net_typ* n = b.net(r.list);
    term_typ* p = pin_at(n, 0, 0);
    term_typ* v = via_at(n, 500, 0);
    term_typ* q = pin_at(n, 1000, 0);
    wire_typ* gone = routed(n, p, v);
    wire_typ* stays = routed(n, v, q);
    n->rebuildTermLinks();
    guide_typ* g = r.make(n, p, q);
    // This reading fills the path with both wires, which the checks after the deletion depend on.
    ASSERT_EQ(count_links(get_path_list(g)), 2);

    delete_wire(gone, true);
    // Checked before the next reading, so the deletion itself must have taken the wire out and not
    // the search that follows.
    EXPECT_FALSE(wire_in_list(g->path, gone));
    EXPECT_FALSE(g->flags & guide_flags::kPathValid);
    EXPECT_EQ(get_path_list(g), nullptr);  // the copper no longer joins p to q
    EXPECT_NE(stays->state(), WIRE_DELETED);
  }
}

// The via joined layers 1 and 3. With the wire on 1 gone only layer 3 is left, so the terminal
// becomes a plain point whose lower and upper layer are both 3.
TEST_F(removal, AViaLeftWithOneLayerIsReduced) {
  net_typ* n = b.net("n");
  term_typ* v = via_at(n, 500, 0);
  wire_typ* gone = routed(n, pin_at(n, 0, 0), v, 1);
  routed(n, v, pin_at(n, 1000, 0), 3);
  n->rebuildTermLinks();
  remove_wire_and_orphans(gone, 2);
  ASSERT_TRUE(has_term(n, v));
  EXPECT_EQ(v->node(), XYZ);
  EXPECT_EQ(v->zlo, 3);
  EXPECT_EQ(v->zhi, 3);
}

// A via becomes a plain point when its wires lie on one layer, and takes that layer. It stays a
// via with wires on two layers, with exactly two wires, or when it is fixed, planted or a test
// point. Wires on layer 0 do not count unless a type bit forbids it: 0, 3, 3 gives 3.
TEST_F(removal, LoneViaReduction) {
  struct row {
    const char* name;
    // Without any wires the expected layer is 1, unless a bit of flag_byte rules out that default.
    std::vector<int> layers;  // one routed wire per entry
    std::function<void(term_typ*)> tweak;
    int result_layer;  // 0: stays a via
  } rows[] = {
      {"one layer", {2, 2, 2}, nullptr, 2},
      {"no wires", {}, nullptr, 1},
      {"no wires, no default layer", {}, [](term_typ* v) { v->flag_byte |= 1u << 2; }, 0},
      {"two layers", {1, 2, 2}, nullptr, 0},
      {"exactly two wires", {2, 2}, nullptr, 0},
      {"fixed", {2}, [](term_typ* v) { v->setFixedFlag(true); }, 0},
      {"test point", {2}, [](term_typ* v) { v->flags2 |= term_flags2::kTestpoint; }, 0},
      {"planted", {2}, [](term_typ* v) { v->ttype |= term_type::kPlantVia; }, 0},
      {"layer 0 ignored", {0, 3, 3}, nullptr, 3},
      {"layer 0 forbidden", {0, 3, 3}, [](term_typ* v) { v->ttype |= 1u << 8; }, 0},
  };
  int x = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* v = via_at(n, x, 0);
    for (int layer : r.layers) {
      // A wire for layer 0 is laid on layer 1 first and gets its real layer by the assignment that
      // follows.
      wire_typ* w = routed(n, v, pin_at(n, x + 300, 0), layer == 0 ? 1 : layer);
      w->layer = static_cast<uint8_t>(layer);
    }
    // The marks must be in place before the reduction, which decides by them.
    if (r.tweak) r.tweak(v);
    n->rebuildTermLinks();
    reduce_lone_via(v);
    if (r.result_layer == 0) {
      EXPECT_EQ(v->node(), VIA);
    } else {
      EXPECT_EQ(v->node(), XYZ);
      EXPECT_EQ(v->zlo, r.result_layer);
    }
    // Moves the next row well away from this one, whose pin is 300 from its via.
    x += 5000;
  }
  // A wire routed as a pair keeps its via.
  net_typ* n = b.net("paired");
  term_typ* v = via_at(n, x, 0);
  term_typ* p = pin_at(n, x + 300, 0);
  wire_typ* w = routed(n, v, p, 2);
  guide_typ* g = add_guide(n, v, p);
  // A pair with one member is enough: what keeps the via is that the wire's guide belongs to a
  // pair. A single wire on one layer would otherwise let it be reduced.
  guide_typ* members[1] = {g};
  dp_make_pair(members, 1);
  w->guide = g;
  n->rebuildTermLinks();
  reduce_lone_via(v);
  EXPECT_EQ(v->node(), VIA);
  // Unhooks the wire from the guide before the design is torn down.
  w->guide = nullptr;
}

// The tie-downs are not on the shield list; they are found by following the ground copper from the
// ends of the loop. The walk goes from va through v1 and ends at the pin g, so the wire beyond the
// pin stays while the emptied vias go.
TEST_F(removal, DeletingAShieldTakesItsLoopsAndTieDowns) {
  net_typ* sig = b.net("sig");
  net_typ* gnd = b.net("gnd");
  wire_typ* inner = routed(sig, pin_at(sig, 0, 0), pin_at(sig, 1000, 0));
  term_typ* va = via_at(gnd, 0, 100);
  term_typ* vb = via_at(gnd, 1000, 100);
  term_typ* v1 = via_at(gnd, 0, 500);
  term_typ* g = pin_at(gnd, 0, 900);
  term_typ* h = pin_at(gnd, 900, 900);
  wire_typ* loop = routed(gnd, va, vb);
  wire_typ* t1 = routed(gnd, va, v1, 2);
  wire_typ* t2 = routed(gnd, v1, g, 2);
  wire_typ* beyond = routed(gnd, g, h);
  inner->setShieldKind(InnerWire);
  loop->setShieldKind(ShieldLoop);
  // Puts the loop on the shield list of the inner wire, which is where the deletion starts from.
  irtu_AttachShield(inner, loop);

  delete_wire_shield(inner);
  EXPECT_EQ(inner->shield_list, nullptr);
  for (wire_typ* w : {loop, t1, t2}) EXPECT_FALSE(is_live(gnd, w));
  EXPECT_TRUE(is_live(gnd, beyond));
  for (term_typ* t : {va, vb, v1}) EXPECT_FALSE(has_term(gnd, t));
  EXPECT_TRUE(has_term(gnd, g));
  EXPECT_TRUE(is_live(sig, inner));
}

// The walk removes t1 but not the protected t2, and v1 stays because t2 still ends there.
TEST_F(removal, AFixedTieDownStaysAndAPlainWireDropsAStrayShieldList) {
  net_typ* sig = b.net("sig");
  net_typ* gnd = b.net("gnd");
  wire_typ* inner = routed(sig, pin_at(sig, 0, 0), pin_at(sig, 1000, 0));
  term_typ* va = via_at(gnd, 0, 100);
  term_typ* v1 = via_at(gnd, 0, 500);
  wire_typ* loop = routed(gnd, va, via_at(gnd, 1000, 100));
  wire_typ* t1 = routed(gnd, va, v1, 2);
  wire_typ* t2 = routed(gnd, v1, pin_at(gnd, 0, 900), 2);
  t2->setProtectedMark(true);
  inner->setShieldKind(InnerWire);
  loop->setShieldKind(ShieldLoop);
  irtu_AttachShield(inner, loop);
  delete_wire_shield(inner);
  EXPECT_FALSE(is_live(gnd, t1));
  EXPECT_TRUE(is_live(gnd, t2));
  EXPECT_TRUE(has_term(gnd, v1));

  wire_typ* plain = routed(sig, pin_at(sig, 0, 2000), pin_at(sig, 900, 2000));
  // The list is put on a wire that has neither shield kind, a state the check answers by dropping
  // the list and reporting it.
  push_link(&plain->shield_list, inner);
  trace_output_on = true;
  output_capture cap;
  check_wire_shield(plain);
  trace_output_on = false;
  EXPECT_EQ(plain->shield_list, nullptr);
  EXPECT_NE(cap.out().find("has p_shield but is not InnerWire or ShieldLoop"), std::string::npos);
}

// Naming the middle wire is enough: the run is followed both ways through the vias to the pins,
// and a single open connection between p and q takes its place.
TEST_F(removal, UnroutingARunLeavesOneConnection) {
  for (bool fixed_via : {false, true}) {
    SCOPED_TRACE(fixed_via ? "fixed via" : "free vias");
    net_typ* n = b.net(fixed_via ? "f" : "n");
    term_typ* p = pin_at(n, 0, 0);
    term_typ* v1 = via_at(n, 300, 0);
    term_typ* v2 = via_at(n, 600, 0);
    term_typ* q = pin_at(n, 900, 0);
    wire_typ* w1 = routed(n, p, v1);
    wire_typ* w2 = routed(n, v1, v2);
    wire_typ* w3 = routed(n, v2, q);
    // Alike wires make one run; what they carry does not pass to the connection
    // but their selection does.
    for (wire_typ* w : {w1, w2, w3}) {
      // Selection is expected on the new connection, the attribute is not. Both are set alike on
      // all three wires, so that they form one run.
      w->setSelectedMark(true);
      w->attributes = wire_attr::kBus;
    }
    if (fixed_via) v2->setFixedFlag(true);
    n->rebuildTermLinks();
    unroute_run(w2, true);

    int live = 0;
    wire_typ* left = nullptr;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED) ++live, left = w;
    ASSERT_EQ(live, 1);
    EXPECT_TRUE(left->isUnrouted());
    // The direction of the new connection is left open.
    EXPECT_TRUE((left->from == p && left->to == q) || (left->from == q && left->to == p));
    EXPECT_TRUE(left->isSelected());
    EXPECT_EQ(left->attributes, 0);
    EXPECT_EQ(left->layer, 0);
    EXPECT_FALSE(has_term(n, v1));
    // A fixed via stays in the net even though the connection passes it by.
    EXPECT_EQ(has_term(n, v2), fixed_via);
    EXPECT_TRUE(has_term(n, p));
    // The mark used while removing terminals must be gone from those that stay, or a later removal
    // would find it still set.
    EXPECT_FALSE(p->kind_word & kTermRemovalMark);
  }
  // A fixed wire is left alone.
  net_typ* n = b.net("kept");
  wire_typ* w = routed(n, pin_at(n, 0, 5000), pin_at(n, 900, 5000));
  // Protection of the wire is enough to make the call do nothing: both its shape and its state are
  // unchanged.
  w->setProtectedMark(true);
  unroute_run(w, true);
  EXPECT_NE(w->shape, nullptr);
  EXPECT_NE(w->state(), WIRE_DELETED);
}

// The run is given by its first wire and followed through run_link. Its wires go, and each
// junction goes with them unless some other wire still ends there: v1 has the branch and stays, v2
// has nothing left.
TEST_F(removal, JunctionsOfADeletedRunAreSavedWhileTheyHaveWires) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* v1 = via_at(n, 300, 0);
  term_typ* v2 = via_at(n, 600, 0);
  term_typ* q = pin_at(n, 900, 0);
  wire_typ* w1 = routed(n, p, v1);
  wire_typ* w2 = routed(n, v1, v2);
  wire_typ* w3 = routed(n, v2, q);
  wire_typ* branch = routed(n, v1, pin_at(n, 300, 500));
  // The chain is set up by hand and must end in null, since that is where the walk stops.
  w1->run_link = w2;
  w2->run_link = w3;
  w3->run_link = nullptr;
  n->rebuildTermLinks();
  trace_output_on = true;
  output_capture cap;
  save_wrongly_deleted_term(w1);
  trace_output_on = false;
  // An exact match, so one saved junction gives one message and the pins at the ends give none.
  EXPECT_EQ(cap.out(), "## saved an almosted wrongly deleted term\n");
  for (wire_typ* w : {w1, w2, w3}) EXPECT_EQ(w->state(), WIRE_DELETED);
  EXPECT_TRUE(has_term(n, v1));
  EXPECT_FALSE(has_term(n, v2));
  EXPECT_TRUE(is_live(n, branch));
  // The links of the saved terminal must now start with the branch and not with a deleted wire.
  EXPECT_EQ(v1->rebuildLinks()->item, branch);
}

// Of several ways between the same terminals one chain stays. Routed copper is preferred to an
// open connection, and among routed chains the shorter one is kept.
TEST_F(removal, RedundantLoopsGoTheCheapestChainsStay) {
  struct row {
    const char* name;
    bool keep_routed;
    // Builds the net; returns the wires expected to go and to stay.
    std::function<std::pair<std::vector<wire_typ*>, std::vector<wire_typ*>>(net_typ*)> build;
  } rows[] = {
      {"two routed wires between two pins", false,
       [&](net_typ* n) {
         term_typ* p = pin_at(n, 0, 0);
         term_typ* q = pin_at(n, 1000, 0);
         wire_typ* straight = routed(n, p, q);
         wire_typ* longer = detour(n, p, q, 500, 400);
         return std::make_pair(std::vector<wire_typ*>{longer}, std::vector<wire_typ*>{straight});
       }},
      {"a routed chain beats a parallel connection", false,
       [&](net_typ* n) {
         term_typ* p = pin_at(n, 0, 0);
         term_typ* q = pin_at(n, 1000, 0);
         // The via lies far off, so the routed way is about 6080 long against a span of 1000; it
         // still wins over the connection.
         term_typ* v = via_at(n, 500, 3000);
         wire_typ* a = routed(n, p, v);
         wire_typ* c = routed(n, v, q);
         wire_typ* open = b.connection(n, p, q);
         return std::make_pair(std::vector<wire_typ*>{open}, std::vector<wire_typ*>{a, c});
       }},
      {"a tree keeps everything", false,
       [&](net_typ* n) {
         term_typ* v = via_at(n, 500, 0);
         wire_typ* a = routed(n, pin_at(n, 0, 0), v);
         wire_typ* c = routed(n, v, pin_at(n, 1000, 0));
         wire_typ* d = b.connection(n, v, pin_at(n, 500, 700));
         return std::make_pair(std::vector<wire_typ*>{}, std::vector<wire_typ*>{a, c, d});
       }},
      {"a via corridor against a direct wire", false,
       [&](net_typ* n) {
         term_typ* p = pin_at(n, 0, 0);
         term_typ* q = pin_at(n, 1000, 0);
         // The way through the via is about 1890 long against 1000. Both its wires go together,
         // for one left alone would be a dead end.
         term_typ* v = via_at(n, 500, 800);
         wire_typ* a = routed(n, p, v);
         wire_typ* c = routed(n, v, q);
         wire_typ* direct = routed(n, p, q);
         return std::make_pair(std::vector<wire_typ*>{a, c}, std::vector<wire_typ*>{direct});
       }},
      {"keeping routed wiring drops only connections", true,
       [&](net_typ* n) {
         term_typ* p = pin_at(n, 0, 0);
         term_typ* q = pin_at(n, 1000, 0);
         // The two routed wires form a loop of their own, which is left in place here because
         // keep_routed is set.
         wire_typ* straight = routed(n, p, q);
         wire_typ* longer = detour(n, p, q, 500, 400);
         wire_typ* open = b.connection(n, p, q);
         return std::make_pair(std::vector<wire_typ*>{open}, std::vector<wire_typ*>{straight, longer});
       }},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    auto [gone, kept] = r.build(n);
    // These wires will have been freed, so from here on only their addresses are compared.
    std::vector<const wire_typ*> gone_ptrs(gone.begin(), gone.end());
    remove_redundant_loops(n, r.keep_routed, true);
    for (const wire_typ* w : gone_ptrs) EXPECT_FALSE(has_wire(n, w));
    for (wire_typ* w : kept) EXPECT_TRUE(is_live(n, w));
    // Nothing is left to remove a second time.
    int before = count_net_wires(n);
    remove_redundant_loops(n, r.keep_routed, true);
    EXPECT_EQ(count_net_wires(n), before);
  }
}

// The longer wire would be the one to go, but it is protected: the loop remains and a message
// names the net.
TEST_F(removal, AFixedRedundantWireStaysAndIsReported) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 1000, 0);
  wire_typ* straight = routed(n, p, q);
  wire_typ* longer = detour(n, p, q, 500, 400);
  longer->setProtectedMark(true);
  output_capture cap;
  remove_redundant_loops(n, false, true);
  EXPECT_TRUE(is_live(n, straight));
  EXPECT_TRUE(is_live(n, longer));
  // Both streams are joined, so the test does not depend on which of them carries the message.
  const std::string all = cap.out() + cap.err();
  EXPECT_NE(all.find("Protected wire of net n was not deleted."), std::string::npos);
}

// The wires alone form no loop here. Both source pins hang on the plane, which already joins them,
// so the wire between them is redundant; the chain to the third pin has no such second way and
// stays.
TEST_F(removal, PlaneSourcesAreJoinedThroughThePlane) {
  net_typ* n = b.net("VCC");
  n->flags |= net_flags::kPowerNet;
  term_typ* s1 = pin_at(n, 0, 0);
  term_typ* s2 = pin_at(n, 1000, 0);
  s1->contact |= kTermPlaneConnected;
  s2->contact |= kTermPlaneConnected;
  term_typ* v = via_at(n, 1000, 500);
  wire_typ* between = routed(n, s1, s2);
  wire_typ* a = routed(n, s2, v);
  wire_typ* c = routed(n, v, pin_at(n, 1500, 500));
  remove_redundant_loops(n, false, true);
  EXPECT_FALSE(has_wire(n, between));
  EXPECT_TRUE(is_live(n, a));
  EXPECT_TRUE(is_live(n, c));
}

// Against brute force: removing the redundant loops leaves no cycle and
// keeps every pair of pins joined as before.
TEST_F(removal, LoopRemovalKeepsConnectivityAndLeavesATree) {
  // A fixed seed gives the same nets on each run, so a failing round can be repeated.
  randomizer rng(777);
  int removed = 0;
  // Yields 0 to n - 1; the minimum holds the result in range even if the generator returns its
  // upper bound or more.
  auto pick = [&rng](int n) { return std::min(n - 1, rng.next_in(0, n - 1)); };
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    net_typ* n = b.net(("r" + std::to_string(round)).c_str());
    std::vector<term_typ*> t;
    // Two to six pins and, below, zero to three vias, so there are at least two nodes to join.
    const int pins = 2 + pick(5);
    const int vias = pick(4);
    for (int i = 0; i < pins; ++i) t.push_back(pin_at(n, i * 1000, round * 5000));
    for (int i = 0; i < vias; ++i) t.push_back(via_at(n, i * 1000 + 500, round * 5000 + 2000));
    const int nodes = pins + vias;
    const int count = pick(14);
    for (int i = 0; i < count; ++i) {
      const int a = pick(nodes);
      int c = pick(nodes);
      // Avoids a wire from a terminal to itself. With two or more nodes the next one, taken round
      // the end, is another terminal.
      if (a == c) c = (c + 1) % nodes;
      if (pick(2)) routed(n, t[a], t[c]);
      else b.connection(n, t[a], t[c]);
    }
    // Which pins each pin reaches, over the live wires.
    auto reach = [&]() {
      std::vector<std::vector<bool>> r(pins, std::vector<bool>(pins, false));
      for (int p = 0; p < pins; ++p) {
        std::vector<term_typ*> stack{t[p]};
        std::vector<term_typ*> seen{t[p]};
        while (!stack.empty()) {
          term_typ* x = stack.back();
          stack.pop_back();
          for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
            // Deleted wires can still be on the list and must not carry the search on.
            if (w->state() == WIRE_DELETED || (w->from != x && w->to != x)) continue;
            term_typ* y = w->otherEnd(x);
            if (std::find(seen.begin(), seen.end(), y) == seen.end()) seen.push_back(y), stack.push_back(y);
          }
        }
        for (int q = 0; q < pins; ++q) r[p][q] = std::find(seen.begin(), seen.end(), t[q]) != seen.end();
      }
      return r;
    };
    const auto before = reach();
    const int wires_before = count_net_wires(n);
    remove_redundant_loops(n, false, true);
    // No pair of pins may have lost its connection, nor gained one.
    EXPECT_EQ(reach(), before);
    // Marks the wires that lie on a loop; a live wire still marked would mean that a cycle was
    // left.
    mark_net_loops(n, true);
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      EXPECT_FALSE(w->state() != WIRE_DELETED && wire_walk_marked(w));
    removed += wires_before - count_net_wires(n);
  }
  // Guards against a test that passes only because the random nets happened to have no loops.
  EXPECT_GT(removed, 10);  // the rounds did have loops to remove
}

// Deleting one loop takes it off the shield list and leaves the other loop attached. With full set
// the two tie-downs that lead from it to the ground pin go as well; without it they stay as plain
// ground copper.
TEST_F(removal, DeletingOneShieldWireTakesItsTieDownsWhenAskedTo) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "full" : "the wire alone");
    // The suffix keeps the net names of the two rounds apart.
    const auto [sig, gnd, inner] = shielded_wire(full ? "_full" : "");
    term_typ* va = via_at(gnd, 0, 100);
    term_typ* v1 = via_at(gnd, 0, 500);
    wire_typ* loop = routed(gnd, va, via_at(gnd, 1000, 100));
    wire_typ* other_loop = routed(gnd, via_at(gnd, 0, -100), via_at(gnd, 1000, -100));
    wire_typ* t1 = routed(gnd, va, v1, 2);
    wire_typ* t2 = routed(gnd, v1, pin_at(gnd, 0, 900), 2);
    inner->setShieldKind(InnerWire);
    loop->setShieldKind(ShieldLoop);
    other_loop->setShieldKind(ShieldLoop);
    irtu_AttachShield(inner, loop);
    irtu_AttachShield(inner, other_loop);
    gnd->rebuildTermLinks();

    delete_shield_wire(loop, full);
    EXPECT_FALSE(is_live(gnd, loop));
    EXPECT_FALSE(link_list_holds(inner->shield_list, loop));
    EXPECT_TRUE(link_list_holds(inner->shield_list, other_loop));
    EXPECT_TRUE(is_live(gnd, other_loop));
    EXPECT_EQ(is_live(gnd, t1), !full);
    EXPECT_EQ(is_live(gnd, t2), !full);
  }
}

namespace {

// The via check a floor above makes, standing in here for one that tidies
// the net and lays a new wire: the first time it runs it frees the wires
// marked deleted and calls `lay` once.
std::function<void(term_typ*)> lay_after_tidy;
int tidy_and_lay(term_typ* via, int, int) {
  // The callback is taken out and the variable set to null before it runs, because a moved-from
  // std::function has no specified content. A check reached while it runs, or later, then finds
  // nothing to call.
  if (auto lay = std::move(lay_after_tidy)) {
    lay_after_tidy = nullptr;
    // Freeing comes before laying, so that the new wire can be given the record just released.
    prune_net_wires(via->net());
    lay(via);
  }
  return 1;
}

}  // namespace

// Outside undo recording a removed shield wire may be freed by the via check
// at its end, and the program's pools hand its record at once to the next
// wire made, here one the same check lays: that wire is shield copper of its
// own and goes too (the run with the pools, own_pools, meets the record
// reused).
TEST_F(removal, ShieldCopperLaidInAFreedWiresRecordGoesToo) {
  // The two rounds reach the via check by different ways: loops through the shield list of the
  // inner wire, tie-downs through their mark on the ground net.
  for (bool loops : {true, false}) {
    SCOPED_TRACE(loops ? "loops" : "tie-downs");
    const auto [sig, gnd, inner] = shielded_wire(loops ? "_loops" : "_ties");
    term_typ* va = via_at(gnd, 0, 100);
    term_typ* vb = via_at(gnd, 1000, 100);
    // Keeps vb wired once the first wire went, so that the via check runs.
    wire_typ* stay = routed(gnd, vb, pin_at(gnd, 1000, 900), 2);
    // Protection makes this wire outlast the removal, so the via at vb still has a wire when the
    // check looks at it.
    stay->setProtectedMark(true);
    wire_typ* first = routed(gnd, va, vb);
    if (loops) {
      inner->setShieldKind(InnerWire);
      first->setShieldKind(ShieldLoop);
      irtu_AttachShield(inner, first);
    } else {
      set_tie_down_mark(first);
    }
    gnd->rebuildTermLinks();
    // Kept for its address alone; the wire behind it may be gone when it is compared.
    const wire_typ* first_record = first;
    wire_typ* laid = nullptr;
    // Stands for the check's new wiring: it starts at the checked via and is marked the same way
    // as the first wire, so the removal under way has to find it too.
    lay_after_tidy = [&](term_typ* via) {
      laid = routed(gnd, via, via_at(gnd, 2000, 100));
      if (loops) {
        laid->setShieldKind(ShieldLoop);
        irtu_AttachShield(inner, laid);
      } else {
        set_tie_down_mark(laid);
      }
    };
    // The setter returns the previous checker. It is put back right after the removal and before
    // the ASSERT, which could otherwise leave the test with this one still installed.
    const via_usage_check_fn checker = set_via_usage_checker(tidy_and_lay);
    if (loops) delete_wire_shield(inner);
    else remove_shield_pieces(gnd);
    set_via_usage_checker(checker);
    // A null pointer here means that the via check did not run, and the remaining checks would
    // prove nothing.
    ASSERT_NE(laid, nullptr);
    // Recorded and not asserted, since reuse of the record depends on the allocator of the run.
    RecordProperty(loops ? "loop_record_reused" : "tie_down_record_reused", laid == first_record ? 1 : 0);
    EXPECT_FALSE(is_live(gnd, laid));
    EXPECT_TRUE(is_live(gnd, stay));
    if (loops) EXPECT_EQ(inner->shield_list, nullptr);
  }
}
