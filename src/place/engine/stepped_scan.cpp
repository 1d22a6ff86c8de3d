/*
 * Searches the grid for a cheaper cell for one component, with side and rotation held fixed. Both
 * entry points build a stepped_scan and call run, which picks strides and a start cell and then
 * widens a window pass by pass. In each window spiral chooses the cells, evaluate prices them,
 * accept publishes an improvement to the caller and settled decides whether to stop early. The
 * steps share best_ and the global plc_engine, where the evaluation leaves its verdict and where
 * tested cells stay marked until run clears them, so two scans cannot overlap in time.
 */
#include "place/engine/stepped_scan.h"

#include <algorithm>
#include <vector>

#include "place/engine/candidate_eval.h"
#include "place/engine/engine_entry.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "runtime/event_hooks.h"

// Reads the probe offsets as the last evaluation left them, so call it before another candidate is
// priced. Both ends count: row 7 with an offset of 2 covers rows 7 to 9, cut at the grid's edge.
// Only cells holding 0 are marked; other contents stay.
void plc_reserve_probe_rect(int32_t row, int32_t col, int side) {
  plc_grid& g = plc_engine.grid;
  if (!g.built()) return;
  auto& cells = g.cells[side ? 1 : 0];
  for (int32_t r = row; r <= row + plc_engine.probe_row_offset && r <= g.grid_rows; ++r)
    for (int32_t k = col; k <= col + plc_engine.probe_col_offset && k <= g.grid_cols; ++k)
      if (r >= 1 && k >= 1 && cells[r][k] == 0) cells[r][k] = CELL_RESERVED;
}

namespace {

plc_engine_state& E() { return plc_engine; }

// The two scans differ only in these points.
struct scan_kind {
  int passes;          // the last two cover the whole grid
  bool fit_test;       // scan only a footprint smaller than the grid
  bool tie_rules;      // an equal cost with a lower row (column) is accepted
  bool reserve_legal;  // a blocked probe reserves its cells even when the candidate was legal
  int settle_worse;    // worse candidates after an improvement before settling
  bool fine_search;
};
constexpr scan_kind kFull{6, true, true, true, 5, true};
constexpr scan_kind kShort{5, false, false, false, 5, false};

// Puts a position on the lattice 1, 1 + stride, 1 + 2 * stride and so on; negative values give 1.
// With stride 5, 17 becomes 16 and 4 becomes 1.
int32_t align_down(int32_t v, int32_t stride) { return (std::max<int32_t>(v, 0) / stride) * stride + 1; }

// A third of the footprint caps the stride and 2 is the floor. Without spread, 12 cells against a
// typical 10 start at 7 and are cut to 4.
int32_t stride_for(int32_t cells, int32_t typical, bool spread) {
  int32_t s = spread ? (cells < typical ? 3 : 5) : (cells < typical ? 5 : 7);
  s = std::min(s, cells / 3);
  return std::max(s, 2);
}

// The spiral's offsets along one axis in visiting order: 0, +1, -1, +2, -2 ...
// up to the half band.
template <typename F>
void along(int32_t half, F&& f) {
  if (!f(0)) return;
  for (int32_t i = 1; i <= half; ++i)
    if (!f(i) || !f(-i)) return;
}

struct window {
  int32_t row_lo = 0, row_hi = -1, col_lo = 0, col_hi = -1;
  bool operator==(const window& o) const {
    return row_lo == o.row_lo && row_hi == o.row_hi && col_lo == o.col_lo && col_hi == o.col_hi;
  }
};

// One axis of a window cut so that the footprint fits: the last start is
// the grid's size less the footprint plus 1; a window emptied by the cut
// starts twice the footprint below its end, and the centre moves back
// along the stride.
void fit_axis(int32_t* lo, int32_t* hi, int32_t* centre, int32_t size, int32_t cells, int32_t stride) {
  // A 10-cell footprint on a 100-cell axis has its last start at 91, so a window of 95 to 98 ends
  // at 91 and reopens at 71.
  const int32_t last = std::max<int32_t>(1, size - cells + 1);
  *lo = std::max<int32_t>(*lo, 1);
  if (*hi > last) *hi = last;
  if (*lo > *hi) *lo = std::max<int32_t>(1, *hi - 2 * cells);
  while (*centre > *hi && *centre - stride >= 1) *centre -= stride;
}

class stepped_scan {
 public:
  stepped_scan(const scan_kind& kind, place_typ* c, double best_row, double best_col, int rotation, int32_t width,
               int32_t height, int side, int cost_kind, int pricing_mode, int32_t* slot, double* best_cost,
               plc_scan_result* out)
      : k_(kind), c_(c), rotation_(rotation), width_(width), height_(height), side_(side), cost_kind_(cost_kind),
        pricing_(pricing_mode), slot_(slot), best_cost_(best_cost), out_(out), target_row_(best_row),
        target_col_(best_col) {
    // The caller's best seeds the comparison. Its position is cut to whole cells here, while
    // target_row_ and target_col_ keep the fraction for pricing.
    best_.cost = *best_cost;
    best_.row = static_cast<int32_t>(best_row), best_.col = static_cast<int32_t>(best_col);
    best_.rotation = rotation;
    best_.found = *best_cost < 2147483647.0;
    best_.extra_slot = slot;
  }

