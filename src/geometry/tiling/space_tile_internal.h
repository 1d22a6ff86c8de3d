// Shared helpers of the tiling units: sides by slot, and the octagon of a box.
#pragma once

#include <cstdint>

#include "geometry/direction.h"
#include "geometry/octagon.h"

namespace space_tiling {

// Slot order N, S, E, W, NE, SW, SE, NW.
inline const direction& side_of(int slot) {
  static const direction* const kSides[8] = {&direction::N,  &direction::S,  &direction::E,  &direction::W,
                                             &direction::NE, &direction::SW, &direction::SE, &direction::NW};
  return *kSides[slot];
}
constexpr int kOpposite[8] = {1, 0, 3, 2, 5, 4, 7, 6};
inline int code_of(int slot) { return slot + 1; }
// The width of the gap between two tiles across a side of that slot.
inline int32_t step_of(int slot) { return slot < 4 ? 2 : 1; }
inline bool is_slot(const direction& d) { return d.isCompass(); }

// Bound indexes of octagon_bounds_ext by slot.
constexpr int kBoundOf[8] = {octagon_bounds_ext::YHI, octagon_bounds_ext::YLO, octagon_bounds_ext::XHI,
                             octagon_bounds_ext::XLO, octagon_bounds_ext::BHI, octagon_bounds_ext::BLO,
                             octagon_bounds_ext::ALO, octagon_bounds_ext::AHI};
inline bool outward_positive(int slot) { return slot == 0 || slot == 2 || slot == 4 || slot == 7; }

// A side's bound counted outward (see octagon_bounds::outwardBound), by slot.
inline int64_t outward_of(const octagon_bounds& o, int slot) {
  switch (slot) {
    case 0: return o.yhi;
    case 1: return -static_cast<int64_t>(o.ylo);
    case 2: return o.xhi;
    case 3: return -static_cast<int64_t>(o.xlo);
    case 4: return o.bhi;
    case 5: return -static_cast<int64_t>(o.blo);
    case 6: return -static_cast<int64_t>(o.alo);
    default: return o.ahi;
  }
}

// The octagon of a box given in design units.
inline octagon_bounds box_octagon(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  octagon_bounds o;
  o.xlo = 2 * xlo, o.xhi = 2 * xhi, o.ylo = 2 * ylo, o.yhi = 2 * yhi;
  o.alo = ylo - xhi, o.ahi = yhi - xlo, o.blo = xlo + ylo, o.bhi = xhi + yhi;
  return o;
}

// Closed overlap of the four coordinate ranges.
inline bool overlaps4(const octagon_bounds& a, const octagon_bounds& b) {
  return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi && a.alo <= b.ahi &&
         b.alo <= a.ahi && a.blo <= b.bhi && b.blo <= a.bhi;
}

// Tightens every bound to the extreme its coordinate reaches over the grid
// points of the octagon, which it leaves as they are; false when there are
// none.
bool tighten_octagon(octagon_bounds& o);

// Whether two octagons share a point (after tightening the common part).
bool octagons_intersect(const octagon_bounds& a, const octagon_bounds& b);

}  // namespace space_tiling
