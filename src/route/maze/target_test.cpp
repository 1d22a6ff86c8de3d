#include "route/maze/target_test.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "checks/object_conflicts.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/power_terms.h"
#include "route/control/length_limits.h"
#include "route/control/route_costs.h"
#include "route/fanout/pin_arrays.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "route/maze/maze_expansion.h"
#include "route/maze/maze_state.h"
#include "route/maze/path_drawing.h"
#include "database/routing/probe.h"
#include "route/maze/probe_cost.h"
#include "route/maze/skyline.h"
#include "route/pairs/pair_escape_probes.h"
#include "database/route_control.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"

namespace {

using namespace probe_flags;

// The scratch probes of the test, one each for the program: the bridge,
// the other side's probe of a meeting, and the best hit with its other
// side's probe and wedge partner.
enum scratch_kind { kBridge, kOther, kBest, kBestOther, kBestPartner, kScratchKinds };
probe_typ& scratch(scratch_kind k) {
  static probe_typ* probes[kScratchKinds] = {new probe_typ, new probe_typ, new probe_typ, new probe_typ, new probe_typ};
  return *probes[k];
}
probe_typ& pbridge() { return scratch(kBridge); }
probe_typ& tprobe() { return scratch(kOther); }
probe_typ& best_probe() { return scratch(kBest); }
probe_typ& best_other() { return scratch(kBestOther); }
probe_typ& best_partner() { return scratch(kBestPartner); }

int32_t length_weight(int layer) {
  const double f = layer_route(layer).length_factor[0];
  return f > 0.0 ? static_cast<int32_t>(f) : 1;
}

bool layers_overlap(const shape_typ* a, const shape_typ* b) { return a->zlo <= b->zhi && b->zlo <= a->zhi; }

const char* name_or(const char* s) { return s ? s : ""; }

// Cuts the bridge to the terminal's box along its direction; false when the
// terminal lies behind it.
bool cut_to_terminal(probe_typ* b, const shape_typ* t) {
  switch (b->dir()) {
    case DIR_N:
      if (t->yhi < b->ylo) return false;
      if (b->yhi > t->yhi) rtrprb_set_probe_yhi(b, t->yhi, nullptr);
      break;
    case DIR_S:
      if (t->ylo > b->yhi) return false;
      if (b->ylo < t->ylo) rtrprb_set_probe_ylo(b, t->ylo, nullptr);
      break;
    case DIR_E:
      if (t->xhi < b->xlo) return false;
      if (b->xhi > t->xhi) rtrprb_set_probe_xhi(b, t->xhi, nullptr);
      break;
    case DIR_W:
      if (t->xlo > b->xhi) return false;
      if (b->xlo < t->xlo) rtrprb_set_probe_xlo(b, t->xlo, nullptr);
      break;
    default: break;
  }
  return !(b->kind() != RECT && b->dead());
}


// A via with no wire on the layer.
bool via_dangling_on(const term_typ* t, int layer) {
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    for (const shape_typ* s = w ? w->shape : nullptr; s; s = s->next)
      if (s->zlo <= layer && layer <= s->zhi) return false;
  }
  return true;
}

// The cost of entering a terminal of a power net: a tee onto a terminal
// meant for it is cheap, any other costs the vias and bends of a separate
// connection.
int power_entry_cost(term_typ* t) {
  const route_cost_table& c = route_costs;
  const bool fanout = route_attempt.fanout_run && !is_ic_mode();
  if (t->layer_flags & term_layer_flags::kTeePoint) {
    if (power_term_on_plane(t)) {
      if (t->node() != VIA) return 0;
      return cost_add(c.tjoint_via, fanout || route_attempt.shield_attempt ? 0 : c.bend);
    }
    if (fanout) return c.tjoint_via;
    return cost_add(cost_add(c.via, 2 * c.bend), c.tjoint_via);
  }
  if (fanout) return c.tjoint_wire;
  return cost_add(cost_add(2 * c.via, 2 * c.bend), c.tjoint_wire);
}

