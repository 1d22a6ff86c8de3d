// The stepped scan of the grid for one component at one rotation and side:
// passes of growing windows around a start cell, walked in a spiral with a
// stride of several cells so that large grids stay affordable, then a fine
// search of the cells around the best stride cell.  The short variant makes
// five passes and accepts only strictly cheaper candidates.
#pragma once

#include <cstdint>

struct place_typ;

struct plc_scan_result {
  int32_t row = 0, col = 0;
  int rotation = 0, side = 0;
  int improvements = 0;
  int legal = 0;     // candidates the evaluation found legal
  int complete = 1;  // 0 when settling, a first acceptance or the fine search ended the scan
};

// best_row, best_col: where the caller's search stands (also the target of
// pricing by distance); best_cost is the caller's best, lowered by every
// accepted candidate.  slot is the evaluation's caller slot.
void plc_scan_grid(place_typ* component, double best_row, double best_col, int rotation, int32_t width,
                   int32_t height, int side, int cost_kind, int pricing_mode, int32_t* slot, double* best_cost,
                   plc_scan_result* out);
void plc_scan_grid_short(place_typ* component, double best_row, double best_col, int rotation, int32_t width,
                         int32_t height, int side, int cost_kind, int pricing_mode, int32_t* slot, double* best_cost,
                         plc_scan_result* out);

// Reserves the free cells of the last blocked footprint test, from the
// candidate as far as the test walked, so that later candidates skip them.
void plc_reserve_probe_rect(int32_t row, int32_t col, int side);
