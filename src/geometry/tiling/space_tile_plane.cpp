// The plane, its tile records and the neighbour links between tiles.
#include <algorithm>
#include <cstring>

#include "geometry/direction.h"
#include "geometry/tiling/space_design_hooks.h"
#include "geometry/tiling/space_layer_facts.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/tiling/space_tile_holder.h"
#include "geometry/tiling/space_tile_internal.h"
#include "geometry/tiling/tile_index.h"

using namespace space_tiling;

// Holds a plane's tiles, layer records and neighbour links, with the octagon arithmetic they rest
// on. Tiles and list cells come from two pools that init and reset rewind, so tile pointers from
// before either call are dead. A tile has eight side slots, each empty, a direct pointer or a list
// of cells; the low eight bits of side_bits tell which are lists, and the next eight mark sides
// with a blank neighbour. Links are kept at both ends. A split or merge strips a tile's links with
// gatherNeighbors, changes its shape, and rebuilds them from geometry with linkIfAdjacent.
space_design_hook_table space_design_hooks;

namespace space_tiling {

bool octagons_intersect(const octagon_bounds& a, const octagon_bounds& b) {
  // Disjoint ranges settle the question cheaply. Otherwise a copy of a is clipped to b's eight
  // bounds in turn, and a clip that reports emptiness ends the test.
  if (!overlaps4(a, b)) return false;
  octagon_bounds o = a;
  if (o.raiseXlo(b.xlo) || o.lowerXhi(b.xhi) || o.raiseYlo(b.ylo) || o.lowerYhi(b.yhi) || o.raiseAlo(b.alo) ||
      o.lowerAhi(b.ahi) || o.raiseBlo(b.blo) || o.lowerBhi(b.bhi))
    return false;
  return !o.isEmpty();
}

namespace {
// The shift rounds towards minus infinity, where a division would round towards zero: for -3,
// ceil_half gives -1 and floor_half gives -2.
int64_t ceil_half(int64_t v) { return (v + 1) >> 1; }
int64_t floor_half(int64_t v) { return v >> 1; }
}  // namespace

bool tighten_octagon(octagon_bounds& o) {
  int64_t X0 = o.xlo, X1 = o.xhi, Y0 = o.ylo, Y1 = o.yhi, A0 = o.alo, A1 = o.ahi, B0 = o.blo, B1 = o.bhi;
  for (int round = 0; round < 4; ++round) {
    // Values at the start of the round serve twice: the a and b limits are computed from them, and
    // the last test of the round compares against them to see whether anything moved. The X and Y
    // limits below use the new a and b.
    const int64_t x0 = X0, x1 = X1, y0 = Y0, y1 = Y1, a0 = A0, a1 = A1, b0 = B0, b1 = B1;
    // a = (Y - X) / 2 = Y - b = b - X; b = (X + Y) / 2 = Y - a = X + a.
    A0 = std::max({A0, ceil_half(y0 - x1), y0 - b1, b0 - x1});
    A1 = std::min({A1, floor_half(y1 - x0), y1 - b0, b1 - x0});
    B0 = std::max({B0, ceil_half(x0 + y0), y0 - a1, x0 + a0});
    B1 = std::min({B1, floor_half(x1 + y1), y1 - a0, x1 + a1});
    // X = b - a = Y - 2a = 2b - Y; Y = a + b = X + 2a = 2b - X.
    X0 = std::max({X0, B0 - A1, y0 - 2 * A1, 2 * B0 - y1});
    X1 = std::min({X1, B1 - A0, y1 - 2 * A0, 2 * B1 - y0});
    Y0 = std::max({Y0, A0 + B0, X0 + 2 * A0, 2 * B0 - X1});
    Y1 = std::min({Y1, A1 + B1, X1 + 2 * A1, 2 * B1 - X0});
    if (X0 > X1 || Y0 > Y1 || A0 > A1 || B0 > B1) return false;
    if (x0 == X0 && x1 == X1 && y0 == Y0 && y1 == Y1 && a0 == A0 && a1 == A1 && b0 == B0 && b1 == B1) break;
  }
  o.xlo = static_cast<int32_t>(X0), o.xhi = static_cast<int32_t>(X1);
  o.ylo = static_cast<int32_t>(Y0), o.yhi = static_cast<int32_t>(Y1);
  o.alo = static_cast<int32_t>(A0), o.ahi = static_cast<int32_t>(A1);
  o.blo = static_cast<int32_t>(B0), o.bhi = static_cast<int32_t>(B1);
  return true;
}

}  // namespace space_tiling

