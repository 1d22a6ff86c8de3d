// Vias whose pads are longer one way than the other (or sit off their
// centre): the wires at such a via vote on whether its long axis suits
// them, and it is turned by 90 degrees when they vote against it; a via
// whose wires all leave one side of a long pad is shifted toward them by the
// slack the pad leaves beyond them.
#pragma once

#include <cstdint>

struct padstack_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// The pad's shape on a layer: 0 square (or no pad), 2 wider than tall, 1
// taller than wide, as the via stands turned by the angle (whole degrees).
int pad_orientation(const padstack_typ* padstack, int layer, int rotation_degrees);

// The segment through which the wire leaves the via: the first (at its
// from-end) or last segment that reaches beyond half the pad's smaller side.
shape_typ* exit_segment(const wire_typ* wire, const term_typ* via, bool via_is_from);

// Examines one via: turns it when its wires vote against its pad's long
// axis, and shifts it toward its wires; force makes any conflict undo a
// turn or a shift.  Bit 0 of the result: turned; bit 1: shifted.
int rotate_or_offset_via(term_typ* via, bool force);
// Every via of every net that is not skipped (only the selected ones when
// wires are selected).
void rotate_and_offset_vias(bool force);

// The turned and shifted vias of the last run over the design.
struct via_rotation_counts {
  int rotated = 0, offset = 0;
};
via_rotation_counts last_via_rotation_counts();
