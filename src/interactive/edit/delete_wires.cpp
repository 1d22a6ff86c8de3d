#include "interactive/edit/delete_wires.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/markers.h"
#include "database/net.h"
#include "database/shapes/shape_queries.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/verify_nets.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "reader/keepouts.h"
#include "route/cleanup/io_ports.h"
#include "route/shield/shield_finish.h"
#include "runtime/command_hooks.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/ports.h"
#include "selection/protection.h"
#include "undo/command_brackets.h"
#include "undo/edit_cleanup.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"

void report_no_pick() {
  gui_beep();
  if (trace_output_on) out_printf("\n## no pick\n");
}

bool check_delete_protection(const shape_typ* s, bool deleting) {
  if (!s || !s->p_object || (s->objKind() != OBJ_WIRE && s->objKind() != OBJ_TERM)) return false;
  net_typ* net = shape_net(s);
  if (net && net->fixed()) {
    emit_message(deleting ? "netIsProtect" : "netProtNoCut", net_name(net));
    return false;
  }
  const bool owner_fixed = s->objKind() == OBJ_WIRE ? s->wire()->fixed() : s->term()->fixed();
  if (owner_fixed) {
    emit_message(deleting ? "netProtNoDelete" : "wireProtNoCut", net_name(net));
    return false;
  }
  return true;
}

// A design just read keeps its wiring out of the index until the first
// check or route, and the pick searches the index.
std::vector<shape_typ*> pick_shapes(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int obj_kind, bool one) {
  zone_whole_design();
  link_typ* found = nullptr;
  query_rect_objects(&found, x1, y1, x2, y2, 1, 255, 0, 0);
  std::vector<shape_typ*> picked;
  for (link_typ* l = found; l; l = l->next) {
    auto* s = static_cast<shape_typ*>(l->item);
    if (!s || !s->p_object || s->objKind() != obj_kind) continue;
    if (std::find(picked.begin(), picked.end(), s) != picked.end()) continue;
    picked.push_back(s);
    if (one) break;
  }
  free_links(found);
  return picked;
}

