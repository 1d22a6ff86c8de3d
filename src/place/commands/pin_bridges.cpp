#include "place/commands/pin_bridges.h"

#include <algorithm>
#include <string>

#include "checks/checks.h"
#include "database/shapes/shape_clearance.h"
#include "database/breakup.h"
#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "place/commands/same_name_join.h"
#include "database/placement/identical.h"
#include "geometry/shape.h"
#include "route/cleanup/bridge_wires.h"
#include "route/cleanup/component_conductors.h"
#include "undo/undo.h"

namespace {

bool bridge_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

const char* bridge_pin_name(const term_typ* t) { return t && t->name() ? t->name() : ""; }

bool bridge_same_name(const term_typ* a, const term_typ* b) { return compare_names_by_rule(bridge_pin_name(a), bridge_pin_name(b)) != 0; }

// Two pins of one component that share a name.
bool same_name_pins(const term_typ* a, const term_typ* b) {
  return a && b && a != b && a->isPinOrSmd() && b->isPinOrSmd() && a->component() &&
         a->component() == b->component() && bridge_same_name(a, b);
}

// The live wires at the terminal, gathered first: deleting relinks them.
std::vector<wire_typ*> wires_at(const term_typ* t) {
  std::vector<wire_typ*> out;
  if (!t || !t->pnet) return out;
  for (wire_typ* w = t->pnet->first_wire; w; w = w->next_in_net)
    if (bridge_live(w) && (w->from == t || w->to == t)) out.push_back(w);
  return out;
}

// A wire brought back by undo gets its ends and template only: the join
// type and the bridge mark are taken off first, so that undo puts them back.
void bridge_delete_wire_recorded(wire_typ* w) {
  if (w->joinType() != JOIN_NONE) {
    irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
    w->setJoinType(JOIN_NONE);
  }
  if (wire_bridged(w)) irtu_WireSetBridged(w, false);
  irtu_delete_wire(w, plain_template(w->net(), w), true, true, 0);
}

// Only connections without shapes go: a routed wire is never taken here.
void delete_if_shapeless(wire_typ* w) {
  if (bridge_live(w) && w->isUnrouted()) bridge_delete_wire_recorded(w);
}

bool bridged_with(const term_typ* a, const term_typ* b, int type) {
  for (const wire_typ* w : wires_at(a))
    if (w->otherEnd(a) == b && wire_bridged(w) && w->joinType() == type) return true;
  return false;
}

// The join type the image gives pins of that name: its one-member group's.
int image_join_type(const term_typ* pin) {
  const place_typ* c = pin->component();
  if (c && c->pimage)
    for (const identical_group& g : image_identical_groups(c->pimage))
      if (g.members.size() == 1 && bridge_same_name(g.members[0], pin)) return g.type;
  return default_join_type();
}

// The pins of the component with the pin's name, in pin order.
std::vector<term_typ*> pins_named_like(const term_typ* pin) {
  std::vector<term_typ*> out;
  const place_typ* c = pin->component();
  for (term_typ* p = c ? c->pins : nullptr; p; p = p->next_in_list)
    if (p->isPinOrSmd() && bridge_same_name(p, pin)) out.push_back(p);
  return out;
}

// Groups of two or more same-name pins of one component among the net's
// pins, in the net's terminal order.
std::vector<std::vector<term_typ*>> same_name_groups(net_typ* net) {
  std::vector<std::vector<term_typ*>> groups;
  std::vector<const term_typ*> taken;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!t->isPinOrSmd() || std::find(taken.begin(), taken.end(), t) != taken.end()) continue;
    std::vector<term_typ*> g{t};
    for (term_typ* u = t->pterm; u; u = u->pterm)
      if (same_name_pins(t, u)) g.push_back(u);
    taken.insert(taken.end(), g.begin(), g.end());
    if (g.size() >= 2) groups.push_back(g);
  }
  return groups;
}

// The present type of a same-name group: that of a live wire with a join
// type from the first member to a same-name pin, else must_join.
int present_type(const term_typ* first) {
  for (const wire_typ* w : wires_at(first))
    if (same_name_pins(first, w->otherEnd(first)) && w->joinType() != JOIN_NONE) return w->joinType();
  return MUST_JOIN;
}

// A bridge that the conductor linking made from a pin to its component's
// own metal.
bool is_conductor_bridge(const wire_typ* w, const term_typ* pin) {
  const term_typ* far = w->otherEnd(pin);
  return wire_bridged(w) && far && far->component() == pin->component() && is_component_conductor(far);
}

bool is_tie_target(const term_typ* t) { return t->node() == METAL || t->node() == VIA; }

void set_join_recorded(wire_typ* w, int type) {
  if (w->joinType() == type) return;
  irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
  w->setJoinType(type);
}

