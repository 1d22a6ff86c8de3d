#include "runtime/pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

#include "runtime/assertions.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/termination.h"

namespace {

// Constant-initialised, so pools constructed by any static initialiser find it.
pool_base* pool_list_head = nullptr;

long long new_bytes = 0;
long long zor_alloc_bytes = 0;
long long zor_realloc_estimate = 0;
bool in_allocation_failure = false;

[[noreturn]] void allocation_failure(size_t bytes, bool with_report) {
  if (in_allocation_failure) {
    // The failure path itself ran out of memory: nothing more can be said.
    std::fputs("### MEMORY ALLOCATION FAILURE\n", stderr);
    std::_Exit(8);
  }
  in_allocation_failure = true;
  std::fputs("### MEMORY ALLOCATION FAILURE\n", stderr);
  emit_message("memoryNotEnough", format_long(static_cast<long long>(bytes)));
  out_fprintf(stderr, "%s Total memory allocated %lld\n", "#", total_memory_allocated());
  if (with_report) report_memory_usage(stderr);
  in_allocation_failure = false;
  throw ZORTerminationReason(8);
}

bool memory_checker_running() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}

}  // namespace

void program_allocation_failure(size_t bytes) { allocation_failure(bytes, true); }

bool allocator_bypass_active() {
  static const bool active = [] {
    if (!memory_checker_running()) return false;
    const char* text = std::getenv("ALLOCATOR_DEBUG");
    return (text ? std::atoi(text) : 0) != 2;
  }();
  return active;
}

