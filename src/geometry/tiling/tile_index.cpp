/*
 * Files each tile of a row under the cells it crosses on one axis and, within a cell, under sorted
 * bands keyed by its pitch-aligned low bound on the other axis. zoneTile drives both directions:
 * spanOf turns the tile's bounds into cell and key ranges, cover grows the row on entry, then
 * insert or remove runs on each cell in range. A band lists the tiles that start in it and earlier
 * ones that reach it, so one tile may own several nodes. Cells carry a generation stamp, and
 * contents under an old stamp count as empty.
 */
#include "geometry/tiling/tile_index.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "geometry/tiling/space_design_hooks.h"
#include "geometry/tiling/space_tile.h"
#include "runtime/pool.h"

namespace {

constexpr int32_t kInitialEntries = 25;

// C++ division truncates toward zero, which would merge the cells on either side of 0. Rounding
// down keeps them apart: -7 by 10 gives -1, so align_down(-7, 10) is -10.
int64_t floor_div64(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int32_t align_down(int32_t v, int32_t p) { return static_cast<int32_t>(floor_div64(v, p) * p); }

// The tile's extent in design units: low bounds halved down, high ones up.
int32_t half_down(int32_t v) { return v >> 1; }
// Widened before adding 1 so that the largest int32_t does not overflow. An odd bound of 5 becomes
// 3 here and 2 in half_down, so the halved extent still covers the tile.
int32_t half_up(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) + 1) >> 1); }

// Must agree with the key_hi that spanOf computes, because insert uses both to decide which bands
// a tile reaches.
int32_t key_high(const SpaceTile* t, const tile_index_row& row) { return half_up(row.columns() ? t->yhi : t->xhi); }

}  // namespace

// Finds the last band whose key is at most k. With keys 0, 10, 20, k = 14 gives 1; a k below the
// first key gives 0, and an empty cell gives -1.
int SpaceTileCell::bandOf(int32_t k) const {
  if (count <= 0) return -1;
  int lo = 0, hi = count;
  while (lo < hi) {
    int mid = (lo + hi) >> 1;
    if (entries[mid].key <= k) lo = mid + 1;
    else hi = mid;
  }
  return lo > 0 ? lo - 1 : 0;
}

int SpaceTileCell::find(int32_t k) const {
  int lo = 0, hi = count;
  while (lo < hi) {
    int mid = (lo + hi) >> 1;
    if (entries[mid].key < k) lo = mid + 1;
    else hi = mid;
  }
  return lo < count && entries[lo].key == k ? lo : -1;
}

int64_t tile_index_row::cellOf(int32_t c) const { return floor_div64(static_cast<int64_t>(c) - cell_origin, pitch); }

tile_row_span tile_index_row::spanOf(const SpaceTile* t) const {
  tile_row_span s;
  const int32_t x0 = half_down(t->xlo), x1 = half_up(t->xhi), y0 = half_down(t->ylo), y1 = half_up(t->yhi);
  if (columns()) s.cell_lo = x0, s.cell_hi = x1, s.key_lo = y0, s.key_hi = y1;
  else s.cell_lo = y0, s.cell_hi = y1, s.key_lo = x0, s.key_hi = x1;
  // With pitch 10, a low bound of 13 gets key 10, so tiles starting anywhere in 10 to 19 share a
  // band.
  s.key = align_down(s.key_lo, pitch);
  return s;
}

SpaceTileIndex::SpaceTileIndex(const char* name, int rows) {
  std::strncpy(name_, name ? name : "", 10);
  rows_.resize(static_cast<size_t>(std::max(rows, 0)));
  for (int r = 0; r < rowCount(); ++r) {
    rows_[static_cast<size_t>(r)].orientation = space_row_orientation(r);
    rows_[static_cast<size_t>(r)].pitch = space_row_pitch();
  }
}

SpaceTileIndex::~SpaceTileIndex() {
  for (tile_index_row& row : rows_)
    for (SpaceTileCell& c : row.cells) std::free(c.entries);
}

