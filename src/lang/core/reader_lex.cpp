// The scanner: splits the input into tokens by the longest match, skips
// blanks and comments, reads strings, counts open brackets and warns of
// lexical problems.  The "blanks, then X" rules let the blanks before an
// operator or a closing bracket belong to it, so that a - b is one
// difference while a -b is two elements.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/core/reader.h"

using namespace il::rd;

namespace {

// Newlines are left out on purpose: they can end a command and have rules of their own in lex.
bool is_blank(int c) { return c == ' ' || c == '\t'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// strchr also finds the terminating zero of its string, so a zero character has to be ruled out
// first.
bool is_int_scale(int c) { return c != 0 && std::strchr("%GKMTfkmnpu", c) != nullptr; }
// Holds every integer scale letter and some more. scan_number tests the integer set first, so 5k
// is a scaled integer while 5P is a scaled float.
bool is_float_scale(int c) { return c != 0 && std::strchr("%GKMTfkmnpuEPYZayz", c) != nullptr; }
// 3 is the end of input and 4 the error mark; the scanner treats both as a stop in every loop that
// reads on.
bool is_end(int c) { return c == 3 || c == 4; }

// Characters read ahead of the match; what the match does not take goes
// back to the input in order.
struct Lookahead {
  int buf[kTokenMax + 8];
  int n = 0;
  // Reads just as far as index i. Callers peek no further than a rule needs, because reading on
  // can meet the end of input and set off the closing of open brackets.
  int peek(int i) {
    while (n <= i) {
      // Nothing is read past an end mark: every later index answers the mark again, so loops that
      // look for the end of a token stop there.
      if (n > 0 && is_end(buf[n - 1])) return buf[n - 1];
      if (n >= kTokenMax + 4) {
        std::printf("Input string too long, limit %d\n", kTokenMax);
        std::fflush(stdout);
        std::exit(1);
      }
      buf[n++] = iliReadChar();
    }
    return buf[i];
  }
  // Takes the first k characters as the token text.
  void take(int k) {
    ScanState& s = scan();
    if (k > kTokenMax) {
      std::printf("Input string too long, limit %d\n", kTokenMax);
      std::fflush(stdout);
      std::exit(1);
    }
    for (int i = 0; i < k; ++i) s.text[i] = char(buf[i]);
    s.text[k] = 0;
    s.text_len = k;
    // Remembers the last character of the token for the line-start test of '#'. Taking nothing
    // leaves it unchanged.
    if (k > 0) s.prev = buf[k - 1];
    // Gives the rest back from the end, because the input side keeps a stack. With a b c d read
    // and 2 taken, d is pushed before c, and the next read gets c first.
    for (int i = n; i-- > k;) iliUnreadChar(buf[i]);
    n = 0;
  }
};

// Answers how many characters the name's next element takes: 1 for a plain one, 2 for a backslash
// with the printable character it quotes, and 0 when no name can start here.
int name_start_length(Lookahead& la, int i) {
  int c = la.peek(i);
  if (is_letter(c) || c == '_' || c == '?') return 1;
  if (c == '\\') {
    int d = la.peek(i + 1);
    if (d >= ' ' && d <= '~') return 2;
  }
  return 0;
}

int name_char_length(Lookahead& la, int i) {
  if (is_digit(la.peek(i))) return 1;
  return name_start_length(la, i);
}

void line_comment() {
  ScanState& s = scan();
  // While this flag is set, iliReaderEof answers a newline at the end of input, so the loop below
  // ends there as well.
  s.in_line_comment = true;
  for (;;) {
    int c = iliReadChar();
    if (c == '\n' || is_end(c)) {
      // The newline is given back because it still has to end the line or separate elements after
      // the comment.
      iliUnreadChar(c);
      break;
    }
  }
  s.in_line_comment = false;
}

void block_comment() {
  ScanState& s = scan();
  s.in_block_comment = true;
  // Line and character are packed as for brackets, so a warning at the end of input can name the
  // line where the comment began.
  s.inside_comment = s.line * 256 + '*';
  int last = 0;
  for (;;) {
    int c = iliReadChar();
    if (is_end(c)) {
      iliUnreadChar(c);
      break;
    }
    if (last == '*' && c == '/') break;
    last = c;
  }
  s.in_block_comment = false;
  s.inside_comment = 0;
  s.prev = '/';
}

// Skips blanks, comments and newlines after an operator.  After the
// operators that read as prefixes of a name a newline is suspicious: it
// stays in the input.
void skip_white(const char* op) {
  ScanState& s = scan();
  // If the input ends while this is set, iliReaderEof reports an expression cut off after its
  // operator.
  s.in_expression = true;
  bool strict = op && (std::strcmp(op, ".") == 0 || std::strcmp(op, "'") == 0 || std::strcmp(op, "!") == 0 ||
                       std::strcmp(op, "~") == 0);
  for (;;) {
    int c = iliReadChar();
    if (is_blank(c)) continue;
    if (c == '\n' || c == '\f') {
      if (strict) {
        char message[128];
        std::snprintf(message, sizeof message, "suspicious newline found after the operator %s", op);
        // Given back before the warning, which lowers the line count again so that the message
        // names the operator's line.
        iliUnreadChar(c);
        iliLexWarn(message);
        break;
      }
      s.prev = c;
      continue;
    }
    if (c == ';') {
      line_comment();
      continue;
    }
    if (c == '/') {
      int d = iliReadChar();
      if (d == '*') {
        block_comment();
        continue;
      }
      // A '/' that opens no comment belongs to the operand. The character after it goes back first
      // and the '/' itself below, so they are read again in their order.
      iliUnreadChar(d);
    }
    iliUnreadChar(c);
    break;
  }
  s.in_expression = false;
}

void warn_char(const char* format, int c) {
  char message[128];
  std::snprintf(message, sizeof message, format, c);
  iliLexWarn(message);
}

// A closing bracket; answers the token, or 0 when it is dropped.
int close_bracket(int ch) {
  ScanState& s = scan();
  int open = s.innermost & 0xff;
  auto mismatch = [&](int by) {
    // A wrong kind of bracket gives just a warning; the caller returns its token all the same.
    // Nothing is compared when no opening bracket is recorded.
    if (s.innermost != 0 && open != (by == ')' ? '(' : '{')) {
      char message[128];
      std::snprintf(message, sizeof message, "cannot close '%c' at line %d by '%c'", open, s.innermost / 256, by);
      iliLexWarn(message);
    }
  };
  if (ch == ')') {
    if (s.paren <= 0) {
      iliLexWarn("extra ')' ignored");
      return 0;
    }
    --s.paren;
    // paren_brace counts parentheses and braces together, for the ']' that closes them all, and so
    // must move along with paren and brace.
    if (s.paren_brace > 0) --s.paren_brace;
    if (s.innermost == 0) return 0;
    mismatch(')');
    return T_RIGHT_PAREN;
  }
  if (ch == '}') {
    if (s.brace <= 0) {
      iliLexWarn("extra '}' ignored");
      return 0;
    }
    --s.brace;
    if (s.paren_brace > 0) --s.paren_brace;
    if (s.innermost == 0) return 0;
    mismatch('}');
    return T_RIGHT_BRACE;
  }
  // ']' closes a '[', or else every open parenthesis and brace.
  if (s.bracket > 0) {
    --s.bracket;
    return T_RIGHT_BRACKET;
  }
  if (s.paren_brace <= 0) {
    iliLexWarn("extra ']' ignored");
    return 0;
  }
  // One ']' yields a closing token per call and goes back to the input while more is open. For (a
  // (b (c] the count runs 3, 2, 1: the first two calls push the ']' back and the third uses it up.
  if (s.paren_brace > 1) iliUnreadChar(']');
  --s.paren_brace;
  // The innermost bracket decides which closing token is made up, so nested braces and parentheses
  // close in the right order.
  if (open == '{' && s.brace > 0) {
    --s.brace;
    return T_RIGHT_BRACE;
  }
  if (s.paren > 0) --s.paren;
  return T_RIGHT_PAREN;
}

// Reads up to the closing quote, which the caller's opening quote has already preceded, and leaves
// the text in the shared token buffer.
int read_string() {
  ScanState& s = scan();
  ilReaderSwitches& sw = iliReaderSwitches();
  // Makes iliReaderEof supply the missing '"' at the end of input. The flag has to be cleared on
  // every way out of the loop, which is why the loop uses break and not return.
  s.in_string = true;
  s.inside_string = s.line * 256 + '"';
  std::string out;
  bool truncated = false;
  int token = T_STRING;
  auto add = [&](int c) {
    // Characters over the limit are dropped but still consumed, so the scanner finds the real
    // closing quote and the warning comes once.
    if (truncated) return;
    if (int(out.size()) >= kStringMax) {
      truncated = true;
      return;
    }
    out += char(c);
  };
  for (;;) {
    int c = iliReadChar();
    if (c == '"') break;
    // An end mark arrives here when iliReaderEof supplies no quote, as during a completeness
    // check.
    if (is_end(c)) {
      iliUnreadChar(c);
      token = T_LEXERROR;
      break;
    }
    if (c == '\\') {
      int d = iliReadChar();
      if (is_end(d)) {
        iliUnreadChar(d);
        token = T_LEXERROR;
        break;
      }
      // The escape stays as two characters, so \" does not end the string here. Both count towards
      // the length limit.
      add(c);
      add(d);
      continue;
    }
    if (c == '\n') {
      // A string may run over lines only inside an open bracket; the newline becomes a blank or
      // stays, depending on keep_nl_in_string. Elsewhere it ends the string and goes back to end
      // the line too.
      if (sw.multiline_string && s.innermost != 0) {
        add(sw.keep_nl_in_string ? '\n' : ' ');
        continue;
      }
      iliUnreadChar(c);
      iliLexWarn("string terminated by end-of-line");
      break;
    }
    if (c == '\t' || (c >= ' ' && c <= '~')) {
      add(c);
      continue;
    }
    // The character is given back, so the scanner meets it again as the start of the next token.
    iliUnreadChar(c);
    warn_char("string terminated by illegal char \\%03o", c);
    break;
  }
  s.in_string = false;
  s.inside_string = 0;
  s.prev = '"';
  if (truncated) {
    std::fflush(stderr);
    ilWarn("parser", "string truncated because it is longer than %d characters", kStringMax);
  }
  std::memcpy(s.text, out.data(), out.size());
  s.text[out.size()] = 0;
  s.text_len = int(out.size());
  return token;
}

// Digits, a float, a scaled number or a based integer at the start.
int scan_number(Lookahead& la) {
  int c = la.peek(0);
  // The second character is needed only after a 0. For any other digit it is not read this early.
  int c1 = c == '0' ? la.peek(1) : 0;
  if (c == '0' && (c1 == 'x' || c1 == 'X')) {
    int k = 2;
    while (is_hex(la.peek(k))) ++k;
    // With no hex digit after it, the prefix is not a number: "0x" falls through, yields the
    // integer 0 and leaves x to start a name.
    if (k > 2) {
      la.take(k);
      return T_HEX_INT;
    }
  }
  if (c == '0' && (c1 == 'b' || c1 == 'B')) {
    int k = 2;
    bool binary = true;
    // Takes every decimal digit and judges afterwards, so 0b102 becomes one bad integer and not
    // 0b10 followed by 2. A bare 0b is bad as well.
    while (is_digit(la.peek(k))) {
      if (la.peek(k) > '1') binary = false;
      ++k;
    }
    la.take(k);
    return binary && k > 2 ? T_BINARY_INT : T_BAD_INT;
  }
  int k = 0;
  while (is_digit(la.peek(k))) ++k;
  int end = k;
  bool is_float = false;
  // Both "1." and ".5" are floats, but a lone point is not; the caller starts here at a point only
  // when a digit follows it.
  if (la.peek(end) == '.' && (k > 0 || is_digit(la.peek(end + 1)))) {
    ++end;
    while (is_digit(la.peek(end))) ++end;
    is_float = true;
  }
  int e = la.peek(end);
  if ((e == 'e' || e == 'E') && end > 0) {
    int j = end + 1;
    if (la.peek(j) == '+' || la.peek(j) == '-') ++j;
    // The exponent counts only if a digit follows. In 2e+x nothing is taken beyond the 2, while in
    // 2E the E is taken further down as a scale letter.
    if (is_digit(la.peek(j))) {
      while (is_digit(la.peek(j))) ++j;
      end = j;
      is_float = true;
    }
  }
  if (is_float) {
    if (is_float_scale(la.peek(end))) {
      la.take(end + 1);
      return T_SCALED_FLOAT;
    }
    la.take(end);
    return T_FLOAT_NUM;
  }
  // Looks at one character only: 3foo is split into the scaled integer 3f and the name oo.
  if (is_int_scale(la.peek(k))) {
    la.take(k + 1);
    return T_SCALED_INT;
  }
  if (is_float_scale(la.peek(k))) {
    la.take(k + 1);
    return T_SCALED_FLOAT;
  }
  // A leading 0 alone does not make a number octal: 017 is octal, 018 is decimal because of the 8,
  // and a single 0 is decimal.
  bool octal = c == '0' && k > 1;
  for (int i = 1; octal && i < k; ++i)
    if (la.peek(i) > '7') octal = false;
  la.take(k);
  return octal ? T_OCTAL_INT : T_DECIMAL_INT;
}

// A bit field "<m>" or "<m:n>" starting at i; answers its length or 0.
int bitfield_length(Lookahead& la, int i) {
  if (la.peek(i) != '<') return 0;
  // Answers the length of a run of digits, or else of name characters. Blanks are in neither, so a
  // < b with blanks remains a comparison.
  auto run = [&](int j) {
    int k = j;
    if (is_digit(la.peek(k))) {
      while (is_digit(la.peek(k))) ++k;
      return k - j;
    }
    while (is_letter(la.peek(k)) || is_digit(la.peek(k)) || la.peek(k) == '_' || la.peek(k) == '?') ++k;
    return k - j;
  };
  int j = i + 1;
  int x = run(j);
  if (x == 0) return 0;
  j += x;
  if (la.peek(j) == ':') {
    int y = run(j + 1);
    if (y == 0) return 0;
    j += 1 + y;
  }
  if (la.peek(j) != '>') return 0;
  // For <3:0> at index i, j ends at i + 4, the '>', which gives a length of 5. Everything is
  // merely peeked, so an answer of 0 has consumed nothing.
  return j + 1 - i;
}

// Each round of the loop starts a new Lookahead. A rule must call take before it leaves the round
// or calls a helper that reads the input itself; otherwise the characters peeked so far would be
// lost.
int lex() {
  ScanState& s = scan();
  for (;;) {
    Lookahead la;
    int n = 0;
    while (is_blank(la.peek(n))) ++n;
    int c = la.peek(n);
    // A token's line is where it starts: some tokens (an opening bracket,
    // an operator) also take the newlines after them.
    s.token_line = s.line;
    // Takes an operator together with the blanks and newlines after it, which lets an expression
    // continue on the next line after an operator.
    auto op = [&](int len, int token, const char* skip) {
      la.take(len);
      skip_white(skip);
      return token;
    };
    // After a '#' command the rest of the line up to a ';' is one token. For "#cd foo" the tokens
    // are the identifier #cd, a T_SPACE for the blank, and then foo unquoted.
    if (s.command_mode && n == 0 && c != 0 && !is_end(c) && c != '\n' && c != '\f' && c != ';') {
      int k = 1;
      for (int d = la.peek(k); d != 0 && !is_end(d) && d != '\n' && d != '\f' && d != ';'; d = la.peek(++k)) {
      }
      la.take(k);
      s.command_mode = false;
      return T_UNQUOTED_STRING;
    }
    if (c == 3 || (c == 4 && n == 0)) {
      la.take(n + 1);
      s.command_mode = false;
      return c == 3 ? T_LEXEOF : T_LEXERROR;
    }
    // Rules whose match may begin with blanks.  The character after c is
    // read only by the rules that need it: reading past a closing bracket
    // could meet the end of input while the bracket still counts as open.
    auto after = [&]() { return la.peek(n + 1); };
    int c1 = 0;
    if (std::strchr("=-~/*!<>&|#", c) != nullptr && c != 0) c1 = after();
    if (c == '+' && n == 0) c1 = after();
    switch (c) {
      case ',':
        // Outside a backquote a comma separates elements just as a blank does, and a separator
        // directly after another is swallowed.
        if (s.backquote_depth <= 0) {
          la.take(n + 1);
          skip_white(",");
          if (s.last_token == T_SPACE) continue;
          return T_SPACE;
        }
        if (s.last_token == T_SPACE) return op(n + 1, T_COMMA, ",");
        // Inside a backquote the comma needs a separator before it. This round takes just the
        // blanks, possibly none, and answers T_SPACE; the next round finds that as the last token
        // and returns the comma.
        la.take(n);
        return T_SPACE;
      case ')':
      case '}':
      case ']': {
        la.take(n + 1);
        int t = close_bracket(c);
        if (t == 0) continue;
        return t;
      }
      case '=':
        if (c1 == '=') return op(n + 2, T_EQ, "==");
        if (c1 == '>') {
          // With blanks in front, leaving the switch yields T_SPACE first, and the next round
          // returns the "=>".
          if (n > 0) break;
          la.take(2);
          return T_SPECIAL_ID;
        }
        return op(n + 1, T_ASSIGNMENT, "=");
      case ':':
        return op(n + 1, T_COLON, ":");
      case '+':
        if (n == 0 && c1 == '+') {
          la.take(2);
          return T_INCREMENT;
        }
        return op(n + 1, T_PLUS, "+");
      case '-':
        if (c1 == '>') return op(n + 2, T_MEMBERPTR, "->");
        // Blanks on both sides make the minus a binary operator and all three parts one token.
        // With a blank only in front, as in a -b, the blanks become T_SPACE and the minus starts
        // the next element.
        if (n > 0 && (is_blank(c1) || c1 == '\n' || c1 == '\f')) {
          la.take(n + 2);
          return T_MINUS;
        }
        if (n > 0) break;
        if (c1 == '-') {
          la.take(2);
          return T_DECREMENT;
        }
        la.take(1);
        return T_MINUS;
      case '~':
        if (c1 == '>') return op(n + 2, T_DBMEMBERPTR, "~>");
        if (c1 == '&') return op(n + 2, T_BNAND, "~&");
        if (c1 == '^') return op(n + 2, T_BXNOR, "~^");
        if (c1 == '|') return op(n + 2, T_BNOR, "~|");
        if (n > 0) break;
        return op(1, T_BNOT, "~");
      case '/':
        if (c1 == '*') {
          la.take(n + 2);
          block_comment();
          // The blanks before the comment were taken with it. Putting one back keeps the elements
          // on either side apart.
          if (n > 0) iliUnreadChar(' ');
          continue;
        }
        return op(n + 1, T_DIVIDE, "/");
      case '*':
        if (c1 == '*') return op(n + 2, T_EXPT, "**");
        return op(n + 1, T_MULTIPLY, "*");
      case '!':
        if (c1 == '=') return op(n + 2, T_NEQ, "!=");
        if (n > 0) break;
        return op(1, T_LNOT, "!");
      case '<': {
        // Tried before the comparisons, so a<b> is a bit field, while a<b without the '>' falls
        // through to T_LT.
        int b = bitfield_length(la, n);
        if (b > 0) {
          la.take(n + b);
          return T_BITFIELD;
        }
        if (c1 == '<') return op(n + 2, T_LEFTSHIFT, "<<");
        if (c1 == '=') return op(n + 2, T_LEQ, "<=");
        return op(n + 1, T_LT, "<");
      }
      case '>':
        if (c1 == '>') return op(n + 2, T_RIGHTSHIFT, ">>");
        if (c1 == '=') return op(n + 2, T_GEQ, ">=");
        return op(n + 1, T_GT, ">");
      case '&':
        if (c1 == '&') return op(n + 2, T_LAND, "&&");
        return op(n + 1, T_BAND, "&");
      case '|':
        if (c1 == '|') return op(n + 2, T_LOR, "||");
        return op(n + 1, T_BOR, "|");
      case '^':
        return op(n + 1, T_BXOR, "^");
      case '#':
        if (c1 == ';') {
          if (s.innermost == 0) {
            la.take(n + 2);
            line_comment();
            continue;
          }
          int open = s.innermost & 0xff;
          // Takes the blanks but leaves the "#;" in the input, so it closes one open bracket per
          // call. Once nothing is open, the branch above treats it as a line comment.
          la.take(n);
          char message[128];
          std::snprintf(message, sizeof message, "'%c' at line %d was implicitly closed by '%s'", open,
                        s.innermost / 256, "#;");
          iliLexWarn(message);
          return close_bracket(open == '(' ? ')' : open == '{' ? '}' : ']');
        }
        break;
      case '\n':
      case '\f':
        la.take(n + 1);
        s.command_mode = false;
        // Inside brackets a newline is a mere blank and is pushed back as one, to be merged with
        // the blanks that follow. While a faulty line is being skipped it still ends the line.
        if (s.innermost != 0 && !s.skip_to_eol) {
          iliUnreadChar(' ');
          continue;
        }
        return T_EOL;
      case ';':
        la.take(n + 1);
        line_comment();
        continue;
      default:
        break;
    }
    if (n > 0) {
      la.take(n);
      // Blanks after a separator or at the start of new input separate nothing and are dropped.
      if (s.last_token == T_SPACE || s.last_token == T_LEXEOF) continue;
      return T_SPACE;
    }
    // Rules that begin at the character itself.
    if (c == '"') {
      la.take(1);
      return read_string();
    }
    if (c == '(') {
      // In (a)(b) an empty separator is put between the two lists. It becomes the last token, so
      // the next round takes the '(' normally.
      if (s.last_token == T_RIGHT_PAREN) {
        la.take(0);
        return T_SPACE;
      }
      la.take(1);
      skip_white("(");
      ++s.paren;
      ++s.paren_brace;
      return T_LEFT_PAREN;
    }
    if (c == '{') {
      la.take(1);
      skip_white("{");
      ++s.brace;
      ++s.paren_brace;
      return T_LEFT_BRACE;
    }
    if (c == '[') {
      la.take(1);
      skip_white("[");
      // Square brackets are counted apart and not in paren_brace, because a ']' closes an open '['
      // before it closes anything else.
      ++s.bracket;
      return T_LEFT_BRACKET;
    }
    if (c == '.' || c == '@') c1 = after();
    if (c == '.') {
      if (c1 == '.' && la.peek(2) == '.') {
        la.take(3);
        return T_SPECIAL_ID;
      }
      if (is_digit(c1)) return scan_number(la);
      return op(1, T_MEMBER, ".");
    }
    if (c == '\'') return op(1, T_QUOTE, "'");
    if (c == '`') {
      la.take(1);
      return T_BACKQUOTE;
    }
    if (c == '@') {
      // A hex digit is required after the prefix; without one, '@' is a token by itself and the
      // rest is scanned anew.
      if (c1 == '0' && (la.peek(2) == 'x' || la.peek(2) == 'X') && is_hex(la.peek(3))) {
        int k = 3;
        while (is_hex(la.peek(k))) ++k;
        la.take(k);
        return T_PTR_NUM;
      }
      la.take(1);
      return T_ATSIGN;
    }
    if (is_digit(c)) return scan_number(la);
    if (c == '#') {
      c1 = after();
      // Relies on prev, the last character of the preceding token, so "#!" and commands are
      // recognized only at the start of a line.
      bool line_start = s.prev == '\n';
      if (line_start && c1 == '!') {
        la.take(2);
        line_comment();
        continue;
      }
      if (c1 == '(') {
        // Takes just the '#'. The parenthesis stays in the input and is then counted by its own
        // rule.
        la.take(1);
        return T_VECTOR_LIT;
      }
      if (c1 == '.') {
        la.take(2);
        skip_white("#.");
        return T_READ_EVAL;
      }
      auto command_char = [](int d) {
        return d != 0 && !is_end(d) && d != '\t' && d != '\n' && d != '\f' && d != ' ' && d != '!' && d != '#' &&
               d != '(' && d != '.' && d != ';';
      };
      if (line_start && command_char(c1)) {
        int k = 2;
        while (command_char(la.peek(k))) ++k;
        la.take(k);
        s.command_mode = true;
        return T_IDENTIFIER;
      }
    }
    if (int first = name_start_length(la, 0)) {
      int k = first;
      while (int more = name_char_length(la, k)) k += more;
      // Only a '(' directly after the name makes it a function call: foo(x) starts with
      // T_FUNCTION_ID, foo (x) with T_SPECIAL_ID. The parenthesis itself is not taken.
      bool call = la.peek(k) == '(';
      la.take(k);
      return call ? T_FUNCTION_ID : T_SPECIAL_ID;
    }
    // The character must be taken before the warning and the next round, or the loop would meet it
    // again for ever.
    la.take(1);
    if (c >= ' ' && c <= '~')
      warn_char("illegal character '%c' ignored", c);
    else
      warn_char("illegal character '\\%o' ignored", c);
  }
}

// Indexed by token number minus T_LEXEOF, so it must follow the order of ilToken. The two empty
// names fill the unused numbers 282 and 318.
const char* const kTokenNames[] = {
    "LEXEOF", "LEXERROR", "IDENTIFIER", "SPECIAL_ID", "FUNCTION_ID", "STRING", "UNQUOTED_STRING",
    "DECIMAL_INT", "HEX_INT", "OCTAL_INT", "BINARY_INT", "BAD_INT", "FLOAT_NUM", "SCALED_INT",
    "SCALED_FLOAT", "PTR_NUM", "LEFT_PAREN", "RIGHT_PAREN", "LEFT_BRACKET", "RIGHT_BRACKET",
    "VECTOR_LIT", "LEFT_BRACE", "RIGHT_BRACE", "COMMA", "SPACE", "", "QUOTE", "EOL", "COLON",
    "ATSIGN", "READ_EVAL", "ASSIGNMENT", "PLUS", "MINUS", "DIVIDE", "MULTIPLY", "EXPT",
    "INCREMENT", "DECREMENT", "BITFIELD", "MEMBER", "MEMBERPTR", "DBMEMBERPTR", "EQ", "NEQ", "LT",
    "LEQ", "GT", "GEQ", "BNOT", "BAND", "BNAND", "BOR", "BNOR", "BXOR", "BXNOR", "LEFTSHIFT",
    "RIGHTSHIFT", "LNOT", "LAND", "LOR", "", "BACKQUOTE",
};

}  // namespace

const char* iliTokenName(int token) {
  if (token < T_LEXEOF || token > T_BACKQUOTE) return "";
  // T_QUOTE, for example, is 283 - 257 = 26, the entry right after the first empty name.
  return kTokenNames[token - T_LEXEOF];
}

const char* iliTokenText() { return scan().text; }

int ilYYLex() {
  ScanState& s = scan();
  int token = lex();
  // Stored after lex returns, because lex uses the previous token to merge separators and to split
  // ")(".
  s.last_token = token;
  if (iliReaderSwitches().debug_parser) ilPrintOut("Lexer: %s \"%s\"\n", iliTokenName(token), s.text);
  return token;
}
