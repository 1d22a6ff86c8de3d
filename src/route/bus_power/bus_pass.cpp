#include "route/bus_power/bus_pass.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/figures/fences.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/rebuild.h"
#include "database/routing/guides.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/net_continuity.h"
#include "route/cleanup/refresh.h"
#include "route/control/route_costs.h"
#include "route/control/route_words.h"
#include "route/control/routing_params.h"
#include "route/control/wire_attempt.h"
#include "route/maze/maze_window.h"
#include "route/maze/path_drawing.h"
#include "route/optimize/corners.h"
#include "route/pairs/wire_bundle.h"
#include "route/push/pin_exits.h"
#include "rules/program_settings.h"
#include "runtime/event_hooks.h"
#include "runtime/messages.h"
#include "runtime/number_texts.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"

bus_counter_set bus_counters;

namespace {

// A group shorter than this is left to the ordinary passes.
constexpr size_t kMinGroup = 4;

bool stopped() { return route_attempt.stop_request != kStopNone; }

int sign(int64_t v) { return (v > 0) - (v < 0); }

// The cross-axis coordinate of an end: x for vertical runs, y for horizontal.
int32_t cross(const term_typ* t, int axis) { return axis == 1 ? t->x : t->y; }
int32_t along(const term_typ* t, int axis) { return axis == 1 ? t->y : t->x; }

bool takes_part(const wire_typ* w) {
  if (w->state() == WIRE_DELETED || w->shape || w->fixed()) return false;
  if (!w->from || !w->to || wire_is_degenerate(w)) return false;
  const net_typ* n = w->net();
  if (!n || n->isPower() || (n->flags & net_flags::kSkip)) return false;
  return wire_in_one_fence_area(w);
}

// 1 vertical (same x), 2 horizontal (same y), 0 neither.
int straight_axis(const wire_typ* w) {
  if (w->from->x == w->to->x) return 1;
  if (w->from->y == w->to->y) return 2;
  return 0;
}

// Whether the point lies on one of the terminal's shapes on the layer.
bool end_meets(const term_typ* t, int32_t x, int32_t y, int layer) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi && s->xlo <= x && x <= s->xhi && s->ylo <= y && y <= s->yhi) return true;
  return false;
}

// Whether a layer both ends share runs in the direction.  Ends on one
// layer of the other direction (surface pads on the outer layer) have none:
// their bus is searched on that layer, or it could never be searched.
bool ends_have_direction(const wire_typ* w, int direction) {
  const int low = std::max(w->from->zlo, w->to->zlo), high = std::min(w->from->zhi, w->to->zhi);
  for (int l = low; l <= high; ++l) {
    const layer_typ* rec = layer_record(l);
    if (rec && rec->direction == direction && layer_route(l).routing) return true;
  }
  return false;
}

bool has_shape_on_layer(const term_typ* t, int layer) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi) return true;
  return false;
}

// Holds the search's seeds to the layers a bus runs on: the routing layers
// of the wanted direction (any direction for 0), and the orthogonal ones
// when they are allowed.  A layer of another direction would start the
// wire across the bus.
class bus_seed_layers {
 public:
  bus_seed_layers(int direction, bool orthogonal, int only_layer) {
    for (int i = 1; i <= design_layer_count; ++i) {
      layer_route_fields& r = layer_route(i);
      saved_.push_back(r.unusable);
      const layer_typ* l = layer_record(i);
      const int d = l ? l->direction : 0;
      if (direction != 0 && d != direction && !(orthogonal && d == LAYER_ORTHOGONAL)) r.unusable = true;
      if (only_layer != 0 && i != only_layer) r.unusable = true;
    }
  }
  ~bus_seed_layers() {
    for (size_t i = 0; i < saved_.size(); ++i) layer_route(static_cast<int>(i) + 1).unusable = saved_[i];
  }
  bus_seed_layers(const bus_seed_layers&) = delete;
  bus_seed_layers& operator=(const bus_seed_layers&) = delete;

 private:
  std::vector<bool> saved_;
};

// Whether the search could start from the terminal at all: one of its
// shapes lies on a routing layer the seeds are held to.  Surface pads on an
// outer layer of the other direction have none; their pairs are the swapped
// phase's to take, and a search begun with nothing to grow from is no
// attempt (it counted as a failed one, so that every board with a row of
// parallel surface parts on two layers read "100.00 percent of the bus
// connections failed" before smart route had routed anything).
bool has_seed_layer(const term_typ* t) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    for (int l = std::max<int>(s->zlo, 1); l <= std::min<int>(s->zhi, design_layer_count); ++l)
      if (!layer_route(l).unusable && layer_route(l).routing) return true;
  return false;
}

