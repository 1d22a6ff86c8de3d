// The pieces of the device-placement rule languages: the "(" words ")"
// groups of a rule and user coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using dlp_group = std::vector<std::string>;

// The next group of the form from the current token source; nested
// parentheses stay in it as words.  False at the form's ")" (done set) or
// after the error line.
bool dlp_next_group(dlp_group* words, bool* done);
// Hands each group of the form to the handler, an empty one excepted;
// 0 at the form's ")", 1 when a group or the handler fails.
template <typename F>
int dlp_read_groups(F&& handle) {
  dlp_group words;
  bool done = false;
  while (dlp_next_group(&words, &done))
    if (!words.empty() && handle(words) != 0) return 1;
  return done ? 0 : 1;
}
// A user coordinate: an optional "-", digits with at most one ".", in
// database units of the design's resolution, the fraction truncated;
// false after "illegalDBU".
bool dlp_user_coord(const std::string& text, int32_t* out);
// A length in database units as user-unit text in the current unit: the
// whole part, then "." and the digits of the remainder when there is one;
// the inverse of dlp_user_coord.
std::string dlp_format_coord(int32_t value);