// The bridge stops where the probe met the pad's zone, which reaches the
// clearance and half a wire beyond the pad: the wire's last leg, from there
// to the point it ends on, was never searched.  A wire wider than the pad
// across its way in reaches past the pad's sides all along that leg, into
// the clearance of the pads beside it (a lead at a fine pitch), and no
// later pass mends that (a pad does not move): entering there would lay a
// conflict knowingly, so such a way in is none.  Pads turned off the axes
// are left to the entry that keeps to their copper (enter_pad_inside).
bool last_leg_meets_other_pad(const shape_typ* pad, const probe_typ& b, int layer) {
  if (is_ic_mode() || route_attempt.pair_routing || b.kind() != RECT || !pad_fills_box(pad)) return false;
  const bool v = b.dir() == DIR_N || b.dir() == DIR_S;
  const int32_t width = width_at_pin_end(pad, layer_route(layer).wire_width, layer);
  if (width <= (v ? pad->xhi - pad->xlo : pad->yhi - pad->ylo)) return false;
  const int32_t zone = layer_route(layer).clearance + (width + 1) / 2;
  const int32_t across = v ? b.xpt : b.ypt, to = v ? b.ypt : b.xpt;
  // From the bridge's far side, within the zone, to the point.
  int32_t from = 0;
  switch (b.dir()) {
    case DIR_N: from = std::max(std::min(b.yhi, to), pad->ylo - zone); break;
    case DIR_S: from = std::min(std::max(b.ylo, to), pad->yhi + zone); break;
    case DIR_E: from = std::max(std::min(b.xhi, to), pad->xlo - zone); break;
    case DIR_W: from = std::min(std::max(b.xlo, to), pad->xhi + zone); break;
    default: return false;
  }
  if (from == to) return false;
  const term_typ* t = pad->term();
  return v ? segment_meets_other_pin(t, across, from, across, to, width, layer, false)
           : segment_meets_other_pin(t, from, across, to, across, width, layer, false);
}

int terminal_target(shape_typ* target, probe_typ& b, int layer, int* hit) {
  term_typ* t = target->term();
  if (!t) return 1;
  if (!own_net(t->net())) {
    if (trace_output_on)
      out_printf("## bad target pterm=%s, pshape=%s, pterm->net()=%s, use_net=%s\n", "", "",
                 t->net() ? name_or(t->net()->name) : "", maze_net() ? name_or(maze_net()->name) : "");
    target->setMazeSourceMark(false);
    return 1;
  }
  if (t->node() == METAL) route_costs.off_center = 0;
  if (!cut_to_terminal(&b, target)) return 1;
  if ((t->layer_flags & term_layer_flags::kOuterLayers) && layer != 1 && layer != design_layer_count) return 1;
  const net_typ* net = t->net();
  if (net && net->isPower() && !term_on_flagged_layer(t)) probe_add_cost(&b, power_entry_cost(t));
  if (narrow_pad_at_boundary(target, b.dir(), layer)) probe_add_cost(&b, route_costs.narrow_pin);
  const int node = t->node();
  if (node == VIA) {
    if (!(net && net->isPower()) && t->layer_flags == 0) probe_add_cost(&b, route_costs.tjoint_via);
    probe_add_cost(&b, trunk_costs(t));
    if (owner_has_conflict(t)) probe_add_cost(&b, route_costs.crossing >= kForbidCost ? kDeadCost : route_costs.crossing);
    if (via_dangling_on(t, layer)) {
      const bool first_smd = route_attempt.phase == 3 && !is_ic_mode() && b.vias == 0;
      probe_add_cost(&b, first_smd ? std::max(route_costs.first_smd_via, 0) : route_costs.via);
    }
  } else if (node == PIN || node == SMD || node == METAL) {
    route_costs.off_grid = std::min(route_costs.off_grid, 20);
    // Stand-in until the route command keeps its crossing-check mode and
    // terminals carry their own extra cost: neither adds anything here.
    probe_add_cost(&b, trunk_costs(t));
    if (node == SMD || node == METAL) b.sflags |= probe_side::kJump;
  }
  int r;
  if (node == XYZ) {
    r = circle_target_box(target, &b, true, hit);
  } else {
    switch (target->shapeKind()) {
      // A path pad at 45 degrees has no side a straight wire can meet
      // squarely, so it is entered through its box, ending on its centre
      // line.
      case PATH: r = target->dir() > DIR_W ? rect_target_box(target, &b, hit) : path_target_box(target, &b, hit); break;
      case CIRCLE: r = circle_target_box(target, &b, false, hit); break;
      case TRIANGLE:
      case TRAPEZOID: r = slanted_pad_target_box(target, &b, hit); break;
      default: r = is_ic_mode() ? polygon_target_box(target, &b, hit) : rect_target_box(target, &b, hit); break;
    }
  }
  if (r) return 1;
  *hit = 1;
  if ((node == PIN || node == SMD) && last_leg_meets_other_pad(target, b, layer)) return 1;
  return 0;
}

