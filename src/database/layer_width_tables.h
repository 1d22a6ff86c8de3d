// The layer width tables of a rule: each row gives one wire width per
// layer, and a net whose rule switches width by pin on takes the first row
// wide enough for its pads.
#pragma once

#include <cstdint>

// One row: one width per layer (layer n at index n-1), chained in
// ascending order of the first layer's width.
struct layer_width_table {
  layer_width_table* next = nullptr;
  int32_t* widths = nullptr;
  int count = 0;
};
