// The controls of device-level placement: every switch, weight and limit
// the placement stages read, each with its type, the letters a user must
// type, its default and the values it accepts, set and listed by
// dlp_set, dlp_reset and dlp_print.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Enters every control at its default, once; the context does it when it
// is made.
void dlp_register_controls();

// The value of a control (an alias gives its primary's); names are looked
// up as a user types them.  A name that is no control gives 0 or "".
int32_t dlp_control_int(const char* name);
double dlp_control_real(const char* name);
std::string dlp_control_text(const char* name);

// A switch or whole-number control set directly, as a run sets and then
// restores the switches of its command.
void dlp_set_control_int(const char* name, int32_t value);
void dlp_set_control_real(const char* name, double value);
// The words of the rest of the command line, comments left out.
std::vector<std::string> dlp_read_args();

// The settings of a command's words: one "name value", or "(name value)"
// groups.  0 applied, 1 after the reported error, 2 when there are none.
int dlp_set_controls(const std::vector<std::string>& words);

// The command words dlp_set, dlp_reset, dlp_print (and their camelCase
// aliases) and move_attached_comp; each reads the rest of its line.
int dlp_set_word(const char* word);
int dlp_reset_word(const char* word);
int dlp_print_word(const char* word);
int dlp_move_attached_comp_word(const char* word);
