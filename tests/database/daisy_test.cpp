// Daisy chains (simple, balanced, mid-driven), their uncrossing, and the
// component order with the order commands.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "breakup_fixture.h"
#include "database/comp_order.h"
#include "database/daisy.h"
#include "database/guide.h"
#include "database/links.h"
#include "geometry/point_lists.h"
#include "database/rules.h"
#include "shell/command_step.h"
#include "shell/command_table.h"
#include "support/capture.h"
#include "support/command_line.h"

namespace {

// Builds nets of pins with chosen roles, orders them as daisy chains and checks the resulting
// connections by walking and counting them. The static helpers read only the live connections of a
// net, so they must run after the ordering call. Later tests reach the same ordering through
// component lists and through the order command, whose fixture derives from this one. Ordering can
// leave three kinds of state behind, namely the net's flags, its own rule and the design's default
// rule, and the tests check each of them.
struct daisy : breakup_board {
  // An order given for all nets changes the design's default rule, which outlives the board.
  // Resetting it keeps one test's order from deciding how the next test's nets are built.
  ~daisy() override { design_default_rule() = rule_typ(); }

  term_typ* role_pin(net_typ* n, int32_t x, int32_t y, uint8_t role) {
    term_typ* t = pin_at(n, x, y);
    t->pin_type = role;
    return t;
  }
  // Pairs of connections that cross (touching ends of one chain do not
  // count); with same_role, only pairs whose four ends share a role.
  static int crossings(const net_typ* n, bool same_role_only = false) {
    const auto w = live_wires(n);
    int count = 0;
    // Starting j after i counts each pair once and never compares a connection with itself.
    for (size_t i = 0; i < w.size(); ++i)
      for (size_t j = i + 1; j < w.size(); ++j) {
        const term_typ* a = w[i]->termFrom();
        const term_typ* b = w[i]->termTo();
        const term_typ* c = w[j]->termFrom();
        const term_typ* d = w[j]->termTo();
        // Two connections that meet at a pin touch there by design, so they are passed over before
        // the geometric test.
        if (a == c || a == d || b == c || b == d) continue;
        if (same_role_only && !(a->pin_type == b->pin_type && b->pin_type == c->pin_type && c->pin_type == d->pin_type))
          continue;
        count += segments_cross(a->x, a->y, b->x, b->y, c->x, c->y, d->x, d->y, nullptr, nullptr) != 0;
      }
    return count;
  }
  // The roles along the chain from one end: sources, loads and terminators
  // each in one stretch.
  static std::string roles_along(const net_typ* n) {
    // The walk starts at a pin with a single connection. The first such pin is taken, but a later
    // one that is a source replaces it, so a chain with a source at one end reads from S towards
    // T. If no pin has exactly one connection, the result is empty.
    const term_typ* at = nullptr;
    for (const term_typ* t : terms_of(n))
      if (ends_at(n, t) == 1 && (!at || t->pin_type == kSourceRole)) at = t;
    std::string out;
    const wire_typ* came = nullptr;
    while (at) {
      out += at->pin_type == kSourceRole ? 'S' : at->pin_type == kTermRole ? 'T' : 'L';
      const wire_typ* next = nullptr;
      for (const wire_typ* w : live_wires(n))
        if (w != came && (w->termFrom() == at || w->termTo() == at)) next = w;
      if (!next) break;
      at = next->termFrom() == at ? next->termTo() : next->termFrom();
      came = next;
    }
    return out;
  }
  static constexpr uint8_t kSourceRole = term_pin_type::kSource, kTermRole = term_pin_type::kTerminator;
  // A result of at most 2 means no pin branches, which a chain requires. A net without pins gives
  // 0.
  static int most_ends(const net_typ* n) {
    int most = 0;
    for (const term_typ* t : terms_of(n)) most = std::max(most, ends_at(n, t));
    return most;
  }
};

constexpr uint8_t kSource = term_pin_type::kSource, kLoad = term_pin_type::kLoad, kTerm = term_pin_type::kTerminator;

// One source and one terminator: the chain does not cross itself.  With
// more, the groups stay in order, which may leave a crossing between them,
// but none within a group.
TEST_F(daisy, SimpleChainsEndEveryPinAtMostTwiceAndDoNotCross) {
  // The fixed seed makes a failing round come up again on the next run, and the trace names the
  // round.
  std::mt19937 random(5);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    net_typ* n = b.net(("d" + std::to_string(round)).c_str());
    const int sources = 1 + static_cast<int>(random() % 2), terminators = 1 + static_cast<int>(random() % 2);
    const int loads = 2 + static_cast<int>(random() % 10);
    auto place = [&](uint8_t role) {
      role_pin(n, static_cast<int32_t>(random() % 50000), static_cast<int32_t>(random() % 50000), role);
    };
    for (int i = 0; i < sources; ++i) place(kSource);
    for (int i = 0; i < loads; ++i) place(kLoad);
    for (int i = 0; i < terminators; ++i) place(kTerm);
    ASSERT_TRUE(set_net_daisy(n, true, DAISY_SIMPLE, false));
    // A chain of k pins has k - 1 connections. With 1 source, 5 loads and 2 terminators that is 7.
    EXPECT_EQ(static_cast<int>(live_wires(n).size()), sources + loads + terminators - 1);
    const std::string roles = roles_along(n);
    EXPECT_EQ(roles, std::string(static_cast<size_t>(sources), 'S') + std::string(static_cast<size_t>(loads), 'L') +
                         std::string(static_cast<size_t>(terminators), 'T'));
    EXPECT_EQ(number_net_islands(n), 1);
    EXPECT_LE(most_ends(n), 2);
    // With one source and one terminator the sum is 2, so crossings of all pairs are counted. From
    // 3 on, only pairs within one role are.
    EXPECT_EQ(crossings(n, sources + terminators > 2), 0);
    // Comparing under the whole mask also proves that no bit of another order is set beside the
    // simple daisy's.
    EXPECT_EQ(n->flags & breakup_flags::kBuiltOrderMask, breakup_flags::kDaisyBuilt);
  }
}

