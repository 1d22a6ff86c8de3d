// The spare routing tracks the global cells leave across a box: what other
// subsystems (compaction) ask of global routing to know how far a gap may
// shrink.
#pragma once

#include <cstdint>
#include <vector>

// Crossing modes of a box query: the gap runs along x (tracks that cross
// it run vertically) or along y (tracks run horizontally).
constexpr int kBoxCrossAlongX = 10;
constexpr int kBoxCrossAlongY = 18;

struct groute_box_query {
  // Per layer (index = layer number, 0 unused) its routing direction code
  // (1 vertical, 2 horizontal, others never count).
  std::vector<uint8_t> directions;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int mode = kBoxCrossAlongX;
};

// While set, the tiles measured take the design's outline for the edge the
// signal boundary already gives them, not for a keepout line across every
// tile it runs through: a tile the outline cuts keeps the tracks on its
// inner part.  A room estimate sets it for its global-routing pass, whose
// gaps reach the outline; routing measures the tiles as they were.
extern bool groute_outline_as_boundary;

// The spare tracks across the box, summed over the layers whose tracks
// cross it; each layer gives its narrowest cross-section, partly covered
// cells counting in proportion. With the layer-direction mode the cells'
// own directions decide which cells of a layer count, else the query's
// per-layer directions. INT32_MAX when global routing has no estimate:
// no global cells, a tile size other than the grid's, a box off the grid
// or no counted cell under it.
int32_t groute_box_capacity(bool layer_direction_mode, const groute_box_query& query, int32_t tile_size);
