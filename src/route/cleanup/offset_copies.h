// Copies of a wire's path that run beside it at a distance: the corners of
// a copy lie where its offset segments meet, on the routing grid when asked,
// and the distance grows to what the copy's wire must keep from the path.
// Pushing a wire aside builds its new path this way.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;
struct wire_typ;

// The offset's magnitude grown by what a length a gains on a diagonal
// (a times the root of two, less a), keeping its sign; 0 counts as positive.
int32_t grow_by_diagonal_excess(int32_t offset, int32_t a);
// The distance two shapes' centre lines must keep: their clearance on the
// first shape's low layer plus half of each width.
int32_t required_separation(shape_typ* a, shape_typ* b);

struct offset_point {
  int32_t x = 0, y = 0;
};

// The end of the copy of s that starts at (sx, sy), at the distance from s,
// meeting the copy of its successor next (none: the foot of the
// perpendicular from s's end).  With a wire the distance grows to what a
// copy owned by it must keep from the rest of the chain.
offset_point offset_segment_end(shape_typ* s, shape_typ* next, int32_t distance, int32_t sx, int32_t sy, bool snap,
                                wire_typ* wire);
// A new chain of path shapes parallel to the chain from (x, y): not zoned,
// each shape owned as the one it copies, of that one's width with a wire
// and of the width given without.  A copied segment that the offset turned
// round is dropped and its neighbours cut to meet.
shape_typ* offset_path_chain(shape_typ* first, int32_t width, int32_t x, int32_t y, int32_t distance, bool snap,
                             wire_typ* wire);
// The largest centre distance a copy owned by the wire must keep from the
// run of the chain that keeps its first shape's direction; a via measured
// at a change of layer is handed back.
int32_t chain_separation(shape_typ* s, shape_typ* first, wire_typ* wire, term_typ** via);
// What a via like the from-terminal via of the shape's wire needs when it
// belongs to the given wire (0 without such a via); the via is handed back.
int32_t via_separation(shape_typ* s, wire_typ* wire, term_typ** via);
// The start points of the two copies at the distance on either side of the
// shape's first point.
void offset_start_points(const shape_typ* s, int32_t distance, bool snap, offset_point* a, offset_point* b);