// A link between pads that share no layer costs a pseudo inch: the bottom
// pad, nearest of all to the middle top pad, ends the chain instead.
TEST_F(daisy, ChainJoinsDisjointLayersLast) {
  net_typ* n = b.net("n");
  // The bottom pad lies 3000 from both the middle and the right pad. Placing it between them would
  // give the shorter path, 8000 + 3000 + 3000, but needs two links between disjoint layers. Ending
  // the chain with it gives 8000 + 6000 + 3000 and needs only one.
  term_typ* bottom = pad_at(n, 4, 4, 3000, 0);
  term_typ* middle = pad_at(n, 1, 1, 0, 0);
  term_typ* right = pad_at(n, 1, 1, 6000, 0);
  term_typ* left = pad_at(n, 1, 1, -8000, 0);
  ASSERT_TRUE(set_net_daisy(n, true, DAISY_SIMPLE, false));
  EXPECT_EQ(ends_at(n, bottom), 1);
  EXPECT_EQ(ends_at(n, middle), 2);
  EXPECT_EQ(ends_at(n, right), 2);
  EXPECT_EQ(ends_at(n, left), 1);
  for (const wire_typ* w : live_wires(n)) {
    if (w->termFrom() == bottom || w->termTo() == bottom) {
      EXPECT_EQ(w->otherEnd(bottom), right);
    }
  }
}

TEST_F(daisy, SameOrderOnOneIslandKeepsTheChain) {
  net_typ* n = b.net("n");
  role_pin(n, 0, 0, kSource);
  role_pin(n, 10000, 0, kLoad);
  role_pin(n, 20000, 0, kTerm);
  set_net_daisy(n, true, DAISY_SIMPLE, false);
  auto before = live_wires(n);
  // With the flag cleared, breakup_net cannot pass the net over as already done. The comparison
  // after it is of the connections themselves, so a chain rebuilt with the same shape would still
  // fail.
  n->flags &= ~breakup_flags::kBrokenUp;
  breakup_net(n, 0, true);
  EXPECT_EQ(live_wires(n), before);
}

