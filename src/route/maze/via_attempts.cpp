#include "route/maze/via_attempts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "checks/conflict_check.h"
#include "rules/largest_clearance.h"
#include "database/jumper.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/pour_copper.h"
#include "runtime/layout_mode.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "route/global/gpath_corridor.h"
#include "route/global/gpath_guidance.h"
#include "route/control/route_costs.h"
#include "route/push/shove.h"
#include "database/routing/router_state.h"
#include "rules/via_grid.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/probe_fracture.h"
#include "route/maze/skyline.h"
#include "route/maze/target_test.h"
#include "route/maze/via_models.h"
#include "route/maze/via_services.h"
#include "rules/layer_rules.h"
#include "database/route_control.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Gives the search back however the scan ends.
class zone_search_scope {
 public:
  explicit zone_search_scope(ZoneSearch* z) : z_(z) {}
  ~zone_search_scope() { z_->release(); }
  zone_search_scope(const zone_search_scope&) = delete;
  zone_search_scope& operator=(const zone_search_scope&) = delete;
  ZoneSearch* operator->() const { return z_; }

 private:
  ZoneSearch* z_;
};

struct candidate_state {
  int cost;
  int crossings;
  // A goal of the net that the via could tee into (a wire under the point,
  // or a via of the net on layers the search is not on).  The tee is only
  // committed once every layer of the via has been checked at the tee's
  // point: a via that ends the search must keep its clearances like any
  // other, or it lands on pads and vias that the checker then reports.
  shape_typ* tee = nullptr;
  int32_t tee_x = 0, tee_y = 0;
  int tee_layer = 0;
};

// The via probe that stands for the target when the search ends in a tee.
probe_typ& tee_record() {
  static probe_typ record;
  return record;
}

bool goal_of_side(const probe_typ* area, const shape_typ* s) {
  return area->isSource() ? s->mazeTargetMark() : area->isTarget() ? s->mazeSourceMark() : false;
}

// Ends the search in a via that tees into the shape at (x, y) when the
// price stays below the cost limit; true when committed.
bool commit_tj_via(probe_typ* area, shape_typ* target, int32_t x, int32_t y, int layer, int cost, const via_model& m) {
  // A terminal is priced as the target test prices it: its own via cost,
  // the trunk price and the cost of leaving it on this layer.
  if (target->objKind() == OBJ_TERM && target->term()) {
    const term_typ* t = target->term();
    const int node = t->node();
    if (node == METAL || node == PIN || node == SMD) cost = cost_add(cost, std::max(0, pin_via_cost(t, m.zlo, m.zhi)));
    cost = cost_add(cost, trunk_costs(t));
    cost = cost_add(cost, std::max(0, pin_exit_cost(target, area, 0, false)));
    if (cost >= route_costs.cost_limit) return false;
  }
  cost = cost_add(cost, std::max(0, length_window_penalty(area, target, x, y)));
  if (cost >= route_costs.cost_limit) return false;
  route_costs.cost_limit = cost;
  probe_typ& t = tee_record();
  t.copyFrom(*area);
  t.next = nullptr;
  t.polypts = nullptr;
  t.noise = nullptr;
  t.links = nullptr;
  t.traces = nullptr;
  t.setObjKind(OBJ_PROBE);
  t.setKind(RECT);
  t.setDir(DIR_NONE);
  t.set(x, y, x, y);
  t.setXYpt(x, y);
  t.zlo = m.zlo, t.zhi = m.zhi;
  t.zpt = static_cast<uint8_t>(m.orig_z);
  t.pflags = (area->pflags & ~probe_flags::kSlantBits) | 0x10000u;
  t.sflags = area->sflags & (probe_side::kSource | probe_side::kTarget);
  t.aux_ref = const_cast<padstack_typ*>(m.pad);
  t.cost = static_cast<int16_t>(cost);
  maze.target_probe = &t;
  maze.target_shape = target;
  maze.target_x = x, maze.target_y = y;
  maze.target_z = layer;
  maze.target_dir = 0;
  ++maze.hit_count;
  for (probe_typ* p = area->parentProbe(); p && p->dir() == DIR_NONE; p = p->parentProbe()) p->pflags |= probe_flags::kKept;
  if (log_level >= 3) out_printf("TJ using Via, cost=%d (%d,%d) z%d\n", cost, x, y, layer);
  return true;
}

