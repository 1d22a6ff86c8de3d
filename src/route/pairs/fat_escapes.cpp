#include "route/pairs/fat_escapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/shapes/shape_chains.h"
#include "database/term_create.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "runtime/layout_mode.h"

namespace {

// Pair bytes of the attempt's fat terminals.
std::unordered_map<const term_typ*, uint8_t>& fat_pair_bytes() {
  static std::unordered_map<const term_typ*, uint8_t> bytes;
  return bytes;
}

constexpr uint8_t kPairByteAxisMask = 0x03;
constexpr uint8_t kPairByteDirectionShift = 3;
constexpr uint8_t kPairByteDirectionMask = 0x0f << kPairByteDirectionShift;

bool escape_boxes_meet(const shape_typ* a, const shape_typ* b) {
  return a->xlo <= b->xhi && b->xlo <= a->xhi && a->ylo <= b->yhi && b->ylo <= a->yhi;
}

bool escape_layers_meet(const shape_typ* a, const shape_typ* b) { return a->zlo <= b->zhi && b->zlo <= a->zhi; }

// Takes the shape out of the terminal's chain and destroys it.
void drop_escape_shape_of(term_typ* t, shape_typ* s) {
  for (shape_typ** at = &t->shape; *at; at = &(*at)->next) {
    if (*at != s) continue;
    *at = s->next;
    s->next = nullptr;
    if (s->zoned()) unzone_shape(s);
    s->destroy();
    return;
  }
}

bool is_escape_keepout_kind(int kind) { return kind == OBJ_KEEPOUT || kind == OBJ_WIRE_KEEPOUT || kind == 10; }

// The part of the keepout that covers the box across the side's axis.
int64_t keepout_overlap_across(int side, const shape_typ* k, const box_typ& box) {
  if (side == kPadTop || side == kPadBottom)
    return int64_t{std::min(k->xhi, box.xhi)} - std::max(k->xlo, box.xlo);
  return int64_t{std::min(k->yhi, box.yhi)} - std::max(k->ylo, box.ylo);
}

int32_t escape_pad_extent_across(int side, const shape_typ* pad) {
  return side == kPadTop || side == kPadBottom ? pad->xhi - pad->xlo : pad->yhi - pad->ylo;
}

// The keepouts met by the box on the pad's layers, deleted and fixed
// shapes left out.
template <typename F>
void for_escape_keepouts_in(const box_typ& box, const shape_typ* pad, F f) {
  for (int z = std::max<int>(1, pad->zlo); z <= pad->zhi; ++z) {
    ZoneSearch* zs = zone_search_box(box.xlo, box.ylo, box.xhi, box.yhi, z, 0, 0);
    if (!zs) continue;
    for (shape_typ* s = zone_search_next(zs); s; s = zone_search_next(zs)) {
      if (s->isDeleted() || s->isFixedTermShape() || !is_escape_keepout_kind(s->objKind())) continue;
      if (s->xlo > box.xhi || s->xhi < box.xlo || s->ylo > box.yhi || s->yhi < box.ylo) continue;
      f(s);
    }
    zs->release();
  }
}

// The target pulled back to the keepout's near side.
int32_t escape_pulled_back(int side, const shape_typ* k, int32_t target) {
  switch (side) {
    case kPadTop: return std::min(target, k->ylo);
    case kPadBottom: return std::max(target, k->yhi);
    case kPadRight: return std::min(target, k->xlo);
    default: return std::max(target, k->xhi);
  }
}

int32_t escape_pad_side_value(int side, const shape_typ* pad) {
  switch (side) {
    case kPadTop: return pad->yhi;
    case kPadBottom: return pad->ylo;
    case kPadRight: return pad->xhi;
    default: return pad->xlo;
  }
}

bool escape_lies_beyond(int side, int32_t target, int32_t value) {
  return side == kPadTop || side == kPadRight ? target > value : target < value;
}

void set_escape_pad_side(int side, shape_typ* pad, int32_t value) {
  switch (side) {
    case kPadTop: pad->yhi = value; break;
    case kPadBottom: pad->ylo = value; break;
    case kPadRight: pad->xhi = value; break;
    default: pad->xlo = value; break;
  }
}

// A copy of the pad on one layer, spanning lo..hi in y (vertical) or x.
shape_typ* one_escape_rect_on(term_typ* fat_pin, const shape_typ* pad, int layer, bool vertical, int32_t lo,
                          int32_t hi, int orientation) {
  shape_typ* r = new_shape(pad);
  r->next = nullptr;
  r->setZoned(false);
  r->zlo = r->zhi = static_cast<uint8_t>(layer);
  if (vertical) r->ylo = lo, r->yhi = hi;
  else r->xlo = lo, r->xhi = hi;
  r->xpt = (r->xlo + r->xhi) / 2, r->ypt = (r->ylo + r->yhi) / 2;
  r->xsize = r->xhi - r->xlo, r->ysize = r->yhi - r->ylo;
  set_shape_escape_orientation(r, orientation);
  r->next = fat_pin->shape;
  fat_pin->shape = r;
  if (pad->zoned()) zone_add_shape(r);
  return r;
}

// On the nearest routing layers beyond the fat pin's layers on both sides.
int escape_rects_beside(term_typ* fat_pin, const shape_typ* pad, bool vertical, int32_t lo, int32_t hi,
                        int orientation) {
  int made = 0;
  for (const int layer : {next_routing_layer(fat_pin->zhi, 1), next_routing_layer(fat_pin->zlo, -1)}) {
    if (layer <= 0) continue;
    one_escape_rect_on(fat_pin, pad, layer, vertical, lo, hi, orientation);
    ++made;
  }
  return made;
}

// How one pad of the fat pin is stretched: the targets of its sides, the
// axis, and the pad's escape orientation.
struct escape_pad_stretch {
  std::array<bool, 4> has{};
  std::array<int32_t, 4> target{};
  int axis = 0;
  int orientation = 0;
};

void escape_stretch_to(escape_pad_stretch* st, int side, int32_t target) {
  st->has[static_cast<size_t>(side)] = true;
  st->target[static_cast<size_t>(side)] = target;
}

// Stretches one pad; true when a side moved.
bool extend_pad_shape(const box_typ& comp, term_typ* fat_pin, shape_typ* pad, bool long_axis, int count,
                      int* axis_out, const std::vector<dp_layer_pair_values>& values, int enlarge_term) {
  const size_t layer = static_cast<size_t>(std::max<int>(0, pad->zlo));
  const dp_layer_pair_values pv = layer < values.size() ? values[layer] : dp_layer_pair_values{};
  const int32_t v = std::max<int32_t>(0, pv.gap);
  const int32_t w = std::max<int32_t>(0, pv.fat_width);
  const int32_t a = count * 3 * (v + w);
  const bool ic = is_ic_mode();
  escape_pad_stretch st;
  if (enlarge_term == 2) {
    escape_stretch_to(&st, kPadLeft, comp.xlo - v);
    escape_stretch_to(&st, kPadRight, comp.xhi + v);
    add_escape_rect_left(fat_pin, pad, comp.xlo, v, a);
    add_escape_rect_right(fat_pin, pad, comp.xhi, v, a);
    st.axis = 2, st.orientation = 2;
  } else if (enlarge_term == 3) {
    escape_stretch_to(&st, kPadBottom, comp.ylo - a);
    escape_stretch_to(&st, kPadTop, comp.yhi + a);
    add_escape_rect_below(fat_pin, pad, comp.ylo, v, a);
    add_escape_rect_above(fat_pin, pad, comp.yhi, v, a);
    st.axis = 1, st.orientation = 1;
  } else {
    const int64_t t = ic ? pad->xhi - pad->xlo : comp.xhi - comp.xlo;
    const int64_t o = ic ? pad->yhi - pad->ylo : comp.yhi - comp.ylo;
    const int64_t u = (o > 0 && o < t) ? t / o : (t <= 0 ? 1 : o / t);
    int side = -1;
    if (ic && u >= 5) {
      if (pad->xhi - pad->xlo > pad->yhi - pad->ylo)
        side = std::llabs(int64_t{pad->ylo} - comp.ylo) < std::llabs(int64_t{comp.yhi} - pad->yhi) ? kPadBottom
                                                                                                   : kPadTop;
      else
        side = std::llabs(int64_t{pad->xlo} - comp.xlo) < std::llabs(int64_t{comp.xhi} - pad->xhi) ? kPadLeft
                                                                                                   : kPadRight;
    } else if (!ic && enlarge_term < 2 && (u > 4 || long_axis)) {
      if (comp.xhi - comp.xlo > comp.yhi - comp.ylo) {
        escape_stretch_to(&st, kPadBottom, comp.ylo - v);
        escape_stretch_to(&st, kPadTop, comp.yhi + v);
        st.axis = 1, st.orientation = 1;
      } else {
        escape_stretch_to(&st, kPadLeft, comp.xlo - v);
        escape_stretch_to(&st, kPadRight, comp.xhi + v);
        st.axis = 2, st.orientation = 2;
      }
    } else {
      const std::array<int64_t, 4> d = {std::llabs(int64_t{pad->xlo} - comp.xlo),
                                        std::llabs(int64_t{pad->xhi} - comp.xhi),
                                        std::llabs(int64_t{pad->ylo} - comp.ylo),
                                        std::llabs(int64_t{pad->yhi} - comp.yhi)};
      side = 0;
      for (int k = 1; k < 4; ++k)
        if (d[static_cast<size_t>(k)] < d[static_cast<size_t>(side)]) side = k;
    }
    if (side >= 0) {
      const std::array<int32_t, 4> comp_side = {comp.xlo, comp.xhi, comp.ylo, comp.yhi};
      const int32_t distance = static_cast<int32_t>(std::llabs(int64_t{escape_pad_side_value(side, pad)} -
                                                               comp_side[static_cast<size_t>(side)]));
      if (distance != 0) {
        int32_t base = comp_side[static_cast<size_t>(side)];
        if (ic) base = clip_extension_past_small(side, pad, base);
        const bool outward = side == kPadTop || side == kPadRight;
        escape_stretch_to(&st, side, outward ? base + v : base - v);
      }
      const bool vertical = side == kPadTop || side == kPadBottom;
      st.axis = vertical ? 1 : 2;
      st.orientation = vertical ? 1 : 2;
    }
  }
  if (st.orientation) set_shape_escape_orientation(pad, st.orientation);
  bool moved = false;
  bool unzoned = false;
  for (int side = 0; side < 4; ++side) {
    if (!st.has[static_cast<size_t>(side)]) continue;
    int32_t target = st.target[static_cast<size_t>(side)];
    if (!escape_lies_beyond(side, target, escape_pad_side_value(side, pad))) continue;
    target = clip_extension(side, pad, target);
    if (!escape_lies_beyond(side, target, escape_pad_side_value(side, pad))) continue;
    if (pad->zoned()) {
      unzone_shape(pad);
      unzoned = true;
    }
    set_escape_pad_side(side, pad, target);
    moved = true;
  }
  if (moved) {
    pad->xpt = (pad->xlo + pad->xhi) / 2, pad->ypt = (pad->ylo + pad->yhi) / 2;
    pad->xsize = pad->xhi - pad->xlo, pad->ysize = pad->yhi - pad->ylo;
    *axis_out = st.axis;
  }
  if (unzoned) zone_add_shape(pad);
  return moved;
}

}  // namespace

