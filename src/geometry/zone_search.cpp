// Zone searches: a cursor that walks the cells of a query box layer by
// layer and hands out each shape found once.
#include <algorithm>

#include "checks/checks.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape_chains.h"
#include "geometry/shape_queries.h"
#include "geometry/zone_internal.h"
#include "rules/rules.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

// A query is a box or a diamond over a range of layers, answered by a cursor from a free list. A
// begin function resets the cursor and positions it on the first layer with something to walk.
// After that next() tests the toads of the current entry and moves on to the next entry, cell and
// layer until a shape passes or the range ends. Shapes already handed out are recognised by the
// global visit_stamp written into them or by the cursor's own seen_ set, as the mode decides.
// release() puts the cursor back on its list, so its pointer must not be used afterwards.
int32_t visit_stamp = 1;
uint8_t visit_stamp_epoch = 0;

namespace {

ZoneSearch* free_searches = nullptr;
// Diamonds have their own list, linked through diamond_free_next_, because a plain ZoneSearch
// taken from free_searches lacks the diamond's fields.
DiamondSearch* free_diamonds = nullptr;

// How far ahead of the walk the toads of entries and the records of cells
// are asked for.
constexpr int kEntriesAhead = 6;
constexpr int kCellsAhead = 2;

// Deduplication type by mode 0 to 6.
constexpr int kTypeOfMode[7] = {2, 0, 1, 0, 2, 3, 4};

// Saturates instead of wrapping: a box grown past the 32-bit range ends at the limit and does not
// reappear on the other side.
int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Rounds towards plus infinity by negating around the floor: 5 gives 3 and -5 gives -2.
int64_t ceil_div2(int64_t v) { return -floor_div(-v, 2); }

bool is_via_shape(const shape_typ* s) {
  // The p_object test must stand before term(), since the node kind is read through the owner.
  return s->objKind() == OBJ_TERM && s->p_object && s->term()->node_kind == VIA;
}

void refresh_rules() {
  if (rules_stale_flag && !rule_caching_flag) cache_rule_info();
}

}  // namespace

void next_visit_stamp(int32_t n) {
  // Compared as a difference so that the test itself cannot overflow. With n = 1 and the stamp at
  // INT32_MAX the reset runs instead of the addition. n must not be negative.
  if (visit_stamp > INT32_MAX - n) {
    clear_zone_flag_values();
    return;
  }
  visit_stamp += n;
}

// -- the cursor ---------------------------------------------------------------------------

ZoneSearch::ZoneSearch() = default;

// Resets a new or recycled cursor without touching the index. The caller must position a layer
// afterwards; until then the null cell_ keeps next() from walking anything.
void ZoneSearch::start(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first, int last, int mode,
                       int objKind, bool off_layer, ZoneIndex* index) {
  released_ = false;
  xlo_ = xlo, ylo_ = ylo, xhi_ = xhi, yhi_ = yhi;
  first_layer_ = first, last_layer_ = last, layer_ = first;
  obj_kind_ = objKind;
  off_layer_ = off_layer;
  index_ = index;
  size_threshold_ = 0;
  // Right for a box, whose window is the same in every cell. A diamond search clears it after
  // start() and before it positions a layer.
  skip_cell_starts_ = true;
  cell_ = nullptr;
  row_ = nullptr;
  // Nothing to walk until a layer is positioned (the index may be unbuilt).
  first_cell_ = last_cell_ = cell_index_ = 0;
  // A mode outside the table falls back to mode 0, which keeps its own set of seen shapes.
  if (mode < 0 || mode > 6) mode = 0;
  type_ = kTypeOfMode[mode];
  // Mode 3 shares type 0 but keeps the current stamp, so it also skips the shapes an earlier
  // search has stamped. Mode 1 draws a new one and begins with every shape unmarked.
  if (mode == 1) next_visit_stamp(1);
  // Modes 1 and 3 deduplicate in next() by stamp alone; for the others, what the previous use of
  // this cursor left in the set must go.
  if (mode != 1 && mode != 3) seen_.clear();
}

