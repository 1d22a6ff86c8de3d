// Zone searches: a cursor that walks the cells of a query box layer by
// layer and hands out each shape found once.
#include <algorithm>
#include <climits>
#include <cstddef>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "database/shapes/shape_clearance.h"
#include "database/layers.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/rules.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_queries.h"
#include "database/zones/zone_internal.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

int32_t visit_stamp = 1;
uint8_t visit_stamp_epoch = 0;

namespace {

ZoneSearch* free_searches = nullptr;
DiamondSearch* free_diamonds = nullptr;

// How far ahead of the walk the records of cells and the toads of entries
// are asked for, and about how many toads the walk chooses at a time.
constexpr int kCellsAhead = 2;
constexpr int kEntriesAhead = 8;
constexpr size_t kChunk = 64;

// Deduplication type by mode 0 to 6.
constexpr int kTypeOfMode[7] = {2, 0, 1, 0, 2, 3, 4};

int32_t zone_clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int64_t ceil_div2(int64_t v) { return -floor_div(-v, 2); }

// The cell of a row that a split-axis distance from the row's low side
// falls in, for the clamp to the row's cells: a distance below zero clamps
// to the first cell whatever its quotient, and one at or above zero is
// below 2^32, where unsigned 32-bit division gives the wide quotient in
// fewer cycles (a search starts with two of these).
int64_t cells_into_row(int64_t distance, int32_t size) {
  if (distance < 0) return -1;
  return static_cast<uint32_t>(distance) / static_cast<uint32_t>(size);
}

bool is_via_shape(const shape_typ* s) {
  return s->objKind() == OBJ_TERM && s->p_object && s->term()->node() == VIA;
}

// The flags are tested here, as the rebuild tests them, so that a search
// with nothing stale makes no call.
void refresh_rules() {
  if (rules_stale_flag && !rule_caching_flag) refresh_stale_rules();
}

// The test of a toad against the query box (and, when asked, its layer
// flag), the four sides compared at once.
class toad_filter {
 public:
  toad_filter(int32_t qxlo, int32_t qylo, int32_t qxhi, int32_t qyhi, uint32_t need) : need_(need) {
#if defined(__x86_64__)
    // A toad misses when its low side lies above the query's high side or
    // its high side below the query's low side.  Flipping every bit turns
    // the order of a coordinate round exactly (no value overflows, as a
    // negation of the lowest would), so with the high sides flipped the
    // four misses are one comparison: the toad's side above the bound.
    flip_ = _mm_setr_epi32(0, 0, -1, -1);
    bound_ = _mm_setr_epi32(qxhi, qyhi, ~qxlo, ~qylo);
#else
    qxlo_ = qxlo, qylo_ = qylo, qxhi_ = qxhi, qyhi_ = qyhi;
#endif
  }
  bool meets(const ZoneTreeToad& t) const {
#if defined(__x86_64__)
    static_assert(offsetof(ZoneTreeToad, yhi) == offsetof(ZoneTreeToad, xlo) + 3 * sizeof(int32_t));
    const __m128i box = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&t.xlo)), flip_);
    return _mm_movemask_epi8(_mm_cmpgt_epi32(box, bound_)) == 0 && (t.flags & need_) == need_;
#else
    return !(t.xlo > qxhi_ || qxlo_ > t.xhi || t.ylo > qyhi_ || qylo_ > t.yhi) && (t.flags & need_) == need_;
#endif
  }
  // Walks [lo, hi) from the top down, writing the picks that meet from out
  // on; returns the end of them.
  template <class Pick>
  Pick* choose(const ZoneTreeToad* lo, const ZoneTreeToad* hi, int32_t coord, Pick* out) const {
    for (const ZoneTreeToad* t = hi; t != lo;) {
      --t;
      if (!meets(*t)) continue;
      // The walk tests these shapes soon: ask for them now, so that their
      // loads overlap instead of queueing.
      __builtin_prefetch(t->shape);
      *out++ = Pick(t, coord);
    }
    return out;
  }

 private:
#if defined(__x86_64__)
  __m128i flip_, bound_;
#else
  int32_t qxlo_, qylo_, qxhi_, qyhi_;
#endif
  uint32_t need_;
};

}  // namespace

void next_visit_stamp(int32_t n) {
  if (visit_stamp > INT32_MAX - n) {
    clear_zone_flag_values();
    return;
  }
  visit_stamp += n;
}

void forget_visit_stamp(shape_typ* s) {
  // Stamps start at 1, so 0 is never the current one.
  if (s && s->stamp == visit_stamp) s->stamp = 0;
}

// -- the cursor ---------------------------------------------------------------------------

ZoneSearch::ZoneSearch() = default;

