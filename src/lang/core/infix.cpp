// The parser: builds values from the scanner's tokens.  Lisp lists and
// C-like infix expressions mix freely; every infix construct becomes the
// ordinary list form, by operator precedence (lowest first: assignment,
// ||, &&, | ~|, ^ ~^, & ~&, == !=, :, < <= > >=, << >>, + -, / *, **, the
// prefix operators, subscripts, member access, bit fields).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/reader.h"

ilValue iliReadTimeEval(ilValue form);
void iliSkipToEndOfLine();

using namespace il;
using namespace il::rd;

namespace {

constexpr int kStackLimit = 1024;
constexpr int kKeywordMax = 256;

struct Abandon {};

// Kinds of the last completed expression: parentheses around a kind-0
// expression only group.
enum Kind { K_INFIX = 0, K_SEVERAL = 1, K_ATOM = 2, K_LIST = 3 };

struct Val {
  ilValue v = ilNil;
  int kind = K_ATOM;
  bool call = false;
};

ilValue sym(const char* name) { return ilIntern(name); }

void set_line(ilValue v, int line) {
  if (ilIsListWord(v) && cons_cell(v)->w2 == 0) cons_cell(v)->w2 = uint16_t(line);
}

void warn(const std::string& text) { iliParseError(false, text.c_str()); }

[[noreturn]] void syntax_error(const char* message = "syntax error") {
  iliParseError(true, message);
  throw Abandon{};
}

void trace(const char* what, ilValue v) {
  if (!iliReaderSwitches().debug_parser) return;
  ilPrintOut("Parser: %s recognized\n* Value of rule: %s\n", what, ilPrintToString(v).c_str());
}

int binary_level(int t) {
  switch (t) {
    case T_ASSIGNMENT: return 1;
    case T_LOR: return 2;
    case T_LAND: return 3;
    case T_BOR: case T_BNOR: return 4;
    case T_BXOR: case T_BXNOR: return 5;
    case T_BAND: case T_BNAND: return 6;
    case T_EQ: case T_NEQ: return 7;
    case T_COLON: return 8;
    case T_LT: case T_LEQ: case T_GT: case T_GEQ: return 9;
    case T_LEFTSHIFT: case T_RIGHTSHIFT: return 10;
    case T_PLUS: case T_MINUS: return 11;
    case T_DIVIDE: case T_MULTIPLY: return 12;
    case T_EXPT: return 13;
    case T_MEMBER: case T_MEMBERPTR: case T_DBMEMBERPTR: return 16;
    default: return 0;
  }
}
constexpr int kPrefixLevel = 14;
constexpr int kSubscriptLevel = 15;
constexpr int kBitfieldLevel = 17;

// Appends to a list under construction; head and tail stay on the stack
// where the collector sees them.
void append(ilValue& head, ilValue& tail, ilValue v) {
  ilValue cell = ilCons(v, ilNil);
  if (tail)
    ilRplacd(tail, cell);
  else
    head = cell;
  tail = cell;
}

ilValue bitfield_part(const std::string& text) {
  if (!text.empty() && text[0] >= '0' && text[0] <= '9') return ilMakeInt(std::strtoll(text.c_str(), nullptr, 10));
  return iliTokenSymbol(text.c_str());
}

ilValue scaled_int(const char* text) {
  const char* p = text;
  while (*p >= '0' && *p <= '9') ++p;
  double factor = 0;
  switch (*p) {
    case 'G': factor = 1e9; break;
    case 'K': case 'k': factor = 1e3; break;
    case 'M': factor = 1e6; break;
    default: return ilMakeFloat(iliScaledFloat(text));
  }
  double number = std::strtod(std::string(text, size_t(p - text)).c_str(), nullptr);
  double product = number * factor;
  if (number > 2147483647.0 || product > 2147483647.0) return ilMakeFloat(product);
  return ilMakeInt(int64_t(product));
}

struct Parser {
  int tok = -1;
  int tok_line = 0;
  std::string text;
  int depth = 0;
  int line_mode = 1;

