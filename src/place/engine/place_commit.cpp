/*
 * Turns a chosen cell, side and rotation into a finished placement. plc_commit_to_cell may first
 * slide the cell, then derives the origin, checks it, lets plc_commit_retry_ring search nearby
 * after a failure, and writes the outcome to the design, the component's record and the
 * connectivity model. The area sums follow, whose shares of the capacity can make
 * plc_raise_large_weights favour big unplaced components, and then the grid and zone entries.
 * Later steps read row, col, x and y as the slide and the ring left them, so the order matters.
 * Settings and running sums are shared through plc_engine.
 */
#include "place/engine/place_commit.h"

#include <algorithm>
#include <cmath>

#include "database/component.h"
#include "database/term.h"
#include "place/engine/align.h"
#include "place/engine/connectivity.h"
#include "place/engine/engine_conn.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/overlap.h"
#include "place/engine/place_cost.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/zone_grid.h"
#include "runtime/event_hooks.h"

int plc_rotation_hundredths(double degrees) {
  // The nudge away from zero keeps a value such as 89.9999999 from being cut to 89 by the
  // truncation below. 450.25 gives whole 450 and hundredths 25, so 9025; -90 gives -9000, which
  // wraps to 27000.
  const double r = degrees + (degrees < 0 ? -1e-6 : 1e-6);
  const int whole = static_cast<int>(r);
  const int hundredths = static_cast<int>((r - whole) * 100.0);
  int d = whole % 360;
  int total = d * 100 + hundredths;
  if (total < 0) total += 36000;
  return total;
}

void plc_check_position(place_typ* c, int32_t x, int32_t y, int rotation, int side, int skip, int* result) {
  // In ic mode a requested skip holds only when automatic checking is switched off and none of the
  // three other check settings asks for a check; otherwise the check runs anyway. Outside ic mode
  // the caller's skip is taken as given.
  if (plc_engine.ic_mode && !(plc_engine.no_auto_plc_check > 0 && plc_engine.check_component_box_only != 1 &&
                              plc_engine.check_all_plc_objects != 1 && (plc_engine.check_options & 2) == 0))
    skip = 0;
  *result = skip ? 0 : plc_try_position(c, x, y, rotation, side);
}

void plc_commit_retry_ring(place_typ* c, int32_t* row, int32_t* col, int32_t* x, int32_t* y, int rotation, int side) {
  // Diagonal and near cells come first and the starting cell itself last, as offset (0, 0).
  static constexpr int kOffsets[5] = {1, -1, 2, -2, 0};
  const plc_grid& g = plc_engine.grid;
  for (int dr : kOffsets)
    for (int dc : kOffsets) {
      // Clamping makes several offsets meet at the border: from row 1 both -1 and -2 give row 1,
      // so a cell there can be tried more than once.
      int32_t r = std::clamp(*row + dr, 1, g.grid_rows), k = std::clamp(*col + dc, 1, g.grid_cols);
      if (g.usable_line_mode[0] == 1 && g.usable_line_mode[1] == 1) plc_snap_cell_to_usable_lines(c, r, k, &r, &k);
      int32_t ox = c->x, oy = c->y;
      plc_cell_to_origin(c, r, k, rotation, side, &ox, &oy);
      // The component is really moved for each try, before its check. When no cell passes it stays
      // at the last one tried, and the caller's plc_place_comp puts it at the unchanged x and y.
      if (plc_engine.ic_mode) plc_set_comp_location_flipped(c, ox, oy, rotation, side, plc_engine.flip_code);
      else plc_set_comp_location(c, ox, oy, rotation, side);
      int result = 0;
      plc_check_position(c, ox, oy, rotation, side, 0, &result);
      if ((result & 0xfff) == 0) {
        *row = r, *col = k, *x = ox, *y = oy;
        plc_check_position(c, ox, oy, rotation, side, 0, &result);
        plc_auto(c)->check_result = result;
        return;
      }
    }
}

