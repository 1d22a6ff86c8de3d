/*
 * Measures how full the grid is and sets the engine's congestion flags from it. The row and column
 * counts feed plc_find_grid_margins, whose four margins then split the grid for the cell and gap
 * totals; plc_congestion_flags turns totals into percentages and flags. The steps pass their
 * results through plc_engine, so the counts must be filled before the margins are sought, and the
 * margins found before the flags are set.
 */
#include "place/engine/grid_stats.h"

#include <algorithm>
#include <vector>

#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "runtime/layout_mode.h"

namespace {

plc_engine_state& stats_grid_engine() { return plc_engine; }

// The pin escape mark is the engine's own note beside a pad: room a wire
// may use, never a blocked cell.
bool stats_blocked(int32_t v) { return v < 0 && v != CELL_ESCAPE; }
bool stats_occupied(int32_t v) { return v > 0 && v != CELL_OUTSIDE; }
bool stats_free_cell(int32_t v) { return v == 0 || v == CELL_ESCAPE; }

// Slot 0 is unused. Growing clears all counts, while a vector already long enough keeps its old
// ones.
void fit_counts(std::vector<int>& counts, int n) {
  if (static_cast<int>(counts.size()) < n + 1) counts.assign(static_cast<size_t>(n) + 1, 0);
}

// The counts of one line into its non-free and free totals.
void count_stats_cell(int32_t v, int kind, int* nonfree, int* free) {
  // With a kind other than 2, cells held by components go into neither total.
  if (stats_free_cell(v)) ++*free;
  else if (kind == 2 || stats_blocked(v)) ++*nonfree;
}

// One end of the grid's margin walk: lines first .. last stepping by step,
// counted by nonfree, a line above the threshold being blocked.
int margin_walk(const std::vector<int>& nonfree, int first, int last, int step, int threshold, int run_limit) {
  int margin = 0, run = 0;
  bool closed = false;
  for (int k = first; step > 0 ? k <= last : k >= last; k += step) {
    // Once the margin holds a line, ten free lines end the walk; before that only a free run above
    // run_limit does.
    if ((margin > 0 && run >= 10) || run > run_limit) break;
    if (nonfree[static_cast<size_t>(k)] > threshold) {
      // A short free stretch between blocked lines near the edge is no
      // usable room: the first one joins the margin.
      if (run > 0 && !closed) {
        closed = true;
        // One blocked, three free and two blocked lines give 1 + 3 + 2 = 6; a second free gap
        // would not be added. A run of ten or more can only stand at the very edge here, and stays
        // out.
        if (run < 10) margin += run;
      }
      ++margin;
      run = 0;
    } else {
      ++run;
    }
  }
  return margin;
}

int stats_sides() { return stats_grid_engine().side_count == 2 ? 2 : 1; }

// The short free runs along one line: cells taken by value(k), k = 1 .. n.
template <typename Cell>
double line_gaps(int n_lo, int n_hi, int limit, Cell value) {
  // With limit 15, the cells 7 0 0 0 9 add 3, and 7 0 0 7 0 9 also add 3, at the 9. Free cells
  // before the first or after the last taken cell add nothing, nor does a run of 15 or more.
  double sum = 0.0;
  int32_t last = 0;
  int run = 0;
  for (int k = n_lo; k <= n_hi; ++k) {
    const int32_t v = value(k);
    if (v == 0) {
      if (last != 0) ++run;
      continue;
    }
    // Comes before the same-value test, so a wide space inside one component is dropped and not
    // carried on to the next gap.
    if (run > limit && last != 0) run = 0;
    // Free cells between two cells of one component are its own room: the
    // run carries on to the next gap.
    if (v == last && v != CELL_ESCAPE) continue;
    if (last != 0 && run >= 1 && run <= limit - 1) sum += run;
    run = 0;
    last = v;
  }
  return sum;
}

}  // namespace

// Counts add up over calls until kind 0 clears them, so one clearing call and then one counting
// call for each side give totals over both.
void plc_grid_row_counts(int side, int kind) {
  plc_engine_state& e = stats_grid_engine();
  const int R = e.grid.grid_rows, C = e.grid.grid_cols;
  fit_counts(e.row_nonfree, R), fit_counts(e.row_free, R);
  for (int r = 1; r <= R; ++r) {
    if (kind == 0) {
      e.row_nonfree[static_cast<size_t>(r)] = e.row_free[static_cast<size_t>(r)] = 0;
      continue;
    }
    for (int c = 1; c <= C; ++c)
      count_stats_cell(plc_grid_cell(c, r, side), kind, &e.row_nonfree[static_cast<size_t>(r)],
                 &e.row_free[static_cast<size_t>(r)]);
  }
}

