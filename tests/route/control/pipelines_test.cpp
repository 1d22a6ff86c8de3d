// Pin rows and pipelines: which runs of pins become rows, which rows merge
// into a pipeline, and how much room a slot between two pins still offers.
#include "route/control/pipelines.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/routing/router_state.h"
#include "database/library.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "runtime/controls.h"
#include "support/design_builder.h"

namespace {

using offsets = std::vector<std::pair<int32_t, int32_t>>;

struct pipe_board : ::testing::Test {
  design_builder b{2};
  padstack_typ* pad = nullptr;

  pipe_board() { restart(); }
  ~pipe_board() override {
    // What was built goes before the board it was built on.
    set_ctrl_value("pipelines", 0);
    build_pipelines(0);
    layer_route(1).pitch = 0;
    set_ctrl_value("pipelines", -1);
  }
  void restart() {
    b.clear();
    design_builder::zone_test_board();
    pad = b.smd_pad("pad", 4);
    pad->zlo = pad->zhi = 1;
    layer_route(1).pitch = 10;
  }
  place_typ* part(const char* name, const offsets& at, int32_t x = 1000, int32_t y = 1000) {
    image_typ* image = b.image(name);
    for (size_t i = 0; i < at.size(); ++i)
      b.image_pin(image, std::to_string(i + 1).c_str(), at[i].first, at[i].second, pad);
    place_typ* c = b.component(name, image, x, y);
    for (term_typ* t = c->pins; t; t = t->next_in_list) zone_shape_chain(t->shape);
    return c;
  }
  // Columns of pins, 20 apart both ways.
  static offsets grid(int columns, int rows) {
    offsets out;
    for (int c = 0; c < columns; ++c)
      for (int r = 0; r < rows; ++r) out.emplace_back(c * 20, r * 20);
    return out;
  }
  static offsets column(int n, int32_t x, int32_t y0) {
    offsets out;
    for (int i = 0; i < n; ++i) out.emplace_back(x, y0 + i * 20);
    return out;
  }
};

TEST_F(pipe_board, AGridOfPinsIsOnePipelineOfItsColumns) {
  part("U1", grid(4, 5));
  build_pipelines(0);
  ASSERT_EQ(pin_rows().size(), 4u);
  for (const pin_row* r : pin_rows()) {
    EXPECT_EQ(r->direction, 1);
    EXPECT_EQ(r->count, 5);
    EXPECT_EQ(r->pitch, 20);
    EXPECT_EQ(r->gap, 12);
  }
  ASSERT_EQ(pipelines().size(), 1u);
  const pipeline_info& p = *pipelines().front();
  ASSERT_EQ(p.rows.size(), 4u);
  for (size_t i = 1; i < p.rows.size(); ++i) EXPECT_LT(p.rows[i - 1]->pin->x, p.rows[i]->pin->x);
  EXPECT_FALSE(p.misaligned);
  EXPECT_EQ(p.min_gap, 12);
  EXPECT_EQ(p.passage, 12);
  // Widened at each end by half the pad plus the layer's wire pitch.
  EXPECT_EQ(p.rect->ylo, 1000 - 4 - 10);
  EXPECT_EQ(p.rect->yhi, 1080 + 4 + 10);
  EXPECT_EQ(p.rect->dir(), 3);
}

TEST_F(pipe_board, APipeSearchPassesOnlyThePinsStandingInItsRows) {
  place_typ* u1 = part("U1", grid(4, 5));
  // Pins of another part, too far off to make rows of their own: one on the
  // second column's line past its last pin, one off every column's line.
  place_typ* u2 = part("U2", {{20, 200}, {30, 300}});
  build_pipelines(0);
  ASSERT_EQ(pipelines().size(), 1u);
  const pipeline_info& p = *pipelines().front();
  auto pin = [](place_typ* c, int32_t x, int32_t y) -> const term_typ* {
    for (const term_typ* t = c->pins; t; t = t->next_in_list)
      if (t->x == x && t->y == y) return t;
    return nullptr;
  };
  struct pin_case {
    const term_typ* t;
    int row;
  } cases[] = {
      {pin(u1, 1000, 1000), 1}, {pin(u1, 1020, 1080), 2}, {pin(u1, 1060, 1040), 4},
      {pin(u2, 1020, 1200), 0},  // on the line, past the row's pins
      {pin(u2, 1030, 1300), 0},  // between the columns' lines
      {nullptr, 0},
  };
  for (const pin_case& c : cases) {
    SCOPED_TRACE(c.t ? std::to_string(c.t->x) + "," + std::to_string(c.t->y) : "none");
    EXPECT_EQ(same_pitch(p, c.t), c.row);
  }
}

TEST_F(pipe_board, RowsShorterThanTheMinimumAreNotRows) {
  struct rows_case {
    int setting, rows;
  } cases[] = {{-1, 4}, {6, 0}, {0, 0}};
  for (const rows_case& c : cases) {
    SCOPED_TRACE(c.setting);
    restart();
    set_ctrl_value("pipelines", c.setting);
    part("U1", grid(4, 5));
    build_pipelines(0);
    EXPECT_EQ(pin_rows().size(), static_cast<size_t>(c.rows));
  }
}

TEST_F(pipe_board, RowPitchAcceptsOnlyEqualSpacings) {
  struct pitch_case {
    std::vector<int32_t> ys;
    bool row;
  } cases[] = {{{0, 10, 20}, true}, {{0, 10, 22}, false}, {{0}, false}};
  for (const pitch_case& c : cases) {
    SCOPED_TRACE(c.ys.size());
    restart();
    offsets at;
    for (int32_t y : c.ys) at.emplace_back(0, y);
    place_typ* u = part("U1", at);
    pin_row row;
    row.pin = u->pins;
    row.layer = 1;
    row.direction = 1;
    EXPECT_EQ(check_row_pitch(row, 1000, 1000, 1000, 1000 + c.ys.back()), c.row);
    if (c.row) {
      EXPECT_EQ(row.count, 3);
      EXPECT_EQ(row.pitch, 10);
      EXPECT_EQ(row.gap, 2);
    }
  }
}

TEST_F(pipe_board, AShiftedNeighbourJoinsBeyondTheRowButNotBeforeIt) {
  // Two columns of ten pins overlapping by 70 percent along their length;
  // the one found first is the lower.  Beyond it 65 percent suffices, before
  // it a single neighbour needs 80.
  struct side_case {
    int32_t dx;
    size_t pipes;
  } cases[] = {{20, 1}, {-20, 0}};
  for (const side_case& c : cases) {
    SCOPED_TRACE(c.dx);
    restart();
    part("A", column(10, 0, 0));
    part("B", column(10, c.dx, 54));
    build_pipelines(0);
    EXPECT_EQ(pin_rows().size(), 2u);
    EXPECT_EQ(pipelines().size(), c.pipes);
  }
}

TEST_F(pipe_board, SlotsWithAPinInTheWayAreBlockedForAWideWire) {
  part("U1", grid(4, 5));
  build_pipelines(0);
  ASSERT_EQ(pipelines().size(), 1u);
  const pipeline_info& p = *pipelines().front();
  next_master_pipe_flag();
  // A box across all four columns between the first two pins of each: the
  // slot is the gap of 12 less no clearance, so a wire of 12 passes and one
  // of 13 does not.
  bool left = false;
  EXPECT_EQ(pipeline_rows_blocked(p, 1000, 1008, 1060, 1012, 12, &left), 0);
  EXPECT_FALSE(left);
  next_master_pipe_flag();
  EXPECT_EQ(pipeline_rows_blocked(p, 1000, 1008, 1060, 1012, 13, &left), 4);
  // Two rows blocked: a box over half the pipeline's width counts for half
  // its rows, and no fewer than the two found.
  next_master_pipe_flag();
  EXPECT_EQ(pipeline_rows_blocked(p, 1000, 1008, 1030, 1012, 13, &left), 2);
  // A box reaching below the first slot has left the pipeline.
  EXPECT_GE(pipeline_rows_blocked(p, 1000, 970, 1060, 1005, 1, &left), 1);
  EXPECT_TRUE(left);
}

TEST_F(pipe_board, TheSearchGenerationWrapsAndClearsEverySlot) {
  part("U1", grid(4, 5));
  build_pipelines(0);
  ASSERT_TRUE(pipelines_exist());
  pin_row& row = *pipelines().front()->rows.front();
  next_master_pipe_flag();
  slot_free_width(row, 1);
  EXPECT_EQ(row.slots[1].generation, master_pipe_flag());
  set_master_pipe_flag(static_cast<uint32_t>(INT_MAX));
  next_master_pipe_flag();
  EXPECT_EQ(master_pipe_flag(), 1u);
  EXPECT_EQ(row.slots[1].generation, 0u);
  EXPECT_EQ(row.generation, 0u);
}

TEST_F(pipe_board, AMisalignedPipelineLeavesTheIndexAndComesBackWithoutBeingBuiltAgain) {
  // The two columns start 54 apart, off each other's pin grid.
  part("A", column(10, 0, 0));
  part("B", column(10, 20, 54));
  build_pipelines(1);
  ASSERT_EQ(pipelines().size(), 1u);
  const pipeline_info* p = pipelines().front();
  EXPECT_TRUE(p->misaligned);
  EXPECT_TRUE(p->rect->zoned());
  build_pipelines(-1);
  EXPECT_FALSE(p->rect->zoned());
  build_pipelines(1);
  ASSERT_EQ(pipelines().size(), 1u);
  EXPECT_EQ(pipelines().front(), p);
  EXPECT_TRUE(p->rect->zoned());
  // A rebuild replaces what was there.
  build_pipelines(0);
  EXPECT_EQ(pipelines().size(), 1u);
  EXPECT_EQ(pin_rows().size(), 2u);
}

TEST_F(pipe_board, ARowLeftOutOfTheGroupJoinsThePipelineItMostlyLiesAlong) {
  // Three aligned columns; a fourth between the last two, shifted so that it
  // shares 62 percent of their length: too little to be gathered (which
  // also stops the gathering at it), enough to be taken in afterwards.
  part("A", column(10, 0, 0));
  part("B", column(10, 20, 0));
  part("D", column(10, 40, 0));
  part("C", column(10, 30, 68));
  build_pipelines(0);
  ASSERT_EQ(pipelines().size(), 1u);
  const pipeline_info& p = *pipelines().front();
  std::vector<int32_t> xs;
  for (const pin_row* r : p.rows) xs.push_back(r->pin->x);
  EXPECT_EQ(xs, (std::vector<int32_t>{1000, 1020, 1030}));
  EXPECT_EQ(p.rect->xhi, 1030);
}

TEST_F(pipe_board, TrackIsTheSlotCentreSnappedToTheGridWithinItsLimits) {
  struct track_case {
    int32_t position, low, high, grid, track;
  } cases[] = {
      {1005, 990, 1030, 1, 1010},  // the slot between the first two pins
      {1005, 990, 1030, 8, 1006},  // snapped down on a grid from low
      {1005, 990, 1008, 1, 1008},  // beyond high
      {1005, 1012, 1030, 1, 1012},  // below low
      {900, 850, 950, 1, 900},  // no row has a pin there
  };
  part("U1", grid(4, 5));
  build_pipelines(0);
  ASSERT_EQ(pipelines().size(), 1u);
  for (const track_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " in " << c.low << ".." << c.high);
    EXPECT_EQ(pipeline_track(*pipelines().front(), c.position, c.low, c.high, c.grid), c.track);
  }
}