TEST_F(daisy, BalancedDaisyNeedsTwoTerminatorsAndASource) {
  struct row {
    int sources, terminators;
    const char* reason;
  } rows[] = {{1, 1, "does not contain enough terminator pins"}, {0, 2, "does not contain a source pin"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.reason);
    // The reason doubles as the net's name, which gives each row a net of its own and is why the
    // expected warning holds the text twice.
    net_typ* n = b.net(r.reason);
    for (int i = 0; i < r.sources; ++i) role_pin(n, 0, 0, kSource);
    for (int i = 0; i < 4; ++i) role_pin(n, 10000 * (i + 1), 0, kLoad);
    for (int i = 0; i < r.terminators; ++i) role_pin(n, 60000 + 1000 * i, 5000, kTerm);
    output_capture cap;
    set_net_daisy(n, true, DAISY_BALANCED, false);
    EXPECT_EQ(cap.out() + cap.err(), std::string("# <<WARNING:>> Cannot order net ") + r.reason +
                                         " (type balanced): " + r.reason + "\n");
    EXPECT_LE(most_ends(n), 2);  // built as a simple daisy
    EXPECT_EQ(number_net_islands(n), 1);
    // The balanced bit is set even though a simple chain was built, so the flags record the type
    // asked for and cannot tell a fallback from a true balanced daisy.
    EXPECT_EQ(n->flags & breakup_flags::kBuiltOrderMask, breakup_flags::kDaisyBuilt | breakup_flags::kBalancedBuilt);
  }
}

TEST_F(daisy, BalancedDaisyGivesEachTerminatorABranchFromTheSource) {
  net_typ* n = b.net("n");
  term_typ* source = role_pin(n, 0, 0, kSource);
  term_typ* t1 = role_pin(n, 40000, 20000, kTerm);
  term_typ* t2 = role_pin(n, 40000, -20000, kTerm);
  // The loads lie in two mirrored rows, one on the side of each terminator, so the two branches
  // have an even split to find.
  for (int i = 1; i <= 3; ++i) {
    role_pin(n, 10000 * i, 8000, kLoad);
    role_pin(n, 10000 * i, -8000, kLoad);
  }
  output_capture cap;
  set_net_daisy(n, true, DAISY_BALANCED, false);
  EXPECT_EQ(cap.out() + cap.err(), "");
  // One source, two terminators and six loads make 9 pins, joined without a loop by 8 connections.
  EXPECT_EQ(live_wires(n).size(), 8u);
  EXPECT_EQ(number_net_islands(n), 1);
  EXPECT_EQ(ends_at(n, source), 2);  // one branch a terminator
  EXPECT_EQ(ends_at(n, t1), 1);
  EXPECT_EQ(ends_at(n, t2), 1);
  EXPECT_LE(most_ends(n), 2);
}

TEST_F(daisy, MidDrivenPutsTheSourceBetweenTwoTerminatorsOnly) {
  for (int terminators : {2, 3}) {
    SCOPED_TRACE(terminators);
    net_typ* n = b.net(("mid" + std::to_string(terminators)).c_str());
    term_typ* source = role_pin(n, 0, 0, kSource);
    role_pin(n, -10000, 0, kLoad);
    role_pin(n, 10000, 0, kLoad);
    role_pin(n, 20000, 1000, kLoad);
    std::vector<term_typ*> ts;
    ts.push_back(role_pin(n, -30000, 0, kTerm));
    ts.push_back(role_pin(n, 40000, 0, kTerm));
    if (terminators == 3) ts.push_back(role_pin(n, 60000, 0, kTerm));
    set_net_daisy(n, true, DAISY_MID_DRIVEN, false);
    EXPECT_EQ(number_net_islands(n), 1);
    EXPECT_LE(most_ends(n), 2);
    // Only two terminators can take the two ends of a chain with the source between them. With
    // three, the test asks just for one unbranched chain.
    if (terminators == 2) {
      EXPECT_EQ(ends_at(n, source), 2);
      for (term_typ* t : ts) EXPECT_EQ(ends_at(n, t), 1);
    }
    (void)source;
  }
}

