#include "checks/corner_geometry.h"

#include <algorithm>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/optimize_queries.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rotate.h"
#include "database/rules.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/term.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "checks/wire_shapes.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "runtime/output.h"
#include "runtime/direction_names.h"
#include "runtime/display_hooks.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace {

constexpr int kStepDx[9] = {0, 0, 0, 1, -1, 1, -1, 1, -1};
constexpr int kStepDy[9] = {0, 1, -1, 0, 0, 1, -1, -1, 1};
constexpr int kAxisClass[14] = {0, 1, 1, 2, 2, 5, 5, 6, 6, 9, 10, 11, 12, 13};

constexpr int kCorner[9][9] = {
    {-1, 1, 1, 1, 1, 1, 1, 1, 1},     {1, 0, -1, 5, 8, 3, -1, -1, 3},   {1, -1, 0, 7, 6, -1, 3, 3, -1},
    {1, 5, 7, 0, -1, 3, -1, 3, -1},   {1, 8, 6, -1, 0, -1, 3, -1, 3},   {1, 3, -1, 3, -1, 0, -1, -1, -1},
    {1, -1, 3, -1, 3, -1, 0, -1, -1}, {1, -1, 3, 3, -1, -1, -1, 0, -1}, {1, 3, -1, -1, 3, -1, -1, -1, 0},
};

constexpr int kTurn[13][13] = {
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, 0, 0, 0, 0, 1, -1, -1, 1, 1, -1, -1, 1},
    {-1, 0, 0, 0, 0, -1, 1, 1, -1, -1, 1, 1, -1},         {-1, 0, 0, 0, 0, 1, -1, 1, -1, 1, -1, 1, -1},
    {-1, 0, 0, 0, 0, -1, 1, -1, 1, -1, 1, -1, 1},         {-1, 1, -1, 1, -1, 0, 0, 0, 0, -1, -1, -1, -1},
    {-1, -1, 1, -1, 1, 0, 0, 0, 0, -1, -1, -1, -1},       {-1, -1, 1, 1, -1, 0, 0, 0, 0, -1, -1, -1, -1},
    {-1, 1, -1, -1, 1, 0, 0, 0, 0, -1, -1, -1, -1},       {-1, -1, 1, -1, 1, 0, 0, 0, 0, -1, -1, -1, -1},
    {-1, 1, -1, 1, -1, 0, 0, 0, 0, -1, -1, -1, -1},       {-1, 1, -1, -1, 1, 0, 0, 0, 0, -1, -1, -1, -1},
    {-1, -1, 1, 1, -1, 0, 0, 0, 0, -1, -1, -1, -1},
};

bool in_range(int v, int hi) { return v >= 0 && v <= hi; }

void print_user_point(int32_t x, int32_t y) {
  out_printf("%.4f %.4f ", to_user_units(x), to_user_units(y));
}

}  // namespace

int corner_step_dx(int dir) { return in_range(dir, 8) ? kStepDx[dir] : 0; }
int corner_step_dy(int dir) { return in_range(dir, 8) ? kStepDy[dir] : 0; }
int corner_axis_class(int dir) { return in_range(dir, 13) ? kAxisClass[dir] : dir; }
int corner_table(int from, int to) { return in_range(from, 8) && in_range(to, 8) ? kCorner[from][to] : -1; }

int corner_arc_table(int from, int to) {
  if (from == DIR_N && to == DIR_E) return 12;
  if (from == DIR_N && to == DIR_W) return 9;
  if (from == DIR_S && to == DIR_E) return 10;
  if (from == DIR_S && to == DIR_W) return 11;
  if (from == DIR_E && to == DIR_N) return 11;
  if (from == DIR_E && to == DIR_S) return 9;
  if (from == DIR_W && to == DIR_N) return 10;
  if (from == DIR_W && to == DIR_S) return 12;
  return corner_table(from, to);
}

int corner_turn_table(int from, int to) { return in_range(from, 12) && in_range(to, 12) ? kTurn[from][to] : -1; }

int32_t seg_x_at_y(const shape_typ* seg, int32_t y) {
  if (seg->ypt == seg->ysize || seg->xpt == seg->xsize) return seg->xpt;
  const double slope = static_cast<double>(seg->xsize - seg->xpt) / static_cast<double>(seg->ysize - seg->ypt);
  return static_cast<int32_t>(seg->xpt + slope * (static_cast<double>(y) - seg->ypt));
}

int32_t seg_y_at_x(const shape_typ* seg, int32_t x) {
  if (seg->xpt == seg->xsize || seg->ypt == seg->ysize) return seg->ypt;
  const double slope = static_cast<double>(seg->ysize - seg->ypt) / static_cast<double>(seg->xsize - seg->xpt);
  return static_cast<int32_t>(seg->ypt + slope * (static_cast<double>(x) - seg->xpt));
}

