// Routing directions of the global cells: the direction style, the pass
// that rebuilds the cells and marks their directions by it, the areas whose
// layer directions the user imposes, and the report of those areas.
#pragma once

#include <cstdint>
#include <cstdio>

// Layer codes of an area: 0 none, 1 vertical, 2 horizontal, 3 orthogonal.
// The request: 1 vertical, 2 horizontal, 3 by the area's aspect ratio.

// Style 1 by pin layer, 2 conduit, 3 by the layer panel; eco 0 or 1.
void set_layer_dir_mode(int style, int eco);
int layer_direction_style();
// Rebuilds the global cells and marks their directions by the style.
void layer_direction_pass();
// route_form: after "local_direction area", two corners and groups
// "(vertical_layer|horizontal_layer|orthogonal_layer layer...)" to the end
// of the command; otherwise after "groute_layer_dir" in a definition, two
// corners and groups "(layer vertical|horizontal|orthogonal)" or
// "(conduit_direction vertical|horizontal|as_aspect_ratio)" up to the
// definition's ")".  0 when done or after reporting a missing option, 1 on
// a syntax error.
int groute_layer_dir_command(bool route_form);
// Fills the codes (indexed by layer from 1) of unnamed layers with the
// direction most cells of the area have, records the area as a user
// conduit and writes the codes into the cells.
void apply_local_direction(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t* codes, int request);
void print_groute_layer_direction(FILE* f);
// The direction the user's local-direction areas give the layer over the
// box (xlo, ylo, xhi, yhi): 1 vertical, 2 horizontal; 0 where no such area
// lies over it with either, or the box lies outside the routing boundary.
int local_layer_direction(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer);
