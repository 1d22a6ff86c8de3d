#include "route/cleanup/net_islands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "checks/outline_measure.h"
#include "database/breakup.h"
#include "database/placement_hooks.h"
#include "database/pour_copper.h"
#include "database/power.h"
#include "database/net.h"
#include "database/pad_outlines.h"
#include "database/routing/net_merge.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_clearance.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/clearance_tests.h"
#include "geometry/octilinear.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "reader/wiring_section.h"
#include "route/bus_power/via_at_smd.h"
#include "route/cleanup/component_conductors.h"
#include "route/cleanup/conflict_wiring.h"
#include "route/cleanup/refresh.h"
#include "undo/undo.h"

namespace {

// The islands of the net being joined, as disjoint sets of its terminals:
// a join unites two sets in near-constant time, where renumbering the
// island that a bridge joins walked its wires again, and the joins of a
// board drawn as many crossing wires of one net (hatched pours) went
// quadratic.  A set is known by its terminals only; a terminal deleted or
// added during the join is forgotten, so that another terminal made later
// at the same address starts alone.
class island_sets {
 public:
  void clear() {
    index_of_.clear();
    parent_.clear();
  }
  bool same(const term_typ* a, const term_typ* b) { return root(a) == root(b); }
  // False when a and b were in one island already.
  bool unite(const term_typ* a, const term_typ* b) {
    const int ra = root(a), rb = root(b);
    if (ra == rb) return false;
    parent_[static_cast<size_t>(std::max(ra, rb))] = std::min(ra, rb);
    return true;
  }
  void forget(const term_typ* t) { index_of_.erase(t); }

 private:
  int root(const term_typ* t) {
    auto [at, added] = index_of_.try_emplace(t, static_cast<int>(parent_.size()));
    if (added) parent_.push_back(at->second);
    int r = at->second;
    while (parent_[static_cast<size_t>(r)] != r) r = parent_[static_cast<size_t>(r)];
    for (int i = at->second; parent_[static_cast<size_t>(i)] != r;) {
      const int up = parent_[static_cast<size_t>(i)];
      parent_[static_cast<size_t>(i)] = r;
      i = up;
    }
    return r;
  }

