#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/design.h"
#include "database/layers.h"
#include "database/pad_outlines.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/trapezoid.h"
#include "route/control/attack_levels.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_expansion.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "database/routing/probe.h"
#include "route/maze/seeding.h"
#include "route/maze/target_test.h"
#include "database/route_control.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "route/bus_power/stub_trim.h"

namespace {

using namespace probe_flags;

// Simple pad seeding gives each side one strip; otherwise a side is cut
// into a centre band and dearer outer bands.
bool simple_bands() {
  const route_cost_table& c = route_costs;
  if (route_attempt.fanout_run || power_cleanup_active) return false;
  if (c.long_side > 19 || c.off_center > 19) return false;
  if (c.off_center > 0 && !(route_attempt.phase == 2 && (route_attempt.pass_budget & 1))) return false;
  return true;
}

int jittered(int exit_cost) {
  if (seeding.jitter == 0) return exit_cost;
  return exit_cost + static_cast<int>(router_randomizer().next() * seeding.jitter);
}

// Which way a side's strip runs and its span across that way.
struct side_strip {
  int dir;
  int32_t exit;
};

int32_t centre(int32_t lo, int32_t hi) { return (lo >> 1) + ((hi + 1) >> 1); }

// Launches the strip of one side over the span [lo, hi] across it.
void side_strip_over(int dir, int extra, const box_typ& outer, int32_t lo, int32_t hi, int layer) {
  if (lo > hi) return;
  switch (dir) {
    case DIR_N: rtrrt_seed_strip(dir, extra, lo, outer.yhi + 1, hi, maze.ymax, layer); break;
    case DIR_S: rtrrt_seed_strip(dir, extra, lo, maze.ymin, hi, outer.ylo - 1, layer); break;
    case DIR_E: rtrrt_seed_strip(dir, extra, outer.xhi + 1, lo, maze.xmax, hi, layer); break;
    case DIR_W: rtrrt_seed_strip(dir, extra, maze.xmin, lo, outer.xlo - 1, hi, layer); break;
    default: break;
  }
}

}  // namespace

int rtrrt_seed_strip(int dir, int extra, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) {
  probe_typ* t = seeding.tmpl;
  if (!t) return 0;
  if (xhi < maze.xmin || xlo > maze.xmax || yhi < maze.ymin || ylo > maze.ymax) return 0;
  if (static_cast<long long>(extra) + t->cost >= route_costs.cost_limit) return 0;
  xlo = std::max(xlo, maze.xmin), ylo = std::max(ylo, maze.ymin);
  xhi = std::min(xhi, maze.xmax), yhi = std::min(yhi, maze.ymax);
  const layer_typ* l = layer_record(layer);
  int32_t limit_way = layer_route(layer).limit_way;
  if (limit_way == -1) limit_way = current_wire_limits.limit_way;
  if (limit_way == 0 && l) {
    const bool vertical = l->direction == LAYER_VERTICAL || l->direction == LAYER_ORTHOGONAL;
    const bool horizontal = l->direction == LAYER_HORIZONTAL || l->direction == LAYER_ORTHOGONAL;
    if ((dir == DIR_N || dir == DIR_S) && !vertical) return 0;
    if ((dir == DIR_E || dir == DIR_W) && !horizontal) return 0;
  }
  switch (dir) {
    case DIR_N:
      if (ylo >= maze.ymax || ylo > yhi) return 0;
      break;
    case DIR_S:
      if (yhi <= maze.ymin) return 0;
      break;
    case DIR_E:
      if (xlo >= maze.xmax || xlo > xhi) return 0;
      break;
    case DIR_W:
      if (xhi <= maze.xmin) return 0;
      break;
    default: break;
  }
  const int32_t saved_off_grid = route_costs.off_grid;
  route_costs.off_grid = !is_ic_mode() || saved_off_grid <= 1000 ? 0 : 50;
  const int16_t saved_cost = t->cost;
  t->cost = cost_add(t->cost, extra);
  const int before = maze.probe_count;
  rtrla_launch_probe(t, xlo, ylo, xhi, yhi, RECT, dir, 0, layer);
  t->cost = saved_cost;
  route_costs.off_grid = saved_off_grid;
  return maze.probe_count > before ? 1 : 0;
}

