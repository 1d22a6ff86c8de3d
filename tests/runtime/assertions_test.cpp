// The internal alarm channel: each form's line on standard error, one counter
// for both forms, and silence after the tenth.
#include <gtest/gtest.h>

#include <string>

#include "runtime/assertions.h"
#include "support/capture.h"

namespace {

// The counter is the run's; each case starts it where it needs it and puts
// the run's figure back.
class AlarmChannel : public ::testing::Test {
 protected:
  // Printing stops after ten alarms in a run, so without a zeroed counter the expected output
  // would depend on which tests ran earlier.
  void SetUp() override { saved_ = assertion_count; assertion_count = 0; }
  void TearDown() override { assertion_count = saved_; }
  int saved_ = 0;
};

struct form_case {
  const char* name;
  void (*raise)(const char* unit, int line, const char* text);
  const char* expected;
};

// These two adapters fix the final flag, so the four ways to raise an alarm share one signature
// and fit the same table.
void expected_form(const char* u, int l, const char* t) { internal_assertion_report(u, l, t, true); }
void unexpected_form(const char* u, int l, const char* t) { internal_assertion_report(u, l, t, false); }

TEST_F(AlarmChannel, EachFormWritesItsLineOnStandardErrorOnly) {
  const form_case cases[] = {
      {"expected", expected_form, "net.cpp (42) : expected condition not true: canHaveNet()\n"},
      {"unexpected", unexpected_form, "net.cpp (42) : unexpected condition: canHaveNet()\n"},
      {"expected wrapper", report_expected_not_true, "net.cpp (42) : expected condition not true: canHaveNet()\n"},
      {"unexpected wrapper", report_unexpected_condition, "net.cpp (42) : unexpected condition: canHaveNet()\n"},
  };
  for (const form_case& c : cases) {
    const int before = assertion_count;
    // A new capture for each case keeps the text of earlier cases out of the exact comparison.
    output_capture cap;
    c.raise("net.cpp", 42, "canHaveNet()");
    EXPECT_EQ(cap.err(), c.expected) << c.name;
    EXPECT_EQ(cap.out(), "") << c.name << ": alarms are no log lines";
    EXPECT_EQ(assertion_count, before + 1) << c.name;
  }
}

TEST_F(AlarmChannel, BothFormsShareOneCounterAndTheEleventhIsNotPrinted) {
  output_capture cap;
  // The index doubles as the line number, and even ones use the expected form. Calls 0 to 9 print,
  // so the last line shown is the odd 9 in the unexpected form. Calls 10 and 11 print nothing, and
  // the counter stays at 10 instead of reaching 12.
  for (int i = 0; i < 12; ++i) internal_assertion_report("u.cpp", i, "x", i % 2 == 0);
  const std::string err = cap.err();
  EXPECT_NE(err.find("u.cpp (9) : unexpected condition: x\n"), std::string::npos);
  EXPECT_EQ(err.find("u.cpp (10)"), std::string::npos);
  EXPECT_EQ(err.find("u.cpp (11)"), std::string::npos);
  EXPECT_EQ(assertion_count, 10);
}

TEST_F(AlarmChannel, TheMacroReportsOnlyAFailedCondition) {
  output_capture cap;
  const int held = 3;
  KV_EXPECT("m.cpp", held == 3);
  KV_EXPECT("m.cpp", held == 4);
  const std::string err = cap.err();
  // The macro supplies its own line number, so the text is matched in two pieces around it.
  EXPECT_NE(err.find("m.cpp ("), std::string::npos);
  EXPECT_NE(err.find(") : expected condition not true: held == 4\n"), std::string::npos);
  EXPECT_EQ(err.find("held == 3"), std::string::npos);
  EXPECT_EQ(assertion_count, 1);
}

}  // namespace
