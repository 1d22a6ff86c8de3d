#include "place/engine/place_one.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "database/component.h"
#include "place/engine/candidate_eval.h"
#include "place/engine/engine_conn.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/place_commit.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/stepped_scan.h"
#include "place/engine/zone_grid.h"
#include "place/model/place_rules.h"
#include "runtime/event_hooks.h"

namespace {

constexpr double kHuge = 2147483647.0;

plc_engine_state& E() { return plc_engine; }

bool large(const place_typ* c) { return !plc_is_small(c); }

// More than three main cells.
bool big_footprint(const image_typ* image) {
  return double(plc_cells_wide(image)) * plc_cells_high(image) >
         3.0 * E().main_cell_w_int * E().main_cell_h_int;
}

bool side_excluded_by_mark(int mark, int side) { return side == 0 ? (mark & 1) != 0 : (mark & 2) != 0; }

// The side may take part in this attempt.
bool side_eligible(place_typ* c, int side) {
  int blocked = 0;
  plc_side_blocked(c, side, &blocked);
  if (blocked) return false;
  if (E().room_side == 0 && side != 0) return false;
  if (E().room_side == 1 && side != 1) return false;
  const plc_image_data& image = plc_image(plc_side_image(c, side));
  if (side == 0 && E().large_side == 1 && image.single_sided <= 1) return false;
  return !side_excluded_by_mark(image.side_fail_mark, side);
}

// Rotations permitted on the side, with a rotation permitted alone allowed.
void permitted(place_typ* c, int side, int r[4], int ok[4]) {
  plc_permitted_orients(c, side, &r[0], &r[1], &r[2], &r[3]);
  const int count = (r[0] != 0) + (r[1] != 0) + (r[2] != 0) + (r[3] != 0);
  for (int i = 0; i < 4; ++i) ok[i] = E().rot_ok[i] || (count == 1 && r[i]);
}

// Stand-in until the target choice exists: a component without connections
// aims at the cell committed last.
void choose_target() {
  E().target_row = E().last_placed_row;
  E().target_col = E().last_placed_col;
}

// Evaluates one cell of the window for the search's best candidate.
void try_window_cell(place_typ* c, int side, int rotation, int32_t r, int32_t k) {
  plc_engine_state& e = E();
  const image_typ* image = plc_side_image(c, side);
  plc_best_candidate best;
  best.cost = e.best_cost, best.row = e.best_row, best.col = e.best_col, best.found = e.found_count > 0;
  best.rotation = e.best_rotation;
  int legal = 0;
  plc_eval_cell(c, r, k, rotation, side, 10, plc_cells_wide(image), plc_cells_high(image), &best, pricing::kCost,
                0.0, 0.0, &legal);
  if (!legal) return;
  ++e.tested_count;
  const bool improved = best.found && (e.found_count == 0 || best.cost != e.best_cost || best.row != e.best_row ||
                                       best.col != e.best_col);
  if (!improved) return;
  e.best_cost = best.cost, e.best_row = best.row, e.best_col = best.col, e.best_rotation = best.rotation;
  e.best_side = side;
  ++e.found_count;
  ++e.improve_count;
  e.best_offset_x = e.cand_offset_x, e.best_offset_y = e.cand_offset_y;
  if (e.connected == 1 && e.best_cost < 5.0) e.tested_count = 101;
}

// The scan is for large components.  One of fewer than 30 pins and at most
// three main cells is left to the walk once the walk has found it a place
// at this rotation and side, or while the window has not yet covered the
// grid; unless the search spreads while the walk, in 14 legal cells or
// fewer, found none within a tenth of the target's cost.
bool scan_skipped(place_typ* c, const image_typ* image, int side, int rotation) {
  const plc_engine_state& e = E();
  if (!large(c)) return true;
  const bool found = e.found_count > 0;
  const bool settled = e.best_cost <= 1.1 * e.target_cost || e.tested_count > 14 || e.scan_count > 0 ||
                       e.spread_more != 1;
  const bool plain = plc_image(image).pin_count < 30 && !big_footprint(image);
  const bool this_try = (found && e.best_rotation == rotation && e.best_side == side) || e.tested_count > 14 ||
                        e.scan_count > 0 || e.spread_more != 1;
  return settled && plain && this_try && (found || e.full_window_count == 0) && (e.sites_tried < 6 || !found);
}

void scan_window(place_typ* c, const image_typ* image, int side, int rotation, int32_t tr, int32_t tc) {
  plc_engine_state& e = E();
  plc_scan_result out;
  double cost = e.best_cost;
  plc_scan_grid(c, tr, tc, rotation, plc_cells_wide(image), plc_cells_high(image), side, 10, pricing::kCost, nullptr,
                &cost, &out);
  ++e.scan_count;
  e.tested_count += out.legal;
  if (out.improvements == 0 || cost >= e.best_cost) return;
  e.best_cost = cost, e.best_row = out.row, e.best_col = out.col, e.best_rotation = out.rotation;
  e.best_side = out.side;
  ++e.found_count;
  e.improve_count += out.improvements;
}

// Stand-in until the compaction and the group passes draw components
// together over the image sites: the cells of the window not tried yet in
// this rotation are candidates, taken in rings around the target, until
// more than 100 were evaluated.  The sites are laid, but the search does not
// walk them: on the open-hardware boards of the placement table walking the
// sites where the ring walk stands (the stepped scan beside it for large
// components) left a component off nrf52832_coin and lengthened the nets
// (legal 12 -> 11, within 1.3x of the designer's 9 -> 7 boards of 12, mean
// ratio 1.055 -> 1.209); the ring walk only where the sites would be walked,
// 12 -> 10 legal.
void walk_window(place_typ* c, int side, int rotation, int32_t tr, int32_t tc, std::vector<char>& tried) {
  plc_engine_state& e = E();
  const plc_grid& g = e.grid;
  const bool turned = rotation == 90 || rotation == 270;
  const int32_t h = turned ? e.place_cols : e.place_rows, w = turned ? e.place_rows : e.place_cols;
  const int32_t r0 = std::max(1, tr - e.win_rows), r1 = std::min(g.grid_rows - h + 1, tr + e.win_rows);
  const int32_t c0 = std::max(1, tc - e.win_cols), c1 = std::min(g.grid_cols - w + 1, tc + e.win_cols);
  const int32_t reach = std::max({tr - r0, r1 - tr, tc - c0, c1 - tc});
  for (int32_t d = 0; d <= reach; ++d)
    for (int32_t r = std::max(r0, tr - d); r <= std::min(r1, tr + d); ++r)
      for (int32_t k = std::max(c0, tc - d); k <= std::min(c1, tc + d); ++k) {
        if (std::max(std::abs(r - tr), std::abs(k - tc)) != d) continue;
        char& mark = tried[static_cast<size_t>(r) * (g.grid_cols + 1) + k];
        if (mark) continue;
        mark = 1;
        try_window_cell(c, side, rotation, r, k);
        if (e.tested_count > 100) return;
      }
}

// The first cells of the zones around the target, cheapest first.
void zone_window(place_typ* c, const image_typ* image, int side, int rotation, int32_t tr, int32_t tc) {
  plc_engine_state& e = E();
  plc_best_candidate best;
  plc_zone_search_site(c, rotation, side, 10, plc_cells_wide(image), plc_cells_high(image), &best, pricing::kCost,
                       tr, tc);
  if (!best.found || best.cost >= e.best_cost) return;
  e.best_cost = best.cost, e.best_row = best.row, e.best_col = best.col, e.best_rotation = best.rotation;
  e.best_side = side;
  ++e.found_count;
  ++e.improve_count;
  e.best_offset_x = e.cand_offset_x, e.best_offset_y = e.cand_offset_y;
}

// One window step: the cells around the target, then, for a large
// component whose walk has not settled it, the stepped scan of the grid.
// Runs that keep no entry copies search the zones instead.
void search_step(place_typ* c, int side, int rotation, int32_t tr, int32_t tc, std::vector<char>& tried) {
  const image_typ* image = plc_side_image(c, side);
  if (E().zone_entry_copy == 0) {
    zone_window(c, image, side, rotation, tr, tc);
    return;
  }
  walk_window(c, side, rotation, tr, tc, tried);
  if (!scan_skipped(c, image, side, rotation)) scan_window(c, image, side, rotation, tr, tc);
}

// Stand-in until the target choice's first-free-cell sweep exists: the
// first legal cell by rows, then columns.
bool first_free_cell(place_typ* c, int side, int rotation) {
  plc_engine_state& e = E();
  const image_typ* image = plc_side_image(c, side);
  for (int32_t r = 1; r <= e.grid.grid_rows; ++r)
    for (int32_t k = 1; k <= e.grid.grid_cols; ++k) {
      plc_best_candidate best;
      int legal = 0;
      plc_eval_cell(c, r, k, rotation, side, 10, plc_cells_wide(image), plc_cells_high(image), &best, 2, 0.0, 0.0,
                    &legal);
      if (legal) {
        e.best_row = r, e.best_col = k, e.best_side = side, e.best_rotation = rotation;
        e.best_offset_x = plc_auto(c)->offset_x, e.best_offset_y = plc_auto(c)->offset_y;
        e.found_count = 1;
        return true;
      }
    }
  return false;
}

// A target beyond the rooms that confine the component moves to their
// centre row or column: the walk round it starts where the component may
// stand.
void room_target(int32_t* row, int32_t* col) {
  const std::vector<plc_room_cells>& rooms = plc_room_list();
  if (rooms.empty()) return;
  int32_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
  plc_room_box(rooms, &r0, &r1, &c0, &c1);
  if (*row < r0 || *row > r1) *row = (r0 + r1) / 2;
  if (*col < c0 || *col > c1) *col = (c0 + c1) / 2;
}

void place_where_it_stands(place_typ* c) {
  plc_place_comp(c, 1, c->x, c->y, c->rotation * 0.01, c->side, E().redraw_mode);
}

}  // namespace

