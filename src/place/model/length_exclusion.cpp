/*
 * Marks the connections that lead to pins outside the design's boundary box, testing the pins'
 * coordinates against that box. The marks are worked out from scratch for the whole design, so
 * they hold until pins or the boundary change.
 */
#include "place/model/length_exclusion.h"

#include "database/design.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/term.h"

namespace {

bool is_pin(const term_typ* t) { return t && (t->node() == PIN || t->node() == SMD); }

bool inside_design(const term_typ* t) {
  const design_box& b = design_bounds;
  return t->x >= b.xlo && t->x <= b.xhi && t->y >= b.ylo && t->y <= b.yhi;
}

bool pin_outside(const term_typ* t) { return is_pin(t) && !inside_design(t); }
bool pin_inside(const term_typ* t) { return is_pin(t) && inside_design(t); }

}  // namespace

bool plc_exclude_connection(const guide_typ* g) {
  if (!g || !(g->flags & guide_flags::kPathValid)) return false;
  // An end that is no pin, or is null, cannot save the connection.
  return (pin_outside(g->from) && !pin_inside(g->to)) || (pin_outside(g->to) && !pin_inside(g->from));
}

void plc_exclude_outside() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (guide_typ* g = n->first_guides; g; g = g->next) {
      g->flags &= ~guide_flags::kExcluded;
      if (plc_exclude_connection(g)) g->flags |= guide_flags::kExcluded;
    }
}
