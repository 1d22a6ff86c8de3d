// Values and cells: making, testing and taking apart every kind of value.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "runtime/kw.h"
#include "runtime/kw_hash.h"

namespace il {
namespace {

constexpr int kRecentSlots = 247;
ilValue recent_strings[kRecentSlots];
ilValue empty_string = 0;
ilValue empty_vector = 0;
ilValue empty_env = 0;
ilValue char_symbols[256];

const std::pair<int, const char*> kTypeNames[] = {
    {IL_BINARY, "binary"}, {IL_FUNOBJ, "funobj"}, {IL_LIST, "list"},     {IL_FIXNUM, "fixnum"},
    {IL_SYMBOL, "symbol"}, {IL_STDOBJ, "stdobj"}, {IL_ENVOBJ, "envobj"}, {IL_FLONUM, "flonum"},
    {IL_STRING, "string"}, {IL_PORT, "port"},     {IL_ARRAY, "array"},   {IL_OTHER, "other"},
    {IL_PTRNUM, "ptrnum"}, {IL_FREE, "illegal"},
};

[[noreturn]] void bad_arg(const char* fname, const char* msg, ilValue v) {
  ilErrorWithValue(fname, msg, v);
}

ilValue* alloc_words(long n, const char* fname, const char* msg, ilValue what) {
  auto* p = static_cast<ilValue*>(std::malloc(sizeof(ilValue) * size_t(n > 0 ? n : 1)));
  if (!p) bad_arg(fname, msg, what);
  return p;
}

}  // namespace

// Names and kept strings live among the foundation's permanent strings, which
// are never freed and are shared by equal texts.
const char* perm_string(const char* s) { return kwPermString(s); }
bool is_perm_string(const char* s) { return kwIsPermString(s); }

void forget_recent_strings() {
  for (auto& slot : recent_strings)
    if (slot && (*reinterpret_cast<uint8_t*>(slot) & ~kMarkBit) == IL_FREE) slot = 0;
}

ilValue t_or_nil(bool b) { return b ? sym.t : ilNil; }

void init_values() {
  for (auto& slot : recent_strings) slot = 0;
  for (auto& c : char_symbols) c = 0;
  empty_string = 0;
  IL_PROTECT(empty_string);
  auto* s = static_cast<StringCell*>(get_free_cell(IL_STRING));
  s->chars = const_cast<char*>(perm_string(""));
  empty_string = reinterpret_cast<ilValue>(s);
  // The shared empty vector holds one element but answers length 0.
  auto* a = static_cast<ArrayCell*>(get_static_cell(IL_ARRAY));
  a->last = 0;
  a->elements = alloc_words(1, "array", "NOT ENOUGH MEMORY for allocating array", ilNil);
  a->elements[0] = sym.unbound;
  heap.bytes_arrays_static += sizeof(ilValue);
  empty_vector = reinterpret_cast<ilValue>(a);
  empty_env = 0;
  IL_PROTECT(empty_env);
  empty_env = ilMakeEnvEmpty(0);
}

}  // namespace il

using namespace il;

ilValue ilEmptyVector() { return empty_vector; }

ilValue iliMakeBoxedInt(int64_t n) {
  auto* c = static_cast<FixCell*>(get_free_cell(IL_FIXNUM));
  c->n = n;
  return reinterpret_cast<ilValue>(c);
}

ilValue ilMakeFloat(double d) {
  auto* c = static_cast<FloCell*>(get_free_cell(IL_FLONUM));
  c->d = d;
  return reinterpret_cast<ilValue>(c);
}