  void run();

 private:
  const scan_kind& k_;
  place_typ* c_;
  int rotation_;
  int32_t width_, height_;
  int side_, cost_kind_, pricing_;
  int32_t* slot_;
  double* best_cost_;
  plc_scan_result* out_;
  double target_row_, target_col_;
  plc_best_candidate best_;
  int32_t rows_ = 1, cols_ = 1;  // the footprint at the scan's rotation
  int32_t row_stride_ = 2, col_stride_ = 2;
  int pass_ = 0, spiral_step_ = 0, steps_ = 0, improved_step_ = 0, worse_ = 0;
  bool ended_ = false;
  int limit_ = 10000;  // the length-rule violations a settled best may keep

  bool turned() const { return rotation_ == 90 || rotation_ == 270; }
  void footprint() { rows_ = turned() ? width_ : height_, cols_ = turned() ? height_ : width_; }
  // True when no length rule is broken, or when the count has not fallen below limit, meaning that
  // more searching did not help.
  bool length_ok(int limit) const {
    return E().best_length_violations == 0 || E().best_length_violations >= limit;
  }
  void accept();
  bool settled() const;
  bool evaluate(int32_t r, int32_t k);
  void spiral(const window& w, int32_t centre_row, int32_t centre_col);
  void fine_search();
};

// best_ must already hold the accepted candidate. The cost goes straight to the caller's variable,
// and the offsets are copied before another evaluation can replace them. Clearing worse_ makes
// settling count afresh from this improvement.
void stepped_scan::accept() {
  plc_engine_state& e = E();
  ++out_->improvements;
  out_->side = side_, out_->row = best_.row, out_->col = best_.col, out_->rotation = best_.rotation;
  *best_cost_ = best_.cost;
  if (e.ic_mode) e.saved_flip_code = e.flip_code;
  worse_ = 0;
  improved_step_ = spiral_step_;
  e.best_offset_x = e.cand_offset_x, e.best_offset_y = e.cand_offset_y;
}

// Settling: the improvement has stopped moving.  Where length rules or
// dominating discretes weigh in, the spiral first runs to its last step.
bool stepped_scan::settled() const {
  // Needs settle_worse worse candidates since the last improvement and a spiral step beyond the
  // one that brought it. Neither counter is reset when a new pass begins.
  if (out_->improvements == 0 || worse_ < k_.settle_worse || improved_step_ >= spiral_step_) return false;
  if (!k_.tie_rules) return true;
  const bool weighed = E().discrete_dominated || plc_auto(c_)->length_pin_count > 0;
  return length_ok(limit_) && (!weighed || spiral_step_ == steps_);
}

// One stride cell; false when the scan is to end.
bool stepped_scan::evaluate(int32_t r, int32_t k) {
  plc_engine_state& e = E();
  plc_grid& g = e.grid;
  if (r < 1 || k < 1 || r > g.grid_rows || k > g.grid_cols) return true;
  // The short scan has no size check in run, and fit_axis still leaves column 1 as a start for a
  // component wider than the grid; it is turned away here.
  if (!k_.fit_test && k > g.grid_cols - cols_ + 1) return true;
  int32_t& cell = g.cells[side_][r][k];
  if (cell != 0) return true;
  // Marked before pricing, because each spiral step walks its block again from the centre; without
  // the mark the inner cells would be priced again at every step.
  cell = CELL_RESERVED;
  int32_t row = r, col = k;
  if (g.usable_line_mode[0] == 1 && g.usable_line_mode[1] == 1 && !e.site_list_mode)
    plc_snap_cell_to_usable_lines(c_, r, k, &row, &col);
  // The evaluation writes into best_ directly, so this copy is needed to judge the change and to
  // undo it.
  const plc_best_candidate before = best_;
  best_.extra_value = static_cast<int32_t>(out_->legal);
  e.last_eval_blocked = 0;
  e.last_eval_cost = 0.0;
  int legal = 0;
  plc_eval_cell(c_, row, col, rotation_, side_, cost_kind_, width_, height_, &best_, pricing_, target_row_,
                target_col_, &legal);
  if (e.last_eval_blocked && (k_.reserve_legal || !legal)) plc_reserve_probe_rect(row, col, side_);
  if (!legal) return true;
  ++out_->legal;
  const bool changed = best_.found && (!before.found || best_.cost != before.cost || best_.row != before.row ||
                                       best_.col != before.col || best_.rotation != before.rotation);
  bool accepted = false;
  if (changed) {
    // On equal cost the full scan prefers the lower row, then the lower column: row 12, column 9
    // replaces row 14, column 3. Any other change is rolled back.
    accepted = best_.cost < before.cost ||
               (k_.tie_rules && best_.cost == before.cost &&
                (best_.row < before.row || (best_.row == before.row && best_.col < before.col)));
    if (!accepted) best_ = before;
  } else if (e.last_eval_cost > best_.cost) {
    ++worse_;
    if (settled()) {
      out_->complete = 0;
      return false;
    }
  }
  if (!accepted) return true;
  accept();
  // In the last pass, or when pricing by distance, the first accepted candidate ends the scan.
  return !(pass_ == k_.passes || pricing_ == pricing::kDistance);
}

void stepped_scan::spiral(const window& w, int32_t centre_row, int32_t centre_col) {
  plc_engine_state& e = E();
  const int32_t rs = e.grid.row_mode == 1 ? 1 : row_stride_, cs = col_stride_;
  auto span = [](int32_t lo, int32_t hi, int32_t centre, int32_t stride) {
    // The spiral reaches equally far on both sides of its centre, so the span is stretched to
    // cover the longer side. For a window of 1 to 21 with centre 16 and stride 5 the plain count
    // is 5, but row 1 lies three strides away, so the span becomes 7.
    int32_t n = (hi - lo + stride) / stride;
    n = std::max(n, 2 * ((centre - lo + stride - 1) / stride) + 1);
    n = std::max(n, 2 * ((hi - centre + stride - 1) / stride) + 1);
    return std::max<int32_t>(n, 5);
  };
  const int32_t row_span = span(w.row_lo, w.row_hi, centre_row, rs), col_span = span(w.col_lo, w.col_hi, centre_col, cs);
  steps_ = std::max(row_span, col_span) / 2;
  const int32_t last_row = rows_ == 1 ? std::min(w.row_hi, e.grid.grid_rows - 1) : w.row_hi;
  for (spiral_step_ = 1; spiral_step_ <= steps_ && !ended_; ++spiral_step_) {
    const int32_t row_half = std::min(spiral_step_, row_span / 2), col_half = std::min(spiral_step_, col_span / 2);
    along(row_half, [&](int32_t i) {
      const int32_t r = centre_row + i * rs;
      // Returning true passes over this row but keeps walking, since the row on the other side of
      // the centre may still lie inside.
      if (r < w.row_lo || r > last_row) return true;
      along(col_half, [&](int32_t j) {
        const int32_t k = centre_col + j * cs;
        if (k < w.col_lo || k > w.col_hi) return true;
        if (!evaluate(r, k)) ended_ = true;
        return !ended_;
      });
      return !ended_;
    });
    if (ended_) break;
    process_pending_events();
    if (plc_stop_requested()) {
      out_->complete = 0;
      ended_ = true;
    }
  }
}

void stepped_scan::fine_search() {
  plc_engine_state& e = E();
  plc_grid& g = e.grid;
  // Covers the cells the stride jumped over: a stride of 4 gives three cells each way, a block of
  // 7 by 7. The first strictly cheaper legal cell ends the search, so the result need not be the
  // cheapest of the block.
  const int32_t r0 = std::max(1, out_->row - (row_stride_ - 1)), r1 = std::min(g.grid_rows, out_->row + row_stride_ - 1);
  const int32_t c0 = std::max(1, out_->col - (col_stride_ - 1)), c1 = std::min(g.grid_cols, out_->col + col_stride_ - 1);
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t k = c0; k <= c1; ++k) {
      plc_best_candidate trial = best_;
      trial.found = 0;
      trial.cost = best_.cost;
      int legal = 0;
      plc_eval_cell(c_, r, k, rotation_, side_, cost_kind_, width_, height_, &trial, pricing_, target_row_,
                    target_col_, &legal);
      if (legal && trial.found && trial.cost < best_.cost) {
        best_ = trial;
        accept();
        out_->complete = 0;
        return;
      }
      if (plc_stop_requested()) return;
    }
}

