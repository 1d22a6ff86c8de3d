// Wire-end shrinking at terminals, the design-wide shrink, and the width
// change of wires by their rules.
#include "route/cleanup/wire_end_shrink.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "checks/conflict_check.h"
#include "database/keywords.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/routing/net_wiring.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/conflict_wiring.h"
#include "route/cleanup/eco_areas.h"
#include "route/maze/path_drawing.h"
#include "route/optimize/via_array_fit.h"
#include "rules/compiled_rules.h"
#include "rules/pin_electrical.h"
#include "rules/routing_controls.h"
#include "database/rule_record.h"
#include "rules/select/highlight.h"
#include "runtime/event_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"
#include "selection/selection.h"
#include "undo/undo.h"

namespace {

// The box edge on which a joint or an overhang lies.
enum edge_side { kLowX, kLowY, kHighX, kHighY };

bool high_side(edge_side side) { return side == kHighX || side == kHighY; }
bool x_side(edge_side side) { return side == kLowX || side == kHighX; }

int32_t box_edge(const box_typ& b, edge_side side) {
  switch (side) {
    case kLowX: return b.xlo;
    case kLowY: return b.ylo;
    case kHighX: return b.xhi;
    case kHighY: return b.yhi;
  }
  return 0;
}

// Shrink states of the shapes touched since the outermost operation began:
// 0 untouched, 1 paired with an equal partner at a junction point (never
// shrunk), 2 already cut.  They matter only within one operation and the
// shrinks it starts, so the table is emptied when the outermost one ends.
enum shrink_state : uint8_t { kUntouched = 0, kPaired = 1, kCut = 2 };
std::unordered_map<const shape_typ*, uint8_t> shrink_states;
int operation_depth = 0;

struct operation_scope {
  operation_scope() { ++operation_depth; }
  ~operation_scope() {
    if (--operation_depth == 0) shrink_states.clear();
  }
  operation_scope(const operation_scope&) = delete;
  operation_scope& operator=(const operation_scope&) = delete;
};

uint8_t state_of(const shape_typ* s) {
  auto it = shrink_states.find(s);
  return it == shrink_states.end() ? static_cast<uint8_t>(kUntouched) : it->second;
}
void set_state(const shape_typ* s, uint8_t state) { shrink_states[s] = state; }

int wires_shrunk = 0;
// The new wire being shrunk after a routing attempt: its ends may not link
// it yet when the terminal's links are rebuilt from the net.
wire_typ* shrink_current_wire = nullptr;
// The junction point a split handed to the narrow wire took away: the
// operation at that point ends with it.
const term_typ* junction_gone = nullptr;

bool is_vertical(const shape_typ* s) { return s->dir() == DIR_N || s->dir() == DIR_S; }
bool is_horizontal(const shape_typ* s) { return s->dir() == DIR_E || s->dir() == DIR_W; }
bool is_orthogonal(const shape_typ* s) { return is_vertical(s) || is_horizontal(s); }
bool is_diagonal(const shape_typ* s) { return s->dir() >= DIR_NE && s->dir() <= DIR_NW; }
bool same_axis(const shape_typ* a, const shape_typ* b) {
  return (is_vertical(a) && is_vertical(b)) || (is_horizontal(a) && is_horizontal(b));
}
int32_t half_width(const shape_typ* s) { return s->diameter >> 1; }
int64_t path_extent(const shape_typ* s) {
  return std::llabs(static_cast<int64_t>(s->xsize) - s->xpt) + std::llabs(static_cast<int64_t>(s->ysize) - s->ypt);
}

bool shield_wire(const wire_typ* w) { return w->shieldKind() == ShieldLoop || w->shieldKind() == StubWire; }
bool live_wire(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

bool boxes_meet(const box_typ& a, const box_typ& b) {
  return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi;
}

bool pad_holds(const shape_typ* pad, int layer, int32_t x, int32_t y) {
  return pad->zlo <= layer && layer <= pad->zhi && pad->xlo <= x && x <= pad->xhi && pad->ylo <= y && y <= pad->yhi;
}

// Whether the point lies on a pad of the terminal on the layer; a terminal
// without copper is met at its own location.
bool point_on_terminal(const term_typ* t, int layer, int32_t x, int32_t y) {
  if (!t->shape) return x == t->x && y == t->y && t->zlo <= layer && layer <= t->zhi;
  return point_on_term_copper(t, x, y, layer);
}

// Which end of the shape lies on the terminal: 1 its first point, 2 its
// second, 0 neither.
int end_at_terminal(const shape_typ* s, const term_typ* t) {
  if (s->xpt == t->x && s->ypt == t->y) return 1;
  if (s->xsize == t->x && s->ysize == t->y) return 2;
  const bool first = point_on_terminal(t, s->zlo, s->xpt, s->ypt);
  const bool second = point_on_terminal(t, s->zlo, s->xsize, s->ysize);
  if (first && !second) return 1;
  if (second && !first) return 2;
  if (!first) return 0;
  const wire_typ* w = s->objKind() == OBJ_WIRE ? s->wire() : nullptr;
  if (!w || w->termFrom() == t) return 1;
  return w->termTo() == t ? 2 : 0;
}

void rezone(shape_typ* s) {
  if (s->zoned()) unzone_shape(s);
  s->updateBox();
  if (!is_orthogonal(s)) {
    if (trace_output_on) out_printf("## Internal error, angle wire\n");
    return;
  }
  zone_add_shape(s);
}

// The end extension of one end (1 first, 2 second), as the box has it.
int32_t end_extension(const shape_typ* s, int end) {
  int32_t lead = 0, trail = 0;
  s->extensionLengths(lead, trail);
  return end == 1 ? lead : trail;
}
void set_end_extension(shape_typ* s, int end, int32_t length) {
  if (end == 2) s->setEndExtension(length, true);
  else s->setStartExtension(length, true);
}
bool end_has_extension(const shape_typ* s, int end) { return end == 2 ? s->hasTrailExt() : s->hasLeadExt(); }

// Which end of an orthogonal shape lies on that side: 1 its first point, 2
// its second.
int end_on_side(const shape_typ* s, edge_side side) {
  const int32_t a = x_side(side) ? s->xpt : s->ypt;
  const int32_t b = x_side(side) ? s->xsize : s->ysize;
  if (a == b) return 2;
  return (a > b) == high_side(side) ? 1 : 2;
}

// -- the two ways of shrinking ---------------------------------------------------------------

// The end of the shape on that side gets an extension shorter by the amount
// (a negative amount lengthens it), with the end's edge kept on the layer's
// pitch.
void shrink_by_extension(shape_typ* s, int32_t amount, edge_side side, bool use_current) {
  ++wires_shrunk;
  const int end = end_on_side(s, side);
  const int32_t start = use_current && end_has_extension(s, end) ? end_extension(s, end) : half_width(s);
  const int32_t moved = box_edge(*s, side) + (high_side(side) ? -amount : amount);
  // The edge snaps outward: what was cut stops on the pitch, never short of it.
  const int32_t snapped =
      snap_to_layer_pitch(moved, 0, high_side(side) ? snap_mode::kUp : snap_mode::kDown, false, s->zlo);
  const int32_t length = std::max<int32_t>(0, start - amount + std::abs(snapped - moved));
  set_end_extension(s, end, length);
}

term_typ* make_junction_point_at(int32_t x, int32_t y, int layer, net_typ* net) {
  return create_pseudo_term(x, y, layer, net, false);
}

// The wire's terminal at the end of the chain where the shape lies on that
// end (first shape: from, last: to).
term_typ* wire_end_term(const wire_typ* w, const shape_typ* s, int end) {
  if (end == 1 && w->shape == s) return w->termFrom();
  if (end == 2 && !s->next) return w->termTo();
  return nullptr;
}

void unlink_end_shape(wire_typ* w, shape_typ* s) {
  if (w->shape == s) {
    w->shape = s->next;
  } else {
    shape_typ* before = w->shape;
    while (before && before->next != s) before = before->next;
    if (before) before->next = s->next;
  }
  s->next = nullptr;
}

// The last amount of W towards the joint on that side is laid again at the
// narrow width: inside W's chain with keep_wires, else as a wire of its own
// joined to the rest at a new junction point (or, at a junction point of
// exactly two wires, handed to the narrow wire that met W there).
void shrink_split(net_typ* net, shape_typ* w_shape, shape_typ* narrow, int32_t narrow_width, int32_t amount,
                  edge_side side, bool whole, int two_wire_count, bool keep_wires, term_typ* old_junction) {
  ++wires_shrunk;
  wire_typ* wire = w_shape->wire();
  if (w_shape->zoned()) unzone_shape(w_shape);
  set_state(w_shape, kCut);
  const int joint_end = end_on_side(w_shape, side);
  const int far_end = joint_end == 1 ? 2 : 1;
  if (whole) {
    w_shape->setDiameter(narrow_width);
    const bool alone = wire->shape == w_shape && !w_shape->next;
    if (keep_wires) {
      rezone(w_shape);
      return;
    }
    if (alone) {
      rezone(w_shape);
      if (term_typ* other = far_end == 1 ? wire->termFrom() : wire->termTo()) adjust_wire_ends_at_terminal(other, 1, 1);
      return;
    }
    term_typ* at_joint = wire_end_term(wire, w_shape, joint_end);
    const int32_t fx = far_end == 1 ? w_shape->xpt : w_shape->xsize;
    const int32_t fy = far_end == 1 ? w_shape->ypt : w_shape->ysize;
    term_typ* junction = make_junction_point_at(fx, fy, w_shape->zlo, net);
    if (!at_joint || !junction) {
      rezone(w_shape);
      return;
    }
    const bool joint_at_from = at_joint == wire->termFrom() && wire->shape == w_shape;
    unlink_end_shape(wire, w_shape);
    // The piece runs from the terminal at the joint to the new point.
    if (joint_end == 2) w_shape->setPoints(w_shape->xsize, w_shape->ysize, w_shape->xpt, w_shape->ypt);
    w_shape->clearExtensions();
    wire_typ* piece = add_wire(at_joint, junction, narrow_width, w_shape->zlo, net, w_shape, wire, true);
    if (joint_at_from) wire->setTermFrom(junction, true);
    else wire->setTermTo(junction, true);
    if (piece) piece->setShrunk(true);
    rezone(w_shape);
    adjust_wire_ends_at_terminal(junction, 1, 1);
    return;
  }
  // The cut point lies the amount inside W from its end at the joint.
  const int32_t px = joint_end == 1 ? w_shape->xpt : w_shape->xsize;
  const int32_t py = joint_end == 1 ? w_shape->ypt : w_shape->ysize;
  int32_t cx = px, cy = py;
  if (x_side(side)) cx += high_side(side) ? -amount : amount;
  else cy += high_side(side) ? -amount : amount;
  term_typ* at_joint = keep_wires ? nullptr : wire_end_term(wire, w_shape, joint_end);
  if (!keep_wires && !at_joint) {
    rezone(w_shape);
    return;
  }
  const int joint_lead = joint_end == 1 ? w_shape->leadExt() : w_shape->trailExt();
  shape_typ* piece_shape = new_shape(w_shape);
  piece_shape->next = nullptr;
  piece_shape->setDiameter(narrow_width);
  piece_shape->clearExtensions();
  if (joint_end == 1) {
    w_shape->setBothPoints(cx, cy, w_shape->xsize, w_shape->ysize);
    w_shape->setExtensionIndex1(0);
  } else {
    w_shape->setBothPoints(w_shape->xpt, w_shape->ypt, cx, cy);
    w_shape->setExtensionIndex2(0);
  }
  w_shape->setDirFromPoints();
  w_shape->updateBox();
  wire_typ* receiver = wire;
  if (keep_wires) {
    // The piece joins W in its own chain, on W's side of the joint.
    if (joint_end == 2) {
      piece_shape->setPoints(cx, cy, px, py);
      piece_shape->setExtensionIndex2(joint_lead);
      piece_shape->next = w_shape->next;
      w_shape->next = piece_shape;
    } else {
      piece_shape->setPoints(px, py, cx, cy);
      piece_shape->setExtensionIndex1(joint_lead);
      if (wire->shape == w_shape) {
        wire->shape = piece_shape;
      } else {
        shape_typ* before = wire->shape;
        while (before && before->next != w_shape) before = before->next;
        if (before) before->next = piece_shape;
      }
      piece_shape->next = w_shape;
    }
    piece_shape->setOwner(wire, OBJ_WIRE);
  } else {
    term_typ* junction = make_junction_point_at(cx, cy, w_shape->zlo, net);
    if (!junction) {
      piece_shape->destroy();
      rezone(w_shape);
      return;
    }
    const bool joint_at_from = joint_end == 1;
    wire_typ* narrow_wire = narrow && narrow->objKind() == OBJ_WIRE ? narrow->wire() : nullptr;
    if (two_wire_count == 2 && narrow_wire && old_junction) {
      // The narrow wire takes the piece over: it reaches the new point, and
      // the old junction point between the two wires goes.
      if (narrow_wire->termFrom() == old_junction) {
        piece_shape->setPoints(cx, cy, px, py);
        piece_shape->next = narrow_wire->shape;
        narrow_wire->shape = piece_shape;
        narrow_wire->setTermFrom(junction, true);
      } else if (narrow_wire->termTo() == old_junction) {
        piece_shape->setPoints(px, py, cx, cy);
        shape_typ* last = last_shape_in_chain(narrow_wire->shape);
        if (last) last->next = piece_shape;
        else narrow_wire->shape = piece_shape;
        narrow_wire->setTermTo(junction, true);
      } else {
        if (trace_output_on) out_printf("## Internal error, could not find shape by term's coordinate\n");
        piece_shape->destroy();
        del_term(junction, false, true);
        rezone(w_shape);
        return;
      }
      piece_shape->setOwner(narrow_wire, OBJ_WIRE);
      if (trace_output_on && !(piece_shape->xsize == cx && piece_shape->ysize == cy) &&
          !(piece_shape->xpt == cx && piece_shape->ypt == cy))
        out_printf("## Internal error, could not find new shape by term's coordinate\n");
      if (joint_at_from) wire->setTermFrom(junction, true);
      else wire->setTermTo(junction, true);
      receiver = narrow_wire;
      old_junction->rebuildLinks();
      if (old_junction->linkCount() == 0) {
        junction_gone = old_junction;
        del_term(old_junction, false, true);
      }
    } else {
      // The piece becomes a wire from the terminal at the joint to the new
      // junction point; the cut wire ends there too.
      piece_shape->setPoints(px, py, cx, cy);
      piece_shape->setExtensionIndex1(joint_lead);
      wire_typ* piece = add_wire(at_joint, junction, narrow_width, w_shape->zlo, net, piece_shape, wire, true);
      if (joint_at_from) wire->setTermFrom(junction, true);
      else wire->setTermTo(junction, true);
      receiver = piece;
    }
  }
  if (receiver) receiver->setShrunk(true);
  rezone(w_shape);
  rezone(piece_shape);
}

// The wider of the two shapes meeting at the point loses its overhang over
// the narrower one.
void shrink_joint(net_typ* net, shape_typ* a, shape_typ* b, int32_t x, int32_t y, int two_wire_count,
                  bool keep_wires, term_typ* junction) {
  shape_typ* wide = a->diameter > b->diameter ? a : b;
  shape_typ* narrow = wide == a ? b : a;
  wire_typ* w = wide->objKind() == OBJ_WIRE ? wide->wire() : nullptr;
  if (!w || shield_wire(w) || w->fixed() || state_of(wide) == kPaired || !is_orthogonal(wide)) return;
  const int32_t h = (wide->diameter - narrow->diameter) / 2;
  if (h <= 0) return;
  edge_side side;
  if (is_vertical(wide)) {
    side = std::llabs(static_cast<int64_t>(y) - wide->ymin()) < std::llabs(static_cast<int64_t>(y) - wide->ymax())
               ? kLowY
               : kHighY;
  } else {
    side = std::llabs(static_cast<int64_t>(x) - wide->xmin()) < std::llabs(static_cast<int64_t>(x) - wide->xmax())
               ? kLowX
               : kHighX;
  }
  const bool trim = route_controls.trim_extensions;
  if (!trim) {
    // The narrow object already reaches as far: nothing overhangs it.
    const int32_t n = box_edge(*narrow, side), m = box_edge(*wide, side);
    if (high_side(side) ? n >= m : n <= m) return;
  }
  const bool whole = path_extent(wide) <= h;
  if (trim) shrink_by_extension(wide, h, side, false);
  else shrink_split(net, wide, narrow, narrow->diameter, h, side, whole, two_wire_count, keep_wires, junction);
}

// -- the pad step ----------------------------------------------------------------------------------

int32_t rule_width_of_layer(int layer) {
  const layer_typ* l = layer_record(layer);
  if (l && l->layer_rule && l->layer_rule->width >= 1) return l->layer_rule->width;
  return design_default_rule().width;
}

// The pad of the terminal on the shape's layer that holds the point: a
// rectangle, or the terminal's only shape.
const shape_typ* pad_holding(const term_typ* t, int layer, int32_t x, int32_t y) {
  const bool only = t->shape && !t->shape->next;
  for (const shape_typ* p = t->shape; p; p = p->next)
    if ((p->shapeKind() == RECTANGLE || only) && pad_holds(p, layer, x, y)) return p;
  return nullptr;
}

bool via_array(const term_typ* t) { return t->isVia() && (t->kind_word & term_kind::kViaArray) != 0; }

void trim_end_at_pad(term_typ* t, shape_typ* s, int end) {
  if (!is_orthogonal(s)) return;
  const int32_t ex = end == 1 ? s->xpt : s->xsize, ey = end == 1 ? s->ypt : s->ysize;
  const int32_t ox = end == 1 ? s->xsize : s->xpt, oy = end == 1 ? s->ysize : s->ypt;
  const shape_typ* pad = pad_holding(t, s->zlo, ex, ey);
  if (!pad) return;
  // The end cap lies beyond the end point, away from the shape's other end.
  edge_side side;
  if (is_vertical(s)) side = ey > oy || (ey == oy && end == 2) ? kHighY : kLowY;
  else side = ex > ox || (ex == ox && end == 2) ? kHighX : kLowX;
  const bool trim = route_controls.trim_extensions;
  const int32_t rule_width = rule_width_of_layer(s->zlo);
  if (!trim && s->diameter <= rule_width) return;
  const int32_t overhang =
      high_side(side) ? box_edge(*s, side) - box_edge(*pad, side) : box_edge(*pad, side) - box_edge(*s, side);
  if (overhang == 0) return;
  const bool plain_via = t->isVia() && !via_array(t);
  if (overhang > 0) {
    if (plain_via && !route_controls.shrink_wire_for_via) return;
    if (!plain_via && !t->isMetalPinOrSmd() && !via_array(t)) return;
  } else {
    // Short of the far edge of a via pad narrower than the wire: lengthened
    // to that edge.
    const int32_t across = is_vertical(s) ? pad->xhi - pad->xlo : pad->yhi - pad->ylo;
    if (!t->isVia() || across >= s->diameter || !trim || !route_controls.extend_wire_for_via) return;
  }
  if (trim) {
    shrink_by_extension(s, overhang, side, true);
    return;
  }
  if (path_extent(s) < overhang) return;
  shrink_split(t->pnet, s, nullptr, rule_width, overhang, side, false, 0, false, nullptr);
}

void trim_ends_at_pads(term_typ* t) {
  std::vector<wire_typ*> wires;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (live_wire(w) && !w->fixed() && w->shape) wires.push_back(w);
  }
  for (wire_typ* w : wires) {
    shape_typ* first = w->shape;
    if (!first) continue;
    if (!first->next) {
      const int end = end_at_terminal(first, t);
      if (end != 0) trim_end_at_pad(t, first, end);
      continue;
    }
    shape_typ* last = last_shape_in_chain(first);
    trim_end_at_pad(t, first, 1);
    trim_end_at_pad(t, last, 2);
  }
}

// -- junction corners and pairs ------------------------------------------------------------------

// An orthogonal and a diagonal segment of one width meeting at a junction
// point: each end there gets the joint extension its pair of directions
// asks for, as consecutive segments of one wire would.
bool mend_junction_corner(const std::vector<shape_typ*>& shapes, const term_typ* t) {
  if (shapes.size() != 2) return false;
  shape_typ* a = shapes[0];
  shape_typ* b = shapes[1];
  if (a->diameter != b->diameter) return false;
  const bool a_straight = is_orthogonal(a) || a->dir() == DIR_NONE;
  const bool b_straight = is_orthogonal(b) || b->dir() == DIR_NONE;
  if (!((a_straight && is_diagonal(b)) || (b_straight && is_diagonal(a)))) return false;
  auto mend = [t](shape_typ* s, const shape_typ* other) {
    const int end = end_at_terminal(s, t);
    if (end == 0) return;
    // The other segment runs into the junction, this one out of it.
    int incoming = other->dir();
    if (other->xpt == t->x && other->ypt == t->y) incoming = dir_reverse(incoming);
    int outgoing = s->dir();
    if (end == 2) outgoing = dir_reverse(outgoing);
    if (!is_ic_mode() || incoming > 8 || outgoing > 8) return;
    const bool mixed = (incoming >= DIR_N && incoming <= DIR_W) != (outgoing >= DIR_N && outgoing <= DIR_W) &&
                       incoming != DIR_NONE && outgoing != DIR_NONE;
    set_end_extension(s, end, mixed && dirs_share_component(incoming, outgoing) ? -2 : -1);
  };
  mend(a, b);
  mend(b, a);
  return true;
}

// Where two equal segments of one axis meet at the junction, a stub shorter
// than half the width hands its far extension to the other's junction end.
void hand_over_stub_extension(shape_typ* stub, shape_typ* other, const term_typ* t) {
  if (path_extent(stub) >= half_width(stub)) return;
  const wire_typ* ow = other->wire();
  if (!ow || shield_wire(ow) || ow->fixed()) return;
  const int stub_end = end_at_terminal(stub, t);
  const int far = stub_end == 1 ? 2 : 1;
  if (stub_end == 0 || !end_has_extension(stub, far)) return;
  const int other_end = end_at_terminal(other, t);
  if (other_end == 0) return;
  set_end_extension(other, other_end, end_extension(stub, far));
}

bool same_side_of(const shape_typ* a, const shape_typ* b, const term_typ* t) {
  const bool vertical = is_vertical(a);
  const int32_t j = vertical ? t->y : t->x;
  auto lo = [vertical](const shape_typ* s) { return vertical ? s->ymin() : s->xmin(); };
  auto hi = [vertical](const shape_typ* s) { return vertical ? s->ymax() : s->xmax(); };
  const bool above = hi(a) > j && hi(b) > j && (lo(a) >= j || lo(b) >= j);
  const bool below = lo(a) < j && lo(b) < j && (hi(a) <= j || hi(b) <= j);
  return above || below;
}

void adjust_ends(term_typ* t, int keep_ends, int rebuild) {
  if (!t || t->node() == AREA || !t->pnet) return;
  const bool plain_via = t->isVia() && !via_array(t);
  const bool pad_step = t->node() != XYZ &&
                        !(plain_via && !route_controls.shrink_wire_for_via && !route_controls.extend_wire_for_via);
  if (rebuild) t->rebuildLinks();
  if (shrink_current_wire && (shrink_current_wire->from == t || shrink_current_wire->to == t)) {
    bool linked = false;
    for (link_typ* l = t->wireLinks(); l && !linked; l = l->next) linked = l->item == shrink_current_wire;
    if (!linked) t->addLink(shrink_current_wire);
  }
  const bool trim = route_controls.trim_extensions;
  std::vector<shape_typ*> collected;
  int wire_count = 0;
  for (link_typ* l = t->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!live_wire(w) || !w->shape) continue;
    const shape_typ* only = w->shape;
    if (!only->next && only->xpt == only->xsize && only->ypt == only->ysize) continue;
    ++wire_count;
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (s->isDeleted() || !s->isPath() || (s != w->shape && s->next)) continue;
      if (std::find(collected.begin(), collected.end(), s) != collected.end()) continue;
      if (!point_on_terminal(t, s->zlo, s->xpt, s->ypt) && !point_on_terminal(t, s->zlo, s->xsize, s->ysize))
        continue;
      collected.push_back(s);
      if (trim && keep_ends == 0 && s->hasExtension() && !w->fixed()) {
        const int end = end_at_terminal(s, t);
        set_end_extension(s, end == 0 ? 1 : end, half_width(s));
      }
      set_state(s, kUntouched);
    }
  }
  if (keep_ends == 0 && t->node() == XYZ && mend_junction_corner(collected, t)) return;
  // Equal segments at a junction are partners: neither is shrunk.
  for (size_t i = 0; i < collected.size(); ++i) {
    shape_typ* a = collected[i];
    for (size_t j = i + 1; j < collected.size(); ++j) {
      shape_typ* b = collected[j];
      if (state_of(b) == kPaired || a->zlo != b->zlo || a->diameter != b->diameter) continue;
      if (same_axis(a, b)) {
        if (same_side_of(a, b, t)) continue;
        if (keep_ends == 0) {
          hand_over_stub_extension(a, b, t);
          hand_over_stub_extension(b, a, t);
        }
      }
      set_state(a, kPaired);
      set_state(b, kPaired);
      break;
    }
  }
  const int two_wire_count = wire_count == 2 && t->node() == XYZ ? static_cast<int>(collected.size()) : 0;
  for (size_t i = 0; i < collected.size(); ++i) {
    shape_typ* a = collected[i];
    if (state_of(a) == kCut) continue;
    for (size_t j = i + 1; j < collected.size(); ++j) {
      shape_typ* b = collected[j];
      if (state_of(b) == kCut || a->zlo != b->zlo || a->diameter == b->diameter) continue;
      if (same_axis(a, b) || !is_orthogonal(a) || !is_orthogonal(b) || !boxes_meet(*a, *b)) continue;
      junction_gone = nullptr;
      shrink_joint(t->pnet, a, b, t->x, t->y, two_wire_count, false, t->node() == XYZ ? t : nullptr);
      if (junction_gone == t) return;
      if (pad_step) t->rebuildLinks();
      break;
    }
  }
  if (pad_step) trim_ends_at_pads(t);
}

