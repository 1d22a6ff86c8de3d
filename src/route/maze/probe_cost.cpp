/*
 * Prices probes for the maze search. rtrprb_probe_cost settles a new probe: it moves the base
 * point to the nearest point of the probe, charges that move, shortens the probe where length
 * rules ask for it, and then adds the charges for narrowness and for missing the wire grid. A move
 * is priced in two layers: rtrprb_move_cost looks at the goal and the origin, and hands the travel
 * to rtrprb_distance_cost, which looks at layer rules, path length and the turn from the
 * grandparent. The record argument separates a trial price from a settled one, since with it the
 * path length, the length links and the cost trace are updated. The probe's parents, its links and
 * the maze state must be in place beforehand.
 */
#include "route/maze/probe_cost.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "checks/optimize_queries.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/term.h"
#include "database/units.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/control/length_limits.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "route/maze/maze_expansion.h"
#include "route/maze/maze_state.h"
#include "database/route_control.h"
#include "database/routing/probe.h"
#include "route/maze/noise_limits.h"
#include "route/maze/target_test.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"

namespace {

using namespace probe_flags;

// Real products are truncated after adding a millionth.
int trunc_cost(double v) {
  // The millionth repairs products that fall just short of a whole number: 0.29 * 100 comes out
  // slightly below 29 and would otherwise be cut to 28. The bounds are tested before the cast
  // because casting a double that does not fit an int is undefined.
  v += 1e-6;
  if (v >= kDeadCost) return kDeadCost;
  if (v <= -kDeadCost) return -kDeadCost;
  return static_cast<int>(v);
}

// Widening comes before the absolute value, since the smallest 32-bit number has no positive
// counterpart in 32 bits.
long long llabs32(int32_t v) { return std::llabs(static_cast<long long>(v)); }

int cost_layer_direction(int z) {
  const layer_typ* l = layer_record(z);
  return l ? l->direction : 0;
}

// A null shape answers false, so a probe without a parent is measured with the diagonal metric in
// rtrprb_distance_cost.
bool orthogonal(const shape_typ* s) { return s && s->dir() >= DIR_N && s->dir() <= DIR_W; }

// A zero amount leaves no trace entry. The trace gets the amount itself, while the sum goes
// through cost_add.
void add(int& sum, int amount, probe_typ* p, bool record, const char* label) {
  if (amount == 0) return;
  sum = cost_add(sum, amount);
  if (record) rtrprb_add_cost_trace(p, amount, label);
}

// The part of a move along one axis that lies beyond the goal, in the
// direction of the move.
long long away_on_axis(int32_t from, int32_t to, int32_t goal) {
  // With the goal at 20, a move from 10 to 30 gives 10, a move from 25 to 30 gives its full 5, and
  // a move from 10 to 15 gives 0 because it has not passed the goal.
  const long long d = static_cast<long long>(to) - from;
  if (d > 0) return from >= goal ? d : std::max<long long>(0, static_cast<long long>(to) - goal);
  if (d < 0) return from <= goal ? -d : std::max<long long>(0, static_cast<long long>(goal) - to);
  return 0;
}

// The part of a move beyond both its start and the side's own origin, on
// the side of the origin away from the goal.
long long back_on_axis(int32_t from, int32_t to, int32_t own, int32_t goal) {
  // With the origin at 100 and the goal at 200, a move from 120 to 70 gives 30, counted from the
  // origin, and a move from 90 to 70 gives 20, counted from its start. Moving from 70 back to 90
  // gives 0. When goal and origin coincide on the axis, both directions count.
  long long back = 0;
  if (goal >= own) back = std::max<long long>(back, static_cast<long long>(std::min(from, own)) - to);
  if (goal <= own) back = std::max<long long>(back, static_cast<long long>(to) - std::max(from, own));
  return back;
}

double extension_noise(const probe_noise_typ* e, const probe_typ* parent, const probe_typ* child) {
  return segment_noise(e, child, parent);
}

// Each group of entries of one net whose summed noise along the extension
// exceeds the group's smallest budget costs a crossing.
int noise_groups_cost(const probe_typ* parent, const probe_typ* child) {
  int sum = 0;
  // The outer loop has no step of its own: the inner loop advances e to the first entry of another
  // net. Entries of a net must therefore be adjacent in the list, as a net met again later starts
  // a new sum. Two entries with budgets 5 and 3 and noise 2 each sum to 4, exceed 3 and cost one
  // crossing. Noise equal to the budget is free.
  for (const probe_noise_typ* e = child->noise; e;) {
    const net_typ* net = e->net;
    double noise = 0.0, budget = e->budget;
    for (; e && e->net == net; e = e->next) {
      noise += extension_noise(e, parent, child);
      budget = std::min(budget, e->budget);
    }
    if (log_level >= 2) out_printf("Net %s, Budget=%7.3f Noise=%7.3f\n", "", budget, noise);
    if (noise > budget) sum = cost_add(sum, route_costs.crossing);
  }
  return sum;
}

bool is_via_probe(const probe_typ* p) { return p && p->dir() == DIR_NONE; }

}  // namespace

