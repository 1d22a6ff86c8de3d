#include "route/cleanup/net_extraction.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/placement_hooks.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "route/cleanup/component_conductors.h"
#include "route/cleanup/netless_wiring.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/units.h"
#include "undo/undo.h"

namespace {

constexpr int kShortReports = 50;

// The nets made in this run, in the order made; they become special nets
// at its end.
std::vector<net_typ*> new_nets;
// Nets that may give way in a merge: those made here and the special nets
// met on the way.
std::unordered_set<const net_typ*> temporary;
std::unordered_set<const term_typ*> processed;
int names_given = 0;
int shorts_reported = 0;

bool extraction_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

bool named(const net_typ* n) { return n && !temporary.count(n) && !(n->flags & net_flags::kSpecial); }

net_typ* new_temporary_net() {
  net_typ* net = new_special_net("", false, false, false);
  if (!net) return nullptr;
  new_nets.push_back(net);
  temporary.insert(net);
  return net;
}

void put_term(term_typ* t, net_typ* net) {
  if (!t || !net || t->pnet == net) return;
  if (t->pnet) irtu_ChangeTermNet(t, net);
  else irtu_add_term_to_net(t, net);
}

// The wire and its netless end terminals (component pins excepted).
void put_wire(wire_typ* w, net_typ* net) {
  irtu_ChangeWireNet(w, net);
  for (term_typ* t : {w->from, w->to})
    if (t && !t->pnet && !t->isComponentPin()) put_term(t, net);
}

const char* user(int32_t v) { return fdbl("%.4f", to_user_units(v)); }

void report_short(const net_typ* a, const net_typ* b, const shape_typ* s, const shape_typ* o) {
  if (shorts_reported >= kShortReports) return;
  ++shorts_reported;
  emit_message("twoNetsShort", net_name(a), net_name(b), user(std::max(s->xlo, o->xlo)),
               user(std::max(s->ylo, o->ylo)), user(std::min(s->xhi, o->xhi)), user(std::min(s->yhi, o->yhi)));
}

void propagate_owner(term_typ* t) {
  for (shape_typ* s = t->shape; s; s = s->next) propagate_shape_net(s, t, nullptr);
}

void propagate_wire(wire_typ* w) {
  for (shape_typ* s = w->shape; s; s = s->next) propagate_shape_net(s, nullptr, w);
}

// The image of a device says which type of device it is.
bool has_component_type(const place_typ* c) {
  if (!c || !c->pimage) return false;
  const user_property_typ* type = property_list_find(c->pimage->properties, "type");
  return type && type->kind() == prop_kind::kText && type->text && *type->text;
}

bool extraction_seed(const term_typ* t) { return t->node() == XYZ || is_component_conductor(t); }

}  // namespace

void reset_net_extraction() {
  names_given = 0;
  shorts_reported = 0;
  new_nets.clear();
  temporary.clear();
  processed.clear();
}

net_typ* merge_nets(net_typ* a, net_typ* b) {
  if (a == b || !b) return a;
  if (!a) return b;
  if (named(b)) {
    if (named(a)) return nullptr;
    std::swap(a, b);
  }
  std::vector<term_typ*> terms;
  for (term_typ* t = b->first_term; t; t = t->pterm) terms.push_back(t);
  for (term_typ* t : terms) put_term(t, a);
  std::vector<wire_typ*> wires;
  for (wire_typ* w = b->first_wire; w; w = w->next_in_net) wires.push_back(w);
  for (wire_typ* w : wires) irtu_ChangeWireNet(w, a);
  const auto made = std::find(new_nets.begin(), new_nets.end(), b);
  if (made != new_nets.end()) {
    new_nets.erase(made);
    temporary.erase(b);
    free_net_name(b);
    free_net(&b);
  }
  return a;
}

net_typ* assign_wire_net(wire_typ* w) {
  net_typ* a = w->from ? w->from->pnet : nullptr;
  net_typ* b = w->to ? w->to->pnet : nullptr;
  net_typ* own = w->net();
  if (a && !b && w->to && !w->to->isComponentPin()) put_term(w->to, a), b = a;
  if (b && !a && w->from && !w->from->isComponentPin()) put_term(w->from, b), a = b;
  if (a && b) {
    net_typ* net = a == b ? a : merge_nets(a, b);
    if (!net) net = a;
    if (own && own != net)
      if (net_typ* m = merge_nets(net, own)) net = m;
    put_wire(w, net);
    return net;
  }
  if (own) {
    put_wire(w, own);
    return own;
  }
  net_typ* net = new_temporary_net();
  if (net) put_wire(w, net);
  return net;
}

