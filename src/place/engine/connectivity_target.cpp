// Where a component would like to stand: the weighted mean cell of the pins
// it connects to, pulled hard towards fixed components, its associated large
// component, its length-rule partner and load pins already wired to it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "place/engine/connectivity.h"
#include "place/engine/place_cost.h"

namespace {

plc_comp_rec& comp_at(int c) { return plc_conn.comps[static_cast<size_t>(c)]; }
plc_net_rec& net_at(int n) { return plc_conn.nets[static_cast<size_t>(n)]; }
const plc_pin_rec& pin_at(int p) { return plc_conn.pins[static_cast<size_t>(p)]; }

// A pin of E counts towards C's target: a placed E while C has no associated
// component, else only the placed associated component.
bool target_pin_counts(const plc_comp_rec& c, int e) {
  if (c.associated < 0) return comp_at(e).placed;
  return e == c.associated && comp_at(e).placed;
}

int32_t net_length_limit(int net) {
  if (plc_model_costs.net_length_limit) return plc_model_costs.net_length_limit(net);
  return net_at(net).length_limit;
}

}  // namespace

// Measures from the net's first source pin, by Manhattan distance in design coordinates rather
// than grid cells. Returns -1 when the net has no source pin, or no load pin on a placed
// component; of equally far pins the first is kept.
int plc_farthest_load_pin(int net) {
  const plc_net_rec& n = net_at(net);
  int source = -1;
  for (int p : n.pins)
    if (pin_at(p).pin_type & plc_pin_role::kSource) {
      source = p;
      break;
    }
  if (source < 0) return -1;
  int best = -1;
  int64_t best_d = -1;
  for (int p : n.pins) {
    const plc_pin_rec& pin = pin_at(p);
    if (!(pin.pin_type & plc_pin_role::kLoad) || pin.comp < 0 || !comp_at(pin.comp).placed) continue;
    const int64_t d = std::llabs(static_cast<int64_t>(pin.x) - pin_at(source).x) +
                      std::llabs(static_cast<int64_t>(pin.y) - pin_at(source).y);
    if (d > best_d) {
      best_d = d;
      best = p;
    }
  }
  return best;
}

// Row and col bring the starting point in and take the chosen pin's cell out; when no pin
// qualifies they stay as they were.
void plc_nearest_connected_pin(int comp, double* row, double* col) {
  plc_cost.anchor_component = -1;
  const plc_comp_rec& c = comp_at(comp);
  // Saved before the loop because each better pin overwrites row and col, while every distance
  // must be measured from the original point.
  const int r0 = static_cast<int>(*row), c0 = static_cast<int>(*col);
  bool any = false;
  double best = 0.0;
  for (int ni : c.nets) {
    if (!plc_conn.net_passes(c, ni)) continue;
    for (int p : net_at(ni).pins) {
      const int e = pin_at(p).comp;
      if (e < 0 || e == comp) continue;
      const plc_comp_rec& ec = comp_at(e);
      if (ec.discrete && !plc_conn.set.has_power_planes) continue;
      if (!target_pin_counts(c, e)) continue;
      double d = std::abs(r0 - pin_at(p).row) + std::abs(c0 - pin_at(p).col);
      // Ties outweigh distance: a pin 3 cells away on a component with one tie scores 5003, so an
      // untied pin 200 cells away still wins.
      if (ec.tie_count >= 1) d += 5000.0 * ec.tie_count;
      if (!any || d < best) {
        any = true;
        best = d;
        *row = pin_at(p).row;
        *col = pin_at(p).col;
        if (!ec.discrete) plc_cost.anchor_component = e;
      }
    }
  }
}

// Treats the incoming target as the mean of averaged nets and folds in the internal nets with one
// vote each. With col 10 over 3 nets and one internal net at col 20, the result is (10 * 3 + 20) /
// 4 = 12.5.
void plc_blend_target_internal_nets(int comp, double* row, double* col, int averaged) {
  const plc_comp_rec& c = comp_at(comp);
  int nets = 0;
  double sum_r = 0.0, sum_c = 0.0;
  for (int ni : c.internal_nets) {
    if (!plc_conn.net_passes(c, ni) || net_at(ni).pins.empty()) continue;
    int k = 0;
    double r = 0.0, cc = 0.0;
    for (int p : net_at(ni).pins) {
      const int e = pin_at(p).comp;
      if (e < 0 || e == comp || !target_pin_counts(c, e)) continue;
      r += pin_at(p).row;
      cc += pin_at(p).col;
      ++k;
    }
    if (k == 0) continue;
    ++nets;
    sum_r += r / k;
    sum_c += cc / k;
  }
  if (nets == 0) return;
  *col = (*col * averaged + sum_c) / (nets + averaged);
  *row = (*row * averaged + sum_r) / (nets + averaged);
}

