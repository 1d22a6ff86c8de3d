/*
 * Takes placed components one at a time out of the occupancy grid, looks for a cell clear of their
 * neighbours and commits them there. The pass in plc_remove_overlaps drives it: it resets the
 * marks, runs the marking alignment, then resolves each component and, where smaller neighbours
 * were seen, those neighbours too. The routines talk through plc_engine, which holds the occupant
 * list of the latest scan, the best offsets, the target and the forced position, so a later scan
 * or relocation overwrites what an earlier one left. The box and shift helpers work out geometry
 * only and leave the grid to others.
 */
#include "place/engine/overlap.h"

#include <cstdlib>
#include <vector>

#include "database/component.h"
#include "place/engine/align.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/grid_scans.h"
#include "place/engine/place_commit.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/model/relocate.h"
#include "runtime/event_hooks.h"

namespace overlap_steps {


// A box relative to the origin turned counter-clockwise and, on the back,
// mirrored in x, then moved to the origin.
void place_box(int32_t bxl, int32_t byl, int32_t bxh, int32_t byh, int32_t x, int32_t y, int side, int rotation,
               int32_t* xl, int32_t* xh, int32_t* yl, int32_t* yh) {
  // Example: x -10..30 and y -5..15 turned by 90 give x -15..5 and y -10..30. On side 1 the x
  // range then becomes -5..15, so with the origin at (100, 200) the box is x 95..115, y 190..230.
  int32_t lx = 0, hx = 0, ly = 0, hy = 0;
  switch (rotation) {
    case 0: lx = bxl, hx = bxh, ly = byl, hy = byh; break;
    case 90: lx = -byh, hx = -byl, ly = bxl, hy = bxh; break;
    case 180: lx = -bxh, hx = -bxl, ly = -byh, hy = -byl; break;
    case 270: lx = byl, hx = byh, ly = -bxh, hy = -bxl; break;
    default: return;
  }
  if (side == 1) {
    const int32_t t = lx;
    // Mirroring negates and swaps the two x edges, which keeps the low edge below the high one.
    lx = -hx, hx = -t;
  } else if (side != 0) {
    return;
  }
  *xl = x + lx, *xh = x + hx, *yl = y + ly, *yh = y + hy;
}

// The small flag of the component's record against the class worked.
bool in_class(place_typ* c, int small_class) {
  const int32_t flag = plc_auto(c)->is_discrete;
  // A flag other than 0 or 1 counts in both classes.
  return (flag != 0 && flag != 1) || flag == small_class;
}

bool takes_part(place_typ* c, int small_class) {
  const place_pcb_auto_typ* record = plc_auto(c);
  if (!record || !in_class(c, small_class) || c->fixed() || !plc_is_placed(c)) return false;
  if (plc_image(plc_side_image(c, c->side)).mount_kind != 1 || plc_keeps_exact_position(c)) return false;
  return !plc_engine.selected_only || c->isSelected();
}

// The last row and column are inclusive: a part three cells wide at column 5 ends at column 7.
void footprint_span(place_typ* c, int side, int rotation, int32_t row, int32_t col, int32_t* row_hi,
                    int32_t* col_hi) {
  int32_t w = 1, h = 1;
  plc_rotated_cells(c, side, rotation, &w, &h);
  *row_hi = row + h - 1, *col_hi = col + w - 1;
}

int shift_along(bool along_x, int32_t a1, int32_t a2, int32_t b1, int32_t b2, place_typ* c, int32_t* x, int32_t* y,
                int rotation, int side, int32_t base, int32_t fixed_shift, int use_fixed) {
  // Lines up either the low edges or the high edges, whichever pair is closer; a tie takes the low
  // ones. With a 0..10 and b -3..11 the distances are 3 and 1, so the shift is 11 - 10 = 1.
  int32_t s = std::abs(a1 - b1) <= std::abs(a2 - b2) ? b1 - a1 : b2 - a2;
  if (use_fixed == 1) s = fixed_shift;
  int32_t px = along_x ? base + s : *x, py = along_x ? *y : base + s;
  int32_t row = 1, col = 1, fxl = 0, fyl = 0, fxh = 0, fyh = 0;
  // The shifted origin is turned into a cell and back, so the position checked is the one that
  // cell gives and can differ from base + s.
  plc_origin_to_cell(c, &row, &col, rotation, side, px, py, &fxl, &fyl, &fxh, &fyh);
  plc_cell_to_origin(c, row, col, rotation, side, &px, &py);
  const int result = plc_try_position(c, px, py, rotation, side);
  // Only the low twelve bits of the result refuse the position; higher bits do not.
  if (result & 0xfff) return 2;
  if (along_x) *x = px;
  else *y = py;
  return 0;
}

}  // namespace overlap_steps

using namespace overlap_steps;

void plc_halo_box(const image_typ* image, int32_t x, int32_t y, int side, int rotation, int32_t* xl, int32_t* xh,
                  int32_t* yl, int32_t* yh) {
  const plc_image_data& d = plc_image(image);
  place_box(d.xlo, d.ylo, d.xhi, d.yhi, x, y, side, rotation, xl, xh, yl, yh);
}

