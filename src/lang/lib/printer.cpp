// The printer: the notation of every value on a port or into a text buffer,
// limits, the infix notation, pretty printing and the printing built-ins.
#include "lang/lib/printer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/core/listing.h"
#include "lang/core/native_call.h"
#include "lang/core/vcode.h"
#include "lang/lib/objects.h"
#include "lang/lib/ports.h"
#include "lang/lib/system.h"
#include "runtime/kw.h"

using namespace il;

namespace {

// Turns values into text and lists the interpreter's stack. Text passes through a Sink to a port
// or a growing buffer: print_value hands lists to print_list, which may try print_infix first, and
// other values to print_atom, and these call print_value again for the parts. ilPrintValue starts
// a print, and ilPrintString collects one as a string. The switches, the counters and the variable
// _globalindent are shared by all prints, so a nested print affects the outer one. The stack
// listings read frames from the newest down and print their forms through the same path.
ilPrinterSwitches switches;
// print_list compares this count before and after the elements to learn whether a line break fell
// inside the list.
long lines_printed = 0;     // counted by terpri
// Lets print_list leave out the break before a nested list when nothing stands on the line yet.
bool text_on_line = false;  // something was written since the last terpri
// Runs on over all prints, so that poll_interrupt's test also comes round during a long series of
// short ones.
long items_printed = 0;

ilValue symbol_named(const char* name) { return ilIntern(name); }
ilValue value_of(const char* name) { return symbol_cell(symbol_named(name))->value; }

// An integer variable as a limit; anything else means no limit.
int limit_of(const char* name) {
  ilValue v = value_of(name);
  if (ilIsFixnum(v)) return int(ilGetInt(v));
  return ilNoLimit;
}

// Where the text goes.
struct Sink {
  // Used only while buffer is null; ilPrintValue sets it to nil when a buffer is given.
  ilValue port;
  ilTextBuffer* buffer;
  // Set when the buffer cannot take more text. From then on put drops its text and print_value
  // returns at once, so a huge value is not walked for nothing. A port's error code is not
  // recorded here.
  bool failed = false;

  bool space = false;  // a separating space not yet written

  // Writes the pending space first, if there is one. The flag is cleared before the inner call,
  // which would otherwise call itself without end. An empty string writes nothing and leaves the
  // space pending.
  void put(const char* s) {
    if (failed || !*s) return;
    if (space) {
      space = false;
      put(" ");
    }
    text_on_line = true;
    if (buffer) {
      if (!ilTextBufferAppendString(buffer, s)) failed = true;
    } else {
      ilPortPuts(s, port);
    }
  }
  void put(const std::string& s) { put(s.c_str()); }
  // The formatted text is cut at 511 characters, so text of unbounded length, such as strings and
  // symbol names in symbol_text, goes through put instead.
  void putf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char b[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(b, sizeof b, format, args);
    va_end(args);
    put(b);
  }
};

// Ends the line and indents the next one by the value of _globalindent, which print_list raises by
// one for each nested list. A pending space is dropped, so no line ends in a blank.
void newline_and_indent(Sink& out) {
  out.space = false;
  if (out.buffer) {
    out.put("\n");
  } else {
    ilTerpri(out.port);
  }
  ++lines_printed;
  text_on_line = false;
  ilValue indent = value_of("_globalindent");
  long n = ilIsFixnum(indent) ? long(ilGetInt(indent)) : 0;
  // Two levels make one tab and an odd level adds four spaces: level 5 gives two tabs and four
  // spaces. Zero, a negative number or a value that is not an integer gives no indentation.
  std::string pad(size_t(n > 0 ? n / 2 : 0), '\t');
  if (n > 0 && n % 2) pad += "    ";
  if (!pad.empty()) {
    out.put(pad);
  }
}

// Codes 8 to 13 index the letters directly, so 10 becomes \n. Other codes become three octal
// digits, so 27 becomes \033; the fixed width keeps a digit that follows from being read as part
// of the code.
void escape_char(std::string& s, unsigned char c) {
  static const char* const kLetters = "btnvfr";
  if (c >= 8 && c <= 13) {
    s += '\\';
    s += kLetters[c - 8];
  } else {
    char b[8];
    std::snprintf(b, sizeof b, "\\%03o", c);
    s += b;
  }
}

// Gives the quoted form of a string. The length is passed in, so a zero byte inside the string is
// written as \000 rather than ending it. Bytes of 127 and above become octal escapes as well,
// which keeps the result plain ASCII.
std::string string_text(const char* chars, size_t n) {
  std::string s = "\"";
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(chars[i]);
    if (c < 32 || c >= 127)
      escape_char(s, c);
    else if (c == '"')
      s += "\\\"";
    else if (c == '\\')
      s += "\\\\";
    else
      s += char(c);
  }
  return s + "\"";
}

// The ASCII punctuation that needs a backslash in a symbol. The ranges leave out ? and _, which
// are written as they are.
bool escaped_class(unsigned char c) {
  return c == ' ' || (c >= '!' && c <= '/') || (c >= ':' && c <= '>') || c == '@' ||
         (c >= '[' && c <= '^') || c == '`' || (c >= '{' && c <= '~');
}

// Gives a symbol's name with the escapes that keep it from being taken for something else: a-b
// becomes a\-b, and 12x becomes \1\2x so that it does not look like a number. An empty name
// becomes \000. Bytes above 127 pass unchanged, unlike in string_text.
std::string symbol_text(const char* name) {
  if (!*name) return "\\000";
  if (std::strcmp(name, "=>") == 0 || std::strcmp(name, "...") == 0) return name;
  std::string s;
  // True only when the name begins with a digit, so x1 needs no backslash.
  bool digit_run = name[0] >= '0' && name[0] <= '9';
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || c == 127) {
      escape_char(s, c);
      digit_run = false;
    } else if (escaped_class(c)) {
      s += '\\';
      s += char(c);
      digit_run = false;
    } else if (c >= '0' && c <= '9') {
      if (digit_run) s += '\\';
      s += char(c);
    } else {
      s += char(c);
    }
  }
  return s;
}

// A float must not look like an integer: 3.0 comes out of the format as 3 and gets .0 added, while
// 1e+20 stays as it is because of its exponent. The test on the last character keeps inf and nan
// free of the suffix. Zero is handled first, so negative zero also prints as 0.0.
std::string float_text(double d) {
  if (d == 0) return "0.0";
  char b[64];
  std::snprintf(b, sizeof b, switches.full_precision ? "%.16g" : "%.7g", d);
  std::string s = b;
  size_t last = s.size() - 1;
  if (s.find('.') == std::string::npos && s.find('e') == std::string::npos && s[last] >= '0' &&
      s[last] <= '9')
    s += ".0";
  return s;
}

// Only the low four bits of the class byte hold the class, and a value not listed counts as a
// lambda.
const char* binary_class(ilValue cell) {
  switch (binary_cell(cell)->class_byte & 0x0F) {
    case IL_PRIMOP: return "primop";
    case IL_NLAMBDA: return "nlambda";
    case IL_MACRO: return "macro";
    case IL_SYNTAX: return "syntax";
    default: return "lambda";
  }
}

// Declared ahead because arrays, infix operands and list elements all come back to it.
void print_value(Sink& out, ilValue v, int level, int length, bool pretty, bool call, bool raw);