  int peek() {
    if (tok < 0) {
      tok = ilYYLex();
      tok_line = scan().token_line;
      text = iliTokenText();
    }
    return tok;
  }
  void next() { tok = -1; }
  void expect(int t) {
    if (peek() != t) syntax_error();
    next();
  }
  // Records an opening bracket before the next token is scanned.
  int open_bracket(int ch) {
    int saved = scan().innermost;
    scan().innermost = tok_line * 256 + ch;
    next();
    return saved;
  }

  bool is_identifier(int t) { return t == T_SPECIAL_ID || t == T_IDENTIFIER || t == T_ATSIGN; }

  ilValue identifier() {
    int t = peek();
    std::string name = text;
    next();
    if (t == T_IDENTIFIER) return name == "nil" ? ilNil : sym(name.c_str());
    if (t == T_SPECIAL_ID) return iliTokenSymbol(name.c_str());
    // '@' and a keyword: an identifier or a string.  The name's length is
    // checked before any symbol is made of it.
    int k = peek();
    std::string key;
    if (k == T_STRING) {
      key = iliStringEscapes(text.c_str(), false);
      next();
    } else if (k == T_SPECIAL_ID) {
      key = std::strchr(text.c_str(), '\\') ? iliStringEscapes(text.c_str(), true) : text;
      next();
    } else if (k == T_IDENTIFIER) {
      key = text;
      next();
    } else if (k == T_ATSIGN) {
      ilValue s = identifier();
      key = ilGetPName(s);
    } else {
      syntax_error();
    }
    if (key.size() > size_t(kKeywordMax)) {
      char message[64];
      std::snprintf(message, sizeof message, "keywords are limited to %d characters", kKeywordMax);
      syntax_error(message);
    }
    return iliPrefixedSymbol('@', key.c_str());
  }

  // The expressions of a line, braces or a call, up to the closing token.
  ilValue expression_list(int* count, Val* last) {
    ilValue head = ilNil, tail = ilNil;
    *count = 0;
    for (;;) {
      *last = expression(1);
      append(head, tail, last->v);
      ++*count;
      if (peek() != T_SPACE) return head;
      next();
    }
  }

  Val paren_list() {
    int line = tok_line;
    int saved = open_bracket('(');
    Val out;
    if (peek() == T_RIGHT_PAREN) {
      next();
      scan().innermost = saved;
      return out;
    }
    ilValue head = ilNil, tail = ilNil;
    int count = 0;
    Val last;
    for (;;) {
      last = expression(1);
      append(head, tail, last.v);
      ++count;
      if (peek() == T_SPACE) {
        next();
        if (peek() == T_MEMBER) {
          if (!iliReaderSwitches().improper_lists) syntax_error();
          next();
          Val rest = expression(1);
          ilRplacd(tail, rest.v);
          expect(T_RIGHT_PAREN);
          scan().innermost = saved;
          set_line(head, line);
          return {head, K_LIST, false};
        }
        continue;
      }
      if (peek() == T_RIGHT_PAREN) break;
      syntax_error();
    }
    next();
    scan().innermost = saved;
    if (count == 1 && last.kind == K_INFIX) return last;
    set_line(head, line);
    return {head, K_LIST, false};
  }

  ilValue form2(const char* op, ilValue a, int line) {
    ilValue f = ilList2(sym(op), a);
    set_line(f, line);
    return f;
  }
  ilValue form3(const char* op, ilValue a, ilValue b, int line) {
    ilValue f = ilList3(sym(op), a, b);
    set_line(f, line);
    return f;
  }

