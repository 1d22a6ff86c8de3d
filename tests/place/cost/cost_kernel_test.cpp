// The cost kernels and their dispatcher, on one component C at cell (0, 0)
// and placed neighbours, with figures worked out by hand from the default
// parameters (aspect weights 1, escape penalty 50, side penalty 50, turn
// factor 3).
#include <gtest/gtest.h>

#include <climits>

#include "place/cost/fixture.h"
#include "place/engine/anchor.h"
#include "place/engine/connectivity.h"
#include "place/engine/place_cost.h"

namespace {

struct two_pin_case {
  const char* what;
  int row, col;        // the neighbour's pin
  int row_kind;        // C's image
  int side;            // the neighbour's side
  bool through_hole;   // the neighbour's image
  int weight;
  double bbox, star;
};

double run(int kind, int comp, int side = 0) {
  double row = -1, col = -1, cost = -1;
  int found = -1;
  plc_eval_cost(kind, comp, side, -1, &row, &col, &found, 0, &cost);
  return cost;
}

}  // namespace

TEST(PlaceCostKernels, BoundingBoxAndStarOnOneConnection) {
  const two_pin_case cases[] = {
      {"diagonal: box plus one bend", 3, 4, 0, 0, false, 0, 3 + 4 + 100, 3 + 4 + 100},
      {"straight against a wide pin", 0, 5, 1, 0, false, 0, 5 + 150, 5 + 150},
      {"straight along a tall pin", 0, 5, 2, 0, false, 0, 5, 5},
      {"surface-mount parts on two sides", 0, 5, 0, 1, false, 0, 5 + 100, 5 + 50},
      {"a through-hole part removes the side term", 0, 5, 0, 1, true, 0, 5, 5},
      {"weight 2 triples the length", 0, 5, 0, 0, false, 2, 15, 15},
      {"negative weight counts once", 0, 5, 0, 0, false, -3, 5, 5},
  };
  for (const two_pin_case& k : cases) {
    SCOPED_TRACE(k.what);
    conn_fixture f;
    const int ci = f.image("c", 1, 1, k.row_kind);
    const int di = f.image("d", 1, 1, 0, k.through_hole);
    const int c = f.comp("C", ci, 0, 0, false);
    const int d = f.comp("D", di, k.row, k.col, true, k.side);
    const int n = f.net("n", {{c}, {d}});
    plc_conn.nets[n].weight = static_cast<int16_t>(k.weight);
    EXPECT_DOUBLE_EQ(run(11, c), k.bbox);
    EXPECT_DOUBLE_EQ(run(2, c), k.star);
  }
}

TEST(PlaceCostKernels, NetsTheFilterLeavesOut) {
  conn_fixture f;
  const int im = f.image("u");
  const int c = f.comp("C", im, 0, 0, false), d = f.comp("D", im, 0, 5);
  const int power = f.net("gnd", {{c}, {d}});
  plc_conn.nets[power].power = true;
  const int wide = f.net("wide", {{c}, {d, 1, 0}}, 36);  // beyond the small limit
  EXPECT_DOUBLE_EQ(run(11, c), 0.0);
  // A discrete keeps nets up to the large limit.
  plc_conn.comps[c].discrete = 1;
  EXPECT_DOUBLE_EQ(run(11, c), 1 + 5 + 100);
  (void)wide;
}

TEST(PlaceCostKernels, OwnPinsOnlyAndTheAssociatedFallback) {
  conn_fixture f;
  const int im = f.image("u");
  const int big = f.image("big", 4, 2);
  const int c = f.comp("C", im, 0, 0, false);
  f.net("own", {{c}, {c, 0, 2}});
  EXPECT_DOUBLE_EQ(run(11, c), 2.0);  // the box of C's own pins
  EXPECT_DOUBLE_EQ(run(2, c), 0.0);   // the star has nothing to measure

  conn_fixture g;
  const int im2 = g.image("u");
  const int big2 = g.image("big", 4, 2);
  const int c2 = g.comp("C", im2, 0, 0, false);
  const int a = g.comp("A", big2, 10, 10, true);
  const int e = g.comp("E", im2, 0, 5, true);
  g.net("n", {{c2}, {e}});
  plc_conn.comps[c2].associated = a;
  // Only the associated component's pins count: nothing on the net, so the
  // cost is 100 times the distance of C's pin to A's centre (12, 11).
  EXPECT_DOUBLE_EQ(run(2, c2), 100.0 * (12 + 11));
  EXPECT_DOUBLE_EQ(run(11, c2), 100.0 * (12 + 11));
  (void)big;
}

