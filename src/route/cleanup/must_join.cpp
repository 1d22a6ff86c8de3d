#include "route/cleanup/must_join.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "database/component.h"
#include "database/guide.h"
#include "database/library.h"
#include "database/made_up_net_names.h"
#include "database/net.h"
#include "database/placement/identical.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace {

bool assignment_done = false;
// Marks of one assignment: nets made up for a group, and the made-up nets
// a group that only shares its net keeps.
std::unordered_set<const net_typ*> generated;
std::unordered_set<const net_typ*> kept;
// The must-join state of the pins of the group being joined: set once a
// pin has its partner.
std::unordered_set<const term_typ*> joined;

net_typ* made_up_net(const std::string& name) {
  net_typ* net = irtu_create_net(name.c_str());
  if (net) generated.insert(net);
  return net;
}

bool has_shapes(const term_typ* t) { return t && t->shape; }

const char* name_of(const term_typ* t) { return t && t->name() ? t->name() : ""; }

bool must_join_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// A new wire copies its template's kind: a plain live wire of the net, so
// that no bridge or joint mark comes with it.
wire_typ* plain_template(net_typ* net) {
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net)
    if (must_join_live(w) && !wire_bridged(w) && w->joinType() == JOIN_NONE) return w;
  return nullptr;
}

// Whether a copperless wire of that join already runs between a and b:
// a session brings its groups bridged, and an assignment run again finds
// its own bridges.
bool bridged_already(const term_typ* a, const term_typ* b, int type) {
  for (const wire_typ* w = a->pnet->first_wire; w; w = w->next_in_net)
    if (must_join_live(w) && !w->shape && w->joinType() == type &&
        ((w->from == a && w->to == b) || (w->from == b && w->to == a)))
      return true;
  return false;
}

// A bridge of the group's join type from a to b on a's net: plain for
// type 0, else marked as a bridge of the type's join and protected.
void bridge(term_typ* a, term_typ* b, int type) {
  if (!a->pnet || bridged_already(a, b, type)) return;
  wire_typ* w = irtu_create_wire(a, b, plain_template(a->pnet), true, 0);
  if (!w || (type != JOIN_STRONG && type != JOIN_WEAK)) return;
  irtu_WireSetBridged(w, true);
  irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
  w->setJoinType(type);
  irtu_SaveWireProtection(w);
  w->setProtectedMark(true);
}

// The placement unit's lists of nets whose same-name pins join by a type
// (placement sits above this floor and installs the answer).
bool (*net_join_type_lister)(const net_typ*, int) = nullptr;

bool listed_with_type(const net_typ* net, int type) {
  return net && net_join_type_lister && net_join_type_lister(net, type);
}

bool listed_with_any_type(const net_typ* net) {
  return listed_with_type(net, MUST_JOIN) || listed_with_type(net, JOIN_STRONG) || listed_with_type(net, JOIN_WEAK);
}

// A wire between two pins of one component that share a name.
bool joins_same_name_pins(const wire_typ* w) {
  return w->from && w->to && w->from != w->to && w->from->component() && w->from->component() == w->to->component() &&
         std::strcmp(name_of(w->from), name_of(w->to)) == 0;
}

// The bridge becomes a plain connection: the net it joins is one whose
// same-name pins placement joins by its own lists.
void loosen_bridge(wire_typ* w) {
  irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
  w->setJoinType(JOIN_NONE);
  irtu_SaveWireProtection(w);
  w->setProtectedMark(false);
  irtu_WireSetBridged(w, false);
}

// Whether a wire's path starts or ends on the pin's copper (the box of it).
bool wire_ends_on(const wire_typ* w, const term_typ* pin) {
  const shape_typ* last = w->shape;
  while (last && last->next) last = last->next;
  if (!last) return false;
  int32_t xlo, ylo, xhi, yhi;
  pin->bbox(&xlo, &ylo, &xhi, &yhi);
  const auto inside = [&](int32_t x, int32_t y) { return x >= xlo && x <= xhi && y >= ylo && y <= yhi; };
  return inside(w->shape->xpt, w->shape->ypt) || inside(last->xsize, last->ysize);
}

// A made-up net that came back from a session without its pins (a session
// written before the pins of made-up nets went with it): its wires end on
// the group's pins.  Made again under the next name, the net would leave
// that wiring on an empty net of its own.
net_typ* session_net_of_group(const std::vector<group_pin>& pins) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->first_term || !is_must_join_net(n)) continue;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!must_join_live(w) || !w->shape) continue;
      for (const group_pin& g : pins)
        if (has_shapes(g.pin) && wire_ends_on(w, g.pin)) return n;
    }
  }
  return nullptr;
}

}  // namespace