  Val prefix() {
    int t = peek();
    int line = tok_line;
    switch (t) {
      case T_SPACE: {
        next();
        return expression(kPrefixLevel + 1);
      }
      case T_MINUS: {
        next();
        Val x = expression(kPrefixLevel + 1);
        if (ilIsFixnum(x.v)) return {ilMakeInt(-ilGetInt(x.v)), K_INFIX, false};
        if (ilIsFloat(x.v)) return {ilMakeFloat(-ilGetDouble(x.v)), K_INFIX, false};
        if (ilIsNil(x.v)) {
          warn("nil is an illegal argument for unary minus");
          return {ilNil, K_INFIX, false};
        }
        return {form2("minus", x.v, line), K_INFIX, false};
      }
      case T_BNOT:
      case T_LNOT: {
        next();
        Val x = expression(kPrefixLevel + 1);
        return {form2(t == T_BNOT ? "bnot" : "null", x.v, line), K_INFIX, false};
      }
      case T_QUOTE: {
        next();
        Val x = expression(kPrefixLevel + 1);
        return {form2("quote", x.v, line), K_LIST, false};
      }
      case T_BACKQUOTE: {
        next();
        ++scan().backquote_depth;
        Val x = expression(kPrefixLevel + 1);
        --scan().backquote_depth;
        return {form2("_backquote", x.v, line), K_LIST, false};
      }
      case T_COMMA: {
        next();
        const char* op = "_comma";
        if (peek() == T_ATSIGN) {
          next();
          op = "_commaAt";
        }
        Val x = expression(kPrefixLevel + 1);
        return {form2(op, x.v, line), K_LIST, false};
      }
      case T_READ_EVAL: {
        next();
        Val x = expression(kPrefixLevel + 1);
        ilValue v = iliReadTimeEval(x.v);
        return {v, ilIsListWord(v) ? K_LIST : K_ATOM, false};
      }
      case T_INCREMENT:
      case T_DECREMENT: {
        next();
        if (!is_identifier(peek())) syntax_error();
        ilValue x = identifier();
        return {form2(t == T_INCREMENT ? "preincrement" : "predecrement", x, line), K_INFIX, false};
      }
      case T_LEFT_PAREN:
        return paren_list();
      case T_VECTOR_LIT: {
        next();
        if (peek() != T_LEFT_PAREN) syntax_error();
        int saved = open_bracket('(');
        ilValue items = ilNil;
        if (peek() != T_RIGHT_PAREN) {
          int count;
          Val last;
          items = expression_list(&count, &last);
        }
        expect(T_RIGHT_PAREN);
        scan().innermost = saved;
        if (ilIsNil(items)) return {ilEmptyVector(), K_ATOM, false};
        return {ilCallBuiltin(sym("listToVector"), 1, &items), K_ATOM, false};
      }
      case T_LEFT_BRACE: {
        int saved = open_bracket('{');
        int count;
        Val last;
        ilValue items = expression_list(&count, &last);
        expect(T_RIGHT_BRACE);
        scan().innermost = saved;
        ilValue f = ilCons(sym("progn"), items);
        set_line(f, line);
        return {f, K_LIST, false};
      }
      case T_FUNCTION_ID: {
        ilValue f = iliTokenSymbol(text.c_str());
        next();
        if (peek() != T_LEFT_PAREN) syntax_error();
        int saved = open_bracket('(');
        ilValue args = ilNil;
        if (peek() != T_RIGHT_PAREN) {
          int count;
          Val last;
          args = expression_list(&count, &last);
        }
        expect(T_RIGHT_PAREN);
        scan().innermost = saved;
        ilValue call = ilCons(f, args);
        set_line(call, line);
        trace("FunctionCall", call);
        return {call, K_LIST, true};
      }
      case T_SPECIAL_ID:
      case T_IDENTIFIER:
      case T_ATSIGN: {
        ilValue x = identifier();
        int after = peek();
        if (after == T_INCREMENT || after == T_DECREMENT) {
          int op_line = tok_line;
          next();
          return {form2(after == T_INCREMENT ? "postincrement" : "postdecrement", x, op_line), K_INFIX, false};
        }
        if (after == T_PTR_NUM) {
          ilValue p = ilMakePtr(reinterpret_cast<void*>(std::strtoull(text.c_str() + 1, nullptr, 16)));
          next();
          ilValue q = form2("quote", x, line);
          return {form3("_ilAddrToObj", q, p, line), K_LIST, false};
        }
        return {x, K_ATOM, false};
      }
      case T_PTR_NUM: {
        ilValue p = ilMakePtr(reinterpret_cast<void*>(std::strtoull(text.c_str() + 1, nullptr, 16)));
        next();
        return {p, K_ATOM, false};
      }
      case T_DECIMAL_INT: {
        ilValue v = ilMakeInt(std::strtoll(text.c_str(), nullptr, 10));
        next();
        return {v, K_ATOM, false};
      }
      case T_HEX_INT: {
        ilValue v = ilMakeInt(int32_t(uint32_t(std::strtoull(text.c_str() + 2, nullptr, 16))));
        next();
        return {v, K_ATOM, false};
      }
      case T_OCTAL_INT: {
        ilValue v = ilMakeInt(int32_t(uint32_t(std::strtoull(text.c_str(), nullptr, 8))));
        next();
        return {v, K_ATOM, false};
      }
      case T_BINARY_INT: {
        ilValue v = iliBinaryValue(text.c_str() + 2);
        next();
        return {v, K_ATOM, false};
      }
      case T_BAD_INT: {
        warn("Illegal integer format = " + text + ", 0 assumed");
        next();
        return {ilMakeInt(0), K_ATOM, false};
      }
      case T_FLOAT_NUM: {
        ilValue v = ilMakeFloat(std::atof(text.c_str()));
        next();
        return {v, K_ATOM, false};
      }
      case T_SCALED_INT: {
        ilValue v = scaled_int(text.c_str());
        next();
        return {v, K_ATOM, false};
      }
      case T_SCALED_FLOAT: {
        ilValue v = ilMakeFloat(iliScaledFloat(text.c_str()));
        next();
        return {v, K_ATOM, false};
      }
      case T_STRING: {
        std::string s = iliStringEscapes(text.c_str(), false);
        next();
        return {ilMakeStringN(s.data(), s.size()), K_ATOM, false};
      }
      case T_UNQUOTED_STRING: {
        ilValue v = ilMakeString(text.c_str());
        next();
        return {v, K_ATOM, false};
      }
      case T_LEXERROR:
        next();
        return {ilNil, K_ATOM, false};
      default:
        syntax_error();
    }
  }

