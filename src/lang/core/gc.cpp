// The collector: stop-the-world mark and sweep of the dynamic pages.  Roots
// are the symbols, registered native variables, registered mark functions,
// the internal protection list, the control stack and the machine stack,
// which is scanned conservatively.
#include <pthread.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lang/core/cells.h"
#include "lang/lib/native_units.h"
#include "runtime/kw.h"

namespace il {

// A collection runs from iliGarbageCollect: mark_all sets kMarkBit in the first byte of each cell
// it reaches, then sweep clears the bit on survivors and threads the other cells onto their type's
// free list or returns whole pages to the pool. The order is essential, since a missing mark is
// sweep's sole evidence that a cell is dead. Roots registered through the protect and
// mark-function calls are kept in tables here between collections, while flags in heap tell
// callbacks and the tracer which phase is running.
void for_each_symbol(void (*fn)(SymbolCell*, void*), void* data);

namespace {

// A null address marks a free slot. The file pointer is stored without copying the text, so the
// string must outlive the entry.
struct ProtectEntry {
  ilValue* address;
  const char* file;
  int line;
};
std::vector<ProtectEntry> protect_table(100, ProtectEntry{nullptr, nullptr, 0});
// Every slot below this index is occupied, so the search for a free one can start here. Removal
// lowers it, and insertion moves it just past the slot taken.
size_t protect_low = 0;

struct MarkFn {
  ilGCMarkFn fn;
  void* data;
};
MarkFn mark_fns[20];
int mark_fn_count = 0;

ilValue internal_protection = ilNil;
// Open only during a gc call given a file name.
FILE* trace = nullptr;
const void* current_mark_data = nullptr;

// The mark shares a byte with the type code, so code that reads the type while marks are set must
// test for the bit or mask it off first.
inline bool is_marked(uintptr_t a) { return (*reinterpret_cast<uint8_t*>(a) & kMarkBit) != 0; }
inline void set_mark(uintptr_t a) { *reinterpret_cast<uint8_t*>(a) |= kMarkBit; }

int mark_cell(uintptr_t a);

// Returns how many cells were newly marked. The low two bits of a word are a tag and are stripped
// to get the address. Stopping at an already marked cell is what ends the recursion on cyclic
// structures.
inline int mark_contained(ilValue v) {
  if (v == 0 || ilIsImmediate(v)) return 0;
  uintptr_t a = v & ~uintptr_t(3);
  if (!on_dynamic_page(a) || is_marked(a)) return 0;
  return mark_cell(a);
}

[[noreturn]] void illegal_cell(int type) {
  std::printf("GCMark Illegal Cell Type %d\n", type);
  std::fprintf(stderr, "GCMark Illegal Cell Type %d\n", type);
  ilFatal("IL-C Interface", "Protection Problems");
}

// Marks the unmarked cell at a and what it reaches.
int mark_cell(uintptr_t a) {
  int count = 0;
  // Lists are followed along the cdr by looping, so a long list does not deepen the native stack;
  // a car is marked by recursion and does. Three conses chained by cdr take three turns of this
  // loop.
  for (;;) {
    // The byte is read with no masking, so callers must have checked that the cell is unmarked.
    int type = *reinterpret_cast<uint8_t*>(a);
    switch (type) {
      case IL_LIST: {
        set_mark(a);
        ++count;
        auto* c = reinterpret_cast<ConsCell*>(a);
        count += mark_contained(c->car);
        ilValue d = c->cdr;
        if (d == 0) return count;
        if (!ilIsListWord(d)) {
          if (ilIsImmediate(d)) return count;
          // A bad cdr is reported, yet what it refers to is still marked so that sweep does not
          // free it under the cons.
          std::fprintf(stderr, "** GC: non-cons/nil in cdr slot of cons cell @ 0x%p\n",
                       reinterpret_cast<void*>(a));
          return count + mark_contained(d);
        }
        // A list word is the cell's address plus 2: the word 0x1002 refers to the cons at 0x1000.
        uintptr_t next = d - 2;
        if (!on_dynamic_page(next) || is_marked(next)) return count;
        a = next;
        continue;
      }
      case IL_FIXNUM:
      case IL_FLONUM:
      case IL_STRING:
      case IL_PTRNUM:
        set_mark(a);
        return count + 1;
      case IL_FUNOBJ: {
        set_mark(a);
        ++count;
        auto* f = reinterpret_cast<FunObjCell*>(a);
        count += mark_contained(f->source);
        // In a closure, entry and code are themselves values. Otherwise code points to a vector of
        // length values, and flag 0x40 excludes that vector both from marking here and from
        // freeing in finalise.
        if ((f->kind_shape & kFunKindMask) == kClosureKind) {
          count += mark_contained(reinterpret_cast<ilValue>(f->entry));
          count += mark_contained(reinterpret_cast<ilValue>(f->code));
        } else if (f->code && !(f->flags & 0x40)) {
          for (int i = 0; i < f->length; ++i) count += mark_contained(f->code[i]);
        }
        return count;
      }
      case IL_STDOBJ:
      case IL_ENVOBJ: {
        set_mark(a);
        ++count;
        auto* s = reinterpret_cast<SlotsCell*>(a);
        count += mark_contained(s->owner);
        if (s->slots)
          for (int i = 0; i < s->count; ++i) count += mark_contained(s->slots[i]);
        return count;
      }
      case IL_PORT: {
        set_mark(a);
        return count + 1 + mark_contained(reinterpret_cast<PortCell*>(a)->source);
      }
      case IL_ARRAY: {
        set_mark(a);
        ++count;
        auto* arr = reinterpret_cast<ArrayCell*>(a);
        // The field last is the highest index, not a count, so the loop includes it: with last at
        // 2, three elements are marked.
        if (arr->elements)
          for (int32_t i = 0; i <= arr->last; ++i) count += mark_contained(arr->elements[i]);
        return count;
      }
      case IL_OTHER: {
        set_mark(a);
        ++count;
        // User cells share the type byte IL_OTHER, and the id inside the cell selects the record
        // whose mark method is called. That method's return value is dropped, so cells it marks
        // are missing from the count.
        int id = reinterpret_cast<UserCell*>(a)->id;
        if (id >= kFirstUserType && id <= kLastUserType) {
          TypeRecord& r = heap.users[id];
          if (r.methods && r.methods->slot[IL_M_MARK]) {
            // Saved and restored because a mark method may reach another user cell, whose own
            // method runs nested inside this one.
            const void* saved = current_mark_data;
            current_mark_data = r.name;
            reinterpret_cast<ilObjFn>(r.methods->slot[IL_M_MARK])(a);
            current_mark_data = saved;
          }
        }
        return count;
      }
      case IL_FREE:
        // The stack scan can start from a dead cell that still refers to cells already freed, so a
        // free cell is passed over then. From a precise root it means a lost protection and is
        // fatal.
        if (heap.stack_scan) return count;
        illegal_cell(type);
      default:
        illegal_cell(type);
    }
  }
}

// The result counts the cells reached plus one for the symbol itself. The running sum is kept just
// for the trace.
void mark_symbol(SymbolCell* s, void* sum) {
  int n = mark_contained(s->value) + mark_contained(s->plist) + mark_contained(s->function);
  if (!trace) return;
  std::fprintf(trace, "\n %6d   SYMBOL  %s", n + 1, s->pname);
  *static_cast<long*>(sum) += n + 1;
}

int mark_word(uintptr_t w) { return mark_contained(ilValue(w)); }

// Walks the control stack from the top down. The frame type decides which of the words a and b
// hold values; types outside the lists below contribute nothing, so a new frame type that holds
// values must be added here.
int mark_ks() {
  int count = 0;
  for (iliFrame* f = iliES.ks_top; f >= iliES.ks_base; --f) {
    int t = f->type;
    if (t == KS_BOTTOM) return count;
    if (t == 11 || t == 44 || t >= 77)
      ilErrorWithValue("ilMarkAll", "illegal stack type", ilMakeInt(t));
    if ((t <= 10) || t == 12 || (t >= 16 && t <= 26) || t == 28 || (t >= 32 && t <= 34) ||
        t == 49 || t == 50 || t == 56 || t == 57 || t == 63 || t == 65 || t == 71 || t == 72) {
      count += mark_word(f->b);
    } else if (t == 13) {
      count += mark_word(f->a) + mark_word(f->b);
    } else if (t == 27 || t == 29 || t == 30 || t == 35 || t == 51 || t == 61 || t == 66 ||
               t == 74) {
      count += mark_word(f->b) + mark_word(f->a);
    } else if (t == 68 || t == 69) {
      count += mark_word(f->a);
    } else if (t == 36 || t == 38 || t == 42) {
      // In these frames a is the address of a variable holding the value, not the value itself,
      // hence the extra read and the null test.
      if (f->a) count += mark_contained(*reinterpret_cast<ilValue*>(f->a));
      count += mark_word(f->b);
    } else if (t == 37 || t == 39 || t == 40) {
      if (f->a) count += mark_contained(*reinterpret_cast<ilValue*>(f->a));
    }
  }
  return count;
}

// The cell that contains the word, when the word points into a live cell of
// a dynamic page; interior pointers count, as an optimised native frame may
// hold only an address inside the cell.
uintptr_t cell_containing(uintptr_t w) {
  if (w < heap.dynamic_lo || w >= heap.dynamic_hi) return 0;
  uintptr_t page = w & ~(kPageSize - 1);
  if (!on_dynamic_page(page)) return 0;
  auto* h = reinterpret_cast<PageHeader*>(page);
  uintptr_t first = page + kPageHeader;
  // A zero cell size would make the division below fail, and words that point into the page header
  // belong to no cell.
  if (w < first || h->cell_size == 0) return 0;
  // Division rounds an interior pointer down to its cell. With 24-byte cells, offset 50 gives
  // index 2, and the cell starts at offset 48.
  uintptr_t index = (w - first) / h->cell_size;
  // Rejects the remainder at the end of the page that is too small for a whole cell.
  if (index >= uintptr_t(kCellSpace / h->cell_size)) return 0;
  return first + index * h->cell_size;
}

// Address checking is off because the scan deliberately reads across the frames of other
// functions, including the padding a sanitizer poisons.
__attribute__((no_sanitize("address"), noinline)) int scan_range(uintptr_t lo, uintptr_t hi) {
  int count = 0;
  // The start is rounded down to a multiple of 8 so that each read is aligned; hi itself is not
  // read.
  for (uintptr_t p = lo & ~uintptr_t(7); p < hi; p += sizeof(uintptr_t)) {
    uintptr_t w = *reinterpret_cast<volatile uintptr_t*>(p);
    if (w == 0 || (w & 1)) continue;
    uintptr_t a = cell_containing(w);
    if (!a) continue;
    int type = *reinterpret_cast<uint8_t*>(a);
    if (type & kMarkBit) continue;
    // cell_containing does not look at the cell's state, so free cells are filtered out here,
    // before mark_cell.
    if (type >= IL_FREE) continue;
    count += mark_cell(a);
  }
  return count;
}

// Asked once: the answer for the main thread comes from reading the
// process's memory map.
uintptr_t thread_stack_top() {
  // Each thread has its own stack, so the cached answer is per thread.
  static thread_local uintptr_t top = 0;
  if (top) return top;
  pthread_attr_t attr;
  void* base = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
  }
  // The base reported is the lowest address of the stack, so adding the size gives its high end:
  // 0x7000 plus 0x1000 is 0x8000.
  top = reinterpret_cast<uintptr_t>(base) + size;
  return top;
}

__attribute__((noinline)) int scan_machine_stack() {
  // Registers are spilled into the jump buffer, which lies in this frame.
  jmp_buf regs;
  // Called for its side effect of saving registers; nothing jumps back here. A value held just in
  // a register would otherwise be missed.
  setjmp(regs);
  volatile uintptr_t here = reinterpret_cast<uintptr_t>(&regs);
  uintptr_t limit = heap.stack_limit ? heap.stack_limit : thread_stack_top();
  heap.stack_scan = true;
  // The range starts at the jump buffer, so the spilled registers are scanned too. The comparison
  // lets the stack lie on either side of the limit.
  int count = here < limit ? scan_range(here, limit) : scan_range(limit, here);
  heap.stack_scan = false;
  return count;
}

void mark_all() {
  // Opens ilMark to the registered functions and mark methods, which rely on it. A cell is counted
  // under the first root that reaches it, so the order of the roots affects the trace figures but
  // not what survives.
  heap.mark_phase = true;
  long sum = 0;
  for_each_symbol(mark_symbol, &sum);
  if (trace) std::fprintf(trace, "\n %6ld   OBLIST  ", sum);
  long protect_sum = 0;
  for (auto& e : protect_table) {
    int n = 0;
    if (e.address) {
      ilValue v = *e.address;
      // A registered variable may hold a word that is no proper cell. The legality test skips it,
      // where marking it directly could end in the fatal error.
      if (v && !ilIsImmediate(v) && on_dynamic_page(v & ~uintptr_t(3)) &&
          ilIsLegalCell(v & ~uintptr_t(3))) {
        n = mark_contained(v);
        if (trace) std::fprintf(trace, "\n %6d   ADDPROTECT  %s  %d", n, e.file, e.line);
      }
    }
    protect_sum += n + 1;
  }
  if (trace) std::fprintf(trace, "\n %6ld   ADDPROTECT TOTAL", protect_sum);
  for (int i = 0; i < mark_fn_count; ++i) {
    current_mark_data = mark_fns[i].data;
    mark_fns[i].fn(mark_fns[i].data);
  }
  current_mark_data = nullptr;
  // The function objects of loaded native code units live in their zip
  // vectors beyond what the vectors' own marking reaches.
  int units = iliMarkNativeUnits();
  if (trace) std::fprintf(trace, "\n %6d   Native code units ", units);
  int n = mark_contained(internal_protection);
  if (trace) std::fprintf(trace, "\n %6d   Protection (IL internal) ", n);
  n = mark_ks();
  if (trace) std::fprintf(trace, "\n %6d   IL-STACK ", n);
  // The top slot is in use and the base slot is not, on both this stack and the next.
  for (ilValue* w = iliES.vs_top; w > iliES.vs_base; --w) mark_contained(*w);
  for (iliLiteral* e = iliES.ls_top; e > iliES.ls_base; --e) mark_contained(e->value);
  n = scan_machine_stack();
  if (trace) std::fprintf(trace, "\n %6d   C-STACK", n);
  heap.mark_phase = false;
}

// Releases what a dead cell owns outside its page and lowers the byte totals to match; the cell
// itself is left to sweep. The page's type is used because a user cell's own type byte says just
// IL_OTHER.
void finalise(int page_type, uintptr_t a) {
  switch (page_type) {
    case IL_FUNOBJ: {
      auto* f = reinterpret_cast<FunObjCell*>(a);
      if ((f->kind_shape & kFunKindMask) != kClosureKind && !(f->flags & 0x40) && f->length &&
          f->code) {
        std::free(f->code);
        heap.bytes_vcode -= long(sizeof(ilValue)) * f->length;
        heap.total_bytes -= long(sizeof(ilValue)) * f->length;
      }
      break;
    }
    case IL_STDOBJ:
    case IL_ENVOBJ: {
      auto* s = reinterpret_cast<SlotsCell*>(a);
      if (s->count && s->slots) {
        std::free(s->slots);
        long n = long(sizeof(ilValue)) * s->count;
        (page_type == IL_STDOBJ ? heap.bytes_std_slots : heap.bytes_env_slots) -= n;
        heap.total_bytes -= n;
      }
      break;
    }
    case IL_STRING: {
      auto* s = reinterpret_cast<StringCell*>(a);
      if (s->chars && !is_perm_string(s->chars)) {
        // The length is taken before the characters are freed. Permanent strings are neither freed
        // nor subtracted.
        long n = long(string_length(s));
        std::free(s->chars);
        heap.bytes_strings -= n;
        heap.total_bytes -= n;
      }
      break;
    }
    case IL_PORT: {
      iliFreePort(a);
      break;
    }
    case IL_ARRAY: {
      auto* arr = reinterpret_cast<ArrayCell*>(a);
      if (arr->elements) {
        std::free(arr->elements);
        // With last at 9 there are ten elements, which is 80 bytes for 8-byte values.
        long n = long(sizeof(ilValue)) * (long(arr->last) + 1);
        heap.bytes_arrays -= n;
        heap.total_bytes -= n;
      }
      break;
    }
    case IL_PTRNUM: {
      auto* p = reinterpret_cast<PtrCell*>(a);
      // Just kind 2 owns the memory it points to; for other kinds the pointer is left alone.
      if (p->kind == 2 && p->ptr) std::free(p->ptr);
      break;
    }
    default:
      if (page_type >= kFirstUserType && page_type <= kLastUserType) {
        TypeRecord& r = heap.users[page_type];
        if (r.methods && r.methods->slot[IL_M_FREE])
          reinterpret_cast<ilObjFn>(r.methods->slot[IL_M_FREE])(a);
      }
      break;
  }
}

}  // namespace

