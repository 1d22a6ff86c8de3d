#include "runtime/hash_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"

bool names_case_sensitive = false;

namespace {

typed_pool& hash_node_pool() {
  static typed_pool* pool = new typed_pool("hash_typ", sizeof(hash_table::node), 4096, true);
  return *pool;
}

constexpr uint32_t kPrimes[] = {127,   257,   509,    1021,   2053,   4093,
                                8191,  16381, 32771,  65537,  131071, 262147};

const char* record_name(const void* record) { return static_cast<const name_record*>(record)->name; }

uint32_t name_object_hash(const void* record, const hash_table* t) {
  return hash_string(record_name(record), t->seed(), t->bucket_count(), t->effective_case_sensitive());
}
uint32_t name_key_hash(const void* key, const hash_table* t) {
  return hash_string(static_cast<const char*>(key), t->seed(), t->bucket_count(),
                     t->effective_case_sensitive());
}
bool name_object_equal(const void* a, const void* b, bool cs) {
  return strings_equal(record_name(a), record_name(b), cs);
}
bool name_key_equal(const void* key, const void* record, bool cs) {
  return strings_equal(static_cast<const char*>(key), record_name(record), cs);
}

uint32_t seed_of(const char* name) {
  uint32_t h = 2166136261u;
  for (const char* p = name ? name : ""; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return h;
}

}  // namespace

uint32_t hash_string(const char* text, uint32_t seed, uint32_t n, bool case_sensitive) {
  uint32_t h = seed % n;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    uint32_t c = *p;
    if (!case_sensitive && c >= 'A' && c <= 'Z') c += 32;
    h = (h * 32 + c) % n;
  }
  return h;
}

uint32_t hash_table_prime(uint32_t n) {
  for (uint32_t p : kPrimes)
    if (p >= n) return p;
  return kPrimes[sizeof kPrimes / sizeof kPrimes[0] - 1];
}

uint32_t block_sum(const void* address, uint32_t bytes) {
  const unsigned char* p = static_cast<const unsigned char*>(address);
  uint32_t sum = 0;
  uint32_t words = bytes / 4;
  for (uint32_t i = 0; i < words; ++i) {
    uint32_t w;
    std::memcpy(&w, p + 4 * i, 4);
    sum += w;
  }
  for (uint32_t i = words * 4; i < bytes; ++i) sum += p[i];
  return sum;
}

name_record* sort_name_list(name_record* first, name_record** last, bool case_sensitive) {
  std::vector<name_record*> a;
  for (name_record* r = first; r; r = r->next) a.push_back(r);
  size_t n = a.size();
  if (n == 0) {
    if (last) *last = nullptr;
    return nullptr;
  }
  size_t h = 1;
  while (h <= n / 9) h = 3 * h + 1;
  for (; h > 0; h /= 3) {
    for (size_t i = h; i < n; ++i) {
      name_record* v = a[i];
      size_t j = i;
      while (j >= h && compare_natural(a[j - h]->name, v->name, case_sensitive) > 0) {
        a[j] = a[j - h];
        j -= h;
      }
      a[j] = v;
    }
  }
  for (size_t i = 0; i + 1 < n; ++i) a[i]->next = a[i + 1];
  a[n - 1]->next = nullptr;
  if (last) *last = a[n - 1];
  return a[0];
}

// ---------------------------------------------------------------------------

hash_table::hash_table(const char* name, uint32_t buckets, bool case_sensitive)
    : hash_table(name, buckets, case_sensitive, name_object_hash, name_key_hash,
                 name_object_equal, name_key_equal) {}

hash_table::hash_table(const char* name, uint32_t buckets, bool case_sensitive,
                       object_hash_fn object_hash, key_hash_fn key_hash,
                       object_equal_fn object_equal, key_equal_fn key_equal)
    : name_(name), bucket_count_(buckets), object_hash_(object_hash), key_hash_(key_hash),
      object_equal_(object_equal), key_equal_(key_equal), case_sensitive_(case_sensitive),
      seed_(seed_of(name)) {}

bool hash_table::effective_case_sensitive() const { return case_sensitive_ && names_case_sensitive; }

hash_table::node* hash_table::insert(void* record) { return insert_keyed(nullptr, record); }

