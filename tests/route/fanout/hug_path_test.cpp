// Hug paths on a small board: a straight shot, the way round a pad of
// another net on the side asked for or the shorter side, the dog-leg
// fallback, and octagons snapped out onto the wire grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/octilinear.h"
#include "geometry/shape.h"
#include "route/fanout/hug_path.h"
#include "rules/compiled_rules.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// Database units are tenths of a mil; the wire grid is 10 mil.  A runs
// from A1 to A2 across B's pad, which stands 2 mil above A's line, so the
// way below it is the shorter; C runs from C1 to C2 with nothing between.
constexpr const char* kHugBoard = R"((pcb hug.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 2000 2000))
    (via via20)
    (rule (width 8) (clearance 8))
    (grid wire 10)
  )
  (placement
    (component PAD (place A1 200 500 front 0) (place A2 900 500 front 0) (place B1 550 520 front 0)
                   (place B2 550 900 front 0) (place C1 200 1500 front 0) (place C2 900 1500 front 0))
  )
  (library
    (image PAD (pin square 1 0 0))
    (padstack square (shape (rect TOP -20 -20 20 20)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net A (pins A1-1 A2-1)) (net B (pins B1-1 B2-1)) (net C (pins C1-1 C2-1))
  )
  (wiring)
))";

term_typ* pin_at(const char* net, int32_t x) {
  net_typ* n = find_net(net);
  for (term_typ* t = n ? n->first_term : nullptr; t; t = t->pterm)
    if (t->isPinOrSmd() && t->x == x) return t;
  return nullptr;
}

class hug_fixture : public testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    dir = load_design_text(kHugBoard, "kv_hug_");
    cache_rule_info();
  }
  void TearDown() override {
    fresh.reset();
    if (!dir.empty()) std::filesystem::remove_all(dir);
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }
  // The connection of the net on TOP at 8 mil.
  wire_typ* connection(const char* net) {
    wire_typ* w = find_net(net)->first_wire;
    w->layer = 1;
    w->width = 80;
    return w;
  }
  std::unique_ptr<design_builder> fresh;
  std::filesystem::path dir;
};

struct chain_summary {
  int segments = 0;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, ylo = 0, yhi = 0;
  bool clean = true;
};

chain_summary summarise(shape_typ* chain, const net_typ* own) {
  chain_summary c;
  c.x0 = chain->xpt, c.y0 = chain->ypt, c.ylo = c.yhi = chain->ypt;
  for (shape_typ* s = chain; s; s = s->next) {
    ++c.segments;
    c.x1 = s->xsize, c.y1 = s->ysize;
    c.ylo = std::min({c.ylo, s->ypt, s->ysize}), c.yhi = std::max({c.yhi, s->ypt, s->ysize});
    std::vector<shape_typ*> met;
    collect_conflicting_shapes(s, &met);
    for (const shape_typ* m : met)
      if (m->objKind() == OBJ_TERM && m->term()->net() != own) c.clean = false;
  }
  return c;
}

TEST_F(hug_fixture, AStraightShotIsOnePathFromCentreToCentre) {
  wire_typ* w = connection("C");
  term_typ* from = pin_at("C", 2000);
  term_typ* to = pin_at("C", 9000);
  ASSERT_TRUE(from && to);
  shape_typ* chain = hug_route(w, from->shape, to->shape, nullptr, 0, nullptr);
  ASSERT_TRUE(chain);
  const chain_summary c = summarise(chain, w->net());
  EXPECT_EQ(c.segments, 1);
  EXPECT_EQ(c.x0, 2000);
  EXPECT_EQ(c.y0, 15000);
  EXPECT_EQ(c.x1, 9000);
  EXPECT_EQ(c.y1, 15000);
  delete_shape_chain(chain, false);
}

