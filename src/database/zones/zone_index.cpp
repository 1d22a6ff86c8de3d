// The zone index: rows, cells, the shared entry heap, entering and removing
// shapes, generations, the neighbour-layer rule and the first-use build.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "database/layer_pair_clearance.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/reader_state.h"
#include "database/routing/router_state.h"
#include "database/ic/coarse_area_map.h"
#include "database/placement/place_bounds.h"
#include "database/shapes/shape_report.h"
#include "database/zones/zone_internal.h"
#include "database/rules.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "database/undo_hooks.h"

namespace {

// The pool is made at the first call and nothing here destroys it, so an index destroyed late in
// the program's exit can still give its cells back.
typed_pool& cell_pool() {
  static typed_pool* p = new typed_pool("SearchableZoneTree", sizeof(SearchableZoneTree), 1024, true);
  return *p;
}

// Head of the list of living ZoneIndex objects, private ones included; the constructor links an
// index in, the destructor takes it out, and clear_zone_flag_values relies on finding them all
// here.
ZoneIndex* index_list = nullptr;
// Raised by an update of the "route" index that gets past the layer and box tests, for entering
// and removing alike; it stays up until zone_clear_route_changed.
bool route_changed_flag = false;
// One counter for both message budgets below, so that one flood of messages also uses up the
// allowance of the other kind.
int zone_messages = 0;

constexpr int32_t kInitialHeap = 20000;
constexpr int32_t kInitialCell = 25;
// One below the largest int32_t: newGeneration starts again at 1 when this is reached, so the
// count cannot overflow. Generation 0 is left for cells that were never used or were swept at the
// restart.
constexpr int32_t kLastGeneration = 2147483646;

struct program_indexes {
  ZoneIndex* route;
  ZoneIndex* probe;
  ZoneIndex* place;
  ZoneIndex* region;
  ZoneIndex* marker;
};

// Makes the five index objects together at the first call. They exist from then on but hold no
// rows until zone_first_use builds them; until then update just answers false.
program_indexes& instances() {
  static program_indexes* p = [] {
    auto* q = new program_indexes;
    q->route = new ZoneIndex("route");
    q->probe = new ZoneIndex("probe");
    q->place = new ZoneIndex("place");
    q->region = new ZoneIndex("region");
    q->marker = new ZoneIndex("marker");
    return q;
  }();
  return *p;
}

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Aligning a box outwards to whole cells.
int32_t align_low(int32_t v, int32_t s) {
  // The remainder of a negative number is zero or negative in C++, hence the extra cell taken off.
  // With s = 100, 150 gives 100 and -150 gives -150 + 50 - 100 = -200; a negative exact multiple
  // such as -200 goes one cell further, to -300.
  int64_t r = static_cast<int64_t>(v) % s;
  return clamp32(v >= 0 ? v - r : v - r - s);
}
// Gives the last coordinate inside a cell, not the start of the next one: a row runs from a
// multiple of s to a multiple less one. With s = 100, 150 gives 150 + 100 - 51 = 199, and -150
// gives -150 + 49 = -101.
int32_t align_high(int32_t v, int32_t s) {
  int64_t r = (static_cast<int64_t>(v) + 1) % s;
  return clamp32(v >= 0 ? static_cast<int64_t>(v) + s - r : v - r);
}

// The cell starts with generation 0, which no index generation equals, so it counts as not current
// and its first insertShape resets it. No entry array is reserved here, so an empty cell costs
// nothing in the entry heap.
SearchableZoneTree* new_cell(ZoneIndex* owner, int layer, int orientation, int64_t split_start, int32_t size) {
  auto* c = new (cell_pool().alloc()) SearchableZoneTree();
  c->orientation = orientation;
  c->size = size;
  c->split_start = clamp32(split_start);
  c->generation = 0;
  c->layer = layer;
  c->owner = owner;
  return c;
}

// Gives back the cell alone. Its entries lie in the index's heap and its toads in the toad
// allocator, which destroy releases as a whole.
void free_cell(SearchableZoneTree* c) {
  c->~SearchableZoneTree();
  cell_pool().free(c);
}

// Orientation 1 splits a layer into strips along x with entries sorted by y; the other values
// split along y. Row 0, layers beyond the design and directions outside 2 to 6 fall back to 1, so
// that a row has a usable orientation in any case.
int row_orientation(int layer) {
  if (layer < 1 || layer > design_layer_count) return 1;
  const layer_typ* l = layer_record(layer);
  if (!l || l->direction < 2 || l->direction > 6) return 1;
  return l->direction;
}

}  // namespace

// Lets a message through while the shared count is below 25 and stops counting there, so refused
// messages do not raise the count.
bool zone_message_budget_strict() {
  if (!trace_output_on || zone_messages >= 25) return false;
  ++zone_messages;
  return true;
}

// Counts the event even when its message is held back, so zone_message_count goes on growing. The
// test uses the count before the increment: counts 0 to 25 pass, 26 messages if no other kind is
// printed.
bool zone_message_budget_event() {
  if (!trace_output_on) return false;
  return zone_messages++ <= 25;
}

int zone_message_count() { return zone_messages; }

// -- the toad arrays -----------------------------------------------------------------

namespace {
// Memory from the program's allocator, its start raised to a cache line so
// that no toad straddles two lines; `raw` is what to give back.
char* line_aligned(size_t bytes, void*& raw) {
  // 63 spare bytes are enough for any shift. A start at 1000 becomes (1000 + 63) rounded down to a
  // multiple of 64, which is 1024. Deleting the raised pointer instead of `raw` would hand the
  // allocator an address it never gave out.
  raw = ::operator new(bytes + 63);
  return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + 63) & ~uintptr_t{63});
}
}  // namespace

// Read once and kept for the allocator's life: alloc and free both branch on it, and an array has
// to be given back by the same way it was taken.
zone_toad_allocator::zone_toad_allocator() : bypass_(allocator_bypass_active()) {}

// Takes an array from one of three places: the program's heap for large sizes or under the bypass,
// the free list of its class, or the current block. n should be a full class size as grownSize
// yields it, because a recycled array is handed out by class without comparing lengths.
ZoneTreeToad* zone_toad_allocator::alloc(int32_t n) {
  const int c = classOf(n);
  const size_t bytes = sizeof(ZoneTreeToad) * static_cast<size_t>(n);
  if (bypass_ || c >= kClasses) {
    void* raw;
    // The header sits directly before the toads and links the array into heap_arrays_. That list
    // is what lets a rewind free these arrays although no cell is visited.
    auto* h = reinterpret_cast<heap_array*>(line_aligned(sizeof(heap_array) + bytes, raw));
    h->raw = raw;
    h->prev = nullptr;
    h->next = heap_arrays_;
    if (heap_arrays_) heap_arrays_->prev = h;
    heap_arrays_ = h;
    return reinterpret_cast<ZoneTreeToad*>(h + 1);
  }
  // A freed array holds the link to the next free one in its own first bytes, so the lists need no
  // memory of their own; the old contents are partly overwritten.
  if (ZoneTreeToad* a = free_[c]) {
    free_[c] = *reinterpret_cast<ZoneTreeToad**>(a);
    return a;
  }
  // After a rewind the blocks are still there and current_ is 0, so filling up one block moves on
  // to the next old one. A new block is made just when current_ has run past the last, for
  // instance at 3 with three blocks.
  if (blocks_.empty() || carved_ + bytes > kBlockBytes) {
    // The tail of a full block is left unused.
    if (!blocks_.empty()) ++current_;
    if (current_ == blocks_.size()) {
      void* raw;
      char* start = line_aligned(kBlockBytes, raw);
      blocks_.push_back({start, raw});
    }
    carved_ = 0;
  }
  auto* a = reinterpret_cast<ZoneTreeToad*>(blocks_[current_].start + carved_);
  carved_ += bytes;
  return a;
}

