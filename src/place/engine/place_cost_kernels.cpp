// The net cost kernels.  They share one frame: the net filter, the special
// and ordered nets handed to their own costs, the escape class of the
// component's pin, the turn terms (a connection that leaves a pin against
// its escape direction, or bends), the side term of surface-mount pins on
// different sides, the group factor, the partner distance and the weight
// term; they differ in the distance measure of a net.
#include <algorithm>
#include <cstdlib>

#include "place/engine/anchor.h"
#include "place/engine/connectivity.h"
#include "place/engine/place_cost.h"

namespace {

plc_comp_rec& comp_at(int c) { return plc_conn.comps[static_cast<size_t>(c)]; }
plc_net_rec& net_at(int n) { return plc_conn.nets[static_cast<size_t>(n)]; }
const plc_pin_rec& pin_at(int p) { return plc_conn.pins[static_cast<size_t>(p)]; }

// Adding 360 before the second modulo brings negative angles into range: -90 becomes 270 and
// counts as a quarter turn, where a plain % would leave -90 and miss both tests.
bool quarter_turn(int degrees) {
  const int d = ((degrees % 360) + 360) % 360;
  return d == 90 || d == 270;
}

// The stored rotation is in hundredths of a degree (9000 is 90) and holds once the component is
// placed. Until then the shared trial_rotation, already in whole degrees, stands in for it.
int rotation_of(const plc_comp_rec& c) { return c.placed ? c.rotation / 100 : plc_cost.trial_rotation; }

// A quarter turn exchanges the two directional classes 1 and 2. Any other value passes through
// unchanged.
int swap_class(int cls) { return cls == 1 ? 2 : cls == 2 ? 1 : cls; }

int image_row_kind(int image) { return image < 0 ? 0 : plc_conn.images[static_cast<size_t>(image)].row_kind; }

bool through_hole(const plc_comp_rec& c) {
  return c.image >= 0 && plc_conn.images[static_cast<size_t>(c.image)].through_hole;
}

// The escape class an evaluation starts with.
int start_class(const plc_comp_rec& c, int image) {
  const int cls = image_row_kind(image);
  return quarter_turn(rotation_of(c)) ? swap_class(cls) : cls;
}

// A pin of E counts for C: C's own, a placed one while C has no associated
// component, else only the placed associated component's.
bool pin_counts(int comp, int e) {
  const plc_comp_rec& c = comp_at(comp);
  if (e == comp) return true;
  if (c.associated < 0) return comp_at(e).placed;
  return e == c.associated && comp_at(e).placed;
}

// C is priced on the side being tried, which may differ from the side stored in its record; other
// components use their stored side.
int side_of(int comp, int e, int side) { return e == comp ? side : comp_at(e).side; }

// The factor applies when three marks agree: C has a non-zero group, the net's big_mark names it,
// and E belongs to it. Otherwise it is a neutral 1.0.
double group_factor(const plc_comp_rec& c, const plc_net_rec& n, int e) {
  return (c.group != 0 && n.big_mark == c.group && comp_at(e).group == c.group) ? plc_cost.same_group_factor : 1.0;
}

// The result is at least 1: weight 0 gives 1, weight 3 gives 4, and a negative weight counts as 1.
// Callers that have already added the plain measure add measure * (wf - 1) to reach the full
// multiple.
double weight_factor(const plc_net_rec& n) { return n.weight >= 0 ? n.weight + 1.0 : 1.0; }

// Without a hook both the price and the allowance are 0. The allowance is written on each call
// that passes a pointer, so a caller never reads a stale value.
double weighted_cost(int net, int comp, int side, double* allowance = nullptr) {
  double a = 0.0;
  const double v = plc_model_costs.weighted_net_cost ? plc_model_costs.weighted_net_cost(net, comp, side, &a) : 0.0;
  if (allowance) *allowance = a;
  return v;
}

// The special and ordered nets of the frame; true when the net is done.
bool special_net_done(int net, int comp, int side, double* cost) {
  plc_net_rec& n = net_at(net);
  plc_comp_rec& c = comp_at(comp);
  // The pair price comes on top and does not finish the net: a paired net with neither flag is
  // also priced by the kernel's ordinary measure.
  if (n.paired && c.discrete && plc_model_costs.pair_net_cost) *cost += plc_model_costs.pair_net_cost(net, comp, side);
  if (n.flags & plc_net_flag::kSpecial) {
    if (n.weight == 0) {
      if (plc_model_costs.special_net_cost) *cost += plc_model_costs.special_net_cost(net, comp, side);
    } else {
      // The weighted cost leaves the net's special cost behind it: read it
      // only once that call has returned.
      const double w = weighted_cost(net, comp, side);
      *cost += w + plc_cost.last_special_cost;
    }
    return true;
  }
  if (n.flags & plc_net_flag::kOrdered) {
    if (n.weight == 0)
      *cost += plc_cost_ordered_net(net, comp, side);
    else {
      // The shared field is read after the call here too, since it is filled as a side effect of
      // pricing. The kernels zero it before each net, so the cost of an earlier net cannot leak
      // into this one.
      const double w = weighted_cost(net, comp, side);
      *cost += w + plc_cost.last_ordered_cost;
    }
    return true;
  }
  return false;
}

// Turn terms of a connection with row and column distances dr and dc.
double turn_terms(double dr, double dc, int cls, double gf) {
  double t = 0.0;
  const double base = plc_cost.turn_factor * plc_cost.side_weight_same;
  if (dr == 0 && cls == 1) t += base;
  if (dc == 0 && cls == 2) t += base;
  if (dc != 0 && dr != 0) t += 2 * plc_cost.side_weight_same * gf;
  return t;
}

// Fall-back towards the associated large component: its centre cell against
// C's first pin.
double associated_fallback(const plc_comp_rec& c) {
  if (c.associated < 0 || c.pins.empty()) return 0.0;
  const plc_comp_rec& a = comp_at(c.associated);
  // Without an image the size stays 1 by 1, and 1 / 2 is 0 in integer division, so the centre is
  // simply the grid position.
  int w = 1, h = 1;
  if (a.image >= 0) {
    w = static_cast<int>(plc_conn.images[static_cast<size_t>(a.image)].cell_w);
    h = static_cast<int>(plc_conn.images[static_cast<size_t>(a.image)].cell_h);
  }
  // The cell size belongs to the unrotated image, so it must be swapped before the halves are
  // taken.
  if (quarter_turn(a.rotation / 100)) std::swap(w, h);
  const plc_pin_rec& p = pin_at(c.pins.front());
  return 100.0 * (std::abs(p.col - (a.grid_col + w / 2)) + std::abs(p.row - (a.grid_row + h / 2)));
}

// Pair terms are for non-discrete components, and either of the two settings is enough to switch
// them on.
bool pair_terms_wanted(const plc_comp_rec& c) {
  return (plc_conn.set.discrete_dominated || plc_conn.set.pair_terms_on != 0) && c.discrete == 0;
}

// Running bounding box of pins in grid cells. The any flag lets the first pin set all four bounds;
// otherwise the initial zeros would stretch the box to the origin. Extents are differences, so
// columns 4 and 9 give 5, and an empty or one-pin box gives 0.
struct box_acc {
  bool any = false;
  int clo = 0, chi = 0, rlo = 0, rhi = 0;
  void add(int r, int c) {
    if (!any) {
      clo = chi = c;
      rlo = rhi = r;
      any = true;
      return;
    }
    clo = std::min(clo, c);
    chi = std::max(chi, c);
    rlo = std::min(rlo, r);
    rhi = std::max(rhi, r);
  }
  int x() const { return chi - clo; }
  int y() const { return rhi - rlo; }
};

}  // namespace

