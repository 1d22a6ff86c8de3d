// IO-port terminals: "assign_io_port" makes every pending IO port a METAL
// terminal of its net, placed against its side of the signal boundary (or
// at its given position) and slid along that side until it is clear of
// other shapes; the removal takes such terminals out again with their
// wiring.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "database/breakup.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/ic/pin_opt_records.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "route/cleanup/io_ports.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/memory_groups.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"

namespace {

// A pending port while it is assigned: the queued record stays as it was
// (undo shares it), the position is worked out here.
struct work_port {
  const io_port_typ* port;
  int32_t x, y;
  bool located;
};

// Top and bottom ports move along x, left and right ones along y.
bool moves_in_x(int list) { return list == 1 || list == 2; }
int32_t& along(work_port& w, int list) { return moves_in_x(list) ? w.x : w.y; }

bool fixed_shapes(const io_port_typ* p) { return (p->flags & io_port_flags::kFixedShapes) != 0; }

// The box of a port shape where the port now stands.
box_typ placed_box(const work_port& w, const shape_typ* s) {
  box_typ b{s->xlo, s->ylo, s->xhi, s->yhi};
  if (!fixed_shapes(w.port)) b.xlo += w.x, b.xhi += w.x, b.ylo += w.y, b.yhi += w.y;
  return b;
}

const rule_typ* rule_of_layer(int layer) {
  const layer_typ* l = layer_record(layer);
  return l ? l->layer_rule : nullptr;
}

int32_t positive(int32_t v) { return v > 0 ? v : 0; }

int32_t scaled_if_set(int32_t v) { return clearance_scale_factor != 0.0 ? scaled(v) : v; }

// The room a port keeps from other shapes on the layer: the largest of the
// pin clearances of the layer's rule, or of the PCB rule when the layer's
// wire-to-pin clearance is unset.
int32_t port_clearance(int layer) {
  const rule_typ* r = rule_of_layer(layer);
  if (!r || scaled_if_set(r->wire_pin_clearance) < 1) r = pcb_design_rule;
  if (!r) return 0;
  int32_t c = positive(scaled_if_set(r->clearance[RULE_PIN][RULE_PIN]));
  c = std::max(c, positive(scaled_if_set(r->wire_pin_clearance)));
  c = std::max(c, positive(scaled_if_set(r->via_pin_clearance)));
  c = std::max(c, positive(scaled_if_set(r->clearance[RULE_AREA][RULE_PIN])));
  return c;
}

bool is_port_terminal(const term_typ* t) { return t && (t->flags2 & term_flags2::kPort) != 0; }

// Whether a shape in the way is one the port may overlap: wiring and
// terminals of its own net (other IO ports excepted).
bool own_net_shape(const shape_typ* s, const net_typ* net) {
  if (!s->p_object || s->getNet() != net) return false;
  if (s->objKind() == OBJ_WIRE) return true;
  return s->objKind() == OBJ_TERM && !is_port_terminal(static_cast<const term_typ*>(s->p_object));
}

// One search pass: whether anything is in the way, and how far the port
// must go up (hi) or down (lo) along its axis to pass it.
bool obstacles(const work_port& w, int list, int direction, int32_t* hi, int32_t* lo) {
  bool any = false;
  int32_t found_hi = 0, found_lo = 0;
  for (const shape_typ* s = w.port->shapes; s; s = s->next) {
    for (int layer = s->zlo; layer <= s->zhi; ++layer) {
      const int32_t c = port_clearance(layer);
      box_typ b = placed_box(w, s);
      b.xlo -= c, b.ylo -= c, b.xhi += c, b.yhi += c;
      ZoneSearch* z = zone_search_box(b.xlo, b.ylo, b.xhi, b.yhi, layer, 0, 0);
      while (shape_typ* u = zone_search_next(z)) {
        if (u->xhi <= b.xlo || u->xlo >= b.xhi || u->yhi <= b.ylo || u->ylo >= b.yhi) continue;
        if (own_net_shape(u, w.port->net)) continue;
        // The board outline is zoned as lines without area once a check or
        // a route has zoned the whole design; a port belongs on that edge.
        if (u->objKind() == OBJ_KEEPOUT && (u->xlo == u->xhi || u->ylo == u->yhi)) continue;
        const int32_t up = (moves_in_x(list) ? u->xhi : u->yhi) + c;
        const int32_t down = (moves_in_x(list) ? u->xlo : u->ylo) - c;
        if (!any) found_hi = up, found_lo = down;
        found_hi = std::max(found_hi, up), found_lo = std::min(found_lo, down);
        any = true;
      }
      z->release();
    }
  }
  if (any && direction >= 0) *hi = found_hi;
  if (any && direction <= 0) *lo = found_lo;
  return any;
}

// The port's extent along its axis, relative to its position.
void extent(const work_port& w, int list, int32_t* low, int32_t* high) {
  *low = moves_in_x(list) ? w.port->xlo : w.port->ylo;
  *high = moves_in_x(list) ? w.port->xhi : w.port->yhi;
}

// An edge port longer than twice a wire and its clearance stays where it
// is, only kept within the signal boundary.
bool wide_edge_port(const work_port& w) {
  if (!(w.port->flags & io_port_flags::kEdgePort)) return false;
  for (const shape_typ* s = w.port->shapes; s; s = s->next) {
    const rule_typ* r = rule_of_layer(s->zlo);
    const int32_t gap = r && r->wire_pin_clearance >= 1 ? r->wire_pin_clearance
                                                        : (pcb_design_rule ? pcb_design_rule->wire_pin_clearance : 0);
    const int32_t width = r && r->width >= 1 ? r->width : (pcb_design_rule ? pcb_design_rule->width : 0);
    if (std::max(s->xhi - s->xlo, s->yhi - s->ylo) > 2 * (width + positive(gap))) return true;
  }
  return false;
}

void keep_inside(work_port& w, int list, const design_box& S) {
  if (fixed_shapes(w.port)) return;
  const int32_t lo = moves_in_x(list) ? S.xlo : S.ylo, hi = moves_in_x(list) ? S.xhi : S.yhi;
  const int32_t plo = moves_in_x(list) ? w.port->xlo : w.port->ylo, phi = moves_in_x(list) ? w.port->xhi : w.port->yhi;
  int32_t& a = along(w, list);
  if (a + plo < lo) a = lo - plo;
  else if (a + phi > hi) a = hi - phi;
}

// The terminal of the port where it now stands; the shapes are copies, the
// queued record keeps its own.
term_typ* make_terminal(const work_port& w) {
  const io_port_typ* p = w.port;
  std::vector<shape_typ*> shapes;
  int zlo = 0, zhi = 0;
  for (const shape_typ* s = p->shapes; s; s = s->next) {
    shape_typ* copy = new_shape(s);
    copy->next = nullptr;
    copy->setObject(nullptr);
    if (!fixed_shapes(p)) copy->move(w.x, w.y);
    copy->setObjKind(OBJ_TERM);
    zlo = shapes.empty() ? s->zlo : std::min(zlo, static_cast<int>(s->zlo));
    zhi = shapes.empty() ? s->zhi : std::max(zhi, static_cast<int>(s->zhi));
    shapes.push_back(copy);
  }
  if (shapes.empty()) return nullptr;
  // The terminal stands at the centre of its first rectangle, or of its
  // first shape.
  const shape_typ* centre = shapes.front();
  for (const shape_typ* s : shapes)
    if (s->shapeKind() == RECTANGLE) {
      centre = s;
      break;
    }
  const int32_t x = static_cast<int32_t>((static_cast<int64_t>(centre->xlo) + centre->xhi) / 2);
  const int32_t y = static_cast<int32_t>((static_cast<int64_t>(centre->ylo) + centre->yhi) / 2);
  term_typ* t = irtu_CreateWireTerminal(p->net, x, y, zlo, zhi, true, 0);
  if (!t) {
    for (shape_typ* s : shapes) delete_shape_chain(s, false);
    return nullptr;
  }
  t->pname = memInternName(p->id);
  for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
    irtu_register_shape(*it, false, false);
    irtu_InsertShpAsFirstOfTerm(t, *it);
  }
  for (shape_typ* s : shapes) irtu_ZoneAddShape(s);
  if (p->flags & io_port_flags::kEdgePort) t->flags2 |= term_flags2::kEdgePort;
  if (p->flags & io_port_flags::kTrunk) {
    irtu_SaveNetFlags(p->net);
    p->net->flags |= net_flags::kPowerNet;
  }
  if (p->flags & io_port_flags::kLocked) t->flags2 |= term_flags2::kPortLocked;
  // Pin optimisation reads the port's constraint from its terminal.
  if (p->pin_constraint) term_pin_opt_set(t, p->pin_constraint.get());
  for (const user_property_typ* prop = p->properties; prop; prop = prop->next) apply_user_property(t, PROP_IO_PORT, prop);
  return t;
}

