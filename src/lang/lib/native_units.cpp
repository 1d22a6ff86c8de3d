// The vectors the native-code tools build from program code: incremental
// vectors, literal and patch vectors and the zip vector that joins them,
// and the small queries those tools make of function objects.
#include "lang/lib/native_units.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/core/il.h"
#include "lang/core/listing.h"
#include "lang/lib/printer.h"
#include "runtime/kw.h"

using namespace il;

namespace {

// An open incremental vector keeps the index of its last element in its
// element-type word (-1 when empty); sealing sets that word to nil.
constexpr long kLiteralMarker = 0xABC, kPatchMarker = 0xDEF;
constexpr int kEntryHeader = 1, kEntryEnd = 69;

bool is_open(ilValue v) { return ilIsArray(v) && ilIsFixnum(array_cell(v)->element_type); }
long last_added(ilValue v) { return ilGetInt(array_cell(v)->element_type); }
// The last index a search looks at: the last added of an open vector, the
// last index of a sealed one.
long last_index(ilValue v) { return is_open(v) ? last_added(v) : long(array_cell(v)->last); }

ilValue make_incremental(long hint) {
  ilValue v = ilMakeArray(ilNil, ilMakeInt(-1), hint > 5 ? hint : 5);
  return v;
}

std::string printed(ilValue v) { return ilPrintToString(v); }

// A vector built-in given what it cannot use ends the run through the
// foundation, naming the value (under the interpreter, an error that a trap
// catches).
[[noreturn]] void refuse(const char* what, ilValue v) { kwErrorExit("%s - %s", what, printed(v).c_str()); }

ilValue open_vector(ilValue v) {
  if (!is_open(v)) refuse("not an incremental vector", v);
  return v;
}

long add(ilValue v, ilValue value) {
  long at = last_added(v) + 1;
  if (at > long(array_cell(v)->last)) ilResizeArray(v, 2 * (int64_t(array_cell(v)->last) + 1));
  array_cell(v)->elements[at] = value;
  array_cell(v)->element_type = ilMakeInt(at);
  return at;
}

ilValue* code_of(ilValue fn) { return reinterpret_cast<FunObjCell*>(fn)->code; }
bool is_closure(ilValue fn) {
  return ilIsCellOf(fn, IL_FUNOBJ) && (reinterpret_cast<FunObjCell*>(fn)->kind_shape & kFunKindMask) == kClosureKind;
}
// The code object a closure runs, or the function itself.
ilValue code_object(ilValue fn) { return is_closure(fn) ? reinterpret_cast<ilValue>(code_of(fn)) : fn; }

// The function whose code words go into a vector: a function object with
// code of its own (a built-in has none).  A closure shares its code object
// with every closure made from it, so the code object stands for it.
ilValue coded_function(ilValue fn) {
  if (is_closure(fn)) {
    kwWarn("second arg is a closure, code funobj used instead - %s\n", printed(fn).c_str());
    fn = code_object(fn);
  }
  if (!ilIsCellOf(fn, IL_FUNOBJ) || !code_of(fn)) refuse("second arg must be a funobj", fn);
  return fn;
}
int code_length(ilValue fn) { return reinterpret_cast<FunObjCell*>(fn)->length; }

ilValue bi_make_incr_vector(int, ilValue* a) { return make_incremental(ilGetInt(a[0])); }

ilValue bi_incr_vector_add(int, ilValue* a) {
  return ilMakeInt(add(open_vector(a[0]), a[1]));
}

ilValue bi_incr_vector_size(int, ilValue* a) {
  return ilMakeInt(last_added(open_vector(a[0])) + 1);
}

ilValue bi_seal_incr_vector(int, ilValue* a) {
  ilValue v = open_vector(a[0]);
  long n = last_added(v) + 1;
  bool full = n == long(array_cell(v)->last) + 1;
  if (!full) ilResizeArray(v, n > 0 ? n : 1);
  array_cell(v)->element_type = ilNil;
  return ilMakeInt(full ? n - 1 : n);
}

ilValue search(ilValue* a, bool forward, bool equal) {
  ilValue v = a[0], value = a[2];
  long start = ilGetInt(a[1]), last = last_index(v);
  ilValue* e = array_cell(v)->elements;
  auto same = [&](long i) { return equal ? ilEqual(e[i], value) : e[i] == value; };
  if (forward) {
    for (long i = start < 0 ? 0 : start; i <= last; ++i)
      if (same(i)) return ilMakeInt(i);
  } else {
    for (long i = start < last ? start : last; i >= 0; --i)
      if (same(i)) return ilMakeInt(i);
  }
  return ilNil;
}
ilValue bi_first_eq(int, ilValue* a) { return search(a, true, false); }
ilValue bi_first_equal(int, ilValue* a) { return search(a, true, true); }
ilValue bi_last_eq(int, ilValue* a) { return search(a, false, false); }
ilValue bi_last_equal(int, ilValue* a) { return search(a, false, true); }

ilValue bi_make_patch_vector(int, ilValue* a) {
  ilValue v = make_incremental(ilGetInt(a[0]));
  add(v, ilMakeInt(kPatchMarker));
  add(v, ilMakeInt(0));
  return v;
}

ilValue bi_make_literal_vector(int, ilValue* a) {
  ilValue v = make_incremental(ilGetInt(a[0]));
  add(v, ilMakeInt(kLiteralMarker));
  return v;
}

ilValue patch_vector(ilValue v, const char* refusal = "not a patch vector") {
  if (!is_open(v) || last_added(v) < 1 || array_cell(v)->elements[0] != ilMakeInt(kPatchMarker)) refuse(refusal, v);
  return v;
}

// The last entry's code size, its words from word 2 through its end word,
// goes into its header once the entry is complete.
void close_last_entry(ilValue* e, long last) {
  long entry = ilGetInt(e[1]);
  if (entry <= 0) return;
  long size = last - (entry + 2) + 1;
  if (size < 1) kwErrorExit("INTERNAL: last patch entry size is negative (%ld)", size);
  e[entry] = ilMakeInt((ilGetInt(e[entry]) & 0xFFFF) | (size << 16));
}

ilValue bi_add_patch_entry(int, ilValue* a) {
  ilValue v = patch_vector(a[0]);
  ilValue fn = coded_function(a[1]);
  auto* f = reinterpret_cast<FunObjCell*>(fn);
  close_last_entry(array_cell(v)->elements, last_added(v));
  int type = f->kind_shape;
  // Compiled into native code, a function that is no macro or nlambda is
  // entered as a function with a native body.
  int new_type = (type & 7) > 5 ? type : ((type & 0xFB) | 3);
  long entry = add(v, ilMakeInt(kEntryHeader | (new_type << 8)));
  array_cell(v)->elements[1] = ilMakeInt(entry);
  add(v, fn);
  add(v, ilMakeInt(0));
  for (int i = 1; i < code_length(fn); ++i) add(v, code_of(fn)[i]);
  add(v, ilMakeInt(kEntryEnd | (type << 8)));
  return ilMakeInt(entry + 1);
}

ilValue bi_add_lit_block(int, ilValue* a) {
  ilValue v = open_vector(a[0]);
  ilValue fn = coded_function(a[1]);
  long start = ilGetInt(a[2]), count = ilGetInt(a[3]);
  if (start < 0 || count < 0 || start + count > code_length(fn))
    kwErrorExit("bad start (%ld) or nargs (%ld) value", start, count);
  long first = last_added(v) + 1;
  for (long i = 0; i < count; ++i) add(v, code_of(fn)[start + i]);
  return ilMakeInt(first);
}

ilValue bi_make_zip_vector(int, ilValue* a) {
  ilValue lit = a[0];
  if (!is_open(lit) || last_added(lit) < 0 || array_cell(lit)->elements[0] != ilMakeInt(kLiteralMarker))
    refuse("first arg must be a literal vector", lit);
  ilValue patch = patch_vector(a[1], "second arg must be a patch vector");
  long c = last_added(lit) + 1, p = last_added(patch) + 1;
  ilValue zip = ilMakeArray(ilNil, ilNil, c + p + 1);
  ilValue* z = array_cell(zip)->elements;
  for (long i = 0; i < c; ++i) z[i] = array_cell(lit)->elements[i];
  z[0] = ilMakeInt(c);
  for (long i = 0; i < p; ++i) z[c + i] = array_cell(patch)->elements[i];
  // The entry's index is counted in the patch vector; in the zip vector
  // it lies c words further on.
  ilValue* entries = z + c;
  close_last_entry(entries, p - 1);
  z[c] = a[2];
  z[c + 1] = a[3];
  z[c + p] = ilMakeInt(0);
  return zip;
}

ilValue bi_dump_vector(int, ilValue* a) {
  ilValue v = a[0];
  long last = last_index(v);
  for (long i = 0; i <= last; ++i)
    ilPrintOut("%6ld: %s\n", i, ilPrintToString(array_cell(v)->elements[i]).c_str());
  return ilSymT();
}

// ---- listings ------------------------------------------------------------------------

// The words of a patch vector or of a zip vector's entries from first to
// last: entry headers and end words by their fields, any other word as the
// instruction lister shows it.
void list_entry_words(const ilValue* e, long first, long last, std::string& out) {
  char line[160];
  for (long i = first; i <= last; ++i) {
    ilValue w = e[i];
    long v = ilIsFixnum(w) ? long(ilGetInt(w)) : -1;
    if (v >= 0 && (v & 0x7F) == kEntryHeader) {
      std::snprintf(line, sizeof line, "%6ld: &Cfun (newftype = 0x%lx, vsize = %ld)\n", i, (v >> 8) & 0xFF,
                    (v >> 16) & 0xFFFF);
      out += line;
    } else if (v >= 0 && (v & 0xFF) == kEntryEnd) {
      std::snprintf(line, sizeof line, "%6ld: FunEnd (orgftype = 0x%lx)\n", i, (v >> 8) & 0xFF);
      out += line;
    } else {
      iliVcodeListValue(w, int(i), out);
    }
  }
}

void print_out(const std::string& text) { ilPrintOut("%s", text.c_str()); }

ilValue bi_dump_patch_vector(int n, ilValue* a) {
  ilValue v = patch_vector(a[0]);
  const ilValue* e = array_cell(v)->elements;
  long last = last_added(v);
  long first = n > 1 ? long(ilGetInt(a[1])) : 0;
  if (n > 2 && ilGetInt(a[2]) < last) last = long(ilGetInt(a[2]));
  if (first < 0) first = 0;
  char line[160];
  std::snprintf(line, sizeof line, "Patch vector (0x%lx): upper = %ld, last = %ld\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(e)), long(array_cell(v)->last),
                last_added(v));
  std::string out = line;
  if (first == 0 && last >= 0) {
    std::snprintf(line, sizeof line, "%6d: marker   = 0x%lx\n", 0, long(ilGetInt(e[0])));
    out += line;
  }
  if (first <= 1 && last >= 1) {
    std::snprintf(line, sizeof line, "%6d: lastCfun = %s\n", 1, printed(e[1]).c_str());
    out += line;
  }
  list_entry_words(e, first > 2 ? first : 2, last, out);
  print_out(out);
  return v;
}

// Loaded native code units by their unit IDs: (ID zip-vector) lists (a cell's
// cdr is always a list).
ilValue native_units = 0;

ilValue registered_unit(ilValue id) {
  for (ilValue l = native_units ? native_units : ilNil; l != ilNil; l = ilCdr(l))
    if (ilCar(ilCar(l)) == id) return ilCar(ilCdr(ilCar(l)));
  return ilNil;
}

// A patched zip vector: registered under the unit ID that its first word
// now holds; its literals end at its last index.
bool is_patched(ilValue zip) {
  ilValue id = array_cell(zip)->elements[0];
  return ilIsSymbol(id) && id != ilNil && registered_unit(id) == zip;
}

std::string patched_listing(ilValue zip) {
  const ilValue* z = array_cell(zip)->elements;
  long c = long(array_cell(zip)->last) + 1;
  char line[200];
  std::string out = "\nPatched zip vector for " + printed(z[0]) + " (" + printed(zip) + "):\n";
  out += "\n=== literal vector ===\n";
  for (long i = 0; i < c; ++i) {
    std::snprintf(line, sizeof line, "%6ld: ", i);
    out += line + printed(z[i]) + "\n";
  }
  out += "\n===  Patch vector  ===\n";
  std::snprintf(line, sizeof line, "%6ld: ps  = 0x%lx, &ilvState = 0x%lx\n", c,
                static_cast<unsigned long>(z[c]), static_cast<unsigned long>(z[c]));
  out += line;
  auto* info = reinterpret_cast<const iliUnitInfo*>(z[c + 1]);
  std::snprintf(line, sizeof line, "%6ld: uip = 0x%lx, uip->timestamp = %.1f\n", c + 1,
                static_cast<unsigned long>(z[c + 1]), info ? info->timestamp : 0.0);
  out += line;
  long i = c + 2;
  while (z[i] != ilMakeInt(0)) {
    std::snprintf(line, sizeof line, "%6ld: %-25s0x%lx\n", i, "&CFun", static_cast<unsigned long>(z[i]));
    out += line;
    auto* f = reinterpret_cast<FunObjCell*>(z[i + 1]);
    std::snprintf(line, sizeof line, "%6ld: entry for %s (ftype = 0x%x, vsize = %d)\n", i + 1,
                  printed(z[i + 1]).c_str(), unsigned(f->kind_shape), int(f->length));
    out += line;
    for (long k = i + 2; k < i + 2 + f->length; ++k) iliVcodeListValue(z[k], int(k), out);
    i += 2 + f->length;
  }
  std::snprintf(line, sizeof line, "%6ld: (end marker)\n", i);
  out += line;
  return out;
}

ilValue bi_dump_zip_vector(int, ilValue* a) {
  ilValue zip = a[0];
  if (ilIsSymbol(zip) && zip != ilNil) {
    ilValue found = registered_unit(zip);
    if (found == ilNil) kwErrorExit("zip vector with unit ID %s does not exist", printed(zip).c_str());
    zip = found;
  }
  if (!ilIsArray(zip)) refuse("zip vector is not an array", zip);
  if (is_patched(zip)) {
    print_out(patched_listing(zip));
    return array_cell(zip)->elements[0];
  }
  const ilValue* z = array_cell(zip)->elements;
  long upper = long(array_cell(zip)->last);
  long c = ilIsFixnum(z[0]) ? long(ilGetInt(z[0])) : -1;
  if (c < 1 || c + 1 > upper) kwErrorExit("problematic funobj entry in zip vector at %p - %s",
                                          static_cast<const void*>(z), printed(zip).c_str());
  ilValue id = z[c];
  char line[160];
  std::string out = "\nUnpatched zip vector for " + printed(id) + " (" + printed(zip) + "):\n";
  out += "\n=== Literal vector ===\n";
  for (long i = 0; i < c; ++i) {
    std::snprintf(line, sizeof line, "%6ld: ", i);
    out += line + printed(z[i]) + "\n";
  }
  out += "\n===  Patch vector  ===\n";
  std::snprintf(line, sizeof line, "%6ld:    unitID = ", c);
  out += line + printed(id) + "\n";
  std::snprintf(line, sizeof line, "%6ld: timestamp = %.1f\n", c + 1, ilGetNumber(z[c + 1]));
  out += line;
  list_entry_words(z, c + 2, upper, out);
  print_out(out);
  return id;
}

// ---- native code units ---------------------------------------------------------------

typedef ilValue (*unit_init_proc)(int count, ilValue* values, iliEvalState* state);

// The library is opened by the dynamic loader itself (no command line is
// built), and only the procedure the caller names is called.
ilValue bi_load_library(int n, ilValue* a) {
  std::string library = ilGetString(a[0]), proc = ilGetString(a[1]);
  dlerror();
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) kwErrorExit("Failed to load %s (error code = 0x%x)", library.c_str(), unsigned(errno));
  dlerror();
  void* symbol = ::dlsym(handle, proc.c_str());
  if (!symbol || dlerror()) kwErrorExit("Failed to find init proc %s (error code = %d)", proc.c_str(), errno);
  std::vector<ilValue> values(a + 2, a + (n > 2 ? n : 2));
  unit_init_proc init = reinterpret_cast<unit_init_proc>(symbol);
  ilValue result = init(int(values.size()), values.data(), iliGetEvalState());
  return result ? result : ilNil;
}