// A via at (x, y) standing on a wire of the net on another layer of the
// span could tee into it.
bool via_on_wire_fits(const shape_typ* wire, int32_t x, int32_t y, int layer, const via_model& m) {
  if (layer == m.orig_z) return false;
  const layer_typ* l = layer_record(layer);
  if (l && l->cut) return false;
  // The box reaches half the width rounded up past the centre line.
  const int32_t half = std::max(circle_box_reach(wire->diameter), 0);
  if (wire->isPath() && wire->dir() >= DIR_N && wire->dir() <= DIR_W) {
    const int32_t xlo = std::min(wire->xpt, wire->xsize), xhi = std::max(wire->xpt, wire->xsize);
    const int32_t ylo = std::min(wire->ypt, wire->ysize), yhi = std::max(wire->ypt, wire->ysize);
    return x >= xlo && x <= xhi && y >= ylo && y <= yhi;
  }
  return x >= wire->xlo + half && x <= wire->xhi - half && y >= wire->ylo + half && y <= wire->yhi - half;
}

void note_tee(candidate_state* c, shape_typ* target, int32_t x, int32_t y, int layer) {
  if (c->tee) return;
  c->tee = target;
  c->tee_x = x, c->tee_y = y;
  c->tee_layer = layer;
}

int crossing_limit() { return current_wire_limits.limit_crossing; }
bool at_crossing_limit(int crossings) { return crossing_limit() >= 0 && crossings >= crossing_limit(); }
bool parent_is_jump(const probe_typ* area) {
  const probe_typ* p = area->parentProbe();
  return p && (p->sflags & probe_side::kJump);
}

// Counts one more crossing at the price; false when the point is refused.
bool cross(const probe_typ* area, candidate_state* c, int price) {
  if (at_crossing_limit(c->crossings)) return false;
  ++c->crossings;
  c->cost = cost_add(c->cost, parent_is_jump(area) ? route_costs.crossing / 4 : price);
  return c->cost < route_costs.cost_limit;
}

// The perpendicular distance from the point to a 45-degree wire's edge.
double diagonal_wire_distance(const shape_typ* s, int32_t x, int32_t y) {
  const bool rising = (static_cast<long long>(s->xsize) - s->xpt) * (static_cast<long long>(s->ysize) - s->ypt) > 0;
  const double k = rising ? static_cast<double>(s->ypt) - s->xpt : static_cast<double>(s->ypt) + s->xpt;
  const double v = rising ? static_cast<double>(y) - x : static_cast<double>(y) + x;
  return std::fabs(v - k) * 0.7071067811865475 - s->diameter / 2.0;
}

// Whether the pad kept the clearance from the shape.
bool keeps_clear(const shape_typ* s, const box_typ& pad, int32_t radius, int32_t x, int32_t y, int32_t clearance) {
  if (s->isPath() && s->dir() >= DIR_NE && s->dir() <= DIR_NW && radius >= 0)
    return diagonal_wire_distance(s, x, y) > radius + clearance;
  if (s->shapeKind() == CIRCLE && radius >= 0) {
    const double cx = (static_cast<double>(s->xlo) + s->xhi) / 2, cy = (static_cast<double>(s->ylo) + s->yhi) / 2;
    return std::hypot(cx - x, cy - y) >= radius + s->diameter / 2.0 + clearance;
  }
  return box_gap(pad, *s) > clearance;
}

// Whether the net's via-at-SMD rule lets a via stand on the pad at (x, y):
// at the pad's centre, or (through vias only with the "thru" option)
// fitting inside the pad, centred within it, or merely touching it, as the
// rule's options say.
bool via_in_pad_allowed(const term_typ* smd, const shape_typ* s, const via_model& m, const box_typ& pad, int32_t x,
                        int32_t y, int layer) {
  namespace v = via_at_smd_bits;
  const int32_t f = layer_rule_value_for_net(layer, smd->net());
  if (!(f & v::kOn)) return false;
  if (smd->x == x && smd->y == y) return true;
  const bool through = m.zlo == 1 && m.zhi >= design_layer_count;
  if (through && !(f & v::kThru)) return false;
  if (f & v::kFit) return s->xlo <= pad.xlo && s->ylo <= pad.ylo && pad.xhi <= s->xhi && pad.yhi <= s->yhi;
  if (f & v::kCentreEnclosed) return s->xlo <= x && x <= s->xhi && s->ylo <= y && y <= s->yhi;
  return true;
}

