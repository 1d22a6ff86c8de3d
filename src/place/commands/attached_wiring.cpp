#include "place/commands/attached_wiring.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/component.h"
#include "database/net.h"
#include "database/rotate.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "interactive/edit/wire_ends.h"
#include "place/commands/place_ops.h"
#include "route/cleanup/component_conductors.h"
#include "runtime/links.h"
#include "runtime/layout_mode.h"
#include "undo/undo.h"

namespace {
namespace attached {

// The component's fanout mark and the mark of its own image copy: either
// makes its attached wiring go with it.
constexpr uint8_t kFanoutMark = 0x04;
constexpr uint8_t kOwnImageMark = 0x40;

bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

bool attached_wire(const wire_typ* w) {
  return live(w) && w->shape && !(w->marks & wire_marks::kGuideWire) && (w->attributes & wire_attr::kFanout);
}

// The live wires at the terminal, from its net's list: the links of a
// terminal may be stale in the middle of a move.
std::vector<wire_typ*> wires_at(const term_typ* t) {
  std::vector<wire_typ*> out;
  for (wire_typ* w = t && t->pnet ? t->pnet->first_wire : nullptr; w; w = w->next_in_net)
    if (live(w) && (w->from == t || w->to == t)) out.push_back(w);
  return out;
}

std::vector<wire_typ*> attached_at(const term_typ* t) {
  std::vector<wire_typ*> out = wires_at(t);
  out.erase(std::remove_if(out.begin(), out.end(), [](const wire_typ* w) { return !attached_wire(w); }), out.end());
  return out;
}

bool pin_pad_or_metal(const term_typ* t) { return t->isMetalPinOrSmd(); }

bool own_conductor(const place_typ* c, const term_typ* t) {
  return is_component_conductor(t) && t->component() == c;
}

bool under_shapes(const term_typ* pin, int32_t x, int32_t y) {
  for (const shape_typ* s = pin->shape; s; s = s->next)
    if (!s->isDeleted() && x >= s->xlo && x <= s->xhi && y >= s->ylo && y <= s->yhi) return true;
  return false;
}

// A via that other wiring shares as a test point, away from the pin.
bool shared_via(const term_typ* pin, const term_typ* t) {
  return t->isVia() && (t->flags2 & term_flags2::kTestpoint) && !under_shapes(pin, t->x, t->y);
}

template <class L, class T>
bool has(const L& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

void collect_from(term_typ* at, std::vector<const term_typ*>& marked, std::vector<wire_typ*>& out) {
  for (wire_typ* w : attached_at(at)) {
    term_typ* r = w->otherEnd(at);
    if (!r || r == at || has(marked, r) || has(out, w)) continue;
    if (r->isVia() && r->fixed() != w->fixed()) continue;
    out.push_back(w);
    marked.push_back(r);
    if (r->node() == XYZ && attached_at(r).size() >= 2) collect_from(r, marked, out);
  }
}

// The point of the previous pose carried into the new one.
void carry_point(const plc_pose& from, const plc_pose& to, int32_t x, int32_t y, int32_t* nx, int32_t* ny) {
  double vx = static_cast<double>(x) - from.x, vy = static_cast<double>(y) - from.y;
  double fx = 0.0, fy = 0.0;
  auto mirror = [](int m, double& a, double& b) {
    if (m & 1) a = -a;
    if (m & 2) b = -b;
  };
  // Back into the component's own frame: the placing turn and mirror
  // undone in the opposite order.
  if (rotate_first_switch) {
    mirror(from.mirror, vx, vy);
    turned_offset(vx, vy, &fx, &fy, -from.rotation, 0);
  } else {
    turned_offset(vx, vy, &fx, &fy, -from.rotation, 0);
    mirror(from.mirror, fx, fy);
  }
  double wx = 0.0, wy = 0.0;
  turned_offset(fx, fy, &wx, &wy, to.rotation, to.mirror);
  *nx = static_cast<int32_t>(std::lround(to.x + wx));
  *ny = static_cast<int32_t>(std::lround(to.y + wy));
}

// Pulls the end at the terminal of each routed wire that goes on from it
// and is not carried along back onto where the terminal now stands.
void pull_on(term_typ* t, const std::vector<wire_typ*>& carried) {
  for (wire_typ* w : wires_at(t)) {
    if (!w->shape || has(carried, w) || (w->marks & wire_marks::kGuideWire)) continue;
    if (w->fixed()) {
      reconnect_wire_end(w, t);
      continue;
    }
    irt_move_wire_end(w, t, t->x, t->y, w->from == t);
  }
}

std::vector<std::pair<const place_typ*, plc_pose>>& left_behind() {
  static auto* list = new std::vector<std::pair<const place_typ*, plc_pose>>;
  return *list;
}

}  // namespace attached
}  // namespace

void plc_carried_point(const plc_pose& from, const plc_pose& to, int32_t x, int32_t y, int32_t* nx, int32_t* ny) {
  attached::carry_point(from, to, x, y, nx, ny);
}

const plc_pose* plc_wiring_left_at(const place_typ* c) {
  const auto& list = attached::left_behind();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->first == c) return &it->second;
  return nullptr;
}