// -- the tile record ------------------------------------------------------------------

int32_t SpaceTile::extendedBound(const direction& side) const {
  if (!is_slot(side)) return 0;
  const int slot = side.slot();
  // The extension counts outward, so it is added on high sides and subtracted on low ones: with
  // extension 2, a north bound of 10 becomes 12 and a south bound of 10 becomes 8.
  const int32_t e = extension(kBoundOf[slot]);
  const int32_t b = sideBound(code_of(slot));
  return outward_positive(slot) ? b + e : b - e;
}

void SpaceTile::outline(void (*callback)(double, double, double, double, void*), void* data) const {
  // The corners from the north-west end of N clockwise.
  const double X[8] = {static_cast<double>(yhi) - 2.0 * ahi, 2.0 * bhi - yhi, static_cast<double>(xhi),
                       static_cast<double>(xhi), static_cast<double>(ylo) - 2.0 * alo, 2.0 * blo - ylo,
                       static_cast<double>(xlo), static_cast<double>(xlo)};
  const double Y[8] = {static_cast<double>(yhi), static_cast<double>(yhi), 2.0 * bhi - xhi,
                       static_cast<double>(xhi) + 2.0 * alo, static_cast<double>(ylo), static_cast<double>(ylo),
                       2.0 * blo - xlo, static_cast<double>(xlo) + 2.0 * ahi};
  // A side that has shrunk to a point still gets its call, with equal ends. With yhi 2, ahi 1 and
  // bhi 1, both ends of N have X = 0 and are reported as (0, 1), since halving turns doubled units
  // into design units.
  for (int i = 0; i < 8; ++i) {
    int j = (i + 1) % 8;
    callback(X[i] / 2, Y[i] / 2, X[j] / 2, Y[j] / 2, data);
  }
}

octagon_bounds SpaceTile::beyondSide(const direction& side) const {
  octagon_bounds o;
  if (!is_slot(side)) return o;
  const int slot = side.slot();
  int32_t lo = 0, hi = 0;
  sideSpan(code_of(slot), lo, hi);
  // Puts the ends in order, so that widening by lo - and hi + below moves them apart.
  if (lo > hi) std::swap(lo, hi);
  if (slot < 4) {
    // A strip one or two doubled units deep along an x or y side.
    int32_t x0, x1, y0, y1;
    // The strip reaches two doubled units, one grid step, past both ends of the span, so tiles
    // that meet the side only at a corner are inside it too.
    switch (slot) {
      case 0: y0 = yhi + 1, y1 = yhi + 2, x0 = lo - 2, x1 = hi + 2; break;
      case 1: y0 = ylo - 2, y1 = ylo - 1, x0 = lo - 2, x1 = hi + 2; break;
      case 2: x0 = xhi + 1, x1 = xhi + 2, y0 = lo - 2, y1 = hi + 2; break;
      default: x0 = xlo - 2, x1 = xlo - 1, y0 = lo - 2, y1 = hi + 2; break;
    }
    o.xlo = x0, o.xhi = x1, o.ylo = y0, o.yhi = y1;
    // The low limits round down and the high ones up, so the diagonals cut nothing off the strip.
    // For yhi 4 and span 0..4 the strip is y 5..6 and x -2..6, giving a -1..4 and b 1..6.
    o.alo = (y0 - x1) >> 1, o.ahi = (y1 - x0 + 1) >> 1;
    o.blo = (x0 + y0) >> 1, o.bhi = (x1 + y1 + 1) >> 1;
    return o;
  }
  // Along a diagonal side the span runs in the other diagonal coordinate.
  int32_t a0, a1, b0, b1;
  switch (slot) {
    case 4: b0 = bhi + 1, b1 = bhi + 2, a0 = lo - 1, a1 = hi + 1; break;
    case 5: b0 = blo - 2, b1 = blo - 1, a0 = lo - 1, a1 = hi + 1; break;
    case 6: a0 = alo - 2, a1 = alo - 1, b0 = lo - 1, b1 = hi + 1; break;
    default: a0 = ahi + 1, a1 = ahi + 2, b0 = lo - 1, b1 = hi + 1; break;
  }
  o.alo = a0, o.ahi = a1, o.blo = b0, o.bhi = b1;
  // Doubled x is b - a and doubled y is a + b, so the extremes come from opposite and from like
  // ends of the two ranges.
  o.xlo = b0 - a1, o.xhi = b1 - a0, o.ylo = a0 + b0, o.yhi = a1 + b1;
  return o;
}

