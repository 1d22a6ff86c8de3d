// The constructive placement order, connectivity groups and clusters on
// pictures with known connectivity.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "place/cost/fixture.h"
#include "place/engine/clusters.h"
#include "place/engine/connectivity.h"
#include "place/engine/groups.h"
#include "place/engine/init_order.h"
#include "place/engine/pgroups.h"
#include "place/engine/place_cost.h"

namespace {

std::vector<std::string> placed_names;
int by_type_calls = 0;

// Places the component at the cell its connections ask for, as the engine's
// one-component placement does, and notes the order.
void place_at_target(int comp) {
  double row = 0, col = 0, cost = 0;
  int found = 0;
  plc_eval_cost(1, comp, 0, -1, &row, &col, &found, 0, &cost);
  if (!found) row = col = 0;  // the seed
  plc_move_component_cells(comp, static_cast<int>(std::lround(row)), static_cast<int>(std::lround(col)) + 1);
  plc_conn.comps[comp].placed = true;
  placed_names.push_back(plc_conn.comps[comp].name);
}

struct order_fixture : conn_fixture {
  order_fixture() {
    placed_names.clear();
    by_type_calls = 0;
    plc_order_reset();
    plc_order_calls = plc_order_call_table{};
    plc_order_calls.place_component = place_at_target;
    plc_order_calls.place_by_type = [] { ++by_type_calls; };
  }
  ~order_fixture() {
    plc_order_reset();
    plc_order_calls = plc_order_call_table{};
  }
};

}  // namespace

TEST(PlaceInitialOrder, SeedPairThenStrongestTieToThePlaced) {
  order_fixture f;
  plc_conn.set.mode_code = 1;
  const int im = f.image("u");
  std::vector<int> c;
  for (const char* name : {"E", "D", "C", "B", "A"}) c.push_back(f.comp(name, im, 30, 30, false));
  const int e = c[0], d = c[1], cc = c[2], b = c[3], a = c[4];
  const int r = f.comp("R", im, 30, 30, false);
  plc_conn.comps[r].discrete = 1;
  for (int i = 0; i < 3; ++i) f.net("ab", {{a}, {b}});  // the seed pair: 3/11 + 3
  f.net("bc", {{b}, {cc}});
  for (int i = 0; i < 2; ++i) f.net("cd", {{cc}, {d}});  // 2/11 + 2, less than A-B
  f.net("de", {{d}, {e}});
  f.net("ar", {{a}, {r}});

  plc_choose_seed_pair();
  ASSERT_EQ(placed_names, (std::vector<std::string>{"B", "A"}));  // list order: B before A
  plc_initial_place_sequence();
  EXPECT_EQ(placed_names, (std::vector<std::string>{"B", "A", "C", "D", "E"}));
  EXPECT_EQ(plc_order.place_order, (std::vector<int>{b, a, cc, d, e}));
  // Each one went next to the component it ties to.
  EXPECT_EQ(plc_conn.comps[cc].grid_col, plc_conn.comps[b].grid_col + 1);
  EXPECT_EQ(plc_conn.comps[d].grid_col, plc_conn.comps[cc].grid_col + 1);
  // The discrete is left for the placement by type.
  EXPECT_FALSE(plc_conn.comps[r].placed);
  EXPECT_EQ(by_type_calls, 1);
}

TEST(PlaceInitialOrder, NothingPlacedAndSingleSelectedSeed) {
  order_fixture f;
  const int im = f.image("u");
  const int a = f.comp("A", im, 0, 0, false), b = f.comp("B", im, 0, 0, false);
  f.net("ab", {{a}, {b}});
  plc_initial_place_sequence();
  EXPECT_TRUE(placed_names.empty());
  EXPECT_EQ(by_type_calls, 0);

  plc_conn.comps[b].selected = true;
  plc_conn.set.selected_only = true;
  plc_choose_seed_pair();
  EXPECT_EQ(placed_names, (std::vector<std::string>{"B"}));

  order_fixture g;
  const int im2 = g.image("u");
  g.comp("X", im2, 0, 0, false);
  g.comp("Y", im2, 0, 0, false);
  plc_choose_seed_pair();
  EXPECT_TRUE(plc_order.no_seed_pair);
}

TEST(PlaceInitialOrder, PriorityScoresEightyWithoutLinks) {
  order_fixture f;
  plc_conn.set.mode_code = 1;
  const int im = f.image("u");
  const int p = f.comp("P", im, 0, 0, true), q = f.comp("Q", im, 0, 0, false);
  f.net("pq", {{p}, {q}});
  const int lone = f.comp("L", im, 0, 0, false);
  plc_conn.comps[lone].priority = 200;
  plc_conn.set.placeable_count = 60;
  plc_count_placed_per_net();
  // Q scores 1 link / 1 net + strength 1.  L has no link, but its priority
  // on a design of more than 50 components with both sides below 65 percent
  // makes its score 80.
  EXPECT_EQ(plc_choose_next_component(0), lone);
  // At exactly 50 components with the crowded-IC stage on, L's priority does
  // not count at all.
  plc_order.overfull_stage = -1;
  plc_conn.set.placeable_count = 50;
  EXPECT_EQ(plc_choose_next_component(0), q);
}

