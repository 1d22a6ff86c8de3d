// Built-in function registration: call classes and their encoding, arrays of
// built-in rows, the start-up of the symbol world, and calling a built-in
// from native code with its count and template checked.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/native_call.h"
#include "lang/lib/arith.h"
#include "lang/core/listing.h"
#include "lang/lib/profiler.h"
#include "lang/lib/hooks.h"
#include "lang/lib/debug_aids.h"
#include "lang/lib/loadpos.h"
#include "lang/lib/protect.h"
#include "lang/lib/compress.h"
#include "lang/lib/safe_eval.h"
#include "lang/lib/tcov.h"
#include "lang/lib/regex.h"
#include "lang/lib/assoc.h"
#include "lang/lib/capability.h"
#include "lang/lib/native_units.h"
#include "lang/lib/objects.h"
#include "lang/core/reader.h"
#include "lang/core/startup.h"
#include "lang/lib/format.h"
#include "lang/lib/printer.h"
#include "lang/core/compiler.h"
#include "lang/verify_rules/rules_compiler.h"
#include "runtime/kw.h"

namespace il {

// Brings the interpreter's symbols and built-in functions into being and lets C++ code call them.
// ilInitLisp runs the start-up steps in a fixed order; one of them, init_atoms, interns the
// symbols kept in sym, sets ready and then calls the registration functions. A table of rows goes
// through ilAddFuncArray, which makes a binary cell for a new row, has ilSetFunCellClass encode
// its call class and counts, and binds the cell to the row's symbol. Native callers enter through
// ilCallBuiltin or ilCallBuiltinList, which push a control-stack frame and copy the arguments to
// the value stack; call_on_vs then checks them and dispatches on the class byte.
Symbols sym;

namespace {

// Row tables seen so far, compared by address: handing in the same table again is recognised here
// and does nothing.
const ilBuiltinRow* arrays[256];
int array_count = 0;
// Set by init_atoms once the shared symbols exist. Until then ilAddFuncArray records a table's
// address without touching its rows.
bool ready = false;
bool initialized = false;
// Indexed by code + 8, so code -8 is at 0, code 16 at 24 and code 63 at 71.
ilValue primop_cells[72];  // codes -8 to 63
// Carries the owner symbol into the next ilMakeBinary call, which has no parameter for it. It is
// used once and zeroed there.
ilValue pending_owner = 0;

// Gives the high four bits of a class byte for an argument range: (2, 2) gives 0x30, (1, 3) gives
// 0x20, (1, unlimited) gives 0x10 and (0, unlimited) gives 0. Equality is tested first, so a fixed
// count is not taken for a bounded range.
int arity_form(long lo, long hi) {
  if (lo == hi) return 0x30;
  if (hi != ilUnlimited) return 0x20;
  if (lo != 0) return 0x10;
  return 0;
}

// Reads the owner's print name, so the owner must be a symbol by the time this is called.
[[noreturn]] void class_error(ilValue owner, const char* msg, long n) {
  ilErrorWithValue(pname(owner), msg, ilMakeInt(n));
}

}  // namespace
}  // namespace il

using namespace il;

