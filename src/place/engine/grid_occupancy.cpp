/*
 * Records which component holds which cell on the two planes of the placement grid. A body takes a
 * rectangle of cells on its own plane; depending on the image, its pins and outline also take
 * cells on the opposite plane. The enter, remove and test routines share plc_engine.grid, the
 * probe fields and a table of pin cells, and report through a status that rises from GRID_OK over
 * GRID_CONFLICT to GRID_BLOCKED. Outside a search the pin steps read that table, so
 * plc_snap_pins_to_grid has to run after a component moves and before its pins are entered. Rows
 * and columns count from 1, and a cell value of 0 is empty.
 */
#include "place/engine/grid_occupancy.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "database/component.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "place/engine/engine_services.h"
#include "place/engine/place_commit.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/zone_grid.h"
#include "runtime/event_hooks.h"

namespace {

plc_grid& G() { return plc_engine.grid; }

// Keyed by the pin's address and kept between calls: an entry holds the row and column last
// stored, and does not follow a pin that moves.
std::unordered_map<const term_typ*, std::pair<int32_t, int32_t>>& pin_cells() {
  static std::unordered_map<const term_typ*, std::pair<int32_t, int32_t>> cells;
  return cells;
}

// Point-to-cell lookups on the fine lines for the duration of a scope.
struct fine_lookups {
  // The initializer reads the old mode before the constructor body sets it to 0, and the
  // destructor puts it back on whichever path leaves the scope.
  int32_t saved = G().usable_line_mode[1];
  fine_lookups() { G().usable_line_mode[1] = 0; }
  ~fine_lookups() { G().usable_line_mode[1] = saved; }
};

// The footprint rectangle; a fixed component is clipped into the grid.
// False when it leaves the grid.
bool footprint_rect(const place_typ* c, const image_typ* image, int32_t row, int32_t col, int rotation,
                    int32_t width, int32_t height, int32_t* r0, int32_t* c0, int32_t* r1, int32_t* c1) {
  const int32_t w = image ? plc_cells_wide(image) : width, h = image ? plc_cells_high(image) : height;
  *r0 = row, *c0 = col;
  plc_footprint_rect(row, col, rotation, w, h, r1, c1);
  const plc_grid& g = G();
  // After clipping, a fixed component passes the range test below wherever it stands. One wholly
  // outside gets an empty rectangle: at row 12, two cells high, in a grid of 10 rows, r0 is 12 and
  // r1 is 10, so loops over it do nothing.
  if (c && c->fixed()) {
    *r1 = std::min(*r1, g.grid_rows), *c1 = std::min(*c1, g.grid_cols);
    *r0 = std::max(*r0, 1), *c0 = std::max(*c0, 1);
  }
  return *r0 >= 1 && *c0 >= 1 && *r1 <= g.grid_rows && *c1 <= g.grid_cols;
}

int other_plane(int plane) { return plane ? 0 : 1; }

// The first and last cells along one axis that the span (lo, hi) reaches;
// cell k runs from line k to line k + 1 (the last one a pitch long).
// False when the span lies beside the grid.
bool cells_reached(const std::vector<int32_t>& lines, int32_t n, int32_t pitch, int32_t lo, int32_t hi,
                   int32_t* first, int32_t* last) {
  *first = 0, *last = -1;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t end = k < n ? lines[k + 1] : lines[k] + std::abs(pitch);
    // Both comparisons are strict, so a span that merely touches a line does not reach the cell
    // beyond it. With lines at 0, 100 and 200 and a pitch of 100, the span 100 to 250 gives cells
    // 2 to 3. The lines must ascend.
    if (lines[k] < hi && end > lo) {
      // Cells count from 1, so 0 can stand for "none found yet" here and in the result.
      if (!*first) *first = k;
      *last = k;
    }
  }
  return *first != 0;
}

// A standing component's cell is the line nearest its corner, so up to half
// a cell of its body can lie beside the cells its footprint takes: those
// cells are held too, or a neighbour is placed over the body.
void hold_body_reach(place_typ* c, int32_t key, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  const plc_grid& g = G();
  int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  if (!cells_reached(g.col_x, g.grid_cols, g.cell_pitch_x, xlo, xhi, &c0, &c1) ||
      !cells_reached(g.row_y, g.grid_rows, g.cell_pitch_y, ylo, yhi, &r0, &r1))
    return;
  plc_grid_fill_empty(key, c0, c1, r0, r1, c->side);
  if (plc_engine.opposite_block == 1 && plc_image(plc_side_image(c, c->side)).both_sides)
    plc_grid_fill_empty(key, c0, c1, r0, r1, other_plane(c->side));
}

