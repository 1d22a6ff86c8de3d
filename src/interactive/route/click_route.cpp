#include "interactive/route/click_route.h"
#include "interactive/route/routing_ghosts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <strings.h>
#include <vector>

#include "checks/conflict_check.h"
#include "database/design.h"
#include "database/display/colour_table.h"
#include "database/routing/wire_grid.h"
#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/zones/design_zoning.h"
#include "geometry/polygon_chains.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "geometry/tiling/space_tile.h"
#include "interactive/edit/edit_options.h"
#include "interactive/route/command_coords.h"
#include "route/control/router_debug.h"
#include "route/fanout/via_table.h"
#include "route/global/groute_model.h"
#include "route/maze/via_services.h"
#include "route/push/expel.h"
#include "route/push/pin_splat.h"
#include "rules/select/select_filters.h"
#include "rules/via_grid.h"
#include "database/library.h"
#include "interactive/route/active_layers.h"
#include "interactive/route/edit_widths.h"
#include "interactive/route/pick_layers.h"
#include "interactive/route/pick_object.h"
#include "interactive/route/irt_command.h"
#include "interactive/route/shape_point.h"
#include "interactive/route/term_wires.h"
#include "interactive/route/snap.h"
#include "interactive/route/wire_paths.h"
#include "runtime/command_hooks.h"
#include "reader/command_words.h"
#include "interactive/edit/irt_commands.h"
#include "runtime/command_registry.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "undo/irt_state_undo.h"
#include "undo/command_brackets.h"
#include "undo/edit_cleanup.h"
#include "undo/irt_via_sites.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"

namespace {

bool shape_holds(const shape_typ* s, int32_t x, int32_t y, int layer) {
  if (s->isDeleted()) return false;
  if (layer && (layer < s->zlo || layer > s->zhi)) return false;
  return x >= s->xlo && x <= s->xhi && y >= s->ylo && y <= s->yhi;
}

// The terminal of a net whose copper covers the point (on the layer, 0
// any), and the shape of it that does.
term_typ* terminal_at(int32_t x, int32_t y, int layer, const net_typ* only, shape_typ** hit = nullptr) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (only && n != only) continue;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      for (shape_typ* s = t->shape; s; s = s->next)
        if (shape_holds(s, x, y, layer)) {
          if (hit) *hit = s;
          return t;
        }
  }
  return nullptr;
}

irt_edit_state* state() { return irt_state_p && irt_state_p->current_term ? irt_state_p : nullptr; }

// A click, a via or a finish with no route picked has nothing to act on:
// no failure and no undo step, so a do file goes on past it.
bool no_route_picked() {
  if (state()) return false;
  if (trace_output_on) out_printf("## no pick\n");
  declare_undo_neutral();
  return true;
}

shape_typ* last_shape(wire_typ* w) {
  shape_typ* s = w ? w->shape : nullptr;
  while (s && s->next) s = s->next;
  return s;
}

// One undoable path piece appended to the wire's chain, fitted to the
// piece before it; not zoned yet.
shape_typ* append_route_piece(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer,
                              wire_typ* wire) {
  shape_typ* previous = last_shape(wire);
  shape_typ* piece = irtu_CreateShape(x1, y1, x2, y2, width, false, layer, 0, 0);
  if (!piece) return nullptr;
  if (previous) irtu_link_shapes(previous, piece);
  if (!wire->shape) irtu_set_wire_first_shape(wire, piece);
  else irtu_ResetWireObject(piece, wire);
  piece->extendTowards(previous, false, false);
  piece->refresh();
  return piece;
}

// Takes the pieces after `previous` (all of the wire's when none) away again.
void drop_route_pieces(wire_typ* wire, shape_typ* previous) {
  for (;;) {
    shape_typ* p = previous ? previous->next : wire->shape;
    if (!p) return;
    shape_typ* removed = previous ? irtu_remove_next_shape(previous) : irtu_RemoveFirstShapeOfWire(wire);
    irtu_DeleteGPathShape(removed, removed->zoned(), 0);
  }
}

// A new piece stands when it is zoned, or with push, when the pin splat
// finds it a place.
bool route_piece_stands(shape_typ* piece, bool push) {
  if (!push) {
    irtu_ZoneAddShape(piece);
    return true;
  }
  return try_pin_splat(piece) == 1;
}

// The corner of a two-piece segment under the diagonal snap: the
// orthogonal piece first, or the diagonal one; the end itself when one
// piece is enough.
void diagonal_corner(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool diagonal_first, int32_t* cx,
                     int32_t* cy) {
  const int32_t ax = std::abs(x2 - x1), ay = std::abs(y2 - y1);
  *cx = x2, *cy = y2;
  if (ax == 0 || ay == 0 || ax == ay) return;
  const int32_t sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
  if (ay >= ax) {
    *cx = diagonal_first ? x2 : x1;
    *cy = diagonal_first ? y1 + ax * sy : y2 - ax * sy;
  } else {
    *cx = diagonal_first ? x1 + ay * sx : x2 - ay * sx;
    *cy = diagonal_first ? y2 : y1;
  }
}

// Results of the conflict test of new route shapes.
constexpr int kNewShapeClear = 0;
constexpr int kNewShapeUntested = 1;
constexpr int kNewShapePushed = 2;
constexpr int kNewShapeSplatted = 3;
constexpr int kNewShapeConflict = 4;

// The new pieces of the wire from `first` on: the first one tested, and
// when there are two, the wire's last one as well.
int check_new_route_pieces(wire_typ* wire, shape_typ* first) {
  const bool two = first->next != nullptr;
  int r = irt_check_new_shape(first, true);
  if (r == kNewShapeConflict || !two) return r;
  shape_typ* last = last_shape(wire);
  return last ? irt_check_new_shape(last, true) : r;
}

// Ends the state's route: the edit states go, the design stays.
void end_route() { irt_discard_edit_states(); }

// The maze search draws through the plain operations of the database,
// which record nothing, beside a few that do (the bare point where it tees
// into the drawn route): undo would delete that point under the wire that
// ends on it and leave the rest of the route standing.  The net's wiring
// is recorded as it was before the search and as the search left it, so
// that undo takes the search back whole and redo gives it again.  Nothing
// else changes: the search finishes one connection and pushes no other net.
// What holds an object of the net by its address (the edit state) must let
// go of it before: undo makes the wiring again under the same ids, at other
// addresses.
template <class Search>
bool search_recorded(net_typ* net, Search search) {
  record_net_wiring_as_deleted(net);
  suspend_undo_recording();
  const bool found = search();
  resume_undo_recording();
  record_net_wiring_as_made(net);
  return found;
}


// A fresh edit state, the only one, for a route from the terminal (the
// chain before is ended).
irt_edit_state* start_state(term_typ* t, wire_typ* pick_wire, wire_typ* guide, shape_typ* hit) {
  irt_edit_state* s = irt_new_edit_state(0);
  irt_set_edit_state(s);
  irt_set_num_bus_wires(1);
  irt_set_first_last_states(s, s);
  irt_set_mouse_pick(s);
  irt_set_state_ptr(s, 0, true);
  irt_pick_term(t);
  irt_set_guide_wire(guide);
  irt_set_pick_wire(pick_wire, false);
  irt_set_template_wire(pick_wire);
  irt_set_pick_shape(hit);
  irt_set_current_term(t, true);
  return s;
}

// A pick on a routed wire: the route tees off it at the point, at a new
// junction where the wire is split, or at the wire's end there.
int pick_wire_at(int32_t x, int32_t y, shape_typ* hit) {
  wire_typ* w = hit->wire();
  if (!irt_shape_routable(hit)) return 1;
  if (w->fixed()) {
    emit_message("cannotRouteFixedNet");
    return 1;
  }
  // The state lets go of the route before the wire is split: the split is
  // undone with this command's, and undo puts references back last.
  end_route();
  wire_typ* rest = nullptr;
  term_typ* t = irt_term_at_shape_point(x, y, hit, &rest);
  if (!t || !t->pnet) return 1;
  // The piece under the point is the wire's own, or the split's far part.
  if (rest && hit->wire() != w) hit = rest->shape;
  wire_typ* guide = irt_first_usable_wire(t, t->component() != nullptr);
  start_state(t, w, guide, hit);
  irt_choose_shape_layers(hit);
  irt_set_state_layer(irt_globals().z1);
  if (!guide) try_rerouting();
  return 0;
}

// A route from the terminal that takes up the pick wire (the connection,
// or a wire the route copies): the wire is turned to start there, and the
// layers are those the terminal offers.  A template wire of the net that
// does not end at the terminal is left as it lies.
int start_at_terminal(term_typ* t, wire_typ* pick_wire, wire_typ* guide, shape_typ* hit) {
  if (!irt_term_routable(t)) return 1;
  end_route();
  if (pick_wire->termFrom() != t && pick_wire->termTo() == t) irtu_WireInvert(pick_wire);
  start_state(t, pick_wire, guide, hit);
  irt_choose_pick_layers(t);
  irt_set_state_layer(irt_globals().z1);
  // With no connection left at the terminal, the one still open nearest to
  // it may be taken over from here.
  if (!guide) try_rerouting();
  return 0;
}

