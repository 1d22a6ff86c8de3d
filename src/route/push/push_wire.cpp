// The push of one wire: the level push for pusher boxes, the push tree for
// wires bent round a new path or a terminal.
#include "route/push/push_wire.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "checks/wire_shapes.h"
#include "database/shapes/shape_chains.h"
#include "route/cleanup/offset_copies.h"
#include "route/push/level_push.h"
#include "route/push/notch_removal.h"
#include "route/push/push_bend.h"
#include "route/push/push_pass.h"
#include "route/push/push_services.h"
#include "route/push/via_shift.h"
#include "rules/layer_set_rules.h"
#include "rules/via_grid.h"
#include "runtime/links.h"
#include "runtime/assertions.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

int push_direction = DIR_N;

// The wiring pushed out of the whole box of every pusher shape.
int push_out_of(shape_typ* chain) {
  level_push_context& c = level_push_state;
  const bool whole = c.whole_box;
  c.whole_box = true;
  int result = 0;
  for (shape_typ* s = chain; s && result == 0; s = s->next) {
    shape_typ box;
    box = *s;
    box.next = nullptr;
    box.setZoned(false);
    box.setShapeKind(RECTANGLE);
    box.setDir(DIR_N);
    level_set_net(s->canHaveNet() ? s->getNet() : nullptr);
    if (level_push_rectangle(&box, push_direction, s) < 0) result = -1;
  }
  c.whole_box = whole;
  return result;
}

// -- the push tree -------------------------------------------------------------------------
//
// A push of a wire is computed whole before anything moves: the root stands
// for the pusher, each child for a wire that its parent's new geometry
// hits, with the stretch that wire takes instead, and so on down until
// nothing more is hit.  Only a tree whose nodes move distinct shapes, and
// whose shadowed obstacles are each moved by some node, is applied.

// Deeper than this a push only goes round in circles.
constexpr int kMaxPushLevel = 64;
// Nodes one push may make: each costs conflict searches, and a push that
// needs more moves more wiring than it clears.
constexpr int kMaxPushNodes = 48;
// Turns a node may take shoving the vias in its way one at a time: a via
// that each turn finds again is not being cleared.
constexpr int kMaxViaTurns = 10;

struct obstacle_record {
  shape_typ* shape = nullptr;
  // 0 and above: pushed by a child; -1: left to another obstacle's push.
  int state = 0;
  // A wire moved whole with its vias, met through one of those vias while
  // vias are shoved: it goes before any via, one at a time.
  bool link_turn = false;
  // Further wires moved whole that share an end with this one (a chain of
  // segments through free points or vias): they move with it as one.
  std::vector<shape_typ*> group;
};

struct push_node {
  int kind = 2;
  int dir = DIR_N;
  int level = 1;
  push_node* parent = nullptr;
  std::vector<std::unique_ptr<push_node>> children;
  std::vector<obstacle_record> obstacles;
  int32_t shortfall = 0;
  // A wire node: the range first..last of the wire's shapes on the layer and
  // the points that replace it, from the start of first to the end of last.
  wire_typ* wire = nullptr;
  int layer = 0;
  shape_typ* first = nullptr;
  shape_typ* last = nullptr;
  std::vector<bend_point> path;
  // The new copper of the stretch (what pushes its children): the path less
  // its two ends on the old line.
  std::vector<bend_point> walk;
  // A root of pusher shapes (kind 9) or a pusher rectangle (kind 3): the
  // chain, and the owner it moves for.  A via node (kind 1): the shapes
  // standing for the via over its sweep, owned by the node.
  shape_typ* pusher = nullptr;
  const void* pusher_owner = nullptr;
  // What the pusher replaces or stands for (a rectangle root's terminal
  // shape, a via's shape): what lies behind it is not pushed.
  shape_typ* existing = nullptr;
  // A via node: the via and its move.  A node of kind 10 or 12 (a wire
  // moved whole with its two ends): its wire's only shape is the range,
  // the pusher is the shape's moved copy followed by its ends' shapes over
  // their sweep, and the move is its own.
  term_typ* via = nullptr;
  int32_t dx = 0, dy = 0;
  // A node of kind 10 or 12: every wire shape it moves whole (the range
  // first of them), and the ends of those wires, each once.
  std::vector<shape_typ*> links;
  std::vector<term_typ*> link_ends;
  bool owns_pusher = false;
  // The node keeps the given direction (a via child of it then moves in
  // that direction too, rather than choosing one by geometry).
  bool fixes_direction = false;
  // The box of the node's new geometry while its obstacles are collected.
  box_typ push_box;
  push_node() = default;
  push_node(const push_node&) = delete;
  push_node& operator=(const push_node&) = delete;
  ~push_node() {
    if (owns_pusher) free_push_shapes(pusher);
  }
};

struct push_run {
  int nodes = 0;
};

bool push_run_aborted = false;

net_typ* node_net(const push_node& n) {
  if (n.wire) return n.wire->net();
  return n.pusher && n.pusher->canHaveNet() ? n.pusher->getNet() : nullptr;
}

using shape_list = std::vector<std::unique_ptr<shape_typ>>;

// An unzoned copy of the shape, out of any chain.
std::unique_ptr<shape_typ> loose_copy(const shape_typ& model) {
  auto s = std::make_unique<shape_typ>();
  *s = model;
  s->next = nullptr;
  s->setZoned(false);
  return s;
}

// The shapes standing for a wire node's new stretch: copies of the range's
// first shape along each piece of the path, owned by the wire, not zoned.
shape_list stretch_shapes(const push_node& n, const std::vector<bend_point>& points) {
  shape_list out;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (points[i] == points[i + 1]) continue;
    auto s = loose_copy(*n.first);
    s->setPoints(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    s->refresh();
    out.push_back(std::move(s));
  }
  return out;
}

bool in_range(const push_node& n, const shape_typ* s) {
  for (const shape_typ* r = n.first; r; r = r->next) {
    if (r == s) return true;
    if (r == n.last) break;
  }
  return false;
}

// Whether a wire is being moved by the node or by an ancestor (pushing it
// again would loop), or is the wire that pushes.
bool rigid_link_node(const push_node& n) { return n.kind == 10 || n.kind == 12; }

bool moves_link_wire(const push_node& n, const wire_typ* w) {
  if (!rigid_link_node(n)) return false;
  for (const shape_typ* s : n.links)
    if (s->wire() == w) return true;
  return n.wire == w;
}

bool moves_link_end(const push_node& n, const term_typ* t) {
  return rigid_link_node(n) && std::find(n.link_ends.begin(), n.link_ends.end(), t) != n.link_ends.end();
}

bool moved_above(const push_node& n, const wire_typ* w) {
  for (const push_node* a = &n; a; a = a->parent)
    if (((a->kind == 2 || a->kind == 6) && a->wire == w) || moves_link_wire(*a, w)) return true;
  return false;
}

// Whether a push may move the via whose shape it met on the layer: with
// vias shoved, one that a wire of its own leaves on that layer, or whose
// pad there no wiring of its own holds (its other pads decide).
bool via_may_move(shape_typ* r, int layer, int dir) {
  if (via_push_allowed(r, layer, dir)) return true;
  const term_typ* t = r->term();
  return push_engine_state.via_push && !t->fixed() && t->net() && !(t->net()->flags & net_flags::kSkip) &&
         dir >= DIR_N && dir <= DIR_W && !push_object_blocked(r, layer);
}

// Whether the via is moved by the node or by an ancestor.
bool via_moved_above(const push_node& n, const term_typ* t) {
  for (const push_node* a = &n; a; a = a->parent) {
    if (a->kind == 1 && a->via == t) return true;
    if (moves_link_end(*a, t)) return true;
  }
  return false;
}

// Whether the terminal moves with the node or an ancestor, or is what an
// ancestor pushes for.
bool terminal_moved_above(const push_node& n, const term_typ* t) {
  if (via_moved_above(n, t)) return true;
  for (const push_node* a = &n; a; a = a->parent)
    if (a->pusher_owner == t) return true;
  return false;
}

// The shape of a wire the push may move whole with both its ends, where
// neither end is moved by the tree already.
int movable_link_kind(const push_node& n, const shape_typ* s) {
  const int kind = rigid_link_kind(s);
  if (kind == 0) return 0;
  const wire_typ* w = s->wire();
  if (moved_above(n, w) || terminal_moved_above(n, w->from) || terminal_moved_above(n, w->to)) return 0;
  return kind;
}

// The wire moved whole with its vias that carries the via along, where
// the node may move it (neither it nor its ends moved above); none else.
shape_typ* carrying_link(const push_node& n, term_typ* via) {
  shape_typ* link = rigid_link_at(via);
  return link && movable_link_kind(n, link) != 0 ? link : nullptr;
}

bool carried_by_link(const push_node& n, term_typ* via) { return carrying_link(n, via) != nullptr; }

// The shapes of a via node on the layer where the push leaves them: its
// pads moved by its offset and the stubs from there back to where its
// wires end now.
shape_list via_new_place(const push_node& n, int layer) {
  shape_list out;
  for (const shape_typ* s = n.via->shape; s; s = s->next) {
    if (s->zlo > layer || s->zhi < layer) continue;
    auto c = std::make_unique<shape_typ>();
    *c = *s;
    c->next = nullptr;
    c->setZoned(false);
    c->setXYpt(s->xpt + n.dx, s->ypt + n.dy);
    c->setXYsize(s->xsize + n.dx, s->ysize + n.dy);
    c->set(s->xlo + n.dx, s->ylo + n.dy, s->xhi + n.dx, s->yhi + n.dy);
    c->setLayer(layer);
    out.push_back(std::move(c));
  }
  for (const link_typ* l = n.via->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED || !w->shape || (w->from != n.via && w->to != n.via)) continue;
    const shape_typ* end = w->from == n.via ? w->shape : w->lastShape();
    if (end->zlo != layer) continue;
    auto c = std::make_unique<shape_typ>();
    *c = *end;
    c->next = nullptr;
    c->setZoned(false);
    c->setPoints(n.via->x + n.dx, n.via->y + n.dy, n.via->x, n.via->y);
    c->setDir(vector_direction(-static_cast<int64_t>(n.dx), -static_cast<int64_t>(n.dy)));
    c->refresh();
    out.push_back(std::move(c));
  }
  return out;
}

// Whether the via node's new place on the layer clears the terminal shape
// of the ancestor, where that ancestor will stand after the push.
bool new_places_clear(const push_node& n, const push_node& ancestor, shape_typ* r, int layer) {
  std::unique_ptr<shape_typ> moved;
  shape_typ* other = r;
  if (ancestor.via) {
    moved = std::make_unique<shape_typ>();
    *moved = *r;
    moved->next = nullptr;
    moved->setZoned(false);
    moved->setXYpt(r->xpt + ancestor.dx, r->ypt + ancestor.dy);
    moved->setXYsize(r->xsize + ancestor.dx, r->ysize + ancestor.dy);
    moved->set(r->xlo + ancestor.dx, r->ylo + ancestor.dy, r->xhi + ancestor.dx, r->yhi + ancestor.dy);
    other = moved.get();
  }
  for (const auto& s : via_new_place(n, layer))
    if (wires_conflict(s.get(), other, layer, layer)) return false;
  return true;
}

// Whether the wire is a pusher above the node that keeps its place (a root
// of kind 6): the node's stretch must go round all of that wire's copper,
// not only the segment that pushes it.
bool stays_above(const push_node& n, const wire_typ* w) {
  for (const push_node* a = n.parent; a; a = a->parent)
    if (a->kind == 6 && a->wire == w) return true;
  return false;
}

}  // namespace

int32_t push_needed_distance(shape_typ* pusher, shape_typ* obstacle, int dir, int layer) {
  const int64_t c = objects_conflict(pusher, obstacle, layer);
  // Diagonally the move is measured in x + y (or x - y) from the pusher's
  // second end point: twice the clearance, halved with the rest.
  const int64_t cc = 2 * c, px = pusher->xsize, py = pusher->ysize;
  int64_t d = 0;
  switch (dir) {
    case DIR_N: d = c + pusher->yhi - obstacle->ylo; break;
    case DIR_S: d = c + obstacle->yhi - pusher->ylo; break;
    case DIR_E: d = c + pusher->xhi - obstacle->xlo; break;
    case DIR_W: d = c + obstacle->xhi - pusher->xlo; break;
    case DIR_NE: d = (px + py + cc - obstacle->xlo - obstacle->ylo) >> 1; break;
    case DIR_SW: d = (static_cast<int64_t>(obstacle->xhi) + obstacle->yhi + cc - px - py) >> 1; break;
    case DIR_SE: d = (px - py + obstacle->yhi - obstacle->xlo + cc) >> 1; break;
    case DIR_NW: d = (py - px + obstacle->xhi - obstacle->ylo + cc) >> 1; break;
    default: return INT32_MAX;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(d, 0, INT32_MAX));
}

int push_direction_line_class(int dir) {
  switch (dir) {
    case DIR_N: case DIR_S: return 1;
    case DIR_E: case DIR_W: return 2;
    case DIR_NE: case DIR_SW: return 3;
    case DIR_SE: case DIR_NW: return 4;
    default: return 0;
  }
}

namespace {

// A shape running along the push axis is never before another one.
bool along_push_axis(const shape_typ* s, int dir) {
  const int cls = push_line_class(s);
  return cls != 0 && cls == push_direction_line_class(dir);
}

int64_t manhattan_between(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  return std::llabs(ax - bx) + std::llabs(ay - by);
}

// The corner of the push box the push in a diagonal direction comes from.
void push_box_start_corner(const box_typ& b, int dir, int64_t* x, int64_t* y) {
  *x = dir == DIR_NE || dir == DIR_SE ? b.xlo : b.xhi;
  *y = dir == DIR_NE || dir == DIR_NW ? b.ylo : b.yhi;
}

// A probe path of the shape's width and layer from (x1, y1) to (x2, y2).
void probe_path(shape_typ& p, const shape_typ* like, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  p.setShapeKind(PATH);
  p.setObjKind(OBJ_WIRE);
  p.setPoints(static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2), static_cast<int32_t>(y2));
  p.setDiameter(like->diameter);
  p.setLayer(like->zlo);
  p.updateBox();
}

}  // namespace

