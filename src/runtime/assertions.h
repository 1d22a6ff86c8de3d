// Internal alarms: printed with the source unit and line, at most ten in a run
// (one counter for all of them), and the code carries on.
#pragma once

// How many alarms the run has printed; after ten it prints no more.
extern int assertion_count;

// The one alarm channel: "<unit> (<line>) : expected condition not true:
// <text>" when the expected form is asked, else "... : unexpected
// condition: <text>", on standard error while fewer than ten were raised.
void internal_assertion_report(const char* unit, int line, const char* text, bool expected_form);
void report_unexpected_condition(const char* unit, int line, const char* text);
void report_expected_not_true(const char* unit, int line, const char* text);

#define KV_EXPECT(unit, cond) \
  do { if (!(cond)) report_expected_not_true(unit, __LINE__, #cond); } while (0)
