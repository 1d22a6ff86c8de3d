// Native calls of interpreter functions, and the accessors and predicates
// through which native code (the messaging library's value codec, the
// context files, the verification engine) reads and makes cells.
#include "lang/core/native_call.h"

#include <cstdio>
#include <cstring>

#include "lang/core/cells.h"
#include "lang/core/messages.h"
#include "lang/core/startup.h"
#include "lang/core/toplevel_eval.h"
#include "lang/core/vcode.h"
#include "lang/lib/arith.h"
#include "lang/lib/autoload.h"
#include "lang/lib/assoc.h"
#include "lang/lib/ports.h"

using namespace il;

namespace {
// These helpers reinterpret the word without testing it, so the type must be known before they are
// used.
FunObjCell* fun(ilValue v) { return reinterpret_cast<FunObjCell*>(v); }
SlotsCell* slots(ilValue v) { return reinterpret_cast<SlotsCell*>(v); }
PortCell* port(ilValue v) { return reinterpret_cast<PortCell*>(v); }
SymbolCell* symc(ilValue v) { return symbol_cell(v); }

// Calls as a compiled Call does: functions that take their arguments
// unevaluated cannot be called with values.
ilValue call_values(ilValue fn, int n, const ilValue* args) { return iliTlCallValues(fn, n, args); }
}  // namespace

// ---- calls -------------------------------------------------------------------------

ilValue ilApply(ilValue fn, ilValue args) { return iliApplyFunction(fn, args); }
ilValue ilApplyList(ilValue fn, ilValue args) { return ilApply(fn, args); }
ilValue ilFuncall0(ilValue fn) { return call_values(fn, 0, nullptr); }
// The parameter's own address serves as a vector of one argument. Like the local arrays in the
// variants below, it is valid only until the call returns.
ilValue ilFuncall1(ilValue fn, ilValue a) { return call_values(fn, 1, &a); }
ilValue ilFuncall2(ilValue fn, ilValue a, ilValue b) {
  ilValue w[2] = {a, b};
  return call_values(fn, 2, w);
}
ilValue ilFuncall3(ilValue fn, ilValue a, ilValue b, ilValue c) {
  ilValue w[3] = {a, b, c};
  return call_values(fn, 3, w);
}
ilValue ilFuncall4(ilValue fn, ilValue a, ilValue b, ilValue c, ilValue d) {
  ilValue w[4] = {a, b, c, d};
  return call_values(fn, 4, w);
}
ilValue ilFuncall5(ilValue fn, ilValue a, ilValue b, ilValue c, ilValue d, ilValue e) {
  ilValue w[5] = {a, b, c, d, e};
  return call_values(fn, 5, w);
}
// words[0] is the function and n counts just the arguments after it, so the vector must hold n + 1
// words: for n of 2, words[0] to words[2].
ilValue ilFuncallN(int n, const ilValue* words) { return call_values(words[0], n, words + 1); }
// A symbol is resolved in steps: its function cell, then the autoloader, then an error. The symbol
// is kept in named because fn is overwritten on the way, and both the autoloader and the error
// need it. A value that is not a symbol goes to the call as it is.
ilValue ilFuncallArgs(ilValue fn, int n, const ilValue* args) {
  if (ilIsCellWord(fn) && is_symbol(fn)) {
    ilValue named = fn;
    fn = symc(named)->function;
    if (fn == ilNil) fn = iliAutoload(named);
    if (fn == ilNil) ilErrorWithValue("funcall", "undefined function", named);
  }
  return call_values(fn, n, args);
}
ilValue ilEvalForm(ilValue form) { return iliEvalInSyntax(form, 0, ilNil); }
ilValue iliReturnArg(ilValue v) { return v; }

ilValue ilPCall0(int) { ilError("ilPCall0", "not implemented yet (really needed?)"); }
ilValue ilPCallN(int code, int n, const ilValue* args) { return iliTlPCall(code, n, args); }
ilValue ilPCall1(int code, ilValue a) { return ilPCallN(code, 1, &a); }
ilValue ilPCall2(int code, ilValue a, ilValue b) {
  ilValue w[2] = {a, b};
  return ilPCallN(code, 2, w);
}
ilValue ilPCall3(int code, ilValue a, ilValue b, ilValue c) {
  ilValue w[3] = {a, b, c};
  return ilPCallN(code, 3, w);
}

