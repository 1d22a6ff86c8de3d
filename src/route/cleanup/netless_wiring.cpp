#include "route/cleanup/netless_wiring.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/shapes/shape_report.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "rules/layer_rules.h"
#include "database/rule_record.h"
#include "database/breakup.h"
#include "runtime/controls.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "undo/undo.h"

namespace {

constexpr const char* kOrphanNet = "Orphan_net";

bool netless_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

const shape_typ* last_shape(const wire_typ* w) {
  const shape_typ* s = w->shape;
  while (s && s->next) s = s->next;
  return s;
}

bool point_in_shape(const shape_typ* s, int32_t x, int32_t y, int32_t reach) {
  if (x < static_cast<int64_t>(s->xlo) - reach || x > static_cast<int64_t>(s->xhi) + reach ||
      y < static_cast<int64_t>(s->ylo) - reach || y > static_cast<int64_t>(s->yhi) + reach)
    return false;
  if (s->shapeKind() != CIRCLE) return true;
  const int64_t r = s->diameter / 2 + reach, dx = static_cast<int64_t>(x) - s->xpt, dy = static_cast<int64_t>(y) - s->ypt;
  return dx * dx + dy * dy <= r * r;
}

// Terminals that the wire-end search never takes: those hidden from
// picking, and a component pin on no net.
bool excluded(const term_typ* t) {
  if (t->kind_word & term_kind::kPickHidden) return true;
  return !t->pnet && t->isComponentPin();
}

// The terminal counts for a wire end of the net: one without a net (or of
// the unused pins) only as a via or a junction point, none of another net.
bool counts_for(const term_typ* t, const net_typ* net) {
  if (excluded(t)) return false;
  const bool unused = t->pnet && t->pnet->name && std::string(t->pnet->name) == "+UNUSED_PINS+";
  if ((!t->pnet || unused) && !t->isVia() && t->node() != XYZ) return false;
  return !net || !t->pnet || t->pnet == net;
}

int64_t box_area(const term_typ* t) {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  t->bbox(&xlo, &ylo, &xhi, &yhi);
  return (static_cast<int64_t>(xhi) - xlo) * (static_cast<int64_t>(yhi) - ylo);
}

void add_wire_to_net(wire_typ* w, net_typ* net) {
  irtu_ChangeWireNet(w, net);
  for (term_typ* t : {w->from, w->to})
    if (t && !t->pnet && !t->isComponentPin()) irtu_add_term_to_net(t, net);
}

// The netless wires of the running assignment: no net lists them, and
// their terminals need not link them.
const std::vector<wire_typ*>* netless_wires = nullptr;

std::vector<wire_typ*> wires_of(const term_typ* t) {
  std::vector<wire_typ*> out;
  for (const link_typ* l = t->wireLinks(); l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); netless_live(w)) out.push_back(w);
  for (wire_typ* w : netless_wires ? *netless_wires : std::vector<wire_typ*>{})
    if (netless_live(w) && (w->from == t || w->to == t) && std::find(out.begin(), out.end(), w) == out.end())
      out.push_back(w);
  return out;
}

std::vector<wire_typ*> take_netless_list() {
  std::vector<wire_typ*> wires;
  for (wire_typ* w = first_netless_wire(); w; w = w->list_link) wires.push_back(w);
  set_first_netless_wire(nullptr);
  return wires;
}

void put_back(wire_typ* w) {
  w->list_link = first_netless_wire();
  set_first_netless_wire(w);
}

// A via of a net whose copper on the layer covers the point.  The vias are
// walked rather than searched in the index: the load joins its wiring
// before it zones the vias of nets.
term_typ* netted_via_covering(const term_typ* at, int layer, int32_t reach) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (t == at || !t->isVia() || excluded(t) || t->zlo > layer || t->zhi < layer) continue;
      for (const shape_typ* s = t->shape; s; s = s->next)
        if (layer >= s->zlo && layer <= s->zhi && point_in_shape(s, at->x, at->y, reach)) return t;
    }
  return nullptr;
}

