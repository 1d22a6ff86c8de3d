#include "place/engine/room_making.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/component.h"
#include "place/engine/align.h"
#include "place/engine/engine_services.h"
#include "place/engine/engine_entry.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/grid_scans.h"
#include "place/engine/halo_sizing.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/place_one.h"
#include "place/engine/zone_grid.h"
#include "runtime/event_hooks.h"

namespace {

plc_engine_state& room_engine() { return plc_engine; }

// A line of cells holds nothing but the component itself: on its side, and
// for a through-hole image on the other side as well.
bool room_line_free(const place_typ* c, int side, int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
  const plc_grid& g = room_engine().grid;
  const int32_t own = plc_auto(const_cast<place_typ*>(c))->serial;
  const bool through = plc_image(plc_side_image(c, side)).mount_kind == 0;
  for (int plane = 0; plane < 2; ++plane) {
    if (plane != (side ? 1 : 0) && !through) continue;
    const auto& cells = g.cells[plane];
    for (int32_t r = std::max(r0, 1); r <= std::min(r1, g.grid_rows); ++r)
      for (int32_t k = std::max(c0, 1); k <= std::min(c1, g.grid_cols); ++k)
        if (cells[r][k] != 0 && cells[r][k] != own) return false;
  }
  return true;
}

// May the room making move the component?
bool room_movable(place_typ* c) {
  const plc_engine_state& e = room_engine();
  const place_pcb_auto_typ* a = plc_auto(c);
  if (a->mark == 2 || c->fixed() || plc_keeps_exact_position(c) || !plc_is_placed(c)) return false;
  if ((plc_is_small(c) ? 1 : 0) != e.small_pass) return false;
  return e.group_mode != 1 || a->place_group == e.current_place_group;
}

// Tries the component on the target line, then one line at a time back
// towards its own, and commits it at the first that passes; else it goes
// back to where it stood.
void room_compact_trials(place_typ* c, int axis, int32_t target, int32_t used) {
  plc_engine_state& e = room_engine();
  place_pcb_auto_typ* a = plc_auto(c);
  const int32_t row = a->grid_row, col = a->grid_col;
  const int rotation = plc_rotation_degrees(c), side = c->side;
  const int32_t x = c->x, y = c->y;
  const int32_t own = axis == compact_axis::kColumns ? col : row;
  const int32_t step = target > own ? -1 : 1;
  plc_remove_footprint(c, row, col, rotation, side);
  // A through-hole part keeps to the usable lines the user's placement
  // grid gives.
  // Stand-in until the IC site lists exist: no image has one, so the snap
  // applies in site-list mode too.
  const bool snap = plc_image(plc_side_image(c, side)).mount_kind == 0 && e.grid.usable_line_mode[0] == 1;
  for (int32_t k = 0, line = target; k < used && line != own; ++k, line += step) {
    int32_t r = axis == compact_axis::kColumns ? row : line;
    int32_t kc = axis == compact_axis::kColumns ? line : col;
    if (snap) plc_snap_cell_to_usable_lines(c, r, kc, &r, &kc);
    if (plc_try_line(c, r, kc, rotation, side)) return;
  }
  plc_place_comp(c, 1, x, y, rotation, side, e.redraw_mode);
  plc_snap_pins_to_grid(c);
  plc_enter_footprint(c, row, col, rotation, side);
}

// One attempt to place the component after a band; true when it got placed.
bool room_attempt(place_typ* c, int flip) {
  room_engine().flip_code = flip;
  plc_place_one(c);
  return plc_is_placed(c);
}

// A member of a connectivity cluster stands where the cluster pass put it,
// member by member over the zone grid's sites: the zones hold the fill that
// pass spread.  Members of a block committed whole are marked apart.
bool room_zones_spread_by_clusters() {
  for (place_typ* p = place_typ::firstPlace(); p; p = p->next)
    if (plc_is_placed(p) && plc_auto(p)->packed == 1) return true;
  return false;
}

bool room_stopped() {
  process_pending_events();
  return plc_stop_requested();
}

// The movable occupants of a band, copied: the moves scan the grid again.
std::vector<place_typ*> room_band_occupants(int32_t row_lo, int32_t col_lo, int32_t row_hi, int32_t col_hi, int side,
                                       int direction) {
  int found = 0, empty = 0;
  plc_grid_free_run(row_lo, col_lo, side, direction, row_hi, col_hi, &found, &empty);
  std::vector<place_typ*> list;
  for (int i = 1; i <= found; ++i)
    if (place_typ* p = plc_comp_by_index(room_engine().occupants[static_cast<size_t>(i)])) list.push_back(p);
  return list;
}

// Shifts the movable occupants of each band; false when a stop ended it.
// The component is tried after each band while the retry and deferral
// counts allow it.
bool room_shift_bands(place_typ* c, int flip, bool by_rows, int marking, int* placed) {
  plc_engine_state& e = room_engine();
  const plc_grid& g = e.grid;
  const int32_t size = std::max(1, by_rows ? e.main_cell_h_int : e.main_cell_w_int);
  const int32_t lines = by_rows ? g.grid_rows : g.grid_cols;
  const int32_t bands = 2 * (lines / size);
  int32_t s = 1;
  for (int32_t band = 0; band < std::max(bands, 1) && s < lines; ++band, s += size + 1) {
    const int32_t end = std::min(s + size, lines);
    for (int side = 0; side < std::max(1, e.side_count); ++side) {
      const std::vector<place_typ*> list = by_rows ? room_band_occupants(s, 1, end, g.grid_cols, side, scan_dir::kColsUp)
                                                   : room_band_occupants(1, s, g.grid_rows, end, side, scan_dir::kRowsUp);
      for (place_typ* p : list) {
        if (p == c || !room_movable(p)) continue;
        e.flip_code = p->flip_byte;
        if (room_stopped()) return false;
        if (by_rows) {
          if (e.retry_count != 1) plc_compact_component(p, compact_axis::kColumns, 1, marking, 0);
          plc_compact_component(p, compact_axis::kRows, 1, marking, 0);
        } else {
          plc_compact_component(p, compact_axis::kColumns, 3, marking, 0);
          plc_compact_component(p, compact_axis::kRows, 3, marking, 0);
        }
      }
    }
    if (room_stopped()) return false;
    if (marking) continue;
    const bool tries = by_rows ? (e.retry_count == 2 || e.retry_count == 3) && e.defer_count < 4
                               : e.defer_count < 6;
    if (tries && room_attempt(c, flip)) {
      *placed = 1;
      return true;
    }
  }
  return true;
}

void room_make_bands(place_typ* c, int* placed) {
  plc_engine_state& e = room_engine();
  const int flip = e.flip_code;
  if (e.retry_count >= 1 && e.retry_count <= 3) {
    if (e.retry_count == 1) {
      // Components hemmed in on both sides are settled first and left
      // alone; then the band walk moves the others.
      if (!room_shift_bands(c, flip, true, 1, placed)) return;
      if (!room_shift_bands(c, flip, true, 0, placed)) return;
      if (room_attempt(c, flip)) *placed = 1;
      return;
    }
    if (!room_shift_bands(c, flip, true, 0, placed) || *placed) return;
  } else {
    if (!room_shift_bands(c, flip, false, 0, placed) || *placed) return;
  }
  if (e.retry_count >= 5 && room_attempt(c, flip)) *placed = 1;
}

}  // namespace

