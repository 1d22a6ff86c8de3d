// Judging candidate cells and committing components to cells on the small
// board, with the engine's grid of 20 mil cells over it.
#include <gtest/gtest.h>

#include <vector>

#include "database/component.h"
#include "engine_fixture.h"
#include "geometry/box.h"
#include "place/commands/place_ops.h"
#include "place/engine/candidate_eval.h"
#include "place/engine/engine_services.h"
#include "place/engine/engine_conn.h"
#include "place/engine/engine_entry.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/place_commit.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/place_cost.h"
#include "place/engine/connectivity.h"
#include "place/model/net_box_record.h"
#include "place/model/place_checks.h"
#include "support/command_line.h"

namespace {

struct Cells : ::testing::Test {
  engine_board_fixture board;
  place_typ* u1 = find_component("U1");
  place_typ* j1 = find_component("J1");
  place_typ* r1 = find_component("R1");
  void SetUp() override {
    set_up_engine_over_the_board();
    // The run's halo phases enter the standing components into the grid;
    // these tests enter the ones they commit themselves.
    plc_grid_clear_components(plc_engine.grid.grid_rows, plc_engine.grid.grid_cols);
    ASSERT_EQ(plc_engine.grid.cell_pitch_x, 200);
    ASSERT_EQ(plc_engine.grid.col_x[1], 200);
  }
  box_typ box_of(const place_typ* c) {
    box_typ b;
    int zlo, zhi;
    component_bbox(c, &b.xlo, &b.ylo, &b.xhi, &b.yhi, &zlo, &zhi);
    return b;
  }
  void commit(place_typ* c, int32_t row, int32_t col) {
    int placed = 0;
    plc_commit_to_cell(c, row, col, 0, 0, plc_cells_wide(plc_side_image(c, 0)), plc_cells_high(plc_side_image(c, 0)),
                       &placed, commit_kind::kOrdinary);
    EXPECT_EQ(placed, 1);
  }
};

TEST_F(Cells, EqualCostsGoToTheLowerRowThenTheLowerColumn) {
  // Alone on the board (the others parked beside it, as unplacing leaves
  // them), the resistor's nets reach no other placed pin: every cell costs
  // the same.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) plc_park_component(c), plc_set_placed(c, false);
  const int32_t w = plc_cells_wide(plc_side_image(r1, 0)), h = plc_cells_high(plc_side_image(r1, 0));
  plc_best_candidate best;
  struct step {
    int32_t row, col;
    int32_t best_row, best_col;
  };
  const step steps[] = {{30, 40, 30, 40}, {30, 35, 30, 35}, {32, 5, 30, 35}, {28, 60, 28, 60}, {28, 60, 28, 60}};
  for (const step& s : steps) {
    int legal = 0;
    plc_eval_cell(r1, s.row, s.col, 0, 0, 10, w, h, &best, pricing::kCost, 0, 0, &legal);
    EXPECT_EQ(legal, 1);
    EXPECT_EQ(best.row, s.best_row) << s.row << "," << s.col;
    EXPECT_EQ(best.col, s.best_col) << s.row << "," << s.col;
  }
  EXPECT_EQ(best.found, 1);
  // By distance from a target, an equal distance does not replace the best.
  plc_best_candidate near;
  int legal = 0;
  plc_eval_cell(r1, 30, 42, 0, 0, 10, w, h, &near, pricing::kDistance, 30, 40, &legal);
  plc_eval_cell(r1, 30, 38, 0, 0, 10, w, h, &near, pricing::kDistance, 30, 40, &legal);
  EXPECT_EQ(near.col, 42);
  EXPECT_EQ(near.cost, 2.0);
}

TEST_F(Cells, TakenCellsAndFailedChecksMakeACandidateIllegal) {
  const int32_t w = plc_cells_wide(plc_side_image(r1, 0)), h = plc_cells_high(plc_side_image(r1, 0));
  plc_grid_set(45, 45, 0, CELL_BLOCKED);
  plc_best_candidate best;
  int legal = 1;
  plc_eval_cell(r1, 40, 40, 0, 0, 10, w, h, &best, pricing::kCost, 0, 0, &legal);
  EXPECT_EQ(legal, 0);
  EXPECT_EQ(plc_engine.last_eval_blocked, 1);
  // U1 stays placed at (600, 700) mil: its cells are free in the grid here,
  // but the placement check sees the overlap.
  plc_eval_cell(r1, 30, 30, 0, 0, 10, w, h, &best, pricing::kCost, 0, 0, &legal);
  EXPECT_EQ(legal, 0);
  EXPECT_EQ(best.found, 0);
}

TEST_F(Cells, ACellTakenWithoutPricingNeedsAThroughHolePartsPinsFreeOnTheBack) {
  // The footprint test sees only the front.  J1's leads come through to
  // the back: a part standing there under one of them makes the cell
  // illegal, as the fallback sweep for a free cell would otherwise put the
  // connector over it.  R1's pads stay on the front.
  constexpr int kLegalityOnly = 2;
  struct trial {
    place_typ* component;
    int32_t row, col;
    int legal_with_a_part_under_a_pin;
  };
  for (const trial& t : {trial{j1, 60, 5, 0}, trial{r1, 30, 45, 1}}) {
    place_typ* c = t.component;
    const int32_t w = plc_cells_wide(plc_side_image(c, 0)), h = plc_cells_high(plc_side_image(c, 0));
    plc_best_candidate best;
    int legal = 0;
    plc_eval_cell(c, t.row, t.col, 0, 0, 10, w, h, &best, kLegalityOnly, 0, 0, &legal);
    ASSERT_EQ(legal, 1) << c->name() << " on a clear grid";
    plc_snap_pins_to_grid(c);
    int32_t row = 0, col = 0;
    plc_pin_cell(c->pins, &row, &col);
    plc_grid_set(col, row, 1, plc_auto(u1)->serial);
    plc_eval_cell(c, t.row, t.col, 0, 0, 10, w, h, &best, kLegalityOnly, 0, 0, &legal);
    EXPECT_EQ(legal, t.legal_with_a_part_under_a_pin) << c->name();
    plc_grid_set(col, row, 1, 0);
  }
}

TEST_F(Cells, AFailedCheckTriesTheRingOfCellsAround) {
  // U1's box ends at x 7700 and spans y 5800 to 8200.  At column 38 the
  // connector overlaps it by 100; one column on it is clear.
  commit(j1, 30, 38);
  EXPECT_EQ(plc_auto(j1)->grid_row, 31);
  EXPECT_EQ(plc_auto(j1)->grid_col, 39);
  EXPECT_EQ(box_of(j1).xlo, 7800);
  EXPECT_EQ(box_of(j1).ylo, 6200);
  EXPECT_EQ(plc_auto(j1)->check_result, 0);
  // Deep inside U1 no cell of the ring is legal: the connector stays at the
  // requested cell with the failing check kept.
  commit(j1, 30, 30);
  EXPECT_EQ(plc_auto(j1)->grid_col, 30);
  EXPECT_EQ(box_of(j1).xlo, 6000);
  EXPECT_NE(plc_auto(j1)->check_result & 0xfff, 0);
}

TEST_F(Cells, AThroughHoleCommitCountsOnBothSidesAndEntersTheGrid) {
  plc_engine.zone_side_lock = 1;
  plc_set_placed(j1, false);
  plc_engine.comp_count = 1;
  commit(j1, 60, 5);
  const double a = plc_cells_wide(plc_side_image(j1, 0)) * plc_cells_high(plc_side_image(j1, 0));
  EXPECT_EQ(plc_engine.area_top, a);
  EXPECT_EQ(plc_engine.area_bottom, a);
  EXPECT_EQ(plc_engine.area_sides, a);
  EXPECT_EQ(plc_engine.area_all, 2 * a);
  EXPECT_EQ(plc_engine.newly_placed_count, 1);
  EXPECT_EQ(plc_engine.abort, 1) << "the requested count is reached";
  int cells = 0;
  plc_grid_count_value(plc_auto(j1)->serial, 1, plc_engine.grid.grid_cols, 1, plc_engine.grid.grid_rows, 0, &cells);
  EXPECT_EQ(cells, a);
  plc_grid_count_value(plc_auto(j1)->serial, 1, plc_engine.grid.grid_cols, 1, plc_engine.grid.grid_rows, 1, &cells);
  EXPECT_EQ(cells, 3) << "its three pins on the back";
  EXPECT_EQ(plc_engine.last_placed_row, 60);
  EXPECT_EQ(plc_engine.last_placed_col, 5);
}

// A commit keeps the placement evaluation of the component's nets current:
// the net costs and the congestion record read as a fresh evaluation
// of the new position reads them.  R1 goes from beside U1 and J1 to the
// board's far corner.
TEST_F(Cells, ACommitMovesTheEvaluationOfTheComponentsNets) {
  plc_reset_auto_nets();
  plc_conn_grid_setup();
  plc_evaluate_total_cost();
  int a = 0;
  while (static_cast<size_t>(a) < plc_conn.nets.size() && plc_conn.nets[static_cast<size_t>(a)].name != "A") ++a;
  ASSERT_LT(static_cast<size_t>(a), plc_conn.nets.size());
  const double before = plc_conn.nets[static_cast<size_t>(a)].evaluated_cost;
  commit(r1, 70, 90);
  const double after = plc_conn.nets[static_cast<size_t>(a)].evaluated_cost;
  EXPECT_GT(after, before);
  const plc_congestion_record kept = plc_congestion();
  plc_evaluate_total_cost();
  EXPECT_DOUBLE_EQ(plc_conn.nets[static_cast<size_t>(a)].evaluated_cost, after);
  EXPECT_EQ(plc_congestion().column_counts, kept.column_counts);
  EXPECT_EQ(plc_congestion().row_counts, kept.row_counts);
  EXPECT_EQ(plc_cost.track_net_boxes, 0);
}

// A trial position is judged by the placement rules, the bodies and pads
// of the components that share a side with it and the keepouts of the
// board on its signal layer, as the user defined them.
TEST_F(Cells, ATrialPositionMeetsTheComponentsOfItsSidesAndTheKeepoutsOfItsLayer) {
  using namespace plc_violation_bits;
  struct trial {
    const char* what;
    place_typ* component;
    int32_t x, y;
    int side;
    const char* keepout;  // the definition of a keepout for this trial alone
    int expected;
  };
  const char* const front_keepout = "define (place_keepout (rect TOP 900 200 1300 500))";
  const char* const back_keepout = "define (place_keepout (rect BOTTOM 900 200 1300 500))";
  const trial trials[] = {
      {"clear of everything", r1, 10000, 3000, 0, nullptr, 0},
      {"on U1", r1, 6000, 7000, 0, nullptr, kOverlap},
      {"under U1 on the back", r1, 6000, 7000, 1, nullptr, 0},
      // Its leads come up through U1's pads on the front.
      {"a through-hole part under U1", j1, 6000, 7000, 1, nullptr, kOverlap | kRoute},
      {"off the board", r1, -5000, 3000, 0, nullptr, kOffBoard},
      // U1's pin 4 ends at x 7700; the rule asks 80 between pads.
      {"a pad 50 from U1's", r1, 7950, 6000, 0, nullptr, kRoute},
      {"a pad 100 from U1's", r1, 8000, 6000, 0, nullptr, 0},
      {"on a front keepout", r1, 10000, 3000, 0, front_keepout, kKeepout},
      {"on the front over a back keepout", r1, 10000, 3000, 0, back_keepout, 0},
      {"on the back over a back keepout", r1, 10000, 3000, 1, back_keepout, kKeepout},
  };
  for (const trial& t : trials) {
    int result = 0;
    if (t.keepout) run_command_line(t.keepout, &result);
    ASSERT_EQ(result, 0) << t.keepout;
    EXPECT_EQ(plc_try_position(t.component, t.x, t.y, 0, t.side) & 0xfff, t.expected) << t.what;
    if (t.keepout) run_command_line("undo");
  }
}

}  // namespace
