// The regular expressions of the rules' name patterns (a pattern that
// begins with '?'): one pattern is compiled at a time into an engine-wide
// form and strings are searched with it.  The positions of the last match
// and of its tagged groups stay until the next search.
//
// Syntax: '.' any character, "[...]" and "[^...]" classes with ranges,
// '*' zero or more and '+' one or more of the previous character or class,
// '^' at the start and '$' at the end anchor, "\(" "\)" tag groups 1 to 9,
// "\1" to "\9" refer back to them, "\<" and "\>" mark word starts and
// ends, and '\' before any other character takes it literally.
#pragma once

namespace verify {

// Null when the pattern compiled, or what is wrong with it; a null or
// empty pattern reuses the one compiled last.  A failure leaves no
// compiled pattern.
const char* re_compile(const char* pattern);
// 1 when the compiled pattern matches somewhere in the text, else 0.
// The text must outlive any re_substitute of this match.
int re_exec(const char* text);
// Adds the characters to the word characters; null or empty restores the
// initial set (digits, letters and '_').
void re_wordchars(const char* characters);
// Copies the template into the buffer, "&" replaced by the last match and
// "\1" to "\9" by its groups' texts, '\' before another character giving
// that character; 0 without a successful match.  The buffer must hold the
// result and its terminating 0.
int re_substitute(const char* templ, char* buffer);

}  // namespace verify
