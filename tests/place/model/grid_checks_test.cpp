// Whether a placement grid, image site or clearance leaves room for the
// components inside the placement boundary, and what the user is told.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/placement/place_data.h"
#include "place/model/place_grid_checks.h"
#include "place/model/place_model.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/shell_state.h"
#include "runtime/units.h"
#include "database/design.h"
#include "support/capture.h"
#include "support/terminal_input.h"
#include "support/design_builder.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Runs the placement checks against a hand-set boundary and component count, and compares both the
// returned verdict and the printed text. A result of 0 accepts the value and 1 refuses it. The
// checks read globals, so each case sets plc_boundary, plc_sizable_components and, where a
// question may be asked, do_file_depth before the call. Console answers must be in place before a
// check that can ask. Lengths are in database units, 2540000 to the inch, while messages show
// inches.
constexpr int32_t kInch = 2540000;

// The answers the console reads to the questions asked, one a line; none
// reads as no answer at all.
class console_answers {
 public:
  // The text holds each answer followed by a newline, so "No\nNo\n" answers two questions in turn.
  explicit console_answers(const std::string& lines) : typed_(lines.c_str()) {
    // Every case starts where a fresh run would, before the catalogue
    // stops showing a question asked too often.
    if (msg_def* e = find_message("okToResetPlcGrid")) e->popup_count = 0;
  }

 private:
  // Typed at a terminal: a batch run would answer by itself.
  terminal_input typed_;
};

class grid_checks : public testing::Test {
 protected:
  // The figures are in inches of a board with no outline but the cases' own
  // placement boundary: an earlier fixture's unit or board would show
  // through (without a placement boundary the board is the area).
  void SetUp() override {
    reset_unit_table();
    plc_boundary = {};
    pcb_boundary = {};
    design_bounds = {};
  }
  // Boundaries and count are cleared rather than restored; only design_bounds and do_file_depth
  // get back the values they had before the test.
  void TearDown() override {
    plc_boundary = {};
    pcb_boundary = {};
    design_bounds = saved_bounds_;
    plc_sizable_components = 0;
    do_file_depth = saved_depth_;
  }
  // The box starts at (1000, 2000) instead of the origin, so a check that took the far corner for
  // the size would get a wrong width and height.
  static void boundary(int32_t width, int32_t height) { plc_boundary = {1000, 2000, 1000 + width, 2000 + height}; }
  // Member initialisers run when the fixture is constructed, before SetUp clears design_bounds, so
  // both saved values are the ones from before the test.
  int saved_depth_ = do_file_depth;
  design_box saved_bounds_ = design_bounds;
};

// One call of the large-grid check. A width of 0 means no boundary at all, ask is passed on as the
// second argument, and a depth above 0 stands for running inside a do file.
struct grid_case {
  const char* what;
  int32_t width, height, grid;
  int sizable;
  int ask;
  int depth;
  const char* answers;
  int result;
  const char* notice;  // "" for none
  bool asked;
};

// The grid is too large once the sizable components reach the number of inner cells: 18 x 8 = 144,
// so 143 pass and 144 do not. What follows depends on ask and depth. With ask set, a
// recommendation is printed, and outside a do file the user's answer decides: Yes gives 1, No
// gives 0. With ask 0 nothing is printed and the result is 1, but a do file accepts in both modes.
TEST_F(grid_checks, GridTooLargeForTheSizableComponents) {
  // 1 x 0.5 inch at 0.05 inch: 20 x 10 cells, 56 on the border, 144 inside.
  const grid_case cases[] = {
      {"zero grid", kInch, kInch / 2, 0, 1000, 1, 0, "", 0, "", false},
      {"fewer components than inner cells", kInch, kInch / 2, kInch / 20, 143, 1, 0, "", 0, "", false},
      {"as many as inner cells, in a do file", kInch, kInch / 2, kInch / 20, 144, 1, 1, "", 0,
       "Recommend placement grid be less than   0.0333 INCH", false},
      {"narrow side measured along x", kInch / 2, kInch, kInch / 20, 144, 1, 1, "", 0,
       "Recommend placement grid be less than  0.0333 INCH", false},
      {"silent check refuses", kInch, kInch / 2, kInch / 20, 144, 0, 0, "", 1, "", false},
      {"silent check in a do file accepts", kInch, kInch / 2, kInch / 20, 144, 0, 1, "", 0, "", false},
      {"user resets", kInch, kInch / 2, kInch / 20, 144, 1, 0, "Yes\n", 1,
       "Recommend placement grid be less than   0.0333 INCH", true},
      {"user keeps", kInch, kInch / 2, kInch / 20, 144, 1, 0, "No\n", 0,
       "Recommend placement grid be less than   0.0333 INCH", true},
      {"no boundary leaves no room", 0, 0, kInch / 20, 1, 1, 1, "", 0,
       "Recommend placement grid be less than   0.0000 INCH", false},
  };
  for (const grid_case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.width) boundary(c.width, c.height);
    else plc_boundary = {};
    plc_sizable_components = c.sizable;
    do_file_depth = c.depth;
    // Built anew for each case, so answers left over from one row cannot reach the next and the
    // question's popup count starts at 0.
    console_answers answers(c.answers);
    output_capture out;
    EXPECT_EQ(check_plc_grid_large(c.grid, c.ask), c.result);
    std::string text = out.err() + out.out();
    if (*c.notice) EXPECT_THAT(text, HasSubstr(c.notice));
    else EXPECT_THAT(text, Not(HasSubstr("Recommend")));
    // The question quotes the grid under test, which is kInch / 20 in each row that expects to be
    // asked.
    if (c.asked) EXPECT_THAT(text, HasSubstr("Placement Grid   0.0500 INCH is too large, reset it?"));
    else EXPECT_THAT(text, Not(HasSubstr("reset it?")));
  }
}

