// The measurement of the wire the pair measure tool shows, brought up to
// date before the design view draws its uncoupled stretches and coupling
// points.
#pragma once

struct measure_state;

// For each pin pair of the measured wire's net, every paired wire of the
// path between them and its partner get their uncoupled stretches and
// coupling matches anew, and the path's records are checked for phase (so
// that the matches carry their phase codes).  Nothing without a measured
// wire on a net.
void refresh_hug_data(measure_state& state);
