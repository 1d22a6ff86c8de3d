#include "place/engine/interchange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "database/component.h"
#include "place/engine/engine_conn.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/place_commit.h"
#include "place/engine/place_cost.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/model/place_checks.h"
#include "place/model/place_history.h"
#include "place/model/place_rules.h"
#include "runtime/event_hooks.h"
#include "runtime/variables.h"

namespace {

// Where a component stands: in the design and in the grid.
struct swap_pose {
  int32_t x = 0, y = 0;
  int rotation = 0, side = 0;
  int32_t row = 0, col = 0;
};

swap_pose pose_of(const place_typ* c) {
  const place_pcb_auto_typ* r = plc_auto(const_cast<place_typ*>(c));
  return {c->x, c->y, plc_rotation_degrees(c), c->side, r->grid_row, r->grid_col};
}

// The footprint's size in cells at the rotation: rows, then columns.
void footprint_cells(const place_typ* c, int side, int rotation, int32_t* rows, int32_t* cols) {
  const image_typ* image = plc_side_image(c, side);
  const bool turned = rotation == 90 || rotation == 270;
  *rows = std::max(1, turned ? plc_cells_wide(image) : plc_cells_high(image));
  *cols = std::max(1, turned ? plc_cells_high(image) : plc_cells_wide(image));
}

// Takes the component's marks off both planes around its footprint (its
// pin cells on the other plane lie under the same box).
void leave_grid(const place_typ* c, const swap_pose& p) {
  plc_grid& g = plc_engine.grid;
  const int32_t key = plc_auto(const_cast<place_typ*>(c))->serial;
  int32_t rows = 0, cols = 0;
  footprint_cells(c, p.side, p.rotation, &rows, &cols);
  const int32_t r0 = std::max(1, p.row - 2), r1 = std::min(g.grid_rows, p.row + rows + 2);
  const int32_t c0 = std::max(1, p.col - 2), c1 = std::min(g.grid_cols, p.col + cols + 2);
  for (auto& plane : g.cells)
    for (int32_t r = r0; r <= r1; ++r)
      for (int32_t k = c0; k <= c1; ++k)
        if (plane[r][k] == key) plane[r][k] = 0;
}

int enter_grid(place_typ* c, const swap_pose& p, int operation) {
  const image_typ* image = plc_side_image(c, p.side);
  int status = GRID_OK;
  plc_grid_block_op(c, plc_auto(c)->serial, image, p.row, p.col, p.rotation, plc_cells_wide(image),
                    plc_cells_high(image), p.side, operation, &status, grid_parts::kAll);
  return status;
}

void move_to(place_typ* c, const swap_pose& p) {
  plc_set_comp_location(c, p.x, p.y, p.rotation, p.side);
  plc_snap_pins_to_grid(c);
  plc_conn_sync_component(c);
}

// The component's cost where it stands, with the length-rule excess the
// costing met.
double cost_at_place(place_typ* c, int* excess) {
  int has_connections = 0;
  const double cost = plc_engine_cost(c, plc_engine.interchange_move_kind, c->side, &has_connections);
  *excess = plc_cost.length_violations;
  return cost;
}

// The component's connectivity target, or false when it has none.
bool target_of(place_typ* c, double* row, double* col) {
  int has_connections = 0;
  plc_engine_cost(c, 1, c->side, &has_connections);
  if (!plc_engine.connected) return false;
  *row = plc_engine.target_row, *col = plc_engine.target_col;
  return true;
}

bool near_target(const place_typ* b, double target_row, double target_col, int k) {
  const swap_pose p = pose_of(b);
  int32_t rows = 0, cols = 0;
  footprint_cells(b, p.side, p.rotation, &rows, &cols);
  return std::fabs(p.row - target_row) <= 5.0 * k * rows || std::fabs(p.col - target_col) <= 5.0 * k * cols;
}

// Whether the component may stand on the side.
bool may_take(const place_typ* c, int side) {
  int front = 0, back = 0;
  plc_permitted_sides(c, &front, &back);
  return (side == 0 ? front : back) != 0;
}

// A's footprint at B's cell (and B's at A's) ends inside the grid, and
// each may take the side the other leaves: two parts standing on opposite
// sides trade sides with their cells.
bool exchange_fits(const place_typ* a, const place_typ* b) {
  const swap_pose pa = pose_of(a), pb = pose_of(b);
  if (pa.side != pb.side && (!may_take(a, pb.side) || !may_take(b, pa.side))) return false;
  // Trading turns, each takes the footprint the other leaves.
  if (plc_rotation_exchange_rule(a, b) == 0) return true;
  const plc_grid& g = plc_engine.grid;
  int32_t ra = 0, ca = 0, rb = 0, cb = 0;
  footprint_cells(a, pb.side, pa.rotation, &ra, &ca);
  footprint_cells(b, pa.side, pb.rotation, &rb, &cb);
  return pb.row + ra - 1 <= g.grid_rows && pb.col + ca - 1 <= g.grid_cols && pa.row + rb - 1 <= g.grid_rows &&
         pa.col + cb - 1 <= g.grid_cols;
}

// Partners of one group: on a board, components found in line before the
// rounds keep to their own group; the others pair freely.
bool same_group(place_typ* a, place_typ* b) {
  if (plc_engine.ic_mode) return true;
  const place_pcb_auto_typ *ra = plc_auto(a), *rb = plc_auto(b);
  if (ra->group == 0) return rb->group == 0 || !rb->in_line;
  return (!ra->in_line && !rb->in_line) || (rb->group == ra->group && rb->in_line == ra->in_line);
}

// The placement rules of the pair at their trial positions.  On a board
// they always count; in IC mode the settings may leave them to the site
// check, as they do for one component's trial.
bool plc_check_swap_rules(place_typ* a, const swap_pose& na, place_typ* b, const swap_pose& nb) {
  const plc_engine_state& e = plc_engine;
  if (e.ic_mode && e.no_auto_plc_check > 0 && e.check_component_box_only != 1 && e.check_all_plc_objects != 1)
    return true;
  return plc_check_pair_position(a, na.x, na.y, na.rotation, na.side, b, nb.x, nb.y, nb.rotation, nb.side) == 0;
}

// Keeps a pair trial: both are committed at their new cells, which
// records the moves for undo and enters their footprints again, and the
// exchange goes into the interchange log.
void plc_commit_swap(place_typ* a, const swap_pose& pa, const swap_pose& na, place_typ* b, const swap_pose& pb,
                     const swap_pose& nb, std::vector<char>& moved) {
  plc_engine_state& e = plc_engine;
  leave_grid(a, na);
  for (auto [c, p] : {std::pair{a, na}, std::pair{b, nb}}) {
    const image_typ* image = plc_side_image(c, p.side);
    e.best_offset_x = plc_auto(c)->offset_x, e.best_offset_y = plc_auto(c)->offset_y;
    int placed = 0;
    plc_commit_to_cell(c, p.row, p.col, p.side, p.rotation, plc_cells_wide(image), plc_cells_high(image), &placed,
                       commit_kind::kOrdinary);
    moved[static_cast<size_t>(plc_auto(c)->serial)] = 1;
  }
  plc_log_interchange(a, pa.x, pa.y, pa.rotation, pa.side, a->mirror, b, pb.x, pb.y, pb.rotation, pb.side, b->mirror);
  plc_show_swap_count(a, b);
}

// The pair trial: A and B change cells, each keeping its rotation or
// taking the other's as their images ask; kept when both pass the
// placement rules and their cost falls.
bool plc_try_pair_swap(place_typ* a, place_typ* b, std::vector<char>& moved) {
  const swap_pose pa = pose_of(a), pb = pose_of(b);
  int excess_a = 0, excess_b = 0;
  const double before = cost_at_place(a, &excess_a) + cost_at_place(b, &excess_b);
  leave_grid(a, pa);
  leave_grid(b, pb);
  swap_pose na = pa, nb = pb;
  na.row = pb.row, na.col = pb.col, na.side = pb.side;
  nb.row = pa.row, nb.col = pa.col, nb.side = pa.side;
  if (plc_rotation_exchange_rule(a, b) == 0) na.rotation = pb.rotation, nb.rotation = pa.rotation;
  plc_cell_to_origin(a, na.row, na.col, na.rotation, na.side, &na.x, &na.y);
  plc_cell_to_origin(b, nb.row, nb.col, nb.rotation, nb.side, &nb.x, &nb.y);
  auto restore = [&](bool a_entered) {
    if (a_entered) leave_grid(a, na);
    move_to(a, pa);
    move_to(b, pb);
    enter_grid(a, pa, block_op::kEnter);
    enter_grid(b, pb, block_op::kEnter);
    return false;
  };
  move_to(a, na);
  move_to(b, nb);
  if (enter_grid(a, na, block_op::kTest) != GRID_OK) return restore(false);
  enter_grid(a, na, block_op::kEnter);
  if (enter_grid(b, nb, block_op::kTest) != GRID_OK) return restore(true);
  if (!plc_check_swap_rules(a, na, b, nb)) return restore(true);
  int excess_a_after = 0, excess_b_after = 0;
  const double after = cost_at_place(a, &excess_a_after) + cost_at_place(b, &excess_b_after);
  if (!plc_swap_accepted(excess_a, excess_a_after, excess_b, excess_b_after, before, after)) return restore(true);
  plc_commit_swap(a, pa, na, b, pb, nb, moved);
  return true;
}

}  // namespace