TEST_F(pipe_board, TrackLiesMidwayToTheNextRowsSlotWhenTheRowsAreOffset) {
  part("A", column(10, 0, 0));
  part("B", column(10, 20, 54));
  build_pipelines(0);
  ASSERT_EQ(pipelines().size(), 1u);
  // The first row's slot centre is 1010, the second's (its pins at 1054 +
  // 20k) 1004.
  EXPECT_EQ(pipeline_track(*pipelines().front(), 1005, 900, 1100, 1), 1007);
}

TEST_F(pipe_board, APairNeedsTwoSlotsOfARow) {
  part("U1", grid(4, 5));
  build_pipelines(0);
  ASSERT_EQ(pipelines().size(), 1u);
  const pipeline_info& p = *pipelines().front();
  // Each slot between two pins is 12 wide; the pair allowance is half the
  // layer's wire width.
  struct pair_case {
    int32_t width;
    int blocked;
  } cases[] = {{24, 0}, {26, 4}};
  const int32_t saved = layer_route(1).wire_width;
  route_attempt.pair_routing = true;
  for (const pair_case& c : cases) {
    SCOPED_TRACE(c.width);
    layer_route(1).wire_width = c.width;
    next_master_pipe_flag();
    for (pin_row* r : p.rows) r->generation = 0;
    EXPECT_EQ(pipeline_rows_blocked(p, 1000, 1008, 1060, 1012, 1, nullptr), c.blocked);
  }
  route_attempt.pair_routing = false;
  layer_route(1).wire_width = saved;
}

}  // namespace

