// The width of a pair routed as one fat wire: its members laid side by side
// at the pair's gap, their centre lines snapped to the wire grid when pair
// geometry snaps; the snap switch of the connection being routed; and the
// layer wire grids set aside while member wiring is computed off the grid.
#pragma once

#include <cstdint>
#include <vector>

struct wire_typ;

// The snap switch for the connection: on for an unpaired connection; for a
// paired one the "dp_snap_to_grid" control, or when that is unset on in IC
// mode and off otherwise.  Kept in dp_snap_to_grid_on.
void dp_init_snap_to_grid(const wire_typ* connection);

// The gap between the members on a layer number: the first member's
// resolved pair gap, else the largest gap the members' rules give; -1 when
// none.
int32_t dp_pair_gap(wire_typ* const* wires, int n, int layer);

// The fat width of the members on a layer number (the first wire's layer
// when negative), and the gap through gap.  With offsets (one per layer,
// x and y) the layer's half-grid offset is set where the members' middle
// falls between grid lines; with steps the layer's largest centre step is
// raised to the one found.
struct dp_layer_offset {
  int32_t x = 0, y = 0;
};
int32_t dp_pair_pitch(int32_t* gap, wire_typ* const* wires, int n, int layer, std::vector<dp_layer_offset>* offsets,
                      std::vector<int32_t>* steps);
// The same without offsets or steps: the pair distance the shape queries ask.
int32_t dp_pair_pitch_of_members(int32_t* gap, wire_typ* const* wires, int n, int layer);

// Sets every layer's wire grid aside (steps and offsets 0) once, and puts
// them back.
void dp_save_layer_grids();
void dp_restore_layer_grids();
bool dp_layer_grids_saved();

// The box grown out to the layer's wire grid for a wire of the width (the
// saved grids are used while they are set aside).
void dp_snap_box_out(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi, int32_t width, int layer);
