// The routing demand the device placement puts over its rows and the space
// between them: the window is cut into global cells (two per row piece, one
// per free rectangle between the pieces), each with the tracks that cross
// its left and bottom edges, and the components and the nets' spanning
// trees add crossings and internal wiring to the cells they pass.
#pragma once

#include <cstdint>

#include "geometry/box.h"
#include "ic/devplace/place_model.h"

// The tracks across the left and bottom edges of a box of the window.
struct dlp_cell_capacity {
  double left = 0, bottom = 0;
};
// With `layers` routing layers split between the two directions (each
// share at least 1) and the routing pitches; columns swap the shares.
dlp_cell_capacity dlp_cell_capacity_of(const box_typ& b, int layers, int32_t pitch_x, int32_t pitch_y,
                                        bool columns);

// Makes the window's global cells from its row segments.  0.
int dlp_build_density_cells(dlp_design& d);
// Fills the window's global cells from the current placement.  0.
int dlp_compute_density(dlp_design& d);
// The analyzer job: the cells, then their figures.  0.
int dlp_analyze_density(dlp_design& d);
