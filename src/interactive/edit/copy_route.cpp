#include "interactive/edit/copy_route.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/wire_shapes.h"
#include "database/interactive/ie_state.h"
#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/rules.h"
#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wiring_marks.h"
#include "database/component.h"
#include "geometry/polygon_chains.h"
#include "geometry/shape.h"
#include "interactive/edit/delete_wires.h"
#include "interactive/edit/edit_options.h"
#include "interactive/edit/segment_move.h"
#include "interactive/route/click_route.h"
#include "interactive/route/pick_object.h"
#include "interactive/route/snap.h"
#include "place/commands/place_ops.h"
#include "place/model/place_conflicts.h"
#include "rules/via_grid.h"
#include "runtime/display_hooks.h"
#include "runtime/command_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/variables.h"
#include "undo/command_brackets.h"
#include "selection/user_mode.h"
#include "undo/edit_state_undo.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"

// Each angle in half-turns, a negative one raised by one: parallel unless
// the two differ by at least a tenth both ways round (18 degrees).
bool directions_parallel(double dx1, double dy1, double dx2, double dy2) {
  auto half_turns = [](double dx, double dy) {
    if (dx == 0) dx = 1;
    double a = std::atan2(dy, dx) / std::acos(-1.0);
    if (a < 0) a += 1;
    return a;
  };
  const double d = std::fabs(half_turns(dx1, dy1) - half_turns(dx2, dy2));
  return !(d >= 0.1 && 1 - d >= 0.1);
}

// The chain's first segment moved to start at (x, y) (its last to end
// there, for the end); the segments after it move with it until one meets
// its moved predecessor, which is then joined to it where they cross.  A
// failure leaves the chain as it was.
bool adjust_fromto(std::vector<copy_segment>& c, bool at_end, int32_t x, int32_t y) {
  if (c.empty()) return false;
  const std::vector<copy_segment> before = c;
  auto turn = [&c] {
    std::reverse(c.begin(), c.end());
    for (copy_segment& g : c) std::swap(g.x1, g.x2), std::swap(g.y1, g.y2);
  };
  if (at_end) turn();
  bool done = false;
  if (c.front().x1 != x || c.front().y1 != y) {
    const int32_t dx = x - c.front().x1, dy = y - c.front().y1;
    c.front().x1 += dx, c.front().y1 += dy, c.front().x2 += dx, c.front().y2 += dy;
    for (size_t i = 1; i < c.size() && !done; ++i) {
      copy_segment& a = c[i - 1];
      copy_segment& b = c[i];
      // Where the two segments cross, when they do (ends included).
      const double ax = a.x2 - a.x1, ay = a.y2 - a.y1, bx = b.x2 - b.x1, by = b.y2 - b.y1;
      const double cross = ax * by - ay * bx;
      if (cross != 0) {
        const double t = ((b.x1 - a.x1) * by - (b.y1 - a.y1) * bx) / cross;
        const double u = ((b.x1 - a.x1) * ay - (b.y1 - a.y1) * ax) / cross;
        if (t >= 0 && t <= 1 && u >= 0 && u <= 1) {
          const auto ix = static_cast<int32_t>(std::lround(a.x1 + t * ax));
          const auto iy = static_cast<int32_t>(std::lround(a.y1 + t * ay));
          a.x2 = ix, a.y2 = iy, b.x1 = ix, b.y1 = iy;
          done = true;
          break;
        }
      }
      b.x1 += dx, b.y1 += dy, b.x2 += dx, b.y2 += dy;
    }
  }
  if (at_end) turn();
  if (!done) c = before;
  return done;
}

// A namespace of its own: the build joins files, and these helpers would
// meet others of the same name.
namespace copy_route_impl {

// -- small pieces ---------------------------------------------------------------------

bool pad_end(const term_typ* t) { return t && (t->isMetalPinOrSmd() || (t->flag_byte & term_flag_byte::kFixed)); }
bool via_end(const term_typ* t) { return t && (t->node() == VIA || t->node() == XYZ); }
bool live_wire(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }
bool routed(const wire_typ* w) { return live_wire(w) && w->shape; }

// Whether a box grown by nothing holds the point (closed).
bool box_holds(const box_typ& b, int32_t x, int32_t y) { return x >= b.xlo && x <= b.xhi && y >= b.ylo && y <= b.yhi; }

// The mirror image of (x, y) about (cx, cy): 1 negates x offsets, 2 y
// offsets, 3 both.
void mirror_about(int32_t cx, int32_t cy, int mirror, int32_t* x, int32_t* y) {
  if (mirror & 1) *x = cx - (*x - cx);
  if (mirror & 2) *y = cy - (*y - cy);
}

bool layers_overlap(int alo, int ahi, int blo, int bhi) { return alo <= bhi && blo <= ahi; }

// Whether a shape of the terminal reaches the layer.
bool term_reaches_layer(const term_typ* t, int layer) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= layer && layer <= std::max(s->zlo, s->zhi)) return true;
  return t->zlo <= layer && layer <= t->zhi;
}

bool terms_layers_overlap(const term_typ* a, const term_typ* b) { return layers_overlap(a->zlo, a->zhi, b->zlo, b->zhi); }

// Two terminals are of one kind when they are different terminals of one
// node kind and layer range with the same padstack (or padstacks alike in
// size and shape); two metal terminals of one layer range always are.
bool same_via_kind(const term_typ* a, const term_typ* b) {
  if (!a || !b || a == b || a->node() != b->node() || a->zlo != b->zlo || a->zhi != b->zhi) return false;
  if (a->node() == METAL || a->node() == XYZ) return true;
  const padstack_typ* pa = a->p_pads;
  const padstack_typ* pb = b->p_pads;
  if (pa == pb) return true;
  if (!pa || !pb) return false;
  int32_t axlo, aylo, axhi, ayhi, bxlo, bylo, bxhi, byhi;
  a->bbox(&axlo, &aylo, &axhi, &ayhi);
  b->bbox(&bxlo, &bylo, &bxhi, &byhi);
  return axhi - axlo == bxhi - bxlo && ayhi - aylo == byhi - bylo && a->shape && b->shape &&
         a->shape->shapeKind() == b->shape->shapeKind();
}

int sign(int64_t v) { return (v > 0) - (v < 0); }

using chain_segment = copy_segment;
using chain = std::vector<chain_segment>;

// -- the template ---------------------------------------------------------------------

struct template_ends {
  term_typ* from = nullptr;
  term_typ* to = nullptr;
  int32_t sx = 0, sy = 0, ex = 0, ey = 0;
};

// The other shaped wire at a via or point through which the path runs on,
// none where it branches or stops.
wire_typ* wire_on_through(term_typ* t, const wire_typ* came) {
  if (!via_end(t)) return nullptr;
  t->rebuildLinks();
  wire_typ* other = nullptr;
  int count = 0;
  for (link_typ* l = t->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!routed(w)) continue;
    ++count;
    if (w != came) other = w;
  }
  return count == 2 ? other : nullptr;
}

// The wires in series with the wire through via and point ends, each
// turned to run the same way (recorded), in order from the path's start.
std::vector<wire_typ*> wire_path_through_vias(wire_typ* wire) {
  std::vector<wire_typ*> back;
  for (wire_typ *w = wire, *n = wire_on_through(w->termFrom(), w); n && back.size() < 1000;
       w = n, n = wire_on_through(w->termFrom(), w)) {
    if (n == wire || std::find(back.begin(), back.end(), n) != back.end()) break;
    if (n->termTo() != w->termFrom()) irtu_WireInvert(n);
    back.push_back(n);
  }
  std::vector<wire_typ*> path(back.rbegin(), back.rend());
  path.push_back(wire);
  for (wire_typ *w = wire, *n = wire_on_through(w->termTo(), w); n && path.size() < 1000;
       w = n, n = wire_on_through(w->termTo(), w)) {
    if (std::find(path.begin(), path.end(), n) != path.end()) break;
    if (n->termFrom() != w->termTo()) irtu_WireInvert(n);
    path.push_back(n);
  }
  return path;
}

// The path turned round, every wire inverted (recorded).
void reverse_wire_path(std::vector<wire_typ*>& path) {
  std::reverse(path.begin(), path.end());
  for (wire_typ* w : path) irtu_WireInvert(w);
}

irt_edit_state* current() { return irt_state_p; }

// The template of the current state: the stretch of its pick wire's path
// from the pick wire to the extend wire, in the path's order (turned when
// the extend wire comes first).
std::vector<wire_typ*> template_path() {
  irt_edit_state* s = current();
  if (!s || !routed(s->pick_wire)) return {};
  wire_typ* pick = s->pick_wire;
  wire_typ* extend = routed(s->pick_extend_wire) ? s->pick_extend_wire : pick;
  std::vector<wire_typ*> path = wire_path_through_vias(pick);
  auto at_pick = std::find(path.begin(), path.end(), pick);
  auto at_extend = std::find(path.begin(), path.end(), extend);
  if (at_extend == path.end()) at_extend = at_pick;
  std::vector<wire_typ*> stretch(std::min(at_pick, at_extend), std::max(at_pick, at_extend) + 1);
  if (at_extend < at_pick) reverse_wire_path(stretch);
  return stretch;
}

// Where the wire leaves (or, at its to end, reaches) the terminal: the
// terminal's position when the segment starts there; else the segment's
// point when the pad under it holds the terminal, else the pad's centre.
void end_point_at(term_typ* t, const shape_typ* seg, bool to_end, int32_t* x, int32_t* y) {
  *x = t->x, *y = t->y;
  const int32_t px = to_end ? seg->xsize : seg->xpt, py = to_end ? seg->ysize : seg->ypt;
  if (px == t->x && py == t->y) return;
  for (const shape_typ* p = t->shape; p; p = p->next) {
    if (!(p->xlo < seg->xhi && seg->xlo < p->xhi && p->ylo < seg->yhi && seg->ylo < p->yhi)) continue;
    if (box_holds(*p, t->x, t->y)) *x = px, *y = py;
    else *x = (p->xlo >> 1) + ((p->xhi + 1) >> 1), *y = (p->ylo >> 1) + ((p->yhi + 1) >> 1);
    return;
  }
}