// A searched bus wire takes the corners of the mode in force (none without
// one) before it serves as the pattern of the copies.
void treat_corners(wire_typ* w) {
  set_rules_for_wire(w);
  corner_wire(w, true, false, corner_state().current_size);
}

// The searched wire of one connection; nullptr when none was kept.  The
// seeds keep to the layers of the direction (and the orthogonal layers
// when allowed), or to the one layer given.
wire_typ* search_connection(wire_typ* connection, term_typ* source, term_typ* target, int limit, int direction,
                            bool orthogonal, int only_layer = 0) {
  const bus_seed_layers layers(direction, orthogonal, only_layer);
  if (!has_seed_layer(source)) return nullptr;
  set_rules_for_wire(connection);
  const route_cost_table costs = route_costs;
  const int32_t margin = route_attempt.default_margin;
  connection->setTerms(source, target, true);
  set_maze_window_from_run_wire(connection, nullptr);
  route_attempt.attempt_mode = 1;
  ++bus_counters.attempts;
  if (log_level >= 2)
    out_printf("## bus attempt #%d: %s to %s\n", bus_counters.attempts, source->name() ? source->name() : "",
               target->name() ? target->name() : "");
  attempt_outcome out;
  wire_typ* made = nullptr;
  if (wire_attempt(connection, source, target, false, 1, true, true, &out)) {
    bool connection_kept = false;
    for (const wire_typ* w = out.new_wiring; w; w = w->run_link) connection_kept = connection_kept || w == connection;
    const bool single = out.new_wiring && !out.new_wiring->run_link;
    const bool keep = !single || bus_path_is_monotone(source, target, out.new_wiring, limit);
    // The drawing may leave the connection out of the new wiring; it goes
    // only once that wiring stays, as a refused path is drawn back onto it.
    if (keep && !connection_kept) recover_leaked_wire(connection);
    if (single && keep) {
      out.new_wiring->setType(WIRE_ATTEMPTED);
      out.new_wiring->attributes |= wire_attr::kBus;
      made = out.new_wiring;
    } else if (!single) {
      // Several wires through vias: kept as a route, but no pattern to copy.
      for (wire_typ* w = out.new_wiring; w;) {
        wire_typ* next = w->run_link;
        w->setType(WIRE_ATTEMPTED);
        w->attributes |= wire_attr::kBus;
        w->run_link = nullptr;
        treat_corners(w);
        w = next;
      }
      ++bus_counters.successes;
      clear_probe_zone();
      route_costs = costs;
      route_attempt.default_margin = margin;
      return nullptr;
    } else {
      discard_new_wiring(connection, out.new_wiring, source, target);
    }
  }
  clear_probe_zone();
  route_costs = costs;
  route_attempt.default_margin = margin;
  if (made) {
    made->run_link = nullptr;
    treat_corners(made);
    ++bus_counters.successes;
    if (log_level >= 4) out_printf("bus mazerun okay \n");
  } else {
    ++bus_counters.failures;
    if (log_level >= 3) out_printf("bus mazerun fails \n");
  }
  return made;
}

}  // namespace

void orient_connection_along(wire_typ* connection, int axis) {
  if (along(connection->to, axis) < along(connection->from, axis)) connection->setTerms(connection->to, connection->from, true);
}

std::vector<wire_typ*> bus_order_from_middle(std::vector<wire_typ*> group, int axis) {
  if (group.size() <= 2) return group;
  double mean = 0;
  for (const wire_typ* w : group) mean += cross(w->from, axis);
  mean /= static_cast<double>(group.size());
  std::stable_sort(group.begin(), group.end(), [&](const wire_typ* a, const wire_typ* b) {
    return std::abs(cross(a->from, axis) - mean) < std::abs(cross(b->from, axis) - mean);
  });
  return group;
}

bool bus_path_is_monotone(const term_typ* a, const term_typ* b, const wire_typ* wiring, int limit) {
  int64_t dx = int64_t{b->x} - a->x;
  int64_t dy = int64_t{b->y} - a->y;
  if (std::llabs(dx) >= std::llabs(dy)) dy = 0;
  else dx = 0;
  const shape_typ* first = wiring->shape;
  if (!first) return false;
  // The chain may be stored from either end.
  const int64_t to_a = std::llabs(int64_t{first->xpt} - a->x) + std::llabs(int64_t{first->ypt} - a->y);
  const int64_t to_b = std::llabs(int64_t{first->xpt} - b->x) + std::llabs(int64_t{first->ypt} - b->y);
  const int flip = to_b < to_a ? -1 : 1;
  int segments = 0;
  for (const shape_typ* s = first; s; s = s->next) {
    if (!s->isPath()) continue;
    ++segments;
    const int64_t sx = flip * (int64_t{s->xsize} - s->xpt);
    const int64_t sy = flip * (int64_t{s->ysize} - s->ypt);
    if (dx != 0 && sign(sx) == -sign(dx)) return false;
    if (dy != 0 && sign(sy) == -sign(dy)) return false;
  }
  return limit <= 0 || segments <= limit + 1;
}