// Packs class, count limits and owner into a binary cell. The low four bits of the class byte are
// what call_on_vs and iliCheckFormType switch on; the high bits describe the arity. The cell's fn
// must already be set, because a primop's code is read from it.
void ilSetFunCellClass(ilValue owner, ilValue cell, int cls, long lo, long hi) {
  // class_error takes the owner's print name, so a missing owner is replaced before the first
  // check that can fail.
  if (!owner) owner = sym.unknown;
  BinaryCell* c = binary_cell(cell);
  int byte;
  switch (cls) {
    case IL_PRIMOP: {
      // For a primop the fn word holds a small signed code, not an address.
      long code = long(reinterpret_cast<intptr_t>(c->fn));
      if (code < -8) class_error(owner, "Special primop code too small", code);
      if (code > 63) class_error(owner, "Primop code too large", code);
      // A negative code is itself kept in the high four bits: -1 gives 0xF0 and -8 gives 0x80.
      // Codes from 0 up store the arity form instead. Either way the low four bits stay clear.
      byte = code < 0 ? int((code * 16) & 0xFF) : arity_form(lo, hi);
      // A later cell with the same code takes the place of the earlier one in this table.
      primop_cells[code + 8] = cell;
      break;
    }
    case IL_LAMBDA1:
    case IL_LAMBDA1B:
      if (lo != hi || lo > 6) class_error(owner, "Lambda1 only takes fixed number (<= 6) of args", hi);
      // The argument count goes straight into the bits from 16 up, so a two-argument function has
      // 0x20 added to its class.
      byte = int(cls + 16 * lo);
      break;
    case IL_NLAMBDA1:
      if (lo != hi || lo > 3) class_error(owner, "NLambda1 only takes fixed number (<= 3) of args", hi);
      // Counts 0 to 3 give 0x42, 0x52, 0x62 and 0x72.
      byte = int(0x42 + 16 * lo);
      break;
    case IL_LAMBDA_VEC_B:
      byte = 0x43 + arity_form(lo, hi);
      break;
    case IL_LAMBDA1X:
    case IL_LAMBDA1XB:
      if (lo != hi) class_error(owner, "Lambda1X only takes fixed number of args", hi);
      byte = cls + 0x68;
      break;
    default:
      byte = cls + arity_form(lo, hi);
      break;
  }
  // required is a 16-bit field, so a larger count would be cut short.
  if (lo >= 65536) class_error(owner, "too many required arguments", lo);
  c->class_byte = uint8_t(byte);
  c->required = uint16_t(lo);
  if (lo == hi) {
    c->maximum = uint16_t(lo);
    c->optional = 0;
  } else if (hi == ilUnlimited) {
    // 0xFFFF means no upper limit. The count checks in call_on_vs and iliCheckFormType test for
    // this value before they compare.
    c->maximum = 0xFFFF;
    c->optional = 0;
  } else {
    // optional is one byte. For limits 1 and 3 the cell ends up with required 1, maximum 3 and
    // optional 2.
    if (hi - lo >= 256) class_error(owner, "too many optional arguments (255 max)", hi - lo);
    c->maximum = uint16_t(hi);
    c->optional = uint8_t(hi - lo);
  }
  c->owner = owner;
}

// Makes a static binary cell and fills it. The owner comes from pending_owner when the caller has
// left one there; otherwise ilSetFunCellClass falls back to sym.unknown.
ilValue ilMakeBinary(void* fn, int cls, long lo, long hi, const char* templ) {
  auto* c = static_cast<BinaryCell*>(get_static_cell(IL_BINARY));
  c->templ = templ;
  c->fn = fn;
  ilValue cell = reinterpret_cast<ilValue>(c);
  ilValue owner = pending_owner;
  // Cleared before the class is set: ilSetFunCellClass can leave through an error, and the owner
  // must not be picked up by the next cell made.
  pending_owner = 0;
  ilSetFunCellClass(owner, cell, cls, lo, hi);
  return cell;
}

// Binds a list-taking function to a name. An existing definition brings a warning but is replaced,
// unlike in ilAddFuncArray, where the first definition stays.
ilValue ilDefineBuiltin(const char* name, void* fn, int lo, int hi, const char* templ) {
  ilValue s = ilIntern(name);
  if (symbol_cell(s)->function) ilWarn("addsym", "Symbol %s already defined as a function!", name);
  pending_owner = s;
  ilValue cell = ilMakeBinary(fn, IL_LAMBDA, lo, hi, templ);
  symbol_cell(s)->function = cell;
  return s;
}

namespace {
// Same hand-over of the owner as in ilDefineBuiltin, but for a given class and with the binding
// left to ilAddSymbol, which also gets the unbound mark as the value.
ilValue add_class_builtin(const char* name, void* fn, int cls, int lo, int hi, const char* templ) {
  ilValue s = ilIntern(name);
  pending_owner = s;
  ilValue cell = ilMakeBinary(fn, cls, lo, hi, templ);
  return ilAddSymbol(name, sym.unbound, cell);
}
}  // namespace