namespace {

bool live_wire(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// The wires that continue w through junctions (pseudo pins that only join
// wires), each once, protected ones left out.
void gather_through_junctions(wire_typ* w, std::vector<wire_typ*>* out) {
  std::vector<wire_typ*> todo{w};
  while (!todo.empty()) {
    wire_typ* cur = todo.back();
    todo.pop_back();
    if (!live_wire(cur) || cur->isUnrouted() || cur->fixed()) continue;
    if (std::find(out->begin(), out->end(), cur) != out->end()) continue;
    out->push_back(cur);
    // A wire that starts and ends on one terminal is a loop of its own: the
    // walk does not go round it.
    if (cur->from == cur->to) continue;
    for (term_typ* t : {cur->from, cur->to}) {
      if (!t || t->node() != XYZ || t->fixed()) continue;
      t->rebuildLinks();
      for (link_typ* l = t->wireLinks(); l; l = l->next) todo.push_back(static_cast<wire_typ*>(l->item));
    }
  }
}

// Takes every shape out of the wire: a wire between two terminals stays as
// their connection, a wire from a terminal back to itself goes.
void unwire(wire_typ* w) {
  std::vector<shape_typ*> shapes;
  for (shape_typ* s = w->shape; s; s = s->next) shapes.push_back(s);
  if (shapes.empty()) return;
  for (shape_typ* s : shapes) irtu_ResetWireObject(s, nullptr);
  irtu_set_wire_first_shape(w, nullptr);
  for (shape_typ* s : shapes) {
    irtu_set_next_shape(s, nullptr, false, false);
    irtu_DeleteGPathShape(s, s->zoned(), 0);
  }
  term_typ* from = w->from;
  term_typ* to = w->to;
  if (from == to) irtu_delete_wire(w, nullptr, true, true, 0);
  cleanup_term_after_edit(from, true, true, false);
  if (to != from) cleanup_term_after_edit(to, true, true, false);
}

void finish_net(net_typ* net) {
  if (!net) return;
  // A segment taken from the start of a wire replaces the wire by its
  // rest: the terminals' wire links still name the deleted one until they
  // are rebuilt, and the loop search walks them.
  net->rebuildTermLinks();
  cleanup_net_after_delete(net, false, false, false, false);
  irt_verify_net(net);
  set_object_flag_undoable(net, 1, 0);
}

// The removal pass, net by net.
void remove_wires(std::vector<wire_typ*> wires, const std::vector<shape_typ*>& segments, bool segment_mode) {
  std::stable_sort(wires.begin(), wires.end(), [](const wire_typ* a, const wire_typ* b) {
    return std::less<const net_typ*>()(a->net(), b->net());
  });
  net_typ* current = nullptr;
  for (wire_typ* w : wires) {
    if (!live_wire(w) || w->fixed()) continue;
    if (w->net() != current) {
      finish_net(current);
      current = w->net();
      command_net = current;
    }
    if (!segment_mode) {
      unwire(w);
      continue;
    }
    // Each picked segment leaves its wire on its own; the wire splits
    // where the segment was, and its ends are tidied with the net.  The
    // split hands the segments after it to a new wire, so a picked segment
    // is taken from whichever wire of the net holds it by then.
    for (shape_typ* s : segments)
      if (s->p_object && s->objKind() == OBJ_WIRE && s->wire()->net() == current) delete_shape_from_wire(s);
  }
  finish_net(current);
}

// Where no wire lies under the click the vias there go, with the wires
// that end on them: a via left without its wires would join nothing.
int delete_vias_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* name) {
  const bool point = x1 == x2 && y1 == y2;
  std::vector<term_typ*> vias;
  for (shape_typ* s : pick_shapes(x1, y1, x2, y2, OBJ_TERM, false)) {
    term_typ* t = s->term();
    if (t && t->isVia() && std::find(vias.begin(), vias.end(), t) == vias.end()) vias.push_back(t);
    if (point && !vias.empty()) break;
  }
  std::vector<term_typ*> free_vias;
  for (term_typ* t : vias)
    if (check_delete_protection(t->shape, true)) free_vias.push_back(t);
  if (free_vias.empty()) {
    if (vias.empty()) report_no_pick();
    declare_undo_neutral();
    return 0;
  }
  begin_delete_command(free_vias.front()->net(), name);
  // The clean-ups delete vias as they go: each is found again by its
  // identity, never through a kept pointer.
  std::vector<uint32_t> ids;
  for (term_typ* t : free_vias) ids.push_back(ptr_to_undo_id(t));
  for (uint32_t id : ids) {
    term_typ* t = undo_object<term_typ>(id);
    if (!t) continue;
    net_typ* net = t->net();
    if (!net) {
      irtu_delete_terminal(t, 0);
      continue;
    }
    t->rebuildLinks();
    std::vector<wire_typ*> wires;
    for (link_typ* l = t->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (live_wire(w) && !w->isUnrouted()) gather_through_junctions(w, &wires);
    }
    remove_wires(wires, {}, false);
    // Joining the connections that met at the via leaves it bare; the
    // second clean-up takes it then.
    for (int pass = 0; pass < 2; ++pass)
      if ((t = undo_object<term_typ>(id))) cleanup_term_after_edit(t, true, true, false);
    finish_net(net);
  }
  finish_delete_command();
  return 0;
}

}  // namespace

void remove_wire_segments(const std::vector<shape_typ*>& segments) {
  std::vector<wire_typ*> wires;
  for (shape_typ* s : segments)
    if (s->p_object && s->objKind() == OBJ_WIRE && std::find(wires.begin(), wires.end(), s->wire()) == wires.end())
      wires.push_back(s->wire());
  remove_wires(std::move(wires), segments, true);
}

int delete_segments_or_wires(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool segments) {
  const char* name = segments ? "edit_delete_segment" : "edit_delete_wire";
  const bool point = x1 == x2 && y1 == y2;
  std::vector<shape_typ*> picked = pick_shapes(x1, y1, x2, y2, OBJ_WIRE, point);
  if (picked.empty()) return delete_vias_in_box(x1, y1, x2, y2, name);
  std::vector<wire_typ*> wires;
  std::vector<shape_typ*> marked;
  bool refused = false;
  for (shape_typ* s : picked) {
    wire_typ* w = s->wire();
    if (!live_wire(w) || (s->isFixedTermShape() && (s->xpt != s->xsize || s->ypt != s->ysize))) continue;
    if (!check_delete_protection(s, true)) {
      refused = true;
      continue;
    }
    if (segments) {
      marked.push_back(s);
      if (std::find(wires.begin(), wires.end(), w) == wires.end()) wires.push_back(w);
    } else {
      gather_through_junctions(w, &wires);
    }
  }
  if (wires.empty()) {
    if (!refused) report_no_pick();
    declare_undo_neutral();
    return 0;
  }
  begin_delete_command(wires.front()->net(), name);
  remove_wires(wires, marked, segments);
  finish_delete_command();
  return 0;
}