// A must-join pin rests on its component's metal: when no wire joins it to
// a touching conductor of its net, a fixed wire is drawn to the first one.
// False when nothing was made.
bool tie_pin_to_conductor(term_typ* pin) {
  const place_typ* c = pin->component();
  if (!c || !pin->pnet) return false;
  std::vector<term_typ*> touching;
  for (term_typ* r = c->conductors; r; r = r->next_in_list)
    if (r->pnet == pin->pnet && is_tie_target(r) && is_component_conductor(r) && plc_terminals_touch(pin, r)) touching.push_back(r);
  if (touching.empty()) return false;
  for (const wire_typ* w : wires_at(pin))
    if (std::find(touching.begin(), touching.end(), w->otherEnd(pin)) != touching.end()) return false;
  wire_typ* w = plc_add_bridge(pin, touching.front(), JOIN_NONE, false);
  if (!w) return false;
  irtu_SaveWireProtection(w);
  w->setProtectedMark(true);
  return true;
}

void tie_must_join_pins(term_typ* a, term_typ* b) {
  if (a->pnet != b->pnet) return;
  if (!tie_pin_to_conductor(a)) tie_pin_to_conductor(b);
}

// A weakly joined pin keeps its metal weak too.
void keep_weak_conductor_bridges(const std::vector<wire_typ*>& bridges, const term_typ* pin) {
  bool weak = false;
  for (const wire_typ* w : wires_at(pin)) {
    const term_typ* far = w->otherEnd(pin);
    weak = weak || (w->joinType() == JOIN_WEAK && far && far->isPinOrSmd());
  }
  if (!weak) return;
  for (wire_typ* w : bridges) {
    const term_typ* far = w->otherEnd(pin);
    if (bridge_live(w) && far && !far->isPinOrSmd() && !far->isVia()) set_join_recorded(w, JOIN_WEAK);
  }
}

// The tie of a must-join pin goes when the pins are bridged instead.
void drop_conductor_tie(const term_typ* a, const term_typ* b) {
  for (const term_typ* t : {a, b})
    for (wire_typ* w : wires_at(t)) {
      const term_typ* far = w->otherEnd(t);
      if (!w->fixed() || wire_bridged(w) || !far || !is_tie_target(far) || !is_component_conductor(far)) continue;
      if (far->component() != t->component()) continue;
      bridge_delete_wire_recorded(w);
      return;
    }
}

// The members leave their same-name joint (the wires of keep_type stay,
// none with -1) for the requested type: a must-join member is tied to its
// metal, and the bridges to its metal take the weak type or none.
void drop_same_name_wires(const std::vector<term_typ*>& members, int keep_type, int requested) {
  for (term_typ* m : members) {
    bool tied = false;
    std::vector<wire_typ*> metal;
    for (wire_typ* w : wires_at(m)) {
      term_typ* far = w->otherEnd(m);
      if (same_name_pins(m, far)) {
        if ((keep_type >= 0 && w->joinType() == keep_type) || !w->isUnrouted()) continue;
        bridge_delete_wire_recorded(w);
        if (requested == MUST_JOIN && !tied) {
          tied = true;
          tie_must_join_pins(m, far);
        }
      } else if (is_conductor_bridge(w, m)) {
        set_join_recorded(w, requested == JOIN_WEAK ? JOIN_WEAK : JOIN_NONE);
        metal.push_back(w);
      }
    }
    keep_weak_conductor_bridges(metal, m);
  }
}

// The members chained by bridges of the type, each pair losing its tie.
void chain_same_name_pins(const std::vector<term_typ*>& members, int type) {
  if (type != JOIN_STRONG && type != JOIN_WEAK) return;
  plc_chain_bridges(members, type);
  for (size_t i = 1; i < members.size(); ++i) drop_conductor_tie(members[i - 1], members[i]);
}

}  // namespace

bool plc_terminals_touch(const term_typ* a, const term_typ* b) {
  for (const shape_typ* s = a->shape; s; s = s->next) {
    if (s->isDeleted() || s->zlo == 0) continue;
    for (const shape_typ* o = b->shape; o; o = o->next)
      if (!o->isDeleted() && o->zlo != 0 && o->zhi >= s->zlo && o->zlo <= s->zhi && shapes_within_clearance(s, o, 1))
        return true;
  }
  return false;
}

std::vector<place_typ*> plc_components_of_image(const image_typ* image) {
  std::vector<place_typ*> out;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->pimage == image) out.push_back(c);
  return out;
}

void plc_remove_bridge(wire_typ* w) { delete_if_shapeless(w); }

void plc_chain_bridges(const std::vector<term_typ*>& pins, int type) {
  if (type != JOIN_STRONG && type != JOIN_WEAK) return;
  for (size_t i = 1; i < pins.size(); ++i)
    if (!bridged_with(pins[i - 1], pins[i], type) && !bridged_with(pins[i], pins[i - 1], type))
      plc_add_bridge(pins[i - 1], pins[i], type);
}

