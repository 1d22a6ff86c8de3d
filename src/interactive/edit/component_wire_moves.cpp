#include "interactive/edit/component_wire_moves.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "checks/conflict_check.h"
#include "database/breakup.h"
#include "database/component.h"
#include "database/keywords.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "interactive/edit/edit_options.h"
#include "interactive/edit/io_port_moves.h"
#include "interactive/edit/wire_ends.h"
#include "place/commands/attached_wiring.h"
#include "place/commands/moved_wiring.h"
#include "place/model/place_checks.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "runtime/links.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// A wire that may follow a moved pin: routed, live, neither fixed nor
// protected.
bool follows(const wire_typ* w) { return w && w->shape && w->state() != WIRE_DELETED && !w->fixed(); }

bool moved_pin(const term_typ* t, const std::vector<place_typ*>& components) {
  return t && t->component() && std::find(components.begin(), components.end(), t->component()) != components.end();
}

// One wire at a moved pin: which of its ends stands on the pin, and whether
// its other end moves too.
struct wire_at_pin {
  wire_typ* wire = nullptr;
  bool from_end = false;
  bool both_move = false;
  bool held = false;  // fixed or protected: it stays, the pin is joined to it
};

std::vector<wire_at_pin> wires_at_pins(const std::vector<place_typ*>& components) {
  std::vector<wire_at_pin> found;
  for (place_typ* c : components)
    for (term_typ* t = c->pins; t; t = t->next_in_list)
      for (link_typ* l = t->wireLinks(); l; l = l->next) {
        auto* w = static_cast<wire_typ*>(l->item);
        if (!w || !w->shape || w->state() == WIRE_DELETED || (w->from != t && w->to != t)) continue;
        const bool held = !follows(w);
        // A held wire is cut loose at each moved end; one that follows is
        // handled once.
        if (std::any_of(found.begin(), found.end(), [w, held, t](const wire_at_pin& f) {
              return f.wire == w && (!held || (f.from_end ? w->from : w->to) == t);
            }))
          continue;
        const bool both = moved_pin(w->from, components) && moved_pin(w->to, components);
        found.push_back({w, w->from == t, both, held});
      }
  return found;
}

// Every piece of the wire by the offset.
void carry(wire_typ* w, int32_t dx, int32_t dy) {
  for (shape_typ* s = w->shape; s; s = s->next)
    if (s->isPath()) irt_set_wire_piece(s, s->xpt + dx, s->ypt + dy, s->xsize + dx, s->ysize + dy);
}

// Whether the piece runs along the move: a single-axis move on the piece's
// own line.
bool along_move(const shape_typ* s, int32_t dx, int32_t dy) {
  if (dx && dy) return false;
  return dx ? s->ypt == s->ysize : s->xpt == s->xsize;
}

// The wire's moved end: its end piece lengthened or shortened when it runs
// along the move, else a jog (two pieces for a diagonal offset, the
// horizontal first when x_first) from where it ended to the pin's new
// place.  In extend-only mode a crossing end is cut loose and joined by a
// connection.
void stretch(const wire_at_pin& a, term_typ* pin, int32_t dx, int32_t dy, int mode, bool x_first) {
  wire_typ* w = a.wire;
  shape_typ* end = a.from_end ? w->shape : w->lastShape();
  if (!end || !end->isPath()) return;
  const int32_t ex = a.from_end ? end->xpt : end->xsize, ey = a.from_end ? end->ypt : end->ysize;
  const int32_t nx = ex + dx, ny = ey + dy;
  if (along_move(end, dx, dy)) {
    if (a.from_end) irt_set_wire_piece(end, nx, ny, end->xsize, end->ysize);
    else irt_set_wire_piece(end, end->xpt, end->ypt, nx, ny);
    return;
  }
  if (mode == irt_move_wires_mode::kExtendOnly) {
    reconnect_wire_end(w, pin);
    return;
  }
  if (!dx || !dy) {
    if (a.from_end) irt_add_wire_end_piece(w, true, nx, ny, ex, ey);
    else irt_add_wire_end_piece(w, false, ex, ey, nx, ny);
    return;
  }
  // The corner between the two legs of the jog.
  const int32_t cx = x_first ? nx : ex, cy = x_first ? ey : ny;
  if (a.from_end) {
    irt_add_wire_end_piece(w, true, cx, cy, ex, ey);
    irt_add_wire_end_piece(w, true, nx, ny, cx, cy);
  } else {
    irt_add_wire_end_piece(w, false, ex, ey, cx, cy);
    irt_add_wire_end_piece(w, false, cx, cy, nx, ny);
  }
}

