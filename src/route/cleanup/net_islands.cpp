#include "route/cleanup/net_islands.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <vector>

#include "database/breakup.h"
#include "database/pour_copper.h"
#include "database/net.h"
#include "database/routing/net_merge.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "route/cleanup/component_conductors.h"
#include "route/cleanup/conflict_wiring.h"
#include "route/cleanup/refresh.h"
#include "undo/undo.h"

namespace {

// The island of each terminal of the net being joined.
std::unordered_map<const term_typ*, int> island_of;

bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

std::vector<wire_typ*> wires_at(const term_typ* t) {
  std::vector<wire_typ*> out;
  if (!t->pnet) return out;
  for (wire_typ* w = t->pnet->first_wire; w; w = w->next_in_net)
    if (live(w) && (w->from == t || w->to == t)) out.push_back(w);
  return out;
}

// Gives t's island, and everything the wires reach from it, the number.
void flood(term_typ* t, int number) {
  std::deque<term_typ*> queue{t};
  island_of[t] = number;
  while (!queue.empty()) {
    term_typ* at = queue.front();
    queue.pop_front();
    for (wire_typ* w : wires_at(at)) {
      term_typ* far = w->otherEnd(at);
      if (!far || island_of[far] == number) continue;
      island_of[far] = number;
      queue.push_back(far);
    }
  }
}

// The island with the higher number takes the lower one's number.
void merge_islands_of(term_typ* a, term_typ* b) {
  const int ia = island_of[a], ib = island_of[b];
  if (ia == ib) return;
  flood(ia < ib ? b : a, std::min(ia, ib));
}

bool point_on_shape(const shape_typ* s, int32_t x, int32_t y) {
  if (x < s->xlo || x > s->xhi || y < s->ylo || y > s->yhi) return false;
  if (s->shapeKind() != CIRCLE) return true;
  const int64_t r = s->diameter / 2, dx = static_cast<int64_t>(x) - s->xpt, dy = static_cast<int64_t>(y) - s->ypt;
  return dx * dx + dy * dy <= r * r;
}

bool ends_at(const wire_typ* w, int32_t x, int32_t y) {
  for (const term_typ* t : {w->from, w->to})
    if (t && t->x == x && t->y == y) return true;
  return false;
}

// A pair of wires of the net that cross on a layer away from their ends;
// false when there is none.
bool find_crossing(net_typ* net, shape_typ** first, shape_typ** second, int32_t* x, int32_t* y) {
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || !w->fixed()) continue;
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (!s->isPath()) continue;
      ZoneSearch* z = zone_search_box(s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, 0, OBJ_WIRE);
      bool found = false;
      for (shape_typ* o = zone_search_next(z); o && !found; o = zone_search_next(z)) {
        if (o->objKind() != OBJ_WIRE || !o->isPath() || o->zlo != s->zlo) continue;
        wire_typ* ow = o->wire();
        if (!ow || ow == w || !live(ow) || ow->net() != net || !shapes_touch(s, o, false)) continue;
        int32_t px = 0, py = 0;
        if (!path_line_intersection(s, o, px, py)) continue;
        if (ends_at(w, px, py) || ends_at(ow, px, py)) continue;
        *first = s, *second = o, *x = px, *y = py;
        found = true;
      }
      z->release();
      if (found) return true;
    }
  }
  return false;
}

// Vias are not bridged to pins or pads: the router joins them.
bool bridgeable(const term_typ* a, const term_typ* b) {
  const auto via_pin = [](const term_typ* v, const term_typ* p) { return v->isVia() && p->isPinOrSmd(); };
  return !via_pin(a, b) && !via_pin(b, a);
}

}  // namespace

int count_wire_islands(net_typ* net) {
  island_of.clear();
  int count = 0;
  for (term_typ* t = net->first_term; t; t = t->pterm) island_of[t] = 0;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (island_of[t] == 0) flood(t, ++count);
  return count;
}

