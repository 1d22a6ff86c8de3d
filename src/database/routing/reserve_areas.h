// Reserve areas: rectangles kept free beside the pad rows of fine-pitch
// surface-mount components, one via deep, so that the routing before the
// fanout does not fill the strips where the pads' fanout vias must go.
#pragma once

#include <cstdint>

struct net_typ;
struct padstack_typ;
struct shape_typ;

// One area on the layer (direction 3 beside a top or bottom row, 1 beside a
// left or right column), zoned, on a dummy terminal of its own that carries
// the via's padstack and joins the net.
shape_typ* add_via_reserve_area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, int direction,
                                padstack_typ* via, net_typ* net);
// The areas of every component with more than 7 single-layer SMD pads, all
// on one layer: beside each outer row or column of more than 3 pads, one
// unit off the pads' copper, row_depth deep beside a row and column_depth
// beside a column.  Returns how many were made.
int build_via_reserve_areas(padstack_typ* via, int32_t row_depth, int32_t column_depth, net_typ* net);
