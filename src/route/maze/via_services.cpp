#include "route/maze/via_services.h"

#include "database/term.h"
#include "database/wire.h"
#include "runtime/links.h"
#include "undo/undo.h"

bool junction_on_protected_wiring(const term_typ* t) {
  if (!t || t->node() != XYZ) return false;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && w->fixed()) return true;
  }
  return false;
}

void move_via(term_typ* via, int32_t x, int32_t y) {
  if (!via || (via->x == x && via->y == y)) return;
  move_term_shapes(via, x - via->x, y - via->y, false);
}

// Stand-in until the maze prices vias on pins by their via-cost properties:
// a via on a pin costs nothing extra.
int pin_via_cost(const term_typ*, int, int) { return 0; }
