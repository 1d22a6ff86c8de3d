// A fat path split into its two members' centre lines: every corner moved
// out to either side, a member's layer changing where the fat path's does,
// refused where a side would fold back or lose a segment.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/term_create.h"
#include "geometry/shape.h"
#include "route/pairs/pair_pitch.h"
#include "route/pairs/pair_route.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

using corners = std::vector<dp_path_point>;

struct split_case {
  const char* name;
  corners fat;
  bool split;
  corners left;
  corners right;
};

TEST(PairSplit, MembersRunOnEitherSideOfTheFatPath) {
  const std::vector<split_case> cases = {
      {"straight east: left is north", {{0, 0, 1}, {100, 0, 1}}, true, {{0, 10, 1}, {100, 10, 1}},
       {{0, -10, 1}, {100, -10, 1}}},
      // A left turn: the left member takes the inner corner, the right the
      // outer one.
      {"left turn", {{0, 0, 1}, {100, 0, 1}, {100, 100, 1}}, true, {{0, 10, 1}, {90, 10, 1}, {90, 100, 1}},
       {{0, -10, 1}, {110, -10, 1}, {110, 100, 1}}},
      // A fat via at a turn: the member vias stand diagonally on either side
      // of it, where each member changes layer.
      {"turn at a via", {{0, 0, 1}, {100, 0, 2}, {100, 100, 2}}, true, {{0, 10, 1}, {90, 10, 2}, {90, 100, 2}},
       {{0, -10, 1}, {110, -10, 2}, {110, 100, 2}}},
      // Corners in line (a via on a straight run) move straight across.
      {"in line across a via", {{0, 0, 1}, {50, 0, 2}, {100, 0, 2}}, true, {{0, 10, 1}, {50, 10, 2}, {100, 10, 2}},
       {{0, -10, 1}, {50, -10, 2}, {100, -10, 2}}},
      {"down then west", {{0, 100, 1}, {0, 0, 1}, {-100, 0, 2}}, true, {{10, 100, 1}, {10, -10, 1}, {-100, -10, 2}},
       {{-10, 100, 1}, {-10, 10, 1}, {-100, 10, 2}}},
      // A jog keeps its length on either side: one of its corners is outer.
      {"a short jog", {{0, 0, 1}, {100, 0, 1}, {100, 5, 1}, {200, 5, 1}}, true,
       {{0, 10, 1}, {90, 10, 1}, {90, 15, 1}, {200, 15, 1}}, {{0, -10, 1}, {110, -10, 1}, {110, -5, 1}, {200, -5, 1}}},
      // A U-turn narrower than twice the distance has no room for the inner
      // member.
      {"a narrow U-turn", {{0, 0, 1}, {100, 0, 1}, {100, 5, 1}, {0, 5, 1}}, false, {}, {}},
      {"doubling back", {{0, 0, 1}, {100, 0, 1}, {50, 0, 1}}, false, {}, {}},
      {"a repeated corner", {{0, 0, 1}, {0, 0, 1}, {100, 0, 1}}, false, {}, {}},
      {"a single corner", {{0, 0, 1}}, false, {}, {}},
  };
  for (const split_case& c : cases) {
    corners out[2] = {{{7, 7, 7}}, {{7, 7, 7}}};
    const bool split = dp_split_path(c.fat, 10, out);
    EXPECT_EQ(split, c.split) << c.name;
    if (!c.split) {
      EXPECT_EQ(out[0].size(), 1u) << c.name << ": a refused path writes nothing";
      continue;
    }
    const corners* want[2] = {&c.left, &c.right};
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(out[k].size(), want[k]->size()) << c.name << (k ? " right" : " left");
      for (size_t i = 0; i < out[k].size(); ++i) {
        EXPECT_EQ(out[k][i].x, (*want[k])[i].x) << c.name << (k ? " right" : " left") << " corner " << i;
        EXPECT_EQ(out[k][i].y, (*want[k])[i].y) << c.name << (k ? " right" : " left") << " corner " << i;
        EXPECT_EQ(out[k][i].layer, (*want[k])[i].layer) << c.name << (k ? " right" : " left") << " corner " << i;
      }
    }
  }
}

