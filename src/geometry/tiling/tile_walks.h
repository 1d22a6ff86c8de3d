// The walks over a tile's neighbours: over all eight sides in slot order,
// and over one side.  Given a plane, the all-sides walk expands the Blank
// neighbours of a side (SpaceTilePlane::expandSideNeighbors) before it walks
// that side; without one it never expands.
#pragma once

class direction;
class SpaceTilePlane;
struct SpaceTile;

class space_neighbor_walk {
 public:
  explicit space_neighbor_walk(SpaceTile* tile, SpaceTilePlane* plane = nullptr) : tile_(tile), plane_(plane) {}
  SpaceTile* first();
  SpaceTile* next();
  // The side of the neighbour last returned.
  const direction& side() const;

 private:
  SpaceTile* nextSide();
  SpaceTile* tile_;
  SpaceTilePlane* plane_;
  int slot_ = -1;
  SpaceTile* current_ = nullptr;
};

class space_side_walk {
 public:
  space_side_walk(const SpaceTile* tile, const direction& side) : tile_(tile), side_(side) {}
  SpaceTile* first();
  SpaceTile* next();

 private:
  const SpaceTile* tile_;
  const direction& side_;
  SpaceTile* current_ = nullptr;
};