// Prices C on the given side by the bounding box of each of its nets, C's own pins included. The
// total is written to *cost, and the return value is 0 in all cases. The other component and its
// side are only handed on to the pair terms.
int plc_cost_bbox(int comp, int side, int other, int other_side, double* cost) {
  *cost = 0.0;
  plc_comp_rec& c = comp_at(comp);
  // This is shared state, read later by walk_spread and pair_cost, so each kernel sets it before
  // its first net. Setting it each time also clears a true left behind by an earlier component.
  plc_cost.no_turn_terms = c.discrete != 0 && plc_cost.under_smd == 15;
  const int row_kind = image_row_kind(c.image);
  int cls = start_class(c, c.image);
  const bool track = plc_cost.track_net_boxes == 1;
  int paired = 0;
  // The component's old boxes must leave the record before the loop below enters new ones for the
  // same nets.
  if (track) plc_unrecord_net_boxes(comp);
  for (int ni : c.nets) {
    if (!plc_conn.net_passes(c, ni)) continue;
    plc_net_rec& n = net_at(ni);
    plc_cost.last_special_cost = plc_cost.last_ordered_cost = 0.0;
    // While boxes are tracked, special and ordered nets are not diverted, so they get a plain box
    // like the rest. The weighted price further down is left out for the same reason.
    if (!track) {
      if (n.paired) ++paired;
      if (special_net_done(ni, comp, side, cost)) continue;
    }
    const int p0 = plc_conn.first_pin_on(comp, ni);
    if (p0 < 0) continue;
    const int r0 = pin_at(p0).row, c0 = pin_at(p0).col;
    // The class of the pin matters when the image has no row kind of its own; otherwise the class
    // from the image and rotation stays in force.
    if (row_kind == 0) cls = pin_at(p0).escape;
    const double wf = weight_factor(n);
    int side_state = 0;
    box_acc box;
    double gf = 1.0, partner = 0.0;
    for (int p : n.pins) {
      const int e = pin_at(p).comp;
      if (e < 0 || !pin_counts(comp, e)) continue;
      // State 2 is final: one through-hole component on the net suppresses the side term, whatever
      // sides the others are on. State 1 means that a surface-mount pin lies on the other side and
      // no through-hole pin has been met.
      if (through_hole(comp_at(e)))
        side_state = 2;
      else if (side_state != 2 && side_of(comp, e, side) != side)
        side_state = 1;
      box.add(pin_at(p).row, pin_at(p).col);
      if (row_kind == 0) cls = pin_at(p).escape;
      gf = group_factor(c, n, e);
      // Distance to the partner or associated component is summed per pin from C's first pin,
      // without aspect weights, and enters the cost twentyfold. A partner of -1 matches nothing,
      // because e is not negative here.
      if (e == c.partner || (c.associated >= 0 && e == c.associated))
        partner += std::abs(pin_at(p).col - c0) + std::abs(pin_at(p).row - r0);
    }
    const int X = box.x(), Y = box.y();
    // The last argument is true for an odd order count; a count of zero or less is treated like 1.
    if (track && plc_model_costs.record_net_box)
      plc_model_costs.record_net_box(ni, box.clo, box.rlo, box.chi, box.rhi, n.order_count <= 0 || n.order_count % 2);
    // Rows 10 to 14 and columns 3 to 9 give Y = 4 and X = 6, so with both aspect weights at 1 the
    // measure is 10.
    const double measure = Y * plc_cost.aspect_weight_y + X * plc_cost.aspect_weight_x;
    *cost += measure + 20 * partner;
    if (!plc_cost.no_turn_terms) {
      *cost += turn_terms(Y, X, cls, gf);
      if (side_state == 1) *cost += 2 * plc_cost.side_weight_other;
    }
    if (n.weight != 0 && !track) {
      // When the weighted price is zero, the weight still has to count, so the surplus over the
      // plain measure is added. With weight 3 and measure 10 the net then comes to 10 + 10 * 3 =
      // 40 before the other terms.
      const double w = weighted_cost(ni, comp, side);
      *cost += w;
      if (w == 0 && wf > 1) *cost += measure * (wf - 1);
    }
  }
  // Charged once per component, however many paired nets were met. In tracking mode paired stays 0
  // and nothing is added.
  if (paired > 0 && plc_model_costs.internal_net_cost) *cost += plc_model_costs.internal_net_cost(comp, side);
  // This test must come before the pair terms are added, since they would hide that the nets
  // themselves gave nothing.
  if (*cost == 0.0) *cost = associated_fallback(c);
  if (pair_terms_wanted(c)) {
    // The pair functions reset their output to zero first, so they need a variable of their own;
    // passing cost itself would wipe out the sum so far.
    double extra = 0.0;
    plc_pair_cost_bbox(comp, side, other, other_side, &extra);
    *cost += extra;
  }
  return 0;
}

