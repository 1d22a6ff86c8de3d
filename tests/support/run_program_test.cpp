// Running another program without a shell: its words reach it as they are,
// it reads and writes the files it is given in the folder it is given, and
// what ends it (its status, a signal, the time limit) is told apart.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RunProgram, WordsWithBlanksAndQuotesReachTheProgramAsTheyAre) {
  const temp_folder scratch("kv_run_");
  program_run run;
  // A shell string would split the first, end a quote at the second and
  // expand the third.
  run.argv = {"printf", "%s|", "a b", "it's \"so\"", "$HOME;*"};
  run.output = scratch / "out.txt";
  ASSERT_TRUE(run_program(run).succeeded());
  EXPECT_EQ(text_of(run.output), "a b|it's \"so\"|$HOME;*|");
}

TEST(RunProgram, ReadsItsInputAndWritesBothStreamsToTheOutputInItsFolder) {
  const temp_folder scratch("kv_run_");
  fs::create_directory(scratch / "work");
  program_run run;
  run.argv = {"cat"};
  run.input = scratch.write("in.txt", "line one\nline two\n");
  run.output = scratch / "cat.txt";
  ASSERT_TRUE(run_program(run).succeeded());
  EXPECT_EQ(text_of(run.output), "line one\nline two\n");

  // A relative name is looked for in the run's folder, and the complaint
  // on standard error is in the output.
  run.argv = {"cat", "in.txt", "missing.txt"};
  run.input.clear();
  run.folder = scratch.path();
  const program_result r = run_program(run);
  EXPECT_TRUE(r.started);
  EXPECT_NE(r.exit_status, 0);
  const std::string out = text_of(run.output);
  EXPECT_EQ(out.rfind("line one\nline two\n", 0), 0u) << out;
  EXPECT_NE(out.find("missing.txt"), std::string::npos) << out;
}

TEST(RunProgram, SettingsReplaceTheCallersOwnOfTheSameName) {
  const temp_folder scratch("kv_run_");
  program_run run;
  run.argv = {"env"};
  run.environment = {"HOME=" + scratch.str(), "KV_RUN_PROGRAM_TEST=x=y"};
  run.output = scratch / "env.txt";
  ASSERT_TRUE(run_program(run).succeeded());
  std::istringstream lines(text_of(run.output));
  int homes = 0, ours = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("HOME=", 0) == 0) {
      ++homes;
      EXPECT_EQ(line, "HOME=" + scratch.str());
    }
    if (line.rfind("KV_RUN_PROGRAM_TEST=", 0) == 0) {
      ++ours;
      EXPECT_EQ(line, "KV_RUN_PROGRAM_TEST=x=y");
    }
  }
  EXPECT_EQ(homes, 1);
  EXPECT_EQ(ours, 1);
}

TEST(RunProgram, TellsHowTheProgramEnded) {
  const struct {
    std::vector<std::string> argv;
    int time_limit;
    bool started, timed_out;
    int exit_status, signal;
  } cases[] = {
      {{"true"}, 0, true, false, 0, 0},
      {{"false"}, 0, true, false, 1, 0},
      {{"sleep", "30"}, 1, true, true, -1, 9},
      {{"kv-no-such-program"}, 0, false, false, -1, 0},
      {{"/no/such/folder/program"}, 0, false, false, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    program_run run;
    run.argv = c.argv;
    run.time_limit_seconds = c.time_limit;
    const auto began = std::chrono::steady_clock::now();
    const program_result r = run_program(run);
    EXPECT_EQ(r.started, c.started);
    EXPECT_EQ(r.timed_out, c.timed_out);
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_EQ(r.signal, c.signal);
    EXPECT_EQ(r.succeeded(), c.exit_status == 0 && c.started);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
  }
}

TEST(RunProgram, FindsProgramsOnThePathOnly) {
  EXPECT_FALSE(find_on_path("sh").empty());
  EXPECT_TRUE(find_on_path("kv-no-such-program").empty());
  EXPECT_TRUE(find_on_path("").empty());
}

}  // namespace