wire_typ* add_bridge_wire(term_typ* a, term_typ* b, net_typ* net) {
  if (!a || !b || !net) return nullptr;
  wire_typ* tmpl = nullptr;
  for (wire_typ* w = net->first_wire; w && !tmpl; w = w->next_in_net)
    if (live(w) && !wire_bridged(w) && w->joinType() == JOIN_NONE) tmpl = w;
  wire_typ* w = irtu_create_wire(a, b, tmpl, true, 0);
  if (!w) return nullptr;
  irtu_WireSetBridged(w, true);
  irtu_SaveWireProtection(w);
  w->setProtectedMark(true);
  return w;
}

void join_crossing_wires(net_typ* net) {
  shape_typ* s = nullptr;
  shape_typ* o = nullptr;
  int32_t x = 0, y = 0;
  // Each split removes one crossing; a bound keeps a crossing that cannot
  // be split from holding the loop.
  for (int guard = 0; guard < 10000 && find_crossing(net, &s, &o, &x, &y); ++guard) {
    term_typ* point = create_pseudo_term(x, y, s->zlo, net, true);
    if (!point) return;
    make_tjunction(s, point, false, nullptr);
    make_tjunction(o, point, false, nullptr);
  }
}

int bridge_terms(net_typ* net, int islands) {
  std::vector<term_typ*> terms;
  for (term_typ* t = net->first_term; t; t = t->pterm) terms.push_back(t);
  for (term_typ* t : terms) {
    for (shape_typ* s = t->shape; s && islands > 1; s = s->next) {
      if (s->zlo == 0) continue;
      std::vector<term_typ*> touching;
      ZoneSearch* z = zone_search_box(s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, 0, OBJ_TERM);
      for (shape_typ* o = zone_search_next(z); o; o = zone_search_next(z)) {
        term_typ* r = o->objKind() == OBJ_TERM ? o->term() : nullptr;
        if (!r || r == t || !shapes_touch(s, o, false)) continue;
        if (std::find(touching.begin(), touching.end(), r) == touching.end()) touching.push_back(r);
      }
      z->release();
      for (term_typ* r : touching) {
        if (islands <= 1) break;
        // A junction point is a joint of wires, not copper of its own: the
        // contact step takes it onto the copper it lies on.
        if (r->node() == XYZ || t->node() == XYZ) continue;
        if (r->component() && !is_component_conductor(r)) continue;
        if (!bridgeable(r, t)) continue;
        if (!r->pnet && is_component_conductor(r)) {
          irtu_add_term_to_net(r, net);
          island_of[r] = 0;
        } else if (r->pnet != net || island_of[r] == island_of[t]) {
          continue;
        }
        add_bridge_wire(r, t, net);
        if (island_of[r] == 0) {
          flood(r, island_of[t]);
          continue;
        }
        merge_islands_of(r, t);
        --islands;
      }
    }
  }
  return islands;
}

int get_contact(net_typ* net) {
  int merged = 0;
  std::vector<term_typ*> points;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->node() == XYZ && !t->isVirtualMember()) points.push_back(t);
  for (term_typ* point : points) {
    term_typ* found = nullptr;
    for (term_typ* t = net->first_term; t && !found; t = t->pterm) {
      if (t->node() == XYZ) continue;
      // A pour's copper is what its refill leaves, not its outline: a
      // junction inside the outline is not yet on the pour's copper.
      if (is_pour(t)) continue;
      for (const shape_typ* s = t->shape; s && !found; s = s->next)
        if (s->zlo <= point->zlo && s->zhi >= point->zlo && point_on_shape(s, point->x, point->y)) found = t;
    }
    if (!found || island_of[found] == island_of[point]) continue;
    for (wire_typ* w : wires_at(point)) {
      if (w->from == point) irtu_WireSetTermfrom(w, found, true, true);
      if (w->to == point) irtu_WireSetTermto(w, found, true, true);
    }
    island_of.erase(point);
    irtu_delete_terminal(point, 0);
    flood(found, island_of[found]);
    ++merged;
  }
  return merged;
}

