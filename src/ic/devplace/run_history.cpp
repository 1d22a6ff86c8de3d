/*
 * Keeps a process-wide list of placement runs and prints it as a table. Adding a record measures
 * the model at that moment: the net estimate, the wiring cost from pin positions, and the number
 * of violations. The status report then works from the stored records alone, apart from the
 * verbosity control that decides how much of the cost breakdown is shown. A record must therefore
 * be added after its run has finished moving components.
 */
#include "ic/devplace/run_history.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "ic/devplace/context.h"
#include "ic/devplace/controls.h"
#include "ic/devplace/global_place.h"
#include "ic/devplace/result_reports.h"
#include "runtime/output.h"

namespace {

std::vector<dlp_history>& history() {
  // Built on the first call, so adding a record does not depend on the order in which static
  // objects are initialized.
  static std::vector<dlp_history> list;
  return list;
}

}  // namespace

const std::vector<dlp_history>& dlp_history_list() { return history(); }

void dlpAddHistory(dlp_design& d, int pass, int start, int end, const char* label) {
  dlp_history h;
  h.label = label ? label : "";
  const dlp_estimates e = dlp_net_estimate(d);
  h.estimated = e.tree;
  h.half_perimeter = e.half_perimeter;
  // The wiring is the whole of the detailed placement's cost here: the
  // other terms have no model yet.
  if (!d.window.segments.empty()) {
    // Each net costs the width and height of the box around its pins. Pins at (0, 0), (30, 10) and
    // (20, 40) add 30 to the horizontal term and 40 to the vertical one. A net without pins has to
    // be skipped, because its limits would stay at the INT64 extremes and the subtraction would
    // overflow.
    for (size_t n = 0; n < d.nets.size(); ++n) {
      const dlp_net& net = d.nets[n];
      if (!net.considered || net.pins.empty()) continue;
      int64_t xlo = INT64_MAX, ylo = INT64_MAX, xhi = INT64_MIN, yhi = INT64_MIN;
      for (const dlp_pin& p : net.pins) {
        const dlp_comp& c = d.comps[static_cast<size_t>(p.comp)];
        const int64_t x = int64_t{c.x} + p.ox, y = int64_t{c.y} + p.oy;
        xlo = std::min(xlo, x), xhi = std::max(xhi, x), ylo = std::min(ylo, y), yhi = std::max(yhi, y);
      }
      h.costs[1] += xhi - xlo;
      h.costs[2] += yhi - ylo;
    }
    h.costs[12] = h.costs[1] + h.costs[2];
  }
  // The violation list is not taken from the design passed in, so it has to match that design when
  // the record is made.
  h.conflicts = static_cast<int>(dlp_violation_list().size());
  h.max_net_pins = dlp_control_int("max_valid_net_pins");
  h.pass = pass;
  h.start = start;
  h.end = end;
  history().push_back(std::move(h));
}

void dlpWriteCosts(FILE* f, const std::array<long long, 13>& costs) {
  // At level 1 or below only the total is printed. The terms that dlpAddHistory does not compute
  // print as 0 for its records.
  if (dlp_control_int("verbose_level") > 1) {
    out_fprintf(f, "Est. horizontal wire length = \t%lld\n", costs[1]);
    out_fprintf(f, "Est. vertical wire length   = \t%lld\n", costs[2]);
    out_fprintf(f, "Row balancing cost          = \t%lld\n", costs[3]);
    out_fprintf(f, "Area balancing cost         = \t%lld\n", costs[4]);
    out_fprintf(f, "Violation cost              = \t%lld\n", costs[5]);
    out_fprintf(f, "Group cost                  = \t%lld\n", costs[9]);
    out_fprintf(f, "Room cost                   = \t%lld\n", costs[11]);
    out_fprintf(f, "ECO cost                    = \t%lld\n", costs[7]);
  }
  out_fprintf(f, "Detailed placement cost     = \t%lld\n", costs[12]);
}

void dlpStatusReport(FILE* f) {
  const std::vector<dlp_history>& list = history();
  if (list.empty()) {
    out_fprintf(f, "***************************************\n");
    out_fprintf(f, "** No history are found.             **\n");
    out_fprintf(f, "***************************************\n");
    return;
  }
  out_fprintf(f, "|== HKT placement history ====================================================================|\n");
  out_fprintf(f, "|   Command             | pass | Run time | Est. wire    | Conflicts |  Placement  | Memory   |\n");
  out_fprintf(f, "|  (status)             |      |          |  length      |           |   cost      |  used    |\n");
  out_fprintf(f, "|                       |      |(hh:mm:ss)|  (um)        |           |             | (bytes)  |\n");
  for (const dlp_history& h : list) {
    out_fprintf(f, "|-----------------------|------|----------|--------------|-----------|-------------|----------|\n");
    // An end before the start shows as zero time. 3725 seconds print as 01:02:05, and the hours
    // simply grow wider past 99.
    const int seconds = std::max(0, h.end - h.start);
    out_fprintf(f, "| %-22s| %3d  | %02d:%02d:%02d | %12.2f | %9d | %11s | %8ld |\n", h.label.c_str(), h.pass,
                seconds / 3600, seconds / 60 % 60, seconds % 60, h.estimated, h.conflicts,
                std::to_string(h.costs[12]).c_str(), h.memory);
  }
  out_fprintf(f, "|=============================================================================================|\n\n");
  out_fprintf(f, "\n");
  // The closing lines describe the newest record only; the early return for an empty list
  // guarantees there is one. The pin limit comes from that record, so changing the control later
  // does not relabel an old estimate.
  dlpWriteCosts(f, list.back().costs);
  out_fprintf(f, "Total estimated wire length by HKT\n for signal nets with %d or less pins==>%12.2f um\n",
              list.back().max_net_pins, list.back().estimated);
}