const direction& SpaceTile::firstLinkedSide() const {
  for (int i = 0; i < 8; ++i)
    if (slots[i]) return side_of(i);
  return direction::nowhere;
}

const direction& SpaceTile::nextLinkedSide(const direction& side) const {
  // A side that is no compass side starts the loop at 8 and gives nowhere, so a walk that has
  // ended stays ended.
  for (int i = is_slot(side) ? side.slot() + 1 : 8; i < 8; ++i)
    if (slots[i]) return side_of(i);
  return direction::nowhere;
}

SpaceTile* SpaceTile::firstNeighbor(const SpaceTile* t, const direction& side) {
  if (!is_slot(side)) return nullptr;
  const int i = side.slot();
  if (!t->slots[i]) return nullptr;
  if (t->slotIsList(i)) return static_cast<NeighborZlink*>(t->slots[i])->tile;
  return static_cast<SpaceTile*>(t->slots[i]);
}

SpaceTile* SpaceTile::nextNeighbor(const SpaceTile* t, const SpaceTile* n, const direction& side) {
  if (!is_slot(side)) return nullptr;
  const int i = side.slot();
  if (!t->slotIsList(i)) return nullptr;
  // Finds n again from the head, so n must still be in the slot: removing it before asking for the
  // next ends the walk. A tile must not stand twice in one list either, because the search stops
  // at its first cell and the walk would go round forever.
  for (NeighborZlink* c = static_cast<NeighborZlink*>(t->slots[i]); c; c = c->next)
    if (c->tile == n) return c->next ? c->next->tile : nullptr;
  return nullptr;
}

bool SpaceTile::hasNeighbor(const SpaceTile* a, const SpaceTile* b, const direction& side) {
  for (SpaceTile* n = firstNeighbor(a, side); n; n = nextNeighbor(a, n, side))
    if (n == b) return true;
  return false;
}

bool SpaceTile::spansOverlap(const SpaceTile* a, const SpaceTile* b, const direction& side) {
  if (!is_slot(side)) return false;
  int32_t a0, a1, b0, b1;
  a->sideSpan(static_cast<int>(side.code()), a0, a1);
  b->sideSpan(static_cast<int>(side.opposite().code()), b0, b1);
  // Closed intervals: spans 0..4 and 4..8 overlap at 4.
  return b1 >= a0 && a1 >= b0;
}

bool SpaceTile::isAdjacent(const SpaceTile* a, const SpaceTile* b, const direction& side) {
  if (!is_slot(side)) return false;
  const int slot = side.slot();
  const int64_t s = outward_of(*a, slot);
  const int64_t u = outward_of(*b, kOpposite[slot]);
  // One step beyond: no grid point lies between the two bounds.  Grid
  // points have even doubled x and y and whole a and b, so a gap of two is
  // a step only across an x or y side whose bound is even.
  const int64_t gap = -u - s;
  // With a north bound of 4 facing a south bound of 6 the gap is 2 and s is even, so the tiles
  // touch. With 5 and 7 the gap is also 2, but the grid row at 6 lies between them. Across a
  // diagonal side only a gap of 1 counts.
  if (gap == 2) {
    if (side.isDiagonal() || (s & 1) != 0) return false;
  } else if (gap != 1) {
    return false;
  }
  return spansOverlap(a, b, side);
}

