#include "gui/toolkit/form_syntax.h"

#include <cstdlib>

#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace form_syntax {

bool next(token& t) {
  int code = 0;
  if (read_token_text(&code, t.text, 0) != 0) {
    t.text.clear();
    t.quoted = false;
    return false;
  }
  t.quoted = t.text.size() >= 2 && t.text.front() == '"' && t.text.back() == '"';
  if (t.quoted) t.text = t.text.substr(1, t.text.size() - 2);
  return true;
}

bool syntax_fail(const char* key, const std::string& a, const char* b) {
  show_token_error_context(true);
  emit_message(key, a.c_str(), b);
  return false;
}

bool expect_close(const char* context) {
  token t;
  if (next(t) && t.close()) return true;
  report_expected_parens(t.text.c_str(), context);
  return false;
}

bool read_value(std::string& out, const char* context) {
  token t;
  if (!next(t)) {
    report_unexpected_eof(context);
    return false;
  }
  if (t.close()) {
    report_failed_to_get_token("value", context);
    return false;
  }
  out = t.text;
  return expect_close(context);
}

bool read_int_value(int& out, const char* context) {
  std::string text;
  if (!read_value(text, context)) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end) {
    emit_message("tokenNotInt", text.c_str(), context);
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

attr_step next_attribute(const char* context, token& key) {
  token t;
  if (!next(t)) return report_unexpected_eof(context), ATTR_ERROR;
  if (t.close()) return ATTR_END;
  if (!t.open()) return report_expected_parens(t.text.c_str(), context), ATTR_ERROR;
  if (!next(key)) return report_unexpected_eof(context), ATTR_ERROR;
  return ATTR_KEY;
}

bool read_help_spec(std::optional<std::string>* tag, std::optional<std::string>* file) {
  for (token key;;) {
    const attr_step step = next_attribute("help", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) return true;
    std::string value;
    if (key.is("tag")) {
      if (!read_value(value, "help")) return false;
      if (tag) *tag = value;
    } else if (key.is("file")) {
      if (!read_value(value, "help")) return false;
      if (file) *file = value;
    } else {
      report_unrecognized_token(key.text.c_str(), "form");
      return false;
    }
  }
}

bool read_widget_condition(widget_condition* out) {
  for (token key;;) {
    const attr_step step = next_attribute("inactive", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) return true;
    if (key.is("watch")) {
      token v;
      if (!next(v) || v.open() || v.close()) return report_failed_to_get_token("variable", "watch"), false;
      if (out) out->variable = v.text, out->value.reset();
      for (;;) {
        token u;
        if (!next(u)) return report_unexpected_eof("watch"), false;
        if (u.close()) break;
        if (!u.open()) return report_expected_parens(u.text.c_str(), "watch"), false;
        token word;
        next(word);
        if (!word.is("value")) {
          show_token_error_context(true);
          emit_message("failedToGetToken", "value", word.text.c_str(), "watch");
          emit_message("unrecognizedToken", word.text.c_str(), "watch");
          return false;
        }
        std::string value;
        if (!read_value(value, "watch")) return false;
        // The last value list counts.
        if (out) out->value = value;
      }
    } else if (key.is("init")) {
      std::string ignored;
      if (!read_value(ignored, "inactive")) return false;
    } else {
      return report_unrecognized_token(key.text.c_str(), "watch"), false;
    }
  }
}

}  // namespace form_syntax
