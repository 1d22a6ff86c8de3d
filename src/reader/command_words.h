// Reading the words of a design command: the next word without its quotes,
// a word put back, and the keyword tests of the design file's readers.
#pragma once

#include "database/keywords.h"
#include "runtime/token_reader.h"

// The next word of the command line; false at its end.
inline bool next_word(char* buffer) {
  int code = 0;
  return read_token(&code, buffer, TOKEN_STRIP_QUOTES) == 0;
}

// The next word when it is the keyword; otherwise it stays unread.
inline bool next_word_is(const char* keyword) {
  char word[kTokenBuffer];
  if (!next_word(word)) return false;
  if (word_is(word, keyword)) return true;
  unread_token();
  return false;
}