void set_net_join_type_lister(bool (*listed)(const net_typ* net, int type)) { net_join_type_lister = listed; }

net_typ* new_must_join_net() { return made_up_net(next_must_join_name()); }
net_typ* new_serial_node_net() { return made_up_net(next_serial_node_name()); }
bool is_generated_net(const net_typ* net) { return net && generated.count(net) != 0; }

void create_serial_node_nets() {
  if (!is_ic_mode()) return;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* p = c->pins; p; p = p->next_in_list) {
      if (p->pnet) continue;
      int kind = PROP_COMPONENT_PIN, value_kind = 0;
      property_value_text value;
      if (find_object_property(p, &kind, "serial_node", &value, &value_kind, false) != 0) continue;
      if (net_typ* net = new_serial_node_net()) irtu_add_term_to_net(p, net);
    }
  // Serial-node nets stay: they are not spares of a must-join assignment.
  clear_net_wiring_marks();
}

void reset_must_join_nets(bool new_design) {
  assignment_done = false;
  if (!new_design) return;
  reset_made_up_net_names();
  generated.clear();
  kept.clear();
  joined.clear();
}

void assign_must_join_nets() {
  if (assignment_done) return;
  assignment_done = true;
  clear_net_wiring_marks();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    std::vector<net_typ*> spare;
    assign_component_must_join(c, spare);
  }
  delete_spare_generated_nets();
}

std::vector<group_pin> collect_group_pins(place_typ* component, const identical_typ* group) {
  std::vector<group_pin> pins;
  auto listed = [&pins](const term_typ* p) {
    return std::any_of(pins.begin(), pins.end(), [p](const group_pin& g) { return g.pin == p; });
  };
  for (const link_typ* m = group ? group->members : nullptr; m; m = m->next) {
    const term_typ* reference = static_cast<const term_typ*>(m->item);
    for (term_typ* p = component->pins; p; p = p->next_in_list)
      if (p->imagePin() == reference) {
        if (!listed(p)) pins.push_back({p, group->key});
        break;
      }
    if (!group->by_name || !reference->name()) continue;
    // Every other pin of the member's name, unless another group already
    // joined it.
    for (term_typ* p = component->pins; p; p = p->next_in_list)
      if (p->imagePin() != reference && p->name() && compare_names_by_rule(p->name(), reference->name()) != 0 &&
          !listed(p) && !joined.count(p))
        pins.push_back({p, group->key});
  }
  return pins;
}

void assign_component_must_join(place_typ* component, std::vector<net_typ*>& spare) {
  image_typ* image = component ? component->pimage : nullptr;
  if (!image) {
    if (trace_output_on && component) out_printf("## returning NULL from place_typ::image()\n");
    return;
  }
  for (const identical_typ* group = image->identical_groups; group; group = group->next) {
    std::vector<group_pin> pins = collect_group_pins(component, group);
    if (pins.empty()) continue;
    int type = group->key;
    const term_typ* reference = nullptr;
    for (const group_pin& g : pins)
      if (g.pin->pnet) {
        reference = g.pin;
        break;
      }
    net_typ* net = reference ? reference->pnet : nullptr;
    if (!net) {
      for (net_typ* s : spare)
        if (!s->first_term && !s->first_wire) {
          net = s;
          generated.insert(net);
          break;
        }
      // The session's net is the group's own, not one made up here: no
      // clean-up of spare made-up nets takes it (and its wiring) away.
      if (!net) net = session_net_of_group(pins);
      if (!net) net = new_must_join_net();
      if (!net) continue;
    }
    if (type == MUST_JOIN) kept.insert(net);
    for (const group_pin& g : pins) joined.erase(g.pin);
    // A pin without copper of its own rests on the one before it in the
    // same net: both count as joined, and they are bridged unless the
    // group only shares its net.
    std::vector<term_typ*> netted;
    for (const group_pin& g : pins)
      if (g.pin->pnet) netted.push_back(g.pin);
    for (size_t i = 1; i < netted.size(); ++i) {
      term_typ* earlier = netted[i - 1];
      term_typ* later = netted[i];
      if (earlier->pnet != later->pnet || !has_shapes(earlier) || has_shapes(later)) continue;
      joined.insert(earlier);
      joined.insert(later);
      if (type == MUST_JOIN || listed_with_type(earlier->pnet, MUST_JOIN)) continue;
      if (group->members && !group->members->next) {
        if (listed_with_type(earlier->pnet, JOIN_STRONG)) type = JOIN_STRONG;
        if (listed_with_type(earlier->pnet, JOIN_WEAK)) type = JOIN_WEAK;
      }
      bridge(earlier, later, type);
    }
    for (const group_pin& g : pins) {
      if (!has_shapes(g.pin)) continue;
      if (!g.pin->pnet) {
        irtu_add_term_to_net(g.pin, net);
      } else if (g.pin->pnet != net && !is_generated_net(g.pin->pnet) && !is_generated_net(net)) {
        emit_message("pinConflict", image->name ? image->name : "", name_of(g.pin), name_of(reference));
      }
    }
    join_group_pins(pins, &net, spare, type);
    for (const group_pin& g : pins) joined.erase(g.pin);
  }
}