void plc_measure_free_runs(place_typ* c, int32_t r, int32_t col, int rotation, int side, int col_code, int row_code,
                           int32_t col_limit, int32_t row_limit, int32_t runs[4]) {
  const plc_grid& g = room_engine().grid;
  runs[0] = runs[1] = runs[2] = runs[3] = 0;
  int32_t w, h;
  plc_rotated_cells(c, side, rotation, &w, &h);
  if (col < 1 || col + w - 1 > g.grid_cols || r < 1 || r + h - 1 > g.grid_rows) return;
  if ((col_code == 0 || col_code == 2) && col > 1)
    for (int32_t k = col - 1; k >= std::max(col - col_limit, 1) && room_line_free(c, side, r, r + h - 1, k, k); --k)
      ++runs[0];
  if (col_code == 1 || col_code == 2) {
    const int32_t first = std::min(col + w, g.grid_cols - 1);
    for (int32_t k = first; k <= std::min(first + col_limit - 1, g.grid_cols - 1) && room_line_free(c, side, r, r + h - 1, k, k);
         ++k)
      ++runs[1];
  }
  const int32_t c_hi = std::min(col + w - 1, g.grid_cols - 1);
  if ((row_code == 0 || row_code == 2) && r >= 2)
    for (int32_t k = r - 1; k >= std::max(r - row_limit, 1) && room_line_free(c, side, k, k, col, c_hi); --k) ++runs[2];
  if (row_code == 1 || row_code == 2) {
    const int32_t first = std::min(r + h, g.grid_rows - 1);
    for (int32_t k = first; k <= std::min(first + row_limit - 1, g.grid_rows - 1) && room_line_free(c, side, k, k, col, c_hi);
         ++k)
      ++runs[3];
  }
}

