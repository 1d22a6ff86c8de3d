// The extension language's native interface: values and cells, symbols,
// protection from the collector, user types, lists, property lists and
// defstructs, built-in registration, errors and error traps, and argument
// templates.  Every value is one machine word (ilValue):
//   0                 nil (the empty list and false)
//   bit 0 set         immediate integer, n stored as n*4+1
//   bit 1 set         list: the address of a cons cell plus 2
//   otherwise         the address of a cell whose first byte is its type code
// Every constructor may run a collection; native code keeps the values it
// still needs in local variables (the machine stack is scanned), in
// registered static variables (ilAddProtect) or through a mark function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

typedef uintptr_t ilValue;

inline constexpr ilValue ilNil = 0;

// Type codes of the first byte of a cell.
enum ilTypeCode : int {
  IL_BINARY = 0,
  IL_FUNOBJ = 1,
  IL_LIST = 2,
  IL_FIXNUM = 3,
  IL_SYMBOL = 5,
  IL_STDOBJ = 6,
  IL_ENVOBJ = 7,
  IL_FLONUM = 8,
  IL_STRING = 9,
  IL_PORT = 10,
  IL_ARRAY = 11,
  IL_OTHER = 12,
  IL_PTRNUM = 13,
  IL_FREE = 15,
};

// Immediate integers keep the language's 30-bit range, so that integers
// outside it are boxed in fixnum cells as every program of the language
// expects; both forms are "fixnum" to the language.
inline constexpr int32_t ilImmediateMin = -536870912;
inline constexpr int32_t ilImmediateMax = 536870911;

// ---- start-up -------------------------------------------------------------
// The allocator, the symbol table, the symbol world and the template
// letters, once per process; collection is enabled at its end.
void ilInitLisp();
bool ilIsInitialized();

// ---- constructors ---------------------------------------------------------
// An integer: immediate when it fits 30 bits, else a boxed cell.
ilValue iliMakeBoxedInt(int64_t n);
inline ilValue ilMakeInt(int64_t n) {
  if (n >= ilImmediateMin && n <= ilImmediateMax) return ilValue(n * 4 + 1);
  return iliMakeBoxedInt(n);
}
ilValue ilMakeFloat(double d);
ilValue ilMakeString(const char* s);
ilValue ilMakeStringN(const char* s, size_t n);
ilValue ilMakeChar(int code);
ilValue ilCons(ilValue car, ilValue cdr);
ilValue ilList2(ilValue a, ilValue b);
ilValue ilList3(ilValue a, ilValue b, ilValue c);
ilValue ilList4(ilValue a, ilValue b, ilValue c, ilValue d);
// The list of n values, in their order.
ilValue ilListN(int n, const ilValue* a);
ilValue ilMakeList5(ilValue a, ilValue b, ilValue c, ilValue d, ilValue e);
ilValue ilMakePtr(void* p);
ilValue ilMakeRemotePtr(const char* s);
ilValue ilMakeArray(ilValue name, ilValue element_type, int64_t size);
void ilResizeArray(ilValue array, int64_t size);
ilValue ilMakeFunObj(int kind, int code_length);
ilValue ilNewFunObj();
ilValue ilMakeClosure(ilValue env, ilValue funobj);
void ilInitClosure(ilValue cell, ilValue env, ilValue funobj);
// Gives the function object a copy of the words as its code vector.
void ilSetFunObjCode(ilValue funobj, int length, const ilValue* words);
void ilFreeCodeVector(int length, ilValue* vector);
int ilFunObjLength(ilValue funobj);
ilValue* ilFunObjCode(ilValue funobj);
// The context loader has the shared empty string made again.
void ilForgetEmptyString();
ilValue ilMakeStdObj(int slots, ilValue cls);
ilValue ilMakeEnv(int slots, ilValue owner, const ilValue* words);
ilValue ilMakeEnvSized(int n, ilValue owner, ilValue first);
ilValue ilMakeEnvEmpty(int n);
// The shared empty vector: every vector of size 0.
ilValue ilEmptyVector();