int v_cut_point(const shape_typ* first, const shape_typ* second, int32_t* x, int32_t* y) {
  // The V is the first segment's second point; its far end is its first point.
  const int32_t vx = first->xsize, vy = first->ysize;
  const int32_t ax = first->xpt, ay = first->ypt;      // far end of the first arm
  const int32_t bx = second->xsize, by = second->ysize;  // far end of the second arm
  if ((ax > vx && bx > vx) || (ax < vx && bx < vx)) {
    const bool right = ax > vx;
    // The nearer far end (in x) is chosen; the cut lies on the other arm.
    const bool take_first = right ? ax <= bx : ax >= bx;
    *x = take_first ? ax : bx;
    *y = seg_y_at_x(take_first ? second : first, *x);
    return 0;
  }
  if ((ay > vy && by > vy) || (ay < vy && by < vy)) {
    const bool up = ay > vy;
    const bool take_first = up ? ay <= by : ay >= by;
    *y = take_first ? ay : by;
    *x = seg_x_at_y(take_first ? second : first, *y);
    return 0;
  }
  return 1;
}

int short_u_turn(int layer, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy, int32_t dx,
                 int32_t dy, int32_t limit) {
  int32_t length;
  if (bx == cx) {
    if ((ax < bx && dx > bx) || (ax > bx && dx < bx)) return 0;
    length = std::abs(cy - by);
  } else if (by == cy) {
    if ((ay < by && dy > by) || (ay > by && dy < by)) return 0;
    length = std::abs(cx - bx);
  } else {
    return 1;
  }
  if (limit <= 0) limit = 2 * layer_route(layer).pitch;
  return length < limit ? 1 : 0;
}

int shape_near_terminal_pad(term_typ* terminal, shape_typ* shape) {
  if (!terminal || !shape) return 0;
  shape_typ* pad = terminal->shape;
  while (pad && !(pad->zlo <= shape->zlo && shape->zlo <= pad->zhi)) pad = pad->next;
  if (!pad) return 0;
  const int32_t c = objects_conflict(shape, pad, shape->zlo);
  const int32_t xlo = shape->xlo - c, ylo = shape->ylo - c, xhi = shape->xhi + c, yhi = shape->yhi + c;
  return (std::min(xhi, pad->xhi) > std::max(xlo, pad->xlo) && std::min(yhi, pad->yhi) > std::max(ylo, pad->ylo)) ? 1
                                                                                                                  : 0;
}

int pad_blocks_diagonal(const term_typ* terminal) {
  if (!terminal) return 1;
  if (!terminal->isPinOrSmd()) return 1;
  const shape_typ* s = terminal->shape;
  if (!s || s->next) return 1;
  if (s->shapeKind() == CIRCLE) return 0;
  return (s->xhi - s->xlo) == (s->yhi - s->ylo) ? 0 : 1;
}

int crosses_own_wire(const shape_typ* added, const wire_typ* wire, const shape_typ* skip1, const shape_typ* skip2,
                     const shape_typ* skip3) {
  if (!added || !wire || !wire->shape) return 0;
  for (const shape_typ* s = wire->shape; s; s = s->next) {
    if (s == skip1 || s == skip2 || s == skip3) continue;
    int32_t x = 0, y = 0;
    if (segment_intersection(added, s, x, y) == 1) {
      if (log_level >= 4) out_printf("## Prevent recorner cross same wire\n");
      return 1;
    }
  }
  return 0;
}

namespace {
// Whether v lies between a and b (either order).
bool between(int32_t v, int32_t a, int32_t b) { return a <= b ? (a <= v && v <= b) : (b <= v && v <= a); }
// The coordinate of a point along a segment's axis (x for a horizontal one).
int32_t along(const shape_typ* axis, int32_t x, int32_t y) {
  return corner_axis_class(axis->dir()) == 2 ? x : y;
}
}  // namespace

int mitre_turns_back(const shape_typ* new_first, const shape_typ* before, const shape_typ* after,
                     const shape_typ* old_first, const shape_typ* old_second) {
  const shape_typ* new_last = new_first;
  while (new_last->next && new_last->next != after) new_last = new_last->next;
  const bool start_inside = between(along(old_first, new_first->xpt, new_first->ypt),
                                    along(old_first, old_first->xpt, old_first->ypt),
                                    along(old_first, old_second->xpt, old_second->ypt));
  const bool end_inside = between(along(old_second, new_last->xsize, new_last->ysize),
                                  along(old_second, old_first->xsize, old_first->ysize),
                                  along(old_second, old_second->xsize, old_second->ysize));
  if (!start_inside && (!before || before->dir() != new_first->dir())) return 1;
  if (!end_inside && (!after || after->dir() != new_last->dir())) return 1;
  return 0;
}

int antiparallel_side(const shape_typ* a, const shape_typ* b) {
  if (!a || !b || !a->isPath() || !b->isPath()) return 0;
  // Opposite senses in x first, then in y, whatever the segments' slopes:
  // a V that doubles back along a diagonal counts as well.
  const int32_t adx = a->xsize - a->xpt, bdx = b->xsize - b->xpt;
  const int32_t ady = a->ysize - a->ypt, bdy = b->ysize - b->ypt;
  if (adx > 0 && bdx < 0) return 3;
  if (adx < 0 && bdx > 0) return 4;
  if (ady > 0 && bdy < 0) return 1;
  if (ady < 0 && bdy > 0) return 2;
  return 0;
}

int is_mitre_leg(const shape_typ* first, const shape_typ* second) {
  if (first->dir() == DIR_ALL_ANGLE || second->dir() == DIR_ALL_ANGLE) return 1;
  return corner_turn_table(first->dir(), second->dir()) == 1 ? 1 : 0;
}

