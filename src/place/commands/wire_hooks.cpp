#include "place/commands/wire_hooks.h"

// Placement keeps no per-wire data yet: nothing to forget.
void plc_unlink_wire(wire_typ*) {}