hash_table::node* hash_table::insert_keyed(const void* key, void* record) {
  if (!allocated_) {
    buckets_ = new node*[bucket_count_]();
    entries_ = 0;
    allocated_ = true;
    if (load_limit_ == 0) load_limit_ = 10;
  }
  ++entries_;
  if (static_cast<uint64_t>(load_limit_) * bucket_count_ < entries_) grow();
  uint32_t b = key ? key_hash_(key, this) : object_hash_(record, this);
  auto* n = static_cast<node*>(hash_node_pool().alloc());
  n->record = record;
  n->next = buckets_[b];
  buckets_[b] = n;
  return n;
}

void hash_table::grow() {
  uint32_t bigger = hash_table_prime(3 * bucket_count_);
  if (bigger <= bucket_count_) return;
  if (trace_output_on)
    out_printf("## growing %s hash table from %u to %u buckets\n", name_, bucket_count_, bigger);
  node** old = buckets_;
  uint32_t old_count = bucket_count_;
  buckets_ = new node*[bigger]();
  bucket_count_ = bigger;
  // Nodes go to the tail of their new chain so that records of one name keep
  // their order: the newest of a name (at the head) is still the one found.
  std::vector<node**> tails(bigger);
  for (uint32_t b = 0; b < bigger; ++b) tails[b] = &buckets_[b];
  for (uint32_t i = 0; i < old_count; ++i) {
    for (node* n = old[i]; n;) {
      node* next = n->next;
      uint32_t b = object_hash_(n->record, this);
      n->next = nullptr;
      *tails[b] = n;
      tails[b] = &n->next;
      n = next;
    }
  }
  delete[] old;
}

hash_table::node** hash_table::place_of(uint32_t b, const void* key, bool by_key) const {
  bool cs = effective_case_sensitive();
  for (node** p = &buckets_[b]; *p; p = &(*p)->next) {
    if (by_key ? key_equal_(key, (*p)->record, cs) : object_equal_(key, (*p)->record, cs)) return p;
  }
  return nullptr;
}

void* hash_table::find(const void* key) const {
  if (!allocated_) return nullptr;
  node** p = place_of(key_hash_(key, this), key, true);
  return p ? (*p)->record : nullptr;
}

void* hash_table::find_object(const void* record) const {
  if (!allocated_) return nullptr;
  node** p = place_of(object_hash_(record, this), record, false);
  return p ? (*p)->record : nullptr;
}

bool hash_table::unlink(node** p) {
  if (!p) return false;
  node* n = *p;
  *p = n->next;
  hash_node_pool().free(n);
  --entries_;
  return true;
}

bool hash_table::remove(const void* key) {
  return allocated_ && unlink(place_of(key_hash_(key, this), key, true));
}

bool hash_table::remove_object(const void* record) {
  if (!allocated_) return false;
  const uint32_t b = object_hash_(record, this);
  // The record itself when the table holds it: an equal name found first may
  // be a newer record of that name, which must stay while this one goes.
  for (node** p = &buckets_[b]; *p; p = &(*p)->next)
    if ((*p)->record == record) return unlink(p);
  return unlink(place_of(b, record, false));
}

void hash_table::clear() {
  if (!allocated_) return;
  for (uint32_t i = 0; i < bucket_count_; ++i) {
    for (node* n = buckets_[i]; n;) {
      node* next = n->next;
      hash_node_pool().free(n);
      n = next;
    }
    buckets_[i] = nullptr;
  }
  entries_ = 0;
}

void hash_table::destroy(void (*on_record)(void*)) {
  if (allocated_) {
    for (uint32_t i = 0; i < bucket_count_; ++i) {
      for (node* n = buckets_[i]; n;) {
        node* next = n->next;
        if (on_record) on_record(n->record);
        hash_node_pool().free(n);
        n = next;
      }
    }
    delete[] buckets_;
  }
  buckets_ = nullptr;
  entries_ = 0;
  allocated_ = false;
}

void hash_table::for_each(void (*fn)(void*, void*), void* user) const {
  if (!allocated_) return;
  for (uint32_t i = 0; i < bucket_count_; ++i)
    for (node* n = buckets_[i]; n;) {
      node* next = n->next;  // the function may remove its record
      fn(n->record, user);
      n = next;
    }
}

