/*
 * Turns wildcard patterns into anchored POSIX extended regular expressions and runs them over
 * names that the caller's callbacks enumerate. match_wildcard_names converts the pattern once,
 * then compiles, runs and frees one program per pass, using the same regexp_ functions that are
 * open to other callers. The wildcard character is shared state read whenever a pattern is
 * converted or tested, so a change affects later calls but not programs already compiled.
 * Expression errors are printed on standard error and come back as a null program or a 0 result.
 */
#include "runtime/wildcard.h"

#include <regex.h>

#include <cctype>
#include <cstring>
#include <string>

#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/strings.h"

struct regexp_program {
  regex_t compiled;
};

namespace {
char the_wildcard = '*';
constexpr size_t kMaxProgram = 32767;
constexpr int kMaxGroups = 9;

const char* compile_error_text(int code) {
  switch (code) {
    case REG_EPAREN: return "unmatched ()";
    case REG_EBRACK: return "unmatched []";
    case REG_ERANGE: return "invalid [] range";
    case REG_EESCAPE: return "trailing \\";
    case REG_BADRPT: return "?+* follows nothing";
    case REG_ESPACE: return "out of space";
    default: return "internal urp";
  }
}
}  // namespace

void regexp_error(const char* message) { out_fprintf(stderr, "regexp(3): %s\n", message); }

regexp_program* regexp_compile(const char* expression) {
  if (!expression) {
    regexp_error("NULL argument");
    return nullptr;
  }
  if (std::strlen(expression) >= kMaxProgram) {
    regexp_error("regexp too big");
    return nullptr;
  }
  // The classic dialect: a newline separates alternatives and braces are
  // ordinary characters.
  std::string ere;
  int groups = 0;
  bool in_set = false;
  for (const char* p = expression; *p; ++p) {
    char c = *p;
    if (in_set) {
      ere += c;
      // A ']' directly after '[' or '[^' is a member of the set, not its end: in "[]a]" the first
      // one stays inside and the second one closes. Being in a set means a '[' came before, so
      // p[-1] exists; p[-2] needs the check.
      if (c == ']' && !(p[-1] == '[' || (p[-1] == '^' && p - 2 >= expression && p[-2] == '['))) in_set = false;
      continue;
    }
    // The pair is copied whole, so an escaped '(' is not counted as a group and an escaped newline
    // does not become '|'.
    if (c == '\\') {
      if (!p[1]) {
        regexp_error("trailing \\");
        return nullptr;
      }
      ere += c;
      ere += *++p;
      continue;
    }
    if (c == '[') in_set = true;
    if (c == '(' && ++groups > kMaxGroups) {
      regexp_error("too many ()");
      return nullptr;
    }
    if (c == '\n') ere += '|';
    else if (c == '{' || c == '}') (ere += '\\') += c;
    else ere += c;
  }
  auto* program = new regexp_program;
  // REG_NOSUB suits regexp_execute, which asks only whether there is a match. After a failure
  // there is no compiled expression to give to regfree, so only the holder is deleted.
  int rc = regcomp(&program->compiled, ere.c_str(), REG_EXTENDED | REG_NOSUB);
  if (rc != 0) {
    regexp_error(compile_error_text(rc));
    delete program;
    return nullptr;
  }
  return program;
}

int regexp_execute(regexp_program* program, const char* text) {
  if (!program || !text) {
    regexp_error("NULL parameter");
    return 0;
  }
  // Whatever regexec returns other than 0 counts as no match, including running out of memory.
  return regexec(&program->compiled, text, 0, nullptr, 0) == 0 ? 1 : 0;
}

void regexp_free(regexp_program* program) {
  if (!program) return;
  regfree(&program->compiled);
  delete program;
}

char wildcard_char() { return the_wildcard; }
void set_wildcard_char(char c) { the_wildcard = c; }

