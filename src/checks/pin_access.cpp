#include "checks/pin_access.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "checks/conflict_markers.h"
#include "checks/violation_display.h"
#include "checks/violation_lines.h"
#include "database/cliques.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pad_outlines.h"
#include "database/pour_copper.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/tiling/space_tile.h"
#include "rules/compiled_rules.h"

namespace {

int32_t largest_wire_clearance(const rule_typ* r) {
  int32_t most = -1;
  if (!r) return most;
  for (int32_t v : r->clearance[RULE_WIRE]) most = std::max(most, v);
  return most;
}

int32_t scaled_clearance(int32_t v) { return rule_scale != 0.0 && v > 0 ? static_cast<int32_t>(v * rule_scale) : v; }

// The layer's rule in force, else its own record.
const rule_typ* layer_rule_of(int layer) {
  if (layer < 1 || layer > design_layer_count) return nullptr;
  if (const rule_typ* r = current_rule_on_layer(layer)) return r;
  const layer_typ* l = layer_record(layer);
  return l ? l->layer_rule : nullptr;
}

// The wire width a pin's wire takes on the layer: the shape's own width
// rule when it has one, else the layer's.
int32_t access_wire_width(shape_typ* s, int layer) {
  const rule_typ* own = s->currentRules();
  if (own && own->width > 0) return own->width;
  const rule_typ* r = current_rule_on_layer(layer);
  if (r && r->width > 0) return r->width;
  r = layer_rule_of(layer);
  return r && r->width > 0 ? r->width : 0;
}

net_typ* shape_net(const shape_typ* s) {
  switch (s->objKind()) {
    case OBJ_WIRE: return s->wire() ? s->wire()->net() : nullptr;
    case OBJ_TERM: return s->term() ? s->term()->net() : nullptr;
    default: return nullptr;
  }
}

// What the tiling's lookup may answer with no clearance for and still is
// copper or a keepout in a wire's way; the rest it leaves out on purpose.
bool obstacle_kind(const shape_typ* s) {
  switch (s->objKind()) {
    case OBJ_WIRE:
    case OBJ_KEEPOUT:
    case OBJ_WIRE_KEEPOUT:
    case OBJ_VIA_KEEPOUT: return true;
    case OBJ_TERM: return s->term() && s->term()->node() != XYZ;
    default: return false;
  }
}

struct access_context {
  const term_typ* pin = nullptr;
  net_typ* net = nullptr;
  bool via_keepouts = false;
};

// The pin's own shapes and the copper of its net leave a wire its way out;
// everything else keeps the clearance the rules give it from a wire.
int32_t access_clearance(void* context, int kind, int layer, shape_typ* s, bool, bool) {
  const auto* c = static_cast<const access_context*>(context);
  if (s->objKind() == OBJ_TERM && s->term() == c->pin) return -1;
  if (c->net && shape_net(s) == c->net) return -1;
  // Another net's pour is poured again around the wire that leaves the
  // pin, as the conflict check and the router take it: no wall.
  if (s->objKind() == OBJ_TERM && s->term() && is_pour(s->term())) return -1;
  if (s->objKind() == OBJ_VIA_KEEPOUT) {
    if (!c->via_keepouts) return -1;
    kind = 4;
  }
  const int32_t v = space_tile_clearance(c->net, kind, layer, s, true, true);
  if (v >= 0 || !obstacle_kind(s)) return v;
  // The tiling's own lookup reads the layer's rule records, which a design
  // with only PCB-level rules leaves empty: take the rule in force.
  const rule_typ* r = current_rule_on_layer(layer);
  const int column = s->objKind() == OBJ_WIRE ? RULE_WIRE : s->objKind() == OBJ_TERM ? s->term()->node() : RULE_AREA;
  int32_t fallback = r ? r->clearance[std::clamp(kind, 0, 7)][std::clamp(column, 0, 7)] : -1;
  if (fallback < 0) fallback = largest_wire_clearance(r);
  return std::max(scaled_clearance(fallback), 0);
}

box_typ halved_outward(const SpaceTile* t) {
  return box_typ(t->xlo >> 1, t->ylo >> 1, static_cast<int32_t>((int64_t{t->xhi} + 1) >> 1),
                 static_cast<int32_t>((int64_t{t->yhi} + 1) >> 1));
}

// The free tiles of the layer's record that touch the box.
std::vector<SpaceTile*> touching_tiles(SpaceTilePlane* plane, const box_typ& b, int layer) {
  std::vector<SpaceTile*> found;
  SpaceTileIter* it = take_tile_iterator();
  it->startOnRecord(b.xlo, b.ylo, b.xhi, b.yhi, layer, plane);
  while (SpaceTile* t = it->next())
    if (t->kind == 0) found.push_back(t);
  give_tile_iterator(it);
  return found;
}

bool any_reaches_edge(SpaceTilePlane* plane, const std::vector<SpaceTile*>& tiles, const box_typ& window) {
  for (SpaceTile* t : tiles)
    for (int edge = 1; edge <= 4; ++edge)
      if (tile_reaches_window_edge(edge, plane, t, window)) return true;
  return false;
}

bool via_spans(int a, int b) {
  const int lo = std::min(a, b), hi = std::max(a, b);
  for (const padstack_typ* p = first_padstack(); p; p = p->next) {
    if (!p->usable_as_via || !p->shapes) continue;
    int zlo = 0, zhi = 0;
    padstack_layer_span(p, &zlo, &zhi);
    if (zlo <= lo && zhi >= hi) return true;
  }
  return false;
}

// The layer a via from the layer reaches going one way (step -1 or +1):
// the next layer when a via spans that pair, else the one after; 0 when
// there is none.
int via_target_layer(int layer, int step) {
  const int next = layer + step, after = layer + 2 * step;
  if (next < 1 || next > design_layer_count) return 0;
  if (via_spans(layer, next)) return next;
  return after >= 1 && after <= design_layer_count ? after : 0;
}

struct plane_lease {
  SpaceTilePlane* plane = take_tile_plane();
  ~plane_lease() { give_tile_plane(plane); }
};

// Whether a wire leaves the pin's shape on the layer, or through a via from
// a free tile at the shape to the layer below (on the pin's lowest layer)
// or above (on its highest).
bool shape_accessible_on_layer(term_typ* pin, shape_typ* s, const box_typ& window, int layer, int pin_lo,
                               int pin_hi) {
  plane_lease lease;
  SpaceTilePlane* plane = lease.plane;
  pin_access_fill_plane(plane, pin, window, layer);
  const box_typ own(s->xlo, s->ylo, s->xhi, s->yhi);
  const std::vector<SpaceTile*> touching = touching_tiles(plane, own, layer);
  if (touching.empty()) return false;
  if (any_reaches_edge(plane, touching, window)) return true;
  for (int step : {-1, +1}) {
    if ((step < 0 && (layer != pin_lo || layer <= 1)) || (step > 0 && (layer != pin_hi || layer >= design_layer_count)))
      continue;
    const int other = via_target_layer(layer, step);
    if (!other) continue;
    pin_access_fill_plane(plane, pin, window, other, true);
    for (const SpaceTile* t : touching)
      if (any_reaches_edge(plane, touching_tiles(plane, halved_outward(t), other), window)) return true;
  }
  return false;
}

}  // namespace

