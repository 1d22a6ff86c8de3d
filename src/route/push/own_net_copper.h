// The copper of a wire's own net that a change must keep touching: the
// clean-up steps that move segments (notch cuts, bend flips) refuse a change
// that would part a wire from copper it reached only by overlapping it,
// since the connection would be lost without a conflict to show for it.
#pragma once

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"

// Whether two copper shapes share a layer and touch or overlap.
bool copper_meets(const shape_typ* a, const shape_typ* b);

// Whether `test` holds for any copper shape of the net outside the wire
// (other live wires, terminals).  The net's own wiring is walked, not the
// zone index: outside the route passes other wires may not be zoned.
template <typename Test>
bool any_own_net_copper(const net_typ* net, const wire_typ* wire, Test test) {
  for (const wire_typ* o = net->first_wire; o; o = o->next_in_net) {
    if (o == wire || o->state() == WIRE_DELETED) continue;
    for (const shape_typ* k = o->shape; k; k = k->next)
      if (test(k)) return true;
  }
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    for (const shape_typ* k = t->shape; k; k = k->next)
      if (test(k)) return true;
  return false;
}
