// The object system: classes, instances, generic functions, their method
// tables and dispatch caches, slot accessors and the support built-ins that
// the definition forms expand into.
#include "lang/lib/objects.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/lib/arith.h"
#include "lang/lib/assoc.h"
#include "lang/lib/context.h"
#include "lang/lib/files.h"
#include "lang/lib/system.h"
#include "runtime/kw.h"

using namespace il;

namespace {

// A class's data words: [0] name, [1..n] slot names, then the class record.
enum { kSuper = 1, kConstructor = 2, kSlotSpecs = 3, kSubclasses = 4, kClassExtra = 5 };
// A generic's data words: name, then the generic record.
enum { kEqlMethods = 1, kDefault = 2, kTable = 3, kCache = 4, kCacheEntries = 8, kGenericWords = 20 };

ilValue sym_class = 0, sym_query = 0, sym_query2 = 0;
ilValue class_t = 0, class_standard = 0, class_defstruct = 0, class_special = 0;
ilValue definitions = ilNil;
FILE* trace = nullptr;

FunObjCell* fun(ilValue v) { return reinterpret_cast<FunObjCell*>(v); }
int kind_of(ilValue v) { return ilIsCellOf(v, IL_FUNOBJ) ? fun(v)->kind_shape & kFunKindMask : -1; }
ilValue* words(ilValue v) { return fun(v)->code; }
int slot_count(ilValue cls) { return fun(cls)->required; }
ilValue& class_field(ilValue cls, int field) { return words(cls)[slot_count(cls) + field]; }

void trace_out(const char* format, const char* a = "", const char* b = "", int n = 0) {
  if (!trace) return;
  std::fprintf(trace, format, a, b, n);
  std::fflush(trace);
}

int cache_index(ilValue cls) {
  uintptr_t w = reinterpret_cast<uintptr_t>(words(cls));
  return int(((w >> 12) & 7) ^ ((w >> 3) & 7));
}
ilValue& cache_class(ilValue g, int i) { return words(g)[kCache + 2 * i]; }
ilValue& cache_word(ilValue g, int i) { return words(g)[kCache + 2 * i + 1]; }

void clear_cache(ilValue g) {
  for (int i = 0; i < kCacheEntries; ++i) cache_class(g, i) = cache_word(g, i) = ilNil;
}

void cache_store(ilValue g, ilValue cls, ilValue method) {
  int index = cache_index(cls);
  trace_out("\n  GFPUT %-20s %-20s %-3d", pname(words(g)[0]), pname(ilClassName(cls)), index);
  int at = -1;
  if (!ilIsAccessorWord(cache_word(g, index))) {
    at = index;
  } else {
    for (int k = 0; k < kCacheEntries && at < 0; ++k) {
      int i = (index + k) % kCacheEntries;
      if (cache_class(g, i) == ilNil || !ilIsAccessorWord(cache_word(g, i))) at = i;
    }
    if (at >= 0 && trace) {
      std::fprintf(trace, " HIT %p", static_cast<void*>(&cache_class(g, at)));
      std::fflush(trace);
    }
  }
  if (at < 0) return;
  cache_class(g, at) = cls;
  cache_word(g, at) = method;
}

ilValue class_or_error(ilValue v, const char* fn, const char* msg) {
  ilValue c = iliFindClass(v);
  if (!c) ilErrorWithValue(fn, msg, v);
  return c;
}

ilValue generic_of(ilValue v) {
  if (ilIsGeneric(v)) return v;
  if (is_symbol(v) && ilIsGeneric(symbol_cell(v)->function)) return symbol_cell(v)->function;
  return ilNil;
}

// The symbol typep gives for a value that is not an instance.
ilValue type_symbol(ilValue v) {
  if (v == ilNil || ilIsListWord(v)) return sym.list;
  if (ilIsFixnum(v)) return sym.fixnum;
  int t = ilCellType(v);
  if (t == IL_ARRAY && ilIsDefstruct(v)) return ilArrayElements(v)[0];
  if (t == IL_OTHER) {
    const char* n = ilUserTypeName(ilUserObjectId(v));
    return n ? ilIntern(n) : sym.other;
  }
  const char* n = ilTypeName(t);
  return n ? ilIntern(n) : ilNil;
}

// The argument description of a function object: the required and optional
// counts and the key/rest bits of its second byte.
struct ArgShape {
  int required, optional, key_rest;
};
ArgShape shape_of(ilValue f) {
  return ArgShape{fun(f)->required, fun(f)->optional, fun(f)->kind_shape & 0x70};
}
ilValue method_code(ilValue m) {
  // A closure's code object carries the argument description.
  if (kind_of(m) == kClosureKind) return reinterpret_cast<ilValue>(fun(m)->code);
  return m;
}

[[noreturn]] void bad_slot_args(const char* fn, ilValue obj, ilValue name) {
  ilErrorWithValue(fn, "bad arguments", ilList2(obj, name));
}

int slot_index(ilValue cls, ilValue name) {
  for (int i = slot_count(cls); i-- > 0;)
    if (words(cls)[1 + i] == name) return i;
  return -1;
}

// ---- built-ins ----------------------------------------------------------------

ilValue bi_find_class(int, ilValue* a) { return iliFindClass(a[0]); }
ilValue bi_is_class(int, ilValue* a) { return t_or_nil(ilIsClass(a[0])); }

ilValue bi_classp(int, ilValue* a) {
  ilValue c = iliFindClass(a[1]);
  if (!c) ilErrorWithValue("classp", "second argument must be a class", a[1]);
  return t_or_nil(ilSubclassp(iliClassOf(a[0]), c));
}

ilValue bi_subclassp(int, ilValue* a) {
  ilValue c1 = class_or_error(a[0], "subclassp", "first argument must be a class");
  ilValue c2 = class_or_error(a[1], "subclassp", "second argument must be a class");
  return t_or_nil(ilSubclassp(c1, c2));
}

ilValue bi_class_of(int, ilValue* a) { return iliClassOf(a[0]); }

ilValue bi_class_name(int, ilValue* a) {
  return ilClassName(ilIsClass(a[0]) ? a[0] : iliClassOf(a[0]));
}

ilValue bi_class_super(int, ilValue* a) {
  return ilClassSuper(class_or_error(a[0], "classSuper", "not a class object or class name"));
}

ilValue bi_is_generic(int, ilValue* a) { return t_or_nil(generic_of(a[0]) != ilNil); }

ilValue bi_getmethod(int n, ilValue* a) {
  ilValue g = generic_of(a[0]);
  if (!g) ilErrorWithValue("getmethod", "first argument must be a generic function", a[0]);
  if (n < 2) return words(g)[kDefault];
  ilValue c = class_or_error(a[1], "getmethod", "second argument must be a class");
  ilValue m;
  return ilAssocFind(words(g)[kTable], ilClassName(c), &m) ? m : ilNil;
}

void push_pair(ilValue key, ilValue value, void* out) {
  *static_cast<ilValue*>(out) = ilCons(value, ilCons(key, *static_cast<ilValue*>(out)));
}

ilValue bi_get_all_methods(int, ilValue* a) {
  ilValue g = generic_of(a[0]);
  if (!g) ilErrorWithValue("_ilGetAllMethods", "first argument must be a generic function", a[0]);
  ilValue reversed = ilNil;
  if (words(g)[kDefault] != ilNil) push_pair(ilSymT(), words(g)[kDefault], &reversed);
  ilAssocForEach(words(g)[kTable], push_pair, &reversed);
  return ilReverse(reversed);
}

ilValue bi_slot_value(int, ilValue* a) { return ilSlotValue(a[0], a[1]); }
ilValue bi_set_slot_value(int, ilValue* a) { return ilSetSlotValue(a[0], a[1], a[2]); }

ilValue bi_slot_index(int, ilValue* a) {
  ilValue c = iliFindClass(a[0]);
  if (!c) ilErrorWithValue("_ilSlotIndex", "not a class object/name", a[0]);
  int i = slot_index(c, a[1]);
  return i < 0 ? ilNil : ilMakeInt(i);
}

ilValue bi_get_slot_specs(int, ilValue* a) {
  ilValue c = class_or_error(a[0], "_iliGetSlotSpecs", "not a class object or class name");
  return class_field(c, kSlotSpecs);
}

ilValue bi_get_subclasses(int, ilValue* a) {
  ilValue c = iliFindClass(a[0]);
  return c ? class_field(c, kSubclasses) : ilNil;
}

// A definition made while a context is built goes to its auxiliary file.
void record_for_context(const char* format, const char* a, const char* b) {
  if (!iliTrapFilesOpen()) return;
  char line[600];
  std::snprintf(line, sizeof line, format, a, b);
  iliTrapWrite(1, line);
}

ilValue bi_ensure_class(int, ilValue* a) {
  ilValue name = a[0], supers = a[1], ctor = a[2], slots = a[3];
  if (!is_symbol(name) || name == ilNil) ilErrorWithValue("iliEnsureClass", "class name must be a symbol", name);
  if (!ilIsListWord(supers)) ilErrorWithValue("iliEnsureClass", "INTERNAL, super classes must be a non-nil list", supers);
  ilValue super = iliFindClass(car_of(supers));
  if (!super) ilErrorWithValue("iliEnsureClass", "super class must be a class object", car_of(supers));
  long n = 0;
  for (ilValue l = slots; l != ilNil; l = cdr_of(l), ++n)
    if (!ilIsListWord(l)) ilErrorWithValue("iliEnsureClass", "slots must be a list of slot specifications", slots);
  ilValue cls = ilMakeFunObj(ilClassKind, int(n) + kClassExtra);
  fun(cls)->required = uint16_t(n);
  if (n > 0) fun(cls)->kind_shape |= 0x10;
  words(cls)[0] = name;
  int i = 1;
  for (ilValue l = slots; l != ilNil; l = cdr_of(l), ++i) {
    ilValue slot = car_of(l);
    words(cls)[i] = ilIsListWord(slot) ? car_of(slot) : slot;
  }
  class_field(cls, kSuper) = super;
  class_field(cls, kConstructor) = ctor;
  class_field(cls, kSlotSpecs) = slots;
  class_field(cls, kSubclasses) = ilNil;
  // A class defined again replaces the old one among its super class's
  // subclasses, which would otherwise list the name twice.
  ilValue old = ilGetProp(name, sym_class);
  if (ilIsClass(old) && ilIsClass(class_field(old, kSuper))) {
    ilValue& list = class_field(class_field(old, kSuper), kSubclasses);
    ilValue args[2] = {old, list};
    list = ilCallBuiltin(ilIntern("remq"), 2, args);
  }
  class_field(super, kSubclasses) = ilAppendValue(class_field(super, kSubclasses), cls);
  ilPutProp(name, cls, sym_class);
  record_for_context("%s c\n", pname(name), "");
  return cls;
}

ilValue bi_ensure_generic(int, ilValue* a) {
  ilValue name = a[0], method = a[1], table = a[2], keep = a[3];
  if (ilGetFnProtect(name) & 1) ilErrorWithValue("defgeneric", "function is write protected", name);
  if (!ilIsCellOf(method, IL_FUNOBJ)) ilErrorWithValue("defgeneric", "default method must be a funobj", method);
  ilValue code = method_code(method);
  ArgShape s = shape_of(code);
  // Methods are chosen by their first argument, so a default method
  // must take one.
  if (s.required + s.optional == 0 && s.key_rest == 0)
    ilErrorWithValue(pname(name), "bad formal arglist, at least one argument expected", method);
  if (!ilIsAssocTable(table)) table = ilMakeAssocTable(pname(name), ilNil);
  ilValue g = ilMakeFunObj(ilGenericKind, kGenericWords);
  fun(g)->required = uint16_t(s.required);
  fun(g)->optional = uint8_t(s.optional);
  fun(g)->kind_shape |= uint8_t(s.key_rest);
  words(g)[0] = name;
  words(g)[kEqlMethods] = ilNil;
  words(g)[kDefault] = keep != ilNil ? method : ilNil;
  words(g)[kTable] = table;
  clear_cache(g);
  symbol_cell(name)->function = g;
  if (iliTrapFilesOpen()) {
    iliTrapPrefix(pname(name));
    iliTrapWrite(0, (std::string(pname(name)) + "\n").c_str());
  }
  record_for_context("%s g\n", pname(name), "");
  return g;
}

ilValue bi_ensure_method(int, ilValue* a) {
  ilValue gname = a[0], cname = a[1], method = a[2];
  ilValue cls = iliFindClass(cname);
  if (!cls) ilErrorWithValue("defmethod", "unknown class", cname);
  ilValue g = generic_of(gname);
  if (!g) ilErrorWithValue("defmethod", "INTERNAL, generic function not defined", gname);
  ilValue table = words(g)[kTable];
  ilValue old;
  bool exists = ilAssocFind(table, cname, &old);
  if (exists && ilIsOnStaticPage(old) && ilStatusFlag("writeProtectAll"))
    ilErrorWithValue("defmethod", "method for class already defined and write protected", ilList2(gname, cname));
  if (ilStatusFlag("writeProtect") && ilStatusFlag("writeProtectAll")) {
    ilValue copy = ilCopyToStatic(method);
    if (copy != ilNil) method = copy;
  }
  if (exists)
    ilWarn("defmethod", "method redefined generic:%s class:%s\n", pname(gname), pname(cname));
  ArgShape gs{fun(g)->required, fun(g)->optional, fun(g)->kind_shape & 0x70};
  ArgShape ms = ilIsCellOf(method, IL_FUNOBJ) ? shape_of(method_code(method)) : gs;
  if (ms.required != gs.required)
    ilErrorWithValue("defmethod", "argument list mismatch, incorrect # of required arguments", gname);
  if (ms.optional != gs.optional)
    ilErrorWithValue("defmethod", "argument list mismatch, incorrect # of optional arguments", gname);
  if (gs.key_rest && !ms.key_rest) ilErrorWithValue("defmethod", "incorrect # of key/rest arguments", gname);
  ilAssocPut(table, cname, method);
  clear_cache(g);
  definitions = ilCons(ilList3(gname, cname, method), definitions);
  // A method a build adds to a generic of an earlier context is not in the
  // saved pages of that generic: the context carries it as an instruction.
  if (heap.context_builds > 0 && (page_of(g)->flags & kEarlierContextPage)) {
    ilValue list = ilIntern("_oopInstrList");
    ilValue now = symbol_cell(list)->value;
    if (now == sym.unbound) now = ilNil;
    symbol_cell(list)->value = ilCons(ilCons(ilMakeInt(1), ilList3(gname, cname, method)), now);
  }
  trace_out("\nDM");
  record_for_context("%s %s m\n", pname(gname), pname(cname));
  return gname;
}

ilValue add_accessor(ilValue* a, int base) {
  ilValue cls = iliFindClass(a[0]);
  ilValue g = generic_of(a[1]);
  if (!g) ilErrorWithValue("defclass", "INTERNAL, generic function not defined", a[1]);
  if (!cls) ilErrorWithValue("defclass", "unknown class", a[0]);
  int index = cache_index(cls);
  cache_class(g, index) = cls;
  cache_word(g, index) = ilValue(base + 8 * ilGetInt(a[2]));
  return ilSymT();
}

ilValue bi_add_reader(int, ilValue* a) { return add_accessor(a, 1); }
ilValue bi_add_writer(int, ilValue* a) { return add_accessor(a, 5); }

ilValue bi_ensure_defstruct_class(int, ilValue* a) {
  if (ilValue c = ilGetProp(a[0], sym_class); ilIsClass(c)) return c;
  ilValue c = iliMakeClass(a[0], class_defstruct);
  return c;
}

ilValue bi_debug_dispatch(int, ilValue* a) {
  if (trace) {
    std::fclose(trace);
    trace = nullptr;
  }
  if (is_string(a[0])) {
    trace = std::fopen(ilGetString(a[0]), "w");
    if (!trace) ilErrorWithValue("_iliDebugDispatch", "could not open file", a[0]);
  }
  return ilSymT();
}

const ilBuiltinRow kObjectRows[] = {
    {"findClass", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_find_class, 0},
    {"isClass", 0, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_is_class, 0},
    {"classp", 0, nullptr, IL_LAMBDA_VEC, 2, 2, nullptr, (void*)bi_classp, 0},
    {"subclassp", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "uu", (void*)bi_subclassp, 0},
    {"classOf", 0, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_class_of, 0},
    {"className", 0, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_class_name, 0},
    {"classSuper", 0, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_class_super, 0},
    {"isGeneric", 0, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_is_generic, 0},
    {"getmethod", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "ss", (void*)bi_getmethod, 0},
    {"_ilGetAllMethods", 0, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_get_all_methods, 0},
    {"slotValue", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "gs", (void*)bi_slot_value, 0},
    {"setSlotValue", 0, nullptr, IL_LAMBDA_VEC, 3, 3, "gsg", (void*)bi_set_slot_value, 0},
    {"_iliSlotIndex", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "gs", (void*)bi_slot_index, 0},
    {"_iliGetSlotSpecs", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_get_slot_specs, 0},
    {"_iliGetSubclasses", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "u", (void*)bi_get_subclasses, 0},
    {"_iliEnsureClass", 0, nullptr, IL_LAMBDA_VEC, 5, 5, "slull", (void*)bi_ensure_class, 0},
    {"_iliEnsureGeneric", 0, nullptr, IL_LAMBDA_VEC, 4, 4, "suog", (void*)bi_ensure_generic, 0},
    {"_iliEnsureMethod", 0, nullptr, IL_LAMBDA_VEC, 3, 3, "ssu", (void*)bi_ensure_method, 0},
    {"_iliAddReader", 0, nullptr, IL_LAMBDA_VEC, 3, 3, "ssx", (void*)bi_add_reader, 0},
    {"_iliAddWriter", 0, nullptr, IL_LAMBDA_VEC, 3, 3, "ssx", (void*)bi_add_writer, 0},
    {"_iliEnsureDefstructClass", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_ensure_defstruct_class, 0},
    {"_iliDebugDispatch", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_debug_dispatch, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

bool ilIsClass(ilValue v) { return kind_of(v) == ilClassKind; }
ilValue iliGenericDefaultMethod(ilValue generic) {
  return ilIsGeneric(generic) ? words(generic)[kDefault] : ilNil;
}
bool ilIsGeneric(ilValue v) { return kind_of(v) == ilGenericKind; }
bool ilIsInstance(ilValue v) { return ilIsCellOf(v, IL_STDOBJ); }

ilValue ilClassName(ilValue cls) { return words(cls)[0]; }
ilValue ilClassSuper(ilValue cls) { return class_field(cls, kSuper); }
ilValue ilClassConstructor(ilValue cls) { return class_field(cls, kConstructor); }
int ilClassSlotCount(ilValue cls) { return slot_count(cls); }
ilValue ilClassSlotName(ilValue cls, int i) { return words(cls)[1 + i]; }

ilValue iliMakeClass(ilValue name, ilValue super) {
  ilValue cls = ilMakeFunObj(ilClassKind, kClassExtra);
  fun(cls)->required = 0;
  words(cls)[0] = name;
  class_field(cls, kSuper) = super;
  class_field(cls, kConstructor) = ilNil;
  class_field(cls, kSlotSpecs) = ilNil;
  class_field(cls, kSubclasses) = ilNil;
  if (super) class_field(super, kSubclasses) = ilAppendValue(class_field(super, kSubclasses), cls);
  ilPutProp(name, cls, sym_class);
  return cls;
}

ilValue iliFindClass(ilValue v) {
  if (ilIsClass(v)) return v;
  if (!is_symbol(v) || v == ilNil) return ilNil;
  ilValue c = ilGetProp(v, sym_class);
  if (ilIsClass(c)) return c;
  // A user type registered after start-up gets its class when first asked.
  int id = ilUserTypeId(pname(v));
  if (id >= 20 && ilUserTypeName(id)) return iliMakeClass(v, class_special);
  return ilNil;
}

ilValue iliClassOf(ilValue v) {
  if (ilIsInstance(v)) return reinterpret_cast<SlotsCell*>(v)->owner;
  ilValue type = type_symbol(v);
  if (ilValue c = type ? iliFindClass(type) : ilNil) return c;
  if (ilIsDefstruct(v)) return class_defstruct;
  return class_t;
}

bool ilSubclassp(ilValue cls, ilValue ancestor) {
  for (ilValue c = cls; c != ilNil; c = class_field(c, kSuper))
    if (c == ancestor) return true;
  return false;
}

ilValue iliFindMethod(ilValue g, ilValue cls, ilValue* found) {
  if (cls == ilNil) ilError("", "non exitant class");
  const char* gname = pname(words(g)[0]);
  trace_out("\nFM");
  for (ilValue c = cls; c != ilNil; c = class_field(c, kSuper)) {
    int index = cache_index(c);
    trace_out("\n  GFGET %-20s %-20s %-3d", gname, pname(ilClassName(c)), index);
    if (cache_class(g, index) == c) {
      if (found) *found = c;
      return cache_word(g, index);
    }
    ilValue m;
    if (ilAssocFind(words(g)[kTable], ilClassName(c), &m)) {
      cache_store(g, c, m);
      if (found) *found = c;
      return m;
    }
  }
  ilValue m = words(g)[kDefault];
  if (m == ilNil) return ilNil;
  trace_out(" DFT");
  cache_store(g, cls, m);
  if (found) *found = class_t;
  return m;
}

ilValue ilMakeInstanceOf(ilValue cls) { return ilMakeStdObj(slot_count(cls), cls); }

ilValue ilSlotValue(ilValue obj, ilValue name) {
  if (!ilIsInstance(obj) || !is_symbol(name)) bad_slot_args("slotValue", obj, name);
  auto* s = reinterpret_cast<SlotsCell*>(obj);
  ilValue cls = s->owner;
  if (name == sym_query || name == sym_query2) {
    ilValue out = ilNil;
    for (int i = slot_count(cls); i-- > 0;) {
      if (name == sym_query2) out = ilCons(s->slots[i], out);
      out = ilCons(words(cls)[1 + i], out);
    }
    return out;
  }
  int i = slot_index(cls, name);
  if (i < 0 || i >= s->count) ilErrorWithValue("slotValue", "no such slot", name);
  return s->slots[i];
}

ilValue ilSetSlotValue(ilValue obj, ilValue name, ilValue value) {
  if (!ilIsInstance(obj) || !is_symbol(name)) bad_slot_args("setSlotValue", obj, name);
  auto* s = reinterpret_cast<SlotsCell*>(obj);
  int i = slot_index(s->owner, name);
  if (i < 0 || i >= s->count) ilErrorWithValue("setSlotValue", "no such named slot", name);
  s->slots[i] = value;
  return value;
}

ilValue ilObjectDefinitions() { return definitions; }

namespace {
ilValue saved_name(ilValue cls) {
  if (!ilIsClass(cls)) return cls;
  ilValue name = ilClassName(cls);
  ilValue exported = ilGetProp(name, sym.cxtExport);
  return exported != ilNil ? exported : name;
}
ilValue loaded_class(ilValue v) {
  if (v == ilNil || ilIsClass(v)) return v;
  return iliFindClass(v);
}
}  // namespace

ilValue iliSavedClassName(ilValue cls) { return saved_name(cls); }

void iliObjectWordsToNames(ilValue obj, ilValue* w) {
  if (ilIsClass(obj)) {
    ilValue& super = w[slot_count(obj) + kSuper];
    super = saved_name(super);
  } else if (ilIsGeneric(obj)) {
    for (int i = 0; i < kCacheEntries; ++i) w[kCache + 2 * i] = saved_name(w[kCache + 2 * i]);
  }
}

void iliObjectClassesToNames(ilValue obj) {
  if (ilIsInstance(obj)) {
    auto* s = reinterpret_cast<SlotsCell*>(obj);
    s->owner = saved_name(s->owner);
  } else {
    iliObjectWordsToNames(obj, words(obj));
  }
}

void iliReplayObjectInstructions(ilValue list) {
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(l)) {
    ilValue instr = car_of(l);
    if (!ilIsListWord(instr) || ilLength(instr) != 4) continue;
    ilValue rest = cdr_of(instr);
    ilValue gname = car_of(rest), cname = car_of(cdr_of(rest)), method = car_of(cdr_of(cdr_of(rest)));
    if (!is_symbol(gname) || !ilIsGeneric(symbol_cell(gname)->function)) {
      ilWarn("loadContext", "could not restore method, undefined generic %s %s\n", is_symbol(gname) ? pname(gname) : "",
             is_symbol(cname) ? pname(cname) : "");
      continue;
    }
    ilValue args[3] = {gname, cname, method};
    bi_ensure_method(3, args);
  }
}

void iliObjectNamesToClasses(ilValue obj) {
  if (ilIsInstance(obj)) {
    auto* s = reinterpret_cast<SlotsCell*>(obj);
    s->owner = loaded_class(s->owner);
  } else if (ilIsClass(obj)) {
    ilValue super = loaded_class(class_field(obj, kSuper));
    class_field(obj, kSuper) = super;
    if (super != ilNil && !ilMemq(obj, class_field(super, kSubclasses)))
      class_field(super, kSubclasses) = ilAppendValue(class_field(super, kSubclasses), obj);
  } else if (ilIsGeneric(obj)) {
    for (int i = 0; i < kCacheEntries; ++i) cache_class(obj, i) = loaded_class(cache_class(obj, i));
  }
}

// ---- heap checks ----------------------------------------------------------------

bool iliCheckGeneric(ilValue g) {
  ilValue name = words(g)[0];
  if (!is_symbol(name)) {
    ilWarn("OO gf check", "gf %lx has a non-symbol name\n", static_cast<unsigned long>(g));
    return false;
  }
  const char* n = pname(name);
  bool ok = true;
  if (symbol_cell(name)->function != g) {
    ilWarn("OO gf check", "symbol %s and gf %lx not consistent", n, static_cast<unsigned long>(g));
    ok = false;
  }
  if (words(g)[kDefault] != ilNil && !ilIsCellOf(words(g)[kDefault], IL_FUNOBJ)) {
    ilWarn("OO gf check", "default method on gf %s is not a func obj", n);
    ok = false;
  }
  if (!ilIsAssocTable(words(g)[kTable])) {
    ilWarn("OO gf check", "method list on gf %s is not an assoc table", n);
    ok = false;
  }
  if (!ilIsList(words(g)[kEqlMethods])) {
    ilWarn("OO gf check", "eql methods on gf %s is not a list", n);
    ok = false;
  }
  for (int i = 0; i < kCacheEntries; ++i) {
    ilValue c = cache_class(g, i), w = cache_word(g, i);
    if (c == ilNil) continue;
    if (!ilIsClass(c)) {
      ilWarn("OO gf check", "cache entry %d on gf %s has non class object", i, n);
      ok = false;
    }
    if (ilIsAccessorWord(w)) {
      int slot = ilAccessorSlot(w);
      if (slot < 0 || slot > 4007) {
        ilWarn("OO gf check", "cache entry %d on gf %s has bad index %d", i, n, slot);
        ok = false;
      }
    } else if (!ilIsCellOf(w, IL_FUNOBJ)) {
      ilWarn("OO gf check", "cache entry %d on gf %s has non func method", i, n);
      ok = false;
    }
  }
  return ok;
}

bool iliCheckClass(ilValue cls) {
  ilValue name = words(cls)[0];
  if (!is_symbol(name)) {
    ilWarn("OO class check", "class %lx has a non-symbol name\n", static_cast<unsigned long>(cls));
    return false;
  }
  const char* n = pname(name);
  bool ok = true;
  auto warn = [&](const char* text) {
    ilWarn("OO class check", text, n);
    ok = false;
  };
  if (ilGetProp(name, sym_class) != cls) {
    ilWarn("OO class check", "symbol %s and class %lx not consistent", n, static_cast<unsigned long>(cls));
    ok = false;
  }
  ilValue ctor = class_field(cls, kConstructor);
  // makeInstance calls a constructor given by name as well.
  if (ctor != ilNil && !ilIsCellOf(ctor, IL_FUNOBJ) && !ilIsCellOf(ctor, IL_BINARY) && !is_symbol(ctor))
    warn("constructor on class %s not a func object");
  ilValue super = class_field(cls, kSuper);
  if (cls != class_t && !ilIsClass(super)) warn("super class on class %s not a class object");
  if (!ilIsList(class_field(cls, kSlotSpecs))) warn("slots spec on class %s not a list");
  ilValue subs = class_field(cls, kSubclasses);
  if (!ilIsList(subs)) {
    warn("subclasses on class %s not a list");
  } else {
    for (ilValue l = subs; ilIsListWord(l); l = cdr_of(l)) {
      ilValue sub = car_of(l);
      if (!ilIsClass(sub)) {
        warn("subclasses list on class %s contains a non class object");
      } else if (class_field(sub, kSuper) != cls) {
        ilWarn("OO class check", "class %lx not an immediate subclass of %s (%lx)",
               static_cast<unsigned long>(sub), n, static_cast<unsigned long>(cls));
        ok = false;
      }
    }
  }
  return ok;
}

bool iliCheckInstance(ilValue obj) {
  auto* s = reinterpret_cast<SlotsCell*>(obj);
  if (!ilIsClass(s->owner)) {
    ilWarn("OO stdObj check", "class field on instance %lx not a class", static_cast<unsigned long>(obj));
    return false;
  }
  for (int i = 0; i < s->count; ++i) {
    ilValue v = s->slots[i];
    if (v != ilNil && !ilIsImmediate(v) && !ilIsLegalCell(v)) {
      ilWarn("OO stdObj check", "slot #%d invalid cell", i);
      return false;
    }
  }
  return true;
}

namespace il {
void register_object_builtins() {
  sym_class = ilIntern("*class*");
  sym_query = ilIntern("?");
  sym_query2 = ilIntern("??");
  IL_PROTECT(definitions);
  ilAddFuncArray(kObjectRows);
  class_t = iliMakeClass(ilSymT(), ilNil);
  class_standard = iliMakeClass(ilIntern("standardObject"), class_t);
  class_defstruct = iliMakeClass(ilIntern("defstructObject"), class_t);
  ilValue system = iliMakeClass(ilIntern("systemObject"), class_t);
  ilValue primitive = iliMakeClass(ilIntern("primitiveObject"), system);
  class_special = iliMakeClass(ilIntern("specialObject"), system);
  for (const char* name : {"list", "port", "funobj", "array", "string", "symbol"})
    iliMakeClass(ilIntern(name), primitive);
  ilValue number = iliMakeClass(ilIntern("number"), primitive);
  iliMakeClass(ilIntern("fixnum"), number);
  iliMakeClass(ilIntern("flonum"), number);
  iliMakeClass(ilIntern("other"), class_special);
}
}  // namespace il

namespace il {
void register_object_library_builtins() {
  register_object_builtins();
  register_assoc_builtins();
  register_system_builtins();
  register_file_builtins();
}
}  // namespace il