void draw_debug_marker(int32_t x, int32_t y, int layer, int32_t size) {
  if (!debug_output_on()) return;
  // Twice the size to each side, so a marker given a wire's width stands
  // clear of the wire it marks; widened in 64 bits, then held to the board.
  const int64_t reach = 2 * static_cast<int64_t>(size);
  const auto clip = [](int64_t v, int32_t lo, int32_t hi) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
  };
  const int32_t xlo = clip(x - reach, design_bounds.xlo, design_bounds.xhi);
  const int32_t xhi = clip(x + reach, design_bounds.xlo, design_bounds.xhi);
  const int32_t ylo = clip(y - reach, design_bounds.ylo, design_bounds.yhi);
  const int32_t yhi = clip(y + reach, design_bounds.ylo, design_bounds.yhi);
  add_debug_marker(xlo, ylo, xhi, yhi, layer);
}

// The checker's touch test reads and clears the same flag: it is how an
// exit's diagonal, which starts on the pad's edge and not at its centre, is
// let touch the pad it leaves.
uint8_t get_pad_exit_flag() { return corner_touch_once ? 1 : 0; }
void set_pad_exit_flag(uint8_t value) { corner_touch_once = value != 0; }

// -- tidy-up ---------------------------------------------------------------------------

void remove_zero_length_segments(wire_typ* wire) {
  if (!wire || !wire->shape) return;
  shape_typ* p = wire->shape;
  while (p->next) {
    shape_typ* q = p->next;
    if (q->xpt == q->xsize && q->ypt == q->ysize) {
      p->next = q->next;
      if (q->zoned()) unzone_shape(q);
      q->destroy();
    } else {
      p = q;
    }
  }
  shape_typ* first = wire->shape;
  if (first->next && first->xpt == first->xsize && first->ypt == first->ysize) {
    wire->shape = first->next;
    if (first->zoned()) unzone_shape(first);
    first->destroy();
  }
}

