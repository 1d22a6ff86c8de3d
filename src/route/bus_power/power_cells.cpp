// The power-routing kinds that route the pins of cells: pins to the nearest
// trunk (pin_trunk), the rails of standard-cell rows (cell_row) and the
// ring pins of IO pads along the design edges (io_ring).  A connection that
// cannot be shaped straight at once is left to the router's completion.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/violation_display.h"
#include "database/component.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/routing/bus_links.h"
#include "database/properties.h"
#include "database/rule_record.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/bus_power/power_cells.h"
#include "geometry/box.h"
#include "route/bus_power/power_kinds.h"
#include "route/bus_power/power_trunks.h"
#include "route/bus_power/proute_pass.h"
#include "route/bus_power/proute_settings.h"
#include "route/bus_power/trunk_connect.h"
#include "route/cleanup/eco_areas.h"
#include "route/cleanup/outline_sides.h"
#include "route/cleanup/power_gpaths.h"
#include "route/cleanup/power_straight.h"
#include "route/cleanup/power_via_stacks.h"
#include "route/fanout/existing_escapes.h"
#include "route/fanout/fanout_pass.h"
#include "route/fanout/pin_arrays.h"
#include "rules/layer_rules.h"
#include "runtime/event_hooks.h"
#include "runtime/links.h"
#include "selection/protection.h"
#include "undo/undo.h"

namespace {

bool live(const wire_typ* w) { return w->state() != WIRE_DELETED; }

int64_t cx(const shape_typ* s) { return (int64_t{s->xlo} + s->xhi) / 2; }
int64_t cy(const shape_typ* s) { return (int64_t{s->ylo} + s->yhi) / 2; }

bool on_signal_layers(const shape_typ* s) {
  return s->zhi >= proute.lowest_signal_layer && s->zlo <= proute.highest_signal_layer;
}

bool pin_matches(const term_typ* p, const net_list_typ* e) {
  if (p->pnet != e->net) return false;
  return !e->pin_name || (p->pname && std::strcmp(p->pname, e->pin_name) == 0);
}

void protect_command_nets(int action) {
  for (net_list_typ* e = proute.proute_nets; e; e = e->next) protect_net_wires(e->net, action, PROTECT_ALL, 0, 0);
}

void finish_command_nets() {
  for (net_list_typ* e = proute.proute_nets; e; e = e->next) {
    for (wire_typ* w = e->net->first_wire; w; w = w->next_in_net) w->setSelectedMark(false);
    protect_net_wires(e->net, PROTECT_ON, PROTECT_ALL, 0, 0);
  }
}

void end_net(int* refresh) {
  free_links(proute_made_wires);
  proute_made_wires = nullptr;
  proute_refresh_status(refresh);
}

}  // namespace

box_typ component_pin_box(const place_typ* c) {
  box_typ b(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  for (const shape_typ* s = c->shapes; s; s = s->next)
    b.set(std::min(b.xlo, s->xlo), std::min(b.ylo, s->ylo), std::max(b.xhi, s->xhi), std::max(b.yhi, s->yhi));
  for (const term_typ* p = c->pins; p; p = p->next_in_list)
    for (const shape_typ* s = p->shape; s; s = s->next)
      b.set(std::min(b.xlo, s->xlo), std::min(b.ylo, s->ylo), std::max(b.xhi, s->xhi), std::max(b.yhi, s->yhi));
  if (b.xlo > b.xhi) b.set(c->x, c->y, c->x, c->y);
  return b;
}

namespace {

// The corridors of the pins' first tries, and where they meet their trunks.
eco_area_list eco_corridors;
eco_area_list eco_trunk_ends;

// -- pin_trunk ------------------------------------------------------------------------------

// The layers a pin's connection to a trunk runs on: from the pin's layer
// nearest the trunk to the trunk's nearest layer; the trunk's bottom layer
// alone when the two share layers.  A single layer is widened by one, up
// when fewer layers lie below it than above, so that the router may step
// aside.
void pin_trunk_layers(const shape_typ* pin_shape, const shape_typ* trunk, int* low, int* high) {
  if (trunk->zlo > pin_shape->zhi) *low = pin_shape->zhi, *high = trunk->zlo;
  else if (trunk->zhi < pin_shape->zlo) *low = trunk->zhi, *high = pin_shape->zlo;
  else *low = *high = trunk->zlo;
  if (*low != *high) return;
  const int first = std::max(proute.lowest_signal_layer, 1);
  const int last = std::min(proute.highest_signal_layer, design_layer_count);
  const bool up = *low - first < last - *high;
  if (up && *high < last) ++*high;
  else if (!up && *low > first) --*low;
  else if (*high < last) ++*high;
}

// The corridor of a pin's connection left to the router: from the pin
// shape to the point (x, y) on the trunk, as wide as the wire, grown by the
// width on every side.
void give_pin_trunk_corridor(wire_typ* w, const shape_typ* pin_shape, const shape_typ* trunk, int32_t x, int32_t y,
                             bool along_x, int32_t width) {
  const int32_t px = static_cast<int32_t>(cx(pin_shape)), py = static_cast<int32_t>(cy(pin_shape));
  const int32_t half = width / 2;
  box_typ corridor(std::min(px, x), std::min(py, y), std::max(px, x), std::max(py, y));
  if (along_x) corridor.ylo -= half, corridor.yhi += half;
  else corridor.xlo -= half, corridor.xhi += half;
  corridor.set(corridor.xlo - width, corridor.ylo - width, corridor.xhi + width, corridor.yhi + width);
  int low = 0, high = 0;
  pin_trunk_layers(pin_shape, trunk, &low, &high);
  drop_wire_gpath(w);
  add_pin_trunk_gpath(w, corridor, along_x, width, low, high, pin_shape, trunk);
}

// The sides a pin may exit from (trunk_side bits), from the six exit bits
// its `exit_direction` gives (bit 0 top, 1 bottom, 2 right, 3 left).  The
// pad-grid narrowing of discrete parts' fanout is no rule for a block's
// power pin.  A pin with all six has recorded no restriction: it may leave
// by every side, or a pin whose own side faces no trunk would stay unjoined
// with a trunk beside it.
int pin_exit_side_bits(const term_typ* pin) {
  const int six = designer_exit_mask(pin) & 63;
  int sides = 0;
  if (six & 1) sides |= trunk_side::kNorth;
  if (six & 2) sides |= trunk_side::kSouth;
  if (six & 4) sides |= trunk_side::kEast;
  if (six & 8) sides |= trunk_side::kWest;
  return sides;
}

// The layers of an attempt: the start layer the wire leaves the start
// terminal on, and the range it may use to reach the trunk.
struct attempt_layers {
  int start = 0, low = 0, high = 0;
};

attempt_layers pin_trunk_attempt_layers(const term_typ* tp, const shape_typ* trunk, bool second_try) {
  attempt_layers l;
  if (trunk->zlo > tp->zhi) {
    l.start = tp->zhi, l.low = tp->zhi, l.high = trunk->zlo;
  } else if (trunk->zhi < tp->zlo) {
    l.start = tp->zlo, l.low = trunk->zhi, l.high = tp->zlo;
  } else if (!second_try) {
    l.start = l.low = l.high = trunk->zlo;
  } else {
    // The start's layer nearer to the trunk's bottom layer, the top one when
    // both are as near.
    l.start = std::abs(tp->zhi - trunk->zlo) <= std::abs(tp->zlo - trunk->zlo) ? tp->zhi : tp->zlo;
    l.low = std::min<int>(l.start, trunk->zlo), l.high = std::max<int>(l.start, trunk->zlo);
  }
  return l;
}

// A via the pin's fanout joined to it (by a wire without length, or by an
// escape wire): the one standing at the shape's centre, else the first.
term_typ* pin_stacked_via(term_typ* pin, const shape_typ* s) {
  term_typ* first = nullptr;
  pin->rebuildLinks();
  for (const link_typ* l = pin->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || !live(w) || (!wire_is_degenerate(w) && !w->shape)) continue;
    term_typ* v = w->termFrom() == pin ? w->termTo() : w->termFrom();
    if (!v || !v->isVia() || !is_fanout_via(v)) continue;
    if (v->x == cx(s) && v->y == cy(s)) return v;
    if (!first) first = v;
  }
  return first;
}

// The wire's start (and its guide's end) moves from one terminal to another.
void repoint_start(wire_typ* w, term_typ* from, term_typ* to) {
  if (w->termFrom() != from) return;
  w->setTermFrom(to, true);
  if (guide_typ* g = w->guide) set_guide_ends(g, g->from == from ? to : g->from, g->to == from ? to : g->to);
}

// What the step before a second try left at the pin.
enum class pin_exit_made { kNothing, kStackedVia, kEscape };

// The layers a power pin's escape may reach: from the lower to the higher
// of the pin's and the trunk's layers, widened by one, without planes and
// the pin's own layers; the trunk's layers first, then the nearer ones.
bool routing_layer(int z) {
  const layer_typ* l = layer_record(z);
  return l && (l->kind_flags & layer_kind_bits::kSignal) != 0 && !is_plane_layer(l);
}

std::vector<int> pin_escape_layers(const term_typ* pin, const shape_typ* trunk) {
  const int lo = std::max(1, std::min<int>(pin->zlo, trunk->zlo) - 1);
  const int hi = std::min(design_layer_count, std::max<int>(pin->zhi, trunk->zhi) + 1);
  std::vector<int> out;
  for (int z = lo; z <= hi; ++z)
    if (routing_layer(z) && (z < pin->zlo || z > pin->zhi)) out.push_back(z);
  auto off_trunk = [trunk](int z) { return z < trunk->zlo ? trunk->zlo - z : z > trunk->zhi ? z - trunk->zhi : 0; };
  std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return off_trunk(a) < off_trunk(b); });
  return out;
}

