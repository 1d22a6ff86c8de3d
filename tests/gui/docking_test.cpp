// The main frame's docking scheme without a display: which slot a bar
// takes, how the bars of a side move when one is dropped among them or
// leaves, the margins a side gives, and how docked bars share the room; a
// control bar's panel inside those margins and the extent it keeps; the
// output window's lines as text arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gui/toolkit/control_bar.h"
#include "gui/toolkit/control_bar_state.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/dock_slots.h"
#include "platform/profile.h"
#include "support/temp_folder.h"

namespace {

std::vector<int> ids_of(const dock::site& site) {
  std::vector<int> out;
  for (const dock::bar* b : site.bars()) out.push_back(b->id);
  return out;
}

TEST(DockSlots, SlotIdsNameTheirSide) {
  const struct {
    int id, side;
  } cases[] = {{0, -1},          {59423, -1},         {59424, dock::top},  {59431, dock::top},
               {59432, dock::bottom}, {59440, dock::left}, {59447, dock::left}, {59448, dock::right},
               {59455, dock::right},  {59456, -1}};
  for (const auto& c : cases) EXPECT_EQ(dock::side_of_slot(c.id), c.side) << c.id;
  for (int s : {dock::left, dock::top, dock::right, dock::bottom}) {
    EXPECT_EQ(dock::side_of_slot(dock::first_slot_id(s)), s);
    EXPECT_EQ(dock::side_of_alignment(dock::alignment_of(s)), s);
  }
}

// A side holds eight bars; the ninth stays where it was.
TEST(DockSlots, ANinthBarAtTheTopIsRefused) {
  dock::site site;
  std::array<dock::bar, 9> bars;
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(site.dock_on_side(&bars[i], dock::top)) << i;
    EXPECT_EQ(bars[i].id, 59424 + i);
  }
  EXPECT_EQ(site.mask(dock::top), 0xFF);
  EXPECT_FALSE(site.dock_on_side(&bars[8], dock::top));
  EXPECT_FALSE(bars[8].in_frame);
  EXPECT_EQ(bars[8].id, 0);
  EXPECT_EQ(bars[8].alignment, -1);
  // A bar already on the side is not docked there again.
  EXPECT_FALSE(site.dock_on_side(&bars[0], dock::top));
  EXPECT_EQ(ids_of(site).size(), 8u);
}

// Dropped at slot 0 where 0 and 1 are taken, the bar pushes both one slot
// in, and the frame's list stays in slot order.
TEST(DockSlots, ADropOnATakenSlotMovesTheSidesBarsIn) {
  dock::site site;
  dock::bar first, second, dropped;
  ASSERT_TRUE(site.dock_on_side(&first, dock::left));
  ASSERT_TRUE(site.dock_on_side(&second, dock::left));
  ASSERT_TRUE(site.dock_at_slot(&dropped, 59440));
  EXPECT_EQ(dropped.id, 59440);
  EXPECT_EQ(first.id, 59441);
  EXPECT_EQ(second.id, 59442);
  EXPECT_EQ(site.mask(dock::left), 0x07);
  EXPECT_EQ(ids_of(site), (std::vector<int>{59440, 59441, 59442}));
}

// The bars a bar leaves behind close up in their old order; a full side
// refuses a drop.
TEST(DockSlots, TheBarsLeftBehindAreRenumberedInOrder) {
  dock::site site;
  std::array<dock::bar, 4> bottom;
  for (dock::bar& b : bottom) ASSERT_TRUE(site.dock_on_side(&b, dock::bottom));
  ASSERT_TRUE(site.dock_at_slot(&bottom[1], dock::first_slot_id(dock::right)));
  EXPECT_EQ(bottom[0].id, 59432);
  EXPECT_EQ(bottom[2].id, 59433);
  EXPECT_EQ(bottom[3].id, 59434);
  EXPECT_EQ(site.mask(dock::bottom), 0x07);
  EXPECT_EQ(bottom[1].alignment, 0x4000);
  std::array<dock::bar, 8> top;
  for (dock::bar& b : top) ASSERT_TRUE(site.dock_on_side(&b, dock::top));
  EXPECT_FALSE(site.dock_at_slot(&bottom[0], 59424));
  EXPECT_EQ(bottom[0].id, 59432);
  EXPECT_EQ(top[0].id, 59424);
}

