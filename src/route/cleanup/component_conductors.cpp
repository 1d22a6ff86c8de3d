#include "route/cleanup/component_conductors.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "checks/checks.h"
#include "database/shapes/shape_clearance.h"
#include "database/component.h"
#include "database/design.h"
#include "database/library.h"
#include "database/net.h"
#include "database/rotate.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "reader/routes_include.h"
#include "route/cleanup/bridge_wires.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace {

bool conductors_done = false;
// The image conductors each built conductor was made from, its own first
// and then those whose copper it absorbed: a move builds them again.
std::unordered_map<const term_typ*, std::vector<term_typ*>> templates_of;
// Terminals already joined in the component being joined: each once.
std::unordered_set<const term_typ*> attached;
// Nets whose bridges took a weak join type: their cliques are regrouped.
std::vector<net_typ*> stale_cliques;

bool conductor_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

std::vector<wire_typ*> wires_at(term_typ* t) {
  std::vector<wire_typ*> out;
  if (!t->pnet) return out;
  for (wire_typ* w = t->pnet->first_wire; w; w = w->next_in_net)
    if (conductor_live(w) && (w->from == t || w->to == t)) out.push_back(w);
  return out;
}

bool has_wire_of_join(term_typ* t, int low, int high) {
  for (const wire_typ* w : wires_at(t))
    if (w->joinType() >= low && w->joinType() <= high) return true;
  return false;
}

bool wired_together(term_typ* a, term_typ* b) {
  for (const wire_typ* w : wires_at(a))
    if (w->otherEnd(a) == b) return true;
  return false;
}

// The terminals of the same component whose copper touches the shape (on
// a shared layer, within one unit).  The component's own terminals are few;
// they are compared directly, since the zone index may not hold the pins
// yet while a design is being loaded.
std::vector<term_typ*> touching_terms(const shape_typ* s, const term_typ* owner) {
  std::vector<term_typ*> out;
  const place_typ* c = owner->component();
  if (!c) return out;
  const auto consider = [&](term_typ* r) {
    if (r == owner) return;
    for (const shape_typ* o = r->shape; o; o = o->next) {
      if (o->isDeleted() || o->zlo == 0 || o->zhi < s->zlo || o->zlo > s->zhi) continue;
      if (!shapes_within_clearance(s, o, 1)) continue;
      out.push_back(r);
      return;
    }
  };
  for (term_typ* r = c->pins; r; r = r->next_in_list) consider(r);
  for (term_typ* r = c->conductors; r; r = r->next_in_list) consider(r);
  return out;
}

// The bridge from r to t on the net: protected, marked as a bridge.  A pin
// already joined firmly (strong or weak) to another pin needs none to a
// conductor; a conductor bar at a weakly joined pin is weak too.
void add_conductor_bridge(term_typ* r, term_typ* t) {
  if (is_component_conductor(t) && r->isPinOrSmd() && r->component() == t->component() &&
      has_wire_of_join(r, JOIN_STRONG, JOIN_WEAK))
    return;
  wire_typ* w = plc_add_bridge(r, t, JOIN_NONE, true);
  if (!w) return;
  irtu_SaveWireProtection(w);
  w->setProtectedMark(true);
  if (t->isPinOrSmd() && is_component_conductor(r) && !r->isVia() && has_wire_of_join(t, JOIN_WEAK, JOIN_WEAK)) {
    w->setJoinType(JOIN_WEAK);
    if (std::find(stale_cliques.begin(), stale_cliques.end(), w->net()) == stale_cliques.end())
      stale_cliques.push_back(w->net());
  }
}

// A netless terminal takes the net (and, a conductor, the name) of t.
void take_net_of(term_typ* r, const term_typ* t) {
  if (!r->pnet && t->pnet) irtu_add_term_to_net(r, t->pnet);
  if (!r->pname && t->pname) irtu_SetTermName(r, t->pname);
}

// In the IC mode touching metal of one component is one conductor: r's
// shapes go to t.  Pins, pads and vias keep theirs.
bool absorb_conductor(term_typ* r, term_typ* t) {
  if (!is_ic_mode()) return false;
  if (!is_component_conductor(r) || !is_component_conductor(t) || r->isVia() || t->isVia()) return false;
  shape_typ** tail = &t->shape;
  while (*tail) tail = &(*tail)->next;
  for (shape_typ* s = r->shape; s; s = s->next) s->setObject(t);
  *tail = r->shape;
  r->shape = nullptr;
  if (auto from = templates_of.find(r); from != templates_of.end()) {
    std::vector<term_typ*>& into = templates_of[t];
    into.insert(into.end(), from->second.begin(), from->second.end());
    templates_of.erase(r);
  }
  attached.insert(r);
  return true;
}

