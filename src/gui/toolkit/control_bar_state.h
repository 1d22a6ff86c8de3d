// What a control bar keeps in the profile section of its name between
// runs: whether it floated, where and how large its floating frame was,
// the side it docked on and, for a resizable bar, its docked extents.
#pragma once

#include <cstdint>

struct control_bar_state {
  bool floats = false;                // its window is not the main frame's child
  int32_t orientation = 12;           // 0 or 12 any side, 4 horizontal, 8 vertical
  int32_t dock_style = 0xF000;
  int32_t alignment = -1;             // the side's flag it docked at last, -1 never
  bool resizable = false;
  int docked_width = 0, docked_height = 0;
  int float_x = -1, float_y = -1;
  int float_width = 0, float_height = 0;
};

// The values a placement starts from, which the saved state may change.
struct bar_placement {
  int placement = 16;  // 16 (or 48, or 0) dock, 32 float
  int orientation = 0;
  int dock_style = 0;
  int side = 3;
  int float_x = 0, float_y = 0;
};

void save_control_bar_state(const char* section, const control_bar_state& bar);
// Reads the section in its order, stopping at the first value missing or
// malformed where the reading cannot go on: an older version, no "Float"
// of 0 or 1, no orientation word.  The float position and the extents go
// into the bar too; orientation and dock style only into the placement.
void restore_control_bar_state(const char* section, control_bar_state& bar, bar_placement& place);
