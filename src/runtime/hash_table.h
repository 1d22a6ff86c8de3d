// The chained hash table that finds named records program-wide (commands,
// nets, components, layers, messages, variables).  It does not own its
// records, only the chain nodes that point at them.
#pragma once

#include <cstdint>

struct name_record;

// Program-wide switch: names compare exactly only in case-sensitive tables
// while it is on (the design's case rule).  Off at start.
extern bool names_case_sensitive;

uint32_t hash_string(const char* text, uint32_t seed, uint32_t buckets, bool case_sensitive);
// The smallest prime of the table sizes that is at least n.
uint32_t hash_table_prime(uint32_t n);
// Sorts a list of named records by natural name order; returns the new first
// record and the last through *last.
name_record* sort_name_list(name_record* first, name_record** last, bool case_sensitive);
// The sum of a block taken as 32-bit words plus each remaining byte.
uint32_t block_sum(const void* address, uint32_t bytes);

struct hash_table {
  struct node {
    node* next;
    void* record;
  };
  using object_hash_fn = uint32_t (*)(const void* record, const hash_table* table);
  using key_hash_fn = uint32_t (*)(const void* key, const hash_table* table);
  using object_equal_fn = bool (*)(const void* record, const void* in_table, bool case_sensitive);
  using key_equal_fn = bool (*)(const void* key, const void* in_table, bool case_sensitive);

  // Records are named records (link, then name) looked up by name.
  hash_table(const char* name, uint32_t buckets, bool case_sensitive);
  hash_table(const char* name, uint32_t buckets, bool case_sensitive, object_hash_fn object_hash,
             key_hash_fn key_hash, object_equal_fn object_equal, key_equal_fn key_equal);
  // Program-wide tables are made once and never destroyed; a table that is
  // destroyed gives its nodes back.
  ~hash_table() { destroy(); }
  hash_table(const hash_table&) = delete;
  hash_table& operator=(const hash_table&) = delete;

  node* insert(void* record);
  node* insert_keyed(const void* key, void* record);
  void* find(const void* key) const;
  void* find_object(const void* record) const;
  bool remove(const void* key);
  bool remove_object(const void* record);
  void clear();
  void destroy(void (*on_record)(void* record) = nullptr);
  void for_each(void (*fn)(void* record, void* user), void* user) const;
  name_record* load_sorted(name_record* first, name_record** last);
  void print_profile() const;

  bool effective_case_sensitive() const;
  uint32_t seed() const { return seed_; }
  uint32_t bucket_count() const { return bucket_count_; }
  uint32_t size() const { return entries_; }
  bool empty() const { return entries_ == 0; }
  const char* name() const { return name_; }

 protected:
  void grow();
  node** place_of(uint32_t bucket, const void* key, bool by_key) const;
  bool unlink(node** place);

  const char* name_;
  node** buckets_ = nullptr;
  uint32_t bucket_count_;
  uint32_t entries_ = 0;
  uint32_t load_limit_ = 0;
  object_hash_fn object_hash_;
  key_hash_fn key_hash_;
  object_equal_fn object_equal_;
  key_equal_fn key_equal_;
  bool allocated_ = false;
  bool case_sensitive_;
  // Fixed per table and the same from run to run, so that walks are repeatable.
  uint32_t seed_;
};

// Gives each distinct 32-bit value a small index from 1, so that records can
// store a seldom-varying value as a short index into a shared array.
struct ZORDBUIndex : hash_table {
  ZORDBUIndex(const char* name, uint32_t buckets, int initial_capacity, int maximum,
              const char* limit_mnemonic);
  ~ZORDBUIndex();
  int index_of(int32_t value) const;
  // The index of the value, adding it when new; 0 when the index is full.
  int add(int32_t value);
  int32_t value(int index) const { return values_[index]; }
  int count() const { return count_; }
  int refused() const { return refused_; }

 private:
  int32_t* values_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
  int initial_capacity_;
  int maximum_;
  const char* limit_mnemonic_;
  int refused_ = 0;
};
