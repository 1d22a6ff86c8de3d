#include "interactive/route/click_route.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "checks/conflict_check.h"
#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "reader/command_words.h"
#include "route/control/router_debug.h"
#include "route/fanout/via_table.h"
#include "route/maze/via_services.h"
#include "rules/via_grid.h"
#include "runtime/command_registry.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/irt_state_undo.h"
#include "undo/edit_cleanup.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

bool read_click_coord(int32_t* v) {
  char word[kTokenBuffer];
  if (!next_word(word)) return false;
  char* end = nullptr;
  const long n = std::strtol(word, &end, 10);
  if (end == word || *end) return false;
  *v = static_cast<int32_t>(n);
  return true;
}

bool shape_holds(const shape_typ* s, int32_t x, int32_t y, int layer) {
  if (s->isDeleted()) return false;
  if (layer && (layer < s->zlo || layer > s->zhi)) return false;
  return x >= s->xlo && x <= s->xhi && y >= s->ylo && y <= s->yhi;
}

// The terminal of a net whose copper covers the point (on the layer, 0 any).
term_typ* terminal_at(int32_t x, int32_t y, int layer, const net_typ* only) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (only && n != only) continue;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      for (const shape_typ* s = t->shape; s; s = s->next)
        if (shape_holds(s, x, y, layer)) return t;
  }
  return nullptr;
}

// The first connection still open at the terminal.
wire_typ* open_connection_at(term_typ* t) {
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->isOpenConnection()) return w;
  }
  return nullptr;
}

irt_edit_state* state() { return irt_state_p && irt_state_p->current_term ? irt_state_p : nullptr; }

int32_t route_width(int layer) {
  const irt_edit_state* s = irt_state_p;
  if (s->edit_width > 0) return s->edit_width;
  if (s->template_wire && s->template_wire->width > 0) return s->template_wire->width;
  const layer_typ* l = layer_record(layer);
  return l && l->current_width > 0 ? l->current_width : 1;
}

// Undoable path pieces through the points on the layer, chained and zoned
// behind `previous` (the wire's last piece, or none).
shape_typ* path_pieces(const std::vector<std::pair<int32_t, int32_t>>& points, int32_t width, int layer,
                       shape_typ* previous, wire_typ* owner) {
  shape_typ* first = nullptr;
  shape_typ* last = previous;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    shape_typ* piece = irtu_CreateShape(points[i].first, points[i].second, points[i + 1].first, points[i + 1].second,
                                        width, false, layer, 0, 0);
    if (!piece) return nullptr;
    if (last) irtu_link_shapes(last, piece);
    if (!first) first = piece;
    last = piece;
  }
  if (owner && !owner->shape) irtu_set_wire_first_shape(owner, first);
  else if (owner)
    for (shape_typ* p = first; p; p = p->next) irtu_ResetWireObject(p, owner);
  for (shape_typ* p = first, *prev = previous; p; prev = p, p = p->next) {
    p->extendTowards(prev, false, false);
    p->refresh();
    irtu_ZoneAddShape(p);
  }
  return first;
}

shape_typ* last_shape(wire_typ* w) {
  shape_typ* s = w ? w->shape : nullptr;
  while (s && s->next) s = s->next;
  return s;
}

bool pieces_conflict(shape_typ* first) {
  for (shape_typ* s = first; s; s = s->next)
    if (list_has_conflict(s, 0, 0)) return true;
  return false;
}

// Ends the state's route: the edit state goes, the design stays.
void end_route() {
  irt_edit_state* s = irt_globals().edit_state;
  while (s) {
    irt_edit_state* next = s->next;
    irt_reset_state(s, 0);
    s = next;
  }
  irt_set_edit_state(nullptr);
  irt_set_mouse_pick(nullptr);
  irt_set_first_last_states(nullptr, nullptr);
  irt_set_num_bus_wires(0);
  irt_set_state_ptr(nullptr, -1, false);
}

// Runs body inside one undoable command; a non-zero result takes back
// whatever it changed.
template <class Body>
int undoable(const char* name, Body body) {
  begin_undoable_command(name);
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  const int result = body();
  if (result) restore_checkpoint(cp);
  else release_checkpoint(cp);
  finish_undoable_command();
  return result;
}