namespace {

// Slanted-side flags of one side: its slope +1 and slope -1 bits.
constexpr int kNorthSlants = 0x03, kSouthSlants = 0x0c, kEastSlants = 0x30, kWestSlants = 0xc0;

// A side of a pad far off 45 degrees is no diagonal edge; one or two units
// off is the rounding of a rotated outline.
constexpr int32_t kSlopeSlack = 2;

struct corner {
  int32_t x, y;
};

// Makes the bottom edge ll-lr and the top edge ul-ur (vertical left and
// right sides) exactly 45 degrees by moving their ends into the outline,
// then settles sides that came to cross; the south and north flags, or -1
// when a side is far off 45 degrees or the outline degenerates.
int square_slants(corner& ll, corner& lr, corner& ur, corner& ul) {
  const int32_t w = lr.x - ll.x;
  if (w <= 0 || ur.x != lr.x || ul.x != ll.x) return -1;
  int flags = 0;
  // The bottom edge's ends may only rise, the top edge's only drop.
  const auto square = [&](corner& a, corner& b, bool bottom, int rising, int falling) {
    const long long dy = static_cast<long long>(b.y) - a.y;
    if (dy == 0) return true;
    if (std::llabs(std::llabs(dy) - w) > kSlopeSlack) return false;
    corner& low = dy > 0 ? a : b;
    corner& high = dy > 0 ? b : a;
    if (bottom) {
      if (high.y - low.y > w) low.y = high.y - w;
      else high.y = low.y + w;
    } else {
      if (high.y - low.y > w) high.y = low.y + w;
      else low.y = high.y - w;
    }
    flags |= dy > 0 ? rising : falling;
    return true;
  };
  if (!square(ll, lr, true, 4, 8) || !square(ul, ur, false, 1, 2)) return -1;
  // Where the moves made the two slanted edges cross, the side shrinks to
  // the crossing, stepped inward until the top lies on or above the bottom.
  const auto bottom_at = [&](int32_t x) { return ll.y + static_cast<long long>((lr.y > ll.y) - (lr.y < ll.y)) * (x - ll.x); };
  const auto top_at = [&](int32_t x) { return ul.y + static_cast<long long>((ur.y > ul.y) - (ur.y < ul.y)) * (x - ul.x); };
  const corner bl = ll, tl = ul, br = lr, tr = ur;
  if (ul.y < ll.y || ur.y < lr.y) {
    int32_t x = ul.y < ll.y ? bl.x : br.x;
    const int32_t step = ul.y < ll.y ? 1 : -1;
    ll = bl, ul = tl;
    for (; x >= bl.x && x <= br.x; x += step)
      if (top_at(x) >= bottom_at(x)) break;
    if (x < bl.x || x > br.x) return -1;
    const corner bottom{x, static_cast<int32_t>(bottom_at(x))}, top{x, static_cast<int32_t>(top_at(x))};
    if (step > 0) ll = bottom, ul = top, lr = br, ur = tr;
    else lr = bottom, ur = top, ll = bl, ul = tl;
  }
  if (lr.x <= ll.x || ul.y < ll.y || ur.y < lr.y) return -1;
  return flags;
}

}  // namespace

int rtrrt_tz_shrink_bdy(const shape_typ* shape, slanted_outline& out) {
  const int kind = shape->shapeKind();
  if (kind != TRIANGLE && kind != TRAPEZOID) return 0;
  const int dir = shape->dir();
  const bool vertical = dir == DIR_N || dir == DIR_S;
  if (!vertical && dir != DIR_E && dir != DIR_W) return 0;
  corner_point p1, p2, p3, p4;
  triangle_vertices(shape, p1, p2, p3, p4);
  // Vertical sides: p1-p2 on the left, p3-p4 on the right.  Horizontal
  // sides: p1-p2 at the bottom, p3-p4 at the top; these are worked with x
  // and y exchanged, which keeps the slopes, turns the left and right edges
  // into bottom and top, and so puts p3 and p2 at lower right and upper left
  // in either case.
  const auto at = [&](const corner_point& p) { return vertical ? corner{p.x, p.y} : corner{p.y, p.x}; };
  corner ll = at(p1), lr = at(p3), ur = at(p4), ul = at(p2);
  const int flags = square_slants(ll, lr, ur, ul);
  if (flags <= 0) {
    if (flags < 0 && trace_output_on)
      out_printf(vertical ? "##Error: Invalid V pshape: rtrrt_tz_shrink_bdy()\n" : "##Error: Invalid H pshape: rtrrt_tz_shrink_bdy()\n");
    return 0;
  }
  const corner c[4] = {ll, lr, ur, ul};
  // Back from exchanged axes, lower-right and upper-left change places.
  const int order[4] = {0, vertical ? 1 : 3, 2, vertical ? 3 : 1};
  for (int i = 0; i < 4; ++i) {
    const corner& k = c[order[i]];
    out.xs[i] = vertical ? k.x : k.y;
    out.ys[i] = vertical ? k.y : k.x;
  }
  return vertical ? flags : flags << 4;
}

