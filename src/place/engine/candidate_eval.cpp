/*
 * Judges one grid cell for one component: whether it may stand there, at which rotation, and at
 * what cost. The rooms that confine the component are first turned into cell ranges in one shared
 * list, which plc_eval_cell then tests before it looks at the grid, the position check and the
 * price. Trials really move the component, because the check and the cost look at it where it
 * stands, so a caller must put it in its final place afterwards. The winner goes into the caller's
 * plc_best_candidate, with its offsets in plc_engine.
 */
#include "place/engine/candidate_eval.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/net.h"
#include "database/term.h"
#include "place/engine/engine_conn.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/place_commit.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/grid_scans.h"
#include "place/engine/zone_grid.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_rules.h"

// One list serves whichever component is being placed, so plc_build_room_list must run again when
// the component changes.
std::vector<plc_room_cells>& plc_room_list() {
  static std::vector<plc_room_cells> rooms;
  return rooms;
}

namespace {

// The cells along one axis that lie wholly between lo and hi: a footprint
// within them keeps its halo box, and so its body, inside.  A room
// narrower than a cell keeps the cells it reaches.
void cells_inside(const std::vector<int32_t>& lines, int32_t n, int32_t pitch, int32_t lo, int32_t hi, int32_t* first,
                  int32_t* last) {
  pitch = std::abs(pitch);
  *first = 0, *last = -1;
  // Cells count from 1, which leaves 0 free to mean that none was found. With lines at 0, 100, 200
  // and 300, a pitch of 100 and a room from 50 to 350, cells 2 and 3 qualify: cell 1 starts too
  // early and cell 4 ends at 400.
  for (int32_t k = 1; k <= n; ++k)
    if (lines[static_cast<size_t>(k)] >= lo && lines[static_cast<size_t>(k)] + pitch <= hi) {
      if (!*first) *first = k;
      *last = k;
    }
  if (*first) return;
  // A room from 120 to 180 on the same lines holds no whole cell and gets cell 2, which it
  // touches.
  for (int32_t k = 1; k <= n; ++k)
    if (lines[static_cast<size_t>(k)] < hi && lines[static_cast<size_t>(k)] + pitch > lo) {
      if (!*first) *first = k;
      *last = k;
    }
  // A room that touches no cell at all gets the first or the last one, so the range is not left
  // empty.
  if (!*first) *first = *last = std::clamp(lo <= lines[1] ? 1 : n, 1, std::max(n, 1));
}

void add_room(const room_typ* room, bool own) {
  const plc_grid& g = plc_engine.grid;
  plc_room_cells cells;
  cells_inside(g.col_x, g.grid_cols, g.cell_pitch_x, room->xlo, room->xhi, &cells.col_lo, &cells.col_hi);
  cells_inside(g.row_y, g.grid_rows, g.cell_pitch_y, room->ylo, room->yhi, &cells.row_lo, &cells.row_hi);
  // Any side code other than 0 or 1 is stored as 2.
  cells.side = room->side == 0 || room->side == 1 ? room->side : 2;
  cells.own = own;
  plc_room_list().push_back(cells);
}

}  // namespace

std::vector<plc_confining_room> plc_confining_rooms(const place_typ* c) {
  std::vector<plc_confining_room> rooms;
  const place_fp_typ* fp = c ? component_fp_if_any(c) : nullptr;
  if (!fp || floor_plan().rooms.empty()) return rooms;
  // A room reached twice keeps its first entry. The component's own rooms are added before those
  // of its clusters, so a room named by both stays marked as own, and an own room comes first in
  // the list. plc_room_fit_test relies on this, as it reads the mark of the first entry alone.
  // Names that find no room are dropped.
  auto add = [&rooms](const room_typ* room, bool own) {
    if (!room) return;
    for (const plc_confining_room& r : rooms)
      if (r.room == room) return;
    rooms.push_back({room, own});
  };
  for (int role : {kIncludeHard, kIncludeSoft})
    for (const std::string& name : fp->rooms.lists[role]) add(find_room(name.c_str()), true);
  std::vector<std::string> clusters = fp->floor_plan_clusters;
  if (!fp->super_cluster.empty()) clusters.push_back(fp->super_cluster);
  for (const std::string& cluster : clusters)
    if (const macro_typ* m = find_cluster(cluster.c_str()))
      for (int role : {kIncludeHard, kIncludeSoft})
        for (const std::string& name : m->rooms.lists[role]) add(find_room(name.c_str()), false);
  return rooms;
}

