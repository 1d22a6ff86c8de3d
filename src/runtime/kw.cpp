#include "runtime/kw.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/kw_paths.h"
#include "runtime/kw_posix.h"
#include "runtime/output.h"

kw_report_location kwReportLocation;

namespace {
kw_hooks hooks;
int recovery_depth = 0;
bool print_location = false;
bool print_debug = false;

bool warning_pending = false;
char* pending_text = nullptr;
bool warned_before = false;

struct exit_record {
  void (*function)();
  int priority;
  exit_record* higher;  // towards higher priority
  exit_record* lower;
};
exit_record* exit_first = nullptr;  // lowest priority
bool exit_registered = false;

bool initialised = false;
char* login_name = nullptr;

// The location prefix, once: building it clears the recorded line.
std::string location_prefix(bool forced) {
  std::string prefix;
  if (kwReportLocation.line != 0 && (forced || print_location)) {
    char b[512];
    int line = kwReportLocation.line > 0 ? kwReportLocation.line : 0;
    std::snprintf(b, sizeof b, "File %s, Line %d, Function %s ", kwReportLocation.unit ? kwReportLocation.unit : "",
                  line, kwReportLocation.function ? kwReportLocation.function : "");
    prefix = b;
  }
  kwReportLocation.line = 0;
  return prefix;
}

std::string vformat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string s(n > 0 ? n : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, format, args);
  return s;
}

void register_exit_handler() {
  if (exit_registered) return;
  exit_registered = true;
  if (std::atexit(kwExit2) != 0) {
    exit_registered = false;
    kwWarn("Failed to register kwExit2() with kwAtExit()\n");
    kwFlushWarning();
  }
}

// The common end of the three terminating printers.
[[noreturn]] void report_and_end(kw_printer_hook hook, const char* label, bool trace, int status, bool abort_run,
                                 const char* format, va_list args) {
  kwFlushWarning();
  std::string text;
  if (hook) {
    va_list copy;
    va_copy(copy, args);
    text = vformat(format, copy);
    va_end(copy);
    hook(format, args);
  } else {
    std::string prefix = location_prefix(trace || abort_run);
    text = vformat(format, args);
    out_fprintf(stderr, "%s%s%s", prefix.c_str(), label, text.c_str());
    std::fflush(stderr);
    if (trace && recovery_depth == 0) kwStackTraceFile(stderr, 2, 64, 1);
  }
  if (recovery_depth > 0) throw kw_engine_failure(status, text);
  if (abort_run) std::abort();
  std::exit(status);
}
}  // namespace

void kwSetPrintFile(bool on) { print_location = on; }
bool kwPrintFileOn() { return print_location; }
void kwSetPrintDebug(bool on) { print_debug = on; }
bool kwPrintDebugOn() { return print_debug; }

void kwInstallHooks(const kw_hooks& h) { hooks = h; }
const kw_hooks& kwInstalledHooks() { return hooks; }

int kwPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n;
  if (hooks.print) {
    n = hooks.print(format, args);
  } else {
    std::string prefix = location_prefix(false);
    std::string text = vformat(format, args);
    n = out_fprintf(stdout, "%s%s", prefix.c_str(), text.c_str());
  }
  va_end(args);
  return n;
}

void kwWarn(const char* format, ...) {
  if (!warned_before) {
    warned_before = true;
    kwAtExit(kwFlushWarning, 99);
  }
  kwFlushWarning();
  va_list args;
  va_start(args, format);
  if (hooks.warn) {
    hooks.warn(format, args);
    va_end(args);
    return;
  }
  char buffer[4096];
  std::string prefix = location_prefix(false);
  std::snprintf(buffer, sizeof buffer, "%s", prefix.c_str());
  size_t used = std::strlen(buffer);
  std::vsnprintf(buffer + used, sizeof buffer - used, format, args);
  va_end(args);
  kwSetPendingWarning(buffer);
}

void kwDebug(const char* format, ...) {
  if (!print_debug) return;
  va_list args;
  va_start(args, format);
  if (hooks.debug) {
    hooks.debug(format, args);
  } else {
    std::string prefix = location_prefix(true);
    std::string text = vformat(format, args);
    out_fprintf(stdout, "%s*DEBUG* %s", prefix.c_str(), text.c_str());
  }
  va_end(args);
}

void kwFlushWarning() {
  if (warning_pending) {
    if (hooks.flush_warning) {
      hooks.flush_warning();
    } else {
      out_fprintf(stdout, "*WARNING* %s", pending_text ? pending_text : "");
    }
  }
  std::fflush(stdout);
  warning_pending = false;
}

char* kwTakeWarning() {
  if (!warning_pending) return nullptr;
  warning_pending = false;
  char* text = pending_text;
  pending_text = nullptr;
  return text;
}