  std::unordered_map<const term_typ*, int> index_of_;
  std::vector<int> parent_;
};

island_sets islands_of_net;

bool islands_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

std::vector<wire_typ*> wires_at(const term_typ* t) {
  std::vector<wire_typ*> out;
  if (!t->pnet) return out;
  for (wire_typ* w = t->pnet->first_wire; w; w = w->next_in_net)
    if (islands_live(w) && (w->from == t || w->to == t)) out.push_back(w);
  return out;
}

// A disc at the point, of the radius, meets the shape: a round shape is
// measured as a circle, any other by its box.
bool disc_on_shape(const shape_typ* s, int32_t x, int32_t y, int32_t radius) {
  const int64_t r = radius;
  if (x < s->xlo - r || x > s->xhi + r || y < s->ylo - r || y > s->yhi + r) return false;
  if (s->shapeKind() != CIRCLE) return true;
  const int64_t reach = s->diameter / 2 + r, dx = static_cast<int64_t>(x) - s->xpt, dy = static_cast<int64_t>(y) - s->ypt;
  return dx * dx + dy * dy <= reach * reach;
}

bool point_on_shape(const shape_typ* s, int32_t x, int32_t y) { return disc_on_shape(s, x, y, 0); }

// Every live wire at the junction point ends on the terminal instead, and
// the point goes.
void move_point_onto(term_typ* point, term_typ* onto, const std::vector<wire_typ*>& wires) {
  for (wire_typ* w : wires) {
    if (w->from == point) irtu_WireSetTermfrom(w, onto, true, true);
    if (w->to == point) irtu_WireSetTermto(w, onto, true, true);
  }
  irtu_delete_terminal(point, 0);
}

// The segment's centre line passes nearest the point at the end: a
// terminal there would split the wire at that end.
bool nearest_at_end(const shape_typ* seg, int32_t x, int32_t y, const term_typ* end) {
  if (!seg->isPath()) return false;
  const double x0 = seg->xpt, y0 = seg->ypt, dx = double(seg->xsize) - x0, dy = double(seg->ysize) - y0;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::abs(x0 + t * dx - end->x) <= 1.0 && std::abs(y0 + t * dy - end->y) <= 1.0;
}

// At one of its terminals, or where its copper ends: an end read inside a
// via's pad is tied to the via, whose point is elsewhere, and two wires that
// meet there end there; they do not cross.
bool ends_at(const wire_typ* w, int32_t x, int32_t y) {
  for (const term_typ* t : {w->from, w->to})
    if (t && t->x == x && t->y == y) return true;
  const shape_typ* first = w->shape;
  if (!first || !first->isPath()) return false;
  const shape_typ* last = w->lastShape();
  return (first->xpt == x && first->ypt == y) || (last->xsize == x && last->ysize == y);
}

bool on_centre_line_box(const shape_typ* s, int32_t x, int32_t y) {
  return x >= std::min(s->xpt, s->xsize) && x <= std::max(s->xpt, s->xsize) && y >= std::min(s->ypt, s->ysize) &&
         y <= std::max(s->ypt, s->ysize);
}

struct wire_crossing {
  shape_typ* shape = nullptr;  // of the wire looked at
  shape_typ* other = nullptr;
  int32_t x = 0, y = 0;
};

using shape_pair = std::pair<const shape_typ*, const shape_typ*>;

// The first place, in the order of w's shapes, where a protected wire w
// crosses another wire of its net on a layer away from both wires' ends;
// none when it crosses none.  The pairs in refused could not be cut.
std::optional<wire_crossing> crossing_of(wire_typ* w, const std::set<shape_pair>& refused) {
  if (!islands_live(w) || !w->fixed()) return std::nullopt;
  net_typ* net = w->net();
  for (shape_typ* s = w->shape; s; s = s->next) {
    if (!s->isPath()) continue;
    ZoneSearch* z = zone_search_box(s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, 0, OBJ_WIRE);
    std::optional<wire_crossing> found;
    for (shape_typ* o = zone_search_next(z); o && !found; o = zone_search_next(z)) {
      if (o->objKind() != OBJ_WIRE || !o->isPath() || o->zlo != s->zlo) continue;
      wire_typ* ow = o->wire();
      if (!ow || ow == w || !islands_live(ow) || ow->net() != net || !shapes_touch(s, o, false)) continue;
      if (refused.count({s, o})) continue;
      int32_t px = 0, py = 0;
      // The lines of two segments on one line meet anywhere along it: only a
      // point on both segments is where their wires cross.
      if (!path_line_intersection(s, o, px, py) || !on_centre_line_box(s, px, py) || !on_centre_line_box(o, px, py))
        continue;
      if (ends_at(w, px, py) || ends_at(ow, px, py)) continue;
      found = wire_crossing{s, o, px, py};
    }
    z->release();
    if (found) return found;
  }
  return std::nullopt;
}

// Vias are not bridged to pins or pads: the router joins them.  A via the
// router may not move (a fixed or protected one, as the thermal vias of an
// exposed pad) is copper the editor joins to the pad it stands in, and the
// router has nothing to lay between them.
bool bridgeable(const term_typ* a, const term_typ* b) {
  const auto via_pin = [](const term_typ* v, const term_typ* p) {
    return v->isVia() && p->isPinOrSmd() && !v->fixed() && !(v->ttype & (term_type::kProtect | term_type::kFix));
  };
  return !via_pin(a, b) && !via_pin(b, a);
}

}  // namespace

int count_wire_islands(net_typ* net) {
  islands_of_net.clear();
  int count = 0;
  for (term_typ* t = net->first_term; t; t = t->pterm) count += 1;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (islands_live(w) && w->from && w->to && w->from->pnet == net && w->to->pnet == net &&
        islands_of_net.unite(w->from, w->to))
      --count;
  return count;
}

wire_typ* add_bridge_wire(term_typ* a, term_typ* b, net_typ* net) {
  if (!a || !b || !net) return nullptr;
  wire_typ* tmpl = nullptr;
  for (wire_typ* w = net->first_wire; w && !tmpl; w = w->next_in_net)
    if (islands_live(w) && !wire_bridged(w) && w->joinType() == JOIN_NONE) tmpl = w;
  wire_typ* w = irtu_create_wire(a, b, tmpl, true, 0);
  if (!w) return nullptr;
  irtu_WireSetBridged(w, true);
  irtu_SaveWireProtection(w);
  w->setProtectedMark(true);
  return w;
}

