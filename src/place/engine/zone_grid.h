// The zone grid: a coarse grid of zones laid over the placement grid, the
// same on each side.  A zone knows its capacity in grid cells and how much
// of it is used: components enter the zones their footprint overlaps as
// they are committed and leave them before they move.  The window
// placement packs a window of zones around the least-filled zone to make
// room there.
#pragma once

#include <cstdint>
#include <vector>

struct place_typ;
struct plc_best_candidate;

struct plc_zone {
  std::vector<place_typ*> comps;  // the components entered, in entry order
  double capacity = 0.0;  // the zone's area in grid cells, scaled to the components' area
  double used = 0.0;      // cells of the zone that entered components or blockages take
  double overflow = 0.0;  // used beyond capacity at the last update that found one
  double position_weight = 0.0;
  double mark = 0.0;      // above 0: the site search passes the zone by
  int32_t count = 0;      // components entered
  int32_t owner_key = 0;  // grid key of the component last committed in the zone
  int32_t visits = 0;     // how often the least-filled pick chose the zone
  int32_t quota = 0;      // share of the components' net counts the zone should hold
  int32_t weight = 0;     // net counts of the entered components, shared by covered area
  int32_t weight_overflow = 0;
  int32_t blocked_pct = 0;  // share of the zone's cells a keepout blocks, percent
  // Side 0 only: the routing the placed connections ask of the zone, the
  // wires its layers can still take and their ratio in each direction and
  // on average, and the zone's box in database units, as the last density
  // analysis found them.
  double demand_h = 0.0, demand_v = 0.0;
  int32_t bends = 0;  // corners of the connections' paths in the zone
  double supply_h = 0.0, supply_v = 0.0;
  double density_h = 0.0, density_v = 0.0, density = 0.0;
  int32_t box[4] = {0, 0, 0, 0};
};

struct plc_zone_grid_state {
  // [side][zone row][zone column], rows and columns from 1.
  std::vector<std::vector<plc_zone>> zones[2];
  // The lower boundary of each zone row and column in database units;
  // entry zone_rows (zone_cols) is the extent's upper edge.
  std::vector<int32_t> zone_row_y, zone_col_x;
  int32_t total_weight = 0;  // the net counts the quotas share out
  bool allocated = false;
  // Per zone row: the zones of the row blocked beyond the threshold.
  std::vector<int32_t> row_blocked;
  int32_t zones_over_blockage = 0;
  // The blockage forms bands: on a side, several rows hold a run of
  // blocked zones with free zones on both ends.
  int banded_blockage = 0;
  // Placed surface-mount components whose zones on the other side were
  // weighted by plc_zone_set_fixed_weights.
  int32_t fixed_weighted_count = 0;
};
// A zone counts as blocked above this share of blocked cells.
constexpr double kZoneBlockageThreshold = 60.0;
extern plc_zone_grid_state plc_zone_grid;

// Sizes and builds the zone grid over the placement grid.
void plc_zone_grid_setup();
// Forgets the zone grid; no component stays entered.
void plc_zone_free();
// low .. high: the zones within w of index, kept within 1 .. count.
void plc_zone_window(int32_t index, int32_t* low, int32_t* high, int32_t count, int32_t w);

// The zone (1-based) holding a grid cell: mode 0 gives a zone the cells
// from its first line to the next zone's; mode 1 the cells after the
// previous zone's first line up to its own.  Cells before the first zone
// or past the last zone's first line are theirs.
void plc_zone_find_by_cell(int32_t col, int32_t row, int mode, int32_t* zone_col, int32_t* zone_row);
// The 0-based interval of the zone boundaries holding a point (zone row
// i + 1); points beyond the extent give 0 or the zone count.
void plc_zone_find_by_coord(int32_t x, int32_t y, int32_t* zone_col, int32_t* zone_row);