name_record* hash_table::load_sorted(name_record* first, name_record** last) {
  if (!first || !first->next) return first;
  // The record each name finds now is the one it finds after the reload,
  // whatever order the sort gives records of one name.
  std::vector<name_record*> found;
  for (name_record* r = first; r; r = r->next)
    if (find_object(r) == r) found.push_back(r);
  clear();
  name_record* sorted = sort_name_list(first, last, effective_case_sensitive());
  std::sort(found.begin(), found.end());
  auto was_found = [&found](name_record* r) { return std::binary_search(found.begin(), found.end(), r); };
  for (name_record* r = sorted; r; r = r->next)
    if (!was_found(r)) insert(r);
  for (name_record* r = sorted; r; r = r->next)
    if (was_found(r)) insert(r);
  return sorted;
}

void hash_table::print_profile() const {
  std::vector<int> counts(256, 0);
  int longest = 0;
  for (uint32_t i = 0; i < bucket_count_; ++i) {
    int len = 0;
    if (allocated_)
      for (node* n = buckets_[i]; n; n = n->next) ++len;
    if (len > 255) len = 255;
    if (len > longest) longest = len;
    ++counts[len];
  }
  out_printf("## Hashing Profile for %s: %u buckets, max hit %d\n", name_, bucket_count_, longest);
  for (int len = 0; len < 256; ++len)
    if (counts[len]) out_printf("##  count=%d  hits=%d\n", len, counts[len]);
}

// ---------------------------------------------------------------------------

namespace {
struct dbu_index_node {
  int index;
};

typed_pool& dbu_index_pool() {
  static typed_pool* pool = new typed_pool("ZORDBUIndex", sizeof(dbu_index_node), 200, true);
  return *pool;
}

uint32_t dbu_object_hash(const void* record, const hash_table* t) {
  int32_t v = static_cast<const ZORDBUIndex*>(t)->value(static_cast<const dbu_index_node*>(record)->index);
  return static_cast<uint32_t>(v) % t->bucket_count();
}
uint32_t dbu_key_hash(const void* key, const hash_table* t) {
  return static_cast<uint32_t>(*static_cast<const int32_t*>(key)) % t->bucket_count();
}
bool dbu_object_equal(const void* a, const void* b, bool) {
  return static_cast<const dbu_index_node*>(a)->index == static_cast<const dbu_index_node*>(b)->index;
}
// Keys carry the index so that equality can read the shared value array.
struct dbu_key {
  int32_t value;
  const ZORDBUIndex* table;
};
bool dbu_key_equal(const void* key, const void* record, bool) {
  auto* k = static_cast<const dbu_key*>(key);
  return k->table->value(static_cast<const dbu_index_node*>(record)->index) == k->value;
}
}  // namespace

ZORDBUIndex::ZORDBUIndex(const char* name, uint32_t buckets, int initial_capacity, int maximum,
                         const char* limit_mnemonic)
    : hash_table(name, buckets, true, dbu_object_hash, dbu_key_hash, dbu_object_equal, dbu_key_equal),
      initial_capacity_(initial_capacity), maximum_(maximum), limit_mnemonic_(limit_mnemonic) {}

ZORDBUIndex::~ZORDBUIndex() { delete[] values_; }

int ZORDBUIndex::index_of(int32_t value) const {
  dbu_key key{value, this};
  auto* n = static_cast<dbu_index_node*>(find(&key));
  return n ? n->index : 0;
}

int ZORDBUIndex::add(int32_t value) {
  if (int i = index_of(value)) return i;
  if (count_ >= maximum_) {
    if (refused_++ == 0) emit_message(limit_mnemonic_, format_int(maximum_));
    return 0;
  }
  if (count_ + 1 >= capacity_) {
    int bigger = capacity_ ? capacity_ * 2 : initial_capacity_ + 1;
    if (bigger < count_ + 2) bigger = count_ + 2;
    auto* grown = new int32_t[static_cast<size_t>(bigger)]();
    if (values_) std::memcpy(grown, values_, sizeof(int32_t) * static_cast<size_t>(count_ + 1));
    delete[] values_;
    values_ = grown;
    capacity_ = bigger;
  }
  values_[++count_] = value;
  auto* n = static_cast<dbu_index_node*>(dbu_index_pool().alloc());
  n->index = count_;
  dbu_key key{value, this};
  insert_keyed(&key, n);
  return count_;
}