// The terminal at the wire's other end from the pin.
term_typ* far_end(const wire_at_pin& a) { return a.from_end ? a.wire->to : a.wire->from; }

std::vector<wire_typ*> wires_at(term_typ* t) {
  std::vector<wire_typ*> found;
  for (link_typ* l = t->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->shape && w->state() != WIRE_DELETED && (w->from == t || w->to == t) &&
        std::find(found.begin(), found.end(), w) == found.end())
      found.push_back(w);
  }
  return found;
}

// The box the components cover before they move: the wiring under it goes
// along with them when wires are reconnected.
struct outline {
  bool any = false;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  bool holds(int32_t x, int32_t y) const { return any && x >= xlo && x <= xhi && y >= ylo && y <= yhi; }
};

outline components_outline(const std::vector<place_typ*>& components) {
  outline o;
  for (const place_typ* c : components) {
    box_typ b;
    if (!plc_component_body_box(c, b)) continue;
    if (!o.any) o = {true, b.xlo, b.ylo, b.xhi, b.yhi};
    o.xlo = std::min(o.xlo, b.xlo), o.ylo = std::min(o.ylo, b.ylo);
    o.xhi = std::max(o.xhi, b.xhi), o.yhi = std::max(o.yhi, b.yhi);
  }
  return o;
}

// A wire from a moved pin that runs under the components and leaves
// their outline is trimmed there: its pieces inside the outline go along
// by the offset, and the piece that crosses the outline is stretched
// where it enters (lengthened or shortened when it runs along the move,
// else joined by a jog at its inner end).  False, with nothing changed,
// when the wire's first piece does not lie inside, or all of it does, or
// the offset is diagonal.
bool trim_at_outline(const wire_at_pin& a, const outline& box, int32_t dx, int32_t dy) {
  if (dx && dy) return false;
  wire_typ* w = a.wire;
  std::vector<shape_typ*> seq;
  for (shape_typ* s = w->shape; s; s = s->next)
    if (!s->isPath()) return false;
    else seq.push_back(s);
  if (!a.from_end) std::reverse(seq.begin(), seq.end());
  auto inside = [&box](const shape_typ* s) { return box.holds(s->xpt, s->ypt) && box.holds(s->xsize, s->ysize); };
  size_t k = 0;
  while (k < seq.size() && inside(seq[k])) ++k;
  if (k == 0 || k == seq.size()) return false;
  for (size_t i = 0; i < k; ++i) {
    shape_typ* s = seq[i];
    irt_set_wire_piece(s, s->xpt + dx, s->ypt + dy, s->xsize + dx, s->ysize + dy);
  }
  shape_typ* cross = seq[k];
  // The crossing piece's inner point: where it met the last piece inside.
  const int32_t ix = a.from_end ? cross->xpt : cross->xsize, iy = a.from_end ? cross->ypt : cross->ysize;
  if (along_move(cross, dx, dy)) {
    if (a.from_end) irt_set_wire_piece(cross, ix + dx, iy + dy, cross->xsize, cross->ysize);
    else irt_set_wire_piece(cross, cross->xpt, cross->ypt, ix + dx, iy + dy);
    return true;
  }
  // The jog stands in the chain between the last piece inside and the
  // crossing piece, running the chain's way.
  shape_typ* before = a.from_end ? seq[k - 1] : cross;
  shape_typ* jog = a.from_end ? irtu_CreateShape(ix + dx, iy + dy, ix, iy, cross->diameter, false, cross->zlo, 0, 0)
                              : irtu_CreateShape(ix, iy, ix + dx, iy + dy, cross->diameter, false, cross->zlo, 0, 0);
  if (!jog) return true;
  irtu_ResetWireObject(jog, w);
  irtu_link_shapes(jog, before->next);
  irtu_link_shapes(before, jog);
  jog->refresh();
  if (cross->zoned()) irtu_ZoneAddShape(jog);
  return true;
}