TEST(PlaceCostKernels, SpreadInterchangeAndKind12) {
  struct row {
    int row_kind;
    double spread, interchange, kind12;
  };
  // D at (0, 3) is nearest, E at (4, 4) farthest.  Spread: k = 3 counted
  // plus one, 3 * nearest + 3 * farthest.  Interchange: the box (4 + 4)
  // plus the nearest pin's turn term.  Kind 12: the nearest distance with
  // the escape penalty raised to 200.
  const row rows[] = {
      {0, 3 * 3 + 3 * 8, 8, 3},
      {1, 3 * (3 + 150) + 3 * 8, 8 + 150, 3 + 600 + 3 * 200},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.row_kind);
    conn_fixture f;
    const int ci = f.image("c", 1, 1, r.row_kind);
    const int im = f.image("u");
    const int c = f.comp("C", ci, 0, 0, false);
    const int d = f.comp("D", im, 0, 3), e = f.comp("E", im, 4, 4);
    f.net("n", {{c}, {d}, {e}});
    EXPECT_DOUBLE_EQ(run(10, c), r.spread);
    plc_conn.set.mode_code = 60;
    EXPECT_DOUBLE_EQ(run(10, c), r.interchange);
    plc_conn.set.mode_code = 1;
    EXPECT_DOUBLE_EQ(run(12, c), r.kind12);
    EXPECT_DOUBLE_EQ(plc_cost.side_weight_same, 50.0);
  }
}

TEST(PlaceCostKernels, UnderSmdDiscreteHasNoTurnOrSideTerms) {
  conn_fixture f;
  const int ci = f.image("c", 1, 1, 1);
  const int im = f.image("u");
  const int c = f.comp("C", ci, 0, 0, false);
  const int d = f.comp("D", im, 0, 5, true, 1);
  f.net("n", {{c}, {d}});
  plc_conn.comps[c].discrete = 1;
  EXPECT_DOUBLE_EQ(run(11, c), 5 + 150 + 100);
  plc_cost.under_smd = 15;
  EXPECT_DOUBLE_EQ(run(11, c), 5);
}