void plc_search_one_side(place_typ* c) {
  plc_engine_state& e = E();
  const plc_grid& g = e.grid;
  int previous_best_side = -1;
  for (e.attempt = 1; e.attempt <= e.side_attempts; ++e.attempt) {
    const int side = e.side_attempts == 1 ? e.first_side : e.attempt - 1;
    e.attempt_side = side;
    if (!side_eligible(c, side)) continue;
    e.attempt_rotation = plc_rotation_of_orientation(c, side);
    int r[4], ok[4];
    permitted(c, side, r, ok);
    int has_connections = 0;
    e.connected = 0;
    plc_engine_cost(c, 1, side, &has_connections);
    const bool pair_0_180 = r[0] && r[2], pair_90_270 = r[1] && r[3];
    e.orient_pairs = (pair_0_180 ? 1 : 0) + (pair_90_270 ? 2 : 0);
    e.orient_pairs_done = 0;
    int searched = 0, trials = 0;
    static constexpr int kOrder[4] = {0, 180, 90, 270};
    for (int rotation : kOrder) {
      const int i = rotation / 90;
      if (!r[i] || !ok[i] || trials >= e.rotation_trials) continue;
      if ((rotation == 0 || rotation == 180) && pair_0_180 && (searched & 1)) continue;
      if ((rotation == 90 || rotation == 270) && pair_90_270 && (searched & 2)) continue;
      ++trials;
      searched |= (rotation == 0 || rotation == 180) ? 1 : 2;
      if (!e.connected) choose_target();
      const bool turned = rotation == 90 || rotation == 270;
      const int32_t h = turned ? e.place_cols : e.place_rows, w = turned ? e.place_rows : e.place_cols;
      int32_t tr = static_cast<int32_t>(e.target_row), tc = static_cast<int32_t>(e.target_col);
      room_target(&tr, &tc);
      tr = std::clamp(tr, 1, std::max(1, g.grid_rows - h + 1));
      tc = std::clamp(tc, 1, std::max(1, g.grid_cols - w + 1));
      int32_t x = c->x, y = c->y;
      plc_cell_to_origin(c, tr, tc, rotation, side, &x, &y);
      plc_set_comp_location(c, x, y, rotation, side);
      plc_snap_pins_to_grid(c);
      e.target_cost = plc_engine_cost(c, 10, side, &has_connections);
      if (large(c)) {
        e.win_row_step = g.grid_rows / 5 + 1, e.win_col_step = g.grid_cols / 5 + 1;
      } else {
        e.win_row_step = std::min(g.grid_rows / 10 + 1, 10 * e.place_rows);
        e.win_col_step = std::min(g.grid_cols / 10 + 1, 10 * e.place_cols);
      }
      e.win_row_step = std::max(e.win_row_step, 5 * e.place_rows);
      e.win_col_step = std::max(e.win_col_step, 5 * e.place_cols);
      e.win_rows = e.win_cols = 0;
      e.tested_count = e.improve_count = e.full_window_count = e.scan_count = e.sites_tried = 0;
      std::vector<char> tried(static_cast<size_t>(g.grid_rows + 1) * (g.grid_cols + 1), 0);
      for (e.win_step = 1; e.win_step <= 100; ++e.win_step) {
        e.win_rows += e.win_row_step;
        e.win_cols += e.win_col_step;
        if (e.win_rows > g.grid_rows && e.win_cols > g.grid_cols) ++e.full_window_count;
        if (e.improve_count > 9 || e.full_window_count > 1 || e.tested_count > 100 ||
            (e.tested_count > 50 && 1.3 * e.target_cost > e.best_cost))
          break;
        const bool found = e.found_count > 0;
        const bool step_wanted = e.scan_count == 0 &&
                                 (e.tested_count == 0 || ((!found || e.win_step < 3) && e.win_step < 5) ||
                                  e.room_test_on || e.zone_grid_on) &&
                                 (e.connected || large(c) || e.win_step <= 2 || e.tested_count == 0);
        if (step_wanted) search_step(c, side, rotation, tr, tc, tried);
        process_pending_events();
        if (plc_stop_requested()) return;
      }
      if (e.found_count > 0 && large(c) && e.orient_pairs == 0) {
        if (e.best_side != previous_best_side) {
          plc_best_candidate best;
          best.cost = e.best_cost, best.row = e.best_row, best.col = e.best_col, best.found = 1;
          best.rotation = e.best_rotation;
          int chosen = e.best_rotation;
          plc_eval_cell_orients(c, e.best_row, e.best_col, e.best_side, &chosen, e.best_rotation, &best);
          if (best.cost < e.best_cost) e.best_cost = best.cost, e.best_rotation = chosen;
          previous_best_side = e.best_side;
        }
        break;
      }
      if (plc_stop_requested()) return;
    }
  }
}

