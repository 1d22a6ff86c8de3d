#include "rules/shield_room.h"

#include <algorithm>
#include <vector>

#include "database/layer_pair_clearance.h"
#include "database/layers.h"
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
#include "rules/layer_rules.h"
#include "rules/rule_cache_hooks.h"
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

namespace {

// The layer values a reservation changes, one slot per layer record (slot 0
// the board's): the two clearance search margins, the copy of the first
// that a rule rebuild starts from, and the shield values of the layer's
// rule.
struct saved_layer_values {
  int32_t wire_margin = 0, via_margin = 0, wire_margin_copy = 0;
  int32_t shield_gap = 0, shield_width = 0;
  uint32_t shield_flags = 0;
};
constexpr uint32_t kShieldFlagMask = rule_flag_bits::kShieldLoopMask | rule_flag_bits::kDeferShieldMask;
std::vector<saved_layer_values> saved_layers;
bool layers_saved = false;

// The inter-layer rules of one tandem reservation: by layer pair while they
// are made, then in place of the board rule's own list, which waits aside.
std::vector<inter_layer_typ*> room_pairs;
inter_layer_typ* room_list = nullptr;
inter_layer_typ* design_list_aside = nullptr;
bool room_in_place = false;

rule_typ* layer_rule_for_shields(int layer) { return layer == 0 ? &design_default_rule() : layer_own_rule(layer); }

void save_layer_values() {
  const int n = design_layer_count;
  saved_layers.assign(n + 1, saved_layer_values{});
  for (int i = 0; i <= n; ++i) {
    const layer_typ& st = layer_rules_of(i);
    saved_layer_values& v = saved_layers[i];
    v.wire_margin = st.largest_wire_clearance;
    v.via_margin = st.largest_via_clearance;
    v.wire_margin_copy = st.saved_wire_clearance;
    if (const rule_typ* r = layer_rule_for_shields(i)) {
      v.shield_gap = r->shield_gap;
      v.shield_width = r->shield_width;
      v.shield_flags = r->rule_flags & kShieldFlagMask;
    }
  }
  layers_saved = true;
}

void restore_layer_values() {
  const int n = std::min<int>(design_layer_count, static_cast<int>(saved_layers.size()) - 1);
  for (int i = 0; i <= n; ++i) {
    layer_typ& st = layer_rules_of(i);
    const saved_layer_values& v = saved_layers[i];
    st.largest_wire_clearance = v.wire_margin;
    st.largest_via_clearance = v.via_margin;
    st.saved_wire_clearance = v.wire_margin_copy;
    if (rule_typ* r = layer_rule_for_shields(i)) {
      r->shield_gap = v.shield_gap;
      r->shield_width = v.shield_width;
      r->rule_flags = (r->rule_flags & ~kShieldFlagMask) | v.shield_flags;
    }
  }
  saved_layers.clear();
  layers_saved = false;
}

inter_layer_typ*& room_pair(int a, int b) { return room_pairs[layer_pair_cell(a, b)]; }

inter_layer_typ* add_room_record(const inter_layer_typ* from) {
  inter_layer_typ* r = new_inter_layer();
  if (from) {
    std::copy(&from->clearance[0][0], &from->clearance[0][0] + 64, &r->clearance[0][0]);
    r->first_layer = from->first_layer;
    r->last_layer = from->last_layer;
    r->all_layers = from->all_layers;
  }
  r->next = room_list;
  room_list = r;
  return r;
}

bool signal_layer(int layer) {
  const layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  return l && (l->kind_flags & (layer_kind_bits::kSignal | layer_kind_bits::kMixed));
}

// Layer c's side of the pair it makes with its neighbour: every wire entry
// keeps the neighbour's clearance plus the overhang, and the search margins
// of c (and the board's) reach that far.
void widen_pair_for_tandem(int c, int neighbour, int32_t overhang) {
  if (!layer_in_pair_table(c) || !layer_in_pair_table(neighbour)) return;
  inter_layer_typ*& r = room_pair(std::min(c, neighbour), std::max(c, neighbour));
  if (!r) {
    r = add_room_record(nullptr);
    const rule_typ* own = layer_working_rule(c);
    std::copy(&own->clearance[0][0], &own->clearance[0][0] + 64, &r->clearance[0][0]);
    r->first_layer = static_cast<uint8_t>(std::min(c, neighbour));
    r->last_layer = static_cast<uint8_t>(std::max(c, neighbour));
    room_pair(r->last_layer, r->first_layer) = r;
  }
  const rule_typ* near = layer_working_rule(neighbour);
  layer_typ& layer = layer_rules_of(c);
  layer_typ& board = layer_rules_of(0);
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b) {
      if ((a != RULE_WIRE && b != RULE_WIRE) || near->clearance[a][b] < 0) continue;
      const int32_t v =
          std::max(scaled(near->clearance[a][b]) + overhang, scale_inter_layer_clearance(r->clearance[a][b]));
      r->clearance[a][b] = v;
      const int32_t margin = scale_inter_layer_clearance(v);
      layer.largest_wire_clearance = std::max(layer.largest_wire_clearance, margin);
      board.largest_wire_clearance = std::max(board.largest_wire_clearance, margin);
      if (a == RULE_VIA || b == RULE_VIA) {
        layer.largest_via_clearance = std::max(layer.largest_via_clearance, margin);
        board.largest_via_clearance = std::max(board.largest_via_clearance, margin);
      }
    }
}

