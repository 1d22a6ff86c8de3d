#include "place/model/place_conflicts.h"

#include <algorithm>
#include <unordered_set>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/rotate.h"
#include "database/shapes/shape_chains.h"
#include "database/placement/place_data.h"
#include "database/shapes/shape_clearance.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/clearance_tests.h"
#include "geometry/shape.h"
#include "place/commands/attached_wiring.h"
#include "place/commands/place_ops.h"
#include "place/commands/placement_pair_filter.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_checks.h"
#include "place/model/place_rules.h"
#include "reader/keepouts.h"
#include "reader/shape_descriptor.h"
#include "rules/largest_clearance.h"
#include "route/cleanup/component_conductors.h"
#include "runtime/layout_mode.h"

bool plc_count_all_conflicts = true;

namespace {

int last_layer() { return std::max(design_layer_count, 1); }

void add_once(std::vector<shape_typ*>* out, shape_typ* s) {
  if (std::find(out->begin(), out->end(), s) == out->end()) out->push_back(s);
}

// The sides a shape reaches as a bit set (1 front, 2 back).
unsigned side_bits(const shape_typ* s) {
  int lo = 0, hi = 0;
  if (!plc_shape_sides(s, &lo, &hi)) return 0;
  unsigned bits = 0;
  for (int side = lo; side <= hi; ++side) bits |= 1u << side;
  return bits;
}

bool reaches_layer(const shape_typ* s, int layer) { return s->zlo == 0 || (s->zlo <= layer && layer <= s->zhi); }

// The design file's place keepouts are read before the index exists and
// are zoned with the rest of the board only by a whole-design zoning: the
// place index takes them in before it is searched, so that a body over one
// meets it whether or not the board was checked first.
void zone_board_place_keepouts() {
  for (const design_keepout& k : design_keepouts()) {
    if (!k.net || k.owner_kind != OBJ_PLACE_KEEPOUT) continue;
    for (term_typ* t = k.net->first_term; t; t = t->pterm)
      for (shape_typ* s = t->shape; s; s = s->next)
        if (!s->isDeleted() && !s->zoned() && s->objKind() == OBJ_PLACE_KEEPOUT) zone_add_shape(s);
  }
}

// The place-index shapes around the box of S grown by the halo, on the
// layers of the sides given.
std::vector<shape_typ*> place_index_around(const shape_typ* s, int32_t halo, unsigned sides) {
  std::vector<shape_typ*> found;
  if (!sides) return found;
  zone_board_place_keepouts();
  ZoneSearch* z = zone_search_place(s->xlo, s->ylo, s->xhi, s->yhi, halo, !(sides & 1), (sides & 2) != 0, 4, 0);
  while (shape_typ* f = zone_search_next(z))
    if (f != s && !f->isDeleted()) found.push_back(f);
  z->release();
  return found;
}

bool is_keepout_kind(int kind) {
  switch (kind) {
    case OBJ_KEEPOUT:
    case OBJ_BEND_KEEPOUT:
    case OBJ_VIA_KEEPOUT:
    case OBJ_WIRE_KEEPOUT:
    case OBJ_H_KEEPOUT:
    case OBJ_V_KEEPOUT:
    case OBJ_PLACE_KEEPOUT:
    case OBJ_ELONGATE_KEEPOUT: return true;
    default: return false;
  }
}

bool filter_accepts(const shape_typ* f, unsigned filter) {
  if (f->isDeleted()) return false;
  if (!filter) return true;
  const int kind = f->objKind();
  if ((filter & plc_touch_filter::kBody) && kind == OBJ_COMPONENT) return true;
  if ((filter & plc_touch_filter::kPlaceKeepout) && kind == OBJ_PLACE_KEEPOUT) return true;
  if ((filter & plc_touch_filter::kBoardKeepout) && is_keepout_kind(kind))
    return !(f->term() && keepout_owner_component(f->term()));
  return false;
}

// The first live body shape of the component, or none.
shape_typ* first_body(const place_typ* c) {
  for (shape_typ* chain : {c ? c->body : nullptr, c ? c->shapes : nullptr})
    for (shape_typ* b = chain; b; b = b->next)
      if (!b->isDeleted()) return b;
  return nullptr;
}

struct body_box {
  bool any = false;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  void take(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!any) {
      xlo = x1, ylo = y1, xhi = x2, yhi = y2, any = true;
      return;
    }
    xlo = std::min(xlo, x1), ylo = std::min(ylo, y1), xhi = std::max(xhi, x2), yhi = std::max(yhi, y2);
  }
};

