/*
 * Finds, creates, fixes and removes the shield wiring around a connection. An inner wire and its
 * shield loops refer to each other through their shield_list links, so these must be made and
 * dropped on both sides. Stubs are not looked up by such a link; their loop is found by walking
 * from terminal to terminal. Choosing a shield net, fixing shields and preparing an inner wire do
 * nothing while the shielding bit of rule_mask is off.
 */
#include "rules/shield_cells.h"

#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/undo_hooks.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "geometry/shape.h"
#include "database/rule_record.h"
#include "rules/shield_room.h"
#include "rules/shield_rules.h"

namespace {

bool cell_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// Links to deleted wires are not counted, so the result tells how many live wires really meet at
// the terminal.
int live_wire_count(term_typ* t) {
  int n = 0;
  for (const link_typ* l = t->wireLinks(); l; l = l->next)
    if (cell_live(static_cast<const wire_typ*>(l->item))) ++n;
  return n;
}

// From one end of a stub: a loop with an inner wire met at the terminal,
// or one met further along a chain of stubs.
wire_typ* loop_from_end(wire_typ* stub, term_typ* t, int depth) {
  if (!t || (t->node() != XYZ && t->node() != VIA) || depth > 64) return nullptr;
  t->rebuildLinks();
  const int count = live_wire_count(t);
  if (count == 1) return nullptr;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!cell_live(w) || w == stub) continue;
    if (w->shieldKind() == ShieldLoop && w->shield_list && w->shield_list->item) return w;
    if (w->shieldKind() == StubWire && count == 2)
      if (wire_typ* loop = loop_from_end(w, w->otherEnd(t), depth + 1)) return loop;
  }
  return nullptr;
}

void mark_shapes(shape_typ* chain, bool fixed) {
  for (shape_typ* s = chain; s; s = s->next) s->setFixed(fixed);
}

bool free_terminal(const term_typ* t) { return t && !t->isMetalPinOrSmd() && !t->isVirtualMember() && !t->fixed(); }

}  // namespace

bool inner_wire_shielded_by_net(const wire_typ* wire, const net_typ* net) {
  if (!wire || wire->shieldKind() != InnerWire) return false;
  for (const link_typ* l = wire->shield_list; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w && w->net() == net) return true;
  }
  return false;
}

wire_typ* shield_loop_of_stub(wire_typ* stub) {
  if (!stub || stub->shieldKind() != StubWire) return nullptr;
  // The "from" end is tried first, and the "to" end only if that finds nothing.
  if (wire_typ* w = loop_from_end(stub, stub->from, 0)) return w;
  return loop_from_end(stub, stub->to, 0);
}

wire_typ* inner_wire_of_stub(wire_typ* stub) {
  wire_typ* loop = shield_loop_of_stub(stub);
  return loop && loop->shield_list ? static_cast<wire_typ*>(loop->shield_list->item) : nullptr;
}

int find_shield_net(const wire_typ* wire, net_typ** net) {
  *net = nullptr;
  // The result tells where the net came from: 1 for the wire's own rule, 2 for a class pair, 0 for
  // none. The wire's own rule comes first and is not asked for loops and stubs, which are shield
  // wiring themselves.
  if (!(rule_mask & rule_mask_bits::kShielding)) return 0;
  if (wire && wire->shieldKind() != ShieldLoop && wire->shieldKind() != StubWire) {
    if (net_typ* n = wire_shield_net(wire)) {
      *net = n;
      return 1;
    }
  }
  if (class_pair_shield_net(wire, net)) return 2;
  return 0;
}

wire_typ* make_shield_loop_wire(wire_typ* inner, net_typ* shield_net, int width) {
  if (!inner || !inner->shape || !shield_net) return nullptr;
  const shape_typ* first = inner->shape;
  const int layer = first->zlo;
  // Both terminals lie on the first point of the inner wire's shape and on its layer, so the loop
  // starts and ends at the same place.
  term_typ* a = new_pseudo_term(first->xpt, first->ypt, layer, shield_net, 0);
  term_typ* b = new_pseudo_term(first->xpt, first->ypt, layer, shield_net, 0);
  if (!a || !b) return nullptr;
  wire_typ* loop = add_wire(a, b, width, layer, shield_net, nullptr, nullptr, true);
  if (!loop) return nullptr;
  loop->setShieldKind(ShieldLoop);
  // The links are made in both directions: the inner wire finds its shields by them, and the loop
  // its inner wire, which shield_loop_of_stub requires.
  push_wire_link(&inner->shield_list, loop);
  push_wire_link(&loop->shield_list, inner);
  return loop;
}

void detach_first_shield(wire_typ* inner) {
  link_typ* first = inner ? inner->shield_list : nullptr;
  if (!first) return;
  auto* loop = static_cast<wire_typ*>(first->item);
  inner->shield_list = first->next;
  // The link is cut from the rest before it is freed, because free_links takes a whole chain and
  // would otherwise free the links to the remaining shields too.
  first->next = nullptr;
  free_links(first);
  if (!loop) return;
  // The loop loses its back link and shield kind before removal, so the removal calls see an
  // ordinary wire that no longer points to the inner one.
  free_links(loop->shield_list);
  loop->shield_list = nullptr;
  loop->setShieldKind(NoShield);
  remove_wire_from_guide_for_net(loop->net(), loop);
  remove_wire_and_orphans(loop, 0);
}

// Follows the run_link chain and treats each inner wire's loops, then the wires at both loop ends,
// then the far ends of those wires. It goes no further than that one step from the loop.
void set_shields_fixed(wire_typ* chain, net_typ*, bool fixed) {
  if (!(rule_mask & rule_mask_bits::kShielding)) return;
  for (wire_typ* w = chain; w; w = w->run_link) {
    if (!cell_live(w) || !w->shield_list || w->shieldKind() != InnerWire) continue;
    for (link_typ* l = w->shield_list; l; l = l->next) {
      auto* loop = static_cast<wire_typ*>(l->item);
      if (!cell_live(loop) || loop == w) continue;
      mark_shapes(loop->shape, fixed);
      for (term_typ* t : {loop->from, loop->to}) {
        if (!t) continue;
        if (free_terminal(t)) mark_shapes(t->shape, fixed);
        for (link_typ* k = t->wireLinks(); k; k = k->next) {
          auto* stub = static_cast<wire_typ*>(k->item);
          if (!cell_live(stub) || stub == loop) continue;
          mark_shapes(stub->shape, fixed);
          term_typ* far = stub->otherEnd(t);
          // A plane terminal where more than one live wire meets is shared with other wiring, so
          // its shape keeps its state.
          const bool plane_junction = is_plane_terminal(far) && live_wire_count(far) > 1;
          if (free_terminal(far) && !plane_junction) mark_shapes(far->shape, fixed);
        }
      }
    }
  }
}

void prepare_inner_wire(wire_typ* wire, int code, net_typ* shield_net) {
  if (!(rule_mask & rule_mask_bits::kShielding) || !shield_net || !wire) return;
  // Room is reserved while the wire still has its previous shield kind; the kind changes only
  // afterwards.
  reserve_shield_room(wire, code);
  // The shields the connection had are not fixed here: a failed attempt puts
  // the old wiring back with them, and nothing would take the mark off again.
  wire->setShieldKind(InnerWire);
  // The search routes the connection as a shielded one until its room is
  // given back (one-sided, and no bend is charged at a tee via).
  route_attempt.shield_attempt = true;
}