// A terminal of a net whose copper on one of the layers covers the point.
term_typ* netted_term_covering(const term_typ* at, int32_t reach) {
  for (int layer = std::max<int>(at->zlo, 1); layer <= at->zhi; ++layer) {
    ZoneSearch* z = zone_search_box(at->x - reach, at->y - reach, at->x + reach, at->y + reach, layer, 0, OBJ_TERM);
    term_typ* found = nullptr;
    for (shape_typ* s = zone_search_next(z); s && !found; s = zone_search_next(z)) {
      term_typ* t = s->objKind() == OBJ_TERM ? s->term() : nullptr;
      if (!t || t == at || !t->pnet || excluded(t) || t->node() == XYZ) continue;
      if (point_in_shape(s, at->x, at->y, reach)) found = t;
    }
    z->release();
    if (!found) found = netted_via_covering(at, layer, reach);
    if (found) return found;
  }
  return nullptr;
}

// The junction point's wires end on the terminal instead, and the point
// goes.
void replace_junction(term_typ* point, term_typ* by) {
  for (wire_typ* w : wires_of(point)) {
    if (w->from == point) irtu_WireSetTermfrom(w, by, true, true);
    if (w->to == point) irtu_WireSetTermto(w, by, true, true);
  }
  irtu_delete_terminal(point, 0);
}

}  // namespace

int32_t layer_default_width(int layer) {
  const rule_typ* r = layer_own_rule(layer);
  if (r && r->width > 0) return r->width;
  return std::max(design_default_rule().width, 0);
}

bool term_covers_wire_end(const term_typ* term, const shape_typ* shape) {
  const int32_t width = layer_default_width(shape->zlo);
  for (const shape_typ* s = term->node() == XYZ ? nullptr : term->shape; s; s = s->next) {
    if (s->zlo > shape->zlo || s->zhi < shape->zhi) continue;
    const int64_t xlo = std::max(s->xlo, shape->xlo), xhi = std::min(s->xhi, shape->xhi);
    const int64_t ylo = std::max(s->ylo, shape->ylo), yhi = std::min(s->yhi, shape->yhi);
    if (xlo > xhi || ylo > yhi) continue;
    if (xhi - xlo >= width || yhi - ylo >= width) return true;
  }
  return false;
}

term_typ* find_term_over_wire_end(net_typ* net, const shape_typ* end_shape, const term_typ* other_end) {
  if (!end_shape) return nullptr;
  const bool second = other_end != nullptr;
  const int32_t x = second ? end_shape->xsize : end_shape->xpt, y = second ? end_shape->ysize : end_shape->ypt;
  const int32_t dx = end_shape->xsize - end_shape->xpt, dy = end_shape->ysize - end_shape->ypt;
  if ((dx != 0) == (dy != 0)) return nullptr;
  // The part of the end cap beyond the end point, away from the segment.
  int32_t xlo = end_shape->xlo, ylo = end_shape->ylo, xhi = end_shape->xhi, yhi = end_shape->yhi;
  const int sign = (dx + dy > 0) != second ? -1 : 1;  // which way "beyond" runs
  if (dx == 0) {
    if (sign < 0) yhi = y;
    else ylo = y;
  } else {
    if (sign < 0) xhi = x;
    else xlo = x;
  }
  term_typ* result = nullptr;
  for (int layer = std::max<int>(end_shape->zlo, 1); layer <= end_shape->zhi && !result; ++layer) {
    ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, layer, 0, OBJ_TERM);
    for (shape_typ* s = zone_search_next(z); s && !result; s = zone_search_next(z)) {
      term_typ* t = s->objKind() == OBJ_TERM ? s->term() : nullptr;
      if (!t || t == other_end || excluded(t)) continue;
      if (net && !(t->pnet == net || (!t->pnet && t->isVia()))) continue;
      if (term_covers_wire_end(t, end_shape)) result = t;
    }
    z->release();
  }
  return result;
}

