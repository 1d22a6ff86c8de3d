// Spreading the ordered pins of a pad edge along their tile side, and the
// moves of a terminal and its shapes along one axis that the insertion and
// alignment steps share.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/maze/maze_expansion.h"
#include "route/track/pin_order.h"
#include "route/track/troute_state.h"
#include "route/track/wire_partition.h"
#include "rules/class_pair_rules.h"
#include "rules/layer_rules.h"

namespace {

int32_t spread_shape_extent(const shape_typ* s, bool horizontal) {
  return horizontal ? s->xhi - s->xlo : s->yhi - s->ylo;
}

int32_t spread_term_shape_extent(const term_typ* t, bool horizontal) {
  return t && t->shape ? spread_shape_extent(t->shape, horizontal) : 0;
}

void spread_remake_wire_rules(const term_typ* t) {
  for (wire_typ* w : wires_at(t)) set_rules_for_wire(w);
}

int spread_lowest_layer(const term_typ* t) { return std::max<int>(t->zlo, 1); }

// The rule kind a terminal's shape is measured as.
int spread_rule_kind_of(const term_typ* t) {
  switch (t->node()) {
    case PIN: return RULE_PIN;
    case SMD: return RULE_SMD;
    case VIA: return RULE_VIA;
    default: return RULE_WIRE;
  }
}

shape_typ* spread_shape_on(const term_typ* t, int layer) {
  for (shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi) return s;
  return nullptr;
}

bool spread_routable(int layer) { return layer >= 1 && layer <= design_layer_count && layer_route(layer).routing; }

// The layer a via from this one goes to: upward from the lower half of the
// stack, else (or with nothing above) downward; 0 with neither.
int spread_via_partner(int layer) {
  if (design_layer_count - layer >= layer)
    for (int z = layer + 1; z <= design_layer_count; ++z)
      if (spread_routable(z)) return z;
  for (int z = layer - 1; z >= 1; --z)
    if (spread_routable(z)) return z;
  return 0;
}

// The size of a padstack's copper on one layer, the larger of its two
// spans.
int32_t spread_via_size_on(const padstack_typ* p, int layer) {
  int32_t size = 0;
  for (const shape_typ* s = p->shapes; s; s = s->next) {
    if (s->zlo > layer || s->zhi < layer) continue;
    size = std::max({size, std::abs(s->xlo) + std::abs(s->xhi), std::abs(s->ylo) + std::abs(s->yhi)});
  }
  return size;
}

// The shapes of the terminal's owner chain whose conflicts a move must
// answer for: every shape of the terminal's list, else the shape onwards.
shape_typ* spread_chain_head(shape_typ* s) {
  if (s->objKind() == OBJ_TERM)
    if (term_typ* t = s->term()) return t->shape;
  return s;
}

bool spread_chain_in_conflict(shape_typ* s) {
  for (shape_typ* o = spread_chain_head(s); o; o = o->next) {
    // The terminal's own fixed mark does not excuse it from the test.
    const bool fixed_term = o->fixed();
    if (fixed_term) o->setFixed(false);
    const bool hit = object_has_conflict(o);
    if (fixed_term) o->setFixed(true);
    if (hit) return true;
  }
  return false;
}

}  // namespace

bool move_shape_to(shape_typ* s, bool horizontal, int32_t centre, int32_t half, bool test_conflicts, bool keep) {
  if (!s) return false;
  const int32_t lo = horizontal ? s->xlo : s->ylo, hi = horizontal ? s->xhi : s->yhi;
  if (lo == centre - half && hi == centre + half) return true;
  if (hi - lo < half) return false;
  const bool zoned = s->zoned();
  if (zoned) unzone_shape(s);
  const auto set_extent = [&](int32_t a, int32_t b) {
    if (horizontal) s->xlo = a, s->xhi = b;
    else s->ylo = a, s->yhi = b;
    s->setCentreFromBox();
    s->clearFlag14();
  };
  set_extent(centre - half, centre + half);
  bool clear = true;
  if (test_conflicts && !troute_state.no_conflict_check) {
    if (zoned) zone_add_shape(s);
    clear = !spread_chain_in_conflict(s);
    if (zoned) unzone_shape(s);
  }
  if (!keep || !clear) set_extent(lo, hi);
  if (zoned) zone_add_shape(s);
  return clear;
}