// n must be the capacity the array was allocated with, not the number of toads in it: it chooses
// the class, and a wrong one would put a short array on the list of a longer class. The live count
// is not touched here; those who push and erase keep it.
void zone_toad_allocator::free(ZoneTreeToad* a, int32_t n) {
  if (!a) return;
  const int c = classOf(n);
  if (bypass_ || c >= kClasses) {
    // Steps back over the header that alloc placed before the toads, then takes the array out of
    // the doubly linked list in constant time.
    heap_array* h = reinterpret_cast<heap_array*>(a) - 1;
    if (h->prev) h->prev->next = h->next;
    else heap_arrays_ = h->next;
    if (h->next) h->next->prev = h->prev;
    ::operator delete(h->raw);
    return;
  }
  *reinterpret_cast<ZoneTreeToad**>(a) = free_[c];
  free_[c] = a;
}

void zone_toad_allocator::freeHeapArrays() {
  while (heap_arrays_) {
    // The link is read first, since it lies in the memory about to be freed.
    heap_array* n = heap_arrays_->next;
    ::operator delete(heap_arrays_->raw);
    heap_arrays_ = n;
  }
}

// Drops every toad at once while keeping the blocks for reuse. The free lists must be emptied too:
// their arrays lie in blocks that will be carved again from the start, and would otherwise be
// handed out twice. Pointers to toads held from before are worthless afterwards.
void zone_toad_allocator::rewind() {
  current_ = 0;
  carved_ = 0;
  for (ZoneTreeToad*& f : free_) f = nullptr;
  freeHeapArrays();
  live_ = 0;
}

// The blocks go back by their raw address, not the aligned start. The rewind after it sets
// current_ to 0, matching the empty block list, so that the next alloc makes a fresh block.
void zone_toad_allocator::release_all() {
  for (const block& b : blocks_) ::operator delete(b.raw);
  blocks_.clear();
  rewind();
}

// Live counts toads, while freed and unused count bytes. Freed covers the arrays on the class
// lists, unused the rest of the current block; the tails left in earlier blocks appear in neither.
void zone_toad_allocator::usage(pool_usage& u) {
  u.resize(1);
  u.row_name[0] = "ZoneTreeToad";
  u.size[0] = sizeof(ZoneTreeToad);
  u.live[0] = live_;
  long long freed = 0;
  for (int c = 0; c < kClasses; ++c)
    for (ZoneTreeToad* a = free_[c]; a; a = *reinterpret_cast<ZoneTreeToad**>(a))
      freed += static_cast<long long>(sizeof(ZoneTreeToad)) * classSize(c);
  u.freed[0] = freed;
  u.unused[0] = blocks_.empty() ? 0 : static_cast<long long>(kBlockBytes - carved_);
}

// -- the index ----------------------------------------------------------------------------

ZoneIndex::ZoneIndex(const char* name) {
  std::strncpy(name_, name ? name : "", 10);
  // strncpy writes no terminator when the name has 10 characters or more; longer names are cut to
  // 10.
  name_[10] = '\0';
  toads_ = new zone_toad_allocator;
  controller_ = new ZoneController(this);
  next_index_ = index_list;
  index_list = this;
}

ZoneIndex::~ZoneIndex() {
  // Must come before the deletes below, because destroy still gives the toads back through toads_.
  destroy();
  delete controller_;
  delete toads_;
  // Walks the links themselves rather than the objects, so the head of the list needs no case of
  // its own.
  for (ZoneIndex** p = &index_list; *p; p = &(*p)->next_index_) {
    if (*p == this) {
      *p = next_index_;
      break;
    }
  }
}

ZoneIndex* ZoneIndex::firstIndex() { return index_list; }

// Answers true for an index already built without comparing the arguments, so a different box,
// layer count or multiplier has no effect until destroy is called.
bool ZoneIndex::build(int multiplier, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layers) {
  if (built_) return true;
  if (layers < 0) layers = design_layer_count;
  int32_t size = clamp32(static_cast<int64_t>(zone_size) * std::max(multiplier, 1));
  if (size < 1) size = 1;
  heap_capacity_ = kInitialHeap;
  heap_ = static_cast<zone_entry*>(zor_realloc(nullptr, sizeof(zone_entry) * static_cast<size_t>(heap_capacity_)));
  heap_end_ = 0;
  heap_first_ = heap_last_ = nullptr;
  generation_ = 1;
  layer_count_ = layers;
  // One row more than there are layers, so that a layer number serves directly as the index. Row 0
  // stays empty: update refuses shapes below layer 1 and does not widen the range below it.
  rows_ = new zone_row[static_cast<size_t>(layers) + 1];
  for (int r = 0; r <= layers; ++r) {
    zone_row& row = rows_[r];
    row.orientation = row_orientation(r);
    row.size = size;
    row.xlo = align_low(xlo, size);
    row.ylo = align_low(ylo, size);
    row.xhi = align_high(xhi, size);
    row.yhi = align_high(yhi, size);
    // The index of the last cell, not the number of cells. Size 100 over 0 to 399 gives 399 / 100
    // = 3, so cells 0 to 3 start at 0, 100, 200 and 300.
    row.last = static_cast<int32_t>((static_cast<int64_t>(row.splitHi()) - row.splitLo()) / size);
    row.cells.resize(static_cast<size_t>(row.last) + 1);
    for (size_t i = 0; i < row.cells.size(); ++i)
      row.cells[i] = new_cell(this, r, row.orientation, row.splitLo() + static_cast<int64_t>(i) * size, size);
  }
  // A hook set before the build is lost here; set it after the index is built.
  toad_hook_ = nullptr;
  built_ = true;
  return true;
}

bool ZoneIndex::buildForDesign(int layers) {
  box_typ b;
  design_zone_box(b);
  return build(1, b.xlo, b.ylo, b.xhi, b.yhi, layers);
}

void ZoneIndex::destroy() {
  if (!built_) return;
  // Tells a search that chose its toads ahead that they are gone.
  ++changes_;
  for (int r = 0; r <= layer_count_; ++r)
    for (SearchableZoneTree* c : rows_[r].cells) free_cell(c);
  delete[] rows_;
  rows_ = nullptr;
  std::free(heap_);
  heap_ = nullptr;
  heap_end_ = heap_capacity_ = 0;
  heap_first_ = heap_last_ = nullptr;
  // The toads go as whole blocks, without walking the entries that pointed at them; nothing may
  // read a cell's entries between here and the next build.
  toads_->release_all();
  built_ = false;
}

int32_t ZoneIndex::cellSize(int layer) const {
  if (!built_ || layer < 0 || layer > layer_count_) return 0;
  return rows_[layer].size;
}

bool ZoneIndex::rowBox(int layer, box_typ& out) const {
  if (!built_ || layer < 0 || layer > layer_count_) return false;
  const zone_row& r = rows_[layer];
  out.set(r.xlo, r.ylo, r.xhi, r.yhi);
  return true;
}

SearchableZoneTree* ZoneIndex::cellAt(int layer, int32_t x, int32_t y) const {
  if (!built_ || layer < 0 || layer > layer_count_) return nullptr;
  const zone_row& r = rows_[layer];
  // Floor division matters left of the row: with the row starting at 0 and size 100, x = -1 gives
  // -1 and is refused, where plain division would give 0 and wrongly name the first cell. Only the
  // split coordinate is tested, not the one along the strip.
  int64_t i = floor_div(static_cast<int64_t>(r.orientation == 1 ? x : y) - r.splitLo(), r.size);
  if (i < 0 || i > r.last) return nullptr;
  return r.cells[static_cast<size_t>(i)];
}

long long ZoneIndex::liveToads() const { return toads_->live(); }

long long ZoneIndex::entriesInUse() const {
  // Counts coordinates, not toads. Walking the heap list is enough, since a cell without an entry
  // array has no entries and is not on that list.
  long long n = 0;
  for (SearchableZoneTree* c = heap_first_; c; c = c->next_in_heap)
    if (c->current()) n += c->count;
  return n;
}