void join_group_pins(std::vector<group_pin>& pins, net_typ** net, std::vector<net_typ*>& spare, int type) {
  const size_t count = pins.size();
  const bool chained = type == JOIN_STRONG || type == JOIN_WEAK;
  for (size_t i = 0; i < count; ++i) {
    term_typ* r = pins[i].pin;
    if (!has_shapes(r)) continue;
    const size_t follower = (i + 1) % count;
    if (joined.count(r) && (!chained || joined.count(pins[follower].pin))) continue;
    term_typ* partner = nullptr;
    for (size_t j = follower; j < count && !partner; ++j) {
      term_typ* q = pins[j].pin;
      if (q == r || !has_shapes(q) || !r->pnet || !q->pnet) continue;
      if (q->pnet == r->pnet) {
        partner = q;
      } else if (is_generated_net(r->pnet) || is_generated_net(q->pnet)) {
        net_typ* source = is_generated_net(r->pnet) ? r->pnet : q->pnet;
        net_typ* target = source == r->pnet ? q->pnet : r->pnet;
        spare.erase(std::remove(spare.begin(), spare.end(), source), spare.end());
        append_net_into(source, target);
        if (net) *net = target;
        partner = q;
      }
    }
    if (!partner) continue;
    joined.insert(r);
    if (type == MUST_JOIN) continue;
    if (net && *net && std::strcmp(name_of(r), name_of(partner)) == 0 && listed_with_type(*net, MUST_JOIN)) continue;
    joined.insert(partner);
    bridge(r, partner, type);
  }
}

void append_net_into(net_typ* source, net_typ* target) {
  if (!source || !target || source == target) return;
  if (source->first_guides) {
    guide_typ** tail = &target->first_guides;
    while (*tail) tail = &(*tail)->next;
    *tail = source->first_guides;
    for (guide_typ* g = source->first_guides; g; g = g->next) g->owner = target;
    source->first_guides = nullptr;
  }
  std::vector<term_typ*> terms;
  for (term_typ* t = source->first_term; t; t = t->pterm) terms.push_back(t);
  for (term_typ* t : terms) irtu_ChangeTermNet(t, target);
  std::vector<wire_typ*> wires;
  for (wire_typ* w = source->first_wire; w; w = w->next_in_net) wires.push_back(w);
  const bool placement_joins = is_must_join_net(source) && listed_with_any_type(target);
  for (wire_typ* w : wires) {
    if (placement_joins && must_join_live(w) && joins_same_name_pins(w)) loosen_bridge(w);
    irtu_ChangeWireNet(w, target);
  }
  if (kept.count(source)) kept.insert(target);
  generated.erase(source);
  kept.erase(source);
  irtu_delete_net(source);
}

void delete_spare_generated_nets() {
  std::vector<net_typ*> spares;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (generated.count(n) && !kept.count(n)) spares.push_back(n);
  for (net_typ* n : spares) {
    std::vector<wire_typ*> wires;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED) wires.push_back(w);
    for (wire_typ* w : wires) irtu_delete_wire(w, nullptr, true, true, 0);
    std::vector<term_typ*> terms;
    for (term_typ* t = n->first_term; t; t = t->pterm) terms.push_back(t);
    for (term_typ* t : terms) {
      irtu_SetTermPterm(t, nullptr);
      irtu_SetTermPnet(t, nullptr);
    }
    irtu_SetNetPterm(n, nullptr);
    irtu_delete_net(n);
  }
  clear_net_wiring_marks();
}

void clear_net_wiring_marks(const std::vector<net_typ*>& nets) {
  if (nets.empty()) {
    generated.clear();
    kept.clear();
    return;
  }
  for (const net_typ* n : nets) {
    generated.erase(n);
    kept.erase(n);
  }
}
