// The connectivity target of a component (cost kind 1) and the anchor search
// of an unplaced discrete.
#include <gtest/gtest.h>

#include "place/cost/fixture.h"
#include "place/engine/anchor.h"
#include "place/engine/connectivity.h"
#include "place/engine/place_cost.h"

namespace {

struct target {
  double row = -1, col = -1;
  int found = -1;
};

target target_of(int comp) {
  target t;
  double cost = -1;
  plc_eval_cost(1, comp, 0, -1, &t.row, &t.col, &t.found, 0, &cost);
  return t;
}

}  // namespace

TEST(PlaceTarget, MeanOfConnectedPinsAndTheFixedPull) {
  conn_fixture f;
  const int im = f.image("u");
  const int c = f.comp("C", im, 0, 0, false);
  const int d = f.comp("D", im, 2, 4), e = f.comp("E", im, 6, 0), u = f.comp("U", im, 9, 9, false);
  f.net("n1", {{c}, {d}});
  f.net("n2", {{c}, {e}, {u}});
  target t = target_of(c);
  EXPECT_EQ(t.found, 1);
  EXPECT_DOUBLE_EQ(t.col, (4 + 0) / 2.0);
  EXPECT_DOUBLE_EQ(t.row, (2 + 6) / 2.0);
  // A fixed E enters the main mean twice and the secondary mean once; the
  // result moves two thirds of the way to the secondary mean (6, 0).
  plc_conn.comps[e].fixed = true;
  t = target_of(c);
  EXPECT_DOUBLE_EQ(t.col, (2 * 0 + 2.0) / 3);
  EXPECT_DOUBLE_EQ(t.row, (2 * 6 + 4.0) / 3);
}

TEST(PlaceTarget, NothingPlacedOrOnlyTheAssociatedComponent) {
  conn_fixture f;
  const int im = f.image("u");
  const int big = f.image("big", 4, 2);
  const int c = f.comp("C", im, 0, 0, false);
  const int u = f.comp("U", im, 3, 3, false);
  f.net("n", {{c}, {u}});
  plc_cost.last_placed_row = 7;
  plc_cost.last_placed_col = 8;
  target t = target_of(c);
  EXPECT_EQ(t.found, 0);
  EXPECT_DOUBLE_EQ(t.row, 7);
  EXPECT_DOUBLE_EQ(t.col, 8);
  // With an unplaced associated component: its centre cell.
  const int a = f.comp("A", big, 10, 20, false);
  plc_conn.comps[c].associated = a;
  t = target_of(c);
  EXPECT_EQ(t.found, 0);
  EXPECT_DOUBLE_EQ(t.row, 10 + 1);
  EXPECT_DOUBLE_EQ(t.col, 20 + 2);
}

TEST(PlaceTarget, DiscretePullAndNearestPinSnap) {
  struct row {
    int mode;
    double col;
    int anchor;  // index into {D, none}
  };
  // A discrete weighs a non-discrete pin eleven times outside interchange:
  // the mean lies at column 110/12, nearest to D's pin.  In interchange both
  // weigh 1, the mean is 5, and the first pin at equal distance (E) wins.
  for (const row& r : {row{1, 10, 0}, row{60, 0, 1}}) {
    SCOPED_TRACE(r.mode);
    conn_fixture f;
    const int im = f.image("u");
    const int c = f.comp("C", im, 0, 0, false);
    const int e = f.comp("E", im, 0, 0), d = f.comp("D", im, 0, 10);
    plc_conn.comps[c].discrete = 1;
    plc_conn.comps[e].discrete = 1;
    plc_conn.set.has_power_planes = true;  // discretes are snap targets too
    plc_conn.set.mode_code = r.mode;
    f.net("n", {{c}, {e}, {d}});
    const target t = target_of(c);
    EXPECT_EQ(t.found, 1);
    EXPECT_DOUBLE_EQ(t.col, r.col);
    EXPECT_EQ(plc_cost.anchor_component, r.anchor == 0 ? d : -1);
  }
}

