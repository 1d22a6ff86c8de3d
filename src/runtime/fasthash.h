// The fixed pointer table behind pointer sets and dictionaries: 4093 buckets
// whose whole contents are forgotten in constant time by a generation stamp,
// with nodes carved from blocks that are kept for reuse.
#pragma once

#include <cstdint>

#include "runtime/pool.h"

class FastHash : public pool_base {
 public:
  static constexpr uint32_t kBuckets = 4093;
  static constexpr int kNodesPerBlock = 1000;

  struct Node {
    uintptr_t key;
    uintptr_t value;
    Node* next;
  };

  FastHash();
  ~FastHash() override;

  // True when the key was already present (nothing changes).
  bool insert(const void* key) { return insertKey(reinterpret_cast<uintptr_t>(key), 0); }
  // The value already stored for the key (unchanged), or null after adding it.
  void* insertWithData(const void* key, void* value);
  // Replaces the value of a present key and returns the given value; adds an
  // absent key and returns 0.
  uintptr_t set(uintptr_t key, uintptr_t value);
  // Adds or replaces; returns the value.
  uint32_t insertScalar(uint32_t key, uint32_t value);
  // Like insert, but a node met in the key's bucket whose key the caller may
  // forget is given to the new key instead of taking a fresh node.
  bool insertRecycling(const void* key, bool (*forgettable)(uintptr_t key, void* context), void* context);
  bool erase(uintptr_t key);
  bool erase(const void* key) { return erase(reinterpret_cast<uintptr_t>(key)); }
  bool contains(uintptr_t key) const { return lookup(key) != nullptr; }
  bool contains(const void* key) const { return contains(reinterpret_cast<uintptr_t>(key)); }
  Node* lookup(uintptr_t key) const;
  void clear();
  uint32_t size() const { return entries_; }

  // Walk support: a bucket's chain, or none when its stamp is stale.
  Node* bucket_chain(uint32_t bucket) const {
    return buckets_[bucket].stamp == stamp_ ? buckets_[bucket].head : nullptr;
  }
  uint32_t stamp() const { return stamp_; }

  // The memory of its nodes, for the memory report.
  void reset() override;
  void release_all() override;
  const char* name() const override { return "FastHash"; }
  void usage(pool_usage& u) override;

  // Link of the program-wide free list of tables.
  FastHash* next_free = nullptr;

 private:
  struct Bucket {
    uint32_t stamp;
    Node* head;
  };
  struct Block {
    Block* next;
    Node nodes[kNodesPerBlock];
  };
  static uint32_t bucket_of(uintptr_t key) { return static_cast<uint32_t>(key) % kBuckets; }
  bool insertKey(uintptr_t key, uintptr_t value);
  Node* add(uint32_t bucket, uintptr_t key, uintptr_t value);
  Node* newNode();

  Bucket buckets_[kBuckets];
  uint32_t stamp_ = 1;
  Block* first_block_ = nullptr;
  Block* current_block_ = nullptr;
  int next_in_block_ = 0;
  Node* free_nodes_ = nullptr;
  uint32_t live_nodes_ = 0;
  uint32_t entries_ = 0;
};

// Takes an empty table from the program-wide free list (or makes one).
FastHash* take_fasthash_table();
// Clears a table and puts it back on the free list.
void give_back_fasthash_table(FastHash* table);
