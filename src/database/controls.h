// Named integer controls through which subsystems read tuning switches, and
// the named string options of the design file's parser section.
#pragma once

// The control's value; -1 when no control of that name was set.
int get_ctrl_value(const char* name);
void set_ctrl_value(const char* name, int value);
// The value of a string option, or none.
const char* get_string_option(const char* name);
void set_string_option(const char* name, const char* value);