const char* exit_word(int side) {
  switch (side) {
    case trunk_side::kWest: return "left";
    case trunk_side::kEast: return "right";
    case trunk_side::kSouth: return "bottom";
    default: return "top";
  }
}

// The pin's "exit_direction" holds one side while the escape is searched;
// its own value (or none) comes back after.
class exit_direction_scope {
 public:
  exit_direction_scope(term_typ* pin, int side) : pin_(pin) {
    int kind = PROP_COMPONENT_PIN, value_kind = 0;
    property_value_text v;
    had_ = find_object_property(pin, &kind, "exit_direction", &v, &value_kind, true) == 0 &&
           kind == PROP_COMPONENT_PIN && value_kind == prop_kind::kText;
    if (had_) old_ = v.text;
    prop_value word;
    word.text = exit_word(side);
    set_object_property_value(pin, PROP_COMPONENT_PIN, "exit_direction", word, prop_kind::kText, false);
  }
  ~exit_direction_scope() {
    if (had_) {
      prop_value v;
      v.text = old_.c_str();
      set_object_property_value(pin_, PROP_COMPONENT_PIN, "exit_direction", v, prop_kind::kText, false);
    } else {
      delete_object_property(pin_, PROP_COMPONENT_PIN, "exit_direction");
    }
  }
  exit_direction_scope(const exit_direction_scope&) = delete;
  exit_direction_scope& operator=(const exit_direction_scope&) = delete;

 private:
  term_typ* pin_;
  bool had_ = false;
  std::string old_;
};

// The step before a second try from a pin on one layer, so that the second
// try starts on more layers: a via on the pin towards the trunk, else an
// escape searched from the pin's side d to a via off it.
pin_exit_made pin_exit_fallback(term_typ* pin, const shape_typ* trunk, const shape_typ* pin_shape, int side) {
  wire_typ* w = proute_current_wire;
  if (!w || w->termFrom() != pin || w->shape) return pin_exit_made::kNothing;
  if (simple_power_fanout(w, pin, trunk, pin_shape)) {
    ++proute_counters.vias;
    return pin_exit_made::kStackedVia;
  }
  const std::vector<int> layers = pin_escape_layers(pin, trunk);
  if (layers.empty()) return pin_exit_made::kNothing;
  bool escaped = false;
  {
    exit_direction_scope exit(pin, side);
    escaped = fanout_wire_layers(pin, w, layers);
  }
  if (!escaped || !live(w)) return pin_exit_made::kNothing;
  // The escape ends on a via with the fanout mark: the second try starts
  // there (the connection, protected, stayed at the pin).
  ++proute_counters.vias;
  return pin_exit_made::kEscape;
}

// Takes the pin's escape back: its wiring and via go, and the connection
// (its guide too) starts at the pin again.  The guide is moved to the pin
// before the via goes: a via leaving the net marks every guide still ending
// on it dead, and the next breakup of the net would free the guide with the
// width the power router gave the connection, which the router would then
// route at the net's width.
void take_back_escape(term_typ* pin, wire_typ* w) {
  term_typ* via = w->termFrom() != pin ? w->termFrom() : nullptr;
  guide_typ* g = w->guide;
  if (via && g && (g->from == via || g->to == via))
    set_guide_ends(g, g->from == via ? pin : g->from, g->to == via ? pin : g->to);
  rip_pin_escape(pin, 2);
}

