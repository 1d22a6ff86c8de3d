// What lies in a rectangle of the placement grid: the components found,
// in the order a scan meets them, with the free cells between neighbours,
// and the lines that are empty or blocked.  The scans read the grid only.
#pragma once

#include <cstdint>

struct place_typ;

// Scan directions: columns ascending, columns descending, rows ascending,
// rows descending.
namespace scan_dir {
constexpr int kColsUp = 0, kColsDown = 1, kRowsUp = 2, kRowsDown = 3;
}

// The component of an engine number, none outside 1 .. component count.
place_typ* plc_comp_by_index(int32_t number);

// Adds the component of the engine number to the occupant list (count in
// and out) with its gap to the last one listed along the direction.
void plc_collect_occupant(int* count, int direction, int32_t number);

// Column by column over the rectangle, clipped to the grid, starting a
// fresh occupant list; skip, or an empty column range, only clears found.
void plc_grid_scan_rect(int32_t col_lo, int32_t col_hi, int32_t row_lo, int32_t row_hi, int plane, int skip,
                        int* empty_lines, int* found, int* blocked_lines);
// Line by line in the direction; the list carries on from found, and the
// line counts are added to.  No clipping.
void plc_grid_scan_dir(int32_t col_lo, int32_t col_hi, int32_t row_lo, int32_t row_hi, int plane, int direction,
                       int* empty_lines, int* found, int* blocked_lines);
// A fresh list over the rectangle in the direction, one line per scan.
void plc_grid_free_run(int32_t row_lo, int32_t col_lo, int plane, int direction, int32_t row_hi, int32_t col_hi,
                       int* found, int* empty_lines);

// Counts the positive cells of the rectangle, with first_only each column
// up to its first; last receives the last cell read (0 for an empty column
// range).
void plc_grid_probe_rect(int32_t col_lo, int32_t col_hi, int32_t row_lo, int32_t row_hi, int plane, int first_only,
                         int* count, int32_t* last);
// What lies on the other side under the component's image of the side with
// its first cell at (row, column).  Mode 0: result is the count of taken
// cells, no penalty.  Mode 1: result is the rotation of the part found
// there, and the penalty (negative: a bonus) favours standing over another
// instance of the same image, a through-hole part or a surface-mount part
// of about the same size.
int plc_position_penalty(place_typ* component, int side, int rotation, int32_t row, int32_t col, int mode,
                         int* result);
