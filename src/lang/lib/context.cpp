// Context builds, context files and their loading.
//
// The file keeps 32-bit words and 32-bit addresses whatever the platform's
// word, so its cells are translated on the way out and in.  The writer
// gives every saved cell a file address of its own (block i at
// 0x00100000 + i * 4096, cell k of the block at 24 + k * file cell size);
// string, array and user-type pair blocks get fixed bases.  The reader
// makes one heap cell per live file cell and maps file addresses onto them,
// so an address that leads nowhere reads as nil, as a missing page does.
#include "lang/lib/context.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/core/context_toc.h"
#include "lang/core/native_call.h"
#include "lang/core/toplevel.h"
#include "lang/lib/autoload.h"
#include "lang/lib/files.h"
#include "lang/lib/objects.h"
#include "lang/lib/ports.h"
#include "lang/lib/safe_eval.h"
#include "lang/lib/system.h"
#include "runtime/durable_files.h"
#include "runtime/kw_paths.h"

namespace il {
namespace {

constexpr uint32_t kOrderMark = 0x01020304;
constexpr int kVersion = 601;
constexpr int kHeaderBytes = 84;
constexpr int kMaxHeaderSize = 10240;
constexpr int kBlockHeader = 24;
constexpr int kBlockSpace = 4072;
constexpr int kMaxContexts = 300;
constexpr int kMaxPairs = 10000;
constexpr uint32_t kFirstPage = 0x00100000;
constexpr uint32_t kStringBase = 0x40000000;
constexpr uint32_t kArrayBase = 0x50000000;
constexpr uint32_t kPairBase = 0x60000000;
constexpr uint32_t kUnboundMark = 0x0000F000;

// Cell sizes in the file, by type.
int file_cell_size(int type) {
  switch (type) {
    case IL_FUNOBJ: return 20;
    case IL_LIST: return 12;
    case IL_FIXNUM: return 8;
    case IL_SYMBOL: return 28;
    case IL_STDOBJ: case IL_ENVOBJ: return 12;
    case IL_FLONUM: return 16;
    case IL_STRING: return 8;
    case IL_ARRAY: return 16;
    case IL_OTHER: return 8;
    default: return type >= kFirstUserType && type <= kLastUserType ? 8 : 0;
  }
}

bool is_user_page_type(int type) {
  return type == IL_OTHER || (type >= kFirstUserType && type <= kLastUserType);
}

char current_name[13] = "";
// The definition lines of a build: the directory makeCapContext builds
// into, its two open trap files and the function-name prefixes used.
std::string build_dir;
FILE* trap_files[2] = {nullptr, nullptr};
std::string trap_paths[2];
struct UsedPrefix {
  std::string prefix;
  int uses;
};
std::vector<UsedPrefix> used_prefixes;
const char* default_tag = nullptr;
ilValue base_oblist = 0, base_defstruct = 0;
int first_build_done = 0;
std::vector<std::string> loaded_contexts;

void set_symbol_value(const char* name, ilValue v) { symbol_cell(ilIntern(name))->value = v; }

// Restores the control stack (and so every binding made) when it goes.
struct StackGuard {
  iliFrame* top = iliES.ks_top;
  ~StackGuard() {
    if (iliES.ks_top > top) iliUnwindKS(iliES.ks_top, top);
  }
};

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }

bool heap_cell(uintptr_t a) { return a && (on_dynamic_page(a) || on_static_page(a)); }

// ---- writing -----------------------------------------------------------

enum SlotKind : uint8_t {
  S_FREE,       // a free cell
  S_CELL,       // a live cell of the build, or a copy of an earlier atom
  S_DEEP_LIST,  // a copy of an earlier list cell (exported values)
  S_EXPORT,     // the copy of an earlier symbol
  S_PAIR,       // a list cell made here: car value, cdr the next made cell
  S_NAME,       // a string made here: text offset in the string block
  S_EMPTY_VEC,  // the shared empty vector
};
struct Slot {
  SlotKind kind = S_FREE;
  uintptr_t src = 0;   // the native cell, or the car value of S_PAIR
  uint32_t next = 0;   // S_PAIR: the cdr's file address; S_NAME: text offset
  uint32_t length = 0; // S_NAME: text length
};
struct OutPage {
  int type = 0;
  uint16_t flags = 0;
  uint32_t address = 0;
  std::vector<Slot> slots;
  int capacity() const { return kBlockSpace / file_cell_size(type); }
};

struct Writer {
  std::vector<OutPage> pages;      // saved pages first, then the made ones
  size_t saved_pages = 0;
  std::unordered_map<uintptr_t, uint32_t> address;  // native cell -> file
  std::unordered_map<int, size_t> open_copy_page;   // type -> page being filled
  int export_page = -1;
  std::string strings;
  std::vector<uint32_t> arrays;
  std::vector<uint32_t> pairs;
  uint32_t empty_vector = 0;
  long exported = 0;
  long vector_bytes = 0, code_bytes = 0;

  uint32_t next_page_address() const { return kFirstPage + uint32_t(pages.size()) * 4096; }

  uint32_t add_slot(size_t page_index, const Slot& s) {
    OutPage& p = pages[page_index];
    uint32_t at = p.address + kBlockHeader + uint32_t(p.slots.size() * file_cell_size(p.type));
    p.slots.push_back(s);
    return at;
  }
  size_t page_with_room(int type, bool exported_symbols) {
    int* reuse = exported_symbols ? &export_page : nullptr;
    size_t index;
    if (reuse && *reuse >= 0 && pages[*reuse].slots.size() < size_t(pages[*reuse].capacity()))
      return size_t(*reuse);
    if (!reuse) {
      auto it = open_copy_page.find(type);
      if (it != open_copy_page.end() && pages[it->second].slots.size() < size_t(pages[it->second].capacity()))
        return it->second;
    }
    OutPage p;
    p.type = type;
    p.flags = exported_symbols ? kStaticPage : 0;
    p.address = next_page_address();
    pages.push_back(p);
    index = pages.size() - 1;
    if (reuse)
      *reuse = int(index);
    else
      open_copy_page[type] = index;
    return index;
  }
  uint32_t made_cell(int type, const Slot& s, bool exported_symbols = false) {
    return add_slot(page_with_room(type, exported_symbols), s);
  }

  uint32_t text(const char* s, size_t n) {
    uint32_t at = uint32_t(strings.size());
    strings.append(s, n);
    strings.push_back('\0');
    return at;
  }

  bool is_base(ilValue v) const { return v && (v == base_oblist || v == base_defstruct); }

  void report_list(const char* field, uintptr_t at, ilValue v) {
    ilPrintOut("INTER-CONTEXT ERROR: %s(%p) not in current context *%s*; points to context *%s*:%s\n",
                field, reinterpret_cast<void*>(at), current_name, page_of(v & ~uintptr_t(3))->tag,
                ilPrintToString(v).c_str());
  }

  // The file word of a value.  deep: lists of earlier contexts are copied
  // (values and property lists of exported symbols) instead of reported.
  uint32_t word(ilValue v, const char* field, uintptr_t at, bool deep) {
    if (v == 0) return 0;
    if (v & 1) return uint32_t(v);
    if (v == sym.unbound) return kUnboundMark;
    if (v == ilEmptyVector()) {
      if (!empty_vector) empty_vector = made_cell(IL_ARRAY, Slot{S_EMPTY_VEC, 0, 0, 0});
      return empty_vector;
    }
    uintptr_t cell = v & ~uintptr_t(3);
    auto it = address.find(cell);
    if (it != address.end()) return it->second + uint32_t(v & 3);
    if (!heap_cell(cell)) return 0;
    PageHeader* page = page_of(cell);
    if (!(page->flags & kEarlierContextPage)) return 0;  // a cell the save drops
    int type = ilCellType(cell);
    switch (type) {
      case IL_SYMBOL: {
        uint32_t a = made_cell(IL_SYMBOL, Slot{S_EXPORT, cell, 0, 0}, true);
        address[cell] = a;
        ++exported;
        return a;
      }
      case IL_FIXNUM: case IL_FLONUM: case IL_STRING: {
        uint32_t a = made_cell(type, Slot{S_CELL, cell, 0, 0});
        address[cell] = a;
        return a;
      }
      case IL_LIST:
        if (is_base(v)) return 0;
        if (deep) {
          uint32_t a = made_cell(IL_LIST, Slot{S_DEEP_LIST, cell, 0, 0});
          address[cell] = a;
          return a + 2;
        }
        if (std::strcmp(field, "cdr") == 0 && ilIsListWord(v) && car_of(v) == sym.cxtExport) return 0;
        report_list(field, at, v);
        return 0;
      case IL_ARRAY: case IL_FUNOBJ: case IL_STDOBJ: case IL_ENVOBJ:
        if (!deep) report_list(field, at, v);
        return 0;
      default:
        return 0;
    }
  }