// Must run before the page's marks are cleared. It stops at the first mark found.
bool page_has_marks(PageHeader* h, uintptr_t first, long n, int size) {
  for (long i = 0; i < n; ++i)
    if (reinterpret_cast<FreeCell*>(first + uintptr_t(i) * size)->type & kMarkBit) return true;
  return false;
}

// A type keeps at least this many pages' worth of free cells when its
// wholly free pages go back to the pool, so that a program making and
// dropping cells in a loop is not collected ever more often.
constexpr long kKeptFreePages = 64;

void sweep() {
  // The free lists are rebuilt from nothing, since cells that were already free are met again
  // below and would otherwise be linked twice.
  for (auto& r : heap.types) r.free_list = nullptr, r.free_count = 0;
  for (int id = kFirstUserType; id < heap.next_user_id; ++id)
    heap.users[id].free_list = nullptr, heap.users[id].free_count = 0;
  // Pages of plain cells (conses and numbers) found wholly free are held
  // apart: after a big structure dies they would otherwise be swept by
  // every later collection.
  PageHeader* empty = nullptr;
  // Cells on the pages set aside and not yet decided on, per type.
  long empty_cells[16] = {};
  // Points at the pointer that leads to the current page, so a page can be unlinked without
  // tracking its predecessor.
  PageHeader** link = &heap.dynamic_pages;
  for (PageHeader* h; (h = *link) != nullptr;) {
    TypeRecord& r = record_of(h->type);
    int size = h->cell_size;
    long n = kCellSpace / size;
    uintptr_t first = reinterpret_cast<uintptr_t>(h) + kPageHeader;
    // Cells of the three plain types own nothing outside the page, so a whole page of them can be
    // dropped without visiting each cell.
    bool finalises = h->type != IL_LIST && h->type != IL_FIXNUM && h->type != IL_FLONUM;
    // Cells freed on a page that existed before the current context build
    // began must not be handed out again, or the build's cells would land
    // where the save does not look for them.
    bool before_build = (h->flags & kPageBeforeBuild) != 0;
    if (!finalises && !before_build && !heap.single_growth && !page_has_marks(h, first, n, size)) {
      *link = h->next;
      h->next = empty;
      empty = h;
      empty_cells[h->type & 15] += n;
      continue;
    }
    link = &h->next;
    // Going from the last cell to the first while pushing at the front leaves each page's cells on
    // the list in ascending address order.
    for (long i = n; i-- > 0;) {
      uintptr_t a = first + uintptr_t(i) * size;
      auto* c = reinterpret_cast<FreeCell*>(a);
      if (c->type & kMarkBit) {
        c->type &= ~kMarkBit;
        continue;
      }
      if (before_build) {
        c->type = IL_FREE;
        continue;
      }
      // A cell that was already free has been finalised before; doing it again would free its
      // storage twice.
      if (c->type != IL_FREE && finalises) finalise(h->type, a);
      c->type = IL_FREE;
      c->next = r.free_list;
      r.free_list = c;
      ++r.free_count;
    }
  }
  // A wholly free page goes back to the pool while its type keeps as many
  // free cells as it has live ones, and at least its minimum and a floor;
  // the others rejoin the page list with all their cells free.
  while (empty) {
    PageHeader* h = empty;
    empty = h->next;
    TypeRecord& r = record_of(h->type);
    long n = kCellSpace / h->cell_size;
    empty_cells[h->type & 15] -= n;
    // Live cells are the type's total less those on the free list, those on the other pages set
    // aside and those on this page. With 10,000 in total, 2,000 free, 3,000 set aside and 500
    // here, 4,500 are live.
    long live = r.dynamic_bytes / r.cell_size - r.free_count - empty_cells[h->type & 15] - n;
    // With 500 cells a page the floor is 32,000, so in that example 2,000 free cells are too few
    // and the page is kept.
    long keep = std::max({r.min_free, live, kKeptFreePages * n});
    if (r.free_count >= keep) {
      release_dynamic_page(h);
      continue;
    }
    r.free_count += chain_page_cells(h, &r.free_list);
    h->next = heap.dynamic_pages;
    heap.dynamic_pages = h;
  }
}

}  // namespace il