// ---- accessors (each checks its argument) --------------------------------
int64_t ilGetInt(ilValue v);
double ilGetDouble(ilValue v);
double ilGetNumber(ilValue v);
const char* ilGetString(ilValue v);
size_t ilGetStringLength(ilValue v);
const char* ilGetPName(ilValue v);
ilValue ilGetValue(ilValue sym);
ilValue ilGetFunction(ilValue sym);
ilValue ilmGetPlist(ilValue sym);
int ilGetFnProtect(ilValue sym);
int ilGetVarProtect(ilValue sym);
void* ilGetBinary(ilValue v);
void* ilGetPtr(ilValue v);
const char* ilGetRemotePtr(ilValue v);
ilValue ilCar(ilValue v);
ilValue ilCdr(ilValue v);
// Array elements; the shared empty vector has none.
int64_t ilArraySize(ilValue array);
ilValue* ilArrayElements(ilValue array);
ilValue ilArrayRef(ilValue array, int64_t i);
// Sets a symbol's value slot directly (no protection checks).
void ilSetValue(ilValue sym, ilValue value);

// ---- predicates -----------------------------------------------------------
inline bool ilIsNil(ilValue v) { return v == 0; }
inline bool ilNotNil(ilValue v) { return v != 0; }
inline bool ilIsTrue(ilValue v) { return v != 0; }
inline bool ilIsImmediate(ilValue v) { return (v & 1) != 0; }
inline bool ilIsListWord(ilValue v) { return (v & 3) == 2; }
inline bool ilIsList(ilValue v) { return v == 0 || ilIsListWord(v); }
inline bool ilIsCellWord(ilValue v) { return v != 0 && (v & 3) == 0; }
inline int ilCellType(ilValue v) { return *reinterpret_cast<const uint8_t*>(v) & ~0x20; }
inline bool ilIsCellOf(ilValue v, int type) { return ilIsCellWord(v) && ilCellType(v) == type; }
bool ilIsFixnum(ilValue v);
bool ilIsFloat(ilValue v);
bool ilIsNumber(ilValue v);
bool ilIsString(ilValue v);
bool ilIsSymbol(ilValue v);
bool ilIsPort(ilValue v);
bool ilIsArray(ilValue v);
bool ilIsFunction(ilValue v);
bool ilIsPtr(ilValue v);
bool ilIsRemotePtr(ilValue v);
bool ilIsUserObject(ilValue v);
// The type code of a value; nil answers -1 (it is tested for first).
int ilTypeOf(ilValue v);
// The type name of a code: user type names for 20 to 100; NULL for none.
const char* ilTypeName(int code);

// ---- shared symbols -------------------------------------------------------
ilValue ilSymT();
ilValue ilSymUnbound();
ilValue ilSym(const char* name);  // interns

// ---- symbol table ---------------------------------------------------------
ilValue ilLookup(const char* name, bool create);  // 0 when absent and !create
ilValue ilIntern(const char* name);
ilValue ilFindSymbol(const char* name);
// For the context loader: the existing symbol goes to *answer and the
// answer is 0; otherwise a new symbol of that name, without a length check.
ilValue ilInternLoaded(const char* name, ilValue* answer);
ilValue ilAddSymbol(const char* name, ilValue value, ilValue function);
ilValue ilAddSymbolUnbound(const char* name);
ilValue ilAliasSymbol(const char* new_name, const char* existing);
void ilInitSymbol(const char* name, ilValue value, ilValue function);
ilValue ilGensym(const char* prefix);
bool ilCheckSymbolTable();
void ilSymbolTableStats(bool print);
const char* ilFunctionName(ilValue v);
// The name of the function of the innermost call frame, or unknown.
const char* ilCurrentFunctionName();
ilValue iliDiscipline(ilValue fn, bool upper);
bool ilOwnerCodeActive();
// The fixed text that lets code replace protected functions (see putd).
const char* ilOwnerText();
ilValue ilPutd(ilValue sym, ilValue fn);
int ilSymbolCount();

