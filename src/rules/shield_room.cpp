#include "rules/shield_room.h"

#include <algorithm>

#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/rule_holders.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/class_pair_rules.h"
#include "rules/key_views.h"
#include "rules/rule_lookups.h"
#include "database/rule_record.h"
#include "rules/shield_cells.h"
#include "rules/shield_rules.h"
#include "rules/shield_values.h"
#include "runtime/assertions.h"

namespace {

bool reserved = false;
shield_routing_state saved_routing;

// A net's clearance of a kind on a layer: the layer's, then its class's and
// its own rule's where set.
int32_t net_kind_clearance(const net_typ* net, int layer, int kind) { return net_clearance_for_kind(net, layer, kind); }

const rule_typ* class_rule_of(const net_class_typ* c) { return c->working_rule ? c->working_rule : c->rule; }

// The shield net a class-pair rule (or one of its per-layer entries) names
// for the types it accepts.
net_typ* pair_rule_shield_net(const rule_typ* r) {
  if (!r) return nullptr;
  for (const layer_rule_cell* c = r->layer_rules; c; c = c->next)
    if (c->rule && (c->rule->shield == 2 || c->rule->shield == 4) && c->rule->shield_use_net)
      return c->rule->shield_use_net;
  if (r->shield >= 2 && r->shield <= 4) return r->shield_use_net;
  return nullptr;
}

net_typ* shape_net(const shape_typ* s) { return s ? s->getNet() : nullptr; }

}  // namespace

int32_t inner_wire_rule_clearances(const wire_typ* wire, int layer, rule_typ* rule, bool* copied) {
  if (!wire || wire->shieldKind() != InnerWire) return -1;
  const int t = shield_type_of_wire(wire);
  if (t != 2 && t != 4) return -1;
  const net_typ* shield_net = wire_shield_net(wire);
  const int32_t s = shield_width_for_wire(wire, layer) + shield_gap_for_wire(wire, layer);
  if (!shield_net || !rule || s <= 0) return -1;
  if (copied && !*copied) {
    rule_typ::copy(rule, &default_rule());
    *copied = true;
  }
  for (int k = 0; k < 8; ++k) {
    const int32_t own = net_kind_clearance(shield_net, layer, k);
    if (k == RULE_WIRE) {
      rule->clearance[RULE_WIRE][RULE_WIRE] = std::max(scaled(rule->clearance[RULE_WIRE][RULE_WIRE]), s + own);
      continue;
    }
    const int32_t v = s + std::max(own, rule->clearance[RULE_WIRE][k]);
    rule->clearance[RULE_WIRE][k] = rule->clearance[k][RULE_WIRE] = v;
  }
  int32_t largest = -1;
  for (int k = 0; k < 8; ++k) largest = std::max(largest, rule->clearance[RULE_WIRE][k]);
  return largest;
}

// The checks keep a shielded wire apart from other nets by its shield width
// and gap while this state is on, so the search leaves room for the shields.
// Stand-in until the inter-layer clearance tables are rebuilt per routing
// attempt: a tandem shield's room on the neighbouring layers is not kept.
void reserve_shield_room(const wire_typ* wire, int code) {
  const int t = shield_type_of_wire(wire);
  if (code == 0 || (code == 1 && t == 1)) return;
  if (!reserved) saved_routing = shield_routing;
  shield_routing.shield_type = t;
  if (code != 1) return;
  reserved = true;
  shield_routing.active = true;
  shield_routing.net = wire ? wire->net() : nullptr;
  shield_routing.shield_net = wire_shield_net(wire);
}

// Only the code is read: the wire may have been replaced by the routing.
void release_shield_room(const wire_typ*, int code) {
  // The attempt the connection was made an inner wire for is over.
  if (code != 0) route_attempt.shield_attempt = false;
  if (code != 1 || !reserved) return;
  shield_routing = saved_routing;
  reserved = false;
}

bool class_pair_shield_net(const wire_typ* wire, net_typ** out) {
  if (out) *out = nullptr;
  if (!class_pair_rules_exist || !wire || wire->shieldKind() == ShieldLoop || wire->shieldKind() == StubWire)
    return false;
  const net_typ* net = wire->net();
  if (!net) return false;
  const int n = class_count();
  for (const link_typ* l = net->classes; l; l = l->next) {
    const auto* c = static_cast<const net_class_typ*>(l->item);
    if (!c || !class_rule_of(c)) continue;
    for (int i = 1; i <= n; ++i) {
      if (i == c->index) continue;
      if (net_typ* s = pair_rule_shield_net(read_pair_rule(c->index, i))) {
        if (out) *out = s;
        return true;
      }
    }
  }
  return false;
}

bool class_pair_shield_wanted(const shape_typ* a, const shape_typ* b, int type) {
  const net_typ* na = shape_net(a);
  const net_typ* nb = shape_net(b);
  if (!na || !nb || a->orientation() != b->orientation()) return false;
  if (a->objKind() == OBJ_WIRE && b->objKind() == OBJ_TERM) {
    const wire_typ* w = a->wire();
    if (w && (w->from == b->term() || w->to == b->term())) return false;
  }
  for (const link_typ* x = na->classes; x; x = x->next) {
    const auto* ca = static_cast<const net_class_typ*>(x->item);
    if (!ca || !class_rule_of(ca)) continue;
    for (const link_typ* y = nb->classes; y; y = y->next) {
      const auto* cb = static_cast<const net_class_typ*>(y->item);
      if (!cb || !class_rule_of(cb)) continue;
      const rule_typ* r = read_pair_rule(ca->index, cb->index);
      if (r && (r->shield == type || r->shield == 4)) return true;
    }
  }
  return false;
}

bool class_pair_shield_needed(const wire_typ* wire) {
  if (!wire || !wire->shape) {
    report_unexpected_condition(__FILE__, __LINE__, "pwire == NULL || pwire->firstShape() == NULL");
    return false;
  }
  const int layer = wire->shape->zlo;
  const int32_t separation = shield_min_separation_of_wire(wire, layer);
  const int32_t min_length = shield_min_length_of_wire(wire, layer);
  for (shape_typ* d = wire->shape; d; d = d->next) {
    if (!d->isPath() || d->dir() < DIR_N || d->dir() > DIR_W) continue;
    const bool horizontal = d->dir() == DIR_E || d->dir() == DIR_W;
    const int views[2] = {horizontal ? KEYVIEW_UP : KEYVIEW_LEFT, horizontal ? KEYVIEW_DOWN : KEYVIEW_RIGHT};
    for (int view : views) {
      keyview_typ* seen = find_visible_net_shapes(d, view, separation, layer);
      bool needed = false;
      for (const keyview_typ* k = seen; k && !needed; k = k->next)
        needed = k->shape && k->hi - k->lo >= min_length && class_pair_shield_wanted(d, k->shape, 2);
      free_visible_segments(seen);
      if (needed) return true;
    }
  }
  return false;
}

bool wire_waits_for_class_pair_shield(const wire_typ* wire) {
  if (!wire || !wire->shape || wire->shield_list || wire->state() == WIRE_DELETED) return false;
  net_typ* shield_net = nullptr;
  return find_shield_net(wire, &shield_net) == 2 && class_pair_shield_needed(wire);
}

void install_shield_wait_hooks() { set_wire_shield_wait_hook(wire_waits_for_class_pair_shield); }
