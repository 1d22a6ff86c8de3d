/*
 * Finds a path for a wire from a start shape to the centre of a target by walking straight until
 * something is in the way and then hugging that obstacle's octagon on one side or the other. The
 * search is a recursion: a move is cut by what it meets, then ends at the target, turns, slides on
 * or tries the ways round. One context carries the growing vertex list, the cached detours and the
 * step budget, and a failing branch cuts the list back to where it began. The vertices left at the
 * end become a chain of path shapes. A separate two-leg path looks at no obstacles.
 */
#include "route/fanout/hug_path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/pair_rules.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "route/control/route_costs.h"
#include "route/fanout/marking_state.h"
#include "rules/compiled_rules.h"
#include "rules/routing_controls.h"
#include "runtime/layout_mode.h"
#include "database/route_control.h"

// The layer's own clearance is the floor and is not shrunk. Each non-negative entry of the rule's
// wire row, scaled and then multiplied by the seed shrink factor if one is set, can only raise it.
// A null wire gives 0.
int32_t hug_clearance(const wire_typ* wire) {
  if (!wire) return 0;
  const int layer = wire->layer;
  const rule_typ* rule = current_rule_on_layer(layer);
  int32_t c = layer_route(layer).clearance;
  if (rule)
    for (int k = 0; k < 8; ++k) {
      int32_t v = rule->clearance[RULE_WIRE][k];
      if (v < 0) continue;
      v = scaled(v);
      if (maze_marks.seed_shrink_factor != 0.0) v = static_cast<int32_t>(v * maze_marks.seed_shrink_factor);
      c = std::max(c, v);
    }
  return c;
}

// Corners run clockwise from the lower end of the left side: 0-1 left, 2-3 top, 4-5 right, 6-7
// bottom, with the chamfers 1-2, 3-4, 5-6 and 7-0 between them. hug_frame, hit_octagon and
// vertex_ahead index the corners in this order.
void snap_octagon_to_grid(octagon_corners* o, int layer, int32_t width, bool snap, bool plain) {
  // The pair layer's own grid switch is what would keep a terminal's
  // octagon where the margin puts it; without it every octagon snaps alike.
  (void)plain;
  int32_t* x = o->x;
  int32_t* y = o->y;
  // Each straight side first gets one common coordinate, so it is exactly vertical or horizontal
  // before anything is snapped.
  x[1] = x[0], y[3] = y[2], x[5] = x[4], y[7] = y[6];
  if (snap) {
    const auto sx = [&](int32_t v, int m) { return snap_x_to_wire_grid(v, layer, width, m); };
    const auto sy = [&](int32_t v, int m) { return snap_y_to_wire_grid(v, layer, width, m); };
    // Low coordinates go down and high ones up, so snapping moves the outline away from the shape
    // and does not eat into the clearance.
    x[0] = x[1] = sx(x[0], snap_mode::kDown);
    x[2] = sx(x[2], snap_mode::kDown), x[7] = sx(x[7], snap_mode::kDown);
    x[4] = x[5] = sx(x[4], snap_mode::kUp);
    x[3] = sx(x[3], snap_mode::kUp), x[6] = sx(x[6], snap_mode::kUp);
    y[2] = y[3] = sy(y[2], snap_mode::kUp);
    y[1] = sy(y[1], snap_mode::kUp), y[4] = sy(y[4], snap_mode::kUp);
    y[6] = y[7] = sy(y[6], snap_mode::kDown);
    y[5] = sy(y[5], snap_mode::kDown), y[0] = sy(y[0], snap_mode::kDown);
  }
  // Snapping the coordinates one by one can take a chamfer off 45 degrees, so the chamfers are
  // settled last.
  square_octagon_chamfers(o);
}

