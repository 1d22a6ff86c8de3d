// The conflicts between the wire and via grids and the manufacturing grid
// (run when grids or pitches are defined with checking on), and the off-grid
// tests of wiring, pins and vias that the design checker and the violation
// visitor run; while a visit collection runs they record why an object is
// off its grid (the visit hooks).
#pragma once

#include <cstdint>

struct grid_info_typ;
struct padstack_typ;
struct shape_typ;
struct term_typ;

// 0 no conflict, 1 an edge conflict (wire or via edges fall between pitch
// lines), 2 a step conflict (the step is not a multiple of the pitch).  The
// all-layers and all-vias forms report a conflict once per axis selector
// until the reports are reset.
int check_wire_grid_against_pitch(int layer, int32_t width, int32_t step, int32_t offset, int32_t pitch, int axis,
                                  bool report, bool all_layers);
int check_via_grid_against_pitch(const padstack_typ* via, int32_t step, int axis, int32_t offset, int32_t pitch,
                                 bool report, bool all_vias, int layer);
// Whether the via shapes and the layer's default wire width fit the pitch.
bool check_pitch_widths(int32_t pitch, int layer);
// Tests one grid of the table again after the layer's pitch changed, and
// every grid of the table.
void recheck_grid_against_pitch(const grid_info_typ* grid, int32_t pitch, int layer);
void recheck_all_grids_against_pitch(int32_t pitch, int layer);
void reset_grid_conflict_reports();

bool on_grid(int32_t value, int32_t step, int32_t offset);
// The off-grid tests (true when off).
bool via_off_grid(const term_typ* via);
// A path end on its layer's wire grid; the axis a segment runs along is not
// tested.
bool path_end_off_wire_grid(int32_t x, int32_t y, int layer, int32_t width, int dir);
bool shape_off_any_grid(const shape_typ* shape);
bool via_position_off_grid(const term_typ* via);
bool term_off_testpoint_grid(const term_typ* term);
// Whether a pin or SMD pad lies off its pin grid.
bool pin_off_grid(const term_typ* pin);
