// The order in which a click into the design view offers the objects under
// the pick box: what lies on the layer the user works on first, then what
// lies on the other routing layers, then the rest.
#pragma once

#include <cstdint>

struct link_typ;

// The shapes meeting the box that the object filter (the conflict
// search's owner-kind bits) lets through, in the pick order: multi-layer
// shapes reaching the current or an enabled routing layer, the current
// layer's own, the other enabled layers' own from low to high, multi-layer
// shapes off them, and the shapes of the layers not enabled.  Within each
// step vias come first, then other terminals, then the rest.  The caller
// frees the list.
link_typ* pick_shape_in_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, uint32_t filter);