int pick(int32_t x, int32_t y) {
  term_typ* t = terminal_at(x, y, 0, nullptr);
  if (!t || !t->pnet) return 1;
  if (t->pnet->fixed()) {
    emit_message("cannotRouteFixedNet");
    return 1;
  }
  wire_typ* guide = open_connection_at(t);
  if (!guide) {
    emit_message("noWireOnTerm");
    return 1;
  }
  end_route();
  irt_edit_state* s = irt_new_edit_state(0);
  irt_set_edit_state(s);
  irt_set_num_bus_wires(1);
  irt_set_first_last_states(s, s);
  irt_set_mouse_pick(s);
  irt_set_state_ptr(s, 0, true);
  if (guide->termFrom() != t) irtu_WireInvert(guide);
  irt_pick_term(t);
  irt_set_guide_wire(guide);
  irt_set_pick_wire(guide, false);
  irt_set_template_wire(guide);
  irt_set_current_term(t, true);
  int z1 = irt_globals().z1;
  if (z1 < t->zlo || z1 > t->zhi) {
    z1 = t->zlo;
    const int z2 = z1 == irt_globals().z2 ? irt_globals().z1 : irt_globals().z2;
    irt_set_current_layer(z1, z2, true);
  }
  irt_set_state_layer(z1);
  return 0;
}

// The route's last piece and the one before meet at a bare point: they
// become one wire, so that a run is written as one path.
void join_at(term_typ* joint) {
  if (joint && joint->node() == XYZ) cleanup_term_after_edit(joint, true, true, false);
}

// The route reached a terminal of its net at (x, y): the last piece runs
// there and the connection is closed.
int close_at(term_typ* target, int32_t x, int32_t y) {
  irt_edit_state* s = irt_state_p;
  const int layer = s->layer;
  wire_typ* w = irtu_create_wire(s->current_term, target, s->template_wire, true, 0);
  if (!w) return 1;
  shape_typ* first = path_pieces({{s->cur_x, s->cur_y}, {x, y}}, route_width(layer), layer, nullptr, w);
  if (!first || pieces_conflict(first)) return 1;
  if (s->guide_wire && s->guide_wire->termTo() == target) irtu_delete_wire(s->guide_wire, nullptr, true, true, 0);
  term_typ* joint = s->current_term;
  end_route();
  join_at(joint);
  return 0;
}

int segment_to(int32_t x, int32_t y) {
  irt_edit_state* s = irt_state_p;
  const int layer = s->layer;
  net_typ* net = s->current_term->pnet;
  term_typ* hit = terminal_at(x, y, layer, net);
  if (hit && hit != s->current_term && hit != s->pick_term) return close_at(hit, x, y);
  // A bare point, not a wiring-area terminal: the latter is written as a
  // wire record of its own, empty, for every click.
  term_typ* point = create_pseudo_term(x, y, layer, net, true);
  if (!point) return 1;
  int32_t cx = x, cy = y;
  if (irt_globals().snap_angle != 0) click_route_corner(s->cur_x, s->cur_y, x, y, &cx, &cy);
  std::vector<std::pair<int32_t, int32_t>> pts{{s->cur_x, s->cur_y}};
  if (cx != x || cy != y) pts.push_back({cx, cy});
  pts.push_back({x, y});
  const int32_t width = route_width(layer);
  wire_typ* draw = s->draw_wire;
  term_typ* old = s->current_term;
  shape_typ* first = nullptr;
  if (draw && draw->termTo() == old && old->node() == XYZ && draw->layer == layer && draw->width == width) {
    // The draw wire grows; the point it ended on is no longer needed.
    first = path_pieces(pts, width, layer, last_shape(draw), draw);
    irtu_WireSetTermto(draw, point, true, true);
    if (s->guide_wire) irtu_WireSetTermfrom(s->guide_wire, point, true, true);
    move_wire_ends(old, point);
    irtu_delete_terminal(old, 0);
  } else {
    draw = irtu_create_wire(old, point, s->template_wire, true, 0);
    if (!draw) return 1;
    first = path_pieces(pts, width, layer, nullptr, draw);
    if (s->guide_wire) irtu_WireSetTermfrom(s->guide_wire, point, true, true);
    irt_set_draw_wire(draw);
  }
  if (!first || pieces_conflict(first)) return 1;
  irt_set_current_term(point, true);
  return 0;
}

bool on_via_grid(const padstack_typ* pad, int32_t x, int32_t y) {
  int32_t xs = -1, ys = -1, xo = 0, yo = 0;
  get_via_grid(pad, &xs, &ys, &xo, &yo);
  if (xs > 0 && ((x - xo) % xs) != 0) return false;
  if (ys > 0 && ((y - yo) % ys) != 0) return false;
  return true;
}

