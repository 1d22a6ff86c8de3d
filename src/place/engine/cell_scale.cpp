#include "place/engine/cell_scale.h"

#include <algorithm>
#include <cmath>

#include "database/component.h"
#include "database/library.h"
#include "place/engine/area_estimate.h"
#include "place/engine/area_stats.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/grid_stats.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "runtime/layout_mode.h"
#include "runtime/event_hooks.h"

namespace {

plc_engine_state& scale_engine() { return plc_engine; }

// An image left out of the choices: no instance on the board, or one that
// fixed components use while fewer large components are fixed than take
// part (the set-up's count of image kinds marks those images).
bool left_out(const image_typ* image) {
  const plc_engine_state& e = plc_engine;
  if (plc_image_area_of(image).instances == 0) return true;
  return plc_image(image).fixed_use && e.fixed_large_count < e.placeable_count;
}

// Clears the grid of components and enters those that stay put.
void reenter_placed() {
  plc_grid_clear_components(plc_engine.grid.grid_rows, plc_engine.grid.grid_cols);
  plc_enter_fixed_components(nullptr);
}

// The slot lattice starts inside the border and the blocked margins, a
// cell clear of both.
void reset_lattice_start() {
  plc_engine_state& e = plc_engine;
  e.start_row = e.border_cells + e.lo_margin_rows + 2;
  e.start_col = e.border_cells + e.lo_margin_cols + 2;
}

double largest_image_area() {
  double largest = 0.0;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    const plc_image_area& a = plc_image_area_of(i);
    if (a.instances > 0) largest = std::max(largest, a.cell_w * a.cell_h);
  }
  return largest;
}

// Visits up to points lattice points row by row from the start cell,
// stepping by the grid steps, and counts those where the main image's
// footprint fits; records the first row's columns and every row.
int lattice_slots(int points, int col_end, int row_end) {
  plc_engine_state& e = plc_engine;
  const image_typ* main = e.main_image;
  if (!main || points <= 0) return 0;
  const int32_t w = plc_cells_wide(main), h = plc_cells_high(main);
  int fitted = 0;
  int32_t row = e.start_row, col = e.start_col;
  bool first_row = true;
  for (int k = 0; k < points && row <= row_end; ++k) {
    if (first_row) e.site_cols.push_back(col);
    if (row + h - 1 <= row_end && col + w - 1 <= col_end) {
      int status = GRID_OK;
      plc_grid_footprint(nullptr, 0, row, col, 0, w, h, 0, &status, grid_op::kTest, 0, 0, grid_parts::kFootprint);
      if (status == GRID_OK) ++fitted;
    }
    if (col + e.grid_step_x > col_end) {
      e.site_rows.push_back(row);
      row += e.grid_step_y;
      col = e.start_col;
      first_row = false;
    } else {
      col += e.grid_step_x;
    }
  }
  return fitted;
}

}  // namespace