  ilValue assignment(ilValue left, ilValue right, int line) {
    if (ilIsSymbol(left) && left != ilSymT() && left != sym("oblist") && left != sym("unbound"))
      return form3("setq", left, right, line);
    if (ilIsNil(left)) {
      warn("nil cannot be assigned to");
      return sym("ERROR");
    }
    if (ilIsSymbol(left)) {
      warn(std::string(ilGetPName(left)) + " is a reserved name and cannot be assigned to");
      return sym("ERROR");
    }
    if (ilIsListWord(left)) {
      ilValue op = ilCar(left);
      ilValue a = ilCar(ilCdr(left));
      ilValue b = ilCar(ilCdr(ilCdr(left)));
      ilValue c = ilCar(ilCdr(ilCdr(ilCdr(left))));
      auto is = [&](const char* name) { return op == sym(name); };
      ilValue f = ilNil;
      if (is("getqq")) f = ilList4(sym("putpropqq"), a, right, b);
      else if (is("getq")) f = ilList4(sym("putpropq"), a, right, b);
      else if (is("getSGq")) f = ilList4(sym("setSGq"), a, right, b);
      else if (is("bitfield")) f = ilMakeList5(sym("setqbitfield"), a, right, b, c);
      else if (is("bitfield1")) f = ilList4(sym("setqbitfield1"), a, right, b);
      else if (is("arrayref")) f = ilList4(sym("setarray"), a, b, right);
      else if (is("_comma")) f = ilList3(sym("setq"), left, right);
      if (f) {
        set_line(f, line);
        return f;
      }
    }
    std::string printed = ilPrintToString(left);
    if (printed.size() > 255) printed.resize(255);
    warn("illegal left hand side of assignment operator - " + printed);
    return sym("ERROR");
  }

