// The symbol table: one hash table of chains through the symbols' hash
// links, lookup with move-to-front, interning, the oblist, function
// definitions, generated symbols and the table's checks and statistics.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/core/listing.h"
#include "lang/lib/context.h"
#include "lang/lib/protect.h"
#include "runtime/kw.h"

namespace il {
namespace {

constexpr int kBuckets = 4499;
SymbolCell* buckets[kBuckets];
long name_bytes = 0;
long gensym_counter = 0;

// Lower-case words joined by underscores, 51 characters with the ends.
constexpr const char* kOwnerText = "_kestrove_core_library_owner_may_redefine_builtins_";
static_assert(std::char_traits<char>::length(kOwnerText) == 51);

unsigned bucket_of(const char* name) {
  uint32_t h = 0;
  for (const char* p = name; *p; ++p) h = (h * 3) ^ uint32_t(int32_t(static_cast<signed char>(*p)));
  return h % kBuckets;
}

ilValue static_cons(ilValue car, ilValue cdr) {
  auto* c = static_cast<ConsCell*>(get_static_cell(IL_LIST));
  c->car = car;
  c->cdr = cdr;
  return reinterpret_cast<ilValue>(c) + 2;
}

ilValue new_symbol(const char* name, unsigned b) {
  auto* s = static_cast<SymbolCell*>(get_static_cell(IL_SYMBOL));
  s->pname = perm_string(name);
  s->value = sym.unbound;
  s->hash_link = buckets[b];
  name_bytes += long(std::strlen(name)) + 1;
  ilValue v = reinterpret_cast<ilValue>(s);
  if (!sym.oblist) {
    sym.oblist = v;
    s->value = ilNil;
  }
  if (!sym.unbound && std::strcmp(name, "unbound") == 0) {
    sym.unbound = v;
    s->value = v;
  }
  ilValue cell = static_cons(v, symbol_cell(sym.oblist)->value);
  symbol_cell(sym.oblist)->value = cell;
  buckets[b] = s;
  return v;
}

}  // namespace

void init_symbol_table() {
  for (auto& b : buckets) b = nullptr;
  name_bytes = 0;
  gensym_counter = 0;
}

ilValue make_symbol_static(const char* name) { return ilIntern(name); }

}  // namespace il

using namespace il;

ilValue ilLookup(const char* name, bool create) {
  if (!name) ilError("lookup", "Null is an illegal name for symbols");
  unsigned b = bucket_of(name);
  SymbolCell* prev = nullptr;
  for (SymbolCell* s = buckets[b]; s; prev = s, s = s->hash_link) {
    if (std::strcmp(s->pname, name) != 0) continue;
    if (prev) {
      prev->hash_link = s->hash_link;
      s->hash_link = buckets[b];
      buckets[b] = s;
    }
    return reinterpret_cast<ilValue>(s);
  }
  if (!create) return 0;
  if (std::strlen(name) > 255)
    ilErrorWithValue("lookup", "Given symbol name is longer than 255 characters", ilMakeString(name));
  if (!sym.oblist && std::strcmp(name, "oblist") != 0) {
    ilFatal("lookup", "oblist must be the first symbol in symbol table");
  }
  return new_symbol(name, b);
}

ilValue ilInternLoaded(const char* name, ilValue* answer) {
  if (ilValue s = ilLookup(name, false)) {
    *answer = s;
    return 0;
  }
  return new_symbol(name, bucket_of(name));
}

ilValue ilIntern(const char* name) { return name ? ilLookup(name, true) : 0; }
ilValue ilFindSymbol(const char* name) { return name ? ilLookup(name, false) : 0; }

ilValue ilAddSymbol(const char* name, ilValue value, ilValue function) {
  ilValue s = ilIntern(name);
  SymbolCell* c = symbol_cell(s);
  if (c->function && function) {
    ilWarn("addsym", "Symbol %s already defined!", name);
    return s;
  }
  c->function = function;
  c->value = value;
  return s;
}

ilValue ilAddSymbolUnbound(const char* name) { return ilAddSymbol(name, sym.unbound, ilNil); }

ilValue ilAliasSymbol(const char* new_name, const char* existing) {
  ilValue n = ilIntern(new_name);
  ilValue e = ilIntern(existing);
  symbol_cell(n)->function = symbol_cell(e)->function;
  symbol_cell(n)->value = symbol_cell(e)->value;
  symbol_cell(n)->fn_flags = symbol_cell(e)->fn_flags;
  return n;
}

void ilInitSymbol(const char* name, ilValue value, ilValue function) {
  ilValue s = ilFindSymbol(name);
  if (!s) ilError("initsym", "Symbol was not defined!");
  symbol_cell(s)->value = value;
  symbol_cell(s)->function = function;
}