namespace {

// The routed wires of a net that may go; whether any was held back by its
// own protection.
std::vector<wire_typ*> deletable_net_wires(net_typ* net, bool* protected_wire) {
  std::vector<wire_typ*> wires;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live_wire(w) || w->isUnrouted()) continue;
    if (w->fixed()) *protected_wire = true;
    else wires.push_back(w);
  }
  return wires;
}

// The net deletion of one net inside an open command: its unprotected
// wires go whole; a protected net stays with its message.
void delete_one_net(net_typ* net, bool messages) {
  if (!net) {
    if (messages) emit_message("noNetForShape");
    return;
  }
  if (net->fixed()) {
    if (messages) emit_message("netIsProtect", net_name(net));
    return;
  }
  bool protected_wire = false;
  std::vector<wire_typ*> wires = deletable_net_wires(net, &protected_wire);
  if (protected_wire && messages) emit_message("netProtNoDelete", net_name(net));
  command_net = net;
  remove_wires(std::move(wires), {}, false);
}

}  // namespace

int delete_nets_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const bool point = x1 == x2 && y1 == y2;
  std::vector<shape_typ*> picked = pick_shapes(x1, y1, x2, y2, OBJ_WIRE, false);
  for (shape_typ* s : pick_shapes(x1, y1, x2, y2, OBJ_TERM, false)) picked.push_back(s);
  if (picked.empty()) {
    report_no_pick();
    declare_undo_neutral();
    return 0;
  }
  // A click names the net of the one shape under it; a box every net it
  // touches, each once.
  std::vector<net_typ*> nets;
  bool unnetted = false;
  for (shape_typ* s : picked) {
    net_typ* net = shape_net(s);
    if (!net) unnetted = true;
    else if (std::find(nets.begin(), nets.end(), net) == nets.end()) nets.push_back(net);
    if (point) break;
  }
  if (nets.empty()) {
    if (point && unnetted) emit_message("noNetForShape");
    declare_undo_neutral();
    return 0;
  }
  // The nets are named only when there is one: a box over many deletes
  // what it may without a message for each protected one.
  const bool messages = nets.size() == 1;
  begin_delete_command(nets.front(), "edit_delete_net");
  std::vector<uint32_t> ids;
  for (net_typ* net : nets) ids.push_back(ptr_to_undo_id(net));
  // Each net is found again by its identity: the clean-ups of one net may
  // take away an emptied net that the list still names.
  for (uint32_t id : ids) delete_one_net(undo_object<net_typ>(id), messages);
  finish_delete_command();
  return 0;
}

int delete_markers_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const bool point = x1 == x2 && y1 == y2;
  zone_whole_design();
  link_typ* found = nullptr;
  find_markers_in_box(&found, x1, y1, x2, y2);
  std::vector<marker_typ*> markers;
  for (link_typ* l = found; l; l = l->next) {
    const auto* s = static_cast<const shape_typ*>(l->item);
    auto* m = s ? static_cast<marker_typ*>(s->p_object) : nullptr;
    if (!m || std::find(markers.begin(), markers.end(), m) != markers.end()) continue;
    markers.push_back(m);
    if (point) break;
  }
  free_links(found);
  if (markers.empty()) {
    report_no_pick();
    declare_undo_neutral();
    return 0;
  }
  begin_undoable_command("edit_delete_marker");
  for (marker_typ* m : markers) irtu_DeleteMarker(m, 0);
  finish_undoable_command();
  repaint_view(2);
  return 0;
}

int delete_poly_wires_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const bool point = x1 == x2 && y1 == y2;
  std::vector<shape_typ*> picked;
  for (shape_typ* s : pick_shapes(x1, y1, x2, y2, OBJ_TERM, false)) {
    if (!is_wiring_polygon_shape(s)) continue;
    picked.push_back(s);
    if (point) break;
  }
  if (picked.empty()) {
    report_no_pick();
    declare_undo_neutral();
    return 0;
  }
  if (edit_delete_polygon(picked, "edit_delete_poly_wire") > 0) repaint_view(2);
  return 0;
}

namespace {

bool box_meets_shape(const shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return !s->isDeleted() && s->xlo <= x2 && s->xhi >= x1 && s->ylo <= y2 && s->yhi >= y1;
}

}  // namespace

