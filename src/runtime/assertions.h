// Internal alarms: printed with the source unit and line, at most ten in a run
// (one counter for all of them), and the code carries on.
#pragma once

void report_unexpected_condition(const char* unit, int line, const char* text);
void report_expected_not_true(const char* unit, int line, const char* text);
// How many alarms have been printed so far.
int internal_alarm_count();

#define KV_EXPECT(unit, cond) \
  do { if (!(cond)) report_expected_not_true(unit, __LINE__, #cond); } while (0)
