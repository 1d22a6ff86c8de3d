// Definition checks, function protection and the heap check.
#include "lang/lib/protect.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/listing.h"
#include "lang/core/native_call.h"
#include "lang/core/reader.h"
#include "lang/lib/arith.h"
#include "lang/lib/context.h"
#include "lang/lib/loadpos.h"
#include "lang/lib/objects.h"
#include "lang/lib/ports.h"
#include "lang/lib/profiler.h"
#include "lang/lib/system.h"
#include "lang/lib/tcov.h"
#include "runtime/kw.h"
#include "runtime/kw_hash.h"

using namespace il;

namespace {

bool protect_new = false;
bool enforce_protect = false;
bool skim_mode = false;
ilValue saved_map = ilNil;

SymbolCell* S(ilValue v) { return symbol_cell(v); }
bool is_funobj(ilValue v) { return ilIsCellOf(v, IL_FUNOBJ); }
bool is_builtin(ilValue v) { return ilIsCellOf(v, IL_BINARY); }
int fun_kind(ilValue v) { return reinterpret_cast<FunObjCell*>(v)->kind_shape & kFunKindMask; }

bool has_function_or_autoload(ilValue s) {
  return S(s)->function != ilNil || ilGetProp(s, ilIntern("autoload")) != ilNil;
}

void require_defined(const char* fname, ilValue s) {
  if (!has_function_or_autoload(s)) ilErrorWithValue(fname, "function not defined or autoloadable", s);
}

// Definition warnings show at once, before what the definition prints next.
template <typename... A>
void warn_now(const char* fname, const char* format, A... args) {
  ilWarn(fname, format, args...);
  kwFlushWarning();
}

}  // namespace

void iliSetProtectNew(bool on) { protect_new = on; }
bool iliGetProtectNew() { return protect_new; }
void iliSetEnforceProtect(bool on) { enforce_protect = on; }
bool iliGetEnforceProtect() { return enforce_protect; }

long ilListLengthChecked(ilValue list) {
  long n = 0;
  ilValue slow = list, fast = list;
  for (;;) {
    if (fast == ilNil) return n;
    if (!ilIsListWord(fast)) return -1;
    fast = cdr_of(fast);
    ++n;
    if (fast == ilNil) return n;
    if (!ilIsListWord(fast)) return -1;
    fast = cdr_of(fast);
    ++n;
    slow = cdr_of(slow);
    if (fast == slow) return -2;
  }
}

void iliFunArgListText(ilValue fn, char* buf, size_t size) {
  if (size == 0) return;
  ilValue args = is_funobj(fn) ? iliVcodeParams(fn) : ilNil;
  std::string text = ilPrintToString(args);
  size_t limit = size < 8188 ? size : 8188;
  std::strncpy(buf, text.c_str(), limit - 1);
  buf[limit - 1] = 0;
}

ilValue iliSetFnWriteProtect(ilValue s) {
  SymbolCell* c = S(s);
  if (c->fn_flags & ilFnWriteProtected) return ilNil;
  c->fn_flags |= ilFnWriteProtected;
  if (is_funobj(c->function)) {
    ilValue copy = ilCopyToStatic(c->function);
    if (copy == ilNil) {
      warn_now("setFnWriteProtect", "Could not copy function %s to static space\n", pname(s));
      warn_now("setFnWriteProtect", "Function body could be cyclic \n");
    } else {
      c->function = copy;
    }
  }
  return ilSymT();
}

namespace {
// A function defined while a context is built is listed in its table of
// contents, and its load position, file, arguments, kind and documentation
// in its auxiliary file.
void trap_definition(ilValue s, ilValue fn, ilValue doc) {
  iliTrapPrefix(pname(s));
  iliTrapWrite(0, (std::string(pname(s)) + "\n").c_str());
  long line = 0, byte = 0;
  iliCurrentLoadPosition(&line, &byte);
  ilValue port = ilPortVariable("piport");
  const char* file = ilIsCellOf(port, IL_PORT) && ilPortOf(port)->name ? ilPortOf(port)->name : "";
  static char args[8188];
  iliFunArgListText(fn, args, sizeof args);
  std::string text = std::string(pname(s)) + " " + std::to_string(line) + " " + std::to_string(byte) + " \"" +
                     file + "\" " + args;
  int kind = is_funobj(fn) ? reinterpret_cast<FunObjCell*>(fn)->kind_shape & 7 : -1;
  if (kind == 3) text += " U";
  if (kind == 6) text += " M";
  if (kind == 7) text += " N";
  if (is_string(doc)) text += " " + ilPrintToString(doc);
  iliTrapWrite(1, (text + "\n").c_str());
}
}  // namespace