// Cells are whole grid steps across each side, and 6 x 3 is accepted while 5 x 2 is not. Integer
// division makes the limit sharp: 1270000 / 3 is 423333, which fits 6 and 3 times, but one unit
// more fits only 5 and 2 times. A zero grid is accepted without counting.
TEST_F(grid_checks, TooFewCellsAcrossTheBoundary) {
  boundary(kInch, kInch / 2);
  EXPECT_EQ(check_plc_grid_cells(0), 0);
  EXPECT_EQ(check_plc_grid_cells(kInch / 2 / 3), 0);      // 6 x 3 cells
  EXPECT_EQ(check_plc_grid_cells(kInch / 2 / 3 + 1), 1);  // 5 x 2
  EXPECT_EQ(check_plc_grid_cells(kInch / 2), 1);          // 2 x 1
  // Without a boundary no cells fit, so even a fine grid is refused.
  plc_boundary = {};
  EXPECT_EQ(check_plc_grid_cells(kInch / 20), 1);
}

// Only the small flag takes a component out of the count, even when combined with another kind. R2
// has no electrical record and still counts, as does the large R3, which gives 2.
TEST_F(grid_checks, SmallComponentsNeedNoGridCell) {
  design_builder b;
  image_typ* image = b.image("R");
  place_typ* small = b.component("R1", image, 0, 0);
  b.component("R2", image, 0, 0);
  place_typ* large = b.component("R3", image, 0, 0);
  small->electrical = new_place_elec();
  small->electrical->type = elec_type::kSmall | elec_type::kResistor;
  large->electrical = new_place_elec();
  large->electrical->type = elec_type::kLarge;
  EXPECT_EQ(count_sizable_components(), 2);
  // The count is also left in the global that the other checks read.
  EXPECT_EQ(plc_sizable_components, 2);
}

