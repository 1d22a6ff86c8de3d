// The client build's values: cells from the platform allocator or from the
// arena, the symbol table, the table of live encapsulated functions, and the
// handle records' life.
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "messaging/mpsc.h"
#include "messaging/event_manager.h"

namespace mpsc {

namespace {

constexpr size_t kSymbolBuckets = 4499;
constexpr size_t kEFBlock = 200;
constexpr size_t kPageSize = 16384;
constexpr size_t kPageRecords = 32;

mps_symbol** symbol_table = nullptr;
// Held for the process (never destroyed), like the cells they list.
std::vector<mps_ef*>& ef_table = *new std::vector<mps_ef*>;

struct page {
  char* start = nullptr;
  char* end = nullptr;
  char* next = nullptr;
};
bool arena_on = false;
std::vector<page>& pages = *new std::vector<page>;
size_t current_page = 0;
int hold_count = 0;
bool collection_wanted = false;
int collections = 0;

size_t cell_size(uint8_t type) {
  switch (type & ~kMpscMark) {
    case MPSC_SYMBOL: return sizeof(mps_symbol);
    case MPSC_LIST: return sizeof(mps_cons);
    case MPSC_INT: return sizeof(mps_int);
    case MPSC_FLOAT: return sizeof(mps_float);
    case MPSC_STRING: return sizeof(mps_string);
    case MPSC_EF: return sizeof(mps_ef);
    case MPSC_ARRAY: return sizeof(mps_array);
    case MPSC_PTR: return sizeof(mps_ptr);
    default: return sizeof(mps_typed_array);
  }
}

size_t rounded(size_t n) { return (n + 7) & ~size_t(7); }

char* arena_allocate(size_t size) {
  size = rounded(size);
  page* p = &pages[current_page];
  if (!p->start || p->next + size >= p->end) {
    if (p->start) {
      if (current_page + 1 >= pages.size()) pages.resize(pages.size() + kPageRecords);
      ++current_page;
      p = &pages[current_page];
    }
    if (!p->start) {
      p->start = static_cast<char*>(std::malloc(kPageSize));
      if (!p->start) {
        mpscError("MPSC MHeaps", "no more memory");
        return nullptr;
      }
      p->end = p->start + kPageSize;
    }
    std::memset(p->start, 0, kPageSize);
    p->next = p->start;
  }
  char* out = p->next;
  p->next += size;
  return out;
}

template <class T>
T* make_cell(uint8_t type, bool platform = false) {
  void* memory = arena_on && !platform ? arena_allocate(cell_size(type)) : std::calloc(1, cell_size(type));
  if (!memory) {
    mpscError("MPSC", "no more memory");
    return nullptr;
  }
  T* c = static_cast<T*>(memory);
  c->type = type;
  return c;
}

char* copy_text(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* out = static_cast<char*>(std::malloc(n));
  if (out) std::memcpy(out, text, n);
  return out;
}

uint8_t type_of(mpsValue v) { return v ? uint8_t(v->type & ~kMpscMark) : 0; }

void add_ef(mps_ef* cell) {
  for (mps_ef*& slot : ef_table)
    if (!slot) {
      slot = cell;
      return;
    }
  size_t first_new = ef_table.size();
  ef_table.resize(ef_table.size() + kEFBlock, nullptr);
  ef_table[first_new] = cell;
}

void remove_ef(mps_ef* cell) {
  for (mps_ef*& slot : ef_table)
    if (slot == cell) slot = nullptr;
}

// ---- deep free ---------------------------------------------------------------------

// Marks what is reachable; a reference to a cell already marked is cut, so
// that shared and cyclic structure is released once.
void mark_walk(mpsValue v) {
  while (v) {
    uint8_t t = type_of(v);
    if (t == MPSC_SYMBOL) return;
    v->type |= kMpscMark;
    if (t == MPSC_ARRAY) {
      mps_array* a = static_cast<mps_array*>(v);
      for (size_t i = 0; a->elements && i <= a->last; ++i) {
        mpsValue e = a->elements[i];
        if (e && type_of(e) != MPSC_SYMBOL && (e->type & kMpscMark)) a->elements[i] = nullptr;
        else mark_walk(e);
      }
      return;
    }
    if (t != MPSC_LIST) return;
    mps_cons* c = static_cast<mps_cons*>(v);
    if (c->car && type_of(c->car) != MPSC_SYMBOL && (c->car->type & kMpscMark)) c->car = nullptr;
    else mark_walk(c->car);
    if (c->cdr && type_of(c->cdr) != MPSC_SYMBOL && (c->cdr->type & kMpscMark)) {
      c->cdr = nullptr;
      return;
    }
    v = c->cdr;
  }
}

void unmark_walk(mpsValue v) {
  while (v && (v->type & kMpscMark)) {
    v->type &= ~kMpscMark;
    uint8_t t = type_of(v);
    if (t == MPSC_ARRAY) {
      mps_array* a = static_cast<mps_array*>(v);
      for (size_t i = 0; a->elements && i <= a->last; ++i) unmark_walk(a->elements[i]);
      return;
    }
    if (t != MPSC_LIST) return;
    unmark_walk(static_cast<mps_cons*>(v)->car);
    v = static_cast<mps_cons*>(v)->cdr;
  }
}

// A typed array owns its vector (a string array its texts too): the
// arrays a peer sends have no other owner.
void free_typed_vector(mps_typed_array* a) {
  if ((a->type & ~kMpscMark) == MPSC_STRING_ARRAY)
    for (int32_t i = 0; i < a->count; ++i) std::free(static_cast<char**>(a->elements)[i]);
  std::free(a->elements);
  a->elements = nullptr;
}

void free_walk(mpsValue v) {
  while (v) {
    uint8_t t = type_of(v);
    switch (t) {
      case MPSC_SYMBOL: return;
      case MPSC_ARRAY: {
        mps_array* a = static_cast<mps_array*>(v);
        for (size_t i = 0; a->elements && i <= a->last; ++i) free_walk(a->elements[i]);
        std::free(a->elements);
        break;
      }
      case MPSC_STRING: std::free(static_cast<mps_string*>(v)->text); break;
      case MPSC_LIST: {
        mps_cons* c = static_cast<mps_cons*>(v);
        free_walk(c->car);
        mpsValue next = c->cdr;
        std::free(c);
        v = next;
        continue;
      }
      case MPSC_EF: remove_ef(static_cast<mps_ef*>(v)); break;
      case MPSC_PTR: std::free(static_cast<mps_ptr*>(v)->text); break;
      case MPSC_INT_ARRAY:
      case MPSC_FLOAT_ARRAY:
      case MPSC_STRING_ARRAY:
      case MPSC_BYTE_ARRAY: free_typed_vector(static_cast<mps_typed_array*>(v)); break;
      default: break;
    }
    std::free(v);
    return;
  }
}

void print_value(FILE* out, mpsValue v) {
  switch (type_of(v)) {
    case 0: std::fputs(" nil", out); break;
    case MPSC_SYMBOL: std::fprintf(out, " %s", static_cast<mps_symbol*>(v)->name); break;
    case MPSC_LIST:
      std::fputs(" (", out);
      for (mpsValue c = v; type_of(c) == MPSC_LIST; c = mpsCdr(c)) print_value(out, mpsCar(c));
      std::fputs(" )", out);
      break;
    case MPSC_INT: std::fprintf(out, " %d", mpsIntValue(v)); break;
    case MPSC_FLOAT: std::fprintf(out, " %g", mpsFloatValue(v)); break;
    case MPSC_STRING: std::fprintf(out, " \"%s\"", mpsStringValue(v)); break;
    case MPSC_EF: std::fprintf(out, " #%s#", mpsSymbolName(static_cast<mps_ef*>(v)->function)); break;
    case MPSC_ARRAY: {
      std::fputs(" [", out);
      mps_array* a = static_cast<mps_array*>(v);
      for (size_t i = 0; i <= a->last; ++i) print_value(out, a->elements[i]);
      std::fputs(" ]", out);
      break;
    }
    case MPSC_PTR: {
      mps_ptr* p = static_cast<mps_ptr*>(v);
      if (p->remote == kMpscRemotePtr) std::fprintf(out, " rptr:%s", p->text);
      else std::fprintf(out, " ptr:%p", p->address);
      break;
    }
    default: break;
  }
}

mpsValue make_typed(uint8_t type, int32_t count, void* elements) {
  mps_typed_array* c = make_cell<mps_typed_array>(type);
  if (!c) return nullptr;
  c->count = count;
  c->elements = elements;
  return c;
}

mpsValue copy_value(mpsValue v, bool deep) {
  auto element = [deep](mpsValue e) { return deep ? copy_value(e, true) : e; };
  switch (type_of(v)) {
    case 0:
    case MPSC_SYMBOL: return v;
    case MPSC_LIST: {
      mpsValue head = nullptr, tail = nullptr;
      for (mpsValue c = v; type_of(c) == MPSC_LIST; c = mpsCdr(c)) {
        mpsValue cell = mpsMakeCons(element(mpsCar(c)), nullptr);
        if (tail) mpsSetCdr(tail, cell);
        else head = cell;
        tail = cell;
      }
      return head;
    }
    case MPSC_INT: return deep ? mpsMakeInt(mpsIntValue(v)) : v;
    case MPSC_FLOAT: return deep ? mpsMakeFloat(mpsFloatValue(v)) : v;
    case MPSC_STRING: return deep ? mpsMakeString(mpsStringValue(v)) : v;
    case MPSC_ARRAY: {
      mps_array* a = static_cast<mps_array*>(v);
      mpsValue out = mpsMakeArray(int(a->last) + 1);
      if (!out) return nullptr;
      for (size_t i = 0; i <= a->last; ++i) static_cast<mps_array*>(out)->elements[i] = element(a->elements[i]);
      return out;
    }
    case MPSC_PTR: {
      if (!deep) return v;
      mps_ptr* p = static_cast<mps_ptr*>(v);
      return p->remote == kMpscRemotePtr ? mpsMakeRemotePtr(p->text) : mpsMakePtr(p->address);
    }
    case MPSC_EF: {
      if (!deep) return v;
      mps_ef* e = static_cast<mps_ef*>(v);
      mps_ef* c = make_cell<mps_ef>(MPSC_EF);
      if (!c) return nullptr;
      c->blocking = e->blocking;
      c->handle = e->handle;
      c->function = e->function;
      add_ef(c);
      return c;
    }
    case MPSC_INT_ARRAY:
    case MPSC_FLOAT_ARRAY:
    case MPSC_STRING_ARRAY:
    case MPSC_BYTE_ARRAY: {
      if (!deep) return v;
      // The copy owns a vector of its own, as every typed array does.
      const mps_typed_array* a = static_cast<mps_typed_array*>(v);
      uint8_t t = type_of(v);
      size_t unit = t == MPSC_INT_ARRAY ? sizeof(int32_t) : t == MPSC_FLOAT_ARRAY ? sizeof(double)
                    : t == MPSC_STRING_ARRAY ? sizeof(char*) : 1;
      size_t n = a->count > 0 ? size_t(a->count) : 0;
      void* elements = std::malloc(n * unit + 1);
      if (!elements) {
        mpscError("mpsCopyDeep", "no more memory");
        return nullptr;
      }
      if (n) std::memcpy(elements, a->elements, n * unit);
      if (t == MPSC_STRING_ARRAY)
        for (size_t i = 0; i < n; ++i) static_cast<char**>(elements)[i] = copy_text(static_cast<char**>(a->elements)[i]);
      return make_typed(t, a->count, elements);
    }
    default:
      if (deep) mpscLog(1, "mpsCopyDeep", " Unknown type: %d\n", type_of(v));
      return deep ? nullptr : v;
  }
}


}  // namespace

void mpsc_init_alloc() {
  if (!symbol_table) symbol_table = static_cast<mps_symbol**>(std::calloc(kSymbolBuckets, sizeof(mps_symbol*)));
  if (!symbol_table) mpscError("initAlloc", "no more memory for mpsSymtbl");
  arena_on = false;
  pages.clear();
  current_page = 0;
  ef_table.assign(kEFBlock, nullptr);
}

// ---- constructors ------------------------------------------------------------------

mpsValue mpsMakeCons(mpsValue car, mpsValue cdr) {
  mps_cons* c = make_cell<mps_cons>(MPSC_LIST);
  if (!c) return nullptr;
  c->car = car;
  c->cdr = cdr;
  return c;
}
mpsValue mpsList1(mpsValue a) { return mpsMakeCons(a, nullptr); }
mpsValue mpsList2(mpsValue a, mpsValue b) { return mpsMakeCons(a, mpsList1(b)); }
mpsValue mpsList3(mpsValue a, mpsValue b, mpsValue c) { return mpsMakeCons(a, mpsList2(b, c)); }
mpsValue mpsList4(mpsValue a, mpsValue b, mpsValue c, mpsValue d) { return mpsMakeCons(a, mpsList3(b, c, d)); }

mpsValue mpsMakeInt(int32_t value) {
  mps_int* c = make_cell<mps_int>(MPSC_INT);
  if (c) c->value = value;
  return c;
}
mpsValue mpsMakeFloat(double value) {
  mps_float* c = make_cell<mps_float>(MPSC_FLOAT);
  if (c) c->value = value;
  return c;
}
mpsValue mpsMakeString(const char* text) {
  mps_string* c = make_cell<mps_string>(MPSC_STRING);
  if (c) c->text = copy_text(text ? text : "");
  return c;
}
mpsValue mpsMakePtr(void* address) {
  mps_ptr* c = make_cell<mps_ptr>(MPSC_PTR);
  if (!c) return nullptr;
  c->remote = kMpscLocalPtr;
  c->address = address;
  return c;
}
mpsValue mpsMakeRemotePtr(const char* text) {
  mps_ptr* c = make_cell<mps_ptr>(MPSC_PTR);
  if (!c) return nullptr;
  c->remote = kMpscRemotePtr;
  c->text = copy_text(text ? text : "");
  return c;
}
mpsValue mpsMakeIntArray(int32_t count, int32_t* elements) { return make_typed(MPSC_INT_ARRAY, count, elements); }
mpsValue mpsMakeFloatArray(int32_t count, double* elements) {
  return make_typed(MPSC_FLOAT_ARRAY, count, elements);
}
mpsValue mpsMakeStringArray(int32_t count, char** elements) {
  return make_typed(MPSC_STRING_ARRAY, count, elements);
}
mpsValue mpsMakeByteArray(int32_t count, unsigned char* elements) {
  return make_typed(MPSC_BYTE_ARRAY, count, elements);
}

mpsValue mpsMakeArray(int count) {
  // The last index is kept in 16 bits.
  if (count < 1 || count > 65536) {
    mpscErrorF("mpsMakeArray", "bad array size %d", count);
    return nullptr;
  }
  mps_array* c = make_cell<mps_array>(MPSC_ARRAY);
  if (!c) return nullptr;
  c->last = uint16_t(count - 1);
  c->elements = static_cast<mpsValue*>(std::calloc(size_t(count), sizeof(mpsValue)));
  if (!c->elements) {
    mpscError("mpsMakeArray", "no more memory");
    return nullptr;
  }
  return c;
}

mpsValue mpsMakeEF(mpsHandle* handle, mpsValue symbol) {
  mps_ef* c = make_cell<mps_ef>(MPSC_EF, true);
  if (!c) return nullptr;
  c->blocking = 0;
  c->handle = handle;
  c->function = symbol;
  add_ef(c);
  return c;
}

// ---- accessors and predicates ----------------------------------------------------------

int32_t mpsIntValue(mpsValue v) { return type_of(v) == MPSC_INT ? static_cast<mps_int*>(v)->value : 0; }
double mpsFloatValue(mpsValue v) { return type_of(v) == MPSC_FLOAT ? static_cast<mps_float*>(v)->value : 0.0; }
const char* mpsStringValue(mpsValue v) {
  if (type_of(v) == MPSC_STRING) return static_cast<mps_string*>(v)->text;
  if (type_of(v) == MPSC_SYMBOL) return static_cast<mps_symbol*>(v)->name;
  return nullptr;
}
void* mpsPtrValue(mpsValue v) {
  return mpsIsLocalPtr(v) ? static_cast<mps_ptr*>(v)->address : nullptr;
}
const char* mpsRemotePtrValue(mpsValue v) {
  return type_of(v) == MPSC_PTR && static_cast<mps_ptr*>(v)->remote == kMpscRemotePtr
             ? static_cast<mps_ptr*>(v)->text
             : nullptr;
}
const char* mpsSymbolName(mpsValue v) {
  return type_of(v) == MPSC_SYMBOL ? static_cast<mps_symbol*>(v)->name : nullptr;
}
int mpsArrayLast(mpsValue v) { return type_of(v) == MPSC_ARRAY ? static_cast<mps_array*>(v)->last : -1; }
mpsValue* mpsArrayVector(mpsValue v) {
  return type_of(v) == MPSC_ARRAY ? static_cast<mps_array*>(v)->elements : nullptr;
}
mpsValue mpsCar(mpsValue v) { return type_of(v) == MPSC_LIST ? static_cast<mps_cons*>(v)->car : nullptr; }
mpsValue mpsCdr(mpsValue v) { return type_of(v) == MPSC_LIST ? static_cast<mps_cons*>(v)->cdr : nullptr; }
int32_t mpsTypedArrayCount(mpsValue v) {
  return type_of(v) >= MPSC_INT_ARRAY && type_of(v) <= MPSC_BYTE_ARRAY ? static_cast<mps_typed_array*>(v)->count : 0;
}
void* mpsTypedArrayVector(mpsValue v) {
  return type_of(v) >= MPSC_INT_ARRAY && type_of(v) <= MPSC_BYTE_ARRAY ? static_cast<mps_typed_array*>(v)->elements
                                                                         : nullptr;
}
void mpsSetCar(mpsValue cell, mpsValue v) {
  if (type_of(cell) == MPSC_LIST) static_cast<mps_cons*>(cell)->car = v;
}
void mpsSetCdr(mpsValue cell, mpsValue v) {
  if (type_of(cell) == MPSC_LIST) static_cast<mps_cons*>(cell)->cdr = v;
}

bool mpsIsInt(mpsValue v) { return type_of(v) == MPSC_INT; }
bool mpsIsFloat(mpsValue v) { return type_of(v) == MPSC_FLOAT; }
bool mpsIsSymbol(mpsValue v) { return type_of(v) == MPSC_SYMBOL; }
bool mpsIsString(mpsValue v) { return type_of(v) == MPSC_STRING; }
bool mpsIsArray(mpsValue v) { return type_of(v) == MPSC_ARRAY; }
bool mpsIsLocalPtr(mpsValue v) {
  return type_of(v) == MPSC_PTR && static_cast<mps_ptr*>(v)->remote != kMpscRemotePtr;
}
bool mpsIsUserObject(mpsValue v) { return type_of(v) == 11; }
bool mpsIsList(mpsValue v) { return type_of(v) == MPSC_LIST; }
bool mpsIsIntArray(mpsValue v) { return type_of(v) == MPSC_INT_ARRAY; }
bool mpsIsFloatArray(mpsValue v) { return type_of(v) == MPSC_FLOAT_ARRAY; }
bool mpsIsStringArray(mpsValue v) { return type_of(v) == MPSC_STRING_ARRAY; }
bool mpsIsByteArray(mpsValue v) { return type_of(v) == MPSC_BYTE_ARRAY; }
bool mpsIsEF(mpsValue v) { return type_of(v) == MPSC_EF; }
bool mpsIsNil(mpsValue v) { return v == nullptr; }
bool mpsIsNotNil(mpsValue v) { return v != nullptr; }

// ---- lists ---------------------------------------------------------------------------

mpsValue mpsLastCell(mpsValue list) {
  if (!mpsIsList(list)) return nullptr;
  while (mpsIsList(mpsCdr(list))) list = mpsCdr(list);
  return list;
}

mpsValue mpsAppendElement(mpsValue v, mpsValue list) {
  mpsValue cell = mpsMakeCons(v, nullptr);
  if (!mpsIsList(list)) return cell;
  mpsSetCdr(mpsLastCell(list), cell);
  return list;
}

mpsValue mpsJoin(mpsValue first, mpsValue second) {
  if (!first && !second) return nullptr;
  bool a = mpsIsList(first), b = mpsIsList(second);
  if (!a && !b) return mpsList2(first, second);
  if (a && b) {
    mpsSetCdr(mpsLastCell(first), second);
    return first;
  }
  if (a) return mpsAppendElement(second, first);
  return mpsMakeCons(first, second);
}

mpsValue mpsBuildList(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  mpsValue list = nullptr;
  for (const char* f = format; *f; ++f) {
    if (*f != '%') continue;
    if (!f[1]) break;
    mpsValue element;
    switch (*++f) {
      case '?': element = mpsIntern("__MPSVAR__"); break;
      case 'S': element = mpsIntern(va_arg(ap, const char*)); break;
      case 'a':
      case 'l': element = va_arg(ap, mpsValue); break;
      case 'd': element = mpsMakeInt(va_arg(ap, int)); break;
      case 'f': element = mpsMakeFloat(va_arg(ap, double)); break;
      case 'p': element = mpsMakePtr(va_arg(ap, void*)); break;
      case 's': element = mpsMakeString(va_arg(ap, const char*)); break;
      default: continue;
    }
    list = mpsAppendElement(element, list);
  }
  va_end(ap);
  return list;
}

int mpsLength(mpsValue v) {
  int n = 0;
  for (mpsValue c = v; c; c = mpsCdr(c)) {
    if (!mpsIsList(c)) return 0;
    ++n;
  }
  return n;
}

mpsValue mpsNth(mpsValue v, int index) {
  if (mpsIsArray(v)) {
    mps_array* a = static_cast<mps_array*>(v);
    return index >= 0 && index <= int(a->last) ? a->elements[index] : nullptr;
  }
  if (!mpsIsList(v) || index < 1) return nullptr;
  for (int i = 1; i < index && v; ++i) v = mpsCdr(v);
  return mpsCar(v);
}

void mpsSetNth(mpsValue v, int index, mpsValue element) {
  if (mpsIsArray(v)) {
    mps_array* a = static_cast<mps_array*>(v);
    if (index >= 0 && index <= int(a->last)) a->elements[index] = element;
    return;
  }
  if (!mpsIsList(v) || index < 1) return;
  for (int i = 1; i < index && v; ++i) v = mpsCdr(v);
  mpsSetCar(v, element);
}

int mpsTypeOf(mpsValue v) {
  switch (type_of(v)) {
    case 0: return 3;
    case 1: return 1;
    case MPSC_SYMBOL: return 2;
    case MPSC_LIST: return 3;
    case MPSC_INT: return 4;
    case 6: return 5;
    case MPSC_FLOAT: return 6;
    case MPSC_STRING: return 7;
    case MPSC_ARRAY: return 8;
    case MPSC_EF: return 10;
    case MPSC_INT_ARRAY: return 11;
    case MPSC_STRING_ARRAY: return 12;
    case MPSC_FLOAT_ARRAY: return 13;
    case MPSC_BYTE_ARRAY: return 14;
    default: return 15;
  }
}

bool mpsEqual(mpsValue a, mpsValue b) {
  if (a == b) return true;
  if (!a || !b) return false;
  uint8_t ta = type_of(a), tb = type_of(b);
  if (ta != tb) {
    if (ta == MPSC_INT && tb == MPSC_FLOAT) return double(mpsIntValue(a)) == mpsFloatValue(b);
    if (ta == MPSC_FLOAT && tb == MPSC_INT) return mpsFloatValue(a) == double(mpsIntValue(b));
    return false;
  }
  switch (ta) {
    case MPSC_LIST: return mpsEqual(mpsCar(a), mpsCar(b)) && mpsEqual(mpsCdr(a), mpsCdr(b));
    case MPSC_INT: return mpsIntValue(a) == mpsIntValue(b);
    case MPSC_FLOAT: return std::fabs(mpsFloatValue(a) - mpsFloatValue(b)) < 1e-6;
    case MPSC_STRING: return std::strcmp(mpsStringValue(a), mpsStringValue(b)) == 0;
    case MPSC_PTR: {
      mps_ptr* p = static_cast<mps_ptr*>(a);
      mps_ptr* q = static_cast<mps_ptr*>(b);
      if (p->remote != q->remote) return false;
      return p->remote == kMpscRemotePtr ? std::strcmp(p->text, q->text) == 0 : p->address == q->address;
    }
    default: return false;
  }
}

void mpsPrint(FILE* stream, mpsValue v) { print_value(stream ? stream : stdout, v); }

mpsValue mpsCopyDeep(mpsValue v) { return copy_value(v, true); }
mpsValue mpsCopy(mpsValue v) { return copy_value(v, false); }

void mpsFreeDeep(mpsValue v) {
  if (arena_on || !v) return;
  mark_walk(v);
  unmark_walk(v);
  free_walk(v);
}

void mpsFreeSpine(mpsValue v) {
  if (arena_on) return;
  if (!mpsIsList(v)) {
    free_walk(v);
    return;
  }
  while (mpsIsList(v)) {
    mpsValue next = mpsCdr(v);
    std::free(v);
    v = next;
  }
}

// ---- symbols -------------------------------------------------------------------------

namespace {
mps_symbol* lookup(const char* name, bool create) {
  if (!symbol_table || !name) return nullptr;
  uint32_t h = 0;
  for (const char* c = name; *c; ++c) h = (h * 3u) ^ uint32_t(int32_t(static_cast<signed char>(*c)));
  mps_symbol*& bucket = symbol_table[h % kSymbolBuckets];
  for (mps_symbol* s = bucket; s; s = s->next)
    if (std::strcmp(s->name, name) == 0) return s;
  if (!create) return nullptr;
  // Symbols live for the process: never in the arena.
  mps_symbol* s = make_cell<mps_symbol>(MPSC_SYMBOL, true);
  if (!s || !(s->name = copy_text(name))) {
    mpscError("lookup ", "no more memory");
    return nullptr;
  }
  s->next = bucket;
  bucket = s;
  mpscLog(1, "lookup", " (symb:%s)\n", name);
  return s;
}
}  // namespace

mps_symbol* mpsIntern(const char* name) { return lookup(name, true); }
mps_symbol* mpsFindSymbol(const char* name) { return lookup(name, false); }

// ---- encapsulated functions ---------------------------------------------------------------

size_t mpsEFTableSlots() { return ef_table.size(); }

void mpsInvalidateEFs(mpsHandle* h) {
  for (mps_ef* e : ef_table)
    if (e && e->handle == h) e->handle = nullptr;
}

// ---- the arena -------------------------------------------------------------------------

void mpsUseGC() {
  if (!mpscCheckInit("mpsUseGC")) return;
  if (pages.empty()) pages.resize(kPageRecords);
  current_page = 0;
  if (!pages[0].start) {
    pages[0].start = static_cast<char*>(std::malloc(kPageSize));
    if (!pages[0].start) {
      mpscError("mpsUseGC", "no more memory");
      return;
    }
    pages[0].end = pages[0].start + kPageSize;
  }
  std::memset(pages[0].start, 0, kPageSize);
  pages[0].next = pages[0].start;
  arena_on = true;
}

void mpsGC() {
  if (!arena_on) return;
  if (hold_count > 0) {
    collection_wanted = true;
    return;
  }
  const page& first = pages[0];
  if (first.next == first.start) return;
  if (current_page == 0 && size_t(first.next - first.start) < 12288) return;
  mpscLog(1, "mpsGC", " (index:%d)\n", int(current_page));
  collection_wanted = false;
  ++collections;
  for (size_t i = 0; i <= current_page; ++i) {
    page& p = pages[i];
    if (!p.start) continue;
    if (p.next < p.start || p.next > p.end) {
      mpscError("mpsGC", "heap page corruption");
      continue;
    }
    for (char* c = p.start; c < p.next;) {
      mpsValue v = reinterpret_cast<mpsValue>(c);
      uint8_t t = type_of(v);
      if (t == 0) break;  // the rest of the page was never used
      if (t == MPSC_EF) remove_ef(static_cast<mps_ef*>(v));
      else if (t == MPSC_STRING) std::free(static_cast<mps_string*>(v)->text);
      else if (t == MPSC_ARRAY) std::free(static_cast<mps_array*>(v)->elements);
      else if (t == MPSC_PTR) std::free(static_cast<mps_ptr*>(v)->text);
      else if (t >= MPSC_INT_ARRAY && t <= MPSC_BYTE_ARRAY) free_typed_vector(static_cast<mps_typed_array*>(v));
      c += rounded(cell_size(t));
    }
    std::memset(p.start, 0xAB, kPageSize);
    p.next = p.start;
  }
  // The next allocation clears the page it starts.
  std::memset(pages[0].start, 0, kPageSize);
  current_page = 0;
}

void mpsGCHold() { ++hold_count; }

void mpsGCRelease() {
  if (hold_count > 0) --hold_count;
  if (hold_count == 0 && collection_wanted) mpsGC();
}

mpsValue mpsCopyOutOfHeap(mpsValue v) {
  if (!arena_on) return v;
  arena_on = false;
  mpsValue out = mpsCopyDeep(v);
  arena_on = true;
  return out;
}

void mpsFreeOutOfHeap(mpsValue v) {
  if (!arena_on) return;
  arena_on = false;
  free_walk(v);
  arena_on = true;
}

int mpsGCCount() { return collections; }

void mpsc_gc_stat(FILE* listing, int selector) {
  if (selector != 0 || !listing) {
    mpscLog(1, "mpsGCStat", " unrecognizable stdout specification\n");
    return;
  }
  int allocated = 0;
  for (const page& p : pages)
    if (p.start) ++allocated;
  std::fprintf(listing,
               "\n\nMPSC Heap Info\n     Table entries   : %d\n     Current Index   : %d\n"
               "     Pages Allocated : %d\n     GC Enabled      : %s\n     GC Count        : %d\n\n\n",
               int(pages.size()), int(current_page), allocated, hold_count == 0 ? "Yes" : "No", collections);
}

// ---- handles -------------------------------------------------------------------------

int mpsc_default_timeout();

mpsHandle* mpsMakeHandle(int kind) {
  if (!mpscIsInitialized()) {
    mpscError("mpsMakeHandle", "MPS layer not initialized");
    return nullptr;
  }
  mpsHandle* h = new mpsHandle;
  h->kind = kind;
  h->timeout = mpsc_default_timeout();
  mpscLog(1, "mpsMakeHandle", " (handle:0x%p) (type:%d)\n", static_cast<void*>(h), kind);
  return h;
}

void mpsc_close_socket(int sock);

namespace {
// A handle without a queue needs no timer, and a freed one must not be
// called back.
void stop_write_timer(mpsHandle* h) {
  if (!h->write_timer) return;
  emRemoveTimeout(h->write_timer_id);
  h->write_timer = false;
}
}  // namespace

mpsHandle* mpsObsoleteHandle(mpsHandle* h) {
  mpscLog(1, "mpsObsoleteHandle", " (sock:%d) (handle:0x%p)\n", h->sock, static_cast<void*>(h));
  if (h->sock > 0) mpsc_close_socket(h->sock);
  h->sock = 0;
  h->timeout = 0;
  h->protocol = 0;
  h->saved_input.clear();
  h->saved_length = h->saved_position = 0;
  h->service = nullptr;
  h->kind = MPSC_OBSOLETE;
  h->output.clear();
  stop_write_timer(h);
  return h;
}

void mpsFreeHandle(mpsHandle* h) {
  mpscLog(1, "mpsFreeHandle", " (handle:0x%p)\n", static_cast<void*>(h));
  stop_write_timer(h);
  h->kind = MPSC_FREED;
  delete h;
}

}  // namespace mpsc