// Removes, tests or enters KEY at one cell of the pin and outline planes; a
// cell the component already holds may be entered again.
void apply_cell_op(int32_t& cell, int32_t key, int operation, int* status) {
  // Removing reports a conflict for a cell that does not hold the key, an empty one included. Two
  // pins that share a cell therefore give a conflict at the second, although no other component is
  // involved.
  if (operation == grid_op::kRemove) {
    if (cell == key) cell = 0;
    else *status = GRID_CONFLICT;
  } else if (operation == grid_op::kTest) {
    if (cell != 0) *status = GRID_BLOCKED;
  } else if (cell == 0) {
    cell = key;
  } else if (cell != key) {
    *status = GRID_CONFLICT;
  }
}

}  // namespace

int plc_rotation_degrees(const place_typ* c) {
  // The design keeps hundredths of a degree; 45000 gives 450 and then 90. One turn is taken off at
  // most, so the result is below 360 only for rotations under 72000.
  const int r = c ? c->rotation / 100 : 0;
  return r >= 360 ? r - 360 : r;
}

int32_t plc_cells_wide(const image_typ* image) { return static_cast<int32_t>(plc_image(image).cells_wide); }
int32_t plc_cells_high(const image_typ* image) { return static_cast<int32_t>(plc_image(image).cells_high); }

void plc_rotated_cells(const place_typ* c, int side, int rotation, int32_t* w, int32_t* h) {
  // The image is that of the side asked for, which need not be the side the component is on.
  const image_typ* image = plc_side_image(c, side);
  const bool turned = rotation == 90 || rotation == 270;
  *w = turned ? plc_cells_high(image) : plc_cells_wide(image);
  *h = turned ? plc_cells_wide(image) : plc_cells_high(image);
}

void plc_footprint_rect(int32_t row, int32_t col, int rotation, int32_t w, int32_t h, int32_t* row_hi,
                        int32_t* col_hi) {
  // Only 90 and 270 exchange width and height. An image 4 wide and 2 high at row 5, column 3
  // covers rows 5 to 6 and columns 3 to 6 unturned, and rows 5 to 8 and columns 3 to 4 at 90
  // degrees.
  const bool turned = rotation == 90 || rotation == 270;
  *row_hi = row + (turned ? w : h) - 1;
  *col_hi = col + (turned ? h : w) - 1;
}

// A pin with no stored cell gives row 0, column 0, which lies outside the grid and so fails the
// callers' range tests.
void plc_pin_cell(const term_typ* pin, int32_t* row, int32_t* col) {
  auto it = pin_cells().find(pin);
  *row = it == pin_cells().end() ? 0 : it->second.first;
  *col = it == pin_cells().end() ? 0 : it->second.second;
}

void plc_set_pin_cell(const term_typ* pin, int32_t row, int32_t col) { pin_cells()[pin] = {row, col}; }

void plc_forget_pin_cells() { pin_cells().clear(); }

// Stores the cell of each pin from its present design position. The result may lie outside the
// grid; the routines that read it do the range test.
void plc_snap_pins_to_grid(place_typ* c) {
  if (!c) return;
  fine_lookups fine;
  for (term_typ* p = c->pins; p; p = p->next_in_list) {
    int32_t row = 0, col = 0;
    int exact = 0;
    plc_grid_cell_of_point(p->x, p->y, &col, &row, &exact);
    plc_set_pin_cell(p, row, col);
  }
}