// The outline of the image where the component stands: each outline
// shape's box with its corners turned and mirrored as the pins are.
body_box outline_box(const place_typ* c, const image_typ* image) {
  body_box b;
  const int mirror = placed_mirror(c->mirror, c->side);
  for (const shape_typ* s = image ? image->outline : nullptr; s; s = s->next) {
    if (s->xlo > s->xhi || s->ylo > s->yhi) continue;
    for (const int32_t dx : {s->xlo, s->xhi})
      for (const int32_t dy : {s->ylo, s->yhi}) {
        int32_t x = 0, y = 0;
        rotate_offset(c->x, c->y, dx, dy, &x, &y, c->rotation * 0.01, mirror);
        b.take(x, y, x, y);
      }
  }
  return b;
}


// The placement check mode with placement spacing on or off, restored
// after one search.
struct check_mode_scope {
  bool report = check_state.report, skip_fixed = check_state.skip_fixed_pairs,
       placement = check_state.placement_check;
  int mode = check_state.mode;
  explicit check_mode_scope(bool placement_spacing) { set_check_mode(false, 0, false, placement_spacing); }
  ~check_mode_scope() { set_check_mode(report, mode, skip_fixed, placement); }
};

}  // namespace

void plc_drop_body_shapes(place_typ* c) {
  if (!c) return;
  delete_shape_chain(c->body, true);
  c->body = nullptr;
}

void plc_build_body_shapes(place_typ* c) {
  if (!c) return;
  plc_drop_body_shapes(c);
  const image_typ* image = c->images[c->side ? 1 : 0] ? c->images[c->side ? 1 : 0] : c->pimage;
  if (!image) return;
  body_box b = outline_box(c, image);
  // Without an outline the pads mark where the part lies.
  if (!b.any)
    for (const term_typ* t = c->pins; t; t = t->next_in_list)
      for (const shape_typ* s = t->shape; s; s = s->next)
        if (!s->isDeleted()) b.take(s->xlo, s->ylo, s->xhi, s->yhi);
  if (!b.any) return;
  const int layer = plc_get_signal_layer(c->side ? 1 : 0);
  c->body = create_rect_shape(c, OBJ_COMPONENT, b.xlo, b.ylo, b.xhi, b.yhi, layer, layer);
  // Before the index is built (the design is still being read) the body
  // waits for it: building it takes in every body there is.  Building it
  // for the body would build it before the board is known.
  if (place_zone_index()->built()) zone_add_shape(c->body);
}

int plc_get_sp_layer(int layer) {
  if (layer == 1) return 0;
  if (layer == last_layer()) return 1;
  return -1;
}

int plc_get_signal_layer(int side) {
  if (side == 0) return 1;
  if (side == 1) return last_layer();
  return -1;
}

bool plc_shape_sides(const shape_typ* s, int* low_side, int* high_side) {
  if (!s) return false;
  if (s->zlo == 0) {
    *low_side = 0, *high_side = design_layer_count > 1 ? 1 : 0;
    return true;
  }
  int lo = plc_get_sp_layer(s->zlo), hi = plc_get_sp_layer(s->zhi);
  if (lo < 0 && hi < 0) return false;
  if (lo < 0) lo = hi;
  if (hi < 0) hi = lo;
  *low_side = std::min(lo, hi), *high_side = std::max(lo, hi);
  return true;
}

int32_t plc_search_margin(const shape_typ* s) {
  if (!s) return 0;
  const int32_t routing = std::max<int32_t>(0, design_largest_clearance());
  const int32_t placement = std::max<int32_t>(0, plc_largest_spacing());
  switch (s->objKind()) {
    case OBJ_COMPONENT:
    case OBJ_PLACE_KEEPOUT:
    case OBJ_KEEPOUT: return std::max(placement, routing);
    case OBJ_TERM: {
      const bool pin_on_side = s->term() && s->term()->component() && (s->zlo == 1 || s->zhi == last_layer());
      return pin_on_side ? std::max(placement, routing) : routing;
    }
    default: return 0;
  }
}