term_typ* create_pseudo_pin(net_typ* net, const wire_typ* wire, const shape_typ* end_shape, int32_t x, int32_t y,
                            int layer, const term_typ* other_end, bool fallback, bool* created) {
  if (created) *created = false;
  bool wire_ends_here = false;
  term_typ* chosen = nullptr;  // a pin, metal or SMD pad
  term_typ* nearest_via = nullptr;
  int64_t via_distance = 0;
  term_typ* pseudo = nullptr;
  ZoneSearch* z = zone_search_box(x, y, x, y, layer, 0, 0);
  for (shape_typ* s = zone_search_next(z); s; s = zone_search_next(z)) {
    if (s->objKind() == OBJ_WIRE) {
      const wire_typ* w = s->wire();
      if (!w || w == wire || nearest_via || pseudo || wire_ends_here) continue;
      const bool starts = s == w->shape && s->xpt == x && s->ypt == y;
      const bool ends = !s->next && s->xsize == x && s->ysize == y;
      wire_ends_here = starts || ends;
      continue;
    }
    term_typ* t = s->objKind() == OBJ_TERM ? s->term() : nullptr;
    if (!t || !counts_for(t, net)) continue;
    if (is_polygon_piece(s) && !point_in_shape(s, x, y, 0)) continue;
    const bool pinned = t->isMetalPinOrSmd();
    const bool anywhere = is_ic_mode() && t->node() != XYZ && t->node() != AREA;
    if (!anywhere && (t->x != x || t->y != y)) continue;
    if (pinned) {
      if (!is_ic_mode()) {
        chosen = t;
        break;
      }
      if (!chosen || box_area(t) > box_area(chosen)) chosen = t;
    } else if (t->isVia()) {
      const int64_t d = std::llabs(static_cast<int64_t>(t->x) - x) + std::llabs(static_cast<int64_t>(t->y) - y);
      if (!nearest_via || d < via_distance) nearest_via = t, via_distance = d;
    } else if (t->node() == XYZ) {
      pseudo = t;
    }
  }
  z->release();
  if (chosen) return chosen;
  if (nearest_via) return nearest_via;
  if (pseudo) return pseudo;
  if (!wire_ends_here && fallback)
    if (term_typ* over = find_term_over_wire_end(net, end_shape, other_end)) return over;
  if (log_level > 3) {
    print_dbu_field("create pseudo pin at x", x, ' ');
    print_dbu_field("y", y, ' ');
    out_printf("%s=%d%c", "z", layer, '\n');
  }
  if (created) *created = true;
  return create_pseudo_term(x, y, layer, net, true);
}

net_typ* attach_wire_end_terms(net_typ* net, wire_typ* w) {
  const shape_typ* first = w ? w->shape : nullptr;
  if (!first) return nullptr;
  const int layer = first->zlo;
  if (!w->from) {
    term_typ* t = create_pseudo_pin(net, w, first, first->xpt, first->ypt, layer, nullptr, true, nullptr);
    irtu_WireSetTermfrom(w, t, true, true);
  }
  // The far end is looked for in the net of the first.
  net_typ* found = w->from ? w->from->pnet : nullptr;
  if (!w->to) {
    const shape_typ* last = last_shape(w);
    term_typ* t = create_pseudo_pin(found, w, last, last->xsize, last->ysize, layer, w->from, true, nullptr);
    if (t == w->from) t = create_pseudo_term(last->xsize, last->ysize, layer, found, true);
    irtu_WireSetTermto(w, t, true, true);
  }
  return found;
}

int assign_netless_wire(wire_typ* w) {
  if (!w->shape) {
    if (trace_output_on) out_printf("## Warning: try to put guide into net.\n");
    return -1;
  }
  net_typ* net = attach_wire_end_terms(nullptr, w);
  if (!net && w->to) net = w->to->pnet;
  if (w->from && w->from == w->to) {
    irtu_remove_wire_shapes(w, nullptr);
    irtu_delete_wire(w, nullptr, true, true, 0);
    return 0;
  }
  if (!net) {
    put_back(w);
    return 1;
  }
  if (w->to && w->to->pnet && w->to->pnet != net) {
    if (trace_output_on) out_printf("##  Connects net %s and net %s\n", net_name(net), net_name(w->to->pnet));
    irtu_WireSetTermto(w, nullptr, true, true);
    put_back(w);
    return 0;
  }
  add_wire_to_net(w, net);
  return 0;
}

