/*
 * Builds the one wide terminal that stands for the pins of a pair, and prepares the copper through
 * which a wide wire can leave it. A rectangle over both pins' pads becomes the terminal; its pads
 * may then be stretched past the component's pin box, or an escape channel laid where a known path
 * changes layer, with the members put in order across it. What is known about such a terminal
 * beyond its own fields lives in static tables keyed by its address: a packed byte, a polarity
 * table and its member pins and wires. These stay until forget_pair_bytes empties them, so
 * pointers handed out from them end there too. Escape rectangles are told from plain pads by two
 * bits on the shape, and are dropped again when other copper meets them.
 */
#include "route/pairs/fat_escapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <unordered_map>

#include "checks/pair_polarity.h"
#include "checks/pair_rule_table.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/shapes/shape_chains.h"
#include "database/term_create.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/bus_power/bus_pass.h"
#include "route/cleanup/outline_sides.h"
#include "route/fanout/pin_escape.h"
#include "runtime/layout_mode.h"

namespace {

// Pair bytes of the attempt's fat terminals.
std::unordered_map<const term_typ*, uint8_t>& fat_pair_bytes() {
  // The key is only an address: an entry left behind would speak for whichever terminal is later
  // created at the same place, so the table has to be emptied before that can happen.
  static std::unordered_map<const term_typ*, uint8_t> bytes;
  return bytes;
}

// Polarity tables of the attempt's fat terminals.
std::unordered_map<const term_typ*, std::unique_ptr<dp_polarity_table>>& fat_polarity_tables() {
  static std::unordered_map<const term_typ*, std::unique_ptr<dp_polarity_table>> tables;
  return tables;
}

// Members and layer values of the attempt's fat terminals.
std::unordered_map<const term_typ*, dp_fat_members>& fat_member_sets() {
  static std::unordered_map<const term_typ*, dp_fat_members> sets;
  return sets;
}
// Indexed by layer number, with slot 0 present but not a layer. set_attempt_pair_values replaces
// the whole table, and attempt_pair_values answers a layer past its end with default values.
std::vector<dp_layer_pair_values>& attempt_values() {
  static std::vector<dp_layer_pair_values> values;
  return values;
}

// The byte holds the escape axis in bits 0 and 1, the aligned mark in bit 2 and the escape
// direction in bits 3 to 6. Axis 1, aligned, direction 3 gives 1 + 4 + 24 = 29. A setter must
// change its own bits only, since the three values are set at different times.
constexpr uint8_t kPairByteAxisMask = 0x03;
constexpr uint8_t kPairByteAligned = 0x04;
constexpr uint8_t kPairByteDirectionShift = 3;
constexpr uint8_t kPairByteDirectionMask = 0x0f << kPairByteDirectionShift;

// The comparisons include equality, so boxes that merely share an edge or a corner count as
// meeting.
bool escape_boxes_meet(const shape_typ* a, const shape_typ* b) {
  return a->xlo <= b->xhi && b->xlo <= a->xhi && a->ylo <= b->yhi && b->ylo <= a->yhi;
}

bool escape_layers_meet(const shape_typ* a, const shape_typ* b) { return a->zlo <= b->zhi && b->zlo <= a->zhi; }

// Takes the shape out of the terminal's chain and destroys it.
void drop_escape_shape_of(term_typ* t, shape_typ* s) {
  // Walking the links instead of the shapes lets the first shape be taken out the same way as a
  // later one. A shape not in the chain is left alone.
  for (shape_typ** at = &t->shape; *at; at = &(*at)->next) {
    if (*at != s) continue;
    *at = s->next;
    s->next = nullptr;
    // The zones must let go of the shape before it is destroyed, or a later search would reach
    // freed memory.
    if (s->zoned()) unzone_shape(s);
    s->destroy();
    return;
  }
}

bool is_escape_keepout_kind(int kind) { return kind == OBJ_KEEPOUT || kind == OBJ_WIRE_KEEPOUT || kind == 10; }

// The part of the keepout that covers the box across the side's axis.
int64_t keepout_overlap_across(int side, const shape_typ* k, const box_typ& box) {
  // Top and bottom are measured in x, left and right in y. The result is negative when the two lie
  // apart, and the sum is done in 64 bits so that far coordinates cannot overflow.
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
  // The search runs layer by layer, so a keepout spanning several of the pad's layers is handed to
  // f once for each of them. The callers only take minimums and maximums, which repeats do not
  // change; an f that counts or adds up would go wrong.
  for (int z = std::max<int>(1, pad->zlo); z <= pad->zhi; ++z) {
    ZoneSearch* zs = zone_search_box(box.xlo, box.ylo, box.xhi, box.yhi, z, 0, 0);
    if (!zs) continue;
    for (shape_typ* s = zone_search_next(zs); s; s = zone_search_next(zs)) {
      if (s->isDeleted() || s->isFixedTermShape() || !is_escape_keepout_kind(s->objKind())) continue;
      if (s->xlo > box.xhi || s->xhi < box.xlo || s->ylo > box.yhi || s->yhi < box.ylo) continue;
      f(s);
    }
    // The search object is released once per layer, after the walk. f must therefore not leave the
    // loop by throwing, or the object would stay taken.
    zs->release();
  }
}

// The target pulled back to the keepout's near side.
int32_t escape_pulled_back(int side, const shape_typ* k, int32_t target) {
  // The result only ever moves toward the pad: for the top side, a target of 500 and a keepout
  // starting at 420 give 420. It may even land behind the pad's present side, so the caller has to
  // test it again before using it.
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

// Equality is not beyond: a target that equals the present side means there is nothing to stretch.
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
  // The copy starts with the pad's own link and zone mark. Both are cleared, as the new shape is
  // in no chain and no zone yet.
  r->next = nullptr;
  r->setZoned(false);
  r->zlo = r->zhi = static_cast<uint8_t>(layer);
  if (vertical) r->ylo = lo, r->yhi = hi;
  else r->xlo = lo, r->xhi = hi;
  // Centre and size repeat what the four sides say, so they are worked out anew after the sides
  // change.
  r->xpt = (r->xlo + r->xhi) / 2, r->ypt = (r->ylo + r->yhi) / 2;
  r->xsize = r->xhi - r->xlo, r->ysize = r->yhi - r->ylo;
  set_shape_escape_orientation(r, orientation);
  // The rectangle goes to the head of the chain. A walk over the chain that has already begun does
  // not see it, but one that starts afterwards does.
  r->next = fat_pin->shape;
  fat_pin->shape = r;
  // It enters the zones only when the pad is there, so a terminal hidden from searches stays
  // hidden as a whole.
  if (pad->zoned()) zone_add_shape(r);
  return r;
}

// On the nearest routing layers beyond the fat pin's layers on both sides.
int escape_rects_beside(term_typ* fat_pin, const shape_typ* pad, bool vertical, int32_t lo, int32_t hi,
                        int orientation) {
  int made = 0;
  // next_routing_layer answers 0 when no routing layer is left on that side. A fat pin on layer 1
  // of a board whose layer 2 routes gets one rectangle on layer 2 and none above.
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
  // Both arrays are indexed by the kPad side constants; a target means something only where has is
  // set for the same side.
  std::array<bool, 4> has{};
  std::array<int32_t, 4> target{};
  // Both values are 1 when the pad is stretched in y and 2 when it is stretched in x; 0 means no
  // choice was made.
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
  // A pad that spans layers takes the values of its lowest one. A layer past the end of the table
  // gets default values, and negative gaps or widths are raised to 0 below so that no side is
  // pulled inward by them.
  const size_t layer = static_cast<size_t>(std::max<int>(0, pad->zlo));
  const dp_layer_pair_values pv = layer < values.size() ? values[layer] : dp_layer_pair_values{};
  const int32_t v = std::max<int32_t>(0, pv.gap);
  const int32_t w = std::max<int32_t>(0, pv.fat_width);
  // The depth of the escape rectangles grows with the number of members: two members with gap 4
  // and fat width 6 give 2 * 3 * (4 + 6) = 60.
  const int32_t a = count * 3 * (v + w);
  const bool ic = is_ic_mode();
  escape_pad_stretch st;
  // The values 2 and 3 prescribe the axis, left and right or below and above, whatever the shape
  // of the component. Only these two cases also lay escape rectangles on the neighbouring routing
  // layers.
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
    // In IC mode the proportions of the pad itself decide, otherwise those of the component's pin
    // box. u is the longer side over the shorter in whole numbers: 50 by 10 gives 5 whichever way
    // it lies, and 49 by 10 gives only 4, below both thresholds.
    const int64_t t = ic ? pad->xhi - pad->xlo : comp.xhi - comp.xlo;
    const int64_t o = ic ? pad->yhi - pad->ylo : comp.yhi - comp.ylo;
    const int64_t u = (o > 0 && o < t) ? t / o : (t <= 0 ? 1 : o / t);
    int side = -1;
    // A long pad is stretched across its length, toward the nearer edge of the pin box. The
    // comparison is strict, so a pad midway between the edges goes to the top or to the right.
    if (ic && u >= 5) {
      if (pad->xhi - pad->xlo > pad->yhi - pad->ylo)
        side = std::llabs(int64_t{pad->ylo} - comp.ylo) < std::llabs(int64_t{comp.yhi} - pad->yhi) ? kPadBottom
                                                                                                   : kPadTop;
      else
        side = std::llabs(int64_t{pad->xlo} - comp.xlo) < std::llabs(int64_t{comp.xhi} - pad->xhi) ? kPadLeft
                                                                                                   : kPadRight;
    } else if (!ic && enlarge_term < 2 && (u > 4 || long_axis)) {
      // A long component is left across its length on both sides: one that is wider than tall has
      // its pads stretched down and up. Equal sides take the left and right branch.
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
      // The order left, right, bottom, top has to match the kPad constants, because the index of
      // the smallest distance is used as the side. With equal distances the earlier one wins.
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
      // A pad side already on the edge of the pin box gets no target, yet its axis and orientation
      // are still set below.
      if (distance != 0) {
        int32_t base = comp_side[static_cast<size_t>(side)];
        // In IC mode the component's edge is first limited by the keepouts over the pad; the gap
        // is added afterwards. With a base of 1000 at the top and a gap of 40 the target is 1040.
        if (ic) base = clip_extension_past_small(side, pad, base);
        const bool outward = side == kPadTop || side == kPadRight;
        escape_stretch_to(&st, side, outward ? base + v : base - v);
      }
      const bool vertical = side == kPadTop || side == kPadBottom;
      st.axis = vertical ? 1 : 2;
      st.orientation = vertical ? 1 : 2;
    }
  }
  // The orientation is written even when no side moves in the end, so a marked pad is not proof of
  // a stretched one.
  if (st.orientation) set_shape_escape_orientation(pad, st.orientation);
  bool moved = false;
  bool unzoned = false;
  // The target is tested twice because clipping can pull it back to or behind the present side;
  // without the second test a pad could shrink.
  for (int side = 0; side < 4; ++side) {
    if (!st.has[static_cast<size_t>(side)]) continue;
    int32_t target = st.target[static_cast<size_t>(side)];
    if (!escape_lies_beyond(side, target, escape_pad_side_value(side, pad))) continue;
    target = clip_extension(side, pad, target);
    if (!escape_lies_beyond(side, target, escape_pad_side_value(side, pad))) continue;
    // The pad leaves the zones before its first side moves, as they must find it by the box it was
    // entered with. After that zoned() is false, so a second side does not take it out again, and
    // it is put back once at the end.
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
  // Slot 0 stays empty so that a layer number is the index.
  std::vector<box_typ> boxes(static_cast<size_t>(design_layer_count) + 1);
  std::vector<int> members(boxes.size(), 0);
  for (const term_typ* t : {a, b}) {
    // A member counts once per layer however many shapes it has there; otherwise two shapes of one
    // pin would look like both members.
    std::vector<bool> touched(boxes.size(), false);
    for (const shape_typ* s = t->shape; s; s = s->next) {
      if (s->isDeleted()) continue;
      for (int z = std::max<int>(1, s->zlo); z <= std::min<int>(design_layer_count, s->zhi); ++z) {
        box_typ& bx = boxes[static_cast<size_t>(z)];
        // The first shape on a layer starts its box and later ones widen it. Uniting with the
        // untouched default box could draw in a point that belongs to neither pin.
        if (!members[static_cast<size_t>(z)] && !touched[static_cast<size_t>(z)]) bx = {s->xlo, s->ylo, s->xhi, s->yhi};
        else bx.unite(s->xlo, s->ylo, s->xhi, s->yhi);
        touched[static_cast<size_t>(z)] = true;
      }
    }
    for (size_t z = 1; z < boxes.size(); ++z) members[z] += touched[z] ? 1 : 0;
  }
  const int most = *std::max_element(members.begin(), members.end());
  // Without one layer that both pins share there is no fat pin, and nothing has been created yet
  // that would need freeing.
  if (most < 2) return nullptr;
  shape_typ* head = nullptr;
  int lo = 0, hi = 0;
  box_typ all;
  // Going down through the layers while adding at the head leaves the chain in rising order. The
  // first match sets hi and the last sets lo: pins sharing layers 1 and 4 give two rectangles and
  // a span of 1 to 4, with no copper on 2 and 3.
  for (int z = design_layer_count; z >= 1; --z) {
    if (members[static_cast<size_t>(z)] != most) continue;
    const box_typ& bx = boxes[static_cast<size_t>(z)];
    shape_typ* s = create_rect_shape(nullptr, OBJ_TERM, bx.xlo, bx.ylo, bx.xhi, bx.yhi, z, z);
    s->next = head;
    head = s;
    if (hi) all.unite(bx);
    else all = bx;
    if (!hi) hi = z;
    lo = z;
  }
  return pair_terminal_from_shapes(net, head, static_cast<int32_t>((int64_t{all.xlo} + all.xhi) / 2),
                                   static_cast<int32_t>((int64_t{all.ylo} + all.yhi) / 2), lo, hi);
}

// Takes over the chain: it ends up as the terminal's shapes or, when no terminal could be made, is
// deleted here, so the caller must not free it in either case. A null result means failure.
term_typ* pair_terminal_from_shapes(net_typ* net, shape_typ* head, int32_t x, int32_t y, int lo, int hi) {
  term_typ* t = new_terminal_template(METAL, x, y, lo, hi, 0.0);
  if (!t) {
    delete_shape_chain(head, false);
    return nullptr;
  }
  net->addTerm(t);
  // The shapes get their owner before they enter the zones, so that a search can't come upon one
  // that belongs to nothing.
  for (shape_typ* s = head; s; s = s->next) s->setOwner(t, OBJ_TERM);
  t->shape = head;
  zone_shape_chain(head);
  return t;
}

// The across bit is asked first and would win if both were set; set_shape_escape_orientation
// clears both before setting one, so that doesn't arise through it.
int shape_escape_orientation(const shape_typ* s) {
  if (s->ext_bits & kEscapeBitAcross) return 1;
  if (s->ext_bits & kEscapeBitAlong) return 2;
  return 0;
}

// A value other than 1 or 2 just clears the mark and turns the shape back into a plain pad.
void set_shape_escape_orientation(shape_typ* s, int orientation) {
  s->ext_bits &= ~(kEscapeBitAcross | kEscapeBitAlong);
  if (orientation == 1) s->ext_bits |= kEscapeBitAcross;
  else if (orientation == 2) s->ext_bits |= kEscapeBitAlong;
}

// Looks up without adding an entry. A terminal that was never given a value reads as 0, which
// means no axis, no direction and not aligned.
int term_pair_byte(const term_typ* t) {
  const auto& bytes = fat_pair_bytes();
  const auto it = bytes.find(t);
  return it == bytes.end() ? 0 : it->second;
}

int term_escape_direction(const term_typ* t) {
  return (term_pair_byte(t) & kPairByteDirectionMask) >> kPairByteDirectionShift;
}

// Adds the entry when there is none and keeps the axis and aligned bits. Four bits are available,
// so a direction above 15 would lose its upper part.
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

bool term_polarity_aligned(const term_typ* t) { return (term_pair_byte(t) & kPairByteAligned) != 0; }

void set_term_polarity_aligned(term_typ* t, bool aligned) {
  uint8_t& b = fat_pair_bytes()[t];
  b = static_cast<uint8_t>(aligned ? b | kPairByteAligned : b & ~kPairByteAligned);
}

// Frees the polarity tables and member lists, so pointers obtained from term_polarity_table and
// fat_members are dead afterwards. Hidden members should be shown first, since the list of shapes
// to put back into the zones goes with their entry.
void forget_pair_bytes() {
  fat_pair_bytes().clear();
  fat_polarity_tables().clear();
  fat_member_sets().clear();
  attempt_values().clear();
}

// Only the pins and wires are replaced. The hidden state and the list of shapes taken out of the
// zones stay, so members hidden before this call can still be restored.
void set_fat_members(const term_typ* fat, const std::vector<term_typ*>& pins, const std::vector<wire_typ*>& wires) {
  dp_fat_members& m = fat_member_sets()[fat];
  m.pins = pins;
  m.wires = wires;
}

// Returns whether the members were hidden before the call, which lets a caller put the old state
// back afterwards. Asking for the state already in force changes nothing, and an unknown terminal
// answers false.
bool show_fat_members(const term_typ* fat, bool shown) {
  auto& sets = fat_member_sets();
  const auto it = sets.find(fat);
  if (it == sets.end()) return false;
  const bool was_hidden = it->second.hidden;
  if (was_hidden == !shown) return was_hidden;
  dp_fat_members& m = it->second;
  if (shown) {
    // A shape may have been entered again by other code in the meantime; the test keeps it from
    // being entered twice.
    for (shape_typ* s : m.unzoned)
      if (!s->zoned()) zone_add_shape(s);
    m.unzoned.clear();
  } else {
    // Only shapes that were in the zones are noted down, so showing the members later does not add
    // shapes that were outside them to begin with.
    for (term_typ* pin : m.pins)
      for (shape_typ* s = pin->shape; s; s = s->next)
        if (s->zoned()) unzone_shape(s), m.unzoned.push_back(s);
  }
  m.hidden = !shown;
  return was_hidden;
}

// Null for a terminal without an entry. The pointer survives the adding of other terminals,
// because an unordered_map does not move its elements when it grows.
const dp_fat_members* fat_members(const term_typ* fat) {
  const auto& sets = fat_member_sets();
  const auto it = sets.find(fat);
  return it == sets.end() ? nullptr : &it->second;
}

void set_attempt_pair_values(const std::vector<dp_layer_pair_values>& values) { attempt_values() = values; }

dp_layer_pair_values attempt_pair_values(int layer) {
  const auto& values = attempt_values();
  return layer >= 0 && static_cast<size_t>(layer) < values.size() ? values[static_cast<size_t>(layer)]
                                                                   : dp_layer_pair_values{};
}

// The map owns the table; the caller must not delete it. With make false, or a null terminal, a
// missing table is answered with null instead of being created.
dp_polarity_table* term_polarity_table(const term_typ* t, bool make) {
  auto& tables = fat_polarity_tables();
  const auto it = tables.find(t);
  if (it != tables.end()) return it->second.get();
  if (!make || !t) return nullptr;
  dp_polarity_table* made = dp_new_polarity_table(design_layer_count);
  tables[t].reset(made);
  return made;
}

bool is_real_xyz(const term_typ* t) { return t && t->node() == XYZ && !t->isVirtualMember(); }

// Branching means at least three live wires. The net's whole wire list is walked, so the cost
// grows with the net and not with the via; a wire with both ends here counts once.
bool is_branching_via(const term_typ* t) {
  if (!t || (t->node() != VIA && t->node() != XYZ) || !t->net()) return false;
  int live = 0;
  for (const wire_typ* w = t->net()->first_wire; w; w = w->next_in_net)
    if ((w->from == t || w->to == t) && w->state() != WIRE_DELETED) ++live;
  return live > 2;
}

// Virtual members count whatever their kind, so they are asked first. A METAL terminal counts only
// when it carries the port flag.
bool is_pin_like(const term_typ* t) {
  if (!t) return false;
  if (t->isVirtualMember()) return true;
  if (t->node() == METAL) return (t->flags2 & term_flags2::kPort) != 0;
  return t->isPinOrSmd();
}

// Two terminals without a component are treated as being on different ones; only a shared, known
// component gives false.
bool not_on_same_component(const term_typ* a, const term_typ* b) {
  const place_typ* ca = a ? a->component() : nullptr;
  const place_typ* cb = b ? b->component() : nullptr;
  return !(ca && cb && ca == cb);
}

// The overlap is written only when the answer is true, so a caller must not read it after false. A
// null pointer skips it.
bool shape_box_overlap(const shape_typ* s, const box_typ& box, int first_layer, int last_layer, int32_t* overlap) {
  if (s->zhi < first_layer || s->zlo > last_layer) return false;
  if (s->xlo > box.xhi || s->xhi < box.xlo || s->ylo > box.yhi || s->yhi < box.ylo) return false;
  const int dir = s->dir();
  // For other shapes and straight segments the box test above is the answer. A diagonal segment
  // fills only part of its box, so its turned outline is tested as well.
  if (s->shapeKind() == PATH && dir >= DIR_NE && dir <= DIR_NW) {
    // The segment's outline (square ends half the width past its points),
    // clockwise: the box lies outside when all four of its corners lie
    // strictly left of one edge.
    const double h = s->diameter / 2.0;
    const double dx = static_cast<double>(s->xsize) - s->xpt, dy = static_cast<double>(s->ysize) - s->ypt;
    const double len = std::sqrt(dx * dx + dy * dy);
    // A segment whose ends coincide has no direction to build an outline from; it keeps the answer
    // of the box test.
    if (len > 0) {
      const double ux = dx / len * h, uy = dy / len * h;  // along, half the width long
      const double nx = -uy, ny = ux;                      // across, to the left
      const std::array<std::array<double, 2>, 4> pts = {{{s->xpt - ux - nx, s->ypt - uy - ny},
                                                         {s->xpt - ux + nx, s->ypt - uy + ny},
                                                         {s->xsize + ux + nx, s->ysize + uy + ny},
                                                         {s->xsize + ux - nx, s->ysize + uy - ny}}};
      const std::array<std::array<double, 2>, 4> bc = {{{static_cast<double>(box.xlo), static_cast<double>(box.ylo)},
                                                        {static_cast<double>(box.xhi), static_cast<double>(box.ylo)},
                                                        {static_cast<double>(box.xhi), static_cast<double>(box.yhi)},
                                                        {static_cast<double>(box.xlo), static_cast<double>(box.yhi)}}};
      // The cross product is positive for a corner left of the edge p to q, which is outside since
      // the outline runs clockwise. A corner exactly on the edge gives 0 and counts as contact.
      // The box's own sides were tested before, so together the tests are exact for two
      // rectangles.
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
  // The sum of the overlaps in x and y, not an area: a shape at x 0..10, y 0..4 and a box at x
  // 6..20, y 2..9 give 4 + 2 = 6. For a diagonal segment its bounding box is measured.
  if (overlap)
    *overlap = (std::min(s->xhi, box.xhi) - std::max(s->xlo, box.xlo)) +
               (std::min(s->yhi, box.yhi) - std::max(s->ylo, box.ylo));
  return true;
}

// The start layer itself is not considered, and 0 means none was found. A step of 0 is refused
// because the loop would not end.
int next_routing_layer(int layer, int step) {
  if (step == 0) return 0;
  for (int z = layer + step; z >= 1 && z <= design_layer_count; z += step)
    if (layer_route(z).routing) return z;
  return 0;
}

// The box searched reaches from the pad's opposite side to the target, so keepouts over the pad
// itself count too. The result may therefore lie behind the pad's side, which extend_pad_shape
// checks for.
int32_t clip_extension(int side, const shape_typ* pad, int32_t target) {
  box_typ box(pad->xlo, pad->ylo, pad->xhi, pad->yhi);
  switch (side) {
    case kPadTop: box.yhi = target; break;
    case kPadBottom: box.ylo = target; break;
    case kPadRight: box.xhi = target; break;
    default: box.xlo = target; break;
  }
  // Only a keepout covering more than two thirds of the pad across the stretch stops it. The
  // division comes first: a pad 100 across gives 2 * 33 = 66, so a cover of 66 is passed over and
  // 67 pulls the target back.
  const int64_t limit = 2 * (escape_pad_extent_across(side, pad) / 3);
  int32_t result = target;
  for_escape_keepouts_in(box, pad, [&](const shape_typ* k) {
    if (keepout_overlap_across(side, k, box) > limit) result = escape_pulled_back(side, k, result);
  });
  return result;
}

// Looks at keepouts over the pad as it stands, not over the stretch. Wide ones pull the target
// back as in clip_extension; narrow ones push the reach outward to their far side. The nearer of
// the two is returned: with a top at 200 and a target of 500, a narrow keepout ending at 230 gives
// 230, and no keepout gives 200.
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

// The rectangle starts the gap v beyond the edge and is a deep: an edge at 1000 with v 40 and a
// 240 gives 1040 to 1280. Across, it keeps the pad's width. The result is the number of layers
// that got one, 0 to 2.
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

// Without a request to enlarge, stretching goes on only for pins that extend_fat_pin_pads has
// already marked; one marked member is enough.
bool pad_extension_allowed(const std::vector<term_typ*>& members, int enlarge_term) {
  if (enlarge_term > 0) return true;
  for (const term_typ* m : members)
    if (m && (m->flags2 & term_flags2::kPadsExtended)) return true;
  return false;
}

// True only when at least one pad side moved. All members have to be pin-like and sit on one
// component, and this is checked before anything is changed, because the stretch is measured
// against that component's pin box.
bool extend_fat_pin_pads(term_typ* fat_pin, const std::vector<term_typ*>& members,
                         const std::vector<dp_layer_pair_values>& values, int enlarge_term) {
  if (!fat_pin || members.empty()) return false;
  place_typ* component = members.front()->component();
  bool long_axis = false;
  for (const term_typ* m : members) {
    if (!is_pin_like(m) || !m->component() || m->component() != component) return false;
    if (m->layer_flags & 8) long_axis = true;
  }
  // The pads stretch to the edge of the pins' own box, the pads included,
  // kept on the component until the placement changes.
  invalidate_component_pin_boxes();
  // An xlo of INT32_MAX stands for a box that has not been worked out.
  if (component->pin_box_xlo == INT32_MAX) compute_component_pin_box(component, true);
  if (component->pin_count == 0) return false;
  const box_typ comp(component->pin_box_xlo, component->pin_box_ylo, component->pin_box_xhi, component->pin_box_yhi);
  const int count = static_cast<int>(members.size());
  int axis = 0;
  bool any = false;
  // The escape rectangles go in front of the chain: only the pads that
  // were there before are stretched.
  std::vector<shape_typ*> pads;
  for (shape_typ* s = fat_pin->shape; s; s = s->next) pads.push_back(s);
  for (shape_typ* pad : pads)
    if (extend_pad_shape(comp, fat_pin, pad, long_axis, count, &axis, values, enlarge_term)) any = true;
  // The flags and the axis are set only after a real stretch, since pad_extension_allowed later
  // takes the flag on a member as leave to stretch again. The axis is that of the last pad that
  // moved.
  if (!any) return false;
  fat_pin->flags2 |= term_flags2::kPadsExtended;
  for (term_typ* m : members) m->flags2 |= term_flags2::kPadsExtended;
  set_term_escape_axis(fat_pin, axis);
  return true;
}

void drop_overlapping_escape_shapes(term_typ* fat, const term_typ* other) {
  if (!fat || !other || !term_escape_direction(fat)) return;
  // The shapes are collected first and dropped afterwards, because dropping destroys the very
  // shape the walk would step on from.
  std::vector<shape_typ*> dropped;
  for (shape_typ* s = fat->shape; s; s = s->next) {
    if (!shape_escape_orientation(s)) continue;
    // Only the other terminal's plain pads count; two escape rectangles may overlap.
    for (const shape_typ* o = other->shape; o; o = o->next)
      if (!shape_escape_orientation(o) && escape_layers_meet(s, o) && escape_boxes_meet(s, o)) {
        dropped.push_back(s);
        break;
      }
  }
  for (shape_typ* s : dropped) drop_escape_shape_of(fat, s);
  // With direction 0 the terminal no longer claims a prepared way out, and a second call returns
  // at once.
  if (!dropped.empty()) set_term_escape_direction(fat, 0);
}

void drop_blocked_escape_shapes(net_typ* placeholder, wire_typ* wire) {
  if (!placeholder || !wire) return;
  // Both ends of the wire are handled alike. At each end only the first escape rectangle of the
  // chain is looked at and, if blocked, removed.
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
      // The end's own chain contains the escape rectangle, which would otherwise block itself.
      if (t == end) continue;
      for (const shape_typ* s = t->shape; s && !blocked; s = s->next)
        if (escape_layers_meet(s, escape) && escape_boxes_meet(s, escape)) blocked = true;
    }
    if (!blocked) continue;
    drop_escape_shape_of(end, escape);
    set_term_escape_direction(end, 0);
  }
}

namespace {

box_typ channel_box_of(const shape_typ* s) { return box_typ(s->xlo, s->ylo, s->xhi, s->yhi); }

bool channel_boxes_meet(const box_typ& a, const box_typ& b) {
  return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi;
}

// Boxes that lie apart give a result whose low side is above its high side, and boxes that touch
// give one without area. The callers must check this before using it.
box_typ channel_box_intersection(const box_typ& a, const box_typ& b) {
  return box_typ(std::max(a.xlo, b.xlo), std::max(a.ylo, b.ylo), std::min(a.xhi, b.xhi), std::min(a.yhi, b.yhi));
}

// The area the segment shares with the terminal's shapes on shared
// layers: the last shape that overlaps counts.
int64_t channel_overlap_area(const dp_path_segment& seg, const term_typ* t) {
  int64_t area = 0;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (s->isDeleted() || s->zhi < seg.zlo || s->zlo > seg.zhi) continue;
    const box_typ b = channel_box_intersection(seg.box, channel_box_of(s));
    if (b.xhi > b.xlo && b.yhi > b.ylo) area = (int64_t{b.xhi} - b.xlo) * (int64_t{b.yhi} - b.ylo);
  }
  return area;
}

// The member's shape on the layer nearest the box (its first shape when it
// has none there).
const shape_typ* channel_member_pad(const term_typ* t, int layer, const box_typ& box) {
  const shape_typ* best = nullptr;
  int64_t best_d = std::numeric_limits<int64_t>::max();
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (s->isDeleted() || s->zlo > layer || s->zhi < layer) continue;
    // The distance along an axis is 0 where the boxes overlap in it. A gap of 3 in x and 4 in y
    // gives 9 + 16 = 25; the square is enough for comparing. With equal distances the earlier
    // shape stays.
    const int64_t dx = std::max<int64_t>({0, int64_t{box.xlo} - s->xhi, int64_t{s->xlo} - box.xhi});
    const int64_t dy = std::max<int64_t>({0, int64_t{box.ylo} - s->yhi, int64_t{s->ylo} - box.yhi});
    const int64_t d = dx * dx + dy * dy;
    if (d < best_d) best_d = d, best = s;
  }
  // The fallback may lie on another layer, or be null for a terminal without shapes, so
  // place_members_in_channel checks the layer again.
  return best ? best : t->shape;
}

}  // namespace

