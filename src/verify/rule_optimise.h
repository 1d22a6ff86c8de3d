// The optimiser of a compiled rules file: run once its statements are all
// read, it turns the task list into the one that runs.  Every check gets a
// label, tasks whose results nothing reads are dropped (each named), like
// tasks are folded, the resistance measurements find their terminals, the
// measurements their inputs, and derived layers are freed after their last
// reader.
#pragma once

#include <vector>

#include "verify/rule_program.h"

namespace verify {

// Gives every check that writes markers without a label its statement's
// text as label, and enters every label of a check in the program's label
// set (emptied first).
void vcCheckLabels(rule_program& program);

// Whether a task (with its chain) must stay: it writes markers, a view, a
// property or a setting, or one of the layers it makes is marked in
// needed.  A task that stays marks in needed the derived layers it reads.
bool vcTaskNeeded(const rule_program& program, const task& t, std::vector<bool>& needed);

// Drops, from the last task to the first, every task that vcTaskNeeded
// does not keep, saying "removing unused task: " with its text when it has
// one; the tasks that fed only a dropped one go with it.  1.
int vcRemoveUnusedTasks(rule_program& program);

// Finds each resistance measurement's terminal layers: the cut layers of
// the via statements that join its layer, then the recognition layers of
// the devices one of whose terminals is on its layer; the contacts'
// coefficients go to the terminals on their layers.  False, after an
// error, when the run has no connectivity, a measured layer is joined by
// no cut, or a recognition layer is declared after the measurement.
bool vcResistanceTerminals(rule_program& program);

// The driver, with vcHighestSeverity as the compilation left it: when the
// rules have no errors, "Optimizing rules..." and every pass in order; a
// pass that fails makes the severity -1.  1 when the rules may run, else 0
// after a warning that they cannot.  A program optimised already is left.
int vcOptimize(rule_program& program);

}  // namespace verify
