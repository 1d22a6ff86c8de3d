// The rotation improvement keeps each component at its cell and takes the
// turn there that prices cheapest.
#include <gtest/gtest.h>

#include <string>

#include "database/component.h"
#include "engine_fixture.h"
#include "place/engine/align.h"
#include "place/engine/candidate_eval.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/rotation.h"
#include "support/command_line.h"

namespace {

struct Turns : ::testing::Test {
  engine_board_fixture board;
  void SetUp() override {
    int result = 0;
    run_command_line("unplace all", &result);
    ASSERT_EQ(result, 0);
    run_command_line("initplace", &result);
    ASSERT_EQ(result, 0);
    plc_engine.large_orient_mask = plc_engine.small_orient_mask = 0xf;
    plc_engine.rotation_trials = 4;
  }
};

// With the orientation pairs on, the cell evaluation prices a trial turn's
// opposite as well and keeps the cheaper of the two.  The pass has to take
// the turn the evaluation kept: a part that prices best at 180 (or 270)
// must come out there, not at the first trial's 0 (or 90), which the pair
// pricing makes as cheap.
TEST_F(Turns, EachPartTakesTheTurnThatPricesCheapestAtItsCell) {
  int opposite_turns = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (c->fixed() || !plc_is_placed(c)) continue;
    const std::string name = c->name();
    const place_pcb_auto_typ* record = plc_auto(c);
    const int32_t row = record->grid_row, col = record->grid_col, x = c->x, y = c->y;
    const int rotation = plc_rotation_degrees(c), side = c->side;
    const image_typ* image = plc_side_image(c, side);
    plc_remove_footprint(c, row, col, rotation, side);
    // Each turn priced alone.
    plc_engine.orient_pairs = 0;
    int cheapest = -1;
    double least = 0.0;
    for (int turn : {0, 90, 180, 270}) {
      plc_best_candidate alone;
      int legal = 0;
      plc_eval_cell(c, row, col, turn, side, 12, plc_cells_wide(image), plc_cells_high(image), &alone,
                    pricing::kCost, 0, 0, &legal);
      if (legal && (cheapest < 0 || alone.cost < least)) cheapest = turn, least = alone.cost;
    }
    if (cheapest == 180 || cheapest == 270) ++opposite_turns;
    plc_engine.orient_pairs = 3;
    for (int start : {0, 90, 180, 270}) {
      int turn = start, changes = 0;
      plc_eval_rotations_in_place(c, row, col, &turn, side, 12, &changes, pricing::kCost);
      if (cheapest < 0) continue;
      EXPECT_EQ(turn, cheapest) << name << " from " << start;
      EXPECT_EQ(changes == 0, start == cheapest) << name << " from " << start;
    }
    plc_set_comp_location(c, x, y, rotation, side);
    plc_enter_footprint(c, row, col, rotation, side);
  }
  EXPECT_GT(opposite_turns, 0) << "no part of the board prices best at 180 or 270";
}

}  // namespace
