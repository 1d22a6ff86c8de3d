// The routing ghost shows what a click at the pointer would make: the leg
// from the route's fixed point to the pointer, the wire pieces the click
// would lay (bent as the snap angle bends them), the via a click on the
// fixed point drops and the target a click there closes on, and the design
// is as before afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "database/interactive/irt_state.h"
#include "interactive/route/route_targets.h"
#include "interactive/route/routing_ghosts.h"
#include "interactive/route/snap.h"
#include "runtime/command_hooks.h"
#include "runtime/run_flags.h"
#include "database/term.h"
#include "support/capture.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"
#include "runtime/shell_state.h"
#include "support/command_line.h"
#include "support/design_text.h"
#include "undo/irt_via_sites.h"

namespace {

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct RoutingGhost : ::testing::Test {
  std::filesystem::path folder;
  int saved_graphics = 0;
  void SetUp() override {
    // Net A: R1-1 at (460, 500) mil to R2-1 at (500, 960) mil, nothing
    // routed; wires 10 mil wide.
    const std::string design = two_layer_board_head(board_head{}) + "  )\n" + small_board_parts("via30") +
                               "  (network (net A (pins R1-1 R2-1)))\n)\n";
    folder = load_design_text(design, "routing_ghost");
    reset_irt_state();
    routing_ghost_reset();
    saved_graphics = graphics_level;
  }
  void TearDown() override {
    graphics_level = saved_graphics;
    reset_irt_state();
    routing_ghost_reset();
    std::filesystem::remove_all(folder);
  }
  // The ghost as the view would show it (graphics on).
  void ghost_to(int32_t x, int32_t y) {
    graphics_level = 1;
    ghost_edit(x, y);
    graphics_level = saved_graphics;
  }
};

struct piece {
  int32_t x1, y1, x2, y2;
};

std::vector<piece> wire_pieces(const routing_ghost_view& v) {
  std::vector<piece> out;
  for (const ghost_item& i : v.items)
    if (i.kind == ghost_item_kind::shape && !i.via) out.push_back({i.x1, i.y1, i.x2, i.y2});
  return out;
}

const ghost_item* first_of(const routing_ghost_view& v, ghost_item_kind kind) {
  for (const ghost_item& i : v.items)
    if (i.kind == kind) return &i;
  return nullptr;
}

TEST_F(RoutingGhost, ShowsWhatAClickWouldMake) {
  // Database units are tenths of a mil; the route starts at R1-1 on TOP.
  struct ghost_case {
    const char* what;
    const char* route_point;  // a click made before the ghost, or none
    int32_t x, y;
    std::vector<piece> pieces;
    int32_t end_x, end_y;
    bool via, target;
  } cases[] = {
      {"straight up", nullptr, 4600, 8000, {{4600, 5000, 4600, 8000}}, 4600, 8000, false, false},
      {"bent: the vertical run first, then 45 degrees", nullptr, 5600, 8000,
       {{4600, 5000, 4600, 7000}, {4600, 7000, 5600, 8000}}, 5600, 8000, false, false},
      // The last piece runs straight onto the target, whatever the snap angle.
      {"onto the target R2-1", nullptr, 5000, 9600, {{4600, 5000, 5000, 9600}}, 0, 0, false, true},
      {"on the fixed point: a via", "edit_irt_pt 460 800", 4600, 8000, {}, 4600, 8000, true, false},
  };
  for (const ghost_case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_irt_state();
    ASSERT_EQ(run_line("edit_pick 460 500"), 0);
    if (c.route_point) ASSERT_EQ(run_line(c.route_point), 0);
    const irt_edit_state* s = irt_globals().mouse_pick;
    ASSERT_NE(s, nullptr);
    const int32_t fx = s->cur_x, fy = s->cur_y;
    const int layer = s->layer;
    ASSERT_EQ(run_line("write wire before.w"), 0);
    ghost_to(c.x, c.y);
    const routing_ghost_view& v = routing_ghost();
    EXPECT_TRUE(v.trial_made);
    EXPECT_EQ(v.target_reached, c.target);
    EXPECT_EQ(v.via_dropped, c.via);
    if (!c.target) {
      EXPECT_EQ(v.end_x, c.end_x);
      EXPECT_EQ(v.end_y, c.end_y);
      EXPECT_EQ(v.end_layer, c.via ? 3 - layer : layer);
    }
    const std::vector<piece> got = wire_pieces(v);
    ASSERT_EQ(got.size(), c.pieces.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x1, c.pieces[i].x1) << i;
      EXPECT_EQ(got[i].y1, c.pieces[i].y1) << i;
      EXPECT_EQ(got[i].x2, c.pieces[i].x2) << i;
      EXPECT_EQ(got[i].y2, c.pieces[i].y2) << i;
    }
    const ghost_item* cross = first_of(v, ghost_item_kind::cross);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->x1, c.x);
    EXPECT_EQ(cross->y1, c.y);
    if (c.via) {
      // Two marks at the fixed point, the route's width and two thirds of it,
      // no leg; the via the click drops spans both layers.
      const ghost_item* dot = first_of(v, ghost_item_kind::dot);
      const ghost_item* small = first_of(v, ghost_item_kind::via_dot);
      ASSERT_NE(dot, nullptr);
      ASSERT_NE(small, nullptr);
      EXPECT_EQ(dot->width, 100);
      EXPECT_EQ(small->width, 66);
      EXPECT_EQ(dot->x1, fx);
      EXPECT_EQ(dot->y1, fy);
      EXPECT_EQ(first_of(v, ghost_item_kind::leg), nullptr);
      int lo = 99, hi = 0;
      for (const ghost_item& i : v.items)
        if (i.kind == ghost_item_kind::shape && i.via && i.x1 <= fx && fx <= i.x2 && i.y1 <= fy && fy <= i.y2)
          lo = std::min(lo, i.layer_lo), hi = std::max(hi, i.layer_hi);
      EXPECT_EQ(lo, 1);
      EXPECT_EQ(hi, 2);
    } else {
      const ghost_item* leg = first_of(v, ghost_item_kind::leg);
      ASSERT_NE(leg, nullptr);
      EXPECT_EQ(leg->x1, fx);
      EXPECT_EQ(leg->y1, fy);
      EXPECT_EQ(leg->x2, c.x);
      EXPECT_EQ(leg->y2, c.y);
      EXPECT_EQ(leg->width, 100);
      EXPECT_EQ(leg->layer_lo, layer);
    }
    // The route and the wiring are as the click before left them.
    s = irt_globals().mouse_pick;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cur_x, fx);
    EXPECT_EQ(s->cur_y, fy);
    EXPECT_EQ(s->layer, layer);
    ASSERT_EQ(run_line("write wire after.w"), 0);
    EXPECT_EQ(file_text(folder / "after.w"), file_text(folder / "before.w"));
    run_line("edit_abort");
  }
}

