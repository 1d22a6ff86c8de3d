// The congestion level of a cell, the congestion and direction views, and
// the congestion picture of a small board and a real one kept as golden
// files (KV_UPDATE_GOLDEN=1 rewrites them after a change that explains it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "analysis_board.h"
#include "database/net.h"
#include "database/zones/design_zoning.h"
#include "database/term.h"
#include "database/wire.h"
#include "route/control/route_words.h"
#include "route/global/groute_output.h"
#include "route/global/groute_search.h"
#include "runtime/paths.h"
#include "support/temp_folder.h"
#include "support/variables.h"

namespace {

namespace fs = std::filesystem;

// A side's share of free room is capacity less usage less blockage, over capacity, and the side
// with the least free room sets the level. The zeroed cell leaves all other capacities at 0, and
// those sides do not count. With capacity 200, usage 150 and blockage 60, -10 / 200 is -5% free,
// and (5 + 5) / 25 gives 0.4.
TEST(congestion_level, FollowsTheFullestSideAgainstTheThresholds) {
  struct c {
    const char* what;
    int cap_v, use_v, cap_h, use_h, band_hy, use_hy, blk_hy;
    // -1.0 means the cell is not drawn. Drawn levels stop at 1.0: usage 300 of 100 is -200% free,
    // where the bare formula would give 8.2.
    double level;
  };
  // Defaults: -20 and 5; a level is (5 - percent free) / 25.
  const c cases[] = {
      {"5% free is the weakest colour", 100, 95, 0, 0, 0, 0, 0, 0.0},
      {"6% free is not drawn", 100, 94, 0, 0, 0, 0, 0, -1.0},
      {"-10% free", 100, 110, 0, 0, 0, 0, 0, 0.6},
      {"-20% free is the full colour", 100, 120, 0, 0, 0, 0, 0, 1.0},
      {"far overflowed", 100, 300, 0, 0, 0, 0, 0, 1.0},
      {"the interior horizontal decides", 100, 0, 200, 200, 0, 0, 0, 5.0 / 25},
      {"a side's blockage counts against it", 100, 0, 0, 0, 200, 150, 60, 0.4},
      {"capacities of 1 are left out", 1, 1, 1, 5, 1, 9, 0, -1.0},
  };
  for (const c& k : cases) {
    SCOPED_TRACE(k.what);
    gtile_typ t{};
    t.cap_v = static_cast<uint16_t>(k.cap_v), t.use_v = static_cast<int16_t>(k.use_v);
    t.cap_h = static_cast<uint16_t>(k.cap_h), t.use_h = static_cast<int16_t>(k.use_h);
    t.band_hy = static_cast<uint16_t>(k.band_hy), t.use_hy = static_cast<int16_t>(k.use_hy);
    t.via_blk_hy = static_cast<int16_t>(k.blk_hy);
    EXPECT_NEAR(gcell_congestion_level(&t), k.level, 1e-9);
  }
}

// The result is 0 here just as on success, so the refusal shows in the error text, in the view
// that stays off and in the published toggle.
TEST(congestion_command, WithoutCellsItIsRefusedAndTheToggleSnapsBack) {
  reset_global_router();
  output_capture cap;
  EXPECT_EQ(congestion_analysis_command(-20, 5, true), 0);
  EXPECT_NE(cap.err().find("No gcell is defined yet."), std::string::npos);
  EXPECT_STREQ(current_analysis_view(), "view_analysis_off");
  EXPECT_EQ(published_var("view_congestion_analysis"), "off");
}

TEST_F(analysis_board, TheCommandStoresOrderedThresholdsAndDrawsTheFullCells) {
  level_layer(1, 1000);
  level_layer(2, 1000);
  gtile_grid.at(2, 3, 1)->use_v = 1000;  // no room left: the full colour
  gtile_grid.at(4, 4, 2)->use_h = 950;   // 5% left: between the thresholds
  gtile_typ* thin = gtile_grid.at(5, 5, 1);
  thin->cap_h = thin->cap_v = 1;  // no interior capacity: never drawn
  thin->use_hy = 2000;
  // The recorder must exist before the command runs, because the command draws at once.
  draw_recorder rec;
  // The thresholds arrive in reverse order and are stored sorted, so the colour range runs from
  // -10 to 10 and is 20 wide.
  EXPECT_EQ(congestion_analysis_command(10, -10, true), 0);
  EXPECT_EQ(congestion_limits.lower, -10);
  EXPECT_EQ(congestion_limits.upper, 10);
  EXPECT_STREQ(current_analysis_view(), "view_congestion_analysis");
  const auto fills = rec.of_kind('f');
  // The untouched cells have all their tracks free and are not filled. The thin cell is skipped
  // too, although its side usage of 2000 is high.
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].layer, 1);
  // Cells are 2000 units wide and high, so column 2 starts at x 2000 and row 3 at y 4000.
  EXPECT_EQ(fills[0].xlo, 2000);
  EXPECT_EQ(fills[0].ylo, 4000);
  EXPECT_DOUBLE_EQ(fills[0].ramp, 0.5);  // 0% free between -10 and 10
  EXPECT_EQ(fills[1].layer, 2);
  // 5% free gives (10 - 5) / 20 = 0.25.
  EXPECT_NEAR(fills[1].ramp, 0.25, 1e-9);
  ASSERT_EQ(rec.legends().size(), 1u);
  EXPECT_EQ(rec.legends()[0], "Lowest Congestion|Highest Congestion");
  // The repaint draws with the stored thresholds, whatever it passes.
  draw_recorder again;
  congestion_analysis_command(100, 200, false);
  EXPECT_EQ(congestion_limits.lower, -10);
  EXPECT_EQ(again.of_kind('f').size(), 2u);
}

