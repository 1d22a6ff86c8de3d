// The ring option of the proute command: bands of parallel power rings, one
// per named net, around a set of components on one or two primary layers.
#pragma once

// Reads the option's sub-lists and builds the rings; 0 when the request was
// carried out (also when a layer check abandoned it), 1 after an error of
// the command line.
int proute_ring_command();
