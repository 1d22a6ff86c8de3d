#include "runtime/kw.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/output.h"

kw_report_location kwReportLocation;

namespace {
kw_warning_hook warning_hook = nullptr;
kw_interrupt_hook interrupt_hook = nullptr;
int recovery_depth = 0;

std::string vformat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string s(n > 0 ? n : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, format, args);
  return s;
}

[[noreturn]] void end_with(int status, const char* prefix, const std::string& text, bool to_stderr) {
  out_fprintf(to_stderr ? stderr : stdout, "%s%s", prefix, text.c_str());
  std::fflush(to_stderr ? stderr : stdout);
  if (recovery_depth > 0) throw kw_engine_failure(status, text);
  std::exit(status);
}
}  // namespace

void* kwMalloc(size_t size) { return std::malloc(size ? size : 1); }

void* kwAlloc(size_t size) {
  void* p = kwMalloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}

void* kwRealloc(void* block, size_t size) {
  void* p = std::realloc(block, size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void kwFree(void* block) { std::free(block); }
void kwMemFree(void* block) { std::free(block); }

char* kwStrdup(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* d = static_cast<char*>(kwAlloc(n));
  std::memcpy(d, s, n);
  return d;
}

void kwSetWarningHook(kw_warning_hook hook) { warning_hook = hook; }

void kwWarn(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  if (warning_hook) {
    warning_hook(text.c_str());
    return;
  }
  out_fprintf(stdout, "*WARNING* %s", text.c_str());
  std::fflush(stdout);
}

// Warnings are printed as they are made, so nothing is ever pending.
void kwFlushWarning() { std::fflush(stdout); }

kw_recovery_scope::kw_recovery_scope() { ++recovery_depth; }
kw_recovery_scope::~kw_recovery_scope() { --recovery_depth; }
bool kw_recovery_scope::active() { return recovery_depth > 0; }

void kwFatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  end_with(1, "*FATAL* ", text, false);
}

void kwErrorExit(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  end_with(1, "*ERROR* ", text, true);
}

void kwAssertFail(const char* expression, const char* unit, int line) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "FAILED ASSERTION at \"%s\" line %d (%s)\n", unit, line, expression);
  end_with(1, "*FATAL* ", buf, false);
}

int kwInterruptPending() { return interrupt_hook ? interrupt_hook() : 0; }
void kwSetInterruptHook(kw_interrupt_hook hook) { interrupt_hook = hook; }

int kwRound(double v) {
  double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(r);
}

bool kwIsDir(const char* path) {
  struct stat st;
  return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool kwIsWritableDir(const char* path) {
  if (!kwIsDir(path)) return false;
  std::string t = std::string(path) + "/.kvtestXXXXXX";
  int fd = ::mkstemp(t.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(t.c_str());
  return true;
}

int kwChsize(int fd, long long size) { return ::ftruncate(fd, static_cast<off_t>(size)); }

int kwUname(char* node_name, size_t size) {
  struct utsname u;
  if (::uname(&u) != 0) {
    std::snprintf(node_name, size, "unknown");
    return -1;
  }
  std::snprintf(node_name, size, "%s", u.nodename);
  return 0;
}

int kwSleep(int seconds) {
  while (seconds > 0) {
    if (::sleep(1) != 0) break;
    --seconds;
  }
  return seconds;
}

void kwPrintStackTrace() {
  static bool printed = false;
  if (printed) return;
  printed = true;
  void* frames[32];
  int n = ::backtrace(frames, 32);
  for (int i = 1; i < n; ++i)
    out_printf("0x%7.7lx\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(frames[i])));
}
