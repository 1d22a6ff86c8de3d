#include "database/placement/place_data.h"

#include "database/placement_hook_table.h"

#include "runtime/strings.h"

place_elec_typ* new_place_elec() { return new place_elec_typ; }

void free_place_elec(place_elec_typ* record) {
  if (!record) return;
  free_string(record->value);
  free_string(record->type_name);
  delete record;
}

// The place rules belong to placement, above the database: without them no
// clearance is asked between placement objects.
int32_t plc_get_clear(const shape_typ* a, const shape_typ* b, int layer) {
  return placement_hooks.plc_get_clear ? placement_hooks.plc_get_clear(a, b, layer) : 0;
}
