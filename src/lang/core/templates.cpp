// Argument templates: one letter per argument of a built-in, the letter
// table of accepted type codes, the test of an argument vector or list, and
// the argument-count and argument-type reports.
#include <cstdio>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "runtime/kw.h"

namespace il {

// Picks the wording of iliCountErrorReport; ilSetErrorCompat is the setter.
bool error_compat = false;

namespace {

// Entry c: the mask of type codes of letter c; entry -c: its user type id.
int16_t letter_table[256];
// Adding 256 before the mask keeps a negative index in range: 's' is 115 and uses slot 115, while
// -115 uses slot 141. The two halves stay apart only for letters from 1 to 127.
inline int16_t& entry(int c) { return letter_table[(c + 256) & 255]; }

constexpr int16_t bit(int k) { return int16_t(1 << k); }
// Bit 15 stands for no type code, because accepts() tests codes 0 to 14 only. It gives 'r' a
// nonzero mask, so the letter counts as taken and has a description, while the real test is
// ilIsDefstruct.
constexpr int16_t kDefstructBit = int16_t(0x8000);

struct LetterRow {
  char letter;
  int16_t mask;
  const char* text;
};
// A zero mask marks a reserved letter, which accepts nothing and has no description until a user
// type is registered for it. The row with letter 0 ends the table, and the loops skip it.
const LetterRow kLetters[] = {
    {'S', int16_t(bit(IL_SYMBOL) | bit(IL_STRING)), "either a string or a symbol"},
    {'a', bit(IL_ARRAY), "an array"},
    {'&', bit(IL_PTRNUM), "a pointer"},
    {'e', bit(IL_ENVOBJ), "an environment"},
    {'f', bit(IL_FLONUM), "a floating point number"},
    {'g',
     int16_t(bit(IL_BINARY) | bit(IL_FUNOBJ) | bit(IL_LIST) | bit(IL_FIXNUM) | bit(IL_SYMBOL) |
             bit(IL_FLONUM) | bit(IL_STRING) | bit(IL_PORT) | bit(IL_ARRAY) | bit(IL_OTHER)),
     "anything"},
    {'l', bit(IL_LIST), "a list"},
    {'n', int16_t(bit(IL_FIXNUM) | bit(IL_FLONUM)), "a number"},
    {'o', bit(IL_OTHER), "any user-defined (other) type"},
    {'p', bit(IL_PORT), "an I/O port"},
    {'r', kDefstructBit, "a defstruct"},
    {'s', bit(IL_SYMBOL), "a symbol"},
    {'t', bit(IL_STRING), "a string"},
    {'u', int16_t(bit(IL_BINARY) | bit(IL_FUNOBJ) | bit(IL_LIST) | bit(IL_SYMBOL)),
     "a function object or name"},
    {'U', int16_t(bit(IL_BINARY) | bit(IL_FUNOBJ)), "a function object"},
    {'x', bit(IL_FIXNUM), "an integer"},
    {'y', bit(IL_BINARY), "a binary function"},
    // Letters kept for the object types of a host design framework; they
    // take a meaning only when such a type registers them.
    {'b', 0, "a design object"},
    {'C', 0, "a cell view"},
    {'d', 0, "a database object"},
    {'F', 0, "a form"},
    {'G', 0, "a graphics window"},
    {'h', 0, "a hierarchy handle"},
    {'m', 0, "a menu"},
    {'M', 0, "a menu item"},
    {'q', 0, "a query"},
    {'R', 0, "a rule set"},
    {'v', 0, "a view"},
    {'w', 0, "a window"},
    {0, 0, "!!! Illegal Character in Type Template !!!"},
};

const char* static_description(int c) {
  for (const auto& row : kLetters)
    if (row.letter && row.letter == c && (row.mask || entry(-c))) return row.text;
  return nullptr;
}

// Nil is decided first and fits only 'l', so a symbol letter such as 's' refuses nil. Other values
// pass by type code, then by the defstruct test, then by the user type id kept in the negative
// entry.
bool accepts(char letter, ilValue v) {
  if (v == ilNil) return letter == 'l';
  int k = ilTypeOf(v);
  int16_t mask = entry(letter);
  if (k >= 0 && k < 15 && (mask & bit(k))) return true;
  if (letter == 'r' && ilIsDefstruct(v)) return true;
  int id = entry(-letter);
  return id && ilIsUserObject(v) && ilUserObjectId(v) == id;
}

// Returns 0 when all arguments fit, else the 1-based position in the upper 16 bits, the letter in
// bits 8 to 15 and list_bit in bit 0. With the template "tgs" and a third argument that is no
// symbol, the result is 3 * 65536 + 115 * 256 = 226048 for a vector.
template <typename Next>
uint32_t test_args(int n, const char* templ, Next next, uint32_t list_bit) {
  const char* t = templ;
  for (int i = 1; i <= n; ++i) {
    // The argument is fetched even for 'g', which tests nothing; otherwise the next letter would
    // be tested against the wrong argument.
    ilValue v = next();
    if (*t == 'g') {
      // A closing 'g' covers every argument still to come, so the rest need not be fetched.
      if (t[1] == 0) return 0;
      ++t;
      continue;
    }
    // The cast to uint8_t keeps a negative char from spreading its sign into the position bits.
    if (!accepts(*t, v)) return (uint32_t(i) << 16) | (uint32_t(uint8_t(*t)) << 8) | list_bit;
    // The pointer stops at the last letter, which then serves all further arguments: "s" tests
    // each argument as a symbol.
    if (t[1]) ++t;
  }
  return 0;
}

}  // namespace

// The 16-bit mask is sign-extended, so the result for 'r' is -32768 and not 32768.
int template_mask(int letter) { return entry(letter); }
int template_user_type(int letter) { return entry(-letter); }

}  // namespace il