const shape_typ* last_segment(const wire_typ* w) {
  const shape_typ* s = w->shape;
  while (s && s->next) s = s->next;
  return s;
}

bool find_template_ends(const std::vector<wire_typ*>& path, int mirror, template_ends* e) {
  if (path.empty() || !routed(path.front())) return false;
  e->from = path.front()->termFrom();
  e->to = path.back()->termTo();
  if (!e->from || !e->to) return false;
  end_point_at(e->from, path.front()->shape, false, &e->sx, &e->sy);
  end_point_at(e->to, last_segment(path.back()), true, &e->ex, &e->ey);
  if (mirror) {
    mirror_about(e->from->x, e->from->y, mirror, &e->sx, &e->sy);
    mirror_about(e->from->x, e->from->y, mirror, &e->ex, &e->ey);
  }
  return true;
}

// -- edit states ------------------------------------------------------------------------

// One edit state per template wire, linked in order, the first current.
void new_template_states(const std::vector<wire_typ*>& wires) {
  std::vector<irt_edit_state*> states;
  for (size_t i = 0; i < wires.size(); ++i) {
    irt_edit_state* s = irt_new_edit_state(0);
    if (states.empty()) irt_set_edit_state(s);
    else irt_set_next_state(states.back(), s);
    states.push_back(s);
  }
  irt_set_num_bus_wires(static_cast<int32_t>(states.size()));
  irt_set_first_last_states(states.front(), states.back());
  for (size_t i = 0; i < states.size(); ++i) {
    irt_set_state_ptr(states[i], static_cast<int32_t>(i), true);
    irt_set_state_index(static_cast<int32_t>(i));
    irt_set_pick_wire(wires[i], false);
    irt_set_pick_extend_wire(wires[i]);
    irt_set_template_wire(wires[i]);
  }
  irt_set_state_ptr(states.front(), 0, true);
}
void new_template_state(wire_typ* wire) { new_template_states({wire}); }


// The first routed wire of the terminal.
wire_typ* first_routed_wire(term_typ* t) {
  t->rebuildLinks();
  for (link_typ* l = t->wireLinks(); l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); routed(w)) return w;
  return nullptr;
}

// The routed wire a pick of the box takes: a wire piece's own, or a
// picked terminal's first routed wire.
wire_typ* wire_of_pick(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t lx = std::min(x1, x2), ly = std::min(y1, y2), hx = std::max(x1, x2), hy = std::max(y1, y2);
  for (shape_typ* s : pick_shapes(lx, ly, hx, hy, OBJ_WIRE, true))
    if (routed(s->wire())) return s->wire();
  for (shape_typ* s : pick_shapes(lx, ly, hx, hy, OBJ_TERM, false))
    if (s->term())
      if (wire_typ* w = first_routed_wire(s->term())) return w;
  return nullptr;
}

// A component whose body lies under the box (where no wire or pad with
// wiring does).
place_typ* component_of_pick(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::vector<shape_typ*> touching;
  plc_find_touching_in_box(&touching, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  for (shape_typ* s : touching)
    if (s->objKind() == OBJ_COMPONENT && s->component()) return s->component();
  for (shape_typ* s : touching)
    if (s->objKind() == OBJ_TERM && s->term() && s->term()->component()) return s->term()->component();
  return nullptr;
}

// The template wires of a box in the multiple-wire mode: one per net
// under it (a wire piece's own, or a pad's first routed wire).
std::vector<wire_typ*> wires_of_group_pick(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::vector<wire_typ*> wires;
  const int32_t lx = std::min(x1, x2), ly = std::min(y1, y2), hx = std::max(x1, x2), hy = std::max(y1, y2);
  for (shape_typ* s : irt_pick_objects(lx, ly, hx, hy, irt_pick_bits::kRouteMask, false)) {
    wire_typ* w = s->objKind() == OBJ_WIRE ? s->wire() : s->objKind() == OBJ_TERM && s->term() ? first_routed_wire(s->term()) : nullptr;
    if (routed(w) && std::find(wires.begin(), wires.end(), w) == wires.end()) wires.push_back(w);
  }
  return wires;
}

void update_copy_base_term() {
  std::vector<wire_typ*> path = template_path();
  template_ends e;
  if (!find_template_ends(path, edit_copy().mirror, &e)) return;
  auto base = [](const term_typ* t) { return t->node() == PIN || t->node() == SMD || via_end(t); };
  if (base(e.from)) set_edit_copy_base_term(e.from);
  else if (base(e.to)) set_edit_copy_base_term(e.to);
}

// A click on another wire of the template's net takes the template as far
// as that wire; on the pick wire itself, the whole path.
bool extend_template(wire_typ* wire) {
  irt_edit_state* s = current();
  if (!s || !s->pick_wire || wire->net() != s->pick_wire->net()) return false;
  if (wire != s->pick_wire) {
    irt_set_pick_extend_wire(wire);
    return true;
  }
  std::vector<wire_typ*> path = wire_path_through_vias(wire);
  irt_set_pick_wire(path.front(), false);
  irt_set_pick_extend_wire(path.back());
  return true;
}

// The state taken out of the list and emptied.
void drop_state(irt_edit_state* gone) {
  irt_edit_state* prev = nullptr;
  for (irt_edit_state* s = irt_globals().edit_state; s && s != gone; s = s->next) prev = s;
  irt_edit_state* next = gone->next;
  if (prev) irt_set_next_state(prev, next);
  else irt_set_edit_state(next);
  irt_edit_state* last = irt_globals().last == gone ? prev : irt_globals().last;
  irt_set_first_last_states(irt_globals().edit_state, last);
  irt_set_num_bus_wires(irt_globals().num_bus_wires - 1);
  if (irt_globals().mouse_pick == gone) irt_set_mouse_pick(nullptr);
  if (irt_state_p == gone) irt_set_state_ptr(irt_globals().edit_state, 0, false);
  irt_reset_state(gone, 0);
}

// A new state at the end of the list, current, holding the wire.
void append_template_state(wire_typ* wire) {
  irt_edit_state* s = irt_new_edit_state(0);
  if (irt_edit_state* last = irt_globals().last) irt_set_next_state(last, s);
  else irt_set_edit_state(s);
  irt_set_first_last_states(irt_globals().edit_state ? irt_globals().edit_state : s, s);
  const int32_t index = irt_globals().num_bus_wires;
  irt_set_num_bus_wires(index + 1);
  irt_set_state_ptr(s, index, true);
  irt_set_state_index(index);
  irt_set_pick_wire(wire, false);
  irt_set_pick_extend_wire(wire);
  irt_set_template_wire(wire);
}

// The objects under the box added to the templates or taken from them: a
// wire of a template's net that belongs to the template takes that
// template away, another one extends it; a wire of no template's net
// starts a template of its own.  1 done, 0 a pad without wires (reported).
int toggle_pick_objects(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t lx = std::min(x1, x2), ly = std::min(y1, y2), hx = std::max(x1, x2), hy = std::max(y1, y2);
  const bool single = edit_copy().pick_copy_mode == 1;
  for (shape_typ* picked : irt_pick_objects(lx, ly, hx, hy, irt_pick_bits::kRouteMask, false)) {
    wire_typ* w = picked->objKind() == OBJ_WIRE ? picked->wire()
                  : picked->objKind() == OBJ_TERM && picked->term() ? first_routed_wire(picked->term())
                                                                    : nullptr;
    if (!routed(w)) {
      if (picked->objKind() == OBJ_TERM) emit_message("noWireOnTerm");
      return 0;
    }
    std::vector<irt_edit_state*> same_net;
    for (irt_edit_state* s = irt_globals().edit_state; s; s = s->next)
      if (s->pick_wire && s->pick_wire->net() == w->net()) same_net.push_back(s);
    for (irt_edit_state* s : same_net) {
      irt_set_state_ptr(s, s->index, true);
      const std::vector<wire_typ*> path = template_path();
      if (std::find(path.begin(), path.end(), w) != path.end()) drop_state(s);
      else extend_template(w);
    }
    if (same_net.empty()) append_template_state(w);
    if (single) break;
  }
  return 1;
}

// -- the one-shot messages of a copy -------------------------------------------------

struct once_messages {
  std::set<std::string> said;
  void say(const char* key) {
    if (said.insert(key).second) emit_message(key);
  }
};
once_messages* once = nullptr;
void say_once(const char* key) {
  if (once) once->say(key);
  else emit_message(key);
}

// Why the last fit failed: 7 is the snap angle's refusal.
int fit_failure = 0;

// -- fitting and committing ------------------------------------------------------------

// The template's segments in one chain, mirrored about its first point
// when asked.  A one-wire template copied onto a connection takes the
// width the connection's rules give on the template wire's layer.
chain build_copy_shapes(const std::vector<wire_typ*>& path, int mirror, const wire_typ* connection) {
  chain c;
  for (wire_typ* w : path)
    for (const shape_typ* s = w->shape; s; s = s->next)
      if (s->isPath()) c.push_back({s->xpt, s->ypt, s->xsize, s->ysize, s->diameter, s->zlo});
  if (path.size() == 1 && connection) {
    set_rules_for_wire(connection);
    const layer_typ* layer = layer_record(path.front()->layer);
    const int32_t width = layer ? layer->current_width : 0;
    set_rules_for_wire(path.front());
    if (width > 0)
      for (chain_segment& g : c) g.width = width;
  }
  if (mirror && !c.empty()) {
    const int32_t cx = c.front().x1, cy = c.front().y1;
    for (chain_segment& g : c) mirror_about(cx, cy, mirror, &g.x1, &g.y1), mirror_about(cx, cy, mirror, &g.x2, &g.y2);
  }
  return c;
}

void translate(chain& c, int32_t dx, int32_t dy) {
  for (chain_segment& g : c) g.x1 += dx, g.y1 += dy, g.x2 += dx, g.y2 += dy;
}

bool snap_angle_allows(const chain& c) {
  const int angle = irt_globals().snap_angle;
  if (angle == 0) return true;
  for (const chain_segment& g : c) {
    const int64_t dx = std::llabs(static_cast<int64_t>(g.x2) - g.x1), dy = std::llabs(static_cast<int64_t>(g.y2) - g.y1);
    const bool orthogonal = dx == 0 || dy == 0;
    if (!orthogonal && (angle == 1 || dx != dy)) return false;
  }
  return true;
}

// -- shifted fitting ---------------------------------------------------------------------

// Consecutive segments of one layer and width in one line become one (a
// segment turning back on its predecessor shortens it); segments of no
// length go.  The segment move's joints leave such pieces behind.
void unspike_per_layer(chain& c) {
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < c.size() && !changed; ++i) {
      chain_segment& g = c[i];
      if (g.x1 == g.x2 && g.y1 == g.y2) {
        if (c.size() == 1) return;
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
      } else if (i > 0 && c[i - 1].layer == g.layer && c[i - 1].width == g.width) {
        chain_segment& a = c[i - 1];
        const int64_t ax = a.x2 - a.x1, ay = a.y2 - a.y1, bx = g.x2 - g.x1, by = g.y2 - g.y1;
        if (ax * by - ay * bx == 0) {
          a.x2 = g.x2, a.y2 = g.y2;
          c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
          changed = true;
        }
      }
    }
  }
}