TEST_F(hug_fixture, AnotherNetsPadIsPassedOnTheSideAskedForElseTheShorter) {
  // B1's pad spans y 5000 to 5400; A's line is y 5000.
  const struct {
    const char* what;
    int flags;
    bool below;
  } rows[] = {
      {"no side asked: the shorter way, below", 0, true},
      {"side 2 first: above, though longer", hug_flag::kSide2First, false},
      {"side 1 first: below", hug_flag::kSide1First, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    wire_typ* w = connection("A");
    term_typ* from = pin_at("A", 2000);
    term_typ* to = pin_at("A", 9000);
    ASSERT_TRUE(from && to);
    // A window wide enough for either way round.
    const box_typ window(1800, 4000, 9200, 6000);
    shape_typ* chain = hug_route(w, from->shape, to->shape, &window, r.flags, nullptr);
    ASSERT_TRUE(chain);
    const chain_summary c = summarise(chain, w->net());
    EXPECT_TRUE(c.clean);
    EXPECT_GT(c.segments, 1);
    EXPECT_EQ(c.x0, 2000);
    EXPECT_EQ(c.y0, 5000);
    EXPECT_EQ(c.x1, 9000);
    EXPECT_EQ(c.y1, 5000);
    // At the clearance and half the width from the pad: below 5200 - 200
    // - 80 - 40, or above 5200 + 200 + 80 + 40.
    if (r.below) {
      EXPECT_LE(c.ylo, 4880);
      EXPECT_EQ(c.yhi, 5000);
    } else {
      EXPECT_GE(c.yhi, 5520);
      EXPECT_EQ(c.ylo, 5000);
    }
    delete_shape_chain(chain, false);
  }
}

TEST_F(hug_fixture, TheFallbackIsADogLegToTheTargetsCentre) {
  wire_typ* w = connection("B");
  term_typ* from = pin_at("A", 2000);
  ASSERT_TRUE(from);
  // From A1 (2000, 5000) towards B2 (5500, 9000): vertical first, as the
  // larger offset is in y.
  term_typ* b2 = nullptr;
  for (term_typ* t = find_net("B")->first_term; t; t = t->pterm)
    if (t->isPinOrSmd() && t->y == 9000) b2 = t;
  ASSERT_TRUE(b2);
  shape_typ* chain = hug_fallback_path(w, from->shape, b2->shape);
  ASSERT_TRUE(chain);
  ASSERT_TRUE(chain->next);
  EXPECT_EQ(chain->xpt, 2000);
  EXPECT_EQ(chain->ypt, 5000);
  EXPECT_EQ(chain->xsize, 2000);
  EXPECT_EQ(chain->ysize, 9000);
  EXPECT_EQ(chain->next->xsize, 5500);
  EXPECT_EQ(chain->next->ysize, 9000);
  EXPECT_FALSE(chain->next->next);
  delete_shape_chain(chain, false);
}

TEST_F(hug_fixture, SnappedOctagonsLieOnTheWireGridOutsideTheMargin) {
  const box_typ box(1013, 2027, 1587, 2391);
  octagon_corners raw;
  octagon_around_box(&raw, box, 57);
  octagon_corners o = raw;
  snap_octagon_to_grid(&o, 1, 80, true, true);
  // Edges on the 100-unit grid, each at or beyond the margin.
  EXPECT_EQ(o.x[0], 900);
  EXPECT_EQ(o.x[1], 900);
  EXPECT_EQ(o.x[4], 1700);
  EXPECT_EQ(o.y[2], 2500);
  EXPECT_EQ(o.y[6], 1900);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(o.x[i] % 100, 0);
    EXPECT_EQ(o.y[i] % 100, 0);
  }
  // The chamfers are 45 degrees again.
  const int chamfers[4][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 0}};
  for (const auto& c : chamfers)
    EXPECT_EQ(std::abs(o.x[c[0]] - o.x[c[1]]), std::abs(o.y[c[0]] - o.y[c[1]])) << c[0];
  // Without the snap the corners stay where the margin put them.
  octagon_corners plain = raw;
  snap_octagon_to_grid(&plain, 1, 80, false, true);
  EXPECT_EQ(plain.x[0], raw.x[0]);
  EXPECT_EQ(plain.y[2], raw.y[2]);
}

}  // namespace