namespace {

// What the star-like kernels gather over the counted pins of one net (C's
// own pins left out).
struct star_walk {
  int n = 0;  // counted pins, the associated component's eleven times
  double sum_dr = 0.0, sum_dc = 0.0;
  int side_state = 0;
  double gf = 1.0;
  bool same_group = false;
  double partner = 0.0;
};

// Sums the row and column distances from C's pin at r0, c0 to each counted pin of other
// components. cls is updated through the pointer when the image has no row kind.
star_walk walk_star(int comp, int ni, int side, int r0, int c0, int row_kind, int* cls) {
  const plc_comp_rec& c = comp_at(comp);
  const plc_net_rec& n = net_at(ni);
  star_walk w;
  for (int p : n.pins) {
    const int e = pin_at(p).comp;
    if (e < 0 || e == comp || !pin_counts(comp, e)) continue;
    if (through_hole(comp_at(e)))
      w.side_state = 2;
    else if (w.side_state != 2 && comp_at(e).side != side)
      w.side_state = 1;
    // The multiple goes into both sums and into the count, so the quotient remains a distance: two
    // associated pins 2 and 4 rows away give sum_dr = 66 and n = 22, a mean of 3.
    const int times = (c.associated >= 0 && e == c.associated) ? 11 : 1;
    w.n += times;
    w.sum_dr += times * std::abs(pin_at(p).row - r0);
    w.sum_dc += times * std::abs(pin_at(p).col - c0);
    if (row_kind == 0) *cls = pin_at(p).escape;
    w.gf = group_factor(c, n, e);
  }
  return w;
}

}  // namespace

