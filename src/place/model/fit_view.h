// Fitting the design view to the placement, so that the components, the
// placement boundary and the displays drawn beside them are in sight.
#pragma once

// The world window becomes the placement extent (the placement boundary
// and every component's box) with a margin, widened for the histogram
// beside the board when it is shown, or below for the density legend; the
// view then shows it whole.  Without components or boundary the window is
// kept and only zoomed to.  0 always.
int plc_fit_view();
