#include "place/engine/rotation.h"

#include "database/component.h"
#include "database/placement/place_data.h"
#include "place/engine/align.h"
#include "place/engine/candidate_eval.h"
#include "place/engine/engine_conn.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/place_commit.h"
#include "place/engine/place_engine_state.h"
#include "place/model/place_rules.h"
#include "runtime/event_hooks.h"

namespace {

// Kind pass 1 takes the large components, pass 2 the others of the kinds
// asked for.
bool in_kind_pass(const place_typ* c, int pass, int types) {
  const bool typed = c->electrical != nullptr;
  const int bits = plc_kind_bits(c);
  if (pass == 1) return !typed || (bits & 0x8);
  if (typed && (bits & 0x8)) return false;
  if (!typed || (types & 0x10)) return true;
  if ((types & 0x2) && !(bits & 0x2)) return false;
  if ((types & 0x1) && !(bits & 0x1)) return false;
  if ((types & 0x1000) && !(bits & 0x1000)) return false;
  return true;
}

// Without kinds asked for, the mode decides which components turn.
bool mode_takes(place_typ* c) {
  const plc_engine_state& e = plc_engine;
  const bool discrete = plc_auto(c)->is_discrete != 0;
  switch (e.mode_code) {
    case 1:
      return !discrete;
    case 50:
      return discrete;
    case 60:
      return e.small_pass == 1 ? discrete : !discrete;
    default:
      return true;
  }
}

// A component locked at its position is left alone too: turning it at its
// cell moves its origin.
bool may_turn(place_typ* c) {
  const plc_engine_state& e = plc_engine;
  if (c->fixed() || !plc_is_placed(c) || plc_keeps_exact_position(c)) return false;
  return !e.selected_only || c->isSelected();
}

// One component at its cell: priced where it stands, lifted out, its
// rotations priced there; kept turned when one is cheaper, else put back.
// True when it was turned; *saved takes the cost it saved.
bool turn_one(place_typ* c, double* saved) {
  plc_engine_state& e = plc_engine;
  place_pcb_auto_typ* record = plc_auto(c);
  const int32_t row = record->grid_row, col = record->grid_col;
  const int old_rotation = plc_rotation_degrees(c);
  const int side = c->side;
  e.flip_code = c->flip_byte;
  int has_connections = 0;
  plc_engine_cost(c, 1, side, &has_connections);
  if (!e.connected) return false;
  const int kind = e.discrete_dominated ? 5 : 12;
  const double before = plc_engine_cost(c, kind, side, &has_connections);
  e.best_offset_x = record->offset_x, e.best_offset_y = record->offset_y;
  const image_typ* image = plc_side_image(c, side);
  const bool through_hole = plc_image(image).mount_kind == 0;
  e.grid.usable_line_mode[1] = through_hole && e.grid.usable_line_mode[0] == 1 ? 1 : 0;
  const int32_t x = c->x, y = c->y;
  plc_remove_footprint(c, row, col, old_rotation, side);
  int rotation = old_rotation, changes = 0;
  plc_eval_rotations_in_place(c, row, col, &rotation, side, kind, &changes, pricing::kCost);
  if (changes == 0) {
    if (e.ic_mode) plc_set_comp_location_flipped(c, x, y, old_rotation, side, e.flip_code);
    else plc_set_comp_location(c, x, y, old_rotation, side);
    c->rotation = static_cast<uint16_t>(plc_rotation_hundredths(old_rotation));
    record->offset_x = e.best_offset_x, record->offset_y = e.best_offset_y;
    plc_snap_pins_to_grid(c);
    plc_conn_sync_component(c);
    plc_enter_footprint(c, row, col, old_rotation, side);
    return false;
  }
  e.best_offset_x = e.cand_offset_x, e.best_offset_y = e.cand_offset_y;
  int placed = 0;
  plc_commit_to_cell(c, row, col, side, rotation, plc_cells_wide(image), plc_cells_high(image), &placed,
                     commit_kind::kOrdinary);
  *saved = before - plc_engine_cost(c, kind, side, &has_connections);
  return true;
}

}  // namespace

int plc_eval_rotations_in_place(place_typ* c, int32_t row, int32_t col, int* rotation, int side, int cost_kind,
                                int* changes, int pricing_mode) {
  plc_engine_state& e = plc_engine;
  place_pcb_auto_typ* record = plc_auto(c);
  *changes = 0;
  const int given = *rotation;
  const int mask = record->is_discrete ? e.small_orient_mask : e.large_orient_mask;
  int permitted[4];
  plc_permitted_orients(c, side, &permitted[0], &permitted[1], &permitted[2], &permitted[3]);
  const int code = permitted[0] | permitted[1] | permitted[2] | permitted[3];
  if (code == 1 || code == 2 || code == 4 || code == 8) return code;
  const image_typ* image = plc_side_image(c, side);
  const int32_t w = plc_cells_wide(image), h = plc_cells_high(image);
  plc_best_candidate best;
  int best_rotation = given;
  for (int i = 1; i <= e.rotation_trials && i <= 4; ++i) {
    const int bit = 1 << (i - 1);
    if (!permitted[i - 1] || !(mask & bit)) continue;
    const int degrees = 90 * (i - 1);
    c->rotation = static_cast<uint16_t>(plc_rotation_hundredths(degrees));
    int legal = 0;
    const double best_before = best.cost;
    plc_eval_cell(c, row, col, degrees, side, cost_kind, w, h, &best, pricing_mode, 0.0, 0.0, &legal);
    // The evaluation may price the opposite rotation of the trial as well
    // and keep the cheaper: the best is the rotation it chose, not the
    // trial's own (a part priced best at 180 would otherwise be turned to 0).
    if (legal && best.cost < best_before) {
      ++*changes;
      best_rotation = best.rotation;
      e.best_offset_x = e.cand_offset_x, e.best_offset_y = e.cand_offset_y;
    }
  }
  c->rotation = static_cast<uint16_t>(plc_rotation_hundredths(given));
  *rotation = best_rotation;
  if (best_rotation == given) *changes = 0;
  return given;
}

int plc_improve_rotation() {
  plc_engine_state& e = plc_engine;
  e.rotation_pass_on = 1;
  const int types = e.rotate_types;
  int turned = 0;
  double gain = 0.0;
  for (int walk = 0; walk < 2 && !plc_stop_requested(); ++walk) {
    for (int pass = 1; pass <= 2; ++pass) {
      if (pass == 1 && !(types & 0x8)) continue;
      if (pass == 2 && types && !(types & (0x1 | 0x2 | 0x10 | 0x1000))) continue;
      for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
        if (types ? !in_kind_pass(c, pass, types) : !mode_takes(c)) continue;
        if (!may_turn(c)) continue;
        double saved = 0.0;
        if (turn_one(c, &saved)) ++turned, gain += saved;
        process_pending_events();
        if (plc_stop_requested()) break;
      }
    }
  }
  e.rotation_gain += gain;
  e.rotation_pass_on = 0;
  return turned;
}