TEST_F(RoutingGhost, WithoutGraphicsNoTrialIsMade) {
  ASSERT_EQ(run_line("edit_pick 460 500"), 0);
  graphics_level = 0;
  if (invisible_ghosts()) GTEST_SKIP() << "ghosts are asked for without graphics";
  ghost_edit(4600, 8000);
  EXPECT_FALSE(routing_ghost().trial_made);
  EXPECT_TRUE(routing_ghost().items.empty());
}

// The ghost guides: the line from the pointer to the route's target
// R2-1 (500, 960 mil) and the target's mark, its arrow from the pointer,
// turned by the nearest of the eight directions the pointer lies in from
// the target.
TEST_F(RoutingGhost, GuidesRunFromThePointerToTheTargetAndTurnItsMark) {
  struct guide_case {
    const char* what;
    int32_t x, y;
    int orientation;
  } cases[] = {
      {"straight below the target", 5000, 8000, 1},
      {"a little right of the vertical", 5300, 8000, 1},
      {"straight left of it", 3000, 9600, 2},
      {"a little above the horizontal", 4000, 9700, 2},
      {"on its diagonal down to the left", 4000, 8600, 5},
      {"nearer the diagonal down to the right", 6000, 8000, 6},
  };
  ASSERT_EQ(run_line("edit_pick 460 500"), 0);
  for (const guide_case& c : cases) {
    SCOPED_TRACE(c.what);
    ghost_to(c.x, c.y);
    const routing_ghost_view& v = routing_ghost();
    std::vector<const ghost_item*> guides;
    for (const ghost_item& i : v.items)
      if (i.kind == ghost_item_kind::guide) guides.push_back(&i);
    ASSERT_EQ(guides.size(), 1u) << "the net's one connection is the route's";
    EXPECT_EQ((std::vector<int32_t>{guides[0]->x1, guides[0]->y1, guides[0]->x2, guides[0]->y2}),
              (std::vector<int32_t>{c.x, c.y, 5000, 9600}));
    const ghost_item* target = first_of(v, ghost_item_kind::target);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ((std::vector<int32_t>{target->x1, target->y1, target->x2, target->y2, target->layer_lo}),
              (std::vector<int32_t>{c.x, c.y, 5000, 9600, c.orientation}));
    EXPECT_GT(target->width, 0);
  }
  // On the target there is no direction to mark.
  ghost_to(5000, 9600);
  EXPECT_EQ(first_of(routing_ghost(), ghost_item_kind::target), nullptr);
  run_line("edit_abort");
}

