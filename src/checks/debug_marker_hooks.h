// The design view sits floors above the checker; a debug marker reaches its
// debug display list through this table.  Unset (no view), a marker is
// made and dropped.
#pragma once

#include <cstdint>

struct debug_marker_hooks {
  // Keeps the box on the layer for every later redraw and draws it now.
  void (*show)(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) = nullptr;
};
extern debug_marker_hooks debug_marker_hook_table;
