// Turning and mirroring shapes about a point in quarter turns, as a component
// move or its undo does: exact in integers, so that an undo lands on the
// very coordinates the shape had.
#pragma once

#include <cstdint>

struct shape_typ;

// The quarter turns (0 to 3) nearest the angle in degrees.
int quarter_turns(double degrees);

// Turns a rectangle, triangle or trapezoid by quarter turns and mirrors it
// (bit 0 mirrors x, bit 1 y) about (cx, cy), turning first or mirroring
// first as asked.  Other shape kinds are left as they are.  A rectangle whose
// point was its centre keeps it there, else the point is its low corner; a
// trapezoid is encoded again from its corners in their canonical order, so
// that a turn and the turn that undoes it leave the same encoding.  The
// caller takes a zoned shape out of the zone index around the change, and
// decides whether a shape that neither turns nor mirrors is encoded again.
void turn_shape_about(shape_typ* shape, int32_t cx, int32_t cy, int quarter, int mirror, bool rotate_first);