  // A symbol field: built-in functions, ports and pointer numbers are not
  // carried; earlier lists and arrays are reported.
  uint32_t symbol_field(ilValue v, const char* field, SymbolCell* s, bool deep) {
    if (v == 0 || (v & 1) || v == sym.unbound) return word(v, field, 0, deep);
    uintptr_t cell = v & ~uintptr_t(3);
    if (!heap_cell(cell)) return 0;
    int type = ilCellType(cell);
    if (type == IL_BINARY || type == IL_PORT || type == IL_PTRNUM) return 0;
    if (!deep && !address.count(cell) && (page_of(cell)->flags & kEarlierContextPage) &&
        (type == IL_LIST || type == IL_ARRAY || type == IL_FUNOBJ || type == IL_STDOBJ ||
         type == IL_ENVOBJ)) {
      if (is_base(v)) return 0;
      ilPrintOut("INTER-CONTEXT ERROR : %s field on symbol-%s- in current context *%s* points to context *%s*\n",
                  field, s->pname ? s->pname : "", current_name, page_of(cell)->tag);
      return 0;
    }
    return word(v, field, reinterpret_cast<uintptr_t>(s), deep);
  }

  // The property list of an exported symbol, without the build's marks.
  uint32_t export_plist(ilValue plist) {
    std::vector<std::pair<ilValue, ilValue>> kept;
    for (ilValue p = plist; ilIsListWord(p) && ilIsListWord(cdr_of(p)); p = cdr_of(cdr_of(p))) {
      ilValue key = car_of(p);
      if (key == sym.context || key == sym.cxtExport) continue;
      kept.emplace_back(key, car_of(cdr_of(p)));
    }
    // Made back to front so that each cell knows its successor.
    uint32_t next = 0;
    for (size_t i = kept.size(); i-- > 0;) {
      next = made_cell(IL_LIST, Slot{S_PAIR, kept[i].second, next, 0}) + 2;
      next = made_cell(IL_LIST, Slot{S_PAIR, kept[i].first, next, 0}) + 2;
    }
    return next;
  }

  uint32_t vector(const ilValue* v, long n, const char* field, uintptr_t at, bool code) {
    uint32_t base = kArrayBase + uint32_t(arrays.size() * 4);
    size_t first = arrays.size();
    (code ? code_bytes : vector_bytes) += 4 * (n > 0 ? n : 0);
    arrays.resize(first + size_t(n > 0 ? n : 0));
    for (long i = 0; i < n; ++i) {
      // Instruction words of code vectors are odd and kept as they are.
      uint32_t w = code && (v[i] & 1) ? uint32_t(v[i]) : word(v[i], field, at, false);
      arrays[first + size_t(i)] = w;
    }
    return base;
  }

  [[noreturn]] void too_large(ilValue v) {
    ilErrorWithValue("saveContext", "integer too large for a context file", v);
  }

  void cell_bytes(const OutPage& page, const Slot& s, std::vector<uint8_t>& out, size_t at) {
    int type = page.type;
    uintptr_t c = s.src;
    switch (s.kind) {
      case S_FREE:
        out[at] = IL_FREE;
        return;
      case S_EMPTY_VEC:
        out[at] = IL_ARRAY;
        put32(out, at + 4, uint32_t(-1));
        return;
      case S_PAIR:
        out[at] = IL_LIST;
        put32(out, at + 4, word(s.src, "car", 0, true));
        put32(out, at + 8, s.next);
        return;
      case S_NAME:
        out[at] = IL_STRING;
        out[at + 1] = uint8_t(s.length >> 16);
        put16(out, at + 2, uint16_t(s.length));
        put32(out, at + 4, kStringBase + s.next);
        return;
      case S_DEEP_LIST:
        out[at] = IL_LIST;
        put32(out, at + 4, word(cons_cell(c + 2)->car, "car", c, true));
        put32(out, at + 8, word(cons_cell(c + 2)->cdr, "cdr", c, true));
        return;
      case S_EXPORT: {
        auto* y = reinterpret_cast<SymbolCell*>(c);
        out[at] = IL_SYMBOL;
        out[at + 1] = y->flags, out[at + 2] = y->fn_flags, out[at + 3] = y->var_flags;
        put32(out, at + 4, kStringBase + text(y->pname, std::strlen(y->pname)));
        put32(out, at + 8, export_plist(y->plist));
        put32(out, at + 12, symbol_field(y->value, "value", y, true));
        // Only a function defined in the build travels with the copy; the
        // earlier one stays where the reader finds it already.
        auto fn = address.find(y->function);
        put32(out, at + 16, ilIsCellOf(y->function, IL_FUNOBJ) && fn != address.end() ? fn->second : 0);
        // Bits of the build's own name spaces are mapped where it loads;
        // the others have no record in the file and drop out there.
        put32(out, at + 24, y->name_space);
        return;
      }
      case S_CELL: break;
    }
    out[at] = uint8_t(type >= kFirstUserType ? IL_OTHER : type);
    switch (type) {
      case IL_LIST: {
        auto* k = reinterpret_cast<ConsCell*>(c);
        put32(out, at + 4, word(k->car, "car", c, false));
        put32(out, at + 8, word(k->cdr, "cdr", c, false));
        return;
      }
      case IL_FIXNUM: {
        int64_t n = reinterpret_cast<FixCell*>(c)->n;
        if (n < INT32_MIN || n > INT32_MAX) too_large(c);
        put32(out, at + 4, uint32_t(int32_t(n)));
        return;
      }
      case IL_FLONUM:
        std::memcpy(&out[at + 8], &reinterpret_cast<FloCell*>(c)->d, 8);
        return;
      case IL_STRING: {
        auto* t = reinterpret_cast<StringCell*>(c);
        size_t n = string_length(t);
        out[at + 1] = t->len_hi;
        put16(out, at + 2, t->len_lo);
        put32(out, at + 4, kStringBase + text(t->chars ? t->chars : "", t->chars ? n : 0));
        return;
      }
      case IL_SYMBOL: {
        auto* y = reinterpret_cast<SymbolCell*>(c);
        out[at + 1] = y->flags, out[at + 2] = y->fn_flags, out[at + 3] = y->var_flags;
        put32(out, at + 4, kStringBase + text(y->pname, std::strlen(y->pname)));
        put32(out, at + 8, symbol_field(y->plist, "plist", y, false));
        put32(out, at + 12, symbol_field(y->value, "value", y, false));
        put32(out, at + 16, symbol_field(y->function, "func", y, false));
        put32(out, at + 24, y->name_space);
        return;
      }
      case IL_ARRAY: {
        auto* a = reinterpret_cast<ArrayCell*>(c);
        out[at + 1] = a->b1, out[at + 2] = a->b2, out[at + 3] = a->flags;
        put32(out, at + 4, uint32_t(a->last));
        put32(out, at + 8, word(a->element_type, "array", c, false));
        put32(out, at + 12, a->last >= 0 ? vector(a->elements, long(a->last) + 1, "array", c, false) : 0);
        return;
      }
      case IL_FUNOBJ: {
        auto* f = reinterpret_cast<FunObjCell*>(c);
        out[at + 1] = f->kind_shape, out[at + 2] = f->flags, out[at + 3] = f->optional;
        put16(out, at + 4, f->required);
        if ((f->kind_shape & kFunKindMask) == kClosureKind) {
          put32(out, at + 8, word(f->source, "closure:code", c, false));
          put32(out, at + 12, word(reinterpret_cast<ilValue>(f->code), "closure:code", c, false));
          put32(out, at + 16, word(reinterpret_cast<ilValue>(f->entry), "closure:environment", c, false));
          return;
        }
        put16(out, at + 6, f->length);
        const ilValue* code = f->code;
        std::vector<ilValue> named;
        int kind = f->kind_shape & kFunKindMask;
        if (code && (kind == ilClassKind || kind == ilGenericKind)) {
          // Classes are saved by name: the file holds no pointer into the
          // context that made a super class or a cached class.
          named.assign(code, code + f->length);
          iliObjectWordsToNames(c, named.data());
          code = named.data();
        }
        uint32_t base = vector(code, f->code ? f->length : 0, "funobj", c, true);
        long entry = f->entry && f->code ? long(f->entry - f->code) : 0;
        if (entry < 0 || entry > f->length) entry = 0;
        put32(out, at + 12, base);
        put32(out, at + 16, base + uint32_t(entry * 4));
        return;
      }
      case IL_STDOBJ: case IL_ENVOBJ: {
        auto* o = reinterpret_cast<SlotsCell*>(c);
        const char* field = type == IL_STDOBJ ? "stdobj" : "env";
        out[at + 1] = o->flags;
        put16(out, at + 2, o->count);
        put32(out, at + 4, word(type == IL_STDOBJ ? iliSavedClassName(o->owner) : o->owner, field, c, false));
        put32(out, at + 8, vector(o->slots, o->slots ? o->count : 0, field, c, false));
        return;
      }
      default:
        if (is_user_page_type(type)) user_cell(c, type, out, at);
        return;
    }
  }

  // The pairs of every saved user-type cell, asked for before the pages
  // are chosen so that cells the save operations make are saved too.
  std::unordered_map<uintptr_t, std::vector<ilValue>> user_pairs;