using namespace il;

void iliGarbageCollect() {
  heap.gc_pending = false;
  heap.gc_running = true;
  if (!is_symbol(sym.gcdisable)) ilAssert("gcdisable is a symbol", __FILE__, __LINE__);
  iliFrame* depth = iliES.ks_top;
  // gcdisable holds t for the whole collection. The binding pushes one frame, which has to be on
  // top again when it is undone.
  iliBindSymbol(sym.gcdisable, sym.t);
  int reason = heap.gc_reason;
  if (sym.gcprint && symbol_cell(sym.gcprint)->value != ilNil)
    std::printf("Garbage Collecting ... for %s cells\n",
                ilTypeName(reason) ? ilTypeName(reason) : "?");
  mark_all();
  sweep();
  forget_recent_strings();
  tune_records();
  grow_after_collection(reason);
  symbol_cell(sym.gccount)->value = ilMakeInt(ilGCCount() + 1);
  // Unbinding pops the top frame, so any imbalance left by the steps above has to be caught before
  // it.
  if (iliES.ks_top != depth + 1 || iliES.ks_top->type != KS_BINDING)
    ilAssert("top frame is the collection's binding", __FILE__, __LINE__);
  iliUnbindSymbol();
  ++record_of(reason).gc_count;
  heap.gc_running = false;
}