void rtrrt_slant_from_diagonal_edge(int extra, int32_t lo, int32_t hi, int32_t x1, int32_t y1, int32_t x2,
                                    int32_t y2, int dir, int orient, int layer, int32_t step) {
  probe_typ* t = seeding.tmpl;
  const bool across_x = dir == DIR_N || dir == DIR_S;
  if (step <= 0 || lo > hi || std::llabs(static_cast<long long>(x2) - x1) != std::llabs(static_cast<long long>(y2) - y1) ||
      x1 == x2 || (dir != DIR_N && dir != DIR_S && dir != DIR_E && dir != DIR_W)) {
    if (trace_output_on) out_printf("## Error in inputs: rtrrt_slant_from_diagonal_edge()\n");
    return;
  }
  if (!t || static_cast<long long>(extra) + t->cost >= route_costs.cost_limit) return;
  lo = std::max(lo, across_x ? maze.xmin : maze.ymin);
  hi = std::min(hi, across_x ? maze.xmax : maze.ymax);
  // The edge's other coordinate at a coordinate along the strip's span.
  const int slope = (x2 > x1) == (y2 > y1) ? 1 : -1;
  const auto other = [&](int32_t v) -> long long {
    return across_x ? y1 + static_cast<long long>(slope) * (v - x1) : x1 + static_cast<long long>(slope) * (v - y1);
  };
  const int ld = layer_record(layer) ? layer_record(layer)->direction : 0;
  const bool limited = ld == LAYER_POSITIVE_DIAGONAL || ld == LAYER_NEGATIVE_DIAGONAL ? attempt_config.limit_slant_diag
                                                                                      : attempt_config.limit_slant_hv;
  const int16_t saved_cost = t->cost;
  t->cost = cost_add(t->cost, extra);
  for (long long a = lo; a <= hi; a += static_cast<long long>(step) + 1) {
    const int32_t b = static_cast<int32_t>(std::min<long long>(hi, a + step));
    // Each strip starts one unit clear of the edge over its whole span.
    const long long near_hi = std::max(other(static_cast<int32_t>(a)), other(b)) + 1;
    const long long near_lo = std::min(other(static_cast<int32_t>(a)), other(b)) - 1;
    const int32_t s = static_cast<int32_t>(a);
    switch (dir) {
      case DIR_N:
        if (near_hi < maze.ymax) rtrla_launch_slant(t, s, static_cast<int32_t>(std::max<long long>(near_hi, maze.ymin)), b, maze.ymax, dir, orient, limited, layer);
        break;
      case DIR_S:
        if (near_lo > maze.ymin) rtrla_launch_slant(t, s, maze.ymin, b, static_cast<int32_t>(std::min<long long>(near_lo, maze.ymax)), dir, orient, limited, layer);
        break;
      case DIR_E:
        if (near_hi < maze.xmax) rtrla_launch_slant(t, static_cast<int32_t>(std::max<long long>(near_hi, maze.xmin)), s, maze.xmax, b, dir, orient, limited, layer);
        break;
      default:
        if (near_lo > maze.xmin) rtrla_launch_slant(t, maze.xmin, s, static_cast<int32_t>(std::min<long long>(near_lo, maze.xmax)), b, dir, orient, limited, layer);
        break;
    }
  }
  t->cost = saved_cost;
}

