// Typed pools: fixed-size records of one type carved from large pages and
// recycled through free lists, all listed in one global pool list that the
// memory usage report walks.  Beside them, the program's own allocation
// functions, which end the run in an orderly way when memory runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Statistics of one pool (one row per size class) for the memory report.
struct pool_usage {
  int n = 0;
  long long wasted = 0;
  std::vector<long long> live;
  std::vector<long long> size;
  std::vector<long long> unused;
  std::vector<long long> freed;
  std::vector<std::string> row_name;

  void resize(int count);
};

// Everything that owns memory and is listed in the memory report.
class pool_base {
 public:
  pool_base();
  virtual ~pool_base();
  pool_base(const pool_base&) = delete;
  pool_base& operator=(const pool_base&) = delete;

  // Forgets every object but keeps the memory for reuse.
  virtual void reset() = 0;
  // Gives all memory back to the heap.
  virtual void release_all() = 0;
  virtual const char* name() const = 0;
  virtual void usage(pool_usage& u) = 0;

  pool_base* next_pool() const { return next_; }
  static pool_base* first_pool();

 private:
  friend void sort_pool_list();
  pool_base* next_ = nullptr;
};

class typed_pool : public pool_base {
 public:
  using destructor_fn = void (*)(void*);

  // The common form: one size class.
  typed_pool(const char* name, uint32_t object_size, int objects_per_page,
             bool zero_fill = true, destructor_fn destructor = nullptr);
  // Several size classes carved from the same pages (pages are sized for class 0).
  typed_pool(const uint32_t* sizes, uint32_t classes, int objects_per_page,
             const char* name, bool zero_fill, const destructor_fn* destructors,
             bool kept_flag);
  ~typed_pool() override;

  void* alloc(uint32_t cls = 0);
  void free(void* object, uint32_t cls = 0);
  // Gives back a chain linked through the objects' first words in one splice.
  void free_chain(void* first, uint32_t cls = 0);
  // Class 0 only: a take without zero fill, a give-back without the destructor.
  void* alloc_raw();
  void free_raw(void* object);

  void reset() override;
  void release_all() override;
  const char* name() const override { return name_.c_str(); }
  void usage(pool_usage& u) override;

  long long live_count() const;
  long long live_count(uint32_t cls) const { return live_[cls]; }
  long long freed_bytes(uint32_t cls) const;
  long long freed_bytes() const;
  long long unused_bytes() const;
  long long bytes_in_use() const;
  long long wasted_bytes() const { return wasted_; }
  int objects_per_page() const { return per_page_; }
  uint32_t item_size(uint32_t cls = 0) const { return size_[cls]; }
  uint32_t size_classes() const { return classes_; }
  size_t page_count() const;

 private:
  struct page_header {
    page_header* next;
    void* spare;
  };
  size_t page_bytes() const;
  char* first_object(page_header* p) const;
  page_header* next_page();
  void* carve(uint32_t cls);
  void bypass_delete_all();

  std::vector<uint32_t> size_;
  std::vector<void*> free_head_;
  uint32_t classes_;
  int per_page_;
  std::string name_;
  bool zero_fill_;
  bool kept_flag_;
  long long wasted_ = 0;
  std::vector<long long> live_;
  std::vector<destructor_fn> destructor_;
  page_header* first_page_ = nullptr;
  page_header* current_page_ = nullptr;
  char* carve_ = nullptr;
  // Live objects while the allocator is bypassed, so that reset can free them.
  struct bypass_registry;
  bypass_registry* bypass_live_ = nullptr;
};

// Calls release_all on every pool of the list, in list order.
void release_all_pools();
// Reorders the global list by name, ignoring case.
void sort_pool_list();

struct memory_totals {
  long long items = 0, allocated = 0, unused = 0, freed = 0, wasted = 0;
};
// Prints one pool's rows of the report (the header before the first pool).
void print_pool_usage(FILE* stream, const pool_usage& u, bool first, memory_totals& totals);
// The whole memory usage report; prints nothing while trace output is off.
void report_memory_usage(FILE* stream, memory_totals* totals = nullptr);

// Program allocation.  Each ends the run with termination code 8 when the heap
// cannot serve it.
void* zor_alloc(size_t item_size, long long& count, bool exact);
void* zor_realloc(void* block, size_t bytes);
// The failure path those take: reports the size and ends the run with code 8.
[[noreturn]] void program_allocation_failure(size_t bytes);
long long total_memory_allocated();
// The bottom of the heap for the memusage report; not known here.
uintptr_t heap_start_address();
// True when a memory checker watches the program and ALLOCATOR_DEBUG is not 2:
// pools then serve every object from the heap so that the checker sees it.
bool allocator_bypass_active();
