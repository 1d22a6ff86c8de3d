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

// The layer widths of a fat search: every layer's wire width raised to the
// pair's fat width on it (its pitch grown as much) and the half-grid
// offsets the members ask of the layers put on their wire grids, so that
// member centre lines a whole number of grid steps apart land on grid lines
// either side of a fat centre line between them.  Answers the larger of
// half the fat width and the gap (of the first member's layer when it has
// one).  The restore gives every layer back what the set took; a restore
// without a set does nothing.
int32_t dp_set_pair_layer_widths(wire_typ* const* wires, int n);
void dp_restore_pair_layer_widths();
// Puts the offsets of the set on the layers' wire grids (apply) or takes
// them off again; an axis that had no grid of the layer's own before the
// offset was put on falls back to the design's grid again.  Nothing without
// a set, or when the offsets already stand as asked.
void dp_apply_pair_offsets(bool apply);
bool dp_pair_offsets_applied();
// Takes the offsets off for its lifetime (members are judged on the grids
// they are drawn on) and puts back what it took.
struct dp_pair_offsets_off {
  bool was_on = dp_pair_offsets_applied();
  dp_pair_offsets_off() { dp_apply_pair_offsets(false); }
  ~dp_pair_offsets_off() {
    if (was_on) dp_apply_pair_offsets(true);
  }
  dp_pair_offsets_off(const dp_pair_offsets_off&) = delete;
  dp_pair_offsets_off& operator=(const dp_pair_offsets_off&) = delete;
};

// Sets every layer's wire grid aside (steps and offsets 0) once, and puts
// them back.
void dp_save_layer_grids();
void dp_restore_layer_grids();
bool dp_layer_grids_saved();
// The layer's wire grid step on the axis (x when x_axis) as the design has
// it, also while the grids are set aside; 0 or less when it has none.
int32_t dp_layer_grid_step(int layer, bool x_axis);

// The box grown out to the layer's wire grid for a wire of the width (the
// saved grids are used while they are set aside).
void dp_snap_box_out(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi, int32_t width, int layer);