bool push_probe_before(const shape_typ* a, const shape_typ* b, int dir, const box_typ& pb) {
  if (a->objKind() != OBJ_WIRE || b->objKind() != OBJ_WIRE || !a->isPath() || !b->isPath()) return false;
  const int64_t mx = (static_cast<int64_t>(pb.xlo) + pb.xhi) / 2, my = (static_cast<int64_t>(pb.ylo) + pb.yhi) / 2;
  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  switch (dir) {
    case DIR_N: x1 = x2 = mx, y1 = pb.ylo, y2 = pb.yhi; break;
    case DIR_S: x1 = x2 = mx, y1 = pb.yhi, y2 = pb.ylo; break;
    case DIR_E: y1 = y2 = my, x1 = pb.xlo, x2 = pb.xhi; break;
    case DIR_W: y1 = y2 = my, x1 = pb.xhi, x2 = pb.xlo; break;
    case DIR_NE: case DIR_SW: case DIR_SE: case DIR_NW: {
      // B must cover A across the push.
      const bool covers =
          dir == DIR_SE || dir == DIR_NW
              ? static_cast<int64_t>(b->xhi) + b->yhi >= static_cast<int64_t>(a->xhi) + a->yhi &&
                    static_cast<int64_t>(a->xlo) + a->ylo >= static_cast<int64_t>(b->xlo) + b->ylo
              : static_cast<int64_t>(b->xhi) - b->ylo >= static_cast<int64_t>(a->xhi) - a->ylo &&
                    static_cast<int64_t>(a->xlo) - a->yhi >= static_cast<int64_t>(b->xlo) - b->yhi;
      if (!covers) return false;
      push_box_start_corner(pb, dir, &x1, &y1);
      x2 = x1 == pb.xlo ? pb.xhi : pb.xlo;
      y2 = y1 == pb.ylo ? pb.yhi : pb.ylo;
      break;
    }
    default: return false;
  }
  shape_typ probe;
  probe_path(probe, a, x1, y1, x2, y2);
  int32_t ax = 0, ay = 0, bx = 0, by = 0;
  if (!shapes_connect(a, &probe, ax, ay) || !shapes_connect(b, &probe, bx, by)) return false;
  return manhattan_between(ax, ay, x1, y1) < manhattan_between(bx, by, x1, y1);
}

bool push_shape_before(const shape_typ* a, const shape_typ* b, int dir, const box_typ& push_box) {
  if (along_push_axis(a, dir)) return false;
  const int ca = push_line_class(a), cb = push_line_class(b);
  if (ca == 3 || ca == 4 || cb == 3 || cb == 4 || dir >= DIR_NE) return push_probe_before(a, b, dir, push_box);
  if (dir == DIR_N || dir == DIR_S) {
    const int32_t alo = std::max(a->xlo, push_box.xlo), ahi = std::min(a->xhi, push_box.xhi);
    const int32_t blo = std::max(b->xlo, push_box.xlo), bhi = std::min(b->xhi, push_box.xhi);
    if (!(blo <= alo && ahi <= bhi)) return false;
    if (dir == DIR_N) return b->yhi != a->yhi && a->ylo < b->yhi && a->yhi <= b->ylo;
    return b->ylo != a->ylo && b->ylo < a->yhi && b->yhi <= a->ylo;
  }
  const int32_t alo = std::max(a->ylo, push_box.ylo), ahi = std::min(a->yhi, push_box.yhi);
  const int32_t blo = std::max(b->ylo, push_box.ylo), bhi = std::min(b->yhi, push_box.yhi);
  if (!(blo <= alo && ahi <= bhi)) return false;
  if (dir == DIR_E) return b->xhi != a->xhi && a->xlo < b->xhi && a->xhi <= b->xlo;
  return b->xlo != a->xlo && b->xlo < a->xhi && b->xhi <= a->xlo;
}

namespace {

bool push_pin_shape(const shape_typ* s) {
  return s->objKind() == OBJ_TERM && s->term() && s->term()->node() == PIN;
}

// Whether the found via keeps its clearance to the node's own terminal
// displaced by the node's move (a via node's offset; nothing for an expel).
// A via that pushes the node from above it moves as well: that is judged
// where the node's new place is tested against it.
bool push_via_clears_by_own_offset(const push_node& n, shape_typ* pusher, shape_typ* r) {
  if (n.kind != 1 && n.kind != 3 && n.kind != 7) return false;
  if (r->objKind() != OBJ_TERM || !r->term() || !r->term()->isVia() || !n.existing) return false;
  const term_typ* t = r->term();
  if (t == n.via || r->p_object == n.pusher_owner) return false;
  for (const push_node* a = n.parent; a; a = a->parent)
    if (a->via == t || a->pusher_owner == t) return false;
  return test_offset_push(n.existing, pusher, r, n.dx, n.dy) != 0;
}

// Whether the found shape is an SMD pad of a net whose rules allow no via
// on it, and one the node's pusher meets (not its own, not behind the
// reference: what the pusher stands for).
bool push_smd_forbids_via(const push_node& n, shape_typ* r, shape_typ* reference) {
  if (r->objKind() != OBJ_TERM || !r->term()) return false;
  const term_typ* t = r->term();
  if (t->node() != SMD || !t->net() || t == n.via || r->p_object == n.pusher_owner) return false;
  if (reference && push_term_shape_behind(r, reference, n.dir)) return false;
  return compiled_rule_kind_test(t) <= 0;
}

// Whether the terminal stands behind either end of the node's wire in the
// push direction (diagonal directions: never).
bool behind_link_ends(const push_node& n, const term_typ* t) {
  for (const term_typ* e : n.link_ends) {
    if (!e) continue;
    switch (n.dir) {
      case DIR_N: if (t->y < e->y) return true; break;
      case DIR_S: if (t->y > e->y) return true; break;
      case DIR_E: if (t->x < e->x) return true; break;
      case DIR_W: if (t->x > e->x) return true; break;
      default: break;
    }
  }
  return false;
}

// Whether the wire shape lies behind the end of a wire moved whole: behind
// the via there, or behind the free point itself (which has no shape).
bool wire_behind_link_end(const shape_typ* r, const term_typ* end, int dir) {
  if (end->shape) return push_wire_shape_behind(r, end->shape, dir);
  shape_typ point;
  point.set(end->x, end->y, end->x, end->y);
  return push_wire_shape_behind(r, &point, dir);
}

// What a found shape means for the node: 1 an obstacle to push, 0 nothing
// to do, -1 the push fails (a terminal, a wire that may not move, a wire
// the tree already moves); 2 a via to shove, 3 a wire to move whole with
// its vias, met through one of them (*take is its shape).
int judge_found(push_node& n, shape_typ* pusher, shape_typ* r, int layer, shape_typ** take) {
  net_typ* net = node_net(n);
  // A wire moved whole with its ends leaves what it moves away from where
  // it is: a wire before it in the push or behind both its vias (what
  // pushes it, often: its sweep starts there), or a terminal behind them.
  if (rigid_link_node(n)) {
    if (r->objKind() == OBJ_WIRE &&
        std::any_of(n.links.begin(), n.links.end(), [&](const shape_typ* l) { return push_shape_before(r, l, n.dir, n.push_box); }))
      return 0;
    if (r->objKind() == OBJ_WIRE &&
        std::all_of(n.link_ends.begin(), n.link_ends.end(), [&](const term_typ* e) { return wire_behind_link_end(r, e, n.dir); }))
      return 0;
    if (r->objKind() == OBJ_TERM && r->term() && behind_link_ends(n, r->term())) return 0;
  }
  // Pins stand where the parts put them: the expel of a pin cannot move
  // the pins beside it, and a row of pins closer than the clearance would
  // otherwise keep every expel there from pushing the wires it can.
  if (n.kind == 3 && push_pin_shape(pusher) && push_pin_shape(r)) return 0;
  // A via that the moving via (or the expelled pad) clears where it ends
  // only lies in the sweep or in the pusher's box corners: the move passes
  // it, and neither pushing it nor failing on it is called for.
  if (push_via_clears_by_own_offset(n, pusher, r)) return 0;
  // An expel can neither push a pad nor leave what it expels on one whose
  // net's rules forbid a via there: no shift of the expelled terminal in
  // this direction can make that good, so the push falls short by
  // everything rather than by the distance to the pad's far side.
  if (n.kind == 3 && push_smd_forbids_via(n, r, n.existing)) {
    n.shortfall = INT32_MAX;
    return -1;
  }
  // Nor may a via shoved by the push pass within clearance of such a pad
  // or come to stand by it, whatever the pad's net, and though it be the
  // pad the push starts from (unless the pad lies wholly behind where the
  // via sweeps): as for the expel, no further shift makes that good.
  if (((n.kind == 1 && n.parent) || rigid_link_node(n)) && pusher->objKind() == OBJ_TERM &&
      push_smd_forbids_via(n, r, pusher)) {
    n.shortfall = INT32_MAX;
    return -1;
  }
  if (r->canHaveNet() && net && r->getNet() == net && r->objKind() == OBJ_TERM && r->term() &&
      (n.kind == 1 || n.kind == 3 || n.kind == 7)) {
    // A via's move or a pusher rectangle that meets a pin, pad or via of
    // its own net (another object) cannot push it, and sharing the net
    // does not make them close enough: the move fails by what it falls
    // short, so that a shift can make it up.  Metal of the net (a wire's
    // own copper) is no obstacle.
    const term_typ* t = r->term();
    if (t == n.via || r->p_object == n.pusher_owner || t->node() == METAL) return 0;
    if (n.existing && push_term_shape_behind(r, n.existing, n.dir)) return 0;
    if (t->isVia() || t->isPinOrSmd()) {
      n.shortfall = std::max(n.shortfall, push_needed_distance(pusher, r, n.dir, layer));
      return -1;
    }
  }
  if (r->canHaveNet() && net && r->getNet() == net) return 0;
  if (r->objKind() == OBJ_TERM) {
    term_typ* t = r->term();
    if (n.wire && t && (n.wire->from == t || n.wire->to == t || moves_link_end(n, t))) return 0;
    if (t && (t == n.via || r->p_object == n.pusher_owner)) return 0;
    // A wire moved whole starts its sweep where it meets what pushes it:
    // whether its new place clears that is judged when the tree has moved.
    if (rigid_link_node(n) && t && terminal_moved_above(n, t)) return 0;
    // What pushes a via node (an ancestor's terminal) lies in the via's
    // sweep, which starts where the two conflict: the via's new place and
    // the stubs that join its wires to it again must clear where that
    // terminal will stand.
    if (n.kind == 1 && n.via)
      for (const push_node* a = n.parent; a; a = a->parent)
        if ((a->kind == 1 || a->kind == 3 || a->kind == 7) && (a->via == t || a->pusher_owner == t)) {
          if (new_places_clear(n, *a, r, layer)) return 0;
          n.shortfall = INT32_MAX;
          return -1;
        }
    if ((n.kind == 1 || n.kind == 3 || n.kind == 7) && n.existing && push_term_shape_behind(r, n.existing, n.dir))
      return 0;
    // A via of another net in the way moves with the push when vias may be
    // shoved: it becomes a node of its own.
    // A via joined to another by a wire of one segment (or by a jumper)
    // moves with that wire and the other via, all three as one: moved
    // alone it would bend the wire and pull on the other via's wiring.
    // That wire moves whole whether vias are shoved or not, as when the
    // push meets the wire itself.
    if (t && t->isVia() && !via_moved_above(n, t)) {
      if (shape_typ* link = carrying_link(n, t)) {
        *take = link;
        return 3;
      }
      if (via_may_move(r, layer, n.dir)) return 2;
    }
    // A pusher that stays (a root of kind 6 or 9) already meets the
    // terminal: the push moves wires only, so it can neither clear that
    // conflict nor make it worse, and failing on it would keep the wires
    // it can push off in conflict too.
    if (n.level == 1 && (n.kind == 6 || n.kind == 9)) return 0;
    n.shortfall = std::max(n.shortfall, push_needed_distance(pusher, r, n.dir, layer));
    return -1;
  }
  if (r->objKind() != OBJ_WIRE) {
    n.shortfall = INT32_MAX;
    return -1;
  }
  wire_typ* w = r->wire();
  if ((n.kind == 1 || n.kind == 3 || n.kind == 7) && n.existing && push_wire_shape_behind(r, n.existing, n.dir))
    return 0;
  if ((!wire_movable(w) && movable_link_kind(n, r) == 0) || moved_above(n, w) || r->zlo != r->zhi) {
    n.shortfall = std::max(n.shortfall, push_needed_distance(pusher, r, n.dir, layer));
    return -1;
  }
  return 1;
}

// The obstacles that the shapes hit on their layers, each shape once.
int collect_from(push_node& n, const shape_list& pushers) {
  for (const auto& p : pushers) {
    shape_typ& s = *p;
    for (int l = s.zlo; l <= s.zhi; ++l) {
      ZoneSearch* z = zone_search_around_box(&s, conflict_search_box(&s), l, 0, 0);
      int verdict = 0;
      while (shape_typ* r = zone_search_next(z)) {
        if (r->isDeleted() || r->isFixedTermShape() || !r->p_object || r->p_object == s.p_object) continue;
        if (n.wire && in_range(n, r)) continue;
        if (!wires_conflict(&s, r, l, l)) continue;
        shape_typ* take = r;
        verdict = judge_found(n, &s, r, l, &take);
        if (verdict < 0) break;
        auto known = std::find_if(n.obstacles.begin(), n.obstacles.end(),
                                  [take](const obstacle_record& o) { return o.shape == take; });
        if (verdict > 0 && known == n.obstacles.end()) n.obstacles.push_back({take, 0, verdict == 3, {}});
        else if (verdict == 3) known->link_turn = true;
      }
      z->release();
      if (verdict < 0) return -1;
    }
  }
  return 0;
}

// The box of the node's new geometry.
box_typ push_box_of(const shape_list& pushers) {
  box_typ b(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  for (const auto& s : pushers)
    b.set(std::min(b.xlo, s->xlo), std::min(b.ylo, s->ylo), std::max(b.xhi, s->xhi), std::max(b.yhi, s->yhi));
  return b;
}

// Of two obstacles of different owners where one lies before the other in
// the push direction, the one behind is left to the push of the first.
void order_obstacles(push_node& n, const box_typ& push_box) {
  for (obstacle_record& a : n.obstacles) {
    for (obstacle_record& b : n.obstacles) {
      if (&a == &b || a.state < 0 || b.state < 0 || a.shape->p_object == b.shape->p_object) continue;
      if (push_shape_before(a.shape, b.shape, n.dir, push_box)) b.state = -1;
    }
  }
}

}  // namespace

bool push_diagonal_shadowed(const std::vector<const shape_typ*>& range, const shape_typ* r, int dir,
                            const box_typ& pb) {
  if (dir < DIR_NE || dir > DIR_NW || r->objKind() != OBJ_WIRE) return false;
  int64_t xlo = std::max(r->xlo, pb.xlo), ylo = std::max(r->ylo, pb.ylo);
  int64_t xhi = std::min(r->xhi, pb.xhi), yhi = std::min(r->yhi, pb.yhi);
  int64_t cx = 0, cy = 0;
  push_box_start_corner(pb, dir, &cx, &cy);
  const bool rising = dir == DIR_NE || dir == DIR_SW;
  const int64_t px1 = pb.xlo, py1 = rising ? pb.ylo : pb.yhi, px2 = pb.xhi, py2 = rising ? pb.yhi : pb.ylo;
  // Where the probe first meets the box on the way from the corner the
  // push comes from: the nearer end of the probe's part inside the box.
  auto box_crossing_distance = [&](int64_t* out) {
    const double dx = static_cast<double>(px2 - px1), dy = static_cast<double>(py2 - py1);
    double lo = 0, hi = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(px1 - xlo), static_cast<double>(xhi - px1),
                         static_cast<double>(py1 - ylo), static_cast<double>(yhi - py1)};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return false;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0) lo = std::max(lo, t);
      else hi = std::min(hi, t);
    }
    if (lo > hi) return false;
    int64_t best = INT64_MAX;
    for (double t : {lo, hi}) {
      const int64_t x = std::llround(px1 + t * dx), y = std::llround(py1 + t * dy);
      best = std::min(best, manhattan_between(x, y, cx, cy));
    }
    *out = best;
    return true;
  };
  // R stays where it is along the push while its box is trimmed across
  // it: where it meets the probe is taken once.
  int64_t box_distance = 0;
  if (!box_crossing_distance(&box_distance)) return false;
  for (const shape_typ* q : range) {
    if (along_push_axis(q, dir) || q->objKind() != OBJ_WIRE || !q->isPath()) continue;
    shape_typ probe;
    probe_path(probe, q, px1, py1, px2, py2);
    int32_t qx = 0, qy = 0;
    if (!shapes_connect(q, &probe, qx, qy)) continue;
    if (box_distance < manhattan_between(qx, qy, cx, cy)) continue;
    if (!rising) {
      // Across a south-east or north-west push the measure is x + y.
      if (xlo + ylo >= static_cast<int64_t>(q->xlo) + q->ylo) xlo = q->xhi, ylo = q->yhi;
      if (static_cast<int64_t>(q->xhi) + q->yhi >= xhi + yhi) xhi = q->xlo, yhi = q->ylo;
      if (xlo + ylo >= xhi + yhi) return true;
    } else {
      // Across a north-east or south-west push it is x - y.
      if (xlo - yhi >= static_cast<int64_t>(q->xlo) - q->yhi) xlo = q->xhi, yhi = q->ylo;
      if (static_cast<int64_t>(q->xhi) - q->ylo >= xhi - ylo) xhi = q->xlo, ylo = q->yhi;
      if (xlo - yhi >= xhi - ylo) return true;
    }
  }
  return false;
}