bool pin_access_window(box_typ* window, shape_typ* s) {
  const design_box pcb = pcb_boundary_box();
  if (s->xhi < pcb.xlo || s->xlo > pcb.xhi || s->yhi < pcb.ylo || s->ylo > pcb.yhi) return false;
  // A piece of a pad turned off the axes grows from the whole pad: the pin's
  // own copper is no wall, so a window round one piece alone would let the
  // free space along the rest of the pad reach its rim.
  box_typ pad(s->xlo, s->ylo, s->xhi, s->yhi);
  for (int layer = std::max<int>(s->zlo, 1); layer <= s->zhi && layer <= design_layer_count; ++layer)
    if (shape_typ* whole = new_pad_outline_shape(s, layer)) {
      pad = box_typ(std::min(pad.xlo, whole->xlo), std::min(pad.ylo, whole->ylo), std::max(pad.xhi, whole->xhi),
                    std::max(pad.yhi, whole->yhi));
      delete_shape(whole);
      break;
    }
  int32_t clearance = 0, width = 0;
  for (int layer = std::max<int>(s->zlo, 1); layer <= s->zhi && layer <= design_layer_count; ++layer) {
    clearance = std::max({clearance, scaled_clearance(largest_wire_clearance(layer_rule_of(layer))),
                          scaled_clearance(largest_wire_clearance(s->currentRules()))});
    width = std::max(width, access_wire_width(s, layer));
  }
  const int64_t grow = 2 * (int64_t{clearance} + width);
  auto clip = [](int64_t v, int32_t lo, int32_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi)); };
  *window = box_typ(clip(pad.xlo - grow, pcb.xlo, pcb.xhi), clip(pad.ylo - grow, pcb.ylo, pcb.yhi),
                    clip(pad.xhi + grow, pcb.xlo, pcb.xhi), clip(pad.yhi + grow, pcb.ylo, pcb.yhi));
  return true;
}