// Stand-in until the wire that a via was let onto is moved off it once the
// path is drawn: no via pushes, and a wire in the way is always crossed,
// paying the crossing cost as well.  Letting the via stand on a wire that
// the shove test judged movable left that wire in conflict until the pass
// end, and on real boards more conflicts stayed (DAC2020_bm01 7 to 11,
// bm05 0 to 2) and connections were lost (EUC-VESC, eeg 3 to 4).
bool via_push_allowed() { return false; }

int32_t layer_clearance_of(int layer) { return std::max(layer_route(layer).clearance, 0); }

// 1 when the via cannot stand at (x, y) on the layer; otherwise the
// candidate's cost and crossings take what the layer adds.
int via_layer_conflicts(probe_typ* area, via_model& m, int32_t x, int32_t y, int layer, candidate_state* c) {
  const via_layer_model* e = m.layer(layer);
  const int32_t r = e->radius;
  const box_typ pad = r >= 0 ? box_typ{x - r, y - r, x + r, y + r}
                             : box_typ{x + e->box.xlo, y + e->box.ylo, x + e->box.xhi, y + e->box.yhi};
  // An obstacle whose rules ask more than the layer's clearance reaches
  // farther out: the largest clearance the check knows bounds the search.
  int32_t widest = design_largest_clearance();
  if (clearance_scale_factor != 0.0) widest = static_cast<int32_t>(widest * clearance_scale_factor);
  const int32_t clearance = layer_clearance_of(layer);
  const int32_t reach = std::max(clearance, widest) + std::max(m.via_via_same, 0);
  const net_typ* net = maze_net();
  // A search of its own (mode 0): the obstacles that the skyline has just
  // stamped must be met here too.
  const zone_search_scope z(zone_search_begin(x + m.xlo - reach, y + m.ylo - reach, x + m.xhi + reach, y + m.yhi + reach,
                                              layer, layer, 0, 0, false, route_zone_index()));
  while (shape_typ* s = z->next()) {
    if (s->isDeleted() || is_probe(s)) continue;
    const int kind = s->objKind();
    // Only a wire's or a pad's net is asked below.
    const net_typ* owner_net = nullptr;
    if (s->p_object && kind == OBJ_WIRE) owner_net = s->wire()->net();
    else if (s->p_object && kind == OBJ_TERM) owner_net = s->term()->net();
    const bool same_net = net && owner_net == net;
    // The marked shapes are the ones the router hides while it works, and
    // the designer's fixed wiring: another net's fixed wire or via is copper
    // the via must keep clear of, though it never moves aside.
    if (s->isFixedTermShape() && (same_net || !fixed_wiring_shape(s))) continue;
    switch (kind) {
      case OBJ_WIRE: {
        if (same_net) {
          if (!route_attempt.pair_routing && goal_of_side(area, s) && via_on_wire_fits(s, x, y, layer, m))
            note_tee(c, s, x, y, layer);
          break;
        }
        const int32_t wire_clearance = maze_conductor_clearance(RULE_VIA, s, owner_net, layer, RULE_WIRE, false);
        if (keeps_clear(s, pad, r, x, y, wire_clearance)) break;
        if (rtrfr_is_pushable(s, 4) && rtrfr_is_plain_wire(s->wire())) {
          const bool on_axis = x == s->xpt || y == s->ypt;
          if (on_axis) {
            if (!cross(area, c, route_costs.crossing)) return 1;
            break;
          }
          if (s->zlo > layer || s->zhi < layer) return 1;
          // A wire that can move aside is paid for as a push; the via then
          // stands where the wire was, and the wire is moved off it later.
          // A wire that cannot is crossed (see via_push_allowed).
          if (route_costs.push > 0 && via_push_allowed() && s->dir() >= DIR_N && s->dir() <= DIR_W &&
              static_cast<long long>(c->cost) + route_costs.push < route_costs.cost_limit) {
            if ((route_attempt.attack_level < 90 && route_attempt.global_path) ||
                shove_test_at_via(s, pad.xlo - x, pad.ylo - y, pad.xhi - x, pad.yhi - y, x, y, wire_clearance)) {
              c->cost = cost_add(c->cost, route_costs.push);
              break;
            }
          }
          c->cost = cost_add(c->cost, route_costs.crossing);
          if (!cross(area, c, route_costs.via_to_wire_clearance)) return 1;
          break;
        }
        return 1;
      }
      case OBJ_TERM:
      case OBJ_KEEPOUT:
      case OBJ_VIA_KEEPOUT:
      case OBJ_WIRE_KEEPOUT: {
        if (kind == OBJ_WIRE_KEEPOUT && !(m.zhi - m.zlo == 1 && layer != m.orig_z)) break;
        // A pad of another net keeps what its rules and the class pair ask
        // of a via; keep-outs keep the layer's clearance.
        const term_typ* owner = kind == OBJ_TERM ? s->term() : nullptr;
        // A pour takes a via as it takes a wire: another net's is poured
        // again around it, and the net's own joins it.
        if (owner && !is_ic_mode() && owner->node() == METAL && is_pour(owner)) break;
        const int32_t need = owner && !same_net && owner->node() >= 0 && owner->node() <= 7
                                 ? maze_conductor_clearance(RULE_VIA, s, owner_net, layer, owner->node() == SMD ? RULE_PIN : owner->node(),
                                                            owner->node() == SMD)
                                 : clearance;
        if (kind == OBJ_TERM && same_net) {
          const term_typ* t = s->term();
          // A goal via of the net that does not reach the layer the search
          // is on: the search may end in a via stacked onto it, at its
          // position.  (A via that does reach it is met there as a goal.)
          if (t && t->node() == VIA && layer != m.orig_z && (t->zlo > m.orig_z || t->zhi < m.orig_z) &&
              goal_of_side(area, s) && area->contains(t->x, t->y) && !route_attempt.pair_routing) {
            note_tee(c, s, t->x, t->y, layer);
            if (t->x == x && t->y == y) break;
          }
          // The via the tee stacks onto is no neighbour to keep apart from.
          if (t && t->node() == VIA && c->tee == s && t->x == x && t->y == y) break;
          if (t && t->node() == VIA) {
            const int32_t dx = t->x - x, dy = t->y - y;
            if (std::max(std::abs(dx), std::abs(dy)) >= m.via_via_same) break;
            return 1;
          }
          // A goal pad of the net on another layer of the span: where the
          // net lets a via stand in its pads, the search may end in a via
          // at the pad's point.
          if (t && t->node() == SMD && layer != m.orig_z && (t->zlo > m.orig_z || t->zhi < m.orig_z) &&
              goal_of_side(area, s) && area->contains(t->x, t->y) && !route_attempt.pair_routing) {
            const box_typ at_pad = r >= 0 ? box_typ{t->x - r, t->y - r, t->x + r, t->y + r}
                                          : box_typ{t->x + e->box.xlo, t->y + e->box.ylo, t->x + e->box.xhi, t->y + e->box.yhi};
            if (via_in_pad_allowed(t, s, m, at_pad, t->x, t->y, layer)) note_tee(c, s, t->x, t->y, layer);
          }
          // A via on a pad of its own net is a via in the pad: only where
          // the net's via-at-SMD rule asks for it; elsewhere it keeps the
          // same-net SMD spacing, or the plain clearance when none is set,
          // as the checker wants.  A through-hole pin of the net keeps the
          // plain clearance.
          if (t && t->node() == SMD) {
            if (via_in_pad_allowed(t, s, m, pad, x, y, layer)) break;
            const int32_t same = terms_same_net_via_gap(t, t);
            if (keeps_clear(s, pad, r, x, y, same >= 0 ? same : need)) break;
            return 1;
          }
          // A junction point on protected wiring is fixed copper of the
          // net: a via of the net joins it where it stands.
          if (!t || junction_on_protected_wiring(t)) break;
        }
        if (keeps_clear(s, pad, r, x, y, need)) break;
        if (kind == OBJ_TERM && !route_attempt.pair_routing && rtrfr_is_pushable_via(s, 4) && !shape_is_goal(s)) {
          if (!cross(area, c, 2 * route_costs.crossing)) return 1;
          break;
        }
        return 1;
      }
      case OBJ_PENALTY: {
        const int P = route_costs.penalty_box;
        if (P <= 0) break;
        const long long d = std::llabs(static_cast<long long>(s->xpt) - x) + std::llabs(static_cast<long long>(s->ypt) - y);
        const long long add = P - P * d / (8LL * std::max(m.radius, 1));
        if (add > 0) c->cost = cost_add(c->cost, static_cast<int>(add));
        break;
      }
      default: break;
    }
  }
  return 0;
}

