/*
 * Reads a connection order into two codes, both zeroed first so that a plain "daisy" needs no
 * further store. Words match on their leading letters, so "star" is enough for "starburst".
 */
#include "reader/order_kind.h"

#include <strings.h>

#include "runtime/token_reader.h"

namespace {

// The first n characters of the word are those of the name (any case).
bool first_n(const char* word, const char* name, int n) { return strncasecmp(word, name, static_cast<size_t>(n)) == 0; }

}  // namespace

int read_order_kind(int* kind, int* variant) {
  char word[kTokenBuffer];
  int code = 0;
  *kind = 0;
  *variant = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("order");
  if (first_n(word, "starburst", 4)) {
    *kind = 1;
    return 0;
  }
  if (!first_n(word, "daisy", 5)) return report_unrecognized_token(word, "order");
  *kind = 2;
  if (read_token(&code, word, 0) != 0) return 0;
  // One token of lookahead: anything but a lone "(" belongs to the caller and is pushed back. The
  // end of the input after "daisy" also makes a complete order.
  if (word[0] != '(' || word[1] != 0) {
    unread_token();
    return 0;
  }
  if (read_token(&code, word, 0) != 0) return report_unexpected_eof("order");
  if (!first_n(word, "type", 3)) return report_unrecognized_token(word, "order");
  if (read_token(&code, word, 0) != 0) return report_unexpected_eof("order");
  if (first_n(word, "mid_driven", 3)) *variant = 2;
  else if (first_n(word, "balanced", 3)) *variant = 1;
  else return report_unrecognized_token(word, "order");
  if (read_token(&code, word, 0) != 0) return report_unexpected_eof("order");
  if (word[0] != ')' || word[1] != 0) return report_expected_parens(word, "order");
  return 0;
}