// Finds the cells the box covers on this layer and enters the first that has something in the
// window. False, with cell_ null, when the index is unbuilt, the layer is out of range or no
// covered cell qualifies.
bool ZoneSearch::positionLayer() {
  cell_ = nullptr;
  if (!index_ || !index_->built_ || layer_ < 1 || layer_ > index_->layer_count_) return false;
  row_ = &index_->rows_[layer_];
  const int o = row_->orientation;
  const int64_t size = row_->size;
  const int32_t qs_lo = o == 1 ? xlo_ : ylo_, qs_hi = o == 1 ? xhi_ : yhi_;
  // The difference is taken in 64 bits and the result clamped to the row. With splitLo 100 and
  // size 50, a low edge at 230 gives cell 2, one at 20 gives cell 0, and one beyond the row gives
  // the last cell.
  first_cell_ = static_cast<int>(std::clamp<int64_t>(
      floor_div(static_cast<int64_t>(std::max(qs_lo, row_->splitLo())) - row_->splitLo(), size), 0, row_->last));
  last_cell_ = static_cast<int>(std::clamp<int64_t>(
      floor_div(static_cast<int64_t>(std::min(qs_hi, row_->splitHi())) - row_->splitLo(), size), 0, row_->last));
  elo_ = o == 1 ? ylo_ : xlo_;
  ehi_ = o == 1 ? yhi_ : xhi_;
  for (int i = first_cell_ + 1; i < first_cell_ + kCellsAhead && i <= last_cell_; ++i)
    __builtin_prefetch(row_->cells[static_cast<size_t>(i)]);
  // The member itself is the loop variable: on success it stays at the entered cell, where
  // advance() continues, and on failure it stands past last_cell_, so advance() finds no cell
  // left.
  for (cell_index_ = first_cell_; cell_index_ <= last_cell_; ++cell_index_)
    if (enterCell()) return true;
  return false;
}

// Leaves the cursor unchanged when it fails. A cell of an older generation counts as empty,
// whatever its entries still hold.
bool ZoneSearch::enterCell() {
  SearchableZoneTree* c = row_->cells[static_cast<size_t>(cell_index_)];
  if (!c->current() || c->count == 0) return false;
  // The walk begins at the last entry at or below the window's low edge, because a shape listed
  // there may reach up into the window.
  int e = c->startEntry(elo_);
  // An entry that starts above the window holds nothing the box can meet.
  if (c->entries[e].coord > ehi_) return false;
  cell_ = c;
  // Remembered so that a later move of the entry array can be noticed.
  entries_seen_ = c->entries;
  // The toads of the first entries of the window are wanted soon; the walk
  // keeps asking a few entries ahead of itself (enterEntry).
  for (int j = e; j < e + kEntriesAhead && j < c->count && c->entries[j].coord <= ehi_; ++j)
    __builtin_prefetch(c->entries[j].toads);
  // And the record of a cell further along the row.
  if (cell_index_ + kCellsAhead <= last_cell_) __builtin_prefetch(row_->cells[static_cast<size_t>(cell_index_ + kCellsAhead)]);
  enterEntry(e, true);
  return true;
}

void ZoneSearch::enterEntry(int e, bool first) {
  entry_ = e;
  // Past the first entry of a cell only the shapes whose own entry this is
  // are new; past the first cell only those that also begin in this cell.
  const bool later_cell = skip_cell_starts_ && cell_index_ != first_cell_;
  // The first entry of the first cell walks all three runs, and later entries of that cell drop
  // the passing run. In a later cell the own run is dropped too, and the passing run of its first
  // entry is filtered by kStartsCell. This keeps most repeats from reaching the tests at all.
  runs_ = (1u << kRunFresh) | (later_cell ? 0u : 1u << kRunOwn) | (first ? 1u << kRunPassing : 0u);
  passing_starts_only_ = later_cell;
  // 2^32 lies above every 32-bit push number and means that nothing of this entry has been walked
  // yet.
  walk_below_ = uint64_t{1} << 32;
  // Equal to neither layer test, 0 or 1, so the next walk has to build its list of toads.
  ahead_test_ = -1;
  const int ahead = e + kEntriesAhead;
  if (!first && ahead < cell_->count && cell_->entries[ahead].coord <= ehi_)
    __builtin_prefetch(cell_->entries[ahead].toads);
}

