/*
 * Gives the tiling tests a plane, shapes that are cleaned up for them, and two brute-force
 * oracles. Shapes made by rect and path are entered in the zones, where searches find them, and
 * are remembered for TearDown. The oracles work on a list of tiles, normally from tiles(), and
 * compare it with plain geometry. They return text that is empty when all agrees, so a failed
 * comparison prints its own explanation.
 */
#include "tiling_fixture.h"

#include <algorithm>
#include <sstream>

#include "../test_design.h"
#include "geometry/direction.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "geometry/tiling/space_layer_facts.h"
#include "geometry/tiling/space_tile.h"
#include "database/zones/zone.h"

// Read on each call of test_clearance, so it must be set before the punch that should use it.
int32_t g_test_clearance = 0;

int32_t test_clearance(void*, int, int, shape_typ*, bool, bool) { return g_test_clearance; }

void TilingTest::SetUpTestSuite() { use_test_design(); }

void TilingTest::SetUp() {
  g_test_clearance = 0;
  plane = take_tile_plane();
}

// A shape leaves the zones before it is deleted, so they keep no pointer to it. Tests that delete
// shapes themselves must also erase them from the list, or they would be deleted twice here.
void TilingTest::TearDown() {
  give_tile_plane(plane);
  for (shape_typ* s : shapes) {
    unzone_shape(s);
    delete_shape(s);
  }
  shapes.clear();
  clear_space_layer_facts();
}

shape_typ* TilingTest::rect(int objKind, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) {
  shape_typ* s = create_rect_shape(nullptr, objKind, xlo, ylo, xhi, yhi, layer, layer);
  zone_add_shape(s);
  shapes.push_back(s);
  return s;
}

shape_typ* TilingTest::path(int objKind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer) {
  shape_typ* s = create_path_shape(nullptr, objKind, x1, y1, x2, y2, width, 0, layer);
  zone_add_shape(s);
  shapes.push_back(s);
  return s;
}

