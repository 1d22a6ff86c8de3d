// Net breakup into connections, the joining of islands on large nets, the
// stub wire of coincident terminals, the rebuild of all nets and the
// continuity check.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "breakup_fixture.h"
#include "database/cliques.h"
#include "runtime/controls.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/point_index.h"
#include "database/rebuild.h"
#include "database/wire_runs.h"
#include "database/routing/bus_links.h"
#include "runtime/links.h"
#include "database/routing/stub_wire.h"
#include "database/rules.h"
#include "database/zones/zone.h"
#include "runtime/run_flags.h"
#include "support/capture.h"

namespace {

using breakup = breakup_board;

std::vector<std::pair<term_typ*, term_typ*>> made_in_order(const net_typ* n) {
  std::vector<std::pair<term_typ*, term_typ*>> out;
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED) out.emplace_back(w->termFrom(), w->termTo());
  std::reverse(out.begin(), out.end());  // the net's list holds the newest first
  return out;
}

bool w_ends(const wire_typ* w, const term_typ* a, const term_typ* b) {
  return (w->termFrom() == a && w->termTo() == b) || (w->termFrom() == b && w->termTo() == a);
}

// ---------------------------------------------------------------------------
// Small nets: the starburst tree

TEST_F(breakup, BoardWithoutWiringGetsPinsMinusNetsConnections) {
  // The design reader does not exist yet: the board is built in code and
  // rebuilt the way a read ends.
  std::mt19937 random(7);
  int pins = 0, nets = 0;
  for (int k = 2; k <= 12; ++k) {
    net_typ* n = b.net(("N" + std::to_string(k)).c_str());
    ++nets;
    for (int i = 0; i < k; ++i, ++pins) pin_at(n, static_cast<int32_t>(random() % 90000), static_cast<int32_t>(random() % 90000));
  }
  output_capture cap;
  build_signal_connections();
  EXPECT_EQ(cap.out() + cap.err(), "# Signal Connections Created " + std::to_string(pins - nets) + "\n");
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    EXPECT_EQ(static_cast<int>(open_connections(n).size()), n->pinCount() - 1) << n->name;
    EXPECT_EQ(number_net_islands(n), 1) << n->name;
    EXPECT_TRUE(n->flags & breakup_flags::kBrokenUp);
    EXPECT_EQ(length_of(open_connections(n)), mst_length(terms_of(n))) << n->name;
    // Every connection the breakup made is marked as made for the routers.
    for (const wire_typ* w : open_connections(n))
      EXPECT_TRUE(w->attempt_flags & wire_attempt_bits::kMade) << n->name;
  }
}

TEST_F(breakup, BrokenUpMarkHoldsUntilCleared) {
  net_typ* n = b.net("n");
  term_typ* a = pin_at(n, 0, 0);
  pin_at(n, 5000, 0);
  EXPECT_EQ(breakup_net(n, 0, false), 1);
  ASSERT_EQ(open_connections(n).size(), 1u);
  pin_at(n, 9000, 0);
  EXPECT_EQ(breakup_net(n, 0, false), 0);  // marked: nothing done
  EXPECT_EQ(open_connections(n).size(), 1u);
  clear_net_marks();
  EXPECT_EQ(breakup_net(n, 0, false), 1);
  EXPECT_EQ(open_connections(n).size(), 2u);
  EXPECT_EQ(ends_at(n, a), 1);
}

TEST_F(breakup, OneIslandGetsNothingButItsMarks) {
  net_typ* n = b.net("n");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* c = pin_at(n, 3000, 0);
  wire_typ* routed = b.wire(n, a, c, 1, 10, {{0, 0}, {3000, 0}});
  EXPECT_EQ(breakup_net(n, 0, false), 1);
  EXPECT_EQ(live_wires(n), std::vector<wire_typ*>{routed});
  EXPECT_TRUE(n->flags & breakup_flags::kBrokenUp);
  EXPECT_EQ(n->flags & breakup_flags::kBuiltOrderMask, breakup_flags::kStarburstBuilt);
  EXPECT_EQ(breakup_connections_made, 0);
}

TEST_F(breakup, DroppingKeepsWhatJoinsTheNet) {
  net_typ* n = b.net("n");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* c = pin_at(n, 4000, 0);
  term_typ* d = pin_at(n, 8000, 0);
  term_typ* e = pin_at(n, 12000, 0);
  term_typ* dangling = via_at(n, 50000, 50000);
  wire_typ* must = b.connection(n, a, c);
  must->setJoinType(MUST_JOIN);
  wire_typ* fixed = b.connection(n, c, d);
  fixed->setProtectedMark(true);
  wire_typ* guided = b.connection(n, d, e);
  guided->marks |= wire_marks::kGuideWire;
  b.connection(n, a, e);  // an open connection: dropped
  n->dropUnroutedWires(false);
  auto kept = live_wires(n);
  std::sort(kept.begin(), kept.end());
  std::vector<wire_typ*> want{must, fixed, guided};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(kept, want);
  for (term_typ* t : terms_of(n)) EXPECT_NE(t, dangling);  // the loose via went
  EXPECT_EQ(n->connection_count, 3);
}

TEST_F(breakup, AvoidedTerminalIsJoinedLast) {
  net_typ* n = b.net("n");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* avoided = pin_at(n, 1000, 0);
  term_typ* far1 = pin_at(n, 60000, 0);
  term_typ* far2 = pin_at(n, 60000, 60000);
  avoided->ttype |= term_type::kFix;
  breakup_net(n, 0, false);
  // Both far pins come before the avoided one, which takes one connection only.
  EXPECT_EQ(ends_at(n, avoided), 1);
  const auto made = made_in_order(n);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_TRUE(made[2].first == avoided || made[2].second == avoided);
  (void)a, (void)far1, (void)far2;
}

TEST_F(breakup, LayerPenaltiesPreferTheSameLayers) {
  net_typ* n = b.net("n");
  term_typ* pad_near = smd_at(n, 3000, 0);  // single layer: a quarter pseudo inch more
  term_typ* through_far = pin_at(n, 0, 5000);
  term_typ* start = pin_at(n, 0, 0);  // first in the net's list: island 1
  breakup_net(n, 0, false);
  const auto made = made_in_order(n);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0], std::make_pair(start, through_far));  // 5000 against 3000 + 2500
  EXPECT_TRUE(w_ends(live_wires(n).front(), start, pad_near));
}