void spread_net_from(term_typ* start, net_typ* net) {
  if (!start || !net) return;
  std::unordered_set<const term_typ*> seen{start};
  std::deque<term_typ*> queue{start};
  while (!queue.empty()) {
    term_typ* t = queue.front();
    queue.pop_front();
    for (wire_typ* w : wires_of(t)) {
      if (w->net()) continue;
      add_wire_to_net(w, net);
      term_typ* far = w->otherEnd(t);
      if (far && seen.insert(far).second && far->pnet == net) queue.push_back(far);
    }
  }
}

namespace {
void assign_netless_wires_once(bool use_width) {
  for (bool settled = true; first_netless_wire() && settled;) {
    settled = false;
    for (wire_typ* w : take_netless_list())
      if (!w->net() && assign_netless_wire(w) == 0) settled = true;
  }
  // The ends of the wires still without a net: a junction point on the
  // copper of a terminal of a net gives way to that terminal, and the net
  // spreads along the netless wires from there.
  std::vector<wire_typ*> left = take_netless_list();
  netless_wires = &left;
  std::unordered_set<const term_typ*> visited;
  for (wire_typ* w : left) {
    for (term_typ* end : {w->from, w->to}) {
      if (w->net() || !end || end->pnet || !visited.insert(end).second) continue;
      if (end->node() == XYZ && wires_of(end).size() >= 2) continue;
      const int32_t reach = use_width ? w->width / 2 : 0;
      term_typ* found = netted_term_covering(end, reach);
      if (!found) continue;
      if (end->node() == XYZ) {
        replace_junction(end, found);
        spread_net_from(found, found->pnet);
      } else {
        irtu_add_term_to_net(end, found->pnet);
        spread_net_from(end, found->pnet);
      }
    }
  }
  netless_wires = nullptr;
  for (auto it = left.rbegin(); it != left.rend(); ++it)
    if (!(*it)->net()) put_back(*it);
}
}  // namespace

void assign_netless_wires(bool use_width) {
  // A via that joins a net part of the way through the layers lets wires
  // on those layers find their net: the assignment runs again.
  for (bool again = true; again;) {
    assign_netless_wires_once(use_width);
    again = !is_ic_mode() && claim_netless_vias(false);
  }
}

namespace {
// A special net holds what was read without a net: it gives no net to
// what touches it.
bool claimable(const net_typ* net) { return net && !(net->flags & net_flags::kSpecial); }

// The net of a live wire whose copper holds the point on the layer (a path
// on its centre line).  The wires are walked rather than searched in the
// index: the load refreshes its wiring before it zones the wires.
net_typ* net_of_wire_at(int32_t x, int32_t y, int layer) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!netless_live(w)) continue;
      for (const shape_typ* s = w->shape; s; s = s->next)
        if (layer >= s->zlo && layer <= s->zhi &&
            (s->shapeKind() == PATH ? point_on_path_line(x, y, s) : point_in_shape(s, x, y, 0)))
          return n;
    }
  return nullptr;
}

// The net of the first terminal (and, unless terminals only, wire) at the
// point on the layer, the asking terminal aside.
net_typ* net_of_object_at(int32_t x, int32_t y, int layer, const term_typ* asking, bool terminals_only) {
  net_typ* net = nullptr;
  ZoneSearch* z = zone_search_box(x, y, x, y, layer, 0, 0);
  for (shape_typ* s = zone_search_next(z); s && !net; s = zone_search_next(z)) {
    if (s->objKind() != OBJ_TERM || !point_in_shape(s, x, y, 0)) continue;
    const term_typ* t = s->term();
    if (!t || t == asking || !claimable(t->pnet)) continue;
    if (terminals_only && t->node() == XYZ) continue;
    if (!is_ic_mode() && t->node() == METAL && t->pnet->isPower()) continue;
    net = t->pnet;
  }
  z->release();
  if (!net && !terminals_only) net = net_of_wire_at(x, y, layer);
  return net;
}