void attach_netless_conductor(term_typ* r) {
  for (shape_typ* s = r->shape; s; s = s->next) {
    if (s->zlo == 0) continue;
    for (term_typ* t : touching_terms(s, r)) {
      if (!t->pnet) continue;
      take_net_of(r, t);
      add_conductor_bridge(r, t);
      return;
    }
  }
}

// Conductors whose shapes another conductor absorbed leave the component.
void drop_emptied_conductors(place_typ* c) {
  for (term_typ** p = &c->conductors; *p;) {
    term_typ* t = *p;
    if (t->shape) {
      p = &t->next_in_list;
      continue;
    }
    *p = t->next_in_list;
    t->next_in_list = nullptr;
    templates_of.erase(t);
    t->destroy();
  }
}

// The copper of the templates, turned, mirrored and moved as the component
// now lies, becomes the terminal's shapes, zoned.  The first template gives
// the terminal its layers and, a via, its place; false when nothing was made.
bool shape_conductor(term_typ* t, const std::vector<term_typ*>& templates, const place_typ* c) {
  const double rotation = c->rotation / 100.0;
  const int mirror = placed_mirror(c->mirror, c->side);
  const bool back = c->side == 1;
  shape_typ* shapes = nullptr;
  shape_typ** tail = &shapes;
  // The terminal as its own template makes it; the absorbed copper only
  // adds shapes.
  struct {
    int32_t x, y, radius;
    int zlo, zhi;
    double rotation;
  } own{t->x, t->y, t->radius(), t->zlo, t->zhi, t->rotation()};
  for (size_t i = 0; i < templates.size(); ++i) {
    term_typ* tmpl = templates[i];
    if (tmpl->isVia()) {
      // At the unit nearest its exact place, where its pads stand for the
      // check as a turned part's pins do; cut toward zero, a via of a
      // turned part stood up to a unit short on each axis.
      int32_t x = 0, y = 0;
      rotate_offset_nearest(c->x, c->y, tmpl->x, tmpl->y, &x, &y, rotation, mirror);
      t->init(x, y, tmpl->zlo, tmpl->zhi, rotation);
      t->buildShapes(x, y, rotation, tmpl->p_pads, back, mirror, nullptr, false);
    } else {
      for (shape_typ* s = tmpl->shape; s; s = s->next) s->setObjKind(OBJ_TERM);
      t->init(c->x, c->y, tmpl->zlo, tmpl->zhi, rotation);
      t->buildShapes(c->x, c->y, rotation, nullptr, back, mirror, tmpl->shape, false);
      if (i == 0 && t->shape) {
        // The box of the shapes alone: the terminal's own point is the
        // component's until it moves to the centre.
        int32_t xlo = t->shape->xlo, ylo = t->shape->ylo, xhi = t->shape->xhi, yhi = t->shape->yhi;
        for (const shape_typ* s = t->shape->next; s; s = s->next)
          xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo), xhi = std::max(xhi, s->xhi),
          yhi = std::max(yhi, s->yhi);
        t->x = static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) / 2);
        t->y = static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) / 2);
        t->setRadius(std::max({t->x - xlo, xhi - t->x, t->y - ylo, yhi - t->y}));
      }
    }
    if (i == 0) own = {t->x, t->y, t->radius(), t->zlo, t->zhi, t->rotation()};
    *tail = t->shape;
    while (*tail) tail = &(*tail)->next;
    t->shape = nullptr;
  }
  if (!shapes) return false;
  t->init(own.x, own.y, own.zlo, own.zhi, own.rotation);
  t->setRadius(own.radius);
  t->shape = shapes;
  for (shape_typ* s = shapes; s; s = s->next) {
    s->setOwner(t, OBJ_TERM);
    zone_add_shape(s);
  }
  return true;
}

// Whether every conductor of the component was made from the image it now
// shows: a changed image (or side image) needs conductors of its own.
bool conductors_match_image(const place_typ* c) {
  for (const term_typ* t = c->conductors; t; t = t->next_in_list) {
    auto it = templates_of.find(t);
    if (it == templates_of.end()) return false;
    for (const term_typ* tmpl : it->second) {
      bool found = false;
      for (const term_typ* k = c->pimage ? c->pimage->conductors : nullptr; k && !found; k = k->next_in_list)
        found = k == tmpl;
      if (!found) return false;
    }
  }
  return true;
}

void attach_one_component(place_typ* c) {
  if (!build_component_conductors(c)) return;
  attached.clear();
  for (term_typ* p = c->pins; p; p = p->next_in_list)
    if (p->pnet && !attached.count(p)) attach_touching_terms(p, false);
  for (term_typ* p = c->pins; p; p = p->next_in_list)
    if (!p->pnet) attach_netless_conductor(p);
  drop_emptied_conductors(c);
  for (term_typ* t = c->conductors; t; t = t->next_in_list)
    if (t->pnet && t->isVia() && t->p_pads && t->p_pads->name) irtu_SetTermName(t, t->p_pads->name);
  attached.clear();
}