// Works in up to three steps: the body on the given plane, then the pins and the outline on the
// other. A parts value below kPinsAndOutline does the body alone, and kPinsAndOutline itself
// leaves the body out. A conflict does not end the body loop: when entering, the remaining empty
// cells still take the key, and nothing already written is undone.
void plc_grid_footprint(place_typ* c, int32_t key, int32_t row, int32_t col, int rotation, int32_t width,
                        int32_t height, int plane, int* status, int operation, int32_t x, int32_t y, int parts) {
  // The offsets start at -1 because they are raised before each use, so a blocked test leaves them
  // at the blocking cell, counted from 0. For a footprint from row 5, column 3 that is blocked at
  // row 6, column 5, they end as 1 and 2, and probe_value holds that cell's value.
  plc_engine.probe_row_offset = plc_engine.probe_col_offset = -1;
  plc_engine.probe_value = 0;
  *status = GRID_OK;
  // The image of the side under trial sets the size; width and height count only when there is no
  // component.
  const image_typ* image = c ? plc_side_image(c, plane) : nullptr;
  int32_t r0, c0, r1, c1;
  if (!footprint_rect(c, image, row, col, rotation, width, height, &r0, &c0, &r1, &c1)) *status = GRID_BLOCKED;
  if (*status == GRID_OK && parts != grid_parts::kPinsAndOutline) {
    auto& cells = G().cells[plane ? 1 : 0];
    for (int32_t r = r0; r <= r1 && *status != GRID_BLOCKED; ++r) {
      ++plc_engine.probe_row_offset;
      plc_engine.probe_col_offset = -1;
      for (int32_t k = c0; k <= c1 && *status != GRID_BLOCKED; ++k) {
        int32_t& cell = cells[r][k];
        if (operation == grid_op::kRemove) {
          if (cell == key) cell = 0;
          else *status = GRID_CONFLICT;
        } else if (operation == grid_op::kTest) {
          plc_engine.probe_value = cell;
          ++plc_engine.probe_col_offset;
          if (cell != 0) *status = GRID_BLOCKED;
        } else if (cell == 0) {
          cell = key;
        } else {
          *status = GRID_CONFLICT;
        }
      }
    }
  }
  if (!c || parts < grid_parts::kPinsAndOutline) return;
  const plc_image_data& data = plc_image(image);
  if (data.mount_kind == 0 && *status != GRID_BLOCKED)
    plc_grid_pin_cells_op(c, key, plane, status, operation, rotation, x, y);
  if (plc_engine.opposite_block == 1 && data.both_sides && (*status != GRID_BLOCKED || c->fixed()))
    plc_grid_outline_op(c, key, image, row, col, rotation, width, height, plane, operation, status, parts);
}

void plc_grid_pin_cells_op(place_typ* c, int32_t key, int plane, int* status, int operation, int rotation, int32_t x,
                           int32_t y) {
  fine_lookups fine;
  const int other = other_plane(plane);
  // During a search the pins have to stand at the trial position before their cells can be looked
  // up, so the component is really moved in the design. It is not moved back here.
  if (plc_engine.search_active == 1) {
    if (plc_engine.ic_mode) plc_set_comp_location_flipped(c, x, y, rotation, plane, plc_engine.flip_code);
    else plc_set_comp_location(c, x, y, rotation, plane);
  }
  const plc_grid& g = G();
  for (term_typ* p = c->pins; p && *status != GRID_BLOCKED; p = p->next_in_list) {
    if (plc_engine.search_active == 1) {
      int32_t row = 0, col = 0;
      int exact = 0;
      plc_grid_cell_of_point(p->x, p->y, &col, &row, &exact);
      plc_set_pin_cell(p, row, col);
    }
    int32_t row, col;
    plc_pin_cell(p, &row, &col);
    // The body of a fixed component is clipped to the grid, so its pins outside are treated alike
    // and hold the nearest edge cell: in a grid of 10 rows, row 12 becomes row 10.
    if (c->fixed()) row = std::clamp(row, 1, g.grid_rows), col = std::clamp(col, 1, g.grid_cols);
    if (row < 1 || row > g.grid_rows || col < 1 || col > g.grid_cols) {
      *status = GRID_BLOCKED;
      break;
    }
    apply_cell_op(G().cells[other][row][col], key, operation, status);
  }
}

void plc_grid_outline_op(place_typ* c, int32_t key, const image_typ* image, int32_t row, int32_t col, int rotation,
                         int32_t width, int32_t height, int plane, int operation, int* status, int parts) {
  int32_t r0, c0, r1, c1;
  if (!footprint_rect(c, image, row, col, rotation, width, height, &r0, &c0, &r1, &c1)) {
    *status = GRID_BLOCKED;
    return;
  }
  if (parts == grid_parts::kPinsAndOutline) return;
  auto& cells = G().cells[other_plane(plane)];
  // A conflict lets the loop go on, while a blocked cell ends it. A status that is already
  // GRID_BLOCKED on entry leaves the plane untouched.
  for (int32_t r = r1; r >= r0 && *status <= GRID_CONFLICT; --r)
    for (int32_t k = c1; k >= c0 && *status <= GRID_CONFLICT; --k) {
      apply_cell_op(cells[r][k], key, operation, status);
    }
}