void SpaceTileIndex::setRowGeometry(int r, int orientation, int32_t pitch) {
  if (r < 0 || r >= rowCount()) return;
  tile_index_row& row = rows_[static_cast<size_t>(r)];
  // Tiles already filed were placed by the old pitch and orientation, so the call does nothing
  // while a cell is current.
  for (const SpaceTileCell& c : row.cells)
    if (current(c)) return;
  for (SpaceTileCell& c : row.cells) std::free(c.entries);
  row = tile_index_row();
  row.orientation = orientation;
  // A pitch below 1 would break the divisions that find cells and keys.
  row.pitch = pitch > 0 ? pitch : 1;
}

// Moving the stamp on empties the index without visiting its cells: insert resets a stale cell on
// first use and remove ignores it. The entry arrays stay allocated for reuse.
void SpaceTileIndex::newGeneration() {
  ++generation_;
  if (generation_ <= 0) {
    // The stamps have run through: forget them all.
    generation_ = 1;
    for (tile_index_row& row : rows_)
      for (SpaceTileCell& c : row.cells) c.generation = 0;
  }
  nodes_.rewind();
}

tile_index_node* SpaceTileIndex::newNode(SpaceTile* t, tile_index_node* next) {
  tile_index_node* n = nodes_.alloc();
  n->tile = t;
  n->next = next;
  return n;
}

// Grows the row's extent (and its cells) to hold the span.
void SpaceTileIndex::cover(tile_index_row& row, const tile_row_span& s) {
  const int32_t p = row.pitch;
  if (!row.has_extent) {
    row.has_extent = true;
    row.cell_origin = align_down(s.cell_lo, p);
    // For pitch 10 and a span of 3 to 25, the origin is 0 and n is 3, so the cells cover 0 to 29.
    int64_t n = floor_div64(static_cast<int64_t>(s.cell_hi) - row.cell_origin, p) + 1;
    row.cells.assign(static_cast<size_t>(n), SpaceTileCell());
    const int32_t chi = static_cast<int32_t>(row.cell_origin + n * p - 1);
    const int32_t klo = s.key, khi = s.key_hi;
    if (row.columns()) row.xlo = row.cell_origin, row.xhi = chi, row.ylo = klo, row.yhi = khi;
    else row.ylo = row.cell_origin, row.yhi = chi, row.xlo = klo, row.xhi = khi;
    return;
  }
  if (s.cell_lo < row.cell_origin) {
    int64_t add = floor_div64(static_cast<int64_t>(row.cell_origin) - s.cell_lo + p - 1, p);
    // Cells added in front raise the index of every existing cell by add, so the origin must move
    // down by the same number of pitches.
    row.cells.insert(row.cells.begin(), static_cast<size_t>(add), SpaceTileCell());
    row.cell_origin = static_cast<int32_t>(row.cell_origin - add * p);
  }
  int64_t last = static_cast<int64_t>(row.cell_origin) + static_cast<int64_t>(row.cells.size()) * p - 1;
  if (s.cell_hi > last) {
    int64_t add = floor_div64(static_cast<int64_t>(s.cell_hi) - last + p - 1, p);
    row.cells.resize(row.cells.size() + static_cast<size_t>(add));
    last += add * p;
  }
  int32_t& clo = row.columns() ? row.xlo : row.ylo;
  int32_t& chi = row.columns() ? row.xhi : row.yhi;
  int32_t& klo = row.columns() ? row.ylo : row.xlo;
  int32_t& khi = row.columns() ? row.yhi : row.xhi;
  clo = row.cell_origin;
  chi = static_cast<int32_t>(last);
  klo = std::min(klo, s.key);
  khi = std::max(khi, s.key_hi);
}

// When a tile leaves, its cells and bands are worked out again from its present bounds, so it must
// be taken out before those bounds, or its layer, change. The row's extent does not shrink.
void SpaceTileIndex::zoneTile(SpaceTile* t, bool enter) {
  SpaceLayerRecord* rec = t->layer;
  if (!rec || rec->index < 0 || rec->index >= rowCount()) return;
  tile_index_row& row = rows_[static_cast<size_t>(rec->index)];
  const tile_row_span s = row.spanOf(t);
  if (enter) cover(row, s);
  else if (!row.has_extent) return;
  const int64_t n = static_cast<int64_t>(row.cells.size());
  // A leaving tile does not grow the row, so its range is clamped to the cells that exist.
  int64_t c0 = std::max<int64_t>(row.cellOf(s.cell_lo), 0), c1 = std::min<int64_t>(row.cellOf(s.cell_hi), n - 1);
  for (int64_t c = c0; c <= c1; ++c) {
    SpaceTileCell& cell = row.cells[static_cast<size_t>(c)];
    if (enter) insert(cell, t, s.key, s.key_hi, row);
    else remove(cell, t, s.key, s.key_hi, row);
  }
}

