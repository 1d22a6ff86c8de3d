// The small tests of the skyline: which obstacles it may ignore, how probes
// already made become items, the staircase of an all-angle path, the end
// corrections of wire items and the limits on straight runs.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/skyline.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

using namespace probe_flags;

constexpr const char* kSkylineUnit = "src/rtr/rtr_skyline";

bool inverted(const box_typ& b) { return b.xlo > b.xhi || b.ylo > b.yhi; }

// Edges count as inside: with region.xhi at 100, a box starting at x 100 still meets the region
// and one starting at 101 misses it.
bool misses_region(const box_typ& b) {
  const box_typ& r = skyline.region;
  return b.xlo > r.xhi || b.ylo > r.yhi || b.xhi < r.xlo || b.yhi < r.ylo;
}

// A box trimmed past its own opposite edge can still overlap the region by the second test, so the
// inverted test is needed as well.
bool dropped(const box_typ& b) { return inverted(b) || misses_region(b); }

// A negative half width counts as 0, so that adding it never shrinks a box.
int32_t checks_half_width(int layer) { return std::max(layer_route(layer).half_width, 0); }

// The segment's direction from its start point to its end point.
int segment_dir(const shape_typ* s) { return s->dir(); }

// Null for anything but a wire shape with an owner, which makes the loop in neighbour_at end at
// once.
const shape_typ* first_segment(const shape_typ* s) {
  return s->objKind() == OBJ_WIRE && s->p_object ? s->wire()->shape : nullptr;
}

// The other segment of the wire that has (x, y) as an end point.
const shape_typ* neighbour_at(const shape_typ* s, int32_t x, int32_t y) {
  for (const shape_typ* o = first_segment(s); o; o = o->next)
    if (o != s && ((o->xpt == x && o->ypt == y) || (o->xsize == x && o->ysize == y))) return o;
  return nullptr;
}

// Shortens the box at the segment's start (start) or end by n along the
// segment's direction.
void shorten(box_typ& b, int dir, bool start, int32_t n) {
  // A start lies on the low edge for N and E and on the high edge for S and W, so a positive n
  // moves the chosen edge inward: for S with yhi 50 and n 6 the start moves to 44. A negative n
  // lengthens the box, and a diagonal direction leaves it alone.
  switch (dir) {
    case DIR_N: (start ? b.ylo : b.yhi) += start ? n : -n; break;
    case DIR_S: (start ? b.yhi : b.ylo) += start ? -n : n; break;
    case DIR_E: (start ? b.xlo : b.xhi) += start ? n : -n; break;
    case DIR_W: (start ? b.xhi : b.xlo) += start ? -n : n; break;
    default: break;
  }
}

int32_t cross_size(const box_typ& b, int dir) {
  return dir == DIR_N || dir == DIR_S ? b.xhi - b.xlo : b.yhi - b.ylo;
}

// The low 13 bits hold the start's extension and the next 13 the end's. As soon as one is set both
// are taken as they stand: with 0 and 40 the start gets 0, not half the diameter, which serves
// only when both are zero.
int32_t end_extension(const shape_typ* s, bool at_start) {
  const uint32_t lead = s->ext_bits & 0x1FFFu, trail = (s->ext_bits >> 13) & 0x1FFFu;
  if (lead || trail) return static_cast<int32_t>(at_start ? lead : trail);
  return s->diameter / 2;
}

}  // namespace

// Touching counts as behind: going N with the front at y 100, a shape ending at 90 is behind with
// a reach of 10 but not with 11. A slanted probe is judged by its near edge instead, since its
// front does not reach the far edge of its box over the whole width, so fewer shapes are passed
// over.
bool behind_probe_front(const probe_typ* p, const shape_typ* s, int32_t reach) {
  // The obstacle is met grown by its clearance zone: a shape that ends at
  // the front still reaches past it with that zone.
  const bool slant = p->kind() == SLNT;
  // A negative reach counts as 0, and the wide type keeps the sums below from overflowing near the
  // coordinate limits.
  const long long r = std::max<int32_t>(reach, 0);
  switch (skyline.dir) {
    case DIR_N: return (slant ? p->ylo : p->yhi) >= s->yhi + r;
    case DIR_S: return s->ylo - r >= (slant ? p->yhi : p->ylo);
    case DIR_E: return (slant ? p->xlo : p->xhi) >= s->xhi + r;
    case DIR_W: return s->xlo - r >= (slant ? p->xhi : p->xlo);
    default: return false;
  }
}