// Prints everything that is not a list. The order of tests matters: nil and integers are settled
// first, and the address is checked before ilCellType looks at the cell, so a bad word gives a
// warning instead of a read through it.
void print_atom(Sink& out, ilValue v, bool raw) {
  if (v == ilNil) {
    out.put("nil");
    return;
  }
  if (ilIsImmediate(v) || ilIsCellOf(v, IL_FIXNUM)) {
    out.putf("%lld", static_cast<long long>(ilGetInt(v)));
    return;
  }
  if (!ilIsLispAddress(v, true)) {
    ilWarn("print", "*** Bad object at address 0x%lx", static_cast<unsigned long>(v));
    return;
  }
  unsigned long address = static_cast<unsigned long>(v);
  switch (ilCellType(v)) {
    case IL_FLONUM: out.put(float_text(ilGetDouble(v))); return;
    case IL_STRING: {
      StringCell* s = string_cell(v);
      if (raw)
        out.put(std::string(s->chars, string_length(s)));
      else
        out.put(string_text(s->chars, string_length(s)));
      return;
    }
    case IL_SYMBOL: out.put(symbol_text(pname(v))); return;
    // A port without a name prints as port:"" rather than passing NULL to the format.
    case IL_PORT: out.putf("port:\"%s\"", ilPortOf(v)->name ? ilPortOf(v)->name : ""); return;
    case IL_BINARY: {
      ilValue owner = binary_cell(v)->owner;
      if (is_symbol(owner))
        out.putf("%s:%s", binary_class(v), pname(owner));
      else
        out.putf("binary@0x%lx", address);
      return;
    }
    case IL_FUNOBJ: {
      if (ilIsClass(v)) {
        out.putf("class:%s", pname(ilClassName(v)));
        return;
      }
      ilValue name = iliGetDebugName(v);
      // The name is shown only while that symbol's function cell still holds this very object.
      // After a redefinition the older function prints by address, so two different functions do
      // not share one text.
      if (is_symbol(name) && symbol_cell(name)->function == v)
        out.putf("funobj:%s", pname(name));
      else
        out.putf("funobj@0x%lx", address);
      return;
    }
    case IL_STDOBJ: {
      // The printself generic function's method for the object's class
      // gives the text.
      ilValue generic = symbol_cell(symbol_named("printself"))->function;
      // Without a generic printself, or without a method for the class, the object prints by
      // address. A string given by the method is written without quotes; any other result is
      // printed in its normal notation.
      ilValue method = ilIsGeneric(generic) ? iliFindMethod(generic, iliClassOf(v), nullptr) : ilNil;
      if (ilIsCellOf(method, IL_FUNOBJ)) {
        ilValue text = ilFuncallArgs(method, 1, &v);
        out.put(is_string(text) ? std::string(string_cell(text)->chars, string_length(string_cell(text))) : ilPrintString(text));
        return;
      }
      out.putf("stdobj@0x%lx", address);
      return;
    }
    case IL_ENVOBJ: out.putf("envobj@0x%lx", address); return;
    case IL_ARRAY: {
      // In this mode the elements are printed without level or length limits and in list notation,
      // whatever limits the surrounding print has: an array of 1 and 2 gives #(1 2).
      if (switches.scheme_mode) {
        int64_t n = ilArraySize(v);
        if (n == 0) {
          out.put("#()");
          return;
        }
        out.put("#(");
        for (int64_t i = 0; i < n; ++i) {
          if (i) out.put(" ");
          print_value(out, ilArrayRef(v, i), ilNoLimit, ilNoLimit, false, false, raw);
        }
        out.put(")");
        return;
      }
      out.putf("%s@0x%lx", ilTypeName(IL_ARRAY), address);
      return;
    }
    case IL_OTHER: out.put(iliUserPrintName(v)); return;
    case IL_PTRNUM: out.putf("ptrnum@0x%lx", address); return;
    case IL_FREE:
      ilWarn("print", "%s %s object at address 0x%lx", "*** GC'ed or corrupted", "free", address);
      return;
    default: {
      // The name is looked up from the page's type and may be NULL, for which the warning says
      // unknown.
      const char* name = ilTypeName(page_of(v)->type);
      ilWarn("print", "%s %s object at address 0x%lx", "*** Corrupted", name ? name : "unknown", address);
      return;
    }
  }
}

// ---- infix and call notation -------------------------------------------------------

struct Op {
  // The symbol's name, compared exactly by find_op.
  const char* name;
  // The operator as written, with any surrounding spaces included, so the printing code adds none.
  const char* text;
};
// Operators with exactly one argument, written before it without parentheses: (null x) gives !x.
const Op kPrefix[] = {{"quote", "'"},      {"_backquote", "`"},   {"_comma", ","},
                      {"_commaAt", ",@"},  {"bnot", "~"},         {"null", "!"},
                      {"minus", "-"},      {"preincrement", "++"}, {"predecrement", "--"}};
const Op kPostfix[] = {{"postincrement", "++"}, {"postdecrement", "--"}};
// Operators with exactly two arguments, written between them in parentheses: (setq x 1) gives (x =
// 1). With any other count print_infix goes on to the call notation.
const Op kBinary[] = {{"setq", " = "},     {"equal", " == "},   {"range", ":"},
                      {"nequal", " != "},  {"lessp", " < "},    {"leqp", " <= "},
                      {"greaterp", " > "}, {"geqp", " >= "},    {"leftshift", " << "},
                      {"rightshift", " >> "}, {"expt", "**"},   {"getqq", "."},
                      {"getq", "->"},      {"getSGq", "~>"},    {"bor", " | "},
                      {"bxor", " ^ "},     {"band", " & "},     {"bnand", " ~& "},
                      {"bnor", " ~| "},    {"bxnor", " ~^ "}};
// Operators that take two or more arguments, with the sign repeated: (plus a b c) gives (a + b +
// c).
const Op kNary[] = {{"plus", " + "},      {"xplus", " + "},     {"difference", " - "},
                    {"xdifference", " - "}, {"times", " * "},   {"xtimes", " * "},
                    {"quotient", " / "},  {"xquotient", " / "}, {"or", " || "},
                    {"and", " && "}};

template <size_t N>
const char* find_op(const Op (&table)[N], const char* name) {
  for (const Op& op : table)
    if (std::strcmp(op.name, name) == 0) return op.text;
  return nullptr;
}

bool string_or_list(ilValue v) { return is_string(v) || ilIsList(v); }

// Whether a call of n arguments fits the head's function.
bool call_fits(ilValue head, ilValue last, long n) {
  ilValue fn = symbol_cell(head)->function;
  // print_infix lets only a few named symbols through with an empty function cell; for those an
  // autoload property decides.
  if (fn == ilNil) return ilGetPropNamed(head, "autoload") != ilNil;
  long lo = 0, hi = -1;  // -1: no upper bound
  bool nlambda = false;
  if (ilIsCellOf(fn, IL_BINARY)) {
    BinaryCell* c = binary_cell(fn);
    lo = c->required;
    // 0xFFFF in the cell stands for no upper bound, which hi expresses as -1.
    hi = c->maximum == 0xFFFF ? -1 : c->maximum;
  } else if (ilIsCellOf(fn, IL_FUNOBJ)) {
    auto* f = reinterpret_cast<FunObjCell*>(fn);
    int kind = f->kind_shape & kFunKindMask;
    lo = f->required;
    bool rest = (f->kind_shape & 0x40) != 0;
    if (kind == FK_NLambda) {
      nlambda = true;
      // An nlambda without optional parameters has no upper bound here.
      hi = f->optional ? lo + f->optional : -1;
    } else if (kind == FK_KLambda || kind == FK_SLambda) {
      hi = rest ? -1 : lo + f->optional;
    } else {
      return true;
    }
  } else {
    return true;
  }
  // One argument beyond the maximum is accepted when it is a string or a list. With one required
  // and one optional parameter, 1 or 2 arguments fit, and 3 fit only if the last is such a value.
  if (n >= lo && (hi < 0 || n <= hi)) return true;
  if (nlambda) return n == 2 && string_or_list(last);
  return hi >= 0 && n == hi + 1 && string_or_list(last);
}

