#include "route/fanout/fanout_pass.h"

#include <algorithm>
#include <optional>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/report_output.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/placement/place_data.h"
#include "database/rule_record.h"
#include "database/power.h"
#include "database/routing/probe.h"
#include "database/routing/router_state.h"
#include "database/routing/stub_wire.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/term_route_marks.h"
#include "database/pour_copper.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_report.h"
#include "geometry/shape.h"
#include "route/control/length_limits.h"
#include "route/control/route_words.h"
#include "route/control/route_costs.h"
#include "route/control/routing_params.h"
#include "route/fanout/breakout_vias.h"
#include "route/fanout/escape_window.h"
#include "route/fanout/existing_escapes.h"
#include "route/fanout/pin_escape.h"
#include "route/fanout/pin_vias.h"
#include "route/fanout/pin_arrays.h"
#include "route/fanout/radial_stubs.h"
#include "route/fanout/via_table.h"
#include "rules/via_grid.h"
#include "route/maze/drawing_state.h"
#include "route/maze/path_drawing.h"
#include "route/maze/via_services.h"
#include "route/push/expel.h"
#include "rules/select/highlight.h"
#include "runtime/controls.h"
#include "runtime/event_hooks.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "checks/pin_access.h"
#include "geometry/box.h"
#include "geometry/tiling/space_tile.h"
#include "route/fanout/fanout_rule.h"
#include "route/global/layer_directions.h"
#include "runtime/shell_state.h"
#include "runtime/units.h"
#include "runtime/variables.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

struct pass_counts {
  int attempts = 0, successes = 0, failures = 0;
};
pass_counts counts;

// An escape via of the net at (x, y) over the layers, drawn as the net's
// own copper; nullptr when it cannot stand or meets anything, and then
// nothing of it is left.
term_typ* draw_escape_via_clear(net_typ* net, term_typ* via, int32_t x, int32_t y, int low, int high) {
  net_typ* saved_net = router_current_net;
  net_typ* saved_walk = draw_walk.net;
  router_current_net = net;
  draw_walk.net = net;
  term_typ* v = draw_via(nullptr, via->p_pads, x, y, low, high);
  router_current_net = saved_net;
  draw_walk.net = saved_walk;
  if (v && owner_has_conflict(v)) {
    irtu_delete_terminal(v, 0);
    return nullptr;
  }
  return v;
}

// The arrays of the components the pass works on.
std::map<const place_typ*, pin_array> arrays;
// The pass of the fanout run under way (1 the first).
int pass_number = 1;
// Whether a pin whose escape fails is tried once more, the search in its
// retry mode: set while the pin loop of an early pass runs that is not the
// last one, with "fanout_retry" (unset counts as on) not 0.  Escapes made
// again for the router in a route pass are tried once.
bool retry_failed_pins = false;

struct site {
  int32_t x, y;
};

// The escape as a chain of segments from the pad centre to the via: a
// straight or 45-degree piece, or a 45-degree piece and a straight one.
shape_typ* escape_path(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer) {
  const int32_t dx = x2 - x1, dy = y2 - y1;
  const int32_t ax = std::abs(dx), ay = std::abs(dy);
  if (ax == 0 || ay == 0 || ax == ay) return create_path_shape(nullptr, OBJ_WIRE, x1, y1, x2, y2, width, 0, layer);
  const int32_t d = std::min(ax, ay);
  const int32_t mx = x1 + (dx > 0 ? d : -d), my = y1 + (dy > 0 ? d : -d);
  shape_typ* a = create_path_shape(nullptr, OBJ_WIRE, x1, y1, mx, my, width, 0, layer);
  a->next = create_path_shape(nullptr, OBJ_WIRE, mx, my, x2, y2, width, 0, layer);
  return a;
}

// The zero-length wire that holds an unused pin on its net: the escape
// starts from it and takes its place.  Made when the pin has none.
wire_typ* pin_stub_of(const term_typ* pin) {
  for (link_typ* l = pin->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && !w->shape && w->from == pin && w->to == pin) return w;
  }
  return nullptr;
}

wire_typ* unused_pin_stub(term_typ* pin) {
  if (wire_typ* w = pin_stub_of(pin)) return w;
  return add_wire(pin, pin, 0, 0, pin->net(), nullptr, nullptr, true);
}

bool is_pin_stub(const wire_typ* w, const term_typ* pin) { return w && w->from == pin && w->to == pin && !w->shape; }

// The layers that route, planes not counted.
int routing_signal_layers() {
  int routing = 0;
  for (int z = 1; z <= design_layer_count; ++z)
    if (layer_route(z).routing && !is_plane_layer(layer_record(z))) ++routing;
  return routing;
}

// Places the via and the escape wire; keeps them when neither meets
// anything, else takes both away.
bool try_site(term_typ* pin, wire_typ* connection, term_typ* via, int low, int high, const site& at, int32_t width,
              bool snap = true) {
  net_typ* net = pin->net();
  // The via stands on the via grid (none: where the site is), and leaves
  // the wires the symbol asks for room between it and its neighbours.  A
  // via in the pad stands where the pad lets it.
  site s = at;
  if (snap) snap_point_to_via_grid(&s.x, &s.y, via->p_pads, 0);
  if (via_site_conflicts(via, s.x, s.y) > 0) return false;
  const bool power = net->isPower();
  // A power pad's via is worth making only where it meets the net's plane,
  // also for a pad the net joins by wires as well: one short of the plane
  // only moves the pad's connections onto a via that the router then
  // leaves on the pad's own layer, a via joined on one layer only.  An
  // unused pin's via need reach no plane: it is there to be probed; nor
  // need that of a pin alone on its net, nor one of a chip's supply, whose
  // own stripes feed it.
  // On a board of two routing layers a net whose only planes are pours
  // has copper to reach all the same: a via off its pours would meet none
  // of it, only taking the pad to the other side and room from the pour
  // of the net it stands in.  With more routing layers such a via still
  // opens the inner layers to the net's wiring.
  // A board's power net with neither plane nor pour has nothing any via
  // could meet: a via would join the pad to no copper of the net, leaving
  // the router the same join to make from the via instead.  Its pads are
  // left to the router, which joins them to the copper standing for the
  // plane; the escape search refuses such a via site as well.
  const bool no_plane = power && power_net_without_plane(net);
  const bool pours = no_plane && !pour_only_planes(net).empty();
  const bool pours_wanted = pours && routing_signal_layers() <= 2;
  const bool bare_supply = no_plane && !pours && !is_ic_mode() && !is_single_pin_net(net) &&
                           !is_single_pin_nets_name(net->name);
  const bool plane_wanted = !connection || !no_plane || pours_wanted || bare_supply;
  if (power && plane_wanted && !is_unused_pins_net(net) && !power_via_site(net, via, s.x, s.y)) return false;
  const int layer = pin->zlo;
  if (segment_has_conflict(pin->x, pin->y, s.x, s.y, width, layer, connection)) return false;
  term_typ* v = draw_escape_via_clear(net, via, s.x, s.y, low, high);
  if (!v) return false;
  // The router's pieces of a pad turned off the axes stop short of its
  // tips, so a via clear of them may still come too near the pad the user's
  // check and editor measure.
  for (shape_typ* vs = v->shape; vs; vs = vs->next)
    if (via_too_near_pad_outline(vs)) {
      irtu_delete_terminal(v, 0);
      return false;
    }
  shape_typ* path = escape_path(pin->x, pin->y, s.x, s.y, width, layer);
  wire_typ* stub = add_wire(pin, v, width, layer, net, path, connection, true);
  if (!stub) {
    irtu_delete_terminal(v, 0);
    return false;
  }
  for (shape_typ* p = path; p; p = p->next) {
    p->setOwner(stub, OBJ_WIRE);
    zone_add_shape(p);
  }
  if (list_has_conflict(stub->shape, 0, 0) || wire_too_near_pad_outline(stub)) {
    // The via goes with its only wire.
    remove_wire_and_orphans(stub, 2);
    return false;
  }
  stub->attributes |= wire_attr::kFanout;
  // The via is where the pin's escape ends: the clean-up keeps it by this
  // mark, and a later fanout judges the escape from it.
  set_fanout_via(v, true);
  stub->setType(WIRE_ATTEMPTED);
  // Every open connection of the pin now starts at the via, so that none
  // is routed to the pad past its own escape.
  std::vector<wire_typ*> open;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w != stub && w->state() != WIRE_DELETED && !w->shape && !w->fixed() && w->from != w->to) open.push_back(w);
  }
  for (wire_typ* w : open) {
    if (w->from == pin) w->setTermFrom(v, true);
    else if (w->to == pin) w->setTermTo(v, true);
  }
  // An unused pin's escape holds it on its net now.
  if (is_pin_stub(connection, pin)) irtu_delete_wire(connection, nullptr, true, true, 0);
  return true;
}

// What hangs on a terminal through routed wiring (five wires deep at most):
// its surface-mount pads, and whether any of it reaches a plane of the net.
struct attached_copper {
  int pads = 0;
  term_typ* source = nullptr;
};
attached_copper copper_attached_to(term_typ* start) {
  attached_copper a;
  std::vector<std::pair<term_typ*, int>> queue{{start, 0}};
  std::vector<const term_typ*> seen{start};
  const bool power = start->net() && start->net()->isPower();
  for (size_t i = 0; i < queue.size(); ++i) {
    auto [t, depth] = queue[i];
    if (t->node() == SMD) ++a.pads;
    // A pad reaches a plane only through its escape: it is no supply of
    // its own, however the routing counts it joined.
    if (power && !a.source && t->node() != SMD && power_term_on_plane(t)) a.source = t;
    if (depth >= 5) continue;
    for (link_typ* l = t->plinks; l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w->state() == WIRE_DELETED || !w->shape || w->from == w->to) continue;
      term_typ* other = w->from == t ? w->to : w->to == t ? w->from : nullptr;
      if (!other || std::find(seen.begin(), seen.end(), other) != seen.end()) continue;
      seen.push_back(other);
      queue.emplace_back(other, depth + 1);
    }
  }
  return a;
}

// Whether the rule lets the pin's escape end on the terminal: a via with
// via sharing, a surface-mount pad with SMD sharing, a through pin with pin
// sharing (never two through pins: both reach every layer already).
bool share_kind_allowed(const term_typ* pin, const term_typ* target) {
  const fanout_rule_record& r = fanout_rule;
  switch (target->node()) {
    case VIA: return r.via_share;
    case SMD: return r.smd_share && (pin->node() == SMD || r.pin_share);
    case PIN: return r.pin_share && pin->node() != PIN;
    default: return false;
  }
}

// The order a net's power escapes keep, whatever "fan_power_order" says:
// 1 pin, capacitor, via; 2 pin, via, capacitor; 0 none.
int net_power_order(const net_typ* net) {
  if (!net || is_unused_pins_net(net)) return 0;
  const int order = net_power_fanout_order(net);
  return order == 1 || order == 2 ? order : 0;
}

const place_typ* component_of_kind(const term_typ* t, uint8_t kind) {
  const place_typ* c = t ? t->component() : nullptr;
  return c && c->electrical && (c->electrical->type & kind) != 0 ? c : nullptr;
}
// The two kinds of part the power order knows: a device, a large part with
// at least four pins, and its decoupling capacitor, a two-pin capacitor
// between two ordered nets (its supply and its return).
bool device_pin(const term_typ* t) {
  const place_typ* c = component_of_kind(t, elec_type::kLarge);
  int pins = 0;
  for (const term_typ* p = c ? c->pins : nullptr; p && pins < 4; p = p->next_in_list) ++pins;
  return pins >= 4;
}
bool capacitor_pin(const term_typ* t) {
  const place_typ* c = component_of_kind(t, elec_type::kCapacitor);
  const term_typ* a = c ? c->pins : nullptr;
  const term_typ* b = a ? a->next_in_list : nullptr;
  if (!b || b->next_in_list) return false;
  return a->net() != b->net() && net_power_order(a->net()) && net_power_order(b->net());
}

// Whether a routed wire joins the via to a pin of that kind of part.
bool wired_to_pin(const term_typ* via, bool (*kind)(const term_typ*)) {
  for (link_typ* l = via->plinks; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED || !w->shape) continue;
    const term_typ* other = w->from == via ? w->to : w->to == via ? w->from : nullptr;
    if (other && other->isPinOrSmd() && kind(other)) return true;
  }
  return false;
}

// The order the power pin's escape keeps: 1 a device's pad escapes onto its
// capacitor's pad and the capacitor's to a via, 2 each escapes to a via,
// the device's sharing one wired to the capacitor; 0 none (the net has no
// order rule, or "fan_power_order" is 0).
int power_order_of(const term_typ* pin) {
  const net_typ* net = pin->net();
  if (!net || !net->isPower() || get_ctrl_value("fan_power_order") == 0) return 0;
  return net_power_order(net);
}

// An ordered power pin without a length limit of the rule keeps its escape
// within a quarter inch, where its device and capacitor sit together.
int32_t power_order_window(const term_typ* pin) {
  return escape_length_limit(pin) <= 0 && power_order_of(pin) ? pseudo_inch / 4 : INT32_MAX;
}

bool power_order_priority(const term_typ* pin) {
  const int order = power_order_of(pin);
  return (order == 1 && device_pin(pin)) || (order == 2 && capacitor_pin(pin));
}

// A pin with an open connection under a wire-length rule: its escape is
// made before others take the room its length needs.
bool length_ruled_pin(const term_typ* pin) {
  if (!design_has_length_constraints()) return false;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED || w->shape || w->from == w->to || (w->from != pin && w->to != pin)) continue;
    int32_t longest = 0, shortest = 0;
    if (get_wire_length_limits(w, &longest, &shortest, false, false) != length_limit_code::kNone) return true;
  }
  return false;
}

// The sharing the order allows the pin, in place of the rule's while its
// escape is made.
void apply_power_order(const term_typ* pin, int order) {
  fanout_rule_record& r = fanout_rule;
  if (order == 2) {
    r.smd_share = r.pin_share = false;
    r.via_share = true;
  } else if (order == 1 && device_pin(pin)) {
    r.via_share = r.pin_share = false;
    r.smd_share = true;
  } else if (order == 1 && capacitor_pin(pin)) {
    r.smd_share = false;
  }
  r.any_share = r.smd_share || r.via_share;
  r.share_limit = derived_share_limit(r.smd_share, r.smd_share_max, r.via_share, r.via_share_max);
}

// Whether the order lets the pad end on the terminal: a device's pad on a
// capacitor's pad (and then only there: *pad_only is set), under order 2 a
// pad on a via wired to a pin of the other kind.
bool order_allows(const term_typ* pin, const term_typ* target, int order, bool* pad_only) {
  if (!share_kind_allowed(pin, target)) return false;
  if (pin->node() != SMD) return true;
  if (target->node() == SMD && order == 1) {
    if (!capacitor_pin(target)) return false;
    *pad_only = true;
    return true;
  }
  if (target->isVia() && order == 2)
    return (device_pin(pin) && wired_to_pin(target, capacitor_pin)) ||
           (capacitor_pin(pin) && wired_to_pin(target, device_pin));
  return true;
}