// The net's other unrouted connections are guides too, as the click would
// leave them; a routed one is none.  Net B: R1-1, R2-1 and U1-1-2 at
// (1150, 775) mil.
TEST_F(RoutingGhost, TheNetsOtherConnectionsAreGuidesAsTheClickLeavesThem) {
  const std::string design = two_layer_board_head(board_head{}) + "  )\n" + small_board_parts("via30") +
                             "  (network (net B (pins R1-1 R2-1 U1-2)))\n)\n";
  const std::filesystem::path three = load_design_text(design, "routing_ghost_guides");
  reset_irt_state();
  ASSERT_EQ(run_line("edit_pick 460 500"), 0);
  const irt_edit_state* s = irt_globals().mouse_pick;
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->guide_wire, nullptr);
  ghost_to(4600, 7000);
  std::vector<std::vector<int32_t>> guides;
  for (const ghost_item& i : routing_ghost().items)
    if (i.kind == ghost_item_kind::guide) guides.push_back({i.x1, i.y1, i.x2, i.y2});
  ASSERT_EQ(guides.size(), 2u);
  // The first runs from the pointer to the route's target; the other joins
  // the two pads the route does not start from, or hangs from the pointer.
  EXPECT_EQ(guides[0][0], 4600);
  EXPECT_EQ(guides[0][1], 7000);
  const std::vector<int32_t>& other = guides[1];
  const bool from_pointer = (other[0] == 4600 && other[1] == 7000) || (other[2] == 4600 && other[3] == 7000);
  const bool between_pads = std::min(other[0], other[2]) == 5000 && std::max(other[0], other[2]) == 11500;
  EXPECT_TRUE(from_pointer || between_pads) << other[0] << " " << other[1] << " " << other[2] << " " << other[3];
  EXPECT_FALSE(other[0] == 4600 && other[1] == 5000) << "no end stays on the picked pad";
  EXPECT_FALSE(other[2] == 4600 && other[3] == 5000) << "no end stays on the picked pad";
  run_line("edit_abort");
  reset_irt_state();
  std::filesystem::remove_all(three);
}

// The wires a motion gives the view in one colour, as the view's hooks
// receive them.
std::vector<std::vector<int32_t>> given_wires;
int given_colour = 0;

std::vector<std::vector<int32_t>> wires_given_in(int colour, const std::function<void()>& motion) {
  const display_hooks_table saved = display_hooks;
  given_wires.clear();
  given_colour = colour;
  display_hooks.ghost_add_wire = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int c, bool) {
    if (c == given_colour) given_wires.push_back({x1, y1, x2, y2, width});
  };
  motion();
  display_hooks = saved;
  return given_wires;
}

// The alignment guides (colour 65, a line of no width): from the vertex of
// the net the pointer lies level with, within one and a half route widths
// (150 units), to the pointer's place on that line.  Net A: the route
// stands on R1-1 (460, 500 mil), the target R2-1 is at (500, 960).
TEST_F(RoutingGhost, AlignmentGuidesRunFromTheVerticesThePointerIsLevelWith) {
  struct alignment_case {
    const char* what;
    const char* snap;
    const char* route_point;  // a click made before the motion, or none
    int32_t x, y;
    std::vector<std::vector<int32_t>> guides;
  } cases[] = {
      {"half a width above R2-1's row", "diag", nullptr, 7000, 9650, {{5000, 9600, 7000, 9600, 0}}},
      {"a width right of R2-1's column", "diag", nullptr, 5100, 7000, {{5000, 9600, 5000, 7000, 0}}},
      {"on R2-1's rising diagonal", "diag", nullptr, 4000, 8600, {{5000, 9600, 4000, 8600, 0}}},
      {"the diagonal with the snap kept orthogonal", "ortho", nullptr, 4000, 8600, {}},
      {"level with nothing", "diag", nullptr, 7000, 7000, {}},
      {"two widths off R2-1's row", "diag", nullptr, 7000, 9800, {}},
      // The route's first corner R1-1, its pad and its wire's end in one
      // place: one guide.
      {"level with where the route began", "diag", "edit_irt_pt 460 800", 6000, 5050, {{4600, 5000, 6000, 5000, 0}}},
      // The route's fixed point is where the leg runs from: no guide.
      {"level with the fixed point", "diag", "edit_irt_pt 460 800", 6000, 8000, {}},
  };
  for (const alignment_case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_irt_state();
    ASSERT_EQ(run_line(std::string("edit_snap_angle ") + c.snap), 0);
    ASSERT_EQ(run_line("edit_pick 460 500"), 0);
    if (c.route_point) ASSERT_EQ(run_line(c.route_point), 0);
    EXPECT_EQ(wires_given_in(65, [&] { ghost_to(c.x, c.y); }), c.guides);
    run_line("edit_abort");
  }
  run_line("edit_snap_angle diag");
}