// Whether a square of the layer's wire width at (x, y), of the wire's net,
// would conflict with the design.
bool point_blocked_by_wire(const shape_typ* wire_shape, const probe_typ& b, int32_t x, int32_t y) {
  const int32_t h = layer_route(b.zlo).wire_width / 2;
  shape_typ square;
  init_shape_fields(&square, RECT, wire_shape->p_object, wire_shape->objKind(), 0, x, y, x, y, 0, x - h, y - h,
                    x + h, y + h, b.zlo, b.zlo);
  return object_has_conflict(&square);
}

int wire_target(shape_typ* target, probe_typ& b) {
  if (route_attempt.pair_routing) return 1;
  const wire_typ* w = target->wire();
  if (!w || !own_net(w->net())) {
    if (trace_output_on)
      out_printf("## bad target pwire=%s, pshape=%s, pwire->net()=%s, use_net=%s\n", "", "",
                 w && w->net() ? name_or(w->net()->name) : "", maze_net() ? name_or(maze_net()->name) : "");
    target->setMazeSourceMark(false);
    return 1;
  }
  if (tee_on_wire(target, &b)) return 1;
  const int32_t width = layer_route(b.zlo).wire_width;
  if (!(route_attempt.fanout_run && !is_ic_mode()) && w->net()->isPower()) {
    if (w->width < width) probe_add_cost(&b, 1024);
    else if (w->width > width) probe_add_cost(&b, route_costs.via);
  }
  // A tee onto a wire narrower than the layer's needs room for the wider
  // wire at the tee point.
  if (w->width < width && point_blocked_by_wire(target, b, b.xpt, b.ypt)) {
    probe_add_cost(&b, route_costs.crossing);
    rtrprb_add_cost_trace(&b, route_costs.crossing, "  bull:overshoot");
  }
  // Wires keep no noise record yet, so a pass that watches noise pays for
  // every tee.
  if (route_control.noise_checking) probe_add_cost(&b, 20);
  return 0;
}

bool better_than_best(int cost, int32_t length) {
  if (maze.hit_count == 0 || !maze.target_probe) return true;
  if (cost < route_costs.cost_limit) return true;
  if (is_ic_mode() || route_attempt.phase == 3) return length < maze.target_length;
  return router_randomizer().next() <= 0.5;
}

void record_best(shape_typ* target, probe_typ& b, const probe_typ* partner, int cost, int32_t length, int32_t x,
                 int32_t y, int layer, bool probe_target) {
  b.cost = static_cast<int16_t>(std::min(cost, kDeadCost));
  if (maze.hit_count > 0 && maze.target_probe) {
    if (log_level >= 3 && maze.hit_count > 1)
      out_printf("## target hit=%d newcost=%d oldcost=%d\n", maze.hit_count, cost, route_costs.cost_limit);
  } else {
    maze.hit_count = 0;
  }
  route_costs.cost_limit = cost;
  best_probe().copyFrom(b);
  maze.target_probe = &best_probe();
  maze.wedge_partner = nullptr;
  if (partner) {
    best_partner().copyFrom(*partner);
    best_partner().next = nullptr;
    maze.wedge_partner = &best_partner();
  }
  if (probe_target) {
    best_other().copyFrom(tprobe());
    maze.target_shape = &best_other();
  } else {
    maze.target_shape = target;
  }
  maze.target_dir = b.dir();
  maze.target_length = length;
  maze.target_x = x, maze.target_y = y;
  maze.target_z = layer;
  ++maze.hit_count;
  keep_target_chain(maze.target_probe);
  if (probe_target) keep_target_chain(&tprobe());
  if (log_level >= 3) out_printf("Target: cost %d z %d dir %d (%d %d) Target Probe\n", cost, layer, b.dir(), x, y);
}

}  // namespace