namespace {

// What the route index holds within clearance of S on its layers (every
// layer for a shape on none).
void route_conflicts_around(std::vector<shape_typ*>* out, shape_typ* s, int32_t margin) {
  int lo = s->zlo, hi = s->zhi;
  if (lo == 0) lo = 1, hi = last_layer();
  hi = std::min(hi, last_layer());
  for (int layer = std::max(lo, 1); layer <= hi; ++layer) {
    ZoneSearch* z = zone_search_begin(s->xlo - margin, s->ylo - margin, s->xhi + margin, s->yhi + margin, layer,
                                      layer, 4, 0, false, route_zone_index());
    while (shape_typ* f = zone_search_next(z)) {
      if (f == s || f->isDeleted() || !reaches_layer(f, layer)) continue;
      if (is_ic_mode() && f->objKind() == OBJ_TERM && f->term() && !f->term()->net()) continue;
      if (!wires_conflict(s, f, layer, layer)) continue;
      add_once(out, f);
      if (!plc_count_all_conflicts) break;
    }
    z->release();
  }
}

}  // namespace

int plc_find_conflicts(std::vector<shape_typ*>* out, shape_typ* s, bool with_routing, bool placement_spacing) {
  if (!out || !s || s->isDeleted()) return 0;
  const size_t before = out->size();
  const check_mode_scope mode(placement_spacing);
  const unsigned own_sides = side_bits(s);
  unsigned searched = 0;
  const int32_t margin = plc_search_margin(s);
  for (shape_typ* f : place_index_around(s, margin, own_sides)) {
    const unsigned common = own_sides & side_bits(f);
    for (int side = 0; side < 2; ++side) {
      if (!(common & (1u << side))) continue;
      searched |= 1u << side;
      const int layer = plc_get_signal_layer(side);
      if (wires_conflict(s, f, layer, layer)) {
        add_once(out, f);
        break;
      }
    }
  }
  // Bodies facing each other across the board, where a rule forbids it.
  if (s->objKind() == OBJ_COMPONENT && plc_opposite_rules_read()) {
    const unsigned other = 3u & ~searched & ~own_sides;
    for (int side = 0; side < 2; ++side) {
      if (!(other & (1u << side))) continue;
      // S is on no layer of that side: the boxes decide.
      for (shape_typ* f : place_index_around(s, 0, 1u << side)) {
        if (f->objKind() != OBJ_COMPONENT) continue;
        if (plc_components_opposite_allowed(s->component(), f->component())) continue;
        if (boxes_overlap_margin(s, f, 0)) add_once(out, f);
      }
    }
  }
  if (with_routing) route_conflicts_around(out, s, margin);
  return static_cast<int>(out->size() - before);
}

int plc_find_touching_shapes(std::vector<shape_typ*>* out, shape_typ* s, plc_touch_skip skip, unsigned filter,
                             bool use_clearance) {
  if (!out || !s) return 0;
  const size_t before = out->size();
  const unsigned own_sides = side_bits(s);
  const check_mode_scope mode(true);
  for (shape_typ* f : place_index_around(s, 0, own_sides)) {
    if (!filter_accepts(f, filter)) continue;
    const unsigned common = own_sides & side_bits(f);
    for (int side = 0; side < 2; ++side) {
      if (!(common & (1u << side))) continue;
      const int layer = plc_get_signal_layer(side);
      if (skip && skip(s, f, layer)) continue;
      if (use_clearance ? wires_conflict(s, f, layer, layer) : boxes_overlap_margin(s, f, 0)) {
        add_once(out, f);
        break;
      }
    }
  }
  return static_cast<int>(out->size() - before);
}

