// The animated zoom: the view moves to a box in thirty steps, and while it
// moves each redraw is a sketch of the largest objects in view within a
// fixed budget, so that every step draws quickly.
#pragma once

#include <cstdint>

constexpr int kSketchBudget = 650;

// Moves the view to the box (nothing when it is within three pixels of the
// view already); the last step shows the box itself, then the view is
// drawn in full.
void animate_zoom(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
// The sketch of one step: the shapes in view, largest first, up to the
// budget.
void draw_motion_sketch();
// Shapes the last redraw drew.
long long last_redraw_shapes();
