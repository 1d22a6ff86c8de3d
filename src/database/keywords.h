// How the design file readers match their keywords: without regard to case,
// whole, by a fixed number of leading letters, or as an abbreviation.
#pragma once

#include <strings.h>

#include <cstring>

// The token is the keyword.
inline bool word_is(const char* token, const char* keyword) { return strcasecmp(token, keyword) == 0; }
// The token's first n letters are the keyword's (any continuation is
// accepted); a keyword shorter than n letters must be matched whole.
inline bool word_prefix(const char* token, const char* keyword, int n) {
  if (static_cast<int>(std::strlen(keyword)) < n) return word_is(token, keyword);
  return strncasecmp(token, keyword, static_cast<size_t>(n)) == 0;
}
// The token is a prefix of the keyword at least n letters long.
inline bool word_abbrev(const char* token, const char* keyword, int n) {
  const size_t len = std::strlen(token);
  return static_cast<int>(len) >= n && len <= std::strlen(keyword) && strncasecmp(token, keyword, len) == 0;
}
inline bool is_open(const char* token) { return token[0] == '(' && token[1] == 0; }
inline bool is_close(const char* token) { return token[0] == ')' && token[1] == 0; }
