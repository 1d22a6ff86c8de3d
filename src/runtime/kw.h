// The foundation library: start-up and exit, leveled message printers with
// installable hooks, assertions, the interpreter's stack services as seen
// from native code, and the plain allocation calls every library uses.
// Pools and arenas are in kw_memory.h, hash tables, permanent strings and
// the page map in kw_hash.h, the platform layer in kw_posix.h, and file
// names, the install tree and temporary files in kw_paths.h.
#pragma once

#include <csetjmp>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <string>

// ---- Memory (the runtime heap) -------------------------------------------

// Null when the heap has none, or for a size that is negative as a signed
// quantity.
void* kwMalloc(size_t size);
// Never null: a failed allocation climbs the low-memory escalation and, when
// memory stays exhausted, ends the run with status 1.
void* kwAlloc(size_t size);
// A null block is refused with a warning and gives null.
void* kwRealloc(void* block, size_t size);
// Returns null, so that "p = kwFree(p)" clears the pointer.
void* kwFree(void* block);
void kwMemFree(void* block);
// Null for null, else a kwAlloc copy.
char* kwStrdup(const char* s);

// ---- Where a report comes from --------------------------------------------

// Source unit, line and function recorded before a report.  The printers
// show them as "File %s, Line %d, Function %s " once: building the prefix
// resets the line to 0.
struct kw_report_location {
  const char* unit = nullptr;
  int line = 0;
  const char* function = nullptr;
};
extern kw_report_location kwReportLocation;
#define KW_AT(unit_text) (kwReportLocation = kw_report_location{unit_text, __LINE__, "noname"})

// The print-location switch (the prefix on every printer) and the
// print-debug switch (gates kwDebug).  Both off at start.
void kwSetPrintFile(bool on);
bool kwPrintFileOn();
void kwSetPrintDebug(bool on);
bool kwPrintDebugOn();

// ---- Hooks -----------------------------------------------------------------

// An error trap on the interpreter's stack: the result slot immediately
// followed by the jump buffer an error returns to.
struct kw_error_set {
  void* result;
  std::jmp_buf jump;
};

using kw_printer_hook = int (*)(const char* format, va_list args);
using kw_flush_hook = void (*)();
using kw_cleanup_function = void (*)(void* argument);
using kw_push_cleanup_hook = int (*)(kw_cleanup_function function, void* argument);
using kw_pop_cleanup_hook = int (*)(kw_cleanup_function function);
using kw_interrupted_hook = int (*)();
using kw_push_error_set_hook = int (*)(void** result_slot, int print);
using kw_pop_error_set_hook = int (*)(void** result_slot);

// One slot per operation; an empty slot lets the library act itself.
struct kw_hooks {
  kw_printer_hook print = nullptr;
  kw_printer_hook warn = nullptr;
  kw_printer_hook debug = nullptr;
  kw_printer_hook error_exit = nullptr;
  kw_printer_hook internal_error = nullptr;
  kw_printer_hook fatal = nullptr;
  kw_flush_hook flush_warning = nullptr;
  kw_push_cleanup_hook push_cleanup = nullptr;
  kw_pop_cleanup_hook pop_cleanup = nullptr;
  kw_interrupted_hook interrupted = nullptr;
  kw_push_error_set_hook push_error_set = nullptr;
  kw_pop_error_set_hook pop_error_set = nullptr;
};
// Replaces the whole table (an all-empty table removes every hook).
void kwInstallHooks(const kw_hooks& hooks);
const kw_hooks& kwInstalledHooks();

// ---- Printers ----------------------------------------------------------------

int kwPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The warning becomes the pending warning (a pending one is printed first);
// it shows at the next printer call, kwFlushWarning or the end of the run.
void kwWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints only while print-debug is on.
void kwDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints the pending warning as "*WARNING* " and its text, if there is one.
void kwFlushWarning();
// The pending text (the caller frees it) and no warning pending, or null.
char* kwTakeWarning();
void kwSetPendingWarning(const char* text);

