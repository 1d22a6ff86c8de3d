// What the pair measure tool and the pair checks show in the design view:
// the coupling zone outlines around the measured wire, its uncoupled
// stretches and coupling points, and, on every redraw, the stretches and
// phase errors of the paired wires the last check marked.  All of it in
// the select colour, over the design.
#pragma once

struct measure_point;
struct wire_typ;

// The measured wire's displays, as the tool's options ask for them.
void draw_measure_display();
// A path of (x, y, kind) entries to the end entry (0, 0): dashed lines
// between its points; an entry of kind 3 is an arc about its point, the
// next entry's x its radius, the x and y of the one after its start and
// extent (sixty-fourths of a degree).
void draw_measure_path(const measure_point* entries);
// The pieces of the wire's uncoupled stretches; with marked_only only for
// a wire the uncoupled-length check marked.
void draw_pair_segments(const wire_typ* wire, bool marked_only);
// The regions of the wire's coupling matches (a box half the pair spacing
// about each matched pair of points, crossed for a phase error); with
// marked_only only the phase errors, and only when the phase check marked
// the wire or its partner.
void draw_hug_region(const wire_typ* wire, bool marked_only);
// Every paired wire's marked stretches and phase errors, while the measure
// tool has been used.
void draw_pair_connections();