void join_crossing_wires(net_typ* net) {
  // The wires are looked at in the order of the net's list, each until it
  // crosses nothing more.  A cut prepends its new pieces to the list, so
  // they are looked at before the wire that was cut, newest first: a stack.
  // A cut only takes crossings away from wires already looked at, so none
  // is looked at twice once it crosses nothing.
  // A cut lands where the crossing projects onto each wire, which rounding
  // may set beside the crossing: the pieces then cross again there.  A
  // crossing found again at a point already cut is passed over, and a bound
  // on the cuts of one net keeps anything else of the kind from holding the
  // read.
  constexpr int kMostCuts = 10000;
  std::set<shape_pair> refused;
  std::set<std::tuple<int32_t, int32_t, int>> cut_at;
  int cuts = 0;
  std::vector<wire_typ*> stack;
  std::vector<wire_typ*> listed;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) listed.push_back(w);
  for (wire_typ* w : listed) {
    stack.push_back(w);
    while (!stack.empty()) {
      const std::optional<wire_crossing> c = crossing_of(stack.back(), refused);
      if (!c) {
        stack.pop_back();
        continue;
      }
      if (!cut_at.insert({c->x, c->y, c->shape->zlo}).second) {
        refused.insert({c->shape, c->other});
        continue;
      }
      if (++cuts > kMostCuts) return;
      wire_typ* head = net->first_wire;
      term_typ* point = create_pseudo_term(c->x, c->y, c->shape->zlo, net, true);
      if (!point) return;
      if (make_tjunction(c->shape, point, false, nullptr) + make_tjunction(c->other, point, false, nullptr) == 0) {
        // Neither wire can be cut there: the point would join nothing, and
        // the crossing would be found again.
        irtu_delete_terminal(point, 0);
        refused.insert({c->shape, c->other});
        continue;
      }
      const size_t oldest = stack.size();
      for (wire_typ* a = net->first_wire; a && a != head; a = a->next_in_net) stack.push_back(a);
      std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(oldest), stack.end());
    }
  }
}

namespace {

void tie_junctions_in_pads(net_typ* net) {
  // Ends read meeting inside a pad of their net are tied to the pad, and
  // the wiring written after the joins must read back as it stands: a
  // junction point of two wires or more that the joins left inside a pad
  // goes onto the pad.
  std::unordered_map<term_typ*, std::vector<wire_typ*>> ends;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!islands_live(w)) continue;
    for (term_typ* e : {w->from, w->to})
      if (e && e->node() == XYZ && !e->isVirtualMember()) ends[e].push_back(w);
  }
  std::vector<term_typ*> points;
  std::vector<layer_point> where;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    auto found = ends.find(t);
    if (found == ends.end() || found->second.size() < 2) continue;
    points.push_back(t);
    where.push_back({t->x, t->y, t->zlo});
  }
  if (points.empty()) return;
  const std::vector<term_typ*> pads = pads_holding(net, where);
  for (size_t i = 0; i < points.size(); ++i) {
    if (pads[i]) move_point_onto(points[i], pads[i], ends[points[i]]);
  }
}

// A pad's copper on a layer as the editor holds it: the outlines that
// stand for its pieces there where the router's pieces differ from the
// copper (a pad turned off the axes), and the pieces no outline holds.
struct pad_copper {
  std::vector<outline_in_measure> outlines;
  std::vector<const shape_typ*> pieces;
};

pad_copper pad_copper_on(const term_typ* t, int layer) {
  pad_copper c;
  const std::vector<term_outline>* list = term_outlines(t);
  if (list)
    for (const term_outline& o : *list)
      if (o.zlo <= layer && layer <= o.zhi && !o.exact.empty()) c.outlines.push_back(placed_outline_copper(o, t));
  for (const shape_typ* p = t->shape; p; p = p->next)
    if (p->zlo <= layer && layer <= p->zhi && (!list || outline_holding(p, layer, *list, t) < 0)) c.pieces.push_back(p);
  return c;
}