namespace {

// A string value of the text s; `owned` is a malloc'd copy of it that the
// value may take instead of making its own (and is freed when not taken).
ilValue make_string(const char* s, size_t len, char* owned) {
  if (len == 0 && empty_string) {
    std::free(owned);
    return empty_string;
  }
  if (len > 0xFFFFFF) {
    std::free(owned);
    ilError("ilMakeString", "string too long");
  }
  uint32_t h = 0;
  if (len > 0) {
    auto sc = [&](size_t i) { return int32_t(static_cast<signed char>(s[i])); };
    h = uint32_t(sc(0) * 65536 + sc(len / 2) * 256 + int32_t(len) + sc(len - 1));
  }
  ilValue& slot = recent_strings[h % kRecentSlots];
  if (slot) {
    if ((*reinterpret_cast<uint8_t*>(slot) & ~kMarkBit) == IL_FREE) {
      slot = 0;
    } else {
      StringCell* old = string_cell(slot);
      if (string_length(old) == len && std::memcmp(old->chars, s, len) == 0) {
        std::free(owned);
        return slot;
      }
    }
  }
  char* chars;
  if (owned) {
    chars = owned;
    chars[len] = 0;
    heap.bytes_strings += long(len);
    heap.total_bytes += long(len);
  } else if (is_perm_string(s) && s[len] == 0) {
    chars = const_cast<char*>(s);
  } else {
    chars = static_cast<char*>(std::malloc(len + 1));
    std::memcpy(chars, s, len);
    chars[len] = 0;
    heap.bytes_strings += long(len);
    heap.total_bytes += long(len);
  }
  StringCell* c;
  try {
    c = static_cast<StringCell*>(get_free_cell(IL_STRING));
  } catch (...) {
    if (!is_perm_string(chars)) std::free(chars);
    throw;
  }
  c->chars = chars;
  c->len_hi = uint8_t(len >> 16);
  c->len_lo = uint16_t(len & 0xFFFF);
  ilValue v = reinterpret_cast<ilValue>(c);
  if (len > 0) recent_strings[h % kRecentSlots] = v;
  return v;
}

}  // namespace

ilValue ilMakeStringN(const char* s, size_t len) { return make_string(s, len, nullptr); }

ilValue iliMakeStringAdopting(char* chars, size_t len) { return make_string(chars, len, chars); }

ilValue ilMakeString(const char* s) {
  if (!s) {
    kwWarn("ilMakeString: NULL String, changed to \"\".\n");
    s = "";
  }
  return ilMakeStringN(s, std::strlen(s));
}

ilValue ilMakeChar(int code) {
  code &= 0xFF;
  if (!char_symbols[code]) {
    char name[2] = {char(code), 0};
    char_symbols[code] = ilIntern(name);
  }
  return char_symbols[code];
}

ilValue ilCons(ilValue car, ilValue cdr) {
  auto* c = static_cast<ConsCell*>(get_free_cell(IL_LIST));
  c->car = car;
  c->cdr = cdr;
  return reinterpret_cast<ilValue>(c) + 2;
}

ilValue ilList2(ilValue a, ilValue b) { return ilCons(a, ilCons(b, ilNil)); }
ilValue ilListN(int n, const ilValue* a) {
  ilValue out = ilNil;
  for (int i = n; i-- > 0;) out = ilCons(a[i], out);
  return out;
}
ilValue ilList3(ilValue a, ilValue b, ilValue c) { return ilCons(a, ilList2(b, c)); }
ilValue ilList4(ilValue a, ilValue b, ilValue c, ilValue d) { return ilCons(a, ilList3(b, c, d)); }
ilValue ilMakeList5(ilValue a, ilValue b, ilValue c, ilValue d, ilValue e) {
  return ilCons(a, ilList4(b, c, d, e));
}

ilValue ilMakePtr(void* p) {
  auto* c = static_cast<PtrCell*>(get_free_cell(IL_PTRNUM));
  c->kind = 1;
  c->ptr = p;
  return reinterpret_cast<ilValue>(c);
}

ilValue ilMakeRemotePtr(const char* s) {
  char* copy = strdup(s ? s : "");
  auto* c = static_cast<PtrCell*>(get_free_cell(IL_PTRNUM));
  c->kind = 2;
  c->ptr = copy;
  return reinterpret_cast<ilValue>(c);
}

ilValue ilMakeArray(ilValue name, ilValue element_type, int64_t size) {
  if (size <= 0) ilErrorWithValue("array", "size of array must be > 0", ilMakeInt(size));
  auto* a = static_cast<ArrayCell*>(get_free_cell(IL_ARRAY));
  a->last = -1;
  a->element_type = element_type;
  auto* e = static_cast<ilValue*>(std::malloc(sizeof(ilValue) * size_t(size)));
  if (!e)
    ilErrorWithValue("array", "NOT ENOUGH MEMORY for allocating array",
                     ilList3(name, element_type, ilMakeInt(size)));
  for (int64_t i = 0; i < size; ++i) e[i] = sym.unbound;
  a->elements = e;
  a->last = int32_t(size - 1);
  heap.bytes_arrays += long(sizeof(ilValue) * size_t(size));
  heap.total_bytes += long(sizeof(ilValue) * size_t(size));
  return reinterpret_cast<ilValue>(a);
}

