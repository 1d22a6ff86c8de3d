// The services of the push of one wire.
#include "route/push/push_services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "checks/edit_check_modes.h"
#include "checks/wire_shapes.h"
#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/routing/wire_grid.h"
#include "database/shapes/shape_chains.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/offset_copies.h"
#include "route/cleanup/term_wire_clearance.h"
#include "route/push/push_bend.h"
#include "rules/segment_rules.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

push_engine push_engine_state;
push_option_hooks push_option_hook_table;

int push_allow_jog() { return push_option_hook_table.allow_jog ? push_option_hook_table.allow_jog() : 1; }

bool jog_mode_two() {
  if (is_ic_mode() || push_allow_jog() != 2) return false;
  const irt_global_state& g = irt_globals();
  // An edit is an undoable command; a routing pass is none.
  const bool interactive = g.command_active || undo_state().in_undoable_command || push_engine_state.interactive_checking;
  return interactive && g.snap_angle != 1;
}

bool push_services_jumper_layer(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && (l->kind_flags & layer_kind_bits::kJumper);
}

namespace {

PushOffsets offsets_in_use;

bool via_or_free_point(const term_typ* t) { return t && (t->isVia() || t->node() == XYZ); }

// A copy out of any chain and index, as a RECTANGLE over the shape's box.
shape_typ* push_services_rectangle(const shape_typ& s, int zlo, int zhi, int direction) {
  auto* r = new shape_typ();
  *r = s;
  r->next = nullptr;
  r->setZoned(false);
  r->setShapeKind(RECTANGLE);
  r->setDir(direction);
  r->setLayers(zlo, zhi);
  return r;
}

}  // namespace

PushOffsets::entry* PushOffsets::add(shape_typ* shape, int32_t dx, int32_t dy) {
  auto* e = new entry();
  e->next = head_;
  e->shape = shape;
  e->dx = dx;
  e->dy = dy;
  head_ = e;
  return e;
}

bool PushOffsets::find(const shape_typ* shape, int32_t* dx, int32_t* dy) const {
  for (const entry* e = head_; e; e = e->next) {
    if (e->shape != shape) continue;
    *dx = e->dx;
    *dy = e->dy;
    return true;
  }
  return false;
}

void PushOffsets::clear() { popTo(nullptr); }

void PushOffsets::popTo(const entry* keep) {
  bool present = false;
  for (const entry* e = head_; e && !present; e = e->next) present = e == keep;
  while (head_ && (!present || head_ != keep)) {
    entry* e = head_;
    head_ = e->next;
    delete e;
  }
}

PushOffsets& push_offsets() { return offsets_in_use; }

int push_object_blocked(shape_typ* shape, int layer) {
  if (!shape || !shape->p_object) return 1;
  if (shape->objKind() == OBJ_WIRE) {
    const wire_typ* w = shape->wire();
    if (!w || w->fixed() || !w->net() || (w->net()->flags & net_flags::kSkip)) return 1;
    return 0;
  }
  if (shape->objKind() == OBJ_TERM) {
    term_typ* t = shape->term();
    if (t && (t->isPinOrSmd() || t->isVia()) && term_shape_clear_of_wires(t, shape, layer)) return 0;
  }
  return 1;
}

wire_typ* via_wire_on_layer(term_typ* terminal, int layer) {
  if (!terminal) return nullptr;
  for (const shape_typ* pad = terminal->shape; pad; pad = pad->next) {
    if (pad->zlo > layer || pad->zhi < layer) continue;
    ZoneSearch* z = zone_search_box(pad->xlo, pad->ylo, pad->xhi, pad->yhi, layer, 0, OBJ_WIRE);
    wire_typ* found = nullptr;
    while (shape_typ* s = zone_search_next(z)) {
      wire_typ* w = s->wire();
      if (!w || s->isDeleted() || w->state() == WIRE_DELETED || (w->from != terminal && w->to != terminal)) continue;
      found = w;
      break;
    }
    z->release();
    if (found) return found;
  }
  return nullptr;
}

int via_push_allowed(shape_typ* shape, int layer, int direction) {
  if (!shape || shape->objKind() != OBJ_TERM || direction < DIR_N || direction > DIR_W) return 0;
  term_typ* t = shape->term();
  if (!via_or_free_point(t) || t->fixed() || !t->net() || (t->net()->flags & net_flags::kSkip)) return 0;
  const wire_typ* w = via_wire_on_layer(t, layer);
  if (!w || w->fixed()) return 0;
  push_engine_state.via_met = true;
  return push_engine_state.via_push ? 1 : 0;
}

bool short_segment(const shape_typ* path) {
  const int64_t length = std::llabs(static_cast<int64_t>(path->xsize) - path->xpt) +
                         std::llabs(static_cast<int64_t>(path->ysize) - path->ypt);
  return 2 * static_cast<int64_t>(path->diameter) >= length;
}

bool has_many_shapes(const term_typ* terminal) {
  int n = 0;
  for (const shape_typ* s = terminal ? terminal->shape : nullptr; s; s = s->next)
    if (++n > 16) return true;
  return false;
}

int via_wire_end_kind(const shape_typ* wire_shape) {
  // Read whatever the jog option says: a wire between two vias that is
  // bent rather than moved whole with them leaves its pushes failing
  // where moving it clears them (the rigid kind below keeps to it too).
  if (!wire_shape || wire_shape->objKind() != OBJ_WIRE) return 0;
  const wire_typ* w = wire_shape->wire();
  if (!w || !via_or_free_point(w->from) || !via_or_free_point(w->to)) return 0;
  const bool first = w->shape == wire_shape, last = wire_shape->next == nullptr;
  if (first && last) return 3;
  if (first) return 1;
  if (last) return 2;
  return 0;
}