// Prices each net by the mean weighted distance from C's first pin on it to the counted pins of
// other components. Special nets, weights, the fall-back and the pair terms follow the same order
// as in the box kernel.
int plc_cost_star(int comp, int side, int other, int other_side, double* cost) {
  *cost = 0.0;
  plc_comp_rec& c = comp_at(comp);
  plc_cost.no_turn_terms = c.discrete != 0 && plc_cost.under_smd == 15;
  const int row_kind = image_row_kind(c.image);
  int cls = start_class(c, c.image);
  const bool track = plc_cost.track_net_boxes == 1;
  int paired = 0;
  for (int ni : c.nets) {
    if (!plc_conn.net_passes(c, ni)) continue;
    plc_net_rec& n = net_at(ni);
    plc_cost.last_special_cost = plc_cost.last_ordered_cost = 0.0;
    if (!track) {
      if (n.paired) ++paired;
      if (special_net_done(ni, comp, side, cost)) continue;
    }
    const int p0 = plc_conn.first_pin_on(comp, ni);
    if (p0 < 0) continue;
    if (row_kind == 0) cls = pin_at(p0).escape;
    const star_walk w = walk_star(comp, ni, side, pin_at(p0).row, pin_at(p0).col, row_kind, &cls);
    // A net with no counted pin elsewhere adds nothing, and skipping it also prevents a division
    // by zero just below.
    if (w.n == 0) continue;
    const double measure =
        (w.sum_dc * plc_cost.aspect_weight_x + w.sum_dr * plc_cost.aspect_weight_y) / static_cast<double>(w.n);
    *cost += measure;
    // The distance sums serve as dr and dc: as sums of absolute values, they are zero only when
    // all counted pins share C's row or column. The side weight is charged once here, against
    // twice in the box kernel.
    if (!plc_cost.no_turn_terms) {
      *cost += turn_terms(w.sum_dr, w.sum_dc, cls, w.gf);
      if (w.side_state == 1) *cost += plc_cost.side_weight_other;
    }
    if (n.weight != 0 && !track) {
      const double wc = weighted_cost(ni, comp, side);
      *cost += wc;
      const double wf = weight_factor(n);
      if (wc == 0 && wf > 1) *cost += measure * (wf - 1);
    }
  }
  if (paired > 0 && plc_model_costs.internal_net_cost) *cost += plc_model_costs.internal_net_cost(comp, side);
  if (*cost == 0.0) *cost = associated_fallback(c);
  if (pair_terms_wanted(c)) {
    double extra = 0.0;
    plc_pair_cost_star(comp, side, other, other_side, &extra);
    *cost += extra;
  }
  return 0;
}

