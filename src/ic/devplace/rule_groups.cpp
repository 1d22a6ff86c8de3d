/*
 * Cuts rule text into parenthesised word groups and converts coordinates between user-unit text
 * and database units. The group reader takes its tokens from the current source, so each call goes
 * on where the last one stopped. Both conversions use the resolution in force at the time of the
 * call, so text written under one resolution gives another value when read under a different one.
 */
#include "ic/devplace/rule_groups.h"

#include <cstring>

#include "database/units.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

bool dlp_next_group(dlp_group* words, bool* done) {
  char token[kTokenBuffer];
  int code;
  words->clear();
  *done = false;
  // A failed read ends the form just as its ")" does, so running out of tokens is an error only
  // inside a group.
  if (read_token(&code, token) != 0 || std::strcmp(token, ")") == 0) {
    *done = true;
    return false;
  }
  if (std::strcmp(token, "(") != 0) {
    msgError("Expect '(' for vector.\n");
    return false;
  }
  for (int depth = 1;;) {
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) {
      msgError("Expect ')' to end vector.\n");
      return false;
    }
    if (std::strcmp(token, "(") == 0) ++depth;
    // The group's own closing parenthesis is not stored, but nested ones are: ( a ( b ) ) gives
    // the words a, (, b and ).
    if (std::strcmp(token, ")") == 0 && --depth == 0) return true;
    words->push_back(token);
  }
}

bool dlp_user_coord(const std::string& text, int32_t* out) {
  // Database units per user unit as num / den: the text is turned into
  // whole units by one division at the end.
  const int64_t num = current_resolution_num(), den = current_resolution_den();
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  int64_t whole = 0, fraction = 0, scale = 1;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') {
      emit_message("illegalDBU", text.c_str());
      return false;
    }
    if (!point) {
      whole = whole * 10 + (c - '0');
      if (whole > INT32_MAX) {
        emit_message("illegalDBU", text.c_str());
        return false;
      }
      continue;
    }
    fraction = fraction * 10 + (c - '0');
    scale *= 10;
    if (scale * den > 10 * num) {
      out_printf("Input is truncated for too detailed resolution.\n");
      break;
    }
  }
  // At 1000 / 1, "1.25" arrives as whole 1, fraction 25 and scale 100, and gives 1000 * 125 / 100
  // = 1250. The product can pass 64 bits at a fine resolution. The sign is applied after the
  // division, so negative values truncate toward zero.
  const auto value = static_cast<int64_t>(static_cast<__int128>(num) * (static_cast<__int128>(whole) * scale + fraction) / (static_cast<__int128>(den) * scale));
  if (value > INT32_MAX) {
    emit_message("illegalDBU", text.c_str());
    return false;
  }
  *out = static_cast<int32_t>(negative ? -value : value);
  return true;
}


std::string dlp_format_coord(int32_t value) {
  const int64_t num = current_resolution_num(), den = current_resolution_den();
  // Widened before the negation, since the positive of INT32_MIN does not fit in 32 bits.
  const int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  std::string text = value < 0 ? "-" : "";
  text += std::to_string(magnitude * den / num);
  int64_t rest = magnitude * den % num;
  if (rest == 0) return text;
  text += '.';
  // As many digits as the reader keeps, so the text reads back to the
  // same value when the unit divides into database units evenly.
  for (int64_t scale = 10; rest != 0 && scale * den <= 10 * num; scale *= 10) {
    rest *= 10;
    text += static_cast<char>('0' + rest / num);
    rest %= num;
  }
  return text;
}