std::vector<move_piece> pieces_of(const chain& c) {
  std::vector<move_piece> out;
  for (const chain_segment& g : c) out.push_back({g.x1, g.y1, g.x2, g.y2, piece_direction(g.x1, g.y1, g.x2, g.y2)});
  return out;
}

// The chain's far end carried onto (x, y) by the segment move, the start
// staying: the segment nearest the end that faces the way slides across,
// then the next way across for what is left (at most three slides).
// False when no segment faces the way at all; a way no segment can slide
// is left to the end fitting.
bool slide_end_onto(chain& c, int32_t x, int32_t y) {
  for (int round = 0; round < 3; ++round) {
    const int32_t dx = x - c.back().x2, dy = y - c.back().y2;
    if (dx == 0 && dy == 0) return true;
    std::vector<move_piece> pieces = pieces_of(c);
    const std::vector<move_piece> from_end(pieces.rbegin(), pieces.rend());
    const int direction = move_direction_of_offset(from_end, dx, dy);
    if (direction == 0) return round > 0;
    std::vector<size_t> origin;
    const auto moved = segment_move_chain(direction, pieces, dx, dy, true, &origin);
    if (!moved) return true;  // what is left is the end fitting's
    chain next;
    for (size_t i = 0; i < moved->size(); ++i) {
      const move_piece& p = (*moved)[i];
      next.push_back({p.x1, p.y1, p.x2, p.y2, c[origin[i]].width, c[origin[i]].layer});
    }
    unspike_per_layer(next);
    c = std::move(next);
  }
  return true;
}

// Where the two segments cross, ends included.
bool segments_cross(const chain_segment& a, const chain_segment& b, int32_t* x, int32_t* y) {
  const double ax = a.x2 - a.x1, ay = a.y2 - a.y1, bx = b.x2 - b.x1, by = b.y2 - b.y1;
  const double cross = ax * by - ay * bx;
  if (cross == 0) return false;
  const double t = ((b.x1 - a.x1) * by - (b.y1 - a.y1) * bx) / cross;
  const double u = ((b.x1 - a.x1) * ay - (b.y1 - a.y1) * ax) / cross;
  if (t < 0 || t > 1 || u < 0 || u > 1) return false;
  *x = static_cast<int32_t>(std::lround(a.x1 + t * ax));
  *y = static_cast<int32_t>(std::lround(a.y1 + t * ay));
  return true;
}

void debug_line(const char* text) {
  if (trace_output_on) out_printf("%s", text);
}

// a's end and b's start moved to where their lines meet, each keeping its
// way; false, with both as they were, when the lines are parallel or a
// segment would vanish or turn round.
bool join_lines(chain_segment& a, chain_segment& b) {
  const double ax = a.x2 - a.x1, ay = a.y2 - a.y1, bx = b.x2 - b.x1, by = b.y2 - b.y1;
  const double cross = ax * by - ay * bx;
  if (cross == 0) return false;
  const double t = ((b.x1 - a.x1) * by - (b.y1 - a.y1) * bx) / cross;
  const auto ix = static_cast<int32_t>(std::lround(a.x1 + t * ax));
  const auto iy = static_cast<int32_t>(std::lround(a.y1 + t * ay));
  const double na = (ix - a.x1) * ax + (iy - a.y1) * ay, nb = (b.x2 - ix) * bx + (b.y2 - iy) * by;
  if (na <= 0 || nb <= 0) return false;
  a.x2 = ix, a.y2 = iy, b.x1 = ix, b.y1 = iy;
  return true;
}

bool copy_shape_conflicts(const chain_segment& g, wire_typ* w) {
  return segment_has_conflict(g.x1, g.y1, g.x2, g.y2, g.width, g.layer, w);
}

void turn_chain(chain& c) {
  std::reverse(c.begin(), c.end());
  for (chain_segment& g : c) std::swap(g.x1, g.x2), std::swap(g.y1, g.y2);
}

// On, a diagonal segment moved onto a copy's end goes out farther by the
// part of its half width that its slant adds, so that it clears what the
// orthogonal segments clear.
bool diagonal_adjust = false;

// The copy's start (its end, for the end) brought onto (x, y) with the
// template's segments moved there one by one, as far as each stands clear
// of other nets: a moved segment that meets the copy's next (unmoved) one
// is joined to it there; one that would meet something is cut short where
// its line crosses the next one, or the segment before it is joined to it.
// False, with the copy as it was, when the ends cannot be brought together.
bool adjust_path_end(chain tmpl, chain& copy, int32_t x, int32_t y, bool at_end, wire_typ* w) {
  if (copy.empty() || tmpl.empty()) return false;
  const chain before = copy;
  if (at_end) turn_chain(tmpl), turn_chain(copy);
  auto done = [&](bool ok) {
    if (at_end) turn_chain(copy);
    if (!ok) copy = before;
    return ok;
  };
  chain_segment& first = copy.front();
  if (first.x1 == x && first.y1 == y) return done(true);
  if (copy.size() == 1) {
    first.x1 = x, first.y1 = y;
    return done(true);
  }
  const int32_t ox = x - tmpl.front().x1, oy = y - tmpl.front().y1;
  for (size_t i = 0; i < copy.size(); ++i) {
    if (i >= tmpl.size()) {
      debug_line("## shapes out of sync 1\n");
      return done(false);
    }
    if (i > 0 && i + 1 == copy.size()) {
      // The last segment holds the chain's other end: the segment moved
      // before it is joined to it where their lines meet.
      if (!join_lines(copy[i - 1], copy[i]) || copy_shape_conflicts(copy[i - 1], w) ||
          copy_shape_conflicts(copy[i], w)) {
        debug_line("## can not project prev & current\n");
        return done(false);
      }
      return done(true);
    }
    chain_segment trial = tmpl[i];
    int32_t tx = ox, ty = oy;
    if (diagonal_adjust && trial.x1 != trial.x2 && trial.y1 != trial.y2) {
      tx = diagonal_end_correction(ox, trial.width / 2);
      ty = diagonal_end_correction(oy, trial.width / 2);
    }
    trial.x1 += tx, trial.y1 += ty, trial.x2 += tx, trial.y2 += ty;
    trial.width = copy[i].width, trial.layer = copy[i].layer;
    const bool last = i + 1 == copy.size();
    int32_t ix, iy;
    if (!copy_shape_conflicts(trial, w)) {
      copy[i] = trial;
      if (!last && segments_cross(trial, copy[i + 1], &ix, &iy)) {
        copy[i].x2 = ix, copy[i].y2 = iy, copy[i + 1].x1 = ix, copy[i + 1].y1 = iy;
        return done(true);
      }
      if (last) return done(true);
      continue;
    }
    if (last) {
      if (i + 1 < tmpl.size()) {
        debug_line("## shapes out of sync\n");
        return done(false);
      }
    } else {
      if (!segments_cross(trial, copy[i + 1], &ix, &iy)) {
        debug_line("## can not project current & next\n");
      } else {
        chain_segment cut = trial;
        cut.x2 = ix, cut.y2 = iy;
        if (!copy_shape_conflicts(cut, w)) {
          copy[i] = cut;
          copy[i + 1].x1 = ix, copy[i + 1].y1 = iy;
          return done(true);
        }
      }
    }
    // The segment before, already moved, is joined to this one where they
    // cross.
    if (i == 0 || !segments_cross(copy[i - 1], copy[i], &ix, &iy)) {
      debug_line("## can not project prev & current\n");
      return done(false);
    }
    copy[i - 1].x2 = ix, copy[i - 1].y2 = iy, copy[i].x1 = ix, copy[i].y1 = iy;
    return done(true);
  }
  return done(false);
}

// Whether two segments of the run [from, to) that do not follow one
// another meet: the run would cross or touch itself.
bool chain_self_conflicts(const chain& c, size_t from, size_t to) {
  int32_t ix, iy;
  for (size_t i = from; i < to; ++i)
    for (size_t j = i + 2; j < to; ++j)
      if (c[i].layer == c[j].layer && segments_cross(c[i], c[j], &ix, &iy)) return true;
  return false;
}

term_typ* last_placed_via = nullptr;

// The template wire's via end that the run's end copies: of two, the one
// farther from the via last placed (the to end on a tie); else its from
// end when that is a via other than the last, else its to end.
term_typ* via_to_copy(const wire_typ* tmpl) {
  term_typ* f = tmpl->termFrom();
  term_typ* t = tmpl->termTo();
  if (via_end(f) && via_end(t) && last_placed_via) {
    auto d = [](const term_typ* a, const term_typ* b) { return std::labs(a->x - b->x) + std::labs(a->y - b->y); };
    return d(f, last_placed_via) > d(t, last_placed_via) ? f : t;
  }
  return via_end(t) ? t : (via_end(f) && f != last_placed_via ? f : nullptr);
}