// The terminals of the pin's net that its escape may end on instead of a
// via of its own, nearest first.  A signal pin looks only at the far ends
// of its open connections (their own fanout via when they have one); a
// power pin at any terminal of its net near enough.  None shares with a
// side that reaches the plane when the pin's side does too, and none takes
// more pads than the rule's sharing limits allow.
std::vector<term_typ*> share_targets(term_typ* pin, int order, bool* pad_only) {
  std::vector<term_typ*> out;
  const fanout_rule_record& r = fanout_rule;
  net_typ* net = pin->net();
  if (!(r.pin_share || r.smd_share || r.via_share) || !net || is_unused_pins_net(net)) return out;
  const int32_t share_len = r.share_len > 0 ? r.share_len : pseudo_inch / 4;
  // The escape is one short wire on the pad's layer: no farther than the
  // window an escape search would get.
  const int64_t reach = std::min<int64_t>(r.max_len > 0 ? r.max_len : pseudo_inch / 2, power_order_window(pin));
  const attached_copper own = copper_attached_to(pin);
  std::vector<term_typ*> candidates;
  if (net->isPower()) {
    for (term_typ* t = net->first_term; t; t = t->pterm) candidates.push_back(t);
  } else {
    for (link_typ* l = pin->plinks; l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w->state() == WIRE_DELETED || w->shape || w->fixed() || w->from == w->to) continue;
      term_typ* far = w->from == pin ? w->to : w->to == pin ? w->from : nullptr;
      if (!far) continue;
      // A partner that has its escape already offers its via.
      term_typ* via = far->isPinOrSmd() ? find_fanout_via(far, false) : nullptr;
      candidates.push_back(via && via != far ? via : far);
    }
  }
  std::vector<std::pair<int64_t, term_typ*>> near;
  for (term_typ* t : candidates) {
    if (!t || t == pin || t->net() != net || t->zlo > pin->zlo || t->zhi < pin->zlo) continue;
    bool only_here = false;
    if (order ? !order_allows(pin, t, order, &only_here) : !share_kind_allowed(pin, t)) continue;
    const int64_t d = std::llabs(static_cast<int64_t>(t->x) - pin->x) + std::llabs(static_cast<int64_t>(t->y) - pin->y);
    if (d == 0 || d > reach || d > share_len || !pins_within_share(pin, t, share_len)) continue;
    const attached_copper theirs = copper_attached_to(t);
    if (own.source && theirs.source) continue;
    term_typ* counted = theirs.source ? theirs.source : own.source;
    if (!counted && t->node() != SMD) counted = t;
    if (!share_count_allowed(counted, own.pads + theirs.pads)) continue;
    if (only_here) *pad_only = true;
    if (std::none_of(near.begin(), near.end(), [&](const auto& n) { return n.second == t; })) near.emplace_back(d, t);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& n : near) out.push_back(n.second);
  return out;
}

// Ends the pin's escape on a terminal of its net that the rule lets it
// share: one wire on the pad's layer, kept only when it meets nothing.  The
// open connection to that terminal is made by it; the pin's other open
// connections then start there.
bool try_share(term_typ* pin, wire_typ* connection, term_typ* target, int32_t width) {
  net_typ* net = pin->net();
  const int layer = pin->zlo;
  shape_typ* path = escape_path(pin->x, pin->y, target->x, target->y, width, layer);
  for (const shape_typ* p = path; p; p = p->next)
    if (segment_has_conflict(p->xpt, p->ypt, p->xsize, p->ysize, width, layer, connection)) {
      release_shape_chain(path, false);
      return false;
    }
  wire_typ* escape = add_wire(pin, target, width, layer, net, path, connection, true);
  if (!escape) {
    release_shape_chain(path, false);
    return false;
  }
  for (shape_typ* p = path; p; p = p->next) {
    p->setOwner(escape, OBJ_WIRE);
    zone_add_shape(p);
  }
  if (list_has_conflict(escape->shape, 0, 0)) {
    irtu_delete_wire(escape, nullptr, true, true, 0);
    return false;
  }
  escape->attributes |= wire_attr::kFanout;
  escape->setType(WIRE_ATTEMPTED);
  // The pin's own stub and the connection the escape makes go; with a
  // via the pin's other open connections start there.
  const std::vector<wire_typ*> done = connections_made_by_sharing(pin, target);
  std::vector<wire_typ*> open;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w == escape || w->state() == WIRE_DELETED || w->shape || w->fixed()) continue;
    const term_typ* far = w->from == pin ? w->to : w->to == pin ? w->from : nullptr;
    if (far && target->isVia() && std::find(done.begin(), done.end(), w) == done.end()) open.push_back(w);
  }
  for (wire_typ* w : open) {
    if (w->from == pin) w->setTermFrom(target, true);
    else w->setTermTo(target, true);
  }
  for (wire_typ* w : done) irtu_delete_wire(w, nullptr, true, true, 0);
  return true;
}

bool has_open_connection(const term_typ* pin) {
  for (link_typ* l = pin->plinks; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w && w->from != w->to && (w->from == pin || w->to == pin) && !w->shape && is_routable_connection(w))
      return true;
  }
  return false;
}

int32_t via_size_of(const term_typ* via) {
  int32_t size = 0;
  via_size_and_layers(via, &size, nullptr, nullptr, nullptr);
  return std::max<int32_t>(size, 1);
}

// A diagonal of a ball: the way to the point between it and its diagonal
// neighbour, and how much the ball's net draws it there.
struct diagonal {
  int sx, sy;
  int score;
  site at;
};

int sign_of(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The ball's four diagonals, the one its net's neighbouring balls draw it
// to first (3 for each such ball; a ball in its row or column draws both
// diagonals on that side); with no such ball, those leading away from the
// array's centre.  Ties keep the order up-right, down-left, down-right,
// up-left.
std::vector<diagonal> array_diagonals(const pin_array& a, const term_typ* pin, const array_half_distances& h) {
  std::vector<diagonal> d = {{1, 1, 0, {}}, {-1, -1, 0, {}}, {1, -1, 0, {}}, {-1, 1, 0, {}}};
  for (diagonal& g : d)
    g.at = {pin->x + (g.sx > 0 ? h.right : -h.left), pin->y + (g.sy > 0 ? h.up : -h.down)};
  bool scored = false;
  for (const term_typ* q = pin->net() ? pin->net()->first_term : nullptr; q; q = q->pterm) {
    if (q == pin || !q->isPinOrSmd()) continue;
    const int64_t dx = static_cast<int64_t>(q->x) - pin->x, dy = static_cast<int64_t>(q->y) - pin->y;
    if ((dx == 0 && dy == 0) || dx > 2 * h.right || -dx > 2 * h.left || dy > 2 * h.up || -dy > 2 * h.down) continue;
    for (diagonal& g : d)
      if ((dx == 0 || sign_of(dx) == g.sx) && (dy == 0 || sign_of(dy) == g.sy)) g.score += 3, scored = true;
  }
  if (!scored)
    for (diagonal& g : d)
      if (g.sx == sign_of(static_cast<int64_t>(pin->x) - a.centre_x))
        g.score += 1 + (g.sy == sign_of(static_cast<int64_t>(pin->y) - a.centre_y) ? 1 : 0);
  std::stable_sort(d.begin(), d.end(), [](const diagonal& l, const diagonal& r) { return l.score > r.score; });
  return d;
}

// The sides an ordinary pad may leave by: those its place in the component
// allows and the rule's direction keeps.  Aimed at a point, the side
// facing it goes first; otherwise, and among sides facing it alike, the
// side away from the component's centre first (the side towards it first
// when the rule escapes inwards).
// A pad of a part turned off the board's axes leaves along its part's
// rows, the side named by the board side its way mostly crosses.
struct pad_side {
  int bit;
  double dx, dy;
  int32_t half;  // how far the pad reaches from the pin's centre that way
  bool outward;
};
std::vector<pad_side> pad_sides(const term_typ* pin, const place_typ* component, int mask,
                                const site* aim = nullptr) {
  std::vector<pad_side> out;
  const shape_typ* pad = pin->shape;
  if (!pad) return out;
  int32_t cxlo = 0, cylo = 0, cxhi = 0, cyhi = 0;
  int zl = 0, zh = 0;
  component_bbox(component, &cxlo, &cylo, &cxhi, &cyhi, &zl, &zh);
  const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(cxlo) + cxhi) / 2);
  const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(cylo) + cyhi) / 2);
  // The pad over all its shapes: a rounded or drawn pad is a stack of
  // rectangles, any one of them (a sliver at a rounded end) far smaller
  // than the pad.
  int32_t pxlo = 0, pylo = 0, pxhi = 0, pyhi = 0;
  pin->bbox(&pxlo, &pylo, &pxhi, &pyhi);
  std::vector<pad_side> sides = {{side_exit::kTop, 0, 1, pyhi - pin->y, pin->y >= cy},
                                 {side_exit::kBottom, 0, -1, pin->y - pylo, pin->y <= cy},
                                 {side_exit::kRight, 1, 0, pxhi - pin->x, pin->x >= cx},
                                 {side_exit::kLeft, -1, 0, pin->x - pxlo, pin->x <= cx}};
  // A part turned off the axes: a pad along a row leaves across it, in the
  // part's own frame, which the board's sides cannot say.  The board sides
  // the escape's way leans to must all stay open: a way towards a partner
  // or a neighbour the mask keeps, not one half away from it.  The mask of
  // the pad's place in the board-axis grid holds too: a pad at a corner,
  // whose turned ways it all half closes, leaves only straight out along
  // its grid line (opening it every turned way lost connections where
  // measured).
  if (!turned_pad_exits(pin).empty()) {
    sides.clear();
    for (const turned_exit& e : turned_exits_within(pin, mask)) {
      const int bit = std::fabs(e.ux) > std::fabs(e.uy) ? (e.ux > 0 ? side_exit::kRight : side_exit::kLeft)
                                                        : (e.uy > 0 ? side_exit::kTop : side_exit::kBottom);
      sides.push_back({bit, e.ux, e.uy, e.half, e.outward});
    }
    mask = side_exit::kAll;
  }
  const bool inward_first = fanout_rule.direction == 1;
  std::stable_sort(sides.begin(), sides.end(), [&](const pad_side& a, const pad_side& b) {
    return inward_first ? (!a.outward && b.outward) : (a.outward && !b.outward);
  });
  // An escape aimed at the connection's far end lands its via on the way
  // there rather than behind the pad, where the connection would run back
  // past the pad and its neighbours.
  if (aim) {
    auto facing = [&](const pad_side& s) {
      return s.dx * static_cast<double>(static_cast<int64_t>(aim->x) - pin->x) +
           s.dy * static_cast<double>(static_cast<int64_t>(aim->y) - pin->y);
    };
    std::stable_sort(sides.begin(), sides.end(),
                     [&](const pad_side& a, const pad_side& b) { return facing(a) > facing(b); });
  }
  for (const pad_side& s : sides) {
    if (!(mask & s.bit)) continue;
    if (fanout_rule.direction == 1 && s.outward && !(pin->x == cx || pin->y == cy)) continue;
    if (fanout_rule.direction == 2 && !s.outward) continue;
    out.push_back(s);
  }
  return out;
}

// How far beyond its pad an escape of the pin with a via of the size may go.
int32_t escape_reach(const term_typ* pin, int32_t via_size) {
  const int32_t limit = escape_length_limit(pin);
  return limit > 0 ? limit : 4 * via_size;
}

// The sites of an ordinary pad: along each side it may leave by, at
// growing distance from the pad.
std::vector<site> pad_sites(const term_typ* pin, const place_typ* component, int mask, int32_t via_size,
                            int32_t width, const site* aim) {
  std::vector<site> out;
  const int32_t limit = std::min(escape_reach(pin, via_size), power_order_window(pin));
  const int32_t step = std::max<int32_t>(1, via_size / 4);
  // The first site stands right at the gap from the pad's reach.  Along a
  // slanted way the reach and the site are rounded to whole units and may
  // fall a fraction short of the gap from the pad's exact outline, so a site
  // a micrometre further out comes before the next step.
  const int32_t micrometre = std::max<int32_t>(1, static_cast<int32_t>(std::lround(pseudo_inch / 25400.0)));
  auto add = [&](const pad_side& s, int32_t d) {
    out.push_back({static_cast<int32_t>(std::lround(pin->x + s.dx * d)),
                   static_cast<int32_t>(std::lround(pin->y + s.dy * d))});
  };
  for (const pad_side& s : pad_sides(pin, component, mask, aim)) {
    const bool slanted = s.dx != 0 && s.dy != 0;
    for (int32_t d = s.half + via_size / 2 + width; d <= s.half + limit; d += step) {
      add(s, d);
      if (slanted && d == s.half + via_size / 2 + width && micrometre < step) add(s, d + micrometre);
    }
  }
  return out;
}

// Whether the site keeps to the location option: inside or outside the
// component's outline.
bool site_in_location(const place_typ* component, const site& s) {
  if (fanout_rule.location == 0) return true;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int zl = 0, zh = 0;
  if (!component_bbox(component, &xlo, &ylo, &xhi, &yhi, &zl, &zh)) return true;
  const bool inside = s.x >= xlo && s.x <= xhi && s.y >= ylo && s.y <= yhi;
  return fanout_rule.location == 1 ? inside : !inside;
}

// The side by which the wire leaves the pin's pad: that of its first
// segment reaching outside the pad (the larger component decides a
// diagonal); 0 when it stays inside.
int exit_side(const term_typ* pin, const wire_typ* w) {
  int32_t pxlo = 0, pylo = 0, pxhi = 0, pyhi = 0;
  pin->bbox(&pxlo, &pylo, &pxhi, &pyhi);
  std::vector<const shape_typ*> segments;
  for (const shape_typ* s = w->shape; s; s = s->next) segments.push_back(s);
  const bool from_pin = w->from == pin;
  if (!from_pin) std::reverse(segments.begin(), segments.end());
  for (const shape_typ* s : segments) {
    int64_t x1 = s->xpt, y1 = s->ypt, x2 = s->xsize, y2 = s->ysize;
    if (!from_pin) std::swap(x1, x2), std::swap(y1, y2);
    const bool inside = pin->shape && x2 >= pxlo && x2 <= pxhi && y2 >= pylo && y2 <= pyhi;
    if (inside || (x1 == x2 && y1 == y2)) continue;
    const int64_t dx = x2 - x1, dy = y2 - y1;
    if (std::llabs(dx) > std::llabs(dy)) return dx > 0 ? side_exit::kRight : side_exit::kLeft;
    return dy > 0 ? side_exit::kTop : side_exit::kBottom;
  }
  return 0;
}

