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

void irt_set_wire_piece(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const bool zoned = s->zoned();
  if (zoned) irtu_UnzoneShape(s);
  irtu_ModifyWireShape(s, x1, y1, x2, y2, 0);
  if (zoned) irtu_ZoneAddShape(s);
}

void irt_add_wire_end_piece(wire_typ* w, bool from_end, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const shape_typ* model = from_end ? w->shape : w->lastShape();
  if (!model) return;
  shape_typ* s = irtu_CreateShape(x1, y1, x2, y2, model->diameter, false, model->zlo, 0, 0);
  if (!s) return;
  const bool zoned = model->zoned();
  if (from_end) {
    irtu_InsertShpAsFirstOfWire(w, s);
    irtu_ResetWireObject(s, w);
  } else {
    irtu_link_shapes(w->lastShape(), s);
  }
  s->refresh();
  if (zoned) irtu_ZoneAddShape(s);
}

wire_typ* irt_move_wire_end(wire_typ* w, term_typ* t, int32_t x, int32_t y, bool from_end) {
  if (!w || !t) return nullptr;
  shape_typ* end = from_end ? w->shape : w->lastShape();
  if (!end || !end->isPath()) return nullptr;
  const int32_t ex = from_end ? end->xpt : end->xsize, ey = from_end ? end->ypt : end->ysize;
  if (ex == x && ey == y) return nullptr;
  const int32_t fx = from_end ? end->xsize : end->xpt, fy = from_end ? end->ysize : end->ypt;
  const bool across = fy == ey && fx != ex, upright = fx == ex && fy != ey;
  if ((across && y == ey) || (upright && x == ex)) {
    if (from_end) irt_set_wire_piece(end, x, y, end->xsize, end->ysize);
    else irt_set_wire_piece(end, end->xpt, end->ypt, x, y);
    return w;
  }
  if (x == ex || y == ey) {
    if (from_end) irt_add_wire_end_piece(w, true, x, y, ex, ey);
    else irt_add_wire_end_piece(w, false, ex, ey, x, y);
    return w;
  }
  // The first leg goes on the way the end piece ran, so that the wire
  // keeps its line up to the corner.
  const int32_t cx = upright ? ex : x, cy = upright ? y : ey;
  if ((across || upright) && (cx != fx || cy != fy)) {
    if (from_end) {
      irt_set_wire_piece(end, cx, cy, end->xsize, end->ysize);
      irt_add_wire_end_piece(w, true, x, y, cx, cy);
    } else {
      irt_set_wire_piece(end, end->xpt, end->ypt, cx, cy);
      irt_add_wire_end_piece(w, false, cx, cy, x, y);
    }
    return w;
  }
  if (from_end) {
    irt_add_wire_end_piece(w, true, cx, cy, ex, ey);
    irt_add_wire_end_piece(w, true, x, y, cx, cy);
  } else {
    irt_add_wire_end_piece(w, false, ex, ey, cx, cy);
    irt_add_wire_end_piece(w, false, cx, cy, x, y);
  }
  return w;
}