// Both ends of the wire, the far one first when the wire starts on a via or
// a junction point.
void adjust_both_ends(wire_typ* w, int keep_ends, int rebuild) {
  term_typ* first = w->termFrom();
  term_typ* second = w->termTo();
  if (first && (first->isVia() || first->node() == XYZ)) std::swap(first, second);
  if (first) adjust_wire_ends_at_terminal(first, keep_ends, rebuild);
  if (second && live_wire(w)) adjust_wire_ends_at_terminal(second, keep_ends, rebuild);
}

bool stop_asked() {
  process_pending_events();
  return route_attempt.stop_request != 0;
}

void print_counts() {
  if (!trace_output_on) return;
  count_xyz_terminals();
  out_printf("## Number of wires shrunk = %d\n", wires_shrunk);
}

void shrink_net(net_typ* net) {
  net->rebuildTermLinks();
  std::vector<term_typ*> terms;
  for (term_typ* t = net->first_term; t; t = t->pterm) terms.push_back(t);
  // A split at one terminal may take a junction point away: each terminal
  // is looked up in the net again before its turn.
  auto in_net = [net](const term_typ* t) {
    for (const term_typ* q = net->first_term; q; q = q->pterm)
      if (q == t) return true;
    return false;
  };
  for (term_typ* t : terms)
    if (in_net(t)) adjust_wire_ends_at_terminal(t, 1, 0);
  std::vector<wire_typ*> wires;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) wires.push_back(w);
  for (wire_typ* w : wires)
    if (live_wire(w)) shrink_wire_shapes(w);
}

}  // namespace