void plc_apply_same_name_type(net_typ* net, int type) {
  for (const std::vector<term_typ*>& g : same_name_groups(net)) {
    if (present_type(g.front()) != type) drop_same_name_wires(g, -1, type);
    chain_same_name_pins(g, type);
  }
}

void plc_restore_same_name_join(net_typ* net) {
  std::vector<const term_typ*> visited;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!t->isPinOrSmd() || !t->component() || std::find(visited.begin(), visited.end(), t) != visited.end()) continue;
    const std::vector<term_typ*> g = pins_named_like(t);
    visited.insert(visited.end(), g.begin(), g.end());
    if (g.size() < 2) continue;
    const int type = image_join_type(t);
    drop_same_name_wires(g, type, type);
    chain_same_name_pins(g, type);
  }
}

void plc_rebridge_groups(image_typ* image, const std::vector<identical_group>& groups, int type, bool all_wires) {
  std::vector<const term_typ*> names;  // image pins standing for the member names
  for (const identical_group& g : groups)
    for (const term_typ* m : g.members)
      if (std::none_of(names.begin(), names.end(), [m](const term_typ* n) { return bridge_same_name(n, m); }))
        names.push_back(m);
  const auto named = [&](const term_typ* t) {
    return t && std::any_of(names.begin(), names.end(), [t](const term_typ* n) { return bridge_same_name(n, t); });
  };
  // The first image pin of each name: the pins chained stand for their name.
  std::vector<const term_typ*> firsts;
  for (const term_typ* n : names) {
    const term_typ* p = image->pins;
    while (p && !bridge_same_name(p, n)) p = p->next_in_list;
    if (p) firsts.push_back(p);
  }
  for (place_typ* c : plc_components_of_image(image)) {
    for (term_typ* p = c->pins; p; p = p->next_in_list) {
      if (!named(p->imagePin())) continue;
      for (wire_typ* w : wires_at(p)) {
        const term_typ* far = w->otherEnd(p);
        if (!far || far == p || far->component() != c || !(far->isPinOrSmd() || far->node() == VIA)) continue;
        if (!named(far->imagePin()) || bridge_same_name(far, p)) continue;
        if (all_wires || w->joinType() == JOIN_STRONG || w->joinType() == JOIN_WEAK) delete_if_shapeless(w);
      }
    }
    if (type != JOIN_STRONG && type != JOIN_WEAK) continue;
    std::vector<term_typ*> chosen;
    for (term_typ* p = c->pins; p; p = p->next_in_list)
      if (p->pnet && std::find(firsts.begin(), firsts.end(), p->imagePin()) != firsts.end()) chosen.push_back(p);
    std::vector<const net_typ*> done;
    for (const term_typ* p : chosen) {
      if (std::find(done.begin(), done.end(), p->pnet) != done.end()) continue;
      done.push_back(p->pnet);
      std::vector<term_typ*> chain;
      for (term_typ* q : chosen)
        if (q->pnet == p->pnet) chain.push_back(q);
      plc_chain_bridges(chain, type);
    }
  }
}

void plc_rebridge_same_name(image_typ* image, const term_typ* image_pin, int type) {
  for (place_typ* c : plc_components_of_image(image)) {
    std::vector<term_typ*> pins;
    for (term_typ* p = c->pins; p; p = p->next_in_list)
      if (p->pnet && p->isPinOrSmd() && bridge_same_name(p, image_pin)) pins.push_back(p);
    for (const term_typ* p : pins)
      for (wire_typ* w : wires_at(p))
        if (same_name_pins(p, w->otherEnd(p)) || !(wire_bridged(w) || w->fixed() || (w->attributes & wire_attr::kFix)))
          delete_if_shapeless(w);
    if (pins.size() < 2) continue;
    // The bridges run on the first pin's net.
    std::vector<term_typ*> chain;
    for (term_typ* p : pins)
      if (p->pnet == pins.front()->pnet) chain.push_back(p);
    plc_chain_bridges(chain, type);
  }
}

bool plc_nets_have_routed_pin_wire(const std::vector<net_typ*>& nets) {
  for (const net_typ* net : nets)
    for (const wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net)
      if (bridge_live(w) && w->shape && ((w->from && w->from->isPinOrSmd()) || (w->to && w->to->isPinOrSmd()))) return true;
  return false;
}

void plc_break_up_joined_nets(const std::vector<net_typ*>& nets) {
  for (net_typ* net : nets) {
    if (!net) continue;
    net->clearVisitMark();
    // A net broken up earlier in the same command is broken up again too;
    // undo gives back exactly the connections the net had.
    break_up_net_recorded(net, [](net_typ* n) { breakup_net(n, 1, false); });
  }
}

void join_component_conductors(term_typ* conductor, bool skip_wired) {
  if (!conductor || !conductor->pnet || !is_component_conductor(conductor)) return;
  join_touching_terms(conductor, skip_wired);
}