// Tandem and coax shields run on the layers beside the wire: the pairs of
// neighbouring signal layers keep the overhang clear of other copper for
// as long as the connection is routed.
void reserve_tandem_room(const wire_typ* wire) {
  if (!pcb_design_rule) return;
  room_pairs.assign(kLayerPairTableSide * kLayerPairTableSide, nullptr);
  room_list = nullptr;
  for (const inter_layer_typ* d = pcb_design_rule->inter_layer; d; d = d->next) {
    inter_layer_typ* copy = add_room_record(d);
    if (!d->first_layer || !d->last_layer) continue;
    room_pair(d->first_layer, d->last_layer) = copy;
    room_pair(d->last_layer, d->first_layer) = copy;
  }
  const int n = design_layer_count;
  for (int c = 1; c <= n; ++c) {
    rule_typ* own = layer_own_rule(c);
    int32_t overhang = own ? own->tandem_shield_overhang : -1;
    if (overhang < 0) {
      overhang = tandem_shield_overhang_of_wire(wire, c);
      if (own) own->tandem_shield_overhang = overhang;
    }
    if (!signal_layer(c)) continue;
    if (c > 1 && signal_layer(c - 1)) widen_pair_for_tandem(c, c - 1, overhang);
    if (c < n && signal_layer(c + 1)) widen_pair_for_tandem(c, c + 1, overhang);
  }
  room_pairs.clear();
  room_pairs.shrink_to_fit();
  design_list_aside = pcb_design_rule->inter_layer;
  pcb_design_rule->inter_layer = room_list;
  room_in_place = true;
  rebuild_rule_check_tables();
}

void release_tandem_room() {
  if (!room_in_place) return;
  if (pcb_design_rule) pcb_design_rule->inter_layer = design_list_aside;
  for (inter_layer_typ* r = room_list; r;) {
    inter_layer_typ* next = r->next;
    free_inter_layer(r);
    r = next;
  }
  room_list = design_list_aside = nullptr;
  room_in_place = false;
  rebuild_rule_check_tables();
}

}  // namespace

// The checks keep a shielded wire apart from other nets by its shield width
// and gap while this state is on, so the search leaves room for the shields;
// a tandem or coax shield's room on the neighbouring layers is kept by the
// inter-layer rules.
void reserve_shield_room(const wire_typ* wire, int code) {
  const int t = shield_type_of_wire(wire);
  if (code == 0 || (code == 1 && t == 1)) return;
  if (!reserved) saved_routing = shield_routing;
  shield_routing.shield_type = t;
  if (code == 1) {
    reserved = true;
    shield_routing.active = true;
    shield_routing.net = wire ? wire->net() : nullptr;
    shield_routing.shield_net = wire_shield_net(wire);
    if (!layers_saved) save_layer_values();
    if ((t == 3 || t == 4) && !room_in_place) reserve_tandem_room(wire);
    // A rule rebuild while the connection is routed starts from the
    // reserved margins; the release puts the copy back with them.
    for (int i = 1; i <= design_layer_count; ++i) {
      layer_typ& st = layer_rules_of(i);
      st.saved_wire_clearance = st.largest_wire_clearance;
    }
  }
}

// Only the code is read: the wire may have been replaced by the routing.
void release_shield_room(const wire_typ*, int code) {
  // The attempt the connection was made an inner wire for is over.
  if (code != 0) route_attempt.shield_attempt = false;
  if (code != 1 || !reserved) return;
  release_tandem_room();
  if (layers_saved) restore_layer_values();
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