void adjust_wire_ends_at_terminal(term_typ* term, int keep_ends, int rebuild) {
  operation_scope scope;
  adjust_ends(term, keep_ends, rebuild);
}

void install_wire_end_shrink_hook() {
  set_wire_end_adjuster(adjust_wire_ends_at_terminal, [] { return route_controls.trim_extensions; });
}

void shrink_wire_shapes(wire_typ* wire) {
  if (!wire || wire->fixed()) return;
  operation_scope scope;
  for (shape_typ* a = wire->shape; a && a->next; a = a->next) {
    shape_typ* b = a->next;
    if (a->isDeleted() || b->isDeleted() || a->diameter == b->diameter) continue;
    if (is_diagonal(a) || is_diagonal(b) || same_axis(a, b)) continue;
    int32_t x, y;
    auto meets = [b](int32_t px, int32_t py) {
      return (px == b->xpt && py == b->ypt) || (px == b->xsize && py == b->ysize);
    };
    if (meets(a->xpt, a->ypt)) x = a->xpt, y = a->ypt;
    else if (meets(a->xsize, a->ysize)) x = a->xsize, y = a->ysize;
    else continue;
    shrink_joint(wire->net(), a, b, x, y, 0, true, nullptr);
    // A piece laid in the chain after a has b's width: the next pair is
    // that piece and b, which are equal.
  }
}