// The connection split at the via: the connection ends there and a new one
// runs on from it to where it ended.
wire_typ* split_at(wire_typ* connection, term_typ* via) {
  term_typ* far = connection->termTo();
  if (far == via) return nullptr;
  wire_typ* rest = irtu_create_wire(via, far, connection, true, 0);
  irtu_WireSetTermto(connection, via, true, true);
  return rest;
}

bool run_conflicts(wire_typ* w) {
  if (!irt_checking()) return false;
  for (shape_typ* s = w->shape; s; s = s->next)
    if (shape_has_other_net_conflict(s)) return true;
  return false;
}

// The segments of the run [b, e) of the chain re-joined so that the run
// starts (or, at its end, ends) at (x, y): a run of several segments moves
// its first (last) segment there and joins it to the first one it meets;
// a one-segment run keeps its segment and gets one or two more (as the
// snap angle allows) from its point to (x, y).  False when they cannot be.
bool rejoin_run_at(chain& c, size_t b, size_t e, bool at_end, int32_t x, int32_t y) {
  chain run(c.begin() + static_cast<std::ptrdiff_t>(b), c.begin() + static_cast<std::ptrdiff_t>(e));
  if (run.size() > 1) {
    if (!adjust_fromto(run, at_end, x, y)) return false;
  } else {
    const chain_segment g = run.front();
    const int32_t px = at_end ? g.x2 : g.x1, py = at_end ? g.y2 : g.y1;
    const int64_t dx = x - px, dy = y - py;
    chain link;
    const bool straight = dx == 0 || dy == 0 || (irt_snap_not_ortho() && std::llabs(dx) == std::llabs(dy));
    if (straight) {
      link.push_back({px, py, x, y, g.width, g.layer});
    } else {
      link.push_back({px, py, x, py, g.width, g.layer});
      link.push_back({x, py, x, y, g.width, g.layer});
    }
    if (at_end) {
      run.insert(run.end(), link.begin(), link.end());
    } else {
      // Laid from the via to the segment's point.
      std::reverse(link.begin(), link.end());
      for (chain_segment& l : link) std::swap(l.x1, l.x2), std::swap(l.y1, l.y2);
      run.insert(run.begin(), link.begin(), link.end());
    }
  }
  // A piece that runs on in its predecessor's line lengthens it instead.
  for (size_t i = 1; i < run.size();) {
    chain_segment& a = run[i - 1];
    const chain_segment& n = run[i];
    const int64_t ax = a.x2 - a.x1, ay = a.y2 - a.y1, nx = n.x2 - n.x1, ny = n.y2 - n.y1;
    if (ax * ny - ay * nx == 0 && ax * nx + ay * ny > 0) {
      a.x2 = n.x2, a.y2 = n.y2;
      run.erase(run.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  c.erase(c.begin() + static_cast<std::ptrdiff_t>(b), c.begin() + static_cast<std::ptrdiff_t>(e));
  c.insert(c.begin() + static_cast<std::ptrdiff_t>(b), run.begin(), run.end());
  return true;
}

// The end of the run of one layer and width that starts at k.
size_t run_end(const chain& c, size_t k) {
  size_t end = k + 1;
  while (end < c.size() && c[end].layer == c[k].layer && c[end].width == c[k].width) ++end;
  return end;
}

// Where the via between the run [k, end) and the next one may stand on the
// via grid: snapped towards the run's way (a diagonal first segment steps
// both axes by its signs, else each axis by the sign of the run's offset
// from its start), then up to three further grid steps that way; at each
// step the via first keeps the path's orthogonal alignment (moved in y
// only, then in x only), then moves in both.  Empty when the run's end is
// on the grid already.
std::vector<std::pair<int32_t, int32_t>> via_grid_trials(const chain& c, size_t k, size_t end, const term_typ* tv) {
  std::vector<std::pair<int32_t, int32_t>> trials;
  if (!tv || tv->node() != VIA || !tv->p_pads) return trials;
  int32_t xs = -1, ys = -1, xo = 0, yo = 0;
  get_via_grid(tv->p_pads, &xs, &ys, &xo, &yo);
  const int32_t px = c[end - 1].x2, py = c[end - 1].y2;
  const chain_segment& first = c[k];
  int sx, sy;
  if (first.x2 != first.x1 && first.y2 != first.y1) {
    sx = sign(static_cast<int64_t>(first.x2) - first.x1), sy = sign(static_cast<int64_t>(first.y2) - first.y1);
  } else {
    sx = sign(static_cast<int64_t>(px) - first.x1), sy = sign(static_cast<int64_t>(py) - first.y1);
  }
  // Onto the grid line at or beyond the value in the step's sign (the
  // nearest one without a sign).
  auto snap = [](int32_t v, int32_t step, int32_t off, int s) -> int32_t {
    if (step <= 0) return v;
    const double q = static_cast<double>(v - off) / step;
    const double k2 = s > 0 ? std::ceil(q) : s < 0 ? std::floor(q) : std::round(q);
    return static_cast<int32_t>(off + k2 * step);
  };
  const int32_t gx = snap(px, xs, xo, sx), gy = snap(py, ys, yo, sy);
  if (gx == px && gy == py) return trials;
  for (int step = 0; step <= 3; ++step) {
    const int32_t qx = gx + (xs > 0 ? step * sx * xs : 0), qy = gy + (ys > 0 ? step * sy * ys : 0);
    for (const std::pair<int32_t, int32_t>& t : {std::pair{px, qy}, std::pair{qx, py}, std::pair{qx, qy}})
      if (t != std::pair{px, py} && std::find(trials.begin(), trials.end(), t) == trials.end()) trials.push_back(t);
  }
  return trials;
}

// The run [from, to) of the chain laid into the wire; false when a piece
// cannot be made or, with checking on, the wire meets another net.
bool lay_run(const chain& c, wire_typ* into, size_t from, size_t to) {
  if (chain_self_conflicts(c, from, to)) return false;
  shape_typ* previous = nullptr;
  for (size_t i = from; i < to; ++i) {
    shape_typ* piece = irtu_CreateShape(c[i].x1, c[i].y1, c[i].x2, c[i].y2, c[i].width, false, c[i].layer, 0, 0);
    if (!piece) return false;
    if (previous) irtu_link_shapes(previous, piece);
    if (!into->shape) irtu_set_wire_first_shape(into, piece);
    else irtu_ResetWireObject(piece, into);
    previous = piece;
  }
  irtu_zone_shape_chain(into->shape);
  return !run_conflicts(into);
}

struct placed_via {
  term_typ* via = nullptr;
  wire_typ* rest = nullptr;  // the connection that runs on from the via
};

// One trial of the via at (x, y), under its own checkpoint: the runs
// either side re-joined to it, the via placed, the connection split there
// and the run laid; the chain takes the trial's shape when it stands.
bool move_via_with_wires(chain& c, size_t k, size_t* end, wire_typ* w, term_typ* tv, int32_t x, int32_t y,
                         placed_via* out) {
  chain moved = c;
  // The next run first: re-joining this one may change its length.
  if (!rejoin_run_at(moved, *end, run_end(c, *end), false, x, y) || !rejoin_run_at(moved, k, *end, true, x, y))
    return false;
  const size_t moved_end = run_end(moved, k);
  ZORUndoCheckpointRecord* trial = create_checkpoint();
  term_typ* via = copy_via_terminal(w, x, y, tv);
  wire_typ* rest = via ? split_at(w, via) : nullptr;
  if (!via || !lay_run(moved, w, k, moved_end)) {
    restore_checkpoint(trial);
    return false;
  }
  release_checkpoint(trial);
  c = std::move(moved);
  *end = moved_end;
  *out = {via, rest};
  return true;
}

// Whether the via between the run [k, end) and the next one fits on the
// via grid (outside the exact fit, with checking on): 1 placed there with
// its run laid, 0 when its place is on the grid already (it only has to
// stand clear where it is), -1 when no trial stands.
int via_fits_after_snap(chain& c, size_t k, size_t* end, wire_typ* w, term_typ* tv, bool exact, placed_via* out) {
  if (!irt_checking() || exact) return 0;
  const std::vector<std::pair<int32_t, int32_t>> trials = via_grid_trials(c, k, *end, tv);
  if (trials.empty()) return 0;
  for (const auto& [x, y] : trials)
    if (move_via_with_wires(c, k, end, w, tv, x, y, out)) return 1;
  return -1;
}

// The chain made the wiring of the connection: one wire per run of one
// layer and width, a copy of the template's via where the layer changes.
wire_typ* commit_copied_path(const std::vector<wire_typ*>& path, chain c, wire_typ* connection, bool exact) {
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  auto fail = [checkpoint] {
    restore_checkpoint(checkpoint);
    return nullptr;
  };
  wire_typ* first = connection;
  wire_typ* w = connection;
  last_placed_via = nullptr;
  size_t k = 0, template_index = 0;
  while (k < c.size()) {
    size_t end = run_end(c, k);
    const wire_typ* tmpl = path[std::min(template_index, path.size() - 1)];
    wire_typ* next = nullptr;
    bool laid = false;
    if (end < c.size()) {
      term_typ* tv = via_to_copy(tmpl);
      if (!tv) return fail();
      placed_via placed;
      const int fits = via_fits_after_snap(c, k, &end, w, tv, exact, &placed);
      if (fits < 0) return fail();
      if (fits == 0) {
        placed.via = copy_via_terminal(w, c[end - 1].x2, c[end - 1].y2, tv);
        if (!placed.via) return fail();
        placed.rest = split_at(w, placed.via);
      }
      laid = fits > 0;
      last_placed_via = placed.via;
      next = placed.rest;
    }
    if (!laid && !lay_run(c, w, k, end)) return fail();
    if (!next) break;
    w = next;
    k = end;
    ++template_index;
  }
  release_checkpoint(checkpoint);
  return first;
}

// A one-segment copy shifted onto the target that stops short of the far
// terminal, with the target's end point off the segment's box, is routed
// afresh from its start to that terminal on its layer and with its width,
// bent round pins and vias by the pin splat; the chain takes the route's
// pieces, which the commit lays again.  False when the route fails.
bool reroute_single_segment(chain& c, wire_typ* connection, int32_t tex, int32_t tey) {
  const chain_segment g = c.front();
  const term_typ* to = connection->termTo();
  if (g.x2 == to->x && g.y2 == to->y) return true;
  if (tex >= std::min(g.x1, g.x2) && tex <= std::max(g.x1, g.x2) && tey >= std::min(g.y1, g.y2) &&
      tey <= std::max(g.y1, g.y2))
    return true;
  bool failed = false;
  shape_typ* first = two_point_route(g.x1, g.y1, to->x, to->y, g.width, g.layer, connection, true, &failed);
  if (!first || failed) return false;
  chain routed;
  for (const shape_typ* s = connection->shape; s; s = s->next)
    if (s->isPath()) routed.push_back({s->xpt, s->ypt, s->xsize, s->ysize, s->diameter, s->zlo});
  irtu_remove_wire_shapes(connection, nullptr);
  if (routed.empty()) return false;
  c = std::move(routed);
  return true;
}

// The chain fitted onto the connection (from its from terminal to its far
// terminal) and committed; none, with everything undone, when it cannot be.
wire_typ* fit_copied_path(const std::vector<wire_typ*>& path, chain c, const template_ends& e, wire_typ* connection,
                          bool exact, int mirror) {
  fit_failure = 0;
  term_typ* a = connection->termFrom();
  term_typ* b = connection->termTo();
  if (exact && (std::labs(b->x - a->x) != std::labs(e.ex - e.sx) || std::labs(b->y - a->y) != std::labs(e.ey - e.sy)) &&
      (std::labs(b->x - a->x) != std::labs(e.to->x - e.from->x) ||
       std::labs(b->y - a->y) != std::labs(e.to->y - e.from->y))) {
    fit_failure = 1;
    return nullptr;
  }
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  const int32_t tsx = a->x + (e.sx - e.from->x), tsy = a->y + (e.sy - e.from->y);
  // The ends already stand mirrored about the from terminal, so the far
  // end's offset is taken from the to terminal's mirror image there.
  int32_t tox = e.to->x, toy = e.to->y;
  if (mirror) mirror_about(e.from->x, e.from->y, mirror, &tox, &toy);
  const int32_t tex = b->x + (e.ex - tox), tey = b->y + (e.ey - toy);
  const bool ran_end_to_end = c.front().x1 == e.from->x && c.front().y1 == e.from->y && c.back().x2 == e.to->x &&
                              c.back().y2 == e.to->y;
  translate(c, tsx - c.front().x1, tsy - c.front().y1);
  if (!exact && c.size() > 1) {
    // The copy keeps the template's shape near both ends and stretches
    // in between: the segment move carries the far end towards the
    // target's (a mirrored chain only moves whole), then each end is
    // brought onto its point.
    const chain moved_whole = c;
    if (!mirror && !slide_end_onto(c, tex, tey)) {
      fit_failure = 3;
      restore_checkpoint(checkpoint);
      return nullptr;
    }
    if (!adjust_path_end(moved_whole, c, tsx, tsy, false, connection) ||
        !adjust_path_end(moved_whole, c, tex, tey, true, connection)) {
      fit_failure = 4;
      restore_checkpoint(checkpoint);
      return nullptr;
    }
    if (c.front().x1 != tsx || c.front().y1 != tsy || c.back().x2 != tex || c.back().y2 != tey) {
      fit_failure = 4;
      restore_checkpoint(checkpoint);
      return nullptr;
    }
  }
  if (!exact && c.size() == 1 && !reroute_single_segment(c, connection, tex, tey)) {
    fit_failure = 2;
    restore_checkpoint(checkpoint);
    return nullptr;
  }
  for (size_t i = 1; i < c.size(); ++i)
    if (c[i].x1 != c[i - 1].x2 || c[i].y1 != c[i - 1].y2) {
      fit_failure = 5;
      restore_checkpoint(checkpoint);
      return nullptr;
    }
  // A chain laid end to end between the template's terminals, or a
  // shifted one, must meet the target's points: an end that misses is
  // brought onto its point along the segment next to it.
  if (ran_end_to_end || !exact) {
    const bool start_off = c.front().x1 != tsx || c.front().y1 != tsy;
    const bool end_off = c.back().x2 != tex || c.back().y2 != tey;
    if (start_off) adjust_fromto(c, false, tsx, tsy);
    if (end_off) adjust_fromto(c, true, tex, tey);
    if (c.front().x1 != tsx || c.front().y1 != tsy || c.back().x2 != tex || c.back().y2 != tey) {
      fit_failure = 6;
      restore_checkpoint(checkpoint);
      return nullptr;
    }
  }
  if (!snap_angle_allows(c)) {
    fit_failure = 7;
    restore_checkpoint(checkpoint);
    return nullptr;
  }
  wire_typ* made = commit_copied_path(path, c, connection, exact);
  if (!made) {
    restore_checkpoint(checkpoint);
    return nullptr;
  }
  release_checkpoint(checkpoint);
  return made;
}

// -- targets ----------------------------------------------------------------------------

bool power_skipped(const net_typ* n) { return !n || (n->isPower() && !edit_copy().power); }

bool qualifies(wire_typ* w, const template_ends& e, bool strict, const std::set<uint32_t>& taken, int mirror) {
  if (!live_wire(w) || w->shape || w->fixed() || taken.count(ptr_to_undo_id(w))) return false;
  term_typ* a = w->termFrom();
  term_typ* b = w->termTo();
  if (!a || !b) return false;
  if (a == b && !edit_copy().power) return false;
  if (a->node() == VIA && b->node() == VIA) return false;
  if (!terms_layers_overlap(e.to, a) && !terms_layers_overlap(e.to, b)) return false;
  if (!terms_layers_overlap(e.from, a) && !terms_layers_overlap(e.from, b)) return false;
  if (!same_via_kind(a, e.from) && !same_via_kind(a, e.to) && !same_via_kind(b, e.from) && !same_via_kind(b, e.to))
    return false;
  if (strict && e.from->node() != VIA && e.to->node() != VIA) {
    int32_t tx = e.to->x - e.from->x, ty = e.to->y - e.from->y;
    if (mirror) mirror_about(0, 0, mirror, &tx, &ty);
    if (!directions_parallel(b->x - a->x, b->y - a->y, tx, ty)) return false;
  }
  if (is_ic_mode() && !via_end(e.from) && !via_end(e.to) && a->shape && b->shape) {
    int32_t axlo, aylo, axhi, ayhi, bxlo, bylo, bxhi, byhi;
    a->bbox(&axlo, &aylo, &axhi, &ayhi);
    b->bbox(&bxlo, &bylo, &bxhi, &byhi);
    if (axlo <= bxhi + 1 && bxlo <= axhi + 1 && aylo <= byhi + 1 && bylo <= ayhi + 1) return false;
  }
  return true;
}

int32_t manhattan(const term_typ* a, const term_typ* b) { return std::labs(a->x - b->x) + std::labs(a->y - b->y); }

// The connection turned to start at its end nearer the box centre, and
// again when only its other end is of the template start's kind.
void orient_target(wire_typ* w, const template_ends& e, int32_t cx, int32_t cy) {
  auto d = [&](const term_typ* t) { return std::labs(t->x - cx) + std::labs(t->y - cy); };
  if (d(w->termTo()) < d(w->termFrom())) irtu_WireInvert(w);
  if (!same_via_kind(w->termFrom(), e.from) && same_via_kind(w->termTo(), e.from)) irtu_WireInvert(w);
}

// The connections that a copy made for want of one at a picked pad: the
// direction test takes them as they are.
std::set<uint32_t> made_connections;

// The nets that received a copy in the command under way: each is cleaned
// once when the command's copies stand.
std::set<uint32_t> nets_to_clean;

// The wires of a copy lose the points the fit left on a straight run, and
// its net waits for the clean-up.
void settle_copy(std::vector<wire_typ*>::iterator from, std::vector<wire_typ*>::iterator to) {
  for (auto it = from; it != to; ++it) {
    shape_typ* first = clean_redundant_shapes(*it);
    if (first != (*it)->shape) irtu_set_wire_first_shape(*it, first);
  }
  if (from != to && (*from)->net()) nets_to_clean.insert(ptr_to_undo_id((*from)->net()));
}

void clean_copied_nets() {
  const std::set<uint32_t> nets = std::move(nets_to_clean);
  nets_to_clean.clear();
  for (uint32_t id : nets)
    if (net_typ* net = undo_object<net_typ>(id)) irt_clean_net(net, 1, false);
}

// The terminal of the net other than the given one whose shape lies within
// a pixel of the point.
term_typ* net_terminal_near(const net_typ* net, const term_typ* not_this, int32_t x, int32_t y) {
  const auto near = static_cast<int32_t>(std::max(1.0, runner::view_units_per_pixel()));
  for (shape_typ* s : pick_shapes(x - near, y - near, x + near, y + near, OBJ_TERM, false))
    if (term_typ* t = s->term(); t && t != not_this && t->net() == net) return t;
  return nullptr;
}

// The unrouted wires on a way from one terminal of a net to another
// through its wiring (fewest steps); empty when none joins them or the
// way there is routed all along.
std::vector<wire_typ*> unrouted_way_between(term_typ* from, term_typ* to) {
  std::vector<term_typ*> seen{from};
  std::vector<std::pair<term_typ*, size_t>> queue{{from, SIZE_MAX}};
  std::vector<wire_typ*> came_by{nullptr};
  for (size_t i = 0; i < queue.size(); ++i) {
    term_typ* t = queue[i].first;
    if (t == to) {
      std::vector<wire_typ*> unrouted;
      for (size_t k = i; queue[k].second != SIZE_MAX; k = queue[k].second)
        if (!came_by[k]->shape) unrouted.push_back(came_by[k]);
      return unrouted;
    }
    t->rebuildLinks();
    for (link_typ* l = t->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!live_wire(w)) continue;
      term_typ* other = w->otherEnd(t);
      if (!other || std::find(seen.begin(), seen.end(), other) != seen.end()) continue;
      seen.push_back(other);
      queue.push_back({other, i});
      came_by.push_back(w);
    }
  }
  return {};
}

// A connection for a picked pad that has none to copy onto: to the pad of
// its net standing where the template's end stands from its start (or the
// other way), made from the unrouted way between the two; none when that
// way is routed already.
wire_typ* make_target_connection(term_typ* t, const shape_typ* pad, const template_ends& e) {
  net_typ* net = t->net();
  const int32_t cx = (pad->xlo >> 1) + ((pad->xhi + 1) >> 1), cy = (pad->ylo >> 1) + ((pad->yhi + 1) >> 1);
  const int32_t ox = e.ex - e.sx, oy = e.ey - e.sy;
  term_typ* other = net_terminal_near(net, t, cx + ox, cy + oy);
  if (!other) other = net_terminal_near(net, t, cx - ox, cy - oy);
  if (!other) return nullptr;
  wire_typ* made = nullptr;
  if (net->isPower()) {
    made = irtu_create_wire(t, other, nullptr, true, 0);
  } else {
    const std::vector<wire_typ*> way = unrouted_way_between(t, other);
    if (way.empty()) return nullptr;
    made = irtu_create_wire(t, other, way.front(), true, 0);
    for (wire_typ* w : way) irtu_delete_wire(w, nullptr, true, true, 0);
  }
  if (made) made_connections.insert(ptr_to_undo_id(made));
  return made;
}

// The target connections of the box, matching ones (the template's
// extents) first, each group nearest the template first.
std::vector<uint32_t> collect_copy_targets(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const template_ends& e,
                                           int mirror) {
  const int32_t lx = std::min(x1, x2), ly = std::min(y1, y2), hx = std::max(x1, x2), hy = std::max(y1, y2);
  const int32_t cx = (lx >> 1) + ((hx + 1) >> 1), cy = (ly >> 1) + ((hy + 1) >> 1);
  std::set<uint32_t> taken;
  std::vector<wire_typ*> found;
  for (shape_typ* s : pick_shapes(lx, ly, hx, hy, OBJ_TERM, false)) {
    term_typ* t = s->term();
    if (!t || power_skipped(t->net())) continue;
    auto collect = [&] {
      t->rebuildLinks();
      for (bool strict : {true, false}) {
        bool any = false;
        for (link_typ* l = t->wireLinks(); l; l = l->next) {
          auto* w = static_cast<wire_typ*>(l->item);
          if (!qualifies(w, e, strict, taken, mirror)) continue;
          taken.insert(ptr_to_undo_id(w));
          orient_target(w, e, cx, cy);
          found.push_back(w);
          any = true;
        }
        if (any) return true;
      }
      return false;
    };
    if (!collect() && make_target_connection(t, s, e)) collect();
  }
  // A box over bare board takes the connections whose lines cross it.
  if (found.empty() && pick_shapes(lx, ly, hx, hy, OBJ_TERM, true).empty() &&
      pick_shapes(lx, ly, hx, hy, OBJ_WIRE, true).empty()) {
    for (bool strict : {true, false}) {
      for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
        if (power_skipped(n)) continue;
        for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
          const term_typ* a = w->termFrom();
          const term_typ* b = w->termTo();
          if (!a || !b || !segment_runs_through_box(a->x, a->y, b->x, b->y, box_typ{lx, ly, hx, hy})) continue;
          if (!qualifies(w, e, strict, taken, mirror)) continue;
          taken.insert(ptr_to_undo_id(w));
          orient_target(w, e, cx, cy);
          found.push_back(w);
        }
      }
      if (!found.empty()) break;
    }
  }
  const int64_t tdx = std::labs(e.to->x - e.from->x), tdy = std::labs(e.to->y - e.from->y);
  auto matches = [&](const wire_typ* w) {
    return std::labs(w->termTo()->x - w->termFrom()->x) == tdx && std::labs(w->termTo()->y - w->termFrom()->y) == tdy;
  };
  auto distance = [&](const wire_typ* w) {
    return std::min({manhattan(w->termFrom(), e.from), manhattan(w->termFrom(), e.to), manhattan(w->termTo(), e.from),
                     manhattan(w->termTo(), e.to)});
  };
  // In IC mode targets lie in rows: along the template's first segment's
  // axis, those nearest across it first.
  int row_axis = 0;  // 1 vertical, 2 horizontal
  if (is_ic_mode())
    if (const wire_typ* first = first_routed_wire(e.from); first && first->shape) {
      const shape_typ* g = first->shape;
      if (g->xpt == g->xsize && g->ypt != g->ysize) row_axis = 1;
      else if (g->ypt == g->ysize && g->xpt != g->xsize) row_axis = 2;
    }
  if (row_axis) {
    auto key = [&](const wire_typ* w) {
      const int64_t dx = std::labs(w->termFrom()->x - e.from->x), dy = std::labs(w->termFrom()->y - e.from->y);
      return row_axis == 1 ? std::pair{dx, dy} : std::pair{dy, dx};
    };
    std::stable_sort(found.begin(), found.end(), [&](const wire_typ* a, const wire_typ* b) { return key(a) < key(b); });
  } else {
    std::stable_sort(found.begin(), found.end(), [&](const wire_typ* a, const wire_typ* b) {
      if (matches(a) != matches(b)) return matches(a);
      return distance(a) < distance(b);
    });
  }
  std::vector<uint32_t> ids;
  for (wire_typ* w : found) ids.push_back(ptr_to_undo_id(w));
  return ids;
}