void plc_compact_component(place_typ* c, int axis, int kind, int marking, int caller) {
  plc_engine_state& e = room_engine();
  place_pcb_auto_typ* a = plc_auto(c);
  const int rotation = plc_rotation_degrees(c), side = c->side;
  const int32_t threshold = e.retry_count == 1 && kind != 5 && caller == 0 ? 6 : 0;
  int32_t runs[4];
  const bool columns = axis == compact_axis::kColumns;
  plc_measure_free_runs(c, a->grid_row, a->grid_col, rotation, side, columns ? 2 : -1, columns ? -1 : 2,
                        2 * e.main_cell_w_int, 2 * e.main_cell_h_int, runs);
  int32_t lo = columns ? runs[0] : runs[2], hi = columns ? runs[1] : runs[3];
  if (kind == 5) {
    int32_t w, h;
    plc_rotated_cells(c, side, rotation, &w, &h);
    const int32_t cap = (columns ? w : h) / 2 + 1;
    lo = std::min(lo, cap), hi = std::min(hi, cap);
  }
  if (lo <= threshold && hi <= threshold) {
    // Only the marking walk settles it: settled on every move as well, a
    // part the band walk left in place was not moved by a later band, and
    // the bench boards' retries left a mounting hole without a place
    // (RGBMatrix X2 off the board).
    if (marking) a->mark = 2;
    return;
  }
  if (marking) return;
  if (e.retry_count == 1 && caller == 0 && kind >= 1 && kind <= 4) {
    if (lo >= 3) lo -= 2;
    if (hi >= 3) hi -= 2;
  }
  const int32_t at = columns ? a->grid_col : a->grid_row;
  int32_t target = at;
  switch (kind) {
    case 0: target = hi < lo ? at + hi : at - lo; break;
    case 1:
    case 4: target = at - lo; break;
    case 2:
    case 3: target = at + hi; break;
    default: target = at + (hi - lo) / 2; break;
  }
  if (target != at) room_compact_trials(c, axis, target, std::abs(target - at));
}

plc_pack_dirs plc_pack_target(const int32_t runs[4], int32_t r, int32_t c, int32_t h, int32_t w,
                              const plc_window& win) {
  const int32_t L = runs[0], R = runs[1], D = runs[2], U = runs[3];
  plc_pack_dirs d;
  {
    const int32_t a = std::max(r - win.r0, 0), b = std::max(win.r1 - r - h + 1, 0);
    if (a >= b && U > 0) d.rows = win.zone_r0 >= r ? -1 : 1;
    else if (b >= a && D > 0) d.rows = r >= win.zone_r1 ? 1 : -1;
    else if (U == 0 && D > 0) d.rows = -1;
    else if (U > 0 && D == 0) d.rows = 1;
  }
  {
    const int32_t a = std::max(c - win.c0, 0), b = std::max(win.c1 - c - w + 1, 0);
    if (a >= b && R > 0) d.cols = win.zone_c0 >= c ? -1 : 1;
    else if (b >= a && L > 0) d.cols = c >= win.zone_c1 ? 1 : -1;
    else if (R == 0 && L > 0) d.cols = -1;
    else if (R > 0 && L == 0) d.cols = 1;
  }
  return d;
}

std::vector<place_typ*> plc_order_window_occupants(const plc_window& win, int found) {
  const plc_engine_state& e = room_engine();
  std::vector<place_typ*> scanned;
  for (int i = 1; i <= found && static_cast<size_t>(i) < e.occupants.size(); ++i)
    scanned.push_back(plc_comp_by_index(e.occupants[static_cast<size_t>(i)]));
  const int32_t rm = (win.r0 + win.r1) / 2, cm = (win.c0 + win.c1) / 2;
  auto score = [&](place_typ* p) {
    const place_pcb_auto_typ* a = plc_auto(p);
    int32_t w, h;
    plc_rotated_cells(p, p->side, plc_rotation_degrees(p), &w, &h);
    const int32_t r = a->grid_row, c = a->grid_col;
    const int32_t dr = std::min(std::max(r - win.r0, 0), std::max(win.r1 - h - r + 1, 0));
    const int32_t dc = std::min(std::max(c - win.c0, 0), std::max(win.c1 - w - c + 1, 0));
    const int32_t q = std::max(std::abs(rm - (r + h / 2)) + 2 * std::abs(rm - r) + std::abs(cm - (c + w / 2)) +
                                   2 * std::abs(cm - c),
                               1);
    return dr + dc + 3 * std::min(dr, dc) + 60000 / q;
  };
  std::vector<place_typ*> order;
  std::vector<char> taken(scanned.size(), 0);
  for (;;) {
    size_t best = scanned.size();
    int32_t best_score = 0;
    for (size_t i = 0; i < scanned.size(); ++i) {
      if (taken[i] || !scanned[i] || !room_movable(scanned[i])) continue;
      const int32_t v = score(scanned[i]);
      if (best == scanned.size() || v < best_score) best = i, best_score = v;
    }
    if (best == scanned.size()) break;
    taken[best] = 1;
    order.push_back(scanned[best]);
  }
  for (size_t i = 0; i < scanned.size(); ++i)
    if (!taken[i] && scanned[i]) order.push_back(scanned[i]);
  return order;
}

