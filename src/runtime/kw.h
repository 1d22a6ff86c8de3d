// The foundation library's services that the polygon engine and the rest of
// the verification library call: allocation, warnings and fatal reports,
// the interrupt hook, rounding and a few file-system helpers.
#pragma once

#include <cstddef>
#include <exception>
#include <string>

void* kwMalloc(size_t size);
// Never null: a failed allocation ends in the program's memory-failure path.
void* kwAlloc(size_t size);
void* kwRealloc(void* block, size_t size);
void kwFree(void* block);
void kwMemFree(void* block);
char* kwStrdup(const char* s);

// "*WARNING* " and the text on standard output (or the installed hook).
void kwWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void kwFlushWarning();
typedef void (*kw_warning_hook)(const char* text);
void kwSetWarningHook(kw_warning_hook hook);

// Source unit, line and function recorded before a report.
struct kw_report_location {
  const char* unit = nullptr;
  int line = 0;
  const char* function = nullptr;
};
extern kw_report_location kwReportLocation;

// A fatal report inside a recovery scope (an engine operation) ends that
// operation instead of the program: the report is printed and this is thrown.
struct kw_engine_failure : std::exception {
  int status;
  std::string message;
  kw_engine_failure(int s, std::string m) : status(s), message(std::move(m)) {}
  const char* what() const noexcept override { return message.c_str(); }
};
// While one of these lives, kwFatal, kwErrorExit and kwAssertFail throw
// kw_engine_failure; outside any, they end the process as the library's
// callers expect.
class kw_recovery_scope {
 public:
  kw_recovery_scope();
  ~kw_recovery_scope();
  static bool active();
};
[[noreturn]] void kwFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void kwErrorExit(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void kwAssertFail(const char* expression, const char* unit, int line);

// Non-zero when the installed interrupt hook reports that the user asked to stop.
typedef int (*kw_interrupt_hook)();
int kwInterruptPending();
void kwSetInterruptHook(kw_interrupt_hook hook);

// Nearest integer, halves away from zero, saturated to the 32-bit range.
int kwRound(double v);

bool kwIsDir(const char* path);
// True when a temporary file can be created and removed in the directory.
bool kwIsWritableDir(const char* path);
int kwChsize(int fd, long long size);
// The host's node name ("unknown" when it cannot be had); 0 or -1.
int kwUname(char* node_name, size_t size);
// Sleeps whole seconds; returns the seconds not slept.
int kwSleep(int seconds);
// Prints the call stack, once per process.
void kwPrintStackTrace();
