// Turning and shifting vias with long pads to suit the wires at them.
#include "route/optimize/via_rotation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/maze/via_services.h"
#include "route/optimize/other_net_conflicts.h"
#include "route/push/push_pass.h"
#include "database/rule_record.h"
#include "runtime/controls.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "selection/selection.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// Directions a wire leaves the via in.
constexpr int kUp = 1, kDown = 2, kRight = 3, kLeft = 4, kDiagonal = 5, kNoLength = -1;
constexpr int kSquare = 0, kTall = 1, kWide = 2;

via_rotation_counts counts;

struct rotation_box {
  int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
  bool empty() const { return xlo > xhi; }
  void add(const shape_typ* s) {
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
    xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
  }
  int32_t width() const { return xhi - xlo; }
  int32_t height() const { return yhi - ylo; }
};

bool covers(const shape_typ* s, int layer) { return s->zlo == 0 || (s->zlo <= layer && layer <= s->zhi); }

// The via's placed pad on the layer, as one box.
rotation_box pad_box(const term_typ* via, int layer) {
  rotation_box b;
  for (const shape_typ* s = via->shape; s; s = s->next)
    if (covers(s, layer)) b.add(s);
  return b;
}

int rotation_degrees(const term_typ* via) { return static_cast<int>(via->rotation()); }

// A pad whose shapes are not one centred square has an axis to choose.
bool pads_have_an_axis(const padstack_typ* p) {
  for (const shape_typ* s = p->shapes; s; s = s->next)
    if (s->xlo + s->xhi != 0 || s->ylo + s->yhi != 0 || s->xhi - s->xlo != s->yhi - s->ylo) return true;
  return false;
}

int direction_of(const shape_typ* s, bool outward) {
  int64_t dx = static_cast<int64_t>(s->xsize) - s->xpt, dy = static_cast<int64_t>(s->ysize) - s->ypt;
  if (!outward) dx = -dx, dy = -dy;
  if (dx == 0 && dy == 0) return kNoLength;
  if (dx == 0) return dy > 0 ? kUp : kDown;
  if (dy == 0) return dx > 0 ? kRight : kLeft;
  return kDiagonal;
}

int axis_of(int direction) {
  if (direction == kUp || direction == kDown) return kTall;
  if (direction == kRight || direction == kLeft) return kWide;
  return kSquare;
}

int32_t layer_wire_width(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && l->layer_rule && l->layer_rule->width > 0 ? l->layer_rule->width : 0;
}

bool drawn_live(const wire_typ* w) { return w->state() != WIRE_DELETED && w->state() != 1 && w->shape; }

struct entry {
  wire_typ* wire;
  shape_typ* exit;
  int direction;
  int vote;
};

// A via pad on exactly that layer no larger along the axis than the width.
bool via_pad_not_wider(const term_typ* via, int32_t width, int layer, int axis) {
  for (const shape_typ* s = via->shape; s; s = s->next)
    if (s->zlo == layer && s->zhi == layer && (axis == kWide ? s->xhi - s->xlo : s->yhi - s->ylo) <= width)
      return true;
  return false;
}

bool strict_checks(bool force) {
  return force || route_attempt.phase == 3 || route_attempt.attack_level > 65;
}

// Turns the via by 90 degrees; the turn is undone when it meets what a
// turn may not meet (with strict checks: anything).
bool turn_via(term_typ* via, bool force, bool jumper) {
  if (!via->p_pads) return false;
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  const int angle = rotation_degrees(via);
  const int turned = angle == 0 ? 90 : angle - 90;
  net_typ* saved_net = router_current_net;
  router_current_net = via->net();
  term_typ* drawn = draw_via(via, via->p_pads, via->x, via->y, via->zlo, via->zhi, false, turned);
  router_current_net = saved_net;
  if (!drawn) {
    restore_checkpoint(checkpoint);
    return false;
  }
  // The drawing turns the shapes; the via's own angle is set here, on the
  // record, so that the next look at it (and an undo) sees the turn.
  irtu_ConvertViaFields(drawn, VIA, static_cast<uint8_t>(drawn->flag_byte), turned, drawn->zlo, drawn->zhi);
  if (!jumper) {
    const bool strict = strict_checks(force);
    bool undo = false;
    for (shape_typ* s = drawn->shape; s && !undo; s = s->next) {
      link_typ* found = nullptr;
      count_conflicts(&found, s, 0, false);
      for (link_typ* l = found; l && !undo; l = l->next) {
        const auto* o = static_cast<const shape_typ*>(l->item);
        if (!o || o == s) continue;
        // Only a wire may be left in conflict, and only while routing
        // goes on to mend it.
        undo = strict || o->objKind() != OBJ_WIRE;
      }
      free_links(found);
    }
    if (undo) {
      restore_checkpoint(checkpoint);
      return false;
    }
  }
  release_checkpoint(checkpoint);
  ++counts.rotated;
  return true;
}