void plc_build_room_list(const place_typ* c) {
  // The list is emptied before the grid is looked at, so rooms of the previous component do not
  // linger when there is no grid.
  plc_room_list().clear();
  if (!plc_engine.grid.built()) return;
  for (const plc_confining_room& r : plc_confining_rooms(c)) add_room(r.room, r.own);
}

int plc_room_list_side() {
  const std::vector<plc_room_cells>& rooms = plc_room_list();
  if (rooms.empty()) return -1;
  // Rooms that disagree on the side give the same -1 as an empty list.
  for (const plc_room_cells& r : rooms)
    if (r.side != rooms[0].side) return -1;
  return rooms[0].side;
}

void plc_room_box(const std::vector<plc_room_cells>& rooms, int32_t* row_lo, int32_t* row_hi, int32_t* col_lo,
                  int32_t* col_hi) {
  // With no rooms the four outputs keep what the caller put in them.
  if (rooms.empty()) return;
  *row_lo = rooms[0].row_lo, *row_hi = rooms[0].row_hi, *col_lo = rooms[0].col_lo, *col_hi = rooms[0].col_hi;
  // The result is one box around all rooms, so it also takes in the cells between rooms that lie
  // apart.
  for (const plc_room_cells& r : rooms) {
    *row_lo = std::min(*row_lo, r.row_lo), *row_hi = std::max(*row_hi, r.row_hi);
    *col_lo = std::min(*col_lo, r.col_lo), *col_hi = std::max(*col_hi, r.col_hi);
  }
}

void plc_room_fit_test(place_typ* c, int32_t row, int32_t col, int rotation, int32_t width, int32_t height,
                       int* reject) {
  (void)c;
  *reject = 1;
  std::vector<plc_room_cells>& rooms = plc_room_list();
  // Without rooms the cell passes only while zone_grid_on is 1, and passing sets it to 0, so a
  // later call with no rooms rejects.
  if (rooms.empty()) {
    if (plc_engine.zone_grid_on == 1) {
      plc_engine.zone_grid_on = 0;
      *reject = 0;
    }
    return;
  }
  const bool turned = rotation == 90 || rotation == 270;
  const int32_t row_hi = turned ? row + width : row + height - 1;
  const int32_t col_hi = turned ? col + height : col + width - 1;
  int32_t r0, r1, c0, c1;
  plc_room_box(rooms, &r0, &r1, &c0, &c1);
  auto inside = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
  // A component's own rooms are strict: both ends of the footprint must lie in the box, and the
  // box is not widened.
  if (rooms[0].own) {
    if (inside(row, r0, r1) && inside(row_hi, r0, r1) && inside(col, c0, c1) && inside(col_hi, c0, c1)) *reject = 0;
    return;
  }
  const plc_grid& g = plc_engine.grid;
  const int32_t grow_r = turned ? width : height, grow_c = turned ? height : width;
  // Rooms that come from a cluster are lenient: one end inside per axis is enough, and the box may
  // grow three times by the footprint's size. Rows 10 to 20 with a growth of 4 become 6 to 24,
  // then 2 to 28, then 1 to 32, held within the grid.
  for (int test = 0; test < 4; ++test) {
    if (test > 0) {
      r0 = std::max(1, r0 - grow_r), r1 = std::min(g.grid_rows, r1 + grow_r);
      c0 = std::max(1, c0 - grow_c), c1 = std::min(g.grid_cols, c1 + grow_c);
    }
    if ((inside(row, r0, r1) || inside(row_hi, r0, r1)) && (inside(col, c0, c1) || inside(col_hi, c0, c1))) {
      *reject = 0;
      return;
    }
  }
}

