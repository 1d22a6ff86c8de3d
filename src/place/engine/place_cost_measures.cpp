// Per-net measures that the cost kernels share with the placement model: the
// cost and statistics of an ordered (daisy-chain) net, the length-rule term
// of its from-to connections, the weighted box of a net's placed pins and the
// removal of a component's net boxes from the congestion record.
#include <climits>
#include <cmath>
#include <cstdlib>

#include "place/engine/connectivity.h"
#include "place/engine/place_cost.h"

namespace {

plc_comp_rec& comp_at(int c) { return plc_conn.comps[static_cast<size_t>(c)]; }
plc_net_rec& net_at(int n) { return plc_conn.nets[static_cast<size_t>(n)]; }
const plc_pin_rec& pin_at(int p) { return plc_conn.pins[static_cast<size_t>(p)]; }

// Takes hundredths of a degree, unlike the function of the same name in the kernels, which takes
// whole degrees.
bool quarter_turn(int hundredths) {
  const int d = ((hundredths / 100 % 360) + 360) % 360;
  return d == 90 || d == 270;
}

// The escape class turned with the component's stored rotation; a pin without a component keeps
// its class as it is.
int pin_class(const plc_pin_rec& p) {
  const int cls = p.escape;
  if (p.comp < 0 || !quarter_turn(comp_at(p.comp).rotation)) return cls;
  return cls == 1 ? 2 : cls == 2 ? 1 : cls;
}

// One segment of the chain, with p before q in net order. side_state is 0 for the same side, 1 for
// different sides and 2 when q's component is through-hole.
struct ordered_pair {
  int p = -1, q = -1;
  int side_state = 0;
  double dr = 0.0, dc = 0.0;
};

// Consecutive counted pins of the ordered net (placed components or C),
// each joined to the next such pin.
template <typename Fn>
void walk_ordered(int net, int comp, int side, Fn fn) {
  const std::vector<int>& pins = net_at(net).pins;
  auto counts = [&](int p) {
    const int e = pin_at(p).comp;
    return e >= 0 && (e == comp || comp_at(e).placed);
  };
  auto side_of = [&](int e) { return e == comp ? side : comp_at(e).side; };
  for (size_t i = 0; i < pins.size(); ++i) {
    if (!counts(pins[i])) continue;
    size_t j = i + 1;
    while (j < pins.size() && !counts(pins[j])) ++j;
    // No counted pin follows, so pins[i] was the end of the chain.
    if (j >= pins.size()) return;
    ordered_pair op;
    op.p = pins[i];
    op.q = pins[j];
    const plc_pin_rec& a = pin_at(op.p);
    const plc_pin_rec& b = pin_at(op.q);
    const plc_comp_rec& qc = comp_at(b.comp);
    if (qc.image >= 0 && plc_conn.images[static_cast<size_t>(qc.image)].through_hole)
      op.side_state = 2;
    else if (side_of(a.comp) != side_of(b.comp))
      op.side_state = 1;
    op.dr = std::abs(a.row - b.row);
    op.dc = std::abs(a.col - b.col);
    fn(op);
  }
}

}  // namespace

// Prices the chain segment by segment. With a negative comp it covers the placed components and
// adds no turn or side terms. The result is also left in last_ordered_cost, from which
// special_net_done reads it after a weighted call.
double plc_cost_ordered_net(int net, int comp, int side) {
  double cost = 0.0;
  const plc_net_rec& n = net_at(net);
  if (n.power) {
    // Cleared as well as returned, so that a reader of the shared field does not pick up the
    // previous net's cost.
    plc_cost.last_ordered_cost = 0.0;
    return 0.0;
  }
  const plc_comp_rec* c = comp >= 0 ? &comp_at(comp) : nullptr;
  const bool no_turn = c && c->discrete != 0 && plc_cost.under_smd == 15;
  const int g = c ? c->group : 0;
  const int partner = c ? c->partner : -1;
  double partner_sum = 0.0;
  walk_ordered(net, comp, side, [&](const ordered_pair& op) {
    const plc_pin_rec& p = pin_at(op.p);
    const plc_pin_rec& q = pin_at(op.q);
    if (partner >= 0 && (p.comp == partner || q.comp == partner)) partner_sum += op.dr + op.dc;
    const double gf = (g != 0 && n.big_mark == g && comp_at(q.comp).group == g) ? plc_cost.same_group_factor : 1.0;
    cost += op.dr * plc_cost.aspect_weight_y + op.dc * plc_cost.aspect_weight_x + 10 * partner_sum;
    // Every segment adds length, but turn and side terms are charged only where C is at one end.
    if (no_turn || comp < 0 || (p.comp != comp && q.comp != comp)) return;
    const int pc = pin_class(p), e = pin_class(q);
    const double base = plc_cost.turn_factor * plc_cost.side_weight_same;
    // A straight segment is charged when p's class is the one concerned and q's is not; if both
    // ends share that class, it costs nothing extra.
    if (op.dr == 0 && pc == 1 && e != 1) cost += base;
    if (op.dc == 0 && pc == 2 && e != 2) cost += base;
    if (op.dc != 0 && op.dr != 0) cost += 2 * plc_cost.side_weight_same * gf;
    if (op.side_state == 1) cost += 2 * plc_cost.side_weight_other;
  });
  plc_cost.last_ordered_cost = cost;
  return cost;
}

