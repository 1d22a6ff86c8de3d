#include "runtime/number_texts.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/units.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/run_flags.h"

void append_suffix_name(char* name, const char* suffix) {
  std::string s = std::string(name) + "_" + suffix;
  std::strcpy(name, s.c_str());
}

double truncate_decimals(double value, int n) {
  if (value == 0.0) return 0.0;
  double scale = std::pow(10.0, n);
  return std::trunc(value * scale) / scale;
}

char* format_real_trimmed(int value, char* buffer, int n) {
  double v = to_user_units(value);
  // Decimals that count: for a magnitude of one or less the zeros right
  // after the point do not.
  int decimals = n;
  double m = std::fabs(v);
  if (m > 0.0 && m <= 1.0) {
    while (m < 0.1 && decimals < 15) {
      m *= 10.0;
      ++decimals;
    }
  }
  double cut = truncate_decimals(v, decimals);
  char format[16];
  std::snprintf(format, sizeof format, "%%-.%df", decimals);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(buffer, 64, format, cut);
#pragma GCC diagnostic pop
  if (std::strchr(buffer, '.')) {
    size_t len = std::strlen(buffer);
    while (len > 0 && buffer[len - 1] == '0') buffer[--len] = '\0';
    if (len > 0 && buffer[len - 1] == '.') buffer[--len] = '\0';
  }
  return buffer;
}

double time_difference(long start_s, long start_ms, long end_s, long end_ms) {
  return static_cast<double>(end_s - start_s) + static_cast<double>(end_ms - start_ms) / 1000.0;
}

void unique_pass(void* array, int* count, size_t size, int (*compare)(const void*, const void*)) {
  if (*count < 2) return;
  char* a = static_cast<char*>(array);
  int kept = 1;
  for (int i = 1; i < *count; ++i) {
    char* last = a + static_cast<size_t>(kept - 1) * size;
    char* cur = a + static_cast<size_t>(i) * size;
    if (compare(last, cur) == 0) continue;
    if (kept != i) std::memmove(a + static_cast<size_t>(kept) * size, cur, size);
    ++kept;
  }
  *count = kept;
}

int set_file_permission(const char* path, int permission) {
  if (!path || !*path) return -1;
  std::string p = expand_file_name(path);
  mode_t mode = permission == 6 ? (S_IRUSR | S_IWUSR) : static_cast<mode_t>(permission);
  return ::chmod(p.c_str(), mode) == 0 ? 0 : 1;
}

int do_mkdir(const char* path) { return ::mkdir(path, 0777) == 0 ? 0 : 1; }

int put_environment_entry(const char* entry) {
  std::string e = entry ? entry : "";
  size_t eq = e.find('=');
  if (eq == std::string::npos) return ::unsetenv(e.c_str());
  return ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
}

int dynamic_library_notice() {
  out_printf("## Dynamic libraries not (yet?) supported on this platform\n");
  return 0;
}
