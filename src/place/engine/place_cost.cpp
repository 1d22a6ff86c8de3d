/*
 * Prices a component at a trial position by picking one kernel for the requested kind.
 * plc_move_component_cells puts the pins on the trial cells first; plc_eval_cost then fills the
 * shared plc_cost with factors and cleared sums and calls the kernel. Because that state is
 * global, its sums describe the latest call only.
 */
#include "place/engine/place_cost.h"

#include "place/engine/anchor.h"
#include "place/engine/connectivity.h"

plc_cost_state plc_cost;
plc_model_cost_hooks plc_model_costs;

void plc_move_component_cells(int comp, int row, int col) {
  plc_comp_rec& c = plc_conn.comps[static_cast<size_t>(comp)];
  // Pins move by the same difference as the origin, so it must be taken before the origin is
  // overwritten: from (10, 20) to (15, 18), a pin at (12, 25) goes to (17, 23).
  const int dr = row - c.grid_row, dc = col - c.grid_col;
  for (int p : c.pins) {
    plc_conn.pins[static_cast<size_t>(p)].row += dr;
    plc_conn.pins[static_cast<size_t>(p)].col += dc;
  }
  c.grid_row = row;
  c.grid_col = col;
}

int plc_eval_cost(int kind, int comp, int side, int other, double* row, double* col, int* found, int other_side,
                  double* cost, int trial_rotation) {
  plc_conn_settings& s = plc_conn.set;
  const plc_comp_rec& c = plc_conn.comps[static_cast<size_t>(comp)];
  if (c.discrete == 0) plc_cost.anchor_component = -1;
  int effective = kind;
  // Each test reads the requested kind, not the mapped one, so a requested 11 ends at 2 and is not
  // turned on into 4. Kernel 11 is thus reached only by kind 10 in mode 60.
  if (kind == 2) effective = 4;
  if (kind == 11) effective = 2;
  if (kind == 10 && s.mode_code == 60) effective = 11;
  plc_cost.cost_kind = effective;
  plc_cost.trial_rotation = trial_rotation;

  plc_cost.same_group_factor = 2.0;
  plc_cost.turn_factor = 3.0;
  if (c.group_size >= 6) plc_cost.turn_factor = 5.0;
  if (c.group_size > 12) plc_cost.turn_factor = 10.0;
  // Overrides the group size steps: a group of 13 gets 5 here instead of 10.
  if (s.ic_mode) {
    plc_cost.turn_factor = 5.0;
    plc_cost.same_group_factor = 10.0;
  }
  // Raises the limits in the shared settings themselves, so the change outlasts this call.
  if (s.net_size_break > s.net_size_limit_small) s.net_size_limit_small = s.net_size_break;
  if (s.net_size_break > s.net_size_limit_large) s.net_size_limit_large = s.net_size_break;

  plc_cost.length_violations = 0;
  plc_cost.length_excess = 0.0;
  plc_cost.weighted_net_sum = 0.0;
  plc_cost.weighted_switch[0] = plc_cost.weighted_switch[1] = 1;
  if (plc_model_costs.clear_named_marks) plc_model_costs.clear_named_marks();

  switch (effective) {
    case 1:
      return plc_target_by_connectivity(comp, row, col, found);
    case 9:
      return plc_model_costs.target_kind9 ? plc_model_costs.target_kind9(comp, row, col, found) : 0;
    case 2:
      return plc_cost_bbox(comp, side, other, other_side, cost);
    case 4:
      return plc_cost_star(comp, side, other, other_side, cost);
    case 5: {
      int pins = 0, nets = 0;
      return plc_cost_net_sum(comp, side, cost, &pins, &nets);
    }
    case 8:
      if (!plc_model_costs.cost_kind8) {
        *cost = 0.0;
        return 0;
      }
      return plc_model_costs.cost_kind8(comp, side, other, other_side, cost);
    case 10:
      return s.ic_mode ? plc_cost_spread_ic(comp, side, other, other_side, cost)
                       : plc_cost_spread(comp, side, other, other_side, cost);
    case 11:
      return plc_cost_interchange(comp, side, other, other_side, cost);
    case 12:
      return plc_cost_kind12(comp, side, other, other_side, cost);
    default:
      // *cost is left unwritten here, so a return of 0 does not mean a cost of zero.
      return 0;
  }
}