namespace {

// A corner of the path and the direction in which the path leaves it; the vertex at the target's
// centre carries 0.
struct hug_vertex {
  int32_t x = 0, y = 0;
  int dir = 0;
};
using hug_list = std::vector<hug_vertex>;

// Unit steps of the direction codes 1 to 8.
constexpr int kDx[9] = {0, 0, 0, 1, -1, 1, -1, 1, -1};
// Read with kDx this gives 1 N, 2 S, 3 E, 4 W, 5 NE, 6 SW, 7 SE and 8 NW. Codes above 4 are
// diagonal, and entry 0 is no move.
constexpr int kDy[9] = {0, 1, -1, 0, 0, 1, -1, -1, 1};

// Expects a unit step, so callers reduce longer distances with sgn first; (0, 0) gives 0.
int dir_of(int dx, int dy) {
  for (int d = 1; d <= 8; ++d)
    if (kDx[d] == dx && kDy[d] == dy) return d;
  return 0;
}
int reverse_dir(int d) { return d <= 0 || d > 8 ? 0 : dir_of(-kDx[d], -kDy[d]); }
bool diagonal_dir(int d) { return d > 4; }
int sgn(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// A frame that brings a move to N (orthogonal) or NE (diagonal): a point
// map, the corner renumbering that goes with it, and whether it mirrors
// (a mirror exchanges the two sides).
struct hug_frame {
  int kind = 0;  // 0 identity, 1 mirror y, 2 swap x y, 3 turn clockwise, 4 half turn, 5 mirror x
  octo_point to(octo_point p) const {
    switch (kind) {
      case 1: return {p.x, -p.y};
      case 2: return {p.y, p.x};
      case 3: return {p.y, -p.x};
      case 4: return {-p.x, -p.y};
      case 5: return {-p.x, p.y};
      default: return p;
    }
  }
  // Only the quarter turn needs an inverse of its own: W, (-1, 0), is mapped to (0, 1) and comes
  // back as (-1, 0).
  octo_point from(octo_point p) const {
    switch (kind) {
      case 3: return {-p.y, p.x};
      default: return to(p);  // every other map is its own inverse
    }
  }
  // Has to agree with to(): mirroring in y takes corner 0, the lower end of the left side, to its
  // upper end, and (9 - 0) % 8 is 1. If the two disagreed, hit_octagon would read the wrong side
  // of the octagon.
  int corner(int i) const {
    switch (kind) {
      case 1: return (9 - i) % 8;
      case 2: return (15 - i) % 8;
      case 3: return (i + 2) % 8;
      case 4: return (i + 4) % 8;
      case 5: return (13 - i) % 8;
      default: return i;
    }
  }
  bool mirrors() const { return kind == 1 || kind == 2 || kind == 5; }
  // The maps have no shift, so a unit step can go through from() like a point.
  int dir_back(int d) const {
    if (d <= 0 || d > 8) return d;
    const octo_point v = from({kDx[d], kDy[d]});
    return dir_of(v.x, v.y);
  }
};

hug_frame frame_for(int dir) {
  switch (dir) {
    case DIR_S: return {1};
    case DIR_E: return {2};
    case DIR_W: return {3};
    case DIR_SW: return {4};
    case DIR_SE: return {1};
    case DIR_NW: return {5};
    default: return {0};
  }
}

// What a move ran into. The octagon is kept in design coordinates, not in the frame of the move,
// because vertex_ahead reads it for later moves in other directions. dir2 and dir1 are the ways to
// go on with the obstacle on the right and on the left.
struct hug_obstacle {
  const shape_typ* shape = nullptr;
  int32_t clearance = 0;
  octagon_corners oct;
  int dir2 = 0, dir1 = 0;
  bool is_target = false, reached = false;
};

// The two ways round one obstacle. Each list starts at the point where the obstacle was met and
// runs on to the target, so it can be appended to a path as it is.
struct hug_detours {
  bool has2 = false, has1 = false;
  hug_list side2, side1;
};

// State shared by the whole recursion. path works as a stack that failing steps cut back, whereas
// diag, cache and steps_left carry over from one branch to the next. push_vertex holds the
// vertices to window; zone is the area round the target where the turning rules are looser.
struct hug_context {
  wire_typ* wire = nullptr;
  const shape_typ* start = nullptr;
  const shape_typ* target = nullptr;
  shape_typ* probe = nullptr;
  int layer = 0;
  int flags = 0;
  int32_t w = 0, c = 0;
  octo_point start_pt, centre;
  box_typ zone, window;
  bool diag = false;
  const net_typ* guard = nullptr;
  hug_list path;
  std::unordered_map<std::string, hug_detours> cache;
  // Every branch ends by a refusal, but the two sides of every obstacle
  // are tried: a bound on the steps keeps a crowded window from taking
  // the run's time.
  int steps_left = 20000;
};

const net_typ* owner_net(const shape_typ* s) {
  if (s->objKind() == OBJ_WIRE) return s->wire() ? s->wire()->net() : nullptr;
  if (s->objKind() == OBJ_TERM) return s->term() ? s->term()->net() : nullptr;
  return nullptr;
}

bool boxes_meet(const shape_typ* s, const box_typ& b) {
  return s->xlo <= b.xhi && b.xlo <= s->xhi && s->ylo <= b.yhi && b.ylo <= s->yhi;
}

// A terminal's own point is preferred, as it can lie away from the middle of its shape, but only
// if it falls within the shape's box. The shift rounds down, so the middle of -3 and 0 is -2.
octo_point shape_centre(const shape_typ* s) {
  if (s->objKind() == OBJ_TERM && s->term()) {
    const term_typ* t = s->term();
    if (t->x >= s->xlo && t->x <= s->xhi && t->y >= s->ylo && t->y <= s->yhi) return {t->x, t->y};
  }
  return {(s->xlo + s->xhi) >> 1, (s->ylo + s->yhi) >> 1};
}

bool pin_like(const term_typ* t) { return t && (t->isPinOrSmd() || t->node() == METAL); }

// Any wire or terminal shape of the target's parent object is as good an end as the target itself.
// Without a parent object only the target shape counts.
bool counts_as_target(const hug_context& h, const shape_typ* s) {
  if (s == h.target) return true;
  if (!h.target->p_object || s->p_object != h.target->p_object) return false;
  return s->objKind() == OBJ_TERM || s->objKind() == OBJ_WIRE;
}

bool obstacle_relevant(const hug_context& h, const shape_typ* s) {
  if (s->shapeKind() == DELETED_SHAPE || s->isFixedTermShape()) return false;
  const net_typ* net = owner_net(s);
  if (net && net == dp_placeholder_net) return false;
  const net_typ* own = h.wire->net();
  const box_typ tb{h.target->xlo, h.target->ylo, h.target->xhi, h.target->yhi};
  switch (s->objKind()) {
    case OBJ_WIRE: {
      // Own wiring that touches the target's box would bar the last stretch, so it is passed by.
      // With kOwnNetFree a wire blocks only if it is fixed and belongs to another net.
      if (net == own && ((h.flags & hug_flag::kOwnNetFree) || boxes_meet(s, tb))) return false;
      if ((h.flags & hug_flag::kOwnNetFree) && !(s->wire() && s->wire()->fixed())) return false;
      return true;
    }
    case OBJ_TERM: {
      if (s != h.target && net == own && boxes_meet(s, tb)) return false;
      // Nets carry no pair class here: a pad that is not pin-like counts
      // only with one.
      if ((h.flags & hug_flag::kOwnNetFree) && !pin_like(s->term())) return false;
      return true;
    }
    case 5:
    case OBJ_KEEPOUT:
    case OBJ_WIRE_KEEPOUT:
    case 10:
    case OBJ_TERM_OWNED:
    case OBJ_NET_CARRIER:
    case 19: return true;
    default: return s == h.target;
  }
}

bool window_holds(const box_typ& b, octo_point p) { return p.x >= b.xlo && p.x <= b.xhi && p.y >= b.ylo && p.y <= b.yhi; }

// Whether a move hits the shape's octagon; on a hit next is cut there and
// the obstacle record filled.
bool hit_octagon(hug_context& h, octo_point point, octo_point* next, int dir, const shape_typ* s, hug_obstacle* rec) {
  // The probe is the move (a move of no length keeps the direction).
  shape_typ* probe = create_path_shape(h.wire, OBJ_WIRE, point.x, point.y, next->x, next->y, h.w,
                                       dir, h.layer);
  probe->next = nullptr;
  // d is measured from the wire's centre line: the clearance between the two objects plus half the
  // wire's width.
  int32_t d = objects_conflict(probe, const_cast<shape_typ*>(s), h.layer) + h.w / 2;
  delete_shape_chain(probe, false);
  const term_typ* term = s->objKind() == OBJ_TERM ? s->term() : nullptr;
  if ((h.flags & hug_flag::kStopBoth) && term && !term->isVia()) d += 2 * layer_route(h.layer).pitch;
  // One unit less than d, so a line at exactly that distance passes: with d 250 and a left edge at
  // 1000, x 750 reaches 999 and is free, while 751 reaches 1000 and goes on to the octagon test.
  const int32_t mxlo = std::min(point.x, next->x) - (d - 1), mxhi = std::max(point.x, next->x) + (d - 1);
  const int32_t mylo = std::min(point.y, next->y) - (d - 1), myhi = std::max(point.y, next->y) + (d - 1);
  if (mxhi < s->xlo || mxlo > s->xhi || myhi < s->ylo || mylo > s->yhi) return false;
  const bool is_target = counts_as_target(h, s);
  // With a stop on one axis the target does not cut moves; hug_step ends the path on the centre's
  // line instead.
  if (is_target && (h.flags & (hug_flag::kStopVertical | hug_flag::kStopHorizontal))) return false;
  const octo_point centre = is_target ? shape_centre(s) : octo_point{};
  octagon_corners raw;
  octagon_around_shape(&raw, s, d);
  const bool snap = !((h.flags & hug_flag::kOwnNetFree) && route_costs.off_grid < kForbidCost);
  snap_octagon_to_grid(&raw, h.layer, h.w, snap, is_target || !term);
  const bool circle = s->shapeKind() == CIRCLE;
  // For an orthogonal move the chamfers count once the search has gone diagonal, or where
  // diagonals are affordable and the obstacle is a diagonal wire or one of the round terminals
  // tested here. Otherwise the octagon acts as its bounding rectangle.
  const bool chamfers = h.diag || (route_costs.diagonal < kForbidCost &&
                                   ((s->objKind() == OBJ_WIRE && s->shapeKind() == PATH && s->dir() > 4) ||
                                    (term && term->node() != XYZ && circle && (!is_target || term->isVia()))));
  // Into the frame of a move N or NE.
  const hug_frame f = frame_for(dir);
  octagon_corners o;
  // Points and corner numbers are mapped together, so one case for N and one for NE cover all
  // eight directions below.
  for (int i = 0; i < 8; ++i) {
    const octo_point q = f.to({raw.x[i], raw.y[i]});
    o.x[f.corner(i)] = q.x, o.y[f.corner(i)] = q.y;
  }
  const octo_point p = f.to(point), n = f.to(*next), cc = f.to(centre);
  octo_point a = f.to({s->xlo, s->ylo}), b = f.to({s->xhi, s->yhi});
  const int32_t xlo = std::min(a.x, b.x), xhi = std::max(a.x, b.x), ylo = std::min(a.y, b.y), yhi = std::max(a.y, b.y);
  octo_point hit = n;
  int s2 = 0, s1 = 0;
  if (!diagonal_dir(dir)) {
    // Strict on both sides, so a move sliding along the left or right side of the octagon is not a
    // hit.
    if (!(p.x > o.x[0] && p.x < o.x[5])) return false;
    int32_t hy = o.y[6];
    s2 = DIR_W, s1 = DIR_E;
    // The lower right chamfer rises at 45 degrees: with corner 6 at (800, 100) a move at x 830
    // meets it at y 130. The ways on then follow the chamfer, SW and NE, instead of the flat side.
    if (chamfers && p.x > o.x[6]) hy = o.y[6] + (p.x - o.x[6]), s2 = DIR_SW, s1 = DIR_NE;
    else if (chamfers && p.x < o.x[7]) hy = o.y[7] + (o.x[7] - p.x), s2 = DIR_NW, s1 = DIR_SE;
    int32_t need = hy;
    if (is_target) {
      // A move over the target runs on to its centre line and needs only
      // to reach the target's near side.
      const int32_t c = h.w / 2;
      bool replace = false;
      int32_t at = cc.y;
      if (circle && std::abs(p.x - cc.x) <= c) replace = true;
      else if (!circle && xlo + c <= p.x && p.x <= xhi - c) replace = true;
      else if (is_ic_mode() && xlo - c <= p.x && p.x <= xhi + c && n.y >= cc.y) replace = true;
      else if (is_ic_mode() && xlo - d <= p.x && p.x <= xhi + d && n.y >= ylo + c) replace = true, at = ylo + c;
      else if (!is_ic_mode() && h.w >= yhi - ylo) replace = true;
      // The hit may lie beyond the end of the move. With width 200, a near edge at 1000 and the
      // centre at 1300, need is 900, so a move ending at 950 is carried on to 1300.
      if (replace) hy = at, need = std::min(hy, ylo - c);
    }
    // A side already behind the start is no hit, nor is one the move stops short of; a side
    // exactly at its end is one.
    if (hy < p.y || n.y < need) return false;
    hit = {p.x, hy};
  } else {
    const octo_point c1{o.x[1], o.y[1]}, c6{o.x[6], o.y[6]}, c0{o.x[0], o.y[0]}, c7{o.x[7], o.y[7]};
    // Corners 1 and 6 are the outermost ones across a NE move, so it can hit only if it runs
    // between them.
    if (!(point_left_of_line(c1, p, n) && point_right_of_line(c6, p, n))) return false;
    if (point_right_of_line(c0, p, n)) {
      if (!(p.x <= o.x[0] && o.x[0] <= n.x)) return false;
      hit = {o.x[0], p.y + (o.x[0] - p.x)}, s2 = DIR_N, s1 = DIR_S;
    } else if (point_left_of_line(c7, p, n)) {
      if (!(p.y <= o.y[7] && o.y[7] <= n.y)) return false;
      hit = {p.x + (o.y[7] - p.y), o.y[7]}, s2 = DIR_W, s1 = DIR_E;
    } else {
      if (!(point_left_of_line(p, c7, c0) && !point_left_of_line(n, c7, c0))) return false;
      // The chamfer is the line x + y = x7 + y7, and each diagonal unit adds 2 to x + y. From (0,
      // 0) with corner 7 at (300, 100) the step is 400 / 2 = 200 and the hit is (200, 200).
      const int32_t st = static_cast<int32_t>((int64_t{o.x[7]} + o.y[7] - p.x - p.y) / 2);
      hit = {p.x + st, p.y + st}, s2 = DIR_NW, s1 = DIR_SE;
      if (is_target && xhi - xlo == yhi - ylo) {
        const int32_t dx = cc.x - p.x, dy = cc.y - p.y;
        // A move that points nearly at the centre of a target with a square box runs on to the
        // first of its centre lines: dx 1000 and dy 970 with h.c 50 give m 970, which puts the hit
        // on the centre's y and so counts as reached.
        if (std::abs(dx - dy) < h.c) {
          const int32_t m = std::min(dx, dy);
          hit = {p.x + m, p.y + m};
        }
      }
    }
  }
  // From the first such hit on, the whole search turns by 45 degrees; the failure of the current
  // branch does not set this back.
  if (chamfers) h.diag = true;
  *next = f.from(hit);
  rec->shape = s;
  rec->clearance = d;
  rec->oct = raw;
  rec->is_target = is_target;
  rec->reached = is_target && (next->x == centre.x || next->y == centre.y);
  if (rec->reached) {
    rec->dir2 = rec->dir1 = 0;
  } else {
    rec->dir2 = f.dir_back(s2), rec->dir1 = f.dir_back(s1);
    // A mirror exchanges left and right, so the ways out trade places. A move E onto a flat side
    // has W and E in the frame, which are S and N in the design; after the swap dir2 is N, with
    // the obstacle on the right, and dir1 is S.
    if (f.mirrors()) std::swap(rec->dir2, rec->dir1);
  }
  return true;
}

bool find_obstacle(hug_context& h, octo_point point, octo_point* next, int dir, const hug_obstacle* from,
                   hug_obstacle* found) {
  const int32_t g = h.c + h.w / 2 - 1;
  box_typ b{std::min(point.x, next->x) - g, std::min(point.y, next->y) - g, std::max(point.x, next->x) + g,
            std::max(point.y, next->y) + g};
  b.xlo = snap_x_to_wire_grid(b.xlo, h.layer, h.w, snap_mode::kDown);
  b.ylo = snap_y_to_wire_grid(b.ylo, h.layer, h.w, snap_mode::kDown);
  b.xhi = snap_x_to_wire_grid(b.xhi, h.layer, h.w, snap_mode::kUp);
  b.yhi = snap_y_to_wire_grid(b.yhi, h.layer, h.w, snap_mode::kUp);
  std::vector<const shape_typ*> near;
  if (ZoneSearch* z = zone_search_box(b.xlo, b.ylo, b.xhi, b.yhi, h.layer, 0, 0)) {
    for (shape_typ* s = zone_search_next(z); s; s = zone_search_next(z))
      if (s->zlo <= h.layer && s->zhi >= h.layer) near.push_back(s);
    z->release();
  }
  // A target that is not in the zones would not turn up in the search, so it is added by hand.
  if (!h.target->zoned()) near.push_back(h.target);
  bool any = false;
  // Targets go first because a target can lengthen the move up to its centre, and the obstacles
  // tested afterwards must see that longer move. In the second pass a hit cuts next at or before
  // its old end, so the last record kept is the nearest obstacle.
  for (int pass = 0; pass < 2; ++pass)
    for (const shape_typ* s : near) {
      if (counts_as_target(h, s) != (pass == 0)) continue;
      // The obstacle being followed is left out, since the move runs along its octagon; a followed
      // target stays in so that it can still be reached.
      if (from && s == from->shape && !from->is_target) continue;
      if (!obstacle_relevant(h, s)) continue;
      hug_obstacle rec;
      if (hit_octagon(h, point, next, dir, s, &rec)) *found = rec, any = true;
    }
  return any;
}

// The next point of a move: the window's edge ahead, on the wire grid
// inside it; a diagonal stops at the nearer of the two edges.
octo_point next_point(const hug_context& h, octo_point p, int dir) {
  const box_typ& w = h.window;
  switch (dir) {
    case DIR_N: return {p.x, snap_y_to_wire_grid(w.yhi, h.layer, h.w, snap_mode::kDown)};
    case DIR_S: return {p.x, snap_y_to_wire_grid(w.ylo, h.layer, h.w, snap_mode::kUp)};
    case DIR_E: return {snap_x_to_wire_grid(w.xhi, h.layer, h.w, snap_mode::kDown), p.y};
    case DIR_W: return {snap_x_to_wire_grid(w.xlo, h.layer, h.w, snap_mode::kUp), p.y};
    default: {
      // From (0, 0) going NE in a window that ends at (500, 300) the reach is 300, giving (300,
      // 300). The clamp to 0 keeps a point outside the window from being moved backwards.
      const int64_t rx = kDx[dir] > 0 ? int64_t{w.xhi} - p.x : int64_t{p.x} - w.xlo;
      const int64_t ry = kDy[dir] > 0 ? int64_t{w.yhi} - p.y : int64_t{p.y} - w.ylo;
      const int64_t r = std::max<int64_t>(0, std::min(rx, ry));
      return {static_cast<int32_t>(p.x + kDx[dir] * r), static_cast<int32_t>(p.y + kDy[dir] * r)};
    }
  }
}

// Keeps the recursion finite: a vertex outside the window, a spent step budget, a point already
// left in the same direction or a path crossing itself refuses the step and leaves the path
// unchanged.
bool push_vertex(hug_context& h, octo_point p, int dir) {
  if (!window_holds(h.window, p) || dir > 8 || --h.steps_left < 0) return false;
  const size_t n = h.path.size();
  for (size_t i = 0; i + 1 < n; ++i)
    if (h.path[i].x == p.x && h.path[i].y == p.y && h.path[i].dir == dir) return false;
  if (n >= 1) {
    const hug_vertex& last = h.path[n - 1];
    const bool vertical = last.x == p.x && last.y != p.y, horizontal = last.y == p.y && last.x != p.x;
    // The segment that ends at the last vertex is left out, as it touches the new one anyway. The
    // comparisons are strict, so touching at an end is allowed; diagonal segments are not
    // compared.
    for (size_t i = 0; i + 2 < n && (vertical || horizontal); ++i) {
      const hug_vertex &a = h.path[i], &b = h.path[i + 1];
      if (vertical && a.y == b.y) {
        if (std::min(a.x, b.x) < p.x && p.x < std::max(a.x, b.x) && std::min(last.y, p.y) < a.y &&
            a.y < std::max(last.y, p.y))
          return false;
      } else if (horizontal && a.x == b.x) {
        if (std::min(a.y, b.y) < p.y && p.y < std::max(a.y, b.y) && std::min(last.x, p.x) < a.x &&
            a.x < std::max(last.x, p.x))
          return false;
      }
    }
  }
  h.path.push_back({p.x, p.y, dir});
  return true;
}

// The octagon corner ahead when sliding on a side (1: obstacle on the
// left, 2: on the right).
void vertex_ahead(const hug_context& h, const hug_obstacle& ob, int side, octo_point p, int dir, octo_point* next) {
  // Indexed by direction code. Going N with the obstacle on the left means climbing its right
  // side, which ends at corner 4; with the obstacle on the right it is the left side, ending at
  // corner 1.
  static constexpr int kSide1[9] = {0, 4, 0, 6, 2, 5, 1, 7, 3};
  static constexpr int kSide2[9] = {0, 1, 5, 3, 7, 2, 6, 4, 0};
  const octagon_corners& o = ob.oct;
  // Without chamfers the move runs to the far side of the octagon, so only the coordinate along
  // the move is taken from it.
  if (!h.diag && !diagonal_dir(dir)) {
    switch (dir) {
      case DIR_N: next->y = side == 1 ? o.y[3] : o.y[2]; break;
      case DIR_S: next->y = side == 1 ? o.y[7] : o.y[6]; break;
      case DIR_E: next->x = side == 1 ? o.x[5] : o.x[4]; break;
      default: next->x = side == 1 ? o.x[1] : o.x[0]; break;
    }
    return;
  }
  const int k = side == 1 ? kSide1[dir] : kSide2[dir];
  octo_point q{o.x[k], o.y[k]};
  const int64_t dx = std::llabs(int64_t{q.x} - p.x), dy = std::llabs(int64_t{q.y} - p.y);
  // A corner slightly off the 45 degree line is drawn one unit nearer on the longer axis: from (0,
  // 0) the corner (101, 100) becomes (100, 100).
  if (dx != 0 && dy != 0 && dx != dy) {
    if (dx > dy) q.x += q.x > p.x ? -1 : 1;
    else q.y += q.y > p.y ? -1 : 1;
  }
  *next = q;
  // A corner outside the window is brought to at most h.c beyond its edge. With a positive h.c it
  // stays outside, so push_vertex refuses the next step unless the move is cut or turned earlier.
  const box_typ& w = h.window;
  switch (dir) {
    case DIR_N: next->y = std::min(next->y, w.yhi + h.c); break;
    case DIR_S: next->y = std::max(next->y, w.ylo - h.c); break;
    case DIR_E: next->x = std::min(next->x, w.xhi + h.c); break;
    case DIR_W: next->x = std::max(next->x, w.xlo - h.c); break;
    default: break;
  }
}

// The turn at the corner that vertex_ahead led to goes round towards the obstacle: N with it on
// the left turns W, or just NW onto the chamfer once h.diag is set.
int side_direction(const hug_context& h, int dir, int side) {
  static constexpr int kLeft[9] = {0, DIR_W, DIR_E, DIR_N, DIR_S, DIR_N, DIR_S, DIR_E, DIR_W};
  static constexpr int kRight[9] = {0, DIR_E, DIR_W, DIR_S, DIR_N, DIR_E, DIR_W, DIR_S, DIR_N};
  static constexpr int kLeft45[9] = {0, DIR_NW, DIR_SE, DIR_NE, DIR_SW, DIR_N, DIR_S, DIR_E, DIR_W};
  static constexpr int kRight45[9] = {0, DIR_NE, DIR_SW, DIR_SE, DIR_NW, DIR_E, DIR_W, DIR_S, DIR_N};
  if (dir <= 0 || dir > 8) return 0;
  if (h.diag) return side == 1 ? kLeft45[dir] : kRight45[dir];
  return side == 1 ? kLeft[dir] : kRight[dir];
}

bool point_on_segment(octo_point p, const hug_vertex& a, const hug_vertex& b) {
  const int64_t cr = (int64_t{b.x} - a.x) * (int64_t{p.y} - a.y) - (int64_t{b.y} - a.y) * (int64_t{p.x} - a.x);
  return cr == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

// Neighbouring segments share a vertex, so an inner corner of the path counts twice and is
// refused, while a point passed once in mid-segment is still allowed.
bool revisits(const hug_context& h, octo_point p) {
  int on = 0;
  for (size_t i = 0; i + 1 < h.path.size(); ++i) on += point_on_segment(p, h.path[i], h.path[i + 1]) ? 1 : 0;
  return on >= 2;
}

// Whether a move from point to next turned left onto direction t.
bool turns_left(int dir, int t) { return int64_t{kDx[dir]} * kDy[t] - int64_t{kDy[dir]} * kDx[t] > 0; }
bool turns_right(int dir, int t) { return int64_t{kDx[dir]} * kDy[t] - int64_t{kDy[dir]} * kDx[t] < 0; }

// Snaps towards the start of the move and keeps the result only if it does not fall behind that
// start. Diagonal moves are left alone, because changing one coordinate would take the cut off
// their line.
void snap_back_along(const hug_context& h, octo_point from, int dir, octo_point* cut) {
  if (diagonal_dir(dir)) return;
  if (kDx[dir] != 0) {
    const int32_t v = snap_x_to_wire_grid(cut->x, h.layer, h.w, kDx[dir] > 0 ? snap_mode::kDown : snap_mode::kUp);
    if ((int64_t{v} - from.x) * kDx[dir] >= 0) cut->x = v;
  } else {
    const int32_t v = snap_y_to_wire_grid(cut->y, h.layer, h.w, kDy[dir] > 0 ? snap_mode::kDown : snap_mode::kUp);
    if ((int64_t{v} - from.y) * kDy[dir] >= 0) cut->y = v;
  }
}

bool inside_zone(const hug_context& h, octo_point p) { return window_holds(h.zone, p); }

// A turn onto a ray from the target's centre that the move crosses.
bool turn_toward_target(const hug_context& h, int mode, const hug_obstacle* followed, octo_point point,
                        octo_point* next, int dir, int* new_dir) {
  const bool aligned = (h.flags & (hug_flag::kStopVertical | hug_flag::kStopHorizontal | hug_flag::kStopBoth)) != 0;
  // Long enough for a ray from the centre to reach as far as both ends of the move on either axis.
  const int64_t len = std::max({std::llabs(int64_t{point.x} - h.centre.x), std::llabs(int64_t{point.y} - h.centre.y),
                                std::llabs(int64_t{next->x} - h.centre.x), std::llabs(int64_t{next->y} - h.centre.y)});
  // The directions towards the centre, in the order they are tried.
  std::vector<int> toward;
  const auto dot = [dir](int t) { return kDx[dir] * kDx[t] + kDy[dir] * kDy[t]; };
  const auto add = [&](bool diagonals, int sign) {
    for (int t = 1; t <= 8; ++t)
      if (diagonal_dir(t) == diagonals && sgn(dot(t)) == sign) toward.push_back(t);
  };
  // An orthogonal move looks for a 45 degree way in first, if diagonals are on and no stop flag is
  // set, and then for a right-angled turn. Going N along x 0 past a centre at (300, 400), it takes
  // NE at (0, 100) before E at (0, 400).
  if (!diagonal_dir(dir)) {
    if (h.diag && !aligned) add(true, 1);
    add(false, 0);
  } else {
    add(false, 1);
    add(true, 0);
  }
  for (const int t : toward) {
    const octo_point far{static_cast<int32_t>(h.centre.x - kDx[t] * len), static_cast<int32_t>(h.centre.y - kDy[t] * len)};
    octo_point cut;
    if (!octilinear_crossing(&cut, point, *next, far, h.centre)) continue;
    const bool barred_side = (mode == 1 && turns_left(dir, t)) || (mode == 2 && turns_right(dir, t));
    // Mode 1 has the obstacle on the left, so a left turn would run into it. It is allowed only
    // from inside the zone or when the obstacle is the target, and a diagonal one only into a
    // round target; otherwise no later direction is tried.
    if (barred_side) {
      const bool excused = inside_zone(h, point) || (followed && followed->is_target);
      if (!excused || (diagonal_dir(t) && h.target->shapeKind() != CIRCLE)) return false;
    }
    if (!inside_zone(h, point)) {
      const bool beyond = kDx[dir] == 0 ? (cut.x < h.zone.xlo || cut.x > h.zone.xhi)
                                        : kDy[dir] == 0 ? (cut.y < h.zone.ylo || cut.y > h.zone.yhi) : false;
      // A turn made to the side of the zone is put on the wire grid; in line with the zone the cut
      // stays exactly on the ray to the centre.
      if (beyond) snap_back_along(h, point, dir, &cut);
    }
    *next = cut;
    *new_dir = t;
    return true;
  }
  return false;
}

// Used while hugging: when the move comes back across the start's own horizontal or vertical line,
// the path leaves the obstacle there and runs along that line away from the start. Start and
// obstacle have to be on the same side of the move, otherwise the turn would lead into the
// obstacle.
bool turn_toward_start(const hug_context& h, int mode, octo_point point, octo_point* next, int dir, int* new_dir) {
  bool apart = false;
  // Until some vertex differs from the start in both x and y, the path has not yet left the
  // start's lines and cannot come back to one.
  for (const hug_vertex& v : h.path) apart = apart || (v.x != h.start_pt.x && v.y != h.start_pt.y);
  if (!apart || diagonal_dir(dir)) return false;
  const octo_point sp = h.start_pt;
  const bool start_left = kDx[dir] == 0 ? (kDy[dir] > 0 ? sp.x < point.x : sp.x > point.x)
                                        : (kDx[dir] > 0 ? sp.y > point.y : sp.y < point.y);
  if ((mode == 1 && !start_left) || (mode == 2 && start_left)) return false;
  octo_point cut = *next;
  int t = 0;
  if (kDx[dir] == 0) {
    // A vertical move meets the start's horizontal line.
    if (!(std::min(point.y, next->y) <= sp.y && sp.y <= std::max(point.y, next->y)) || sp.y == point.y) return false;
    cut.y = sp.y;
    t = sp.x < point.x ? DIR_E : DIR_W;
  } else {
    if (!(std::min(point.x, next->x) <= sp.x && sp.x <= std::max(point.x, next->x)) || sp.x == point.x) return false;
    cut.x = sp.x;
    t = sp.y < point.y ? DIR_N : DIR_S;
  }
  snap_back_along(h, point, dir, &cut);
  *next = cut;
  *new_dir = t;
  return true;
}

// A diagonal counts its x distance times the square root of 2, cut to a whole number: 100 by 100
// gives 141.
int64_t detour_length(const hug_list& l, size_t from) {
  int64_t n = 0;
  for (size_t i = from; i + 1 < l.size(); ++i) {
    const int64_t dx = std::llabs(int64_t{l[i + 1].x} - l[i].x), dy = std::llabs(int64_t{l[i + 1].y} - l[i].y);
    n += dx != 0 && dy != 0 ? static_cast<int64_t>(static_cast<double>(dx) * 1.4142135623730951) : dx + dy;
  }
  return n;
}

bool hug_step(hug_context& h, int mode, octo_point point, int dir, const hug_obstacle* from);

// Adds the last two vertices directly, so the tests of push_vertex do not apply to them. The path
// runs on to the centre even when it was stopped for alignment.
bool finish_at_target(hug_context& h, octo_point next) {
  const bool aligned_flag = (h.flags & (hug_flag::kStopVertical | hug_flag::kStopHorizontal | hug_flag::kStopBoth)) != 0;
  int d = 0;
  if (!(next.x == h.centre.x && next.y == h.centre.y) &&
      !(aligned_flag && (next.x == h.centre.x || next.y == h.centre.y))) {
    const int64_t dx = int64_t{h.centre.x} - next.x, dy = int64_t{h.centre.y} - next.y;
    d = dir_of(sgn(dx), sgn(dy));
  }
  h.path.push_back({next.x, next.y, d});
  h.path.push_back({h.centre.x, h.centre.y, 0});
  return true;
}

// The detours round one obstacle met in mode 0 at next, cached by the
// obstacle and the point where the path met it.
bool detour(hug_context& h, octo_point next, const hug_obstacle& ob) {
  char key[64];
  std::snprintf(key, sizeof key, "%08x;%ld;%ld", static_cast<unsigned>(reinterpret_cast<uintptr_t>(ob.shape)),
                static_cast<long>(next.x), static_cast<long>(next.y));
  const size_t base = h.path.size();
  hug_detours dt;
  const auto it = h.cache.find(key);
  const bool cached = it != h.cache.end();
  if (cached) {
    dt = it->second;
  } else {
    // Tries one side on the shared path, copies what was added and cuts the path back, so that the
    // other side starts from the same vertices.
    const auto side = [&](int s, hug_list* out) {
      const bool ok = hug_step(h, s, next, s == 2 ? ob.dir2 : ob.dir1, &ob);
      if (ok) out->assign(h.path.begin() + static_cast<std::ptrdiff_t>(base), h.path.end());
      h.path.resize(base);
      return ok;
    };
    // With a preferred side, an obstacle of the guard net is not passed on that side and the other
    // one alone is tried. Without a preference the guard net changes nothing.
    const bool guarded = h.guard && owner_net(ob.shape) == h.guard;
    if (h.flags & hug_flag::kSide2First) {
      if (!guarded) dt.has2 = side(2, &dt.side2);
      if (!dt.has2) dt.has1 = side(1, &dt.side1);
    } else if (h.flags & hug_flag::kSide1First) {
      if (!guarded) dt.has1 = side(1, &dt.side1);
      if (!dt.has1) dt.has2 = side(2, &dt.side2);
    } else {
      dt.has2 = side(2, &dt.side2);
      dt.has1 = side(1, &dt.side1);
    }
    // Failures are stored too: an entry with neither side set makes a later arrival at the same
    // point give up at once.
    h.cache[key] = dt;
  }
  bool two = false;
  if ((h.flags & hug_flag::kSide1First) && dt.has1) two = false;
  else if ((h.flags & hug_flag::kSide2First) && dt.has2) two = true;
  else if (dt.has2 && dt.has1) {
    // Both ways are known only when no side is preferred, since a preferred side that works keeps
    // the other from being tried. The shorter one wins, and with equal lengths and no single-axis
    // stop it is side 2.
    const int64_t l2 = detour_length(dt.side2, 0), l1 = detour_length(dt.side1, 0);
    if (l2 != l1) {
      two = l2 < l1;
    } else if (h.flags & (hug_flag::kStopVertical | hug_flag::kStopHorizontal)) {
      const bool by_x = (h.flags & hug_flag::kStopVertical) != 0;
      const auto off = [&](const hug_list& l) {
        return by_x ? std::llabs(int64_t{l.back().x} - h.centre.x) : std::llabs(int64_t{l.back().y} - h.centre.y);
      };
      two = off(dt.side2) <= off(dt.side1);
    } else {
      two = true;
    }
  } else {
    two = dt.has2;
  }
  const hug_list* won = two ? (dt.has2 ? &dt.side2 : nullptr) : (dt.has1 ? &dt.side1 : nullptr);
  if (!won) return false;
  h.path.insert(h.path.end(), won->begin(), won->end());
  return true;
}

// Walks one move and recurses for the rest. True means the path now runs to the target's centre;
// false means it is as long as it was on entry. Mode 0 walks freely, mode 1 hugs an obstacle on
// the left and mode 2 one on the right.
bool hug_step(hug_context& h, int mode, octo_point point, int dir, const hug_obstacle* from) {
  const size_t base = h.path.size();
  octo_point next = next_point(h, point, dir);
  if (!push_vertex(h, point, dir)) return false;
  if (mode != 0 && from) vertex_ahead(h, *from, mode, point, dir, &next);
  // An alignment stop cuts a move towards the centre on its line.
  const bool vert = (h.flags & (hug_flag::kStopVertical | hug_flag::kStopBoth)) && kDx[dir] == 0 && kDy[dir] != 0;
  const bool horiz = (h.flags & (hug_flag::kStopHorizontal | hug_flag::kStopBoth)) && kDy[dir] == 0 && kDx[dir] != 0;
  // The move is cut at the centre's y if it heads that way and does not stop short of it. Setting
  // mode to 0 lifts the barred side for the turns tested below.
  if (vert && sgn(int64_t{h.centre.y} - point.y) == kDy[dir] &&
      sgn(int64_t{next.y} - h.centre.y) != -kDy[dir])
    next.y = h.centre.y, mode = 0;
  if (horiz && sgn(int64_t{h.centre.x} - point.x) == kDx[dir] &&
      sgn(int64_t{next.x} - h.centre.x) != -kDx[dir])
    next.x = h.centre.x, mode = 0;
  hug_obstacle hit;
  // Comes after the alignment cut, so an obstacle before the centre's line can still shorten the
  // move; on_line is then false and the path goes round.
  const bool met = find_obstacle(h, point, &next, dir, from, &hit);
  const bool aligned_flags = (h.flags & (hug_flag::kStopVertical | hug_flag::kStopHorizontal | hug_flag::kStopBoth)) != 0;
  const bool on_line = (vert && next.y == h.centre.y) || (horiz && next.x == h.centre.x);
  if ((met && hit.is_target && hit.reached) || (aligned_flags && on_line)) return finish_at_target(h, next);
  int turn = 0;
  octo_point cut = next;
  bool turned = turn_toward_target(h, mode, from, point, &cut, dir, &turn);
  if (!turned && mode != 0) turned = turn_toward_start(h, mode, point, &cut, dir, &turn);
  if (turned) {
    // A turn decides the branch: if the walk from it fails, hugging is not taken up again from
    // this move.
    if (!revisits(h, cut) && hug_step(h, 0, cut, turn, nullptr)) return true;
    h.path.resize(base);
    return false;
  }
  bool ok = false;
  // Nothing was met as far as the window's edge, so the same point is tried the other way. If that
  // is empty too, the next push repeats the first point and direction, and push_vertex ends the
  // branch.
  if (!met && !from) {
    ok = hug_step(h, 0, point, reverse_dir(dir), nullptr);
  } else if (mode != 0 && !met) {
    // The corner was reached freely, so the path turns round it and keeps to the same obstacle.
    ok = hug_step(h, mode, next, side_direction(h, dir, mode), from);
  } else if (mode != 0 && met) {
    // Another obstacle closes the way: hugging moves over to it on the same side, so shapes that
    // stand close together are passed as one.
    ok = hug_step(h, mode, next, mode == 2 ? hit.dir2 : hit.dir1, &hit);
  } else if (met) {
    ok = detour(h, next, hit);
  }
  if (!ok) h.path.resize(base);
  return ok;
}

// Drops repeated points and the middle points of straight runs, and renews the direction of the
// vertex before each gap. Doubling back counts as straight: x 0, 10, 5 on one line becomes 0, 5.
// The scan starts again after each removal, since one can expose the next.
void simplify(hug_list* l) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t i = 0; i + 1 < l->size(); ++i) {
      hug_vertex& a = (*l)[i];
      const hug_vertex& b = (*l)[i + 1];
      const bool same = a.x == b.x && a.y == b.y;
      bool collinear = false;
      if (!same && i > 0) {
        const hug_vertex& p = (*l)[i - 1];
        collinear = (int64_t{a.x} - p.x) * (int64_t{b.y} - p.y) - (int64_t{a.y} - p.y) * (int64_t{b.x} - p.x) == 0;
      }
      if (!same && !collinear) continue;
      if (same && i + 2 == l->size() && i > 0) {
        // The last vertex stays; the one before it goes.
        l->erase(l->begin() + static_cast<std::ptrdiff_t>(i));
      } else if (same) {
        l->erase(l->begin() + static_cast<std::ptrdiff_t>(i + 1));
        if (i + 1 < l->size()) a.dir = dir_of(sgn(int64_t{(*l)[i + 1].x} - a.x), sgn(int64_t{(*l)[i + 1].y} - a.y));
        else a.dir = 0;
      } else {
        l->erase(l->begin() + static_cast<std::ptrdiff_t>(i));
      }
      if (i > 0 && i < l->size()) {
        hug_vertex& p = (*l)[i - 1];
        p.dir = dir_of(sgn(int64_t{(*l)[i].x} - p.x), sgn(int64_t{(*l)[i].y} - p.y));
      }
      changed = true;
      break;
    }
  }
}

