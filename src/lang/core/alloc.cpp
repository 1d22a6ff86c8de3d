// The cell allocator: 4096-byte pages of one cell type each, a free list per
// type, growth by whole pages carved from 64 KB blocks, static pages that
// are never swept, and the memory built-ins and summary report.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/lib/profiler.h"
#include "runtime/kw.h"
#include "runtime/kw_hash.h"

namespace il {

// Shared state behind the functions below: a record per cell type with its free lists and counts,
// the page lists and the byte totals. An allocation takes the head of a type's free list; when
// that is empty the type collects or gains pages, and grow_after_collection and tune_records then
// adjust how much room it gets. init_alloc has to fill the records first, because cell_size drives
// the page layout.
Heap heap;

namespace {

// One start-up row per built-in type. init_alloc copies pages and min_free both into the working
// settings and into the base values that tune_records later uses as its floor.
struct InitialType {
  int type, size, pages, min_free;
};
// Cell sizes follow the platform's word; the order is the start-up order.
const InitialType kInitialTypes[] = {
    {IL_LIST, sizeof(ConsCell), 1, 28},       {IL_FIXNUM, sizeof(FixCell), 1, 28},
    {IL_STDOBJ, sizeof(SlotsCell), 1, 20},    {IL_ENVOBJ, sizeof(SlotsCell), 1, 20},
    {IL_FLONUM, sizeof(FloCell), 1, 28},      {IL_STRING, sizeof(StringCell), 1, 28},
    {IL_SYMBOL, sizeof(SymbolCell), 1, 100},  {IL_BINARY, sizeof(BinaryCell), 1, 100},
    {IL_PORT, sizeof(PortCell), 1, 20},       {IL_ARRAY, sizeof(ArrayCell), 1, 28},
    {IL_OTHER, 16, 1, 20},                    {IL_FUNOBJ, sizeof(FunObjCell), 1, 20},
    {IL_PTRNUM, sizeof(PtrCell), 1, 20},      {IL_FREE, 0, 0, 0},
};

// One block yields 65536 / 4096 = 16 pages. The size has to stay a multiple of the page size, both
// for aligned_alloc and so that next lands exactly on end.
constexpr size_t kBlockSize = 65536;

// A pool of 4096-byte pages carved from 64 KB blocks.
struct PagePool {
  // The uncarved part of the current block is [next, end). Both start null, so the first take sees
  // them equal and fetches a block.
  char* next = nullptr;
  char* end = nullptr;
  // Pages given back, held by a list that is never destroyed: a page given
  // back is referred to from here only, and a list torn down with the other
  // statics at exit would leave whole blocks unreachable, which the leak
  // check counts as lost memory.
  std::vector<char*>* released = nullptr;
  // The page stays with the pool and is not returned to the system; the next take hands it out
  // again, last given first.
  void give_back(char* p) {
    if (!released) released = new std::vector<char*>;
    released->push_back(p);
  }
  // Prefers a returned page over carving a new one. Either way the page comes back zeroed; null
  // means that a new block could not be had.
  char* take() {
    if (released && !released->empty()) {
      char* p = released->back();
      released->pop_back();
      // A returned page still holds its old header and cells, so it is cleared to look like a new
      // one.
      std::memset(p, 0, kPageSize);
      return p;
    }
    if (next == end) {
      void* block = std::aligned_alloc(kPageSize, kBlockSize);
      if (!block) return nullptr;
      next = static_cast<char*>(block);
      end = next + kBlockSize;
    }
    char* p = next;
    next += kPageSize;
    std::memset(p, 0, kPageSize);
    return p;
  }
};
// Separate pools keep static and dynamic pages out of each other's blocks. release_dynamic_page
// gives back to dynamic_pool only.
PagePool dynamic_pool, static_pool;

// Which pages hold the heap's dynamic and static cells.
struct cell_page_map {
  kw_page_map map;
  // The map needs its page size set before any page is entered or tested, hence the constructor.
  cell_page_map() { pageMap(&map, kPageSize); }
};
cell_page_map dynamic_map, static_map;

// Symbol pages are chained here instead of on heap.static_pages, so a walk over all static cells
// has to visit both lists.
PageHeader* symbol_pages = nullptr;

// False until the gcdisable symbol exists, which holds collections off during start-up; after
// that, any value other than nil turns them off.
bool gc_enabled() {
  return sym.gcdisable && symbol_cell(sym.gcdisable)->value == ilNil;
}

// Takes a zeroed page and stamps its header; linking it into a page list, chaining its cells and
// counting its bytes are left to the caller. The page is used right after the failure branch, so
// the code relies on ilFatal not returning.
PageHeader* new_page(PagePool& pool, TypeRecord& r, bool is_static) {
  char* p = pool.take();
  if (!p) {
    std::fputs("Memory Allocation failure (alloc)\n", stdout);
    std::fputs("Memory Allocation failure (alloc)\n", stderr);
    ilFatal("IL-C Interface", "Memory Allocation failure");
  }
  auto* h = reinterpret_cast<PageHeader*>(p);
  h->cell_size = uint16_t(r.cell_size);
  h->type = uint16_t(r.type);
  h->space = uint16_t(kCellSpace);
  h->flags = is_static ? kStaticPage : 0;
  // strncpy leaves no terminator when the tag fills all 11 characters, so the twelfth byte is set
  // by hand. Longer tags are cut to 11.
  std::strncpy(h->tag, heap.page_tag, 11);
  h->tag[11] = 0;
  return h;
}

// Chains the page's cells in address order in front of *list.
long chain_cells(PageHeader* h, FreeCell** list) {
  int size = h->cell_size;
  // Only whole cells count; the remainder becomes the tail filled below.
  long n = kCellSpace / size;
  char* first = reinterpret_cast<char*>(h) + kPageHeader;
  for (long i = 0; i < n; ++i) {
    auto* c = reinterpret_cast<FreeCell*>(first + i * size);
    c->type = IL_FREE;
    // The last cell links to the previous head, so cells already free stay on the list. With three
    // cells A, B, C and old head X the result is A, B, C, X.
    c->next = i + 1 < n ? reinterpret_cast<FreeCell*>(first + (i + 1) * size) : *list;
  }
  char* tail = first + n * size;
  // Bytes past the last whole cell, up to the page end, get the free type code so that they do not
  // look like a live cell.
  std::memset(tail, IL_FREE, reinterpret_cast<char*>(h) + kPageSize - tail);
  *list = reinterpret_cast<FreeCell*>(first);
  return n;
}

}  // namespace

// User type ids index heap.users directly. Any other value is masked to 0..15, which keeps it
// inside the built-in table.
TypeRecord& record_of(int type) {
  if (type >= kFirstUserType && type <= kLastUserType) return heap.users[type];
  return heap.types[type & 15];
}

// A hit says that the address lies on a page of the heap, not that a live cell starts there.
bool on_dynamic_page(uintptr_t a) { return kwPageMapTest(&dynamic_map.map, reinterpret_cast<const void*>(a)) != 0; }
bool on_static_page(uintptr_t a) { return kwPageMapTest(&static_map.map, reinterpret_cast<const void*>(a)) != 0; }

// The count, byte totals and page map entry made here are what release_dynamic_page and the
// allocator rely on; a new per-page counter has to be changed in both places.
void add_dynamic_page(TypeRecord& r) {
  PageHeader* h = new_page(dynamic_pool, r, false);
  r.free_count += chain_cells(h, &r.free_list);
  r.dynamic_bytes += kPageSize;
  heap.total_bytes += kPageSize;
  heap.dynamic_page_bytes += kPageSize;
  uintptr_t at = reinterpret_cast<uintptr_t>(h);
  kwPageMapSet(&dynamic_map.map, h);
  // These bounds only widen here and are not narrowed when a page is released, so an address
  // between them may still be on no page. The page map gives the exact answer.
  heap.dynamic_lo = std::min(heap.dynamic_lo, at);
  heap.dynamic_hi = std::max(heap.dynamic_hi, at + kPageSize);
  h->next = heap.dynamic_pages;
  heap.dynamic_pages = h;
  ++heap.dynamic_page_count;
}

long chain_page_cells(PageHeader* h, FreeCell** list) { return chain_cells(h, list); }

// Undoes the byte counts, page count and map entry only. Taking the page off heap.dynamic_pages,
// its cells off the type's free list and their number out of free_count is up to the caller, since
// the page may be zeroed and reused for another type.
void release_dynamic_page(PageHeader* h) {
  TypeRecord& r = record_of(h->type);
  r.dynamic_bytes -= kPageSize;
  heap.total_bytes -= kPageSize;
  heap.dynamic_page_bytes -= kPageSize;
  --heap.dynamic_page_count;
  kwPageMapClear(&dynamic_map.map, h);
  dynamic_pool.give_back(reinterpret_cast<char*>(h));
}

// The number of chained cells is dropped because static cells have no free count; an empty
// static_free list is the only sign that more are needed.
void add_static_page(TypeRecord& r) {
  PageHeader* h = new_page(static_pool, r, true);
  chain_cells(h, &r.static_free);
  r.static_bytes += kPageSize;
  heap.total_bytes += kPageSize;
  heap.static_total += kPageSize;
  kwPageMapSet(&static_map.map, h);
  if (r.type == IL_SYMBOL) {
    h->next = symbol_pages;
    symbol_pages = h;
  } else {
    h->next = heap.static_pages;
    heap.static_pages = h;
  }
  ++heap.static_page_count;
}

// Grows by one page when the list is empty and does not start a collection itself.
void* get_static_cell(int type) {
  TypeRecord& r = record_of(type);
  if (!r.static_free) add_static_page(r);
  FreeCell* c = r.static_free;
  r.static_free = c->next;
  std::memset(c, 0, r.cell_size);
  // The cell's own type byte says IL_OTHER for every user type; the exact type is recorded in the
  // page header.
  c->type = uint8_t(type >= kFirstUserType ? IL_OTHER : type);
  return c;
}

// Serves a cell from the type's free list and may collect on the way. When the list is empty, a
// type with pages tries a collection before growing, and the last growth step covers a collection
// that freed nothing.
void* get_free_cell(int type) {
  TypeRecord& r = record_of(type);
  // A collection put off while collecting was disabled is caught up here, on a list cell request,
  // once it is enabled again.
  if (type == IL_LIST && heap.gc_pending && gc_enabled()) iliGarbageCollect();
  if (!r.free_list) {
    // A type without dynamic pages has nothing to reclaim, so it grows at once.
    if (r.dynamic_bytes == 0) {
      ilAllocPages(type, r.growth_pages);
    } else {
      heap.gc_reason = type;
      if (gc_enabled()) {
        iliGarbageCollect();
      } else {
        // Collecting is disabled, so the need is remembered and the type grows for now.
        heap.gc_pending = true;
        ilAllocPages(type, r.growth_pages);
      }
    }
  }
  // Stress mode collects on each allocation, even when a free cell is at hand.
  if (heap.gcstress && gc_enabled()) {
    heap.gc_reason = type;
    iliGarbageCollect();
  }
  // Tested again because either collection above may leave the list empty.
  if (!r.free_list) ilAllocPages(type, r.growth_pages);
  FreeCell* c = r.free_list;
  r.free_list = c->next;
  // Clears the free-list link as well as the type byte, so the type has to be written afterwards.
  std::memset(c, 0, r.cell_size);
  c->type = uint8_t(type >= kFirstUserType ? IL_OTHER : type);
  if (iliES.hook_flags & iliHookMetering) iliProfAllocated(long(r.cell_size));
  // The list and its count must move together; going below zero means that the list held more
  // cells than were counted. The count is reset before the error is raised so that it does not
  // stay negative.
  if (--r.free_count < 0) {
    r.free_count = 0;
    ilErrorWithValue("ilGetFreeCell", "freecount below zero", ilMakeInt(type));
  }
  return c;
}

// Grows the type when too few cells are free after a collection. The threshold is a fifth of its
// cells but at least min_free: with 1000 cells and min_free 28 it is 200, so 150 free cells cause
// growth and 201 do not; with 100 cells it is 28.
void grow_after_collection(int reason) {
  TypeRecord& r = record_of(reason);
  // A slot without a cell size is not in use, and would divide by zero below.
  if (r.cell_size == 0) return;
  long cells = r.dynamic_bytes / r.cell_size;
  long threshold = std::max(r.min_free, long(0.2 * double(cells)));
  if (!(heap.single_growth && r.free_count > 0) && r.free_count <= threshold) {
    // Tells tune_records that the type has grown since it last cleared the flag.
    r.grew = true;
    // The growth pages alone would make a live set that keeps growing (a
    // long list being built) collect once per page added, each collection
    // marking all of it: the type grows at least so far that its free cells
    // pass the threshold of its grown size, so the collections come after a
    // steady fraction of new live cells.
    long per_page = kCellSpace / r.cell_size;
    // Adding u pages of p cells must give free + u*p > 0.2 * (cells + u*p), so u > (0.2*cells -
    // free) / (0.8*p). For 10000 cells, 500 free and p = 100 that is 1500 / 80 = 18.75, hence 19
    // pages: 2400 free against a threshold of 2380.
    long by_fraction = long((0.2 * double(cells) - double(r.free_count)) / (0.8 * double(per_page))) + 1;
    // Pages needed to lift the free count above min_free: with min_free 28, 10 free and 100 cells
    // a page, 18 / 100 + 1 = 1.
    long by_minimum = (r.min_free - r.free_count) / per_page + 1;
    // A context being saved or loaded keeps its pages few: one growth only.
    long units = heap.single_growth ? r.growth_pages
                                    : std::max<long>(r.growth_pages, 4 * std::max(by_fraction, by_minimum));
    // ilAllocPages adds a quarter of what it is asked for, which is why the need was multiplied by
    // 4: 19 pages are requested as 76. The cap of 10000 stays within its limit and so allows at
    // most 2500 pages at once.
    ilAllocPages(reason, int(std::min<long>(units, 10000)));
  }
  if (sym.gcprint && symbol_cell(sym.gcprint)->value != ilNil)
    std::printf("Done - free %s cells = %ld, bytes allocated for all types = %ld\n",
                ilTypeName(reason) ? ilTypeName(reason) : "?", r.free_count, heap.total_bytes);
}

// Acts only when the collection count equals next_tuning, then moves that on by 50. Because the
// test is for equality, this has to be called for each collection; a count that is passed over
// would not match again.
void tune_records() {
  long count = ilGCCount();
  if (count != heap.next_tuning) return;
  heap.next_tuning += 50;
  // At count 100 the limits are 30 and 10: a type with 31 or more collections counts as busy, one
  // with 9 or fewer as quiet.
  long hi = long(0.3 * double(count)), lo = long(0.1 * double(count));
  auto tune = [&](TypeRecord& r) {
    if (r.gc_count > hi) {
      // While the whole heap is below 2 MB, a busy type that has grown gets a higher min_free, one
      // base step at a time, for example from 28 to 56, so that it grows earlier.
      if (heap.total_bytes < 2097152 && r.grew && r.growth_pages < 1000) {
        r.grew = false;
        r.min_free += r.base_min_free;
      }
    } else if (r.gc_count < lo) {
      if (!r.grew && r.growth_pages > r.base_growth_pages) r.min_free -= r.base_min_free;
      r.grew = false;
      // Neither setting may fall below its start-up value, whatever was subtracted above.
      r.growth_pages = std::max(r.growth_pages, r.base_growth_pages);
      r.min_free = std::max(r.min_free, r.base_min_free);
    }
  };
  for (auto& r : heap.types)
    if (r.cell_size) tune(r);
  for (int id = kFirstUserType; id < heap.next_user_id; ++id) tune(heap.users[id]);
}

void init_alloc() {
  heap = Heap();
  // Equals the three IL stack sizes that gcsummary prints, 196596 + 256000 + 64000 = 516596, so
  // the total includes them before any page exists. Change the two together.
  heap.total_bytes = 516596;
  // All 16 slots get their code, since new_page stamps pages from the record. Slots without a row
  // in the table keep their default sizes.
  for (int i = 0; i < 16; ++i) heap.types[i].type = i;
  for (const auto& row : kInitialTypes) {
    if (row.type == IL_FREE) break;
    TypeRecord& r = heap.types[row.type];
    r.cell_size = row.size;
    r.growth_pages = r.base_growth_pages = row.pages;
    r.min_free = r.base_min_free = row.min_free;
  }
}

PageHeader* symbol_page_list() { return symbol_pages; }

// Iterates the symbol cells of the symbol pages.
void for_each_symbol(void (*fn)(SymbolCell*, void*), void* data) {
  for (PageHeader* h = symbol_pages; h; h = h->next) {
    char* first = reinterpret_cast<char*>(h) + kPageHeader;
    long n = kCellSpace / h->cell_size;
    for (long i = 0; i < n; ++i) {
      auto* s = reinterpret_cast<SymbolCell*>(first + i * h->cell_size);
      // The mark bit is masked off so that marked symbols are visited too; free cells fail the
      // comparison and are skipped.
      if ((s->type & ~kMarkBit) == IL_SYMBOL) fn(s, data);
    }
  }
}

}  // namespace il