ilValue ilGensym(const char* prefix) {
  if (std::strlen(prefix) > 246) ilError("gensym", "Prefix string is too long");
  for (;;) {
    std::string name = prefix + std::to_string(gensym_counter++);
    if (!ilFindSymbol(name.c_str())) return ilIntern(name.c_str());
  }
}

int ilSymbolCount() { return int(ilLength(symbol_cell(sym.oblist)->value)); }

bool ilCheckSymbolTable() {
  bool ok = true;
  long count = 0;
  for (int b = 0; b < kBuckets; ++b) {
    for (SymbolCell* s = buckets[b]; s; s = s->hash_link) {
      if ((s->type & ~kMarkBit) != IL_SYMBOL) {
        kwWarn("cell %lx of type %d is in symbol table\n", (unsigned long)s, s->type);
        ok = false;
        break;
      }
      if (int(bucket_of(s->pname)) != b) {
        kwWarn("symbol %lx(%s) is incorrectly hashed to %d\n", (unsigned long)s, s->pname, b);
        ok = false;
      }
      ++count;
    }
  }
  if (!sym.oblist) {
    kwWarn("oblist is nil\n");
    return false;
  }
  long listed = ilLength(symbol_cell(sym.oblist)->value);
  if (count != listed) {
    kwWarn("sym table(%ld) != oblist(%ld)\n", count, listed);
    ok = false;
  }
  return ok;
}

void ilSymbolTableStats(bool print) {
  long occupied = 0, found = 0;
  if (print) ilPrintOut("*** Printing out symbol table for debugging ***\n");
  for (int b = 0; b < kBuckets; ++b) {
    if (buckets[b]) ++occupied;
    for (SymbolCell* s = buckets[b]; s; s = s->hash_link) {
      ++found;
      if (print) ilPrintOut("%s\n", s->pname);
    }
  }
  ilPrintOut("----- Summary of Symbol Table Statistics -----\n");
  ilPrintOut("Total Number of Symbols = %ld\n", ilLength(symbol_cell(sym.oblist)->value));
  ilPrintOut("Hash Buckets Occupied = %ld out of %d\n", occupied, kBuckets);
  ilPrintOut("Average chain length = %f\n", occupied ? double(found) / double(occupied) : 0.0);
}

const char* ilFunctionName(ilValue v) {
  if (ilIsCellOf(v, IL_BINARY)) {
    ilValue o = binary_cell(v)->owner;
    return is_symbol(o) ? pname(o) : pname(sym.unknown);
  }
  if (is_symbol(v)) return pname(v);
  if (ilIsCellOf(v, IL_FUNOBJ)) return pname(iliGetDebugName(v));
  return pname(sym.unknown);
}

const char* ilCurrentFunctionName() {
  ilValue f = iliCurrentFunction();
  return f ? ilFunctionName(f) : pname(sym.unknown);
}

const char* ilOwnerText() { return kOwnerText; }

bool ilOwnerCodeActive() {
  ilValue s = ilFindSymbol("_reentrant_p1");
  if (!s) return false;
  ilValue v = symbol_cell(s)->value;
  return is_string(v) && std::strcmp(string_cell(v)->chars, kOwnerText) == 0;
}

ilValue iliDiscipline(ilValue fn, bool upper) {
  if (fn == ilNil) ilError("getFunType", "argument #1 should be a function");
  const char* name;
  if (ilIsCellOf(fn, IL_BINARY)) {
    switch (binary_cell(fn)->class_byte & 7) {
      case 0: name = "primop"; break;
      case 2: name = "nlambda"; break;
      case 4: name = "macro"; break;
      case 7: name = "syntax"; break;
      default: name = "lambda"; break;
    }
  } else if (ilIsCellOf(fn, IL_FUNOBJ)) {
    int kind = reinterpret_cast<FunObjCell*>(fn)->kind_shape & 7;
    name = kind == 6 ? "macro" : kind == 7 ? "nlambda" : "lambda";
  } else {
    ilErrorWithValue("getFunType", "argument must be a function definition", fn);
  }
  if (!upper) return ilIntern(name);
  std::string u = name;
  for (auto& ch : u) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return ilIntern(u.c_str());
}