// Widens a row by whole cells so that old cell boundaries stay where they are and entered shapes
// need not move. The existing cell objects are kept, but cells added at the low side shift their
// indexes, so an index held from before no longer names the same cell.
void ZoneIndex::extendRow(zone_row& row, int32_t split_lo, int32_t split_hi, int32_t entry_lo, int32_t entry_hi) {
  const int64_t s = row.size;
  int64_t add_lo = 0, add_hi = 0;
  // With the row starting at 0 and size 100, a shape from -250 needs 250 / 100 + 1 = 3 new cells,
  // down to -300. A shape starting exactly on -200 also gets 3.
  if (split_lo < row.splitLo()) add_lo = (static_cast<int64_t>(row.splitLo()) - split_lo) / s + 1;
  if (split_hi > row.splitHi()) add_hi = (static_cast<int64_t>(split_hi) - row.splitHi()) / s + 1;
  int32_t& rs_lo = row.orientation == 1 ? row.xlo : row.ylo;
  int32_t& rs_hi = row.orientation == 1 ? row.xhi : row.yhi;
  int32_t& re_lo = row.orientation == 1 ? row.ylo : row.xlo;
  int32_t& re_hi = row.orientation == 1 ? row.yhi : row.xhi;
  // Growing along the strip needs no new cells: the entries of a cell are sorted coordinates, so
  // moving the bound is all there is to do.
  if (entry_lo < re_lo) re_lo = clamp32(re_lo - ((static_cast<int64_t>(re_lo) - entry_lo) / s + 1) * s);
  if (entry_hi > re_hi) re_hi = clamp32(re_hi + ((static_cast<int64_t>(entry_hi) - re_hi) / s + 1) * s);
  if (add_lo == 0 && add_hi == 0) return;
  std::vector<SearchableZoneTree*> cells;
  cells.reserve(row.cells.size() + static_cast<size_t>(add_lo + add_hi));
  // Works out the layer from the row's place in rows_, so the row passed in has to be an element
  // of that array and not a copy.
  int layer = static_cast<int>(&row - rows_);
  for (int64_t i = 0; i < add_lo; ++i)
    cells.push_back(new_cell(this, layer, row.orientation, row.splitLo() - (add_lo - i) * s, row.size));
  cells.insert(cells.end(), row.cells.begin(), row.cells.end());
  for (int64_t i = 0; i < add_hi; ++i)
    cells.push_back(new_cell(this, layer, row.orientation, static_cast<int64_t>(row.splitHi()) + 1 + i * s, row.size));
  row.cells.swap(cells);
  // The bounds move last because the loops above compute the new cells' starts from the old ends.
  // Two cells added before a start of 0 with size 100 must begin at -200 and -100.
  rs_lo = clamp32(rs_lo - add_lo * s);
  rs_hi = clamp32(rs_hi + add_hi * s);
  row.last = static_cast<int32_t>(row.cells.size()) - 1;
}

// Finds the layers a shape belongs on and hands each to updateRow. Removal works out the same
// layers afresh from the present rules, so rules that changed since the shape was entered would
// make it look on the wrong layers; see the rezone.
bool ZoneIndex::update(shape_typ* s, bool add) {
  if (!built_) return false;
  ++changes_;
  const int zlo = s->zlo, zhi = s->zhi;
  // Nothing is entered for an impossible layer range or an inverted box, and the cell loops below
  // may rely on this. A box of a single point, with equal low and high, is accepted.
  if (zlo < 1 || zlo > zhi || zhi > layer_count_ || s->xlo > s->xhi || s->ylo > s->yhi) return false;
  // A stamp from before the last wrap of the visit stamp means nothing now.
  if (add && s->stamp_epoch != visit_stamp_epoch) {
    s->stamp = 0;
    s->stamp_epoch = visit_stamp_epoch;
  }
  if (this == instances().route) route_changed_flag = true;
  int lo = zlo, hi = zhi;
  // Probes stay on their own layers. Other shapes get candidates: one layer to each side for
  // tandem pairs, the whole stack when rules between layers or a buried via gap are in force. The
  // candidates are still tested one by one below.
  if (s->objKind() != OBJ_PROBE) {
    if (tandem_pair_flag) {
      lo = std::max(zlo - 1, 1);
      hi = std::min(zhi + 1, design_layer_count);
    }
    if (interlayer_rules_flag || pcb_rule.buried_via_gap >= 0) {
      lo = 1;
      hi = design_layer_count;
    }
    // Brings the candidates back to contain the shape's own layers and to stay within the rows of
    // this index, whose layer count may differ from the design's.
    lo = std::min(lo, zlo);
    hi = std::clamp(hi, zhi, layer_count_);
  }
  bool ok = true;
  for (int layer = lo; layer <= hi; ++layer) {
    // The shape's own layers need no test; the neighbour rule is asked for the added ones alone.
    if ((layer < zlo || layer > zhi) && !zone_neighbour_layer_test(s, layer)) continue;
    if (!updateRow(layer, s, add)) ok = false;
  }
  return ok;
}

// The split coordinates choose the cells, the entry coordinates the place within them. With size
// 100, a row from 0 and orientation 1, a box x 120 to 260, y 130 to 470 goes into cells 1 and 2
// with its own entry at 100, reaching to 470.
bool ZoneIndex::updateRow(int layer, shape_typ* s, bool add) {
  zone_row& row = rows_[layer];
  const int o = row.orientation;
  const int32_t size = row.size;
  const int32_t slo = split_low(s, o), shi = split_high(s, o);
  const int32_t elo = floor_to(entry_low(s, o), size), ehi = entry_high(s, o);
  // A removal does not widen the row: where there is no cell, there is nothing to take out.
  if (add && (slo < row.splitLo() || shi > row.splitHi() || elo < row.entryLo() || ehi > row.entryHi()))
    extendRow(row, slo, shi, elo, ehi);
  int64_t first = floor_div(static_cast<int64_t>(slo) - row.splitLo(), size);
  int64_t last = floor_div(static_cast<int64_t>(shi) - row.splitLo(), size);
  bool ok = true;
  if (first < 0 || last > row.last) {
    // Only a removal can miss the row: the shape was never entered there.
    ok = false;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, row.last);
  }
  // A cell that fails does not stop the loop, so a removal still clears the shape from the
  // remaining cells and reports the failure at the end.
  for (int64_t i = first; i <= last; ++i) {
    SearchableZoneTree* cell = row.cells[static_cast<size_t>(i)];
    if (add) {
      cell->insertShape(s, elo, ehi);
    } else if (!cell->removeShape(s, elo, ehi)) {
      ok = false;
      if (zone_message_budget_event()) {
        out_printf("### Error--shape %s could not be removed from zone tree! %d %d %d %d", format_address(s), layer,
                   s->zlo, s->zhi, s->objKind());
        if (s->objKind() != OBJ_PROBE) out_printf(" %s", format_address(s->p_object));
        out_printf("\n");
      }
    }
  }
  return ok;
}