int plc_find_touching_components(std::vector<shape_typ*>* out, shape_typ* s) {
  if (!out || !s) return 0;
  const size_t before = out->size();
  const unsigned own_sides = side_bits(s);
  std::unordered_set<const place_typ*> found;
  for (shape_typ* f : place_index_around(s, plc_search_margin(s), own_sides)) {
    const unsigned common = own_sides & side_bits(f);
    int layer = -1;
    for (int side = 0; side < 2 && layer < 0; ++side)
      if ((common & (1u << side)) && reaches_layer(f, plc_get_signal_layer(side))) layer = plc_get_signal_layer(side);
    if (layer < 0 || !shapes_within_clearance(s, f, plc_get_clear(s, f, layer))) continue;
    if (f->objKind() == OBJ_PLACE_KEEPOUT) {
      add_once(out, f);
      continue;
    }
    const place_typ* c = shape_owner_component(f, false);
    if (!c || !found.insert(c).second) continue;
    shape_typ* body = first_body(c);
    add_once(out, body ? body : f);
  }
  return static_cast<int>(out->size() - before);
}

int plc_find_touching_in_box(std::vector<shape_typ*>* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!out) return 0;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x1 == x2 && y1 == y2) --x1, --y1, ++x2, ++y2;
  // Layer 0: the query reaches both sides.
  shape_typ* query = create_rect_shape(nullptr, OBJ_QUERY_RECT, x1, y1, x2, y2, 0, 0);
  const int n = plc_find_touching_components(out, query);
  delete_shape(query);
  return n;
}

namespace {

std::vector<place_typ*>& conflicting() {
  static auto* list = new std::vector<place_typ*>;
  return *list;
}

bool carries_placed_mark(const place_typ* c) { return c && (c->state_word & place_state::kPlaced) != 0; }

bool of_component_or_its_cluster(const place_typ* owner, const place_typ* c) {
  return owner && (owner == c || plc_same_super_cluster(owner, c));
}

// The outline the routing boundary stands on: the board's edge, beyond
// which lies no board.
bool board_edge_keepout(const shape_typ* f) {
  return f->objKind() == OBJ_KEEPOUT && f->term() && is_boundary_net(f->term()->net());
}

bool body_overlaps_box(const shape_typ* body, const shape_typ* f) {
  for (const shape_typ* b = body; b; b = b->next)
    if (!b->isDeleted() && b->xlo < f->xhi && f->xlo < b->xhi && b->ylo < f->yhi && f->ylo < b->yhi) return true;
  return false;
}

// Sorts what C's shapes met into violation bits; what is no conflict of C
// (its own pins and keepouts, those of its super cluster, the pins of parts
// still waiting beside the board) leaves the list.  A body across the
// board's edge is off the board and nothing else; an edge only come near
// is no conflict.
void classify_conflicts(place_typ* c, const shape_typ* body, std::vector<shape_typ*>& found, uint16_t* v) {
  using namespace plc_violation_bits;
  bool off_board = false;
  std::erase_if(found, [&](shape_typ* f) {
    if (board_edge_keepout(f)) {
      if (!body_overlaps_box(body, f)) return true;
      off_board = true;
      return false;
    }
    switch (f->objKind()) {
      case OBJ_COMPONENT:
        // The index holds one box per body: the bodies themselves decide.
        if (!plc_bodies_meet(c, f->component())) return true;
        if (plc_count_all_conflicts || carries_placed_mark(f->component())) *v |= kOverlap;
        return false;
      case OBJ_TERM: {
        const place_typ* owner = f->term() ? f->term()->component() : nullptr;
        if (owner && !carries_placed_mark(owner) && !plc_count_all_conflicts) return true;
        if (of_component_or_its_cluster(owner, c)) return true;
        *v |= kRoute;
        return false;
      }
      case OBJ_KEEPOUT:
      case OBJ_PLACE_KEEPOUT:
        if (f->term() && of_component_or_its_cluster(keepout_owner_component(f->term()), c)) {
          *v &= ~kOverlap;
          return true;
        }
        *v |= kKeepout;
        return false;
      case OBJ_WIRE_KEEPOUT:
        if (f->term() && of_component_or_its_cluster(keepout_owner_component(f->term()), c)) *v &= ~kOverlap;
        return true;
      default: *v |= kRoute; return false;
    }
  });
  if (off_board) *v = kOffBoard;
}

// A wire with an end on a pin of C: C's own wiring, which moves with it.
bool ends_on_component(const shape_typ* f, const place_typ* c) {
  if (f->objKind() != OBJ_WIRE || !f->wire()) return false;
  const wire_typ* w = f->wire();
  for (const term_typ* t : {w->termFrom(), w->termTo()})
    if (t && t->component() == c) return true;
  return false;
}

// A via of the part's own wiring: one of the pin's net on the pin's copper,
// or at the far end of a wire that leaves a pin of C (which moves with the
// part, whichever pin met it).
bool via_of_pin_wiring(const shape_typ* f, const place_typ* c, const term_typ* pin, const shape_typ* pad) {
  const term_typ* via = f->objKind() == OBJ_TERM ? f->term() : nullptr;
  if (!via || !via->isVia() || !via->net()) return false;
  if (via->net() == pin->net() && boxes_overlap_margin(f, pad, 1)) return true;
  for (const wire_typ* w = via->net()->first_wire; w; w = w->next_in_net) {
    const term_typ *from = w->termFrom(), *to = w->termTo();
    if ((from == via && to && to->component() == c) || (to == via && from && from->component() == c)) return true;
  }
  return false;
}

// What a pin meets that moving the part settles: its own wiring, wires the
// rip-up mode takes out of the way, regions, its own wire keepouts and, on
// a chip, terminals of its own net.
bool pin_pass_drops(const shape_typ* f, const place_typ* c, const term_typ* pin, const shape_typ* pad) {
  const int kind = f->objKind();
  if (ends_on_component(f, c) || via_of_pin_wiring(f, c, pin, pad)) return true;
  if (kind == OBJ_WIRE && plc_settings.ripup_mode != 0) return true;
  if (kind == OBJ_REGION) return true;
  if (kind == OBJ_WIRE_KEEPOUT && f->term() && of_component_or_its_cluster(keepout_owner_component(f->term()), c))
    return true;
  return is_ic_mode() && kind == OBJ_TERM && f->term() && f->term()->net() && f->term()->net() == pin->net();
}

void note_conflicting(const std::vector<shape_typ*>& found) {
  for (const shape_typ* f : found)
    if (place_typ* owner = shape_owner_component(f, false))
      if (std::find(conflicting().begin(), conflicting().end(), owner) == conflicting().end())
        conflicting().push_back(owner);
}

}  // namespace