// Stand-in until the pair subsystem links the corresponding pins of a
// pair's nets into a ring: a pin's pair members are, for each other net
// of its pair or bundle, that net's pin on the same component nearest to
// it.
std::vector<term_typ*> pair_members(const term_typ* pin) {
  std::vector<term_typ*> out;
  const net_typ* net = pin->net();
  const place_typ* component = pin->component();
  const dp_group_typ* group = net ? dp_net_group(net) : nullptr;
  if (!group || !component) return out;
  for (int i = 0; i < group->member_count; ++i) {
    const net_typ* m = group->members[i];
    if (!m || m == net) continue;
    term_typ* best = nullptr;
    int64_t best_d = INT64_MAX;
    for (term_typ* t = m->first_term; t; t = t->pterm) {
      if (!t->isPinOrSmd() || t->component() != component) continue;
      const int64_t d = std::llabs(static_cast<int64_t>(t->x) - pin->x) + std::llabs(static_cast<int64_t>(t->y) - pin->y);
      if (d < best_d) best = t, best_d = d;
    }
    if (best) out.push_back(best);
  }
  return out;
}

bool fan_pair_on() { return get_ctrl_value("fan_pair") != 0; }

// The exit masks of a pad that leaves only sideways (right, left, or by a
// via) or only upright (top, bottom, or by a via).
constexpr int kSideways = side_exit::kRight | side_exit::kLeft | side_exit::kUp | side_exit::kDown;
constexpr int kUpright = side_exit::kTop | side_exit::kBottom | side_exit::kUp | side_exit::kDown;

// How a paired pin's escape keeps with its pair: the point it heads for,
// whether that point lies at its members' vias, the box its via is pushed
// into (priced only where the box is active) and the window the search
// keeps to.
struct pair_aim {
  site target{};
  site midpoint{};         // the members' vias' midpoint, when they have vias
  bool moved = false;      // the target is the midpoint of the members' vias
  bool together = false;   // the members' vias lie near their pins: the pair keeps together
  bool box_set = false;
  box_typ box;
  int32_t window = 0;      // the search window: the pin's box grown by this (0: the rule's)
};

// The point a paired pin's escape heads for before its members have vias:
// on its pad's edge towards the far end of its connection (half-way there
// when a via may stand in the pad), along the axis its exits allow, or
// where the far end lies farther.
site pair_escape_target(const term_typ* pin, const wire_typ* connection) {
  site t{pin->x, pin->y};
  if (is_ic_mode() || !connection) return t;
  const term_typ* far = connection->from == pin ? connection->to : connection->from;
  if (!far || far == pin) return t;
  const bool in_pad = layer_rule_value_for_net(pin->zlo, pin->net()) != 0;
  int32_t xlo = pin->x, ylo = pin->y, xhi = pin->x, yhi = pin->y;
  if (pin->shape) pin->bbox(&xlo, &ylo, &xhi, &yhi);
  const int64_t dx = static_cast<int64_t>(far->x) - pin->x, dy = static_cast<int64_t>(far->y) - pin->y;
  const int mask = exit_direction_mask(pin);
  const bool along_x = mask == kSideways ? true : mask == kUpright ? false : std::llabs(dx) >= std::llabs(dy);
  auto toward = [in_pad](int32_t centre, int64_t d, int32_t lo, int32_t hi) {
    if (d == 0) return centre;
    const int32_t edge = d > 0 ? hi : lo;
    return in_pad ? static_cast<int32_t>((static_cast<int64_t>(centre) + edge) / 2) : edge;
  };
  if (along_x) t.x = toward(pin->x, dx, xlo, xhi);
  else t.y = toward(pin->y, dy, ylo, yhi);
  return t;
}

namespace {

box_typ term_box(const term_typ* t) {
  box_typ b(t->x, t->y, t->x, t->y);
  if (t->shape) t->bbox(&b.xlo, &b.ylo, &b.xhi, &b.yhi);
  return b;
}

box_typ box_union(const box_typ& a, const box_typ& b) {
  return box_typ(std::min(a.xlo, b.xlo), std::min(a.ylo, b.ylo), std::max(a.xhi, b.xhi), std::max(a.yhi, b.yhi));
}

int32_t clamp_dbu(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

// The clearance two pads of the pin's layer keep.
int32_t pin_to_pin_clearance(const term_typ* pin) {
  const layer_typ* l = layer_record(pin->zlo);
  const rule_typ* r = l && l->layer_rule ? l->layer_rule : pcb_design_rule;
  return r ? std::max<int32_t>(0, r->clearance[RULE_PIN][RULE_PIN]) : 0;
}

// Whether a keep-out (of vias, wires or both) lies on the layer within the
// box.
bool keep_out_within(const box_typ& b, int layer) {
  ZoneSearch* z = zone_search_box(b.xlo, b.ylo, b.xhi, b.yhi, layer, 0, OBJ_KEEPOUT);
  bool found = false;
  if (z) {
    for (shape_typ* s = zone_search_next(z); s && !found; s = zone_search_next(z)) {
      const int kind = s->objKind();
      found = (kind == OBJ_KEEPOUT || kind == OBJ_VIA_KEEPOUT || kind == OBJ_WIRE_KEEPOUT) && s->xlo <= b.xhi &&
              b.xlo <= s->xhi && s->ylo <= b.yhi && b.ylo <= s->yhi;
    }
    z->release();
  }
  return found;
}

}  // namespace

// Where a paired pin's via goes once its members have vias: at their
// midpoint, and the via box round the pin and them.  A member's via keeps
// the pair together only while it sits near its member (within ten pair
// spacings) and not on it; with "fan_pair" the box is then pulled towards
// it and the search keeps within a quarter inch of the pin.  Before any
// member has a via, with "fan_pair" the target steps off a keep-out that
// would shut the member beside it out and the box spans the pin's row or
// column.  True when the target moved to the members' vias.
bool pair_super_target(const term_typ* pin, pair_aim* aim) {
  aim->moved = false;
  const bool fan_pair = fan_pair_on();
  const dp_group_typ* group = dp_net_group(pin->net());
  const int32_t gap = group && group->default_gap > 0 ? group->default_gap : 0;
  const int32_t spacing = layer_wire_width(pin->zlo) + gap;
  const int64_t near = spacing > 0 ? 10 * static_cast<int64_t>(spacing) : pseudo_inch / 4;
  const int32_t c = pin_to_pin_clearance(pin);
  const int mask = exit_direction_mask(pin);
  const box_typ own = term_box(pin);
  const std::vector<term_typ*> members = pair_members(pin);
  int64_t sx = 0, sy = 0;
  int n = 0;
  for (term_typ* m : members) {
    const term_typ* v = find_fanout_via(m, false);
    if (!v || v == m || !v->isVia()) continue;
    const box_typ vb = term_box(v);
    if (n == 0) {
      aim->box = box_union(own, vb);
    } else {
      const int64_t gx = (static_cast<int64_t>(vb.xhi) - vb.xlo) / 2 + c + 1;
      const int64_t gy = (static_cast<int64_t>(vb.yhi) - vb.ylo) / 2 + c + 1;
      aim->box = box_union(aim->box, box_typ(clamp_dbu(vb.xlo - gx), clamp_dbu(vb.ylo - gy), clamp_dbu(vb.xhi + gx),
                                             clamp_dbu(vb.yhi + gy)));
    }
    aim->box_set = true;
    sx += v->x, sy += v->y, ++n;
    const int64_t d = std::llabs(static_cast<int64_t>(v->x) - m->x) + std::llabs(static_cast<int64_t>(v->y) - m->y);
    if (d == 0 || d > near) continue;
    aim->together = true;
    if (!fan_pair) continue;
    // The box reaches from a tenth of an inch on the pin's side of it to a
    // twentieth beyond the member's via, across the pin's exits.
    auto pull = [](int32_t* lo, int32_t* hi, int32_t pin_at, int32_t via_at) {
      if (via_at >= pin_at) {
        *lo = clamp_dbu(static_cast<int64_t>(pin_at) - pseudo_inch / 10);
        *hi = clamp_dbu(static_cast<int64_t>(via_at) + pseudo_inch / 20);
      } else {
        *lo = clamp_dbu(static_cast<int64_t>(via_at) - pseudo_inch / 20);
        *hi = clamp_dbu(static_cast<int64_t>(pin_at) + pseudo_inch / 10);
      }
    };
    if (mask == kSideways) pull(&aim->box.ylo, &aim->box.yhi, pin->y, v->y);
    else if (mask == kUpright) pull(&aim->box.xlo, &aim->box.xhi, pin->x, v->x);
    aim->window = pseudo_inch / 4;
  }
  if (n > 0) {
    aim->target = aim->midpoint = site{static_cast<int32_t>(sx / n), static_cast<int32_t>(sy / n)};
    if (fan_pair && aim->together && dp_net_group_named(pin->net())) {
      // A named group's vias line up as its pins do: across the pin's
      // exits, or on a pad open every way, on the axis along which the
      // nearest member lies off the pin, at the pin's own coordinate (the
      // other, the one of the smaller offset, stays the vias').
      if (mask == side_exit::kAll) {
        const term_typ* nearest = nullptr;
        int64_t best = INT64_MAX;
        for (const term_typ* m : members) {
          const int64_t d = std::llabs(static_cast<int64_t>(m->x) - pin->x) + std::llabs(static_cast<int64_t>(m->y) - pin->y);
          if (d < best) nearest = m, best = d;
        }
        if (nearest) {
          if (std::llabs(static_cast<int64_t>(nearest->x) - pin->x) >= std::llabs(static_cast<int64_t>(nearest->y) - pin->y))
            aim->target.x = pin->x;
          else
            aim->target.y = pin->y;
        }
      } else if (mask == kSideways) {
        aim->target.y = pin->y;
      } else if (mask == kUpright) {
        aim->target.x = pin->x;
      }
    }
    aim->moved = true;
    return true;
  }
  if (!fan_pair) return false;
  aim->together = true;
  // A keep-out at the target beside a member in the pin's row or column
  // would shut that member's via out: the target goes to the pad's other
  // edge.
  const term_typ* beside = nullptr;
  int64_t best = INT64_MAX;
  for (const term_typ* m : members) {
    if (m->x != pin->x && m->y != pin->y) continue;
    const int64_t d = std::llabs(static_cast<int64_t>(m->x) - pin->x) + std::llabs(static_cast<int64_t>(m->y) - pin->y);
    if (d < best) beside = m, best = d;
  }
  const int32_t room = static_cast<int32_t>(pseudo_inch / 20);
  if (beside && keep_out_within(box_typ(clamp_dbu(static_cast<int64_t>(aim->target.x) - room),
                                        clamp_dbu(static_cast<int64_t>(aim->target.y) - room),
                                        clamp_dbu(static_cast<int64_t>(aim->target.x) + room),
                                        clamp_dbu(static_cast<int64_t>(aim->target.y) + room)),
                                pin->zlo)) {
    if (aim->target.x != pin->x) aim->target.x = aim->target.x > pin->x ? own.xlo : own.xhi;
    if (aim->target.y != pin->y) aim->target.y = aim->target.y > pin->y ? own.ylo : own.yhi;
  }
  // The box is the pin's row (exits sideways) or column (exits up and
  // down), a tenth of an inch either side of the pad, on via grid lines.
  const design_box area = signal_boundary_box();
  const padstack_typ* via_stack = nullptr;
  const int other_side = pin->zlo == 1 ? design_layer_count : 1;
  term_typ* via = select_via_for_layers(std::min<int>(pin->zlo, other_side), std::max<int>(pin->zlo, other_side));
  if (via) via_stack = via->p_pads;
  const int32_t tenth = static_cast<int32_t>(pseudo_inch / 10);
  if (mask == kSideways) {
    aim->box = box_typ(area.xlo, snap_y_to_via_grid(clamp_dbu(static_cast<int64_t>(own.ylo) - tenth), via_stack, snap_mode::kDown),
                       area.xhi, snap_y_to_via_grid(clamp_dbu(static_cast<int64_t>(own.yhi) + tenth), via_stack, snap_mode::kUp));
    aim->box_set = true;
  } else if (mask == kUpright) {
    aim->box = box_typ(snap_x_to_via_grid(clamp_dbu(static_cast<int64_t>(own.xlo) - tenth), via_stack, snap_mode::kDown), area.ylo,
                       snap_x_to_via_grid(clamp_dbu(static_cast<int64_t>(own.xhi) + tenth), via_stack, snap_mode::kUp), area.yhi);
    aim->box_set = true;
  }
  // A named group's pin heads a via's width away from itself across its
  // narrower side, where the member's via will stand beside its own.
  if (dp_net_group_named(pin->net()) && via) {
    const int32_t size = via_size_of(via);
    const bool narrow_x = static_cast<int64_t>(own.xhi) - own.xlo < static_cast<int64_t>(own.yhi) - own.ylo;
    if (narrow_x) aim->target.x = clamp_dbu(static_cast<int64_t>(aim->target.x) + (aim->target.x >= pin->x ? size : -size));
    else aim->target.y = clamp_dbu(static_cast<int64_t>(aim->target.y) + (aim->target.y >= pin->y ? size : -size));
  }
  return false;
}

// The sites nearest the pair's target first; ties keep their order.
void sort_towards(std::vector<site>* sites, const site& target) {
  auto d = [&](const site& s) {
    return std::llabs(static_cast<int64_t>(s.x) - target.x) + std::llabs(static_cast<int64_t>(s.y) - target.y);
  };
  std::stable_sort(sites->begin(), sites->end(), [&](const site& a, const site& b) { return d(a) < d(b); });
}

// The pins whose escape failed in the pass before: the next pass orders
// the pins by their distance to these, so that what failed is tried first
// and the pins round it next.
std::vector<const term_typ*> failed_pins;

// The unit the pin order counts in: the narrower of the outer layers' wire
// widths, else 0.006 inch.
int32_t pin_order_unit() {
  const int32_t top = layer_wire_width(1), bottom = layer_wire_width(std::max(design_layer_count, 1));
  if (top > 0 && bottom > 0) return std::min(top, bottom);
  if (top > 0) return top;
  if (bottom > 0) return bottom;
  return std::max<int32_t>(1, static_cast<int32_t>(0.006 * pseudo_inch));
}

// The far ends of the pin's open connections.
std::vector<const term_typ*> open_partners(const term_typ* pin) {
  std::vector<const term_typ*> out;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED || w->shape || w->from == w->to) continue;
    const term_typ* far = w->from == pin ? w->to : w->to == pin ? w->from : nullptr;
    if (far) out.push_back(far);
  }
  return out;
}

bool has_paired_connection(const term_typ* pin) {
  for (link_typ* l = pin->plinks; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && (w->from == pin || w->to == pin) && dp_conn_paired(w)) return true;
  }
  return false;
}

struct pin_order_context {
  double unit = 1;
  double area_height = 1;
  int32_t via_x = 0, via_y = 0;  // the via grid's pitches (0 or less: none)
  int32_t via_x_offset = 0, via_y_offset = 0;
};

