// Runs a command line as a user's typed line runs: through the command
// step, with the command table built on first use.
#pragma once

#include <string>

// What the line printed (standard output, then standard error) without the
// echo of the line; the command's result through result.
std::string run_command_line(const char* line, int* result = nullptr);