  void user_cell(uintptr_t c, int type, std::vector<uint8_t>& out, size_t at) {
    (void)type;
    int id = reinterpret_cast<UserCell*>(c)->id;
    out[at + 1] = uint8_t(id);
    const char* tname = ilUserTypeName(id);
    if (!tname) tname = "unbound";
    const std::vector<ilValue>& buffer = user_pairs[c];
    long n = long(buffer.size() / 2);
    uint32_t start = kPairBase + uint32_t(pairs.size() * 4);
    uint32_t name_offset = text(tname, std::strlen(tname));
    uint32_t name = made_cell(IL_STRING, Slot{S_NAME, 0, name_offset, uint32_t(std::strlen(tname))});
    pairs.push_back(name);
    pairs.push_back(0);
    for (long i = 0; i < 2 * n; ++i) pairs.push_back(word(buffer[size_t(i)], "ut", c, false));
    put16(out, at + 2, uint16_t(n + 1));
    put32(out, at + 4, start);
  }
};

void save_user_objects(Writer& w, PageHeader* list);

bool saved_page(PageHeader* h) {
  if (h->flags & kEarlierContextPage) return false;
  if ((h->flags & kCorePage) && h->type != IL_SYMBOL) return false;
  if (h->type == IL_BINARY || h->type == IL_PORT || h->type == IL_PTRNUM) return false;
  if (file_cell_size(h->type) == 0) return false;
  if (h->type >= kFirstUserType) {
    ilMethodTable* m = heap.users[h->type].methods;
    if (!m || !m->slot[IL_M_SAVE]) return false;
  }
  return true;
}

// The live cells of the saved pages, by type and static flag, in page order.
struct SavedCells {
  std::vector<std::pair<int, uint16_t>> order;
  std::vector<std::vector<uintptr_t>> cells;
};

void collect_saved_cells(SavedCells& out, PageHeader* list) {
  for (PageHeader* h = list; h; h = h->next) {
    if (!saved_page(h)) continue;
    std::pair<int, uint16_t> key{h->type, uint16_t(h->flags & kStaticPage)};
    size_t group = std::find(out.order.begin(), out.order.end(), key) - out.order.begin();
    if (group == out.order.size()) out.order.push_back(key), out.cells.emplace_back();
    long n = kCellSpace / h->cell_size;
    char* first = reinterpret_cast<char*>(h) + kPageHeader;
    for (long i = 0; i < n; ++i) {
      if ((first[i * h->cell_size] & ~kMarkBit) == IL_FREE) continue;
      uintptr_t c = reinterpret_cast<uintptr_t>(first + i * h->cell_size);
      // A symbol with no name cannot be merged by name: it is dropped.
      if (h->type == IL_SYMBOL && !reinterpret_cast<SymbolCell*>(c)->pname) continue;
      out.cells[group].push_back(c);
    }
  }
}

// The saved cells are packed into as few blocks as hold them, which is what
// moving every live cell down into the lowest free cell of its type gives.
void list_saved_pages(Writer& w) {
  SavedCells saved;
  collect_saved_cells(saved, heap.dynamic_pages);
  collect_saved_cells(saved, heap.static_pages);
  collect_saved_cells(saved, symbol_page_list());
  for (size_t g = 0; g < saved.order.size(); ++g) {
    OutPage p;
    p.type = saved.order[g].first;
    p.flags = saved.order[g].second;
    size_t per_page = size_t(p.capacity());
    int fsize = file_cell_size(p.type);
    for (size_t i = 0; i < saved.cells[g].size(); i += per_page) {
      p.address = w.next_page_address();
      p.slots.clear();
      for (size_t k = i; k < std::min(i + per_page, saved.cells[g].size()); ++k) {
        uintptr_t c = saved.cells[g][k];
        w.address[c] = p.address + kBlockHeader + uint32_t(p.slots.size() * size_t(fsize));
        p.slots.push_back(Slot{S_CELL, c, 0, 0});
      }
      w.pages.push_back(p);
    }
  }
}

// Bytes of the whole file, or an error message.
void save_user_objects(Writer& w, PageHeader* list) {
  std::vector<ilValue> buffer(2 * kMaxPairs + 2, 0);
  for (PageHeader* h = list; h; h = h->next) {
    if (!saved_page(h) || !is_user_page_type(h->type)) continue;
    char* first = reinterpret_cast<char*>(h) + kPageHeader;
    long n = kCellSpace / h->cell_size;
    for (long i = 0; i < n; ++i) {
      if ((first[i * h->cell_size] & ~kMarkBit) == IL_FREE) continue;
      uintptr_t c = reinterpret_cast<uintptr_t>(first + i * h->cell_size);
      int id = reinterpret_cast<UserCell*>(c)->id;
      const char* tname = ilUserTypeName(id);
      if (!tname) tname = "unbound";
      auto save = id >= kFirstUserType && heap.users[id].methods
                      ? reinterpret_cast<ilObjSaveFn>(heap.users[id].methods->slot[IL_M_SAVE])
                      : nullptr;
      long count = save ? save(c, buffer.data()) : 0;
      if (count > kMaxPairs)
        ilErrorf("saveContext", "UT (%s) exported name/value pairs exceeded max bufsize", tname);
      if (count < 1) {
        // The reader needs the type-name pair on every live cell, so such a
        // cell keeps that one pair and its type's restore sees no pairs.
        ilWarn("CONTEXT ERROR", "return value from saveContextUT < 1 (%s)\n", tname);
        count = 0;
      }
      w.user_pairs[c].assign(buffer.begin(), buffer.begin() + 2 * count);
    }
  }
}

std::string build_file(Writer& w, const std::string& name, std::vector<uint8_t>& file) {
  save_user_objects(w, heap.dynamic_pages);
  save_user_objects(w, heap.static_pages);
  list_saved_pages(w);
  w.saved_pages = w.pages.size();
  // The symbols whose values the build extends travel with every file, as
  // the symbol pages of the core do.
  for (const char* n : {"_defstructMaster", "_aliasList", "_initProcs", "_oopInstrList"})
    w.word(ilIntern(n), "value", 0, false);
  // Filling a cell can make further cells (copies, exported symbols), so
  // the pages are filled until nothing new appears.
  std::vector<std::vector<uint8_t>> blocks;
  for (size_t i = 0; i < w.pages.size(); ++i) {
    for (size_t k = 0;; ++k) {
      if (k >= w.pages[i].slots.size()) break;
      if (blocks.size() <= i) blocks.resize(i + 1);
      int fsize = file_cell_size(w.pages[i].type);
      std::vector<uint8_t>& b = blocks[i];
      b.resize(kBlockHeader + (k + 1) * size_t(fsize), 0);
      Slot s = w.pages[i].slots[k];
      OutPage page = w.pages[i];
      w.cell_bytes(page, s, b, kBlockHeader + k * size_t(fsize));
    }
    if (blocks.size() <= i) blocks.resize(i + 1);
  }
  std::string version = "DREVO06.10";
  uint32_t version_at = w.text(version.c_str(), version.size());
  if (kHeaderBytes + 4 * w.pages.size() > size_t(kMaxHeaderSize))
    return "too many blocks to save in one context file";
  uint32_t count = uint32_t(w.pages.size());
  file.assign(kHeaderBytes + 4 * count, 0);
  std::memcpy(&file[0], name.data(), std::min<size_t>(12, name.size()));
  put32(file, 12, kOrderMark);
  put32(file, 16, kOrderMark);
  file[20] = 1;
  put32(file, 24, kVersion);
  put32(file, 28, kStringBase + version_at);
  put32(file, 32, kHeaderBytes + 4 * count);
  put32(file, 40, kUnboundMark);
  std::vector<ilNameSpaceRecord> spaces = iliNameSpacesSinceMark();
  put32(file, 44, uint32_t(spaces.size()));
  put32(file, 56, uint32_t(w.arrays.size() * 4));
  put32(file, 60, kArrayBase);
  put32(file, 64, uint32_t(w.strings.size()));
  put32(file, 68, kStringBase);
  put32(file, 72, kPairBase);
  put32(file, 76, uint32_t(w.pairs.size() / 2));
  put32(file, 80, count);
  for (uint32_t i = 0; i < count; ++i) put32(file, kHeaderBytes + 4 * i, w.pages[i].address);
  for (uint32_t i = 0; i < count; ++i) {
    std::vector<uint8_t>& b = blocks[i];
    if (b.size() < size_t(kBlockHeader)) b.resize(kBlockHeader, 0);
    const OutPage& p = w.pages[i];
    // A block whose cells are all free carries no cell bytes.
    size_t used = b.size() - kBlockHeader;
    bool any_live = false;
    for (const Slot& s : p.slots) any_live |= s.kind != S_FREE;
    if (!any_live) used = 0, b.resize(kBlockHeader);
    put16(b, 0, uint16_t(file_cell_size(p.type)));
    put16(b, 2, uint16_t(p.type));
    put16(b, 4, uint16_t(used));
    put16(b, 6, p.flags);
    // The name field is 12 bytes, padded with zeros and not terminated when full.
    const size_t name_len = strnlen(current_name, 12);
    std::memcpy(&b[8], current_name, name_len);
    std::memset(&b[8] + name_len, 0, 12 - name_len);
    file.insert(file.end(), b.begin(), b.end());
  }
  file.insert(file.end(), w.strings.begin(), w.strings.end());
  auto append_words = [&](const std::vector<uint32_t>& v) {
    size_t at = file.size();
    file.resize(at + v.size() * 4);
    if (!v.empty()) std::memcpy(&file[at], v.data(), v.size() * 4);
  };
  append_words(w.arrays);
  append_words(w.pairs);
  for (const ilNameSpaceRecord& n : spaces) {
    size_t at = file.size();
    file.resize(at + 36, 0);
    std::memcpy(&file[at], n.name.data(), std::min<size_t>(31, n.name.size()));
    put32(file, at + 32, n.bit);
  }
  return "";
}

struct Summary {
  long pages = 0, symbol_pages = 0, vectors = 0, code = 0, strings = 0, pairs = 0;
};

Summary summary_of(const Writer& w) {
  Summary s;
  for (const OutPage& p : w.pages) (p.type == IL_SYMBOL ? s.symbol_pages : s.pages) += 1;
  s.vectors = w.vector_bytes, s.code = w.code_bytes;
  s.strings = long(w.strings.size()), s.pairs = long(w.pairs.size() / 2);
  return s;
}

// What the build allocated and what its file holds.
void print_summary(const Summary& s, long file_bytes) {
  const char* rule = "==============================================\n";
  ilPrintOut("%s", rule);
  ilPrintOut("ALLOCATION SUMMARY for %s\nCurrent memory allocation %d \n", current_name, int(heap.total_bytes));
  ilPrintOut("Type       Dynamic   Static\n");
  ilPrintOut("%s", rule);
  for (int type : {IL_LIST, IL_FIXNUM, IL_FLONUM, IL_STRING, IL_SYMBOL, IL_ARRAY, IL_FUNOBJ, IL_STDOBJ}) {
    const TypeRecord& r = heap.types[type];
    if (r.dynamic_bytes || r.static_bytes)
      ilPrintOut("%-9s%9d%9d\n", ilTypeName(type), int(r.dynamic_bytes), int(r.static_bytes));
  }
  ilPrintOut("Space saved in context file (bytes)\n");
  ilPrintOut("%-9s%9ld\n", "pages", s.pages * 4096);
  ilPrintOut("%-9s%9ld\n", "symbol", s.symbol_pages * 4096);
  ilPrintOut("%-9s%9ld\n", "Vector", s.vectors);
  ilPrintOut("%-9s%9ld\n", "VCODE", s.code);
  ilPrintOut("All strings = %d\n", int(s.strings));
  ilPrintOut("User Types  = %d\n", int(s.pairs * 8));
  ilPrintOut("Total GC space = %d\n", int(file_bytes));
  if (!used_prefixes.empty()) {
    ilPrintOut("Function prefixes Used in Context \n");
    for (const UsedPrefix& u : used_prefixes) ilPrintOut("%s ", u.prefix.c_str());
    ilPrintOut("\n");
  }
}

// After the save: the prefix line goes into the table of contents, and
// both files are sorted, which puts that line (it starts with a blank)
// first.
void close_trap_files() {
  if (!trap_files[0]) return;
  std::fputc(' ', trap_files[0]);
  for (const UsedPrefix& u : used_prefixes) std::fprintf(trap_files[0], "%s ", u.prefix.c_str());
  std::fputc('\n', trap_files[0]);
  for (int i = 0; i < 2; ++i) {
    std::fclose(trap_files[i]);
    trap_files[i] = nullptr;
    iliSortFile(trap_paths[i].c_str());
  }
}

// ---- reading -----------------------------------------------------------

uint32_t swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}
uint32_t swap_halves(uint32_t v) { return ((v >> 8) & 0x00FF00FF) | ((v << 8) & 0xFF00FF00); }
uint16_t swap16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }

