// Two services beside the arithmetic: defMathConstants, which hangs the
// numeric limits and the usual constants on a symbol, and the static copier
// with its table of shared constants, so that equal numbers, strings and
// lists copied into static space are stored once (the context writer looks
// cells up in the same table).
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "lang/core/cells.h"
#include "lang/lib/arith.h"
#include "runtime/kw.h"
#include "runtime/kw_hash.h"

using namespace il;

namespace {

// ---- math constants ---------------------------------------------------------

ilValue bi_def_math_constants(int, ilValue* a) {
  ilValue s = a[0];
  if (!is_symbol(s)) ilErrorWithValue("defMathConstants", "argument not a symbol", s);
  struct IntRow {
    const char* name;
    int64_t value;
  };
  for (const IntRow& r : {IntRow{"SHRT_MAX", 32767}, IntRow{"SHRT_MIN", -32768},
                          IntRow{"INT_MAX", 2147483647}, IntRow{"INT_MIN", -2147483648LL}})
    ilPutProp(s, ilMakeInt(r.value), ilIntern(r.name));
  struct FloatRow {
    const char* name;
    double value;
  };
  const double pi = 3.14159265358979323846;
  for (const FloatRow& r : {
           FloatRow{"DBL_MAX", DBL_MAX},
           FloatRow{"DBL_MIN", DBL_MIN},
           FloatRow{"E", 2.7182818284590452354},
           FloatRow{"LOG2E", 1.4426950408889634074},
           FloatRow{"LOG10E", 0.43429448190325182765},
           FloatRow{"LN2", 0.69314718055994530942},
           FloatRow{"LN10", 2.30258509299404568402},
           FloatRow{"PI", pi},
           FloatRow{"PI_OVER_2", 1.57079632679489661923},
           FloatRow{"PI_OVER_4", 0.78539816339744830962},
           FloatRow{"ONE_OVER_PI", 0.31830988618379067154},
           FloatRow{"TWO_OVER_PI", 0.63661977236758134308},
           FloatRow{"TWO_OVER_SQRTPI", 1.12837916709551257390},
           FloatRow{"SQRT_TWO", 1.41421356237309504880},
           FloatRow{"SQRT_POINT_FIVE", 0.70710678118654752440},
       })
    ilPutProp(s, ilMakeFloat(r.value), ilIntern(r.name));
  return s;
}

// ---- the shared-constant table ------------------------------------------------

struct Entry {
  ilValue cell;    // the static cell
  ilValue source;  // the cell it was copied from, or 0
  void* link;
};

kw_hash_table table;
bool table_made = false;
bool cons_hashing = true;

constexpr int kBadType = 15;
constexpr int kDepthLimit = 10000;

uintptr_t address_of(ilValue v) { return ilIsListWord(v) ? v - 2 : v; }
int type_of_cell(ilValue v) { return ilIsListWord(v) ? IL_LIST : ilCellType(v); }

int hash_cell(const void* e, const kw_hash_table*) {
  ilValue v = static_cast<const Entry*>(e)->cell;
  switch (type_of_cell(v)) {
    case IL_FUNOBJ: return reinterpret_cast<FunObjCell*>(v)->length;
    case IL_LIST: {
      uintptr_t h = car_of(v) ^ cdr_of(v);
      h ^= h >> 9;
      return int(h >> 3);
    }
    case IL_FIXNUM: return int(reinterpret_cast<FixCell*>(v)->n);
    case IL_SYMBOL: return kwStringHash(pname(v));
    case IL_STRING: return kwStringHash(string_cell(v)->chars);
    case IL_STDOBJ: {
      ilValue cls = reinterpret_cast<SlotsCell*>(v)->owner;
      return is_symbol(cls) ? kwStringHash(pname(cls)) : 0;
    }
    case IL_ENVOBJ: return int((v >> 3) ^ (v >> 12));
    case IL_FLONUM: {
      double d = reinterpret_cast<FloCell*>(v)->d;
      if (d == 0) d = 0;  // both zeros are equal, so they hash alike
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      return int(uint32_t(bits) ^ uint32_t(bits >> 32));
    }
    case IL_ARRAY: return array_cell(v)->last + 1;
    default: return 0;
  }
}

int equal_cells(const void* stored_entry, const void* probe_entry) {
  auto* s = static_cast<const Entry*>(stored_entry);
  auto* p = static_cast<const Entry*>(probe_entry);
  ilValue a = s->cell, b = p->cell;
  if (a == b) return 1;
  int t = type_of_cell(a);
  if (t != type_of_cell(b)) return 0;
  switch (t) {
    case IL_FLONUM: return reinterpret_cast<FloCell*>(a)->d == reinterpret_cast<FloCell*>(b)->d;
    case IL_FIXNUM: return reinterpret_cast<FixCell*>(a)->n == reinterpret_cast<FixCell*>(b)->n;
    case IL_STRING: {
      StringCell *x = string_cell(a), *y = string_cell(b);
      return string_length(x) == string_length(y) &&
             std::memcmp(x->chars, y->chars, string_length(x)) == 0;
    }
    case IL_LIST: return car_of(a) == car_of(b) && cdr_of(a) == cdr_of(b);
    case IL_FUNOBJ:
    case IL_STDOBJ:
    case IL_ARRAY:
      // A dynamic cell finds the static copy made from it.
      return s->source ? s->source == b : p->source == a;
    default: return 0;
  }
}

void make_table() {
  if (table_made) return;
  kwHashInit(&table, 4096, 0, int(offsetof(Entry, link)), equal_cells, hash_cell);
  table_made = true;
}

bool bad_cell(ilValue v) {
  if (ilIsListWord(v)) {
    ilValue d = cdr_of(v);
    return ilIsCellWord(d) && ilCellType(d) > kBadType;
  }
  return ilCellType(v) > kBadType;
}

Entry* find_entry(ilValue cell, ilValue source) {
  make_table();
  Entry probe{cell, source, nullptr};
  return static_cast<Entry*>(kwHashFind(&table, &probe));
}

void add_entry(ilValue cell, ilValue source) {
  if (bad_cell(cell) || (source && bad_cell(source))) ilError("iliAddToHash", "Bad Cell");
  make_table();
  auto* e = new Entry{cell, source, nullptr};
  if (auto* old = static_cast<Entry*>(kwHashReplace(&table, e))) delete old;
}

// ---- copying into static space ---------------------------------------------------

// The collector does not look inside static cells, so a dynamic cell that a
// static copy refers to unchanged (an environment, a closure, a generic
// function) is protected once, for as long as the static copy lives: always.
std::unordered_set<ilValue> kept_cells;

void keep_alive(ilValue v) {
  if (kept_cells.insert(v).second) ilProtectValue(v);
}

struct Copier {
  int depth = 0;
  bool overflow = false;