// A neck on a segment of the fat path moves each member to its own side of
// the neck's line, at the neck's offset, and narrows it; the corners stay
// where the plain split puts them, for the transitions to join.
TEST(PairSplit, EachMemberTakesItsSideOfANeck) {
  struct neck_case {
    const char* name;
    corners fat;
    int32_t left_line, right_line;  // -1: no neck on the members
  };
  const dp_path_point neck_east{100, 0, 1, 1, 4, 3, 2};
  const dp_path_point neck_north{0, 100, 1, 1, -6, 3, 2};
  const std::vector<neck_case> cases = {
      // Left of an east segment is north: above the line.
      {"east", {{0, 0, 1}, neck_east, {200, 0, 1}, {300, 0, 1}}, 7, 1},
      // Left of a north segment is west.
      {"north", {{0, 0, 1}, neck_north, {0, 200, 1}, {0, 300, 1}}, -9, -3},
      {"a diagonal neck is not split as one", {{0, 0, 1}, {100, 0, 1, 1, 4, 3, 2}, {200, 100, 1}}, -1, -1},
  };
  for (const neck_case& c : cases) {
    SCOPED_TRACE(c.name);
    corners out[2];
    ASSERT_TRUE(dp_split_path(c.fat, 10, out));
    const int32_t line[2] = {c.left_line, c.right_line};
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(out[k].size(), c.fat.size());
      for (size_t i = 0; i < out[k].size(); ++i) {
        const bool neck = i == 1 && line[k] != -1;
        EXPECT_EQ(out[k][i].neck, neck ? 1 : 0) << (k ? "right" : "left") << " corner " << i;
        if (!neck) continue;
        EXPECT_EQ(out[k][i].neck_line, line[k]) << (k ? "right" : "left");
        EXPECT_EQ(out[k][i].neck_width, 2) << (k ? "right" : "left");
      }
    }
  }
}

// Layers of different widths or gaps: each keeps its own distance, a
// straight run across a via the larger of its layers', so a member changes
// its distance only where the path turns.
TEST(PairSplit, EachLayerKeepsItsOwnDistance) {
  // Layer 1 at 10, layer 2 at 15.
  const std::vector<int32_t> by_layer = {0, 10, 15};
  const std::vector<split_case> cases = {
      {"a left turn at a via", {{0, 0, 1}, {100, 0, 2}, {100, 100, 2}}, true,
       {{0, 10, 1}, {85, 10, 2}, {85, 100, 2}}, {{0, -10, 1}, {115, -10, 2}, {115, 100, 2}}},
      {"turning back onto layer 1", {{0, 0, 2}, {0, 100, 1}, {-100, 100, 1}}, true,
       {{-15, 0, 2}, {-15, 90, 1}, {-100, 90, 1}}, {{15, 0, 2}, {15, 110, 1}, {-100, 110, 1}}},
      // In line across the via both pieces take layer 2's distance; the
      // run after the turn is on layer 1 alone.
      {"in line, then a turn", {{0, 0, 1}, {50, 0, 2}, {100, 0, 1}, {100, 100, 1}}, true,
       {{0, 15, 1}, {50, 15, 2}, {90, 15, 1}, {90, 100, 1}},
       {{0, -15, 1}, {50, -15, 2}, {110, -15, 1}, {110, 100, 1}}},
      // One layer only: the plain split at its distance.
      {"all on layer 1", {{0, 0, 1}, {100, 0, 1}, {100, 100, 1}}, true, {{0, 10, 1}, {90, 10, 1}, {90, 100, 1}},
       {{0, -10, 1}, {110, -10, 1}, {110, 100, 1}}},
      // A jog too short for the inner member's distance on either layer.
      {"a narrow U-turn", {{0, 0, 1}, {100, 0, 2}, {100, 20, 1}, {0, 20, 1}}, false, {}, {}},
  };
  for (const split_case& c : cases) {
    SCOPED_TRACE(c.name);
    corners out[2];
    ASSERT_EQ(dp_split_path(c.fat, by_layer, out), c.split);
    if (!c.split) continue;
    const corners* want[2] = {&c.left, &c.right};
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(out[k].size(), want[k]->size()) << (k ? "right" : "left");
      for (size_t i = 0; i < out[k].size(); ++i) {
        EXPECT_EQ(out[k][i].x, (*want[k])[i].x) << (k ? "right" : "left") << " corner " << i;
        EXPECT_EQ(out[k][i].y, (*want[k])[i].y) << (k ? "right" : "left") << " corner " << i;
        EXPECT_EQ(out[k][i].layer, (*want[k])[i].layer) << (k ? "right" : "left") << " corner " << i;
      }
    }
  }
  // A path with a diagonal is split at the largest distance.
  corners diagonal[2], plain[2];
  const corners fat = {{0, 0, 1}, {100, 0, 1}, {200, 100, 2}};
  ASSERT_TRUE(dp_split_path(fat, by_layer, diagonal));
  ASSERT_TRUE(dp_split_path(fat, 15, plain));
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(diagonal[k].size(), plain[k].size());
    for (size_t i = 0; i < plain[k].size(); ++i) EXPECT_EQ(diagonal[k][i].y, plain[k][i].y) << "corner " << i;
  }
}