// Binds a function to a symbol and returns what was stored, which for a lambda list is the new
// function object and not the list passed in. Nil removes the binding, and a value that is neither
// a function nor a list raises an error.
ilValue ilPutFunc(ilValue s, ilValue fn) {
  if (fn == ilNil) {
    symc(s)->function = ilNil;
    // Clears bit 1, the read-protection mark tested by ilIsFnReadProtected, and keeps the rest:
    // flags of 3 become 1, so write protection in bit 0 survives. Binding another function leaves
    // the flags alone.
    symc(s)->fn_flags &= ~2;
    return ilNil;
  }
  if (ilIsFunction(fn)) {
    symc(s)->function = fn;
    return fn;
  }
  if (ilIsListWord(fn)) {
    ilValue head = car_of(fn);
    // Source forms of functions are evaluated into a function object before they are bound. The
    // result is checked because evaluation can give other values, and the symbol is not touched
    // until the check has passed.
    if (head == sym.lambda || head == sym.nlambda || head == sym.macro) {
      ilValue f = ilEvalForm(fn);
      if (!ilIsCellOf(f, IL_FUNOBJ)) ilErrorWithValue("ilPutFunc", "not a function", f);
      symc(s)->function = f;
      return f;
    }
    // A list with some other head is bound as it stands, without evaluation.
    symc(s)->function = fn;
    return fn;
  }
  ilErrorWithValue("ilPutFunc", "not a function", fn);
}

namespace {
void check_bounds(const char* name, ilValue array, ilValue index) {
  // The caller must already know that index is an immediate integer. An array of size 4 accepts 0
  // to 3; a negative index is refused, not counted from the end.
  int64_t i = ilGetInt(index);
  if (i < 0 || i >= ilArraySize(array))
    ilErrorWithValue(name, "array index out of bounds", ilList2(array, index));
}
}  // namespace

namespace {
// Other cells are association tables or hold nothing; nil, numbers and
// lists go to the operators their types overload.
ilValue other_than_array(const char* name, int n, ilValue v, ilValue index, ilValue value) {
  // The vector holds three words, but n tells the receiver how many count: 2 for arrayref, where
  // value is a filler nil, and 3 for setarray.
  const ilValue args[3] = {v, index, value};
  ilValue result = ilNil;
  // A cell that the table code does not handle yields nil and no error. Words that are not cells
  // are dispatched on the operator symbol named by name.
  if (ilIsCellWord(v)) return iliTableDispatch(name, n, args, &result) ? result : ilNil;
  return iliOverloadDispatch(ilIntern(name), n, args);
}
}  // namespace

ilValue iliArrayRef(ilValue v, ilValue index) {
  if (ilIsArray(v)) {
    // This test must precede check_bounds, which reads the index as an integer without testing it.
    if (!ilIsImmediate(index)) ilErrorWithValue("arrayref", "array index should be an integer", index);
    check_bounds("arrayref", v, index);
    return ilArrayElements(v)[ilGetInt(index)];
  }
  return other_than_array("arrayref", 2, v, index, ilNil);
}

// For an array every check runs before the store, so a refused assignment leaves the element as it
// was. The result is the value assigned.
ilValue iliSetArray(ilValue v, ilValue index, ilValue value) {
  if (ilIsArray(v)) {
    if (!ilIsImmediate(index)) ilErrorWithValue("setarray", "array index should be an integer", index);
    check_bounds("setarray", v, index);
    // An array on a static page may hold another cell only if that cell is on a static page too;
    // immediates are not affected.
    if (ilIsOnStaticPage(v) && ilIsCellWord(value) && !ilIsOnStaticPage(value))
      ilErrorWithValue("setarray", "Illegal operation: static array can't point to dynamic objects",
                       ilList4(ilIntern("setarray"), v, index, value));
    if (array_cell(v)->flags & 1)
      ilErrorWithValue("setarray", "array is write protected and cannot be assigned to", v);
    ilArrayElements(v)[ilGetInt(index)] = value;
    return value;
  }
  return other_than_array("setarray", 3, v, index, value);
}

