// The global router's analysis views in the design view: what they fill,
// outline and label is drawn over the design with the colour ramp, and the
// ramp's legend at the canvas's foot.
#pragma once

// The analysis view that is on (congestion, conduits or the layers'
// directions), and the cells' information while "view gcell_information"
// is on.  A redraw step.
void draw_groute_analysis();
// Gives the analysis views the design view's drawing.
void install_gcell_view_hooks();
