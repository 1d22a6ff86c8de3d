// Planning the connections of a pair: matching the members' pins into rows
// and joining rows so that every member gets the same connections.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "checks/pair_groups.h"
#include "checks/pair_planning.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/islands.h"
#include "database/routing/pair_rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "runtime/units.h"
#include "support/design_builder.h"

namespace {

struct PairPlanning : ::testing::Test {
  design_builder db{2};
  void TearDown() override { dp_reset_groups(); }

  static term_typ* at(net_typ* n, int kind, int32_t x, int32_t y, int layer) {
    term_typ* t = design_builder::point(n, kind, x, y);
    t->zlo = t->zhi = layer;
    return t;
  }
  static dp_group_typ* pair_of(net_typ* a, net_typ* b, bool plan, const char* name = nullptr) {
    std::vector<net_typ*> nets{a, b};
    pair_gap_table gaps;
    gaps.reset(2);
    return dp_make_groups(nets, gaps, plan, true, name);
  }
  // The net's guides as pairs of pin positions, smaller x first.
  static std::set<std::pair<int32_t, int32_t>> joins_by_x(const net_typ* n) {
    std::set<std::pair<int32_t, int32_t>> out;
    for (const guide_typ* g = n->first_guides; g; g = g->next)
      out.insert({std::min(g->from->x, g->to->x), std::max(g->from->x, g->to->x)});
    return out;
  }
};

TEST_F(PairPlanning, RowCandidatesGoByKindThenLayerWeightedDistance) {
  net_typ* n = db.net("N");
  term_typ* p = at(n, PIN, 0, 0, 1);
  term_typ* pin_near_other_layer = at(n, PIN, 15, 0, 2);
  term_typ* pin_far_same_layer = at(n, PIN, 30, 0, 1);
  term_typ* pin_twin = at(n, PIN, 0, 15, 2);
  term_typ* via_nearest = at(n, VIA, 1, 0, 1);
  struct row {
    const char* what;
    term_typ* best;
    term_typ* candidate;
    bool better;
  } rows[] = {
      {"no best yet", nullptr, pin_far_same_layer, true},
      {"a shared layer counts a third: 30 / 3 beats 15", pin_near_other_layer, pin_far_same_layer, true},
      {"and the other way round", pin_far_same_layer, pin_near_other_layer, false},
      {"equal distance: the first met stays", pin_near_other_layer, pin_twin, false},
      {"the reference's kind beats a nearer terminal", via_nearest, pin_far_same_layer, true},
      {"a nearer terminal of another kind loses", pin_far_same_layer, via_nearest, false},
  };
  for (const row& r : rows) EXPECT_EQ(dp_better_row_candidate(p, r.best, r.candidate), r.better) << r.what;
  EXPECT_EQ(dp_compare_by_distance(p, nullptr, pin_twin), 0) << "a missing terminal compares equal";
}

TEST_F(PairPlanning, RowsHoldOnlyPinsOfOneComponent) {
  padstack_typ* pad = db.through_pad("th", 100);
  image_typ* two = db.image("TWO");
  db.image_pin(two, "1", 0, 0, pad);
  db.image_pin(two, "2", 0, 400, pad);
  place_typ* u = db.component("U", two, 1000, 1000);
  place_typ* v = db.component("V", two, 1600, 1000);
  net_typ* a = db.net("A");
  net_typ* b = db.net("B");
  term_typ* ua = db.connect(a, u, "1");
  term_typ* va = db.connect(a, v, "1");
  db.connect(b, u, "2");
  db.connect(b, v, "2");
  EXPECT_FALSE(dp_better_row_candidate(ua, nullptr, va)) << "another component's pin is no candidate";
  EXPECT_TRUE(dp_better_row_candidate(ua, nullptr, db.pin(u, "2")));
}

TEST_F(PairPlanning, ThreePinsAgainstTwoMakeTwoCompleteRows) {
  net_typ* a = db.net("A");
  net_typ* b = db.net("B");
  term_typ* a0 = at(a, PIN, 0, 0, 1);
  term_typ* a1 = at(a, PIN, 10000, 0, 1);
  term_typ* a2 = at(a, PIN, 20000, 0, 1);
  term_typ* b0 = at(b, PIN, 0, 500, 1);
  term_typ* b2 = at(b, PIN, 20000, 500, 1);
  dp_group_typ* g = pair_of(b, a, false);
  ASSERT_NE(g, nullptr);
  cell_matrix_typ* m = dp_match_terminal_rows(g, 0);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(cell_matrix_rows(m), 3) << "the net of more pins gives the rows";
  // Each of A's pins has its row; B's pins sit beside their A pins, and
  // the middle row stays incomplete.
  const std::pair<const term_typ*, const term_typ*> beside[] = {{a0, b0}, {a1, nullptr}, {a2, b2}};
  for (int k = 0; k < 3; ++k) {
    const void* a_pin = cell_at(m, 1, k);
    const void* b_pin = cell_at(m, 0, k);
    bool found = false;
    for (const auto& [ap, bp] : beside)
      if (ap == a_pin) {
        found = true;
        EXPECT_EQ(b_pin, bp) << "row " << k;
      }
    EXPECT_TRUE(found) << "row " << k << " has one of A's pins";
  }
  free_cell_matrix(m);
  dp_set_group_rows(g, 0);
}

TEST_F(PairPlanning, PinsOfOtherComponentsOutOfReachMakeNoRows) {
  padstack_typ* pad = db.through_pad("th", 100);
  image_typ* one = db.image("ONE");
  db.image_pin(one, "1", 0, 0, pad);
  net_typ* a = db.net("A");
  net_typ* b = db.net("B");
  db.connect(a, db.component("A1", one, 0, 0), "1");
  db.connect(a, db.component("A2", one, 0, 500), "1");
  // Beyond the fill pass's reach: the limit grows to half the spread.
  db.connect(b, db.component("B1", one, 3 * pseudo_inch, 0), "1");
  db.connect(b, db.component("B2", one, 3 * pseudo_inch, 500), "1");
  dp_group_typ* g = pair_of(a, b, false);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(dp_match_terminal_rows(g, pseudo_inch), nullptr);
  EXPECT_EQ(dp_plan_group_connections(g, 0, true), 0);
  dp_dissolve_group(g);
  EXPECT_EQ(pair_of(a, b, true, "FAR"), nullptr) << "a group whose planning fails is not formed";
  EXPECT_EQ(dp_net_group(a), nullptr);
}

TEST_F(PairPlanning, EveryMemberGetsTheSameJoinsTiedPairwise) {
  // Three places in a line: the two nearer pairs of places are joined, the
  // far one is not, and a pin of B left over joins its nearest place.
  net_typ* a = db.net("A");
  net_typ* b = db.net("B");
  // Made first, the left-over pin is the last of B's list: the rows that
  // the other pins make come first.
  at(b, PIN, 31000, 5000000, 1);
  for (int32_t x : {0, 10000, 30000}) {
    at(a, PIN, x, 0, 1);
    at(b, PIN, x, 500, 1);
  }
  dp_group_typ* g = pair_of(a, b, true);
  ASSERT_NE(g, nullptr);
  const std::set<std::pair<int32_t, int32_t>> rows_joined{{0, 10000}, {10000, 30000}};
  EXPECT_EQ(joins_by_x(a), rows_joined);
  std::set<std::pair<int32_t, int32_t>> b_joined = rows_joined;
  b_joined.insert({30000, 31000});
  EXPECT_EQ(joins_by_x(b), b_joined);
  int tied = 0;
  for (guide_typ* q = a->first_guides; q; q = q->next) {
    ASSERT_NE(q->pair, nullptr);
    const guide_typ* partner = guide_pair_member(q);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->owner, b);
    EXPECT_EQ(partner->from->x, q->from->x) << "partners join the same rows";
    EXPECT_EQ(partner->to->x, q->to->x);
    ++tied;
  }
  EXPECT_EQ(tied, 2);
  // The routers rebuild every net's guides before a pass: the joins stay.
  a->flags &= ~net_flags::kSuperValid;
  build_super(a);
  EXPECT_EQ(joins_by_x(a), rows_joined);
  for (const guide_typ* q = a->first_guides; q; q = q->next) EXPECT_NE(q->pair, nullptr);
  for (net_typ* n : {a, b})
    for (guide_typ* q = n->first_guides; q; q = q->next) EXPECT_NE(q->path, nullptr) << "each join has its wire";
  EXPECT_EQ(dp_plan_group_connections(g, 0, true), 2) << "planning again gives the same joins";
  EXPECT_EQ(joins_by_x(a), rows_joined);
}

}  // namespace