TEST_F(daisy, PowerNetRefusesTheDaisyOrder) {
  net_typ* n = b.net("VCC");
  n->flags |= net_flags::kPowerNet;
  pin_at(n, 0, 0);
  pin_at(n, 1000, 0);
  output_capture cap;
  EXPECT_FALSE(set_net_daisy(n, true, DAISY_SIMPLE, false));
  EXPECT_EQ(cap.out() + cap.err(), "# <<WARNING:>> Net VCC is a power net.  Daisy chain rule ignored.\n");
  // The refusal comes before anything is stored: the net gets no rule of its own and no
  // connections.
  EXPECT_EQ(n->own_rule, nullptr);
  EXPECT_EQ(live_wires(n).size(), 0u);
}

// ---------------------------------------------------------------------------
// Component order

TEST_F(daisy, ComponentOrderJoinsConsecutiveComponentsAndChainsTheirPins) {
  image_typ* three = b.image("THREE");
  for (int i = 0; i < 3; ++i) b.image_pin(three, std::to_string(i + 1).c_str(), 1000 * i, 0, pad);
  place_typ* c1 = b.component("C1", three, 0, 0);
  place_typ* c2 = b.component("C2", three, 0, 20000);
  place_typ* other = b.component("C3", three, 50000, 0);  // no pins on the net
  place_typ* c4 = b.component("C4", three, 0, 40000);
  net_typ* n = b.net("n");
  for (place_typ* c : {c1, c2, c4})
    for (const char* p : {"1", "2", "3"}) b.connect(n, c, p);
  link_typ* order = nullptr;
  // The components are pushed last to first because push_link adds at the head. C3 has no pin on
  // this net and must be passed over, so that c2 is joined to c4.
  for (place_typ* c : {c4, other, c2, c1}) push_link(&order, c);  // c1, c2, C3, c4
  comp_order_chain(order, n);
  free_links(order);
  EXPECT_TRUE(n->flags & breakup_flags::kComponentOrderMade);
  // Nine pins chained: eight connections, every one realising a component-order guide.
  const auto wires = live_wires(n);
  EXPECT_EQ(wires.size(), 8u);
  for (const wire_typ* w : wires) {
    EXPECT_TRUE(w->marks & wire_marks::kGuideWire);
    ASSERT_NE(w->guide, nullptr);
    EXPECT_TRUE(w->guide->flags & guide_flags::kComponentOrder);
    // A guide already realised by a connection must no longer be pending.
    EXPECT_FALSE(w->guide->flags & guide_flags::kPending);
  }
  EXPECT_EQ(number_net_islands(n), 1);
  // The connections survive a breakup, which adds nothing.
  breakup_net(n, 0, false);
  EXPECT_EQ(live_wires(n).size(), 8u);
}

// ---------------------------------------------------------------------------
// The order command

struct order_command : daisy {
  order_command() {
    // The static local registers the commands once for the whole run, although the fixture is
    // constructed anew for each test.
    static bool registered = [] {
      register_all_commands();
      return true;
    }();
    (void)registered;
  }
  // Runs the command line; its output without the echo of the line.
  int run(const char* line, std::string* output = nullptr) {
    int result = 0;
    const std::string all = run_command_line(line, &result);
    if (output) *output = all;
    return result;
  }
};

