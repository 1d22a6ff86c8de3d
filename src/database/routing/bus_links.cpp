#include "database/routing/bus_links.h"

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/routing/islands.h"
#include "runtime/ptrset.h"

namespace {

bool point_or_via(const term_typ* t) { return t && (t->node() == XYZ || t->node() == VIA); }

bool pin_kind(const term_typ* t) {
  const int n = t ? t->node() : 0;
  return n == METAL || n == PIN || n == SMD || n == AREA;
}

bool live(const wire_typ* w) { return w->state() != WIRE_DELETED; }

}  // namespace

void bus_link_net_terms(net_typ* net) {
  if (!net) return;
  net->rebuildTermLinks();
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || !w->isUnrouted()) continue;
    if (w->termFrom() && w->termFrom() == w->termTo() && point_or_via(w->termFrom())) w->setType(WIRE_DELETED);
  }
  net->rebuildTermLinks();
}

int refresh_net_connections(net_typ* net) {
  if (!net || net->isPower()) return 0;
  int guided = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w)) continue;
    w->setType(WIRE_FRESH);
    if (w->isUnrouted() && (w->marks & wire_marks::kGuideWire)) ++guided;
  }
  if (guided) {
    net->rebuildTermLinks();
    for (wire_typ* c = net->first_wire; c; c = c->next_in_net) {
      if (!live(c) || !c->isUnrouted() || !(c->marks & wire_marks::kGuideWire)) continue;
      term_typ* a = c->termFrom();
      term_typ* b = c->termTo();
      if (!a || !b || a == b) continue;
      c->setType(WIRE_DELETED);
      link_typ* joining = wires_between_terms(a, b, true);
      if (!joining) {
        c->setType(WIRE_FRESH);
        continue;
      }
      for (link_typ* l = joining; l; l = l->next) {
        auto* w = static_cast<wire_typ*>(l->item);
        if (!w || w->isNoLink()) continue;
        w->marks |= wire_marks::kGuideWire;
        w->guide = c->guide;
      }
      free_wire_list(joining);
      remove_wire_from_guide_for_net(net, c);
      c->guide = nullptr;
    }
  }
  return number_net_islands(net);
}

term_typ* follow_wire_chain_to_pin(term_typ* t, wire_typ* wire) {
  if (!t || !wire) return nullptr;
  ptrset seen;
  seen.insert(t);
  term_typ* at = wire->otherEnd(t);
  wire_typ* came = wire;
  while (at && !pin_kind(at)) {
    if (!point_or_via(at) || seen.insert(at)) return nullptr;
    wire_typ* next = nullptr;
    for (link_typ* l = at->rebuildLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (w && w != came && live(w) && !w->isUnrouted()) {
        next = w;
        break;
      }
    }
    if (!next) return nullptr;
    at = next->otherEnd(at);
    came = next;
  }
  return at;
}

wire_typ* find_conn_at_term(term_typ* t, const term_typ* p) {
  if (!t) return nullptr;
  link_typ* links = t->linksStale() ? t->rebuildLinks() : t->wireLinks();
  for (link_typ* l = links; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || (w->state() != WIRE_FRESH && w->state() != WIRE_ATTEMPTED)) continue;
    if (w->termFrom() == p || w->termTo() == p) return w;
  }
  return nullptr;
}
