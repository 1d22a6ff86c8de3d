#include "database/placement/place_groups.h"
#include "database/component.h"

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

namespace {
bool (*component_exclusion_hook)(const place_typ*, int) = nullptr;
}  // namespace

bool plc_component_excluded(const place_typ* component, int mode) {
  const int type = mode == 2 ? (component->isSelected() ? 1 : 0) : mode;
  if (component_exclusion_hook) return component_exclusion_hook(component, type);
  return type == 1 && !component->isSelected();
}
void set_component_exclusion_hook(bool (*excluded)(const place_typ*, int)) { component_exclusion_hook = excluded; }
