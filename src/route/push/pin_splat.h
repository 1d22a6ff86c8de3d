// The pin splat: a new wire segment laid across pins, vias or keepouts
// that cannot move is bent round each of them, outward across the
// segment, so that it stays about where it was put.  Everything is done
// with undoable edits inside a checkpoint of its own; a splat that fails
// leaves the design as it found it.
#pragma once

#include <vector>

struct shape_typ;
struct wire_typ;

// 1 when the segment stands without conflict afterwards (or had none to
// begin with: it is then only zoned), 0 when the splat failed and was
// rolled back.
int pin_splat(shape_typ* segment);
// pin_splat drawn quietly; a kept splat is replayed once in the caller's
// drawing mode so that the view shows it.
int try_pin_splat(shape_typ* segment);
// The segments laid together (a bus): the obstacles of all of them are
// pushed across the last one.  0 for an empty list or a failure.
int pin_splat_multiple(const std::vector<shape_typ*>& segments);

// What a splat takes apart and puts back: the segment is lent to a
// temporary wire between the same terminals while its obstacles are
// expelled, so that the push bends the segment alone and not the whole
// wire it belongs to.
struct splat_piece {
  wire_typ* wire = nullptr;
  wire_typ* temporary = nullptr;
  // The shape of the wire the segment followed; none when it was first.
  shape_typ* split = nullptr;
};

// The obstacles met by the segment (pins, vias, keepouts that do not
// move; not free junction points), with the segment lent out as above
// when there is one.  0 when a wire of another net is met, or nothing
// that could be pushed round; 1 otherwise (with no obstacle the segment
// met nothing at all and is zoned as it is).
int collect_splat_obstacles(shape_typ* segment, std::vector<shape_typ*>* obstacles, std::vector<splat_piece>* pieces);
// Gives the segment, and what the push chained after it, back to the wire
// after the split point; 1 when none of it conflicts any more.
int rejoin_splat_wire(shape_typ* segment, wire_typ* wire, shape_typ* split);