void plc_grid_column_counts(int side, int kind) {
  plc_engine_state& e = stats_grid_engine();
  const int R = e.grid.grid_rows, C = e.grid.grid_cols;
  fit_counts(e.col_nonfree, C), fit_counts(e.col_free, C);
  for (int c = 1; c <= C; ++c) {
    if (kind == 0) {
      e.col_nonfree[static_cast<size_t>(c)] = e.col_free[static_cast<size_t>(c)] = 0;
      continue;
    }
    for (int r = 1; r <= R; ++r)
      count_stats_cell(plc_grid_cell(c, r, side), kind, &e.col_nonfree[static_cast<size_t>(c)],
                 &e.col_free[static_cast<size_t>(c)]);
  }
}

void plc_find_grid_margins() {
  plc_engine_state& e = stats_grid_engine();
  e.lo_margin_rows = e.hi_margin_rows = e.lo_margin_cols = e.hi_margin_cols = 0;
  const int R = e.grid.grid_rows, C = e.grid.grid_cols;
  if (R < 1 || C < 1) return;
  fit_counts(e.row_nonfree, R), fit_counts(e.col_nonfree, C);
  // A row has C cells, so its threshold comes from C: 120 columns give (40 + 60 + 2) / 2 = 51, and
  // a row is blocked from 52 non-free cells on.
  const int tR = (C / 3 + C / 2 + 2) / 2, tC = (R / 3 + R / 2 + 2) / 2;
  e.lo_margin_rows = margin_walk(e.row_nonfree, 1, R / 2 + 1, 1, tR, e.main_cell_h_int);
  e.hi_margin_rows = margin_walk(e.row_nonfree, R, R / 2 + 1, -1, tR, e.main_cell_h_int);
  e.lo_margin_cols = margin_walk(e.col_nonfree, 1, C / 2 + 1, 1, tC, e.main_cell_w_int);
  e.hi_margin_cols = margin_walk(e.col_nonfree, C, C / 2 + 1, -1, tC, e.main_cell_w_int);
  for (int* m : {&e.lo_margin_rows, &e.hi_margin_rows})
    if (*m > C / 4) *m = 2;
  for (int* m : {&e.lo_margin_cols, &e.hi_margin_cols})
    if (*m > R / 4) *m = 2;
}

// Looks at the margin columns at both ends, within the rows left by the row margins. The outputs
// are added to, so the caller must set them first.
void plc_core_cell_counts(double* blocked_out, double* occupied_out) {
  const plc_engine_state& e = stats_grid_engine();
  const int R = e.grid.grid_rows, C = e.grid.grid_cols;
  const int r0 = e.lo_margin_rows < 2 ? 1 : e.lo_margin_rows;
  const int r1 = e.hi_margin_rows < 2 ? R : R - e.hi_margin_rows;
  // Blocked is given net of free cells: 30 blocked and 50 free add -20. Escape marks count as
  // free.
  double b = 0.0, frees = 0.0;
  auto band = [&](int c0, int c1) {
    for (int s = 0; s < stats_sides(); ++s)
      for (int r = std::max(1, r0); r <= std::min(R, r1); ++r)
        for (int c = std::max(1, c0); c <= std::min(C, c1); ++c) {
          const int32_t v = plc_grid_cell(c, r, s);
          if (stats_blocked(v)) b += 1;
          else if (stats_occupied(v)) *occupied_out += 1;
          else frees += 1;
        }
  };
  if (e.lo_margin_cols > 0) band(1, e.lo_margin_cols);
  if (e.hi_margin_cols > 0) band(C - e.hi_margin_cols, C);
  *blocked_out += b - frees;
}

