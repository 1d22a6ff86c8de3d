// State of the design file reader that the geometry kernel reads.  The reader
// grows here.
#pragma once

#include "geometry/box.h"

// Set while reading a layer pair whose type is "tandem" or "coax".
extern bool tandem_pair_flag;
// While a read with the option "quick" runs, zoning widens its changed area.
extern bool quick_read_active;
extern box_typ quick_read_box;