void plc_fit_cell_scale(int* done, int pass_kind) {
  plc_engine_state& e = scale_engine();
  if (done) *done = 0;
  e.main_count = 0;
  e.main_replaced = 0;
  e.main_image = nullptr;
  e.target_util = e.input_target_util;
  e.area_scale = e.pct_scale = 1.0;
  e.fit_util = 0.0;
  // The margins are measured on the grid holding only what stays put.
  reenter_placed();
  plc_grid_row_counts(0, 0);
  plc_grid_column_counts(0, 0);
  plc_grid_row_counts(0, 2);
  plc_grid_column_counts(0, 2);
  plc_find_grid_margins();
  reset_lattice_start();
  // Stand-in until images carry the engine's class flags: no reference
  // cell is chosen, it stays one cell, and so does the halo step.
  e.ref_cell_w = e.ref_cell_h = 1.0;
  const image_typ* main = nullptr;
  double main_weight = 0.0;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    if (left_out(i)) continue;
    const double weight = plc_image_area_of(i).area_weight;
    if (!main || weight > main_weight) main = i, main_weight = weight;
  }
  if (main) {
    // A smaller image of at least a quarter of the main one's area, with
    // more instances, probes the board more finely.
    const plc_image_area& m = plc_image_area_of(main);
    const image_typ* smaller = nullptr;
    double smaller_weight = 0.0;
    for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
      if (i == main || left_out(i)) continue;
      const plc_image_area& a = plc_image_area_of(i);
      if (a.cell_w > 6 * a.cell_h || a.cell_h > 6 * a.cell_w) continue;
      if (a.cell_w >= m.cell_w / 2 || a.cell_h >= m.cell_h / 2) continue;
      if (a.instances <= m.instances || a.area_weight <= m.area_weight / 4) continue;
      if (!smaller || a.area_weight > smaller_weight) smaller = i, smaller_weight = a.area_weight;
    }
    if (smaller) {
      const plc_image_area& s = plc_image_area_of(smaller);
      if (2 * s.cell_w < m.cell_w && 2 * s.cell_h < m.cell_h && s.instances > m.instances)
        main = smaller, e.main_replaced = 1;
    }
    e.main_image = main;
    e.main_count = plc_image_area_of(main).instances;
    e.main_cell_w = plc_image_area_of(main).cell_w;
    e.main_cell_h = plc_image_area_of(main).cell_h;
  } else {
    e.main_cell_w = e.main_cell_h = 1.0;
  }
  if (pass_kind == 0) {
    e.main_cell_cols = static_cast<int>(e.main_cell_w);
    e.main_cell_rows = static_cast<int>(e.main_cell_h);
  }
  e.halo_step = std::min(e.ref_cell_w, e.ref_cell_h);
  e.ref_aspect = std::max(e.ref_cell_w / e.ref_cell_h, e.ref_cell_h / e.ref_cell_w) + 1;
  e.halo_step_int = std::max(1, static_cast<int>(e.halo_step));
  e.main_cell_w_int = std::max(1, static_cast<int>(e.main_cell_w));
  e.main_cell_h_int = std::max(1, static_cast<int>(e.main_cell_h));
  // A main cell too large for the grid to hold the components' share of it
  // would make every band the whole board.
  const int limit = std::max(1, e.side_count == 2 ? std::min(e.placeable_count / 2, 20) : std::min(e.placeable_count, 30));
  if (double(e.main_cell_w_int) * e.main_cell_h_int > double(e.grid.grid_rows) * e.grid.grid_cols / limit) {
    e.main_cell_w_int = std::min(e.main_cell_w_int, 15);
    e.main_cell_h_int = std::min(e.main_cell_h_int, 15);
  }
  const double saved_ref_w = e.ref_cell_w, saved_ref_h = e.ref_cell_h, saved_halo = e.halo_step;

  plc_area_statistics(pass_kind);
  const int R = e.grid.grid_rows, C = e.grid.grid_cols;
  if (e.main_cell_w >= C || e.main_cell_h >= R) e.start_row = e.start_col = 1;
  const double placed_saved = e.placed_area;
  const double mw = std::max(1.0, e.main_cell_w), mh = std::max(1.0, e.main_cell_h);
  const double A = mw * mh;

  if (pass_kind == 0) {
    const double a = double(e.main_cell_w_int) * e.main_cell_h_int;
    // Parts placed before the run hardly change the demand when they are a
    // large share of it.
    const double placed = e.placed_area > e.area_total / 4 ? 0.0 : e.placed_area;
    const double placed_th = placed > 0 ? e.placed_th_area : 0.0;
    const double placed_smd = placed > 0 ? e.placed_smd_area : 0.0;
    const double util_cells = plc_utilization(0, e.area_scale, false, nullptr, false).area;
    // The components the sizing leaves out of the statistics (the
    // discretes) go to the second side: their area needs no slot here.
    const double second = e.excluded_area, second_th = e.excluded_th_area;
    e.slots_demand = static_cast<int>((util_cells - placed) / a);
    const int s2 = static_cast<int>(second / A);
    e.slots_through_hole = static_cast<int>((e.th_area_total - placed_th - second_th) / (2 * A));
    const int s = static_cast<int>((e.area_total - placed) / A);
    const double X = e.smd_area_total - (second - second_th) - placed_smd;
    e.slots_needed = s - s2 - e.slots_through_hole;
    if (e.side_count != 2) {
      e.slots_needed -= static_cast<int>(X / (2 * A));
      e.slots_demand -= static_cast<int>(X / (2 * a));
      e.slots_needed = std::max(e.slots_needed, static_cast<int>(X / (2 * A)) + e.slots_through_hole);
      e.slots_total = e.slots_needed + e.slots_through_hole + static_cast<int>(X / (2 * A));
    } else {
      e.slots_total = s2 - static_cast<int>(second_th / (2 * A)) + e.slots_through_hole + e.slots_needed;
    }
  }

  if (pass_kind == 2) {
    auto utilization = [&] {
      double u = plc_utilization(0, e.area_scale, false, nullptr, false).pct;
      if (e.util_pct - 10 > u) u = e.util_pct;
      return u;
    };
    double u = utilization();
    const double tolerance = e.main_count > 0.8 * e.slots_total ? 0.0 : 5.0;
    int trials = 18;
    if ((is_ic_mode() && e.expansion != 1) || e.util_pct >= 100) trials = 1;
    if (is_ic_mode() && e.expansion != 1) e.area_scale = 1.0;
    e.fit_util = u;
    const double target_saved = e.target_util;
    int fitted = 0;
    auto enough = [&] { return fitted + e.slots_needed * tolerance / 100 >= e.slots_needed; };
    bool stopped = false;
    for (int outer = 0; outer < 2 && !stopped; ++outer) {
      if (enough()) break;
      if (outer == 1) {
        u = utilization();
        e.fit_util = u;
        e.target_util = target_saved;
        fitted = 0;
      }
      for (int trial = 1; trial <= trials; ++trial) {
        process_pending_events();
        if (plc_stop_requested() || e.abort) {
          stopped = true;
          break;
        }
        if (trial > 1 && enough()) break;
        if (trial > 2 && e.area_scale == 1.0) break;
        reset_lattice_start();
        if (trial > 1) e.target_util -= 2.5;
        e.area_scale = 1.0;
        if (e.fit_util > 0 && e.fit_util < e.target_util && (!is_ic_mode() || e.expansion == 1))
          e.area_scale = e.target_util / e.fit_util;
        e.pct_scale = e.fit_util > 0 ? 100 / e.fit_util : 1.0;
        e.site_cols.clear();
        e.site_rows.clear();
        const double root = std::sqrt(e.area_scale);
        double sw = mw * root, sh = mh * root;
        int reach = 0;
        if (sw >= C || sh >= R) {
          e.start_row = e.start_col = 1;
          reach = 1;
          if (sw >= C) sw = mw;
          if (sh >= R) sh = mh;
        }
        e.grid_step_x = std::max(1, static_cast<int>(sw));
        e.grid_step_y = std::max(1, static_cast<int>(sh));
        e.halo_step = saved_halo * root;
        e.ref_cell_w = saved_ref_w * root, e.ref_cell_h = saved_ref_h * root;
        e.halo_min_cells = static_cast<int>(e.halo_step);
        e.ref_cell_w_int = std::max(1, static_cast<int>(e.ref_cell_w));
        e.ref_cell_h_int = std::max(1, static_cast<int>(e.ref_cell_h));
        const int col_end = C - e.hi_margin_cols + reach, row_end = R - e.hi_margin_rows + reach;
        const int rx = std::max(0, col_end - e.start_col + 1) % e.grid_step_x;
        const int ry = std::max(0, row_end - e.start_row + 1) % e.grid_step_y;
        double capacity = (e.total_cells - e.ring_cells - e.placed_area - double(rx) * ry + e.keepout_occupied_cells -
                           e.keepout_cells) / (sw * sh) + 1;
        int points = static_cast<int>(capacity);
        if (e.side_count == 2)
          points -= static_cast<int>((e.th_area_total - e.placed_area) * e.pct_scale / (2 * A));
        else
          points /= 2;
        plc_grid_clear_components(R, C);
        plc_enter_fixed_components(nullptr);
        if (e.area_total / 4 < largest_image_area()) plc_grid_clear_components(R, C);
        fitted = lattice_slots(points, col_end, row_end);
        if (e.side_count == 2 && e.area_total > 0)
          fitted += static_cast<int>(fitted * e.smd_area_total / e.area_total);
        e.slots_fitted = fitted;
      }
    }
    if (stopped) return;
  }

  e.placed_area = placed_saved;
  e.max_target_util = std::max(e.max_target_util, e.input_target_util);
  if (e.max_target_util < e.fit_util && e.max_target_util - 5 < e.util_int_pct) e.refine_on = 1;
  if (e.congested == 1) {
    if (e.fit_util > 75) e.refine_on = 1;
  } else if (e.decap_front == 0) {
    e.refine_on = 0;
  }
  if (e.spread_more == 0 && e.util_pct >= 83 && e.util_int_pct > 81 && e.util_dense_mark + 8 < e.util_ref)
    e.refine_on = 1;
  if ((e.side_share_front > 65 || e.side_share_back > 65) && e.keepout_share <= 0.1) e.refine_on = 0;
  double r = pass_kind == 2 ? e.fit_util : 0.0;
  if (r <= 1.0) r = e.fit_util;
  if (r <= 1.0) r = 1.0;
  e.zone_area_scale = pass_kind > 0 ? 100 / r : 1.0;
  if (done) *done = 1;
  reenter_placed();
}

const image_typ* plc_main_image() { return scale_engine().main_image; }
