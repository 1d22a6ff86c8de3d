// Services of the cost evaluation: the anchor an unplaced discrete is
// measured against when none of its nets reaches a placed component, the
// plain net sum of a component, and the score of a component's pins against
// a neighbour's outline.
#pragma once

struct plc_anchor_result {
  int anchor = -1;  // component, -1 when none was found
  int col = 0, row = 0;  // cell of the anchor's pin
  bool searched = false;
};
// Walks outwards from the component over at most five nets.
plc_anchor_result plc_find_anchor_through_nets(int comp);
// The net is in the component's list and passes its size filter.
bool plc_component_has_net(int comp, int net);
int plc_cost_net_sum(int comp, int side, double* cost, int* pin_total, int* net_total);
double plc_pin_outline_score(int comp, int net, int target_col, int target_row, int neighbour, int trial_row,
                             int trial_col, int trial_rotation);