// Terminals whose layer ranges share no layer cost a pseudo inch more; one
// shared layer is enough to spare it.  From a top pad the tree reaches
// first either the near pad (3000 away) or the far top pad (5000).
TEST_F(breakup, DisjointLayerRangesCostAPseudoInch) {
  struct row {
    int start_lo, start_hi, near_lo, near_hi;
    bool near_first;
  } rows[] = {
      {1, 1, 4, 4, false},  // 3000 + 10000 against 5000 (both single-layer)
      {1, 1, 2, 3, false},  // ranges that touch without sharing a layer
      {1, 2, 2, 3, true},   // one layer in common
      {1, 1, 1, 4, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.start_lo << "-" << r.start_hi << " to " << r.near_lo << "-" << r.near_hi);
    net_typ* n = b.net(("n" + std::to_string(r.start_lo) + std::to_string(r.start_hi) + std::to_string(r.near_lo) +
                        std::to_string(r.near_hi))
                           .c_str());
    term_typ* far = pad_at(n, r.start_lo, r.start_hi, 0, 5000);
    term_typ* near = pad_at(n, r.near_lo, r.near_hi, 3000, 0);
    term_typ* start = pad_at(n, r.start_lo, r.start_hi, 0, 0);  // first in the net's list: island 1
    ASSERT_EQ(std::make_pair(int{near->zlo}, int{near->zhi}), std::make_pair(r.near_lo, r.near_hi));
    breakup_net(n, 0, false);
    const auto made = made_in_order(n);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0], std::make_pair(start, r.near_first ? near : far));
  }
}

TEST_F(breakup, CoincidentTerminalsGetAStubAndAreNotCounted) {
  net_typ* n = b.net("n");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* v = via_at(n, 0, 0);
  v->setFixedFlag(true);  // a loose via that is not fixed would go as dangling
  term_typ* c = pin_at(n, 7000, 0);
  breakup_net(n, 0, false);
  wire_typ* stub = nullptr;
  for (wire_typ* w : live_wires(n))
    if (w->shape) stub = w;
  ASSERT_NE(stub, nullptr);
  EXPECT_TRUE(w_ends(stub, a, v));
  ASSERT_EQ(open_connections(n).size(), 1u);
  EXPECT_EQ(breakup_connections_made, 1);
  // Only the counted connection carries the made mark; the stub is no work.
  EXPECT_FALSE(stub->attempt_flags & wire_attempt_bits::kMade);
  EXPECT_TRUE(open_connections(n)[0]->attempt_flags & wire_attempt_bits::kMade);
  (void)c;
}

// The terminal's second flag word is shared: marks the rules, the length
// totals, the guides and the readers keep there must not read as the
// breakup's own.  A pin reached by a routed via on top of it is joined by
// the stub, whatever else the terminals carry.
TEST_F(breakup, MarksOfOtherSubsystemsLeaveAViaOnAPinJoinedByItsStub) {
  const std::pair<const char*, uint32_t> marks[] = {
      {"via permitted", term_flags2::kViaPermitted}, {"guided", term_flags2::kGuided},
      {"length member", term_flags2::kLengthMember}, {"real pin", term_flags2::kRealPin},
      {"design pin", term_flags2::kDesignPin},       {"port", term_flags2::kPort},
  };
  for (const auto& [what, mark] : marks) {
    net_typ* n = b.net(what);
    term_typ* a = pin_at(n, 0, 0);
    term_typ* v = via_at(n, 0, 0);
    term_typ* c = pin_at(n, 7000, 0);
    b.wire(n, c, v, 1, 10, {{7000, 0}, {0, 0}});
    v->flags2 |= mark;
    breakup_connections_made = 0;
    breakup_net(n, 0, false);
    EXPECT_EQ(breakup_connections_made, 0) << what;
    bool stub = false;
    for (const wire_typ* w : live_wires(n)) stub = stub || (w->shape && w_ends(w, a, v));
    EXPECT_TRUE(stub) << what;
    EXPECT_EQ(number_net_islands(n), 1) << what;
  }
}

TEST_F(breakup, ConnectionThatFixedWiringMakesIsProtectedAndNotCounted) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* s = pin_at(n, 10000, 0);
  term_typ* x1 = via_at(n, 5000, 0);
  term_typ* x2 = via_at(n, 4990, 0);
  b.wire(n, p, x1, 1, 10, {{0, 0}, {5000, 0}})->setProtectedMark(true);
  b.wire(n, s, x2, 1, 10, {{10000, 0}, {4990, 0}})->setProtectedMark(true);  // overlapping the first
  breakup_net(n, 0, false);
  const auto open = open_connections(n);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(w_ends(open[0], x1, x2));
  EXPECT_TRUE(open[0]->fixed());
  EXPECT_TRUE(open[0]->kind & kWireRealisedByFixed);
  EXPECT_EQ(breakup_connections_made, 0);
  EXPECT_FALSE(open[0]->attempt_flags & wire_attempt_bits::kMade);
}

// ---------------------------------------------------------------------------
// The stub wire

TEST_F(breakup, StubIsOnePointFoundByTheZoneIndexAndReplacesTheChain) {
  net_typ* n = b.net("n");
  term_typ* a = pin_at(n, 3000, 4000);
  term_typ* c = pin_at(n, 3000, 4000);
  wire_typ* w = b.wire(n, a, c, 1, 10, {{3000, 4000}, {3500, 4000}, {3500, 4500}});
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(add_stub_wire_at_term(w, 0x102), 2);  // the low 8 bits
  ASSERT_NE(w->shape, nullptr);
  EXPECT_EQ(w->shape->next, nullptr);
  EXPECT_EQ(w->layer, 2);
  const shape_typ* s = w->shape;
  EXPECT_TRUE(s->isPath());
  EXPECT_EQ(std::make_tuple(s->xlo, s->ylo, s->xhi, s->yhi), std::make_tuple(3000, 4000, 3000, 4000));
  EXPECT_TRUE(s->fixed());
  EXPECT_TRUE(s->zoned());
  bool found = false;
  ZoneSearch* z = zone_search_begin(3000, 4000, 3000, 4000, 2, 2, 2, OBJ_WIRE, false, route_zone_index());
  while (shape_typ* hit = zone_search_next(z)) found |= hit == s;
  z->release();
  EXPECT_TRUE(found);
}

// ---------------------------------------------------------------------------
// The regrouping controls

