// Property lists and defstructs: get, putprop, remprop and their friends
// over every kind of holder, the question-mark keys, and defstruct instances
// built on arrays.
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/lib/hooks.h"
#include "lang/core/eval.h"
#include "lang/lib/objects.h"
#include "runtime/kw.h"

namespace il {
bool check_switch = false;
}

using namespace il;

namespace {

constexpr const char* kBadHolder = "first arg must be either symbol, list, defstruct or user type";

enum class QKey { none, names, whole };

QKey question(ilValue key) {
  if (!is_symbol(key)) return QKey::none;
  const char* n = pname(key);
  if (n[0] != '?') return QKey::none;
  if (n[1] == 0) return QKey::names;
  if (n[2] == 0) return QKey::whole;
  return QKey::none;
}

// The master of a defstruct instance, checked against the instance.
ilValue checked_master(ilValue inst) {
  ArrayCell* a = array_cell(inst);
  ilValue m = symbol_cell(a->elements[0])->value;
  if (!ilIsArray(m)) ilErrorWithValue("defstruct", "master value destroyed", a->elements[0]);
  ArrayCell* ma = array_cell(m);
  if (ma->last < 1 || !ilIsFixnum(ma->elements[1]) ||
      int64_t(a->last) + 1 != ilGetInt(ma->elements[1]) + 2)
    ilErrorWithValue("defstruct", "master/instance mismatch", inst);
  return m;
}

long slot_count(ilValue master) { return long(ilGetInt(array_cell(master)->elements[1])); }
ilValue slot_name(ilValue master, long i) { return array_cell(master)->elements[i + 1]; }
// The cons (nil . extra property list) of an instance.
ilValue extra_cell(ilValue inst) { return array_cell(inst)->elements[array_cell(inst)->last]; }

ilValue plist_lookup(ilValue list, ilValue key) {
  switch (question(key)) {
    case QKey::names: {
      ilValue out = ilNil;
      for (ilValue l = list; ilIsListWord(l); l = ilCdr(cdr_of(l))) out = ilCons(car_of(l), out);
      return out;
    }
    case QKey::whole:
      return list;
    case QKey::none:
      for (ilValue l = list; ilIsListWord(l); l = ilCdr(cdr_of(l)))
        if (car_of(l) == key) return ilCar(cdr_of(l));
      return ilNil;
  }
  return ilNil;
}

ilValue defstruct_get(ilValue inst, ilValue key) {
  ilValue m = checked_master(inst);
  long n = slot_count(m);
  ilValue* e = array_cell(inst)->elements;
  ilValue extra = ilCdr(extra_cell(inst));
  switch (question(key)) {
    case QKey::names: {
      ilValue out = ilNil;
      for (long i = 1; i <= n; ++i) out = ilCons(slot_name(m, i), out);
      for (ilValue l = extra; ilIsListWord(l); l = ilCdr(cdr_of(l))) out = ilCons(car_of(l), out);
      return out;
    }
    case QKey::whole: {
      ilValue out = extra;
      for (long i = 1; i <= n; ++i) out = ilCons(slot_name(m, i), ilCons(e[i], out));
      return out;
    }
    case QKey::none:
      for (long i = n; i >= 1; --i)
        if (slot_name(m, i) == key) return e[i];
      return plist_lookup(extra, key);
  }
  return ilNil;
}

ilValue key_symbol(ilValue key, const char* fname, const char* msg) {
  if (is_string(key)) key = ilIntern(string_cell(key)->chars);
  if (!is_symbol(key)) ilErrorWithValue(fname, msg, key);
  return key;
}

// An environment answers with its variables: "?" their names, "??" the
// (name value) pairs of its own frame, any other key that variable's value
// as the chain and the Scheme globals give it (nil when unbound).
ilValue environment_get(ilValue env, ilValue key) {
  switch (question(key)) {
    case QKey::names: {
      ilValue pairs = ilCar(iliEnvToList(env));
      ilValue out = ilNil, tail = ilNil;
      for (ilValue l = pairs; ilIsListWord(l); l = cdr_of(l)) {
        ilValue cell = ilCons(ilCar(car_of(l)), ilNil);
        if (tail) ilRplacd(tail, cell); else out = cell;
        tail = cell;
      }
      return out;
    }
    case QKey::whole:
      return ilCar(iliEnvToList(env));
    case QKey::none: {
      ilValue value;
      if (!iliSchemeLookup(key, env, &value) || value == sym.unbound) return ilNil;
      return value;
    }
  }
  return ilNil;
}

// Unlinks the pair named key from the list held in *place; the answer is
// the removed pair's value cell, or nil.
ilValue unlink_pair(ilValue* place, ilValue key) {
  ilValue prev_value_cell = ilNil;
  for (ilValue l = *place; ilIsListWord(l); l = ilCdr(cdr_of(l))) {
    ilValue value_cell = cdr_of(l);
    if (car_of(l) == key) {
      ilValue rest = ilCdr(value_cell);
      if (prev_value_cell)
        ilRplacd(prev_value_cell, rest);
      else
        *place = rest;
      return value_cell;
    }
    prev_value_cell = value_cell;
  }
  return ilNil;
}

ilValue user_plist(ilValue obj) { return iliUserGetDispatch(obj, ilNil); }

ilValue user_set_plist(ilValue obj, ilValue list, ilValue key) {
  if (iliUserHas(obj, IL_M_SETPLIST)) {
    TypeRecord& r = heap.users[ilUserObjectId(obj)];
    return reinterpret_cast<ilObjSetPlistFn>(r.methods->slot[IL_M_SETPLIST])(obj, list, key);
  }
  return ilNil;
}

ilMethod user_method(ilValue obj, int slot) {
  return iliUserHas(obj, slot) ? heap.users[ilUserObjectId(obj)].methods->slot[slot] : nullptr;
}

}  // namespace