// The end where the probe starts stays put and the far end moves in, so the probe is shortened or
// left alone but not lengthened. The sums are made in 64 bits, and the 32-bit assignment follows
// only when the result lies inside the old bounds. Shapes other than rectangles go through the
// setters, because cutting a slanted outline can move its other bounds too.
void rtrprb_cap_length(probe_typ* p, int32_t length) {
  // The length of a slant runs along the diagonal, while the bounds are measured along an axis:
  // 100 along the strip is 70 in x or y.
  if (p->kind() == SLNT) length = static_cast<int32_t>(length * 0.7071067811865475);
  const bool rect = p->kind() == RECT;
  switch (p->dir()) {
    case DIR_N:
      if (static_cast<long long>(p->ylo) + length < p->yhi) {
        if (rect) p->yhi = p->ylo + length;
        else rtrprb_set_probe_yhi(p, p->ylo + length, nullptr);
      }
      break;
    case DIR_S:
      if (static_cast<long long>(p->yhi) - length > p->ylo) {
        if (rect) p->ylo = p->yhi - length;
        else rtrprb_set_probe_ylo(p, p->yhi - length, nullptr);
      }
      break;
    case DIR_E:
      if (static_cast<long long>(p->xlo) + length < p->xhi) {
        if (rect) p->xhi = p->xlo + length;
        else rtrprb_set_probe_xhi(p, p->xlo + length, nullptr);
      }
      break;
    case DIR_W:
      if (static_cast<long long>(p->xhi) - length > p->xlo) {
        if (rect) p->xlo = p->xhi - length;
        else rtrprb_set_probe_xlo(p, p->xhi - length, nullptr);
      }
      break;
    default: break;
  }
}

// Both ancestors must be non-null. Slanted or directionless parents cost nothing here. The two
// charges that can add up are travel of the parent's direction over the layer's diagonal kind, and
// the staircase charge below.
int rtrprb_turn_cost(const probe_typ* gp, const probe_typ* parent, double g, int32_t dx, int32_t dy, int32_t x1,
                     int32_t y1) {
  if (parent->kind() == SLNT || !orthogonal(parent)) return 0;
  const layer_route_fields& r = layer_route(gp->zlo);
  const int pd = parent->dir();
  int cost = 0;
  if (r.diagonal_kind == 1 && (pd == DIR_E || pd == DIR_W)) cost = trunc_cost(llabs32(dx) * g);
  else if (r.diagonal_kind == 2 && (pd == DIR_N || pd == DIR_S)) cost = trunc_cost(llabs32(dy) * g);
  const int direction = cost_layer_direction(gp->zlo);
  const bool positive = direction == LAYER_POSITIVE_DIAGONAL || r.diagonal_kind == 5;
  const bool negative = direction == LAYER_NEGATIVE_DIAGONAL || r.diagonal_kind == 6;
  if ((positive || negative) && route_control.route_diagonal == 3 && orthogonal(gp) && gp->kind() != SLNT) {
    // The listed turns are those whose two legs together run across the layer's diagonal. On a
    // positive layer, north then west leads up and to the left; on a negative layer, north then
    // east leads up and to the right.
    const int gd = gp->dir();
    const bool stair =
        positive ? (gd == DIR_N && pd == DIR_W) || (gd == DIR_S && pd == DIR_E) || (gd == DIR_E && pd == DIR_S) ||
                       (gd == DIR_W && pd == DIR_N)
                 : (gd == DIR_N && pd == DIR_E) || (gd == DIR_S && pd == DIR_W) || (gd == DIR_E && pd == DIR_N) ||
                       (gd == DIR_W && pd == DIR_S);
    // The charge follows the shorter leg between the grandparent's base point and the end of the
    // move: legs of 30 and 80 with a factor of 0.5 cost 15.
    if (stair) cost = cost_add(cost, trunc_cost(g * std::min(llabs32(x1 - gp->xpt), llabs32(y1 - gp->ypt))));
  }
  return cost;
}

