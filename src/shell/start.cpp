#include "shell/start.h"

#include <csignal>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shell/load_design.h"
#include "checks/state_reports.h"
#include "gui/shell/demo_banner.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/status_vars.h"
#include "database/summary.h"
#include "database/reader_state.h"
#include "runtime/config_sources.h"
#include "runtime/fatal_record.h"
#include "runtime/host.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/product.h"
#include "runtime/startup_list.h"
#include "runtime/strings.h"
#include "runtime/termination.h"
#include "runtime/work_files.h"
#include "shell/app.h"
#include "shell/command_step.h"
#include "shell/command_table.h"
#include "shell/do_files.h"
#include "shell/journal.h"
#include "runtime/shell_state.h"
#include "shell/route_status.h"
#include "database/session/switches.h"
#include "gui/shell/key_bindings.h"
#include "gui/toolkit/main_frame.h"
#include "gui/toolkit/toolkit_start.h"
#include "messaging/board_link.h"
#include "messaging/messaging.h"
#include "undo/undo_stack.h"

bool stop_command_ran = false;
bool startup_list_failed = false;
bool drevo_link_enabled = true;


namespace {
bool version_only = false;
bool startup_finished = false;

void make_version_lines() {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s V%s made %s at %s", product_title(), product_version(), __DATE__, __TIME__);
  set_version_line(buf);
}
}  // namespace

bool check_startup_files(bool report) {
  if (startup.host_library_mode) return false;
  if (!startup.has_design) {
    if (report) {
      char* t = message_text("selectDesignFile");
      set_startup_message(t);
      delete[] t;
      // No startup form runs without graphics: the user reads it here.
      emit_message("selectDesignFile");
    }
    return true;
  }
  bool problem = false;
  auto missing = [&](const std::string& name) {
    problem = true;
    if (report) emit_message("fileNotFound", name.c_str());
  };
  auto cannot_create = [&](const std::string& name) {
    problem = true;
    if (report) emit_message("fileCantCreate", name.c_str());
  };
  if (startup.has_color && !file_exists(startup.color_file.c_str())) missing(startup.color_file);
  if (startup.has_journal && !can_create_file(startup.journal_file.c_str())) cannot_create(startup.journal_file);
  if (startup.has_status && !can_create_file(startup.status_file.c_str())) cannot_create(startup.status_file);
  if (startup.has_place_status && !can_create_file(startup.place_status_file.c_str()))
    cannot_create(startup.place_status_file);
  if (startup.has_do && check_startup_do_files(report)) problem = true;
  if (startup.has_wires && !file_exists(startup.wires_file.c_str())) missing(startup.wires_file);
  if (startup.has_placement && !file_exists(startup.placement_file.c_str())) missing(startup.placement_file);
  if (is_ic_mode() && startup.has_pe_setup && !file_exists(pe_setup_path().c_str())) missing(pe_setup_path());
  std::string design = design_path();
  if (!file_exists(design.c_str())) missing(design);
  return problem;
}

void finish_startup() {
  if (startup_finished) return;
  startup_finished = true;
  echo_off_flag = startup.has_do && !startup.echo_startup_do;
  startup_list_failed = run_startup_list() != 0;
  echo_off_flag = false;
  if (startup.quit_after_startup) {
    if (stop_command_ran) return;
    if (route_file_written || startup.route_file_wanted.empty()) quit_run(0);
    else emit_message("noRouteWritten");
  }
  if (rule_kind_marks.design == 0 && rule_kind_marks.command == 0) emit_message("trulRulesNotRead");
}

namespace {
// The program, its version and the design.
std::string main_window_title() {
  return std::string(program_name()) + " V" + product_version() + " " + design_path();
}
}  // namespace

void select_main_loop() {
  if (startup.no_repaint) set_ctrl_value("no_repaint", 1);
  set_repaint_mode(std::max(get_ctrl_value("no_repaint"), 0));
  batch_mode = false;
  // Without a display the GUI cannot start: the batch loop takes the console.
  if (graphics_level < 0) graphics_level = 0;
  if (graphics_level > 0) {
    // Stand-in until the GUI shell starts the start-up timer of the main
    // window.
    if (!startup.no_init) load_user_key_bindings();
    realize_main_window();
    if (startup.demo) create_demo_banner(3);
    try {
      finish_startup();
      get_main_frame()->presentCanvas();
      run_main_window();
    } catch (...) {
      toolkit_shutdown();
      throw;
    }
  }
  batch_mode = true;
  finish_startup();
  // While a messaging session is served the console is read by a second
  // thread and its lines run from the event loop, beside the requests of
  // the session's other programs.
  if (drevo_link_started() && mps_session_requested()) {
    skmps_console_link();
    return;
  }
  for (;;) run_console_step();
}

void load_initial_design() {
  // Where a display can be reached the main window opens before the load,
  // so that the journal and the load know that the run has graphics.
  if (graphics_level < 0) {
    const frame_geometry where{geometry.kind, geometry.left, geometry.top, geometry.right, geometry.bottom};
    if (init_toolkit(main_window_title(), where)) graphics_level = 1;
  }
  if (!startup.no_journal) open_journal();
  set_unit_var("INCH");
  set_design_info_vars();
  // Stand-in until the design reader reads the files named by the switches
  // and runs the post-load checks: it takes the wires and routes files
  // without their net names under -ignore_net (startup.ignore_net) and skips
  // the checks under -nocheck, -pinopt and -image_sampler (startup.no_check).
  load_design(design_path().c_str());
  // What the load warned of is the start-up message file of the invocation
  // report, kept to the end of the run.
  close_error_log();
  set_startup_message_file(error_log_file());
  router_banner();
  publish_design_info();
  set_route_status_vars();
  update_status_counts();
  if (drevo_link_started() && mps_session_requested()) skmps_connect_services();
  // Stand-in until the placement status fields exist:
  // publish_placement_status publishes them here.
  select_main_loop();
}