// -- plane life ------------------------------------------------------------------------

void SpaceTilePlane::init(int count) {
  if (count < 1) count = 1;
  // The old index and records go before new ones are made for the new count. Unlike reset, init
  // also puts the merge, octagonal and classify options back to their defaults.
  delete index_;
  if (records_) {
    for (int i = 0; i < record_count_; ++i) delete[] records_[i].entries;
    delete[] records_;
  }
  index_ = new SpaceTileIndex("STile", count);
  records_ = new SpaceLayerRecord[static_cast<size_t>(count)];
  record_count_ = count;
  for (int i = 0; i < count; ++i) {
    // First above last makes the layer range start out empty.
    records_[i].first_layer = space_design_layer_count() + 1;
    records_[i].last_layer = 0;
    records_[i].index = i;
  }
  generation_ = 1;
  used_count_ = punch_count_ = fracture_count_ = 0;
  merge_ = true;
  octagonal_ = classify_ = classify_other_ = false;
  last_new_ = nullptr;
  links_.rewind();
  tiles_.rewind();
}

SpaceTilePlane::~SpaceTilePlane() {
  if (records_) {
    for (int i = 0; i < record_count_; ++i) delete[] records_[i].entries;
    delete[] records_;
  }
  // The holder must drop its pointers to this plane, and the picks with them, before the plane is
  // gone.
  space_tile_holder().release(this);
  space_tile_holder().routerGone(this);
  delete index_;
}

// Empties the plane for reuse but keeps its records and options. Every tile and link pointer taken
// earlier is invalid afterwards.
void SpaceTilePlane::reset() {
  ++generation_;
  used_count_ = punch_count_ = fracture_count_ = 0;
  if (index_) index_->newGeneration();
  links_.rewind();
  tiles_.rewind();
  last_new_ = nullptr;
}

// -- tiles -------------------------------------------------------------------------------

SpaceTile* SpaceTilePlane::allocTile(const octagon_bounds_ext& o, SpaceLayerRecord* record, bool superBlank,
                                     bool blank, bool zone) {
  SpaceTile* t = tiles_.alloc();
  static_cast<octagon_bounds&>(*t) = o;
  t->ext = o.ext & 0xFFFFFu;
  t->layer = record;
  t->kind = static_cast<uint8_t>((superBlank ? space_kind::kSuperBlank : 0) | (blank ? space_kind::kBlank : 0));
  if (zone) zoneTile(t);
  return t;
}

SpaceTile* SpaceTilePlane::newTile(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, SpaceLayerRecord* record,
                                   bool superBlank, bool blank, bool zone) {
  octagon_bounds_ext o;
  static_cast<octagon_bounds&>(o) = box_octagon(xlo, ylo, xhi, yhi);
  return allocTile(o, record, superBlank, blank, zone);
}

SpaceTile* SpaceTilePlane::newBoxTile(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  return newRecordTile(xlo, ylo, xhi, yhi, 0);
}

SpaceTile* SpaceTilePlane::newRecordTile(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int index) {
  SpaceLayerRecord* r = record(index);
  // An index without a record gives null instead of a tile, so callers have to check.
  if (!r) return nullptr;
  return newTile(xlo, ylo, xhi, yhi, r, false, false, true);
}

void SpaceTilePlane::newBlankTiles(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  // Record 0 and records beyond the design's layers get a blank tile in any case, real layers only
  // when flagged. With 3 layers and 5 records, 0 and 4 are filled always and 1 to 3 by their flag.
  for (int i = 0; i < record_count_; ++i)
    if (i < 1 || i > space_design_layer_count() || space_layer_blank_flag(i))
      newTile(xlo, ylo, xhi, yhi, &records_[i], true, true, true);
}