// A pick on a connection's line: the route starts at its end nearer to
// the box centre.  A box that is a point takes the lines within three
// pixels of it.
int pick_guide(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y) {
  int32_t xlo = std::min(x1, x2), xhi = std::max(x1, x2), ylo = std::min(y1, y2), yhi = std::max(y1, y2);
  if (xlo == xhi && ylo == yhi) {
    const auto near = static_cast<int32_t>(std::max(1.0, 3 * runner::view_units_per_pixel()));
    xlo -= near, ylo -= near, xhi += near, yhi += near;
  }
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || !w->isUnrouted() || w->fixed()) continue;
      const term_typ* a = w->termFrom();
      const term_typ* b = w->termTo();
      if (!a || !b || a == b || !segment_runs_through_box(a->x, a->y, b->x, b->y, box_typ{xlo, ylo, xhi, yhi})) continue;
      term_typ* near_end = nullptr;
      term_typ* far_end = nullptr;
      irt_nearer_wire_end(w, x, y, &near_end, &far_end);
      // A connection that may not be routed (its net fixed) has said so
      // and changed nothing: the next one under the box may be.
      if (start_at_terminal(near_end, w, w, near_end->shape)) continue;
      irt_set_guide_was_picked(true);
      return 0;
    }
  return 1;
}

// The pick of the box (x1 y1 x2 y2) with its centre (x, y): the object
// under it in the view's pick order starts the route, else a connection
// whose line runs through the box.
void irt_clear_via_sites();

int pick(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y) {
  // Sites offered to an earlier route are no places for this one.
  irt_clear_via_sites();
  const std::vector<shape_typ*> picked = irt_pick_objects(x1, y1, x2, y2, irt_pick_bits::kRouteMask, true);
  if (picked.empty()) return pick_guide(x1, y1, x2, y2, x, y);
  // Stand-in until routing several wires as a bus by clicks: a box over
  // more than one net routes the first of them alone.
  shape_typ* hit = picked.front();
  if (hit->objKind() == OBJ_WIRE) return pick_wire_at(x, y, hit);
  if (hit->objKind() != OBJ_TERM) return 1;
  term_typ* t = hit->term();
  if (!t->pnet) return 1;
  if (!irt_term_routable(t)) return 1;
  // The connection left at the terminal; with none, the route branches off
  // the terminal after a wire already there, or on a power net after the
  // net's wiring.
  wire_typ* guide = irt_first_usable_wire(t, t->component() != nullptr);
  wire_typ* pick_wire = guide;
  if (!pick_wire) pick_wire = irt_first_free_wire(t);
  if (!pick_wire) pick_wire = irt_power_net_template(t->pnet);
  if (!pick_wire) {
    emit_message("noWireOnTerm");
    return 1;
  }
  return start_at_terminal(t, pick_wire, guide, hit);
}

// The route's last piece and the one before meet at a bare point: they
// become one wire, so that a run is written as one path.  A search that
// joined the hand-drawn wire short of that point leaves the rest of it as
// a stub ending there: the stub goes, and its other end is joined instead.
void join_at(term_typ* joint) {
  if (!joint || joint->node() != XYZ) return;
  wire_typ* only = nullptr;
  int live = 0;
  for (link_typ* l = joint->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED) continue;
    ++live;
    only = w;
  }
  if (live == 1 && !only->isUnrouted() && !only->fixed()) {
    term_typ* other = only->otherEnd(joint);
    irtu_delete_wire(only, nullptr, true, true, 0);
    cleanup_term_after_edit(joint, true, true, false);
    joint = other;
    if (!joint || joint->node() != XYZ) return;
  }
  cleanup_term_after_edit(joint, true, true, false);
}

// The route reached a terminal of its net at (x, y): the last piece runs
// there and the connection is closed.  The route stands for the run of
// connections between the pick terminal and the target that it may take
// away: its own guide when it ends there, else another on the way, so that
// a route closed on another terminal of the net leaves no connection
// hanging from where it turned; a run it may not take away (another width,
// the net's order) stops it with the reason.
int close_at(term_typ* target, int32_t x, int32_t y) {
  irt_edit_state* s = irt_state_p;
  const int layer = s->layer;
  term_typ* pick = s->pick_term;
  wire_typ* guide = s->guide_wire && s->guide_wire->state() != WIRE_DELETED ? s->guide_wire : nullptr;
  std::vector<wire_typ*> removed;
  if (pick && pick != target && pick->net() == target->net()) {
    // The run is searched from the pick with the guide running from there
    // again, as before the route began: the route drawn so far is no
    // connection to take away.
    term_typ* const end = s->current_term;
    const int moved = irt_reattach_guide_wire();
    const bool from_end = moved & kGuideStartMoved, to_end = moved & kGuideEndMoved;
    int status = legalRemoveOK;
    {
      const irt_removable_run run = irt_find_removable_path(pick, target, nullptr, false, s->template_wire);
      removed = run.wires;
      status = run.status;
    }
    if (from_end) irtu_WireSetTermfrom(guide, end, true, true);
    if (to_end) irtu_WireSetTermto(guide, end, true, true);
    if (removed.empty() && status > legalRemoveNoWire) {
      irt_report_remove_status(status);
      return 1;
    }
  }
  wire_typ* w = irtu_create_wire(s->current_term, target, s->template_wire, true, 0);
  if (!w) return 1;
  // The last piece runs straight onto the target, whatever the snap angle.
  shape_typ* first = append_route_piece(s->cur_x, s->cur_y, x, y, irt_edit_width(layer, x, y), layer, w);
  if (!first || !route_piece_stands(first, false) || check_new_route_pieces(w, first) == kNewShapeConflict) return 1;
  term_typ* joint = s->current_term;
  // The state lets go of the guide before it goes: undo gives the state
  // its references back only after it has made the guide again.
  end_route();
  // Undo makes a deleted wire again at the head of its net: the order goes
  // back after, so that the net is written as it was.
  if (!removed.empty() && ZORUndo_recording_active) record_net_wire_order({ptr_to_undo_id(target->net())});
  // The route's end stays for the join below; the pick keeps the route.
  const bool guide_goes = guide && std::find(removed.begin(), removed.end(), guide) != removed.end();
  irt_delete_path(removed, guide_goes ? joint : pick, target, nullptr);
  // A guide the route did not stand for runs from the pick again, as it
  // did before the route began, not from where the route turned.
  if (guide && pick && !guide_goes) {
    if (guide->termFrom() == joint) irtu_WireSetTermfrom(guide, pick, true, true);
    else if (guide->termTo() == joint) irtu_WireSetTermto(guide, pick, true, true);
  }
  join_at(joint);
  irt_clean_net(target->net(), 0, false);
  return 0;
}

// The routed wire at t other than `came`, if any.
wire_typ* routed_wire_at(term_typ* t, const wire_typ* came) {
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w != came && !w->isUnrouted()) return w;
  }
  return nullptr;
}

// The routed wires drawn since the pick, from the route's end back to the
// pick terminal.
std::vector<wire_typ*> current_route_wires(term_typ* current, term_typ* pick) {
  std::vector<wire_typ*> route;
  term_typ* t = current;
  wire_typ* came = nullptr;
  while (t && t != pick) {
    wire_typ* w = routed_wire_at(t, came);
    if (!w || std::find(route.begin(), route.end(), w) != route.end()) break;
    route.push_back(w);
    came = w;
    t = w->otherEnd(t);
  }
  return route;
}

// What of the route's net a click at (x, y) on the layer lands on: the
// last piece of the wire being drawn, else a terminal's copper, else a
// routed wire whose centre line the point falls on, else any routed wire
// there; none when nothing of the net is there.
shape_typ* join_object_at(const irt_edit_state* s, int32_t x, int32_t y, int layer) {
  const net_typ* net = s->current_term->pnet;
  shape_typ* draw_end = last_shape(s->draw_wire);
  shape_typ* on_line = nullptr;
  shape_typ* any_wire = nullptr;
  for (shape_typ* p : irt_pick_objects(x, y, x, y, irt_pick_bits::kWires, false)) {
    if (p->objKind() != OBJ_WIRE || p->isDeleted() || layer < p->zlo || layer > p->zhi) continue;
    const wire_typ* w = p->wire();
    if (w->net() != net || w->isUnrouted() || w->state() == WIRE_DELETED) continue;
    if (p == draw_end) return p;
    int32_t px = 0, py = 0;
    const int code = irt_point_on_path(p, x, y, &px, &py);
    if (!on_line && (code == 0 || code == 3 || code == 4)) on_line = p;
    any_wire = p;
  }
  shape_typ* pad = nullptr;
  if (terminal_at(x, y, layer, net, &pad)) return pad;
  return on_line ? on_line : any_wire;
}

// Whether the hit is the route's own end: the current terminal's copper,
// or the end piece of a wire at the current terminal with the click's
// foot at that end or beyond it.  Such a click joins nothing: the route
// goes on to it as through free space.
bool hit_is_current_end(const irt_edit_state* s, int32_t x, int32_t y, const shape_typ* hit) {
  if (hit->objKind() == OBJ_TERM) return hit->term() == s->current_term;
  if (hit->objKind() != OBJ_WIRE) return true;
  const wire_typ* w = hit->wire();
  const bool starts = w->termFrom() == s->current_term && hit == w->shape;
  const bool ends = w->termTo() == s->current_term && hit == last_shape(const_cast<wire_typ*>(w));
  if (!starts && !ends) return false;
  const double t = project_point_on_segment(x, y, hit);
  const double fx = hit->xpt + t * (static_cast<double>(hit->xsize) - hit->xpt);
  const double fy = hit->ypt + t * (static_cast<double>(hit->ysize) - hit->ypt);
  // The end at the current terminal, and the far one.
  const double ex = starts ? hit->xpt : hit->xsize, ey = starts ? hit->ypt : hit->ysize;
  const double ox = starts ? hit->xsize : hit->xpt, oy = starts ? hit->ysize : hit->ypt;
  const double length = std::abs(ex - ox) + std::abs(ey - oy);
  return std::abs(fx - ox) + std::abs(fy - oy) >= length;
}