void ilResizeArray(ilValue array, int64_t size) {
  if (!ilIsArray(array)) ilErrorWithValue("_ilResizeArray", "arg must be an array", array);
  if (size <= 0) ilErrorWithValue("array", "size of array must be > 0", ilMakeInt(size));
  ArrayCell* a = array_cell(array);
  int64_t old = int64_t(a->last) + 1;
  auto* e = static_cast<ilValue*>(std::realloc(a->elements, sizeof(ilValue) * size_t(size)));
  if (!e) ilErrorWithValue("array", "NOT ENOUGH MEMORY for allocating array", array);
  for (int64_t i = old; i < size; ++i) e[i] = sym.unbound;
  a->elements = e;
  a->last = int32_t(size - 1);
  long diff = long(sizeof(ilValue)) * long(size - old);
  (on_static_page(array) ? heap.bytes_arrays_static : heap.bytes_arrays) += diff;
  heap.total_bytes += diff;
}

ilValue ilMakeFunObj(int kind, int length) {
  if (length > 32767) ilError("eval", "code size too big in a single function");
  auto* f = static_cast<FunObjCell*>(get_free_cell(IL_FUNOBJ));
  f->kind_shape = uint8_t(kind + 8);
  if (length > 0) {
    f->code = static_cast<ilValue*>(std::calloc(size_t(length), sizeof(ilValue)));
    if (!f->code) ilError("INTERNAL", "NOT ENOUGH MEMORY for function code vector");
    f->length = uint16_t(length);
    heap.bytes_vcode += long(sizeof(ilValue)) * length;
    heap.total_bytes += long(sizeof(ilValue)) * length;
  }
  return reinterpret_cast<ilValue>(f);
}

ilValue ilNewFunObj() {
  auto* f = static_cast<FunObjCell*>(get_free_cell(IL_FUNOBJ));
  f->source = ilNil;
  return reinterpret_cast<ilValue>(f);
}

ilValue ilMakeClosure(ilValue env, ilValue funobj) {
  ilValue cell = reinterpret_cast<ilValue>(get_free_cell(IL_FUNOBJ));
  ilInitClosure(cell, env, funobj);
  return cell;
}

void ilInitClosure(ilValue cell, ilValue env, ilValue funobj) {
  auto* g = reinterpret_cast<FunObjCell*>(funobj);
  auto* f = reinterpret_cast<FunObjCell*>(cell);
  f->length = 0;
  f->kind_shape = uint8_t(g->kind_shape & 0x78);
  f->flags = g->flags;
  f->optional = g->optional;
  f->required = g->required;
  f->code = reinterpret_cast<ilValue*>(funobj);
  f->entry = reinterpret_cast<ilValue*>(env);
  f->source = ilNil;
}

void ilSetFunObjCode(ilValue funobj, int length, const ilValue* words) {
  if (length > 32767) ilError("eval", "code size too big in a single function");
  auto* f = reinterpret_cast<FunObjCell*>(funobj);
  auto* code = static_cast<ilValue*>(std::malloc(sizeof(ilValue) * size_t(length > 0 ? length : 1)));
  if (!code) ilError("INTERNAL", "NOT ENOUGH MEMORY for function code vector");
  for (int i = 0; i < length; ++i) code[i] = words[i];
  long entry = f->entry && f->code ? long(f->entry - f->code) : 0;
  if ((f->kind_shape & kFunKindMask) != kClosureKind && !(f->flags & 0x40) && f->code && f->length)
    ilFreeCodeVector(f->length, f->code);
  f->code = code;
  f->length = uint16_t(length);
  f->entry = code + (entry >= 0 && entry <= length ? entry : 0);
  heap.bytes_vcode += long(sizeof(ilValue)) * length;
  heap.total_bytes += long(sizeof(ilValue)) * length;
}

void ilFreeCodeVector(int length, ilValue* vector) {
  std::free(vector);
  heap.bytes_vcode -= long(sizeof(ilValue)) * length;
  heap.total_bytes -= long(sizeof(ilValue)) * length;
}

int ilFunObjLength(ilValue funobj) { return reinterpret_cast<FunObjCell*>(funobj)->length; }
ilValue* ilFunObjCode(ilValue funobj) { return reinterpret_cast<FunObjCell*>(funobj)->code; }