struct Reader {
  const std::vector<uint8_t>& file;
  int word_kind = 0;  // 0 as is, 1 reversed, 2 halves swapped
  bool swap_shorts = false;
  explicit Reader(const std::vector<uint8_t>& f) : file(f) {}
  struct Kind {
    int word_kind = 0;
    bool swap_shorts = false;
  };
  uint32_t conv32(uint32_t v) const {
    return word_kind == 1 ? swap32(v) : word_kind == 2 ? swap_halves(v) : v;
  }
  uint32_t u32(size_t at) const {
    uint32_t v;
    std::memcpy(&v, &file[at], 4);
    return conv32(v);
  }
  uint16_t u16(size_t at) const {
    uint16_t v;
    std::memcpy(&v, &file[at], 2);
    return swap_shorts ? swap16(v) : v;
  }
  double f64(size_t at) const {
    uint32_t w[2];
    std::memcpy(w, &file[at], 8);
    if (word_kind || swap_shorts) {
      uint32_t a = conv32(w[1]), b = conv32(w[0]);
      w[0] = a, w[1] = b;
    }
    double d;
    std::memcpy(&d, w, 8);
    return d;
  }
};

// The conversion the last context header read needed; the byte readers
// of the language convert as it did.
Reader::Kind last_header_kind;

struct Block {
  int type, cell_size, used, flags;
  uint32_t address;
  size_t cells_at;  // offset of the cell bytes in the file
};

struct LoadError {
  std::string message;
  ilValue value = 0;
};

struct Loaded {
  std::vector<Block> blocks;
  size_t strings_at = 0, arrays_at = 0, pairs_at = 0;
  uint32_t string_bytes = 0, array_bytes = 0, pair_count = 0;
  uint32_t string_base = 0, array_base = 0, pair_base = 0, unbound = 0;
  uint32_t spaces = 0, zip_bytes = 0, count = 0, header_size = 0;
  size_t spaces_at = 0;
  // (saved bit, this interpreter's bit) of each name space the file made.
  std::vector<std::pair<uint32_t, uint32_t>> space_map;
  std::unordered_map<uint32_t, uintptr_t> cells;  // file cell address -> heap cell
};

// Checks the whole file before anything in the heap changes; throws a
// LoadError with the message of the failed part.
void parse_header(Reader& r, Loaded& l, const std::string& path) {
  const auto& f = r.file;
  if (f.size() < size_t(kHeaderBytes)) throw LoadError{"context I/O failed", ilMakeString(path.c_str())};
  if (f[0] == 0) {
    ilPrintErr("context read failure: can't read 64-bit context on 32-bit platform\n");
    throw LoadError{"context I/O failed", ilMakeString(path.c_str())};
  }
  uint32_t second;
  std::memcpy(&second, &f[16], 4);
  if (second != kOrderMark) {
    r.swap_shorts = true;
    r.word_kind = second == 0x04030201 ? 1 : second == 0x02010403 ? 2 : 0;
  }
  last_header_kind = {r.word_kind, r.swap_shorts};
  uint32_t version = r.u32(24);
  if (version != 0 && version != uint32_t(kVersion)) {
    ilWarn("loadContext",
           "mismatched context version (#%d expected but got #%d),\n          please rebuild or update the context file.\n",
           kVersion, int(version));
    throw LoadError{"incompatible version", ilMakeString(path.c_str())};
  }
  uint32_t header_size = r.u32(32);
  if (header_size > uint32_t(kMaxHeaderSize)) throw LoadError{"header size inconsistency, rebuild context"};
  uint32_t count = r.u32(80);
  if (uint64_t(kHeaderBytes) + 4ull * count != header_size || f.size() < header_size)
    throw LoadError{"context I/O failed", ilMakeString(path.c_str())};
  l.unbound = r.u32(40);
  uint32_t spaces = r.u32(44);
  uint32_t zip_bytes = r.u32(52);
  l.array_bytes = r.u32(56), l.array_base = r.u32(60);
  l.string_bytes = r.u32(64), l.string_base = r.u32(68);
  l.pair_base = r.u32(72), l.pair_count = r.u32(76);
  l.spaces = spaces, l.zip_bytes = zip_bytes, l.count = count, l.header_size = header_size;
}

