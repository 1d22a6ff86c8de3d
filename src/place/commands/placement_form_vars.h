// The placement forms' GUI variables that other forms show too.
#pragma once

// The placement grid of the grid forms: "pcb_place_grid", "setup_place_grid",
// "enable_plc_major", "plc_major_grid_factor" and, in PCB mode,
// "pcb_smd_grid" and "pcb_pth_grid"; in IC mode the pitches and offsets in
// x and y ("ic_place_grid_x", "plcGridX", "ic_plc_offset_x" ...).
void write_place_grid_variables();
