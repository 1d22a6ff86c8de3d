// The place-list and push modes, driven as a user drives them over the
// design view (no display).  The command lines the mouse runs are recorded
// on their way to the command step, which runs them as typed ones, so that
// each case states what a journal of the work would hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <filesystem>
#include <string>
#include <vector>

#include "database/component.h"
#include "gui/draw/ghosts.h"
#include "gui/draw/view_state.h"
#include "gui/shell/canvas_events.h"
#include "runtime/display_hooks.h"
#include "runtime/work_files.h"
#include "selection/user_mode.h"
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
  // The drag shows the group where the push takes it, along the larger
  // part of the drag, and the drop journals that offset.
  EXPECT_EQ(journal, (std::vector<std::string>{"select comp R1 R2", "edit_push 120.0000  0.0000 "}));
  // Along the larger part of the drag, the two together; U1 and C1 stay.
  EXPECT_EQ(at("R1"), (std::pair<int32_t, int32_t>{13200, 5000}));
  EXPECT_EQ(at("R2"), (std::pair<int32_t, int32_t>{16200, 5000}));
  EXPECT_EQ(at("U1"), (std::pair<int32_t, int32_t>{5000, 5000}));
}

namespace {

// The ghost lines as the view draws them now, in mil: the box over them
// and how many there are, for those that follow the cursor (moved by the
// ghost offset) or those drawn where they stand.
struct ghost_lines {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int lines = 0;
  bool operator==(const ghost_lines&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ghost_lines& g) {
  return os << "{" << g.xlo << ", " << g.ylo << ", " << g.xhi << ", " << g.yhi << "; " << g.lines << " lines}";
}

ghost_lines ghosts_drawn(bool following) {
  ghost_lines out;
  bool first = true;
  auto take = [&](int32_t x, int32_t y) {
    x /= 10, y /= 10;
    if (first) out.xlo = out.xhi = x, out.ylo = out.yhi = y, first = false;
    out.xlo = std::min(out.xlo, x), out.xhi = std::max(out.xhi, x);
    out.ylo = std::min(out.ylo, y), out.yhi = std::max(out.yhi, y);
  };
  for (const ghost_typ* g = ghost_main_list(); g; g = g->next) {
    if (g->kind != GHOST_LINE || (g->moves0 != 0) != following) continue;
    const int32_t dx = following ? ghost_offset_x() : 0, dy = following ? ghost_offset_y() : 0;
    take(g->x0 + dx, g->y0 + dy);
    take(g->x1 + dx, g->y1 + dy);
    ++out.lines;
  }
  return out;
}

struct ghost_case {
  const char* name;
  std::vector<std::string> typed;
  // Clicks in mil, then the cursor's last point.
  std::vector<std::pair<int32_t, int32_t>> clicks;
  int32_t cursor_x, cursor_y;
  ghost_lines following, standing;
  // Lines drawn in the highlight colour.
  int lit = 0;
};

// A body is four lines, each pad four more: 12 a component.  The pivot
// mode's line from the point held to the cursor stands where it is drawn.
// U1 stops a unit short of a locked C1.
const ghost_case kGhostCases[] = {
    {"ThePlaceModesOfferedComponentFollowsTheCursor",
     {"unplace component R1", "mode place"},
     {},
     300,
     900,
     {200, 850, 400, 950, 12},
     {}},
    {"ThePushModeShowsTheNeighbourInItsWayWhereThePushTakesIt",
     {"mode comp_push"},
     {{500, 500}},
     500,
     650,
     {400, 600, 600, 700, 12},
     {400, 700, 600, 800, 12}},
    {"ALockedNeighbourHoldsThePushedGroupShortOfIt",
     {"lock component C1", "mode comp_push"},
     {{500, 500}},
     500,
     700,
     {400, 549, 600, 649, 12},
     {}},
    {"ThePivotModeTurnsTheHeldComponentToFaceTheCursor",
     {"mode pivot 90"},
     {{1200, 500}},
     1200,
     700,
     {1150, 400, 1250, 600, 12},
     {1200, 500, 1200, 700, 1}},
    // R1's second pad is on the highlighted net.
    {"APadOfAHighlightedNetIsDrawnInTheHighlightColour",
     {"highlight net N2", "unplace component R1", "mode place"},
     {},
     300,
     900,
     {200, 850, 400, 950, 12},
     {},
     4},
};

int lines_in_colour(int slot) {
  int n = 0;
  for (const ghost_typ* g = ghost_main_list(); g; g = g->next) n += g->colour == slot;
  return n;
}

}  // namespace

TEST_F(MouseModes, WhatIsHeldIsDrawnWhereTheDropWouldTakeItUntilThePickEnds) {
  for (const ghost_case& c : kGhostCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& line : c.typed) ASSERT_EQ(run_line(line.c_str()), 0) << line;
    for (const auto& [x, y] : c.clicks) click(x, y);
    event(canvas_event::motion, c.cursor_x - 50, c.cursor_y - 50);
    event(canvas_event::motion, c.cursor_x, c.cursor_y);
    EXPECT_EQ(ghosts_drawn(true), c.following);
    EXPECT_EQ(ghosts_drawn(false), c.standing);
    EXPECT_EQ(lines_in_colour(20), c.lit);
    // A change of mode ends the pick, and its ghosts go with it.
    run_line("mode measure");
    EXPECT_EQ(ghosts_drawn(true), ghost_lines{});
    EXPECT_EQ(ghosts_drawn(false), ghost_lines{});
    run_line("unlock component C1");
    run_line("place R1 1200 500 front 0");
    run_line("highlight off");
  }
}

