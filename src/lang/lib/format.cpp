// Formatted output and input: one format-spec scanner, the value engine of
// printf, fprintf, sprintf and cprintf, the native engine of the
// interpreter's own messages, and the character, line and scanf-style reading
// of input ports.
#include "lang/lib/format.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/lib/ports.h"
#include "lang/lib/printer.h"
#include "runtime/kw.h"

using namespace il;

namespace {

// Turns format strings into text, and text from streams into interpreter values. scan_piece cuts
// one conversion at a time out of a format; format_values pairs the pieces with interpreter
// values, format_native with C variadic arguments, and scan_stream runs each as its own fscanf
// call and stores the result in a variable. runtime_piece rebuilds a piece before it reaches the C
// library, so that its length modifier fits the C type passed. Both output engines append to a
// text buffer held by a BufferGuard, whose text then goes to a port, a string or a caller's
// buffer. Reads use buffers of kWorkSize bytes, terminating zero included.
constexpr int kWorkSize = 8188;

// The INT/LONG and FLOAT/DOUBLE pairs differ by an "l" in the piece. The split matters where a C
// type is picked: the integer va_arg of format_native and the target variables of scan_stream.
// format_values treats the two of a pair alike.
enum Kind {
  K_ILLEGAL = 0, K_PERCENT = 1, K_INT = 2, K_LONG = 3, K_FLOAT = 4, K_DOUBLE = 5, K_CHAR = 6,
  K_STRING = 7, K_NUMBER = 8, K_VALUE = 9, K_POINT = 10, K_BOX = 11, K_RAW = 12, K_POINTER = 13,
  K_TEXT = 14,
};

// For the "%" at index 2 of "ab%-5ld!", text is "%-5ld", conversion is 4 and end is 7. An
// unterminated "[" set leaves text empty.
struct Piece {
  Kind kind = K_ILLEGAL;
  std::string text;  // from "%" through the conversion character
  size_t end = 0;    // index after the conversion character
  size_t conversion = 0;  // offset of the conversion character in text
  // Any digit sets this, so the 3 of "%.3f" does too. Only scan_stream reads it, and there "." is
  // not accepted, so it does mean a field width.
  bool width = false;
  bool alternate = false;  // "#"
};

// Reads the piece that starts at the "%" at pos.  In input mode "#", "-"
// and "." are not accepted.
Piece scan_piece(const char* f, size_t pos, bool input) {
  Piece p;
  size_t i = pos + 1;
  bool is_long = false;
  // Only two adjacent percent signs count as a literal one. In "%5%" the second "%" reaches the
  // switch below as a conversion character and is illegal.
  if (f[i] == '%') {
    p.kind = K_PERCENT;
    p.text = "%%";
    p.end = i + 1;
    return p;
  }
  // Flags, digits and "l" are taken in any order and number. The terminating zero matches none of
  // the branches, so the loop cannot run past the string.
  for (;; ++i) {
    char c = f[i];
    if (c >= '0' && c <= '9') {
      p.width = true;
    } else if (c == 'l') {
      is_long = true;
    } else if (!input && (c == '#' || c == '-' || c == '.')) {
      if (c == '#') p.alternate = true;
    } else {
      break;
    }
  }
  char c = f[i];
  p.conversion = i - pos;
  switch (c) {
    case 'd': case 'o': case 'u': case 'x': p.kind = is_long ? K_LONG : K_INT; break;
    case 'e': case 'f': case 'g': case 'E': case 'G': p.kind = is_long ? K_DOUBLE : K_FLOAT; break;
    case 'c': p.kind = K_CHAR; break;
    case 's': p.kind = K_STRING; break;
    case '[': {
      p.kind = K_STRING;
      size_t j = i + 1;
      if (f[j] == '^') ++j;
      // A "]" right after "[" or "[^" belongs to the set and does not close it: "%[]a]" ends at
      // its second "]".
      if (f[j] == ']') ++j;
      while (f[j] && f[j] != ']') ++j;
      if (!f[j]) {
        p.kind = K_ILLEGAL;
        p.end = j;
        return p;
      }
      i = j;
      break;
    }
    case 'n': p.kind = K_NUMBER; break;
    case 'L': p.kind = K_VALUE; break;
    case 'P': p.kind = K_POINT; break;
    case 'B': p.kind = K_BOX; break;
    case 'Y': p.kind = K_RAW; break;
    case 'p': p.kind = K_POINTER; break;
    default: p.kind = K_ILLEGAL; break;
  }
  // When the format stops before a conversion character, end stays on the terminating zero, so
  // text takes in no zero byte.
  p.end = c ? i + 1 : i;
  p.text.assign(f + pos, p.end - pos);
  return p;
}

// The piece as the runtime is given it: the scanner lets "l" stand
// anywhere before the conversion and any number of times, but the runtime
// reads "ls", "lc" and "ll" as wide or long double conversions, which would
// read or write past the narrow values and buffers passed to it.  So every
// "l" goes and `length` is the only modifier; a non-zero `conversion`
// replaces the piece's own conversion character.
std::string runtime_piece(const Piece& p, const char* length, char conversion = 0) {
  // "%-5ld" with length "ll" becomes "%-5lld", and "%6n" with conversion 'f' becomes "%6f".
  // Without a replacement, everything from the conversion character on is copied, so a whole
  // "[...]" set survives, any "l" inside it included.
  std::string s;
  for (size_t i = 0; i < p.conversion; ++i)
    if (p.text[i] != 'l') s += p.text[i];
  s += length;
  if (conversion)
    s += conversion;
  else
    s.append(p.text, p.conversion, std::string::npos);
  return s;
}

// The attribute needs a declaration of its own, because GCC does not accept it in this position on
// a definition.
std::string run_format(const char* piece, ...) __attribute__((format(printf, 1, 2)));
std::string run_format(const char* piece, ...) {
  va_list args;
  va_start(args, piece);
  va_list again;
  va_copy(again, args);
  // The first pass only measures. It uses up args, which is why the second pass reads from the
  // copy. A negative result, meaning a failed conversion, gives an empty string.
  int n = std::vsnprintf(nullptr, 0, piece, args);
  va_end(args);
  std::string s;
  if (n > 0) {
    // vsnprintf also writes a terminating zero, so one more byte is needed for the call and is
    // dropped afterwards.
    s.resize(size_t(n) + 1);
    std::vsnprintf(s.data(), s.size(), piece, again);
    s.resize(size_t(n));
  }
  va_end(again);
  return s;
}

// Formats through a piece the compiler cannot see; the pieces are checked by
// the scanner before they get here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
template <typename T>
std::string format_one(const std::string& piece, T value) {
  // Nothing here checks T against the piece. Each caller must pass a piece whose conversion and
  // length modifier match T, since a mismatch is undefined behaviour in printf.
  return run_format(piece.c_str(), value);
}
#pragma GCC diagnostic pop

// A string through a "%s" piece with its width, precision and "-" flag.
std::string string_piece(const std::string& piece, const char* s) {
  if (!s) ilError("fprintf/sprintf", "invalid (NULL) string or format");
  // printf has no "[" conversion, so on output such a piece gives the string whole, without regard
  // to a width.
  if (piece.size() > 0 && piece.back() == ']') return s;
  return format_one(piece.substr(0, 100), s);
}

double number_of(ilValue v) { return ilIsFixnum(v) ? double(ilGetInt(v)) : ilGetDouble(v); }
bool is_number(ilValue v) { return ilIsFixnum(v) || ilIsFloat(v); }

// Accepts a list of exactly two numbers, integer or float, such as (1 2.5). x and y are written
// only on success, so a caller must not read them after false.
bool point_of(ilValue v, double* x, double* y) {
  if (!ilIsListWord(v) || ilLength(v) != 2) return false;
  ilValue a = car_of(v), b = car_of(cdr_of(v));
  if (!is_number(a) || !is_number(b)) return false;
  *x = number_of(a);
  *y = number_of(b);
  return true;
}

// Frees the engine's buffer on every way out, errors included.
struct BufferGuard {
  // Owned by the guard alone. A copy of the guard would release and free the same buffer a second
  // time.
  ilTextBuffer* b;
  BufferGuard() : b(static_cast<ilTextBuffer*>(std::malloc(sizeof(ilTextBuffer)))) { ilTextBufferInit(b); }
  ~BufferGuard() {
    ilTextBufferRelease(b);
    std::free(b);
  }
  // Built from the stored length, so zero bytes in the middle of the text are kept.
  std::string text() const { return std::string(b->start, ilTextBufferLength(b)); }
};

[[noreturn]] void incompatible(ilValue v) {
  ilErrorWithValue("fprintf/sprintf", "format spec. incompatible with data", v);
}

// The value engine: argv[0] is the format.
void format_values(ilTextBuffer* out, int argc, const ilValue* argv) {
  // argc must be at least 1, because the format is read before any count is checked. The values
  // start at argv[1].
  ilValue format = argv[0];
  if (!is_string(format)) ilErrorWithValue("sprintf", "argument #2 must be a string", format);
  const char* f = string_cell(format)->chars;
  // A format that is just "%" prints itself; the scanner would reject it as an illegal piece.
  if (std::strcmp(f, "%") == 0) {
    ilTextBufferAppendString(out, "%");
    return;
  }
  const bool full = ilPrinterSwitchState().full_precision;
  int next = 1;
  size_t i = 0;
  for (;;) {
    const char* percent = std::strchr(f + i, '%');
    size_t stop = percent ? size_t(percent - f) : std::strlen(f);
    if (stop > i && !ilTextBufferAppend(out, f + i, stop - i)) return;
    if (!percent) return;
    Piece p = scan_piece(f, stop, false);
    if (p.kind == K_ILLEGAL) ilErrorWithValue("fprintf/sprintf", "illegal format spec.", format);
    i = p.end;
    if (p.kind == K_PERCENT) {
      ilTextBufferAppendString(out, "%");
      continue;
    }
    // Only a shortage of values is an error. Values left over once the format ends are ignored.
    if (next >= argc) ilError("fprintf/sprintf", "too many format specs.");
    ilValue v = argv[next++];
    std::string text;
    // These two must be tested first: they accept any value, nil and lists included, while nil is
    // refused for every other conversion.
    if (p.kind == K_VALUE || p.kind == K_RAW) {
      text = ilPrintString(v, p.alternate, p.kind == K_RAW);
    } else if (v == ilNil) {
      incompatible(v);
    } else if (ilIsListWord(v)) {
      double x0, y0, x1, y1;
      const char* g = full ? "%.16g" : "%.7g";
      // The list (1 2) through "%P" gives "1:2", and ((0 0) (1 2.5)) through "%B" gives "(0:0
      // 1:2.5)". The numbers are formatted with g, so a width or precision in the piece has no
      // effect.
      if (p.kind == K_POINT && point_of(v, &x0, &y0)) {
        text = format_one(g, x0) + ":" + format_one(g, y0);
      } else if (p.kind == K_BOX && ilLength(v) == 2 && point_of(car_of(v), &x0, &y0) &&
                 point_of(car_of(cdr_of(v)), &x1, &y1)) {
        text = "(" + format_one(g, x0) + ":" + format_one(g, y0) + " " + format_one(g, x1) + ":" +
               format_one(g, y1) + ")";
      } else {
        incompatible(v);
      }
    } else if (ilIsFixnum(v)) {
      // An integer is not converted for the float conversions: 3 through "%f" is an error, while
      // "%n" takes integers and floats alike.
      if (p.kind != K_INT && p.kind != K_LONG && p.kind != K_NUMBER) incompatible(v);
      // The value is passed as long long, so the piece always gets "ll", whether or not the format
      // had an "l".
      text = format_one(runtime_piece(p, "ll", p.kind == K_NUMBER ? 'd' : 0), static_cast<long long>(ilGetInt(v)));
    } else if (is_string(v) || is_symbol(v)) {
      // "%c" takes the first character of the string or symbol name. The cast to unsigned char
      // keeps bytes above 127 from turning negative, and an empty string gives no text, even with
      // a width.
      const char* s = ilGetString(v);
      if (p.kind == K_STRING)
        text = string_piece(runtime_piece(p, ""), s);
      else if (p.kind == K_CHAR)
        text = *s ? format_one(runtime_piece(p, ""), int(static_cast<unsigned char>(*s))) : std::string();
      else
        incompatible(v);
    } else if (ilIsFloat(v)) {
      // printf takes a double for both kinds, so the "l" is simply dropped. With "%n" the
      // conversion becomes 'f', so 2.5 prints as "2.500000".
      if (p.kind == K_FLOAT || p.kind == K_DOUBLE)
        text = format_one(runtime_piece(p, ""), ilGetDouble(v));
      else if (p.kind == K_NUMBER)
        text = format_one(runtime_piece(p, "", 'f'), ilGetDouble(v));
      else
        incompatible(v);
    } else {
      // Values of the remaining types are printed in their normal form, whatever the conversion or
      // width says.
      text = ilPrintString(v);
    }
    if (!ilTextBufferAppend(out, text.data(), text.size())) return;
  }
}

std::string format_to_string(int argc, const ilValue* argv) {
  BufferGuard g;
  format_values(g.b, argc, argv);
  return g.text();
}

// The native engine.
void format_native(ilTextBuffer* out, const char* f, va_list args) {
  // Each piece takes its argument from args in order, by the C type of its kind. The caller's
  // argument types must match the format exactly, or the later arguments are misread as well.
  size_t i = 0;
  for (;;) {
    const char* percent = std::strchr(f + i, '%');
    size_t stop = percent ? size_t(percent - f) : std::strlen(f);
    if (stop > i && !ilTextBufferAppend(out, f + i, stop - i)) return;
    if (!percent) return;
    Piece p = scan_piece(f, stop, false);
    std::string text;
    switch (p.kind) {
      case K_PERCENT: text = "%"; break;
      case K_INT: text = format_one(runtime_piece(p, ""), va_arg(args, int)); break;
      case K_LONG: text = format_one(runtime_piece(p, "l"), va_arg(args, long)); break;
      case K_POINTER: text = format_one(runtime_piece(p, ""), va_arg(args, void*)); break;
      // A float passed through "..." is promoted to double, so one va_arg type serves both kinds.
      case K_FLOAT:
      case K_DOUBLE: text = format_one(runtime_piece(p, ""), va_arg(args, double)); break;
      case K_CHAR: text = format_one(runtime_piece(p, ""), va_arg(args, int)); break;
      case K_STRING: text = string_piece(runtime_piece(p, ""), va_arg(args, const char*)); break;
      case K_VALUE:
      case K_RAW: {
        ilValue v = va_arg(args, ilValue);
        text = ilPrintString(v, p.alternate, p.kind == K_RAW);
        break;
      }
      default:
        // "%n", "%P" and "%B" end up here too, as they have no native argument type. The message
        // quotes the format from the offending "%" onward.
        ilErrorWithValue("fprintf/sprintf", "illegal format spec.", ilMakeString(f + stop));
    }
    i = p.end;
    if (!ilTextBufferAppend(out, text.data(), text.size())) return;
  }
}

void write_to_port(ilValue port, const std::string& text) {
  // ilPortPuts is given a C string, which a zero byte would end early, so such text is written one
  // character at a time.
  if (text.find('\0') == std::string::npos) {
    ilPortPuts(text.c_str(), port);
    return;
  }
  for (char c : text) ilPortPutc(static_cast<unsigned char>(c), port);
}

// ---- output built-ins -----------------------------------------------------------

ilValue bi_printf(int n, ilValue* a) {
  ilValue port = symbol_cell(sym.poport)->value;
  ilCheckOutputPort("printf/fprintf", port);
  // The whole text is built before any of it is written, so a format error leaves no partial
  // output on the port.
  write_to_port(port, format_to_string(n, a));
  return ilSymT();
}

ilValue bi_fprintf(int n, ilValue* a) {
  ilCheckOutputPort("printf/fprintf", a[0]);
  // Skipping the port puts the format at argv[0], where format_values expects it.
  write_to_port(a[0], format_to_string(n - 1, a + 1));
  return ilSymT();
}

ilValue bi_sprintf(int n, ilValue* a) {
  std::string s = format_to_string(n, a);
  return ilMakeStringN(s.data(), s.size());
}

ilValue bi_cprintf(int n, ilValue* a) {
  ilValue port = n > 2 && a[2] != ilNil ? a[2] : symbol_cell(sym.poport)->value;
  ilCheckOutputPort("printf/fprintf", port);
  char buffer[kWorkSize];
  // Takes the format and a single value. The text is cut to kWorkSize - 1 characters, a limit that
  // printf and fprintf do not have.
  ilValue result = ilSprintf(buffer, sizeof buffer, ilList2(a[0], a[1]));
  ilPortPuts(buffer, port);
  return result;
}

const ilBuiltinRow kFormatRows[] = {
    {"printf", 1, nullptr, IL_LAMBDA_VEC, 1, ilUnlimited, "tg", (void*)bi_printf, 0},
    {"fprintf", 1, nullptr, IL_LAMBDA_VEC, 2, ilUnlimited, "ptg", (void*)bi_fprintf, 0},
    {"_sprintf", 1, nullptr, IL_LAMBDA_VEC, 1, ilUnlimited, nullptr, (void*)bi_sprintf, 0},
    {"cprintf", 1, nullptr, IL_LAMBDA_VEC, 2, 3, "tgp", (void*)bi_cprintf, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

// ---- input ------------------------------------------------------------------------

ilValue input_port_arg(int n, ilValue* a, const char* name, const char* wrong) {
  // A missing or nil argument stands for the current value of piport.
  ilValue port = n > 0 && a[0] != ilNil ? a[0] : symbol_cell(ilIntern("piport"))->value;
  if (!ilIsPort(port) || ilPortOf(port)->direction == IL_PORT_OUT) ilErrorWithValue(name, wrong, port);
  ilCheckInputPort(name, port);
  return port;
}

ilValue bi_getc(int n, ilValue* a) {
  ilValue port = input_port_arg(n, a, "getc", "argument #1 must be an input port");
  int c = ilPortGetc(port);
  return c < 0 ? ilNil : ilMakeChar(c);
}

ilValue bi_peekc(int n, ilValue* a) {
  ilValue port = input_port_arg(n, a, "peekc", "argument #1 must be an input port");
  int c = ilPortGetc(port);
  if (c < 0) return ilNil;
  // The character goes back to the port, so the next getc returns it again. The end of input is
  // not pushed back.
  ilPortUngetc(c, port);
  return ilMakeChar(c);
}

ilValue bi_gets(int n, ilValue* a) {
  ilValue port = n > 0 && a[0] != ilNil ? a[0] : symbol_cell(ilIntern("piport"))->value;
  // The messages say argument #2 because they count from the gets form, where the variable comes
  // first. Here the port is a[0].
  if (!ilIsPort(port) || ilPortOf(port)->direction == IL_PORT_OUT)
    ilErrorWithValue("gets", "argument #2 must be an input port", port);
  if (ilPortOf(port)->open_state == IL_PORT_CLOSED)
    ilErrorWithValue("gets", "argument #2 is a closed port\n", port);
  char buffer[kWorkSize];
  if (!ilPortGets(buffer, sizeof buffer, port)) return ilNil;
  size_t len = std::strlen(buffer);
  // A line ending in CR LF is reduced to LF: "ab\r\n" of length 4 becomes "ab\n" of length 3.
  if (len >= 2 && buffer[len - 2] == '\r' && buffer[len - 1] == '\n') {
    buffer[len - 2] = '\n';
    buffer[--len] = 0;
  }
  return ilMakeStringN(buffer, len);
}

// The scanf engine over a stream.
ilValue scan_stream(FILE* stream, ilValue format, ilValue vars, ilValue env) {
  if (!stream) ilError("scan", "null file pointer");
  const char* f = ilGetString(format);
  if (std::strlen(f) > size_t(kWorkSize - 1)) ilErrorWithText("scan", "format exceeds buffer length", f);
  // Finds the next "%" that starts a real conversion at or after from, stepping over "%%" pairs:
  // for "a%%b%d" it gives 4. npos means there is none.
  auto next_conversion = [&](size_t from) -> size_t {
    for (size_t k = from; f[k]; ++k) {
      if (f[k] != '%') continue;
      if (f[k + 1] == '%') {
        ++k;
        continue;
      }
      return k;
    }
    return std::string::npos;
  };
  // Without variables only literal text is allowed, since a conversion would make fscanf write
  // through an argument that is not there.
  if (vars == ilNil) {
    if (next_conversion(0) != std::string::npos)
      ilErrorWithValue("fscanf", "mismatch between format spec. and argument list", ilCons(format, ilNil));
    int r = std::fscanf(stream, f, nullptr);
    if (r == EOF) return ilNil;
    return ilMakeInt(r);
  }
  long count = 0;
  size_t pos = 0;
  for (ilValue l = vars; ilIsListWord(l); l = cdr_of(l)) {
    ilValue var = car_of(l);
    if (!is_symbol(var)) ilErrorWithValue("fscanf", "variable name must be symbol", var);
    size_t at = next_conversion(pos);
    // Variables beyond the last conversion are left as they were.
    if (at == std::string::npos) break;
    Piece p = scan_piece(f, at, true);
    if (p.kind == K_ILLEGAL) ilErrorWithValue("fscanf", "illegal format spec.", format);
    // The literal text before the conversion and up to the next one is
    // matched together with it.
    size_t after = next_conversion(p.end);
    std::string tail(f + p.end, after == std::string::npos ? std::strlen(f + p.end) : after - p.end);
    // fscanf writes through a pointer, so the modifier must match the size of the target: "l" for
    // long and double, none for int and float.
    const bool wide = p.kind == K_LONG || p.kind == K_DOUBLE;
    std::string conversion = runtime_piece(p, wide ? "l" : "");
    bool explicit_width = p.width;
    // "%s" becomes "%8187s", which leaves one byte of the buffer for the terminating zero.
    if (p.kind == K_STRING && !p.width) conversion.insert(1, "8187");
    // A character piece with a width reads that many characters, so it
    // gets the string buffer and the string's limit.
    if ((p.kind == K_STRING || p.kind == K_CHAR) && p.width && std::atol(conversion.c_str() + 1) > kWorkSize - 1)
      ilErrorWithValue("fscanf", "field width spec too large", format);
    // For "x=%d, y=%d" the first call gets "x=%d, y=" and the second "%d". The stream position
    // carries over between the calls. A mismatch in the tail does not change r, which counts
    // conversions only; it shows when the next one fails.
    std::string piece = std::string(f + pos, at - pos) + conversion + tail;
    pos = after == std::string::npos ? std::strlen(f) : after;
    int r;
    ilValue value = ilNil;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    switch (p.kind) {
      case K_INT: {
        int x = 0;
        r = std::fscanf(stream, piece.c_str(), &x);
        value = ilMakeInt(x);
        break;
      }
      case K_LONG: {
        long x = 0;
        r = std::fscanf(stream, piece.c_str(), &x);
        value = ilMakeInt(int32_t(x));
        break;
      }
      case K_FLOAT: {
        float x = 0;
        r = std::fscanf(stream, piece.c_str(), &x);
        value = ilMakeFloat(double(x));
        break;
      }
      case K_DOUBLE: {
        double x = 0;
        r = std::fscanf(stream, piece.c_str(), &x);
        value = ilMakeFloat(x);
        break;
      }
      case K_CHAR: {
        // "%5c" consumes five characters but only the first becomes the value. Without a width one
        // character is read.
        char x[kWorkSize] = {0};
        r = std::fscanf(stream, piece.c_str(), x);
        value = ilMakeChar(static_cast<unsigned char>(x[0]));
        break;
      }
      case K_STRING: {
        char* x = static_cast<char*>(std::calloc(1, kWorkSize));
        r = std::fscanf(stream, piece.c_str(), x);
        value = r > 0 ? ilMakeString(x) : ilNil;
        // Only the built-in limit can cut a string by surprise; an explicit width was asked for.
        // The next character is peeked at and put back: if it is not white space, the word went on
        // past the buffer.
        if (r > 0 && !explicit_width && std::strlen(x) == size_t(kWorkSize - 1)) {
          int c = std::fgetc(stream);
          if (c != EOF) std::ungetc(c, stream);
          if (c != EOF && !std::isspace(c))
            ilWarn("fscanf", "input string exceeds buffer limit (truncated after %d chars)", kWorkSize - 1);
        }
        std::free(x);
        break;
      }
      default:
        // "%n" is refused here along with the interpreter's own conversions, so it never reaches
        // fscanf, which would store a character count through it.
        ilErrorWithValue("fscanf", "format spec. incompatible with data", format);
    }
#pragma GCC diagnostic pop
    // The end of input gives nil even when earlier variables were already set. A plain mismatch
    // gives the number set so far: "%d %d" over "5 x" sets the first variable and returns 1.
    if (r == EOF || (r == 0 && std::feof(stream))) return ilNil;
    if (r == 0) return ilMakeInt(count);
    ++count;
    if (ilIsCellOf(env, IL_ENVOBJ))
      iliEnvSet(var, value, env);
    else
      ilSetValue(var, value);
  }
  // After the last conversion pos is at the terminating zero, since that piece took the rest of
  // the format. Text is left when there were more conversions than variables, an error raised only
  // after the earlier variables were set, or when the format has no conversion at all and is
  // matched here as literal text.
  if (f[pos]) {
    if (next_conversion(pos) != std::string::npos)
      ilErrorWithValue("fscanf", "too many format specs.", ilList2(format, vars));
    std::string rest(f + pos);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    int r = std::fscanf(stream, rest.c_str(), nullptr);
#pragma GCC diagnostic pop
    if (r == EOF) return ilNil;
  }
  return ilMakeInt(count);
}

ilValue bi_fscanf(int n, ilValue* a) {
  FILE* stream = ilCheckInputPort("fscanf", a[0]);
  if (!stream) ilErrorWithValue("fscanf", "no file associated with port", a[0]);
  return scan_stream(stream, a[1], a[2], n > 3 ? a[3] : ilNil);
}

// gets(variable port [environment]) reads a line into the variable: the
// macro gets the list of its one form and expands it to the assignment.
ilValue bi_gets_macro(ilValue args) {
  // gets(line port) expands to (setq line (_gets port)), so the variable becomes nil at the end of
  // input.
  ilValue form = ilCar(args);
  ilValue var = ilCar(ilCdr(form));
  if (!ilIsSymbol(var)) ilErrorWithValue("gets", "argument #1 should be a symbol", var);
  return ilList3(ilIntern("setq"), var, ilCons(ilIntern("_gets"), ilCdr(ilCdr(form))));
}

// The gets macro calls "_gets" by name in its expansion, so these two rows must stay in step.
const ilBuiltinRow kScanRows[] = {
    {"gets", 1, nullptr, IL_MACRO, 2, 3, "ssg", (void*)bi_gets_macro, 0},
    {"getc", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "p", (void*)bi_getc, 0},
    {"peekc", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "p", (void*)bi_peekc, 0},
    {"_gets", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "p", (void*)bi_gets, 0},
    {"_fscanf", 1, nullptr, IL_LAMBDA_VEC, 3, 4, "ptle", (void*)bi_fscanf, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

// ---- native entry points ---------------------------------------------------------------

ilValue ilSprintf(char* buffer, size_t size, ilValue args) {
  if (!ilIsList(args)) kwInternalError("ilSprintf: argument #3 must be a list: %s", ilPrintString(args).c_str());
  if (!is_string(ilCar(args))) ilErrorWithValue("sprintf", "argument #2 must be a string", ilCar(args));
  int n = int(ilLength(args));
  // n is at least 1 here, because the check above found a string at the head of the list.
  ilValue* argv = static_cast<ilValue*>(std::malloc(sizeof(ilValue) * size_t(n)));
  int i = 0;
  for (ilValue l = args; ilIsListWord(l); l = cdr_of(l)) argv[i++] = car_of(l);
  std::string s;
  // An error in the format leaves through here as an exception. The array has no guard of its own,
  // so it is freed and the exception passed on.
  try {
    s = format_to_string(n, argv);
  } catch (...) {
    std::free(argv);
    throw;
  }
  std::free(argv);
  // A size of zero writes nothing, not even a terminating zero. The copy goes through "%s" and so
  // stops at a zero byte in the text.
  if (size) std::snprintf(buffer, size, "%s", s.c_str());
  return ilSymT();
}

ilValue ilVSprintf(char* buffer, const char* format, size_t size, va_list args) {
  BufferGuard g;
  format_native(g.b, format, args);
  if (size) std::snprintf(buffer, size, "%s", g.b->start);
  return ilSymT();
}

void ilPrintPort(ilValue port, const char* format, ...) {
  if (!ilIsPort(port)) ilErrorWithValue("ilPrintPort", "first argument must be a port", port);
  BufferGuard g;
  va_list args;
  va_start(args, format);
  format_native(g.b, format, args);
  va_end(args);
  ilPortPuts(g.b->start, port);
}

const char* ilFormat(const char* format, ...) {
  // One buffer serves every caller, so a returned pointer must not be used after a later call. It
  // is replaced only once formatting is finished, which lets an earlier result be an argument of
  // the next call.
  static std::string result;
  BufferGuard g;
  va_list args;
  va_start(args, format);
  format_native(g.b, format, args);
  va_end(args);
  result = g.text();
  return result.c_str();
}

namespace il {
void register_format_builtins() { ilAddFuncArray(kFormatRows); }
void register_scan_builtins() { ilAddFuncArray(kScanRows); }
}  // namespace il