// Finds room for n entries and updates the heap order, but leaves the cell's entries and capacity
// for the caller to set. A compaction or growth may move the cell's present array, so the caller
// must read cell->entries after the call, not before, when it copies.
zone_entry* ZoneIndex::reserveEntries(SearchableZoneTree* cell, int n) {
  if (static_cast<int64_t>(heap_end_) + n > heap_capacity_) {
    compact();
    if (zone_message_budget_event()) out_printf("## Used %d of %d in array type %s\n", heap_end_, heap_capacity_, name_);
    // Grows by half, 20000 entries to 30000. The realloc may move the heap, so the arrays'
    // addresses are rebuilt by adding up capacities. That is right only straight after compact,
    // when no holes lie between the arrays.
    auto grow = [this] {
      int64_t bigger = static_cast<int64_t>(heap_capacity_) * 3 / 2;
      if (bigger <= heap_capacity_) bigger = static_cast<int64_t>(heap_capacity_) + kInitialCell;
      heap_capacity_ = clamp32(bigger);
      heap_ = static_cast<zone_entry*>(zor_realloc(heap_, sizeof(zone_entry) * static_cast<size_t>(heap_capacity_)));
      // After a compaction the arrays lie one after the other in heap order.
      int32_t pos = 0;
      for (SearchableZoneTree* c = heap_first_; c; c = c->next_in_heap) {
        c->entries = heap_ + pos;
        pos += c->capacity;
      }
    };
    // Grows even when the request would fit, if more than four fifths are still in use after
    // compacting; otherwise the next few requests would each compact again for little gain. At
    // 20000 entries the limit is 16000.
    if (heap_end_ > static_cast<int64_t>(heap_capacity_) * 4 / 5) grow();
    while (static_cast<int64_t>(heap_end_) + n > heap_capacity_) grow();
  }
  // The last array in the heap can grow where it stands: going from 25 to 50 entries moves the end
  // by 25. The same address comes back, so the caller has nothing to copy.
  if (cell == heap_last_ && cell->entries) {
    heap_end_ += n - cell->capacity;
    return cell->entries;
  }
  zone_entry* place = heap_ + heap_end_;
  heap_end_ += n;
  // The cell moves to the tail of heap order; its old array is a hole until
  // the next compaction.
  bool listed = cell->prev_in_heap || heap_first_ == cell;
  if (listed) {
    if (cell->prev_in_heap) cell->prev_in_heap->next_in_heap = cell->next_in_heap;
    else heap_first_ = cell->next_in_heap;
    if (cell->next_in_heap) cell->next_in_heap->prev_in_heap = cell->prev_in_heap;
    else heap_last_ = cell->prev_in_heap;
  }
  cell->prev_in_heap = heap_last_;
  cell->next_in_heap = nullptr;
  if (heap_last_) heap_last_->next_in_heap = cell;
  else heap_first_ = cell;
  heap_last_ = cell;
  return place;
}

// Closes the holes left by arrays that moved. The list runs in address order because a new place
// is always at the tail, so arrays move down only and cannot overwrite one still to be moved.
// Pointers into the heap held across this call are stale.
void ZoneIndex::compact() {
  ++changes_;
  int32_t cursor = 0;
  for (SearchableZoneTree* c = heap_first_; c;) {
    // Saved first, because a cell taken off the list has its links cleared.
    SearchableZoneTree* next = c->next_in_heap;
    if (c->count > 0) {
      if (c->entries != heap_ + cursor)
        std::memmove(heap_ + cursor, c->entries, sizeof(zone_entry) * static_cast<size_t>(c->count));
      c->entries = heap_ + cursor;
      // Advances by capacity, not count, so a cell keeps its spare room and the arrays do not need
      // a new place at the very next insert.
      cursor += c->capacity;
    } else {
      // A cell without entries gives up its array and leaves the list; insertShape reserves a new
      // one when it finds the pointer null.
      c->entries = nullptr;
      c->capacity = 0;
      c->dead = 0;
      if (c->prev_in_heap) c->prev_in_heap->next_in_heap = next;
      else heap_first_ = next;
      if (next) next->prev_in_heap = c->prev_in_heap;
      else heap_last_ = c->prev_in_heap;
      c->prev_in_heap = c->next_in_heap = nullptr;
    }
    c = next;
  }
  heap_end_ = cursor;
}

// Raising the number makes the cells out of date without visiting them; each is reset when a shape
// next enters it. The shapes are not touched, so their zoned marks stay as they were.
void ZoneIndex::newGeneration() {
  if (!heap_first_) return;
  ++changes_;
  if (generation_ >= kLastGeneration) {
    // When the numbers start again, a cell last used in an old generation 1 would look current.
    // Setting the cells to 0 prevents this; it is the one case where the cells are visited.
    generation_ = 1;
    for (int r = 1; r <= layer_count_; ++r)
      for (SearchableZoneTree* c : rows_[r].cells) c->generation = 0;
  } else {
    ++generation_;
  }
  // Out-of-date cells still hold pointers into the heap and to toads that will now be reused,
  // which is why a reader has to ask current() before it looks at entries or count.
  heap_end_ = 0;
  heap_first_ = heap_last_ = nullptr;
  toads_->rewind();
}

void ZoneIndex::forEachInBox(const box_typ& box, int first_layer, int last_layer) {
  if (!built_) return;
  first_layer = std::max(first_layer, 1);
  last_layer = std::min(last_layer, layer_count_);
  for (int layer = first_layer; layer <= last_layer; ++layer) {
    const zone_row& row = rows_[layer];
    const int o = row.orientation;
    // Turns the query box into split and entry ranges for this row, since the layers may run in
    // different directions.
    int32_t qs_lo = o == 1 ? box.xlo : box.ylo, qs_hi = o == 1 ? box.xhi : box.yhi;
    int32_t qe_lo = o == 1 ? box.ylo : box.xlo, qe_hi = o == 1 ? box.yhi : box.xhi;
    // A box wholly outside the row is clamped to an end cell, not skipped; the box test on the
    // toads then rejects what does not meet it.
    int64_t first = std::clamp<int64_t>(floor_div(static_cast<int64_t>(std::max(qs_lo, row.splitLo())) - row.splitLo(), row.size), 0, row.last);
    int64_t last = std::clamp<int64_t>(floor_div(static_cast<int64_t>(std::min(qs_hi, row.splitHi())) - row.splitLo(), row.size), 0, row.last);
    for (int64_t i = first; i <= last; ++i) {
      SearchableZoneTree* c = row.cells[static_cast<size_t>(i)];
      if (!c->current() || c->count == 0) continue;
      // Entries are sorted by coordinate, so the walk can stop at the first one beyond the box.
      // Shapes that began before the starting entry are met there too, because entries also hold
      // the shapes passing through them.
      for (int j = c->startEntry(qe_lo); j < c->count && c->entries[j].coord <= qe_hi; ++j)
        for (int k = c->entries[j].size() - 1; k >= 0; --k) {
          const ZoneTreeToad& t = c->entries[j].toads[k];
          if (!t.shape || t.xlo > box.xhi || box.xlo > t.xhi || t.ylo > box.yhi || box.ylo > t.yhi) continue;
          if (t.shape->objKind() != OBJ_PENALTY) t.shape->keepCheckMarks01();
        }
    }
  }
}

void ZoneIndex::printFlagValues(int last_layer) {
  if (!built_) return;
  last_layer = std::min(last_layer, layer_count_);
  for (int r = 1; r <= last_layer; ++r)
    for (SearchableZoneTree* c : rows_[r].cells) {
      if (!c->current()) continue;
      for (int j = 0; j < c->count; ++j) {
        entry_list_walk w(c->entries[j]);
        while (const ZoneTreeToad* t = w.next())
          if (t->shape && t->shape->stamp > 1)
            out_printf("Shape %d had flag value of %d\n", static_cast<int>(reinterpret_cast<uintptr_t>(t->shape)),
                       t->shape->stamp);
      }
    }
}

// Puts the present epoch beside the zero stamp, so the caller has to raise visit_stamp_epoch
// before this sweep, not after.
void ZoneIndex::clearFlagValues(int last_layer) {
  if (!built_) return;
  last_layer = std::min(last_layer, layer_count_);
  for (int r = 1; r <= last_layer; ++r)
    for (SearchableZoneTree* c : rows_[r].cells) {
      if (!c->current()) continue;
      for (int j = 0; j < c->count; ++j)
        for (int k = c->entries[j].size() - 1; k >= 0; --k)
          if (shape_typ* s = c->entries[j].toads[k].shape) {
            s->stamp = 0;
            s->stamp_epoch = visit_stamp_epoch;
          }
    }
}

int ZoneIndex::checkAll() {
  if (!built_) return 0;
  int failed = 0;
  // Note the sense of check(): true means the cell is damaged.
  for (int r = 1; r <= layer_count_; ++r)
    for (SearchableZoneTree* c : rows_[r].cells)
      if (c->current() && c->check()) ++failed;
  return failed;
}

