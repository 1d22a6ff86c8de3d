// The records inside the zone index, shared by the index and its searches.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/pool.h"

// What a toad knows of its shape in its cell.
namespace zone_toad_flags {
// The row's layer lies within the shape's zlo to zhi.
constexpr uint32_t kOnLayer = 1;
// The shape's low split-axis coordinate lies in this cell.
constexpr uint32_t kBeginsHere = 2;
}  // namespace zone_toad_flags

// The runs of an entry's toad array, in this order: the entry's own toads
// (the shape's low entry-axis coordinate lies in its slab) and the passing
// ones (the shape's own entry is an earlier one), each split by whether the
// shape begins in this cell or in an earlier one.
constexpr int kRuns = 4;
constexpr int kRunOwnHere = 0;
constexpr int kRunOwnEarlier = 1;
constexpr int kRunPassingHere = 2;
constexpr int kRunPassingEarlier = 3;
constexpr unsigned kOwnRuns = (1u << kRunOwnHere) | (1u << kRunOwnEarlier);
constexpr unsigned kHereRuns = (1u << kRunOwnHere) | (1u << kRunPassingHere);
constexpr unsigned kAllRuns = (1u << kRuns) - 1;
// The run of a toad: own or passing, and whether its shape begins here.
inline int toad_run(bool own, bool begins_here) { return (own ? 0 : 2) + (begins_here ? 0 : 1); }

// One coordinate entry of a cell: the slab from coord to coord + S - 1.
// Its toads lie in one array, run by run; within a run in push order.  The
// entry's list (the toad pushed last first) is the runs merged by falling
// push number.  Keeping the runs apart lets a walk past the first entry of
// a cell read only the own toads, and past the first cell only those of
// shapes that begin there, each from contiguous stretches.
// The number of toads of arrays of size class c (any c >= 0).
constexpr int32_t zone_toad_class_size(int c) { return (c % 2 == 0 ? 4 : 6) << (c / 2); }

struct zone_entry {
  int32_t coord;
  // The array: `toads` lies `gap` toads into an array of the size class
  // held one up in `size_class` (0: no array).  A toad taken out near the
  // front of the array closes up with the toads before it, into the gap,
  // rather than with all those behind it: the merge of a board's wiring
  // takes its junctions out oldest first, from the front of long runs.
  uint32_t size_class : 8;
  uint32_t gap : 24;
  int32_t run[kRuns];  // toads in each run
  ZoneTreeToad* toads;

  static constexpr uint32_t kMaxGap = (1u << 24) - 1;
  static zone_entry empty(int32_t coord) { return zone_entry{coord, 0, 0, {0, 0, 0, 0}, nullptr}; }
  // Toads the whole array has room for, and from `toads` on.
  int32_t capacity() const { return size_class == 0 ? 0 : zone_toad_class_size(static_cast<int>(size_class) - 1); }
  int32_t roomFromStart() const { return capacity() - static_cast<int32_t>(gap); }
  ZoneTreeToad* arrayBase() const { return toads - gap; }

  int32_t size() const { return run[0] + run[1] + run[2] + run[3]; }
  int32_t runStart(int k) const {
    int32_t start = 0;
    for (int r = 0; r < k; ++r) start += run[r];
    return start;
  }
  ZoneTreeToad* runBase(int k) const { return toads + runStart(k); }
  // The run that position m of the array lies in.
  int runOf(int32_t m) const {
    int k = 0;
    while (k < kRuns - 1 && m >= run[k]) m -= run[k++];
    return k;
  }
};

// Walks an entry's toads in list order over the chosen runs.
class entry_list_walk {
 public:
  explicit entry_list_walk(const zone_entry& e, unsigned runs = kAllRuns) : e_(e) {
    for (int k = 0; k < kRuns; ++k) left_[k] = (runs >> k) & 1u ? e.run[k] : 0;
  }
  ZoneTreeToad* next() {
    int best = -1;
    uint64_t best_seq = 0;
    for (int k = 0; k < kRuns; ++k) {
      if (left_[k] == 0) continue;
      uint64_t q = e_.runBase(k)[left_[k] - 1].seq;
      if (best < 0 || q > best_seq) best = k, best_seq = q;
    }
    if (best < 0) return nullptr;
    return &e_.runBase(best)[--left_[best]];
  }

 private:
  const zone_entry& e_;
  int32_t left_[kRuns];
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
inline int32_t toad_entry_high(const ZoneTreeToad& t, int orientation) { return orientation == 1 ? t.yhi : t.xhi; }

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
  // The first split-axis coordinate of the cell's strip, and the cell size.
  int32_t split_start = 0;
  int32_t size = 1;
  // The coordinates of the first and last entry, while there are entries.
  int32_t low_coord = 0, high_coord = 0;
  // Counts every change of the cell's entries and toads, so that a search
  // knows when the toads it chose ahead may have moved.
  uint32_t changes = 0;
  ZoneIndex* owner = nullptr;