void parse_rest(Reader& r, Loaded& l, const std::string& path) {
  const auto& f = r.file;
  uint32_t count = l.count, spaces = l.spaces, zip_bytes = l.zip_bytes;
  size_t at = l.header_size;
  char corrupt[600];
  std::snprintf(corrupt, sizeof corrupt, " corrupt context file %s", path.c_str());
  for (uint32_t i = 0; i < count; ++i) {
    char msg[64];
    std::snprintf(msg, sizeof msg, " could not read block header # %u", i);
    if (f.size() - at < size_t(kBlockHeader)) throw LoadError{msg};
    Block b;
    b.cell_size = r.u16(at), b.type = r.u16(at + 2), b.used = r.u16(at + 4), b.flags = r.u16(at + 6);
    b.address = r.u32(kHeaderBytes + 4 * size_t(i));
    bool type_ok = b.type <= 15 || (b.type >= kFirstUserType && b.type <= kLastUserType);
    if (!type_ok || b.used > kBlockSpace) throw LoadError{msg};
    b.cells_at = at + kBlockHeader;
    int fsize = file_cell_size(b.type);
    bool cells_ok = b.used == 0 ||
                    (fsize && b.cell_size == fsize && b.used % fsize == 0 && f.size() - b.cells_at >= size_t(b.used));
    if (!cells_ok) {
      char n[32];
      std::snprintf(n, sizeof n, "%u ", i);
      ilWarn("loadContext: failed to read block #", "%s", n);
      throw LoadError{corrupt};
    }
    if (fsize == 0) b.used = 0;  // other types carry no cell bytes
    at = b.cells_at + size_t(b.used);
    l.blocks.push_back(b);
  }
  // Cells are found by their saved address, so two blocks whose cells share
  // addresses would let one block's contents be written into the other's
  // cells: a symbol already in the table among them.
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  for (const Block& b : l.blocks)
    if (b.used > 0) spans.emplace_back(b.address, uint64_t(b.address) + kBlockHeader + uint64_t(b.used));
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i)
    if (spans[i].first < spans[i - 1].second) throw LoadError{corrupt};
  auto take = [&](uint64_t bytes, const char* msg, size_t& where) {
    if (f.size() - at < bytes) throw LoadError{msg};
    where = at;
    at += size_t(bytes);
  };
  take(l.string_bytes, " could not read string block ", l.strings_at);
  if (l.array_bytes % 4 || zip_bytes % 4) throw LoadError{"INTERNAL, incorrect byte count"};
  take(l.array_bytes, " could not read array block ", l.arrays_at);
  take(uint64_t(l.pair_count) * 8, " could not read UT block ", l.pairs_at);
  if (spaces > 32) throw LoadError{corrupt};
  take(uint64_t(spaces) * 36, corrupt, l.spaces_at);
}

// The file's name spaces are made anew here; the symbols' saved bits are
// translated to the new ones as they are merged.
void restore_name_spaces(Reader& r, Loaded& l) {
  std::vector<ilNameSpaceRecord> saved;
  for (uint32_t i = 0; i < l.spaces; ++i) {
    size_t at = l.spaces_at + 36 * size_t(i);
    const char* name = reinterpret_cast<const char*>(&r.file[at]);
    if (name[0] == 0) break;
    saved.push_back({std::string(name, strnlen(name, 32)), r.u32(at + 32)});
  }
  if (!saved.empty()) l.space_map = iliNameSpacesRestore(saved);
}

struct Materialiser {
  Reader& r;
  Loaded& l;
  std::string corrupt;
  struct SymbolRecord { uint32_t at; size_t off; ilValue symbol; bool fresh; bool special; };
  std::vector<SymbolRecord> symbols;
  struct UserRecord { size_t off; ilValue obj; size_t first_pair; int run; };
  std::vector<UserRecord> users;
  ilValue loaded_defstructs = 0;
  ilValue loaded_aliases = 0;

  [[noreturn]] void bad() { throw LoadError{corrupt}; }

  ilValue relocate(uint32_t w) const {
    if (w == 0) return 0;
    if (w & 1) return ilValue(intptr_t(int32_t(w)));
    if (w == l.unbound) return sym.unbound;
    auto it = l.cells.find(w & ~3u);
    if (it == l.cells.end()) return 0;
    // A list word and the cell it names agree: a damaged tag would have a
    // list read the bytes of a number or a string as its car and cdr.
    if (((w & 3) == 2) != (ilCellType(it->second) == IL_LIST)) throw LoadError{corrupt};
    return it->second + (w & 3);
  }
  // The text of a string-block address; n < 0 asks for a NUL-ended name.
  const char* text(uint32_t a, long n) {
    uint64_t off = uint64_t(a) - l.string_base;
    if (a < l.string_base || off >= l.string_bytes) bad();
    const char* p = reinterpret_cast<const char*>(&r.file[l.strings_at + off]);
    if (n < 0) {
      if (!std::memchr(p, 0, l.string_bytes - off)) bad();
    } else if (off + uint64_t(n) > l.string_bytes) {
      bad();
    }
    return p;
  }
  size_t vector_at(uint32_t a, uint64_t words) {
    uint64_t off = uint64_t(a) - l.array_base;
    if (a < l.array_base || off % 4 || off + words * 4 > l.array_bytes) bad();
    return l.arrays_at + size_t(off);
  }
  size_t pairs_at(uint32_t a, uint64_t count) {
    uint64_t off = uint64_t(a) - l.pair_base;
    if (a < l.pair_base || off % 8 || off / 8 + count > l.pair_count) bad();
    return l.pairs_at + size_t(off);
  }

  template <class F>
  void each_cell(bool users_only, F fn) {
    for (const Block& b : l.blocks) {
      if (b.used == 0 || is_user_page_type(b.type) != users_only) continue;
      int fsize = file_cell_size(b.type);
      for (int k = 0; k * fsize < b.used; ++k) {
        size_t off = b.cells_at + size_t(k) * fsize;
        if (r.file[off] == IL_FREE) continue;
        fn(b, off, b.address + kBlockHeader + uint32_t(k * fsize));
      }
    }
  }

  // Makes a heap cell for every live file cell; checks every text, vector
  // and pair run first, so a damaged file changes no existing symbol.
  void make_cells() {
    each_cell(false, [&](const Block& b, size_t off, uint32_t at) {
      int type = r.file[off] & ~kMarkBit;
      if (type != b.type) bad();
      ilValue c = 0;
      switch (type) {
        case IL_LIST:
          c = reinterpret_cast<ilValue>(get_free_cell(IL_LIST));
          break;
        case IL_FIXNUM: {
          auto* x = static_cast<FixCell*>(get_free_cell(IL_FIXNUM));
          x->n = int32_t(r.u32(off + 4));
          c = reinterpret_cast<ilValue>(x);
          break;
        }
        case IL_FLONUM:
          c = ilMakeFloat(r.f64(off + 8));
          break;
        case IL_STRING: {
          size_t n = (size_t(r.file[off + 1]) << 16) | r.u16(off + 2);
          const char* t = text(r.u32(off + 4), long(n));
          c = ilMakeStringN(t, n);
          break;
        }
        case IL_ARRAY: {
          int32_t last = int32_t(r.u32(off + 4));
          if (last == -1) {
            c = ilEmptyVector();
            break;
          }
          if (last < 0) bad();
          vector_at(r.u32(off + 12), uint64_t(last) + 1);
          c = ilMakeArray(ilNil, ilNil, int64_t(last) + 1);
          break;
        }
        case IL_FUNOBJ: {
          if ((r.file[off + 1] & kFunKindMask) == kClosureKind) {
            c = ilNewFunObj();
            break;
          }
          int length = r.u16(off + 6);
          uint32_t code = r.u32(off + 12), entry = r.u32(off + 16);
          vector_at(code, uint64_t(length));
          if (entry < code || entry - code > uint32_t(length) * 4 || (entry - code) % 4) bad();
          c = ilMakeFunObj(r.file[off + 1] & kFunKindMask, length);
          break;
        }
        case IL_STDOBJ: case IL_ENVOBJ: {
          int count = r.u16(off + 2);
          if (count) vector_at(r.u32(off + 8), uint64_t(count));
          c = type == IL_STDOBJ ? ilMakeStdObj(count, ilNil) : ilMakeEnvEmpty(count);
          break;
        }
        case IL_SYMBOL:
          text(r.u32(off + 4), -1);
          symbols.push_back({at, off, 0, false, false});
          return;
        default:
          return;  // other types carry no cells
      }
      l.cells[at] = c;
    });
    each_cell(true, [&](const Block&, size_t off, uint32_t) {
      int run = r.u16(off + 2);
      if (run < 1) bad();
      pairs_at(r.u32(off + 4), uint64_t(run));
    });
  }

  void make_symbols() {
    bool seen_oblist = false, seen_defstruct = false, seen_alias = false;
    for (SymbolRecord& s : symbols) {
      const char* name = text(r.u32(s.off + 4), -1);
      ilValue existing = 0;
      ilValue fresh = ilInternLoaded(name, &existing);
      s.symbol = fresh ? fresh : existing;
      s.fresh = fresh != 0;
      bool* seen = s.symbol == sym.oblist ? &seen_oblist
                   : s.symbol == sym.defstructMaster ? &seen_defstruct
                   : std::strcmp(name, "_aliasList") == 0 ? &seen_alias : nullptr;
      if (seen && !*seen) *seen = true, s.special = true;
      l.cells[s.at] = s.symbol;
    }
  }

