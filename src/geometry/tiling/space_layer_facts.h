// The facts of a design layer that the free-space tiling reads: its wire
// width, its two clearance values, flag bit 0 of its flag byte (layers that
// get SuperBlank tiles) and its visibility.  The layer record does not carry
// them yet; until it does they are kept here, all zero (and visible) unless
// set.
#pragma once

#include <cstdint>

int32_t space_layer_wire_width(int layer);
// which: 0 the first clearance value, 1 the second.
int32_t space_layer_clearance(int layer, int which);
bool space_layer_blank_flag(int layer);
bool space_layer_visible(int layer);
void set_space_layer_facts(int layer, int32_t wire_width, int32_t clearance1, int32_t clearance2, bool blank_flag,
                           bool visible);
void clear_space_layer_facts();
