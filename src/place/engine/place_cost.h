// Costing a component at a trial cell, side and rotation: the dispatcher that
// turns the requested cost kind into a kernel, the kernels (sums of weighted
// grid-cell distances and fixed penalties over the component's nets), and
// the per-net measures the kernels share with the placement model.  Before
// a call the component's pins must stand on their trial cells
// (plc_move_component_cells); the side and the rotation under trial are
// arguments.
#pragma once

#include <cstdint>

struct plc_cost_state {
  int cost_kind = 1;
  double same_group_factor = 1.0;
  double turn_factor = 3.0;
  double aspect_weight_x = 1.0, aspect_weight_y = 1.0;
  double side_weight_same = 50.0, side_weight_other = 50.0;
  int anchor_component = -1;
  bool anchor_searched = false;
  int trial_rotation = 0;  // degrees, of a component that is not placed
  int under_smd = 9;       // 15 while the under_smd option is on
  int track_net_boxes = 0;
  int weighted_nets_only = 0;
  int last_committed = -1;
  double last_placed_row = 0.0, last_placed_col = 0.0;
  double last_special_cost = 0.0, last_ordered_cost = 0.0;
  int escape_class = 0;
  bool no_turn_terms = false;
  // Scratch of the placement model's net kernels, cleared per call.
  int length_violations = 0;
  double length_excess = 0.0;
  double weighted_net_sum = 0.0;
  int weighted_switch[2] = {1, 1};
  // Database units per grid cell, for length limits; and the cost scale.
  double pitch = 1.0;
  double cost_scale_100 = 100.0;
};

extern plc_cost_state plc_cost;

// The placement model's own net kernels and records, filled in by the model
// (its pair-net, weighted-net and greedy-chain costs and its from-to
// length partners: place/model/place_net_costs.*); a missing entry adds
// nothing.  Stand-in until the placement model provides its special-net and
// internal-net costs and its kinds 8 and 9.
struct plc_model_cost_hooks {
  double (*special_net_cost)(int net, int comp, int side) = nullptr;
  // Leaves the length allowance of the net's evaluation in *allowance.
  double (*weighted_net_cost)(int net, int comp, int side, double* allowance) = nullptr;
  double (*pair_net_cost)(int net, int comp, int side) = nullptr;
  double (*internal_net_cost)(int comp, int side) = nullptr;
  double (*greedy_chain_cost)(int net, int comp, int side) = nullptr;
  void (*record_net_box)(int net, int col_lo, int row_lo, int col_hi, int row_hi, bool odd) = nullptr;
  void (*unrecord_net_box)(int net, int comp) = nullptr;
  // Empties the congestion record over a grid of rows x cols; the sums of
  // its column and row counts.
  void (*clear_net_boxes)(int rows, int cols) = nullptr;
  void (*net_box_totals)(double* columns, double* rows) = nullptr;
  // The zones' route demand made afresh from the boxes the record holds.
  void (*net_box_route_demand)() = nullptr;
  // 1 when the component has a length-ruled from-to on the net; *partner the
  // placed component at its other end (-1 none).
  int (*fromto_length_partner)(int net, int comp, int* partner) = nullptr;
  void (*clear_named_marks)() = nullptr;
  int (*cost_kind8)(int comp, int side, int other, int other_side, double* cost) = nullptr;
  int (*target_kind9)(int comp, double* row, double* col, int* found) = nullptr;
  // The net's first length limit (0 when none).
  int32_t (*net_length_limit)(int net) = nullptr;
};
extern plc_model_cost_hooks plc_model_costs;

// Requested kinds: 1 target (row, col, found), 2 star, 4 star, 5 net sum,
// 8 and 9 the model's, 10 spread (interchange in mode 60), 11 bounding
// box, 12 star with a raised escape penalty.  Kinds without a kernel write
// nothing.
int plc_eval_cost(int kind, int comp, int side, int other, double* row, double* col, int* found, int other_side,
                  double* cost, int trial_rotation = 0);

// Shifts the component's origin cell and its pins' cells together.
void plc_move_component_cells(int comp, int row, int col);

// -- kernels ------------------------------------------------------------------
int plc_cost_bbox(int comp, int side, int other, int other_side, double* cost);
int plc_cost_star(int comp, int side, int other, int other_side, double* cost);
int plc_cost_spread(int comp, int side, int other, int other_side, double* cost);
int plc_cost_spread_ic(int comp, int side, int other, int other_side, double* cost);
int plc_cost_interchange(int comp, int side, int other, int other_side, double* cost);
int plc_cost_kind12(int comp, int side, int other, int other_side, double* cost);
int plc_pair_cost_bbox(int comp, int side, int other, int other_side, double* cost);
int plc_pair_cost_star(int comp, int side, int other, int other_side, double* cost);
int plc_pair_cost_spread(int comp, int side, int other, int other_side, double* cost);
int plc_pair_cost_interchange(int comp, int side, int other, int other_side, double* cost);

// -- net measures shared with the placement model -----------------------------
double plc_cost_ordered_net(int net, int comp, int side);
struct plc_ordered_stats {
  double distance = 0.0;
  int segments = 0;
  int turns = 0;
};
plc_ordered_stats plc_ordered_net_stats(int net, int comp, int side);
// Adds the length-rule term of the net's from-to connections to *cost;
// returns the count of excess cells.
int plc_length_rule_excess(int net, int comp, double* cost, bool mark);
// Adds the weighted box of the net's placed pins; returns the kind (2).
int plc_net_bbox_cost(int net, double* cost);
void plc_unrecord_net_boxes(int comp);
// After a commit: the component's nets within the size limits priced
// again as plain boxes, their costs kept with the nets and their boxes in
// the congestion record moved to where the component now stands.  The
// side is the one committed to; a box does not depend on it.
void plc_update_comp_net_boxes(int comp, int side);

// The placement evaluation over the engine's nets: every signal net of more
// than one pin priced as a plain box (its cost kept with the net), the
// congestion record built afresh from those boxes on a grid of rows x cols,
// and the crossing measures read from it: the sums of the column and of
// the row counts over the numbers of columns and rows (taken as 1 when not
// above 1).
struct plc_net_evaluation {
  double total = 0.0;
  int nets = 0;
  double column_crossings = 0.0, row_crossings = 0.0;
};
plc_net_evaluation plc_evaluate_nets(int rows, int cols);

// -- connectivity target -------------------------------------------------------
int plc_target_by_connectivity(int comp, double* row, double* col, int* found);
void plc_nearest_connected_pin(int comp, double* row, double* col);
void plc_blend_target_internal_nets(int comp, double* row, double* col, int averaged);
int plc_farthest_load_pin(int net);