// The view the route-mode cursor is seen in: ten units a pixel, so that
// three pixels are 30 units.
double ten_units_a_pixel() { return 10.0; }
struct view_scale_scope {
  const command_hook_table saved = command_hooks;
  view_scale_scope() { command_hooks.view_units_per_pixel = ten_units_a_pixel; }
  ~view_scale_scope() { command_hooks = saved; }
};

// The point the cursor stands for, as route-mode motion and clicks take it.
std::vector<int32_t> cursor_point(int32_t x, int32_t y) {
  irt_snap_cursor(&x, &y, 0);
  return {x, y};
}

// The cursor of a route under way lines up with the net's vertices it
// comes within three pixels of, moving only the way the snap angle keeps
// it: along its row to a vertex's column, up its column to a vertex's row
// or to where a vertex's diagonal crosses it, along its diagonal to a
// vertex's row.  Net A: the route stands on R1-1 (4600, 5000), R2-1 is at
// (5000, 9600).
TEST_F(RoutingGhost, TheCursorLinesUpWithTheVerticesOfTheNet) {
  const view_scale_scope scale;
  struct snap_case {
    const char* what;
    const char* snap;
    int32_t x, y;
    std::vector<int32_t> point;
  } cases[] = {
      {"up R1-1's column to R2-1's row", "ortho", 4610, 9580, {4600, 9600}},
      {"up the column, past three pixels of R2-1's row", "ortho", 4610, 9560, {4600, 9560}},
      {"up the column to where R2-1's falling diagonal crosses it", "ortho", 4610, 10010, {4600, 10000}},
      {"along R1-1's row to R2-1's column", "diag", 4990, 5005, {5000, 5000}},
      {"along the rising diagonal to R2-1's row", "diag", 9190, 9590, {9200, 9600}},
      {"at all angles nothing lines up", "all", 4610, 9580, {4610, 9580}},
  };
  for (const snap_case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_irt_state();
    ASSERT_EQ(run_line(std::string("edit_snap_angle ") + c.snap), 0);
    ASSERT_EQ(run_line("edit_pick 460 500"), 0);
    EXPECT_EQ(cursor_point(c.x, c.y), c.point);
    run_line("edit_abort");
  }
  run_line("edit_snap_angle diag");
}

// A route of two runs a click leaves the cursor free but for the line of
// its last run: up from the corner of an orthogonal pair, along the
// diagonal from the corner of a diagonal one, along the row when the
// point is level with the current point; a route the maze search lays
// keeps to no line at all.  Net A as above.
TEST_F(RoutingGhost, TheCursorOfATwoRunRouteKeepsOnlyToItsLastRun) {
  const view_scale_scope scale;
  struct snap_case {
    const char* what;
    const char* snap;
    int route_type;
    int32_t x, y;
    std::vector<int32_t> point;
  } cases[] = {
      {"orthogonal: up from the corner on the pointer's column", "ortho", 1, 4990, 5300, {4990, 5300}},
      {"diagonal: along the diagonal from the corner", "diag", 1, 4900, 5100, {4900, 5100}},
      {"level with the current point: along its row to R2-1's column", "diag", 1, 4990, 5000, {5000, 5000}},
      {"the maze search's route: nowhere lined up", "ortho", 2, 4610, 9580, {4610, 9580}},
  };
  for (const snap_case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_irt_state();
    ASSERT_EQ(run_line(std::string("edit_snap_angle ") + c.snap), 0);
    ASSERT_EQ(run_line("edit_pick 460 500"), 0);
    // No command chooses the maze search's type yet.
    if (c.route_type == 1) {
      ASSERT_EQ(run_line("edit_route_type two_seg"), 0);
    } else {
      irt_globals().route_type = c.route_type;
    }
    EXPECT_EQ(cursor_point(c.x, c.y), c.point);
    run_line("edit_abort");
    irt_globals().route_type = 0;
  }
  run_line("edit_snap_angle diag");
}