namespace {

// Whether the obstacle lies in the shadow of the child's range: every part
// of it across the push (inside the push box) lies beyond some piece of the
// range, so that the child's push reaches it first and moves it on as a
// push of its own, where a second child of the same parent would move it
// twice.  A single piece that lies before the obstacle was already left to
// the ordering; this catches a range of several pieces that only together
// cover it.  Pieces along the push axis cover nothing across it.
bool push_obstacle_shadowed(const push_node& child, const shape_typ* r, int dir, const box_typ& push_box) {
  if (!child.first || child.first == child.last) return false;
  if (dir >= DIR_NE && dir <= DIR_NW) {
    std::vector<const shape_typ*> range;
    for (const shape_typ* q = child.first; q; q = q->next) {
      range.push_back(q);
      if (q == child.last) break;
    }
    return push_diagonal_shadowed(range, r, dir, push_box);
  }
  if (dir < DIR_N || dir > DIR_W) return false;
  box_typ b(std::max(r->xlo, push_box.xlo), std::max(r->ylo, push_box.ylo), std::min(r->xhi, push_box.xhi),
            std::min(r->yhi, push_box.yhi));
  const bool across_x = dir == DIR_N || dir == DIR_S;
  int32_t& lo = across_x ? b.xlo : b.ylo;
  int32_t& hi = across_x ? b.xhi : b.yhi;
  for (const shape_typ* q = child.first; q; q = q->next) {
    const bool beyond = (dir == DIR_N && b.ylo >= q->yhi) || (dir == DIR_S && b.yhi <= q->ylo) ||
                        (dir == DIR_E && b.xlo >= q->xhi) || (dir == DIR_W && b.xhi <= q->xlo);
    if (beyond && !along_push_axis(q, dir)) {
      const int32_t qlo = across_x ? q->xlo : q->ylo, qhi = across_x ? q->xhi : q->yhi;
      if (lo >= qlo) lo = qhi;
      if (qhi >= hi) hi = qlo;
      if (lo >= hi) return true;
    }
    if (q == child.last) break;
  }
  return false;
}

// How far the point lies in the push direction; a diagonal push measures
// along its diagonal (x + y or x - y).
int64_t reach_of_point(const bend_point& p, int dir) {
  const int64_t x = p.x, y = p.y;
  switch (dir) {
    case DIR_N: return y;
    case DIR_S: return -y;
    case DIR_E: return x;
    case DIR_NE: return x + y;
    case DIR_SW: return -(x + y);
    case DIR_SE: return x - y;
    case DIR_NW: return y - x;
    default: return -x;
  }
}

// A way round the box is the better the farther its nearest point lies in
// the push direction (it goes round the far side), then the shorter.
int64_t push_side_reach(const std::vector<bend_point>& walk, int dir) {
  int64_t least = INT64_MAX;
  for (const bend_point& p : walk) least = std::min(least, reach_of_point(p, dir));
  return least;
}

// The line bent round the box on the push side: the new line and the walk
// along the box; false when the line does not cross the box as a wire can
// go round it.
bool bend_line(const std::vector<bend_point>& line, const bend_region& region, int dir, int32_t width,
               std::vector<bend_point>* out, std::vector<bend_point>* walk, box_crossing* crossing) {
  if (!find_region_crossing(line, region, crossing)) return false;
  // Round a box the walk follows the box's detour, open on the side the
  // push comes from and split there so that a line meeting that side
  // goes round from its nearer half.  A box that names its own straight
  // way is gone round that way.
  if (region.detour_dir != 0) dir = region.detour_dir;
  if (!region_is_cut(region) && open_side_of_push(dir) != 0) {
    const std::vector<bend_point> w = box_detour_walk(region.box, *crossing, dir, std::max<int32_t>(width, 1));
    const std::vector<bend_point> corners(w.size() > 2 ? w.begin() + 1 : w.end(), w.size() > 2 ? w.end() - 1 : w.end());
    std::vector<bend_point> bent = splice_walk(line, *crossing, corners);
    if (!std::all_of(bent.begin(), bent.end(), inside_board)) return false;
    *out = std::move(bent);
    *walk = w;
    return true;
  }
  std::vector<bend_point> best, best_walk;
  int64_t best_reach = 0, best_length = 0;
  for (bend_way way : {bend_way::counter_clockwise, bend_way::clockwise}) {
    std::vector<bend_point> w{crossing->enter};
    for (const bend_point& p : corners_on_region_walk(region, *crossing, way)) w.push_back(p);
    if (!(w.back() == crossing->leave)) w.push_back(crossing->leave);
    const int64_t reach = push_side_reach(w, dir), length = region_walk_length(region, *crossing, way);
    if (best.empty() || reach > best_reach || (reach == best_reach && length < best_length)) {
      best = detour_round_region(line, region, *crossing, way);
      best_walk = w;
      best_reach = reach;
      best_length = length;
    }
  }
  if (!std::all_of(best.begin(), best.end(), inside_board)) return false;
  *out = best;
  *walk = best_walk;
  return true;
}

bool strictly_inside(const bend_point& p, const box_typ& b) {
  return p.x > b.xlo && p.x < b.xhi && p.y > b.ylo && p.y < b.yhi;
}

// Whether the point lies on a pad, pin or via that the wire ends on.
bool on_own_pad(const wire_typ* w, const bend_point& p, int layer) {
  for (const term_typ* t : {w->from, w->to}) {
    if (!t || !(t->isPinOrSmd() || t->isVia())) continue;
    for (const shape_typ* s = t->shape; s; s = s->next)
      if (s->zlo <= layer && layer <= s->zhi && p.x >= s->xlo && p.x <= s->xhi && p.y >= s->ylo && p.y <= s->yhi)
        return true;
  }
  return false;
}

// The point where a line from p straight in the push direction leaves the
// box.
bend_point exit_on_push_side(const bend_point& p, const box_typ& b, int dir) {
  switch (dir) {
    case DIR_N: return {p.x, b.yhi};
    case DIR_S: return {p.x, b.ylo};
    case DIR_E: return {b.xhi, p.y};
    default: return {b.xlo, p.y};
  }
}

// The direction from the box's centre towards the point, along the axis
// of the larger offset: the way out of the box that leads away from what
// the box was grown round.
int away_from_centre(const box_typ& b, const bend_point& p) {
  const int64_t dx = 2 * static_cast<int64_t>(p.x) - b.xlo - b.xhi, dy = 2 * static_cast<int64_t>(p.y) - b.ylo - b.yhi;
  if (std::llabs(dx) > std::llabs(dy)) return dx > 0 ? DIR_E : DIR_W;
  return dy >= 0 ? DIR_N : DIR_S;
}

// A wire that ends on its own pad inside the box cannot go round the box
// as a whole, and dropping the push for it would leave nearly every wire
// near a pin where it is.  The pad end stays: the line is carried on from
// it straight out of the box (in the direction, or with 0 or a diagonal
// one away from the box's centre), so that the walk round the box comes
// back to the pad from that side and only the short stretch into the pad
// is left inside.
// Whether that stretch keeps its clearance is for the checks after the
// push.  False when an end lies inside otherwise.
bool carry_pad_ends_out(const wire_typ* w, const box_typ& box, int dir, int layer, std::vector<bend_point>* line,
                        bool* front_carried, bool* back_carried = nullptr) {
  *front_carried = false;
  if (back_carried) *back_carried = false;
  if (line->size() < 2) return false;
  for (int end = 0; end < 2; ++end) {
    const bend_point p = end == 0 ? line->front() : line->back();
    if (!strictly_inside(p, box)) continue;
    if (!on_own_pad(w, p, layer)) return false;
    // A diagonal push has no side of the box straight ahead: the end
    // leaves the way it lies from the box's centre.
    const bool straight = dir >= DIR_N && dir <= DIR_W;
    const bend_point out = exit_on_push_side(p, box, straight ? dir : away_from_centre(box, p));
    if (!inside_board(out)) return false;
    if (end == 0) {
      line->insert(line->begin(), out);
      *front_carried = true;
    } else {
      line->push_back(out);
      if (back_carried) *back_carried = true;
    }
  }
  return true;
}

// A stretch whose end on the old line lies inside the box of what it must
// go round cannot go round it from there: the range takes in the wire's
// shapes before (or after) it until its ends lie outside.  The wire's own
// end on its own pad is kept where it is (the fit carries it out of the
// box).  False when the wire ends inside the box elsewhere, or when a
// shape taken in is the only copper joining its net's other copper there.
bool widen_range_out_of(push_node& n, const box_typ& box) {
  if (!strictly_inside(n.path.front(), box) && !strictly_inside(n.path.back(), box)) return true;
  const std::vector<shape_typ*> shapes = bendable_shapes(n.wire, n.layer);
  auto f = std::find(shapes.begin(), shapes.end(), n.first);
  auto l = std::find(shapes.begin(), shapes.end(), n.last);
  if (f == shapes.end() || l == shapes.end()) return false;
  const int32_t half = (n.first->diameter + 1) / 2;
  auto take_in = [&](const shape_typ* s) {
    const std::vector<bend_point> old{{s->xpt, s->ypt}, {s->xsize, s->ysize}};
    return !own_net_joins_stretch(n.wire, old, half, n.layer);
  };
  while (strictly_inside(n.path.front(), box)) {
    if (f == shapes.begin() && on_own_pad(n.wire, n.path.front(), n.layer)) break;
    if (f == shapes.begin() || !take_in(*(f - 1))) return false;
    --f;
    n.first = *f;
    n.path.insert(n.path.begin(), {n.first->xpt, n.first->ypt});
  }
  while (strictly_inside(n.path.back(), box)) {
    if (l + 1 == shapes.end() && on_own_pad(n.wire, n.path.back(), n.layer)) break;
    if (l + 1 == shapes.end() || !take_in(*(l + 1))) return false;
    ++l;
    n.last = *l;
    n.path.push_back({n.last->xsize, n.last->ysize});
  }
  return true;
}

// The stretch of a new path fitted round the terminals (and other objects
// a push cannot move) it hits, before its obstacles are collected: -1 when
// it cannot go round one.  However many it meets, each is gone round in
// turn (a wire pushed along a row of pads goes round every pad of the
// row); one met again after the stretch went round it cannot be got past
// that way, and the stretch would only go round it in circles.
int fit_round_fixed(push_node& n) {
  std::vector<const shape_typ*> gone_round;
  for (;;) {
    const shape_list pieces = stretch_shapes(n, n.path);
    shape_typ* hit = nullptr;
    shape_typ* hitting = nullptr;
    for (const auto& p : pieces) {
      shape_typ& s = *p;
      hitting = &s;
      ZoneSearch* z = zone_search_around_box(&s, conflict_search_box(&s), n.layer, 0, 0);
      while (shape_typ* r = zone_search_next(z)) {
        if (r->isDeleted() || r->isFixedTermShape() || !r->p_object) continue;
        if (r->objKind() == OBJ_WIRE && !(r->wire() && stays_above(n, r->wire()))) continue;
        if (r->canHaveNet() && r->getNet() == n.wire->net()) continue;
        if (r->objKind() == OBJ_TERM && (r->term() == n.wire->from || r->term() == n.wire->to)) continue;
        if (!wires_conflict(&s, r, n.layer, n.layer)) continue;
        // A via that may be shoved is left to a node of its own, and so is
        // one that a wire moved whole with its vias carries: gone round
        // first, the stretch would keep its bend round the spot that wire
        // and its vias then leave.
        if (r->objKind() == OBJ_TERM && r->term() && r->term()->isVia() && !via_moved_above(n, r->term()) &&
            (via_may_move(r, n.layer, n.dir) || carried_by_link(n, r->term())))
          continue;
        {
          hit = r;
          break;
        }
      }
      z->release();
      if (hit) break;
    }
    if (!hit) return 0;
    if (std::find(gone_round.begin(), gone_round.end(), hit) != gone_round.end()) break;
    gone_round.push_back(hit);
    std::vector<bend_point> line, walk;
    box_crossing crossing;
    // A stretch at 45 degrees goes round a round pad along its cut
    // corners; the box of the cut region decides how far the range must
    // reach and where a pad end is carried out to.
    // Pushed at 45 degrees, a stretch at 45 degrees or a straight one goes
    // round a pad that is not round along the far side of the diamond
    // round it, and round the box where it cannot.
    bend_region region, diamond;
    const bool slanted = clearance_diamond(hit, hitting, n.layer, n.dir, &diamond);
    if (!clearance_octagon(hit, n.first, n.layer, &region)) region = {clearance_box(hit, n.first, n.layer), 0, {}, 0};
    std::vector<bend_point> carried;
    bool front_carried = false, back_carried = false, bent = false;
    for (const bend_region* way : {slanted ? &diamond : nullptr, &region}) {
      if (!way) continue;
      const box_typ& box = way->box;
      if (!widen_range_out_of(n, box)) continue;
      // An end on the wire's own pad inside the box stays on the pad and
      // leaves it away from what the stretch goes round.
      carried = n.path;
      if (!carry_pad_ends_out(n.wire, box, 0, n.layer, &carried, &front_carried, &back_carried)) continue;
      // The walk comes back to a carried end from the side it leaves the
      // box to: the detour is open on the other side.
      const int detour_dir = front_carried  ? away_from_centre(box, n.path.front())
                             : back_carried ? away_from_centre(box, n.path.back())
                                            : n.dir;
      if (!bend_line(carried, *way, detour_dir, n.first->diameter, &line, &walk, &crossing)) continue;
      if (!(line.front() == carried.front()) || !(line.back() == carried.back())) continue;
      bent = true;
      break;
    }
    if (!bent) break;
    if (front_carried) line.insert(line.begin(), n.path.front());
    if (back_carried) line.push_back(n.path.back());
    n.path = line;
    // What pushes the children is the path less its ends on the old line.
    n.walk.assign(n.path.size() > 2 ? n.path.begin() + 1 : n.path.begin(),
                  n.path.size() > 2 ? n.path.end() - 1 : n.path.end());
  }
  n.shortfall = INT32_MAX;
  return -1;
}

// The shape that pushes the child: the parent's pusher shape on the
// child's layer, or a rectangle over the parent's walk owned by its wire
// (so that the clearance kept is the one between the two wires).  Of a
// wire moved whole with its vias only the shapes that come too close to
// the hit shape push it: its box spans both vias and the sweep.
bool pusher_for_child(const push_node& parent, int layer, shape_typ* out, shape_typ* hit = nullptr) {
  if (parent.kind == 2 || parent.kind == 6) {
    if (parent.walk.empty()) return false;
    *out = *parent.first;
    out->next = nullptr;
    out->setZoned(false);
    out->setShapeKind(RECTANGLE);
    out->setDir(DIR_N);
    const int32_t half = (parent.first->diameter + 1) / 2;
    int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
    for (const bend_point& p : parent.walk) {
      xlo = std::min(xlo, p.x), ylo = std::min(ylo, p.y);
      xhi = std::max(xhi, p.x), yhi = std::max(yhi, p.y);
    }
    out->set(xlo - half, ylo - half, xhi + half, yhi + half);
    return true;
  }
  bool found = false;
  for (shape_typ* s = parent.pusher; s; s = s->next) {
    if (s->zlo > layer || s->zhi < layer) continue;
    if (rigid_link_node(parent) && hit && !wires_conflict(s, hit, layer, layer)) continue;
    if (!found) {
      *out = *s;
      out->next = nullptr;
      out->setZoned(false);
      out->setShapeKind(RECTANGLE);
      out->setDir(DIR_N);
      out->setLayer(layer);
      found = true;
    } else {
      out->set(std::min(out->xlo, s->xlo), std::min(out->ylo, s->ylo), std::max(out->xhi, s->xhi),
               std::max(out->yhi, s->yhi));
    }
  }
  return found;
}

// The one shape of a terminal's shapes pushing on the layer (a root of
// kind 9), none when it pushes with several there: their union is a box.
shape_typ* round_pusher_shape(const push_node& parent, int layer) {
  if (parent.kind != 9) return nullptr;
  shape_typ* found = nullptr;
  for (shape_typ* s = parent.pusher; s; s = s->next) {
    if (s->zlo > layer || s->zhi < layer) continue;
    if (found) return nullptr;
    found = s;
  }
  return found;
}

// The child's new path round the box: the stretch of its wire that enters
// the pusher's clearance box goes round the box on the push side (round
// its cut corners when a round pad pushes a wire at 45 degrees).
int make_box_detour_path(const push_node& parent, push_node& child, shape_typ* hit) {
  wire_typ* w = hit->wire();
  const int layer = hit->zlo;
  std::vector<shape_typ*> shapes = bendable_shapes(w, layer);
  if (shapes.empty()) return -1;
  shape_typ pusher;
  if (!pusher_for_child(parent, layer, &pusher, hit)) return -1;
  // Pushed at 45 degrees by what does not bend (an expelled pad, a via),
  // a wire at 45 degrees goes round a round pad along its octagon, and a
  // wire at 45 degrees or a straight one round any other along the
  // diamond of slanted sides round the pusher's box; round the box where
  // it cannot.  A wire that pushes has its stretch offset beside it
  // first: the box of a long slanted stretch is no outline of it.
  const bool diagonal = parent.dir >= DIR_NE && parent.dir <= DIR_NW && parent.kind != 2 && parent.kind != 6;
  shape_typ* round = round_pusher_shape(parent, layer);
  if (!round && diagonal && parent.kind == 3 && parent.existing && parent.existing->shapeKind() == CIRCLE)
    round = parent.existing;
  bend_region slanted;
  const bool cut = (round && clearance_octagon(round, hit, layer, &slanted)) ||
                   (diagonal && !round && clearance_diamond(&pusher, hit, layer, parent.dir, &slanted));
  bend_region boxed{clearance_box(&pusher, shapes.front(), layer), 0, {}, 0};
  std::vector<bend_point> old_line, line, walk;
  bool front_carried = false;
  box_crossing crossing;
  bool bent = false;
  for (bend_region* region : {cut ? &slanted : nullptr, !cut || diagonal ? &boxed : nullptr}) {
    if (!region) continue;
    old_line = points_of(w);
    if (!carry_pad_ends_out(w, region->box, child.dir, layer, &old_line, &front_carried)) continue;
    if (!bend_line(old_line, *region, child.dir, shapes.front()->diameter, &line, &walk, &crossing)) continue;
    bent = true;
    break;
  }
  if (!bent) return -1;
  // A carried-on end is no shape of the wire: the range ends at the shape
  // next to it.
  const size_t shift = front_carried ? 1 : 0;
  const size_t first = crossing.first >= shift ? crossing.first - shift : 0;
  const size_t last = std::min(crossing.last >= shift ? crossing.last - shift : 0, shapes.size() - 1);
  child.wire = w;
  child.layer = layer;
  child.first = shapes[first];
  child.last = shapes[last];
  child.path.assign(1, {child.first->xpt, child.first->ypt});
  for (const bend_point& p : walk)
    if (!(p == child.path.back())) child.path.push_back(p);
  const bend_point end{child.last->xsize, child.last->ysize};
  if (!(end == child.path.back())) child.path.push_back(end);
  child.walk = walk;
  // Copper of the net that only the old stretch reaches would be left
  // dangling; what the new stretch touches of its own net joins nothing
  // that was not joined.
  std::vector<bend_point> old_stretch{crossing.enter};
  for (size_t i = crossing.first + 1; i <= crossing.last; ++i) old_stretch.push_back(old_line[i]);
  old_stretch.push_back(crossing.leave);
  if (own_net_joins_stretch(w, old_stretch, (shapes.front()->diameter + 1) / 2, layer)) return -1;
  return fit_round_fixed(child);
}

// The child takes the stretch of its wire that the outline replaces, as
// long as the new path stays on the board and leaves no other copper of its
// net cut off from the stretch; the outline is used up.
int child_along_outline(push_node& child, wire_typ* w, int layer, shape_typ* outline,
                        const std::vector<shape_typ*>& shapes) {
  if (!outline) return -1;
  substitute_path sub;
  const bool made = get_substitute_path(outline, shapes, 0, shapes.size() - 1, false, false, &sub);
  delete_shape_chain(outline, false);
  if (!made) return -1;
  for (const bend_point& p : sub.points)
    if (!inside_board(p)) return -1;
  child.wire = w;
  child.layer = layer;
  child.first = shapes[sub.first];
  child.last = shapes[sub.last];
  child.path = sub.points;
  child.walk = sub.walk;
  std::vector<bend_point> old_stretch{sub.walk.front()};
  for (size_t i = sub.first; i < sub.last; ++i) old_stretch.push_back({shapes[i]->xsize, shapes[i]->ysize});
  old_stretch.push_back(sub.walk.back());
  if (own_net_joins_stretch(w, old_stretch, (shapes.front()->diameter + 1) / 2, layer)) return -1;
  return fit_round_fixed(child);
}

// The child's new path along the parent's: the wire takes in a copy of the
// parent's new stretch offset to the push side by the spacing the two wires
// keep, joined back to the parent's old line at its ends.  Where the
// parent's stretch turns (round a pad, along a staircase) the copy follows
// it closely, where the box of the whole stretch would carry the child far
// out, past its own end or into copper that cannot move.
int make_offset_path(const push_node& parent, push_node& child, shape_typ* hit) {
  if ((parent.kind != 2 && parent.kind != 6) || !parent.first || parent.walk.size() < 2) return -1;
  wire_typ* w = hit->wire();
  const int layer = hit->zlo;
  std::vector<shape_typ*> shapes = bendable_shapes(w, layer);
  if (shapes.empty()) return -1;
  shape_typ *chain = nullptr, *tail = nullptr;
  for (size_t i = 0; i + 1 < parent.walk.size(); ++i) {
    const bend_point& a = parent.walk[i];
    const bend_point& b = parent.walk[i + 1];
    if (a == b) continue;
    shape_typ* s = create_path_shape(parent.wire, OBJ_WIRE, a.x, a.y, b.x, b.y, parent.first->diameter, 0, layer);
    s->next = nullptr;
    if (tail) tail->next = s;
    else chain = s;
    tail = s;
  }
  if (!chain) return -1;
  // A pusher with crosstalk rules pushes with the whole run its stretch
  // makes with its own shapes in line with it.
  const bool parent_crosstalk = wire_has_crosstalk_rule(parent.wire);
  if (parent_crosstalk) {
    shape_typ* merged = merge_chain_with_wire(chain);
    delete_shape_chain(chain, false);
    chain = merged;
    if (!chain) return -1;
  }
  const int32_t spacing = push_obstacle_clearance(chain, hit, hit, child.dir,
                                                  parent_crosstalk || wire_has_crosstalk_rule(w), false);
  shape_typ* outline = nullptr;
  // A pusher that stays where it is (a segment pushing off its neighbour)
  // keeps its own line: the copy runs beside it without joining back to
  // its ends, so only a wire crossing the copy twice takes it in.
  offset_wire_chain(child.dir, chain, spacing, hit->diameter, &outline, nullptr, parent.kind == 6, nullptr);
  delete_shape_chain(chain, false);
  return child_along_outline(child, w, layer, outline, shapes);
}

// With jogs at 45 degrees, the copies that a wire pushed straight by a
// pusher that does not bend (a pusher path, a via, an expelled pad) keeps
// beside each slanted piece of that pusher on the layer, each the spacing
// of that piece and the wire away on the push side.
std::vector<std::pair<bend_point, bend_point>> jog_copies(const push_node& parent, int layer, shape_typ* hit) {
  std::vector<std::pair<bend_point, bend_point>> out;
  auto take = [&](const bend_point& a, const bend_point& b, shape_typ* piece) {
    bend_point ca, cb;
    if (jog_copy_of_segment(a, b, parent.dir, required_separation(piece, hit), &ca, &cb)) out.push_back({ca, cb});
  };
  // A pusher path's rectangle stands for the path: its slanted line is
  // what the wire keeps beside.
  shape_typ* e = parent.existing;
  if (parent.kind == 4 && e && e->objKind() == OBJ_WIRE && e->isPath() && e->zlo <= layer && layer <= e->zhi)
    take({e->xpt, e->ypt}, {e->xsize, e->ysize}, e);
  for (shape_typ* s = parent.pusher; s; s = s->next)
    if (s->isPath() && s->objKind() == OBJ_WIRE && s->zlo <= layer && layer <= s->zhi)
      take({s->xpt, s->ypt}, {s->xsize, s->ysize}, s);
  return out;
}

// The child's new path round the pusher's clearance box with the corner on
// the push side cut off by the copies beside the pusher's slanted pieces:
// the wire runs beside a slanted pusher at 45 degrees, jogging onto and
// off that line, rather than round the whole box.
int make_jog_path(const push_node& parent, push_node& child, shape_typ* hit,
                  const std::vector<std::pair<bend_point, bend_point>>& copies) {
  wire_typ* w = hit->wire();
  const int layer = hit->zlo;
  std::vector<shape_typ*> shapes = bendable_shapes(w, layer);
  if (shapes.empty()) return -1;
  shape_typ pusher;
  if (!pusher_for_child(parent, layer, &pusher, hit)) return -1;
  const box_typ box = clearance_box(&pusher, shapes.front(), layer);
  shape_typ *l = nullptr, *t = nullptr, *r = nullptr, *b = nullptr;
  box_sides(box.xlo, box.ylo, box.xhi, box.yhi, shapes.front(), shapes.front(), &l, &t, &r, &b);
  shape_typ* detour = box_detour(box, l, t, r, b, std::max<int32_t>(shapes.front()->diameter, 1), true,
                                 open_side_of_push(child.dir));
  for (shape_typ* side : {l, t, r, b}) delete_shape_chain(side, false);
  shape_typ* outline = detour;
  for (const auto& c : copies) {
    if (!outline) break;
    shape_typ* copy = create_path_shape(w, OBJ_WIRE, c.first.x, c.first.y, c.second.x, c.second.y,
                                        shapes.front()->diameter, 0, layer);
    copy->next = nullptr;
    shape_typ* spliced = push_splice_paths(outline, copy);
    delete_shape_chain(copy, false);
    delete_shape_chain(outline, false);
    outline = spliced;
  }
  return child_along_outline(child, w, layer, outline, shapes);
}

// The child's new path: pushed by a wire, along that wire's new stretch;
// round the box of what pushes it when that fails (the copy meets the
// child once, or runs where the child may not go) or a rigid object
// pushes.
int make_new_path(const push_node& parent, push_node& child, shape_typ* hit) {
  int32_t offset_shortfall = 0;
  // In an edit with jogs not allowed a pushing wire takes the wire it
  // pushes round the box of its new stretch, which moves the pushed
  // stretch over whole, not along a copy that jogs where the pusher does;
  // a pusher that stays where it is keeps its copy.
  const bool offset = parent.kind == 6 || (parent.kind == 2 && (!push_engine_state.interactive_checking || push_allow_jog() != 0));
  // With jogs at 45 degrees a wire pushed straight by a slanted pusher
  // that does not bend runs beside it, or the push fails.
  const bool rigid_pusher = parent.kind == 1 || parent.kind == 3 || parent.kind == 4 || parent.kind == 7;
  if (rigid_pusher && child.dir >= DIR_N && child.dir <= DIR_W && jog_mode_two()) {
    const auto copies = jog_copies(parent, hit->zlo, hit);
    if (!copies.empty()) return make_jog_path(parent, child, hit, copies);
  }
  if (offset) {
    if (make_offset_path(parent, child, hit) == 0) return 0;
    offset_shortfall = child.shortfall;
    child.shortfall = 0;
  }
  if (make_box_detour_path(parent, child, hit) == 0) return 0;
  child.shortfall = std::max(offset_shortfall, child.shortfall);
  return -1;
}

// The box of what the parent pushes with on the layer: its pusher shapes
// there, or the walk of its new stretch.
bool parent_push_box(const push_node& parent, int layer, box_typ* out) {
  shape_typ pusher;
  if (!pusher_for_child(parent, layer, &pusher)) return false;
  out->set(pusher.xlo, pusher.ylo, pusher.xhi, pusher.yhi);
  return true;
}

// Stretches the via's pusher shapes over its move in the direction: the
// side ahead moves by the move, so that each covers the sweep from the old
// place to the new one.
void push_offset_shape_chain(shape_typ* chain, int32_t dx, int32_t dy, int dir) {
  for (shape_typ* s = chain; s; s = s->next) {
    switch (dir) {
      case DIR_N: s->yhi += dy; break;
      case DIR_S: s->ylo += dy; break;
      case DIR_E: s->xhi += dx; break;
      case DIR_W: s->xlo += dx; break;
      default: break;
    }
  }
}

// The direction a via hit by the parent moves in: the parent's when it
// keeps its direction, else off the centre of what pushes it, sideways to
// the parent's own direction.
int via_child_direction(const push_node& parent, const box_typ& p, const term_typ* via) {
  const int d = parent.dir;
  if (parent.fixes_direction && d >= DIR_N && d <= DIR_W) return d;
  const int64_t cx = (static_cast<int64_t>(p.xlo) + p.xhi) / 2, cy = (static_cast<int64_t>(p.ylo) + p.yhi) / 2;
  if (d == DIR_E || d == DIR_W) return cy < via->y ? DIR_N : cy > via->y ? DIR_S : d;
  if (d == DIR_N || d == DIR_S) return cx < via->x ? DIR_E : cx > via->x ? DIR_W : d;
  if (std::llabs(via->y - cy) < std::llabs(via->x - cx)) return cy < via->y ? DIR_N : DIR_S;
  return cx < via->x ? DIR_E : DIR_W;
}

// The via's new place beyond what pushes it, its pads the clearance past
// that on the via grid, and the shapes standing for it over the move.
int make_via_new_path(const push_node& parent, push_node& child, shape_typ* hit) {
  term_typ* via = hit->term();
  if (!via || !via->isVia() || via->fixed()) return -1;
  const int layer = hit->zlo;
  box_typ p;
  if (!parent_push_box(parent, layer, &p)) return -1;
  shape_typ pusher;
  pusher_for_child(parent, layer, &pusher);
  int32_t a = objects_conflict(&pusher, hit, layer);
  const int dir = via_child_direction(parent, p, via);
  int32_t pads_lo_x = INT32_MAX, pads_lo_y = INT32_MAX, pads_hi_x = INT32_MIN, pads_hi_y = INT32_MIN;
  for (shape_typ* s = via->shape; s; s = s->next) {
    pads_lo_x = std::min(pads_lo_x, s->xlo), pads_lo_y = std::min(pads_lo_y, s->ylo);
    pads_hi_x = std::max(pads_hi_x, s->xhi), pads_hi_y = std::max(pads_hi_y, s->yhi);
    if (s->zlo <= layer && layer <= s->zhi) a = std::max(a, objects_conflict(&pusher, s, layer));
  }
  int32_t dx = 0, dy = 0;
  switch (dir) {
    case DIR_N: dy = snap_y_to_via_grid(via->y + p.yhi + a - pads_lo_y, via->p_pads, 1) - via->y; break;
    case DIR_S: dy = snap_y_to_via_grid(via->y + p.ylo - pads_hi_y - a, via->p_pads, -1) - via->y; break;
    case DIR_E: dx = snap_x_to_via_grid(via->x + p.xhi + a - pads_lo_x, via->p_pads, 1) - via->x; break;
    case DIR_W: dx = snap_x_to_via_grid(via->x + p.xlo - pads_hi_x - a, via->p_pads, -1) - via->x; break;
    default: return -1;
  }
  // A move against its direction would carry the via back through what
  // pushes it.
  if ((dir == DIR_N && dy <= 0) || (dir == DIR_S && dy >= 0) || (dir == DIR_E && dx <= 0) || (dir == DIR_W && dx >= 0))
    return -1;
  for (const shape_typ* s = via->shape; s; s = s->next)
    if (!inside_board({s->xlo + dx, s->ylo + dy}) || !inside_board({s->xhi + dx, s->yhi + dy})) return -1;
  child.dir = dir;
  child.fixes_direction = true;
  child.via = via;
  child.dx = dx;
  child.dy = dy;
  child.existing = via->shape;
  child.pusher_owner = via;
  child.pusher = terminal_push_shapes(via->shape, dir);
  child.owns_pusher = true;
  if (!child.pusher) return -1;
  push_offset_shape_chain(child.pusher, dx, dy, dir);
  push_offsets().add(via->shape, dx, dy);
  return 0;
}

// The node's new geometry: a root's new path is the caller's path alone, a
// wire child's the whole stretch that replaces its range; a rigid node's
// its pusher shapes.
shape_list node_geometry(const push_node& n) {
  shape_list out;
  if (n.wire && !rigid_link_node(n)) {
    out = stretch_shapes(n, n.parent ? n.path : n.walk);
    if (out.empty() || !wire_has_crosstalk_rule(n.wire)) return out;
    // A wire with crosstalk rules meets what runs beside the whole run its
    // stretch makes with its own shapes in line with it.
    for (size_t i = 0; i + 1 < out.size(); ++i) out[i]->next = out[i + 1].get();
    shape_typ* merged = merge_chain_with_wire(out.front().get());
    out.clear();
    for (shape_typ* s = merged; s; s = s->next) out.push_back(loose_copy(*s));
    delete_shape_chain(merged, false);
    return out;
  }
  for (shape_typ* s = n.pusher; s; s = s->next) out.push_back(loose_copy(*s));
  return out;
}

// The distance O must move in the direction to clear P, over the layers
// they share with the largest clearance there; 0 without one.
int32_t link_needed_distance(shape_typ* p, shape_typ* o, int dir) {
  const int lo = std::max<int>(p->zlo, o->zlo), hi = std::min<int>(p->zhi, o->zhi);
  if (lo > hi) return 0;
  int32_t c = 0;
  for (int z = lo; z <= hi; ++z) c = std::max(c, objects_conflict(p, o, z));
  switch (dir) {
    case DIR_N: return p->yhi + c - o->ylo;
    case DIR_S: return o->yhi + c - p->ylo;
    case DIR_E: return p->xhi + c - o->xlo;
    case DIR_W: return o->xhi + c - p->xlo;
    default: return 0;
  }
}

// The ends of the wires of the shapes, each once.
std::vector<term_typ*> ends_of_links(const std::vector<shape_typ*>& links) {
  std::vector<term_typ*> out;
  for (const shape_typ* s : links)
    for (term_typ* t : {s->wire()->from, s->wire()->to})
      if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  return out;
}

// Makes the node the move of wires whole with their ends by (dx, dy): the
// first shape's wire, and the wires of the further shapes that share ends
// with it.  Its pusher is the wires' moved copies followed by their ends'
// shapes stretched over the move.
void set_link_move(push_node& node, const std::vector<shape_typ*>& links, int dir, int32_t dx, int32_t dy) {
  shape_typ* shape = links.front();
  wire_typ* w = shape->wire();
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (shape_typ* s : links) {
    auto* copy = new shape_typ();
    *copy = *s;
    copy->next = nullptr;
    copy->setZoned(false);
    copy->setPoints(s->xpt + dx, s->ypt + dy, s->xsize + dx, s->ysize + dy);
    copy->refresh();
    if (tail) tail->next = copy;
    else head = copy;
    tail = copy;
  }
  node.kind = rigid_link_kind(shape);
  node.dir = dir;
  node.fixes_direction = true;
  node.wire = w;
  node.layer = shape->zlo;
  node.first = node.last = shape;
  node.links = links;
  node.link_ends = ends_of_links(links);
  node.existing = shape;
  node.pusher_owner = w;
  node.dx = dx;
  node.dy = dy;
  node.pusher = head;
  node.owns_pusher = true;
  for (term_typ* t : node.link_ends) {
    shape_typ* ends = terminal_push_shapes_of(t, dir);
    if (!ends) continue;
    push_offset_shape_chain(ends, dx, dy, dir);
    tail->next = ends;
    while (tail->next) tail = tail->next;
  }
  push_offsets().add(head, dx, dy);
}

// The direction a wire moved whole with its two ends takes: the push's.
// Pushed diagonally, a straight wire moves across itself by the part of
// the push that leads that way (a horizontal one north or south, a
// vertical one east or west), as its vias move along one axis; a slanted
// one does not move (0).
int link_move_direction(int dir, const shape_typ* hit) {
  if (dir >= DIR_N && dir <= DIR_W) return dir;
  if (dir < DIR_NE || dir > DIR_NW) return 0;
  const int cls = push_line_class(hit);
  if (cls == 2) return dir == DIR_NE || dir == DIR_NW ? DIR_N : DIR_S;
  if (cls == 1) return dir == DIR_NE || dir == DIR_SE ? DIR_E : DIR_W;
  return 0;
}

// The new place of a wire moved whole with its two ends: the wire and
// every shape of its ends move in that direction by the most any of them
// must to clear the parent's new geometry, the first via onto its grid;
// the pusher is the wire's moved copy followed by its ends' shapes
// stretched over the move.
int make_link_new_path(const push_node& parent, push_node& child, shape_typ* hit,
                       const std::vector<shape_typ*>& group) {
  const int dir = link_move_direction(parent.dir, hit);
  if (dir == 0 || rigid_link_kind(hit) == 0) return -1;
  std::vector<shape_typ*> links{hit};
  links.insert(links.end(), group.begin(), group.end());
  const std::vector<term_typ*> ends = ends_of_links(links);
  int32_t c = 0;
  for (const auto& p : node_geometry(parent)) {
    for (shape_typ* l : links) c = std::max(c, link_needed_distance(p.get(), l, dir));
    for (const term_typ* t : ends)
      for (shape_typ* s = t->shape; s; s = s->next) c = std::max(c, link_needed_distance(p.get(), s, dir));
  }
  if (c <= 0) return -1;
  const bool vertical = dir == DIR_N || dir == DIR_S;
  const int sign = dir == DIR_N || dir == DIR_E ? 1 : -1;
  // A via end lands on its via grid; between free points only the first
  // wire's first point lands on the wire grid of its layer.
  const term_typ* lead = ends.front();
  for (const term_typ* t : ends)
    if (t->isVia()) {
      lead = t;
      break;
    }
  int32_t move = 0;
  if (lead->isVia()) {
    const int32_t at = vertical ? lead->y : lead->x;
    move = (vertical ? snap_y_to_via_grid(at + sign * c, lead->p_pads, sign)
                     : snap_x_to_via_grid(at + sign * c, lead->p_pads, sign)) - at;
  } else {
    const int32_t at = vertical ? hit->ypt : hit->xpt;
    move = (vertical ? snap_y_to_wire_grid(at + sign * c, hit->zlo, hit->diameter, sign)
                     : snap_x_to_wire_grid(at + sign * c, hit->zlo, hit->diameter, sign)) - at;
  }
  // A move against its direction would carry the wire back through what
  // pushes it.
  if (move * sign <= 0) return -1;
  const int32_t dx = vertical ? 0 : move, dy = vertical ? move : 0;
  for (const term_typ* t : ends)
    for (const shape_typ* s = t->shape; s; s = s->next)
      if (!inside_board({s->xlo + dx, s->ylo + dy}) || !inside_board({s->xhi + dx, s->yhi + dy})) return -1;
  for (const shape_typ* l : links)
    if (!inside_board({l->xpt + dx, l->ypt + dy}) || !inside_board({l->xsize + dx, l->ysize + dy})) return -1;
  set_link_move(child, links, dir, dx, dy);
  return 0;
}

int push_node_tree(push_node& n, push_run& run);
int push_make_child_nodes(push_node& n, push_run& run);

// Wires the node hits that move whole with their ends and share an end
// (segments in a line through a free point or a via) move as one: moved
// apart, each would carry the shared end its own way, and as followers of
// each other neither would move.  The first of each chain takes the rest
// along; they are dropped as obstacles of their own.
void group_joined_links(push_node& n) {
  for (size_t i = 0; i < n.obstacles.size(); ++i) {
    obstacle_record& lead = n.obstacles[i];
    if (lead.state < 0 || movable_link_kind(n, lead.shape) == 0) continue;
    const int kind = movable_link_kind(n, lead.shape);
    std::vector<shape_typ*> chain{lead.shape};
    for (bool grew = true; grew;) {
      grew = false;
      const std::vector<term_typ*> ends = ends_of_links(chain);
      for (size_t j = i + 1; j < n.obstacles.size(); ++j) {
        obstacle_record& o = n.obstacles[j];
        if (o.state < 0 || movable_link_kind(n, o.shape) != kind || o.shape->zlo != lead.shape->zlo) continue;
        if (std::find(chain.begin(), chain.end(), o.shape) != chain.end()) continue;
        const wire_typ* w = o.shape->wire();
        if (std::find(ends.begin(), ends.end(), w->from) == ends.end() &&
            std::find(ends.begin(), ends.end(), w->to) == ends.end())
          continue;
        chain.push_back(o.shape);
        lead.link_turn = lead.link_turn || o.link_turn;
        o.state = -2;
        grew = true;
      }
    }
    lead.group.assign(chain.begin() + 1, chain.end());
  }
}

// Of a pusher that stays (a root of kind 6 or 9) with vias shoved: the
// first via of another net near the box of its whole new geometry that a
// wire of its own holds there (so that no bend of wiring moves it), or the
// segment joining such a via to another; none without one.  *link tells
// which.  Moved first, it leaves the wires the pusher then bends a way
// past where it stood.
shape_typ* via_blocking_stayer(const push_node& n, const shape_list& pushers, bool* link) {
  *link = false;
  if (n.parent || (n.kind != 6 && n.kind != 9) || !push_engine_state.via_push || push_engine_state.test_only)
    return nullptr;
  if (pushers.empty()) return nullptr;
  shape_typ around;
  around = *pushers.front();
  around.next = nullptr;
  around.setZoned(false);
  around.setShapeKind(RECTANGLE);
  around.setDir(DIR_N);
  around.set(n.push_box.xlo, n.push_box.ylo, n.push_box.xhi, n.push_box.yhi);
  int lo = INT32_MAX, hi = INT32_MIN;
  for (const auto& p : pushers) lo = std::min<int>(lo, p->zlo), hi = std::max<int>(hi, p->zhi);
  around.setLayers(lo, hi);
  const net_typ* net = node_net(n);
  shape_typ* found = nullptr;
  for (int l = lo; l <= hi && !found; ++l) {
    ZoneSearch* z = zone_search_around_box(&around, conflict_search_box(&around), l, 0, 0);
    while (shape_typ* r = zone_search_next(z)) {
      if (r->isDeleted() || r->objKind() != OBJ_TERM || !r->term() || !r->term()->isVia()) continue;
      term_typ* t = r->term();
      if ((net && t->net() == net) || r->p_object == n.pusher_owner || via_moved_above(n, t)) continue;
      if (!push_object_blocked(r, l) || !via_may_move(r, l, n.dir) || !wires_conflict(&around, r, l, l)) continue;
      if (shape_typ* s = rigid_link_at(t); s && movable_link_kind(n, s) != 0) {
        *link = true;
        found = s;
      } else {
        found = r;
      }
      break;
    }
    z->release();
  }
  return found;
}

// Finds what the node's new geometry hits, orders it and makes a child for
// each wire that its push must move, with the child's new path.
// With vias shoved, *via_turn tells that the node's one child is a via to
// be moved before the node looks again.
int expand_node(push_node& n, push_run& run, bool* via_turn) {
  *via_turn = false;
  const shape_list pushers = node_geometry(n);
  n.push_box = push_box_of(pushers);
  bool link = false;
  if (shape_typ* first = via_blocking_stayer(n, pushers, &link)) {
    n.obstacles.assign(1, {first, 0, link, {}});
    *via_turn = true;
    return push_make_child_nodes(n, run);
  }
  if (collect_from(n, pushers) < 0) return -1;
  if (n.obstacles.empty()) return 0;
  group_joined_links(n);
  // Vias in the way are shoved one at a time, each moved before the node
  // looks again at what its geometry hits: moved together, two of them
  // (or a via and a wire) that each other's moves meet would be pushed by
  // two nodes at once, and what a moved via carries along is found where
  // it went.  The farthest goes first, so that the nearer ones find room.
  // A trial moves nothing, so it cannot take turns.
  // A wire met through a via it moves whole with goes before any via, the
  // nearest first: it carries that via and the other one along.
  if (push_engine_state.via_push && !push_engine_state.test_only) {
    const obstacle_record* pick = nullptr;
    for (const obstacle_record& o : n.obstacles)
      if (o.state >= 0 && o.link_turn && (!pick || push_shape_before(o.shape, pick->shape, n.dir, n.push_box))) pick = &o;
    if (!pick)
      for (const obstacle_record& o : n.obstacles)
        if (o.state >= 0 && o.shape->objKind() == OBJ_TERM &&
            (!pick || push_term_shape_behind(pick->shape, o.shape, n.dir)))
          pick = &o;
    if (pick) {
      const obstacle_record only = *pick;
      n.obstacles.assign(1, only);
      *via_turn = true;
      return push_make_child_nodes(n, run);
    }
  }
  order_obstacles(n, push_box_of(pushers));
  // A wire ending on a via that the push moves follows the via: the via's
  // node carries its end along, and bending it as well would pull it two
  // ways.
  for (obstacle_record& o : n.obstacles) {
    if (o.state < 0 || o.shape->objKind() != OBJ_WIRE || !o.shape->wire()) continue;
    const wire_typ* w = o.shape->wire();
    for (const obstacle_record& v : n.obstacles) {
      if (v.state < 0 || &v == &o) continue;
      const term_typ* moved = v.shape->objKind() == OBJ_TERM ? v.shape->term() : nullptr;
      if (moved && (moved == w->from || moved == w->to)) o.state = -2;
      // So does one ending on an end of wires moved whole (the wires moved
      // whole with them were grouped already).
      if (!moved && movable_link_kind(n, v.shape) != 0) {
        std::vector<shape_typ*> links{v.shape};
        links.insert(links.end(), v.group.begin(), v.group.end());
        for (const term_typ* t : ends_of_links(links))
          if (t == w->from || t == w->to) o.state = -2;
      }
    }
  }
  const box_typ push_box = n.push_box;
  const int nodes_before = run.nodes;
  const PushOffsets::entry* offsets_before = push_offsets().newest();
  if (push_make_child_nodes(n, run) < 0) return -1;
  if (n.children.size() < 2) return 0;
  // An obstacle that a sibling's stretch shadows is left to that sibling's
  // push; the children are made again without it.
  bool shadowed = false;
  for (const auto& c : n.children)
    for (obstacle_record& o : n.obstacles)
      if (o.state >= 0 && c->first && o.shape->p_object != c->first->p_object &&
          push_obstacle_shadowed(*c, o.shape, n.dir, push_box)) {
        o.state = -1;
        shadowed = true;
      }
  if (!shadowed) return 0;
  n.children.clear();
  run.nodes = nodes_before;
  push_offsets().popTo(offsets_before);
  for (obstacle_record& o : n.obstacles)
    if (o.state > 0) o.state = 0;
  return push_make_child_nodes(n, run);
}

// One child for each owner of an obstacle still to be pushed, with its new
// path; the obstacles taken are marked so.
int push_make_child_nodes(push_node& n, push_run& run) {
  std::vector<const void*> owners;
  for (obstacle_record& o : n.obstacles) {
    if (o.state < 0) continue;
    const void* owner = o.shape->p_object;
    if (std::find(owners.begin(), owners.end(), owner) != owners.end()) {
      o.state = 1;
      continue;
    }
    owners.push_back(owner);
    if (++run.nodes > kMaxPushNodes) {
      push_run_aborted = true;
      return -1;
    }
    auto child = std::make_unique<push_node>();
    child->kind = o.shape->objKind() == OBJ_TERM ? 1 : movable_link_kind(n, o.shape) != 0 ? 10 : 2;
    child->dir = n.dir;
    child->level = n.level + 1;
    child->parent = &n;
    const int made = child->kind == 1    ? make_via_new_path(n, *child, o.shape)
                     : child->kind == 10 ? make_link_new_path(n, *child, o.shape, o.group)
                                         : make_new_path(n, *child, o.shape);
    if (made < 0) {
      n.shortfall = std::max(n.shortfall, child->shortfall);
      return -1;
    }
    o.state = 1;
    n.children.push_back(std::move(child));
  }
  return 0;
}

int check_tree(const push_node& root);
int apply_tree(const push_node& n, std::vector<wire_typ*>* pushed);
bool children_clear(const push_node& n);

int push_node_tree(push_node& n, push_run& run) {
  if (n.level > kMaxPushLevel) return -1;
  push_engine_state.wave_depth = std::max(push_engine_state.wave_depth, n.level);
  for (int turns = 0;; ++turns) {
    bool via_turn = false;
    if (expand_node(n, run, &via_turn) < 0) return -1;
    if (!via_turn) break;
    if (turns == kMaxViaTurns) return -1;
    // The via's move (with everything its own push moves) is made at once;
    // the caller's checkpoint takes it back when the push fails later.
    push_node& via = *n.children.front();
    std::vector<wire_typ*> pushed;
    if (push_node_tree(via, run) < 0 || check_tree(via) < 0 || apply_tree(via, &pushed) < 0 || !children_clear(via))
      return -1;
    n.children.clear();
    n.obstacles.clear();
  }
  for (auto& c : n.children)
    if (push_node_tree(*c, run) < 0) return -1;
  return 0;
}

void range_shapes(const push_node& n, std::vector<const shape_typ*>* out) {
  for (const shape_typ* r = n.first; r; r = r->next) {
    out->push_back(r);
    if (r == n.last) break;
  }
}

// Before anything moves: no two nodes move the same shape, and every
// obstacle left to another's push is moved by some node.
int check_tree(const push_node& root) {
  std::set<const shape_typ*> moved;
  // A free point has no shape to catch a second move by: its terminal
  // stands for it.
  std::set<const term_typ*> moved_points;
  std::vector<const push_node*> all{&root};
  for (size_t i = 0; i < all.size(); ++i)
    for (const auto& c : all[i]->children) all.push_back(c.get());
  for (const push_node* n : all) {
    if (n->kind == 1 && n->via && n->parent) {
      // A via moved by two nodes, or by a node and the caller, cannot go
      // both ways.
      for (const shape_typ* s = n->via->shape; s; s = s->next)
        if (!moved.insert(s).second) return -1;
      continue;
    }
    if (rigid_link_node(*n)) {
      // The wires move their ends too: a via moved by another node as
      // well would go two ways.
      for (const shape_typ* l : n->links)
        if (!moved.insert(l).second) return -1;
      for (const term_typ* t : n->link_ends) {
        if (!t->isVia() && !moved_points.insert(t).second) return -1;
        for (const shape_typ* s = t->shape; s; s = s->next)
          if (!moved.insert(s).second) return -1;
      }
      continue;
    }
    if (n->kind != 2 || !n->first) continue;
    std::vector<const shape_typ*> shapes;
    range_shapes(*n, &shapes);
    for (const shape_typ* s : shapes)
      if (!moved.insert(s).second) return -1;
  }
  for (const push_node* n : all)
    for (const obstacle_record& o : n->obstacles)
      if (o.state == -1 && !moved.count(o.shape)) return -1;
  return 0;
}

// Replaces the node's range by its path; the range is found again from its
// ends, since nodes applied before may have rebuilt the chain.
int apply_node(const push_node& n, std::vector<wire_typ*>* pushed) {
  wire_typ* w = n.wire;
  if (!w || w->state() == WIRE_DELETED || !n.first->zoned() || !n.last->zoned()) return -1;
  if (n.first->p_object != w || n.last->p_object != w) return -1;
  std::vector<shape_typ*> shapes = bendable_shapes(w, n.layer);
  const auto f = std::find(shapes.begin(), shapes.end(), n.first);
  const auto l = std::find(shapes.begin(), shapes.end(), n.last);
  if (f == shapes.end() || l == shapes.end() || l < f) return -1;
  if (!(bend_point{n.first->xpt, n.first->ypt} == n.path.front()) ||
      !(bend_point{n.last->xsize, n.last->ysize} == n.path.back()))
    return -1;
  replace_stretch(w, shapes, f - shapes.begin(), l - shapes.begin(), n.path);
  if (std::find(pushed->begin(), pushed->end(), w) == pushed->end()) pushed->push_back(w);
  level_push_journal_note(w);
  return 0;
}

// In an interactive edit a pushed wire that ends on a free point re-forms
// the T-junctions there; true when the wire then merged into another one
// (nothing of it is left where its middle was), so there is nothing left
// to tidy.
bool merged_at_free_point(wire_typ* w) {
  if (!push_engine_state.interactive_checking || w->state() == WIRE_DELETED || !w->shape || !w->net()) return false;
  if (w->shape->zoned()) unspike_zoned_wires(w->shape);
  w->net()->rebuildTermLinks();
  term_typ* ends[2] = {w->from, w->to};
  if (!(ends[0] && ends[0]->node() == XYZ) && !(ends[1] && ends[1]->node() == XYZ)) return false;
  const shape_typ* middle = w->shape->next ? w->shape->next : w->shape;
  const int32_t mx = static_cast<int32_t>((static_cast<int64_t>(middle->xpt) + middle->xsize) / 2);
  const int32_t my = static_cast<int32_t>((static_cast<int64_t>(middle->ypt) + middle->ysize) / 2);
  const int layer = w->shape->zlo;
  net_typ* net = w->net();
  for (term_typ* t : ends)
    if (t && t->node() == XYZ) push_reform_tjunctions(t);
  void* owner = nullptr;
  find_object_at_point(OBJ_WIRE, mx, my, layer, &owner, nullptr, 0, nullptr, net, -1);
  return owner == nullptr;
}

// The wires the terminal's move changed, tidied as a pushed via's are.
void tidy_after_terminal_move(const std::vector<wire_typ*>& moved, std::vector<wire_typ*>* pushed) {
  for (wire_typ* w : moved) {
    if (std::find(pushed->begin(), pushed->end(), w) == pushed->end()) pushed->push_back(w);
    level_push_journal_note(w);
    // The stub from the terminal's new place runs back over the wire's
    // end: the two merge, and what doubles back is cut away.
    tidy_pushed_wire(w);
  }
}

// The wires moved whole by their offset, then their ends: moved first,
// they no longer end where those stood, so the ends' moves reconnect only
// their other wires.
int apply_link_node(const push_node& n, std::vector<wire_typ*>* pushed) {
  for (const shape_typ* s : n.links) {
    const wire_typ* w = s->wire();
    if (!w || w->state() == WIRE_DELETED || w->shape != s || s->next || !s->zoned()) return -1;
  }
  int32_t dx = n.dx, dy = n.dy;
  if (!push_offsets().find(n.pusher, &dx, &dy))
    report_expected_not_true("rtr_push2", 0, "PushOffsets->find( head, &dx, &dy )");
  for (shape_typ* s : n.links) {
    wire_typ* w = s->wire();
    irtu_UnzoneShape(s);
    irtu_ModifyWireShape(s, s->xpt + dx, s->ypt + dy, s->xsize + dx, s->ysize + dy, s->dir());
    irtu_ZoneAddShape(s);
    if (std::find(pushed->begin(), pushed->end(), w) == pushed->end()) pushed->push_back(w);
    level_push_journal_note(w);
  }
  std::vector<wire_typ*> moved;
  for (term_typ* t : n.link_ends) {
    finish_via_shift_collect(t, dx, dy, false, &moved);
    if (t->isVia()) level_push_journal_note_via(t);
  }
  tidy_after_terminal_move(moved, pushed);
  return 0;
}

// One node's change to the design: a via moved by its offset (pulling the
// ends of its wires along), wires moved whole with their ends, or a wire's
// range replaced by the node's path.  A node of kind 6 (a pusher that does
// not change) and pusher roots change nothing.
int push_realize_wave(const push_node& n, std::vector<wire_typ*>* pushed) {
  if (n.kind == 1 || n.kind == 7) {
    int32_t dx = n.dx, dy = n.dy;
    if (!push_offsets().find(n.via->shape, &dx, &dy))
      report_expected_not_true("rtr_push2", 0, "PushOffsets->find( head, &dx, &dy )");
    std::vector<wire_typ*> moved;
    finish_via_shift_collect(n.via, dx, dy, false, &moved);
    tidy_after_terminal_move(moved, pushed);
    level_push_journal_note_via(n.via);
    return 0;
  }
  if (rigid_link_node(n)) return apply_link_node(n, pushed);
  if (n.kind != 2) return 0;
  return apply_node(n, pushed);
}

// Children before their parent.
int apply_tree(const push_node& n, std::vector<wire_typ*>* pushed) {
  for (const auto& c : n.children)
    if (apply_tree(*c, pushed) < 0) return -1;
  return push_realize_wave(n, pushed);
}

// The conflicts between the terminal's shapes and those of the object.
int term_conflicts_with(term_typ* t, const void* other) {
  int n = 0;
  for (shape_typ* s = t->shape; s; s = s->next) {
    for (int z = s->zlo; z <= s->zhi; ++z) {
      ZoneSearch* zs = zone_search_around_box(s, conflict_search_box(s), z, 0, 0);
      while (shape_typ* r = zone_search_next(zs))
        if (r->p_object == other && !r->isDeleted() && wires_conflict(s, r, z, z)) ++n;
      zs->release();
    }
  }
  return n;
}

// Every pushed wire and via ends clear of the wire or shape that pushed
// it.
// Whether the moved terminal and the wires ending on it are clear of the
// object.
bool moved_terminal_clear(term_typ* t, const void* other) {
  if (term_conflicts_with(t, other) > 0) return false;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && w->shape && (w->from == t || w->to == t) && conflicts_between(w, other) > 0)
      return false;
  }
  return true;
}