TEST_F(analysis_board, TheDirectionViewColoursEachDirection) {
  // The grid is built with preferred directions, so these bits are cleared first; a cell without a
  // direction is not filled, which leaves just the three set below.
  for (gtile_typ* t : gtile_grid.cells)
    if (t) t->dir_word &= ~gtile_dir::kPreferMask;
  gtile_grid.at(1, 1, 1)->dir_word |= gtile_dir::kPreferH;
  gtile_grid.at(2, 1, 1)->dir_word |= gtile_dir::kPreferV;
  // Both bits together mean orthogonal, which takes the middle of the ramp, 0.5.
  gtile_grid.at(3, 1, 2)->dir_word |= gtile_dir::kPreferMask;
  draw_recorder rec;
  draw_gcell_directions();
  const auto fills = rec.of_kind('f');
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].ramp, 0.0);
  EXPECT_EQ(fills[1].ramp, 1.0);
  EXPECT_EQ(fills[2].ramp, 0.5);
  ASSERT_EQ(rec.legends().size(), 1u);
  EXPECT_EQ(rec.legends()[0], "Horizontal|Orthogonal|Vertical");
}

TEST_F(analysis_board, CellLabelsShowFreeAndUsedTracksOnlyWhenForced) {
  level_layer(1, 1000);
  gtile_typ* t = gtile_grid.at(3, 2, 1);
  // With a capacity of 1000, the interior has 1000 - 300 = 700 units free, shown as 1400. On the
  // high x side usage and via blockage add up to the same 300, so its labels show the same
  // numbers.
  t->use_h = 300;
  t->use_hx = 200, t->via_blk_hx = 100;
  draw_recorder rec;
  draw_gcell_info(false);
  EXPECT_TRUE(rec.of_kind('t').empty());
  draw_gcell_info(true);
  std::string labels;
  // Labels are drawn for other cells and layers as well; the box below keeps those of column 3,
  // row 2 on layer 1.
  for (const drawn_item& i : rec.of_kind('t'))
    if (i.layer == 1 && i.xlo >= 4000 && i.xlo < 6000 && i.ylo >= 2000 && i.ylo < 4000) labels += i.text + ";";
  // A pitch of 200 units per 100 capacity units: two units a hundredth.
  EXPECT_NE(labels.find("index: 3;2;"), std::string::npos) << labels;
  EXPECT_NE(labels.find("hcap: 1400;hused: 600;"), std::string::npos) << labels;
  EXPECT_NE(labels.find("ecap: 1400;eused: 600;"), std::string::npos) << labels;
}

// A file that cannot be opened reads as an empty string, so a missing golden file fails the
// comparison unless the new text is empty too.
std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every cell the congestion view fills, with its level.
std::string congestion_picture(int lower, int upper) {
  // The view is forced on, so it stays selected after the picture is taken; a caller that does not
  // want that has to switch it off.
  draw_recorder rec;
  congestion_analysis_command(lower, upper, true);
  std::string out;
  char line[128];
  for (const drawn_item& i : rec.of_kind('f')) {
    // Four decimals hide tiny floating point differences, while a real change of level still
    // alters the text.
    std::snprintf(line, sizeof line, "%d %d %d %d %d %.4f\n", i.layer, i.xlo, i.ylo, i.xhi, i.yhi, i.ramp);
    out += line;
  }
  return out;
}

void compare_with_golden(const std::string& text, const char* name) {
  const fs::path golden = fs::path(KV_SOURCE_DIR) / "tests" / "route" / "global_analysis" / "golden" / name;
  const char* update = std::getenv("KV_UPDATE_GOLDEN");
  // In update mode the file is written and nothing is compared, so the test cannot fail on the
  // picture during such a run.
  if (update && std::string(update) == "1") {
    std::ofstream(golden) << text;
    return;
  }
  EXPECT_EQ(text, read_file(golden));
}

TEST_F(analysis_board, TheCongestionPictureOfTheSmallBoardIsUnchanged) {
  // Half the board's rows are taken on TOP; on BOTTOM one column overflows.
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= gtile_grid.cols; ++c)
      if (gtile_typ* t = gtile_grid.at(c, r, 1)) t->use_h = static_cast<int16_t>(t->cap_h - 10 * r);
  // The overflow grows by 50 units a row, so the cells of column 3 get different levels. The null
  // test is needed because the grid can have places without a cell.
  for (int r = 1; r <= gtile_grid.rows; ++r)
    if (gtile_typ* t = gtile_grid.at(3, r, 2)) t->use_v = static_cast<int16_t>(t->cap_v + 50 * r);
  compare_with_golden(congestion_picture(-20, 5), "analysis_board.txt");
}