void plc_raise_large_weights() {
  plc_engine_state& e = plc_engine;
  if (e.plc_run_state == 'B') return;
  int group_count = 0;
  if (e.group_mode) {
    for (size_t k = 1; k < e.comp_records.size(); ++k) {
      // Counts the current group's unplaced components that matter for size: those with three or
      // more pins when discretes dominate, otherwise the non-discretes.
      const place_pcb_auto_typ& r = e.comp_records[k];
      if (!r.component || plc_is_placed(r.component) || r.place_group != e.current_place_group) continue;
      const plc_image_data& image = plc_image(plc_side_image(r.component, r.component->side));
      if (e.discrete_dominated == 1 ? image.pin_count >= 3 : !r.is_discrete) ++group_count;
    }
  }
  const bool large = e.placeable_count >= 50 && (!e.group_mode || group_count >= 50);
  const double base = large ? double(e.main_cell_w_int) * e.main_cell_h_int : double(e.grid_step_x) * e.grid_step_y;
  double largest = 0.0;
  for (size_t k = 1; k < e.comp_records.size(); ++k) {
    const place_typ* c = e.comp_records[k].component;
    if (!c) continue;
    const plc_image_data& image = plc_image(plc_side_image(c, c->side));
    largest = std::max(largest, image.cells_wide * image.cells_high);
  }
  // g is the largest footprint, placed or not, in units of base. For small problems f scales it
  // down to at most 7 on the first stage and 80 later: with base 4 and a largest area of 56, g is
  // 14, f is 0.5, and that component's q below is 56 * 0.5 / 4 + 1 = 8.
  const double g = base > 0 ? largest / base : 0.0;
  double f = 1.0;
  if (!large) f = e.overfull_stage == -1 ? (g > 7 ? 7 / g : 1.0) : (g > 80 ? 80 / g : 1.0);
  // The stage advances even when the ic mode test below returns without touching a weight, so the
  // crowding test that led here does not fire again for the same stage.
  ++e.overfull_stage;
  if (e.overfull_stage > 0) e.two_side_pressure = 1;
  if (e.ic_mode && e.overfull_stage <= 1 && (e.fit_util < 85.0 || e.placeable_count > 50)) return;
  for (size_t k = 1; k < e.comp_records.size(); ++k) {
    place_pcb_auto_typ& r = e.comp_records[k];
    if (!r.component || plc_is_placed(r.component) || r.is_discrete) continue;
    if (e.group_mode && r.place_group != e.current_place_group) continue;
    const plc_image_data& image = plc_image(plc_side_image(r.component, r.component->side));
    // Mount kind 0 takes area on both sides, so on a two-sided board it gets this extra whatever
    // its size; the area test comes after it.
    if (e.side_count == 2 && image.mount_kind == 0) r.weight += 5;
    const double a = image.cells_wide * image.cells_high;
    if (base <= 0 || a <= base) continue;
    const double q = a * f / base + 1;
    r.weight += static_cast<int32_t>(q);
    // Reached only by the call that finds the stage at -1. With q = 8 and 30 placeable components,
    // the first line adds 80 on top of the 8 already given.
    if (e.overfull_stage == 0) {
      if (e.placeable_count <= 49) r.weight += static_cast<int32_t>(10 * q);
      if (e.total_cells > 0 && e.keepout_cells / e.total_cells > 0.2) r.weight += static_cast<int32_t>(3 * q);
      if (e.fit_util > 85.0) r.weight += static_cast<int32_t>(5 * q);
      if (e.placeable_count < 20) r.weight += static_cast<int32_t>(40 * q);
    }
  }
}