// Lists the toads of the current entry that are still to walk and meet the box, as positions in
// the entry's toad array. It can run again in the middle of an entry, when the cell has changed or
// the layer test differs, and then takes up below walk_below_.
void ZoneSearch::chooseAhead(int layer_test) {
  ahead_.clear();
  ahead_next_ = 0;
  ahead_test_ = layer_test;
  ahead_changes_ = cell_->changes;
  const zone_entry& e = cell_->entries[entry_];
  const int32_t qxlo = xlo_, qylo = ylo_, qxhi = xhi_, qyhi = yhi_;
  // With layer_test 0 no flag is demanded, so toads without kOnLayer pass as well.
  const uint32_t need = layer_test ? zone_toad_flags::kOnLayer : 0u;
  int runs_met = 0;
  for (int k = 0; k < 3; ++k) {
    if (!((runs_ >> k) & 1u)) continue;
    const ZoneTreeToad* run = e.runBase(k);
    int32_t m = e.run[k];
    // Within a run push numbers rise: skip those the walk has passed.
    if (walk_below_ <= UINT32_MAX)
      m = static_cast<int32_t>(std::partition_point(run, run + m, [this](const ZoneTreeToad& t) {
                                 return t.seq < walk_below_;
                               }) - run);
    const uint32_t need_k =
        need | (k == kRunPassing && passing_starts_only_ ? zone_toad_flags::kStartsCell : 0u);
    const size_t before = ahead_.size();
    const int32_t start = e.runStart(k);
    // Going from the back gives falling push numbers within the run.
    while (m > 0) {
      const ZoneTreeToad& t = run[--m];
      if ((t.flags & need_k) != need_k) continue;
      // The bounds are inclusive: a toad that just touches the box counts as meeting it.
      if (t.xlo > qxhi || qxlo > t.xhi || t.ylo > qyhi || qylo > t.yhi) continue;
      // The walk tests these shapes next: ask for them all now, so that
      // their loads overlap instead of queueing.
      __builtin_prefetch(t.shape);
      ahead_.push_back(start + m);
    }
    if (ahead_.size() > before) ++runs_met;
  }
  // Positions from a single run are already in falling order, so the sort is needed only when
  // several runs contributed.
  if (runs_met > 1) {
    // The list order: falling push numbers across the runs.
    const ZoneTreeToad* toads = e.toads;
    std::sort(ahead_.begin(), ahead_.end(), [toads](int32_t a, int32_t b) { return toads[a].seq > toads[b].seq; });
  }
}

// Moves to the next entry within the window, else to the next cell that can be entered, else to
// the next layer. With layers false it stops at the end of the current layer.
bool ZoneSearch::advance(bool layers) {
  // A cell that has lost its generation has no entries to continue with; the walk goes straight to
  // the following cells.
  if (cell_ && cell_->current()) {
    int j = entry_ + 1;
    if (j < cell_->count && cell_->entries[j].coord <= ehi_) {
      enterEntry(j, false);
      return true;
    }
  }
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
  // With no cell and the layer past the range, further calls of next() return null again.
  layer_ = last_layer_ + 1;
  return false;
}

bool ZoneSearch::boxMeets(const shape_typ* s) const {
  return s->xlo <= xhi_ && xlo_ <= s->xhi && s->ylo <= yhi_ && ylo_ <= s->yhi;
}

