// Wires that run against their terminals (from the to-terminal to the
// from-terminal) or that were found not to reach them: an engineering
// check of the wiring's bookkeeping, printed only in the engineering view.
#pragma once

// The number of such wires (0 outside the engineering view), each listed
// by net and address; the listing stops after a hundred lines a run.
int report_wire_orientation_errors();

// Lets the checker, a floor below, count through this.
void install_wire_orientation_hook();