// The vias and junction points that go along with the components: each
// one that a moved pin's wire leads to, or a wire from one already taken,
// standing inside the outline, not fixed, and with only wires that may
// follow.  So a run through junctions under the parts goes whole, and the
// wires that leave the outline are stretched where they leave the last
// terminal taken.
std::vector<term_typ*> carried_vias(const std::vector<wire_at_pin>& wires, const outline& box) {
  std::vector<term_typ*> taken;
  std::vector<term_typ*> open;
  auto consider = [&](term_typ* v) {
    if (!v || !(v->isVia() || v->node() == XYZ) || v->fixed() || !box.holds(v->x, v->y) ||
        std::find(taken.begin(), taken.end(), v) != taken.end())
      return;
    const std::vector<wire_typ*> at = wires_at(v);
    if (!std::all_of(at.begin(), at.end(), [](const wire_typ* w) { return follows(w); })) return;
    taken.push_back(v);
    open.push_back(v);
  };
  for (const wire_at_pin& a : wires)
    if (!a.held && !a.both_move) consider(far_end(a));
  while (!open.empty()) {
    term_typ* v = open.back();
    open.pop_back();
    for (wire_typ* w : wires_at(v)) consider(w->otherEnd(v));
  }
  return taken;
}

// The runs dragged along when stretching at the pins is refused: from each
// moved pin's wire through the junction points of two wires to the via
// the run ends on, when that via and the junctions are not fixed and all
// their wires may follow.  The via and the junctions move by the offset
// with the run; the via's other wires are stretched at the via.
std::vector<term_typ*> dragged_vias(const std::vector<wire_at_pin>& wires) {
  std::vector<term_typ*> taken;
  for (const wire_at_pin& a : wires) {
    if (a.held || a.both_move) continue;
    std::vector<term_typ*> run;
    const wire_typ* w = a.wire;
    term_typ* at = far_end(a);
    bool free = true;
    while (at && free) {
      const std::vector<wire_typ*> here = wires_at(at);
      free = !at->fixed() && std::all_of(here.begin(), here.end(), [](const wire_typ* x) { return follows(x); }) &&
             std::find(run.begin(), run.end(), at) == run.end();
      if (!free) break;
      if (at->isVia()) {
        run.push_back(at);
        break;
      }
      if (at->node() != XYZ || here.size() != 2) {
        free = false;
        break;
      }
      run.push_back(at);
      const wire_typ* next = here[0] == w ? here[1] : here[0];
      at = next->otherEnd(at);
      w = next;
    }
    if (!free || run.empty() || !run.back()->isVia()) continue;
    for (term_typ* t : run)
      if (std::find(taken.begin(), taken.end(), t) == taken.end()) taken.push_back(t);
  }
  return taken;
}

