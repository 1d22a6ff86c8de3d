// Poly gates of IC cells in data preparation: a poly pin crossing a
// diffusion area is a transistor gate, usable on either side but not across.
// The pin is cut at the diffusion into pins joined as weak identical pins,
// and the diffusion copper becomes keepouts on the poly layer.
#pragma once

#include <vector>

struct place_typ;

// Prepares the images of the components (none given: the selected, else
// every image).  0, or 1 when the design has no poly layer or neither
// diffusion layer (reported; nothing changes).
int extract_poly_gate_keepouts(const std::vector<place_typ*>& components);
// Whether poly pins may have been cut in this run: the identical pin
// model extracted afterwards may be wrong for them.
bool poly_pins_cut_in_run();
