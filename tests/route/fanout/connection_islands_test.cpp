/*
 * Checks how bridge_power_pins numbers the terminals on either side of an open connection, and how
 * merge_terminal_stacks picks one terminal to stand for a weak stack. Each test builds a net from
 * point terminals, adds an open connection, makes the call, then reads the return value, the
 * terminals, the connection or the printed text. Settings such as the phase and the fanout run
 * reach the calls through the global route_attempt, so they are set first.
 */
#include "route/fanout/connection_islands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/cliques.h"
#include "runtime/controls.h"
#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/term_route_marks.h"
#include "database/wire.h"
#include "database/routing/router_state.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// A net of point terminals 0..n-1 along x; wiring is a routed one-segment
// wire, open connections are unrouted.
struct island_case {
  const char* name;
  bool power;
  int terms;
  std::vector<std::pair<int, int>> wiring;
  std::vector<int> power_sources;  // power nets: terminals on the power structure
  bool planes;                     // power nets: a terminal reaches a plane
  bool fanout;
  // Indices of the connection's two ends; equal for a self connection.
  int from, to;
  int result;
  // The expected subnet of each terminal in index order, so it holds `terms` entries; -1 is a
  // terminal that got no number. With wiring 0-1 and a connection from 0 to 3, the source side
  // gives 1, 1, the unwired terminal 2 keeps -1 and the target gets 2.
  std::vector<int> islands;
  // Whether the call turns the connection round, so that termFrom() becomes the terminal given as
  // `to`.
  bool exchanged;
};

class connection_islands : public testing::Test {
 protected:
  void SetUp() override {
    // This state outlives the fixture; clearing it before and after keeps one test's phase or
    // fanout_run out of the next.
    route_attempt = route_attempt_state{};
    net = b.net("N");
  }
  void TearDown() override { route_attempt = route_attempt_state{}; }

  term_typ* term(int i) {
    // Fills every index up to i, so terminal i stands at x = i * 1000 whatever order they are
    // asked for in.
    while (static_cast<int>(terms.size()) <= i)
      terms.push_back(design_builder::point(net, PIN, static_cast<int32_t>(terms.size()) * 1000, 0));
    return terms[i];
  }
  wire_typ* wiring(int a, int c) {
    return b.wire(net, term(a), term(c), 1, 10, {{term(a)->x, 0}, {term(c)->x, 0}});
  }

  design_builder b{2};
  net_typ* net = nullptr;
  std::vector<term_typ*> terms;
};

TEST_F(connection_islands, IslandNumbersOfSmallNets) {
  // On a power net with planes, 1 goes to what is joined to the structure. In the first such row
  // terminal 0 is on it and the wire carries that to 1, the `from` end, so the ends are exchanged
  // and routing starts at 2.
  const std::vector<island_case> cases = {
      {"signal: wired source side, open target", false, 4, {{0, 1}}, {}, false, false, 0, 3, 0, {1, 1, -1, 2}, false},
      {"signal: target side wired too", false, 4, {{0, 1}, {2, 3}}, {}, false, false, 0, 3, 0, {1, 1, 2, 2}, false},
      {"signal: wiring through a branch", false, 5, {{0, 1}, {1, 2}, {1, 3}}, {}, false, false, 3, 4, 0,
       {1, 1, 1, 1, 2}, false},
      {"power: from on the structure, to not", true, 3, {{0, 1}}, {0}, true, false, 1, 2, 0, {1, 1, 2}, true},
      {"power: to on the structure", true, 3, {}, {2}, true, false, 0, 2, 0, {2, -1, 1}, false},
      {"power: both ends joined to the structure", true, 3, {}, {0, 2}, true, false, 0, 2, 1, {1, -1, 1}, false},
      {"power: neither end joined", true, 3, {}, {1}, true, false, 0, 2, 1, {-1, 1, -1}, false},
      {"power: neither end joined, fanout run", true, 3, {}, {1}, true, true, 0, 2, 0, {2, 1, 1}, false},
      {"power: self connection already on the structure", true, 2, {}, {0}, true, false, 0, 0, 2, {1, -1}, false},
      {"power: self connection off the structure", true, 2, {}, {1}, true, false, 0, 0, 0, {2, 1}, false},
      {"power without planes: open connection", true, 3, {}, {}, false, false, 0, 2, 0, {2, -1, 1}, false},
      {"power without planes: ends already wired", true, 3, {{0, 1}, {1, 2}}, {}, false, false, 0, 2, 1, {2, 2, 2},
       false},
      {"power without planes: self loop over everything", true, 2, {{0, 1}}, {}, false, false, 0, 0, 2, {2, 2},
       false},
  };
  for (const island_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The net and terminal pointers belong to the previous row's board, so all three are renewed
    // together; a stale list would make term() hand out old terminals.
    b.clear();
    terms.clear();
    net = b.net("N");
    if (c.power) net->flags |= net_flags::kPowerNet;
    // Made up front so that terminals without wiring exist and are compared too.
    for (int i = 0; i < c.terms; ++i) term(i);
    for (auto [a, z] : c.wiring) wiring(a, z);
    for (int i : c.power_sources) term(i)->contact |= power_contact::kPlaneConnected;
    if (c.planes) set_term_route_bit(term(c.power_sources.empty() ? 0 : c.power_sources[0]), term_route_bits::kPlaneConnection, true);
    route_attempt.fanout_run = c.fanout;
    wire_typ* conn = b.connection(net, term(c.from), term(c.to));
    EXPECT_EQ(bridge_power_pins(conn, nullptr), c.result);
    std::vector<int> islands;
    for (int i = 0; i < c.terms; ++i) islands.push_back(term(i)->subnet);
    EXPECT_EQ(islands, c.islands);
    EXPECT_EQ(conn->termFrom(), c.exchanged ? term(c.to) : term(c.from));
  }
}