int via_end_count(const term_typ* a, const term_typ* b) { return via_end(a) + via_end(b); }

// Whether the via stands on its power net's plane (the mark its copy got
// when it was placed for a loop).
bool plane_connected_via(const term_typ* via) { return (via->contact & power_contact::kPlaneConnected) != 0; }

// Where the target's copy ends: its to terminal when the template has no
// via end (or the target brings its own like the template's); else a copy
// of the template's via placed as far from the target's start as the
// template's via from its pad, the connection split there.  None when the
// via cannot stand.
term_typ* prepare_target_ends(wire_typ*& w, const template_ends& e, int mirror) {
  term_typ* a = w->termFrom();
  term_typ* b = w->termTo();
  const int t = via_end_count(e.from, e.to), g = via_end_count(a, b);
  if (t == 0 && g == 0) return b;
  if (t > 0 && t == g) {
    int32_t tx = e.to->x - e.from->x, ty = e.to->y - e.from->y;
    if (mirror) mirror_about(0, 0, mirror, &tx, &ty);
    const int64_t wdx = b->x - a->x, wdy = b->y - a->y, tdx = tx, tdy = ty;
    const bool same_signs = (wdx == 0 || tdx == 0 || sign(wdx) == sign(tdx)) && (wdy == 0 || tdy == 0 || sign(wdy) == sign(tdy));
    const bool kinds = (same_via_kind(a, e.from) || a->node() == e.from->node()) &&
                       (same_via_kind(b, e.to) || b->node() == e.to->node());
    if (kinds && same_signs && directions_parallel(wdx, wdy, tdx, tdy)) return b;
  }
  if (t < g || !via_end(e.to) || via_end(e.from)) return nullptr;
  int32_t ox = e.to->x - e.from->x, oy = e.to->y - e.from->y;
  if (mirror) mirror_about(0, 0, mirror, &ox, &oy);
  int32_t vx = a->x + ox, vy = a->y + oy;
  if (e.to->node() == VIA && e.to->p_pads) {
    int32_t xs = -1, ys = -1, xo = 0, yo = 0;
    get_via_grid(e.to->p_pads, &xs, &ys, &xo, &yo);
    auto snap = [](int32_t v, int32_t step, int32_t off) {
      if (step <= 0) return v;
      const double k = std::round(static_cast<double>(v - off) / step);
      return static_cast<int32_t>(off + k * step);
    };
    vx = snap(vx, xs, xo), vy = snap(vy, ys, yo);
  }
  term_typ* via = copy_via_terminal(w, vx, vy, e.to);
  if (!via) return nullptr;
  if (a == b && a->net() && a->net()->isPower()) {
    // A power pad's loop asks for the pad's way to the plane.  A via copy
    // on the plane (or a copy through a point) is that way: the loop gives
    // way to one connection from the pad to the via.  Otherwise the loop
    // runs on from the via.
    if (plane_connected_via(via) || e.from->node() == XYZ || e.to->node() == XYZ) {
      wire_typ* joined = irtu_create_wire(a, via, w, true, 0);
      if (!joined) return nullptr;
      irtu_delete_wire(w, nullptr, true, true, 0);
      w = joined;
    } else {
      irtu_WireSetTermto(w, via, true, true);
    }
    return via;
  }
  if (w->termTo() != via) split_at(w, via);
  return via;
}

