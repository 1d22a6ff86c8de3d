// The global route that pin optimisation runs before it assigns pins: the
// tile size chosen for the run and the router's settings of its own.
#pragma once

#include <cstdint>

// Runs the global router's passes for the run through the given runner of
// router command kinds (nothing when the run asks for no passes).
void pinopt_route_globally(int (*run_kind)(int kind));
// The tile multiplier by the size of the design: 1, 2 or 3.
int pinopt_tile_multiplier(int components, int pins);
// The least common multiple of the signal layers' wire grids, or 0.
int32_t pinopt_common_wire_grid();
// Chooses the global route's tile size from the run's "gtile_size" mode.
void pinopt_set_groute_tile_size();