SpaceTile* SpaceTilePlane::copyTile(const SpaceTile* t) {
  SpaceTile* c = tiles_.alloc();
  // Copies the whole record; the lines after it undo what two tiles cannot share. The slots are
  // cleared because their cells belong to the original, the list bits go with them, and state 0
  // says the copy is not in the index. The blank marks stay until the caller resets them.
  std::memcpy(static_cast<void*>(c), static_cast<const void*>(t), sizeof(SpaceTile));
  std::memset(c->slots, 0, sizeof c->slots);
  c->side_bits &= 0xFF00u;
  c->generation = 0;
  c->next = nullptr;
  c->state = 0;
  if (c->isUsed()) ++used_count_;
  return c;
}

void SpaceTilePlane::freeTile(SpaceTile* t) {
  if (!t) return;
  // The tile must leave the index and its neighbours' slots before its memory returns to the pool,
  // or both would point at a record that may be handed out again.
  if (t->isZoned()) unzoneTile(t);
  unlinkAll(t);
  if (t->isUsed()) --used_count_;
  if (last_new_ == t) last_new_ = nullptr;
  tiles_.free(t);
}

void SpaceTilePlane::zoneTile(SpaceTile* t) {
  // The kZoned bit mirrors membership in the index, so a repeated call does nothing. cutAt and
  // mergeSide take a tile out before changing its bounds and put it back afterwards.
  if (t->isZoned()) return;
  index_->zoneTile(t, true);
  t->state |= space_state::kZoned;
}

void SpaceTilePlane::unzoneTile(SpaceTile* t) {
  if (!t->isZoned()) return;
  index_->zoneTile(t, false);
  t->state &= static_cast<uint8_t>(~space_state::kZoned);
}

// -- neighbour links --------------------------------------------------------------------------

namespace {

// The slot-level operations; cells come from and go back to the pool.
void add_to_slot(space_block_pool<NeighborZlink>& pool, SpaceTile* t, int i, SpaceTile* n) {
  if (!t->slots[i]) {
    t->slots[i] = n;
    return;
  }
  NeighborZlink* c = pool.alloc();
  c->tile = n;
  // The second neighbour turns the direct pointer into a list: the old tile gets a cell of its own
  // behind the new one, and the list bit is set. Later neighbours go in at the head.
  if (!t->slotIsList(i)) {
    NeighborZlink* old = pool.alloc();
    old->tile = static_cast<SpaceTile*>(t->slots[i]);
    old->next = nullptr;
    c->next = old;
    t->side_bits |= 1u << i;
  } else {
    c->next = static_cast<NeighborZlink*>(t->slots[i]);
  }
  t->slots[i] = c;
}

// Removes n from the slot; a list left with one cell becomes a direct
// pointer again.  False when n was not there.
bool remove_from_slot(space_block_pool<NeighborZlink>& pool, SpaceTile* t, int i, SpaceTile* n) {
  if (!t->slots[i]) return false;
  if (!t->slotIsList(i)) {
    if (t->slots[i] != n) return false;
    t->slots[i] = nullptr;
    return true;
  }
  // p starts at the slot itself, so taking out the first cell needs no separate case.
  NeighborZlink** p = reinterpret_cast<NeighborZlink**>(&t->slots[i]);
  for (; *p; p = &(*p)->next) {
    if ((*p)->tile == n) {
      NeighborZlink* c = *p;
      *p = c->next;
      pool.free(c);
      NeighborZlink* head = static_cast<NeighborZlink*>(t->slots[i]);
      // One cell left means a direct pointer again: removing A from the list A, B leaves B in the
      // slot, frees B's cell and clears the list bit. Other code relies on that bit to know what
      // the slot points to.
      if (head && !head->next) {
        t->slots[i] = head->tile;
        pool.free(head);
        t->side_bits &= ~(1u << i);
      } else if (!head) {
        t->side_bits &= ~(1u << i);
      }
      return true;
    }
  }
  return false;
}

// Replaces a by b in the slot, in place.
void replace_in_slot(SpaceTile* t, int i, SpaceTile* a, SpaceTile* b) {
  // Cells and their order stay as they are, so nothing is taken from or returned to the pool.
  if (!t->slots[i]) return;
  if (!t->slotIsList(i)) {
    if (t->slots[i] == a) t->slots[i] = b;
    return;
  }
  for (NeighborZlink* c = static_cast<NeighborZlink*>(t->slots[i]); c; c = c->next)
    if (c->tile == a) c->tile = b;
}

void free_slot_cells(space_block_pool<NeighborZlink>& pool, SpaceTile* t, int i) {
  if (t->slotIsList(i)) {
    for (NeighborZlink* c = static_cast<NeighborZlink*>(t->slots[i]); c;) {
      // Read before the free, since the cell belongs to the pool afterwards. Only this tile's end
      // is cleared; the neighbours' links back must be removed separately.
      NeighborZlink* n = c->next;
      pool.free(c);
      c = n;
    }
  }
  t->slots[i] = nullptr;
  t->side_bits &= ~(1u << i);
}

}  // namespace