int delete_keepouts_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const bool point = x1 == x2 && y1 == y2;
  std::vector<shape_typ*> picked;
  bool refused = false;
  for (const design_keepout& k : design_keepouts()) {
    if (!k.net || (point && !picked.empty())) continue;
    for (term_typ* t = k.net->first_term; t; t = t->pterm)
      for (shape_typ* s = t->shape; s; s = s->next) {
        if (!box_meets_shape(s, x1, y1, x2, y2) || (point && !picked.empty())) continue;
        if (t->fixed()) {
          if (!refused) emit_message("polyIsProtect");
          refused = true;
          continue;
        }
        picked.push_back(s);
      }
  }
  if (picked.empty()) {
    if (!refused) report_no_pick();
    declare_undo_neutral();
    return 0;
  }
  // Each picked area goes from its keepout, as one step of "undo" under the
  // polygon delete's own name.
  edit_delete_polygon(picked, nullptr);
  repaint_view(2);
  return 0;
}

int delete_io_ports_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const bool point = x1 == x2 && y1 == y2;
  std::vector<term_typ*> ports;
  bool refused = false;
  // The ports of every net, in the nets' order: a port is a polygon
  // terminal of its net, found by the box round its shapes.
  for (net_typ* list : {net_typ::firstNet(), first_special_net()})
    for (net_typ* n = list; n && !(point && !ports.empty()); n = n->next)
      for (term_typ* t = n->first_term; t; t = t->pterm) {
        if (!t->isWiringPolygon() || t->zlo == 0 || !(t->flags2 & term_flags2::kPort)) continue;
        int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
        t->bbox(&xlo, &ylo, &xhi, &yhi);
        if (xhi < x1 || xlo > x2 || yhi < y1 || ylo > y2) continue;
        if (t->fixed()) {
          if (!refused) emit_message("polyIsProtect");
          refused = true;
          continue;
        }
        ports.push_back(t);
        if (point) break;
      }
  if (ports.empty()) {
    if (!refused) {
      report_no_pick();
      emit_message("noIOPortPicked");
    }
    declare_undo_neutral();
    return 0;
  }
  // The port removal of the clean-up unit takes a net's selected ports: the
  // picked ones are made the only selected ports of their nets for it, and
  // the other ports get their selection back after.
  begin_undoable_command("edit_delete_io_port");
  {
    const recorded_breakups breakups;
    std::vector<net_typ*> nets;
    for (term_typ* t : ports)
      if (std::find(nets.begin(), nets.end(), t->pnet) == nets.end()) nets.push_back(t->pnet);
    for (net_typ* net : nets) {
      std::vector<term_typ*> kept_selected;
      for (term_typ* t = net->first_term; t; t = t->pterm) {
        if (!(t->flags2 & term_flags2::kPort)) continue;
        const bool picked = std::find(ports.begin(), ports.end(), t) != ports.end();
        if (!picked && t->isSelected()) kept_selected.push_back(t), irtu_UnselectTerm(t, false);
        if (picked && !t->isSelected()) irtu_SelectTerm(t, false);
      }
      remove_io_ports(net, nullptr, true);
      for (term_typ* t : kept_selected) irtu_SelectTerm(t, false);
    }
  }
  finish_undoable_command();
  repaint_view(2);
  return 0;
}