// A design file that brings the wiring of its image conductors with it
// (fanout wiring) has them routed already: nothing is built then.
bool conductor_wiring_read() {
  if (!routes_include_image_conductors()) return false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->attributes & wire_attr::kFanout) return true;
  return false;
}

}  // namespace

bool is_component_conductor(const term_typ* t) {
  return t && (t->node() == METAL || t->isVia()) && (t->ttype & term_type::kConductor) && t->component();
}

void set_conductor_marks(term_typ* t, bool on) {
  constexpr uint16_t marks = term_type::kConductor | term_type::kRoute;
  t->ttype = static_cast<uint16_t>(on ? (t->ttype | marks) : (t->ttype & ~marks));
}

bool build_component_conductors(place_typ* c) {
  const image_typ* image = c ? c->pimage : nullptr;
  if (!image || !image->conductors) return false;
  term_typ* built = nullptr;
  term_typ** tail = &built;
  for (term_typ* tmpl = image->conductors; tmpl; tmpl = tmpl->next_in_list) {
    // In data preparation a conductor may become a pin: it takes the class
    // that keeps its image element, a via too.
    term_typ* t = make_terminal(tmpl->isVia() && !data_preparation_mode() ? VIA : METAL);
    if (tmpl->isVia()) t->setNode(VIA);
    if (!shape_conductor(t, {tmpl}, c)) {
      t->destroy();
      continue;
    }
    templates_of[t] = {tmpl};
    t->ttype = tmpl->ttype;
    set_conductor_marks(t, true);
    t->setFixedFlag(true);
    t->setComponent(c);
    t->setImagePin(tmpl);
    // In the image's order.
    *tail = t;
    tail = &t->next_in_list;
  }
  c->conductors = built;
  return true;
}

void attach_touching_terms(term_typ* t, bool skip_wired) {
  attached.insert(t);
  std::vector<term_typ*> reached;
  for (shape_typ* s = t->shape; s; s = s->next) {
    if (s->zlo == 0) continue;
    for (term_typ* r : touching_terms(s, t)) {
      if (attached.count(r)) continue;
      if (skip_wired && r->pnet == t->pnet && (t->isPinOrSmd() || r->isPinOrSmd()) && wired_together(t, r)) continue;
      if (r->pnet && r->pnet != t->pnet) continue;
      if (absorb_conductor(r, t)) continue;
      reached.push_back(r);
      attached.insert(r);
      r->subnet = t->subnet;
      take_net_of(r, t);
      add_conductor_bridge(r, t);
    }
  }
  for (term_typ* r : reached) attach_touching_terms(r, skip_wired);
}

void attach_component_conductors() {
  if (conductors_done) return;
  conductors_done = true;
  if (conductor_wiring_read()) return;
  stale_cliques.clear();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!c->pimage) {
      if (trace_output_on && (c->pins || c->conductors)) out_printf("## returning NULL from place_typ::image()\n");
      continue;
    }
    attach_one_component(c);
  }
  for (net_typ* n : stale_cliques) n->collectCliques();
  stale_cliques.clear();
}

void join_touching_terms(term_typ* t, bool skip_wired) {
  attached.clear();
  attach_touching_terms(t, skip_wired);
  attached.clear();
}

void place_component_conductors(place_typ* c) {
  if (!c || !c->conductors) return;
  if (!conductors_match_image(c)) {
    discard_component_conductors(c);
    stale_cliques.clear();
    attach_one_component(c);
    for (net_typ* n : stale_cliques) n->collectCliques();
    stale_cliques.clear();
    return;
  }
  for (term_typ* t = c->conductors; t; t = t->next_in_list) {
    for (shape_typ* s = t->shape; s; s = s->next)
      if (s->zoned()) unzone_shape(s);
    t->detachShapes();
    shape_conductor(t, templates_of[t], c);
  }
}

void rebuild_component_conductors(place_typ* c) {
  if (!c) return;
  discard_component_conductors(c);
  if (!c->pimage) return;
  stale_cliques.clear();
  attach_one_component(c);
  for (net_typ* n : stale_cliques) n->collectCliques();
  stale_cliques.clear();
}

void discard_component_conductors(place_typ* c) {
  if (!c) return;
  while (term_typ* t = c->conductors) {
    c->conductors = t->next_in_list;
    t->next_in_list = nullptr;
    templates_of.erase(t);
    discard_component_terminal(t);
  }
}

void reset_component_conductors() {
  templates_of.clear();
  conductors_done = false;
  attached.clear();
  stale_cliques.clear();
}
