// Jogs taken out of the two wires of a differential pair together.  The
// bend removal of one wire would straighten one member and leave its
// partner stepping beside it, the pair's gap lost; here a jog goes only
// when both members lose it and stay each other's offset.
#pragma once

#include <cstdint>

struct shape_typ;
struct wire_typ;

// The nearest of the partner's segments that run beside the segment (see
// dp_pair_segments), none when there is none.
shape_typ* partner_segment_alongside(const shape_typ* segment, const wire_typ* partner);

// The points of the pair's centre line beside a segment: the rounded means
// of the segment's ends and of its partner segment's, matched end to end
// the segment's way round.
struct pair_centre_points {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
pair_centre_points pair_centre_of(const shape_typ* segment, const shape_typ* partner_segment);

// Whether the segment belongs to a pair run: its wire realises a paired
// connection and the partner wire has a segment beside it.
bool dp_segment_has_partner(const shape_typ* segment);

// Takes the four-segment jogs out of a paired wire and its partner
// together, walking both ways round; the number of segments' jogs removed
// counted once per wire (0 for a wire without a partner).
int remove_pair_diagonal_jogs(wire_typ* wire);

// Notches go the same way: cut on one member alone, a notch would leave
// its partner's detour beside a straight run, so both middle segments move
// towards the mouth by the same depth and the members stay each other's
// offset.  The notch A, B, C of a paired wire (A and C running against each other,
// each of the three beside a segment of the partner's notch) cut on both
// members by the depth both mouths allow, within half the budget (the
// length each member may lose; kNoLengthLimit for none).  The length each
// member lost (both lose the same), 0 when the cut is refused.  The wire of
// A must be out of the zone index; the partner is taken out and put back.
int64_t dp_remove_pair_notch(shape_typ* a, shape_typ* b, shape_typ* c, int32_t budget);
