// Via shift: a via moved by an offset, with the wires that end on it
// repaired so that they still reach it, and the moves that push the
// wiring in the via's way aside first.  Every change is an undoable edit;
// the operations that can fail work inside a checkpoint of their own.
#pragma once

#include <cstdint>
#include <vector>

struct shape_typ;
struct term_typ;
struct wire_typ;

// Moves the via by (dx, dy) and reconnects every wire ending on it (a
// zero-length stub follows the via, or becomes a segment to the wire's
// other end when the via leaves that end's pad; any other wire gains a
// segment from the via's new place to its old end).  Unless keep_ends is
// set the wires are added to the collector, or without one have their
// collinear runs merged, loops and notches removed.  With skip_simple_links
// the wires on a jumper layer and the single segments between two vias
// are left alone.  1 on success, 0 when the interactive check finds the
// via in conflict afterwards.
int finish_via_shift(term_typ* via, int32_t dx, int32_t dy, bool keep_ends, bool skip_simple_links,
                     std::vector<wire_typ*>* collector);
int finish_via_shift_collect(term_typ* via, int32_t dx, int32_t dy, bool keep_ends,
                             std::vector<wire_typ*>* collector);
// The via moved by (dx, dy) in the push direction already set: when the
// wiring in the sweep blocks it, the sweep is expelled first (the via-push
// switch on, so vias in the way move too).  Mode 1 moves it and repairs
// its wires, mode 7 moves the terminal alone.  0 on success, else
// negative; a failure leaves the design as it was.
int shift_via_with_push(term_typ* via, int32_t dx, int32_t dy, int mode);
int shift_via_pushing(term_typ* via, int32_t dx, int32_t dy);
// The via moved to (x, y) in one straight step, or in two orthogonal ones
// (the vertical first, else the horizontal first).  0 when it stands
// there afterwards, 1 when the moves failed (nothing changed) or it is no
// via.
int auto_shift_via(term_typ* via, int32_t x, int32_t y);
// 1 when the via, displaced by (dx, dy), still keeps its clearance to the
// neighbouring terminal shape on the layer they share at an end.
int test_offset_push(shape_typ* via_shape, shape_typ* moving_shape, shape_typ* neighbour, int32_t dx, int32_t dy);
// The wires ending on the terminal that are in conflict.
int count_conflicting_wires_at_terminal(term_typ* terminal);
// Puts a piece from the point to the wire's first point in front of the
// wire, undoably, zoned when the wire's first piece is; false when it cannot
// be made.
bool prepend_wire_piece(wire_typ* w, int32_t x, int32_t y);