  ilValue found(ilValue cell, ilValue source = 0) {
    Entry* e = find_entry(cell, source);
    return e ? e->cell : 0;
  }

  ilValue copy(ilValue v) {
    if (overflow || depth >= kDepthLimit) {
      overflow = true;
      return ilNil;
    }
    if (v == ilNil || ilIsImmediate(v)) return v;
    if (!on_dynamic_page(address_of(v))) return v;
    int t = type_of_cell(v);
    if (t == IL_SYMBOL) return v;
    if (t == IL_ENVOBJ) {
      if (depth > 0) keep_alive(v);
      return v;
    }
    ++depth;
    ilValue out = copy_cell(t, v);
    --depth;
    return overflow ? ilNil : out;
  }

  ilValue copy_cell(int t, ilValue v) {
    switch (t) {
      case IL_LIST: return copy_list(v);
      case IL_FIXNUM:
      case IL_FLONUM:
      case IL_STRING: {
        if (ilValue same = found(v)) return same;
        ilValue cell = ilGetStaticCell(t);
        if (t == IL_FIXNUM) {
          reinterpret_cast<FixCell*>(cell)->n = reinterpret_cast<FixCell*>(v)->n;
        } else if (t == IL_FLONUM) {
          reinterpret_cast<FloCell*>(cell)->d = reinterpret_cast<FloCell*>(v)->d;
        } else {
          StringCell *to = string_cell(cell), *from = string_cell(v);
          to->chars = const_cast<char*>(perm_string(from->chars));
          to->len_hi = from->len_hi;
          to->len_lo = from->len_lo;
        }
        add_entry(cell, 0);
        return cell;
      }
      case IL_FUNOBJ: return copy_function(v);
      case IL_STDOBJ: {
        if (ilValue same = found(v, v)) return same;
        auto* from = reinterpret_cast<SlotsCell*>(v);
        ilValue owner = copy(from->owner);
        std::vector<ilValue> slots(from->count);
        for (int i = 0; i < from->count; ++i) slots[i] = copy(from->slots[i]);
        if (overflow) return ilNil;
        auto* to = static_cast<SlotsCell*>(get_static_cell(IL_STDOBJ));
        to->count = from->count;
        to->flags = from->flags;
        to->owner = owner;
        to->slots = static_cast<ilValue*>(std::malloc(sizeof(ilValue) * (slots.size() + 1)));
        for (size_t i = 0; i < slots.size(); ++i) to->slots[i] = slots[i];
        ilValue cell = reinterpret_cast<ilValue>(to);
        add_entry(cell, v);
        return cell;
      }
      case IL_ARRAY: {
        if (ilValue same = found(v, v)) return same;
        ArrayCell* from = array_cell(v);
        long n = long(from->last) + 1;
        std::vector<ilValue> items(size_t(n > 0 ? n : 0));
        for (long i = 0; i < n; ++i) items[size_t(i)] = copy(from->elements[i]);
        if (overflow) return ilNil;
        auto* to = static_cast<ArrayCell*>(get_static_cell(IL_ARRAY));
        to->element_type = from->element_type;
        to->flags = from->flags;
        to->last = from->last;
        to->elements = static_cast<ilValue*>(std::malloc(sizeof(ilValue) * size_t(n > 0 ? n : 1)));
        for (long i = 0; i < n; ++i) to->elements[i] = items[size_t(i)];
        heap.bytes_arrays_static += long(sizeof(ilValue)) * n;
        ilValue cell = reinterpret_cast<ilValue>(to);
        add_entry(cell, v);
        return cell;
      }
      default:
        ilError("copy to static", " ");
    }
  }