// The candidates of a line area: every via-grid point from its low end, a
// step apart, when the line is short enough.
void line_candidates(const probe_typ* a, const via_model& m, const padstack_typ* pad, std::vector<via_candidate>* out) {
  const bool vertical = a->xlo == a->xhi;
  const int32_t lo = vertical ? a->ylo : a->xlo, hi = vertical ? a->yhi : a->xhi;
  if (hi - lo > m.max_via_step) return;
  const int32_t fixed = vertical ? a->xlo : a->ylo;
  long long last = LLONG_MIN;
  for (int32_t v = lo; v <= hi;) {
    const int32_t g = vertical ? snap_y_to_via_grid(v, pad, 1) : snap_x_to_via_grid(v, pad, 1);
    if (g < v || g > hi) break;
    if (last == LLONG_MIN || g - last >= m.via_step) {
      out->push_back(vertical ? via_candidate{fixed, g, 0} : via_candidate{g, fixed, 0});
      last = g;
    }
    v = std::max<int32_t>(g + 1, static_cast<int32_t>(std::min<long long>(last + m.via_step, INT32_MAX)));
  }
}

// Whether the point comes nearer than the buried-via gap or the same-net
// spacing to one of the vias below it in the chain (up to count of them).
// A via probe of the search stands on the one point its box holds; its base
// point is the one of the area it was placed in, not the via's.
bool via_spacing_violation(const probe_typ* area, const via_model& m, int32_t x, int32_t y, int count) {
  int seen = 0;
  for (const probe_typ* p = area->parentProbe(); p && seen < count; p = p->parentProbe()) {
    if (p->dir() != DIR_NONE) continue;
    ++seen;
    const long long d = std::max({0LL, static_cast<long long>(p->xlo) - x, static_cast<long long>(x) - p->xhi,
                                  static_cast<long long>(p->ylo) - y, static_cast<long long>(y) - p->yhi});
    const bool shares_layer = p->zlo <= m.zhi && m.zlo <= p->zhi;
    if (d == 0) continue;
    if (shares_layer ? d < m.via_via_same : (m.bury_via_gap >= 0 && d < m.bury_via_gap)) return true;
  }
  return false;
}