namespace {

// One slanted edge of a pad and the way out of it: the direction of the
// outward normal (NE, NW, SE or SW).
struct diagonal_edge {
  int flag;
  int corner_a, corner_b;  // indices into the outline's corners
  int normal;
};

// Which edge each flag names and where it faces: a side leaning one way or
// the other faces out between its own direction and a neighbour.
constexpr diagonal_edge kDiagonalEdges[] = {
    {0x01, 3, 2, DIR_NW}, {0x02, 3, 2, DIR_NE}, {0x04, 0, 1, DIR_SE}, {0x08, 0, 1, DIR_SW},
    {0x10, 1, 2, DIR_SE}, {0x20, 1, 2, DIR_NE}, {0x40, 0, 3, DIR_NW}, {0x80, 0, 3, DIR_SW},
};

// The orientation of a slant launched in dir that runs out along the
// normal; 0 when the normal does not face dir.
int facing_orientation(int normal, int dir) {
  switch (normal) {
    case DIR_NE: return dir == DIR_N || dir == DIR_E ? 1 : 0;
    case DIR_SW: return dir == DIR_S || dir == DIR_W ? 1 : 0;
    case DIR_NW: return dir == DIR_N || dir == DIR_W ? 2 : 0;
    case DIR_SE: return dir == DIR_S || dir == DIR_E ? 2 : 0;
    default: return 0;
  }
}

// An edge seeded in one direction: plain, one run of strips; otherwise a
// band around its middle at the exit cost, the parts beside it dearer by
// the off-centre cost and the outer parts by twice that.
void seed_diag_edge(bool plain, int exit_cost, const diagonal_edge& e, const slanted_outline& o, int dir, int orient,
                    int layer) {
  const int32_t x1 = o.xs[e.corner_a], y1 = o.ys[e.corner_a], x2 = o.xs[e.corner_b], y2 = o.ys[e.corner_b];
  const bool across_x = dir == DIR_N || dir == DIR_S;
  const int32_t lo = across_x ? std::min(x1, x2) : std::min(y1, y2);
  const int32_t hi = across_x ? std::max(x1, x2) : std::max(y1, y2);
  const layer_route_fields& r = layer_route(layer);
  const int32_t step = std::max<int32_t>(1, r.wire_width / 2);
  const auto run = [&](int extra, int32_t a, int32_t b) {
    if (a <= b) rtrrt_slant_from_diagonal_edge(extra, a, b, x1, y1, x2, y2, dir, orient, layer, step);
  };
  if (plain) {
    run(jittered(exit_cost), lo, hi);
    return;
  }
  const int32_t m = centre(lo, hi);
  const auto u = static_cast<int32_t>(std::ceil(r.wire_width / 2 * 1.4142135));
  const int32_t off = route_costs.off_center;
  run(exit_cost, std::max(lo, m - u), std::min(hi, m + u));
  run(exit_cost + off, std::max(lo, lo + u), m - u - 1);
  run(exit_cost + off, m + u + 1, std::min(hi, hi - u));
  run(exit_cost + 2 * off, lo, std::min(lo + u - 1, m - u - 1));
  run(exit_cost + 2 * off, std::max(hi - u + 1, m + u + 1), hi);
}

// The slanted edges of a pad that face dir, each seeded by slant strips.
void seed_diag_edges(bool plain, int dir, int exit_cost, int flags, const slanted_outline& o, int layer) {
  for (const diagonal_edge& e : kDiagonalEdges) {
    if (!(flags & e.flag)) continue;
    const int orient = facing_orientation(e.normal, dir);
    if (orient) seed_diag_edge(plain, exit_cost, e, o, dir, orient, layer);
  }
}

}  // namespace

