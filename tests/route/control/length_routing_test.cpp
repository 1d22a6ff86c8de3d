// Length rules while routing: the limits and the window that the router
// works out for one connection from the constraint model, and the "route"
// command on a small board whose nets carry minimum and maximum lengths,
// judged by the lengths of the wires it leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/guide.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/routing/conn_limits.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "../../checks/check_fixture.h"
#include "rules/rule_reset.h"
#include "undo/undo.h"
#include "geometry/shape.h"
#include "route/control/length_limits.h"
#include "route/control/length_routing.h"
#include "route/control/length_stretching.h"
#include "route/control/pass_drivers.h"
#include "route/control/pass_loop.h"
#include "support/capture.h"
#include "route/control/wire_attempt.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "runtime/controls.h"
#include "runtime/work_files.h"
#include "database/rule_record.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// -- the limits of one connection ----------------------------------------------------------

struct length_limits_test : testing::Test {
  design_builder b{2};
  std::vector<rule_typ**> slots;

  void SetUp() override {
    register_methods();
    reset_method_rule_marks();
    route_attempt = route_attempt_state{};
    route_attempt.phase = 3;
  }
  void TearDown() override {
    reset_length_rule_state();
    reset_constraint_model();
    reset_method_rule_marks();
    route_attempt = route_attempt_state{};
    for (rule_typ** slot : slots) {
      destroy_rule(*slot);
      *slot = nullptr;
    }
  }
  // A net of one from-to routed straight along y = 0 over that length.
  wire_typ* routed_net(const char* name, int32_t length) {
    net_typ* n = b.net(name);
    term_typ* a = design_builder::point(n, PIN, 0, 0);
    term_typ* z = design_builder::point(n, PIN, length, 0);
    wire_typ* w = b.wire(n, a, z, 1, 4, {{0, 0}, {length, 0}});
    guide_typ* g = add_guide(n, a, z);
    g->flags |= guide_flags::kFromTo;
    push_link(&g->path, w);
    w->guide = g;
    return w;
  }
  void limit_net(net_typ* n, int32_t max, int32_t min) {
    if (!n->own_rule) {
      n->own_rule = clone_rule(nullptr);
      slots.push_back(&n->own_rule);
    }
    method_limits l;
    l.max = max, l.min = min;
    hs_rule_store(n->own_rule, METHOD_LENGTH, SLOT_NET, l, 3);
  }
};

TEST_F(length_limits_test, ADesignWithoutLengthRulesLeavesEveryLimitUnset) {
  wire_typ* w = routed_net("A", 1000);
  length_control(false);
  int32_t max_length = 0, min_length = 0, max_slack = 0, min_slack = 0;
  EXPECT_EQ(get_wire_length_limits(w, &max_length, &min_length, false, true), length_limit_code::kNone);
  EXPECT_EQ(max_length, kLengthUnset);
  EXPECT_EQ(min_length, kLengthUnset);
  get_wire_length_window(w, &max_slack, &min_slack, true);
  EXPECT_EQ(max_slack, kLengthUnset);
  EXPECT_EQ(min_slack, kLengthUnset);
}

// The window's slacks: how much longer the connection may become and how far
// it lies above its minimum; a limit that cannot be met with the other
// pushes the other so that the window stays one a route can lie in.
TEST_F(length_limits_test, TheWindowOfARoutedConnectionFollowsItsNetRule) {
  struct window_case {
    const char* name;
    int32_t length, max, min;
    int code;
    int32_t max_length, min_length, max_slack, min_slack;
  } cases[] = {
      {"inside", 1000, 1500, 800, length_limit_code::kBoth, 1500, 800, 500, 200},
      {"too short", 1000, 1500, 1200, length_limit_code::kBoth, 1500, 1200, 500, -200},
      {"maximum only", 1000, 900, kHsUnset, length_limit_code::kMaxOnly, 900, kLengthUnset, -100, kLengthUnset},
      {"minimum only", 1000, kHsUnset, 1100, length_limit_code::kMinOnly, kLengthUnset, 1100, kLengthUnset, -100},
      // Too long by 300 with a minimum 100 below: the minimum slack becomes
      // at least the excess.
      {"too long with a minimum", 1000, 700, 900, length_limit_code::kBothCrossed, 700, 900, -300, 300},
  };
  for (const window_case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_constraint_model();
    wire_typ* w = routed_net(c.name, c.length);
    limit_net(w->net_, c.max, c.min);
    length_control(false);
    int32_t max_length = 0, min_length = 0, max_slack = 0, min_slack = 0;
    EXPECT_EQ(get_wire_length_limits(w, &max_length, &min_length, false, true), c.code);
    EXPECT_EQ(max_length, c.max_length);
    EXPECT_EQ(min_length, c.min_length);
    get_wire_length_window(w, &max_slack, &min_slack, true);
    EXPECT_EQ(max_slack, c.max_slack);
    EXPECT_EQ(min_slack, c.min_slack);
  }
}

