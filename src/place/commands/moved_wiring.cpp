#include "place/commands/moved_wiring.h"

#include <algorithm>
#include <vector>

#include "database/breakup.h"
#include "database/component.h"
#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "interactive/edit/component_wire_moves.h"
#include "interactive/edit/wire_ends.h"
#include "place/commands/pin_bridges.h"
#include "place/commands/place_ops.h"
#include "reader/wiring_section.h"
#include "runtime/layout_mode.h"
#include "route/cleanup/bridge_wires.h"
#include "undo/undo.h"

namespace {
namespace moved {

bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// A connection still to be routed, or a bridge: no copper of its own.
bool connection(const wire_typ* w) { return live(w) && w->isUnrouted() && w->from && w->to && w->from != w->to; }

// One that placement may take away or lay anew: neither held, bridged nor
// a joint of identical pins.
bool plain_connection(const wire_typ* w) {
  return connection(w) && !w->fixed() && !wire_bridged(w) && w->joinType() == JOIN_NONE;
}

bool overlapped(const term_typ* t) { return (t->flags2 & term_flags2::kOverlapped) != 0; }

// The live wires at the terminal, gathered first: deleting one relinks the
// net's list.
std::vector<wire_typ*> wires_of(const term_typ* t) {
  std::vector<wire_typ*> out;
  for (wire_typ* w = t->pnet ? t->pnet->first_wire : nullptr; w; w = w->next_in_net)
    if (live(w) && (w->from == t || w->to == t)) out.push_back(w);
  return out;
}

// A terminal of the same net that stands on some other component.
bool on_another_component(const term_typ* t, const term_typ* o) {
  return o && o != t && o->pnet == t->pnet && o->component() && o->component() != t->component();
}

wire_typ* connection_between(const term_typ* t, const term_typ* o) {
  for (wire_typ* w : wires_of(t))
    if (connection(w) && w->otherEnd(t) == o) return w;
  return nullptr;
}

void delete_connection(wire_typ* w) { irtu_delete_wire(w, plain_template(w->net(), w), true, true, 0); }

void lay_bridge(term_typ* t, term_typ* o) {
  if (wire_typ* w = irtu_create_wire(t, o, plain_template(t->pnet, nullptr), true, 0)) irtu_WireSetBridged(w, true);
  irtu_SetTermOverlapped(t, true);
}

// A connection from the terminal to one on another component stops being
// a bridge when one of them was marked overlapped: the bridge is made
// again below while the two still overlap.
void unbridge(wire_typ* w, term_typ* t, term_typ* o) {
  if (!overlapped(t) && !overlapped(o)) return;
  if (!wire_bridged(w) || !w->fixed()) return;
  irtu_WireSetBridged(w, false);
  if (overlapped(o)) {
    const std::vector<wire_typ*> at = wires_of(o);
    if (std::none_of(at.begin(), at.end(), [w](const wire_typ* x) { return x != w && connection(x) && wire_bridged(x); }))
      irtu_SetTermOverlapped(o, false);
  }
  if (t->pnet->isPower()) irtu_SetTermOverlapped(t, true);
}

// The first connection of a path of connections from t to o that passes
// through no terminal twice; none without such a path.
wire_typ* first_of_path(term_typ* t, const term_typ* o) {
  struct step {
    term_typ* at;
    wire_typ* first;
  };
  std::vector<const term_typ*> seen{t};
  std::vector<step> open{{t, nullptr}};
  while (!open.empty()) {
    const step s = open.back();
    open.pop_back();
    for (wire_typ* w : wires_of(s.at)) {
      if (!connection(w)) continue;
      term_typ* next = w->otherEnd(s.at);
      if (!next || std::find(seen.begin(), seen.end(), next) != seen.end()) continue;
      wire_typ* first = s.first ? s.first : w;
      if (next == o) return first;
      seen.push_back(next);
      open.push_back({next, first});
    }
  }
  return nullptr;
}

// The terminal's connections to the overlapping terminals of its net on
// other components become bridges; where none joins them yet, the
// connection that leaves the terminal on the way to one of them is laid
// as a bridge to it instead, so that the net stays joined as before.  A
// power net's terminal keeps one bridge and no other connection.
void rebridge(term_typ* t) {
  if (overlapped(t)) irtu_SetTermOverlapped(t, false);
  net_typ* net = t->pnet;
  const bool power = net->isPower();
  std::vector<term_typ*> unjoined;
  bool bridged = false;
  for (term_typ* o = net->first_term; o; o = o->pterm) {
    if (!on_another_component(t, o) || !plc_terminals_touch(t, o)) continue;
    if (wire_typ* w = connection_between(t, o)) {
      if (!wire_bridged(w)) irtu_WireSetBridged(w, true);
      irtu_SetTermOverlapped(t, true);
      bridged = true;
      if (power) break;
    } else {
      unjoined.push_back(o);
    }
  }
  const std::vector<wire_typ*> at = wires_of(t);
  const bool has_plain = std::any_of(at.begin(), at.end(), plain_connection);
  if (has_plain && !(power && bridged))
    for (term_typ* o : unjoined) {
      if (power) {
        for (wire_typ* w : wires_of(t))
          if (plain_connection(w)) delete_connection(w);
        lay_bridge(t, o);
        bridged = true;
        break;
      }
      wire_typ* first = first_of_path(t, o);
      if (!first || !plain_connection(first)) continue;
      delete_connection(first);
      lay_bridge(t, o);
      bridged = true;
      break;
    }
  // A power net's terminal that rests on another's copper is fed through
  // it: its other connections go, and a terminal they leave without any
  // wire is marked overlapped (the plane reaches it).
  if (!power || !bridged) return;
  for (wire_typ* w : wires_of(t)) {
    if (!plain_connection(w)) continue;
    term_typ* far = w->otherEnd(t);
    delete_connection(w);
    if (far && wires_of(far).empty()) irtu_SetTermOverlapped(far, true);
  }
}

std::vector<term_typ*> terminals_of(place_typ* c) {
  std::vector<term_typ*> out;
  for (term_typ* t = c->pins; t; t = t->next_in_list)
    if (t->pnet) out.push_back(t);
  for (term_typ* t = c->conductors; t; t = t->next_in_list)
    if (t->pnet) out.push_back(t);
  return out;
}

bool bridged_anywhere(const net_typ* net) {
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (overlapped(t)) return true;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w) && wire_bridged(w)) return true;
  return false;
}

