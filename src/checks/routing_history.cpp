/*
 * Prints the run's linked list of pass records as the routing history table, one row per record,
 * and closes it with violation totals. compute_pass_reductions walks the same list and stores each
 * routing pass's conflict drop in its record; print_routing_history only reads that field, so the
 * Red column is as fresh as the last computation. Whether the run follows a track route decides
 * two things in the table: the extra Len column and the naming and numbering of the first clean
 * passes. The totals below the table come from checks run at print time, not from the records,
 * except for the polygon conflicts and the re-entrant paths.
 */
#include "checks/routing_history.h"

#include "checks/net_order.h"
#include "checks/pair_checks.h"
#include "checks/routing_status.h"
#include "checks/violation_display.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/router_state.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "database/session/switches.h"

int (*troute_passes_after_hook)() = nullptr;

namespace {

// The cost scale that turns the real cost details into table figures.
constexpr double kCostScale = 2540000.0;

// Only these kinds, named Route and Filter in the table, get a figure in the Red column;
// compute_pass_reductions and the switch in print_routing_history must agree on them.
bool routing_kind(int kind) { return kind == 0 || kind == 2; }

// Whether the table follows a track-routing run: the named control when it
// is set positive, else a last pass that was a track route, else the passes
// run since the last track route.
int troute_following() {
  // A positive control wins over whatever the records say, and its own value is returned. Callers
  // test the result only for being above 0.
  const int ctrl = get_ctrl_value("follow_troute");
  if (ctrl > 0) return ctrl;
  if (last_pass_record && last_pass_record->pass_kind == 45) return 1;
  return troute_passes_after_hook ? troute_passes_after_hook() : 0;
}

int net_order_violations() { return check_net_order(true, false, false, nullptr); }
// The pair data made afresh, then the two whole-design pair passes.
int uncoupled_length_violations() {
  // Two separate loops, so that every net is reset before the first one is prepared and no reset
  // can follow a prepare.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) reset_net_pair_data(n);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (dp_net_paired(n)) prepare_net_pairs(n);
  return uncoupled_length_pass();
}
// Does no preparation of its own: print_routing_history calls it straight after
// uncoupled_length_violations, which has just made the pair data. Keep that order.
int phase_tolerance_violations() { return phase_pass(); }
int layerset_violations(bool exclude_fanout_and_stagger) {
  return exclude_fanout_and_stagger ? count_layerset_violations_a() : count_layerset_violations_b();
}

}  // namespace

// The row format prints the name with a plain %s, so each text must stay ten characters wide,
// blanks included, or the columns after it shift. The texts are literals and must not be freed.
const char* pass_kind_name(int kind) {
  switch (kind) {
    case 0: return " Route    ";
    case 1: return " Clean    ";
    case 2: return " Filter   ";
    case 3: return " Bus      ";
    case 4: return " Harness  ";
    case 5:
    case 8:
    case 17: return is_ic_mode() ? " PinEscape" : " Fanout   ";
    case 6: return " Untangle ";
    case 7: return " Shove    ";
    case 9: return " Seedvia  ";
    case 10: return " Recorner ";
    case 11: return " Miter    ";
    case 12: return " UnMiter  ";
    case 13: return " Check    ";
    case 14: return " Read Wire";
    case 15: return " Read Rte ";
    case 16: return " Write Img";
    case 18: return " Center   ";
    case 19: return " Escape   ";
    case 20: return " Wirebond ";
    case 21: return " Crosstalk";
    case 22: return " Testpoint";
    case 29: return " Global   ";
    case 30: return " AreaRoute";
    case 31: return startup.pin_opt ? " Pin Opt  " : " Groute   ";
    case 33: return " Compact  ";
    case 34: return " Proute   ";
    case 35: return " Linepack ";
    case 36: return " Spread   ";
    case 37: return " Critic   ";
    case 38: return " Shrink W ";
    case 39: return " Change W ";
    case 41: return " Elongate ";
    case 42: return " ZAZudud  ";
    case 43: return " Delete   ";
    case 44: return " Shield   ";
    case 45: return " Troute   ";
    case 46: return " SpcRoute ";
    case 47: return " PinConstr";
    case 48: return " PinAssign";
    default: return "          ";
  }
}