namespace {

// A grid of four columns at x 1000..1060, pins at y 1000..1080 (gap 12):
// the pipeline runs along x, from y 986 to 1094.
struct jump_case {
  const char* what;
  int dir;
  int32_t box[4];
  int32_t width, clearance;
  bool jumps;
  int32_t out[4];
};

}  // namespace

TEST_F(pipe_board, ALaunchAlongThePipelineJumpsToItsFarEndWhenTheSlotsTakeTheWire) {
  part("U1", grid(4, 5));
  build_pipelines(0);
  ASSERT_EQ(pipelines().size(), 1u);
  const pipeline_info& p = *pipelines().front();
  ASSERT_EQ(p.rect->ylo, 986);
  const jump_case cases[] = {
      {"east from the left", 3, {900, 1008, 2000, 1012}, 4, 4, true, {900, 1008, 1060, 1012}},
      {"west from the right", 4, {0, 1008, 2000, 1012}, 4, 4, true, {1000, 1008, 2000, 1012}},
      {"clipped across to the pipeline", 3, {900, 900, 2000, 1050}, 4, 4, true, {900, 986, 1060, 1050}},
      {"across the pipeline", 1, {1008, 900, 1012, 2000}, 4, 4, false, {}},
      {"the pipeline lies behind", 3, {1100, 1008, 2000, 1012}, 4, 4, false, {}},
      {"passage below wire and clearances", 3, {900, 1008, 2000, 1012}, 4, 5, false, {}},
      {"beside the pipeline", 3, {900, 1100, 2000, 1200}, 4, 4, false, {}},
  };
  for (const jump_case& c : cases) {
    SCOPED_TRACE(c.what);
    next_master_pipe_flag();
    int32_t out[4] = {0, 0, 0, 0};
    ASSERT_EQ(pipeline_jump_box(p, c.dir, c.box[0], c.box[1], c.box[2], c.box[3], c.width, c.clearance, out), c.jumps);
    if (c.jumps)
      for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.out[i]) << i;
  }
}

