// Areas with imposed layer directions (both command forms), the layer
// direction report, and the pass that rebuilds the cells by a direction
// style.
#include <gtest/gtest.h>

#include <string>

#include "analysis_board.h"
#include "route/global/layer_directions.h"
#include "support/command_line.h"

namespace {

int direction(int c, int r, int z) { return gtile_preferred_direction(gtile_grid.at(c, r, z)); }

int user_conduits() {
  int n = 0;
  for (const conduit_typ* c = global_conduits; c; c = c->next) n += (c->flags & conduit_flags::kKindMask) == conduit_flags::kUser;
  return n;
}

// The definition's form, read after its "groute_layer_dir" word.
int define_form() { return groute_layer_dir_command(false); }

TEST_F(analysis_board, AnAreaSetsTheNamedLayersAndGivesTheOthersTheirMajorityDirection) {
  // BOTTOM is vertical in most cells of the area, orthogonal in one.
  gtile_grid.at(2, 2, 2)->dir_word |= gtile_dir::kPreferMask;
  struct c {
    const char* line;
    bool define;
    int top, bottom;  // cell directions in the area afterwards
  };
  // The corners come in reverse order; the area is columns 2-3, rows 2-3.
  const c cases[] = {
      {"local_direction area 500 500 300 300 (vertical_layer TOP)", false, 2, 2},
      {"local_direction area 500 500 300 300 (orthogonal_layer TOP BOTTOM)", false, 3, 3},
      // An unknown direction is reported and leaves BOTTOM to the majority.
      {"groute_layer_dir 300 300 500 500 (TOP horizontal) (BOTTOM sideways))", true, 1, 3},
  };
  for (const c& k : cases) {
    SCOPED_TRACE(k.line);
    int result = -1;
    std::string out;
    if (k.define) {
      output_capture cap;
      result = run_after_command_word(k.line, define_form);
      out = cap.err();
      EXPECT_NE(out.find("sideways"), std::string::npos) << out;
    } else {
      out = run_command_line(k.line, &result);
    }
    EXPECT_EQ(result, 0) << out;
    for (int r = 2; r <= 3; ++r)
      for (int col = 2; col <= 3; ++col) {
        EXPECT_EQ(direction(col, r, 1), k.top);
        EXPECT_EQ(direction(col, r, 2), k.bottom);
      }
    EXPECT_EQ(direction(4, 3, 1), 1);  // outside the area: as it was
    EXPECT_TRUE(groute.user_directions);
  }
  // Every command records its area twice.
  EXPECT_EQ(user_conduits(), 6);
}

TEST_F(analysis_board, BadAreasAreRefusedAndLeaveTheCellsAlone) {
  struct c {
    const char* line;
    bool changed_placement;
    int result;
    const char* message;  // "" for none
  };
  const c cases[] = {
      {"local_direction area 300 300 500 500 (TOP vertical_layer)", false, 1, ""},
      {"local_direction area 300 300 500 500 (vertical_layer NOSUCH)", false, 1, "Layer NOSUCH not found"},
      {"local_direction area 300 300 500 500", false, 0, "(vertical_layer|horizontal_layer|orthogonal_layer <layer_id>)"},
      {"local_direction area 300 300 500 500 (vertical_layer TOP)", true, 0, "Component/keepout has been modified"},
  };
  for (const c& k : cases) {
    SCOPED_TRACE(k.line);
    groute.placement_changed = k.changed_placement;
    int result = -1;
    const std::string out = run_command_line(k.line, &result);
    EXPECT_EQ(result == 0, k.result == 0) << out;
    if (*k.message) EXPECT_NE(out.find(k.message), std::string::npos) << out;
    EXPECT_EQ(direction(2, 2, 1), 1);
    EXPECT_EQ(global_conduits, nullptr);
  }
  groute.placement_changed = false;
  reset_global_router();
  EXPECT_NE(run_command_line("local_direction area 300 300 500 500 (vertical_layer TOP)").find("No gcell is defined yet."),
            std::string::npos);
}

TEST_F(analysis_board, TheReportListsEachAreaByDirection) {
  const std::string empty = stream_text(print_groute_layer_direction);
  const std::string stars = " " + std::string(85, '*') + "\n";
  EXPECT_EQ(empty, "\n == Groute Layer Direction Information ==========================\n" + stars +
                       " ** No Conduit Defined.  Please run command \"conduit_analysis\" or \"view conduit on\" **\n" +
                       stars);
  run_command_line("local_direction area 0 0 400 200 (horizontal_layer TOP) (vertical_layer BOTTOM)");
  run_command_line("local_direction area 0 0 400 200 (vertical_layer TOP BOTTOM)");
  const std::string line1 = " X1=   0.000 \tY1=   0.000 \tX2= 400.000 \tY2= 200.000\thorizontal: TOP;\tvertical: BOTTOM\n";
  const std::string line2 = " X1=   0.000 \tY1=   0.000 \tX2= 400.000 \tY2= 200.000;\tvertical: TOP BOTTOM\n";
  EXPECT_EQ(stream_text(print_groute_layer_direction),
            "\n == Groute Layer Direction Information ==========================\n" + line1 + line1 + line2 + line2);
}

TEST_F(analysis_board, ThePassRebuildsTheCellsByTheStyleAndDropsTheAreas) {
  run_command_line("local_direction area 300 300 500 500 (vertical_layer TOP)");
  ASSERT_EQ(direction(2, 2, 1), 2);
  ASSERT_NE(global_conduits, nullptr);
  int result = -1;
  const std::string out = run_command_line("local_direction layer_panel", &result);
  EXPECT_EQ(result, 0) << out;
  EXPECT_EQ(layer_direction_style(), 3);
  EXPECT_EQ(global_conduits, nullptr);
  EXPECT_FALSE(groute.user_directions);
  ASSERT_TRUE(gcells_exist());
  // By the layer panel every cell takes its layer's direction again.
  EXPECT_EQ(direction(2, 2, 1), 1);
  EXPECT_EQ(direction(2, 2, 2), 2);
  EXPECT_EQ(groute.gnets, nullptr);
  run_command_line("groute_layer_dir pin_layer");
  EXPECT_EQ(layer_direction_style(), 1);
  EXPECT_TRUE(gcells_exist());
  EXPECT_EQ(groute.gnets, nullptr);  // the net data of the pass is released
}

// What the fanout asks of the areas: the direction over a box of the board,
// from the last area over it that gives the layer one (orthogonal gives none).
TEST_F(analysis_board, TheDirectionOverABoxIsTheLastAreaOverItThatGivesTheLayerOne) {
  run_command_line("local_direction area 0 0 400 400 (vertical_layer TOP) (orthogonal_layer BOTTOM)");
  // The first area's corner at 400 mil gives the database units.
  ASSERT_NE(global_conduits, nullptr);
  const int32_t mil = global_conduits->xhi / 400;
  ASSERT_GT(mil, 0);
  run_command_line("local_direction area 200 200 400 400 (horizontal_layer TOP) (orthogonal_layer BOTTOM)");
  run_command_line("local_direction area 600 600 800 800 (orthogonal_layer TOP BOTTOM)");
  const struct {
    const char* what;
    int32_t xlo, ylo, xhi, yhi;
    int layer, direction;
  } rows[] = {
      {"under the first area only", 50, 50, 100, 100, 1, 1},
      {"under both: the later holds", 250, 250, 300, 300, 1, 2},
      {"reaching into the later one from outside it", 150, 150, 210, 210, 1, 2},
      {"an orthogonal layer gives none", 50, 50, 100, 100, 2, 0},
      {"an area orthogonal on every layer", 650, 650, 700, 700, 1, 0},
      {"no area over the box", 450, 450, 550, 550, 1, 0},
      {"outside the board", 1100, 1100, 1200, 1200, 1, 0},
      {"no such layer", 50, 50, 100, 100, 3, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(local_layer_direction(r.xlo * mil, r.ylo * mil, r.xhi * mil, r.yhi * mil, r.layer), r.direction);
  }
}

}  // namespace