plc_pose plc_pose_of(const place_typ* c) {
  plc_pose p;
  if (!c) return p;
  p.x = c->x, p.y = c->y;
  p.rotation = c->rotation * 0.01;
  p.mirror = placed_mirror(c->mirror, c->side);
  return p;
}

bool plc_carries_attached_wiring(const place_typ* c) {
  return c && !is_ic_mode() && (c->place_info & (attached::kFanoutMark | attached::kOwnImageMark));
}

namespace {

// Whether a pin of the component has a routed fanout wire as its first
// wire.  Asked at every recorded placement, the automatic placer's too:
// the pins' own links answer it without a walk over their nets.
bool has_fanout_pin_wire(const place_typ* c) {
  for (const term_typ* t = c->pins; t; t = t->next_in_list) {
    if (!t->pnet) continue;
    for (const link_typ* l = t->wireLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (attached::attached_wire(w) && (w->from == t || w->to == t)) return true;
    }
  }
  return false;
}

}  // namespace

bool plc_mark_fanout_component(place_typ* c) {
  if (!c || is_ic_mode()) return false;
  if (plc_carries_attached_wiring(c)) return true;
  if (!has_fanout_pin_wire(c)) return false;
  plc_undoable_set_place_info(c, static_cast<uint8_t>(c->place_info | attached::kFanoutMark));
  return true;
}

bool plc_moves_take_attached_wiring(const place_typ* c) {
  return plc_carries_attached_wiring(c) || (c && !is_ic_mode() && has_fanout_pin_wire(c));
}

namespace {

// Each shape changed is listed when a list is given.
void zone_attached(term_typ* pin, bool zone, std::vector<shape_typ*>* changed) {
  place_typ* c = pin ? pin->component() : nullptr;
  if (!c || !plc_moves_take_attached_wiring(c)) return;
  auto put = [&](shape_typ* chain) {
    for (shape_typ* s = chain; s; s = s->next) {
      if (s->isDeleted() || s->zoned() == zone) continue;
      if (zone) zone_add_shape(s);
      else unzone_shape(s);
      if (changed) changed->push_back(s);
    }
  };
  for (wire_typ* w : plc_collect_attached_wires(pin)) {
    // The part's own vias go in and out of the index with the part.
    for (term_typ* e : {w->from, w->to})
      if (e && e != pin && !e->isMetalPinOrSmd() && !attached::own_conductor(c, e)) put(e->shape);
    put(w->shape);
  }
}

}  // namespace

void plc_zone_attached_wiring(term_typ* pin, bool zone) { zone_attached(pin, zone, nullptr); }

std::vector<wire_typ*> plc_collect_attached_wires(term_typ* pin) {
  std::vector<wire_typ*> out;
  if (!pin || !pin->pnet) return out;
  std::vector<const term_typ*> marked{pin};
  attached::collect_from(pin, marked, out);
  plc_prune_attached_wires(pin, out);
  return out;
}

void plc_gather_attached_wiring(term_typ* pin, std::vector<wire_typ*>& list) {
  for (wire_typ* w : plc_collect_attached_wires(pin))
    if (!attached::has(list, w)) list.push_back(w);
}

void plc_prune_attached_wires(term_typ* pin, std::vector<wire_typ*>& wires) {
  using attached::has;
  // The ends from which the wiring is not the pin's alone.
  std::vector<const term_typ*> starts;
  for (const wire_typ* w : wires)
    for (const term_typ* e : {w->from, w->to}) {
      if (!e || e == pin || has(starts, e)) continue;
      const bool other_pin = attached::pin_pad_or_metal(e);
      const bool open_junction = e->node() == XYZ && attached::attached_at(e).size() == 1 &&
                                 attached::wires_at(e).size() > 1;
      if (other_pin || open_junction || attached::shared_via(pin, e)) starts.push_back(e);
    }
  for (const term_typ* start : starts) {
    const term_typ* at = start;
    std::vector<const term_typ*> seen{start};
    while (at) {
      wire_typ* back = nullptr;
      for (wire_typ* w : wires)
        if ((w->from == at || w->to == at)) {
          back = w;
          break;
        }
      if (!back) break;
      wires.erase(std::remove(wires.begin(), wires.end(), back), wires.end());
      const term_typ* next = back->otherEnd(at);
      if (!next || next == pin || attached::pin_pad_or_metal(next) || has(seen, next)) break;
      const bool through = (next->node() == XYZ && attached::attached_at(next).size() == 2) ||
                           (next->isVia() && (next->flags2 & term_flags2::kTestpoint));
      if (!through) break;
      seen.push_back(next);
      at = next;
    }
  }
}