void ZoneSearch::start(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first, int last, int mode,
                       int objKind, bool off_layer, ZoneIndex* index) {
  released_ = false;
  xlo_ = xlo, ylo_ = ylo, xhi_ = xhi, yhi_ = yhi;
  first_layer_ = first, last_layer_ = last, layer_ = first;
  obj_kind_ = objKind;
  off_layer_ = off_layer;
  index_ = index;
  size_threshold_ = 0;
  skip_cell_starts_ = true;
  cell_ = nullptr;
  row_ = nullptr;
  // Nothing to walk until a layer is positioned (the index may be unbuilt).
  first_cell_ = last_cell_ = cell_index_ = 0;
  if (mode < 0 || mode > 6) mode = 0;
  type_ = kTypeOfMode[mode];
  if (mode == 1) next_visit_stamp(1);
  if (mode != 1 && mode != 3) {
    few_count_ = 0;
    if (seen_used_) {
      seen_.clear();
      seen_used_ = false;
    }
  }
}

bool ZoneSearch::positionLayer() {
  cell_ = nullptr;
  if (!index_ || !index_->built_ || layer_ < 1 || layer_ > index_->layer_count_) return false;
  row_ = &index_->rows_[layer_];
  const int o = row_->orientation;
  const int32_t qs_lo = o == 1 ? xlo_ : ylo_, qs_hi = o == 1 ? xhi_ : yhi_;
  first_cell_ = static_cast<int>(std::clamp<int64_t>(
      cells_into_row(static_cast<int64_t>(std::max(qs_lo, row_->splitLo())) - row_->splitLo(), row_->size), 0, row_->last));
  last_cell_ = static_cast<int>(std::clamp<int64_t>(
      cells_into_row(static_cast<int64_t>(std::min(qs_hi, row_->splitHi())) - row_->splitLo(), row_->size), 0, row_->last));
  elo_ = o == 1 ? ylo_ : xlo_;
  ehi_ = o == 1 ? yhi_ : xhi_;
  for (int i = first_cell_ + 1; i < first_cell_ + kCellsAhead && i <= last_cell_; ++i)
    __builtin_prefetch(row_->cells[static_cast<size_t>(i)]);
  for (cell_index_ = first_cell_; cell_index_ <= last_cell_; ++cell_index_)
    if (enterCell()) return true;
  return false;
}

bool ZoneSearch::enterCell() {
  SearchableZoneTree* c = row_->cells[static_cast<size_t>(cell_index_)];
  if (!c->current() || c->count == 0) return false;
  int e = c->startEntry(elo_);
  // An entry that starts above the window holds nothing the box can meet.
  if (c->entries[e].coord > ehi_) return false;
  cell_ = c;
  entries_seen_ = c->entries;
  first_coord_ = entry_coord_ = c->entries[e].coord;
  walk_below_ = kWalkAll;
  later_cell_ = skip_cell_starts_ && cell_index_ != first_cell_;
  ahead_test_ = -1;
  ahead_from_ = e;
  // The record of a cell further along the row is wanted soon, and where
  // the walk will start in the next one.
  if (cell_index_ + kCellsAhead <= last_cell_)
    __builtin_prefetch(row_->cells[static_cast<size_t>(cell_index_ + kCellsAhead)]);
  if (cell_index_ < last_cell_) {
    const SearchableZoneTree* n = row_->cells[static_cast<size_t>(cell_index_ + 1)];
    if (n->count > 0 && elo_ >= n->low_coord)
      __builtin_prefetch(&n->entries[std::min<int64_t>(cells_into_row(static_cast<int64_t>(elo_) - n->low_coord, n->size),
                                                       n->count - 1)]);
  }
  // Every walk tests layers as next() does: choosing now lets the first
  // shape come out of the quick loop there.
  chooseAhead(off_layer_ ? 0 : 1, e, kWalkAll);
  return true;
}

void ZoneSearch::chooseAhead(int layer_test, int from, uint64_t below) {
  ahead_next_ = ahead_count_ = 0;
  ahead_from_ = -1;
  ahead_test_ = layer_test;
  ahead_changes_ = cell_->changes;
  ahead_index_changes_ = index_->changes_;
  const uint32_t need = layer_test ? zone_toad_flags::kOnLayer : 0u;
  const zone_entry* const entries = cell_->entries;
  const int count = cell_->count;
  const int32_t qxlo = xlo_, qylo = ylo_, qxhi = xhi_, qyhi = yhi_, qehi = ehi_;
  // Ask for the toads of the entries ahead first, so that their loads
  // overlap.
  for (int j = from; j < count && j < from + kEntriesAhead && entries[j].coord <= qehi; ++j)
    __builtin_prefetch(entries[j].toads);
  for (int j = from; j < count && entries[j].coord <= qehi; ++j) {
    // Enough to keep the walk busy: the shapes asked for stay near.
    if (ahead_count_ >= kChunk) {
      ahead_from_ = j;
      return;
    }
    if (j + kEntriesAhead < count) __builtin_prefetch(entries[j + kEntriesAhead].toads);
    if (entries[j].coord == first_coord_ || (j == from && below != kWalkAll) ||
        (!later_cell_ && entries[j].run[kRunOwnEarlier] != 0)) {
      chooseInEntry(j, j == from ? below : kWalkAll, need);
      continue;
    }
    // The common case past the first entry of a cell: only the own toads of
    // shapes that begin in this cell (in the first cell, when no shape from
    // an earlier cell has this entry as its own), from the top of their run.
    const zone_entry& e = entries[j];
    const int32_t n = e.run[kRunOwnHere];
    if (ahead_.size() < ahead_count_ + static_cast<size_t>(n))
      ahead_.resize(std::max(ahead_count_ + static_cast<size_t>(n), 2 * ahead_.size()));
    // Few toads each: the plain test costs less here than setting up the
    // one that compares four sides at once.
    ahead_pick* out = ahead_.data() + ahead_count_;
    const ZoneTreeToad* toads = e.toads;
    for (int32_t m = n; m > 0;) {
      const ZoneTreeToad& t = toads[--m];
      if ((t.flags & need) != need) continue;
      if (t.xlo > qxhi || qxlo > t.xhi || t.ylo > qyhi || qylo > t.yhi) continue;
      // The walk tests these shapes soon: ask for them now, so that their
      // loads overlap instead of queueing.
      __builtin_prefetch(t.shape);
      *out++ = ahead_pick(&t, e.coord);
    }
    ahead_count_ = static_cast<size_t>(out - ahead_.data());
  }
}

