// The routing ghost shows what a click at the pointer would make: the leg
// from the route's fixed point to the pointer, the wire pieces the click
// would lay (bent as the snap angle bends them), the via a click on the
// fixed point drops and the target a click there closes on, and the design
// is as before afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/interactive/irt_state.h"
#include "interactive/route/routing_ghosts.h"
#include "runtime/display_hooks.h"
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

}  // namespace
