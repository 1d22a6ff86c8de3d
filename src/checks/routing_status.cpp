#include "checks/routing_status.h"

#include "runtime/display_hooks.h"

#include <ctime>
#include <string>
#include <vector>

#include "checks/report_output.h"
#include "checks/routing_history.h"
#include "runtime/controls.h"
#include "runtime/display_hooks.h"
#include "database/summary.h"
#include "database/routing/router_state.h"
#include "database/shapes/shape_report.h"
#include "runtime/config_sources.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"
#include "runtime/shell_commands.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "runtime/product.h"
#include "database/session/switches.h"

double status_mips_estimate = 0.0;
bool status_print_mips = true;
void (*status_counts_hook)() = nullptr;
void (*status_counts_tile_hook)() = nullptr;
void (*status_attack_level_hook)() = nullptr;

namespace {

// The engineering view with cost details asked for.
bool cost_details() { return view_engr && get_ctrl_value("cost_details") == 1; }

void update_status_counts() {
  if (status_counts_hook) status_counts_hook();
}

// In a pause the level stays as the router's pass set it.
void refresh_status_attack_level() {
  if (!pause_mode && status_attack_level_hook) status_attack_level_hook();
}

// Runs the program with the arguments and waits for it; false when it
// could not be started.
bool run_and_wait(const std::vector<std::string>& args) {
  int error = 0;
  const int status = run_script_command(args, true, &error);
  // A program the search path does not hold ends with 127 from the child
  // where the C library cannot tell it to the parent.
  return error == 0 && status != 127;
}

// The routing time of the run: the CPU time of its passes.
long routing_seconds() {
  long total = 0;
  for (const route_pass_record* r = first_pass_record; r; r = r->next) total += r->end_time - r->start_time;
  return total;
}

}  // namespace

void split_hms(long start, long end, int* hours, int* minutes, int* seconds) {
  long t = end - start;
  if (t < 0) t = 0;
  *hours = static_cast<int>(t / 3600);
  *minutes = static_cast<int>(t / 60 % 60);
  *seconds = static_cast<int>(t % 60);
}

const char* status_file_path() { return status_file_name.empty() ? "$/status.rpt" : status_file_name.c_str(); }

void print_status_head(FILE* f, const char* what) {
  out_fprintf(f, "#%s\n", router_status_text);
  out_fprintf(f, "#Host %s", startup.host_name.c_str());
  if (status_print_mips) out_fprintf(f, " Estimated Mips = %5.1f", status_mips_estimate);
  out_fprintf(f, "\n");
  const std::string design = expand_file_name(("$/" + startup.design_name).c_str());
  out_fprintf(f, "#%s STATUS <<< %s >>>\n", what, design.c_str());
  out_fprintf(f, "Start  Time: %s\n", run_start_time_text());
  char* now = current_time_text(false);
  std::string report_time = now;
  delete[] now;
  while (!report_time.empty() && report_time.back() == '\n') report_time.pop_back();
  out_fprintf(f, "Report Time: %s\n", report_time.c_str());
}

void print_status_block(FILE* f, bool with_times) {
  routing_summary& s = route_summary();
  if (!pause_mode) {
    // The summary's counts are only as fresh as its last computation: after
    // an undo, an unroute, a read of wires or an edit that makes or removes
    // terminals (a wire converted to a polygon, a polygon cut) they would
    // tell of a design that is gone.  Outside a pause the design is counted
    // as it stands; in a pause the router's counts of the pass are what the
    // user looks at.
    count_connections();
    s.unroutes = count_unrouted();
    compute_completion(s.unroutes, s.connections);
  }
  print_status_head(f, "ROUTING");
  out_fprintf(f, "Nets         = %8d   Connections         = %8d\n", s.nets, s.connections);
  out_fprintf(f, "Current Wire = %8d   Reroute wires       = %8d\n", router_current_wire, router_reroute_count);
  out_fprintf(f, "Completion   = %7.2f%%   Unconnections       = %8d\n", s.percent_connected, s.unroutes);
  if (view_engr && log_level > 3) report_memory_usage(f);
  if (first_pass_record || router_run_count > 0) print_routing_history(f, "|", cost_details(), with_times);
  if (with_times) {
    int h, m, sec;
    split_hms(0, routing_seconds(), &h, &m, &sec);
    out_fprintf(f, "# Overall Routing Time:%3d:%02d:%02d\n", h, m, sec);
    if (!pause_mode) {
      out_fprintf(f, "#WIRING STATISTICS================================================================\n");
      tabulate_routing(f);
    }
  }
}