int rigid_link_kind(const shape_typ* wire_shape) {
  if (!wire_shape || wire_shape->objKind() != OBJ_WIRE || !wire_shape->isPath()) return 0;
  if (wire_shape->isDeleted() || wire_shape->zlo != wire_shape->zhi) return 0;
  const wire_typ* w = wire_shape->wire();
  if (!w || w->state() == WIRE_DELETED || w->shape != wire_shape || wire_shape->next) return 0;
  // A point has no line to carry along: the vias it joins move as vias.
  if (wire_shape->xpt == wire_shape->xsize && wire_shape->ypt == wire_shape->ysize) return 0;
  if (w->fixed() || (w->attributes & (wire_attr::kFix | wire_attr::kProtect))) return 0;
  if (!w->net() || (w->net()->flags & net_flags::kSkip)) return 0;
  // Moved whole, the wire takes both its ends along: each must be a via
  // or a free point that may move, and not the same one.  The other wires
  // at a free point follow it as they follow a via.
  if (w->from == w->to) return 0;
  for (const term_typ* t : {w->from, w->to})
    if (!via_or_free_point(t) || t->fixed()) return 0;
  return push_services_jumper_layer(wire_shape->zlo) ? 12 : 10;
}

shape_typ* rigid_link_at(term_typ* via) {
  if (!via || !via->isVia()) return nullptr;
  via->rebuildLinks();
  for (const link_typ* l = via->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && (w->from == via || w->to == via) && rigid_link_kind(w->shape) != 0) return w->shape;
  }
  return nullptr;
}

shape_typ* terminal_push_shapes(shape_typ* term_shape, int direction) {
  if (!term_shape || term_shape->objKind() != OBJ_TERM) return nullptr;
  return terminal_push_shapes_of(term_shape->term(), direction);
}

shape_typ* terminal_push_shapes_of(term_typ* t, int direction) {
  if (!via_or_free_point(t)) return nullptr;
  shape_typ* head = nullptr;
  shape_typ** tail = &head;
  auto append = [&](shape_typ* s) {
    *tail = s;
    tail = &s->next;
  };
  if (has_many_shapes(t)) {
    int lo = 255, hi = 0;
    for (const shape_typ* s = t->shape; s; s = s->next) lo = std::min<int>(lo, s->zlo), hi = std::max<int>(hi, s->zhi);
    for (int z = lo; z <= hi; ++z) {
      shape_typ* r = nullptr;
      for (const shape_typ* s = t->shape; s; s = s->next) {
        if (s->zlo > z || s->zhi < z) continue;
        if (!r) r = push_services_rectangle(*s, z, z, direction);
        else r->set(std::min(r->xlo, s->xlo), std::min(r->ylo, s->ylo), std::max(r->xhi, s->xhi), std::max(r->yhi, s->yhi));
      }
      if (r) append(r);
    }
  } else {
    for (const shape_typ* s = t->shape; s; s = s->next)
      for (int z = s->zlo; z <= s->zhi; ++z) append(push_services_rectangle(*s, z, z, direction));
  }
  t->rebuildLinks();
  std::vector<wire_typ*> wires;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && w->shape && (w->from == t || w->to == t) &&
        std::find(wires.begin(), wires.end(), w) == wires.end())
      wires.push_back(w);
  }
  for (wire_typ* w : wires) {
    if (push_services_jumper_layer(w->shape->zlo) || via_wire_end_kind(w->shape) == 3) continue;
    if (w->from != t) irtu_WireInvert(w);
    const shape_typ* first = w->shape;
    auto* end = new shape_typ();
    *end = *first;
    end->next = nullptr;
    end->setZoned(false);
    // The end stands for the wire where it meets the terminal: a point
    // there where the wire may jog (or runs along the move, or slants, and
    // so is not carried across), else its whole first segment, which must
    // then move over whole.  Widened to the terminal's shapes on its layer
    // so that what the end sweeps over when the terminal moves is found,
    // except where jogs at 45 degrees let the wire leave the pad at once.
    const bool diagonal = first->xpt != first->xsize && first->ypt != first->ysize;
    const bool along = (direction == DIR_N || direction == DIR_S) ? first->xpt == first->xsize
                       : (direction == DIR_E || direction == DIR_W) ? first->ypt == first->ysize
                                                                    : true;
    if (push_allow_jog() != 0 || along || diagonal) end->setPoints(t->x, t->y, t->x, t->y);
    end->refresh();
    if (!jog_mode_two())
      for (const shape_typ* s = t->shape; s; s = s->next) {
        if (s->zlo > end->zlo || s->zhi < end->zlo) continue;
        end->set(std::min(end->xlo, s->xlo), std::min(end->ylo, s->ylo), std::max(end->xhi, s->xhi),
                 std::max(end->yhi, s->yhi));
      }
    append(end);
  }
  return head;
}

void free_push_shapes(shape_typ* chain) {
  while (chain) {
    shape_typ* next = chain->next;
    delete chain;
    chain = next;
  }
}

// -- new paths from the pusher's path -------------------------------------------------------