void ilGC() {
  heap.gc_reason = IL_LIST;
  iliGarbageCollect();
}

void ilGCWithTrace(const char* file) {
  // With no name, or if the file cannot be opened, trace stays null and the collection runs
  // untraced.
  trace = file ? std::fopen(file, "w") : nullptr;
  // The destructor closes the file and clears trace even when the collection is left by an
  // exception.
  struct closer {
    ~closer() {
      if (trace) std::fclose(trace);
      trace = nullptr;
    }
  } close_after;
  ilGC();
}

long ilGCCount() {
  if (!sym.gccount) return 0;
  ilValue v = symbol_cell(sym.gccount)->value;
  // The shift drops the two tag bits, so a stored 20 plus its tag reads as 5. A value that is not
  // immediate counts as zero.
  return ilIsImmediate(v) ? long(intptr_t(v) >> 2) : 0;
}

// True for addresses strictly between this function's frame and the old end of the stack, which
// covers the locals of its callers.
bool ilIsOnCStack(const void* address) {
  uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  uintptr_t limit = heap.stack_limit ? heap.stack_limit : thread_stack_top();
  uintptr_t a = reinterpret_cast<uintptr_t>(address);
  return here < limit ? (a > here && a < limit) : (a > limit && a < here);
}

void ilAddProtect(ilValue* address, const char* file, int line) {
  if (!address) kwErrorExit("ilAddProtect: NULL address (file: %s, line: %d)", file, line);
  ilValue v = *address;
  // A variable holding zero or an immediate skips both checks, so variables may be registered
  // before they get their first cell.
  if (v && !ilIsImmediate(v)) {
    if (ilIsOnCStack(address)) kwErrorExit("ilAddProtect:variable on C stack file(%s) line(%d)", file, line);
    if (!ilIsCellAddress(v & ~uintptr_t(3)))
      kwErrorExit("ilAddProtect:uninitialized value file(%s) line(%d)", file, line);
  }
  size_t i = protect_low;
  while (i < protect_table.size() && protect_table[i].address) ++i;
  if (i == protect_table.size()) protect_table.resize(protect_table.size() * 2, ProtectEntry{nullptr, nullptr, 0});
  // Duplicates are not detected: an address added twice takes two slots and needs two removals.
  protect_table[i] = ProtectEntry{address, file, line};
  protect_low = i + 1;
}

