// Two listings of the design's connectivity: the network file, every net
// with its pins in the "(network" syntax of the design file, and the
// selected-nets file, the names of the selected nets one a line.
#pragma once

// 0 on success or when declined, 1 on failure.
int write_network_file(const char* name);
// An empty name is "$/selnets.ext"; a name that is refused (declined, or
// a directory) writes nothing.  0 on success or refusal, 1 on failure.
int write_selected_nets_file(const char* name);
