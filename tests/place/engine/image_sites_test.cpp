// The image site lists: the raster of sites every image in use gets after
// the spreading pass, the alignment of later images to the lines of the
// first, and the lists themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/library.h"
#include "engine_fixture.h"
#include "place/engine/area_estimate.h"
#include "place/engine/cell_scale.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/image_sites.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"

namespace {

std::vector<const im_grid_typ*> sites_of(const im_grid_typ* list) {
  std::vector<const im_grid_typ*> out;
  for (; list; list = list->next) out.push_back(list);
  return out;
}

// The six-component board (19 by 14 cells) after the first fit and the
// spreading pass, nothing placed.
struct ImageSites : engine_board_fixture, ::testing::Test {
  void SetUp() override {
    build_board_grid();
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) plc_set_placed(c, false);
    plc_utilization(0, 1.0, true, nullptr, false);
  }
  void TearDown() override { plc_free_all_image_sites(); }
  static int fit() {
    int done = 0;
    plc_fit_cell_scale(&done, 0);
    plc_fit_cell_scale(&done, 2);
    return done;
  }
  static std::vector<int32_t> plane(int p) {
    std::vector<int32_t> cells;
    for (int r = 1; r <= plc_engine.grid.grid_rows; ++r)
      for (int c = 1; c <= plc_engine.grid.grid_cols; ++c) cells.push_back(plc_grid_cell(c, r, p));
    return cells;
  }
};

TEST_F(ImageSites, EverySiteBlockLiesOnFreeCellsAndNoTwoOfAnImageOverlap) {
  // A keepout band across columns 8 to 10 of the front.
  for (int r = 1; r <= plc_engine.grid.grid_rows; ++r)
    for (int c = 8; c <= 10; ++c) plc_grid_set(c, r, 0, -1);
  const int done = fit();
  const std::vector<int32_t> front = plane(0);
  plc_build_image_sites(done);
  EXPECT_EQ(plane(0), front) << "the site blocks are cleared when the rasters are laid";
  const plc_grid& g = plc_engine.grid;
  for (const char* name : {"CHIP", "RES", "HDR"}) {
    const image_typ* image = nullptr;
    for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
      if (std::string(i->name) == name) image = i;
    ASSERT_NE(image, nullptr);
    for (int rotation : {0, 90}) {
      const bool turned = rotation == 90;
      const int32_t w = std::max(1, static_cast<int32_t>(plc_image_area_of(image).cell_w));
      const int32_t h = std::max(1, static_cast<int32_t>(plc_image_area_of(image).cell_h));
      const int32_t cols = turned ? h : w, rows = turned ? w : h;
      const std::vector<const im_grid_typ*> sites = sites_of(plc_site_list(image, rotation));
      EXPECT_FALSE(sites.empty()) << name << " at " << rotation;
      for (size_t a = 0; a < sites.size(); ++a) {
        const im_grid_typ& s = *sites[a];
        EXPECT_GE(s.row, plc_engine.start_row) << name;
        EXPECT_GE(s.column, plc_engine.start_col) << name;
        ASSERT_LE(s.row + rows - 1, g.grid_rows) << name;
        ASSERT_LE(s.column + cols - 1, g.grid_cols) << name;
        for (int32_t r = s.row; r < s.row + rows; ++r)
          for (int32_t c = s.column; c < s.column + cols; ++c)
            EXPECT_EQ(plc_grid_cell(c, r, 0), 0) << name << " at " << rotation << ": its block meets a keepout";
        for (size_t b = 0; b < a; ++b) {
          const im_grid_typ& t = *sites[b];
          const bool apart = t.row + rows <= s.row || s.row + rows <= t.row || t.column + cols <= s.column ||
                             s.column + cols <= t.column;
          EXPECT_TRUE(apart) << name << " at " << rotation << ": two sites share cells";
        }
      }
    }
  }
}

TEST_F(ImageSites, TheLaterImagesTakeTheLinesOfTheMainImage) {
  plc_build_image_sites(fit());
  // The lines collected are the main image's, at rotation 90 in the last
  // pass: rows and columns of its list 2, each once.
  const image_typ* main = plc_main_image();
  ASSERT_NE(main, nullptr);
  std::vector<int> rows, cols;
  for (const im_grid_typ* s = plc_site_list(main, 90); s; s = s->next) {
    if (std::find(rows.begin(), rows.end(), s->row) == rows.end()) rows.push_back(s->row);
    if (std::find(cols.begin(), cols.end(), s->column) == cols.end()) cols.push_back(s->column);
  }
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(plc_engine.site_rows, rows);
  EXPECT_EQ(plc_engine.site_cols, cols);
}

