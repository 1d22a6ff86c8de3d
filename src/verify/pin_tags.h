// Pin tags of the connected layers: for every technology layer that feeds
// a layer of the connectivity, the connected layers built from it, so that
// a pin drawn on the technology layer is found on their figures.
#pragma once

#include "verify/rule_program.h"

namespace verify {

// Builds the program's pin tags from its connectivity (none without one):
// 1, or 0 after the error that a layer is a via layer and a connected
// layer both, and then no tags are made.
int vcMakePinTags(rule_program& program);

}  // namespace verify