using namespace il;

// Adds a quarter of the requested pages, at least one. Running out of memory ends in new_page's
// fatal error, so a return means that the pages were added.
bool ilAllocPages(int type, int pages) {
  if (pages <= 0)
    ilErrorWithValue("allocate", "number of pages to be allocated must be greater than 0",
                     ilMakeInt(pages));
  if (pages > 10000) {
    ilWarn("allocate", "large number of pages requested %d", pages);
    pages = 10000;
  }
  TypeRecord& r = record_of(type);
  if (sym.gcprint && symbol_cell(sym.gcprint)->value != ilNil)
    std::printf("allocating %d pages of %s cells\n", pages,
                ilTypeName(type) ? ilTypeName(type) : "?");
  // Requests of 1 to 7 give one page, 8 gives two and 10000 gives 2500.
  int n = std::max(pages / 4, 1);
  for (int i = 0; i < n; ++i) {
    // Binary and symbol cells live on static pages however the request was made, so their growth
    // does not change free_count.
    if (type == IL_BINARY || type == IL_SYMBOL)
      add_static_page(r);
    else
      add_dynamic_page(r);
  }
  return true;
}

ilValue ilGetStaticCell(int type) { return reinterpret_cast<ilValue>(get_static_cell(type)); }
// Adjusts only the overall total; a negative count takes bytes off, and the per-kind counters are
// the caller's concern.
void ilAddBytes(long n) { heap.total_bytes += n; }
bool iliGCPending() { return heap.gc_pending; }
void ilSetGCStress(bool on) { heap.gcstress = on; }
long ilDynamicPageCount() { return heap.dynamic_page_count; }
long ilStaticPageCount() { return heap.static_page_count; }
// The low two bits are cleared so that a tagged word is tested by its plain address.
bool ilIsOnStaticPage(ilValue v) { return v && !ilIsImmediate(v) && on_static_page(v & ~uintptr_t(3)); }
void ilSetHiddenGC(bool on) { heap.hidden_gc = on; }
bool ilHiddenGC() { return heap.hidden_gc; }

