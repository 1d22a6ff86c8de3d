// The segment-move kernels: a segment slid across itself with the joints
// that keep it on its neighbours, and the moves they refuse.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "geometry/shape.h"
#include "interactive/edit/move_route.h"
#include "interactive/edit/segment_move.h"

namespace {

// Checks segment moves at two levels: the kernel that slides one segment between its neighbours
// and returns start joint, moved segment and end joint, and the chain move that finds a piece to
// slide within a whole polyline. Two smaller groups check how a move's direction follows from a
// segment or a chain and an offset. The helpers turn coordinate lists into pieces and back, so the
// tables can state routes as plain points; a piece's direction is derived from its points here,
// never given by hand.
move_piece piece(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return {x1, y1, x2, y2, piece_direction(x1, y1, x2, y2)};
}

struct kernel_case {
  const char* name;
  int move;
  // Without a value, here or in next, the wire ends on that side and the joint runs straight along
  // the move: the end at (100, 200) moved 30 left leaves a joint from (100, 200) to (70, 200).
  std::optional<move_piece> previous;
  move_piece segment;
  std::optional<move_piece> next;
  int32_t dx, dy;
  // Start joint, moved segment, end joint as x1 y1 x2 y2 each; empty when
  // the kernel must refuse.
  std::vector<int32_t> want;
};

// A diagonal neighbour changes where the moved segment starts. With (0, 0) to (100, 100) before
// it, a segment at y = 100 raised by 50 starts at (150, 150), because the diagonal is prolonged.
// If that segment ends at x = 130, the new start lies beyond its end and the move is refused. For
// a diagonal between horizontals, (20, 20) shifts x + y from 100 to 140, so its ends slide 40
// along y = 100 and y = 0.
TEST(SegmentMoveKernel, SlidesAcrossAndJoinsOrRefuses) {
  const kernel_case cases[] = {
      {"horizontal up between orthogonal neighbours", DIR_N, piece(0, 0, 0, 100), piece(0, 100, 200, 100),
       piece(200, 100, 200, 0), 0, 50, {0, 100, 0, 150, 0, 150, 200, 150, 200, 150, 200, 100}},
      {"horizontal down", DIR_S, piece(0, 200, 0, 100), piece(0, 100, 200, 100), piece(200, 100, 200, 200), 0, -40,
       {0, 100, 0, 60, 0, 60, 200, 60, 200, 60, 200, 100}},
      {"vertical right", DIR_E, piece(0, 0, 100, 0), piece(100, 0, 100, 200), piece(100, 200, 200, 200), 30, 0,
       {100, 0, 130, 0, 130, 0, 130, 200, 130, 200, 100, 200}},
      {"vertical left at a wire end", DIR_W, std::nullopt, piece(100, 200, 100, 0), std::nullopt, -30, 0,
       {100, 200, 70, 200, 70, 200, 70, 0, 70, 0, 100, 0}},
      {"a rising diagonal before runs on", DIR_N, piece(0, 0, 100, 100), piece(100, 100, 300, 100),
       piece(300, 100, 300, 0), 0, 50, {100, 100, 150, 150, 150, 150, 300, 150, 300, 150, 300, 100}},
      {"a rising diagonal before overtakes the far end", DIR_N, piece(0, 0, 100, 100), piece(100, 100, 130, 100),
       std::nullopt, 0, 50, {}},
      {"a falling diagonal before is taken back", DIR_N, piece(0, 200, 100, 100), piece(100, 100, 200, 100),
       std::nullopt, 0, 50, {100, 100, 50, 150, 50, 150, 200, 150, 200, 150, 200, 100}},
      {"a falling diagonal before is climbed past", DIR_N, piece(0, 120, 20, 100), piece(20, 100, 200, 100),
       std::nullopt, 0, 50, {0, 120, 0, 150, 0, 150, 200, 150, 200, 150, 200, 100}},
      {"a joint of no length", DIR_N, piece(0, 150, 50, 100), piece(50, 100, 200, 100), std::nullopt, 0, 50,
       {0, 150, 0, 150, 0, 150, 200, 150, 200, 150, 200, 100}},
      {"a vertical segment cannot go up", DIR_N, std::nullopt, piece(0, 0, 0, 100), std::nullopt, 0, 50, {}},
      {"a horizontal segment cannot go right", DIR_E, std::nullopt, piece(0, 0, 100, 0), std::nullopt, 50, 0, {}},
      {"a diagonal between verticals goes up", DIR_N, piece(0, -50, 0, 0), piece(0, 0, 100, 100),
       piece(100, 100, 100, 200), 0, 20, {0, 0, 0, 20, 0, 20, 100, 120, 100, 120, 100, 100}},
      {"a diagonal beside a horizontal cannot go up", DIR_N, piece(-50, 0, 0, 0), piece(0, 0, 100, 100),
       std::nullopt, 0, 20, {}},
      {"a diagonal across a staircase", DIR_NE, piece(-50, 100, 0, 100), piece(0, 100, 100, 0),
       piece(100, 0, 150, 0), 20, 20, {0, 100, 40, 100, 40, 100, 140, 0, 140, 0, 100, 0}},
      {"a diagonal off its staircase", DIR_NE, piece(-50, 100, 0, 100), piece(0, 100, 100, 0),
       piece(100, 0, 100, 50), 20, 20, {}},
      {"a diagonal moved along itself", DIR_NE, std::nullopt, piece(0, 0, 100, 100), std::nullopt, 20, 20, {}},
  };
  for (const kernel_case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = move_segment_kernel(c.move, c.previous, c.segment, c.next, c.dx, c.dy);
    // A refusal is an empty optional, so the row must stop here, before the result is dereferenced
    // below.
    if (c.want.empty()) {
      EXPECT_FALSE(got.has_value());
      continue;
    }
    ASSERT_TRUE(got.has_value());
    std::vector<int32_t> points;
    for (const move_piece& p : *got) points.insert(points.end(), {p.x1, p.y1, p.x2, p.y2});
    EXPECT_EQ(points, c.want);
    // Each piece carries the direction of its points, or, with none, the
    // way its joint runs.
    for (const move_piece& p : *got)
      if (p.x1 != p.x2 || p.y1 != p.y2) EXPECT_EQ(p.dir, piece_direction(p.x1, p.y1, p.x2, p.y2));
    // The middle entry is the segment itself: a slide may shorten or lengthen it but must not turn
    // it round.
    EXPECT_EQ((*got)[1].dir, c.segment.dir);
  }
}

// The arguments are the direction before, the diagonal and the direction after. North and east are
// both parts of northeast and pass; south runs against it and fails. The last row fails with a
// middle direction that is no diagonal.
TEST(SegmentMoveKernel, DiagonalNeighboursFormAStaircase) {
  EXPECT_TRUE(diagonal_neighbours_allowed(DIR_N, DIR_NE, DIR_E));
  EXPECT_TRUE(diagonal_neighbours_allowed(DIR_W, DIR_NW, DIR_N));
  EXPECT_FALSE(diagonal_neighbours_allowed(DIR_S, DIR_NE, DIR_E));
  EXPECT_FALSE(diagonal_neighbours_allowed(DIR_N, DIR_E, DIR_N));
}

TEST(MoveDirection, FollowsTheSegmentAcrossItself) {
  struct row {
    int segment;
    int32_t dx, dy;
    // The class depends on the segment's axis, not on the way it is drawn: 1 horizontal, 2
    // vertical, 3 rising, 4 falling. The offset then picks the side: for a vertical segment (5, 9)
    // gives east, as the 9 runs along it.
    int direction, axis_class;
  } rows[] = {
      {DIR_N, 5, 9, DIR_E, 2},   {DIR_S, -5, 9, DIR_W, 2},  {DIR_E, 9, 5, DIR_N, 1},   {DIR_W, 9, -5, DIR_S, 1},
      {DIR_NE, -5, 5, DIR_NW, 3}, {DIR_SW, 5, -5, DIR_SE, 3}, {DIR_SE, 5, 5, DIR_NE, 4}, {DIR_NW, -5, -5, DIR_SW, 4},
      {DIR_NONE, 5, 5, 0, 0},
  };
  for (const row& r : rows) {
    // Starting at -1 proves that the call writes the class even for DIR_NONE, where 0 is expected.
    int axis_class = -1;
    EXPECT_EQ(move_direction_code(r.segment, r.dx, r.dy, &axis_class), r.direction) << r.segment;
    EXPECT_EQ(axis_class, r.axis_class) << r.segment;
  }
}

// A polyline's pieces from its points x0 y0 x1 y1 ...
std::vector<move_piece> polyline(const std::vector<int32_t>& xy) {
  std::vector<move_piece> out;
  // Consecutive pieces share a point, so n points give n - 1 pieces; an empty list gives an empty
  // chain.
  for (size_t i = 2; i + 1 < xy.size(); i += 2) out.push_back(piece(xy[i - 2], xy[i - 1], xy[i], xy[i + 1]));
  return out;
}

std::vector<int32_t> points_of(const std::vector<move_piece>& c) {
  std::vector<int32_t> out;
  if (c.empty()) return out;
  out = {c.front().x1, c.front().y1};
  for (const move_piece& p : c) {
    // The last two numbers collected are the previous piece's end, and the next piece has to start
    // there. Without this check a gap would go unnoticed, since only end points are collected
    // after the first.
    EXPECT_TRUE(p.x1 == out[out.size() - 2] && p.y1 == out.back()) << "chain broken";
    out.push_back(p.x2), out.push_back(p.y2);
  }
  return out;
}

TEST(SegmentMoveChain, CarriesOneEndAcrossAndKeepsTheOther) {
  struct row {
    const char* name;
    int move;
    std::vector<int32_t> chain;
    int32_t dx, dy;
    // Tells which end the search for a piece facing the move begins at. When the end piece itself
    // is moved, the chain's end goes along, as (300, 200) to (380, 200); when an inner piece is
    // moved, joints on both sides leave the chain's ends in place.
    bool from_end;
    std::vector<int32_t> want;  // empty: refused
  } rows[] = {
      {"last upright of a staircase slides right", DIR_E, {0, 0, 200, 0, 200, 100, 300, 100, 300, 200}, 80, 0, true,
       {0, 0, 200, 0, 200, 100, 300, 100, 380, 100, 380, 200}},
      {"a diagonal before the upright runs on", DIR_E, {0, 0, 200, 0, 300, 100, 300, 200}, 60, 0, true,
       {0, 0, 200, 0, 300, 100, 360, 160, 360, 200}},
      {"an upright the diagonal would eat is refused", DIR_E, {0, 0, 200, 0, 300, 100, 300, 200}, 100, 0, true, {}},
      {"from the start the first piece takes the start along", DIR_N, {0, 0, 100, 0, 100, 100}, 0, 30, false,
       {0, 30, 100, 30, 100, 0, 100, 100}},
      {"the piece nearest the searched end that faces the move", DIR_N, {0, 0, 100, 0, 100, 100, 200, 100, 200, 200},
       0, 20, true, {0, 0, 100, 0, 100, 100, 100, 120, 200, 120, 200, 100, 200, 200}},
      {"nothing faces the move", DIR_N, {0, 0, 0, 100, 0, 200}, 0, 50, true, {}},
  };
  for (const row& r : rows) {
    const std::vector<move_piece> c = polyline(r.chain);
    std::vector<size_t> origin;
    const auto moved = segment_move_chain(r.move, c, r.dx, r.dy, r.from_end, &origin);
    if (r.want.empty()) {
      EXPECT_FALSE(moved) << r.name;
      continue;
    }
    ASSERT_TRUE(moved) << r.name;
    EXPECT_EQ(points_of(*moved), r.want) << r.name;
    // Each resulting piece names the input piece it stems from. The first row turns 4 pieces into
    // 5, so an index has to occur twice there; the loop below checks only that indices stay within
    // the input chain.
    ASSERT_EQ(origin.size(), moved->size()) << r.name;
    for (size_t o : origin) EXPECT_LT(o, c.size()) << r.name;
  }
}

// Pieces parallel to the offset are passed over: for (5, 0) the eastward first piece says nothing
// and the northward second one gives east. On a diagonal an offset along one axis still picks a
// side, so (0, 5) over a rising piece gives northwest. An empty chain, or one wholly parallel to
// the offset, gives 0.
TEST(SegmentMoveChain, DirectionComesFromTheFirstPieceTheOffsetCrosses) {
  struct row {
    std::vector<int32_t> chain;
    int32_t dx, dy;
    int direction;
  } rows[] = {
      {{0, 0, 100, 0, 100, 100}, 5, 0, DIR_E},      // along the first piece: the second decides
      {{0, 0, 100, 0, 100, 100}, 3, -5, DIR_S},
      {{0, 0, 100, 100, 100, 200}, 5, 5, DIR_E},   // along the diagonal
      {{0, 0, 100, 100}, 5, -5, DIR_SE},
      {{0, 0, 100, 100}, 0, 5, DIR_NW},
      {{0, 0, 100, 100}, 0, -5, DIR_SE},
      {{0, 100, 100, 0}, -5, 0, DIR_SW},
      {{0, 100, 100, 0}, 0, 5, DIR_NE},
      {{0, 0, 0, 100}, 0, 5, 0},
      {{}, 5, 5, 0},
  };
  for (const row& r : rows)
    EXPECT_EQ(move_direction_of_offset(polyline(r.chain), r.dx, r.dy), r.direction) << r.dx << " " << r.dy;
}

}  // namespace