// Takes the route drawn since the pick away from its current end back to
// `stop` (the pick terminal, or a point of the route), and gives the guide
// connection back to `stop`.
void remove_route_back_to(term_typ* current, term_typ* stop, wire_typ* guide) {
  term_typ* t = current;
  for (wire_typ* w : current_route_wires(current, stop)) {
    term_typ* other = w->otherEnd(t);
    irtu_delete_wire(w, nullptr, true, true, 0);
    if (guide && guide->termFrom() == t) irtu_WireSetTermfrom(guide, stop, true, true);
    if (t->node() == XYZ || t->node() == VIA) irtu_delete_terminal(t, 0);
    t = other;
  }
}

// A click back on the route drawn so far: the route is cut back to the
// terminal there and goes on from it, the wire that ends there drawn on.
int cut_route_back_to(irt_edit_state* s, term_typ* t, const shape_typ* hit) {
  term_typ* const old = s->current_term;
  wire_typ* const guide = s->guide_wire && s->guide_wire->state() != WIRE_DELETED ? s->guide_wire : nullptr;
  // The state names the terminal it goes on from before the wires and
  // points beyond it go: undo makes them again before it gives the state
  // its references back.
  irt_set_draw_wire(nullptr);
  irt_set_current_term(t, true);
  remove_route_back_to(old, t, guide);
  if (guide && guide->termFrom() != t && guide->termTo() != t) irtu_WireSetTermfrom(guide, t, true, true);
  if (hit->objKind() == OBJ_WIRE) {
    irt_choose_shape_layers(hit);
    irt_set_state_layer(irt_globals().z1);
  } else if (!irt_term_on_layer(t, s->layer)) {
    irt_choose_pick_layers(t);
    irt_set_state_layer(irt_globals().z1);
  }
  // At a bare point the one routed wire that reaches it is drawn on, when
  // it has the width the route draws with now.
  if (t->node() == XYZ) {
    wire_typ* only = nullptr;
    int routed = 0;
    for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w->state() == WIRE_DELETED || w->isUnrouted()) continue;
      ++routed;
      only = w;
    }
    if (routed == 1 && only->width == irt_edit_width(s->layer, t->x, t->y) && only->layer == s->layer) {
      if (only->termTo() != t) irtu_WireInvert(only);
      irt_set_draw_wire(only);
    }
  }
  irt_orient_state_wires();
  return 0;
}

// A click that joins the route's net at (x, y): on a terminal or wire of
// the net the connection closes there, standing for the run back to the
// pick; on the route drawn so far the route is cut back to that point; on
// copper a route may not join nothing happens.  -1 when nothing of the
// net lies there to join, the route's own end included.
constexpr int kNothingToJoin = -1;
int connect_at_point(int32_t x, int32_t y) {
  irt_edit_state* s = irt_state_p;
  const int layer = s->layer;
  shape_typ* hit = join_object_at(s, x, y, layer);
  if (!hit) return kNothingToJoin;
  if (!irt_shape_routable(hit)) return 0;
  if (hit_is_current_end(s, x, y, hit)) return kNothingToJoin;
  const std::vector<wire_typ*> route = current_route_wires(s->current_term, s->pick_term);
  bool on_route = false;
  if (hit->objKind() == OBJ_WIRE) {
    on_route = std::find(route.begin(), route.end(), hit->wire()) != route.end();
  } else {
    const term_typ* term = hit->term();
    on_route = term == s->pick_term;
    for (const wire_typ* w : route) on_route = on_route || w->termFrom() == term || w->termTo() == term;
  }
  wire_typ* rest = nullptr;
  term_typ* t = irt_term_at_shape_point(x, y, hit, &rest);
  if (!t || !t->pnet) return 1;
  if (t == s->current_term) return 0;
  // Stand-in until click routes take additive edits: a click back on the
  // route always cuts it back there, as on a net that takes none, and
  // never closes a loop onto it.
  if (on_route || t == s->pick_term) return cut_route_back_to(s, t, hit);
  return hit->objKind() == OBJ_WIRE ? close_at(t, t->x, t->y) : close_at(t, x, y);
}

int segment_to(int32_t x, int32_t y) {
  irt_edit_state* s = irt_state_p;
  const int layer = s->layer;
  net_typ* net = s->current_term->pnet;
  if (const int joined = connect_at_point(x, y); joined != kNothingToJoin) return joined;
  // A bare point, not a wiring-area terminal: the latter is written as a
  // wire record of its own, empty, for every click.
  term_typ* point = create_pseudo_term(x, y, layer, net, true);
  if (!point) return 1;
  const int32_t width = irt_edit_width(layer, x, y);
  wire_typ* draw = s->draw_wire;
  term_typ* old = s->current_term;
  const int32_t x1 = s->cur_x, y1 = s->cur_y;
  // The state names the new point before the old one goes: a refused
  // segment is undone, and undo finds the old point again by its id only
  // through a recorded reference.
  irt_set_current_term(point, true);
  shape_typ* first = nullptr;
  bool failed = false;
  if (draw && draw->termTo() == old && old->node() == XYZ && draw->layer == layer && draw->width == width) {
    // The draw wire grows; the point it ended on is no longer needed.
    first = two_point_route(x1, y1, x, y, width, layer, draw, false, &failed);
    irtu_WireSetTermto(draw, point, true, true);
    if (s->guide_wire) irtu_WireSetTermfrom(s->guide_wire, point, true, true);
    move_wire_ends(old, point);
    irtu_delete_terminal(old, 0);
  } else {
    draw = irtu_create_wire(old, point, s->template_wire, true, 0);
    if (!draw) return 1;
    first = two_point_route(x1, y1, x, y, width, layer, draw, false, &failed);
    if (s->guide_wire) irtu_WireSetTermfrom(s->guide_wire, point, true, true);
    irt_set_draw_wire(draw);
  }
  if (!first || failed || check_new_route_pieces(draw, first) == kNewShapeConflict) return 1;
  return 0;
}

// A via choice a click on the route's end left to the user: the via
// chooser opens when the command ends.
struct pending_via_choice {
  bool pending = false;
  bool rotated = false;
  bool shown = false;
};
pending_via_choice& via_choice() {
  static pending_via_choice choice;
  return choice;
}

bool via_covers(const term_typ* via, int z) {
  int lo = 0, hi = 0;
  via_size_and_layers(via, nullptr, nullptr, &lo, &hi);
  return z >= lo && z <= hi;
}

bool selected_signal_layer(int z) {
  const layer_typ* l = layer_record(z);
  return l && (l->kind_flags & layer_kind_bits::kSignal) && layer_selected_for_routing(l);
}

// The via a click on the route's end drops when none is named: the one
// the via table gives from the current layer to every other selected
// signal layer, when they all agree; else the only usable via that covers
// the current layer.  With none or several the user chooses (at the end
// of the command) and there is no via.
term_typ* irt_only_via(bool rotated) {
  const int z1 = irt_globals().z1;
  if (via_table_active()) {
    term_typ* same = nullptr;
    bool agree = true;
    for (int z = 1; z <= design_layer_count; ++z) {
      if (z == z1 || !selected_signal_layer(z)) continue;
      term_typ* v = select_via_for_layers(z1, z);
      if (!same) same = v;
      else if (v != same) agree = false;
    }
    if (agree && same) return same;
  }
  term_typ* only = nullptr;
  int count = 0;
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list) {
    // A rotated twin is its source's via, not a choice of its own.
    if (twin_source(v) != v || !v->p_pads || !v->p_pads->usable_as_via || !via_covers(v, z1)) continue;
    ++count;
    only = v;
  }
  if (count == 1) return only;
  via_choice().pending = true;
  via_choice().rotated = rotated;
  return nullptr;
}

// The first selected layer other than the current one that the via
// covers; the current layer when there is none.
int irt_next_via_layer(const term_typ* via) {
  const int z1 = irt_globals().z1;
  for (int z = 1; z <= design_layer_count; ++z)
    if (z != z1 && selected_signal_layer(z) && via_covers(via, z)) return z;
  return z1;
}

// Why a via cannot stand at a point: 1 a violation, 2 off the via grid,
// 3 no via allowed on the pad there, 4 the via does not fit in the pad,
// 5 no through via allowed in the pad (0: it may stand).
constexpr int kViaViolation = 1;
constexpr int kViaOffGrid = 2;

// The box of the object's shapes on the layer; false when it has none there.
bool box_on_layer(const shape_typ* s, int layer, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  bool any = false;
  for (; s; s = s->next) {
    if (s->isDeleted() || layer < s->zlo || layer > s->zhi) continue;
    *xlo = any ? std::min(*xlo, s->xlo) : s->xlo;
    *ylo = any ? std::min(*ylo, s->ylo) : s->ylo;
    *xhi = any ? std::max(*xhi, s->xhi) : s->xhi;
    *yhi = any ? std::max(*yhi, s->yhi) : s->yhi;
    any = true;
  }
  return any;
}

// Whether the via dropped on an SMD pad may stand there by the pad's
// via-at-SMD rules: 0 it may (or the route's end is no SMD pad), 3 the
// pad takes no via, 5 a through via is not allowed in it, 4 the via does
// not fit inside it.  The tests apply only where the via meets the pad
// on the pad's first layer.
int pad_via_status(const term_typ* pin, const term_typ* via) {
  if (!pin || pin->node() != SMD) return 0;
  const int layer = pin->zlo;
  const int32_t flags = layer_rule_value_for_net(layer, pin->net());
  if (flags > 0 && !(flags & (via_at_smd_bits::kFit | via_at_smd_bits::kThru))) return 0;
  int32_t vxlo = 0, vylo = 0, vxhi = 0, vyhi = 0, pxlo = 0, pylo = 0, pxhi = 0, pyhi = 0;
  if (!box_on_layer(via->shape, layer, &vxlo, &vylo, &vxhi, &vyhi) ||
      !box_on_layer(pin->shape, layer, &pxlo, &pylo, &pxhi, &pyhi))
    return flags < 1 ? 3 : 0;
  // A via off the pad (a site the route jogs to) is no via in it.
  if (vxhi < pxlo || vxlo > pxhi || vyhi < pylo || vylo > pyhi) return 0;
  if (flags < 1) return 3;
  if (!(flags & via_at_smd_bits::kThru) && via->zlo <= 1 && via->zhi >= design_layer_count) return 5;
  if ((flags & via_at_smd_bits::kFit) && (vxlo < pxlo || vylo < pylo || vxhi > pxhi || vyhi > pyhi)) return 4;
  return 0;
}