// Gives the segments in travel order from the start terminal, with directions along the travel.
// The wires must already be in path order, as each one is joined to the end reached by the one
// before it.
std::vector<dp_path_segment> path_segments_from(const std::vector<wire_typ*>& wires, const term_typ* start) {
  std::vector<dp_path_segment> path;
  const term_typ* at = start;
  for (const wire_typ* w : wires) {
    if (!w) continue;
    // A wire stored from its far end toward the point reached is read in reverse: its directions
    // are turned here and its segments put in reverse order below.
    const bool backwards = w->to == at && w->from != at;
    std::vector<dp_path_segment> own;
    std::vector<bool> jog;
    for (const shape_typ* s = w->shape; s; s = s->next) {
      if (s->isDeleted()) continue;
      const int d = s->isPath() ? s->dir() : 0;
      own.push_back({channel_box_of(s), s->zlo, s->zhi, backwards && d ? static_cast<int>(dir_reverse(d)) : d});
      const int64_t length = std::llabs(int64_t{s->xsize} - s->xpt) + std::llabs(int64_t{s->ysize} - s->ypt);
      jog.push_back(s->isPath() && length < s->diameter);
    }
    // A step shorter than the wire is wide (the route's sub-grid jogs) lies
    // in the copper of the segment beside it: it is part of that segment,
    // not a segment of the way, which would hide the change of layer that
    // follows the pin.
    for (size_t i = 0; own.size() > 1 && i < own.size();) {
      // A jog is folded into the segment before it, or into the next one when it comes first. The
      // index stays put after an erase because the next segment has moved into its place. The size
      // test leaves a wire made only of jogs with one segment.
      if (!jog[i]) {
        ++i;
        continue;
      }
      const size_t into = i > 0 ? i - 1 : i + 1;
      box_typ& b = own[into].box;
      const box_typ& j = own[i].box;
      b = {std::min(b.xlo, j.xlo), std::min(b.ylo, j.ylo), std::max(b.xhi, j.xhi), std::max(b.yhi, j.yhi)};
      own.erase(own.begin() + static_cast<std::ptrdiff_t>(i));
      jog.erase(jog.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (backwards) std::reverse(own.begin(), own.end());
    path.insert(path.end(), own.begin(), own.end());
    at = backwards ? w->from : w->to;
  }
  return path;
}

// Bit k of an entry is a vote for result k + 1. The entries 1, 3 and 1 give three votes for 1 and
// one for 2, so the result is 1; the entries 1 and 2 tie and give 0, which means no preference.
int dominant_side_of_votes(const std::vector<int>& side_bits) {
  std::array<int, 4> votes{};
  for (const int bits : side_bits)
    for (size_t k = 0; k < 4; ++k)
      if (bits & (1 << k)) ++votes[k];
  int best = 0, best_votes = 0;
  bool tie = false;
  for (size_t k = 0; k < 4; ++k) {
    // A new leader clears the tie, so only a tie for the highest count matters.
    if (votes[k] > best_votes) best = static_cast<int>(k) + 1, best_votes = votes[k], tie = false;
    else if (votes[k] == best_votes && best_votes > 0) tie = true;
  }
  return tie || best_votes == 0 ? 0 : best;
}

int dominant_pin_side(const std::vector<term_typ*>& members) {
  // A pin open on every side votes for each alike, so only pins whose exit
  // rules or place in their rows close sides steer the channel; else the
  // member's earlier path decides.
  std::vector<int> bits;
  // The outcome is used as a direction by make_pair_escape_channel, so the bits have to follow the
  // order of the DIR constants.
  for (const term_typ* m : members)
    if (m) bits.push_back(mark_via_used(m));
  return dominant_side_of_votes(bits);
}

// A segment with a direction of its own simply uses it, turned on request. One without gets the
// direction from the pad toward its centre, whatever reversed says: with a pad at x 100..200 and a
// centre at x 60, the pad lies 40 to the east, so the answer is west. A centre within the pad
// gives 0.
int segment_escape_direction(const dp_path_segment& segment, const box_typ& pad, bool reversed) {
  if (segment.dir) return reversed ? dir_reverse(segment.dir) : segment.dir;
  const int64_t cx = (int64_t{segment.box.xlo} + segment.box.xhi) / 2;
  const int64_t cy = (int64_t{segment.box.ylo} + segment.box.yhi) / 2;
  // E, W, N, S: how far the pad's side lies beyond the centre that way.
  const std::array<int64_t, 4> beyond = {pad.xlo - cx, cx - pad.xhi, pad.ylo - cy, cy - pad.yhi};
  const std::array<int, 4> side = {DIR_E, DIR_W, DIR_N, DIR_S};
  int found = 0;
  int64_t far = 0;
  for (size_t k = 0; k < 4; ++k)
    if (beyond[k] > far) far = beyond[k], found = side[k];
  return found ? dir_reverse(found) : 0;
}

// Checks that all members can reach the box in the given direction and sorts them by where their
// stubs end. Both lists are changed only on success, and stay paired index by index.
bool place_members_in_channel(std::vector<term_typ*>* members, std::vector<wire_typ*>* wires, const box_typ& box,
                              int32_t ref_x, int32_t ref_y, int layer, int direction, bool wide) {
  const size_t n = members->size();
  if (n == 0 || wires->size() != n || direction < DIR_N || direction > DIR_W) return false;
  const bool north_south = direction == DIR_N || direction == DIR_S;
  // Nearest the reference first, across the travel before along it.
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  const auto dist = [&](size_t i, bool across) {
    const term_typ* t = (*members)[i];
    return across == north_south ? std::llabs(int64_t{t->y} - ref_y) : std::llabs(int64_t{t->x} - ref_x);
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int64_t pa = dist(a, true), pb = dist(b, true);
    return pa != pb ? pa < pb : dist(a, false) < dist(b, false);
  });
  struct fitted_stub {
    size_t member;
    int32_t x, y;
  };
  std::vector<fitted_stub> stubs;
  const int mode = (north_south ? stub_fit::kNorthSouth : stub_fit::kEastWest) | (wide ? stub_fit::kWide : 0);
  const int dx = direction == DIR_E ? 1 : direction == DIR_W ? -1 : 0;
  const int dy = direction == DIR_N ? 1 : direction == DIR_S ? -1 : 0;
  for (const size_t i : order) {
    const term_typ* t = (*members)[i];
    wire_typ* w = (*wires)[i];
    if (!w) return false;
    int32_t width = -1, clearance = -1, gap = -1;
    dp_member_width_gap(w, &width, &clearance, &gap, layer);
    // When the rules give no usable width the wire's own is taken, at least 1, since a stub
    // without width would have no length either.
    if (width <= 0) width = std::max<int32_t>(w->width, 1);
    const shape_typ* pad = channel_member_pad(t, layer, box);
    if (!pad || pad->zlo > layer || pad->zhi < layer) return false;
    const int32_t px = static_cast<int32_t>((int64_t{pad->xlo} + pad->xhi) / 2);
    const int32_t py = static_cast<int32_t>((int64_t{pad->ylo} + pad->yhi) / 2);
    // A box behind the pad is no way out of it.
    int64_t ahead = 0;
    // Measured from the pad's centre to the far side of the box, so a box the pad already reaches
    // into still counts as ahead. Travelling east with the centre at 500, a box ending at 450
    // gives -50 and is refused.
    switch (direction) {
      case DIR_N: ahead = int64_t{box.yhi} - py; break;
      case DIR_S: ahead = int64_t{py} - box.ylo; break;
      case DIR_E: ahead = int64_t{box.xhi} - px; break;
      default: ahead = int64_t{px} - box.xlo; break;
    }
    if (ahead < 0) return false;
    // The member's stub, one width long up to its pad's centre, runs on
    // into the box at the member's width on the layer.
    const uint8_t kept_layer = w->layer;
    const int32_t kept_width = w->width;
    // The wire takes on the layer and width only while the stub is made and fitted. Both are put
    // back before the result is tested, so that the early return can't leave the wire changed.
    w->layer = static_cast<uint8_t>(layer);
    w->width = width;
    // The stub ends on the pad's centre: going east with the centre at x 500 and a width of 80 it
    // runs from 420 to 500.
    shape_typ* stub =
        create_path_shape(w, OBJ_WIRE, px - dx * width, py - dy * width, px, py, width, direction, layer);
    stub->next = nullptr;
    shape_typ* fitted = fit_stub_in_box(w, stub, box, nullptr, mode, nullptr);
    delete_shape_chain(stub, false);
    w->layer = kept_layer;
    w->width = kept_width;
    if (!fitted) return false;
    // Only the point where the fitted chain ends is kept; the chain itself is freed below.
    const shape_typ* last = fitted;
    while (last->next) last = last->next;
    stubs.push_back({i, last->xsize, last->ysize});
    delete_shape_chain(fitted, false);
  }
  // The stubs in their order across the travel, looking along it from the
  // right hand to the left (N: x descending, S: x ascending, E: y
  // ascending, W: y descending).
  std::stable_sort(stubs.begin(), stubs.end(), [&](const fitted_stub& a, const fitted_stub& b) {
    switch (direction) {
      case DIR_N: return a.x > b.x;
      case DIR_S: return a.x < b.x;
      case DIR_E: return a.y < b.y;
      default: return a.y > b.y;
    }
  });
  std::vector<term_typ*> m;
  std::vector<wire_typ*> ws;
  // Members and wires are picked by the same index, which keeps a pin together with its own wire.
  for (const fitted_stub& s : stubs) m.push_back((*members)[s.member]), ws.push_back((*wires)[s.member]);
  *members = std::move(m);
  *wires = std::move(ws);
  return true;
}

// Adds a rectangle to the fat terminal on the layer the path goes on with, and records its
// polarity and direction. On false the terminal's shapes and both lists are as they were, because
// everything that can fail comes before the first change to them.
bool make_pair_escape_channel(term_typ* fat, const std::vector<dp_path_segment>& path,
                              std::vector<term_typ*>* members, std::vector<wire_typ*>* wires) {
  if (!fat || path.size() < 2 || members->empty()) return false;
  const int64_t first_area = channel_overlap_area(path.front(), fat);
  const int64_t last_area = channel_overlap_area(path.back(), fat);
  // The end of the path sharing more copper with the terminal is taken as the one at it. Equal
  // areas do not tell which end that is, and two zero areas mean the path does not reach the
  // terminal.
  if (first_area == last_area || std::max(first_area, last_area) <= 0) return false;
  const bool at_last = last_area > first_area;
  const size_t n = path.size();
  const dp_path_segment& end = at_last ? path[n - 1] : path[0];
  size_t second_at = at_last ? n - 2 : 1;
  const dp_path_segment* second = &path[second_at];
  // A layer change follows the terminal.
  if (second->zlo <= end.zhi && end.zlo <= second->zhi) return false;
  // When the segment after next starts on the same layer and also touches the end segment, it is
  // used instead; the one between then does not shape the channel.
  if (n >= 3) {
    const dp_path_segment& third = path[at_last ? n - 3 : 2];
    if (third.zlo == second->zlo && channel_boxes_meet(third.box, end.box)) second = &third;
  }
  const box_typ inter = channel_box_intersection(end.box, second->box);
  if (inter.xhi <= inter.xlo || inter.yhi <= inter.ylo) return false;
  const shape_typ* pad = nullptr;
  for (const shape_typ* s = fat->shape; s && !pad; s = s->next)
    if (!s->isDeleted() && s->zlo <= end.zhi && end.zlo <= s->zhi) pad = s;
  // The continuing segment must have a direction, as the terminal's escape direction is taken from
  // it at the end.
  if (!pad || !second->dir) return false;
  const box_typ pad_box = channel_box_of(pad);
  // The members' votes come first; a tie or no vote at all falls back to the way the end segment
  // leaves the pad.
  int direction = dominant_pin_side(*members);
  if (!direction) direction = segment_escape_direction(end, pad_box, at_last);
  if (direction < DIR_N || direction > DIR_W) return false;
  box_typ channel = inter;
  // The members come out side by side across all the pads, not only across
  // the one path they were taken from.
  box_typ place = end.box;
  int32_t ref_x = 0, ref_y = 0;
  const int32_t second_cx = static_cast<int32_t>((int64_t{second->box.xlo} + second->box.xhi) / 2);
  const int32_t second_cy = static_cast<int32_t>((int64_t{second->box.ylo} + second->box.yhi) / 2);
  if (direction == DIR_E || direction == DIR_W) {
    // Across the travel the channel stays within the pad; along it, it starts at the pad's edge.
    // Going east from a pad ending at x 100, a shared area of 80..300 becomes 100..300.
    channel.ylo = std::max(channel.ylo, pad_box.ylo), channel.yhi = std::min(channel.yhi, pad_box.yhi);
    if (direction == DIR_E) channel.xlo = std::max(channel.xlo, pad_box.xhi);
    else channel.xhi = std::min(channel.xhi, pad_box.xlo);
    place.ylo = pad_box.ylo, place.yhi = pad_box.yhi;
    ref_x = direction == DIR_E ? std::max(second_cx, pad_box.xhi) : std::min(second_cx, pad_box.xlo);
    ref_y = static_cast<int32_t>((int64_t{channel.ylo} + channel.yhi) / 2);
  } else {
    channel.xlo = std::max(channel.xlo, pad_box.xlo), channel.xhi = std::min(channel.xhi, pad_box.xhi);
    if (direction == DIR_N) channel.ylo = std::max(channel.ylo, pad_box.yhi);
    else channel.yhi = std::min(channel.yhi, pad_box.ylo);
    place.xlo = pad_box.xlo, place.xhi = pad_box.xhi;
    ref_y = direction == DIR_N ? std::max(second_cy, pad_box.yhi) : std::min(second_cy, pad_box.ylo);
    ref_x = static_cast<int32_t>((int64_t{channel.xlo} + channel.xhi) / 2);
  }
  if (channel.xhi <= channel.xlo || channel.yhi <= channel.ylo) return false;
  // The sorting works on copies, so a failure leaves the caller's lists in their old order.
  std::vector<term_typ*> placed = *members;
  std::vector<wire_typ*> placed_wires = *wires;
  if (!place_members_in_channel(&placed, &placed_wires, place, ref_x, ref_y, pad->zlo, direction, false))
    return false;
  shape_typ* rect = create_rect_shape(fat, pad->objKind(), channel.xlo, channel.ylo, channel.xhi, channel.yhi,
                                      second->zlo, second->zhi);
  rect->next = nullptr;
  rect->setDir(direction);
  // A channel running east or west is marked 1, one running north or south 2.
  set_shape_escape_orientation(rect, direction == DIR_E || direction == DIR_W ? 1 : 2);
  rect->next = fat->shape;
  fat->shape = rect;
  if (pad->zoned()) zone_add_shape(rect);
  *members = std::move(placed);
  *wires = std::move(placed_wires);
  // The lists already hold the new order here, and the polarity must describe that order, so this
  // may not move above the two assignments.
  dp_put_polar(term_polarity_table(fat, true), rect->zlo, direction, polarity_of_order(*members));
  // A path that ends at the terminal runs toward it, so its direction is turned; either way the
  // stored direction points away from the terminal.
  set_term_escape_direction(fat, at_last ? dir_reverse(second->dir) : second->dir);
  return true;
}

// Turns the order of the members into the polarity number of their net group. With the nets P and
// N at places 0 and 1, members in the order N, P give the list 1, 0. The result is also 0 when
// there is no group, the count differs from the polarity's width or a net is not in the group.
int polarity_of_order(const std::vector<term_typ*>& members) {
  const dp_group_typ* group = members.empty() || !members.front() ? nullptr : dp_net_group(members.front()->net());
  if (!group || !group->polarity || static_cast<int>(members.size()) != group->polarity->width) return 0;
  std::vector<int> order;
  for (const term_typ* m : members) {
    int index = -1;
    for (int k = 0; k < group->member_count; ++k)
      if (m && group->members[k] == m->net()) index = k;
    if (index < 0) return 0;
    order.push_back(index);
  }
  return dp_polarity_index(group->polarity, order.data());
}