void ZoneSearch::chooseInEntry(int j, uint64_t below, uint32_t need) {
  const zone_entry& e = cell_->entries[j];
  // Past the first entry of a cell only the shapes whose own entry this is
  // are new; past the first cell only those that begin in this cell.
  const unsigned runs = (e.coord == first_coord_ ? kAllRuns : kOwnRuns) & (later_cell_ ? kHereRuns : kAllRuns);
  size_t room = 0;
  for (int k = 0; k < kRuns; ++k) room += (runs >> k) & 1u ? static_cast<size_t>(e.run[k]) : 0;
  if (room == 0) return;
  if (ahead_.size() < ahead_count_ + room) ahead_.resize(std::max(ahead_count_ + room, 2 * ahead_.size()));
  // Each chosen run's picks go one after another, each run's from the top
  // down: within a run push numbers rise, so those the walk has passed are
  // a tail of it.
  ahead_pick* const base = ahead_.data() + ahead_count_;
  ahead_pick* out = base;
  int picked_runs = 0;
  // Where each run's picks end, for the merge below.
  ahead_pick* run_ends[kRuns];
  const toad_filter filter(xlo_, ylo_, xhi_, yhi_, need);
  const ZoneTreeToad* run = e.toads;
  for (int k = 0; k < kRuns; run += e.run[k], ++k) {
    if (!((runs >> k) & 1u) || e.run[k] == 0) continue;
    const ZoneTreeToad* hi = run + e.run[k];
    if (below != kWalkAll)
      hi = std::partition_point(run, hi, [below](const ZoneTreeToad& t) { return t.seq < below; });
    ahead_pick* const begin = out;
    out = filter.choose(run, hi, e.coord, out);
    if (out != begin) run_ends[picked_runs++] = out;
  }
  ahead_count_ = static_cast<size_t>(out - ahead_.data());
  if (picked_runs < 2) return;
  // The list order is falling push numbers across the runs; no two toads
  // share one, so any ordering by them gives that order. Each run's picks
  // already fall: a few are put in place one by one, more are merged run
  // by run, in time linear in the picks.
  const auto later_pushed = [](const ahead_pick& a, const ahead_pick& b) { return a.first->seq > b.first->seq; };
  if (out - base > 16) {
    static thread_local std::vector<ahead_pick> merged;
    if (merged.size() < static_cast<size_t>(out - base)) merged.resize(static_cast<size_t>(out - base));
    for (int r = 1; r < picked_runs; ++r) {
      ahead_pick* const mid = run_ends[r - 1];
      ahead_pick* const end = run_ends[r];
      std::merge(base, mid, mid, end, merged.data(), later_pushed);
      std::copy(merged.data(), merged.data() + (end - base), base);
    }
    return;
  }
  for (ahead_pick* p = base + 1; p < out; ++p) {
    const ahead_pick v = *p;
    ahead_pick* q = p;
    for (; q > base && later_pushed(v, q[-1]); --q) *q = q[-1];
    *q = v;
  }
}

void ZoneSearch::chooseAgain(int layer_test) {
  SearchableZoneTree* c = cell_;
  // ahead_from_ may already name the entry (a cell just entered).
  int j = ahead_from_;
  if (j < 0 || j >= c->count || c->entries[j].coord != entry_coord_) j = c->lowerBound(entry_coord_);
  if (j < c->count && c->entries[j].coord == entry_coord_) {
    // The entry is still there: on below the toad walked last.
    chooseAhead(layer_test, j, walk_below_);
  } else if (entry_coord_ == first_coord_ && c->count > 0) {
    // The first entry went while the walk was in it, and with it toads of
    // shapes that begin below it: walk the cell again from where a walk
    // starts now (the shapes already handed out are passed over as met).
    j = c->startEntry(elo_);
    first_coord_ = entry_coord_ = c->entries[j].coord;
    walk_below_ = kWalkAll;
    chooseAhead(layer_test, j, kWalkAll);
  } else {
    // The entry went: on at the next one.
    chooseAhead(layer_test, j, kWalkAll);
  }
}

