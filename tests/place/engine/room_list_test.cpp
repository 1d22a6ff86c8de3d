// The rooms that confine a component, as the one-component placement and
// the cluster placement search them: which rooms count, in what order, and
// the grid cells each keeps.
#include <gtest/gtest.h>

#include <vector>

#include "database/component.h"
#include "engine_fixture.h"
#include "place/engine/candidate_eval.h"
#include "place/engine/place_engine_state.h"
#include "support/command_line.h"

namespace {

// The small board's grid of 100 mil cells: cell k of either axis starts at
// k x 100 mil.
struct RoomList : ::testing::Test {
  engine_board_fixture board;
  void SetUp() override {
    plc_number_components();
    build_board_grid();
  }
  void TearDown() override { plc_room_list().clear(); }
  std::vector<plc_room_cells> rooms_of(const char* name) {
    plc_build_room_list(find_component(name));
    return plc_room_list();
  }
};

TEST_F(RoomList, ARoomKeepsTheCellsWhollyInsideItsBox) {
  // Edges in the middle of cells: the cells they cut are left out.
  ASSERT_EQ(run_line("define (room MID (rect signal 250 100 1050 650) (include R1))"), 0);
  const std::vector<plc_room_cells> rooms = rooms_of("R1");
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0].col_lo, 3);
  EXPECT_EQ(rooms[0].col_hi, 9);
  EXPECT_EQ(rooms[0].row_lo, 1);
  EXPECT_EQ(rooms[0].row_hi, 5);
  EXPECT_TRUE(rooms[0].own);
  EXPECT_EQ(rooms[0].side, 2);
  EXPECT_EQ(plc_room_list_side(), 2);
}

TEST_F(RoomList, ARoomNarrowerThanACellKeepsTheCellsItReaches) {
  ASSERT_EQ(run_line("define (room SLIT (rect TOP 530 420 560 1000) (include R1))"), 0);
  const std::vector<plc_room_cells> rooms = rooms_of("R1");
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0].col_lo, 5);
  EXPECT_EQ(rooms[0].col_hi, 5);
  EXPECT_EQ(rooms[0].row_lo, 5);
  EXPECT_EQ(rooms[0].row_hi, 9);
  EXPECT_EQ(plc_room_list_side(), 0);
}

TEST_F(RoomList, HardInclusionsFirstThenSoftOnesAndThoseOfItsClustersEachOnce) {
  ASSERT_EQ(run_line("define (cluster PAIR (comp R1 R2))"), 0);
  ASSERT_EQ(run_line("define (room SOFT (rect TOP 0 0 500 500) (include R1))"), 0);
  ASSERT_EQ(run_line("define (room HARD (rect BOTTOM 1000 0 1500 500) (include R1 (type hard)))"), 0);
  ASSERT_EQ(run_line("define (room SHARED (rect signal 0 1000 500 1500) (include PAIR R1))"), 0);
  // A room that only keeps R1 out confines nothing.
  ASSERT_EQ(run_line("define (room OUT (rect signal 1500 1000 2000 1500) (exclude R1 (type hard)))"), 0);
  const std::vector<plc_room_cells> r1 = rooms_of("R1");
  ASSERT_EQ(r1.size(), 3u);
  EXPECT_EQ(r1[0].col_lo, 10);  // HARD
  EXPECT_EQ(r1[0].side, 1);
  EXPECT_EQ(r1[1].col_lo, 1);  // SOFT: the cells from 100 mil on
  EXPECT_EQ(r1[1].row_hi, 4);
  EXPECT_EQ(r1[2].row_lo, 10);  // SHARED, named twice
  for (const plc_room_cells& r : r1) EXPECT_TRUE(r.own);
  EXPECT_EQ(plc_room_list_side(), -1);
  // On a board the cluster's rooms are its members' own: R2 keeps to
  // SHARED; U1 to nothing.
  const std::vector<plc_room_cells> r2 = rooms_of("R2");
  ASSERT_EQ(r2.size(), 1u);
  EXPECT_EQ(r2[0].row_lo, 10);
  EXPECT_EQ(plc_room_list_side(), 2);
  EXPECT_TRUE(rooms_of("U1").empty());
  EXPECT_EQ(plc_room_list_side(), -1);
}

}  // namespace
