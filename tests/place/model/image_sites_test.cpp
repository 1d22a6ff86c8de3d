// What the site command stores in images: the patterns of a site
// description, how new sites meet old ones, and how a step meets the grid
// of the image's kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/library.h"
#include "place/model/image_sites.h"
#include "place/model/place_model.h"
#include "place/model/placement_grid.h"
#include "runtime/layout_mode.h"
#include "runtime/units.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"

namespace {

// Database units of one user unit: the command reads lengths in user units.
int32_t unit() { return static_cast<int32_t>(current_resolution()); }

// Runs the site command on images A and C through site() and compares the sites or steps then
// stored in them. The pattern form is tested in IC mode, which SetUp turns on; the tests of other
// behaviour turn it off themselves. The unit is pushed before the boundary is computed, since
// unit() depends on the current one, and TearDown pops it again. Both images get a pin on an smd
// pad, which ties them to the smd grid used by the step test.
class image_sites : public testing::Test {
 protected:
  void SetUp() override {
    ic_mode_flag = true;
    push_unit("MIL");
    plc_boundary = {0, 0, 1000 * unit(), 1000 * unit()};
    plc_reset_place_grid();
    a = b.image("A");
    c = b.image("C");
    b.image_pin(a, "1", 0, 0, b.smd_pad("s", 10));
    b.image_pin(c, "1", 0, 0, b.smd_pad("s2", 10));
  }
  void TearDown() override {
    ic_mode_flag = false;
    pop_unit();
    plc_boundary = {};
    plc_reset_place_grid();
  }
  // Returns the command's own result, 0 for success, and swallows whatever it prints.
  static int site(const std::string& arguments) {
    output_capture quiet;
    return run_after_command_word(("site " + arguments).c_str(), plc_read_site);
  }
  design_builder b;
  image_typ* a = nullptr;
  image_typ* c = nullptr;
};

// Builds an expected site from user units. Only the range and steps are scaled; mirrors and
// orients are stored as given. Entries not listed keep the defaults of image_site, and no list may
// be longer than the array it fills.
image_site make(int32_t low, int32_t high, std::vector<int32_t> steps, std::vector<int8_t> mirrors = {},
                std::vector<int16_t> orients = {}) {
  image_site s;
  s.low = low * unit(), s.high = high * unit();
  for (size_t i = 0; i < steps.size(); ++i) s.steps[i] = steps[i] * unit();
  for (size_t i = 0; i < mirrors.size(); ++i) s.mirrors[i] = mirrors[i];
  for (size_t i = 0; i < orients.size(); ++i) s.orients[i] = orients[i];
  return s;
}

struct description_case {
  const char* description;
  bool y_kind;
  image_site expected;
};

// The rows show how input is normalised. A reversed range is swapped, and a range beyond the
// boundary is cut to 0 to 1000. A step of 0 alone or a negative one becomes the whole range, 900 -
// 100 = 800. In a pattern a repeated zero is kept once and entries after the fourth are dropped,
// so 10 0 0 20 30 40 gives 10, 0, 20, 30. A mirror along the site's own axis is stored as 127, and
// 45 degrees as 32767.
TEST_F(image_sites, ADescriptionBecomesOneSite) {
  const description_case cases[] = {
      {"(x_coordinate 100 900 50)", false, make(100, 900, {50})},
      {"(x_coordinate 900 100 0)", false, make(100, 900, {800})},
      {"(x_coordinate -500 2000 10)", false, make(0, 1000, {10})},
      {"(x_coordinate 100 900 (step_pattern 10 0 0 20 30 40))", false, make(100, 900, {10, 0, 20, 30})},
      {"(x_coordinate 100 900 (step_pattern -1 5))", false, make(100, 900, {800, 5})},
      {"(x_coordinate 100 900 10 (mirror_pattern y off x y))", false, make(100, 900, {10}, {1, 0, 127, 1})},
      {"(y_coordinate 100 900 10 (prefer_mirror x y))", true, make(100, 900, {10}, {2, 127})},
      {"(y_coordinate 100 900 10 (orient_pattern 90 45 270 0 180))", true,
       make(100, 900, {10}, {}, {90, 32767, 270, 0})},
  };
  for (const description_case& k : cases) {
    SCOPED_TRACE(k.description);
    // The rows share image A, so sites of an earlier row would otherwise remain behind the new
    // one.
    a->x_sites.clear();
    a->y_sites.clear();
    ASSERT_EQ(site(std::string("(image A) ") + k.description), 0);
    const std::vector<image_site>& got = k.y_kind ? a->y_sites : a->x_sites;
    // This has to stop the test on failure, because got[0] is read next.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], k.expected);
    EXPECT_TRUE((k.y_kind ? a->x_sites : a->y_sites).empty());
  }
}

// The new 250-400 overlaps 150-300 from the same command and is dropped, as is the old 100-200.
// The old 600-650 touches nothing and stays, behind the new sites. C had no sites before and gets
// just the two new ones.
TEST_F(image_sites, NewSitesGoFirstAndOverlapsKeepTheEarlier) {
  ASSERT_EQ(site("(image A) (x_coordinate 100 200 10) (x_coordinate 600 650 10)"), 0);
  ASSERT_EQ(site("(image A C) (x_coordinate 150 300 20) (x_coordinate 250 400 30) (x_coordinate 700 800 40)"), 0);
  const std::vector<image_site> expected = {make(150, 300, {20}), make(700, 800, {40}), make(600, 650, {10})};
  EXPECT_EQ(a->x_sites, expected);
  EXPECT_EQ(c->x_sites, (std::vector<image_site>{make(150, 300, {20}), make(700, 800, {40})}));
}

TEST_F(image_sites, ZeroRangeClearsItsKindForEveryImageNamed) {
  ASSERT_EQ(site("(image A C) (x_coordinate 100 200 10) (y_coordinate 100 200 10)"), 0);
  // The zero range also discards the 300-400 site given before it in the same command, while the y
  // sites are only added to.
  ASSERT_EQ(site("(image A C) (x_coordinate 300 400 10) (x_coordinate 0 0) (y_coordinate 500 600 10)"), 0);
  for (image_typ* i : {a, c}) {
    EXPECT_TRUE(i->x_sites.empty()) << i->name;
    EXPECT_EQ(i->y_sites, (std::vector<image_site>{make(500, 600, {10}), make(100, 200, {10})})) << i->name;
  }
}

// The first description is valid by itself, yet the error in the second keeps it from being
// stored.
TEST_F(image_sites, ABadDescriptionStoresNothing) {
  EXPECT_NE(site("(image A) (x_coordinate 100 200 10) (x_coordinate 300 400 (stride 3))"), 0);
  EXPECT_NE(site("(image A) (z_coordinate 100 200 10)"), 0);
  EXPECT_TRUE(a->x_sites.empty());
}

TEST_F(image_sites, OutsideIcModeThePatternFormStoresNothing) {
  ic_mode_flag = false;
  // The command still reports success, so only the empty list shows that the pattern was not
  // taken.
  ASSERT_EQ(site("(image A) (x_coordinate 100 200 10)"), 0);
  EXPECT_TRUE(a->x_sites.empty());
}

TEST_F(image_sites, AStepOffTheKindsGridKeepsTheOldStepButReachesTheDerivedImages) {
  ic_mode_flag = false;
  image_typ* variant = b.image("A_1");
  variant->derived_from = a;
  // With a grid of 25, steps of 50 and 75 are multiples and 30 is not. Each axis is judged
  // separately, so A keeps its x step of 50 and still takes 75 for y.
  plc_place_grid().smd[0] = {25 * unit(), 0};
  // A single number sets the step for both axes.
  ASSERT_EQ(site("(image A) 50"), 0);
  EXPECT_EQ(a->site_step_x, 50 * unit());
  EXPECT_EQ(a->site_step_y, 50 * unit());
  ASSERT_EQ(site("(image A) 30 75"), 0);
  EXPECT_EQ(a->site_step_x, 50 * unit()) << "30 is no multiple of 25";
  EXPECT_EQ(a->site_step_y, 75 * unit());
  // The derived image receives 30 although A itself rejected it, so the two can differ after one
  // command.
  EXPECT_EQ(variant->site_step_x, 30 * unit());
  EXPECT_EQ(variant->site_step_y, 75 * unit());
  // Zero passes the grid test and removes the step from A and from its derived image.
  ASSERT_EQ(site("(image A) 0"), 0);
  EXPECT_EQ(a->site_step_x, 0);
  EXPECT_EQ(variant->site_step_x, 0);
}

}  // namespace