ilValue iliCheckedDefine(ilValue s, ilValue value, ilValue form, int kind) {
  SymbolCell* c = S(s);
  const char* who = kind == 1 ? "define" : "def";
  if (kind == 1) {
    if (c->fn_flags & ilFnWriteProtected) {
      if (is_builtin(c->function)) ilErrorWithValue(who, "can't redefine an internal function", s);
      if (enforce_protect) ilErrorWithValue(who, "can't redefine a write protected var", s);
    }
    if (c->fn_flags & ilFnSchemeVariable) {
      ilPrintOut("variable %s redefined\n", pname(s));
    } else if (c->function != ilNil) {
      warn_now("define", "redefining DREVO function %s to be Scheme variable", pname(s));
    }
    c->fn_flags |= ilFnSchemeVariable;
    if (!is_funobj(value)) {
      c->function = value;
      return s;
    }
  } else {
    if (!is_funobj(value)) ilErrorWithValue(who, "not a function object", value);
    if (c->fn_flags & ilFnSchemeVariable) {
      warn_now("def", "redefining Scheme variable %s to be DREVO function", pname(s));
      c->fn_flags &= ~ilFnSchemeVariable;
    }
  }
  ilValue old = c->function;
  if (old != ilNil && !(kind == 1 && !is_funobj(old) && !is_builtin(old))) {
    if (c->fn_flags & ilFnWriteProtected) {
      if (is_builtin(old)) ilErrorWithValue(who, "given function is internal and cannot be redefined", s);
      if (enforce_protect) ilErrorWithValue(who, "function is write protected and cannot be redefined", s);
    }
    if (is_builtin(old) || is_funobj(old)) {
      ilValue was = iliDiscipline(old, false), now = iliDiscipline(value, false);
      if (was != now)
        warn_now("def", "redefining function %s from a %s to be a %s", pname(s), pname(was), pname(now));
      else if (was == ilIntern("macro"))
        warn_now("def", "macro %s redefined", pname(s));
      else if (kind == 0)
        ilPrintOut("function %s redefined\n", pname(s));
    }
  } else if (old == ilNil && (c->fn_flags & ilFnKindDeclared)) {
    ilValue now = iliDiscipline(value, false);
    ilValue declared = ilNil;
    if ((c->fn_flags & ilFnDeclaredLambda) && now != ilIntern("lambda")) declared = ilIntern("lambda");
    if ((c->fn_flags & ilFnDeclaredNLambda) && now != ilIntern("nlambda")) declared = ilIntern("nlambda");
    if (declared)
      warn_now("def", "function %s is declared as %s but defined as %s", ilPrintToString(s).c_str(),
             pname(declared), pname(now));
  }
  c->function = value;
  iliSetDebugName(value, s);
  // A definition read from an enciphered program file stays unreadable.
  ilValue input = symbol_cell(ilIntern("piport"))->value;
  if (ilIsCellOf(input, IL_PORT) && ilPortOf(input)->direction == IL_PORT_IN_ENCIPHERED)
    ilSetFnReadProtected(s);
  else
    c->fn_flags &= ~ilFnReadProtected;
  if (ilIsFunction(value)) iliNoteDefinition(s);
  // Classes (kind 5) are the object system's, not covered code.
  if (ilIsCellOf(value, IL_FUNOBJ) && (reinterpret_cast<FunObjCell*>(value)->kind_shape & 7) != 5) {
    if (ilStatus("tCovMode") != ilNil) iliTCovNoteFunction(value);
    if (iliTrapFilesOpen()) trap_definition(s, value, form);
  }
  if (protect_new && enforce_protect) iliSetFnWriteProtect(s);
  return s;
}

namespace {

// What a step of the heap check finds is a warning under the step's name,
// and the check goes on.
bool check_failed = false;
void report(const char* step, const char* format, unsigned long a, long b = 0, long c = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b, c);
  warn_now(step, "%s", text);
}

