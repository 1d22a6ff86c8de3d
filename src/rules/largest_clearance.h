// The largest clearance any of the design's rules asks for: how far the
// searches around a shape must look.  Kept until the rules are recompiled,
// which forgets it.
#pragma once

#include <cstdint>

// The largest clearance of the design's rules (kept until the rules change).
int32_t design_largest_clearance();
void invalidate_largest_clearance();