// The walk of the current entry: the toads still to walk that meet the
// query, in list order, each handed to a test until one yields a shape.
struct zone_search_access {
  // Returns the next toad's shape that the test accepts, or null when the entry is exhausted and
  // the caller has to advance. A test may mark shapes, so each toad should be offered to it once.
  template <class Test>
  static shape_typ* walk(ZoneSearch* z, int layer_test, Test&& test) {
    SearchableZoneTree* c = z->cell_;
    // A new generation may have emptied the cell under the search.
    if (!c->current() || z->entry_ >= c->count) return nullptr;
    // Rebuilt on the first call in an entry, when another layer test is asked for, or when the
    // cell's change counter shows that the stored positions may be out of date.
    if (z->ahead_test_ != layer_test || z->ahead_changes_ != c->changes) z->chooseAhead(layer_test);
    // Fetched anew on each call, as the array may have moved since the last one.
    const ZoneTreeToad* toads = c->entries[z->entry_].toads;
    const int32_t* ahead = z->ahead_.data();
    const size_t n = z->ahead_.size();
    for (size_t i = z->ahead_next_; i < n;) {
      const ZoneTreeToad& t = toads[ahead[i++]];
      // Set before the test, so that a rejected toad also counts as passed if the list is rebuilt.
      z->walk_below_ = t.seq;
      if (shape_typ* s = test(t)) {
        z->ahead_next_ = i;
        return s;
      }
    }
    z->ahead_next_ = n;
    return nullptr;
  }
};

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


// True when this search has met the shape before; otherwise the shape is now recorded. The
// callback tells the set which recorded shapes the walk cannot meet again, so that their places
// may be reused.
bool ZoneSearch::markSeen(shape_typ* s) { return seen_.insertRecycling(s, forget_callback, this); }

// True only when forgetting the shape cannot make the search return it twice. It relies on the
// cursor moving upwards through layers, cells and entries; in doubt the shape is kept.
bool ZoneSearch::canForget(shape_typ* s) {
  // A deleted shape is skipped wherever it is met again.
  if (s->isDeleted()) return true;
  if (s->polygonShape() && s->polygonStart()) return false;
  if (off_layer_) {
    // The shape may sit in the cells of any later layer (the index widens
    // the layers of shapes under layer pairs and inter-layer rules).
    if (layer_ < last_layer_) return false;
  } else {
    // The cursor is above the shape's top layer. On the next line, a shape that reaches into a
    // layer still to come must be kept.
    if (s->zhi < layer_) return true;
    if (layer_ < last_layer_ && layer_ < s->zhi) return false;
  }
  if (!row_ || !cell_) return false;
  const int o = row_->orientation;
  // The last cell the shape reaches. With splitLo 0, size 100 and a high edge at 250 this is cell
  // 2: the shape can go once the cursor is in cell 3, or in cell 2 at an entry above the shape's
  // high edge on the entry axis.
  int64_t high_cell = floor_div(static_cast<int64_t>(split_high(s, o)) - row_->splitLo(), row_->size);
  if (high_cell < cell_index_) return true;
  if (high_cell == cell_index_ && entry_ < cell_->count && entry_high(s, o) < cell_->entries[entry_].coord) return true;
  return false;
}

shape_typ* ZoneSearch::next() {
  auto test = [this](const ZoneTreeToad& t) -> shape_typ* {
    shape_typ* s = t.shape;
    switch (type_) {
      case 0:
        if (s->stamp == visit_stamp) return nullptr;
        // Stamped before the kind filter, so a shape of the wrong kind is also rejected at once
        // when met in another cell.
        s->stamp = visit_stamp;
        if (obj_kind_ > 0 && s->objKind() != obj_kind_) return nullptr;
        break;
      case 1:
        // Type 1 skips shapes stamped elsewhere but writes no stamp itself; its own finds go into
        // the set through the case below.
        if (s->stamp == visit_stamp) return nullptr;
        [[fallthrough]];
      case 2:
        if (markSeen(s)) return nullptr;
        if (obj_kind_ > 0 && s->objKind() != obj_kind_) return nullptr;
        break;
      case 3:
      case 4: {
        // Type 3 yields shapes on a single layer that are not vias, and type 4 yields all the
        // rest. Neither looks at obj_kind_.
        bool single = s->zlo == s->zhi && !is_via_shape(s);
        if (single != (type_ == 3)) return nullptr;
        // Dropped only when both sides are below the threshold: at 10, a 9 by 9 shape goes and a 4
        // by 50 shape stays.
        if (s->xhi - s->xlo < size_threshold_ && s->yhi - s->ylo < size_threshold_) return nullptr;
        if (markSeen(s)) return nullptr;
        break;
      }
      default:
        break;
    }
    if (s->isDeleted()) return nullptr;
    return s;
  };
  for (;;) {
    if (cell_) {
      note_moved(cell_, entries_seen_);
      // An off-layer search passes 0 and so also accepts toads that lack the kOnLayer flag.
      if (shape_typ* s = zone_search_access::walk(this, off_layer_ ? 0 : 1, test)) return s;
    }
    if (!advance(true)) return nullptr;
  }
}