void plc_spacing_box(const image_typ* image, int32_t x, int32_t y, int side, int rotation, int32_t* xl,
                     int32_t* xh, int32_t* yl, int32_t* yh) {
  const plc_image_data& d = plc_image(image);
  place_box(d.base_xlo, d.base_ylo, d.base_xhi, d.base_yhi, x, y, side, rotation, xl, xh, yl, yh);
}

void plc_pin_extent_box(const image_typ* image, int32_t x, int32_t y, int side, int rotation, int32_t* xl,
                        int32_t* xh, int32_t* yl, int32_t* yh) {
  // The halo box less the insets from its edges to the pads is the pads'
  // own box, whatever the halo has grown to.
  const plc_image_data& d = plc_image(image);
  place_box(d.pad_xlo, d.pad_ylo, d.pad_xhi, d.pad_yhi, x, y, side, rotation, xl, xh, yl, yh);
}

int plc_try_shift_x(int32_t a1, int32_t a2, int32_t b1, int32_t b2, place_typ* c, int32_t* x, int32_t* y,
                    int rotation, int side, int32_t base, int32_t fixed_shift, int use_fixed) {
  return shift_along(true, a1, a2, b1, b2, c, x, y, rotation, side, base, fixed_shift, use_fixed);
}

int plc_try_shift_y(int32_t a1, int32_t a2, int32_t b1, int32_t b2, place_typ* c, int32_t* x, int32_t* y,
                    int rotation, int side, int32_t base, int32_t fixed_shift, int use_fixed) {
  return shift_along(false, a1, a2, b1, b2, c, x, y, rotation, side, base, fixed_shift, use_fixed);
}

// Expects the component to be out of the grid already, since its own footprint would otherwise be
// found as an occupant. The early returns leave the given cell as the answer.
void plc_try_relocate(place_typ* c, int32_t row, int32_t col, int side, int rotation, int32_t* new_row,
                      int32_t* new_col) {
  plc_engine_state& e = plc_engine;
  place_pcb_auto_typ* record = plc_auto(c);
  *new_row = row, *new_col = col;
  record->offset_x = e.best_offset_x, record->offset_y = e.best_offset_y;
  const int32_t kept_x = e.best_offset_x, kept_y = e.best_offset_y;
  const image_typ* image = plc_side_image(c, side);
  const plc_image_data& data = plc_image(image);
  if (data.mount_kind == 0) return;
  int32_t row_hi = row, col_hi = col;
  footprint_span(c, side, rotation, row, col, &row_hi, &col_hi);
  int32_t x = c->x, y = c->y;
  plc_cell_to_origin(c, row, col, rotation, side, &x, &y);
  plc_box4 pins, spacing;
  plc_pin_extent_box(image, x, y, side, rotation, &pins.xl, &pins.xh, &pins.yl, &pins.yh);
  plc_spacing_box(image, x, y, side, rotation, &spacing.xl, &spacing.xh, &spacing.yl, &spacing.yh);
  if (row_hi > e.grid.grid_rows || col_hi > e.grid.grid_cols) return;
  int row_kind = data.row_kind;
  // A quarter turn exchanges row kinds 1 and 2 (3 - 1 = 2, 3 - 2 = 1); other kinds are unaffected
  // by rotation.
  if ((rotation == 90 || rotation == 270) && (row_kind == 1 || row_kind == 2)) row_kind = 3 - row_kind;
  int empty = 0, found = 0, blocked = 0;
  plc_grid_scan_rect(col, col_hi, row, row_hi, side, 0, &empty, &found, &blocked);
  if (found == 0) return;
  int32_t r = row, k = col;
  int status = 0;
  plc_relocate_from_overlaps(found, c, image, &r, &k, row_kind, row, col, x, y, pins, spacing, side, rotation, 0,
                             &status);
  // Status 2 or 3 accepts the new cell together with the offsets left in the record. Status 0 puts
  // the engine's earlier offsets back, and any other status changes neither cell nor offsets here.
  if (status == 3 || status == 2) {
    e.best_offset_x = record->offset_x, e.best_offset_y = record->offset_y;
    e.refine_done = 1;
    *new_row = r, *new_col = k;
  } else if (status == 0) {
    e.best_offset_x = kept_x, e.best_offset_y = kept_y;
  }
}

