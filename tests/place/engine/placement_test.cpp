// Runs of the engine on a small board: components taken off the board are
// placed again one by one, legally and repeatably; a count, the fixed
// components and the side settings bound what a run does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "database/component.h"
#include "engine_fixture.h"
#include "place/commands/place_ops.h"
#include "place/engine/engine_entry.h"
#include "place/engine/place_engine_state.h"
#include "place/files/placement_file.h"
#include "place/model/place_history.h"
#include "runtime/event_hooks.h"
#include "support/placement_judge.h"

namespace {

std::vector<place_typ*> components() { return all_components(); }

// Takes the components off the board, as an unplace does: parked beside
// it and no longer placed.
void unplace(const std::vector<place_typ*>& which) {
  for (place_typ* c : which) {
    plc_park_component(c);
    plc_set_placed(c, false);
  }
}

void initplace(int scope = 9) {
  plc_engine.comp_scope = scope;
  place_typ* result = nullptr;
  EXPECT_EQ(test_main(0, 0, 1, 1, &result), 0);
}

// Every placed component lies inside the boundary and clear of every other
// on its side (a through-hole component takes both sides).
void expect_legal_placement() {
  const std::vector<place_typ*> all = components();
  for (size_t i = 0; i < all.size(); ++i) {
    const place_typ* a = all[i];
    if (!plc_is_placed(a)) continue;
    const body_box ba = body_box_of(a);
    EXPECT_TRUE(ba.xlo >= 0 && ba.ylo >= 0 && ba.xhi <= 20000 && ba.yhi <= 15000) << a->name() << " leaves the board";
    for (size_t j = i + 1; j < all.size(); ++j) {
      const place_typ* b = all[j];
      if (!plc_is_placed(b) || !bodies_may_meet(a, b)) continue;
      const bool overlap = boxes_meet(ba, body_box_of(b));
      EXPECT_FALSE(overlap) << a->name() << " overlaps " << b->name();
    }
  }
}

std::string placement_text() {
  FILE* f = std::tmpfile();
  write_placement(f, false, 0);
  std::rewind(f);
  std::string text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
  std::fclose(f);
  return text;
}

int placed_count() {
  int n = 0;
  for (place_typ* c : components()) n += plc_is_placed(c);
  return n;
}

struct EngineRun : ::testing::Test {
  engine_board_fixture board;
};

TEST_F(EngineRun, UnplacedComponentsArePlacedAgainAroundTheOnesThatStay) {
  place_typ* u1 = find_component("U1");
  const int32_t x = u1->x, y = u1->y;
  std::vector<place_typ*> others;
  for (place_typ* c : components())
    if (c != u1) others.push_back(c);
  unplace(others);
  ASSERT_EQ(placed_count(), 1);
  initplace();
  EXPECT_EQ(placed_count(), 6);
  EXPECT_EQ(u1->x, x) << "a placed component stays where it is";
  EXPECT_EQ(u1->y, y);
  expect_legal_placement();
  EXPECT_EQ(plc_engine.engine_idle, 1);
  ASSERT_FALSE(plc_engine.run_records.empty());
  EXPECT_EQ(plc_engine.run_records.back().mode, 1);
  EXPECT_EQ(plc_engine.run_records.back().unplaced, 0);
}

TEST_F(EngineRun, TwoRunsGiveTheSamePlacementFile) {
  unplace(components());
  initplace();
  EXPECT_EQ(placed_count(), 6);
  expect_legal_placement();
  const std::string first = placement_text();
  plc_engine_reset();
  unplace(components());
  initplace();
  EXPECT_EQ(placement_text(), first);
}

TEST_F(EngineRun, ACountPlacesThatManyComponents) {
  unplace(components());
  plc_engine.comp_scope = 0;
  plc_engine.comp_count = 2;
  initplace(0);
  EXPECT_EQ(placed_count(), 2);
  EXPECT_EQ(plc_engine.comp_count, 0) << "the count serves one run";
  expect_legal_placement();
}

TEST_F(EngineRun, TheBackOnlySettingKeepsComponentsOffTheFront) {
  unplace(components());
  plc_engine.large_side = 1;
  initplace();
  EXPECT_EQ(placed_count(), 6);
  for (place_typ* c : components()) EXPECT_EQ(c->side, 1) << c->name();
  expect_legal_placement();
}

// The user's stop ends the run with what is placed so far, and placed
// legally; the next run goes on.
TEST_F(EngineRun, AStopOfThePassEndsTheRunWhereItIs) {
  unplace(components());
  const event_hook_table saved = event_hooks;
  event_hooks.stop_requested = [] { return placed_count() >= 2; };
  initplace();
  event_hooks = saved;
  EXPECT_GE(placed_count(), 2);
  EXPECT_LT(placed_count(), 6);
  expect_legal_placement();
  initplace();
  EXPECT_EQ(placed_count(), 6);
  expect_legal_placement();
}

TEST_F(EngineRun, ADesignOfFixedComponentsStartsNoRun) {
  for (place_typ* c : components()) c->flag_byte |= place_flags::kProtected;
  initplace();
  EXPECT_TRUE(plc_engine.run_records.empty());
  EXPECT_EQ(plc_engine.setup_state, 0);
}

TEST_F(EngineRun, InterchangeRoundsStopWhenTheTotalCostRepeats) {
  // No round moves a component here, so the total repeats at once: a
  // positive total runs two rounds, a total of 0.0 matches the start.
  struct row {
    bool connected_pins_placed;
    size_t rounds;
  };
  for (const row& r : {row{true, 2}, row{false, 1}}) {
    plc_engine_reset();
    plc_reset_history();
    if (!r.connected_pins_placed) unplace(components());
    else plc_set_placed(find_component("U1"), true);
    plc_engine.interchange_types = 0x8;
    plc_engine.interchange_rounds = 8;
    plc_engine.history_kind = 4;
    place_typ* result = nullptr;
    test_main(0, 0, 1, 60, &result);
    EXPECT_EQ(plc_history().size(), r.rounds);
    for (const plc_history_record& h : plc_history()) {
      EXPECT_EQ(h.kind, 4);
      EXPECT_EQ(h.subkind, 1) << "large components";
    }
    // The step starts at 20, or at the zones' span in grid lines when the
    // zone grid is coarser; a tenth of it doubles each round.
    const plc_engine_state& e = plc_engine;
    ASSERT_GT(e.zone_rows, 0);
    const double start = std::max({20.0, double(e.grid.grid_rows / e.zone_rows), double(e.grid.grid_cols / e.zone_cols)});
    EXPECT_DOUBLE_EQ(e.interchange_step, start * 0.1 * (1 << r.rounds));
  }
}

TEST_F(EngineRun, TheAreaEstimateLeavesTheSetUpForTheNextRun) {
  place_typ* result = nullptr;
  test_main(0, 0, 1, 15, &result);
  EXPECT_EQ(plc_engine.setup_state, 0);
  EXPECT_TRUE(plc_engine.grid.built());
  unplace({find_component("R1")});
  initplace();
  EXPECT_EQ(plc_engine.setup_state, 1);
  EXPECT_TRUE(plc_is_placed(find_component("R1")));
  expect_legal_placement();
}

}  // namespace