// Shifts the via by the amount in the direction; with strict checks the
// shift is undone when the via or a wire's exit segment conflicts.
bool try_via_offset(term_typ* via, int direction, int32_t amount, bool force) {
  int32_t dx = 0, dy = 0;
  switch (direction) {
    case kRight: dx = amount; break;
    case kLeft: dx = -amount; break;
    case kUp: dy = amount; break;
    default: dy = -amount; break;
  }
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  if (!move_via_and_wire_ends(via, dx, dy)) {
    restore_checkpoint(checkpoint);
    return false;
  }
  if (strict_checks(force)) {
    bool clash = false;
    for (shape_typ* s = via->shape; s && !clash; s = s->next) clash = shape_meets_other_net(s);
    for (const link_typ* l = via->wireLinks(); l && !clash; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!drawn_live(w) || wire_is_degenerate(w)) continue;
      shape_typ* e = exit_segment(w, via, w->termFrom() == via);
      clash = e && shape_meets_other_net(e);
    }
    if (clash) {
      restore_checkpoint(checkpoint);
      return false;
    }
  }
  release_checkpoint(checkpoint);
  ++counts.offset;
  return true;
}

// How far the via may move toward its wires: the least room its pad leaves
// beyond the wires that cross its long axis.
int32_t shift_slack(const term_typ* via, const std::vector<entry>& entries, int long_axis, int direction) {
  int32_t least = INT32_MAX;
  for (const entry& e : entries) {
    if (!e.exit) continue;
    if (axis_of(e.direction) == (long_axis == kWide ? kWide : kTall)) continue;
    const rotation_box p = pad_box(via, e.exit->zlo);
    if (p.empty()) continue;
    int32_t room = 0;
    switch (direction) {
      case kLeft: room = p.xhi - e.exit->xhi; break;
      case kRight: room = e.exit->xlo - p.xlo; break;
      case kDown: room = p.yhi - e.exit->yhi; break;
      default: room = e.exit->ylo - p.ylo; break;
    }
    least = std::min(least, std::max(room, 0));
  }
  return least == INT32_MAX ? 0 : least;
}

int32_t extent_along(const shape_typ* s, int axis) {
  return axis == kWide ? std::abs(s->xsize - s->xpt) : std::abs(s->ysize - s->ypt);
}

// Whether a via of the via's own net stands in the box on the via's layers
// and may not be met by the shifted pad: one of the same padstack (two such
// vias would merge into one), or one with which it shares no end layer to
// stack on.
bool own_net_via_in_the_way(const term_typ* via, const rotation_box& area) {
  ZoneSearch* z = zone_search_begin(area.xlo, area.ylo, area.xhi, area.yhi, via->zlo, via->zhi, 0, 0, false,
                                    route_zone_index());
  bool blocked = false;
  while (shape_typ* s = zone_search_next(z)) {
    if (s->objKind() != OBJ_TERM || !s->term()) continue;
    const term_typ* other = s->term();
    if (other == via || other->net() != via->net()) continue;
    if (other->p_pads == via->p_pads || shared_end_layer_value(via, other) == 0) {
      blocked = true;
      break;
    }
  }
  z->release();
  return blocked;
}

// The pad's edge that leads the shift once moved by the amount, as a line
// one unit wide: the room the shift takes.
rotation_box leading_edge(const rotation_box& pad, int direction, int32_t amount) {
  rotation_box edge = pad;
  switch (direction) {
    case kRight: edge.xlo = edge.xhi = pad.xhi + amount - 1; break;
    case kLeft: edge.xlo = edge.xhi = pad.xlo - amount + 1; break;
    case kUp: edge.ylo = edge.yhi = pad.yhi + amount - 1; break;
    default: edge.ylo = edge.yhi = pad.ylo - amount + 1; break;
  }
  return edge;
}

}  // namespace

int pad_orientation(const padstack_typ* p, int layer, int rotation) {
  if (!p) return kSquare;
  if (rotation % 90 != 0) {
    if (trace_output_on) out_printf("## Via rotation is not multiple of 90\n");
    return kSquare;
  }
  rotation_box b;
  for (const shape_typ* s = p->shapes; s; s = s->next)
    if (covers(s, layer)) b.add(s);
  if (b.empty() || b.width() == b.height()) return kSquare;
  int code = b.width() > b.height() ? kWide : kTall;
  if (((rotation % 360) + 360) % 180 == 90) code = code == kWide ? kTall : kWide;
  return code;
}

