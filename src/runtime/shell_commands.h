// The control flow and small utilities of the command language: if, qif,
// while, evaluate, setexpr, environment variables, sh, sleep, timer,
// memusage, assert and demo events; and the nested timing levels that long
// operations report their times with.
#pragma once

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
// Prepares and runs an operating-system command line through /bin/sh;
// returns its exit status, or -1 when it could not be started.
int run_shell_line(const char* line);
void demo_synch_wait();
extern int demo_interval_ms;
