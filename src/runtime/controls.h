// Named integer controls through which subsystems read tuning switches, and
// the named string options of the design file's parser section.
#pragma once

// A named control or string option: 48-byte records of the "ctrl_typ" pool,
// which other subsystems also take for records of their own layout.
struct ctrl_typ {
  ctrl_typ* next;
  const char* name;
  int value;
  const char* text;
};
static_assert(sizeof(ctrl_typ) <= 48, "ctrl_typ records are 48 bytes");

// A zeroed record from the pool.
ctrl_typ* new_ctrl();
// Gives a chain of records (linked through their first word) back.
void free_ctrl(ctrl_typ* first);

// The control's value; -1 when no control of that name was set.
int get_ctrl_value(const char* name);
void set_ctrl_value(const char* name, int value);
// The controls in name order, and the removal of one (its name is then
// unset again).
const ctrl_typ* first_ctrl();
void remove_ctrl(const char* name);
// The value of a string option, or none.
const char* get_string_option(const char* name);
void set_string_option(const char* name, const char* value);