namespace {

// Whether the segment runs across the direction, and how far it lies in it.
bool across_push_direction(const shape_typ* s, int direction) {
  if (!s->isPath()) return false;
  const int cls = dir_class(s->dir());
  switch (direction) {
    case DIR_N:
    case DIR_S: return cls == 2;
    case DIR_E:
    case DIR_W: return cls == 1;
    case DIR_NE:
    case DIR_SW: return cls == 6;
    case DIR_SE:
    case DIR_NW: return cls == 5;
    default: return false;
  }
}

int64_t reach_in_direction(const shape_typ* s, int direction) {
  const int64_t x = s->xpt, y = s->ypt;
  switch (direction) {
    case DIR_N: return y;
    case DIR_S: return -y;
    case DIR_E: return x;
    case DIR_W: return -x;
    case DIR_NE: return x + y;
    case DIR_SW: return -(x + y);
    case DIR_SE: return x - y;
    case DIR_NW: return y - x;
    default: return 0;
  }
}

shape_typ* offset_chain_piece(const shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  shape_typ* c = create_path_shape(s->p_object, s->objKind(), x1, y1, x2, y2, s->diameter, 0, s->zlo);
  c->next = nullptr;
  return c;
}

// A copy of the chain from `from` up to and including `to` (the whole
// chain without `to`), in reverse: each piece runs backwards.
shape_typ* reversed_chain_copy(shape_typ* from, const shape_typ* to) {
  shape_typ* head = nullptr;
  for (shape_typ* s = from; s; s = s->next) {
    shape_typ* c = offset_chain_piece(s, s->xsize, s->ysize, s->xpt, s->ypt);
    c->next = head;
    head = c;
    if (s == to) break;
  }
  return head;
}

// Where the offset of the extreme segment starts: its point moved across
// it by the signed distance (snapped away from the chain on the grid).
void offset_extreme_point(const shape_typ* x, int32_t px, int32_t py, int32_t a, bool snap, int32_t* ox,
                          int32_t* oy) {
  const int layer = x->zlo;
  const int32_t w = x->diameter;
  const int toward = a >= 0 ? snap_mode::kUp : snap_mode::kDown;
  *ox = px, *oy = py;
  switch (dir_class(x->dir())) {
    case 2: *oy = snap ? snap_y_to_wire_grid(py + a, layer, w, toward) : py + a; return;
    case 1: *ox = snap ? snap_x_to_wire_grid(px + a, layer, w, toward) : px + a; return;
    case 5:
    case 6: {
      // In IC mode path ends are square: a diagonal reaches farther by the
      // excess of half its width on the diagonal.
      if (is_ic_mode()) a = grow_by_diagonal_excess(a, x->diameter >> 1);
      const int32_t f = ceil_times_sqrt2(a);
      // The meeting of the two lines may fall between grid points: x is
      // rounded in the offset's direction, so that the copy keeps at
      // least the distance.
      auto half_outward = [f](int64_t v) { return static_cast<int32_t>(f >= 0 ? (v + 1) >> 1 : v >> 1); };
      int32_t c = 0, k = 0;
      if (dir_class(x->dir()) == 6) {
        // The segment keeps x + y; its perpendicular keeps y - x.
        c = px + py + f, k = py - px;
        if (snap) c = snap_x_to_wire_grid(c, layer, w, toward);
        *ox = half_outward(static_cast<int64_t>(c) - k), *oy = *ox + k;
      } else {
        c = px - py + f, k = px + py;
        if (snap) c = snap_x_to_wire_grid(c, layer, w, toward);
        *ox = half_outward(static_cast<int64_t>(c) + k), *oy = k - *ox;
      }
      if (snap) snap_point_to_wire_grid(ox, oy, layer, w, snap_mode::kNearest);
      return;
    }
    default: return;
  }
}

}  // namespace

shape_typ* extreme_segment(shape_typ* chain, int direction, bool first_only) {
  shape_typ* best = nullptr;
  int64_t reach = 0;
  for (shape_typ* s = chain; s; s = s->next) {
    if (!across_push_direction(s, direction)) continue;
    if (first_only) return s;
    const int64_t r = reach_in_direction(s, direction);
    if (!best || r > reach) best = s, reach = r;
  }
  return best;
}

void offset_wire_chain(int direction, shape_typ* chain, int32_t distance, int32_t width, shape_typ** out,
                       int32_t* moved, bool single, wire_typ* owner) {
  *out = nullptr;
  if (!chain) return;
  shape_typ *copy = nullptr, *tail = nullptr;
  for (shape_typ* s = chain; s; s = s->next) {
    shape_typ* c = offset_chain_piece(s, s->xpt, s->ypt, s->xsize, s->ysize);
    if (tail) tail->next = c;
    else copy = c;
    tail = c;
  }
  if (!owner) unspike_wires(copy);
  shape_typ* x = extreme_segment(copy, direction, single);
  if (!x) {
    delete_shape_chain(copy, false);
    return;
  }
  const bool negative = direction == DIR_S || direction == DIR_W || direction == DIR_SW || direction == DIR_NW;
  const int32_t magnitude = distance < 0 ? -distance : distance;
  const int32_t a = negative ? -magnitude : magnitude;
  const bool snap = push_engine_state.snap;
  // The part up to the extreme segment runs backwards from it, the rest
  // forwards from a copy of it: both are rebuilt from the segment's offset.
  shape_typ* front = reversed_chain_copy(copy, x);
  shape_typ* back = offset_chain_piece(x, x->xpt, x->ypt, x->xsize, x->ysize);
  back->next = x->next;
  x->next = nullptr;
  delete_shape_chain(copy, false);
  int32_t fx = 0, fy = 0, bx = 0, by = 0;
  offset_extreme_point(back, front->xpt, front->ypt, a, snap, &fx, &fy);
  offset_extreme_point(back, back->xpt, back->ypt, a, snap, &bx, &by);
  if (moved) *moved = dir_class(back->dir()) == 1 ? bx - back->xpt : by - back->ypt;
  shape_typ* of = offset_path_chain(front, width, fx, fy, magnitude, snap, nullptr);
  shape_typ* ob = offset_path_chain(back, width, bx, by, magnitude, snap, nullptr);
  const int cls = dir_class(back->dir());
  delete_shape_chain(front, false);
  delete_shape_chain(back, false);
  // A copy of the extreme segment that the offset turned round leaves no
  // line to build from.
  if (!of || !ob || dir_class(of->dir()) != cls || dir_class(ob->dir()) != cls) {
    if (of) delete_shape_chain(of, false);
    if (ob) delete_shape_chain(ob, false);
    return;
  }
  // The offset segment runs from the front part's corner to the back's.
  ob->setPoints(of->xsize, of->ysize, ob->xsize, ob->ysize);
  shape_typ* result = of->next ? reversed_chain_copy(of->next, nullptr) : nullptr;
  delete_shape_chain(of, false);
  if (result) {
    shape_typ* t = result;
    while (t->next) t = t->next;
    t->next = ob;
  } else {
    result = ob;
  }
  for (shape_typ* s = result; s; s = s->next)
    if (owner) s->setOwner(owner, OBJ_WIRE);
  if (!owner) unspike_wires(result);
  if (!single) {
    shape_typ* last = result;
    while (last->next) last = last->next;
    shape_typ* chain_last = chain;
    while (chain_last->next) chain_last = chain_last->next;
    if (chain->xpt != result->xpt || chain->ypt != result->ypt) {
      shape_typ* j = create_path_shape(last->p_object, last->objKind(), chain->xpt, chain->ypt, result->xpt,
                                       result->ypt, last->diameter, 0, last->zlo);
      j->next = result;
      result = j;
    }
    if (chain_last->xsize != last->xsize || chain_last->ysize != last->ysize) {
      shape_typ* j = create_path_shape(last->p_object, last->objKind(), last->xsize, last->ysize,
                                       chain_last->xsize, chain_last->ysize, last->diameter, 0, last->zlo);
      j->next = nullptr;
      last->next = j;
    }
  }
  *out = result;
}

