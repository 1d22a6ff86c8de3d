// Runs command lines in tests: as a user's typed line runs, through the
// command step with the command table built on first use; or through the
// command reader alone, the command word read first and the code under test
// reading the rest of the line.
#pragma once

#include <string>

// What the line printed (standard output, then standard error) without the
// echo of the line; the command's result through result.
std::string run_command_line(const char* line, int* result = nullptr);
// The command's result, and what it printed through out when given.
int run_line(const std::string& line, std::string* out = nullptr);

// The body's result (0 for an empty line).
int run_after_command_word(const char* line, int (*body)());