void plc_commit_to_cell(place_typ* c, int32_t row, int32_t col, int side, int rotation, int32_t width, int32_t height,
                        int* placed, int kind) {
  plc_engine_state& e = plc_engine;
  place_pcb_auto_typ* record = plc_auto(c);
  // Without an automatic record nothing is committed and *placed keeps the caller's value.
  if (!c || !record) return;
  if (e.ic_mode) {
    c->flip_byte = static_cast<uint8_t>(e.saved_flip_code);
    e.flip_code = e.saved_flip_code;
  }
  // The local refinement slides the component up against its nearest
  // neighbour; components of a connectivity group stay where their group
  // put them.
  int32_t dc = e.main_cell_w_int, dr = e.main_cell_h_int;
  if (e.ic_mode) {
    dc = std::max(dc, e.grid_step_x - 1), dr = std::max(dr, e.grid_step_y - 1);
    // In site list or row mode the slide is forced on for every commit, with a reach of 2 or 4
    // grid steps across; other ic designs slide only when the fit is above 88 percent.
    if (e.site_list_mode || e.grid.row_mode == 1) {
      e.refine_on = 1, e.refine_done = 0;
      dc = (e.grid.row_mode == 1 ? 4 : 2) * e.grid_step_x;
    } else {
      e.refine_on = e.refine_done = 0;
      if (e.fit_util > 88.0) e.refine_on = 1;
    }
  }
  if (e.refine_on == 1 && e.refine_done == 0 && e.zone_side_lock == 1 && e.zone_phase == 0 &&
      !(record->flags & plc_auto_flags::kNoRefine) && !record->is_discrete && record->group == 0) {
    e.site_missed = 0;
    const int row_code = e.ic_mode && (e.site_list_mode || e.grid.row_mode == 1) ? -1 : 2;
    plc_slide_to_neighbour(c, row, col, rotation, side, &row, &col, 2, row_code, dc, dr);
    // The slide can leave a surface-mount component over a neighbour.
    if (!e.ic_mode && plc_image(plc_side_image(c, side)).mount_kind == 1 &&
        (e.side_count == 2 || (record->is_discrete == 0 && side != e.large_side)))
      plc_try_relocate(c, row, col, side, rotation, &row, &col);
  }
  e.last_committed = c;
  *placed = 1;
  record->offset_x = e.best_offset_x;
  record->offset_y = e.best_offset_y;
  int32_t x = c->x, y = c->y;
  plc_cell_to_origin(c, row, col, rotation, side, &x, &y);
  // A forced position replaces the origin only; row and col still name the requested or slid cell.
  if (e.forced_position) x = e.forced_x, y = e.forced_y;
  ++e.commit_count;
  // Committing an already placed component again does not count it twice, which the completion
  // test at the end relies on.
  if (!plc_is_placed(c)) {
    plc_set_placed(c, true);
    ++e.newly_placed_count;
  }
  if (e.apply_to_design == 1 && !(e.setup_state == 3 || kind == commit_kind::kNoCheck)) {
    const bool exempt = e.mode_code == 60 || e.mode_code == 8;
    if (e.zone_phase == 0) {
      int result = 0;
      plc_check_position(c, x, y, rotation, side, e.ic_mode && e.grid.row_mode == 1, &result);
      record->check_result = result;
      // Fixed components and modes 60 and 8 keep their position despite a failed check. If the
      // ring finds nothing either, the component is still placed below, with the failing result
      // left in its record.
      if ((result & 0xfff) && !c->fixed() && !exempt) plc_commit_retry_ring(c, &row, &col, &x, &y, rotation, side);
    }
    plc_place_comp(c, 1, x, y, rotation, side, e.redraw_mode);
  } else if (e.apply_to_design == 1) {
    plc_place_comp(c, 1, x, y, rotation, side, e.redraw_mode);
  }
  plc_snap_pins_to_grid(c);
  record->grid_row = record->trial_row = row;
  record->grid_col = record->trial_col = col;
  if (e.apply_to_design == 1 && !c->fixed()) {
    c->x = x, c->y = y;
    for (term_typ* p = c->pins; p; p = p->next_in_list) {
      int32_t r = row, k = col;
      int exact = 0;
      // The column comes before the row in this call, while plc_set_pin_cell takes the row first.
      plc_grid_cell_of_point(p->x, p->y, &k, &r, &exact);
      plc_set_pin_cell(p, r, k);
    }
  }
  // The result is below 36000, so it fits the 16-bit field.
  c->rotation = static_cast<uint16_t>(plc_rotation_hundredths(rotation));
  e.last_placed_row = row;
  e.last_placed_col = col;
  c->side = static_cast<uint8_t>(side);
  plc_conn_sync_component(c);
  // The nets' evaluation follows the component once the model holds its
  // new cells.
  if (e.apply_to_design == 1) plc_update_comp_net_boxes(plc_comp_index(c), side);

  const plc_image_data& image = plc_image(plc_side_image(c, side));
  // Half of the usable cells, at least 1 so that the shares below can be divided. With 1000 cells,
  // 100 keepout, 100 ring and no occupied keepout it is 400, and a side counts as crowded above
  // 120 cells.
  const double capacity = std::max(1.0, (e.total_cells - e.keepout_cells - e.ring_cells + e.keepout_occupied_cells) * 0.5);
  if (e.zone_side_lock == 1) {
    const double a = double(width) * height;
    (side ? e.area_bottom : e.area_top) += a;
    e.area_all += a;
    // An area of 10 with mount kind 0 adds 10 to top, bottom and area_sides, and 20 to area_all.
    // Other kinds add 10 to their own side and to area_sides, and 10 to area_all, or 20 on a
    // one-sided board.
    if (image.mount_kind == 0) {
      e.area_sides += a;
      e.area_all += a;
      (side ? e.area_top : e.area_bottom) += a;
    } else {
      e.area_sides += a;
      if (e.side_count == 1) e.area_all += a;
    }
    if (e.zone_phase == 0) plc_zone_enter(c, rotation, side, x - record->offset_x, y - record->offset_y);
  }
  // The crowding tests read the stage as it stands at each test.
  auto crowded = [&](double share, double limit, int stage) {
    if (share > limit && e.overfull_stage == stage) plc_raise_large_weights();
  };
  // A raise moves the stage on, so at most one of the 0.3 tests acts, but the 0.6 tests after it
  // may raise again within the same commit.
  crowded(e.area_top / capacity, 0.3, 0);
  crowded(e.area_bottom / capacity, 0.3, 0);
  crowded(e.area_sides / (2 * capacity), 0.3, 0);
  crowded(e.area_top / capacity, 0.6, 1);
  crowded(e.area_bottom / capacity, 0.6, 1);
  crowded(e.area_sides / (2 * capacity), 0.6, 1);
  if (e.area_total < 1.0) e.area_total = 1.0;
  crowded(e.area_all / e.area_total, 0.4, 0);
  crowded(e.area_all / e.area_total, 0.65, 1);

  if (e.zone_phase == 0) {
    int status = GRID_OK;
    plc_grid_block_op(c, record->serial, plc_side_image(c, side), row, col, rotation, width, height, side,
                      block_op::kEnter, &status, grid_parts::kAll);
    if (e.zone_side_lock == 1) {
      int32_t zone_col = 0, zone_row = 0;
      plc_zone_find_by_cell(col, row, 0, &zone_col, &zone_row);
      plc_zone_set_owner(c, side, zone_row, zone_col);
    }
  }
  if (image.mount_kind == 1 && !record->is_discrete && e.pin_escape_on == 1) plc_mark_pin_escapes(c);
  // Once every counted component has been newly placed, the abort flag is set.
  if (e.comp_count > 0 && e.comp_count == e.newly_placed_count) e.abort = 1;
  process_pending_events();
}