// Writes a form in operator or call notation and returns true, or returns false for print_list to
// use list notation. Each false comes before the first output, and a new case must keep to that or
// the text would appear twice. The length limit is only passed on to the operands, not applied to
// their number here. (plus a (times b 2)) gives (a + (b * 2)).
bool print_infix(Sink& out, ilValue form, int level, int length, bool pretty, bool call, bool raw) {
  ilValue head = car_of(form);
  if (!is_symbol(head)) return false;
  ilValue args = cdr_of(form);
  long n = 0;
  // Holds the first four arguments, enough for the fixed forms below; the loops that take any
  // number walk the list again.
  ilValue a[4] = {0, 0, 0, 0};
  ilValue last = ilNil;
  for (ilValue l = args; l; l = cdr_of(l)) {
    // A dotted argument list cannot be written as a call, so it stays in list notation.
    if (!ilIsListWord(l)) return false;
    if (n < 4) a[n] = car_of(l);
    last = car_of(l);
    ++n;
  }
  const char* name = pname(head);
  static const char* const kUndefinedOk[] = {"_comma", "_commaAt", "getSGq", "setSGq", "_iliTCov"};
  bool defined = symbol_cell(head)->function != ilNil;
  if (!defined) {
    bool ok = false;
    for (const char* k : kUndefinedOk) ok = ok || std::strcmp(k, name) == 0;
    if (!ok) return false;
  }
  // Operands are one level deeper. A negative level means no limit and is passed on unchanged, so
  // it never counts down to the 0 that print_list tests.
  auto arg = [&](ilValue v) { print_value(out, v, level < 0 ? level : level - 1, length, pretty, call, raw); };
  const char* text;
  if (n == 1 && (text = find_op(kPrefix, name))) {
    out.put(text);
    arg(a[0]);
    return true;
  }
  if (n == 1 && (text = find_op(kPostfix, name))) {
    arg(a[0]);
    out.put(text);
    return true;
  }
  if (n == 2 && (text = find_op(kBinary, name))) {
    out.put("(");
    arg(a[0]);
    out.put(text);
    arg(a[1]);
    out.put(")");
    return true;
  }
  if (n >= 2 && (text = find_op(kNary, name))) {
    out.put("(");
    bool first = true;
    for (ilValue l = args; l; l = cdr_of(l)) {
      if (!first) out.put(text);
      first = false;
      arg(car_of(l));
    }
    out.put(")");
    return true;
  }
  auto is = [&](const char* k) { return std::strcmp(name, k) == 0; };
  // Unlike the assignments below, these are written without parentheses around them: (arrayref a
  // 2) gives a[2].
  if (n == 2 && (is("bitfield1") || is("arrayref"))) {
    bool bits = is("bitfield1");
    arg(a[0]);
    out.put(bits ? "<" : "[");
    arg(a[1]);
    out.put(bits ? ">" : "]");
    return true;
  }
  if (n == 3 && is("bitfield")) {
    arg(a[0]);
    out.put("<");
    arg(a[1]);
    out.put(":");
    arg(a[2]);
    out.put(">");
    return true;
  }
  // In the bit field assignments the value is the second argument, ahead of the bit numbers, but
  // is written last: (setqbitfield1 x 1 3) gives (x<3> = 1).
  if (n == 3 && is("setqbitfield1")) {
    out.put("(");
    arg(a[0]);
    out.put("<");
    arg(a[2]);
    out.put("> = ");
    arg(a[1]);
    out.put(")");
    return true;
  }
  if (n == 4 && is("setqbitfield")) {
    out.put("(");
    arg(a[0]);
    out.put("<");
    arg(a[2]);
    out.put(":");
    arg(a[3]);
    out.put("> = ");
    arg(a[1]);
    out.put(")");
    return true;
  }
  // Here the value is already the last argument, so the order is kept: (setarray a 2 5) gives
  // (a[2] = 5).
  if (n == 3 && is("setarray")) {
    out.put("(");
    arg(a[0]);
    out.put("[");
    arg(a[1]);
    out.put("] = ");
    arg(a[2]);
    out.put(")");
    return true;
  }
  // The property name is the third argument and the value the second: (putpropqq d 5 w) gives (d.w
  // = 5).
  if (n == 3 && (is("putpropqq") || is("putpropq"))) {
    out.put("(");
    arg(a[0]);
    out.put(is("putpropqq") ? "." : "->");
    arg(a[2]);
    out.put(" = ");
    arg(a[1]);
    out.put(")");
    return true;
  }
  // A true call flag forces the call notation whatever the argument count. The flag is handed down
  // to the operands too.
  if (!call && !call_fits(head, last, n)) return false;
  out.put(symbol_text(name));
  out.put("(");
  bool first = true;
  for (ilValue l = args; l; l = cdr_of(l)) {
    if (!first) out.put(" ");
    first = false;
    arg(car_of(l));
  }
  out.put(")");
  return true;
}

// Looks for an interrupt at every 256th value only, which keeps the cost per value small;
// ilPrintValue looks once more at its end.
void poll_interrupt() {
  if (++items_printed % 256 == 0 && kwInterrupted()) iliUserInterrupt("print", "User interrupt");
}

// Prints a list, limited in depth and length. At level 0 an ampersand stands for the whole list,
// so with level 1 (a (b c)) gives (a &), while atoms are still printed at that depth.
void print_list(Sink& out, ilValue v, int level, int length, bool pretty, bool call, bool raw) {
  if (level == 0) {
    out.put("&");
    return;
  }
  ilValue indent_symbol = 0;
  if (pretty) {
    ilValue head = car_of(v);
    if (is_symbol(head)) {
      // A symbol under the head's printself property names a function that prints the whole form
      // itself. It gets only the form; bi_pprint and pretty_print_function keep the port in
      // _ppport for it. The return comes before _globalindent is bound, so there is no binding to
      // undo.
      ilValue printer = ilGetPropNamed(head, "printself");
      if (printer != ilNil && is_symbol(printer) && symbol_cell(printer)->function != ilNil) {
        ilFuncallArgs(printer, 1, &v);
        return;
      }
    }
    // A nested list starts on a line of its own, at its siblings' indentation.
    indent_symbol = symbol_named("_globalindent");
    ilValue indent = symbol_cell(indent_symbol)->value;
    long n = ilIsFixnum(indent) ? long(ilGetInt(indent)) : 0;
    // The outermost list (n of 0) stays where it is, and text in a buffer gets no break here.
    if (n > 0 && text_on_line && !out.buffer) newline_and_indent(out);
    // The deeper indentation lasts while this list's parts are printed; it is the value
    // newline_and_indent reads.
    iliBindSymbol(indent_symbol, ilMakeInt(n + 1));
  }
  long lines_before = lines_printed;
  bool done = switches.printinfix && print_infix(out, v, level, length, pretty, call, raw);
  if (!done) {
    ilValue per_line_v = value_of("_itemsperline");
    // Without a positive _itemsperline, a pretty printed list breaks only after 32767 elements,
    // besides the breaks its nested lists make.
    long per_line = ilIsFixnum(per_line_v) && ilGetInt(per_line_v) > 0 ? long(ilGetInt(per_line_v)) : 32767;
    out.put("(");
    long count = 0;
    ilValue l = v;
    for (; ilIsListWord(l); l = cdr_of(l)) {
      if (count > 0) {
        if (pretty && count % per_line == 0)
          newline_and_indent(out);
        else
          out.space = true;
      }
      // Checked once a further element is known to exist, so a list of exactly the allowed length
      // has no dots. With length 2, (a b c) gives (a b ... ).
      if (length >= 0 && count >= length) {
        out.put("... ");
        // Cleared so that the rest is not printed as a dotted tail below.
        l = ilNil;
        break;
      }
      if (switches.tcov_print) out.putf("#%d# ", int(cons_cell(l)->w2));
      print_value(out, car_of(l), level < 0 ? level : level - 1, length, pretty, call, raw);
      ++count;
      if (out.failed) break;
    }
    // What is left when the walk ends on something other than nil is the tail of a dotted list: (a
    // . b).
    if (l != ilNil && !out.failed) {
      out.put(" . ");
      print_value(out, l, level < 0 ? level : level - 1, length, pretty, call, raw);
    }
    // After a line break inside, the closing parenthesis lines up with the
    // list's start.
    out.space = false;
    // The binding is undone before the closing break, so that break uses the outer indentation.
    // Clearing the symbol keeps the last line of the function from undoing a second binding.
    if (indent_symbol) iliUnbindSymbol();
    indent_symbol = 0;
    if (pretty && lines_printed != lines_before) newline_and_indent(out);
    out.put(")");
  }
  // Reached with the symbol still set when print_infix wrote the form and the list branch was
  // passed over.
  if (indent_symbol) iliUnbindSymbol();
}

