#include "route/maze/via_services.h"

#include "database/term.h"
#include "undo/undo.h"

void move_via(term_typ* via, int32_t x, int32_t y) {
  if (!via || (via->x == x && via->y == y)) return;
  move_term_shapes(via, x - via->x, y - via->y, false);
}

// Stand-in until the maze prices vias on pins by their via-cost properties:
// a via on a pin costs nothing extra.
int pin_via_cost(const term_typ*, int, int) { return 0; }
