// The profiler's entry points for the evaluator, the allocator and
// start-up; its built-ins (profile, unprofile, profileReset and the report
// calls) are registered with the library's.
#pragma once

#include "lang/core/il.h"

// Start-up: profiling off, no nodes counted, interval 0.
void iliProfClear();
// The file every summary is written to instead of its own ("-ilProfFile").
void iliProfSetOutputFile(const char* name);
// 0 off, 1 time, 2 memory.
int iliProfState();
// At the evaluator's poll points while metering: charges the timer's ticks
// counted since the last poll to the current call path.
void iliProfPoll();
// The consistency of the call-path tree; a damaged node is a fatal error,
// an improbably large value a warning.  True when the tree is sound.
bool iliProfCheckTree();
// The allocator, while memory profiling: charges a cell's size.
void iliProfAllocated(long bytes);

namespace il {
void register_profiler_builtins();
}  // namespace il