int slide_terminal(term_typ* t, bool horizontal, int32_t position, int32_t width) {
  spread_remake_wire_rules(t);
  if (horizontal) t->x = position;
  else t->y = position;
  int moved = 0;
  for (shape_typ* s = t->shape; s; s = s->next) moved += move_shape_to(s, horizontal, position, width / 2, false, true);
  t->flags2 |= term_flags2::kDirty;
  t->setLinksStale(true, true);
  return moved;
}

bool slide_terminal_to(term_typ* t, bool horizontal, int32_t position, bool test_conflicts, bool keep) {
  if ((horizontal ? t->x : t->y) == position) return true;
  // A pad's exit pin stays in line with the pad, where the cut put it.
  if (is_pad_exit_pin(t)) return false;
  spread_remake_wire_rules(t);
  for (shape_typ* s = t->shape; s; s = s->next)
    if (!move_shape_to(s, horizontal, position, spread_shape_extent(s, horizontal) / 2, test_conflicts, keep)) return false;
  if (!keep) return true;
  if (horizontal) t->x = position;
  else t->y = position;
  t->flags2 |= term_flags2::kDirty;
  t->setLinksStale(true, true);
  return true;
}

namespace {

// The room two neighbouring edge pins of different nets need along their
// edge: half of both wire widths and the wire clearance of the layers
// they share (0 when they share none).
int64_t edge_pin_room(term_typ* a, term_typ* b, bool horizontal) {
  const int zlo = std::max<int>(1, std::max(a->zlo, b->zlo));
  const int zhi = std::min<int>(std::min(a->zhi, b->zhi), design_layer_count);
  if (zlo > zhi) return 0;
  int32_t clearance = 0;
  for (int z = zlo; z <= zhi; ++z) clearance = std::max(clearance, layer_rule_wire_clearance(z));
  return (static_cast<int64_t>(pin_width_with_wires(a, false, horizontal)) + pin_width_with_wires(b, false, horizontal)) /
             2 +
         clearance;
}

// The position nearest the wanted one that keeps the pins of other nets on
// the same edge and layers as far off as half of both pins' wire widths
// and the layers' wire clearance: the pin stops short on its own side of
// each it would come too close to.  False when no such position is found.
// The conflict test cannot say so: an edge pin's copper is the wires
// through it, so two edge pins pass that test even on one point.
bool room_beside_edge_pins(const pa_pin* pin, bool horizontal, int32_t* position) {
  const pad_edge* e = pin->edge;
  term_typ* t = pin->term;
  if (!e || !t) return true;
  const int32_t from = horizontal ? t->x : t->y;
  struct neighbour {
    int32_t at;
    int64_t need;
  };
  std::vector<neighbour> near;
  for (const std::vector<pa_pin*>* list : {&e->ordered, &e->unordered, &e->third})
    for (const pa_pin* q : *list) {
      term_typ* u = q ? q->term : nullptr;
      if (!u || q == pin || u == t || u->net() == t->net()) continue;
      const int64_t need = edge_pin_room(t, u, horizontal);
      const int32_t u_at = horizontal ? u->x : u->y;
      // Onto another pin's very point: stacked pins are told apart by
      // their runs' tracks, or at the end by separate_edge_pins.
      if (need <= 0 || u_at == *position) continue;
      near.push_back({u_at, need});
    }
  int64_t at = *position;
  for (size_t round = 0; round <= near.size(); ++round) {
    bool moved = false;
    for (const neighbour& n : near) {
      if (std::llabs(at - n.at) >= n.need) continue;
      // Back toward where the pin comes from: it does not pass the pin.
      const bool below = from < n.at || (from == n.at && at < n.at);
      at = below ? n.at - n.need : n.at + n.need;
      moved = true;
    }
    if (!moved) {
      *position = static_cast<int32_t>(at);
      return true;
    }
  }
  return false;
}

}  // namespace