void ilRemoveProtect(ilValue* address, const char* file, int line) {
  for (size_t i = 0; i < protect_table.size(); ++i) {
    if (protect_table[i].address == address) {
      protect_table[i] = ProtectEntry{nullptr, nullptr, 0};
      if (i < protect_low) protect_low = i;
      return;
    }
  }
  ilWarn("ilRemoveProtect", "could not find pointer; FILE %s LINE %d", file, line);
}

// Goes on after a bad entry so that each one is reported, and changes nothing in the table.
bool ilCheckProtectTable() {
  bool ok = true;
  for (auto& e : protect_table) {
    if (!e.address) continue;
    ilValue v = *e.address;
    if (v == 0 || ilIsImmediate(v)) continue;
    uintptr_t a = v & ~uintptr_t(3);
    if (!ilIsCellAddress(a)) {
      kwWarn("GC Global Protection: Not an IL cell - file(%s) line(%d) - %lx", e.file, e.line,
             static_cast<unsigned long>(v));
      ok = false;
    } else if (!ilIsLegalCell(a)) {
      kwWarn("GC Global Protection : Bad IL cell aligment - file(%s) line(%d): %lx", e.file,
             e.line, static_cast<unsigned long>(v));
      ok = false;
    }
  }
  return ok;
}

// Functions run in the order registered, and one registered twice runs twice per collection.
void ilRegGCMark(ilGCMarkFn fn, void* data) {
  if (!fn) ilError("ilRegGCMark", "Null argument");
  if (mark_fn_count == 20) ilError("ilRegGCMark", "Number of registered functions exceeds maximum allowed");
  mark_fns[mark_fn_count++] = MarkFn{fn, data};
}