bool bus_copy_template(const wire_typ* tmpl, int32_t dx, int32_t dy, wire_typ* connection) {
  const int layer = tmpl->layer;
  // A wire of another width than its layer's own was shaped for that
  // connection's rule, not for the bus.
  if (!tmpl->shape || tmpl->width != layer_route(layer).wire_width) return false;
  if (!has_shape_on_layer(connection->from, layer) || !has_shape_on_layer(connection->to, layer)) return false;
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (const shape_typ* s = tmpl->shape; s; s = s->next) {
    shape_typ* c = new_shape(s);
    c->next = nullptr;
    c->setZoned(false);
    c->xlo += dx, c->xhi += dx, c->ylo += dy, c->yhi += dy;
    c->xpt += dx, c->xsize += dx, c->ypt += dy, c->ysize += dy;
    c->setWire(connection);
    if (tail) tail->next = c;
    else head = c;
    tail = c;
  }
  // The copy must run from one end of the connection to the other.
  const term_typ* f = connection->from;
  const term_typ* t = connection->to;
  const bool forward = end_meets(f, head->xpt, head->ypt, head->zlo) && end_meets(t, tail->xsize, tail->ysize, tail->zlo);
  const bool backward = end_meets(t, head->xpt, head->ypt, head->zlo) && end_meets(f, tail->xsize, tail->ysize, tail->zlo);
  bool kept = forward || backward;
  if (kept) {
    for (shape_typ* s = head; s; s = s->next) zone_add_shape(s);
    kept = !list_has_conflict(head, 0, 0);
    if (!kept)
      for (shape_typ* s = head; s; s = s->next) unzone_shape(s);
  }
  if (!kept) {
    if (log_level >= 3) out_printf("copy fails \n");
    delete_shape_chain(head, false);
    return false;
  }
  ++bus_counters.attempts;
  ++bus_counters.successes;
  if (backward) connection->setTerms(connection->to, connection->from, true);
  connection->shape = head;
  connection->layer = static_cast<uint8_t>(layer);
  connection->width = tmpl->width;
  connection->attributes |= wire_attr::kBus;
  return true;
}

void bus_route_straight_group(std::vector<wire_typ*> group, int axis) {
  const std::vector<wire_typ*> order = bus_order_from_middle(std::move(group), axis);
  for (size_t i = 0; i < order.size() && !stopped(); ++i) {
    wire_typ* s = order[i];
    if (s->state() == WIRE_ATTEMPTED || s->shape) continue;
    s->setType(WIRE_ATTEMPTED);
    if (s->from->node() == XYZ || s->to->node() == XYZ || !s->from->shape || !s->to->shape) continue;
    orient_connection_along(s, axis);
    term_typ* source = s->from;
    term_typ* target = s->to;
    const int wanted = axis == 1 ? LAYER_VERTICAL : LAYER_HORIZONTAL;
    // Run across its layer's direction, the wire may not be held to it.
    const bool along = ends_have_direction(s, wanted);
    const int saved_mode = route_attempt.bus_mode;
    if (!along) route_attempt.bus_mode = 2;
    const wire_typ* tmpl = search_connection(s, source, target, 0, along ? wanted : 0, false);
    route_attempt.bus_mode = saved_mode;
    if (!tmpl) continue;
    for (size_t j = i + 1; j < order.size(); ++j) {
      wire_typ* o = order[j];
      if (o->state() == WIRE_ATTEMPTED || o->shape) continue;
      orient_connection_along(o, axis);
      const int32_t shift = cross(o->from, axis) - cross(source, axis);
      set_rules_for_wire(o);
      if (bus_copy_template(tmpl, axis == 1 ? shift : 0, axis == 2 ? shift : 0, o)) o->setType(WIRE_ATTEMPTED);
    }
  }
}