namespace {

struct substitute_meeting {
  size_t old_index = 0;
  size_t new_index = 0;
  bend_point at;
  bool found = false;
};

int64_t substitute_manhattan(const bend_point& a, int32_t x, int32_t y) {
  return std::llabs(static_cast<int64_t>(a.x) - x) + std::llabs(static_cast<int64_t>(a.y) - y);
}

// The first old shape (and, searched from the end, the last one) of the
// stretch that the new shape meets.
void substitute_meetings(const std::vector<shape_typ*>& shapes, size_t first, size_t last, shape_typ* n,
                         size_t new_index, substitute_meeting* a, substitute_meeting* b) {
  *a = *b = {};
  for (size_t i = first; i <= last; ++i) {
    int32_t x = 0, y = 0;
    if (shapes_connect(shapes[i], n, x, y)) {
      *a = {i, new_index, {x, y}, true};
      break;
    }
  }
  if (!a->found) return;
  for (size_t i = last + 1; i-- > first;) {
    int32_t x = 0, y = 0;
    if (shapes_connect(shapes[i], n, x, y)) {
      *b = {i, new_index, {x, y}, true};
      break;
    }
  }
}

bool substitute_piece_on_angle(const bend_point& a, const bend_point& b) {
  const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
  return dx == 0 || dy == 0 || std::llabs(dx) == std::llabs(dy);
}

// 1 for a segment running north-east or south-west, -1 for one running
// south-east or north-west, 0 for any other.
int substitute_slant(const shape_typ* s) {
  const int64_t dx = static_cast<int64_t>(s->xsize) - s->xpt, dy = static_cast<int64_t>(s->ysize) - s->ypt;
  if (dx == 0 || std::llabs(dx) != std::llabs(dy)) return 0;
  return (dx > 0) == (dy > 0) ? 1 : -1;
}

bool substitute_within(const shape_typ* s, int64_t x, int64_t y) {
  return x >= std::min(s->xpt, s->xsize) && x <= std::max(s->xpt, s->xsize) && y >= std::min(s->ypt, s->ysize) &&
         y <= std::max(s->ypt, s->ysize);
}

// Two segments at 45 degrees slanted opposite ways whose lines meet
// between whole points: the corner on the old segment's line next to the
// meeting, and one unit across from it the point on the new segment's
// line, so that the old line, the step and the new line each keep their
// angle.  False when they meet on a whole point, or when no such pair
// lies on both segments.
bool substitute_diagonal_corner(const shape_typ* old_shape, const shape_typ* new_shape, bend_point* on_old,
                                bend_point* on_new) {
  const int so = substitute_slant(old_shape), sn = substitute_slant(new_shape);
  if (so == 0 || sn == 0 || so == sn) return false;
  // A north-east line holds x - y, a south-east one x + y.
  const int64_t ko = so > 0 ? static_cast<int64_t>(old_shape->xpt) - old_shape->ypt
                            : static_cast<int64_t>(old_shape->xpt) + old_shape->ypt;
  const int64_t kn = sn > 0 ? static_cast<int64_t>(new_shape->xpt) - new_shape->ypt
                            : static_cast<int64_t>(new_shape->xpt) + new_shape->ypt;
  const int64_t twice_x = ko + kn;
  if (twice_x % 2 == 0) return false;
  const int64_t down = (twice_x - 1) / 2;
  for (const int64_t x : {down, down + 1}) {
    const int64_t yo = so > 0 ? x - ko : ko - x, yn = sn > 0 ? x - kn : kn - x;
    if (substitute_within(old_shape, x, yo) && substitute_within(new_shape, x, yn)) {
      *on_old = {static_cast<int32_t>(x), static_cast<int32_t>(yo)};
      *on_new = {static_cast<int32_t>(x), static_cast<int32_t>(yn)};
      return true;
    }
  }
  return false;
}

}  // namespace