namespace {

// Moves the component to the cell's origin at the rotation; false when the
// placement check fails or a through-hole pin meets a taken cell.
bool try_at(place_typ* c, int32_t row, int32_t col, int rotation, int side) {
  int32_t x = c->x, y = c->y;
  plc_cell_to_origin(c, row, col, rotation, side, &x, &y);
  if (plc_engine.ic_mode) plc_set_comp_location_flipped(c, x, y, rotation, side, plc_engine.flip_code);
  else plc_set_comp_location(c, x, y, rotation, side);
  int result = 0;
  plc_check_position(c, x, y, rotation, side, plc_engine.ic_mode, &result);
  plc_snap_pins_to_grid(c);
  // Only the low twelve bits refuse the position. A result with higher bits alone passes here, and
  // plc_eval_cell charges a penalty for it.
  if (result & 0xfff) return false;
  if (!plc_engine.ic_mode && plc_image(plc_side_image(c, side)).mount_kind == 0) {
    int status = GRID_OK;
    plc_grid_pins_op(c, plc_auto(c)->serial, side, block_op::kTest, &status);
    if (status == GRID_BLOCKED) return false;
  }
  return true;
}

// Equal costs go to the lower row and then the lower column, so the order in which cells are
// scanned does not settle a tie. At cost 50, row 4 column 7 beats a found row 4 column 9 but not
// row 3 column 12.
bool beats(double cost, int32_t row, int32_t col, const plc_best_candidate& best) {
  if (cost < best.cost) return true;
  if (cost > best.cost || !best.found) return false;
  return row < best.row || (row == best.row && col < best.col);
}

}  // namespace

// Prices the cell at the given rotation and at the turns that keep the footprint's width and
// height, so the caller's footprint test still covers them. The given rotation is not compared
// with the permitted ones; that is up to the caller. Afterwards the component stands at the last
// rotation tried, which need not be the best one.
void plc_eval_cell_rotations(place_typ* c, int32_t row, int32_t col, int rotation, int side, double penalty,
                             int cost_kind, int trial, double* cost, int* illegal, int* best_rotation,
                             double* position_penalty) {
  plc_engine_state& e = plc_engine;
  int r[4];
  plc_permitted_orients(c, side, &r[0], &r[1], &r[2], &r[3]);
  const image_typ* image = plc_side_image(c, side);
  const int32_t w = plc_cells_wide(image), h = plc_cells_high(image);
  // Quarter turns are tried only for a footprint that is square in cells and has all four
  // rotations permitted; otherwise a half turn is the one alternative.
  const int n = (w == h && r[0] && r[1] && r[2] && r[3]) ? 4 : 2;
  *cost = 2147483647.0;
  *illegal = 1;
  if (trial != 1) return;
  // If the given rotation fails, the cell is illegal and the other rotations are not tried.
  if (!try_at(c, row, col, rotation, side)) return;
  *illegal = 0;
  const plc_image_data& data = plc_image(image);
  for (int t = 1; t <= n; ++t) {
    if (t > 1 && e.orient_pairs <= 0) break;
    int trial_rotation = rotation;
    if (t > 1) {
      if (n == 2) trial_rotation = rotation == 0 ? 180 : rotation == 90 ? 270 : rotation;
      else trial_rotation = t == 2 ? 90 : t == 3 ? 180 : 270;
      // The rotation is marked as done before the permission test, so one that is not permitted is
      // marked too.
      if (trial_rotation == 180) e.orient_pairs_done |= 1;
      if (trial_rotation == 270) e.orient_pairs_done |= 2;
      if (!r[trial_rotation / 90]) continue;
      if (!try_at(c, row, col, trial_rotation, side)) continue;
    }
    int has_connections = 0;
    // The cost call gets no position and prices the component where try_at has just put it, so the
    // move has to come first.
    double trial_cost = plc_engine_cost(c, cost_kind, side, &has_connections);
    // A component larger than two main cells pays five times the cost in the first four rows or
    // columns. With a main cell of 5 by 4, that starts above 40 cells. The factor is applied
    // before the flat penalties are added, so they are not multiplied.
    if (!e.ic_mode && double(w) * h > 2.0 * e.main_cell_w_int * e.main_cell_h_int && (row <= 4 || col <= 4) &&
        e.zone_grid_on == 0)
      trial_cost *= 5;
    // In initplace, on a board whose keepouts form bands or whose fixed
    // surface-mount parts weighted the zones under them, the trial pays the
    // weights of the zones it covers.  The weight counts for this trial
    // only.
    double site_weight = e.zone_site_weight;
    const plc_zone_grid_state& zg = plc_zone_grid;
    const bool many_pins = data.pin_count > (e.discrete_dominated == 1 ? 3 : 60);
    if (!e.ic_mode && e.mode_code == 1 && (zg.banded_blockage == 1 || (zg.fixed_weighted_count > 0 && many_pins))) {
      const bool keepouts = e.total_cells > 0 && e.keepout_cells / e.total_cells > 0.1;
      // The code adds 1 for the keepout share and 2 for fixed weighted parts under a component
      // with many pins, so 3 asks for both.
      const int code = (keepouts ? 1 : 0) + (zg.fixed_weighted_count > 0 && many_pins ? 2 : 0);
      site_weight = plc_zone_weight_under(side, c, trial_rotation, col, row, code);
    }
    const place_pcb_auto_typ* record = plc_auto(c);
    // Stand-in until the overlaps between the two sides are removed after a
    // run: no position penalty is added.  The bonus for standing over a like
    // part on the other side (plc_position_penalty) drew surface-mount parts
    // over parts of the other side, which nothing moves apart yet: after
    // setupplace (large (side both)) the overlaps of the placement table
    // rose on 59pct_keyboard 17 -> 32, Hardware_Playground_E3 12 -> 20 and
    // RGBMatrix 11 -> 21, and CANadapter's ratio 1.226 -> 1.484.
    const double position = 0.0;
    // This charge applies in both modes, while the side penalties below are left out in IC mode.
    // With large_side_pref at 0, a part on side 1 that is not discrete pays 10 plus back_penalty.
    if (side == 1 && !record->is_discrete) trial_cost += 10.0;
    if (!e.ic_mode) {
      trial_cost += penalty + site_weight;
      if ((e.large_side_pref & 1) && side == 0) trial_cost += e.front_penalty;
      if (e.large_side_pref == 0 && side == 1) trial_cost += e.back_penalty;
    }
    // The strict comparison leaves a tie with the rotation tried first.
    if (trial_cost < *cost) {
      *cost = trial_cost;
      *best_rotation = trial_rotation;
      *position_penalty = position;
    }
  }
}

