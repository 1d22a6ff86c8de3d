/*
 * Writes the IR-drop report and, while doing so, updates the length-error marks on the wires of
 * the nets it covers. report_irdrop settles the destination and the wording for routed or
 * placement use; write_irdrop_body then walks the net list and lets irdrop_analyze_net print a
 * net's rows and give back its worst drop. That worst drop is compared with the net's limits to
 * decide the marks, so running the report changes design state as well as the file.
 */
#include "checks/irdrop_report.h"

#include <cstdio>

#include "database/electrical_units.h"
#include "checks/report_output.h"
#include "database/net.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/work_files.h"
#include "checks/irdrop_analysis.h"
#include "rules/method_rules.h"
#include "selection/selection.h"

namespace {

void write_irdrop_body(FILE* f) {
  if (!method_limit_rules_defined() && !method_match_rules_defined()) {
    out_fprintf(f, " ******************************\n");
    out_fprintf(f, " ** No IR Drop Rules Defined **\n");
    out_fprintf(f, " ******************************\n");
    return;
  }
  char current[32], volts[32];
  std::snprintf(current, sizeof current, "(%s)", electrical_unit_name(2));
  std::snprintf(volts, sizeof volts, "(%s)", electrical_unit_name(1));
  out_fprintf(f, "Nets with IR drop:\n");
  out_fprintf(f, "                                           Current   Maximum   Minimum    Actual\n");
  out_fprintf(f, "Net Name             Pin Name               %-6s    %-6s    %-6s    %-6s   Status\n", current, volts,
              volts, volts);
  out_fprintf(f, "--------             --------             --------- --------- --------- ---------  ------\n");
  const bool only_selected = any_net_selected();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    // Fixed nets are left out, and once any net is selected only selected nets are reported.
    if (n->fixed() || (only_selected && !(n->flags & net_flags::kSelected))) continue;
    int32_t max, min;
    bool written = false;
    // A net is skipped only when the call returns false and also leaves written false. A negative
    // max or min means that side has no limit.
    if (!irdrop_rule_of_net(n, &max, &min, &written) && !written) continue;
    // With max 50 and min -1, a worst drop of 60 passes true to the marking below and a worst drop
    // of 40 passes false.
    int32_t worst = 0;
    irdrop_analyze_net(f, n, &worst, max, min, IRDROP_REPORT);
    // Without a bounded limit there is nothing to mark, and the marks that
    // other checks gave the net's wires stay.
    if (max >= 0 || min >= 0) mark_net_wires_lenerr(n, (max >= 0 && worst > max) || (min >= 0 && worst < min));
  }
}

}  // namespace

int report_irdrop(const char* destination, void* argument) {
  const bool placement = argument && *static_cast<int*>(argument) != 0;
  if (pause_mode) {
    emit_message("nocmdPauseMode", placement ? "report place_irdrop" : "report irdrop");
    return 1;
  }
  // For the window the function hands itself and its argument to report_begin and writes no report
  // text on this path.
  if (report_to_window(destination)) {
    return placement ? report_begin("plc_len.tmp", "Placement Evaluated IR Drop Rule Status", report_irdrop, argument)
                     : report_begin("irdrops.tmp", "IR Drop Rule Status", report_irdrop, argument);
  }
  const char* default_name = placement ? "$/plc_irdrop.rpt" : "$/irdrops.rpt";
  FILE* f = report_open_file(destination, default_name, "w");
  if (!f) return 1;
  out_fprintf(f, placement ? "== IR Drop Rule Report for Placement =======================\n"
                           : "== IR Drop Rule Report =====================================\n");
  write_irdrop_body(f);
  out_fprintf(f, "=============================================================\n");
  report_info_file(destination, default_name, "IRDrops", f);
  return 0;
}
