// Runs a line through the command reader as the command step does: the
// command word is read first, then the code under test reads the rest of the
// line from the reader.
#pragma once

// The body's result (0 for an empty line).
int run_after_command_word(const char* line, int (*body)());