TEST_F(grid_checks, SiteTooLargeForTheComponentsOfAnImage) {
  // 1 inch square at 0.25 inch: 4 x 4 cells, 4 of them inside.
  design_builder b;
  image_typ* a = b.image("A");
  image_typ* a_variant = b.image("A_new");
  a_variant->derived_from = a;
  image_typ* few = b.image("FEW");
  image_typ* many = b.image("MANY");
  // A has two components of its own and two through its variant, which makes 4 and fills the 4
  // inner cells. MANY reaches 4 by itself, while FEW has 1.
  b.component("U1", a, 0, 0);
  b.component("U2", a, 0, 0);
  b.component("U3", a_variant, 0, 0);
  b.component("U4", a_variant, 0, 0);
  b.component("U5", few, 0, 0);
  for (const char* name : {"U6", "U7", "U8", "U9"}) b.component(name, many, 0, 0);
  boundary(kInch, kInch);
  // The total must reach the 4 inner cells, or the check returns before it looks at an image.
  plc_sizable_components = 9;
  // Links are added at the head, so the vector is walked backwards to keep the images in the order
  // written. That order matters, because a Yes or a do file ends the check at the first image that
  // is too large. The caller frees the list.
  auto list = [](std::vector<image_typ*> images) {
    link_typ* head = nullptr;
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
      link_typ* cell = new_link_to(*it);
      cell->next = head;
      head = cell;
    }
    return head;
  };
  struct site_case {
    const char* what;
    std::vector<image_typ*> images;
    int depth;
    const char* answers;
    int result;
    std::vector<const char*> warned;
    int questions;
  } cases[] = {
      {"variants count for their image; a do file stops after the first warning", {few, a, many}, 1, "", 0,
       {"A"}, 0},
      {"yes stops at the first image", {a, many}, 0, "Yes\n", 1, {"A"}, 1},
      {"no goes on with the next image", {a, many}, 0, "No\nNo\n", 0, {"A", "MANY"}, 2},
      {"an image with room is passed over", {few}, 0, "", 0, {}, 0},
  };
  for (const site_case& c : cases) {
    SCOPED_TRACE(c.what);
    do_file_depth = c.depth;
    link_typ* images = list(c.images);
    console_answers answers(c.answers);
    output_capture out;
    EXPECT_EQ(check_image_site_large(kInch / 4, images, 1), c.result);
    std::string text = out.err() + out.out();
    free_links(images);
    size_t warnings = 0;
    // Moving one character past each match finds the next one, so the loop counts repeated
    // warnings and not just their presence.
    for (size_t at = 0; (at = text.find("Recommend image site", at)) != std::string::npos; ++at) ++warnings;
    EXPECT_EQ(warnings, c.warned.size());
    for (const char* name : c.warned)
      EXPECT_THAT(text, HasSubstr(std::string("Recommend image site be less than   0.2000 INCH for image ") + name));
    size_t questions = 0;
    for (size_t at = 0; (at = text.find("Placement Grid   0.2500 INCH is too large", at)) != std::string::npos; ++at)
      ++questions;
    EXPECT_EQ(questions, static_cast<size_t>(c.questions));
  }
  // With room for every sizable component no image is looked at.
  plc_sizable_components = 3;
  output_capture out;
  link_typ* images = list({a});
  // A is the image that warned above at this same step, so the silence comes from the total of 3
  // being below the 4 inner cells.
  EXPECT_EQ(check_image_site_large(kInch / 4, images), 0);
  free_links(images);
  EXPECT_EQ(out.err() + out.out(), "");
}

// At 0.1 inch the square inch holds 10 x 10 = 100 cells. A warning comes when cells are at most
// four times the count: 24 components need more than 96 and pass, 25 reach 100. Refusal comes
// below count / 32 - 1 in whole numbers: 3263 gives 100, still accepted, and 3264 gives 101. A
// single cell is refused even for one component, where that formula would let it through.
TEST_F(grid_checks, ClearanceTooLargeWarnsBeforeItRefuses) {
  struct clearance_case {
    const char* what;
    design_box place, board;
    int32_t clearance;
    int sizable;
    int result;
    bool warned;
  } cases[] = {
      {"zero clearance", {0, 0, kInch, kInch}, {}, 0, 100000, 0, false},
      {"more than four cells a component", {0, 0, kInch, kInch}, {}, kInch / 10, 24, 0, false},
      {"four cells a component warns", {0, 0, kInch, kInch}, {}, kInch / 10, 25, 0, true},
      {"cells down to count/32 - 1 still accepted", {0, 0, kInch, kInch}, {}, kInch / 10, 3263, 0, true},
      {"fewer cells than count/32 - 1 refused", {0, 0, kInch, kInch}, {}, kInch / 10, 3264, 1, true},
      {"one cell refused", {0, 0, kInch, kInch}, {}, kInch, 1, 1, true},
      {"board outline stands in for the boundary", {}, {0, 0, kInch, kInch}, kInch / 10, 25, 0, true},
      {"neither boundary nor outline", {}, {}, kInch / 10, 100000, 0, false},
  };
  for (const clearance_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both boxes are set in every row, because the board box is used when the placement boundary
    // is empty.
    plc_boundary = c.place;
    pcb_boundary = c.board;
    plc_sizable_components = c.sizable;
    output_capture out;
    EXPECT_EQ(check_plc_clearance_large(c.clearance), c.result);
    std::string text = out.err() + out.out();
    if (c.warned) {
      char expected[80];
      std::snprintf(expected, sizeof expected, "Clearance %7.4f INCH could be too large",
                    static_cast<double>(c.clearance) / kInch);
      EXPECT_THAT(text, HasSubstr(expected));
    } else {
      // An accepted clearance must print nothing at all, not merely lack the warning.
      EXPECT_EQ(text, "");
    }
    EXPECT_THAT(text, Not(HasSubstr("reset it?")));
  }
}

}  // namespace