TEST_F(breakup, WeakCliquePassRunsUnlessSwitchedOff) {
  for (int cwc : {-1, 0}) {
    SCOPED_TRACE(cwc);
    set_ctrl_value("use_cwc", cwc);
    net_typ* n = b.net(("weak" + std::to_string(cwc)).c_str());
    // Three pins tied by WEAK join wires; three pins outside, each nearest
    // another member, so that the tree gives each member a connection.
    term_typ* m[3] = {pin_at(n, 0, 0), pin_at(n, 100, 0), pin_at(n, 200, 0)};
    pin_at(n, -30000, 0);
    pin_at(n, 100, 30000);
    pin_at(n, 30200, 0);
    for (int i = 0; i < 2; ++i)
      b.wire(n, m[i], m[i + 1], 1, 10, {{m[i]->x, 0}, {m[i + 1]->x, 0}})->setJoinType(JOIN_WEAK);
    n->collectCliques();
    ASSERT_TRUE(n->flags2 & net_flags::kWeakJoins);
    breakup_net(n, 0, false);
    EXPECT_EQ(open_connections(n).size(), 3u);
    int members_with_open = 0;
    for (term_typ* t : m) {
      bool open = false;
      for (wire_typ* w : open_connections(n)) open |= w->termFrom() == t || w->termTo() == t;
      members_with_open += open;
    }
    EXPECT_EQ(members_with_open, cwc == 0 ? 3 : 1);
  }
  set_ctrl_value("use_cwc", -1);
}

TEST_F(breakup, FixedGroupPassMovesConnectionsToTheGroupNearestTheCentre) {
  set_ctrl_value("use_gwc", 1);
  set_ctrl_value("use_cwc", 0);
  net_typ* n = b.net("n");
  term_typ* far_left = pin_at(n, -40000, 0);
  term_typ* m0 = pin_at(n, 0, 0);
  term_typ* m1 = pin_at(n, 1000, 0);  // the centre of the net's box
  term_typ* far_right = pin_at(n, 42000, 0);
  b.wire(n, m0, m1, 1, 10, {{0, 0}, {1000, 0}})->setJoinType(JOIN_WEAK);
  n->collectCliques();
  breakup_net(n, 0, false);
  set_ctrl_value("use_gwc", -1);
  set_ctrl_value("use_cwc", -1);
  const auto open = open_connections(n);
  ASSERT_EQ(open.size(), 2u);
  for (const wire_typ* w : open) EXPECT_TRUE(w->termFrom() == m1 || w->termTo() == m1);
  EXPECT_EQ(ends_at(n, m0), 1);  // only its join wire
  (void)far_left, (void)far_right;
}

TEST_F(breakup, GuidedConnectionRealisedByWiringIsRetired) {
  net_typ* n = b.net("n");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* c = pin_at(n, 5000, 0);
  wire_typ* routed = b.wire(n, a, c, 1, 10, {{0, 0}, {5000, 0}});
  wire_typ* guided = b.connection(n, a, c);
  guided->marks |= wire_marks::kGuideWire;
  guide_typ* g = add_guide(n, a, c);
  guided->guide = g;
  EXPECT_EQ(refresh_net_connections(n), 1);
  EXPECT_EQ(guided->state(), WIRE_DELETED);
  EXPECT_EQ(routed->guide, g);
  EXPECT_TRUE(routed->marks & wire_marks::kGuideWire);
  EXPECT_EQ(routed->state(), WIRE_FRESH);
}

// While the read wiring is tied up, the connections standing for guides are
// hidden (a power net's stay as they are); the refresh of every net then
// retires those the wiring realises, handing their guides to the wiring, and
// brings the others back.
TEST_F(breakup, GuidedConnectionsHiddenThenRetiredOrRevivedOnEveryNet) {
  struct guided_net {
    net_typ* net;
    wire_typ* wiring;
    wire_typ* guided;
    guide_typ* guide;
  };
  auto make = [&](const char* name, bool wired, bool power) {
    net_typ* n = b.net(name);
    if (power) n->flags |= net_flags::kPowerNet;
    term_typ* a = pin_at(n, 0, 0);
    term_typ* c = pin_at(n, 5000, 0);
    wire_typ* wiring = wired ? b.wire(n, a, c, 1, 10, {{0, 0}, {5000, 0}}) : nullptr;
    wire_typ* guided = b.connection(n, a, c);
    guided->marks |= wire_marks::kGuideWire;
    guided->guide = add_guide(n, a, c);
    return guided_net{n, wiring, guided, guided->guide};
  };
  const guided_net wired = make("wired", true, false);
  const guided_net open = make("open", false, false);
  const guided_net power = make("power", false, true);
  for (const guided_net& g : {wired, open, power}) hide_guided_connections(g.net);
  EXPECT_EQ(wired.guided->state(), WIRE_HIDDEN);
  EXPECT_EQ(open.guided->state(), WIRE_HIDDEN);
  EXPECT_NE(wired.wiring->state(), WIRE_HIDDEN) << "routed wiring is never hidden";
  EXPECT_NE(power.guided->state(), WIRE_HIDDEN) << "a power net keeps its connections";
  refresh_all_net_connections();
  EXPECT_EQ(wired.guided->state(), WIRE_DELETED);
  EXPECT_EQ(wired.wiring->guide, wired.guide);
  EXPECT_TRUE(wired.wiring->marks & wire_marks::kGuideWire);
  EXPECT_EQ(open.guided->state(), WIRE_FRESH);
  EXPECT_EQ(open.guided->guide, open.guide);
}

TEST_F(breakup, ConnectionAtTerminalSkipsHiddenAndDeletedWires) {
  net_typ* n = b.net("n");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* c = pin_at(n, 5000, 0);
  term_typ* d = pin_at(n, 9000, 0);
  wire_typ* hidden = b.connection(n, a, c);
  wire_typ* deleted = b.connection(n, a, c);
  wire_typ* routed = b.wire(n, c, a, 1, 10, {{5000, 0}, {0, 0}});
  hidden->setType(WIRE_HIDDEN);
  deleted->setType(WIRE_DELETED);
  a->setLinksStale(true, false);
  EXPECT_EQ(find_conn_at_term(a, c), routed);
  routed->setType(WIRE_ATTEMPTED);
  EXPECT_EQ(find_conn_at_term(c, a), routed);
  EXPECT_EQ(find_conn_at_term(a, d), nullptr);
  EXPECT_EQ(find_conn_at_term(nullptr, a), nullptr);
}