  void make_user_objects() {
    for (const Block& b : l.blocks) {
      if (b.used == 0 || !is_user_page_type(b.type)) continue;
      int id = -1;
      int fsize = file_cell_size(b.type);
      for (int k = 0; k * fsize < b.used; ++k) {
        size_t off = b.cells_at + size_t(k) * fsize;
        if (r.file[off] == IL_FREE) continue;
        size_t first = pairs_at(r.u32(off + 4), r.u16(off + 2));
        if (id < 0) {
          ilValue name = relocate(r.u32(first));
          id = is_string(name) ? ilUserTypeId(ilGetString(name)) : -1;
          if (id < kFirstUserType) {
            ilWarn("loadContext", "uninitialized User Type (old ID:%d)", b.type);
            break;
          }
        }
        ilValue obj = ilMakeUserObject(id);
        l.cells[b.address + kBlockHeader + uint32_t(k * fsize)] = obj;
        users.push_back({off, obj, first, r.u16(off + 2)});
      }
    }
  }

  void relocate_words(ilValue* to, size_t at, long n, bool code) {
    (void)code;
    // Odd words come back sign-extended: right for immediate integers, and
    // an instruction word reads the same through its 32 low bits.
    for (long i = 0; i < n; ++i) to[i] = relocate(r.u32(at + size_t(i) * 4));
  }

  void fill_cells() {
    each_cell(false, [&](const Block&, size_t off, uint32_t at) {
      int type = r.file[off] & ~kMarkBit;
      auto it = l.cells.find(at);
      if (it == l.cells.end() || type == IL_SYMBOL) return;
      uintptr_t c = it->second;
      switch (type) {
        case IL_LIST: {
          auto* k = reinterpret_cast<ConsCell*>(c);
          k->car = relocate(r.u32(off + 4));
          k->cdr = relocate(r.u32(off + 8));
          break;
        }
        case IL_ARRAY: {
          if (c == ilEmptyVector()) break;
          auto* a = reinterpret_cast<ArrayCell*>(c);
          a->b1 = r.file[off + 1], a->b2 = r.file[off + 2], a->flags = r.file[off + 3];
          a->element_type = relocate(r.u32(off + 8));
          relocate_words(a->elements, vector_at(r.u32(off + 12), uint64_t(a->last) + 1), long(a->last) + 1, false);
          break;
        }
        case IL_FUNOBJ: {
          auto* f = reinterpret_cast<FunObjCell*>(c);
          // The native-code mark (0x40) is never taken from the file: the
          // code read here is a vector of the function's own, which the
          // collector must scan and free, and which runs as instructions;
          // marked, the function would run whatever word lies before the
          // vector as a native function, and its code would never be freed.
          f->kind_shape = r.file[off + 1], f->flags = uint8_t(r.file[off + 2] & ~0x40);
          f->optional = r.file[off + 3];
          f->required = r.u16(off + 4);
          if ((f->kind_shape & kFunKindMask) == kClosureKind) {
            f->source = relocate(r.u32(off + 8));
            // A damaged file must not leave a closure over something that
            // is not a function or an environment.
            ilValue fn = relocate(r.u32(off + 12)), env = relocate(r.u32(off + 16));
            if (!ilIsCellOf(fn, IL_FUNOBJ) || fn == c) fn = 0;
            if (env && !ilIsCellOf(env, IL_ENVOBJ)) env = 0;
            f->code = reinterpret_cast<ilValue*>(fn);
            f->entry = reinterpret_cast<ilValue*>(env);
            break;
          }
          uint32_t code = r.u32(off + 12);
          f->source = ilNil;
          relocate_words(f->code, vector_at(code, f->length), f->length, true);
          f->entry = f->code + (r.u32(off + 16) - code) / 4;
          break;
        }
        case IL_STDOBJ: case IL_ENVOBJ: {
          auto* o = reinterpret_cast<SlotsCell*>(c);
          o->flags = r.file[off + 1];
          o->owner = relocate(r.u32(off + 4));
          if (o->count) relocate_words(o->slots, vector_at(r.u32(off + 8), o->count), o->count, false);
          break;
        }
        default:
          break;
      }
    });
  }

  // An alias carried by the file is only a property: the symbol's function
  // (the built-in evalalias) is not saved, so each alias of the build is
  // made again unless the symbol has a function of its own here.
  void restore_aliases() {
    ilValue alias = ilIntern("alias");
    for (ilValue l = loaded_aliases; ilIsListWord(l) && ilIsListWord(cdr_of(l)); l = cdr_of(cdr_of(l))) {
      ilValue name = car_of(l), target = car_of(cdr_of(l));
      if (!is_symbol(name) || ilGetProp(name, sym.alias) == ilNil) continue;
      ilRemProp(name, sym.alias);
      if (symbol_cell(name)->function != ilNil) continue;
      ilEval(ilList3(alias, name, target));
    }
  }

  // The length of a list of loaded cells, or -1 when it does not end in nil.
  // Every cell of the list is one of the load, so a walk longer than the
  // cells made runs in a ring.
  long proper_length(ilValue v) const {
    long n = 0;
    for (; ilIsListWord(v); v = cdr_of(v))
      if (size_t(++n) > l.cells.size()) return -1;
    return v == ilNil ? n : -1;
  }

  // The lists a symbol brings that the interpreter walks to their end as
  // pairs or entries: its property list (with the alias list among them),
  // the structure definitions and the object-system instructions.  A file
  // whose damage broke one (an odd property list, a ring) is refused
  // before any symbol takes it: an odd list taken would make every later
  // putprop on that symbol fail, and with it every context build, as
  // setContext marks every symbol; a ring would hang the walk.
  void check_symbol_lists() {
    ilValue instructions = ilIntern("_oopInstrList");
    for (const SymbolRecord& s : symbols) {
      const char* what = nullptr;
      long props = proper_length(relocate(r.u32(s.off + 8)));
      if (props < 0 || props % 2) what = "property list";
      bool walked_value = (s.special && s.symbol == sym.defstructMaster) || s.symbol == instructions;
      uint32_t saved_value = r.u32(s.off + 12);
      if (walked_value && saved_value != l.unbound && proper_length(relocate(saved_value)) < 0) what = "value";
      if (!what) continue;
      ilWarn("loadContext", "the %s of %s is not a proper list\n", what, text(r.u32(s.off + 4), -1));
      bad();
    }
  }

  void merge_symbols() {
    for (const SymbolRecord& s : symbols) {
      size_t off = s.off;
      SymbolCell* e = symbol_cell(s.symbol);
      uint8_t fn_flags = r.file[off + 2], var_flags = r.file[off + 3];
      ilValue plist = relocate(r.u32(off + 8));
      uint32_t saved_value = r.u32(off + 12);
      ilValue value = relocate(saved_value);
      ilValue function = relocate(r.u32(off + 16));
      if (!ilIsCellOf(function, IL_FUNOBJ)) function = 0;
      if (s.special) {
        if (s.symbol == sym.defstructMaster) loaded_defstructs = value;
        else if (s.symbol != sym.oblist) loaded_aliases = plist;
        continue;
      }
      if (s.fresh) {
        e->flags = r.file[off + 1], e->fn_flags = fn_flags, e->var_flags = var_flags;
        e->plist = plist;
        e->value = saved_value == l.unbound || (saved_value && !(saved_value & 1) && !value) ? sym.unbound : value;
        e->function = function;
        e->name_space = iliTranslateNameSpaces(r.u32(off + 24), l.space_map);
      } else {
        e->fn_flags |= fn_flags & 1;
        e->var_flags |= var_flags & 8;
        e->name_space |= iliTranslateNameSpaces(r.u32(off + 24), l.space_map);
        if (!e->function && function) e->function = function;
        if (ilIsListWord(plist)) {
          if (!e->plist) {
            e->plist = plist;
          } else {
            // A key the file does not carry (an object of the build that
            // is not saved, as the class the build gave t) reads as nil:
            // the property is left out rather than failing the load.
            for (ilValue p = plist; ilIsListWord(p) && ilIsListWord(cdr_of(p)); p = cdr_of(cdr_of(p)))
              if (car_of(p) != ilNil && (!ilMemq(car_of(p), e->plist) || !has_key(e->plist, car_of(p))))
                ilPutProp(s.symbol, car_of(cdr_of(p)), car_of(p));
          }
        }
        bool empty = (e->value == ilNil || e->value == sym.unbound) && e->value != s.symbol;
        if (empty && saved_value != l.unbound && value && !ilIsCellOf(value, IL_FREE)) e->value = value;
      }
      if (!e->function) e->fn_flags &= uint8_t(~3);
    }
  }
  static bool has_key(ilValue plist, ilValue key) {
    for (ilValue p = plist; ilIsListWord(p) && ilIsListWord(cdr_of(p)); p = cdr_of(cdr_of(p)))
      if (car_of(p) == key) return true;
    return false;
  }

  void restore_user_objects() {
    for (const UserRecord& u : users) {
      int id = ilUserObjectId(u.obj);
      auto restore = heap.users[id].methods
                         ? reinterpret_cast<ilObjRestoreFn>(heap.users[id].methods->slot[IL_M_RESTORE])
                         : nullptr;
      std::vector<ilValue> pairs(size_t(u.run - 1) * 2 + 1, 0);
      relocate_words(pairs.data(), u.first_pair + 8, long(u.run - 1) * 2, false);
      if (!restore || !restore(u.obj, u.run - 1, pairs.data()))
        ilWarn("loadContext", "user type retore failed (new ID:%d)", id);
    }
  }
};