// The fat pin of two member pins: on each layer where both members have
// copper, a rectangle over both pads; its point is the middle of them all.
term_typ* make_pair_fat_pin(net_typ* net, const term_typ* a, const term_typ* b) {
  std::vector<box_typ> boxes(static_cast<size_t>(design_layer_count) + 1);
  std::vector<int> members(boxes.size(), 0);
  for (const term_typ* t : {a, b}) {
    std::vector<bool> touched(boxes.size(), false);
    for (const shape_typ* s = t->shape; s; s = s->next) {
      if (s->isDeleted()) continue;
      for (int z = std::max<int>(1, s->zlo); z <= std::min<int>(design_layer_count, s->zhi); ++z) {
        box_typ& bx = boxes[static_cast<size_t>(z)];
        if (!members[static_cast<size_t>(z)] && !touched[static_cast<size_t>(z)]) bx = {s->xlo, s->ylo, s->xhi, s->yhi};
        else
          bx = {std::min(bx.xlo, s->xlo), std::min(bx.ylo, s->ylo), std::max(bx.xhi, s->xhi),
                std::max(bx.yhi, s->yhi)};
        touched[static_cast<size_t>(z)] = true;
      }
    }
    for (size_t z = 1; z < boxes.size(); ++z) members[z] += touched[z] ? 1 : 0;
  }
  const int most = *std::max_element(members.begin(), members.end());
  if (most < 2) return nullptr;
  shape_typ* head = nullptr;
  int lo = 0, hi = 0;
  box_typ all;
  for (int z = design_layer_count; z >= 1; --z) {
    if (members[static_cast<size_t>(z)] != most) continue;
    const box_typ& bx = boxes[static_cast<size_t>(z)];
    shape_typ* s = create_rect_shape(nullptr, OBJ_TERM, bx.xlo, bx.ylo, bx.xhi, bx.yhi, z, z);
    s->next = head;
    head = s;
    all = hi ? box_typ{std::min(all.xlo, bx.xlo), std::min(all.ylo, bx.ylo), std::max(all.xhi, bx.xhi),
                       std::max(all.yhi, bx.yhi)}
             : bx;
    if (!hi) hi = z;
    lo = z;
  }
  term_typ* t = new_terminal_template(METAL, static_cast<int32_t>((int64_t{all.xlo} + all.xhi) / 2),
                                      static_cast<int32_t>((int64_t{all.ylo} + all.yhi) / 2), lo, hi, 0.0);
  if (!t) {
    delete_shape_chain(head, false);
    return nullptr;
  }
  net->addTerm(t);
  for (shape_typ* s = head; s; s = s->next) s->setOwner(t, OBJ_TERM);
  t->shape = head;
  zone_shape_chain(head);
  return t;
}