// Pseudo pins folded back into their pins: where an open connection joins
// a via to the pin P it stood for, the via's other connections start at P
// again, and the via, left without routed wiring, goes with that
// connection.  Of two vias that stand for P and are joined, the second
// hands its connections to the first.
TEST_F(breakup, PseudoPinsCollapseIntoTheirPins) {
  enum { kOpenEscape, kRoutedEscape, kTwoPseudoPins, kPlainPins };
  struct row {
    const char* name;
    int kind;
    bool via_stays, second_via_stays;
    // The ends of the one open connection left (0 P, 1 Q, 2 the via).
    int from, to;
  };
  const row rows[] = {
      {"a via left with only open connections goes", kOpenEscape, false, false, 0, 1},
      {"a via joined to its pin by routed wiring alone keeps its connections", kRoutedEscape, true, false, 2, 1},
      {"the second of two vias for one pin hands over", kTwoPseudoPins, true, false, 2, 1},
      {"a connection between pins is only revived", kPlainPins, true, false, 0, 1},
  };
  int32_t y = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    y += 1000;
    net_typ* n = b.net(r.name);
    term_typ* p = pin_at(n, 0, y);
    term_typ* q = pin_at(n, 5000, y);
    term_typ* via = via_at(n, 100, y);
    term_typ* second = nullptr;
    switch (r.kind) {
      case kOpenEscape:
        via->setReal(p);
        b.connection(n, p, via);
        b.connection(n, via, q);
        break;
      case kRoutedEscape:
        via->setReal(p);
        b.wire(n, p, via, 1, 10, {{0, y}, {100, y}});
        b.connection(n, via, q);
        break;
      case kTwoPseudoPins:
        second = via_at(n, 200, y);
        via->setReal(p);
        second->setReal(p);
        b.wire(n, p, via, 1, 10, {{0, y}, {100, y}});
        b.connection(n, via, second);
        b.connection(n, second, q);
        break;
      case kPlainPins:
        b.wire(n, p, via, 1, 10, {{0, y}, {100, y}});
        b.wire(n, via, q, 2, 10, {{100, y}, {5000, y}});
        b.connection(n, p, q)->setType(WIRE_HIDDEN);
        break;
    }
    collapse_pseudo_pins(n);
    const std::vector<term_typ*> terms = terms_of(n);
    auto has = [&](const term_typ* t) { return std::find(terms.begin(), terms.end(), t) != terms.end(); };
    EXPECT_EQ(has(via), r.via_stays);
    if (second) EXPECT_EQ(has(second), r.second_via_stays);
    const std::vector<wire_typ*> open = open_connections(n);
    ASSERT_EQ(open.size(), 1u);
    const term_typ* ends[] = {p, q, via};
    EXPECT_EQ(open[0]->termFrom(), ends[r.from]);
    EXPECT_EQ(open[0]->termTo(), ends[r.to]);
    EXPECT_EQ(open[0]->state(), WIRE_FRESH);
  }
}

TEST_F(breakup, NetWithoutWeakJoinsIsNeverRegrouped) {
  net_typ* n = b.net("n");
  term_typ* m[3] = {pin_at(n, 0, 0), pin_at(n, 100, 0), pin_at(n, 200, 0)};
  pin_at(n, -30000, 0);
  pin_at(n, 100, 30000);
  pin_at(n, 30200, 0);
  for (int i = 0; i < 2; ++i)
    b.wire(n, m[i], m[i + 1], 1, 10, {{m[i]->x, 0}, {m[i + 1]->x, 0}})->setJoinType(JOIN_STRONG);
  n->collectCliques();
  breakup_net(n, 0, false);
  for (term_typ* t : m) EXPECT_EQ(ends_at(n, t) - (t == m[1] ? 2 : 1), 1);
}

// ---------------------------------------------------------------------------
// Large nets: the two methods

struct scatter {
  std::vector<std::pair<int32_t, int32_t>> points;
};

// Points on a coarse grid (so that many distances tie), some of them near
// enough for the radius search and some not.
scatter grid_points(int count, unsigned seed, int32_t step, int cells) {
  std::mt19937 random(seed);
  scatter s;
  for (int i = 0; i < count; ++i)
    s.points.emplace_back(static_cast<int32_t>(random() % cells) * step, static_cast<int32_t>(random() % cells) * step);
  return s;
}

TEST_F(breakup, NetsOfBothMethodsAreSpanningTreesNearTheMinimum) {
  // Sparse nets leave most of the joining to Prim's growth over islands;
  // dense ones to the radius search.
  for (int32_t side : {300000, 40000})
    for (int count : {499, 500, 501}) {
      SCOPED_TRACE(testing::Message() << count << " terminals in " << side);
      net_typ* n = b.net(("big" + std::to_string(count) + "_" + std::to_string(side)).c_str());
      std::mt19937 random(static_cast<unsigned>(count + side));
      for (int i = 0; i < count; ++i) pin_at(n, static_cast<int32_t>(random() % side), static_cast<int32_t>(random() % side));
      const int wires_before = big_net_wire_total;
      breakup_net(n, 0, false);
      const auto open = open_connections(n);
      EXPECT_EQ(static_cast<int>(live_wires(n).size()), count - 1);
      EXPECT_EQ(number_net_islands(n), 1);
      EXPECT_EQ(big_net_wire_total > wires_before, count >= kLargeNetTerms);
      const int64_t mst = mst_length(terms_of(n));
      const int64_t got = length_of(open);
      if (count < kLargeNetTerms) {
        EXPECT_EQ(got, mst);  // Prim's scan: a minimum spanning tree
      }
      // The radius passes join every terminal to its nearest other island,
      // which is no minimum tree: a few per cent more (at most a quarter).
      EXPECT_GE(got, mst);
      EXPECT_LE(got, mst + mst / 4);
    }
}

