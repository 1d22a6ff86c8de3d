// The free-space tiling sizes its planes by the design's layer count, which
// the database keeps a floor above; the database fills this in at start.
#pragma once

struct space_design_hook_table {
  int (*layer_count)() = nullptr;
};
extern space_design_hook_table space_design_hooks;

// The design's layer count (0 while nothing is installed).
inline int space_design_layer_count() {
  return space_design_hooks.layer_count ? space_design_hooks.layer_count() : 0;
}
