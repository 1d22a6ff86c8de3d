#include "database/placement/wire_hooks.h"

// Stand-in until placement keeps per-wire data: nothing to forget.
void plc_unlink_wire(wire_typ*) {}
