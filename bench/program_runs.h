// Runs of the kestrove program that the tables start, and what they read
// from its output.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// What a run of the program printed, read from its output.
struct run_figures {
  std::string unit;
  long connections = -1;
  long unrouted = -1;
  long vias = -1;
  double length = -1;  // in the design's master unit
  long first_conflicts = -1;
  long last_conflicts = -1;
};

// The number after "key" on a line, or -1.
double number_after(const std::string& line, const char* key);

// Typed commands (from_start) count from the first line; a do file's from
// its loading.
run_figures read_output(const std::filesystem::path& file, bool from_start = false);

// Starts the program in its folder with output to a file, standard input
// empty (or the input file) and a configuration folder of its own; its
// process id, or -1.
pid_t start_program(const std::filesystem::path& dir, const std::vector<std::string>& args,
                    const std::filesystem::path& output, const std::filesystem::path& input = "/dev/null");