// The large-net method and the joining of what remains, as the slow way
// states them: every search scans all terminals; every pass searches again
// every terminal whose partner has joined its island; Prim's growth updates
// every outside terminal after each pick.  The point index, the skipped
// searches and the heap must give the same connections in the same order.
std::vector<std::pair<int, int>> slow_large_net(const std::vector<std::pair<int32_t, int32_t>>& p, int64_t r) {
  const int n = static_cast<int>(p.size());
  std::vector<int> island(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) island[static_cast<size_t>(i)] = i + 1;
  auto dist = [&](int a, int b) {
    return std::llabs(int64_t{p[static_cast<size_t>(a)].first} - p[static_cast<size_t>(b)].first) +
           std::llabs(int64_t{p[static_cast<size_t>(a)].second} - p[static_cast<size_t>(b)].second);
  };
  auto merge = [&](int a, int b) {
    const int from = std::max(island[static_cast<size_t>(a)], island[static_cast<size_t>(b)]);
    const int to = std::min(island[static_cast<size_t>(a)], island[static_cast<size_t>(b)]);
    for (int& v : island)
      if (v == from) v = to;
  };
  auto search = [&](int t, int excluded) {
    int best = -1;
    for (int q = 0; q < n; ++q) {
      if (q == excluded || island[static_cast<size_t>(q)] == island[static_cast<size_t>(t)] || dist(t, q) > r) continue;
      auto key = [&](int x) { return std::make_tuple(dist(t, x), p[static_cast<size_t>(x)].second, p[static_cast<size_t>(x)].first, x); };
      if (best < 0 || key(q) < key(best)) best = q;
    }
    return best;
  };
  std::vector<std::pair<int, int>> made;
  std::vector<int> partner(static_cast<size_t>(n), -1);
  for (int t = 0; t < n; ++t) partner[static_cast<size_t>(t)] = search(t, -1);
  for (;;) {
    bool joined = false;
    for (int t = 0; t < n; ++t) {
      const int q = partner[static_cast<size_t>(t)];
      if (q < 0 || island[static_cast<size_t>(q)] == island[static_cast<size_t>(t)]) continue;
      made.emplace_back(t, q);
      merge(t, q);
      joined = true;
    }
    if (!joined) break;
    for (int t = 0; t < n; ++t) {
      const int q = partner[static_cast<size_t>(t)];
      if (q < 0 || island[static_cast<size_t>(q)] != island[static_cast<size_t>(t)]) continue;
      if (const int found = search(t, q); found >= 0) partner[static_cast<size_t>(t)] = found;
    }
  }
  // Prim's growth from the island of the first terminal.
  std::vector<int> outside, anchor;
  std::vector<int64_t> d;
  for (int t = 0; t < n; ++t)
    if (island[static_cast<size_t>(t)] != island[0]) outside.push_back(t), anchor.push_back(0), d.push_back(dist(0, t));
  while (!outside.empty()) {
    size_t best = 0;
    for (size_t i = 1; i < outside.size(); ++i)
      if (d[i] < d[best]) best = i;
    const int s = outside[best];
    made.emplace_back(anchor[best], s);
    const int joined = island[static_cast<size_t>(s)];
    std::vector<int> keep_o, keep_a;
    std::vector<int64_t> keep_d;
    for (size_t i = 0; i < outside.size(); ++i) {
      const int o = outside[i];
      if (island[static_cast<size_t>(o)] == joined) continue;
      keep_o.push_back(o), keep_a.push_back(anchor[i]), keep_d.push_back(d[i]);
      if (dist(o, s) < keep_d.back()) keep_d.back() = dist(o, s), keep_a.back() = s;
    }
    for (int& v : island)
      if (v == joined) v = island[0];
    outside = keep_o, anchor = keep_a, d = keep_d;
  }
  return made;
}

TEST_F(breakup, LargeNetMethodMatchesTheSlowWayConnectionForConnection) {
  // The first zoning sizes the index from the design's components and so
  // moves the pseudo inch: have that done before the radius is fixed.
  zone_first_use();
  pseudo_inch = 10000;
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    // Steps of 3000 with r = 5000: neighbours one step away join in the
    // passes, and many candidates lie at one distance.
    const scatter s = grid_points(620, seed, 3000, seed == 3 ? 60 : 30);
    net_typ* n = b.net(("grid" + std::to_string(seed)).c_str());
    std::vector<term_typ*> terms;
    // The net's list holds the newest terminal first: add them backwards.
    for (auto it = s.points.rbegin(); it != s.points.rend(); ++it) terms.push_back(pin_at(n, it->first, it->second));
    std::reverse(terms.begin(), terms.end());
    ASSERT_EQ(terms_of(n), terms);
    breakup_net(n, 0, false);
    std::vector<std::pair<int, int>> got;
    std::map<term_typ*, int> index;
    for (size_t i = 0; i < terms.size(); ++i) index[terms[i]] = static_cast<int>(i);
    for (auto [from, to] : made_in_order(n)) got.emplace_back(index.at(from), index.at(to));
    const auto want = slow_large_net(s.points, pseudo_inch / 2);
    EXPECT_EQ(got.size(), terms.size() - 1);
    EXPECT_EQ(got, want);
  }
}