int trunk_costs(const term_typ* t) {
  const int trunk = route_attempt.trunk_mode;
  int extra = 0;
  const bool via = t->node() == VIA;
  if ((trunk & 1) && t != maze.from && t != maze.to) extra += 20;
  if ((trunk & 2) && !via && t != maze.to) extra += 20;
  if ((trunk & 4) && !via && t != maze.from) extra += 20;
  return extra;
}

probe_typ* target_bridge_probe() { return &pbridge(); }
probe_typ* target_other_probe() { return &tprobe(); }

int rtrta_target_hit(shape_typ* target, probe_typ* probe, int* cost, int* hit) {
  *cost = 0;
  *hit = 0;
  int layer = probe->zlo;
  if (probe->dir() == DIR_NONE) {
    const int lo = std::max(probe->zlo, target->zlo), hi = std::min(probe->zhi, target->zhi);
    if (lo > hi) return 1;
    layer = lo == hi ? lo : std::clamp<int>(probe->zpt, lo, hi);
  }
  const layer_typ* rec = layer_record(layer);
  if (rec && (rec->kind_flags & layer_kind_bits::kJumper)) return 1;
  route_cost_table& c = route_costs;
  const double extra = c.extra_away;
  const int32_t off_grid = c.off_grid, move_away = c.move_away, off_center = c.off_center;
  if (route_attempt.phase == 3) c.move_away = 0;
  *cost = probe->cost;
  const int r = rtrta_test_target(target, probe, layer, cost, hit);
  c.extra_away = extra, c.off_grid = off_grid, c.move_away = move_away, c.off_center = off_center;
  return r;
}

int rtrta_test_target(shape_typ* target, probe_typ* probe, int layer, int* cost, int* hit) {
  probe_typ& b = pbridge();
  b.copyFrom(*probe);
  b.next = nullptr;
  const probe_typ* partner = probe->kind() == WEDGE ? wedge_partner(&b, maze.child_head) : nullptr;
  int32_t gx, gy, ox, oy;
  get_layer_wire_grid(layer, &gx, &gy, &ox, &oy);
  if ((gx > 1 || gy > 1) && rtrprb_snap_to_wire_grid(&b, layer)) probe_add_cost(&b, route_costs.off_grid);
  if (route_attempt.bus_mode == 1) {
    const layer_typ* rec = layer_record(layer);
    const int d = b.dir();
    if (rec && rec->direction == LAYER_HORIZONTAL && d != DIR_E && d != DIR_W) return 1;
    if (rec && rec->direction == LAYER_VERTICAL && d != DIR_N && d != DIR_S) return 1;
  }
  bool probe_target = false;
  if (is_probe(target)) {
    auto* other = static_cast<probe_typ*>(target);
    if (!layers_overlap(other, &b)) return 1;
    tprobe().copyFrom(*other);
    // A stretch run wants the longest way through the meeting, not a join.
    if (route_control.stretch_length > 0) farthest_corner(&b);
    else if (rtrta_bridge(&tprobe(), other, &b, probe)) return 1;
    probe_target = true;
  } else if (target->objKind() == OBJ_WIRE && target->p_object) {
    if (!layers_overlap(target, &b)) return 1;
    if (wire_target(target, b)) return 1;
  } else if (target->objKind() == OBJ_TERM && target->p_object) {
    if (terminal_target(target, b, layer, hit)) return 1;
  } else {
    return 1;
  }
  *cost = b.cost;
  if (*cost > route_costs.cost_limit) return 0;
  const int32_t x = b.xpt, y = b.ypt;
  b.xpt = probe->xpt, b.ypt = probe->ypt;
  rtrprb_set_goal(&b);
  rtrprb_probe_cost(&b);
  if (x != b.xpt || y != b.ypt) rtrprb_add_point_cost(&b, x, y);
  *cost = b.cost;
  if (*cost > route_costs.cost_limit) return 0;
  int32_t length = trial_length(&b, target, x, y);
  if (probe_target) {
    probe_typ& o = tprobe();
    const int32_t stretch = route_control.stretch_length;
    if (stretch > 0) {
      if (maze.target_probe && length < maze.target_probe->length) return 1;
      if (length < stretch) *cost = cost_add(*cost, stretch_cost(length, stretch));
    } else {
      length = static_cast<int32_t>(
          std::min<long long>(static_cast<long long>(length) + trial_length(&o, nullptr, x, y), INT_MAX));
    }
    rtrprb_set_goal(&o);
    const int extra = rtrprb_point_cost(&o, x, y) - o.cost;
    rtrprb_set_goal(&b);
    if (extra > 0) *cost = cost_add(*cost, extra);
    if (*cost > route_costs.cost_limit) return 0;
  }
  *cost = cost_add(*cost, length_window_penalty(&b, target, x, y));
  *cost = cost_add(*cost, rtrsk_length_rule_cost(&b));
  if (!route_attempt.pair_routing && !probe_target) *cost = cost_add(*cost, pin_exit_cost(target, &b, 0, true));
  // A fat terminal is reached only in an order its members can follow in.
  if (route_attempt.pair_routing && !probe_target && target->objKind() == OBJ_TERM)
    *cost = cost_add(*cost, pair_arrival_cost(probe, target->term(), target));
  if (*cost > route_costs.cost_limit) return 0;
  if (*cost == route_costs.cost_limit && !better_than_best(*cost, length)) return 0;
  record_best(target, b, partner, *cost, length, x, y, layer, probe_target);
  return 0;
}