void bus_route_straight_groups() {
  for (int axis = 1; axis <= 2 && !stopped(); ++axis) {
    std::vector<wire_typ*> runs;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (takes_part(w) && straight_axis(w) == axis) runs.push_back(w);
    auto length = [axis](const wire_typ* w) { return std::abs(int64_t{along(w->to, axis)} - along(w->from, axis)); };
    auto start = [axis](const wire_typ* w) { return std::min(along(w->from, axis), along(w->to, axis)); };
    // Equal lengths together, then equal starts; the ties keep design order.
    std::stable_sort(runs.begin(), runs.end(), [&](const wire_typ* a, const wire_typ* b) {
      if (length(a) != length(b)) return route_words.sort_mode != 0 ? length(a) > length(b) : length(a) < length(b);
      return start(a) < start(b);
    });
    for (size_t i = 0; i < runs.size() && !stopped();) {
      size_t j = i;
      while (j < runs.size() && length(runs[j]) == length(runs[i]) && start(runs[j]) == start(runs[i])) ++j;
      std::vector<wire_typ*> group;
      for (size_t k = i; k < j; ++k)
        if (runs[k]->state() != WIRE_ATTEMPTED && !runs[k]->shape) group.push_back(runs[k]);
      if (group.size() >= kMinGroup) {
        bus_route_straight_group(std::move(group), axis);
        process_pending_events();
      }
      i = j;
    }
  }
}