// With the pointer nearer another terminal than the one the picked
// connection runs to, the line to the target goes there and the picked
// connection stays a guide from the pointer; a route that reaches every
// terminal of its net has no target and says so to a trace, five times in
// a run at most.  Net B: R1-1 (460, 500 mil) picked, its connection to
// R2-1 (500, 960), U1-2 at (1150, 775).
TEST_F(RoutingGhost, TheConnectionToTheTargetIsTheOneTheLineToTheTargetShows) {
  const std::string three_pins = two_layer_board_head(board_head{}) + "  )\n" + small_board_parts("via30") +
                                 "  (network (net B (pins R1-1 R2-1 U1-2)))\n)\n";
  const std::filesystem::path three = load_design_text(three_pins, "routing_ghost_temporary");
  reset_irt_state();
  ASSERT_EQ(run_line("edit_pick 460 500"), 0);
  ghost_to(11000, 7000);
  std::vector<std::vector<int32_t>> guides;
  for (const ghost_item& i : routing_ghost().items)
    if (i.kind == ghost_item_kind::guide) guides.push_back({i.x1, i.y1, i.x2, i.y2});
  std::sort(guides.begin(), guides.end());
  EXPECT_EQ(guides, (std::vector<std::vector<int32_t>>{{11000, 7000, 5000, 9600}, {11000, 7000, 11500, 7750},
                                                       {11500, 7750, 5000, 9600}}));
  run_line("edit_abort");
  reset_irt_state();
  std::filesystem::remove_all(three);

  const std::string wired = two_layer_board_head(board_head{}) + "  )\n" + small_board_parts("via30") +
                            "  (network (net A (pins R1-1 R2-1)))\n" +
                            "  (wiring (wire (path TOP 10 460 500 460 960 500 960) (net A)))\n)\n";
  const std::filesystem::path done = load_design_text(wired, "routing_ghost_no_target");
  reset_irt_state();
  routing_ghost_reset();
  ASSERT_EQ(run_line("edit_pick 460 500"), 0);
  ASSERT_NE(irt_globals().mouse_pick, nullptr);
  trace_output_on = true;
  std::string said;
  {
    output_capture cap;
    for (int i = 0; i < 7; ++i) ghost_to(6000 + 100 * i, 7000);
    said = cap.out();
  }
  trace_output_on = false;
  size_t lines = 0;
  for (size_t at = said.find("## do_ghost_guides found a bad target_term\n"); at != std::string::npos;
       at = said.find("## do_ghost_guides found a bad target_term\n", at + 1))
    ++lines;
  EXPECT_EQ(lines, 5u) << said;
  run_line("edit_abort");
  reset_irt_state();
  std::filesystem::remove_all(done);
}

// The line to the target runs to the terminal of the net nearest to the
// pointer that the route does not reach yet.  Net B: R1-1 (460, 500 mil)
// picked, R2-1 (500, 960) and U1-2 (1150, 775).
TEST_F(RoutingGhost, TheGuideRunsToTheNearestTerminalNotYetReached) {
  const std::string design = two_layer_board_head(board_head{}) + "  )\n" + small_board_parts("via30") +
                             "  (network (net B (pins R1-1 R2-1 U1-2)))\n)\n";
  const std::filesystem::path three = load_design_text(design, "routing_ghost_nearest");
  struct nearest_case {
    const char* what;
    int32_t x, y;
    int32_t tx, ty;
  } cases[] = {
      {"near U1-2", 11000, 7000, 11500, 7750},
      {"near R2-1", 5500, 9000, 5000, 9600},
      {"on the picked pad: the nearest other", 4600, 5000, 5000, 9600},
  };
  reset_irt_state();
  ASSERT_EQ(run_line("edit_pick 460 500"), 0);
  for (const nearest_case& c : cases) {
    SCOPED_TRACE(c.what);
    ghost_to(c.x, c.y);
    const ghost_item* guide = first_of(routing_ghost(), ghost_item_kind::guide);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ((std::vector<int32_t>{guide->x1, guide->y1, guide->x2, guide->y2}),
              (std::vector<int32_t>{c.x, c.y, c.tx, c.ty}));
  }
  run_line("edit_abort");
  reset_irt_state();
  std::filesystem::remove_all(three);
}

// A net of pads in a row, U1-1 to U1-n 20 mil apart at y 400 mil from x
// 100 mil, and, when asked for, a wire of `zigzag` pieces of its own
// below them.
std::string pad_row_design(int pads, int zigzag) {
  std::string text = two_layer_board_head(board_head{.width = 6000, .height = 1500}) + "  )\n";
  text += "  (placement (component ROW (place U1 0 0 front 0)))\n  (library\n    (image ROW";
  for (int i = 1; i <= pads; ++i)
    text += " (pin pad " + std::to_string(i) + " " + std::to_string(80 + 20 * i) + " 400)";
  text += ")\n    (padstack pad (shape (rect TOP -4 -4 4 4)) (attach off))\n";
  text += "    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))\n  )\n";
  text += "  (network (net N (pins";
  for (int i = 1; i <= pads; ++i) text += " U1-" + std::to_string(i);
  text += ")))\n";
  if (zigzag > 0) {
    text += "  (wiring (wire (path TOP 4";
    for (int i = 0; i <= zigzag; ++i)
      text += " " + std::to_string(100 + 10 * i) + " " + std::to_string(i % 2 ? 200 : 210);
    text += ") (net N)))\n";
  }
  return text + ")\n";
}