void shrink_all_wires() {
  operation_scope scope;
  wires_shrunk = 0;
  if (trace_output_on) count_xyz_terminals();
  update_selection_counts();
  if (any_wire_selected()) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      bool rebuilt = false;
      std::vector<wire_typ*> wires;
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (live_wire(w) && w->isSelected() && !w->fixed() && w->shape) wires.push_back(w);
      for (wire_typ* w : wires) {
        if (!rebuilt) n->rebuildTermLinks(), rebuilt = true;
        shrink_wire_shapes(w);
        adjust_both_ends(w, 1, 0);
      }
    }
  } else {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      if (stop_asked()) break;
      if (n->flags & net_flags::kSkip) continue;
      shrink_net(n);
    }
  }
  print_counts();
}

void shrink_net_wires(net_typ* net) {
  if (!net) return;
  operation_scope scope;
  shrink_net(net);
}

int wires_shrunk_count() { return wires_shrunk; }

namespace {

bool meets_area(const eco_area& a, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi) {
  return xlo <= a.box.xhi && a.box.xlo <= xhi && ylo <= a.box.yhi && a.box.ylo <= yhi && zlo <= a.high &&
         a.low <= zhi;
}

bool in_any(const eco_area_list& list, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi) {
  return std::any_of(list.begin(), list.end(),
                     [&](const eco_area& a) { return meets_area(a, xlo, ylo, xhi, yhi, zlo, zhi); });
}

bool wire_in_areas(const wire_typ* w, const eco_area_list& areas) {
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (!s->isDeleted() && in_any(areas, s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, s->zhi)) return true;
  return false;
}

}  // namespace