bool ZoneSearch::advance(bool layers) {
  while (cell_index_ < last_cell_) {
    ++cell_index_;
    if (enterCell()) return true;
  }
  cell_ = nullptr;
  if (!layers) return false;
  while (layer_ < last_layer_) {
    ++layer_;
    if (positionLayer()) return true;
  }
  layer_ = last_layer_ + 1;
  return false;
}

namespace {
bool forget_callback(uintptr_t key, void* context) {
  return static_cast<ZoneSearch*>(context)->canForget(reinterpret_cast<shape_typ*>(key));
}

// Zoning during a search may compact or grow the entry heap: the cursor
// keeps its position by index, and a moved array is only noted.
void note_moved(SearchableZoneTree* cell, const zone_entry*& seen) {
  if (cell && cell->entries != seen) {
    seen = cell->entries;
    if (zone_message_budget_event()) out_printf("##Search has adjusted for memory management!\n");
  }
}
}  // namespace

// The walk of the current cell: the toads still to walk that meet the
// query, in walk order, each handed to a test until one yields a shape.
struct zone_search_access {
  template <class Test>
  static shape_typ* walk(ZoneSearch* z, int layer_test, Test&& test) {
    if (z->ahead_test_ != layer_test || z->ahead_index_changes_ != z->index_->changes_) {
      // First use, or the index changed since the toads were chosen.
      SearchableZoneTree* c = z->cell_;
      note_moved(c, z->entries_seen_);
      // A new generation may have emptied the cell under the search.
      if (!c->current()) return nullptr;
      if (z->ahead_test_ != layer_test || z->ahead_changes_ != c->changes) {
        z->chooseAgain(layer_test);
      } else {
        z->ahead_index_changes_ = z->index_->changes_;
      }
    }
    for (;;) {
      const ZoneSearch::ahead_pick* ahead = z->ahead_.data();
      for (size_t i = z->ahead_next_, n = z->ahead_count_; i < n;) {
        const ZoneTreeToad& t = *ahead[i].first;
        z->entry_coord_ = ahead[i].second;
        z->walk_below_ = t.seq;
        ++i;
        if (shape_typ* s = test(t)) {
          z->ahead_next_ = i;
          return s;
        }
      }
      z->ahead_next_ = z->ahead_count_;
      if (z->ahead_from_ < 0) return nullptr;
      z->chooseAhead(layer_test, z->ahead_from_, ZoneSearch::kWalkAll);
    }
  }

  // Out of line, so that the fast path of zone_search_next stays small.
  [[gnu::noinline]] static shape_typ* nextByType(ZoneSearch* z) {
    switch (z->type_) {
      case 0: return next<0>(z);
      case 1: return next<1>(z);
      case 2: return next<2>(z);
      case 3: return next<3>(z);
      default: return next<4>(z);
    }
  }

  // The deduplication types of zone_search_next, each with its own loop.
  template <int Type>
  static shape_typ* next(ZoneSearch* z) {
    auto test = [z](const ZoneTreeToad& t) -> shape_typ* {
      shape_typ* s = t.shape;
      if constexpr (Type == 0) {
        if (s->stamp == visit_stamp) return nullptr;
        s->stamp = visit_stamp;
        if (z->obj_kind_ > 0 && s->objKind() != z->obj_kind_) return nullptr;
      } else if constexpr (Type == 1 || Type == 2) {
        if (Type == 1 && s->stamp == visit_stamp) return nullptr;
        if (z->markSeen(s)) return nullptr;
        if (z->obj_kind_ > 0 && s->objKind() != z->obj_kind_) return nullptr;
      } else if constexpr (Type == 3 || Type == 4) {
        bool single = s->zlo == s->zhi && !is_via_shape(s);
        if (single != (Type == 3)) return nullptr;
        if (s->xhi - s->xlo < z->size_threshold_ && s->yhi - s->ylo < z->size_threshold_) return nullptr;
        if (z->markSeen(s)) return nullptr;
      }
      if (s->isDeleted()) return nullptr;
      return s;
    };
    const int layer_test = z->off_layer_ ? 0 : 1;
    for (;;) {
      if (z->cell_)
        if (shape_typ* s = walk(z, layer_test, test)) return s;
      if (!z->advance(true)) return nullptr;
    }
  }
};

bool ZoneSearch::markSeen(shape_typ* s) {
  if (few_count_ >= 0) {
    for (int i = 0; i < few_count_; ++i)
      if (few_seen_[i] == s) return true;
    if (few_count_ < kFewSeen) {
      few_seen_[few_count_++] = s;
      return false;
    }
    // Full: the table holds every shape met from here on, these too.
    for (int i = 0; i < few_count_; ++i) seen_.insert(few_seen_[i]);
    few_count_ = -1;
    seen_used_ = true;
  }
  return seen_.insertRecycling(s, forget_callback, this);
}

