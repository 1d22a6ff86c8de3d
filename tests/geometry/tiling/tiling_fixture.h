// The fixture of the tiling tests: the test design, a plane taken from the
// free list, shapes zoned for the test and removed afterwards, and the
// oracles the property tests compare with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/octagon.h"

class SpaceTilePlane;
struct SpaceTile;
struct shape_typ;

// The clearance every test shape gets from test_clearance.
extern int32_t g_test_clearance;
int32_t test_clearance(void* context, int kind, int layer, shape_typ* shape, bool own_net, bool unfixed);

class TilingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  shape_typ* rect(int objKind, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer);
  shape_typ* path(int objKind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer);
  // Sets the plane up for one layer on record 0 (clearances from
  // test_clearance), puts a tile over the area and punches it.
  void buildArea(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, bool octagonal, bool classify = false,
                 void* context = nullptr);
  // Every zoned tile of a record (mode 2, nothing expanded).
  std::vector<SpaceTile*> tiles(int record = 0);

  SpaceTilePlane* plane = nullptr;
  std::vector<shape_typ*> shapes;
};

// Checks the links of every tile against the adjacency test, pair by pair:
// a link on a side exactly when the two tiles lie across that side, links
// mutual, no link to a tile outside the set.  Empty when all is well.
std::string link_oracle(SpaceTilePlane* plane, const std::vector<SpaceTile*>& tiles);
// Checks the tiles against a raster of the box: every grid point of the box
// outside all the octagons lies in exactly one tile, every point inside one
// lies in none; with tiles_inside, no tile reaches out of the box.  Empty
// when all is well.
std::string raster_oracle(const std::vector<SpaceTile*>& tiles, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                          const std::vector<octagon_bounds>& blocked, bool tiles_inside = true);
bool octagon_holds(const octagon_bounds& o, int32_t x, int32_t y);