// The reader gives a via read without a net a special net of its own
// ("sp_net" and a number), holding that via alone.
bool is_netless_via_net(const net_typ* n) {
  return n->name && std::strncmp(n->name, "sp_net", 6) == 0 && !n->first_wire && n->first_term &&
         !n->first_term->pterm && n->first_term->isVia();
}

// The via leaves the special net it was read into for the net, and the
// emptied special net goes.
void move_netless_via(term_typ* via, net_typ* net) {
  net_typ* own = via->pnet;
  irtu_ChangeTermNet(via, net);
  if (own && !own->first_term && !own->first_wire) irtu_DeleteSpecialNet(own, 0);
}

net_typ* orphan_net() {
  net_typ* orphans = find_net(kOrphanNet);
  if (orphans) return orphans;
  orphans = irtu_create_net(kOrphanNet);
  emit_message("unclaimFixWire", kOrphanNet);
  if (!orphans) return nullptr;
  irtu_SaveNetFlags(orphans);
  orphans->flags |= net_flags::kSkip;
  return orphans;
}
}  // namespace

std::vector<term_typ*> netless_vias() {
  std::vector<term_typ*> vias;
  for (net_typ* n = first_special_net(); n; n = n->next)
    if (is_netless_via_net(n)) vias.push_back(n->first_term);
  return vias;
}

bool net_at_point(int32_t x, int32_t y, int layer, net_typ** net) {
  *net = net_of_object_at(x, y, layer, nullptr, false);
  return *net != nullptr;
}

bool claim_netless_vias(bool objects_only) {
  bool partial_via = false;
  for (term_typ* via : netless_vias()) {
    net_typ* net = nullptr;
    // Another terminal at the via first; then, unless only objects are
    // asked for, any copper of a net there.
    for (bool terminals_only : {true, false}) {
      if (net || (objects_only && !terminals_only)) break;
      for (const shape_typ* s = via->shape; s && !net; s = s->next)
        for (int z = s->zlo; z <= s->zhi && !net; ++z) net = net_of_object_at(via->x, via->y, z, via, terminals_only);
    }
    if (!net) continue;
    move_netless_via(via, net);
    if (via->zlo != 1 || via->zhi != design_layer_count) partial_via = true;
  }
  return partial_via;
}

void claim_fixed_orphans() {
  std::vector<wire_typ*> wires = take_netless_list();
  net_typ* orphans = nullptr;
  for (auto it = wires.rbegin(); it != wires.rend(); ++it) {
    wire_typ* w = *it;
    if (w->net() || !netless_live(w) || !w->fixed()) {
      put_back(w);
      continue;
    }
    if (!orphans) orphans = orphan_net();
    if (!orphans) return;
    add_wire_to_net(w, orphans);
  }
  for (term_typ* via : netless_vias()) {
    if (!via->fixed()) continue;
    if (!orphans) orphans = orphan_net();
    if (!orphans) return;
    move_netless_via(via, orphans);
  }
}

namespace {
// A special net of a name no special net has yet, as the reader names its
// own ("sp_net" and a number).
net_typ* new_keeping_net() {
  std::string name;
  for (int number = 1; name.empty() || special_net_named(name.c_str()); ++number) name = "sp_net" + std::to_string(number);
  return irtu_CreateSpecialNet(name.c_str(), false, false, 0);
}
}  // namespace

void keep_unclaimed_wires() {
  for (wire_typ* w : take_netless_list()) {
    if (w->net() || !netless_live(w) || !w->shape) continue;
    // Wires meeting at an end share the special net of the first of them.
    net_typ* net = nullptr;
    for (const term_typ* t : {w->from, w->to})
      if (!net && t && t->pnet && (t->pnet->flags & net_flags::kSpecial)) net = t->pnet;
    if (!net) net = new_keeping_net();
    if (net) add_wire_to_net(w, net);
  }
}