// Two pads whose copper, on the layer, meets or comes within a unit, as
// the editor finds them joined: measured by their outlines where they have
// them, by the pieces no outline holds elsewhere.  A piece an outline holds
// is not measured by itself: the pieces of a rim are square where the
// copper is round, and reach past it.
bool outline_copper_meets(const term_typ* a, const term_typ* b, int layer) {
  constexpr double kAbut = 1.0;
  const pad_copper ca = pad_copper_on(a, layer), cb = pad_copper_on(b, layer);
  if (!ca.pieces.empty() && !cb.pieces.empty()) {
    const int32_t saved = check_clearance();
    bool met = false;
    for (const shape_typ* p : ca.pieces)
      for (const shape_typ* q : cb.pieces)
        if (!met && shapes_within_clearance(p, q, static_cast<int32_t>(kAbut))) met = true;
    set_check_clearance(saved);
    if (met) return true;
  }
  for (const outline_in_measure& oa : ca.outlines) {
    for (const outline_in_measure& ob : cb.outlines)
      if (outlines_gap(oa, ob) <= kAbut) return true;
    for (const shape_typ* p : cb.pieces)
      if (const std::optional<double> g = outline_gap(p, oa); g && *g <= kAbut) return true;
  }
  for (const outline_in_measure& ob : cb.outlines)
    for (const shape_typ* p : ca.pieces)
      if (const std::optional<double> g = outline_gap(p, ob); g && *g <= kAbut) return true;
  return false;
}

// Whether the two pads' copper meets by their outlines on a layer the
// piece stands on.
bool pads_meet_by_outlines(const shape_typ* piece, const term_typ* t, const term_typ* r) {
  for (int layer = std::max<int>(1, piece->zlo); layer <= piece->zhi; ++layer)
    if (outline_copper_meets(t, r, layer)) return true;
  return false;
}

}  // namespace