void print_value(Sink& out, ilValue v, int level, int length, bool pretty, bool call, bool raw) {
  if (out.failed) return;
  poll_interrupt();
  if (ilIsListWord(v))
    print_list(out, v, level, length, pretty, call, raw);
  else
    print_atom(out, v, raw);
}

// An argument given as nil counts like one left out: both select the port held by the variable.
// The count is tested first, because a[index] exists only for arguments that were passed.
ilValue port_or_default(int n, ilValue* a, int index, const char* variable) {
  return n > index && a[index] != ilNil ? a[index] : value_of(variable);
}

}  // namespace

// ---- text buffers -------------------------------------------------------------------

void ilTextBufferInit(ilTextBuffer* b) {
  b->start = b->inline_area;
  b->end = b->start;
  b->capacity = sizeof b->inline_area;
  b->free = b->capacity;
  b->inline_area[0] = 0;
  b->valid = 15;
}

// Adds n bytes and keeps the text terminated. On false the earlier text is still whole and still
// belongs to the buffer, because the fields are changed only after the new memory has been
// obtained.
bool ilTextBufferAppend(ilTextBuffer* b, const char* text, size_t n) {
  if (b->valid != 15) ilError("fprintf/sprintf", "port uninitialized");
  // A capacity beyond the inline area must go with a separate block; otherwise the fields
  // contradict each other and writing would run past the area.
  if (b->capacity > sizeof b->inline_area && b->start == b->inline_area)
    ilError("formatted print", "buffer handling corruption");
  // The extra byte is for the terminator, which free does not count as used: with 10 bytes free, 9
  // characters fit and 10 make the buffer grow.
  if (b->free < n + 1) {
    size_t used = ilTextBufferLength(b);
    size_t capacity = b->capacity;
    int steps = 0;
    while (capacity - used < n + 1) {
      capacity += sizeof b->inline_area;
      // One call may add at most 1000 steps of the inline area's size, which also stops the loop
      // for an absurdly large n.
      if (++steps > 1000) {
        ilWarn("fprintf/sprintf", "insufficient memory");
        return false;
      }
    }
    char* grown;
    // The inline area is not a heap block, so the first growth allocates and copies the text with
    // its terminator. Later growths can use realloc, which leaves the old block valid when it
    // fails.
    if (b->start == b->inline_area) {
      grown = static_cast<char*>(std::malloc(capacity));
      if (grown) std::memcpy(grown, b->inline_area, used + 1);
    } else {
      grown = static_cast<char*>(std::realloc(b->start, capacity));
    }
    if (!grown) {
      ilWarn("fprintf/sprintf", "insufficient memory");
      return false;
    }
    b->start = grown;
    b->end = grown + used;
    b->capacity = capacity;
    b->free = capacity - used;
  }
  std::memcpy(b->end, text, n);
  b->end += n;
  *b->end = 0;
  b->free -= n;
  return true;
}

bool ilTextBufferAppendString(ilTextBuffer* b, const char* text) {
  return ilTextBufferAppend(b, text, std::strlen(text));
}

// Frees only a block that was allocated, then starts the buffer afresh, so it can be used again or
// released twice.
void ilTextBufferRelease(ilTextBuffer* b) {
  if (b->start != b->inline_area) std::free(b->start);
  ilTextBufferInit(b);
}

// ---- the engine and its native callers -----------------------------------------------

void ilPrintValue(ilValue v, int level, int length, ilValue port, ilTextBuffer* buffer, bool pretty,
                  bool call, bool raw) {
  Sink out{buffer ? ilNil : port, buffer};
  print_value(out, v, level, length, pretty, call, raw);
  if (kwInterrupted()) iliUserInterrupt("print", "User interrupt");
}

// Ends the line on a port, with nil standing for poport, and flushes it. A buffered port whose
// buffer is empty after the newline has nothing left to flush, so the call is left out.
void ilTerpri(ilValue port) {
  if (port == ilNil) port = value_of("poport");
  ilCheckOutputPort("terpri/ppnewline", port);
  ilPortPuts("\n", port);
  ilPortCell* p = ilPortOf(port);
  if (!(p->kind == IL_PORT_BUFFERED && p->length == 0)) p->flush(p);
  ++lines_printed;
  text_on_line = false;
}

void ilPrintln(ilValue v, ilValue port) {
  if (port == ilNil) port = value_of("poport");
  ilCheckOutputPort("print/println", port);
  ilPrintValue(v, limit_of("printlevel"), limit_of("printlength"), port, nullptr, false, false, false);
  ilTerpri(port);
}

// Prints into a buffer of its own and returns the text. An error or interrupt may leave
// ilPrintValue as an exception, so the buffer is released on that path too before the exception
// goes on.
std::string ilPrintString(ilValue v, bool limited, bool raw) {
  ilTextBuffer* b = static_cast<ilTextBuffer*>(std::malloc(sizeof(ilTextBuffer)));
  ilTextBufferInit(b);
  std::string s;
  try {
    ilPrintValue(v, limited ? limit_of("printlevel") : ilNoLimit,
                 limited ? limit_of("printlength") : ilNoLimit, ilNil, b, false, false, raw);
    s.assign(b->start, ilTextBufferLength(b));
  } catch (...) {
    ilTextBufferRelease(b);
    std::free(b);
    throw;
  }
  ilTextBufferRelease(b);
  std::free(b);
  return s;
}

// Returns true only if the whole text fitted with its terminator. With size 4, abc fits; abcd is
// cut to abc and gives false. Size 0 leaves the buffer untouched.
bool ilPrintToBuffer(ilValue v, char* buffer, size_t size) {
  if (size == 0) return false;
  std::string s = ilPrintString(v);
  std::snprintf(buffer, size, "%s", s.c_str());
  return s.size() < size;
}

std::string ilPrintToString(ilValue v) { return ilPrintString(v); }