// A fault the check fails on: reported as any other, and ilCheck answers nil.
void fail(const char* step, const char* format, unsigned long a, long b = 0, long c = 0) {
  report(step, format, a, b, c);
  check_failed = true;
}
// The same for a fault named by a symbol's name, which may be longer than a
// report's text.
void fail(const char* step, const char* format, const char* name) {
  warn_now(step, format, name);
  check_failed = true;
}

void check_symbol(SymbolCell* c) {
  ilValue v = reinterpret_cast<ilValue>(c);
  if (!c->pname) {
    fail("check symbol", "symbol(%lx) has NULL name", static_cast<unsigned long>(v));
    return;
  }
  if (ilFindSymbol(c->pname) != v) fail("check symbol", "symbol(%s) fails name lookup", c->pname);
  if (!ilIsList(c->plist)) fail("check symbol", "symbol(%s) has bogus plist", c->pname);
  // An odd function slot is worth a warning but fails nothing.
  ilValue fn = c->function;
  if (fn == ilNil || (c->fn_flags & ilFnSchemeVariable)) return;
  if (!ilIsImmediate(fn) && ilIsCellAddress(fn & ~uintptr_t(3)) &&
      (*reinterpret_cast<const uint8_t*>(fn & ~uintptr_t(3)) & ~kMarkBit) == IL_FREE)
    warn_now("check symbol", "symbol(%s) has garbage in function slot", c->pname);
  else if (ilIsListWord(fn))
    warn_now("check symbol", "symbol(%s) has list in function slot", c->pname);
  else if (!is_funobj(fn) && !is_builtin(fn))
    warn_now("check symbol", "symbol(%s) has bad object in function slot", c->pname);
}

// A user type's page: every live object must be of the page's type, and the
// type's own check looks into each object and prints what it finds; its
// answer does not fail the heap check.
void check_user_page(PageHeader* h) {
  long n = kCellSpace / h->cell_size;
  char* first = reinterpret_cast<char*>(h) + kPageHeader;
  ilMethodTable* methods = heap.users[h->type].methods;
  auto check = methods ? reinterpret_cast<bool (*)(ilValue)>(methods->slot[IL_M_CHECK]) : nullptr;
  for (long i = 0; i < n; ++i) {
    ilValue cell = reinterpret_cast<ilValue>(first + i * h->cell_size);
    const auto* u = reinterpret_cast<const UserCell*>(cell);
    if ((u->type & ~kMarkBit) == IL_FREE) continue;
    if (u->id != h->type) {
      fail("check block", "cell %lx, user type %ld in block of type %ld", static_cast<unsigned long>(cell),
           long(u->id), long(h->type));
      continue;
    }
    if (check) check(cell);
  }
}

// A word a cell may hold: an immediate integer, nil, a live cell of a heap
// page, or a symbol or built-in function of the built-in rows, which lie
// outside the pages: a type byte alone does not make one, its name must.
bool valid_word(ilValue v) {
  if (v == ilNil || ilIsImmediate(v) || ilIsLegalCell(v)) return true;
  if (ilIsListWord(v)) return false;
  if (is_builtin(v)) v = binary_cell(v)->owner;
  return is_symbol(v) && pname(v) && ilFindSymbol(pname(v)) == v;
}

unsigned long hex(ilValue v) { return static_cast<unsigned long>(v); }

void check_closure(ilValue c) {
  auto* f = reinterpret_cast<FunObjCell*>(c);
  ilValue env = reinterpret_cast<ilValue>(f->entry), code = reinterpret_cast<ilValue>(f->code);
  if (!ilIsCellOf(env, IL_ENVOBJ) || !valid_word(env))
    fail("check func", "closure (%lx) has bad env object (%lx)", hex(c), long(env));
  if (!is_funobj(code) || !valid_word(code)) {
    fail("check func", "closure (%lx) has bad code object (%lx)", hex(c), long(code));
  } else if (fun_kind(code) != 2 && fun_kind(code) != 3) {
    fail("check func", "closure (%lx) has non-slambda code object (%lx)", hex(c), long(code));
  }
}

