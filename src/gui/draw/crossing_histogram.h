// The placement's crossing-count histogram beside the board: how many net
// boxes cross every fourth column cut (below the placement boundary) and
// every fourth row cut (right of it), each against the mean count of its
// direction.
#pragma once

// Drawn while the display layer "Histogram" is shown; the counts are
// computed once for it when they were not (see ensure_crossing_counts).
// Nothing is drawn while the counts or their totals are missing or zero.
// A redraw step.
void draw_crossing_histogram();
