/*
 * Prices nets for the engine's cost kernels, reading nets, pins and components by index from the
 * shared plc_conn tables. install_place_net_costs puts the functions into the plc_model_costs
 * hooks. In the pair and chain costs a pin counts when its component is placed or is the one being
 * priced, so a trial position can be costed before the component is placed. plc_weighted_net_cost
 * also adds to running totals in plc_cost, so an extra call changes them.
 */
#include "place/model/place_net_costs.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "database/guide.h"
#include "database/net.h"
#include "place/engine/connectivity.h"
#include "place/engine/place_cost.h"
#include "route/control/length_limits.h"

namespace {

// The counted pin of the net standing for the terminal, when it is positioned.
const plc_pin_rec* positioned_pin(const plc_net_rec& n, const term_typ* term, int comp) {
  // The first pin that carries the terminal decides; if its component is not positioned, the
  // search ends with null.
  if (!term) return nullptr;
  for (int p : n.pins) {
    const plc_pin_rec& pin = plc_conn.pins[static_cast<size_t>(p)];
    if (pin.term != term) continue;
    if (pin.comp < 0) return nullptr;
    if (pin.comp == comp || plc_conn.comps[static_cast<size_t>(pin.comp)].placed) return &pin;
    return nullptr;
  }
  return nullptr;
}

// The connection's end that is not the component's, or -1 when the
// component stands at neither end.
int far_end_comp(const plc_fromto_rec& f, int comp) {
  // Both pin indices must be valid here; the caller skips connections with a negative one first.
  const int a = plc_conn.pins[static_cast<size_t>(f.from_pin)].comp;
  const int b = plc_conn.pins[static_cast<size_t>(f.to_pin)].comp;
  if (a == comp) return b;
  if (b == comp) return a;
  return -1;
}

// Adapts the fuller result to the hook's signature. A flag of 1 with partner -1 means the first
// ruled connection exists but its far component is not placed.
int length_partner(int net, int comp, int* partner) {
  const plc_length_partners p = plc_fromto_length_partners(net, comp);
  if (partner) *partner = p.partner[0];
  return p.flag;
}

}  // namespace

plc_length_partners plc_fromto_length_partners(int net, int comp) {
  plc_length_partners out;
  if (net < 0 || comp < 0 || static_cast<size_t>(net) >= plc_conn.nets.size()) return out;
  // The fallback of 1 avoids dividing by zero when no pitch is set; limits then pass through
  // unscaled.
  const double pitch = plc_cost.pitch > 0 ? plc_cost.pitch : 1.0;
  for (const plc_fromto_rec& f : plc_conn.nets[static_cast<size_t>(net)].fromtos) {
    if (!f.length_rule || f.from_pin < 0 || f.to_pin < 0) continue;
    const int other = far_end_comp(f, comp);
    if (other < 0 || plc_conn.pins[static_cast<size_t>(f.from_pin)].comp < 0 ||
        plc_conn.pins[static_cast<size_t>(f.to_pin)].comp < 0)
      continue;
    out.flag = 1;
    if (out.count < 2) {
      // An unplaced partner still uses up its slot, so partner[i] and length[i] describe the same
      // connection.
      if (plc_conn.comps[static_cast<size_t>(other)].placed) out.partner[out.count] = other;
      const int32_t limit = length_value_set(f.max_length) && f.max_length > 0 ? f.max_length
                            : length_value_set(f.min_length)                  ? f.min_length
                                                                              : 0;
      // The cast drops part cells: with no maximum, a minimum of 2500 and a pitch of 1000 give 2.
      out.length[out.count] = static_cast<int>(limit / pitch);
    }
    // The count runs on past the two stored slots, so it must not be used as an index bound for
    // them.
    ++out.count;
  }
  return out;
}

double plc_pair_net_cost(int net, int comp, int /*side*/) {
  if (net < 0 || comp < 0 || static_cast<size_t>(net) >= plc_conn.nets.size() ||
      static_cast<size_t>(comp) >= plc_conn.comps.size())
    return 0.0;
  const plc_net_rec& n = plc_conn.nets[static_cast<size_t>(net)];
  if (!n.paired || !n.net || !plc_conn.net_passes(plc_conn.comps[static_cast<size_t>(comp)], net)) return 0.0;
  double cost = 0.0;
  for (const guide_typ* g = n.net->first_guides; g; g = g->next) {
    const plc_pin_rec* a = positioned_pin(n, g->from, comp);
    const plc_pin_rec* b = a ? positioned_pin(n, g->to, comp) : nullptr;
    if (!b) continue;
    // Ends 3 rows and 4 columns apart add 30 * 7 = 210.
    cost += 30.0 * (std::abs(a->row - b->row) + std::abs(a->col - b->col));
  }
  return cost;
}