// The early returns before the reset do not write *found, so the caller has to initialise it.
void plc_resolve_overlap(place_typ* c, int* found, int mode) {
  plc_engine_state& e = plc_engine;
  place_pcb_auto_typ* record = plc_auto(c);
  if (!record) return;
  // The class is read from small_pass, not passed in, so small_pass must agree with the class
  // plc_remove_overlaps is working.
  if ((record->is_discrete == 1 && e.small_pass == 0) || (record->is_discrete == 0 && e.small_pass == 1)) return;
  if (c->fixed() || !plc_is_placed(c) || plc_keeps_exact_position(c)) return;
  const image_typ* image = plc_side_image(c, c->side);
  if (plc_image(image).mount_kind == 0 || (e.selected_only == 1 && !c->isSelected())) return;
  *found = 0;
  const int side = c->side, rotation = plc_rotation_degrees(c);
  const int32_t row = record->grid_row, col = record->grid_col;
  int32_t row_hi = row, col_hi = col;
  footprint_span(c, side, rotation, row, col, &row_hi, &col_hi);
  int empty = 0, n = 0, blocked = 0;
  // The component has not been lifted out yet, so the list can contain it too; the loop below
  // skips it.
  plc_grid_scan_rect(col, col_hi, row, row_hi, side, 0, &empty, &n, &blocked);
  if (n == 0) return;
  if (mode == 1) {
    const int32_t spans_r = row_hi - row, spans_c = col_hi - col;
    for (int i = 1; i <= n; ++i) {
      place_typ* q = plc_comp_by_index(e.occupants[static_cast<size_t>(i)]);
      if (!q || q == c) continue;
      const image_typ* q_image = plc_side_image(q, q->side);
      if (plc_image(q_image).mount_kind != 1 || (e.small_pass == 1 && plc_auto(q)->is_discrete != 1)) continue;
      place_pcb_auto_typ* qr = plc_auto(q);
      int32_t q_row_hi = qr->grid_row, q_col_hi = qr->grid_col;
      footprint_span(q, q->side, plc_rotation_degrees(q), qr->grid_row, qr->grid_col, &q_row_hi, &q_col_hi);
      // A neighbour counts only when it is smaller in both directions. For a part of 4 rows by 3
      // columns the spans are 3 and 2: a 3 by 2 neighbour (2 and 1) counts, a 3 by 3 one (2 and 2)
      // does not.
      if (q_row_hi - qr->grid_row < spans_r && q_col_hi - qr->grid_col < spans_c) {
        if (qr->mark) qr->mark = 0;
        *found = n;
      }
    }
    // Tested after the loop, so a marked component stays put while *found still sends the caller
    // to its smaller neighbours.
    if (record->mark) return;
  }
  // Saved before the footprint is removed; the target is read back after the relocation as the
  // forced position.
  e.overlap_target_x = c->x, e.overlap_target_y = c->y;
  e.flip_code = c->flip_byte;
  e.best_offset_x = record->offset_x, e.best_offset_y = record->offset_y;
  // Must come before the relocation, whose scan would otherwise meet the component itself.
  plc_remove_footprint(c, row, col, rotation, side);
  int32_t new_row = row, new_col = col;
  plc_try_relocate(c, row, col, side, rotation, &new_row, &new_col);
  e.forced_x = e.overlap_target_x, e.forced_y = e.overlap_target_y;
  e.forced_position = 1;
  int placed = 0;
  plc_commit_to_cell(c, new_row, new_col, side, rotation, plc_cells_wide(image), plc_cells_high(image), &placed,
                     commit_kind::kOrdinary);
  // The forced position holds for this one commit and must not carry over to later ones.
  e.forced_position = 0;
}

void plc_remove_overlaps(int small_class) {
  plc_engine_state& e = plc_engine;
  int counts[2] = {0, 0};
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (takes_part(c, small_class)) ++counts[c->side ? 1 : 0];
  // Unless side_count is 2, the pass runs only when both sides have a component taking part:
  // counts of 5 and 0 end it here.
  if (e.side_count != 2 && !(counts[0] > 0 && counts[1] > 0)) return;
  // Clears the marks of both classes before the alignment pass, so that none from an earlier run
  // holds a component in place.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (place_pcb_auto_typ* record = plc_auto(c)) record->mark = 0;
  e.move_flag = 0;
  plc_align_pass(small_class, align_variant::kMarking, 0);
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!plc_auto(c)) continue;
    int found = 0;
    plc_resolve_overlap(c, &found, 1);
    if (found) {
      place_pcb_auto_typ* record = plc_auto(c);
      // The cell is read from the record again because the resolving may have moved the component.
      int32_t row_hi = record->grid_row, col_hi = record->grid_col;
      footprint_span(c, c->side, plc_rotation_degrees(c), record->grid_row, record->grid_col, &row_hi, &col_hi);
      int empty = 0, n = 0, blocked = 0;
      plc_grid_scan_rect(record->grid_col, col_hi, record->grid_row, row_hi, c->side, 0, &empty, &n, &blocked);
      // The resolving below scans again: the list is taken first.
      std::vector<int32_t> occupants(e.occupants.begin() + 1, e.occupants.begin() + 1 + n);
      for (int32_t number : occupants) {
        place_typ* q = plc_comp_by_index(number);
        // Mode 0 ignores marks and looks for no smaller neighbours, so the resolving goes one
        // level deep.
        if (q && plc_auto(q)->mark == 0) plc_resolve_overlap(q, &found, 0);
      }
    }
    process_pending_events();
    // Tested between components, so a stop does not fall between a removal and its commit.
    if (plc_stop_requested() || e.abort) break;
  }
}