TEST(SiteLists, AppendingKeepsTheOrderAndFreeingEmptiesTheListEvenTwice) {
  // The lists are kept by image; no field of the image is read.
  static const int key = 0;
  const image_typ* image = reinterpret_cast<const image_typ*>(&key);
  im_grid_typ* tail = nullptr;
  im_grid_list_op(1, image, &tail, site_op::kAppend, 3, 4, 1, 90, 100, 200);
  im_grid_list_op(1, image, &tail, site_op::kAppend, 3, 9, 1, 90, 500, 200);
  im_grid_list_op(3, image, nullptr, site_op::kAppend, 7, 8, 2, 270, 700, 800);
  const std::vector<const im_grid_typ*> first = sites_of(plc_sites_of(image).list[0]);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]->column, 4);
  EXPECT_EQ(first[1]->column, 9);
  // Only the IC list keeps an origin, a flip code and a rotation.
  EXPECT_EQ(first[0]->x, 0);
  EXPECT_EQ(first[0]->rotation, 0);
  const im_grid_typ* ic = plc_sites_of(image).list[2];
  ASSERT_NE(ic, nullptr);
  EXPECT_EQ(ic->x, 700);
  EXPECT_EQ(ic->y, 800);
  EXPECT_EQ(ic->flip_code, 2);
  EXPECT_EQ(ic->rotation, 270);
  EXPECT_EQ(ic->mark, 0);
  for (int k = 0; k < 2; ++k) {
    im_grid_list_op(1, image, &tail, site_op::kFree, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(plc_sites_of(image).list[0], nullptr);
    EXPECT_EQ(tail, nullptr);
  }
  // Appending after a free starts a new list.
  im_grid_list_op(1, image, &tail, site_op::kAppend, 1, 2, 0, 0, 0, 0);
  EXPECT_EQ(sites_of(plc_sites_of(image).list[0]).size(), 1u);
  plc_free_all_image_sites();
  EXPECT_EQ(plc_site_list(image, 0), nullptr);
}

// The alignment of a candidate site to the collected lines: rows 10 and 30,
// columns 10 and 30, a main step of 20 both ways, halo step 1.
struct align_case {
  const char* what;
  int orientation;
  int32_t step_x, step_y, main_x, main_y;
  int32_t row, column;
  int32_t want_row, want_column;
};

class SiteAlignment : public ::testing::TestWithParam<align_case> {};

TEST_P(SiteAlignment, ACandidateJoinsALineWithinTheTolerance) {
  const align_case& t = GetParam();
  plc_engine_reset();
  plc_engine.halo_min_cells = 1;
  plc_engine.site_rows = {10, 30};
  plc_engine.site_cols = {10, 30};
  int32_t row = t.row, column = t.column;
  int once = 0;
  plc_align_site_to_lines(nullptr, 0, t.step_x, t.step_y, &row, &column, t.orientation, t.main_y, t.main_x, &once, 0,
                          0);
  EXPECT_EQ(row, t.want_row) << t.what;
  EXPECT_EQ(column, t.want_column) << t.what;
  plc_engine_reset();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteAlignment,
    ::testing::Values(
        // A step like the main one joins the lines both ways.
        align_case{"same steps", 1, 20, 20, 20, 20, 12, 28, 10, 30},
        align_case{"too far from a line", 1, 20, 20, 20, 20, 15, 25, 15, 25},
        // Wide main cells line up columns, but never to the left of the
        // candidate; rows only with a like step.
        align_case{"wide: a column to the right", 1, 10, 10, 20, 20, 15, 8, 15, 10},
        align_case{"wide: never left", 1, 10, 10, 20, 20, 15, 12, 15, 12},
        // Tall main cells line up rows, never below the candidate.
        align_case{"tall: a row above", 2, 10, 10, 20, 20, 8, 15, 10, 15},
        align_case{"tall: never below", 2, 10, 10, 20, 20, 12, 15, 12, 15},
        // Steps of two halo steps or less stay where they are.
        align_case{"small steps", 1, 2, 2, 2, 2, 12, 28, 12, 28},
        // A step between a third and a half of the main one joins the
        // first row within a step of it.
        align_case{"half step: the nearest row within a step", 1, 8, 8, 20, 20, 17, 15, 10, 15},
        // A main cell eight times as tall as wide takes rows eight away.
        align_case{"tall main: wider row tolerance", 2, 10, 160, 20, 160, 4, 15, 10, 15}),
    [](const ::testing::TestParamInfo<align_case>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

}  // namespace