namespace {

TEST_F(PairPlanning, AWeakLinkIsNeverJoinedAndNoPinIsLeftAlone) {
  // Three places in a line; A's first two are held by a weak fixed link.
  // The near pair of places is joined, the place weakly linked to it
  // leaves every pin group, and its pins still get a connection.
  net_typ* a = db.net("A");
  net_typ* b = db.net("B");
  std::vector<term_typ*> as, bs;
  for (int32_t x : {30000, 8000, 0}) {
    as.push_back(at(a, PIN, x, 0, 1));
    bs.push_back(at(b, PIN, x, 500, 1));
  }
  wire_typ* weak = db.connection(a, as[2], as[1]);
  weak->setProtectedMark(true);
  weak->setJoinType(JOIN_WEAK);
  dp_group_typ* g = pair_of(a, b, true);
  ASSERT_NE(g, nullptr);
  int paired = 0;
  for (const guide_typ* q = a->first_guides; q; q = q->next) {
    const int32_t lo = std::min(q->from->x, q->to->x), hi = std::max(q->from->x, q->to->x);
    if (q->pair) {
      ++paired;
      EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(8000, 30000)) << "the weakly linked place is not joined";
    }
  }
  EXPECT_EQ(paired, 1);
  EXPECT_EQ(joins_by_x(a).count({0, 8000}), 1u) << "the weak link keeps a guide of its own";
  EXPECT_EQ(number_net_islands(b), 1) << "B's pin at the left-out place is still joined";
}

}  // namespace
