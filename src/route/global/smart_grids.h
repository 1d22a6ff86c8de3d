// The grids of the smart routing strategy and the via keep-out grid.
//
// Smart routing seeds on a coarse via grid that leaves room for two wires
// between neighbouring vias and converges on the user's finer grid.  The
// two sets are kept as named grids ("smart_seeding_wire",
// "smart_seeding_via", "smart_converge_wire", "smart_converge_via"); while
// a set is active every switch puts one of them on the design's wire grid
// of all layers and via grid of all vias.
//
// The via keep-out grid ("viakeepout") becomes lines across the signal
// area on its pitch, owned by an area terminal of a special net, on which
// the checker forbids via centres.
#pragma once

#include <cstdint>

// "grid smart": the via grid becomes a multiple of the wire grid, the
// seeding via grid leaves two wires between vias, and the seeding grids
// are applied.  Returns 0, or 1 after `smartReqGrid` when a grid is
// missing or negative.
int grid_smart_command(int32_t wire_grid, int32_t via_grid, int32_t x_offset, int32_t y_offset);

// Both smart sets on, the named grids made or updated on the axes named
// (`grid_axis`, both by default), then the seeding grids applied (the
// converge grids once the completion passed 50%).
void setup_smart_grids(int32_t seeding_wire, int32_t seeding_via, int32_t converge_wire, int32_t converge_via,
                       int32_t x_offset, int32_t y_offset, int axis = 0);
void smart_seeding_grid();
void smart_converge_grid();

// Bits of `end_smart_grid`.
namespace smart_grid_bits {
constexpr int kVia = 1;
constexpr int kWire = 2;
}  // namespace smart_grid_bits
// Puts the converge grid back (without messages) and ends the smart grid
// of each kind named.
void end_smart_grid(int which);

// The keep-out lines of the "viakeepout" grid, made afresh; nothing
// without the grid.  Returns the number of lines made.
int build_via_keepout_grid();
