// The debug display list: the marker squares the checker puts on corners
// while debugging, kept so that every redraw shows them again over the
// design, each in its layer's colour while its layer is shown.
#pragma once

#include <cstdint>
#include <vector>

struct debug_marker_box {
  int32_t xlo, ylo, xhi, yhi;
  int layer;
};

const std::vector<debug_marker_box>& debug_markers();
void clear_debug_markers();
// Redraw step: every kept marker, outlined.
void draw_debug_markers();

namespace gui_display {
// Keeps the marker and draws it on the view at once (the display hook).
void add_debug_marker(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer);
}  // namespace gui_display
