// The placement's analysis displays beside the design: the display layer
// that shows the crossing-count histogram, and the evaluation flags that
// tell whether the counts it draws were computed for it.
#pragma once

struct layer_typ;

// The display layer "Histogram", made hidden the first time it is asked
// for: the histogram beside the board is drawn while it is shown.
layer_typ* histogram_display_layer();
bool histogram_display_shown();

// The evaluation flags: which 1 the crossing counts were computed for the
// histogram (cleared whenever a component moves), 2 a second evaluation
// result is present.  Set or clear one; read one.
void plc_eval_flag(int which, bool set);
bool plc_eval_flag_on(int which);

// Runs the evaluation once for the histogram (the engine's analysis set-up
// with the evaluation first) unless the counts were computed for it
// already; while a placement run is under way nothing is run.  True when
// the histogram's counts are computed.
bool ensure_crossing_counts();