// One track along an L from cell (c0, r0) to (c1, r1): across on the first
// layer, a via at the corner, up or down on the last.
void charge_l_route(int c0, int r0, int c1, int r1) {
  const int top = 1, bottom = gtile_grid.layers;
  // Charges a straight run from a to b on layer z, with the other index held at fixed. From column
  // 2 to 5 it charges the high x side of cell 2, the interiors of 3 and 4 and the low x side of 5.
  // For neighbouring cells the loop body does not run, and for a == b nothing is charged.
  auto run = [](int z, int a, int b, int fixed, bool along_x) {
    if (a == b) return;
    const int step = b > a ? 1 : -1;
    auto at = [&](int i) { return along_x ? gtile_grid.at(i, fixed, z) : gtile_grid.at(fixed, i, z); };
    // The side left and the side entered depend on the direction of travel: going down in index,
    // the run leaves through the low side and enters through the high one.
    const int leave = along_x ? (step > 0 ? gedge::kHighX : gedge::kLowX) : (step > 0 ? gedge::kHighY : gedge::kLowY);
    const int enter = along_x ? (step > 0 ? gedge::kLowX : gedge::kHighX) : (step > 0 ? gedge::kLowY : gedge::kHighY);
    gtile_add_usage(at(a), leave, kTrackUnit, true);
    for (int i = a + step; i != b; i += step) gtile_add_usage(at(i), along_x ? gedge::kAcrossH : gedge::kAcrossV, kTrackUnit, true);
    gtile_add_usage(at(b), enter, kTrackUnit, true);
  };
  charge_generation_advance(128);
  run(top, c0, c1, r0, true);
  // Ends in one row need no via, since the run on the last layer is then empty. Ends in one column
  // still need it: the first run is empty and the via sits in the starting cell.
  if (r0 != r1) gtile_reserve_via(c1, r0, top, bottom, true);
  charge_generation_advance(128);
  run(bottom, r0, r1, c1, false);
}

TEST(congestion_golden, TheCongestionPictureOfARealBoardIsUnchanged) {
  const fs::path board = fs::path(KV_DESIGNS_DIR) / "pcbench" / "SPI-shift-register-CS_SPI_shift_register_CS" / "unrouted.dsn";
  if (!fs::exists(board)) GTEST_SKIP() << "no designs folder";
  design_builder fresh{0};
  ASSERT_TRUE(load_design_file_quietly(board));
  reset_global_router();
  std::string picture;
  {
    output_capture quiet;
    ASSERT_TRUE(groute_init());
    // Only the data of the pass goes; the cells stay, and the loop below charges them.
    release_groute_pass_data();
    // A fixed load in place of a global route: every open connection takes
    // one track along an L between the cells of its two ends.
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        // Both ends are read for their coordinates, so a connection lacking one is skipped.
        if (!conn_open_for_groute(w) || !w->from || !w->to) continue;
        charge_l_route(gtile_col_of(w->from->x), gtile_row_of(w->from->y), gtile_col_of(w->to->x),
                       gtile_row_of(w->to->y));
      }
    picture = congestion_picture(-20, 5);
  }
  // The selected view outlives the test, so it is switched off before the cells are reset.
  select_analysis_view("view_analysis_off");
  reset_global_router();
  // Compared with a missing golden file, an empty picture would pass as equal, so it is ruled out
  // first.
  EXPECT_FALSE(picture.empty());
  compare_with_golden(picture, "spi_shift_register.txt");
}

TEST(congestion_golden, AfterTheGlobalRouteThePictureShowsTheLoadOfItsPaths) {
  const fs::path board = fs::path(KV_DESIGNS_DIR) / "pcbench" / "SPI-shift-register-CS_SPI_shift_register_CS" / "unrouted.dsn";
  if (!fs::exists(board)) GTEST_SKIP() << "no designs folder";
  design_builder fresh{0};
  ASSERT_TRUE(load_design_file_quietly(board));
  reset_global_router();
  temp_folder folder("kv_groute_picture_");
  // The pass writes its files to the output directory. It points at a temporary folder until the
  // picture is taken, then back at the current one.
  set_output_directory(folder.str().c_str());
  std::string picture;
  {
    output_capture quiet;
    route_words.groute_passes = 2;
    // As the global route command does: what the read left out of the index
    // is zoned before the cells are measured.
    zone_whole_design();
    groute_pass(0, 0);
    picture = congestion_picture(-20, 5);
  }
  set_output_directory(".");
  select_analysis_view("view_analysis_off");
  EXPECT_TRUE(fs::exists(folder / "groute.fail"));
  EXPECT_GT(last_groute_output().succeeded, 0);
  int guided = 0;
  // The paths are counted before the router is reset below.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) guided += w->gpaths != nullptr;
  EXPECT_GT(guided, 0) << "the connections keep their global paths";
  reset_global_router();
  EXPECT_FALSE(picture.empty());
  compare_with_golden(picture, "spi_shift_register_groute.txt");
}

}  // namespace
