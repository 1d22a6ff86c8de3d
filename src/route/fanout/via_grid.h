// The via grid of the design and the choice of a via between two layers.
#pragma once

#include <cstdint>

struct padstack_typ;
struct term_typ;

// The via grid (the design's for a null via): pitches and offsets; a pitch
// of 0 means no grid in that axis.
void get_via_grid(const term_typ* via, int32_t* pitch_x, int32_t* pitch_y, int32_t* offset_x, int32_t* offset_y);
void set_via_grid(int32_t pitch_x, int32_t pitch_y, int32_t offset_x, int32_t offset_y);
// The nearest grid coordinate (unchanged without a grid in that axis).
int32_t snap_x_to_via_grid(int32_t x, const term_typ* via);
int32_t snap_y_to_via_grid(int32_t y, const term_typ* via);
// The via padstack to use between two layers, or none.
padstack_typ* select_via_for_layers(int low, int high);