// A fatal report inside a recovery scope (an engine operation) ends that
// operation instead of the program: the report is printed and this is thrown.
struct kw_engine_failure : std::exception {
  int status;
  std::string message;
  kw_engine_failure(int s, std::string m) : status(s), message(std::move(m)) {}
  const char* what() const noexcept override { return message.c_str(); }
};
// While one of these lives, kwFatal, kwErrorExit, kwInternalError and
// kwAssertFail throw kw_engine_failure (and memory exhaustion throws
// std::bad_alloc); outside any, they end the process.
class kw_recovery_scope {
 public:
  kw_recovery_scope();
  ~kw_recovery_scope();
  static bool active();
};
// "*ERROR* " on standard error, status 1.
[[noreturn]] void kwErrorExit(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "*INTERNAL ERROR* " on standard error with a stack trace, status 1.
[[noreturn]] void kwInternalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "*FATAL* " on standard error with a stack trace, then abort.
[[noreturn]] void kwFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void kwAssertFail(const char* file, int line);
// The same report; the expression is not shown.
[[noreturn]] void kwAssertFail(const char* expression, const char* unit, int line);

// ---- Exit list ---------------------------------------------------------------

// 0 when registered; 1 for a null function, a priority outside 0..99 or no
// memory.  Functions run at exit in ascending priority, equal priorities in
// the order of registration.
int kwAtExit(void (*function)(), int priority);
// Runs and empties the exit list (the runtime's exit handling calls it).
void kwExit2();

// ---- Start-up and arguments ----------------------------------------------------

// Once per run: the install utility, the foundation flags (-V, -W, -version
// end the run), the exit list, the install hierarchy, the system description
// and the login name.
void kwInit(int* argc, char** argv, const char* version, const char* sub_version);
void kwCheckFlags(int* argc, char** argv, const char* version, const char* sub_version);
// Options: a null-terminated table of names, a name ending in ":" takes a
// value.  Returns the matching entry's index (clearing the consumed
// arguments) or -1 when the arguments are exhausted (then compacted).
int kwGetOpt(int* argc, char** argv, const char* const* table, char** value, int* index);
void kwCompactArgs(int* argc, char** argv);
bool kwHasFlag(int argc, char** argv, const char* name);
void kwWarnUnrecognized(int argc, char** argv);
// The login name kept by kwInit ("unknown" when there is none).
const char* kwLoginName();

// ---- The interpreter's stack, from native code ------------------------------------

// Without an installed implementation the first four warn and return 1.
int kwPushCleanup(kw_cleanup_function function, void* argument);
int kwPopCleanup(kw_cleanup_function function);
int kwPushErrSet(void** result_slot, int print);
int kwPopErrSet(void** result_slot);
// Non-zero when the user asked to stop (0 without an installed hook).
int kwInterrupted();
// The name the polygon engine polls by.
inline int kwInterruptPending() { return kwInterrupted(); }
void kwSetInterruptHook(kw_interrupted_hook hook);

// ---- Stack traces --------------------------------------------------------------------

void kwStackTrace();
int kwStackTraceFile(FILE* file, int skip, int limit, int flags);
int kwStackTraceSave(void** frames, int skip, int limit);
void kwStackTracePrint(FILE* file, void* const* frames, int count, int flags);
// Prints the call stack, once per process.
void kwPrintStackTrace();

// ---- Older helpers kept for the polygon engine -----------------------------------------

// Nearest integer, halves away from zero, saturated to the 32-bit range.
int kwRound(double v);
bool kwIsDir(const char* path);
// True when a temporary file can be created and removed in the directory.
bool kwIsWritableDir(const char* path);
int kwChsize(int fd, long long size);
// The host's node name ("unknown" when it cannot be had); 0 or -1.
int kwUname(char* node_name, size_t size);
// Sleeps whole seconds; an interrupt ends it early and reaches the handler
// installed before.  Returns the seconds not slept.
int kwSleep(int seconds);