void stepped_scan::run() {
  plc_engine_state& e = E();
  plc_grid& g = e.grid;
  footprint();
  if (!g.built() || (k_.fit_test && (cols_ >= g.grid_cols || rows_ >= g.grid_rows))) return;
  const int saved_zone = e.zone_grid_on;
  std::vector<plc_room_cells>& rooms = plc_room_list();
  const bool spread = e.spread_more || e.discrete_dominated || !rooms.empty();
  auto strides = [&] {
    row_stride_ = stride_for(rows_, e.main_cell_h_int, spread);
    col_stride_ = stride_for(cols_, e.main_cell_w_int, spread);
    if (spread && ((g.grid_rows <= 120 && g.grid_cols < 121) ||
                   (side_ == 1 && e.util_area_saved / 4 < e.placed_area)))
      row_stride_ = col_stride_ = 3;
    if (g.usable_line_mode[0] == 1 && g.usable_line_mode[1] == 1 && !e.site_list_mode)
      row_stride_ = std::max(1, row_stride_ - 1), col_stride_ = std::max(1, col_stride_ - 1);
  };
  strides();
  const int32_t typical_w = e.main_cell_w_int, typical_h = e.main_cell_h_int;
  const int factor = spread || cols_ > 2 * typical_w || rows_ > 2 * typical_h ? 3 : 2;
  auto start = [&](double best, int32_t size, int32_t cells, int32_t stride) {
    int32_t v = static_cast<int32_t>(best);
    // Leaves room for the footprint before aligning: on a 100-cell axis with a 10-cell footprint
    // and stride 4, a best of 95 is cut to 90 and aligned to 89.
    if (size - cells > 1) v = std::min(v, size - cells);
    return align_down(v, stride);
  };
  int32_t start_row = start(target_row_, g.grid_rows, rows_, row_stride_);
  int32_t start_col = start(target_col_, g.grid_cols, cols_, col_stride_);
  const bool shrink = e.engine_state == 3 && e.plc_run_state == 'B';
  int threshold = e.total_cells > 0 && e.keepout_cells / e.total_cells > 0.1 ? 30 : 10;
  if (shrink) threshold = 1;
  bool retried = false, whole_grid_allowed = true;
  window previous;
  // The saved value goes back after the loop, so the loop must be left by break and not by return.
  if (rooms.empty()) e.zone_grid_on = 0;
  for (pass_ = 1; pass_ <= k_.passes && !ended_; ++pass_) {
    const int last_but_one = k_.passes - 1;
    bool end = out_->improvements > 0 && pass_ >= 2 && length_ok(limit_) && out_->legal > threshold;
    if (pass_ == last_but_one && out_->improvements > 0 && out_->legal > 0 && length_ok(limit_)) end = true;
    // Set after the end test, which therefore compares with the count from the start of the pass
    // before. If 8 violations fall to 5 during pass 2, pass 3 still runs; if they then stay at 5,
    // the test before pass 4 can end the scan.
    if (pass_ >= 2) limit_ = e.best_length_violations;
    if (end) {
      // Granted once per scan in place of ending. Width and height are read again after the
      // re-entry, so the footprint has to be worked out anew before the window is built.
      if (e.best_length_violations >= 6 && !retried && pass_ < k_.passes && e.length_net_count >= 1 &&
          e.length_net_count <= 7) {
        retried = true;
        const image_typ* image = plc_side_image(c_, side_);
        plc_reset_and_reenter(image);
        width_ = plc_cells_wide(image), height_ = plc_cells_high(image);
        footprint();
        row_stride_ = col_stride_ = 3;
      } else {
        break;
      }
    }
    const bool whole = pass_ >= last_but_one && whole_grid_allowed;
    if (pass_ == k_.passes) row_stride_ = col_stride_ = g.grid_rows <= 120 && g.grid_cols <= 120 ? 2 : 3;
    const int32_t unit_h = shrink ? 10 : (turned() ? typical_w : typical_h);
    const int32_t unit_w = shrink ? 10 : (turned() ? typical_h : typical_w);
    // Windows grow linearly: a unit of 8, a factor of 2 and pass 3 reach 48 cells each way, plus
    // half the footprint.
    const int32_t half_h = unit_h * pass_ * factor, half_w = unit_w * pass_ * factor;
    window w;
    w.row_lo = align_down(start_row - half_h - rows_ / 2, row_stride_);
    w.row_hi = start_row + half_h + rows_ / 2;
    w.col_lo = align_down(start_col - half_w - cols_ / 2, col_stride_);
    w.col_hi = start_col + half_w + cols_ / 2;
    if (whole) w = {1, g.grid_rows - (g.row_mode == 1 ? 1 : 0), 1, g.grid_cols};
    if (!rooms.empty()) {
      int32_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
      plc_room_box(rooms, &r0, &r1, &c0, &c1);
      // An own room without relaxation is a hard bound: the last two passes take its box instead
      // of the grid. Other rooms limit only the passes before the whole-grid ones.
      if (rooms[0].own && e.room_relax <= 0) {
        if (pass_ >= last_but_one) w = {r0, r1, c0, c1};
        if (w.row_lo <= r0 && w.row_hi >= r1 && w.col_lo <= c0 && w.col_hi >= c1) whole_grid_allowed = false;
      }
      if (!whole || (rooms[0].own && e.room_relax <= 0)) {
        w.row_lo = std::max(w.row_lo, r0), w.row_hi = std::min(w.row_hi, r1);
        w.col_lo = std::max(w.col_lo, c0), w.col_hi = std::min(w.col_hi, c1);
      }
      w.row_lo = std::max(w.row_lo, 1 + e.border_cells), w.row_hi = std::min(w.row_hi, g.grid_rows - e.border_cells);
      w.col_lo = std::max(w.col_lo, 1 + e.border_cells), w.col_hi = std::min(w.col_hi, g.grid_cols - e.border_cells);
    }
    int32_t centre_row = start_row, centre_col = start_col;
    fit_axis(&w.row_lo, &w.row_hi, &centre_row, g.grid_rows, rows_, row_stride_);
    fit_axis(&w.col_lo, &w.col_hi, &centre_col, g.grid_cols, cols_, col_stride_);
    // Clipping can leave pass 2 or 3 with the window just walked, whose stride cells are already
    // marked. Later passes run even when the window is the same.
    if (pass_ <= 3 && pass_ > 1 && w == previous) continue;
    previous = w;
    spiral(w, centre_row, centre_col);
  }
  // Marks are kept from pass to pass and lifted here, ahead of the fine search, whose cells the
  // spiral may have marked.
  plc_grid_clear_reserved(g.grid_rows, g.grid_cols, side_);
  if (k_.fine_search && out_->improvements > 0 && e.final_fine_search == 1 && !plc_stop_requested()) fine_search();
  e.zone_grid_on = saved_zone;
}

}  // namespace

void plc_scan_grid(place_typ* c, double best_row, double best_col, int rotation, int32_t width, int32_t height,
                   int side, int cost_kind, int pricing_mode, int32_t* slot, double* best_cost,
                   plc_scan_result* out) {
  stepped_scan(kFull, c, best_row, best_col, rotation, width, height, side, cost_kind, pricing_mode, slot, best_cost,
               out)
      .run();
}

void plc_scan_grid_short(place_typ* c, double best_row, double best_col, int rotation, int32_t width,
                         int32_t height, int side, int cost_kind, int pricing_mode, int32_t* slot, double* best_cost,
                         plc_scan_result* out) {
  stepped_scan(kShort, c, best_row, best_col, rotation, width, height, side, cost_kind, pricing_mode, slot,
               best_cost, out)
      .run();
}
