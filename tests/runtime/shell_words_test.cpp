#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/shell_commands.h"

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

}  // namespace
