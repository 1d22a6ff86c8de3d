// Two wires that an edit joins at a terminal are unspiked as a zoned chain.
#include "checks/wire_shapes.h"
#include "undo/edit_cleanup.h"

void install_unspike_hook() { set_zoned_unspiker(unspike_zoned_wires); }