// Places one port: 0 with its terminal made, 1 when no legal place exists.
int place_io_port(work_port& w, int list, std::vector<net_typ*>* nets) {
  const design_box S = signal_boundary_box(), P = pcb_boundary_box();
  const io_port_typ* p = w.port;
  if (wide_edge_port(w)) {
    keep_inside(w, list, S);
  } else {
    int direction = 0;
    int32_t hi = 0, lo = 0;
    const int32_t plo = moves_in_x(list) ? P.xlo : P.ylo, phi = moves_in_x(list) ? P.xhi : P.yhi;
    // Each move passes the obstacles found: the walk ends at the boundary.
    for (int moves = 0; obstacles(w, list, direction, &hi, &lo); ++moves) {
      if (fixed_shapes(p)) {
        emit_message("ioPortOnViolationLocation", p->id, net_name(p->net));
        break;
      }
      int32_t low = 0, high = 0;
      extent(w, list, &low, &high);
      const int32_t up = hi - low, down = lo - high;  // the positions that pass
      const bool up_fits = up + high <= phi, down_fits = down + low >= plo;
      if (moves > 10000 || (!up_fits && !down_fits)) {
        emit_message("ioPortNoLocation", p->id, net_name(p->net));
        return 1;
      }
      if (!up_fits || (direction == 1 && down_fits)) {
        along(w, list) = down;
        direction = -1;
      } else {
        along(w, list) = up;
        direction = 1;
      }
    }
  }
  if (!make_terminal(w)) return 1;
  if (std::find(nets->begin(), nets->end(), p->net) == nets->end()) nets->push_back(p->net);
  return 0;
}