// The widest width the rules that reach the connection on the layer give:
// the design's, the layer's own, the net's classes', the groups' of its
// guide and the net's own, each with its sub-rule for the layer.  The
// connection's own rule is left out: it holds what an earlier try gave the
// connection, not a rule.
int32_t largest_layer_rule_width(const wire_typ* wire, const net_typ* net, int layer) {
  int32_t w = design_default_rule().width;
  auto widen = [&w, layer](const rule_typ* r) {
    if (!r) return;
    if (r->width > w) w = r->width;
    for (const layer_rule_cell* c = r->layer_rules; c; c = c->next)
      if (c->layer == layer && c->rule && c->rule->width > w) w = c->rule->width;
  };
  widen(layer_own_rule(layer));
  if (!net) return w;
  for (link_typ* l = net->classes; l; l = l->next) {
    const auto* c = static_cast<const net_class_typ*>(l->item);
    widen(c->working_rule ? c->working_rule : c->rule);
  }
  if (const guide_typ* g = wire ? wire->guide : nullptr) {
    widen(g->group_rule);
    widen(g->group_set_rule);
  }
  widen(net->own_rule);
  return w;
}

// The width a pin's connection to the trunk is made at: the command's route
// width, else the size across the side it leaves by of the start's shape
// that reaches the start layer (the pin's pad on a first try, the via's on
// a second).  A via is often narrower than the power wire the layer's rules
// ask for, so a second try is raised to the widest of those.
int32_t trunk_corridor_width(const shape_typ* entry, int side, bool second_try, const wire_typ* wire,
                             const net_typ* net, int layer) {
  int32_t width = proute.route_width;
  if (width <= 0) {
    if (!entry) return 0;
    const bool along_x = side == trunk_side::kWest || side == trunk_side::kEast;
    width = along_x ? entry->yhi - entry->ylo : entry->xhi - entry->xlo;
  }
  if (second_try && layer >= 1) width = std::max(width, largest_layer_rule_width(wire, net, layer));
  return width;
}

struct pin_attempt {
  term_typ* pin;
  place_typ* component;
  std::vector<const wire_typ*> before;  // live wires at the pin before connect_pin
  std::vector<wire_typ*> made;          // connections made, in the order made
};

// One try at joining the pin shape to trunk a along side d; 0 failed, 1 left
// to the router, 2 shaped, 3 already joined.
int pin_trunk_attempt(pin_attempt* at, shape_typ* s, int d, shape_typ* a, bool second_try) {
  term_typ* tp = at->pin;
  if (second_try) {
    if (term_typ* v = pin_stacked_via(at->pin, s)) {
      tp = v;
      if (proute_current_wire && live(proute_current_wire)) repoint_start(proute_current_wire, at->pin, v);
    }
  }
  if (terminal_reaches_shape(tp, nullptr, a)) {
    if (second_try && proute_current_wire) proute_current_wire->setSelectedMark(false);
    return 3;
  }
  const attempt_layers layers = pin_trunk_attempt_layers(tp, a, second_try);
  const shape_typ* start_shape = tp == at->pin ? s : tp->shape;
  int32_t x = 0, y = 0;
  const shape_typ* entry = nullptr;
  if (!start_shape || !trunk_entry_point(tp, a, start_shape, layers.start, d, &x, &y, &entry)) return 0;
  const bool ew = d == trunk_side::kWest || d == trunk_side::kEast;
  if (!second_try) {
    bool joined = false;
    if (!connect_to_trunk(a, tp, x, y, d, &joined)) return 0;
    if (joined) return 3;
    if (!proute_current_wire) return 0;
    if (std::find(at->made.begin(), at->made.end(), proute_current_wire) == at->made.end())
      at->made.push_back(proute_current_wire);
  }
  wire_typ* w = proute_current_wire;
  if (!w || !live(w)) return 0;
  int32_t width = trunk_corridor_width(entry, d, second_try, w, at->pin->pnet, layers.start);
  if (proute.eco && !second_try) {
    // The corridor without its margin: the run from the pin to the point on
    // the trunk, as wide as the wire.
    const int32_t px = static_cast<int32_t>(cx(s)), py = static_cast<int32_t>(cy(s));
    const int32_t half = std::max(width, 0) / 2;
    box_typ run(std::min(px, x), std::min(py, y), std::max(px, x), std::max(py, y));
    if (ew) run.ylo -= half, run.yhi += half;
    else run.xlo -= half, run.xhi += half;
    record_eco_area(eco_corridors, eco_trunk_ends, run, 0, design_layer_count, a);
  }
  const int vias_before = net_via_count(at->pin->pnet);
  if (width > 0 && make_pin_trunk_wire(w, tp, a, entry, &width, d, layers.start, second_try, proute_use_square_array())) {
    proute_counters.vias += std::max(0, net_via_count(at->pin->pnet) - vias_before);
    proute_count_success();
    drop_wire_gpath(w);
    w->setSelectedMark(false);
    return 2;
  }
  if (try_straight_wire(w, 0)) {
    drop_wire_gpath(w);
    return 2;
  }
  // Left to the router, at that width, along a corridor from the start to
  // the point on the trunk.
  mark_for_routing(w);
  if (width > 0) {
    width = set_power_wire_width(w, width);
    give_pin_trunk_corridor(w, entry, a, x, y, ew, width);
  }
  if (!second_try && tp->zlo == tp->zhi) {
    const pin_exit_made made = pin_exit_fallback(tp, a, s, d);
    const int again = pin_trunk_attempt(at, s, d, a, true);
    if (again == 2 || again == 3) return again;
    // A via that did not help would stand in the way of the pin's other
    // sides (and an escape would dangle once another side joins): the
    // connection goes back to the pin, along its own corridor.
    if (made != pin_exit_made::kNothing && live(w) && w->termFrom() != at->pin) {
      if (made == pin_exit_made::kStackedVia) reattach_pin_vias(at->pin, 1);
      else take_back_escape(at->pin, w);
      if (live(w) && w->termFrom() == at->pin) {
        --proute_counters.vias;
        // Back at the pin, the connection is routed at the pin's width,
        // not at the via's the second try gave it.
        if (width > 0) {
          width = set_power_wire_width(w, width);
          give_pin_trunk_corridor(w, entry, a, x, y, ew, width);
        }
      }
    }
    mark_for_routing(w);
  }
  return 1;
}