namespace {
// In the IC mode a wire may leave a via and come back onto its copper at
// another point, both ends taken by the via: its far end gets a junction
// point of its own, and the wires of the via on that layer that start or
// end at that point meet there instead.
void split_via_loops(net_typ* net) {
  std::vector<wire_typ*> loops;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (netless_live(w) && w->shape && w->from && w->from == w->to && w->from->isVia()) loops.push_back(w);
  for (wire_typ* w : loops) {
    term_typ* via = w->from;
    const shape_typ* first = w->shape;
    const shape_typ* last = last_shape(w);
    if (first->xpt == last->xsize && first->ypt == last->ysize) continue;
    const auto away = [via](int32_t x, int32_t y) {
      const int64_t dx = static_cast<int64_t>(x) - via->x, dy = static_cast<int64_t>(y) - via->y;
      return dx * dx + dy * dy;
    };
    const bool at_first = away(first->xpt, first->ypt) > away(last->xsize, last->ysize);
    const int32_t x = at_first ? first->xpt : last->xsize, y = at_first ? first->ypt : last->ysize;
    const int layer = at_first ? first->zlo : last->zlo;
    term_typ* point = create_pseudo_term(x, y, layer, net, true);
    if (!point) continue;
    if (at_first) irtu_WireSetTermfrom(w, point, true, true);
    else irtu_WireSetTermto(w, point, true, true);
    // The net's wires rather than the via's links: the refresh rebuilds
    // those later.
    for (wire_typ* other = net->first_wire; other; other = other->next_in_net) {
      if (other == w || !netless_live(other) || !other->shape) continue;
      const shape_typ* end = last_shape(other);
      if (other->from == via && other->shape->zlo == layer && other->shape->xpt == x && other->shape->ypt == y)
        irtu_WireSetTermfrom(other, point, true, true);
      else if (other->to == via && end->zlo == layer && end->xsize == x && end->ysize == y)
        irtu_WireSetTermto(other, point, true, true);
    }
  }
}
}  // namespace

void repair_wire_end_terms(net_typ* net, bool end_option) {
  if (!net) return;
  std::vector<wire_typ*> wires;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (netless_live(w) && (!w->from || !w->to)) wires.push_back(w);
  for (wire_typ* w : wires) {
    if (!w->shape) {
      if (!w->fixed()) irtu_delete_wire(w, nullptr, true, true, 0);
      continue;
    }
    const int layer = w->shape->zlo;
    const auto settle_end = [&](term_typ* t, bool created) {
      if (t->isVia() && !t->pnet) irtu_add_term_to_net(t, net);
      if (created) t->setFixedFlag(true);
    };
    if (!w->from) {
      // The far end is not passed: the cover test looks beyond this end.
      bool created = false;
      const shape_typ* first = w->shape;
      term_typ* t = create_pseudo_pin(net, w, first, first->xpt, first->ypt, layer, nullptr, end_option, &created);
      if (t == w->to) t = create_pseudo_term(first->xpt, first->ypt, layer, net, true), created = true;
      irtu_WireSetTermfrom(w, t, true, true);
      settle_end(t, created);
    }
    if (!w->to) {
      bool created = false;
      const shape_typ* last = last_shape(w);
      term_typ* t = create_pseudo_pin(net, w, last, last->xsize, last->ysize, layer, w->from, end_option, &created);
      if (t == w->from) t = create_pseudo_term(last->xsize, last->ysize, layer, net, true), created = true;
      irtu_WireSetTermto(w, t, true, true);
      settle_end(t, created);
    }
  }
  if (is_ic_mode()) split_via_loops(net);
}

void repair_wire_end_terms_all_nets(bool partial) {
  const bool end_option = is_ic_mode() || microvia || get_ctrl_value("originNotCover") > 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (!partial || (n->flags2 & breakup_flags::kChangedNet)) repair_wire_end_terms(n, end_option);
}