int attach_short(net_typ* net, int islands) {
  bool shaped = false;
  for (const wire_typ* w = net->first_wire; w && !shaped; w = w->next_in_net) shaped = live(w) && w->shape;
  if (!shaped) return islands;
  int joins = 0;
  std::vector<term_typ*> terms;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (!is_component_conductor(t) && !(t->node() == XYZ && wires_at(t).size() >= 2)) terms.push_back(t);
  for (term_typ* r : terms) {
    for (shape_typ* s = r->shape; s && islands > 1; s = s->next) {
      if (s->zlo == 0) continue;
      std::vector<shape_typ*> hits;
      ZoneSearch* z = zone_search_box(s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, 0, OBJ_WIRE);
      for (shape_typ* o = zone_search_next(z); o; o = zone_search_next(z))
        if (o->objKind() == OBJ_WIRE && shapes_touch(s, o, false)) hits.push_back(o);
      z->release();
      for (shape_typ* o : hits) {
        if (islands <= 1) break;
        wire_typ* w = o->wire();
        if (!w || !live(w) || w->net() != net || !w->from || !w->to) continue;
        if (island_of[w->from] == island_of[r] || w->shieldKind() == ShieldLoop) continue;
        // A lone junction point at an end of the wire on r's copper moves
        // onto r; otherwise r splits the wire.
        term_typ* lone = nullptr;
        for (term_typ* e : {w->from, w->to}) {
          if (lone || e->node() != XYZ || e->isVirtualMember() || wires_at(e).size() != 1) continue;
          if (e->zlo < s->zlo || e->zlo > s->zhi) continue;
          if (point_on_shape(s, e->x, e->y)) lone = e;
        }
        term_typ* far = w->from;
        // A dot tied at both ends to one terminal, as between two vias
        // stacked on one spot, reaches r by one end: cut in two it would
        // tie the two terminals twice.
        const shape_typ* piece = w->shape;
        const bool dot = piece && !piece->next && piece->xpt == piece->xsize && piece->ypt == piece->ysize;
        if (lone) {
          if (w->from == lone) irtu_WireSetTermfrom(w, r, true, true), far = w->to;
          else irtu_WireSetTermto(w, r, true, true);
        } else if (dot && w->from == w->to) {
          irtu_WireSetTermto(w, r, true, true);
        } else if (make_tjunction(o, r, false, nullptr) == 0) {
          continue;
        }
        ++joins;
        merge_islands_of(r, far);
        --islands;
      }
    }
  }
  if (joins) remove_unreached_terms(net);
  return islands;
}

void join_net_islands() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    // A skipped net takes part only when the partial refresh changed it.
    const bool changed = refresh_partial_mode && (n->flags2 & breakup_flags::kChangedNet);
    if ((n->flags & net_flags::kSkip) && !changed) continue;
    if (count_wire_islands(n) <= 1) continue;
    join_crossing_wires(n);
    int islands = count_wire_islands(n);
    if (islands > 1) islands = bridge_terms(n, islands);
    if (islands > 1 && get_contact(n) > 0) islands = count_wire_islands(n);
    if (islands > 1) attach_short(n, islands);
  }
  island_of.clear();
}

void drop_net_bridge_connections(net_typ* net) {
  std::vector<wire_typ*> bridges;
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net) {
    if (!live(w) || w->shape || w->joinType() != JOIN_NONE || !w->fixed() || !wire_bridged(w)) continue;
    // The bridges of a component's own copper stay: they are made once.
    if (is_component_conductor(w->from) || is_component_conductor(w->to)) continue;
    bridges.push_back(w);
  }
  for (wire_typ* w : bridges) {
    irtu_SaveWireProtection(w);
    w->setProtectedMark(false);
    irtu_WireSetBridged(w, false);
    irtu_delete_wire(w, nullptr, true, true, 0);
  }
}

void drop_bridge_connections(bool partial) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (!partial || (n->flags2 & breakup_flags::kChangedNet)) drop_net_bridge_connections(n);
}