// The margins of a side: the outer edge wider for a bar after another of
// its side (and for any top bar), the inner edge 10 on a resizable bar.
TEST(DockSlots, EachSideGivesItsMargins) {
  struct margins {
    int top, bottom, left, right;
  };
  const struct {
    int side;
    bool resizable, second;
    margins want;
  } cases[] = {
      {dock::left, false, false, {11, 5, 3, 3}},   {dock::left, false, true, {11, 5, 5, 3}},
      {dock::right, true, false, {11, 5, 10, 3}},  {dock::right, false, true, {11, 5, 3, 5}},
      {dock::top, false, false, {5, 3, 9, 3}},     {dock::top, true, false, {5, 10, 9, 3}},
      {dock::bottom, false, false, {3, 5, 9, 3}},  {dock::bottom, true, true, {10, 5, 9, 3}},
  };
  for (const auto& c : cases) {
    dock::site site;
    dock::bar before, b;
    b.resizable = c.resizable;
    if (c.second) ASSERT_TRUE(site.dock_on_side(&before, c.side));
    ASSERT_TRUE(site.dock_on_side(&b, c.side));
    const margins got{b.margin_top, b.margin_bottom, b.margin_left, b.margin_right};
    EXPECT_EQ(got.top, c.want.top) << c.side << c.resizable << c.second;
    EXPECT_EQ(got.bottom, c.want.bottom) << c.side << c.resizable << c.second;
    EXPECT_EQ(got.left, c.want.left) << c.side << c.resizable << c.second;
    EXPECT_EQ(got.right, c.want.right) << c.side << c.resizable << c.second;
  }
}

// Bars take their breadth off the room in the frame's order: a top bar the
// whole width, a left bar the height below it, a docked extent before the
// preferred one, never more than the room; hidden bars take nothing.
TEST(DockSlots, DockedBarsShareTheRoomInTheirOrder) {
  dock::site site;
  dock::bar tools, side, output, hidden;
  tools.preferred_height = 26;
  side.preferred_width = 30;
  output.preferred_height = 50, output.docked_height = 80;
  hidden.preferred_width = 40, hidden.hidden = true;
  ASSERT_TRUE(site.dock_on_side(&tools, dock::top));
  ASSERT_TRUE(site.dock_on_side(&side, dock::left));
  ASSERT_TRUE(site.dock_on_side(&output, dock::bottom));
  ASSERT_TRUE(site.dock_on_side(&hidden, dock::right));
  const dock::rectangle left = site.layout({0, 22, 640, 436});
  // The first bar of a side goes after the last of the sides before it
  // in slot order (top, bottom, left, right).
  EXPECT_EQ(site.bars(), (std::vector<dock::bar*>{&tools, &output, &side, &hidden}));
  EXPECT_EQ(output.placed.top, 356);
  EXPECT_EQ(output.placed.bottom, 436);
  EXPECT_EQ(output.placed.width(), 640);
  EXPECT_EQ(tools.placed.top, 22);
  EXPECT_EQ(tools.placed.height(), 26);
  EXPECT_EQ(tools.placed.width(), 640);
  EXPECT_EQ(side.placed.top, 48);
  EXPECT_EQ(side.placed.bottom, 356);
  EXPECT_EQ(side.placed.width(), 30);
  EXPECT_EQ(hidden.placed.width(), 0);
  EXPECT_EQ(left.left, 30);
  EXPECT_EQ(left.top, 48);
  EXPECT_EQ(left.right, 640);
  EXPECT_EQ(left.bottom, 356);
  output.docked_height = 1000;
  EXPECT_EQ(site.layout({0, 22, 640, 436}).height(), 0);
  EXPECT_EQ(output.placed.height(), 388);
  // A top bar docked after a left one still spans the whole width, the
  // left bar standing below it.
  dock::site later;
  dock::bar later_tools, later_side;
  later_tools.preferred_height = 26, later_side.preferred_width = 30;
  ASSERT_TRUE(later.dock_on_side(&later_side, dock::left));
  ASSERT_TRUE(later.dock_on_side(&later_tools, dock::top));
  later.layout({0, 22, 640, 436});
  EXPECT_EQ(later.bars(), (std::vector<dock::bar*>{&later_tools, &later_side}));
  EXPECT_EQ(later_tools.placed.width(), 640);
  EXPECT_EQ(later_side.placed.top, 48);
}