namespace {

// A segment no longer than one resolution step on either axis: what rounding
// leaves between a terminal's point and the track a probe ran on (a pad
// turned off the grid has its centre and its middle line a step apart).
bool rounding_step(const shape_typ* s) {
  const int64_t dx = static_cast<int64_t>(s->xsize) - s->xpt, dy = static_cast<int64_t>(s->ysize) - s->ypt;
  return (dx != 0 || dy != 0) && std::llabs(dx) <= 1 && std::llabs(dy) <= 1;
}

// a and b run the same way (b's direction a positive multiple of a's).
bool runs_same_way(const shape_typ* a, const shape_typ* b) {
  const int64_t ax = static_cast<int64_t>(a->xsize) - a->xpt, ay = static_cast<int64_t>(a->ysize) - a->ypt;
  const int64_t bx = static_cast<int64_t>(b->xsize) - b->xpt, by = static_cast<int64_t>(b->ysize) - b->ypt;
  return ax * by == ay * bx && ax * bx + ay * by > 0;
}

// Whether the wire may end at (x, y) as well as at the end it has there: the
// end lies on a pin or pad of the wire, and at no via, tee or other terminal
// whose point the wire must meet exactly.  A pin's end may move within its
// pad: the wire's width still covers the copper it reached.
bool end_free_on_pad(const wire_typ* w, int32_t end_x, int32_t end_y, int32_t x, int32_t y) {
  bool on_pad = false;
  for (const term_typ* t : {w->from, w->to}) {
    if (!t) continue;
    if (!t->isPinOrSmd()) {
      if (std::abs(t->x - end_x) <= 1 && std::abs(t->y - end_y) <= 1) return false;
      continue;
    }
    int32_t xlo, ylo, xhi, yhi;
    t->bbox(&xlo, &ylo, &xhi, &yhi);
    const bool holds = xlo <= end_x && end_x <= xhi && ylo <= end_y && end_y <= yhi && xlo <= x && x <= xhi &&
                       ylo <= y && y <= yhi;
    on_pad = on_pad || holds;
  }
  return on_pad;
}

void drop_shape(shape_typ* s) {
  if (s->zoned()) unzone_shape(s);
  s->destroy();
}

// A run that crosses the step's axis at right angles: the run the step
// joins and that, moved over by the step, meets the other side on its line.
bool run_across_step(const shape_typ* run, int32_t sx) {
  if (!run || !run->isPath()) return false;
  const bool flat = run->ypt == run->ysize && run->xpt != run->xsize;
  const bool upright = run->xpt == run->xsize && run->ypt != run->ysize;
  return sx == 0 ? flat : upright;
}

// A segment along the step's axis, whose joint with the moved run may slide
// by the step along the segment: it stays at right angles to its neighbours.
bool slides_along_step(const shape_typ* s, int32_t sx) {
  if (!s || !s->isPath()) return false;
  return sx == 0 ? s->xpt == s->xsize : s->ypt == s->ysize;
}

// A segment's new points, planned and checked before any is set.
struct step_plan_segment {
  wire_typ* wire;
  shape_typ* s;
  int32_t x1, y1, x2, y2;
};

// The shapes of other nets that the shape is in conflict with.  Shapes,
// not the wires or terminals that own them: a conflict is counted for each
// pair of shapes, so a moved run that meets another shape of a wire it met
// already adds a conflict.
std::vector<const void*> other_net_partners(shape_typ* s, const net_typ* net) {
  std::vector<shape_typ*> met;
  collect_conflicting_shapes(s, &met);
  std::vector<const void*> owners;
  for (shape_typ* c : met) {
    const net_typ* n = nullptr;
    if (c->objKind() == OBJ_WIRE && c->wire()) n = c->wire()->net();
    else if (c->objKind() == OBJ_TERM && c->term()) n = c->term()->net();
    if (n && n == net) continue;
    owners.push_back(c);
  }
  std::sort(owners.begin(), owners.end());
  owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
  return owners;
}

// A segment already in conflict may still move by the step when the moved
// copper meets nothing the segment did not meet where it lies: the move
// adds no conflict, and a wire that routing left in conflict keeps no jog
// the editor would take for a wire of its own.
// The planned segment's copper where the plan puts it, unzoned.
void planned_copper(const step_plan_segment& p, shape_typ* moved) {
  moved->setShapeKind(PATH);
  moved->setXYpt(p.x1, p.y1);
  moved->setXYsize(p.x2, p.y2);
  moved->setLayer(p.s->zlo);
  moved->setOwner(p.wire, OBJ_WIRE);
  moved->setDiameter(p.wire->width);
  moved->setDirFromPoints();
  moved->updateBox();
}

bool move_adds_no_partner(const step_plan_segment& p) {
  if (!p.s->isPath()) return false;
  shape_typ moved;
  planned_copper(p, &moved);
  const std::vector<const void*> now = other_net_partners(&moved, p.wire->net());
  if (now.empty()) return false;  // refused by a rule of its own, not by a partner
  const std::vector<const void*> before = other_net_partners(p.s, p.wire->net());
  return std::includes(before.begin(), before.end(), now.begin(), now.end());
}

// Clear of every other net's copper: the net's own is one conductor with the
// moved copper (a run moved onto the line of the via it ends on lies over
// that via, and the wires on a moved via over it).
bool step_plan_is_clear(const std::vector<step_plan_segment>& plan) {
  for (const step_plan_segment& p : plan)
    if ((p.x1 != p.x2 || p.y1 != p.y2) &&
        segment_has_conflict(p.x1, p.y1, p.x2, p.y2, p.wire->width, p.s->zlo, p.wire, true) &&
        !move_adds_no_partner(p))
      return false;
  return true;
}

// Plans `run` moved over by (dx, dy) with the joint of its far neighbour
// (`far`, or the wire's end when none) sliding along it: a wire end moves
// only within the pin pad it lies on.  `far_after` says whether the far side
// follows the run in the chain.
bool plan_run_move(wire_typ* w, shape_typ* run, shape_typ* far, bool far_after, int32_t dx, int32_t dy,
                   std::vector<step_plan_segment>* plan) {
  if (!far) {
    const int32_t end_x = far_after ? run->xsize : run->xpt, end_y = far_after ? run->ysize : run->ypt;
    if (!end_free_on_pad(w, end_x, end_y, end_x + dx, end_y + dy)) return false;
  }
  plan->push_back({w, run, run->xpt + dx, run->ypt + dy, run->xsize + dx, run->ysize + dy});
  if (far) {
    step_plan_segment f{w, far, far->xpt, far->ypt, far->xsize, far->ysize};
    if (far_after)
      f.x1 += dx, f.y1 += dy;
    else
      f.x2 += dx, f.y2 += dy;
    plan->push_back(f);
  }
  return true;
}

// What moves with a via: the segments of its wires and the vias those wires
// lead to, planned and checked before any is set.
struct via_move_plan {
  std::vector<step_plan_segment> segments;
  std::vector<term_typ*> vias;
  std::vector<const wire_typ*> wires;  // whose ends on the moved vias are planned
};

// A run between two vias close together (a via pair the search laid to hop
// over a crossing) moves over with both: up to this many vias move as one.
constexpr size_t kMaxViasMovedOverStep = 4;

// A junction point where the router teed a wire into another moves as a
// via does: the wires running on through it along the step only grow or
// shrink by it.
bool via_may_move(const term_typ* via) {
  return via && ((via->isVia() && via->p_pads) || via->node() == XYZ) && !via->fixed() &&
         !(via->ttype & term_type::kProtect);
}

bool plan_via_follow(term_typ* via, const wire_typ* came_by, int32_t dx, int32_t dy, via_move_plan* plan);

// Plans the end segment at the via of another wire that ends on it, moved
// with the via: one along the step's axis only grows or shrinks by it; one
// across moves over whole, as a run does, and when it is all the wire and
// ends on another via, that via moves with it.  False when the wire cannot
// follow.
bool plan_wire_follow(wire_typ* o, const term_typ* via, int32_t dx, int32_t dy, via_move_plan* plan) {
  if (o->fixed() || !o->shape) return false;
  shape_typ* last = o->shape;
  shape_typ* before_last = nullptr;
  while (last->next) before_last = last, last = last->next;
  const bool at_start = o->from == via && o->shape->xpt == via->x && o->shape->ypt == via->y;
  const bool at_end = o->to == via && last->xsize == via->x && last->ysize == via->y;
  if (at_start == at_end) return false;
  shape_typ* e = at_start ? o->shape : last;
  if (slides_along_step(e, dx)) {
    step_plan_segment p{o, e, e->xpt, e->ypt, e->xsize, e->ysize};
    if (at_start)
      p.x1 += dx, p.y1 += dy;
    else
      p.x2 += dx, p.y2 += dy;
    if (p.x1 == p.x2 && p.y1 == p.y2 && !o->shape->next) return false;
    plan->segments.push_back(p);
    return true;
  }
  if (!run_across_step(e, dx)) return false;
  shape_typ* far = at_start ? e->next : before_last;
  if (far && !slides_along_step(far, dx)) return false;
  term_typ* far_via = at_start ? o->to : o->from;
  const int32_t far_x = at_start ? e->xsize : e->xpt, far_y = at_start ? e->ysize : e->ypt;
  if (!far && via_may_move(far_via) && far_via->x == far_x && far_via->y == far_y) {
    plan->segments.push_back({o, e, e->xpt + dx, e->ypt + dy, e->xsize + dx, e->ysize + dy});
    return plan_via_follow(far_via, o, dx, dy, plan);
  }
  return plan_run_move(o, e, far, at_start, dx, dy, &plan->segments);
}

// Plans the via moved over by (dx, dy) with the end of every wire on it but
// `came_by`, whose move the caller planned.  A wire planned already that
// ends here too would be torn from one of its ends: the via stays.
bool plan_via_follow(term_typ* via, const wire_typ* came_by, int32_t dx, int32_t dy, via_move_plan* plan) {
  if (!via_may_move(via) || plan->vias.size() >= kMaxViasMovedOverStep) return false;
  if (std::find(plan->vias.begin(), plan->vias.end(), via) != plan->vias.end()) return false;
  plan->vias.push_back(via);
  // A via that moves on its own (no wire of its net came to it) takes the
  // ends of all its net's wires on it.
  const net_typ* net = came_by ? came_by->net() : via->net();
  for (wire_typ* o = net ? net->first_wire : nullptr; o; o = o->next_in_net) {
    if (o == came_by || o->isUnrouted() || (o->from != via && o->to != via)) continue;
    if (std::find(plan->wires.begin(), plan->wires.end(), o) != plan->wires.end()) return false;
    plan->wires.push_back(o);
    if (!plan_wire_follow(o, via, dx, dy, plan)) return false;
  }
  return true;
}

void apply_step_plan(const std::vector<step_plan_segment>& plan, const wire_typ* tidied) {
  std::vector<wire_typ*> others;
  for (const step_plan_segment& p : plan)
    if (p.wire != tidied && std::find(others.begin(), others.end(), p.wire) == others.end()) others.push_back(p.wire);
  // Recorded, so that a tidy inside an undoable command is taken back with it.
  for (wire_typ* o : others)
    for (shape_typ* s = o->shape; s; s = s->next) irtu_UnzoneShape(s);
  for (const step_plan_segment& p : plan) irtu_ModifyWireShape(p.s, p.x1, p.y1, p.x2, p.y2, 0);
  for (wire_typ* o : others) {
    remove_zero_length_segments(o);
    check_wire_segment_directions(o);
    refresh_wire_extensions(o, true);
  }
}

// The via moved over by (dx, dy) with `run` (the tidied wire's segment off
// it, if any moves), the end of every other wire on it and the vias at the
// far end of runs that move whole, when the vias and all that moved keep
// clear of every other net: the wire then meets the via on the line of the
// run beyond the step.
bool apply_via_plan_if_clear(wire_typ* w, via_move_plan& plan, int32_t dx, int32_t dy);

bool move_via_with_run(wire_typ* w, term_typ* via, shape_typ* run, int32_t dx, int32_t dy) {
  via_move_plan plan;
  plan.wires.push_back(w);
  if (run) plan.segments.push_back({w, run, run->xpt + dx, run->ypt + dy, run->xsize + dx, run->ysize + dy});
  if (!plan_via_follow(via, w, dx, dy, &plan)) return false;
  return apply_via_plan_if_clear(w, plan, dx, dy);
}

// The moves planned, the vias' among them, made where all that moves keeps
// clear of every other net; `w` is the wire being tidied.
bool apply_via_plan_if_clear(wire_typ* w, via_move_plan& plan, int32_t dx, int32_t dy) {
  // Checked at the vias' new places: the wires end there.
  for (term_typ* v : plan.vias) move_term_shapes(v, dx, dy, false);
  bool clear = step_plan_is_clear(plan.segments);
  for (const term_typ* v : plan.vias)
    for (shape_typ* s = v->shape; s && clear; s = s->next) clear = !shape_has_other_net_conflict(s, true);
  for (term_typ* v : plan.vias) move_term_shapes(v, -dx, -dy, false);
  if (!clear) return false;
  for (term_typ* v : plan.vias) irtu_MoveTerm(v, dx, dy);
  apply_step_plan(plan.segments, w);
  return true;
}

// The one via of another net, free to move, that the planned run alone
// comes too near: a run that hugs one via and meets, moved over by the
// step, only another via it hugs on its other side (two vias whose gap is
// a step short of a straight run between them).  Null when the run meets
// anything else, or nothing.
term_typ* sole_other_net_via_met(const step_plan_segment& run) {
  if (!run.s->isPath()) return nullptr;
  shape_typ moved;
  planned_copper(run, &moved);
  term_typ* via = nullptr;
  for (const void* partner : other_net_partners(&moved, run.wire->net())) {
    const shape_typ* s = static_cast<const shape_typ*>(partner);
    term_typ* t = s->objKind() == OBJ_TERM ? s->term() : nullptr;
    if (!t || !t->isVia() || !via_may_move(t) || (via && via != t)) return nullptr;
    via = t;
  }
  return via;
}

// A run between two runs of the wire, moved over by the step together with
// the via of another net that alone stands in its way, the via taking the
// ends of its wires along: the via steps away from the run as the run
// steps towards it, so the two keep their distance, and all that moves
// keeps clear of every other object.  Only a via moves so, never another
// net's wire or pad.
bool shift_run_with_other_net_via(wire_typ* w, shape_typ* run, shape_typ* far, bool far_after, int32_t dx,
                                  int32_t dy) {
  via_move_plan plan;
  plan.wires.push_back(w);
  if (!plan_run_move(w, run, far, far_after, dx, dy, &plan.segments)) return false;
  term_typ* via = sole_other_net_via_met(plan.segments.front());
  if (!via || via->net() == w->net() || !plan_via_follow(via, nullptr, dx, dy, &plan)) return false;
  return apply_via_plan_if_clear(w, plan, dx, dy);
}

// Whether the pin's pad holds the point on the wire's layer.
bool pad_holds(const term_typ* pin, int layer, int32_t x, int32_t y) {
  box_typ pad;
  term_layer_bbox(pin, layer, layer, &pad);
  return pad.xlo <= x && x <= pad.xhi && pad.ylo <= y && y <= pad.yhi;
}

// A wire that is one step alone, from a pin's pad to the junction where the
// router teed into a run a step off the pin's point: the editor takes it for
// a wire of its own.  The pin takes the junction's place, the junction's
// other wires ending on the pin; when the junction lies off the pad it first
// moves onto the wire's end on the pad with the ends of those wires, where
// all that moves keeps clear of every other net.  Only the net's own copper
// changes, by edits the undo records.
bool merge_step_junction_into_pad(wire_typ* w) {
  shape_typ* s = w->shape;
  if (!s || s->next || !rounding_step(s) || !w->net()) return false;
  term_typ* pin = w->from && w->from->isPinOrSmd() ? w->from : w->to;
  term_typ* tee = pin == w->from ? w->to : w->from;
  if (!pin || !tee || !pin->isPinOrSmd() || tee->node() != XYZ || !via_may_move(tee) || tee->isVirtualMember())
    return false;
  const bool tee_first = tee->x == s->xpt && tee->y == s->ypt;
  if (!tee_first && (tee->x != s->xsize || tee->y != s->ysize)) return false;
  const int32_t end_x = tee_first ? s->xsize : s->xpt, end_y = tee_first ? s->ysize : s->ypt;
  if (!pad_holds(pin, w->layer, end_x, end_y)) return false;
  std::vector<wire_typ*> teed;
  for (wire_typ* o = w->net()->first_wire; o; o = o->next_in_net) {
    if (o == w || o->state() == WIRE_DELETED || (o->from != tee && o->to != tee)) continue;
    // A wire that cannot be taken off the junction, or that would close on
    // the pin, keeps it.
    if (o->fixed() || o->isUnrouted() || o->otherEnd(tee) == pin || o->from == o->to ||
        !pad_holds(pin, o->layer, end_x, end_y))
      return false;
    teed.push_back(o);
  }
  if (teed.empty()) return false;
  if (!pad_holds(pin, w->layer, tee->x, tee->y) && !move_via_with_run(w, tee, nullptr, end_x - tee->x, end_y - tee->y))
    return false;
  for (wire_typ* o : teed) {
    if (o->from == tee) irtu_WireSetTermfrom(o, pin, true, true);
    if (o->to == tee) irtu_WireSetTermto(o, pin, true, true);
  }
  // The junction, left without wires, goes with the step.
  remove_wire_and_orphans_undoable(w);
  return true;
}

// A step between two runs, or at a wire's end between a run and the via or
// tee it must meet exactly, goes where one neighbouring run, moved over by
// the step onto the other side's line, keeps clear of every other net or
// meets none it did not meet already (the shorter run is tried first); else
// where the via the wire leaves, moved over by the step with the run off
// it, does.  What the wire joins stays
// joined.
bool shift_run_over_step(wire_typ* w, shape_typ* before_before, shape_typ* before, shape_typ* step) {
  const int32_t sx = step->xsize - step->xpt, sy = step->ysize - step->ypt;
  if (sx != 0 && sy != 0) return false;
  shape_typ* after = step->next;
  const auto unzoned = [](const shape_typ* s) { return !s || !s->zoned(); };
  const bool back_ok = before && !before->zoned() && run_across_step(before, sx) && unzoned(before_before) &&
                       (!before_before || slides_along_step(before_before, sx));
  const bool ahead_ok = after && !after->zoned() && run_across_step(after, sx) && unzoned(after->next) &&
                        (!after->next || slides_along_step(after->next, sx));
  const auto length_of = [](const shape_typ* s) {
    return std::llabs(static_cast<int64_t>(s->xsize) - s->xpt) + std::llabs(static_cast<int64_t>(s->ysize) - s->ypt);
  };
  const bool ahead_first = ahead_ok && (!back_ok || length_of(after) < length_of(before));
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool ahead = (attempt == 0) == ahead_first;
    if (ahead ? !ahead_ok : !back_ok) continue;
    std::vector<step_plan_segment> plan;
    if ((ahead ? plan_run_move(w, after, after->next, true, -sx, -sy, &plan)
               : plan_run_move(w, before, before_before, false, sx, sy, &plan)) &&
        step_plan_is_clear(plan)) {
      apply_step_plan(plan, w);
      return true;
    }
  }
  // Else the via the wire starts or ends on moves over by the step: with the
  // run off it when the step lies a run away from the via, alone when the
  // step itself ends on the via.
  const auto movable_end = [](term_typ* t) { return t && (t->isVia() || t->node() == XYZ) ? t : nullptr; };
  term_typ* from = movable_end(w->from);
  term_typ* to = movable_end(w->to);
  const auto at = [](const term_typ* v, int32_t x, int32_t y) { return v && v->x == x && v->y == y; };
  if (before && !before_before && !before->zoned() && at(from, before->xpt, before->ypt) &&
      run_across_step(before, sx) && move_via_with_run(w, from, before, sx, sy))
    return true;
  if (after && !after->next && !after->zoned() && at(to, after->xsize, after->ysize) && run_across_step(after, sx) &&
      move_via_with_run(w, to, after, -sx, -sy))
    return true;
  if (!before && at(from, step->xpt, step->ypt) && move_via_with_run(w, from, nullptr, sx, sy)) return true;
  if (!after && at(to, step->xsize, step->ysize) && move_via_with_run(w, to, nullptr, -sx, -sy)) return true;
  // Else, where neither the run nor the via may move, a step from a via's
  // centre to a point on the via's own copper goes alone: the wire starts
  // where its run reaches the via, still joined to it, and the copper only
  // shrinks, so nothing comes nearer another net.  The jog the step left
  // is read by an editor as a wire of its own.
  const auto via_pad_holds = [&](const term_typ* v, int32_t x, int32_t y) {
    if (!v || !v->isVia() || !v->p_pads) return false;
    for (const shape_typ* s = v->shape; s; s = s->next)
      if (s->zlo <= step->zlo && step->zlo <= s->zhi && s->contains(x, y)) return true;
    return false;
  };
  if (!before && after && at(from, step->xpt, step->ypt) && via_pad_holds(from, step->xsize, step->ysize)) return true;
  if (!after && before && at(to, step->xsize, step->ysize) && via_pad_holds(to, step->xpt, step->ypt)) return true;
  // Last, a run between two runs held a step off the other side's line by
  // one via of another net moves over with that via (the shorter run first).
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool ahead = (attempt == 0) == ahead_first;
    if (ahead ? !(ahead_ok && after->next) : !(back_ok && before_before)) continue;
    if (ahead ? shift_run_with_other_net_via(w, after, after->next, true, -sx, -sy)
              : shift_run_with_other_net_via(w, before, before_before, false, sx, sy))
      return true;
  }
  return false;
}
}  // namespace

