/*
 * Makes, joins and removes bond pads and bond wires, keeping the net, the component's pad list and
 * the zone index in step. new_bond_pad creates a free pad, make_bond_wire moves it into the pin's
 * net and turns the open connections to it, and remove_bond_wire undoes this in reverse. The pad's
 * node kind and net together tell its state, so both change on each bond and release.
 * delete_all_wirebonds applies the removal across components.
 */
#include "database/routing/bond_wires.h"

#include <algorithm>

#include "database/component.h"
#include "database/design.h"
#include "database/library.h"
#include "database/net.h"
#include "database/routing/stub_wire.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/term_release.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

void zone_chain(shape_typ* s, bool on) {
  for (; s; s = s->next) on ? (void)zone_add_shape(s) : (void)unzone_shape(s);
}

// Serves both as the release hook and as a direct call, so it ignores terminals that are not bond
// pads. Erasing a pad that is no longer listed does nothing.
void forget_pad(const term_typ* pad) {
  if (!is_bond_pad(pad)) return;
  place_typ* c = pad->component();
  if (!c) return;
  auto& pads = c->bond_pads;
  pads.erase(std::remove(pads.begin(), pads.end(), pad), pads.end());
}

// Moves the ends of the net's open connections from one terminal to another.
void re_end_connections(net_typ* net, term_typ* from, term_typ* to) {
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || !w->isUnrouted() || is_bond_wire(w)) continue;
    // An end is moved only if the connection's other end is not the new terminal already;
    // otherwise both ends would fall on the same terminal.
    if (w->termFrom() == from && w->termTo() != to) w->setTermFrom(to, true);
    else if (w->termTo() == from && w->termFrom() != to) w->setTermTo(to, true);
  }
}

}  // namespace

bool is_bond_wire(const wire_typ* wire) { return wire && (wire->kind & bond_bits::kBondWire) != 0; }

bool is_bond_pad(const term_typ* term) { return term && (term->flags2 & bond_bits::kBondPad) != 0; }

// Either end may be the pad, as the flag and not the order of the ends decides.
term_typ* bond_wire_pad(const wire_typ* wire) {
  if (!is_bond_wire(wire)) return nullptr;
  if (is_bond_pad(wire->termTo())) return wire->termTo();
  return is_bond_pad(wire->termFrom()) ? wire->termFrom() : nullptr;
}

// Found as the end opposite the pad, so a wire without a pad has no pin either.
term_typ* bond_wire_pin(const wire_typ* wire) {
  term_typ* pad = bond_wire_pad(wire);
  return pad ? wire->otherEnd(pad) : nullptr;
}

term_typ* new_bond_pad(place_typ* component, padstack_typ* padstack, int32_t x, int32_t y, double rotation,
                       bool flip, int mirror) {
  if (!component || !padstack) return nullptr;
  // The record of a via: it keeps a component without being one of the
  // component's pins.
  term_typ* pad = make_terminal(VIA);
  if (!pad) return nullptr;
  pad->init(x, y, padstack->zlo, padstack->zhi, rotation);
  pad->buildShapes(x, y, rotation, padstack, flip, mirror, nullptr, false);
  // The owner link lets forget_pad find the list this pad is pushed on below.
  pad->setComponent(component);
  pad->flags2 |= bond_bits::kBondPad;
  for (shape_typ* s = pad->shape; s; s = s->next) s->setOwner(pad, OBJ_TERM);
  // A free pad stays out of the index: it belongs to no net until a bond
  // wire reaches it, and bonding zones it.
  component->bond_pads.push_back(pad);
  // A pad deleted by other means leaves the component's list with it.
  add_term_release_hook(forget_pad);
  return pad;
}

wire_typ* make_bond_wire(term_typ* pin, term_typ* pad, bool zone) {
  // The pad must have no net, so a bonded pad has to be released by remove_bond_wire before it can
  // be bonded again.
  if (!pin || !pad || !pin->net() || pad->net() || pin == pad) return nullptr;
  net_typ* net = pin->net();
  pad->pname = pin->pname;
  pad->setNode(SMD);
  net->addTerm(pad);
  // Done before the new wire joins the net, so the loop meets only the connections that were there
  // before.
  re_end_connections(net, pin, pad);
  const int layer = pin->zlo;
  const int32_t width = layer_default_wire_width(layer);
  shape_typ* path = create_path_shape(nullptr, OBJ_WIRE, pin->x, pin->y, pad->x, pad->y, width, 0, layer);
  wire_typ* w = add_wire(pin, pad, width, layer, net, path, nullptr, true);
  if (!w) {
    // When no wire was made, the path shape still belongs to this function and is deleted here.
    delete_shape_chain(path, false);
    return nullptr;
  }
  w->kind |= bond_bits::kBondWire;
  if (zone) {
    zone_chain(pad->shape, true);
    zone_chain(w->shape, true);
  }
  net->flags &= ~net_flags::kSuperValid;
  design_modified_flag = true;
  return w;
}

void remove_bond_wire(wire_typ* wire, bool delete_pad) {
  // Pad, pin and net are read before the wire is deleted, because they are found through it. A
  // null wire or one that is not a bond gives no pad and ends the call below.
  term_typ* pad = bond_wire_pad(wire);
  term_typ* pin = bond_wire_pin(wire);
  net_typ* net = wire ? wire->net() : nullptr;
  if (!pad || !pin || !net) return;
  if (pin->net() != net || pad->net() != net) {
    if (trace_output_on) out_printf("## remove_bond_wire, nets are not the same!\n");
    return;
  }
  delete_wire(wire, true);
  // The connections go back to the pin while the pad is still in the net, so none is left on a
  // terminal that is about to leave it.
  re_end_connections(net, pad, pin);
  // Unchained while still a pin of the net, so that the net's pin count
  // goes down with it.
  zone_chain(pad->shape, false);
  del_term(pad, true, true);
  // With no net and kind VIA the pad counts as free and can be chosen again.
  pad->setNode(VIA);
  if (!delete_pad) return;
  // The pad leaves the component's list before its shapes and record go, so the list never holds a
  // destroyed terminal.
  forget_pad(pad);
  release_owned_shape(pad, false);
  pad->destroy();
}

int delete_all_wirebonds() {
  bool any_selected = false;
  for (place_typ* c = place_typ::firstPlace(); c && !any_selected; c = c->next) any_selected = c->isSelected();
  int count = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (any_selected && !c->isSelected()) continue;
    // A copy, because remove_bond_wire may erase the pad from the component's own list during the
    // loop.
    const std::vector<term_typ*> pads = c->bond_pads;
    for (term_typ* pad : pads) {
      if (pad->node() != SMD || !pad->net()) continue;
      net_typ* net = pad->net();
      wire_typ* bond = nullptr;
      for (wire_typ* w = net->first_wire; w && !bond; w = w->next_in_net)
        if (w->state() != WIRE_DELETED && bond_wire_pad(w) == pad) bond = w;
      if (!bond) continue;
      // A pad on a bond site is only freed; the others are deleted with their wire.
      remove_bond_wire(bond, !(pad->flags2 & bond_bits::kBondSite));
      ++count;
    }
  }
  return count;
}