// True does not mean that an item was added: it is also the answer for an XYZ terminal without
// growth and for a box outside the region. False comes only when there is no growth and the own
// net blocks or the terminal is fixed; no item is added then.
bool own_terminal_item(probe_typ* p, term_typ* t, shape_typ* s) {
  const int layer = skyline.layer;
  const bool goal = shape_is_goal(s);
  int32_t c = 0;
  // Only a goal is grown. With a layer clearance of 10, a scale of 0.5, a region rule of 8 and a
  // half width of 4, the growth is max(5, 8) + 4 = 12. A scale of 0 leaves the clearance unscaled,
  // and the region rule is not scaled.
  if (goal) {
    c = layer_route(layer).clearance;
    if (rule_scale != 0.0) c = static_cast<int32_t>(c * rule_scale);
    if (skyline.region_rule) c = std::max(c, rule_clearance(skyline.region_rule, RULE_WIRE, RULE_PIN));
    c += checks_half_width(layer);
  }
  // Stand-in until rule regions keep escape distances: none is in force.
  const int32_t e = 0;
  (void)p;
  if (c <= 0) {
    if (t->node() == XYZ) return true;
    if (skyline.own_net_blocks || t->fixed()) return false;
    const box_typ b = *s;
    if (!misses_region(b)) rtrsk_add_item(s, b.xlo, b.ylo, b.xhi, b.yhi, skyline.clearance, 0, false);
    return true;
  }
  const box_typ g{s->xlo - c, s->ylo - c, s->xhi + c, s->yhi + c};
  if (!misses_region(g)) rtrsk_add_item(s, g.xlo, g.ylo, g.xhi, g.yhi, e, c, false);
  return true;
}

// Follows psource through the probes to the first shape that is not one; null when the chain ends
// in a probe. The count keeps a chain that loops from hanging the search.
shape_typ* seed_shape_of(const probe_typ* p) {
  const shape_typ* s = p;
  for (int n = 0; s && is_probe(s) && n < 1000000; ++n) s = static_cast<const probe_typ*>(s)->psource;
  return const_cast<shape_typ*>(s);
}