// A net with wiring is broken up around the copper it keeps: its
// connections are derived afresh from what the wires already join.
bool has_copper(const net_typ* net) {
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w) && w->shape) return true;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isVia() || t->node() == XYZ) return true;
  return false;
}

int pin_count(const net_typ* net) {
  int n = 0;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isPinOrSmd()) ++n;
  return n;
}

bool within_extent(const place_typ* c) {
  if (design_bounds.xlo > design_bounds.xhi || design_bounds.ylo > design_bounds.yhi) return true;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int zlo = 0, zhi = 0;
  if (!component_bbox(c, &xlo, &ylo, &xhi, &yhi, &zlo, &zhi)) return false;
  return xlo <= design_bounds.xhi && xhi >= design_bounds.xlo && ylo <= design_bounds.yhi && yhi >= design_bounds.ylo;
}

// Whether the point lies on the terminal's copper on the layer.
bool on_copper(const term_typ* t, int32_t x, int32_t y, int layer) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (!s->isDeleted() && (layer == 0 || (s->zlo <= layer && layer <= s->zhi)) && x >= s->xlo && x <= s->xhi &&
        y >= s->ylo && y <= s->yhi)
      return true;
  return false;
}

// Which of the wire's copper ends belongs at the terminal: the other end
// is the one at its far terminal's place, or on that terminal's copper;
// else the wire's own end at the terminal decides.
bool from_end_at(const wire_typ* w, const term_typ* t, const term_typ* far) {
  const shape_typ* first = w->shape;
  const shape_typ* last = w->lastShape();
  if (first->isPath() && last->isPath()) {
    if (first->xpt == far->x && first->ypt == far->y) return false;
    if (last->xsize == far->x && last->ysize == far->y) return true;
    if (on_copper(far, first->xpt, first->ypt, first->zlo)) return false;
    if (on_copper(far, last->xsize, last->ysize, last->zlo)) return true;
  }
  return w->from == t;
}

}  // namespace moved

