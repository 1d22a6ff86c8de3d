// Expanding command templates: the own value, its words and GUI variables
// substituted, backslashes making characters literal.
#include "support/capture.h"
#include "gui/toolkit/command_template.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/variables.h"

namespace {

TEST(CommandTemplate, MarksAreSubstituted) {
  gui_set_variable("net", "GND", nullptr, 2);
  gui_set_variable("odd name", "X1", nullptr, 2);
  gui_set_variable("outfile", "my board.ses", nullptr, 2);
  gui_set_variable("outname", "my board", nullptr, 2);
  struct expand_case {
    const char* tmpl;
    const char* own;
    const char* expanded;
  };
  const expand_case cases[] = {
      {"set x $$", "12 34 56", "set x 12 34 56"},
      {"set x $[2]", "12 34 56", "set x 34"},
      {"set x $[0]", "12 34 56", "set x 12 34 56"},
      {"set x $[3]", "12 34", "set x "},
      {"select net $net", "", "select net GND"},
      {"select net $(net)", "", "select net GND"},
      {"select net $(odd name)", "", "select net X1"},
      {"select net \\$net", "", "select net $net"},
      {"a\\\\b", "", "a\\b"},
      {"write $outfile", "", "write \"my board.ses\""},
      {"write $outname", "", "write my board"},
      {"echo $nosuchvariable.", "", "echo ."},
      {"echo 5$", "", "echo 5"},
      {"echo 100$ %1", "", "echo 100$ %1"},
      {"", "x", ""},
  };
  for (const expand_case& c : cases) {
    auto out = expand_command_template(c.tmpl, c.own);
    ASSERT_TRUE(out.has_value()) << c.tmpl;
    EXPECT_EQ(*out, c.expanded) << c.tmpl;
  }
  EXPECT_FALSE(expand_command_template(nullptr, "x").has_value());
}

TEST(CommandTemplate, AnOverlongVariableNameSubstitutesNothing) {
  const std::string longest(128, 'v'), too_long(129, 'v');
  gui_set_variable(longest.c_str(), "L", nullptr, 2);
  gui_set_variable(too_long.c_str(), "T", nullptr, 2);
  capture_stderr();
  EXPECT_EQ(*expand_command_template(("a $" + longest + " b").c_str(), ""), "a L b");
  EXPECT_EQ(captured_stderr(), "");
  capture_stderr();
  EXPECT_EQ(*expand_command_template(("a $" + too_long + " b").c_str(), ""), "a  b");
  EXPECT_EQ(captured_stderr(),
            "Command template substitution failed: variable name >= 128 characters\n");
}

TEST(CommandTemplate, WordsAreRunsOfNonBlanks) {
  EXPECT_FALSE(nth_word(nullptr, 1).has_value());
  EXPECT_FALSE(nth_word("", 0).has_value());
  EXPECT_EQ(*nth_word("a\tb  c", 2), "c");
  EXPECT_EQ(*nth_word("a\tb  c", 1), "a\tb");
  EXPECT_FALSE(nth_word("a b", 3).has_value());
}

}  // namespace