// Works by stamp alone, whatever the mode, and ignores the kind and the layer flag. Shapes already
// carrying the current visit_stamp are skipped, so the caller decides by its choice of stamp what
// counts as new.
shape_typ* ZoneSearch::nextInBox() {
  auto test = [](const ZoneTreeToad& t) -> shape_typ* {
    shape_typ* s = t.shape;
    if (s->stamp == visit_stamp) return nullptr;
    s->stamp = visit_stamp;
    if (s->isDeleted()) return nullptr;
    return s;
  };
  for (;;) {
    if (cell_) {
      note_moved(cell_, entries_seen_);
      if (shape_typ* s = zone_search_access::walk(this, 0, test)) return s;
    }
    // Ends with the current layer; going to another one is left to the caller.
    if (!advance(false)) return nullptr;
  }
}

// Hands out only wire and terminal shapes whose owner is on the given net; a null net selects
// those without one. Repeats are caught by the seen set, not by the stamp.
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
    // Marks the accepted shape for others: a search in mode 2 or 3 under the same stamp will skip
    // it.
    s->stamp = visit_stamp;
    return s;
  };
  for (;;) {
    if (cell_) {
      note_moved(cell_, entries_seen_);
      if (shape_typ* s = zone_search_access::walk(this, 1, test)) return s;
    }
    if (!advance(true)) return nullptr;
  }
}

void ZoneSearch::release() {
  // Without this guard a second release would link the cursor to the list twice, and two searches
  // could be given the same object.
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
  // The loop below then skips layers with nothing to walk. If none is left the cursor is still
  // returned, and its next() gives null, so callers need no null check but must release it.
  z->start(xlo, ylo, xhi, yhi, first_layer, last_layer, mode, objKind, off_layer, index);
  while (z->layer_ <= z->last_layer_ && !z->positionLayer()) ++z->layer_;
  return z;
}

namespace {
// Keeps the shape a search is centred on out of its results by marking it where the mode looks. It
// has to run after the search has begun, because starting draws the new stamp in mode 1 and clears
// the set in the others. Modes 5 and 6 leave the shape in.
void exclude(ZoneSearch* z, shape_typ* s, int mode) {
  if (mode == 1 || mode == 3) s->stamp = visit_stamp;
  else if (mode == 0 || mode == 2 || mode == 4 || mode < 0) z->markSeen(s);
}

int layers_of(const shape_typ* s, const ZoneIndex* index, int& first) {
  // A zlo of 0 stands for all layers and becomes 1 to the index's layer count.
  if (s->zlo == 0) {
    first = 1;
    return index->layerCount();
  }
  first = s->zlo;
  return s->zhi;
}
}  // namespace

// Searches the shape's box grown by h on all sides, over the layers of the shape itself. The sums
// are made in 64 bits and clamped, so a large h cannot wrap the box.
ZoneSearch* zone_search_around_record(shape_typ* s, int32_t h, int mode, int objKind, bool off_layer,
                                      ZoneIndex* index) {
  int first;
  int last = layers_of(s, index, first);
  ZoneSearch* z = zone_search_begin(clamp32(static_cast<int64_t>(s->xlo) - h), clamp32(static_cast<int64_t>(s->ylo) - h),
                                    clamp32(static_cast<int64_t>(s->xhi) + h), clamp32(static_cast<int64_t>(s->yhi) + h),
                                    first, last, mode, objKind, off_layer, index);
  exclude(z, s, mode);
  return z;
}

ZoneSearch* zone_search_around_shape(shape_typ* s, int32_t h, int mode, int objKind) {
  return zone_search_around_record(s, h, mode, objKind, false, zone_index_for_kind(objKind));
}

