/*
 * Writes six check reports, each to a window or a file, in one of two ways. Net order, ECL and
 * mesh failure reports pass a body callback to write_report, which runs it on the stream. The pin
 * and elongation reports fill a finding_report and pass it to write_finding_report, which runs the
 * same checker twice: once without a stream for the total, then with one for the rows. Each report
 * function also passes itself and its argument along, so its signature has to stay that of a
 * report_writer.
 */
#include "reports/check_reports.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "checks/design_defaults.h"
#include "checks/net_order.h"
#include "checks/report_output.h"
#include "database/design.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "rules/elongation.h"
#include "runtime/display_hooks.h"
#include "database/routing/wire_grid.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/work_files.h"
#include "route/bus_power/power_mesh.h"
#include "route/fanout/fanout_pass.h"

namespace {

const char* const kCheckClosing = "\n=======================================================\n";

// A checker of the pin reports: with a stream it prints one row per finding;
// either way it returns how many it found.
using pin_checker = int (*)(FILE* stream);

// The fanout's own count of the candidate pins still without an escape,
// with a row for each when there is a stream.
int unfanned_pin_check(FILE* stream) {
  // The third argument is true exactly when there is no stream, so one call serves both the count
  // pass and the print pass. The count comes back through the pointer and starts at 0, so the
  // result is defined even if nothing is written to it.
  int count = 0;
  report_unfanned_pins(stream, &count, stream == nullptr);
  return count;
}

// The device and capacitor pins whose escapes break their net's power
// order, with a row for each when there is a stream.
int power_order_check(FILE* stream) {
  int count = 0;
  report_power_order_violations(stream, &count, stream == nullptr);
  return count;
}

// Without a stream only counts; with one lists each finding's segments.
int elongation_check(FILE* stream) {
  int count = 0;
  report_pattern_violations(stream, &count, stream == nullptr);
  return count;
}

// The total line of a pin report: the catalogue's text with the count.
void print_total(FILE* f, const char* mnemonic, int count) {
  // The returned text is an array this function owns; the unique_ptr releases it with delete[]
  // after the print.
  std::unique_ptr<char[]> text(message_text_or_mnemonic(mnemonic, format_int(count)));
  out_fprintf(f, "\n   %s\n", text.get());
}

void print_pin_head(FILE* f, bool with_padstack) {
  if (with_padstack) {
    // The widths set the columns: the net name starts at column 22 (20 characters and a space) and
    // the padstack at column 61. A text longer than its width is not cut but pushes the rest of
    // its line right. The dashes below repeat the same widths, so change both together.
    out_fprintf(f, "\n%-20s %-15s %7s %10s     %-15s\n", "PIN REFERENCE", "NET NAME", "X", "Y", "PADSTACK");
    out_fprintf(f, "%-20s %-15s %7s %10s     %-15s\n", "-------------", "--------", "-", "-", "--------");
  } else {
    out_fprintf(f, "\n%-20s %-15s %7s %10s\n", "PIN REFERENCE", "NET NAME", "X", "Y");
    out_fprintf(f, "%-20s %-15s %7s %10s\n", "-------------", "--------", "-", "-");
  }
}

// The shared form of the pin and elongation reports: a count pass, the total,
// the column head and the print pass when anything was found.
struct finding_report {
  const char* refusal_word;  // named by the pause-mode refusal
  // Has to accept a null stream, and to find the same things in both passes, since the total
  // printed above the rows comes from the first.
  pin_checker check;
  void (*title)(FILE*);
  // Called for a count of 0 too, so a report without findings still states its total.
  void (*total)(FILE*, int count);
  // Null when the rows need no column head, as for elongation. These are plain function pointers,
  // so the lambdas given here cannot capture anything.
  void (*head)(FILE*);
};

int write_finding_report(const finding_report& r, const char* destination, void* argument, report_writer self,
                         const char* temp_name, const char* title, const char* default_name) {
  // The checks walk the wiring the router is changing.
  if (pause_mode) {
    emit_message("NoReportPauseMode", r.refusal_word);
    return 0;
  }
  // Nothing is opened or checked on the window path; the report's own function and argument are
  // handed over instead.
  if (report_to_window(destination)) return report_begin(temp_name, title, self, argument);
  FILE* f = report_open_file(destination, default_name, "w");
  if (!f) return 1;
  r.title(f);
  // The total stands above the rows, so the findings are counted before the first row is printed.
  const int count = r.check(nullptr);
  r.total(f, count);
  if (count != 0) {
    if (r.head) r.head(f);
    r.check(f);
  }
  out_fprintf(f, "\n===========================================================\n");
  // Everything meant for the report has to be printed before this call, the last one to take the
  // stream.
  report_info_file(destination, default_name, title, f);
  if (count != 0) repaint_view(2);
  return 0;
}

}  // namespace