// The tests run in order: rooms, footprint on the grid, position check, and then the pricing. A
// cell reported legal has passed the tests ahead of the pricing, and the cost pricing may still
// turn it down without touching the best candidate. A pricing mode other than cost or distance
// reports legality alone.
void plc_eval_cell(place_typ* c, int32_t row, int32_t col, int rotation, int side, int cost_kind, int32_t width,
                   int32_t height, plc_best_candidate* best, int pricing_mode, double target_row, double target_col,
                   int* legal) {
  plc_engine_state& e = plc_engine;
  *legal = 0;
  e.trial_rotation = rotation;
  // The room test also runs for an empty room list when zone_grid_on or room_test_on is 1.
  if (e.zone_grid_on == 1 || e.room_test_on == 1 || !plc_room_list().empty()) {
    int reject = 0;
    plc_room_fit_test(c, row, col, rotation, width, height, &reject);
    if (reject) return;
  }
  place_pcb_auto_typ* record = plc_auto(c);
  int status = GRID_OK;
  plc_grid_block_op(c, record->serial, plc_side_image(c, side), row, col, rotation, width, height, side,
                    block_op::kTest, &status, grid_parts::kFootprint);
  if (status != GRID_OK) {
    e.last_eval_blocked = 1;
    return;
  }
  double extra_penalty = 0.0;
  // A negative zone_grid_on skips this check here, but cost and distance pricing still make it
  // through try_at.
  if (e.zone_grid_on >= 0) {
    record->trial_row = row, record->trial_col = col;
    int32_t x = c->x, y = c->y;
    plc_cell_to_origin(c, row, col, rotation, side, &x, &y);
    if (e.ic_mode) plc_set_comp_location_flipped(c, x, y, rotation, side, e.flip_code);
    else plc_set_comp_location(c, x, y, rotation, side);
    int result = 0;
    plc_check_position(c, x, y, rotation, side, e.ic_mode, &result);
    if (result & 0xfff) return;
    // Only the higher bits can be left at this point: the cell stays legal, and cost pricing
    // outside IC mode adds the 5000.
    if (result) extra_penalty = 5000.0;
  }
  // The footprint test sees only the side the component stands on: a
  // through-hole component's pins also stand on the other side, so a cell
  // taken without pricing (the pricings test them) must find them free too.
  if (pricing_mode != pricing::kCost && pricing_mode != pricing::kDistance && !try_at(c, row, col, rotation, side))
    return;
  *legal = 1;
  // A taken candidate carries its offsets and length violations along, since the shared engine
  // fields and the record change with the next trial.
  auto take = [&](double cost, int chosen_rotation) {
    best->cost = cost;
    best->row = row, best->col = col;
    best->rotation = chosen_rotation;
    best->found = 1;
    e.cand_offset_x = record->offset_x, e.cand_offset_y = record->offset_y;
    e.best_length_violations = e.length_violations;
    if (e.zone_entry_copy == 1 && best->extra_slot) *best->extra_slot = best->extra_value;
  };
  if (pricing_mode == pricing::kCost) {
    double cost = 0.0, position = 0.0;
    int illegal = 1, chosen = rotation;
    plc_eval_cell_rotations(c, row, col, rotation, side, extra_penalty, cost_kind, 1, &cost, &illegal, &chosen,
                            &position);
    if (illegal) return;
    e.last_eval_cost = cost;
    if (beats(cost, row, col, *best)) take(cost, chosen);
  } else if (pricing_mode == pricing::kDistance) {
    if (!try_at(c, row, col, rotation, side)) return;
    // The distance is counted in cells along both axes: row 12, column 5 against a target of 10.5
    // and 7 gives 1.5 + 2 = 3.5.
    double cost = std::fabs(row - target_row) + std::fabs(col - target_col);
    // Stand-in until placement records carry their place value kinds: no
    // component is priced twenty times.
    e.last_eval_cost = cost;
    // Unlike the cost pricing, a tie here stays with the cell that was scanned first.
    if (cost < best->cost) take(cost, rotation);
  }
}