void remove_rounding_steps(wire_typ* wire) {
  if (!wire || !wire->shape || !wire->shape->next || wire->width < 2) return;
  bool changed = true, any = false;
  while (changed && wire->shape->next) {
    changed = false;
    shape_typ* before = nullptr;
    shape_typ* before_before = nullptr;
    for (shape_typ* t = wire->shape; t; before_before = before, before = t, t = t->next) {
      if (!rounding_step(t) || t->zoned()) continue;
      shape_typ* after = t->next;
      // Folded into a neighbour running the same way, the copper is as it
      // was; a first or last step onto a pad goes, the wire ending where it
      // reached the pad.  Else a run beside the step moves over by it, where
      // the check finds it clear of every other net's copper: moved
      // unchecked it could come a step inside another object's clearance.
      if (after && !after->zoned() && runs_same_way(t, after)) {
        after->xpt = t->xpt, after->ypt = t->ypt;
      } else if (before && !before->zoned() && runs_same_way(before, t)) {
        before->xsize = t->xsize, before->ysize = t->ysize;
      } else if (!(!after && end_free_on_pad(wire, t->xsize, t->ysize, t->xpt, t->ypt)) &&
                 !(!before && end_free_on_pad(wire, t->xpt, t->ypt, t->xsize, t->ysize))) {
        if (!shift_run_over_step(wire, before_before, before, t)) continue;
        // The step has no length now; two runs it parted lie on one line.
        if (before && after && runs_same_way(before, after)) {
          before->setPoints(before->xpt, before->ypt, after->xsize, after->ysize);
          t->next = after->next;
          drop_shape(after);
        }
      }
      if (before) before->next = t->next;
      else wire->shape = t->next;
      drop_shape(t);
      changed = any = true;
      break;
    }
  }
  if (any) remove_zero_length_segments(wire);
}

