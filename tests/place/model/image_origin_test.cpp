// The origin check of a load: which images of a read board are reported as
// having their origin outside their outline, and when none are.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/library.h"
#include "place/model/place_model.h"
#include "place/model/place_properties.h"
#include "runtime/layout_mode.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Every image has the same two pads; only the outlines differ.  STROKE's
// outline is a wide line beside the origin: its width does not count.
std::string origin_board() {
  return two_layer_board_head({.name = "origin.dsn"}) + R"(  )
  (placement
    (component INSIDE (place U1 400 400 front 0))
    (component OFF (place U2 800 400 front 0))
    (component EDGE (place U3 1200 400 front 0))
    (component STROKE (place U4 400 900 front 0))
    (component BARE (place U5 800 900 front 0))
    (component COPY (place U6 1200 900 front 0))
  )
  (library
    (image INSIDE (outline (rect signal -50 -50 50 50)) (pin sq 1 -30 0) (pin sq 2 30 0))
    (image OFF (outline (rect signal 100 100 200 200)) (pin sq 1 -30 0) (pin sq 2 30 0))
    (image EDGE (outline (rect signal 0 -50 100 50)) (pin sq 1 -30 0) (pin sq 2 30 0))
    (image STROKE (outline (path signal 40 10 -50 10 50)) (pin sq 1 -30 0) (pin sq 2 30 0))
    (image BARE (pin sq 1 -30 0) (pin sq 2 30 0))
    (image COPY (outline (rect signal 100 100 200 200)) (pin sq 1 -30 0) (pin sq 2 30 0))
    (padstack sq (shape (rect TOP -10 -10 10 10)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net A (pins U1-1 U2-1)))
)
)";
}

struct origin_board_loaded {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  std::filesystem::path folder = load_design_text(origin_board(), "kv_image_origin");
  ~origin_board_loaded() {
    plc_origin_check = 0;
    ic_mode_flag = false;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

std::string check_text(int setting, bool chip) {
  plc_origin_check = setting;
  ic_mode_flag = chip;
  output_capture out;
  plc_check_image_origins();
  return out.err() + out.out();
}

std::string report_of(const char* image) {
  return std::string("The origin of image ") + image + " is outside the image outline.";
}

TEST(image_origin, AnImageIsReportedWhenItsOutlineBoxLeavesOutItsOrigin) {
  origin_board_loaded board;
  // COPY stands for a copy an image change made of INSIDE: its outline is
  // its original's business.
  image_typ* copy = find_image("COPY");
  ASSERT_NE(copy, nullptr);
  copy->derived_from = find_image("INSIDE");
  struct origin_case {
    const char* image;
    bool reported;
  };
  const origin_case cases[] = {
      {"INSIDE", false}, {"OFF", true},  {"EDGE", false},  // the edge holds the origin
      {"STROKE", true},  {"BARE", false}, {"COPY", false},
  };
  const std::string text = check_text(1, false);
  for (const origin_case& c : cases) {
    SCOPED_TRACE(c.image);
    if (c.reported) EXPECT_THAT(text, HasSubstr(report_of(c.image)));
    else EXPECT_THAT(text, Not(HasSubstr(report_of(c.image))));
  }
}

TEST(image_origin, NothingIsReportedWithTheCheckOffOrInACellDesign) {
  origin_board_loaded board;
  struct quiet_case {
    const char* what;
    int setting;
    bool chip;
  };
  const quiet_case cases[] = {{"the setting at 0", 0, false}, {"a negative setting", -1, false}, {"a cell design", 1, true}};
  for (const quiet_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(check_text(c.setting, c.chip), Not(HasSubstr("is outside the image outline")));
  }
}

}  // namespace
