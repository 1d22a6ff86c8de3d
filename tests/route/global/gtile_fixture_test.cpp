// The global router's initialisation on a small board whose figures were
// worked out by hand: 1000 x 1000 mil, two layers (TOP horizontal, BOTTOM
// vertical), wires 10 mil wide with 10 mil clearance (a base pitch of 200
// database units at 10 units per mil), a 20 mil via and 200 mil tiles.
// Pad A (40 mil square, on TOP) sits in the middle of tile (2, 2); pad B
// sits in tile (4, 4) inside a ring of bars on both layers 5 mil away.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "reports/route_reports.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "runtime/links.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

const std::string kBoard = two_layer_board_head({.name = "gtiles.dsn", .width = 1000, .height = 1000, .via = "via20",
    .clearance = 10, .directions = true}) +
R"(  )
  (placement
    (component PAD (place A 300 300 front 0) (place B 700 700 front 0))
    (component RING (place R 700 700 front 0))
  )
  (library
    (image PAD (pin sq 1 0 0))
    (image RING (pin barv 1 -32.5 0) (pin barv 2 32.5 0) (pin barh 3 0 -32.5) (pin barh 4 0 32.5))
    (padstack sq (shape (rect TOP -20 -20 20 20)) (attach off))
    (padstack barv (shape (rect TOP -7.5 -40 7.5 40)) (shape (rect BOTTOM -7.5 -40 7.5 40)) (attach off))
    (padstack barh (shape (rect TOP -40 -7.5 40 7.5)) (shape (rect BOTTOM -40 -7.5 40 7.5)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net N1 (pins A-1 B-1))
  )
))";

class gtile_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    fs::remove_all(load_design_text(kBoard, "kv_gtiles_", "MIL"));
    gtile_grid_delete();
    groute = groute_state{};
    groute.user_tile_size = 2000;
    output_capture quiet;
    ASSERT_TRUE(groute_init());
  }
  void TearDown() override {
    release_groute_pass_data();
    reset_global_router();
  }
  std::unique_ptr<design_builder> fresh;
};

struct tile_case {
  int c, r, z;
  int cap_h, cap_v, band_hy, band_ly, band_hx, band_lx, via_cap;
};

TEST_F(gtile_fixture, TileCapacitiesMatchTheFiguresWorkedOutByHand) {
  EXPECT_EQ(groute.tile_size, 2000);
  EXPECT_EQ(gtile_grid.cols, 6);
  EXPECT_EQ(gtile_grid.rows, 6);
  const glayer_info& top = glayer.info[1];
  EXPECT_EQ(top.base_wire_pitch, 200);
  EXPECT_EQ(top.wire_pitch, 100);
  EXPECT_EQ(top.via_width, 200);
  EXPECT_EQ(top.base_via_pitch_x, 300);
  // Empty tiles: 2000 units hold 10 tracks (1000) both ways and in every
  // band, and 6 vias each way; a horizontal tile counts half its columns
  // (300 + 600), a vertical tile half its rows.  Along the low-x board edge
  // half a clearance is lost (1950 units: 9 tracks).  Pad A's 400 units
  // widened by half a clearance each side leave 750 units on either side
  // (3 tracks each: 600, 2 vias each: 400); it reaches no band.
  const tile_case cases[] = {
      {2, 3, 1, 1000, 1000, 1000, 1000, 1000, 1000, 900},
      {2, 3, 2, 1000, 1000, 1000, 1000, 1000, 1000, 900},
      {1, 3, 2, 1000, 900, 900, 900, 1000, 1000, 900},
      {2, 2, 1, 600, 600, 1000, 1000, 1000, 1000, 600},
      {2, 2, 2, 1000, 1000, 1000, 1000, 1000, 1000, 900},
  };
  for (const tile_case& k : cases) {
    SCOPED_TRACE(testing::Message() << "tile " << k.c << "," << k.r << " layer " << k.z);
    const gtile_typ* t = gtile_grid.at(k.c, k.r, k.z);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cap_h, k.cap_h);
    EXPECT_EQ(t->cap_v, k.cap_v);
    EXPECT_EQ(t->band_hy, k.band_hy);
    EXPECT_EQ(t->band_ly, k.band_ly);
    EXPECT_EQ(t->band_hx, k.band_hx);
    EXPECT_EQ(t->band_lx, k.band_lx);
    EXPECT_EQ(t->via_cap, k.via_cap);
  }
  EXPECT_EQ(gtile_grid.at(2, 2, 1)->dir_word & gtile_dir::kPreferMask, gtile_dir::kPreferH);
  EXPECT_EQ(gtile_grid.at(2, 2, 2)->dir_word & gtile_dir::kPreferMask, gtile_dir::kPreferV);
  EXPECT_TRUE(gtile_grid.at(2, 2, 1)->flags_a & gtile_flags::kOpenWiring);
}

// The gpin shape of the named component's pin.
const gpin_shape_typ* pin_shape(const char* component) {
  for (gnet_typ* g = groute.gnets; g; g = g->next)
    for (gterm_typ* t = g->gterms; t; t = t->next)
      for (gpin_typ* p = t->gpins; p; p = p->next)
        for (gpin_shape_typ* s = p->shapes; s; s = s->next) {
          const term_typ* term = gpin_shape_term(s);
          if (term && term->component() && std::strcmp(term->component()->name(), component) == 0) return s;
        }
  return nullptr;
}

