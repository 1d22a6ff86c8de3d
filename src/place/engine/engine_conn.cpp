/*
 * Keeps the index-based connectivity model in step with the engine's design components and runs
 * the cost kernel on it. A reset rebuilds the model and the pointer-to-index map; grid set-up must
 * follow once the grid exists, turning positions into cells before limits and groups are derived.
 * After that a component is synced whenever it is costed, so the kernel works on its current
 * position. The functions share the global engine, model and cost state, and a component without a
 * model index is skipped or yields 0 or false.
 */
#include "place/engine/engine_conn.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "database/component.h"
#include "database/term.h"
#include "place/engine/candidate_eval.h"
#include "place/engine/connectivity.h"
#include "place/engine/engine_services.h"
#include "place/engine/groups.h"
#include "place/engine/high_speed_weights.h"
#include "place/engine/net_limits.h"
#include "place/engine/place_cost.h"
#include "place/engine/place_engine_state.h"

namespace {

// The model's index of each component, rebuilt with the model; checked on
// use because the model can be rebuilt without the engine.
std::unordered_map<const place_typ*, int>& index_of() {
  static std::unordered_map<const place_typ*, int> map;
  return map;
}

// A cached index is used only if it is in range and the record there still points back to this
// component; otherwise plc_comp_index is asked and a hit is cached. Failures are not cached, so a
// later call asks again.
int model_index(const place_typ* c) {
  auto it = index_of().find(c);
  if (it != index_of().end() && static_cast<size_t>(it->second) < plc_conn.comps.size() &&
      plc_conn.comps[static_cast<size_t>(it->second)].place == c)
    return it->second;
  const int i = plc_comp_index(c);
  if (i >= 0) index_of()[c] = i;
  return i;
}

// The grid cell nearest to a point; database units while no grid exists.
int cell_along(int32_t v, const std::vector<int32_t>& lines, int32_t pitch) {
  if (pitch <= 0 || lines.size() < 2) return v;
  // Rounds to the nearest line, with lines[1] as cell 1: if that line is at 1000 and the pitch is
  // 100, 1260 gives 1 + floor(3.1) = 4. Using floor keeps the rounding even below that line, where
  // 930 gives 0; the result is not clamped to the grid.
  return 1 + static_cast<int>(std::floor(double(v - lines[1]) / pitch + 0.5));
}

void cell_of_point(int32_t x, int32_t y, int* row, int* col, void*) {
  const plc_grid& g = plc_engine.grid;
  *row = cell_along(y, g.row_y, g.cell_pitch_y);
  *col = cell_along(x, g.col_x, g.cell_pitch_x);
}

}  // namespace

void plc_reset_auto_nets() {
  plc_connectivity_setup(1);
  index_of().clear();
  for (size_t i = 0; i < plc_conn.comps.size(); ++i) index_of()[plc_conn.comps[i].place] = static_cast<int>(i);
}

// A caller that overrides a copied field, as the initial placement does with selected_only, must
// do so after this call, because the next copy writes the engine's value back.
void plc_conn_copy_settings() {
  const plc_engine_state& e = plc_engine;
  plc_conn_settings& s = plc_conn.set;
  s.mode_code = e.mode_code;
  s.ic_mode = e.ic_mode != 0;
  s.side_count = e.side_count;
  s.selected_only = e.selected_only != 0;
  s.placeable_count = e.placeable_count;
  s.two_side_pressure = e.two_side_pressure != 0;
  s.discrete_dominated = e.discrete_dominated != 0;
  s.grid_rows = std::max(1, e.grid.grid_rows);
  s.grid_cols = std::max(1, e.grid.grid_cols);
  plc_cost.aspect_weight_x = e.aspect_weight_x;
  plc_cost.aspect_weight_y = e.aspect_weight_y;
  plc_cost.side_weight_same = e.side_weight_same;
  plc_cost.side_weight_other = e.side_weight_other;
  // The set-up word keeps 15 for on and 9 for off; 0 is the unset default, off.
  plc_cost.under_smd = e.under_smd == 15 ? 15 : 9;
  plc_cost.pitch = std::max<int32_t>(1, std::max(e.grid.cell_pitch_x, e.grid.cell_pitch_y));
  plc_cost.last_placed_row = e.last_placed_row;
  plc_cost.last_placed_col = e.last_placed_col;
}

void plc_conn_grid_setup() {
  plc_connectivity_set_cells(cell_of_point, nullptr);
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) plc_conn_sync_component(c);
  plc_conn_copy_settings();
  plc_set_net_size_limits();
  // These limits flow the other way, from model to engine, so plc_conn_copy_settings does not
  // carry them.
  plc_engine.net_size_limit_small = plc_conn.set.net_size_limit_small;
  plc_engine.net_size_limit_large = plc_conn.set.net_size_limit_large;
  plc_set_block_counts();
  plc_group_calls.confined_to_rooms = [](int i) {
    return !plc_confining_rooms(plc_conn.comps[static_cast<size_t>(i)].place).empty();
  };
  plc_group_calls.permitted_sides = [](int i) {
    return plc_permitted_sides(plc_conn.comps[static_cast<size_t>(i)].place, nullptr, nullptr);
  };
  plc_pair_net_setup();
  plc_form_connectivity_groups(0);
}

void plc_conn_sync_component(place_typ* c) {
  const int i = model_index(c);
  if (i < 0) return;
  plc_comp_rec& r = plc_conn.comps[static_cast<size_t>(i)];
  // A fixed component counts as placed whatever plc_is_placed says, so its pins can attract
  // others.
  r.placed = plc_is_placed(c) || c->fixed();
  r.fixed = c->fixed();
  r.side = c->side;
  r.rotation = c->rotation;
  cell_of_point(c->x, c->y, &r.grid_row, &r.grid_col, nullptr);
  // The pins are read where the design has them, so a turn moves them too,
  // which a shift of the origin cell alone would not.
  for (int p : r.pins) {
    plc_pin_rec& pin = plc_conn.pins[static_cast<size_t>(p)];
    if (!pin.term) continue;
    pin.x = pin.term->x, pin.y = pin.term->y;
    cell_of_point(pin.x, pin.y, &pin.row, &pin.col, nullptr);
  }
  if (c == plc_engine.last_committed) plc_cost.last_committed = i;
}

double plc_engine_cost(place_typ* c, int kind, int side, int* has_connections) {
  *has_connections = 0;
  const int i = model_index(c);
  if (i < 0) {
    // Cleared so that a caller testing connected after a target request does not see an earlier
    // component's answer.
    if (kind == 1) plc_engine.connected = 0;
    return 0.0;
  }
  plc_conn_sync_component(c);
  plc_conn_copy_settings();
  const plc_comp_rec& r = plc_conn.comps[static_cast<size_t>(i)];
  *has_connections = r.nets.empty() ? 0 : 1;
  double row = 0.0, col = 0.0, cost = 0.0;
  int found = 0;
  plc_eval_cost(kind, i, side, -1, &row, &col, &found, 0, &cost, c->rotation / 100);
  if (kind == 1) {
    plc_engine.connected = found ? 1 : 0;
    // Without a target, target_row and target_col keep older values, so connected must be tested
    // before they are read.
    if (found) plc_engine.target_row = row, plc_engine.target_col = col;
    return 0.0;
  }
  return cost;
}

bool plc_comp_has_paired_net(const place_typ* c) {
  const int i = model_index(c);
  if (i < 0) return false;
  for (int net : plc_conn.comps[static_cast<size_t>(i)].nets)
    if (plc_conn.nets[static_cast<size_t>(net)].paired) return true;
  return false;
}