void SpaceTileIndex::insert(SpaceTileCell& c, SpaceTile* t, int32_t k, int32_t h, const tile_index_row& row) {
  if (c.generation != generation_) {
    c.generation = generation_;
    c.count = 0;
    c.dead = 0;
  }
  if (!c.entries) {
    c.capacity = kInitialEntries;
    c.entries = static_cast<tile_index_entry*>(zor_realloc(nullptr, sizeof(tile_index_entry) * kInitialEntries));
  }
  int i = c.find(k);
  if (i < 0) {
    if (c.count == c.capacity) {
      c.capacity *= 2;
      c.entries = static_cast<tile_index_entry*>(
          zor_realloc(c.entries, sizeof(tile_index_entry) * static_cast<size_t>(c.capacity)));
    }
    int p = 0;
    while (p < c.count && c.entries[p].key < k) ++p;
    std::memmove(&c.entries[p + 1], &c.entries[p], sizeof(tile_index_entry) * static_cast<size_t>(c.count - p));
    ++c.count;
    c.entries[p].key = k;
    c.entries[p].list = nullptr;
    // The new band starts with the tiles of the band before it that reach
    // into it.
    if (p > 0) {
      // Looking at the previous band alone is enough: a tile from further back that reaches k also
      // reaches that band's key, and so is listed there.
      tile_index_node** tail = &c.entries[p].list;
      for (tile_index_node* n = c.entries[p - 1].list; n; n = n->next) {
        if (key_high(n->tile, row) >= k) {
          *tail = newNode(n->tile, nullptr);
          tail = &(*tail)->next;
        }
      }
    }
    i = p;
  }
  // With bands 0, 10, 20 and 30, a tile with key 10 and high bound 24 joins bands 10 and 20.
  c.entries[i].list = newNode(t, c.entries[i].list);
  for (int j = i + 1; j < c.count && c.entries[j].key <= h; ++j) c.entries[j].list = newNode(t, c.entries[j].list);
}

void SpaceTileIndex::remove(SpaceTileCell& c, SpaceTile* t, int32_t k, int32_t h, const tile_index_row& row) {
  if (c.generation != generation_) return;
  int i = c.find(k);
  if (i < 0) return;
  tile_index_node** at = &c.entries[i].list;
  // A band exists only while some tile starts in it; tiles merely reaching in from earlier bands
  // do not keep it.
  bool other_starts = false;
  tile_index_node** found = nullptr;
  for (tile_index_node** p = at; *p; p = &(*p)->next) {
    if ((*p)->tile == t) found = p;
    else if (!other_starts && row.spanOf((*p)->tile).key == k) other_starts = true;
  }
  if (!found) return;
  for (int j = i + 1; j < c.count && c.entries[j].key <= h; ++j) {
    for (tile_index_node** p = &c.entries[j].list; *p; p = &(*p)->next) {
      if ((*p)->tile == t) {
        tile_index_node* n = *p;
        *p = n->next;
        freeNode(n);
        break;
      }
    }
  }
  if (other_starts) {
    // The link in found is still valid, since the loop above unlinked nodes from later bands only.
    tile_index_node* n = *found;
    *found = n->next;
    freeNode(n);
    return;
  }
  // No other tile starts here: the band joins the one before it.
  for (tile_index_node* n = c.entries[i].list; n;) {
    tile_index_node* next = n->next;
    freeNode(n);
    n = next;
  }
  // Dropping the whole list loses no tile: the others in it start in earlier bands and remain
  // listed there.
  std::memmove(&c.entries[i], &c.entries[i + 1], sizeof(tile_index_entry) * static_cast<size_t>(c.count - i - 1));
  --c.count;
}