namespace {

// The shape where the wiring's move puts it: a copy carried from the pose
// the wiring still stands at (a path's points are carried, a via goes by
// its own centre's offset), or the shape itself when nothing is left
// behind.  The copy is the caller's to free.
shape_typ* as_carried(shape_typ* s, const plc_pose* from, const plc_pose& to, int32_t dx, int32_t dy, int layer) {
  if (!from) return s;
  shape_typ* copy = new_shape(s);
  copy->setZoned(false);
  copy->setNext(nullptr);
  if (copy->isPath()) {
    int32_t x1, y1, x2, y2;
    plc_carried_point(*from, to, s->xpt, s->ypt, &x1, &y1);
    plc_carried_point(*from, to, s->xsize, s->ysize, &x2, &y2);
    copy->setPoints(x1, y1, x2, y2);
    // A pad on one layer takes its escape to the side it stands on.
    if (layer > 0) copy->zlo = copy->zhi = static_cast<uint8_t>(layer);
  } else {
    copy->move(dx, dy);
  }
  return copy;
}

}  // namespace

bool plc_check_attached_wiring(place_typ* c) {
  const plc_pose* from = plc_wiring_left_at(c);
  if (!from && !plc_carries_attached_wiring(c)) return false;
  std::vector<std::pair<const term_typ*, std::vector<wire_typ*>>> by_pin;
  std::vector<wire_typ*> wiring;
  for (term_typ* pin = c->pins; pin; pin = pin->next_in_list) {
    std::vector<wire_typ*> own;
    plc_gather_attached_wiring(pin, own);
    if (own.empty()) continue;
    plc_gather_attached_wiring(pin, wiring);
    by_pin.push_back({pin, std::move(own)});
  }
  std::vector<const term_typ*> ends;
  for (const wire_typ* w : wiring)
    for (const term_typ* e : {w->termFrom(), w->termTo()})
      if (e && std::find(ends.begin(), ends.end(), e) == ends.end()) ends.push_back(e);
  // What the part's wiring itself stands on or settles as it moves: its
  // own wires and vias, wires it leads into at its pins, regions, and the
  // keepouts that go with it.
  auto settled = [&](const shape_typ* f) {
    const int kind = f->objKind();
    if (kind == OBJ_WIRE && f->wire() && std::find(wiring.begin(), wiring.end(), f->wire()) != wiring.end())
      return true;
    if (kind == OBJ_TERM && f->term() && std::find(ends.begin(), ends.end(), f->term()) != ends.end()) return true;
    if (ends_on_component(f, c) || kind == OBJ_REGION) return true;
    return (kind == OBJ_KEEPOUT || kind == OBJ_WIRE_KEEPOUT) && f->term() &&
           of_component_or_its_cluster(keepout_owner_component(f->term()), c);
  };
  const plc_pose now = plc_pose_of(c);
  const check_mode_scope mode(false);
  auto meets_other = [&](shape_typ* chain, int32_t dx, int32_t dy, int layer) {
    for (shape_typ* s = chain; s; s = s->next) {
      if (s->isDeleted()) continue;
      shape_typ* at = as_carried(s, from, now, dx, dy, layer);
      std::vector<shape_typ*> found;
      route_conflicts_around(&found, at, plc_search_margin(at));
      if (at != s) delete_shape(at);
      std::erase_if(found, settled);
      if (!found.empty()) return true;
    }
    return false;
  };
  std::vector<const term_typ*> looked_at;
  for (const auto& [pin, own] : by_pin) {
    const shape_typ* pad = pin->shape;
    const int layer = pin->node() == SMD && pad ? pad->zlo : 0;
    for (const wire_typ* w : own) {
      if (meets_other(w->shape, 0, 0, layer)) return true;
      for (const term_typ* e : {w->termFrom(), w->termTo()}) {
        if (!e || !e->isVia() ||
            std::find(looked_at.begin(), looked_at.end(), e) != looked_at.end())
          continue;
        looked_at.push_back(e);
        // The part's own via stands where the part's move built it.
        const bool rebuilt = is_component_conductor(e) && e->component() == c;
        int32_t dx = 0, dy = 0;
        if (from && !rebuilt) {
          int32_t nx, ny;
          plc_carried_point(*from, now, e->x, e->y, &nx, &ny);
          dx = nx - e->x, dy = ny - e->y;
        }
        const plc_pose* saved = from;
        if (rebuilt) from = nullptr;
        const bool met = meets_other(e->shape, dx, dy, 0);
        from = saved;
        if (met) return true;
      }
    }
  }
  return false;
}