// The block counterpart of plc_grid_footprint: it enters or tests but does not remove, accepts an
// image without a component, and returns at once when the rectangle leaves the grid.
void plc_grid_block_op(place_typ* c, int32_t key, const image_typ* image, int32_t row, int32_t col, int rotation,
                       int32_t width, int32_t height, int plane, int operation, int* status, int parts) {
  plc_engine.probe_row_offset = plc_engine.probe_col_offset = -1;
  plc_engine.probe_value = 0;
  *status = GRID_OK;
  if (!image && c) image = plc_side_image(c, plane);
  int32_t r0, c0, r1, c1;
  if (!footprint_rect(c, image, row, col, rotation, width, height, &r0, &c0, &r1, &c1)) {
    *status = GRID_BLOCKED;
    return;
  }
  if (parts != grid_parts::kPinsAndOutline) {
    auto& cells = G().cells[plane ? 1 : 0];
    for (int32_t r = r0; r <= r1 && *status < GRID_BLOCKED; ++r) {
      ++plc_engine.probe_row_offset;
      plc_engine.probe_col_offset = -1;
      for (int32_t k = c0; k <= c1 && *status < GRID_BLOCKED; ++k) {
        int32_t& cell = cells[r][k];
        if (operation == block_op::kEnter) {
          // The body needs empty cells: even one that already holds this key is a conflict, unlike
          // in the pin and outline steps.
          if (cell == 0) cell = key;
          else *status = GRID_CONFLICT;
        } else {
          plc_engine.probe_value = cell;
          ++plc_engine.probe_col_offset;
          // Only positive values and CELL_BLOCKED count as occupied. Other marks pass this test,
          // though grid_op::kTest refuses them and entering over them is a conflict.
          if (cell > 0 || cell == CELL_BLOCKED) *status = GRID_BLOCKED;
        }
      }
    }
  }
  if (parts < grid_parts::kPinsAndOutline || !image) return;
  const plc_image_data& data = plc_image(image);
  if ((*status != GRID_BLOCKED || (c && c->fixed())) && data.mount_kind == 0 && c)
    plc_grid_pins_op(c, key, plane, operation, status);
  // The outline on the opposite plane is taken on entry only; a test looks at the body and the
  // pins.
  if (operation == block_op::kEnter && plc_engine.opposite_block == 1 && data.both_sides &&
      (*status != GRID_BLOCKED || (c && c->fixed())))
    plc_grid_outline_enter(c, key, image, row, col, rotation, width, height, plane, status);
}

// Uses the stored pin cells as they are, without moving the component or clamping fixed ones, so a
// pin outside the grid blocks.
void plc_grid_pins_op(place_typ* c, int32_t key, int plane, int operation, int* status) {
  const plc_grid& g = G();
  auto& cells = G().cells[other_plane(plane)];
  for (term_typ* p = c->pins; p && *status != GRID_BLOCKED; p = p->next_in_list) {
    int32_t row, col;
    plc_pin_cell(p, &row, &col);
    if (row < 1 || row > g.grid_rows || col < 1 || col > g.grid_cols) {
      *status = GRID_BLOCKED;
      break;
    }
    int32_t& cell = cells[row][col];
    if (operation == block_op::kEnter) {
      if (cell == 0) cell = key;
      else if (cell != key) *status = GRID_CONFLICT;
    } else if (cell > 0 || cell == CELL_BLOCKED) {
      // The component's own key is no obstacle to its pins.
      if (cell != key) *status = GRID_BLOCKED;
    }
  }
}

void plc_grid_outline_enter(place_typ* c, int32_t key, const image_typ* image, int32_t row, int32_t col,
                            int rotation, int32_t width, int32_t height, int plane, int* status) {
  // Translates to grid_op::kEnter, because the outline step takes grid_op codes and not block_op
  // codes. kAll is passed since kPinsAndOutline would end that step before it writes a cell.
  plc_grid_outline_op(c, key, image, row, col, rotation, width, height, plane, grid_op::kEnter, status,
                      grid_parts::kAll);
}