namespace {

// The pattern of the component-pair stage: the last accepted bus wire, the
// pin it was routed from and the distance between its two pins.
struct bus_template {
  const wire_typ* wire = nullptr;
  int32_t anchor_x = 0, anchor_y = 0;
  int32_t sep_x = 0, sep_y = 0;
};
bus_template pattern;
int span_mismatch_traces = 0;

struct pin_box {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int pins = 0;
  int layer = 0;  // the one layer of every pin, 0 when they differ
};

// The component's kept pin box with the layer its pins share.
pin_box box_of(const place_typ* c) {
  pin_box b;
  b.xlo = c->pin_box_xlo, b.ylo = c->pin_box_ylo, b.xhi = c->pin_box_xhi, b.yhi = c->pin_box_yhi;
  bool first = true;
  for (const term_typ* p = c->pins; p; p = p->next_in_list) {
    int layer = -1;
    for (const shape_typ* s = p->shape; s; s = s->next) layer = (s->zlo == s->zhi && (layer < 0 || layer == s->zlo)) ? s->zlo : 0;
    b.layer = first ? std::max(layer, 0) : (b.layer == layer ? b.layer : 0);
    first = false;
  }
  b.pins = c->pin_count;
  return b;
}

struct bus_member {
  place_typ* component;
  pin_box box;
};

void first_pin_box(const place_typ* c, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  c->pins->bbox(xlo, ylo, xhi, yhi);
}

bool eligible(const wire_typ* w) {
  if (w->shape || w->state() == WIRE_DELETED || w->fixed()) return false;
  const net_typ* n = w->net();
  if (!n || (n->flags & net_flags::kSkip)) return false;
  if (!wire_in_one_fence_area(w)) return false;
  if (any_wire_selected() || any_net_selected()) return w->isSelected() || (n->flags & net_flags::kSelected);
  return true;
}

// Set while the pair stage runs with the layer directions swapped: only
// pairs with a surface pad and buses of four or more are taken then.
bool restricted_phase = false;

// The pin itself, or the pseudo pin a connection has in its place.
bool stands_for(const term_typ* end, const term_typ* pin) { return end == pin || (end && end->real() == pin); }

bool end_usable(const term_typ* t) { return t->shape && !t->shape->excludedFromZone(); }

// The unrouted connection that joins the two pins (or pseudo pins standing
// for them), ends ordered from b's side to a's side; *turned tells whether
// its ends were exchanged for that.
wire_typ* connection_between(term_typ* a, term_typ* b, bool* turned) {
  *turned = false;
  for (wire_typ* w = a->pnet->first_wire; w; w = w->next_in_net) {
    if (!eligible(w) || !w->from || !w->to || !end_usable(w->from) || !end_usable(w->to)) continue;
    if (stands_for(w->from, a) && stands_for(w->to, b)) {
      w->setTerms(w->to, w->from, true);
      *turned = true;
    } else if (!(stands_for(w->from, b) && stands_for(w->to, a))) {
      continue;
    }
    return w;
  }
  return nullptr;
}

bool is_obstacle_to(const shape_typ* o, const term_typ* t) {
  switch (o->objKind()) {
    case OBJ_TERM:
      return o->term() != t && (!t->pnet || o->term()->pnet != t->pnet);
    case OBJ_WIRE:
      return !t->pnet || !o->wire() || o->wire()->net() != t->pnet;
    case OBJ_KEEPOUT:
      return true;
    default:
      return false;
  }
}

// How many rings of one layer pitch around every shape of the terminal
// are free of other nets' objects on its layers, up to n.
int count_clear_rings(const term_typ* t, int n) {
  for (int k = 1; k <= n; ++k) {
    for (const shape_typ* s = t->shape; s; s = s->next) {
      for (int l = std::max<int>(s->zlo, 1); l <= std::min<int>(s->zhi, design_layer_count); ++l) {
        const int32_t grow = k * layer_route(l).pitch;
        ZoneSearch* z = zone_search_box(s->xlo - grow, s->ylo - grow, s->xhi + grow, s->yhi + grow, l, 0, 0);
        bool blocked = false;
        for (const shape_typ* o = z ? zone_search_next(z) : nullptr; o && !blocked; o = zone_search_next(z))
          blocked = is_obstacle_to(o, t);
        if (z) z->release();
        if (blocked) return k - 1;
      }
    }
  }
  return n;
}

bool template_usable(const wire_typ* tmpl) { return tmpl && tmpl->shape && layer_route(tmpl->layer).routing; }

// One pin pair: a copy of the pattern when the pins are as far apart as the
// pattern's, else a search.  The connection routed, when it was; the ends
// it was routed between replace a and b (pseudo pins for their pins).
const wire_typ* route_pin_pair(int type, term_typ** a_io, term_typ** b_io, int32_t dx, int32_t dy) {
  term_typ* a = *a_io;
  term_typ* b = *b_io;
  bool turned = false;
  wire_typ* c = connection_between(a, b, &turned);
  if (!c) return nullptr;
  const int attempts_before = bus_counters.attempts;
  // A pseudo pin moves the bus wire's end by its distance from the pin.
  dx += c->to->x - a->x;
  dy += c->to->y - a->y;
  a = *a_io = c->to;
  b = *b_io = c->from;
  set_rules_for_wire(c);
  if (template_usable(pattern.wire) && std::abs(b->x - a->x) == pattern.sep_x && std::abs(b->y - a->y) == pattern.sep_y) {
    if (log_level >= 3) out_printf("copy %s to %s by (%d, %d)\n", a->name() ? a->name() : "", b->name() ? b->name() : "", dx, dy);
    if (bus_copy_template(pattern.wire, dx, dy, c)) return c;
  }
  if (log_level >= 3) out_printf("# connect %s to %s\n", a->name() ? a->name() : "", b->name() ? b->name() : "");
  // A far end with room around it may be met from any side; a crowded one
  // only along the layers' directions, with its exits free to move.
  const bool open_end = count_clear_rings(b->real() ? b->real() : b, 2) == 2;
  const int saved_mode = route_attempt.bus_mode;
  const int saved_redirect = pin_exit_redirect_mode();
  route_attempt.bus_mode = open_end ? 2 : 1;
  set_pin_exit_redirect_mode(open_end ? 0 : 1);
  const wire_typ* made = search_connection(c, a, b, 8, type <= 2 ? LAYER_HORIZONTAL : LAYER_VERTICAL, true);
  route_attempt.bus_mode = saved_mode;
  set_pin_exit_redirect_mode(saved_redirect);
  // A pair the pass could not try keeps its connection as it found it: the
  // later passes start from its ends in their own order, as they would had
  // the bus pass not run.
  if (!made && turned && bus_counters.attempts == attempts_before && !c->shape) c->setTerms(c->to, c->from, true);
  return made;
}

int count_shapes(const wire_typ* w) {
  int n = 0;
  for (const shape_typ* s = w->shape; s; s = s->next) ++n;
  return n;
}

int route_pin_pairs(int type, int32_t key_x, int32_t key_y, place_typ* pa, place_typ* pb) {
  const bool across_y = type <= 2;  // horizontal buses leave a vertical edge
  std::vector<std::pair<term_typ*, term_typ*>> pairs;
  int32_t low = 0, high = 0;
  for (term_typ *a = pa->pins, *b = pb->pins; a && b; a = a->next_in_list, b = b->next_in_list) {
    if (!a->pnet || a->pnet != b->pnet) continue;
    if (across_y ? a->x != key_x : a->y != key_y) continue;
    const int32_t other = across_y ? a->y : a->x;
    if (pairs.empty()) low = high = other;
    low = std::min(low, other), high = std::max(high, other);
    pairs.emplace_back(a, b);
  }
  if (pairs.size() < (restricted_phase ? 4u : 2u)) return 0;
  const int32_t mid = low + (high - low) / 2;
  std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& p, const auto& q) {
    return std::abs((across_y ? p.first->y : p.first->x) - mid) < std::abs((across_y ? q.first->y : q.first->x) - mid);
  });
  int routed = 0;
  for (auto [a, b] : pairs) {
    if (stopped()) break;
    const wire_typ* made = route_pin_pair(type, &a, &b, a->x - pattern.anchor_x, a->y - pattern.anchor_y);
    if (made && made->shape) ++routed;
    if (made && made->shape && count_shapes(made) <= 5) {
      pattern = bus_template{made, a->x, a->y, std::abs(a->x - b->x), std::abs(a->y - b->y)};
      const shape_typ* last = made->shape;
      while (last->next) last = last->next;
      if (std::abs(made->shape->xpt - last->xsize) != pattern.sep_x || std::abs(made->shape->ypt - last->ysize) != pattern.sep_y) {
        pattern.wire = nullptr;
        if (trace_output_on && span_mismatch_traces++ < 20) out_printf("### path span mismatch terms\n");
      }
    }
    process_pending_events();
  }
  return routed;
}