// Past 200 target terminals, or 40000 in wire pieces times connections, a
// net routes without order checks and says so once each time its set is
// made; the band indexes stand in for the scans from 201 targets with the
// snap kept orthogonal, and the guides are the same either way.
TEST(RouteTargets, LargeNetsSkipTheOrderChecksAndKeepBandIndexes) {
  struct limit_case {
    const char* what;
    int pads, zigzag;
    const char* snap;
    const char* trace;  // the line the set's making writes, or none
    bool indexed;
  } cases[] = {
      {"200 pads", 200, 0, "ortho", nullptr, false},
      {"201 pads", 201, 0, "ortho", "## Skipping order checks for net with 201 terminals\n", true},
      {"201 pads, diagonal snap", 201, 0, "diag", "## Skipping order checks for net with 201 terminals\n", false},
      {"100 pads, 300 pieces", 100, 300, "ortho", nullptr, false},
      {"100 pads, 500 pieces", 100, 500, "ortho", "## Skipping order checks for net with ", false},
  };
  const int saved_graphics = graphics_level;
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path folder = load_design_text(pad_row_design(c.pads, c.zigzag), "route_targets");
    reset_irt_state();
    routing_ghost_reset();
    ASSERT_EQ(run_line("edit_pick 100 400"), 0);
    ASSERT_EQ(run_line(std::string("edit_snap_angle ") + c.snap), 0);
    ASSERT_EQ(irt_globals().snap_angle, std::string(c.snap) == "ortho" ? 1 : 2);
    const irt_edit_state* s = irt_globals().mouse_pick;
    ASSERT_NE(s, nullptr);
    trace_output_on = true;
    std::string first, again;
    route_target_set* set = nullptr;
    {
      output_capture cap;
      set = route_targets_of(s);
      first = cap.out();
    }
    {
      output_capture cap;
      route_targets_of(s);
      again = cap.out();
    }
    trace_output_on = false;
    ASSERT_NE(set, nullptr);
    if (c.trace) {
      EXPECT_EQ(first.find(c.trace), 0u) << first;
      EXPECT_EQ(first.find("## Skipping", 1), std::string::npos) << first;
    } else {
      EXPECT_EQ(first, "");
    }
    EXPECT_EQ(again, "") << "made once while the net stands";
    EXPECT_EQ(set->order_checks, c.trace == nullptr);
    // The loose wire's two ends are junctions the file fixed: targets too.
    EXPECT_EQ(static_cast<int>(set->terms.size()), c.pads + (c.zigzag > 0 ? 2 : 0));
    EXPECT_EQ(set->own_terms, 1) << "the picked pad heads the targets";
    EXPECT_EQ(set->open_connections, true);
    EXPECT_EQ(set->shape_index.built(), c.indexed);
    EXPECT_EQ(set->term_index.built(), c.indexed);
    {
      // Along the row of pads from U1-1, within three pixels of U1-2's
      // column: the cursor lines up with it, from the bands as from the
      // whole set.
      const view_scale_scope scale;
      EXPECT_EQ(cursor_point(1215, 4003), (std::vector<int32_t>{1200, 4000}));
    }
    // Far right of the row and of the wire, a little above the row: the
    // guide runs from the last pad; far above U1-50: up its column.
    const int32_t last_x = 10 * (80 + 20 * c.pads), pad_50 = 10 * (80 + 20 * 50);
    auto guides_at = [&](int32_t x, int32_t y) {
      return wires_given_in(65, [&] {
        graphics_level = 1;
        ghost_edit(x, y);
        graphics_level = saved_graphics;
      });
    };
    trace_output_on = true;
    std::string moving;
    {
      output_capture cap;
      if (std::string(c.snap) == "ortho") {
        EXPECT_EQ(guides_at(58000, 4050), (std::vector<std::vector<int32_t>>{{last_x, 4000, 58000, 4000, 0}}));
        EXPECT_EQ(guides_at(pad_50 + 60, 12000),
                  (std::vector<std::vector<int32_t>>{{pad_50, 4000, pad_50, 12000, 0}}));
      } else {
        guides_at(58000, 4050);
        guides_at(pad_50 + 60, 12000);
      }
      moving = cap.out();
    }
    trace_output_on = false;
    EXPECT_EQ(moving.find("## Skipping"), std::string::npos) << "the motions leave the net as it was: " << moving;
    run_line("edit_abort");
    run_line("edit_snap_angle diag");
    reset_irt_state();
    routing_ghost_reset();
    std::filesystem::remove_all(folder);
  }
}

// While via sites are offered the pointer near one highlights it: the
// line from the route's fixed point to the site, the route's width.  The
// board of the via-site case: a turned via_rect cannot stand at 460 560
// beside R1-1 (VCC), so the sites nearby are offered, one at 460 620.
// The board of the via-site case, loaded afresh with no route under way.
std::filesystem::path load_via_site_board(const char* prefix) {
  namespace fs = std::filesystem;
  const fs::path board = fs::path(KV_SOURCE_DIR) / "tests/interactive/route/cases/click_route_via_sites_undo/board.dsn";
  const fs::path folder = load_design_text(file_text(board), prefix);
  reset_irt_state();
  routing_ghost_reset();
  return folder;
}

