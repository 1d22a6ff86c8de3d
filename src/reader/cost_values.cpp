/*
 * Turns a cost word or a user number into an internal cost. read_cost_value reads the token and
 * brings taxes to a scale, and cost_keyword_value does the mapping.
 */
#include "reader/cost_values.h"

#include "database/keywords.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

int cost_keyword_value(const char* object_kind, const char* word, double x, bool numeric) {
  const bool layer = object_kind && word_is(object_kind, "layer");
  if (!numeric) {
    if (word_prefix(word, "free", 3)) {
      emit_message("defaultZerocost");
      return 0;
    }
    if (word_prefix(word, "low", 3)) return 8;
    if (word_prefix(word, "medium", 3)) return 25;
    if (word_prefix(word, "high", 3)) return layer ? 480 : 100;
    if (word_prefix(word, "forbidden", 3)) return 2048;
    if (word_prefix(word, "default", 3)) {
      emit_message("useDefaultCost");
      return -1;
    }
    return -2;
  }
  // Negative numbers mean the system default, just as the word "default" does.
  if (x < 0) {
    emit_message("useDefaultCost");
    return -1;
  }
  if (x == 0) {
    emit_message("defaultZerocost");
    return 0;
  }
  // The scale is piecewise and grows steeper, and the fraction is cut off: 20 stays 20, 30 gives
  // 40, 50 gives 100 and 99 gives 1962. From 100 on the result is 2048.
  if (x <= 25) return static_cast<int>(x);
  if (x <= 50) return static_cast<int>((x - 25) * 3 + 25);
  if (x < 100) return static_cast<int>((x - 50) * 38 + 100);
  if (x > 100) emit_message("forbidCost100Plus");
  return 2048;
}

int read_cost_value(bool is_tax, const char* object_kind, int* result) {
  char word[kTokenBuffer];
  int code;
  if (read_token(&code, word) != 0) return 1;
  if (code != TOKEN_INT && code != TOKEN_REAL) {
    const int v = cost_keyword_value(object_kind, word, 0.0, false);
    if (v == -2) return 1;
    *result = v;
    return 0;
  }
  unread_token();
  double x;
  if (read_real(&x) != 0) return 1;
  if (!is_tax) {
    *result = cost_keyword_value(object_kind, "", x, true);
  } else if (object_kind && word_is(object_kind, "layer")) {
    // A layer tax of 1 to 11 is mapped onto the cost scale 0 to 100: 1 is free, 3 gives 20, 6
    // gives 100 and 11 is forbidden. Below 1 the product is negative and yields the default, -1.
    if (x > 11) {
      emit_message("forbidTax11Plus");
      *result = 2048;
    } else {
      *result = cost_keyword_value(object_kind, "", (x - 1) * 10, true);
    }
  } else {
    *result = static_cast<int>(x * 100);
  }
  return 0;
}