ilValue ilAddLambdaBuiltin(const char* name, void* fn, int lo, int hi, const char* templ) {
  return add_class_builtin(name, fn, IL_LAMBDA, lo, hi, templ);
}

ilValue ilAddNLambdaBuiltin(const char* name, void* fn, int lo, int hi, const char* templ) {
  return add_class_builtin(name, fn, IL_NLAMBDA, lo, hi, templ);
}

// Registers a table that ends at a row with a null name. The answer is true when the table is
// already known, merely recorded or installed, and false when the list of tables is full after
// start-up.
bool ilAddFuncArray(const ilBuiltinRow* rows, bool always_new) {
  (void)always_new;
  int slot = -1;
  for (int i = 0; i < array_count; ++i)
    if (arrays[i] == rows) return true;
  slot = array_count;
  if (slot >= 256) {
    // With the list full, a running interpreter warns and carries on without the new table; before
    // ready is set the process ends with status 1.
    if (ready) {
      ilWarn("ilAddFuncArray", "Exceeded limit for allowable function arrays");
      return false;
    }
    std::printf("\n ERROR in initialising arrays \n");
    std::exit(1);
  }
  arrays[array_count++] = rows;
  // Rows need interned symbols and cells, so they are installed only by calls made after ready is
  // set.
  if (!ready) return true;
  for (const ilBuiltinRow* r = rows; r->name; ++r) {
    // Symbols are one per name, so a row always finds the existing symbol;
    // the flag only matters to context loading, which may bring images of
    // its own.
    ilValue s = ilFindSymbol(r->name);
    // The first function bound to a name keeps it, which makes the order of the registration calls
    // matter. A skipped row changes neither the symbol's flags nor the variable the row points to.
    if (s && symbol_cell(s)->function) {
      kwWarn("(defFuncArray): %s already has function binding, new definition ignored\n", r->name);
      continue;
    }
    if (!s) s = ilIntern(r->name);
    symbol_cell(s)->fn_flags = uint8_t(r->fn_flags);
    if (r->var) *r->var = s;
    auto* c = static_cast<BinaryCell*>(get_static_cell(IL_BINARY));
    c->templ = r->templ;
    // Primops and special forms have no native function; their fn word carries the row's code,
    // which iliCheckFormType and call_on_vs cast back to an integer.
    c->fn = (r->call_class == IL_PRIMOP || r->call_class == IL_SYNTAX)
                ? reinterpret_cast<void*>(intptr_t(r->code))
                : r->fn;
    ilValue cell = reinterpret_cast<ilValue>(c);
    // The class is encoded before the cell is bound, so a row rejected here does not become
    // callable under its name.
    ilSetFunCellClass(s, cell, r->call_class, r->min_args, r->max_args);
    symbol_cell(s)->function = cell;
  }
  return true;
}

int ilBinaryClassByte(ilValue c) { return binary_cell(c)->class_byte; }
int ilBinaryRequired(ilValue c) { return binary_cell(c)->required; }
int ilBinaryMaximum(ilValue c) { return binary_cell(c)->maximum; }
int ilBinaryOptional(ilValue c) { return binary_cell(c)->optional; }
const char* ilBinaryTemplate(ilValue c) { return binary_cell(c)->templ; }
ilValue ilBinaryOwner(ilValue c) { return binary_cell(c)->owner; }
// Gives 0 both for a code outside -8 to 63 and for one that no cell has been registered under.
ilValue ilPrimopCell(int code) { return code >= -8 && code <= 63 ? primop_cells[code + 8] : 0; }

// ---- calling built-ins from native code -----------------------------------

namespace il {
namespace {


}  // namespace
}  // namespace il

