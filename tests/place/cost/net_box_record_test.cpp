// The congestion record of net boxes on a 10 x 10 grid: C at cell (2, 2),
// D at (5, 7), E at (8, 3).  Net CD spans columns 2-7 and rows 2-5, net CE
// columns 2-3 and rows 2-8; a power net over C and D and a one-pin net on
// D stay out of the evaluation.
#include <gtest/gtest.h>

#include <vector>

#include "place/cost/fixture.h"
#include "place/engine/connectivity.h"
#include "place/engine/place_cost.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/zone_grid.h"
#include "place/model/net_box_record.h"

namespace {

struct board {
  conn_fixture f;
  int c, d, e, cd, ce;
  explicit board(bool e_placed = true) {
    install_net_box_record();
    const int im = f.image("r", 1, 1);
    c = f.comp("C", im, 2, 2);
    d = f.comp("D", im, 5, 7);
    e = f.comp("E", im, 8, 3, e_placed);
    cd = f.net("cd", {{c}, {d}});
    ce = f.net("ce", {{c}, {e}});
    const int power = f.net("gnd", {{c}, {d}});
    plc_conn.nets[static_cast<size_t>(power)].power = true;
    f.net("lone", {{d}});
  }
};

int count(const std::vector<int>& counts, int i) { return counts.at(static_cast<size_t>(i)); }

struct eval_case {
  const char* what;
  bool e_placed;
  double total, column_crossings, row_crossings;
  int col2, col3, row8;
};

}  // namespace

TEST(PlaceCongestionRecord, TheEvaluationPricesPlainBoxesAndCountsTheirSpans) {
  const eval_case cases[] = {
      // (5 + 3) + (1 + 6); columns 6 + 2, rows 4 + 7, over 10 each.
      {"every part placed", true, 15.0, 0.8, 1.1, 2, 2, 1},
      // CE shrinks to C's own cell: it costs nothing and spans one cell.
      {"E not placed", false, 8.0, 0.7, 0.5, 2, 1, 0},
  };
  for (const eval_case& k : cases) {
    SCOPED_TRACE(k.what);
    board b(k.e_placed);
    const plc_net_evaluation ev = plc_evaluate_nets(10, 10);
    EXPECT_DOUBLE_EQ(ev.total, k.total);
    EXPECT_EQ(ev.nets, 2);
    EXPECT_DOUBLE_EQ(ev.column_crossings, k.column_crossings);
    EXPECT_DOUBLE_EQ(ev.row_crossings, k.row_crossings);
    EXPECT_DOUBLE_EQ(plc_conn.nets[static_cast<size_t>(b.cd)].evaluated_cost, 8.0);
    const plc_congestion_record& r = plc_congestion();
    EXPECT_EQ(count(r.column_counts, 2), k.col2);
    EXPECT_EQ(count(r.column_counts, 3), k.col3);
    EXPECT_EQ(count(r.column_counts, 8), 0);
    EXPECT_EQ(count(r.row_counts, 8), k.row8);
    // The pricing switch is the callers' again, and a second evaluation
    // builds the record afresh rather than on top of the first.
    EXPECT_EQ(plc_cost.track_net_boxes, 0);
    EXPECT_DOUBLE_EQ(plc_evaluate_nets(10, 10).column_crossings, k.column_crossings);
  }
}

TEST(PlaceCongestionRecord, WhileTrackedTheBoxKernelMovesAComponentsBoxes) {
  board b;
  plc_evaluate_nets(10, 10);
  // C moves to (9, 9): CD now spans columns 7-9 and rows 5-9, CE columns
  // 3-9 and rows 8-9.
  plc_move_component_cells(b.c, 9, 9);
  plc_cost.track_net_boxes = 1;
  double cost = 0.0;
  plc_cost_bbox(b.c, 0, -1, 0, &cost);
  const plc_congestion_record& r = plc_congestion();
  EXPECT_EQ(count(r.column_counts, 2), 0);
  EXPECT_EQ(count(r.column_counts, 9), 2);
  EXPECT_EQ(count(r.row_counts, 2), 0);
  EXPECT_EQ(count(r.row_counts, 8), 2);
  ASSERT_EQ(r.boxes.at(static_cast<size_t>(b.cd)).size(), 1u);
  EXPECT_EQ(r.boxes[static_cast<size_t>(b.cd)][0].col_lo, 7);
  // Untracked pricing leaves the record alone.
  plc_cost.track_net_boxes = 0;
  plc_move_component_cells(b.c, 2, 2);
  plc_cost_bbox(b.c, 0, -1, 0, &cost);
  EXPECT_EQ(count(r.column_counts, 9), 2);
}

TEST(PlaceCongestionRecord, BoxesBeyondTheGridCountAtItsEdges) {
  board b;
  plc_clear_net_boxes(4, 4);
  plc_record_net_box(b.cd, -3, 2, 7, 2, true);
  const plc_congestion_record& r = plc_congestion();
  EXPECT_EQ(r.column_counts, (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(r.row_counts, (std::vector<int>{0, 0, 1, 0, 0}));
  plc_unrecord_net_box(b.cd, b.c);
  plc_unrecord_net_box(b.cd, b.c);
  EXPECT_EQ(r.column_counts, (std::vector<int>(5, 0)));
}

// Two by two zones of five grid lines each over the grid: the evaluation
// asks them for each net's box, corner to corner.  CD (columns 2-7, rows
// 2-5) runs along zone row 1 into zone column 2; CE (columns 2-3, rows 2-8)
// then finds zone row 1 taken by CD and turns through zone row 2.
TEST(PlaceCongestionRecord, TheEvaluationAsksTheZonesForEachNetsRouting) {
  board b;
  plc_engine_state& e = plc_engine;
  struct restore {
    ~restore() {
      plc_zone_free();
      plc_engine.grid.grid_rows = plc_engine.grid.grid_cols = 0;
    }
  } after;
  e.grid.grid_rows = e.grid.grid_cols = 10;
  e.zone_rows = e.zone_cols = 2;
  e.zone_row_cell = e.zone_col_cell = {0, 1, 6, 10, 0};
  for (auto& side : plc_zone_grid.zones) side.assign(3, std::vector<plc_zone>(3));
  plc_zone_grid.allocated = true;
  struct zone_demand {
    int r, c;
    double h, v;
    int bends;
  };
  const zone_demand want[] = {
      {1, 1, 0.8, 0.8, 0}, {1, 2, 0.2, 0.6, 1}, {2, 1, 0.2, 0.4, 1}, {2, 2, 0.0, 0.0, 0}};
  // A second evaluation asks afresh rather than on top of the first.
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    plc_evaluate_nets(10, 10);
    for (const zone_demand& z : want) {
      const plc_zone& got = plc_zone_grid.zones[0][static_cast<size_t>(z.r)][static_cast<size_t>(z.c)];
      EXPECT_NEAR(got.demand_h, z.h, 1e-12) << "zone " << z.r << ", " << z.c;
      EXPECT_NEAR(got.demand_v, z.v, 1e-12) << "zone " << z.r << ", " << z.c;
      EXPECT_EQ(got.bends, z.bends) << "zone " << z.r << ", " << z.c;
    }
  }
}
