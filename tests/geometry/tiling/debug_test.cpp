/*
 * Replays one seeded run of random obstacles and checks the plane after each punch, so that the
 * first step that breaks it can be seen. The seed and two switches come from environment
 * variables; without a seed the test is skipped. The shapes are all made first, then punched one
 * by one into a single box tile, with both oracles judging the tiles each time. The first
 * complaint prints the tiles before and after and ends the test.
 */
#include <algorithm>
#include <cstdio>
#include <random>

#include "geometry/shape.h"
#include "geometry/tiling/space_layer_facts.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/zone.h"
#include "support/capture.h"
#include "tiling_fixture.h"

namespace {
// The clearance callback is a plain function and can capture nothing, so it finds the test's
// shapes through this pointer, which must be set before the plane may call it.
std::vector<std::pair<shape_typ*, int32_t>>* table = nullptr;
int32_t per_shape(void*, int, int, shape_typ* s, bool, bool) {
  for (auto& p : *table)
    if (p.first == s) return p.second;
  return -1;
}
void dump(SpaceTile* t) {
  printf("  tile X %d..%d Y %d..%d a %d..%d b %d..%d ext %x\n", t->xlo, t->xhi, t->ylo, t->yhi, t->alo, t->ahi, t->blo,
         t->bhi, t->ext);
}
}  // namespace

TEST_F(TilingTest, DebugIncremental) {
  const char* env = getenv("KV_DEBUG_SEED");
  if (!env) GTEST_SKIP();
  uint32_t seed = atoi(env);
  bool octagonal = getenv("KV_DEBUG_OCT") != nullptr;
  bool diagonals = getenv("KV_DEBUG_DIAG") != nullptr;
  constexpr int32_t kX0 = 1000, kY0 = 2000, kW = 160;
  std::mt19937 rng(seed * 7919u + (octagonal ? 1u : 0u));
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int layer = 1 + static_cast<int>(seed % 3);
  std::vector<std::pair<shape_typ*, int32_t>> made;
  for (int i = 0; i < 40; ++i) {
    int32_t x = kX0 + uni(-10, kW), y = kY0 + uni(-10, kW);
    shape_typ* s;
    if (diagonals && uni(0, 2) == 0) {
      int32_t len = uni(3, 40), dx = uni(0, 1) ? len : -len, dy = uni(0, 1) ? len : -len;
      s = path(OBJ_WIRE, x, y, x + dx, y + dy, uni(0, 8), layer);
    } else {
      s = rect(OBJ_KEEPOUT, x, y, x + uni(0, 30), y + uni(0, 30), layer);
    }
    made.push_back({s, uni(0, 4)});
  }
  table = &made;
  set_space_layer_facts(layer, 0, 4, 4, false, true);
  plane->reset();
  plane->setup(nullptr, true, true, per_shape, false, false, octagonal, true);
  plane->setLayerRange(0, layer, layer, 3);
  plane->setLayerClearance(0, layer, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  plane->newBoxTile(kX0, kY0, kX0 + kW, kY0 + kW);
  plane->setWindow(plane->tilePool().firstRecord()->octagon());
  octagon_bounds w;
  // X and Y bounds are stored doubled, while a = y - x and b = x + y are not: a runs from 2000 -
  // 1160 = 840 to 2160 - 1000 = 1160.
  w.xlo = 2 * kX0, w.xhi = 2 * (kX0 + kW), w.ylo = 2 * kY0, w.yhi = 2 * (kY0 + kW);
  w.alo = kY0 - (kX0 + kW), w.ahi = kY0 + kW - kX0, w.blo = kX0 + kY0, w.bhi = kX0 + kY0 + 2 * kW;
  plane->setWindow(w);
  std::vector<octagon_bounds> blocked;
  for (auto& p : made) {
    octagon_bounds o;
    bool any = plane->obstacleOctagon(o, p.first, layer, 0);
    // Copied by value, because the punch may change or free the tiles that pointers would refer
    // to.
    std::vector<SpaceTile> before;
    for (SpaceTile* t : tiles()) before.push_back(*t);
    plane->punchShape(p.first, layer, 0);
    // Grows with the punches: the raster check must still find the points of later shapes free.
    if (any) blocked.push_back(o);
    auto all = tiles();
    std::string r = raster_oracle(all, kX0, kY0, kX0 + kW, kY0 + kW, blocked);
    std::string l = link_oracle(plane, all);
    if (!r.empty() || !l.empty()) {
      printf("after shape box %d %d %d %d kind %d clearance %d\n", p.first->xlo, p.first->ylo, p.first->xhi,
             p.first->yhi, p.first->shapeKind(), p.second);
      printf("octagon X %d..%d Y %d..%d a %d..%d b %d..%d\n", o.xlo, o.xhi, o.ylo, o.yhi, o.alo, o.ahi, o.blo, o.bhi);
      printf("%s%s", r.c_str(), l.c_str());
      printf("before:\n");
      for (SpaceTile& t : before) dump(&t);
      printf("after:\n");
      for (SpaceTile* t : all) dump(t);
      FAIL();
    }
  }
}