// Larger nets of a chip keep their connections through a move.
constexpr int kRebreakPinLimit = 50;

}  // namespace

int plc_reconnect_wire_ends(place_typ* c) {
  if (!c) return 0;
  int changed = 0;
  std::vector<term_typ*> touched;
  for (term_typ* t : moved::terminals_of(c))
    for (wire_typ* w : moved::wires_of(t)) {
      term_typ* far = w->otherEnd(t);
      if (!w->shape || !far || far == t) continue;
      const bool from_end = moved::from_end_at(w, t, far);
      const shape_typ* end = from_end ? w->shape : w->lastShape();
      if (!end->isPath()) continue;
      const int32_t x = from_end ? end->xpt : end->xsize, y = from_end ? end->ypt : end->ysize;
      // An end that still meets the terminal's copper stays where it was
      // laid: only what the move took away from it is pulled back on.
      if (moved::on_copper(t, x, y, end->zlo)) continue;
      // A held wire is never reshaped: it is cut loose where it ends and
      // joined to the terminal by a connection.
      if (w->fixed()) {
        if (reconnect_wire_end(w, t)) ++changed;
        continue;
      }
      if (!irt_move_wire_end(w, t, t->x, t->y, from_end)) continue;
      if (!w->isSelected()) irtu_SelectWire(w, false);
      if (std::find(touched.begin(), touched.end(), t) == touched.end()) touched.push_back(t);
      ++changed;
    }
  for (term_typ* t : touched) t->rebuildLinks();
  return changed;
}

void plc_update_comp_wires(place_typ* c, int flag) {
  (void)flag;
  if (!c || reading_design() || !moved::within_extent(c)) return;
  const std::vector<term_typ*> terms = moved::terminals_of(c);
  std::vector<net_typ*> nets;
  for (term_typ* t : terms)
    if (std::find(nets.begin(), nets.end(), t->pnet) == nets.end()) nets.push_back(t->pnet);
  for (net_typ* n : nets) n->rebuildTermLinks();
  for (term_typ* t : terms)
    for (wire_typ* w : moved::wires_of(t)) {
      term_typ* o = w->otherEnd(t);
      if (moved::connection(w) && moved::on_another_component(t, o)) moved::unbridge(w, t, o);
    }
  for (term_typ* t : terms) moved::rebridge(t);
}

bool plc_rebreak_net(net_typ* net) {
  if (!net || (net->flags & net_flags::kSpecial)) return false;
  // A power net keeps the connections its planes gave it.
  if (net->isPower()) return false;
  if (is_ic_mode() && moved::pin_count(net) > kRebreakPinLimit) return false;
  net->flags &= ~breakup_flags::kBrokenUp;
  net->clearVisitMark();
  // Undo gives back exactly the connections the net had.
  if (moved::has_copper(net)) net_breakup(net, 1, false);
  else break_up_net_recorded(net, [](net_typ* n) { breakup_net(n, 1, false); });
  return true;
}

void plc_update_moved_wiring(const std::vector<place_typ*>& components) {
  std::vector<net_typ*> nets;
  for (place_typ* c : components) {
    if (!c) continue;
    plc_undoable_rebuild_term_links_on_undo(c);
    plc_reconnect_wire_ends(c);
    for (term_typ* t : moved::terminals_of(c))
      if (std::find(nets.begin(), nets.end(), t->pnet) == nets.end()) nets.push_back(t->pnet);
  }
  // The breakup knows no bridges: a net with a pin that rests, or rested,
  // on another of its net keeps the joining its bridges make.
  std::vector<net_typ*> joined;
  for (net_typ* n : nets)
    if (moved::bridged_anywhere(n)) joined.push_back(n);
  for (place_typ* c : components)
    if (c) plc_update_comp_wires(c, 0);
  // The other nets are joined afresh where the pins now stand.
  if (reading_design()) return;
  for (net_typ* n : nets)
    if (std::find(joined.begin(), joined.end(), n) == joined.end() && !moved::bridged_anywhere(n))
      plc_rebreak_net(n);
}