int rtrprb_distance_cost(int layer, int32_t dx, int32_t dy, probe_typ* p, bool record) {
  const probe_typ* parent = p->parentProbe();
  const long long ax = llabs32(dx), ay = llabs32(dy);
  long long g;
  // After an orthogonal parent the path has to turn squarely, so dx and dy add up. Otherwise the
  // shorter part runs diagonally: a move of (30, 50) measures 30 * 1.414 + 20, cut to 62, instead
  // of 80.
  if (orthogonal(parent)) g = ax + ay;
  else g = static_cast<long long>(std::min(ax, ay) * 1.4142135623730951 + std::llabs(ax - ay));
  g = std::min<long long>(g, INT_MAX);
  if (record) p->length = static_cast<int32_t>(std::min<long long>(static_cast<long long>(p->length) + g, INT_MAX));
  const layer_route_fields& r = layer_route(layer);
  int sum = 0;
  if (maze.length_check_on) {
    // Links and rules correspond by position: the first link carries the length for rule 0, and so
    // on, in the order rtrprb_probe_cost builds them. A factor of zero or less means travel on
    // this layer does not count for the rule.
    acon_link_typ* link = p->links;
    for (int i = 0; i < connection_lengths.rule_count && link; ++i, link = link->next) {
      const double factor = r.length_factor[i & 7];
      if (factor <= 0.0) continue;
      const long long old = link->length;
      const long long now = static_cast<long long>(factor * static_cast<double>(g) + static_cast<double>(old));
      const int32_t maximum = connection_lengths.rules[i].maximum;
      // The charge falls on the move that crosses the maximum. With a maximum of 1000, going from
      // 900 to 1050 is charged, but a further move from 1050 is not charged again. In escape mode
      // the crossing is fatal to the probe.
      if (length_value_set(maximum) && maximum >= old && maximum < now)
        add(sum, maze.escape_mode ? kDeadCost : route_costs.excess, p, record, "  cm:excess");
      if (record) link->length = static_cast<int32_t>(std::min<long long>(now, INT_MAX));
    }
  }
  if (route_costs.per_unit_length > 0.0)
    add(sum, trunc_cost(route_costs.per_unit_length * static_cast<double>(g)), p, record, "  cm:distance");
  // The charge grows with the square of the distance between the layer's value and the preferred
  // one: a difference of 2 over three pseudo inches costs 12. The lower bound of 1 keeps the
  // division valid when pseudo_inch is zero.
  if (route_control.preferred_layer_value > 0 && r.rule_value > 0) {
    const double d = std::abs(route_control.preferred_layer_value - r.rule_value);
    sum = cost_add(sum, trunc_cost(d * d * static_cast<double>(g) / std::max(pseudo_inch, 1)));
  }
  const long long m = static_cast<long long>(r.congestion[0]) + r.congestion[1];
  if (m > 0)
    add(sum, static_cast<int>(std::min<long long>(512, g * m / std::max(pseudo_inch, 1))), p, record, "  cm:costing");
  // These two returns skip the wrong-way and turn charges: for marked chains in a board fanout
  // run, and for a probe that leaves a via probe which itself has no parent.
  if (!is_ic_mode() && route_attempt.fanout_run && (p->pflags & kSmdChain)) return sum;
  if (is_via_probe(parent) && !parent->parentProbe()) return sum;
  // A negative layer factor means the layer sets none and the general factor applies. Zero is a
  // real setting and switches the charge off.
  const double w = r.wrong_way_factor < 0.0 ? route_control.wrong_way_factor : r.wrong_way_factor;
  if (w > 0.0) {
    const double gd = static_cast<double>(g);
    const long long prod = static_cast<long long>(dx) * dy;
    switch (r.wrong_way_dir) {
      // The division by 8 is done in integers first, so a move shorter than 8 units costs nothing
      // here.
      case 0: sum = cost_add(sum, trunc_cost(w * static_cast<double>(g / 8))); break;
      case 1:
        if (dx != 0) sum = cost_add(sum, trunc_cost(w * static_cast<double>(ax)));
        break;
      case 2:
        if (dy != 0) sum = cost_add(sum, trunc_cost(w * static_cast<double>(ay)));
        break;
      case 4:
        if (dx == 0 || dy == 0) sum = cost_add(sum, trunc_cost(w * gd));
        break;
      case 5:
      case 6: {
        const bool positive = r.wrong_way_dir == 5;
        if (parent && parent->kind() == SLNT) {
          // A slant lying along the other diagonal pays double for its whole length; one along the
          // layer's own diagonal pays nothing.
          const uint32_t own = positive ? SPP45Dir : SPN45Dir;
          if (!(parent->pflags & own)) sum = cost_add(sum, trunc_cost(w * gd * 2));
        } else {
          // A move whose dx and dy signs go against the layer's diagonal, or that keeps to one
          // axis, pays for its whole length. One that goes with it pays for the part that cannot
          // run diagonally: (30, 50) on a positive layer pays for 20.
          const bool across = positive ? prod <= 0 : prod >= 0;
          const double u = across ? gd : static_cast<double>(std::llabs(ax - ay));
          sum = cost_add(sum, trunc_cost(w * u));
        }
        break;
      }
      default: break;
    }
  }
  if (route_control.diagonal_routing && parent && parent->dir() != DIR_NONE) {
    const probe_typ* gp = parent->parentProbe();
    // A turn needs two directed ancestors, so a via probe in either place ends the staircase.
    if (gp && gp->dir() != DIR_NONE) {
      const double factor = r.diagonal_factor < 0.0 ? route_control.diagonal_factor : r.diagonal_factor;
      if (factor > 0.0) sum = cost_add(sum, rtrprb_turn_cost(gp, parent, factor, dx, dy, p->xpt, p->ypt));
    }
  }
  return sum;
}

