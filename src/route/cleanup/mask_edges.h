// Minimum mask edge length of IC designs: every edge of a layer's metal
// outline (the union of its wire and terminal copper) shorter than the
// layer rule's min_mask_edge_length is a violation the mask maker cannot
// draw.
#pragma once

#include <cstdint>

// Marks and counts the short edges within the area on the layers of the
// range whose rule gives a minimum.  The outline is that of the rectangles
// and orthogonal paths of wires and terminals; other copper is not measured.
int check_min_mask_edge_length(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first_layer, int last_layer);

// Lets the checker, a floor below, count through this.
void install_mask_edge_hook();
