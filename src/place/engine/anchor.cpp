/*
 * Walks the shared connectivity tables in plc_conn to answer the questions the cost evaluation
 * asks about one component. The anchor search goes depth first from component to net to component,
 * keeps its current path in one anchor_walk object and steps back by popping what it pushed. The
 * net sum hands each net that passes the component's filter to the cost its flags select. The
 * tables are only read here.
 */
#include "place/engine/anchor.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "place/engine/connectivity.h"
#include "place/engine/place_cost.h"

namespace {

plc_comp_rec& comp_at(int c) { return plc_conn.comps[static_cast<size_t>(c)]; }
plc_net_rec& net_at(int n) { return plc_conn.nets[static_cast<size_t>(n)]; }
const plc_pin_rec& pin_at(int p) { return plc_conn.pins[static_cast<size_t>(p)]; }

// A component that is not discrete qualifies even while unplaced, so an anchor need not be a
// placed component.
bool qualifies(int e) { return comp_at(e).discrete == 0 || comp_at(e).placed; }

// The walk's path: path_comps[0] is C, path_nets[k] the net taken from
// path_comps[k].
struct anchor_walk {
  std::vector<int> path_comps, path_nets;
  plc_anchor_result result;

  // A net is refused when it is on the path already or when an earlier component of the path has
  // it too. This also ends a walk that steps back onto a component of the path, since the earlier
  // entry then has each of its usable nets.
  bool open(int net, int from_level) {
    const plc_comp_rec& x = comp_at(path_comps[static_cast<size_t>(from_level)]);
    const plc_net_rec& n = net_at(net);
    if (n.paired || !plc_conn.net_passes(x, net)) return false;
    if (std::find(path_nets.begin(), path_nets.end(), net) != path_nets.end()) return false;
    for (int k = 0; k < from_level; ++k)
      if (plc_component_has_net(path_comps[static_cast<size_t>(k)], net)) return false;
    return true;
  }

  int first_qualifying_pin(int net) const {
    for (int p : net_at(net).pins)
      if (pin_at(p).comp >= 0 && qualifies(pin_at(p).comp)) return p;
    return -1;
  }

  // Nets of the component at `level` (level 0 is C); the nets are N1..N5.
  void walk(int level) {
    const int x = path_comps[static_cast<size_t>(level)];
    const std::vector<int> nets = comp_at(x).nets;
    for (int net : nets) {
      if (!open(net, level)) continue;
      const int q = first_qualifying_pin(net);
      // Only a net without a qualifying pin is followed further, so each component stepped onto is
      // an unplaced discrete.
      if (level == 0) {
        if (q >= 0) continue;
      } else if (q >= 0) {
        // A later find overwrites an earlier one, so the last one in walk order decides the
        // anchor.
        result.anchor = pin_at(q).comp;
        result.col = pin_at(q).col;
        result.row = pin_at(q).row;
        continue;
      }
      if (level == 4) continue;  // N5: nothing below
      path_nets.push_back(net);
      for (int p : net_at(net).pins) {
        const int e = pin_at(p).comp;
        if (e < 0) continue;
        path_comps.push_back(e);
        walk(level + 1);
        path_comps.pop_back();
      }
      path_nets.pop_back();
    }
  }
};

}  // namespace

bool plc_component_has_net(int comp, int net) {
  const plc_comp_rec& c = comp_at(comp);
  if (std::find(c.nets.begin(), c.nets.end(), net) == c.nets.end()) return false;
  return plc_conn.net_passes(c, net);
}

plc_anchor_result plc_find_anchor_through_nets(int comp) {
  anchor_walk w;
  w.result.searched = true;
  w.path_comps.push_back(comp);
  w.walk(0);
  return w.result;
}

int plc_cost_net_sum(int comp, int side, double* cost, int* pin_total, int* net_total) {
  *cost = 0.0;
  *pin_total = 0;
  *net_total = 0;
  const plc_comp_rec& c = comp_at(comp);
  for (int ni : c.nets) {
    if (!plc_conn.net_passes(c, ni)) continue;
    const plc_net_rec& n = net_at(ni);
    if (n.flags & plc_net_flag::kSpecial) {
      if (plc_model_costs.special_net_cost) *cost += plc_model_costs.special_net_cost(ni, comp, side);
    } else if (n.flags & plc_net_flag::kOrdered) {
      *cost += plc_cost_ordered_net(ni, comp, side);
    } else {
      // Only these plain nets count towards the pin and net totals; special and ordered nets add
      // cost alone.
      if (plc_model_costs.greedy_chain_cost) *cost += plc_model_costs.greedy_chain_cost(ni, comp, side);
      *pin_total += n.pin_count;
      ++*net_total;
    }
  }
  return 0;
}

double plc_pin_outline_score(int comp, int net, int a, int b, int neighbour, int c, int d, int e) {
  if (net < 0) return 0.0;
  auto cells = [](const plc_comp_rec& x, int rotation_deg, int* w, int* h) {
    *w = *h = 1;
    if (x.image >= 0) {
      *w = static_cast<int>(plc_conn.images[static_cast<size_t>(x.image)].cell_w);
      *h = static_cast<int>(plc_conn.images[static_cast<size_t>(x.image)].cell_h);
    }
    // The second remainder brings negative angles into 0 to 359: -90 becomes 270 and swaps the
    // sides.
    const int r = ((rotation_deg % 360) + 360) % 360;
    if (r == 90 || r == 270) std::swap(*w, *h);
  };
  const plc_comp_rec& o = comp_at(neighbour);
  int wo = 1, ho = 1, wc = 1, hc = 1;
  // The stored rotation is in hundredths of a degree, the trial rotation in whole degrees: 9000
  // here matches 90 there.
  cells(o, o.rotation / 100, &wo, &ho);
  cells(comp_at(comp), e, &wc, &hc);
  const int oc = o.grid_col, orow = o.grid_row;
  const int cl = oc + wo - 1, rl = orow + ho - 1;
  const int gc = d + wc - 1, er = c + hc - 1;
  // A square footprint sets both flags, so none of the outline conditions applies to it.
  const bool t = hc >= wc, w = wc >= hc;
  bool any = false;
  double best = 0.0;
  for (int p : net_at(net).pins) {
    if (pin_at(p).comp != comp) continue;
    double s = std::abs(pin_at(p).col - a) + std::abs(pin_at(p).row - b);
    const bool conds[10] = {
        !t && cl < gc,
        !t && d < oc,
        !t && d < oc && oc < gc,
        !w && gc >= oc && cl >= gc && std::abs(c - orow) > wc && c < orow,
        !w && gc >= oc && cl >= gc && std::abs(er - rl) >= wc + 1 && rl < er,
        !w && (gc >= cl || oc >= gc) && std::abs(c - orow) > wc && (c < orow || rl < er),
        !w && oc >= gc && c < orow,
        !w && oc >= gc && rl < er,
        !w && cl < d && c < orow,
        !w && (cl < d || (d < oc && gc >= oc)) && rl < er,
    };
    // The conditions do not depend on the pin, so the pin nearest the target gives the lowest
    // score. A trial 6 wide and 2 high at column 8 against a neighbour 2 wide at column 10 has gc
    // 13 and cl 11: the first three conditions hold and add 300.
    for (bool k : conds)
      if (k) s += 100;
    if (!any || s < best) best = s;
    any = true;
  }
  return any ? best : 0.0;
}