void remove_rounding_steps_of_routed_wires() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    bool merged = false;
    for (wire_typ* w = n->first_wire, *next = nullptr; w; w = next) {
      next = w->next_in_net;
      if (w->isUnrouted() || w->fixed() || w->state() == WIRE_DELETED || !w->shape) continue;
      if (!w->shape->next) {
        if (!rounding_step(w->shape)) continue;
        set_rules_for_wire(w);
        merged = merge_step_junction_into_pad(w) || merged;
        continue;
      }
      bool stepped = false;
      for (const shape_typ* s = w->shape; s && !stepped; s = s->next) stepped = rounding_step(s);
      if (!stepped) continue;
      // The clearances the moved runs are checked by.
      set_rules_for_wire(w);
      const bool zoned = w->shape->zoned();
      if (zoned)
        for (shape_typ* s = w->shape; s; s = s->next)
          if (s->zoned()) unzone_shape(s);
      remove_rounding_steps(w);
      check_wire_segment_directions(w);
      refresh_wire_extensions(w, zoned);
    }
    if (merged) n->rebuildTermLinks();
  }
}

namespace {
direction_error_display shown_direction_error = nullptr;

bool code_agrees(int code, int64_t dx, int64_t dy) {
  if (dx == 0 && dy == 0) return true;
  switch (code) {
    case DIR_N: return dx == 0 && dy > 0;
    case DIR_S: return dx == 0 && dy < 0;
    case DIR_E: return dx > 0 && dy == 0;
    case DIR_W: return dx < 0 && dy == 0;
    case DIR_NE: return dx > 0 && dy == dx;
    case DIR_SW: return dx < 0 && dy == dx;
    case DIR_SE: return dx > 0 && dy == -dx;
    case DIR_NW: return dx < 0 && dy == -dx;
    default: return code == 0 || code >= 9;
  }
}
}  // namespace

