// Vias inside whole searches: a connection between pads on different layers
// changes layer through a via of the via list, placed on the via grid.
#include <gtest/gtest.h>

#include <string>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/direction.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "maze_route_fixture.h"
#include "rules/via_grid.h"
#include "route/fanout/via_launch.h"
#include "route/fanout/via_table.h"
#include "database/routing/wire_grid.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "support/design_builder.h"

namespace {

class via_search_test : public maze_route_test {
 protected:
  // The via table and the grids are global, so they are cleared on both sides of a test. The base
  // fixture is set up first and torn down last.
  void SetUp() override {
    maze_route_test::SetUp();
    reset_via_table();
    reset_grids();
  }
  void TearDown() override {
    reset_via_table();
    reset_grids();
    // The via limit test sets via_limit to 0. Left in place, it would keep later searches from
    // changing layer.
    via_expansion = via_expansion_settings{};
    maze_route_test::TearDown();
  }
  // Makes one via spanning all maze layers. The layer range is written to both the padstack and
  // the via definition, and both must be set before set_via_usage runs. The padstack is returned
  // because the probes of a path refer to it, not to the definition.
  padstack_typ* through_via() {
    padstack_typ* p = builder->padstack("V", 20, {{1, kMazeLayers}});
    p->zlo = 1, p->zhi = kMazeLayers, p->xlo = p->ylo = -20, p->xhi = p->yhi = 20, p->size = 40;
    p->usable_as_via = true;
    term_typ* v = get_via("V");
    v->zlo = 1, v->zhi = kMazeLayers;
    // As each connection attempt does.
    set_via_usage(via_usage_kind::kRouting, nullptr);
    return p;
  }
  // A pad of the net on one layer.
  term_typ* pad_on(int layer, int32_t x, int32_t y) {
    // The counter gives each call its own padstack, image and component names, so two pads in one
    // test never share a definition.
    const std::string n = std::to_string(++layer_pads);
    padstack_typ* pad = builder->padstack(("L" + n).c_str(), 50, {{layer, layer}});
    image_typ* img = builder->image(("LI" + n).c_str());
    builder->image_pin(img, "1", 0, 0, pad);
    term_typ* t = builder->connect(net, builder->component(("LU" + n).c_str(), img, x, y), "1");
    for (shape_typ* s = t->shape; s; s = s->next) zone_add_shape(s);
    pad_terms.push_back(t);
    return t;
  }
  // The via probes of the found path.
  static int via_probes(const probe_typ* p, const padstack_typ* via, int32_t grid) {
    int n = 0;
    // Walks from the target probe back through the parents. A probe without a direction is a via;
    // the others are wire runs. Its lower corner must be a multiple of the grid, for example 12250
    // on a grid of 250.
    for (; p; p = p->parentProbe())
      if (p->dir() == DIR_NONE) {
        ++n;
        EXPECT_EQ(p->aux_ref, via);
        EXPECT_EQ(p->xlo % grid, 0) << p->xlo;
        EXPECT_EQ(p->ylo % grid, 0) << p->ylo;
      }
    return n;
  }
  int layer_pads = 0;
};

TEST_F(via_search_test, ALayerChangeGoesThroughAViaOnTheViaGrid) {
  padstack_typ* via = through_via();
  set_via_grid(250, nullptr, grid_axis::kBoth, 0);
  term_typ* a = pad_on(1, 10000, 10000);
  term_typ* b = pad_on(2, 16000, 13000);
  ASSERT_TRUE(route(a, b, {5000, 5000, 20000, 20000}));
  ASSERT_NE(maze.target_probe, nullptr);
  EXPECT_EQ(via_probes(maze.target_probe, via, 250), 1);
}

// Same pads and search box as the test above, but through_via() is not called, so the missing via
// is what makes the route fail.
TEST_F(via_search_test, NoViaNoLayerChange) {
  term_typ* a = pad_on(1, 10000, 10000);
  term_typ* b = pad_on(2, 16000, 13000);
  EXPECT_FALSE(route(a, b, {5000, 5000, 20000, 20000}));
}

TEST_F(via_search_test, TheViaLimitStopsTheLayerChange) {
  through_via();
  // Set after through_via(), so a usable via exists and only the limit can stop the route.
  via_expansion.via_limit = 0;
  term_typ* a = pad_on(1, 10000, 10000);
  term_typ* b = pad_on(2, 16000, 13000);
  EXPECT_FALSE(route(a, b, {5000, 5000, 20000, 20000}));
}

// Without a via grid the aim (430, 570) is returned unchanged. On a grid of 100 each coordinate
// goes to its nearest line, 430 to 400 and 570 to 600. The last box spans 410 to 490, which holds
// no multiple of 100, so the search fails although the aim is inside it.
TEST_F(via_search_test, AViaSiteIsTheLegalPointNearestTheAim) {
  through_via();
  term_typ* v = first_via_definition();
  int32_t x = 0, y = 0;
  ASSERT_TRUE(find_via_site(nullptr, 0, 0, 1000, 1000, 430, 570, &x, &y, v));
  EXPECT_EQ(x, 430) << "a via can stand at the point itself";
  EXPECT_EQ(y, 570);
  set_via_grid(100, nullptr, grid_axis::kBoth, 0);
  ASSERT_TRUE(find_via_site(nullptr, 0, 0, 1000, 1000, 430, 570, &x, &y, v));
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 600);
  EXPECT_FALSE(find_via_site(nullptr, 410, 410, 490, 490, 430, 470, &x, &y, v)) << "no grid point in the box";
}

}  // namespace