// Takes away a connection the pin no longer needs: it was made here, its
// guide goes with it, and a via stacked on the pin that served it alone.
void delete_slot_wire(pin_attempt* at, wire_typ* w) {
  if (!w || !live(w)) return;
  if (std::find(at->before.begin(), at->before.end(), w) != at->before.end()) return;
  w->setSelectedMark(false);
  drop_wire_gpath(w);
  guide_typ* g = w->guide;
  net_typ* net = w->net();
  remove_wire_and_orphans(w, 2);
  if (g && net && !g->path && (g->from == at->pin || g->to == at->pin || (g->from && g->from->isVia()) ||
                               (g->to && g->to->isVia())))
    guide_detach_and_free(g, net);
  reattach_pin_vias(at->pin, 0);
}

struct pin_slot {
  shape_typ* trunk = nullptr;
  int32_t value = INT32_MAX;
  int side = 0;
};

// Sorts the slots by value, ties keeping the earlier side.
void sort_slots(pin_slot* slots) {
  std::stable_sort(slots, slots + 4, [](const pin_slot& a, const pin_slot& b) { return a.value < b.value; });
}

constexpr int kSides[4] = {trunk_side::kWest, trunk_side::kEast, trunk_side::kSouth, trunk_side::kNorth};

// Joins one pin to a trunk, leaving it by the sides it may exit from; 0
// nothing made, 1 left to the router, 2 shaped, 3 already joined.
int connect_pin(term_typ* pin) {
  place_typ* c = pin->component();
  pin_attempt at{pin, c, {}, {}};
  pin->rebuildLinks();
  for (const link_typ* l = pin->wireLinks(); l; l = l->next)
    if (const auto* w = static_cast<const wire_typ*>(l->item); w && live(w)) at.before.push_back(w);
  const int exits = pin_exit_side_bits(pin);
  const uint32_t flags = proute.proute_search_flags;
  const bool preferred_only = flags & proute_search::kPreferredSideOnly;
  int result = 0;
  wire_typ* joined = nullptr;
  bool first_shape = true, joined_from_first = true, failed = false;
  for (shape_typ* s = pin->shape; s && result != 2 && result != 3; s = s->next) {
    if (!on_signal_layers(s)) continue;
    int32_t given = 0;
    bool has_boundary = false;
    const int sides = pin_shape_exit_sides(pin, c, s, &given, &has_boundary);
    for (int d : kSides) {
      if (!(sides & d)) continue;
      int32_t b = given;
      if (!has_boundary && !component_side_boundary(c, d, &b)) pin_side_boundary(s, d, &b);
      pin_slot slots[4];
      int used = 0;
      auto take = [&](int r) {
        if (r == 0) failed = true;
        if (r == 1 && result == 0) result = 1;
        if (r == 2 || r == 3) {
          result = r;
          joined = r == 2 ? proute_current_wire : nullptr;
          joined_from_first = first_shape;
        }
        return r == 2 || r == 3;
      };
      bool done = false;
      // Stage 1: the sides the pin may exit from, the trunk beyond the
      // pin's own boundary first, then nearest first.
      if (!preferred_only) {
        for (int i = 0; i < 4; ++i) {
          const int side = kSides[i];
          slots[i].side = side;
          if (!(exits & side)) continue;
          int32_t from = 0, distance = 0;
          if (side == d) from = b;
          else if (!component_side_boundary(c, side, &from)) pin_side_boundary(s, side, &from);
          if (shape_typ* t = pin_side_trunk(pin, side, from, s, &distance)) {
            slots[i].trunk = t;
            slots[i].value = side == d ? -1 : distance;
          }
        }
        sort_slots(slots);
        for (; used < 4 && slots[used].trunk && !done; ++used)
          done = take(pin_trunk_attempt(&at, s, slots[used].side, slots[used].trunk, false));
      }
      if (done) break;
      if (flags & proute_search::kPinExitDirsOnly) continue;
      // Stage 2: the shape's own side when stage 1 did not search it.
      if (!(exits & d) || preferred_only) {
        int32_t distance = 0;
        if (shape_typ* t = pin_side_trunk(pin, d, b, s, &distance))
          if (take(pin_trunk_attempt(&at, s, d, t, false))) break;
      }
      // Stage 3: any trunk on a side the pin may exit from, beyond the slots
      // stage 1 tried.
      if (flags == 0 || preferred_only) continue;
      pin_slot any[4];
      for (int i = 0; i < 4; ++i) {
        const int side = kSides[i];
        any[i].side = side;
        if (!(exits & side)) continue;
        const pin_slot* kept = nullptr;
        for (const pin_slot& f : slots)
          if (f.side == side && f.trunk && f.value == -1) kept = &f;
        if (kept) {
          any[i].trunk = kept->trunk, any[i].value = -1;
          continue;
        }
        int32_t distance = 0;
        if (shape_typ* t = pin_any_side_trunk(pin, side, s, &distance)) any[i].trunk = t, any[i].value = distance;
      }
      sort_slots(any);
      for (int i = used; i < 4 && any[i].trunk && !done; ++i)
        done = take(pin_trunk_attempt(&at, s, any[i].side, any[i].trunk, true));
      if (done) break;
    }
    first_shape = false;
  }
  // One connection serves the pin: the one shaped or joined, else the first
  // left to the router; the others made on the way go.
  wire_typ* keep = joined;
  if (result == 1)
    for (wire_typ* w : at.made)
      if (live(w)) {
        keep = w;
        break;
      }
  for (wire_typ* w : at.made)
    if (w != keep) delete_slot_wire(&at, w);
  if ((result == 2 || result == 3) && !joined_from_first && !failed) reattach_pin_vias(pin, 1);
  return result;
}

}  // namespace

void reattach_pin_vias(term_typ* pin, int mode) {
  if (!pin) return;
  std::vector<wire_typ*> stubs;
  pin->rebuildLinks();
  for (const link_typ* l = pin->wireLinks(); l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); w && live(w) && wire_is_degenerate(w)) stubs.push_back(w);
  for (wire_typ* stub : stubs) {
    term_typ* v = stub->termFrom() == pin ? stub->termTo() : stub->termFrom();
    if (!v || !v->isVia() || !is_fanout_via(v)) continue;
    v->rebuildLinks();
    std::vector<wire_typ*> others;
    for (const link_typ* l = v->wireLinks(); l; l = l->next)
      if (auto* w = static_cast<wire_typ*>(l->item); w && w != stub && live(w)) others.push_back(w);
    if (mode == 1) {
      // The via carried one connection that was never shaped: it starts at
      // the pin again.
      if (others.size() != 1 || others[0]->shape) continue;
      wire_typ* w = others[0];
      if (w->termFrom() == v) irtu_WireSetTermfrom(w, pin, true, true);
      else if (w->termTo() == v) irtu_WireSetTermto(w, pin, true, true);
      else continue;
      if (guide_typ* g = w->guide) set_guide_ends(g, g->from == v ? pin : g->from, g->to == v ? pin : g->to);
    } else if (!others.empty()) {
      continue;
    }
    irtu_delete_wire(stub, nullptr, true, true, 0);
    // The fanout fixed the via so that routing keeps it; it goes here.
    v->setFixedFlag(false);
    irtu_delete_terminal(v, 0);
  }
  pin->rebuildLinks();
}