bool read_file(const char* path, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

std::string name_cut(const char* name) { return std::string(name).substr(0, 12); }

// ---- built-ins -----------------------------------------------------------

ilValue bi_set_context(int, ilValue* a) {
  iliSetContext(ilGetString(a[0]));
  return sym.t;
}
ilValue bi_save_context(int, ilValue* a) { return iliSaveContextFile(ilGetString(a[0])); }
ilValue bi_load_context(int, ilValue* a) { return iliLoadContextFile(ilGetString(a[0])); }
ilValue bi_is_context_loaded(int, ilValue* a) { return t_or_nil(iliIsContextLoaded(ilGetString(a[0]))); }
// The next n bytes of an input port, converted as the last context header
// read needed; nil at the end of the input.
ilValue read_bytes(const char* op, ilValue port, size_t n, ilValue (*make)(const Reader&)) {
  ilCheckInputPort(op, port);
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) {
    int c = ilPortGetc(port);
    if (c == EOF) return ilNil;
    bytes[i] = uint8_t(c);
  }
  Reader r(bytes);
  r.word_kind = last_header_kind.word_kind;
  r.swap_shorts = last_header_kind.swap_shorts;
  return make(r);
}
ilValue bi_read_byte(int, ilValue* a) {
  return read_bytes("_ilReadByte", a[0], 1, [](const Reader& r) { return ilMakeInt(r.file[0]); });
}
ilValue bi_read_short(int, ilValue* a) {
  return read_bytes("_ilReadShort", a[0], 2, [](const Reader& r) { return ilMakeInt(r.u16(0)); });
}
ilValue bi_read_int(int, ilValue* a) {
  return read_bytes("_ilReadInt", a[0], 4, [](const Reader& r) { return ilMakeInt(int32_t(r.u32(0))); });
}
ilValue bi_read_double(int, ilValue* a) {
  return read_bytes("_ilReadDouble", a[0], 8, [](const Reader& r) { return ilMakeFloat(r.f64(0)); });
}
ilValue bi_which(int, ilValue* a) {
  std::string found = iliFindContextFile(ilGetString(a[0]));
  if (found.empty()) ilErrorWithValue("which", "could not locate file", a[0]);
  return ilMakeString(found.c_str());
}
ilValue bi_affirm_path(int, ilValue* a) {
  const char* p = ilGetString(a[0]);
  size_t n = std::strlen(p);
  while (n > 0 && (p[n - 1] == '/' || p[n - 1] == '\\')) --n;
  return n == std::strlen(p) ? a[0] : ilMakeStringN(p, n);
}

// One page's line of the block dumps.
void print_block_line(PageHeader* h) {
  long n = kCellSpace / h->cell_size;
  long last = -1;
  const char* first = reinterpret_cast<const char*>(h) + kPageHeader;
  for (long i = 0; i < n; ++i)
    if ((first[i * h->cell_size] & ~kMarkBit) != IL_FREE) last = i;
  const char* tname = ilTypeName(h->type);
  char tag[13] = {0};
  std::memcpy(tag, h->tag, 12);
  ilPrintOut("0x%lx: %-10s cs=%2d blkSz=%4d goodSz=%4d GCflag=0x%04x %s\n",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(h)), tname ? tname : "?", h->cell_size,
             h->space, int((last + 1) * h->cell_size), h->flags, tag);
}

ilValue bi_dump_blocks(int, ilValue* a) {
  int64_t type = ilGetInt(a[0]);
  ilPrintOut("Block size = %d, block header size = %d\n\n", int(kPageSize), kPageHeader);
  for (PageHeader* list : {heap.dynamic_pages, heap.static_pages, symbol_page_list()})
    for (PageHeader* h = list; h; h = h->next)
      if (type < 0 || h->type == type) print_block_line(h);
  return ilNil;
}

ilValue bi_show_block_info(int, ilValue* a) {
  ilValue v = a[0];
  std::string text = ilPrintToString(v);
  if (!ilIsCellWord(v) && !ilIsListWord(v)) {
    ilPrintOut("%s is not a pointer value\n", text.c_str());
    return ilNil;
  }
  uintptr_t cell = v & ~uintptr_t(3);
  if (!heap_cell(cell)) {
    ilPrintOut("%s is not on a dynamic or static DREVO page\n", text.c_str());
    return ilNil;
  }
  ilPrintOut("Object %s is at 0x%lx on block:\n", text.c_str(), static_cast<unsigned long>(cell));
  print_block_line(page_of(cell));
  return sym.t;
}