TEST_F(order_command, NamedNetsTakeTheBalancedDaisy) {
  net_typ* a = b.net("a");
  net_typ* c = b.net("c");
  net_typ* untouched = b.net("u");
  for (net_typ* n : {a, c, untouched}) {
    role_pin(n, 0, 0, kSource);
    for (int i = 0; i < 3; ++i) role_pin(n, 10000 * (i + 1), 0, kLoad);
    // With this the net has one source, three loads and two terminators, enough for a balanced
    // daisy without the fallback warning. Its 6 pins give the 5 connections expected below.
    role_pin(n, 50000, 10000, kTerm);
    role_pin(n, 50000, -10000, kTerm);
  }
  std::string output;
  EXPECT_EQ(run("order daisy (type balanced) net a c", &output), 0);
  EXPECT_EQ(output, "");
  for (net_typ* n : {a, c}) {
    ASSERT_NE(n->own_rule, nullptr);
    EXPECT_EQ(n->own_rule->reorder, REORDER_DAISY);
    EXPECT_EQ(n->own_rule->daisy_type, DAISY_BALANCED);
    EXPECT_EQ(n->flags & breakup_flags::kBuiltOrderMask, breakup_flags::kDaisyBuilt | breakup_flags::kBalancedBuilt);
    EXPECT_EQ(live_wires(n).size(), 5u);
  }
  // A net not named in the command gets neither a rule nor connections.
  EXPECT_EQ(untouched->own_rule, nullptr);
  EXPECT_TRUE(live_wires(untouched).empty());
}

TEST_F(order_command, ScopesAndFailures) {
  net_typ* own = b.net("own");
  net_typ* plain = b.net("plain");
  net_typ* power = b.net("VCC");
  power->flags |= net_flags::kPowerNet;
  for (net_typ* n : {own, plain, power})
    for (int i = 0; i < 3; ++i) pin_at(n, 10000 * i, 0);
  // This net gets its own rule before the commands run. The all_nets order must leave it alone, so
  // of the three nets only plain and VCC are counted.
  set_net_daisy(own, true, DAISY_SIMPLE, false);
  // The rows run in sequence on one board, so each command meets what the earlier ones left. The
  // default rule checked at the end is the one set by the first row.
  struct row {
    const char* line;
    int result;
    const char* output;
  } rows[] = {
      {"order starburst all_nets", 0, "# 2 Nets have been reordered.\n"},  // own keeps its own order
      {"order daisy selected", 0, "# 0 Nets have been reordered.\n"},
      {"order daisy net VCC", 0, "# <<WARNING:>> Net VCC is a power net.  Daisy chain rule ignored.\n"},
      {"order daisy net plain nosuch own", 1, "# <<ERROR:>> Unrecognized net nosuch\n"},
      {"order star sideways", 1, "# <<ERROR:>> Unrecognized order option sideways\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    std::string all;
    EXPECT_EQ(run(r.line, &all), r.result);
    // The text is searched for and not compared whole, so a command may print other lines around
    // it.
    EXPECT_NE(all.find(r.output), std::string::npos) << all;
  }
  EXPECT_EQ(own->own_rule->reorder, REORDER_DAISY);  // untouched by all_nets
  EXPECT_EQ(plain->own_rule, nullptr);  // done before the unknown name, then taken back with the command
  EXPECT_EQ(power->own_rule, nullptr);
  // An all_nets order is stored in the design's default rule, and the later rows, which address
  // single nets or a selection, do not change it.
  EXPECT_EQ(design_default_rule().reorder, REORDER_STARBURST);
}

TEST_F(order_command, DaisyForAllNetsPassesPowerNetsOverSilently) {
  net_typ* power = b.net("VCC");
  power->flags |= net_flags::kPowerNet;
  net_typ* n = b.net("n");
  for (net_typ* x : {power, n})
    for (int i = 0; i < 3; ++i) pin_at(x, 10000 * i, 0);
  std::string output;
  EXPECT_EQ(run("order daisy all_nets", &output), 0);
  // The exact comparison rules out the power-net warning that naming VCC would print, and the
  // count of 1 shows that VCC was not reordered.
  EXPECT_EQ(output, "# 1 Nets have been reordered.\n");
  EXPECT_EQ(design_default_rule().reorder, REORDER_DAISY);
  EXPECT_EQ(n->flags & breakup_flags::kBuiltOrderMask, breakup_flags::kDaisyBuilt);
}

}  // namespace