ilValue bi_is_native(int, ilValue* a) {
  if (!ilIsCellOf(a[0], IL_FUNOBJ)) return ilNil;
  ilValue code = code_object(a[0]);
  return t_or_nil(ilIsCellOf(code, IL_FUNOBJ) && (reinterpret_cast<FunObjCell*>(code)->flags & 0x40));
}

ilValue bi_closure_env(int, ilValue* a) {
  return is_closure(a[0]) ? reinterpret_cast<ilValue>(reinterpret_cast<FunObjCell*>(a[0])->entry) : ilNil;
}
ilValue bi_closure_code(int, ilValue* a) { return is_closure(a[0]) ? code_object(a[0]) : ilNil; }
ilValue bi_env_parent(int, ilValue* a) {
  return ilIsCellOf(a[0], IL_ENVOBJ) ? reinterpret_cast<SlotsCell*>(a[0])->owner : ilNil;
}

ilValue bi_trans_chars(int, ilValue* a) {
  bool symbol = ilIsSymbol(a[0]);
  std::string text = symbol ? ilGetPName(a[0]) : ilGetString(a[0]);
  std::string from = ilGetString(a[1]), to = ilGetString(a[2]);
  for (char& ch : text) {
    size_t at = from.find(ch);
    if (at != std::string::npos && at < to.size()) ch = to[at];
  }
  return symbol ? ilIntern(text.c_str()) : ilMakeString(text.c_str());
}