int bridge_terms(net_typ* net, int islands) {
  // Pads of one net whose copper overlaps, or only abuts, are one piece of
  // copper to the editor that takes the board back, whatever parts they
  // belong to: routing a wire between them would only count them apart.
  const auto pads_of_net = [net](const term_typ* a, const term_typ* b) {
    return a->isPinOrSmd() && b->isPinOrSmd() && a->pnet == net;
  };
  std::vector<term_typ*> terms;
  for (term_typ* t = net->first_term; t; t = t->pterm) terms.push_back(t);
  for (term_typ* t : terms) {
    // A plane's or a pour's outline is not its copper: what the copper joins
    // is asked of the plane itself, after its refill.
    if (is_plane_copper(t)) continue;
    for (shape_typ* s = t->shape; s && islands > 1; s = s->next) {
      if (s->zlo == 0) continue;
      std::vector<term_typ*> touching;
      std::unordered_set<const term_typ*> seen;
      // One unit round, for the pads that only abut; and as far again as
      // the outlines of two pads turned off the axes may reach past their
      // pieces, whose copper is measured by the outlines.
      const int32_t reach = 1 + 2 * std::max<int32_t>(0, std::min<int32_t>(largest_outline_gap, INT32_MAX / 8));
      ZoneSearch* z = zone_search_box(s->xlo - reach, s->ylo - reach, s->xhi + reach, s->yhi + reach, s->zlo, 0, OBJ_TERM);
      for (shape_typ* o = zone_search_next(z); o; o = zone_search_next(z)) {
        term_typ* r = o->objKind() == OBJ_TERM ? o->term() : nullptr;
        if (!r || r == t || is_plane_copper(r)) continue;
        // Pads of one net drawn with outlines meet by them alone: their
        // pieces may reach past the copper.
        const bool one_net = pads_of_net(r, t);
        const bool by_outlines = one_net && (term_outlines(t) || term_outlines(r));
        const bool abutting = one_net && !by_outlines && chain_copper_meets_term(s, r);
        const bool near = (!by_outlines && shapes_touch(s, o, false)) ||
                          (by_outlines && !islands_of_net.same(r, t) && pads_meet_by_outlines(s, t, r));
        if (!abutting && !near) continue;
        if (seen.insert(r).second) touching.push_back(r);
      }
      z->release();
      for (term_typ* r : touching) {
        if (islands <= 1) break;
        // A junction point is a joint of wires, not copper of its own: the
        // contact step takes it onto the copper it lies on.
        if (r->node() == XYZ || t->node() == XYZ) continue;
        if (r->component() && !is_component_conductor(r) && !pads_of_net(r, t)) continue;
        if (!bridgeable(r, t)) continue;
        if (!r->pnet && is_component_conductor(r)) {
          // A conductor joining the net was no island of it: it joins t's.
          irtu_add_term_to_net(r, net);
          islands_of_net.forget(r);
          add_bridge_wire(r, t, net);
          islands_of_net.unite(r, t);
          // The conductor brings the netless pins and metal of its
          // component that it touches, bridged to it: they join t's island.
          std::unordered_set<const term_typ*> before;
          for (const term_typ* m = net->first_term; m; m = m->pterm) before.insert(m);
          placement_calls::join_component_conductors(r, false);
          for (const term_typ* m = net->first_term; m; m = m->pterm)
            if (!before.count(m)) islands_of_net.unite(m, t);
          continue;
        }
        if (r->pnet != net || islands_of_net.same(r, t)) continue;
        add_bridge_wire(r, t, net);
        if (islands_of_net.unite(r, t)) --islands;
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
      // Copper on a plane layer lies between the routing layers: a junction
      // on a routing layer never stands on it, whatever its layer numbers.
      if (is_plane_copper(t) && t->shape && t->shape->zlo == 0) continue;
      for (const shape_typ* s = t->shape; s && !found; s = s->next)
        if (s->zlo <= point->zlo && s->zhi >= point->zlo && point_on_shape(s, point->x, point->y)) found = t;
    }
    if (!found || islands_of_net.same(found, point)) continue;
    islands_of_net.unite(found, point);
    islands_of_net.forget(point);
    move_point_onto(point, found, wires_at(point));
    ++merged;
  }
  return merged;
}

int attach_short(net_typ* net, int islands, bool settling) {
  bool shaped = false;
  for (const wire_typ* w = net->first_wire; w && !shaped; w = w->next_in_net) shaped = islands_live(w) && w->shape;
  if (!shaped) return islands;
  int joins = 0;
  // A junction point of two wires or more is no copper of its own.
  std::unordered_map<const term_typ*, int> wire_ends;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!islands_live(w)) continue;
    if (w->from) ++wire_ends[w->from];
    if (w->to && w->to != w->from) ++wire_ends[w->to];
  }
  // A pour's copper is what its refill leaves, not its outline: a wire that
  // runs over the outline does not yet meet the pour.
  std::vector<term_typ*> terms;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (!is_component_conductor(t) && !is_pour(t) && !(t->node() == XYZ && wire_ends[t] >= 2)) terms.push_back(t);
  for (size_t at = 0; at < terms.size(); ++at) {
    term_typ* r = terms[at];
    // A junction point moved onto an earlier terminal is gone.
    if (!r) continue;
    for (shape_typ* s = r->shape; s && islands > 1; s = s->next) {
      if (s->zlo == 0) continue;
      std::vector<shape_typ*> hits, covers;
      ZoneSearch* z = zone_search_box(s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, 0, OBJ_WIRE);
      for (shape_typ* o = zone_search_next(z); o; o = zone_search_next(z)) {
        if (o->objKind() != OBJ_WIRE) continue;
        if (shapes_touch(s, o, false)) hits.push_back(o);
        else if (r->isPinOrSmd() && chain_copper_meets_term(o, r)) covers.push_back(o);
      }
      z->release();
      // A wide wire's copper over a small pad whose centre line passes it
      // by: nothing to split, but the editor sees the copper joined.  The
      // pad is bridged to the wire's terminal nearest it.
      const auto bridge_to_end = [&](wire_typ* w) -> term_typ* {
        term_typ* end = nullptr;
        int64_t least = 0;
        for (term_typ* e : {w->from, w->to}) {
          if (e->node() == XYZ || !bridgeable(r, e)) continue;
          const int64_t d = manhattan_distance(e, r);
          if (!end || d < least) end = e, least = d;
        }
        return end && add_bridge_wire(r, end, net) ? end : nullptr;
      };
      for (shape_typ* o : covers) {
        if (islands <= 1) break;
        wire_typ* w = o->wire();
        if (!w || !islands_live(w) || w->net() != net || !w->from || !w->to || w->isUnrouted()) continue;
        if (islands_of_net.same(w->from, r) || w->shieldKind() == ShieldLoop) continue;
        // After a pass, a junction point at the wire's end whose copper
        // lies on r's is r's: the sweep stopped the wire short of the pad.
        // Bridged instead, the point would hold one wire and the repair
        // would take the wire away with the pad it really joins.  A read
        // leaves the point where the file puts it, so that the wiring
        // written reads back the same.
        term_typ* joint = nullptr;
        for (term_typ* e : {w->from, w->to}) {
          if (!settling || joint || e == r || e->node() != XYZ || e->isVirtualMember()) continue;
          for (const shape_typ* p = r->shape; p && !joint; p = p->next)
            if (e->zlo >= p->zlo && e->zlo <= p->zhi && disc_on_shape(p, e->x, e->y, w->width / 2)) joint = e;
        }
        if (joint) {
          term_typ* far = w->from == joint ? w->to : w->from;
          islands_of_net.forget(joint);
          move_point_onto(joint, r, wires_at(joint));
          std::replace(terms.begin() + static_cast<std::ptrdiff_t>(at) + 1, terms.end(), joint, static_cast<term_typ*>(nullptr));
          ++joins;
          if (islands_of_net.unite(r, far)) --islands;
          continue;
        }
        // A bridge is no new junction: nothing is left unreached.
        term_typ* end = bridge_to_end(w);
        if (end && islands_of_net.unite(r, end)) --islands;
      }
      for (shape_typ* o : hits) {
        if (islands <= 1) break;
        wire_typ* w = o->wire();
        if (!w || !islands_live(w) || w->net() != net || !w->from || !w->to) continue;
        if (islands_of_net.same(w->from, r) || w->shieldKind() == ShieldLoop) continue;
        // A wire ending on a pad that r stands on, as a via in a pad, stays
        // with the pad: a read ties such an end to the pad first, and taking
        // it for r here would hand r a different wire at every read.
        const auto stacked = [r](const term_typ* e) { return e->node() != XYZ && e->x == r->x && e->y == r->y; };
        if (stacked(w->from) || stacked(w->to)) continue;
        // A junction point at an end of the wire whose copper meets r's moves
        // onto r with every wire it joins; otherwise r splits the wire.  The
        // ends a split leaves meet where the centre line passes r, and read
        // back they make such a point: moved, it gives the wiring it was.
        term_typ* joint = nullptr;
        for (term_typ* e : {w->from, w->to}) {
          if (joint || e == r || e->node() != XYZ || e->isVirtualMember()) continue;
          // Any piece of r's copper on the layer: the hit may have come by
          // another piece than the one the end meets.
          for (const shape_typ* p = r->shape; p && !joint; p = p->next)
            if (e->zlo >= p->zlo && e->zlo <= p->zhi && disc_on_shape(p, e->x, e->y, w->width / 2)) joint = e;
          // Or r would split the wire there: its centre is nearest the end.
          if (!joint && nearest_at_end(o, r->x, r->y, e)) joint = e;
        }
        term_typ* far = w->from;
        // A dot tied at both ends to one terminal, as between two vias
        // stacked on one spot, reaches r by one end: cut in two it would
        // tie the two terminals twice.
        const shape_typ* piece = w->shape;
        const bool dot = piece && !piece->next && piece->xpt == piece->xsize && piece->ypt == piece->ysize;
        if (joint) {
          if (w->from == joint) far = w->to;
          islands_of_net.forget(joint);
          move_point_onto(joint, r, wires_at(joint));
          std::replace(terms.begin() + static_cast<std::ptrdiff_t>(at) + 1, terms.end(), joint, static_cast<term_typ*>(nullptr));
        } else if (dot && w->from == w->to) {
          irtu_WireSetTermto(w, r, true, true);
        } else if (make_tjunction(o, r, false, nullptr) == 0) {
          // The pad lies beyond the wire's end, under its copper.
          // A bridge is no new junction: nothing is left unreached.
          term_typ* end = bridge_to_end(w);
          if (end && islands_of_net.unite(r, end)) --islands;
          continue;
        }
        ++joins;
        if (islands_of_net.unite(r, far)) --islands;
      }
    }
  }
  if (joins) remove_unreached_terms(net);
  return islands;
}