namespace {

// The menus the view is given, in order: "-" when it is taken away.
std::vector<std::string> menus;

struct menu_case {
  const char* name;
  std::vector<std::string> typed;
  std::vector<std::pair<int32_t, int32_t>> clicks;
  std::vector<std::string> shown;
};

const menu_case kMenuCases[] = {
    // The first event offers R1; the drop places it and nothing is left.
    {"ThePlaceModeOffersItsMenuUntilNothingIsLeft",
     {"unplace component R1", "mode place"},
     {{300, 900}, {300, 900}},
     {"place_connect_menu", "-"}},
    {"WithoutALocationThePickMenuIsOffered",
     {"unplace component R1", "mode place connect no_location"},
     {{300, 900}, {300, 900}},
     {"pick_connect_menu", "-"}},
    {"ThePlaceListModeOffersTheListsMenu",
     {"unplace component R1 R2", "sequence R2 R1", "mode place list"},
     {{300, 900}},
     {"place_list_menu"}},
    {"ThePivotModeOffersItsMenuWhileATurnIsHeld",
     {"mode pivot 90"},
     {{1200, 500}, {1200, 500}},
     {"pivot_comp_menu", "-"}},
};

}  // namespace

TEST_F(MouseModes, EachPickModeOffersItsMenuWhileItHoldsAComponent) {
  const display_hooks_table saved = display_hooks;
  display_hooks.gui_set_menu = [](const char* name) { menus.emplace_back(name ? name : "-"); };
  for (const menu_case& c : kMenuCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& line : c.typed) ASSERT_EQ(run_line(line.c_str()), 0) << line;
    menus.clear();
    for (const auto& [x, y] : c.clicks) click(x, y);
    EXPECT_EQ(menus, c.shown);
    run_line("mode measure");
    run_line("place R1 1200 500 front 0");
    run_line("place R2 1500 500 front 0");
  }
  display_hooks = saved;
}

namespace {

struct ghost_word_case {
  const char* name;
  const char* mode;
  std::vector<std::string> words;  // typed while R1 is offered
  ghost_lines following;
  std::vector<std::string> ran;  // the lines the words ran
  // Then the cursor drops at these points (mil), and the ghosts in the
  // guide colour and the mode the view is left in.
  std::vector<std::pair<int32_t, int32_t>> drops = {};
  int guides = 0;
  int mode_after = 66;
};

// R1, offered by the place mode, held by its centre at (300, 900) mil; its
// second pin has a guide to R2.
const ghost_word_case kGhostWordCases[] = {
    {"AQuarterTurnStandsTheBodyUp", "mode place", {"ghost pivot 90"}, {250, 800, 350, 1000, 12}, {}},
    {"TwoQuarterTurnsLayItDownAgain", "mode place", {"ghost pivot 90", "ghost pivot 90"}, {200, 850, 400, 950, 12},
     {}},
    {"CancelPutsItBackUnplaced", "mode place", {"ghost cancel"}, {}, {"unplace comp R1 "}},
    {"CancelWithoutALocationLetsItGo", "mode place connect no_location", {"ghost cancel"}, {}, {}},
    // The pivot mode turns it to face the cursor straight above; its drop
    // gives the turn back to the place mode, whose drop places it so.
    {"ThePivotModeHandsItsTurnBackToThePlaceMode",
     "mode place",
     {"ghost mode pivot 90"},
     {},
     {"place R1 500.0000 900.0000 front 90 "},
     {{300, 1100}, {500, 900}}},
    {"ThePivotDropLeavesItTurnedInThePlaceMode", "mode place", {"ghost mode pivot 90"}, {250, 800, 350, 1000, 12}, {},
     {{300, 1100}}, 0, 66},
    {"MoveLetsItGoToTheMoveMode", "mode place", {"ghost move"}, {}, {}, {}, 0, 64},
    {"GuidesOnDrawItsGuideToR2", "mode place", {"ghost guides on"}, {200, 850, 400, 950, 12}, {}, {}, 1},
    {"UnroutesToggleDrawsThemToo", "mode place", {"ghost unro toggle"}, {200, 850, 400, 950, 12}, {}, {}, 1},
};

}  // namespace

TEST_F(MouseModes, TheGhostWordsTurnTheComponentOfferedWhereTheCursorHoldsIt) {
  for (const ghost_word_case& c : kGhostWordCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run_line("unplace component R1"), 0);
    ASSERT_EQ(run_line(c.mode), 0);
    event(canvas_event::motion, 250, 850);
    event(canvas_event::motion, 300, 900);
    // The guides are the view's choice, kept from pick to pick.
    run_line("ghost guides off");
    journal.clear();
    for (const std::string& word : c.words) ASSERT_EQ(run_line(word.c_str()), 0) << word;
    EXPECT_EQ(lines_in_colour(21), c.guides);
    for (const auto& [x, y] : c.drops) drop_at(x, y);
    EXPECT_EQ(ghosts_drawn(true), c.following);
    EXPECT_EQ(journal, c.ran);
    EXPECT_EQ(user_mode(), c.mode_after);
    run_line("mode measure");
    run_line("place R1 1200 500 front 0");
  }
}
