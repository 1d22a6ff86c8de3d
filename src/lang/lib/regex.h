// The language's regular expressions: one compiled pattern held at a time,
// the positions of the last successful match, and substitution of its
// groups.  The profiler's filters and the function listings use the same
// compiler and matcher.
#pragma once

#include <string>

#include "lang/core/il.h"

// The message of a compile error, the buffer-length message included, or
// NULL when the pattern compiled (an empty pattern keeps the last one).
const char* iliRexCompile(const char* pattern);
// The message given when a pattern or its compiled form is too long.
extern const char* const ilRexTooLong;
// True when the compiled pattern matches somewhere in the subject; the
// matcher keeps its own copy of the subject for later substitutions.
bool iliRexExecute(const char* subject);
// The replacement with the groups of the last match filled in; false when
// there was no successful match.
bool iliRexSubstitute(const char* replacement, std::string* out);
bool iliRexMagic();
void iliSetRexMagic(bool on);

void register_regex_builtins();