bool on_via_grid(const padstack_typ* pad, int32_t x, int32_t y) {
  int32_t xs = -1, ys = -1, xo = 0, yo = 0;
  get_via_grid(pad, &xs, &ys, &xo, &yo);
  if (xs > 0 && ((x - xo) % xs) != 0) return false;
  if (ys > 0 && ((y - yo) % ys) != 0) return false;
  return true;
}

// The via built again turned by the rotation (none for a padstack whose
// shapes never turn), on the layers it spanned.
void turn_via(term_typ* via, padstack_typ* pad, double rotation) {
  if (pad->flags & padstack_flags::kNoRotation) rotation = 0.0;
  if (rotation == 0.0) return;
  const uint8_t zlo = via->zlo, zhi = via->zhi;
  irtu_remove_term_shapes(via, nullptr);
  term_fields fields = term_fields_of(via);
  fields.rotation = rotation;
  irtu_SetTermFieldsTo(via, fields);
  via->buildShapes(via->x, via->y, rotation, pad, false, 0, nullptr, false);
  via->zlo = std::min(via->zlo, zlo);
  via->zhi = std::max(via->zhi, zhi);
  irtu_register_term_shapes(via, true);
}

// What the via's conflicts leave of it, with checking on: 0 when it meets
// nothing, or only wiring that the push (with the push option on) could
// clear from it; 1 when that push came short by (dx, dy); -1 when it meets
// what no push moves, or the push cannot clear it.  Nothing is pushed.
int via_conflict_trial(term_typ* via, int32_t* dx, int32_t* dy) {
  if (!irt_checking() || !list_has_conflict(via->shape, 0, 0)) return 0;
  bool hard = false;
  owner_collect_conflicts(via, &hard);
  if (hard || !irt_autopush()) return -1;
  return push_via_trial(via, 0, 0, dx, dy);
}

// The via status of a via of the padstack at (x, y) for the route's end
// (turned a quarter when rotated): 0 it may stand, else why not.  A via
// that meets only wiring a push could clear stands; when the push came
// short, *push_x, *push_y (when given) take how far.  The via made for the
// test stays; the caller's checkpoint takes it away.
int via_status_at(padstack_typ* pad, int32_t x, int32_t y, bool rotated, int32_t* push_x = nullptr,
                  int32_t* push_y = nullptr, bool* pushable = nullptr) {
  const irt_global_state& g = irt_globals();
  term_typ* end = irt_state_p->current_term;
  if (pushable) *pushable = false;
  if (!on_via_grid(pad, x, y)) return kViaOffGrid;
  term_typ* via = draw_clear_via(end->pnet, x, y, std::min(g.z1, g.z2), std::max(g.z1, g.z2), false, pad);
  if (via && rotated) turn_via(via, pad, 90.0);
  int status = via ? pad_via_status(end, via) : kViaViolation;
  if (status) return status;
  int32_t dx = 0, dy = 0;
  const int trial = via_conflict_trial(via, &dx, &dy);
  if (trial == 0) return 0;
  if (trial == 1 && pushable) {
    *pushable = true;
    if (push_x) *push_x = dx;
    if (push_y) *push_y = dy;
  }
  return kViaViolation;
}

// The route's end goes to (x, y) by a jog through the corner: false when a
// piece of it is refused or the jog closed the connection on the way.
bool jog_to(int32_t cx, int32_t cy, int32_t x, int32_t y) {
  const irt_edit_state* s = irt_state_p;
  if ((cx != s->cur_x || cy != s->cur_y) && (segment_to(cx, cy) || !state())) return false;
  if ((x != s->cur_x || y != s->cur_y) && (segment_to(x, y) || !state())) return false;
  return s->cur_x == x && s->cur_y == y;
}

struct site_candidate {
  int32_t x, y;
  int64_t cost;
};

// Tests one candidate site (x, y) for a via wanted at the route's end:
// the L-shaped jog to it through one of its two corners (the one that
// keeps the direction the route arrived in first when the site lies
// ahead, else the turning one), then the via there.  A via that meets
// wiring a push came short of clearing is tried again moved the other way
// by the shortfall, onto the via grid in that direction (twice at most).
// A site is recorded with its jog when both stand, without one when only
// the via does.  Everything tried is taken back.  True when a site was
// recorded.
bool try_via_site(padstack_typ* pad, bool rotated, int32_t x, int32_t y, int32_t from_x, int32_t from_y,
                  int retries = 2) {
  const irt_edit_state* s = irt_state_p;
  const int32_t x0 = s->cur_x, y0 = s->cur_y;
  const int layer = irt_globals().z1;
  const design_box& box = design_bounds;
  if (!on_via_grid(pad, x, y) || x < box.xlo || y < box.ylo || x > box.xhi || y > box.yhi) return false;
  bool reachable = false;
  int32_t jog_x = 0, jog_y = 0;
  if (x == x0 && y == y0) {
    reachable = true;
    jog_x = x, jog_y = y;
  } else {
    const bool vertical = from_x == x0 && from_y != y0;
    const bool ahead = vertical ? (y - y0 > 0) == (y0 - from_y > 0) : (x - x0 > 0) == (x0 - from_x > 0);
    const int32_t straight[2] = {vertical ? x0 : x, vertical ? y : y0};
    const int32_t turning[2] = {vertical ? x : x0, vertical ? y0 : y};
    const int32_t* corners[2] = {ahead ? straight : turning, ahead ? turning : straight};
    for (const int32_t* c : corners) {
      ZORUndoCheckpointRecord* cp = create_checkpoint();
      const bool stands = jog_to(c[0], c[1], x, y);
      restore_checkpoint(cp);
      if (stands) {
        reachable = true;
        jog_x = c[0], jog_y = c[1];
        break;
      }
    }
  }
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  int32_t dx = 0, dy = 0;
  bool pushable = false;
  const bool via_ok = via_status_at(pad, x, y, rotated, &dx, &dy, &pushable) == 0;
  restore_checkpoint(cp);
  if (!via_ok) {
    if (!pushable || retries <= 0 || (!dx && !dy)) return false;
    int32_t nx = x, ny = y;
    if (dx) nx = snap_x_to_via_grid(x - dx, pad, dx < 0 ? snap_mode::kUp : snap_mode::kDown);
    if (dy) ny = snap_y_to_via_grid(y - dy, pad, dy < 0 ? snap_mode::kUp : snap_mode::kDown);
    if (nx == x && ny == y) return false;
    return try_via_site(pad, rotated, nx, ny, from_x, from_y, retries - 1);
  }
  if (!reachable) jog_x = jog_y = 0;
  return create_via_site(x, y, jog_x, jog_y, pad, rotated ? 90 : 0, layer, true, reachable) != nullptr;
}

// Half the size of the via: how near a site must lie to count as the
// point asked for.
int32_t via_site_radius_of(const padstack_typ* pad) {
  int32_t size = 0;
  if (pad->via) via_size_and_layers(pad->via, &size, nullptr, nullptr, nullptr);
  return std::max<int32_t>(size / 2, 1);
}

// The offsets of the two rings of grid candidates around a point: each ring
// one via-grid step beyond the one inside it, and at least two via radii
// times its number away, rounded down onto the grid.
void ring_offsets(int32_t step, int32_t radius, int32_t out[2]) {
  step = std::max<int32_t>(step, 1);
  int32_t previous = 0;
  for (int n = 1; n <= 2; ++n) {
    int32_t ring = std::max<int32_t>(previous + step, 2 * radius * n);
    ring -= ring % step;
    out[n - 1] = previous = std::max(ring, previous + step);
  }
}

// The extent of the padstack's shapes on the layer about its origin,
// turned a quarter when rotated; false when it has none there.
bool via_extent_on_layer(const padstack_typ* pad, int layer, bool rotated, box_typ* out) {
  bool any = false;
  for (const shape_typ* t = pad->shapes; t; t = t->next) {
    if (layer < t->zlo || layer > t->zhi) continue;
    box_typ b(t->xlo, t->ylo, t->xhi, t->yhi);
    if (rotated && !(pad->flags & padstack_flags::kNoRotation)) b = box_typ(-t->yhi, t->xlo, -t->ylo, t->xhi);
    if (!any) *out = b;
    else *out = box_typ(std::min(out->xlo, b.xlo), std::min(out->ylo, b.ylo), std::max(out->xhi, b.xhi),
                        std::max(out->yhi, b.yhi));
    any = true;
  }
  return any;
}

// The clearance a via keeps from a shape in the free space round a site:
// the rules' own, and for a keepout with no rule of its own none beyond
// its edge (the site found is tested against the rules anyway).
int32_t via_site_clearance(void* context, int kind, int layer, shape_typ* shape, bool own_net, bool unfixed) {
  const int32_t v = space_tile_clearance(context, kind, layer, shape, own_net, unfixed);
  if (v >= 0) return v;
  const int ok = shape->objKind();
  return ok == OBJ_KEEPOUT || ok == OBJ_VIA_KEEPOUT ? 0 : v;
}