bool plc_swap_accepted(int ea, int ea2, int eb, int eb2, double cost, double cost_after) {
  const bool cheaper = cost_after + 0.01 < cost;
  return (ea > 0 && ea - ea2 > 5 && eb2 == 0) || (eb > 0 && eb - eb2 > 5 && ea2 == 0) ||
         (ea > 0 && ea2 < ea && eb >= eb2) || (ea > 0 && ea2 == 0 && eb2 == 0) || (ea2 == 0 && eb2 == 0 && cheaper) ||
         (cheaper && eb >= eb2 && ea >= ea2);
}

bool plc_interchange_eligible(place_typ* c) {
  const plc_engine_state& e = plc_engine;
  if (!c || c->fixed() || !plc_is_placed(c) || plc_keeps_exact_position(c)) return false;
  if (plc_is_small(c) != (e.small_pass == 1)) return false;
  if (e.small_pass == 1 && plc_auto(c)->in_line) return false;
  if (e.selected_only && !c->isSelected()) return false;
  if (!plc_kind_in_interchange(c)) return false;
  // A small part on a differential pair stands where the pair's routing
  // needs it: trading it would part the pair's pins.
  if (plc_is_small(c) && plc_comp_has_paired_net(c)) return false;
  return true;
}

bool plc_kind_in_interchange(const place_typ* c) {
  const plc_engine_state& e = plc_engine;
  if (e.small_pass != 1) return true;
  constexpr int kKinds = 0x1 | 0x2 | 0x1000;
  const int kinds = plc_kind_bits(c) & kKinds;
  if (!kinds) return (e.interchange_types & 0x100) != 0;
  return (kinds & e.interchange_types) != 0;
}

