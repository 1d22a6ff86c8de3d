/*
 * Reads rectangles of the placement grid and reports what the cells hold: zero is empty, a
 * negative value blocks, a positive value is looked up as a component number. The scans go line by
 * line through scan_line, which hands positive cells to plc_collect_occupant; that builds the
 * occupant list and its gaps in plc_engine. The list is shared, so a fresh scan overwrites it from
 * slot 1 and a caller must use it before that. The probe and the position penalty leave the list
 * alone.
 */
#include "place/engine/grid_scans.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "database/component.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"

namespace {

// The footprint's span in rows and columns at the component's rotation.
void spans(const place_typ* c, int32_t* rows, int32_t* cols) {
  const image_typ* image = plc_side_image(c, c->side);
  const bool turned = plc_rotation_degrees(c) == 90 || plc_rotation_degrees(c) == 270;
  *rows = turned ? plc_cells_wide(image) : plc_cells_high(image);
  *cols = turned ? plc_cells_high(image) : plc_cells_wide(image);
}

// Free lines between the two footprints along the scan, negative when they overlap. Upwards, last
// at column 10 with 4 columns and next at column 17 give 17 - 14 = 3; downwards the two swap
// roles.
int32_t gap_between(place_typ* last, place_typ* next, int direction) {
  const place_pcb_auto_typ* p = plc_auto(last);
  const place_pcb_auto_typ* n = plc_auto(next);
  int32_t p_rows, p_cols, n_rows, n_cols;
  spans(last, &p_rows, &p_cols);
  spans(next, &n_rows, &n_cols);
  switch (direction) {
    case scan_dir::kColsUp: return n->grid_col - (p->grid_col + p_cols);
    case scan_dir::kColsDown: return p->grid_col - (n->grid_col + n_cols);
    case scan_dir::kRowsUp: return n->grid_row - (p->grid_row + p_rows);
    default: return p->grid_row - (n->grid_row + n_rows);
  }
}

// Reads one line of cells into the list and the line counts.
void scan_line(int32_t r0, int32_t r1, int32_t c0, int32_t c1, int plane, int direction, int* empty_lines,
               int* found, int* blocked_lines) {
  const auto& cells = plc_engine.grid.cells[plane ? 1 : 0];
  bool any = false, blocked = false;
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t k = c0; k <= c1; ++k) {
      const int32_t cell = cells[r][k];
      if (cell == 0) continue;
      any = true;
      if (cell < 0) blocked = true;
      else plc_collect_occupant(found, direction, cell);
    }
  // One negative cell makes the line blocked, however many components it also holds; a line can be
  // neither empty nor blocked.
  if (!any) ++*empty_lines;
  if (blocked) ++*blocked_lines;
}

}  // namespace

place_typ* plc_comp_by_index(int32_t number) {
  const auto& table = plc_engine.comp_by_number;
  // Slot 0 of the table is never handed out, so the 0 of an empty cell gives no component.
  if (number < 1 || static_cast<size_t>(number) >= table.size()) return nullptr;
  return table[static_cast<size_t>(number)];
}

void plc_collect_occupant(int* count, int direction, int32_t number) {
  plc_engine_state& e = plc_engine;
  place_typ* c = plc_comp_by_index(number);
  if (!c || plc_auto(c)->mark < 0) return;
  auto& list = e.occupants;
  if (list.size() < static_cast<size_t>(*count) + 1) list.resize(static_cast<size_t>(*count) + 1, 0);
  // A component covers many cells and comes up repeatedly; only the first meeting counts, which
  // keeps the list in scan order.
  for (int k = 1; k <= *count; ++k)
    if (list[static_cast<size_t>(k)] == number) return;
  if (*count > 0) {
    // Gap k lies between occupants k and k + 1: with two listed, the third writes gap 2. It is
    // stored before the length test below, so a component refused there still leaves its gap.
    if (e.occupant_gaps.size() < static_cast<size_t>(*count) + 1) e.occupant_gaps.resize(static_cast<size_t>(*count) + 1, 0);
    place_typ* last = plc_comp_by_index(list[static_cast<size_t>(*count)]);
    if (last) e.occupant_gaps[static_cast<size_t>(*count)] = gap_between(last, c, direction);
  }
  // The list stops at grid_rows entries, also when the scan runs over columns.
  if (*count >= e.grid.grid_rows) return;
  ++*count;
  if (list.size() < static_cast<size_t>(*count) + 1) list.resize(static_cast<size_t>(*count) + 1, 0);
  list[static_cast<size_t>(*count)] = number;
}

