// The application profile: settings kept per user between runs, in an INI
// file under $XDG_CONFIG_HOME/kestrove/ (in place of a registry).
#pragma once

#include <string>

// Names the profile (its file is "<name>.ini").
void set_profile_name(const std::string& name);
std::string profile_path();
int profile_get_int(const char* section, const char* key, int default_value);
std::string profile_get_string(const char* section, const char* key, const char* default_value);
// Writes the value (the file is rewritten); false when it cannot be written.
bool profile_write_string(const char* section, const char* key, const char* value);
