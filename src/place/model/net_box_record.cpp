/*
 * Keeps the cell boxes of nets together with counts of how many boxes span each grid column and
 * row. Recording a box raises the counts, unrecording a net lowers them by its kept boxes, and
 * clearing sizes the counts for the grid. The engine reaches these functions through the pointers
 * in plc_model_costs, so install_net_box_record has to run first.
 */
#include "place/model/net_box_record.h"

#include <algorithm>

#include "place/engine/place_cost.h"
#include "place/engine/zone_grid.h"

namespace {

plc_congestion_record record;

void count_box(const plc_net_box& b, int by) {
  auto span = [by](std::vector<int>& counts, int lo, int hi) {
    if (counts.empty()) return;
    const int last = static_cast<int>(counts.size()) - 1;
    // Boxes beyond the grid count at its edge: with 10 columns, 12 to 15 counts once at index 10.
    const int a = std::clamp(std::min(lo, hi), 0, last), b = std::clamp(std::max(lo, hi), 0, last);
    for (int i = a; i <= b; ++i) counts[static_cast<size_t>(i)] += by;
  };
  span(record.column_counts, b.col_lo, b.col_hi);
  span(record.row_counts, b.row_lo, b.row_hi);
}

}  // namespace

const plc_congestion_record& plc_congestion() { return record; }

void plc_clear_net_boxes(int rows, int cols) {
  // Grid rows and columns count from 1; index 0 takes what lies before.
  record.column_counts.assign(static_cast<size_t>(std::max(cols, 0)) + 1, 0);
  record.row_counts.assign(static_cast<size_t>(std::max(rows, 0)) + 1, 0);
  record.boxes.clear();
}

void plc_record_net_box(int net, int col_lo, int row_lo, int col_hi, int row_hi, bool odd) {
  if (net < 0) return;
  if (static_cast<size_t>(net) >= record.boxes.size()) record.boxes.resize(static_cast<size_t>(net) + 1);
  const plc_net_box b{col_lo, row_lo, col_hi, row_hi, odd};
  record.boxes[static_cast<size_t>(net)].push_back(b);
  count_box(b, 1);
}

void plc_unrecord_net_box(int net, int) {
  if (net < 0 || static_cast<size_t>(net) >= record.boxes.size()) return;
  std::vector<plc_net_box>& kept = record.boxes[static_cast<size_t>(net)];
  // The same clamping undoes exactly what was added, because the counts change size only when the
  // boxes are dropped too.
  for (const plc_net_box& b : kept) count_box(b, -1);
  kept.clear();
}

void plc_net_box_route_demand() {
  // Made afresh rather than entered box by box: the demand has no way to
  // take a box out again, and the boxes move with every commit.
  plc_zone_clear_route_demand();
  for (const std::vector<plc_net_box>& kept : record.boxes)
    for (const plc_net_box& b : kept) {
      int32_t zc1 = 0, zr1 = 0, zc2 = 0, zr2 = 0;
      plc_zone_find_by_cell(b.col_lo, b.row_lo, 0, &zc1, &zr1);
      plc_zone_find_by_cell(b.col_hi, b.row_hi, 0, &zc2, &zr2);
      plc_zone_add_route_demand(zr1, zc1, zr2, zc2, b.col_lo, b.row_lo, b.col_hi, b.row_hi, 0, 1.0);
    }
}

void plc_congestion_totals(double* columns, double* rows) {
  *columns = *rows = 0.0;
  // A box spanning three columns and two rows adds 3 to one sum and 2 to the other.
  for (int n : record.column_counts) *columns += n;
  for (int n : record.row_counts) *rows += n;
}

void install_net_box_record() {
  plc_model_costs.record_net_box = plc_record_net_box;
  plc_model_costs.unrecord_net_box = plc_unrecord_net_box;
  plc_model_costs.clear_net_boxes = plc_clear_net_boxes;
  plc_model_costs.net_box_totals = plc_congestion_totals;
  plc_model_costs.net_box_route_demand = plc_net_box_route_demand;
}