// A path that runs straight back along itself is folded to where it turns,
// so that the members' offset lines no longer fold; what is left splits.
TEST(PairSplit, ATurnBackFoldsToWhereThePathTurns) {
  struct fold_case {
    const char* name;
    corners fat;
    corners want;
  };
  const std::vector<fold_case> cases = {
      // Down on layer 2 past the end, through a via and back up on layer 1
      // to it: the end stays, reached on layer 2, where the member takes
      // its via to the pin.
      {"past the end and back", {{6470, 16000, 2}, {6470, 3500, 1}, {6470, 4000, 1}},
       {{6470, 16000, 2}, {6470, 4000, 2}}},
      // A via a little past a corner, the path coming back to the corner's
      // line on the other layer: the via moves to the corner.
      {"past a corner to a via",
       {{6000, 16000, 2}, {6475, 16000, 2}, {6475, 4000, 2}, {6490, 4000, 1}, {6000, 4000, 1}},
       {{6000, 16000, 2}, {6475, 16000, 2}, {6475, 4000, 1}, {6000, 4000, 1}}},
      // The longer piece after the turn: the start keeps its place and
      // takes that piece's layer.
      {"a short start running back", {{100, 0, 1}, {120, 0, 2}, {0, 0, 2}, {0, 100, 2}},
       {{100, 0, 2}, {0, 0, 2}, {0, 100, 2}}},
      // Out to a via and back to where it left the run: both pieces go,
      // and with them both vias.
      {"there and back", {{0, 0, 1}, {0, 100, 1}, {50, 100, 2}, {0, 100, 1}, {0, 200, 1}},
       {{0, 0, 1}, {0, 100, 1}, {0, 200, 1}}},
      // Past a via and back beyond where the run started its last stretch:
      // the first fold leaves a turn-back with the piece before, which
      // folds in turn, and the via comes to the corner.
      {"back past the piece before", {{0, 0, 1}, {100, 0, 1}, {120, 0, 2}, {50, 0, 2}, {50, 50, 2}},
       {{0, 0, 1}, {50, 0, 2}, {50, 50, 2}}},
      // A turn, a jog or a piece in line is no turn-back; nor is a neck.
      {"a corner", {{0, 0, 1}, {100, 0, 1}, {100, 100, 2}}, {{0, 0, 1}, {100, 0, 1}, {100, 100, 2}}},
      {"in line", {{0, 0, 1}, {50, 0, 2}, {100, 0, 2}}, {{0, 0, 1}, {50, 0, 2}, {100, 0, 2}}},
      {"a neck running back", {{0, 0, 1}, {100, 0, 1, 1, 4, 3, 2}, {50, 0, 1}}, {{0, 0, 1}, {100, 0, 1}, {50, 0, 1}}},
  };
  for (const fold_case& c : cases) {
    SCOPED_TRACE(c.name);
    const corners got = dp_fold_turn_backs(c.fat);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.want[i].x) << "corner " << i;
      EXPECT_EQ(got[i].y, c.want[i].y) << "corner " << i;
      EXPECT_EQ(got[i].layer, c.want[i].layer) << "corner " << i;
    }
    corners out[2];
    const bool folded = got.size() != c.fat.size();
    if (folded) EXPECT_FALSE(dp_split_path(c.fat, 10, out)) << "the path as routed folds the members";
    if (folded && got.size() >= 2) EXPECT_TRUE(dp_split_path(got, 10, out));
  }
}

}  // namespace

