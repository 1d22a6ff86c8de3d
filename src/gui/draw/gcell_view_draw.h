// The global router's analysis views in the design view: what they fill,
// outline and label is drawn over the design with the colour ramp, and the
// ramp's legend at the canvas's foot.
#pragma once

#include <cstdint>

// The analysis view that is on (congestion, conduits, the layers'
// directions or the placement's routing density), and the cells'
// information while "view gcell_information" is on.  A redraw step.
void draw_groute_analysis();
// Gives the analysis views the design view's drawing.
void install_gcell_view_hooks();
// A box filled in the colour of the fraction on the colour ramp, in the
// fill pattern of the style (0 solid), and the ramp's legend at the
// canvas's foot with its low and high captions.
void view_fill_ramp_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, double fraction, int style);
void view_ramp_legend(const char* low, const char* high);