void ilForgetEmptyString() {
  empty_string = 0;
  auto* s = static_cast<StringCell*>(get_free_cell(IL_STRING));
  s->chars = const_cast<char*>(perm_string(""));
  empty_string = reinterpret_cast<ilValue>(s);
}

namespace {
ilValue make_slots(int type, int count, ilValue owner, const char* msg, long& counter) {
  auto* s = static_cast<SlotsCell*>(get_free_cell(type));
  s->owner = owner;
  if (count > 0) {
    s->slots = static_cast<ilValue*>(std::malloc(sizeof(ilValue) * size_t(count)));
    if (!s->slots) ilError("INTERNAL", msg);
    s->count = uint16_t(count);
    counter += long(sizeof(ilValue)) * count;
    heap.total_bytes += long(sizeof(ilValue)) * count;
  }
  return reinterpret_cast<ilValue>(s);
}
constexpr const char* kEnvMemory = "NOT ENOUGH MEMORY for environment vectors";
}  // namespace

ilValue ilMakeStdObj(int slots, ilValue cls) {
  ilValue v = make_slots(IL_STDOBJ, slots, cls, "NOT ENOUGH MEMORY for instance slot vector",
                         heap.bytes_std_slots);
  auto* s = reinterpret_cast<SlotsCell*>(v);
  for (int i = 0; i < slots; ++i) s->slots[i] = sym.unbound;
  return v;
}

ilValue ilMakeEnv(int slots, ilValue owner, const ilValue* words) {
  ilValue v = make_slots(IL_ENVOBJ, slots, owner, kEnvMemory, heap.bytes_env_slots);
  auto* s = reinterpret_cast<SlotsCell*>(v);
  for (int i = 0; i < slots; ++i) s->slots[i] = words ? words[i] : ilNil;
  return v;
}

ilValue ilMakeEnvSized(int n, ilValue owner, ilValue first) {
  ilValue v = make_slots(IL_ENVOBJ, n + 1, owner, kEnvMemory, heap.bytes_env_slots);
  auto* s = reinterpret_cast<SlotsCell*>(v);
  s->slots[0] = first;
  for (int i = 1; i <= n; ++i) s->slots[i] = ilNil;
  return v;
}

ilValue ilMakeEnvEmpty(int n) {
  ilValue v = make_slots(IL_ENVOBJ, n, ilNil, kEnvMemory, heap.bytes_env_slots);
  auto* s = reinterpret_cast<SlotsCell*>(v);
  for (int i = 0; i < n; ++i) s->slots[i] = ilNil;
  return v;
}

// ---- accessors ------------------------------------------------------------

int64_t ilGetInt(ilValue v) {
  if (ilIsImmediate(v)) return int64_t(intptr_t(v) >> 2);
  if (ilIsCellOf(v, IL_FIXNUM)) return reinterpret_cast<FixCell*>(v)->n;
  bad_arg("ilGetInt", "arg must be fixnum", v);
}

double ilGetDouble(ilValue v) {
  if (ilIsCellOf(v, IL_FLONUM)) return reinterpret_cast<FloCell*>(v)->d;
  bad_arg("ilGetDouble", "arg must be flonum", v);
}

double ilGetNumber(ilValue v) {
  if (ilIsFixnum(v)) return double(ilGetInt(v));
  if (ilIsFloat(v)) return ilGetDouble(v);
  bad_arg("ilGetNumber", "arg must be a number", v);
}

const char* ilGetString(ilValue v) {
  if (is_string(v)) return string_cell(v)->chars;
  if (is_symbol(v)) return pname(v);
  bad_arg("ilGetString", "arg must be symbol or string", v);
}

size_t ilGetStringLength(ilValue v) {
  if (is_string(v)) return string_length(string_cell(v));
  return std::strlen(ilGetString(v));
}

const char* ilGetPName(ilValue v) {
  if (is_symbol(v)) return pname(v);
  bad_arg("ilGetPName", "arg must be a symbol", v);
}

ilValue ilGetValue(ilValue v) {
  if (v == ilNil) bad_arg("ilGetValue", "nil argument, must be a symbol", v);
  if (is_symbol(v)) return symbol_cell(v)->value;
  bad_arg("ilGetValue", "arg must be a symbol", v);
}

void ilSetValue(ilValue s, ilValue value) {
  if (!is_symbol(s)) bad_arg("ilSetValue", "arg must be a symbol", s);
  symbol_cell(s)->value = value;
}

