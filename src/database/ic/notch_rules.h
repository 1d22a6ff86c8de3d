// The notch rules of IC layouts as far as the same-net rules use them.  Pin
// optimisation and the antenna rules grow here.
#pragma once

#include <cstdint>

struct shape_typ;

// Two shapes of one net leave a notch: a gap narrower than the clearance
// between shapes that do not touch.
bool notch_conflict(const shape_typ* a, const shape_typ* b, int32_t clearance);