bool narrow_pad_at_boundary(const shape_typ* pad, int dir, int layer) {
  if (dir < DIR_N || dir > DIR_W) return false;
  const long long width = layer_route(layer).wire_width;
  const bool vertical = dir == DIR_N || dir == DIR_S;
  const long long across = vertical ? static_cast<long long>(pad->xhi) - pad->xlo : static_cast<long long>(pad->yhi) - pad->ylo;
  if (across >= width) return false;
  const design_box r = signal_boundary_box();
  switch (dir) {
    case DIR_N: return r.yhi < std::min<long long>(pad->yhi, pad->ylo + width);
    case DIR_S: return r.ylo > std::max<long long>(pad->ylo, pad->yhi - width);
    case DIR_E: return r.xhi < std::min<long long>(pad->xhi, pad->xlo + width);
    default: return r.xlo > std::max<long long>(pad->xlo, pad->xhi - width);
  }
}

void keep_target_chain(probe_typ* p) {
  for (shape_typ* s = p; s && is_probe(s); s = static_cast<probe_typ*>(s)->psource)
    static_cast<probe_typ*>(s)->pflags |= kKept;
}

namespace {

int32_t centre(int32_t lo, int32_t hi) { return (lo >> 1) + ((hi + 1) >> 1); }

// The part of a leg that runs inside the target, by the direction of the
// probe that ends there (never negative).
long long inside_target(const shape_typ* t, int dir, int32_t x, int32_t y) {
  long long part = 0;
  switch (dir) {
    case DIR_S: part = static_cast<long long>(t->yhi) - y; break;
    case DIR_N: part = static_cast<long long>(y) - t->ylo; break;
    case DIR_W: part = static_cast<long long>(t->xhi) - x; break;
    case DIR_E: part = static_cast<long long>(x) - t->xlo; break;
    default: break;
  }
  return std::max(part, 0LL);
}

// The part of the last probe's run inside the seed shape.
long long inside_seed(const shape_typ* s, const probe_typ* p) {
  long long part = 0;
  switch (p->dir()) {
    case DIR_N: part = static_cast<long long>(s->yhi) - p->ypt; break;
    case DIR_S: part = static_cast<long long>(p->ypt) - s->ylo; break;
    case DIR_E: part = static_cast<long long>(s->xhi) - p->xpt; break;
    case DIR_W: part = static_cast<long long>(p->xpt) - s->xlo; break;
    default: break;
  }
  return std::max(part, 0LL);
}

// The walk of a trial path from (x, y) down the chain to its seed: each leg
// weighted by its layer's factor.  The plain walk measures every leg in
// Manhattan distance; the walk by kind measures a diagonal probe's leg along
// its diagonal and takes the parts inside the ends off before weighting.
long long trial_walk(const shape_typ* chain, const shape_typ* target, int32_t x, int32_t y,
                     double (*factor)(int layer, int kind), int kind) {
  const bool by_kind = kind >= 0;
  double total = 0.0;
  const shape_typ* s = chain;
  const probe_typ* last = nullptr;
  int32_t cx = x, cy = y;
  for (int n = 0; s && is_probe(s) && n < 1000000; ++n) {
    const auto* p = static_cast<const probe_typ*>(s);
    const double w = factor(p->zlo, kind);
    const long long dx = std::llabs(static_cast<long long>(p->xpt) - cx);
    const long long dy = std::llabs(static_cast<long long>(p->ypt) - cy);
    double leg = by_kind && p->dir() >= DIR_NE && p->dir() <= DIR_NW
                     ? static_cast<double>(std::min(dx, dy)) * 1.4142135623730951 + static_cast<double>(std::llabs(dx - dy))
                     : static_cast<double>(dx + dy);
    if (n == 0 && is_ic_mode() && target) {
      const double inside = static_cast<double>(inside_target(target, p->dir(), x, y));
      if (by_kind) leg = std::max(0.0, leg - inside);
      else total -= w * inside;
    }
    total += w * leg;
    cx = p->xpt, cy = p->ypt;
    last = p;
    s = p->psource;
  }
  if (s && last) {
    const double w = factor(last->zlo, kind);
    if (is_ic_mode()) {
      const long long inside = inside_seed(s, last);
      if (by_kind) {
        const bool vertical = last->dir() == DIR_N || last->dir() == DIR_S;
        const long long leg = vertical ? std::llabs(static_cast<long long>(centre(s->ylo, s->yhi)) - last->ypt)
                                       : std::llabs(static_cast<long long>(centre(s->xlo, s->xhi)) - last->xpt);
        total -= w * static_cast<double>(std::min(leg, inside));
      } else {
        total -= w * static_cast<double>(inside);
      }
    } else {
      // The last leg reaches the seed shape's centre line along the probe.
      const bool vertical = last->dir() == DIR_N || last->dir() == DIR_S;
      total += w * static_cast<double>(vertical ? std::llabs(static_cast<long long>(centre(s->ylo, s->yhi)) - cy)
                                                : std::llabs(static_cast<long long>(centre(s->xlo, s->xhi)) - cx));
    }
  } else if (s && !last) {
    total += factor(s->zlo, kind) * static_cast<double>(std::llabs(static_cast<long long>(x) - centre(s->xlo, s->xhi)) +
                                                        std::llabs(static_cast<long long>(y) - centre(s->ylo, s->yhi)));
  }
  return static_cast<long long>(std::max(total, 0.0));
}

double plain_weight(int layer, int) { return length_weight(layer); }
double kind_factor(int layer, int kind) { return std::max(layer_route(layer).length_factor[kind], 0.0); }

}  // namespace