// Returns nil, without an error, when env is not an environment or has no slot for s. Storing nil
// gives the same result, so a caller cannot tell the two apart from the return value.
ilValue iliEnvSetLocal(ilValue s, ilValue value, ilValue env) {
  if (!ilIsCellOf(env, IL_ENVOBJ)) return ilNil;
  // Protection is tested before the slot is looked up, so a protected environment raises even for
  // a symbol it does not hold.
  if (slots(env)->flags & 1) ilErrorWithValue("eval", "environment is protected and cannot be assigned to", env);
  ilValue* slot = iliEnvSlot(s, env);
  if (!slot) return ilNil;
  *slot = value;
  return value;
}

// Runs the template test again to find which argument was wrong and reports that. It returns
// quietly when the function is not a binary, has no template, or the arguments match, so callers
// must be ready for it to come back.
void iliReportArgTypeError(int n, const ilValue* args, ilValue fn) {
  ilValue f = is_symbol(fn) ? symc(fn)->function : fn;
  const char* templ = ilIsCellOf(f, IL_BINARY) ? binary_cell(f)->templ : nullptr;
  if (!templ) return;
  uint32_t r = iliTestArgVector(n, args, templ);
  if (r) iliTypeErrorReport(f, r, args, ilNil);
}

void iliProtectMismatch(const char* file, int line) {
  ilAssert("Mismatch between UNPROTECT/PROTECT macros - ", file, line);
}
void iliErrorNoOp1() {}
void iliErrorNoOp2() {}

// ---- accessors --------------------------------------------------------------------------

int ilTypeByte(ilValue v) {
  // Nil and lists share one type. They and immediates must be answered before ilCellType, which
  // reads the type from a cell.
  if (v == ilNil || ilIsListWord(v)) return IL_LIST;
  if (ilIsImmediate(v)) return IL_FIXNUM;
  return ilCellType(v);
}
// User objects share the type IL_OTHER, so their own id is returned in its place to tell them
// apart.
int ilTypeCode(ilValue v) {
  int t = ilTypeByte(v);
  return t == IL_OTHER ? ilUserObjectId(v) : t;
}
int64_t ilIntegerOf(ilValue v) { return ilGetInt(v); }
// Hands out the characters inside the cell, not a copy. The caller must not free them and must
// keep the string alive while using the pointer.
const char* ilStringChars(ilValue v) { return string_cell(v)->chars; }
const char* ilSymbolName(ilValue v) { return ilGetPName(v); }
const char* ilSymbolPName(ilValue v) { return symc(v)->pname; }
// The raw cell value can be the unbound marker; ilIsBound tells whether it is a real value.
ilValue ilSymbolValueCell(ilValue v) { return symc(v)->value; }
ilValue ilSymbolPlist(ilValue v) { return symc(v)->plist; }
void ilSymbolSetPlist(ilValue v, ilValue list) { symc(v)->plist = list; }
uint32_t ilSymbolNameSpaces(ilValue v) { return symc(v)->name_space; }
ilValue ilSymbolFunction(ilValue v) { return symc(v)->function; }
double ilFlonumDouble(ilValue v) { return reinterpret_cast<FloCell*>(v)->d; }
FILE* ilPortStream(ilValue v) { return port(v)->stream; }
int ilPortPos(ilValue v) { return port(v)->position; }
void ilPortSetPos(ilValue v, int position) { port(v)->position = position; }
int ilPortLength(ilValue v) { return port(v)->length; }
void ilPortSetLength(ilValue v, int length) { port(v)->length = length; }
char* ilPortBuffer(ilValue v) { return static_cast<char*>(port(v)->buffer); }
// Stores one character and nothing else: the index is not checked against the buffer, and position
// and length stay as they were, so the caller has to update them.
void ilPortPutBufChar(ilValue v, int index, int c) { ilPortBuffer(v)[index] = char(c); }
// The flush function is optional; a port without one reports 0.
int ilPortFlush(ilValue v) { return port(v)->flush ? port(v)->flush(port(v)) : 0; }
FILE* ilPortGetStream(ilValue v) { return ilPortStream(v); }
int ilArrayLastIndex(ilValue v) { return array_cell(v)->last; }
ilValue* ilArrayVector(ilValue v) { return array_cell(v)->elements; }
int ilFunObjKind(ilValue v) { return fun(v)->kind_shape & kFunKindMask; }
int ilFunObjRequired(ilValue v) { return fun(v)->required; }
int ilFunObjOptional(ilValue v) { return fun(v)->optional; }
int ilFunObjCodeLength(ilValue v) { return fun(v)->length; }
ilValue* ilFunObjCodeVector(ilValue v) { return fun(v)->code; }
ilValue* ilFunObjEntry(ilValue v) { return fun(v)->entry; }
// Counted in code words, not bytes: an entry pointing at code[3] gives 3. iliMakeFunObjShaped
// takes its entry argument in the same unit.
long ilFunObjEntryOffset(ilValue v) { return long(fun(v)->entry - fun(v)->code); }
// A closure reuses two fields of the function cell: code holds the underlying function object and
// entry holds the environment. These two readers fit closures alone, and the code vector and entry
// readers above must not be used on one.
ilValue ilClosureFunction(ilValue v) { return reinterpret_cast<ilValue>(fun(v)->code); }
ilValue ilClosureEnv(ilValue v) { return reinterpret_cast<ilValue>(fun(v)->entry); }

