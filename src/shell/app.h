// The program's entry: the pre-scan of the command line, the profile and
// environment settings, and the run step that always ends in the exit
// routine with a termination code.
#pragma once

#include <string>
#include <vector>

int app_main(int argc, char** argv);

// Pre-scan results.
struct window_geometry {
  int kind = 0;  // 0 none, 1 position, 2 size, 3 both
  int left = 0, top = 0, right = 0, bottom = 0;
};
extern window_geometry geometry;
// Removes "-geom" and its value, notes -nog, -ic and -pcb; returns the args.
std::vector<std::string> prescan_arguments(std::vector<std::string> args);
// The value of an environment switch: "1", "Y", "YES", "T" or "TRUE".
bool env_flag(const char* name, bool default_value);
int env_int(const char* name, int default_value);
