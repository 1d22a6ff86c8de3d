// "assign_supply" and "unassign_supply": pins, vias, wide wires or the
// selected objects of a net made part of the net's supply wiring, or taken
// out of it.  A net that holds supply objects is a power net and is broken
// into connections by the power-net rules.
#pragma once

// assign 1 for "assign_supply", 0 for "unassign_supply".  0, or 1 after
// the report (a failure changes nothing).
int cmd_assign_supply(int assign);

// The supply mark of a terminal (a pin, via or wiring terminal).
bool terminal_is_supply(const struct term_typ* term);
