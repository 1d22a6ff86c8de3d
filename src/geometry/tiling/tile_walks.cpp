/*
 * Steps through a tile's neighbours one at a time, keeping the position between calls: first()
 * restarts, and next() stays on the present side until it is used up, then goes on to the next
 * occupied slot.
 */
#include "geometry/tiling/tile_walks.h"

#include "geometry/direction.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/tiling/space_tile_internal.h"

using namespace space_tiling;

SpaceTile* space_neighbor_walk::first() {
  slot_ = -1;
  current_ = nullptr;
  return nextSide();
}

SpaceTile* space_neighbor_walk::next() {
  if (slot_ < 0 || slot_ > 7) return nullptr;
  if (current_ && tile_->slotIsList(slot_)) {
    if (SpaceTile* n = SpaceTile::nextNeighbor(tile_, current_, side_of(slot_))) return current_ = n;
  }
  return nextSide();
}

SpaceTile* space_neighbor_walk::nextSide() {
  for (++slot_; slot_ < 8; ++slot_) {
    // Expansion can replace the neighbours, so the slot is read afterwards.
    if (plane_ && tile_->hasBlankNeighbor(slot_)) plane_->expandSideNeighbors(tile_, side_of(slot_));
    if (tile_->slots[slot_]) return current_ = SpaceTile::firstNeighbor(tile_, side_of(slot_));
  }
  current_ = nullptr;
  return nullptr;
}

const direction& space_neighbor_walk::side() const {
  // Before first() and after the end no slot is valid.
  return slot_ >= 0 && slot_ < 8 ? side_of(slot_) : direction::nowhere;
}

SpaceTile* space_side_walk::first() { return current_ = SpaceTile::firstNeighbor(tile_, side_); }

SpaceTile* space_side_walk::next() {
  if (!current_) return nullptr;
  return current_ = SpaceTile::nextNeighbor(tile_, current_, side_);
}
