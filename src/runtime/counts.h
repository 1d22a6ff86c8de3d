// Counts typed on command lines: pass counts, layer counts and the like.
#pragma once

#include <climits>

struct count_range {
  int lo;
  int hi;
};
// Any int: the number is only kept from wrapping around.
constexpr count_range kAnyInt{INT_MIN, INT_MAX};
constexpr count_range kPositiveCount{1, INT_MAX};

// The whole integer text is read, so that a number past the range of int is
// out of range instead of wrapping around to some other count.  A value
// outside the range is refused naming context: "tokenNotPositiveInt" when
// the range starts at 1 and the value lies below it, else
// "valueOutOfRange"; text that is no integer "tokenNotInt".  0 with the
// value, 1 after the report.
int count_in_range(const char* text, count_range range, const char* context, int* out);
// The next token as such a count.
int read_count_or_report(int* out, count_range range, const char* context);
// A length typed on a command line that cannot be negative (a distance, a
// grid): 0 when value is not negative, else 1 after "parameterNegative".
int refuse_negative(int value, const char* context);
