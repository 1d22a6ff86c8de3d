// Session files: a base design and what a working session changed or made
// on top of it (history, placement, wiring, routes), read over the base
// design; and the session's history section, which the session writer
// writes back.
#pragma once

#include <cstdio>
#include <string>

// Reads a session whose "(" and "session" have been consumed: the base
// design through the design reader, then the session's sections.  passes:
// the number of passes of the load (1 here).  0, or non-zero after the
// report.
int read_session_file(int* passes);
// The path of the base design to use: the recorded one when it exists,
// else the recorded one moved along with the session.
std::string map_base_design_path(const char* recorded_session, const char* recorded_design, const char* opened_session,
                                 bool report);
// Runs the mapping's built-in cases; the number that failed (each printed).
int test_base_design_mapping();
// The entries of (history ...) after its keyword, up to its ")".
int read_history_section(const char* session_name);
// Writes (history ...) with the session's own entry now; 0 or 1.
int write_history_section(FILE* stream, const char* comment);
// The session file of the load, or "" when a design was loaded.
const char* session_file_name();
// Whether the placement was read from a session.
bool session_placement_read();
void reset_session_reader();