void ZoneController::report(pool_usage& u) {
  u.resize(1);
  char name[40];
  std::snprintf(name, sizeof name, "%s zone coord", owner_->name());
  u.row_name[0] = name;
  const long long size = sizeof(zone_entry);
  u.size[0] = size;
  long long live = 0, reserved = 0;
  if (owner_->built_) {
    for (int r = 1; r <= owner_->layer_count_; ++r) {
      // The row just past the design's layers, if this index has one, is left out of the figures.
      if (r == design_layer_count + 1) continue;
      for (SearchableZoneTree* c : owner_->rows_[r].cells)
        if (c->current()) {
          live += c->count;
          reserved += c->capacity;
        }
    }
  }
  u.live[0] = live;
  // Unused is spare room inside the arrays plus the untouched end of the heap; freed is the holes
  // between arrays. With 40 entries live, 75 reserved, the end at 100 and a capacity of 20000,
  // that is 35 + 19900 unused and 25 freed, in units of one entry.
  u.unused[0] = size * (reserved - live) + size * (owner_->heap_capacity_ - owner_->heap_end_);
  u.freed[0] = size * (owner_->heap_end_ - reserved);
}

// -- cells --------------------------------------------------------------------------------

void SearchableZoneTree::reset() {
  // Forgets the old arrays without freeing them: newGeneration has already taken back the heap and
  // the toads, and freeing them again would damage arrays now used by other cells.
  entries = nullptr;
  capacity = count = dead = 0;
  prev_in_heap = next_in_heap = nullptr;
  generation = owner->generation_;
  ++changes;
}


// Makes sure n toads fit from the entry's first toad onwards. An array may have a gap before its
// first toad, left by erasing near the front. With capacity 8, gap 3 and 5 toads, asking for 6
// slides the toads to the start and allocates nothing.
void SearchableZoneTree::reserveToads(int i, int32_t n) {
  zone_entry& e = entries[i];
  if (n <= e.roomFromStart()) return;
  const int32_t size = e.size();
  const int32_t capacity = e.capacity();
  if (n <= capacity) {
    // The gap at the front is room enough.
    std::memmove(e.arrayBase(), e.toads, sizeof(ZoneTreeToad) * static_cast<size_t>(size));
    e.toads = e.arrayBase();
    e.gap = 0;
    return;
  }
  zone_toad_allocator& arrays = *owner->toads_;
  int32_t grown_capacity = zone_toad_allocator::grownSize(capacity);
  while (grown_capacity < n) grown_capacity = zone_toad_allocator::grownSize(grown_capacity);
  // The new array is taken before the old one is given back, so the copy never reads memory that
  // is already on a free list.
  ZoneTreeToad* grown = arrays.alloc(grown_capacity);
  if (size) std::memcpy(grown, e.toads, sizeof(ZoneTreeToad) * static_cast<size_t>(size));
  if (e.toads) arrays.free(e.arrayBase(), capacity);
  e.toads = grown;
  e.gap = 0;
  e.size_class = static_cast<uint32_t>(zone_toad_allocator::classOf(grown_capacity) + 1);
}

// Adds a toad at the end of its run, which keeps the runs contiguous and each in rising push
// order. proto must not lie in entry i's own array: making room may move or free that array before
// proto is copied.
ZoneTreeToad* SearchableZoneTree::pushToad(int i, int run, const ZoneTreeToad& proto) {
  zone_entry& e = entries[i];
  const int32_t n = e.size();
  zone_toad_allocator& arrays = *owner->toads_;
  const int32_t at = e.runStart(run) + e.run[run];
  ZoneTreeToad* place;
  // Moves the shorter side when there is a gap: with 10 toads and a place at 3, three move down
  // instead of seven up. A gap is also used when the end is full, which saves a larger array.
  if (e.gap > 0 && (at < n - at || n == e.roomFromStart())) {
    // The toads before the place move down into the gap.
    std::memmove(e.toads - 1, e.toads, sizeof(ZoneTreeToad) * static_cast<size_t>(at));
    --e.toads;
    --e.gap;
    place = e.toads + at;
  } else {
    if (n == e.roomFromStart()) reserveToads(i, n + 1);
    std::memmove(e.toads + at + 1, e.toads + at, sizeof(ZoneTreeToad) * static_cast<size_t>(n - at));
    place = e.toads + at;
  }
  ZoneTreeToad& t = *place;
  t = proto;
  // A toad copied from another entry brings its old number along; it needs a new one, or the run
  // would no longer be in push order.
  t.seq = arrays.nextSeq();
  ++e.run[run];
  ++changes;
  arrays.addLive(1);
  // Called last, when the toad is in place and the counts are right, so the hook sees a finished
  // entry.
  if (owner->toad_hook_) owner->toad_hook_(&t);
  return &t;
}

void SearchableZoneTree::eraseToad(int i, int k) {
  zone_entry& e = entries[i];
  // The run has to be found while the counts still include the toad, since the runs' positions
  // follow from the counts.
  const int run = e.runOf(k);
  const int32_t after = e.size() - k - 1;
  // The last toad of the entry: with nothing left to keep, the gap is closed so that the whole
  // array is free for the next pushes.
  if (after == 0 && k == 0) {
    e.toads = e.arrayBase();
    e.gap = 0;
  } else if (k < after && e.gap < zone_entry::kMaxGap) {
    // Nearer the front it is cheaper to shift the few toads before it and leave a gap; kMaxGap
    // bounds that gap, after which the toads behind it move instead. Both ways keep the order
    // within the runs.
    std::memmove(e.toads + 1, e.toads, sizeof(ZoneTreeToad) * static_cast<size_t>(k));
    ++e.toads;
    ++e.gap;
  } else {
    std::memmove(e.toads + k, e.toads + k + 1, sizeof(ZoneTreeToad) * static_cast<size_t>(after));
  }
  --e.run[run];
  ++changes;
  owner->toads_->addLive(-1);
}

// Removes an entry with whatever toads it still holds and returns their array. Later entries move
// down by one, so indexes above i change, while the cell keeps its capacity.
void SearchableZoneTree::deleteEntry(int i) {
  zone_entry& e = entries[i];
  owner->toads_->addLive(-e.size());
  if (e.toads) owner->toads_->free(e.arrayBase(), e.capacity());
  std::memmove(entries + i, entries + i + 1, sizeof(zone_entry) * static_cast<size_t>(count - i - 1));
  --count;
  ++changes;
  // count is already reduced here, so i == count means the last entry went: with 5 entries,
  // removing index 4 leaves count at 4.
  if (i == 0 || i == count) noteEnds();
}

// Gives the index of the shape's toad pushed last among the runs set in the mask, or -1. Scanning
// a run from its end finds that run's newest first; between runs the push numbers decide.
int SearchableZoneTree::findToad(int i, const shape_typ* s, unsigned runs) const {
  const zone_entry& e = entries[i];
  int found = -1;
  for (int k = 0; k < kRuns; ++k) {
    if (!((runs >> k) & 1u)) continue;
    const int32_t start = e.runStart(k);
    // Within a run the last toad of the shape is its first in list order.
    for (int32_t m = start + e.run[k] - 1; m >= start; --m)
      if (e.toads[m].shape == s) {
        if (found < 0 || e.toads[m].seq > e.toads[found].seq) found = m;
        break;
      }
  }
  return found;
}

int SearchableZoneTree::findToadIn(int i, const shape_typ* s, int run) const {
  // A shape has one toad in an entry of a cell, in the run its box calls
  // for; only a shape entered twice without leaving in between has more.
  const zone_entry& e = entries[i];
  const int32_t start = e.runStart(run);
  for (int32_t m = start + e.run[run] - 1; m >= start; --m)
    if (e.toads[m].shape == s) return m;
  // The expected run did not have it; the other runs are searched without scanning this one again.
  return findToad(i, s, kAllRuns & ~(1u << run));
}