bool children_clear(const push_node& n) {
  for (const auto& c : n.children) {
    const void* pusher = n.wire ? static_cast<const void*>(n.wire) : n.pusher_owner;
    if (c->kind == 1) {
      if (!moved_terminal_clear(c->via, pusher)) return false;
    } else if (rigid_link_node(*c)) {
      for (term_typ* t : c->link_ends)
        if (!moved_terminal_clear(t, pusher)) return false;
    } else if (c->wire->state() == WIRE_DELETED || conflicts_between(c->wire, pusher) > 0) {
      return false;
    }
    if (!children_clear(*c)) return false;
  }
  return true;
}

// The largest shortfall of the tree: a node's own, else its children's.
int32_t tree_shortfall(const push_node& n) {
  if (n.shortfall != 0) return n.shortfall;
  int32_t most = 0;
  for (const auto& c : n.children) most = std::max(most, tree_shortfall(*c));
  return most;
}

// The root for a wire shape replaced by (or pushing with) the new path.
bool wire_root(push_node& root, shape_typ* pusher, shape_typ* existing) {
  if (!existing || existing->objKind() != OBJ_WIRE || !existing->wire() || !existing->isPath()) return false;
  if (existing->zlo != existing->zhi) return false;
  root.wire = existing->wire();
  root.layer = existing->zlo;
  root.first = root.last = existing;
  root.path.assign(1, {existing->xpt, existing->ypt});
  for (shape_typ* s = pusher; s; s = s->next) {
    if (!s->isPath() || s->zlo != root.layer) return false;
    for (const bend_point& p : {bend_point{s->xpt, s->ypt}, bend_point{s->xsize, s->ysize}}) {
      if (!(p == root.path.back())) root.path.push_back(p);
      root.walk.push_back(p);
    }
  }
  const bend_point end{existing->xsize, existing->ysize};
  if (!(end == root.path.back())) root.path.push_back(end);
  return true;
}