const std::vector<place_typ*>& plc_conflicting_components() { return conflicting(); }

int plc_check_clearance(place_typ* c, shape_typ* body, shape_typ* outline, uint16_t* v) {
  using namespace plc_violation_bits;
  conflicting().clear();
  if (!c || !v) return 0;
  int count = 0;
  for (shape_typ* chain : {body, outline})
    for (shape_typ* s = chain; s; s = s->next) {
      if (s->isDeleted()) continue;
      std::vector<shape_typ*> found;
      plc_find_conflicts(&found, s, true, true);
      classify_conflicts(c, body, found, v);
      note_conflicting(found);
      count += static_cast<int>(found.size());
      if (*v == kOffBoard || !found.empty()) return 1;
    }
  for (term_typ* p = c->pins; p; p = p->next_in_list)
    for (shape_typ* s = p->shape; s; s = s->next) {
      if (s->isDeleted() || (s->isPath() && s->polygonShape())) continue;
      std::vector<shape_typ*> found;
      plc_find_conflicts(&found, s, true, true);
      std::erase_if(found, [&](const shape_typ* f) { return pin_pass_drops(f, c, p, s); });
      classify_conflicts(c, body, found, v);
      note_conflicting(found);
      count += static_cast<int>(found.size());
      if (!found.empty()) return 1;
    }
  if (plc_check_attached_wiring(c)) *v |= kRoute;
  if ((*v & kRoute) && count == 0) count = 1;
  return *v == kOffBoard ? 1 : count;
}
