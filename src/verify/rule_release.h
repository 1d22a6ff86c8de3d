// Release of derived layers: right after the last task that reads a
// derived layer a release task frees it, so that a run holds only the
// layers still to be read.
#pragma once

#include <cstddef>
#include <vector>

#include "verify/rule_program.h"

namespace verify {

// The derived layers the task (with its chain) reads that seen does not
// mark yet, each once; they are marked in seen.
std::vector<int> vcTaskIO(const rule_program& program, const task& t, std::vector<bool>& seen);

// A release task for the layers, linked right after the task at the place
// given; the abstract rules' route layers are never freed, and nothing is
// linked when no layer is left.
void vcInsertReleases(rule_program& program, std::vector<int> layers, size_t after);

// The pass, walking the task list from its last task: 1.
int vcRemoveTemporaries(rule_program& program);

}  // namespace verify