int shrink_wires_in_areas(const eco_area_list& areas, const eco_area_list& trunk_areas) {
  operation_scope scope;
  wires_shrunk = 0;
  if (areas.empty() && trunk_areas.empty()) {
    print_counts();
    return 0;
  }
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    std::vector<wire_typ*> wires;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (live_wire(w) && w->shape && wire_in_areas(w, areas)) wires.push_back(w);
    std::vector<term_typ*> terms;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (in_any(areas, t->x, t->y, t->x, t->y, t->zlo, t->zhi) ||
          in_any(trunk_areas, t->x, t->y, t->x, t->y, t->zlo, t->zhi))
        terms.push_back(t);
    if (wires.empty() && terms.empty()) continue;
    n->rebuildTermLinks();
    // A split at one terminal may take a junction point away: each terminal
    // is looked up in the net again before its turn.
    for (term_typ* t : terms) {
      bool still = false;
      for (const term_typ* q = n->first_term; q && !still; q = q->pterm) still = q == t;
      if (still) adjust_wire_ends_at_terminal(t, 1, 0);
    }
    for (wire_typ* w : wires)
      if (live_wire(w)) shrink_wire_shapes(w);
  }
  print_counts();
  return wires_shrunk;
}

void shrink_wire_chain(const std::vector<wire_typ*>& wires, bool mark_current) {
  operation_scope scope;
  for (wire_typ* w : wires) {
    if (!live_wire(w) || w->fixed() || !w->shape) continue;
    if (mark_current) shrink_current_wire = w;
    shrink_wire_shapes(w);
    adjust_both_ends(w, 1, 1);
    shrink_current_wire = nullptr;
  }
}

