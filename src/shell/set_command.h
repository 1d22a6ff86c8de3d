// The "set" command: one setting of the program by its option word, or with
// no word the printout of every setting by category.
#pragma once

// set [option value ...]: 0, or 1 after the report.
int cmd_set();
// The option that a typed word selects (its full name), or none.
const char* set_option_name(const char* word);
// The value of the environment variable SLP: 0 when unset or "0".
int slp_env_value();
// Prints every setting as "set" lines, by category.
void print_set_options();
