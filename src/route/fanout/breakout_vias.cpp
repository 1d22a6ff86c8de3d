#include "route/fanout/breakout_vias.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/direction.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "route/cleanup/wiring_predicates.h"
#include "route/control/route_costs.h"
#include "route/fanout/pin_vias.h"
#include "rules/via_grid.h"
#include "route/fanout/via_launch.h"
#include "route/fanout/via_table.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/probe_cost.h"
#include "route/maze/target_test.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"

breakout_settings breakout;

namespace {

using probe_flags::kPowerSource;

randomizer& tie_draws() {
  static randomizer r;
  return r;
}

int breakout_cost_limit() { return route_costs.cost_limit; }

int32_t via_half_size(const term_typ* v) {
  int32_t size = 0;
  int circular, lo, hi;
  via_size_and_layers(v, &size, &circular, &lo, &hi);
  return size / 2;
}

void direction_vector(int dir, int* dx, int* dy) {
  static const int table[9][2] = {{0, 0}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  if (dir < 0 || dir > 8) dir = 0;
  *dx = table[dir][0], *dy = table[dir][1];
}

int32_t breakout_manhattan(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const long long d = std::llabs(static_cast<long long>(ax) - bx) + std::llabs(static_cast<long long>(ay) - by);
  return static_cast<int32_t>(std::min<long long>(d, INT32_MAX));
}

// The distance value of a via point: the length of the escape path that
// would end there, measured as the maze search measures its best targets, so
// that of two equal-cost sites the shorter escape wins before the pin and
// target distances are weighed.
int32_t target_distance(const probe_typ* p, int32_t x, int32_t y) { return trial_length(p, nullptr, x, y); }

bool layer_span_inside(int t, int a, int b) { return (t > a && t < b) || (t > b && t < a); }

// A free escape via of a power net that has no plane to feed it: a test via
// on the one target layer, or a via during the second test-point state.
bool free_without_power_source(const probe_typ* x) {
  const int lo = via_expansion.target_zlo, hi = via_expansion.target_zhi;
  if (test_via_mode && lo == hi && x->zlo <= lo && lo <= x->zhi) return true;
  return test_point_state == 2 && x->zlo <= hi && lo <= x->zhi;
}

}  // namespace

// The box of half the via's size must fit the net's plane regions, and the
// plane's copper (its windows cut out) must reach the via's own: a blind via
// short of the plane, a via in a gap between two parts of a split plane and
// a net with no plane at all take no supply there.
bool power_via_site(net_typ* net, term_typ* v, int32_t x, int32_t y) {
  if (!net || !v) return false;
  const int32_t h = via_half_size(v);
  term_typ* placed = via_standing_at(v, x, y);
  if (!placed) return false;
  placed->setNet(net);
  power_source_box box;
  box.xlo = x - h, box.ylo = y - h, box.xhi = x + h, box.yhi = y + h;
  box.x = x, box.y = y;
  bool fed = choose_power_source(&box, h, placed);
  if (fed) fed = net_plane_copper_reaches_term(net, placed) != nullptr;
  placed->setNet(nullptr);
  return fed;
}

void seed_breakout_ties(unsigned seed) { tie_draws().set_seed(static_cast<int32_t>(seed)); }

bool probe_outside_targets(const probe_typ* x) {
  if (x->zhi < via_expansion.target_zlo || x->zlo > via_expansion.target_zhi) return true;
  return false;
}

void set_fanout_via_limit(int32_t length) { breakout.max_length = length; }
void clear_fanout_via_limit() { breakout.max_length = -1; }

int breakout_too_long(const probe_typ* x, int32_t px, int32_t py) {
  const int32_t limit = breakout.max_length;
  if (limit <= 0) return 0;
  long long sum = 0;
  int32_t cx = px, cy = py;
  int last_dir = DIR_NONE;
  const shape_typ* up = x->psource;
  while (const probe_typ* q = as_probe(const_cast<shape_typ*>(up))) {
    int32_t nx = cx, ny = cy;
    rtrprb_nearest_point(q, &nx, &ny);
    sum += breakout_manhattan(cx, cy, nx, ny);
    cx = nx, cy = ny;
    if (q->dir() == DIR_NONE) {
      if (sum > limit) return 1;
      sum = 0;
    } else {
      last_dir = q->dir();
    }
    up = q->psource;
  }
  if (up) {
    int32_t lx = up->xpt, ly = up->ypt;
    if (up->objKind() == OBJ_TERM && up->term()) lx = up->term()->x, ly = up->term()->y;
    sum += breakout_manhattan(cx, cy, lx, ly);
  }
  if (sum > limit) return 1;
  int dx, dy;
  direction_vector(last_dir, &dx, &dy);
  // The best target is a via probe: its path's legs are the probes with a
  // direction above it.
  for (const probe_typ* b = maze.target_probe; b; b = b->parentProbe()) {
    if (b->dir() == DIR_NONE) continue;
    int bx, by;
    direction_vector(b->dir(), &bx, &by);
    if (bx * dx < 0 || by * dy < 0) return 1;
  }
  return 0;
}

void fanout_distance_cost(probe_typ* x, int32_t px, int32_t py) {
  const int32_t unit = std::max(pseudo_inch / 1000, 1);
  const term_typ* pin = breakout.fanout_pin;
  // A via site pays for its distance from the pin and for what it adds to
  // the way from the pin to the target, half each: the same as its distance
  // from the target when the escape aims at the pin itself, and bounded by
  // its distance from the pin when the target lies far off (the whole
  // distance to a far end would price every site beyond the search's
  // limit).
  long long along = breakout_manhattan(px, py, breakout.target_x, breakout.target_y);
  if (pin)
    along = (static_cast<long long>(breakout_manhattan(px, py, pin->x, pin->y)) + along -
             breakout_manhattan(pin->x, pin->y, breakout.target_x, breakout.target_y)) / 2;
  int cost = static_cast<int>(std::max<long long>(along, 0) / unit);
  if (breakout.fanout_mode && pin) {
    const int32_t near = pseudo_inch / 100;
    if (std::llabs(static_cast<long long>(pin->x) - px) > near && std::llabs(static_cast<long long>(pin->y) - py) > near)
      cost += 5 * route_costs.bend;
  }
  probe_add_cost(x, cost);
}

int smd_pins_near(int layer, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  int count = 0;
  ZoneSearch* z = zone_search_begin(xlo, ylo, xhi, yhi, layer, layer, 2, OBJ_TERM, false, route_zone_index());
  while (shape_typ* s = zone_search_next(z))
    if (s->term() && s->term()->node() == SMD) ++count;
  z->release();
  return count * 5;
}

void crowding_cost(probe_typ* x, int32_t px, int32_t py) {
  fanout_distance_cost(x, px, py);
  const term_typ* pin = breakout.fanout_pin;
  if (!breakout.fanout_mode || !pin || !pin->pair_partner) return;
  const int32_t c = pseudo_inch / 40;
  int32_t xlo = px - c, ylo = py - c, xhi = px + c, yhi = py + c;
  if (px == pin->x) xlo = xhi = px;
  else if (py == pin->y) ylo = yhi = py;
  probe_add_cost(x, smd_pins_near(x->zpt, xlo, ylo, xhi, yhi));
}

int via_site_conflicts(const term_typ* v, int32_t x, int32_t y) {
  const int n = breakout.wires_between;
  if (n <= 0 || !v || !v->p_pads) return 0;
  int count = 0;
  const padstack_typ* vp = v->p_pads;
  for (int z = std::max<int>(vp->zlo, 1); z <= vp->zhi; ++z) {
    const layer_typ* l = layer_record(z);
    const rule_typ* r = l && l->layer_rule ? l->layer_rule : pcb_design_rule;
    const int32_t half = via_half_size(v);
    const int32_t width = r && r->width > 0 ? r->width : 0;
    const int32_t clear = r ? std::max(scaled(r->clearance[RULE_WIRE][RULE_WIRE]), 0) : 0;
    const int32_t via_wire = r ? std::max(scaled(r->clearance[RULE_VIA][RULE_WIRE]), 0) : 0;
    const int32_t reach = n * width + (n - 1) * clear + half + 2 * via_wire;
    ZoneSearch* zs = zone_search_begin(x - reach, y - reach, x + reach, y + reach, z, z, 2, OBJ_TERM, false,
                                       route_zone_index());
    while (shape_typ* s = zone_search_next(zs)) {
      const term_typ* t = s->term();
      if (!t || !t->isVia() || t == v) continue;
      // Within the circle of the box's width around the via's centre.
      const double dx = std::max({0.0, static_cast<double>(s->xlo) - x, static_cast<double>(x) - s->xhi});
      const double dy = std::max({0.0, static_cast<double>(s->ylo) - y, static_cast<double>(y) - s->yhi});
      if (std::hypot(dx, dy) < reach) ++count;
    }
    zs->release();
  }
  return count;
}

void breakout_via_probes(probe_typ* chain, int32_t s, const term_typ* v) {
  const padstack_typ* vp = v ? v->p_pads : nullptr;
  const probe_typ* previous = nullptr;
  for (probe_typ* x = chain; x; previous = x, x = x->nextProbe()) {
    if (previous && previous->xlo == x->xlo && previous->ylo == x->ylo && previous->xhi == x->xhi &&
        previous->yhi == x->yhi)
      continue;
    if (x->cost > breakout_cost_limit()) continue;
    int32_t px = x->xpt, py = x->ypt;
    rtrprb_nearest_point(x, &px, &py);
    int32_t gx, gy;
    if (breakout.via_box_active) {
      auto axis = [&](int32_t v0, int32_t plo, int32_t phi, int32_t blo, int32_t bhi, bool x_axis) {
        auto snap = [&](int32_t a, int mode) {
          return x_axis ? snap_x_to_via_grid(a, vp, mode) : snap_y_to_via_grid(a, vp, mode);
        };
        if (phi < blo) return snap(v0, -1);
        if (plo > bhi) return snap(v0, 1);
        if (v0 > blo && v0 < bhi) return snap(v0, 0);
        if (v0 >= bhi) return snap(bhi, -1);
        return snap(blo, 1);
      };
      gx = axis(px, x->xlo, x->xhi, breakout.box_xlo, breakout.box_xhi, true);
      gy = axis(py, x->ylo, x->yhi, breakout.box_ylo, breakout.box_yhi, false);
    } else {
      gx = snap_x_to_via_grid(px, vp, 0);
      gy = snap_y_to_via_grid(py, vp, 0);
    }
    if (gx >= x->xlo && gx <= x->xhi) px = gx;
    if (gy >= x->ylo && gy <= x->yhi) py = gy;
    bool free_candidate = false;
    net_typ* net = maze.from ? maze.from->net() : nullptr;
    if (net && net->isPower() && !is_ic_mode() && !cleanup::unused_pins_net(net)) {
      // The plane test asks where the via would stand, so the point comes
      // first.
      if ((x->pflags & kPowerSource) || power_via_site(net, const_cast<term_typ*>(v), px, py)) {
        x->pflags |= kPowerSource;
        if ((breakout.fanout_mode || testpoint_insertion_active) && probe_outside_targets(x)) continue;
        free_candidate = true;
      } else if (free_without_power_source(x)) {
        free_candidate = true;
      } else {
        continue;
      }
    } else if (probe_outside_targets(x)) {
      continue;
    }
    if (s > 0) {
      const probe_typ* parent = x->parentProbe();
      if (parent && parent->xlo - px < s && px - parent->xhi < s && parent->ylo - py < s && py - parent->yhi < s) return;
    }
    if (!breakout.fanout_mode) {
      x->cost = static_cast<int16_t>(rtrprb_point_cost(x, px, py));
    } else {
      x->cost = cost_add(rtrprb_point_cost(x, px, py), 1);
      if (!is_ic_mode() && breakout.fanout_pin) crowding_cost(x, px, py);
      const int c = via_site_conflicts(v, px, py);
      // Stand-in until a via keeps a maze keep box of its own that its
      // probes can be made again from: a crowded site only pays for its
      // conflicts, the via's keep-out is not widened for the wires between.
      if (c > 0) probe_add_cost(x, c);
    }
    if (log_level > 3) rtrprb_print_probe(" breakout via probe ", x);
    int k = free_candidate ? 0 : x->cost;
    if (k > breakout_cost_limit()) continue;
    if ((breakout.fanout_mode || testpoint_insertion_active) && breakout_too_long(x, px, py)) continue;
    if (breakout.via_box_active) {
      auto beyond = [](int64_t d) { return d > 0 ? d : 0; };
      const int64_t sides[4] = {beyond(int64_t{breakout.box_xlo} - px), beyond(int64_t{px} - breakout.box_xhi),
                                beyond(int64_t{breakout.box_ylo} - py), beyond(int64_t{py} - breakout.box_yhi)};
      for (int64_t d : sides)
        if (d > 0) k = static_cast<int>(std::min<int64_t>(kDeadCost, k + static_cast<int64_t>(d * breakout.per_unit_cost + breakout.fixed_cost)));
    }
    if (k > breakout_cost_limit()) continue;
    const int t = x->zpt == x->zhi ? x->zlo : x->zhi;
    const probe_typ* parent = x->parentProbe();
    const int32_t d = target_distance(parent ? parent : x, px, py);
    bool wins = true;
    if (k == breakout_cost_limit() && maze.target_probe && !layer_span_inside(t, x->zpt, breakout.best_layer)) {
      const probe_typ* best = maze.target_probe;
      const long long pairs[4][2] = {
          {best->zhi - best->zlo, x->zhi - x->zlo},
          {breakout.best_distance, d},
          {breakout.fanout_pin ? breakout_manhattan(breakout.fanout_pin->x, breakout.fanout_pin->y, breakout.best_x, breakout.best_y) : 0,
           breakout.fanout_pin ? breakout_manhattan(breakout.fanout_pin->x, breakout.fanout_pin->y, px, py) : 0},
          {breakout_manhattan(breakout.target_x, breakout.target_y, breakout.best_x, breakout.best_y),
           breakout_manhattan(breakout.target_x, breakout.target_y, px, py)}};
      const int compared = breakout.fanout_mode ? 4 : 1;
      int i = 0;
      while (i < compared && pairs[i][0] == pairs[i][1]) ++i;
      if (i < compared) wins = pairs[i][0] > pairs[i][1];
      else wins = tie_draws().next() <= 0.5;
    }
    if (!wins) continue;
    if (log_level > 2) rtrprb_print_probe(" breakout via target ", x);
    route_costs.cost_limit = k;
    x->cost = 0;
    breakout.best_distance = d;
    breakout.best_x = px, breakout.best_y = py;
    breakout.best_layer = t;
    maze.target_probe = x;
    // The via is the target now: a shape an earlier hit of the search kept
    // would have the drawing tee the via's point into copper far from it.
    maze.target_shape = nullptr;
    maze.target_x = px, maze.target_y = py;
    maze.target_z = t;
    // The site ends the path in a via, not on a side of a shape; and it is
    // found, so the attempt draws it like any hit (a power net's escape in a
    // routing pass draws only what the search counts as hit).
    maze.target_dir = 0;
    ++maze.hit_count;
  }
}
