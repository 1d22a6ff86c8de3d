#include "runtime/assertions.h"

#include <cstdio>

#include "runtime/output.h"
#include "runtime/run_flags.h"

bool trace_output_on = false;
int log_level = 1;
bool view_engr = false;

int assertion_count = 0;

namespace {
constexpr int kMaxPrinted = 10;
}  // namespace

void internal_assertion_report(const char* unit, int line, const char* text, bool expected_form) {
  if (assertion_count >= kMaxPrinted) return;
  ++assertion_count;
  out_fprintf(stderr, expected_form ? "%s (%d) : expected condition not true: %s\n"
                                    : "%s (%d) : unexpected condition: %s\n",
              unit ? unit : "", line, text ? text : "");
}

void report_unexpected_condition(const char* unit, int line, const char* text) {
  internal_assertion_report(unit, line, text, false);
}

void report_expected_not_true(const char* unit, int line, const char* text) {
  internal_assertion_report(unit, line, text, true);
}