int compute_pass_reductions() {
  int value = 0;
  bool first = true;
  int previous = 0;
  for (route_pass_record* r = first_pass_record; r; r = r->next) {
    // Other passes get no figure and do not become the reference either, so a Route after a Clean
    // is measured against the last Route or Filter.
    if (!routing_kind(r->pass_kind)) continue;
    const int c = r->crossovers + r->clearances;
    if (first) {
      value = 0;
      first = false;
    } else if (c == previous || previous <= 0) {
      value = 0;
    } else {
      // From 200 conflicts to 50 this is (1 - 50 / 200.001) * 100, a little over 75, stored as 75.
      // The small addend keeps an exact percentage from being cut to the number below it.
      const double d = (1.0 - c / (previous + 0.001)) * 100.0;
      // A rise, say from 50 to 80, gives a negative share and is stored as 0, so the field stays
      // within 0 to 100.
      value = d < 0 ? 0 : static_cast<int>(d);
    }
    r->conflict_reduction = static_cast<int16_t>(value);
    previous = c;
  }
  return value;
}

void print_routing_history(FILE* f, const char* p, bool details, bool violations) {
  // The divisor of the fen column: the first pass's fen becomes about 100 and later passes show
  // relative to it. With 2500 in the first pass d is 25, and a later 5000 prints as 200. It is
  // held at 1 or more because rows divide by it.
  int d = 100;
  if (details && first_pass_record) {
    d = first_pass_record->details.fen / 100;
    if (d < 1) d = 1;
  }
  const int follow = troute_following();
  // The Len column appears only in the engineering view of a run that follows a track route;
  // heading, rule and rows all test this one flag so that they stay equally wide.
  const bool len = follow > 0 && view_engr;
  if (len) {
    out_fprintf(f, "%s ROUTING HISTORY ======================================================================\n", p);
    out_fprintf(f, "%s     Pass     |   Conflicts |    |     |     |     |    |Red|      CPU Time     |Len  |\n", p);
    out_fprintf(f, "%s   Name   |No.| Cross| Clear|Fail|Unrte| Vias|XTalk|Len.| %% |  Pass   |  Total  | %%   |", p);
  } else {
    out_fprintf(f, "%s ROUTING HISTORY ================================================================\n", p);
    out_fprintf(f, "%s     Pass     |   Conflicts |    |     |     |     |    |Red|      CPU Time     |\n", p);
    out_fprintf(f, "%s   Name   |No.| Cross| Clear|Fail|Unrte| Vias|XTalk|Len.| %% |  Pass   |  Total  |", p);
  }
  if (details)
    out_fprintf(f, " phs atk bud shr asd msc plw utg  fen cyc    x  sqz  con via  ww psh ext dst thn pnt bnd rep drg");
  out_fprintf(f, "\n");
  out_fprintf(f, len ? "%s----------+---+------+------+----+-----+-----+-----+----+---+---------+---------|-----|"
                     : "%s----------+---+------+------+----+-----+-----+-----+----+---+---------+---------|",
              p);
  if (details)
    out_fprintf(f, " --- --- --- --- --- --- --- ---  --- ---  ---  ---  --- --- --- --- --- --- --- --- --- --- ---");
  out_fprintf(f, "\n");
  // Without records only the heading is printed, and the totals are left out with the rows. The
  // search for the last record below relies on this return.
  if (!first_pass_record) return;

  // n is the number shown in the No. column; routing counts the routing passes since the last kind
  // 45 and starts again there.
  int n = 0, routing = 0;
  long total = 0;
  for (const route_pass_record* r = first_pass_record; r; r = r->next) {
    const char* name = pass_kind_name(r->pass_kind);
    char red[8] = "   ";
    switch (r->pass_kind) {
      case 0:
      case 2:
        ++routing, ++n;
        std::snprintf(red, sizeof red, "%3d", r->conflict_reduction);
        break;
      case 1:
        ++routing;
        // When following a track route, a clean among the first two routing passes is shown as
        // Troute and keeps the number. Kinds 45, 1, 1, 0 therefore print as Troute 0, Troute 0,
        // Troute 0, Route 1.
        if (follow > 0 && routing <= 2) name = " Troute   ";
        else ++n;
        break;
      case 5:
      case 8:
      case 17:
      case 34:
      case 42:
      case 46:
        ++routing, ++n;
        break;
      case 45:
        routing = 0;
        break;
      default:
        break;
    }
    const long pass = r->end_time - r->start_time;
    total += pass;
    int ph, pm, ps, th, tm, ts;
    split_hms(0, pass, &ph, &pm, &ps);
    split_hms(0, total, &th, &tm, &ts);
    // The conflict columns count pairs of objects, as the check and the
    // pass's own log line print them; the router weighs every piece.
    out_fprintf(f, "%s%s|%3d|%6d|%6d|%4d|%5d|%5d|%5d|%4d|%s|%3d:%02d:%02d|%3d:%02d:%02d|", p, name, n,
                r->reported_crossovers, r->reported_clearances, r->failed, r->unroutes, r->total_vias, r->crosstalk, r->length_violations, red, ph,
                pm, ps, th, tm, ts);
    if (len) {
      // Taking off 0.05 turns the rounding to one decimal into a cut: a ratio of 0.9998 gives
      // 99.93 and prints as 99.9, not 100.0.
      double ratio = r->length_ratio * 100.0 - 0.05;
      if (ratio < 0) ratio = 0;
      out_fprintf(f, "%5.1f|", ratio);
    }
    if (details) {
      const auto& x = r->details;
      // These two kinds hold ww as a ready figure; for the others it is a real cost that needs the
      // scale.
      const bool global = r->pass_kind == 29 || r->pass_kind == 31;
      const int ww = static_cast<int>(global ? x.ww : x.ww * kCostScale);
      out_fprintf(f, " %3d %3d %3d %3d %3d %3d %3d %3d%5d %3d %4d %4d %4d %3d %3d %3d %3d %3d %3d %3d %3d %3d %3d",
                  x.phs, x.atk, x.bud, x.shr, x.asd, x.msc, x.plw, x.utg, x.fen / d, x.cyc, x.x, x.sqz, x.con, x.via,
                  ww, x.psh, static_cast<int>(x.ext * kCostScale), static_cast<int>(x.dst * kCostScale), x.thn,
                  x.pnt, x.bnd, x.rep, x.drg);
    }
    out_fprintf(f, "\n");
  }
  const route_pass_record* last = first_pass_record;
  while (last->next) last = last->next;
  out_fprintf(f, "%s Conflicts between polygon wires and fixed objects: %3d\n", p, last->polygon_conflicts);
  if (violations) {
    out_fprintf(f, "%s Stub Violations: %3d\n", p, disp_stub_vio(false, nullptr));
    out_fprintf(f, "%s Net Order Violations: %3d\n", p, net_order_violations());
    out_fprintf(f, "%s Diffpair Uncoupled Length Violations: %3d\n", p, uncoupled_length_violations());
    out_fprintf(f, "%s Diffpair Phase Tolerance  Violations: %3d\n", p, phase_tolerance_violations());
    out_fprintf(f, "%s Total layerset violations: %3d\n", p, layerset_violations(false));
    out_fprintf(f, "%s Total layerset violations (exclude Fanout/Stagger): %3d\n", p, layerset_violations(true));
  }
  if (is_ic_mode() && last->reentrant > 0) out_fprintf(f, "%s Re-entrant path violations: %3d\n", p, last->reentrant);
}