ilPrinterSwitches& ilPrinterSwitchState() { return switches; }

namespace {

// Flushes after every message, so the text does not wait in the port while the program is held in
// a debugger.
void dbx_put(const std::string& text) {
  ilValue port = ilDbxPort();
  ilPortPuts(text.c_str(), port);
  ilPortOf(port)->flush(ilPortOf(port));
}

std::string hex_of(ilValue v) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%p", reinterpret_cast<void*>(v));
  return b;
}

// Lists variables from the newest frame down, each with its present value, and stops after limit
// lines; a negative limit lists them all. A variable bound several times appears once, at its
// newest frame.
void print_locals(ilValue port, long limit) {
  ilValue seen = ilNil, seen_scheme = ilNil;
  long printed = 0;
  // The count is the depth plus one because ks_base[depth] is itself a frame; the index is
  // unsigned, hence the decrement inside the test.
  for (size_t i = size_t(iliKSDepth() + 1); i-- > 0 && (limit < 0 || printed < limit);) {
    // Loops over classic variables save them in loop frames.
    const iliFrame& f = iliES.ks_base[i];
    ilValue s = f.type == KS_BINDING ? ilValue(f.a) : f.type == KS_LOOP_VAR ? iliLoopVariableSymbol(&f) : ilValue(ilNil);
    if (s == ilNil) continue;
    // A Scheme global holds its value in the function cell, apart from the
    // classic variable of the same name.
    bool scheme = iliLoopVariableIsSchemeGlobal(&f);
    ilValue& listed = scheme ? seen_scheme : seen;
    if (ilMemq(s, listed) != ilNil) continue;
    listed = ilCons(s, listed);
    ilValue v = scheme ? symbol_cell(s)->function : symbol_cell(s)->value;
    std::string line = ilPrintString(s) + " = " + ilPrintString(v) + "\n";
    ilPortPuts(line.c_str(), port);
    ++printed;
  }
}

}  // namespace

// A native debugger may stop the program anywhere, so the port is made on
// first use rather than at start-up.
ilValue ilDbxPort() {
  ilValue holder = ilIntern("dbxport");
  ilValue port = symbol_cell(holder)->value;
  // The port kept in dbxport is reused only while it is open and for output. Anything else found
  // there is replaced by a new port on stdout.
  if (ilIsPort(port) && ilPortOf(port)->open_state != IL_PORT_CLOSED && ilPortOf(port)->direction == IL_PORT_OUT)
    return port;
  port = ilMakePort(stdout, IL_PORT_OUT, 0, 0, "*dbxport*", 0);
  symbol_cell(holder)->value = port;
  return port;
}

void ilDbxPrint(ilValue v) { dbx_put(ilPrintString(v) + "\n"); }

void ilDbxDescribe(ilValue v) {
  if (v == ilNil) {
    dbx_put("nil\n");
    return;
  }
  // The word may come from anywhere, so its address is tested before any cell is read. A list word
  // is its cell's address plus 2, which is taken off for the test.
  if (!ilIsImmediate(v) && !ilIsCellAddress(ilIsListWord(v) ? v - 2 : v)) {
    dbx_put("Cell (" + hex_of(v) + ") not on an IL memory page\n");
    return;
  }
  int code = ilIsListWord(v) ? IL_LIST : ilIsImmediate(v) ? IL_FIXNUM : ilCellType(v);
  const char* type = ilTypeName(code);
  std::string text = "address = " + hex_of(v) + ", type = " + (type ? type : "unknown") + ", value = ";
  // A list shows only the addresses of its two halves, so even a circular one ends at once.
  if (ilIsListWord(v)) {
    text += "car : " + hex_of(car_of(v)) + ", cdr: " + hex_of(cdr_of(v));
  } else if (is_symbol(v)) {
    text += ilPrintString(symbol_cell(v)->value) + ", pname = " + pname(v);
    if (symbol_cell(v)->function != ilNil)
      text += ", function definition = " + ilPrintString(symbol_cell(v)->function);
  } else {
    text += ilPrintString(v);
  }
  dbx_put(text + "\n");
}

void ilDbxLocals() {
  ilValue port = ilDbxPort();
  print_locals(port, -1);
  ilPortOf(port)->flush(ilPortOf(port));
}

// ---- built-ins ---------------------------------------------------------------------------