TEST(PlaceGroups, MediumNetsFormAGroupOfEqualFootprints) {
  conn_fixture f;
  const int im = f.image("ic");
  plc_conn.images[im].width = plc_conn.images[im].height = 100;
  const int small = f.image("r");
  std::vector<int> g;
  for (int i = 0; i < 5; ++i) g.push_back(f.comp("G", im, 0, i * 10));
  const int odd = f.comp("Odd", small, 9, 9);
  for (int n = 0; n < 8; ++n) {
    const int o1 = f.comp("O", small, 5, n), o2 = f.comp("O", small, 6, n);
    f.net("bus", {{g[0]}, {g[1]}, {g[2]}, {g[3]}, {g[4]}, {o1}, {o2}});
  }
  f.net("x", {{g[0]}, {odd}});
  plc_form_connectivity_groups(0);
  for (int c : g) {
    EXPECT_EQ(plc_conn.comps[c].group, 1);
    // 8 grouped nets; the members' smallest net count is 8.
    EXPECT_EQ(plc_conn.comps[c].group_size, 8);
  }
  // 4 x (8 big nets / (8 nets / 6) + 0.5), truncated; G0 has a ninth net.
  EXPECT_EQ(plc_conn.comps[g[1]].priority, 26);
  EXPECT_EQ(plc_conn.comps[odd].group, 0);
  EXPECT_EQ(plc_groups.group_counter, 1);
  EXPECT_EQ(plc_conn.nets[0].big_mark, 1);

  plc_form_connectivity_groups(1);
  for (int c : g) EXPECT_EQ(plc_conn.comps[c].group, 0);
  for (const plc_net_rec& n : plc_conn.nets) EXPECT_EQ(n.big_mark, 0);
}

TEST(PlaceGroups, FixedComponentPullsNeighboursSharingFourNets) {
  for (int shared : {3, 4}) {
    SCOPED_TRACE(shared);
    conn_fixture f;
    const int im = f.image("u");
    const int fx = f.comp("F", im, 0, 0), d = f.comp("D", im, 0, 5, false);
    plc_conn.comps[fx].fixed = true;
    for (int i = 0; i < shared; ++i) f.net("n", {{fx}, {d}});
    const int other = f.comp("X", im, 0, 9, false);
    f.net("x", {{d}, {other}});
    plc_form_connectivity_groups(0);
    // 4 x big ratio 0.5 = 2 for four shared nets, nothing for three.
    EXPECT_EQ(plc_conn.comps[d].priority, shared == 4 ? 2 : 0);
  }
}

TEST(PlaceClusters, PartnersAndClustersByMode) {
  struct row {
    bool ic;
    int cd_cluster;  // cluster of C and D
  };
  for (const row& r : {row{false, 0}, row{true, 2}}) {
    SCOPED_TRACE(r.ic);
    conn_fixture f;
    plc_clusters = plc_cluster_state{};
    plc_pgroups_clear();
    plc_conn.set.ic_mode = r.ic;
    plc_conn.set.placeable_count = 40;
    const int im = f.image("u");
    const int a = f.comp("A", im, 0, 0, false), b = f.comp("B", im, 0, 0, false);
    const int c = f.comp("C", im, 0, 0, false), d = f.comp("D", im, 0, 0, false);
    for (int i = 0; i < 3; ++i) f.net("ab", {{a}, {b}});
    for (int i = 0; i < 2; ++i) f.net("cd", {{c}, {d}});
    for (plc_comp_rec& x : plc_conn.comps) x.connection_count = static_cast<int>(x.pins.size());
    plc_find_cluster_partners();
    EXPECT_EQ(plc_conn.comps[a].partner, b);
    EXPECT_EQ(plc_conn.comps[b].partner, a);
    // s/3 + w/3 + w with s = w = 3, halved.
    EXPECT_DOUBLE_EQ(plc_conn.comps[a].affinity, 2.5);
    EXPECT_EQ(plc_conn.comps[c].partner, r.ic ? d : -1);
    plc_form_clusters();
    EXPECT_EQ(plc_conn.comps[a].cluster_index, 1);
    EXPECT_EQ(plc_conn.comps[b].cluster_index, 1);
    EXPECT_EQ(plc_conn.comps[c].cluster_index, r.cd_cluster);
    EXPECT_EQ(plc_conn.comps[d].cluster_index, r.cd_cluster);
    // Each cluster is a placement group of its number.
    EXPECT_NE(plc_find_pgroup(1), nullptr);
    EXPECT_EQ(plc_find_pgroup(2) != nullptr, r.cd_cluster == 2);
    plc_clusters = plc_cluster_state{};
    plc_pgroups_clear();
  }
}