double pin_key(const term_typ* pin, const pin_order_context& k) {
  const place_typ* c = pin->component();
  auto it = arrays.find(c);
  const double u = k.unit;
  if (it != arrays.end()) {
    // Outer rings first, within a ring the balls far from the centre first;
    // arrays go before every other pad.
    const int ring = array_ring(it->second, pin);
    const double far = std::llabs(static_cast<int64_t>(pin->x) - it->second.centre_x) +
                       std::llabs(static_cast<int64_t>(pin->y) - it->second.centre_y);
    return -1e12 + ring * 1e6 - far / u;
  }
  // A diagonal sweep from the lower left.
  double key = (static_cast<double>(pin->x) + pin->y) / u + pin->y / k.area_height;
  if (pass_number > 1 && !failed_pins.empty() && get_ctrl_value("fanout_area_delete") != 0) {
    // After a pass that left pins unescaped, those pins first, then the
    // pins nearest them.
    const double sum = static_cast<double>(pin->x) + pin->y;
    if (std::find(failed_pins.begin(), failed_pins.end(), pin) != failed_pins.end()) return sum / u - 100;
    double most = sum;
    for (const term_typ* f : failed_pins) most = std::max(most, 2 * (static_cast<double>(f->x) + f->y) - sum);
    return most / u;
  }
  // A pad off the via grid along its longer side by more than half a pitch
  // goes later.
  if (k.via_x > u && k.via_y > u && pin->shape) {
    // Over all the pad's shapes: the first of a rounded pad's rectangles is
    // a sliver lying across the pad.
    int32_t pxlo = 0, pylo = 0, pxhi = 0, pyhi = 0;
    pin->bbox(&pxlo, &pylo, &pxhi, &pyhi);
    const bool wide = static_cast<int64_t>(pxhi) - pxlo > static_cast<int64_t>(pyhi) - pylo;
    const int32_t pitch = wide ? k.via_x : k.via_y;
    int64_t offset = (static_cast<int64_t>(wide ? pin->x : pin->y) - (wide ? k.via_x_offset : k.via_y_offset)) % pitch;
    if (offset < 0) offset += pitch;
    if (offset > pitch / 2) key += (std::max(k.via_x, k.via_y) * 5.0 / u) * static_cast<double>(pitch - offset);
  }
  if (fanout_rule.direction != 3) return key;
  const std::vector<const term_typ*> partners = open_partners(pin);
  if (partners.empty()) return key;
  auto all = [&](auto test) { return std::all_of(partners.begin(), partners.end(), test); };
  if (get_ctrl_value("fanout_force_dp_together") != 0 && has_paired_connection(pin) &&
      (all([&](const term_typ* q) { return q->y > pin->y; }) || all([&](const term_typ* q) { return q->x > pin->x; }))) {
    // A pair whose partners lie all on one side leaves with its members:
    // the pin waits for the member farthest along the sweep.
    const std::vector<term_typ*> members = pair_members(pin);
    double widest = 0;
    for (const term_typ* m : members)
      widest = std::max(widest, std::fabs((static_cast<double>(m->x) + m->y) - (static_cast<double>(pin->x) + pin->y)));
    return key + widest / u + static_cast<double>(members.size());
  }
  // A pin whose partners all lie below, or all to the left, goes a little
  // earlier: its escape heads back across the sweep.
  if (get_ctrl_value("fanout_force_direction") != 0 &&
      (all([&](const term_typ* q) { return q->y < pin->y; }) || all([&](const term_typ* q) { return q->x < pin->x; })))
    key -= 10;
  return key;
}

// The penalty boxes of the pass: with "fanout_penalties" 1 a pin still
// without an escape is ringed by three nested boxes on its lowest layer, so
// that the escapes searched before it pay for passing near it, most for
// passing closest, and it is fanned last.  They are plain penalty shapes
// of no owner, which the searches price and the check, the writers and the
// pad code pass over (a box chained to its pin would stand as the pin's
// copper); the pass takes them away when it ends, so that they steer its
// own escapes only.
std::vector<shape_typ*> penalty_boxes;

void clear_penalty_boxes() {
  for (shape_typ* b : penalty_boxes) {
    if (b->zoned()) unzone_shape(b);
    delete_shape(b);
  }
  penalty_boxes.clear();
}

bool fanout_penalties_on() { return get_ctrl_value("fanout_penalties") == 1 && !is_ic_mode(); }

// Rings the pin with its three boxes, grown from its pads by 8, 16 and 24
// of the pin order's units.
void add_penalty_boxes(const term_typ* pin, double unit) {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  pin->bbox(&xlo, &ylo, &xhi, &yhi);
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  for (int ring = 1; ring <= 3; ++ring) {
    const int64_t grow = static_cast<int64_t>(8 * ring * unit);
    shape_typ* box = create_rect_shape(nullptr, OBJ_PENALTY, clamp(xlo - grow), clamp(ylo - grow), clamp(xhi + grow),
                                       clamp(yhi + grow), pin->zlo, pin->zlo);
    zone_add_shape(box);
    penalty_boxes.push_back(box);
  }
}

// Where the pass's escape heads for: the connection's far end, so that the
// via lands on the way to it ("fanout_force_direction" on, as when unset),
// or else the pin's own place.  With the rule's direction "in" the
// component's centre line across the escape layer's direction stands in
// for one coordinate, so that the escape keeps under the component; without
// a forced direction that holds for "in and out" too.
void aim_escape(const term_typ* pin, const wire_typ* connection, escape_shaping* shaping) {
  const bool forced = get_ctrl_value("fanout_force_direction") != 0;
  const term_typ* far = !connection ? nullptr : connection->from == pin ? connection->to : connection->from;
  shaping->aimed = true;
  shaping->target_x = pin->x, shaping->target_y = pin->y;
  if (forced && far && far != pin) shaping->target_x = far->x, shaping->target_y = far->y;
  if (fanout_rule.direction != 1 && (forced || fanout_rule.direction != 3)) return;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int zl = 0, zh = 0;
  if (!component_bbox(pin->component(), &xlo, &ylo, &xhi, &yhi, &zl, &zh)) return;
  const layer_typ* layer = layer_record(pin->zlo);
  if (layer && layer->direction == LAYER_HORIZONTAL)
    shaping->target_x = static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) / 2);
  else
    shaping->target_y = static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) / 2);
}

// Whether an open connection joins the pin to the terminal.
bool open_connection_between(const term_typ* pin, const term_typ* t) {
  for (link_typ* l = pin->plinks; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && !w->shape && !w->fixed() &&
        ((w->from == pin && w->to == t) || (w->to == pin && w->from == t)))
      return true;
  }
  return false;
}

// The sides the pin's escape may leave by: its pad's, narrowed so that it
// does not leave away from the far end of a connection under a length
// rule, or else towards the nearest pin of its net it will share a via
// with (with via sharing, or under the capacitor-first power order).
int escape_exit_mask(const term_typ* pin, int order) {
  int mask = pad_exit_mask(pin);
  if (design_has_length_constraints()) {
    const term_typ* partner = nullptr;
    int32_t best_min = 0;
    double best_ratio = 0;
    for (link_typ* l = pin->plinks; l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w->state() == WIRE_DELETED || w->shape || w->from == w->to || !is_routable_connection(w)) continue;
      const term_typ* q = w->from == pin ? w->to : w->to == pin ? w->from : nullptr;
      if (!q) continue;
      int32_t longest = 0, shortest = 0;
      const int code = get_wire_length_limits(w, &longest, &shortest, false, false);
      if (code != length_limit_code::kBoth && code != length_limit_code::kBothCrossed &&
          code != length_limit_code::kMinOnly)
        continue;
      const int64_t d = std::llabs(static_cast<int64_t>(q->x) - pin->x) + std::llabs(static_cast<int64_t>(q->y) - pin->y);
      const double ratio = d > 0 ? static_cast<double>(shortest) / static_cast<double>(d) : 100.0 * shortest;
      if (!partner || shortest < best_min || (shortest == best_min && ratio < best_ratio))
        partner = q, best_min = shortest, best_ratio = ratio;
    }
    if (partner)
      return exits_towards_partner(mask, static_cast<int64_t>(partner->x) - pin->x,
                                   static_cast<int64_t>(partner->y) - pin->y);
  }
  if (!fanout_rule.via_share && order != 2) return mask;
  const net_typ* net = pin->net();
  const int32_t share_len = fanout_rule.share_len > 0 ? fanout_rule.share_len : pseudo_inch / 4;
  const int64_t reach = fanout_rule.max_len > 0 ? fanout_rule.max_len : pseudo_inch / 2;
  const term_typ* nearest = nullptr;
  int64_t nearest_d = INT64_MAX;
  for (const term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) {
    if (t == pin || !t->isPinOrSmd()) continue;
    // Under the order a device shares with its capacitor, not with another
    // device, and a capacitor with a device.
    if (order == 2 && ((device_pin(pin) && device_pin(t)) || (capacitor_pin(pin) && capacitor_pin(t)))) continue;
    const int64_t dx = static_cast<int64_t>(t->x) - pin->x, dy = static_cast<int64_t>(t->y) - pin->y;
    if (std::llabs(dx) > reach || std::llabs(dy) > reach) continue;
    const int64_t d = std::llabs(dx) + std::llabs(dy);
    if (d < nearest_d && pins_within_share(pin, t, share_len)) nearest = t, nearest_d = d;
  }
  if (nearest)
    mask = exits_towards_neighbour(mask, static_cast<int64_t>(nearest->x) - pin->x,
                                   static_cast<int64_t>(nearest->y) - pin->y);
  return mask;
}

// Ends a ball's escape on a via of its net already standing at the
// diagonal point, when the sharing limits take one more pad there and the
// via is the pin's own partner (any via of a power net).
bool share_array_via(term_typ* pin, wire_typ* connection, const term_typ* via_template, const site& at,
                     int32_t width) {
  net_typ* net = pin->net();
  site snapped = at;
  snap_point_to_via_grid(&snapped.x, &snapped.y, via_template->p_pads, 0);
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!t->isVia() || !((t->x == at.x && t->y == at.y) || (t->x == snapped.x && t->y == snapped.y))) continue;
    if (!share_count_allowed(t, copper_attached_to(t).pads + 1)) return false;
    if (!net->isPower() && !open_connection_between(pin, t)) return false;
    return try_share(pin, connection, t, width);
  }
  return false;
}

// The fixed escape of a ball: the via of its net beside it shared, a via in
// its pad where the pad takes one, else a dog-bone to the point between it
// and a diagonal neighbour, in the order its diagonals score.  Escaping
// inwards, only the diagonal towards the array's centre is tried (none for
// a ball on a centre line).  With "fan_bga_off_center" 0 a point off the
// via grid is given up rather than moved.
bool array_escape(term_typ* pin, wire_typ* connection, term_typ* via, int low, int high, const pin_array& a,
                  const array_half_distances& h, int32_t width, const site* pair_target) {
  if (fanout_rule.direction != 1 && fanout_rule.direction != 3) return false;
  std::vector<diagonal> d = array_diagonals(a, pin, h);
  for (const diagonal& g : d)
    if (share_array_via(pin, connection, via, g.at, width)) return true;
  int32_t px = 0, py = 0;
  if (via_at_smd_position(pin, via, &px, &py) == 0 && try_site(pin, connection, via, low, high, {px, py}, width, false))
    return true;
  if (fanout_rule.direction == 1) {
    const int sx = sign_of(static_cast<int64_t>(a.centre_x) - pin->x);
    const int sy = sign_of(static_cast<int64_t>(a.centre_y) - pin->y);
    d.erase(std::remove_if(d.begin(), d.end(), [&](const diagonal& g) { return g.sx != sx || g.sy != sy; }),
            d.end());
  }
  std::vector<site> sites;
  for (const diagonal& g : d) sites.push_back(g.at);
  if (pair_target) sort_towards(&sites, *pair_target);
  const bool off_centre = get_ctrl_value("fan_bga_off_center") != 0;
  const place_typ* component = pin->component();
  for (const site& at : sites) {
    if (!site_in_location(component, at)) continue;
    site snapped = at;
    snap_point_to_via_grid(&snapped.x, &snapped.y, via->p_pads, 0);
    if (!off_centre && (snapped.x != at.x || snapped.y != at.y)) continue;
    if (try_site(pin, connection, via, low, high, at, width)) return true;
  }
  return false;
}

// In the first two passes a ball escaping through the top or bottom edge
// of its array keeps its via in the ball's column, one escaping sideways in
// its row: while the search runs, the global via grid of that axis steps by
// the ball's coordinate (snapped to the grid) from 0, so the one grid line
// near the ball is its own.  The grid is given back as it was.
class held_via_axis {
 public:
  held_via_axis(const term_typ* pin, const padstack_typ* via, bool x_axis) {
    const int32_t at = x_axis ? snap_x_to_via_grid(pin->x, via, 0) : snap_y_to_via_grid(pin->y, via, 0);
    if (at == 0) return;
    // A board without a via grid gets one of no step on either axis first,
    // which is what having none means.
    grid_ = global_via_grid();
    if (!grid_) grid_ = define_grid("via", -1, grid_axis::kBoth, 0);
    if (!grid_) return;
    saved_ = *grid_;
    (x_axis ? grid_->x_step : grid_->y_step) = at < 0 ? -at : at;
    (x_axis ? grid_->x_offset : grid_->y_offset) = 0;
  }
  ~held_via_axis() {
    if (!grid_) return;
    grid_->x_step = saved_.x_step, grid_->y_step = saved_.y_step;
    grid_->x_offset = saved_.x_offset, grid_->y_offset = saved_.y_offset;
  }
  held_via_axis(const held_via_axis&) = delete;
  held_via_axis& operator=(const held_via_axis&) = delete;

 private:
  grid_info_typ* grid_ = nullptr;
  grid_info_typ saved_;
};

