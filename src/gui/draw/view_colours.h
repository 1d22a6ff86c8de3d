// The colours the design view paints with: a colour slot of the colour map
// (background, signal layers, vias, pins, ...) as the design defined it,
// else the view's own default.
#pragma once

#include <cstdint>

// 0xRRGGBB of a colour slot (0 to 79).
uint32_t slot_rgb(int slot);
// 0xRRGGBB of a colour number (0 to 99) the design named; the default
// colour of slot 17 when it named none.
uint32_t colour_number_rgb(int number);
// The slot of a layer range: a range of several layers draws in the pin
// slot, one signal layer in its signal slot, a power layer in its power slot.
int layer_range_slot(int zlo, int zhi);
// The colour of a fraction (clamped to 0 to 1) on the ramp of the density
// and congestion displays: one of "routability_colors" entries running from
// the least to the most routability colour.
uint32_t ramp_color(double fraction);