ilValue ilPutd(ilValue s, ilValue f) {
  if (!is_symbol(s)) ilErrorWithValue("putd", "argument #1 should be a symbol", s);
  SymbolCell* c = symbol_cell(s);
  if (!ilOwnerCodeActive() && (c->fn_flags & 1)) {
    if (ilIsCellOf(c->function, IL_BINARY))
      ilErrorWithValue("putd", "given function is internal and can not be redefined", s);
    if (iliGetEnforceProtect())
      ilErrorWithValue("putd", "function is write protected and cannot be redefined", s);
  }
  if (f == ilNil) {
    c->fn_flags &= ~2;
  } else if (ilIsListWord(f)) {
    ilValue head = car_of(f);
    if (head == sym.lambda || head == sym.nlambda || head == sym.macro)
      f = ilEval(f);  // a lambda expression is made into its function
  } else if (!ilIsFunction(f)) {
    ilErrorWithValue("putd", "not a function", f);
  }
  if (iliTrapFilesOpen()) {
    iliTrapPrefix(pname(s));
    iliTrapWrite(0, (std::string(pname(s)) + " \n").c_str());
    iliTrapWrite(1, (std::string(pname(s)) + " p\n").c_str());
  }
  c->function = f;
  return f;
}

namespace il {
namespace {

ilValue bi_intern(int, ilValue* a) {
  ilValue existing = ilFindSymbol(pname(a[0]));
  if (existing && existing != a[0]) {
    kwWarn("(intern): *%s* different atom already in symbol table\n", pname(a[0]));
    return ilNil;
  }
  return existing ? existing : ilIntern(pname(a[0]));
}

ilValue bi_concat(int n, ilValue* a) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    ilValue v = a[i];
    std::string part;
    if (ilIsFixnum(v))
      part = std::to_string(ilGetInt(v));
    else if (is_symbol(v) || is_string(v))
      part = ilGetString(v);
    else
      ilErrorWithValue("concat", "illegal argument type", v);
    out += part;
    if (out.size() > 255) {
      out.resize(255);
      kwWarn("(concat): result symbol too long, truncated to %d chars.\n", 255);
      kwFlushWarning();
      break;
    }
  }
  return ilIntern(out.c_str());
}

ilValue bi_get_pname(int, ilValue* a) {
  if (!is_symbol(a[0])) ilErrorWithValue("get_pname", "arg must be symbol", a[0]);
  return ilMakeString(pname(a[0]));
}

ilValue bi_symeval(int n, ilValue* a) {
  // An environment argument needs the evaluator's environments.
  (void)n;
  return symbol_cell(a[0])->value;
}

ilValue bi_getd(int, ilValue* a) { return symbol_cell(a[0])->function; }
ilValue bi_putd(int, ilValue* a) { return ilPutd(a[0], a[1]); }
ilValue bi_getdisc(int, ilValue* a) { return iliDiscipline(a[0], false); }
ilValue bi_get_fun_type(int, ilValue* a) {
  ilValue v = a[0];
  if (is_symbol(v)) v = symbol_cell(v)->function;
  return iliDiscipline(v, false);
}
ilValue bi_gensym(int n, ilValue* a) { return ilGensym(n > 0 ? ilGetString(a[0]) : "G"); }
ilValue bi_char_to_int(int, ilValue* a) {
  return ilMakeInt(static_cast<unsigned char>(pname(a[0])[0]));
}
ilValue bi_int_to_char(int, ilValue* a) {
  int64_t c = ilGetInt(a[0]);
  if (c < 0 || c > 255) kwErrorExit("arg is not within ASCII code range - %lld", (long long)c);
  return ilMakeChar(int(c));
}
ilValue bi_symbol_named(int, ilValue* a) { return ilFindSymbol(ilGetString(a[0])); }
ilValue bi_is_public(int, ilValue* a) { return t_or_nil(symbol_cell(a[0])->fn_flags & 4); }
ilValue bi_set_public(int, ilValue* a) {
  symbol_cell(a[0])->fn_flags |= 4;
  return ilNil;
}
ilValue bi_clear_public(int, ilValue* a) {
  symbol_cell(a[0])->fn_flags &= ~4;
  return ilNil;
}

const ilBuiltinRow kSymbolRows[] = {
    {"intern", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_intern, 0},
    {"concat", 1, nullptr, IL_LAMBDA_VEC, 1, ilUnlimited, nullptr, (void*)bi_concat, 0},
    {"get_pname", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_get_pname, 0},
    {"symeval", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "se", (void*)bi_symeval, 0},
    {"getd", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_getd, 0},
    {"putd", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "sg", (void*)bi_putd, 0},
    {"getdisc", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_getdisc, 0},
    {"getFunType", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_get_fun_type, 0},
    {"gensym", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "S", (void*)bi_gensym, 0},
    {"charToInt", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_char_to_int, 0},
    {"intToChar", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "x", (void*)bi_int_to_char, 0},
    {"_iliSymbolNamed", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_symbol_named, 0},
    {"_iliIsPublicFunc", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_is_public, 0},
    {"_iliSetPublicFunc", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_set_public, 0},
    {"_iliClearPublicFunc", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_clear_public, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_symbol_builtins() { ilAddFuncArray(kSymbolRows); }

}  // namespace il