// Links one path shape per segment through next, in order from the start. Segments of no length
// are skipped, so a list with a single distinct point gives null.
shape_typ* vertices_to_paths(wire_typ* wire, int layer, int32_t width, const hug_list& l) {
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (size_t i = 0; i + 1 < l.size(); ++i) {
    const hug_vertex &a = l[i], &b = l[i + 1];
    if (a.x == b.x && a.y == b.y) continue;
    shape_typ* s = create_path_shape(wire, OBJ_WIRE, a.x, a.y, b.x, b.y, width, 0, layer);
    s->next = nullptr;
    if (tail) tail->next = s;
    else head = s;
    tail = s;
  }
  return head;
}

// A path is continued from its second end in its own direction. Any other shape starts at its
// centre along the axis with the greater distance, so a target 300 to the right and 200 below is
// approached E. Ties go vertical, and without a usable direction it is N.
void start_of(const shape_typ* start, const shape_typ* target, int flags, octo_point* p, int* dir) {
  const octo_point tc = shape_centre(target);
  if (start->shapeKind() == PATH) {
    *p = {start->xsize, start->ysize};
    *dir = start->dir();
    if (*dir <= 0 || *dir > 8) *dir = dir_of(sgn(int64_t{start->xsize} - start->xpt), sgn(int64_t{start->ysize} - start->ypt));
  } else {
    *p = shape_centre(start);
    const int64_t dx = int64_t{tc.x} - p->x, dy = int64_t{tc.y} - p->y;
    *dir = std::llabs(dy) >= std::llabs(dx) ? (dy >= 0 ? DIR_N : DIR_S) : (dx > 0 ? DIR_E : DIR_W);
  }
  // A stop flag overrides the choice, because only a move along that axis can reach the line it
  // asks for.
  if ((flags & hug_flag::kStopVertical) && tc.y != p->y) *dir = tc.y > p->y ? DIR_N : DIR_S;
  if ((flags & hug_flag::kStopHorizontal) && tc.x != p->x) *dir = tc.x > p->x ? DIR_E : DIR_W;
  if (*dir <= 0 || *dir > 8) *dir = DIR_N;
}

}  // namespace