namespace {

// Prints under the user's limits, without a newline.
ilValue bi_print(int n, ilValue* a) {
  ilValue port = port_or_default(n, a, 1, "poport");
  ilCheckOutputPort("print/println", port);
  ilPrintValue(a[0], limit_of("printlevel"), limit_of("printlength"), port, nullptr, false, false, false);
  return ilNil;
}

ilValue bi_println(int n, ilValue* a) {
  ilPrintln(a[0], port_or_default(n, a, 1, "poport"));
  return ilNil;
}

ilValue bi_printlev(int n, ilValue* a) {
  ilValue port = port_or_default(n, a, 3, "poport");
  ilCheckOutputPort("printlev", port);
  // A level or length that is not an integer, such as nil, means no limit.
  int level = ilIsFixnum(a[1]) ? int(ilGetInt(a[1])) : ilNoLimit;
  int length = ilIsFixnum(a[2]) ? int(ilGetInt(a[2])) : ilNoLimit;
  ilPrintValue(a[0], level, length, port, nullptr, false, false, false);
  return ilNil;
}

ilValue bi_pprint(int n, ilValue* a) {
  ilValue port = port_or_default(n, a, 1, "poport");
  ilCheckOutputPort("pprint", port);
  // Functions found through a printself property receive only the form, so the port is bound here
  // for them while the print runs.
  iliBindSymbol(symbol_named("_ppport"), port);
  ilPrintValue(a[0], ilNoLimit, ilNoLimit, port, nullptr, true, false, false);
  iliUnbindSymbol();
  return ilNil;
}

void pretty_print_function(ilValue symbol, ilValue port) {
  ilCheckOutputPort("pp", port);
  if (!is_symbol(symbol)) return;
  iliBindSymbol(symbol_named("_ppport"), port);
  ilValue fn = symbol_cell(symbol)->function;
  if (fn == ilNil) {
    ilPrintValue(symbol_cell(symbol)->value, ilNoLimit, ilNoLimit, port, nullptr, true, false, false);
    ilTerpri(port);
  } else if (ilIsCellOf(fn, IL_BINARY)) {
    std::string s = std::string("pp : ") + pname(symbol) + " is a binary function and cannot be pretty printed\n";
    ilPortPuts(s.c_str(), port);
  } else if (symbol_cell(symbol)->fn_flags & 0x02) {
    std::string s = std::string("pp : ") + pname(symbol) + " is a read protected function and cannot be pretty printed\n";
    ilPortPuts(s.c_str(), port);
  } else if (ilIsCellOf(fn, IL_FUNOBJ)) {
    // The source list (lambda params . body) comes back as the definition
    // that makes it again.
    ilValue source = iliVcodeDecomp(fn, -1, -1, false);
    // The source is (lambda params . body), so its second element is the parameters and the rest
    // after that the body.
    ilValue params = car_of(cdr_of(source)), body = cdr_of(cdr_of(source));
    int kind = reinterpret_cast<FunObjCell*>(iliFunCodeObject(fn))->kind_shape & kFunKindMask;
    ilValue definition;
    // A generic keeps its name and parameters apart, as in (defgeneric f (x) ...), while the
    // others put the name in front of the parameters, as in (procedure (f x) ...).
    if (kind == FK_GLambda) {
      definition = ilCons(symbol_named("defgeneric"), ilCons(symbol, ilCons(params, body)));
    } else {
      const char* head = kind == FK_Macro ? "mprocedure" : kind == FK_NLambda ? "nprocedure" : "procedure";
      definition = ilCons(symbol_named(head), ilCons(ilCons(symbol, params), body));
    }
    ilPrintValue(definition, ilNoLimit, ilNoLimit, port, nullptr, true, false, false);
    ilTerpri(port);
  } else {
    iliUnbindSymbol();
    ilErrorWithValue("pp", "illegal function definition", fn);
  }
  iliUnbindSymbol();
}

// pp is a special form: the symbol comes as written, the port evaluated.
ilValue bi_pp(int n, ilValue* a) {
  ilValue port = n > 1 ? a[1] : ilNil;
  if (port == ilNil) port = value_of("poport");
  if (!ilIsCellOf(port, IL_PORT)) ilErrorWithValue("pp", "second argument must be a port or nil", port);
  pretty_print_function(a[0], port);
  return ilNil;
}

ilValue bi_ppnewline(int n, ilValue* a) {
  ilValue port = port_or_default(n, a, 0, "poport");
  // Goes through newline_and_indent, so a printing function called during pretty printing gets the
  // current indentation. The port is checked by ilTerpri there.
  Sink out{port, nullptr};
  newline_and_indent(out);
  return ilNil;
}

ilValue bi_terpri(int n, ilValue* a) {
  ilTerpri(port_or_default(n, a, 0, "poport"));
  return ilNil;
}

// Uses no limits, so printlevel and printlength do not shorten the result.
ilValue bi_printstring(int, ilValue* a) { return ilMakeString(ilPrintString(a[0]).c_str()); }

// Prints a message list. A string or symbol in front is written plain, and a second element
// follows a dash in its normal notation only when the list has exactly two: ("open" "a.il") gives
// open - "a.il". Poport and errport are drained before the message, and the message's own port
// after it.
ilValue bi_print_error(int n, ilValue* a) {
  ilDrainPort(value_of("poport"));
  ilDrainPort(value_of("errport"));
  ilValue port = port_or_default(n, a, 1, "errport");
  ilCheckOutputPort("printError", port);
  ilValue first = ilCar(a[0]);
  if (is_string(first) || is_symbol(first))
    ilPortPuts(ilGetString(first), port);
  else
    ilPrintValue(first, ilNoLimit, ilNoLimit, port, nullptr, false, false, false);
  if (ilLength(a[0]) == 2) {
    ilPortPuts(" - ", port);
    ilPrintValue(ilCar(ilCdr(a[0])), ilNoLimit, ilNoLimit, port, nullptr, false, false, false);
  }
  ilPortPuts("\n", port);
  ilDrainPort(port);
  return ilNil;
}

// A call frame stopped at its function's entry point (a break on entering
// it) is running no form yet.
bool stopped_at_entry(const iliFrame& f) {
  if (!f.b || !ilIsCellOf(f.b, IL_FUNOBJ) || !f.a) return false;
  ilValue code_obj = iliFunCodeObject(f.b);
  if (!ilIsCellOf(code_obj, IL_FUNOBJ)) return false;
  const FunObjCell* c = reinterpret_cast<const FunObjCell*>(code_obj);
  const ilValue* pc = reinterpret_cast<const ilValue*>(f.a);
  // The saved position must lie inside this function's code before the word it points to is read.
  if (!c->code || pc < c->code || pc >= c->code + c->length || !ilVIsInstruction(*pc)) return false;
  return ilVBaseOpcode(ilVOpcode(ilVWord(*pc))) == V_DebugEnterFun;
}

// Stack forms print with the trace's own limits, so that a deep argument
// cannot flood the trace.
int trace_limit(const char* name) {
  ilValue v = value_of(name);
  // Falls back to 3 rather than to no limit, unlike limit_of.
  return ilIsFixnum(v) ? int(ilGetInt(v)) : 3;
}

void trace_line(ilValue v, ilValue port) {
  ilPrintValue(v, trace_limit("tracelevel"), trace_limit("tracelength"), port, nullptr, false, false, false);
  ilPortPuts("\n", port);
}

// Gives NULL for other frame types, which the callers use as the test for a primitive's frame.
const char* primitive_frame_name(int type) {
  switch (type) {
    case KS_MAP: return "map";
    case KS_MAPC: return "mapc";
    case KS_MAPCAR: return "mapcar";
    case KS_MAPCAN: return "mapcan";
    case KS_MAPLIST: return "maplist";
    case KS_FUNCALL: return "funcall";
    default: return nullptr;
  }
}

std::string hex(uintptr_t x) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(x));
  return text;
}

// One frame of the debugger's listing (a count of -1): every frame with a
// title naming its kind.  False when the frame prints nothing.
bool titled_frame(const iliFrame& f, ilValue port) {
  auto puts = [&](const std::string& text) { ilPortPuts(text.c_str(), port); };
  auto value = [&](ilValue v) { ilPrintValue(v, ilNoLimit, ilNoLimit, port, nullptr, false, false, false); };
  int type = f.type;
  if (iliIsCallFrame(type)) {
    // Top-level code has no function of its own: its evaluation frame below
    // shows the form.
    if (!f.b || !ilIsCellOf(ilValue(f.b), IL_FUNOBJ)) return false;
    puts("Call Frame: ");
    ilValue name = iliGetDebugName(ilValue(f.b));
    // A function whose debug name is the symbol unknown is treated as having no name.
    bool named = is_symbol(name) && name != ilIntern("unknown");
    if (named) {
      value(name);
      puts(" points to ");
    }
    ilValue form = stopped_at_entry(f) ? 0 : iliVcodeFrameForm(f);
    if (stopped_at_entry(f)) {
      puts("entry of ");
      value(name);
      puts("\n");
    } else if (named && ilIsFnReadProtected(name)) {
      puts("(... in ");
      value(name);
      puts(" ...)\n");
    } else {
      // When no form can be found for the frame, the function object is printed instead.
      trace_line(form ? form : ilValue(f.b), port);
    }
    return true;
  }
  if (const char* primitive = primitive_frame_name(type)) {
    puts(std::string("Primitive Op: ") + primitive + "\n");
    return true;
  }
  switch (type) {
    case KS_EVAL: case KS_NATIVE_EVAL: case KS_NATIVE_CALL: case KS_DEBUG_CALL: {
      puts(type == KS_EVAL ? "Call Eval Frame: " : type == KS_NATIVE_EVAL ? "C Eval Frame: "
           : type == KS_NATIVE_CALL ? "C Apply Frame: " : "Debug Call Frame: ");
      ilValue form = ilValue(f.b);
      // This frame holds the function in b and the arguments in a, so a call form is put together
      // for printing. If a holds no list, the form is just the name in parentheses.
      if (type == KS_NATIVE_CALL && f.b) {
        ilValue fn = ilValue(f.b);
        ilValue name = ilIsCellOf(fn, IL_BINARY) ? binary_cell(fn)->owner
                       : ilIsCellOf(fn, IL_FUNOBJ) ? iliGetDebugName(fn) : fn;
        form = ilCons(name, ilIsListWord(ilValue(f.a)) ? ilValue(f.a) : ilNil);
      }
      trace_line(form, port);
      return true;
    }
    case KS_UNIT: case KS_MARKER:
      puts("(... in (native) ");
      value(ilValue(f.b));
      puts(" ...)\n");
      return true;
    case KS_APPLY: puts("Apply Frame: " + hex(f.b) + "\n"); return true;
    case KS_GENERIC: puts("Next Method Frame: " + hex(f.a) + ", " + hex(f.b) + "\n"); return true;
    case 29: puts("ccMarker\n"); return true;
    case 31: puts("Debug Parser Frame: " + hex(f.a) + "\n"); return true;
    case KS_PROG: case 38: puts("Prog Level Frame: addr = " + hex(f.a) + "\n"); return true;
    case KS_BINDING:
      puts("Local Variable: name = ");
      value(ilValue(f.a));
      puts(", value = ");
      value(symbol_cell(ilValue(f.a))->value);
      puts("\n");
      return true;
    case KS_LOOP_VAR: puts("VBind Frame: pp = " + hex(f.a) + "\n"); return true;
    case 36: trace_line(ilValue(f.b), port); return true;
    case KS_ERRSET: puts("ErrSet Level Frame: addr = " + hex(f.a) + "\n"); return true;
    case KS_TOPLEVEL: puts("Top Level Frame: addr = " + hex(f.a) + "\n"); return true;
    case KS_CATCH_TOP: puts("Catch Level Frame: addr = " + hex(f.a) + "\n"); return true;
    case 42:
      puts("ExnHandler Frame: addr = " + hex(f.a) + ", tag = ");
      value(ilValue(f.b));
      puts("\n");
      return true;
    case KS_NATIVE_CLEANUP: puts("Cleanup Frame, func: " + hex(f.a) + ", arg: " + hex(f.b) + "\n"); return true;
    // These give false, so the caller does not count them among the printed frames.
    case KS_CLEANUP_HOOK: case KS_CANCELLED: return false;
    case KS_UNIT2: puts("KBindBunch Frame: syms = " + hex(f.a) + " vals = " + hex(f.b) + "\n"); return true;
    // Types from 48 up share one title; a lower type not listed above gives a warning and is not
    // counted.
    default:
      if (type >= 48) {
        puts("Compiler Frame: " + hex(f.b) + "\n");
        return true;
      }
      ilWarn("stacktrace", "Unknown stack type 0x%x\n", unsigned(type));
      return false;
  }
}