int shape_escape_orientation(const shape_typ* s) {
  if (s->ext_bits & kEscapeBitAcross) return 1;
  if (s->ext_bits & kEscapeBitAlong) return 2;
  return 0;
}

void set_shape_escape_orientation(shape_typ* s, int orientation) {
  s->ext_bits &= ~(kEscapeBitAcross | kEscapeBitAlong);
  if (orientation == 1) s->ext_bits |= kEscapeBitAcross;
  else if (orientation == 2) s->ext_bits |= kEscapeBitAlong;
}

int term_pair_byte(const term_typ* t) {
  const auto& bytes = fat_pair_bytes();
  const auto it = bytes.find(t);
  return it == bytes.end() ? 0 : it->second;
}

int term_escape_direction(const term_typ* t) {
  return (term_pair_byte(t) & kPairByteDirectionMask) >> kPairByteDirectionShift;
}

void set_term_escape_direction(term_typ* t, int direction) {
  uint8_t& b = fat_pair_bytes()[t];
  b = static_cast<uint8_t>((b & ~kPairByteDirectionMask) |
                           ((direction << kPairByteDirectionShift) & kPairByteDirectionMask));
}

int term_escape_axis(const term_typ* t) { return term_pair_byte(t) & kPairByteAxisMask; }

void set_term_escape_axis(term_typ* t, int axis) {
  uint8_t& b = fat_pair_bytes()[t];
  b = static_cast<uint8_t>((b & ~kPairByteAxisMask) | (axis & kPairByteAxisMask));
}