int ilMark(ilValue v) {
  // A mark set outside the phase would remain until the next collection, which would then take the
  // cell as done and not visit what it refers to.
  if (!heap.mark_phase) {
    std::printf("ilMark: Called outside of GC Mark phase.\n");
    return 0;
  }
  return mark_contained(v);
}
int ilMarkValue(ilValue v) { return ilMark(v); }

// Accepts a word only if it gives the start of a cell once its tag is stripped, unlike the stack
// scan, which also takes interior pointers.
void ilMarkConservative(ilValue w) {
  if (w == 0 || ilIsImmediate(w)) return;
  uintptr_t a = w & ~uintptr_t(3);
  if (on_dynamic_page(a) && ilIsLegalCell(a) && !is_marked(a)) mark_cell(a);
}

bool ilIsLegalCell(ilValue w) {
  uintptr_t a = w & ~uintptr_t(3);
  if (!a || !ilIsCellAddress(a)) return false;
  // The mark bit is masked off so that the test also works in the middle of marking.
  int k = *reinterpret_cast<uint8_t*>(a) & ~kMarkBit;
  if (k >= IL_FREE) return false;
  auto* h = page_of(a);
  bool type_ok = h->type == k || (k == IL_OTHER && h->type >= kFirstUserType && h->type <= kLastUserType);
  if (!type_ok) return false;
  uintptr_t first = reinterpret_cast<uintptr_t>(h) + kPageHeader;
  // The last possible cell starts one cell size before the end of the page's space.
  if (a < first || a > first + h->space - h->cell_size) return false;
  // With 24-byte cells, offset 48 passes and offset 52 leaves a remainder of 4 and fails.
  return (a - first) % h->cell_size == 0;
}

void ilProtectValue(ilValue v) { internal_protection = ilCons(v, internal_protection); }

// Removes just the most recent entry for the value, so a value protected twice stays protected
// after one call. A value not in the list is ignored.
void ilUnprotectValue(ilValue v) {
  ilValue prev = 0;
  for (ilValue l = internal_protection; l; prev = l, l = cdr_of(l)) {
    if (car_of(l) != v) continue;
    if (prev)
      cons_cell(prev)->cdr = cdr_of(l);
    else
      internal_protection = cdr_of(l);
    return;
  }
}
