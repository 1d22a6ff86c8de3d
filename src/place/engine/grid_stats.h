// How the placement grid is used: the blocked margins at its four edges,
// the blocked and occupied cells of the margins and of the interior, the
// free room lost in gaps too short to hold a component, and the congestion
// and wasted-room switches these measures set.
#pragma once

// kind 0 zeroes the side's row (column) counts; kind 1 adds the blocked
// cells to the non-free count; kind 2 every blocked or occupied cell.  The
// free cells go to the free count with kinds 1 and 2.
void plc_grid_row_counts(int side, int kind);
void plc_grid_column_counts(int side, int kind);
// The four margin counts from the non-free counts of side 0 (kind 2).
void plc_find_grid_margins();
// Adds the blocked and occupied cells of the left and right margin bands.
void plc_core_cell_counts(double* blocked, double* occupied);
// Adds the margin and interior counts and writes the short-gap sum.
void plc_grid_gap_stats(double* margin_blocked, double* interior_blocked, double* gap_sum, double* margin_occupied,
                        double* interior_occupied);
// The measures and, unless measure_only, the switches; out is set to 0.
void plc_congestion_flags(bool measure_only, double* out);