// gap_sum is set, the other four outputs are added to. margin_blocked is net of free cells and can
// be negative; interior_blocked is a plain count.
void plc_grid_gap_stats(double* margin_blocked, double* interior_blocked, double* gap_sum, double* margin_occupied,
                        double* interior_occupied) {
  const plc_engine_state& e = stats_grid_engine();
  const int R = e.grid.grid_rows, C = e.grid.grid_cols;
  double mb = 0.0, frees = 0.0;
  auto margin_rows = [&](int r0, int r1) {
    for (int s = 0; s < stats_sides(); ++s)
      for (int r = std::max(1, r0); r <= std::min(R, r1); ++r)
        for (int c = 1; c <= C; ++c) {
          const int32_t v = plc_grid_cell(c, r, s);
          if (stats_blocked(v)) mb += 1;
          else if (stats_occupied(v)) *margin_occupied += 1;
          else frees += 1;
        }
  };
  margin_rows(1, e.lo_margin_rows);
  // Without the test a margin of 0 would still count the last row.
  if (e.hi_margin_rows > 0) margin_rows(R - e.hi_margin_rows, R);
  *margin_blocked += mb - frees;
  const int ir0 = e.lo_margin_rows + 1, ir1 = R - e.hi_margin_rows;
  const int ic0 = e.lo_margin_cols + 1, ic1 = C - e.hi_margin_cols;
  for (int s = 0; s < stats_sides(); ++s)
    for (int r = ir0; r <= ir1; ++r)
      for (int c = ic0; c <= ic1; ++c) {
        const int32_t v = plc_grid_cell(c, r, s);
        if (stats_blocked(v)) *interior_blocked += 1;
        else if (stats_occupied(v)) *interior_occupied += 1;
      }
  int limit = std::max(e.grid_step_x, e.grid_step_y);
  // Steps of 8 and 6 give 15, while 10 and 6 give 10, where runs of up to 9 cells count.
  if (limit < 10) limit = 15;
  double sum = 0.0;
  for (int s = 0; s < stats_sides(); ++s) {
    // The interior is measured along rows and again along columns, so one free cell can count
    // twice.
    for (int r = ir0; r <= ir1; ++r)
      sum += line_gaps(ic0, ic1, limit, [&](int c) { return plc_grid_cell(c, r, s); });
    for (int c = ic0; c <= ic1; ++c)
      sum += line_gaps(ir0, ir1, limit, [&](int r) { return plc_grid_cell(c, r, s); });
  }
  *gap_sum = sum;
}

void plc_congestion_flags(bool measure_only, double* out) {
  plc_engine_state& e = stats_grid_engine();
  if (out) *out = 0.0;
  const double t = e.total_cells > 0 ? e.total_cells : 1.0;
  const double base = e.util_area_saved > 0 ? e.util_area_saved : 1.0;
  double margin_blocked = 0, interior_blocked = 0, gaps = 0, margin_occupied = 0, interior_occupied = 0;
  plc_grid_gap_stats(&margin_blocked, &interior_blocked, &gaps, &margin_occupied, &interior_occupied);
  double band_blocked = 0, band_occupied = 0;
  plc_core_cell_counts(&band_blocked, &band_occupied);
  e.gap_pct = gaps * 100 / t;
  const double d1 = interior_occupied / base;
  // A percentage: 200 gap cells, 300 blocked inside and -100 from the margins, out of 10000, give
  // 4. d2 is a fraction and leaves the margins out.
  e.waste_pct = (gaps + interior_blocked + margin_blocked) * 100 / t;
  const double d2 = d1 + (gaps + interior_blocked) / t;
  // Measuring still updates gap_pct and waste_pct; the saved value, the flags and the target stay
  // as they were.
  if (measure_only) return;
  e.waste_pct_saved = e.waste_pct;
  e.interior_use_pct = interior_occupied * 100 / base;
  const int was = e.congested;
  if ((d1 > 0.05 && e.util_pct > 76) || (e.waste_pct > 0.025 && d2 > 0.07 && e.util_pct > 70) ||
      (d2 > 0.05 && e.util_pct > 76) || (e.util_pct > 86 && e.placeable_count < 200))
    e.congested = 1;
  if (d2 > 0.25 && e.util_pct <= 76) e.waste_flag = 1;
  // The target rises only on the call that turns the flag on: 77 becomes 82, and later calls leave
  // it while the flag stays set.
  if (was == 0 && e.congested == 1 && e.input_target_util < 78 && e.placeable_count > 100 && !is_ic_mode())
    e.input_target_util += 5;
}