// A net rule limits the whole net: what the net's other connections already
// measure is no longer this connection's to take.
TEST_F(length_limits_test, TheRestOfTheNetTakesItsShareOfTheNetMaximum) {
  net_typ* n = b.net("N");
  term_typ* a = design_builder::point(n, PIN, 0, 0);
  term_typ* m = design_builder::point(n, PIN, 600, 0);
  term_typ* z = design_builder::point(n, PIN, 600, 400);
  wire_typ* first = b.wire(n, a, m, 1, 4, {{0, 0}, {600, 0}});
  wire_typ* second = b.wire(n, m, z, 1, 4, {{600, 0}, {600, 400}});
  limit_net(n, 1500, kHsUnset);
  length_control(false);
  int32_t max_length = 0, min_length = 0;
  EXPECT_EQ(get_wire_length_limits(second, &max_length, &min_length, false, true), length_limit_code::kMaxOnly);
  EXPECT_EQ(max_length, 900);
  EXPECT_EQ(connection_lengths.net_max_room[METHOD_LENGTH], 900);
  EXPECT_EQ(get_wire_length_limits(first, &max_length, &min_length, false, true), length_limit_code::kMaxOnly);
  EXPECT_EQ(max_length, 1100);
}

// Each pass prepares the nets with the length rules as they stand now: a
// limit given since the last pass is known to the pass's connection order.
TEST_F(length_limits_test, PreparingTheNetsForAPassReadsTheLengthRulesAgain) {
  wire_typ* w = routed_net("N1", 1000);
  prepare_nets_for_pass();
  EXPECT_FALSE(route_attempt.design_length_rules) << "no rule yet";
  limit_net(w->net(), 1200, 0);
  prepare_nets_for_pass();
  EXPECT_TRUE(route_attempt.design_length_rules) << "the net's new maximum";
}

// A far via seeded for a length rule splits the connection there: it now
// ends at the via, and the rest, from the via on, is the pass's next
// attempt rather than waiting for a later pass.
TEST_F(length_limits_test, TheConnectionSplitAtAFarViaIsAttemptedNext) {
  design_builder::zone_test_board();
  net_typ* n = b.net("N1");
  term_typ* a = design_builder::point(n, PIN, 1000, 1000);
  term_typ* z = design_builder::point(n, PIN, 9000, 1000);
  wire_typ* c = b.connection(n, a, z);
  term_typ* pattern = b.via(n, 20000, 20000, b.through_pad("via", 50));
  pass_state.next_connection = nullptr;
  wire_typ* rest = nullptr;
  term_typ* via = split_connection_at_via(c, pattern, 5000, 3000, &rest);
  ASSERT_NE(via, nullptr);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(c->termTo(), via);
  EXPECT_EQ(rest->termFrom(), via);
  EXPECT_EQ(rest->termTo(), z);
  EXPECT_EQ(pass_state.next_connection, rest);
  pass_state.next_connection = nullptr;
}