void match_component_pairs(int type, const std::vector<bus_member>& order) {
  for (size_t i = 1; i < order.size() && !stopped(); ++i) {
    place_typ* pa = order[i - 1].component;
    place_typ* pb = order[i].component;
    if (pa->rotation != pb->rotation || !pa->pins || !pb->pins) continue;
    if (restricted_phase && pa->pins->node() != SMD && pb->pins->node() != SMD) continue;
    int32_t axl, ayl, axh, ayh, bxl, byl, bxh, byh;
    first_pin_box(pa, &axl, &ayl, &axh, &ayh);
    first_pin_box(pb, &bxl, &byl, &bxh, &byh);
    const bool overlap = type <= 2 ? (ayl <= byh && byl <= ayh) : (axl <= bxh && bxl <= axh);
    if (!overlap) continue;
    if (log_level >= 2) out_printf("# bus component %s and %s\n", pa->name(), pb->name());
    const pin_box& box = order[i - 1].box;
    const int n = route_pin_pairs(type, type == 2 ? box.xhi : box.xlo, type == 4 ? box.yhi : box.ylo, pa, pb);
    if (log_level >= 2) out_printf("# place matches %d\n", n);
  }
}

// Rows: by layer, then y, then x; columns: by layer, then x, then y.
void sort_rows(std::vector<bus_member>& group) {
  std::stable_sort(group.begin(), group.end(), [](const bus_member& a, const bus_member& b) {
    return std::make_tuple(a.box.layer, a.box.ylo, a.box.xlo) < std::make_tuple(b.box.layer, b.box.ylo, b.box.xlo);
  });
}
void sort_columns(std::vector<bus_member>& group) {
  std::stable_sort(group.begin(), group.end(), [](const bus_member& a, const bus_member& b) {
    return std::make_tuple(a.box.layer, a.box.xlo, a.box.ylo) < std::make_tuple(b.box.layer, b.box.xlo, b.box.ylo);
  });
}

void run_types(int first, std::vector<bus_member>& group) {
  pattern = bus_template{};
  for (int type = first; type <= first + 1 && !stopped(); ++type) match_component_pairs(type, group);
}

// Exchanges vertical and horizontal on every layer; orthogonal and other
// directions stay.  Undone by running it again.
void swap_layer_directions() {
  for (int i = 1; i <= design_layer_count; ++i) {
    layer_typ* l = layer_record(i);
    if (!l) continue;
    if (l->direction == LAYER_VERTICAL) l->direction = LAYER_HORIZONTAL;
    else if (l->direction == LAYER_HORIZONTAL) l->direction = LAYER_VERTICAL;
  }
}

// The layers swapped for the length of the phase, also when a stop ends it.
class swapped_directions {
 public:
  swapped_directions() {
    restricted_phase = true;
    swap_layer_directions();
  }
  ~swapped_directions() {
    swap_layer_directions();
    restricted_phase = false;
  }
  swapped_directions(const swapped_directions&) = delete;
  swapped_directions& operator=(const swapped_directions&) = delete;
};

}  // namespace

namespace {
// The placement change count the pin boxes were last marked at; none yet.
uint64_t pin_boxes_marked_at = UINT64_MAX;
}  // namespace

void invalidate_component_pin_boxes() {
  if (pin_boxes_marked_at == placement_change_count()) return;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) c->pin_box_xlo = INT32_MAX;
  pin_boxes_marked_at = placement_change_count();
}

void compute_component_pin_box(place_typ* c, bool use_shapes) {
  int32_t count = 0, xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  for (const term_typ* p = c->pins; p; p = p->next_in_list) {
    int32_t a = p->x, b = p->y, e = p->x, f = p->y;
    if (use_shapes) p->bbox(&a, &b, &e, &f);
    if (count++ == 0) xlo = a, ylo = b, xhi = e, yhi = f;
    xlo = std::min(xlo, a), ylo = std::min(ylo, b), xhi = std::max(xhi, e), yhi = std::max(yhi, f);
  }
  c->pin_count = count;
  if (count > 0) c->pin_box_xlo = xlo, c->pin_box_ylo = ylo, c->pin_box_xhi = xhi, c->pin_box_yhi = yhi;
}