bool get_substitute_path(shape_typ* outline, const std::vector<shape_typ*>& shapes, size_t first, size_t last,
                         bool strict, bool widen, substitute_path* out) {
  if (!outline || shapes.empty() || first > last || last >= shapes.size()) return false;
  // A stretch of one shape, one asked to widen, or any while jogs are not
  // allowed, takes in the short segments beside it: a meeting on them
  // moves the wire's corner too, where a jog would otherwise be left.
  if (widen || first == last || push_allow_jog() == 0) {
    if (first > 0) {
      size_t i = first;
      while (i > 0 && short_segment(shapes[i - 1])) --i;
      first = i > 0 ? i - 1 : first - 1;
    }
    size_t j = last;
    while (j + 1 < shapes.size() && short_segment(shapes[j + 1])) ++j;
    last = j + 1 < shapes.size() ? j + 1 : j;
  }
  std::vector<shape_typ*> n;
  for (shape_typ* s = outline; s; s = s->next) n.push_back(s);
  substitute_meeting start, start_other;
  for (size_t j = 0; j < n.size() && !start.found; ++j) substitute_meetings(shapes, first, last, n[j], j, &start, &start_other);
  if (!start.found) return false;
  // Of two meetings of one shape, the one nearer the outline's end wins.
  const shape_typ* sn = n[start.new_index];
  if (substitute_manhattan(start_other.at, sn->xpt, sn->ypt) < substitute_manhattan(start.at, sn->xpt, sn->ypt))
    std::swap(start, start_other);
  substitute_meeting end, end_other;
  if (n.size() > 1)
    for (size_t j = n.size(); j-- > start.new_index && !end.found;)
      substitute_meetings(shapes, first, last, n[j], j, &end, &end_other);
  if (!end.found || end.new_index == start.new_index) {
    if (strict || !start_other.found || start_other.at == start.at) return false;
    end = start_other;
  } else {
    const shape_typ* en = n[end.new_index];
    if (substitute_manhattan(end_other.at, en->xsize, en->ysize) < substitute_manhattan(end.at, en->xsize, en->ysize))
      std::swap(end, end_other);
  }
  if (end.at == start.at) return false;
  // In the order of the old chain.
  bool swapped = false;
  if (start.old_index == end.old_index) {
    const shape_typ* o = shapes[start.old_index];
    swapped = substitute_manhattan(end.at, o->xpt, o->ypt) < substitute_manhattan(start.at, o->xpt, o->ypt);
  } else {
    swapped = end.old_index < start.old_index;
  }
  if (swapped) std::swap(start, end);
  // Slanted lines meeting between whole points join through a corner on
  // the old line and a unit step onto the new one.
  bend_point start_old, start_new, end_old, end_new;
  const bool start_corner =
      substitute_diagonal_corner(shapes[start.old_index], n[start.new_index], &start_old, &start_new);
  const bool end_corner = substitute_diagonal_corner(shapes[end.old_index], n[end.new_index], &end_old, &end_new);
  if (start_corner) start.at = start_old;
  if (end_corner) end.at = end_old;
  std::vector<bend_point> walk{start.at};
  auto add = [&walk](int32_t x, int32_t y) {
    if (!(walk.back() == bend_point{x, y})) walk.push_back({x, y});
  };
  if (start_corner) add(start_new.x, start_new.y);
  if (start.new_index < end.new_index)
    for (size_t j = start.new_index; j < end.new_index; ++j) add(n[j]->xsize, n[j]->ysize);
  else
    for (size_t j = start.new_index; j > end.new_index; --j) add(n[j]->xpt, n[j]->ypt);
  if (end_corner) add(end_new.x, end_new.y);
  add(end.at.x, end.at.y);
  std::vector<bend_point> points{{shapes[start.old_index]->xpt, shapes[start.old_index]->ypt}};
  for (const bend_point& p : walk)
    if (!(p == points.back())) points.push_back(p);
  const bend_point tail{shapes[end.old_index]->xsize, shapes[end.old_index]->ysize};
  if (!(tail == points.back())) points.push_back(tail);
  for (size_t i = 0; i + 1 < points.size(); ++i)
    if (!substitute_piece_on_angle(points[i], points[i + 1])) return false;
  out->first = start.old_index;
  out->last = end.old_index;
  out->points = std::move(points);
  out->walk = std::move(walk);
  return true;
}

// -- jogs at 45 degrees beside a slanted pusher -------------------------------------------

bool jog_copy_of_segment(const bend_point& a, const bend_point& b, int direction, int32_t spacing, bend_point* ca,
                         bend_point* cb) {
  const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
  if (dx == 0 || std::llabs(dx) != std::llabs(dy) || direction < DIR_N || direction > DIR_W) return false;
  // A line running south-east (or north-west) keeps x + y, one running
  // north-east (or south-west) x - y.
  const bool falling = (dx > 0) != (dy > 0);
  const int32_t s = static_cast<int32_t>(std::ceil(std::sqrt(2.0) * std::max<int32_t>(spacing, 0)));
  int32_t mx = 0, my = 0;
  switch (direction) {
    case DIR_N: mx = falling ? s : -s; break;
    case DIR_S: mx = falling ? -s : s; break;
    case DIR_E: my = falling ? s : -s; break;
    default: my = falling ? -s : s; break;
  }
  *ca = {a.x + mx, a.y + my};
  *cb = {b.x + mx, b.y + my};
  return true;
}