// The root for a via moved from its shape to the pusher's place: the
// displacement between the two boxes (the side that differs), and the
// via's pusher shapes stretched over it.
bool via_root(push_node& root, shape_typ* pusher, shape_typ* existing) {
  if (!existing || existing->objKind() != OBJ_TERM || !existing->term() || !existing->term()->isVia()) return false;
  term_typ* via = existing->term();
  if (via->fixed()) return false;
  const int32_t dx = pusher->xlo != existing->xlo ? pusher->xlo - existing->xlo : pusher->xhi - existing->xhi;
  const int32_t dy = pusher->ylo != existing->ylo ? pusher->ylo - existing->ylo : pusher->yhi - existing->yhi;
  if ((dx != 0) == (dy != 0)) return false;
  root.via = via;
  root.dx = dx;
  root.dy = dy;
  root.existing = existing;
  root.pusher_owner = via;
  root.fixes_direction = true;
  root.pusher = terminal_push_shapes(existing, root.dir);
  root.owns_pusher = true;
  if (!root.pusher) return false;
  push_offset_shape_chain(root.pusher, dx, dy, root.dir);
  push_offsets().add(via->shape, dx, dy);
  return true;
}

// The root for a wire on a jumper layer that the new path would move (a
// kind 2 push): a jumper keeps its line, so it moves whole with its ends
// by how far the new path's middle shape (the moved segment) lies from it,
// along the push.  False when it cannot move so: it is not its wire's only
// shape, its ends may not move, or the move is not along the push (a
// diagonal push moves no jumper).
bool jumper_root(push_node& root, shape_typ* pusher, shape_typ* existing) {
  if (rigid_link_kind(existing) != 12 || root.dir < DIR_N || root.dir > DIR_W) return false;
  const shape_typ* moved = pusher->next ? pusher->next : pusher;
  const bool vertical = root.dir == DIR_N || root.dir == DIR_S;
  const int32_t dx = vertical ? 0 : moved->xpt - existing->xpt;
  const int32_t dy = vertical ? moved->ypt - existing->ypt : 0;
  const int sign = root.dir == DIR_N || root.dir == DIR_E ? 1 : -1;
  if ((vertical ? dy : dx) * sign <= 0) return false;
  set_link_move(root, {existing}, root.dir, dx, dy);
  return true;
}