  bool current() const { return generation == owner->generation_; }
  // The first entry whose coordinate is at least a (count when none).
  int lowerBound(int32_t a) const {
    if (count == 0 || a <= low_coord) return 0;
    const int32_t last = high_coord;
    if (a > last) return count;
    // The coordinates are distinct multiples of the cell size: entry i lies
    // at least i cells above the first and count - 1 - i below the last,
    // which pins the answer down to a few places in a dense cell.
    // Both distances are positive and below 2^32: unsigned 32-bit division
    // gives the same quotients as the wide one, in fewer cycles.
    const uint32_t step = static_cast<uint32_t>(size);
    const uint32_t above_first = static_cast<uint32_t>(static_cast<int64_t>(a) - low_coord);
    const uint32_t below_last = static_cast<uint32_t>(static_cast<int64_t>(last) - a);
    int64_t hi = above_first / step + (above_first % step != 0);
    int64_t lo = count - 1 - static_cast<int64_t>(below_last / step);
    hi = std::min<int64_t>(hi, count - 1);
    lo = std::max<int64_t>(lo, 1);
    return lowerBoundIn(a, static_cast<int>(lo), static_cast<int>(hi));
  }
  int lowerBoundIn(int32_t a, int lo, int hi) const {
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
    while (i > 0 && entries[i].size() == 0) --i;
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

  // Pushes a copy of the toad (with a new push number) on the front of
  // entry i's list, in the given run.
  ZoneTreeToad* pushToad(int i, int run, const ZoneTreeToad& proto);
  // Makes room for n toads in entry i's array.
  void reserveToads(int i, int32_t n);
  // Takes toad k of entry i's array out, keeping the order of the rest.
  void eraseToad(int i, int k);
  // Gives back entry i's array and deletes the entry.
  void deleteEntry(int i);
  // Notes the coordinates of the first and last entry after a change.
  void noteEnds() {
    if (count == 0) return;
    low_coord = entries[0].coord;
    high_coord = entries[count - 1].coord;
  }
  // The position in entry i's array of the shape's first toad in list
  // order over the chosen runs; -1 when it has none there.
  int findToad(int i, const shape_typ* s, unsigned runs = kAllRuns) const;
  // The same, looking first in the run where the shape's toad belongs.
  int findToadIn(int i, const shape_typ* s, int run) const;
};

// The allocator of toad arrays: arrays of 4, 6, 8, 12, 16, 24 ... toads
// (two sizes an octave, so that a growing array wastes little), carved from
// blocks that are kept until the index dies and recycled through one free
// list per size; larger arrays (and every array while the pools bypass
// themselves for a memory checker) come from the heap.  Listed in the
// memory report as "ZoneTreeToad", counting live toads.
class zone_toad_allocator : public pool_base {
 public:
  static constexpr int kClasses = 27;  // 4 to 32,768 toads from blocks
  static constexpr size_t kBlockBytes = size_t{1} << 20;
  // The number of toads of arrays of size class c (any c >= 0).
  static constexpr int32_t classSize(int c) { return zone_toad_class_size(c); }
  // The smallest size class of at least n toads.
  static int classOf(int32_t n) {
    int c = 0;
    while (classSize(c) < n) ++c;
    return c;
  }
  // The size an array of n toads (a class size) grows to.
  static int32_t grownSize(int32_t n) { return n == 0 ? classSize(0) : classSize(classOf(n) + 1); }
  zone_toad_allocator();
  ~zone_toad_allocator() override { release_all(); }

  // An array of n toads, n a class size.
  ZoneTreeToad* alloc(int32_t n);
  void free(ZoneTreeToad* a, int32_t n);
  // Back to the first block with empty free lists and nothing alive.
  void rewind();
  void addLive(long long n) { live_ += n; }
  // The push number of a new toad.
  uint64_t nextSeq() { return next_seq_++; }
  long long live() const { return live_; }

  void reset() override { rewind(); }
  void release_all() override;
  const char* name() const override { return "ZoneTreeToad"; }
  void usage(pool_usage& u) override;

 private:
  // The header of an array from the heap, linked so that a rewind can give
  // them all back.
  struct alignas(64) heap_array {
    heap_array* prev;
    heap_array* next;
    void* raw;
  };
  struct block {
    char* start;
    void* raw;
  };
  void freeHeapArrays();
  bool bypass_;
  std::vector<block> blocks_;
  size_t current_ = 0;  // block being carved
  size_t carved_ = 0;   // bytes carved from it
  ZoneTreeToad* free_[kClasses] = {};
  heap_array* heap_arrays_ = nullptr;
  long long live_ = 0;
  uint64_t next_seq_ = 0;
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