namespace {

// False when a stop ended it.
bool room_pack_window(const std::vector<place_typ*>& order, const plc_window& win) {
  plc_engine_state& e = room_engine();
  for (place_typ* p : order) {
    if (!room_movable(p)) continue;
    e.flip_code = p->flip_byte;
    if (room_stopped()) return false;
    const place_pcb_auto_typ* a = plc_auto(p);
    const int rotation = plc_rotation_degrees(p);
    int32_t runs[4], w, h;
    plc_measure_free_runs(p, a->grid_row, a->grid_col, rotation, p->side, 2, 2, 2 * e.main_cell_w_int,
                          2 * e.main_cell_h_int, runs);
    plc_rotated_cells(p, p->side, rotation, &w, &h);
    const plc_pack_dirs d = plc_pack_target(runs, a->grid_row, a->grid_col, h, w, win);
    if (d.rows) plc_compact_component(p, compact_axis::kRows, d.rows > 0 ? 3 : 4, 0, 1);
    if (d.cols) plc_compact_component(p, compact_axis::kColumns, d.cols > 0 ? 2 : 1, 0, 1);
  }
  return true;
}

// A zone line the zone grid has not laid: none for the first, past every
// line for the next, so that no occupant counts as beyond the zone.
int32_t zone_line(const std::vector<int32_t>& lines, int32_t zone, int32_t none) {
  return zone >= 1 && static_cast<size_t>(zone) < lines.size() ? lines[static_cast<size_t>(zone)] : none;
}

}  // namespace

void plc_place_in_window(place_typ* c, int /*rotation*/, int side, int* placed, int32_t col_hi, int32_t col_lo,
                         int32_t row_hi, int32_t row_lo, int32_t zone_col, int32_t zone_row) {
  plc_engine_state& e = room_engine();
  *placed = 0;
  plc_window win;
  win.r0 = row_lo, win.r1 = row_hi, win.c0 = col_lo, win.c1 = col_hi;
  win.zone_r0 = zone_line(e.zone_row_cell, zone_row, 0);
  win.zone_r1 = zone_line(e.zone_row_cell, zone_row + 1, INT32_MAX);
  win.zone_c0 = zone_line(e.zone_col_cell, zone_col, 0);
  win.zone_c1 = zone_line(e.zone_col_cell, zone_col + 1, INT32_MAX);
  const int flip = e.flip_code;
  const int32_t x = c->x, y = c->y;
  const int at_rotation = plc_rotation_degrees(c), at_side = c->side;
  const bool surface = plc_image(plc_side_image(c, side)).mount_kind == 1;
  const int rounds = (surface && e.side_count == 2) || e.retry_count == 1 ? 2 : 1;
  for (int round = 0; round < rounds; ++round) {
    const int on = round == 0 ? side : 1 - side;
    int found = 0, empty = 0;
    plc_grid_free_run(row_lo, col_lo, on, scan_dir::kRowsUp, row_hi, col_hi, &found, &empty);
    if (!room_pack_window(plc_order_window_occupants(win, found), win)) return;
    e.flip_code = flip;
    plc_place_one(c);
    if (plc_is_placed(c)) {
      *placed = 1;
      return;
    }
    if (room_stopped()) return;
  }
  plc_place_comp(c, 0, x, y, at_rotation, at_side, e.redraw_mode);
}

