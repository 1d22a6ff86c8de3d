// The records inside the zone index, shared by the index and its searches.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/shape.h"
#include "geometry/zone.h"
#include "runtime/pool.h"

// One coordinate entry of a cell: the slab from coord to coord + S - 1.
struct zone_entry {
  int32_t coord;
  ZoneTreeToad* toads;
  // The toads of the shapes whose own entry this is, in list order.
  ZoneTreeToad* starters;
};

// One row per layer.  Orientation 1: vertical strips (split along x, entries
// keyed by y); any other value: horizontal strips (split along y, entries
// keyed by x).
struct zone_row {
  std::vector<SearchableZoneTree*> cells;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int32_t last = -1;  // last cell index
  int32_t size = 1;   // cell size S
  int32_t orientation = 1;

  int32_t splitLo() const { return orientation == 1 ? xlo : ylo; }
  int32_t splitHi() const { return orientation == 1 ? xhi : yhi; }
  int32_t entryLo() const { return orientation == 1 ? ylo : xlo; }
  int32_t entryHi() const { return orientation == 1 ? yhi : xhi; }
};

// Rounds towards minus infinity to a multiple of s.
inline int32_t floor_to(int32_t v, int32_t s) {
  int64_t r = static_cast<int64_t>(v) % s;
  if (r < 0) r += s;
  return static_cast<int32_t>(v - r);
}

// Floor division (towards minus infinity).
inline int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The shape's extent on the split and entry axes of a row of that orientation.
inline int32_t split_low(const shape_typ* s, int orientation) { return orientation == 1 ? s->xlo : s->ylo; }
inline int32_t split_high(const shape_typ* s, int orientation) { return orientation == 1 ? s->xhi : s->yhi; }
inline int32_t entry_low(const shape_typ* s, int orientation) { return orientation == 1 ? s->ylo : s->xlo; }
inline int32_t entry_high(const shape_typ* s, int orientation) { return orientation == 1 ? s->yhi : s->xhi; }

class SearchableZoneTree {
 public:
  zone_entry* entries = nullptr;
  SearchableZoneTree* prev_in_heap = nullptr;
  SearchableZoneTree* next_in_heap = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
  int32_t dead = 0;
  int32_t orientation = 1;
  int32_t generation = 0;
  int32_t layer = 0;
  // The first split-axis coordinate of the cell's strip.
  int32_t split_start = 0;
  ZoneIndex* owner = nullptr;

  bool current() const { return generation == owner->generation_; }
  // The first entry whose coordinate is at least a (count when none).
  int lowerBound(int32_t a) const {
    int lo = 0, hi = count;
    while (lo < hi) {
      int mid = (lo + hi) >> 1;
      if (entries[mid].coord < a) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
  // Where a walk from entry-axis coordinate a starts: the last entry at or
  // below it (the first entry when all are above), then back over entries
  // whose list is empty.
  int startEntry(int32_t a) const {
    int i = lowerBound(a);
    if (i == count || entries[i].coord > a) i = i > 0 ? i - 1 : 0;
    while (i > 0 && !entries[i].toads) --i;
    return i;
  }

  bool startsHere(const shape_typ* s) const { return split_low(s, orientation) >= split_start; }
  void reset();
  bool insertShape(shape_typ* s, int32_t a, int32_t b);
  bool removeShape(shape_typ* s, int32_t a, int32_t b);
  // The consistency check: true when the cell is corrupted (printed).
  bool check();
  void print();
  void checkProbeCell(int layer);
};

// The allocator of toads: blocks of 10,000, kept until the index dies, with
// a free list; listed in the memory report as "ZoneTreeToad".
class zone_toad_allocator : public pool_base {
 public:
  static constexpr int kPerBlock = 10000;
  ~zone_toad_allocator() override { release_all(); }

  ZoneTreeToad* alloc() {
    if (free_) {
      ZoneTreeToad* t = free_;
      free_ = t->next;
      ++live_;
      return t;
    }
    if (!current_ || used_ == kPerBlock) nextBlock();
    ++live_;
    return &current_->toads[used_++];
  }
  void free(ZoneTreeToad* t) {
    t->shape = nullptr;
    t->next = free_;
    free_ = t;
    --live_;
  }
  // Back to the first block with an empty free list and nothing alive.
  void rewind() {
    current_ = first_;
    used_ = 0;
    free_ = nullptr;
    live_ = 0;
  }
  long long live() const { return live_; }

  void reset() override { rewind(); }
  void release_all() override;
  const char* name() const override { return "ZoneTreeToad"; }
  void usage(pool_usage& u) override;

 private:
  struct block {
    block* next;
    ZoneTreeToad toads[kPerBlock];
  };
  void nextBlock();
  block* first_ = nullptr;
  block* current_ = nullptr;
  int used_ = 0;
  ZoneTreeToad* free_ = nullptr;
  long long live_ = 0;
};

// Lists the index's entry heap in the memory report.
class ZoneController : public pool_base {
 public:
  explicit ZoneController(ZoneIndex* owner) : owner_(owner) {}
  void reset() override {}
  void release_all() override { owner_->destroy(); }
  const char* name() const override { return "ZoneController"; }
  void usage(pool_usage& u) override { report(u); }
  void report(pool_usage& u);

 private:
  ZoneIndex* owner_;
};

// The budget of the debug-gated messages: a message of the "already" family
// prints while fewer than 25 have been printed and counts when printed;
// every other counts each event and prints while the count before it was at
// most 25.
bool zone_message_budget_strict();
bool zone_message_budget_event();