// Walks the same segments as the cost but counts instead of pricing. The turn conditions exclude
// each other, so a segment adds at most one turn. A power net returns the default statistics.
plc_ordered_stats plc_ordered_net_stats(int net, int comp, int side) {
  plc_ordered_stats s;
  const plc_net_rec& n = net_at(net);
  if (n.power) return s;
  walk_ordered(net, comp, side, [&](const ordered_pair& op) {
    const int pc = pin_class(pin_at(op.p)), e = pin_class(pin_at(op.q));
    s.distance += op.dr + op.dc;
    ++s.segments;
    if (op.dr == 0 && pc == 1 && e != 1) ++s.turns;
    if ((op.dc != 0 && op.dr != 0) || (op.dc == 0 && pc == 2 && e != 2)) ++s.turns;
    // While tracking, each segment is recorded as a box of its own rather than one box for the
    // net.
    if (plc_cost.track_net_boxes == 1 && plc_model_costs.record_net_box) {
      const plc_pin_rec& a = pin_at(op.p);
      const plc_pin_rec& b = pin_at(op.q);
      const int order = n.order_count < 1 ? 1 : n.order_count;
      plc_model_costs.record_net_box(net, std::min(a.col, b.col), std::min(a.row, b.row), std::max(a.col, b.col),
                                     std::max(a.row, b.row), order % 2 != 0);
    }
  });
  return s;
}

// Sums the price of the net's length rules into *cost and returns the whole cells by which
// connections exceed their maximum, each truncated separately. mark also flags the components at
// both ends.
int plc_length_rule_excess(int net, int comp, double* cost, bool mark) {
  int count = 0;
  *cost = 0.0;
  // Rule lengths are divided by the pitch to compare them with cell distances; a pitch of zero or
  // less is replaced by 1.
  const double pitch = plc_cost.pitch > 0 ? plc_cost.pitch : 1.0;
  for (const plc_fromto_rec& f : net_at(net).fromtos) {
    if (!f.length_rule || f.from_pin < 0 || f.to_pin < 0) continue;
    const plc_pin_rec& a = pin_at(f.from_pin);
    const plc_pin_rec& b = pin_at(f.to_pin);
    if (a.comp < 0 || b.comp < 0) continue;
    const bool a_placed = comp_at(a.comp).placed, b_placed = comp_at(b.comp).placed;
    // For a given component, the connection must touch it and have at least one placed end. For
    // the whole net both ends must be placed.
    if (comp >= 0) {
      if ((a.comp != comp && b.comp != comp) || !(a_placed || b_placed)) continue;
    } else if (!(a_placed && b_placed)) {
      continue;
    }
    // Both extreme values mean that no maximum is set, and the connection is then skipped together
    // with its minimum.
    if (f.max_length == INT32_MIN || f.max_length == INT32_MAX) continue;
    const double m = std::abs(a.col - b.col) + std::abs(a.row - b.row);
    const double lmax = f.max_length / pitch;
    const double lmin = (f.min_length == INT32_MIN || f.min_length == INT32_MAX) ? 0.0 : f.min_length / pitch;
    // The difference is signed, so length beyond the minimum lowers the cost. With lmin 10, a
    // distance of 6 adds 4 + 5 * 4 = 24, while 13 adds -3.
    if (f.min_length > 0 && f.min_length != INT32_MAX && plc_conn.set.mode_code != 50 && m > 1) {
      *cost += lmin - m;
      if (m < lmin) *cost += 5 * (lmin - m);
    }
    // Slack below the maximum is a credit: lmax 20 and distance 18 add -10. At distance 23 with
    // cost_scale_100 equal to 1, the price is 15 + 3 * 12 * 15 = 555 and the count rises by 3.
    if (f.max_length > 0 && m > 1) {
      *cost += 5 * (m - lmax);
      if (m > lmax) {
        *cost += (m - lmax) * plc_cost.cost_scale_100 * 12 * 15;
        count += static_cast<int>(m - lmax);
        if (mark) {
          comp_at(a.comp).flag_word |= kLengthViolation;
          comp_at(b.comp).flag_word |= kLengthViolation;
        }
      }
    }
  }
  return count;
}

