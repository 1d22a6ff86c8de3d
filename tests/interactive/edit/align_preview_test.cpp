// What a preview of an align or spacing pick shows: the ghosts of the
// markers that pick would make (an edge as one line, a point at a
// component's origin as its box with a cross), and nothing left picked.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "interactive/edit/align_components.h"
#include "runtime/display_hooks.h"
#include "support/design_text.h"

namespace {

struct line {
  int32_t x1, y1, x2, y2;
  bool operator==(const line&) const = default;
};
std::vector<line> ghosts;

std::string text_of(const std::vector<line>& lines) {
  std::string out;
  for (const line& l : lines)
    out += "(" + std::to_string(l.x1) + " " + std::to_string(l.y1) + ")-(" + std::to_string(l.x2) + " " +
           std::to_string(l.y2) + ") ";
  return out;
}

// A1 at (500, 500) mil: pads 40 mil square 50 mil either side of its
// origin, a body of 160 by 60 mil; A2 far from it.
const char* const kBoard = R"((pcb preview.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 2000 1500))
    (rule (width 10) (clearance 8))
  )
  (placement
    (component BLOCK
      (place A1 500 500 front 0)
      (place A2 1500 1000 front 0)
    )
  )
  (library
    (image BLOCK
      (outline (rect signal -80 -30 80 30))
      (pin pad 1 -50 0)
      (pin pad 2 50 0)
    )
    (padstack pad
      (shape (rect TOP -20 -20 20 20))
      (attach off)
    )
  )
  (network (net N1 (pins A1-2 A2-1)))
)
)";

struct AlignPreview : ::testing::Test {
  std::filesystem::path folder;
  display_hooks_table saved_hooks;
  void SetUp() override {
    saved_hooks = display_hooks;
    folder = load_design_text(kBoard, "align_preview");
    display_hooks.ghost_add_line = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) -> void* {
      ghosts.push_back(line{x1, y1, x2, y2});
      return nullptr;
    };
    display_hooks.ghost_clear = [](void*) { ghosts.clear(); };
  }
  void TearDown() override {
    clear_align_markers();
    display_hooks = saved_hooks;
    std::filesystem::remove_all(folder);
  }
};

TEST_F(AlignPreview, ShowsThePickAsGhostsAndKeepsNothing) {
  // A1's pads span (4300, 4800)-(5700, 5200) in database units; a pixel is
  // one unit here, so the cross at the origin reaches 6 units out.
  const std::vector<line> origin_box_and_cross = {{4300, 4800, 5700, 4800}, {5700, 4800, 5700, 5200},
                                                  {5700, 5200, 4300, 5200}, {4300, 5200, 4300, 4800},
                                                  {4994, 4994, 5006, 5006}, {4994, 5006, 5006, 4994}};
  struct preview_case {
    const char* what;
    int32_t x, y;
    int kind;
    std::vector<line> shown;
  } cases[] = {
      {"objects: a click amid the body marks the origin", 5000, 5000, align_pick::kObjects, origin_box_and_cross},
      {"reference: a click near the body's bottom marks that edge", 5000, 4710, align_pick::kReference,
       {{4200, 4700, 5800, 4700}}},
      {"spacing: the component's origin", 5000, 5000, align_pick::kSpacingObject, origin_box_and_cross},
      {"nothing under the click", 10000, 3000, align_pick::kObjects, {}},
  };
  for (const preview_case& c : cases) {
    SCOPED_TRACE(c.what);
    ghosts.push_back(line{0, 0, 1, 1});  // a ghost of before: cleared
    EXPECT_EQ(pick_preview(c.x, c.y, c.x, c.y, c.kind), 0);
    EXPECT_EQ(text_of(ghosts), text_of(c.shown));
    EXPECT_EQ(align_marker_count(), 0);
  }
}

TEST_F(AlignPreview, MarkersPickedBeforeStayAndOnlyTheNewPickIsShown) {
  ASSERT_EQ(edit_pick_align(15000, 10000, 15000, 10000, false), 0);
  ASSERT_EQ(align_marker_count(), 1);
  pick_preview(5000, 4710, 5000, 4710, align_pick::kReference);
  EXPECT_EQ(text_of(ghosts), text_of({{4200, 4700, 5800, 4700}}));
  EXPECT_EQ(align_marker_count(), 1);
}

}  // namespace
