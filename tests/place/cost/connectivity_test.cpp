// Net-size limits, block counts and the connectivity scores, on small
// pictures whose figures are worked out by hand.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "place/cost/fixture.h"
#include "place/engine/connectivity.h"
#include "place/engine/net_limits.h"

namespace {

// Nets of the given pin counts (count, pins) and nothing else.
void nets_of_sizes(std::vector<std::pair<int, int>> sizes) {
  // Each record gets a pin count and no pin entries, so these nets suit only code that reads
  // pin_count. They are appended in the order of the pairs, so {{7, 40}, {7, 60}} puts the 40-pin
  // nets at indexes 0 to 6 and the 60-pin nets at 7 to 13.
  for (auto [count, pins] : sizes)
    for (int i = 0; i < count; ++i) {
      plc_net_rec n;
      n.pin_count = pins;
      plc_conn.nets.push_back(n);
    }
}

}  // namespace

TEST(PlaceNetLimits, BreakAndLimitsFollowTheHistogram) {
  // A brk of 0 stands for no break found; small and large then take the values that the mode and
  // the planes give.
  struct row {
    const char* what;
    std::vector<std::pair<int, int>> sizes;
    bool ic;
    int mode;
    bool planes;
    int brk, small, large;
  };
  // The break and the limits need not be equal: the dense 60-pin row breaks at 60 with both limits
  // one higher, while the sparse IC row breaks at 29, one below its 30-pin nets, and lowers only
  // the small limit.
  const row rows[] = {
      {"small nets only", {{20, 2}, {5, 4}}, false, 1, false, 0, 35, 50},
      {"dense 40 and 60 pin nets", {{7, 40}, {7, 60}}, false, 1, false, 60, 61, 61},
      {"sparse IC entry above 25", {{2, 30}, {9, 3}}, true, 1, false, 29, 29, 50},
      {"sparse entry on a PCB sets nothing", {{2, 30}}, false, 1, false, 0, 35, 50},
      {"huge nets only count in the last entry", {{10, 150}}, false, 1, false, 0, 35, 50},
      {"autodiscrete without planes", {{20, 2}}, false, 50, false, 0, 35, 500},
      {"autodiscrete with planes", {{20, 2}}, false, 50, true, 0, 35, 50},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // A new fixture for each row, because nets_of_sizes only appends to the shared plc_conn and
    // the histogram must hold this row's nets alone.
    conn_fixture f;
    nets_of_sizes(r.sizes);
    plc_conn.set.ic_mode = r.ic;
    plc_conn.set.mode_code = r.mode;
    plc_conn.set.has_power_planes = r.planes;
    plc_conn.set.net_size_limit_large = 7;  // overwritten by every derivation
    plc_set_net_size_limits();
    EXPECT_EQ(plc_conn.set.net_size_break, r.brk);
    EXPECT_EQ(plc_conn.set.net_size_limit_small, r.small);
    EXPECT_EQ(plc_conn.set.net_size_limit_large, r.large);
  }
}

TEST(PlaceNetLimits, PowerNetsStayOutOfTheHistogram) {
  conn_fixture f;
  nets_of_sizes({{7, 40}, {7, 60}});
  // Index 7 is the first 60-pin net. With those seven marked as power, the break falls from the 60
  // of the dense row above to 40.
  for (size_t i = 7; i < plc_conn.nets.size(); ++i) plc_conn.nets[i].power = true;
  plc_set_net_size_limits();
  EXPECT_EQ(plc_conn.set.net_size_break, 40);
  EXPECT_EQ(plc_conn.set.net_size_histogram[60], 0);
}

TEST(PlaceNetLimits, BlockCountsOverTheGrid) {
  struct row {
    int parts, rows, cols;
    int count, block_rows, block_cols;
  };
  // The blocks fit inside the grid in each row: 3 * 9 = 27 of 30 rows and 3 * 2 = 6 of 7 columns.
  // The size is not always the plain quotient, as 40 / 3 gives 13 where 12 is expected. With no
  // parts there is still one block.
  const row rows[] = {{0, 2, 5, 1, 2, 4}, {9, 30, 7, 3, 9, 2}, {12, 40, 40, 3, 12, 12}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.parts);
    conn_fixture f;
    const int im = f.image("u");
    std::vector<plc_pin_at> pins;
    for (int i = 0; i < r.parts; ++i) pins.push_back({f.comp("U", im, 0, i)});
    const int d = f.comp("R", im, 0, 0);
    plc_conn.comps[d].discrete = 1;
    // The discrete is connected only through the first part's net, so in the row without parts it
    // has no net and must not be counted.
    if (!pins.empty()) f.net("sig", {pins.begin()[0], {d}});
    // The other parts get a net with a single pin, which is enough to count as connected.
    for (size_t i = 1; i < pins.size(); ++i) f.net("sig", {pins[i]});
    plc_conn.set.grid_rows = r.rows;
    plc_conn.set.grid_cols = r.cols;
    plc_set_block_counts();
    EXPECT_EQ(plc_conn.set.connected_parts, r.parts);
    EXPECT_EQ(plc_conn.set.connected_discretes, r.parts > 0 ? 1 : 0);
    EXPECT_EQ(plc_conn.set.block_count, r.count);
    EXPECT_EQ(plc_conn.set.block_rows, r.block_rows);
    EXPECT_EQ(plc_conn.set.block_cols, r.block_cols);
  }
}

