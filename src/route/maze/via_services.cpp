#include "route/maze/via_services.h"

#include "database/term.h"
#include "geometry/direction.h"
#include "route/fanout/via_grid.h"
#include "route/maze/probe.h"
#include "undo/undo.h"

void move_via(term_typ* via, int32_t x, int32_t y) {
  if (!via || (via->x == x && via->y == y)) return;
  move_term_shapes(via, x - via->x, y - via->y, false);
}

// Stand-in until the maze's via attempts test their candidate points against
// the obstacles of every layer of the via: one via probe at the via-grid
// point of the area nearest its base point, untested.
probe_typ* maze_via_attempt(probe_typ* area, shape_typ*, int cost, int, int, padstack_typ* via) {
  if (!area || !via) return nullptr;
  int32_t x = area->xpt, y = area->ypt;
  rtrprb_clamp_point(*area, &x, &y);
  int32_t gx = snap_x_to_via_grid(x, via, 0), gy = snap_y_to_via_grid(y, via, 0);
  if (gx < area->xlo || gx > area->xhi) gx = snap_x_to_via_grid(x, via, gx < area->xlo ? 1 : -1);
  if (gy < area->ylo || gy > area->yhi) gy = snap_y_to_via_grid(y, via, gy < area->ylo ? 1 : -1);
  if (gx < area->xlo || gx > area->xhi || gy < area->ylo || gy > area->yhi) return nullptr;
  probe_typ* p = rtrprb_alloc_probe(area, 3);
  if (!p) return nullptr;
  p->next = nullptr;
  p->setKind(RECT);
  p->setDir(DIR_NONE);
  p->setPointAndBox(gx, gy);
  p->cost = static_cast<int16_t>(cost);
  p->aux_ref = via;
  return p;
}

// Stand-in until the maze prices vias on pins by their via-cost properties:
// a via on a pin costs nothing extra.
int pin_via_cost(const term_typ*, int, int) { return 0; }