// Marks a channel on both planes at each end of a pad, along its longer side. With a pitch of 100,
// a pad of 500 by 200 and length 0, pw is 5, ax is 3 and bx becomes 7, so a pin at column 20 marks
// columns 13 to 17 and 23 to 27 of its row.
void plc_mark_pin_escapes_comp(place_typ* c, int32_t value, int32_t length) {
  const plc_grid& g = G();
  if (!c || !g.built()) return;
  for (term_typ* p = c->pins; p; p = p->next_in_list) {
    int32_t row, col;
    plc_pin_cell(p, &row, &col);
    if (row < 1 || row > g.grid_rows || col < 1 || col > g.grid_cols) continue;
    int32_t pw = 1, ph = 1;
    int32_t xlo = p->x, ylo = p->y, xhi = p->x, yhi = p->y;
    // The shape list can run on into shapes of another owner, so the walk ends at the first one
    // that is not this pin's.
    for (const shape_typ* s = p->shape; s && s->p_object == p; s = s->next) {
      xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
      xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
    }
    if (g.cell_pitch_x > 0) pw = (xhi - xlo) / g.cell_pitch_x;
    if (g.cell_pitch_y > 0) ph = (yhi - ylo) / g.cell_pitch_y;
    // Half the pad in cells, rounded up, so that the channel begins at the pad's end and not
    // inside it. A pad smaller than a cell gives 0, and the channel then starts in the pin's own
    // cell.
    const int32_t ax = std::max(0, pw - pw / 2), ay = std::max(0, ph - ph / 2);
    int32_t bx = std::max(1, 2 * ax), by = std::max(1, 2 * ay);
    auto mark = [&](int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
      for (int plane = 0; plane < 2; ++plane) plc_grid_fill_empty(value, c0, c1, r0, r1, plane);
    };
    if (xhi - xlo >= yhi - ylo) {
      bx = std::max(bx + 1, ax + length);
      // Clamping both ends keeps the range in order and inside the grid; near an edge it shrinks
      // to the edge cell.
      mark(row, row, std::max(1, col - bx), std::max(1, col - ax));
      mark(row, row, std::min(g.grid_cols, col + ax), std::min(g.grid_cols, col + bx));
    } else {
      by = std::max(by + 1, ay + length);
      mark(std::max(1, row - by), std::max(1, row - ay), col, col);
      mark(std::min(g.grid_rows, row + ay), std::min(g.grid_rows, row + by), col, col);
    }
  }
}

// Stand-in until the placement model gives the smallest via and the outer
// wire width: the channels are as long as the pads' own arms.
void plc_mark_pin_escapes(place_typ* component) {
  if (component) {
    plc_mark_pin_escapes_comp(component, CELL_ESCAPE, 0);
    return;
  }
  // Without a component, only placed ones whose image has mount_kind 1 are marked; a component
  // given by the caller is marked whatever its kind.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (plc_is_placed(c) && plc_image(plc_side_image(c, c->side)).mount_kind == 1)
      plc_mark_pin_escapes_comp(c, CELL_ESCAPE, 0);
}

// Tests the cells first and runs the position check only when they are free, so attempts counts
// the checks made and not the ranges tried. The component is left at the trial position whether it
// is accepted or not.
void plc_try_cell_range(int32_t row_lo, int32_t row_hi, int32_t col_lo, int32_t col_hi, int* status, int plane,
                        int32_t* value, place_typ* c, int rotation, int anchor_kind, int* attempts, int32_t width,
                        int32_t height) {
  *status = GRID_OK;
  plc_grid_collect_occupants(row_lo, row_hi, col_lo, col_hi, status, plane, value);
  if (*status != GRID_OK) return;
  ++*attempts;
  int32_t row = row_lo, col = col_lo;
  // The given cell is then the far end of the footprint, and the origin cell is found by stepping
  // back: with anchor_kind 1, column 10 and width 4, the component starts at column 7 and ends at
  // 10.
  if (plc_engine.refine_on == 1 || plc_engine.anchor_far_end == 1) {
    if (anchor_kind == 1) col = col_lo - width + 1;
    if (anchor_kind == 3) row = row_lo - height + 1;
  }
  int32_t x = c->x, y = c->y;
  plc_cell_to_origin(c, row, col, rotation, plane, &x, &y);
  plc_set_comp_location(c, x, y, rotation, plane);
  int result = 0;
  plc_check_position(c, x, y, rotation, plane, 0, &result);
  place_pcb_auto_typ* record = plc_auto(c);
  // A clear check is not enough: site_missed also turns the candidate down. The offsets are read
  // from the record after the check, and kept as the candidate's only on success.
  if ((result & 0xfff) == 0 && plc_engine.site_missed != 1) {
    plc_engine.cand_offset_x = record->offset_x;
    plc_engine.cand_offset_y = record->offset_y;
    return;
  }
  *status = GRID_BLOCKED;
  if (result & 0xfff) {
    record->offset_x = plc_engine.best_offset_x;
    record->offset_y = plc_engine.best_offset_y;
  }
}