void decompose_path_rects(const shape_typ* s, int32_t step, void (*callback)(void*, const box_typ&), void* ctx) {
  int32_t x1 = s->xpt, y1 = s->ypt, x2 = s->xsize, y2 = s->ysize;
  // With the ends ordered by x, dx is never negative, so the sign of the slope is that of dy
  // alone.
  if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
  const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
  // A path along an axis is covered by its own box. Leaving here also keeps the slope and its
  // inverse below from dividing by zero.
  if (dx == 0 || dy == 0) {
    static int reports = 0;
    if (trace_output_on && reports < 10 && !(dx == 0 && dy == 0)) {
      ++reports;
      out_printf("## Bad direction for shape: Called decompose_nonortho_rects but dx or dy is 0\n");
    }
    callback(ctx, *s);
    return;
  }
  double ux, uy;
  if (std::llabs(dx) == std::llabs(dy)) {
    ux = 0.7071067811865476;
    uy = dy > 0 ? 0.7071067811865476 : -0.7071067811865476;
  } else {
    const double len = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    ux = dx / len, uy = dy / len;
  }
  const double slope = static_cast<double>(dy) / static_cast<double>(dx);
  const double hw = s->diameter / 2.0;
  const double lead = s->ext_bits & 0x1FFFu, trail = (s->ext_bits >> 13) & 0x1FFFu;
  // The band: the centre line offset by the half width along the normal.
  const double sx = x1 - ux * lead, sy = y1 - uy * lead, ex = x2 + ux * trail, ey = y2 + uy * trail;
  const double nx = -uy * hw, ny = ux * hw;
  // A step of 0 would leave the strip's start where it is and repeat the same rectangle until the
  // loop's count runs out.
  step = std::max(step, 1);
  const double width = s->diameter;
  // Strips are cut along the shorter axis, so a steep path needs fewer rectangles; an exact
  // 45-degree path takes the other branch.
  if (dx < std::llabs(dy)) {
    // Steps through x.
    const double x_lo = std::min(sx - std::fabs(nx), ex - std::fabs(nx)), x_hi = std::max(sx + std::fabs(nx), ex + std::fabs(nx));
    double a = x_lo;
    // The first strip is at least as wide as the path, whatever the step.
    double first = std::max<double>(width, step);
    for (int n = 0; a <= x_hi && n < 100000; ++n) {
      const double b = std::min(x_hi, a + (n == 0 ? first : step));
      const double ya = sy + (a - sx) * slope, yb = sy + (b - sx) * slope;
      // The two added terms are the band's half thickness measured along y. For dx 30, dy 40 and a
      // width of 10 they are 3 and 5.33, so the centre line's range over the strip grows by 8.33
      // each way.
      const double ylo = std::min(ya, yb) - std::fabs(ny) - std::fabs(nx * slope), yhi = std::max(ya, yb) + std::fabs(ny) + std::fabs(nx * slope);
      callback(ctx, box_typ{static_cast<int32_t>(a), static_cast<int32_t>(std::trunc(ylo)), static_cast<int32_t>(b),
                            static_cast<int32_t>(std::trunc(yhi))});
      if (b >= x_hi) break;
      // The next strip starts on the edge where this one ended, so no gap opens between the
      // rectangles.
      a = b;
    }
  } else {
    const double y_lo = std::min(sy, ey) - std::fabs(ny), y_hi = std::max(sy, ey) + std::fabs(ny);
    const double inv = 1.0 / slope;
    double a = y_lo;
    double first = std::max<double>(width, step);
    for (int n = 0; a <= y_hi && n < 100000; ++n) {
      const double b = std::min(y_hi, a + (n == 0 ? first : step));
      const double xa = sx + (a - sy) * inv, xb = sx + (b - sy) * inv;
      // The same measure as in the other branch, taken along x: at 45 degrees and a width of 10 it
      // is 3.54 + 3.54, about 7.07 each way.
      const double xlo = std::min(xa, xb) - std::fabs(nx) - std::fabs(ny * inv), xhi = std::max(xa, xb) + std::fabs(nx) + std::fabs(ny * inv);
      callback(ctx, box_typ{static_cast<int32_t>(std::trunc(xlo)), static_cast<int32_t>(a), static_cast<int32_t>(std::trunc(xhi)),
                            static_cast<int32_t>(b)});
      if (b >= y_hi) break;
      a = b;
    }
  }
}

// Applies only before the first bend, and never to a goal. The source chain is followed to the
// shape the run left; a directionless probe on the way, or a seed that is no terminal, means that
// nothing is dropped, except the seed itself.
bool blocked_by_parent_terminal(const probe_typ* p, const shape_typ* s, int32_t reach) {
  if (p->bends != 0 || shape_is_goal(s)) return false;
  const shape_typ* a = p;
  while (a && is_probe(a)) {
    const auto* q = static_cast<const probe_typ*>(a);
    if (q->dir() == DIR_NONE) return false;
    a = q->psource;
  }
  if (!a) {
    report_unexpected_condition(kSkylineUnit, 2506, "parent == NULL");
    return false;
  }
  if (a == s) return true;
  if (a->objKind() != OBJ_TERM) return false;
  // In IC mode an own-net METAL terminal may stick out by up to a wire width and still be dropped.
  // Going N with the terminal's top at 100, a wire width of 8 and a reach of 3, a shape ending at
  // 105 is dropped, since 108 is not less than 108.
  int32_t g = 0;
  if (is_ic_mode() && s->objKind() == OBJ_TERM && s->p_object && s->term()->node() == METAL && own_net(s->getNet()))
    g = layer_route(p->zlo).wire_width;
  // A neighbour that ends where the terminal ends still reaches into the
  // run with its clearance zone: only what lies behind even with that zone
  // is dropped, or the run passes it too close.
  const box_typ& T = *a;
  const long long r = std::max<int32_t>(reach, 0);
  switch (skyline.dir) {
    case DIR_N: return static_cast<long long>(T.yhi) + g >= s->yhi + r;
    case DIR_S: return s->ylo - r >= static_cast<long long>(T.ylo) - g;
    case DIR_E: return static_cast<long long>(T.xhi) + g >= s->xhi + r;
    case DIR_W: return s->xlo - r >= static_cast<long long>(T.xlo) - g;
    default: return false;
  }
}

