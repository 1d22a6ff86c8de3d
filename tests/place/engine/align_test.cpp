// The tidying moves on a board of like components, 100 mil square, on the
// engine's grid of 20 mil cells: the alignment onto the row the neighbours
// share, the marking of components already in line, and the slide up
// against the nearest neighbour after a commit; the overlap removal; the
// compaction of one component between its neighbours.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "database/component.h"
#include "place/commands/place_ops.h"
#include "place/engine/align.h"
#include "place/engine/engine_entry.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/grid_scans.h"
#include "place/engine/overlap.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/room_making.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// Footprints of 5 by 5 cells (BOX) and 5 by 4 (WIDE); the one-pad DOT
// makes the cells 20 mil.  A corner at x mil lies on column x / 20.
std::string like_parts_board() {
  return two_layer_board_head({.name = "align.dsn"}) + R"(  )
  (placement
    (component BOX (place B1 400 400 front 0) (place B2 520 400 front 0) (place B3 640 400 front 0)
                   (place B4 760 420 front 0))
    (component WIDE (place W1 880 400 front 0))
    (component DOT (place D1 1800 1300 front 0))
  )
  (library
    (image BOX (pin sq 1 0 0) (pin sq 2 60 60))
    (image WIDE (pin sq 1 0 0) (pin sq 2 60 40))
    (image DOT (pin sq 1 0 0))
    (padstack sq (shape (rect TOP -20 -20 20 20)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net A (pins B1-1 B2-1 B3-1 B4-1 W1-1 D1-1))
  )
)
)";
}