// Keeps the cell's main rule: a shape has its own toad at its floored low coordinate a, and a
// passing toad in every later entry up to its high coordinate b. A walk can therefore start at one
// entry and still meet the shapes that began before it.
bool SearchableZoneTree::insertShape(shape_typ* s, int32_t a, int32_t b) {
  if (!current()) reset();
  if (!entries) {
    entries = owner->reserveEntries(this, kInitialCell);
    capacity = kInitialCell;
  }
  int i = lowerBound(a);
  bool found = i < count && entries[i].coord == a;
  if (!found || entries[i].size() == 0) {
    if (found) {
      --dead;
    } else {
      // Doubles the array, 25 to 50 entries. `entries` is read again after the call because a
      // compaction inside it may have moved the array, and the copy is skipped when the array grew
      // where it stood.
      if (count == capacity) {
        zone_entry* grown = owner->reserveEntries(this, 2 * capacity);
        if (grown != entries) std::memcpy(grown, entries, sizeof(zone_entry) * static_cast<size_t>(count));
        entries = grown;
        capacity *= 2;
      }
      std::memmove(entries + i + 1, entries + i, sizeof(zone_entry) * static_cast<size_t>(count - i));
      entries[i] = zone_entry::empty(a);
      ++count;
      ++changes;
      if (i == 0 || i == count - 1) noteEnds();
    }
    // The new entry inherits the shapes that reach into its slab; its array
    // is made large enough for them and the new shape at once.
    for (int j = i - 1; j >= 0; --j) {
      // Looking at the nearest entry with toads is enough, since by the rule above it already
      // holds whatever reaches it from further back. With A from 0 to 350 and a new entry at 200,
      // A is copied from entry 0; a later entry at 300 takes A from 200.
      if (entries[j].size() == 0) continue;
      int32_t reaching = 0;
      for (int32_t k = 0; k < entries[j].size(); ++k)
        if (toad_entry_high(entries[j].toads[k], orientation) >= a) ++reaching;
      reserveToads(i, entries[i].size() + reaching + 1);
      entry_list_walk w(entries[j]);
      while (const ZoneTreeToad* t = w.next())
        if (toad_entry_high(*t, orientation) >= a)
          pushToad(i, toad_run(false, t->flags & zone_toad_flags::kBeginsHere), *t);
      break;
    }
  }
  // The toad keeps a copy of the box, not a link to it, so a zoned shape must not change its box
  // or layers in place: take it out first, change it, then enter it again. pushToad fills in the
  // push number.
  ZoneTreeToad mine{s, s->xlo, s->ylo, s->xhi, s->yhi, 0, 0};
  // Marks the one cell, among those a wide shape covers, in which it begins; searches use this to
  // hand out a shape once when they pass from cell to cell.
  const bool here = startsHere(s);
  if (here) mine.flags |= zone_toad_flags::kBeginsHere;
  // Left clear when the shape sits here just because of the neighbour-layer rule, so a search can
  // tell it from shapes really on this layer.
  if (layer >= s->zlo && layer <= s->zhi) mine.flags |= zone_toad_flags::kOnLayer;
  pushToad(i, toad_run(true, here), mine);
  const int passing = toad_run(false, here);
  for (int j = i + 1; j < count && entries[j].coord <= b; ++j)
    if (entries[j].size() > 0) pushToad(j, passing, mine);
  return true;
}

// Undoes insertShape and needs the same box the shape was entered with, because a is where its own
// toad is looked for. It answers false before touching anything if that toad is missing, so a
// shape that was not entered leaves the cell unchanged.
bool SearchableZoneTree::removeShape(shape_typ* s, int32_t a, int32_t b) {
  if (!current() || !entries || count == 0) return false;
  int i = lowerBound(a);
  if (i == count || entries[i].coord != a) return false;
  const bool here = startsHere(s);
  // Taking toads out of later entries leaves entry i's array as it is.
  const int own = findToadIn(i, s, toad_run(true, here));
  if (own < 0) return false;
  const int passing = toad_run(false, here);
  for (int j = i + 1; j < count && entries[j].coord <= b; ++j) {
    int k = findToadIn(j, s, passing);
    if (k < 0) continue;
    eraseToad(j, k);
    if (entries[j].size() == 0 && zone_message_budget_event()) out_printf("### Error, zone tree corrupted!\n");
  }
  const zone_entry& e = entries[i];
  // An entry stays only while some other shape has its own toad there. The two runs of own toads
  // lie first in the array, so the scan stops after them. With A from 0 to 350 and B alone at 200,
  // removing B deletes entry 200, and A is still found through entry 0.
  bool other_starts_here = false;
  for (int32_t k = 0; k < e.run[kRunOwnHere] + e.run[kRunOwnEarlier]; ++k)
    if (e.toads[k].shape != s) {
      other_starts_here = true;
      break;
    }
  if (!other_starts_here) deleteEntry(i);
  else eraseToad(i, own);
  return true;
}

// -- consistency checks and dumps ----------------------------------------------------------

namespace {
// An address cut to an int: good for matching lines of one dump with each other, not for finding
// the object on a 64-bit machine.
int id_of(const void* p) { return static_cast<int>(reinterpret_cast<uintptr_t>(p)); }
}  // namespace

void SearchableZoneTree::print() {
  out_printf("Printing zone tree %s\n", owner->name());
  for (int j = 0; j < count; ++j) {
    out_printf("Coord is at %d\n", entries[j].coord);
    entry_list_walk w(entries[j]);
    while (const ZoneTreeToad* t = w.next()) {
      if (t->shape)
        out_printf("  Toad %d is from %d to %d for shape %d\n", id_of(t), entry_low(t->shape, orientation),
                   entry_high(t->shape, orientation), id_of(t->shape));
      else
        out_printf("  Toad %d has no shape\n", id_of(t));
    }
  }
}

// True means damage was found, with the cell printed; a cell that is not current holds nothing and
// passes. It stops at the first fault, as later tests would rest on data already known to be bad.
bool SearchableZoneTree::check() {
  if (!current()) return false;
  if (count < 0) {
    out_printf("Check tree has found a corrupted tree, can't even print it!\n");
    return true;
  }
  bool failed = false;
  if (dead < 0) {
    out_printf("Less than zero dead coords!\n");
    failed = true;
  }
  // The table is borrowed and given back at the end, so from here on a failure sets `failed` and
  // leaves the loops rather than returning.
  FastHash* seen = take_fasthash_table();
  const int32_t size = owner->rows_[layer].size;
  for (int j = 0; j < count && !failed; ++j) {
    const zone_entry& e = entries[j];
    const int32_t c = e.coord;
    if (j > 0 && c < entries[j - 1].coord) {
      out_printf("Coord not sorted in proper order at lo %d!\n", c);
      failed = true;
    } else if (j > 0 && c == entries[j - 1].coord) {
      out_printf("Redundant coord found at lo %d!\n", c);
      failed = true;
    } else if (e.size() == 0) {
      out_printf("Dead coord found at lo %d!\n", c);
      failed = true;
    }
    if (failed) break;
    seen->clear();
    bool primary = false;
    entry_list_walk w(e);
    while (const ZoneTreeToad* t = w.next()) {
      if (!t->shape) {
        out_printf("Dead toad found at lo %d!\n", c);
        failed = true;
        break;
      }
      // Only a shape's own entry is used to follow it forward; its passing toads elsewhere are
      // covered from there.
      if (floor_to(entry_low(t->shape, orientation), size) != c) continue;
      primary = true;
      for (int k = j + 1; k < count && entries[k].coord <= entry_high(t->shape, orientation); ++k) {
        if (entries[k].size() == 0) continue;
        if (findToad(k, t->shape) < 0) {
          out_printf("Missing redundant toad at lo %d for shape %d!\n", entries[k].coord, id_of(t->shape));
          failed = true;
          break;
        }
      }
      if (failed) break;
    }
    entry_list_walk again(e);
    while (const ZoneTreeToad* t = failed ? nullptr : again.next()) {
      if (seen->insert(t->shape)) {
        out_printf("Same toad found at lo %d!\n", c);
        failed = true;
      }
    }
    // removeShape deletes an entry with its last own toad, so one holding nothing but passing
    // toads means a removal went wrong.
    if (!failed && !primary) {
      out_printf("Only redundant toads found at lo %d!\n", c);
      failed = true;
    }
    // Each toad sits in the run its shape calls for, in push order, and
    // holds the shape's box and flags.
    for (int k = 0; k < kRuns && !failed; ++k) {
      const ZoneTreeToad* run = e.runBase(k);
      for (int32_t m = 0; m < e.run[k] && !failed; ++m) {
        const ZoneTreeToad& t = run[m];
        const shape_typ* s = t.shape;
        // The expected run and flags are worked out from the shape as it is now, so this also
        // catches a shape that was moved or put on other layers while it was zoned.
        const bool own = floor_to(entry_low(s, orientation), size) == c;
        const int want = toad_run(own, startsHere(s));
        uint32_t flags = 0;
        if (startsHere(s)) flags |= zone_toad_flags::kBeginsHere;
        if (layer >= s->zlo && layer <= s->zhi) flags |= zone_toad_flags::kOnLayer;
        if (want != k) {
          out_printf("Toad in the wrong run at lo %d!\n", c);
          failed = true;
        } else if (t.xlo != s->xlo || t.ylo != s->ylo || t.xhi != s->xhi || t.yhi != s->yhi || t.flags != flags) {
          out_printf("Toad out of step with its shape at lo %d!\n", c);
          failed = true;
        } else if (m > 0 && run[m - 1].seq >= t.seq) {
          out_printf("Toads out of push order at lo %d!\n", c);
          failed = true;
        }
      }
    }
  }
  give_back_fasthash_table(seen);
  if (failed) print();
  return failed;
}