// The candidates the free space round the snapped point (sx, sy) offers a
// via of the padstack: over a box of four via radii each way (two grid
// steps on an axis whose step is two radii or more; no box when both
// are), the route obstacles of the via's layers grown by the via's extent
// there leave free tiles, where the via's centre meets nothing; the point
// of each tile nearest the snapped point, moved inward onto the via grid,
// is a candidate (not the snapped point itself, nor a point the grid
// moves out of its tile).  At most `room` of them, costed by their
// Manhattan distance from (x0, y0).
std::vector<site_candidate> free_space_candidates(padstack_typ* pad, bool rotated, int32_t sx, int32_t sy, int32_t x0,
                                                  int32_t y0, int32_t radius, size_t room) {
  std::vector<site_candidate> out;
  int32_t xs = -1, ys = -1, xo = 0, yo = 0;
  get_via_grid(pad, &xs, &ys, &xo, &yo);
  xs = std::max<int32_t>(xs, 1), ys = std::max<int32_t>(ys, 1);
  if (xs >= 2 * radius && ys >= 2 * radius) return out;
  auto half_size = [&](int32_t step) {
    if (step >= 2 * radius) return 2 * step;
    return std::max<int32_t>(4 * radius - (4 * radius) % step, step);
  };
  const int32_t hx = half_size(xs), hy = half_size(ys);
  const irt_global_state& g = irt_globals();
  const int lo = std::max<int>(1, std::min(g.z1, g.z2)), hi = std::min<int>(design_layer_count, std::max(g.z1, g.z2));
  if (lo > hi) return out;
  SpaceTilePlane* plane = take_tile_plane();
  const int rec = lo;
  plane->setup(irt_state_p->current_term->pnet, false, true, via_site_clearance, false, false, false, true);
  // Pads and keepouts keep vias away as much as wiring does.
  plane->keepFixedObstacles(true);
  plane->setLayerRange(rec, lo, hi, 4);
  for (int z = lo; z <= hi; ++z) {
    box_typ e;
    if (!via_extent_on_layer(pad, z, rotated, &e)) {
      plane->skipLayer(rec, z);
      continue;
    }
    // An obstacle's low side keeps the via's high side away, and the
    // other way round.
    plane->setLayerClearance(rec, z, 1, std::max(e.yhi, 0), std::max(-e.ylo, 0), std::max(e.xhi, 0),
                             std::max(-e.xlo, 0), 0, 0, 0, 0, 0);
  }
  const int32_t bxlo = sx - hx, bylo = sy - hy, bxhi = sx + hx, byhi = sy + hy;
  plane->newRecordTile(bxlo, bylo, bxhi, byhi, rec);
  plane->punchBox(bxlo, bylo, bxhi, byhi, rec);
  SpaceTileIter* it = take_tile_iterator();
  it->startOnRecord(bxlo, bylo, bxhi, byhi, rec, plane);
  while (SpaceTile* t = it->next()) {
    if (out.size() >= room) break;
    if (t->kind != 0) continue;
    // Tiles keep doubled coordinates and hold their bounds.
    const int32_t txlo = static_cast<int32_t>((int64_t{t->xlo} + 1) >> 1), txhi = t->xhi >> 1;
    const int32_t tylo = static_cast<int32_t>((int64_t{t->ylo} + 1) >> 1), tyhi = t->yhi >> 1;
    if (txlo > txhi || tylo > tyhi) continue;
    int32_t x = std::clamp(sx, txlo, txhi), y = std::clamp(sy, tylo, tyhi);
    if (x != sx) x = snap_x_to_via_grid(x, pad, x == txlo ? snap_mode::kUp : snap_mode::kDown);
    if (y != sy) y = snap_y_to_via_grid(y, pad, y == tylo ? snap_mode::kUp : snap_mode::kDown);
    if ((x == sx && y == sy) || x < txlo || x > txhi || y < tylo || y > tyhi) continue;
    out.push_back({x, y, int64_t(std::abs(x - x0)) + std::abs(y - y0)});
  }
  give_tile_iterator(it);
  give_tile_plane(plane);
  return out;
}