// Searches the one given layer in place of the shape's own, and takes off-layer toads too;
// zone_search_around_box_record does the same without them.
ZoneSearch* zone_search_around_box(shape_typ* s, int32_t h, int layer, int mode, int objKind) {
  ZoneSearch* z = zone_search_begin(clamp32(static_cast<int64_t>(s->xlo) - h), clamp32(static_cast<int64_t>(s->ylo) - h),
                                    clamp32(static_cast<int64_t>(s->xhi) + h), clamp32(static_cast<int64_t>(s->yhi) + h),
                                    layer, layer, mode, objKind, true, zone_index_for_kind(objKind));
  exclude(z, s, mode);
  return z;
}

ZoneSearch* zone_search_around_box_record(shape_typ* record, int32_t h, int layer, int mode, int objKind) {
  ZoneSearch* z = zone_search_begin(
      clamp32(static_cast<int64_t>(record->xlo) - h), clamp32(static_cast<int64_t>(record->ylo) - h),
      clamp32(static_cast<int64_t>(record->xhi) + h), clamp32(static_cast<int64_t>(record->yhi) + h), layer, layer,
      mode, objKind, false, zone_index_for_kind(objKind));
  exclude(z, record, mode);
  return z;
}

ZoneSearch* zone_search_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, int mode, int objKind) {
  return zone_search_begin(xlo, ylo, xhi, yhi, layer, layer, mode, objKind, true, zone_index_for_kind(objKind));
}

ZoneSearch* zone_search_place(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t h, bool from_top,
                              bool to_top, int mode, int objKind) {
  // With from_top set and to_top clear the range is empty when the design has more than one layer,
  // and nothing is found.
  int first = from_top ? design_layer_count : 1;
  int last = to_top ? design_layer_count : 1;
  return zone_search_begin(clamp32(static_cast<int64_t>(xlo) - h), clamp32(static_cast<int64_t>(ylo) - h),
                           clamp32(static_cast<int64_t>(xhi) + h), clamp32(static_cast<int64_t>(yhi) + h), first,
                           last, mode, objKind, false, place_zone_index());
}

ZoneSearch* zone_search_row(int layer, int mode, int objKind, bool off_layer, ZoneIndex* index) {
  box_typ b;
  if (!index->rowBox(layer, b)) b.set(0, 0, -1, -1);
  return zone_search_begin(b.xlo, b.ylo, b.xhi, b.yhi, layer, layer, mode, objKind, off_layer, index);
}

ZoneSearch* zone_search_by_layer_class(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer,
                                       int32_t size_threshold, int layer_class) {
  // Class 1 selects mode 5, shapes on a single layer that are not vias; class 2 selects mode 6,
  // the others.
  ZoneSearch* z = zone_search_begin(xlo, ylo, xhi, yhi, layer, layer, 4 + layer_class, 0, false, route_zone_index());
  // Must follow the begin call, which resets the threshold to 0. No shape is missed, since
  // beginning a search positions the cursor but tests nothing.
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
  // With a = y - x and b = x + y, the point is x = (b - a) / 2, y = (a + b) / 2. For vertical
  // strips the lowest y lies at alo, blo and the highest at ahi, bhi, which gives their x here. In
  // the other orientation the same is done for the lowest and highest x.
  if (o == 1) {
    low_vertex = floor_div(static_cast<int64_t>(blo_) - alo_, 2);
    high_vertex = floor_div(static_cast<int64_t>(bhi_) - ahi_, 2);
  } else {
    low_vertex = floor_div(static_cast<int64_t>(ahi_) + blo_, 2);
    high_vertex = floor_div(static_cast<int64_t>(bhi_) + alo_, 2);
  }
  // A vertex outside the row is placed one cell beyond its end, which is enough to tell on which
  // side of it each cell lies.
  low_vertex_cell_ = static_cast<int>(std::clamp<int64_t>(floor_div(low_vertex - row_->splitLo(), size), -1, row_->last + 1));
  high_vertex_cell_ = static_cast<int>(std::clamp<int64_t>(floor_div(high_vertex - row_->splitLo(), size), -1, row_->last + 1));
  const int64_t step = zone_size > 0 ? zone_size : 1;
  // The window of the first cell, kept one step wide of the diamond. With the low vertex three
  // cells on, elo_ starts two steps above the box's low edge; shiftWindow then takes it through 1,
  // 0, -1, -1, 0 steps in the following cells.
  elo_ = clamp32((o == 1 ? ylo_ : xlo_) + static_cast<int64_t>(low_vertex_cell_ - first_cell_ - 1) * step);
  ehi_ = clamp32((o == 1 ? yhi_ : xhi_) - static_cast<int64_t>(high_vertex_cell_ - first_cell_ - 1) * step);
  cell_index_ = first_cell_;
  for (;;) {
    if (enterCell()) return true;
    if (cell_index_ >= last_cell_) return false;
    // Shifted before the index moves on, since shiftWindow expects the cell being left, and also
    // for cells that could not be entered.
    shiftWindow(cell_index_);
    ++cell_index_;
  }
}