namespace {

// Where the centre lines of two segments cross, on the routing grid; false
// when they are parallel or cross outside either.
bool centre_lines_cross(const shape_typ* a, const shape_typ* b, int32_t* x, int32_t* y) {
  const double ax = a->xpt, ay = a->ypt, adx = double(a->xsize) - a->xpt, ady = double(a->ysize) - a->ypt;
  const double bx = b->xpt, by = b->ypt, bdx = double(b->xsize) - b->xpt, bdy = double(b->ysize) - b->ypt;
  const double den = adx * bdy - ady * bdx;
  if (den == 0) return false;
  const double t = ((bx - ax) * bdy - (by - ay) * bdx) / den;
  const double u = ((bx - ax) * ady - (by - ay) * adx) / den;
  if (t < 0 || t > 1 || u < 0 || u > 1) return false;
  *x = static_cast<int32_t>(std::lround(ax + t * adx));
  *y = static_cast<int32_t>(std::lround(ay + t * ady));
  return true;
}

// The point of the segment's centre line nearest to (x, y).
void nearest_on_centre_line(const shape_typ* s, int32_t* x, int32_t* y) {
  const double dx = double(s->xsize) - s->xpt, dy = double(s->ysize) - s->ypt;
  const double len2 = dx * dx + dy * dy;
  double t = len2 == 0 ? 0 : ((*x - double(s->xpt)) * dx + (*y - double(s->ypt)) * dy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  *x = static_cast<int32_t>(std::lround(s->xpt + t * dx));
  *y = static_cast<int32_t>(std::lround(s->ypt + t * dy));
}

// A new junction at the point joins the two pieces; false (nothing
// changed) when the point is an end of the wire or off its centre line.
bool cut_wire_at(shape_typ* s, int32_t x, int32_t y) {
  wire_typ* w = s->wire();
  const bool at_end = (x == w->shape->xpt && y == w->shape->ypt) || [&] {
    const shape_typ* last = w->shape;
    while (last->next) last = last->next;
    return x == last->xsize && y == last->ysize;
  }();
  if (at_end) return false;
  // The split follows the centre line of orthogonal segments only.
  if (!s->isPath() || (s->xpt != s->xsize && s->ypt != s->ysize)) return false;
  net_typ* net = w->net();
  term_typ* junction = create_pseudo_term(x, y, s->zlo, net, false);
  if (!junction) return false;
  if (!split_wire_at(s, junction, x, y)) {
    cleanup_term_after_edit(junction, true, true, false);
    return false;
  }
  command_net = net;
  set_object_flag_undoable(net, 1, 0);
  return true;
}

void report_cut(int count) {
  if (count == 0) {
    if (trace_output_on) out_printf("### no pick\n");
    emit_message("wiresCutZero");
  } else if (count == 1) {
    emit_message("wiresCutOne", "1");
  } else {
    emit_message("wiresCutMany", std::to_string(count).c_str());
  }
}

}  // namespace

int cut_wires(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const bool point = x1 == x2 && y1 == y2;
  std::vector<shape_typ*> found = pick_shapes(x1, y1, x2, y2, OBJ_WIRE, point);
  std::vector<shape_typ*> cuttable;
  for (shape_typ* s : found)
    if (s->isPath() && live_wire(s->wire()) && check_delete_protection(s, false)) cuttable.push_back(s);
  if (cuttable.empty()) {
    report_cut(0);
    declare_undo_neutral();
    return 0;
  }
  begin_delete_command(cuttable.front()->wire()->net(), "edit_cut");
  int count = 0;
  if (point) {
    int32_t x = (x1 >> 1) + ((x2 + 1) >> 1), y = (y1 >> 1) + ((y2 + 1) >> 1);
    nearest_on_centre_line(cuttable.front(), &x, &y);
    count = cut_wire_at(cuttable.front(), x, y) ? 1 : 0;
  } else {
    shape_typ line;
    line.setShapeKind(PATH);
    line.setBothPoints(x1, y1, x2, y2);
    for (shape_typ* s : cuttable) {
      int32_t x, y;
      if (s->p_object && centre_lines_cross(s, &line, &x, &y) && cut_wire_at(s, x, y)) ++count;
    }
  }
  finish_delete_command();
  report_cut(count);
  return 0;
}

int delete_port_near(int32_t x, int32_t y) {
  const double reach = 8 * runner::view_units_per_pixel();
  const int active = irt_globals().z1;
  auto visible = [](int z) {
    const layer_typ* l = layer_record(z);
    return l && l->visible;
  };
  port_typ* found = nullptr;
  net_typ* owner = nullptr;
  bool on_active = false;
  net_iter it;
  for (net_typ* n = it.first(true); n && !on_active; n = it.next())
    for (port_typ* p = net_ports(n); p && !on_active; p = p->next) {
      if (std::abs(static_cast<double>(p->x) - x) > reach || std::abs(static_cast<double>(p->y) - y) > reach) continue;
      bool shown = false;
      for (int z = p->zlo; z <= p->zhi && !shown; ++z) shown = visible(z);
      if (!shown) continue;
      found = p, owner = n;
      on_active = p->zlo == p->zhi && p->zlo == active;
    }
  if (!found) {
    report_no_pick();
    declare_undo_neutral();
    return 0;
  }
  begin_undoable_command("edit_delete_port");
  for (port_typ** pp = &owner->ports; *pp; pp = &(*pp)->next)
    if (*pp == found) {
      *pp = found->next;
      break;
    }
  delete_port(found, owner, false);
  finish_undoable_command();
  repaint_view(2);
  return 0;
}
