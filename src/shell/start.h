// Start-up of the program: switches, runtime, commands, journal, design,
// start-up list and the main loop.
#pragma once

#include <string>
#include <vector>

#include "database/session/switches.h"
#include "runtime/product.h"

// Runs the program with its arguments (ZOR_OPTIONS already merged); ends the
// run by throwing the termination exception.
int zor_start(std::vector<std::string> args);
bool check_startup_files(bool report);
void load_initial_design();
void select_main_loop();
void finish_startup();

// The termination code of a run whose start-up do files or command strings
// stopped on a failing command, when the run then ends normally (-quit, the
// end of the input, "quit"): a batch job must be able to tell.  Code 5 is the
// design's syntax error.
constexpr int kStartupListFailed = 10;
// Set when a start-up do file or command string failed.
extern bool startup_list_failed;
// Set by the command "stop": -quit does not quit after the start-up list.
extern bool stop_command_ran;
// Whether the extension-language link may start (-nodrevo clears it).
extern bool drevo_link_enabled;