void forget_pair_bytes() { fat_pair_bytes().clear(); }

bool is_real_xyz(const term_typ* t) { return t && t->node() == XYZ && !t->isVirtualMember(); }

bool is_branching_via(const term_typ* t) {
  if (!t || (t->node() != VIA && t->node() != XYZ) || !t->net()) return false;
  int live = 0;
  for (const wire_typ* w = t->net()->first_wire; w; w = w->next_in_net)
    if ((w->from == t || w->to == t) && w->state() != WIRE_DELETED) ++live;
  return live > 2;
}

bool is_pin_like(const term_typ* t) {
  if (!t) return false;
  if (t->isVirtualMember()) return true;
  if (t->node() == METAL) return (t->flags2 & term_flags2::kPort) != 0;
  return t->isPinOrSmd();
}

bool not_on_same_component(const term_typ* a, const term_typ* b) {
  const place_typ* ca = a ? a->component() : nullptr;
  const place_typ* cb = b ? b->component() : nullptr;
  return !(ca && cb && ca == cb);
}

bool shape_box_overlap(const shape_typ* s, const box_typ& box, int first_layer, int last_layer, int32_t* overlap) {
  if (s->zhi < first_layer || s->zlo > last_layer) return false;
  if (s->xlo > box.xhi || s->xhi < box.xlo || s->ylo > box.yhi || s->yhi < box.ylo) return false;
  const int dir = s->dir();
  if (s->shapeKind() == PATH && dir >= DIR_NE && dir <= DIR_NW) {
    // The segment's outline (square ends half the width past its points),
    // clockwise: the box lies outside when all four of its corners lie
    // strictly left of one edge.
    const double h = s->diameter / 2.0;
    const double dx = double{s->xsize} - s->xpt, dy = double{s->ysize} - s->ypt;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len > 0) {
      const double ux = dx / len * h, uy = dy / len * h;  // along, half the width long
      const double nx = -uy, ny = ux;                      // across, to the left
      const std::array<std::array<double, 2>, 4> pts = {{{s->xpt - ux - nx, s->ypt - uy - ny},
                                                         {s->xpt - ux + nx, s->ypt - uy + ny},
                                                         {s->xsize + ux + nx, s->ysize + uy + ny},
                                                         {s->xsize + ux - nx, s->ysize + uy - ny}}};
      const std::array<std::array<double, 2>, 4> bc = {{{double{box.xlo}, double{box.ylo}},
                                                        {double{box.xhi}, double{box.ylo}},
                                                        {double{box.xhi}, double{box.yhi}},
                                                        {double{box.xlo}, double{box.yhi}}}};
      for (size_t i = 0; i < 4; ++i) {
        const auto& p = pts[i];
        const auto& q = pts[(i + 1) % 4];
        bool all_left = true;
        for (const auto& c : bc)
          if ((q[0] - p[0]) * (c[1] - p[1]) - (q[1] - p[1]) * (c[0] - p[0]) <= 0) all_left = false;
        if (all_left) return false;
      }
    }
  }
  if (overlap)
    *overlap = (std::min(s->xhi, box.xhi) - std::max(s->xlo, box.xlo)) +
               (std::min(s->yhi, box.yhi) - std::max(s->ylo, box.ylo));
  return true;
}

