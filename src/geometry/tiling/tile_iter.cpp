// Region iteration over the tile index, the collection of the tiles meeting
// an octagon, and the lazy fracturing and filling of Blank tiles that the
// space-tile router relies on: each record starts as one large tile and is
// only cut into cells and punched where a search looks.
#include <algorithm>
#include <vector>

#include "runtime/fasthash.h"
#include "geometry/direction.h"
#include "geometry/tiling/space_design_hooks.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/tiling/space_tile_internal.h"
#include "geometry/tiling/tile_index.h"

using namespace space_tiling;

namespace {

// Division in C++ truncates toward zero, so the quotient steps down by one when there is a
// remainder and the signs differ: -70 / 60 gives -1 and becomes -2. Without it, cells left of or
// below the origin would be aligned upward. The divisor must not be zero.
int64_t tile_floor_div64(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Queries come in at twice the scale of the index rows. Rounding the low end down and the high end
// up means halving never narrows a query: 5 becomes 2 or 3, and -5 becomes -3 or -2. The sum is
// taken in 64 bits because v + 1 would overflow at INT32_MAX.
int32_t tile_half_down(int32_t v) { return v >> 1; }
int32_t tile_half_up(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) + 1) >> 1); }

}  // namespace

// -- the seen set ----------------------------------------------------------------------------

bool space_iter_can_forget(uintptr_t key, void* context) {
  return static_cast<const SpaceTileIter*>(context)->canForget(reinterpret_cast<const SpaceTile*>(key));
}

// A tile whose last cell lies behind the scan, or whose key-axis extent ends
// before the current band of the current cell, cannot be met again.
bool SpaceTileIter::canForget(const SpaceTile* t) const {
  // When in doubt the answer is false: a tile kept too long costs a table slot, while one dropped
  // too early could be reported twice.
  if (!index_ || record_ < 0 || record_ >= index_->rowCount()) return false;
  const tile_index_row& row = index_->row(record_);
  const tile_row_span s = row.spanOf(t);
  const int64_t last = row.cellOf(s.cell_hi);
  if (last < cell_) return true;
  if (last > cell_) return false;
  if (cell_ < 0 || cell_ >= static_cast<int>(row.cells.size())) return false;
  const SpaceTileCell& c = row.cells[static_cast<size_t>(cell_)];
  // The comparison is strict, so a tile that ends exactly on the current band's key is still
  // remembered.
  return entry_ >= 0 && entry_ < c.count && s.key_hi < c.entries[entry_].key;
}

bool SpaceTileIter::seen(const SpaceTile* t) {
  if (!seen_) makeBuffer();
  // The iterator passes itself as context, so canForget judges entries by the present scan
  // position. The table can reuse such slots instead of growing with the whole region.
  return seen_->insertRecycling(t, space_iter_can_forget, this);
}

void SpaceTileIter::makeBuffer() {
  if (!seen_) seen_ = take_fasthash_table();
}

// -- starting ---------------------------------------------------------------------------------

void SpaceTileIter::start(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, SpaceTilePlane* plane) {
  startOctagon(box_octagon(xlo, ylo, xhi, yhi), 0, 0, plane);
}

void SpaceTileIter::startOnRecord(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int record,
                                  SpaceTilePlane* plane) {
  startOctagon(box_octagon(xlo, ylo, xhi, yhi), record, 0, plane);
}

void SpaceTileIter::startWhole(SpaceTilePlane* plane) { startRecordWhole(0, 0, plane); }

void SpaceTileIter::startBeyondSide(const SpaceTile* t, const direction& side, SpaceTilePlane* plane) {
  startOctagon(t->beyondSide(side), t->layer ? t->layer->index : 0, 2, plane);
}

void SpaceTileIter::startClamped(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int record, int mode,
                                 SpaceTilePlane* plane) {
  const box_typ b = space_design_bounds();
  // std::clamp needs its low bound to be no greater than its high one; the inner max ensures that
  // even for inverted design bounds, where each coordinate collapses to the low bound.
  auto cx = [&](int32_t v) { return std::clamp(v, b.xlo, std::max(b.xlo, b.xhi)); };
  auto cy = [&](int32_t v) { return std::clamp(v, b.ylo, std::max(b.ylo, b.yhi)); };
  startOctagon(box_octagon(cx(xlo), cy(ylo), cx(xhi), cy(yhi)), record, mode, plane);
}

void SpaceTileIter::startRecordWhole(int record, int mode, SpaceTilePlane* plane) {
  SpaceTileIndex* index = plane ? plane->tileIndex() : nullptr;
  if (!index || record < 0 || record >= index->rowCount() || !index->row(record).has_extent) {
    // The inverted box still goes through startOctagon, so a reused iterator drops its former
    // state and ends up done.
    startOctagon(box_octagon(0, 0, -1, -1), record, mode, plane);
    return;
  }
  const tile_index_row& row = index->row(record);
  startOctagon(box_octagon(row.xlo, row.ylo, row.xhi, row.yhi), record, mode, plane);
}

