// The drill and interconnect list ("dlx"): one hole record per drilled
// padstack, a numbered table of wire width and clearance pairs, and per net
// its path segments, in ten-thousandths of an inch.
#pragma once

#include <cstdint>

struct net_typ;

// A length in the file's unit: ten-thousandths of an inch, truncated
// toward zero after a nudge of 1e-6 away from it.
long to_dlx_units(int32_t length);

// 0 on success or when declined, 1 on failure.
int write_drill_file(const char* name);

// The wiring clean-up, a floor above, hands over the tidy-up that drops a
// power net's wires between two power sources (and its deleted wires)
// before the list counts and writes them.
void set_drill_list_power_cleanup(void (*clean)(net_typ* net, int* open));