bool ZoneSearch::canForget(shape_typ* s) {
  // A deleted shape is skipped wherever it is met again.
  if (s->isDeleted()) return true;
  if (s->polygonShape() && s->polygonStart()) return false;
  if (off_layer_) {
    // The shape may sit in the cells of any later layer (the index widens
    // the layers of shapes under layer pairs and inter-layer rules).
    if (layer_ < last_layer_) return false;
  } else {
    if (s->zhi < layer_) return true;
    if (layer_ < last_layer_ && layer_ < s->zhi) return false;
  }
  if (!row_ || !cell_) return false;
  const int o = row_->orientation;
  int64_t high_cell = floor_div(static_cast<int64_t>(split_high(s, o)) - row_->splitLo(), row_->size);
  if (high_cell < cell_index_) return true;
  if (high_cell == cell_index_ && entry_high(s, o) < entry_coord_) return true;
  return false;
}

shape_typ* ZoneSearch::next() {
  if (type_ == 2 && cell_ && ahead_test_ == (off_layer_ ? 0 : 1) && ahead_index_changes_ == index_->changes_) {
    // Toads chosen ahead and nothing changed since, for the searches with a
    // seen set: walked here, the cursor kept up to date before each shape
    // is added, as the set may ask where the walk is.
    const ahead_pick* ahead = ahead_.data();
    const int kind = obj_kind_;
    const size_t n = ahead_count_;
    for (size_t i = ahead_next_; i < n;) {
      const ahead_pick& pick = ahead[i++];
      shape_typ* s = pick.first->shape;
      entry_coord_ = pick.second;
      walk_below_ = pick.first->seq;
      if (markSeen(s)) continue;
      if (kind > 0 && s->objKind() != kind) continue;
      if (s->isDeleted()) continue;
      ahead_next_ = i;
      return s;
    }
    ahead_next_ = n;
  } else if (type_ == 0 && cell_ && ahead_test_ == (off_layer_ ? 0 : 1) && ahead_index_changes_ == index_->changes_) {
    // The common case: toads chosen ahead and nothing changed since; the
    // cursor stays in registers until a shape is handed out.
    const ahead_pick* ahead = ahead_.data();
    const int32_t stamp = visit_stamp;
    const int kind = obj_kind_;
    size_t i = ahead_next_;
    const size_t n = ahead_count_;
    while (i < n) {
      const ahead_pick& pick = ahead[i++];
      shape_typ* s = pick.first->shape;
      if (s->stamp == stamp) continue;
      s->stamp = stamp;
      if (kind > 0 && s->objKind() != kind) continue;
      if (s->isDeleted()) continue;
      ahead_next_ = i;
      entry_coord_ = pick.second;
      walk_below_ = pick.first->seq;
      return s;
    }
    if (n > 0) {
      ahead_next_ = n;
      entry_coord_ = ahead[n - 1].second;
      walk_below_ = ahead[n - 1].first->seq;
    }
  }
  return zone_search_access::nextByType(this);
}

shape_typ* ZoneSearch::nextInBox() {
  auto test = [](const ZoneTreeToad& t) -> shape_typ* {
    shape_typ* s = t.shape;
    if (s->stamp == visit_stamp) return nullptr;
    s->stamp = visit_stamp;
    if (s->isDeleted()) return nullptr;
    return s;
  };
  for (;;) {
    if (cell_)
      if (shape_typ* s = zone_search_access::walk(this, 0, test)) return s;
    if (!advance(false)) return nullptr;
  }
}

shape_typ* ZoneSearch::acceptShape(net_typ* net) {
  auto test = [this, net](const ZoneTreeToad& t) -> shape_typ* {
    shape_typ* s = t.shape;
    if (s->isDeleted() || !s->p_object) return nullptr;
    const net_typ* owner_net;
    if (s->objKind() == OBJ_WIRE) owner_net = s->wire()->net();
    else if (s->objKind() == OBJ_TERM) owner_net = s->term()->net();
    else return nullptr;
    if (owner_net != net) return nullptr;
    if (markSeen(s)) return nullptr;
    s->stamp = visit_stamp;
    return s;
  };
  for (;;) {
    if (cell_)
      if (shape_typ* s = zone_search_access::walk(this, 1, test)) return s;
    if (!advance(true)) return nullptr;
  }
}

void ZoneSearch::release() {
  if (released_) return;
  released_ = true;
  free_next_ = free_searches;
  free_searches = this;
}

// -- starting searches ----------------------------------------------------------------------

ZoneSearch* zone_search_begin(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first_layer, int last_layer,
                              int mode, int objKind, bool off_layer, ZoneIndex* index) {
  refresh_rules();
  ZoneSearch* z = free_searches;
  if (z) free_searches = z->free_next_;
  else z = new ZoneSearch;
  z->start(xlo, ylo, xhi, yhi, first_layer, last_layer, mode, objKind, off_layer, index);
  while (z->layer_ <= z->last_layer_ && !z->positionLayer()) ++z->layer_;
  return z;
}

