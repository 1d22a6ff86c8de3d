// Punching obstacles into a plane, checked against the raster and the
// adjacency oracles.
#include <algorithm>
#include <random>

#include "database/zones/zone.h"

#include "geometry/shape.h"
#include "geometry/tiling/space_layer_facts.h"
#include "geometry/tiling/space_tile.h"
#include "support/capture.h"
#include "tiling_fixture.h"

namespace {

struct property_case {
  const char* name;
  bool octagonal;
  bool diagonals;
  int obstacles;
};

class TilingProperty : public TilingTest, public ::testing::WithParamInterface<property_case> {};

// Random rectangles and 45-degree paths with random clearances are punched
// into a box; afterwards the check reports nothing, every link is where the
// adjacency test says and mutual, and the tiles cover exactly the grid
// points of the box outside the bloated obstacles.
TEST_P(TilingProperty, RandomPunchesKeepThePlaneExact) {
  const property_case& pc = GetParam();
  constexpr int32_t kX0 = 1000, kY0 = 2000, kW = 160;
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed * 7919u + (pc.octagonal ? 1u : 0u));
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int layer = 1 + static_cast<int>(seed % 3);
    std::vector<std::pair<shape_typ*, int32_t>> made;
    for (int i = 0; i < pc.obstacles; ++i) {
      int32_t x = kX0 + uni(-10, kW), y = kY0 + uni(-10, kW);
      shape_typ* s;
      if (pc.diagonals && uni(0, 2) == 0) {
        int32_t len = uni(3, 40), dx = uni(0, 1) ? len : -len, dy = uni(0, 1) ? len : -len;
        s = path(OBJ_WIRE, x, y, x + dx, y + dy, uni(0, 8), layer);
      } else {
        s = rect(OBJ_KEEPOUT, x, y, x + uni(0, 30), y + uni(0, 30), layer);
      }
      made.push_back({s, uni(0, 6)});
    }
    // One clearance per shape, through the shape's own rule of the test.
    static std::vector<std::pair<shape_typ*, int32_t>>* table = nullptr;
    table = &made;
    auto per_shape = [](void*, int, int, shape_typ* s, bool, bool) -> int32_t {
      for (auto& p : *table)
        if (p.first == s) return p.second;
      return -1;
    };
    // The search halo reaches as far as the largest clearance.
    set_space_layer_facts(layer, 0, 6, 2, false, true);
    plane->reset();
    plane->setup(nullptr, true, true, per_shape, false, false, pc.octagonal, true);
    plane->setLayerRange(0, layer, layer, 3);
    plane->setLayerClearance(0, layer, 0, 1, 2, 3, 0, 1, 0, 2, 3, 0);
    plane->newBoxTile(kX0, kY0, kX0 + kW, kY0 + kW);
    plane->punchBox(kX0, kY0, kX0 + kW, kY0 + kW, 0);

    std::vector<octagon_bounds> blocked;
    for (auto& p : made) {
      octagon_bounds o;
      if (plane->obstacleOctagon(o, p.first, layer, 0)) blocked.push_back(o);
    }
    std::vector<SpaceTile*> all = tiles();
    EXPECT_EQ(static_cast<long long>(all.size()), plane->tileCount());
    for (SpaceTile* t : all) {
      EXPECT_FALSE(t->isEmpty());
      EXPECT_EQ(t->ext >> 20, 0u);
    }
    EXPECT_EQ(raster_oracle(all, kX0, kY0, kX0 + kW, kY0 + kW, blocked), "");
    EXPECT_EQ(link_oracle(plane, all), "");
    output_capture cap;
    const int problems = plane->checkAll();
    const std::string printed = cap.out();
    EXPECT_EQ(problems, 0) << printed;
    EXPECT_EQ(printed.find("Yikes"), std::string::npos);
    EXPECT_EQ(printed.find("dir is"), std::string::npos);

    for (auto& p : made) {
      unzone_shape(p.first);
      delete_shape(p.first);
      shapes.erase(std::find(shapes.begin(), shapes.end(), p.first));
    }
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TilingProperty,
                         ::testing::Values(property_case{"boxes", false, false, 40},
                                           property_case{"octagonal_boxes", true, false, 40},
                                           property_case{"octagonal_diagonals", true, true, 60}),
                         [](const ::testing::TestParamInfo<property_case>& i) { return std::string(i.param.name); });


// Records that start as SuperBlank tiles are cut into cells and punched
// only where searches look.  After random searches every grid point that a
// punched tile holds is free, no two tiles share a point, and the links and
// the check agree with the adjacency test.
TEST_F(TilingTest, LazyFillingByRandomSearchesKeepsThePlaneExact) {
  constexpr int32_t kSide = 40000;
  constexpr int kLayer = 1;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<shape_typ*> made;
    for (int i = 0; i < 300; ++i) {
      const int32_t x = uni(0, kSide), y = uni(0, kSide);
      if (uni(0, 2) == 0) {
        const int32_t len = uni(50, 3000);
        made.push_back(path(OBJ_WIRE, x, y, x + (uni(0, 1) ? len : -len), y + (uni(0, 1) ? len : -len), uni(0, 60),
                            kLayer));
      } else {
        made.push_back(rect(OBJ_KEEPOUT, x, y, x + uni(0, 3000), y + uni(0, 3000), kLayer));
      }
    }
    g_test_clearance = 25;
    set_space_layer_facts(kLayer, 0, 25, 25, true, true);
    plane->reset();
    plane->setup(nullptr, true, true, test_clearance, false, false, seed != 2, true);
    plane->setLayerRange(kLayer, kLayer, kLayer, 3);
    plane->setLayerClearance(kLayer, kLayer, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    plane->newRecordTile(0, 0, kSide, kSide, kLayer)->kind |= space_kind::kBlank | space_kind::kSuperBlank;
    SpaceTileIter* it = take_tile_iterator();
    for (int q = 0; q < 6; ++q) {
      const int32_t x = uni(0, kSide), y = uni(0, kSide);
      it->startClamped(x, y, x + uni(0, 8000), y + uni(0, 8000), kLayer, 0, plane);
      while (SpaceTile* t = it->next()) EXPECT_FALSE(t->isBlank());
    }
    give_tile_iterator(it);
    // The flood expands what it meets too.
    std::vector<SpaceTile*> all = tiles(kLayer);
    plane->floodFrom(all.front());
    all = tiles(kLayer);
    std::vector<octagon_bounds> blocked;
    for (shape_typ* s : made) {
      octagon_bounds o;
      if (plane->obstacleOctagon(o, s, kLayer, kLayer)) blocked.push_back(o);
    }
    int checked = 0;
    for (int k = 0; k < 4000; ++k) {
      const int32_t x = uni(0, kSide), y = uni(0, kSide);
      int punched = 0, blank = 0;
      for (SpaceTile* t : all)
        if (octagon_holds(*t, x, y)) ++(t->isBlank() ? blank : punched);
      if (blank) {
        EXPECT_EQ(punched, 0);
        continue;
      }
      bool free = true;
      for (const octagon_bounds& o : blocked)
        if (octagon_holds(o, x, y)) free = false;
      EXPECT_EQ(punched, free ? 1 : 0) << x << "," << y;
      ++checked;
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(link_oracle(plane, all), "");
    output_capture cap;
    EXPECT_EQ(plane->checkRecord(kLayer), 0) << cap.out();
    for (shape_typ* s : made) {
      unzone_shape(s);
      delete_shape(s);
      shapes.erase(std::find(shapes.begin(), shapes.end(), s));
    }
    if (HasFailure()) break;
  }
}

}  // namespace
