// Length rules of global routes: a route longer than its maximum is told
// apart from one just within it, and a route shorter than its minimum is
// lengthened by detours that keep the path whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "database/net.h"
#include "database/wire.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "route/global/groute_stages.h"
#include "route/global/length_detours.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// 3000 x 2000 mil, 200 mil tiles. Each two-pin net runs 1000 mil (five
// tiles) along a row; FIT may be one tile shorter than its route, OVER not
// quite, SHORT must be 600 mil longer and NEAR 390 mil; FROMTO's rule is its from-to's,
// not its net's. The two three-pin nets run five
// tiles and then one more across a tile edge to a pin only 60 mil away.
const std::string kBoard = two_layer_board_head({.name = "glength.dsn", .width = 3000, .height = 2000,
    .via = "via20", .clearance = 10, .directions = true}) +
R"(  )
  (placement
    (component PAD (place A1 500 300 front 0) (place B1 1500 300 front 0)
      (place A2 500 900 front 0) (place B2 1500 900 front 0)
      (place A3 500 1500 front 0) (place B3 1500 1500 front 0)
      (place A4 570 1700 front 0) (place B4 1570 1700 front 0) (place C4 1630 1700 front 0)
      (place A5 570 1900 front 0) (place B5 1570 1900 front 0) (place C5 1630 1900 front 0)
      (place A6 500 100 front 0) (place B6 1500 100 front 0)
      (place A7 500 1100 front 0) (place B7 1500 1100 front 0))
  )
  (library
    (image PAD (pin sq 1 0 0))
    (padstack sq (shape (rect TOP -10 -10 10 10)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net FIT (pins A1-1 B1-1) (circuit (length 800)))
    (net OVER (pins A2-1 B2-1) (circuit (length 799)))
    (net SHORT (pins A3-1 B3-1) (circuit (length 5000 1600)))
    (net ROWOVER (pins A4-1 B4-1 C4-1) (circuit (length 999)))
    (net ROWFIT (pins A5-1 B5-1 C5-1) (circuit (length 1000)))
    (net FROMTO (pins A6-1 B6-1) (fromto A6-1 B6-1 (circuit (length 799))))
    (net NEAR (pins A7-1 B7-1) (circuit (length 5000 1390)))
  )
))";

class length_detours_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    fs::remove_all(load_design_text(kBoard, "kv_glength_", "MIL"));
    gtile_grid_delete();
    groute = groute_state{};
    grun = groute_run_state{};
    groute.user_tile_size = 2000;
    output_capture quiet;
    ASSERT_TRUE(groute_init());
    build_region_rules();
    gsearch_alloc_fronts();
    groute_set_congestion_thresholds();
    groute_set_low_capacity_limits(0);
  }
  void TearDown() override {
    clear_region_rules();
    gsearch_free_fronts();
    release_groute_pass_data();
    reset_global_router();
  }
  std::map<std::string, gwire_typ*> gwires() {
    std::map<std::string, gwire_typ*> m;
    for (gnet_typ* g = groute.gnets; g; g = g->next)
      if (g->net && g->gwires) m[g->net->name] = g->gwires;
    return m;
  }
  std::unique_ptr<design_builder> fresh;
};

TEST_F(length_detours_fixture, ARouteOverItsMaximumByMoreThanATileIsTooLong) {
  grun.pass_count = 1;
  {
    output_capture quiet;
    ASSERT_TRUE(groute_run_passes(0));
  }
  std::map<std::string, gwire_typ*> w = gwires();
  ASSERT_TRUE(w.count("FIT") && w.count("OVER"));
  ASSERT_EQ(gwire_route_length(w["FIT"], true), 10000) << "five tiles of 200 mil";
  ASSERT_EQ(gwire_route_length(w["OVER"], true), 10000);
  EXPECT_EQ(length_rule_detours(w["FIT"], false, false, false), 0);
  EXPECT_EQ(length_rule_detours(w["OVER"], false, false, false), 1) << "measured without delay weights";
  EXPECT_EQ(length_rule_detours(w["OVER"], false, true, false), 0) << "the maximum is not asked";
}

TEST_F(length_detours_fixture, AShortRouteTakesADetourAndStaysWhole) {
  grun.pass_count = 1;
  {
    output_capture quiet;
    ASSERT_TRUE(groute_run_passes(0));
  }
  gwire_typ* w = gwires()["SHORT"];
  ASSERT_NE(w, nullptr);
  // Shortfall 600 mil: half of it is one and a half tiles, so one detour
  // one tile deep, adding two tiles.
  EXPECT_EQ(gwire_route_length(w, true), 14000);
  int vias = 0;
  for (const gwire_shape_typ* s = w->shapes; s; s = s->next) {
    EXPECT_NE(s->begin_cell, s->end_cell) << "no segment stays in its cell";
    if (s->next) {
      EXPECT_EQ(s->end_cell, s->next->begin_cell) << "segments meet";
    }
    const int d = gshape_direction(s);
    if (d == 5 || d == 6) {
      ++vias;
      if (s->next) EXPECT_FALSE(gshape_direction(s->next) == opposite_direction(d) && s->next->end_cell == s->begin_cell)
          << "no via pair returns to its own layer";
    }
  }
  EXPECT_GE(vias, 4) << "the detour leaves the layer and comes back twice";
  // A shortfall of less than two tiles takes no detour.
  ASSERT_NE(gwires()["NEAR"], nullptr);
  EXPECT_EQ(gwire_route_length(gwires()["NEAR"], true), 10000);
  // Already long enough: a second call changes nothing.
  EXPECT_EQ(length_rule_detours(w, false, false, false), 0);
  EXPECT_EQ(gwire_route_length(w, true), 14000);
}

// A net's length rule holds for all its routes together: the route to a
// pin 60 mil away across a tile edge still takes a tile. A connection is
// checked against its own from-to's rule only, a net against its net's.
TEST_F(length_detours_fixture, ANetsMaximumIsMeasuredOverAllItsRoutesAndAFromTosOverItsOwn) {
  grun.pass_count = 1;
  {
    output_capture quiet;
    ASSERT_TRUE(groute_run_passes(0));
  }
  const struct {
    const char* net;
    int64_t length;
    int net_verdict, connection_verdict;
  } rows[] = {
      {"ROWOVER", 12000, 1, 0},
      {"ROWFIT", 12000, 0, 0},
      {"FROMTO", 10000, 0, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.net);
    gwire_typ* first = gwires()[r.net];
    ASSERT_NE(first, nullptr);
    int64_t total = 0;
    for (gwire_typ* w = first; w; w = w->next) total += gwire_route_length(w, true);
    ASSERT_EQ(total, r.length);
    EXPECT_EQ(length_rule_detours(first, false, false, false), r.net_verdict);
    for (gwire_typ* w = first; w; w = w->next) EXPECT_EQ(length_rule_detours(w, false, false, true), r.connection_verdict);
    EXPECT_EQ(length_rule_detours(first, false, true, false), 0) << "the maximum is not asked";
  }
}

}  // namespace