TEST(PlaceTarget, TerminatorPulledOntoTheFarthestLoad) {
  conn_fixture f;
  const int im = f.image("u");
  const int c = f.comp("C", im, 0, 0, false);
  const int s = f.comp("S", im, 0, 0), l1 = f.comp("L1", im, 0, 4), l2 = f.comp("L2", im, 5, 9);
  const int n = f.net("n", {{c}, {s}, {l1}, {l2}});
  plc_conn.comps[c].discrete = 1;
  plc_conn.pins[f.pin(c, n)].pin_type = plc_pin_role::kTerminator;
  plc_conn.pins[f.pin(s, n)].pin_type = plc_pin_role::kSource;
  plc_conn.pins[f.pin(l1, n)].pin_type = plc_pin_role::kLoad;
  plc_conn.pins[f.pin(l2, n)].pin_type = plc_pin_role::kLoad;
  EXPECT_EQ(plc_farthest_load_pin(n), f.pin(l2, n));
  // Weights: S, L1, L2 eleven each, L2 a thousand more; the secondary mean
  // is L2's cell and takes two thirds.
  const target t = target_of(c);
  const double main_col = (11 * 0 + 11 * 4 + 1011 * 9) / 1033.0;
  EXPECT_DOUBLE_EQ(t.col, (2 * 9 + main_col) / 3);
}

TEST(PlaceAnchor, WalkThroughUnplacedDiscretes) {
  // C - n1 - E1 - n2 - E2 - ... ; P, a part, sits at the end of the chain.
  for (int depth = 1; depth <= 5; ++depth) {
    SCOPED_TRACE(depth);
    conn_fixture f;
    const int im = f.image("r");
    const int c = f.comp("C", im, 0, 0, false);
    plc_conn.comps[c].discrete = 1;
    int prev = c;
    for (int i = 1; i < depth; ++i) {
      const int e = f.comp("E", im, 0, i, false);
      plc_conn.comps[e].discrete = 1;
      f.net("link", {{prev}, {e}});
      prev = e;
    }
    const int p = f.comp("P", im, 7, 8, false);
    f.net("last", {{prev}, {p, 0, 0}});
    const plc_anchor_result r = plc_find_anchor_through_nets(c);
    EXPECT_TRUE(r.searched);
    if (depth == 1) {
      // P's pin is on C's own first net: that net is passed over.
      EXPECT_EQ(r.anchor, -1);
    } else {
      EXPECT_EQ(r.anchor, depth <= 5 ? p : -1);
      EXPECT_EQ(r.col, 8);
      EXPECT_EQ(r.row, 7);
    }
  }
}

TEST(PlaceAnchor, BeyondTheFifthNetAndLastRecordWins) {
  conn_fixture f;
  const int im = f.image("r");
  const int c = f.comp("C", im, 0, 0, false);
  int prev = c;
  for (int i = 1; i <= 5; ++i) {
    const int e = f.comp("E", im, 0, i, false);
    plc_conn.comps[e].discrete = 1;
    f.net("link", {{prev}, {e}});
    prev = e;
  }
  plc_conn.comps[c].discrete = 1;
  const int p = f.comp("P", im, 7, 8, false);
  f.net("far", {{prev}, {p}});  // the sixth net: out of reach
  EXPECT_EQ(plc_find_anchor_through_nets(c).anchor, -1);

  // Two qualifying components on two nets of E1: the last one recorded wins.
  conn_fixture g;
  const int im2 = g.image("r");
  const int c2 = g.comp("C", im2, 0, 0, false), e1 = g.comp("E1", im2, 0, 1, false);
  const int q1 = g.comp("Q1", im2, 3, 3), q2 = g.comp("Q2", im2, 4, 4);
  plc_conn.comps[c2].discrete = plc_conn.comps[e1].discrete = 1;
  plc_conn.comps[q1].discrete = plc_conn.comps[q2].discrete = 1;  // placed discretes qualify
  g.net("n1", {{c2}, {e1}});
  g.net("a", {{e1}, {q1}});
  g.net("b", {{e1}, {q2}});
  EXPECT_EQ(plc_find_anchor_through_nets(c2).anchor, q2);
  // A non-discrete finds nothing: its own pin qualifies on every net.
  plc_conn.comps[c2].discrete = 0;
  EXPECT_EQ(plc_find_anchor_through_nets(c2).anchor, -1);
  (void)p;
}