// Returns at most kDeadCost. With record false the lengths, links and trace stay as they are, but
// the flag updates below on stub chains and drag take place in both modes.
int rtrprb_move_cost(int32_t x0, int32_t y0, int z_cost, int z_from, int32_t x1, int32_t y1, probe_typ* p,
                     bool record) {
  if (p->dir() == DIR_NONE && p->psource && p->psource->objKind() == OBJ_TERM) return 0;
  // A stub without bends ignores its sideways offset, so an eastward stub is charged for dx alone.
  // Once it has bent, the chain flags are dropped and the move is measured from the parent's
  // nearest point instead. This must happen before rtrprb_distance_cost, which tests kSmdChain to
  // skip its wrong-way charges.
  if (p->pflags & kStubChain) {
    if (p->bends == 0) {
      if (p->dir() == DIR_E || p->dir() == DIR_W) y0 = y1;
      else if (p->dir() == DIR_N || p->dir() == DIR_S) x0 = x1;
    } else {
      p->pflags &= ~(kSmdChain | kStubChain);
      if (probe_typ* parent = p->parentProbe()) {
        x0 = x1, y0 = y1;
        rtrprb_nearest_point(parent, &x0, &y0);
      }
    }
  }
  int sum = 0;
  const long long away = away_on_axis(x0, x1, maze.goal_x) + away_on_axis(y0, y1, maze.goal_y);
  if (!route_control.elongation && away > 0) {
    add(sum, trunc_cost(static_cast<double>(away) * route_costs.extra_away), p, record, "  ncp:extra");
    // In phase 3 the flat part is charged once per probe, with kDragCharged as the memory. In the
    // other phases it is charged on each move away. The part that grows with the distance is
    // charged every time.
    if (route_attempt.phase == 3) {
      if (!(p->pflags & kDragCharged)) {
        p->pflags |= kDragCharged;
        add(sum, route_costs.move_away, p, record, "  ncp:drag1");
      }
    } else {
      add(sum, route_costs.move_away, p, record, "  ncp:drag2");
    }
  }
  if (maze.repulse_on && !route_control.suppress_repulse) {
    const long long back =
        back_on_axis(x0, x1, maze.own_x, maze.goal_x) + back_on_axis(y0, y1, maze.own_y, maze.goal_y);
    if (back > 0) {
      add(sum, route_costs.repulse, p, record, "  ncp:repulse");
      add(sum, trunc_cost(static_cast<double>(back) * route_costs.extra_away), p, record, "  ncp:extra2");
    }
  }
  const int32_t dx = x1 - x0, dy = y1 - y0;
  if (z_cost != z_from) {
    const int d = cost_layer_direction(z_cost);
    // When two layers are involved, each axis is priced on the layer that suits it. If z_cost is
    // horizontal, dx goes to z_cost and dy to z_from; if it is vertical, the other way round; if
    // it is diagonal, both go to z_from. As each call has one zero component, the recorded length
    // is the sum of dx and dy whatever the parent's direction.
    const int zx = d == LAYER_HORIZONTAL || d == LAYER_ORTHOGONAL || d == 0 ? z_cost : z_from;
    const int zy = d == LAYER_VERTICAL || d == LAYER_ORTHOGONAL ? z_cost : z_from;
    sum = cost_add(sum, rtrprb_distance_cost(zx, dx, 0, p, record));
    sum = cost_add(sum, rtrprb_distance_cost(zy, 0, dy, p, record));
  } else {
    sum = cost_add(sum, rtrprb_distance_cost(z_cost, dx, dy, p, record));
  }
  return std::min(sum, kDeadCost);
}

