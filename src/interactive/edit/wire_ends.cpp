#include "interactive/edit/wire_ends.h"

#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "undo/undo.h"

namespace {

// Where the wire's copper meets the terminal: the first point of its first
// shape at its from end, the last point of its last shape at its to end.
// An unrouted wire (or a shape that is no path) ends at the terminal itself.
void copper_end(const wire_typ* w, const term_typ* t, int32_t* x, int32_t* y, int* layer) {
  *x = t->x, *y = t->y, *layer = w->layer;
  const shape_typ* s = w->from == t ? w->shape : w->lastShape();
  if (!s) return;
  *layer = s->zlo;
  if (!s->isPath()) {
    *x = s->xpt, *y = s->ypt;
  } else if (w->from == t) {
    *x = s->xpt, *y = s->ypt;
  } else {
    *x = s->xsize, *y = s->ysize;
  }
}

}  // namespace

term_typ* reconnect_wire_end(wire_typ* w, term_typ* t, const int32_t* point) {
  if (!w || !t || (w->from != t && w->to != t)) return nullptr;
  int32_t x = 0, y = 0;
  int layer = 0;
  copper_end(w, t, &x, &y, &layer);
  if (point) x = point[0], y = point[1];
  net_typ* net = w->net() ? w->net() : t->pnet;
  term_typ* p = create_pseudo_term(x, y, layer, net, true);
  if (!p) return nullptr;
  if (w->from == t) irtu_WireSetTermfrom(w, p, true, true);
  else irtu_WireSetTermto(w, p, true, true);
  if (wire_typ* joint = irtu_create_wire(t, p, GetATemplateWire(net, nullptr), true, 0)) {
    // The joint is an open connection still to be routed, even when the
    // net's wiring it was modelled on is protected.
    if (joint->fixed()) irtu_WireSetFixed(joint, false);
    irtu_DrawGuide(joint);
  }
  return p;
}