namespace {

// -- cell_row -------------------------------------------------------------------------------

struct rail_end {
  std::vector<shape_typ*> shapes;
  int32_t ylo = INT32_MAX, yhi = INT32_MIN;
  int zlo = INT32_MAX, zhi = INT32_MIN;  // clamped to the signal layers
  bool present() const { return !shapes.empty(); }
};

struct row_cell {
  place_typ* component;
  box_typ box;
  rail_end left, right;
};

// The pin shapes of the net nearest to the cell's left and right edges.
void find_rail_ends(row_cell* c, const net_typ* n) {
  c->left = rail_end();
  c->right = rail_end();
  int64_t best_l = INT64_MAX, best_r = INT64_MAX;
  std::vector<shape_typ*> left, right;
  for (term_typ* p = c->component->pins; p; p = p->next_in_list) {
    if (p->pnet != n) continue;
    for (shape_typ* s = p->shape; s; s = s->next) {
      if (!on_signal_layers(s)) continue;
      const int64_t dl = int64_t{s->xlo} - c->box.xlo, dr = int64_t{c->box.xhi} - s->xhi;
      if (dl < best_l) best_l = dl, left.clear();
      if (dl == best_l) left.push_back(s);
      if (dr < best_r) best_r = dr, right.clear();
      if (dr == best_r) right.push_back(s);
    }
  }
  auto fill = [](rail_end* e, std::vector<shape_typ*>& v) {
    std::stable_sort(v.begin(), v.end(), [](const shape_typ* a, const shape_typ* b) { return a->ylo < b->ylo; });
    for (shape_typ* s : v) {
      e->shapes.push_back(s);
      e->ylo = std::min(e->ylo, s->ylo);
      e->yhi = std::max(e->yhi, s->yhi);
      e->zlo = std::min(e->zlo, std::max<int>(s->zlo, proute.lowest_signal_layer));
      e->zhi = std::max(e->zhi, std::min<int>(s->zhi, proute.highest_signal_layer));
    }
  };
  fill(&c->left, left);
  fill(&c->right, right);
}

// Joins the shapes of two rail ends in step; true when something was left
// to the router.
bool connect_rail_ends(const rail_end& a, const rail_end& b) {
  bool left = false;
  for (size_t i = 0; i < a.shapes.size() && i < b.shapes.size(); ++i) {
    shape_typ* s1 = a.shapes[i];
    shape_typ* s2 = b.shapes[i];
    term_typ* t1 = s1->term();
    term_typ* t2 = s2->term();
    if (!t1 || !t2 || t1 == t2) continue;
    const bool meet = s1->xlo <= s2->xhi && s2->xlo <= s1->xhi && s1->ylo <= s2->yhi && s2->ylo <= s1->yhi &&
                      s1->zlo <= s2->zhi && s2->zlo <= s1->zhi;
    if (meet) continue;
    wire_typ* w = find_conn_at_term(t1, t2);
    if (w && live(w) && w->shape) continue;
    if (!w || !live(w)) w = new_power_connection(t1, t2);
    if (!w) continue;
    mark_for_routing(w);
    proute_add_made_wire(w);
    const int32_t fixed = power_wire_fixed_width(w);
    const int32_t width = fixed > 0 ? fixed : std::min(s1->yhi - s1->ylo, s2->yhi - s2->ylo);
    if (try_straight_wire(w, width)) continue;
    // The router routes it at the rails' width, not the layer's, within
    // the span of the two rail ends on the layers of both.
    set_power_wire_width(w, width);
    drop_wire_gpath(w);
    add_gpath_box(w, std::min(s1->xlo, s2->xlo), std::min(a.ylo, b.ylo), std::max(s1->xhi, s2->xhi),
                  std::max(a.yhi, b.yhi), std::min(a.zlo, b.zlo), std::max(a.zhi, b.zhi));
    left = true;
  }
  return left;
}

// Joins the rail end to the nearest vertical trunk in the direction (west
// or east, the other one when none lies there); false when none was joined.
bool connect_end_to_trunk(const rail_end& e, int direction, const row_cell& c) {
  const design_box b = signal_boundary_box();
  shape_typ* t = nullptr;
  if (direction == trunk_side::kWest)
    t = find_trunk(nullptr, trunk_lists.vertical, b.xlo, e.ylo, c.box.xlo, e.yhi, trunk_side::kWest, true, nullptr);
  else
    t = find_trunk(nullptr, trunk_lists.vertical, c.box.xhi, e.ylo, b.xhi, e.yhi, trunk_side::kEast, true, nullptr);
  if (!t) return false;
  shape_typ* widest = nullptr;
  for (shape_typ* s : e.shapes) {
    const term_typ* ts = s->term();
    if (!ts || ts->y < t->ylo || ts->y > t->yhi) continue;
    if (!widest || s->xhi - s->xlo > widest->xhi - widest->xlo) widest = s;
  }
  if (!widest) return false;
  term_typ* ts = widest->term();
  bool joined = false;
  if (!connect_to_trunk(t, ts, static_cast<int32_t>(cx(t)), ts->y, direction, &joined)) return false;
  if (joined) return true;
  wire_typ* w = proute_current_wire;
  if (!w) return true;
  const int32_t width = set_power_wire_width(w, widest->yhi - widest->ylo);
  // A pin of the net standing for the trunk is no target the power router
  // shapes a join to: the router routes it at the rail's width.
  if (t->objKind() == OBJ_TERM && power_target_class(t->term()) == 0) return false;
  if (try_straight_wire(w, width)) return true;
  // A rail end and a trunk without a layer in common: the straight wire on
  // a layer of the rail with a stack of vias up or down to the trunk.
  const int low = std::min(widest->zlo, t->zlo), high = std::max(widest->zhi, t->zhi);
  const int side = cx(widest) < cx(t) ? escape_side::kRight : escape_side::kLeft;
  const int vias_before = net_via_count(w->net());
  if (insert_wire_on_layers(w, widest, low, high, t, widest, width, side, proute_use_square_array())) {
    proute_counters.vias += std::max(0, net_via_count(w->net()) - vias_before);
    proute_count_success();
    return true;
  }
  // Left to the router along a corridor from the trunk's near side to the
  // cell's far side over the rail end's height; between the rail's layers
  // and the trunk's, a box over the trunk where the wire steps to its
  // layer, and that via step takes the array that fits the rail's width.
  const int32_t xlo = direction == trunk_side::kWest ? t->xlo : c.box.xlo;
  const int32_t xhi = direction == trunk_side::kWest ? c.box.xhi : t->xhi;
  drop_wire_gpath(w);
  if (e.zhi < t->zlo) {
    add_gpath_box(w, xlo, e.ylo, xhi, e.yhi, e.zlo, t->zlo - 1);
    add_gpath_box(w, t->xlo, e.ylo, t->xhi, e.yhi, e.zhi + 1, t->zlo);
    adjust_wire_via(w, 2, e.zhi, width, 1, t->zlo, width, false);
  } else if (e.zlo > t->zhi) {
    add_gpath_box(w, xlo, e.ylo, xhi, e.yhi, t->zhi + 1, e.zhi);
    add_gpath_box(w, t->xlo, e.ylo, t->xhi, e.yhi, t->zhi, e.zlo - 1);
    adjust_wire_via(w, 2, e.zlo, width, 1, t->zhi, width, false);
  } else {
    add_gpath_box(w, xlo, e.ylo, xhi, e.yhi, e.zlo, e.zhi);
  }
  // Not joined yet: the net is left over, so the router's completion runs.
  return false;
}

}  // namespace