// Nothing of another owner is left in conflict with the old place of what
// pushed, but what lies behind it.
bool origin_left_clear(shape_typ* origin, int dir) {
  for (int z = origin->zlo; z <= origin->zhi; ++z) {
    ZoneSearch* zs = zone_search_around_box(origin, conflict_search_box(origin), z, 0, 0);
    bool clear = true;
    while (shape_typ* r = zone_search_next(zs)) {
      if (r->isDeleted() || r->isFixedTermShape() || !r->p_object || r->p_object == origin->p_object) continue;
      if (!wires_conflict(origin, r, z, z)) continue;
      if (r->objKind() == OBJ_WIRE && push_wire_shape_behind(r, origin, dir)) continue;
      if (r->objKind() == OBJ_TERM && push_term_shape_behind(r, origin, dir)) continue;
      // The pins beside an expelled pin stand as the parts put them, as
      // when its obstacles were collected.
      if (push_pin_shape(origin) && push_pin_shape(r)) continue;
      clear = false;
      break;
    }
    zs->release();
    if (!clear) return false;
  }
  return true;
}

int push_tree(shape_typ* pusher, shape_typ* existing, int kind) {
  push_node root;
  root.kind = kind;
  root.dir = push_direction;
  // A push that cannot even start falls short by everything.
  push_engine_state.last_shortfall = push_engine_state.expel_of_terminal ? INT32_MAX : 0;
  // A diagonal push bends wires round their pushers on the far side of its
  // diagonal, an expelled pad's too; a via moved is moved along one axis
  // only.
  const bool rigid_root = kind == 1 || kind == 7;
  if (root.dir < DIR_N || root.dir > (rigid_root ? DIR_W : DIR_NW)) return -1;
  shape_typ origin;
  if (kind == 9) {
    root.pusher = pusher;
    root.pusher_owner = existing ? existing->p_object : pusher->p_object;
  } else if (kind == 3 || kind == 4) {
    // A pusher rectangle (or a pusher path): what lies behind the shape it
    // stands for stays.
    root.pusher = pusher;
    // A path pushes with its own line, not the box that stands for it:
    // a wire led beside its slanted line lies inside that box.
    if (kind == 4 && existing && existing->objKind() == OBJ_WIRE && existing->isPath()) {
      auto* line = new shape_typ();
      *line = *existing;
      line->next = nullptr;
      line->setZoned(false);
      root.pusher = line;
      root.owns_pusher = true;
    }
    root.existing = existing ? existing : pusher;
    root.pusher_owner = root.existing->p_object;
    origin = *root.existing;
    origin.next = nullptr;
    origin.setZoned(false);
  } else if (kind == 1 || kind == 7) {
    if (!via_root(root, pusher, existing)) return -1;
    origin = *existing;
    origin.next = nullptr;
    origin.setZoned(false);
  } else if (existing && existing->objKind() == OBJ_WIRE && push_services_jumper_layer(existing->zlo)) {
    // A jumper is not bent: a pusher on a jumper layer that stays has no
    // wire it can push round it, and a new path for a jumper moves it
    // whole.  An edit that checks rules moves one only while vias may be
    // shoved, since its ends go with it.
    if (kind != 2) return -1;
    if (push_engine_state.interactive_checking && !push_engine_state.via_push) {
      push_engine_state.via_met = true;
      return -1;
    }
    if (!jumper_root(root, pusher, existing)) return -1;
  } else if (!wire_root(root, pusher, existing)) {
    return -1;
  }
  // A new path that replaces the wire's shape goes round the terminals it
  // meets before it pushes anything, as a pushed wire's stretch does: the
  // push moves wires and vias, not pins.  What pushes is then the path so
  // made, with the ends on the old line that the caller's path had.
  bool fitted = true;
  if (kind == 2) {
    const std::vector<bend_point> asked = root.path, asked_walk = root.walk;
    fitted = fit_round_fixed(root) == 0;
    if (fitted && root.path != asked && root.path.size() > 2 && !asked_walk.empty()) {
      const bool front = asked_walk.front() == root.path.front(), back = asked_walk.back() == root.path.back();
      root.walk.assign(root.path.begin() + (front ? 0 : 1), root.path.end() - (back ? 0 : 1));
    }
  }
  push_run run;
  // Vias shoved in turns move while the tree is still being made: a push
  // that then fails takes them back, so that a failed push leaves the
  // wiring as it found it, as a tree that never moved does.
  ZORUndoCheckpointRecord* turns =
      push_engine_state.via_push && !push_engine_state.test_only ? create_checkpoint() : nullptr;
  int result = !fitted || push_node_tree(root, run) < 0 || check_tree(root) < 0 ? -1 : 0;
  if (result == 0 && push_engine_state.test_only) return 0;
  std::vector<wire_typ*> pushed;
  if (result == 0 && (apply_tree(root, &pushed) < 0 || !children_clear(root))) result = -1;
  if (result == 0 && (kind == 1 || kind == 3 || kind == 7) && !origin_left_clear(&origin, root.dir)) result = -1;
  // Every wire the push bent goes round its pusher by a detour whose
  // mouth may be wider than the pusher needs: once the whole push stands,
  // each is tidied in the order it changed.
  if (result == 0)
    for (wire_typ* w : pushed)
      if (!merged_at_free_point(w)) tidy_pushed_wire(w);
  if (turns) {
    if (result < 0) restore_checkpoint(turns);
    else release_checkpoint(turns);
  }
  push_engine& e = push_engine_state;
  if (e.expel_of_terminal && result < 0) {
    e.last_shortfall = tree_shortfall(root);
    if (root.dir == DIR_N || root.dir == DIR_S) e.vertical_shortfall = std::max(e.vertical_shortfall, e.last_shortfall);
    else e.horizontal_shortfall = std::max(e.horizontal_shortfall, e.last_shortfall);
  } else {
    e.last_shortfall = 0;
  }
  return result;
}

}  // namespace