TEST(PointIndex, NearestAgreesWithAScanUnderTiesRemovalsAndExclusion) {
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    const int n = 1 + static_cast<int>(random() % 300);
    std::vector<point_index::point> pts;
    for (int i = 0; i < n; ++i) {
      const auto x = static_cast<int32_t>(random() % 20), y = static_cast<int32_t>(random() % 20);
      pts.push_back({x, y, y, x, i});
    }
    point_index index;
    index.build(pts);
    std::vector<bool> present(static_cast<size_t>(n), true);
    for (int q = 0; q < 200; ++q) {
      const int id = static_cast<int>(random() % n);
      if (random() % 3 == 0) {
        present[static_cast<size_t>(id)] = !present[static_cast<size_t>(id)];
        present[static_cast<size_t>(id)] ? index.insert(id) : index.remove(id);
      }
      const auto x = static_cast<int32_t>(random() % 24) - 2, y = static_cast<int32_t>(random() % 24) - 2;
      const int64_t limit = random() % 2 ? INT64_MAX : static_cast<int64_t>(random() % 10);
      const int excluded = random() % 2 ? -1 : static_cast<int>(random() % n);
      int want = -1;
      auto key = [&](int i) {
        const auto& p = pts[static_cast<size_t>(i)];
        return std::make_tuple(std::llabs(int64_t{p.x} - x) + std::llabs(int64_t{p.y} - y), p.tie1, p.tie2, p.id);
      };
      for (int i = 0; i < n; ++i) {
        if (!present[static_cast<size_t>(i)] || i == excluded || std::get<0>(key(i)) > limit) continue;
        if (want < 0 || key(i) < key(want)) want = i;
      }
      int64_t d = -1;
      EXPECT_EQ(index.nearest(x, y, limit, excluded, &d), want);
      if (want >= 0) {
        EXPECT_EQ(d, std::get<0>(key(want)));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The rebuild of all nets and the continuity check

TEST_F(breakup, MismatchedWiresAreCountedRemovedAndReportedOnlyWhenThereAreAny) {
  net_typ* n = b.net("n");
  net_typ* other = b.net("other");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* c = pin_at(n, 5000, 0);
  term_typ* foreign = pin_at(other, 9000, 0);
  pin_at(other, 9000, 9000);
  {
    output_capture cap;
    build_signal_connections();
    EXPECT_EQ(cap.out() + cap.err(), "# Signal Connections Created 2\n");
  }
  wire_typ* bad = b.wire(n, c, foreign, 1, 10, {{5000, 0}, {9000, 0}});
  ASSERT_NE(bad, nullptr);
  output_capture cap;
  build_signal_connections();
  EXPECT_EQ(cap.err(), "# <<ERROR:>> Wire mismatch pin's net. 1 wires removed.\n");
  EXPECT_EQ(cap.out(), "# Signal Connections Created 2\n");
  for (wire_typ* w : live_wires(n)) EXPECT_NE(w->termTo(), foreign);
  EXPECT_EQ(open_connections(n).size(), 1u);
  (void)a;
}

// The step before a check joins again only the nets that ask for it, and
// takes their mark away.
TEST_F(breakup, ConnectingWiringRebuildsOnlyTheMarkedNets) {
  net_typ* marked = b.net("marked");
  net_typ* other = b.net("other");
  for (net_typ* n : {marked, other}) {
    pin_at(n, 0, n == marked ? 0 : 9000);
    pin_at(n, 5000, n == marked ? 0 : 9000);
    breakup_net(n, 0, false);
    // A pin that arrives after the breakup waits for the next one.
    pin_at(n, 5000, n == marked ? 4000 : 13000);
  }
  marked->flags2 |= net_flags::kConnectWiring;
  output_capture cap;
  connect_nets_wiring();
  EXPECT_EQ(open_connections(marked).size(), 2u);
  EXPECT_EQ(number_net_islands(marked), 1);
  EXPECT_FALSE(marked->flags2 & net_flags::kConnectWiring);
  EXPECT_EQ(open_connections(other).size(), 1u) << "an unmarked net keeps its connections";
  connect_nets_wiring();
  EXPECT_EQ(open_connections(other).size(), 1u);
}

TEST_F(breakup, RedundantLoopSuspendsTheNetOnceUnlessLoopsAreAllowed) {
  for (int allow : {0, 2}) {
    SCOPED_TRACE(allow);
    net_typ* n = b.net(("loop" + std::to_string(allow)).c_str());
    term_typ* p = pin_at(n, 0, 0);
    term_typ* q = pin_at(n, 4000, 0);
    term_typ* r = pin_at(n, 0, 4000);
    b.wire(n, p, q, 1, 10, {{0, 0}, {4000, 0}});
    b.wire(n, q, r, 1, 10, {{4000, 0}, {0, 4000}});
    b.wire(n, r, p, 1, 10, {{0, 4000}, {0, 0}});
    if (allow) {
      n->own_rule = clone_rule(nullptr);
      n->own_rule->redundant_wiring = 2;
    }
    EXPECT_EQ(check_net_continuity(n), allow ? 0 : 1);
    EXPECT_EQ((n->flags & net_flags::kSuspended) != 0, !allow);
    int redundant = 0;
    for (wire_typ* w : live_wires(n)) redundant += (w->kind & wire_flags::kRedundant) != 0;
    EXPECT_EQ(redundant, 1);
    EXPECT_EQ(live_wires(n).size(), 3u);  // marked and out of its guides, not deleted
  }
}

TEST_F(breakup, LoopThroughAShieldLoopWireIsNotRedundant) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 4000, 0);
  term_typ* r = pin_at(n, 0, 4000);
  // Whichever wire closes the loop, it is a shield loop.
  b.wire(n, r, p, 1, 10, {{0, 4000}, {0, 0}})->setShieldKind(ShieldLoop);
  b.wire(n, p, q, 1, 10, {{0, 0}, {4000, 0}})->setShieldKind(ShieldLoop);
  b.wire(n, q, r, 1, 10, {{4000, 0}, {0, 4000}})->setShieldKind(ShieldLoop);
  EXPECT_EQ(check_net_continuity(n), 0);
  EXPECT_FALSE(n->flags & net_flags::kSuspended);
}

TEST_F(breakup, JoinTypeListingShowsOnlyJoinedWires) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 4000, 0);
  term_typ* r = pin_at(n, 8000, 0);
  b.connection(n, p, q)->setJoinType(JOIN_WEAK);
  b.connection(n, q, r);
  output_capture cap;
  print_join_types();
  EXPECT_EQ(cap.out(),
            "\n\n### wire join type: 1: MUST_JOIN, 2: STRONG, 3: WEAK\n\n## Net n:\n#  wire(type 3)  :  U1-1 and U2-1\n#\n");
}

TEST_F(breakup, UnroutableConnectionsEndAtAvoidedTerminals) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 4000, 0);
  term_typ* r = pin_at(n, 8000, 0);
  wire_typ* to_avoided = b.connection(n, p, q);
  wire_typ* plain = b.connection(n, q, r);
  p->ttype |= term_type::kFix;
  mark_unroutable_wires(n);
  EXPECT_TRUE(to_avoided->fixed());
  EXPECT_FALSE(plain->fixed());
  n->flags |= net_flags::kFixed;
  mark_unroutable_wires(n);
  EXPECT_TRUE(plain->fixed());
}

}  // namespace

// ---------------------------------------------------------------------------
// Relinking a net's connections onto the terminals that stand for its pins

