// The string built-ins: extracting, splitting, joining, searching,
// comparing, converting case and numbers, and the process environment.
// Every result is a new string; the arguments are never changed, and a
// symbol stands for its name wherever a string is asked for.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lang/core/cells.h"
#include "lang/lib/arith.h"
#include "runtime/kw.h"

using namespace il;

namespace {

// The formatted-message buffer: 8,187 characters and a terminator.
constexpr size_t kBuffer = 8188;

// Copies by length, so null characters inside a string are kept. A value that is not a string is
// taken to be a symbol.
std::string text_of(ilValue v) {
  if (is_string(v)) return std::string(string_cell(v)->chars, string_length(string_cell(v)));
  return pname(v);
}

// The size is passed along, so null characters survive here too.
ilValue make(const std::string& s) { return ilMakeStringN(s.data(), s.size()); }

ilValue bi_getchar(int, ilValue* a) {
  std::string s = text_of(a[0]);
  int64_t i = ilGetInt(a[1]);
  // Positions count from 1; anything outside the text, 0 and negative numbers included, gives nil.
  if (i < 1 || i > int64_t(s.size())) return ilNil;
  // The cast keeps bytes of 128 and more from turning negative.
  return ilMakeChar(static_cast<unsigned char>(s[size_t(i - 1)]));
}

ilValue bi_substring(int n, ilValue* a) {
  std::string s = text_of(a[0]);
  int64_t len = int64_t(s.size());
  int64_t start = ilGetInt(a[1]);
  if (start == 0) ilError("substring", "second argument (i.e., index) must not be 0");
  // Without a length the rest is taken, counted from the start as given, so
  // a negative start reaches the end as well.
  int64_t count = n > 2 ? ilGetInt(a[2]) : len - start + 1;
  // Negative starts count from the end, -1 being the last character. For abcdef and -2 without a
  // length, count is 9, start becomes 5, rest is 2, and the result is ef.
  if (start < 0) start = len + start + 1;
  // This test must stay ahead of the one on count. Without a length, a start beyond the end makes
  // count negative (length 3, start 5 gives -1), and the error below would then read an a[2] that
  // was not passed.
  if (start < 1 || start > len) return ilNil;
  if (count < 0)
    ilErrorWithValue("substring", "third argument (i.e., length) must be a positive integer", a[2]);
  int64_t rest = len - start + 1;
  // A length reaching past the end is cut to what is left.
  return make(s.substr(size_t(start - 1), size_t(count < rest ? count : rest)));
}

// Splits at any of the delimiter characters, taken as a set and not as one separator string. The
// list is built in order through a tail pointer; a text that is empty or holds nothing but
// delimiters gives nil.
ilValue bi_parse_string(int n, ilValue* a) {
  std::string s = text_of(a[0]);
  std::string delimiters = n > 1 ? text_of(a[1]) : std::string(" \t\f\r\n\v");
  ilValue head = ilNil, tail = ilNil;
  auto add = [&](const std::string& word) {
    ilValue cell = ilCons(make(word), ilNil);
    if (tail)
      ilRplacd(tail, cell);
    else
      head = cell;
    tail = cell;
  };
  // An empty delimiter string splits the text into strings of one character.
  if (delimiters.empty()) {
    for (char c : s) add(std::string(1, c));
    return head;
  }
  size_t i = 0;
  while (i < s.size()) {
    // Skips a whole run of delimiters, so no empty strings arise: ,a,,b split at the comma gives a
    // and b.
    size_t from = s.find_first_not_of(delimiters, i);
    if (from == std::string::npos) break;
    size_t to = s.find_first_of(delimiters, from);
    if (to == std::string::npos) to = s.size();
    add(s.substr(from, to - from));
    i = to;
  }
  return head;
}

ilValue bi_build_string(int n, ilValue* a) {
  std::string separator = n > 1 ? text_of(a[1]) : std::string(" ");
  std::string out;
  // A flag, not a test for empty output, decides about the separator, so an empty first element is
  // still followed by one.
  bool first = true;
  for (ilValue l = a[0]; ilIsListWord(l); l = cdr_of(l)) {
    ilValue v = car_of(l);
    if (!is_string(v) && !is_symbol(v))
      ilErrorWithValue("buildString", "list elements must be strings or symbols", v);
    if (!first) out += separator;
    out += text_of(v);
    first = false;
  }
  return make(out);
}

// Changes only the ASCII letters; other bytes pass through untouched. Texts of more than 8187
// characters are refused.
ilValue change_case(ilValue v, const char* name, bool upper) {
  std::string s = text_of(v);
  if (s.size() + 1 > kBuffer) ilError(name, "input string too long");
  for (char& c : s) {
    if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return make(s);
}
ilValue bi_upper(int, ilValue* a) { return change_case(a[0], "upperCase", true); }
ilValue bi_lower(int, ilValue* a) { return change_case(a[0], "lowerCase", false); }

// For banana and an, first gives anana, last gives ana, and position gives 2, counted from 1.
enum class Find { first, last, position };
ilValue search(ilValue* a, Find how) {
  std::string s = text_of(a[0]), t = text_of(a[1]);
  // An empty text on either side is never found; without this test an empty t would match at once.
  if (s.empty() || t.empty()) return ilNil;
  size_t at = how == Find::last ? s.rfind(t) : s.find(t);
  if (at == std::string::npos) return ilNil;
  if (how == Find::position) return ilMakeInt(int64_t(at) + 1);
  return make(s.substr(at));
}
ilValue bi_index(int, ilValue* a) { return search(a, Find::first); }
ilValue bi_rindex(int, ilValue* a) { return search(a, Find::last); }
ilValue bi_nindex(int, ilValue* a) { return search(a, Find::position); }

ilValue bi_strlen(int, ilValue* a) { return ilMakeInt(int64_t(ilGetStringLength(a[0]))); }

// A view of a string's or symbol's text, without the copy text_of makes.
std::string_view view_of(ilValue v) {
  if (is_string(v)) return {string_cell(v)->chars, string_length(string_cell(v))};
  return pname(v);
}

// Building a long string piece by piece calls this once per piece, so the
// pieces are copied once, straight into the new string's own characters.
ilValue bi_strcat(int n, ilValue* a) {
  size_t total = 0;
  for (int i = 0; i < n; ++i) total += view_of(a[i]).size();
  char* out = static_cast<char*>(std::malloc(total + 1));
  if (!out) ilError("strcat", "out of space");
  size_t at = 0;
  // The second pass must see the same pieces as the first, as it copies without checking against
  // total.
  for (int i = 0; i < n; ++i) {
    std::string_view piece = view_of(a[i]);
    std::memcpy(out + at, piece.data(), piece.size());
    at += piece.size();
  }
  // The new string takes over the malloc'ed buffer, so it must not be freed or used here
  // afterwards.
  return iliMakeStringAdopting(out, total);
}

// Appends at most n characters of the second text: abc, defg and 2 give abcde. A result of more
// than 8186 characters is an error.
ilValue bi_strncat(int, ilValue* a) {
  std::string s1 = text_of(a[0]), s2 = text_of(a[1]);
  int64_t n = ilGetInt(a[2]);
  if (n < 0) ilErrorWithValue("strncat", "third arg to strncat must be non-negative", a[2]);
  size_t take = size_t(n) < s2.size() ? size_t(n) : s2.size();
  if (s1.size() + take > kBuffer - 2) ilErrorWithText("strncat", "result string exceeds buffer length", s1.c_str());
  return make(s1 + s2.substr(0, take));
}

// The C library promises only the sign of a comparison, not its size, so the result is reduced to
// -1, 0 or 1.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

ilValue bi_strcmp(int, ilValue* a) {
  return ilMakeInt(sign(std::strcmp(ilGetString(a[0]), ilGetString(a[1]))));
}

ilValue bi_strncmp(int, ilValue* a) {
  int64_t n = ilGetInt(a[2]);
  // A negative count would turn into a huge size_t in the call below.
  if (n <= 0) return ilMakeInt(0);
  return ilMakeInt(sign(std::strncmp(ilGetString(a[0]), ilGetString(a[1]), size_t(n))));
}

// Looks only at which characters occur, not at their order, so 1-2 passes as well as 1e5.
bool looks_like_number(const std::string& s) {
  int dots = 0, exponents = 0;
  for (char c : s) {
    if (c == '.') ++dots;
    else if (c == 'e' || c == 'E') ++exponents;
    else if (!std::isdigit(static_cast<unsigned char>(c)) && c != '+' && c != '-') return false;
  }
  return dots <= 1 && exponents <= 1;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Texts with embedded numbers compare by the numbers' values: a9 before a10.
int alpha_num_compare(const std::string& a, const std::string& b, bool numeric) {
  size_t i = 0;
  // The value of the digits both texts share just before they differ, so that a number split by
  // the difference is still compared whole.
  double run = 0;
  bool last_digit = false;
  const char* x = a.c_str();
  const char* y = b.c_str();
  for (; x[i] == y[i]; ++i) {
    // Both texts end together without a difference, so they are equal.
    if (!x[i]) return 0;
    if (digit(x[i])) {
      run = run * 10 + (x[i] - '0');
      last_digit = true;
    } else {
      run = 0;
      last_digit = false;
    }
  }
  // In numeric mode the whole texts are compared as numbers: 1.5 and 1.50 are equal here, while
  // the comparison below sees 5 against 50 and gives -1.
  if (numeric && looks_like_number(a) && looks_like_number(b)) {
    double p = std::atof(x), q = std::atof(y);
    return p > q ? 1 : p < q ? -1 : 0;
  }
  // Holds when the difference lies inside or right after a number. For a12 and a1b the shared run
  // is 1, so 12 is compared with 1 and the result is 1; comparing the characters 2 and b would
  // have given -1.
  if (last_digit || (digit(x[i]) && digit(y[i]))) {
    double p = run, q = run;
    for (size_t j = i; digit(x[j]); ++j) p = p * 10 + (x[j] - '0');
    for (size_t j = i; digit(y[j]); ++j) q = q * 10 + (y[j] - '0');
    // Equal values, as in a01 and a1, leave the decision to the first differing character.
    if (p != q) return p > q ? 1 : -1;
  }
  // The unsigned comparison orders bytes of 128 and more after ASCII, and puts a text before any
  // longer one that begins with it.
  return static_cast<unsigned char>(x[i]) > static_cast<unsigned char>(y[i]) ? 1 : -1;
}

ilValue bi_alpha_num_cmp(int n, ilValue* a) {
  return ilMakeInt(alpha_num_compare(text_of(a[0]), text_of(a[1]), n > 2 && a[2] != ilNil));
}

// Only the space character counts as blank, so a tab gives nil; the empty text gives t.
ilValue bi_blankstrp(int, ilValue* a) {
  for (const char* p = ilGetString(a[0]); *p; ++p)
    if (*p != ' ') return ilNil;
  return sym.t;
}

ilValue bi_atoi(int, ilValue* a) {
  const char* s = ilGetString(a[0]);
  char* end = nullptr;
  errno = 0;
  // Leading white space is skipped and text after the digits is ignored, so 12abc gives 12.
  // Numbers too large even for long long come back as its limits and are then reduced below.
  long long v = std::strtoll(s, &end, 10);
  // No digits were read; nil keeps this apart from a real 0.
  if (end == s) return ilNil;
  // Integers are 32 bits: a longer number saturates as the runtime's does.
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return ilMakeInt(v);
}

ilValue bi_atof(int, ilValue* a) {
  const char* s = ilGetString(a[0]);
  char* end = nullptr;
  double v = std::strtod(s, &end);
  // As in atoi, nil means that no number was found at the start; trailing text is ignored.
  if (end == s) return ilNil;
  return ilMakeFloat(v);
}

ilValue bi_get_env(int, ilValue* a) {
  const char* v = std::getenv(ilGetString(a[0]));
  // Nil means the variable is not set at all.
  return v ? ilMakeString(v) : ilNil;
}

// Takes name and value in one text of the form NAME=value. Malformed text gives a warning and nil,
// not an error.
ilValue bi_set_env(int, ilValue* a) {
  const char* s = ilGetString(a[0]);
  if (!std::strchr(s, '=')) {
    kwWarn("setShellEnvVar: must have an equal sign to set a value - %s\n", ilPrintToString(a[0]).c_str());
    return ilNil;
  }
  if (std::strstr(s, " =")) {
    kwWarn("setShellEnvVar: must not have a space before the equal sign - %s\n",
           ilPrintToString(a[0]).c_str());
    return ilNil;
  }
  // The environment keeps the text itself, so the copy lives on.
  char* copy = kwStrdup(s);
  // putenv returns 0 on success. The copy must not be freed, since the environment points into it.
  return t_or_nil(::putenv(copy) == 0);
}

#define VEC(name, lo, hi, templ, fn) \
  { name, 1, nullptr, IL_LAMBDA_VEC, lo, hi, templ, (void*)fn, 0 }

// Some handlers appear under two names; as bi_upper and bi_lower pass a fixed name on,
// stringToUpper reports its errors as upperCase and stringToLower as lowerCase.
const ilBuiltinRow kRows[] = {
    VEC("getchar", 2, 2, "Sx", bi_getchar),
    VEC("substring", 2, 3, "Sx", bi_substring),
    VEC("parseString", 1, 2, "SS", bi_parse_string),
    VEC("buildString", 1, 2, "lS", bi_build_string),
    VEC("upperCase", 1, 1, "S", bi_upper),
    VEC("stringToUpper", 1, 1, "S", bi_upper),
    VEC("lowerCase", 1, 1, "S", bi_lower),
    VEC("stringToLower", 1, 1, "S", bi_lower),
    VEC("index", 2, 2, "tS", bi_index),
    VEC("rindex", 2, 2, "tS", bi_rindex),
    VEC("nindex", 2, 2, "tS", bi_nindex),
    VEC("strlen", 1, 1, "t", bi_strlen),
    VEC("strcat", 1, ilUnlimited, "S", bi_strcat),
    VEC("strncat", 3, 3, "ttx", bi_strncat),
    VEC("strcmp", 2, 2, "t", bi_strcmp),
    VEC("strncmp", 3, 3, "ttx", bi_strncmp),
    VEC("alphaNumCmp", 2, 3, "SSg", bi_alpha_num_cmp),
    VEC("blankstrp", 1, 1, "t", bi_blankstrp),
    VEC("atoi", 1, 1, "t", bi_atoi),
    VEC("atof", 1, 1, "t", bi_atof),
    VEC("getShellEnvVar", 1, 1, "t", bi_get_env),
    VEC("setShellEnvVar", 1, 1, "t", bi_set_env),
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_string_builtins() { ilAddFuncArray(kRows); }