namespace il {
namespace {

// Calls the built-in with its arguments already on the value stack from
// base (the native-call frame pushed by the caller owns them).
ilValue call_on_vs(ilValue fn, int argc, ilValue* args) {
  // A symbol is resolved once, here; the checks and the dispatch below work on the function found.
  if (is_symbol(fn)) fn = symbol_cell(fn)->function;
  if (fn == ilNil) ilErrorWithValue("funcall", "undefined function", fn);
  // Function objects and closures run on the evaluator.
  if (!ilIsCellOf(fn, IL_BINARY)) return ilFuncallArgs(fn, argc, args);
  BinaryCell* c = binary_cell(fn);
  if (argc < c->required || (c->maximum != 0xFFFF && argc > c->maximum))
    iliCountErrorReport(fn, argc, ilListN(argc, args));
  // A null or empty template means the argument types are not tested. Otherwise a nonzero answer
  // describes the mismatch and is passed on to the error report.
  if (c->templ && c->templ[0]) {
    uint32_t r = iliTestArgVector(argc, args, c->templ);
    if (r) iliTypeErrorReport(fn, r, args, ilNil);
  }
  // The caller's frame must still be on top of the control stack. It was pushed with whatever the
  // caller passed, perhaps a symbol, and now gets the resolved cell.
  iliES.ks_top->b = fn;
  switch (c->class_byte & 0x0F) {
    case IL_PRIMOP:
      return iliPrimop(int(reinterpret_cast<intptr_t>(c->fn)), argc, args);
    case IL_SYNTAX:
      return iliSpecialFormCall(fn, argc, args);
    case IL_LAMBDA:
    case IL_NLAMBDA:
      // List-taking functions get one argument, a fresh list of the values on the stack.
      return reinterpret_cast<ilLambdaFn>(c->fn)(ilListN(argc, args));
    case IL_LAMBDA_VEC:
    case IL_LAMBDA1X:
    case IL_LAMBDA1XB:
      return reinterpret_cast<ilVecFn>(c->fn)(argc, args);
    case IL_LAMBDA1:
    case IL_LAMBDA1B:
      // These functions take their arguments as separate C++ parameters, so the pointer is cast to
      // the signature that fits the count, which has been checked above.
      switch (argc) {
        case 0: return reinterpret_cast<ilValue (*)()>(c->fn)();
        case 1: return reinterpret_cast<ilValue (*)(ilValue)>(c->fn)(args[0]);
        case 2: return reinterpret_cast<ilValue (*)(ilValue, ilValue)>(c->fn)(args[0], args[1]);
        case 3:
          return reinterpret_cast<ilValue (*)(ilValue, ilValue, ilValue)>(c->fn)(args[0], args[1],
                                                                                 args[2]);
        default:
          break;
      }
      break;
    default:
      break;
  }
  ilErrorWithValue("*INTERNAL*", "helper function missing for", fn);
}

}  // namespace
}  // namespace il

namespace {

// The arguments follow a native-call frame whose mark drops them again; a
// nil word ends them for the vector-taking built-ins that scan to it.
ilValue call_after_frame(ilValue fn, int argc, ilValue* args) {
  // Must be read while the native-call frame is on top. Unwinding to the entry below it removes
  // that frame too, along with anything the call left above it.
  iliFrame* frame = iliES.ks_top;
  ilValue result = call_on_vs(fn, argc, args);
  iliUnwindKS(iliES.ks_top, frame - 1);
  return result;
}

}  // namespace

// Calls a function or symbol with argc values. They are copied to the value stack, so argv need
// not outlive the copying and is not changed.
ilValue ilCallBuiltin(ilValue fn, int argc, const ilValue* argv) {
  // The frame goes first because its mark has to lie below the arguments for the unwinding to drop
  // them.
  iliPushKS(KS_NATIVE_CALL, 0, fn);
  // One check covers the arguments and the closing nil, so the stores below can advance the stack
  // top without testing.
  iliCheckVS(argc + 1);
  ilValue* args = iliES.vs_top + 1;
  for (int i = 0; i < argc; ++i) *++iliES.vs_top = argv[i];
  *++iliES.vs_top = ilNil;
  return call_after_frame(fn, argc, args);
}