namespace {

// The nearest and farthest counted pins of a net seen from C's pin.
struct spread_walk {
  int count = 0, fixed = 0;
  bool any = false, same_group = false;
  double nearest = 0.0, farthest = 0.0, sn = 0.0, sf = 0.0;
  double near_dr = 0.0, near_dc = 0.0;
  double gf = 1.0, partner = 0.0;
};

// Only the spread kernels narrow a net to the anchor: the anchor belongs to
// the one component whose target search set it, and the interchange and
// kind 12 kernels run long after that search, on other components too.
spread_walk walk_spread(int comp, int ni, int side, int r0, int c0, bool reduce, bool anchored) {
  const plc_comp_rec& c = comp_at(comp);
  const plc_net_rec& n = net_at(ni);
  // Narrowing needs an anchor component and a design without power planes; otherwise all counted
  // pins take part.
  const bool only_anchor = anchored && plc_cost.anchor_component >= 0 && !plc_conn.set.has_power_planes;
  spread_walk w;
  double s = 0.0;
  for (int p : n.pins) {
    const int e = pin_at(p).comp;
    if (e < 0 || e == comp || !pin_counts(comp, e)) continue;
    if (only_anchor && e != plc_cost.anchor_component) continue;
    double dr = std::abs(pin_at(p).row - r0), dc = std::abs(pin_at(p).col - c0);
    const plc_comp_rec& ec = comp_at(e);
    // The reduction is not clamped: a distance of 130 becomes 30, but 30 becomes -70. Distances
    // can therefore be negative from here on.
    if (reduce && c.discrete && ec.discrete == 0 && !plc_conn.set.discrete_dominated && plc_conn.set.mode_code != 60) {
      dr -= 100;
      dc -= 100;
    }
    double d = dr * plc_cost.aspect_weight_y + dc * plc_cost.aspect_weight_x;
    // The side weight goes into d before the comparison, so it influences which pin is nearest or
    // farthest.
    if (ec.side != side && !plc_cost.no_turn_terms) {
      d += plc_cost.side_weight_other;
      s += plc_cost.side_weight_other;
    }
    // The any flag decides the first pin rather than a starting value, because d may be negative.
    // The comparison is strict, so among equal distances the first pin in net order is kept.
    if (!w.any || d < w.nearest) {
      w.nearest = d;
      w.near_dr = dr;
      w.near_dc = dc;
      w.sn = s;
    }
    if (!w.any || d > w.farthest) {
      w.farthest = d;
      w.sf = s;
    }
    w.any = true;
    ++w.count;
    if (ec.fixed) ++w.fixed;
    if (c.group != 0 && n.big_mark == c.group && ec.group == c.group) w.same_group = true;
    w.gf = group_factor(c, n, e);
    if (e == c.partner || (c.associated >= 0 && e == c.associated))
      w.partner += std::abs(pin_at(p).col - c0) + std::abs(pin_at(p).row - r0);
  }
  return w;
}

// Shared body of the two spread entries. Each net is priced from its nearest and farthest pins,
// scaled by the number of pins, the fixed pins and the net weight. ic switches off the anchor
// search and the distance reduction, and selects a different way to derive the class.
int spread_kernel(int comp, int side, int other, int other_side, double* cost, bool ic) {
  *cost = 0.0;
  plc_comp_rec& c = comp_at(comp);
  const plc_conn_settings& set = plc_conn.set;
  plc_cost.no_turn_terms = c.discrete != 0 && plc_cost.under_smd == 15;
  // A component with a partner gives up the shared anchor before any net is walked, so its nets
  // are seen in full.
  if (c.partner >= 0) plc_cost.anchor_component = -1;
  // The image for the side being tried takes precedence, since its row kind can differ; side must
  // be a valid index into side_image.
  const int image = c.side_image[side] >= 0 ? c.side_image[side] : c.image;
  const int row_kind = image_row_kind(image);
  int cls = start_class(c, image);
  const int rot = rotation_of(c);
  const bool track = plc_cost.track_net_boxes == 1;
  plc_anchor_result anchor;
  // The shared flag lets the search run once until something outside this function clears it. The
  // result is local, so later calls carry on with a default plc_anchor_result.
  if (!ic && c.discrete && !plc_cost.anchor_searched && !set.discrete_dominated) {
    anchor = plc_find_anchor_through_nets(comp);
    plc_cost.anchor_searched = true;
  }
  const double base = plc_cost.turn_factor * plc_cost.side_weight_same;
  for (int ni : c.nets) {
    if (!plc_conn.net_passes(c, ni)) continue;
    plc_net_rec& n = net_at(ni);
    plc_cost.last_special_cost = plc_cost.last_ordered_cost = 0.0;
    if (!track && special_net_done(ni, comp, side, cost)) continue;
    const int p0 = plc_conn.first_pin_on(comp, ni);
    if (p0 < 0) continue;
    const int t = pin_at(p0).escape;
    if (ic) {
      if (row_kind == 0) cls = t;
    } else {
      // Brought into 0 to 359 so that a rotation of -90 reaches the 270 cases.
      const int u = ((rot % 360) + 360) % 360;
      if (row_kind == 0) {
        if ((u == 90 || u == 270) && (t == 1 || t == 2)) cls = swap_class(t);
      } else if (u == 90) {
        cls = 1;
      } else if (u == 270 && (t == 1 || t == 2)) {
        cls = swap_class(t);
      }
    }
    const int r0 = pin_at(p0).row, c0 = pin_at(p0).col;
    spread_walk w = walk_spread(comp, ni, side, r0, c0, !ic, true);
    // k counts the pins taking part, with C as the 1.
    int k = 1 + w.count;
    // On a net with no counted pin, the anchor found through other nets acts as the single far
    // end. nearest and farthest are still 0, so adding d sets both, and k becomes 2. Without an
    // anchor such a net is skipped.
    if (anchor.anchor >= 0 && k == 1) {
      const double d = std::abs(anchor.row - r0) + std::abs(anchor.col - c0);
      w.nearest += d;
      w.farthest += d;
      w.near_dr = std::abs(anchor.row - r0);
      w.near_dc = std::abs(anchor.col - c0);
      k = 2;
    } else if (w.count == 0) {
      continue;
    }
    double near = w.nearest;
    if (!plc_cost.no_turn_terms) {
      // Group members pay more for turns: 5 times base for a straight connection against the
      // escape direction, and 10 or 20 times base for a bend, in place of the gf term.
      const double straight = w.same_group ? 5 * base : base;
      if (w.near_dr == 0 && cls == 1) near += straight;
      if (w.near_dc == 0 && cls == 2) near += straight;
      if (w.near_dr != 0 && w.near_dc != 0)
        near += w.same_group ? (ic ? 20 : 10) * base : 2 * plc_cost.side_weight_same * w.gf;
    }
    // Each fixed pin raises the price of the whole net by one more multiple. For k = 3, no fixed
    // pins, weight factor 2, s = 3, near = 10, farthest = 20 and no side or partner part, the net
    // costs 3 * 2 * 10 / 3 + 3 * 2 * 20 / 3 = 60.
    const double f = 1 + w.fixed;
    const double wf = weight_factor(n);
    double s = set.mode_code == 50 ? n.pin_count : n.large_pin_count;
    // s is a divisor below, and the chosen pin count can be zero.
    if (s == 0) s = 1.0;
    *cost += k * f * wf * (near - w.sn) / s + k * f * wf * (w.farthest - w.sf) / s + k * f * w.sf / s +
             k * f * w.sn / s + 20 * wf * w.partner;
    // The weight factor is already in the sum above, so the weighted price is an extra, added only
    // with power planes present and no anchor component in force.
    if (plc_cost.anchor_component < 0 && set.has_power_planes && n.weight != 0) *cost += weighted_cost(ni, comp, side);
  }
  if (pair_terms_wanted(c)) {
    double extra = 0.0;
    plc_pair_cost_spread(comp, side, other, other_side, &extra);
    *cost += extra;
  }
  return 0;
}

}  // namespace