namespace {

void rewrite_status_file_block() {
  compute_pass_reductions();
  if (FILE* f = report_open_file(status_file_path(), "$/status.rpt", "w")) {
    print_status_block(f, false);
    report_close_file(f);
  }
}

}  // namespace

void write_status_file() {
  rewrite_status_file_block();
  update_status_counts();
}

void write_status_file_tile() {
  rewrite_status_file_block();
  if (status_counts_tile_hook) status_counts_tile_hook();
}

int report_status(const char* destination, void* argument) {
  return write_report(destination, argument, report_status, "status.tmp", "Routing Status", "$/status.rpt",
                      "Status", [](FILE* f, void*) {
                        compute_pass_reductions();
                        refresh_status_attack_level();
                        print_status_block(f, true);
                      });
}

int open_summary_update(const char* path, bool append, bool short_form, const char* comment, const char* suffix) {
  FILE* f = report_open_file(path, "$/status.rpt", append ? "a" : "w");
  if (!f) {
    out_fprintf(stderr, "# Can not open %s for summary update.\n", path && *path ? path : "$/status.rpt");
    return 1;
  }
  refresh_status_attack_level();
  write_regression_line(f, false, short_form, comment, suffix);
  report_info_file(path, "$/status.rpt", "Status", f);
  return 0;
}

void report_all_route_time() {
  if (!first_pass_record && router_run_count <= 0) return;
  show_design_rules();
  print_routing_history(message_output_file(), "#", false, true);
  int h, m, s;
  split_hms(0, routing_seconds(), &h, &m, &s);
  emit_message("allRouteTime", format_int(h), format_two_digits(m), format_two_digits(s));
}

namespace {

// The message names the cause; the command line itself was sound, so no
// token of it is shown as faulty.
int eco_failed() {
  token_error_context_off();
  return 1;
}

}  // namespace

int report_eco(const char* destination, const char* old_design, const char* new_design) {
  const std::string tmp = run_temporary_path(nullptr);
  if (tmp.empty()) return eco_failed();
  std::string program = install_subdir("bin") + "/ecoreport.exe";
  if (!file_exists(program.c_str())) program = "ecoreport.exe";
  const bool window = !destination || !*destination || report_to_window(destination);
  const std::string text = window ? make_path(tmp.c_str(), "eco.rpt") : expand_file_name(destination);
  const std::string form = make_path(tmp.c_str(), "eco");
  const std::string old_path = expand_file_name(old_design ? old_design : "");
  const std::string new_path = expand_file_name(new_design ? new_design : "");
  for (const std::string* p : {&old_path, &new_path})
    if (!file_exists(p->c_str())) {
      emit_message("dsnNotFound", p->c_str());
      return eco_failed();
    }
  // The program takes its arguments as a vector: the file names reach it
  // as they are, whatever characters they hold.
  if (!run_and_wait({program, old_path, new_path, "-txt", text, "-cfg", form + ".cfg"})) {
    emit_message("execNotInPath", "ecoreport.exe");
    return eco_failed();
  }
  if (window) {
    const int shown = display_hooks.gui_popup_form ? display_hooks.gui_popup_form(form.c_str(), 0) : 0;
    if (shown != 0) {
      char* found = find_config_file(form.c_str(), ".cfg");
      emit_message("fileNotFound", found ? found : (form + ".cfg").c_str());
      delete[] found;
    }
  }
  return 0;
}
