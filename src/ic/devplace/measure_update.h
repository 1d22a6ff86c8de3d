// The measurement of the wire the pair measure tool shows, brought up to
// date before the design view draws its uncoupled stretches and coupling
// points, and the coupling computation the pair checks ask for.
#pragma once

struct measure_state;
struct term_typ;

// The coupling of a pair between two ordered pins: every paired wire of the
// path from a to b and its partner get their uncoupled stretches, then the
// wire its coupling matches (stored in the wires' coupling records).  With
// check_phase set the path's records are also checked for phase at the net
// level, so that the matches carry their phase codes for the view.
void compute_pair_coupling(measure_state& state, term_typ* a, term_typ* b, int check_phase);

// For each pin pair of the measured wire's net, the coupling computed anew
// with the phase codes.  Nothing without a measured wire on a net.
void refresh_hug_data(measure_state& state);

// Registers the coupling computation with the pair checks.
void install_pair_coupling_hook();