bool ilIsCellAddress(ilValue w) { return w && (on_dynamic_page(w) || on_static_page(w)); }

// Accepts null, immediates, heap cells and addresses on the C stack; anything else is refused,
// with a warning unless quiet.
bool ilIsLispAddress(ilValue w, bool quiet) {
  if (w == 0 || ilIsImmediate(w) || ilIsCellAddress(w) || ilIsOnCStack(reinterpret_cast<void*>(w)))
    return true;
  if (!quiet)
    std::fprintf(stderr, "Warning: memory address 0x%lx not on a Lisp memory page\n",
                 static_cast<unsigned long>(w));
  return false;
}

// Lengths are counted without the terminating zero. ilFreeString ignores permanent strings, so
// these bytes are not taken off there.
const char* ilKeepString(const char* s) {
  const char* p = perm_string(s);
  long n = long(std::strlen(s));
  heap.bytes_strings_perm += n;
  heap.total_bytes += n;
  return p;
}

// Release the copy with ilFreeString, which takes the same bytes off again. The length is measured
// anew at that point, so shortening the string in place upsets the totals: 5 characters cut to 2
// leave 3 counted.
char* ilCopyString(const char* s) {
  char* p = kwStrdup(s);
  long n = long(std::strlen(s));
  heap.bytes_strings += n;
  heap.total_bytes += n;
  return p;
}