TEST(ViaSiteGhost, HighlightsTheOfferedSiteNearThePointer) {
  namespace fs = std::filesystem;
  const fs::path folder = load_via_site_board("via_site_ghost");
  const int saved_graphics = graphics_level;
  for (const char* line : {"edit_viasearch on", "edit_pick 900 775", "edit_irt_pt 900 560", "edit_irt_pt 460 560",
                           "edit_add_rotated_via via_rect"})
    ASSERT_EQ(run_line(line), 0) << line;
  ASSERT_NE(first_via_site(), nullptr);
  // Each motion in turn, the highlight left by the one before; database
  // units are tenths of a mil and the route stands at 460 560 on TOP.
  struct motion {
    const char* what;
    int32_t x, y;
    bool shown;
    int32_t site_x, site_y;
  } motions[] = {
      {"a mil off the site at 460 620", 4600, 6210, true, 4600, 6200},
      {"on the same site from the other side", 4605, 6195, true, 4600, 6200},
      {"far from every site", 3000, 3000, false, 0, 0},
      {"back on the site", 4600, 6200, true, 4600, 6200},
  };
  graphics_level = 1;
  for (const motion& m : motions) {
    SCOPED_TRACE(m.what);
    EXPECT_EQ(ghost_via_site(m.x, m.y), 0);
    const routing_ghost_view& v = routing_ghost();
    EXPECT_EQ(v.site_shown, m.shown);
    if (!m.shown) {
      EXPECT_TRUE(v.items.empty());
      continue;
    }
    EXPECT_EQ(v.site_x, m.site_x);
    EXPECT_EQ(v.site_y, m.site_y);
    ASSERT_EQ(v.items.size(), 1u);
    const ghost_item& site = v.items.front();
    EXPECT_EQ(site.kind, ghost_item_kind::via_site);
    EXPECT_EQ(site.x1, 4600);
    EXPECT_EQ(site.y1, 5600);
    EXPECT_EQ(site.x2, m.site_x);
    EXPECT_EQ(site.y2, m.site_y);
    EXPECT_EQ(site.width, 100);
    EXPECT_EQ(site.layer_lo, 1);
    EXPECT_TRUE(site.via);
  }
  graphics_level = saved_graphics;
  run_line("edit_abort");
  reset_irt_state();
  routing_ghost_reset();
  fs::remove_all(folder);
}

// The sites offered when the via cannot stand show as ghost circles: at
// each site's via point one of the via-site radius, with circles of a
// third and two thirds of it where the route reaches the site; a point
// two sites share gets its circles once (a ghost circle given twice takes
// itself away).
std::vector<std::vector<int32_t>> shown_circles;
int flushes = 0;

TEST(ViaSiteGhost, TheOfferedSitesShowAsCircles) {
  namespace fs = std::filesystem;
  const fs::path folder = load_via_site_board("via_site_circles");
  const display_hooks_table saved = display_hooks;
  shown_circles.clear();
  flushes = 0;
  display_hooks.ghost_add_circle = [](int32_t x, int32_t y, int32_t r, int) { shown_circles.push_back({x, y, r}); };
  display_hooks.ghost_flush = [] { ++flushes; };
  for (const char* line : {"edit_viasearch on", "edit_pick 900 775", "edit_irt_pt 900 560", "edit_irt_pt 460 560"})
    ASSERT_EQ(run_line(line), 0) << line;
  EXPECT_TRUE(shown_circles.empty());
  ASSERT_EQ(run_line("edit_add_rotated_via via_rect"), 0);
  display_hooks = saved;
  ASSERT_NE(first_via_site(), nullptr);
  const int32_t r = irt_globals().mouse_pick->via_site_radius;
  ASSERT_GT(r, 0);
  std::vector<std::vector<int32_t>> expected;
  std::vector<std::pair<int32_t, int32_t>> points;
  for (const via_site_typ* site = first_via_site(); site; site = site->next) {
    if (std::find(points.begin(), points.end(), std::make_pair(site->via_x, site->via_y)) != points.end()) continue;
    points.emplace_back(site->via_x, site->via_y);
    expected.push_back({site->via_x, site->via_y, r});
    if (site->legal && !site->reachable) continue;
    expected.push_back({site->via_x, site->via_y, r / 3});
    expected.push_back({site->via_x, site->via_y, 2 * r / 3});
  }
  EXPECT_EQ(shown_circles, expected);
  EXPECT_NE(std::find(points.begin(), points.end(), std::make_pair(4600, 6200)), points.end());
  EXPECT_GE(flushes, 1) << "the circles are shown";
  run_line("edit_abort");
  reset_irt_state();
  routing_ghost_reset();
  fs::remove_all(folder);
}


struct chart_call {
  int32_t x, y, current, minimum, maximum;
  bool has_minimum, has_maximum;
};
std::vector<chart_call> charts;

