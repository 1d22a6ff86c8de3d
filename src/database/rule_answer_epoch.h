// The count that clearance answers remembered per shape are checked against.
#pragma once

#include <cstdint>

// Changes with every change that a clearance answer remembered per shape
// hangs on: the rules (each invalidation), a net joining or leaving a
// class, a net freed, the class-pair records made again, and the current
// rules (each function that sets the current-rule state or the layers'
// current or working rules, or hands one out to be written).
extern uint64_t rule_answer_epoch;