// Whether a shape of each terminal has its box centre where the other's
// lies in the template's direction (pads set off their terminals' points
// are compared where they stand).
bool pad_shapes_in_direction(const term_typ* from, const term_typ* far, const template_ends& e) {
  auto centre = [](const shape_typ* s, int32_t* x, int32_t* y) {
    *x = (s->xlo >> 1) + ((s->xhi + 1) >> 1), *y = (s->ylo >> 1) + ((s->yhi + 1) >> 1);
  };
  for (const shape_typ* p = from->shape; p; p = p->next)
    for (const shape_typ* q = far->shape; q; q = q->next) {
      int32_t px, py, qx, qy;
      centre(p, &px, &py), centre(q, &qx, &qy);
      if ((px != qx || py != qy) && directions_parallel(qx - px, qy - py, e.ex - e.sx, e.ey - e.sy)) return true;
    }
  return false;
}

// The target runs the template's way: its pads do, or in IC mode it ends
// on a pad, or its terminals do, or the copy made it towards the
// template's end.
bool direction_test_passes(const wire_typ* w, const term_typ* a, const term_typ* far, const template_ends& e) {
  if (pad_shapes_in_direction(a, far, e)) return true;
  if (is_ic_mode() && pad_end(far)) return true;
  if (directions_parallel(far->x - a->x, far->y - a->y, e.ex - e.sx, e.ey - e.sy)) return true;
  return made_connections.count(ptr_to_undo_id(w)) != 0;
}