TEST(PlaceConnectivity, AutoNetListHoldsEachNetOnce) {
  conn_fixture f;
  const int im = f.image("u");
  const int a = f.comp("A", im, 0, 0);
  // Two pins of A, one column apart, lie on the same net, so building the net already meets the
  // duplicate case once before the explicit call below repeats it.
  const int n = f.net("n", {{a}, {a, 0, 1}});
  EXPECT_EQ(plc_conn.comps[a].net_count, 1);
  plc_add_auto_net(a, n);
  EXPECT_EQ(plc_conn.comps[a].net_count, 1);
  EXPECT_EQ(plc_conn.comps[a].nets.size(), 1u);
}

TEST(PlaceConnectivity, NetWeightCountsFullOncePlaced) {
  conn_fixture f;
  const int im = f.image("r");
  const int a = f.comp("A", im, 0, 0, false), b = f.comp("B", im, 0, 5, false);
  const int c = f.comp("C", im, 0, 9, false), d = f.comp("D", im, 3, 0, false);
  const int n = f.net("n", {{a}, {b}, {c}, {d}});
  plc_conn.nets[n].weight = 12;
  // None of the four components is placed, so a quarter of the weight counts: 12 / 4. Passing 1
  // gives the full weight regardless.
  EXPECT_DOUBLE_EQ(plc_net_weight(n, 0), 3.0);
  EXPECT_DOUBLE_EQ(plc_net_weight(n, 1), 12.0);
  plc_conn.comps[c].placed = true;
  // One placed component out of four is enough for the full weight; it does not grow with the
  // placed share.
  EXPECT_DOUBLE_EQ(plc_net_weight(n, 0), 12.0);
}

TEST(PlaceConnectivity, PairStrengthCountsEachSharedNetOnce) {
  conn_fixture f;
  const int im = f.image("u");
  const int a = f.comp("A", im, 0, 0), b = f.comp("B", im, 0, 5), c = f.comp("C", im, 0, 9);
  f.net("two", {{a}, {b}});
  f.net("three", {{a}, {b}, {c}});
  f.net("twice", {{a}, {b}, {b, 1, 0}});  // two pins of B: one shared net
  // The divisor follows pins, not components: "twice" joins two components with three pins, so it
  // adds 1/2 and not 1.
  const plc_pair_result r = plc_pair_connectivity(a, b, false);
  EXPECT_EQ(r.shared, 3);
  EXPECT_EQ(r.big, 0);
  // 1/(2-1) + 1/2 + 1/2, plus 2 * 3 shared / 3 scanned.
  EXPECT_DOUBLE_EQ(r.strength, 4.0);
  EXPECT_DOUBLE_EQ(r.big_ratio, 0.5);
}

// The three calls depend on their order. The first leaves big_mark on the five-pin net in IC mode,
// the second passes true and leaves marked nets out, and the third passes false and counts both
// nets again.
TEST(PlaceConnectivity, BigNetsDependOnModeAndRepeatSkipsThem) {
  for (bool ic : {false, true}) {
    SCOPED_TRACE(ic);
    conn_fixture f;
    plc_conn.set.ic_mode = ic;
    const int im = f.image("u");
    const int a = f.comp("A", im, 0, 0), b = f.comp("B", im, 0, 5);
    const int x = f.comp("X", im, 1, 0), y = f.comp("Y", im, 2, 0), z = f.comp("Z", im, 3, 0);
    const int five = f.net("five", {{a}, {b}, {x}, {y}, {z}});
    f.net("two", {{a}, {b}});
    const plc_pair_result first = plc_pair_connectivity(a, b, false);
    EXPECT_EQ(first.big, ic ? 1 : 0);
    EXPECT_EQ(plc_conn.nets[five].big_mark, ic ? 1 : 0);
    const plc_pair_result again = plc_pair_connectivity(a, b, true);
    EXPECT_EQ(again.shared, ic ? 1 : 2);
    const plc_pair_result cleared = plc_pair_connectivity(a, b, false);
    EXPECT_EQ(cleared.shared, 2);
  }
}