// Searches legal via sites around the route's end for a via of the
// padstack: the end snapped onto the via grid, then the 24 points of two
// grid rings around it and up to 24 points the free space round it
// offers, by their distance from the end.  With stop_close the search
// ends at the first site within the via's radius of the end; after nine
// candidates it ends once two sites are found.  True when the site list
// holds a site.
bool irt_search_via_sites(padstack_typ* pad, bool rotated, bool stop_close) {
  irt_edit_state* s = irt_state_p;
  const int32_t x0 = s->cur_x, y0 = s->cur_y;
  int32_t from_x = x0, from_y = y0;
  if (shape_typ* last = last_shape(s->draw_wire)) from_x = last->xpt, from_y = last->ypt;
  const int32_t radius = via_site_radius_of(pad);
  irt_set_via_site_radius(radius);
  int32_t sx = x0, sy = y0;
  snap_point_to_via_grid(&sx, &sy, pad, snap_mode::kNearest);
  int32_t xs = -1, ys = -1, xo = 0, yo = 0;
  get_via_grid(pad, &xs, &ys, &xo, &yo);
  auto close = [&](int32_t x, int32_t y) {
    const double dx = x - x0, dy = y - y0;
    return dx * dx + dy * dy <= double(radius) * radius ||
           (std::abs(x - x0) < std::max(xs, 1) && std::abs(y - y0) < std::max(ys, 1));
  };
  // The snapped point first: a site that close ends the search at once.
  auto close_site = [&] {
    const via_site_typ* site = first_via_site();
    return stop_close && site->reachable && close(site->via_x, site->via_y);
  };
  if (try_via_site(pad, rotated, sx, sy, from_x, from_y) && close_site()) return true;
  constexpr size_t kMostCandidates = 48;
  std::vector<site_candidate> candidates;
  int32_t gx[2], gy[2];
  ring_offsets(xs, radius, gx);
  ring_offsets(ys, radius, gy);
  const int32_t dxs[5] = {0, -gx[0], gx[0], -gx[1], gx[1]}, dys[5] = {0, -gy[0], gy[0], -gy[1], gy[1]};
  for (int32_t dx : dxs)
    for (int32_t dy : dys) {
      if (!dx && !dy) continue;
      const int32_t x = sx + dx, y = sy + dy;
      candidates.push_back({x, y, int64_t(std::abs(x - x0)) + std::abs(y - y0)});
    }
  for (const site_candidate& c :
       free_space_candidates(pad, rotated, sx, sy, x0, y0, radius, kMostCandidates - candidates.size()))
    candidates.push_back(c);
  std::sort(candidates.begin(), candidates.end(), [](const site_candidate& a, const site_candidate& b) {
    if (a.cost != b.cost) return a.cost < b.cost;
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  int found = first_via_site() ? 1 : 0, tried = 1;
  const site_candidate* previous = nullptr;
  for (const site_candidate& c : candidates) {
    if (previous && previous->x == c.x && previous->y == c.y) continue;
    previous = &c;
    ++tried;
    if (try_via_site(pad, rotated, c.x, c.y, from_x, from_y)) {
      ++found;
      if (close_site()) break;
    }
    if (tried > 9 && found > 1) break;
  }
  return first_via_site() != nullptr;
}

// Drops every offered site, head first, each removal undoable; the
// prompt to pick one goes with them (an empty message).
void irt_clear_via_sites() {
  if (first_via_site()) emit_message("noMoreViaSites");
  while (via_site_typ* site = first_via_site())
    if (!delete_via_site(site->via_x, site->via_y, site->bend_x, site->bend_y, site->type, site->rotation,
                         site->layer, site->legal, site->reachable))
      break;
}

}  // namespace

int irt_show_via_sites() {
  if (!first_via_site() || !irt_state_p) return 0;
  ghost_clear(nullptr);
  const int32_t r = irt_state_p->via_site_radius;
  std::vector<std::pair<int32_t, int32_t>> drawn;
  for (const via_site_typ* site = first_via_site(); site; site = site->next) {
    // Sites that differ only in their jog share their circles: given twice,
    // a ghost circle takes itself away.
    const std::pair<int32_t, int32_t> at{site->via_x, site->via_y};
    if (std::find(drawn.begin(), drawn.end(), at) != drawn.end()) continue;
    drawn.push_back(at);
    ghost_add_circle(site->via_x, site->via_y, r, colour_category::kHighlight);
    // A legal site the route cannot reach has the outer circle alone.
    if (site->legal && !site->reachable) continue;
    ghost_add_circle(site->via_x, site->via_y, r / 3, colour_category::kHighlight);
    ghost_add_circle(site->via_x, site->via_y, 2 * r / 3, colour_category::kHighlight);
  }
  // The flush of no wires shows the circles, and takes away a leg that
  // was shown.
  ghost_flush();
  return 1;
}

via_site_typ* irt_nearest_via_site(int32_t x, int32_t y, int32_t tolerance) {
  const irt_edit_state* s = irt_state_p;
  if (!s) return nullptr;
  via_site_typ* best = nullptr;
  double best_d = 0.0;
  for (via_site_typ* site = first_via_site(); site; site = site->next) {
    int32_t xs = -1, ys = -1, xo = 0, yo = 0;
    get_via_grid(site->type, &xs, &ys, &xo, &yo);
    const int32_t reach = tolerance + std::max({xs, ys, s->via_site_radius});
    if (std::abs(site->via_x - x) > reach || std::abs(site->via_y - y) > reach) continue;
    const double dx = site->via_x - x, dy = site->via_y - y, d = dx * dx + dy * dy;
    if (!best || d < best_d) best = site, best_d = d;
  }
  return best;
}

namespace {

int drop_via(padstack_typ* pad, bool to_layer = false, bool rotated = false);

// Routes the end to the site by its jog and drops the site's via there.
// The offered sites go first.  0 when the via stands.
int irt_route_to_via_site(const via_site_typ& site) {
  const via_site_typ chosen = site;
  irt_clear_via_sites();
  if (!jog_to(chosen.bend_x, chosen.bend_y, chosen.via_x, chosen.via_y)) return 1;
  return drop_via(chosen.type, true, chosen.rotation != 0);
}

bool via_site_search_running = false;

// Says why the via cannot stand where it was asked for and helps: with
// the closest-via choice on, the route jogs to the nearest legal site and
// the via drops there; with via search on, the legal sites nearby are
// offered for the user to pick ("edit_select_via_site").  With both off
// the router only says why.  The state's wires end at the route's end
// afterwards.  0 when a via was placed or sites are offered.
int irt_report_via_status(int status, padstack_typ* pad, bool rotated) {
  static const char* const refusals[] = {nullptr,           "cantAddViaViol",  "cantAddViaGrid",
                                         "cantAddViaNoSmd", "cantAddViaNoFit", "cantAddViaNoThru"};
  static const char* const offers[] = {"pickAViaSite",      "pickAViaSiteViol",  "pickAViaSiteGrid",
                                       "pickAViaSiteNoSmd", "pickAViaSiteNoFit", "pickAViaSiteNoThru"};
  int result = 1;
  if (status < 0 || status > 5) {
    if (trace_output_on) out_printf("## Unrecognized via_status\n");
  } else if (!irt_via_search() && !irt_select_closest_via()) {
    if (status) emit_message(refusals[status]);
  } else if (via_site_search_running || !pad) {
    // A via of the jog to a site was refused itself: no second search.
    emit_message(status == kViaOffGrid ? "dropViaOffGrid" : "dropViaViolation");
  } else {
    emit_message("searchingForViaSites");
    via_site_search_running = true;
    irt_clear_via_sites();
    const bool closest = irt_select_closest_via();
    if (!irt_search_via_sites(pad, rotated, closest)) {
      emit_message("noViaSitesFound");
    } else if (closest) {
      const irt_edit_state* s = irt_state_p;
      via_site_typ* best = nullptr;
      double best_d = 0.0;
      for (via_site_typ* site = first_via_site(); site; site = site->next) {
        if (!site->reachable) continue;
        const double dx = site->via_x - s->cur_x, dy = site->via_y - s->cur_y, d = dx * dx + dy * dy;
        if (!best || d < best_d) best = site, best_d = d;
      }
      if (!best) {
        irt_clear_via_sites();
        emit_message("noViaSitesFound");
      } else if (irt_route_to_via_site(*best) == 0) {
        emit_message("selectingClosestViaSite");
        result = 0;
      }
    } else {
      emit_message(offers[status]);
      irt_show_via_sites();
      result = 0;
    }
    via_site_search_running = false;
  }
  irt_orient_state_wires();
  return result;
}

// A via of the padstack (else the one for the layer pair when the
// alternate layer was asked for, else the one via that leaves the current
// layer) at the current point, turned a quarter when a rotated via was
// asked for, and the route goes on on the alternate layer.
int drop_via(padstack_typ* pad, bool to_layer, bool rotated) {
  irt_edit_state* s = irt_state_p;
  irt_global_state& g = irt_globals();
  if (!pad) {
    // With the alternate layer beyond the route's end, the one via that
    // leaves the current layer; none or several is the user's choice, and
    // the click changes nothing.
    term_typ* kind = nullptr;
    const term_typ* end = s->current_term;
    if (!to_layer && (g.z2 < end->zlo || g.z2 > end->zhi)) {
      kind = irt_only_via(rotated);
      if (!kind) return 0;
      if (!via_covers(kind, g.z2)) irt_set_current_layer(g.z1, irt_next_via_layer(kind), true);
    } else {
      kind = select_via_for_layers(std::min(g.z1, g.z2), std::max(g.z1, g.z2));
    }
    pad = kind ? via_padstack(kind) : nullptr;
  }
  const int lo = std::min(g.z1, g.z2), hi = std::max(g.z1, g.z2);
  if (!pad) return 1;
  term_typ* old = s->current_term;
  // With the forced via search the user picks every via's site, the point
  // itself among them; the via drops when a site is picked.
  if (irt_via_site_mode() && !via_site_search_running && old->node() == XYZ)
    return irt_report_via_status(0, pad, rotated);
  if (!on_via_grid(pad, s->cur_x, s->cur_y)) {
    // At a pin's (or via's) own place the via may stand, and only its drop
    // finds it off the grid; a point elsewhere is no place for a via.
    if (old->node() != XYZ && old->x == s->cur_x && old->y == s->cur_y) emit_message("dropViaOffGrid");
    else return irt_report_via_status(kViaOffGrid, pad, rotated);
    return 1;
  }
  // The via is tested as it stands (turned, for a rotated one): on an SMD
  // pad by the pad's rules, and, with checking on, for what it meets.  A
  // refused via is taken away again by the command's checkpoint.
  ZORUndoCheckpointRecord* trial = create_checkpoint();
  term_typ* via = draw_clear_via(old->pnet, s->cur_x, s->cur_y, lo, hi, false, pad);
  if (via && rotated) turn_via(via, pad, 90.0);
  int status = via ? pad_via_status(old, via) : kViaViolation;
  if (!status && irt_checking() && list_has_conflict(via->shape, 0, 0)) {
    // Wiring in the via's way that a push may move is pushed clear of it
    // (with the push option on); anything else refuses the via here.
    bool hard = false;
    owner_collect_conflicts(via, &hard);
    int32_t dx = 0, dy = 0;
    if (hard || !irt_autopush() || try_push_wire(via, 0, 0, &dx, &dy) != 0) status = kViaViolation;
  }
  if (status) {
    // The refused via goes before any site is tried.
    restore_checkpoint(trial);
    return irt_report_via_status(status, pad, rotated);
  }
  release_checkpoint(trial);
  // The state names the via before the point under it goes: undo makes
  // the point again under its id before it gives the state its name back.
  irt_set_draw_wire(nullptr);
  irt_set_current_term(via, true);
  if (old->node() == XYZ) {
    // A route picked at a bare point starts there: the via takes the
    // point's place as the pick as well, or the state would go on naming
    // the point that goes here.
    if (s->pick_term == old) irt_set_pick_term(via);
    if (s->actual_pick_term == old) irt_set_actual_pick_term(via);
    move_wire_ends(old, via);
    irtu_delete_terminal(old, 0);
  } else {
    new_via_connection(via, old);
    if (s->guide_wire && s->guide_wire->termFrom() == old) irtu_WireSetTermfrom(s->guide_wire, via, true, true);
  }
  irt_set_current_layer(g.z2, g.z1, true);
  irt_set_state_layer(g.z1);
  irt_orient_state_wires();
  return 0;
}

// One click of the route: on the current point a via (of the padstack, or
// the one for the layer pair), elsewhere a segment, or with the
// two-segment type the run to the corner and from there to the point.
int route_point(int32_t x, int32_t y, padstack_typ* via, bool rotated = false) {
  const irt_edit_state* s = irt_state_p;
  irt_orient_state_wires();
  irt_clear_via_sites();
  if (x == s->cur_x && y == s->cur_y) return drop_via(via, false, rotated);
  if (irt_globals().route_type != 1 || irt_snap_all_angle()) return segment_to(x, y);
  int32_t cx = x, cy = y;
  irt_seg_corner(s->cur_x, s->cur_y, x, y, &cx, &cy);
  if ((cx != s->cur_x || cy != s->cur_y) && (cx != x || cy != y)) {
    if (segment_to(cx, cy)) return 1;
    // The corner may have closed the connection on the target.
    if (!state()) return 0;
  }
  return segment_to(x, y);
}

}  // namespace

void irt_show_via_prompt() {
  pending_via_choice& c = via_choice();
  if (c.pending) {
    c.pending = false;
    c.shown = true;
    run_command(c.rotated ? "popup -modeless add_via_rotated" : "popup -modeless add_via");
    return;
  }
  // Only this prompt opens the two forms: with neither open there is
  // nothing to close.
  if (!c.shown) return;
  c.shown = false;
  run_command("popdown_form add_via");
  run_command("popdown_form add_via_rotated");
}

void click_route_corner(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* cx, int32_t* cy) {
  diagonal_corner(x1, y1, x2, y2, false, cx, cy);
}

void irt_seg_corner(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* cx, int32_t* cy) {
  const bool diag_vert = irt_globals().seg_style != 0;
  if (!irt_snap_not_ortho()) {
    *cx = diag_vert ? x1 : x2;
    *cy = diag_vert ? y2 : y1;
    return;
  }
  diagonal_corner(x1, y1, x2, y2, diag_vert, cx, cy);
}

shape_typ* two_point_route(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer,
                           wire_typ* wire, bool push, bool* failed) {
  *failed = false;
  if (!wire) {
    *failed = true;
    return nullptr;
  }
  shape_typ* previous = last_shape(wire);
  auto first_new = [&] { return previous ? previous->next : wire->shape; };
  int32_t cx = x2, cy = y2;
  if (!irt_snap_all_angle()) click_route_corner(x1, y1, x2, y2, &cx, &cy);
  if (cx == x2 && cy == y2) {
    shape_typ* piece = append_route_piece(x1, y1, x2, y2, width, layer, wire);
    if (!piece) {
      *failed = true;
      return nullptr;
    }
    if (!route_piece_stands(piece, push)) *failed = true;
    return first_new();
  }
  int32_t corners[2][2] = {{cx, cy}, {0, 0}};
  diagonal_corner(x1, y1, x2, y2, true, &corners[1][0], &corners[1][1]);
  for (const auto& c : corners) {
    shape_typ* piece = append_route_piece(x1, y1, c[0], c[1], width, layer, wire);
    if (!piece) break;
    if (!route_piece_stands(piece, push)) {
      drop_route_pieces(wire, previous);
      continue;
    }
    shape_typ* rest = append_route_piece(c[0], c[1], x2, y2, width, layer, wire);
    if (!rest || !route_piece_stands(rest, push)) {
      drop_route_pieces(wire, previous);
      *failed = true;
      return nullptr;
    }
    return first_new();
  }
  *failed = true;
  return nullptr;
}

int irt_check_new_shape(shape_typ* shape, bool splat) {
  if (!shape || !irt_checking()) return kNewShapeUntested;
  if (!list_has_conflict(shape, 0, 0)) return kNewShapeClear;
  if (!irt_autopush()) return kNewShapeConflict;
  if (pushpath_ok(shape, false) == 1 && !list_has_conflict(shape, 0, 0)) return kNewShapePushed;
  const bool zoned = shape->zoned();
  if (zoned) irtu_UnzoneShape(shape);
  if (splat && try_pin_splat(shape) == 1) return kNewShapeSplatted;
  if (!shape->zoned()) irtu_ZoneAddShape(shape);
  if (pushpath_check(shape) == 1 && !list_has_conflict(shape, 0, 0)) return kNewShapePushed;
  return kNewShapeConflict;
}

int edit_pick_command(const char*) {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!read_command_coord(&x1) || !read_command_coord(&y1)) return 1;
  if (!read_command_coord(&x2) || !read_command_coord(&y2)) x2 = x1, y2 = y1;
  // Halves rounded down each, so that a one-unit box picks at its corner.
  auto half = [](int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
  const int32_t cx = half(x2 + 1) + half(x1), cy = half(y2 + 1) + half(y1);
  irt_globals().last_x = x1, irt_globals().last_y = y1;
  // A refusal has said why and changed nothing; the command itself ran.
  irt_run_command("edit_pick", [&] {
    const int r = pick(x1, y1, x2, y2, cx, cy);
    // The picked route may keep the layer pair: the layer shown is set anyway.
    if (r == 0) irt_update_width_display();
    return r;
  });
  return 0;
}

// "edit_pick_preview x y": what a pick at the pointer would take, shown by
// the cursor; the point goes to the coordinate display.  Records nothing.
int edit_pick_preview_command(const char*) {
  int32_t x = 0, y = 0;
  if (!read_command_coord(&x) || !read_command_coord(&y)) return 1;
  declare_undo_neutral();
  run_command_quiet((std::string("update_coord ") + format_dbu(x) + " " + format_dbu(y)).c_str());
  irt_update_pick_cursor(x, y, x, y);
  return 0;
}

// "edit_global_pick_preview x1 y1 [x2 y2]": the motion of global routing
// by hand before a net is picked.  The gcell graph follows the cell under
// the box's centre, so that the user sees how crowded a cell is before
// picking there.  Records nothing.
int edit_global_pick_preview_command(const char*) {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!read_command_coord(&x1) || !read_command_coord(&y1)) return 1;
  if (!read_command_coord(&x2) || !read_command_coord(&y2)) x2 = x1, y2 = y1;
  declare_undo_neutral();
  // The centre a global pick takes: halves rounded down each.
  const int32_t cx = ((x2 + 1) >> 1) + (x1 >> 1), cy = ((y2 + 1) >> 1) + (y1 >> 1);
  gcell_info_show(cx, cy, false);
  show_pointer_point(cx, cy);
  irt_update_pick_cursor(x1, y1, x2, y2);
  return 0;
}