bool copy_one_target(uint32_t target_id, bool shifted_first, int mirror) {
  wire_typ* w = undo_object<wire_typ>(target_id);
  if (!w || w->shape) return false;
  std::vector<wire_typ*> path = template_path();
  template_ends e;
  if (!find_template_ends(path, mirror, &e)) return false;
  term_typ* far = prepare_target_ends(w, e, mirror);
  if (!far) return false;
  term_typ* a = w->termFrom();
  if (!direction_test_passes(w, a, far, e)) return false;
  // A target that runs against the template takes the template the other
  // way round.
  const int64_t wdx = far->x - a->x, wdy = far->y - a->y, tdx = e.ex - e.sx, tdy = e.ey - e.sy;
  if (sign(wdx) * sign(tdx) < 0 || (sign(wdx) * sign(tdx) == 0 && sign(wdy) * sign(tdy) < 0)) {
    reverse_wire_path(path);
    if (!find_template_ends(path, mirror, &e)) return false;
    irt_exchange_pick_extend_wire();
  }
  chain c = build_copy_shapes(path, mirror, w);
  if (c.empty() || !term_reaches_layer(a, c.front().layer)) return false;
  wire_typ* made = nullptr;
  diagonal_adjust = is_ic_mode();
  for (bool exact : {!shifted_first, shifted_first})
    if ((made = fit_copied_path(path, c, e, w, exact, mirror))) break;
  if (!made) {
    diagonal_adjust = !diagonal_adjust;
    made = fit_copied_path(path, c, e, w, false, mirror);
    diagonal_adjust = false;
  }
  if (!made) return false;
  // The copy just made is the template of the next target: its wires in
  // the template's order stand where the pick and extend wires stood.
  std::vector<wire_typ*> copy = wire_path_through_vias(made);
  auto at = std::find(copy.begin(), copy.end(), made);
  const size_t n = static_cast<size_t>(copy.end() - at);
  settle_copy(at, at + static_cast<std::ptrdiff_t>(std::min(n, path.size())));
  if (n >= path.size()) {
    wire_typ* pick = current()->pick_wire;
    wire_typ* extend = current()->pick_extend_wire;
    const size_t pi = std::find(path.begin(), path.end(), pick) - path.begin();
    const size_t ei = std::find(path.begin(), path.end(), extend) - path.begin();
    if (pi < path.size() && ei < path.size()) {
      irt_set_pick_wire(at[pi], false);
      irt_set_pick_extend_wire(at[ei]);
    }
  }
  return true;
}

bool copy_to_targets(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  irt_edit_state* s = current();
  if (!s || !s->pick_wire) {
    if (irt_globals().num_bus_wires <= 1) say_once("noTemplateCopyPath");
    return irt_globals().num_bus_wires > 1;
  }
  const int mirror = edit_copy().mirror;
  if (power_skipped(s->pick_wire->net())) emit_message("noPowerNetCopy");
  std::vector<wire_typ*> path = template_path();
  if (path.empty()) {
    say_once("noTemplateCopyPath");
    return false;
  }
  template_ends e;
  if (!find_template_ends(path, mirror, &e)) {
    say_once("noWireShapeToCopy");
    return false;
  }
  if (!pad_end(e.from) && pad_end(e.to)) {
    reverse_wire_path(path);
    if (!find_template_ends(path, mirror, &e)) {
      say_once("noQualifiedWire");
      return false;
    }
    irt_exchange_pick_extend_wire();
  }
  const std::vector<uint32_t> targets = collect_copy_targets(x1, y1, x2, y2, e, mirror);
  if (targets.empty()) {
    say_once("noCopyTarget");
    return false;
  }
  const bool shifted_first = (e.from->isPinOrSmd() && e.to->isPinOrSmd() && path.size() > 1 && mirror == 0);
  bool any = false;
  fit_failure = 0;
  for (uint32_t id : targets) {
    ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
    if (copy_one_target(id, shifted_first, mirror)) {
      release_checkpoint(checkpoint);
      any = true;
    } else {
      restore_checkpoint(checkpoint);
    }
  }
  if (!any) say_once(fit_failure == 7 ? "incorrectSnapAngle" : "cannotCopyPath");
  return any;
}


// -- fanout copy --------------------------------------------------------------------

bool usable_pin(const term_typ* pin) { return pin->net() && !power_skipped(pin->net()); }

bool has_fanout(const wire_typ* w) { return (w->attributes & wire_attr::kFanout) != 0; }

void set_fanout_mark(place_typ* c) {
  if (!(c->place_info & 4)) plc_undoable_set_place_info(c, static_cast<uint8_t>(c->place_info | 4));
}

wire_typ* first_link(term_typ* t) {
  t->rebuildLinks();
  link_typ* l = t->wireLinks();
  return l ? static_cast<wire_typ*>(l->item) : nullptr;
}

// The pin of the target at the source pin's place moved by (dx, dy), with
// pad shapes on the same layers.
term_typ* match_target_pin(term_typ* pin, place_typ* target, int32_t dx, int32_t dy) {
  const shape_typ* pad = pin->shape;
  if (!pad) return nullptr;
  for (shape_typ* s : pick_shapes(pad->xlo + dx, pad->ylo + dy, pad->xhi + dx, pad->yhi + dy, OBJ_TERM, false)) {
    term_typ* t = s->term();
    if (t && t->component() == target && s->zlo == pad->zlo && s->zhi == pad->zhi) return t;
  }
  return nullptr;
}

// The copy of the template's via placed for the target pin, the target
// connection re-ended so that the copy runs from the pin to the via; the
// connection the copy is made on, none when the via cannot stand.
wire_typ* split_for_via_copy(wire_typ* connection, term_typ* pin, const template_ends& e) {
  const bool via_at_to = via_end(e.to);
  if (!via_at_to && !via_end(e.from)) return nullptr;
  term_typ* tv = via_at_to ? e.to : e.from;
  term_typ* tp = via_at_to ? e.from : e.to;
  int32_t vx = pin->x + (tv->x - tp->x), vy = pin->y + (tv->y - tp->y);
  if (tv->node() == VIA && tv->p_pads) {
    int32_t xs = -1, ys = -1, xo = 0, yo = 0;
    get_via_grid(tv->p_pads, &xs, &ys, &xo, &yo);
    auto snap = [](int32_t v, int32_t step, int32_t off) {
      return step <= 0 ? v : static_cast<int32_t>(off + std::round(static_cast<double>(v - off) / step) * step);
    };
    vx = snap(vx, xs, xo), vy = snap(vy, ys, yo);
  }
  term_typ* via = copy_via_terminal(connection, vx, vy, tv);
  if (!via) return nullptr;
  if (connection->termFrom() == connection->termTo() && connection->net() && connection->net()->isPower()) {
    // A power pin's loop: the via copy takes the loop's place at one end,
    // and the pin's way to the plane runs on from the nearest terminal
    // on the plane (the pin itself when none is).
    term_typ* loop_term = connection->termFrom();
    term_typ* plane = nearest_plane_term(loop_term);
    term_typ* other = plane ? plane : loop_term;
    if (via_at_to) {
      irtu_create_wire(via, other, connection, true, 0);
      irtu_WireSetTermto(connection, via, true, true);
      return connection;
    }
    wire_typ* target = irtu_create_wire(other, via, connection, true, 0);
    irtu_WireSetTermfrom(connection, via, true, true);
    return target;
  }
  if (via_at_to) {
    wire_typ* target = irtu_create_wire(connection->termFrom(), via, connection, true, 0);
    irtu_WireSetTermfrom(connection, via, true, true);
    return target;
  }
  irtu_create_wire(via, connection->termTo(), connection, true, 0);
  irtu_WireSetTermto(connection, via, true, true);
  return connection;
}

// One source pin's fanout copied onto the target pin; false (everything
// undone but nothing else) when it cannot be.
bool copy_pin_fanout(term_typ* source_pin, wire_typ* source_wire, term_typ* target_pin) {
  wire_typ* connection = first_link(target_pin);
  if (!target_pin->net() || !live_wire(connection) || connection->shape) return false;
  std::vector<wire_typ*> path = wire_path_through_vias(source_wire);
  if (path.front()->termFrom() != source_pin) reverse_wire_path(path);
  template_ends e;
  if (!find_template_ends(path, 0, &e)) return false;
  if (connection->termFrom() != target_pin) irtu_WireInvert(connection);
  wire_typ* target = split_for_via_copy(connection, target_pin, e);
  if (!target) return false;
  chain c = build_copy_shapes(path, 0, target);
  if (c.empty() || !term_reaches_layer(target_pin, c.front().layer)) return false;
  wire_typ* made = nullptr;
  for (bool exact : {true, false})
    if ((made = fit_copied_path(path, c, e, target, exact, 0))) break;
  if (!made) return false;
  {
    std::vector<wire_typ*> copy = wire_path_through_vias(made);
    auto at = std::find(copy.begin(), copy.end(), made);
    settle_copy(at, at + std::min<std::ptrdiff_t>(copy.end() - at, static_cast<std::ptrdiff_t>(path.size())));
  }
  if (made->termTo() == target_pin) irtu_WireInvert(made);
  set_fanout_mark(target_pin->component());
  irtu_WireSetType(made, static_cast<uint16_t>(made->attributes | wire_attr::kFanout));
  return true;
}

