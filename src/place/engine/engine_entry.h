// The engine's one entry: a placement command fills the run selection of
// plc_engine and starts a run with a mode code (1 initial placement, 4, 5,
// 6, 12, 20 cluster forming, 7 to 9 cluster placement, 10 decongest, 11
// nudge, 15 area estimate, 50 discretes, 60 interchange, 70 rotation runs,
// 200 analysis set-up).
#pragma once

#include <vector>

struct image_typ;
struct place_typ;

// Returns 0 in every case.  default_scope: the scope when comp_scope is
// neither 9 nor 10; evaluate_first: evaluate the placement before the
// schedule; reserved: not read; result: set to none, a run may leave a
// component there.
int test_main(int default_scope, int evaluate_first, int reserved, int mode, place_typ** result);

// The run set-up and the mode's schedule (called by the entry).
void plc_engine_setup(int default_scope, int evaluate_first, int mode, place_typ** result);
// The interchange driver: n rounds with their display and stop rules.
void plc_interchange_rounds(int rounds);
// The GUI's round display ("Pass: i of n"); 0, 0 clears it.
void plc_set_pass_info(int round, int rounds);
// Evaluates the placement (plc_evaluate_nets over the design's components
// where they stand) and keeps the result in the run's state; returns the
// total cost.
double plc_evaluate_total_cost();
// What the last evaluation counted across the grid's cut lines: the
// congestion record's count of net boxes spanning each column and each row
// (index 1 upwards; nothing before the first evaluation), and the two
// normalising totals, each the record's sum over the number of columns or
// rows.
struct plc_crossing_counts {
  const std::vector<int>* columns = nullptr;
  const std::vector<int>* rows = nullptr;
  int column_count = 0, row_count = 0;
  double column_total = 0.0, row_total = 0.0;
};
plc_crossing_counts crossing_counts();
// Components placed by the engine since the run began, and those not placed.
int plc_count_unplaced();
bool plc_all_comps_fixed();
// Sets the halos of the image (of every image when none is given) back to
// the rules' spacing, measures the utilization again, takes every
// component out of the grid and enters the placed ones again.
void plc_reset_and_reenter(const image_typ* image);
// Sets up the grid over the placement extent for the first run (pitch,
// grid, image sizes).
void plc_initplace_run();
