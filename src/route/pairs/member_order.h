// The order members of a pair or bundle are joined to their pins in, so
// that their short joins do not cross: the member whose end lies best
// toward its pin goes first, the walk spreads out from it to both sides,
// and each member after the first hugs the neighbour joined before it.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "geometry/box.h"

// How a pad (or a path end) lies toward another across and along a
// direction (1 North, 2 South, 3 East, 4 West).
struct dp_pad_relation {
  int64_t overlap = 0;
  int64_t gap = INT_MAX;
  int64_t along = INT_MAX;
  // -1 or +1: the side across the direction the second box lies on; 0 in
  // line with the first.
  int side = 0;
};

// The relation of box b to box a across and along the direction; another
// direction leaves the record as it is, with side 0.
void dp_pad_pair_relation(dp_pad_relation* relation, const box_typ& a, const box_typ& b, int direction);

// -1 when a is the better relation (the larger overlap, then the smaller
// gap, then the shorter distance along), 1 when b is, 0 when they tie.
int dp_compare_pad_relations(const dp_pad_relation& a, const dp_pad_relation& b);

// The relation of a member's end (its box, its own direction end_dir and
// its end point) to its pin: the pin's copper box on the end's layer, or
// the pin's location (lx, ly) when pin_box is null.  Direction 0 takes the
// end's own.  Across the end's own direction the side tells which way the
// end must turn to the pin.
dp_pad_relation dp_end_relation(const box_typ& end_box, int end_dir, int32_t px, int32_t py, const box_typ* pin_box,
                                int32_t lx, int32_t ly, int direction);

// One step of the walk: the position (in the members' order) joined now,
// the hug side it goes round (1 its stub's left, 2 its right, 0 none) and
// the position of the neighbour joined before it it hugs (-1 none).
struct dp_walk_step {
  int position = 0;
  int hug_side = 0;
  int neighbour = -1;
};

// The walk over the members' relations (one per position); best, when
// given, receives the position the walk judges best placed (the one the
// sense of pad-to-pad joins is judged by).
std::vector<dp_walk_step> dp_member_walk(const std::vector<dp_pad_relation>& relations, int* best = nullptr);

// Whether the members' pad-to-pad joins, travelling the direction from
// their a pads (union a_all) to their b pads (union b_all), are better run
// from the b pads back to the a pads: the unions do not meet, and the best
// placed member's a pad and the b union overlap across the direction
// exactly as its b pad and the a union do while the b pads span less across
// than the a pads, or only the first overlap holds and the b pads span less
// than nine tenths of the a pads' span.
bool dp_pads_run_reversed(const box_typ& a_pad, const box_typ& b_pad, const box_typ& a_all, const box_typ& b_all,
                          int direction);

// A shape of the neighbour member already joined: its box (copper, width
// included) and its direction (0 for no direction).
struct dp_neighbour_shape {
  box_typ box;
  int dir = 0;
};

// A member's end segment, from (ix, iy) to the end (*ex, *ey), running
// along an axis with copper half as wide as half either side, is cut back
// wherever a shape of its neighbour that runs across it (neither along it
// nor against it), grown by gap - 1, meets it: to that shape grown by half
// plus one, never back past (ix, iy).  True when the end moved.
bool dp_trim_against_neighbour(int32_t ix, int32_t iy, int32_t* ex, int32_t* ey, int32_t half, int32_t gap,
                               const std::vector<dp_neighbour_shape>& neighbour);

// A member's connection as its two ends: from (x1, y1), its from
// terminal's location, to (x2, y2), its to terminal's.
struct dp_term_edge {
  int member = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// How two member connections lie across each other: -1 when a goes before
// b (a on b's left looking along it, b on a's right), 1 when after, 0 when
// they cannot be ordered (one's ends straddle the other's line: fat
// terminals over each other), which is traced, at most ten times in a run.
int dp_cmpTermEdges(const dp_term_edge& a, const dp_term_edge& b);

// The members' connections in the order dp_cmpTermEdges gives, left first
// (each only passes the ones it goes after; pairs that cannot be ordered
// keep their order); unordered is set when some pair could not be ordered.
std::vector<dp_term_edge> dp_sort_term_edges(std::vector<dp_term_edge> edges, bool* unordered = nullptr);

// The way most members' connections go (1 North, 2 South, 3 East, 4
// West): the axis whose majority sense more members take; on a tie in
// those counts the larger distance in that sense, an axis on which the
// connections' from ends and to ends overlap across it counting for
// nothing when the other's do not.  North when nothing goes anywhere.
int dp_dominant_direction(const std::vector<dp_term_edge>& edges);
