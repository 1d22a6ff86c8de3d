#include "gui/toolkit/command_template.h"

#include <cctype>
#include <cstdlib>

#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/variables.h"

namespace {

constexpr size_t kLongestName = 128;

bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '[' || c == ']';
}

// The value the forms and the code published under the name, else the one
// a command line set.
void append_variable(std::string& out, const std::string& name) {
  char* value = gui_get_variable_string(name.c_str(), 1);
  if (!value) value = gui_get_variable_string(name.c_str(), 0);
  if (!value) return;
  out += value;
  free_string(value);
}

}  // namespace

std::optional<std::string> nth_word(const char* value, int n) {
  if (!value || !*value) return std::nullopt;
  if (n <= 0) return std::string(value);
  const std::string v = value;
  size_t at = 0;
  for (int i = 1;; ++i) {
    at = v.find_first_not_of(' ', at);
    if (at == std::string::npos) return std::nullopt;
    const size_t end = v.find(' ', at);
    if (i == n) return v.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) return std::nullopt;
    at = end;
  }
}

std::optional<std::string> expand_command_template(const char* tmpl, const char* own_value) {
  if (!tmpl) return std::nullopt;
  const std::string t = tmpl;
  std::string out;
  out.reserve(t.size() + 1);
  bool escaped = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (escaped) {
      out += c;
      escaped = false;
      continue;
    }
    if (c == '\\') {
      escaped = true;
      continue;
    }
    if (c != '$') {
      out += c;
      continue;
    }
    if (i + 1 >= t.size()) break;  // a "$" at the very end substitutes nothing
    const char next = t[i + 1];
    if (next == '$') {
      if (own_value) out += own_value;
      ++i;
    } else if (next == '[') {
      const size_t close = t.find(']', i + 2);
      const std::string digits = t.substr(i + 2, close == std::string::npos ? std::string::npos : close - i - 2);
      if (auto word = nth_word(own_value, std::atoi(digits.c_str()))) out += *word;
      i = close == std::string::npos ? t.size() : close;
    } else if (next == '(') {
      const size_t close = t.find(')', i + 2);
      append_variable(out, t.substr(i + 2, close == std::string::npos ? std::string::npos : close - i - 2));
      i = close == std::string::npos ? t.size() : close;
    } else if (name_char(next)) {
      size_t end = i + 1;
      while (end < t.size() && name_char(t[end])) ++end;
      if (end - (i + 1) > kLongestName) {
        // The whole over-long name is passed over: a part of it would
        // name another variable or leave a stray word in the command.
        out_fprintf(stderr, "Command template substitution failed: variable name >= 128 characters\n");
      } else {
        append_variable(out, t.substr(i + 1, end - i - 1));
      }
      i = end - 1;
    } else {
      // A "$" that starts no mark stays plain text, as does what follows.
      out += c;
    }
  }
  return out;
}