namespace {

// A terminal with copper on layer 1 only: the box 90..110 x -10..10.
dp_clip_terminal pad_at_100() {
  dp_clip_terminal t;
  t.x = 100, t.y = 0;
  t.boxes.assign(3, box_typ{});
  t.has.assign(3, false);
  t.boxes[1] = {90, -10, 110, 10};
  t.has[1] = true;
  return t;
}

struct clip_case {
  const char* name;
  corners path;
  bool clipped;
  corners want;
};

// Fat width 10, margin 4: a segment counts from 5 short of the pad, and
// the path ends 4 short of it.
TEST(PairSplit, AFatPathEndsWhereItFirstComesToItsTerminal) {
  const std::vector<clip_case> cases = {
      {"straight in: ends a margin short of the pad", {{0, 0, 1}, {100, 0, 1}}, true, {{0, 0, 1}, {86, 0, 1}}},
      // What the path did past its first touch goes: it came by the pad's
      // side and went round to enter from the far side.
      {"round the pad", {{100, -100, 1}, {100, -12, 1}, {200, -12, 1}, {200, 0, 1}, {100, 0, 1}}, true,
       {{100, -100, 1}, {100, -14, 1}}},
      // A stub left shorter than half the fat width goes; the segment
      // before it passes beside the pad, so it keeps its end.
      {"a short last stub", {{0, 18, 1}, {100, 18, 1}, {100, 0, 1}}, true, {{0, 18, 1}, {100, 18, 1}}},
      // Copper on another layer is no end for the segment on this one.
      {"on a layer without copper", {{0, 0, 2}, {100, 0, 2}}, false, {{0, 0, 2}, {100, 0, 2}}},
      {"never near", {{0, 100, 1}, {50, 100, 1}}, false, {{0, 100, 1}, {50, 100, 1}}},
      // A path that starts within the margin would be left no segment.
      {"wholly inside", {{95, 0, 1}, {100, 0, 1}}, false, {{95, 0, 1}, {100, 0, 1}}},
  };
  const dp_clip_terminal t = pad_at_100();
  for (const clip_case& c : cases) {
    corners p = c.path;
    EXPECT_EQ(dp_clip_path_at_terminal(&p, t, 10, 0, 4), c.clipped) << c.name;
    ASSERT_EQ(p.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < p.size(); ++i) {
      EXPECT_EQ(p[i].x, c.want[i].x) << c.name << " corner " << i;
      EXPECT_EQ(p[i].y, c.want[i].y) << c.name << " corner " << i;
      EXPECT_EQ(p[i].layer, c.want[i].layer) << c.name << " corner " << i;
    }
  }
}

// Both ends trimmed; the reversal keeps each segment's layer and neck.
TEST(PairSplit, TrimmingBothEndsKeepsEachSegmentsLayerAndNeck) {
  dp_clip_terminal from = pad_at_100();
  from.x = -100;
  from.boxes[1] = {-110, -10, -90, 10};
  const dp_clip_terminal to = pad_at_100();
  corners p = {{-100, 0, 1}, {0, 0, 2}, {100, 0, 2}};
  p[1].neck = 1, p[1].neck_line = 3;
  // The far end is on layer 2, where the pad has no copper: only the start
  // is trimmed.
  dp_trim_fat_wire_ends(&p, from, true, to, 10, 4);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].x, -86);
  EXPECT_EQ(p[0].layer, 1);
  EXPECT_EQ(p[1].layer, 2);
  EXPECT_EQ(p[1].neck, 1);
  EXPECT_EQ(p[1].neck_line, 3);
  EXPECT_EQ(p[2].x, 100);
  const corners back = dp_reverse_path(dp_reverse_path(p));
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(back[i].x, p[i].x);
    EXPECT_EQ(back[i].layer, p[i].layer);
    EXPECT_EQ(back[i].neck, p[i].neck);
  }
}

}  // namespace