// In where mode each printed frame is followed by its environment and
// variable lines.  The calls-only flag is read for its place among the
// arguments; no listing differs by it.
ilValue stack_trace(int n, ilValue* a, bool where) {
  long count = 1000, skip = 1;
  bool calls_only = true;
  ilValue port = value_of("errport");
  int next = 0;
  if (n > 0) {
    if (ilIsFixnum(a[0])) {
      count = long(ilGetInt(a[0]));
      next = 1;
    } else if (a[0] != ilNil) {
      calls_only = false;
    }
  }
  if (n > 1) {
    if (ilIsFixnum(a[1])) {
      // The second integer is the skip only if the first argument was one too: arguments 5 and 2
      // mean 5 lines after 2 skipped calls, while t and 5 mean 5 lines with the usual skip of 1.
      if (next == 1)
        skip = long(ilGetInt(a[1]));
      else
        count = long(ilGetInt(a[1]));
    } else if (a[1] != ilNil) {
      calls_only = false;
    }
  }
  if (n > 2) {
    // The third argument is a skip if it is an integer and a port otherwise; a fourth that is not
    // nil replaces the port.
    if (ilIsFixnum(a[2]))
      skip = long(ilGetInt(a[2]));
    else if (a[2] != ilNil)
      port = a[2];
  }
  if (n > 3 && a[3] != ilNil) port = a[3];
  (void)calls_only;
  // A count of 0 asks for the configured one: first ilStatusStacktrace, then the variable
  // _stacktrace, then 10. A _stacktrace of 0 turns the listing off and returns before the port is
  // even checked.
  if (count == 0 && ilStatusStacktrace() != 0) {
    count = ilStatusStacktrace();
  } else if (count == 0) {
    ilValue v = value_of("_stacktrace");
    if (ilIsFixnum(v)) {
      count = long(ilGetInt(v));
      if (count == 0) return ilMakeInt(0);
    } else {
      count = 10;
    }
  }
  ilCheckOutputPort("stacktrace/where", port);
  long printed = 0;
  long skipped = 0;
  bool more = false;
  // Written just before the first frame's line, so a listing that finds no frame has no heading.
  auto heading = [&] {
    if (printed == 0) ilPortPuts("<<< Stack Trace >>>\n", port);
  };
  auto variable_line = [&](ilValue name, ilValue v) {
    ilPortPuts("\t", port);
    ilPrintValue(name, ilNoLimit, ilNoLimit, port, nullptr, false, false, false);
    ilPortPuts(" = ", port);
    ilPrintValue(v, ilNoLimit, ilNoLimit, port, nullptr, false, false, false);
    ilPortPuts("\n", port);
  };
  // The variable a frame saved the value of: a binding's symbol, or a
  // loop's over a classic variable or a Scheme global; nil for others.
  auto saved_symbol = [&](const iliFrame& g) {
    if (g.type == KS_BINDING) return ilValue(g.a);
    return g.type == KS_LOOP_VAR ? iliLoopVariableSymbol(&g) : ilValue(ilNil);
  };
  // The value the variable bound at frame j holds for its frame: a later
  // binding or loop of the same variable keeps it as its previous value.
  // A Scheme global of a name is another variable than its classic one.
  auto bound_value = [&](size_t j) {
    const iliFrame& f = iliES.ks_base[j];
    ilValue s = saved_symbol(f);
    bool scheme = iliLoopVariableIsSchemeGlobal(&f);
    for (size_t k = j + 1; k < size_t(iliKSDepth() + 1); ++k) {
      const iliFrame& g = iliES.ks_base[k];
      if (saved_symbol(g) == s && iliLoopVariableIsSchemeGlobal(&g) == scheme) return ilValue(g.b);
    }
    return scheme ? symbol_cell(s)->function : symbol_cell(s)->value;
  };
  // A frame's variables: the environment a lexical frame runs in and its
  // own slots; the parameters bound just below a call frame (the first one
  // nearest it); the bindings its body made above it, up to the next frame
  // that prints a line of its own (whose parameters are its own), loops
  // over classic variables among them.
  auto print_variables = [&](size_t i) {
    const iliFrame& f = iliES.ks_base[i];
    if (iliIsCallFrame(f.type)) {
      ilValue env = ilNil;
      // The last argument of iliFrameLexicals matches the size of these arrays, and the two must
      // be changed together.
      ilValue names[256], values[256];
      int n = iliFrameLexicals(&f, &env, names, values, 256);
      // Clearing the lowest bit lets each comparison cover a pair of neighbouring frame types.
      int kind = f.type & ~1;
      if (kind == KS_CALL_VS || kind == KS_CALL_HEAPENV || kind == KS_CALL_ENV) {
        ilPortPuts("\tenv: ", port);
        ilPrintValue(env, ilNoLimit, ilNoLimit, port, nullptr, false, false, false);
        ilPortPuts("\n", port);
      }
      for (int k = 0; k < n; ++k) variable_line(names[k], values[k]);
      for (size_t j = i; j-- > 0;) {
        const iliFrame& g = iliES.ks_base[j];
        // Stops at the first frame that is not a parameter binding, since what lies below belongs
        // to an earlier frame.
        if (g.type != KS_BINDING || g.mark != iliParameterBindingMark) break;
        variable_line(ilValue(g.a), bound_value(j));
      }
    }
    for (size_t j = i + 1; j < size_t(iliKSDepth() + 1); ++j) {
      const iliFrame& g = iliES.ks_base[j];
      int t = g.type;
      if (iliIsCallFrame(t) || t == KS_NATIVE_CALL || t == KS_EVAL || t == KS_NATIVE_EVAL) break;
      // Parameters are bound just below their call frame, so those met on the way up belong to the
      // next call and are listed there.
      if (t == KS_BINDING && g.mark == iliParameterBindingMark) continue;
      if (saved_symbol(g) == ilNil) continue;
      variable_line(saved_symbol(g), bound_value(j));
    }
  };
  if (count == -1) {
    // Every frame below the skipped calls, titled by its kind.
    bool headed = false;
    for (size_t i = size_t(iliKSDepth() + 1); i-- > 0;) {
      const iliFrame& f = iliES.ks_base[i];
      if (f.type == KS_BOTTOM) break;
      // In this listing every frame is passed over until skip call frames have gone by, and the
      // last of those is left out as well.
      if (skipped < skip) {
        skipped += iliIsCallFrame(f.type);
        continue;
      }
      if (!headed) ilPortPuts("<<< Stack Trace >>>\n", port);
      headed = true;
      if (titled_frame(f, port)) ++printed;
    }
    return ilMakeInt(printed);
  }
  for (size_t i = size_t(iliKSDepth() + 1); i-- > 0;) {
    const iliFrame& f = iliES.ks_base[i];
    int type = f.type;
    bool call = iliIsCallFrame(type);
    // Only call frames are skipped here; other frames above them still contribute their lines.
    if (call && skipped < skip) {
      ++skipped;
      continue;
    }
    // Which line, if any, the frame contributes.
    ilValue form = 0;
    const char* native = nullptr;
    const char* primitive = primitive_frame_name(type);
    bool prints = false;
    bool entry = call && stopped_at_entry(f);
    if (entry) {
      prints = true;
    } else if (call) {
      form = iliVcodeFrameForm(f);
      // A call frame without a form to show is left out.
      prints = form != 0;
    } else if (type == KS_EVAL || type == KS_NATIVE_EVAL || type == KS_DEBUG_CALL) {
      form = ilValue(f.b);
      prints = form != 0;
    } else if (type == KS_NATIVE_CALL) {
      // A native entry of a call shows the call: the function's name and,
      // when the frame holds them, its arguments.
      if (f.b) {
        ilValue fn = ilValue(f.b);
        ilValue name = ilIsCellOf(fn, IL_BINARY)   ? binary_cell(fn)->owner
                       : ilIsCellOf(fn, IL_FUNOBJ) ? iliGetDebugName(fn)
                                                   : fn;
        ilValue args = ilIsListWord(ilValue(f.a)) ? ilValue(f.a) : ilNil;
        form = ilCons(name, args);
        prints = true;
      }
    } else if (type == KS_UNIT || type == KS_UNIT2) {
      prints = true;
      native = "native";
    } else if (primitive) {
      prints = true;
    }
    // Frames without a line are passed before the count is tested, so they use up none of it, and
    // the closing dots appear only when a further frame would really have printed.
    if (!prints) continue;
    if (printed >= count) {
      more = true;
      break;
    }
    heading();
    if (entry) {
      ilPortPuts("entry of ", port);
      ilPrintValue(iliGetDebugName(ilValue(f.b)), ilNoLimit, ilNoLimit, port, nullptr, false, false, false);
      ilPortPuts("\n", port);
    } else if (native) {
      ilPortPuts("(... in (native) ", port);
      ilPrintValue(ilValue(f.b), ilNoLimit, ilNoLimit, port, nullptr, false, false, false);
      ilPortPuts(" ...)\n", port);
    } else if (primitive) {
      ilPortPuts(primitive, port);
      ilPortPuts("\n", port);
    } else {
      // A read-protected function does not show its code.
      ilValue owner = call ? iliGetDebugName(ilValue(f.b)) : ilNil;
      // The owner is tested to be a symbol before its protection is asked for, because a
      // function's debug name need not be one.
      if (owner != ilNil && ilIsCellWord(owner) && is_symbol(owner) && ilIsFnReadProtected(owner)) {
        ilPortPuts("(... in ", port);
        ilPrintValue(owner, ilNoLimit, ilNoLimit, port, nullptr, false, false, false);
        ilPortPuts(" ...)\n", port);
      } else {
        trace_line(form, port);
      }
    }
    if (where) print_variables(i);
    ++printed;
  }
  if (more) ilPortPuts("...\n", port);
  return ilMakeInt(printed);
}