int bridge_touching_wires(net_typ* net, int islands) {
  // Two routed wires of the net laid along or over each other on a layer
  // are one piece of copper to the editor, though neither ends on the
  // other: without a bridge the net would count them apart and route them
  // together a second time.
  std::vector<wire_typ*> wires;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (islands_live(w) && w->shape && !w->isUnrouted() && w->from && w->to && w->from->pnet == net &&
        w->to->pnet == net)
      wires.push_back(w);
  for (wire_typ* w : wires) {
    for (shape_typ* s = w->shape; s && islands > 1; s = s->next) {
      if (s->zlo == 0) continue;
      std::vector<wire_typ*> touching;
      ZoneSearch* z = zone_search_box(s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, 0, OBJ_WIRE);
      for (shape_typ* o = zone_search_next(z); o; o = zone_search_next(z)) {
        if (o->objKind() != OBJ_WIRE || o->zlo == 0 || o->zlo > s->zhi || s->zlo > o->zhi) continue;
        wire_typ* ow = o->wire();
        if (!ow || ow == w || !islands_live(ow) || ow->net() != net || ow->isUnrouted() || !ow->from || !ow->to)
          continue;
        if (ow->from->pnet != net || ow->to->pnet != net || islands_of_net.same(w->from, ow->from)) continue;
        if (shapes_touch(s, o, false)) touching.push_back(ow);
      }
      z->release();
      for (wire_typ* ow : touching) {
        if (islands <= 1) break;
        if (islands_of_net.same(w->from, ow->from)) continue;
        term_typ *a = nullptr, *b = nullptr;
        int64_t least = 0;
        for (term_typ* e : {w->from, w->to})
          for (term_typ* f : {ow->from, ow->to}) {
            if (!bridgeable(e, f)) continue;
            const int64_t d = manhattan_distance(e, f);
            if (!a || d < least) a = e, b = f, least = d;
          }
        if (a && add_bridge_wire(a, b, net) && islands_of_net.unite(a, b)) --islands;
      }
    }
  }
  return islands;
}