// Null comes back for a missing argument and also when no way was found within the window and the
// step budget, so callers have to handle it.
shape_typ* hug_route(wire_typ* wire, const shape_typ* start, const shape_typ* target, const box_typ* box, int flags,
                     const net_typ* guard_net) {
  if (!wire || !start || !target) return nullptr;
  hug_context h;
  h.wire = wire;
  h.start = start;
  h.target = target;
  h.layer = wire->layer;
  h.flags = flags;
  h.w = wire->width;
  h.c = hug_clearance(wire);
  h.guard = guard_net;
  h.diag = route_control.diagonal_routing && route_costs.diagonal < kForbidCost;
  h.centre = shape_centre(target);
  int dir = 0;
  start_of(start, target, flags, &h.start_pt, &dir);
  if (box) {
    h.window = *box;
    // A caller's box is widened to hold both end points; push_vertex would refuse a start outside
    // it at the first step.
    h.window.xlo = std::min({h.window.xlo, h.start_pt.x, h.centre.x});
    h.window.ylo = std::min({h.window.ylo, h.start_pt.y, h.centre.y});
    h.window.xhi = std::max({h.window.xhi, h.start_pt.x, h.centre.x});
    h.window.yhi = std::max({h.window.yhi, h.start_pt.y, h.centre.y});
  } else {
    h.window = {std::min(start->xlo, target->xlo), std::min(start->ylo, target->ylo), std::max(start->xhi, target->xhi),
                std::max(start->yhi, target->yhi)};
  }
  // Room for one wire and its clearance is added on every side but the one behind the start: with
  // dir N, ylo stays. A diagonal start widens all four.
  const int32_t g = h.w + h.c;
  if (dir != DIR_N) h.window.ylo -= g;
  if (dir != DIR_S) h.window.yhi += g;
  if (dir != DIR_E) h.window.xlo -= g;
  if (dir != DIR_W) h.window.xhi += g;
  // The zone the path may turn into the target from: the clearance the
  // start keeps to the target, and half the width, out to the grid.
  const int32_t tz = objects_conflict(const_cast<shape_typ*>(start), const_cast<shape_typ*>(target), h.layer) + h.w / 2;
  h.zone = {snap_x_to_wire_grid(target->xlo - tz, h.layer, h.w, snap_mode::kDown),
            snap_y_to_wire_grid(target->ylo - tz, h.layer, h.w, snap_mode::kDown),
            snap_x_to_wire_grid(target->xhi + tz, h.layer, h.w, snap_mode::kUp),
            snap_y_to_wire_grid(target->yhi + tz, h.layer, h.w, snap_mode::kUp)};
  shape_typ* chain = nullptr;
  if (hug_step(h, 0, h.start_pt, dir, nullptr)) {
    simplify(&h.path);
    chain = vertices_to_paths(wire, h.layer, h.w, h.path);
    if (chain) chain = merge_path_chain(chain);
  }
  return chain;
}

// Two legs with one corner, drawn without regard to obstacles, window or grid. It aims at the
// middle of the target's box, not at the terminal point that shape_centre prefers.
shape_typ* hug_fallback_path(wire_typ* wire, const shape_typ* start, const shape_typ* target) {
  if (!wire || !start || !target) return nullptr;
  octo_point p;
  int dir = 0;
  start_of(start, target, 0, &p, &dir);
  const octo_point c{(target->xlo + target->xhi) >> 1, (target->ylo + target->yhi) >> 1};
  octo_point corner;
  // N, NE, NW and W run vertically first, the rest horizontally: from (0, 0) to (500, 300) N turns
  // at (0, 300) and E at (500, 0). If the ends are already in line, a leg has no length and
  // vertices_to_paths drops it.
  switch (dir) {
    case DIR_N:
    case DIR_NE:
    case DIR_NW: corner = {p.x, c.y}; break;
    case DIR_W: corner = {p.x, c.y}; break;
    default: corner = {c.x, p.y}; break;
  }
  hug_list l{{p.x, p.y, 0}, {corner.x, corner.y, 0}, {c.x, c.y, 0}};
  return vertices_to_paths(wire, wire->layer, wire->width, l);
}
