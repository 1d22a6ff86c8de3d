/*
 * Filters shapes by their owner's records and by layer range, changing nothing.
 */
#include "database/routing/maze_queries.h"

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"

int32_t routing_stamp = 0;

bool is_movable_routing_object(const shape_typ* s) {
  if (!s || !s->p_object) return false;
  if (s->objKind() == OBJ_WIRE) {
    const wire_typ* w = s->wire();
    const net_typ* n = w->net();
    // A wire without a net is judged by its own marks alone.
    return !w->fixed() && w->shieldKind() != 1 && !(n && n->fixed());
  }
  if (s->objKind() == OBJ_TERM) {
    const term_typ* t = s->term();
    const net_typ* n = t->net();
    return t->isVia() && !t->fixed() && !(n && n->fixed());
  }
  return false;
}

bool probe_overlaps_shape(const shape_typ* probe, const shape_typ* s) {
  // Layer ranges include both ends: 1 to 2 and 2 to 4 share layer 2. A null shape overlaps
  // nothing.
  return probe && s && probe->zlo <= s->zhi && s->zlo <= probe->zhi && probe->meets(*s);
}