ilValue ilPlistSet(ilValue list, ilValue value, ilValue key) {
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(cdr_of(l))) {
    if (!ilIsListWord(cdr_of(l))) ilErrorWithValue("putprop", "existing property list illegal", list);
    if (car_of(l) == key) {
      ilRplaca(cdr_of(l), value);
      return list;
    }
  }
  return ilCons(key, ilCons(value, list));
}

ilValue ilGetProp(ilValue h, ilValue key) {
  key = key_symbol(key, "get/getq", "second arg must be a symbol or a string");
  if (h == ilNil) return ilNil;
  if (is_symbol(h)) return plist_lookup(symbol_cell(h)->plist, key);
  if (ilIsListWord(h)) return plist_lookup(cdr_of(h), key);
  if (ilIsDefstruct(h)) return defstruct_get(h, key);
  if (ilIsUserObject(h)) {
    int id = ilUserObjectId(h);
    if (id >= kFirstUserType && id <= kLastUserType) {
      if (ilMethod get = user_method(h, IL_M_GET)) return reinterpret_cast<ilObjKeyFn>(get)(h, key);
      return plist_lookup(iliUserGetDispatch(h, key), key);
    }
  }
  if (ilIsCellOf(h, IL_STDOBJ)) return ilSlotValue(h, key);
  if (ilIsCellOf(h, IL_ENVOBJ)) return environment_get(h, key);
  ilErrorWithValue("get/getq", kBadHolder, h);
}

ilValue ilGetPropNamed(ilValue h, const char* name) { return ilGetProp(h, ilIntern(name)); }

ilValue ilPutProp(ilValue h, ilValue value, ilValue key) {
  if (h == ilNil) ilErrorWithValue("putprop", kBadHolder, h);
  key = key_symbol(key, "putprop/putpropq", "third arg must be a symbol or string");
  if (is_symbol(h)) {
    if (iliES.trace_all_props || (symbol_cell(key)->flags & iliTracedPropertyMark)) iliTracePropHook(h, value, key);
    symbol_cell(h)->plist = ilPlistSet(symbol_cell(h)->plist, value, key);
  } else if (ilIsListWord(h)) {
    ilValue updated = ilPlistSet(cdr_of(h), value, key);
    ilRplacd(h, updated);
  } else if (ilIsDefstruct(h)) {
    ilValue m = checked_master(h);
    long n = slot_count(m);
    for (long i = n; i >= 1; --i) {
      if (slot_name(m, i) == key) {
        array_cell(h)->elements[i] = value;
        return value;
      }
    }
    ilValue cell = extra_cell(h);
    ilValue updated = ilPlistSet(ilCdr(cell), value, key);
    ilRplacd(cell, updated);
  } else if (ilIsUserObject(h)) {
    if (ilMethod put = user_method(h, IL_M_PUTPROP)) {
      reinterpret_cast<ilObjPutFn>(put)(h, value, key);
    } else {
      ilValue updated = ilPlistSet(user_plist(h), value, key);
      user_set_plist(h, updated, key);
    }
  } else if (ilIsCellOf(h, IL_STDOBJ)) {
    ilSetSlotValue(h, key, value);
  } else if (ilIsCellOf(h, IL_ENVOBJ)) {
    iliEnvSet(key, value, h);
  } else {
    ilErrorWithValue("putprop", kBadHolder, h);
  }
  return value;
}

