#include "place/commands/pin_bridges.h"

#include <algorithm>
#include <string>

#include "database/breakup.h"
#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "place/commands/same_name_join.h"
#include "database/placement/identical.h"
#include "undo/undo.h"

namespace {

bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

const char* name_of(const term_typ* t) { return t && t->name() ? t->name() : ""; }

bool same_name(const term_typ* a, const term_typ* b) { return compare_names_by_rule(name_of(a), name_of(b)) != 0; }

// Two pins of one component that share a name.
bool same_name_pins(const term_typ* a, const term_typ* b) {
  return a && b && a != b && a->isPinOrSmd() && b->isPinOrSmd() && a->component() &&
         a->component() == b->component() && same_name(a, b);
}

// The live wires at the terminal, gathered first: deleting relinks them.
std::vector<wire_typ*> wires_at(const term_typ* t) {
  std::vector<wire_typ*> out;
  if (!t || !t->pnet) return out;
  for (wire_typ* w = t->pnet->first_wire; w; w = w->next_in_net)
    if (live(w) && (w->from == t || w->to == t)) out.push_back(w);
  return out;
}

// A wire brought back by undo gets its ends and template only: the join
// type and the bridge mark are taken off first, so that undo puts them back.
void delete_wire_recorded(wire_typ* w) {
  if (w->joinType() != JOIN_NONE) {
    irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
    w->setJoinType(JOIN_NONE);
  }
  if (wire_bridged(w)) irtu_WireSetBridged(w, false);
  irtu_delete_wire(w, GetATemplateWire(w->net(), w), true, true, 0);
}

// Only connections without shapes go: a routed wire is never taken here.
void delete_if_shapeless(wire_typ* w) {
  if (live(w) && w->isUnrouted()) delete_wire_recorded(w);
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
      if (g.members.size() == 1 && same_name(g.members[0], pin)) return g.type;
  return default_join_type();
}

// The pins of the component with the pin's name, in pin order.
std::vector<term_typ*> pins_named_like(const term_typ* pin) {
  std::vector<term_typ*> out;
  const place_typ* c = pin->component();
  for (term_typ* p = c ? c->pins : nullptr; p; p = p->next_in_list)
    if (p->isPinOrSmd() && same_name(p, pin)) out.push_back(p);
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

// Stand-in until conductors are linked to their pins: a pin that leaves a
// same-name joint is not tied to a touching conductor of its component, and
// conductor bridges keep their join type.
void drop_same_name_wires(const std::vector<term_typ*>& members, int keep_type) {
  for (const term_typ* m : members)
    for (wire_typ* w : wires_at(m))
      if (same_name_pins(m, w->otherEnd(m)) && (keep_type < 0 || w->joinType() != keep_type)) delete_if_shapeless(w);
}

}  // namespace

wire_typ* plc_add_bridge(term_typ* a, term_typ* b, int type, bool mark) {
  if (!a || !b || !a->pnet) return nullptr;
  wire_typ* w = irtu_create_wire(a, b, GetATemplateWire(a->pnet, nullptr), true, 0);
  if (!w) return nullptr;
  if (mark) irtu_WireSetBridged(w, true);
  irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
  w->setJoinType(type);
  return w;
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
    if (present_type(g.front()) != type) drop_same_name_wires(g, -1);
    plc_chain_bridges(g, type);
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
    drop_same_name_wires(g, type);
    plc_chain_bridges(g, type);
  }
}

void plc_rebridge_groups(image_typ* image, const std::vector<identical_group>& groups, int type, bool all_wires) {
  std::vector<const term_typ*> names;  // image pins standing for the member names
  for (const identical_group& g : groups)
    for (const term_typ* m : g.members)
      if (std::none_of(names.begin(), names.end(), [m](const term_typ* n) { return same_name(n, m); }))
        names.push_back(m);
  const auto named = [&](const term_typ* t) {
    return t && std::any_of(names.begin(), names.end(), [t](const term_typ* n) { return same_name(n, t); });
  };
  // The first image pin of each name: the pins chained stand for their name.
  std::vector<const term_typ*> firsts;
  for (const term_typ* n : names) {
    const term_typ* p = image->pins;
    while (p && !same_name(p, n)) p = p->next_in_list;
    if (p) firsts.push_back(p);
  }
  for (place_typ* c : plc_components_of_image(image)) {
    for (term_typ* p = c->pins; p; p = p->next_in_list) {
      if (!named(p->imagePin())) continue;
      for (wire_typ* w : wires_at(p)) {
        const term_typ* far = w->otherEnd(p);
        if (!far || far == p || far->component() != c || !(far->isPinOrSmd() || far->node() == VIA)) continue;
        if (!named(far->imagePin()) || same_name(far, p)) continue;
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
      if (p->pnet && p->isPinOrSmd() && same_name(p, image_pin)) pins.push_back(p);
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
      if (live(w) && w->shape && ((w->from && w->from->isPinOrSmd()) || (w->to && w->to->isPinOrSmd()))) return true;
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