void SpaceTilePlane::linkNeighbors(SpaceTile* a, SpaceTile* b, const direction& side) {
  // Does not look for an existing link, so callers that may meet one test hasNeighbor first to
  // keep duplicates out of the lists.
  if (!is_slot(side) || !a || !b || a == b) return;
  const int i = side.slot(), o = kOpposite[i];
  add_to_slot(links_, a, i, b);
  add_to_slot(links_, b, o, a);
  // Each end records whether the other is blank. Unlinking leaves the mark set; gatherNeighbors
  // clears the marks of all sides.
  if (b->isBlank()) a->side_bits |= 0x100u << i;
  if (a->isBlank()) b->side_bits |= 0x100u << o;
}

void SpaceTilePlane::unlinkNeighbors(SpaceTile* a, SpaceTile* b, const direction& side) {
  if (!is_slot(side) || !a || !b) return;
  const int i = side.slot();
  remove_from_slot(links_, a, i, b);
  remove_from_slot(links_, b, kOpposite[i], a);
}

void SpaceTilePlane::removeLink(SpaceTile* a, SpaceTile* b, const direction& side) {
  if (!is_slot(side) || !a || !b) return;
  // Removes a's end alone; b keeps its link to a until the caller deals with it.
  remove_from_slot(links_, a, side.slot(), b);
}

void SpaceTilePlane::dropSideLinks(SpaceTile* a, const direction& side) {
  if (!is_slot(side)) return;
  const int i = side.slot(), o = kOpposite[i];
  // Only the neighbours' ends go during the walk. The tile's own list must stay whole for
  // nextNeighbor and is freed in one go afterwards.
  for (SpaceTile* n = SpaceTile::firstNeighbor(a, side); n; n = SpaceTile::nextNeighbor(a, n, side))
    remove_from_slot(links_, n, o, a);
  free_slot_cells(links_, a, i);
}

void SpaceTilePlane::unlinkAll(SpaceTile* a) {
  for (int i = 0; i < 8; ++i)
    if (a->slots[i]) dropSideLinks(a, side_of(i));
}

void SpaceTilePlane::moveSideLinks(SpaceTile* a, SpaceTile* b, const direction& side) {
  if (!is_slot(side) || a == b) return;
  const int i = side.slot(), o = kOpposite[i];
  if (!a->slots[i]) return;
  // With nothing on b's side the whole slot changes owner: the neighbours are pointed at b while
  // a's list can still be walked, then the pointer and its list bit move over without touching the
  // pool.
  if (!b->slots[i]) {
    for (SpaceTile* n = SpaceTile::firstNeighbor(a, side); n; n = SpaceTile::nextNeighbor(a, n, side))
      replace_in_slot(n, o, a, b);
    b->slots[i] = a->slots[i];
    if (a->slotIsList(i)) b->side_bits |= 1u << i;
    a->slots[i] = nullptr;
    a->side_bits &= ~(1u << i);
  } else {
    // B has neighbours there already: hand them over one by one.
    while (SpaceTile* n = SpaceTile::firstNeighbor(a, side)) {
      // Taking the link off a first is what ends the loop, as each pass removes the head. The
      // neighbour may already be linked to b, hence the test below.
      unlinkNeighbors(a, n, side);
      if (!SpaceTile::hasNeighbor(b, n, side)) linkNeighbors(b, n, side);
    }
  }
  // The direct transfer bypasses linkNeighbors, which would have set b's blank mark, so it is
  // carried over here.
  if (a->hasBlankNeighbor(i)) b->side_bits |= 0x100u << i;
}