// The length feedback of a route under way: net A's rule holds it between
// 600 and 900 mil; net F (U1-1 to U1-5) has no length rule.  From R1-1
// (460, 500 mil) to the cursor at (460, 700) the click lays 200 mil and
// the rest to R2-1 (500, 960) is estimated at 300: the rest must gain 100
// mil more (the lower margin) and may gain 400 (the upper).  The chart
// stands off the cursor, away from the route's fixed point, by half the
// route width and the width (15 mil), the length so far counted as none;
// the diamond of each margin is the outline half the margin out from the
// box the cursor and R2-1 span, colour 64 for the lower margin and 63 for
// the upper.
TEST_F(RoutingGhost, LengthFeedbackShowsTheMarginsOfTheRestOfTheConnection) {
  const std::vector<std::vector<int32_t>> lower_sides = {
      {5500, 9600, 5000, 10100}, {4600, 10100, 4100, 9600}, {4100, 7000, 4600, 6500}, {5000, 6500, 5500, 7000},
      {5500, 7000, 5500, 9600},  {4100, 7000, 4100, 9600},  {4600, 10100, 5000, 10100}, {4600, 6500, 5000, 6500}};
  const std::vector<std::vector<int32_t>> upper_sides = {
      {7000, 9600, 5000, 11600}, {4600, 11600, 2600, 9600}, {2600, 7000, 4600, 5000}, {5000, 5000, 7000, 7000},
      {7000, 7000, 7000, 9600},  {2600, 7000, 2600, 9600},  {4600, 11600, 5000, 11600}, {4600, 5000, 5000, 5000}};
  struct feedback_case {
    const char* what;
    const char* pick;
    const char* chart_word;
    const char* diamond_word;
    int32_t x, y;
    bool chart, diamond;
  } cases[] = {
      {"both shown", "edit_pick 460 500", "on", "on", 4600, 7000, true, true},
      {"the diamond off: the chart alone", "edit_pick 460 500", "on", "off", 4600, 7000, true, false},
      {"the chart off: the diamond alone", "edit_pick 460 500", "off", "on", 4600, 7000, false, true},
      {"a net without a length rule", "edit_pick 1150 825", "on", "on", 11500, 7000, false, false},
  };
  const std::string design = two_layer_board_head(board_head{}) + "  )\n" + small_board_parts("via30") +
                             "  (network (net A (pins R1-1 R2-1) (rule (length 900 600)))\n"
                             "    (net F (pins U1-1 U1-5)))\n)\n";
  const std::filesystem::path board = load_design_text(design, "routing_ghost_length");
  const display_hooks_table saved = display_hooks;
  display_hooks.length_chart_ghost = [](int32_t x, int32_t y, int32_t current, int32_t minimum, int32_t maximum,
                                        bool has_minimum, bool has_maximum, int) {
    charts.push_back({x, y, current, minimum, maximum, has_minimum, has_maximum});
  };
  auto sorted_sides = [](std::vector<std::vector<int32_t>> v) {
    for (std::vector<int32_t>& side : v) side.resize(4);
    std::sort(v.begin(), v.end());
    return v;
  };
  for (const feedback_case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_irt_state();
    routing_ghost_reset();
    charts.clear();
    ASSERT_EQ(run_line(std::string("edit_length_chart ") + c.chart_word), 0);
    ASSERT_EQ(run_line(std::string("edit_length_diamond ") + c.diamond_word), 0);
    ASSERT_EQ(run_line(c.pick), 0);
    const auto lower = wires_given_in(64, [&] { ghost_to(c.x, c.y); });
    const auto upper = wires_given_in(63, [&] { ghost_to(c.x, c.y); });
    if (c.chart) {
      ASSERT_EQ(charts.size(), 2u) << "each motion gives the chart";
      const chart_call& got = charts.front();
      EXPECT_EQ((std::vector<int32_t>{got.x, got.y, got.current, got.minimum, got.maximum}),
                (std::vector<int32_t>{4750, 7150, 0, 1000, 4000}));
      EXPECT_TRUE(got.has_minimum);
      EXPECT_TRUE(got.has_maximum);
    } else {
      EXPECT_TRUE(charts.empty());
    }
    EXPECT_EQ(sorted_sides(lower), c.diamond ? sorted_sides(lower_sides) : std::vector<std::vector<int32_t>>{});
    EXPECT_EQ(sorted_sides(upper), c.diamond ? sorted_sides(upper_sides) : std::vector<std::vector<int32_t>>{});
    run_line("edit_abort");
  }
  display_hooks = saved;
  run_line("edit_length_chart on");
  run_line("edit_length_diamond off");
  reset_irt_state();
  routing_ghost_reset();
  std::filesystem::remove_all(board);
}

}  // namespace
