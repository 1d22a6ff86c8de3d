// Wildcard name patterns (U1*, net??) turned into anchored regular
// expressions, and the regular-expression engine behind them.
#pragma once

struct regexp_program;

// Compiled program of one expression, or none after an error report.
regexp_program* regexp_compile(const char* expression);
// 1 when the string matches, else 0.
int regexp_execute(regexp_program* program, const char* text);
void regexp_free(regexp_program* program);
// Prints "regexp(3): %s\n" on standard error.
void regexp_error(const char* message);

char wildcard_char();
void set_wildcard_char(char c);
// mode > 0: holds '?'; mode 0: holds '?' or the wildcard; mode < 0: holds the wildcard.
bool has_wildcard(const char* pattern, int mode);
// Emits key with the wildcard character when the pattern holds it.
bool has_wildcard_char(const char* pattern, const char* message_key);
// Emits key when the 256-entry set marks the wildcard character.
bool has_special_char(const bool* char_set, const char* message_key);
int lower_case_in_place(char* text);
// The anchored expression for pattern (a new text, free_string) and the number
// of '?' at its end.
char* wildcard_to_regexp(const char* pattern, int* trailing_questions);

// Enumerates the names that a match runs over.
struct name_enumerator {
  void* (*first)(void* data) = nullptr;
  void* (*next)(void* data, void* item) = nullptr;
  const char* (*name)(void* data, void* item) = nullptr;
};
using name_match_fn = void (*)(void* data, void* item, const char* name);
using match_pass_fn = void (*)(void* data);

// True when an enumerated name holds the wildcard character.
bool any_name_has_wildcard(const name_enumerator& names, void* data);
// Calls match for every enumerated name that matches pattern (a name may be
// reported once per pass); 0, or 1 when the expression does not compile.
int match_wildcard_names(const char* pattern, const name_enumerator& names, name_match_fn match,
                         match_pass_fn pass, void* data, bool case_sensitive);