namespace {

// Where two pieces, each orthogonal or at 45 degrees, cross on a whole
// point inside both; false for parallel pieces or a meeting between
// whole points.
bool pieces_cross(const bend_point& a, const bend_point& b, const bend_point& c, const bend_point& d, bend_point* at) {
  const int64_t rx = static_cast<int64_t>(b.x) - a.x, ry = static_cast<int64_t>(b.y) - a.y;
  const int64_t sx = static_cast<int64_t>(d.x) - c.x, sy = static_cast<int64_t>(d.y) - c.y;
  const int64_t den = rx * sy - ry * sx;
  if (den == 0) return false;
  const int64_t qx = static_cast<int64_t>(c.x) - a.x, qy = static_cast<int64_t>(c.y) - a.y;
  const int64_t tn = qx * sy - qy * sx, un = qx * ry - qy * rx;
  // Both parameters within [0, 1].
  auto within = [den](int64_t n) { return den > 0 ? n >= 0 && n <= den : n <= 0 && n >= den; };
  if (!within(tn) || !within(un)) return false;
  if ((tn * rx) % den != 0 || (tn * ry) % den != 0) return false;
  *at = {static_cast<int32_t>(a.x + tn * rx / den), static_cast<int32_t>(a.y + tn * ry / den)};
  return true;
}

// The point moved on along the piece's line (from `from` through `to`) by
// the length in each axis it changes in.
bend_point carried_on(const bend_point& from, const bend_point& to, int64_t reach) {
  const int64_t dx = static_cast<int64_t>(to.x) - from.x, dy = static_cast<int64_t>(to.y) - from.y;
  const int64_t sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
  auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -INT32_MAX, INT32_MAX)); };
  return {clamp32(to.x + sx * reach), clamp32(to.y + sy * reach)};
}

struct chain_meeting {
  size_t first_piece = 0, second_piece = 0;
  bend_point at;
};

}  // namespace

std::vector<bend_point> splice_point_chains(const std::vector<bend_point>& first,
                                            const std::vector<bend_point>& second) {
  if (first.size() < 2 || second.size() < 2) return {};
  int64_t xlo = INT64_MAX, ylo = INT64_MAX, xhi = INT64_MIN, yhi = INT64_MIN;
  for (const bend_point& p : first) {
    xlo = std::min<int64_t>(xlo, p.x), ylo = std::min<int64_t>(ylo, p.y);
    xhi = std::max<int64_t>(xhi, p.x), yhi = std::max<int64_t>(yhi, p.y);
  }
  // Taken on by the outline's span, the copy's ends lie beyond its box
  // whatever the copy's length: it meets the outline on both sides of the
  // corner it cuts.
  const int64_t reach = (xhi - xlo) + (yhi - ylo) + 1;
  std::vector<bend_point> copy = second;
  copy.front() = carried_on(second[1], second[0], reach);
  copy.back() = carried_on(second[second.size() - 2], second.back(), reach);
  bool found_a = false, found_b = false;
  chain_meeting a, b;
  for (size_t i = 0; i + 1 < first.size() && !found_a; ++i)
    for (size_t j = 0; j + 1 < copy.size() && !found_a; ++j)
      if (pieces_cross(first[i], first[i + 1], copy[j], copy[j + 1], &a.at)) {
        a.first_piece = i, a.second_piece = j;
        found_a = true;
      }
  for (size_t i = first.size() - 1; i-- > 0 && !found_b;)
    for (size_t j = copy.size() - 1; j-- > 0 && !found_b;)
      if (pieces_cross(first[i], first[i + 1], copy[j], copy[j + 1], &b.at)) {
        b.first_piece = i, b.second_piece = j;
        found_b = true;
      }
  if (!found_a || !found_b || a.at == b.at) return {};
  std::vector<bend_point> out;
  auto add = [&out](const bend_point& p) {
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  };
  for (size_t i = 0; i <= a.first_piece; ++i) add(first[i]);
  add(a.at);
  if (a.second_piece < b.second_piece)
    for (size_t j = a.second_piece + 1; j <= b.second_piece; ++j) add(copy[j]);
  else
    for (size_t j = a.second_piece; j > b.second_piece; --j) add(copy[j]);
  add(b.at);
  for (size_t i = b.first_piece + 1; i < first.size(); ++i) add(first[i]);
  return out;
}

shape_typ* push_splice_paths(const shape_typ* first, const shape_typ* second) {
  if (!first || !second) return nullptr;
  const std::vector<bend_point> spliced = splice_point_chains(chain_points(first), chain_points(second));
  shape_typ *head = nullptr, *tail = nullptr;
  for (size_t i = 0; i + 1 < spliced.size(); ++i) {
    shape_typ* s = create_path_shape(first->p_object, first->objKind(), spliced[i].x, spliced[i].y, spliced[i + 1].x,
                                     spliced[i + 1].y, first->diameter, 0, first->zlo);
    s->next = nullptr;
    if (tail) tail->next = s;
    else head = s;
    tail = s;
  }
  return head;
}

// -- wires with crosstalk rules ------------------------------------------------------------

int push_line_class(const shape_typ* s) {
  if (!s->isPath()) return 0;
  const int64_t dx = static_cast<int64_t>(s->xsize) - s->xpt, dy = static_cast<int64_t>(s->ysize) - s->ypt;
  if (dx == 0 && dy == 0) return 0;
  if (dx == 0) return 1;
  if (dy == 0) return 2;
  if (dx == dy) return 3;
  if (dx == -dy) return 4;
  return 0;
}

namespace {

bool same_point(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return x1 == x2 && y1 == y2; }

}  // namespace

bool wire_has_crosstalk_rule(const wire_typ* w) {
  if (!w || !irt_xtalk_checking()) return false;
  return wire_segment_list(w, kSegmentParallel, nullptr) || wire_segment_list(w, kSegmentTandem, nullptr);
}