// In diagonal routing a triangle or trapezoid pad leaves through its
// slanted edges by slant strips, and through the straight part of each
// other side by the strips of that side.
void rtrrt_seed_bands(const shape_typ* shape, const box_typ& outer, int32_t cx, int32_t cy, const box_typ& inner,
                      int layer) {
  const side_strip sides[4] = {
      {DIR_N, seeding.exit_n}, {DIR_S, seeding.exit_s}, {DIR_E, seeding.exit_e}, {DIR_W, seeding.exit_w}};
  const bool simple = simple_bands();
  slanted_outline o;
  const int slants = shape && route_control.route_diagonal != 0 &&
                             !(route_attempt.pair_routing && shape->objKind() != OBJ_TERM)
                         ? rtrrt_tz_shrink_bdy(shape, o)
                         : 0;
  const int32_t off = route_costs.off_center;
  for (const side_strip& s : sides) {
    const bool across_x = s.dir == DIR_N || s.dir == DIR_S;
    int32_t lo = across_x ? outer.xlo : outer.ylo, hi = across_x ? outer.xhi : outer.yhi;
    if (slants) {
      seed_diag_edges(simple, s.dir, s.exit, slants, o, layer);
      // The straight part of the side, between the corners that bound it.
      int mask, a, b;
      switch (s.dir) {
        case DIR_N: mask = kNorthSlants, a = 3, b = 2; break;
        case DIR_S: mask = kSouthSlants, a = 0, b = 1; break;
        case DIR_E: mask = kEastSlants, a = 1, b = 2; break;
        default: mask = kWestSlants, a = 0, b = 3; break;
      }
      if (slants & mask) continue;
      const int32_t* along = across_x ? o.xs : o.ys;
      lo = std::max(lo, std::min(along[a], along[b]));
      hi = std::min(hi, std::max(along[a], along[b]));
    }
    if (simple) {
      side_strip_over(s.dir, jittered(s.exit), outer, lo, hi, layer);
      continue;
    }
    const int32_t c = slants ? std::clamp(across_x ? cx : cy, lo, std::max(lo, hi)) : (across_x ? cx : cy);
    const int32_t in_lo = std::max(lo, across_x ? inner.xlo : inner.ylo);
    const int32_t in_hi = std::min(hi, across_x ? inner.xhi : inner.yhi);
    side_strip_over(s.dir, s.exit, outer, c, c, layer);
    side_strip_over(s.dir, s.exit + off, outer, in_lo, std::min(c - 1, in_hi), layer);
    side_strip_over(s.dir, s.exit + off, outer, std::max(c + 1, in_lo), in_hi, layer);
    side_strip_over(s.dir, s.exit + 2 * off, outer, lo, std::min(in_lo - 1, c - 1), layer);
    side_strip_over(s.dir, s.exit + 2 * off, outer, std::max(in_hi + 1, c + 1), hi, layer);
  }
}

bool turned_lead_exit_point(const term_typ* t, int layer, int32_t* ex, int32_t* ey, int32_t* cx, int32_t* cy) {
  if (!t || !route_conflicts_forbidden() || route_control.diagonal_routing || route_attempt.pair_routing ||
      is_ic_mode() || (t->node() != SMD && t->node() != PIN))
    return false;
  int sx = 0, sy = 0;
  double tip = 0;
  if (!turned_lead_axis(t, layer, cx, cy, &sx, &sy, &tip)) return false;
  // Past the tip across the tips' line by the clearance and half a wire (a
  // step along the axis goes sqrt 2 that way), two units more for the
  // rounding of the centre and the neighbours' corners.
  const layer_route_fields& r = layer_route(layer);
  const double reach = r.clearance + (r.wire_width + 1) / 2 + 2.0;
  int64_t steps = static_cast<int64_t>(std::ceil(tip + reach / std::sqrt(2.0)));
  // The maze meets the lead's own pieces by their boxes grown by the same
  // reach (where the lead is the other side's goal): the strips start clear
  // of those too, or a narrow lead's corner boxes would cut them off.
  const int64_t grow = r.clearance + r.wire_width / 2 + 1;
  for (bool moved = true; moved;) {
    moved = false;
    for (const shape_typ* p = t->shape; p; p = p->next) {
      if (p->zlo > layer || p->zhi < layer) continue;
      const int64_t x = *cx + sx * steps, y = *cy + sy * steps;
      if (x < p->xlo - grow || x > p->xhi + grow || y < p->ylo - grow || y > p->yhi + grow) continue;
      const int64_t need_x = sx > 0 ? p->xhi + grow + 1 - *cx : *cx - (p->xlo - grow - 1);
      const int64_t need_y = sy > 0 ? p->yhi + grow + 1 - *cy : *cy - (p->ylo - grow - 1);
      steps = std::max(steps, std::min(need_x, need_y));
      moved = true;
    }
  }
  const int64_t x = *cx + sx * steps, y = *cy + sy * steps;
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
  *ex = static_cast<int32_t>(x), *ey = static_cast<int32_t>(y);
  return true;
}