// A via at the centre of an SMD pad, tied to it by a zero-length wire, hands
// its connections to the pad: the router then starts from the pad.  A via
// beside the pad, or at the centre of a through-hole pin, keeps them, and a
// connection between the via and its own pad stays as it is rather than
// join the pad to itself.
TEST_F(breakup, ViaAtTheCentreOfAnSmdPadHandsItsConnectionsToThePad) {
  struct relink_case {
    const char* name;
    bool smd;              // the pad is an SMD pad, else a through-hole pin
    int32_t via_offset;    // of the via from the pad's point
    bool pad_connection;   // an unrouted connection joins the via to its pad too
    bool moved;            // the via's connection to the far pin starts at the pad afterwards
  };
  const relink_case cases[] = {
      {"smd pad, via at its centre", true, 0, false, true},
      {"smd pad, via and pad joined twice", true, 0, true, true},
      {"smd pad, via beside its centre", true, 4, false, false},
      {"through-hole pin, via at its centre", false, 0, false, false},
  };
  for (const relink_case& c : cases) {
    net_typ* n = b.net(c.name);
    term_typ* pad = c.smd ? smd_at(n, 0, 0) : pin_at(n, 0, 0);
    term_typ* v = via_at(n, c.via_offset, 0);
    term_typ* far = pin_at(n, 7000, 0);
    wire_typ* tie = b.wire(n, pad, v, 1, 10, {{0, 0}, {c.via_offset, 0}});
    wire_typ* open = b.connection(n, v, far);
    wire_typ* twice = c.pad_connection ? b.connection(n, pad, v) : nullptr;
    bus_link_net_terms(n);
    EXPECT_TRUE(w_ends(tie, pad, v)) << c.name;
    ASSERT_NE(open->state(), WIRE_DELETED) << c.name;
    EXPECT_TRUE(w_ends(open, c.moved ? pad : v, far)) << c.name;
    if (twice) {
      EXPECT_NE(twice->state(), WIRE_DELETED) << c.name;
      EXPECT_TRUE(w_ends(twice, pad, v)) << c.name;
    }
    for (const wire_typ* w : open_connections(n))
      EXPECT_NE(w->termFrom(), w->termTo()) << c.name << ": a connection joins a terminal to itself";
    EXPECT_EQ(find_via_in_pad(pad), c.moved ? v : nullptr) << c.name;
  }
}

// Only open connections move; routed and fixed wires stay and are counted,
// and a terminal hands its connections on once per relink.
TEST_F(breakup, MovingConnectionsLeavesRoutedAndFixedWiresAndCountsThem) {
  net_typ* n = b.net("n");
  term_typ* v = via_at(n, 0, 0);
  term_typ* pad = smd_at(n, 0, 0);
  term_typ* c = pin_at(n, 7000, 0);
  term_typ* d = pin_at(n, 0, 7000);
  term_typ* e = pin_at(n, -7000, 0);
  wire_typ* routed = b.wire(n, v, c, 1, 10, {{0, 0}, {7000, 0}});
  wire_typ* fixed = b.connection(n, d, v);
  fixed->setProtectedMark(true);
  wire_typ* open_from = b.connection(n, v, e);
  wire_typ* open_to = b.connection(n, c, v);
  EXPECT_EQ(move_guide_old_new(v, pad), 2);
  EXPECT_TRUE(w_ends(routed, v, c));
  EXPECT_TRUE(w_ends(fixed, d, v));
  EXPECT_EQ(open_from->termFrom(), pad);
  EXPECT_EQ(open_from->termTo(), e);
  EXPECT_EQ(open_to->termFrom(), c);
  EXPECT_EQ(open_to->termTo(), pad);
  // The pad's new connections are in its links: the lookup finds them.
  EXPECT_EQ(find_conn_at_term(pad, e), open_from);
  // Handled already: nothing more moves from the via until the next relink.
  wire_typ* later = b.connection(n, v, e);
  EXPECT_EQ(move_guide_old_new(v, pad), 0);
  EXPECT_TRUE(w_ends(later, v, e));
  EXPECT_EQ(move_guide_old_new(pad, pad), 0);
}

// A pin whose escape wiring ends at a via hands its open connections to the
// via, which then stands for the pin: the router starts from the end of the
// escape.  A via that wires the pin on to more of its net does not take them
// (not even a surface pad's near one), nor does a via beyond two pseudo
// inches or one on layers closed to routing.  (Pseudo inch 10,000.)
TEST_F(breakup, PinHandsItsConnectionsToTheViaEndingItsEscape) {
  struct escape_case {
    const char* name;
    bool smd;             // the pin is a surface pad, else a through-hole pin
    int32_t via_x;        // of the via, from the pin at the origin
    bool joins_on;        // routed wiring goes on from the via to another pin
    bool closed_layers;   // the via lies on layers 3-4, both closed to routing
    bool moved;           // the open connection starts at the via afterwards
    bool stands_for_pin;  // the via carries the pseudo-pin flag, the escape its mark
  };
  const escape_case cases[] = {
      {"surface pad, escape ends at a via", true, 3000, false, false, true, true},
      {"through-hole pin, escape ends at a via", false, 3000, false, false, true, true},
      {"surface pad, near via joins the escape on", true, 3000, true, false, false, false},
      {"through-hole pin, via joins the escape on", false, 3000, true, false, false, false},
      {"surface pad, via joining on a pseudo inch away", true, 15000, true, false, false, false},
      {"surface pad, via beyond two pseudo inches", true, 25000, false, false, false, false},
      {"surface pad, via on layers closed to routing", true, 3000, false, true, false, false},
  };
  for (const escape_case& c : cases) {
    net_typ* n = b.net(c.name);
    term_typ* pin = c.smd ? smd_at(n, 0, 0) : pin_at(n, 0, 0);
    term_typ* v = via_at(n, c.via_x, 0);
    if (c.closed_layers) {
      v->zlo = 3;
      layer_route(3).routing = layer_route(4).routing = false;
    }
    term_typ* far = pin_at(n, 0, 90000);
    wire_typ* escape = b.wire(n, pin, v, 1, 10, {{0, 0}, {c.via_x, 0}});
    if (c.joins_on) b.wire(n, v, pin_at(n, c.via_x, 9000), 2, 10, {{c.via_x, 0}, {c.via_x, 9000}});
    wire_typ* open = b.connection(n, pin, far);
    bus_link_net_terms(n);
    layer_route(3).routing = layer_route(4).routing = true;
    ASSERT_NE(open->state(), WIRE_DELETED) << c.name;
    EXPECT_TRUE(w_ends(open, c.moved ? v : pin, far)) << c.name;
    EXPECT_TRUE(w_ends(escape, pin, v)) << c.name;
    EXPECT_EQ((v->ttype & term_type::kReal) != 0, c.stands_for_pin) << c.name;
    EXPECT_EQ((escape->path_marks & kPseudoPathMark) != 0, c.stands_for_pin) << c.name;
    if (c.moved) {
      EXPECT_EQ(v->real(), pin) << c.name;
    }
    for (const wire_typ* w : open_connections(n))
      EXPECT_NE(w->termFrom(), w->termTo()) << c.name << ": a connection joins a terminal to itself";
  }
}