// A ball escaped outwards, or to a via outside the outline, leaves through
// the nearest edge of the array: the outer ring straight out, the inner
// rings sideways into the channel beside them (alternating by ring, so
// that neighbouring rings take opposite channels), and the search runs to
// beyond the edge.
bool array_window_escape(term_typ* pin, wire_typ* connection, const term_typ* via, int low, int high,
                         const pin_array& a, const array_half_distances& h) {
  using namespace side_exit;
  const place_typ* component = pin->component();
  box_typ ext{};
  if (!component || !pin_extent(component, &ext)) return false;
  const int64_t top = ext.yhi - pin->y, bottom = pin->y - ext.ylo, right = ext.xhi - pin->x, left = pin->x - ext.xlo;
  const int64_t nx = std::min(right, left), ny = std::min(top, bottom);
  int edge;
  if (nx < ny) edge = right <= left ? kRight : kLeft;
  else if (ny < nx) edge = top <= bottom ? kTop : kBottom;
  else if (left < right) edge = top <= bottom ? kLeft : kBottom;
  else edge = top <= bottom ? kTop : kRight;
  const int64_t to_extent = edge == kTop ? top : edge == kBottom ? bottom : edge == kRight ? right : left;
  int64_t push = 0;
  if (fanout_rule.location == 0) push = 2 * to_extent;
  if (fanout_rule.location == 2) {
    int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
    int zl = 0, zh = 0;
    if (component_bbox(component, &xlo, &ylo, &xhi, &yhi, &zl, &zh))
      push = edge == kTop ? yhi - pin->y : edge == kBottom ? pin->y - ylo : edge == kRight ? xhi - pin->x : pin->x - xlo;
  }
  const int64_t e = 2 * static_cast<int64_t>(std::max({h.up, h.down, h.right, h.left}));
  const int ring = array_ring(a, pin);
  int exit = edge;
  if (ring > 1) {
    const bool even = ring % 2 == 0;
    if (edge == kTop) exit = even ? kRight : kLeft;
    if (edge == kBottom) exit = even ? kLeft : kRight;
    if (edge == kRight) exit = even ? kBottom : kTop;
    if (edge == kLeft) exit = even ? kTop : kBottom;
  }
  escape_shaping shaping;
  shaping.exit_mask = exit | kUp | kDown;
  shaping.rule_keep_outs = true;
  shaping.reach = static_cast<int32_t>(std::min<int64_t>(e + push, INT32_MAX / 4));
  shaping.aimed = true;
  const int64_t out = e + push;
  shaping.target_x = static_cast<int32_t>(pin->x + (edge == kRight ? out : edge == kLeft ? -out : 0));
  shaping.target_y = static_cast<int32_t>(pin->y + (edge == kTop ? out : edge == kBottom ? -out : 0));
  shaping.pass_costs = true;
  auto keeps_rule = [&](const term_typ* v, const wire_typ* w) {
    return v && site_in_location(component, site{v->x, v->y}) && exit_side(pin, w) == exit;
  };
  std::optional<held_via_axis> held;
  if (pass_number <= 2) held.emplace(pin, via ? via->p_pads : nullptr, edge == kTop || edge == kBottom);
  return maze_escape_pin(pin, connection, low, high, keeps_rule, shaping);
}
}  // namespace

namespace {

// The surface pad the connection runs to from the pin when it lies right
// under the pin on other layers: a pad of the part on the board's other
// side, or of a second part stacked on the same point.
term_typ* stacked_partner_pad(const term_typ* pin, const wire_typ* connection) {
  if (!pin || !connection || pin->node() != SMD) return nullptr;
  term_typ* other = connection->from == pin ? connection->to : connection->to == pin ? connection->from : nullptr;
  if (!other || other == pin || other->node() != SMD || other->net() != pin->net()) return nullptr;
  if (other->x != pin->x || other->y != pin->y) return nullptr;
  if (other->zlo <= pin->zhi && pin->zlo <= other->zhi) return nullptr;
  return other;
}

// Whether a pad of the part that belongs to another net lies right under
// the pad on other layers that a via from low to high reaches, as the
// facing fingers of an edge connector: such a via before the one stands
// before the other too.
bool faces_other_pad(const term_typ* pin, int low, int high) {
  const place_typ* part = pin->component();
  if (!part || pin->node() != SMD) return false;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  pin->bbox(&xlo, &ylo, &xhi, &yhi);
  for (const term_typ* p = part->pins; p; p = p->next_in_list) {
    // A pad on no net has nothing to leave by.
    if (p == pin || p->node() != SMD || !p->net() || p->net() == pin->net()) continue;
    if (p->zlo <= pin->zhi && pin->zlo <= p->zhi) continue;
    if (p->zhi < low || p->zlo > high) continue;
    int32_t pxlo = 0, pylo = 0, pxhi = 0, pyhi = 0;
    p->bbox(&pxlo, &pylo, &pxhi, &pyhi);
    if (pxlo < xhi && xlo < pxhi && pylo < yhi && ylo < pyhi) return true;
  }
  return false;
}

}  // namespace

bool pad_on_pad_via(term_typ* pin, wire_typ* connection) {
  term_typ* other = stacked_partner_pad(pin, connection);
  if (!other || connection->shape || connection->fixed()) return false;
  net_typ* net = pin->net();
  // A power pad holds its net by its zero-length wire: that wire becomes
  // the tie of the other pad.
  wire_typ* power_stub = nullptr;
  if (net->isPower()) {
    power_stub = pin_stub_wire(pin);
    if (!power_stub) return false;
  }
  const int low = std::min(pin->zlo, other->zlo), high = std::max(pin->zhi, other->zhi);
  term_typ* via = select_via_for_pin_layers(low, high, pin);
  if (!via || !via->p_pads) return false;
  // The one via stands in both pads, where each of them lets it.
  int32_t x = 0, y = 0, ox = 0, oy = 0;
  if (via_at_smd_position(pin, via, &x, &y) != 0 || via_at_smd_position(other, via, &ox, &oy) != 0) return false;
  if (x != ox || y != oy) return false;
  int vl = low, vh = high;
  via_size_and_layers(via, nullptr, nullptr, &vl, &vh);
  term_typ* v = draw_escape_via_clear(net, via, x, y, std::min(low, vl), std::max(high, vh));
  if (!v) return false;
  set_fanout_via(v, true);
  // The connection is the pin's escape now: from the pad into the via.
  if (connection->from == other) connection->setTermFrom(v, true);
  else connection->setTermTo(v, true);
  add_stub_wire_at_term(connection, pin->zlo, pin);
  connection->attributes |= wire_attr::kFanout | wire_attr::kViaAtSmd;
  connection->setType(WIRE_ATTEMPTED);
  wire_typ* tie = power_stub;
  if (tie) {
    tie->setTermFrom(other, true);
    tie->setTermTo(v, true);
  } else {
    tie = add_wire(other, v, layer_default_wire_width(other->zlo), other->zlo, net, nullptr, connection, true);
  }
  if (tie) {
    add_stub_wire_at_term(tie, other->zlo, other);
    tie->attributes |= wire_attr::kViaAtSmd;
    tie->attributes &= static_cast<uint16_t>(~wire_attr::kFanout);
    tie->setType(WIRE_ATTEMPTED);
  }
  net->rebuildTermLinks();
  return true;
}

bool escape_pin_to(term_typ* pin, wire_typ* connection, term_typ* via, int low, int high, int32_t x, int32_t y) {
  if (!pin || !pin->net() || !via || !via->p_pads) return false;
  if (connection) set_rules_for_wire(connection);
  return try_site(pin, connection, via, low, high, site{x, y}, layer_wire_width(pin->zlo));
}

bool pin_is_fanned(const term_typ* pin) {
  if (pin->net()) pin->net()->rebuildTermLinks();
  for (link_typ* l = pin->plinks; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && (w->shape || w->fixed()) && (w->from == pin || w->to == pin)) return true;
  }
  return false;
}

namespace {

// The pad and the fanout via a routed fanout wire joins; false when the
// wire is no such escape.
bool routed_escape_ends(const wire_typ* w, term_typ** pad, term_typ** via) {
  if (!w || w->state() == WIRE_DELETED || !w->shape || !(w->attributes & wire_attr::kFanout)) return false;
  for (int i = 0; i < 2; ++i) {
    term_typ* a = i == 0 ? w->from : w->to;
    term_typ* b = i == 0 ? w->to : w->from;
    if (a && b && a != b && a->isPinOrSmd() && b->isVia() && is_fanout_via(b)) {
      *pad = a, *via = b;
      return true;
    }
  }
  return false;
}

std::vector<uint8_t> shape_check_marks(const shape_typ* first) {
  std::vector<uint8_t> marks;
  for (const shape_typ* s = first; s; s = s->next) marks.push_back(s->check_marks);
  return marks;
}

// The undo makes the shapes anew, one for each it took back.
void give_back_check_marks(shape_typ* first, const std::vector<uint8_t>& marks) {
  size_t n = 0;
  for (const shape_typ* s = first; s; s = s->next) ++n;
  if (n != marks.size()) return;
  n = 0;
  for (shape_typ* s = first; s; s = s->next) s->setCheckMarks(marks[n++]);
}

// Whether every other wire at the via is still open: the escape is then the
// via's only copper, and ripping it up takes nothing of the routing with it.
bool escape_via_carries_only_open_wires(const term_typ* via, const wire_typ* escape) {
  for (link_typ* l = via->plinks; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || w == escape || w->state() == WIRE_DELETED || (w->from != via && w->to != via)) continue;
    if (w->shape || w->fixed()) return false;
  }
  return true;
}

}  // namespace

escape_on_route remake_blocking_escape(wire_typ* connection, wire_typ** restored) {
  if (restored) *restored = nullptr;
  term_typ* pad = nullptr;
  term_typ* via = nullptr;
  if (!routed_escape_ends(connection, &pad, &via)) return escape_on_route::kNotEscape;
  const int32_t via_x = via->x, via_y = via->y;
  // The rip-up history goes with the connection: the router's rip-up
  // passes the escape via only after three troubled rip-ups running.
  const uint8_t history = connection->attempt_history;
  // So do the conflict counts of its shapes and its via's: the router
  // leaves an escape to a via of some layers alone while they are clear.
  const std::vector<uint8_t> wire_marks = shape_check_marks(connection->shape);
  const std::vector<uint8_t> via_marks = shape_check_marks(via->shape);
  if (!owner_has_conflict(connection) && !owner_has_conflict(via)) return escape_on_route::kKept;
  // The via's links must be the net's wires now: the rip-up hands them on
  // and deletes the via.
  if (pad->net()) pad->net()->rebuildTermLinks();
  // Wiring already routed from the via belongs to the via's string: the
  // router rips that up as a whole.
  if (connection->fixed() || via->fixed() || !escape_via_carries_only_open_wires(via, connection))
    return escape_on_route::kNotEscape;
  // The rip-up and the new escape are taken back whole when the pad finds
  // none: the old escape, in conflict as it is, still carries the pad's
  // connections to the other layers, where an open pad may find no way out.
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  if (!rip_pin_escape(pad, 2)) {
    release_checkpoint(checkpoint);
    return escape_on_route::kNotEscape;
  }
  // The pad is escaped again as a later fanout pass would: by the search,
  // round the wiring now in its way.
  const int kept_pass = pass_number;
  pass_number = std::max(pass_number, 3);
  arrays.clear();
  const int made = fanout_pin(pad, 1);
  pass_number = kept_pass;
  if (pad->net()) pad->net()->rebuildTermLinks();
  if (made == 1 && pin_is_fanned(pad)) {
    release_checkpoint(checkpoint);
    return escape_on_route::kRemade;
  }
  restore_checkpoint(checkpoint);
  if (pad->net()) pad->net()->rebuildTermLinks();
  // The undo gives the escape back as a new wire to a new via where the old
  // one stood.
  if (restored)
    for (link_typ* l = pad->plinks; l && !*restored; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      term_typ* end_pad = nullptr;
      term_typ* end_via = nullptr;
      if (routed_escape_ends(w, &end_pad, &end_via) && end_pad == pad && end_via->x == via_x && end_via->y == via_y) {
        w->attempt_history = history;
        give_back_check_marks(w->shape, wire_marks);
        give_back_check_marks(end_via->shape, via_marks);
        *restored = w;
      }
    }
  return escape_on_route::kRestored;
}

// The automatic fanout ahead of routing works on paired connections or
// those inside rule regions only.
bool automatic_fanout() { return (fanout_rule.pin_types & (fanout_pins::kPaired | fanout_pins::kRegion)) != 0; }

namespace {

bool searched_escape(term_typ* pin, wire_typ* connection, int low, int high, int32_t reach,
                     const std::vector<term_typ*>& share_targets, const pair_aim* pair);

// Whether "fanout_bga_mode" names one of the four diagonal quadrants.
bool bga_quadrant_asked() {
  const int mode = get_ctrl_value("fanout_bga_mode");
  return mode >= 1 && mode <= 4;
}

// Whether the pass bends escapes, a signal pad's found by the search
// first: on boards of more than two routing layers (planes do not count),
// where an escape via leaves layers free for the wiring that the bent
// escape crosses.
bool fanout_bends_escapes() {
  // The second try of a pin that found no straight escape bends its escape
  // whatever the board.
  if (route_attempt.maze_retry_mode == 2) return true;
  return routing_signal_layers() > 2;
}

}  // namespace

namespace {

int fanout_pin_once(term_typ* pin, int check_existing);

// Set by a try that failed before any search: its depth asks for layers the
// pin's targets cannot be reached from, which a shallower via does not mend.
bool depth_out_of_reach = false;

// The first pad on the board's outer layer opposite the pin's (the last
// layer for a pin on the first, else the first) under the pin's pads.
term_typ* pad_on_other_side(const term_typ* pin) {
  const int n = design_layer_count;
  if (n < 2 || !pin->shape) return nullptr;
  const int layer = pin->zlo == 1 ? n : 1;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  pin->bbox(&xlo, &ylo, &xhi, &yhi);
  term_typ* found = nullptr;
  ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, layer, 0, OBJ_TERM);
  if (!z) return nullptr;
  for (shape_typ* s = zone_search_next(z); s && !found; s = zone_search_next(z)) {
    term_typ* t = s->objKind() == OBJ_TERM ? s->term() : nullptr;
    if (t && t != pin && t->node() == SMD && t->zlo <= layer && layer <= t->zhi && t->net()) found = t;
  }
  z->release();
  return found;
}

// With microvias a pin whose search found no escape tries a via one layer
// shallower each time, down to one layer; one that fails even so is tried
// once more after the pad on the board's other side, whose stack may hold
// the layers it needs, is escaped anew, each side's depth cut to share
// the layers between them.  The pin is counted by its last try.
int fanout_pin_with_microvias(term_typ* pin, int check_existing) {
  const pass_counts before = counts;
  depth_out_of_reach = false;
  int made = fanout_pin_once(pin, check_existing);
  if (made != 0 || depth_out_of_reach || microvia_nested_retry || !microvia) return made;
  const uint32_t depth = fanout_rule.depth;
  struct depth_scope {
    uint32_t kept;
    ~depth_scope() { fanout_rule.depth = kept; }
  } restore{depth};
  const int n = design_layer_count;
  for (int count = static_cast<int>(depth & fanout_depth::kCountMask); made == 0 && !depth_out_of_reach;) {
    if (count - 1 <= 0 || count > n) {
      term_typ* pad = pad_on_other_side(pin);
      if (!pad) return made;
      // The escapes made since the pad's links were last built are not in
      // them yet.
      pad->net()->rebuildTermLinks();
      rip_pin_escape(pad, 2);
      fanout_rule.depth = depth;
      struct nested_scope {
        nested_scope() { microvia_nested_retry = true; }
        ~nested_scope() { microvia_nested_retry = false; }
      } nested;
      // The pad's try is counted, and the pin's last.
      counts = before;
      fanout_pin_once(pad, 1);
      return fanout_pin_once(pin, check_existing);
    }
    fanout_rule.depth = (depth & ~fanout_depth::kCountMask) | static_cast<uint32_t>(--count);
    counts = before;
    depth_out_of_reach = false;
    made = fanout_pin_once(pin, check_existing);
  }
  return made;
}

// The wiring that crowds an escaped pin's via is pushed clear of it, so
// that the via keeps the room the router needs to use it.
void expel_round_escape_via(term_typ* pin) {
  term_typ* via = find_fanout_via(pin, false);
  if (via && via != pin && via->isVia()) expel_terminal_twice(via, via->zlo, via->zhi);
}