  ilValue binary(int t, Val left, Val right, int line) {
    bool im = iliReaderSwitches().integer_mode;
    ilValue a = left.v, b = right.v;
    switch (t) {
      case T_ASSIGNMENT: return assignment(a, b, line);
      case T_COLON: return form3("range", a, b, line);
      case T_LOR: return iliMakeOperatorForm(sym("or"), a, b, line);
      case T_LAND: return iliMakeOperatorForm(sym("and"), a, b, line);
      case T_BOR: return iliMakeOperatorForm(sym("bor"), a, b, line);
      case T_BNOR: return iliMakeOperatorForm(sym("bnor"), a, b, line);
      case T_BAND: return iliMakeOperatorForm(sym("band"), a, b, line);
      case T_BNAND: return iliMakeOperatorForm(sym("bnand"), a, b, line);
      case T_BXOR: return iliMakeOperatorForm(sym("bxor"), a, b, line);
      case T_BXNOR: return iliMakeOperatorForm(sym("bxnor"), a, b, line);
      case T_EQ: return form3(im ? "eq" : "equal", a, b, line);
      case T_NEQ: return form3(im ? "neq" : "nequal", a, b, line);
      case T_LT: return form3("lessp", a, b, line);
      case T_LEQ: return form3("leqp", a, b, line);
      case T_GT: return form3("greaterp", a, b, line);
      case T_GEQ: return form3("geqp", a, b, line);
      case T_LEFTSHIFT: return form3("leftshift", a, b, line);
      case T_RIGHTSHIFT: return form3("rightshift", a, b, line);
      case T_PLUS: return iliMakeOperatorForm(sym(im ? "xplus" : "plus"), a, b, line);
      case T_MINUS: return iliMakeOperatorForm(sym(im ? "xdifference" : "difference"), a, b, line);
      case T_DIVIDE: return iliMakeOperatorForm(sym(im ? "xquotient" : "quotient"), a, b, line);
      case T_MULTIPLY: return iliMakeOperatorForm(sym(im ? "xtimes" : "times"), a, b, line);
      case T_EXPT: return form3("expt", a, b, line);
      case T_MEMBER: return form3("getqq", a, b, line);
      case T_DBMEMBERPTR: return form3("getSGq", a, b, line);
      case T_MEMBERPTR:
        if (right.call) {
          ilValue get = form3("getq", a, ilCar(b), line);
          ilValue f = ilCons(sym("funcall"), ilCons(get, ilCdr(b)));
          set_line(f, line);
          return f;
        }
        return form3("getq", a, b, line);
      default: syntax_error();
    }
  }

  Val expression(int min_level) {
    if (++depth > kStackLimit) {
      iliParseError(true, "yacc stack overflow");
      throw Abandon{};
    }
    Val x = prefix();
    for (;;) {
      int t = peek();
      int line = tok_line;
      if (t == T_LEFT_BRACKET && kSubscriptLevel >= min_level) {
        int saved = open_bracket('[');
        Val i = expression(1);
        expect(T_RIGHT_BRACKET);
        scan().innermost = saved;
        x = {form3("arrayref", x.v, i.v, line), K_INFIX, false};
        continue;
      }
      if (t == T_BITFIELD && kBitfieldLevel >= min_level) {
        std::string b = text;
        next();
        size_t open = b.find('<');
        size_t colon = b.find(':');
        size_t close = b.find('>');
        ilValue m = bitfield_part(b.substr(open + 1, (colon == std::string::npos ? close : colon) - open - 1));
        if (colon == std::string::npos) {
          x.v = form3("bitfield1", x.v, m, line);
        } else {
          ilValue n = bitfield_part(b.substr(colon + 1, close - colon - 1));
          x.v = ilList4(sym("bitfield"), x.v, m, n);
          set_line(x.v, line);
        }
        x.call = false;
        continue;
      }
      int level = binary_level(t);
      if (level == 0 || level < min_level) break;
      next();
      Val right = expression(t == T_ASSIGNMENT ? level : level + 1);
      x = {binary(t, x, right, line), K_INFIX, false};
    }
    --depth;
    return x;
  }

  // One line (or one expression in line mode 0).
  ilValue top_list() {
    int t = peek();
    if (t == T_LEXEOF) {
      scan().prev = '\n';
      return ilNil;
    }
    if (t == T_EOL) return ilSymT();
    if (t == T_LEXERROR) syntax_error();
    ilValue head = ilNil, tail = ilNil;
    for (;;) {
      Val x = expression(1);
      if (line_mode == 0) {
        // The rest of the line stays for the next read.
        if (peek() == T_EOL || peek() == T_LEXEOF) scan().prev = '\n';
        return x.v;
      }
      append(head, tail, x.v);
      t = peek();
      if (t == T_SPACE) {
        next();
        continue;
      }
      if (t == T_EOL || t == T_LEXEOF) break;
      syntax_error();
    }
    if (read_state().errors > 0) return ilCons(sym("ERROR"), ilNil);
    trace("TopList|ExpressionList EOL", head);
    return head;
  }
};

Parser* current = nullptr;

}  // namespace