bool try_straight_wire(wire_typ* w, int32_t width) {
  term_typ* a = w->termFrom();
  term_typ* b = w->termTo();
  if (!a || !b || w->shape || (a->x != b->x && a->y != b->y) || (a->x == b->x && a->y == b->y)) return false;
  int layer = std::max(a->zlo, b->zlo);
  if (layer > std::min(a->zhi, b->zhi)) return false;
  if (width <= 0) width = proute.route_width > 0 ? proute.route_width : layer_plain_width(layer);
  if (width <= 0) return false;
  const int32_t h = width / 2;
  const int dir = a->y == b->y ? (b->x > a->x ? DIR_E : DIR_W) : (b->y > a->y ? DIR_N : DIR_S);
  shape_typ* s = new_layer_shape(PATH, OBJ_WIRE, dir, a->x, a->y, b->x, b->y, width, std::min(a->x, b->x) - h,
                              std::min(a->y, b->y) - h, std::max(a->x, b->x) + h, std::max(a->y, b->y) + h, layer, w);
  // The conflict test reads the wire's shapes through the shape's owner.
  w->shape = s;
  zone_add_shape(s);
  if (list_has_conflict(s, 3, 0)) {
    unzone_shape(s);
    w->shape = nullptr;
    delete_shape(s);
    return false;
  }
  w->width = width;
  w->layer = static_cast<uint8_t>(layer);
  w->setSelectedMark(false);
  // Routed and kept: the router's completion must not route it again at
  // the net's width.
  w->setType(WIRE_ATTEMPTED);
  w->setProtectedMark(true);
  proute_count_success();
  return true;
}

void clear_eco_areas() {
  eco_corridors.clear();
  eco_trunk_ends.clear();
}

void shrink_wires_in_eco_areas() { shrink_wires_in_areas(eco_corridors, eco_trunk_ends); }

void pin_trunk_route() {
  protect_command_nets(PROTECT_ON);
  bool left_over = false;
  int refresh = 0;
  for (net_list_typ* e = proute.proute_nets; e && !proute_stopped(); e = e->next) {
    collect_trunks(e->net, false);
    for (pcell_typ* c = proute.proute_cells; c; c = c->next)
      for (term_typ* p = c->component->pins; p; p = p->next_in_list)
        if (pin_matches(p, e) && connect_pin(p) == 1) left_over = true;
    process_pending_events();
    end_net(&refresh);
  }
  // What the pins' own tries left unshaped (a via stacked on the pin and an
  // escape were tried before the second try) goes to the router, along its
  // corridor.
  if (left_over && !proute_stopped()) proute_complete_with_router();
  if (proute.eco) shrink_wires_in_eco_areas();
  release_power_gpaths();
  finish_command_nets();
  free_proute_cells();
  free_trunks();
}