namespace {
void exclude(ZoneSearch* z, shape_typ* s, int mode) {
  if (mode == 1 || mode == 3) s->stamp = visit_stamp;
  else if (mode == 0 || mode == 2 || mode == 4 || mode < 0) z->markSeen(s);
}

int layers_of(const shape_typ* s, const ZoneIndex* index, int& first) {
  if (s->zlo == 0) {
    first = 1;
    return index->layerCount();
  }
  first = s->zlo;
  return s->zhi;
}
}  // namespace

ZoneSearch* zone_search_around_record(shape_typ* s, int32_t h, int mode, int objKind, bool off_layer,
                                      ZoneIndex* index) {
  int first;
  int last = layers_of(s, index, first);
  ZoneSearch* z = zone_search_begin(zone_clamp32(static_cast<int64_t>(s->xlo) - h), zone_clamp32(static_cast<int64_t>(s->ylo) - h),
                                    zone_clamp32(static_cast<int64_t>(s->xhi) + h), zone_clamp32(static_cast<int64_t>(s->yhi) + h),
                                    first, last, mode, objKind, off_layer, index);
  exclude(z, s, mode);
  return z;
}

ZoneSearch* zone_search_around_shape(shape_typ* s, int32_t h, int mode, int objKind) {
  return zone_search_around_record(s, h, mode, objKind, false, zone_index_for_kind(objKind));
}

ZoneSearch* zone_search_around_box(shape_typ* s, int32_t h, int layer, int mode, int objKind) {
  ZoneSearch* z = zone_search_begin(zone_clamp32(static_cast<int64_t>(s->xlo) - h), zone_clamp32(static_cast<int64_t>(s->ylo) - h),
                                    zone_clamp32(static_cast<int64_t>(s->xhi) + h), zone_clamp32(static_cast<int64_t>(s->yhi) + h),
                                    layer, layer, mode, objKind, true, zone_index_for_kind(objKind));
  exclude(z, s, mode);
  return z;
}

ZoneSearch* zone_search_around_box_record(shape_typ* record, int32_t h, int layer, int mode, int objKind) {
  ZoneSearch* z = zone_search_begin(
      zone_clamp32(static_cast<int64_t>(record->xlo) - h), zone_clamp32(static_cast<int64_t>(record->ylo) - h),
      zone_clamp32(static_cast<int64_t>(record->xhi) + h), zone_clamp32(static_cast<int64_t>(record->yhi) + h), layer, layer,
      mode, objKind, false, zone_index_for_kind(objKind));
  exclude(z, record, mode);
  return z;
}

ZoneSearch* zone_search_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, int mode, int objKind) {
  return zone_search_begin(xlo, ylo, xhi, yhi, layer, layer, mode, objKind, true, zone_index_for_kind(objKind));
}

ZoneSearch* zone_search_place(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t h, bool from_top,
                              bool to_top, int mode, int objKind) {
  int first = from_top ? design_layer_count : 1;
  int last = to_top ? design_layer_count : 1;
  return zone_search_begin(zone_clamp32(static_cast<int64_t>(xlo) - h), zone_clamp32(static_cast<int64_t>(ylo) - h),
                           zone_clamp32(static_cast<int64_t>(xhi) + h), zone_clamp32(static_cast<int64_t>(yhi) + h), first,
                           last, mode, objKind, false, place_zone_index());
}

ZoneSearch* zone_search_row(int layer, int mode, int objKind, bool off_layer, ZoneIndex* index) {
  box_typ b;
  if (!index->rowBox(layer, b)) b.set(0, 0, -1, -1);
  return zone_search_begin(b.xlo, b.ylo, b.xhi, b.yhi, layer, layer, mode, objKind, off_layer, index);
}

ZoneSearch* zone_search_by_layer_class(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer,
                                       int32_t size_threshold, int layer_class) {
  ZoneSearch* z = zone_search_begin(xlo, ylo, xhi, yhi, layer, layer, 4 + layer_class, 0, false, route_zone_index());
  z->setSizeThreshold(size_threshold);
  return z;
}

void zone_search_all_indexes(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first_layer, int last_layer) {
  first_layer = std::max(first_layer, 1);
  last_layer = std::min(last_layer, design_layer_count);
  box_typ b(xlo, ylo, xhi, yhi);
  for (ZoneIndex* z : {route_zone_index(), probe_zone_index(), place_zone_index(), region_zone_index()})
    z->forEachInBox(b, first_layer, last_layer);
}

// -- the diamond search ------------------------------------------------------------------------