namespace {
// A connection still to be routed, not copper nor a bridge.
bool open_connection(const wire_typ* w) {
  return islands_live(w) && w->isUnrouted() && !wire_bridged(w) && w->joinType() == JOIN_NONE && !w->fixed() && w->from &&
         w->to && w->from != w->to;
}
}  // namespace

int settle_covered_connections(bool poured_nets) {
  int settled = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->fixed() || (n->flags & net_flags::kSpecial) || (n->isPower() && !poured_nets)) continue;
    bool open = false, bridged = false;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      open = open || open_connection(w);
      bridged = bridged || (islands_live(w) && !w->shape && wire_bridged(w));
    }
    if (!open && !bridged) continue;
    // Bridges stand for copper as it was: the pass may have moved the wire
    // that covered a pad.  They are made again from the copper as it is,
    // and a net they no longer join is reopened after.
    if (bridged) drop_net_bridge_connections(n);
    // The islands the wiring makes, without the connections still open.
    islands_of_net.clear();
    int islands = 0;
    for (term_typ* t = n->first_term; t; t = t->pterm) ++islands;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (islands_live(w) && !open_connection(w) && !w->isUnrouted() && w->from && w->to && w->from->pnet == n &&
          w->to->pnet == n && islands_of_net.unite(w->from, w->to))
        --islands;
    if (islands > 1) islands = bridge_terms(n, islands);
    if (islands > 1) islands = attach_short(n, islands, true);
    if (islands > 1) bridge_touching_wires(n, islands);
    std::vector<wire_typ*> done;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (open_connection(w) && islands_of_net.same(w->from, w->to)) done.push_back(w);
    for (wire_typ* w : done) irtu_delete_wire(w, nullptr, true, true, 0);
    settled += static_cast<int>(done.size());
    islands_of_net.clear();
  }
  return settled;
}