double plc_weighted_net_cost(int net, int comp, int side, double* allowance) {
  double dummy = 0.0;
  if (!allowance) allowance = &dummy;
  *allowance = 0.0;
  // Invalid and power nets leave the allowance at 0; only after these tests is it opened to the
  // grid's rows plus columns.
  if (net < 0 || static_cast<size_t>(net) >= plc_conn.nets.size()) return 0.0;
  const plc_net_rec& n = plc_conn.nets[static_cast<size_t>(net)];
  if (n.power) return 0.0;
  *allowance = plc_conn.set.grid_rows + plc_conn.set.grid_cols;
  double cost = 0.0;
  const int over = plc_length_rule_excess(net, comp, &cost, false);
  plc_cost.length_violations += over;
  const plc_ordered_stats chain = plc_ordered_net_stats(net, comp, side);
  int32_t most = INT32_MAX, least = INT32_MIN;
  if (n.net && get_net_length_limits(n.net, &most, &least) && most > 0 && most != INT32_MAX) {
    const double pitch = plc_cost.pitch > 0 ? plc_cost.pitch : 1.0;
    // Room is in cells and negative when the chain is too long. A limit of 5000 at pitch 100
    // allows 50; a chain of 53 leaves -3, so the allowance is 0 and three cells are charged.
    const double room = most / pitch - chain.distance;
    *allowance = std::max(0.0, room);
    if (room < 0) {
      cost += -room * plc_cost.cost_scale_100 * 12 * 15;
      // Whole cells only: an overrun of half a cell is priced and added to the excess but does not
      // raise the violation count.
      plc_cost.length_violations += static_cast<int>(-room);
      plc_cost.length_excess += -room;
    }
  }
  if (n.flags & plc_net_flag::kOrdered) {
    const double wf = n.weight > 0 ? n.weight + 1.0 : 1.0;
    // Reported beside the returned cost, not within it. A weight of 4 on a chain of 20 adds 80 to
    // the ordered cost; a weight of 0 or less adds nothing.
    plc_cost.last_ordered_cost = plc_cost_ordered_net(net, comp, side) + (wf - 1) * chain.distance;
  }
  plc_cost.weighted_net_sum += cost;
  return cost;
}

double plc_net_greedy_chain_cost(int net, int comp, int /*side*/) {
  if (net < 0 || static_cast<size_t>(net) >= plc_conn.nets.size()) return 0.0;
  const plc_net_rec& n = plc_conn.nets[static_cast<size_t>(net)];
  if (n.power) return 0.0;
  std::vector<const plc_pin_rec*> open;
  for (int p : n.pins) {
    const plc_pin_rec& pin = plc_conn.pins[static_cast<size_t>(p)];
    if (pin.comp < 0) continue;
    if (pin.comp == comp || plc_conn.comps[static_cast<size_t>(pin.comp)].placed) open.push_back(&pin);
  }
  // Fewer than two pins make no chain, and take_nearest needs at least one entry because it reads
  // open[0].
  if (open.size() < 2) return 0.0;
  auto apart = [](const plc_pin_rec& a, int row, int col) {
    return std::abs(a.row - row) * plc_cost.aspect_weight_y + std::abs(a.col - col) * plc_cost.aspect_weight_x;
  };
  // The first pin found on a tie wins, so the chain follows the net's pin
  // order wherever distances cannot tell.
  auto take_nearest = [&](int row, int col, double* d) {
    size_t best = 0;
    *d = apart(*open[0], row, col);
    for (size_t i = 1; i < open.size(); ++i) {
      const double e = apart(*open[i], row, col);
      if (e < *d) *d = e, best = i;
    }
    const plc_pin_rec* p = open[best];
    // Erasing keeps the remaining pins in net order, which the tie rule depends on; swapping in
    // the last entry would change the chain.
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
    return p;
  };
  double d = 0.0, cost = 0.0;
  // The distance from the origin only picks the starting pin and is not added. With unit weights,
  // pins at columns 2, 5 and 9 of one row cost 3 + 4 = 7.
  const plc_pin_rec* at = take_nearest(0, 0, &d);
  while (!open.empty()) {
    at = take_nearest(at->row, at->col, &d);
    cost += d;
  }
  return cost;
}

void install_place_net_costs() {
  // The hooks take these addresses as they are, so a changed parameter list must be matched in
  // plc_model_costs.
  plc_model_costs.pair_net_cost = plc_pair_net_cost;
  plc_model_costs.weighted_net_cost = plc_weighted_net_cost;
  plc_model_costs.fromto_length_partner = length_partner;
  plc_model_costs.greedy_chain_cost = plc_net_greedy_chain_cost;
}
