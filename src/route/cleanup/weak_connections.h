// Weak connections of IC designs: terminals joined only through a weak
// join (poly or diffusion inside a cell) while more than one of them is
// wired on to the rest of its net, so that current between those wires
// has to pass through the weak join.
#pragma once

// Counts the violations over the nets with weak joins (0 outside IC mode):
// a weak group whose members reach k routed pins adds k - 1.  mark: the
// members carrying routed wiring get conflict markers; otherwise each
// group is printed.  Emits the total when there is any.
int report_weak_connection_groups(bool mark);

// Lets the checker, a floor below, count through this.
void install_weak_connection_hook();