TEST_F(connection_islands, RedundantConnectionsAreReportedAtMostFiveTimesARun) {
  // Every attempt meets the source side again from the target over the
  // wiring: a redundant connection, still routed.
  wiring(0, 1);
  wire_typ* conn = b.connection(net, term(0), term(1));
  output_capture cap;
  // Eight attempts overshoot the limit of five: the message stops, the result does not change.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bridge_power_pins(conn, nullptr), BRIDGE_ROUTE);
  const std::string out = cap.out() + cap.err();
  size_t count = 0;
  for (size_t at = out.find("Net N redundant connection."); at != std::string::npos;
       at = out.find("Net N redundant connection.", at + 1))
    ++count;
  EXPECT_EQ(count, 5u);
}

TEST_F(connection_islands, FloodOverALongChainNeedsNoDeepStack) {
  // A flood that called itself once per terminal would go 12000 calls deep here.
  constexpr int kChain = 12000;
  for (int i = 1; i < kChain; ++i) wiring(i - 1, i);
  term(kChain);  // not wired: the target
  wire_typ* conn = b.connection(net, term(0), term(kChain));
  EXPECT_EQ(bridge_power_pins(conn, nullptr), BRIDGE_ROUTE);
  // Counted, so that a failure prints one line and not thousands.
  int in_source = 0;
  for (int i = 0; i < kChain; ++i) in_source += term(i)->subnet == kSourceIsland;
  EXPECT_EQ(in_source, kChain);
  EXPECT_EQ(term(kChain)->subnet, kConnectedIsland);
}

TEST_F(connection_islands, StackedTerminalsRouteFromOneRepresentative) {
  // P and Q form a weak stack; two open connections leave it in phase 1,
  // with "adaptive_bias_cost" unset.
  term_typ* p = term(0);
  term_typ* q = term(1);
  b.connection(net, p, q)->setJoinType(JOIN_WEAK);
  wire_typ* first = b.connection(net, p, term(2));
  b.connection(net, q, term(3));
  net->collectCliques();
  // The merge below is meant to meet a weak stack, so the test stops here if the join was not
  // recorded.
  ASSERT_TRUE(net->flags2 & net_flags::kWeakJoins);
  set_ctrl_value("adaptive_bias_cost", -1);
  route_attempt.phase = 1;
  merge_terminal_stacks(first);
  term_typ* rep = first->termFrom();
  // Either terminal may be chosen; what is fixed is that the chosen one is marked 0 and the other
  // 50.
  ASSERT_TRUE(rep == p || rep == q);
  EXPECT_EQ(rep->markValue(), 0);
  EXPECT_EQ((rep == p ? q : p)->markValue(), 50);
  EXPECT_EQ(first->termTo(), term(2));
}

}  // namespace