// A probe on the far layer of a two-layer via already holds the point at
// no higher cost: the via adds nothing.
bool covered_on_far_layer(const via_model& m, int32_t x, int32_t y, int cost) {
  const int far = m.orig_z == m.zlo ? m.zhi : m.zlo;
  const zone_search_scope z(zone_search_begin(x, y, x, y, far, far, 0, 0, false, probe_zone_index()));
  while (shape_typ* s = z->next()) {
    const probe_typ* p = as_probe(s);
    if (p && !p->dead() && p->cost <= cost && p->contains(x, y) && p->zlo <= far && p->zhi >= far) return true;
  }
  return false;
}

// How many vias may stack on the layer: the layer rule's stacking depth,
// else the design's; 1 when stacking is not set.
int stacking_count(int layer) {
  const rule_typ* r = layer_current_rule_view(layer);
  if (r && r->stack_via_depth >= 1) return r->stack_via_depth;
  const int d = pcb_stack_via_depth();
  return d >= 1 ? d : 1;
}

// The via-grid step of one axis that is at least the via's step.
int32_t candidate_step(int32_t grid, int32_t via_step) {
  if (grid <= 0) return std::max(via_step, 1);
  return grid * std::max<int32_t>(1, (via_step + grid - 1) / grid);
}

// The fallback points of an area: via-grid points of the area a via step
// apart, nearest to the point (x, y) of the area first.
std::vector<via_candidate> fallback_candidates(const probe_typ& area, const via_model& m, const padstack_typ* pad,
                                               int32_t x, int32_t y) {
  int32_t gx, gy, ox, oy;
  get_via_grid(pad, &gx, &gy, &ox, &oy);
  auto on_grid = [](int32_t v, int32_t lo, int32_t hi, auto snap) {
    int32_t g = snap(v, 0);
    if (g < lo || g > hi) g = snap(v, g < lo ? 1 : -1);
    return g;
  };
  const int32_t cx = on_grid(x, area.xlo, area.xhi, [pad](int32_t v, int mode) { return snap_x_to_via_grid(v, pad, mode); });
  const int32_t cy = on_grid(y, area.ylo, area.yhi, [pad](int32_t v, int mode) { return snap_y_to_via_grid(v, pad, mode); });
  if (cx < area.xlo || cx > area.xhi || cy < area.ylo || cy > area.yhi) return {};
  // Up to ten steps each way on each axis; the hundred nearest points.
  auto steps = [](int32_t centre, int32_t lo, int32_t hi, int32_t step) {
    std::vector<int32_t> v{centre};
    for (long long k = 1; k <= 10; ++k) {
      if (centre - k * step >= lo) v.push_back(static_cast<int32_t>(centre - k * step));
      if (centre + k * step <= hi) v.push_back(static_cast<int32_t>(centre + k * step));
    }
    return v;
  };
  std::vector<via_candidate> out;
  for (int32_t px : steps(cx, area.xlo, area.xhi, candidate_step(gx, m.via_step)))
    for (int32_t py : steps(cy, area.ylo, area.yhi, candidate_step(gy, m.via_step)))
      out.push_back({px, py, std::llabs(static_cast<long long>(px) - x) + std::llabs(static_cast<long long>(py) - y)});
  std::stable_sort(out.begin(), out.end(), [](const via_candidate& a, const via_candidate& b) { return a.distance < b.distance; });
  if (out.size() > 100) out.resize(100);
  return out;
}