ilValue ilGetFunction(ilValue v) {
  if (is_symbol(v)) return symbol_cell(v)->function;
  bad_arg("ilGetFunction", "arg must be a symbol", v);
}

ilValue ilmGetPlist(ilValue v) {
  if (is_symbol(v)) return symbol_cell(v)->plist;
  bad_arg("ilmGetPlist", "arg must be a symbol", v);
}

int ilGetFnProtect(ilValue v) {
  if (is_symbol(v)) return symbol_cell(v)->fn_flags;
  bad_arg("ilGetFnProtect", "arg must be a symbol", v);
}

int ilGetVarProtect(ilValue v) {
  if (is_symbol(v)) return symbol_cell(v)->var_flags;
  bad_arg("ilGetVarProtect", "arg must be a symbol", v);
}

void* ilGetBinary(ilValue v) {
  if (ilIsCellOf(v, IL_BINARY)) return binary_cell(v)->fn;
  bad_arg("ilGetBinary", "arg must be a binary function", v);
}

void* ilGetPtr(ilValue v) {
  if (ilIsPtr(v)) return reinterpret_cast<PtrCell*>(v)->ptr;
  bad_arg("ilGetPtr", "arg is not a local pointer", v);
}

const char* ilGetRemotePtr(ilValue v) {
  if (ilIsRemotePtr(v)) return static_cast<const char*>(reinterpret_cast<PtrCell*>(v)->ptr);
  bad_arg("ilGetRemotePtr", "arg is not a remote pointer", v);
}

ilValue ilCar(ilValue v) {
  if (v == ilNil) return ilNil;
  if (ilIsListWord(v)) return car_of(v);
  ilErrorWithValue("car", "Can't take car of atom ", v);
}

ilValue ilCdr(ilValue v) {
  if (v == ilNil) return ilNil;
  if (ilIsListWord(v)) return cdr_of(v);
  ilErrorWithValue("cdr", "Can't take cdr of atom ", v);
}

int64_t ilArraySize(ilValue v) {
  if (!ilIsArray(v)) bad_arg("length", "arg must be an array", v);
  return v == empty_vector ? 0 : int64_t(array_cell(v)->last) + 1;
}

ilValue* ilArrayElements(ilValue v) {
  if (!ilIsArray(v)) bad_arg("arrayref", "arg must be an array", v);
  return array_cell(v)->elements;
}

ilValue ilArrayRef(ilValue v, int64_t i) {
  if (i < 0 || i >= ilArraySize(v))
    ilErrorWithValue("arrayref", "array index out of bounds", ilList2(v, ilMakeInt(i)));
  return array_cell(v)->elements[i];
}

// ---- predicates -----------------------------------------------------------

bool ilIsFixnum(ilValue v) { return ilIsImmediate(v) || ilIsCellOf(v, IL_FIXNUM); }
bool ilIsFloat(ilValue v) { return ilIsCellOf(v, IL_FLONUM); }
bool ilIsNumber(ilValue v) { return ilIsFixnum(v) || ilIsFloat(v); }
bool ilIsString(ilValue v) { return ilIsCellOf(v, IL_STRING); }
bool ilIsSymbol(ilValue v) { return ilIsCellOf(v, IL_SYMBOL); }
bool ilIsPort(ilValue v) { return ilIsCellOf(v, IL_PORT); }
bool ilIsArray(ilValue v) { return ilIsCellOf(v, IL_ARRAY); }
bool ilIsFunction(ilValue v) { return ilIsCellOf(v, IL_BINARY) || ilIsCellOf(v, IL_FUNOBJ); }
bool ilIsPtr(ilValue v) { return ilIsCellOf(v, IL_PTRNUM) && reinterpret_cast<PtrCell*>(v)->kind == 1; }
bool ilIsRemotePtr(ilValue v) {
  return ilIsCellOf(v, IL_PTRNUM) && reinterpret_cast<PtrCell*>(v)->kind == 2;
}
bool ilIsUserObject(ilValue v) { return ilIsCellOf(v, IL_OTHER); }

int ilTypeOf(ilValue v) {
  if (v == 0) return -1;
  if (ilIsImmediate(v)) return IL_FIXNUM;
  if (ilIsListWord(v)) return IL_LIST;
  return ilCellType(v);
}

const char* ilTypeName(int code) {
  if (code >= kFirstUserType && code <= kLastUserType) {
    const char* n = heap.users[code].name;
    return n[0] ? n : nullptr;
  }
  for (const auto& [c, name] : kTypeNames)
    if (c == code) return name;
  return nullptr;
}