int32_t trial_length(const shape_typ* chain, const shape_typ* target, int32_t x, int32_t y) {
  const long long total = trial_walk(chain, target, x, y, plain_weight, -1);
  if (log_level >= 5) out_printf("## trial_length %lld\n", total);
  return static_cast<int32_t>(std::min<long long>(total, INT_MAX));
}

int32_t trial_length_by_kind(const shape_typ* chain, const shape_typ* target, int32_t x, int32_t y, int kind) {
  if (kind < 0 || kind >= kLengthKinds || layer_factor_max(kind) <= 0.0) return 0;
  return static_cast<int32_t>(std::min<long long>(trial_walk(chain, target, x, y, kind_factor, kind), INT_MAX));
}

int length_window_penalty(probe_typ* b, const shape_typ* target, int32_t x, int32_t y) {
  const connection_length_state& L = connection_lengths;
  if (!L.has_max && !L.has_min) return 0;
  bool shortage = false;
  const acon_link_typ* link = b->links;
  for (int i = 0; i < L.rule_count; ++i, link = link ? link->next : nullptr) {
    const connection_length_rule& r = L.rules[i];
    const long long total = static_cast<long long>(trial_length_by_kind(b, target, x, y, i)) +
                            (is_probe(target) ? trial_length_by_kind(&tprobe(), nullptr, x, y, i) : 0);
    if (length_value_set(r.maximum) && total > r.maximum && (!link || link->length <= r.maximum)) {
      rtrprb_add_cost_trace(b, route_costs.excess, "  bull:excess");
      rtrprb_add_cost_trace(b, 0, "  bull:overage");
      return route_costs.excess;
    }
    if (!shortage && !route_attempt.pair_routing && length_value_set(r.target) && total < r.target) shortage = true;
  }
  if (!shortage) return 0;
  rtrprb_add_cost_trace(b, route_costs.shortage, "  bull:shortage");
  rtrprb_add_cost_trace(b, 0, "  bull:incshortage");
  return route_costs.shortage;
}

