#include "route/bus_power/power_ring.h"

#include <algorithm>

#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/zones/zone.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "route/bus_power/layer_rule_values.h"
#include "route/bus_power/power_cells.h"
#include "route/bus_power/power_trunks.h"
#include "route/fanout/via_table.h"
#include "route/maze/path_drawing.h"
#include "route/maze/via_services.h"
#include "rules/rule_record.h"

bool power_routing_active = false;

namespace {

int32_t net_width(const net_typ* n, int layer) {
  for (const rule_typ* r : {n->own_rule, n->class_rule})
    if (r && r->width > 0) return r->width;
  return layer_plain_width(layer);
}

// The reach of the via between the two layers: half its pad size.
int32_t via_reach(int low, int high) {
  if (low == high) return -1;
  const term_typ* v = select_via_for_layers(low, high);
  if (!v) return -1;
  int32_t reach = -1;
  for (const shape_typ* s = v->shape; s; s = s->next)
    reach = std::max(reach, std::max(s->xhi - s->xlo, s->yhi - s->ylo) / 2);
  return reach;
}

term_typ* corner(net_typ* n, int32_t x, int32_t y, int l1, int l2) {
  if (l1 == l2) return make_via_at(n, x, y, l1);
  net_typ* saved = router_current_net;
  router_current_net = n;
  term_typ* v = draw_via(nullptr, nullptr, x, y, std::min(l1, l2), std::max(l1, l2), true);
  router_current_net = saved;
  if (v) v->setFixedFlag(true);
  return v;
}

wire_typ* side(net_typ* n, term_typ* a, term_typ* b, int32_t width, int layer) {
  if (!a || !b) return nullptr;
  const int32_t h = width / 2;
  const int dir = a->y == b->y ? DIR_E : DIR_N;
  shape_typ* s = new_layer_shape(PATH, OBJ_WIRE, dir, a->x, a->y, b->x, b->y, width, std::min(a->x, b->x) - h,
                              std::min(a->y, b->y) - h, std::max(a->x, b->x) + h, std::max(a->y, b->y) + h, layer, nullptr);
  zone_add_shape(s);
  const bool conflict = list_has_conflict(s, 3, 0);
  unzone_shape(s);
  if (conflict) {
    delete_shape(s);
    return nullptr;
  }
  wire_typ* w = add_wire(a, b, width, layer, n, s, nullptr, true);
  for (shape_typ* p = w->shape; p; p = p->next) {
    p->setWire(w);
    if (!p->zoned()) zone_add_shape(p);
  }
  w->setProtectedMark(true);
  return w;
}

// The positions of the rings of one band, first net at the edge given.
std::vector<int64_t> band(const std::vector<ring_net>& nets, int64_t edge, int sign) {
  std::vector<int64_t> at;
  int64_t p = edge;
  for (size_t i = 0; i < nets.size(); ++i) {
    if (i > 0) p -= sign * int64_t{nets[i].offset};
    at.push_back(p);
  }
  return at;
}

}  // namespace

int32_t ring_spacing(std::vector<ring_net>& nets, int layer, int low, int high, int32_t* half_size) {
  for (ring_net& r : nets) {
    r.width = net_width(r.net, layer);
    r.via_reach = via_reach(low, high);
    int32_t t = std::max(lookup_layer_rule_value(r.net, layer, RULE_WIRE, RULE_VIA),
                         lookup_layer_rule_value(r.net, layer, RULE_WIRE, RULE_WIRE)) +
                r.width / 2;
    if (r.via_reach > 0)
      t = std::max(t, r.via_reach + std::max(lookup_layer_rule_value(r.net, layer, RULE_VIA, RULE_WIRE),
                                             lookup_layer_rule_value(r.net, layer, RULE_VIA, RULE_VIA)));
    r.pitch = t;
  }
  int32_t spread = 0;
  for (size_t i = 1; i < nets.size(); ++i) {
    const ring_net& p = nets[i - 1];
    ring_net& r = nets[i];
    r.offset = std::max(r.pitch + std::max(p.width / 2, p.via_reach), p.pitch + std::max(r.width / 2, r.via_reach));
    spread += r.offset;
  }
  if (half_size && !nets.empty())
    *half_size =
        (std::max(nets.back().pitch, nets.front().pitch) + (nets.front().width + nets.back().width) / 2 + spread) / 2;
  return spread;
}

void build_rings(std::vector<ring_net>& nets, const std::vector<place_typ*>& components, int l1, int d1, int l2, int d2,
                 int low, int high, int jumper_layer) {
  (void)jumper_layer;
  if (nets.empty() || components.empty()) return;
  box_typ b = component_pin_box(components.front());
  for (const place_typ* c : components) {
    const box_typ o = component_pin_box(c);
    b.set(std::min(b.xlo, o.xlo), std::min(b.ylo, o.ylo), std::max(b.xhi, o.xhi), std::max(b.yhi, o.yhi));
  }
  const int lh = d1 == 2 ? l1 : l2, lv = d1 == 2 ? l2 : l1;
  (void)d2;
  std::vector<ring_net> v = nets;
  int32_t half = 0;
  const int32_t spread_h = ring_spacing(nets, lh, low, high, &half);
  const int32_t spread_v = ring_spacing(v, lv, low, high, &half);
  int32_t clear_h = 0, clear_v = 0;
  for (const ring_net& r : nets) clear_h = std::max(clear_h, r.pitch);
  for (const ring_net& r : v) clear_v = std::max(clear_v, r.pitch);
  // Stand-in until the ring construction lays its bands in the channels of
  // the free-space tiling (build_ring_layer, join_rings): one band runs on
  // each side of the components' box, the first net outermost, so that the
  // rings nest and no jumper is needed.
  const std::vector<int64_t> top = band(nets, int64_t{b.yhi} + clear_h + spread_h, 1);
  const std::vector<int64_t> bottom = band(nets, int64_t{b.ylo} - clear_h - spread_h, -1);
  const std::vector<int64_t> right = band(v, int64_t{b.xhi} + clear_v + spread_v, 1);
  const std::vector<int64_t> left = band(v, int64_t{b.xlo} - clear_v - spread_v, -1);
  for (size_t i = 0; i < nets.size(); ++i) {
    ring_net& r = nets[i];
    const auto x1 = static_cast<int32_t>(left[i]), x2 = static_cast<int32_t>(right[i]);
    const auto y1 = static_cast<int32_t>(bottom[i]), y2 = static_cast<int32_t>(top[i]);
    term_typ* ll = corner(r.net, x1, y1, lh, lv);
    term_typ* lr = corner(r.net, x2, y1, lh, lv);
    term_typ* ul = corner(r.net, x1, y2, lh, lv);
    term_typ* ur = corner(r.net, x2, y2, lh, lv);
    if (wire_typ* w = side(r.net, ll, lr, r.width, lh)) r.horizontal.push_back(w);
    if (wire_typ* w = side(r.net, ul, ur, r.width, lh)) r.horizontal.push_back(w);
    if (wire_typ* w = side(r.net, ll, ul, v[i].width, lv)) r.vertical.push_back(w);
    if (wire_typ* w = side(r.net, lr, ur, v[i].width, lv)) r.vertical.push_back(w);
  }
}