int plc_rotation_exchange_rule(const place_typ* a, const place_typ* b) {
  if (!a || !b) return 1;
  // Each goes to the other's side as well as to its cell.
  const int a_side = b->side, b_side = a->side;
  if (!plc_side_image(a, a_side) || !plc_side_image(b, b_side)) return 1;
  const int ra = plc_rotation_degrees(a), rb = plc_rotation_degrees(b);
  int32_t a_rows = 0, a_cols = 0, b_rows = 0, b_cols = 0;
  int32_t a_left_rows = 0, a_left_cols = 0, b_left_rows = 0, b_left_cols = 0;
  footprint_cells(a, a_side, ra, &a_rows, &a_cols);
  footprint_cells(b, b_side, rb, &b_rows, &b_cols);
  footprint_cells(a, a->side, ra, &a_left_rows, &a_left_cols);
  footprint_cells(b, b->side, rb, &b_left_rows, &b_left_cols);
  if (a_rows == b_left_rows && a_cols == b_left_cols && b_rows == a_left_rows && b_cols == a_left_cols) return 1;
  // Footprints of one size standing across each other (one at 0 or 180,
  // the other at 90 or 270) cover each other's cells only turned alike.
  int32_t a_turned_rows = 0, a_turned_cols = 0, b_turned_rows = 0, b_turned_cols = 0;
  footprint_cells(a, a_side, rb, &a_turned_rows, &a_turned_cols);
  footprint_cells(b, b_side, ra, &b_turned_rows, &b_turned_cols);
  if (a_turned_rows != b_left_rows || a_turned_cols != b_left_cols || b_turned_rows != a_left_rows ||
      b_turned_cols != a_left_cols)
    return 1;
  int pa[4], pb[4];
  plc_permitted_orients(a, a_side, &pa[0], &pa[1], &pa[2], &pa[3]);
  plc_permitted_orients(b, b_side, &pb[0], &pb[1], &pb[2], &pb[3]);
  const auto quarter = [](int degrees) { return static_cast<size_t>(((degrees / 90) % 4 + 4) % 4); };
  return pa[quarter(rb)] && pb[quarter(ra)] ? 0 : 1;
}