// The window follows the diamond's 45-degree edges from cell i to i + 1.
void DiamondSearch::shiftWindow(int i) {
  const int64_t step = zone_size > 0 ? zone_size : 1;
  // The low edge falls until the low vertex's cell is reached, stays for one move and then rises.
  // The high edge below mirrors this.
  if (i < low_vertex_cell_) elo_ = clamp32(elo_ - step);
  else if (i > low_vertex_cell_) elo_ = clamp32(elo_ + step);
  if (i < high_vertex_cell_) ehi_ = clamp32(ehi_ + step);
  else if (i > high_vertex_cell_) ehi_ = clamp32(ehi_ - step);
}

shape_typ* DiamondSearch::next() {
  auto test = [this](const ZoneTreeToad& t) -> shape_typ* {
    // Compares the toad's box with the diamond on the two diagonal axes, without loading the
    // shape. A box from (0,0) to (2,2) spans a from -2 to 2 and b from 0 to 4, so blo = 5 rejects
    // it even if the bounding boxes meet.
    if (static_cast<int64_t>(t.yhi) - t.xlo < alo_ || static_cast<int64_t>(t.ylo) - t.xhi > ahi_ ||
        static_cast<int64_t>(t.xhi) + t.yhi < blo_ || static_cast<int64_t>(t.xlo) + t.ylo > bhi_)
      return nullptr;
    shape_typ* s = t.shape;
    if (type_ == 0) {
      if (s->stamp == visit_stamp) return nullptr;
      s->stamp = visit_stamp;
    } else {
      // Types 2, 3 and 4 are treated alike here: neither the layer class nor the size threshold is
      // applied.
      if (type_ == 1 && s->stamp == visit_stamp) return nullptr;
      if (markSeen(s)) return nullptr;
    }
    if (obj_kind_ > 0 && s->objKind() != obj_kind_) return nullptr;
    if (s->isDeleted()) return nullptr;
    return s;
  };
  for (;;) {
    if (cell_) {
      note_moved(cell_, entries_seen_);
      if (shape_typ* s = zone_search_access::walk(this, off_layer_ ? 0 : 1, test)) return s;
      int j = entry_ + 1;
      // The entry step of advance() is repeated here because its cell step would move on without
      // shifting the window.
      if (cell_->current() && j < cell_->count && cell_->entries[j].coord <= ehi_) {
        enterEntry(j, false);
        continue;
      }
    }
    bool moved = false;
    // Each cell passed must shift the window once, entered or not, or elo_ and ehi_ would no
    // longer match cell_index_.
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

// The bounds come as low a, low b, high a, high b, with a = y - x and b = x + y. A null index is
// replaced by the one for the object kind.
DiamondSearch* diamond_search_begin(int32_t alo, int32_t blo, int32_t ahi, int32_t bhi, int first_layer,
                                    int last_layer, int mode, int objKind, bool off_layer, ZoneIndex* index) {
  refresh_rules();
  if (!index) index = zone_index_for_kind(objKind);
  DiamondSearch* d = free_diamonds;
  if (d) free_diamonds = d->diamond_free_next_;
  else d = new DiamondSearch;
  // The box around the diamond, rounded outwards. For a from -3 to 4 and b from 1 to 8 it is x
  // from -2 to 6 and y from -1 to 6.
  int32_t xlo = clamp32(floor_div(static_cast<int64_t>(blo) - ahi, 2));
  int32_t ylo = clamp32(floor_div(static_cast<int64_t>(alo) + blo, 2));
  int32_t xhi = clamp32(ceil_div2(static_cast<int64_t>(bhi) - alo));
  int32_t yhi = clamp32(ceil_div2(static_cast<int64_t>(ahi) + bhi));
  d->start(xlo, ylo, xhi, yhi, first_layer, last_layer, mode, objKind, off_layer, index);
  // Set after start() but before positioning, which derives the vertices from them.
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
  // c and d are the half-widths along a and b. With both equal to r the diamond holds the points
  // with |dx| + |dy| at most r.
  int64_t a = static_cast<int64_t>(y) - x, b = static_cast<int64_t>(x) + y;
  return diamond_search_begin(clamp32(a - c), clamp32(b - d), clamp32(a + c), clamp32(b + d), first_layer, last_layer,
                              mode, objKind, off_layer, index);
}

// -- picking -----------------------------------------------------------------------------------

void find_object_at_point(int objKind, int32_t x, int32_t y, int layer, void** owner, const term_typ* excluded,
                          int pin_kind, const shape_typ* probe, const net_typ* net, int subnet) {
  *owner = nullptr;
  // A box of a single point, in mode 0, so the search keeps its own record and leaves the stamps
  // alone. A later accepted candidate replaces an earlier one, and *owner stays null when none is
  // accepted.
  ZoneSearch* z = zone_search_begin(x, y, x, y, layer, layer, 0, objKind, false, zone_index_for_kind(objKind));
  while (shape_typ* s = z->next()) {
    void* candidate = s->p_object;
    if (!candidate) continue;
    if (s->objKind() == OBJ_TERM) {
      const term_typ* t = s->term();
      if (t == excluded) continue;
      if (t->flags & term_flags::kPickHidden) continue;
      // A terminal without a net can be picked only if it is a VIA or an XYZ.
      if (!t->net() && t->node_kind != VIA && t->node_kind != XYZ) continue;
      if (net && t->net() != net) continue;
      if (subnet >= 0 && t->subnet != subnet) continue;
      if (pin_kind != 0 && (x != t->x || y != t->y) && term_pick_needs_centre(t)) continue;
      if (pin_kind == 2 && t->node_kind != XYZ) continue;
      if (pin_kind == 3 && t->node_kind != VIA) continue;
      if (pin_kind == 4 && t->node_kind != VIA && t->node_kind != XYZ) continue;
      // A via is taken only while nothing else has been found, and any later candidate that is not
      // a via terminal replaces it.
      if (*owner && t->node_kind == VIA) continue;
    } else if (s->objKind() == OBJ_WIRE) {
      const wire_typ* w = s->wire();
      // Less strict than for terminals: a wire without a net passes even when a net is asked for.
      if (net && w->net() && w->net() != net) continue;
    }
    if (s->shapeKind() == CIRCLE) {
      // The box of a circle also holds corner points outside it. The radius is halved in integers,
      // so a diameter of 5 gives 2, and a point 2 and 1 away is rejected because 4 is less than 5.
      // A point exactly on the rim is accepted.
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
  // Asks for every kind and for off-layer toads; the kind, contact and owner are checked in the
  // loop.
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
      // The turned copy is made at most once, and only after a wire has failed the forward test;
      // later candidates reuse it.
      if (!reversed_made) {
        reversed_made = true;
        for (const shape_typ* c = chain; c; c = c->next) {
          // Each copy is put in front of the last, so the list ends up running from the chain's
          // end to its start.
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
      // Terminals are compared in one direction only.
      if (check_redundant_shape(chain, s->term()->shape)) {
        if (zone_message_budget_event()) out_printf("## From Zones.\n");
        result = true;
      }
    }
  }
  z->release();
  // Every way out of the loop comes through here, so the copies are freed whether or not a match
  // was found.
  if (reversed) delete_shape_chain(reversed, false);
  return result;
}