void bus_route_image_groups() {
  invalidate_component_pin_boxes();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) compute_component_pin_box(c, false);
  const bool chosen_only = any_component_selected();
  std::vector<bus_member> all;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!c->pimage || (chosen_only && !c->isSelected())) continue;
    const pin_box b = box_of(c);
    if (b.pins == 0) {
      if (trace_output_on) out_printf("## component %s has no pin\n", c->name());
      continue;
    }
    all.push_back({c, b});
  }
  // Images of equal pin geometry share a consolidation number; before
  // consolidation each image stands for itself.
  auto group_of = [](const place_typ* c) -> std::pair<int32_t, const void*> {
    return c->pimage->consolidation != 0 ? std::make_pair(c->pimage->consolidation, static_cast<const void*>(nullptr))
                                         : std::make_pair(0, static_cast<const void*>(c->pimage));
  };
  std::stable_sort(all.begin(), all.end(), [&](const bus_member& a, const bus_member& b) { return group_of(a.component) < group_of(b.component); });
  for (size_t i = 0; i < all.size() && !stopped();) {
    size_t j = i;
    while (j < all.size() && group_of(all[j].component) == group_of(all[i].component)) ++j;
    std::vector<bus_member> group(all.begin() + static_cast<std::ptrdiff_t>(i), all.begin() + static_cast<std::ptrdiff_t>(j));
    i = j;
    if (group.size() < 2) continue;
    if (log_level >= 2) out_printf("# image %s used by %ld components\n", group.front().component->pimage->name, static_cast<long>(group.size()));
    sort_rows(group);
    run_types(1, group);
    sort_columns(group);
    if (!stopped()) run_types(3, group);
    // Buses whose pins face across the layers' directions: the pairs are
    // tried again with the directions exchanged, surface pads only.
    if (!stopped()) {
      const swapped_directions swapped;
      run_types(3, group);
      sort_rows(group);
      if (!stopped()) run_types(1, group);
    }
  }
  pattern = bus_template{};
}

