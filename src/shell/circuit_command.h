// The "circuit" command: the circuit descriptors (vias and layers to use,
// shielding, priority, timing and switching windows) of a class, group,
// group set, net or the selected nets.
#pragma once

// circuit target [name] (descriptor) ...: 0, or 1 after the report.
int cmd_circuit();