bool turned_lead_exit(const term_typ* t, int layer, int32_t* ex, int32_t* ey, int32_t* cx, int32_t* cy) {
  return turned_lead_exit_point(t, layer, ex, ey, cx, cy) && *ex >= maze.xmin && *ex <= maze.xmax &&
         *ey >= maze.ymin && *ey <= maze.ymax;
}

bool turned_lead_entered(const term_typ* t) {
  if (!t) return false;
  int32_t ex = 0, ey = 0, cx = 0, cy = 0;
  for (const shape_typ* s = t->shape; s; s = s->next)
    for (int layer = std::max(1, static_cast<int>(s->zlo)); layer <= s->zhi && layer <= design_layer_count; ++layer)
      if (turned_lead_exit(t, layer, &ex, &ey, &cx, &cy)) return true;
  return false;
}

// Among a row of leads turned by 45 degrees at a fine pitch the strips
// square to the axes that leave a lead's box meet the neighbours'
// clearance at once (the neighbours' pieces are met by their boxes), so a
// search that may make no conflict has no way out.  Straight on along the
// lead's axis the way is clear: past the tips the lead is left by the two
// strips that turn away from the part, and the drawing joins their start
// to the lead's centre at 45 degrees.  They cost a bend more than the
// pad's own strips, which keep the way out where those find one.
void rtrrt_seed_turned_lead_exit(const term_typ* t, const shape_typ* shape, int layer) {
  for (const shape_typ* p = t->shape; p; p = p->next)
    if (p->zlo <= layer && layer <= p->zhi) {
      if (p != shape) return;
      break;
    }
  int32_t ex = 0, ey = 0, cx = 0, cy = 0;
  if (!turned_lead_exit(t, layer, &ex, &ey, &cx, &cy)) return;
  const int extra = route_costs.bend;
  if (ey > cy) rtrrt_seed_strip(DIR_N, extra, ex, ey, ex, maze.ymax, layer);
  else rtrrt_seed_strip(DIR_S, extra, ex, maze.ymin, ex, ey, layer);
  if (ex > cx) rtrrt_seed_strip(DIR_E, extra, ex, ey, maze.xmax, ey, layer);
  else rtrrt_seed_strip(DIR_W, extra, maze.xmin, ey, ex, ey, layer);
}

void rtrrt_seed_box(const shape_typ* shape, int32_t x, int32_t y, int layer) {
  const layer_route_fields& r = layer_route(layer);
  box_typ outer = *shape, inner = *shape;
  const int32_t half = r.half_width;
  const int32_t half_width = r.wire_width / 2;
  // A side a wire cannot leave keeps both boxes at the pad's edge, so no
  // strip starts half a wire out into what blocks it.
  const auto free_side = [&](int side, int dir, int32_t reach) {
    return route_attempt.phase == 0 || pad_side_blocked(shape, side, dir, reach, layer) == 0;
  };
  if (free_side(1, DIR_N, shape->yhi + half)) outer.yhi += half, inner.yhi -= half_width;
  if (free_side(2, DIR_S, shape->ylo - half)) outer.ylo -= half, inner.ylo += half_width;
  if (free_side(3, DIR_E, shape->xhi + half)) outer.xhi += half, inner.xhi -= half_width;
  if (free_side(4, DIR_W, shape->xlo - half)) outer.xlo -= half, inner.xlo += half_width;
  if (route_attempt.phase == 3 &&
      (shape->shapeKind() == CIRCLE || (shape->shapeKind() == PATH && !(shape->state & (1u << 4))))) {
    const int32_t eighth = shape->diameter / 8;
    inner.xlo += eighth, inner.ylo += eighth, inner.xhi -= eighth, inner.yhi -= eighth;
  }
  if (inner.xlo > inner.xhi) inner.xlo = inner.xhi = std::clamp(x, shape->xlo, shape->xhi);
  if (inner.ylo > inner.yhi) inner.ylo = inner.yhi = std::clamp(y, shape->ylo, shape->yhi);
  if (route_attempt.phase == 0) outer = inner = box_typ{x, y, x, y};
  rtrrt_seed_bands(shape, outer, x, y, inner, layer);
}

