/*
 * Maps pointer-sized keys to values in one linked chain per bucket, and empties the whole table by
 * moving a stamp instead of visiting the buckets. A bucket counts only while its stamp equals the
 * table's; a stale one reads as empty, and its chain is restarted by the next insertion. Nodes
 * come from erased ones first, then from blocks that clear rewinds and release_all deletes.
 * Cleared tables wait on a program-wide list, so the next taker inherits their blocks.
 */
#include "runtime/fasthash.h"

#include <cstring>

namespace {
FastHash* free_tables = nullptr;
}

// The table's stamp starts at 1 and is never 0, so zeroed buckets all read as empty.
FastHash::FastHash() { std::memset(buckets_, 0, sizeof buckets_); }

FastHash::~FastHash() { release_all(); }

FastHash::Node* FastHash::lookup(uintptr_t key) const {
  const Bucket& b = buckets_[bucket_of(key)];
  // A stale head may lead to nodes that now belong to other chains, so the stamp is tested before
  // the head is followed.
  if (b.stamp != stamp_) return nullptr;
  for (Node* n = b.head; n; n = n->next)
    if (n->key == key) return n;
  return nullptr;
}

FastHash::Node* FastHash::newNode() {
  if (free_nodes_) {
    Node* n = free_nodes_;
    free_nodes_ = n->next;
    ++live_nodes_;
    return n;
  }
  // After a reset current_block_ is null: the kept blocks are then filled again from the first,
  // and a new one is allocated only past the last.
  if (!current_block_ || next_in_block_ == kNodesPerBlock) {
    Block* next = current_block_ ? current_block_->next : first_block_;
    if (!next) {
      next = new Block;
      next->next = nullptr;
      if (current_block_) current_block_->next = next;
      else first_block_ = next;
    }
    current_block_ = next;
    next_in_block_ = 0;
  }
  ++live_nodes_;
  return &current_block_->nodes[next_in_block_++];
}

FastHash::Node* FastHash::add(uint32_t bucket, uintptr_t key, uintptr_t value) {
  Bucket& b = buckets_[bucket];
  if (b.stamp != stamp_) {
    b.stamp = stamp_;
    b.head = nullptr;
  }
  Node* n = newNode();
  n->key = key;
  n->value = value;
  n->next = b.head;
  b.head = n;
  ++entries_;
  return n;
}

bool FastHash::insertKey(uintptr_t key, uintptr_t value) {
  if (lookup(key)) return true;
  add(bucket_of(key), key, value);
  return false;
}

void* FastHash::insertWithData(const void* key, void* value) {
  uintptr_t k = reinterpret_cast<uintptr_t>(key);
  if (Node* n = lookup(k)) return reinterpret_cast<void*>(n->value);
  add(bucket_of(k), k, reinterpret_cast<uintptr_t>(value));
  return nullptr;
}

uintptr_t FastHash::set(uintptr_t key, uintptr_t value) {
  if (Node* n = lookup(key)) {
    n->value = value;
    return value;
  }
  add(bucket_of(key), key, value);
  return 0;
}

uint32_t FastHash::insertScalar(uint32_t key, uint32_t value) {
  if (Node* n = lookup(key)) n->value = value;
  else add(bucket_of(key), key, value);
  return value;
}

// The chain is searched to its end before a node is reused, because the key itself may stand
// behind the first forgettable one. Reuse swaps one entry for another, so size() stays the same.
bool FastHash::insertRecycling(const void* key, bool (*forgettable)(uintptr_t, void*), void* context) {
  uintptr_t k = reinterpret_cast<uintptr_t>(key);
  Bucket& b = buckets_[bucket_of(k)];
  if (b.stamp == stamp_) {
    Node* reusable = nullptr;
    for (Node* n = b.head; n; n = n->next) {
      if (n->key == k) return true;
      if (!reusable && forgettable(n->key, context)) reusable = n;
    }
    if (reusable) {
      reusable->key = k;
      reusable->value = 0;
      return false;
    }
  } else {
    b.stamp = stamp_;
    b.head = nullptr;
  }
  // The seen sets of searches call this once per shape met: the bucket is
  // known already, so the node goes in here rather than through add.
  Node* n = newNode();
  n->key = k;
  n->value = 0;
  n->next = b.head;
  b.head = n;
  ++entries_;
  return false;
}

bool FastHash::erase(uintptr_t key) {
  Bucket& b = buckets_[bucket_of(key)];
  if (b.stamp != stamp_) return false;
  for (Node** p = &b.head; *p; p = &(*p)->next) {
    if ((*p)->key == key) {
      Node* n = *p;
      *p = n->next;
      n->next = free_nodes_;
      free_nodes_ = n;
      --live_nodes_;
      --entries_;
      return true;
    }
  }
  return false;
}

// Every bucket goes stale at once; only when the stamp has run through all
// its values are the bucket stamps wiped.
void FastHash::clear() {
  if (stamp_ == 0xFFFFFFFFu) {
    stamp_ = 1;
    for (Bucket& b : buckets_) b.stamp = 0;
  } else {
    ++stamp_;
  }
  reset();
  entries_ = 0;
}

// The buckets are left alone here. clear moves the stamp first, since a chain that still counted
// would lead into nodes about to be handed out again.
void FastHash::reset() {
  live_nodes_ = 0;
  free_nodes_ = nullptr;
  current_block_ = nullptr;
  next_in_block_ = 0;
}

void FastHash::release_all() {
  while (first_block_) {
    Block* next = first_block_->next;
    delete first_block_;
    first_block_ = next;
  }
  // The nodes are gone: every bucket must read as empty.
  clear();
}

// live counts nodes while freed and unused are bytes: with 250 nodes carved from the current
// block, unused is 750 times sizeof(Node).
void FastHash::usage(pool_usage& u) {
  u.resize(1);
  u.wasted = 0;
  u.live[0] = live_nodes_;
  u.size[0] = sizeof(Node);
  long long freed = 0;
  for (Node* n = free_nodes_; n; n = n->next) ++freed;
  u.freed[0] = freed * static_cast<long long>(sizeof(Node));
  u.unused[0] = current_block_ ? static_cast<long long>(kNodesPerBlock - next_in_block_) * sizeof(Node) : 0;
  u.row_name[0] = "FastHash";
}

FastHash* take_fasthash_table() {
  if (FastHash* t = free_tables) {
    free_tables = t->next_free;
    t->next_free = nullptr;
    return t;
  }
  return new FastHash;
}

void give_back_fasthash_table(FastHash* table) {
  if (!table) return;
  table->clear();
  table->next_free = free_tables;
  free_tables = table;
}
