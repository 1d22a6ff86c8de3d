#include "database/placement/place_data.h"

#include "runtime/strings.h"

place_elec_typ* new_place_elec() { return new place_elec_typ; }

void free_place_elec(place_elec_typ* record) {
  if (!record) return;
  free_string(record->value);
  delete record;
}

// Stand-in until the placement rules give the spacing of components: no
// clearance is asked between placement objects.
int32_t plc_get_clear(const shape_typ*, const shape_typ*, int) { return 0; }