bool slide_pin_within_edge(int32_t position, pa_pin* pin) {
  term_typ* t = pin->term;
  spread_remake_wire_rules(t);
  const pad_edge* e = pin->edge;
  const bool lr = e && (e->side == pad_side::kLeft || e->side == pad_side::kRight);
  // Along the edge: y on a left or right side, x on a top or bottom one.
  const bool horizontal = !lr;
  if (e) {
    const int32_t lo = lr ? e->box.ylo : e->box.xlo, hi = lr ? e->box.yhi : e->box.xhi;
    if ((position < lo || position > hi) && !is_flagged_pad_term(t)) return true;
  }
  if (!room_beside_edge_pins(pin, horizontal, &position)) return false;
  for (shape_typ* s = t->shape; s; s = s->next)
    if (!move_shape_to(s, horizontal, position, spread_shape_extent(s, horizontal) / 2, true, true)) return false;
  if (horizontal) t->x = position;
  else t->y = position;
  t->flags2 |= term_flags2::kDirty;
  t->setLinksStale(true, true);
  return true;
}

int32_t pin_width_with_wires(term_typ* t, bool store, bool horizontal) {
  const int z = spread_lowest_layer(t);
  int32_t w = 0;
  const rule_typ* region = rule_regions_exist() ? region_rule_at(t->x, t->y, z, t->net()) : nullptr;
  if (region && region->width > 0) {
    w = region->width;
  } else {
    const std::vector<wire_typ*> wires = wires_at(t);
    for (wire_typ* wire : wires) {
      set_rules_for_wire(wire);
      const rule_typ* r = layer_current_rule_view(z);
      if (r && r->width > 0) w = std::max(w, r->width);
    }
    if (w > 0) w = std::max(w, layer_route(z).min_width);
    if (store && w > 0)
      for (wire_typ* wire : wires) wire->width = w;
  }
  if (is_flagged_pad_term(t) || w <= 0) w = std::max(w, spread_term_shape_extent(t, horizontal));
  return w;
}

int32_t via_spacing(int layer_a, int layer_b, int32_t width) {
  if (layer_a < 1 || layer_b < 1) return 0;
  const padstack_typ* via = select_via_for_layers_with_table(std::min(layer_a, layer_b), std::max(layer_a, layer_b), true);
  if (!via) return 0;
  const int32_t room = std::max(spread_via_size_on(via, layer_a), spread_via_size_on(via, layer_b)) - width;
  return room < 1 ? 0 : room;
}

int32_t pin_spacing(const pa_pin* a, const pa_pin* b, int32_t width, bool set_rules) {
  const term_typ* ta = a->term;
  const term_typ* tb = b->term;
  const std::vector<wire_typ*> wa = wires_at(ta), wb = wires_at(tb);
  if (wa.empty() && wb.empty()) return 0;
  if (set_rules) {
    if (!wa.empty()) set_rules_for_wire(wa.front());
    if (!wb.empty()) set_rules_for_wire(wb.front());
  }
  const int lo = std::max(1, static_cast<int>(std::min(ta->zlo, tb->zlo)));
  const int hi = std::min(static_cast<int>(std::max(ta->zhi, tb->zhi)), design_layer_count);
  int32_t result = 0;
  for (int i = lo; i <= hi; ++i) {
    if (!spread_routable(i)) continue;
    const int32_t h = layer_rule_wire_clearance(i);
    shape_typ* sa = spread_shape_on(ta, i);
    int32_t l = sa ? clearance_for_shapes(sa, i, spread_rule_kind_of(ta), spread_rule_kind_of(tb)) : 0;
    if (l > 0 && rule_scale != 0.0) l = static_cast<int32_t>(l * rule_scale);
    if (l <= 0) l = h;
    const int partner = spread_via_partner(i);
    if (!partner) continue;
    const int32_t g = via_spacing(partner, i, width);
    if (troute_state.flags & troute_flag::kViaViaClear) {
      result = std::max(result, l + g);
    } else if (troute_state.flags & troute_flag::kPinDerivedSpacing) {
      result = l;
    } else {
      result = std::max(result, g == 0 || l < h + g / 2 ? l + g / 2 : l);
    }
  }
  return result;
}

