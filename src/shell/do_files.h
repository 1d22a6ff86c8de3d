// Do files, the console and the end of the run.
#pragma once

#include <string>

#include "runtime/event_hooks.h"

// Runs a command file to its end or to its first failing command; 1 when
// it could not be opened, was refused or stopped on a failure, else 0.
int run_do_file(const char* name);
void abort_do_file(const char* path);
void set_repaint_mode(int value);
// While a do file runs, the repaint state to go back to afterwards becomes
// the value (nothing outside do files).
void replace_remembered_repaint(int value);
// The repaint state follows the control "no_repaint" again.
void reload_repaint_mode();
// Inside a do file, the repaint state from before the outermost do file
// comes back at once (the command "stop").
void restore_do_file_repaint();
int current_repaint_mode();
// "quit" ends the run at once; "quit -c" asks first.
int cmd_quit(bool ask_first);
// Ends the run as "quit" does, with the termination code given.
[[noreturn]] void quit_run(int code);
void unwind_do_files();
// Reads one console line and executes it.
void run_console_step();
// The prompt, then one line of standard input ("quit" at its end), of any
// length.
std::string read_console_command();

// Set when a command of a do file fails or the nesting limit is exceeded.
extern bool do_file_abort;
// The -demo switch.
extern bool demo_switch;
constexpr int kMaxDoFiles = 20;
