// The tokens of the form language as its readers take them: the forms and
// the menu definitions share one syntax and one way of reporting its
// errors.
#pragma once

#include <strings.h>

#include <optional>
#include <string>

namespace form_syntax {

struct token {
  std::string text;
  bool quoted = false;
  bool open() const { return !quoted && text == "("; }
  bool close() const { return !quoted && text == ")"; }
  bool is(const char* word) const { return !quoted && strcasecmp(text.c_str(), word) == 0; }
  bool exactly(const char* word) const { return !quoted && text == word; }
};

// False at the end of input.
bool next(token& t);
bool syntax_fail(const char* key, const std::string& a = {}, const char* b = nullptr);
// The ")" that closes an attribute list.
bool expect_close(const char* context);
// An attribute's one value and its ")".
bool read_value(std::string& out, const char* context);
bool read_int_value(int& out, const char* context);

enum attr_step { ATTR_KEY, ATTR_END, ATTR_ERROR };

// The keyword of the next attribute list, its "(" read; ATTR_END at the
// ")" that closes the widget, ATTR_ERROR after a reported error.
attr_step next_attribute(const char* context, token& key);

// A help clause's entries after "help", up to its ")"; a later
// entry replaces an earlier one.
bool read_help_spec(std::optional<std::string>* tag, std::optional<std::string>* file);

// What an inactive or hidden condition watches: the widget is active or
// shown while the variable holds the value, or without a value while the
// variable is not empty.
struct widget_condition {
  std::string variable;
  std::optional<std::string> value;
};
// A condition's entries after "inactive" or "hidden", up to its ")"; the
// watched variable and value into out when given.
bool read_widget_condition(widget_condition* out);

}  // namespace form_syntax