// ---- collector and protection --------------------------------------------
void iliGarbageCollect();
// Runs one collection for the list type, as the built-in gc does.
void ilGC();
// The same, writing the marking counts of every root to the file.
void ilGCWithTrace(const char* file);
void ilAddProtect(ilValue* address, const char* file, int line);
void ilRemoveProtect(ilValue* address, const char* file, int line);
#define IL_PROTECT(var) ilAddProtect(&(var), __FILE__, __LINE__)
#define IL_UNPROTECT(var) ilRemoveProtect(&(var), __FILE__, __LINE__)
typedef void (*ilGCMarkFn)(void* data);
void ilRegGCMark(ilGCMarkFn fn, void* data);
int ilMark(ilValue v);
int ilMarkValue(ilValue v);
void ilMarkConservative(ilValue word);
bool ilIsLegalCell(ilValue word);
bool ilIsCellAddress(ilValue word);
bool ilIsOnCStack(const void* address);
void ilProtectValue(ilValue v);
void ilUnprotectValue(ilValue v);
bool ilCheckProtectTable();
// Collections run so far (the value of _gccount).
long ilGCCount();
// Dynamic cell pages of all types: the heap's size in pages.
long ilDynamicPageCount();
long ilStaticPageCount();
// True when the value is a cell on a static page.
bool ilIsOnStaticPage(ilValue v);
void ilPreemptiveGC();
void ilSetHiddenGC(bool on);
bool ilHiddenGC();

// ---- allocator --------------------------------------------------------
bool ilAllocPages(int type, int pages);
ilValue ilGetStaticCell(int type);
void ilAddBytes(long n);
bool iliGCPending();
bool ilIsLispAddress(ilValue word, bool quiet);
const char* ilKeepString(const char* s);
char* ilCopyString(const char* s);
void ilFreeString(char* s);
// The gcstress switch: every constructor collects.
void ilSetGCStress(bool on);

// ---- user types -----------------------------------------------------------
// The fixed slots of a method table; private functions follow them.
enum ilMethodSlot {
  IL_M_INIT = 0, IL_M_CHECK = 1, IL_M_MARK = 2, IL_M_FREE = 4, IL_M_EVAL = 5,
  IL_M_SETPLIST = 6, IL_M_ASSIGN = 7, IL_M_PLIST = 8, IL_M_GET = 9, IL_M_PRINTNAME = 10,
  IL_M_EQUAL = 11, IL_M_HASH = 12, IL_M_ITER_NEXT = 13, IL_M_ITER_END = 14,
  IL_M_ITER_BEGIN = 15, IL_M_SAVE = 16, IL_M_RESTORE = 17, IL_M_TYPENAME = 18,
  IL_M_PUTPROP = 19, IL_M_REMPROP = 20, IL_M_FIXED = 23,
};
typedef void (*ilMethod)();
struct ilMethodTable {
  ilMethod slot[IL_M_FIXED];
  int private_count;
  ilMethod privates[1];  // private_count entries
};
typedef void (*ilObjFn)(ilValue obj);
typedef ilValue (*ilObjValFn)(ilValue obj);
typedef ilValue (*ilObjKeyFn)(ilValue obj, ilValue key);
typedef ilValue (*ilObjSetPlistFn)(ilValue obj, ilValue list, ilValue key);
typedef ilValue (*ilObjPutFn)(ilValue obj, ilValue value, ilValue key);
typedef bool (*ilObjEqualFn)(ilValue obj, ilValue other);
typedef const char* (*ilObjNameFn)(ilValue obj);
typedef long (*ilObjHashFn)(ilValue obj);
ilMethodTable* ilMakeMethodTable(int private_functions);
int ilRegisterType(const char* name, int size, ilMethodTable* methods, void* unused = nullptr);
int ilRegisterTypeWithLetter(const char* name, int size, char letter, ilMethodTable* methods);
int ilUserTypeId(const char* name);
ilValue ilMakeUserObject(int id, const char* name = nullptr);
bool ilSameUserType(ilValue a, ilValue b);
int ilUserObjectId(ilValue v);
// The bytes of a user object after its two header bytes belong to its type.
void* ilUserObjectData(ilValue v);
int ilUserTypeSize(int id);
void ilSetUserTypeMinFree(int id, int cells, bool keep_threshold);
[[noreturn]] void ilReportBadMethod(int id, const char* method);
const char* ilUserTypeName(int id);
// Dispatches: the slot's answer or its default.
ilValue iliUserTypeSymbol(ilValue obj);
bool iliUserEqual(ilValue a, ilValue b);
const char* iliUserPrintName(ilValue obj);
long iliUserHash(ilValue obj);
ilValue iliUserEval(ilValue obj);
ilValue iliUserGetDispatch(ilValue obj, ilValue key);
bool iliUserHas(ilValue obj, int slot);