int check_wire_segment_directions(wire_typ* wire) {
  if (!wire) return 0;
  bool marked = false;
  for (shape_typ* s = wire->shape; s; s = s->next) {
    const int64_t dx = static_cast<int64_t>(s->xsize) - s->xpt, dy = static_cast<int64_t>(s->ysize) - s->ypt;
    const bool layer_ok = s->zlo >= 1 && s->zlo <= design_layer_count && s->zlo == s->zhi;
    if (code_agrees(s->dir(), dx, dy) && layer_ok) continue;
    marked = true;
    if (!trace_output_on) continue;
    out_printf("##direction error=%d\n", s->dir());
    out_printf("zlo=%d zhi=%d ", s->zlo, s->zhi);
    print_user_point(s->xpt, s->ypt);
    out_printf("to ");
    print_user_point(s->xsize, s->ysize);
    out_printf(" dx,dy=%.4f %.4f\n", to_user_units(static_cast<int32_t>(dx)), to_user_units(static_cast<int32_t>(dy)));
    if (dx != 0 && dy != 0 && std::llabs(dx) != std::llabs(dy)) out_printf("### possible all angle wire!!\n");
  }
  if (!marked) return 0;
  if (get_ctrl_value("inspect_direction_error") > 0) {
    if (trace_output_on) {
      out_printf(" path follows\n");
      for (shape_typ* s = wire->shape; s; s = s->next)
        out_printf("  %d %d to %d %d dir %d\n", s->xpt, s->ypt, s->xsize, s->ysize, s->dir());
    }
    if (shown_direction_error) shown_direction_error(wire->termFrom(), wire->termTo(), "direction_error");
  }
  for (shape_typ* s = wire->shape; s; s = s->next) s->setDirFromPoints();
  return 1;
}