void check_funobj(ilValue c) {
  auto* f = reinterpret_cast<FunObjCell*>(c);
  int kind = fun_kind(c);
  if (kind == kClosureKind) return check_closure(c);
  if (kind == 4) {
    if (!iliCheckGeneric(c)) check_failed = true;
    return;
  }
  if (kind == 5) {
    if (!iliCheckClass(c)) check_failed = true;
    return;
  }
  // Native code keeps no words of the heap in its vector.
  if (!f->code || (f->flags & 0x40)) return;
  bool is_static = on_static_page(uintptr_t(c));
  for (int i = 1; i < f->length; ++i) {
    ilValue w = f->code[i];
    if (!valid_word(w)) {
      fail("check func", "funobj (%lx) has a bad data object (%ld)", hex(c), i);
    } else if (is_static && !ilIsImmediate(w) && on_dynamic_page(w & ~uintptr_t(3))) {
      fail("check func", "funobj (%lx) dynamic cell in static func (%ld)", hex(c), i);
    }
  }
}

void check_env(ilValue e) {
  auto* s = reinterpret_cast<SlotsCell*>(e);
  // Without a parent an environment has no frame, or is the Scheme top
  // level's, whose one slot is its (absent) outer environment.
  if (s->owner == ilNil) {
    if (s->count > 0 && e != ilSchemeTopLevelEnv())
      fail("ilCheck", "corrupted/cloned top-level env obj (%lx)", hex(e));
    return;
  }
  if (!is_funobj(s->owner) || !valid_word(s->owner)) {
    fail("ilCheck", "env (%lx) has bad parent function (%lx)", hex(e), long(s->owner));
    return;
  }
  int wanted = fun_slot_count(reinterpret_cast<FunObjCell*>(s->owner)) + 1;
  if (s->count != wanted)
    fail("ilCheck", "env (%lx) frame size (%ld) differs from parent's (%ld)", hex(e), long(s->count), wanted);
  if (s->count == 0) return;
  if (s->slots[0] != ilNil && !(ilIsCellOf(s->slots[0], IL_ENVOBJ) && valid_word(s->slots[0])))
    fail("ilCheck", "env (%lx) has bad outer env (%lx)", hex(e), long(s->slots[0]));
  for (int i = 1; i < s->count; ++i)
    if (!valid_word(s->slots[i])) fail("ilCheck", "env (%lx) #%ld has bad object", hex(e), i);
}

void check_array(ilValue a) {
  auto* arr = array_cell(a);
  if (!arr->elements) return;
  // A bad element is reported but does not fail the check.
  for (int32_t i = 0; i <= arr->last; ++i)
    if (arr->elements[i] != ilNil && !valid_word(arr->elements[i]))
      report("check array", "array (%lx) has a bad data object at index %ld", hex(a), long(i));
}

void check_page(PageHeader* h) {
  uintptr_t at = reinterpret_cast<uintptr_t>(h);
  if (at % kPageSize) {
    fail("check block", "unaligned IL block %lx", static_cast<unsigned long>(at));
    return;
  }
  if (h->cell_size == 0) return;
  if (h->type >= kFirstUserType && h->type <= kLastUserType) {
    check_user_page(h);
    return;
  }
  if (h->type >= 16 || h->type == IL_OTHER) return;
  long n = kCellSpace / h->cell_size;
  char* first = reinterpret_cast<char*>(h) + kPageHeader;
  for (long i = 0; i < n; ++i) {
    ilValue cell = reinterpret_cast<ilValue>(first + i * h->cell_size);
    int type = *reinterpret_cast<const uint8_t*>(cell) & ~kMarkBit;
    if (type == IL_FREE) continue;
    if (type != h->type) {
      fail("check block", "cell %lx, type %ld in block of type %ld", static_cast<unsigned long>(cell), type,
           long(h->type));
      continue;
    }
    if (type == IL_SYMBOL) check_symbol(symbol_cell(cell));
    if (type == IL_FUNOBJ) check_funobj(cell);
    if (type == IL_ENVOBJ) check_env(cell);
    if (type == IL_STDOBJ && !iliCheckInstance(cell)) check_failed = true;
    // The object system's own checks hold their warning until this flush.
    if (type == IL_FUNOBJ || type == IL_STDOBJ) kwFlushWarning();
    if (type == IL_ARRAY) check_array(cell);
    if (type == IL_STRING && !string_cell(cell)->chars)
      fail("check string", "string(%lx) has NULL value", static_cast<unsigned long>(cell));
  }
}