int report_order_viols(const char* destination, void* with_stubs) {
  return write_report(destination, with_stubs, report_order_viols, "order_viols.tmp", "Order_viols",
                      "$/order_viols.rpt", "Order_viols", [](FILE* f, void* stubs) {
                        out_fprintf(f, "== Net Order Report ===================================\n\n");
                        // A null argument keeps the stub section, as does a pointer to 1; only a
                        // pointer to 0 drops it. The int has to be alive still when this body
                        // runs.
                        const bool stub_report = !stubs || *static_cast<int*>(stubs) != 0;
                        check_net_order(false, false, stub_report, f);
                        out_fprintf(f, "%s", kCheckClosing);
                      });
}

int report_netecl(const char* destination, void* argument) {
  return write_report(destination, argument, report_netecl, "net_ecl.tmp", "Net_ecl", "$/netecl.rpt", "Net_ecl",
                      [](FILE* f, void*) {
                        out_fprintf(f, "== Net ECL Report =====================================\n\n");
                        write_net_ecl_reports(f);
                        out_fprintf(f, "%s", kCheckClosing);
                      });
}

int report_nofanout(const char* destination, void* argument) {
  // In IC mode the total uses another message and the head has no padstack column. The mode is
  // asked inside the lambdas because they cannot capture it.
  const finding_report r = {
      fanout_word(2), unfanned_pin_check,
      [](FILE* f) { out_fprintf(f, "== Pins Without %s Vias ===============================\n", fanout_word(0)); },
      [](FILE* f, int count) { print_total(f, is_ic_mode() ? "pinNoPinEscape" : "pinNoFanout", count); },
      [](FILE* f) { print_pin_head(f, !is_ic_mode()); }};
  // The temporary name follows the mode, while the default file name is the same in both.
  return write_finding_report(r, destination, argument, report_nofanout,
                              is_ic_mode() ? "nopin_escape.tmp" : "nofanout.tmp", fanout_word(2), "$/nofanout.rpt");
}

int report_pwr_fan_order_viol(const char* destination, void* argument) {
  const finding_report r = {
      "Power Order Violations", power_order_check,
      [](FILE* f) {
        out_fprintf(f, "== Pins With Power %s Order Violations ================\n", fanout_word(0));
      },
      [](FILE* f, int count) { print_total(f, is_ic_mode() ? "pinPwrEscOrderViol" : "pinPwrFanOrderViol", count); },
      [](FILE* f) { print_pin_head(f, true); }};
  return write_finding_report(r, destination, argument, report_pwr_fan_order_viol,
                              is_ic_mode() ? "pwr_esc_order.tmp" : "pwr_fan_order.tmp", "Power Order Violations",
                              "$/pwr_fan_order_viol.rpt");
}

int report_elongation_viols(const char* destination, void* argument) {
  // The total is a fixed text here, not a catalogue message, and the null at the end means no
  // column head.
  const finding_report r = {
      "Elongation Violations", elongation_check,
      [](FILE* f) { out_fprintf(f, "== Elongation Control Violations ================\n"); },
      [](FILE* f, int count) { out_fprintf(f, "\n   Total Elongation Violations: %d\n", count); }, nullptr};
  return write_finding_report(r, destination, argument, report_elongation_viols, "Elongation_viols.tmp",
                              "Elongation Violations", "$/Elongation_viols.rpt");
}

int report_via_on_mesh(const char* destination, void* kind_text) {
  return write_report(destination, kind_text, report_via_on_mesh, "via_on_mesh.tmp", "Via_On_Mesh",
                      "$/via_on_mesh.rpt", "Via_On_Mesh", [](FILE* f, void* kind) {
                        // The kind is a C string that appears in this title alone: "proute
                        // via_on_mesh" gives "== proute via_on_mesh Failure Report", and null
                        // leaves the place empty.
                        out_fprintf(f, "== %s Failure Report ======================================\n",
                                    kind ? static_cast<const char*>(kind) : "");
                        out_fprintf(f, "\n Report Unit = %s\n", current_unit_name());
                        out_fprintf(f, "\n --------------- Summary ----------------\n\n");
                        out_fprintf(f, "     Net            X                Y           layer1       layer2\n");
                        out_fprintf(f, " -------------------------------------------------------------------\n");
                        print_connection_failures(f);
                        out_fprintf(f, "\n -------------End Of Report---------------------------\n\n");
                        out_fprintf(f, "===============================================================\n");
                      });
}