TEST_F(gtile_fixture, PinAccessOfAnOpenPadAndOfAPadRingedByBars) {
  ASSERT_NE(groute.gnets, nullptr);
  EXPECT_EQ(groute.gnets->next, nullptr);
  const gpin_shape_typ* a = pin_shape("A");
  const gpin_shape_typ* b = pin_shape("B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // A leaves every way in the plane and up through a via (the via fits
  // anywhere in the tile); there is no layer below.
  EXPECT_EQ(a->flags & gpin_bits::kCodeMask, 0x20u);
  EXPECT_EQ(a->flags & gpin_bits::kExitMask, 0x15f000u);
  EXPECT_EQ(a->flags & gpin_bits::kBandMask, 0u);
  // B is shut in: blocked, and keeps only its planar code bits.
  EXPECT_EQ(b->flags & gpin_bits::kCodeMask, 0x0fu);
  EXPECT_EQ(b->flags & gpin_bits::kExitMask, 0u);
  ASSERT_EQ(count_links(groute.blocked_pins), 1);
  EXPECT_EQ(static_cast<term_typ*>(groute.blocked_pins->item), gpin_shape_term(b));
}

TEST_F(gtile_fixture, TheBlockedPinsReportListsThePinShutIn) {
  scratch_output_directory dir;
  const std::string file = dir.path() + "/blocked.rpt";
  {
    output_capture quiet;
    report_gr_blk_pin(file.c_str());
  }
  const std::string text = dir.file("blocked.rpt");
  EXPECT_NE(text.find("== Groute Blocked Pins Information"), std::string::npos) << text;
  EXPECT_NE(text.find(" Component= B \tTerminal= "), std::string::npos) << text;
  EXPECT_NE(text.find("\tx= 700.000 \ty= 700.000 \tLayer= TOP \n"), std::string::npos) << text;
  EXPECT_EQ(text.find(" Component= A "), std::string::npos) << text;
}

TEST(global_layer_sizes, ALayersMaximumSegmentLimitsItsRunsInWholeTilesPlusOne) {
  // TOP's own rule asks for runs of at most 500 mil (5000 units): two whole
  // 2000-unit tiles and the one begun; BOTTOM has no limit.
  std::string board = kBoard;
  const std::string top = "(layer TOP (type signal) (direction horizontal))";
  board.replace(board.find(top), top.size(),
                "(layer TOP (type signal) (direction horizontal) (rule (max_stagger 500)))");
  design_builder fresh(0);
  fs::remove_all(load_design_text(board.c_str(), "kv_gtiles_", "MIL"));
  gtile_grid_delete();
  groute = groute_state{};
  groute.user_tile_size = 2000;
  {
    output_capture quiet;
    ASSERT_TRUE(groute_init());
  }
  EXPECT_EQ(groute.tile_size, 2000);
  EXPECT_EQ(glayer.info[1].max_segment_tiles, 3);
  EXPECT_EQ(glayer.info[2].max_segment_tiles, 0);
  release_groute_pass_data();
  reset_global_router();
}

class tile_size_test : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    fs::remove_all(load_design_text(kBoard, "kv_gtiles_", "MIL"));
    saved_zone = zone_size;
    gtile_grid_delete();
    groute = groute_state{};
  }
  void TearDown() override {
    zone_size = saved_zone;
    for (int z = 1; z <= 2; ++z) layer_route(z).limit_way = -1;
    gtile_grid_delete();
    groute = groute_state{};
  }
  std::unique_ptr<design_builder> fresh;
  int32_t saved_zone = 0;
};

TEST_F(tile_size_test, TheTileIsOneToThreeZonesByHowManyPitchesAZoneHolds) {
  // The board's pitch is 200 units (10 mil wires, 10 mil clearance).
  struct c {
    int32_t zone, limit, user;
    double scale;
    int32_t size;
  };
  const c cases[] = {
      {800, -1, -1, 0, 2400},    // 4 pitches a zone: three zones
      {1800, -1, -1, 0, 3600},   // 9 pitches: two zones
      {4000, -1, -1, 0, 4000},   // 20 pitches: one zone
      {800, 1200, -1, 0, 800},   // a way limit of 1.5 zones: down to one zone, not below
      {800, 2000, -1, 0, 1600},  // a way limit between two and three zones
      {800, -1, 5000, 0, 5000},  // the user's size wins
      {800, -1, -1, 1.5, 3600},  // scaled
  };
  for (const c& k : cases) {
    groute = groute_state{};
    zone_size = k.zone;
    for (int z = 1; z <= 2; ++z) layer_route(z).limit_way = k.limit;
    groute.user_tile_size = k.user;
    groute.tile_scale = k.scale;
    EXPECT_EQ(groute_choose_tile_size(), k.size) << k.zone << " " << k.limit;
    EXPECT_EQ(groute.tile_half, k.size / 2);
  }
}

TEST_F(tile_size_test, ASecondChoiceWithTheSameUserSizeKeepsTheGrid) {
  zone_size = 800;
  groute.user_tile_size = 3000;
  ASSERT_EQ(groute_choose_tile_size(), 3000);
  gtile_grid.cols = gtile_grid.rows = gtile_grid.layers = 1;
  gtile_grid.cells.assign(1, new gtile_typ{});
  EXPECT_EQ(groute_choose_tile_size(), 3000);
  EXPECT_TRUE(gtile_grid.exists());
  groute.user_tile_size = 4000;
  EXPECT_EQ(groute_choose_tile_size(), 4000);
  EXPECT_FALSE(gtile_grid.exists());
}

}  // namespace