const ilBuiltinRow kNativeUnitRows[] = {
    {"_ilMakeIncrVector", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "x", (void*)bi_make_incr_vector, 0},
    {"_ilIncrVectorAdd", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "ag", (void*)bi_incr_vector_add, 0},
    {"_ilIncrVectorSize", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "a", (void*)bi_incr_vector_size, 0},
    {"_ilSealIncrVector", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "a", (void*)bi_seal_incr_vector, 0},
    {"_ilFirstEqEntry", 1, nullptr, IL_LAMBDA_VEC, 3, 3, "axg", (void*)bi_first_eq, 0},
    {"_ilFirstEqualEntry", 1, nullptr, IL_LAMBDA_VEC, 3, 3, "axg", (void*)bi_first_equal, 0},
    {"_ilLastEqEntry", 1, nullptr, IL_LAMBDA_VEC, 3, 3, "axg", (void*)bi_last_eq, 0},
    {"_ilLastEqualEntry", 1, nullptr, IL_LAMBDA_VEC, 3, 3, "axg", (void*)bi_last_equal, 0},
    {"_ilMakePatchVector", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "x", (void*)bi_make_patch_vector, 0},
    {"_ilMakeLiteralVector", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "x", (void*)bi_make_literal_vector, 0},
    {"_ilAddPatchEntry", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "aU", (void*)bi_add_patch_entry, 0},
    {"_ilAddLitBlock", 1, nullptr, IL_LAMBDA_VEC, 4, 4, "aUxx", (void*)bi_add_lit_block, 0},
    {"_ilMakeZipVector", 1, nullptr, IL_LAMBDA_VEC, 4, 4, "aasn", (void*)bi_make_zip_vector, 0},
    {"_ilDumpVector", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "a", (void*)bi_dump_vector, 0},
    {"_ilDumpPatchVector", 1, nullptr, IL_LAMBDA_VEC, 1, 3, "ax", (void*)bi_dump_patch_vector, 0},
    {"_ilDumpZipVector", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_dump_zip_vector, 0},
    {"_ilLoadLibrary", 1, nullptr, IL_LAMBDA_VEC, 2, ilUnlimited, "ttg", (void*)bi_load_library, 0},
    {"_ilIsNative", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_is_native, 0},
    {"_iliClosureEnv", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "U", (void*)bi_closure_env, 0},
    {"_iliClosureCode", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "U", (void*)bi_closure_code, 0},
    {"_iliEnvParent", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "e", (void*)bi_env_parent, 0},
    {"_ilTransChars", 1, nullptr, IL_LAMBDA_VEC, 3, 3, "St", (void*)bi_trans_chars, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

// Zip vectors a reloaded unit replaced: function objects patched from them
// may still run their code, which lies inside them, so they are kept.
ilValue replaced_units = 0;

}  // namespace

void iliRegisterNativeUnit(ilValue id, ilValue zip) {
  for (ilValue l = native_units; l != ilNil; l = ilCdr(l)) {
    ilValue pair = ilCar(l);
    if (ilCar(pair) != id) continue;
    kwWarn("Native code unit %s is redefined/reloaded\n", printed(id).c_str());
    kwFlushWarning();
    replaced_units = ilCons(ilCar(ilCdr(pair)), replaced_units);
    ilRplaca(ilCdr(pair), zip);
    return;
  }
  native_units = ilCons(ilList2(id, zip), native_units);
}

void iliPatchZipVector(ilValue zip, iliUnitInfo* info) {
  if (!ilIsArray(zip)) refuse("zip vector is not an array", zip);
  ArrayCell* arr = array_cell(zip);
  ilValue* z = arr->elements;
  if (!ilIsFixnum(z[0])) refuse("INTERNAL: corrupted or already patched zip vector", zip);
  long c = long(ilGetInt(z[0]));
  if (c < 1 || c + 2 > long(arr->last))
    refuse("INTERNAL: corrupted or already patched zip vector", zip);
  ilValue id = z[c];
  if (!ilIsSymbol(id) || id != ilIntern(info->id))
    kwErrorExit("INTERNAL: shared library ID %s does not match runtime ID %s", printed(id).c_str(), info->id);
  if (info->timestamp != 0 && info->timestamp != ilGetNumber(z[c + 1]))
    kwErrorExit("INTERNAL: shared library and runtime had different timestamps");
  long upper = long(arr->last);
  // Every entry needs a native function: a unit with too few is refused
  // before any function object is changed.
  long entries = 0, functions = 0;
  for (long i = c + 2; i <= upper && ilIsFixnum(z[i]) && ilGetInt(z[i]) >= 0x10000; i += 2 + (ilGetInt(z[i]) >> 16))
    ++entries;
  while (info->functions && info->functions[functions]) ++functions;
  if (functions < entries) kwErrorExit("INTERNAL: running out of C-function addresses in native code");
  z[0] = id;
  arr->last = int32_t(c - 1);
  z[c] = reinterpret_cast<ilValue>(iliGetEvalState());
  z[c + 1] = reinterpret_cast<ilValue>(info);
  info->zip = zip;
  void* const* next = info->functions;
  for (long i = c + 2; i <= upper;) {
    long header = ilIsFixnum(z[i]) ? long(ilGetInt(z[i])) : 0;
    if (header < 0x10000) {
      z[i] = ilMakeInt(0);
      break;
    }
    if (!next || !*next) kwErrorExit("INTERNAL: running out of C-function addresses in native code");
    long size = header >> 16;
    int type = int((header >> 8) & 0xFF);
    if (i + 2 + size > upper + 1)
      kwErrorExit("problematic funobj entry in zip vector at %p - %s", static_cast<void*>(z), printed(zip).c_str());
    z[i] = reinterpret_cast<ilValue>(*next++);
    auto* f = reinterpret_cast<FunObjCell*>(z[i + 1]);
    ilValue* code = z + i + 2;
    long entry = f->code && f->entry ? long(f->entry - f->code) : 0;
    code[0] = f->code && f->length ? f->code[0] : ilNil;
    // A function already native keeps its code in its earlier unit's vector.
    bool is_static = page_of(z[i + 1])->flags & kStaticPage;
    if (f->code && f->length && !is_static && !(f->flags & 0x40)) ilFreeCodeVector(f->length, f->code);
    f->code = code;
    f->entry = code + (entry >= 0 && entry < size ? entry : 0);
    f->kind_shape = uint8_t(type);
    f->length = uint16_t(size);
    f->flags |= 0x40;
    i += 2 + size;
  }
  iliRegisterNativeUnit(id, zip);
}

int iliMarkNativeUnits() {
  int marked = 0;
  ilValue state = reinterpret_cast<ilValue>(iliGetEvalState());
  for (ilValue l = native_units ? native_units : ilNil; ilIsListWord(l); l = ilCdr(l)) {
    ilValue zip = ilCar(ilCdr(ilCar(l)));
    if (!ilIsArray(zip)) continue;
    ArrayCell* arr = array_cell(zip);
    const ilValue* z = arr->elements;
    // Only a patched vector (its unit ID first) has words past its literals.
    if (!ilIsSymbol(z[0])) continue;
    long c = long(arr->last) + 1;
    if (z[c] != state) {
      std::fprintf(stderr, "** GC: problematic zip vector (%s) - 0x%lx\n", "ilvState", static_cast<unsigned long>(zip));
      continue;
    }
    for (long i = c + 2; z[i] != ilMakeInt(0);) {
      ilValue fn = z[i + 1];
      if (!ilIsCellWord(fn) || !ilIsCellOf(fn, IL_FUNOBJ)) {
        std::fprintf(stderr, "** GC: problematic zip vector (%s) - 0x%lx\n",
                     ilIsCellWord(fn) ? "not-funobj" : "not-gop", static_cast<unsigned long>(zip));
        break;
      }
      marked += ilMarkValue(fn);
      i += 2 + reinterpret_cast<FunObjCell*>(fn)->length;
    }
  }
  return marked;
}

void iliCheckRuntimeVersion(const char* library, int version) {
  if (version != 256) kwErrorExit("Incompatible DREVO runtime used when loading %s\n", library);
}

void iliPushBindings(int count, ilValue* symbols, ilValue* values) {
  iliFrame* f = iliPushKS(KS_UNIT2, reinterpret_cast<uintptr_t>(symbols), reinterpret_cast<uintptr_t>(values));
  f->mark = uint16_t(count);
  iliExchangeBindings(f);
}

void iliPopBindings() {
  iliFrame* f = iliES.ks_top;
  if (f->type != KS_UNIT2) ilErrorWithValue("INTERNAL", "pop bindings on a non-binding KS frame", ilMakeInt(f->type));
  iliExchangeBindings(f);
  iliPopKS();
}

void iliPollInterrupt() {
  if (kwInterrupted()) iliUserInterrupt("Eval", "User interrupt");
}

void iliNativeStackOverflow() {
  iliPushVS(ilNil);
  ilValueStackOverflow();
}

ilValue iliSymbolValue(ilValue symbol) {
  ilValue v = symbol_cell(symbol)->value;
  if (v == ilSymUnbound()) iliUnboundVariable(symbol);
  return v;
}

ilValue iliSymbolFunction(ilValue symbol) {
  ilValue fn = symbol_cell(symbol)->function;
  // A Scheme variable keeps its value in the function cell, nil among them.
  if (fn == ilNil && !(symbol_cell(symbol)->fn_flags & 0x80)) ilErrorWithValue("eval", "undefined function", symbol);
  return fn;
}

ilValue iliConsChecked(ilValue value, ilValue list) {
  if (list != ilNil && !ilIsListWord(list)) ilErrorWithValue("cons", "argument #2 should be a list", list);
  return ilCons(value, list);
}

namespace {
ilValue checked(bool ok, ilValue v, const char* fn, int n, const char* kind) {
  if (ok) return v;
  char text[96];
  std::snprintf(text, sizeof text, "argument #%d should be %s", n, kind);
  ilErrorWithValue(fn, text, v);
}
}  // namespace

ilValue iliCheckListArg(ilValue v, const char* fn, int n) {
  return checked(v == ilNil || ilIsListWord(v), v, fn, n, "a list");
}
ilValue iliCheckNonNilListArg(ilValue v, const char* fn, int n) {
  return checked(ilIsListWord(v), v, fn, n, "a non-nil list");
}
ilValue iliCheckIntArg(ilValue v, const char* fn, int n) {
  return checked(ilIsImmediate(v) || ilIsCellOf(v, IL_FIXNUM), v, fn, n, "an integer");
}
ilValue iliCheckFloatArg(ilValue v, const char* fn, int n) {
  return checked(ilIsCellOf(v, IL_FLONUM), v, fn, n, "a floating point number");
}
ilValue iliCheckPortArg(ilValue v, const char* fn, int n) {
  return checked(ilIsCellOf(v, IL_PORT), v, fn, n, "an I/O port");
}

ilValue iliEvalIn(int kind, ilValue form, ilValue env) {
  if (kind != 2) return ilEval(form);
  if (env != ilNil && !ilIsCellOf(env, IL_ENVOBJ)) ilErrorWithValue("eval", "argument #2 should be an envobj", env);
  return scEval(form, env);
}

void iliNotForNative(const char* fn) { ilError(fn, "not yet implemented for native code"); }

namespace il {
void register_native_unit_builtins() {
  if (!replaced_units) {
    replaced_units = ilNil;
    IL_PROTECT(replaced_units);
  }
  if (!native_units) {
    native_units = ilNil;
    IL_PROTECT(native_units);
  }
  ilAddFuncArray(kNativeUnitRows);
}
}  // namespace il