int plc_cost_spread(int comp, int side, int other, int other_side, double* cost) {
  return spread_kernel(comp, side, other, other_side, cost, false);
}

int plc_cost_spread_ic(int comp, int side, int other, int other_side, double* cost) {
  return spread_kernel(comp, side, other, other_side, cost, true);
}

// Adds the turn price of the nearest connection to the box of the whole net, and uses the walk
// without anchor or distance reduction. It has no fall-back for a zero total.
int plc_cost_interchange(int comp, int side, int other, int other_side, double* cost) {
  *cost = 0.0;
  plc_comp_rec& c = comp_at(comp);
  plc_cost.no_turn_terms = c.discrete != 0 && plc_cost.under_smd == 15;
  const int row_kind = image_row_kind(c.image);
  int cls = start_class(c, c.image);
  const bool track = plc_cost.track_net_boxes == 1;
  for (int ni : c.nets) {
    if (!plc_conn.net_passes(c, ni)) continue;
    plc_net_rec& n = net_at(ni);
    plc_cost.last_special_cost = plc_cost.last_ordered_cost = 0.0;
    if (!track && special_net_done(ni, comp, side, cost)) continue;
    const int p0 = plc_conn.first_pin_on(comp, ni);
    if (p0 < 0) continue;
    if (row_kind == 0) cls = pin_at(p0).escape;
    const int r0 = pin_at(p0).row, c0 = pin_at(p0).col;
    const spread_walk w = walk_spread(comp, ni, side, r0, c0, false, false);
    if (w.count == 0) continue;
    // The box needs a second pass because walk_spread leaves out C's own pins, which belong in the
    // extent.
    box_acc box;
    for (int p : n.pins) {
      const int e = pin_at(p).comp;
      if (e >= 0 && pin_counts(comp, e)) box.add(pin_at(p).row, pin_at(p).col);
    }
    // With turn terms off, the plain distance to the nearest pin takes their place.
    const double turn =
        plc_cost.no_turn_terms ? w.near_dr + w.near_dc : turn_terms(w.near_dr, w.near_dc, cls, w.gf);
    const double measure = box.y() * plc_cost.aspect_weight_y + box.x() * plc_cost.aspect_weight_x;
    *cost += turn + measure;
    // A non-zero weighted price replaces the surplus instead of joining it. For an unweighted net
    // wf is 1, so the surplus is 0.
    const double wc = n.weight != 0 && !track ? weighted_cost(ni, comp, side) : 0.0;
    const double wf = weight_factor(n);
    *cost += wc != 0 ? wc : measure * (wf - 1);
  }
  if (pair_terms_wanted(c)) {
    double extra = 0.0;
    plc_pair_cost_interchange(comp, side, other, other_side, &extra);
    *cost += extra;
  }
  return 0;
}