// The texts of one kind of free list: the built-in cell types' and the user
// types' each name their faults in their own words.
struct free_list_texts {
  const char* out_of_range;
  const char* not_free;
  const char* wrong_type;
};
constexpr free_list_texts kCellFreeList = {"free list out of range %lx (%lx)", "good cell? %lx is on free list",
                                           "wrong type in free list %ld %ld"};
constexpr free_list_texts kUserFreeList = {"UT free list out of range %lx (%lx)", "good UT cell? %lx is on free list",
                                           "wrong UT type in free list %ld %ld"};

// Every cell on a type's free list must be free and lie on a dynamic page of
// that type, and the list must hold as many cells as the type counts free; a
// cell off the heap ends the walk, since its link cannot be trusted.  A list
// that runs back into itself would keep the walk going for ever: no list of
// distinct cells is longer than the dynamic pages have room for, so a longer
// walk stops there and the count names the fault.
void check_free_list(const TypeRecord& r, int type, const free_list_texts& texts) {
  const long room = heap.dynamic_page_bytes / long(sizeof(FreeCell));
  long walked = 0;
  for (FreeCell* f = r.free_list; f && walked <= room; f = f->next) {
    uintptr_t at = reinterpret_cast<uintptr_t>(f);
    if (!on_dynamic_page(at)) {
      fail("check free list", texts.out_of_range, static_cast<unsigned long>(at), long(type));
      break;
    }
    if ((f->type & ~kMarkBit) != IL_FREE) fail("check free list", texts.not_free, static_cast<unsigned long>(at));
    if (page_of(at)->type != type)
      fail("check free list", texts.wrong_type, static_cast<unsigned long>(type), long(page_of(at)->type));
    ++walked;
  }
  if (walked != r.free_count)
    fail("check free list", "IL free count %ld is wrong -- %ld:%ld", static_cast<unsigned long>(r.free_count),
         long(type), walked);
}

void check_free_lists() {
  for (int type = 0; type < 16; ++type)
    if (heap.types[type].cell_size != 0) check_free_list(heap.types[type], type, kCellFreeList);
  for (int id = kFirstUserType; id < heap.next_user_id; ++id)
    if (heap.users[id].cell_size != 0) check_free_list(heap.users[id], id, kUserFreeList);
}

// The stacks' tops lie within them, and every call frame of a function
// object executes inside that function's code.
bool check_stacks() {
  const iliEvalState& es = iliES;
  bool ok = true;
  if (es.ks_top < es.ks_base || es.ks_top >= es.ks_base + iliKsFrames) {
    kwWarn("KS top is out of bounds\n");
    return false;
  }
  if (es.vs_top < es.vs_base || es.vs_top >= es.vs_base + iliVsWords) {
    kwWarn("VS top is out of bounds\n");
    ok = false;
  }
  if (es.ls_top < es.ls_base || es.ls_top >= es.ls_base + iliLsEntries) {
    kwWarn("LS top is out of bounds\n");
    ok = false;
  }
  for (const iliFrame* f = es.ks_base; f <= es.ks_top; ++f) {
    if (!iliIsCallFrame(f->type)) continue;
    ilValue fn = ilValue(f->b);
    if (fn == ilNil) continue;
    if (!is_funobj(fn)) {
      kwWarn("Call frame fp points to non-function object - %s\n", ilPrintToString(fn).c_str());
      ok = false;
      continue;
    }
    auto* code = reinterpret_cast<FunObjCell*>(iliFunCodeObject(fn));
    const auto* pc = reinterpret_cast<const ilValue*>(f->a);
    // Code evaluated in an environment runs where it was compiled, on the
    // value stack; native code has no code vector.
    if ((code->flags & 0x40) || (pc >= es.vs_base && pc < es.vs_base + iliVsWords)) continue;
    if (!code->code || pc < code->entry || pc > code->code + code->length - 1) {
      kwWarn("Call frame pp is out of bounds - 0x%lx\n", static_cast<unsigned long>(f->a));
      ok = false;
    }
  }
  return ok;
}

}  // namespace

