// A vertex drawn on a line through the last one slides along the line to
// where it lines up with another vertex nearer than the tolerance.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "interactive/edit/polygon_snap.h"

namespace {

// Each row builds an alignment_aid from a line kind, a snapped and an unsnapped point and a
// tolerance, feeds it candidate vertices one after another, then reads the point it settled on.
// The snapped point fixes the line, while the distance to a place on that line counts from the
// unsnapped point. When no candidate qualifies, the snapped point comes back unchanged.
struct candidate {
  int32_t x, y;
  bool diagonal;
};

TEST(AlignmentAid, APointSlidesAlongItsLineToTheNearestVertexItLinesUpWith) {
  struct aid_case {
    const char* what;
    int kind;
    sla_point snapped, unsnapped;
    // The limit is strict: from y = 505 with 10, a vertex at 497 is 8 away and taken, one at 495
    // is exactly 10 away and not. On a sloping line both axes count, so going from (104, 104) to
    // (110, 110) costs 6 + 6 = 12 against 20.
    int64_t tolerance;
    std::vector<candidate> candidates;
    sla_point want;
  } cases[] = {
      {"vertical: level with a vertex", 1, {100, 500}, {100, 505}, 10, {{300, 497, false}}, {100, 497}},
      {"vertical: a vertex as far as the tolerance is not taken", 1, {100, 500}, {100, 505}, 10, {{300, 495, false}},
       {100, 500}},
      {"vertical: the nearer of two", 1, {100, 500}, {100, 505}, 10, {{300, 497, false}, {400, 503, false}},
       {100, 503}},
      {"vertical: on a diagonal through a vertex", 1, {100, 500}, {100, 505}, 10, {{0, 404, true}}, {100, 504}},
      {"vertical: diagonals not offered", 1, {100, 500}, {100, 505}, 10, {{0, 404, false}}, {100, 500}},
      {"horizontal: below a vertex", 2, {500, 100}, {505, 100}, 10, {{503, 900, false}}, {503, 100}},
      {"rising: above a vertex, the distance counted twice", 5, {100, 100}, {104, 104}, 20, {{110, 0, false}},
       {110, 110}},
      {"rising: too far counted twice", 5, {100, 100}, {104, 104}, 20, {{115, 0, false}}, {100, 100}},
      {"rising: where the falling diagonal through a vertex crosses", 5, {100, 100}, {104, 104}, 20,
       {{130, 90, true}}, {110, 110}},
      {"rising: a crossing between whole points is no place", 5, {100, 100}, {104, 104}, 20, {{131, 90, true}},
       {100, 100}},
      {"falling: level with a vertex", 6, {100, 100}, {98, 102}, 20, {{0, 95, false}}, {105, 95}},
  };
  for (const aid_case& c : cases) {
    SCOPED_TRACE(c.what);
    alignment_aid aid(c.kind, c.snapped, c.unsnapped, c.tolerance);
    for (const candidate& v : c.candidates) aid.consider(v.x, v.y, true, true, v.diagonal);
    EXPECT_EQ(aid.point().x, c.want.x);
    EXPECT_EQ(aid.point().y, c.want.y);
  }
}

}  // namespace