int drop_via() {
  irt_edit_state* s = irt_state_p;
  irt_global_state& g = irt_globals();
  const int lo = std::min(g.z1, g.z2), hi = std::max(g.z1, g.z2);
  term_typ* kind = select_via_for_layers(lo, hi);
  padstack_typ* pad = kind ? via_padstack(kind) : nullptr;
  if (!pad) return 1;
  if (!on_via_grid(pad, s->cur_x, s->cur_y)) {
    emit_message("viaOffGrid");
    return 1;
  }
  term_typ* old = s->current_term;
  term_typ* via = draw_clear_via(old->pnet, s->cur_x, s->cur_y, lo, hi, true);
  if (!via) return 1;
  if (old->node() == XYZ) {
    move_wire_ends(old, via);
    irtu_delete_terminal(old, 0);
  } else {
    new_via_connection(via, old);
    if (s->guide_wire && s->guide_wire->termFrom() == old) irtu_WireSetTermfrom(s->guide_wire, via, true, true);
  }
  irt_set_draw_wire(nullptr);
  irt_set_current_term(via, true);
  irt_set_current_layer(g.z2, g.z1, true);
  irt_set_state_layer(g.z1);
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

// Takes the route drawn since the pick away, from its current end back to
// the pick terminal, and gives the connection back to the pick terminal.
void remove_partial_route() {
  irt_edit_state* s = irt_state_p;
  term_typ* t = s->current_term;
  wire_typ* came = nullptr;
  while (t && t != s->pick_term) {
    wire_typ* w = routed_wire_at(t, came);
    if (!w) break;
    term_typ* other = w->termFrom() == t ? w->termTo() : w->termFrom();
    irtu_delete_wire(w, nullptr, true, true, 0);
    if (s->guide_wire && s->guide_wire->termFrom() == t) irtu_WireSetTermfrom(s->guide_wire, s->pick_term, true, true);
    if (t->node() == XYZ || t->node() == VIA) irtu_delete_terminal(t, 0);
    came = w;
    t = other;
  }
}

}  // namespace

void click_route_corner(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* cx, int32_t* cy) {
  const int32_t ax = std::abs(x2 - x1), ay = std::abs(y2 - y1);
  *cx = x2, *cy = y2;
  if (ax == 0 || ay == 0 || ax == ay) return;
  if (ay >= ax) {
    *cx = x1;
    *cy = y2 - (y2 > y1 ? ax : -ax);
  } else {
    *cx = x2 - (x2 > x1 ? ay : -ay);
    *cy = y1;
  }
}

int edit_pick_command(const char*) {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!read_click_coord(&x1) || !read_click_coord(&y1)) return 1;
  if (!read_click_coord(&x2) || !read_click_coord(&y2)) x2 = x1, y2 = y1;
  // Halves rounded down each, so that a one-unit box picks at its corner.
  auto half = [](int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
  const int32_t cx = half(x2 + 1) + half(x1), cy = half(y2 + 1) + half(y1);
  irt_globals().last_x = x1, irt_globals().last_y = y1;
  // A refusal has said why and changed nothing; the command itself ran.
  undoable("edit_pick", [&] { return pick(cx, cy); });
  return 0;
}

int edit_irt_pt_command(const char*) {
  int32_t x = 0, y = 0;
  if (!read_click_coord(&x) || !read_click_coord(&y)) return 1;
  if (!state()) {
    if (trace_output_on) out_printf("## no pick\n");
    return 1;
  }
  irt_globals().last_x = x, irt_globals().last_y = y;
  undoable("edit_irt_pt", [&] {
    const irt_edit_state* s = irt_state_p;
    return x == s->cur_x && y == s->cur_y ? drop_via() : segment_to(x, y);
  });
  return 0;
}

int edit_finish_command(const char*) {
  if (!state() || !irt_state_p->guide_wire) {
    if (trace_output_on) out_printf("## no pick\n");
    return 1;
  }
  const int result = undoable("edit_finish", [] {
    wire_typ* guide = irt_state_p->guide_wire;
    shape_typ* shapes = nullptr;
    wire_typ* first = nullptr;
    if (!mazerun_connect(guide->termFrom(), guide->termTo(), irt_globals().auto_via, guide, &shapes, &first))
      return 1;
    end_route();
    return 0;
  });
  if (result) emit_message("cannotFinish");
  return 0;
}

int edit_abort_command(const char*) {
  if (!irt_globals().edit_state) return 0;
  begin_undoable_command("edit_abort");
  for (irt_edit_state* s = irt_globals().edit_state; s; s = s->next) {
    irt_set_state_ptr(s, s->index, false);
    if (s->current_term) remove_partial_route();
  }
  end_route();
  finish_undoable_command();
  return 0;
}

namespace {

void register_click_route_commands() {
  add_cmd("edit_pick", 0, edit_pick_command, 2);
  add_cmd("edit_irt_pt", 0, edit_irt_pt_command, 2);
  add_cmd("edit_finish", 0, edit_finish_command, 2);
  add_cmd("edit_abort", 0, edit_abort_command, 2);
}

}  // namespace

void install_click_route_commands() { add_command_family(register_click_route_commands); }