shape_typ* merge_chain_with_wire(const shape_typ* chain) {
  shape_typ* head = nullptr;
  shape_typ** tail = &head;
  for (const shape_typ* s = chain; s; s = s->next) {
    int32_t x1 = s->xpt, y1 = s->ypt, x2 = s->xsize, y2 = s->ysize;
    const int cls = push_line_class(s);
    const wire_typ* w = s->objKind() == OBJ_WIRE ? s->wire() : nullptr;
    for (const shape_typ* t = w && cls ? w->shape : nullptr; t; t = t->next) {
      if (t == s || push_line_class(t) != cls) continue;
      const bool shares = same_point(t->xpt, t->ypt, x1, y1) || same_point(t->xpt, t->ypt, x2, y2) ||
                          same_point(t->xsize, t->ysize, x1, y1) || same_point(t->xsize, t->ysize, x2, y2);
      if (!shares) continue;
      if (same_point(x1, y1, t->xsize, t->ysize)) x1 = t->xpt, y1 = t->ypt;
      else if (same_point(x2, y2, t->xpt, t->ypt)) x2 = t->xsize, y2 = t->ysize;
      break;
    }
    if (same_point(x1, y1, x2, y2) && !same_point(s->xpt, s->ypt, s->xsize, s->ysize)) continue;
    shape_typ* c = create_path_shape(s->p_object, s->objKind(), x1, y1, x2, y2, s->diameter, 0, s->zlo);
    c->next = nullptr;
    *tail = c;
    tail = &c->next;
  }
  return head;
}

int32_t push_obstacle_clearance(shape_typ* parent_path, shape_typ* range_first, const shape_typ* range_last,
                                int direction, bool crosstalk, bool first_only) {
  shape_typ* extreme = crosstalk ? extreme_segment(parent_path, direction, first_only) : nullptr;
  if (!extreme) return required_separation(parent_path, range_first);
  shape_typ* other = extreme;
  for (shape_typ* r = range_first; r; r = r->next) {
    if (push_line_class(r) == push_line_class(extreme)) {
      other = r;
      break;
    }
    if (r == range_last) break;
  }
  return required_separation(extreme, other);
}

// -- the detour round a box ---------------------------------------------------------------

void box_sides(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, const shape_typ* tmpl,
               const shape_typ* width_source, shape_typ** left, shape_typ** top, shape_typ** right,
               shape_typ** bottom) {
  const shape_typ* owner = width_source ? width_source : tmpl;
  void* object = owner ? owner->p_object : nullptr;
  const int kind = owner ? owner->objKind() : OBJ_WIRE;
  const int32_t width = width_source ? width_source->diameter : 1;
  const int layer = tmpl ? tmpl->zlo : 0;
  *left = create_path_shape(object, kind, xlo, ylo, xlo, yhi, width, DIR_N, layer);
  *top = create_path_shape(object, kind, xlo, yhi, xhi, yhi, width, DIR_E, layer);
  *right = create_path_shape(object, kind, xhi, yhi, xhi, ylo, width, DIR_S, layer);
  *bottom = create_path_shape(object, kind, xhi, ylo, xlo, ylo, width, DIR_W, layer);
  for (shape_typ* s : {*left, *top, *right, *bottom}) s->next = nullptr;
}

int open_side_of_push(int direction) {
  switch (direction) {
    case DIR_N: return 1;
    case DIR_S: return 2;
    case DIR_E: return 3;
    case DIR_W: return 4;
    default: return 0;
  }
}

shape_typ* box_detour(const box_typ& box, const shape_typ* left, const shape_typ* top, const shape_typ* right,
                      const shape_typ* bottom, int32_t half_gap, bool gap, int open_side) {
  const shape_typ* order[4][4] = {
      {bottom, left, top, right}, {top, right, bottom, left}, {left, top, right, bottom}, {right, bottom, left, top}};
  if (open_side < 1 || open_side > 4) return nullptr;
  const shape_typ* const* sides = order[open_side - 1];
  const shape_typ* open = sides[0];
  shape_typ *head = nullptr, *tail = nullptr;
  auto add = [&](const shape_typ* like, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 == x2 && y1 == y2) return;
    shape_typ* s = create_path_shape(like->p_object, like->objKind(), x1, y1, x2, y2, like->diameter, like->dir(),
                                     like->zlo);
    s->next = nullptr;
    if (tail) tail->next = s;
    else head = s;
    tail = s;
  };
  // The open side runs from (x1, y1) to (x2, y2); its second half (from the
  // gap to its end) begins the chain, its first half ends it.
  const int32_t x1 = open->xpt, y1 = open->ypt, x2 = open->xsize, y2 = open->ysize;
  const int64_t cx = (static_cast<int64_t>(box.xlo) + box.xhi) / 2, cy = (static_cast<int64_t>(box.ylo) + box.yhi) / 2;
  const int sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
  // The gap's ends on the side, kept within it.
  auto clamp_on = [](int64_t v, int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::min(a, b), std::max(a, b)));
  };
  const int32_t gx_before = sx ? clamp_on(cx - static_cast<int64_t>(sx) * half_gap, x1, x2) : x1;
  const int32_t gy_before = sy ? clamp_on(cy - static_cast<int64_t>(sy) * half_gap, y1, y2) : y1;
  const int32_t gx_after = sx ? clamp_on(cx + static_cast<int64_t>(sx) * half_gap, x1, x2) : x2;
  const int32_t gy_after = sy ? clamp_on(cy + static_cast<int64_t>(sy) * half_gap, y1, y2) : y2;
  if (gap) add(open, gx_after, gy_after, x2, y2);
  for (int i = 1; i < 4; ++i) add(sides[i], sides[i]->xpt, sides[i]->ypt, sides[i]->xsize, sides[i]->ysize);
  if (gap) add(open, x1, y1, gx_before, gy_before);
  return head;
}