int rtrprb_parent_noise_cost(probe_typ* p) {
  const probe_typ* parent = p->parentProbe();
  return parent ? noise_groups_cost(parent, p) : 0;
}

int rtrprb_noise_cost(probe_typ* p, int32_t x, int32_t y) {
  // The noise is computed on a copy stretched to (x, y) in the probe's own direction, so p keeps
  // its bounds. The copy is not shrunk when the point already lies inside. Without a parent, p
  // itself stands in as the parent segment.
  probe_typ grown;
  grown.copyFrom(*p);
  switch (p->dir()) {
    case DIR_N: grown.yhi = std::max(grown.yhi, y); break;
    case DIR_S: grown.ylo = std::min(grown.ylo, y); break;
    case DIR_E: grown.xhi = std::max(grown.xhi, x); break;
    case DIR_W: grown.xlo = std::min(grown.xlo, x); break;
    default: break;
  }
  const probe_typ* parent = p->parentProbe();
  return noise_groups_cost(parent ? parent : p, &grown);
}

namespace {
// The layer a probe's moves are priced on: its own, or for a probe over
// several layers its parent's (the parent's parent's when the parent is a
// via probe over a probe).
int move_layer(const probe_typ* p, bool* via_below) {
  *via_below = false;
  const probe_typ* parent = p->parentProbe();
  int z = p->zlo;
  if (p->zlo != p->zhi && parent) z = parent->zlo;
  // Tested last, so it overrides the choice above: a probe reached through a via from a probe on
  // layer 1 is priced on layer 1, and via_below tells the caller to count the via's length.
  if (is_via_probe(parent)) {
    if (const probe_typ* gp = parent->parentProbe()) {
      z = gp->zlo;
      *via_below = true;
    }
  }
  return z;
}
}  // namespace

