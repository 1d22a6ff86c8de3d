// Small steps the corner operations share: lengths, axes, points along a
// segment, and taking shapes out of the zone index and back.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "checks/corner_geometry.h"
#include "geometry/shape.h"

struct wire_typ;

namespace corner_steps {

inline int32_t manhattan(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return std::abs(x2 - x1) + std::abs(y2 - y1);
}
inline int32_t length(const shape_typ* s) { return manhattan(s->xpt, s->ypt, s->xsize, s->ysize); }
inline bool orthogonal(int dir) { return dir >= 1 && dir <= 4; }
inline bool diagonal(int dir) { return dir >= 5 && dir <= 8; }
inline bool vertical(const shape_typ* s) { return corner_axis_class(s->dir()) == 1; }
inline bool horizontal(const shape_typ* s) { return corner_axis_class(s->dir()) == 2; }

// A piece of wire this short (one resolution step along each axis) is what
// rounding leaves, and what the editor takes for a wire of its own: no cut
// may leave one.
constexpr int32_t kRoundingStep = 1;

// A 45-degree cut that takes `cut` off both legs of a corner, legs of
// `leg_a` and `leg_b` from the corner: the cut, taken to a leg's end where
// it would leave a rounding step of that leg; -1 when it still would leave
// one, or would run past a leg.
int32_t cut_leaving_no_step(int32_t cut, int32_t leg_a, int32_t leg_b);

// Which legs such a cut took whole that it was not asked to: the mitre
// then meets the segment beyond that leg itself, so there is no short piece
// between them to judge, and the segment must run on as the other leg ran
// (a 45-degree turn); one that turns back would meet the mitre at a sharp
// angle.
struct legs_taken {
  bool first = false, second = false, turns_back = false;
  legs_taken(int32_t asked, int32_t cut, const shape_typ* a, const shape_typ* b, const shape_typ* before,
             const shape_typ* after);
};

// A free copy of the shape (no successor, not zoned) with new points and
// the direction taken from them.
shape_typ* copy_with_points(const shape_typ* tmpl, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void free_chain(shape_typ* first);

// A point on the segment moved back onto the wire grid, toward the
// segment's start.
void snap_towards_start(const shape_typ* a, int32_t* x, int32_t* y);
// How far the point lies from the segment's start along its direction
// (negative before the start).
int32_t along_from_start(const shape_typ* a, int32_t x, int32_t y);

// The shape moved to new points, its direction, extensions and box made
// anew, and kept in the zone index when it was there.
void move_points(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, shape_typ* previous);

// Takes the shapes out of the zone index while the wire is zoned; put_back
// enters those taken again.
struct unzoned {
  shape_typ* taken[4] = {nullptr, nullptr, nullptr, nullptr};
  int count = 0;
  unzoned(bool zoned, shape_typ* a, shape_typ* b = nullptr, shape_typ* c = nullptr, shape_typ* d = nullptr);
  void put_back();
  ~unzoned() { put_back(); }
};

// Whether the wire may be changed by the corner operations at all: fixed
// wires, wires with either length mark, members of a pair whose partner is
// fixed and, with a layer filter, wires on other layers are left alone.
bool corner_wire_excluded(const wire_typ* wire);

// A member of a differential pair whose partner wire is fixed: changed
// alone it would step away from a partner that may not follow, and the
// pair would lose its gap.
bool partner_is_fixed(const wire_typ* wire);

}  // namespace corner_steps