int stretch_cost(int32_t length, int32_t stretch) {
  if (stretch <= 0) return 0;
  const double v = -512.0 * (static_cast<double>(stretch) - length) / stretch;
  const long long c = 1024 - static_cast<long long>(v);
  return static_cast<int>(std::min<long long>(c, kDeadCost));
}

namespace {

// Where the pad lies as seen from (x, y), as the direction code of a probe
// heading into it (DIR_W for a pad west of the point); none on the pad.  A
// point beyond two sides takes the one it lies farther beyond.
int heading_into(const shape_typ* pad, int64_t x, int64_t y) {
  const int64_t west = pad->xlo - x, east = x - pad->xhi, south = pad->ylo - y, north = y - pad->yhi;
  const int64_t across = std::max(west, east), along = std::max(south, north);
  if (across <= 0 && along <= 0) return DIR_NONE;
  if (across >= along) return west > 0 ? DIR_E : DIR_W;
  return south > 0 ? DIR_N : DIR_S;
}

}  // namespace

int maze_exit_mask(const term_typ* t) {
  const int node = t ? t->node() : 0;
  if (node != METAL && node != PIN && node != SMD) return side_exit::kAll;
  // The row rule of a part's pads narrows the exits only where fanout
  // escapes them: in the routing passes it made the corpus boards worse
  // (more unrouted and conflicts on four boards of six), where it only
  // prices a side.
  return route_attempt.fanout_run ? pad_exit_mask(t) : designer_exit_mask(t);
}

// Reaching a pad through a side its exit rule closes costs the pin exit cost
// when the designer closed it by property, else the long-side cost.  The
// side is the given direction, else the probe's own heading, else the way
// from the probe's middle to the pad; the target test asks for it reversed
// (a probe heading east enters by the pad's left side).
// Stand-in until terminals keep the pad's long-side rule: a pad open on
// every side costs nothing whichever side is reached.
int pin_exit_cost(const shape_typ* terminal_shape, const probe_typ* probe, int side, bool reverse) {
  if (!terminal_shape || terminal_shape->objKind() != OBJ_TERM || !terminal_shape->p_object) return 0;
  const term_typ* t = terminal_shape->term();
  const int mask = maze_exit_mask(t);
  constexpr int kPlane = side_exit::kTop | side_exit::kBottom | side_exit::kRight | side_exit::kLeft;
  if ((mask & kPlane) == kPlane) return 0;
  int dir = side;
  if (!side_of_direction(dir) && probe) dir = probe->dir();
  if (!side_of_direction(dir) && probe)
    dir = heading_into(terminal_shape, (int64_t{probe->xlo} + probe->xhi) / 2, (int64_t{probe->ylo} + probe->yhi) / 2);
  const int bit = side_of_direction(reverse ? dir_reverse(dir) : dir);
  if (!bit || (mask & bit)) return 0;
  return designer_exit_mask(t) != side_exit::kAll ? route_costs.pin_exit : route_costs.long_side;
}
