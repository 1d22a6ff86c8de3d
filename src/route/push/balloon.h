// Ballooning: every routed segment takes a new width, kept where the wider
// segment meets nothing; a narrower width is always kept.
#pragma once

struct wire_typ;

// The number of the wire's segments whose width changed.  A positive value
// is the new width; any other stands for twice the default wire width of
// each segment's layer.
int balloon_wire(wire_typ* wire, int value);

// The whole-design pass, widened to the named control "balloon" (0: no
// pass).  The number of segments whose width changed.
int balloon_wires();