// Prices each net by its nearest pin alone, plus turn terms that grow with distance. It adds
// neither pair terms nor a fall-back.
int plc_cost_kind12(int comp, int side, int other, int other_side, double* cost) {
  (void)other;
  (void)other_side;
  *cost = 0.0;
  // The shared weight is overridden for the whole evaluation, including ordered nets priced
  // through special_net_done, and put back at the end. Any new return added in between must
  // restore it too.
  const double kept = plc_cost.side_weight_same;
  plc_cost.side_weight_same = 200.0;
  plc_comp_rec& c = comp_at(comp);
  plc_cost.no_turn_terms = c.discrete != 0 && plc_cost.under_smd == 15;
  const int row_kind = image_row_kind(c.image);
  int cls = start_class(c, c.image);
  const bool track = plc_cost.track_net_boxes == 1;
  // Must be computed after the override: with turn_factor 2 it is 400.
  const double base = plc_cost.turn_factor * plc_cost.side_weight_same;
  for (int ni : c.nets) {
    if (!plc_conn.net_passes(c, ni)) continue;
    plc_net_rec& n = net_at(ni);
    plc_cost.last_special_cost = plc_cost.last_ordered_cost = 0.0;
    if (!track && special_net_done(ni, comp, side, cost)) continue;
    const int p0 = plc_conn.first_pin_on(comp, ni);
    if (p0 < 0) continue;
    if (row_kind == 0) cls = pin_at(p0).escape;
    const spread_walk w = walk_spread(comp, ni, side, pin_at(p0).row, pin_at(p0).col, false, false);
    if (w.count == 0) continue;
    double terms = 0.0;
    if (!plc_cost.no_turn_terms) {
      if ((w.near_dr == 0 && cls == 1) || (w.near_dc == 0 && cls == 2)) terms += w.same_group ? 2 * base : base;
      if (w.near_dr != 0 && w.near_dc != 0)
        terms += w.same_group ? 20 * base : 2 * plc_cost.side_weight_same * w.gf;
      // For these two classes the price also grows with the distance: class 2 and a nearest pin 3
      // rows away add 3 * 200 = 600.
      if (cls == 2) terms += w.near_dr * plc_cost.side_weight_same;
      if (cls == 1) terms += w.near_dc * plc_cost.side_weight_same;
    }
    *cost += w.nearest + terms + 20 * w.partner;
    if (n.weight != 0 && !track) *cost += weighted_cost(ni, comp, side);
  }
  plc_cost.side_weight_same = kept;
  return 0;
}

// -- pair terms over the internal placement nets ----------------------------------