int edit_irt_pt_command(const char*) {
  int32_t x = 0, y = 0;
  if (!read_command_coord(&x) || !read_command_coord(&y)) return 1;
  if (no_route_picked()) return 0;
  irt_globals().last_x = x, irt_globals().last_y = y;
  irt_run_command("edit_irt_pt", [&] { return route_point(x, y, nullptr); });
  return 0;
}

namespace {

// "edit_add_via" and "edit_add_rotated_via": [via [layer]].
int add_via_word(const char* command, bool rotated) {
  char name[kTokenBuffer];
  padstack_typ* pad = nullptr;
  int layer = 0;
  if (next_word(name)) {
    pad = find_padstack(name);
    if (!pad || !pad->via) {
      emit_message("unknownVia", name);
      return 1;
    }
    // The layer the via goes to (the add-via form's rows name it); without
    // one the via goes to the alternate layer.
    if (next_word(name)) {
      layer = irt_routing_layer_named(name);
      if (!layer) {
        emit_message("layerNotFound", name);
        return 1;
      }
    }
  }
  if (no_route_picked()) return 0;
  irt_run_command(command, [&] {
    if (layer && layer != irt_globals().z1) irt_set_current_layer(irt_globals().z1, layer, true);
    return route_point(irt_state_p->cur_x, irt_state_p->cur_y, pad, rotated);
  });
  return 0;
}

}  // namespace

int edit_add_via_command(const char*) { return add_via_word("edit_add_via", false); }
int edit_add_rotated_via_command(const char*) { return add_via_word("edit_add_rotated_via", true); }

int edit_select_via_site_command(const char*) {
  int32_t x = 0, y = 0;
  if (!read_command_coord(&x) || !read_command_coord(&y)) return 1;
  via_site_typ* site = irt_nearest_via_site(x, y, 0);
  // A refusal says why and leaves the route and the offered sites as they were.
  if (!site) {
    emit_message("noViaSiteAtXY");
    declare_undo_neutral();
    return 0;
  }
  if (site->legal && !site->reachable) {
    emit_message("viaSiteNotReachable");
    declare_undo_neutral();
    return 0;
  }
  if (!site->legal && irt_checking()) {
    emit_message("viaSiteNotLegal");
    declare_undo_neutral();
    return 0;
  }
  if (!state()) {
    if (trace_output_on) out_printf("## No current term, doing nothing...\n");
    declare_undo_neutral();
    return 0;
  }
  const via_site_typ chosen = *site;
  irt_run_command("edit_select_via_site", [&] {
    via_site_search_running = true;
    const int r = irt_route_to_via_site(chosen);
    via_site_search_running = false;
    return r;
  });
  return 0;
}

int edit_cancel_via_site_command(const char*) {
  if (!first_via_site()) {
    declare_undo_neutral();
    return 0;
  }
  begin_irt_command("edit_cancel_via_site", false);
  irt_clear_via_sites();
  finish_irt_command();
  return 0;
}

int edit_global_add_via_command(const char*) {
  char name[kTokenBuffer];
  int layer = 0;
  if (next_word(name)) {
    layer = irt_routing_layer_named(name);
    if (!layer) {
      emit_message("layerNotFound", name);
      return 1;
    }
  }
  // Nothing to add a via to, or no gtiles to count it in: the command did
  // its part and records nothing.
  if (!state()) {
    if (trace_output_on) out_printf("### no pick\n");
    declare_undo_neutral();
    return 0;
  }
  if (!gtile_grid.exists()) {
    if (trace_output_on) out_printf("### gtiles not initialized!\n");
    declare_undo_neutral();
    return 0;
  }
  begin_igr_command("edit_global_add_via");
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  // Stand-in until global routing by hand has its global nets and pins:
  // the via is dropped at the route's end as the click route drops one
  // (the layer pair's via to the layer named, else the one via leaving
  // the current layer), its global pin neither sized nor charged to the
  // gtiles.
  if (layer && layer != irt_globals().z1) irt_set_current_layer(irt_globals().z1, layer, true);
  irt_orient_state_wires();
  if (drop_via(nullptr, layer != 0)) restore_checkpoint(cp);
  else release_checkpoint(cp);
  finish_igr_command();
  irt_show_via_prompt();
  return 0;
}

void irt_route_via_to_layer(const char* name, int layer) {
  if (!state()) {
    declare_undo_neutral();
    return;
  }
  irt_run_command(name, [&] {
    irt_set_current_layer(irt_globals().z1, layer, true);
    return drop_via(nullptr, true);
  });
}

namespace {

// The option word of the command among the choices: its index, or -1
// after saying what was wrong.
int read_option(const char* command, std::initializer_list<const char*> choices) {
  char word[kTokenBuffer];
  if (!next_word(word)) {
    emit_message("cmdSyntaxError");
    return -1;
  }
  int i = 0;
  for (const char* c : choices) {
    if (strcasecmp(word, c) == 0) return i;
    ++i;
  }
  emit_message("unknownOption", command, word);
  return -1;
}

}  // namespace

int edit_seg_style_command(const char*) {
  int style = read_option("edit_seg_style", {"orth_hori", "diag_vert", "toggle"});
  if (style < 0) return 1;
  if (style == 2) style = irt_globals().seg_style ? 0 : 1;
  // A preference of the routing clicks, not an edit: undo neither records
  // nor gives back the style.
  irt_globals().seg_style = style;
  gui_set_variable("edit_seg_style", style ? "diag_vert" : "orth_hori", nullptr, 2);
  return 0;
}

bool click_route_routes_bus() { return irt_globals().first != irt_globals().last; }

int edit_route_type_command(const char*) {
  // The automatic route type waits for routing to a clicked point by the
  // maze search: only the two hand-drawn types are offered.
  const int type = read_option("edit_route_type", {"one_seg", "two_seg"});
  if (type < 0) return 1;
  // The refusals leave the type as it was but are no failure: the word was
  // understood, the combination is what cannot be had.
  if (type == 1 && irt_snap_all_angle()) {
    emit_message("noAllAngleWithTwoSegRoute");
    return 0;
  }
  if (type == 1 && click_route_routes_bus()) {
    emit_message("noBusRoutingWithTwoSegRoute");
    return 0;
  }
  return run_as_undoable_command("edit_route_type", [&] { irt_set_route_type(type); });
}