// Whether a via at (x, y) keeps clear on every layer it spans (bar the
// skipped one) at a price below the cost limit.
bool via_point_clear(probe_typ* area, via_model& m, int32_t x, int32_t y, int skip_layer, candidate_state* c) {
  for (int z = m.zlo; z <= m.zhi; ++z) {
    if (z == skip_layer) continue;
    const via_layer_model* e = m.layer(z);
    if (!e->has_box && e->radius <= 0) continue;
    if (via_layer_conflicts(area, m, x, y, z, c)) return false;
  }
  return c->cost < route_costs.cost_limit;
}

}  // namespace

std::vector<via_candidate> via_grid_candidates(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t cx, int32_t cy,
                                               int32_t step) {
  std::vector<via_candidate> out;
  step = std::max(step, 1);
  auto walk = [step](int32_t centre, int32_t lo, int32_t hi) {
    std::vector<int32_t> v;
    for (long long p = centre; p >= lo && v.size() < 100; p -= step)
      if (p <= hi) v.push_back(static_cast<int32_t>(p));
    for (long long p = static_cast<long long>(centre) + step; p <= hi && v.size() < 200; p += step)
      if (p >= lo) v.push_back(static_cast<int32_t>(p));
    return v;
  };
  const int32_t sx = std::clamp(cx, xlo, std::max(xlo, xhi)), sy = std::clamp(cy, ylo, std::max(ylo, yhi));
  for (int32_t x : walk(sx, xlo, xhi))
    for (int32_t y : walk(sy, ylo, yhi)) {
      if (out.size() >= 100) break;
      out.push_back({x, y, std::llabs(static_cast<long long>(x) - cx) + std::llabs(static_cast<long long>(y) - cy)});
    }
  std::stable_sort(out.begin(), out.end(), [](const via_candidate& a, const via_candidate& b) { return a.distance < b.distance; });
  return out;
}