int next_routing_layer(int layer, int step) {
  if (step == 0) return 0;
  for (int z = layer + step; z >= 1 && z <= design_layer_count; z += step)
    if (layer_route(z).routing) return z;
  return 0;
}

int32_t clip_extension(int side, const shape_typ* pad, int32_t target) {
  box_typ box(pad->xlo, pad->ylo, pad->xhi, pad->yhi);
  switch (side) {
    case kPadTop: box.yhi = target; break;
    case kPadBottom: box.ylo = target; break;
    case kPadRight: box.xhi = target; break;
    default: box.xlo = target; break;
  }
  const int64_t limit = 2 * (escape_pad_extent_across(side, pad) / 3);
  int32_t result = target;
  for_escape_keepouts_in(box, pad, [&](const shape_typ* k) {
    if (keepout_overlap_across(side, k, box) > limit) result = escape_pulled_back(side, k, result);
  });
  return result;
}

int32_t clip_extension_past_small(int side, const shape_typ* pad, int32_t target) {
  const box_typ box(pad->xlo, pad->ylo, pad->xhi, pad->yhi);
  const int64_t limit = 2 * (escape_pad_extent_across(side, pad) / 3);
  int32_t pulled = target;
  int32_t edge = escape_pad_side_value(side, pad);
  for_escape_keepouts_in(box, pad, [&](const shape_typ* k) {
    if (keepout_overlap_across(side, k, box) > limit) {
      pulled = escape_pulled_back(side, k, pulled);
      return;
    }
    switch (side) {
      case kPadTop: edge = std::max(edge, k->yhi); break;
      case kPadBottom: edge = std::min(edge, k->ylo); break;
      case kPadRight: edge = std::max(edge, k->xhi); break;
      default: edge = std::min(edge, k->xlo); break;
    }
  });
  return side == kPadTop || side == kPadRight ? std::min(pulled, edge) : std::max(pulled, edge);
}

int add_escape_rect_above(term_typ* fat_pin, const shape_typ* pad, int32_t top, int32_t v, int32_t a) {
  return escape_rects_beside(fat_pin, pad, true, top + v, top + v + a, 2);
}