int count_xyz_terminals() {
  int count = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm) count += t->node() == XYZ;
  if (trace_output_on) out_printf("## Number of XYZ term = %d\n", count);
  return count;
}

int shrink_wire_command() {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) {
    shrink_all_wires();
    irtu_draw_all();
    return 0;
  }
  int status = 0;
  if (!is_open(token)) {
    status = report_expected_parens(token, "shrink_wire");
  } else if (read_token(&code, token) != 0) {
    status = report_expected_parens("", "shrink_wire");
  } else if (!word_is(token, "net")) {
    emit_message("unknownOption", "shrink_wire", token);
    status = 1;
  } else {
    operation_scope scope;
    wires_shrunk = 0;
    for (;;) {
      if (read_token(&code, token) != 0) {
        status = report_expected_parens("", "shrink_wire");
        break;
      }
      if (is_close(token)) {
        print_counts();
        break;
      }
      net_typ* net = find_net(token);
      if (!net) {
        // Not a syntax error: the nets named before it are done, and the
        // rest of the list is passed over.
        emit_message("netNotFound", token);
        skip_rest_of_line();
        break;
      }
      shrink_net(net);
    }
  }
  irtu_draw_all();
  return status;
}

namespace {

enum width_mode { kForce = 1, kNoViolation = 2, kHighlight = 3 };

bool ends_on_pin(const wire_typ* w) {
  for (const term_typ* t : {w->termFrom(), w->termTo()})
    if (t && t->isPinOrSmd()) return true;
  return false;
}

// The width the wire's rules give it on its layer.
int32_t rule_width_for(const wire_typ* w) {
  set_rules_for_wire(w);
  const layer_typ* l = layer_record(w->layer);
  if (const rule_typ* r = current_rule_on_layer(w->layer); r && r->width >= 0) return r->width;
  return l && l->layer_rule ? l->layer_rule->width : -1;
}

void set_width(wire_typ* w, int32_t width) {
  const bool saved = wire_width_conflict_check;
  wire_width_conflict_check = false;
  set_wire_width(w, width, nullptr);
  wire_width_conflict_check = saved;
}

// The via arrays at both ends of a wire that changed width take the new
// width, whatever the other end is and however many segments the wire has.
void refit_end_via_arrays(wire_typ* w) { fit_via_arrays_of_wire(w, true, false); }

bool change_wire_width(wire_typ* w, int32_t width, width_mode mode) {
  const int32_t old = w->width;
  if (mode == kHighlight) {
    set_width(w, width);
    const int tapered = taper_wire_at_pins(w, nullptr, nullptr, false, true);
    set_width(w, old);
    bool any = false;
    for (shape_typ* s = w->shape; s; s = s->next) {
      if ((s == w->shape && (tapered & 1)) || (!s->next && (tapered & 2))) continue;
      // One shape of the chain: the chain is cut behind it for the marking.
      shape_typ* next = s->next;
      s->next = nullptr;
      highlight_shape_chain(s, true);
      s->next = next;
      any = true;
    }
    return any;
  }
  set_width(w, width);
  wire_typ* pieces[2] = {nullptr, nullptr};
  taper_wire_at_pins(w, &pieces[0], &pieces[1], false, false);
  if (mode == kNoViolation && owner_has_conflict(w)) set_width(w, old);
  else refit_end_via_arrays(w);
  if (mode == kNoViolation)
    for (wire_typ* p : pieces)
      if (p && owner_has_conflict(p)) set_width(p, old);
  return true;
}

}  // namespace