bool check_jumper_length(const probe_typ* probe, int32_t x, int32_t y) {
  const probe_typ* parent = probe->parentProbe();
  if (probe->vias % 2 != 0 || !parent) return false;
  const layer_typ* l = layer_record(parent->zlo);
  if (!l || !(l->kind_flags & layer_kind_bits::kJumper)) return false;
  const int d = parent->dir();
  if (d < DIR_N || d > DIR_W) return true;
  const probe_typ* v = parent;
  while (v && v->dir() == d) v = v->parentProbe();
  if (!v || v->dir() != DIR_NONE) return true;
  long long near, far;
  switch (d) {
    case DIR_N: near = static_cast<long long>(y) - v->yhi, far = static_cast<long long>(y) - v->ylo; break;
    case DIR_S: near = static_cast<long long>(v->ylo) - y, far = static_cast<long long>(v->yhi) - y; break;
    case DIR_E: near = static_cast<long long>(x) - v->xhi, far = static_cast<long long>(x) - v->xlo; break;
    default: near = static_cast<long long>(v->xlo) - x, far = static_cast<long long>(v->xhi) - x; break;
  }
  for (const jumper_typ* j = jumper_typ::firstJumper(); j; j = j->next)
    if (j->length >= near && j->length <= far) return false;
  return true;
}

bool try_via_at(probe_typ* area, shape_typ*, int32_t x, int32_t y, int count, int skip_layer, int cost, padstack_typ* via,
                probe_typ** chain) {
  via_model* m = via_model_of_padstack(via);
  if (!m) return false;
  if (check_jumper_length(area, x, y)) return false;
  // A stacked via too near the vias below it in the chain pays a crossing.
  // A through via that near is refused: two through vias of one drawing
  // stand side by side on every layer, where nothing the search counts as a
  // crossing would ever move them apart.  -1: refused.
  const bool through = m->zlo == 1 && m->zhi >= design_layer_count;
  auto spacing_price = [&](int32_t px, int32_t py) {
    if (count <= 1 || !via_spacing_violation(area, *m, px, py, count)) return 0;
    return through ? -1 : route_costs.crossing;
  };
  const int price = spacing_price(x, y);
  if (price < 0) return false;
  candidate_state c{cost_add(cost, price), area->jumps};
  if (c.cost >= route_costs.cost_limit) return false;
  if (!via_point_clear(area, *m, x, y, skip_layer, &c)) return false;
  if (c.tee) {
    // The search ends in a tee: checked again where the tee puts the via
    // when that is not the candidate point, then committed; no via probe.
    if (c.tee_x != x || c.tee_y != y) {
      const int at_tee_price = spacing_price(c.tee_x, c.tee_y);
      if (at_tee_price < 0) return false;
      candidate_state at_tee{cost_add(cost, at_tee_price), area->jumps};
      if (at_tee.cost >= route_costs.cost_limit) return false;
      at_tee.tee = c.tee;
      if (!via_point_clear(area, *m, c.tee_x, c.tee_y, skip_layer, &at_tee)) return false;
      c.cost = at_tee.cost;
    }
    commit_tj_via(area, c.tee, c.tee_x, c.tee_y, c.tee_layer, c.cost, *m);
    return false;
  }
  if (m->zhi - m->zlo == 1 && covered_on_far_layer(*m, x, y, c.cost)) return false;
  probe_typ* v = rtrprb_alloc_probe(area, 3);
  if (!v) return false;
  rtrprb_release_polypts(v);
  v->cost = static_cast<int16_t>(c.cost);
  v->jumps = static_cast<uint8_t>(std::min(c.crossings, 255));
  v->set(x, y, x, y);
  v->setXYpt(x, y);
  v->setKind(RECT);
  v->pflags &= ~probe_flags::kSlantBits;
  v->zlo = m->zlo, v->zhi = m->zhi;
  v->zpt = static_cast<uint8_t>(m->orig_z);
  // Gpath guidance: a via stands only where the corridor offers its layers.
  if (current_gpath_head && !gpath_allows_via(v)) {
    v->next = nullptr;
    rtrprb_free_probe_chain(v);
    return false;
  }
  v->next = *chain;
  *chain = v;
  return true;
}