ilValue ilPutPropNamed(ilValue h, ilValue value, const char* name) {
  return ilPutProp(h, value, ilIntern(name));
}

ilValue ilRemProp(ilValue h, ilValue key) {
  if (is_string(key)) key = ilIntern(string_cell(key)->chars);
  if (is_symbol(h)) {
    ilValue list = symbol_cell(h)->plist;
    ilValue r = unlink_pair(&list, key);
    symbol_cell(h)->plist = list;
    return r;
  }
  if (ilIsListWord(h)) {
    ilValue list = cdr_of(h);
    ilValue r = unlink_pair(&list, key);
    if (list != cdr_of(h)) ilRplacd(h, list);
    return r;
  }
  if (ilIsDefstruct(h)) {
    checked_master(h);
    ilValue cell = extra_cell(h);
    ilValue list = ilCdr(cell);
    ilValue r = unlink_pair(&list, key);
    if (list != ilCdr(cell)) ilRplacd(cell, list);
    return r;
  }
  if (ilIsUserObject(h)) {
    if (ilMethod rem = user_method(h, IL_M_REMPROP)) return reinterpret_cast<ilObjKeyFn>(rem)(h, key);
    ilValue list = user_plist(h);
    ilValue r = unlink_pair(&list, key);
    if (r) user_set_plist(h, list, key);
    return r;
  }
  ilErrorWithValue("remprop", kBadHolder, h);
}

ilValue ilSetPlist(ilValue h, ilValue list, ilValue key) {
  if (ilIsUserObject(h)) return user_set_plist(h, list, key);
  if (!is_symbol(h)) ilErrorWithValue("setplist", "argument must be a symbol", h);
  if (check_switch && ilLength(list) % 2 != 0)
    ilErrorWithValue("setplist", "property lists must have an even number of elements", list);
  symbol_cell(h)->plist = list;
  return list;
}

ilValue ilGetPropMap(ilValue holders, ilValue key) {
  ilValue out = ilNil, tail = ilNil;
  for (ilValue l = holders; ilIsListWord(l); l = cdr_of(l)) {
    ilValue cell = ilCons(ilGetProp(car_of(l), key), ilNil);
    if (tail)
      cons_cell(tail)->cdr = cell;
    else
      out = cell;
    tail = cell;
  }
  return out;
}

ilValue ilPutPropMap(ilValue holders, ilValue value, ilValue key) {
  ilValue out = ilNil, tail = ilNil;
  for (ilValue l = holders; ilIsListWord(l); l = cdr_of(l)) {
    ilValue cell = ilCons(ilPutProp(car_of(l), value, key), ilNil);
    if (tail)
      cons_cell(tail)->cdr = cell;
    else
      out = cell;
    tail = cell;
  }
  return out;
}

long ilDefstructExtraIndex(ilValue inst) { return slot_count(checked_master(inst)) + 1; }
void ilSetCheckSwitch(bool on) { check_switch = on; }

// ---- built-ins ------------------------------------------------------------