int plc_eval_cell_orients(place_typ* c, int32_t row, int32_t col, int side, int* chosen_rotation, int fixed_rotation,
                          plc_best_candidate* best) {
  (void)fixed_rotation;
  int r[4];
  plc_permitted_orients(c, side, &r[0], &r[1], &r[2], &r[3]);
  const int code = r[0] | r[1] | r[2] | r[3];
  // When the permitted codes join to a single bit there is nothing to choose: that code is
  // returned, no trial is run and the best candidate stays as it was. A return of 0 means the loop
  // below was reached.
  if (code == 1 || code == 2 || code == 4 || code == 8) return code;
  const image_typ* image = plc_side_image(c, side);
  place_pcb_auto_typ* record = plc_auto(c);
  for (int i = 1; i <= plc_engine.rotation_trials && i <= 4; ++i) {
    if (!r[i - 1]) continue;
    // The offsets are cleared so that those of the previous rotation do not carry over into this
    // trial.
    record->offset_x = record->offset_y = 0;
    // The trial starts from a copy of the best, so its found flag may be inherited; it is the
    // lower cost that shows this rotation has won.
    plc_best_candidate trial = *best;
    int legal = 0;
    plc_eval_cell(c, row, col, 90 * (i - 1), side, 10, plc_cells_wide(image), plc_cells_high(image), &trial,
                  pricing::kCost, 0.0, 0.0, &legal);
    if (trial.found && trial.cost < best->cost) {
      *best = trial;
      // A lower cost means plc_eval_cell has just taken this trial, so the candidate offsets
      // belong to it and must be saved before the next rotation replaces them.
      plc_engine.best_offset_x = plc_engine.cand_offset_x;
      plc_engine.best_offset_y = plc_engine.cand_offset_y;
      *chosen_rotation = trial.rotation;
    }
  }
  return 0;
}
