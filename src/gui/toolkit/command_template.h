// Command templates: the command line a form's button, field or list
// carries, with marks for GUI variables and for the acting widget's own
// value, turned into the line that runs.
#pragma once

#include <optional>
#include <string>

// Expands the template: "$$" is the own value, "$[n]" its n-th blank-
// separated word (the whole value for n <= 0), "$(name)" and "$name" a GUI
// variable; a backslash makes the next character literal.  None for a
// null template.
std::optional<std::string> expand_command_template(const char* tmpl, const char* own_value);
// The n-th word of the value, counted from 1; none when there are fewer.
std::optional<std::string> nth_word(const char* value, int n);