  ilValue copy_list(ilValue v) {
    ilValue car = copy(car_of(v));
    ilValue cdr = copy(cdr_of(v));
    if (overflow) return ilNil;
    ConsCell probe{};
    probe.type = IL_LIST;
    probe.car = car;
    probe.cdr = cdr;
    if (ilValue same = found(reinterpret_cast<ilValue>(&probe) + 2)) return same;
    auto* c = static_cast<ConsCell*>(get_static_cell(IL_LIST));
    c->car = car;
    c->cdr = cdr;
    ilValue cell = reinterpret_cast<ilValue>(c) + 2;
    add_entry(cell, 0);
    return cell;
  }

  ilValue copy_function(ilValue v) {
    auto* from = reinterpret_cast<FunObjCell*>(v);
    int kind = from->kind_shape & kFunKindMask;
    if (kind == kClosureKind) {
      // The closure stays; the function it runs moves to static space.
      ilValue code = copy(reinterpret_cast<ilValue>(from->code));
      if (!overflow) from->code = reinterpret_cast<ilValue*>(code);
      if (depth > 1) keep_alive(v);
      return v;
    }
    if (kind == 4 || kind == 5 || (from->flags & 0x47) == 0x46) {
      if (depth > 1) keep_alive(v);
      return v;
    }
    if (ilValue same = found(v, v)) return same;
    std::vector<ilValue> words(from->length);
    bool native = from->flags & 0x40;
    for (int i = 0; i < from->length; ++i) {
      ilValue w = from->code[i];
      words[size_t(i)] = native || ilIsImmediate(w) ? w : copy(w);
    }
    ilValue source = copy(from->source);
    if (overflow) return ilNil;
    auto* to = static_cast<FunObjCell*>(get_static_cell(IL_FUNOBJ));
    to->kind_shape = from->kind_shape;
    to->flags = from->flags;
    to->optional = from->optional;
    to->required = from->required;
    to->source = source;
    ilValue cell = reinterpret_cast<ilValue>(to);
    if (from->length) {
      to->code = static_cast<ilValue*>(std::malloc(sizeof(ilValue) * from->length));
      for (int i = 0; i < from->length; ++i) to->code[i] = words[size_t(i)];
      to->length = from->length;
      to->entry = from->entry ? to->code + (from->entry - from->code) : nullptr;
      heap.bytes_vcode_static += long(sizeof(ilValue)) * from->length;
    }
    add_entry(cell, v);
    return cell;
  }
};

// Copies keep their links to the sources only while one copy runs.
void forget_sources() {
  if (!table_made) return;
  kw_hash_iterator* it = kwHashIterNew(&table);
  void* e = nullptr;
  while (kwHashIterNext(it, &e)) static_cast<Entry*>(e)->source = 0;
  kwHashIterFree(it);
}

ilValue bi_copy_to_static(int, ilValue* a) { return ilCopyToStatic(a[0]); }

#define VEC(name, lo, hi, templ, fn) \
  { name, 1, nullptr, IL_LAMBDA_VEC, lo, hi, templ, (void*)fn, 0 }

const ilBuiltinRow kRows[] = {
    VEC("defMathConstants", 1, 1, nullptr, bi_def_math_constants),
    VEC("_ilCopyToStatic", 1, 1, nullptr, bi_copy_to_static),
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

ilValue ilCopyToStatic(ilValue v) {
  Copier copier;
  ilValue out = copier.copy(v);
  forget_sources();
  return copier.overflow ? ilNil : out;
}

ilValue iliCheckHashTable(ilValue cell) {
  if (!cons_hashing || cell == ilNil || ilIsImmediate(cell)) return 0;
  if (bad_cell(cell)) ilError("checkHash", "Bad Cell");
  Entry* e = find_entry(cell, 0);
  if (!e) return 0;
  if (type_of_cell(e->cell) != type_of_cell(cell))
    ilError("iliCheckHashTable", "copy to static hash failed");
  return e->cell;
}

void iliAddToHash(ilValue static_cell) { add_entry(static_cell, 0); }

void ilAddStaticPair(ilValue static_cell, ilValue source_cell) { add_entry(static_cell, source_cell); }

void ilFreeStaticHash() {
  if (!table_made) return;
  kw_hash_iterator* it = kwHashIterNew(&table);
  void* e = nullptr;
  std::vector<Entry*> all;
  while (kwHashIterNext(it, &e)) all.push_back(static_cast<Entry*>(e));
  kwHashIterFree(it);
  for (Entry* entry : all) {
    kwHashRemove(&table, entry);
    delete entry;
  }
}

void ilSetConsHashing(bool on) { cons_hashing = on; }
bool ilConsHashing() { return cons_hashing; }

void register_math_builtins() { ilAddFuncArray(kRows); }