// The list form of ilCallBuiltin. The count comes from walking the list, and a dotted tail ends it
// without being passed.
ilValue ilCallBuiltinList(ilValue fn, ilValue args) {
  iliPushKS(KS_NATIVE_CALL, args, fn);
  // Taken before the first push, so that it points at the first argument, or at the closing nil
  // when the list is empty.
  ilValue* base = iliES.vs_top + 1;
  int n = 0;
  for (ilValue l = args; ilIsListWord(l); l = cdr_of(l), ++n) iliPushVS(car_of(l));
  iliPushVS(ilNil);
  return call_after_frame(fn, n, base);
}

namespace il {

ilValue apply_predicate(ilValue pred, ilValue a, ilValue b) {
  ilValue args[2] = {a, b};
  // A compiled predicate goes straight to the evaluator, which makes its own
  // native-call frame: a sort calls it for every comparison.
  ilValue fn = is_symbol(pred) ? symbol_cell(pred)->function : pred;
  if (ilIsCellOf(fn, IL_FUNOBJ)) return ilFuncallArgs(fn, 2, args);
  return ilCallBuiltin(pred, 2, args);
}

}  // namespace il

// ---- utilities ------------------------------------------------------------

void ilErrorWithText(const char* fname, const char* msg, const char* text) {
  // Quotes at most the first 40 characters and adds the dots whatever the length: "abc" appears as
  // "abc...", and a null text as "..." alone.
  std::string s(text ? text : "", 0, text ? std::min<size_t>(40, std::strlen(text)) : 0);
  s += "...";
  ilErrorWithValue(fname, msg, ilMakeString(s.c_str()));
}

char* ilUpcaseInPlace(char* s) {
  // toupper is defined for unsigned char values, so a negative char must be converted first.
  for (char* p = s; *p; ++p) *p = char(std::toupper(static_cast<unsigned char>(*p)));
  return s;
}

// Matches upper-case names only. "NUL" and "COM1" are device names; "COM", "COM0" and "NUL.TXT"
// are not.
bool ilIsDeviceName(const char* s) {
  static const char* const kNames[] = {"AUX", "COM", "CON", "LPT", "NUL", "PRN"};
  if (std::strlen(s) < 3) return false;
  for (const char* n : kNames) {
    if (std::strncmp(s, n, 3) != 0) continue;
    // COM and LPT need exactly one digit from 1 to 9 after them; the other names must stand alone.
    if (std::strcmp(n, "COM") == 0 || std::strcmp(n, "LPT") == 0)
      return std::strlen(s) == 4 && s[3] >= '1' && s[3] <= '9';
    return std::strlen(s) == 3;
  }
  return false;
}

// Runs what defInitProc stored, if its name equals context, and then callUserInitProc when that is
// bound to a built-in. The stored value is a list of name and function, so its tail is a call
// without arguments: ("ctx" f) leaves the form (f).
void ilCallInitProcs(const char* context, bool clear) {
  ilValue procs = symbol_cell(sym.initProcs)->value;
  if (ilIsListWord(procs) && (is_string(car_of(procs)) || is_symbol(car_of(procs))) &&
      std::strcmp(ilGetString(car_of(procs)), context) == 0) {
    // Cleared before the form runs, so a procedure that the form itself stores is not wiped out
    // afterwards.
    if (clear) symbol_cell(sym.initProcs)->value = ilNil;
    ilValue form = cdr_of(procs);
    ilValue result;
    // The outcome is not looked at: the user procedure below is tried whatever the form gave.
    ilErrSet([&] { return ilEval(form); }, true, &result);
  }
  ilValue user = ilFindSymbol("callUserInitProc");
  if (user && ilIsCellOf(symbol_cell(user)->function, IL_BINARY)) {
    ilValue result;
    ilValue arg = ilMakeString(context);
    ilErrSet([&] { return ilCallBuiltin(user, 1, &arg); }, true, &result);
  }
}