int add_escape_rect_below(term_typ* fat_pin, const shape_typ* pad, int32_t bottom, int32_t v, int32_t a) {
  return escape_rects_beside(fat_pin, pad, true, bottom - v - a, bottom - v, 2);
}

int add_escape_rect_right(term_typ* fat_pin, const shape_typ* pad, int32_t right, int32_t v, int32_t a) {
  return escape_rects_beside(fat_pin, pad, false, right + v, right + v + a, 1);
}

int add_escape_rect_left(term_typ* fat_pin, const shape_typ* pad, int32_t left, int32_t v, int32_t a) {
  return escape_rects_beside(fat_pin, pad, false, left - v - a, left - v, 1);
}

bool pad_extension_allowed(const std::vector<term_typ*>& members, int enlarge_term) {
  if (enlarge_term > 0) return true;
  for (const term_typ* m : members)
    if (m && (m->flags2 & term_flags2::kPadsExtended)) return true;
  return false;
}

bool extend_fat_pin_pads(term_typ* fat_pin, const std::vector<term_typ*>& members,
                         const std::vector<dp_layer_pair_values>& values, int enlarge_term) {
  if (!fat_pin || members.empty()) return false;
  const place_typ* component = members.front()->component();
  bool long_axis = false;
  for (const term_typ* m : members) {
    if (!is_pin_like(m) || !m->component() || m->component() != component) return false;
    if (m->layer_flags & 8) long_axis = true;
  }
  box_typ comp;
  if (!component_box(component, comp)) return false;
  const int count = static_cast<int>(members.size());
  int axis = 0;
  bool any = false;
  // The escape rectangles go in front of the chain: only the pads that
  // were there before are stretched.
  std::vector<shape_typ*> pads;
  for (shape_typ* s = fat_pin->shape; s; s = s->next) pads.push_back(s);
  for (shape_typ* pad : pads)
    if (extend_pad_shape(comp, fat_pin, pad, long_axis, count, &axis, values, enlarge_term)) any = true;
  if (!any) return false;
  fat_pin->flags2 |= term_flags2::kPadsExtended;
  for (term_typ* m : members) m->flags2 |= term_flags2::kPadsExtended;
  set_term_escape_axis(fat_pin, axis);
  return true;
}

void drop_overlapping_escape_shapes(term_typ* fat, const term_typ* other) {
  if (!fat || !other || !term_escape_direction(fat)) return;
  std::vector<shape_typ*> dropped;
  for (shape_typ* s = fat->shape; s; s = s->next) {
    if (!shape_escape_orientation(s)) continue;
    for (const shape_typ* o = other->shape; o; o = o->next)
      if (!shape_escape_orientation(o) && escape_layers_meet(s, o) && escape_boxes_meet(s, o)) {
        dropped.push_back(s);
        break;
      }
  }
  for (shape_typ* s : dropped) drop_escape_shape_of(fat, s);
  if (!dropped.empty()) set_term_escape_direction(fat, 0);
}

void drop_blocked_escape_shapes(net_typ* placeholder, wire_typ* wire) {
  if (!placeholder || !wire) return;
  for (term_typ* end : {wire->from, wire->to}) {
    if (!end || !term_escape_direction(end)) continue;
    shape_typ* escape = nullptr;
    for (shape_typ* s = end->shape; s && !escape; s = s->next)
      if (s->shapeKind() == RECTANGLE && shape_escape_orientation(s)) escape = s;
    if (!escape) continue;
    bool blocked = false;
    for (const wire_typ* w = placeholder->first_wire; w && !blocked; w = w->next_in_net)
      for (const shape_typ* s = w->shape; s && !blocked; s = s->next)
        if (s->zlo >= escape->zlo && s->zhi <= escape->zhi && escape_boxes_meet(s, escape)) blocked = true;
    for (const term_typ* t = placeholder->first_term; t && !blocked; t = t->pterm) {
      if (t == end) continue;
      for (const shape_typ* s = t->shape; s && !blocked; s = s->next)
        if (escape_layers_meet(s, escape) && escape_boxes_meet(s, escape)) blocked = true;
    }
    if (!blocked) continue;
    drop_escape_shape_of(end, escape);
    set_term_escape_direction(end, 0);
  }
}
