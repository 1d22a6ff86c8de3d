// The control flow and small utilities of the command language: if, qif,
// while, evaluate, setexpr, environment variables, sh, sleep, timer,
// memusage, assert and demo events; and the nested timing levels that long
// operations report their times with.
#pragma once

#include <string>
#include <vector>

// Enters the commands in the command table.
void register_shell_commands();
int shell_command_dispatch(const char* word);

// Current CPU seconds; a positive step opens a timing level, a negative one
// closes it and reports its durations.
int time_level(int step, int* cpu_seconds, double* cpu_seconds_real);
// The program start record (made once).
void start_run_clock();
// CPU time since the start record as "%d:%d:%d" (free_string).
char* elapsed_run_time();
// Reads a group and evaluates it as a number; 1 when missing or a string.
int evaluate_to_real(double* out);
// The words of an operating-system command line: split at blanks, with
// single quotes, double quotes and backslashes grouping and escaping as a
// POSIX shell reads them, and nothing expanded.
std::vector<std::string> split_command_words(const char* line);
// Starts words[0], found along the search path, with the words as its
// arguments, and waits for it when asked: its exit status (128 plus the
// signal that ended it), 0 when not waiting, or -1 with the system's error
// number in *error when it could not be started.
int run_script_command(const std::vector<std::string>& words, bool wait, int* error = nullptr);
// Runs an operating-system command line as its words; a command that cannot
// be started prints the system's reason.  Its exit status, or -1.
int run_shell_command(const char* line);
void demo_synch_wait();
extern int demo_interval_ms;
