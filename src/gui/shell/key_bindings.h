// Key bindings: a key with an optional modifier runs a command line.  They
// come from the built-in layout, the user's keys file and the defkey
// command, and are written back in defkey syntax.
#pragma once

#include <string>

// A single character other than blank, "(", ")" and ";", or one of the
// named keys (case ignored).
bool is_valid_key_name(const char* name);
// The 21-character key string: the name in 15 columns, a blank, the
// modifier word right-justified in 5.
std::string key_string(const char* name, const char* modifier);
// Writes every binding in key-string order as defkey lines after a header;
// the path defaults to "$/defkey.std".  0 on success or when the user
// declined to overwrite, 1 on a write error.
int write_defkey_file(const char* path);
// The bindings of a start without layout switches.
void install_builtin_key_bindings();
