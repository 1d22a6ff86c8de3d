// The stub wire: a wire that exists in the database and the zone index but
// has no length yet, such as a connection between two terminals at one point.
#pragma once

struct wire_typ;

struct term_typ;

// Gives the wire one zero-length path shape at its from-terminal (or at the
// end given) on the layer (1-based; only the low 8 bits count), with the
// layer's wire width; the shape replaces any chain the wire had.  Returns
// the layer number.
int add_stub_wire_at_term(wire_typ* wire, int layer, const term_typ* at = nullptr);
// The wire width a layer's wires take by default: its layer rule's width,
// else the design rule's, else 0.
int layer_default_wire_width(int layer);
