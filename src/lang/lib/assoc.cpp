// Association tables: the "assocTable" user type, its key hash, its
// operations behind the generic built-ins, and its text files.
#include "lang/lib/assoc.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/native_call.h"
#include "lang/lib/files.h"
#include "runtime/kw.h"
#include "runtime/kw_hash.h"
#include "runtime/kw_paths.h"

using namespace il;

namespace {

struct Entry {
  ilValue key;
  ilValue value;
  Entry* link;
};

// The object's bytes after its header.  The last key is a flag and a value
// rather than a marker integer, so that every integer can be a key.
struct Table {
  char* name;
  ilValue constructor;
  ilValue destructor;
  ilValue default_value;
  ilValue last_key;
  ilValue last_value;
  kw_hash_table* entries;
  bool has_last;
};

int type_id = 0;
ilValue sym_query = 0, sym_query2 = 0;

Table* data(ilValue t) { return static_cast<Table*>(ilUserObjectData(t)); }

long address_hash(ilValue v) { return long((v >> 12) ^ (v >> 3)); }

int entry_hash(const void* e, const kw_hash_table*) {
  return int(iliAssocHash(static_cast<const Entry*>(e)->key));
}

int entry_equal(const void* e, const void* probe) {
  return ilEqual(static_cast<const Entry*>(e)->key, static_cast<const Entry*>(probe)->key);
}

void init_entries(Table* t, int buckets) {
  t->entries = static_cast<kw_hash_table*>(std::calloc(1, sizeof(kw_hash_table)));
  kwHashInit(t->entries, buckets, 0, int(offsetof(Entry, link)), entry_equal, entry_hash);
}

template <typename Fn>
void walk(Table* t, Fn fn) {
  if (!t->entries) return;
  kw_hash_iterator* it = kwHashIterNew(t->entries);
  void* e;
  while (kwHashIterNext(it, &e)) fn(static_cast<Entry*>(e));
  kwHashIterFree(it);
}

void free_entries(Table* t) {
  if (!t->entries) return;
  // The iterator has moved past an entry when it hands it out, and the
  // table's own destroy frees only its buckets.
  std::vector<Entry*> all;
  walk(t, [&](Entry* e) { all.push_back(e); });
  kwHashDestroy(t->entries);
  std::free(t->entries);
  t->entries = nullptr;
  for (Entry* e : all) std::free(e);
}

Entry* find(Table* t, ilValue key) {
  iliAssocHash(key);  // a key that cannot be hashed is an error before the search
  Entry probe{key, ilNil, nullptr};
  return static_cast<Entry*>(kwHashFind(t->entries, &probe));
}

void store(Table* t, ilValue key, ilValue value) {
  if (Entry* e = find(t, key)) {
    e->value = value;
  } else {
    auto* n = static_cast<Entry*>(std::calloc(1, sizeof(Entry)));
    n->key = key;
    n->value = value;
    kwHashAdd(t->entries, n);
  }
  t->last_key = key;
  t->last_value = value;
  t->has_last = true;
}

ilValue lookup(ilValue table, ilValue key) {
  Table* t = data(table);
  if (key == sym_query || key == sym_query2) {
    ilValue out = ilNil;
    bool pairs = key == sym_query2;
    walk(t, [&](Entry* e) {
      if (pairs) out = ilCons(e->value, out);
      out = ilCons(e->key, out);
    });
    return out;
  }
  if (t->has_last && ilEqual(t->last_key, key)) return t->last_value;
  if (Entry* e = find(t, key)) {
    t->last_key = e->key;
    t->last_value = e->value;
    t->has_last = true;
    return e->value;
  }
  if (t->constructor != ilNil) {
    ilValue args[2] = {table, key};
    return ilFuncallArgs(t->constructor, 2, args);
  }
  return t->default_value;
}

ilValue remove_key(ilValue table, ilValue key) {
  Table* t = data(table);
  if (t->has_last && ilEqual(t->last_key, key)) {
    t->has_last = false;
    t->last_key = t->last_value = ilNil;
  }
  Entry* e = find(t, key);
  if (!e) return t->default_value;
  ilValue k = e->key, v = e->value;
  kwHashRemove(t->entries, e);
  std::free(e);
  if (t->destructor != ilNil) {
    ilValue args[3] = {table, k, v};
    ilFuncallArgs(t->destructor, 3, args);
  }
  return v;
}

ilValue append_into(ilValue table, ilValue x) {
  Table* t = data(table);
  if (x == ilNil) return table;
  if (ilIsAssocTable(x)) {
    walk(data(x), [&](Entry* e) { store(t, e->key, e->value); });
    return table;
  }
  if (ilIsListWord(x) && car_of(x) == ilNil && ilIsListWord(cdr_of(x)) && is_symbol(car_of(cdr_of(x)))) {
    for (ilValue l = cdr_of(x); l != ilNil; l = cdr_of(cdr_of(l))) {
      if (!ilIsListWord(l) || !is_symbol(car_of(l)) || !ilIsListWord(cdr_of(l)))
        ilErrorWithValue("append", "second argument, improper dpl", x);
      store(t, car_of(l), car_of(cdr_of(l)));
    }
    return table;
  }
  if (ilIsListWord(x) && ilIsListWord(car_of(x))) {
    for (ilValue l = x; l != ilNil; l = cdr_of(l)) {
      ilValue e = ilIsListWord(l) ? car_of(l) : ilNil;
      if (!ilIsListWord(e) || car_of(e) == ilNil || !ilIsListWord(cdr_of(e)))
        ilErrorWithValue("append", "second argument, improper assoc list", x);
      store(t, car_of(e), car_of(cdr_of(e)));
    }
    return table;
  }
  ilErrorWithValue("append", "improper second argument", x);
}

long count_entries(ilValue table) {
  long n = 0;
  walk(data(table), [&](Entry* e) { n += e->key != ilNil; });
  return n;
}

// ---- the type's operations -------------------------------------------------

void m_mark(ilValue obj) {
  Table* t = data(obj);
  ilMark(t->constructor);
  ilMark(t->destructor);
  ilMark(t->default_value);
  if (t->has_last) ilMark(t->last_key);
  ilMark(t->last_value);
  walk(t, [](Entry* e) {
    ilMark(e->key);
    ilMark(e->value);
  });
}

void m_free(ilValue obj) {
  Table* t = data(obj);
  std::free(t->name);
  t->name = nullptr;
  free_entries(t);
}

ilValue m_get(ilValue obj, ilValue key) { return lookup(obj, key); }

ilValue m_put(ilValue obj, ilValue value, ilValue key) {
  store(data(obj), key, value);
  return value;
}

const char* m_print_name(ilValue obj) {
  static char buffer[300];
  const char* name = data(obj)->name ? data(obj)->name : "";
  if (std::strlen(name) > 256)
    std::snprintf(buffer, sizeof buffer, "table:%.255s", name);
  else
    std::snprintf(buffer, sizeof buffer, "table:%s", name);
  return buffer;
}

bool m_equal(ilValue a, ilValue b) { return a == b; }

ilValue m_type_name(ilValue) { return ilIntern("assocTable"); }

void* m_iter_begin(ilValue obj) {
  Table* t = data(obj);
  return t->entries ? kwHashIterNew(t->entries) : nullptr;
}

bool m_iter_next(void* state, ilValue* next) {
  void* e;
  if (!kwHashIterNext(static_cast<kw_hash_iterator*>(state), &e)) return false;
  *next = static_cast<Entry*>(e)->key;
  return true;
}

void m_iter_end(void* state) { kwHashIterFree(static_cast<kw_hash_iterator*>(state)); }

long m_save(ilValue obj, ilValue* pairs) {
  Table* t = data(obj);
  long n = 2;
  if (pairs) {
    pairs[0] = t->default_value;
    pairs[1] = ilMakeString(t->name ? t->name : "");
    pairs[2] = t->destructor;
    pairs[3] = t->constructor;
  }
  walk(t, [&](Entry* e) {
    if (pairs) {
      pairs[2 * n] = e->key;
      pairs[2 * n + 1] = e->value;
    }
    ++n;
  });
  return n;
}

bool m_restore(ilValue obj, long count, const ilValue* pairs) {
  if (count < 2) return false;
  Table* t = data(obj);
  free_entries(t);
  std::free(t->name);
  t->default_value = pairs[0];
  t->name = ilCopyString(is_string(pairs[1]) ? ilGetString(pairs[1]) : "");
  t->destructor = pairs[2];
  t->constructor = pairs[3];
  init_entries(t, 8);
  for (long i = 2; i < count; ++i) store(t, pairs[2 * i], pairs[2 * i + 1]);
  t->has_last = false;
  t->last_key = t->last_value = ilNil;
  return true;
}

bool m_check(ilValue obj) { return iliCheckAssocTable(obj); }

void ensure_type() {
  if (type_id) return;
  ilMethodTable* m = ilMakeMethodTable(0);
  m->slot[IL_M_CHECK] = reinterpret_cast<ilMethod>(m_check);
  m->slot[IL_M_MARK] = reinterpret_cast<ilMethod>(m_mark);
  m->slot[IL_M_FREE] = reinterpret_cast<ilMethod>(m_free);
  m->slot[IL_M_GET] = reinterpret_cast<ilMethod>(m_get);
  m->slot[IL_M_PRINTNAME] = reinterpret_cast<ilMethod>(m_print_name);
  m->slot[IL_M_EQUAL] = reinterpret_cast<ilMethod>(m_equal);
  m->slot[IL_M_ITER_BEGIN] = reinterpret_cast<ilMethod>(m_iter_begin);
  m->slot[IL_M_ITER_NEXT] = reinterpret_cast<ilMethod>(m_iter_next);
  m->slot[IL_M_ITER_END] = reinterpret_cast<ilMethod>(m_iter_end);
  m->slot[IL_M_SAVE] = reinterpret_cast<ilMethod>(m_save);
  m->slot[IL_M_RESTORE] = reinterpret_cast<ilMethod>(m_restore);
  m->slot[IL_M_TYPENAME] = reinterpret_cast<ilMethod>(m_type_name);
  m->slot[IL_M_PUTPROP] = reinterpret_cast<ilMethod>(m_put);
  type_id = ilRegisterType("assocTable", int(8 + sizeof(Table)), m);
  sym_query = ilIntern("?");
  sym_query2 = ilIntern("??");
}

[[noreturn]] void not_a_table(const char* fn, ilValue v) {
  ilErrorWithValue(fn, "argument must be an assoc table", v);
}

// ---- built-ins ---------------------------------------------------------------

ilValue bi_make_table(int n, ilValue* a) {
  ensure_type();
  int buckets = 8;
  if (n > 2) {
    int64_t hint = ilGetInt(a[2]);
    buckets = hint < 10000 ? 8 : hint <= 12072 ? 4024 : 8048;
  }
  return ilMakeAssocTable(ilGetString(a[0]), n > 1 ? a[1] : ilSymUnbound(), buckets);
}

ilValue bi_tablep(int, ilValue* a) { return t_or_nil(ilIsAssocTable(a[0])); }

ilValue bi_table_to_list(int, ilValue* a) {
  if (!ilIsAssocTable(a[0])) not_a_table("tableToList", a[0]);
  ilValue out = ilNil;
  walk(data(a[0]), [&](Entry* e) { out = ilCons(ilList2(e->key, e->value), out); });
  return out;
}

ilValue bi_read_table(int, ilValue* a) {
  if (!ilIsAssocTable(a[1])) not_a_table("readTable", a[1]);
  char path[1024];
  if (!ilSearchPath(path, ilGetString(a[0]), kwIsFile, ilNil)) std::snprintf(path, sizeof path, "%s", ilGetString(a[0]));
  FILE* f = std::fopen(path, "r");
  if (!f) ilErrorWithValue("readTable", "could not open file", a[0]);
  std::string line;
  int c;
  bool more = true;
  while (more) {
    line.clear();
    while ((c = std::fgetc(f)) != EOF && c != '\n') line += char(c);
    more = c != EOF;
    bool ok;
    ilValue forms = iliReadLineForms(line.c_str(), &ok);
    if (ilIsListWord(forms)) store(data(a[1]), car_of(forms), ilCar(cdr_of(forms)));
  }
  std::fclose(f);
  return ilSymT();
}

ilValue bi_write_table(int, ilValue* a) {
  if (!ilIsAssocTable(a[1])) not_a_table("writeTable", a[1]);
  char path[1024];
  std::snprintf(path, sizeof path, "%s", ilGetString(a[0]));
  FILE* f = std::fopen(path, "w");
  if (!f) ilErrorWithValue("writeTable", "could not open file", a[0]);
  walk(data(a[1]), [&](Entry* e) {
    std::fprintf(f, "%s %s\n", ilPrintToString(e->key).c_str(), ilPrintToString(e->value).c_str());
  });
  std::fclose(f);
  return ilSymT();
}

ilValue bi_add_constructor(int, ilValue* a) {
  if (!type_id) return ilNil;
  if (!ilIsAssocTable(a[0])) not_a_table("addConstructor", a[0]);
  data(a[0])->constructor = a[1];
  return ilSymT();
}

ilValue bi_add_destructor(int, ilValue* a) {
  if (!type_id) return ilNil;
  if (!ilIsAssocTable(a[0])) not_a_table("addDestructor", a[0]);
  data(a[0])->destructor = a[1];
  return ilSymT();
}

const ilBuiltinRow kAssocRows[] = {
    {"makeTable", 0, nullptr, IL_LAMBDA_VEC, 1, 3, "Sgx", (void*)bi_make_table, 0},
    {"tablep", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_tablep, 0},
    {"tableToList", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "o", (void*)bi_table_to_list, 0},
    {"readTable", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "So", (void*)bi_read_table, 0},
    {"writeTable", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "So", (void*)bi_write_table, 0},
    {"addConstructor", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "og", (void*)bi_add_constructor, 0},
    {"addDestructor", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "og", (void*)bi_add_destructor, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

long iliAssocHash(ilValue key) {
  if (key == ilNil) return 0;
  if (ilIsFixnum(key)) return long(ilGetInt(key));
  if (ilIsListWord(key)) {
    ilValue rest = cdr_of(key);
    long h = iliAssocHash(car_of(key));
    if (ilIsListWord(rest)) h ^= iliAssocHash(car_of(rest));
    return h;
  }
  switch (ilCellType(key)) {
    case IL_SYMBOL:
      return kwStringHash(pname(key));
    case IL_STRING:
      return kwStringHash(ilGetString(key));
    case IL_FLONUM: {
      double d = ilGetDouble(key);
      int32_t w[2];
      std::memcpy(w, &d, sizeof w);
      return kwHashWords(w[0], w[1]);
    }
    case IL_BINARY:
    case IL_FUNOBJ:
    case IL_STDOBJ:
    case IL_PORT:
    case IL_ARRAY:
      return address_hash(key);
    case IL_OTHER: {
      long h = iliUserHash(key);
      if (h < 0) ilErrorWithValue("assoc hash", "given user type is not supported in assoc tables", key);
      return h;
    }
    default:
      ilErrorWithValue("assoc hash", "inappropriate object for assoc tables", key);
  }
}

bool ilIsAssocTable(ilValue v) { return type_id && ilIsUserObject(v) && ilUserObjectId(v) == type_id; }

ilValue ilMakeAssocTable(const char* name, ilValue default_value, int buckets) {
  ensure_type();
  ilValue obj = ilMakeUserObject(type_id);
  Table* t = data(obj);
  std::memset(t, 0, sizeof *t);
  t->name = ilCopyString(name ? name : "");
  t->default_value = default_value;
  init_entries(t, buckets);
  return obj;
}

ilValue ilAssocGet(ilValue table, ilValue key) {
  Entry* e = find(data(table), key);
  return e ? e->value : data(table)->default_value;
}

bool ilAssocFind(ilValue table, ilValue key, ilValue* value) {
  Entry* e = find(data(table), key);
  if (e) *value = e->value;
  return e != nullptr;
}

void ilAssocPut(ilValue table, ilValue key, ilValue value) { store(data(table), key, value); }

void ilAssocForEach(ilValue table, void (*fn)(ilValue, ilValue, void*), void* context) {
  walk(data(table), [&](Entry* e) { fn(e->key, e->value, context); });
}

void ilAssocClear(ilValue table) {
  Table* t = data(table);
  free_entries(t);
  init_entries(t, 8);
  t->has_last = false;
  t->last_key = t->last_value = ilNil;
}

bool iliCheckAssocTable(ilValue table) {
  Table* t = data(table);
  auto legal = [](ilValue v) { return v == ilNil || ilIsImmediate(v) || ilIsLegalCell(v); };
  if (!legal(t->constructor) || !legal(t->destructor) || !legal(t->default_value) ||
      !legal(t->last_value) || (t->has_last && !legal(t->last_key))) {
    ilWarn("check assoc table", "corrupted structure");
    return false;
  }
  return true;
}

bool iliTableDispatch(const char* builtin, int argc, const ilValue* a, ilValue* result) {
  if (argc > 4) ilError("GFDISPATCH", "bad arguments");
  if (std::strcmp(builtin, "remove") == 0) {
    if (argc < 2 || !ilIsAssocTable(a[1])) return false;
    *result = remove_key(a[1], a[0]);
    return true;
  }
  if (argc < 1 || !ilIsAssocTable(a[0])) return false;
  if (std::strcmp(builtin, "arrayref") == 0 && argc == 2) {
    *result = lookup(a[0], a[1]);
  } else if (std::strcmp(builtin, "setarray") == 0 && argc == 3) {
    store(data(a[0]), a[1], a[2]);
    *result = a[2];
  } else if (std::strcmp(builtin, "append") == 0 && argc == 2) {
    *result = append_into(a[0], a[1]);
  } else if (std::strcmp(builtin, "length") == 0) {
    *result = ilMakeInt(count_entries(a[0]));
  } else {
    ilError("GFDISPATCH", "bad arguments");
  }
  return true;
}

namespace il {
void register_assoc_builtins() {
  ensure_type();
  ilAddFuncArray(kAssocRows);
}
}  // namespace il