// Places the located ports of the list, which leave it.
void place_located(std::vector<work_port>& list, int index, std::vector<net_typ*>* nets) {
  for (work_port& w : list)
    if (w.located) place_io_port(w, index, nets);
  std::erase_if(list, [](const work_port& w) { return w.located; });
}

// The along-side coordinate of the net's terminal nearest the side, IO
// ports excepted; the first in net order wins a tie.
bool nearest_terminal(const net_typ* net, int list, const design_box& S, int32_t* out) {
  bool found = false;
  int64_t best = 0;
  for (const term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) {
    if (is_port_terminal(t)) continue;
    const int64_t d = list == 1 ? int64_t{S.yhi} - t->y : list == 2 ? int64_t{t->y} - S.ylo
                      : list == 4 ? int64_t{S.xhi} - t->x : int64_t{t->x} - S.xlo;
    if (found && d >= best) continue;
    best = d;
    *out = moves_in_x(list) ? t->x : t->y;
    found = true;
  }
  return found;
}

}  // namespace

term_typ* add_io_port_terminal(net_typ* net, const char* id, int layer, int32_t xlo, int32_t ylo, int32_t xhi,
                                int32_t yhi) {
  if (!net || !id) return nullptr;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (is_port_terminal(t) && compare_term_name(t, id)) return nullptr;
  io_port_typ port;
  port.net = net;
  port.id = memInternName(id);
  port.flags = io_port_flags::kFixedShapes | io_port_flags::kLocated;
  shape_typ* s = new_shape();
  s->setShapeKind(RECTANGLE);
  s->setLayer(layer);
  s->set(xlo, ylo, xhi, yhi);
  port.shapes = s;
  return make_terminal({&port, 0, 0, true});
}

int assign_io_ports(std::vector<net_typ*>* nets) {
  const design_box S = signal_boundary_box();
  std::array<std::vector<work_port>, kIoPortLists> work;
  for (int i = 0; i < kIoPortLists; ++i)
    for (const auto& p : pending_io_ports()[i])
      work[i].push_back({p.get(), p->x, p->y, (p->flags & io_port_flags::kLocated) != 0});
  set_pending_io_ports(io_port_lists());
  for (int i = 1; i < kIoPortLists; ++i) {
    for (work_port& w : work[i]) {
      if (w.located) continue;
      const int32_t e = std::max(w.port->edge_offset, 0);
      if (i == 1) w.y = S.yhi - w.port->yhi - e;
      else if (i == 2) w.y = S.ylo - w.port->ylo + e;
      else if (i == 4) w.x = S.xhi - w.port->xhi - e;
      else w.x = S.xlo - w.port->xlo + e;
      if (w.port->flags & io_port_flags::kSideOffset) w.located = true;
    }
    for (size_t k = 0; k + 1 < work[i].size(); ++k) {
      work_port &a = work[i][k], &b = work[i][k + 1];
      if (b.port->previous_port_offset < 0 || !a.located) continue;
      along(b, i) = along(a, i) + b.port->previous_port_offset;
      b.located = true;
    }
  }
  for (int i = 0; i < kIoPortLists; ++i) place_located(work[i], i, nets);
  for (int i = 1; i < kIoPortLists; ++i) {
    for (size_t k = 0; k < work[i].size(); ++k) {
      work_port& w = work[i][k];
      w.located = true;
      if (w.port->previous_port_offset >= 0 && k > 0) along(w, i) = along(work[i][k - 1], i) + w.port->previous_port_offset;
      else nearest_terminal(w.port->net, i, S, &along(w, i));
    }
    place_located(work[i], i, nets);
  }
  break_up_nets_with_new_ports(*nets);
  // A port that found no place is reported; the command still succeeds.
  return 0;
}