// A via that can no longer carry wiring (every shape of it left out of the
// zones) gives the connections it took back to the pin its escape starts
// from, and no pin's walk stands on it again.
TEST_F(breakup, UnusableEscapeViaGivesItsConnectionsBackToThePin) {
  net_typ* n = b.net("n");
  term_typ* pin = pin_at(n, 0, 0);
  term_typ* v = via_at(n, 3000, 0);
  wire_typ* escape = b.wire(n, pin, v, 1, 10, {{0, 0}, {3000, 0}});
  term_typ* far = pin_at(n, 0, 90000);
  wire_typ* open = b.connection(n, pin, far);
  bus_link_net_terms(n);
  ASSERT_TRUE(w_ends(open, v, far));
  ASSERT_NE(escape->path_marks & kPseudoPathMark, 0);
  for (shape_typ* s = v->shape; s; s = s->next) s->setPolygonBit(shape_polygon::kExcludeFromZone, true);
  bus_link_net_terms(n);
  EXPECT_TRUE(w_ends(open, pin, far));
}

// The unusable mark: a terminal none of whose shapes may carry wiring (all
// left out of the zones, or none at all) is marked on every net; one usable
// shape keeps a terminal clear, and marking never takes a mark off, so a
// relink keeps a via whose copper came back off the pin's escape until the
// routing view is rebuilt.
TEST_F(breakup, TerminalsWithoutUsableCopperAreMarkedOnEveryNet) {
  enum copper { kAll, kOneExcluded, kAllExcluded, kNone };
  struct mark_case {
    const char* name;
    copper shapes;
    bool marked;
  };
  const mark_case cases[] = {
      {"every shape usable", kAll, false},
      {"one of two shapes left out of the zones", kOneExcluded, false},
      {"every shape left out of the zones", kAllExcluded, true},
      {"no shape at all", kNone, true},
  };
  std::vector<std::pair<term_typ*, const mark_case*>> vias;
  term_typ* bare = nullptr;
  shape_typ* bare_shapes = nullptr;  // given back before the board goes
  padstack_typ* two_shapes = b.padstack("via_two_shapes", 10, {{1, 1}, {2, 2}});
  for (const mark_case& c : cases) {
    net_typ* n = b.net(c.name);
    term_typ* v = b.via(n, 3000, 0, two_shapes);
    ASSERT_NE(v->shape, nullptr) << c.name;
    ASSERT_NE(v->shape->next, nullptr) << c.name << ": the via has a shape on each of its layers";
    if (c.shapes == kOneExcluded) v->shape->setExcludeFromZone(true);
    if (c.shapes == kAllExcluded)
      for (shape_typ* s = v->shape; s; s = s->next) s->setExcludeFromZone(true);
    if (c.shapes == kNone) {
      bare = v;
      bare_shapes = std::exchange(v->shape, nullptr);
    }
    vias.emplace_back(v, &c);
  }
  mark_unusable_terminals_all();
  for (const auto& [v, c] : vias) EXPECT_EQ(v->unusable(), c->marked) << c->name;
  // Usable copper again: the mark stands until the view is rebuilt.
  for (const auto& [v, c] : vias)
    if (c->shapes == kAllExcluded)
      for (shape_typ* s = v->shape; s; s = s->next) s->setExcludeFromZone(false);
  mark_unusable_terminals_all();
  for (const auto& [v, c] : vias) EXPECT_EQ(v->unusable(), c->marked) << c->name << ", marked again";
  bare->shape = bare_shapes;
}

// The walk runs on through a chain of vias to the last one; the open
// connections of the vias passed on the way start there too.
TEST_F(breakup, EscapeThroughAChainOfViasEndsAtTheLastVia) {
  net_typ* n = b.net("n");
  term_typ* pin = pin_at(n, 0, 0);
  term_typ* v1 = via_at(n, 2000, 0);
  term_typ* v2 = via_at(n, 4000, 0);
  b.wire(n, pin, v1, 1, 10, {{0, 0}, {2000, 0}});
  b.wire(n, v1, v2, 2, 10, {{2000, 0}, {4000, 0}});
  term_typ* far = pin_at(n, 0, 90000);
  term_typ* other = pin_at(n, 90000, 0);
  wire_typ* from_pin = b.connection(n, pin, far);
  wire_typ* from_v1 = b.connection(n, other, v1);
  bus_link_net_terms(n);
  EXPECT_TRUE(w_ends(from_pin, v2, far));
  EXPECT_TRUE(w_ends(from_v1, other, v2));
  EXPECT_EQ(v2->real(), pin);
  EXPECT_NE(v2->ttype & term_type::kReal, 0);
  // Relinking again changes nothing: the via keeps standing for its pin.
  bus_link_net_terms(n);
  EXPECT_TRUE(w_ends(from_pin, v2, far));
  EXPECT_TRUE(w_ends(from_v1, other, v2));
}

// A net set up again by a command starts with every connection fresh; a
// hidden connection beside connections the router attempted is no longer
// taken as part of its guide's path.
TEST_F(breakup, ResettingConnectionStatesFreshensAllAndDropsHiddenOnesFromGuidePaths) {
  for (const bool attempted : {false, true}) {
    net_typ* n = b.net(attempted ? "attempted" : "untried");
    term_typ* a = pin_at(n, 0, 0);
    term_typ* c = pin_at(n, 5000, 0);
    term_typ* d = pin_at(n, 9000, 0);
    wire_typ* hidden = b.connection(n, a, c);
    wire_typ* other = b.connection(n, c, d);
    wire_typ* gone = b.connection(n, a, d);
    guide_typ* g = add_guide(n, a, c);
    push_link(&g->path, hidden);
    for (wire_typ* w : {hidden, other, gone}) w->setType(WIRE_FRESH);
    hidden->setType(WIRE_HIDDEN);
    gone->setType(WIRE_DELETED);
    if (attempted) other->setType(WIRE_ATTEMPTED);
    reset_net_connection_states(n);
    EXPECT_EQ(hidden->state(), WIRE_FRESH) << attempted;
    EXPECT_EQ(other->state(), WIRE_FRESH) << attempted;
    EXPECT_EQ(gone->state(), WIRE_DELETED) << attempted;
    EXPECT_EQ(g->path != nullptr, !attempted) << attempted;
  }
}
