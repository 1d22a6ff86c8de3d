// The clean-up after routing: the criticize sequence, V removal, and the
// repair of wire ends that miss their terminals.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;
struct wire_typ;

// -- V removal ------------------------------------------------------------------

// Cuts the Vs of every wire and at every junction point of the design.
void remove_v_all();
// The number of Vs cut in the wire (a wire outside the zone index is left).
int remove_v_wire(wire_typ* wire, bool zoned);
// Cuts the V of two consecutive segments running back against each other.
bool cut_v(shape_typ* p, shape_typ* q);
// Cuts the Vs of wires leaving the terminal 45 degrees apart.
void remove_v_at_via(term_typ* terminal);
// d diagonal and o orthogonal, both leaving the same terminal: d is made to
// run along o and turn where it is level with its end.  1 when cut.
int cut_v_at_via(shape_typ* d, shape_typ* o);

// -- v-notches and pad-exit jogs ---------------------------------------------------

// Up to the number of iterations over every wire ("cutshort" runs one).
void remove_v_notches(int iterations);
// The length of the middle segments removed; with the limit a notch's step
// may be no longer than the layer's pitch.
int remove_wire_v_notches(wire_typ* wire, bool zoned, int limit);
// One sweep from the wire's first end: -1 when the wire has no diagonal.
int v_notch_sweep(wire_typ* wire, bool zoned);
// 0 with the corner where q extended meets s, 1 when q, r, s is no notch.
int v_notch_corner(const shape_typ* q, const shape_typ* r, const shape_typ* s, int32_t* x, int32_t* y);
void remove_pad_exit_jogs();
int remove_wire_pad_exit_jogs(wire_typ* wire, bool zoned);
int pad_exit_jog(wire_typ* wire, const shape_typ* pad, bool zoned);
// The terminal's only rectangle or path on its own layers, or none.
const shape_typ* sole_pad_shape(const term_typ* terminal);

// -- the criticize pass -----------------------------------------------------------

// Raised while the criticize or corner pass runs.
bool criticize_in_progress();
void set_criticize_in_progress(bool on);

// Narrows the ends of every routed wire at pins where the rules ask for a
// taper (the selected wires while any is selected).
void taper_all_wire_ends();

// The fixed clean-up sequence after routing; the argument goes to the via
// usage check.
void criticize(int via_check);

// Reports (and with fix repairs, along one axis) wire ends that do not lie
// on their terminals; the number of mismatched ends.
int check_wire_endpoints(bool fix);
// One mismatched end (end 0 the segment's start, 1 its end); true when
// repaired.
bool fix_endpoint_mismatch(shape_typ* segment, term_typ* terminal, int end, bool fix);