namespace {

// Near-vertical (1) or near-horizontal (2), else 0: the ends lie within six
// pitches of each other across the run, and the run is at least ten times
// as long as that distance.
int near_straight_axis(const wire_typ* w) {
  const int64_t pitch = layer_route(w->from->zlo).pitch;
  const int64_t dx = std::llabs(int64_t{w->to->x} - w->from->x);
  const int64_t dy = std::llabs(int64_t{w->to->y} - w->from->y);
  if (dx <= 6 * pitch && (dx == 0 || dy / dx >= 10)) return 1;
  if (dy <= 6 * pitch && (dy == 0 || dx / dy >= 10)) return 2;
  return 0;
}

bool share_a_layer(const term_typ* a, const term_typ* b) { return std::max(a->zlo, b->zlo) <= std::min(a->zhi, b->zhi); }

bool river_skip_connection(const wire_typ* c, bool selection) {
  if (selection && !c->isSelected()) return true;
  if (c->net()->isPower() || c->shape || !wire_in_one_fence_area(c)) return true;
  return !share_a_layer(c->from, c->to);
}

// The unrouted connection of the terminal that runs like the seed: over the
// same span along the run, as near-straight, with the same slant.
wire_typ* river_matching_connection(const wire_typ* seed, const term_typ* t, int direction) {
  if (!t->pnet) return nullptr;
  auto span = [direction](const wire_typ* w) {
    const int32_t a = direction == 1 ? w->from->y : w->from->x;
    const int32_t b = direction == 1 ? w->to->y : w->to->x;
    return std::make_pair(std::min(a, b), std::max(a, b));
  };
  auto slant = [](const wire_typ* w) {
    return sign((int64_t{w->to->x} - w->from->x) * (int64_t{w->to->y} - w->from->y));
  };
  for (wire_typ* w = t->pnet->first_wire; w; w = w->next_in_net) {
    if ((w->from != t && w->to != t) || w->state() == WIRE_DELETED || w->shape || !w->from || !w->to) continue;
    if (span(w) == span(seed) && near_straight_axis(w) == direction && slant(w) == slant(seed)) return w;
  }
  return nullptr;
}

constexpr size_t kMaxBundle = 1000;

// The bundle of near-straight connections of the seed's pin row; the
// number of them routed (0 when no bundle forms).
int river_route_bundle(wire_typ* seed) {
  const int direction = near_straight_axis(seed);
  if (direction == 0) return 0;
  const int axis = direction;  // a vertical bundle's connections are oriented by y
  const int wanted = direction == 1 ? LAYER_VERTICAL : LAYER_HORIZONTAL;
  term_typ* row_term = seed->from->zlo == seed->from->zhi ? seed->from : seed->to;
  int layer = 0;
  const int low = std::max(seed->from->zlo, seed->to->zlo), high = std::min(seed->from->zhi, seed->to->zhi);
  for (int l = low; l <= high; ++l) {
    const layer_typ* rec = layer_record(l);
    if (!rec || rec->direction != wanted) continue;
    if (layer == 0 || layer_route(l).pitch < layer_route(layer).pitch) layer = l;
  }
  if (layer == 0) return 0;
  const int64_t offset = direction == 1 ? std::llabs(int64_t{seed->to->x} - seed->from->x)
                                        : std::llabs(int64_t{seed->to->y} - seed->from->y);
  const int32_t reach = static_cast<int32_t>(std::max<int64_t>(offset, 2 * int64_t{layer_route(layer).pitch}));
  // A vertical bundle leaves a row of pins that runs along x.
  const pin_row_found row = find_pin_row(row_term, reach, direction == 1 ? 2 : 1, nullptr, nullptr, false,
                                         row_term->zlo, row_term->zhi, false);
  if (row.count <= 2) return 0;
  std::vector<wire_typ*> bundle;
  ZoneSearch* z = zone_search_box(row.xlo, row.ylo, row.xhi, row.yhi, layer, 0, 0);
  for (const shape_typ* s = z ? zone_search_next(z) : nullptr; s && bundle.size() < kMaxBundle; s = zone_search_next(z)) {
    if (s->objKind() != OBJ_TERM) continue;
    wire_typ* c = river_matching_connection(seed, s->term(), direction);
    if (!c || std::find(bundle.begin(), bundle.end(), c) != bundle.end()) continue;
    bundle.push_back(c);
  }
  if (z) z->release();
  if (bundle.size() <= 2) return 0;
  for (wire_typ* c : bundle) {
    c->layer = static_cast<uint8_t>(layer);
    c->width = layer_route(layer).wire_width;
    orient_connection_along(c, axis);
  }
  const int made = route_wire_bundle(bundle.data(), static_cast<int>(bundle.size()));
  bus_counters.attempts += static_cast<int>(bundle.size());
  bus_counters.successes += made;
  bus_counters.failures += static_cast<int>(bundle.size()) - made;
  for (wire_typ* c : bundle) {
    if (c->shape) {
      c->setType(WIRE_ATTEMPTED);
      c->attributes |= wire_attr::kBus;
    } else {
      c->layer = 0;
      c->width = 0;
    }
  }
  if (trace_output_on) out_printf("## Try River Route a bundle of %d wires, made %d\n", static_cast<int>(bundle.size()), made);
  return made;
}

}  // namespace

void river_route_pass() {
  const bool selection = any_wire_selected();
  std::vector<wire_typ*> taken;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->flags & net_flags::kSkip) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() != WIRE_FRESH || w->shape || w->fixed() || !w->from || !w->to || wire_is_degenerate(w)) continue;
      if (!river_skip_connection(w, selection)) taken.push_back(w);
    }
  }
  for (auto it = taken.rbegin(); it != taken.rend() && !stopped(); ++it) {
    wire_typ* w = *it;
    // A bundle routed before may have taken (or replaced) it.
    if (w->state() != WIRE_FRESH || w->shape) continue;
    river_route_bundle(w);
  }
}

void bus_route_straight_and_river() {
  bus_route_straight_groups();
  if (!stopped()) river_route_pass();
  // Copies and bundles end on the pins themselves: the pseudo pins their
  // nets had in the pins' place are set right again.
  if (settings.dynamic_virtual_pin) check_net_pseudo_pins(nullptr);
}

void omnibus_pass() {
  bus_counters = bus_counter_set{};
  zone_whole_design();
  bus_route_image_groups();
  if (!stopped()) bus_route_straight_and_river();
  bus_counters.attempts = bus_counters.successes + bus_counters.failures;
  bus_counters.vias = count_vias();
  route_status.attempts = bus_counters.attempts;
  route_status.successes = bus_counters.successes;
  route_status.failed = bus_counters.failures;
  route_status.vias = bus_counters.vias;
  emit_message("infoSuccFail", format_int(bus_counters.attempts), format_int(bus_counters.successes),
               format_int(bus_counters.failures), format_int(bus_counters.vias));
  // Copies and searches replaced connections: every net is checked whole.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    check_net_continuity(n);
    verify_net_continuity("in omnibus", n, 1);
  }
}