// A far via whose first connection found no way goes again: the two
// unrouted connections become the one they were, the rest leaves the
// pass's queue and the via is deleted.  Once the first connection has
// wiring the via stays, marked, with the rest still to be routed.
TEST_F(length_limits_test, AFarViaThatJoinedNothingIsTakenBack) {
  design_builder::zone_test_board();
  net_typ* n = b.net("N1");
  term_typ* a = design_builder::point(n, PIN, 1000, 1000);
  term_typ* z = design_builder::point(n, PIN, 9000, 1000);
  wire_typ* c = b.connection(n, a, z);
  term_typ* pattern = b.via(n, 20000, 20000, b.through_pad("via", 50));
  auto live_vias = [&] {
    int count = 0;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->flags2 & term_flags2::kFarVia) ++count;
    return count;
  };
  pass_state.next_connection = nullptr;
  wire_typ* rest = nullptr;
  term_typ* via = split_connection_at_via(c, pattern, 5000, 3000, &rest);
  ASSERT_NE(via, nullptr);
  via->flags2 |= term_flags2::kFarVia;
  unmark_far_via(n, false);
  EXPECT_EQ(c->termFrom(), a);
  EXPECT_EQ(c->termTo(), z);
  std::vector<wire_typ*> live;
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED) live.push_back(w);
  EXPECT_EQ(live, std::vector<wire_typ*>{c}) << "the rest is gone";
  EXPECT_EQ(pass_state.next_connection, nullptr);
  EXPECT_EQ(live_vias(), 0);

  wire_typ* rest2 = nullptr;
  term_typ* kept = split_connection_at_via(c, pattern, 5000, 3000, &rest2);
  ASSERT_NE(kept, nullptr);
  kept->flags2 |= term_flags2::kFarVia;
  shape_typ* s = irtu_CreateShape(1000, 1000, 5000, 1000, 10, true, 1, 0, 0);
  irtu_set_wire_first_shape(c, s);
  unmark_far_via(n, true);
  EXPECT_EQ(c->termTo(), kept);
  EXPECT_EQ(rest2->termFrom(), kept);
  EXPECT_NE(rest2->state(), WIRE_DELETED);
  EXPECT_EQ(pass_state.next_connection, rest2);
  EXPECT_EQ(live_vias(), 1);
  pass_state.next_connection = nullptr;
}

// A ripped string's replacement is not one of the net's wires, and the
// search rebuilds the via's links without it: a far via seeded on it and
// found joining nothing still goes before the old string comes back, the
// replacement being the connection again and the half queued from the via
// leaving the pass.
TEST_F(length_limits_test, AFarViaSeededOnARipUpsReplacementIsTakenBack) {
  design_builder::zone_test_board();
  net_typ* n = b.net("N1");
  term_typ* a = design_builder::point(n, PIN, 1000, 1000);
  term_typ* z = design_builder::point(n, PIN, 9000, 1000);
  term_typ* pattern = b.via(n, 20000, 20000, b.through_pad("via", 50));
  wire_typ* replacement = b.connection(n, a, z);
  unlink_wire_from_net(replacement);
  pass_state.next_connection = nullptr;
  term_typ* via = split_connection_at_via(replacement, pattern, 5000, 3000);
  ASSERT_NE(via, nullptr);
  via->flags2 |= term_flags2::kFarVia;
  via->setLinksStale(true, true);
  via->rebuildLinks();
  unmark_far_via(n, false, replacement);
  EXPECT_NE(replacement->state(), WIRE_DELETED);
  EXPECT_EQ(replacement->termFrom(), a);
  EXPECT_EQ(replacement->termTo(), z);
  int live = 0;
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED) ++live;
  EXPECT_EQ(live, 0) << "the queued half goes";
  EXPECT_EQ(pass_state.next_connection, nullptr);
  int far_vias = 0;
  for (term_typ* t = n->first_term; t; t = t->pterm)
    if (t->flags2 & term_flags2::kFarVia) ++far_vias;
  EXPECT_EQ(far_vias, 0);
}