bool DiamondSearch::positionDiamondLayer() {
  cell_ = nullptr;
  if (!index_ || !index_->built_ || layer_ < 1 || layer_ > index_->layer_count_) return false;
  row_ = &index_->rows_[layer_];
  const int o = row_->orientation;
  const int64_t size = row_->size;
  const int32_t qs_lo = o == 1 ? xlo_ : ylo_, qs_hi = o == 1 ? xhi_ : yhi_;
  first_cell_ = static_cast<int>(std::clamp<int64_t>(
      floor_div(static_cast<int64_t>(std::max(qs_lo, row_->splitLo())) - row_->splitLo(), size), 0, row_->last));
  last_cell_ = static_cast<int>(std::clamp<int64_t>(
      floor_div(static_cast<int64_t>(std::min(qs_hi, row_->splitHi())) - row_->splitLo(), size), 0, row_->last));
  // The vertices where the diamond reaches lowest and highest on the entry
  // axis, and the cells that hold them.
  int64_t low_vertex, high_vertex;
  if (o == 1) {
    low_vertex = floor_div(static_cast<int64_t>(blo_) - alo_, 2);
    high_vertex = floor_div(static_cast<int64_t>(bhi_) - ahi_, 2);
  } else {
    low_vertex = floor_div(static_cast<int64_t>(ahi_) + blo_, 2);
    high_vertex = floor_div(static_cast<int64_t>(bhi_) + alo_, 2);
  }
  low_vertex_cell_ = static_cast<int>(std::clamp<int64_t>(floor_div(low_vertex - row_->splitLo(), size), -1, row_->last + 1));
  high_vertex_cell_ = static_cast<int>(std::clamp<int64_t>(floor_div(high_vertex - row_->splitLo(), size), -1, row_->last + 1));
  const int64_t step = zone_size > 0 ? zone_size : 1;
  elo_ = zone_clamp32((o == 1 ? ylo_ : xlo_) + static_cast<int64_t>(low_vertex_cell_ - first_cell_ - 1) * step);
  ehi_ = zone_clamp32((o == 1 ? yhi_ : xhi_) - static_cast<int64_t>(high_vertex_cell_ - first_cell_ - 1) * step);
  cell_index_ = first_cell_;
  for (;;) {
    if (enterCell()) return true;
    if (cell_index_ >= last_cell_) return false;
    shiftWindow(cell_index_);
    ++cell_index_;
  }
}

// The window follows the diamond's 45-degree edges from cell i to i + 1.
void DiamondSearch::shiftWindow(int i) {
  const int64_t step = zone_size > 0 ? zone_size : 1;
  if (i < low_vertex_cell_) elo_ = zone_clamp32(elo_ - step);
  else if (i > low_vertex_cell_) elo_ = zone_clamp32(elo_ + step);
  if (i < high_vertex_cell_) ehi_ = zone_clamp32(ehi_ + step);
  else if (i > high_vertex_cell_) ehi_ = zone_clamp32(ehi_ - step);
}

shape_typ* DiamondSearch::next() {
  auto test = [this](const ZoneTreeToad& t) -> shape_typ* {
    if (static_cast<int64_t>(t.yhi) - t.xlo < alo_ || static_cast<int64_t>(t.ylo) - t.xhi > ahi_ ||
        static_cast<int64_t>(t.xhi) + t.yhi < blo_ || static_cast<int64_t>(t.xlo) + t.ylo > bhi_)
      return nullptr;
    shape_typ* s = t.shape;
    if (type_ == 0) {
      if (s->stamp == visit_stamp) return nullptr;
      s->stamp = visit_stamp;
    } else {
      if (type_ == 1 && s->stamp == visit_stamp) return nullptr;
      if (markSeen(s)) return nullptr;
    }
    if (obj_kind_ > 0 && s->objKind() != obj_kind_) return nullptr;
    if (s->isDeleted()) return nullptr;
    return s;
  };
  for (;;) {
    if (cell_)
      if (shape_typ* s = zone_search_access::walk(this, off_layer_ ? 0 : 1, test)) return s;
    bool moved = false;
    while (!moved && cell_index_ < last_cell_) {
      shiftWindow(cell_index_);
      ++cell_index_;
      moved = enterCell();
    }
    if (moved) continue;
    cell_ = nullptr;
    while (!moved && layer_ < last_layer_) {
      ++layer_;
      moved = positionDiamondLayer();
    }
    if (!moved) {
      layer_ = last_layer_ + 1;
      return nullptr;
    }
  }
}

void DiamondSearch::release() {
  if (released_) return;
  released_ = true;
  diamond_free_next_ = free_diamonds;
  free_diamonds = this;
}

DiamondSearch* diamond_search_begin(int32_t alo, int32_t blo, int32_t ahi, int32_t bhi, int first_layer,
                                    int last_layer, int mode, int objKind, bool off_layer, ZoneIndex* index) {
  refresh_rules();
  if (!index) index = zone_index_for_kind(objKind);
  DiamondSearch* d = free_diamonds;
  if (d) free_diamonds = d->diamond_free_next_;
  else d = new DiamondSearch;
  int32_t xlo = zone_clamp32(floor_div(static_cast<int64_t>(blo) - ahi, 2));
  int32_t ylo = zone_clamp32(floor_div(static_cast<int64_t>(alo) + blo, 2));
  int32_t xhi = zone_clamp32(ceil_div2(static_cast<int64_t>(bhi) - alo));
  int32_t yhi = zone_clamp32(ceil_div2(static_cast<int64_t>(ahi) + bhi));
  d->start(xlo, ylo, xhi, yhi, first_layer, last_layer, mode, objKind, off_layer, index);
  d->alo_ = alo, d->ahi_ = ahi, d->blo_ = blo, d->bhi_ = bhi;
  // The window moves from cell to cell: a shape may first meet it in a later
  // cell than the one it begins in.
  d->skip_cell_starts_ = false;
  while (d->layer_ <= d->last_layer_ && !d->positionDiamondLayer()) ++d->layer_;
  return d;
}