// Probe lengths accumulate from parent to child, so the run is a difference: 120 here and 30 at
// the earliest probe after a directionless one give 90. A probe that is itself the earliest gives
// 0.
int32_t run_length(const probe_typ* p) {
  const probe_typ* first = p;
  for (const probe_typ* q = p; q; q = q->parentProbe()) {
    if (q->dir() == DIR_NONE) break;
    first = q;
  }
  return p->length - first->length;
}

namespace {
// Cuts a probe to the extent from its near side along its direction.
void cut_to_extent(probe_typ* p, int32_t extent) {
  // The near side stays and the far side moves. A RECT has its edge written directly, while other
  // kinds go through the probe setters. An extent beyond the present one would lengthen the probe,
  // so callers compare with extent_along first.
  switch (p->dir()) {
    case DIR_N:
      if (p->kind() == RECT) p->yhi = p->ylo + extent;
      else rtrprb_set_probe_yhi(p, p->ylo + extent, nullptr);
      break;
    case DIR_S:
      if (p->kind() == RECT) p->ylo = p->yhi - extent;
      else rtrprb_set_probe_ylo(p, p->yhi - extent, nullptr);
      break;
    case DIR_E:
      if (p->kind() == RECT) p->xhi = p->xlo + extent;
      else rtrprb_set_probe_xhi(p, p->xlo + extent, nullptr);
      break;
    case DIR_W:
      if (p->kind() == RECT) p->xlo = p->xhi - extent;
      else rtrprb_set_probe_xlo(p, p->xhi - extent, nullptr);
      break;
    default: break;
  }
}

long long extent_along(const probe_typ* p) {
  return p->dir() == DIR_N || p->dir() == DIR_S ? static_cast<long long>(p->yhi) - p->ylo
                                                : static_cast<long long>(p->xhi) - p->xlo;
}

// Each direction has one bit in the low four and the matching bit in the next four. The trims OR
// them into sflags, so marks set earlier stay.
uint32_t trim_bits(int dir) {
  switch (dir) {
    case DIR_N: return 0x11;
    case DIR_S: return 0x22;
    case DIR_E: return 0x44;
    case DIR_W: return 0x88;
    default: return 0;
  }
}
}  // namespace

// The cost is charged even when the probe is short enough to need no cut. A rejected probe is left
// unchanged.
bool stagger(probe_typ* p, int32_t allowance) {
  if (allowance <= 0) return false;
  probe_add_cost(p, 20);
  rtrprb_add_cost_trace(p, 20, "stagger");
  if (allowance < extent_along(p)) cut_to_extent(p, allowance);
  return true;
}

// Adds up the steps between the base points back to the seed; bends do not end the walk, a
// directionless probe does. With a limit of 100 and a sum of 70, a probe 50 long is cut to 30. Its
// own extent is not in the sum.
bool straight_run_trim(probe_typ* p, int32_t limit) {
  long long sum = 0;
  const probe_typ* q = p;
  for (int n = 0; q && n < 1000000; ++n) {
    const shape_typ* up = q->psource;
    if (q->dir() == DIR_NONE) break;
    if (!up) break;
    if (is_probe(up)) {
      const auto* u = static_cast<const probe_typ*>(up);
      sum += std::llabs(static_cast<long long>(q->xpt) - u->xpt) + std::llabs(static_cast<long long>(q->ypt) - u->ypt);
      q = u;
      continue;
    }
    int32_t sx = up->xpt, sy = up->ypt;
    // Each coordinate is halved before adding so that the sum cannot overflow; two odd values lose
    // a unit, 5 and 7 giving 5. A terminal is measured from its own point, not from that of its
    // shape.
    if (up->isPath()) sx = (up->xpt >> 1) + (up->xsize >> 1), sy = (up->ypt >> 1) + (up->ysize >> 1);
    else if (up->objKind() == OBJ_TERM && up->p_object) sx = up->term()->x, sy = up->term()->y;
    sum += std::llabs(static_cast<long long>(q->xpt) - sx) + std::llabs(static_cast<long long>(q->ypt) - sy);
    break;
  }
  // Rejecting equality too leaves a rest of at least 1, so the cut never takes the whole extent.
  if (sum >= limit) return false;
  const long long rest = limit - sum;
  if (rest < extent_along(p)) {
    cut_to_extent(p, static_cast<int32_t>(rest));
    p->sflags |= trim_bits(p->dir());
  }
  return true;
}