void cell_row_route() {
  std::vector<row_cell> cells;
  for (pcell_typ* c = proute.proute_cells; c; c = c->next) {
    bool on_net = false;
    for (const term_typ* p = c->component->pins; p && !on_net; p = p->next_in_list)
      for (const net_list_typ* e = proute.proute_nets; e && !on_net; e = e->next) on_net = p->pnet == e->net;
    if (on_net) cells.push_back({c->component, component_pin_box(c->component), {}, {}});
  }
  std::map<int32_t, int> heights;
  int32_t mode = 0;
  int mode_count = 0;
  for (const row_cell& c : cells) {
    const int32_t h = c.box.yhi - c.box.ylo;
    const int n = ++heights[h];
    if (n > mode_count) mode = h, mode_count = n;
  }
  if (mode > 0)
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [&](const row_cell& c) {
                                 const int32_t h = c.box.yhi - c.box.ylo;
                                 return h < mode / 2 || h > 2 * mode;
                               }),
                cells.end());
  std::stable_sort(cells.begin(), cells.end(), [](const row_cell& a, const row_cell& b) { return a.box.xlo < b.box.xlo; });
  std::vector<std::vector<row_cell>> rows;  // newest row last
  for (const row_cell& c : cells) {
    bool placed = false;
    for (auto r = rows.rbegin(); r != rows.rend() && !placed; ++r) {
      const box_typ& f = r->front().box;
      const int64_t overlap = int64_t{std::min(f.yhi, c.box.yhi)} - std::max(f.ylo, c.box.ylo);
      const int64_t smaller = std::min(int64_t{f.yhi} - f.ylo, int64_t{c.box.yhi} - c.box.ylo);
      if (overlap > 0 && smaller / 2 < overlap) {
        r->push_back(c);
        placed = true;
      }
    }
    if (!placed) rows.push_back({c});
  }
  protect_command_nets(PROTECT_ON);
  bool left_over = false;
  int refresh = 0;
  for (net_list_typ* e = proute.proute_nets; e && !proute_stopped(); e = e->next) {
    collect_trunks(e->net, false);
    for (auto& row : rows) {
      for (row_cell& c : row) find_rail_ends(&c, e->net);
      bool first = true;
      for (size_t i = 0; i < row.size(); ++i) {
        row_cell& c = row[i];
        if (!c.left.present() && !c.right.present()) continue;
        if (c.left.present() && c.right.present() && connect_rail_ends(c.left, c.right)) left_over = true;
        if (first) {
          if (!connect_end_to_trunk(c.left.present() ? c.left : c.right, trunk_side::kWest, c)) left_over = true;
          first = false;
        }
        const rail_end& end = c.right.present() ? c.right : c.left;
        row_cell* next = nullptr;
        for (size_t j = i + 1; j < row.size() && !next; ++j)
          if (row[j].left.present() || row[j].right.present()) next = &row[j];
        shape_typ* gap_trunk = nullptr;
        if (next) {
          const rail_end& ne = next->left.present() ? next->left : next->right;
          const int32_t ylo = std::max(std::min(end.ylo, ne.ylo), c.box.ylo);
          const int32_t yhi = std::min(std::max(end.yhi, ne.yhi), c.box.yhi);
          const int32_t x1 = end.shapes.front()->xlo, x2 = next->box.xlo;
          gap_trunk = find_trunk(nullptr, trunk_lists.vertical, x1, ylo, x2, yhi, trunk_side::kEast, false, nullptr);
          if (!gap_trunk)
            gap_trunk = find_trunk(nullptr, trunk_lists.vertical, x1, ylo, x2, yhi, trunk_side::kWest, false, nullptr);
        }
        if (!next || gap_trunk) {
          // The last cell of a row failing to reach a trunk to its east is
          // not left over.
          if (!connect_end_to_trunk(end, trunk_side::kEast, c) && gap_trunk) left_over = true;
          first = true;
        } else if (connect_rail_ends(end, next->left.present() ? next->left : next->right)) {
          left_over = true;
        }
      }
    }
    end_net(&refresh);
  }
  if (left_over && !proute_stopped()) proute_complete_with_router();
  release_power_gpaths();
  finish_command_nets();
  free_proute_cells();
  free_trunks();
}

namespace {

// -- io_ring --------------------------------------------------------------------------------

struct io_pad {
  place_typ* component;
  box_typ box;
};

// The side of the design edge the pad sits on.
int pad_side(const box_typ& b, const design_box& d) {
  const int64_t left = int64_t{b.xlo} - d.xlo, bottom = int64_t{b.ylo} - d.ylo;
  const int64_t right = int64_t{d.xhi} - b.xhi, top = int64_t{d.yhi} - b.yhi;
  const int64_t m = std::min(bottom, left);
  if (top < std::min(right, m)) return trunk_side::kNorth;
  if (right < m) return trunk_side::kEast;
  if (bottom < left) return trunk_side::kSouth;
  return trunk_side::kWest;
}

bool along_y(int side) { return side == trunk_side::kWest || side == trunk_side::kEast; }

// A ring property of the pad (the component's, else its image's) in
// database units; false when neither gives a number.
bool ring_property(place_typ* c, const char* name, int32_t* out) {
  int kind = PROP_COMPONENT, value_kind = 0;
  property_value_text v;
  if (find_object_property(c, &kind, name, &v, &value_kind, false) != 0) return false;
  if (value_kind == prop_kind::kInteger) {
    *out = v.int_value;
  } else if (value_kind == prop_kind::kReal) {
    *out = static_cast<int32_t>(std::lround(v.real_value));
  } else {
    char* end = nullptr;
    const long n = std::strtol(v.text.c_str(), &end, 10);
    if (end == v.text.c_str()) return false;
    *out = static_cast<int32_t>(n);
  }
  return true;
}

// The stretch across the pad's edge where its ring pins lie: io_ring_min
// to io_ring_max from the pad's origin into its box (the whole box without
// them), less one unit at the end away from the edge.  Left and right pads
// measure in x, bottom and top pads in y.
void ring_band(const io_pad& p, int side, int64_t* lo, int64_t* hi) {
  const bool in_x = along_y(side);
  const int64_t box_lo = in_x ? p.box.xlo : p.box.ylo, box_hi = in_x ? p.box.xhi : p.box.yhi;
  int32_t least = 0, most = 0;
  if (ring_property(p.component, "io_ring_min", &least) && ring_property(p.component, "io_ring_max", &most)) {
    const int64_t origin = in_x ? p.component->x : p.component->y;
    if (origin - box_lo <= box_hi - origin) *lo = origin + least, *hi = origin + most;
    else *lo = origin - most, *hi = origin - least;
  } else {
    *lo = box_lo, *hi = box_hi;
  }
  if (side == trunk_side::kEast || side == trunk_side::kNorth) ++*lo;
  else --*hi;
}

// A pin shape is a ring pin when it lies within the band across the edge,
// or, outside it, against one of the pad's ends along the edge.
bool ring_pin_shape(const shape_typ* s, const io_pad& p, int side) {
  int64_t lo = 0, hi = 0;
  ring_band(p, side, &lo, &hi);
  const bool in_x = along_y(side);
  const int64_t s_lo = in_x ? s->xlo : s->ylo, s_hi = in_x ? s->xhi : s->yhi;
  if (s_lo >= lo && s_hi <= hi) return true;
  return in_x ? (s->ylo == p.box.ylo || s->yhi == p.box.yhi) : (s->xlo == p.box.xlo || s->xhi == p.box.xhi);
}

bool ring_pin(const term_typ* t, const io_pad& p, int side) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (ring_pin_shape(s, p, side)) return true;
  return false;
}

// The ring pin of the pad on the net nearest to its low (or high) end along
// the side.
term_typ* end_pin(const io_pad& p, const net_typ* n, int side, bool high) {
  term_typ* best = nullptr;
  for (term_typ* t = p.component->pins; t; t = t->next_in_list) {
    if (t->pnet != n || !t->shape || !ring_pin(t, p, side)) continue;
    const int32_t a = along_y(side) ? t->y : t->x;
    if (!best) best = t;
    const int32_t b = along_y(side) ? best->y : best->x;
    if (high ? a > b : a < b) best = t;
  }
  return best;
}

