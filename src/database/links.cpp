/*
 * Forwards list operations on shapes, terminals, wires and nets to shared link helpers, and builds
 * link lists from shape chains and from zone index searches. The links point at the existing items
 * rather than at copies. Both searches run the same sequence: begin, step until null, then
 * release.
 */
#include "database/links.h"

#include <cstdint>

#include "database/layers.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/ptrset.h"
#include "database/undo_hooks.h"

// ---------------------------------------------------------------------------
// The list operations that know shapes, terminals, wires and nets

bool slink_up(link_typ** list, shape_typ* item, bool skip_check) { return link_up(list, item, skip_check); }
bool tlink_up(link_typ** list, term_typ* item, bool skip_check) { return link_up(list, item, skip_check); }

bool term_link_at_end(link_typ** list, term_typ* item) { return link_at_end(list, item, false); }
link_typ* push_wire_link(link_typ** list, wire_typ* wire) { return push_link(list, wire); }
link_typ* push_net_link(link_typ** list, net_typ* net) { return push_link(list, net); }

// The tail pointer always addresses the next empty slot, so the links keep the chain's order and
// the first one needs no special case; an empty chain gives null.
link_typ* links_from_shape_chain(shape_typ* first) {
  link_typ* head = nullptr;
  link_typ** tail = &head;
  for (shape_typ* s = first; s; s = s->next) {
    *tail = new_link_to(s);
    tail = &(*tail)->next;
  }
  return head;
}

link_typ* prepend_shape_chain(shape_typ* first, link_typ* list) {
  for (shape_typ* s = first; s; s = s->next) push_link(&list, s);
  return list;
}

// Reversing a path a, b, c gives c, b, a, and inverting each wire makes the ends meet again in the
// new direction. The wires themselves change, so other lists holding them see it too.
link_typ* reverse_and_invert_wires(link_typ* list) {
  list = cell_reverse(list);
  for (link_typ* l = list; l; l = l->next)
    if (l->item) irtu_WireInvert(static_cast<wire_typ*>(l->item));
  return list;
}

bool wire_in_llist(const wire_typ* item, const link_typ* list) { return shape_in_llist(item, list); }
bool term_in_llist(const term_typ* item, const link_typ* list) { return shape_in_llist(item, list); }

bool term_in_list(const link_typ* list, const term_typ* item) { return wire_in_list(list, item); }
bool net_in_list(const link_typ* list, const net_typ* item) { return wire_in_list(list, item); }

link_typ* shapes_in_box(int obj_kind, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) {
  link_typ* list = nullptr;
  ZoneIndex* index = zone_index_for_kind(obj_kind);
  if (!index) return nullptr;
  // Layer 0 searches every layer: on a four-layer design 0 gives 1 to 4, while 3 gives 3 to 3.
  const int first = layer ? layer : 1;
  const int last = layer ? layer : design_layer_count;
  // Each shape once by the search's own memory, not by the visit stamp:
  // shapes that an earlier walk stamped (a rebuild of the index stamps them
  // all) are in the box all the same.
  ZoneSearch* z = zone_search_begin(xlo, ylo, xhi, yhi, first, last, 0, obj_kind, false, index);
  while (shape_typ* s = zone_search_next(z)) {
    if (s->objKind() == OBJ_PROBE || s->isFixedTermShape()) continue;
    push_link(&list, s);
  }
  z->release();
  return list;
}

link_typ* wires_at_term_area(term_typ* t) {
  if (!t) return nullptr;
  int32_t xlo, ylo, xhi, yhi;
  t->bbox(&xlo, &ylo, &xhi, &yhi);
  link_typ* list = nullptr;
  ptrset seen;
  ZoneSearch* z = zone_search_begin(xlo, ylo, xhi, yhi, t->zlo ? t->zlo : 1, t->zhi ? t->zhi : design_layer_count,
                                    2, OBJ_WIRE, false, route_zone_index());
  while (shape_typ* s = zone_search_next(z)) {
    if (s->objKind() != OBJ_WIRE || s->isFixedTermShape()) continue;
    wire_typ* w = s->wire();
    // The box also catches wires that merely pass through, so one of the wire's ends must be this
    // terminal.
    if (!w || w->state() == WIRE_DELETED || (w->termFrom() != t && w->termTo() != t)) continue;
    // Several shapes of one wire can turn up; a true result from insert leaves the wire out, which
    // keeps it to one link.
    if (!seen.insert(w)) push_link(&list, w);
  }
  z->release();
  return list;
}