// Measures the span of the base points over the unbroken chain of probes in the same direction.
// Bases at x 10, 40 and 60 span 50, so a limit of 100 leaves 50 for this probe; with nothing left
// it is rejected.
bool wrong_way_trim(probe_typ* p, int32_t limit) {
  if (limit <= 0) return false;
  const int d = p->dir();
  const bool x_across = d == DIR_E || d == DIR_W;
  long long lo = x_across ? p->xpt : p->ypt, hi = lo;
  for (const probe_typ* q = p->parentProbe(); q && q->dir() == d; q = q->parentProbe()) {
    const long long v = x_across ? q->xpt : q->ypt;
    lo = std::min(lo, v), hi = std::max(hi, v);
  }
  const long long rest = limit - (hi - lo);
  if (rest <= 0) return false;
  const long long before = extent_along(p);
  if (rest < before) {
    cut_to_extent(p, static_cast<int32_t>(rest));
    const uint32_t bits = trim_bits(d);
    p->sflags |= p->kind() == RECT || p->kind() == TZOID ? bits : 0u;
  }
  // The other trims accept the probe after a cut; here its dead state decides, even when nothing
  // was cut.
  return !p->dead();
}

// The goal is the opposite end: the target for a source probe, the source otherwise. A probe keeps
// its full length until its base has reached the goal's coordinate. Going N from y 120 with the
// goal at 100, a distance of 30 cuts an extent of 80 to 30.
void clean_phase_trim(probe_typ* p, int32_t distance) {
  const int32_t gx = p->isSource() ? maze.tgt_x : maze.src_x, gy = p->isSource() ? maze.tgt_y : maze.src_y;
  bool passed;
  switch (p->dir()) {
    case DIR_N: passed = p->ypt >= gy; break;
    case DIR_S: passed = p->ypt <= gy; break;
    case DIR_E: passed = p->xpt >= gx; break;
    case DIR_W: passed = p->xpt <= gx; break;
    default: return;
  }
  if (passed && distance < extent_along(p)) cut_to_extent(p, distance);
}

bool trim_wire_item_ends(const shape_typ* s, box_typ& b) {
  const int d = segment_dir(s);
  const shape_typ* first = first_segment(s);
  // Each trimmed end loses the box's cross size plus one. A box 20 across and 50 long, trimmed at
  // both ends by 21, keeps 8; one 40 long turns inverted and is dropped.
  const int32_t n = cross_size(b, d) + 1;
  bool changed = false;
  if (first && first != s) {
    shorten(b, d, true, n);
    changed = true;
  }
  if (const shape_typ* next = s->next) {
    if (next->xsize != s->xpt && next->ysize != s->ypt) {
      shorten(b, d, false, n);
      changed = true;
    }
  }
  // An untouched box is kept without being tested against the region.
  if (!changed) return true;
  return !dropped(b);
}

// Where the wire's first or last segment ends at a terminal, the box edge is set from the
// terminal's point and the layer's half width, whatever halo it had: going N from y 200 with a
// half width of 5, ylo becomes 195. XYZ ends keep their edge, and a wire of one segment can have
// both ends set.
bool pin_end_item(const shape_typ* s, box_typ& b) {
  if (s->objKind() != OBJ_WIRE || !s->p_object) return true;
  const wire_typ* w = s->wire();
  const int32_t h = checks_half_width(s->zlo);
  if (w->shape == s && w->from && w->from->node() != XYZ) {
    const int d = segment_dir(s);
    if (d == DIR_N) b.ylo = w->from->y - h;
    else if (d == DIR_S) b.yhi = w->from->y + h;
    else if (d == DIR_E) b.xlo = w->from->x - h;
    else if (d == DIR_W) b.xhi = w->from->x + h;
  }
  if (!s->next && w->to && w->to->node() != XYZ) {
    const int d = segment_dir(s);
    if (d == DIR_N) b.yhi = w->to->y + h;
    else if (d == DIR_S) b.ylo = w->to->y - h;
    else if (d == DIR_E) b.xhi = w->to->x + h;
    else if (d == DIR_W) b.xlo = w->to->x - h;
  }
  return !dropped(b);
}