// The options, layer range and clearances come before the punch, which depends on them. The area
// becomes one tile first, and punchBox then cuts the obstacles out of it.
void TilingTest::buildArea(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, bool octagonal,
                           bool classify, void* context) {
  plane->setup(context, true, true, test_clearance, classify, classify, octagonal, true);
  plane->setLayerRange(0, layer, layer, 3);
  plane->setLayerClearance(0, layer, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  plane->newBoxTile(xlo, ylo, xhi, yhi);
  plane->punchBox(xlo, ylo, xhi, yhi, 0);
}

// The pointers still belong to the plane, so the list goes stale once a punch, merge or reset
// changes the tiles.
std::vector<SpaceTile*> TilingTest::tiles(int record) {
  std::vector<SpaceTile*> out;
  SpaceTileIter* it = take_tile_iterator();
  it->startRecordWhole(record, 2, plane);
  while (SpaceTile* t = it->next()) out.push_back(t);
  give_tile_iterator(it);
  return out;
}

namespace {

// The four straight sides come first, so link_oracle can leave out the diagonals by stopping at 4.
const direction* const kSides[8] = {&direction::N,  &direction::S,  &direction::E,  &direction::W,
                                    &direction::NE, &direction::SW, &direction::SE, &direction::NW};

std::string describe(const SpaceTile* t) {
  std::ostringstream s;
  s << "[X " << t->xlo << ".." << t->xhi << " Y " << t->ylo << ".." << t->yhi << " a " << t->alo << ".." << t->ahi
    << " b " << t->blo << ".." << t->bhi << "]";
  return s.str();
}

}  // namespace

std::string link_oracle(SpaceTilePlane* plane, const std::vector<SpaceTile*>& tiles) {
  std::ostringstream out;
  const int sides = plane->octagonal() ? 8 : 4;
  for (SpaceTile* t : tiles) {
    // Runs over all eight sides even without the octagonal option, to catch diagonal links that
    // should not exist.
    for (int i = 0; i < 8; ++i) {
      for (SpaceTile* n = SpaceTile::firstNeighbor(t, *kSides[i]); n; n = SpaceTile::nextNeighbor(t, n, *kSides[i])) {
        if (std::find(tiles.begin(), tiles.end(), n) == tiles.end())
          out << "link to a tile not in the plane from " << describe(t) << "\n";
        else if (!SpaceTile::hasNeighbor(n, t, kSides[i]->opposite()))
          out << "one-way link " << describe(t) << " -> " << describe(n) << "\n";
        if (i >= sides) out << "diagonal link without the octagonal option\n";
      }
    }
    // Each pair comes up in both orders, so a link missing at either end is found.
    for (SpaceTile* u : tiles) {
      if (u == t) continue;
      for (int i = 0; i < sides; ++i) {
        const bool adjacent = SpaceTile::isAdjacent(t, u, *kSides[i]);
        const bool linked = SpaceTile::hasNeighbor(t, u, *kSides[i]);
        if (adjacent != linked)
          out << (adjacent ? "missing" : "extra") << " link on " << kSides[i]->shortName() << " " << describe(t)
              << " " << describe(u) << "\n";
      }
    }
  }
  return out.str();
}

bool octagon_holds(const octagon_bounds& o, int32_t x, int32_t y) {
  // Widened before doubling, as 2 * 1500000000 no longer fits 32 bits. The point (3, 5) gives X =
  // 6, Y = 10, a = 2 and b = 8.
  const int64_t X = 2LL * x, Y = 2LL * y, a = static_cast<int64_t>(y) - x, b = static_cast<int64_t>(x) + y;
  return X >= o.xlo && X <= o.xhi && Y >= o.ylo && Y <= o.yhi && a >= o.alo && a <= o.ahi && b >= o.blo &&
         b <= o.bhi;
}

std::string raster_oracle(const std::vector<SpaceTile*>& tiles, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                          const std::vector<octagon_bounds>& blocked, bool tiles_inside) {
  const int64_t w = static_cast<int64_t>(xhi) - xlo + 1, h = static_cast<int64_t>(yhi) - ylo + 1;
  std::vector<int> count(static_cast<size_t>(w * h), 0);
  std::ostringstream out;
  for (const SpaceTile* t : tiles) {
    // The lower bound rounds up and the upper one down to whole grid points: a stored 9 means 4.5,
    // so a tile starts at 5 or ends at 4.
    const int32_t x0 = std::max(xlo, (t->xlo + 1) >> 1), x1 = std::min(xhi, t->xhi >> 1);
    const int32_t y0 = std::max(ylo, (t->ylo + 1) >> 1), y1 = std::min(yhi, t->yhi >> 1);
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x)
        if (octagon_holds(*t, x, y)) ++count[static_cast<size_t>((y - ylo) * w + (x - xlo))];
    if (tiles_inside && (t->xlo < 2 * xlo || t->xhi > 2 * xhi || t->ylo < 2 * ylo || t->yhi > 2 * yhi))
      out << "tile outside the box " << describe(t) << "\n";
  }
  int reported = 0;
  for (int32_t y = ylo; y <= yhi; ++y) {
    for (int32_t x = xlo; x <= xhi; ++x) {
      bool free = true;
      for (const octagon_bounds& o : blocked)
        if (octagon_holds(o, x, y)) free = false;
      const int c = count[static_cast<size_t>((y - ylo) * w + (x - xlo))];
      // A free point in no tile is a hole, and one in two tiles is an overlap.
      if ((free && c != 1) || (!free && c != 0)) {
        // Only the first ten points are printed, which is enough to make the result non-empty.
        if (reported++ < 10) out << "point (" << x << "," << y << ") " << (free ? "free" : "blocked") << " in " << c << " tiles\n";
      }
    }
  }
  return out.str();
}
