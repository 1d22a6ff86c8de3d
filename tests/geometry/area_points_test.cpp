// The digitised outline: how points are added, dropped and closed, the
// orthogonal settings of the define modes, and the border it hands over.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "geometry/area_points.h"
#include "geometry/shape.h"
#include "support/capture.h"

namespace {

using points = std::vector<std::pair<int32_t, int32_t>>;

// The outline in the order it was digitised.
points digitised() {
  points v;
  // The chain runs from the newest point to the oldest, so each point goes in at the front: a
  // chain of (20, 0) then (0, 0) reads back as (0, 0), (20, 0).
  for (const point_typ* p = digitized_area_points(); p; p = p->next) v.insert(v.begin(), {p->x, p->y});
  return v;
}

// The outline tests pass kMeasure because under it the orthogonal flag takes either value, while
// kFence and kRowColumn refuse false.
constexpr int kFence = 47, kKeepout = 48, kRoom = 51, kRowColumn = 52, kChangeRowColumn = 53, kMeasure = 0;

TEST(AreaPoints, DigitisingAndClosing) {
  // A negative x backs up one point; close closes the outline.
  struct step {
    int32_t x, y;
  };
  // These stand in for x and are matched exactly, so any other negative x, such as the -50 in a
  // row below, is an ordinary coordinate.
  constexpr int32_t kBackup = -1000000, kClose = -2000000;
  struct row {
    const char* name;
    bool orthogonal;
    std::vector<step> steps;
    // A closed outline repeats its first point at the end, so the rectangle from two points lists
    // five.
    points expected;
    bool closed;
    const char* message;  // what standard error must hold, or ""
  } rows[] = {
      {"a repeated point is one", false, {{0, 0}, {0, 0}}, {{0, 0}}, false, ""},
      {"a point that goes on along the line moves the head", false, {{0, 0}, {10, 0}, {20, 0}}, {{0, 0}, {20, 0}},
       false, ""},
      {"turning back along the line moves it too", false, {{0, 0}, {10, 0}, {10, 10}, {10, 5}},
       {{0, 0}, {10, 0}, {10, 5}}, false, ""},
      {"two points close as the rectangle they span", false, {{0, 0}, {10, 10}, {kClose, 0}},
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true, ""},
      {"an axis-parallel pair is no polygon", false, {{0, 0}, {0, 10}, {kClose, 0}}, {{0, 0}, {0, 10}}, false,
       "You may not construct a polygon out of an orthogonal line."},
      {"a closed outline closes no further", false, {{0, 0}, {10, 10}, {kClose, 0}, {kClose, 0}},
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true, ""},
      {"an open orthogonal outline gets its missing corner", true, {{400, 400}, {600, 400}, {600, 1100}, {kClose, 0}},
       {{400, 400}, {600, 400}, {600, 1100}, {400, 1100}, {400, 400}}, true, ""},
      {"a first side going down puts the corner level with the first point", true,
       {{0, 0}, {0, 100}, {100, 100}, {100, 50}, {-50, 20}, {kClose, 0}},
       {{0, 0}, {0, 100}, {100, 100}, {100, 50}, {-50, 20}, {-50, 0}, {0, 0}}, true, ""},
      {"without orthogonal digitising the closing edge is slanted", false,
       {{400, 400}, {600, 400}, {600, 1100}, {kClose, 0}}, {{400, 400}, {600, 400}, {600, 1100}, {400, 400}}, true,
       ""},
      {"backing up drops the newest point", false, {{0, 0}, {10, 0}, {10, 10}, {kBackup, 0}}, {{0, 0}, {10, 0}},
       false, ""},
      {"backing up an empty outline does nothing", false, {{kBackup, 0}}, {}, false, ""},
      {"one point does not close", false, {{5, 5}, {kClose, 0}}, {{5, 5}}, false, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The outline is shared state that outlives a row; without this a row would add to the points
    // of the one before.
    clear_digitised_area();
    set_polygon_orthogonal(r.orthogonal, kMeasure);
    // Opened after the two resets, so that only what the steps print is compared with the row's
    // message.
    output_capture cap;
    for (const step& s : r.steps) {
      if (s.x == kBackup) remove_last_digitised_point();
      else if (s.x == kClose) close_area_polygon();
      else add_digitised_point(s.x, s.y);
    }
    const std::string err = cap.err();
    EXPECT_EQ(digitised(), r.expected);
    // The count takes in the repeated closing point as well.
    EXPECT_EQ(digitised_point_count(), static_cast<int>(r.expected.size()));
    EXPECT_EQ(digitised_area_closed(), r.closed);
    // An empty message demands silence on standard error; any other need only occur somewhere in
    // it.
    if (*r.message) EXPECT_NE(err.find(r.message), std::string::npos) << err;
    else EXPECT_EQ(err, "");
  }
  clear_digitised_area();
}

TEST(AreaPoints, OrthogonalSettingsOfTheDefineModes) {
  // Starting from true is what makes a refusal visible: a refused false leaves the flag true, an
  // accepted one would clear it.
  set_polygon_orthogonal(true, kMeasure);
  {
    // Fences and rows stay orthogonal; the refusal says why.
    output_capture cap;
    set_polygon_orthogonal(false, kFence);
    EXPECT_TRUE(polygon_orthogonal());
    set_polygon_orthogonal(false, kRowColumn);
    EXPECT_TRUE(polygon_orthogonal());
    const std::string err = cap.err();
    EXPECT_NE(err.find("Sorry, fences must be orthogonal"), std::string::npos) << err;
    EXPECT_NE(err.find("Sorry, rows/columns must be orthogonal"), std::string::npos) << err;
  }
  // This mode accepts the false that kRowColumn has just refused, so the two must not be treated
  // as one.
  set_polygon_orthogonal(false, kChangeRowColumn);
  EXPECT_FALSE(polygon_orthogonal());
  // A define mode that draws free outlines keeps its own choice.
  EXPECT_TRUE(define_mode_orthogonal(kRoom));
  // The two modes get opposite values, the room first. If they shared one flag, the keepout's true
  // would overwrite the room's false.
  set_polygon_orthogonal(false, kRoom);
  set_polygon_orthogonal(true, kKeepout);
  EXPECT_FALSE(define_mode_orthogonal(kRoom));
  EXPECT_TRUE(define_mode_orthogonal(kKeepout));
  // The choice persists between calls, so the room goes back to the true it held before this test
  // changed it.
  set_polygon_orthogonal(true, kRoom);
  EXPECT_TRUE(define_mode_orthogonal(kRoom));
}

// The candidates are (x2, y3) and (x3, y2). Beyond the segment's end, the corner that prolongs the
// segment comes first: from (0, 0)-(0, 10) to (5, 20) that is (0, 20). Short of the end,
// prolonging would double back over the segment, so the corner that turns off at its end comes
// first: for (5, 5) that is (5, 10).
TEST(AreaPoints, CornerCandidatesPreferTheSideThePointLiesOn) {
  struct row {
    int32_t x1, y1, x2, y2, x3, y3;
    points expected;  // preferred first
  } rows[] = {
      {0, 0, 0, 10, 5, 20, {{0, 20}, {5, 10}}},   // beyond the end of an upward segment
      {0, 0, 0, 10, 5, 5, {{5, 10}, {0, 5}}},     // short of it
      {0, 0, 10, 0, 20, 5, {{20, 0}, {10, 5}}},   // beyond in x
      {0, 0, 10, 0, 5, 5, {{10, 5}, {5, 0}}},     // short of it
      {10, 0, 0, 0, -5, 5, {{-5, 0}, {0, 5}}},    // beyond, going left
  };
  for (const row& r : rows) {
    int32_t ax, ay, bx, by;
    ortho_corner_candidates(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, &ax, &ay, &bx, &by);
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ((points{{ax, ay}, {bx, by}}), r.expected) << r.x1 << " " << r.y1 << " " << r.x2 << " " << r.y2;
  }
}

TEST(AreaPoints, BorderOfTheOutline) {
  clear_digitised_area();
  shape_typ* border = nullptr;
  // An empty outline is reported by 1 and leaves the border pointer as it was; 0 means that a
  // border was made.
  EXPECT_EQ(area_points_to_shapes(&border, 1, 2), 1);
  EXPECT_EQ(border, nullptr);
  // Three points give three pieces from the newest back, the last closing.
  add_digitised_point(0, 0);
  add_digitised_point(100, 0);
  add_digitised_point(0, 50);
  ASSERT_EQ(area_points_to_shapes(&border, 1, 2), 0);
  // Handing the border over empties the outline, which is why the second half below adds points
  // without clearing first.
  EXPECT_EQ(digitized_area_points(), nullptr);
  EXPECT_EQ(digitised_point_count(), 0);
  std::vector<std::vector<int32_t>> pieces;
  for (const shape_typ* s = border; s; s = s->next) {
    EXPECT_EQ(s->shapeKind(), POLYGON);
    EXPECT_EQ(s->zlo, 1);
    EXPECT_EQ(s->zhi, 2);
    EXPECT_TRUE(s->polygonShape());
    // For these pieces xsize and ysize hold the end point, not an extent: {0, 50, 100, 0} runs
    // from (0, 50) to (100, 0).
    pieces.push_back({s->xpt, s->ypt, s->xsize, s->ysize});
  }
  EXPECT_EQ(pieces, (std::vector<std::vector<int32_t>>{{0, 50, 100, 0}, {100, 0, 0, 0}, {0, 0, 0, 50}}));
  // The head of the chain, the piece that leaves the newest point, carries the start mark.
  EXPECT_TRUE(border->polygonStart());
  // The chain belongs to the caller, who must free it before the pointer is reused for the next
  // border.
  delete_shape_chain(border, false);
  // A closed outline needs no closing piece.
  add_digitised_point(0, 0);
  add_digitised_point(10, 10);
  close_area_polygon();
  ASSERT_EQ(area_points_to_shapes(&border, 1, 1), 0);
  int n = 0;
  for (const shape_typ* s = border; s; s = s->next) ++n;
  // The two points close as a rectangle of five listed points, and five points in a row span four
  // pieces.
  EXPECT_EQ(n, 4);
  delete_shape_chain(border, false);
}

}  // namespace