// Adds to *cost rather than setting it, so callers clear it first. The result is 2 in all cases;
// with no placed pin, *cost and the record stay untouched.
int plc_net_bbox_cost(int net, double* cost) {
  const plc_net_rec& n = net_at(net);
  bool any = false;
  int clo = 0, chi = 0, rlo = 0, rhi = 0;
  for (int p : n.pins) {
    const plc_pin_rec& pin = pin_at(p);
    if (pin.comp < 0 || !comp_at(pin.comp).placed) continue;
    if (!any) {
      clo = chi = pin.col;
      rlo = rhi = pin.row;
      any = true;
    } else {
      clo = std::min(clo, pin.col);
      chi = std::max(chi, pin.col);
      rlo = std::min(rlo, pin.row);
      rhi = std::max(rhi, pin.row);
    }
  }
  if (!any) return 2;
  if (plc_cost.track_net_boxes == 1 && plc_model_costs.record_net_box)
    plc_model_costs.record_net_box(net, clo, rlo, chi, rhi, n.order_count <= 0 || n.order_count % 2 != 0);
  *cost += plc_cost.aspect_weight_y * (rhi - rlo) + plc_cost.aspect_weight_x * (chi - clo);
  return 2;
}

void plc_unrecord_net_boxes(int comp) {
  if (!plc_model_costs.unrecord_net_box) return;
  const plc_comp_rec& c = comp_at(comp);
  for (int n : c.nets)
    if (plc_conn.net_passes(c, n)) plc_model_costs.unrecord_net_box(n, comp);
}

// An index out of range is ignored. Tracking is forced on because plc_net_bbox_cost records boxes
// only then, and the former setting is put back at the end.
void plc_update_comp_net_boxes(int comp, int) {
  if (comp < 0 || static_cast<size_t>(comp) >= plc_conn.comps.size()) return;
  const int was_tracking = plc_cost.track_net_boxes;
  plc_cost.track_net_boxes = 1;
  // Old boxes go out before new ones are entered for the same nets.
  plc_unrecord_net_boxes(comp);
  const plc_comp_rec& c = comp_at(comp);
  for (int i : c.nets) {
    if (!plc_conn.net_passes(c, i)) continue;
    plc_net_rec& n = plc_conn.nets[static_cast<size_t>(i)];
    if (n.power || n.pin_count <= 1) continue;
    n.evaluated_cost = 0.0;
    plc_net_bbox_cost(i, &n.evaluated_cost);
  }
  plc_cost.track_net_boxes = was_tracking;
}

// Rebuilds the whole box record and totals the box cost of all nets except power nets and those
// with fewer than two pins.
plc_net_evaluation plc_evaluate_nets(int rows, int cols) {
  plc_net_evaluation ev;
  // While the record is being built every net is a plain box, so the
  // kernels' special and weighted prices stay out of the measure.
  const int was_tracking = plc_cost.track_net_boxes;
  plc_cost.track_net_boxes = 1;
  if (plc_model_costs.clear_net_boxes) plc_model_costs.clear_net_boxes(rows, cols);
  for (size_t i = 0; i < plc_conn.nets.size(); ++i) {
    plc_net_rec& n = plc_conn.nets[i];
    // Cleared before the skip test, so a net left out does not keep a cost from an earlier
    // evaluation.
    n.evaluated_cost = 0.0;
    if (n.power || n.pin_count <= 1) continue;
    plc_net_bbox_cost(static_cast<int>(i), &n.evaluated_cost);
    ev.total += n.evaluated_cost;
    ++ev.nets;
  }
  // Called after the loop, when the boxes of all nets have been entered.
  if (plc_model_costs.net_box_route_demand) plc_model_costs.net_box_route_demand();
  if (plc_model_costs.net_box_totals) {
    plc_model_costs.net_box_totals(&ev.column_crossings, &ev.row_crossings);
    // Turns the totals into averages per column and row: 120 over 40 columns gives 3. A size of 1
    // or less divides by 1, which also avoids division by zero.
    ev.column_crossings /= cols > 1 ? cols : 1.0;
    ev.row_crossings /= rows > 1 ? rows : 1.0;
  }
  plc_cost.track_net_boxes = was_tracking;
  return ev;
}
