#include "runtime/assertions.h"

#include <cstdio>

#include "runtime/output.h"
#include "runtime/run_flags.h"

bool trace_output_on = false;
int log_level = 1;
bool view_engr = false;

namespace {
int alarm_count = 0;
constexpr int kMaxAlarms = 10;

void alarm(const char* format, const char* unit, int line, const char* text) {
  if (alarm_count >= kMaxAlarms) return;
  ++alarm_count;
  out_fprintf(stderr, format, unit, line, text);
}
}  // namespace

void report_unexpected_condition(const char* unit, int line, const char* text) {
  alarm("%s (%d) : unexpected condition: %s\n", unit, line, text);
}

void report_expected_not_true(const char* unit, int line, const char* text) {
  alarm("%s (%d) : expected condition not true: %s\n", unit, line, text);
}

int internal_alarm_count() { return alarm_count; }
