// Starting the helper programs of the messaging link (the name server, the
// message server): an argument vector, never a shell string, and a session
// of their own so that they outlive the program that started them.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The installed program at the path relative to the installation root when
// it is there and executable, else the bare name (found on $PATH).
std::string installed_tool(const char* relative, const char* bare_name);
// Starts argv[0] (a path, or a bare name looked up on $PATH) with the
// arguments, detached; its pid, or -1.
pid_t start_detached(std::vector<std::string> argv);