shape_typ* exit_segment(const wire_typ* wire, const term_typ* via, bool via_is_from) {
  if (!wire || !wire->shape) return nullptr;
  const int layer = wire->shape->zlo;
  const int32_t half_width = wire->shape->diameter / 2;
  int32_t smallest = INT32_MAX;
  for (const shape_typ* s = via->shape; s; s = s->next)
    if (covers(s, layer)) smallest = std::min(smallest, std::min(s->xhi - s->xlo, s->yhi - s->ylo));
  std::vector<shape_typ*> from_via;
  for (shape_typ* s = wire->shape; s; s = s->next) from_via.push_back(s);
  if (!via_is_from) std::reverse(from_via.begin(), from_via.end());
  if (smallest == INT32_MAX || smallest < wire->shape->diameter) return from_via.front();
  for (shape_typ* s : from_via) {
    const int32_t larger = std::max(std::abs(s->xsize - s->xpt), std::abs(s->ysize - s->ypt));
    if (larger - half_width > smallest / 2) return s;
  }
  return from_via.front();
}

int rotate_or_offset_via(term_typ* via, bool force) {
  if (!via || !via->isVia() || !via->p_pads || via->fixed() || !pads_have_an_axis(via->p_pads)) return 0;
  const int angle = rotation_degrees(via);
  const bool ic = is_ic_mode();
  const bool microvia_mode = microvia;
  auto orientation = [&](int layer) { return pad_orientation(via->p_pads, layer, angle); };

  int32_t widest = 0;
  if (microvia_mode)
    for (const link_typ* l = via->wireLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (drawn_live(w) && !wire_is_degenerate(w)) widest = std::max(widest, layer_wire_width(w->shape->zlo));
    }
  const int32_t most = widest + 1;

  std::vector<entry> entries;
  bool degenerate = false, rectangle_in_use = false, jumper = false;
  int pull = 0;
  for (const link_typ* l = via->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!drawn_live(w)) continue;
    if (wire_is_degenerate(w)) {
      degenerate = true;
      continue;
    }
    const bool is_jumper = (w->attributes & wire_attr::kJumper) != 0;
    if (!ic && !microvia_mode) {
      const layer_typ* layer = layer_record(w->shape->zlo);
      if (!is_jumper || !layer || !(layer->kind_flags & layer_kind_bits::kJumper)) continue;
    }
    jumper = jumper || is_jumper;
    const bool from = w->termFrom() == via;
    shape_typ* exit = exit_segment(w, via, from);
    if (!exit) continue;
    entry e{w, exit, direction_of(exit, from), 0};
    const int pad = orientation(exit->zlo);
    if (e.direction != kNoLength && pad != kSquare) {
      rectangle_in_use = true;
      const layer_typ* layer = layer_record(exit->zlo);
      if (!layer || !layer->no_via_rotation) {
        const term_typ* other = from ? w->termTo() : w->termFrom();
        if (!w->shape->next && other && other->isPinOrSmd()) pull += axis_of(e.direction) == pad ? -1 : 1;
        const bool aligned = axis_of(e.direction) == pad;
        if (!ic) {
          e.vote = aligned ? 3 : -3;
        } else {
          const int32_t w_width = exit->diameter;
          const int32_t size = std::max(via->p_pads->xhi - via->p_pads->xlo, via->p_pads->yhi - via->p_pads->ylo);
          if (w_width <= layer_wire_width(exit->zlo)) e.vote = aligned ? 2 : -2;
          else if (aligned) e.vote = w_width < size ? 2 : -3;
          else e.vote = w_width < size ? -2 : 3;
        }
        if (microvia_mode) e.vote = static_cast<int16_t>(e.vote * (most - layer_wire_width(exit->zlo)));
      }
    } else if (e.direction == kNoLength) {
      if (pad != kSquare) rectangle_in_use = true;
    }
    entries.push_back(e);
  }
  if (degenerate) force = true;

  int result = 0;
  if (get_ctrl_value("rotate_via") != 0) {
    int votes = 0;
    for (const entry& e : entries) votes += e.vote;
    if (rectangle_in_use && votes == 0) {
      const int align = get_ctrl_value("align_rect_via");
      if (align == 1 && pull > 0) {
        if (turn_via(via, force, jumper)) result |= 1;
      } else if (align == 2 && pull < 0) {
        if (turn_via(via, force, jumper)) result |= 1;
      } else if (align <= 0 || pull == 0) {
        // A tie: the turn is worth trying only where the via stands in
        // conflict as it is.
        for (shape_typ* s = via->shape; s; s = s->next) {
          if (shape_meets_other_net(s)) {
            if (turn_via(via, true, jumper)) result |= 1;
            break;
          }
        }
      }
    } else if (votes < 0) {
      if (turn_via(via, force, jumper)) result |= 1;
    }
  }

  if (get_ctrl_value("offset_via") == 0 || degenerate) return result;
  bool wide = false, tall = false;
  for (int z = via->zlo; z <= via->zhi; ++z) {
    const int o = pad_orientation(via->p_pads, z, rotation_degrees(via));
    wide = wide || o == kWide;
    tall = tall || o == kTall;
  }
  if (wide == tall) return result;
  const int long_axis = wide ? kWide : kTall;
  // A turn above changed the exit segments' meaning only through the pad;
  // the wires are the same.
  int back = 0, forth = 0;
  for (const entry& e : entries) {
    const int layer = e.exit->zlo;
    if (wide && (e.direction == kUp || e.direction == kDown) &&
        via_pad_not_wider(via, e.exit->diameter, layer, kWide))
      return result;
    if (tall && (e.direction == kRight || e.direction == kLeft) &&
        via_pad_not_wider(via, e.exit->diameter, layer, kTall))
      return result;
    if (pad_orientation(via->p_pads, layer, rotation_degrees(via)) == kSquare) continue;
    if (e.direction == kNoLength) return result;
    if (e.direction == (wide ? kLeft : kDown)) ++back;
    if (e.direction == (wide ? kRight : kUp)) ++forth;
  }
  if ((back == 0) == (forth == 0)) return result;
  const int direction = wide ? (back ? kLeft : kRight) : (back ? kDown : kUp);
  const int32_t amount = shift_slack(via, entries, long_axis, direction);
  if (amount < 1) return result;
  // A wire leaving the way the via moves must be long enough to take the
  // move, and the room the pad moves into must hold no via of the net it
  // may not meet.  A wire leaving another way asks again about the room
  // last asked about (at first the pad as it stands).
  rotation_box area = entries.empty() ? rotation_box{} : pad_box(via, entries.back().exit->zlo);
  for (const entry& e : entries) {
    const int layer = e.exit->zlo;
    if (pad_orientation(via->p_pads, layer, rotation_degrees(via)) == kSquare) continue;
    const rotation_box pad = pad_box(via, layer);
    if (pad.empty()) continue;
    if (e.direction == direction) {
      if (extent_along(e.exit, long_axis) <= amount) return result;
      area = leading_edge(pad, direction, amount);
    }
    if (!area.empty() && own_net_via_in_the_way(via, area)) return result;
  }
  if (try_via_offset(via, direction, amount, force)) result |= 2;
  return result;
}