void set_push_direction(int direction) { push_direction = direction; }
int get_push_direction() { return push_direction; }

int push_wire(shape_typ* pusher, shape_typ* existing, int kind, int flag) {
  (void)flag;
  if (!pusher) return -1;
  static int nesting = -1;
  if (++nesting == 0) push_run_aborted = false;
  int result = -1;
  switch (kind) {
    case 1:
    case 7:
    case 3:
    case 2:
    case 6:
    case 9:
      result = push_tree(pusher, existing, kind);
      break;
    case 4: {
      // A pusher path's push is a tree: the wires it meets bend round it
      // (beside its slanted line with jogs at 45 degrees), and the wires
      // those meet in turn.
      shape_typ* next = pusher->next;
      pusher->next = nullptr;
      result = push_tree(pusher, existing, kind);
      pusher->next = next;
      // A kind 4 push succeeds only when nothing of another owner is left
      // in conflict with the existing shape.
      if (result == 0 && existing && object_has_conflict(existing)) result = -1;
      break;
    }
    case 5:
      result = push_out_of(pusher);
      break;
    default:
      // Stand-in until components can be moved with their wiring: a kind 8
      // push makes no room.
      result = -1;
      break;
  }
  if (nesting == 0) push_offsets().clear();
  --nesting;
  return result;
}