namespace {

const std::string kGridBoard = two_layer_board_head({.name = "jogs.dsn", .directions = true, .parser = true}) + R"(  )
)" + small_board_parts("via30") + R"(
  (network
    (net SIG1 (pins R1-2 U1-2))
    (net SIG2 (pins R2-1 U1-3))
    (pair (nets SIG1 SIG2))
  )
)
)";

// Layers 1 and 2 on grids of 100 and 7, set aside as they are while a
// pair is split: a fat path crossing between them picks up steps shorter
// than either grid where the two layers' fat offsets disagree.
struct PairJogs : ::testing::Test {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  std::filesystem::path folder = load_design_text(kGridBoard, "kv_pair_jogs");
  PairJogs() {
    for (const int axis : {grid_axis::kX, grid_axis::kY}) {
      set_layer_wire_grid(100, 1, axis, 0);
      set_layer_wire_grid(7, 2, axis, 0);
    }
    dp_save_layer_grids();
  }
  ~PairJogs() override {
    dp_restore_layer_grids();
    for (const int z : {1, 2})
      for (const int axis : {grid_axis::kX, grid_axis::kY}) set_layer_wire_grid(-1, z, axis, 0);
    std::filesystem::remove_all(folder);
  }
};

TEST_F(PairJogs, SubGridStepsGoBeforeTheSplit) {
  struct jog_case {
    const char* name;
    corners fat;
    corners want;
    bool splits_as_given;
  };
  const std::vector<jog_case> cases = {
      // Up on layer 1, one unit over onto layer 2's line and on up through
      // the via, one unit back at the end: the run after the step moves
      // back onto the line, the end stays.
      {"a step between runs in line",
       {{6470, 4000, 1}, {6470, 15450, 1}, {6471, 15450, 1}, {6471, 15500, 2}, {6471, 16000, 2}, {6470, 16000, 2}},
       {{6470, 4000, 1}, {6470, 15450, 1}, {6470, 15500, 2}, {6470, 16000, 2}},
       false},
      // A via two units short of a corner and one a unit past another: each
      // moves onto its corner.
      {"vias next to corners",
       {{6000, 4000, 1}, {6490, 4000, 2}, {6492, 4000, 2}, {6492, 16000, 2}, {6491, 16000, 1}, {6000, 16000, 1}},
       {{6000, 4000, 1}, {6492, 4000, 2}, {6492, 16000, 1}, {6000, 16000, 1}},
       false},
      // A step of a whole grid is part of the route.
      {"a step of a grid",
       {{0, 0, 1}, {0, 1000, 1}, {100, 1000, 1}, {100, 2000, 1}},
       {{0, 0, 1}, {0, 1000, 1}, {100, 1000, 1}, {100, 2000, 1}},
       true},
      // Neither end of the path moves: a step into the last point stays.
      {"a step at the end",
       {{0, 0, 1}, {0, 1000, 1}, {3, 1000, 1}},
       {{0, 0, 1}, {0, 1000, 1}, {3, 1000, 1}},
       false},
  };
  for (const jog_case& c : cases) {
    SCOPED_TRACE(c.name);
    const corners got = dp_absorb_sub_grid_jogs(c.fat);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.want[i].x) << "corner " << i;
      EXPECT_EQ(got[i].y, c.want[i].y) << "corner " << i;
      EXPECT_EQ(got[i].layer, c.want[i].layer) << "corner " << i;
    }
    corners out[2];
    EXPECT_EQ(dp_split_path(c.fat, 150, out), c.splits_as_given);
    if (got.size() > 2 && got.back().x != 3) EXPECT_TRUE(dp_split_path(got, 150, out));
  }
}