std::vector<bend_point> chain_points(const shape_typ* chain) {
  std::vector<bend_point> out;
  if (!chain) return out;
  out.push_back({chain->xpt, chain->ypt});
  for (const shape_typ* s = chain; s; s = s->next) out.push_back({s->xsize, s->ysize});
  return out;
}

namespace {
box_typ push_box_state(INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX);
}  // namespace

const box_typ& push_wires_box() { return push_box_state; }

void push_wires_bbox(const std::vector<const shape_typ*>& shapes) {
  push_box_state.set(INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX);
  for (const shape_typ* s : shapes) {
    if (!s) continue;
    push_box_state.set(std::min(push_box_state.xlo, s->xlo), std::min(push_box_state.ylo, s->ylo),
                       std::max(push_box_state.xhi, s->xhi), std::max(push_box_state.yhi, s->yhi));
  }
}

bool distance_to_push_box_corner(const shape_typ* path, int64_t* distance, int direction) {
  if (!path || !path->isPath() || direction < DIR_NE || direction > DIR_NW) return false;
  const box_typ& b = push_box_state;
  if (b.xlo > b.xhi || b.ylo > b.yhi) return false;
  const bool rising = direction == DIR_NE || direction == DIR_SW;
  // The diagonal from a to c, the path from p to q.
  const double ax = b.xlo, ay = rising ? b.ylo : b.yhi, cx = b.xhi, cy = rising ? b.yhi : b.ylo;
  const double px = path->xpt, py = path->ypt, qx = path->xsize, qy = path->ysize;
  const double rx = cx - ax, ry = cy - ay, sx = qx - px, sy = qy - py;
  const double denom = rx * sy - ry * sx;
  if (denom == 0) return false;
  const double t = ((px - ax) * sy - (py - ay) * sx) / denom, u = ((px - ax) * ry - (py - ay) * rx) / denom;
  if (t < 0 || t > 1 || u < 0 || u > 1) return false;
  const double x = ax + t * rx, y = ay + t * ry;
  const double kx = direction == DIR_NE || direction == DIR_SE ? b.xhi : b.xlo;
  const double ky = direction == DIR_NE || direction == DIR_NW ? b.yhi : b.ylo;
  *distance = std::llround(std::fabs(kx - x) + std::fabs(ky - y));
  return true;
}

namespace {

int64_t manhattan(const bend_point& a, const bend_point& b) {
  return std::llabs(static_cast<int64_t>(a.x) - b.x) + std::llabs(static_cast<int64_t>(a.y) - b.y);
}

// The position of the point along the polyline (the length up to it);
// a point on no piece takes the nearer end's, and *off is set.
int64_t position_on(const std::vector<bend_point>& v, const std::vector<int64_t>& at, const bend_point& p,
                    bool* off) {
  *off = false;
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    const bend_point& a = v[i];
    const bend_point& b = v[i + 1];
    const bool within = p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
                        p.y <= std::max(a.y, b.y);
    const int64_t cross = (static_cast<int64_t>(b.x) - a.x) * (static_cast<int64_t>(p.y) - a.y) -
                          (static_cast<int64_t>(b.y) - a.y) * (static_cast<int64_t>(p.x) - a.x);
    if (within && cross == 0)
      return at[i] + std::max(std::llabs(static_cast<int64_t>(p.x) - a.x), std::llabs(static_cast<int64_t>(p.y) - a.y));
  }
  *off = true;
  return manhattan(p, v.front()) <= manhattan(p, v.back()) ? 0 : at.back();
}

}  // namespace

std::vector<bend_point> walk_along_chain(const std::vector<bend_point>& v, const bend_point& a, const bend_point& b) {
  std::vector<bend_point> out{a};
  auto add = [&out](const bend_point& p) {
    if (!(out.back() == p)) out.push_back(p);
  };
  if (v.empty()) {
    add(b);
    return out;
  }
  std::vector<int64_t> at{0};
  for (size_t i = 0; i + 1 < v.size(); ++i)
    at.push_back(at.back() + std::max(std::llabs(static_cast<int64_t>(v[i + 1].x) - v[i].x),
                                      std::llabs(static_cast<int64_t>(v[i + 1].y) - v[i].y)));
  bool a_off = false, b_off = false;
  const int64_t from = position_on(v, at, a, &a_off), to = position_on(v, at, b, &b_off);
  if (from != to) {
    const bend_point& a_end = from == 0 ? v.front() : v.back();
    const bend_point& b_end = to == 0 ? v.front() : v.back();
    if (a_off) add(a_end);
    if (from < to) {
      for (size_t i = 0; i < v.size(); ++i)
        if (at[i] > from && at[i] < to) add(v[i]);
    } else {
      for (size_t i = v.size(); i-- > 0;)
        if (at[i] < from && at[i] > to) add(v[i]);
    }
    if (b_off) add(b_end);
  }
  add(b);
  return out;
}

std::vector<bend_point> box_detour_walk(const box_typ& box, const box_crossing& crossing, int direction,
                                        int32_t half_gap) {
  shape_typ *l = nullptr, *t = nullptr, *r = nullptr, *b = nullptr;
  box_sides(box.xlo, box.ylo, box.xhi, box.yhi, nullptr, nullptr, &l, &t, &r, &b);
  shape_typ* chain = box_detour(box, l, t, r, b, half_gap, true, open_side_of_push(direction));
  const std::vector<bend_point> points = chain_points(chain);
  for (shape_typ* s : {l, t, r, b, chain})
    if (s) delete_shape_chain(s, false);
  return walk_along_chain(points, crossing.enter, crossing.leave);
}