void SpaceTilePlane::shareSideLinks(SpaceTile* a, SpaceTile* b, const direction& side) {
  // a keeps its links; b gains those neighbours that really lie across its side and are not linked
  // to it yet.
  for (SpaceTile* n = SpaceTile::firstNeighbor(a, side); n; n = SpaceTile::nextNeighbor(a, n, side))
    if (SpaceTile::isAdjacent(b, n, side) && !SpaceTile::hasNeighbor(b, n, side)) linkNeighbors(b, n, side);
}

void SpaceTilePlane::mergeSideLinks(SpaceTile* a, SpaceTile* b, const direction& side) {
  // Hands over every neighbour without testing adjacency, and leaves a's side empty.
  while (SpaceTile* n = SpaceTile::firstNeighbor(a, side)) {
    unlinkNeighbors(a, n, side);
    if (!SpaceTile::hasNeighbor(b, n, side)) linkNeighbors(b, n, side);
  }
}

SpaceTile* SpaceTilePlane::sideNeighbors(SpaceTile* a, const direction& side) {
  if (!is_slot(side)) return nullptr;
  // Blank neighbours are expanded before the walk, so the list is built from the links as they
  // stand afterwards.
  if (a->hasBlankNeighbor(side.slot())) expandSideNeighbors(a, side);
  SpaceTile* head = nullptr;
  SpaceTile** tail = &head;
  for (SpaceTile* n = SpaceTile::firstNeighbor(a, side); n; n = SpaceTile::nextNeighbor(a, n, side)) {
    *tail = n;
    // The result is threaded through the tiles' own next fields, not the cells', so it lasts only
    // until something else writes next, such as another call that lists one of the same tiles.
    tail = &n->next;
  }
  *tail = nullptr;
  return head;
}

// Takes every link of the tile away (from both ends) and lists its former
// neighbours once each.
void SpaceTilePlane::gatherNeighbors(SpaceTile* t, std::vector<SpaceTile*>& out) {
  for (int i = 0; i < 8; ++i) {
    if (!t->slots[i]) continue;
    const direction& side = side_of(i);
    for (SpaceTile* n = SpaceTile::firstNeighbor(t, side); n; n = SpaceTile::nextNeighbor(t, n, side)) {
      remove_from_slot(links_, n, kOpposite[i], t);
      // The list is added to, not cleared, so mergeSide can collect the neighbours of two tiles in
      // it. The search keeps out a tile that was linked across several sides or to both.
      if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
    free_slot_cells(links_, t, i);
  }
  // The blank marks go with the links and are set again by linkNeighbors when the tile is
  // relinked.
  t->side_bits &= ~0xFF00u;
}

// Links two tiles on every side across which they face each other (the four
// axis sides, all eight with the octagonal option).
void SpaceTilePlane::linkIfAdjacent(SpaceTile* a, SpaceTile* b) {
  if (a == b) return;
  // Tiles more than two doubled units apart in x or y cannot touch, which spares most pairs the
  // work per side.
  if (b->xlo > a->xhi + 2 || a->xlo > b->xhi + 2 || b->ylo > a->yhi + 2 || a->ylo > b->yhi + 2) return;
  const int sides = octagonal_ ? 8 : 4;
  for (int i = 0; i < sides; ++i) {
    // The bounds must lie one or two units apart before the spans matter.
    const int64_t gap = -outward_of(*b, kOpposite[i]) - outward_of(*a, i);
    if (gap != 1 && gap != 2) continue;
    const direction& side = side_of(i);
    // The loop goes on after a link is made, since two octagons can face each other across more
    // than one side. The hasNeighbor test lets the call be repeated for a pair already linked.
    if (SpaceTile::isAdjacent(a, b, side) && !SpaceTile::hasNeighbor(a, b, side)) linkNeighbors(a, b, side);
  }
}