box_typ term_box(const term_typ* t) {
  box_typ b(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  for (const shape_typ* s = t->shape; s; s = s->next)
    b.set(std::min(b.xlo, s->xlo), std::min(b.ylo, s->ylo), std::max(b.xhi, s->xhi), std::max(b.yhi, s->yhi));
  return b;
}

int term_low_layer(const term_typ* t) {
  int z = INT32_MAX;
  for (const shape_typ* s = t->shape; s; s = s->next) z = std::min<int>(z, s->zlo);
  return z;
}

int term_high_layer(const term_typ* t) {
  int z = INT32_MIN;
  for (const shape_typ* s = t->shape; s; s = s->next) z = std::max<int>(z, s->zhi);
  return z;
}

// The corridor of a ring join left to the router, at the smaller of the two
// pins' extents across the side, on the layers from the lower pin to the
// higher: one box over both pins when they face each other along the side,
// else an L that leads from a along the side and across to b.
void give_ring_corridor(wire_typ* w, const term_typ* a, const term_typ* b, int side) {
  const box_typ pa = term_box(a), pb = term_box(b);
  if (pa.xlo > pa.xhi || pb.xlo > pb.xhi) return;
  const bool in_y = along_y(side);
  int32_t width = in_y ? std::min(pa.xhi - pa.xlo, pb.xhi - pb.xlo) : std::min(pa.yhi - pa.ylo, pb.yhi - pb.ylo);
  if (width <= 0) return;
  width = set_power_wire_width(w, width);
  const int low = std::min(term_low_layer(a), term_low_layer(b));
  const int high = std::max(term_high_layer(a), term_high_layer(b));
  drop_wire_gpath(w);
  const bool facing = in_y ? pa.xlo < pb.xhi && pb.xlo < pa.xhi : pa.ylo < pb.yhi && pb.ylo < pa.yhi;
  if (facing) {
    add_gpath_box(w, std::min(pa.xlo, pb.xlo), std::min(pa.ylo, pb.ylo), std::max(pa.xhi, pb.xhi),
                  std::max(pa.yhi, pb.yhi), low, high);
    return;
  }
  const int32_t h = width / 2;
  const int32_t ax = static_cast<int32_t>((int64_t{pa.xlo} + pa.xhi) / 2), ay = static_cast<int32_t>((int64_t{pa.ylo} + pa.yhi) / 2);
  const int32_t bx = static_cast<int32_t>((int64_t{pb.xlo} + pb.xhi) / 2), by = static_cast<int32_t>((int64_t{pb.ylo} + pb.yhi) / 2);
  if (in_y) {
    add_gpath_box(w, ax - h, std::min(ay, by) - h, ax + h, std::max(ay, by) + h, low, high);
    add_gpath_box(w, std::min(ax, bx) - h, by - h, std::max(ax, bx) + h, by + h, low, high);
  } else {
    add_gpath_box(w, std::min(ax, bx) - h, ay - h, std::max(ax, bx) + h, ay + h, low, high);
    add_gpath_box(w, bx - h, std::min(ay, by) - h, bx + h, std::max(ay, by) + h, low, high);
  }
}

// Joins two ring pins; true when the connection was left to the router.
bool join_ring_pins(term_typ* a, term_typ* b, int side) {
  if (!a || !b || a == b) return false;
  for (const shape_typ* s = a->shape; s; s = s->next)
    for (const shape_typ* o = b->shape; o; o = o->next)
      if (s->xlo <= o->xhi && o->xlo <= s->xhi && s->ylo <= o->yhi && o->ylo <= s->yhi && s->zlo <= o->zhi &&
          o->zlo <= s->zhi)
        return false;
  wire_typ* w = find_wire_between(a->pnet, a, b);
  if (w && live(w) && w->shape) return false;
  if (!w || !live(w)) w = new_power_connection(a, b);
  if (!w) return false;
  mark_for_routing(w);
  proute_add_made_wire(w);
  if (try_straight_wire(w, 0)) return false;
  give_ring_corridor(w, a, b, side);
  return true;
}

}  // namespace

void io_ring_route() {
  const design_box d = signal_boundary_box();
  std::map<int, std::vector<io_pad>> rows;
  for (pcell_typ* c = proute.proute_cells; c; c = c->next) {
    const box_typ b = component_pin_box(c->component);
    rows[pad_side(b, d)].push_back({c->component, b});
  }
  for (auto& [side, row] : rows)
    std::stable_sort(row.begin(), row.end(), [side = side](const io_pad& a, const io_pad& b) {
      return along_y(side) ? a.box.ylo < b.box.ylo : a.box.xlo < b.box.xlo;
    });
  // Without named nets, the nets of the pads' ring pins are the ring nets.
  if (!proute.nets_given)
    for (const auto& [side, row] : rows)
      for (const io_pad& p : row)
        for (const term_typ* t = p.component->pins; t; t = t->next_in_list)
          if (t->pnet && ring_pin(t, p, side)) net_list_add(&proute.proute_nets, t->pnet);
  bool left_over = false;
  int refresh = 0;
  for (net_list_typ* e = proute.proute_nets; e && !proute_stopped(); e = e->next) {
    for (const auto& [side, row] : rows)
      for (size_t i = 0; i + 1 < row.size(); ++i)
        if (join_ring_pins(end_pin(row[i], e->net, side, true), end_pin(row[i + 1], e->net, side, false), side))
          left_over = true;
    // The corners: the end pads of adjacent edges nearest each corner.
    const std::pair<int, int> corners[] = {{trunk_side::kWest, trunk_side::kSouth},
                                           {trunk_side::kWest, trunk_side::kNorth},
                                           {trunk_side::kEast, trunk_side::kSouth},
                                           {trunk_side::kEast, trunk_side::kNorth}};
    for (const auto& [vs, hs] : corners) {
      if (!rows.count(vs) || !rows.count(hs) || rows[vs].empty() || rows[hs].empty()) continue;
      const bool top = hs == trunk_side::kNorth, right = vs == trunk_side::kEast;
      const io_pad& v = top ? rows[vs].back() : rows[vs].front();
      const io_pad& h = right ? rows[hs].back() : rows[hs].front();
      if (join_ring_pins(end_pin(v, e->net, vs, top), end_pin(h, e->net, hs, right), vs)) left_over = true;
    }
    end_net(&refresh);
  }
  if (left_over && !proute_stopped()) proute_complete_with_router();
  release_power_gpaths();
  for (net_list_typ* e = proute.proute_nets; e; e = e->next) {
    for (wire_typ* w = e->net->first_wire; w; w = w->next_in_net) w->setSelectedMark(false);
    protect_net_wires(e->net, PROTECT_ON, PROTECT_ALL, 0, 0);
  }
  free_proute_cells();
}