int fanout_pin_with_retry(term_typ* pin, int check_existing) {
  const pass_counts before = counts;
  const int made = fanout_pin_with_microvias(pin, check_existing);
  if (made != 0 || !retry_failed_pins) return made;
  // The pin is counted once, by its last try.
  counts = before;
  struct retry_mode_scope {
    retry_mode_scope() { route_attempt.maze_retry_mode = 2; }
    ~retry_mode_scope() { route_attempt.maze_retry_mode = 0; }
  } retry;
  return fanout_pin_with_microvias(pin, check_existing);
}

}  // namespace

int fanout_pin(term_typ* pin, int check_existing) {
  const int made = fanout_pin_with_retry(pin, check_existing);
  if (made == 1) expel_round_escape_via(pin);
  return made;
}

namespace {

// The trace of a power pin's escape, which the user follows by the log
// level: the pin shown when it succeeds, and when it fails also while
// "inspect_fail" still counts down.
void trace_power_escape(const term_typ* pin, bool escaped) {
  if (escaped) {
    if (log_level > 2) {
      print_term_kind(pin, "powervia success");
      out_printf("\n");
    }
    return;
  }
  const int inspect = get_ctrl_value("inspect_fail");
  if (inspect <= 0 && log_level <= 2) return;
  print_term_kind(pin, "powervia fails");
  out_printf("\n");
  if (inspect > 0) set_ctrl_value("inspect_fail", inspect - 1);
}

int fanout_pin_once(term_typ* pin, int check_existing) {
  if (!pin || !pin->net()) return -1;
  // An automatic fanout leaves the pins that may start a net's chain to the
  // router.
  if (automatic_fanout() && term_order_role(pin) < 2) return -1;
  pin->net()->rebuildTermLinks();
  net_typ* const pin_net = pin->net();
  // A power pad its net's copper already feeds (a pour of its layer under
  // it, or a plane it spans) is a supply of its own: a via beside it would
  // only take room from the router.  It is no attempt either.
  if (pin_net->isPower() && !is_unused_pins_net(pin_net) && !is_single_pin_net(pin_net) && power_term_on_plane(pin))
    return -1;
  // A power pin escapes from its zero-length wire; an escape it has is
  // ripped up (and the wire given back) only when a wire of it is no longer
  // good enough.  That holds for a net with no plane as well (its pours, or
  // nothing, stand for one): an escape read back from a file is judged as
  // the one the fanout made.
  const bool power_pin = pin_net->isPower() && !is_unused_pins_net(pin_net);
  const bool fed_power = power_pin && !power_net_without_plane(pin_net);
  // A power pad wired only to other pads (a device's pad escaped onto its
  // capacitor's) reaches no plane yet: it is escaped as if unwired.  Without
  // a plane there is none to reach.
  bool unsupplied = fed_power && pin_is_fanned(pin) && !copper_attached_to(pin).source;
  if (power_pin && !pin_stub_of(pin) && pin_is_fanned(pin) && !unsupplied) {
    if (!check_existing || !rip_power_escape(pin, true)) return 1;
    // What the rip-up left of the pad's wiring (a wire to another pad) may
    // no longer reach the plane.
    unsupplied = fed_power && pin_is_fanned(pin) && !copper_attached_to(pin).source;
  } else if (needs_new_escape(pin, check_existing != 0, nullptr, fanout_rule.pin_types)) {
    // An escape that is no longer good enough is made again.
    rip_pin_escape(pin, 0);
  }
  // A pin wired already is escaped unless a connection still leaves it
  // open: a pad joined to a neighbour that shares its escape still needs
  // one for its far connections.
  if (pin_is_fanned(pin) && !has_open_connection(pin) && !unsupplied) return 1;  // its links are fresh from here on
  net_typ* net = pin->net();
  wire_typ* connection = pick_fanout_connection(pin, check_existing != 0, nullptr, fanout_rule.pin_types);
  // A pin with no partner (unused, or alone on its net) is held by a
  // zero-length wire that its escape replaces; a single pin's own wire
  // goes again when the escape fails, as the net had none.  A power pin
  // without a connection joins its net through a plane: its escape starts
  // from such a wire too and is worth making only where a via meets the
  // plane.
  wire_typ* made_stub = nullptr;
  const bool lone = is_unused_pins_net(net) || is_single_pin_net(net);
  if (!connection && (lone || net->isPower())) {
    const bool had = pin_stub_of(pin) != nullptr;
    connection = unused_pin_stub(pin);
    if (!had && !is_unused_pins_net(net)) made_stub = connection;
  }
  if (!connection) return -1;
  // A neighbour the rule lets it share with spares the pin a via of its own.
  // On a net with a power order the order's sharing stands in for the
  // rule's while the pin is escaped; a device pad with a capacitor pad in
  // reach escapes onto it or not at all.
  set_rules_for_wire(connection);
  // A pad whose connection runs to the pad right under it takes one via in
  // both, before any search; a ball of an array keeps its array's pattern.
  {
    const auto found = arrays.find(pin->component());
    array_half_distances spacing;
    const bool array_ball =
        found != arrays.end() && is_simple_pad(pin) && array_spacing_ok(found->second, pin, &spacing);
    if (!array_ball && pad_on_pad_via(pin, connection)) {
      ++counts.attempts;
      ++counts.successes;
      if (log_level > 2) out_printf("smd_smd succeeds\n");
      return 1;
    }
  }
  const int order = net->isPower() ? power_order_of(pin) : 0;
  bool pad_only = false;
  const fanout_rule_record saved_rule = fanout_rule;
  if (order) apply_power_order(pin, order);
  const std::vector<term_typ*> targets = share_targets(pin, order, &pad_only);
  fanout_rule = saved_rule;
  // The depth goes no deeper than the terminals it may share lie; when it
  // asks for layers from which they cannot be reached, no escape is made.
  layer_span shared{design_layer_count + 1, 0};
  for (const term_typ* t : targets) shared.lo = std::min<int>(shared.lo, t->zlo), shared.hi = std::max<int>(shared.hi, t->zhi);
  int low = 0, high = 0;
  escape_target_layers(pin, &low, &high, shared);
  // A pin that spans the layers already is its own escape.
  if (low == high || (pin->zlo <= low && high <= pin->zhi)) {
    if (made_stub) irtu_delete_wire(made_stub, nullptr, true, true, 0);
    return -1;
  }
  if (!depth_reachable({pin->zlo, pin->zhi}, escape_target_range(pin, shared), shared)) {
    const place_typ* part = pin->component();
    depth_out_of_reach = true;
    out_printf("# pin %s of %s on net %s cannot reach fanout depth with selected vias.\n", pin->name() ? pin->name() : "",
               part && part->name() ? part->name() : "", net->name ? net->name : "");
    ++counts.attempts;
    ++counts.failures;
    if (made_stub) irtu_delete_wire(made_stub, nullptr, true, true, 0);
    return 0;
  }
  term_typ* via = select_via_for_layers(low, high);
  if (!via || !via->p_pads) {
    if (made_stub) irtu_delete_wire(made_stub, nullptr, true, true, 0);
    return 0;
  }
  int vl = low, vh = high;
  via_size_and_layers(via, nullptr, nullptr, &vl, &vh);
  low = std::min(low, vl);
  high = std::max(high, vh);
  // A via before a finger stands before the finger facing it on the board's
  // other side as well, shutting that one in on its own layer: such a pad is
  // left to the router, which reaches both.  Fanout then route on the boards
  // with edge fingers on both sides, against route alone: interf_u
  // unrouted 0 / conflicts 0 (1 / 5 with the vias), sonde_xilinx the same.
  if (faces_other_pad(pin, low, high)) {
    if (made_stub) irtu_delete_wire(made_stub, nullptr, true, true, 0);
    return -1;
  }
  ++counts.attempts;
  const bool power_escape = net->isPower();
  if (power_escape && log_level > 2) out_printf("powervia attempt (%d %d)\n", pin->x, pin->y);
  const int32_t width = layer_wire_width(pin->zlo);
  const place_typ* component = pin->component();
  {
    const fanout_rule_record saved = fanout_rule;
    if (order) apply_power_order(pin, order);
    bool shared = false;
    for (term_typ* target : targets)
      if (try_share(pin, connection, target, width)) {
        shared = true;
        break;
      }
    // A neighbour that no straight wire reaches is reached by the search,
    // bending round what stands between, before the pin takes a via of its
    // own.
    if (!shared && !net->isPower() && !targets.empty() && fanout_bends_escapes() && !pad_only) {
      int32_t reach = 0;
      for (const term_typ* t : targets)
        reach = std::max<int32_t>(reach, static_cast<int32_t>(std::max(std::llabs(static_cast<int64_t>(t->x) - pin->x),
                                                                     std::llabs(static_cast<int64_t>(t->y) - pin->y))));
      shared = bent_escape_to(pin, connection, low, high, reach + via_size_of(via), targets);
    }
    fanout_rule = saved;
    if (shared) {
      ++counts.successes;
      if (power_escape) trace_power_escape(pin, true);
      return 1;
    }
  }
  if (pad_only) {
    ++counts.failures;
    if (power_escape) trace_power_escape(pin, false);
    if (made_stub && made_stub->state() != WIRE_DELETED && !made_stub->shape)
      irtu_delete_wire(made_stub, nullptr, true, true, 0);
    return 0;
  }
  auto it = arrays.find(component);
  array_half_distances half;
  // A ball whose neighbours do not stand evenly round it takes the
  // escape of an ordinary pad.
  const bool ball = it != arrays.end() && is_simple_pad(pin) && array_spacing_ok(it->second, pin, &half);
  // A pin of a pair heads for its members' vias, or with "fan_pair" before
  // they have any for its pad's edge towards its connection's far end.
  pair_aim pair_plan;
  bool paired = false;
  const pair_aim* pair_search = nullptr;
  if (fan_pair_on() && !pair_members(pin).empty()) {
    pair_plan.target = pair_escape_target(pin, connection);
    const site before = pair_plan.target;
    paired = pair_super_target(pin, &pair_plan);
    if (paired && cost_trace_on)
      out_printf("## moved super target from (%d,%d) to (%d,%d)\n", before.x, before.y, pair_plan.target.x,
                 pair_plan.target.y);
    pair_search = &pair_plan;
  }
  // Straight and array sites go nearest the members' vias first, while
  // those lie near their pins.
  const site pair_target = pair_plan.midpoint;
  const bool pair_sites = paired && pair_plan.together;
  bool escaped = false;
  if (ball && (fanout_rule.direction == 2 || fanout_rule.location == 2)) {
    escaped = array_window_escape(pin, connection, via, low, high, it->second, half);
  } else if (ball) {
    escaped = array_escape(pin, connection, via, low, high, it->second, half, width, pair_sites ? &pair_target : nullptr);
  } else if (bga_quadrant_asked()) {
    // Every escape aims at the quadrant the setting names: a straight
    // escape along the pad's row or column never lies in it, so the search
    // finds the via there.
    escaped = bent_escape(pin, connection, low, high, escape_reach(pin, via_size_of(via)));
  } else {
    // A signal pad's via goes where the search from the pad finds it
    // cheapest, within the window the rule's length gives (half a pseudo
    // inch without one): past a neighbour's escape, round a corner, or
    // between two pads, where no site straight off a side is clear.  A pad
    // the search leaves without one (its way off the pad shut by the walls
    // of its sides) still takes a straight site.
    // Fanout then route on the real boards of more than two routing layers,
    // against straight escapes first and the search only where none fits:
    // unrouted 313 -> 314, conflicts 189 -> 180 (bm04 0 / 1 -> 0 / 0,
    // EUC-VESC 4 / 85 -> 3 / 78, bm11 1 / 15 -> 3 / 14).  Held to the four
    // via sizes the straight sites go out to, the search did worse (every
    // board searched: conflicts 203 -> 222).
    const bool searched = !net->isPower() && !is_unused_pins_net(net) && fanout_bends_escapes();
    if (searched) escaped = searched_escape(pin, connection, low, high, 0, {}, pair_search);
    const term_typ* far = connection->from == pin ? connection->to : connection->from;
    const bool aimed = get_ctrl_value("fanout_force_direction") != 0 && far && far != pin;
    const site aim{aimed ? far->x : pin->x, aimed ? far->y : pin->y};
    std::vector<site> sites =
        pad_sites(pin, component, escape_exit_mask(pin, order), via_size_of(via), width, aimed ? &aim : nullptr);
    if (pair_sites) sort_towards(&sites, pair_target);
    for (const site& s : sites) {
      if (escaped) break;
      if (!site_in_location(component, s)) continue;
      if (try_site(pin, connection, via, low, high, s, width)) {
        escaped = true;
        break;
      }
    }
    // Where no straight escape fits, as along a fine-pitch row where a
    // neighbour's via or escape stands in the way on every side the pad
    // may use, the search finds a bent one to a via site near the pad.
    // Stand-in until the router rips up and remakes bent escapes that
    // stand in its way on boards of two routing layers: there the pass
    // keeps to straight escapes, but for the second try that an early pass
    // gives a pin it failed (the maze retry mode), which bends.  The
    // searched escape first on those boards
    // too: one unrouted fewer but 18 conflicts more (bm01 3 -> 12, eeg
    // 3 / 12 -> 6 / 25, StickHub 8 / 59 -> 4 / 54).  Fanout then route over
    // the real boards, bent escapes on every board against straight ones
    // only (before the search came first where more layers route): unrouted
    // 327 -> 321 but conflicts 204 -> 256 (StickHub 47 -> 86, esp_hat
    // 1 -> 8, E3 1 -> 6, eeg 31 -> 38, all of two routing layers); on
    // boards of more routing layers only: conflicts 204 -> 194 (bm04 3 -> 0,
    // CM5 5 -> 3, EUC-VESC 83 -> 77, bm11 14 -> 15).  Bent escapes made
    // only after every straight one of the pass, only within two via
    // sizes, or only for pads near a neighbour did no better on two layers.
    // Nor did bent escapes there once those too near a turned pad's outline
    // were refused: unrouted 313 -> 310, conflicts 157 -> 214 (StickHub
    // 9 / 37 -> 5 / 70, DAC2020_bm01 0 / 3 -> 0 / 13, E3 0 / 1 -> 0 / 10).
    // The router keeps hardly any escape on those boards whatever its
    // shape (DAC2020_bm01, 182 escape vias: the first pass's end turns 75
    // into junction points, the wiring from them having stayed on the
    // escape's layer, and remakes 50 in conflict; the second pass's rip-up
    // passes 67 through vias; after five passes one is left), so a bent
    // escape changes where the routing starts rather than what stands round
    // it at the end.  Bent escapes again, the router's remakes kept
    // straight: 313 -> 311 unrouted, conflicts 157 -> 174 (bm01 3 -> 13,
    // worse on seeds 1-3 too); with bent remakes 309 / 183 (E3 1 -> 10);
    // with no remake on two layers 312 / 200 (StickHub 37 -> 71).
    const bool bends = !escaped && !searched && fanout_bends_escapes();
    if (bends) escaped = bent_escape(pin, connection, low, high, escape_reach(pin, via_size_of(via)));
    // A power pad that tried its straight sites only grew no probe; its failure
    // is told as a search's is, so a log of failed pads lists it too.
    if (!escaped && !searched && !bends && (power_escape || is_unused_pins_net(net)) && log_level > 1)
      out_printf("breakout fails probes=0 (%d %d)\n", pin->x, pin->y);
  }
  if (escaped) {
    ++counts.successes;
    if (power_escape) trace_power_escape(pin, true);
    return 1;
  }
  ++counts.failures;
  if (power_escape) trace_power_escape(pin, false);
  if (made_stub && made_stub->state() != WIRE_DELETED && !made_stub->shape)
    irtu_delete_wire(made_stub, nullptr, true, true, 0);
  return 0;
}

}  // namespace