// Each passing net with counted pins yields a weighted mean cell, and these means are averaged
// equally. A secondary mean over the strongest pins then draws the result closer, and fallbacks
// supply a cell when no net gave one. The return value is always 0; found tells whether
// connectivity decided the target.
int plc_target_by_connectivity(int comp, double* row, double* col, int* found) {
  plc_cost.anchor_component = -1;
  *row = *col = 0.0;
  *found = 0;
  const plc_conn_settings& s = plc_conn.set;
  const plc_comp_rec& c = comp_at(comp);
  const int a = c.associated;
  const int g = c.group;
  const int d = c.discrete;
  bool wired = false;
  bool has_terminator = false;
  if (d != 0)
    for (int p : c.pins)
      if (pin_at(p).pin_type & plc_pin_role::kTerminator) has_terminator = true;
  int limited = 0, len_flag = 0, n = 0, m = 0;
  double tot_c = 0.0, tot_r = 0.0, sec_c = 0.0, sec_r = 0.0;
  for (int ni : c.nets) {
    if (!plc_conn.net_passes(c, ni)) continue;
    const plc_net_rec& net = net_at(ni);
    if (plc_cost.weighted_nets_only == 1 && net.weight == 0) continue;
    if (net_length_limit(ni) > 0) ++limited;
    int partner = -1;
    len_flag = plc_model_costs.fromto_length_partner ? plc_model_costs.fromto_length_partner(ni, comp, &partner) : 0;
    const bool on_net = has_terminator && plc_conn.first_pin_on(comp, ni) >= 0;
    double w = 0.0, sc = 0.0, sr = 0.0, l = 0.0, lc = 0.0, lr = 0.0;
    auto add = [&](double weight, const plc_pin_rec& p) {
      w += weight;
      sc += weight * p.col;
      sr += weight * p.row;
    };
    auto add_secondary = [&](double weight, const plc_pin_rec& p) {
      l += weight;
      lc += weight * p.col;
      lr += weight * p.row;
    };
    for (int pi : net.pins) {
      const plc_pin_rec& p = pin_at(pi);
      const int e = p.comp;
      if (e < 0 || e == comp || !target_pin_counts(c, e)) continue;
      const plc_comp_rec& ec = comp_at(e);
      add(1, p);
      // Weights add up per pin: when d is 1, a movable non-discrete part's pin counts 1 + 10 = 11
      // here, and 21 if that part is also the associated component.
      if (d == 1 && ec.discrete == 0 && !s.discrete_dominated && s.mode_code != 60) add(10, p);
      if ((g != 0 && ec.group == g && e == plc_cost.last_committed && net.big_mark == g) || e == a) add(10, p);
      if (ec.fixed && !s.discrete_dominated) {
        add(1, p);
        add_secondary(1, p);
      }
      if (s.discrete_dominated && ec.fixed && len_flag == 0) {
        add(3, p);
        add_secondary(1, p);
      }
      if (len_flag == 1 && e == partner) {
        add(20, p);
        add_secondary(2, p);
      }
      // Only a load pin wired directly to one of this component's own pins qualifies, and the
      // break counts it once however many such wires it has.
      if (d != 0 && on_net && (p.pin_type & plc_pin_role::kLoad) && c.placed) {
        for (int other : p.wired_to) {
          if (pin_at(other).comp != comp) continue;
          add(1000, p);
          add_secondary(1000, p);
          wired = true;
          break;
        }
      }
    }
    // The wired flag is kept across nets, so the farthest load stands in at most once, and not
    // after a wired load has been found.
    if (d != 0 && on_net && !wired) {
      const int q = plc_farthest_load_pin(ni);
      if (q >= 0) {
        add(1000, pin_at(q));
        add_secondary(1000, pin_at(q));
        wired = true;
      }
    }
    // Dividing by the net's own weight first gives each net one vote, so a pull of 1000 dominates
    // its own net's mean but not the other nets.
    if (w > 0) {
      tot_c += sc / w;
      tot_r += sr / w;
      ++n;
    }
    if (l > 0) {
      sec_c += lc / l;
      sec_r += lr / l;
      ++m;
    }
  }
  if (n > 0) {
    *found = 1;
    *col = tot_c / n;
    *row = tot_r / n;
    // For a non-discrete component with one net, a fixed pin at col 10 (weight 2) and a plain pin
    // at col 40 (weight 1) have mean 20 and secondary mean 10, giving (2 * 10 + 20) / 3 = 13.3.
    if (m > 0) {
      const double lc = sec_c / m, lr = sec_r / m;
      *col = (2 * lc + *col) / 3;
      *row = (2 * lr + *row) / 3;
      if (len_flag == 1) {
        *col = (10 * lc + *col) / 11;
        *row = (10 * lr + *row) / 11;
      }
    }
  }
  if (!wired && d == 1 && *found == 1 && !s.discrete_dominated && limited == 0 && len_flag == 0)
    plc_nearest_connected_pin(comp, row, col);
  if ((s.discrete_dominated || s.pair_terms_on != 0) && d == 0 && *found == 1)
    plc_blend_target_internal_nets(comp, row, col, n);
  if (*found == 0 && a < 0) {
    *row = plc_cost.last_placed_row;
    *col = plc_cost.last_placed_col;
  }
  // Aims at the middle of the associated component, using integer halves: origin cell 10 and width
  // 5 give 12.
  if (*found == 0 && a >= 0) {
    const plc_comp_rec& ac = comp_at(a);
    int w = 1, h = 1;
    if (ac.image >= 0) {
      w = static_cast<int>(plc_conn.images[static_cast<size_t>(ac.image)].cell_w);
      h = static_cast<int>(plc_conn.images[static_cast<size_t>(ac.image)].cell_h);
    }
    // Rotation is in hundredths of a degree, and adding 360 folds negative turns: -9000 becomes
    // -90, then 270, which swaps width and height.
    const int deg = ((ac.rotation / 100 % 360) + 360) % 360;
    if (deg == 90 || deg == 270) std::swap(w, h);
    *col = ac.grid_col + w / 2;
    *row = ac.grid_row + h / 2;
  }
  return 0;
}