void copy_fanout_to_components(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  place_typ* source = current()->pick_place;
  // The templates: every routed wire between a usable pin and a via.
  for (term_typ* pin = source->pins; pin; pin = pin->next_in_list) {
    if (!usable_pin(pin)) continue;
    pin->rebuildLinks();
    for (link_typ* l = pin->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!routed(w) || has_fanout(w)) continue;
      const term_typ* other = w->otherEnd(pin);
      if (other && other->node() == VIA) irtu_WireSetType(w, static_cast<uint16_t>(w->attributes | wire_attr::kFanout));
    }
  }
  bool any_template = false;
  for (term_typ* pin = source->pins; pin && !any_template; pin = pin->next_in_list) {
    if (!usable_pin(pin)) continue;
    for (link_typ* l = pin->rebuildLinks(); l; l = l->next)
      if (auto* w = static_cast<wire_typ*>(l->item); routed(w) && has_fanout(w)) any_template = true;
  }
  if (!any_template) {
    emit_message("noFanoutTemplatePicked");
    return;
  }
  set_fanout_mark(source);
  std::vector<shape_typ*> touching;
  plc_find_touching_in_box(&touching, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  std::vector<place_typ*> targets;
  for (shape_typ* s : touching) {
    place_typ* c = s->objKind() == OBJ_COMPONENT ? s->component()
                   : s->objKind() == OBJ_TERM && s->term() ? s->term()->component()
                                                            : nullptr;
    if (c && c != source && std::find(targets.begin(), targets.end(), c) == targets.end()) targets.push_back(c);
  }
  if (targets.empty()) {
    emit_message("noCopyTargetComp");
    return;
  }
  nets_to_clean.clear();
  int copies = 0;
  for (place_typ* target : targets) {
    bool routed_already = false;
    for (term_typ* pin = target->pins; pin && !routed_already; pin = pin->next_in_list) {
      if (!usable_pin(pin)) continue;
      for (link_typ* l = pin->rebuildLinks(); l; l = l->next)
        if (routed(static_cast<wire_typ*>(l->item))) routed_already = true;
    }
    if (routed_already) continue;
    const int32_t dx = target->x - source->x, dy = target->y - source->y;
    for (term_typ* pin = source->pins; pin; pin = pin->next_in_list) {
      if (!usable_pin(pin)) continue;
      wire_typ* w = first_link(pin);
      if (!routed(w)) continue;
      term_typ* target_pin = match_target_pin(pin, target, dx, dy);
      if (!target_pin) continue;
      ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
      if (copy_pin_fanout(pin, w, target_pin)) {
        release_checkpoint(checkpoint);
        ++copies;
      } else {
        restore_checkpoint(checkpoint);
      }
    }
  }
  if (copies == 0) emit_message("cannotCopyPath");
  clean_copied_nets();
}

// Every template of the group copied at once: each looks for its targets
// in the box moved by its start's offset from the base terminal, so that
// one click at the base terminal's target serves the whole group.
void group_copy(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  irt_edit_state* was = current();
  const term_typ* base = edit_copy().base_term;
  std::vector<irt_edit_state*> states;
  for (irt_edit_state* s = irt_globals().edit_state; s; s = s->next) states.push_back(s);
  for (irt_edit_state* s : states) {
    if (!(s->wire_status & 7u)) continue;
    irt_set_state_ptr(s, s->index, true);
    int32_t ox = 0, oy = 0;
    template_ends e;
    std::vector<wire_typ*> path = template_path();
    if (base && find_template_ends(path, 0, &e)) {
      ox = e.sx - base->x, oy = e.sy - base->y;
      if (edit_copy().mirror) mirror_about(0, 0, edit_copy().mirror, &ox, &oy);
    }
    ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
    if (copy_to_targets(x1 + ox, y1 + oy, x2 + ox, y2 + oy)) release_checkpoint(checkpoint);
    else restore_checkpoint(checkpoint);
  }
  if (was) irt_set_state_ptr(was, was->index, true);
  update_copy_base_term();
}

void command_start(const char* word) {
  begin_copy_route_command(word);
}
void command_end() { finish_copy_route_command(); }

}  // namespace copy_route_impl

using namespace copy_route_impl;

term_typ* copy_via_terminal(wire_typ* connection, int32_t x, int32_t y, term_typ* tv) {
  net_typ* net = connection->net();
  if (!net || !tv) return nullptr;
  term_typ* made = nullptr;
  if (tv->node() == XYZ) {
    made = create_pseudo_term(x, y, tv->zlo, net, false);
  } else {
    for (const shape_typ* s = tv->shape; s; s = s->next)
      if (s->shapeKind() != CIRCLE && s->shapeKind() != RECTANGLE) {
        if (trace_output_on) out_printf("## don't know how to make that via shape\n");
        return nullptr;
      }
    // A terminal of the net and kind standing there already serves.
    for (shape_typ* s : pick_shapes(x, y, x, y, OBJ_TERM, false)) {
      term_typ* t = s->term();
      if (t && t->net() == net && t->node() == tv->node() && t->x == x && t->y == y) return t;
    }
    const term_fields f = term_fields_of(tv);
    made = irtu_create_terminal(net, x, y, tv->zlo, tv->zhi, f.padstack, nullptr, f.ttype, f.pin_type, false, 0);
    if (!made) return nullptr;
    made->buildShapes(x, y, f.rotation, f.padstack, false, 0, nullptr, false);
    if (made->zlo == 0 || made->zlo > tv->zlo) made->zlo = tv->zlo;
    if (made->zhi < tv->zhi) made->zhi = tv->zhi;
    irtu_register_term_shapes(made, true);
    // The copy is the template's via again: its attributes (a fanout
    // escape's mark among them) come along, so that the clean-up after the
    // copy keeps what it would keep of the template.
    if (const uint32_t attributes = terminal_wiring_marks(tv).attributes) {
      via_marks marks = terminal_wiring_marks(made);
      marks.attributes = attributes;
      irtu_set_terminal_wiring_marks(made, marks);
    }
    // A copy made for a power pad's loop may be the pad's way to the plane.
    if (net->isPower() && connection->termFrom() == connection->termTo()) power_term_on_plane(made);
  }
  if (made && irt_checking())
    for (shape_typ* s = made->shape; s; s = s->next)
      if (shape_has_other_net_conflict(s)) return nullptr;  // the caller's checkpoint takes it away
  return made;
}

void enter_copy_route_mode() {
  if (!mode_switched_by_undo()) irt_discard_edit_states();
  gui_set_menu("copy_route_menu");
  gui_set_variable("status_mode", "irouting", nullptr, 2);
}

void leave_copy_route_mode() {
  if (!mode_switched_by_undo()) irt_discard_edit_states();
  gui_set_menu(nullptr);
}

bool copy_route_has_template() {
  const irt_edit_state* s = current();
  return s && (s->pick_wire || s->pick_place);
}

int copy_route_pick(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  command_start("edit_pick_copy");
  if (irt_ok_to_remove_fill_pins() != 0) {
    command_end();
    return 0;
  }
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  irt_discard_edit_states();
  if (edit_copy().pick_copy_mode == 0) {
    const std::vector<wire_typ*> wires = wires_of_group_pick(x1, y1, x2, y2);
    if (!wires.empty()) {
      release_checkpoint(checkpoint);
      new_template_states(wires);
      for (wire_typ* g : wires)
        if (power_skipped(g->net())) emit_message("noPowerNetCopy");
      update_copy_base_term();
      command_end();
      return 0;
    }
  }
  wire_typ* w = wire_of_pick(x1, y1, x2, y2);
  place_typ* component = w ? nullptr : component_of_pick(x1, y1, x2, y2);
  if (component) {
    release_checkpoint(checkpoint);
    irt_edit_state* s = irt_new_edit_state(0);
    irt_set_edit_state(s);
    irt_set_num_bus_wires(1);
    irt_set_first_last_states(s, s);
    irt_set_state_ptr(s, 0, true);
    irt_set_pick_place(component);
    command_end();
    return 0;
  }
  if (!w) {
    restore_checkpoint(checkpoint);
    if (trace_output_on) out_printf("## No pick\n");
    command_end();
    return 0;
  }
  release_checkpoint(checkpoint);
  new_template_state(w);
  if (power_skipped(w->net())) emit_message("noPowerNetCopy");
  update_copy_base_term();
  command_end();
  return 0;
}

int copy_route_toggle_pick(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  command_start("edit_toggle_pick_copy");
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  const int result = toggle_pick_objects(x1, y1, x2, y2);
  if (result == 1) {
    release_checkpoint(checkpoint);
    if (irt_edit_state* first = irt_globals().edit_state) irt_set_state_ptr(first, first->index, true);
    update_copy_base_term();
  } else {
    restore_checkpoint(checkpoint);
  }
  if (result != 1 && trace_output_on) out_printf("## Nothing was picked\n");
  command_end();
  return 0;
}

int copy_route_copy(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  command_start("edit_copy");
  irtu_PrintMessage("edit copy");
  irt_edit_state* s = current();
  if (s && s->pick_place) {
    copy_fanout_to_components(x1, y1, x2, y2);
    command_end();
    return 0;
  }
  if (s && s->pick_wire && edit_copy().pick_copy_mode == 1) {
    wire_typ* w = wire_of_pick(x1, y1, x2, y2);
    if (w && extend_template(w)) {
      update_copy_base_term();
      command_end();
      return 0;
    }
  }
  once_messages messages;
  once = &messages;
  made_connections.clear();
  // Every net a template of the command copied onto is cleaned at its end,
  // the nets of a group's earlier templates as well as the last one's.
  nets_to_clean.clear();
  if (irt_globals().num_bus_wires > 1) {
    group_copy(x1, y1, x2, y2);
  } else {
    ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
    if (copy_to_targets(x1, y1, x2, y2)) release_checkpoint(checkpoint);
    else restore_checkpoint(checkpoint);
  }
  once = nullptr;
  update_copy_base_term();
  clean_copied_nets();
  command_end();
  return 0;
}