namespace {

// The program name and the arguments as an argument vector of their own.
struct argument_vector {
  std::vector<std::string> text;
  std::vector<char*> words;
  int count;
  argument_vector(const std::string& first, const std::vector<std::string>& args) : text{first} {
    text.insert(text.end(), args.begin(), args.end());
    for (std::string& w : text) words.push_back(w.data());
    words.push_back(nullptr);
    count = static_cast<int>(text.size());
  }
};

// The extension language and the messaging library start first (unless
// -nodrevo): they see every argument; the session switches are theirs and
// leave the program's arguments.
// The link's first word is the program as it was invoked: the interpreter
// finds its install tree from it.
std::vector<std::string> start_language_link(const std::string& invoked_as, const std::vector<std::string>& args) {
  if (drevo_link_enabled) {
    // The interpreter sets signal handlers of its own: the program's stay.
    const int kept_signals[] = {SIGINT, SIGTERM, SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGPIPE, SIGHUP, SIGQUIT};
    constexpr size_t n = sizeof kept_signals / sizeof kept_signals[0];
    struct sigaction before[n];
    for (size_t i = 0; i < n; ++i) ::sigaction(kept_signals[i], nullptr, &before[i]);
    argument_vector link(invoked_as.empty() ? std::string(program_name()) : invoked_as, args);
    skmps_start(&link.count, link.words.data());
    abc_init_clients_xyz(&link.count, link.words.data());
    for (size_t i = 0; i < n; ++i) ::sigaction(kept_signals[i], &before[i], nullptr);
  }
  argument_vector own(program_name(), args);
  mpssRemoveArgs(&own.count, own.words.data());
  return std::vector<std::string>(own.words.begin() + 1, own.words.begin() + own.count);
}

}  // namespace

int zor_start(std::vector<std::string> args) {
  graphics_level = 1;
  for (const std::string& a : args)
    if (strncasecmp(a.c_str(), "-krdmode", 8) == 0) set_product_title("KRD pin optimization");
  platform_code = 1;  // a UNIX build
  for (const std::string& a : args)
    if (strcasecmp(a.c_str(), "-nodrevo") == 0) drevo_link_enabled = false;
  bool graphics_requested = true;
  if (graphics_level != 0) graphics_level = -1;
  std::string invoked_as;
  if (!args.empty()) {
    invoked_as = args[0];
    std::string p = path_basename(args[0].c_str());
    size_t dot = p.rfind('.');
    set_program_name((dot == std::string::npos || dot == 0 ? p : p.substr(0, dot)).c_str());
    args.erase(args.begin());
  }
  for (const std::string& a : args) {
    if (strncasecmp(a.c_str(), "-nog", 4) == 0) graphics_level = 0, graphics_requested = false;
    else if (a == "-bigscr") graphics_level = -1;
    else if (a == "-zor_version") version_only = true;
  }
  (void)graphics_requested;
  args = start_language_link(invoked_as, args);
  // The runtime takes its own switches out of the arguments.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program_name()));
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(argv.size()) - 1;
  ulib_init(argc, argv.data(), execute_command_string, "main_window", "msg_txt", "menubar");
  scan_menu_switches(&argc, argv.data());
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) rest.push_back(argv[static_cast<size_t>(i)]);
  args = rest;
  set_startup_do_runner(run_do_file);
  for (const std::string& a : args)
    if (a == "-help" || a == "-usage") {
      print_switch_help();
      throw ZORTerminationReason(0);
    }
  // Messages may go to a file from the start.
  std::string output_name;
  bool design_named = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 < args.size()) output_name = args[i + 1];
      break;
    }
    if (!design_named && !args[i].empty() && args[i][0] != '-') design_named = true;
  }
  if (!output_name.empty()) set_message_output_file(output_name.c_str());
  make_version_lines();
  set_build_name(version_line());
  if (version_only) {
    out_printf("%s\n", version_line());
    std::fflush(stdout);
    throw ZORTerminationReason(14);
  }
  register_all_commands();
  declare_status_variables();
  init_undo_record_types();
  emit_message("oneCharString", version_line());
  char *host = nullptr, *system = nullptr, *processor = nullptr;
  host_identification(&host, &system, &processor);
  emit_message("executionPlatform", host, system, processor);
  free_string(host);
  free_string(system);
  free_string(processor);
  parse_command_switches(args);
  // Without graphics there is no startup form to ask for what is missing.
  if (check_startup_files(true)) throw ZORTerminationReason(3);
  set_output_directory(startup.design_dir.c_str());
  if (message_output_file() != stdout) emit_message("logFileName", startup.output_file.c_str());
  status_file_name = startup.has_status ? startup.status_file
                                        : std::string(make_path(startup.design_dir.c_str(), "monitor.sts"));
  ::unlink(expand_file_name(status_file_name.c_str()).c_str());
  load_initial_design();
  return 0;
}