// Counts toads and distinct shapes in a probe cell. A new visit stamp tells the shapes apart, so a
// search still under way should not depend on the stamps of its visit. The cell has to be current,
// as this is not tested here.
void SearchableZoneTree::checkProbeCell(int on_layer) {
  next_visit_stamp(1);
  int toads = 0, shapes = 0;
  for (int j = count - 1; j >= 0; --j) {
    entry_list_walk w(entries[j]);
    while (const ZoneTreeToad* t = w.next()) {
      ++toads;
      shape_typ* s = t->shape;
      if (!s) continue;
      if (s->stamp != visit_stamp) {
        s->stamp = visit_stamp;
        ++shapes;
      }
      if (s->objKind() != OBJ_PROBE) out_printf("## not a probe\n");
      if (s->zlo != on_layer || s->zhi != on_layer) out_printf("## wrong layer\n");
    }
  }
  out_printf("## %d total toads in zone for %d shapes at %d coordinates\n", toads, shapes, count - dead);
}

// -- the program-wide instances ---------------------------------------------------------------

ZoneIndex* route_zone_index() { return instances().route; }
ZoneIndex* probe_zone_index() { return instances().probe; }
ZoneIndex* place_zone_index() { return instances().place; }
ZoneIndex* region_zone_index() { return instances().region; }
ZoneIndex* marker_zone_index() { return instances().marker; }

ZoneIndex* zone_index_for_kind(int objKind) {
  program_indexes& p = instances();
  switch (objKind) {
    case OBJ_PROBE: return p.probe;
    case OBJ_COMPONENT:
    case OBJ_PLACE_KEEPOUT:
    case OBJ_ELONGATE_KEEPOUT: return p.place;
    case OBJ_REGION: return p.region;
    case OBJ_MARKER: return p.marker;
    default: return p.route;
  }
}

void design_zone_box(box_typ& out) {
  int32_t s = zone_size > 0 ? zone_size : 1;
  const design_box& b = design_bounds;
  out.set(align_low(b.xlo, s), align_low(b.ylo, s), align_high(b.xhi, s), align_high(b.yhi, s));
}

// "route" stands for the five, since zone_first_use builds it before the others in one go.
bool zone_index_built() { return instances().route->built(); }

// Order matters: the zone size is set before any build or design_zone_box reads it. The place,
// region and marker indexes use cells four times as wide. Later calls return at once, so callers
// need not ask first.
void zone_first_use() {
  program_indexes& p = instances();
  if (p.route->built()) return;
  visit_stamp = 1;
  set_zone_size();
  compute_place_bounds();
  layer_count_byte = static_cast<uint8_t>(design_layer_count);
  const design_box& b = design_bounds;
  p.route->build(1, b.xlo, b.ylo, b.xhi, b.yhi, design_layer_count);
  p.probe->build(1, b.xlo, b.ylo, b.xhi, b.yhi, design_layer_count);
  p.place->build(4, b.xlo, b.ylo, b.xhi, b.yhi, design_layer_count);
  p.region->build(4, b.xlo, b.ylo, b.xhi, b.yhi, design_layer_count);
  p.marker->build(4, b.xlo, b.ylo, b.xhi, b.yhi, design_layer_count);
  box_typ z;
  design_zone_box(z);
  coarse_area_map_typ& map = coarse_area_map();
  map.shift = coarse_area_map_shift(zone_shift);
  // The shift gives the index of the last column, hence the one added: a width of 9999 with shift
  // 10 gives 9 + 1 = 10 columns.
  map.columns = static_cast<int32_t>(((static_cast<int64_t>(z.xhi) - z.xlo) >> map.shift) + 1);
  map.rows = static_cast<int32_t>(((static_cast<int64_t>(z.yhi) - z.ylo) >> map.shift) + 1);
  map.bytes.assign(static_cast<size_t>((static_cast<int64_t>(map.columns) * map.rows) >> 4), 0);
  // Components placed while the design was read got their bodies before
  // there was an index to hold them; they are held from its start.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (shape_typ* s = c->body; s; s = s->next)
      if (!s->isDeleted() && !s->zoned()) {
        // The mark goes with the entry, so a later zone_add_shape does not enter the body twice.
        // update is called directly, without the net and design-modified marks that zone_add_shape
        // may set.
        s->setZoned(true);
        p.place->update(s, true);
      }
}

// 0 means no reach beyond the net's own layers, also for no net or a net without rules; the
// neighbour test then fails, as a distance is at least 1.
int32_t net_rule_layer_reach(const net_typ* net) {
  if (!net || (net->rules[0].count == 0 && net->rules[1].count == 0)) return 0;
  int32_t reach = 0;
  for (const net_rule_ref& r : net->rules) {
    if (r.count == 0 || !r.rule) continue;
    for (int layer = 1; layer <= design_layer_count; ++layer)
      reach = std::max(reach, compiled_rule_layer_reach(r.rule, layer));
  }
  return reach;
}

// Meant for layers outside zlo to zhi; update asks it for no others. Kinds other than wires,
// terminals and keepouts are not entered on neighbour layers, nor are wire and terminal shapes
// without an owner.
bool zone_neighbour_layer_test(const shape_typ* s, int layer) {
  int k;
  const net_typ* net = nullptr;
  const term_typ* term = nullptr;
  switch (s->objKind()) {
    case OBJ_WIRE:
      if (!s->p_object) return false;
      k = 3;
      net = s->wire()->net();
      break;
    case OBJ_TERM:
      if (!s->p_object) return false;
      term = s->term();
      k = term->node();
      net = term->net();
      break;
    case OBJ_KEEPOUT:
      k = 6;
      break;
    default:
      return false;
  }
  const bool below = layer < s->zlo;
  // Measures from the nearest layer of the shape itself. For a shape on layers 3 to 4, layer 6
  // gives start 4 and d 2, and layer 1 gives start 3 and d 2.
  const int start = below ? s->zlo : s->zhi;
  const int d = below ? s->zlo - layer : layer - s->zhi;
  // Asks for the link on the side facing the layer in question, so the same test serves both
  // directions.
  auto linked = [below](int l) {
    const layer_typ* r = layer_record(l);
    return r && (below ? r->link_below : r->link_above);
  };
  if (tandem_pair_flag && d == 1 && linked(start)) return true;
  // A value of 0 or more counts as a clearance between the two layers, even 0 itself; one hit
  // among the three is enough.
  if (interlayer_rules_flag && (clearance_table_lookup(k, 3, layer, start) >= 0 ||
                                clearance_table_lookup(k, 4, layer, start) >= 0 ||
                                clearance_table_lookup(k, 6, layer, start) >= 0))
    return true;
  // The rule must reach far enough and the chain of links must be unbroken. From start 4 to layer
  // 6 the links above layers 4 and 5 are both needed, though not one above 6.
  if (interlayer_rules_flag && net && net_rule_layer_reach(net) >= d) {
    bool all = true;
    for (int l = start; l != layer; l += below ? -1 : 1)
      if (!linked(l)) all = false;
    if (all) return true;
  }
  // Counts just from an end of the whole terminal: a shape whose own end lies inside the
  // terminal's span does not qualify there. A gap depth below 1 sets no limit on the distance.
  if (k == VIA && term && pcb_rule.buried_via_gap >= 0 && start == (below ? term->zlo : term->zhi) &&
      (pcb_rule.gap_layer_depth < 1 || pcb_rule.gap_layer_depth >= d))
    return true;
  return false;
}