bool push_aborted() { return push_run_aborted; }

bool push_conflict_remains(shape_typ* shapes, int mode) {
  return shapes && chain_has_conflict(shapes, nullptr, mode);
}

namespace {

// The diagonal comparison of a point (b, c) with a reference (e, f) for a
// pair of one orthogonal direction t and one diagonal direction g.
bool behind_on_diagonal(int64_t b, int64_t c, int64_t e, int64_t f, int t, int g) {
  if (t < DIR_N || t > DIR_W) return false;
  if (g == DIR_SE || g == DIR_NW) return t == DIR_N || t == DIR_E ? b + c < e + f : e + f < b + c;
  if (g == DIR_NE || g == DIR_SW) return t == DIR_N || t == DIR_W ? e - f < b - c : b - c < e - f;
  return false;
}

box_typ behind_reference(const shape_typ* b) {
  if (b->objKind() == OBJ_TERM && b->term()) return box_typ(b->term()->x, b->term()->y, b->term()->x, b->term()->y);
  return box_typ(b->xlo, b->ylo, b->xhi, b->yhi);
}

// The corner of A facing the push and the reference corner opposite it.
bool corner_behind(const shape_typ* a, const box_typ& r, int d) {
  switch (d) {
    case DIR_NE: return behind_on_diagonal(a->xhi, a->yhi, r.xlo, r.ylo, a->dir(), d);
    case DIR_SW: return behind_on_diagonal(a->xlo, a->ylo, r.xhi, r.yhi, a->dir(), d);
    case DIR_SE: return behind_on_diagonal(a->xhi, a->ylo, r.xlo, r.yhi, a->dir(), d);
    case DIR_NW: return behind_on_diagonal(a->xlo, a->yhi, r.xhi, r.ylo, a->dir(), d);
    default: return false;
  }
}

}  // namespace

bool push_wire_shape_behind(const shape_typ* a, const shape_typ* b, int d) {
  if (a->objKind() != OBJ_WIRE) return push_other_shape_behind(a, b, d);
  const box_typ r = behind_reference(b);
  const int ad = a->dir();
  if (ad >= DIR_NE && ad <= DIR_NW) {
    if (d > DIR_W) return false;
    return behind_on_diagonal(a->xpt, a->ypt, r.xlo, r.ylo, d, ad);
  }
  switch (d) {
    case DIR_N: return a->yhi < r.ylo;
    case DIR_S: return a->ylo > r.yhi;
    case DIR_E: return a->xhi < r.xlo;
    case DIR_W: return a->xlo > r.xhi;
    default: return corner_behind(a, r, d);
  }
}

bool push_term_shape_behind(shape_typ* a, shape_typ* b, int d) {
  const int32_t c = objects_conflict(a, b, a->zlo);
  const int32_t h = static_cast<int32_t>(c * 0.7071067811865476);
  switch (d) {
    case DIR_N: return a->yhi + c <= b->ylo;
    case DIR_S: return a->ylo - c >= b->yhi;
    case DIR_E: return a->xhi + c <= b->xlo;
    case DIR_W: return a->xlo - c >= b->xhi;
    case DIR_NE: return a->yhi + h <= b->ylo && a->xhi + h <= b->xlo;
    case DIR_SW: return a->ylo - h >= b->yhi && a->xlo - h >= b->xhi;
    case DIR_SE: return a->ylo - h >= b->yhi && a->xhi + h <= b->xlo;
    case DIR_NW: return a->yhi + h <= b->ylo && a->xlo - h >= b->xhi;
    default: return false;
  }
}

bool push_other_shape_behind(const shape_typ* a, const shape_typ* b, int d) {
  if (a->objKind() == OBJ_WIRE || a->objKind() == OBJ_TERM) return false;
  const box_typ r = behind_reference(b);
  switch (d) {
    case DIR_N: return r.ylo >= a->yhi;
    case DIR_S: return a->ylo >= r.yhi;
    case DIR_E: return r.xlo >= a->xhi;
    case DIR_W: return a->xlo >= r.xhi;
    default: return corner_behind(a, r, d);
  }
}

// Re-forming the T-junction at a free point after pushes: two wires that
// leave the point together and run side by side over a stretch are one
// trunk there, so the point moves to where they part and every wire at it
// starts from there.
namespace tjunction_trunk {

std::vector<wire_typ*> wires_at(term_typ* t) {
  std::vector<wire_typ*> out;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED) out.push_back(w);
  }
  return out;
}

// Whether the two wires may share a trunk: the same kind of wire leaving
// in the same way on the same layer at the same width and rule.
bool trunk_partners(const wire_typ* s, const wire_typ* p) {
  if (s->fixed() || p->fixed() || !s->shape || !p->shape) return false;
  const shape_typ *a = s->shape, *b = p->shape;
  return a->dir() >= DIR_N && a->dir() <= DIR_NW && a->dir() == b->dir() && a->diameter == b->diameter &&
         a->zlo == b->zlo && a->zhi == b->zhi && s->state() == p->state() && s->own_rule == p->own_rule;
}

// Where two wires that leave the same point together part: each walks on
// while the next pieces of both run the same way from the same point;
// then the nearer end of the two current pieces along their way.  False
// when they do not start together or the point found has a zero
// coordinate.
bool parting_point(const wire_typ* s, const wire_typ* p, int32_t* x, int32_t* y) {
  const shape_typ *a = s->shape, *b = p->shape;
  if (a->xpt != b->xpt || a->ypt != b->ypt) return false;
  while (a->next && b->next && a->next->dir() == b->next->dir() && a->xsize == b->xsize && a->ysize == b->ysize)
    a = a->next, b = b->next;
  const int32_t ax = a->xsize, ay = a->ysize, bx = b->xsize, by = b->ysize;
  switch (a->dir()) {
    case DIR_N: *x = ax, *y = std::min(ay, by); break;
    case DIR_S: *x = ax, *y = std::max(ay, by); break;
    case DIR_E: *x = std::min(ax, bx), *y = ay; break;
    case DIR_W: *x = std::max(ax, bx), *y = ay; break;
    case DIR_NE: *x = std::min(ax, bx), *y = std::min(ay, by); break;
    case DIR_SW: *x = std::max(ax, bx), *y = std::max(ay, by); break;
    case DIR_SE: *x = std::min(ax, bx), *y = std::max(ay, by); break;
    case DIR_NW: *x = std::max(ax, bx), *y = std::min(ay, by); break;
    default: return false;
  }
  return *x != 0 && *y != 0;
}

// The wire starts at the point: its first piece is cut back to it when the
// piece's far end lies in line with the point, else a piece from the point
// to the wire's start comes first.
void start_wire_at(wire_typ* w, int32_t x, int32_t y) {
  shape_typ* first = w->shape;
  if (!first || (first->xpt == x && first->ypt == y)) return;
  if (first->xsize == x || first->ysize == y) {
    const bool zoned = first->zoned();
    if (zoned) irtu_UnzoneShape(first);
    irtu_ModifyWireShape(first, x, y, first->xsize, first->ysize, 0);
    if (zoned) irtu_ZoneAddShape(first);
    return;
  }
  prepend_wire_piece(w, x, y);
}

// Collinear pieces merged; a first piece that has shrunk to its point goes,
// and a wire left without pieces with it.
void tidy_trunk_wire(wire_typ* w) {
  if (!w->shape) return;
  if (w->shape->zoned()) unspike_zoned_wires(w->shape);
  shape_typ* first = w->shape;
  if (first && first->xpt == first->xsize && first->ypt == first->ysize) {
    if (first->zoned()) irtu_UnzoneShape(first);
    irtu_RemoveFirstShapeOfWire(w);
    irtu_DeleteGPathShape(first, false, 0);
  }
  if (!w->shape) irtu_delete_wire(w, nullptr, true, true, 0);
}

}  // namespace tjunction_trunk

void push_reform_tjunctions(term_typ* t) {
  using namespace tjunction_trunk;
  if (!t || t->node() != XYZ || t->fixed()) return;
  std::vector<wire_typ*> wires = wires_at(t);
  if (wires.size() < 3) return;
  for (wire_typ* w : wires)
    if (w->from != t) irtu_WireInvert(w);
  wire_typ *s = nullptr, *p = nullptr;
  int32_t x = 0, y = 0;
  for (size_t i = 0; i < wires.size() && !s; ++i) {
    for (size_t j = i + 1; j < wires.size(); ++j) {
      if (!trunk_partners(wires[i], wires[j]) || !parting_point(wires[i], wires[j], &x, &y)) continue;
      s = wires[i], p = wires[j];
      break;
    }
  }
  if (!s) return;
  // A parting point at the free point itself, or off both its lines, is no
  // trunk the point could slide along.
  if ((x == t->x && y == t->y) || (x != t->x && y != t->y)) return;
  start_wire_at(s, x, y);
  start_wire_at(p, x, y);
  wires = wires_at(t);
  for (wire_typ* w : wires)
    if (w != s && w != p && w->shape) start_wire_at(w, x, y);
  for (wire_typ* w : wires) tidy_trunk_wire(w);
  void* owner = nullptr;
  find_object_at_point(OBJ_TERM, x, y, t->zlo, &owner, t, 0, nullptr, t->net(), -1);
  if (auto* there = static_cast<term_typ*>(owner)) {
    there->rebuildLinks();
    for (wire_typ* w : wires_at(t))
      if (w->state() != WIRE_DELETED) irtu_WireSetTermfrom(w, there, true, true);
    there->rebuildLinks();
    irtu_delete_terminal(t, 0);
    return;
  }
  irtu_MoveTerm(t, x - t->x, y - t->y);
}
