// The search with 45-degree wiring: a channel that only a diagonal run can
// pass is passed with diagonal probes when diagonal routing is on, and not
// when it is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/trapezoid.h"
#include "database/zones/zone.h"
#include "maze_route_fixture.h"
#include "route/maze/maze_state.h"
#include "route/maze/path_drawing.h"
#include "route/control/route_costs.h"
#include "database/routing/probe.h"
#include "route/maze/skyline.h"
#include "route/maze/slant_geometry.h"
#include "database/route_control.h"
#include "support/design_builder.h"

namespace {

class diagonal_search_test : public maze_route_test {
 protected:
  // A 20-wide wire of another net on layer 1 along the 45-degree segment.
  void diagonal_wall(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    other_net_wire(("W" + std::to_string(++walls_)).c_str(), x1, y1, x2, y2);
  }
  // On layer 1 alone (no via leads out), two walls along y = x + d and
  // y = x - d from x = 3000 to 5000 leave a channel whose free centre lines
  // keep |y - x| within d minus the clearance band (41 here); keepouts from
  // the walls' lower ends to the window's sides close every other way from
  // the south-west to the north-east.
  static constexpr int32_t kChannel = 60;
  void diagonal_channel() {
    for (int z = 2; z <= kMazeLayers; ++z) layer_route(z).routing = false;
    const int32_t d = kChannel;
    diagonal_wall(3000, 3000 + d, 5000, 5000 + d);
    diagonal_wall(3000 + d, 3000, 5000 + d, 5000);
    keepout({0, 3000 + d - 10, 3000, 3000 + d + 10});
    keepout({3000 + d - 10, 0, 3000 + d + 10, 3000});
  }
  // Only layer 1 is usable, routed with 45-degree wiring.
  static void layer_one_diagonal() {
    for (int z = 2; z <= kMazeLayers; ++z) layer_route(z).routing = false;
    set_diagonal(true);
  }
  static void set_diagonal(bool on) {
    route_control.diagonal_routing = on;
    route_control.route_diagonal = on ? 3 : 0;
    route_control.positive_diagonal_allowed = route_control.negative_diagonal_allowed = on;
  }
  // Whether the found chain holds a probe with a slanted side.
  static bool chain_has_slant() {
    for (shape_typ* s = maze.target_probe; is_probe(s); s = static_cast<probe_typ*>(s)->psource) {
      const auto* p = static_cast<probe_typ*>(s);
      if (p->kind() == SLNT || p->kind() == TZOID || p->kind() == TRNGL || p->kind() == WEDGE) return true;
    }
    return false;
  }
  int walls_ = 0;
};

TEST_F(diagonal_search_test, ADiagonalOnlyChannelIsPassedOnlyWithDiagonalRouting) {
  const int32_t d = kChannel;
  diagonal_channel();
  term_typ* a = pad_at(1500, 1500);
  term_typ* b = pad_at(6500, 6500);
  const box_typ window{0, 0, 8000, 8000};
  set_diagonal(true);
  EXPECT_TRUE(route(a, b, window));
  EXPECT_TRUE(chain_has_slant());
  // Inside the channel every corner of the chain's probes keeps clear of
  // both walls' bands.
  for (shape_typ* s = maze.target_probe; is_probe(s); s = static_cast<probe_typ*>(s)->psource) {
    int32_t xs[4], ys[4];
    const int n = probe_vertices(static_cast<probe_typ*>(s), xs, ys);
    for (int i = 0; i < n; ++i) {
      if (xs[i] < 3000 || xs[i] > 5000 + d || ys[i] < 3000 || ys[i] > 5000 + d) continue;
      EXPECT_LE(std::abs(ys[i] - xs[i]), d - 41) << xs[i] << "," << ys[i];
    }
  }
  set_diagonal(false);
  EXPECT_FALSE(route(a, b, window));
}

TEST_F(diagonal_search_test, APathThroughTheChannelIsDrawnWithDiagonalSegmentsClearOfTheWalls) {
  const int32_t d = kChannel;
  diagonal_channel();
  term_typ* a = pad_at(1500, 1500);
  term_typ* b = pad_at(6500, 6500);
  set_diagonal(true);
  wire_typ* run = builder->connection(net, a, b);
  ASSERT_TRUE(route(a, b, {0, 0, 8000, 8000}));
  bool failed = false;
  wire_typ* drawn = draw_maze_path(run, false, true, true, false, &failed);
  ASSERT_FALSE(failed);
  ASSERT_NE(drawn, nullptr);
  bool diagonal = false;
  for (const wire_typ* w = drawn; w; w = w->run_link)
    for (const shape_typ* s = w->shape; s; s = s->next) {
      if (s->dir() >= DIR_NE && s->dir() <= DIR_NW) diagonal = true;
      // Inside the channel both ends keep the wire's copper clear of the
      // walls' copper by the clearance.
      for (const auto& [x, y] : {std::pair<int32_t, int32_t>{s->xpt, s->ypt}, {s->xsize, s->ysize}}) {
        if (x < 3100 || x > 5000 || y < 3100 || y > 5000) continue;
        EXPECT_LE(std::abs(y - x), d - 41) << x << "," << y;
      }
    }
  EXPECT_TRUE(diagonal);
}

TEST_F(diagonal_search_test, ARoundPadMetAsAnOctagonKeepsTheSearchOutOfItsClearance) {
  layer_one_diagonal();
  // A round via of another net, 600 across, right on the diagonal between
  // the two pads.
  padstack_typ* round = builder->through_pad("R", 300);
  for (shape_typ* s = round->shapes; s; s = s->next) s->setShapeKind(CIRCLE), s->diameter = 600;
  term_typ* v = builder->via(builder->net("N2"), 2000, 2000, round);
  for (shape_typ* s = v->shape; s; s = s->next) {
    s->setShapeKind(CIRCLE);
    s->diameter = 600;
    zone_add_shape(s);
    zoned.push_back(s);
  }
  term_typ* a = pad_at(1000, 1000);
  term_typ* b = pad_at(3000, 3000);
  ASSERT_TRUE(route(a, b, {0, 0, 4000, 4000}));
  // No point of the chain's probes comes within the pad's radius plus the
  // clearance and half width of the wire (10 + 9).
  const double keep = 300 + 19;
  for (shape_typ* s = maze.target_probe; is_probe(s); s = static_cast<probe_typ*>(s)->psource) {
    const auto* p = static_cast<probe_typ*>(s);
    int32_t xs[4], ys[4];
    const int n = probe_vertices(p, xs, ys);
    for (int32_t y = std::max(p->ylo, 1500); y <= std::min(p->yhi, 2500); y += 5)
      for (int32_t x = std::max(p->xlo, 1500); x <= std::min(p->xhi, 2500); x += 5)
        if (point_in_outline(xs, ys, n, x, y)) {
          ASSERT_GE(std::hypot(x - 2000.0, y - 2000.0), keep) << x << "," << y;
        }
  }
}

TEST_F(diagonal_search_test, ATrapezoidObstacleIsMetByItsSlantedFace) {
  layer_one_diagonal();
  // A keepout trapezoid from x = 1800 to 2200 whose top rises at 45
  // degrees from (1800, 2300) to (2200, 2700), its bottom at y = 1500.
  shape_typ* t = new_shape();
  t->setShapeKind(TRAPEZOID);
  t->setObjKind(OBJ_KEEPOUT);
  t->setDir(DIR_N);
  t->setLayers(1, 1);
  encode_trapezoid(t, {1800, 1500}, {1800, 2300}, {2200, 1500}, {2200, 2700}, true);
  zone_add_shape(t);
  keepouts.push_back(t);
  term_typ* a = pad_at(2000, 1000);
  term_typ* b = pad_at(2000, 3200);
  ASSERT_TRUE(route(a, b, {0, 0, 4000, 4000}));
  // No chain probe reaches into the trapezoid grown by the halo (19).
  auto inside = [](int32_t x, int32_t y) {
    return x >= 1800 - 19 && x <= 2200 + 19 && y >= 1500 - 19 && y - x <= 500 + 27;
  };
  for (shape_typ* s = maze.target_probe; is_probe(s); s = static_cast<probe_typ*>(s)->psource) {
    const auto* p = static_cast<probe_typ*>(s);
    int32_t xs[4], ys[4];
    const int n = probe_vertices(p, xs, ys);
    for (int32_t y = std::max(p->ylo, 1400); y <= std::min(p->yhi, 2800); y += 5)
      for (int32_t x = std::max(p->xlo, 1700); x <= std::min(p->xhi, 2300); x += 5)
        if (point_in_outline(xs, ys, n, x, y)) {
          ASSERT_FALSE(inside(x, y)) << x << "," << y;
        }
  }
}

TEST_F(diagonal_search_test, ADiagonalWireAcrossTheWindowIsJumpedOnlyWhenCrossingsAreAllowed) {
  layer_one_diagonal();
  // A wall along y = x - 1000 from one side of the window to the other.
  diagonal_wall(500, -500, 5500, 4500);
  term_typ* a = pad_at(3000, 1000);
  term_typ* b = pad_at(1000, 3000);
  const box_typ window{0, 0, 4000, 4000};
  EXPECT_FALSE(route(a, b, window));
  route_costs.crossing = 20;
  ASSERT_TRUE(route(a, b, window));
  bool jumped = false;
  for (shape_typ* s = maze.target_probe; is_probe(s); s = static_cast<probe_typ*>(s)->psource) {
    const auto* p = static_cast<probe_typ*>(s);
    if ((p->sflags & probe_side::kJump) && p->jumped == zoned.front()) jumped = true;
  }
  EXPECT_TRUE(jumped);
}

TEST_F(diagonal_search_test, AChildCoveredByAProbeOfItsOwnParentDiesAndACoveredProbeGivesWay) {
  route_costs.cost_limit = 2047;
  probe_typ* parent = make_probe(RECT, DIR_N, 0, 0, 100, 100);
  maze.old_probe = parent;
  probe_typ* big = make_probe(TZOID, DIR_N, 0, 200, 100, 600, probe_flags::TPLeadP45);
  probe_typ* small = make_probe(RECT, DIR_N, 40, 250, 60, 300);
  big->psource = small->psource = parent;
  big->cost = small->cost = 10;
  wave_item it;
  // A new probe inside an existing one of the same parent dies.
  maze.child_head = small, small->next = nullptr;
  it.object = big;
  rtrsk_diag_probe(&it);
  EXPECT_TRUE(small->dead());
  // An existing probe inside a new one of the same parent dies unless kept.
  small->cost = 10;
  maze.child_head = big, big->next = nullptr;
  it.object = small;
  rtrsk_diag_probe(&it);
  EXPECT_TRUE(small->dead());
  EXPECT_FALSE(big->dead());
  maze.child_head = nullptr;
  maze.old_probe = nullptr;
}

}  // namespace
