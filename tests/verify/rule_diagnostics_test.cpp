/*
 * Holds the rule diagnostics to their exact printed text and to the state they leave behind, then
 * checks the keyword codes, name patterns and number arguments that go with them. Printing is
 * caught by output_capture; severity, call depth and statement counter are globals of verify that
 * outlive a call, so the tests set them before relying on them. The pattern functions likewise
 * share one compiled pattern, which makes the order of compile, execute and substitute calls part
 * of what is tested.
 */
#include "verify/rule_diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/core/il.h"
#include "lang/core/reader.h"
#include "lang/verify_rules/rules_compiler.h"
#include "runtime/messages.h"
#include "support/capture.h"
#include "verify/name_patterns.h"

namespace {

// Takes the first form read, unevaluated: "1 + 2" reaches vcGetNumber as an expression, which has
// to bring it to 3.0.
ilValue read_rule_form(const char *text) { return ilCar(iliReadString(text, 0, IL_READ_LINE)); }

// The capture lives for one call, so the string returned holds that message alone.
std::string printed_by(int level, const char *a, const char *b = nullptr, const char *c = nullptr) {
  output_capture cap;
  verify::vcMessage(level, a, b, c);
  return cap.out();
}

TEST(RuleDiagnostics, LinesSeverityAndTheStatementEcho) {
  verify::vcHighestSeverity = 0;
  EXPECT_EQ(printed_by(1, "a note"), "info:   a note.\n");
  EXPECT_EQ(verify::vcHighestSeverity, 1);
  // The texts are joined as they stand, so spaces between them must come from the caller.
  EXPECT_EQ(printed_by(2, "Layer ", "m1", " is odd"), "warn:   Layer m1 is odd.\n");
  EXPECT_EQ(printed_by(1, nullptr), "info:   .\n");
  EXPECT_EQ(verify::vcHighestSeverity,
            2);  // an info after a warning leaves it a warning
  EXPECT_EQ(printed_by(3, nullptr, nullptr, nullptr), "error:  .\n");
  EXPECT_EQ(printed_by(2, "late"), "warn:   late.\n");
  EXPECT_EQ(verify::vcHighestSeverity,
            3);  // a warning after an error leaves it an error
  EXPECT_EQ(verify::vcCallDepth, -1);

  // The line is cut at 2000 characters before its full stop, whatever the
  // texts' lengths.
  const std::string long_text(1500, 'x');
  // The 8 characters of prefix and two texts of 1500 already pass 2000, so "tail" is lost. The
  // full stop and newline come after the cut, giving 2002.
  std::string line = printed_by(3, long_text.c_str(), long_text.c_str(), "tail");
  EXPECT_EQ(line.size(), 2000u + 2);
  EXPECT_EQ(line.substr(0, 8), "error:  ");
  EXPECT_EQ(line.substr(line.size() - 4), "xx.\n");

  // A statement with a diagnostic is echoed with its number; one without
  // is not, and each advances the counter.
  verify::vcStatementCounter = 7;
  // The messages printed above still count as this statement's diagnostics, so the first call
  // echoes number 7. That echo uses them up: the second call prints nothing, yet the counter goes
  // on to 9.
  output_capture cap;
  verify::vcEndStatement("drc(m1 (sep < 1))");
  verify::vcEndStatement("drc(m1 (width < 1))");
  EXPECT_EQ(cap.out(), "     7. drc(m1 (sep < 1))\n");
  EXPECT_EQ(verify::vcStatementCounter, 9);
  EXPECT_EQ(verify::vcCallDepth, 0);
}

TEST(RuleDiagnostics, CatalogueEntriesGiveTextAndLevel) {
  // The entry's class is the diagnostic's level, its text takes the
  // arguments; the printer adds the level's prefix and the full stop.
  define_message("tRuleNote", "note on $1 and $2", MSG_INFO, "", DEST_STDOUT, nullptr);
  struct row {
    const char *key, *a1, *a2;
    const char *line;
    int severity;  // the highest severity after it, from 0
  };
  // The printer adds its full stop whatever the text ends in, so vcMissingGates shows two. In the
  // same way a space ending an argument adds to the one in the entry, as after "vcParseRange --".
  const row rows[] = {
      {"tRuleNote", "m1", "m2", "info:   note on m1 and m2.\n", 1},
      {"vcLabelGiven", nullptr, nullptr, "warn:   A label has already been given for this rule.\n", 2},
      {"vcUpperLimitRequired", "width", nullptr, "error:  An upper limit is required for the drc function width.\n", 3},
      {"vcRequiresNumber", "vcParseRange -- ", "", "error:  vcParseRange --  requires number.\n", 3},
      {"vcMissingGates", nullptr, nullptr, "error:  The command drcAntenna() is missing gate layers..\n", 3},
  };
  for (const row &r : rows) {
    verify::vcHighestSeverity = 0;
    // Starting from 1 shows that the call itself sets the depth back to -1.
    verify::vcCallDepth = 1;
    output_capture cap;
    verify::vcMessageKey(r.key, r.a1, r.a2);
    EXPECT_EQ(cap.out(), r.line) << r.key;
    EXPECT_EQ(verify::vcHighestSeverity, r.severity) << r.key;
    EXPECT_EQ(verify::vcCallDepth, -1) << r.key;
  }
  // A key the catalogue lacks is still an error, and says which key.
  verify::vcHighestSeverity = 0;
  output_capture cap;
  verify::vcMessageKey("tRuleNoSuchKey");
  EXPECT_EQ(verify::vcHighestSeverity, 3);
  EXPECT_EQ(cap.out().substr(0, 8), "error:  ");
  EXPECT_NE(cap.out().find("tRuleNoSuchKey"), std::string::npos) << cap.out();
}

TEST(RuleDiagnostics, CheckKeywordCodes) {
  // The codes run without a gap from 'S' to '_' and from 'g' to 'l'; 'R' and 'm' probe just
  // outside them.
  const std::pair<int, const char *> rows[] = {
      {'S', "app"},    {'T', "area"},    {'U', "enc"},     {'V', "ignore"}, {'W', "keep"}, {'X', "angle"},
      {'Y', "length"}, {'Z', "lengtha"}, {'[', "lengthb"}, {'\\', "notch"}, {']', "ovlp"}, {'^', "sep"},
      {'_', "width"},  {'g', "fig"},     {'h', "figa"},    {'i', "figb"},   {'j', "edge"}, {'k', "edgea"},
      {'l', "edgeb"},  {'R', "???"},     {'m', "???"},     {0, "???"}};
  for (const auto &[code, name] : rows) {
    EXPECT_STREQ(verify::vcSpacingKeywordName(code), name) << code;
    if (std::string(name) != "???") EXPECT_EQ(verify::vcSpacingKeywordCode(name), code);
  }
  EXPECT_EQ(verify::vcSpacingKeywordCode("spacing"), 0);
}

TEST(RuleDiagnostics, WildcardPatterns) {
  struct row {
    const char *pattern;
    const char *name;
    bool match;
  };
  // A leading '?' makes the rest a regular expression, which may match anywhere in the name:
  // "?net" finds "subnet". Without it only '*' is special, and the whole name must agree, case
  // included.
  const row rows[] = {
      {"ab*", "abc", true},
      {"ab*", "ab", true},
      {"*c", "abc", true},
      {"*b*", "abc", true},
      {"ab*", "a", false},
      {"*c", "abd", false},
      {"*x*", "abc", false},
      {"*", "", true},
      {"**", "anything", true},
      {"VDD", "VDD", true},
      {"VDD", "vdd", false},
      {"VDD", "VDD1", false},
      {"?^net[0-9]+$", "net12", true},
      {"?^net[0-9]+$", "net", false},
      {"?net", "subnet", true},
      {"?\\<net\\>", "subnet", false},
      {"?[", "net", false},  // a pattern that does not compile matches nothing
  };
  for (const row &r : rows)
    EXPECT_EQ(verify::vcWildcardMatch(r.pattern, r.name), r.match) << r.pattern << " " << r.name;
}

TEST(NamePatterns, MatchesAndCompileErrors) {
  struct row {
    const char *pattern;
    const char *text;
    int match;
  };
  // '^' and '$' anchor only at the ends of a pattern, so "a$b" matches itself. A ']' first in a
  // class, or a '-' last, is an ordinary character. "[^a]" still needs a character to match, and
  // an empty text fails even for "x*".
  const row rows[] = {
      {"ab+c", "abbc", 1},
      {"ab+c", "ac", 0},
      {"ab*c", "abbc", 1},
      {"ab*c", "ac", 1},
      {"ab**c", "ac", 1},
      {"\\(a\\)\\1", "aa", 1},
      {"\\(a\\)\\1", "ab", 0},
      {"[]x]", "]", 1},
      {"[x-]", "-", 1},
      {"[a-c]+$", "zzabc", 1},
      {"[a-c]+$", "abcz", 0},
      {"x[^a]", "x", 0},
      {"x[^a]", "xb", 1},
      {"\\<net\\>", "a net b", 1},
      {"\\<net\\>", "subnet", 0},
      {"^ab", "cab", 0},
      {"a.c", "xabcx", 1},
      {"a$b", "a$b", 1},
      {"a^b", "a^b", 1},
      {"\\.", "a.b", 1},
      {"\\.", "ab", 0},
      {"a", "", 0},
      {"x*", "", 0},
  };
  for (const row &r : rows) {
    ASSERT_EQ(verify::re_compile(r.pattern), nullptr) << r.pattern;
    EXPECT_EQ(verify::re_exec(r.text), r.match) << r.pattern << " on " << r.text;
  }
  // A back reference needs a group that is already closed: "\\(a\\1\\)" refers to the one it
  // stands in, "\\2" to none. Nine groups are the most allowed, so the tenth opening is refused.
  const std::pair<const char *, std::string> errors[] = {
      {"*a", "Empty closure"},
      {"^*", "Illegal closure"},
      {"\\(a\\1\\)", "Cyclical reference"},
      {"\\2", "Undetermined reference"},
      {"[ab", "Missing ]"},
      {"\\(\\)", "Null pattern inside \\(\\)"},
      {"a\\)", "Unmatched \\)"},
      {"\\(a", "Unmatched \\("},
      {"\\<\\>", "Null pattern inside \\<\\>"},
      {"\\(1\\)\\(2\\)\\(3\\)\\(4\\)\\(5\\)\\(6\\)\\(7\\)\\(8\\)\\(9\\)\\("
       "10\\)",
       "Too many \\(\\) pairs"},
  };
  for (const auto &[pattern, message] : errors) {
    const char *said = verify::re_compile(pattern);
    ASSERT_NE(said, nullptr) << pattern;
    EXPECT_EQ(said, message) << pattern;
    // A failed compilation leaves no pattern to reuse.
    EXPECT_STREQ(verify::re_compile(""), "No previous regular expression");
  }
  // An empty pattern reuses the last one.
  ASSERT_EQ(verify::re_compile("b+"), nullptr);
  // A null pattern counts as empty too. The failures above left nothing to reuse, hence the fresh
  // "b+" first.
  ASSERT_EQ(verify::re_compile(nullptr), nullptr);
  EXPECT_EQ(verify::re_exec("abbc"), 1);
}

TEST(NamePatterns, SubstitutionAndWordCharacters) {
  char buffer[64];
  ASSERT_EQ(verify::re_compile("\\([a-z]+\\)_\\([0-9]+\\)"), nullptr);
  ASSERT_EQ(verify::re_exec("net_12 rest"), 1);
  // Here \1 is "net", \2 is "12" and & is the whole match "net_12", without " rest"; \& gives a
  // plain ampersand.
  ASSERT_EQ(verify::re_substitute("\\2-\\1 [&] \\&", buffer), 1);
  EXPECT_STREQ(buffer, "12-net [net_12] &");
  EXPECT_EQ(verify::re_exec("none"), 0);
  // After a failed match there is nothing to substitute, and the call returns 0.
  EXPECT_EQ(verify::re_substitute("&", buffer), 0);
  // With '$' a word character, "a$b" is one word.
  ASSERT_EQ(verify::re_compile("\\<b"), nullptr);
  EXPECT_EQ(verify::re_exec("a$b"), 1);
  verify::re_wordchars("$");
  EXPECT_EQ(verify::re_exec("a$b"), 0);
  // Null brings back the default set, which later matches would otherwise go without. Neither
  // change needs the pattern compiled again.
  verify::re_wordchars(nullptr);
  EXPECT_EQ(verify::re_exec("a$b"), 1);
}

TEST(RuleDiagnostics, NumbersOfRuleArguments) {
  // The interpreter has to be up before any form is read.
  ilInitLisp();
  double v = -1;
  output_capture cap;
  EXPECT_TRUE(verify_rules::vcGetNumber(read_rule_form("1 + 2"), "geomSize()", v, nullptr));
  EXPECT_EQ(v, 3.0);
  EXPECT_TRUE(verify_rules::vcGetNumber(read_rule_form("0.25"), "geomSize()", v, nullptr));
  EXPECT_EQ(v, 0.25);
  verify::vcHighestSeverity = 0;
  EXPECT_FALSE(verify_rules::vcGetNumber(read_rule_form("\"two\""), "geomSize()", v, nullptr));
  // A refused argument leaves v at its earlier value.
  EXPECT_EQ(v, 0.25);
  EXPECT_EQ(verify::vcHighestSeverity, 3);
  EXPECT_FALSE(verify_rules::vcGetNumber(read_rule_form("\"two\""), "drcAntenna()", v, " for factor arguments"));
  std::string said = cap.out();
  EXPECT_NE(said.find("error:  geomSize() requires number.\n"), std::string::npos) << said;
  EXPECT_NE(said.find("error:  drcAntenna() requires number for factor arguments.\n"), std::string::npos) << said;
}

}  // namespace