// A site for a far via is taken only where the via's pads stand wholly
// inside the boundary and clear of every other net's copper; the
// connection's own net may lie under it.
TEST(far_via_site_test, ASiteIsTakenInsideTheBoundaryAndClearOfOtherNets) {
  check_board board(2, 20, 100000);
  net_typ* n = board.net("N1");
  term_typ* a = design_builder::point(n, PIN, 40000, 40000);
  term_typ* z = design_builder::point(n, PIN, 40100, 40000);
  wire_typ* c = board.builder().connection(n, a, z);
  // Square pads 100 across; the other net's wire runs along y = 20000, the
  // own net's along y = 60000, both 10 wide.
  term_typ* pattern = board.via(n, 90000, 90000, 50);
  board.wire(board.net("OTHER"), 1, 10, {{10000, 20000}, {30000, 20000}});
  board.wire(n, 1, 10, {{10000, 60000}, {30000, 60000}});
  const struct {
    const char* what;
    int32_t x, y;
    bool taken;
  } cases[] = {
      {"clear, inside", 50000, 50000, true},
      {"its pads on the low x edge", 50, 50000, true},
      {"its pads over the low x edge", 49, 50000, false},
      {"its pads over the high y edge", 50000, 99951, false},
      {"outside the boundary", 50000, 100500, false},
      {"on the other net's wire", 20000, 20000, false},
      {"inside the other net's clearance", 20000, 20070, false},
      {"past the other net's clearance", 20000, 20200, true},
      {"on its own net's wire", 20000, 60000, true},
  };
  for (const auto& row : cases)
    EXPECT_EQ(router_accepts_far_via_site(c, pattern, row.x, row.y), row.taken) << row.what;
  EXPECT_FALSE(router_accepts_far_via_site(nullptr, pattern, 50000, 50000)) << "no connection";
  // The later tests build their own rules.
  reset_rules();
  invalidate_rule_cache();
}

// Initial routing makes the connections and leaves their minimum lengths
// to the later phases: an attempt in the initial phase forgets the minima
// it was given, one in conflict reduction keeps them.
TEST_F(length_limits_test, OnlyInitialRoutingForgetsTheMinimumLengths) {
  design_builder::zone_test_board();
  net_typ* n = b.net("N1");
  term_typ* a = design_builder::point(n, PIN, 1000, 1000);
  term_typ* z = design_builder::point(n, PIN, 9000, 1000);
  wire_typ* c = b.connection(n, a, z);
  for (const int phase : {1, 2}) {
    SCOPED_TRACE(phase);
    route_attempt.phase = phase;
    connection_lengths.conn_min_short[1] = 5000;
    connection_lengths.has_min = true;
    {
      output_capture quiet;
      wire_attempt(c, a, z, false, 0, true, false, nullptr);
    }
    EXPECT_EQ(connection_lengths.has_min, phase != 1);
    EXPECT_EQ(connection_lengths.conn_min_short[1] == kLengthUnset, phase == 1);
  }
}

