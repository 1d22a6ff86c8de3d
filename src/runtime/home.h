// The user's home directory, found once and kept for the run.
#pragma once

#include <string>

// $HOME, else the password entry's directory, else ".".
std::string user_home_dir_value();
// "~/x" as "<home>/x".
std::string home_relative_path(const char* path);