void break_up_nets_with_new_ports(const std::vector<net_typ*>& nets) {
  for (net_typ* net : nets) {
    // A power net's breakup keeps the connections it finds; a recorded
    // breakup drops them itself, each with its record.
    if (net->isPower() && !breakup_goes_on_record(net)) net->dropUnroutedWires(true);
    // The net gained a terminal: an earlier breakup no longer holds.
    net->flags &= ~breakup_flags::kBrokenUp;
    breakup_net(net, 1, false);
  }
}

namespace {

bool fromto_ends_at(const net_typ* net, const term_typ* t) {
  for (const guide_typ* list : {net->first_guides, net->second_guides})
    for (const guide_typ* g = list; g; g = g->next)
      if ((g->flags & guide_flags::kFromTo || list == net->second_guides) && (g->from == t || g->to == t)) return true;
  return false;
}

bool has_property(const term_typ* t, const char* name) {
  for (const user_property_typ* p = t->properties(); p; p = p->next)
    if (p->name && compare_names(p->name, name)) return true;
  return false;
}

}  // namespace

int lock_selected_io_port_terminals(bool lock) {
  int changed = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      if (!is_port_terminal(t) || !t->isSelected()) continue;
      const uint32_t was = t->flags2;
      if (lock) t->flags2 |= term_flags2::kPortLocked;
      else t->flags2 &= ~term_flags2::kPortLocked;
      if (t->flags2 != was) ++changed;
    }
  return changed;
}

int remove_io_ports(net_typ* net, const char* property, bool selected_only) {
  std::vector<term_typ*> ports;
  for (term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) {
    if (!is_port_terminal(t) || (t->ttype & term_type::kProtect) || (selected_only && !t->isSelected())) continue;
    if (property && !has_property(t, property)) continue;
    // Stand-in until from-tos can be taken back with a port: a port that
    // a from-to or a direct guide ends at stays.
    if (fromto_ends_at(net, t)) continue;
    ports.push_back(t);
  }
  if (ports.empty()) return 0;
  // The connection guides ending at the ports go first: they would name
  // terminals that are gone.  The connections themselves go with the
  // wires below and with the breakup.
  const auto at_port = [&](const term_typ* t) { return std::find(ports.begin(), ports.end(), t) != ports.end(); };
  for (guide_typ* g = net->first_guides; g;) {
    guide_typ* following = g->next;
    if (at_port(g->from) || at_port(g->to)) guide_detach_and_free(g, net);
    g = following;
  }
  // Undo makes a deleted wire again at the head of its net: the order goes
  // back after, so that the net is written as it was.
  if (ZORUndo_recording_active) record_net_wire_order({ptr_to_undo_id(net)});
  for (term_typ* t : ports) {
    std::vector<wire_typ*> wires;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && (w->from == t || w->to == t)) wires.push_back(w);
    for (wire_typ* w : wires) {
      if (w->isUnrouted()) irtu_delete_wire(w, nullptr, true, true, 0);
      else remove_wire_and_orphans_undoable(w);
    }
    // The wire removal may have taken a bare port with it.
    if (t->pnet != net) continue;
    for (const user_property_typ* p = t->properties(); p; p = p->next)
      if (p->name) irtu_SaveUserProperty(t, PROP_IO_PORT, p->name);
    if (t->shape) irtu_remove_term_shapes(t, nullptr);
    irtu_DeleteWireTerminal(t, 0);
  }
  net->flags &= ~breakup_flags::kBrokenUp;
  breakup_net(net, 1, false);
  return 0;
}
