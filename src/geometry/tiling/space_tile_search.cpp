// Searches over a built plane: the iteration step, linking a tile to what
// the index finds around it, the flood over the neighbour links, the link
// consistency check and the statistics.
#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>
#include "runtime/fasthash.h"
#include "geometry/box.h"
#include "geometry/direction.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/tiling/space_tile_internal.h"
#include "geometry/tiling/tile_index.h"
#include "geometry/tiling/tile_walks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

using namespace space_tiling;

namespace {

// A taken iterator that goes back on every path out.
struct iter_guard {
  SpaceTileIter* it = take_tile_iterator();
  ~iter_guard() { give_tile_iterator(it); }
  SpaceTileIter* operator->() const { return it; }
};

int as_int(const void* p) { return static_cast<int>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

SpaceTile* SpaceTileIter::next() {
  while (!done_) {
    if (node_) {
      tile_index_node* n = static_cast<tile_index_node*>(node_);
      node_ = n->next;
      SpaceTile* t = n->tile;
      if (!overlaps4(*t, query_)) continue;
      if (t->isBlank() && mode_ != 2) {
        // Expanding changes the cell: find the place again and go on.
        const SpaceTileCell& c = index_->row(record_).cells[static_cast<size_t>(cell_)];
        const int32_t key = std::max(start_key_, c.entries[entry_].key);
        if (t->isSuperBlank()) plane_->expandSuperBlank(t, query_.xlo, query_.ylo, query_.xhi, query_.yhi, true);
        else plane_->fillBlank(t);
        if (!position(key)) node_ = nullptr;
        continue;
      }
      if (seen(t)) continue;
      return t;
    }
    // The end of an entry's list: the next entry while its key is in range.
    const tile_index_row& row = index_->row(record_);
    if (cell_ >= first_cell_ && cell_ <= last_cell_) {
      const SpaceTileCell& c = row.cells[static_cast<size_t>(cell_)];
      if (index_->current(c) && entry_ + 1 < c.count && c.entries[entry_ + 1].key <= end_key_) {
        ++entry_;
        node_ = c.entries[entry_].list;
        continue;
      }
    }
    // The end of a cell: the next one of the range.
    if (++cell_ > last_cell_) {
      done_ = true;
      break;
    }
    position(start_key_);
  }
  return nullptr;
}

// -- plane-level searches ----------------------------------------------------------------------

void SpaceTilePlane::linkByIndex(SpaceTile* t) {
  const int sides = octagonal_ ? 8 : 4;
  iter_guard it;
  std::vector<SpaceTile*> found;
  for (int i = 0; i < sides; ++i) {
    const direction& side = side_of(i);
    found.clear();
    it->startBeyondSide(t, side, this);
    while (SpaceTile* n = it->next())
      if (n != t && SpaceTile::isAdjacent(t, n, side)) found.push_back(n);
    for (SpaceTile* n : found)
      if (!SpaceTile::hasNeighbor(t, n, side)) linkNeighbors(t, n, side);
  }
}

// The flood keeps its work in a list of its own: planes of many thousands of
// tiles are walked without deep recursion.  The walk expands the Blank
// neighbours of a side before it walks that side, so only tiles that are not
// Blank enter the list, and expanding changes nothing outside the expanded
// tile.
void SpaceTilePlane::floodFrom(SpaceTile* start) {
  if (!start || start->generation == generation_) return;
  std::vector<SpaceTile*> work;
  start->generation = generation_;
  work.push_back(start);
  while (!work.empty()) {
    SpaceTile* t = work.back();
    work.pop_back();
    space_neighbor_walk walk(t, this);
    for (SpaceTile* n = walk.first(); n; n = walk.next()) {
      if (n->generation == generation_) continue;
      n->generation = generation_;
      work.push_back(n);
    }
  }
}

bool SpaceTilePlane::reachable(SpaceTile* t, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  if (!t) return false;
  std::vector<SpaceTile*> found;
  {
    iter_guard it;
    it->startClamped(xlo, ylo, xhi, yhi, t->layer ? t->layer->index : 0, 0, this);
    while (SpaceTile* n = it->next()) found.push_back(n);
  }
  for (SpaceTile* n : found) floodFrom(n);
  return t->generation == generation_;
}

namespace {

// Whether the tile reaches the window's side (1 top, 2 bottom, 3 right, 4
// left), the window given in the plane's bounds.
bool tile_on_window_side(const SpaceTile* n, const octagon_bounds& w, int side) {
  switch (side) {
    case 1: return n->yhi >= w.yhi;
    case 2: return n->ylo <= w.ylo;
    case 3: return n->xhi >= w.xhi;
    case 4: return n->xlo <= w.xlo;
    default: return false;
  }
}

}  // namespace

bool SpaceTilePlane::freeTileOnSide(SpaceTile* t, const box_typ& window, int side) {
  return t && t->kind == 0 && tile_on_window_side(t, box_octagon(window.xlo, window.ylo, window.xhi, window.yhi), side);
}

bool SpaceTilePlane::freeSpaceReachesSide(SpaceTile* t, const box_typ& window, int side) {
  if (!t || t->kind != 0) return false;
  const octagon_bounds w = box_octagon(window.xlo, window.ylo, window.xhi, window.yhi);
  // A set of its own rather than the generation mark: several walks run
  // over one plane between two resets.
  std::vector<SpaceTile*> work{t};
  std::unordered_set<const SpaceTile*> seen{t};
  while (!work.empty()) {
    SpaceTile* n = work.back();
    work.pop_back();
    if (tile_on_window_side(n, w, side)) return true;
    space_neighbor_walk walk(n, this);
    for (SpaceTile* m = walk.first(); m; m = walk.next()) {
      if (m->kind != 0 || !seen.insert(m).second) continue;
      work.push_back(m);
    }
  }
  return false;
}

// -- the link check ------------------------------------------------------------------------------

int SpaceTilePlane::checkTile(SpaceTile* t) {
  int problems = 0;
  const int sides = octagonal_ ? 8 : 4;
  std::vector<SpaceTile*> listed;
  iter_guard it;
  for (int i = 0; i < sides; ++i) {
    const direction& side = side_of(i);
    listed.clear();
    it->startBeyondSide(t, side, this);
    while (SpaceTile* n = it->next())
      if (n != t && SpaceTile::isAdjacent(t, n, side)) listed.push_back(n);
    int links = 0;
    for (SpaceTile* n = SpaceTile::firstNeighbor(t, side); n; n = SpaceTile::nextNeighbor(t, n, side)) {
      ++links;
      if (!SpaceTile::hasNeighbor(n, t, side.opposite())) {
        const int o = kOpposite[i];
        out_printf("dir is %d, bits %d,%d, neighbors %d,%d, stiles %d,%d\n", i, n->slotIsList(o) ? 1 : 0,
                   t->slotIsList(i) ? 1 : 0, as_int(n->slots[o]), as_int(t->slots[i]), as_int(n), as_int(t));
        ++problems;
      }
    }
    int count = static_cast<int>(listed.size());
    if (count != links) {
      // A tile whose stretch of the side is covered by a nearer tile of the
      // list does not face this one.
      const int64_t s = t->outwardBound(code_of(i));
      int32_t lo, hi;
      t->sideSpan(code_of(i), lo, hi);
      for (SpaceTile* far : listed) {
        const int64_t d = -static_cast<int64_t>(far->outwardBound(code_of(kOpposite[i]))) - s;
        if (d != 2) continue;
        int32_t flo, fhi;
        far->sideSpan(code_of(kOpposite[i]), flo, fhi);
        const int32_t a = std::max(lo, flo), b = std::min(hi, fhi);
        for (SpaceTile* near : listed) {
          if (near == far || -static_cast<int64_t>(near->outwardBound(code_of(kOpposite[i]))) - s != 1) continue;
          int32_t nlo, nhi;
          near->sideSpan(code_of(kOpposite[i]), nlo, nhi);
          if (nlo <= a && nhi >= b) {
            --count;
            break;
          }
        }
      }
    }
    if (count != links) {
      out_printf("Yikes2! neighbor mismatch! zone %d graph %d\n", count, links);
      ++problems;
    }
  }
  return problems;
}

int SpaceTilePlane::checkRecord(int rec) {
  int problems = 0, total = 0, own = 0, used = 0;
  std::vector<SpaceTile*> tiles;
  {
    iter_guard it;
    it->startRecordWhole(rec, 2, this);
    while (SpaceTile* t = it->next()) tiles.push_back(t);
  }
  for (SpaceTile* t : tiles) {
    ++total;
    if (t->kind & space_kind::kOwnNet) ++own;
    if (t->isUsed()) ++used;
    problems += checkTile(t);
  }
  out_printf("  Check found %d used %d samenet %d total space tiles\n", used, own, total);
  return problems;
}

int SpaceTilePlane::checkAll() {
  int problems = 0;
  for (int i = 0; i < record_count_; ++i) problems += checkRecord(i);
  return problems;
}

void SpaceTilePlane::printStats() const {
  if (!trace_output_on) return;
  out_printf("## %d punches, %d fractures, %d space tiles, of which %d/%d are used/free\n",
             static_cast<int>(punch_count_), static_cast<int>(fracture_count_), static_cast<int>(tiles_.live()),
             static_cast<int>(used_count_), static_cast<int>(tiles_.live() - used_count_));
}

void space_tile_print(const SpaceTile* t) {
  if (!t || !trace_output_on) return;
  out_printf(
      "## Spacetile: xlo=%.1f, ylo=%.1f, xhi=%.1f, yhi=%.1f, alo=%d, blo=%d, ahi=%d, bhi=%d, userData1=0x%08lx, "
      "userData2=0x%08lx\n",
      t->xlo / 2.0, t->ylo / 2.0, t->xhi / 2.0, t->yhi / 2.0, t->alo, t->blo, t->ahi, t->bhi,
      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t->userData1)),
      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t->userData2)));
}

const char* space_tile_flavor(const SpaceTile* t) {
  if (!t) return "";
  if (t->isUsed()) return "Used";
  if (!t->isBlank()) return "Free";
  return t->isSuperBlank() ? "SuperBlank" : "Blank";
}

// -- reusable work sets --------------------------------------------------------------------------

namespace {
SpaceTileIter* free_iterators = nullptr;
}  // namespace

void clear_tile_seen_set(FastHash* table) {
  if (table) table->clear();
}

SpaceTileIter* take_tile_iterator() {
  if (SpaceTileIter* it = free_iterators) {
    free_iterators = it->link;
    it->link = nullptr;
    return it;
  }
  auto* it = new SpaceTileIter;
  it->makeBuffer();
  return it;
}

void give_tile_iterator(SpaceTileIter* it) {
  if (!it) return;
  clear_tile_seen_set(it->seenSet());
  it->link = free_iterators;
  free_iterators = it;
}