probe_typ* maze_via_attempt(probe_typ* area, shape_typ* target, int cost, int, int skip_layer, padstack_typ* via) {
  static int single_layer_reports = 0;
  via_model* m = via_model_of_padstack(via);
  if (!m || !area) return nullptr;
  // The area spans the via's layers; it was entered on its entry layer.
  m->orig_z = area->zpt >= area->zlo && area->zpt <= area->zhi && area->zpt > 0 ? area->zpt : area->zlo;
  const via_layer_model* entry = m->layer(m->orig_z);
  if (!entry || !entry->route) return nullptr;
  // The connection's via limit (its via budget under max_total_vias):
  // once the chain holds that many vias no new one is made.
  // (The area counts the via being placed.)
  if (current_wire_limits.limit_vias >= 0 && area->vias > current_wire_limits.limit_vias) return nullptr;
  area->cost = static_cast<int16_t>(std::min(cost, kDeadCost));
  const bool through = m->zlo == 1 && m->zhi >= design_layer_count;
  const int stacking = stacking_count(m->orig_z);
  if (!through) {
    const shape_typ* from = area->psource;
    const bool on_via = from && !is_probe(from) && from->objKind() == OBJ_TERM && from->p_object &&
                        from->term()->node() == VIA;
    if (on_via && stacking < 2) return nullptr;
  }
  // Through vias keep the same-net spacing from the chain's earlier vias as
  // well: the search places each via on a point, which the tracking then has
  // no room to move apart, so two vias of one drawing closer than the rule
  // asks would stand as they were placed.
  int count = 0;
  if (through || m->bury_via_gap >= 0 || m->via_via_same > 0 || stacking == 1) count = area->vias;
  if (log_level > 4) {
    out_printf("attempt via zl %d zh %d cost %d\n", m->zlo, m->zhi, cost);
    rtrprb_print_probe("attempt via area", area);
  }
  const padstack_typ* pad = via;
  std::vector<via_candidate> candidates;
  if (area->xlo == area->xhi && area->ylo == area->yhi) {
    candidates.push_back({area->xlo, area->ylo, 0});
  } else if ((area->xlo == area->xhi || area->ylo == area->yhi) && through) {
    line_candidates(area, *m, pad, &candidates);
  }
  // Only points of the via grid: an area whose kind kept its own box can
  // offer points off it.
  std::erase_if(candidates, [pad](const via_candidate& c) {
    return snap_x_to_via_grid(c.x, pad, 0) != c.x || snap_y_to_via_grid(c.y, pad, 0) != c.y;
  });
  probe_typ* chain = nullptr;
  for (const via_candidate& c : candidates) try_via_at(area, target, c.x, c.y, count, skip_layer, cost, via, &chain);
  // Stand-in until the via-insertion step offers its fallback placement
  // and SMD pads offer their edge points: when nothing of the area's own
  // stood, the via goes to the free point of the area nearest its base
  // point, and to the one nearest the point the area's side heads for, so
  // that a wide area can also change layer where the goal lies.
  if (!chain) {
    int32_t x = area->xpt, y = area->ypt;
    rtrprb_clamp_point(*area, &x, &y);
    for (const via_candidate& c : fallback_candidates(*area, *m, pad, x, y))
      if (try_via_at(area, target, c.x, c.y, count, skip_layer, cost, via, &chain)) break;
    if (area->isSource() != area->isTarget()) {
      int32_t gx = area->isSource() ? maze.tgt_x : maze.src_x, gy = area->isSource() ? maze.tgt_y : maze.src_y;
      rtrprb_clamp_point(*area, &gx, &gy);
      const long long apart = std::llabs(static_cast<long long>(gx) - x) + std::llabs(static_cast<long long>(gy) - y);
      if (apart > 2LL * m->via_step)
        for (const via_candidate& c : fallback_candidates(*area, *m, pad, gx, gy))
          if (try_via_at(area, target, c.x, c.y, count, skip_layer, cost, via, &chain)) break;
    }
  }
  for (probe_typ* v = chain; v; v = v->nextProbe()) {
    v->setDir(DIR_NONE);
    v->aux_ref = via;
    if (v->zlo == v->zhi && trace_output_on && single_layer_reports < 20) {
      ++single_layer_reports;
      out_printf("## maze via created a single layer via probe!\n");
    }
  }
  return chain;
}