// ---------------------------------------------------------------------------
// Program allocation: the replaceable operator new and delete of the program,
// on the C heap.

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) allocation_failure(n, true);
  new_bytes += static_cast<long long>(n);
  return p;
}
void* operator new[](size_t n) { return ::operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  void* p = std::malloc(n ? n : 1);
  if (p) new_bytes += static_cast<long long>(n);
  return p;
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

void* zor_alloc(size_t item_size, long long& count, bool exact) {
  long long requested = count;
  for (;;) {
    void* p = std::malloc(static_cast<size_t>(count) * item_size);
    if (p) {
      if (count != requested && trace_output_on) out_fprintf(stderr, "## size reduced in this allocation\n");
      zor_alloc_bytes += count * static_cast<long long>(item_size);
      return p;
    }
    if (exact) break;
    long long next = count / 2;
    if (next < 512) break;
    count = next;
    if (trace_output_on) out_fprintf(stderr, "## reduce requested size %lld\n", count);
  }
  emit_message("memoryNotEnough", format_long(count * static_cast<long long>(item_size)));
  out_fprintf(stderr, "%s Total memory allocated %lld\n", "#", total_memory_allocated());
  throw ZORTerminationReason(8);
}

void* zor_realloc(void* block, size_t bytes) {
  void* p = std::realloc(block, bytes);
  if (!p && bytes) allocation_failure(bytes, false);
  zor_realloc_estimate += static_cast<long long>(bytes / 2);
  return p;
}

long long total_memory_allocated() {
  if (trace_output_on)
    out_fprintf(stderr, "## 'operator new' memory = %lld, zor_alloc memory = %lld, "
                        "zor_realloc memory (est.) = %lld\n",
                new_bytes, zor_alloc_bytes, zor_realloc_estimate);
  return new_bytes + zor_alloc_bytes + zor_realloc_estimate;
}

uintptr_t heap_start_address() { return 0; }

// ---------------------------------------------------------------------------
// The pool list

void pool_usage::resize(int count) {
  n = count;
  live.resize(count);
  size.resize(count);
  unused.resize(count);
  freed.resize(count);
  row_name.resize(count);
}

pool_base::pool_base() : next_(pool_list_head) { pool_list_head = this; }

pool_base::~pool_base() {
  for (pool_base** p = &pool_list_head; *p; p = &(*p)->next_) {
    if (*p == this) {
      *p = next_;
      break;
    }
  }
}

pool_base* pool_base::first_pool() { return pool_list_head; }

void release_all_pools() {
  for (pool_base* p = pool_list_head; p; p = p->next_pool()) p->release_all();
}

namespace {
int compare_pool_names(const void* a, const void* b) {
  return strings_compare_nocase(static_cast<const pool_base*>(a)->name(),
                                static_cast<const pool_base*>(b)->name());
}
}  // namespace

void sort_pool_list() {
  std::vector<void*> pools;
  for (pool_base* p = pool_list_head; p; p = p->next_) pools.push_back(p);
  if (pools.size() < 2) return;
  qsort4(pools.data(), static_cast<int>(pools.size()), compare_pool_names);
  pool_list_head = static_cast<pool_base*>(pools[0]);
  for (size_t i = 0; i < pools.size(); ++i)
    static_cast<pool_base*>(pools[i])->next_ =
        i + 1 < pools.size() ? static_cast<pool_base*>(pools[i + 1]) : nullptr;
}

// ---------------------------------------------------------------------------
// Typed pools

struct typed_pool::bypass_registry {
  std::vector<std::unordered_set<void*>> live;
};

typed_pool::typed_pool(const char* name, uint32_t object_size, int objects_per_page,
                       bool zero_fill, destructor_fn destructor)
    : typed_pool(&object_size, 1, objects_per_page, name, zero_fill,
                 destructor ? &destructor : nullptr, false) {}

typed_pool::typed_pool(const uint32_t* sizes, uint32_t classes, int objects_per_page,
                       const char* name, bool zero_fill, const destructor_fn* destructors,
                       bool kept_flag)
    : classes_(classes), per_page_(objects_per_page), name_(name), zero_fill_(zero_fill),
      kept_flag_(kept_flag) {
  size_.resize(classes);
  free_head_.assign(classes, nullptr);
  live_.assign(classes, 0);
  destructor_.assign(classes, nullptr);
  for (uint32_t i = 0; i < classes; ++i) {
    // A freed object holds the free-list link in its first word.
    size_[i] = std::max<uint32_t>(sizes[i], sizeof(void*));
    size_[i] = (size_[i] + alignof(void*) - 1) & ~static_cast<uint32_t>(alignof(void*) - 1);
    if (destructors) destructor_[i] = destructors[i];
  }
}

// The program's own pools are made once and never destroyed (their objects
// live to the end of the run); a pool that is destroyed gives its memory back.
typed_pool::~typed_pool() {
  release_all();
  delete bypass_live_;
}

size_t typed_pool::page_bytes() const {
  return static_cast<size_t>(per_page_) * size_[0] + sizeof(page_header);
}

char* typed_pool::first_object(page_header* p) const {
  return reinterpret_cast<char*>(p) + sizeof(page_header);
}

size_t typed_pool::page_count() const {
  size_t n = 0;
  for (page_header* p = first_page_; p; p = p->next) ++n;
  return n;
}

typed_pool::page_header* typed_pool::next_page() {
  if (log_level >= 2) out_printf("allocate %d %ss\n", per_page_, name_.c_str());
  if (!first_page_) {
    auto* p = static_cast<page_header*>(::operator new(page_bytes()));
    p->next = nullptr;
    first_page_ = p;
    return p;
  }
  if (!current_page_) {
    report_expected_not_true("ulib_allocator", __LINE__, "_currentPage");
    current_page_ = first_page_;
  }
  if (!current_page_->next) {
    auto* p = static_cast<page_header*>(::operator new(page_bytes()));
    p->next = nullptr;
    current_page_->next = p;
  }
  return current_page_->next;
}

void* typed_pool::carve(uint32_t cls) {
  if (!first_page_) {
    current_page_ = next_page();
    carve_ = first_object(current_page_);
  } else {
    size_t used = static_cast<size_t>(carve_ - reinterpret_cast<char*>(current_page_));
    size_t rest = page_bytes() - used;
    if (rest < size_[cls]) {
      wasted_ += static_cast<long long>(rest);
      current_page_ = next_page();
      carve_ = first_object(current_page_);
    }
  }
  void* object = carve_;
  carve_ += size_[cls];
  return object;
}

void* typed_pool::alloc(uint32_t cls) {
  ++live_[cls];
  if (allocator_bypass_active()) {
    void* object = ::operator new(size_[cls]);
    if (zero_fill_) std::memset(object, 0, size_[cls]);
    if (!bypass_live_) bypass_live_ = new bypass_registry{std::vector<std::unordered_set<void*>>(classes_)};
    bypass_live_->live[cls].insert(object);
    return object;
  }
  void* object;
  if (free_head_[cls]) {
    object = free_head_[cls];
    free_head_[cls] = *static_cast<void**>(object);
  } else {
    object = carve(cls);
  }
  if (zero_fill_) std::memset(object, 0, size_[cls]);
  return object;
}

void* typed_pool::alloc_raw() {
  bool zero = zero_fill_;
  zero_fill_ = false;
  void* object = alloc(0);
  zero_fill_ = zero;
  return object;
}


void typed_pool::free(void* object, uint32_t cls) {
  if (!object) return;
  --live_[cls];
  if (destructor_[cls]) destructor_[cls](object);
  if (allocator_bypass_active()) {
    if (bypass_live_) bypass_live_->live[cls].erase(object);
    ::operator delete(object);
    return;
  }
  *static_cast<void**>(object) = free_head_[cls];
  free_head_[cls] = object;
}

void typed_pool::free_raw(void* object) {
  destructor_fn d = destructor_[0];
  destructor_[0] = nullptr;
  free(object, 0);
  destructor_[0] = d;
}

void typed_pool::free_chain(void* first, uint32_t cls) {
  if (!first) return;
  if (allocator_bypass_active()) {
    for (void* o = first; o;) {
      void* next = *static_cast<void**>(o);
      --live_[cls];
      if (destructor_[cls]) destructor_[cls](o);
      if (bypass_live_) bypass_live_->live[cls].erase(o);
      ::operator delete(o);
      o = next;
    }
    return;
  }
  void* last = first;
  for (void* o = first; o; o = *static_cast<void**>(o)) {
    --live_[cls];
    if (destructor_[cls]) destructor_[cls](o);
    last = o;
  }
  *static_cast<void**>(last) = free_head_[cls];
  free_head_[cls] = first;
}

void typed_pool::bypass_delete_all() {
  if (bypass_live_) {
    for (auto& v : bypass_live_->live) {
      for (void* o : v) ::operator delete(o);
      v.clear();
    }
  }
  std::fill(live_.begin(), live_.end(), 0);
}

void typed_pool::reset() {
  wasted_ = 0;
  if (allocator_bypass_active()) {
    bypass_delete_all();
    return;
  }
  if (!first_page_) return;
  current_page_ = first_page_;
  carve_ = first_object(first_page_);
  std::fill(free_head_.begin(), free_head_.end(), nullptr);
  std::fill(live_.begin(), live_.end(), 0);
}

void typed_pool::release_all() {
  wasted_ = 0;
  if (allocator_bypass_active()) {
    bypass_delete_all();
    return;
  }
  for (page_header* p = first_page_; p;) {
    page_header* next = p->next;
    ::operator delete(p);
    p = next;
  }
  first_page_ = current_page_ = nullptr;
  carve_ = nullptr;
  std::fill(free_head_.begin(), free_head_.end(), nullptr);
  std::fill(live_.begin(), live_.end(), 0);
}

long long typed_pool::live_count() const {
  long long n = 0;
  for (long long l : live_) n += l;
  return n;
}

long long typed_pool::freed_bytes(uint32_t cls) const {
  long long n = 0;
  for (void* o = free_head_[cls]; o; o = *static_cast<void* const*>(o)) ++n;
  return n * size_[cls];
}

long long typed_pool::freed_bytes() const {
  long long n = 0;
  for (uint32_t i = 0; i < classes_; ++i) n += freed_bytes(i);
  return n;
}

long long typed_pool::unused_bytes() const {
  if (!current_page_) return 0;
  size_t used = static_cast<size_t>(carve_ - reinterpret_cast<char*>(current_page_));
  return static_cast<long long>(page_bytes() - used);
}

long long typed_pool::bytes_in_use() const {
  long long n = 0;
  for (uint32_t i = 0; i < classes_; ++i) n += live_[i] * size_[i];
  return n;
}

void typed_pool::usage(pool_usage& u) {
  u.resize(static_cast<int>(classes_));
  u.wasted = wasted_;
  for (uint32_t i = 0; i < classes_; ++i) {
    u.live[i] = live_[i];
    u.size[i] = size_[i];
    u.freed[i] = freed_bytes(i);
    u.unused[i] = i == 0 ? unused_bytes() : 0;
    u.row_name[i] = classes_ > 1 ? name_ + "[" + std::to_string(i) + "]" : name_;
  }
}

// ---------------------------------------------------------------------------
// The memory usage report

namespace {
void print_header(FILE* stream) {
  out_fprintf(stream, "## %-18s %5s %8s %12s %12s %12s %12s\n", "Object Type", "Size", "Items",
              "Bytes Alloc", "Bytes Unused", "Bytes Freed", "Bytes Wasted");
}
}  // namespace

void print_pool_usage(FILE* stream, const pool_usage& u, bool first, memory_totals& t) {
  if (first) {
    out_fprintf(stream, "## MEMORY USAGE STATISTICS\n");
    out_fprintf(stream, "##\n");
    out_fprintf(stream, "## Allocated: Storage allocated and still in use (not freed)\n");
    out_fprintf(stream, "## Unused:    Storage taken from heap but not yet allocated\n");
    out_fprintf(stream, "## Freed:     Storage allocated and freed and still on free list\n");
    out_fprintf(stream, "## Wasted:    Storage which cannot be used due to item alignment\n");
    print_header(stream);
  }
  bool long_name = u.n > 0 && u.row_name[0].size() > 18;
  for (int i = 0; i < u.n; ++i) {
    long long wasted = i == 0 ? u.wasted : 0;
    long long alloc = u.size[i] * u.live[i];
    if (long_name)
      out_fprintf(stream, "## %-18s\n %26lld %8lld %12lld %12lld %12lld %12lld\n",
                  u.row_name[i].c_str(), u.size[i], u.live[i], alloc, u.unused[i], u.freed[i],
                  wasted);
    else
      out_fprintf(stream, "## %-18s %5lld %8lld %12lld %12lld %12lld %12lld\n",
                  u.row_name[i].c_str(), u.size[i], u.live[i], alloc, u.unused[i], u.freed[i],
                  wasted);
    t.items += u.live[i];
    t.allocated += alloc;
    t.unused += u.unused[i];
    t.freed += u.freed[i];
  }
  t.wasted += u.wasted;
}

void report_memory_usage(FILE* stream, memory_totals* totals) {
  memory_totals t;
  if (!trace_output_on) {
    if (totals) *totals = t;
    return;
  }
  sort_pool_list();
  bool first = true;
  for (pool_base* p = pool_base::first_pool(); p; p = p->next_pool()) {
    pool_usage u;
    p->usage(u);
    print_pool_usage(stream, u, first, t);
    first = false;
  }
  out_fprintf(stream, "## %-18s %5d %8lld %12lld %12lld %12lld %12lld\n", "*** TOTAL ***", 0, t.items,
              t.allocated, t.unused, t.freed, t.wasted);
  print_header(stream);
  if (totals) *totals = t;
}