// The interchange rounds ask for targets between their cost evaluations, and
// a discrete keeps the anchor the last target search left.  The interchange
// and kind 12 kernels must still see every placed pin: D at (0, 3) is the
// nearest, whatever component the anchor names.
TEST(PlaceCostKernels, AnAnchorLeftByATargetSearchNarrowsOnlyTheSpread) {
  struct row {
    const char* what;
    int kind, mode_code;
    double cost;
  };
  const row rows[] = {
      // Nearest D's 3 cells in place of the turn terms, plus the box 4 + 4.
      {"interchange", 10, 60, 3 + 8},
      {"kind 12", 12, 1, 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    conn_fixture f;
    const int im = f.image("u");
    const int c = f.comp("C", im, 0, 0, false);
    const int d = f.comp("D", im, 0, 3), e = f.comp("E", im, 4, 4);
    f.net("n", {{c}, {d}, {e}});
    plc_conn.comps[c].discrete = 1;
    plc_cost.under_smd = 15;
    plc_conn.set.mode_code = r.mode_code;
    for (int anchor : {-1, e, d}) {
      SCOPED_TRACE(anchor);
      plc_cost.anchor_component = anchor;
      EXPECT_DOUBLE_EQ(run(r.kind, c), r.cost);
    }
  }
}

TEST(PlaceCostDispatcher, FactorsLimitsAndKindsWithoutKernel) {
  conn_fixture f;
  const int im = f.image("u");
  const int c = f.comp("C", im, 0, 0, false);
  f.comp("D", im, 0, 5);
  struct row {
    int group_size;
    bool ic;
    double turn, same_group;
  };
  for (const row& r : {row{5, false, 3.0, 2.0}, row{6, false, 5.0, 2.0}, row{13, false, 10.0, 2.0},
                       row{13, true, 5.0, 10.0}}) {
    SCOPED_TRACE(r.group_size);
    plc_conn.comps[c].group_size = static_cast<int16_t>(r.group_size);
    plc_conn.set.ic_mode = r.ic;
    run(11, c);
    EXPECT_DOUBLE_EQ(plc_cost.turn_factor, r.turn);
    EXPECT_DOUBLE_EQ(plc_cost.same_group_factor, r.same_group);
  }
  plc_conn.set.ic_mode = false;
  plc_conn.set.net_size_break = 60;
  run(11, c);
  EXPECT_EQ(plc_conn.set.net_size_limit_small, 60);
  EXPECT_EQ(plc_conn.set.net_size_limit_large, 60);

  for (int kind : {3, 6, 7, 0, -1, 16}) {
    SCOPED_TRACE(kind);
    double row = -7, col = -7, cost = -7;
    int found = -7;
    plc_eval_cost(kind, c, 0, -1, &row, &col, &found, 0, &cost);
    EXPECT_EQ(cost, -7);
    EXPECT_EQ(row, -7);
    EXPECT_EQ(found, -7);
  }
  plc_cost.anchor_component = 1;
  run(11, c);
  EXPECT_EQ(plc_cost.anchor_component, -1);
}

TEST(PlaceCostDispatcher, IcSpreadAndModelKinds) {
  conn_fixture f;
  const int ci = f.image("c", 1, 1, 1);
  const int im = f.image("u");
  const int c = f.comp("C", ci, 0, 0, false);
  const int d = f.comp("D", im, 0, 3);
  f.net("n", {{c}, {d}});
  plc_conn.comps[d].group = 4;
  plc_conn.comps[c].group = 4;
  plc_conn.nets[0].big_mark = 4;
  // Same group on a straight connection against a wide pin: five times the
  // turn term; the IC turn factor is 5.
  plc_conn.set.ic_mode = true;
  EXPECT_DOUBLE_EQ(run(10, c), 2 * (3 + 5 * 5 * 50.0) + 2 * 3);
  plc_model_costs.cost_kind8 = [](int, int, int, int, double* cost) {
    *cost = 42;
    return 0;
  };
  EXPECT_DOUBLE_EQ(run(8, c), 42);
}

TEST(PlaceNetMeasures, OrderedNetWalksPlacedPinsWithPartnerSum) {
  conn_fixture f;
  const int im = f.image("u");
  const int a = f.comp("A", im, 0, 0), p = f.comp("P", im, 0, 3);
  const int u = f.comp("U", im, 5, 5, false);
  const int d = f.comp("D", im, 0, 6), c = f.comp("C", im, 0, 9, false);
  const int n = f.net("chain", {{a}, {p}, {u}, {d}, {c}});
  plc_conn.nets[n].flags = plc_net_flag::kOrdered;
  plc_conn.comps[c].partner = p;
  // Segments A-P, P-D (the unplaced U is skipped) and D-C, 3 cells each;
  // the partner sum grows to 3 and then 6 and stays there.
  EXPECT_DOUBLE_EQ(plc_cost_ordered_net(n, c, 0), 9 + 30 + 60 + 60);
  EXPECT_DOUBLE_EQ(plc_cost.last_ordered_cost, 159);
  const plc_ordered_stats s = plc_ordered_net_stats(n, c, 0);
  EXPECT_DOUBLE_EQ(s.distance, 9);
  EXPECT_EQ(s.segments, 3);
  EXPECT_EQ(s.turns, 0);
  // Without C the walk ends at D: a trailing placed pin adds nothing.
  EXPECT_EQ(plc_ordered_net_stats(n, -1, 0).segments, 2);
  plc_conn.nets[n].power = true;
  EXPECT_DOUBLE_EQ(plc_cost_ordered_net(n, c, 0), 0.0);
}

TEST(PlaceNetMeasures, LengthRuleExcess) {
  struct row {
    const char* what;
    int32_t max, min;
    int mode;
    double cost;
    int count;
  };
  // The two pins are 4 cells apart.
  const row rows[] = {
      {"exactly at the maximum", 4, INT32_MIN, 1, 0, 0},
      {"one cell too long", 3, INT32_MIN, 1, 5 + 100 * 180, 1},
      {"two short of the minimum", 4, 6, 1, 6 * 2, 0},
      {"minimum ignored by autodiscrete", 4, 6, 50, 0, 0},
      {"above the minimum subtracts the surplus", 4, 1, 1, -3, 0},
      {"unset maximum", INT32_MAX, 6, 1, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    conn_fixture f;
    const int im = f.image("u");
    const int a = f.comp("A", im, 0, 0), b = f.comp("B", im, 0, 4);
    const int n = f.net("n", {{a}, {b}});
    plc_fromto_rec ft;
    ft.from_pin = f.pin(a, n);
    ft.to_pin = f.pin(b, n);
    ft.length_rule = true;
    ft.max_length = r.max;
    ft.min_length = r.min;
    plc_conn.nets[n].fromtos.push_back(ft);
    plc_conn.set.mode_code = r.mode;
    double cost = -1;
    EXPECT_EQ(plc_length_rule_excess(n, -1, &cost, true), r.count);
    EXPECT_DOUBLE_EQ(cost, r.cost);
    EXPECT_EQ((plc_conn.comps[a].flag_word & kLengthViolation) != 0, r.count > 0);
  }
}

TEST(PlaceNetMeasures, NetBoxOfPlacedPins) {
  conn_fixture f;
  const int im = f.image("u");
  const int a = f.comp("A", im, 2, 1), b = f.comp("B", im, 5, 7), u = f.comp("U", im, 40, 40, false);
  const int n = f.net("n", {{a}, {b}, {u}});
  plc_cost.aspect_weight_y = 2.0;
  double cost = 1.0;
  EXPECT_EQ(plc_net_bbox_cost(n, &cost), 2);
  EXPECT_DOUBLE_EQ(cost, 1.0 + 2 * 3 + 6);
}

TEST(PlaceNetMeasures, NetSumAndPinOutline) {
  conn_fixture f;
  const int im = f.image("u", 2, 2);
  const int c = f.comp("C", im, 0, 0, false), d = f.comp("D", im, 0, 5);
  const int n = f.net("chain", {{c}, {d}});
  plc_conn.nets[n].flags = plc_net_flag::kOrdered;
  double cost = -1;
  int pins = -1, nets = -1;
  plc_cost_net_sum(c, 0, &cost, &pins, &nets);
  EXPECT_EQ(pins, 0);
  EXPECT_EQ(nets, 0);
  EXPECT_DOUBLE_EQ(cost, 5.0);
  // A square component scores the plain distance of its nearest pin.
  EXPECT_DOUBLE_EQ(plc_pin_outline_score(c, n, 3, 4, d, 0, 0, 0), 3 + 4);
  EXPECT_DOUBLE_EQ(plc_pin_outline_score(c, -1, 3, 4, d, 0, 0, 0), 0.0);
}

TEST(PlaceCostKernels, PairTermOverAnInternalNet) {
  for (double allowance : {0.0, 10.0}) {
    SCOPED_TRACE(allowance);
    conn_fixture f;
    const int im = f.image("u");
    const int c = f.comp("C", im, 0, 0, false), d = f.comp("D", im, 0, 4);
    const int real = f.net("real", {{c, 1, 1}, {d, 1, 1}});
    const int internal = f.net("internal", {{c}, {d}});
    for (int x : {c, d}) {
      plc_conn.comps[x].nets = {real};
      plc_conn.comps[x].net_count = 1;
    }
    plc_conn.nets[real].power = true;  // the kernel itself sees no net
    plc_conn.comps[c].internal_nets = {internal};
    for (int p : plc_conn.nets[internal].pins) plc_conn.pins[p].real_net = real;
    plc_conn.set.pair_terms_on = 1;
    static double given;
    given = allowance;
    plc_model_costs.weighted_net_cost = [](int, int, int, double* a) {
      *a = given / 2;  // each of the two real nets leaves half
      return 0.0;
    };
    // The box span is 4: the measure, fifty times it with the pair terms on,
    // and 1000 per cell beyond the length the real nets allow.
    const double violation = allowance < 4 ? 1000.0 * 4 : 0.0;
    double cost = -1;
    plc_cost_bbox(c, 0, -1, 0, &cost);
    EXPECT_DOUBLE_EQ(cost, 4 + 50 * 4 + violation);
    EXPECT_EQ(plc_cost.length_violations, allowance < 4 ? 4 : 0);
  }
}

TEST(PlaceCostKernels, SpreadMeasuresAnUnplacedDiscreteAgainstItsAnchorOnce) {
  conn_fixture f;
  const int im = f.image("r");
  const int c = f.comp("C", im, 0, 0, false), e = f.comp("E", im, 5, 5, false);
  const int p = f.comp("P", im, 0, 10);
  plc_conn.comps[c].discrete = plc_conn.comps[e].discrete = 1;
  f.net("ce", {{c}, {e}});
  f.net("ep", {{e}, {p}});
  // No counted pin on C's net: the anchor's pin 10 cells away stands in as
  // nearest and farthest with k = 2: 2 * 10 + 2 * 10.
  EXPECT_DOUBLE_EQ(run(10, c), 40.0);
  EXPECT_TRUE(plc_cost.anchor_searched);
  EXPECT_DOUBLE_EQ(run(10, c), 0.0);
}

// A wide, flat net under unequal aspect weights, as the IC rows set-up
// leaves them on a grid with more columns than rows: every kernel must
// charge row distances at the row weight and column distances at the
// column weight.  C at (0, 0), D at (1, 6), E at (2, 12); rows cost 5 and
// columns 1, then the other way round.  Each figure has the bend term 100
// (2 * 50) of a diagonal nearest connection; kind 12 raises it to 400.
TEST(PlaceCostKernels, AWideFlatNetWeighsRowsAndColumnsApart) {
  struct row {
    const char* what;
    int kind, mode_code;
    bool ordered;
    double rows_heavy, columns_heavy;
  };
  const row rows[] = {
      // Box 2 rows by 12 columns.
      {"bounding box", 11, 1, false, 2 * 5 + 12 + 100, 2 * 1 + 12 * 5 + 100},
      // Sums 3 rows and 18 columns over the two other pins.
      {"star", 2, 1, false, (3 * 5 + 18) / 2.0 + 100, (3 + 18 * 5) / 2.0 + 100},
      // Nearest D (1 row, 6 columns) and farthest E, k = 3.
      {"spread", 10, 1, false, 3 * (5 + 6 + 100) + 3 * (10 + 12), 3 * (1 + 30 + 100) + 3 * (2 + 60)},
      {"interchange", 10, 60, false, 2 * 5 + 12 + 100, 2 + 12 * 5 + 100},
      {"kind 12", 12, 1, false, 5 + 6 + 400, 1 + 30 + 400},
      // C-D and D-E, each 1 row and 6 columns; the bend only on C's link.
      {"ordered chain", 11, 1, true, 2 * (5 + 6) + 100, 2 * (1 + 30) + 100},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    for (bool rows_heavy : {true, false}) {
      SCOPED_TRACE(rows_heavy ? "rows weigh 5" : "columns weigh 5");
      conn_fixture f;
      const int im = f.image("u");
      const int c = f.comp("C", im, 0, 0, false);
      const int d = f.comp("D", im, 1, 6), e = f.comp("E", im, 2, 12);
      const int n = f.net("flat", {{c}, {d}, {e}});
      if (r.ordered) plc_conn.nets[n].flags = plc_net_flag::kOrdered;
      plc_conn.set.mode_code = r.mode_code;
      plc_cost.aspect_weight_y = rows_heavy ? 5.0 : 1.0;
      plc_cost.aspect_weight_x = rows_heavy ? 1.0 : 5.0;
      EXPECT_DOUBLE_EQ(run(r.kind, c), rows_heavy ? r.rows_heavy : r.columns_heavy);
    }
  }
}

// The three kinds the interchange rounds take turns with, under the round's
// parameters (escape penalty 0, side penalty 5): C at (0, 0) joins P three
// columns to its left on one net and Q four columns to the right of its
// second pin on the other.  The bounding box pays 10 for each net whose
// surface-mount pins stand on two sides, the star 5, and the interchange
// kernel only lets the side choose its nearest pin, so a part that trades
// sides can win under one kind what it loses under another.
TEST(PlaceCostKernels, TheInterchangeRoundsKindsWeighSidesApart) {
  struct row {
    const char* what;
    int side, p_side, q_side;  // C's trial side and its neighbours'
    bool p_through_hole;
    double bbox, star, interchange;
  };
  const row rows[] = {
      {"all on the front", 0, 0, 0, false, 7, 7, 7},
      {"C alone on the back", 1, 0, 0, false, 7 + 20, 7 + 10, 7},
      {"one neighbour across", 0, 1, 0, false, 7 + 10, 7 + 5, 7},
      {"C joins the neighbour across", 1, 1, 0, false, 7 + 10, 7 + 5, 7},
      {"a through-hole neighbour bears no side", 1, 0, 0, true, 7 + 10, 7 + 5, 7},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    conn_fixture f;
    const int im = f.image("u");
    const int th = f.image("t", 1, 1, 0, true);
    const int c = f.comp("C", im, 0, 0, true, r.side);
    const int p = f.comp("P", r.p_through_hole ? th : im, 0, -3, true, r.p_side);
    const int q = f.comp("Q", im, 0, 5, true, r.q_side);
    f.net("a", {{c}, {p}});
    f.net("b", {{c, 0, 1}, {q}});
    plc_cost.side_weight_same = 0.0;
    plc_cost.side_weight_other = 5.0;
    plc_conn.set.mode_code = 60;
    EXPECT_DOUBLE_EQ(run(11, c, r.side), r.bbox);
    EXPECT_DOUBLE_EQ(run(2, c, r.side), r.star);
    EXPECT_DOUBLE_EQ(run(10, c, r.side), r.interchange);
  }
}

// A weighted special or ordered net adds the model's weighted cost and the
// special or ordered cost that evaluation leaves behind it (here 3 and 7),
// in every kernel that hands such nets on.
TEST(PlaceCostKernels, AWeightedSpecialNetAddsWhatItsEvaluationLeaves) {
  struct row {
    const char* what;
    uint32_t flag;
    int kind, mode_code;
  };
  const row rows[] = {
      {"special, box", plc_net_flag::kSpecial, 11, 1}, {"special, star", plc_net_flag::kSpecial, 2, 1},
      {"special, interchange", plc_net_flag::kSpecial, 10, 60}, {"special, spread", plc_net_flag::kSpecial, 10, 1},
      {"ordered, box", plc_net_flag::kOrdered, 11, 1},  {"ordered, star", plc_net_flag::kOrdered, 2, 1},
      {"ordered, interchange", plc_net_flag::kOrdered, 10, 60},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    conn_fixture f;
    const int im = f.image("u");
    const int c = f.comp("C", im, 0, 0), d = f.comp("D", im, 3, 4);
    const int n = f.net("n", {{c}, {d}});
    plc_conn.nets[n].flags = r.flag;
    plc_conn.nets[n].weight = 1;
    plc_conn.set.mode_code = r.mode_code;
    plc_model_costs.weighted_net_cost = [](int net, int, int, double*) {
      if (plc_conn.nets[static_cast<size_t>(net)].flags & plc_net_flag::kSpecial)
        plc_cost.last_special_cost = 7.0;
      else
        plc_cost.last_ordered_cost = 7.0;
      return 3.0;
    };
    EXPECT_DOUBLE_EQ(run(r.kind, c), 3 + 7);
  }
}
