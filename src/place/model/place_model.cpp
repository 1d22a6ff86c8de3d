#include "place/model/place_model.h"

#include "database/component.h"
#include "database/placement/place_data.h"

design_box plc_boundary;
int plc_sizable_components = 0;

bool plc_boundary_set() {
  return plc_boundary.xlo != 0 || plc_boundary.ylo != 0 || plc_boundary.xhi != 0 || plc_boundary.yhi != 0;
}

int count_sizable_components() {
  int count = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (!c->electrical || !(c->electrical->type & elec_type::kSmall)) ++count;
  return plc_sizable_components = count;
}
