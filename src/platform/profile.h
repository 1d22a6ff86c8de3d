// The application profile: settings kept per user between runs, in an INI
// file under $XDG_CONFIG_HOME/kestrove/ (in place of a registry).
#pragma once

#include <string>
#include <utility>
#include <vector>

// Names the profile (its file is "<name>.ini").
void set_profile_name(const std::string& name);
std::string profile_path();
int profile_get_int(const char* section, const char* key, int default_value);
std::string profile_get_string(const char* section, const char* key, const char* default_value);
// Writes the value (the file is rewritten); false when it cannot be written.
bool profile_write_string(const char* section, const char* key, const char* value);
// The keys of a section with their values, in key order.
std::vector<std::pair<std::string, std::string>> profile_section_values(const char* section);
// Removes the key (the file is rewritten); false when it cannot be written.
bool profile_delete_key(const char* section, const char* key);
// Whether the text can be stored as a section name, a key or a value of
// the file: no line ends, and no "]" in a section name or "=" in a key.
bool profile_storable(const char* text, char forbidden);
