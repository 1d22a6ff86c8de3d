// A new design boundary after the design was read: the routing boundary's
// outline becomes a rectangle on every layer it was drawn on, and the
// design's boxes follow it, all undoably.
#pragma once

#include "database/design.h"

// Replaces the outline of the routing boundary (and of its copy spread over
// the routing layers) by the rectangle.  0 on success; 1 after
// "layerNotFound" when the design has no boundary outline to replace.
int set_design_boundary(const design_box& rectangle);