// The counts are narrowed to their fields, 16 bits for required and 8 for optional, so an optional
// count of 256 would be stored as 0. The entry offset is not checked against length.
ilValue iliMakeFunObjShaped(int kind, int length, int required, int optional, long entry) {
  ilValue f = ilMakeFunObj(kind, length);
  fun(f)->required = uint16_t(required);
  fun(f)->optional = uint8_t(optional);
  fun(f)->entry = fun(f)->code + entry;
  return f;
}

int ilEnvFlags(ilValue v) { return slots(v)->flags; }
int ilEnvSlotCount(ilValue v) { return slots(v)->count; }
ilValue ilEnvOwner(ilValue v) { return slots(v)->owner; }
ilValue* ilEnvSlots(ilValue v) { return slots(v)->slots; }
// Writes the header fields and leaves the slots alone, so count must match the slots the cell
// really has. Bit 0 of flags is the protection that iliEnvSetLocal honours; count is narrowed to
// 16 bits.
void ilEnvSetHeader(ilValue v, int flags, int count, ilValue owner) {
  slots(v)->flags = uint8_t(flags);
  slots(v)->count = uint16_t(count);
  slots(v)->owner = owner;
}

void* ilBinaryCFunc(ilValue v) { return binary_cell(v)->fn; }
int ilBinaryMinArgs(ilValue v) { return binary_cell(v)->required; }
int ilBinaryMaxArgs(ilValue v) { return binary_cell(v)->maximum; }
// Works on function objects as well as binaries, taking the byte from whichever cell it is given.
// Low four bits of 2 together with bit 0x40 give class 10, otherwise the low three bits are the
// class: 0x42 gives 10, while 0x02 gives 2.
int ilBinaryClass(ilValue v) {
  int byte = ilIsCellOf(v, IL_FUNOBJ) ? fun(v)->kind_shape : binary_cell(v)->class_byte;
  if ((byte & 0x0F) == 2 && (byte & 0x40)) return 10;
  return byte & 7;
}

// ---- predicates ------------------------------------------------------------------------------