TEST(PlaceClusters, GroupIdsPairFirstAndSeedLimit) {
  conn_fixture f;
  plc_clusters = plc_cluster_state{};
  const int im = f.image("u");
  const int a = f.comp("A", im, 0, 0, false), b = f.comp("B", im, 0, 0, false);
  plc_conn.comps[a].group_id = plc_conn.comps[b].group_id = 3;
  plc_form_clusters();
  EXPECT_EQ(plc_conn.comps[a].partner, b);
  EXPECT_DOUBLE_EQ(plc_conn.comps[b].affinity, 100.0);
  EXPECT_EQ(plc_conn.comps[a].cluster_index, plc_conn.comps[b].cluster_index);
  EXPECT_NE(plc_conn.comps[a].cluster_index, 0);

  plc_clusters.seed_mode = true;
  plc_clusters.seed_limit = 2;
  EXPECT_EQ(plc_cluster_size_check(a, 0).status, 2);
  plc_clusters.seed_limit = 3;
  EXPECT_EQ(plc_cluster_size_check(a, 0).status, 0);
  plc_clusters = plc_cluster_state{};
}

// A component joins the cluster its nets reach only when the tie beats
// where it is now: 0.3 of its present strength outside IC mode at the
// first try.  C's one net to A scores (1 + 1 + 1) / 2 = 1.5.
TEST(PlaceClusters, ABestClusterMustBeatThePresentTie) {
  struct row {
    double affinity;
    bool reaches_cluster;
    int found;
  };
  for (const row& r : {row{0.0, true, 1}, row{4.9, true, 1}, row{5.0, true, 0}, row{0.0, false, 0}}) {
    SCOPED_TRACE(r.affinity);
    conn_fixture f;
    plc_clusters = plc_cluster_state{};
    const int im = f.image("u");
    const int a = f.comp("A", im, 0, 0, false), b = f.comp("B", im, 0, 0, false);
    const int c = f.comp("C", im, 0, 0, false), d = f.comp("D", im, 0, 0, false);
    f.net("ab", {{a}, {b}});
    f.net("c", {{c}, {r.reaches_cluster ? a : d}});
    plc_conn.comps[a].cluster_index = plc_conn.comps[b].cluster_index = 1;
    plc_conn.comps[c].affinity = r.affinity;
    double strength = -1.0;
    EXPECT_EQ(plc_best_cluster_for(c, 1, 0.05, false, false, &strength), r.found);
    EXPECT_DOUBLE_EQ(strength, r.found ? 1.0 : 0.0);
  }
  plc_clusters = plc_cluster_state{};
}

// A full cluster is passed by when the pass asks for it (the super kind's
// pair clusters), so the component stays out rather than overfilling it.
TEST(PlaceClusters, AFullClusterTakesNoOneMoreWhenAsked) {
  conn_fixture f;
  plc_clusters = plc_cluster_state{};
  plc_conn.set.cluster_size_limit = 2;
  const int im = f.image("u");
  const int a = f.comp("A", im, 0, 0, false), b = f.comp("B", im, 0, 0, false);
  const int c = f.comp("C", im, 0, 0, false);
  f.net("ac", {{a}, {c}});
  plc_conn.comps[a].cluster_index = plc_conn.comps[b].cluster_index = 1;
  double strength = 0.0;
  EXPECT_EQ(plc_best_cluster_for(c, 1, 0.05, false, false, &strength), 1);
  EXPECT_EQ(plc_best_cluster_for(c, 1, 0.05, false, true, &strength), 0);
  plc_clusters.super_mode = true;
  EXPECT_EQ(plc_best_cluster_for(c, 1, 0.05, false, false, &strength), 0);
  plc_clusters = plc_cluster_state{};
  plc_conn.set.cluster_size_limit = 4;
}

TEST(PlaceGroups, SidePrioritiesOnlyOnCrowdedTwoSidedBoards) {
  struct row {
    int sides;
    double front, back;
    int priority;  // of a front-bound component
  };
  const row rows[] = {
      {1, 80, 80, 0},
      {2, 50, 5, 0},
      {2, 60, 10, 500},  // the front is the first side
      {2, 40, 60, 250},  // the back is
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.front);
    conn_fixture f;
    plc_group_calls.permitted_sides = [](int) { return 0; };
    plc_conn.set.side_count = r.sides;
    plc_conn.set.side_fill_front = r.front;
    plc_conn.set.side_fill_back = r.back;
    const int im = f.image("ic");
    const int c = f.comp("U", im, 0, 0, false);
    plc_form_connectivity_groups(0);
    EXPECT_EQ(plc_conn.comps[c].priority, r.priority);
    EXPECT_EQ(plc_conn.set.two_side_pressure, r.priority > 0);
    EXPECT_EQ(plc_conn.images[im].preferred_side, r.priority > 0 ? 0 : 2);
    plc_group_calls = plc_group_call_table{};
  }
}