using namespace il;

void iliInitTypeLetters() {
  // Clearing the whole table drops user type registrations too, so this has to run before any
  // iliRegisterTypeLetter.
  for (auto& e : letter_table) e = 0;
  for (const auto& row : kLetters)
    if (row.letter) entry(row.letter) = row.mask;
  // The 0x80 flag is read by iliCheckTopForm: in Scheme syntax a flagged name typed alone is taken
  // as a variable even when it also names a function.
  for (const char* name : {"t", "_stacktrace", "piport", "poport"})
    symbol_cell(ilIntern(name))->var_flags |= 0x80;
}

uint32_t iliTestArgVector(int n, const ilValue* args, const char* templ) {
  int i = 0;
  return test_args(n, templ, [&] { return args[i++]; }, 0);
}

// The list must hold the n arguments counted by the caller. Bit 0 of a failure tells
// iliTypeErrorReport to look for the value in the list and not in a vector.
uint32_t iliTestArgList(int n, ilValue args, const char* templ) {
  ilValue l = args;
  return test_args(n, templ, [&] {
    ilValue v = ilCar(l);
    l = ilCdr(l);
    return v;
  }, 1);
}

void iliRegisterTypeLetter(int letter, int user_type) {
  // A letter is free only when both its entries are zero, so 's' can't be taken over and 'b' can
  // be registered once.
  if (entry(letter) || entry(-letter))
    kwErrorExit("User Type Registration: type character '%c' is already used.\n", letter);
  // The mask stays zero, which leaves accepts() to compare user type ids. The id must be nonzero
  // and fit in 16 bits, since zero reads as unregistered.
  entry(-letter) = int16_t(user_type);
}

// The name of a registered user type wins over the table's text, so 'w' gives null at first and
// the type's own name after registration.
const char* iliTypeLetterNameOrNull(int letter) {
  if (const char* d = static_description(letter)) {
    if (entry(-letter)) return ilUserTypeName(entry(-letter));
    return d;
  }
  if (entry(-letter)) return ilUserTypeName(entry(-letter));
  return nullptr;
}

const char* iliTypeLetterName(int letter) {
  const char* d = iliTypeLetterNameOrNull(letter);
  if (!d) kwErrorExit("unknown type specifier - %c", letter);
  return d;
}