void set_direction_error_display(direction_error_display display) { shown_direction_error = display; }

void check_acute_angle(const wire_typ* wire) {
  if (!wire || log_level < 2) return;
  for (const shape_typ* a = wire->shape; a && a->next; a = a->next) {
    const shape_typ* b = a->next;
    const int value = (a->dir() > 8 || b->dir() > 8) ? 0 : corner_table(a->dir(), b->dir());
    const bool broken = a->xsize != b->xpt || a->ysize != b->ypt;
    if (value >= 0 && !broken) continue;
    out_printf("acute angle=%d\n", value);
    if (!trace_output_on) continue;
    out_printf("direct1=%s ", direction_name(a->dir()));
    print_user_point(a->xpt, a->ypt);
    out_printf("to ");
    print_user_point(a->xsize, a->ysize);
    out_printf("\ndirect2=%s ", direction_name(b->dir()));
    print_user_point(b->xpt, b->ypt);
    out_printf("to ");
    print_user_point(b->xsize, b->ysize);
    out_printf("\n");
  }
}

shape_typ* refresh_wire_extensions(wire_typ* wire, bool zoned) {
  if (!wire) return nullptr;
  shape_typ* previous = nullptr;
  for (shape_typ* s = wire->shape; s; s = s->next) {
    s->extendTowards(previous, false, false);
    s->refresh();
    if (zoned) irtu_ZoneAddShape(s);
    previous = s;
  }
  return previous;
}


void tidy_changed_wire(wire_typ* wire, bool zoned, tidy_form form) {
  if (!wire) return;
  if (zoned)
    for (shape_typ* s = wire->shape; s; s = s->next)
      if (s->zoned()) unzone_shape(s);
  if (form == tidy_form::with_merge) unspike_wires(wire->shape);
  remove_zero_length_segments(wire);
  check_wire_segment_directions(wire);
  check_acute_angle(wire);
  if (form != tidy_form::without_refresh) refresh_wire_extensions(wire, zoned);
}