int edit_snap_angle_command(const char*) {
  char word[kTokenBuffer];
  if (!next_word(word)) {
    emit_message("cmdSyntaxError");
    return 1;
  }
  int angle = -1;
  if (strcasecmp(word, "all") == 0) angle = 0;
  else if (strcasecmp(word, "ortho") == 0) angle = 1;
  else if (strcasecmp(word, "diag") == 0) angle = 2;
  if (angle < 0) {
    // An unknown angle keeps the snap as it is; the line is still taken.
    emit_message("unknownOption", "edit_snap_angle", word);
    return 0;
  }
  if (angle == 0 && click_route_routes_bus()) {
    emit_message("noAllAngleSupportDuringBusRouting");
    return 0;
  }
  if (angle == 0 && irt_globals().route_type == 1) {
    emit_message("noAllAngleWithTwoSegRoute");
    return 0;
  }
  return run_as_undoable_command("edit_snap_angle", [&] {
    irt_set_snap_angle(angle);
    set_bus_cursor_orientation(0);
  });
}

namespace {

// "on" 1, "off" 0; another word is reported under the command's name, and
// a missing one fails quietly: -1 for both.
int click_route_strict_on_off(const char* command) {
  char word[kTokenBuffer];
  if (!next_word(word)) return -1;
  if (strcasecmp(word, "on") == 0) return 1;
  if (strcasecmp(word, "off") == 0) return 0;
  emit_message("unknownOption", command, word);
  return -1;
}

}  // namespace

// Following layer directions needs vias to change layer by, so the two
// words refuse the one combination that would leave a route stuck.
int edit_auto_via_command(const char*) {
  const int on = click_route_strict_on_off("edit_auto_via");
  if (on < 0) return 1;
  if (!on && irt_globals().use_layer_dir) {
    emit_message("cantuselayerdirandnovia");
    return 0;
  }
  return run_as_undoable_command("edit_auto_via", [&] { irt_set_auto_via(on != 0); });
}

int edit_use_layer_dir_command(const char*) {
  const int on = click_route_strict_on_off("edit_use_layer_dir");
  if (on < 0) return 1;
  if (on && !irt_globals().auto_via) {
    emit_message("cantuselayerdirandnovia");
    return 0;
  }
  return run_as_undoable_command("edit_use_layer_dir", [&] { irt_set_use_layer_dir(on != 0); });
}

namespace {

// The plain on/off options of routing by hand: each word sets its option
// as one undoable command.
template <void (*Set)(bool)>
int on_off_option(const char* command) {
  const int on = click_route_strict_on_off(command);
  if (on < 0) return 1;
  return run_as_undoable_command(command, [&] { Set(on != 0); });
}

int edit_multi_connect_command(const char*) { return on_off_option<irt_set_multi_connect>("edit_multi_connect"); }
int edit_auto_shield_command(const char*) { return on_off_option<irt_set_auto_shield>("edit_auto_shield"); }
int edit_auto_adjust_length_command(const char*) {
  return on_off_option<irt_set_auto_adjust_length>("edit_auto_adjust_length");
}
int edit_allow_floating_net_command(const char*) {
  return on_off_option<irt_set_allow_floating_net>("edit_allow_floating_net");
}

}  // namespace

int irt_trial_route_point(int32_t x, int32_t y) {
  if (!state()) return 1;
  // A trial leaves no via choice behind for the next real command to open.
  const pending_via_choice kept = via_choice();
  const int result = route_point(x, y, nullptr);
  via_choice() = kept;
  return result;
}

int irt_trial_finish() {
  if (!state() || !irt_state_p->guide_wire) return 1;
  wire_typ* guide = irt_state_p->guide_wire;
  // The search meets what the read left out of the index as obstacles and
  // routes with the connection's own rules.
  zone_whole_design();
  set_rules_for_wire(guide);
  term_typ* joint = guide->termFrom();
  term_typ* target = guide->termTo();
  // The state lets go of the route first: undo then puts its references
  // back only after the route's wiring is made again.
  end_route();
  if (!search_recorded(guide->net(), [&] {
        shape_typ* shapes = nullptr;
        wire_typ* first = nullptr;
        return mazerun_connect(joint, target, irt_globals().auto_via, guide, &shapes, &first);
      }))
    return 1;
  join_at(joint);
  return 0;
}

int edit_finish_command(const char*) {
  // A route whose net has no connection left to it cannot be finished; no
  // bad command either: the do file goes on.
  if (no_route_picked()) return 0;
  if (!irt_state_p->guide_wire) {
    declare_undo_neutral();
    emit_message("cannotFinish");
    return 0;
  }
  const int result = irt_run_command("edit_finish", [] { return irt_trial_finish(); });
  if (result) emit_message("cannotFinish");
  return 0;
}

namespace {

// Ends the route of the current edit state.  With abort, the route drawn
// since the pick goes: the state lets go of its terminals and wires first
// (undo then makes the route again before it gives them back), the guide
// connection goes back to the pick terminal, and a bare point the pick made
// on a wire is tidied away, joining the wire again.  Nothing drawn: the
// pick alone is let go of, tidied alike.
void irt_finish_state(bool abort) {
  irt_edit_state* s = irt_state_p;
  if (!s) return;
  term_typ* const actual = s->actual_pick_term;
  term_typ* const current = s->current_term;
  const bool pick_was_via = s->pick_term_was_via;
  auto tidy_pick = [&] {
    if (actual && !pick_was_via && actual->pnet) cleanup_term_after_edit(actual, true, true, false);
  };
  if (current && current != actual) {
    if (!abort) return;
    wire_typ* const guide = s->guide_wire;
    term_typ* const back_to = actual ? actual : s->pick_term;
    net_typ* const net = guide ? guide->net() : back_to ? back_to->net() : nullptr;
    irt_reattach_guide_wire(back_to);
    irt_set_draw_wire(nullptr);
    irt_set_guide_wire(nullptr);
    irt_set_pick_term(nullptr);
    irt_set_actual_pick_term(nullptr);
    irt_set_current_term(nullptr, true);
    irt_set_pick_shape(nullptr);
    remove_route_back_to(current, back_to, guide);
    tidy_pick();
    irt_set_pick_term_was_via(false);
    irt_clean_net(net, 0, false);
    return;
  }
  if (abort && s->pick_term) {
    irt_set_pick_term(nullptr);
    irt_set_actual_pick_term(nullptr);
    irt_set_current_term(nullptr, true);
    if (!pick_was_via) {
      irt_set_template_wire(nullptr);
      irt_set_pick_shape(nullptr);
      tidy_pick();
    }
    irt_set_pick_term_was_via(false);
  }
}

// Ends the pick of the current edit state: its route is finished (taken
// away with abort) and the state holds nothing of the design any more.
void irt_clear_pick(bool abort) {
  irt_edit_state* s = irt_state_p;
  if (!s || (!s->pick_term && !s->pick_wire && !s->current_term)) return;
  irt_set_pick_wire(nullptr, false);
  irt_finish_state(abort);
  irt_set_current_term(nullptr, true);
  irt_set_pick_term(nullptr);
  irt_set_actual_pick_term(nullptr);
  irt_set_pick_term_was_via(false);
  irt_set_template_wire(nullptr);
  irt_set_draw_wire(nullptr);
  irt_set_guide_wire(nullptr);
  irt_set_pick_place(nullptr);
  irt_set_pick_shape(nullptr);
  irt_set_edit_width(-1, 0);
  irt_set_spacing(0);
  irt_set_state_index(-99);
  irt_set_wire_status(1);
  irt_clear_via_sites();
}

// Empties every edit state, ending its route (taking it away with abort),
// and ends the chain.
void irt_abort_states(bool abort) {
  irt_edit_state* const was = irt_state_p;
  std::vector<irt_edit_state*> states;
  for (irt_edit_state* s = irt_globals().edit_state; s; s = s->next) states.push_back(s);
  for (irt_edit_state* s : states) {
    irt_set_state_ptr(s, -1, false);
    irt_clear_pick(abort);
  }
  irt_set_state_ptr(was, -1, false);
  end_route();
}

}  // namespace

int edit_abort_command(const char*) {
  if (!irt_globals().edit_state) return 0;
  begin_irt_command("edit_abort", false);
  irt_abort_states(true);
  finish_irt_command();
  irt_show_via_prompt();
  return 0;
}

namespace {

void register_click_route_commands() {
  irt_set_handler("edit_pick", edit_pick_command);
  irt_set_handler("edit_pick_preview", edit_pick_preview_command);
  irt_set_handler("edit_global_pick_preview", edit_global_pick_preview_command);
  irt_set_handler("edit_irt_pt", edit_irt_pt_command);
  irt_set_handler("edit_finish", edit_finish_command);
  irt_set_handler("edit_abort", edit_abort_command);
  irt_set_handler("edit_add_via", edit_add_via_command);
  irt_set_handler("edit_add_rotated_via", edit_add_rotated_via_command);
  irt_set_handler("edit_global_add_via", edit_global_add_via_command);
  irt_set_handler("edit_select_via_site", edit_select_via_site_command);
  irt_set_handler("edit_cancel_via_site", edit_cancel_via_site_command);
  irt_set_handler("edit_seg_style", edit_seg_style_command);
  irt_set_handler("edit_route_type", edit_route_type_command);
  irt_set_handler("edit_snap_angle", edit_snap_angle_command);
  irt_set_handler("edit_auto_via", edit_auto_via_command);
  irt_set_handler("edit_use_layer_dir", edit_use_layer_dir_command);
  irt_set_handler("edit_multi_connect", edit_multi_connect_command);
  irt_set_handler("edit_auto_shield", edit_auto_shield_command);
  irt_set_handler("edit_auto_adjust_length", edit_auto_adjust_length_command);
  irt_set_handler("edit_allow_floating_net", edit_allow_floating_net_command);
  install_edit_width_commands();
  install_active_layer_commands();
  install_routing_ghost_words();
}

}  // namespace

void install_click_route_commands() { add_command_family(register_click_route_commands); }