void plc_grid_scan_rect(int32_t col_lo, int32_t col_hi, int32_t row_lo, int32_t row_hi, int plane, int skip,
                        int* empty_lines, int* found, int* blocked_lines) {
  const plc_grid& g = plc_engine.grid;
  col_lo = std::max(col_lo, 1), col_hi = std::min(col_hi, g.grid_cols);
  row_lo = std::max(row_lo, 1), row_hi = std::min(row_hi, g.grid_rows);
  *found = 0;
  // Only found is reset; the line counts add to what the caller passes in.
  if (skip || col_lo > col_hi) return;
  for (int32_t k = col_lo; k <= col_hi; ++k)
    scan_line(row_lo, row_hi, k, k, plane, scan_dir::kColsUp, empty_lines, found, blocked_lines);
}

void plc_grid_scan_dir(int32_t col_lo, int32_t col_hi, int32_t row_lo, int32_t row_hi, int plane, int direction,
                       int* empty_lines, int* found, int* blocked_lines) {
  if (direction < scan_dir::kColsUp || direction > scan_dir::kRowsDown) return;
  const bool by_column = direction == scan_dir::kColsUp || direction == scan_dir::kColsDown;
  const bool downwards = direction == scan_dir::kColsDown || direction == scan_dir::kRowsDown;
  const int32_t lo = by_column ? col_lo : row_lo, hi = by_column ? col_hi : row_hi;
  for (int32_t i = downwards ? hi : lo; downwards ? i >= lo : i <= hi; i += downwards ? -1 : 1) {
    if (by_column) scan_line(row_lo, row_hi, i, i, plane, direction, empty_lines, found, blocked_lines);
    else scan_line(i, i, col_lo, col_hi, plane, direction, empty_lines, found, blocked_lines);
  }
}

void plc_grid_free_run(int32_t row_lo, int32_t col_lo, int plane, int direction, int32_t row_hi, int32_t col_hi,
                       int* found, int* empty_lines) {
  *found = 0;
  *empty_lines = 0;
  if (direction < scan_dir::kColsUp || direction > scan_dir::kRowsDown) {
    *empty_lines = INT_MAX;
    return;
  }
  // Rows beyond the grid hold nothing upwards; downwards the first row is
  // never reached.
  if (direction == scan_dir::kRowsUp) row_hi = std::min(row_hi, plc_engine.grid.grid_rows);
  if (direction == scan_dir::kRowsDown) row_lo = std::max(row_lo, 2);
  // Blocked lines are not passed back; they show only by not adding to empty_lines.
  int blocked = 0;
  plc_grid_scan_dir(col_lo, col_hi, row_lo, row_hi, plane, direction, empty_lines, found, &blocked);
}

void plc_grid_probe_rect(int32_t col_lo, int32_t col_hi, int32_t row_lo, int32_t row_hi, int plane, int first_only,
                         int* count, int32_t* last) {
  *count = 0;
  *last = 0;
  for (int32_t k = col_lo; k <= col_hi; ++k)
    for (int32_t r = row_lo; r <= row_hi; ++r) {
      *last = plc_grid_cell(k, r, plane);
      if (*last <= 0) continue;
      ++*count;
      // Leaves this column only, so last comes from the final column and may be 0 although count
      // is above 0.
      if (first_only == 1) break;
    }
}

int plc_position_penalty(place_typ* c, int side, int rotation, int32_t row, int32_t col, int mode, int* result) {
  const plc_engine_state& e = plc_engine;
  *result = 0;
  const int b = (e.large_side_pref == 0 || (e.large_side_pref & 1)) ? 5 : 50;
  const image_typ* image = plc_side_image(c, side);
  int32_t w = plc_cells_wide(image), h = plc_cells_high(image);
  if (rotation == 90 || rotation == 270) std::swap(w, h);
  const int32_t col_hi = std::min(col + w - 1, e.grid.grid_cols), row_hi = std::min(row + h - 1, e.grid.grid_rows);
  int count = 0;
  int32_t last = 0;
  // Side 0 probes plane 1, any other side plane 0. Mode 1 doubles as first_only.
  plc_grid_probe_rect(col, col_hi, row, row_hi, side ? 0 : 1, mode, &count, &last);
  if (mode == 0) {
    *result = count;
    return 0;
  }
  if (count <= 0) return 0;
  const place_typ* q = plc_comp_by_index(last);
  if (!q) return 0;
  *result = q->rotation / 100;
  const image_typ* other = plc_side_image(q, q->side);
  int penalty = 0;
  // The cases below replace this value and do not add to it. With b = 5 the same image gives -750,
  // but -50 if its mount_kind is 0.
  if (other == image) penalty = -150 * b;
  const plc_image_data& od = plc_image(other);
  if (od.mount_kind == 0) {
    penalty = -10 * b;
  } else if (od.mount_kind == 1 && other != image && std::abs(plc_cells_wide(other) - (col_hi - col + 1)) <= 3 &&
             std::abs(plc_cells_high(other) - (row_hi - row + 1)) <= 3) {
    // The size test allows three cells each way, against the span already turned and cut at the
    // grid's edge: 12 by 8 matches 9 by 11.
    penalty = -10 * b;
  }
  return penalty;
}
