// Rule services of differential pairs: the partner wire of a paired wire and
// the time/length factor of a wire's compiled rule.
#pragma once

struct wire_typ;

// The partner wire of a paired wire (the nearest routed wire of the partner
// net), or none.
wire_typ* find_hug_pair_wire(const wire_typ* wire);
// The "time_length_factor" of the wire's compiled rule; 0 when none.
double wire_time_length_factor(const wire_typ* wire);
// Sets the design's "time_length_factor" (0 or less: none).
void set_time_length_factor(double factor);