void kwSetPendingWarning(const char* text) {
  char* copy = kwStrdup(text ? text : "");
  kwFree(pending_text);
  pending_text = copy;
  warning_pending = true;
}

kw_recovery_scope::kw_recovery_scope() { ++recovery_depth; }
kw_recovery_scope::~kw_recovery_scope() { --recovery_depth; }
bool kw_recovery_scope::active() { return recovery_depth > 0; }

void kwErrorExit(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report_and_end(hooks.error_exit, "*ERROR* ", false, 1, false, format, args);
}

void kwInternalError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report_and_end(hooks.internal_error, "*INTERNAL ERROR* ", true, 1, false, format, args);
}

void kwFatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report_and_end(hooks.fatal, "*FATAL* ", true, 1, true, format, args);
}

void kwAssertFail(const char* file, int line) {
  kwReportLocation.unit = ".\\fwError\\kwAssert";
  if (file)
    kwFatal("FAILED ASSERTION at \"%s\" line %d\n", file, line);
  else
    kwFatal("FAILED ASSERTION\n");
}

void kwAssertFail(const char* expression, const char* unit, int line) { kwAssertFail(unit, line); }

int kwAtExit(void (*function)(), int priority) {
  if (!function || priority < 0 || priority > 99) return 1;
  exit_record* r = static_cast<exit_record*>(kwMalloc(sizeof(exit_record)));
  if (!r) return 1;
  r->function = function;
  r->priority = priority;
  // After every record of the same or a lower priority.
  exit_record* before = nullptr;
  exit_record* at = exit_first;
  while (at && at->priority <= priority) {
    before = at;
    at = at->higher;
  }
  r->lower = before;
  r->higher = at;
  if (before)
    before->higher = r;
  else
    exit_first = r;
  if (at) at->lower = r;
  // Registered functions must run even when the program never called kwInit.
  register_exit_handler();
  return 0;
}

void kwExit2() {
  while (exit_first) {
    exit_record* r = exit_first;
    r->function();
    // The function may have registered others ahead of the rest.
    if (r->lower) r->lower->higher = r->higher;
    if (r->higher) r->higher->lower = r->lower;
    if (exit_first == r) exit_first = r->higher;
    kwFree(r);
  }
}

void kwCompactArgs(int* argc, char** argv) {
  if (!argc || !argv) return;
  int to = 0;
  for (int from = 0; from < *argc; ++from)
    if (argv[from]) argv[to++] = argv[from];
  for (int i = to; i < *argc; ++i) argv[i] = nullptr;
  *argc = to;
}

int kwGetOpt(int* argc, char** argv, const char* const* table, char** value, int* index) {
  static int own_index = 1;
  if (!argc || !argv || !table) {
    kwReportLocation.unit = ".\\fwUtils\\kwExtras";
    kwWarn("NULL argument is not valid in first 3 positions.\n");
    kwFlushWarning();
    return -1;
  }
  int& at = index ? *index : own_index;
  if (at < 1) at = 1;
  if (value) *value = nullptr;
  for (; at < *argc; ++at) {
    char* arg = argv[at];
    if (!arg || arg[0] != '-') continue;
    const char* name = arg + 1;
    for (int e = 0; table[e]; ++e) {
      size_t len = std::strlen(table[e]);
      bool takes_value = len > 0 && table[e][len - 1] == ':';
      if (takes_value) --len;
      if (std::strlen(name) != len || std::strncmp(name, table[e], len) != 0) continue;
      if (std::strcmp(name, "help") != 0) argv[at] = nullptr;
      int next = at + 1;
      if (takes_value && next < *argc && argv[next] && argv[next][0] != '-') {
        if (value) *value = argv[next];
        argv[next] = nullptr;
        ++next;
      }
      at = next;
      return e;
    }
  }
  kwCompactArgs(argc, argv);
  at = *argc;
  return -1;
}

void kwCheckFlags(int* argc, char** argv, const char* version, const char* sub_version) {
  static const char* const table[] = {"V", "W", "size:", "netpage", "version", nullptr};
  if (!version) version = "(Version not defined.)";
  if (!sub_version) sub_version = "(Sub-version not defined.)";
  int index = 1;
  for (;;) {
    char* value = nullptr;
    int e = kwGetOpt(argc, argv, table, &value, &index);
    if (e < 0) return;
    switch (e) {
      case 0:
      case 4:
      case 1:
        std::fprintf(stderr, "%s\n", e == 1 ? sub_version : version);
        std::fflush(stderr);
        std::_Exit(0);
      case 2:
        // A stack size has no meaning here; only its presence is checked.
        if (!value) kwErrorExit("The -size option must be followed by a value in K.\n");
        break;
      default:
        break;
    }
  }
}