// A U-turn through a step shorter than the grid (a via past where the path
// turned back, the other layer's line a few units over) is a turn straight
// back once the step goes; the fold then keeps the longer run, cut to where
// the path turns, and the members can follow what is left.
TEST_F(PairJogs, AUTurnThroughASubGridStepFoldsOnceTheStepGoes) {
  struct u_turn_case {
    const char* name;
    corners fat;
    corners want;
  };
  const std::vector<u_turn_case> cases = {
      // East on layer 1 to a via, 3 units up on layer 2 and back west to a
      // corner: the run back moves onto the line, the via to the corner.
      {"in the middle",
       {{0, 0, 1}, {0, 1000, 1}, {2000, 1000, 2}, {2000, 1003, 2}, {1500, 1003, 2}, {1500, 3000, 2}},
       {{0, 0, 1}, {0, 1000, 1}, {1500, 1000, 2}, {1500, 3000, 2}}},
      // Down on layer 2 past the end, a unit over and back up on layer 1 to
      // it: the run to the end moves onto the line, and the end is reached
      // on layer 2.
      {"past the end", {{6470, 16000, 2}, {6470, 3500, 1}, {6471, 3500, 1}, {6471, 4000, 1}},
       {{6470, 16000, 2}, {6470, 4000, 2}}},
  };
  for (const u_turn_case& c : cases) {
    SCOPED_TRACE(c.name);
    const corners got = dp_fold_turn_backs(dp_absorb_sub_grid_jogs(dp_fold_turn_backs(c.fat)));
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.want[i].x) << "corner " << i;
      EXPECT_EQ(got[i].y, c.want[i].y) << "corner " << i;
      EXPECT_EQ(got[i].layer, c.want[i].layer) << "corner " << i;
    }
    corners out[2];
    EXPECT_FALSE(dp_split_path(c.fat, 150, out)) << "the path as routed folds the members";
    EXPECT_TRUE(dp_split_path(got, 150, out));
  }
}

}  // namespace

namespace {

// A pair's two surface pins on the top layer, side by side at x 581 and
// 629 mil (0.1 mil units below), a through via of 20 mil.
const std::string kEscapeBoard = R"((pcb escape.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 2000 2000))
    (via via20)
    (rule (width 8) (clearance 8))
  )
  (placement
    (component CONN (place J1 605 400 front 0))
    (component CONN (place J2 605 1600 front 0))
  )
  (library
    (image CONN (pin top_pad 1 -24 0) (pin top_pad 2 24 0))
    (padstack top_pad (shape (rect TOP -6 -20 6 20)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net P1 (pins J1-1 J2-1)) (net N1 (pins J1-2 J2-2))
    (pair (nets P1 N1))
  )
)
)";

struct EscapeVias : ::testing::Test {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  std::filesystem::path folder = load_design_text(kEscapeBoard, "kv_pair_escape_vias");
  ~EscapeVias() override { std::filesystem::remove_all(folder); }
  const term_typ* pin(const char* name) { return find_component_pin(find_component("J1"), name); }
  wire_typ* member(const char* net) { return find_net(net)->first_wire; }
};