void plc_make_room(place_typ* c, int rotation, int side, int32_t col, int32_t row, int* placed) {
  // Stand-in until the initial placement spreads the components over the
  // zones as the cluster placement does: only runs that search the zone
  // grid's sites (the cluster pass), and runs over a board where that pass
  // has placed connectivity clusters, pack the window around the
  // least-filled zone (plc_zone_pick_window) at the first retry.  Over such
  // a board, filled in patches, the bands alone left a wide part late in
  // the run off the board: by then the deferrals made no longer let the
  // band walks try it, and no free area was left as large as the part
  // (RGBMatrix's X2 after "form_cluster (type signal)").  In the initial
  // placement, over the zones' kept fill, the window left two bench
  // boards with a part off the board (legal 12 -> 10, within 1.3x 9 -> 7,
  // mean ratio 1.055 -> 1.116: PixyWirelessShield's PIXY_1 and
  // RGBMatrix's X1), and over the blocks the locked pass commits whole one
  // part more (RGBMatrix 51 -> 50 placed): the packing of an earlier
  // part's window pushes the occupants out towards its edges (and a part
  // already at an edge across the window), and the later large parts then
  // find the free cells broken up.  There the bands alone make the room.
  (void)col, (void)row;
  plc_engine_state& e = room_engine();
  *placed = 0;
  e.anchor_far_end = 1;
  const int saved_small_pass = e.small_pass;
  e.small_pass = 0;
  for (place_typ* p = place_typ::firstPlace(); p; p = p->next) plc_auto(p)->mark = 0;
  if (e.retry_count == 1 && (e.zone_entry_copy == 0 || room_zones_spread_by_clusters()))
    plc_zone_pick_window(c, rotation, side, placed);
  if (!*placed && !room_stopped()) room_make_bands(c, placed);
  e.small_pass = saved_small_pass;
  e.anchor_far_end = 0;
}

void plc_place_with_retries(place_typ* c) {
  plc_engine_state& e = room_engine();
  plc_place_one(c);
  if (plc_stop_requested()) return;
  // A large part that fits nowhere at the rotations allowed to large parts,
  // while its rules leave it others, takes those for its further tries:
  // no room making fits a header longer than the board is high, and left
  // unplaced the part would stay off the board.
  const int saved_mask = e.large_orient_mask;
  struct mask_restore {
    plc_engine_state& e;
    int mask;
    ~mask_restore() { e.large_orient_mask = mask; }
  } restore{e, saved_mask};
  auto turn_freely = [&] {
    if (plc_is_placed(c) || e.placing_one != 0 || plc_is_small(c) || plc_auto(c)->is_discrete ||
        (e.large_orient_mask & 15) == 15)
      return false;
    e.large_orient_mask = 15;
    plc_place_one(c);
    return true;
  };
  // A part that finds no place with its halo tries again with the room the
  // rules ask, first its own image's (the placed parts keeping the cells
  // they took), then every image's, before the placed parts are pushed
  // together for it.  These tries are not the run's deferrals: counted,
  // they would spend the deferrals after which the room making no longer
  // tries the part between its bands.
  const int deferrals = e.defer_count;
  if (!plc_is_placed(c) && e.placing_one == 0 && !plc_auto(c)->is_discrete) {
    if (plc_shrink_halo_to_rule(c)) {
      plc_place_one(c);
      if (plc_stop_requested()) return;
    }
    if (turn_freely() && plc_stop_requested()) return;
    // The placed parts give up their channels for it.
    if (!plc_is_placed(c)) {
      plc_reset_and_reenter(nullptr);
      plc_place_one(c);
      if (plc_stop_requested()) return;
    }
  }
  e.defer_count = deferrals;
  for (int i = 0; i < 5; ++i) {
    if (plc_is_placed(c) || e.placing_one != 0 || e.retry_count < 1 || e.retry_count > 5 || plc_auto(c)->is_discrete)
      return;
    int placed = 0;
    plc_make_room(c, e.deferred_target[3], e.deferred_target[2], e.deferred_target[1], e.deferred_target[0], &placed);
    // The counter stays within the deferral range: past it a component
    // without a place would be committed where it waits, off the board.
    if (e.retry_count < 5) ++e.retry_count;
    if (placed || plc_stop_requested()) return;
  }
}

namespace {

// The retry count is the component's own; the refinement switches are the
// caller's.
void place_component_anew(place_typ* c) {
  plc_engine_state& e = room_engine();
  const int refine = e.refine_on, refined = e.refine_done;
  e.retry_count = 1;
  // Stand-in until the discrete placement and the cluster placement exist:
  // every component takes the general search.
  plc_place_with_retries(c);
  e.refine_on = refine, e.refine_done = refined;
}

}  // namespace

void plc_place_component(place_typ* c) { place_component_anew(c); }

void plc_place_component_plain(place_typ* c) { place_component_anew(c); }
