// The rule violations of a placement in the window: components that
// overlap or break their type spacing, that leave their row or the design
// area; each with the box where the rule is broken and a cost that the
// annealing weighs.  At the end of a run they become the conflicts of the
// violation report.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "ic/devplace/place_model.h"

struct dlp_window_violation {
  int kind = 0;       // 0 spacing, 6 out of row, 7 out of design
  box_typ area;       // ordered: xlo <= xhi, ylo <= yhi
  int32_t cost = 0;   // 0 to 2^31 - 1
  int first = -1;     // component index
  int second = -1;    // component index, -1 for none
};

// 1 for 0, else 1 plus the number of significant bits of n.
int32_t dlpvBitLengthPlusOne(int64_t n);
// The cost of a violation; same_segment: both components lie in one row
// segment or either lies in none.  Column windows weigh the axes the
// other way round.
int32_t dlpvViolationCost(const dlp_window_violation& v, bool same_segment, bool column_window);
// The segment that holds the component's placed box and accepts its type
// and orientation, or -1.
int dlp_comp_segment(const dlp_design& d, int comp);
// Every violation of the placement, costs set, in a fixed order.
std::vector<dlp_window_violation> dlp_evaluate_violations(const dlp_design& d);
// The violations of one component against the others, for a trial.
long long dlp_comp_violation_cost(const dlp_design& d, int comp, const std::vector<int>& others);
// The violations become the conflicts of the violation report, sorted.
void dlp_publish_violations(const dlp_design& d, const std::vector<dlp_window_violation>& list);