void plc_place_one(place_typ* c) {
  plc_engine_state& e = E();
  if (!c || !e.grid.built()) return;
  const int saved_spread = e.spread_more;
  e.found_count = 0;
  e.best_row = e.best_col = e.best_side = e.best_rotation = 0;
  e.room_side = -1;
  e.placing_one = 1;
  const int mask = plc_is_small(c) ? (e.small_orient_mask ? e.small_orient_mask : 15)
                                   : (e.large_orient_mask ? e.large_orient_mask : 1);
  for (int i = 0; i < 4; ++i) e.rot_ok[i] = (mask >> i) & 1;
  e.side_attempts = e.side_count == 2 ? 2 : 1;
  if (e.large_side == 0) e.side_attempts = 1;
  if (e.large_side == 1) e.side_attempts = 2;
  plc_build_room_list(c);
  e.room_side = plc_room_list_side();
  const bool has_rooms = !plc_room_list().empty();
  const image_typ* image = plc_side_image(c, c->side);
  const plc_image_data& data = plc_image(image);
  plc_grid& g = e.grid;
  const int32_t saved_lookup = g.usable_line_mode[1];
  if (data.mount_kind == 0 && g.usable_line_mode[0] == 1) g.usable_line_mode[1] = 1;
  e.place_rows = std::max(1, plc_cells_high(image));
  e.place_cols = std::max(1, plc_cells_wide(image));
  const int saved_trials = e.rotation_trials;
  e.refine_on = e.refine_saved;
  // The search tries the component at many cells; one without a place goes
  // back to where it stood, so that it is not left over the components
  // placed meanwhile.
  const int32_t start_x = c->x, start_y = c->y;
  const int start_rotation = c->rotation / 100, start_side = c->side;
  auto back_where_it_stood = [&] { plc_set_comp_location(c, start_x, start_y, start_rotation, start_side); };
  auto finish = [&] {
    // The rooms confine this component's search only: the searches of the
    // moves that follow (interchange, alignment, overlap removal) bring
    // their own.
    plc_room_list().clear();
    e.spread_more = saved_spread;
    e.rotation_trials = saved_trials;
    g.usable_line_mode[1] = saved_lookup;
  };
  if (e.zone_phase != 0) return finish();
  e.best_cost = e.cand_cost = kHuge;
  e.first_side = e.large_side == 1 ? 1 : 0;
  if (e.side_attempts == 1) {
    for (int side = 0; side < 2; ++side) {
      int blocked = 0;
      plc_side_blocked(c, side, &blocked);
      if (blocked || (side == 0 && e.large_side == 1)) continue;
      e.first_side = side;
      break;
    }
    if (e.first_side == 1) e.side_attempts = 2;
  }
  plc_search_one_side(c);
  if (plc_stop_requested() && e.found_count == 0) {
    back_where_it_stood();
    place_where_it_stands(c);
    return finish();
  }
  const bool discrete_pass = e.discrete_pass != 0;
  if (e.found_count == 0 && (large(c) || has_rooms || discrete_pass)) {
    for (int a = 1; a <= e.side_attempts && e.found_count == 0; ++a) {
      const int side = e.side_attempts == 2 ? (a == 1 ? e.last_side : 1 - e.last_side) : e.large_side == 1 ? 1 : 0;
      int blocked = 0;
      plc_side_blocked(c, side, &blocked);
      plc_image_data& side_data = plc_image(plc_side_image(c, side));
      if (blocked || side_excluded_by_mark(side_data.side_fail_mark, side)) continue;
      if ((e.room_side == 0 && side != 0) || (e.room_side == 1 && side != 1)) continue;
      int r[4], ok[4];
      permitted(c, side, r, ok);
      // While rooms hold members a sweep that finds no cell in the rooms
      // goes over the board once more without them: a part its room cannot
      // hold is placed on the board rather than left off it (a hard room's
      // check still refuses every cell outside the room).
      for (int sweep = 0; sweep < 2 && e.found_count == 0; ++sweep) {
        if (sweep == 1) {
          if (plc_room_list().empty() || e.room_relax <= 0) break;
          plc_room_list().clear();
        }
        int searched = 0, trials = 0;
        for (int i = 0; i < 4 && e.found_count == 0; ++i) {
          if (!r[i] || !ok[i] || trials >= e.rotation_trials) continue;
          if ((i == 2 && r[0] && (searched & 1)) || (i == 3 && r[1] && (searched & 2))) continue;
          ++trials;
          searched |= (i % 2 == 0) ? 1 : 2;
          first_free_cell(c, side, 90 * i);
        }
      }
      // While the retries may still make room for a large component the
      // side is not given up: the side-failure mark would keep every later
      // try of the image, the room making's among them, off the side.
      if (e.found_count == 0 && !(e.retry_count >= 1 && e.retry_count <= 5 && large(c))) {
        // No power rules apply without rooms: the side is marked failed.
        if (side == 0 && (side_data.side_fail_mark == 0 || side_data.side_fail_mark == 2)) side_data.side_fail_mark += 1;
        if (side == 1 && (side_data.side_fail_mark == 0 || side_data.side_fail_mark == 1)) side_data.side_fail_mark += 2;
      }
      if (plc_stop_requested()) break;
    }
  }
  if (e.found_count == 0) {
    back_where_it_stood();
    if (e.retry_count >= 1 && e.retry_count <= 5 && large(c)) {
      e.placing_one = 0;
      e.deferred_target[0] = static_cast<int>(e.target_row), e.deferred_target[1] = static_cast<int>(e.target_col);
      e.deferred_target[2] = e.first_side, e.deferred_target[3] = e.attempt_rotation;
      ++e.defer_count;
      ++e.deferred_count;
      return finish();
    }
    if (large(c) || has_rooms || discrete_pass) place_where_it_stands(c);
    return finish();
  }
  const image_typ* best_image = plc_side_image(c, e.best_side);
  int placed = 0;
  plc_commit_to_cell(c, e.best_row, e.best_col, e.best_side, e.best_rotation, plc_cells_wide(best_image),
                     plc_cells_high(best_image), &placed, commit_kind::kOrdinary);
  finish();
}