bool has_wildcard(const char* pattern, int mode) {
  if (!pattern) return false;
  bool q = std::strchr(pattern, '?') != nullptr;
  bool w = std::strchr(pattern, the_wildcard) != nullptr;
  if (mode > 0) return q;
  if (mode < 0) return w;
  return q || w;
}

bool has_wildcard_char(const char* pattern, const char* message_key) {
  if (!pattern || !std::strchr(pattern, the_wildcard)) return false;
  char w[2] = {the_wildcard, 0};
  emit_message(message_key, w);
  return true;
}

bool has_special_char(const bool* char_set, const char* message_key) {
  // The cast keeps a character above 127 from becoming a negative index where char is signed.
  if (!char_set[static_cast<unsigned char>(the_wildcard)]) return false;
  char w[2] = {the_wildcard, 0};
  emit_message(message_key, w);
  return true;
}

int lower_case_in_place(char* text) {
  for (char* p = text; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return 1;
}

namespace {
// The regular-expression text of one pattern character.
std::string rule_of(char c, bool case_sensitive, bool wildcard_is_plain) {
  // Tested before the escapes below: with '*' as the wildcard it becomes ".*", but when it is to
  // be plain it falls through and becomes "\*".
  if (c == the_wildcard && !wildcard_is_plain) return ".*";
  if (c == '?') return ".";
  if (std::strchr("$()*+.[\\]^{|}", c)) return std::string("\\") + c;
  if (std::isalpha(static_cast<unsigned char>(c)) && !case_sensitive)
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return std::string(1, c);
}

std::string convert(const char* pattern, bool case_sensitive, bool wildcard_is_plain, int* trailing) {
  std::string e = "^";
  for (const char* p = pattern; *p; ++p) e += rule_of(*p, case_sensitive, wildcard_is_plain);
  e += "$";
  int n = 0;
  for (size_t len = std::strlen(pattern); len > 0 && pattern[len - 1] == '?'; --len) ++n;
  if (trailing) *trailing = n;
  return e;
}
}  // namespace

char* wildcard_to_regexp(const char* pattern, int* trailing_questions) {
  // Letters are lowered in the result, so the caller has to lower the text it matches, as
  // match_wildcard_names does.
  return dup_string(convert(pattern, false, false, trailing_questions).c_str());
}

bool any_name_has_wildcard(const name_enumerator& names, void* data) {
  for (void* item = names.first(data); item; item = names.next(data, item)) {
    const char* n = names.name(data, item);
    if (n && std::strchr(n, the_wildcard)) return true;
  }
  return false;
}

int match_wildcard_names(const char* pattern, const name_enumerator& names, name_match_fn match,
                         match_pass_fn pass, void* data, bool case_sensitive) {
  // If a name itself holds the wildcard character, the pattern's wildcard stands for itself: with
  // the names "a*" and "ab", "a*" matches only the first. This takes a full extra run over the
  // names, so first must be able to start again.
  bool plain = std::strchr(pattern, the_wildcard) && any_name_has_wildcard(names, data);
  int trailing = 0;
  std::string expression = convert(pattern, case_sensitive, plain, &trailing);
  std::string copy;
  for (int i = 0; i <= trailing; ++i) {
    // Pass i lets the last i '?' match nothing.
    std::string e = expression.substr(0, expression.size() - 1 - static_cast<size_t>(i)) + "$";
    regexp_program* program = regexp_compile(e.c_str());
    if (!program) return 1;
    for (void* item = names.first(data); item; item = names.next(data, item)) {
      const char* n = names.name(data, item);
      if (!n) continue;
      copy = n;
      if (!case_sensitive)
        for (char& c : copy) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Unless case matters, match receives the lowered name, not the original. The text lives in
      // copy and is overwritten by the next name, and item must still be usable by next after the
      // call.
      if (regexp_execute(program, copy.c_str())) match(data, item, copy.c_str());
    }
    if (pass) pass(data);
    regexp_free(program);
  }
  return 0;
}