// A from-to's own length rule is its window wherever a connection's limits
// are asked for outside a routing attempt (virtual pins, placement), before
// any constraint model is built; limits given to a connection outright win.
TEST_F(length_limits_test, AFromToRuleGivesItsConnectionItsWindow) {
  const struct {
    const char* name;
    int32_t max, min;
    bool any;
    int32_t want_max, want_min;
  } cases[] = {
      {"no rule", kHsUnset, kHsUnset, false, INT32_MAX, INT32_MIN},
      {"maximum only", 8000, kHsUnset, true, 8000, INT32_MIN},
      {"minimum only", kHsUnset, 17000, true, INT32_MAX, 17000},
      {"both", 30000, 16000, true, 30000, 16000},
      // A minimum above the maximum is given the maximum: the window a
      // route can lie in is the one a placement may aim for.
      {"crossed", 4000, 9000, true, 4000, 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wire_typ* w = routed_net(c.name, 1000);
    guide_typ* g = w->guide;
    if (c.max != kHsUnset || c.min != kHsUnset) {
      g->own_rule = clone_rule(nullptr);
      slots.push_back(&g->own_rule);
      method_limits l;
      l.max = c.max, l.min = c.min;
      hs_rule_store(g->own_rule, METHOD_LENGTH, SLOT_LIMIT, l, 3);
    }
    int32_t mx = 0, mn = 0;
    bool fromto = false;
    EXPECT_EQ(get_conn_length_limits(g, &mx, &mn, &fromto), c.any);
    EXPECT_EQ(mx, c.want_max);
    EXPECT_EQ(mn, c.want_min);
    EXPECT_EQ(fromto, c.any);
    set_conn_length_limits(g, 500, 100, false);
    EXPECT_TRUE(get_conn_length_limits(g, &mx, &mn, &fromto));
    EXPECT_EQ(mx, 500);
    EXPECT_EQ(mn, 100);
    EXPECT_FALSE(fromto);
    set_conn_length_limits(g, INT32_MAX, INT32_MIN, false);
  }
}

// A from-to left out of the length rules, or one an order rule locks, has
// no window whatever its rule or the limits given to it say; the lock the
// reader puts on a from-to drawn to a virtual pin leaves its rule standing.
TEST_F(length_limits_test, AnExcludedOrOrderLockedFromToHasNoWindow) {
  const struct {
    const char* name;
    uint32_t flags;
    bool virtual_end;
    bool any;
  } cases[] = {
      {"plain", 0, false, true},
      {"excluded", guide_flags::kExcluded, false, false},
      {"locked by an order rule", guide_flags::kComponentOrder, false, false},
      {"order rule still pending", guide_flags::kComponentOrder | guide_flags::kPending, false, true},
      {"locked to a virtual pin", guide_flags::kComponentOrder, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wire_typ* w = routed_net(c.name, 1000);
    guide_typ* g = w->guide;
    g->own_rule = clone_rule(nullptr);
    slots.push_back(&g->own_rule);
    method_limits l;
    l.max = 8000;
    hs_rule_store(g->own_rule, METHOD_LENGTH, SLOT_LIMIT, l, 1);
    g->flags |= c.flags;
    if (c.virtual_end) g->to->kind_word |= term_kind::kVirtualMember;
    int32_t mx = 0, mn = 0;
    bool fromto = true;
    EXPECT_EQ(get_conn_length_limits(g, &mx, &mn, &fromto), c.any);
    EXPECT_EQ(mx, c.any ? 8000 : INT32_MAX);
    EXPECT_EQ(mn, INT32_MIN);
    EXPECT_EQ(fromto, c.any);
    set_conn_length_limits(g, 500, 100, false);
    EXPECT_EQ(get_conn_length_limits(g, &mx, &mn, &fromto), c.any);
    EXPECT_EQ(mx, c.any ? 500 : INT32_MAX);
    set_conn_length_limits(g, INT32_MAX, INT32_MIN, false);
  }
}

// A net's window is the tightest of its own rule and its classes' rules:
// the smallest maximum and the largest minimum, whichever level gives it.
TEST_F(length_limits_test, ANetTakesTheTightestOfItsOwnAndItsClassesLimits) {
  const struct {
    const char* name;
    int32_t own_max, own_min, class_max, class_min;
    bool any;
    int32_t want_max, want_min;
  } cases[] = {
      {"no rule", kHsUnset, kHsUnset, kHsUnset, kHsUnset, false, INT32_MAX, INT32_MIN},
      {"own only", 5000, 1000, kHsUnset, kHsUnset, true, 5000, 1000},
      {"class only", kHsUnset, kHsUnset, 7000, 3000, true, 7000, 3000},
      {"own maximum, class minimum", 5000, kHsUnset, kHsUnset, 2000, true, 5000, 2000},
      {"class tighter", 9000, 1000, 6000, 4000, true, 6000, 4000},
      {"own tighter", 4000, 3500, 6000, 2000, true, 4000, 3500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wire_typ* w = routed_net(c.name, 1000);
    net_typ* n = w->net();
    if (c.own_max != kHsUnset || c.own_min != kHsUnset) limit_net(n, c.own_max, c.own_min);
    net_class_typ cls;
    if (c.class_max != kHsUnset || c.class_min != kHsUnset) {
      cls.rule = clone_rule(nullptr);
      method_limits l;
      l.max = c.class_max, l.min = c.class_min;
      hs_rule_store(cls.rule, METHOD_LENGTH, SLOT_NET, l, 3);
    }
    push_link(&cls.nets, n);
    push_link(&n->classes, &cls);
    int32_t mx = 0, mn = 0;
    EXPECT_EQ(get_net_length_limits(n, &mx, &mn), c.any);
    EXPECT_EQ(mx, c.want_max);
    EXPECT_EQ(mn, c.want_min);
    free_links(n->classes);
    n->classes = nullptr;
    free_links(cls.nets);
    destroy_rule(cls.rule);
  }
}

// Each setup reads the settings again: "special_rule_priorities" turns the
// priorities on whenever it is set, and with length rules the match
// tolerance follows "match_tolerance_adjustment".
TEST_F(length_limits_test, EachSetupReadsThePrioritiesAndTheMatchTolerance) {
  wire_typ* w = routed_net("N", 1000);
  limit_net(w->net(), 1500, kHsUnset);
  const struct {
    int priorities, adjustment;
    bool want_priorities;
    double want_tolerance;
  } steps[] = {{-1, -1, false, 0.0}, {0, 40, true, 0.4}, {1, 150, true, 1.0}, {-1, 7, false, 0.07}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.adjustment);
    if (s.priorities == -1) remove_ctrl("special_rule_priorities");
    else set_ctrl_value("special_rule_priorities", s.priorities);
    if (s.adjustment == -1) remove_ctrl("match_tolerance_adjustment");
    else set_ctrl_value("match_tolerance_adjustment", s.adjustment);
    setup_length_rules();
    EXPECT_EQ(special_rule_priorities, s.want_priorities);
    EXPECT_DOUBLE_EQ(length_match_tolerance(), s.want_tolerance);
  }
  remove_ctrl("special_rule_priorities");
  remove_ctrl("match_tolerance_adjustment");
  setup_length_rules();
}

TEST(length_tolerance, MatchToleranceSettingIsAPercentageCappedAtAHundred) {
  struct {
    int value;
    bool ic;
    double tolerance;
  } cases[] = {{150, false, 1.0}, {-5, false, 0.0}, {-1, true, 0.05}, {20, true, 0.2}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(match_tolerance_from_setting(c.value, c.ic), c.tolerance) << c.value;
}

// Two automatic reports in one pass are numbered 0 and 1; the first of the
// next pass is 0 again, and the name carries the design's file name alone.
TEST(automatic_length_report, ReportsCountUpWithinAPassAndRestartAtTheNext) {
  const struct {
    const char* design;
    int pass;
    const char* name;
  } steps[] = {{"boards/board.dsn", 1, "$/board_length_001_0.rpt"},
               {"boards/board.dsn", 1, "$/board_length_001_1.rpt"},
               {"boards/board.dsn", 12, "$/board_length_012_0.rpt"},
               {"other.ses", 12, "$/other_length_012_1.rpt"},
               {"", 1, "$/design_length_001_0.rpt"}};
  for (const auto& s : steps) EXPECT_EQ(automatic_length_report_name(s.design, s.pass), s.name) << s.design;
}

// -- routing a board with length rules --------------------------------------------------------

// Four two-pin nets 1000 mil apart (10 units a mil) with their rules; none
// but the maximum-only one is met by the straight way.
const char* const kBoard = R"((pcb case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 3000 2000))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD
      (place A1 500 300 front 0) (place B1 1500 300 front 0)
      (place A2 500 900 front 0) (place B2 1500 900 front 0)
      (place A3 500 1500 front 0) (place B3 1500 1500 front 0)
      (place A4 2500 300 front 0) (place B4 2500 1300 front 0)
    )
  )
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net LONG (pins A1-1 B1-1) (circuit (length 1800 1200)))
    (net SHORT (pins A2-1 B2-1) (circuit (length 1100)))
    (net BOTH (pins A3-1 B3-1) (circuit (length 1500 1200)))
    (net VERT (pins A4-1 B4-1) (circuit (length 1300 1100)))
  )
))";