struct Tidy : ::testing::Test {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  std::filesystem::path folder = load_design_text(like_parts_board(), "kv_place_align");
  place_typ* b4 = find_component("B4");
  void SetUp() override {
    plc_engine_reset();
    plc_number_components();
    plc_initplace_run();
    ASSERT_EQ(plc_engine.grid.cell_pitch_x, 200);
    ASSERT_EQ(plc_engine.grid.col_x[1], 200);
  }
  void TearDown() override {
    plc_engine_reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // Puts the component's origin at (x, y) mil, or off the board.
  static void stand(const char* name, int32_t x, int32_t y) {
    place_typ* c = find_component(name);
    plc_set_comp_location(c, x * 10, y * 10, 0, 0);
  }
  static void park(const char* name) {
    place_typ* c = find_component(name);
    plc_park_component(c);
    plc_set_placed(c, false);
  }
  static void enter_placed() { plc_enter_fixed_components(nullptr); }
  static int32_t row_of(const char* name) { return plc_auto(find_component(name))->grid_row; }
  static int32_t col_of(const char* name) { return plc_auto(find_component(name))->grid_col; }
};

TEST_F(Tidy, TheDirectionFollowsTheRowKindAndTheRotation) {
  struct row {
    int rotation, kind, code;
  };
  const row rows[] = {{0, 0, 0},   {180, 1, 2}, {0, 2, 1},  {90, 0, 0},
                      {270, 1, 1}, {90, 2, 2},  {45, 2, 0}, {45, 1, 0}};
  for (const row& r : rows)
    EXPECT_EQ(plc_run_direction(r.rotation, r.kind), r.code) << r.rotation << " degrees, row kind " << r.kind;
}

TEST_F(Tidy, AComponentJoinsTheRowItsLikeNeighboursShareWhenItIsNearEnough) {
  struct trial {
    const char* what;
    int32_t b4_y;  // mil
    uint16_t lock;
    int32_t row_after;
  };
  // B1 to B3 stand with their corners on row 19; B4 is five cells high.
  const trial trials[] = {
      {"one row above", 420, 0, 19},
      {"two rows above: half its height", 440, 0, 19},
      {"three rows above: more than half its height", 460, 0, 22},
      {"one row above but locked at its position", 420, place_lock::kPosition, 20},
  };
  for (const trial& t : trials) {
    SCOPED_TRACE(t.what);
    stand("B4", 760, t.b4_y);
    park("W1");
    b4->lock = t.lock;
    plc_grid_clear_components(plc_engine.grid.grid_rows, plc_engine.grid.grid_cols);
    enter_placed();
    ASSERT_EQ(row_of("B1"), 19);
    plc_align_pass(0, align_variant::kFull, 0);
    EXPECT_EQ(row_of("B4"), t.row_after);
    EXPECT_EQ(b4->y, (20 * t.row_after + 20) * 10) << "the design follows the grid";
    EXPECT_EQ(col_of("B4"), 37);
    for (const char* other : {"B1", "B2", "B3"}) EXPECT_EQ(row_of(other), 19) << other;
  }
}

TEST_F(Tidy, TheMarkingVariantMarksAComponentOnAWellSupportedLine) {
  // On row 19 with B4: two like neighbours score 5 for their line, which
  // is not enough; a third neighbour of another size adds 1.
  struct trial {
    const char* what;
    bool with_wide;
    int32_t in_line;
  };
  const trial trials[] = {{"two like neighbours", false, 0}, {"and one of another size", true, 1}};
  for (const trial& t : trials) {
    SCOPED_TRACE(t.what);
    park("B1");
    stand("B4", 760, 400);
    if (t.with_wide) stand("W1", 880, 400), plc_set_placed(find_component("W1"), true);
    else park("W1");
    plc_grid_clear_components(plc_engine.grid.grid_rows, plc_engine.grid.grid_cols);
    enter_placed();
    plc_auto(b4)->in_line = 0;
    plc_align_pass(0, align_variant::kMarking, 1);
    EXPECT_EQ(plc_auto(b4)->in_line, t.in_line);
    EXPECT_EQ(row_of("B4"), 19) << "marking moves nothing";
    EXPECT_EQ(b4->x, 7600);
  }
}

TEST_F(Tidy, TheSlideStopsAgainstTheNearestNeighbourOrKeepsTheCell) {
  plc_engine.refine_on = 1;
  struct trial {
    const char* what;
    bool neighbour;
    int32_t col_after;
  };
  // B3 spans columns 31 to 35 on row 19; B4 is tried at column 38, out of
  // the grid as a component being committed is.
  const trial trials[] = {{"a neighbour two columns to the left", true, 36}, {"nothing within reach", false, 38}};
  for (const trial& t : trials) {
    SCOPED_TRACE(t.what);
    for (const char* name : {"B1", "B2", "B4", "W1"}) park(name);
    if (!t.neighbour) park("B3");
    plc_grid_clear_components(plc_engine.grid.grid_rows, plc_engine.grid.grid_cols);
    enter_placed();
    plc_engine.best_offset_x = 7, plc_engine.best_offset_y = 9;
    int32_t row = 0, col = 0;
    plc_slide_to_neighbour(b4, 19, 38, 0, 0, &row, &col, 2, 2, 5, 5);
    EXPECT_EQ(row, 19);
    EXPECT_EQ(col, t.col_after);
    if (!t.neighbour) {
      EXPECT_EQ(plc_engine.best_offset_x, 7) << "an unchanged cell keeps the offsets it came with";
      EXPECT_EQ(plc_engine.best_offset_y, 9);
    }
    stand("B3", 640, 400);
    plc_set_placed(find_component("B3"), true);
  }
}

TEST_F(Tidy, AStandingComponentHoldsEveryCellItsBodyReaches) {
  // B4's body is 100 mil wide; with its corner off the column lines the
  // nearest line is either side of it, and the body reaches six columns.
  struct trial {
    const char* what;
    int32_t b4_x;  // mil; the corner is 20 mil to the left
    int32_t footprint_col;
  };
  const trial trials[] = {
      {"corner 12 mil above a line: the cell is the line above", 772, 38},
      {"corner 8 mil above a line: the cell is that line", 768, 37},
  };
  const int32_t key = plc_auto(b4)->serial;
  for (const trial& t : trials) {
    SCOPED_TRACE(t.what);
    park("W1");
    stand("B4", t.b4_x, 420);
    plc_set_placed(b4, true);
    plc_grid_clear_components(plc_engine.grid.grid_rows, plc_engine.grid.grid_cols);
    enter_placed();
    ASSERT_EQ(col_of("B4"), t.footprint_col);
    for (int32_t r = 19; r <= 25; ++r)
      for (int32_t k = 36; k <= 43; ++k) {
        const bool reached = r >= 20 && r <= 24 && k >= 37 && k <= 42;
        EXPECT_EQ(plc_grid_cell(k, r, 0) == key, reached) << "row " << r << " column " << k;
      }
    plc_remove_footprint(b4, row_of("B4"), col_of("B4"), 0, 0);
    for (int32_t r = 19; r <= 25; ++r)
      for (int32_t k = 36; k <= 43; ++k) EXPECT_NE(plc_grid_cell(k, r, 0), key) << "row " << r << " column " << k;
  }
}

TEST_F(Tidy, TheOverlapRemovalMovesAComponentOffTheNeighbourItOverlaps) {
  // B4 stands over the top of B3 (both 100 mil square): the first of the
  // two in the list that may move is put beside the other.
  struct trial {
    const char* what;
    int sides;
    uint16_t b3_lock;
    const char* moved;
    int32_t x, y;  // mil, where the moved one ends
  };
  const trial trials[] = {
      {"B3 comes first and is put below B4", 2, 0, "B3", 680, 360},
      {"B3 is locked: B4 is put above it", 2, place_lock::kPosition, "B4", 640, 500},
      {"one side in use, every component on it: nothing moves", 1, 0, nullptr, 0, 0},
  };
  place_typ* b3 = find_component("B3");
  for (const trial& t : trials) {
    SCOPED_TRACE(t.what);
    park("W1");
    stand("B3", 640, 400);
    stand("B4", 680, 460);
    plc_set_placed(b4, true);
    b3->lock = t.b3_lock;
    plc_grid_clear_components(plc_engine.grid.grid_rows, plc_engine.grid.grid_cols);
    enter_placed();
    plc_engine.side_count = t.sides;
    plc_remove_overlaps(0);
    for (const char* name : {"B3", "B4"}) {
      place_typ* c = find_component(name);
      const bool moved = t.moved && std::string(name) == t.moved;
      EXPECT_EQ(c->x, moved ? t.x * 10 : (name[1] == '3' ? 6400 : 6800)) << name;
      EXPECT_EQ(c->y, moved ? t.y * 10 : (name[1] == '3' ? 4000 : 4600)) << name;
    }
    if (!t.moved) continue;
    int32_t a[4], b[4];
    plc_spacing_box(plc_side_image(b3, 0), b3->x, b3->y, 0, 0, &a[0], &a[1], &a[2], &a[3]);
    plc_spacing_box(plc_side_image(b4, 0), b4->x, b4->y, 0, 0, &b[0], &b[1], &b[2], &b[3]);
    EXPECT_TRUE(a[1] <= b[0] || b[1] <= a[0] || a[3] <= b[2] || b[3] <= a[2]) << "the two no longer overlap";
    place_typ* moved = find_component(t.moved);
    const int32_t key = plc_auto(moved)->serial;
    EXPECT_EQ(plc_grid_cell(col_of(t.moved), row_of(t.moved), 0), key) << "the grid follows the move";
  }
  b3->lock = 0;
}

TEST_F(Tidy, ASpacingBoxTurnsAndMirrorsWithTheComponent) {
  // WIDE's box runs from -20 to 80 mil in x and -20 to 60 in y; placed at
  // (100, 200) mil.
  struct trial {
    int side, rotation;
    int32_t xl, xh, yl, yh;  // mil
  };
  const trial trials[] = {
      {0, 0, 80, 180, 180, 260},   {0, 90, 40, 120, 180, 280},  {0, 180, 20, 120, 140, 220},
      {0, 270, 80, 160, 120, 220}, {1, 0, 20, 120, 180, 260},   {1, 90, 80, 160, 180, 280},
      {1, 180, 80, 180, 140, 220}, {1, 270, 40, 120, 120, 220},
  };
  const image_typ* wide = plc_side_image(find_component("W1"), 0);
  for (const trial& t : trials) {
    int32_t xl = 0, xh = 0, yl = 0, yh = 0;
    plc_spacing_box(wide, 1000, 2000, t.side, t.rotation, &xl, &xh, &yl, &yh);
    EXPECT_EQ((std::vector<int32_t>{xl, xh, yl, yh}), (std::vector<int32_t>{t.xl * 10, t.xh * 10, t.yl * 10, t.yh * 10}))
        << "side " << t.side << ", " << t.rotation << " degrees";
  }
  int32_t xl = 7, xh = 7, yl = 7, yh = 7;
  plc_spacing_box(wide, 1000, 2000, 0, 45, &xl, &xh, &yl, &yh);
  EXPECT_EQ((std::vector<int32_t>{xl, xh, yl, yh}), (std::vector<int32_t>{7, 7, 7, 7})) << "a turn off the right angles";
}

TEST_F(Tidy, AScanListsEachComponentOnceWithTheGapsBetweenThem) {
  enter_placed();
  // Row 21 meets B1, B2, B3 (rows 19 to 23), B4 (20 to 24) and W1 (19 to
  // 22), one column apart.
  int found = 0, empty = 0;
  plc_grid_free_run(21, 1, 0, scan_dir::kColsUp, 21, plc_engine.grid.grid_cols, &found, &empty);
  ASSERT_EQ(found, 5);
  const char* order[] = {"B1", "B2", "B3", "B4", "W1"};
  for (int k = 1; k <= found; ++k) EXPECT_EQ(plc_comp_by_index(plc_engine.occupants[k]), find_component(order[k - 1]));
  for (int k = 1; k < found; ++k) EXPECT_EQ(plc_engine.occupant_gaps[k], 1) << k;
  EXPECT_EQ(empty, plc_engine.grid.grid_cols - 25) << "five columns each; the rest of the row is free";
  // Scanned downwards the order turns; a hidden component is passed over.
  plc_auto(find_component("B3"))->mark = -1;
  plc_grid_free_run(21, 1, 0, scan_dir::kColsDown, 21, plc_engine.grid.grid_cols, &found, &empty);
  ASSERT_EQ(found, 4);
  EXPECT_EQ(plc_comp_by_index(plc_engine.occupants[1]), find_component("W1"));
  EXPECT_EQ(plc_engine.occupant_gaps[2], 7) << "B2 ends at column 29, B4 starts at 37";
  // A direction outside the four finds nothing and no empty line.
  plc_grid_free_run(21, 1, 0, 7, 21, 10, &found, &empty);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(empty, INT_MAX);
}

TEST_F(Tidy, ACompactionAtTheFirstRetryLeavesAComponentBetweenNearNeighbours) {
  // B2 (columns 25 to 29) has one free column either side.  At the first
  // retry the room making leaves such a component where it stands, and its
  // marking walk settles it so that no later band moves it; the packing of
  // a window uses the runs in full and takes the free column.
  struct trial {
    const char* what;
    int marking, caller;
    int32_t col_after;
    bool settled;
  };
  const trial trials[] = {{"the marking walk", 1, 0, 25, true},
                          {"a band's move", 0, 0, 25, false},
                          {"a window's packing move", 0, 1, 24, false}};
  for (const trial& t : trials) {
    SCOPED_TRACE(t.what);
    stand("B2", 520, 400);
    plc_grid_clear_components(plc_engine.grid.grid_rows, plc_engine.grid.grid_cols);
    enter_placed();
    place_typ* b2 = find_component("B2");
    ASSERT_EQ(col_of("B2"), 25);
    plc_auto(b2)->mark = 0;
    plc_engine.retry_count = 1;
    plc_engine.main_cell_w_int = plc_engine.main_cell_h_int = 5;
    plc_compact_component(b2, compact_axis::kColumns, 1, t.marking, t.caller);
    EXPECT_EQ(col_of("B2"), t.col_after);
    EXPECT_EQ(plc_auto(b2)->mark == 2, t.settled);
  }
}

TEST_F(Tidy, ACompactedThroughHolePartKeepsToTheUsableLines) {
  // Every third column is a usable line (1, 4, ..., 43, 46, 49); W1 stands
  // on column 43 with free columns to its right, and a run of four takes it
  // to column 47, between two lines.
  plc_grid& g = plc_engine.grid;
  g.usable_line_mode[0] = 1;
  for (int32_t k = 1; k <= g.grid_cols; ++k) g.usable_col_x[k] = (k - 1) % 3 == 0 ? g.col_x[k] : NOT_USABLE;
  for (int32_t r = 1; r <= g.grid_rows; ++r) g.usable_row_y[r] = g.row_y[r];
  place_typ* w1 = find_component("W1");
  plc_image_data& image = plc_image(plc_side_image(w1, 0));
  struct trial {
    const char* what;
    int mount_kind;
    int32_t col_after;
  };
  const trial trials[] = {{"a through-hole part goes to the nearest usable line", 0, 46},
                          {"a surface-mount part takes the run", 1, 47}};
  for (const trial& t : trials) {
    SCOPED_TRACE(t.what);
    image.mount_kind = t.mount_kind;
    stand("W1", 880, 400);
    plc_grid_clear_components(g.grid_rows, g.grid_cols);
    enter_placed();
    ASSERT_EQ(col_of("W1"), 43);
    plc_engine.retry_count = 1;
    plc_engine.main_cell_w_int = plc_engine.main_cell_h_int = 2;
    plc_compact_component(w1, compact_axis::kColumns, 2, 0, 1);
    EXPECT_EQ(col_of("W1"), t.col_after);
    EXPECT_EQ(row_of("W1"), 19);
    EXPECT_EQ(plc_grid_cell(t.col_after, 19, 0), plc_auto(w1)->serial) << "the footprint where the part stands";
  }
}

TEST_F(Tidy, AWindowsOccupantsPackTowardsTheNearerEdgeUnlessBeyondThePickedZone) {
  // Window rows and columns 10 to 29; runs left, right, down, up.
  plc_window win;
  win.r0 = win.c0 = 10, win.r1 = win.c1 = 29;
  struct trial {
    const char* what;
    int32_t at;  // row and column of a 3 by 3 occupant
    int32_t runs[4];
    int32_t zone_lo, zone_next;  // first line of the picked zone and of the one after it
    int dir;
  };
  const trial trials[] = {
      {"nearer the high edge, room that way", 25, {4, 4, 4, 4}, 0, INT32_MAX, 1},
      {"nearer the high edge, no room that way", 25, {4, 0, 4, 0}, 0, INT32_MAX, -1},
      {"nearer the low edge", 11, {4, 4, 4, 4}, 0, INT32_MAX, -1},
      {"nearer the low edge, the next zone starts at it", 11, {4, 4, 4, 4}, 0, 11, 1},
      {"nearer the high edge, the picked zone starts on its line", 25, {4, 4, 4, 4}, 25, INT32_MAX, -1},
      {"no room either way", 20, {0, 0, 0, 0}, 0, INT32_MAX, 0},
  };
  for (const trial& t : trials) {
    SCOPED_TRACE(t.what);
    win.zone_r0 = win.zone_c0 = t.zone_lo, win.zone_r1 = win.zone_c1 = t.zone_next;
    const plc_pack_dirs d = plc_pack_target(t.runs, t.at, t.at, 3, 3, win);
    EXPECT_EQ(d.rows, t.dir);
    EXPECT_EQ(d.cols, t.dir);
  }
}

TEST_F(Tidy, AWindowsMovableOccupantsAreOrderedFromItsEdgesThenTheRestAsScanned) {
  // Window rows 15 to 30, columns 15 to 50: B1 and W1 stand near its side
  // edges, B3 in its middle.
  enter_placed();
  plc_engine.small_pass = plc_is_small(b4) ? 1 : 0;
  plc_window win;
  win.r0 = 15, win.r1 = 30, win.c0 = 15, win.c1 = 50;
  struct trial {
    const char* what;
    const char* settled;
    std::vector<std::string> order;
  };
  const trial trials[] = {{"all movable", nullptr, {"B1", "W1", "B2", "B4", "B3"}},
                          {"B2 settled", "B2", {"B1", "W1", "B4", "B3", "B2"}}};
  for (const trial& t : trials) {
    SCOPED_TRACE(t.what);
    for (const char* name : {"B1", "B2", "B3", "B4", "W1"}) plc_auto(find_component(name))->mark = 0;
    if (t.settled) plc_auto(find_component(t.settled))->mark = 2;
    int found = 0, empty = 0;
    plc_grid_free_run(win.r0, win.c0, 0, scan_dir::kRowsUp, win.r1, win.c1, &found, &empty);
    ASSERT_EQ(found, 5);
    std::vector<std::string> names;
    for (place_typ* p : plc_order_window_occupants(win, found)) names.push_back(p->name());
    EXPECT_EQ(names, t.order);
  }
}

TEST_F(Tidy, AWindowIsPackedTowardsItsEdgesBeforeTheComponentIsPlaced) {
  // Window rows 15 to 30, columns 15 to 50, over the row of parts on rows
  // 19 and 20: each goes down, and sideways to its nearer edge, as far as
  // runs of ten lines take it; D1 is then placed.
  park("D1");
  enter_placed();
  plc_engine.small_pass = plc_is_small(b4) ? 1 : 0;
  plc_engine.main_cell_w_int = plc_engine.main_cell_h_int = 5;
  plc_engine.retry_count = 2;
  plc_engine.side_count = 1;
  place_typ* d1 = find_component("D1");
  int placed = 0;
  plc_place_in_window(d1, 0, 0, &placed, 50, 15, 30, 15, 1, 1);
  EXPECT_EQ(placed, 1);
  EXPECT_TRUE(plc_is_placed(d1));
  // Packed in the order B1, W1, B2, B4, B3, each one the full ten lines
  // down (B4 from row 20) and ten towards its edge: B1 and B2 left, the
  // others right, B4 into the room W1 left.
  struct spot {
    const char* name;
    int32_t row, col;
  };
  const spot spots[] = {{"B1", 9, 9}, {"W1", 9, 53}, {"B2", 9, 15}, {"B4", 10, 47}, {"B3", 9, 41}};
  for (const spot& s : spots) {
    EXPECT_EQ(row_of(s.name), s.row) << s.name;
    EXPECT_EQ(col_of(s.name), s.col) << s.name;
  }
}

}  // namespace