// -- zoning and unzoning ------------------------------------------------------------------------

namespace {

// Thin polygon-border paths and shapes excluded from the index are neither
// zoned nor unzoned.
bool zone_refuses(const shape_typ* s) {
  // Zoning and unzoning ask the same question, so a refused shape is left out both times. Polygon
  // paths are settled here without asking excludedFromZone: wider than 1 they are taken, thinner
  // ones depend on the decomposition mode and the direction.
  if (s->shapeKind() == PATH && s->polygonShape()) {
    if (s->diameter > 1) return false;
    return polygon_decomposition_mode == 2 || s->dir() <= 4;
  }
  return s->excludedFromZone();
}

// Marks the owning net and the design as changed, on entering and on removal alike. Pins, shapes
// without an owner and shapes that cannot carry a net leave the marks alone.
void tell_owner(shape_typ* s) {
  if (!s->canHaveNet() || !s->p_object) return;
  if (s->objKind() == OBJ_TERM && s->term()->isPinOrSmd()) return;
  net_typ* net = s->getNet();
  if (!net) return;
  set_object_flag_undoable(net, 1, 0);
  net_changed_flag = true;
  design_modified_flag = true;
  net->flags2 |= net_flags::kShapeZoned;
}

void already_note(const char* text, const shape_typ* s) {
  if (!zone_message_budget_strict()) return;
  out_printf("%s", text);
  print_shape_info(s);
  if (log_level > 1) rtr_debug_pause();
}

}  // namespace

// The index is built and stale rules are refreshed before anything is entered, because update
// reads the rules to choose the neighbour layers. Probes skip the zoned mark and the double-entry
// test, so the caller must not enter one twice.
bool zone_add_shape(shape_typ* s) {
  zone_first_use();
  refresh_stale_rules();
  if (s->isDeleted()) return false;
  if (s->objKind() != OBJ_PROBE) {
    if (zone_refuses(s)) return false;
    if (s->zoned()) {
      // Entering it a second time would leave a toad behind at its unzoning.
      already_note("## Shape added to zone, already in zone\n", s);
      return true;
    }
    // While a quick read is active, collects the area covered by the shapes it brings in.
    if (quick_read_active) quick_read_box.unite(*s);
    s->setZoned(true);
    tell_owner(s);
  }
  bool result = zone_index_for_kind(s->objKind())->update(s, true);
  // A region shape goes into both indexes, and the answer returned is that of "route".
  if (s->objKind() == OBJ_REGION) result = instances().route->update(s, true);
  return result;
}

// The mirror of zone_add_shape, in the same order of tests. A shape not marked as zoned is noted
// but still looked for, which clears any toads it may have; update then says whether it was there.
// Before the index is built the answer is false.
bool unzone_shape(shape_typ* s) {
  refresh_stale_rules();
  if (s->objKind() != OBJ_PROBE) {
    if (zone_refuses(s)) return false;
    if (!s->zoned()) already_note("## unzone shape, already not in zone\n", s);
    s->setZoned(false);
    tell_owner(s);
  }
  bool result = zone_index_for_kind(s->objKind())->update(s, false);
  if (s->objKind() == OBJ_REGION) result = instances().route->update(s, false);
  return result;
}

// Nothing has to be undone on the probes themselves, as they carry no zoned mark.
void clear_probe_zone() { instances().probe->newGeneration(); }

int32_t zone_cell_size(int layer) { return instances().route->cellSize(layer); }

// Limits a step from a towards b to the edge of a's cell, unless b is less than one cell away.
// With size 100, a = 150 and b = 480 upwards gives 150 + 100 - 50 - 1 = 199; downwards, far from
// b, it gives 101. Without a built index b comes back unchanged.
int32_t snap_to_zone_grid(int32_t a, int layer, int32_t b, bool up) {
  int64_t s = zone_cell_size(layer);
  if (s <= 0) return b;
  if (std::llabs(static_cast<int64_t>(b) - a) < s) return b;
  if (up) {
    // Shifts a negative a so that the truncating remainder still lands on the cell's end: -150
    // becomes -249, and -249 + 100 + 49 - 1 = -101.
    int64_t v = a < 0 ? static_cast<int64_t>(a) - s + 1 : a;
    return clamp32(v + s - (v % s) - 1);
  }
  return clamp32(static_cast<int64_t>(floor_to(static_cast<int32_t>(a - 1), static_cast<int32_t>(s))) + 1);
}

bool zone_route_changed() { return route_changed_flag; }
void zone_clear_route_changed() { route_changed_flag = false; }

void print_zone_flag_values() {
  if (trace_output_on) out_printf("## reset flag \n");
  program_indexes& p = instances();
  for (ZoneIndex* z : {p.route, p.probe, p.place, p.region}) z->printFlagValues(design_layer_count);
}

void clear_zone_flag_values() {
  if (trace_output_on) out_printf("## reset flag \n");
  // The counter starts again, so old stamps could match new ones. The epoch is raised before the
  // sweep, which writes it into the shapes it meets; shapes in no index are caught by their old
  // epoch when update enters them.
  visit_stamp = 1;
  ++visit_stamp_epoch;
  // Every index, not only the five: a shape found through a private index
  // must not keep a stamp that the restarted counter will hand out again.
  for (ZoneIndex* z = ZoneIndex::firstIndex(); z; z = z->nextIndex()) z->clearFlagValues(z->layerCount());
}

void ZoneIndex::drawZoneEdges() {
  if (design_layer_count < 1) return;
  // Steps through 1, 2, 3, 4 and back to 1 with four layers. It starts from 0 and moves on even
  // when nothing can be drawn.
  edge_layer_ = edge_layer_ % design_layer_count + 1;
  out_printf("Drawing zone edge in layer %d\n", edge_layer_);
  if (!built_ || edge_layer_ > layer_count_) return;
  const zone_row& r = rows_[edge_layer_];
  // Boundaries between the strips and at both ends of the row.
  for (int64_t i = 0; i <= static_cast<int64_t>(r.last) + 1; ++i) {
    // Four cells have five boundaries, hence the loop runs to last + 1; the final one lies one
    // past the row's high bound.
    const int32_t at = clamp32(static_cast<int64_t>(r.splitLo()) + i * r.size);
    if (r.orientation == 1) draw_line(at, r.ylo, at, r.yhi, 0);
    else draw_line(r.xlo, at, r.xhi, at, 0);
  }
}

void show_zone_edges() { instances().route->drawZoneEdges(); }

// Prints a line per toad, so a deleted shape standing in several cells or entries is reported
// several times. It reads the shapes themselves, whose memory must still be there.
void report_deleted_in_zone() {
  ZoneIndex* route = instances().route;
  if (!route->built()) return;
  for (int r = 1; r <= route->layer_count_; ++r)
    for (SearchableZoneTree* c : route->rows_[r].cells) {
      if (!c->current()) continue;
      for (int j = 0; j < c->count; ++j) {
        entry_list_walk w(c->entries[j]);
        while (const ZoneTreeToad* t = w.next())
          if (t->shape && t->shape->isDeleted()) out_printf("# deleted shape still in zone\n");
      }
    }
}
