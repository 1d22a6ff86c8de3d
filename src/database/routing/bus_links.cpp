#include "database/routing/bus_links.h"

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/routing/islands.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"

#include <vector>

namespace {

bool point_or_via(const term_typ* t) { return t && (t->node() == XYZ || t->node() == VIA); }

bool pin_kind(const term_typ* t) {
  const int n = t ? t->node() : 0;
  return n == METAL || n == PIN || n == SMD || n == AREA;
}

bool live(const wire_typ* w) { return w->state() != WIRE_DELETED; }

// The terminals whose connections a relink has moved away already: a
// terminal hands its connections on once per relink.
ptrset& relink_handled_terms() {
  static ptrset handled;
  return handled;
}

// A connection of t that may be moved: live, unrouted and not fixed.
bool movable_connection(const wire_typ* w) { return live(w) && w->isUnrouted() && !w->fixed() && !w->isNoLink(); }

// A pad that a via at its centre has been tied to reaches the rest of the
// net through the via: the via's connections start at the pad instead.
int move_vias_in_pads(net_typ* net) {
  int moved = 0;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->node() != SMD) continue;
    term_typ* via = find_via_in_pad(t);
    if (!via) continue;
    move_guide_old_new(via, t);
    ++moved;
  }
  return moved;
}

// Connections that start and end at one terminal join nothing: they go.
// A link-less wire from a terminal to itself is a power net's dummy link
// and stays.
void retire_self_connections(net_typ* net) {
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || !w->isUnrouted() || w->isNoLink()) continue;
    if (w->termFrom() && w->termFrom() == w->termTo()) w->setType(WIRE_DELETED);
  }
}

}  // namespace

int move_guide_old_new(term_typ* old_term, term_typ* new_term) {
  if (!old_term || !new_term || old_term == new_term) return 0;
  if (relink_handled_terms().insert(old_term)) return 0;
  std::vector<wire_typ*> at_old;
  link_typ* links = old_term->linksStale() ? old_term->rebuildLinks() : old_term->wireLinks();
  for (link_typ* l = links; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item)) at_old.push_back(w);
  int left = 0;
  for (wire_typ* w : at_old) {
    if (w->termFrom() != old_term && w->termTo() != old_term) {
      if (trace_output_on) out_printf("## move_guide_old_new: Wire miss the old pin.\n");
      continue;
    }
    if (!live(w)) continue;
    if (!movable_connection(w)) {
      ++left;
      continue;
    }
    // A connection between the two stays: moved, it would join the new
    // terminal to itself, and the old one could lose its only tie.
    if (w->otherEnd(old_term) == new_term) continue;
    if (w->termFrom() == old_term) w->setTermFrom(new_term, true);
    else w->setTermTo(new_term, true);
  }
  return left;
}

term_typ* find_via_in_pad(const term_typ* smd) {
  if (!smd || smd->node() != SMD) return nullptr;
  for (link_typ* l = smd->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || !live(w) || !w->termFrom() || !w->termTo()) continue;
    if (w->termFrom()->x != w->termTo()->x || w->termFrom()->y != w->termTo()->y) continue;
    if (w->termFrom()->isVia()) return w->termFrom();
    if (w->termTo()->isVia()) return w->termTo();
    return nullptr;
  }
  return nullptr;
}

void bus_link_net_terms(net_typ* net) {
  if (!net) return;
  relink_handled_terms().clear();
  net->rebuildTermLinks();
  if (move_vias_in_pads(net) > 0) {
    relink_handled_terms().clear();
    net->rebuildTermLinks();
  }
  // Stand-in until the pseudo-pin walk is built (the escape search from each
  // pin with its scores and rejections, the pseudo-path marks on escape
  // wires, and the release of terminals marked unusable): a pin's
  // connections are not yet moved onto the via that ends its escape.
  relink_handled_terms().clear();
  retire_self_connections(net);
  net->rebuildTermLinks();
}

void reset_net_connection_states(net_typ* net) {
  if (!net) return;
  int attempted = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_ATTEMPTED) ++attempted;
    if (w->state() != WIRE_HIDDEN) continue;
    w->setType(WIRE_FRESH);
    if (w->isUnrouted() && !(w->marks & wire_marks::kGuideWire) && !w->fixed()) w->setType(WIRE_HIDDEN);
  }
  // Once the router has attempted some of them, a hidden connection no
  // longer stands in its guide's path: the path is found again.
  if (attempted)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w->state() == WIRE_HIDDEN) remove_wire_from_guide_for_net(net, w);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w)) w->setType(WIRE_FRESH);
}

void hide_net_connections(net_typ* net) {
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net)
    if (live(w)) w->setType(WIRE_HIDDEN);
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