TEST(PlaceConnectivity, FixedNeighbourWeightFollowsPlacedShare) {
  conn_fixture f;
  const int im = f.image("u");
  const int c = f.comp("C", im, 0, 0, false);
  const int p = f.comp("P", im, 0, 5, true), q = f.comp("Q", im, 0, 9, false);
  const int n1 = f.net("n1", {{c}, {p}});
  const int n2 = f.net("n2", {{c}, {q}});
  plc_conn.nets[n1].weight = 4;
  plc_conn.nets[n2].weight = 6;
  // Half of the weighted nets reach a placed component: 1/2 * 2 * 4.
  EXPECT_DOUBLE_EQ(plc_fixed_neighbour_weight(c, 0), 4.0);
  // With 1 as the second argument the weights are summed whether or not the neighbour is placed: 4
  // + 6.
  EXPECT_DOUBLE_EQ(plc_fixed_neighbour_weight(c, 1), 10.0);
  // With both neighbours placed the factor becomes 5 instead of share times 2, so the score jumps
  // to 50 rather than 1 * 2 * 10 = 20.
  plc_conn.comps[q].placed = true;
  EXPECT_DOUBLE_EQ(plc_fixed_neighbour_weight(c, 0), 50.0);  // 5 * (4 + 6)
}

TEST(PlaceConnectivity, LengthRuleBonuses) {
  conn_fixture f;
  const int im = f.image("u");
  const int c = f.comp("C", im, 0, 0, false);
  const int a = f.comp("A", im, 0, 3, true), b = f.comp("B", im, 0, 6, false), d = f.comp("D", im, 0, 9, true);
  // Pin order A, C, B, D: the placed component before C counts, the unplaced
  // one after it does not.
  const int chain = f.net("chain", {{a}, {c}, {b}, {d}});
  plc_conn.nets[chain].flags = plc_net_flag::kOrdered;
  // Only direct neighbours in pin order count, 5 for each placed one. D is placed but adds
  // nothing, since B stands between it and C.
  EXPECT_DOUBLE_EQ(plc_net_end_bonus(chain, c), 5.0);
  plc_conn.comps[b].placed = true;
  EXPECT_DOUBLE_EQ(plc_net_end_bonus(chain, c), 10.0);
  EXPECT_DOUBLE_EQ(plc_net_end_bonus(chain, a), 0.0 + 0.0);  // C after A is unplaced

  const int ruled = f.net("ruled", {{c, 1, 0}, {b, 1, 0}, {a, 1, 0}});
  plc_conn.nets[ruled].flags = plc_net_flag::kOrdered | plc_net_flag::kFromToOrder;
  // Looks up both pins on the ruled net, so the components passed in must already have a pin
  // there.
  auto fromto = [&](int from, int to, int32_t max) {
    plc_fromto_rec r;
    r.from_pin = f.pin(from, ruled);
    r.to_pin = f.pin(to, ruled);
    r.length_rule = true;
    r.max_length = max;
    plc_conn.nets[ruled].fromtos.push_back(r);
  };
  // B was placed for the chain checks above. Left so, the first rule would earn 50 instead of 25
  // and the sum would be 100.
  plc_conn.comps[b].placed = false;
  fromto(c, b, 500);        // neither placed: 25
  fromto(c, a, 500);        // A placed: 50
  fromto(c, a, INT32_MIN);  // no limit: nothing
  fromto(b, a, 500);        // not C's: nothing
  EXPECT_DOUBLE_EQ(plc_length_rule_pair_bonus(ruled, c), 75.0);
  // Set by hand, like the net flags. The extra 5 comes from the chain, where A is again C's only
  // placed neighbour; on the ruled net C comes first and B, next to it, is unplaced.
  plc_conn.comps[c].has_ordered_nets = true;
  EXPECT_DOUBLE_EQ(plc_length_rule_bonus(c), 75.0 + 5.0);
}

TEST(PlaceConnectivity, PlacedCountsPerNet) {
  conn_fixture f;
  const int im = f.image("u");
  const int a = f.comp("A", im, 0, 0, true), b = f.comp("B", im, 0, 3, true), c = f.comp("C", im, 0, 6, false);
  const int n1 = f.net("n1", {{a}, {b}, {c}});
  const int n2 = f.net("n2", {{c}, {a}});
  const int gnd = f.net("gnd", {{a}, {b}});
  // Must be set before counting: both components on this net are placed, yet a power net keeps a
  // count of 0.
  plc_conn.nets[gnd].power = true;
  EXPECT_EQ(plc_count_placed_per_net(), 2);
  EXPECT_EQ(plc_conn.nets[n1].placed_count, 2);
  EXPECT_EQ(plc_conn.nets[n2].placed_count, 1);
  EXPECT_EQ(plc_conn.nets[gnd].placed_count, 0);
  // This call rewrites the same placed_count field under another rule: n1 drops from 2 to 1
  // although A and B are both still placed. What the field means therefore depends on which of the
  // two functions ran last.
  plc_count_placed_on_nets(true, c);
  EXPECT_EQ(plc_conn.nets[n1].placed_count, 1);
  EXPECT_EQ(plc_conn.nets[n2].placed_count, 1);
}