TEST_F(pipe_board, AJumpPaysForTheWiresInTheSlotsItMeetsAndIsRefusedWhereTheyLeaveTooLittle) {
  part("U1", grid(4, 5));
  net_typ* n = b.net("W");
  term_typ* a = design_builder::point(n, PIN, 900, 1010);
  term_typ* z = design_builder::point(n, PIN, 1200, 1010);
  // Through the second slot of every column: 12 less its width 4 leaves 8.
  wire_typ* w = b.wire(n, a, z, 1, 4, {{900, 1010}, {1200, 1010}});
  zone_shape_chain(w->shape);
  build_pipelines(0);
  ASSERT_EQ(pipelines().size(), 1u);
  const pipeline_info& p = *pipelines().front();
  struct cost_case {
    const char* what;
    int32_t ylo, yhi;
    int unit, cost;
  } costs[] = {
      {"four occupied slots", 1008, 1012, 10, 40},
      {"never above 2048", 1008, 1012, 600, 2048},
      {"free slots cost nothing", 1048, 1052, 10, 0},
      {"spanning the whole pipeline", 986, 1094, 10, 0},
  };
  for (const cost_case& c : costs) {
    SCOPED_TRACE(c.what);
    next_master_pipe_flag();
    const int32_t box[4] = {900, c.ylo, 1060, c.yhi};
    EXPECT_EQ(pipeline_jump_cost(p, box, c.unit), c.cost);
  }
  int32_t out[4];
  next_master_pipe_flag();
  EXPECT_TRUE(pipeline_jump_box(p, 3, 900, 1008, 2000, 1012, 8, 2, out));
  next_master_pipe_flag();
  EXPECT_FALSE(pipeline_jump_box(p, 3, 900, 1008, 2000, 1012, 10, 1, out));
  unzone_shape_chain(w->shape);
}