void spread_by_widths(const std::vector<pa_pin*>& pins) {
  if (pins.empty() || !pins.front()->term->shape) return;
  const shape_typ* slot = pins.front()->term->shape;
  const bool horizontal = slot->xhi - slot->xlo >= slot->yhi - slot->ylo;
  const int32_t low = horizontal ? slot->xlo : slot->ylo;
  const int32_t length = spread_shape_extent(slot, horizontal);
  std::vector<int32_t> width, gap;
  int64_t total = 0;
  for (size_t i = 0; i < pins.size(); ++i) {
    width.push_back(pin_width_with_wires(pins[i]->term, true, horizontal));
    gap.push_back(i ? pin_spacing(pins[i], pins[i - 1], width[i], true) : 0);
    total += width.back() + gap.back();
  }
  int32_t at = total < length ? low + static_cast<int32_t>((length - total) / 2) : low;
  for (size_t i = 0; i < pins.size(); ++i) {
    at += (i ? width[i - 1] : 0) / 2 + width[i] / 2 + gap[i];
    term_typ* t = pins[i]->term;
    const int z = spread_lowest_layer(t);
    at = horizontal ? snap_x_to_wire_grid(at, z, width[i], snap_mode::kNearest)
                    : snap_y_to_wire_grid(at, z, width[i], snap_mode::kNearest);
    slide_terminal(t, horizontal, at, width[i]);
  }
}

void spread_edge(pad_edge* e) {
  // Spreading by widths and clearances is the only spread mode.
  spread_by_widths(e->ordered);
}

void zone_edge_pins(pad_edge* e, bool zone) {
  for (pa_pin* p : e->ordered) {
    const term_typ* t = p->term;
    if (is_plain_terminal(t) && !(troute_state.pin_optimisation && is_flagged_pad_term(t))) continue;
    for (shape_typ* s = t->shape; s; s = s->next) {
      if (zone && !s->zoned()) zone_add_shape(s);
      else if (!zone && s->zoned()) unzone_shape(s);
    }
  }
}

void zone_segment_pins(pa_segment* s, bool zone) {
  for (pad_edge* e : s->edges) zone_edge_pins(e, zone);
}

int separate_edge_pins(const std::vector<pad_edge*>& edges) {
  int moved = 0;
  for (pad_edge* e : edges) {
    const bool lr = e->side == pad_side::kLeft || e->side == pad_side::kRight;
    const bool horizontal = !lr;
    std::vector<pa_pin*> pins;
    for (pa_pin* p : e->ordered)
      if (p && p->term && is_edge_pin(p->term)) pins.push_back(p);
    if (pins.size() < 2) continue;
    const auto along = [&](const pa_pin* p) { return horizontal ? p->term->x : p->term->y; };
    std::stable_sort(pins.begin(), pins.end(), [&](const pa_pin* a, const pa_pin* b) { return along(a) < along(b); });
    // A pin aligned with its end keeps its place where it can: the first
    // sweep moves the higher pin of a pair up unless only that one is
    // aligned, the second moves the lower pin of what is left down.
    for (int sweep = 0; sweep < 2; ++sweep)
      for (size_t n = 1; n < pins.size(); ++n) {
        const size_t i = sweep == 0 ? n : pins.size() - 1 - n;
        term_typ* t = pins[i]->term;
        int64_t at = along(pins[i]);
        bool need = false;
        for (size_t m = 0; m < pins.size(); ++m) {
          if (sweep == 0 ? m >= i : m <= i) continue;
          term_typ* u = pins[m]->term;
          if (u->net() == t->net()) continue;
          const int64_t room = edge_pin_room(t, u, horizontal);
          if (room <= 0) continue;
          if (sweep == 0 && at - along(pins[m]) < room) {
            if (pins[i]->kind == 3 && pins[m]->kind != 3) continue;
            at = along(pins[m]) + room;
            need = true;
          } else if (sweep == 1 && along(pins[m]) - at < room) {
            at = along(pins[m]) - room;
            need = true;
          }
        }
        if (!need || at == along(pins[i]) || at > std::numeric_limits<int32_t>::max() ||
            at < std::numeric_limits<int32_t>::min())
          continue;
        if (slide_terminal_to(t, horizontal, static_cast<int32_t>(at), true, true)) ++moved;
      }
  }
  return moved;
}