namespace {

// Whether vias may be turned and shifted now: a switch asks for it, and no
// single connection, pair or length-rule fit is being routed.
bool via_rotation_allowed() {
  // Not inside a single connection's run or a pair's (their vias are
  // judged with the pair), nor while a connection is fitted to its length
  // rule, which a shifted via would undo.  Whether a via has a pad with an
  // axis is asked of each via as it stands: a via array's pattern makes a
  // long pad of a via whose definition in the via list is square.
  if (router_special_state != 0 || route_attempt.pair_routing || route_attempt.length_check_flag) return false;
  return get_ctrl_value("rotate_via") != 0 || get_ctrl_value("offset_via") != 0;
}

}  // namespace

void rotate_and_offset_vias(bool force) {
  if (!via_rotation_allowed()) return;
  counts = via_rotation_counts{};
  const bool selection = any_wire_selected();
  // The turns and shifts are judged by searches of the zone index.
  zone_whole_design();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->flags & net_flags::kSkip) continue;
    bool linked = false;
    std::vector<term_typ*> vias;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->isVia() && t->p_pads && pads_have_an_axis(t->p_pads) && (!selection || t->isSelected()))
        vias.push_back(t);
    for (term_typ* v : vias) {
      if (!linked) n->rebuildTermLinks(), linked = true;
      rotate_or_offset_via(v, force);
    }
  }
  if (trace_output_on) out_printf("## %d rotated vias and %d offset vias\n", counts.rotated, counts.offset);
}

via_rotation_counts last_via_rotation_counts() { return counts; }