void iliSkipToEndOfLine() {
  ScanState& s = scan();
  s.skip_to_eol = true;
  int t = s.last_token;
  while (t != T_EOL && t != T_LEXEOF && t != T_LEXERROR) t = ilYYLex();
  s.skip_to_eol = false;
  if (current) current->tok = -1;
}

int ilYYParse() {
  Parser p;
  p.line_mode = read_state().line_mode;
  Parser* outer = current;
  current = &p;
  try {
    ilValue v = p.top_list();
    current = outer;
    read_state().result = v;
    return 0;
  } catch (const Abandon&) {
    current = outer;
    return 1;
  } catch (...) {
    current = outer;
    throw;
  }
}

int iliListLine(ilValue list) { return ilIsListWord(list) ? cons_cell(list)->w2 : 0; }

std::string iliStringEscapes(const char* text, bool for_symbol) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p != '\\' || p[1] == 0) {
      out += *p;
      continue;
    }
    ++p;
    char c = *p;
    int code = -1;
    switch (c) {
      case '"': out += '"'; continue;
      case '\\': out += '\\'; continue;
      case 'b': out += '\b'; continue;
      case 'f': out += '\f'; continue;
      case 'n': out += '\n'; continue;
      case 'r': out += '\r'; continue;
      case 't': out += '\t'; continue;
      case 'v': out += '\v'; continue;
      default: break;
    }
    if (c >= '0' && c <= '7') {
      int digits = 0;
      code = 0;
      while (digits < 3 && p[digits] >= '0' && p[digits] <= '7') code = code * 8 + (p[digits++] - '0');
      if (digits == 1 && for_symbol) {
        out += c;
        continue;
      }
      if (digits == 1) warn("3 octal digits expected after backslash but found only 1");
      p += digits - 1;
      if (code > 255) {
        warn("value of 3 digit octal number following backslash must be less than 256");
        code &= 0xff;
      }
      if (code == 0) {
        warn("illegal null character (\\000) found in string/symbol");
        return out;
      }
      out += char(code);
      continue;
    }
    if (!for_symbol) warn(std::string("character found after backslash is not meaningful - ") + text);
    out += c;
  }
  return out;
}

ilValue iliTokenSymbol(const char* text) {
  std::string name = std::strchr(text, '\\') ? iliStringEscapes(text, true) : std::string(text);
  if (name == "nil") return ilNil;
  return ilIntern(name.c_str());
}

ilValue iliPrefixedSymbol(int prefix, const char* name) {
  std::string full(1, char(prefix));
  full += name;
  return ilIntern(full.c_str());
}

ilValue iliMakeOperatorForm(ilValue op, ilValue left, ilValue right, int line) {
  ilValue tail = ilCons(right, ilNil);
  if (iliReaderSwitches().merge_mode && ilIsListWord(left) && ilCar(left) == op) {
    ilNconc2(left, tail);
    return left;
  }
  ilValue f = ilCons(op, ilCons(left, tail));
  set_line(f, line);
  return f;
}

double iliScaledFloat(const char* text) {
  size_t n = std::strlen(text);
  if (n == 0) return 0;
  char letter = text[n - 1];
  std::string number(text, n - 1);
  if (number.find_first_of("eE") != std::string::npos) {
    volatile double zero = 0.0;
    return std::atof(number.c_str()) / zero;
  }
  int power = 0;
  switch (letter) {
    case 'Y': power = 24; break;
    case 'Z': power = 21; break;
    case 'E': power = 18; break;
    case 'P': power = 15; break;
    case 'T': power = 12; break;
    case 'G': power = 9; break;
    case 'M': power = 6; break;
    case 'K': case 'k': power = 3; break;
    case '%': power = -2; break;
    case 'm': power = -3; break;
    case 'u': power = -6; break;
    case 'n': power = -9; break;
    case 'p': power = -12; break;
    case 'f': power = -15; break;
    case 'a': power = -18; break;
    case 'z': power = -21; break;
    case 'y': power = -24; break;
    default: break;
  }
  char buffer[600];
  std::snprintf(buffer, sizeof buffer, "%se%d", number.c_str(), power);
  return std::atof(buffer);
}

ilValue iliBinaryValue(const char* digits) {
  uint32_t v = 0;
  for (const char* p = digits; *p; ++p) v = (v << 1) | (*p != '0' ? 1u : 0u);
  return ilMakeInt(int32_t(v));
}
