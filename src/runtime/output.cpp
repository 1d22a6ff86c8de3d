#include "runtime/output.h"

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "runtime/units.h"
#include "runtime/messages.h"
#include "runtime/output_hooks.h"
#include "runtime/pool.h"
#include "runtime/strings.h"
#include "runtime/shell_state.h"

namespace {

constexpr int kFormatBuffer = 4000;
constexpr int kValueBuffers = 10;
constexpr int kValueBytes = 37;

char value_buffers[kValueBuffers][kValueBytes];
int next_value_buffer = 0;

char* take_value_buffer() {
  char* b = value_buffers[next_value_buffer];
  next_value_buffer = (next_value_buffer + 1) % kValueBuffers;
  return b;
}

const char* format_value(const char* format, ...) KV_PRINTF(1, 2);
const char* format_value(const char* format, ...) {
  char* b = take_value_buffer();
  va_list args;
  va_start(args, format);
  std::vsnprintf(b, kValueBytes, format, args);
  va_end(args);
  return b;
}

char* shared_center = nullptr;
int shared_center_size = 0;

}  // namespace

int out_vfprintf(FILE* stream, const char* format, va_list args) {
  char fixed[kFormatBuffer];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(fixed, sizeof fixed, format, copy);
  va_end(copy);
  if (n < 0) return -1;
  // Longer output is formatted again in full rather than cut.
  std::string longer;
  const char* text = fixed;
  if (n >= kFormatBuffer) {
    longer.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(longer.data(), longer.size(), format, args);
    text = longer.c_str();
  }
  if (console::output_window_exists() && graphics_level != 0 && (stream == stdout || stream == stderr)) {
    std::string windowed;
    windowed.reserve(static_cast<size_t>(n) + 16);
    for (const char* c = text; *c; ++c) {
      if (*c == '\n') windowed += '\r';
      windowed += *c;
    }
    console::output_window_append(windowed.c_str());
    // The console stream keeps the text too: it is the run's log, which
    // outlasts the window.
  }
  // The two console streams often end in one place (a terminal, or a file
  // with both redirected): what waits in the other one goes out first, so
  // that the lines keep the order in which they were written.
  if (stream == stderr) std::fflush(stdout);
  else if (stream == stdout) std::fflush(stderr);
  if (std::fwrite(text, 1, static_cast<size_t>(n), stream) != static_cast<size_t>(n)) return -1;
  return n;
}

int out_fprintf(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = out_vfprintf(stream, format, args);
  va_end(args);
  return n;
}

int out_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = out_vfprintf(stdout, format, args);
  va_end(args);
  return n;
}

const char* fdbl(const char* format, double value) {
  char* b = take_value_buffer();
  size_t len = std::strlen(format);
  if (format[0] != '%') out_fprintf(stderr, "Internal error: fdbl expects %% as first character\n");
  if (len == 0 || (format[len - 1] != 'f' && format[len - 1] != 'g'))
    out_fprintf(stderr, "Internal error: fdbl expects f or g as last character\n");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::snprintf(b, kValueBytes, format, value);
#pragma GCC diagnostic pop
  if (n >= kValueBytes) out_fprintf(stderr, "Internal error: formatted number too big\n");
  return b;
}

const char* format_int(int value) { return format_value("%d", value); }
const char* format_long(long long value) { return format_value("%lld", value); }
const char* format_real2(double value) { return format_value("%1.2f", value); }
const char* format_real4(double value) { return format_value("%1.4f", value); }
const char* format_two_digits(int value) { return format_value("%02d", value); }

const char* format_dbu(int length) {
  char* b = take_value_buffer();
  format_user_units(length, b, 12);
  return b;
}

const char* format_address(const void* p) {
  return format_value("0x%08" PRIxPTR, reinterpret_cast<uintptr_t>(p));
}

const char* shield_kind_name(int kind) {
  switch (kind) {
    case 0: return "NoShield";
    case 1: return "InnerWire";
    case 2: return "ShieldLoop";
    case 3: return "StubWire";
    default: return format_value("unknown shield %d", kind);
  }
}

void center_text(char* buffer, const char* text, int n) {
  int len = static_cast<int>(std::strlen(text));
  int p = (n - len) / 2;
  if (p <= 0) {
    std::strcpy(buffer, text);
    return;
  }
  std::memset(buffer, ' ', static_cast<size_t>(p));
  std::strcpy(buffer + p, text);
  int end = p + len;
  while (end < n) buffer[end++] = ' ';
  buffer[end] = '\0';
}

const char* center_text_shared(const char* text, int n) {
  int len = static_cast<int>(std::strlen(text));
  // A text wider than the field is shown whole.
  int need = (n > len ? n : len) + 1;
  if (need > shared_center_size) {
    shared_center = static_cast<char*>(zor_realloc(shared_center, static_cast<size_t>(need)));
    shared_center_size = need;
  }
  int left = (n - len) >> 1;
  int right = n - len - left;
  if (left < 0) left = 0;
  if (right < 0) right = 0;
  std::snprintf(shared_center, static_cast<size_t>(shared_center_size), "%*s%s%*s", left, "", text,
                right, "");
  return shared_center;
}

int round_to_int(double x, int* out) {
  double r = x >= 0 ? x + 0.5 : x - 0.5;
  if (r > 2147483647.0) {
    *out = 2147483647;
    return 1;
  }
  if (r < -2147483647.0) {
    *out = -2147483647;
    return 1;
  }
  *out = static_cast<int>(r);
  return 0;
}

char* current_time_text(bool emit) {
  std::time_t now = std::time(nullptr);
  char buf[64];
  struct tm tm_now;
  localtime_r(&now, &tm_now);
  std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y\n", &tm_now);
  char* text = dup_string(buf);
  if (emit) emit_message("showCurrTime", text);
  return text;
}

int msgPrint(const char* text) {
  out_fprintf(stderr, "%s", text);
  return 0;
}
int msgComment(const char* text) {
  out_fprintf(stderr, "# %s", text);
  return 0;
}
int msgWarning(const char* text) {
  out_fprintf(stderr, "# Warning: %s", text);
  return 0;
}
void msgError(const char* text) { out_fprintf(stderr, "# Error: %s", text); }
int msgFatal(const char* text) {
  out_fprintf(stderr, "# Fatal: %s", text);
  return 0;
}
