/*
 * Holds the design-wide placement values and derives figures by walking the linked lists of nets
 * and components. The area and the from-to length are worked out on each call, while the sizable
 * count stays as it was until the next count. reset_placement_model clears these values and calls
 * the resets of the modules that keep placement data of their own.
 */
#include "place/model/place_model.h"

#include "database/breakup.h"
#include "database/component.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/placement/place_data.h"
#include "place/commands/parking.h"
#include "place/commands/place_ops.h"
#include "place/commands/swap.h"
#include "place/model/floor_plan_model.h"
#include "place/model/parts.h"
#include "place/model/place_checks.h"
#include "place/model/place_rules.h"
#include "place/model/associations.h"
#include "place/model/place_history.h"
#include "place/model/place_support.h"
#include "place/model/placement_grid.h"

design_box plc_boundary;
int plc_sizable_components = 0;
int plc_origin_check = 0;

bool plc_boundary_set() {
  // One non-zero edge is enough, so a box with its corner at the origin, such as 0, 0 to 500, 400,
  // counts as set.
  return plc_boundary.xlo != 0 || plc_boundary.ylo != 0 || plc_boundary.xhi != 0 || plc_boundary.yhi != 0;
}

design_box plc_placement_area() { return plc_boundary_set() ? plc_boundary : pcb_boundary_box(); }

double total_fromto_length() {
  // Summed as a double, since the lengths of a large design together can pass the 32-bit range.
  double total = 0.0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (excluded_from_length(w)) continue;
      if (w->shape) total += static_cast<double>(wire_length(w));
      // A connection that fixed wiring already makes is measured by that
      // wiring, not once more by its span.
      else if (!(w->kind & kWireRealisedByFixed))
        total += static_cast<double>(manhattan_distance(w->termFrom(), w->termTo()));
    }
  return total;
}

int count_sizable_components() {
  int count = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (!c->electrical || !(c->electrical->type & elec_type::kSmall)) ++count;
  // Stores the count for the readers of the global and returns it as well.
  return plc_sizable_components = count;
}

void reset_placement_model() {
  plc_reset_place_rules();
  reset_floor_plan();
  forget_part_mappings();
  plc_swap_reset_model();
  plc_reset_violations();
  plc_reset_history();
  plc_reset_associations();
  plc_reset_place_grid();
  free_pass_times();
  plc_boundary = design_box{};
  plc_reset_parking();
  plc_sizable_components = 0;
  // The pins a session records as changed are the last design's.
  plc_net_pin_changes().clear();
}