void propagate_shape_net(shape_typ* s, term_typ* t, wire_typ* w) {
  if (!s || s->zhi > design_layer_count) return;
  net_typ* current = t ? t->pnet : w ? w->net() : nullptr;
  if (current && (current->flags & net_flags::kSpecial)) temporary.insert(current);
  if (!current) {
    if (t) {
      current = new_temporary_net();
      if (!t->isComponentPin()) put_term(t, current);
    } else if (w) {
      current = assign_wire_net(w);
    }
  }
  if (!current) return;
  bool reported = false;
  for (int layer = std::max<int>(s->zlo, 1); layer <= s->zhi; ++layer) {
    std::vector<shape_typ*> hits;
    ZoneSearch* z = zone_search_box(s->xlo - 1, s->ylo - 1, s->xhi + 1, s->yhi + 1, layer, 0, 0);
    for (shape_typ* o = zone_search_next(z); o; o = zone_search_next(z))
      if (o != s && (o->objKind() == OBJ_WIRE || o->objKind() == OBJ_TERM)) hits.push_back(o);
    z->release();
    for (shape_typ* o : hits) {
      if (!shapes_touch(s, o, false)) continue;
      net_typ* other = nullptr;
      if (o->objKind() == OBJ_WIRE) {
        wire_typ* ow = o->wire();
        if (!ow || ow == w || !extraction_live(ow)) continue;
        if (!ow->net()) {
          net_typ* given = assign_wire_net(ow);
          if (!given) {
            put_wire(ow, current);
            continue;
          }
          net_typ* own = t ? t->pnet : w ? w->net() : nullptr;
          if (own && own != current) {
            current = own;
            continue;
          }
          other = given;
        } else {
          other = ow->net();
        }
      } else {
        term_typ* ot = o->term();
        if (!ot || ot == t) continue;
        if (!ot->pnet) {
          // Pins keep to their own nets.  A conductor of a device (a
          // component whose image names its type) is the device's own
          // metal, not the wiring's; any other conductor takes the net and
          // brings the pins and metal of its component that it touches.
          if (is_component_conductor(ot)) {
            if (!has_component_type(ot->component())) {
              put_term(ot, current);
              placement_calls::join_component_conductors(ot, false);
            }
          } else if (!ot->isComponentPin()) {
            put_term(ot, current);
          }
          continue;
        }
        other = ot->pnet;
      }
      if (other == current) continue;
      if (net_typ* m = merge_nets(current, other)) {
        current = m;
      } else if (!reported) {
        reported = true;
        report_short(current, other, s, o);
      }
    }
  }
}

void extract_ic_nets() {
  if (!is_ic_mode()) return;
  new_nets.clear();
  temporary.clear();
  processed.clear();
  std::vector<wire_typ*> netless;
  for (wire_typ* w = first_netless_wire(); w; w = w->list_link) netless.push_back(w);
  // The reader leaves wires without a net out of the index, and copper is
  // found through it: unzoned, two such wires crossing would stay apart,
  // and the island joins after this would not see a wire over a pad.
  for (wire_typ* w : netless)
    if (extraction_live(w))
      for (shape_typ* s = w->shape; s; s = s->next)
        if (!s->isDeleted() && !s->zoned()) zone_add_shape(s);
  for (wire_typ* w : netless)
    if (extraction_live(w) && !w->net()) assign_wire_net(w);
  for (wire_typ* w : netless)
    if (extraction_live(w)) propagate_wire(w);
  for (bool swept = true; swept;) {
    swept = false;
    for (net_typ* n = first_special_net(); n; n = n->next) {
      std::vector<term_typ*> seeds;
      for (term_typ* t = n->first_term; t; t = t->pterm)
        if (extraction_seed(t) && !processed.count(t)) seeds.push_back(t);
      for (term_typ* t : seeds) {
        processed.insert(t);
        swept = true;
        propagate_owner(t);
      }
      std::vector<wire_typ*> wires;
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (extraction_live(w)) wires.push_back(w);
      for (wire_typ* w : wires) propagate_wire(w);
    }
  }
  processed.clear();
  // The vias read without a net join the copper they stand on, or hold
  // what they join of the netless copper; a via's own special net left
  // empty by that goes.
  for (term_typ* via : netless_vias()) {
    net_typ* own = via->pnet;
    propagate_owner(via);
    if (own && own != via->pnet && !own->first_term && !own->first_wire) {
      temporary.erase(own);
      irtu_DeleteSpecialNet(own, 0);
    }
  }
  // The nets made become special nets, named in the order made.
  for (net_typ* net : new_nets) {
    // The reader names its special nets the same way: a name taken is
    // passed over.
    std::string name;
    do name = "sp_net" + std::to_string(++names_given);
    while (special_net_named(name.c_str()));
    irtu_SetNetName(net, name.c_str());
    net->flags |= net_flags::kSpecial;
    for (term_typ* t = net->first_term; t; t = t->pterm) t->setFixedFlag(true);
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) w->setProtectedMark(true);
    net_typ** tail = nullptr;
    net_typ* head = first_special_net();
    if (!head) {
      set_first_special_net(net);
    } else {
      for (tail = &head->next; *tail; tail = &(*tail)->next) {
      }
      *tail = net;
    }
    net->next = nullptr;
  }
  new_nets.clear();
  temporary.clear();
}
