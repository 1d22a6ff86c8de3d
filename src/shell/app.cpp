/*
 * Turns the command line, environment and profile into start settings, runs the program and makes
 * its exit code. app_main pre-scans the arguments before it asks is_ic_mode() for the profile
 * name, and reads the settings before the crash handlers take allow_crash_dialog. Whatever ends
 * zor_start, by return or by throw, control then passes to exit_routine.
 */
#include "shell/app.h"

#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "database/design.h"
#include "platform/profile.h"
#include "runtime/termination.h"
#include "runtime/run_flags.h"
#include "shell/crash_handler.h"
#include "shell/exit_routine.h"
#include "shell/floor_hooks.h"
#include "runtime/shell_state.h"
#include "shell/start.h"
#include "database/session/switches.h"

window_geometry geometry;

namespace {

bool allow_crash_dialog = true;
bool disable_output = false;
bool no_beep = false;
bool popup_return_activate = true;
volatile sig_atomic_t exit_in_progress = 0;

std::string trimmed_upper(const char* v) {
  std::string s = v;
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t");
  s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The trailing %c catches leftover text: one extra character raises the count and the form is
// refused. "800x600+10+20" gives kind 3 with corners 10,20 and 810,620, while "800x600+10" fits no
// form and leaves geometry as it was. With a size alone, right and bottom hold the width and
// height.
bool read_geometry(const std::string& v) {
  int w, h, x, y;
  char tail;
  if (std::sscanf(v.c_str(), "%dx%d+%d+%d%c", &w, &h, &x, &y, &tail) == 4) {
    geometry = {3, x, y, x + w, y + h};
    return true;
  }
  if (std::sscanf(v.c_str(), "%d+%d%c", &x, &y, &tail) == 2) {
    geometry = {1, x, y, 0, 0};
    return true;
  }
  if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) == 2) {
    geometry = {2, 0, 0, w, h};
    return true;
  }
  return false;
}

void read_settings() {
  int skip = profile_get_int("QA", "SkipTerminationReason", 0);
  // SkipTerminationReason only picks the default here: 1 turns the dialog off unless AllowCrashDlg
  // is itself given. The environment variable, read last, overrides both.
  allow_crash_dialog = profile_get_int("QA", "AllowCrashDlg", skip == 0 ? 1 : 0) != 0;
  disable_output = profile_get_int("QA", "DisableOutput", 0) != 0;
  no_beep = profile_get_int("GUI", "Beep", 1) == 0;
  popup_return_activate = profile_get_int("GUI", "PopupReturnActivate", 1) != 0;
  if (std::getenv("ZOR_ALLOWCRASHDLG")) allow_crash_dialog = env_flag("ZOR_ALLOWCRASHDLG", allow_crash_dialog);
  // How a developer turns the engineering mode on.
  view_engr = env_flag("ZOR_VIEW_ENGR", view_engr);
}

}  // namespace

bool env_flag(const char* name, bool default_value) {
  const char* v = std::getenv(name);
  if (!v) return default_value;
  std::string s = trimmed_upper(v);
  // A variable that is set to another word, "on" included, gives false and not default_value.
  return s == "1" || s == "Y" || s == "YES" || s == "T" || s == "TRUE";
}

int env_int(const char* name, int default_value) {
  const char* v = std::getenv(name);
  if (!v) return default_value;
  return std::atoi(trimmed_upper(v).c_str());
}

std::vector<std::string> prescan_arguments(std::vector<std::string> args) {
  args = insert_environment_switches(args, 1);
  std::vector<std::string> out;
  if (!args.empty()) out.push_back(args[0]);
  for (size_t i = 1; i < args.size(); ++i) {
    // The -nog, -ic and -pcb switches stay in the returned list, and the later of -ic and -pcb
    // wins. A -geom value is dropped even when read_geometry refuses it.
    const std::string& a = args[i];
    if (strncasecmp(a.c_str(), "-nog", 4) == 0) graphics_level = 0;
    else if (strcasecmp(a.c_str(), "-ic") == 0) ic_mode_flag = true;
    else if (strcasecmp(a.c_str(), "-pcb") == 0) ic_mode_flag = false;
    if (strncasecmp(a.c_str(), "-geom", 5) == 0) {
      if (i + 1 < args.size()) read_geometry(args[++i]);
      continue;
    }
    out.push_back(a);
  }
  return out;
}

int app_main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  install_floor_hooks();
  args = prescan_arguments(args);
  set_profile_name(std::string("KESTROVE-") + (is_ic_mode() ? "notused" : "15.0"));
  read_settings();
  install_crash_handlers(allow_crash_dialog);
  // Standard output goes out line by line so that it interleaves with
  // standard error as it was written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int code = 0;
  try {
    zor_start(args);
  } catch (const ZORTerminationReason& end) {
    code = end.code;
    // A plain end with code 0 must still report that the startup list failed.
    if (code == 0 && startup_list_failed) code = kStartupListFailed;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "### Unexpected exception: %s\n", e.what());
    code = 11;
  } catch (...) {
    code = 11;
  }
  exit_in_progress = 1;
  try {
    exit_routine(code);
  } catch (const ZORTerminationReason& end) {
    // The first failure is kept: if the run ended with 11 and the exit routine throws 3, the
    // result is 11.
    if (code == 0) code = end.code;
  } catch (...) {
    if (code == 0) code = 11;
  }
  return code;
}