// ---- the symbol world -----------------------------------------------------

namespace il {
namespace {

ilValue bi_get_shell_args(int, ilValue*) { return iliShellArgs(); }
// One name and function are held at a time; a second call replaces the first.
ilValue bi_def_init_proc(int, ilValue* a) {
  symbol_cell(sym.initProcs)->value = ilList2(a[0], a[1]);
  return sym.t;
}
ilValue bi_call_init_proc(int, ilValue* a) {
  if (a[0] == ilNil) return ilNil;
  // Passing false keeps the stored procedure, so it can be called again.
  ilCallInitProcs(ilGetString(a[0]), false);
  return sym.t;
}

// Inline primops: performed by the evaluator, described by their rows.
const ilBuiltinRow kPrimopRows[] = {
    {"arrayref", 1, nullptr, IL_PRIMOP, 2, 2, nullptr, nullptr, 16},
    {"setarray", 1, nullptr, IL_PRIMOP, 3, 3, nullptr, nullptr, 17},
    {"car", 1, nullptr, IL_PRIMOP, 1, 1, "l", nullptr, 18},
    {"cdr", 1, nullptr, IL_PRIMOP, 1, 1, "l", nullptr, 19},
    {"cons", 1, nullptr, IL_PRIMOP, 2, 2, "gl", nullptr, 20},
    {"eq", 1, nullptr, IL_PRIMOP, 2, 2, nullptr, nullptr, 21},
    {"neq", 1, nullptr, IL_PRIMOP, 2, 2, nullptr, nullptr, 22},
    {"equal", 1, nullptr, IL_PRIMOP, 2, 2, nullptr, nullptr, 23},
    {"nequal", 1, nullptr, IL_PRIMOP, 2, 2, nullptr, nullptr, 24},
    {"null", 1, nullptr, IL_PRIMOP, 1, 1, nullptr, nullptr, 25},
    {"assq", 1, nullptr, IL_PRIMOP, 2, 2, "gl", nullptr, 26},
    {"memq", 1, nullptr, IL_PRIMOP, 2, 2, "gl", nullptr, 27},
    {"symbolp", 1, nullptr, IL_PRIMOP, 1, 1, nullptr, nullptr, 28},
    {"listp", 1, nullptr, IL_PRIMOP, 1, 1, nullptr, nullptr, 29},
    {"arrayp", 1, nullptr, IL_PRIMOP, 1, 1, nullptr, nullptr, 31},
    {"dtpr", 1, nullptr, IL_PRIMOP, 1, 1, nullptr, nullptr, 32},
    {"otherp", 1, nullptr, IL_PRIMOP, 1, 1, nullptr, nullptr, 33},
    {"stringp", 1, nullptr, IL_PRIMOP, 1, 1, nullptr, nullptr, 34},
    {"symstrp", 1, nullptr, IL_PRIMOP, 1, 1, nullptr, nullptr, 35},
    {"atom", 1, nullptr, IL_PRIMOP, 1, 1, nullptr, nullptr, 36},
    {"fixp", 1, nullptr, IL_PRIMOP, 1, 1, nullptr, nullptr, 37},
    {"floatp", 1, nullptr, IL_PRIMOP, 1, 1, nullptr, nullptr, 38},
    {"procedurep", 1, nullptr, IL_PRIMOP, 1, 1, nullptr, nullptr, 40},
    {"getShellArgs", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_get_shell_args, 0},
    {"defInitProc", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "ts", (void*)bi_def_init_proc, 0},
    {"callInitProc", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_call_init_proc, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

const char* const kInitialSymbols[] = {
    "woport", "roport", "errport", "piport", "piportlist", "poport", "ptport", "dbxport", "",
    "=>", "...", "*class*", "*slotUnbound*", "primop", "syntax", "unknown", "ref", "binary",
    "fixnum", "flonum", "ptrnum", "other", "port", "string", "symbol", "_comma", "_commaAt",
    "autoload", "autoloadHandler", "_countedfunctions", "_meteredfunctions", "_breakpoints",
    "_resumefunctions", "_tracedforms", "_tracedcalls", "_tracedvariables", "_tracedproperties",
    "debugMode", "_iliConditionalBreakpoints", "_loadedfiles", "_loadFile", "_loadLine",
    "_loadByte", "_functions", "noSource", "entry", "call", "toplevelErrorHandler",
    "errorHandler", "then", "else", "_echo", "_closePortOnError", "exitbefore", "exitafter",
    "ignoreExit", "pprintresult", "printlevel", "printlength", "printself", "_iliTCov", "_ILPath",
    "_globalindent", "_ppport", "_ssport", "_itemsperline", "tracelevel", "tracelength",
    "_filelastedited", "editor", "_commandport", "_insideilparser", "notrace", "_count",
    "_stacktrace", "specialTopLevel", "cxtExport", "context", "_initProcs", "_aliasList",
    "_defstructMaster", "@rest", "@optional", "@key", "ils", "scm", "__guard__", "array",
};

}  // namespace

// Builds the symbol world: first the symbols and the values that other code relies on, then the
// built-ins, then the port variables and aliases. The symbol table and the allocator must be
// ready, since nearly each step interns a name or takes a cell.
void init_atoms() {
  sym.oblist = ilIntern("oblist");
  sym.unbound = ilIntern("unbound");
  // unbound, t and ERROR have themselves as values, so evaluating one gives the same symbol back.
  symbol_cell(sym.unbound)->value = sym.unbound;
  symbol_cell(sym.oblist)->value = symbol_cell(sym.oblist)->value;  // the list of symbols
  sym.t = ilIntern("t");
  symbol_cell(sym.t)->value = sym.t;
  sym.error = ilIntern("ERROR");
  symbol_cell(sym.error)->value = sym.error;
  sym.gcdisable = ilIntern("gcdisable");
  // Stays t for the whole of start-up; ilInitLisp sets it to nil as its last step.
  symbol_cell(sym.gcdisable)->value = sym.t;
  sym.gcprint = ilIntern("_gcprint");
  symbol_cell(sym.gcprint)->value = ilNil;
  sym.gccount = ilIntern("_gccount");
  sym.stdin_sym = ilIntern("stdin");
  symbol_cell(sym.stdin_sym)->value = ilMakeStandardPort(stdin, IL_PORT_IN, "*stdin*");
  sym.stdout_sym = ilIntern("stdout");
  symbol_cell(sym.stdout_sym)->value = ilMakeStandardPort(stdout, IL_PORT_OUT, "*stdout*");
  sym.stderr_sym = ilIntern("stderr");
  symbol_cell(sym.stderr_sym)->value = ilMakeStandardPort(stderr, IL_PORT_OUT, "*stderr*");
  for (const char* name : kInitialSymbols) ilIntern(name);
  symbol_cell(ilIntern("exitbefore"))->value = ilNil;
  symbol_cell(ilIntern("exitafter"))->value = ilNil;
  sym.primop = ilIntern("primop");
  sym.syntax = ilIntern("syntax");
  sym.unknown = ilIntern("unknown");
  sym.binary = ilIntern("binary");
  sym.fixnum = ilIntern("fixnum");
  sym.flonum = ilIntern("flonum");
  sym.ptrnum = ilIntern("ptrnum");
  sym.other = ilIntern("other");
  sym.port = ilIntern("port");
  sym.string = ilIntern("string");
  sym.symbol = ilIntern("symbol");
  sym.array = ilIntern("array");
  sym.errorHandler = ilIntern("errorHandler");
  sym.toplevelErrorHandler = ilIntern("toplevelErrorHandler");
  sym.defstructMaster = ilIntern("_defstructMaster");
  sym.initProcs = ilIntern("_initProcs");
  sym.optional = ilIntern("@optional");
  sym.rest = ilIntern("@rest");
  sym.context = ilIntern("context");
  sym.cxtExport = ilIntern("cxtExport");
  sym.poport = ilIntern("poport");
  sym.errport = ilIntern("errport");
  sym.errset = ilIntern("errset");
  sym.err = ilIntern("err");
  sym.interrupt = ilIntern("INTERRUPT");
  sym.alias = ilIntern("alias");
  sym.arglist = ilIntern("_arglist");
  // These four name built-ins of their own; until those are registered the
  // symbols stand alone.
  sym.list = ilIntern("list");
  sym.funobj = ilIntern("funobj");
  sym.envobj = ilIntern("envobj");
  sym.stdobj = ilIntern("stdobj");
  sym.lambda = ilIntern("lambda");
  sym.nlambda = ilIntern("nlambda");
  sym.macro = ilIntern("macro");

  // Must come before the registrations below, or ilAddFuncArray would only record their tables.
  ready = true;
  // Goes first, so that names such as car and eq get their inline primops; a later table with the
  // same name is refused with a warning.
  ilAddFuncArray(kPrimopRows);
  register_value_builtins();
  register_alloc_builtins();
  register_symbol_builtins();
  register_list_builtins();
  register_plist_builtins();
  register_error_builtins();
  register_template_builtins();
  register_arith_builtins();
  register_math_builtins();
  register_string_builtins();
  register_regex_builtins();
  register_object_library_builtins();
  register_reader_builtins();
  register_port_builtins();
  register_printer_builtins();
  register_format_builtins();
  register_scan_builtins();
  register_primop_builtins();
  register_variable_builtins();
  register_eval_builtins();
  register_compiler_builtins();
  register_context_builtins();
  register_capability_builtins();
  register_native_unit_builtins();
  register_message_builtins();
  register_toplevel_builtins();
  register_loader_builtins();
  register_native_call_builtins();
  register_startup_builtins();
  register_context_toc_builtins();
  register_listing_builtins();
  register_protect_builtins();
  // The verification rules are the interpreter's own: a rules file loaded
  // at the top level reaches them like any other built-in.
  verify_rules::register_rule_functions();
  register_profiler_builtins();
  register_tcov_builtins();
  register_hook_builtins();
  register_safe_eval_builtins();
  register_compress_builtins();
  register_load_position_builtins();
  register_debug_aid_builtins();

  // Output ports other than the error port share the standard output port object made above, not
  // copies of it.
  ilValue out = symbol_cell(sym.stdout_sym)->value;
  for (const char* name : {"piport"}) symbol_cell(ilIntern(name))->value = symbol_cell(sym.stdin_sym)->value;
  symbol_cell(ilIntern("piportlist"))->value = ilNil;
  for (const char* name : {"poport", "ptport", "roport", "woport", "_ppport"})
    symbol_cell(ilIntern(name))->value = out;
  symbol_cell(ilIntern("dbxport"))->value = ilNil;
  symbol_cell(sym.errport)->value = symbol_cell(sym.stderr_sym)->value;

  // Aliases come last, when the names they refer to, such as quote from the compiler's table, have
  // been registered.
  ilAliasSymbol("function", "quote");
  ilAliasSymbol("newline", "terpri");
  ilAliasSymbol("type", "typep");
  ilAliasSymbol("shell", "sh");
  ilAliasSymbol("printStack", "stacktrace");
}

}  // namespace il

bool ilIsInitialized() { return initialized; }

// May be called repeatedly; after the first complete run it returns at once. The order matters:
// init_atoms takes cells and interns names, so the allocator, the stacks and the symbol table come
// before it.
void ilInitLisp() {
  if (initialized) return;
  init_alloc();
  iliInitStacks();
  init_symbol_table();
  init_atoms();
  init_values();
  iliInitTypeLetters();
  symbol_cell(sym.gccount)->value = ilMakeInt(0);
  initialized = true;
  symbol_cell(sym.gcdisable)->value = ilNil;
}