// ---- lists ----------------------------------------------------------------
bool ilEqual(ilValue a, ilValue b);
ilValue ilMemq(ilValue v, ilValue list);
ilValue ilAssq(ilValue key, ilValue alist);
ilValue ilMember(ilValue v, ilValue list);
long ilLength(ilValue v);
ilValue ilReverse(ilValue list);
ilValue ilCopy(ilValue v);
ilValue ilAppend(ilValue a, ilValue b);
ilValue ilNconc2(ilValue a, ilValue b);
ilValue ilAppendValue(ilValue list, ilValue v);
ilValue ilTconc(ilValue tc, ilValue v);
ilValue ilRplaca(ilValue cons, ilValue v);
ilValue ilRplacd(ilValue cons, ilValue v);
ilValue ilMakeArrayNamed(ilValue name, ilValue element_type, int64_t size);
bool ilIsDefstruct(ilValue v);

// ---- property lists and defstructs ---------------------------------------
ilValue ilGetProp(ilValue holder, ilValue key);
ilValue ilGetPropNamed(ilValue holder, const char* name);
ilValue ilPutProp(ilValue holder, ilValue value, ilValue key);
ilValue ilPutPropNamed(ilValue holder, ilValue value, const char* name);
ilValue ilRemProp(ilValue holder, ilValue key);
ilValue ilPlistSet(ilValue list, ilValue value, ilValue key);
ilValue ilSetPlist(ilValue holder, ilValue list, ilValue key);
ilValue ilGetPropMap(ilValue holders, ilValue key);
ilValue ilPutPropMap(ilValue holders, ilValue value, ilValue key);
long ilDefstructExtraIndex(ilValue instance);
// The check status switch: setplist refuses odd lists while it is on.
void ilSetCheckSwitch(bool on);

// ---- built-in registration ------------------------------------------------
// Call classes of built-in rows.
enum ilCallClass {
  IL_PRIMOP = 0, IL_LAMBDA = 1, IL_NLAMBDA = 2, IL_LAMBDA_VEC = 3, IL_MACRO = 4,
  IL_LAMBDA1 = 5, IL_LAMBDA1B = 6, IL_SYNTAX = 7, IL_NLAMBDA1 = 10, IL_LAMBDA_VEC_B = 11,
  IL_LAMBDA1X = 13, IL_LAMBDA1XB = 14,
};
inline constexpr int ilUnlimited = 4000000;
// One row of a built-in array; an array ends with a row whose name is NULL.
// fn is the native function (a pointer of the call class's shape) or, for
// primops and special forms, the code.
struct ilBuiltinRow {
  const char* name;
  int fn_flags;      // 1 = internal (write-protected)
  ilValue* var;      // receives the symbol, or NULL
  int call_class;
  int min_args;
  int max_args;
  const char* templ;
  void* fn;
  long code;
};
typedef ilValue (*ilLambdaFn)(ilValue args);              // classes 1, 2
typedef ilValue (*ilVecFn)(int n, ilValue* args);         // classes 3, 13
bool ilAddFuncArray(const ilBuiltinRow* rows, bool always_new = true);
void ilSetFunCellClass(ilValue owner, ilValue cell, int cls, long min, long max);
ilValue ilMakeBinary(void* fn, int cls, long min, long max, const char* templ);
ilValue ilDefineBuiltin(const char* name, void* fn, int min, int max, const char* templ);
ilValue ilAddLambdaBuiltin(const char* name, void* fn, int min, int max, const char* templ);
ilValue ilAddNLambdaBuiltin(const char* name, void* fn, int min, int max, const char* templ);
// Fields of a built-in function cell.
int ilBinaryClassByte(ilValue cell);
int ilBinaryRequired(ilValue cell);
int ilBinaryMaximum(ilValue cell);  // 0xFFFF for unlimited
int ilBinaryOptional(ilValue cell);
const char* ilBinaryTemplate(ilValue cell);
ilValue ilBinaryOwner(ilValue cell);
ilValue ilPrimopCell(int code);
// Calls a built-in function (or the symbol bound to one) with evaluated
// arguments, checking the count and the template first.
ilValue ilCallBuiltin(ilValue fn, int argc, const ilValue* argv);
ilValue ilCallBuiltinList(ilValue fn, ilValue args);
[[noreturn]] void ilErrorWithText(const char* fname, const char* msg, const char* text);
char* ilUpcaseInPlace(char* s);
bool ilIsDeviceName(const char* s);
void ilCallInitProcs(const char* context, bool clear);