// The routed length of each net in mil: the sum of its wires' segment
// lengths as the route left them (10 units a mil).
std::map<std::string, double> net_lengths() {
  std::map<std::string, double> lengths;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      for (const shape_typ* s = w->shape; s; s = s->next)
        if (s->isPath())
          lengths[n->name] += std::hypot(static_cast<double>(s->xsize) - s->xpt, static_cast<double>(s->ysize) - s->ypt) / 10.0;
    }
  return lengths;
}

// The net's first connection that the route left wired.
wire_typ* routed_connection(const char* net) {
  for (wire_typ* w = get_net(net)->first_wire; w; w = w->next_in_net)
    if (w->from && w->to && w->shape && w->state() != WIRE_DELETED) return w;
  return nullptr;
}

struct length_route_test : testing::Test {
  std::unique_ptr<design_builder> fresh;
  void TearDown() override {
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }
  // Loads the board afresh in a scratch folder of its own, routes it and
  // leaves the folder; what the route printed.
  std::string route_board() {
    fresh = std::make_unique<design_builder>(0);
    const fs::path dir = load_design_text(kBoard, "kv_length_", "MIL");
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    const std::string out = run_command_line("route 10");
    fs::current_path(here);
    fs::remove_all(dir);
    return out;
  }
  // Routes the board, then gives LONG a new length rule: the length the
  // route left it (what the route printed goes to out).
  double route_then_rule_long(const char* rule, std::string* out) {
    *out = route_board();
    const double routed = net_lengths()["LONG"];
    run_command_line((std::string("rule net LONG ") + rule).c_str());
    return routed;
  }
};