ilValue iliTypeLetterSymbol(int letter) { return ilIntern(iliTypeLetterName(letter)); }

void ilSetErrorCompat(bool on) { error_compat = on; }

// Unpacks the result of test_args. The value 226048 gives position 3 and letter 's'; the offending
// value is then argv[2], or the car after two cdr steps when bit 0 is set. A result of 0 must not
// be passed, as positions start at 1.
void iliTypeErrorReport(ilValue fn, uint32_t result, const ilValue* argv, ilValue args) {
  int number = int(result >> 16);
  char letter = char((result >> 8) & 0xFF);
  const char* templ = ilIsCellOf(fn, IL_BINARY) ? binary_cell(fn)->templ : "";
  ilValue value;
  if (result & 1) {
    ilValue l = args;
    for (int i = 1; i < number; ++i) l = ilCdr(l);
    value = ilCar(l);
  } else {
    value = argv[number - 1];
  }
  char text[1024];
  std::snprintf(text, sizeof text, "argument #%d should be %s (type template = \"%s\")", number,
                iliTypeLetterName(letter), templ ? templ : "");
  ilErrorWithValue(ilFunctionName(fn), text, value);
}

// Expects a count already known to be wrong, since anything above the required number is reported
// as too many. For one required and three allowed arguments, five given reads "too many arguments
// (at most 3 expected, 5 given)".
void iliCountErrorReport(ilValue fn, int given, ilValue args) {
  int m = 0, M = 0;
  bool open = false;
  if (ilIsCellOf(fn, IL_BINARY)) {
    BinaryCell* c = binary_cell(fn);
    m = c->required;
    M = c->maximum;
    open = c->required != c->maximum;
  }
  char text[256];
  bool many = given > m;
  if (error_compat)
    std::snprintf(text, sizeof text, "%s (%s is %d)", many ? "too many arguments" : "too few arguments",
                  many ? "maximum" : "minimum", many ? M : m);
  else
    std::snprintf(text, sizeof text, "%s (%s%d expected, %u given)",
                  many ? "too many arguments" : "too few arguments",
                  open ? (many ? "at most " : "at least ") : "", many ? M : m, unsigned(given));
  ilErrorWithValue(ilFunctionName(fn), text, args);
}