// Walks the design's components and enters the placed and fixed ones where they stand. The last
// one handled is returned through last, or null when there was none.
void plc_enter_fixed_components(place_typ** last) {
  const plc_extent_box& e = plc_engine.plc_extent;
  place_typ* handled = nullptr;
  // The components enter the zones afresh as they enter the grid.
  plc_zone_clear_usage();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    place_pcb_auto_typ* record = plc_auto(c);
    if (!record) continue;
    // Cleared before the placed test, so a component that no longer stands on the board loses the
    // mark of an earlier run.
    record->flags &= ~plc_auto_flags::kPreplaced;
    if (!plc_is_placed(c) && !c->fixed()) continue;
    handled = c;
    int rotation = plc_rotation_degrees(c);
    // Writes a full turn back to the design as 0, so that 36000 and 0 do not count as different
    // rotations.
    if (rotation == 0 && c->rotation >= 36000) c->rotation = 0;
    int32_t row = 1, col = 1, xlo = 0, ylo = 0, xhi = 0, yhi = 0;
    plc_origin_to_cell(c, &row, &col, rotation, c->side, c->x, c->y, &xlo, &ylo, &xhi, &yhi);
    // The body box is kept because the second plc_origin_to_cell call below overwrites these
    // variables with the box for the position without offsets.
    const int32_t body_xlo = xlo, body_ylo = ylo, body_xhi = xhi, body_yhi = yhi;
    const bool y_in = (ylo >= e.ylo && ylo <= e.yhi) || (yhi >= e.ylo && yhi <= e.yhi);
    const bool x_in = (xlo >= e.xlo && xlo <= e.xhi) || (xhi >= e.xlo && xhi <= e.xhi);
    // A component outside the extent by this test counts as placed and preplaced but takes no
    // cells.
    if (!y_in || (c->fixed() && !x_in)) {
      plc_set_placed(c, true);
      record->flags |= plc_auto_flags::kPreplaced;
      continue;
    }
    if (c->fixed()) plc_set_placed(c, true);
    record->flags |= plc_auto_flags::kPreplaced;
    plc_engine.best_offset_x = record->offset_x;
    plc_engine.best_offset_y = record->offset_y;
    // The cell is that of the position without the record's offset: x 1030 with an offset of 30 is
    // looked up at 1000.
    plc_origin_to_cell(c, &row, &col, rotation, c->side, c->x - record->offset_x, c->y - record->offset_y, &xlo,
                       &ylo, &xhi, &yhi);
    // Has to come before the commit, since outside a search the pin steps read the stored cells.
    plc_snap_pins_to_grid(c);
    // Entering keeps the component exactly where it stands.
    const int saved_apply = plc_engine.apply_to_design;
    plc_engine.apply_to_design = 0;
    int placed = 0;
    plc_commit_to_cell(c, row, col, c->side, rotation, plc_cells_wide(plc_side_image(c, c->side)),
                       plc_cells_high(plc_side_image(c, c->side)), &placed, 2);
    plc_engine.apply_to_design = saved_apply;
    if (plc_engine.zone_phase == 1 && plc_engine.enter_zones == 1)
      plc_zone_enter(c, rotation, c->side, c->x - record->offset_x, c->y - record->offset_y);
    // Done after the commit: entering a body over cells that already hold its own key would report
    // a conflict.
    hold_body_reach(c, record->serial, body_xlo, body_ylo, body_xhi, body_yhi);
    process_pending_events();
    // Tested at the end of a pass, so a stop does not leave a component half entered.
    if (plc_stop_requested()) break;
  }
  if (last) *last = handled;
  plc_engine.fixed_entered = 1;
}
