// What pin optimisation settles before it assigns: every soft block's
// effective options (its own, or its image's turned to it, then the
// design's for what neither gives), its four sides from its outline, and a
// pin record with a fitted constraint for every soft pin in scope.
#pragma once

struct PinAssignment;
struct term_typ;

// 0, or 1 after a reported error or an outline that gives no four sides.
int prepare_pin_opt_components(PinAssignment& design);

// A pin or surface pin (or an io terminal while io pins are assigned) on a
// net that is not skipped, and in the run's scope.
bool is_pin_opt_candidate(const term_typ* terminal);