// The order matters: links and via length come first because the move cost extends them, the base
// point is settled next, and the length caps follow because they depend on the updated length. A
// probe without an orthogonal direction leaves before the width and grid charges.
void rtrprb_probe_cost(probe_typ* p) {
  const probe_typ* parent = p->parentProbe();
  // A probe without a parent starts a path, so its length begins at zero and it gets one link per
  // rule. Links it already has are kept.
  if (!parent && connection_lengths.rule_count > 0) {
    p->length = 0;
    if (!p->links) {
      acon_link_typ** tail = &p->links;
      for (int i = 0; i < connection_lengths.rule_count; ++i) {
        const connection_length_rule& rule = connection_lengths.rules[i];
        // Source probes take end 0 of a rule and the others end 1; swap_ends reverses both. An
        // empty end leaves the starting length at 0.
        const bool second = p->isSource() ? rule.swap_ends : !rule.swap_ends;
        acon_link_typ* l = rtrprb_new_acon_link();
        const shape_typ* end = rule.end[second ? 1 : 0];
        l->length = 0;
        if (end) {
          const auto mid = [](int32_t lo, int32_t hi) { return static_cast<int32_t>((static_cast<long long>(lo) + hi) / 2); };
          l->length = trial_length_by_kind(p->psource, nullptr, mid(end->xlo, end->xhi), mid(end->ylo, end->yhi), i);
        }
        *tail = l;
        tail = &l->next;
      }
    }
  }
  bool via_below = false;
  const int z = move_layer(p, &via_below);
  if (via_below && layer_route(z).via_length > 0) p->length += layer_route(z).via_length;

  int32_t x = p->xpt, y = p->ypt;
  if (p->kind() == RECT) rtrprb_clamp_point(*p, &x, &y);
  else rtrprb_nearest_point(p, &x, &y);
  if (x != p->xpt || y != p->ypt) {
    const int32_t x0 = p->xpt, y0 = p->ypt;
    // The base point is updated before pricing because the turn cost reads the end of the move
    // from it; the old point travels in x0 and y0.
    p->xpt = x, p->ypt = y;
    const int move = rtrprb_move_cost(x0, y0, z, p->zlo, x, y, p, true);
    rtrprb_add_cost_trace(p, move, "m_p_p/n_c_p");
    probe_add_cost(p, move);
    // A probe already at the cost limit is spared the walk over its noise entries.
    if (route_control.noise_checking && p->cost < route_costs.cost_limit) {
      const int noise = rtrprb_parent_noise_cost(p);
      rtrprb_add_cost_trace(p, noise, "m_p_p/m_n_p");
      probe_add_cost(p, noise);
    }
  }

  // A test point's search keeps its stub away from the test points already
  // there, so that the via it ends on keeps their spacing.
  if (const int near_testpoints = testpoint_probe_cost(p->xlo, p->ylo, p->xhi, p->yhi, p->zlo)) {
    rtrprb_add_cost_trace(p, near_testpoints, "m_p_p/testpoint");
    probe_add_cost(p, near_testpoints);
  }

  if (maze.repulse_on) {
    // The probe may reach no further than the minimum length: with a minimum of 500 and a path of
    // 300 it is cut to 200.
    if (route_control.min_length > p->length) rtrprb_cap_length(p, route_control.min_length - p->length);
    if (route_control.elongation && orthogonal(p) && parent) {
      const int32_t pstep = std::max(pseudo_inch / 10, route_control.elongation_step);
      const double d = static_cast<double>(llabs32(p->xpt - maze.tgt_x) + llabs32(p->ypt - maze.tgt_y));
      const acon_link_typ* link = p->links;
      for (int i = 0; i < connection_lengths.rule_count && link; ++i, link = link->next) {
        const int32_t t = connection_lengths.rules[i].target;
        if (!length_value_set(t) || t < 1) continue;
        const long long short_by = static_cast<long long>(t) - link->length;
        // The rule acts while the missing share of the target length is larger than the distance
        // to the target in steps. With a target of 1000 and 600 used, the share is 0.4: at a
        // distance of 100 and a step of 500 (0.2) the rule acts, at 200 (0.4) it does not.
        if (short_by < 0 || pstep <= 0 || static_cast<double>(short_by) / t <= d / pstep) continue;
        const int dir = p->dir();
        const bool heading_away = (dir == DIR_E && maze.tgt_x < p->xpt) || (dir == DIR_W && maze.tgt_x > p->xpt) ||
                                  (dir == DIR_N && maze.tgt_y < p->ypt) || (dir == DIR_S && maze.tgt_y > p->ypt);
        if (!heading_away) continue;
        rtrprb_cap_length(p, std::max(pstep / 16, pseudo_inch / 10));
        long long q = llabs32(parent->xpt - p->xpt) + llabs32(parent->ypt - p->ypt);
        const int32_t width = layer_route(p->zlo).wire_width;
        const int32_t across = std::min(p->xhi - p->xlo, p->yhi - p->ylo);
        if (width > 0) {
          // Wide strips are charged less: room for 27 wire widths divides the charge by 3, while
          // anything under 18 leaves it unchanged.
          const int32_t fit = across / width;
          if (fit >= 1 && fit / 9 >= 1) q /= fit / 9;
        }
        const int extra = static_cast<int>(std::min<long long>(q * 100 / pstep, kDeadCost));
        rtrprb_add_cost_trace(p, extra, "m_p_p/dlc");
        probe_add_cost(p, extra);
      }
    }
  }

  if (maze.length_check_on && p->zlo == p->zhi) {
    // The tightest rule decides, and -1 stands for no rule so far. The remaining length is divided
    // by the layer's factor: a maximum of 1000 with 400 used and a factor of 2 leaves 300 units of
    // travel.
    long long cap = -1;
    const acon_link_typ* link = p->links;
    for (int i = 0; i < connection_lengths.rule_count && link; ++i, link = link->next) {
      const int32_t maximum = connection_lengths.rules[i].maximum;
      const double factor = layer_route(p->zlo).length_factor[i & 7];
      if (!length_value_set(maximum) || maximum <= link->length || factor <= 0.0) continue;
      const long long c = static_cast<long long>((maximum - link->length) / factor);
      if (cap < 0 || c < cap) cap = c;
    }
    if (cap > 0) rtrprb_cap_length(p, static_cast<int32_t>(std::min<long long>(cap, INT_MAX)));
  }

  const layer_route_fields& r = layer_route(p->zlo);
  int off_grid;
  // The off-grid charge is fatal on layers that forbid it, free for squeezed jumps of pair
  // routing, and otherwise the general cost, limited in board designs to 10 for probes leaving the
  // starting via.
  if (r.off_grid_forbidden) off_grid = kDeadCost;
  else if (route_attempt.pair_routing && (p->sflags & probe_side::kJump) && (p->sflags & probe_side::kSqueeze))
    off_grid = 0;
  else {
    off_grid = route_costs.off_grid;
    if (!is_ic_mode() && is_via_probe(parent) && !parent->parentProbe()) off_grid = std::min(off_grid, 10);
  }
  const int dir = p->dir();
  const bool vertical = dir == DIR_N || dir == DIR_S;
  if (!vertical && dir != DIR_E && dir != DIR_W) return;
  const int32_t width = vertical ? p->xhi - p->xlo : p->yhi - p->ylo;
  if (width < r.min_width) {
    rtrprb_add_cost_trace(p, route_costs.narrow_probe, "m_p_p/thin");
    probe_add_cost(p, route_costs.narrow_probe);
  }
  if (maze.repulse_on && !route_control.suppress_repulse) {
    bool thin = false;
    // Negative limits are unset entries. One limit above the path length so far is enough, so the
    // charge concerns the early part of a path.
    for (int32_t limit : route_control.tromthin)
      if (limit >= 0 && limit > p->length) thin = true;
    if (thin && static_cast<long long>(width) < 9LL * r.wire_width) {
      const int extra = std::min(2 * route_costs.bend, 10);
      rtrprb_add_cost_trace(p, extra, "m_p_p/tromthin");
      probe_add_cost(p, extra);
    }
  }
  int32_t gx, gy, ox, oy;
  get_layer_wire_grid(p->zlo, &gx, &gy, &ox, &oy);
  const bool has_grid = vertical ? gx > 0 : gy > 0;
  if (has_grid) {
    const int32_t lo = vertical ? p->xlo : p->ylo, hi = vertical ? p->xhi : p->yhi;
    // The upper bound is snapped down to a grid line; if that line falls below the lower bound, no
    // line passes through the probe. On a grid of 25 without offset, 110 to 120 snaps to 100 and
    // is charged, while 110 to 130 snaps to 125 and is not.
    const int32_t line = vertical ? snap_x_to_wire_grid(hi, p->zlo, 0, -1) : snap_y_to_wire_grid(hi, p->zlo, 0, -1);
    if (line < lo) {
      rtrprb_add_cost_trace(p, off_grid, "m_p_p/offgrid");
      probe_add_cost(p, off_grid);
    }
  }
}