// One try of the move, the jogs of a diagonal offset turning as x_first
// says: 0 when it stands, else 1 with everything put back.
int try_move(const std::vector<place_typ*>& components, const std::vector<term_typ*>& ports, int32_t dx, int32_t dy,
             int mode, bool x_first, bool drag) {
  // A component's escapes go with it by themselves: they are left out of
  // what is carried or stretched here.
  for (place_typ* c : components) plc_mark_fanout_component(c);
  std::vector<term_typ*> escape_ends;
  const std::vector<wire_typ*> escapes = plc_attached_wiring_of(components, &escape_ends);
  // Found before anything moves: which end of each wire stood on a pin.
  std::vector<wire_at_pin> wires = wires_at_pins(components);
  wires.erase(std::remove_if(wires.begin(), wires.end(),
                             [&escapes](const wire_at_pin& a) {
                               return std::find(escapes.begin(), escapes.end(), a.wire) != escapes.end();
                             }),
              wires.end());
  const outline box = components_outline(components);
  std::vector<term_typ*> vias = mode == irt_move_wires_mode::kReconnect ? carried_vias(wires, box)
                                : drag                                  ? dragged_vias(wires)
                                                                        : std::vector<term_typ*>{};
  vias.erase(std::remove_if(vias.begin(), vias.end(),
                            [&escape_ends](const term_typ* v) {
                              return std::find(escape_ends.begin(), escape_ends.end(), v) != escape_ends.end();
                            }),
             vias.end());
  if (drag && vias.empty()) return 1;
  auto carried = [&vias](const term_typ* t) { return std::find(vias.begin(), vias.end(), t) != vias.end(); };
  // The wires at the carried vias that leave the outline: stretched at the
  // via, each from the end it held there.
  std::vector<wire_at_pin> beyond;
  for (term_typ* v : vias)
    for (wire_typ* w : wires_at(v)) {
      const bool handled = std::any_of(wires.begin(), wires.end(), [w](const wire_at_pin& a) { return a.wire == w; }) ||
                           std::any_of(beyond.begin(), beyond.end(), [w](const wire_at_pin& a) { return a.wire == w; });
      if (!handled) beyond.push_back({w, w->from == v, carried(w->from) && carried(w->to), false});
    }
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  if (!ports.empty() && !irt_move_io_ports(ports, dx, dy)) {
    restore_checkpoint(cp);
    return 1;
  }
  if (!components.empty()) {
    std::vector<plc_move_target> targets;
    for (place_typ* c : components)
      targets.push_back({c, c->x + dx, c->y + dy, c->rotation * 0.01, c->side, c->mirror});
    if (!plc_move_together(targets, false)) {
      restore_checkpoint(cp);
      return 1;
    }
  }
  for (const wire_at_pin& a : wires) {
    if (a.held) reconnect_wire_end(a.wire, a.from_end ? a.wire->from : a.wire->to);
    else if (a.both_move || carried(far_end(a))) carry(a.wire, dx, dy);
    else if (mode == irt_move_wires_mode::kReconnect && trim_at_outline(a, box, dx, dy)) continue;
    else stretch(a, a.from_end ? a.wire->from : a.wire->to, dx, dy, mode, x_first);
  }
  for (term_typ* v : vias) irtu_MoveTerm(v, dx, dy);
  for (const wire_at_pin& a : beyond) {
    if (a.both_move) carry(a.wire, dx, dy);
    else stretch(a, a.from_end ? a.wire->from : a.wire->to, dx, dy, irt_move_wires_mode::kExtend, x_first);
  }
  bool refused = !ports.empty() && !irt_check_io_ports(ports);
  if (!refused && irt_checking()) {
    auto conflicting = [](const std::vector<wire_at_pin>& list) {
      return std::any_of(list.begin(), list.end(), [](const wire_at_pin& a) {
        return !a.held && a.wire->shape && list_has_conflict(a.wire->shape, 0, 0);
      });
    };
    refused = conflicting(wires) || conflicting(beyond);
    for (const term_typ* v : vias)
      if (v->shape && list_has_conflict(v->shape, 0, 0)) refused = true;
  }
  if (refused) {
    restore_checkpoint(cp);
    return 1;
  }
  // The wires went along already; what is left is the connections of
  // pins that now rest on others.
  plc_update_moved_wiring(components);
  release_checkpoint(cp);
  return 0;
}

}  // namespace

int irt_set_move_wires(const char* word) {
  static const char* const kModes[] = {"off", "extend", "extend_only", "reconnect"};
  for (int mode = 0; mode < 4; ++mode)
    if (word && word_is(word, kModes[mode])) {
      plc_undoable_set_move_wires(mode);
      return mode;
    }
  return -1;
}

bool irt_components_carry_wiring(const std::vector<place_typ*>& components) {
  const std::vector<wire_at_pin> wires = wires_at_pins(components);
  return std::any_of(wires.begin(), wires.end(), [](const wire_at_pin& a) { return !a.held; });
}

int irt_move_with_wiring(const std::vector<place_typ*>& components, const std::vector<term_typ*>& ports, int32_t dx,
                         int32_t dy, int mode) {
  if (!dx && !dy) return -1;
  // A diagonal offset turns its jogs along x first when dy >= dx, else
  // along y first; when that order is refused the other is tried.
  const bool x_first = dy >= dx;
  auto both_orders = [&](bool drag) {
    if (try_move(components, ports, dx, dy, mode, x_first, drag) == 0) return true;
    return dx && dy && try_move(components, ports, dx, dy, mode, !x_first, drag) == 0;
  };
  if (both_orders(false)) return 0;
  // Stretched at the pins the wiring was refused: the runs to the vias the
  // pins fan out to are dragged along instead, the vias with them.
  if (mode != irt_move_wires_mode::kExtend && mode != irt_move_wires_mode::kExtendOnly) return 1;
  return both_orders(true) ? 0 : 1;
}

int net_breakup(net_typ* net, int set_order, bool keep_same_order) {
  if (!net || (net->flags & net_flags::kSpecial)) return 0;
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  if (trace_output_on) irtu_PrintMessage("net_breakup start");
  net->flags &= ~breakup_flags::kBrokenUp;
  int result = 0;
  // The recorded breakup takes only the connections and keeps the copper;
  // undo brings the connections back as they were.
  break_up_net_recorded(net, [&](net_typ* n) { result = breakup_net(n, set_order, keep_same_order); });
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && w->shape && !w->isSelected() && w->from && w->to && w->from->isSelected() &&
        w->to->isSelected())
      irtu_SelectWire(w, true);
  release_checkpoint(cp);
  return result;
}
