// A terminal shape clear of wires.
#include "route/cleanup/term_wire_clearance.h"

#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"

// Takes the wire shapes a zone search finds in the shape's box until one blocks; a null argument
// answers false.
bool term_shape_clear_of_wires(const term_typ* terminal, const shape_typ* shape, int layer) {
  if (!terminal || !shape) return false;
  const net_typ* net = terminal->net();
  if (!net) return true;
  ZoneSearch* z = zone_search_box(shape->xlo, shape->ylo, shape->xhi, shape->yhi, layer, 0, OBJ_WIRE);
  bool clear = true;
  while (shape_typ* s = zone_search_next(z)) {
    const wire_typ* w = s->wire();
    if (!w || s->isDeleted() || w->state() == WIRE_DELETED) continue;
    // Unfixed wires of other nets do not block, so true does not mean an empty box.
    if (w->net() == net || w->fixed()) {
      clear = false;
      break;
    }
  }
  // Reached after a break too; a return inside the loop would skip the release.
  z->release();
  return clear;
}