std::vector<wire_typ*> plc_attached_wiring_of(const std::vector<place_typ*>& components,
                                              std::vector<term_typ*>* ends) {
  std::vector<wire_typ*> out;
  for (place_typ* c : components) {
    if (!plc_carries_attached_wiring(c)) continue;
    for (term_typ* pin = c->pins; pin; pin = pin->next_in_list)
      for (wire_typ* w : plc_collect_attached_wires(pin)) {
        if (attached::has(out, w)) continue;
        out.push_back(w);
        if (!ends) continue;
        for (term_typ* e : {w->from, w->to})
          if (e && !e->isMetalPinOrSmd() && !attached::has(*ends, e)) ends->push_back(e);
      }
  }
  return out;
}

void plc_move_attached_wiring(term_typ* pin, place_typ* c, const plc_pose& previous,
                              const std::vector<wire_typ*>& wires, std::vector<term_typ*>& moved) {
  if (!pin || !plc_carries_attached_wiring(c) || wires.empty()) return;
  const plc_pose now = plc_pose_of(c);
  const shape_typ* pad = pin->shape;
  for (wire_typ* w : wires) {
    if (!attached::attached_wire(w)) continue;
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (!s->isPath()) continue;
      int32_t x1, y1, x2, y2;
      attached::carry_point(previous, now, s->xpt, s->ypt, &x1, &y1);
      attached::carry_point(previous, now, s->xsize, s->ysize, &x2, &y2);
      irt_set_wire_piece(s, x1, y1, x2, y2);
    }
    // A pad on one layer takes its escape to the side it now stands on.
    if (pin->node() == SMD && pad && w->shape && w->shape->zlo != pad->zlo)
      irtu_ChangeWireLayer(w, pad->zlo, w->width);
    for (term_typ* e : {w->from, w->to}) {
      if (!e || e->isMetalPinOrSmd() || attached::has(moved, e)) continue;
      // The part's own via already stands where its image puts it: the
      // part's move built it there, and carried as well it would go the
      // way twice.
      if (!attached::own_conductor(c, e)) {
        int32_t nx, ny;
        attached::carry_point(previous, now, e->x, e->y, &nx, &ny);
        irtu_MoveTerm(e, nx - e->x, ny - e->y);
      }
      moved.push_back(e);
    }
  }
}

plc_attached_wiring plc_note_attached_wiring(place_typ* c) {
  plc_attached_wiring found;
  if (!plc_carries_attached_wiring(c)) return found;
  found.previous = plc_pose_of(c);
  for (term_typ* pin = c->pins; pin; pin = pin->next_in_list)
    if (pin->pnet) found.pins.push_back({pin, plc_collect_attached_wires(pin)});
  return found;
}

void plc_carry_attached_wiring(place_typ* c, const plc_attached_wiring& wiring) {
  if (!plc_carries_attached_wiring(c) || wiring.pins.empty()) return;
  std::vector<term_typ*> moved;
  std::vector<wire_typ*> carried;
  for (const auto& [pin, wires] : wiring.pins) {
    plc_move_attached_wiring(pin, c, wiring.previous, wires, moved);
    carried.insert(carried.end(), wires.begin(), wires.end());
  }
  // Only once every pin's wiring went: a via two pins share is carried by
  // the first and its wires by each.
  for (term_typ* e : moved) attached::pull_on(e, carried);
}

plc_wiring_left_behind::plc_wiring_left_behind(const std::vector<place_typ*>& components)
    : noted_(attached::left_behind().size()) {
  for (place_typ* c : components) {
    if (!plc_moves_take_attached_wiring(c) || plc_wiring_left_at(c)) continue;
    attached::left_behind().push_back({c, plc_pose_of(c)});
    // Where the wiring still stands it is no obstacle of the trial: the
    // move takes it away.
    for (term_typ* pin = c->pins; pin; pin = pin->next_in_list) zone_attached(pin, false, &unzoned_);
  }
}

plc_wiring_left_behind::~plc_wiring_left_behind() {
  // What went out goes back as it was, whatever the trial made of the pins.
  for (shape_typ* s : unzoned_)
    if (!s->zoned()) zone_add_shape(s);
  attached::left_behind().resize(noted_);
}
