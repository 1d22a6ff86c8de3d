// The placement weights of the nets that carry high-speed rules.  Before a
// run places anything, every net with a length window (on the net itself or
// on its from-to connections) or a pair membership gets a weight that the
// cost kernels multiply into its cost, and every component counts its pins
// on length-ruled nets, which the stepped scan reads.
#pragma once

// Counts the differential pairs (0 while the run ignores high-speed rules).
void plc_pair_net_setup();

// Weights every net from its length limits and pair membership; counts the
// nets weighted for length.  The factors follow the mode: a discrete run,
// and the small components' part of an interchange, weigh lighter.
void plc_high_speed_weights();

// A weighted small net that reaches a fixed component near the grid's edge
// weighs more, the nearer the edge the more: the kernels then pull the
// net's other components out towards the fixed one instead of leaving them
// in the middle of the board.
void plc_edge_net_weights();

// One more on the length-pin count of the component of every pin of the net.
void plc_count_length_pins(int net);
