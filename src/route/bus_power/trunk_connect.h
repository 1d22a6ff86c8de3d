// The common last step of the power-routing kinds: a terminal is joined to
// a target shape (a trunk or another terminal's shape) by reusing or making
// a connection that the kind then shapes or leaves to the router.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;
struct wire_typ;

// 1 when a connection exists or was made (*joined set when nothing needed
// making), 0 when the target is not usable.
int connect_to_trunk(shape_typ* a, term_typ* t, int32_t x, int32_t y, int direction, bool* joined);
// Deletes the longest shape-less connection between the two terminals; 1
// when one was deleted.
int delete_longest_wire(term_typ* a, term_typ* b, bool skip_routed_globally);
// Whether the terminal, or the wiring at it, already touches the target.
bool terminal_reaches_shape(term_typ* t, term_typ* target, const shape_typ* a);
// A new guide of the net from a to b with a shape-less wire for it, marked
// for routing.
wire_typ* new_power_connection(term_typ* a, term_typ* b);
// Marks the connection for the router's completion passes.
void mark_for_routing(wire_typ* w);
