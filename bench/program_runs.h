// Runs of the kestrove program that the tables start, and what they read
// from its output.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// How a run of the program ended, and its word in a table.
enum class outcome { pending, ok, failed, crashed, unfinished };
const char* outcome_word(outcome o);
// A count, or "?" for one not known (negative).
std::string fmt_count(long n);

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

// The options both tables take.
struct table_options {
  int jobs = 0;
  int timeout_s = 600;
  int passes = 25;
  int clean = 2;
  std::string only;
  bool keep = false;
  std::string program;
};
// Reads the option at argv[*i] (stepping *i over its value) when it is one
// of the options both tables take; false otherwise, *i unchanged.
bool read_table_option(int argc, char** argv, int* i, table_options& o);

// A scratch folder of the table's own under the temporary folder, named
// from the prefix; empty (after the report) when it cannot be made.
std::filesystem::path make_scratch_folder(const char* prefix);
