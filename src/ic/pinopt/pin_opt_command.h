// The "pin_optimization" command: it reads its options afresh and places
// the soft pins of the cell instances whose rules allow it.
#pragma once

// 0, or 1 when the options fail to read.
int pin_optimization_command();

// True when no component holds, itself or through its image, a rule of a
// soft block: then pin optimisation has nothing to move.
bool pinopt_no_soft_rule();