// Null and permanent strings are ignored, so either may be passed. The length has to be read
// before the memory is freed.
void ilFreeString(char* s) {
  if (!s || is_perm_string(s)) return;
  long n = long(std::strlen(s));
  heap.bytes_strings -= n;
  heap.total_bytes -= n;
  kwFree(s);
}

// Collects ahead of need, when hidden collection is on and gcdisable exists and is nil. The first
// type below its preemptive level triggers the single collection; later types are judged by the
// counts it left and, if still short, only get pages.
void ilPreemptiveGC() {
  if (!heap.hidden_gc || !sym.gcdisable || symbol_cell(sym.gcdisable)->value != ilNil) return;
  bool collected = false;
  auto visit = [&](TypeRecord& r, int type) {
    if (!r.dynamic_bytes || r.free_count >= r.preemptive) return;
    if (!collected) {
      collected = true;
      heap.gc_reason = type;
      iliGarbageCollect();
      // The type that caused the collection grows only if it is still below min_free, a different
      // limit from the preemptive level tested above.
      if (r.free_count < r.min_free) ilAllocPages(type, r.growth_pages);
    } else {
      ilAllocPages(type, r.growth_pages);
    }
  };
  for (int i = 0; i < 16; ++i) visit(heap.types[i], i);
  for (int id = kFirstUserType; id < heap.next_user_id; ++id) visit(heap.users[id], id);
}

