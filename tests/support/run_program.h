// Runs another program from a test without a shell: the words of its
// command line go to it as they are (blanks, quotes and all), its standard
// input comes from a file, and what it prints lands in a file of the test's
// own scratch folder.  Nothing here depends on the router, so that the
// tests which judge the program from outside can use it too.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct program_run {
  // argv[0] is a path, or a bare name looked up on $PATH.
  std::vector<std::string> argv;
  // The working folder; empty keeps the caller's.
  std::filesystem::path folder;
  // Standard input; empty gives the program an empty one.
  std::filesystem::path input;
  // Standard output and standard error, merged; empty throws them away.
  std::filesystem::path output;
  // NAME=value settings over the caller's environment.
  std::vector<std::string> environment;
  // The program is stopped once it has run this long; 0 lets it run.
  int time_limit_seconds = 0;
};

struct program_result {
  bool started = false;
  bool timed_out = false;
  int exit_status = -1;  // when the program exited
  int signal = 0;        // when a signal ended it
  bool succeeded() const { return started && !timed_out && signal == 0 && exit_status == 0; }
};

program_result run_program(const program_run& run);

// The executable of that name on $PATH, or an empty path.
std::filesystem::path find_on_path(const std::string& name);