namespace il {
namespace {

ilValue bi_find_type_error(int n, ilValue* a) {
  if (!is_string(a[0]))
    ilErrorWithValue("_ilFindTypeError", "first arg (type template) must be a string", a[0]);
  uint32_t r = iliTestArgVector(n - 1, a + 1, string_cell(a[0])->chars);
  if (!r) return ilNil;
  // Position and letter are packed without the list bit, and the template itself isn't counted: a
  // second value that fails 'x' (120) gives 2 * 256 + 120 = 632.
  return ilMakeInt(int64_t(r >> 16) * 256 + ((r >> 8) & 0xFF));
}

ilValue bi_arglist(int, ilValue* a) {
  ilValue s = a[0];
  for (int level = 0;; ++level) {
    ilValue next = ilGetProp(s, sym.alias);
    if (!next) break;
    // One hundred alias steps are followed; a further one is taken for a cycle, and the search
    // goes on with the symbol reached so far.
    if (level == 100) {
      kwWarn("Too many levels of aliases (may be cyclic) - %s\n", ilPrintToString(s).c_str());
      break;
    }
    s = next;
  }
  // An argument list stored as a property goes before anything derived from the function cell.
  if (ilValue p = ilGetProp(s, sym.arglist)) return p;
  ilValue fn = is_symbol(s) ? symbol_cell(s)->function : ilNil;
  if (ilIsCellOf(fn, IL_BINARY)) {
    BinaryCell* c = binary_cell(fn);
    std::vector<ilValue> entries;
    std::string templ;
    if (c->templ && c->templ[0]) {
      const char* t = c->templ;
      // Without an upper limit the template's length sets the number of positions; otherwise the
      // last letter is repeated up to the maximum.
      int positions = c->maximum != 0xFFFF ? c->maximum : int(std::strlen(t));
      for (int i = 0; i < positions; ++i) {
        // The marker goes in front of the first argument that may be left out. With equal minimum
        // and maximum the index never gets there, so no marker appears.
        if (i == c->required) entries.push_back(sym.optional);
        char letter = t[std::min<size_t>(size_t(i), std::strlen(t) - 1)];
        entries.push_back(iliTypeLetterSymbol(letter));
      }
      templ = t;
    } else {
      ilValue general = ilIntern("g_general");
      // Maxima above 100 are treated as unlimited, which keeps the list short. One required
      // argument and no limit give two general entries, the rest marker and one more general
      // entry, with "gg" as template.
      int max = c->maximum == 0xFFFF || c->maximum > 100 ? -1 : c->maximum;
      if (max == 0) return ilNil;
      int positions = max < 0 ? c->required + 1 : max;
      for (int i = 0; i < positions; ++i) {
        if (i == c->required && max >= 0) entries.push_back(sym.optional);
        entries.push_back(general);
      }
      templ.assign(size_t(positions), 'g');
      if (max < 0) {
        entries.push_back(sym.rest);
        entries.push_back(general);
      }
    }
    ilValue out = ilCons(ilMakeString(templ.c_str()), ilNil);
    // Built from the back, so the entries keep their order and the template string comes last.
    for (size_t i = entries.size(); i-- > 0;) out = ilCons(entries[i], out);
    return out;
  }
  if (fn) return ilNil;  // Function objects keep their argument lists in their code.
  kwWarn("function %s is not defined.\n", ilPrintToString(s).c_str());
  return sym.unknown;
}

ilValue bi_get_func_template(int, ilValue* a) {
  ilValue fn = symbol_cell(a[0])->function;
  if (!fn) return ilNil;
  bool builtin = ilIsCellOf(fn, IL_BINARY);
  ilValue disc = ilIsFunction(fn) ? iliDiscipline(fn, false) : ilNil;
  int m = builtin ? binary_cell(fn)->required : 0;
  // -1 reports both an unlimited maximum and a function that isn't built in.
  int M = builtin && binary_cell(fn)->maximum != 0xFFFF ? binary_cell(fn)->maximum : -1;
  const char* t = builtin ? binary_cell(fn)->templ : nullptr;
  ilValue tv = t ? ilMakeString(t) : ilNil;
  ilValue items[] = {ilIntern("name"), a[0], ilIntern("type"), disc, ilIntern("builtIn"),
                     t_or_nil(builtin), ilIntern("min"), ilMakeInt(m), ilIntern("max"),
                     ilMakeInt(M), ilIntern("template"), tv};
  ilValue out = ilNil;
  for (int i = 11; i >= 0; --i) out = ilCons(items[i], out);
  // The leading nil is followed by six name and value pairs.
  return ilCons(ilNil, out);
}

ilValue bi_show_types(int, ilValue*) {
  for (int id = 0; id < 100; ++id) {
    const char* n = ilTypeName(id);
    if (n && n[0]) std::printf("type ID %2d: %s\n", id, n);
  }
  return ilNil;
}

ilValue bi_show_type_chars(int, ilValue*) {
  // Stops at 127 because higher codes share their slots with the negative entries.
  for (int c = 1; c < 128; ++c)
    if (const char* d = iliTypeLetterNameOrNull(c)) std::printf("%c - %s\n", c, d);
  return ilNil;
}

// The "s" template is what lets the handlers call symbol_cell(a[0]) without a test of their own.
// The row of nulls ends the table.
const ilBuiltinRow kTemplateRows[] = {
    {"_ilFindTypeError", 1, nullptr, IL_LAMBDA_VEC, 2, ilUnlimited, nullptr, (void*)bi_find_type_error, 0},
    {"arglist", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_arglist, 0},
    {"_ilGetFuncTemplate", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_get_func_template, 0},
    {"_iliShowTypes", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_show_types, 0},
    {"_iliShowTypeChars", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_show_type_chars, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_template_builtins() { ilAddFuncArray(kTemplateRows); }

}  // namespace il
