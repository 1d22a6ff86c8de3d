// The member orders of a pair or bundle and the polarity a fat terminal
// gives wiring leaving it.
#include <gtest/gtest.h>

#include <vector>

#include "checks/pair_groups.h"
#include "checks/pair_polarity.h"
#include "database/pair_access.h"
#include "support/design_builder.h"

namespace {

// Every test starts with a fresh two-layer design. Groups are kept outside that design, so
// tear-down drops them or the next test would meet them.
struct PairPolarity : ::testing::Test {
  design_builder db{2};
  void TearDown() override { dp_reset_groups(); }
  // Makes nets M0, M1 and so on, each with two round pins 20000 apart on layer 1, in rows 1000
  // apart, and groups them without planning. Two members form an unnamed pair; more are given the
  // name B.
  dp_group_typ* group(int members) {
    std::vector<net_typ*> nets;
    for (int i = 0; i < members; ++i) {
      // Only nets with two pins or more can be paired.
      net_typ* n = db.net(("M" + std::to_string(i)).c_str());
      design_builder::round_pin(n, 0, 1000 * i, 200, 1);
      design_builder::round_pin(n, 20000, 1000 * i, 200, 1);
      nets.push_back(n);
    }
    pair_gap_table gaps;
    gaps.reset(2);
    return dp_make_groups(nets, gaps, false, false, members > 2 ? "B" : nullptr);
  }
};

TEST_F(PairPolarity, APairHasItsTwoOrdersAsPartners) {
  dp_group_typ* g = group(2);
  dp_reset_polarity_array(g, 5);
  ASSERT_NE(g->polarity, nullptr);
  EXPECT_EQ(g->polarity->capacity, 2) << "two members have two orders, however many connections";
  const int order[] = {0, 1};
  // Looking up an unknown order appends it. Rows count from 1 because 0 means none, and the pair's
  // reverse goes in beside it as row 2.
  EXPECT_EQ(dp_polarity_index(g->polarity, order), 1);
  const int* reverse = dp_polarity_row(g->polarity, 2);
  ASSERT_NE(reverse, nullptr);
  EXPECT_EQ(reverse[0], 1);
  EXPECT_EQ(reverse[1], 0);
  const int reversed[] = {1, 0};
  EXPECT_EQ(dp_polarity_index(g->polarity, reversed), 2) << "found, not appended";
  EXPECT_EQ(dp_append_polarity_array(g->polarity, order), 0) << "a second append does not fit";
  EXPECT_EQ(g->polarity->used, 2);
  EXPECT_EQ(dp_polarity_row(g->polarity, 3), nullptr);
  EXPECT_EQ(dp_polarity_row(g->polarity, 0), nullptr);
}

TEST_F(PairPolarity, CapacityFollowsConnectionsUpToThePermutations) {
  struct row {
    int members, connections, capacity;
  } rows[] = {{3, 0, 6}, {4, 0, 16}, {4, 3, 24}, {5, 10, 120}, {6, 1, 32}};
  for (const row& r : rows) {
    dp_group_typ* g = group(r.members);
    dp_reset_polarity_array(g, r.connections);
    EXPECT_EQ(g->polarity->capacity, r.capacity) << r.members << " members, " << r.connections << " connections";
    EXPECT_EQ(g->polarity->width, r.members);
    // The next round uses the names M0 onward and B again, so this round's group has to go first.
    dp_reset_groups();
  }
}

TEST_F(PairPolarity, ResetReusesAndClearsALargeEnoughArray) {
  dp_group_typ* g = group(3);
  dp_reset_polarity_array(g, 0);
  const int order[] = {2, 0, 1};
  ASSERT_EQ(dp_append_polarity_array(g->polarity, order), 1);
  const dp_polarity_array* before = g->polarity;
  dp_reset_polarity_array(g, 0);
  EXPECT_EQ(g->polarity, before);
  EXPECT_EQ(g->polarity->used, 0);
  EXPECT_EQ(dp_find_polarity_row(g->polarity, order), 0);
  // The stored order began with 2, so a 0 here proves the old row was wiped and not merely left
  // uncounted.
  EXPECT_EQ(dp_polarity_slot(g->polarity, 1)[0], 0) << "rows cleared";
  EXPECT_EQ(dp_polarity_index(nullptr, order), 0);
}

TEST_F(PairPolarity, PartnersTablesAndCrossingDirections) {
  struct partner {
    // Partners are neighbours, an odd index with the even one after it; 0 and 255 stand outside
    // the pairing and map to themselves.
    int index, expected;
  } partners[] = {{0, 0}, {255, 255}, {1, 2}, {2, 1}, {7, 8}, {8, 7}};
  for (const partner& p : partners) EXPECT_EQ(dp_polarity_partner(p.index), p.expected) << p.index;

  dp_polarity_table* t = dp_new_polarity_table(2);
  dp_put_polar(t, 2, 4, 3);
  dp_put_polar(t, 1, 0, 9);  // no such direction: nothing stored
  dp_put_polar(t, 3, 1, 9);  // no such layer
  EXPECT_EQ(dp_get_polar(t, 2, 4), 3);
  EXPECT_EQ(dp_get_polar(t, 2, 3), 0);
  for (int d : {0, 5}) EXPECT_EQ(dp_get_polar(t, 1, d), 0) << d;
  EXPECT_EQ(dp_get_polar(nullptr, 1, 1), 0);
  dp_set_polar_flags(t, 3);
  EXPECT_EQ(dp_polar_flags(t), 3);
  delete t;

  // Directions 1 to 4 and 5 to 8 form two separate sets. Two directions cross when they belong to
  // one set and differ in parity, so 4 and 2, both even, cross only as the opposite ends of a step
  // of two.
  struct cross {
    int a, b;
    bool crosses;
  } crossings[] = {{1, 3, true}, {4, 2, true}, {1, 2, false}, {3, 4, false}, {5, 7, true}, {8, 6, true},
                   {5, 6, false}, {1, 5, false}, {0, 3, false}};
  for (const cross& c : crossings) EXPECT_EQ(dp_dirs_cross(c.a, c.b), c.crosses) << c.a << "," << c.b;
}

}  // namespace