bool bent_escape(term_typ* pin, wire_typ* connection, int low, int high, int32_t reach) {
  return bent_escape_to(pin, connection, low, high, reach, {});
}

bool bent_escape_to(term_typ* pin, wire_typ* connection, int low, int high, int32_t reach,
                    const std::vector<term_typ*>& share_targets) {
  return searched_escape(pin, connection, low, high, reach, share_targets, nullptr);
}

bool fanout_wire_layers(term_typ* pin, wire_typ* connection, const std::vector<int>& layers) {
  if (!pin || !connection || pin->zlo != pin->zhi) return false;
  for (int layer : layers) {
    if (layer == pin->zlo) continue;
    const int low = std::min<int>(layer, pin->zlo), high = std::max<int>(layer, pin->zhi);
    if (bent_escape(pin, connection, low, high, 0)) return true;
  }
  return false;
}

namespace {

// The search of a pin's escape: leaving by the sides its pad may use and
// ending where the rule's location lets it, heading for the point aimed at
// (none: the pin's own, or the far end the rule's forced direction names).
bool searched_escape(term_typ* pin, wire_typ* connection, int low, int high, int32_t reach,
                     const std::vector<term_typ*>& share_targets, const pair_aim* pair) {
  const place_typ* component = pin->component();
  if (!component) return false;
  // The escape must leave by a side the pad may use and end where the
  // rule's location lets it.
  const std::vector<pad_side> sides = pad_sides(pin, component, escape_exit_mask(pin, power_order_of(pin)));
  if (sides.empty()) return false;
  escape_shaping shaping;
  shaping.exit_mask = side_exit::kUp | side_exit::kDown;
  for (const pad_side& p : sides) shaping.exit_mask |= p.bit;
  shaping.rule_keep_outs = true;
  shaping.reach = reach;
  aim_escape(pin, connection, &shaping);
  if (pair) {
    shaping.target_x = pair->target.x, shaping.target_y = pair->target.y;
    shaping.window = pair->window;
    // Headed for the members' vias, the via is drawn to them by the target
    // alone; on a chip the box round them pulls it too.
    shaping.free_move_away = pair->moved;
    if (pair->moved && pair->box_set && is_ic_mode()) {
      shaping.via_box = true;
      shaping.box = pair->box;
      shaping.box_fixed_cost = 10;
    }
  }
  shaping.pass_costs = true;
  shaping.share_targets = share_targets;
  shaping.no_new_via = !share_targets.empty();
  // The search keeps to these itself; the check stays for what it cannot
  // hold: a via beyond the location the rule allows, and a pad side too
  // short to be walled off whole.
  auto keeps_rule = [&](const term_typ* v, const wire_typ* w) {
    if (!v || !site_in_location(component, site{v->x, v->y})) return false;
    // The search may take any via that reaches the far layer; one that
    // goes past the layers the escape's own via spans is deeper than the
    // rule's depth asks.
    if (share_targets.empty() && v->isVia() && (v->zlo < low || v->zhi > high)) return false;
    const int side = exit_side(pin, w);
    // With microvias the search keeps to the pad: its via stands in the
    // pad and leaves by no side at all.
    if (side == 0 && microvia && !pin->net()->isPower()) return true;
    return std::any_of(sides.begin(), sides.end(), [&](const pad_side& p) { return p.bit == side; });
  };
  return maze_escape_pin(pin, connection, low, high, keeps_rule, shaping);
}

}  // namespace

// A pair leaves its component together or not at all: when some of a
// pair's pins have no escape via, the escapes of the others are ripped up
// and counted as failures.
void repair_pair_fanouts(const std::vector<std::pair<double, term_typ*>>& order) {
  std::set<const term_typ*> seen;
  for (const auto& o : order) {
    term_typ* pin = o.second;
    if (seen.count(pin)) continue;
    std::vector<term_typ*> ring = pair_members(pin);
    if (ring.empty()) continue;
    ring.push_back(pin);
    std::vector<term_typ*> with_via;
    for (term_typ* m : ring) {
      seen.insert(m);
      // The escapes made since the net's links were last built are not in
      // them yet.
      if (m->net()) m->net()->rebuildTermLinks();
      const term_typ* v = find_fanout_via(m, false);
      if (v && v != m) with_via.push_back(m);
    }
    if (with_via.empty() || with_via.size() == ring.size()) continue;
    for (term_typ* m : with_via) {
      if (!rip_pin_escape(m, 2)) continue;
      if (counts.successes > 0) --counts.successes;
      ++counts.failures;
    }
  }
}

namespace {

// One segment of an escape wire, its ends taken outward from the pin.
struct outward_segment {
  shape_typ* shape;
  bool reversed;  // the shape runs towards the pin
  int64_t x1, y1, x2, y2;
};

std::vector<outward_segment> segments_outward(const term_typ* pin, const wire_typ* w) {
  std::vector<outward_segment> out;
  const bool from_pin = w->from == pin;
  for (shape_typ* s = w->shape; s; s = s->next) {
    if (from_pin) out.push_back({s, false, s->xpt, s->ypt, s->xsize, s->ysize});
    else out.push_back({s, true, s->xsize, s->ysize, s->xpt, s->ypt});
  }
  if (!from_pin) std::reverse(out.begin(), out.end());
  return out;
}

int sign64(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Pulls the dog-leg of one escape wire back to the pad: a straight piece
// that leaves the pad, a 45-degree piece and a straight piece across the
// first become a diagonal that starts where the wire's copper leaves the
// pad's edge, ending further along the same third line.  The escape gets
// shorter and leaves the channel beside the pad free.  Kept only when the
// moved pieces meet nothing; otherwise the wire is given back as it was.
bool tighten_escape_corner(term_typ* pin, wire_typ* w) {
  std::vector<outward_segment> segs = segments_outward(pin, w);
  int32_t pxlo = 0, pylo = 0, pxhi = 0, pyhi = 0;
  pin->bbox(&pxlo, &pylo, &pxhi, &pyhi);
  size_t i = 0;
  while (i < segs.size() && segs[i].x2 >= pxlo && segs[i].x2 <= pxhi && segs[i].y2 >= pylo && segs[i].y2 <= pyhi) ++i;
  if (i + 2 >= segs.size()) return false;
  outward_segment& a = segs[i];
  outward_segment& b = segs[i + 1];
  outward_segment& c = segs[i + 2];
  for (const outward_segment* g : {&a, &b, &c})
    if (!g->shape->isPath() || g->shape->zlo != a.shape->zlo || g->shape->zhi != a.shape->zhi) return false;
  // Along u the first piece runs, across it (v) the third.
  const bool along_x = a.y1 == a.y2 && a.x1 != a.x2;
  if (!along_x && !(a.x1 == a.x2 && a.y1 != a.y2)) return false;
  auto u = [&](int64_t x, int64_t y) { return along_x ? x : y; };
  auto v = [&](int64_t x, int64_t y) { return along_x ? y : x; };
  const int64_t au1 = u(a.x1, a.y1), au2 = u(a.x2, a.y2), av = v(a.x1, a.y1);
  const int64_t bdu = u(b.x2, b.y2) - u(b.x1, b.y1), bdv = v(b.x2, b.y2) - v(b.x1, b.y1);
  const int64_t cdu = u(c.x2, c.y2) - u(c.x1, c.y1), cdv = v(c.x2, c.y2) - v(c.x1, c.y1);
  const int su = sign64(au2 - au1);
  if (bdu == 0 || std::llabs(bdu) != std::llabs(bdv) || sign64(bdu) != su) return false;
  const int sv = sign64(bdv);
  if (cdu != 0 || sign64(cdv) != sv) return false;
  // The corner stands where the diagonal's copper, half a width to each
  // side of its centre line, leaves the pad's edge on that side.
  const int32_t width = a.shape->diameter;
  const int64_t edge = along_x ? (su > 0 ? pxhi : pxlo) : (su > 0 ? pyhi : pylo);
  const int64_t corner_u = edge + su * std::llround(0.7071 * width / 2.0);
  if (su * (au2 - corner_u) <= 0 || su * (corner_u - au1) < 0) return false;
  const int64_t line_u = u(c.x1, c.y1);
  const int64_t reach_v = av + sv * std::llabs(line_u - corner_u);
  if (sv * (v(c.x2, c.y2) - reach_v) <= 0) return false;
  auto point = [&](int64_t pu, int64_t pv, int64_t* x, int64_t* y) {
    *x = along_x ? pu : pv;
    *y = along_x ? pv : pu;
  };
  int64_t cx = 0, cy = 0, dx = 0, dy = 0;
  point(corner_u, av, &cx, &cy);
  point(line_u, reach_v, &dx, &dy);
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  auto reshape = [](outward_segment& g, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    irtu_UnzoneShape(g.shape);
    if (g.reversed) irtu_ModifyWireShape(g.shape, static_cast<int32_t>(x2), static_cast<int32_t>(y2),
                                         static_cast<int32_t>(x1), static_cast<int32_t>(y1), 0);
    else irtu_ModifyWireShape(g.shape, static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
                              static_cast<int32_t>(y2), 0);
    irtu_ZoneAddShape(g.shape);
  };
  reshape(a, a.x1, a.y1, cx, cy);
  reshape(b, cx, cy, dx, dy);
  reshape(c, dx, dy, c.x2, c.y2);
  if (list_has_conflict(w->shape, 0, 0) || wire_too_near_pad_outline(w)) {
    restore_checkpoint(checkpoint);
    return false;
  }
  release_checkpoint(checkpoint);
  return true;
}

}  // namespace

int tighten_escape_corners(term_typ* pin) {
  if (!pin || is_ic_mode()) return 0;
  std::vector<wire_typ*> escapes;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && w->shape && !w->fixed() && w->from != w->to &&
        (w->from == pin || w->to == pin) && (w->attributes & wire_attr::kFanout))
      escapes.push_back(w);
  }
  int n = 0;
  for (wire_typ* w : escapes) n += tighten_escape_corner(pin, w) ? 1 : 0;
  return n;
}

// Shows the pads whose escape leaves them by a side their exit mask
// forbids: those are highlighted, every other component pin is not; the
// count goes to the trace.
int count_side_exit_pads() {
  int n = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* p = c->pins; p; p = p->next_in_list) {
      const bool wrong = side_exit_error(p);
      highlight_shape_chain(p->shape, wrong);
      n += wrong ? 1 : 0;
    }
  if (trace_output_on) out_printf("## %d SMD pads with side_exits in the design\n", n);
  return n;
}

namespace {

// What a pass changes of the costs for its escapes, given back when it ends.
struct pass_cost_scope {
  route_cost_table costs = route_costs;
  bool reads = escape_reads_pass_costs;
  ~pass_cost_scope() {
    route_costs = costs;
    escape_reads_pass_costs = reads;
  }
};

int capped_cost(int cost) { return cost > kForbidCost - 2 ? kForbidCost : cost; }

// The pass driver's costs, steered for escaping: the far end alone pulls
// an escape.  An early pass of several (one before the last half) pays
// twice for bends and ten times for length, so that its escapes stay short
// and straight and leave room to the later passes; with "fanout_slew_costs"
// 1 it also pays more for pad sides and exits and less for conflicts.
// Sharing a via makes one dearer, so that a pin takes its neighbour's
// where it may.
void steer_escape_costs(int pass, int count) {
  route_cost_table& c = route_costs;
  c.move_away = 0;
  const bool early = pass >= 1 && count / pass > 1;
  if (early) {
    c.bend *= 2;
    c.long_side = std::min(c.long_side, 100);
    c.pin_exit = std::min(c.pin_exit, 100);
    c.per_unit_length *= 10.0;
  }
  c.penalty_box = 100;
  if (early && get_ctrl_value("fanout_slew_costs") == 1) {
    c.long_side = capped_cost(2 * std::max(2 * c.bend + 1, c.long_side));
    c.pin_exit = capped_cost(2 * c.pin_exit);
    c.crossing = std::max(3, c.crossing / 2);
    c.via_to_wire_clearance = std::max(2, c.via_to_wire_clearance / 2);
    if (trace_output_on)
      out_printf("## sideways = %d\n## bend     = %d\n## pin_exit = %d\n## crossing = %d\n## contact  = %d\n", c.long_side,
                 c.bend, c.pin_exit, c.crossing, c.via_to_wire_clearance);
  }
  if (fanout_rule.any_share) {
    c.via = static_cast<int32_t>(c.via * 1.8);
    c.first_smd_via = c.via;
    c.long_side = std::max(c.long_side, c.via + 2 * c.bend + 1);
  }
}

// The part of the window beside the shape on one side (1 above, 2 below,
// 3 right, 4 left): the shape's extent across, from its edge to the
// window's.
box_typ side_region_box(const box_typ& window, const shape_typ* s, int side) {
  switch (side) {
    case 1: return box_typ(s->xlo, s->yhi, s->xhi, window.yhi);
    case 2: return box_typ(s->xlo, window.ylo, s->xhi, s->ylo);
    case 3: return box_typ(s->xhi, s->ylo, window.xhi, s->yhi);
    default: return box_typ(window.xlo, s->ylo, s->xlo, s->yhi);
  }
}

struct plane_lease {
  SpaceTilePlane* plane = take_tile_plane();
  ~plane_lease() { give_tile_plane(plane); }
};

// Whether a wire leaving the shape on the side would run the way the
// layer's local direction asks there, with free space to the window's edge.
bool side_region_has_local_dir_object(const box_typ& window, term_typ* pin, const shape_typ* s, int layer, int side) {
  const box_typ region = side_region_box(window, s, side);
  if (region.xlo > region.xhi || region.ylo > region.yhi) return false;
  const int wanted = side <= 2 ? 1 : 2;
  if (local_layer_direction(region.xlo, region.ylo, region.xhi, region.yhi, layer) != wanted) return false;
  plane_lease lease;
  if (!lease.plane) return false;
  pin_access_fill_plane(lease.plane, pin, window, layer);
  return region_free_tile_on_side(lease.plane, region, layer, window, side);
}

bool layer_has_local_dir_object(const box_typ& window, term_typ* pin, const shape_typ* s, int layer) {
  for (int side = 1; side <= 4; ++side)
    if (side_region_has_local_dir_object(window, pin, s, layer, side)) return true;
  return false;
}

// With "fanout (follow_local_layer_dir)": true when the pin's fanout is to
// be skipped: it has no net, or on a layer of its own the free space in the
// strip beside one of its shapes reaches the edge of the shape's search
// window, in a strip above or below it where the layer's local direction
// there is vertical, right or left where it is horizontal.
// Otherwise the nearest layer below and the nearest above the pin where
// that holds for its first shape become the fanout rule's to-layers (the
// rule is left as it was when there is neither), and the answer is false.
bool local_dir_fanout_check(term_typ* pin) {
  if (!pin) return false;
  if (!pin->net()) return true;
  const int n = design_layer_count;
  for (shape_typ* s = pin->shape; s; s = s->next) {
    box_typ window;
    if (!pin_access_window(&window, s)) continue;
    for (int z = std::max<int>(s->zlo, 1); z <= std::min<int>(s->zhi, n); ++z)
      if (layer_has_local_dir_object(window, pin, s, z)) return true;
  }
  shape_typ* first = pin->shape;
  box_typ window;
  if (!first || !pin_access_window(&window, first)) return false;
  // The escape's via goes to the nearest layers on either side where the
  // way off the pad runs with the local direction.
  std::vector<int> found;
  for (int z = std::min<int>(first->zlo - 1, n); z >= 1; --z)
    if (layer_has_local_dir_object(window, pin, first, z)) {
      found.push_back(z);
      break;
    }
  for (int z = std::max<int>(first->zhi + 1, 1); z <= n; ++z)
    if (layer_has_local_dir_object(window, pin, first, z)) {
      found.push_back(z);
      break;
    }
  if (!found.empty()) restrict_fanout_target_layers(found);
  return false;
}

}  // namespace

