#include "database/placement/place_groups.h"

// Stand-in until the placement model's groups (rooms, clusters, parts) are
// built: no component belongs to a placement group yet.
bool plc_group_takes_selection(place_typ*, int) { return false; }

// Stand-in until the placement model's groups are built: there is no group
// state to update.
void plc_update_group_selection(place_typ*) {}

namespace {
void (*component_selection_hook)(place_typ*) = nullptr;
}  // namespace

void plc_component_selection_changed(place_typ* component) {
  if (component_selection_hook) component_selection_hook(component);
}
void set_component_selection_hook(void (*changed)(place_typ*)) { component_selection_hook = changed; }