// Adds the placement grid's blocked cells of each zone to its used cells.
void plc_zone_count_blocked();
// Each zone's blocked share, the blocked zones per row and whether the
// blockage forms bands.
void plc_zone_blockage_stats();
// Position weights afresh: none, except a heavy weight on the first zone
// column of a board whose keepouts take more than a tenth of its cells;
// with_fixed also weights the zones on the other side under every placed
// surface-mount component.
void plc_zone_set_fixed_weights(int with_fixed);
// The position weights of the zones under the component's footprint with
// its first cell at (column, row) on the side; 0 when the footprint leaves
// the grid.  Mode 2 counts them only over a fixed surface-mount component
// on the other side (over any component while discretes dominate).
double plc_zone_weight_under(int side, place_typ* component, int rotation, int32_t col, int32_t row, int mode);
// Nothing entered any more: used, overflow, counts and weights are 0 in
// every zone, then the blocked cells count again.
void plc_zone_clear_usage();
// Mode +1 enters the component's footprint at the origin (x, y) into the
// zones it overlaps, -1 takes it out; cost receives the zone cost of an
// entry (the position weights, the overflows, area beyond the extent).
void plc_zone_enter_comp(place_typ* component, int rotation, int side, int32_t x, int32_t y, int mode, double* cost);
// Enters the component at the origin, after taking it out of wherever it
// was entered before.
void plc_zone_enter(place_typ* component, int rotation, int side, int32_t x, int32_t y);
// Takes the component out of the zones it was entered in, at the origin it
// was entered at; nothing when it is in none.
void plc_zone_leave(place_typ* component);
// A component whose move failed goes back into the zones it left.
void plc_zone_return(place_typ* component);
// The zone records the component as the last committed there.
void plc_zone_set_owner(place_typ* component, int side, int32_t zone_row, int32_t zone_col);

// Route demand: what the placed connections will ask of each zone's
// routing, entered by the placement evaluation and read by the density
// analysis.  Clearing forgets it on both sides.
void plc_zone_clear_route_demand();
// One connection from grid cell (column 1, row 1) in zone (row 1, column 1)
// to (column 2, row 2) in zone (row 2, column 2), column 1 <= column 2,
// routed in side 0's zones along the cheaper of the two L-shaped paths of
// zones (the one whose horizontal run lies in the lower zone row on a
// tie).  Inner zones of a run take the weight, its end zones the share of
// the pin's zone that lies between the pin and the edge facing the other
// pin; the corner zone counts a bend unless the pins share a grid row or
// column, and the extra bends besides.
void plc_zone_add_route_demand(int32_t zone_row_1, int32_t zone_col_1, int32_t zone_row_2, int32_t zone_col_2,
                               int32_t col_1, int32_t row_1, int32_t col_2, int32_t row_2, int extra_bends,
                               double weight);
// The share of a pin's zone between the pin at (column, row) and the zone
// edge its end flags name (1: the upper edge, 0: the lower), in units of
// rows per zone and columns per zone.
void plc_zone_edge_fractions(int32_t col, int32_t row, int mode, double* col_fraction, double* row_fraction,
                             int col_toward_end, int row_toward_end, int32_t rows_per_zone, int32_t cols_per_zone);

// The least-filled zone (side, column, row) whose window of zones within
// the half width is the least filled, among zones visited at most
// visit_limit times.
void plc_zone_pick_by_fill(int32_t* col, int32_t* row, int* side, int visit_limit, int half_width);
// The cheapest legal cell among the first cells of the zones around the
// target (row, column), over windows of zones growing up to the whole
// grid; the search ends at the first window that holds one.  Evaluation
// mode 1 prices with the engine's cost kind, 0 by distance from the target.
void plc_zone_search_site(place_typ* component, int rotation, int side, int cost_kind, int32_t width, int32_t height,
                          plc_best_candidate* best, int eval_mode, double target_row, double target_col);
// Picks the least-filled zone and places the component in the window of
// zones around it; placed is 1 when it got placed.
void plc_zone_pick_window(place_typ* component, int rotation, int side, int* placed);
// Before a group is placed, while the zone grid takes part: kind 0 clears
// every zone's mark and position weight, any other kind the marks only.
void plc_zone_reset_marks(int kind);