int rtrprb_point_cost(probe_typ* p, int32_t x, int32_t y) {
  if (!is_probe(p)) {
    if (trace_output_on) out_printf("## used to crash for non-probe\n");
    return 0;
  }
  bool via_below = false;
  const int z = move_layer(p, &via_below);
  // A trial price: length, links and base point stay put, and noise is left out, unlike in
  // rtrprb_add_point_cost.
  int cost = cost_add(p->cost, rtrprb_move_cost(p->xpt, p->ypt, z, p->zlo, x, y, p, false));
  if (route_control.min_length_bit) cost = cost_add(cost, rtrsk_length_rule_cost(p));
  return cost;
}

void rtrprb_add_point_cost(probe_typ* p, int32_t x, int32_t y) {
  if (!is_probe(p)) return;
  bool via_below = false;
  const int z = move_layer(p, &via_below);
  const int move = rtrprb_move_cost(p->xpt, p->ypt, z, p->zlo, x, y, p, true);
  rtrprb_add_cost_trace(p, move, "tc/n_c_p");
  probe_add_cost(p, move);
  if (route_control.min_length_bit) probe_add_cost(p, rtrsk_length_rule_cost(p));
  // Noise comes last, so that a probe the move has already priced to the limit skips it. The base
  // point is not moved here.
  if (p->cost < route_costs.cost_limit) {
    const int noise = rtrprb_parent_noise_cost(p);
    rtrprb_add_cost_trace(p, noise, "tc/m_n_p");
    probe_add_cost(p, noise);
  }
}

int track_box_cost(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer, const net_typ* net) {
  int cost = 0;
  // The corners may come in any order. The search must be released before returning.
  ZoneSearch* z = zone_search_begin(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), layer,
                                    layer, 0, 0, false, route_zone_index());
  while (shape_typ* s = zone_search_next(z)) {
    if (s->isDeleted()) continue;
    if (s->objKind() == OBJ_PENALTY) {
      cost += 2;
      continue;
    }
    if (s->objKind() != OBJ_TERM) continue;
    const term_typ* t = s->term();
    // Without a net, pads of every net count. Two foreign pads and one penalty box give 18.
    if (!t || t->node() == XYZ || t->node() == VIA || t->node() == AREA || (net && s->getNet() == net)) continue;
    cost += 8;
  }
  z->release();
  // Each board call draws one number, so adding or removing calls shifts the random sequence seen
  // by later users of the same generator.
  if (!is_ic_mode()) cost += router_randomizer().next() < 0.5 ? 0 : 1;
  return cost;
}