bool ilCheck() {
  check_failed = !kwCheckMemory();
  iliGarbageCollect();
  if (!ilCheckSymbolTable()) return false;
  for (PageHeader* h = heap.dynamic_pages; h; h = h->next) {
    if (h->type == IL_SYMBOL || h->type == IL_BINARY)
      report("check block", "block %lx is dynamic binaries or symbols", static_cast<unsigned long>(
             reinterpret_cast<uintptr_t>(h)));
    check_page(h);
  }
  for (PageHeader* h = heap.static_pages; h; h = h->next) check_page(h);
  if (!ilCheckProtectTable()) check_failed = true;
  // Symbol pages are static pages on a list of their own, so no static page
  // links to them.
  for (PageHeader* h = symbol_page_list(); h; h = h->next) {
    if (h->type != IL_SYMBOL) {
      fail("check symb block", "Found block not of symbol type in symbolBlockList %ld", h->type);
      continue;
    }
    check_page(h);
  }
  if (!iliProfCheckTree()) check_failed = true;
  check_free_lists();
  if (!check_stacks()) {
    kwFlushWarning();
    check_failed = true;
  }
  return !check_failed;
}

namespace {

ilValue symbol_arg(const char* fname, ilValue v) {
  if (!is_symbol(v)) ilErrorWithValue(fname, "argument not a symbol", v);
  return v;
}

ilValue bi_set_protect(int, ilValue* a) {
  require_defined("setFnWriteProtect", a[0]);
  return iliSetFnWriteProtect(a[0]);
}

ilValue bi_get_write(int, ilValue* a) {
  require_defined("getFnWriteProtect", a[0]);
  return t_or_nil(S(a[0])->fn_flags & ilFnWriteProtected);
}

ilValue bi_get_read(int, ilValue* a) {
  require_defined("getFnReadProtect", a[0]);
  return t_or_nil(S(a[0])->fn_flags & ilFnReadProtected);
}

ilValue bi_clear_protect(int, ilValue* a) {
  ilValue s = symbol_arg("clearFnWriteProtect", a[0]);
  if ((S(s)->fn_flags & ilFnWriteProtected) && is_builtin(S(s)->function))
    ilErrorWithValue("clearFnWriteProtect", "given function is internal and can not be redefined", s);
  require_defined("clearFnWriteProtect", s);
  S(s)->fn_flags &= ~ilFnWriteProtected;
  return ilSymT();
}

ilValue bi_check(int, ilValue*) { return t_or_nil(ilCheck()); }

ilValue bi_skim(int, ilValue* a) {
  ilValue map = ilIntern("map");
  if (a[0] != ilNil && !skim_mode) {
    saved_map = S(map)->function;
    S(map)->function = S(ilIntern("mapcar"))->function;
    skim_mode = true;
  } else if (a[0] == ilNil && skim_mode) {
    S(map)->function = saved_map;
    saved_map = ilNil;
    skim_mode = false;
  }
  iliReaderSwitches().improper_lists = skim_mode;
  return ilSymT();
}

ilValue bi_funobjp(int, ilValue* a) { return t_or_nil(is_funobj(a[0])); }
ilValue bi_stdobjp(int, ilValue* a) { return t_or_nil(ilIsCellOf(a[0], IL_STDOBJ)); }
ilValue bi_closurep(int, ilValue* a) { return t_or_nil(is_funobj(a[0]) && fun_kind(a[0]) == kClosureKind); }

#define VEC(name, lo, hi, templ, fn) \
  { name, 1, nullptr, IL_LAMBDA_VEC, lo, hi, templ, (void*)fn, 0 }

const ilBuiltinRow kRows[] = {
    VEC("setFnWriteProtect", 1, 1, "s", bi_set_protect),
    VEC("getFnWriteProtect", 1, 1, "s", bi_get_write),
    VEC("getFnReadProtect", 1, 1, "s", bi_get_read),
    VEC("clearFnWriteProtect", 1, 1, nullptr, bi_clear_protect),
    VEC("ilCheck", 0, 0, nullptr, bi_check),
    VEC("_ilSkimMode", 1, 1, nullptr, bi_skim),
    VEC("_iliFunObjectp", 1, 1, nullptr, bi_funobjp),
    VEC("_iliStdObjectp", 1, 1, nullptr, bi_stdobjp),
    VEC("_iliClosurep", 1, 1, nullptr, bi_closurep),
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_protect_builtins() {
  ilAddFuncArray(kRows);
  ilAddProtect(&saved_map, __FILE__, __LINE__);
}