int rtrrt_seed_path(const term_typ* t, const shape_typ* shape, int layer) {
  probe_typ* tmpl = seeding.tmpl;
  const int dir = shape->dir();
  const bool orthogonal = dir >= DIR_N && dir <= DIR_W;
  if (!orthogonal) {
    const int32_t half = (shape->diameter + 1) / 2;
    for (const auto& end : {std::pair{shape->xpt, shape->ypt}, std::pair{shape->xsize, shape->ysize}}) {
      box_typ b{end.first - half, end.second - half, end.first + half, end.second + half};
      b.intersect(maze.xmin, maze.ymin, maze.xmax, maze.ymax);
      if (b.xlo > b.xhi || b.ylo > b.yhi) continue;
      rtrrt_seed_bands(shape, b, end.first, end.second, b, layer);
    }
    return 1;
  }
  box_typ b = *shape;
  b.intersect(maze.xmin, maze.ymin, maze.xmax, maze.ymax);
  if (b.xlo > b.xhi || b.ylo > b.yhi) return 0;
  if (t->node() == METAL) {
    tmpl->set(b.xlo, b.ylo, b.xhi, b.yhi);
    int32_t x = t->x, y = t->y;
    rtrprb_nearest_point(tmpl, &x, &y);
    tmpl->setXYpt(x, y);
    const long long sx = shape->xhi - shape->xlo, sy = shape->yhi - shape->ylo;
    const bool across = (x == t->x && b.ylo == b.yhi && std::llabs(static_cast<long long>(y) - t->y) < 4 * sx) ||
                        (y == t->y && b.xlo == b.xhi && std::llabs(static_cast<long long>(x) - t->x) < 4 * sy);
    if (!across) tmpl->cost = cost_add(tmpl->cost, 35);
  } else {
    if (b.contains(t->x, t->y)) return 0;
    const bool east_west = dir == DIR_E || dir == DIR_W;
    if (east_west && (t->y < b.ylo || t->y > b.yhi)) {
      seeding.exit_e += route_costs.off_center;
      seeding.exit_w += route_costs.off_center;
    }
    if (!east_west && (t->x < b.xlo || t->x > b.xhi)) {
      seeding.exit_n += route_costs.off_center;
      seeding.exit_s += route_costs.off_center;
    }
    tmpl->setXYpt(centre(b.xlo, b.xhi), centre(b.ylo, b.yhi));
  }
  rtrrt_seed_bands(shape, b, tmpl->xpt, tmpl->ypt, b, layer);
  return 1;
}

int rtrrt_clear_of_owner(const term_typ* owner, box_typ& box, int layer, int dir) {
  if (!owner) return 0;
  const layer_route_fields& r = layer_route(layer);
  const int32_t reach = r.clearance + r.half_width;
  for (const shape_typ* s = owner->shape; s; s = s->next) {
    if (s->zlo > layer || s->zhi < layer) continue;
    box_typ grown{s->xlo - reach, s->ylo - reach, s->xhi + reach, s->yhi + reach};
    if (!grown.meets(box)) continue;
    const bool cut_x = dir == DIR_E || dir == DIR_W;
    const long long shape_c = cut_x ? static_cast<long long>(s->xlo) + s->xhi : static_cast<long long>(s->ylo) + s->yhi;
    const long long box_c = cut_x ? static_cast<long long>(box.xlo) + box.xhi : static_cast<long long>(box.ylo) + box.yhi;
    if (cut_x) {
      if (shape_c <= box_c) box.xlo = std::max(box.xlo, grown.xhi + 1);
      else box.xhi = std::min(box.xhi, grown.xlo - 1);
    } else {
      if (shape_c <= box_c) box.ylo = std::max(box.ylo, grown.yhi + 1);
      else box.yhi = std::min(box.yhi, grown.ylo - 1);
    }
  }
  return box.xlo > box.xhi || box.ylo > box.yhi ? 1 : 0;
}