namespace {

// One via of the net whose round pad a wire of another island covers on a
// layer: the wire is cut at its point nearest the via's centre and a piece
// of its width runs from there to the centre.  True when tied.
bool tie_via_under_wire(net_typ* net, term_typ* via) {
  for (shape_typ* pad = via->shape; pad; pad = pad->next) {
    if (pad->zlo == 0 || pad->shapeKind() != CIRCLE) continue;
    const int layer = pad->zlo;
    std::vector<shape_typ*> found;
    ZoneSearch* z = zone_search_box(pad->xlo, pad->ylo, pad->xhi, pad->yhi, layer, 0, OBJ_WIRE);
    for (shape_typ* o = zone_search_next(z); o; o = zone_search_next(z))
      if (o->objKind() == OBJ_WIRE && o->isPath() && o->zlo == layer) found.push_back(o);
    z->release();
    for (shape_typ* o : found) {
      wire_typ* w = o->wire();
      if (!w || !islands_live(w) || w->net() != net || w->isUnrouted() || !w->from || !w->to || w->from == via ||
          w->to == via || w->shieldKind() == ShieldLoop || islands_of_net.same(w->from, via))
        continue;
      double nx = 0, ny = 0;
      nearest_point_on_segment(via->x, via->y, o, nx, ny);
      const int32_t px = static_cast<int32_t>(std::lround(nx)), py = static_cast<int32_t>(std::lround(ny));
      const double reach = pad->diameter / 2.0 + w->width / 2.0;
      if (std::hypot(double(px) - via->x, double(py) - via->y) >= reach) continue;
      if (!octilinear_segment(px, py, via->x, via->y)) continue;
      // The end of the wire that is there already, or a junction point cut
      // into it.
      term_typ* joint = nullptr;
      for (term_typ* e : {w->from, w->to})
        if (e->x == px && e->y == py && e->zlo <= layer && e->zhi >= layer) joint = e;
      if (!joint) {
        joint = create_pseudo_term(px, py, layer, net, true);
        if (!joint) continue;
        if (make_tjunction(o, joint, false, nullptr) == 0) {
          irtu_delete_terminal(joint, 0);
          continue;
        }
      }
      // The piece starts a chain of its own: nothing the builder holds may
      // follow it, nor may it follow the wire cut above.
      reset_current_chain();
      shape_typ* piece = add_path_on_layer(px, py, via->x, via->y, layer, w->width, 0, nullptr);
      reset_current_chain();
      wire_typ* tie = add_wire(joint, via, w->width, layer, net, piece, w, true);
      if (!tie) continue;
      tie->setType(w->state());
      for (shape_typ* q = tie->shape; q; q = q->next) zone_add_shape(q);
      islands_of_net.unite(joint, via);
      islands_of_net.unite(w->from, via);
      return true;
    }
  }
  return false;
}

}  // namespace

int tie_vias_under_wires() {
  int tied = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->fixed() || (n->flags & net_flags::kSkip)) continue;
    std::vector<term_typ*> vias;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->isVia() && !t->fixed()) vias.push_back(t);
    if (vias.empty()) continue;
    islands_of_net.clear();
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (islands_live(w) && !w->isUnrouted() && w->from && w->to) islands_of_net.unite(w->from, w->to);
    for (term_typ* via : vias)
      if (tie_via_under_wire(n, via)) ++tied;
    islands_of_net.clear();
  }
  return tied;
}

void join_net_islands() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    // A skipped net takes part only when the partial refresh changed it.
    const bool changed = refresh_partial_mode && (n->flags2 & breakup_flags::kChangedNet);
    if ((n->flags & net_flags::kSkip) && !changed) continue;
    if (count_wire_islands(n) <= 1) continue;
    via_at_smd_hook(n, nullptr);
    join_crossing_wires(n);
    int islands = count_wire_islands(n);
    if (islands > 1) islands = bridge_terms(n, islands);
    if (islands > 1 && get_contact(n) > 0) islands = count_wire_islands(n);
    if (islands > 1) islands = attach_short(n, islands);
    if (islands > 1) bridge_touching_wires(n, islands);
    tie_junctions_in_pads(n);
  }
  islands_of_net.clear();
}

void drop_net_bridge_connections(net_typ* net) {
  std::vector<wire_typ*> bridges;
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net) {
    if (!islands_live(w) || w->shape || w->joinType() != JOIN_NONE || !w->fixed() || !wire_bridged(w)) continue;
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