void pin_access_fill_plane(SpaceTilePlane* plane, const term_typ* owner, const box_typ& window, int layer,
                           bool via_keepouts) {
  // The callback reads the context only while the window is punched.
  access_context context{owner, owner ? owner->net() : nullptr, via_keepouts};
  // Octagonal, so that a slanting wire of another net stands in the way by
  // its own copper and not by the whole box round it.
  plane->setup(&context, true, true, access_clearance, false, false, true, true);
  plane->keepFixedObstacles(true);
  // The obstacles grow by half a wire so that the free space left is where
  // a wire's centre line may run.
  const rule_typ* r = current_rule_on_layer(layer);
  const int32_t half = r && r->width > 0 ? r->width / 2 : 0;
  const int32_t slanted = round_up_length(half * kSqrt2);
  plane->setLayerRange(layer, layer, layer, 3);
  plane->setLayerClearance(layer, layer, 0, half, half, half, half, slanted, slanted, slanted, slanted, 0);
  plane->newRecordTile(window.xlo, window.ylo, window.xhi, window.yhi, layer);
  plane->punchBox(window.xlo, window.ylo, window.xhi, window.yhi, layer);
  // The walks to the window's sides step over the slanted sides too.
  plane->setup(nullptr, true, true, nullptr, false, false, true, true);
}

bool tile_reaches_window_edge(int edge, SpaceTilePlane* plane, SpaceTile* tile, const box_typ& window) {
  return plane && plane->freeSpaceReachesSide(tile, window, edge);
}

bool region_free_tile_on_side(SpaceTilePlane* plane, const box_typ& region, int layer, const box_typ& window,
                              int side) {
  if (!plane) return false;
  for (SpaceTile* t : touching_tiles(plane, region, layer))
    if (plane->freeTileOnSide(t, window, side)) return true;
  return false;
}

bool pin_is_inaccessible(term_typ* pin) {
  int lo = INT32_MAX, hi = 0;
  for (const shape_typ* s = pin->shape; s; s = s->next) {
    lo = std::min<int>(lo, std::max<int>(s->zlo, 1));
    hi = std::max<int>(hi, std::min<int>(s->zhi, design_layer_count));
  }
  for (shape_typ* s = pin->shape; s; s = s->next) {
    box_typ window;
    if (!pin_access_window(&window, s)) continue;
    for (int layer = std::max<int>(s->zlo, 1); layer <= s->zhi && layer <= design_layer_count; ++layer)
      if (shape_accessible_on_layer(pin, s, window, layer, lo, hi)) return false;
  }
  return true;
}

int check_inaccessible_pins(bool report) {
  std::unordered_set<const term_typ*> done;
  int count = 0;
  const auto mark = [report](term_typ* pin) {
    mark_via_conflict(pin, 16);
    if (report) report_pin_violation(pin, "Inaccessable Pin");
  };
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->flags & net_flags::kSkip) continue;
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!t->isPinOrSmd() || !t->component() || !t->shape || done.count(t)) continue;
      const link_typ* group = term_lookup_key(t, kCliqueKeyStrong);
      if (!group) {
        done.insert(t);
        if (pin_is_inaccessible(t)) {
          mark(t);
          ++count;
        }
        continue;
      }
      bool accessible = false;
      for (const link_typ* l = group; l && !accessible; l = l->next) {
        auto* member = static_cast<term_typ*>(l->item);
        if (!member || !member->net() || done.count(member)) continue;
        done.insert(member);
        accessible = member->shape && !pin_is_inaccessible(member);
      }
      for (const link_typ* l = group; l; l = l->next)
        if (auto* member = static_cast<term_typ*>(l->item)) {
          done.insert(member);
          if (!accessible) mark(member);
        }
      done.insert(t);
      if (!accessible) ++count;
    }
  }
  return count;
}