void SpaceTileIter::startOctagon(const octagon_bounds& o, int record, int mode, SpaceTilePlane* plane) {
  makeBuffer();
  clear_tile_seen_set(seen_);
  plane_ = plane;
  index_ = plane ? plane->tileIndex() : nullptr;
  record_ = record;
  mode_ = mode;
  query_ = o;
  // The scan counts as finished until the checks below have passed, so each early return leaves an
  // iterator that yields nothing.
  done_ = true;
  node_ = nullptr;
  if (!index_ || record < 0 || record >= index_->rowCount() || o.isEmpty()) return;
  const tile_index_row& row = index_->row(record);
  if (!row.has_extent || row.cells.empty()) return;
  const int32_t c0 = tile_half_down(row.columns() ? o.xlo : o.ylo), c1 = tile_half_up(row.columns() ? o.xhi : o.yhi);
  start_key_ = tile_half_down(row.columns() ? o.ylo : o.xlo);
  end_key_ = tile_half_up(row.columns() ? o.yhi : o.xhi);
  if (c1 < row.cellAxisLo() || c0 > row.cellAxisHi()) return;
  const int64_t n = static_cast<int64_t>(row.cells.size());
  // cellOf does not clamp, and a query may reach past the row on either side, so the range is cut
  // to existing cells. The disjoint case has to be rejected first, or clamping would turn it into
  // a scan of an edge cell.
  first_cell_ = static_cast<int>(std::clamp<int64_t>(row.cellOf(c0), 0, n - 1));
  last_cell_ = static_cast<int>(std::clamp<int64_t>(row.cellOf(c1), 0, n - 1));
  // One before the first cell means that no cell has been entered yet.
  cell_ = first_cell_ - 1;
  entry_ = -1;
  done_ = false;
}

// Positions on the band of the current cell that holds the key; false when
// the cell has nothing from there to the end key.
bool SpaceTileIter::position(int32_t key) {
  const tile_index_row& row = index_->row(record_);
  const SpaceTileCell& c = row.cells[static_cast<size_t>(cell_)];
  node_ = nullptr;
  if (!index_->current(c)) return false;
  entry_ = c.bandOf(key);
  // bandOf falls back to the first entry when the key lies below them all, so the band found may
  // start past the query. With keys 10 and 20, a search from 3 to 8 lands on 10 and is rejected.
  if (entry_ < 0 || c.entries[entry_].key > end_key_) return false;
  node_ = c.entries[entry_].list;
  return true;
}

// -- collecting and expanding ---------------------------------------------------------------------

SpaceTile* SpaceTilePlane::collect(const octagon_bounds& o, int rec, bool expand_super_blank, bool fill_blank) {
  SpaceTile* head = nullptr;
  // The tail points at the link to fill next, which keeps the chain in scan order. The chain runs
  // through the tiles' own next fields, and kCollected is still set on return; a tile that carries
  // the flag is skipped by a later call until it is cleared.
  SpaceTile** tail = &head;
  if (!index_ || rec < 0 || rec >= index_->rowCount() || o.isEmpty()) return nullptr;
  const tile_index_row* row = &index_->row(rec);
  if (!row->has_extent || row->cells.empty()) return nullptr;
  const int32_t c0 = tile_half_down(row->columns() ? o.xlo : o.ylo), c1 = tile_half_up(row->columns() ? o.xhi : o.yhi);
  const int32_t k0 = tile_half_down(row->columns() ? o.ylo : o.xlo), k1 = tile_half_up(row->columns() ? o.yhi : o.xhi);
  if (c1 < row->cellAxisLo() || c0 > row->cellAxisHi()) return nullptr;
  const int64_t n = static_cast<int64_t>(row->cells.size());
  const int first = static_cast<int>(std::clamp<int64_t>(row->cellOf(c0), 0, n - 1));
  const int last = static_cast<int>(std::clamp<int64_t>(row->cellOf(c1), 0, n - 1));
  for (int ci = first; ci <= last; ++ci) {
    int32_t from = k0;
    bool rescan = true;
    while (rescan) {
      rescan = false;
      // The row, cell and entries are fetched anew on each pass, since expanding a tile takes
      // tiles out of the index and puts others in.
      row = &index_->row(rec);
      const SpaceTileCell& c = row->cells[static_cast<size_t>(ci)];
      if (!index_->current(c)) break;
      for (int e = c.bandOf(from); e >= 0 && e < c.count && c.entries[e].key <= k1 && !rescan; ++e) {
        for (tile_index_node* nd = c.entries[e].list; nd; nd = nd->next) {
          SpaceTile* t = nd->tile;
          // A tile is listed in each band and cell it covers, and the flag lets it into the chain
          // once. The overlap test is needed because bands and cells are coarser than the octagon.
          if (t->isCollected() || !overlaps4(*t, o)) continue;
          if (t->isBlank() && ((t->isSuperBlank() && expand_super_blank) || (!t->isSuperBlank() && fill_blank))) {
            // Expanding changes the cell: scan it again from this band on.
            from = std::max(k0, c.entries[e].key);
            if (t->isSuperBlank()) expandSuperBlank(t, o.xlo, o.ylo, o.xhi, o.yhi, fill_blank);
            else fillBlank(t);
            // Both loops must be left at once, because the node list may no longer be the one
            // being walked. The tile was not flagged, so its remaining pieces are met in the next
            // pass.
            rescan = true;
            break;
          }
          t->state |= space_state::kCollected;
          t->next = nullptr;
          *tail = t;
          tail = &t->next;
        }
      }
    }
  }
  return head;
}