DiamondSearch* diamond_search_around_point(int32_t x, int32_t y, int32_t c, int32_t d, int first_layer,
                                           int last_layer, int mode, int objKind, bool off_layer,
                                           ZoneIndex* index) {
  int64_t a = static_cast<int64_t>(y) - x, b = static_cast<int64_t>(x) + y;
  return diamond_search_begin(zone_clamp32(a - c), zone_clamp32(b - d), zone_clamp32(a + c), zone_clamp32(b + d), first_layer, last_layer,
                              mode, objKind, off_layer, index);
}

// -- picking -----------------------------------------------------------------------------------

void find_object_at_point(int objKind, int32_t x, int32_t y, int layer, void** owner, const term_typ* excluded,
                          int pin_kind, const shape_typ* probe, const net_typ* net, int subnet) {
  *owner = nullptr;
  ZoneSearch* z = zone_search_begin(x, y, x, y, layer, layer, 0, objKind, false, zone_index_for_kind(objKind));
  while (shape_typ* s = z->next()) {
    void* candidate = s->p_object;
    if (!candidate) continue;
    if (s->objKind() == OBJ_TERM) {
      const term_typ* t = s->term();
      if (t == excluded) continue;
      if (t->kind_word & term_kind::kPickHidden) continue;
      if (!t->net() && t->node() != VIA && t->node() != XYZ) continue;
      if (net && t->net() != net) continue;
      if (subnet >= 0 && t->subnet != subnet) continue;
      if (pin_kind != 0 && (x != t->x || y != t->y) && term_off_point_skipped(t)) continue;
      if (pin_kind == 2 && t->node() != XYZ) continue;
      if (pin_kind == 3 && t->node() != VIA) continue;
      if (pin_kind == 4 && t->node() != VIA && t->node() != XYZ) continue;
      if (*owner && t->node() == VIA) continue;
    } else if (s->objKind() == OBJ_WIRE) {
      const wire_typ* w = s->wire();
      if (net && w->net() && w->net() != net) continue;
    }
    if (s->shapeKind() == CIRCLE) {
      int64_t r = s->diameter / 2, dx = static_cast<int64_t>(x) - s->xpt, dy = static_cast<int64_t>(y) - s->ypt;
      if (r * r < dx * dx + dy * dy) continue;
    }
    if (probe && !shapes_within_clearance(s, probe, 0)) continue;
    *owner = candidate;
  }
  z->release();
}

// -- the redundancy test of new shapes -------------------------------------------------------------

bool zone_find_redundant(shape_typ* chain) {
  if (!chain) return false;
  const int kind = chain->objKind();
  ZoneIndex* index = zone_index_for_kind(kind);
  const int first = std::max<int>(chain->zlo, 1);
  const int last = std::min<int>(chain->zhi, design_layer_count);
  shape_typ* reversed = nullptr;
  bool reversed_made = false;
  bool result = false;
  ZoneSearch* z = zone_search_begin(chain->xlo, chain->ylo, chain->xhi, chain->yhi, first, last, 0, 0, true, index);
  while (!result) {
    shape_typ* s = z->next();
    if (!s) break;
    if (s->objKind() != kind || !s->meets(*chain) || !s->p_object) continue;
    if (kind == OBJ_WIRE) {
      const wire_typ* w = s->wire();
      if (!(w->kind & wire_flags::kFixedShapes)) continue;
      if (check_redundant_wire(chain, w->shape)) {
        if (zone_message_budget_event()) out_printf("## From Zones. New is subset of original.\n");
        result = true;
        break;
      }
      if (!reversed_made) {
        reversed_made = true;
        for (const shape_typ* c = chain; c; c = c->next) {
          shape_typ* copy = new_shape(c);
          copy->next = reversed;
          reversed = copy;
        }
        // The copies were pushed in reverse order; turn each segment round.
        for (shape_typ* c = reversed; c; c = c->next) reverse_shape_in_place(c);
      }
      if (check_redundant_wire(reversed, w->shape)) {
        if (zone_message_budget_event()) out_printf("## From Zones. Inverted. New is subset of original.\n");
        result = true;
      }
    } else if (kind == OBJ_TERM) {
      if (check_redundant_shape(chain, s->term()->shape)) {
        if (zone_message_budget_event()) out_printf("## From Zones.\n");
        result = true;
      }
    }
  }
  z->release();
  if (reversed) delete_shape_chain(reversed, false);
  return result;
}