// ---- errors and error traps -----------------------------------------------
[[noreturn]] void ilError(const char* fname, const char* msg);
[[noreturn]] void ilErrorWithValue(const char* fname, const char* msg, ilValue value);
[[noreturn]] void ilErrorf(const char* fname, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
ilValue iliMakeError(const char* fname, const char* text, ilValue value, bool has_value,
                     const char* kind, bool with_name);
[[noreturn]] void iliSignalError(ilValue error);
[[noreturn]] void iliUserInterrupt(const char* fname, const char* text);
[[noreturn]] void ilAssert(const char* condition, const char* file, int line);
void ilWarn(const char* fname, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ilPrintOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ilPrintErr(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the text on the error port and drains it (standard error while the
// port is not an open output port); the standard output port is drained first.
void iliPutErrorText(const char* text);
[[noreturn]] void ilFatal(const char* fname, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The error count, raised by every delivery.
long ilErrorCount();
// Runs fn under an error trap: true with *result = (value) when it ends
// normally, false with *result = the value the jump carried (nil after an
// error, the argument list after err).  strict gives nil when an inner trap
// caught an error during fn.
bool ilErrSet(const std::function<ilValue()>& fn, bool print, ilValue* result,
              bool strict = false);
// Runs fn under a top-level marker; false when an error ended it.
// A top level run by an error handler (the debugger) takes errors of its
// own: the handler's delivery is suspended while it runs.
bool iliSuspendErrorDelivery();
void iliResumeErrorDelivery(bool delivering);
// A jump that ended fn gives its mode in *status when status is set; a
// break level's marker is marked so that the step commands find it.
bool ilTopLevelCall(const std::function<ilValue()>& fn, ilValue* result, int* status = nullptr,
                    bool break_level = false);
// The built-in err: jumps to the innermost error trap.
[[noreturn]] void ilErr(ilValue args, bool has_arg);
// The errsetTrace status switch.
void ilSetErrsetTrace(bool on);

// ---- argument templates ---------------------------------------------------
uint32_t iliTestArgVector(int n, const ilValue* args, const char* templ);
uint32_t iliTestArgList(int n, ilValue args, const char* templ);
[[noreturn]] void iliTypeErrorReport(ilValue fn, uint32_t result, const ilValue* argv,
                                     ilValue args);
[[noreturn]] void iliCountErrorReport(ilValue fn, int given, ilValue args);
void iliRegisterTypeLetter(int letter, int user_type);
const char* iliTypeLetterName(int letter);
const char* iliTypeLetterNameOrNull(int letter);
ilValue iliTypeLetterSymbol(int letter);
void iliInitTypeLetters();
void ilSetErrorCompat(bool on);

// ---- printing (plain notation for messages) -------------------------------
std::string ilPrintToString(ilValue v);