// The profile the test writes is its own.
struct dock_profile {
  const temp_folder folder{"kv_dock_profile_"};
  std::string saved_home;
  dock_profile() {
    if (const char* home = std::getenv("XDG_CONFIG_HOME")) saved_home = home;
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  }
  ~dock_profile() {
    if (saved_home.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", saved_home.c_str(), 1);
  }
};

// A bar's saved state is read in order and the reading stops at an older
// version, a "Float" that is neither 0 nor 1, or a missing orientation;
// extents and float sizes are kept above their least.
TEST(ControlBarState, TheReadingStopsWhereTheSavedStateEnds) {
  const dock_profile profile;
  using values = std::vector<std::pair<const char*, const char*>>;
  const struct {
    const char* name;
    values saved;
    bar_placement want;
    int docked_width, docked_height, float_width, float_height;
  } cases[] = {
      {"older", {{"Ver", "4"}, {"Float", "1"}, {"Orientation", "any"}, {"WhereToDock", "left"}},
       {16, 0, 0, 3, 0, 0}, 0, 0, 0, 0},
      {"no_orientation", {{"Ver", "5"}, {"Float", "1"}, {"WhereToFloat", "9,9"}, {"WhereToDock", "left"}},
       {32, 0, 0, 3, 0, 0}, 0, 0, 0, 0},
      {"float_unknown", {{"Ver", "5"}, {"Float", "2"}, {"Orientation", "any"}}, {16, 0, 0, 3, 0, 0}, 0, 0, 0, 0},
      {"whole",
       {{"Ver", "5"}, {"Float", "0"}, {"Orientation", "Vertical"}, {"DockStyle", "20480"},
        {"WhereToFloat", " 40 , 50 "}, {"WhereToDock", "RIGHT"}, {"DockedExtents", "2,2"}, {"FloatSize", "3,200"}},
       {16, 8, 20480, 2, 40, 50}, 7, 7, 6, 200},
      {"side_unknown", {{"Ver", "5"}, {"Float", "1"}, {"Orientation", "horizontal"}, {"WhereToDock", "middle"}},
       {32, 4, 0, 3, 0, 0}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    for (const auto& [key, value] : c.saved) ASSERT_TRUE(profile_write_string(c.name, key, value));
    control_bar_state bar;
    bar_placement place;
    restore_control_bar_state(c.name, bar, place);
    EXPECT_EQ(place.placement, c.want.placement) << c.name;
    EXPECT_EQ(place.orientation, c.want.orientation) << c.name;
    EXPECT_EQ(place.dock_style, c.want.dock_style) << c.name;
    EXPECT_EQ(place.side, c.want.side) << c.name;
    EXPECT_EQ(place.float_x, c.want.float_x) << c.name;
    EXPECT_EQ(place.float_y, c.want.float_y) << c.name;
    EXPECT_EQ(bar.docked_width, c.docked_width) << c.name;
    EXPECT_EQ(bar.docked_height, c.docked_height) << c.name;
    EXPECT_EQ(bar.float_width, c.float_width) << c.name;
    EXPECT_EQ(bar.float_height, c.float_height) << c.name;
  }
}

// What a bar saves reads back as the same placement; a bar that never
// docked says "left", and a float size with a zero is removed.
TEST(ControlBarState, WhatIsSavedReadsBack) {
  const dock_profile profile;
  control_bar_state bar;
  bar.floats = true, bar.orientation = 4, bar.dock_style = 0xA000, bar.alignment = 0x8000, bar.resizable = true;
  bar.docked_width = 200, bar.docked_height = 90, bar.float_x = 12, bar.float_y = 34;
  bar.float_width = 300, bar.float_height = 120;
  save_control_bar_state("Output", bar);
  control_bar_state back;
  bar_placement place;
  restore_control_bar_state("Output", back, place);
  EXPECT_EQ(place.placement, 32);
  EXPECT_EQ(place.orientation, 4);
  EXPECT_EQ(place.dock_style, 0xA000);
  EXPECT_EQ(place.side, 3);
  EXPECT_EQ(back.float_x, 12);
  EXPECT_EQ(back.float_y, 34);
  EXPECT_EQ(back.docked_width, 200);
  EXPECT_EQ(back.docked_height, 90);
  EXPECT_EQ(back.float_width, 300);
  EXPECT_EQ(back.float_height, 120);
  control_bar_state never;
  never.float_width = 0;
  save_control_bar_state("Output", never);
  EXPECT_EQ(profile_get_string("Output", "WhereToDock", ""), "left");
  EXPECT_EQ(profile_get_string("Output", "FloatSize", "none"), "none");
  EXPECT_EQ(profile_get_string("Output", "Orientation", ""), "any");
}

// Docked, a control bar's panel stands inside the margins of its side (the
// sizing edge's 10 on a resizable bar's inner side), and the size the frame
// gives the bar is kept as its extent across that side, never under 7; a
// bar that is not docked, or whose extents are not tracked, keeps none.
TEST(ControlBar, ThePanelStandsInsideTheSidesMarginsAndTheSizeIsKeptAsTheExtent) {
  const struct {
    const char* name;
    int side;  // -1: never docked
    bool resizable, tracked;
    int w, h;
    int panel_x, panel_y, panel_w, panel_h;
    int docked_w, docked_h;
  } cases[] = {
      {"bottom_resizable", dock::bottom, true, true, 300, 90, 9, 10, 288, 75, 0, 90},
      {"left_resizable", dock::left, true, true, 120, 400, 3, 11, 107, 384, 120, 0},
      {"top_thin", dock::top, false, true, 300, 4, 9, 5, 288, 0, 0, 7},
      {"right_untracked", dock::right, false, false, 50, 200, 3, 11, 44, 184, 0, 0},
      {"never_docked", -1, true, true, 300, 90, 3, 3, 294, 84, 0, 0},
  };
  for (const auto& c : cases) {
    dock::site site;
    ZORWControlBar bar("bar", "Bar", c.resizable);
    auto* panel = new ZORWTextWindow("text", &bar, 10, 5);
    if (c.side >= 0) ASSERT_TRUE(site.dock_on_side(&bar.dock, c.side)) << c.name;
    bar.trackExtents = c.tracked;
    bar.computePreferredSize(1);
    EXPECT_EQ(bar.preferredWidth, panel->preferredWidth + bar.leftMargin + bar.rightMargin) << c.name;
    EXPECT_EQ(bar.preferredHeight, panel->preferredHeight + bar.topMargin + bar.bottomMargin) << c.name;
    bar.setSize(c.w, c.h, 0);
    EXPECT_EQ(panel->x, c.panel_x) << c.name;
    EXPECT_EQ(panel->y, c.panel_y) << c.name;
    EXPECT_EQ(panel->width, c.panel_w) << c.name;
    EXPECT_EQ(panel->height, c.panel_h) << c.name;
    EXPECT_EQ(bar.dock.docked_width, c.docked_w) << c.name;
    EXPECT_EQ(bar.dock.docked_height, c.docked_h) << c.name;
  }
}

// A floating bar's frame is sized by its outer pixels: each edge and corner
// answers its own border code, the inside and points off the frame none.
TEST(ControlBoat, ThePointsOfTheFramesBorderAnswerTheirCodes) {
  const struct {
    int x, y, code;
  } cases[] = {
      {0, 0, dock::border_top_left},      {199, 0, dock::border_top_right},  {0, 99, dock::border_bottom_left},
      {199, 99, dock::border_bottom_right}, {100, 3, dock::border_top},     {100, 4, 0},
      {100, 96, dock::border_bottom},     {100, 95, 0},                      {3, 50, dock::border_left},
      {196, 50, dock::border_right},      {195, 50, 0},                      {100, 50, 0},
      {-1, 50, 0},                        {200, 50, 0},                      {100, 100, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZORWControlBoat::borderAt(200, 100, c.x, c.y), c.code) << c.x << "," << c.y;
}

// The outline of a frame sized by its border: only the named edges follow
// the pointer; a size limit stops the moving edge with the opposite one
// kept; the screen stops a moving edge; codes of no border change nothing.
TEST(ControlBoat, TheOutlineMovesTheBordersEdgesWithinTheLimitsAndTheScreen) {
  const dock::rectangle start{100, 100, 300, 200};
  const dock::rectangle screen{0, 0, 1024, 768};
  dock::size_limits open;
  open.min_width = 9, open.min_height = 20;
  dock::size_limits fixed_width = open;
  fixed_width.min_width = fixed_width.max_width = 200;
  const struct {
    const char* name;
    int code, dx, dy;
    dock::size_limits limits;
    dock::rectangle want;
  } cases[] = {
      {"bottom_right_grows", dock::border_bottom_right, 30, 40, open, {100, 100, 330, 240}},
      {"right_only_sideways", dock::border_right, 30, 40, open, {100, 100, 330, 200}},
      {"bottom_only_down", dock::border_bottom, 30, 40, open, {100, 100, 300, 240}},
      {"left_moves_the_left_edge", dock::border_left, -50, 7, open, {50, 100, 300, 200}},
      {"top_moves_the_top_edge", dock::border_top, 7, 30, open, {100, 130, 300, 200}},
      {"top_right", dock::border_top_right, 10, -10, open, {100, 90, 310, 200}},
      {"bottom_left", dock::border_bottom_left, 10, 10, open, {110, 100, 300, 210}},
      {"left_past_the_right_edge_stops_at_the_least_width", dock::border_left, 400, 0, open, {291, 100, 300, 200}},
      {"top_past_the_bottom_stops_at_the_least_height", dock::border_top, 0, 300, open, {100, 180, 300, 200}},
      {"top_left_stops_at_the_screen", dock::border_top_left, -500, -500, open, {0, 0, 300, 200}},
      {"bottom_right_stops_at_the_screen", dock::border_bottom_right, 2000, 2000, open, {100, 100, 1024, 768}},
      {"a_fixed_width_keeps_it", dock::border_bottom_right, 60, 60, fixed_width, {100, 100, 300, 260}},
      {"a_fixed_width_keeps_its_left_edge", dock::border_left, -60, 0, fixed_width, {100, 100, 300, 200}},
      {"the_caption_is_no_border", 9, 60, 60, open, start},
      {"the_inside_is_no_border", 0, 60, 60, open, start},
  };
  for (const auto& c : cases) {
    const dock::rectangle r = dock::resized_outline(start, c.code, c.dx, c.dy, c.limits, screen);
    EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom),
              std::make_tuple(c.want.left, c.want.top, c.want.right, c.want.bottom))
        << c.name;
  }
}

// What the frame may be sized to: a bar that is not resizable keeps the
// frame's width that fits it unless it may lie along an edge (orientation
// 4), and its height unless it may stand across one (8); a resizable bar
// only keeps room for the caption and the border.
TEST(ControlBoat, ABarThatIsNotResizableKeepsTheFittingSizeItsOrientationFixes) {
  const struct {
    int orientation;
    bool resizable, width_fixed, height_fixed;
  } cases[] = {
      {4, false, false, true}, {8, false, true, false}, {12, false, false, false},
      {0, false, true, true},  {4, true, false, false},
  };
  for (const auto& c : cases) {
    ZORWControlBar bar("bar", "Bar", c.resizable);
    auto* panel = new ZORWTextWindow("text", &bar, 10, 5);
    bar.orientation = c.orientation;
    // No display of that name: the frame is not made, its sizes still are.
    bar.floats = true;
    ZORWControlBoat boat(&bar, ":kv-no-display", {10, 10, 300, 200});
    const dock::size_limits l = boat.trackLimits();
    const int fit_w = panel->preferredWidth, fit_h = panel->preferredHeight + ZORWControlBoat::kCaption;
    const std::string name = std::to_string(c.orientation) + (c.resizable ? " resizable" : "");
    if (c.width_fixed) {
      EXPECT_EQ(l.min_width, fit_w) << name;
      EXPECT_EQ(l.max_width, fit_w) << name;
    } else {
      EXPECT_EQ(l.min_width, 2 * ZORWControlBoat::kBorder + 1) << name;
      EXPECT_GT(l.max_width, 4000) << name;
    }
    if (c.height_fixed) {
      EXPECT_EQ(l.min_height, fit_h) << name;
      EXPECT_EQ(l.max_height, fit_h) << name;
    } else {
      EXPECT_EQ(l.min_height, ZORWControlBoat::kCaption + ZORWControlBoat::kBorder) << name;
      EXPECT_GT(l.max_height, 4000) << name;
    }
    EXPECT_EQ(boat.frame(), nullptr) << name;
  }
}

// Text arriving in pieces, as the program prints it, gives the window the
// same lines as the whole text set at once, however the pieces split the
// line ends; the window scrolled to its end shows the last lines.
TEST(OutputText, TextAppendedInPiecesHasTheLinesOfTheWholeText) {
  const std::vector<std::vector<std::string>> cases = {
      {"one\r\n", "two\r\n", "three\r\n"},
      {"a", "b\n", "\n", "c"},
      {"", "\n\n", "x\ny", "\n"},
      {"first line\nsec", "ond\nthird\n", "fourth\nfifth\nsixth\n"},
  };
  for (const std::vector<std::string>& pieces : cases) {
    ZORWTextWindow pieced("pieced", nullptr, 10, 4), whole("whole", nullptr, 10, 4);
    std::string all;
    for (const std::string& p : pieces) {
      pieced.append(p);
      all += p;
    }
    whole.setValue(all.c_str());
    EXPECT_EQ(pieced.text(), all);
    EXPECT_EQ(pieced.lineStarts(), whole.lineStarts()) << all;
    pieced.computePreferredSize(0);
    pieced.setSize(pieced.preferredWidth, pieced.preferredHeight, 1);
    pieced.scrollTo(pieced.lineCount());
    EXPECT_EQ(pieced.topLine(), std::max(pieced.lineCount() - pieced.visibleLines(), 0)) << all;
  }
}

}  // namespace