void plc_show_swap_count(place_typ* a, place_typ* b) {
  plc_engine_state& e = plc_engine;
  e.swap_total += 2;
  char text[48];
  std::snprintf(text, sizeof text, "Swapped: %d", e.swap_total);
  gui_set_variable("placeinfo", text, nullptr, 2);
  plc_store_violations(a);
  plc_store_violations(b);
}

int plc_interchange_round() {
  plc_engine_state& e = plc_engine;
  e.side_weight_same = 0.0;
  e.side_weight_other = 5.0;
  if (plc_stop_requested() || e.zone_phase != 0) return 0;
  std::vector<place_typ*> all;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (plc_interchange_eligible(c)) all.push_back(c);
  size_t serials = 1;
  for (place_typ* c : all) serials = std::max(serials, static_cast<size_t>(plc_auto(c)->serial) + 1);
  std::vector<char> moved(serials, 0);
  const int reach = e.small_pass == 1 ? 5 : 1;
  const int before = e.swap_total;
  // First pass: every component against every partner near its target.
  // Once a small component that has not moved comes up, the components
  // already near their targets are passed over.
  for (place_typ* a : all) {
    if (plc_is_small(a) && !moved[static_cast<size_t>(plc_auto(a)->serial)]) e.round_start = 2;
    double target_row = 0, target_col = 0;
    if (!target_of(a, &target_row, &target_col)) continue;
    if (e.round_start == 2) {
      const swap_pose p = pose_of(a);
      int32_t rows = 0, cols = 0;
      footprint_cells(a, p.side, p.rotation, &rows, &cols);
      if (std::fabs(p.row - target_row) <= 2.0 * rows && std::fabs(p.col - target_col) <= 2.0 * cols) continue;
    }
    for (place_typ* b : all) {
      process_pending_events();
      if (plc_stop_requested()) return e.swap_total - before;
      if (b == a || !same_group(a, b) || !exchange_fits(a, b)) continue;
      if (!near_target(b, target_row, target_col, reach)) continue;
      double row = 0, col = 0;
      if (!target_of(b, &row, &col)) continue;
      if (plc_try_pair_swap(a, b, moved)) break;
    }
  }
  // Second pass: the components that moved try their later partners once
  // more, twice at most while swaps are still kept.
  for (int loop = 0; loop < 2; ++loop) {
    bool any = false;
    for (size_t i = 0; i < all.size(); ++i) {
      place_typ* a = all[i];
      if (!moved[static_cast<size_t>(plc_auto(a)->serial)]) continue;
      for (size_t j = i + 1; j < all.size(); ++j) {
        place_typ* b = all[j];
        process_pending_events();
        if (plc_stop_requested()) return e.swap_total - before;
        if (!same_group(a, b) || !exchange_fits(a, b)) continue;
        double row = 0, col = 0;
        if (!target_of(b, &row, &col)) continue;
        if (plc_try_pair_swap(a, b, moved)) {
          any = true;
          break;
        }
      }
    }
    if (!any) break;
  }
  return e.swap_total - before;
}
