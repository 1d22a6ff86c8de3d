// The place-list and push modes, driven as a user drives them over the
// design view (no display).  The command lines the mouse runs are recorded
// on their way to the command step, which runs them as typed ones, so that
// each case states what a journal of the work would hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "database/component.h"
#include "gui/draw/view_state.h"
#include "gui/shell/canvas_events.h"
#include "runtime/work_files.h"
#include "shell/command_step.h"
#include "support/command_line.h"
#include "support/design_text.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> journal;

int recording_executor(const char* text) {
  journal.emplace_back(text);
  return execute_command_string(text);
}

// U1 with C1 150 mil above its top edge and R1, R2 side by side at the
// right; each body 200 by 100 mil with two pads.  10 units a mil.
std::string board() {
  std::string design = two_layer_board_head(board_head{});
  design += R"(  )
  (placement
    (component BODY
      (place U1 500 500 front 0) (place C1 500 700 front 0)
      (place R1 1200 500 front 0) (place R2 1500 500 front 0)
    )
  )
  (library
    (image BODY (outline (rect signal -100 -50 100 50)) (pin pad 1 -50 0) (pin pad 2 50 0))
    (padstack pad (shape (rect TOP -20 -10 20 10)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net N1 (pins U1-1 C1-1)) (net N2 (pins R1-2 R2-1)))
)
)";
  return design;
}

struct MouseModes : ::testing::Test {
  fs::path folder;
  void SetUp() override {
    unbuild_zone_indexes();
    folder = load_design_text(board(), "kvplacelistpush");
    run_line("check");
    reset_view_state();
    set_command_executor(recording_executor);
    journal.clear();
  }
  void TearDown() override {
    run_line("mode measure");
    run_line("sequence");
    set_command_executor(nullptr);
    reset_view_state();
    fs::remove_all(folder);
  }
  static void event(int type, int32_t x_mil, int32_t y_mil, unsigned modifiers = 0) {
    gui_canvas_event(type, x_mil * 10, y_mil * 10, 1, 0, modifiers, type == canvas_event::press ? 1 : 0);
  }
  static void click(int32_t x_mil, int32_t y_mil) {
    event(canvas_event::press, x_mil, y_mil);
    event(canvas_event::release, x_mil, y_mil);
  }
  // The cursor goes to the point, where a press and a release drop what it
  // holds.
  static void drop_at(int32_t x_mil, int32_t y_mil) {
    event(canvas_event::motion, x_mil, y_mil);
    click(x_mil, y_mil);
  }
  static std::vector<std::string> lines_of(const std::string& word) {
    std::vector<std::string> out;
    for (const std::string& l : journal)
      if (l.rfind(word, 0) == 0) out.push_back(l);
    return out;
  }
  static std::pair<int32_t, int32_t> at(const char* name) {
    const place_typ* c = find_component(name);
    return c ? std::pair{c->x, c->y} : std::pair{-1, -1};
  }
};

struct place_list_case {
  const char* name;
  std::vector<std::string> typed;  // before the mouse, in order
  std::vector<std::string> placed;  // the "place" lines the drops run
};

// Every case unplaces the four first; the drops go to (200 + 200 k, 1000)
// mil, one more than there are components.
const place_list_case kPlaceListCases[] = {
    {"TheSequenceInItsOrder",
     {"sequence C1 R2", "mode place list"},
     {"place C1 200.0000 1000.0000 front 0 ", "place R2 400.0000 1000.0000 front 0 "}},
    {"OnePlacedSinceTheModeIsPassedOver",
     {"sequence C1 R2 U1", "mode place list", "place R2 1500 300 front 0"},
     {"place C1 200.0000 1000.0000 front 0 ", "place U1 400.0000 1000.0000 front 0 "}},
    // S1 stands for its anchor U1; C1, its member, leaves the list with it.
    {"ASuperClustersMembersLeaveTogether",
     {"define (cluster S1 (type super (super_placement (place U1 0 0 front 0) (place C1 0 250 front 0))))",
      "sequence S1 C1 R2", "mode place list"},
     {"place U1 200.0000 1000.0000 front 0 ", "place R2 400.0000 1000.0000 front 0 "}},
    {"ThePlaceModeAfterItOffersTheRestInDesignOrder",
     {"sequence R2", "mode place list", "mode place"},
     {"place U1 200.0000 1000.0000 front 0 ", "place C1 400.0000 1000.0000 front 0 ",
      "place R1 600.0000 1000.0000 front 0 ", "place R2 800.0000 1000.0000 front 0 "}},
};

}  // namespace

TEST_F(MouseModes, ThePlaceListOffersWhatTheSequenceNamedWhenTheModeWasGiven) {
  for (const place_list_case& c : kPlaceListCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run_line("unplace component U1 C1 R1 R2"), 0);
    for (const std::string& line : c.typed) ASSERT_EQ(run_line(line.c_str()), 0) << line;
    journal.clear();
    for (int k = 0; k <= 4; ++k) drop_at(200 + 200 * k, 1000);
    EXPECT_EQ(lines_of("place "), c.placed);
    run_line("mode measure");
  }
}

TEST_F(MouseModes, ARefusedPushKeepsTheGroupHeldForADropFromTheSamePoint) {
  ASSERT_EQ(run_line("mode comp_push"), 0);
  click(500, 500);
  // Dropped where it was picked: nothing moves and U1 stays held.
  click(500, 500);
  EXPECT_EQ(at("U1"), (std::pair<int32_t, int32_t>{5000, 5000}));
  drop_at(500, 600);
  EXPECT_EQ(journal, (std::vector<std::string>{"select comp U1", "edit_push  0.0000  0.0000 ",
                                               "edit_push  0.0000 100.0000 "}));
  // U1 went the whole way, still selected, and C1, in its way, went ahead
  // of it.
  EXPECT_EQ(at("U1"), (std::pair<int32_t, int32_t>{5000, 6000}));
  EXPECT_TRUE(find_component("U1")->isSelected());
  EXPECT_GT(at("C1").second, 7000);
  EXPECT_EQ(at("C1").first, 5000);
}

TEST_F(MouseModes, APushedBoxMovesEveryComponentItHoldsByTheDrag) {
  ASSERT_EQ(run_line("mode comp_push"), 0);
  event(canvas_event::press, 1050, 400);
  event(canvas_event::motion, 1650, 600);
  event(canvas_event::release, 1650, 600);
  // R1 is held by its centre.
  drop_at(1200 + 120, 500 + 80);
  EXPECT_EQ(journal, (std::vector<std::string>{"select comp R1 R2", "edit_push 120.0000 80.0000 "}));
  // Along the larger part of the drag, the two together; U1 and C1 stay.
  EXPECT_EQ(at("R1"), (std::pair<int32_t, int32_t>{13200, 5000}));
  EXPECT_EQ(at("R2"), (std::pair<int32_t, int32_t>{16200, 5000}));
  EXPECT_EQ(at("U1"), (std::pair<int32_t, int32_t>{5000, 5000}));
}