void rtrrt_seed_wire(const shape_typ* wire_shape, probe_typ* tmpl, int side_code, int layer) {
  const layer_route_fields& r = layer_route(layer);
  if (!r.routing && !clip_seed_to_escape_window(tmpl, layer)) return;
  const bool stub = route_control.stub_seeding;
  const wire_typ* wire = wire_shape->wire();
  box_typ b = *wire_shape;
  const bool horizontal = wire_shape->dir() == DIR_E || wire_shape->dir() == DIR_W;
  const bool vertical = wire_shape->dir() == DIR_N || wire_shape->dir() == DIR_S;
  if (stub) {
    if (horizontal) b.ylo += r.half_width, b.yhi -= r.half_width;
    else if (vertical) b.xlo += r.half_width, b.xhi -= r.half_width;
    if (b.ylo > b.yhi) b.ylo = b.yhi = centre(wire_shape->ylo, wire_shape->yhi);
    if (b.xlo > b.xhi) b.xlo = b.xhi = centre(wire_shape->xlo, wire_shape->xhi);
  }
  b.intersect(maze.xmin, maze.ymin, maze.xmax, maze.ymax);
  if (b.xlo > b.xhi || b.ylo > b.yhi) return;
  for (const term_typ* end : {wire->from, wire->to}) {
    if (!end) continue;
    for (const shape_typ* s = end->shape; s; s = s->next)
      if (s->zlo <= layer && s->zhi >= layer && s->xlo <= b.xlo && s->ylo <= b.ylo && s->xhi >= b.xhi &&
          s->yhi >= b.yhi)
        return;
  }
  if (stub_trim(side_code, layer, tmpl, &b.xlo, &b.ylo, &b.xhi, &b.yhi)) return;
  tmpl->intersect(b);
  for (const term_typ* end : {wire->from, wire->to})
    if (rtrrt_clear_of_owner(end, *tmpl, layer, horizontal ? DIR_E : DIR_N)) return;
  if (maze.escape_mode || stub) {
    tmpl->setXYpt(centre(tmpl->xlo, tmpl->xhi), centre(tmpl->ylo, tmpl->yhi));
  } else {
    int32_t x = side_code == kSourceSideCode ? maze.tgt_x : maze.src_x;
    int32_t y = side_code == kSourceSideCode ? maze.tgt_y : maze.src_y;
    rtrprb_clamp_point(*tmpl, &x, &y);
    tmpl->setXYpt(x, y);
  }
  if (stub) {
    tmpl->pflags |= kStubChain;
    tmpl->pflags &= ~kSmdChain;
  }
  const int cost = route_costs.tjoint_wire;
  const box_typ t = *tmpl;
  const bool directed = stub || route_control.wire_direction_seeding;
  if (!directed || horizontal || !vertical) {
    rtrrt_seed_strip(DIR_N, cost, t.xlo, t.yhi + 1, t.xhi, maze.ymax, layer);
    rtrrt_seed_strip(DIR_S, cost, t.xlo, maze.ymin, t.xhi, t.ylo - 1, layer);
  }
  if (!directed || vertical || !horizontal) {
    rtrrt_seed_strip(DIR_E, cost, t.xhi + 1, t.ylo, maze.xmax, t.yhi, layer);
    rtrrt_seed_strip(DIR_W, cost, maze.xmin, t.ylo, t.xlo - 1, t.yhi, layer);
  }
}

// Stand-in until IC mode's pitch tables and pin-width routing exist: a
// side costs its exit cost alone and the centre band has no width.
void rtrrt_seed_ic_pad(const term_typ*, const shape_typ* shape, int32_t x, int32_t y, int layer, int) {
  const side_strip sides[4] = {
      {DIR_N, seeding.exit_n}, {DIR_S, seeding.exit_s}, {DIR_E, seeding.exit_e}, {DIR_W, seeding.exit_w}};
  const box_typ outer = *shape;
  for (const side_strip& s : sides) {
    const int cost = s.exit;
    if (cost >= kDeadCost) continue;
    const bool across_x = s.dir == DIR_N || s.dir == DIR_S;
    const int32_t lo = across_x ? outer.xlo : outer.ylo, hi = across_x ? outer.xhi : outer.yhi;
    const int before = maze.probe_count;
    side_strip_over(s.dir, cost, outer, lo, hi, layer);
    if (maze.probe_count > before) continue;
    const int32_t c = across_x ? x : y;
    side_strip_over(s.dir, cost, outer, c, c, layer);
    side_strip_over(s.dir, cost + route_costs.off_center, outer, lo, c - 1, layer);
    side_strip_over(s.dir, cost + route_costs.off_center, outer, c + 1, hi, layer);
  }
}
