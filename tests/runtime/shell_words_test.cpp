#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/run_flags.h"
#include "runtime/shell_commands.h"
#include "support/capture.h"

namespace {

struct words_case {
  const char* line;
  std::vector<std::string> words;
};

// An operating-system command line reaches the program as the words a user
// would expect from a shell, with nothing the shell would act on.
TEST(CommandWords, QuotesGroupAndNothingIsExpanded) {
  const words_case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"grep  -c   x", {"grep", "-c", "x"}},
      {"printf \"%s\\n\" 'a  b'", {"printf", "%s\\n", "a  b"}},
      {"echo a\\\"b \\ c", {"echo", "a\"b", " c"}},
      {"echo \"x\\\"y\\\\z\\q\"", {"echo", "x\"y\\z\\q"}},
      {"echo 'it''s' \"\" ''", {"echo", "its", "", ""}},
      {"echo a;rm b | c > d $(e) `f` $HOME *", {"echo", "a;rm", "b", "|", "c", ">", "d", "$(e)", "`f`", "$HOME", "*"}},
      {"echo \"unclosed text", {"echo", "unclosed text"}},
  };
  for (const words_case& c : cases) EXPECT_EQ(split_command_words(c.line), c.words) << c.line;
}

TEST(CommandWords, StatusOfTheProgramOrWhyItDidNotStart) {
  int error = -1;
  EXPECT_EQ(run_script_command({"sh", "-c", "exit 3"}, true, &error), 3);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(run_script_command({"kv-no-such-program-anywhere"}, true, &error), -1);
  EXPECT_NE(error, 0);
  EXPECT_EQ(run_script_command({}, true, &error), -1);
  EXPECT_NE(error, 0);
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The routers' timing levels nest eight deep: a ninth opens nothing, and a
// close with none open leaves the depth at 0; the time of day is shown once,
// when the first level opens, and each close shows its durations.
TEST(TimingLevels, EightDeepAtMostAndNothingToCloseBelowTheFirst) {
  const bool saved = view_engr;
  view_engr = true;
  output_capture cap;
  int depth = -1;
  for (int i = 0; i < 9; ++i) depth = time_level(1, nullptr, nullptr);
  EXPECT_EQ(depth, 8);
  for (int i = 0; i < 8; ++i) depth = time_level(-1, nullptr, nullptr);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(time_level(-1, nullptr, nullptr), 0);
  int cpu = -1;
  EXPECT_EQ(time_level(0, &cpu, nullptr), 0);
  EXPECT_GE(cpu, 0);
  view_engr = saved;
  const std::string text = cap.err() + cap.out();
  EXPECT_EQ(occurrences(text, "Current time = "), 1u) << text;
  EXPECT_EQ(occurrences(text, "## Too many time levels"), 1u) << text;
  EXPECT_EQ(occurrences(text, "## No matching time level"), 1u) << text;
  EXPECT_EQ(occurrences(text, "Cpu Time = 0:00:00  Elapsed Time = 0:00:00"), 8u) << text;
}

// A replayed demo step waits for the rest of the demo interval; a wait of
// more than ten minutes is left out, one of more than thirty seconds is
// announced.  Without an interval nothing is measured.
TEST(DemoSynchronisation, LongWaitsAreAnnouncedOrLeftOut) {
  const bool saved = view_engr;
  const int saved_interval = demo_interval_ms;
  view_engr = true;
  struct synch_case {
    int interval_ms;
    const char* announced;
  };
  const synch_case cases[] = {
      {0, nullptr},
      {400000, "## Warning: ignoring demo synch of > 10 minutes"},
      {40000, "## Warning: synch of > 30 seconds, waiting..."},
      {1, nullptr},
  };
  for (const synch_case& c : cases) {
    demo_interval_ms = c.interval_ms;
    output_capture cap;
    demo_synch_wait();  // the first step after a change may only record its time
    demo_synch_wait();
    const std::string text = cap.err() + cap.out();
    if (c.announced) EXPECT_NE(text.find(c.announced), std::string::npos) << c.interval_ms << ": " << text;
    else EXPECT_EQ(text.find("## Warning"), std::string::npos) << c.interval_ms << ": " << text;
  }
  demo_interval_ms = saved_interval;
  view_engr = saved;
}

}  // namespace
