// The zone grid: a coarse grid of zones laid over the placement grid, the
// same on each side.  A zone knows its capacity in grid cells and how much
// of it is used; the window placement packs a window of zones around the
// least-filled zone to make room there.
#pragma once

#include <cstdint>
#include <vector>

struct place_typ;

struct plc_zone {
  double capacity = 0.0;  // the zone's area in grid cells
  double used = 0.0;      // cells of the zone that components or blockages take
  double position_weight = 0.0;
  int32_t visits = 0;     // how often the least-filled pick chose the zone
};

struct plc_zone_grid_state {
  // [side][zone row][zone column], rows and columns from 1.
  std::vector<std::vector<plc_zone>> zones[2];
  // The lower boundary of each zone row and column in database units;
  // entry zone_rows (zone_cols) is the extent's upper edge.
  std::vector<int32_t> zone_row_y, zone_col_x;
  bool allocated = false;
};
extern plc_zone_grid_state plc_zone_grid;

// Sizes and builds the zone grid over the placement grid.
void plc_zone_grid_setup();
// Forgets the zone grid.
void plc_zone_free();
// low .. high: the zones within w of index, kept within 1 .. count.
void plc_zone_window(int32_t index, int32_t* low, int32_t* high, int32_t count, int32_t w);
// Stand-in until components enter and leave the zones as they are
// committed and moved: the used cells of every zone are counted from the
// grid planes when a pick asks.
void plc_zone_count_used();
// The least-filled zone (side, column, row) whose window of zones within
// the half width is the least filled, among zones visited at most
// visit_limit times.
void plc_zone_pick_by_fill(int32_t* col, int32_t* row, int* side, int visit_limit, int half_width);
// Picks the least-filled zone and places the component in the window of
// zones around it; placed is 1 when it got placed.
void plc_zone_pick_window(place_typ* component, int rotation, int side, int* placed);
