// Ordering services of the routing passes.
#pragma once

// Sorts keys[1..count] ascending with the parallel items[1..count] (Shell
// sort: gaps 1, 4, 13, 40 ... ; equal keys keep their order within a gap
// pass).  With descending the keys are negated first, so the order is
// descending and the keys come back negated.
void shell_sort_values(bool descending, int count, double* keys, void** items);