namespace il {
namespace {

// While a context is being built, allocate and needNCells do nothing and return nil.
bool context_building() { return heap.context_builds > 0; }

// Compares print names with the 16 built-in type names. The free type is passed over so that it
// cannot be requested; -1 means no match.
int type_of_symbol_name(ilValue s) {
  for (int code = 0; code < 16; ++code) {
    const char* n = ilTypeName(code);
    if (n && code != IL_FREE && std::strcmp(n, pname(s)) == 0) return code;
  }
  return -1;
}

// Takes built-in types only, unlike needNCells, and the page count is subject to the quartering in
// ilAllocPages.
ilValue bi_allocate(int, ilValue* a) {
  if (context_building()) return ilNil;
  int type = type_of_symbol_name(a[0]);
  if (type < 0) ilErrorWithValue("allocate", "illegal type", a[0]);
  return t_or_nil(ilAllocPages(type, int(ilGetInt(a[1]))));
}

// Makes sure that count cells of a type are free: at most one collection, then pages until the
// count is reached. The name may be a built-in or a user type; an unknown one gives a warning and
// nil.
ilValue bi_need_n_cells(int, ilValue* a) {
  if (context_building()) return ilNil;
  const char* name = ilGetString(a[0]);
  int type = -1;
  ilValue s = ilFindSymbol(name);
  if (s) type = type_of_symbol_name(s);
  if (type < 0) {
    // An id below kFirstUserType means that no user type has this name.
    int id = ilUserTypeId(name);
    if (id >= kFirstUserType) type = id;
  }
  if (type < 0) {
    ilWarn("needNCells", "improper type name %s", name);
    return ilNil;
  }
  long count = long(ilGetInt(a[1]));
  TypeRecord& r = record_of(type);
  if (type == IL_SYMBOL || type == IL_BINARY) {
    // Static cells are not counted as free; one static page is the most
    // that the request can usefully add.
    if (!r.static_free) add_static_page(r);
    return sym.t;
  }
  if (r.free_count < count) {
    if (gc_enabled()) {
      heap.gc_reason = type;
      iliGarbageCollect();
    }
    while (r.free_count < count) ilAllocPages(type, r.growth_pages);
  }
  return sym.t;
}

// Returns a property list headed by nil, as in (nil total 516596 arrays 0 ...). The free figure
// covers dynamic cells only.
ilValue bi_gcstats(int, ilValue*) {
  long free_bytes = 0, static_strings = heap.bytes_strings_perm;
  for (auto& r : heap.types)
    if (r.dynamic_bytes) free_bytes += r.free_count * r.cell_size;
  for (int id = kFirstUserType; id < heap.next_user_id; ++id)
    if (heap.users[id].dynamic_bytes) free_bytes += heap.users[id].free_count * heap.users[id].cell_size;
  const std::pair<const char*, long> items[] = {
      {"total", heap.total_bytes},
      {"arrays", heap.bytes_arrays},
      {"symbols", heap.types[IL_SYMBOL].static_bytes},
      {"staticStrings", static_strings},
      {"strings", heap.bytes_strings + heap.bytes_strings_perm},
      {"static", heap.static_total},
      {"dynamic", heap.dynamic_page_bytes},
      {"free", free_bytes}};
  ilValue out = ilNil;
  // Built from the last item backwards, value before name, so that it reads forwards. The 7 is the
  // last index of the eight items and has to follow any change to them.
  for (int i = 7; i >= 0; --i) {
    out = ilCons(ilMakeInt(items[i].second), out);
    out = ilCons(ilIntern(items[i].first), out);
  }
  return ilCons(ilNil, out);
}

void print_rule() { ilPrintOut("------------------------------------------------------------\n"); }

// Writes the live cells of one page in the dump's line formats.
void dump_page(FILE* f, PageHeader* h, const char* tag) {
  long n = kCellSpace / h->cell_size;
  uintptr_t first = reinterpret_cast<uintptr_t>(h) + kPageHeader;
  for (long i = 0; i < n; ++i) {
    uintptr_t a = first + uintptr_t(i) * h->cell_size;
    // Masks the mark bit, so a free cell is recognised whether or not it is marked.
    if ((*reinterpret_cast<uint8_t*>(a) & ~kMarkBit) == IL_FREE) continue;
    if (tag) std::fprintf(f, "%s ", tag);
    // The page header decides the format, since a page holds one cell type.
    switch (h->type) {
      case IL_LIST: {
        auto* c = reinterpret_cast<ConsCell*>(a);
        if (!c->car) break;
        std::fprintf(f, "(0x%p|0x%p)   %s\n", reinterpret_cast<void*>(c->car),
                     reinterpret_cast<void*>(c->cdr), ilPrintToString(c->car).c_str());
        break;
      }
      case IL_FIXNUM: std::fprintf(f, "%lld \n", (long long)reinterpret_cast<FixCell*>(a)->n); break;
      case IL_FLONUM: std::fprintf(f, "%g \n", reinterpret_cast<FloCell*>(a)->d); break;
      case IL_STRING: std::fprintf(f, "%s \n", reinterpret_cast<StringCell*>(a)->chars); break;
      case IL_SYMBOL: std::fprintf(f, "%s \n", reinterpret_cast<SymbolCell*>(a)->pname); break;
      default: break;
    }
  }
}

ilValue bi_dump_pages(int n, ilValue* a) {
  bool wanted[16] = {false};
  auto select = [&](ilValue s) {
    // Names other than the five types with a line format are silently ignored.
    int type = is_symbol(s) ? type_of_symbol_name(s) : -1;
    if (type == IL_FIXNUM || type == IL_FLONUM || type == IL_STRING || type == IL_LIST ||
        type == IL_SYMBOL)
      wanted[type] = true;
  };
  // t selects numbers and strings only; lists and symbols have to be named.
  if (a[0] == sym.t) {
    wanted[IL_FIXNUM] = wanted[IL_FLONUM] = wanted[IL_STRING] = true;
  } else if (is_symbol(a[0])) {
    select(a[0]);
  } else if (ilIsListWord(a[0])) {
    for (ilValue l = a[0]; ilIsListWord(l); l = cdr_of(l)) select(car_of(l));
  } else {
    ilErrorWithValue("dumpPages", "First argument must be a list or symbol", a[0]);
  }
  // A tag limits the dump to pages whose header tag is equal to it, and is also written before
  // each line.
  std::string tag = n > 2 && a[2] ? ilGetString(a[2]) : "";
  // Up to three arguments dump dynamic pages only. A fourth adds static pages, and the word static
  // there leaves the dynamic ones out. Symbols sit on static pages, so they need the fourth
  // argument.
  bool dynamic = true, statics = false;
  if (n > 3) {
    statics = true;
    dynamic = std::strcmp(ilGetString(a[3]), "static") != 0;
  }
  FILE* f = std::fopen(ilGetString(a[1]), "w");
  if (!f) return ilNil;
  const char* prefix = tag.empty() ? nullptr : tag.c_str();
  // The test for types below 16 keeps user type pages from indexing past the end of wanted.
  auto visit = [&](PageHeader* list) {
    for (PageHeader* h = list; h; h = h->next)
      if (h->type < 16 && wanted[h->type] && (!prefix || std::strcmp(h->tag, prefix) == 0))
        dump_page(f, h, prefix);
  };
  if (dynamic) visit(heap.dynamic_pages);
  if (statics) {
    visit(heap.static_pages);
    visit(symbol_pages);
  }
  std::fclose(f);
  return sym.t;
}

// Any argument, even nil, adds the section on growth settings, because only the argument count is
// tested.
ilValue bi_gcsummary(int n, ilValue*) {
  ilPrintOut("\n************* SUMMARY OF MEMORY ALLOCATION *************\n");
  ilPrintOut("Maximum Process Size (i.e., kwMemoryUsed) = %ld\n", heap.total_bytes);
  ilPrintOut("Total Number of Bytes Allocated by IL = %ld\n", heap.total_bytes);
  ilPrintOut("Total Number of Static Bytes          = %ld\n", heap.static_total);
  print_rule();
  ilPrintOut("Type       Size   Allocated     Free      Static   GC count\n");
  print_rule();
  long sa = 0, sf = 0, ss = 0, sc = 0;
  for (int code = 0; code < 16; ++code) {
    const char* name = ilTypeName(code);
    if (!name || code == IL_FREE) continue;
    TypeRecord& r = heap.types[code];
    // Free bytes are the free dynamic cells times their size, so 100 free cells of 16 bytes show
    // as 1600; free static cells are not included.
    long fb = r.free_count * r.cell_size;
    ilPrintOut("%-10s %4d %11ld %8ld %11ld %10ld\n", name, r.cell_size, r.dynamic_bytes, fb,
               r.static_bytes, r.gc_count);
    sa += r.dynamic_bytes, sf += fb, ss += r.static_bytes, sc += r.gc_count;
  }
  ilPrintOut("%-10s %s %11ld %8ld %11ld %10ld\n", "TOTALS", "  --", sa, sf, ss, sc);
  // next_user_id is one past the last id in use, so this section appears only once a user type is
  // registered.
  if (heap.next_user_id > kFirstUserType) {
    print_rule();
    ilPrintOut("User Type (ID)             Allocated     Free    GC count\n");
    print_rule();
    long ua = 0, uf = 0, uc = 0;
    for (int id = kFirstUserType; id < heap.next_user_id; ++id) {
      TypeRecord& r = heap.users[id];
      long fb = r.free_count * r.cell_size;
      ilPrintOut("%-20s (%-2d)  %9ld %8ld %11ld\n", r.name, id, r.dynamic_bytes, fb, r.gc_count);
      ua += r.dynamic_bytes, uf += fb, uc += r.gc_count;
    }
    ilPrintOut("%-20s  %s   %9ld %8ld %11ld\n", "TOTALS", "--", ua, uf, uc);
  }
  print_rule();
  if (n > 0) {
    ilPrintOut("INTERNALS \n");
    print_rule();
    for (int code = 0; code < 16; ++code) {
      TypeRecord& r = heap.types[code];
      if ((r.dynamic_bytes || r.static_bytes) && ilTypeName(code))
        ilPrintOut("%-20s %6d %6d %6ld %6ld\n", ilTypeName(code), r.growth_pages,
                   r.base_growth_pages, r.min_free, r.base_min_free);
    }
    for (int id = kFirstUserType; id < heap.next_user_id; ++id) {
      TypeRecord& r = heap.users[id];
      if (r.dynamic_bytes)
        ilPrintOut("%-20s %6d %6d %6ld %6ld\n", r.name, r.growth_pages, r.base_growth_pages,
                   r.min_free, r.base_min_free);
    }
    print_rule();
  }
  ilPrintOut("Bytes allocated for : \n");
  ilPrintOut("      arrays       = %ld\n", heap.bytes_arrays);
  ilPrintOut("      arrays(stat) = %ld\n", heap.bytes_arrays_static);
  ilPrintOut("      strings      = %ld\n", heap.bytes_strings);
  ilPrintOut("      strings(perm)= %ld\n", heap.bytes_strings_perm);
  ilPrintOut("      vcode        = %ld\n", heap.bytes_vcode);
  ilPrintOut("      vcode(stat)  = %ld\n", heap.bytes_vcode_static);
  ilPrintOut("      std slots    = %ld\n", heap.bytes_std_slots);
  ilPrintOut("      env slots    = %ld\n", heap.bytes_env_slots);
  ilPrintOut("      IL stacks    = %d + %d + %d\n", 196596, 256000, 64000);
  ilPrintOut("      (Internal)   = %ld\n", heap.bytes_internal);
  ilPrintOut("TOTAL GC COUNT %ld \n", ilGCCount());
  ilSymbolTableStats(false);
  return sym.t;
}

// Returns the internal byte count and changes nothing.
ilValue bi_clear_cstack_top(int, ilValue*) { return ilMakeInt(heap.bytes_internal); }

ilValue bi_gc(int n, ilValue* a) {
  if (n > 0 && a[0])
    ilGCWithTrace(ilGetString(a[0]));
  else
    ilGC();
  return ilNil;
}

// Callback for for_each_symbol, with the open file passed as data. Symbols whose function is not a
// binary cell are skipped, and a missing argument template prints as nothing.
void dump_cfunc(SymbolCell* s, void* file) {
  if (!ilIsCellOf(s->function, IL_BINARY)) return;
  const char* t = binary_cell(s->function)->templ;
  std::fprintf(static_cast<FILE*>(file), "\n%s %s", s->pname, t ? t : "");
}

ilValue bi_dump_cfuncs(int, ilValue* a) {
  FILE* f = std::fopen(ilGetString(a[0]), "w");
  if (!f) return ilNil;
  for_each_symbol(dump_cfunc, f);
  std::fclose(f);
  return sym.t;
}

// The two numbers after the function kind are the least and most arguments. The built-ins read
// their required arguments without checking the count, so these limits must match the code:
// ilDumpPages takes 2 to 4 and tests n only for the last two. The row of nulls ends the table,
// which is passed on without a length.
const ilBuiltinRow kAllocRows[] = {
    {"allocate", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "sx", (void*)bi_allocate, 0},
    {"needNCells", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "Sx", (void*)bi_need_n_cells, 0},
    {"gc", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "t", (void*)bi_gc, 0},
    {"ilDumpPages", 1, nullptr, IL_LAMBDA_VEC, 2, 4, "gtSs", (void*)bi_dump_pages, 0},
    {"ilDumpCFuncs", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_dump_cfuncs, 0},
    {"gcstats", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_gcstats, 0},
    {"gcsummary", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "g", (void*)bi_gcsummary, 0},
    {"iliClearCStackTop", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_clear_cstack_top, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_alloc_builtins() { ilAddFuncArray(kAllocRows); }

}  // namespace il