bool kwHasFlag(int argc, char** argv, const char* name) {
  if (!argv || !name) return false;
  for (int i = argc - 1; i >= 1; --i)
    if (argv[i] && argv[i][0] == '-' && std::strcmp(argv[i] + 1, name) == 0) return true;
  return false;
}

void kwWarnUnrecognized(int argc, char** argv) {
  if (argc <= 1 || !argv) return;
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ",";
    text += argv[i] ? argv[i] : "";
  }
  text += argc == 2 ? " is an unrecognized argument.\n" : " are unrecognized arguments.\n";
  if (text.size() > 259) text.resize(259);
  kwWarn("%s", text.c_str());
  kwFlushWarning();
}

void kwInit(int* argc, char** argv, const char* version, const char* sub_version) {
  if (initialised) return;
  initialised = true;
  if (!qvdIsInitialised()) qvdInit(argc, argv);
  kwCheckFlags(argc, argv, version, sub_version);
  register_exit_handler();
  kwHierInit(argv && argc && *argc > 0 ? argv[0] : nullptr);
  if (kwUname(kwLibraryUtsname()) != 0) kwFatal("kwInit failed to initialize the kwUtsname structure.\n");
  const char* login = kwGetLogin();
  if (!login) {
    kwWarn("%s, setting user to %s.\n", "kwInit failed to get the current user's login name", "unknown");
    kwFlushWarning();
    login = "unknown";
  }
  kwFree(login_name);
  login_name = kwStrdup(login);
}

const char* kwLoginName() { return login_name ? login_name : "unknown"; }

namespace {
int no_implementation(const char* text) {
  kwReportLocation.unit = ".\\fwError\\kwError";
  kwWarn("%s", text);
  kwFlushWarning();
  return 1;
}
}  // namespace

int kwPushCleanup(kw_cleanup_function function, void* argument) {
  if (hooks.push_cleanup) return hooks.push_cleanup(function, argument);
  return no_implementation("kwPushCleanup: no implementation installed.");
}

int kwPopCleanup(kw_cleanup_function function) {
  if (hooks.pop_cleanup) return hooks.pop_cleanup(function);
  return no_implementation("kwPopCleanup: no implementation installed.");
}

int kwPushErrSet(void** result_slot, int print) {
  if (hooks.push_error_set) return hooks.push_error_set(result_slot, print);
  return no_implementation("kwPushErrSet: no implementation installed.");
}

int kwPopErrSet(void** result_slot) {
  if (hooks.pop_error_set) return hooks.pop_error_set(result_slot);
  return no_implementation("kwPopErrSet: no implementation installed.");
}

int kwInterrupted() { return hooks.interrupted ? hooks.interrupted() : 0; }
void kwSetInterruptHook(kw_interrupted_hook hook) { hooks.interrupted = hook; }

namespace {
bool tracing = false;

// One frame as "symbol+offset" when the symbol is known.
bool frame_symbol(void* address, const char** name, int* offset) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_sname) return false;
  *name = info.dli_sname;
  *offset = static_cast<int>(static_cast<char*>(address) - static_cast<char*>(info.dli_saddr));
  return true;
}
}  // namespace

int kwStackTraceSave(void** frames, int skip, int limit) {
  if (!frames || limit <= 0) return 0;
  void* all[128];
  int n = ::backtrace(all, 128);
  int stored = 0;
  for (int i = skip + 1; i < n && stored < limit; ++i) frames[stored++] = all[i];
  return stored;
}

void kwStackTracePrint(FILE* file, void* const* frames, int count, int flags) {
  if (tracing || !file) return;
  tracing = true;
  for (int i = 0; i < count; ++i) {
    const char* name;
    int offset;
    unsigned long address = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(frames[i]));
    if (!frame_symbol(frames[i], &name, &offset))
      std::fprintf(file, "\t0x%7.7lx\n", address);
    else if (flags & 1)
      std::fprintf(file, "\t%.32s+%d()\n", name, offset);
    else
      std::fprintf(file, "\t%.32s\n", name);
  }
  tracing = false;
}

int kwStackTraceFile(FILE* file, int skip, int limit, int flags) {
  if (tracing) return 0;
  void* frames[128];
  int n = kwStackTraceSave(frames, skip + 1, limit < 128 ? limit : 128);
  kwStackTracePrint(file, frames, n, flags);
  return n;
}

void kwStackTrace() {
  if (tracing) return;
  void* frames[64];
  int n = kwStackTraceSave(frames, 1, 64);
  tracing = true;
  for (int i = 0; i < n; ++i) {
    const char* name;
    int offset;
    if (frame_symbol(frames[i], &name, &offset))
      kwPrint("%.32s+%d()\n", name, offset);
    else
      kwPrint("0x%7.7lx\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(frames[i])));
  }
  tracing = false;
}

void kwPrintStackTrace() {
  static bool printed = false;
  if (printed) return;
  printed = true;
  kwStackTrace();
}