int change_width_by_rule_command(bool highlight) {
  width_mode mode = kNoViolation;
  if (highlight) {
    highlight_by_code("off", 0, -1);
    mode = kHighlight;
  } else {
    char token[kTokenBuffer];
    int code = 0;
    if (read_token(&code, token) == 0) {
      if (word_is(token, "force")) {
        mode = kForce;
      } else if (!word_prefix(token, "no_viola", 8)) {
        emit_message("unknownOption", "change_width_by_rule", token);
        return 1;
      }
    }
  }
  update_selection_counts();
  const bool only_selected = any_wire_selected();
  bool changed = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (stop_asked()) break;
    if (n->flags & net_flags::kSkip) continue;
    std::vector<wire_typ*> wires;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->shape && (!only_selected || w->isSelected())) wires.push_back(w);
    for (wire_typ* w : wires) {
      if (!live_wire(w) || w->fixed() || wire_is_degenerate(w)) continue;
      if (w->shrunk() && ends_on_pin(w)) continue;
      const int32_t width = rule_width_for(w);
      if (width < 0 || width == w->width) continue;
      changed |= change_wire_width(w, width, mode);
    }
  }
  set_rules_for_wire(nullptr);
  if (!changed) return 0;
  if (mode != kHighlight && route_controls.shrink_wire) shrink_all_wires();
  if (mode == kNoViolation) tidy_all_nets();
  if (mode == kForce) recheck_all_conflicts(1);
  else irtu_draw_all();
  return 0;
}