TEST_F(length_route_test, EveryConnectionLiesInsideItsLengthWindowAfterRoute) {
  const std::string out = route_board();
  const std::map<std::string, double> lengths = net_lengths();
  const struct {
    const char* net;
    double max, min;
  } windows[] = {{"LONG", 1800, 1200}, {"SHORT", 1100, 0}, {"BOTH", 1500, 1200}, {"VERT", 1300, 1100}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.net);
    const auto it = lengths.find(w.net);
    ASSERT_NE(it, lengths.end()) << out;
    EXPECT_LE(it->second, w.max) << out;
    EXPECT_GE(it->second, w.min) << out;
  }
}


// A net left over a maximum given after its route is trimmed towards the
// window before its connection is attempted, but only between the first
// routing and the clean-up, outside deadlock and special pass modes: the
// other attempts take the window as the wiring gives it.
TEST_F(length_route_test, ANetOverItsMaximumIsTrimmedBeforeAnAttemptWhileConflictsAreReduced) {
  const struct {
    const char* label;
    int phase;
    bool deadlock;
    int pass_mode;
    bool trimmed;
  } cases[] = {
      {"reducing conflicts", 2, false, 0, true},
      {"first routing", 1, false, 0, false},
      {"clean-up", 3, false, 0, false},
      {"deadlock", 2, true, 0, false},
      {"special pass mode", 2, false, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string out;
    const double routed = route_then_rule_long("(length 1050 0)", &out);
    ASSERT_GT(routed, 1150) << out;
    setup_length_rules();
    wire_typ* connection = routed_connection("LONG");
    ASSERT_NE(connection, nullptr);
    route_attempt.phase = c.phase;
    int32_t max_slack = kLengthUnset, min_slack = kLengthUnset;
    prepare_length_window(connection, c.deadlock, c.pass_mode, &max_slack, &min_slack);
    const double after = net_lengths()["LONG"];
    route_attempt = route_attempt_state{};
    if (c.trimmed) EXPECT_LT(after, routed - 50) << out;
    else EXPECT_EQ(after, routed);
  }
}

// A new route that falls short of its minimum is lengthened in its attempt
// before it is judged, unless stretching is off or the attempt is one of the
// first level, which takes any route.
TEST_F(length_route_test, ANewRouteShortOfItsMinimumIsLengthenedBeforeItIsJudged) {
  const struct {
    const char* label;
    int stretching;
    int attack_level;
    bool lengthened;
  } cases[] = {
      {"a later attempt", 1, 50, true},
      {"stretching off", 0, 50, false},
      {"the first attack level", 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string out;
    const double routed = route_then_rule_long("(length 2400 2000)", &out);
    ASSERT_LT(routed, 1900) << out;
    set_ctrl_value("stretching", c.stretching);
    setup_length_rules();
    wire_typ* connection = routed_connection("LONG");
    ASSERT_NE(connection, nullptr);
    route_attempt.design_length_rules = true;
    route_attempt.attack_level = c.attack_level;
    EXPECT_TRUE(qualify_min_max(connection, false, false));
    const double after = net_lengths()["LONG"];
    route_attempt = route_attempt_state{};
    remove_ctrl("stretching");
    if (c.lengthened) {
      // A twentieth of a mil either way for the rounding of the measure.
      EXPECT_GE(after, 2000 - 0.05) << out;
      EXPECT_LE(after, 2400 + 0.05) << out;
    } else {
      EXPECT_EQ(after, routed);
    }
  }
}

// A routed connection short of the length asked for takes a detour when
// run stretching is on: the wire grows by about the shortage (the legs
// snap to the grid) and the detour meets nothing; with stretching unset,
// or a route already long enough, the wire stays as it is.
TEST_F(length_route_test, StretchingARunLengthensItByTheShortageWithoutAConflict) {
  const struct {
    const char* label;
    int stretch_run;  // -1 leaves the control unset
    double short_by;  // mil asked beyond the routed length
    bool lengthened;
  } cases[] = {
      {"stretching on", 1, 300, true},
      {"a shortage of one pitch", 1, 40, true},
      {"stretching unset", -1, 300, false},
      {"stretching off", 0, 300, false},
      {"long enough already", 1, -50, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string out = route_board();
    const double routed = net_lengths()["LONG"];
    wire_typ* connection = routed_connection("LONG");
    ASSERT_NE(connection, nullptr) << out;
    if (c.stretch_run >= 0) set_ctrl_value("stretch_run", c.stretch_run);
    route_attempt.design_length_rules = true;
    const int64_t required = wire_weighted_length(connection) + static_cast<int64_t>(c.short_by * 10);
    const int64_t gained = stretch_run(connection, required);
    route_attempt = route_attempt_state{};
    remove_ctrl("stretch_run");
    const double after = net_lengths()["LONG"];
    if (c.lengthened) {
      EXPECT_GE(wire_weighted_length(connection), required);
      EXPECT_GE(after, routed + c.short_by - 0.05);
      // No more than a wire-grid step and the rounding beyond what was asked.
      EXPECT_LE(after, routed + c.short_by + 2);
      EXPECT_NEAR(gained / 10.0, after - routed, 0.05);
      EXPECT_NE(run_command_line("check").find("Total Conflicts: 0 "), std::string::npos);
    } else {
      EXPECT_EQ(gained, 0);
      EXPECT_EQ(after, routed);
    }
  }
}

std::string queued_report_text(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The board without its length rules.
std::string board_without_length_rules() {
  std::string text = kBoard;
  for (size_t at; (at = text.find(" (circuit (length")) != std::string::npos;)
    text.erase(at, text.find("))", at) + 2 - at);
  return text;
}

// A length report asked for while the program pauses (a messaging session's
// command served between the steps of a pass) is announced as queued and
// written by the router's next length set-up, once: each form keeps the
// last destination asked for, and a set-up after that writes nothing more.
// A design without length rules gets its reports too (saying so), rather
// than a queue that never empties.
TEST_F(length_route_test, ALengthReportAskedForDuringAPauseIsWrittenOnceWhenThePauseEnds) {
  const struct {
    const char* name;
    std::string board;
    const char* routed_text;
  } boards[] = {{"with length rules", kBoard, "LONG"},
                {"without length rules", board_without_length_rules(), "** No Length Rules Defined **"}};
  for (const auto& b : boards) {
    SCOPED_TRACE(b.name);
    fresh = std::make_unique<design_builder>(0);
    const fs::path dir = load_design_text(b.board, "kv_length_queue_", "MIL");
    const fs::path first = dir / "first.rpt", routed = dir / "routed.rpt", placed = dir / "placed.rpt";
    pause_mode = true;
    std::string asked;
    for (const std::string line : {"report length " + first.string(), "report length " + routed.string(),
                                   "report place_lengths " + placed.string()})
      asked += run_command_line(line.c_str());
    pause_mode = false;
    EXPECT_NE(asked.find("Command report length queued."), std::string::npos) << asked;
    EXPECT_NE(asked.find("Command report place_length queued."), std::string::npos) << asked;
    EXPECT_FALSE(fs::exists(routed)) << "written during the pause";
    EXPECT_TRUE(length_report_queued(false));
    EXPECT_TRUE(length_report_queued(true));

    setup_length_rules();
    const struct {
      fs::path file;
      bool written;
      const char* heading;
      const char* text;
    } files[] = {{first, false, "", ""},
                 {routed, true, "== Length and Delay Rule Report ====", b.routed_text},
                 {placed, true, "== Length and Delay Rule Report for Placement===", ""}};
    for (const auto& f : files) {
      SCOPED_TRACE(f.file.filename().string());
      ASSERT_EQ(fs::exists(f.file), f.written);
      if (!f.written) continue;
      const std::string report = queued_report_text(f.file);
      EXPECT_NE(report.find(f.heading), std::string::npos) << report;
      EXPECT_NE(report.find(f.text), std::string::npos) << report;
    }
    EXPECT_FALSE(length_report_queued(false));
    EXPECT_FALSE(length_report_queued(true));
    fs::remove(routed);
    setup_length_rules();
    EXPECT_FALSE(fs::exists(routed)) << "written a second time";
    fs::remove_all(dir);
  }
}

}  // namespace