ilValue ilSymT() { return sym.t; }
ilValue ilSymUnbound() { return sym.unbound; }
ilValue ilSym(const char* name) { return ilIntern(name); }

// ---- built-ins ------------------------------------------------------------

namespace il {
namespace {

ilValue bi_typep(int, ilValue* a) {
  ilValue v = a[0];
  if (v == 0 || ilIsListWord(v)) return sym.list;
  if (ilIsImmediate(v)) return sym.fixnum;
  int t = ilCellType(v);
  if (t == IL_ARRAY && ilIsDefstruct(v)) return array_cell(v)->elements[0];
  if (t == IL_OTHER) return iliUserTypeSymbol(v);
  const char* n = ilTypeName(t);
  if (!n || t == IL_FREE) {
    std::fprintf(stderr, "*Error* typep: bad value\n");
    return ilNil;
  }
  return ilIntern(n);
}

ilValue bi_bcdp(int, ilValue* a) { return t_or_nil(ilIsCellOf(a[0], IL_BINARY)); }
ilValue bi_portp(int, ilValue* a) { return t_or_nil(ilIsPort(a[0])); }
ilValue bi_is_imx(int, ilValue* a) { return t_or_nil(ilIsImmediate(a[0])); }
ilValue bi_is_imv(int, ilValue* a) { return t_or_nil(a[0] == 0 || ilIsImmediate(a[0])); }
ilValue bi_on_static(int, ilValue* a) { return t_or_nil(ilIsOnStaticPage(a[0])); }
ilValue bi_make_temp_port(int, ilValue*) { return ilMakeStringPort(); }
ilValue bi_make_symbol(int, ilValue* a) {
  return is_symbol(a[0]) ? a[0] : ilIntern(ilGetString(a[0]));
}
ilValue bi_resize_array(int, ilValue* a) {
  ilResizeArray(a[0], ilGetInt(a[1]));
  return a[0];
}

ilValue cell_by_address(ilValue address, int type, const char* msg) {
  uintptr_t p = uintptr_t(ilGetInt(address));
  if (ilIsLegalCell(p) && (p & 3) == 0 && ilCellType(p) == type) return p;
  std::string text = std::string(msg) + ilPrintToString(address);
  kwErrorExit("%s", text.c_str());
}
ilValue bi_funobj(int, ilValue* a) {
  return cell_by_address(a[0], IL_FUNOBJ, "not a valid function object ID - ");
}
ilValue bi_envobj(int, ilValue* a) {
  return cell_by_address(a[0], IL_ENVOBJ, "not a valid environment object ID - ");
}
ilValue bi_stdobj(int, ilValue* a) {
  return cell_by_address(a[0], IL_STDOBJ, "not a valid standard object ID - ");
}

ilValue bi_addr_to_obj(int, ilValue* a) {
  uintptr_t p = reinterpret_cast<uintptr_t>(ilGetPtr(a[1]));
  if (!ilIsLegalCell(p) || (p & 3)) kwErrorExit("not a legal object address - 0x%lx", (unsigned long)p);
  if (a[0] != sym.t) {
    const char* n = ilTypeName(ilCellType(p));
    if (!n || std::strcmp(n, pname(a[0])) != 0)
      kwErrorExit("given address does not point to object of type - %s", pname(a[0]));
  }
  return p;
}

const ilBuiltinRow kValueRows[] = {
    {"typep", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_typep, 0},
    {"bcdp", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_bcdp, 0},
    {"portp", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_portp, 0},
    {"_ilIsImx", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_is_imx, 0},
    {"_ilIsImv", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_is_imv, 0},
    {"_ilIsPtv", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_is_imv, 0},
    {"_ilIsOnStaticPage", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_on_static, 0},
    {"makeSymbol", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "S", (void*)bi_make_symbol, 0},
    {"makeTempPort", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_make_temp_port, 0},
    {"_ilResizeArray", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "ax", (void*)bi_resize_array, 0},
    {"funobj", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "x", (void*)bi_funobj, 0},
    {"envobj", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "x", (void*)bi_envobj, 0},
    {"stdobj", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "x", (void*)bi_stdobj, 0},
    {"_ilAddrToObj", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "s&", (void*)bi_addr_to_obj, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_value_builtins() { ilAddFuncArray(kValueRows); }

}  // namespace il