const ilBuiltinRow kContextRows[] = {
    {"_ilDumpBlocks", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "x", (void*)bi_dump_blocks, 0},
    {"_ilShowBlockInfo", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_show_block_info, 0},
    {"setContext", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_set_context, 0},
    {"saveContext", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_save_context, 0},
    {"loadContext", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_load_context, 0},
    {"isContextLoaded", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_is_context_loaded, 0},
    {"which", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_which, 0},
    {"_ilReadByte", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "p", (void*)bi_read_byte, 0},
    {"_ilReadShort", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "p", (void*)bi_read_short, 0},
    {"_ilReadInt", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "p", (void*)bi_read_int, 0},
    {"_ilReadDouble", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "p", (void*)bi_read_double, 0},
    {"_iliAffirmCxtPath", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_affirm_path, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_context_builtins() {
  ilAddFuncArray(kContextRows);
  // Made now, so that no build makes them and saves them as its own.
  for (const char* name : {"_aliasList", "_initProcs", "_oopInstrList", "getDepends"}) ilIntern(name);
}

}  // namespace il

using namespace il;

const char* iliCurrentContextName() { return current_name[0] ? current_name : heap.page_tag; }

std::string iliContextNameFromPath(const char* path) {
  std::string p(path);
  size_t slash = p.find_last_of("/\\");
  if (slash != std::string::npos) p = p.substr(slash + 1);
  size_t dot = p.rfind('.');
  if (dot != std::string::npos) p = p.substr(0, dot);
  return p.substr(0, 12);
}

void iliSetContext(const char* name) {
  if (!default_tag) default_tag = heap.page_tag;
  if (name) {
    std::strncpy(current_name, name, 12);
    current_name[12] = 0;
    heap.page_tag = current_name;
  }
  ++heap.context_builds;
  heap.single_growth = true;
  ilGC();
  for (PageHeader* h = symbol_page_list(); h; h = h->next) {
    if (h->flags & kCorePage) continue;
    char* first = reinterpret_cast<char*>(h) + kPageHeader;
    long n = kCellSpace / h->cell_size;
    for (long i = 0; i < n; ++i) {
      auto* s = reinterpret_cast<SymbolCell*>(first + i * h->cell_size);
      if ((s->type & ~kMarkBit) == IL_SYMBOL)
        ilPutProp(reinterpret_cast<ilValue>(s), sym.t, sym.context);
    }
  }
  for (PageHeader* list : {heap.dynamic_pages, heap.static_pages, symbol_page_list()})
    for (PageHeader* h = list; h; h = h->next) {
      if (!(h->flags & kCorePage)) h->flags |= kEarlierContextPage;
      h->flags |= kPageBeforeBuild;
    }
  ilGC();
  auto empty = [](TypeRecord& r) {
    r.free_list = nullptr, r.static_free = nullptr, r.free_count = 0;
    r.static_bytes = 0, r.dynamic_bytes = 0;
  };
  for (auto& r : heap.types) empty(r);
  for (int id = kFirstUserType; id < heap.next_user_id; ++id) empty(heap.users[id]);
  heap.single_growth = false;
  set_symbol_value("_aliasList", ilNil);
  symbol_cell(ilIntern("_aliasList"))->plist = ilNil;
  set_symbol_value("_initProcs", ilNil);
  set_symbol_value("_oopInstrList", ilNil);
  iliNameSpaceMark();
  base_oblist = symbol_cell(sym.oblist)->value;
  base_defstruct = symbol_cell(sym.defstructMaster)->value;
  if (!first_build_done) {
    first_build_done = 1;
    // Builds allocate little at a time; small growth keeps the saved pages
    // few and full.
    auto shrink = [](int type, int pages_by, int free_by) {
      TypeRecord& r = heap.types[type];
      r.growth_pages = r.base_growth_pages = std::max(1, r.growth_pages / pages_by);
      if (free_by > 1) r.min_free = r.base_min_free = std::max(1L, r.min_free / free_by);
    };
    shrink(IL_LIST, 4, 1);
    shrink(IL_FIXNUM, 8, 8);
    shrink(IL_STRING, 8, 8);
    shrink(IL_FLONUM, 4, 4);
    heap.growth_factor *= 0.001;
    heap.next_tuning *= 1000;
  }
  // Definitions made from now on are listed in the build's table of
  // contents and auxiliary file.
  if (ilStatusFlag("trapDefs") && !build_dir.empty()) {
    for (int i = 0; i < 2; ++i) {
      if (trap_files[i]) std::fclose(trap_files[i]);
      trap_paths[i] = build_dir + "/" + current_name + (i == 0 ? ".toc" : ".aux");
      trap_files[i] = std::fopen(trap_paths[i].c_str(), "w");
      if (!trap_files[i]) {
        if (i == 1) std::fclose(trap_files[0]);
        trap_files[0] = trap_files[1] = nullptr;
        ilErrorWithValue("Build Context", "Could not open file", ilMakeString(trap_paths[i].c_str()));
      }
    }
  }
  // Stand-in until native-code units (_ilMakeCxtShLib): makeCxtShLib has
  // nothing to write yet.
}

ilValue iliSaveContextFile(const char* path) {
  if (heap.context_builds <= 0 || !default_tag || std::strcmp(heap.page_tag, default_tag) == 0)
    ilErrorWithValue("saveContext", "context not set using setContext command before calling saveContext",
                     ilMakeString(path));
  durable_file out;
  if (!open_durable_file(out, path)) ilErrorWithValue("saveContext", "could not open file", ilMakeString(path));
  std::vector<uint8_t> file;
  std::string failure;
  Summary summary;
  {
    StackGuard guard;
    iliBindSymbol(sym.gcdisable, sym.t);
    heap.single_growth = true;
    // An error thrown by the build leaves no private file behind.
    struct Reset {
      durable_file& out;
      ~Reset() {
        heap.single_growth = false;
        abandon_durable_file(out);
      }
    } reset{out};
    Writer w;
    failure = build_file(w, iliContextNameFromPath(path), file);
    summary = summary_of(w);
    if (failure.empty()) {
      size_t at = 0;
      while (at < file.size()) {
        ssize_t n = write(out.fd, file.data() + at, file.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += size_t(n);
      }
      if (at != file.size()) failure = "INTERNAL: failed to write block";
    }
    if (failure.empty() && !commit_durable_file(out, 0644)) failure = "could not open file";
  }
  if (!failure.empty()) ilErrorWithValue("saveContext", failure.c_str(), ilMakeString(path));
  --heap.context_builds;
  close_trap_files();
  print_summary(summary, long(file.size()));
  used_prefixes.clear();
  return sym.t;
}

void iliSetBuildDirectory(const char* dir) { build_dir = dir ? dir : ""; }
const char* iliBuildDirectory() { return build_dir.empty() ? nullptr : build_dir.c_str(); }
bool iliTrapFilesOpen() { return trap_files[0] != nullptr && ilStatusFlag("trapDefs"); }

void iliTrapWrite(int file, const char* text) {
  if (!iliTrapFilesOpen() || file < 0 || file > 1) return;
  std::fputs(text, trap_files[file]);
}

void iliTrapPrefix(const char* name) {
  if (!iliTrapFilesOpen()) return;
  char prefix[16];
  iliFunNamePrefix(name, prefix);
  std::string p = prefix;
  for (UsedPrefix& u : used_prefixes) {
    // A short prefix counts as a use of an entry that begins like it.
    bool same = p.size() < 3 ? u.prefix.compare(0, 2, p, 0, 2) == 0 : u.prefix == p;
    if (same) {
      ++u.uses;
      return;
    }
  }
  if (used_prefixes.size() < 199) used_prefixes.push_back(UsedPrefix{p.substr(0, 12), 1});
}

bool iliIsContextLoaded(const char* name) {
  std::string n = name_cut(name);
  for (const std::string& c : loaded_contexts)
    if (c == n) return true;
  return false;
}

ilValue iliLoadContextFile(const char* path) {
  if (!path || !*path) ilError("loadContext", "filename must not be empty");
  // A name along the load path (_ILPath) is found as a program file is.
  char found[ilFileNameMax];
  const char* open_path = ilSearchPath(found, path, kwIsFile, ilNil) ? found : path;
  std::vector<uint8_t> bytes;
  if (!read_file(open_path, bytes)) ilErrorWithValue("loadContext", "could not open file", ilMakeString(path));
  Reader r(bytes);
  Loaded l;
  std::string name;
  LoadError failure;
  bool failed = false;
  bool registered = false;
  {
    StackGuard guard;
    try {
      parse_header(r, l, path);
      name = std::string(reinterpret_cast<const char*>(&bytes[0]), strnlen(reinterpret_cast<const char*>(&bytes[0]), 12));
      if (iliIsContextLoaded(name.c_str())) {
        ilWarn("loadContext", "context %s already loaded", name.c_str());
        return ilNil;
      }
      if (loaded_contexts.size() >= size_t(kMaxContexts))
        throw LoadError{" too many contexts loaded, can't handle anymore"};
      loaded_contexts.push_back(name);
      registered = true;
      set_symbol_value("_initProcs", ilNil);
      iliBindSymbol(sym.gcdisable, sym.t);
      // The instructions replayed are the file's own; the list a build in
      // progress keeps stays as it is.
      ilValue instructions_before = symbol_cell(ilIntern("_oopInstrList"))->value;
      parse_rest(r, l, path);
      restore_name_spaces(r, l);
      Materialiser m{r, l, " corrupt context file " + std::string(path), {}, {}, 0};
      m.make_cells();
      m.make_symbols();
      m.make_user_objects();
      m.fill_cells();
      m.check_symbol_lists();
      m.merge_symbols();
      m.restore_aliases();
      if (m.loaded_defstructs) {
        ilValue cur = symbol_cell(sym.defstructMaster)->value;
        symbol_cell(sym.defstructMaster)->value =
            ilIsListWord(cur) ? ilAppend(cur, m.loaded_defstructs) : m.loaded_defstructs;
      }
      m.restore_user_objects();
      // Classes were saved by name: they become classes again, and the
      // methods the build added to earlier contexts' generics are made again.
      for (const auto& made : l.cells) {
        ilValue c = made.second;
        if (ilIsClass(c) || ilIsGeneric(c) || ilIsInstance(c)) iliObjectNamesToClasses(c);
      }
      ilValue& instructions = symbol_cell(ilIntern("_oopInstrList"))->value;
      if (instructions != instructions_before) {
        ilValue loaded_instructions = instructions;
        instructions = instructions_before;
        iliReplayObjectInstructions(loaded_instructions);
      }
    } catch (const LoadError& e) {
      failure = e;
      failed = true;
    } catch (...) {
      if (registered) loaded_contexts.pop_back();
      throw;
    }
  }
  set_symbol_value("_oopInstrList", ilNil);
  if (failed) {
    if (registered) loaded_contexts.pop_back();
    if (failure.value) ilErrorWithValue("loadContext", failure.message.c_str(), failure.value);
    ilError("loadContext", failure.message.c_str());
  }
  return sym.t;
}

std::string iliFindContextFile(const char* name) {
  std::string n = name;
  if (n.find_first_of("/\\") != std::string::npos) return n;
  size_t dot = n.rfind('.');
  if (dot != std::string::npos && n.compare(dot + 1, std::string::npos, "cxt") == 0) {
    std::string base = n.substr(0, dot);
    std::vector<std::string> dirs;
    std::string toc = iliContextTocDir(base.c_str());
    if (!toc.empty()) dirs.push_back(toc);
    // A program that never set up its install tree has no context folders.
    if (qvdIsInitialised())
      for (const char* sub : {"etc/context", "local/context"})
        if (const char* dir = kwGetInstPath(sub)) dirs.push_back(dir);
    for (const std::string& dir : dirs) {
      std::string candidate = dir + "/" + n;
      if (kwIsReadable(candidate.c_str())) return candidate;
    }
  }
  char full[ilFileNameMax] = {0};
  FILE* f = ilOpenFile(name, "r", full);
  if (!f) return "";
  std::fclose(f);
  return full[0] ? std::string(full) : n;
}

ilValue iliLoadContextWithDepends(const char* path) {
  ilValue depends = ilIntern("getDepends");
  if (ilGetFunction(depends) == ilNil) return iliLoadContextFile(path);
  std::string whole = path;
  size_t slash = whole.find_last_of("/\\");
  std::string dir = slash == std::string::npos ? "" : whole.substr(0, slash);
  std::string file = slash == std::string::npos ? whole : whole.substr(slash + 1);
  ilValue arg = ilCons(ilMakeString(file.c_str()), ilNil);
  ilValue names = ilFuncallArgs(depends, 1, &arg);
  if (names != ilNil && !ilIsListWord(names)) ilErrorWithValue("loadContext", "error getting prerequisites", names);
  ilValue result = sym.t;
  for (ilValue l = names; ilIsListWord(l); l = cdr_of(l)) {
    ilValue item = car_of(l);
    if (!is_string(item) && !is_symbol(item)) continue;
    std::string name = is_string(item) ? ilGetString(item) : pname(item);
    if (iliIsContextLoaded(iliContextNameFromPath(name.c_str()).c_str())) {
      result = ilNil;
      continue;
    }
    std::string target = name == file ? (dir.empty() ? file : dir + "/" + file) : iliFindContextFile(name.c_str());
    if (target.empty()) ilErrorWithValue("loadContext", "could not locate file", ilMakeString(name.c_str()));
    iliLoadContextByName(target.c_str(), ilNil);
  }
  return result;
}