void SpaceTilePlane::expandSideNeighbors(SpaceTile* t, const direction& side) {
  if (!is_slot(side)) return;
  const int i = side.slot();
  // The neighbours are gathered before any is expanded, since cutting tiles would change the
  // adjacency under the walk.
  std::vector<SpaceTile*> blank;
  for (SpaceTile* n = SpaceTile::firstNeighbor(t, side); n; n = SpaceTile::nextNeighbor(t, n, side))
    if (n->isBlank()) blank.push_back(n);
  const octagon_bounds strip = t->beyondSide(side);
  for (SpaceTile* n : blank) {
    if (n->isSuperBlank()) expandSuperBlank(n, strip.xlo, strip.ylo, strip.xhi, strip.yhi, true);
    else fillBlank(n);
  }
  // The bits from 0x100 up are per side; slot 3, for example, clears 0x800.
  t->side_bits &= ~(0x100u << i);
}

void SpaceTilePlane::expandSuperBlank(SpaceTile* t, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool punch) {
  // Merging stays off while cutting, so that fresh cells are not joined again; the caller's
  // setting is restored on both ways out.
  const bool merging = merge_;
  suspendMerging();
  const int rec = t->layer ? t->layer->index : 0;
  const tile_index_row& row = index_->row(rec);
  // Cells are aligned to multiples of six grid steps, or six pitches without a grid. With a grid
  // of 10 the step is 60, and a box from -70 to 130 widens to -120 and 180.
  const int64_t e = 6LL * (t->layer && t->layer->grid > 0 ? t->layer->grid : row.pitch);
  auto down = [&](int64_t v) { return tile_floor_div64(v, e) * e; };
  const int32_t x0 = clamp32(down(xlo)), y0 = clamp32(down(ylo));
  const int32_t x1 = clamp32(down(xhi) + e), y1 = clamp32(down(yhi) + e);
  // The index finds a tile's entries from its extent, so the tile must leave the index before a
  // cut changes that extent.
  unzoneTile(t);
  // Cut away what lies outside the box (x lines first when the row runs in
  // x); each cut keeps the inner part.
  bool outside = false;
  auto cut_x = [&] {
    // Adjacent tiles have edges 2 apart: with a step of 60 one cell ends at 58 and the next starts
    // at 60. A cut result of 1 is taken to mean that nothing of the tile lies inside, and the
    // remaining cuts are skipped.
    if (!outside && t->xlo < x0) outside = cutW(t, x0 - 2) == 1;
    if (!outside && t->xhi > x1 - 2) outside = cutE(t, x1) == 1;
  };
  auto cut_y = [&] {
    if (!outside && t->ylo < y0) outside = cutS(t, y0 - 2) == 1;
    if (!outside && t->yhi > y1 - 2) outside = cutN(t, y1) == 1;
  };
  if (row.orientation == 1) cut_x(), cut_y();
  else cut_y(), cut_x();
  if (outside) {
    zoneTile(t);
    merge_ = merging;
    return;
  }
  auto finish = [&](SpaceTile* cell) {
    zoneTile(cell);
    cell->kind &= static_cast<uint8_t>(~space_kind::kSuperBlank);
    if (punch) fillBlank(cell);
  };
  // Columns from west to east, cells from south to north in each.
  SpaceTile* column = t;
  for (;;) {
    unzoneTile(column);
    SpaceTile* east = nullptr;
    const int64_t bx = down(column->xlo) + e;
    // The new tile must be picked up right after the cut, before the northward cuts below create
    // others. A tile that starts inside a step gets a narrower first column: from 20 with a step
    // of 60 it is still cut at 60.
    if (bx <= column->xhi && cutE(column, static_cast<int32_t>(bx)) == 0) east = lastNewTile();
    SpaceTile* cell = column;
    for (;;) {
      unzoneTile(cell);
      SpaceTile* north = nullptr;
      const int64_t by = down(cell->ylo) + e;
      if (by <= cell->yhi && cutN(cell, static_cast<int32_t>(by)) == 0) north = lastNewTile();
      finish(cell);
      if (!north) break;
      cell = north;
    }
    if (!east) break;
    column = east;
  }
  merge_ = merging;
}

void SpaceTilePlane::fillBlank(SpaceTile* t) {
  t->kind &= static_cast<uint8_t>(~space_kind::kBlank);
  if (!t->isZoned()) zoneTile(t);
  // Punching may cut the tile itself, so the window is a copy taken beforehand. It travels through
  // the member, as the call passes just the plane and the record.
  window_ = *t;
  const bool merging = merge_;
  // Merging is allowed here even when expandSuperBlank has suspended it, unless it is locked; the
  // former setting comes back afterwards.
  merge_ = !merge_locked_;
  space_punch_window(this, t->layer ? t->layer->index : 0);
  merge_ = merging;
}