fanout_pass_result fanout_pass(int check_existing, bool last_pass, int pass) {
  const bool first_pass = pass <= 1;
  pass_cost_scope pass_costs;
  // Only the pass driver sets a pass's costs: run alone, the escapes keep
  // their own profile.
  if (route_params.fanout_passes >= 1) {
    steer_escape_costs(pass, route_params.fanout_passes);
    escape_reads_pass_costs = true;
  }
  pass_number = std::max(pass, 1);
  counts = pass_counts{};
  arrays.clear();
  zone_whole_design(false);
  make_radial_stubs();
  // Escapes that earlier passes set aside may be ripped up again.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED) w->setType(WIRE_FRESH);
  set_via_usage(via_usage_kind::kRouting, nullptr);
  bool selected = false;
  for (place_typ* c = place_typ::firstPlace(); c && !selected; c = c->next)
    for (term_typ* p = c->pins; p && !selected; p = p->next_in_list) selected = p->isSelected();
  std::vector<std::pair<double, term_typ*>> order;
  if (first_pass) failed_pins.clear();
  pin_order_context keys;
  keys.unit = std::max<int32_t>(1, pin_order_unit());
  const design_box area = signal_boundary_box();
  keys.area_height = std::max<double>(1, static_cast<double>(area.yhi) - area.ylo);
  get_via_grid(nullptr, &keys.via_x, &keys.via_y, &keys.via_x_offset, &keys.via_y_offset);
  // Passes after the second escape balls as ordinary pads: what the fixed
  // dog-bone could not escape twice needs the search.
  for (place_typ* c = place_typ::firstPlace(); c && pass_number <= 2 && get_ctrl_value("fan_bga_new") != 0; c = c->next) {
    pin_array a;
    if (detect_pin_array(c, &a)) arrays.emplace(c, a);
  }
  struct penalty_scope {
    ~penalty_scope() {
      clear_penalty_boxes();
      escape_penalty_box_cost = 0;
    }
  } penalties;
  clear_penalty_boxes();
  const bool with_penalties = fanout_penalties_on();
  int penalized = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* p = c->pins; p; p = p->next_in_list) {
      if (!is_fanout_candidate(p, selected)) continue;
      // A ball keeps its ring's place: the array's order is what lets its
      // dog-bones out.
      if (with_penalties && !arrays.count(c) && !pin_is_fanned(p)) {
        add_penalty_boxes(p, keys.unit);
        ++penalized;
        order.emplace_back(2147483647.0, p);
        continue;
      }
      order.emplace_back(pin_key(p, keys), p);
    }
  if (with_penalties) {
    if (log_level > 2) out_printf("## %d penalties added\n", penalized);
    if (penalized > 0) {
      route_costs.penalty_box = 10;
      escape_penalty_box_cost = 10;
      repaint_view(1);
    }
  }
  // The pins the power order starts from, the pins with a connection under
  // a length rule and with "fan_pair" the pins of pairs go before all
  // others, keeping their own order.  With microvias the pins on the side
  // the depth starts from go first instead: their microvias open the way
  // for the pins of the other side.
  const bool fan_pair = fan_pair_on();
  const bool microvias = microvia;
  const int start_side = (fanout_rule.depth & fanout_depth::kUp) ? design_layer_count : 1;
  auto priority = [&](const term_typ* pin) {
    if (microvias) return pin->zlo == start_side;
    return power_order_priority(pin) || (fan_pair && !pair_members(pin).empty()) || length_ruled_pin(pin);
  };
  if (!order.empty()) {
    const auto [lo, hi] = std::minmax_element(order.begin(), order.end(),
                                              [](const auto& a, const auto& b) { return a.first < b.first; });
    const double span = hi->first - lo->first + 1;
    for (auto& [key, pin] : order)
      if (priority(pin)) key -= span;
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // A power pin whose copper gathers more pads at one supply than the
  // sharing rule allows has its escape judged again, and ripped up when a
  // wire of it is bad ("fanout_super_rip" 1 skips this).
  if (first_pass && get_ctrl_value("fanout_super_rip") != 1)
    for (const auto& [key, pin] : order) {
      (void)key;
      net_typ* net = pin->net();
      if (!net || !net->isPower() || is_unused_pins_net(net)) continue;
      net->rebuildTermLinks();
      const attached_copper a = copper_attached_to(pin);
      if (!share_count_allowed(a.source, a.pads)) rip_power_escape(pin, true);
    }
  failed_pins.clear();
  if (order.empty() && !automatic_fanout()) emit_message(is_ic_mode() ? "noPinsOnFrom" : "noSmountBreak");
  // With "fan_pair" a pin's pair members are escaped right after it, so
  // that their vias are placed beside its via.
  std::set<const term_typ*> candidates, done;
  if (fan_pair)
    for (const auto& o : order) candidates.insert(o.second);
  // An early pass gives a pin that fails a second try; the last pass, and
  // the passes of its later half, leave it failed for the router.
  struct retry_scope {
    explicit retry_scope(bool on) { retry_failed_pins = on; }
    ~retry_scope() { retry_failed_pins = false; }
  } retry(!last_pass && route_params.fanout_passes >= 1 && pass >= 1 && route_params.fanout_passes / pass > 1 &&
          get_ctrl_value("fanout_retry") != 0);
  // With "fanout (follow_local_layer_dir)" a pin whose way off its pad runs
  // with its layer's local direction is left to the router, and one that
  // finds such a way only on other layers escapes to them: that pin's
  // to-layers hold for its own escape only, so that the pins after it (and
  // the later passes, whose candidates a to-layer list would shut out) keep
  // the rule the word gave.
  const bool local_directions = follow_local_layer_dir_on();
  auto fan = [&](term_typ* pin) {
    if (!local_directions) return fanout_pin(pin, check_existing);
    const std::vector<int> kept = fanout_rule.to_layers;
    int made = -1;
    if (!local_dir_fanout_check(pin)) made = fanout_pin(pin, check_existing);
    if (fanout_rule.to_layers != kept) restrict_fanout_target_layers(kept);
    return made;
  };
  for (const auto& [key, pin] : order) {
    (void)key;
    if (done.count(pin)) continue;
    process_pending_events();
    if (fan(pin) == 0) failed_pins.push_back(pin);
    done.insert(pin);
    if (!fan_pair) continue;
    for (term_typ* m : pair_members(pin))
      if (candidates.count(m) && done.insert(m).second && fan(m) == 0) failed_pins.push_back(m);
  }
  if (fan_pair) repair_pair_fanouts(order);
  int tightened = 0;
  for (const auto& o : order) {
    if (o.second->net()) o.second->net()->rebuildTermLinks();
    tightened += tighten_escape_corners(o.second);
  }
  if (trace_output_on && tightened) out_printf("## %d escape corners tightened\n", tightened);
  if (!order.empty()) count_side_exit_pads();
  fanout_pass_result r;
  r.attempts = counts.attempts;
  r.successes = counts.successes;
  r.failures = counts.failures;
  r.vias = count_vias();
  if (!order.empty() && !automatic_fanout()) {
    const std::string a = std::to_string(r.attempts), s = std::to_string(r.successes),
                      f = std::to_string(r.failures), v = std::to_string(r.vias);
    emit_message("infoSuccFail", a.c_str(), s.c_str(), f.c_str(), v.c_str());
  }
  report_unfanned_pins(nullptr, &r.unfanned, true);
  arrays.clear();
  return r;
}

fanout_pass_result fanout_pass(const fanout_options& options) {
  pin_escape_direction_rule(options, true);
  fanout_pass_result r;
  const int passes = std::max(options.passes, 1);
  for (int i = 1; i <= passes; ++i) r = fanout_pass(1, i == passes, i);
  return r;
}

namespace {

// A pin's reference as the reports print it ("component-pin").
std::string pin_reference(const term_typ* p) {
  std::unique_ptr<char[]> reference(describe_object(const_cast<term_typ*>(p), nullptr));
  return reference ? reference.get() : "";
}

// One row of the fanout's pin reports: reference, net, place, padstack.
void print_pin_row(FILE* file, const term_typ* p) {
  const net_typ* net = p->net();
  out_fprintf(file, "%-20s %-15s %10.4f %10.4f  %-15s\n", pin_reference(p).c_str(),
              net && net->name ? net->name : "", report_length(p->x), report_length(p->y),
              p->p_pads && p->p_pads->name ? p->p_pads->name : "");
}

// The routed wires at a terminal: live, with copper, not a pad's stub.
template <typename F>
void for_each_routed_wire(const term_typ* t, F&& visit) {
  for (link_typ* l = t->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED || !w->shape || w->from == w->to) continue;
    const term_typ* other = w->from == t ? w->to : w->to == t ? w->from : nullptr;
    if (other) visit(w, other);
  }
}

int routed_wire_count(const term_typ* t) {
  int n = 0;
  for_each_routed_wire(t, [&](wire_typ*, const term_typ*) { ++n; });
  return n;
}

// A via the order lets a pin end on: one no other escape shares, or one
// shared with a pin of the kind the order pairs it with.
bool order_via(const term_typ* t, bool (*partner)(const term_typ*)) {
  return t->isVia() && (routed_wire_count(t) < 2 || (partner && wired_to_pin(t, partner)));
}

// Whether the wires at a device or capacitor pin keep its net's order;
// bad collects the wires that break it.
bool pin_keeps_power_order(const term_typ* pin, int order, std::vector<wire_typ*>* bad) {
  const bool device = device_pin(pin);
  bool to_capacitor = false, to_lone_via = false;
  for_each_routed_wire(pin, [&](wire_typ* w, const term_typ* other) {
    bool good;
    if (order == 1 && device) {
      const bool capacitor = other->isPinOrSmd() && capacitor_pin(other);
      const bool lone_via = order_via(other, nullptr);
      to_capacitor |= capacitor;
      to_lone_via |= lone_via;
      good = capacitor || lone_via;
    } else if (order == 1) {
      good = (other->isPinOrSmd() && device_pin(other)) || other->isVia();
    } else {
      good = order_via(other, device ? capacitor_pin : device_pin);
    }
    if (!good) bad->push_back(w);
  });
  // A device pad fed both through its capacitor and from a via of its own
  // bypasses the capacitor.
  return bad->empty() && !(to_capacitor && to_lone_via);
}

}  // namespace

int report_power_order_violations(FILE* file, int* count, bool count_only) {
  int n = 0;
  const bool highlight = !file && !count_only;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    const int order = net_power_order(net);
    if (!order) continue;
    net->rebuildTermLinks();
    for (term_typ* p = net->first_term; p; p = p->pterm) {
      if (!p->isPinOrSmd() || !(device_pin(p) || capacitor_pin(p))) continue;
      if (highlight) for_each_routed_wire(p, [](wire_typ* w, const term_typ*) { highlight_shape_chain(w->shape, false); });
      std::vector<wire_typ*> bad;
      if (pin_keeps_power_order(p, order, &bad)) continue;
      ++n;
      if (highlight) {
        // A pin out of order by its wires together shows them all.
        if (bad.empty()) for_each_routed_wire(p, [&](wire_typ* w, const term_typ*) { bad.push_back(w); });
        for (wire_typ* w : bad) highlight_shape_chain(w->shape, true);
      } else if (file && !count_only) {
        print_pin_row(file, p);
      }
    }
  }
  if (count) *count = n;
  return n;
}

void install_power_order_hook() {
  set_power_order_highlighter([] { return report_power_order_violations(nullptr, nullptr, false); });
  set_unfanned_pin_highlighter([] { return report_unfanned_pins(nullptr, nullptr, false); });
}

int report_unfanned_pins(FILE* file, int* count, bool count_only) {
  // Pin kinds that name none of the pins count as signal and power pins.
  if (!(fanout_rule.pin_types & fanout_pins::kAll)) fanout_rule.pin_types |= fanout_pins::kActive;
  const uint8_t types = fanout_rule.pin_types;
  // Without a file or a count the report highlights: the unfanned pins
  // of the kinds asked for, and no other pin of those kinds.
  const bool highlight = !file && !count_only;
  int n = 0;
  // Only pins on a net are looked at: a report leaves an unconnected pin as
  // it is, and a fanout of unused pins has put those it escaped on their net.
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    net->rebuildTermLinks();
    const bool unused = is_unused_pins_net(net);
    for (term_typ* p = net->first_term; p; p = p->pterm) {
      if (!p->isPinOrSmd() || !p->component()) continue;
      const bool smd = p->node() == SMD;
      uint8_t wanted = 0;
      if (unused) wanted = smd ? fanout_pins::kUnusedSmd : fanout_pins::kUnusedThrough;
      else if (!smd) continue;  // a used through pin reaches every layer already
      else if (is_single_pin_net(net)) wanted = fanout_pins::kSinglePin;
      else wanted = net->isPower() ? fanout_pins::kPower : fanout_pins::kSignal;
      if (!(types & wanted)) continue;
      const bool fanned = pin_is_fanned(p);
      if (highlight) {
        // The host hears the clearing of every pin looked at, then the
        // highlight of those still without an escape.
        const std::string reference = pin_reference(p);
        highlight_reported_pin(p, reference.c_str(), false);
        if (!fanned) highlight_reported_pin(p, reference.c_str(), true);
      }
      if (fanned) continue;
      ++n;
      if (file && !count_only) print_pin_row(file, p);
    }
  }
  if (count) *count = n;
  nofanout_pin_count = n;
  gui_set_variable_int("nofanout_pins", n);
  return n;
}
