// The congestion record of net boxes: how many nets' cell boxes span each
// column and each row of the placement grid.  The placement evaluation
// fills it while the engine prices every net as a plain box, and the
// engine's kernels keep it current while that pricing is on: a kernel takes
// a component's net boxes out before it prices the component and enters
// the boxes it measures.  The crossing measures the evaluation reports are
// read from it.
#pragma once

#include <vector>

struct plc_net_box {
  int col_lo = 0, row_lo = 0, col_hi = 0, row_hi = 0;
  bool odd = true;  // parity of the net's pin-order count
};

struct plc_congestion_record {
  std::vector<int> column_counts, row_counts;
  // The boxes entered for each net (an ordered net enters one per link).
  std::vector<std::vector<plc_net_box>> boxes;
};

const plc_congestion_record& plc_congestion();

// Forgets every box; the counts cover the grid's columns and rows
// (numbered from 1).
void plc_clear_net_boxes(int rows, int cols);
// Enters the box into the counts of the columns and rows it spans (clipped
// to the grid) and keeps it with the net.
void plc_record_net_box(int net, int col_lo, int row_lo, int col_hi, int row_hi, bool odd);
// Takes the net's boxes out of the counts.
void plc_unrecord_net_box(int net, int comp);
// The zones' route demand afresh: each kept box asks for one connection
// from its low corner to its high one.  The evaluation makes it once it
// has entered every net.
void plc_net_box_route_demand();
// The sums of the column counts and of the row counts.
void plc_congestion_totals(double* columns, double* rows);

void install_net_box_record();