bool ilHasTypeCode(ilValue v, int code) { return v != ilNil && ilTypeByte(v) == (code & 0xFF); }
bool ilNotEq(ilValue a, ilValue b) { return a != b; }
bool ilIsAtom(ilValue v) { return !ilIsListWord(v); }
// Bit 1 marks a list word, but an immediate can have that bit set as well, so immediates are ruled
// out separately.
bool ilIsCons(ilValue v) { return (v & 2) != 0 && !ilIsImmediate(v); }
bool ilIsPair(ilValue v) { return ilIsCons(v); }
bool ilIsArrayCell(ilValue v) { return ilIsCellOf(v, IL_ARRAY); }
bool ilIsBinaryCell(ilValue v) { return ilIsCellOf(v, IL_BINARY); }
bool ilIsPortCell(ilValue v) { return ilIsCellOf(v, IL_PORT); }
bool ilIsSymbolOrString(ilValue v) { return is_symbol(v) || is_string(v); }
bool ilIsOutPort(ilValue v) { return ilIsPortCell(v) && port(v)->direction == IL_PORT_OUT; }
// Enciphered input ports count as input ports too, so code that treats them differently must also
// ask ilIsEncryptedPort.
bool ilIsInPort(ilValue v) {
  return ilIsPortCell(v) && (port(v)->direction == IL_PORT_IN || port(v)->direction == IL_PORT_IN_ENCIPHERED);
}
bool ilIsEncryptedPort(ilValue v) { return ilIsPortCell(v) && port(v)->direction == IL_PORT_IN_ENCIPHERED; }
int ilEncryptedPortp(ilValue v) { return ilIsEncryptedPort(v) ? 1 : 0; }
// A value that is not a symbol gives false, not an error.
bool ilIsBound(ilValue v) { return is_symbol(v) && symc(v)->value != sym.unbound; }
ilValue ilBoundp(ilValue v) { return ilIsBound(v) ? sym.t : ilNil; }
bool ilIsNotImmediate(ilValue v) { return !ilIsImmediate(v); }
bool ilIsClosure(ilValue v) { return ilIsCellOf(v, IL_FUNOBJ) && ilFunObjKind(v) == 0; }
bool ilIsGLambda(ilValue v) { return ilIsCellOf(v, IL_FUNOBJ) && ilFunObjKind(v) == 4; }
bool ilIsCLambda(ilValue v) { return ilIsCellOf(v, IL_FUNOBJ) && ilFunObjKind(v) == 5; }
bool iliReturnTrue() { return true; }

// ---- flag bits ---------------------------------------------------------------------------------

#define IL_FLAG_OPS(Name, field, bit)                                             \
  int ilIs##Name(ilValue s) { return (symc(s)->field >> (bit)) & 1; }            \
  int ilSet##Name(ilValue s) { return symc(s)->field |= uint8_t(1u << (bit)); }  \
  int ilClear##Name(ilValue s) { return symc(s)->field &= uint8_t(~(1u << (bit))); }
// Each line makes a test, a set and a clear function for one bit. The test returns 0 or 1, but set
// and clear return the whole flags byte: setting bit 2 on flags of 1 returns 5, and clearing it
// again returns 1. Bit 1 of fn_flags is written out by hand below because setting it must also
// mark the function object.
IL_FLAG_OPS(FnWriteProtected, fn_flags, 0)
IL_FLAG_OPS(FnFlag3, fn_flags, 3)
IL_FLAG_OPS(VarWriteProtected, var_flags, 0)
IL_FLAG_OPS(VarTraced, var_flags, 2)
IL_FLAG_OPS(VarGuarded, var_flags, 3)
IL_FLAG_OPS(VarFlag5, var_flags, 5)
#undef IL_FLAG_OPS

int ilIsFnReadProtected(ilValue s) { return (symc(s)->fn_flags >> 1) & 1; }
int ilSetFnReadProtected(ilValue s) {
  // The function object carries the mark too (a closure's code object
  // with it), so that it stays read-protected wherever it is bound.
  ilValue f = symc(s)->function;
  // Binaries and lists bound to the symbol get no mark of their own; for them the symbol's flag is
  // all there is.
  if (ilIsCellOf(f, IL_FUNOBJ)) {
    auto* cell = reinterpret_cast<FunObjCell*>(f);
    cell->flags |= 0x80;
    ilValue code = reinterpret_cast<ilValue>(cell->code);
    // The kind is tested first because code points to a cell only in a closure; in other kinds it
    // is the code vector and must not be examined as a value.
    if ((cell->kind_shape & 7) == FK_Closure && ilIsCellOf(code, IL_FUNOBJ))
      reinterpret_cast<FunObjCell*>(code)->flags |= 0x80;
  }
  return symc(s)->fn_flags |= 2;
}
// Clears the symbol's bit alone; the 0x80 marks on the function object and its code stay set.
int ilClearFnReadProtected(ilValue s) { return symc(s)->fn_flags &= uint8_t(~2u); }

// ---- built-ins --------------------------------------------------------------------------------

namespace {
// Declared ahead of its body because the table below takes its address.
ilValue bi_current_version(int, ilValue*);
const ilBuiltinRow kNativeCallRows[] = {
    {"_ilGetCurrentVersion", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_current_version, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};
}  // namespace

namespace {
ilValue bi_current_version(int, ilValue*) { return ilMakeString(iliVersionString()); }
}  // namespace

namespace il {
void register_native_call_builtins() { ilAddFuncArray(kNativeCallRows); }
}  // namespace il