namespace {

enum class pair_measure { bbox, star, interchange, spread };

// Common body of the pair terms, run over C's internal nets with the measure chosen by kind. It
// relies on no_turn_terms as set by the kernel that calls it.
int pair_cost(int comp, int side, double* cost, pair_measure kind) {
  *cost = 0.0;
  plc_comp_rec& c = comp_at(comp);
  const int row_kind = image_row_kind(c.image);
  int cls = start_class(c, c.image);
  const bool pair_on = plc_conn.set.pair_terms_on != 0;
  for (int ni : c.internal_nets) {
    if (!plc_conn.net_passes(c, ni)) continue;
    plc_net_rec& n = net_at(ni);
    // The spread variant has no separate price for special and ordered nets; it measures them like
    // any other.
    if (kind != pair_measure::spread) {
      if (n.flags & plc_net_flag::kSpecial) {
        if (plc_model_costs.special_net_cost) *cost += plc_model_costs.special_net_cost(ni, comp, side);
        continue;
      }
      if (n.flags & plc_net_flag::kOrdered) {
        *cost += plc_cost_ordered_net(ni, comp, side);
        continue;
      }
    }
    // A missing pin does not end the net here: the box measure can do without it, while the other
    // kinds gather no distances and leave at the count test.
    const int p0 = plc_conn.first_pin_on(comp, ni);
    const int r0 = p0 >= 0 ? pin_at(p0).row : 0, c0 = p0 >= 0 ? pin_at(p0).col : 0;
    const double wf = weight_factor(n);
    int side_state = 0, r1 = -1, r2 = -1;
    box_acc box;
    double gf = 1.0, sum_dr = 0.0, sum_dc = 0.0, far = 0.0, near = 0.0;
    int count = 0, last_other = -1;
    for (int p : n.pins) {
      const int e = pin_at(p).comp;
      if (e < 0 || !pin_counts(comp, e)) continue;
      if (through_hole(comp_at(e)))
        side_state = 2;
      else if (side_state != 2 && side_of(comp, e, side) != side)
        side_state = 1;
      box.add(pin_at(p).row, pin_at(p).col);
      if (row_kind == 0) cls = pin_at(p).escape;
      gf = group_factor(c, n, e);
      if (e == comp)
        r1 = p;
      else
        r2 = p;
      if (kind != pair_measure::bbox && e != comp && p0 >= 0) {
        const double dr = std::abs(pin_at(p).row - r0), dc = std::abs(pin_at(p).col - c0);
        const double d = dr * plc_cost.aspect_weight_y + dc * plc_cost.aspect_weight_x;
        sum_dr += dr;
        sum_dc += dc;
        if (count == 0 || d > far) far = d;
        if (count == 0 || d < near) near = d;
        ++count;
        last_other = p;
      }
    }
    // The box is empty when no pin counted, and then there is nothing to measure.
    if (!box.any) continue;
    double span = box.x() + box.y();
    double measure = box.y() * plc_cost.aspect_weight_y + box.x() * plc_cost.aspect_weight_x;
    // extra joins the cost only when pair terms are switched on, which makes the box measure count
    // 51 times in all.
    double extra = 50 * measure;
    if (kind != pair_measure::bbox) {
      if (count == 0) continue;
      // span is what gets compared with the allowance. Outside the box kind it is the unweighted
      // distance from C's first pin to the last counted pin elsewhere, not the box extent.
      span = last_other >= 0 ? std::abs(pin_at(last_other).row - r0) + std::abs(pin_at(last_other).col - c0) : 0;
      if (kind == pair_measure::star) {
        measure = (sum_dc * plc_cost.aspect_weight_x + sum_dr * plc_cost.aspect_weight_y) / count;
        extra = 50 * measure;
      } else if (kind == pair_measure::interchange) {
        // Here the nearest pin goes into the measure and the farthest into the extra.
        measure += near;
        extra = 50 * far;
      } else {
        measure = (1 + count) * wf * far;
        extra = 50 * measure;
      }
    }
    *cost += measure;
    if (pair_on) *cost += extra;
    if (!plc_cost.no_turn_terms) {
      *cost += turn_terms(box.y(), box.x(), cls, gf);
      if (side_state == 1) *cost += 2 * plc_cost.side_weight_other;
    }
    double w = 0.0;
    if (n.weight != 0 && kind != pair_measure::spread) {
      w = weighted_cost(ni, comp, side);
      *cost += w;
    }
    double allowance = 0.0;
    bool present = false;
    if (pair_on) {
      // r1 is the last counted pin on C and r2 the last one elsewhere. Each leads to its real net,
      // and the allowances of those nets add up; the spread kind leaves C's pin out.
      for (int r : {kind == pair_measure::spread ? -1 : r1, r2}) {
        if (r < 0) continue;
        const int real = pin_at(r).real_net;
        double a = 0.0;
        if (real >= 0) {
          // The returned price is dropped on purpose of the call: it is made for the allowance.
          weighted_cost(real, comp, side, &a);
          allowance += a;
          present = true;
        }
      }
      // present separates an allowance of 0 from having found no real net at all. A span of 12
      // against an allowance of 9 costs 3000 and adds 3 to length_violations; an excess of 0.5
      // costs 500 but truncates to no violation.
      if (present && span > allowance) {
        *cost += 1000 * (span - allowance);
        plc_cost.length_violations += static_cast<int>(span - allowance);
      }
    }
    // The surplus for the net weight is added only if neither a weighted price nor a length
    // penalty has been charged.
    if (w == 0 && !(present && span > allowance) && wf > 1) *cost += measure * (wf - 1);
  }
  if (kind != pair_measure::spread && *cost == 0.0) *cost = associated_fallback(c);
  return 0;
}

}  // namespace

// The four entries ignore the other component and its side; their parameters match the calls in
// the kernels.
int plc_pair_cost_bbox(int comp, int side, int, int, double* cost) {
  return pair_cost(comp, side, cost, pair_measure::bbox);
}
int plc_pair_cost_star(int comp, int side, int, int, double* cost) {
  return pair_cost(comp, side, cost, pair_measure::star);
}
int plc_pair_cost_spread(int comp, int side, int, int, double* cost) {
  return pair_cost(comp, side, cost, pair_measure::spread);
}
int plc_pair_cost_interchange(int comp, int side, int, int, double* cost) {
  return pair_cost(comp, side, cost, pair_measure::interchange);
}