// The members come south on the bottom layer toward J1's pins, which have
// copper on the top layer only.  Lines coming in across the escape (a
// channel out of the pins north or south) take their vias in line with
// their pins, two via pitches (280) on past the lines' ends for the first
// member of the order and one for the second; lines coming in along it
// take them on their own lines level with the pins.  Each member goes on
// along its line to its via's level, across to the via, and on the top
// layer to its pin's centre.  At the start the same holds on the lines
// looking in from their far ends.
TEST_F(EscapeVias, MemberViasStandBesideThePinsTheMembersComeInTo) {
  ASSERT_NE(member("P1"), nullptr);
  ASSERT_NE(member("N1"), nullptr);
  struct escape_case {
    const char* name;
    bool at_start;
    int orientation;
    corners in[2];
    int result;
    corners out[2];
  };
  const std::vector<escape_case> cases = {
      {"across the escape", false, 2,
       {{{6250, 9000, 2}, {6250, 5000, 2}}, {{5850, 9000, 2}, {5850, 5000, 2}}}, 1,
       {{{6250, 9000, 2}, {6250, 4440, 2}, {6290, 4440, 1}, {6290, 4000, 1}},
        {{5850, 9000, 2}, {5850, 4720, 2}, {5810, 4720, 1}, {5810, 4000, 1}}}},
      {"along the escape", false, 1,
       {{{6250, 9000, 2}, {6250, 5000, 2}}, {{5850, 9000, 2}, {5850, 5000, 2}}}, 1,
       {{{6250, 9000, 2}, {6250, 4000, 1}, {6290, 4000, 1}}, {{5850, 9000, 2}, {5850, 4000, 1}, {5810, 4000, 1}}}},
      {"at the start", true, 2,
       {{{5850, 5000, 2}, {5850, 9000, 2}}, {{6250, 5000, 2}, {6250, 9000, 2}}}, 1,
       {{{5810, 4000, 1}, {5810, 4440, 2}, {5850, 4440, 2}, {5850, 9000, 2}},
        {{6290, 4000, 1}, {6290, 4720, 2}, {6250, 4720, 2}, {6250, 9000, 2}}}},
      // On the pins' own layer the members need no via.
      {"on the pins' layer", false, 2,
       {{{6250, 9000, 1}, {6250, 5000, 1}}, {{5850, 9000, 1}, {5850, 5000, 1}}}, 0,
       {{{6250, 9000, 1}, {6250, 5000, 1}}, {{5850, 9000, 1}, {5850, 5000, 1}}}},
      // A via on its pin's centre would leave its wire to the pin no length.
      {"a via on the pin", false, 1,
       {{{6290, 9000, 2}, {6290, 5000, 2}}, {{5810, 9000, 2}, {5810, 5000, 2}}}, -1, {{}, {}}},
  };
  for (const escape_case& c : cases) {
    const bool east_first = !c.at_start;
    const term_typ* const pins[2] = {pin(east_first ? "2" : "1"), pin(east_first ? "1" : "2")};
    wire_typ* const members[2] = {member(east_first ? "N1" : "P1"), member(east_first ? "P1" : "N1")};
    corners sides[2] = {c.in[0], c.in[1]};
    EXPECT_EQ(connect_with_vias(sides, members, pins, c.at_start, c.at_start ? DIR_N : DIR_S, c.orientation),
              c.result)
        << c.name;
    if (c.result < 0) continue;
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(sides[k].size(), c.out[k].size()) << c.name << " side " << k;
      for (size_t i = 0; i < sides[k].size(); ++i) {
        EXPECT_EQ(sides[k][i].x, c.out[k][i].x) << c.name << " side " << k << " point " << i;
        EXPECT_EQ(sides[k][i].y, c.out[k][i].y) << c.name << " side " << k << " point " << i;
        EXPECT_EQ(sides[k][i].layer, c.out[k][i].layer) << c.name << " side " << k << " point " << i;
      }
    }
  }
  // No escape: nothing to do.
  corners sides[2] = {{{6250, 9000, 2}, {6250, 5000, 2}}, {{5850, 9000, 2}, {5850, 5000, 2}}};
  const term_typ* const pins[2] = {pin("2"), pin("1")};
  wire_typ* const members[2] = {member("N1"), member("P1")};
  EXPECT_EQ(connect_with_vias(sides, members, pins, false, 0, 2), 0);
  EXPECT_EQ(sides[0].size(), 2u);
}

}  // namespace