ilValue bi_stacktrace(int n, ilValue* a) { return stack_trace(n, a, false); }
ilValue bi_where(int n, ilValue* a) { return stack_trace(n, a, true); }

ilValue bi_dump(int n, ilValue* a) {
  ilValue port = value_of("errport");
  ilCheckOutputPort("dump", port);
  // An integer argument limits the number of variables; without one all are listed.
  print_locals(port, n > 0 && ilIsFixnum(a[0]) ? long(ilGetInt(a[0])) : -1);
  return ilNil;
}

// The name of the function n call frames below the one running (1: the
// caller of the function that asks); nil past the last call frame or for
// a function without a name.
ilValue bi_get_calling_function(int n, ilValue* a) {
  long wanted = n > 0 ? long(ilGetInt(a[0])) : 1;
  // Starts at -1 so that the newest call frame counts as 0: with the default of 1 the second call
  // frame from the top answers.
  long seen = -1;
  for (iliFrame* f = iliES.ks_top; f > iliES.ks_base; --f) {
    // The count moves only on call frames, because the second test is not evaluated for the
    // others.
    if (!iliIsCallFrame(f->type) || ++seen < wanted) continue;
    ilValue name = ilNil;
    if (ilIsCellOf(ilValue(f->b), IL_FUNOBJ)) {
      name = iliGetDebugName(ilValue(f->b));
    } else {
      // A call frame without a function object is named after the head of the form it runs.
      ilValue form = iliVcodeFrameForm(*f);
      if (form && ilIsListWord(form)) name = car_of(form);
    }
    return name == ilIntern("unknown") ? ilNil : name;
  }
  return ilNil;
}

// The two numbers after the function type are the least and greatest argument counts. The
// functions rely on them: bi_print reads a[0] without looking at n because its least count is 1.
// The row of nulls marks the end, as no length is passed on.
const ilBuiltinRow kPrinterRows[] = {
    {"print", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "gp", (void*)bi_print, 0},
    {"println", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "gp", (void*)bi_println, 0},
    {"printlev", 1, nullptr, IL_LAMBDA_VEC, 3, 4, "gxxp", (void*)bi_printlev, 0},
    {"pprint", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "gp", (void*)bi_pprint, 0},
    {"ppnewline", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "p", (void*)bi_ppnewline, 0},
    {"terpri", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "p", (void*)bi_terpri, 0},
    {"printstring", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_printstring, 0},
    {"stacktrace", 1, nullptr, IL_LAMBDA_VEC, 0, 4, "gggp", (void*)bi_stacktrace, 0},
    {"where", 1, nullptr, IL_LAMBDA_VEC, 0, 4, "gggp", (void*)bi_where, 0},
    {"dump", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "x", (void*)bi_dump, 0},
    {"getCallingFunction", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "x", (void*)bi_get_calling_function, 0},
    {"printError", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "lp", (void*)bi_print_error, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

namespace il {
// pp is absent from the table because its first argument must arrive unevaluated; it is installed
// as a special form helper instead.
void register_printer_builtins() {
  ilAddFuncArray(kPrinterRows);
  iliSetSpecialFormHelper(62, bi_pp);
}
}  // namespace il