bool joinable_end_item(const shape_typ* s, box_typ& b, bool at_start) {
  const int d = segment_dir(s);
  if (d < DIR_N || d > DIR_W) return true;
  const int32_t e = end_extension(s, at_start);
  // The end's extension is given back from the cut: a cross size of 20 and an extension of 10 take
  // off 11. An extension larger than the cross size plus one lengthens the box.
  shorten(b, d, at_start, cross_size(b, d) + 1 - e);
  return !dropped(b);
}

// The grown box is written to b in every case; the answer only tells whether an end was corrected.
int diagonal_corner_item(const shape_typ* s, int32_t halo, box_typ& b) {
  b = box_typ{s->xlo - halo, s->ylo - halo, s->xhi + halo, s->yhi + halo};
  // The factor is the tangent of 22.5 degrees, half the turn at a 45-degree bend, and the added
  // fraction rounds up: a halo of 10 and a diameter of 8 give 5.8, taken as 6.
  const int32_t off = static_cast<int32_t>((halo + s->diameter / 2) * 0.41421356237309515 + 0.9999);
  int corrected = 0;
  for (int end = 0; end < 2; ++end) {
    const int32_t x = end == 0 ? s->xpt : s->xsize, y = end == 0 ? s->ypt : s->ysize;
    const shape_typ* o = neighbour_at(s, x, y);
    if (!o || dir_class(o->dir()) == dir_class(s->dir())) continue;
    // Two orthogonal or two diagonal segments need no correction; only a joint between one of each
    // does.
    const bool square = (dir_class(s->dir()) <= 2) == (dir_class(o->dir()) <= 2);
    if (square) continue;
    // Adding the halo back compares the end point with the shape's own edge, so an end that lies
    // inside the box on an axis moves nothing there.
    if (x == b.xlo + halo) b.xlo += off;
    if (x == b.xhi - halo) b.xhi -= off;
    if (y == b.ylo + halo) b.ylo += off;
    if (y == b.yhi - halo) b.yhi -= off;
    corrected = 1;
  }
  return corrected;
}

bool diagonal_box_test(const shape_typ* s, int32_t halo, const box_typ& box) {
  const box_typ g{s->xlo - halo, s->ylo - halo, s->xhi + halo, s->yhi + halo};
  if (!g.meets(box)) return false;
  const int d = s->dir();
  // For other directions the grown bounding box is already the answer.
  if (d < DIR_NE || d > DIR_NW) return true;
  // Half the width rounded up: an odd width reaches half a unit further.
  const int32_t a = halo + circle_box_reach(s->diameter);
  // A perpendicular distance a changes y - x, or y + x, by a times the square root of 2, rounded
  // up here: 10 gives 15.
  const int32_t w = static_cast<int32_t>(a * 1.4142135 + 0.9999);
  // Along NE and SW the value y - x is constant, and the box is met when its own range of y - x
  // overlaps the band. For a line from (0, 0) to (40, 40) with w 15, a box with x 20 to 30 and y 0
  // to 4 reaches only -16 and is missed.
  if (d == DIR_NE || d == DIR_SW) {
    const long long v = static_cast<long long>(s->ylo) - s->xlo;
    return static_cast<long long>(box.ylo) - box.xhi <= v + w && static_cast<long long>(box.yhi) - box.xlo >= v - w;
  }
  // Along the other diagonal y + x is constant, and the box's upper left corner lies on the line.
  const long long v = static_cast<long long>(s->yhi) + s->xlo;
  return static_cast<long long>(box.ylo) + box.xlo <= v + w && static_cast<long long>(box.yhi) + box.xhi >= v - w;
}

// The near edge is the one the probe meets first in its direction; a base exactly on it counts as
// beyond.
bool base_beyond_near_edge(const probe_typ* p, const box_typ& b) {
  switch (p->dir()) {
    case DIR_N: return p->ypt >= b.ylo;
    case DIR_S: return p->ypt <= b.yhi;
    case DIR_E: return p->xpt >= b.xlo;
    case DIR_W: return p->xpt <= b.xhi;
    default: return false;
  }
}

bool pair_wire_of_connection(const wire_typ* w) {
  if (!w || !(w->kind & 0x10u)) return false;
  // Stand-in until pair wires keep their pair entries: no wire is a pair
  // wire of the connection.
  return false;
}

int net_pair_value(const net_typ* net) {
  if (!net || (net->flags & net_flags::kPowerNet)) return 0;
  // Stand-in until nets keep pair records: no net has a pair value.
  return 0;
}
