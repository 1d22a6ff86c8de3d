#include "interactive/route/command_coords.h"

#include <cstdlib>

#include "reader/command_words.h"

bool read_command_coord(int32_t* value) {
  char word[kTokenBuffer];
  if (!next_word(word)) return false;
  char* end = nullptr;
  const long n = std::strtol(word, &end, 10);
  if (end == word || *end) return false;
  *value = static_cast<int32_t>(n);
  return true;
}