namespace il {
namespace {

ilValue bi_plist(int, ilValue* a) {
  if (is_symbol(a[0])) return symbol_cell(a[0])->plist;
  if (ilIsUserObject(a[0])) return user_plist(a[0]);
  ilErrorWithValue("plist", "argument must be a symbol", a[0]);
}

ilValue bi_setplist(int, ilValue* a) { return ilSetPlist(a[0], a[1], ilNil); }
ilValue bi_get(int, ilValue* a) { return ilGetProp(a[0], a[1]); }
ilValue bi_putprop(int, ilValue* a) { return ilPutProp(a[0], a[1], a[2]); }
ilValue bi_remprop(int, ilValue* a) { return ilRemProp(a[0], a[1]); }

ilValue bi_getl(int, ilValue* a) {
  ilValue h = a[0], list;
  if (is_symbol(h))
    list = symbol_cell(h)->plist;
  else if (ilIsListWord(h))
    list = cdr_of(h);
  else if (ilIsUserObject(h))
    list = user_plist(h);
  else
    ilErrorWithValue("getl", kBadHolder, h);
  for (ilValue l = list; ilIsListWord(l); l = ilCdr(cdr_of(l)))
    if (ilMemq(car_of(l), a[1])) return l;
  return ilNil;
}

ilValue bi_defstructp(int n, ilValue* a) {
  if (!ilIsDefstruct(a[0])) return ilNil;
  if (n < 2) return sym.t;
  ilValue head = array_cell(a[0])->elements[0];
  if (is_symbol(a[1])) return t_or_nil(a[1] == head && ilIsArray(symbol_cell(a[1])->value));
  if (is_string(a[1])) return t_or_nil(std::strcmp(string_cell(a[1])->chars, pname(head)) == 0);
  return ilNil;
}

ilValue bi_clear_defstruct(int, ilValue* a) {
  if (!is_symbol(a[0])) return ilNil;
  symbol_cell(a[0])->var_flags &= ~1;
  return sym.t;
}

ilValue bi_make_defstruct(int, ilValue* a) {
  ilValue form = a[0];
  if (form == ilNil) return ilNil;
  ilValue name = car_of(form);
  ilValue m = is_symbol(name) ? symbol_cell(name)->value : ilNil;
  if (!ilIsArray(m) || array_cell(m)->elements[0] != name)
    ilErrorWithValue("iliMakeDefstruct", "Name given not a defstruct", name);
  long n = slot_count(m);
  ilValue inst = ilMakeArray(name, ilNil, n + 2);
  ilValue* e = array_cell(inst)->elements;
  e[0] = name;
  for (long i = 1; i <= n + 1; ++i) e[i] = ilNil;
  ilValue rest = cdr_of(form);
  if (ilLength(rest) % 2 != 0) ilErrorWithValue("iliMakeDefstruct", "illegal argument list", rest);
  // Until the last element is set the instance test would fail, so the
  // slots are matched against the master directly.
  for (ilValue l = rest; l; l = cdr_of(cdr_of(l))) {
    ilValue prop = car_of(l);
    if (!is_symbol(prop)) ilErrorWithValue("iliMakeDefstruct", "illegal property name", prop);
    const char* pn = pname(prop);
    ilValue field = ilFindSymbol(pn[0] == '?' ? pn + 1 : pn);
    long slot = 0;
    for (long i = 1; field && i <= n; ++i)
      if (slot_name(m, i) == field) slot = i;
    if (!slot)
      ilErrorWithValue("iliMakeDefstruct", "defstruct field name not known", ilList2(name, prop));
    if (!ilIsArray(symbol_cell(name)->value))
      ilErrorWithValue("defstruct", "master value destroyed", name);
    e[slot] = car_of(cdr_of(l));
  }
  e[n + 1] = ilCons(ilNil, ilNil);
  return inst;
}

ilValue bi_copy_defstruct(int, ilValue* a) {
  ilValue name = a[0], inst = a[1];
  if (!ilIsDefstruct(inst)) {
    std::string msg = std::string(pname(name)) + ", bad instance ";
    ilErrorWithValue("Copy defstruct", msg.c_str(), inst);
  }
  if (array_cell(inst)->elements[0] != name) {
    std::string msg = std::string(pname(name)) + ", instance of wrong type";
    ilErrorWithValue("Copy defstruct", msg.c_str(), array_cell(inst)->elements[0]);
  }
  long size = long(array_cell(inst)->last) + 1;
  ilValue copy = ilMakeArray(name, ilNil, size);
  for (long i = 0; i < size; ++i) array_cell(copy)->elements[i] = array_cell(inst)->elements[i];
  ilValue extra = ilCopy(ilCdr(extra_cell(inst)));
  array_cell(copy)->elements[size - 1] = ilCons(ilNil, extra);
  return copy;
}

const ilBuiltinRow kPlistRows[] = {
    {"plist", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_plist, 0},
    {"setplist", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "sl", (void*)bi_setplist, 0},
    {"get", 1, nullptr, IL_LAMBDA_VEC, 2, 2, nullptr, (void*)bi_get, 0},
    {"getl", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "gl", (void*)bi_getl, 0},
    {"putprop", 1, nullptr, IL_LAMBDA_VEC, 3, 3, "ggS", (void*)bi_putprop, 0},
    {"remprop", 1, nullptr, IL_LAMBDA_VEC, 2, 2, nullptr, (void*)bi_remprop, 0},
    {"defstructp", 1, nullptr, IL_LAMBDA_VEC, 1, 2, nullptr, (void*)bi_defstructp, 0},
    {"clearDefstruct", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_clear_defstruct, 0},
    {"iliMakeDefstruct", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "l", (void*)bi_make_defstruct, 0},
    {"iliCopyDefstruct", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "sg", (void*)bi_copy_defstruct, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_plist_builtins() { ilAddFuncArray(kPlistRows); }

}  // namespace il
